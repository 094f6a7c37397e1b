// Reading and writing real-number text: ParseRealText + ToDouble and
// FormatReal against the C library, the standard library, fast_float, {fmt}
// and the same steps on the processor's 80-bit unit. Three data sets: short
// decimals ("123.45"), doubles written with 17 significant digits, and doubles
// from the whole range.
#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "realtext/x87_reference.h"
#include "vetsi/realtext.h"

namespace {

enum DataSet { kShort, kSeventeen, kWholeRange };

std::vector<double> Values(DataSet set) {
  std::mt19937_64 rng(42);
  std::vector<double> values;
  while (values.size() < 4096) {
    double v = 0;
    switch (set) {
      case kShort:
        v = static_cast<double>(rng() % 10000000) / 100;
        break;
      case kSeventeen:
        v = std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
        break;
      case kWholeRange:
        v = std::bit_cast<double>(rng());
        break;
    }
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

std::vector<std::string> Texts(DataSet set) {
  std::vector<std::string> texts;
  for (double v : Values(set)) {
    char text[40];
    std::snprintf(text, sizeof text, set == kShort ? "%.2f" : "%.17g", v);
    texts.emplace_back(text);
  }
  return texts;
}

template <typename Read>
void ReadBenchmark(benchmark::State& state, Read read) {
  const std::vector<std::string> texts = Texts(static_cast<DataSet>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(read(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// ParseRealTextToDouble: the same steps, the store included.
void BM_Read_ParseRealText(benchmark::State& state) {
  ReadBenchmark(state, [](const std::string& t) { return vetsi::ParseRealTextToDouble(t).value; });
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
  for (auto _ : state) {
    for (double v : values) {
      benchmark::DoNotOptimize(write(v, text));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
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

// Data sets: 0 short decimals, 1 seventeen digits, 2 whole range.
#define VETSI_DATA_SETS(benchmark) BENCHMARK(benchmark)->DenseRange(0, 2)

VETSI_DATA_SETS(BM_Read_ParseRealText);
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
