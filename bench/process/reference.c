/* The same dialogue as vetsi, written as a plain C program would be with the C
   library's formatted I/O: the yardstick for what a whole run of the process
   costs. Built at -O2 and linked dynamically, as such a program normally is. */
#include <stdio.h>

int main(void) {
  double first = 0, second = 0;
  printf("Zadej 2 cisla: ");
  if (scanf("%lf %lf", &first, &second) != 2) {
    printf("EInOutError: Invalid numeric input\r\n");
    return 0;
  }
  /* The rest of the numbers' line, then one more line. */
  int c;
  while ((c = getchar()) != EOF && c != '\n') {
  }
  printf("vetsi je: %8.3f\r\n", first > second ? first : second);
  while ((c = getchar()) != EOF && c != '\n') {
  }
  return 0;
}
