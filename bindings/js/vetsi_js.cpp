// The calls that the JavaScript package (package/index.js) makes into the
// conversion library, through its C interface (vetsi/vetsi.h): its statuses
// are the outcomes JavaScript turns into errors. Crossing from JavaScript into
// WebAssembly is cheap; what costs is moving strings and objects across. So a
// text comes in as bytes in one buffer that JavaScript fills and this side
// keeps, a text goes out as bytes in the same buffer, and whatever a call
// gives back besides its return value (an Extended, an error's position) goes
// into one exchange block at a fixed address, which JavaScript reads through
// typed arrays. parseMany and formatMany handle a whole piece of a list in
// one call of the C interface's bulk calls.
//
// The bytes are one per UTF-16 unit of the JavaScript string: a unit of 0x80
// or more arrives as 0xFF, which, like the unit itself, is never part of a
// number, so positions count the string's units.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vetsi/vetsi.h"

namespace {

// What a call leaves for JavaScript besides its return value. The offsets are
// part of the interface with package/index.js.
struct Exchange {
  vetsi_extended operand[2];  // a and b; a result goes into a
  double value;               // a double result
  int32_t position;           // a rejected text: 1-based position of the unit that breaks it
  int32_t index;              // a bulk call: which item failed, from 0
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
size_t* offsets = nullptr;  // where each text of a list starts in the text buffer
size_t offsetsCapacity = 0;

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

// What a bulk call leaves besides its count: the failing item, its position
// and its status.
int32_t Finish(const vetsi_many_result& result) {
  if (result.status == VETSI_OK) return static_cast<int32_t>(result.count);
  exchange.index = static_cast<int32_t>(result.index);
  exchange.position = result.position;
  exchange.status = result.status;
  return -1;
}

// A written text's length, or the status negated.
int32_t Written(const vetsi_to_chars_result& result) {
  return result.status == VETSI_OK ? static_cast<int32_t>(result.ptr - text) : -result.status;
}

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

// The buffer of a list's offsets, with room for `count`; null, and the
// buffer as it was, where the memory is not to be had.
EMSCRIPTEN_KEEPALIVE size_t* vetsi_js_offsets(size_t count) {
  return Reserve(offsets, offsetsCapacity, count);
}

// Gives back the buffers above kKeptBytes; the next call reserves again.
EMSCRIPTEN_KEEPALIVE void vetsi_js_trim() {
  Trim(text, textCapacity);
  Trim(values, valuesCapacity);
  Trim(offsets, offsetsCapacity);
}

EMSCRIPTEN_KEEPALIVE size_t vetsi_js_kept_bytes() { return kKeptBytes; }
EMSCRIPTEN_KEEPALIVE size_t vetsi_js_max_text() { return VETSI_FORMAT_MAX_LENGTH; }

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

// Every number of the text's first `length` bytes, split at runs of blanks as
// the program reads them, into the values buffer (room for (length + 1) / 2,
// the most there can be); returns how many, or -1 with the failing number's
// index, its position within the text and the status in the exchange.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_parse_split(size_t length) {
  return Finish(vetsi_parse_split(text, text + length, values, (length + 1) / 2));
}

// The `count` texts packed in the text buffer, text i from offsets[i] to
// offsets[i + 1], each a whole number that may end in one line end, into the
// values buffer; returns `count`, or -1 with the failing text's index, the
// position within it and the status in the exchange.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_parse_texts(size_t count) {
  return Finish(vetsi_parse_many(text, offsets, count, values));
}

// The texts of the values buffer's first `count` values, one after another
// into the text buffer (room for `room` bytes), where each starts in the
// offsets buffer; returns `count`, or -1 with the failing value's index and
// the status in the exchange.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_format_many(size_t count, int32_t width, int32_t decimals,
                                                  size_t room) {
  return Finish(vetsi_format_many(values, count, width, decimals, text, text + room, offsets));
}

// vetsi_to_chars of `value` into the text buffer (room for `room` bytes): its
// length, or the status negated.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_format(double value, int32_t width, int32_t decimals,
                                             size_t room) {
  return Written(vetsi_to_chars(text, text + room, value, width, decimals));
}

// The same for operand a.
EMSCRIPTEN_KEEPALIVE int32_t vetsi_js_format_extended(int32_t width, int32_t decimals,
                                                      size_t room) {
  return Written(vetsi_to_chars_extended(text, text + room, a, width, decimals));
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
