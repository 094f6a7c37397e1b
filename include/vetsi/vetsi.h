/* vetsi's conversions for C, and for every language that calls C (Python's
   extension, C#'s P/Invoke): the same bits and the same text as the C++
   interface of vetsi/realtext.h, through plain functions and structs.

   No function raises anything or allocates: each returns a status, and on an
   error leaves its outputs as they were (the bulk calls: those of the items
   not done). The pointers are those of a text [first, last) and of the
   outputs, none of them null (a position may be).

   Thread safety: every function may run in any number of threads at once,
   on the same inputs or on different ones. Nothing is kept between calls:
   no global or thread-local state, no locale, and the caller's
   floating-point environment plays no part. Outputs are the caller's: two
   threads that write into the same output at once must order their calls.

     #include <stdio.h>
     #include <string.h>
     #include <vetsi/vetsi.h>

     int main(void) {
       const char text[] = "2e126";
       double value = 0;
       char field[16];
       vetsi_to_chars_result written;
       if (vetsi_from_chars(text, text + strlen(text), &value).status != VETSI_OK) return 1;
       written = vetsi_to_chars(field, field + sizeof field, value, 0, -1);
       printf("[%.*s]\n", (int)(written.ptr - field), field);  // prints "[ 2.0E+0126]"
       return 0;
     }

   Usable from C99 on and from C++. */
#ifndef VETSI_VETSI_H
#define VETSI_VETSI_H

#include <stddef.h>
#include <stdint.h>

#include "vetsi/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An 80-bit extended value: the significand with its explicit integer bit,
   and the word of the sign (bit 15) and the biased exponent (bias 16383). */
typedef struct vetsi_extended {
  uint64_t significand;
  uint16_t sign_exponent;
} vetsi_extended;

typedef enum vetsi_status {
  VETSI_OK = 0,
  VETSI_INVALID_ARGUMENT = 1,    /* no number at first; or an encoding the operation refuses */
  VETSI_RESULT_OUT_OF_RANGE = 2, /* reading: where the C++ from_chars says result_out_of_range */
  VETSI_VALUE_TOO_LARGE = 3,     /* writing: no room */
  VETSI_INVALID_OPERATION = 4,   /* arithmetic: EInvalidOp */
  VETSI_ZERO_DIVIDE = 5,         /* arithmetic: EZeroDivide */
  VETSI_OVERFLOW = 6,            /* arithmetic and stores, whole-text reading: EOverflow */
  VETSI_OUT_OF_MEMORY = 7,       /* an error of the arithmetic found no memory for itself */
  VETSI_TEXT_TOO_LONG = 8        /* whole-text reading: the text breaks at a position beyond
                                    what an int holds (2^31 units or more in) */
} vetsi_status;

typedef struct vetsi_from_chars_result {
  const char* ptr;
  vetsi_status status;
} vetsi_from_chars_result;

typedef struct vetsi_to_chars_result {
  char* ptr;
  vetsi_status status;
} vetsi_to_chars_result;

/* The longest text the writing gives: with this much room it cannot fail. */
#define VETSI_FORMAT_MAX_LENGTH 255

/* vetsi::from_chars: the longest number at first; ptr is its end. No number:
   VETSI_INVALID_ARGUMENT and ptr == first. Beyond the range (of the extended
   format, for a double from 2^1024 - 2^970 up, for a float from 2^128 - 2^103
   up): VETSI_RESULT_OUT_OF_RANGE with ptr at the number's end. */
VETSI_REALTEXT_API vetsi_from_chars_result vetsi_from_chars(const char* first, const char* last,
                                                            double* value);
VETSI_REALTEXT_API vetsi_from_chars_result vetsi_from_chars_float(const char* first,
                                                                  const char* last, float* value);
VETSI_REALTEXT_API vetsi_from_chars_result vetsi_from_chars_extended(const char* first,
                                                                     const char* last,
                                                                     vetsi_extended* value);

/* vetsi::to_chars: FormatReal's text for width (at most 255 used) and
   decimals (fixed for decimals >= 0, scientific below). Too little room:
   VETSI_VALUE_TOO_LARGE, ptr == last and nothing written. */
VETSI_REALTEXT_API vetsi_to_chars_result vetsi_to_chars(char* first, char* last, double value,
                                                        int width, int decimals);
VETSI_REALTEXT_API vetsi_to_chars_result vetsi_to_chars_float(char* first, char* last, float value,
                                                              int width, int decimals);
VETSI_REALTEXT_API vetsi_to_chars_result vetsi_to_chars_extended(char* first, char* last,
                                                                 vetsi_extended value, int width,
                                                                 int decimals);

/* ParseRealTextToDouble and ParseRealText: the whole text [first, last) as one
   number, each byte one unit. A text that is no number gives
   VETSI_INVALID_ARGUMENT and *position (unless position is null) the 1-based
   index of the unit that breaks the syntax, the end counting as the unit
   after the last; an overflow gives VETSI_OVERFLOW. Where that position is
   beyond INT_MAX (a text of 2^31 units or more), the status is
   VETSI_TEXT_TOO_LONG and *position is left as it was: a text is never
   reported read that was not (from_chars's ptr gives the exact place at any
   length). The _utf16 forms read UTF-16 code units, and count their
   positions in them. Each text is scanned once, whether it is read or
   rejected. */
VETSI_REALTEXT_API vetsi_status vetsi_parse(const char* first, const char* last, double* value,
                                            int* position);
VETSI_REALTEXT_API vetsi_status vetsi_parse_extended(const char* first, const char* last,
                                                     vetsi_extended* value, int* position);
VETSI_REALTEXT_API vetsi_status vetsi_parse_utf16(const uint16_t* first, const uint16_t* last,
                                                  double* value, int* position);
VETSI_REALTEXT_API vetsi_status vetsi_parse_extended_utf16(const uint16_t* first,
                                                           const uint16_t* last,
                                                           vetsi_extended* value, int* position);
/* The same reading, then the store into a float; VETSI_OVERFLOW also where
   the value is beyond the float range (from 2^128 - 2^103 up). */
VETSI_REALTEXT_API vetsi_status vetsi_parse_float(const char* first, const char* last, float* value,
                                                  int* position);
VETSI_REALTEXT_API vetsi_status vetsi_parse_float_utf16(const uint16_t* first, const uint16_t* last,
                                                        float* value, int* position);

/* The bulk calls: one call for a whole sequence, stopping at the first item
   that fails. Its result says how far it came. */
typedef struct vetsi_many_result {
  size_t count;        /* items done (their values or texts written): on a failure, index */
  size_t index;        /* on a failure, the failing item's index from 0; else count */
  int position;        /* on a failure to read: the 1-based position that breaks it, else 0 */
  vetsi_status status; /* VETSI_OK, or the failing item's status */
} vetsi_many_result;

/* A sequence of count texts, packed: text i is [data + offsets[i],
   data + offsets[i + 1]), so offsets has count + 1 entries, none smaller
   than the one before. Each text is read as vetsi_parse reads a whole text,
   except that one line end at its end ("\n" or "\r\n") is not part of it, so
   that the lines of a file can be given as they were read; nothing else is
   taken off ("5 \n" breaks at 2, "\n" alone at 1). values[i] gets text i's
   value. position is within the failing text. */
VETSI_REALTEXT_API vetsi_many_result vetsi_parse_many(const char* data, const size_t* offsets,
                                                      size_t count, double* values);
VETSI_REALTEXT_API vetsi_many_result vetsi_parse_many_utf16(const uint16_t* data,
                                                            const size_t* offsets, size_t count,
                                                            double* values);

/* One text holding numbers separated by runs of blanks: every unit up to
   0x20 (spaces, tabs, line ends, the other control codes) is a blank, and
   blanks may also lead and trail. Each number is read as vetsi_parse reads a
   whole text, into values[0], values[1], ...; count is how many. index is a
   failing number's ordinal, and position is counted within the whole text
   (so VETSI_TEXT_TOO_LONG is possible once the text is 2^31 units long).
   At most capacity values are written: a text of n units holds at most
   (n + 1) / 2 numbers; one with more than capacity gives
   VETSI_VALUE_TOO_LARGE with count == index == capacity. */
VETSI_REALTEXT_API vetsi_many_result vetsi_parse_split(const char* first, const char* last,
                                                       double* values, size_t capacity);
VETSI_REALTEXT_API vetsi_many_result vetsi_parse_split_utf16(const uint16_t* first,
                                                             const uint16_t* last, double* values,
                                                             size_t capacity);

/* Each of count values written as vetsi_to_chars writes it, one after
   another into [first, last), with nothing between them. offsets (count + 1
   entries) gets where each text starts, from first, and offsets[count] where
   the last ends. count * VETSI_FORMAT_MAX_LENGTH characters are always room
   enough; with too little, the status is VETSI_VALUE_TOO_LARGE, count texts
   are written, and offsets[0] to offsets[count] are set. */
VETSI_REALTEXT_API vetsi_many_result vetsi_format_many(const double* values, size_t count,
                                                       int width, int decimals, char* first,
                                                       char* last, size_t* offsets);

/* Extended's operations, each rounded once to 64 bits: VETSI_INVALID_OPERATION,
   VETSI_ZERO_DIVIDE or VETSI_OVERFLOW where the C++ operator raises
   EInvalidOp, EZeroDivide or EOverflow. */
VETSI_REALTEXT_API vetsi_status vetsi_extended_add(vetsi_extended a, vetsi_extended b,
                                                   vetsi_extended* result);
VETSI_REALTEXT_API vetsi_status vetsi_extended_sub(vetsi_extended a, vetsi_extended b,
                                                   vetsi_extended* result);
VETSI_REALTEXT_API vetsi_status vetsi_extended_mul(vetsi_extended a, vetsi_extended b,
                                                   vetsi_extended* result);
VETSI_REALTEXT_API vetsi_status vetsi_extended_div(vetsi_extended a, vetsi_extended b,
                                                   vetsi_extended* result);
/* *order is -1, 0 or 1 as a is below, equal to or above b (-0 equals +0); a
   NaN gives VETSI_INVALID_OPERATION. */
VETSI_REALTEXT_API vetsi_status vetsi_extended_compare(vetsi_extended a, vetsi_extended b,
                                                       int* order);
/* To an integral value, nearest with ties to even. */
VETSI_REALTEXT_API vetsi_status vetsi_extended_round(vetsi_extended a, vetsi_extended* result);
/* The store into a double. */
VETSI_REALTEXT_API vetsi_status vetsi_extended_to_double(vetsi_extended a, double* result);
/* The exact widening; never fails. */
VETSI_REALTEXT_API vetsi_extended vetsi_extended_from_double(double value);
/* The value with its sign flipped (the sign bit, whatever the encoding: -0
   from +0, a NaN's sign too); never fails. */
VETSI_REALTEXT_API vetsi_extended vetsi_extended_negate(vetsi_extended a);
/* The exact value of a 64-bit integer (every one has 64 bits of
   significand to spare); never fails. */
VETSI_REALTEXT_API vetsi_extended vetsi_extended_from_int64(int64_t value);
VETSI_REALTEXT_API vetsi_extended vetsi_extended_from_uint64(uint64_t value);

/* The text of a status, such as "Floating point overflow"; "" for VETSI_OK
   and for a value that is no status. */
VETSI_REALTEXT_API const char* vetsi_status_message(vetsi_status status);
/* VETSI_VERSION of the library that runs, which may be newer than the
   vetsi/version.h a program was compiled with. */
VETSI_REALTEXT_API int vetsi_version(void);

#ifdef __cplusplus
}
#endif

#endif /* VETSI_VETSI_H */
