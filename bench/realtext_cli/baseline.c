/* The plain C program that vetsi-realtext's speed is measured against: one
   number a line read with fgets and strtod, written with printf.
     baseline write   each value as "%8.3f"
     baseline read    each value as "%.17g" and its bits in hexadecimal */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const int reading = argc > 1 && strcmp(argv[1], "read") == 0;
  char line[4096];
  while (fgets(line, sizeof line, stdin) != NULL) {
    const double value = strtod(line, NULL);
    if (reading) {
      uint64_t bits;
      memcpy(&bits, &value, sizeof bits);
      printf("%.17g\t%016" PRIX64 "\n", value, bits);
    } else {
      printf("%8.3f\n", value);
    }
  }
  return ferror(stdout) ? 1 : 0;
}
