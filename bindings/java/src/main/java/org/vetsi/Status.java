package org.vetsi;

/**
 * The C interface's statuses (vetsi_status) and the exception each one raises. The messages are
 * the library's own, fetched from it once.
 */
final class Status {
  // statuses: begin
  static final int OK = 0;
  static final int INVALID_ARGUMENT = 1;    // InvalidNumericInputException
  static final int RESULT_OUT_OF_RANGE = 2; // OverflowException
  static final int VALUE_TOO_LARGE = 3;
  static final int INVALID_OPERATION = 4;   // InvalidOperationException
  static final int ZERO_DIVIDE = 5;         // ZeroDivideException
  static final int OVERFLOW = 6;            // OverflowException
  static final int OUT_OF_MEMORY = 7;       // OutOfMemoryError
  static final int TEXT_TOO_LONG = 8;       // IllegalArgumentException
  // statuses: end

  private Status() {}

  // Filled at first use, not when the class is: the JNI library's loading reaches this class
  // before it can answer.
  private static final class Messages {
    static final String[] TEXTS = new String[TEXT_TOO_LONG + 1];

    static {
      for (int status = 0; status < TEXTS.length; ++status) {
        TEXTS[status] = Native.message(status);
      }
    }
  }

  static String message(int status) {
    return status >= 0 && status < Messages.TEXTS.length
        ? Messages.TEXTS[status]
        : Native.message(status);
  }

  /**
   * Throws the exception of a status other than OK, outside a bulk call; declared to return
   * one so that a caller can write {@code throw Status.raise(status)}.
   */
  static RuntimeException raise(int status) {
    Throwable e = exception(status, 0, -1);
    if (e instanceof Error) {
      throw (Error) e;
    }
    throw (RuntimeException) e;
  }

  /**
   * The exception of a status other than OK. The native calls throw what this returns.
   *
   * @param position the 1-based position where a text breaks, for INVALID_ARGUMENT
   * @param index the item's index in a bulk call, or -1
   */
  static Throwable exception(int status, int position, int index) {
    String message = message(status);
    switch (status) {
      case INVALID_ARGUMENT:
        return new InvalidNumericInputException(message, position, index);
      case RESULT_OUT_OF_RANGE:
      case OVERFLOW:
        return new OverflowException(message, index);
      case INVALID_OPERATION:
        return new InvalidOperationException(message);
      case ZERO_DIVIDE:
        return new ZeroDivideException(message);
      case OUT_OF_MEMORY:
        return new OutOfMemoryError(message);
      case TEXT_TOO_LONG:
        return new IllegalArgumentException(message);
      default:
        // VALUE_TOO_LARGE, no room for a text, is the binding's to handle: it never escapes.
        return new IllegalStateException("vetsi: status " + status + " " + message);
    }
  }
}
