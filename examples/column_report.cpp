// A column report in the legacy program's field: each value right-aligned in
// 8 characters with 3 decimals, as the legacy program printed its result. A
// value that needs more room widens its field: the text is never cut. The
// digits are rounded half up from the 18 that the legacy steps compute, so
// 0.0045 (a double a little below it) shows 0.005 where printf shows 0.004.
#include <vetsi/charconv.h>

#include <cstdio>
#include <system_error>

namespace {

struct Row {
  const char* name;
  double value;
};

}  // namespace

int main() {
  const Row rows[] = {
      {"pi", 3.14159265358979}, {"half", 0.5},         {"tiny", 0.0004},      {"half-up", 0.0045},
      {"negative", -17.25},     {"large", 12345.6789}, {"wide", 123456789.5},
  };
  std::printf("%-10s|%s\n", "item", "   value");
  for (const Row& row : rows) {
    char field[vetsi::FormatRealMaxLength];
    const std::to_chars_result written =
        vetsi::to_chars(field, field + sizeof field, row.value, 8, 3);
    if (written.ec != std::errc()) return 1;
    std::printf("%-10s|%.*s\n", row.name, static_cast<int>(written.ptr - field), field);
  }
  return 0;
}
