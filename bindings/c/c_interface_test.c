/* The C interface against the conformance vectors, and its arithmetic and
   statuses: built as C99 with every warning an error, so that it is also the
   check that vetsi/vetsi.h is C. Run as: c_interface_test VECTORS_FILE. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vetsi/version.h"
#include "vetsi/vetsi.h"

/* Counts every failed check, not just the first twenty; main turns any nonzero count into exit
   status 1. */
static int failures = 0;
/* The S lines whose extended value a text of 18 digits reads back to. */
static int single_stores = 0;

/* Prints only the first twenty failures, so that a broken build does not flood the output. Every
   failure is still counted. The detail names the text, value or call that failed. */
static void check(int ok, const char* what, const char* detail) {
  if (ok) return;
  if (++failures <= 20) fprintf(stderr, "FAILED: %s [%s]\n", what, detail);
}

/* Preset into every extended output before a call that should fail, so that a check can show that
   the call left its output untouched. The initializer gives the significand first, then the sign
   and exponent word. */
static const vetsi_extended kSentinel = {0x0123456789ABCDEFu, 0x1234};

/* Compares the two fields bit for bit, not as numbers. So +0 and -0 differ here, and a NaN equals
   itself. */
static int same(vetsi_extended a, vetsi_extended b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

/* Compares the double's bit pattern with the vectors' bits. This tells -0 from +0 and keeps a NaN
   from failing by its own comparison. */
static int same_double(double value, unsigned long long bits) {
  unsigned long long actual;
  memcpy(&actual, &value, sizeof actual);
  return actual == bits;
}

/* Returns the float's 32 bits, so that floats are compared exactly, as same_double does for
   doubles. */
static unsigned long float_bits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

/* Reads the vectors' form "SSSS:SIGNIFICAND". strtoul stops at the colon after the four hex digits
   of the sign and exponent word, and the significand's sixteen digits start at offset 5. */
static vetsi_extended hex_extended(const char* hex) {
  vetsi_extended x;
  x.sign_exponent = (uint16_t)strtoul(hex, NULL, 16);
  x.significand = strtoull(hex + 5, NULL, 16);
  return x;
}

/* The accepted texts of the P lines that a double holds, with their
   doubles' bits, for the bulk calls: packed one after another. */
#define MAX_TEXTS 4000
/* Texts are stored end to end with no terminators. Text k spans packed_offsets[k] to
   packed_offsets[k + 1], the layout that parse_many takes directly. */
static char packed[MAX_TEXTS * 80];
static size_t packed_offsets[MAX_TEXTS + 1];
static unsigned long long packed_bits[MAX_TEXTS];
static size_t packed_count = 0;

/* Past MAX_TEXTS further texts are dropped quietly, so the bulk checks cover the first 4000
   accepted texts. */
static void remember(const char* text, unsigned long long bits) {
  const size_t length = strlen(text);
  if (packed_count == MAX_TEXTS) return;
  memcpy(packed + packed_offsets[packed_count], text, length);
  packed_bits[packed_count] = bits;
  packed_offsets[packed_count + 1] = packed_offsets[packed_count] + length;
  ++packed_count;
}

/* One text as the one item of parse_many (bytes and UTF-16), bare and with
   each line end: the same status, value and position as vetsi_parse. */
static void check_one_item(const char* text, int position, int overflow, unsigned long long bits) {
  /* The item as written, then with "\n", then with "\r\n". Each of the three must read the same,
     because parse_many takes one line end off an item. */
  static const char* const ends[] = {"", "\n", "\r\n"};
  char line[96];
  uint16_t wide[96];
  size_t e, i, offsets[2];
  for (e = 0; e < 3; ++e) {
    /* 1.5 is the untouched marker. A rejected or overflowing item must leave it in place. */
    double value = 1.5;
    vetsi_many_result r;
    int utf16;
    sprintf(line, "%s%s", text, ends[e]);
    offsets[0] = 0;
    offsets[1] = strlen(line);
    /* The UTF-16 copy widens each byte on its own. Since the texts are ASCII, both calls see the
       same characters. */
    for (i = 0; i < offsets[1]; ++i) wide[i] = (unsigned char)line[i];
    for (utf16 = 0; utf16 < 2; ++utf16) {
      r = utf16 ? vetsi_parse_many_utf16(wide, offsets, 1, &value)
                : vetsi_parse_many(line, offsets, 1, &value);
      /* A rejection reports the failing item's index 0 and the same position vetsi_parse gives.
         The line end comes after the text, so the position does not move. */
      if (position != 0) {
        check(r.status == VETSI_INVALID_ARGUMENT && r.count == 0 && r.index == 0 &&
                  r.position == position && value == 1.5,
              "parse_many rejects its item where parse does", line);
      } else if (overflow) {
        check(r.status == VETSI_OVERFLOW && r.count == 0 && r.index == 0 && r.position == 0 &&
                  value == 1.5,
              "parse_many overflows where parse does", line);
      } else {
        /* On success index equals the count of items read, here 1, and position is 0. */
        check(r.status == VETSI_OK && r.count == 1 && r.index == 1 && r.position == 0 &&
                  same_double(value, bits),
              "parse_many reads its item as parse does", line);
      }
    }
  }
}

/* P text position extended double: the whole-text readings, byte and UTF-16;
   and from_chars, which reads the whole of an accepted text and stops short
   of the end of a rejected one (a float is out of range wherever a double
   is; its values are those of the S lines). */
static void check_reading(const char* text, int position, const char* extended,
                          const char* stored) {
  /* The vectors give "overflow" in two columns. One says the extended reading overflows, the other
     says the store into a double does. A text can fit an extended value yet overflow a double, so
     the two are checked apart. */
  const char* last = text + strlen(text);
  const int overflow = strcmp(extended, "overflow") == 0;
  const int store_overflow = strcmp(stored, "overflow") == 0;
  /* When the store overflows, bits is set to 0 and is never compared. */
  const unsigned long long bits = store_overflow ? 0 : strtoull(stored, NULL, 16);
  uint16_t wide[80];
  size_t i;
  int at = -1;
  double value = 1.5;
  float single;
  vetsi_extended x = kSentinel;
  vetsi_status status;
  vetsi_from_chars_result read;

  /* The texts are ASCII, so widening each byte gives the UTF-16 text with the same positions. */
  for (i = 0; text + i != last; ++i) wide[i] = (unsigned char)text[i];
  status = vetsi_parse_extended(text, last, &x, &at);
  /* Position 0 means the text is accepted. Otherwise position is where the reading rejects it, and
     the output must stay at the sentinel. */
  if (position != 0) {
    check(status == VETSI_INVALID_ARGUMENT && at == position && same(x, kSentinel),
          "parse_extended rejects at the position", text);
  } else if (overflow) {
    check(status == VETSI_OVERFLOW && same(x, kSentinel), "parse_extended overflows", text);
  } else {
    check(status == VETSI_OK && same(x, hex_extended(extended)), "parse_extended value", text);
  }

  /* The two rounds are the byte reading (i == 0) and the UTF-16 reading (i == 1). Both must agree
     with the vectors' double and with each other. */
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

  /* store_overflow is passed, not the extended overflow, because parse_many stores doubles. */
  check_one_item(text, position, store_overflow, bits);

  single = 1.5f;
  at = -1;
  status = vetsi_parse_float(text, last, &single, &at);
  if (position != 0) {
    check(status == VETSI_INVALID_ARGUMENT && at == position && single == 1.5f,
          "parse_float rejects at the position", text);
  } else {
    /* The P lines give no float, so parse_float is held to what from_chars_float reads from the
       same text. An out-of-range float must surface as VETSI_OVERFLOW with the float left at 1.5. */
    float expected = 1.5f;
    read = vetsi_from_chars_float(text, last, &expected);
    check(read.status == VETSI_RESULT_OUT_OF_RANGE
              ? status == VETSI_OVERFLOW && single == 1.5f
              : status == VETSI_OK && float_bits(single) == float_bits(expected),
          "parse_float stores as from_chars_float", text);
  }
  {
    /* Reads the float again, byte and UTF-16 side by side, and requires the same status, bits and
       position, including on rejection. */
    float wide_single = 1.5f;
    int wide_at = -1;
    at = -1;
    single = 1.5f;
    status = vetsi_parse_float(text, last, &single, &at);
    check(vetsi_parse_float_utf16(wide, wide + (last - text), &wide_single, &wide_at) == status &&
              float_bits(wide_single) == float_bits(single) && wide_at == at,
          "parse_float_utf16 as parse_float", text);
  }
  /* Only texts whose double store succeeds are remembered, because check_bulk expects every
     remembered text to read without error. */
  if (position == 0 && !store_overflow) remember(text, bits);

  value = 1.5;
  read = vetsi_from_chars(text, last, &value);
  x = kSentinel;
  if (position != 0) {
    /* For a rejected text the only check is that from_chars stops before the end. Neither its
       status nor where exactly it stops is compared here. */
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
    /* The float may be out of range where the double is not. So only a full read with either
       status is required, and the value is checked through parse_float above. */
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
    /* Runs only when the extended reading succeeds. The vector's extended value stored into a
       double must give the same bits or overflow as reading the text into a double did. */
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
  /* The expected text is the F line's quoted field. Its length fixes the three room sizes tried
     below. */
  const size_t length = strlen(expected);
  const vetsi_extended x = hex_extended(hex);
  char room[VETSI_FORMAT_MAX_LENGTH + 1];
  vetsi_to_chars_result written;
  double value;

  /* A room one longer than the longest possible text: the call must write exactly the expected
     characters and report their end. */
  written = vetsi_to_chars_extended(room, room + sizeof room, x, width, decimals);
  check(written.status == VETSI_OK && (size_t)(written.ptr - room) == length &&
            memcmp(room, expected, length) == 0,
        "to_chars_extended text", expected);
  written = vetsi_to_chars_extended(room, room + length, x, width, decimals);
  check(written.status == VETSI_OK && written.ptr == room + length, "to_chars in its room",
        expected);
  /* Filling with '#' shows whether anything was written. With one character too few, room[0] and
     room[length - 1] must still hold '#'. For example, "   1.500" has length 8, so the end is room
     + 7. */
  memset(room, '#', sizeof room);
  written = vetsi_to_chars_extended(room, room + length - 1, x, width, decimals);
  check(written.status == VETSI_VALUE_TOO_LARGE && written.ptr == room + length - 1 &&
            room[0] == '#' && room[length - 1] == '#',
        "to_chars with too little room", expected);

  /* Only an extended value that survives the trip through a double unchanged is also written from
     the double. Only a double that survives a float is written from the float. Both must give the
     very same text. */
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
  /* An S line either gives the float's 32 bits in hex or "overflow". */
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
    /* The field (26, -1) is a 26-wide shortest scientific one. The float's text must match the
       double's for the same value, both in length and in bytes. */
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
    /* Writing into one character less than the text needs must fail with VETSI_VALUE_TOO_LARGE. */
    check(vetsi_to_chars_float(text, text + length - 1, value, 26, -1).status ==
              VETSI_VALUE_TOO_LARGE,
          "to_chars_float with too little room", stored);
  }

  /* Continues only if the extended value's own text reads back to that very value. single_stores
     counts the lines that got this far. */
  written = vetsi_to_chars_extended(text, text + sizeof text, x, 26, -1);
  if (written.status != VETSI_OK) return;
  if (vetsi_from_chars_extended(text, written.ptr, &back).status != VETSI_OK || !same(back, x))
    return;
  ++single_stores;
  single = 1.5f;
  read = vetsi_from_chars_float(text, written.ptr, &single);
  /* An overflowing store must leave the float at 1.5 and still consume the whole text. */
  if (overflow) {
    check(read.status == VETSI_RESULT_OUT_OF_RANGE && read.ptr == written.ptr && single == 1.5f,
          "from_chars_float out of range", hex);
  } else {
    check(read.status == VETSI_OK && read.ptr == written.ptr && float_bits(single) == bits,
          "from_chars_float stores as the vectors", hex);
  }
}

static int run_vectors(const char* path) {
  /* The %79s and %31s limits in the sscanf formats keep each field within these buffers. */
  char line[1024], text[80], extended[32], stored[32];
  int position, width, decimals, lines = 0;
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    fprintf(stderr, "cannot open %s\n", path);
    return 0;
  }
  /* Lines that match none of the three forms, P, F or S, are skipped without being counted. */
  while (fgets(line, sizeof line, file) != NULL) {
    if (sscanf(line, "P %79s %d %31s %31s", text, &position, extended, stored) == 4) {
      check_reading(text, position, extended, stored);
      ++lines;
    } else if (sscanf(line, "F %d %d %31s", &width, &decimals, extended) == 3) {
      /* The text runs from the first double quote to the last one, so a quote inside the text
         survives. The closing quote is overwritten to end the string in place. */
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
  /* Returns 0 when the file cannot be opened. main then fails its check of at least 2000 lines
     rather than stopping here. */
  return lines;
}

/* Builds a value field by field, in the same order as the format's "sign_exponent:significand". */
static vetsi_extended bits(uint16_t sign_exponent, uint64_t significand) {
  vetsi_extended x;
  x.sign_exponent = sign_exponent;
  x.significand = significand;
  return x;
}

/* The operations' statuses and values, each written out from the format:
   1 is 3FFF:8000000000000000, and so on. */
static void check_arithmetic(void) {
  /* The integer bit is the top bit of the significand. With exponent 3FFF it gives 1.0, and each
     step of the exponent doubles the value. */
  const vetsi_extended one = bits(0x3FFF, 0x8000000000000000u);
  const vetsi_extended two = bits(0x4000, 0x8000000000000000u);
  const vetsi_extended zero = bits(0, 0), minus_zero = bits(0x8000, 0);
  const vetsi_extended largest = bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
  /* Exponent 7FFF with the top two significand bits set is the quiet NaN. "unnormal" has a nonzero
     exponent but a clear integer bit. */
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
  /* 3 is 1.1 × 2^1 in binary, and 1/3 is 1.0101… × 2^-2, so the exponent is 3FFF - 2 = 3FFD. The
     bits after the 64th are 1010…, more than half, so the last A rounds up to B. */
  check(vetsi_extended_div(one, bits(0x4000, 0xC000000000000000u), &r) == VETSI_OK &&
            same(r, bits(0x3FFD, 0xAAAAAAAAAAAAAAABu)),
        "1 / 3 rounds up", "div");
  /* From here on, every call expected to fail must leave r at the sentinel. */
  r = kSentinel;
  check(vetsi_extended_div(one, zero, &r) == VETSI_ZERO_DIVIDE && same(r, kSentinel), "1 / 0",
        "div");
  check(vetsi_extended_div(zero, zero, &r) == VETSI_INVALID_OPERATION && same(r, kSentinel),
        "0 / 0", "div");
  /* 7FFE is the largest finite exponent, so doubling the largest value has nowhere to go and
     overflows. */
  check(vetsi_extended_mul(largest, two, &r) == VETSI_OVERFLOW && same(r, kSentinel), "largest * 2",
        "mul");
  check(vetsi_extended_add(unnormal, one, &r) == VETSI_INVALID_OPERATION && same(r, kSentinel),
        "an unnormal operand", "add");
  /* A000… with exponent 4000 is 2.5. It lies halfway between 2 and 3, and the result is the even
     2. */
  check(vetsi_extended_round(bits(0x4000, 0xA000000000000000u), &r) == VETSI_OK && same(r, two),
        "2.5 rounds to 2", "round");
  check(vetsi_extended_compare(minus_zero, zero, &order) == VETSI_OK && order == 0, "-0 == +0",
        "compare");
  check(vetsi_extended_compare(one, two, &order) == VETSI_OK && order == -1, "1 < 2", "compare");
  check(vetsi_extended_compare(two, one, &order) == VETSI_OK && order == 1, "2 > 1", "compare");
  /* order is reset to 7 so the NaN check can show that a failing compare leaves it unwritten. */
  order = 7;
  check(vetsi_extended_compare(nan, one, &order) == VETSI_INVALID_OPERATION && order == 7,
        "a NaN is not compared", "compare");
  check(vetsi_extended_to_double(largest, &value) == VETSI_OVERFLOW && value == 1.5,
        "the largest extended is no double", "to_double");
  check(same(vetsi_extended_from_double(-2.0), bits(0xC000, 0x8000000000000000u)), "-2.0 widened",
        "from_double");

  /* Each status has exactly these texts, and VETSI_OK has the empty string. */
  check(
      strcmp(vetsi_status_message(VETSI_OVERFLOW), "Floating point overflow") == 0 &&
          strcmp(vetsi_status_message(VETSI_ZERO_DIVIDE), "Floating point division by zero") == 0 &&
          strcmp(vetsi_status_message(VETSI_INVALID_OPERATION),
                 "Invalid floating point operation") == 0 &&
          strcmp(vetsi_status_message(VETSI_OK), "") == 0,
      "the statuses' texts", "status_message");
  /* Compares the header's version with that of the library linked at run time, so a stale library
     fails here. */
  check(vetsi_version() == VETSI_VERSION, "the version of the library that runs", "version");
}

/* The bulk calls over every remembered text at once: parse_many (bytes and
   UTF-16), parse_split of the texts joined by varied runs of blanks, and
   format_many of their values, each against the scalar call. */
static void check_bulk(void) {
  /* The arrays are static because together they run to megabytes, too large for the stack. */
  static double values[MAX_TEXTS];
  static uint16_t wide[sizeof packed];
  static char joined[MAX_TEXTS * 84];
  static uint16_t wide_joined[sizeof joined];
  static char texts[MAX_TEXTS * VETSI_FORMAT_MAX_LENGTH];
  static size_t offsets[MAX_TEXTS + 1];
  /* Five separators used in turn. Besides the usual whitespace they include the control bytes 0x01
     and 0x1F, which parse_split is expected to skip as blanks too. */
  static const char* const blanks[] = {" ", "\t", "\r\n", "  \v ", "\x01\x1f"};
  /* (8, 3) is the fixed field, (0, -1) and (26, -1) are scientific, (0, 0) has no decimals, and
     (30, 12) is wide. Each must match the scalar call text for text. */
  static const int fields[][2] = {{8, 3}, {0, -1}, {26, -1}, {0, 0}, {30, 12}};
  const size_t n = packed_count;
  size_t i, j, length = 0, mismatches = 0;
  vetsi_many_result r;

  for (i = 0; i < packed_offsets[n]; ++i) wide[i] = (unsigned char)packed[i];
  for (j = 0; j < 2; ++j) {
    /* values is cleared before each call, so a value left over from the byte round cannot pass the
       UTF-16 round. */
    memset(values, 0, sizeof values);
    r = j == 0 ? vetsi_parse_many(packed, packed_offsets, n, values)
               : vetsi_parse_many_utf16(wide, packed_offsets, n, values);
    for (i = 0, mismatches = 0; i < n; ++i) mismatches += !same_double(values[i], packed_bits[i]);
    check(
        r.status == VETSI_OK && r.count == n && r.index == n && r.position == 0 && mismatches == 0,
        "parse_many reads every text as parse does", j == 0 ? "bytes" : "UTF-16");
  }

  /* The joined text starts with a blank and puts one after every number, so both ends of the text
     hold separators. */
  length = strlen(blanks[0]);
  memcpy(joined, blanks[0], length);
  for (i = 0; i < n; ++i) {
    const char* blank = blanks[i % 5];
    const size_t size = packed_offsets[i + 1] - packed_offsets[i];
    memcpy(joined + length, packed + packed_offsets[i], size);
    length += size;
    memcpy(joined + length, blank, strlen(blank));
    length += strlen(blank);
  }
  for (i = 0; i < length; ++i) wide_joined[i] = (unsigned char)joined[i];
  for (j = 0; j < 2; ++j) {
    memset(values, 0, sizeof values);
    r = j == 0 ? vetsi_parse_split(joined, joined + length, values, MAX_TEXTS)
               : vetsi_parse_split_utf16(wide_joined, wide_joined + length, values, MAX_TEXTS);
    for (i = 0, mismatches = 0; i < n; ++i) mismatches += !same_double(values[i], packed_bits[i]);
    check(r.status == VETSI_OK && r.count == n && r.index == n && mismatches == 0,
          "parse_split reads every number as parse does", j == 0 ? "bytes" : "UTF-16");
  }

  /* The doubles are rebuilt from the remembered bits, not from the readings above, so that
     format_many is fed the vectors' exact values. */
  for (i = 0; i < n; ++i) memcpy(&values[i], &packed_bits[i], sizeof values[i]);
  for (j = 0; j < sizeof fields / sizeof fields[0]; ++j) {
    const int width = fields[j][0], decimals = fields[j][1];
    r = vetsi_format_many(values, n, width, decimals, texts, texts + sizeof texts, offsets);
    check(r.status == VETSI_OK && r.count == n && offsets[0] == 0, "format_many writes them all",
          "");
    /* If format_many failed, offsets are not trusted and the per-text comparison is skipped. */
    for (i = 0, mismatches = 0; i < n && r.status == VETSI_OK; ++i) {
      char one[VETSI_FORMAT_MAX_LENGTH];
      const vetsi_to_chars_result written =
          vetsi_to_chars(one, one + sizeof one, values[i], width, decimals);
      const size_t size = (size_t)(written.ptr - one);
      mismatches +=
          offsets[i + 1] - offsets[i] != size || memcmp(texts + offsets[i], one, size) != 0;
    }
    check(mismatches == 0, "format_many writes each as to_chars does", "");
  }
}

/* One parse_many item as a file's line may hold it. */
typedef struct line_case {
  const char* text;
  /* Nonzero positions count from 1, as the cases show. For "5 \n" the rejection is at 2, the
     blank, because a trailing blank is not taken off as a line end. */
  int position; /* 0: it reads as 5 */
} line_case;

/* The line end that parse_many takes off its items, and only it; the
   index and the position of every bulk call's failures. */
static void check_bulk_errors(void) {
  static const line_case lines[] = {
      {"5\n", 0},     {"5\r\n", 0}, {" 5\n", 0}, {"5", 0},    {"5\n\n", 2}, {"5\r", 2},
      {"5\r\r\n", 2}, {"5 \n", 2},  {"\n", 1},   {"\r\n", 1}, {"", 1},      {"5\n\r", 2},
  };
  /* Over "12x3" these offsets give the items "1", "2x" and "3". In `two`, over "11e5000", they
     give "1" and "1e5000". */
  const size_t three[] = {0, 1, 3, 4};
  const size_t two[] = {0, 1, 7};
  uint16_t wide[16];
  double values[4];
  char texts[24];
  size_t offsets[4], i, k;
  vetsi_many_result r;

  for (i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
    const size_t item[] = {0, strlen(lines[i].text)};
    for (k = 0; k < item[1]; ++k) wide[k] = (unsigned char)lines[i].text[k];
    for (k = 0; k < 2; ++k) {
      values[0] = 1.5;
      r = k == 0 ? vetsi_parse_many(lines[i].text, item, 1, values)
                 : vetsi_parse_many_utf16(wide, item, 1, values);
      check(lines[i].position == 0
                ? r.status == VETSI_OK && r.count == 1 && values[0] == 5.0
                : r.status == VETSI_INVALID_ARGUMENT && r.count == 0 && r.index == 0 &&
                      r.position == lines[i].position && values[0] == 1.5,
            "one line end is taken off an item, and no more", lines[i].text);
    }
  }

  values[0] = values[1] = values[2] = 1.5;
  r = vetsi_parse_many("12x3", three, 3, values);
  /* Items before the failure are stored, and later ones are not touched. The position, 2, is
     counted within the failing item "2x". */
  check(r.status == VETSI_INVALID_ARGUMENT && r.count == 1 && r.index == 1 && r.position == 2 &&
            values[0] == 1.0 && values[1] == 1.5 && values[2] == 1.5,
        "parse_many stops at the failing item, with its index and position", "1|2x|3");
  r = vetsi_parse_many("11e5000", two, 2, values);
  check(r.status == VETSI_OVERFLOW && r.count == 1 && r.index == 1 && r.position == 0,
        "parse_many: an overflow's index", "1|1e5000");
  /* With no items the texts pointer is NULL. The call must read nothing and succeed. */
  r = vetsi_parse_many(NULL, two, 0, values);
  check(r.status == VETSI_OK && r.count == 0 && r.index == 0, "parse_many of no texts", "");

  values[0] = values[1] = 1.5;
  r = vetsi_parse_split("  1\t2x\n3", "  1\t2x\n3" + 8, values, 4);
  /* In parse_split the position is counted in the whole text. The 'x' is the sixth character of "
     1\t2x", so the position is 6, and index 1 is the number's ordinal. */
  check(r.status == VETSI_INVALID_ARGUMENT && r.count == 1 && r.index == 1 && r.position == 6 &&
            values[0] == 1.0 && values[1] == 1.5,
        "parse_split: the number's ordinal, the position in the whole text", "  1\\t2x\\n3");
  r = vetsi_parse_split(" 1 1e5000", " 1 1e5000" + 9, values, 4);
  check(r.status == VETSI_OVERFLOW && r.count == 1 && r.index == 1 && r.position == 0,
        "parse_split: an overflow's ordinal", " 1 1e5000");
  /* The numbers that fit are stored before the VALUE_TOO_LARGE. The third, "3", has no room. */
  r = vetsi_parse_split("1 2 3", "1 2 3" + 5, values, 2);
  check(r.status == VETSI_VALUE_TOO_LARGE && r.count == 2 && r.index == 2 && values[1] == 2.0,
        "parse_split: more numbers than room", "1 2 3");
  /* A text of 5 characters holds at most (5 + 1) / 2 = 3 numbers, so room for 3 is enough here. */
  r = vetsi_parse_split("1 2 3", "1 2 3" + 5, values, 3);
  check(r.status == VETSI_OK && r.count == 3 && values[2] == 3.0,
        "parse_split: (n + 1) / 2 numbers", "1 2 3");
  r = vetsi_parse_split(" \t\r\n ", " \t\r\n " + 5, values, 0);
  check(r.status == VETSI_OK && r.count == 0, "parse_split: blanks alone hold no number", "");
  /* The '+' must be followed by digits. The blank at position 2 is where the first number is
     rejected. */
  r = vetsi_parse_split("+ 1", "+ 1" + 3, values, 2);
  check(r.status == VETSI_INVALID_ARGUMENT && r.index == 0 && r.position == 2,
        "parse_split: a sign alone is no number", "+ 1");

  values[0] = 1.5;
  values[1] = -2.5;
  memset(texts, '#', sizeof texts);
  offsets[0] = offsets[1] = offsets[2] = 99;
  /* Each 8.3 text takes 8 characters, so 12 characters hold only the first. The second is not
     begun: bytes 8 to 11 keep their '#', and offsets[2] keeps its 99. */
  r = vetsi_format_many(values, 2, 8, 3, texts, texts + 12, offsets);
  check(r.status == VETSI_VALUE_TOO_LARGE && r.count == 1 && r.index == 1 && offsets[0] == 0 &&
            offsets[1] == 8 && offsets[2] == 99 && memcmp(texts, "   1.500####", 12) == 0,
        "format_many: the room runs out at the second text", "");
  r = vetsi_format_many(values, 2, 8, 3, texts, texts + 16, offsets);
  check(r.status == VETSI_OK && r.count == 2 && offsets[2] == 16 &&
            memcmp(texts, "   1.500  -2.500", 16) == 0,
        "format_many: just the room", "");
}

/* The integers' exact values and the sign flip, written out from the
   format; and every integer against the reading of its decimal text, which
   is exact up to 19 digits (a 20-digit one is rounded once, as the format
   rounds it). */
static void check_integers_and_negation(void) {
  typedef struct {
    long long value;
    vetsi_extended expected;
  } integer_case;
  /* INT64_MAX is 2^63 - 1: exponent 3FFF + 62 = 403D, and its 63 ones shifted up by one leave a
     final 0, hence ...FE. INT64_MIN is -2^63: exponent 403E with the sign bit set, C03E. */
  const integer_case integers[] = {
      {0, {0, 0}},
      {1, {0x8000000000000000u, 0x3FFF}},
      {-1, {0x8000000000000000u, 0xBFFF}},
      {10, {0xA000000000000000u, 0x4002}},
      {-3, {0xC000000000000000u, 0xC000}},
      {INT64_MAX, {0xFFFFFFFFFFFFFFFEu, 0x403D}},
      {INT64_MIN, {0x8000000000000000u, 0xC03E}},
  };
  const vetsi_extended nan = bits(0x7FFF, 0xC000000000000000u);
  const vetsi_extended unnormal = bits(0x3FFF, 0x4000000000000000u);
  unsigned long long u = 1;
  char text[32];
  size_t i;

  for (i = 0; i < sizeof integers / sizeof integers[0]; ++i) {
    sprintf(text, "%lld", integers[i].value);
    check(same(vetsi_extended_from_int64(integers[i].value), integers[i].expected),
          "from_int64 is exact", text);
    /* from_uint64 is checked only on the non-negative cases, where both calls must give the same
       bits. */
    if (integers[i].value >= 0) {
      check(same(vetsi_extended_from_uint64((uint64_t)integers[i].value), integers[i].expected),
            "from_uint64 is exact", text);
    }
  }
  /* 2^64 - 1 needs all 64 significand bits at exponent 3FFF + 63. */
  check(same(vetsi_extended_from_uint64(UINT64_MAX), bits(0x403E, 0xFFFFFFFFFFFFFFFFu)),
        "from_uint64 of the largest", "");
  /* Powers of three times a few factors, and their negatives, up to 2^63. */
  for (i = 0; i < 40; ++i, u = u * 3 + (i & 1)) {
    vetsi_extended parsed = kSentinel;
    /* Bit 1 of i makes every other pair of cases negative. The increment runs ++i before u is
       updated, so the added 0 or 1 follows the new i. */
    long long s = (i & 2) ? -(long long)u : (long long)u;
    sprintf(text, "%lld", s);
    /* NULL is passed for the position. This case is expected to succeed, so it needs none. */
    check(vetsi_parse_extended(text, text + strlen(text), &parsed, NULL) == VETSI_OK &&
              same(vetsi_extended_from_int64(s), parsed),
          "from_int64 as the reading of its digits", text);
    sprintf(text, "%llu", u);
    check(vetsi_parse_extended(text, text + strlen(text), &parsed, NULL) == VETSI_OK &&
              same(vetsi_extended_from_uint64(u), parsed),
          "from_uint64 as the reading of its digits", text);
  }

  check(same(vetsi_extended_negate(bits(0x3FFF, 0x8000000000000000u)),
             bits(0xBFFF, 0x8000000000000000u)),
        "-1", "negate");
  check(same(vetsi_extended_negate(bits(0, 0)), bits(0x8000, 0)), "-(+0) is -0", "negate");
  check(same(vetsi_extended_negate(bits(0x8000, 0)), bits(0, 0)), "-(-0) is +0", "negate");
  /* Negation touches only the top bit of the sign and exponent word, even for a NaN or an
     unnormal, and it reports no status. */
  check(same(vetsi_extended_negate(nan), bits(0xFFFF, 0xC000000000000000u)), "a NaN's sign flips",
        "negate");
  check(same(vetsi_extended_negate(unnormal), bits(0xBFFF, 0x4000000000000000u)),
        "an unnormal's sign flips, and nothing else", "negate");
  /* 9 is passed as a status beyond the ones this test uses. Such a value is expected to get the
     empty text. */
  check(vetsi_status_message(VETSI_TEXT_TOO_LONG)[0] != '\0' &&
            strcmp(vetsi_status_message((vetsi_status)9), "") == 0,
        "every status has its text, and no other value", "status_message");
}

int main(int argc, char** argv) {
  int lines;
  if (argc != 2) {
    fprintf(stderr, "usage: %s VECTORS_FILE\n", argv[0]);
    return 2;
  }
  /* run_vectors fills the packed texts that check_bulk reads, so it must run first. The count
     check then makes sure enough texts were remembered. */
  lines = run_vectors(argv[1]);
  check(lines >= 2000, "the vectors file holds the vectors", argv[1]);
  check_arithmetic();
  check(packed_count > 1000, "the vectors hold texts for the bulk calls", argv[1]);
  check_bulk();
  check_bulk_errors();
  check_integers_and_negation();
  printf("%d vectors (%d single stores through text), %d failures\n", lines, single_stores,
         failures);
  /* The exit status is 0 only when every check passed. A usage error returns 2 above. */
  return failures == 0 ? 0 : 1;
}
