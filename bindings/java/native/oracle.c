/* The C interface's answers, for the Java tests to compare with what the
   binding gives for the same random texts and values. One request a line on
   standard input, one answer a line on standard output; every number in hex:
     P units       (a text as 4-digit UTF-16 units, one after another)
                   -> the double, the float and the extended value of the
                      whole text, tab-separated, each "E status position"
                      where the reading fails
     F w d double  -> the text of the double (16 digits, its bits), or "E status"
     X w d ext     -> the same for the extended value SSSS:MMMMMMMMMMMMMMMM
     A op a b      -> a op b for two extended values (op one of + - * /; r
                      rounds a to an integer, s stores a into a double, c
                      compares them), or "E status" */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vetsi/vetsi.h"

static char line[1 << 16];
static uint16_t units[1 << 14];

static vetsi_extended Extended(const char* hex) {
  vetsi_extended x;
  unsigned se = 0;
  uint64_t m = 0;
  sscanf(hex, "%4x:%16" SCNx64, &se, &m);
  x.sign_exponent = (uint16_t)se;
  x.significand = m;
  return x;
}

static void PrintExtended(vetsi_extended x) {
  printf("%04X:%016" PRIX64, x.sign_exponent, x.significand);
}

static void Parse(const char* hex) {
  size_t n = 0;
  double d = 0;
  float f = 0;
  vetsi_extended x = {0, 0};
  int position = 0;
  vetsi_status status;
  uint64_t bits;
  uint32_t fbits;
  while (hex[0] != '\0' && hex[0] != '\n') {
    unsigned u = 0;
    sscanf(hex, "%4x", &u);
    units[n++] = (uint16_t)u;
    hex += 4;
  }
  status = vetsi_parse_utf16(units, units + n, &d, &position);
  memcpy(&bits, &d, sizeof bits);
  if (status == VETSI_OK)
    printf("%016" PRIX64, bits);
  else
    printf("E %d %d", (int)status, status == VETSI_INVALID_ARGUMENT ? position : 0);
  position = 0;
  status = vetsi_parse_float_utf16(units, units + n, &f, &position);
  memcpy(&fbits, &f, sizeof fbits);
  if (status == VETSI_OK)
    printf("\t%08" PRIX32, fbits);
  else
    printf("\tE %d %d", (int)status, status == VETSI_INVALID_ARGUMENT ? position : 0);
  position = 0;
  status = vetsi_parse_extended_utf16(units, units + n, &x, &position);
  printf("\t");
  if (status == VETSI_OK)
    PrintExtended(x);
  else
    printf("E %d %d", (int)status, status == VETSI_INVALID_ARGUMENT ? position : 0);
  printf("\n");
}

static void Written(char* first, vetsi_to_chars_result r) {
  if (r.status == VETSI_OK)
    printf("%.*s\n", (int)(r.ptr - first), first);
  else
    printf("E %d\n", (int)r.status);
}

static void Arithmetic(char op, vetsi_extended a, vetsi_extended b) {
  vetsi_extended r = {0, 0};
  vetsi_status status;
  if (op == 'c') {
    int order = 0;
    status = vetsi_extended_compare(a, b, &order);
    if (status == VETSI_OK)
      printf("%d\n", order);
    else
      printf("E %d\n", (int)status);
    return;
  }
  if (op == 's') {
    double d = 0;
    uint64_t bits;
    status = vetsi_extended_to_double(a, &d);
    memcpy(&bits, &d, sizeof bits);
    if (status == VETSI_OK)
      printf("%016" PRIX64 "\n", bits);
    else
      printf("E %d\n", (int)status);
    return;
  }
  status = op == '+'   ? vetsi_extended_add(a, b, &r)
           : op == '-' ? vetsi_extended_sub(a, b, &r)
           : op == '*' ? vetsi_extended_mul(a, b, &r)
           : op == '/' ? vetsi_extended_div(a, b, &r)
                       : vetsi_extended_round(a, &r);
  if (status == VETSI_OK) {
    PrintExtended(r);
    printf("\n");
  } else {
    printf("E %d\n", (int)status);
  }
}

int main(void) {
  char text[VETSI_FORMAT_MAX_LENGTH];
  while (fgets(line, sizeof line, stdin) != NULL) {
    int width = 0, decimals = 0;
    char a[32], b[32], op = 0;
    if (line[0] == 'P') {
      Parse(line + 2);
    } else if (line[0] == 'F' && sscanf(line + 2, "%d %d %31s", &width, &decimals, a) == 3) {
      uint64_t bits = strtoull(a, NULL, 16);
      double d;
      memcpy(&d, &bits, sizeof d);
      Written(text, vetsi_to_chars(text, text + sizeof text, d, width, decimals));
    } else if (line[0] == 'X' && sscanf(line + 2, "%d %d %31s", &width, &decimals, a) == 3) {
      Written(text,
              vetsi_to_chars_extended(text, text + sizeof text, Extended(a), width, decimals));
    } else if (line[0] == 'A' && sscanf(line + 2, "%c %31s %31s", &op, a, b) == 3) {
      Arithmetic(op, Extended(a), Extended(b));
    } else {
      fprintf(stderr, "oracle: bad request: %s", line);
      return 2;
    }
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
