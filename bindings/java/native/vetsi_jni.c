/* org.vetsi.Native: the Java binding's calls into the C interface
   (vetsi/vetsi.h). Each function takes its arguments as the JVM hands them,
   makes one call of the C interface, and gives back its result, or throws the
   Java exception of its status: org.vetsi.Status.exception makes it, from the
   one table of statuses on the Java side. Nothing here computes.

   Texts are read where the JVM keeps them, through GetStringCritical, except
   short ones: those are copied into the stack, which costs less than the
   copy the JVM makes itself of a string kept in one byte a character. The
   bulk calls hold their arrays the same way, for the whole call, and allocate
   nothing per value. */
#include <jni.h>
#include <stdint.h>
#include <string.h>

#include "vetsi/vetsi.h"

/* A text of up to this many UTF-16 units is copied into the stack. */
#define SHORT_TEXT 64

static jclass extended_class;
static jmethodID extended_new;
static jclass status_class;
static jmethodID status_exception;

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
  JNIEnv* env;
  jclass local;
  (void)reserved;
  if ((*vm)->GetEnv(vm, (void**)&env, JNI_VERSION_1_8) != JNI_OK) return JNI_ERR;
  local = (*env)->FindClass(env, "org/vetsi/Extended");
  if (local == NULL) return JNI_ERR;
  extended_class = (jclass)(*env)->NewGlobalRef(env, local);
  extended_new = (*env)->GetMethodID(env, local, "<init>", "(IJ)V");
  local = (*env)->FindClass(env, "org/vetsi/Status");
  if (local == NULL) return JNI_ERR;
  status_class = (jclass)(*env)->NewGlobalRef(env, local);
  status_exception =
      (*env)->GetStaticMethodID(env, local, "exception", "(III)Ljava/lang/Throwable;");
  if (extended_class == NULL || extended_new == NULL || status_class == NULL ||
      status_exception == NULL)
    return JNI_ERR;
  return JNI_VERSION_1_8;
}

/* Throws the exception of `status`; position and index as the C interface
   gave them (index -1 outside the bulk calls). */
static void Throw(JNIEnv* env, vetsi_status status, int position, jint index) {
  jthrowable e = (jthrowable)(*env)->CallStaticObjectMethod(env, status_class, status_exception,
                                                            (jint)status, (jint)position, index);
  if (e != NULL) (*env)->Throw(env, e);
}

static jobject NewExtended(JNIEnv* env, vetsi_extended x) {
  return (*env)->NewObject(env, extended_class, extended_new, (jint)x.sign_exponent,
                           (jlong)x.significand);
}

static vetsi_extended ToC(jint sign_exponent, jlong significand) {
  vetsi_extended x;
  x.sign_exponent = (uint16_t)sign_exponent;
  x.significand = (uint64_t)significand;
  return x;
}

/* A string's UTF-16 units, [first, last). */
typedef struct Text {
  jstring string;
  const jchar* critical;
  const uint16_t* first;
  const uint16_t* last;
  jchar copy[SHORT_TEXT];
} Text;

/* The string's length comes from Java, where it costs nothing, and not from
   GetStringLength, one more call into the JVM. Returns 0 where the JVM had
   no memory for its copy (its error is then pending). */
static int Open(JNIEnv* env, jstring string, jint length, Text* text) {
  text->string = string;
  text->critical = NULL;
  if (length <= SHORT_TEXT) {
    (*env)->GetStringRegion(env, string, 0, length, text->copy);
    text->first = text->copy;
  } else {
    text->critical = (*env)->GetStringCritical(env, string, NULL);
    if (text->critical == NULL) return 0;
    text->first = text->critical;
  }
  text->last = text->first + length;
  return 1;
}

static void Close(JNIEnv* env, Text* text) {
  if (text->critical != NULL) (*env)->ReleaseStringCritical(env, text->string, text->critical);
}

JNIEXPORT jint JNICALL Java_org_vetsi_Native_version(JNIEnv* env, jclass c) {
  (void)env;
  (void)c;
  return vetsi_version();
}

JNIEXPORT jstring JNICALL Java_org_vetsi_Native_message(JNIEnv* env, jclass c, jint status) {
  (void)c;
  return (*env)->NewStringUTF(env, vetsi_status_message((vetsi_status)status));
}

JNIEXPORT jdouble JNICALL Java_org_vetsi_Native_parse(JNIEnv* env, jclass c, jstring string,
                                                      jint length) {
  Text text;
  double value = 0;
  int position = 0;
  vetsi_status status;
  (void)c;
  if (!Open(env, string, length, &text)) return 0;
  status = vetsi_parse_utf16(text.first, text.last, &value, &position);
  Close(env, &text);
  if (status != VETSI_OK) Throw(env, status, position, -1);
  return value;
}

JNIEXPORT jfloat JNICALL Java_org_vetsi_Native_parseFloat(JNIEnv* env, jclass c, jstring string,
                                                          jint length) {
  Text text;
  float value = 0;
  int position = 0;
  vetsi_status status;
  (void)c;
  if (!Open(env, string, length, &text)) return 0;
  status = vetsi_parse_float_utf16(text.first, text.last, &value, &position);
  Close(env, &text);
  if (status != VETSI_OK) Throw(env, status, position, -1);
  return value;
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_parseExtended(JNIEnv* env, jclass c, jstring string,
                                                              jint length) {
  Text text;
  vetsi_extended value = {0, 0};
  int position = 0;
  vetsi_status status;
  (void)c;
  if (!Open(env, string, length, &text)) return NULL;
  status = vetsi_parse_extended_utf16(text.first, text.last, &value, &position);
  Close(env, &text);
  if (status != VETSI_OK) {
    Throw(env, status, position, -1);
    return NULL;
  }
  return NewExtended(env, value);
}

/* Every number of the text, split at runs of blanks, into values (room for
   the most the text can hold); returns how many. */
JNIEXPORT jint JNICALL Java_org_vetsi_Native_parseSplit(JNIEnv* env, jclass c, jstring string,
                                                        jint length, jdoubleArray values) {
  Text text;
  double* out;
  vetsi_many_result r = {0, 0, 0, VETSI_OK};
  const jsize capacity = (*env)->GetArrayLength(env, values);
  (void)c;
  if (!Open(env, string, length, &text)) return 0;
  out = (double*)(*env)->GetPrimitiveArrayCritical(env, values, NULL);
  if (out == NULL) {
    Close(env, &text);
    return 0;
  }
  r = vetsi_parse_split_utf16(text.first, text.last, out, (size_t)capacity);
  (*env)->ReleasePrimitiveArrayCritical(env, values, out, 0);
  Close(env, &text);
  if (r.status != VETSI_OK) Throw(env, r.status, r.position, (jint)r.index);
  return (jint)r.count;
}

/* The texts packed in data, text i at [offsets[i], offsets[i + 1]), each
   read into values[i]. */
JNIEXPORT void JNICALL Java_org_vetsi_Native_parseMany(JNIEnv* env, jclass c, jcharArray data,
                                                       jlongArray offsets, jint count,
                                                       jdoubleArray values) {
  jchar* units;
  jlong* starts;
  double* out;
  vetsi_many_result r = {0, 0, 0, VETSI_OK};
  (void)c;
  units = (jchar*)(*env)->GetPrimitiveArrayCritical(env, data, NULL);
  if (units == NULL) return;
  starts = (jlong*)(*env)->GetPrimitiveArrayCritical(env, offsets, NULL);
  out = starts == NULL ? NULL : (double*)(*env)->GetPrimitiveArrayCritical(env, values, NULL);
  if (out != NULL) {
    /* size_t and jlong are both 64 bits on every platform the jar carries. */
    r = vetsi_parse_many_utf16(units, (const size_t*)starts, (size_t)count, out);
    (*env)->ReleasePrimitiveArrayCritical(env, values, out, 0);
  }
  if (starts != NULL) (*env)->ReleasePrimitiveArrayCritical(env, offsets, starts, JNI_ABORT);
  (*env)->ReleasePrimitiveArrayCritical(env, data, units, JNI_ABORT);
  if (out != NULL && r.status != VETSI_OK) Throw(env, r.status, r.position, (jint)r.index);
}

typedef char
    CheckSizes[sizeof(size_t) == sizeof(jlong) && sizeof(jchar) == sizeof(uint16_t) ? 1 : -1];

/* FormatReal's text; an encoding the library cannot write raises
   InvalidOperationException, as the library's own writing raises EInvalidOp
   there. */
static jstring NewText(JNIEnv* env, const char* first, vetsi_to_chars_result r) {
  char text[VETSI_FORMAT_MAX_LENGTH + 1];
  if (r.status != VETSI_OK) {
    Throw(env, r.status == VETSI_INVALID_ARGUMENT ? VETSI_INVALID_OPERATION : r.status, 0, -1);
    return NULL;
  }
  memcpy(text, first, (size_t)(r.ptr - first));
  text[r.ptr - first] = '\0';
  return (*env)->NewStringUTF(env, text);
}

JNIEXPORT jstring JNICALL Java_org_vetsi_Native_format(JNIEnv* env, jclass c, jdouble value,
                                                       jint width, jint decimals) {
  char text[VETSI_FORMAT_MAX_LENGTH];
  (void)c;
  return NewText(env, text, vetsi_to_chars(text, text + sizeof text, value, width, decimals));
}

JNIEXPORT jstring JNICALL Java_org_vetsi_Native_formatExtended(JNIEnv* env, jclass c,
                                                               jint sign_exponent,
                                                               jlong significand, jint width,
                                                               jint decimals) {
  char text[VETSI_FORMAT_MAX_LENGTH];
  (void)c;
  return NewText(env, text,
                 vetsi_to_chars_extended(text, text + sizeof text, ToC(sign_exponent, significand),
                                         width, decimals));
}

/* values[from...] written one after another into text, offsets[i] where the
   i-th of them starts (offsets[0] is 0) and the last entry where the last
   ends; as many as there is room for. Returns how many were written. */
JNIEXPORT jint JNICALL Java_org_vetsi_Native_formatMany(JNIEnv* env, jclass c, jdoubleArray values,
                                                        jint from, jint width, jint decimals,
                                                        jbyteArray text, jlongArray offsets) {
  double* in;
  char* out;
  jlong* starts;
  vetsi_many_result r = {0, 0, 0, VETSI_OK};
  const jsize count = (*env)->GetArrayLength(env, values) - from;
  const jsize room = (*env)->GetArrayLength(env, text);
  const jsize most = (*env)->GetArrayLength(env, offsets) - 1;
  (void)c;
  in = (double*)(*env)->GetPrimitiveArrayCritical(env, values, NULL);
  if (in == NULL) return 0;
  out = (char*)(*env)->GetPrimitiveArrayCritical(env, text, NULL);
  starts = out == NULL ? NULL : (jlong*)(*env)->GetPrimitiveArrayCritical(env, offsets, NULL);
  if (starts != NULL) {
    r = vetsi_format_many(in + from, (size_t)(count < most ? count : most), width, decimals, out,
                          out + room, (size_t*)starts);
    (*env)->ReleasePrimitiveArrayCritical(env, offsets, starts, 0);
  }
  if (out != NULL) (*env)->ReleasePrimitiveArrayCritical(env, text, out, 0);
  (*env)->ReleasePrimitiveArrayCritical(env, values, in, JNI_ABORT);
  if (starts == NULL) return 0;
  /* No room for the next text is no error: the caller comes back for it. */
  if (r.status != VETSI_OK && r.status != VETSI_VALUE_TOO_LARGE) {
    Throw(env, r.status, r.position, from + (jint)r.index);
    return 0;
  }
  return (jint)r.count;
}

typedef vetsi_status (*Operation)(vetsi_extended, vetsi_extended, vetsi_extended*);

static jobject Arithmetic(JNIEnv* env, Operation op, jint ae, jlong am, jint be, jlong bm) {
  vetsi_extended result;
  const vetsi_status status = op(ToC(ae, am), ToC(be, bm), &result);
  if (status != VETSI_OK) {
    Throw(env, status, 0, -1);
    return NULL;
  }
  return NewExtended(env, result);
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_add(JNIEnv* env, jclass c, jint ae, jlong am,
                                                    jint be, jlong bm) {
  (void)c;
  return Arithmetic(env, vetsi_extended_add, ae, am, be, bm);
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_subtract(JNIEnv* env, jclass c, jint ae, jlong am,
                                                         jint be, jlong bm) {
  (void)c;
  return Arithmetic(env, vetsi_extended_sub, ae, am, be, bm);
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_multiply(JNIEnv* env, jclass c, jint ae, jlong am,
                                                         jint be, jlong bm) {
  (void)c;
  return Arithmetic(env, vetsi_extended_mul, ae, am, be, bm);
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_divide(JNIEnv* env, jclass c, jint ae, jlong am,
                                                       jint be, jlong bm) {
  (void)c;
  return Arithmetic(env, vetsi_extended_div, ae, am, be, bm);
}

/* -1, 0 or 1 as a is below, equal to or above b; otherwise the status that
   the comparison gave (never -1, 0 or 1), for the caller to raise or not. */
JNIEXPORT jint JNICALL Java_org_vetsi_Native_order(JNIEnv* env, jclass c, jint ae, jlong am,
                                                   jint be, jlong bm) {
  int order = 0;
  const vetsi_status status = vetsi_extended_compare(ToC(ae, am), ToC(be, bm), &order);
  (void)env;
  (void)c;
  return status == VETSI_OK ? order : (jint)status + 1;
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_roundToInteger(JNIEnv* env, jclass c, jint e,
                                                               jlong m) {
  vetsi_extended result;
  const vetsi_status status = vetsi_extended_round(ToC(e, m), &result);
  (void)c;
  if (status != VETSI_OK) {
    Throw(env, status, 0, -1);
    return NULL;
  }
  return NewExtended(env, result);
}

JNIEXPORT jdouble JNICALL Java_org_vetsi_Native_toDouble(JNIEnv* env, jclass c, jint e, jlong m) {
  double result = 0;
  const vetsi_status status = vetsi_extended_to_double(ToC(e, m), &result);
  (void)c;
  if (status != VETSI_OK) Throw(env, status, 0, -1);
  return result;
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_fromDouble(JNIEnv* env, jclass c, jdouble value) {
  (void)c;
  return NewExtended(env, vetsi_extended_from_double(value));
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_fromLong(JNIEnv* env, jclass c, jlong value) {
  (void)c;
  return NewExtended(env, vetsi_extended_from_int64(value));
}

JNIEXPORT jobject JNICALL Java_org_vetsi_Native_negate(JNIEnv* env, jclass c, jint e, jlong m) {
  (void)c;
  return NewExtended(env, vetsi_extended_negate(ToC(e, m)));
}
