package org.vetsi;

/**
 * The C interface, through the JNI library that this jar carries (native/vetsi_jni.c). Its
 * calls throw the exceptions of {@link Status}.
 */
final class Native {
  static {
    NativeLoader.load();
  }

  private Native() {}

  static native int version();

  static native String message(int status);

  static native double parse(String text, int length);

  static native float parseFloat(String text, int length);

  static native Extended parseExtended(String text, int length);

  static native int parseSplit(String text, int length, double[] values);

  static native void parseMany(char[] data, long[] offsets, int count, double[] values);

  static native String format(double value, int width, int decimals);

  static native String formatExtended(int signExponent, long significand, int width, int decimals);

  static native int formatMany(
      double[] values, int from, int width, int decimals, byte[] text, long[] offsets);

  static native Extended add(int ae, long am, int be, long bm);

  static native Extended subtract(int ae, long am, int be, long bm);

  static native Extended multiply(int ae, long am, int be, long bm);

  static native Extended divide(int ae, long am, int be, long bm);

  static native int order(int ae, long am, int be, long bm);

  static native Extended roundToInteger(int e, long m);

  static native double toDouble(int e, long m);

  static native Extended fromDouble(double value);

  static native Extended fromLong(long value);

  static native Extended negate(int e, long m);
}
