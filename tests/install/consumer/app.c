/* A C program of the library's user, compiled with a plain C compiler and
   the flags of vetsi-realtext.pc alone (cc app.c $(pkg-config --cflags
   --libs vetsi-realtext)): reads a text, writes the value in a field, and
   exits 0 only when both are the expected ones. */
#include <stdio.h>
#include <string.h>
#include <vetsi/vetsi.h>

int main(void) {
  const char text[] = "2e126";
  const char lines[] = "1.5\n-2\n";
  const size_t offsets[] = {0, 4, 7};
  double value = 0, values[2] = {0, 0};
  char field[16];
  vetsi_to_chars_result written;
  vetsi_many_result many;
  if (vetsi_parse(text, text + strlen(text), &value, NULL) != VETSI_OK) return 1;
  written = vetsi_to_chars(field, field + sizeof field, value, 0, -1);
  many = vetsi_parse_many(lines, offsets, 2, values);
  if (written.status != VETSI_OK || many.status != VETSI_OK || values[1] != -2.0) return 1;
  printf("[%.*s]\n", (int)(written.ptr - field), field);
  return memcmp(field, " 2.0E+0126", 10) == 0 ? 0 : 1;
}
