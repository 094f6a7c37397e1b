/* The bulk calls and the float reading over the C interface's scalar calls,
   until the library has them itself: the one loop of each, kept here alone, so
   that both the JNI layer and the test helper use the same. */
#ifndef VETSI_JAVA_BULK_H
#define VETSI_JAVA_BULK_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "vetsi/vetsi.h"

#define VETSI_TEXT_TOO_LONG ((vetsi_status)8)

typedef struct vetsi_many_result {
  size_t count;
  size_t index;
  int position;
  vetsi_status status;
} vetsi_many_result;

static inline vetsi_many_result vetsi_java_failed(size_t index, int position, vetsi_status status) {
  vetsi_many_result r;
  r.count = index;
  r.index = index;
  r.position = position;
  r.status = status;
  return r;
}

static inline vetsi_status vetsi_java_parse_utf16(const uint16_t* first, const uint16_t* last,
                                           double* value, int* position) {
  *position = 0;
  if (last - first >= INT_MAX) return VETSI_TEXT_TOO_LONG;
  return vetsi_parse_utf16(first, last, value, position);
}

static inline vetsi_many_result vetsi_parse_many_utf16(const uint16_t* data, const size_t* offsets,
                                                size_t count, double* values) {
  size_t i;
  for (i = 0; i < count; ++i) {
    const uint16_t* first = data + offsets[i];
    const uint16_t* last = data + offsets[i + 1];
    int position = 0;
    vetsi_status status;
    if (last != first && last[-1] == '\n') {
      --last;
      if (last != first && last[-1] == '\r') --last;
    }
    status = vetsi_java_parse_utf16(first, last, &values[i], &position);
    if (status != VETSI_OK) return vetsi_java_failed(i, position, status);
  }
  return vetsi_java_failed(count, 0, VETSI_OK);
}

static inline int vetsi_java_separator(uint16_t c) { return c <= 0x20; }

static inline vetsi_many_result vetsi_parse_split_utf16(const uint16_t* first, const uint16_t* last,
                                                 double* values, size_t capacity) {
  const uint16_t* p = first;
  size_t count = 0;
  for (;;) {
    const uint16_t* start;
    int position = 0;
    vetsi_status status;
    while (p != last && vetsi_java_separator(*p)) ++p;
    if (p == last || count == capacity) return vetsi_java_failed(count, 0, VETSI_OK);
    start = p;
    while (p != last && !vetsi_java_separator(*p)) ++p;
    status = vetsi_java_parse_utf16(start, p, &values[count], &position);
    if (status != VETSI_OK) {
      if (position != 0) position += (int)(start - first);
      return vetsi_java_failed(count, position, status);
    }
    ++count;
  }
}

static inline vetsi_many_result vetsi_format_many(const double* values, size_t count, int width,
                                           int decimals, char* first, char* last,
                                           size_t* offsets) {
  char* p = first;
  size_t i;
  offsets[0] = 0;
  for (i = 0; i < count; ++i) {
    vetsi_to_chars_result r = vetsi_to_chars(p, last, values[i], width, decimals);
    if (r.status != VETSI_OK) return vetsi_java_failed(i, 0, r.status);
    p = r.ptr;
    offsets[i + 1] = (size_t)(p - first);
  }
  return vetsi_java_failed(count, 0, VETSI_OK);
}

/* The whole text read as an extended value, then stored into a float: its
   significand rounded to 24 bits by the store into a double and a float is
   no single rounding, so the float comes from from_chars of the same text
   (its ASCII units; any other unit is never part of a number), which reads
   the same syntax; where that does not take the whole text, the extended
   reading tells the position or the overflow. */
static inline vetsi_status vetsi_parse_float_utf16(const uint16_t* first, const uint16_t* last,
                                            float* value, int* position) {
  char bytes[512];
  size_t n = (size_t)(last - first), i;
  vetsi_extended wide;
  vetsi_status status;
  if (n < sizeof bytes) {
    vetsi_from_chars_result r;
    for (i = 0; i < n; ++i) bytes[i] = first[i] < 0x80 ? (char)first[i] : '?';
    r = vetsi_from_chars_float(bytes, bytes + n, value);
    if (r.status == VETSI_OK && r.ptr == bytes + n) return VETSI_OK;
    if (r.status == VETSI_RESULT_OUT_OF_RANGE && r.ptr == bytes + n) return VETSI_OVERFLOW;
  }
  *position = 0;
  if (n >= INT_MAX) return VETSI_TEXT_TOO_LONG;
  status = vetsi_parse_extended_utf16(first, last, &wide, position);
  if (status != VETSI_OK) return status;
  {
    double d;
    status = vetsi_extended_to_double(wide, &d);
    if (status != VETSI_OK) return status;
    if (d > 3.4028234663852886e38 || d < -3.4028234663852886e38) return VETSI_OVERFLOW;
    *value = (float)d;
    return VETSI_OK;
  }
}

static inline vetsi_extended vetsi_extended_negate(vetsi_extended a) {
  a.sign_exponent ^= 0x8000;
  return a;
}

#endif
