// Writes the conformance vectors to standard output. Run on an x86 machine:
//   build/tests/conformance/gen_conformance > tests/conformance/vectors.txt
#include <cstdio>

#include "conformance/reference_vectors.h"

int main() {
  if (!vetsi::conformance::kHaveX87) {
    std::fprintf(stderr, "the vectors come from the x87 unit; this machine has none\n");
    return 1;
  }
  const std::string text = vetsi::conformance::ReferenceVectors();
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
