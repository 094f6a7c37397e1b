// Extended against the machine's own `long double` for each operation: the
// same operands (normal values of moderate size, no faults), one operation per
// element of an array, results written out. The `Chain` variants feed each
// result into the next operation, as the digit accumulation and the scaling
// by powers of ten do, and so measure latency.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vetsi/realtext.h"

namespace {

using vetsi::Extended;

constexpr size_t kCount = 1024;

struct Operands {
  std::vector<Extended> a, b;
  std::vector<long double> x, y;
  std::vector<double> d;
};

long double ToLongDouble(Extended e) {
  // The x87 layout: significand, then the sign and exponent word.
  long double result = 0;
  const uint64_t significand = e.Significand();
  const uint16_t signExponent = e.SignExponent();
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

const Operands& TheOperands() {
  static const Operands operands = [] {
    Operands o;
    std::mt19937_64 rng(12345);
    auto random = [&] {
      const uint16_t sign = (rng() & 1) ? uint16_t{0x8000} : uint16_t{0};
      const uint16_t exponent = static_cast<uint16_t>(0x3FFF - 40 + rng() % 80);
      return Extended::FromBits(static_cast<uint16_t>(sign | exponent), rng() | (1ull << 63));
    };
    for (size_t i = 0; i < kCount; ++i) {
      o.a.push_back(random());
      o.b.push_back(random());
      o.x.push_back(ToLongDouble(o.a.back()));
      o.y.push_back(ToLongDouble(o.b.back()));
      o.d.push_back(static_cast<double>(o.x.back()));
    }
    return o;
  }();
  return operands;
}

template <typename T, typename Op>
void RunBinary(benchmark::State& state, const std::vector<T>& a, const std::vector<T>& b, Op op) {
  std::vector<decltype(op(a[0], b[0]))> out(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = op(a[i], b[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

template <typename T, typename Op>
void RunUnary(benchmark::State& state, const std::vector<T>& a, Op op) {
  std::vector<decltype(op(a[0]))> out(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = op(a[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

// A chain of dependent operations with one factor, kept in range by
// alternating it with its reciprocal's neighbour: each step needs the last.
template <typename T, typename Op>
void RunChain(benchmark::State& state, T start, T up, T down, Op op) {
  // The factors' values are hidden from the compiler, which would otherwise
  // evaluate the whole chain of the built-in type while compiling.
  benchmark::DoNotOptimize(up);
  benchmark::DoNotOptimize(down);
  T v = start;
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; i += 2) {
      v = op(v, up);
      v = op(v, down);
    }
    // A copy, so that v itself never has its address taken and stays in
    // registers between the operations.
    T sink = v;
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

const Operands& o = TheOperands();

void Multiply_Extended(benchmark::State& s) {
  RunBinary(s, o.a, o.b, [](Extended p, Extended q) { return p * q; });
}
void Multiply_X87(benchmark::State& s) {
  RunBinary(s, o.x, o.y, [](long double p, long double q) { return p * q; });
}
void Divide_Extended(benchmark::State& s) {
  RunBinary(s, o.a, o.b, [](Extended p, Extended q) { return p / q; });
}
void Divide_X87(benchmark::State& s) {
  RunBinary(s, o.x, o.y, [](long double p, long double q) { return p / q; });
}
void Add_Extended(benchmark::State& s) {
  RunBinary(s, o.a, o.b, [](Extended p, Extended q) { return p + q; });
}
void Add_X87(benchmark::State& s) {
  RunBinary(s, o.x, o.y, [](long double p, long double q) { return p + q; });
}
void Less_Extended(benchmark::State& s) {
  RunBinary(s, o.a, o.b, [](Extended p, Extended q) -> char { return p < q; });
}
void Less_X87(benchmark::State& s) {
  RunBinary(s, o.x, o.y, [](long double p, long double q) -> char { return p < q; });
}
void ToDouble_Extended(benchmark::State& s) {
  RunUnary(s, o.a, [](Extended p) { return p.ToDouble(); });
}
void ToDouble_X87(benchmark::State& s) {
  RunUnary(s, o.x, [](long double p) { return static_cast<double>(p); });
}
void FromDouble_Extended(benchmark::State& s) {
  RunUnary(s, o.d, [](double p) { return Extended::FromDouble(p); });
}
void FromDouble_X87(benchmark::State& s) {
  RunUnary(s, o.d, [](double p) { return static_cast<long double>(p); });
}
void RoundToInteger_Extended(benchmark::State& s) {
  RunUnary(s, o.a, [](Extended p) { return p.RoundToInteger(); });
}
void RoundToInteger_X87(benchmark::State& s) {
  RunUnary(s, o.x, [](long double p) {
#if defined(__i386__) || defined(__x86_64__)
    __asm__("frndint" : "+t"(p));
#endif
    return p;
  });
}

// 10 and 0.1 (as the nearest extended value): the factors of the conversions.
const Extended kTen = Extended::FromBits(0x4002, 0xA000000000000000u);
const Extended kTenth = Extended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCDu);

void MultiplyChain_Extended(benchmark::State& s) {
  RunChain(s, Extended::FromBits(0x3FFF, 1ull << 63), kTen, kTenth,
           [](Extended p, Extended q) { return p * q; });
}
void MultiplyChain_X87(benchmark::State& s) {
  RunChain(s, 1.0L, ToLongDouble(kTen), ToLongDouble(kTenth),
           [](long double p, long double q) { return p * q; });
}
void DivideChain_Extended(benchmark::State& s) {
  RunChain(s, Extended::FromBits(0x3FFF, 1ull << 63), kTen, kTenth,
           [](Extended p, Extended q) { return p / q; });
}
void DivideChain_X87(benchmark::State& s) {
  RunChain(s, 1.0L, ToLongDouble(kTen), ToLongDouble(kTenth),
           [](long double p, long double q) { return p / q; });
}
void AddChain_Extended(benchmark::State& s) {
  RunChain(s, Extended::FromBits(0x3FFF, 1ull << 63), kTen, -kTen,
           [](Extended p, Extended q) { return p + q; });
}
void AddChain_X87(benchmark::State& s) {
  RunChain(s, 1.0L, ToLongDouble(kTen), -ToLongDouble(kTen),
           [](long double p, long double q) { return p + q; });
}

BENCHMARK(Multiply_Extended);
BENCHMARK(Multiply_X87);
BENCHMARK(MultiplyChain_Extended);
BENCHMARK(MultiplyChain_X87);
BENCHMARK(Divide_Extended);
BENCHMARK(Divide_X87);
BENCHMARK(DivideChain_Extended);
BENCHMARK(DivideChain_X87);
BENCHMARK(Add_Extended);
BENCHMARK(Add_X87);
BENCHMARK(AddChain_Extended);
BENCHMARK(AddChain_X87);
BENCHMARK(Less_Extended);
BENCHMARK(Less_X87);
BENCHMARK(ToDouble_Extended);
BENCHMARK(ToDouble_X87);
BENCHMARK(FromDouble_Extended);
BENCHMARK(FromDouble_X87);
BENCHMARK(RoundToInteger_Extended);
BENCHMARK(RoundToInteger_X87);

}  // namespace

BENCHMARK_MAIN();
