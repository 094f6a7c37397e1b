// Every call of the library may run in many threads at once: nothing is
// shared between calls but constant tables. Each thread converts the same
// texts over and over, through every kind of call (the <charconv>-shaped
// ones, the whole-text ones, the arithmetic, and the errors they raise), and
// must get what one thread alone got. Under ThreadSanitizer (CI's sanitize
// stage) any shared write between the calls is reported as well.
#include <gtest/gtest.h>
#include <vetsi/realtext.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::string Bits(vetsi::Extended x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", x.SignExponent(),
                static_cast<unsigned long long>(x.Significand()));
  return text;
}

// Everything the library says of one text, as one string.
std::string Outcome(const std::string& text) {
  std::ostringstream said;
  double number = -1;
  const auto read = vetsi::from_chars(text.data(), text.data() + text.size(), number);
  said << (read.ptr - text.data()) << ' ' << static_cast<int>(read.ec) << ' '
       << Bits(vetsi::Extended::FromDouble(number));
  char field[300];
  const auto written = vetsi::to_chars(field, field + sizeof field, number, 12, 4);
  said << " [" << std::string_view(field, static_cast<size_t>(written.ptr - field)) << ']';
  try {
    const vetsi::ParsedReal parsed = vetsi::ParseRealText(text);
    said << ' ' << Bits(parsed.value) << ' ' << parsed.position;
    said << " [" << vetsi::FormatReal(8, 3, parsed.value) << "] ["
         << vetsi::FormatReal(26, -1, parsed.value) << ']';
    said << ' ' << Bits(parsed.value * parsed.value / vetsi::Extended::FromDouble(3.0));
    said << ' ' << Bits(vetsi::Extended::FromDouble(parsed.value.ToDouble()));
  } catch (const std::exception& error) {
    said << " raised " << error.what();
  }
  return said.str();
}

TEST(Threads, EveryCallGivesWhatOneThreadAloneGets) {
  const std::vector<std::string> texts = {"3",        "5",
                                          "-1.5e300", "2e126",
                                          "0.1",      "  +7.25E-3 rest",
                                          "1e5000",   "1e-4940",
                                          "1e400",    "1e-400",
                                          "abc",      ".",
                                          "-0",       "123456789012345678901234567890",
                                          "9e4931",   "1e4932"};
  std::vector<std::string> alone;
  for (const std::string& text : texts) alone.push_back(Outcome(text));

  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::atomic<int> differ{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < texts.size(); ++i) {
          // Each thread takes the texts in another order, so that different
          // calls meet.
          const size_t k = (i + static_cast<size_t>(t) * 5) % texts.size();
          if (Outcome(texts[k]) != alone[k]) differ.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differ.load(), 0);
}

}  // namespace
