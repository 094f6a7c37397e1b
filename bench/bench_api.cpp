// The two forms of each conversion side by side: vetsi::from_chars against
// ParseRealTextToDouble, vetsi::to_chars against FormatReal into a buffer, on
// the same sets; and from_chars on texts that overflow against texts of the
// same shape that do not, since an overflow must cost no more than a value.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "vetsi/realtext.h"

namespace {

// short: two decimals below 100,000; seventeen: 17 digits below 10^6 in
// magnitude; range: any finite double; normal and overflow: four digits with
// an exponent of 300 to 307, or of 400 to 407, which overflows the double.
enum Set { kShort, kSeventeen, kRange, kNormal, kOverflow };

std::string TextOf(Set set, std::mt19937_64& rng) {
  char text[40];
  if (set == kShort) {
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(rng() % 10000000) / 100);
  } else if (set == kNormal || set == kOverflow) {
    std::snprintf(text, sizeof text, "%d.%03de%d", static_cast<int>(1 + rng() % 9),
                  static_cast<int>(rng() % 1000),
                  (set == kNormal ? 300 : 400) + static_cast<int>(rng() % 8));
  } else {
    double v;
    do {
      v = set == kSeventeen ? std::uniform_real_distribution<double>(-1e6, 1e6)(rng)
                            : std::bit_cast<double>(rng());
    } while (!std::isfinite(v));
    std::snprintf(text, sizeof text, "%.17g", v);
  }
  return text;
}

std::vector<std::string> Texts(Set set) {
  std::mt19937_64 rng(7);
  std::vector<std::string> texts(4096);
  for (std::string& text : texts) text = TextOf(set, rng);
  return texts;
}

// The values of a set's texts, widened from their doubles, for the writers.
std::vector<vetsi::Extended> Values(Set set) {
  std::vector<vetsi::Extended> values;
  for (const std::string& text : Texts(set)) {
    values.push_back(vetsi::Extended::FromDouble(vetsi::ParseRealTextToDouble(text).value));
  }
  return values;
}

void BM_ParseRealTextToDouble(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(static_cast<Set>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(vetsi::ParseRealTextToDouble(text));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void BM_FromChars(benchmark::State& state) {
  const std::vector<std::string> texts = Texts(static_cast<Set>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& text : texts) {
      double value = 0;
      benchmark::DoNotOptimize(vetsi::from_chars(text.data(), text.data() + text.size(), value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// The dialogue's field (8, 3) and the shortest scientific one (0, -1).
void BM_FormatRealIntoBuffer(benchmark::State& state) {
  const std::vector<vetsi::Extended> values = Values(static_cast<Set>(state.range(0)));
  const int decimals = static_cast<int>(state.range(1));
  char text[vetsi::FormatRealMaxLength];
  for (auto _ : state) {
    for (vetsi::Extended v : values) {
      benchmark::DoNotOptimize(vetsi::FormatReal(8, decimals, v, text));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_ToChars(benchmark::State& state) {
  const std::vector<vetsi::Extended> values = Values(static_cast<Set>(state.range(0)));
  const int decimals = static_cast<int>(state.range(1));
  char text[vetsi::FormatRealMaxLength];
  for (auto _ : state) {
    for (vetsi::Extended v : values) {
      benchmark::DoNotOptimize(vetsi::to_chars(text, text + sizeof text, v, 8, decimals));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

}  // namespace

BENCHMARK(BM_ParseRealTextToDouble)->DenseRange(kShort, kNormal);
BENCHMARK(BM_FromChars)->DenseRange(kShort, kOverflow);
BENCHMARK(BM_FormatRealIntoBuffer)->ArgsProduct({{kShort, kSeventeen, kRange}, {3, -1}});
BENCHMARK(BM_ToChars)->ArgsProduct({{kShort, kSeventeen, kRange}, {3, -1}});

BENCHMARK_MAIN();
