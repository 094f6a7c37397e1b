// The calls that the JavaScript package (package/index.js) makes into the
// conversion library, through its C interface (vetsi/vetsi.h): its statuses
// are the outcomes JavaScript turns into errors. Crossing from JavaScript into
// WebAssembly is cheap; what costs is moving strings and objects across. So a
// text comes in as bytes in one buffer that JavaScript fills and this side
// keeps, a text goes out as bytes in the same buffer, and whatever a call
// gives back besides its return value (an Extended, an error's position) goes
// into one exchange block at a fixed address, which JavaScript reads through
// typed arrays. parseMany reads a whole list in one call.
//
// The bytes are one per UTF-16 unit of the JavaScript string: a unit of 0x80
// or more arrives as 0xFF, which, like the unit itself, is never part of a
// number, so positions count the string's units.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vetsi/realtext.h"
#include "vetsi/vetsi.h"

namespace {

// What a call leaves for JavaScript besides its return value. The offsets are
// part of the interface with package/index.js.
struct Exchange {
  vetsi_extended operand[2];  // a and b; a result goes into a
  double value;               // a double result
  int32_t position;           // a rejected text: 1-based position of the unit that breaks it
  int32_t index;              // parseMany: which number failed, from 0
  int32_t status;             // the outcome of calls whose return value is a result
};
static_assert(offsetof(Exchange, operand) == 0 && sizeof(vetsi_extended) == 16 &&
              offsetof(vetsi_extended, sign_exponent) == 8 && offsetof(Exchange, value) == 32 &&
              offsetof(Exchange, position) == 40 && offsetof(Exchange, index) == 44 &&
              offsetof(Exchange, status) == 48);
Exchange exchange;
vetsi_extended& a = exchange.operand[0];
const vetsi_extended& b = exchange.operand[1];

// One buffer for texts both ways, and one for parseMany's numbers, grown on
// demand. A buffer is replaced only once its successor is had: a failed
// allocation leaves the old one, and its capacity, in place, so that the call
// that asked fails and every later call works as before. Above kKeptBytes a
// buffer is given back after the call that needed it (vetsi_js_trim), so that
// one long text does not hold its memory for the life of the module.
constexpr size_t kKeptBytes = size_t{1} << 20;
char* text = nullptr;
size_t textCapacity = 0;
double* values = nullptr;
size_t valuesCapacity = 0;

template <class T>
T* Reserve(T*& buffer, size_t& capacity, size_t count) {
  if (count <= capacity) return buffer;
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  T* const grown = static_cast<T*>(std::malloc(count * sizeof(T)));
  if (grown == nullptr) return nullptr;
  std::free(buffer);
  buffer = grown;
  capacity = count;
  return buffer;
}

template <class T>
void Trim(T*& buffer, size_t& capacity) {
  if (capacity * sizeof(T) <= kKeptBytes) return;
  std::free(buffer);
  buffer = nullptr;
  capacity = 0;
}

// FormatReal's text of `value` into the text buffer: its length, or -1 where
// it raises EInvalidOp. The package writes what FormatReal writes, which
// differs from the C interface's to_chars in the encodings the unit does not
// compute with: FormatReal writes some ("Nan" for a pseudo-infinity) and
// faults on the rest, where to_chars refuses them all. FormatReal raises
// nothing for the others, so only those unsupported ones take the call in a
// try, which emscripten's exceptions make slow. (to_chars is no faster way:
// in this build its noexcept makes the writing's call a slow one too.)
int32_t Format(vetsi::Extended value, int32_t width, int32_t decimals) {
  if (!value.IsUnsupported()) return vetsi::FormatReal(width, decimals, value, text);
  try {
    return vetsi::FormatReal(width, decimals, value, text);
  } catch (const vetsi::EInvalidOp&) {
    return -1;
  }
}

// Separators of parseMany: spaces, tabs, line ends and every other control byte.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Exchange* vetsi_js_exchange() { return &exchange; }

// The text buffer with room for `length` bytes, and for the longest written
// text; its address may change with each call that grows it. Null where the
// memory is not to be had; the buffer then stays as it was.
EMSCRIPTEN_KEEPALIVE char* vetsi_js_text(size_t length) {
  return Reserve(text, textCapacity,
                 length > VETSI_FORMAT_MAX_LENGTH ? length : VETSI_FORMAT_MAX_LENGTH);
}

// The buffer parseMany writes its numbers to, with room for `count`; null,
// and the buffer as it was, where the memory is not to be had.
EMSCRIPTEN_KEEPALIVE double* vetsi_js_values(size_t count) {
  return Reserve(values, valuesCapacity, count);
}

// Gives back the buffers above kKeptBytes; the next call reserves again.
EMSCRIPTEN_KEEPALIVE void vetsi_js_trim() {
  Trim(text, textCapacity);
  Trim(values, valuesCapacity);
}

EMSCRIPTEN_KEEPALIVE size_t vetsi_js_kept_bytes() { return kKeptBytes; }

// The double of the text's first `length` bytes; NaN (which no text reads
// as) where the text is rejected or overflows, its status then in
// exchange.status.
EMSCRIPTEN_KEEPALIVE double vetsi_js_parse(size_t length) {
  double value = 0;
  const vetsi_status status = vetsi_parse(text, text + length, &value, &exchange.position);
  if (status == VETSI_OK) return value;
  exchange.status = status;
  return std::nan("");
}

// The Extended of the text's first `length` bytes, into operand a.
EMSCRIPTEN_KEEPALIVE vetsi_status vetsi_js_parse_extended(size_t length) {
  return vetsi_parse_extended(text, text + length, &a, &exchange.position);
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
    const vetsi_status status = vetsi_parse(start, p, &values[count], &exchange.position);
    if (status != VETSI_OK) {
      exchange.status = status;
      exchange.index = count;
      return -1;
    }
    ++count;
  }
}

// FormatReal's text of `value` into the text buffer; returns its length.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_format(double value, int32_t width, int32_t decimals) {
  return Format(vetsi::Extended::FromDouble(value), width, decimals);
}

// The same for operand a.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_format_extended(int32_t width, int32_t decimals) {
  return Format(vetsi::Extended::FromBits(a.sign_exponent, a.significand), width, decimals);
}

EMSCRIPTEN_KEEPALIVE vetsi_status vetsi_js_add() { return vetsi_extended_add(a, b, &a); }
EMSCRIPTEN_KEEPALIVE vetsi_status vetsi_js_sub() { return vetsi_extended_sub(a, b, &a); }
EMSCRIPTEN_KEEPALIVE vetsi_status vetsi_js_mul() { return vetsi_extended_mul(a, b, &a); }
EMSCRIPTEN_KEEPALIVE vetsi_status vetsi_js_div() { return vetsi_extended_div(a, b, &a); }

// -1, 0 or 1 as a is below, equal to or above b; 2 for a NaN.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_compare() {
  int order = 0;
  return vetsi_extended_compare(a, b, &order) == VETSI_OK ? order : 2;
}

EMSCRIPTEN_KEEPALIVE vetsi_status vetsi_js_round() { return vetsi_extended_round(a, &a); }

// The legacy store of a into exchange.value.
EMSCRIPTEN_KEEPALIVE vetsi_status vetsi_js_to_double() {
  return vetsi_extended_to_double(a, &exchange.value);
}

EMSCRIPTEN_KEEPALIVE void vetsi_js_from_double(double value) {
  a = vetsi_extended_from_double(value);
}

}  // extern "C"
