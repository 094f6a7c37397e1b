// Reads a file of numbers as the legacy program wrote them, one text a line,
// and prints the double each one reads as; a text that is not a number is
// named with the place where it breaks, and one beyond the double's range
// with the error the reading raises.
//
//   read_numbers numbers.txt
#include <vetsi/realtext.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_numbers FILE\n");
    return 2;
  }
  std::ifstream file(argv[1]);
  if (!file) {
    std::fprintf(stderr, "read_numbers: cannot open %s\n", argv[1]);
    return 2;
  }
  for (std::string line; std::getline(file, line);) {
    try {
      const vetsi::ParsedDouble parsed = vetsi::ParseRealTextToDouble(line);
      // A rejected text raises nothing: the position is the only sign of it.
      if (parsed.position != 0) {
        std::printf("\"%s\": not a number (at character %d)\n", line.c_str(), parsed.position);
      } else {
        std::printf("\"%s\": %.17g\n", line.c_str(), parsed.value);
      }
    } catch (const std::exception& error) {
      std::printf("\"%s\": %s\n", line.c_str(), error.what());
    }
  }
  return 0;
}
