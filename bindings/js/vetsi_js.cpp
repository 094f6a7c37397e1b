// The calls that the JavaScript package (package/index.js) makes into the
// conversion library. Crossing from JavaScript into WebAssembly is cheap; what
// costs is moving strings and objects across. So a text comes in as bytes in
// one buffer that JavaScript fills and this side keeps, a text goes out as
// bytes in the same buffer, and whatever a call gives back besides its return
// value (an Extended, an error's position) goes into one exchange block at a
// fixed address, which JavaScript reads through typed arrays. parseMany reads
// a whole list in one call.
//
// The bytes are one per UTF-16 unit of the JavaScript string: a unit of 0x80
// or more arrives as 0xFF, which, like the unit itself, is never part of a
// number, so positions count the string's units.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vetsi/realtext.h"
#include "vetsi/version.h"

namespace {

// What a call leaves for JavaScript besides its return value. The offsets are
// part of the interface with package/index.js.
struct Exchange {
  uint64_t significand[2];  // operands a and b; a result goes into a
  uint32_t signExponent[2];
  double value;      // a double result
  int32_t position;  // a rejected text: 1-based position of the unit that breaks it
  int32_t index;     // parseMany: which number failed, from 0
  int32_t status;    // the outcome of calls whose return value is a result
};
static_assert(offsetof(Exchange, significand) == 0 && offsetof(Exchange, signExponent) == 16 &&
              offsetof(Exchange, value) == 24 && offsetof(Exchange, position) == 32 &&
              offsetof(Exchange, index) == 36 && offsetof(Exchange, status) == 40);
Exchange exchange;

// The outcome of a call: kOk, or the error JavaScript raises. The numbers are
// part of the interface with package/index.js.
enum Status : int32_t { kOk = 0, kRejected = 1, kOverflow = 2, kZeroDivide = 3, kInvalidOp = 4 };

// One buffer for texts both ways, grown on demand; never shrunk, since the
// next call is likely as long.
char* text = nullptr;
size_t textCapacity = 0;
double* values = nullptr;
size_t valuesCapacity = 0;

template <class T>
T* Reserve(T*& buffer, size_t& capacity, size_t count) {
  if (count > capacity) {
    std::free(buffer);
    buffer = static_cast<T*>(std::malloc(count * sizeof(T)));
    capacity = buffer != nullptr ? count : 0;
  }
  return buffer;
}

vetsi::Extended Operand(int which) {
  return vetsi::Extended::FromBits(static_cast<uint16_t>(exchange.signExponent[which]),
                                   exchange.significand[which]);
}
void SetResult(vetsi::Extended x) {
  exchange.significand[0] = x.Significand();
  exchange.signExponent[0] = x.SignExponent();
}

// Runs `step`, turning the library's errors into their status.
template <class Step>
Status Guarded(Step step) {
  try {
    step();
    return kOk;
  } catch (const vetsi::EOverflow&) {
    return kOverflow;
  } catch (const vetsi::EZeroDivide&) {
    return kZeroDivide;
  } catch (const vetsi::EInvalidOp&) {
    return kInvalidOp;
  }
}

// The whole text as ParseRealTextToDouble reads it. Most texts are one
// number from start to end, which from_chars reads alone (it neither throws
// nor allocates); the rest take the whole-text reading for their position.
Status ReadDouble(const char* first, const char* last, double& value) {
  const auto [end, error] = vetsi::from_chars(first, last, value);
  if (end == last && error != std::errc::invalid_argument) {
    return error == std::errc() ? kOk : kOverflow;
  }
  vetsi::ParsedDouble parsed;
  const Status status = Guarded([&] {
    parsed =
        vetsi::ParseRealTextToDouble(std::string_view(first, static_cast<size_t>(last - first)));
  });
  if (status != kOk) return status;
  value = parsed.value;
  exchange.position = parsed.position;
  return parsed.position == 0 ? kOk : kRejected;
}

// Separators of parseMany: spaces, tabs, line ends and every other control byte.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Exchange* vetsi_js_exchange() { return &exchange; }

// The text buffer with room for `length` bytes, and for the longest written
// text; its address may change with each call that grows it.
EMSCRIPTEN_KEEPALIVE char* vetsi_js_text(size_t length) {
  return Reserve(text, textCapacity,
                 length > vetsi::FormatRealMaxLength ? length : vetsi::FormatRealMaxLength);
}

// The buffer parseMany writes its numbers to, with room for `count`.
EMSCRIPTEN_KEEPALIVE double* vetsi_js_values(size_t count) {
  return Reserve(values, valuesCapacity, count);
}

// The double of the text's first `length` bytes; NaN (which no text reads
// as) where the text is rejected or overflows, its status then in
// exchange.status.
EMSCRIPTEN_KEEPALIVE double vetsi_js_parse(size_t length) {
  double value = 0;
  const Status status = ReadDouble(text, text + length, value);
  if (status == kOk) return value;
  exchange.status = status;
  return std::nan("");
}

// The Extended of the text's first `length` bytes, into operand a.
EMSCRIPTEN_KEEPALIVE Status vetsi_js_parse_extended(size_t length) {
  vetsi::ParsedReal parsed;
  const Status status =
      Guarded([&] { parsed = vetsi::ParseRealText(std::string_view(text, length)); });
  if (status != kOk) return status;
  exchange.position = parsed.position;
  if (parsed.position != 0) return kRejected;
  SetResult(parsed.value);
  return kOk;
}

// Every number of the text's first `length` bytes, separated by runs of
// bytes up to 0x20, into the values buffer (room for (length + 1) / 2, the
// most there can be); returns how many, or -1 with the status, the failing
// number's index and, for a rejected one, the position within it in the
// exchange.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_parse_many(size_t length) {
  const char* p = text;
  const char* const last = text + length;
  int32_t count = 0;
  for (;;) {
    while (p != last && IsSeparator(*p)) ++p;
    if (p == last) return count;
    const char* const start = p;
    while (p != last && !IsSeparator(*p)) ++p;
    const Status status = ReadDouble(start, p, values[count]);
    if (status != kOk) {
      exchange.status = status;
      exchange.index = count;
      return -1;
    }
    ++count;
  }
}

// FormatReal's text of `value` into the text buffer; returns its length.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_format(double value, int32_t width, int32_t decimals) {
  return vetsi::FormatReal(width, decimals, vetsi::Extended::FromDouble(value), text);
}

// The same for operand a; an unsupported encoding gives -kInvalidOp.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_format_extended(int32_t width, int32_t decimals) {
  int32_t length = 0;
  const Status status =
      Guarded([&] { length = vetsi::FormatReal(width, decimals, Operand(0), text); });
  return status == kOk ? length : -status;
}

// a + b, a - b, a * b or a / b (operation 0 to 3) into a.
EMSCRIPTEN_KEEPALIVE Status vetsi_js_operate(int32_t operation) {
  return Guarded([operation] {
    const vetsi::Extended a = Operand(0), b = Operand(1);
    switch (operation) {
      case 0:
        return SetResult(a + b);
      case 1:
        return SetResult(a - b);
      case 2:
        return SetResult(a * b);
      default:
        return SetResult(a / b);
    }
  });
}

// -1, 0 or 1 as a is below, equal to or above b; 2 for EInvalidOp.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_compare() {
  int32_t order = 0;
  const Status status = Guarded([&order] {
    const vetsi::Extended a = Operand(0), b = Operand(1);
    order = a < b ? -1 : (a == b ? 0 : 1);
  });
  return status == kOk ? order : 2;
}

EMSCRIPTEN_KEEPALIVE Status vetsi_js_round() {
  return Guarded([] { SetResult(Operand(0).RoundToInteger()); });
}

// The legacy store of a into exchange.value.
EMSCRIPTEN_KEEPALIVE Status vetsi_js_to_double() {
  return Guarded([] { exchange.value = Operand(0).ToDouble(); });
}

EMSCRIPTEN_KEEPALIVE void vetsi_js_from_double(double value) {
  SetResult(vetsi::Extended::FromDouble(value));
}

// The library's message for a status, a NUL-terminated text.
EMSCRIPTEN_KEEPALIVE const char* vetsi_js_message(int32_t status) {
  switch (status) {
    case kOverflow:
      return vetsi::kinds::kOverflow.message.data();
    case kZeroDivide:
      return vetsi::kinds::kZeroDivide.message.data();
    default:
      return vetsi::kinds::kInvalidOp.message.data();
  }
}

EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_version() { return VETSI_VERSION; }

}  // extern "C"
