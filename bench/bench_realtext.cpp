// Reading and writing real-number text: ParseRealText + ToDouble and
// FormatReal against the C library, the standard library, fast_float, {fmt}
// and the same steps on the processor's 80-bit unit.
//
// Six data sets, three kinds in two draws. The kinds: short decimals
// ("123.45"), doubles written with 17 significant digits, doubles from the
// whole range. Sets 0 to 2 are 4096 values from seed 42, the 17 digits drawn
// within +-10^6; sets 3 to 5 are the published draw, 20,000 values from seed
// 99, each value drawn in a fixed order so that any other program can make the
// same ones:
//   short       (R() % 10000000) / 100.0, written with %.2f
//   17 digits   ldexp(R() >> 11, -53) * 10^(R() % 8), written with %.17g
//   full range  R() as the bits of a double, drawn again until finite; %.17g
// Set 6 is set 5 with its values ordered by the shape of their texts (the
// number's sign, the exponent's sign and length, the count of digits), so that
// a reader's branches on the shape are predicted: its times against set 5's
// show what the mispredicted shapes cost.
// Every row also reports the least time of its repetitions ("_min"): run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving, the rows
// take turns, so that a load from elsewhere falls on all of them alike, and
// the best round is the one it disturbed least (docs/performance.md).
#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "realtext/x87_reference.h"
#include "vetsi/realtext.h"

namespace {

enum DataSet {
  kShort,
  kSeventeen,
  kWholeRange,
  kPublishedShort,
  kPublishedSeventeen,
  kPublishedWholeRange,
  kPublishedWholeRangeByShape
};

bool IsShort(DataSet set) { return set == kShort || set == kPublishedShort; }

// One value of the published draw: the calls to R() are separate statements,
// so their order does not depend on the compiler's order of evaluation.
double PublishedValue(DataSet set, std::mt19937_64& R) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  switch (set) {
    case kPublishedShort:
      return static_cast<double>(R() % 10000000) / 100.0;
    case kPublishedSeventeen: {
      const double fraction = std::ldexp(static_cast<double>(R() >> 11), -53);
      return fraction * kPowers[R() % 8];
    }
    default:
      return std::bit_cast<double>(R());
  }
}

double OwnValue(DataSet set, std::mt19937_64& rng) {
  switch (set) {
    case kShort:
      return static_cast<double>(rng() % 10000000) / 100;
    case kSeventeen:
      return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
    default:
      return std::bit_cast<double>(rng());
  }
}

std::string Text(DataSet set, double v) {
  char text[40];
  std::snprintf(text, sizeof text, IsShort(set) ? "%.2f" : "%.17g", v);
  return text;
}

// What a reader's branches on a text decide: the number's sign, the
// exponent's sign and length, the count of digits.
std::tuple<bool, bool, size_t, size_t> Shape(const std::string& text) {
  const size_t e = std::min(text.find('e'), text.size());
  const auto digits = std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(e),
                                    [](char c) { return c >= '0' && c <= '9'; });
  const bool exponentNegative = e < text.size() && text[e + 1] == '-';
  return {text[0] == '-', exponentNegative, text.size() - e, static_cast<size_t>(digits)};
}

std::vector<double> ByShape(std::vector<double> values) {
  using Key = decltype(Shape(std::string()));
  std::vector<std::pair<Key, double>> keyed;
  for (double v : values) keyed.emplace_back(Shape(Text(kPublishedWholeRange, v)), v);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < values.size(); ++i) values[i] = keyed[i].second;
  return values;
}

std::vector<double> Values(DataSet set) {
  if (set == kPublishedWholeRangeByShape) return ByShape(Values(kPublishedWholeRange));
  const bool published = set >= kPublishedShort;
  std::mt19937_64 rng(published ? 99 : 42);
  const size_t count = published ? 20000 : 4096;
  std::vector<double> values;
  while (values.size() < count) {
    const double v = published ? PublishedValue(set, rng) : OwnValue(set, rng);
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

std::vector<std::string> Texts(DataSet set) {
  std::vector<std::string> texts;
  for (double v : Values(set)) texts.push_back(Text(set, v));
  return texts;
}

// One pass over a set, out of line, so that callgrind can count the
// instructions of the passes alone (bench/instructions.sh).
template <typename Item, typename Convert>
[[gnu::noinline]] void ConvertPass(const std::vector<Item>& items, Convert convert) {
  for (const Item& item : items) {
    benchmark::DoNotOptimize(convert(item));
    benchmark::ClobberMemory();
  }
}

template <typename Read>
void ReadBenchmark(benchmark::State& state, Read read) {
  const std::vector<std::string> texts = Texts(static_cast<DataSet>(state.range(0)));
  for (auto _ : state) ConvertPass(texts, read);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
  state.counters["values"] = static_cast<double>(texts.size());
}

// ParseRealTextToDouble: the same steps, the store included.
void BM_Read_ParseRealText(benchmark::State& state) {
  ReadBenchmark(state, [](const std::string& t) { return vetsi::ParseRealTextToDouble(t).value; });
}
// The <charconv>-shaped call: the same steps, no exception on overflow.
void BM_Read_vetsi_from_chars(benchmark::State& state) {
  ReadBenchmark(state, [](const std::string& t) {
    double d = 0;
    (void)vetsi::from_chars(t.data(), t.data() + t.size(), d);
    return d;
  });
}
// The two steps as separate calls: the extended value, then its store.
void BM_Read_ParseRealText_ToDouble(benchmark::State& state) {
  ReadBenchmark(state,
                [](const std::string& t) { return vetsi::ParseRealText(t).value.ToDouble(); });
}
void BM_Read_strtod(benchmark::State& state) {
  ReadBenchmark(state, [](const std::string& t) { return std::strtod(t.c_str(), nullptr); });
}
void BM_Read_from_chars(benchmark::State& state) {
  ReadBenchmark(state, [](const std::string& t) {
    double d;
    std::from_chars(t.data(), t.data() + t.size(), d);
    return d;
  });
}
void BM_Read_fast_float(benchmark::State& state) {
  ReadBenchmark(state, [](const std::string& t) {
    double d;
    fast_float::from_chars(t.data(), t.data() + t.size(), d);
    return d;
  });
}
void BM_Read_x87_steps(benchmark::State& state) {
  ReadBenchmark(state, [](const std::string& t) {
    bool overflow;
    return vetsi::x87::ToDouble(vetsi::x87::Parse(std::u16string(t.begin(), t.end())).value,
                                overflow);
  });
}

template <typename Write>
void WriteBenchmark(benchmark::State& state, Write write) {
  const std::vector<double> values = Values(static_cast<DataSet>(state.range(0)));
  char text[400];
  for (auto _ : state) ConvertPass(values, [&](double v) { return write(v, text); });
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
  state.counters["values"] = static_cast<double>(values.size());
}

void BM_Fixed_FormatReal(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char* out) {
    return vetsi::FormatReal(8, 3, vetsi::Extended::FromDouble(v), out);
  });
}
void BM_Fixed_snprintf(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char* out) { return std::snprintf(out, 400, "%8.3f", v); });
}
void BM_Fixed_to_chars(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char* out) {
    return std::to_chars(out, out + 400, v, std::chars_format::fixed, 3).ptr - out;
  });
}
void BM_Fixed_fmt(benchmark::State& state) {
  WriteBenchmark(state,
                 [](double v, char* out) { return fmt::format_to(out, "{:8.3f}", v) - out; });
}
void BM_Fixed_x87_steps(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char*) { return vetsi::x87::Format(8, 3, v).size(); });
}

void BM_Scientific_FormatReal(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char* out) {
    return vetsi::FormatReal(0, -1, vetsi::Extended::FromDouble(v), out);
  });
}
void BM_Scientific_snprintf(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char* out) { return std::snprintf(out, 400, "%.1E", v); });
}
void BM_Scientific_to_chars(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char* out) {
    return std::to_chars(out, out + 400, v, std::chars_format::scientific, 1).ptr - out;
  });
}
void BM_Scientific_fmt(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char* out) { return fmt::format_to(out, "{:.1E}", v) - out; });
}
void BM_Scientific_x87_steps(benchmark::State& state) {
  WriteBenchmark(state, [](double v, char*) { return vetsi::x87::Format(0, -1, v).size(); });
}

double Least(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Data sets: 0 short decimals, 1 seventeen digits, 2 whole range; 3 to 5 the
// same kinds in the published draw; 6 the published whole range by shape.
#define VETSI_DATA_SETS(benchmark) \
  BENCHMARK(benchmark)->DenseRange(0, 6)->ComputeStatistics("min", Least)

VETSI_DATA_SETS(BM_Read_ParseRealText);
VETSI_DATA_SETS(BM_Read_vetsi_from_chars);
VETSI_DATA_SETS(BM_Read_ParseRealText_ToDouble);
VETSI_DATA_SETS(BM_Read_strtod);
VETSI_DATA_SETS(BM_Read_from_chars);
VETSI_DATA_SETS(BM_Read_fast_float);
VETSI_DATA_SETS(BM_Read_x87_steps);
VETSI_DATA_SETS(BM_Fixed_FormatReal);
VETSI_DATA_SETS(BM_Fixed_snprintf);
VETSI_DATA_SETS(BM_Fixed_to_chars);
VETSI_DATA_SETS(BM_Fixed_fmt);
VETSI_DATA_SETS(BM_Fixed_x87_steps);
VETSI_DATA_SETS(BM_Scientific_FormatReal);
VETSI_DATA_SETS(BM_Scientific_snprintf);
VETSI_DATA_SETS(BM_Scientific_to_chars);
VETSI_DATA_SETS(BM_Scientific_fmt);
VETSI_DATA_SETS(BM_Scientific_x87_steps);

}  // namespace

BENCHMARK_MAIN();
