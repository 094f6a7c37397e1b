/* The C interface against the conformance vectors, and its arithmetic and
   statuses: built as C99 with every warning an error, so that it is also the
   check that vetsi/vetsi.h is C. Run as: c_interface_test VECTORS_FILE. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vetsi/version.h"
#include "vetsi/vetsi.h"

static int failures = 0;
/* The S lines whose extended value a text of 18 digits reads back to. */
static int single_stores = 0;

static void check(int ok, const char* what, const char* detail) {
  if (ok) return;
  if (++failures <= 20) fprintf(stderr, "FAILED: %s [%s]\n", what, detail);
}

static const vetsi_extended kSentinel = {0x0123456789ABCDEFu, 0x1234};

static int same(vetsi_extended a, vetsi_extended b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

static int same_double(double value, unsigned long long bits) {
  unsigned long long actual;
  memcpy(&actual, &value, sizeof actual);
  return actual == bits;
}

static unsigned long float_bits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

static vetsi_extended hex_extended(const char* hex) {
  vetsi_extended x;
  x.sign_exponent = (uint16_t)strtoul(hex, NULL, 16);
  x.significand = strtoull(hex + 5, NULL, 16);
  return x;
}

/* P text position extended double: the whole-text readings, byte and UTF-16;
   and from_chars, which reads the whole of an accepted text and stops short
   of the end of a rejected one (a float is out of range wherever a double
   is; its values are those of the S lines). */
static void check_reading(const char* text, int position, const char* extended,
                          const char* stored) {
  const char* last = text + strlen(text);
  const int overflow = strcmp(extended, "overflow") == 0;
  const int store_overflow = strcmp(stored, "overflow") == 0;
  const unsigned long long bits = store_overflow ? 0 : strtoull(stored, NULL, 16);
  uint16_t wide[80];
  size_t i;
  int at = -1;
  double value = 1.5;
  float single;
  vetsi_extended x = kSentinel;
  vetsi_status status;
  vetsi_from_chars_result read;

  for (i = 0; text + i != last; ++i) wide[i] = (unsigned char)text[i];
  status = vetsi_parse_extended(text, last, &x, &at);
  if (position != 0) {
    check(status == VETSI_INVALID_ARGUMENT && at == position && same(x, kSentinel),
          "parse_extended rejects at the position", text);
  } else if (overflow) {
    check(status == VETSI_OVERFLOW && same(x, kSentinel), "parse_extended overflows", text);
  } else {
    check(status == VETSI_OK && same(x, hex_extended(extended)), "parse_extended value", text);
  }

  for (i = 0; i < 2; ++i) {
    at = -1;
    value = 1.5;
    status = i == 0 ? vetsi_parse(text, last, &value, &at)
                    : vetsi_parse_utf16(wide, wide + (last - text), &value, &at);
    if (position != 0) {
      check(status == VETSI_INVALID_ARGUMENT && at == position && value == 1.5,
            "parse rejects at the position", text);
    } else if (store_overflow) {
      check(status == VETSI_OVERFLOW && value == 1.5, "parse overflows", text);
    } else {
      check(status == VETSI_OK && same_double(value, bits), "parse value", text);
    }
  }

  value = 1.5;
  read = vetsi_from_chars(text, last, &value);
  x = kSentinel;
  if (position != 0) {
    check(read.ptr < last, "from_chars stops before a rejected text's end", text);
  } else if (store_overflow) {
    check(read.ptr == last && read.status == VETSI_RESULT_OUT_OF_RANGE && value == 1.5,
          "from_chars out of range", text);
  } else {
    check(read.ptr == last && read.status == VETSI_OK && same_double(value, bits),
          "from_chars value", text);
  }
  single = 1.5f;
  read = vetsi_from_chars_float(text, last, &single);
  if (position != 0) {
    check(read.ptr < last, "from_chars_float stops before a rejected text's end", text);
  } else if (store_overflow) {
    check(read.ptr == last && read.status == VETSI_RESULT_OUT_OF_RANGE && single == 1.5f,
          "from_chars_float out of range where a double is", text);
  } else {
    check(read.ptr == last && (read.status == VETSI_OK || read.status == VETSI_RESULT_OUT_OF_RANGE),
          "from_chars_float reads the whole number", text);
  }
  read = vetsi_from_chars_extended(text, last, &x);
  if (position != 0) {
    check(read.ptr < last, "from_chars_extended stops before a rejected text's end", text);
  } else if (overflow) {
    check(read.ptr == last && read.status == VETSI_RESULT_OUT_OF_RANGE && same(x, kSentinel),
          "from_chars_extended out of range", text);
  } else {
    check(read.ptr == last && read.status == VETSI_OK && same(x, hex_extended(extended)),
          "from_chars_extended value", text);
    value = 1.5;
    status = vetsi_extended_to_double(hex_extended(extended), &value);
    check(store_overflow ? status == VETSI_OVERFLOW && value == 1.5
                         : status == VETSI_OK && same_double(value, bits),
          "to_double stores as the vectors", text);
  }
}

/* F width decimals extended "text": written with room to spare, with just
   the room, and with one character too few (nothing written); a value that
   is a double's gives the same text from the double. */
static void check_writing(int width, int decimals, const char* hex, const char* expected) {
  const size_t length = strlen(expected);
  const vetsi_extended x = hex_extended(hex);
  char room[VETSI_FORMAT_MAX_LENGTH + 1];
  vetsi_to_chars_result written;
  double value;

  written = vetsi_to_chars_extended(room, room + sizeof room, x, width, decimals);
  check(written.status == VETSI_OK && (size_t)(written.ptr - room) == length &&
            memcmp(room, expected, length) == 0,
        "to_chars_extended text", expected);
  written = vetsi_to_chars_extended(room, room + length, x, width, decimals);
  check(written.status == VETSI_OK && written.ptr == room + length, "to_chars in its room",
        expected);
  memset(room, '#', sizeof room);
  written = vetsi_to_chars_extended(room, room + length - 1, x, width, decimals);
  check(written.status == VETSI_VALUE_TOO_LARGE && written.ptr == room + length - 1 &&
            room[0] == '#' && room[length - 1] == '#',
        "to_chars with too little room", expected);

  if (vetsi_extended_to_double(x, &value) == VETSI_OK &&
      same(vetsi_extended_from_double(value), x)) {
    written = vetsi_to_chars(room, room + sizeof room, value, width, decimals);
    check(written.status == VETSI_OK && (size_t)(written.ptr - room) == length &&
              memcmp(room, expected, length) == 0,
          "to_chars of the double", expected);
    if ((double)(float)value == value) {
      written = vetsi_to_chars_float(room, room + sizeof room, (float)value, width, decimals);
      check(written.status == VETSI_OK && (size_t)(written.ptr - room) == length &&
                memcmp(room, expected, length) == 0,
            "to_chars of the float", expected);
    }
  }
}

/* S extended float: the store into a float. The float is written as the
   double of the same value is, and that text (18 digits) reads back to the
   float's bits; the extended value's text, where it reads back to that very
   value, reads into the vectors' float, or is out of range (the float left
   as it was). */
static void check_single(const char* hex, const char* stored) {
  const vetsi_extended x = hex_extended(hex);
  const int overflow = strcmp(stored, "overflow") == 0;
  const unsigned long bits = overflow ? 0 : strtoul(stored, NULL, 16);
  char text[VETSI_FORMAT_MAX_LENGTH], expected[VETSI_FORMAT_MAX_LENGTH];
  vetsi_to_chars_result written;
  vetsi_from_chars_result read;
  vetsi_extended back = kSentinel;
  float single = 1.5f;

  if (!overflow) {
    uint32_t word = (uint32_t)bits;
    float value;
    size_t length;
    memcpy(&value, &word, sizeof value);
    written = vetsi_to_chars_float(text, text + sizeof text, value, 26, -1);
    length = (size_t)(written.ptr - text);
    check(written.status == VETSI_OK &&
              vetsi_to_chars(expected, expected + sizeof expected, value, 26, -1).ptr ==
                  expected + length &&
              memcmp(text, expected, length) == 0,
          "to_chars_float writes as the double", stored);
    read = vetsi_from_chars_float(text, text + length, &single);
    check(read.status == VETSI_OK && read.ptr == text + length && float_bits(single) == bits,
          "from_chars_float reads the float's text back", stored);
    check(vetsi_to_chars_float(text, text + length - 1, value, 26, -1).status ==
              VETSI_VALUE_TOO_LARGE,
          "to_chars_float with too little room", stored);
  }

  written = vetsi_to_chars_extended(text, text + sizeof text, x, 26, -1);
  if (written.status != VETSI_OK) return;
  if (vetsi_from_chars_extended(text, written.ptr, &back).status != VETSI_OK || !same(back, x))
    return;
  ++single_stores;
  single = 1.5f;
  read = vetsi_from_chars_float(text, written.ptr, &single);
  if (overflow) {
    check(read.status == VETSI_RESULT_OUT_OF_RANGE && read.ptr == written.ptr && single == 1.5f,
          "from_chars_float out of range", hex);
  } else {
    check(read.status == VETSI_OK && read.ptr == written.ptr && float_bits(single) == bits,
          "from_chars_float stores as the vectors", hex);
  }
}

static int run_vectors(const char* path) {
  char line[1024], text[80], extended[32], stored[32];
  int position, width, decimals, lines = 0;
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    fprintf(stderr, "cannot open %s\n", path);
    return 0;
  }
  while (fgets(line, sizeof line, file) != NULL) {
    if (sscanf(line, "P %79s %d %31s %31s", text, &position, extended, stored) == 4) {
      check_reading(text, position, extended, stored);
      ++lines;
    } else if (sscanf(line, "F %d %d %31s", &width, &decimals, extended) == 3) {
      char* open = strchr(line, '"');
      char* close = strrchr(line, '"');
      *close = '\0';
      check_writing(width, decimals, extended, open + 1);
      ++lines;
    } else if (sscanf(line, "S %31s %31s", extended, stored) == 2) {
      check_single(extended, stored);
      ++lines;
    }
  }
  fclose(file);
  return lines;
}

static vetsi_extended bits(uint16_t sign_exponent, uint64_t significand) {
  vetsi_extended x;
  x.sign_exponent = sign_exponent;
  x.significand = significand;
  return x;
}

/* The operations' statuses and values, each written out from the format:
   1 is 3FFF:8000000000000000, and so on. */
static void check_arithmetic(void) {
  const vetsi_extended one = bits(0x3FFF, 0x8000000000000000u);
  const vetsi_extended two = bits(0x4000, 0x8000000000000000u);
  const vetsi_extended zero = bits(0, 0), minus_zero = bits(0x8000, 0);
  const vetsi_extended largest = bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
  const vetsi_extended nan = bits(0x7FFF, 0xC000000000000000u);
  const vetsi_extended unnormal = bits(0x3FFF, 0x4000000000000000u);
  vetsi_extended r = kSentinel;
  int order = 7;
  double value = 1.5;

  check(vetsi_extended_add(one, two, &r) == VETSI_OK && same(r, bits(0x4000, 0xC000000000000000u)),
        "1 + 2 = 3", "add");
  check(vetsi_extended_sub(one, two, &r) == VETSI_OK && same(r, bits(0xBFFF, 0x8000000000000000u)),
        "1 - 2 = -1", "sub");
  check(vetsi_extended_mul(two, two, &r) == VETSI_OK && same(r, bits(0x4001, 0x8000000000000000u)),
        "2 * 2 = 4", "mul");
  check(vetsi_extended_div(one, bits(0x4000, 0xC000000000000000u), &r) == VETSI_OK &&
            same(r, bits(0x3FFD, 0xAAAAAAAAAAAAAAABu)),
        "1 / 3 rounds up", "div");
  r = kSentinel;
  check(vetsi_extended_div(one, zero, &r) == VETSI_ZERO_DIVIDE && same(r, kSentinel), "1 / 0",
        "div");
  check(vetsi_extended_div(zero, zero, &r) == VETSI_INVALID_OPERATION && same(r, kSentinel),
        "0 / 0", "div");
  check(vetsi_extended_mul(largest, two, &r) == VETSI_OVERFLOW && same(r, kSentinel), "largest * 2",
        "mul");
  check(vetsi_extended_add(unnormal, one, &r) == VETSI_INVALID_OPERATION && same(r, kSentinel),
        "an unnormal operand", "add");
  check(vetsi_extended_round(bits(0x4000, 0xA000000000000000u), &r) == VETSI_OK && same(r, two),
        "2.5 rounds to 2", "round");
  check(vetsi_extended_compare(minus_zero, zero, &order) == VETSI_OK && order == 0, "-0 == +0",
        "compare");
  check(vetsi_extended_compare(one, two, &order) == VETSI_OK && order == -1, "1 < 2", "compare");
  check(vetsi_extended_compare(two, one, &order) == VETSI_OK && order == 1, "2 > 1", "compare");
  order = 7;
  check(vetsi_extended_compare(nan, one, &order) == VETSI_INVALID_OPERATION && order == 7,
        "a NaN is not compared", "compare");
  check(vetsi_extended_to_double(largest, &value) == VETSI_OVERFLOW && value == 1.5,
        "the largest extended is no double", "to_double");
  check(same(vetsi_extended_from_double(-2.0), bits(0xC000, 0x8000000000000000u)), "-2.0 widened",
        "from_double");

  check(
      strcmp(vetsi_status_message(VETSI_OVERFLOW), "Floating point overflow") == 0 &&
          strcmp(vetsi_status_message(VETSI_ZERO_DIVIDE), "Floating point division by zero") == 0 &&
          strcmp(vetsi_status_message(VETSI_INVALID_OPERATION),
                 "Invalid floating point operation") == 0 &&
          strcmp(vetsi_status_message(VETSI_OK), "") == 0,
      "the statuses' texts", "status_message");
  check(vetsi_version() == VETSI_VERSION, "the version of the library that runs", "version");
}

int main(int argc, char** argv) {
  int lines;
  if (argc != 2) {
    fprintf(stderr, "usage: %s VECTORS_FILE\n", argv[0]);
    return 2;
  }
  lines = run_vectors(argv[1]);
  check(lines >= 2000, "the vectors file holds the vectors", argv[1]);
  check_arithmetic();
  printf("%d vectors (%d single stores through text), %d failures\n", lines, single_stores,
         failures);
  return failures == 0 ? 0 : 1;
}
