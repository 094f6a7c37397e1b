/* feed FILE PROGRAM: runs PROGRAM with its standard input read from FILE. The
   timing tool gives the commands it measures no standard input, and a shell in
   between would cost more than the programs measured. Linked statically, it
   adds one small exec to every run; run with no arguments it does nothing, so
   that its own cost can be measured and taken off. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc == 1) return 0;
  if (argc < 3) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0 || dup2(fd, 0) < 0) return 2;
  close(fd);
  execv(argv[2], argv + 2);
  return 127;
}
