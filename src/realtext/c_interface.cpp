// The C interface over the C++ one: each function converts the C structs to
// the C++ types and back, and turns the library's errors into statuses, so
// that no exception crosses into a caller that cannot catch it.
#include <climits>
#include <new>
#include <string_view>
#include <type_traits>

#include "vetsi/realtext.h"
#include "vetsi/version.h"
#include "vetsi/vetsi.h"
#include "whole_text.h"

namespace {

vetsi::Extended ToCpp(vetsi_extended value) {
  return vetsi::Extended::FromBits(value.sign_exponent, value.significand);
}

vetsi_extended ToC(vetsi::Extended value) { return {value.Significand(), value.SignExponent()}; }
// A double or a float is the same in C.
double ToC(double value) { return value; }
float ToC(float value) { return value; }

// The conversions' outcomes: none, or one of these three.
vetsi_status ToStatus(std::errc error) {
  if (error == std::errc()) return VETSI_OK;
  if (error == std::errc::invalid_argument) return VETSI_INVALID_ARGUMENT;
  if (error == std::errc::result_out_of_range) return VETSI_RESULT_OUT_OF_RANGE;
  return VETSI_VALUE_TOO_LARGE;
}

// Runs `operation`, which stores its outputs only once nothing can fail any
// more, and gives the status of the error it raised. The library raises its
// three arithmetic kinds, and making one of them may find no memory.
template <class Operation>
vetsi_status Guarded(Operation operation) noexcept {
  try {
    return operation();
  } catch (const vetsi::EOverflow&) {
    return VETSI_OVERFLOW;
  } catch (const vetsi::EZeroDivide&) {
    return VETSI_ZERO_DIVIDE;
  } catch (const vetsi::EInvalidOp&) {
    return VETSI_INVALID_OPERATION;
  } catch (const std::bad_alloc&) {
    return VETSI_OUT_OF_MEMORY;
  }
}

// from_chars and to_chars of a double, a float or an Extended, their
// outcomes as statuses; the C++ calls leave the value alone on an error.
template <class Value>
vetsi_from_chars_result FromChars(const char* first, const char* last, Value& value) {
  const std::from_chars_result r = vetsi::from_chars(first, last, value);
  return {r.ptr, ToStatus(r.ec)};
}

template <class Value>
vetsi_to_chars_result ToChars(char* first, char* last, Value value, int width, int decimals) {
  const std::to_chars_result r = vetsi::to_chars(first, last, value, width, decimals);
  return {r.ptr, ToStatus(r.ec)};
}

template <class Operator>
vetsi_status Arithmetic(vetsi_extended a, vetsi_extended b, vetsi_extended* result,
                        Operator op) noexcept {
  return Guarded([&] {
    *result = ToC(op(ToCpp(a), ToCpp(b)));
    return VETSI_OK;
  });
}

// A whole-text reading's outcome: the value where the text is a number, the
// position that breaks it where not, or the overflow. A position that an int
// cannot hold is a status of its own: no position the caller could take for
// another is given.
template <class Value>
vetsi_status Outcome(const vetsi::internal::WholeRead<Value>& read,
                     decltype(ToC(read.value))* value, int* position) {
  if (read.position != 0) {
    if (read.position > INT_MAX) return VETSI_TEXT_TOO_LONG;
    if (position != nullptr) *position = static_cast<int>(read.position);
    return VETSI_INVALID_ARGUMENT;
  }
  if (read.overflow) return VETSI_OVERFLOW;
  *value = ToC(read.value);
  return VETSI_OK;
}

// The UTF-16 texts of C callers come as uint16_t, the C++ reading's as
// char16_t: the same units, of the same size.
const char16_t* Utf16(const uint16_t* text) {
  static_assert(sizeof(char16_t) == sizeof(uint16_t));
  return reinterpret_cast<const char16_t*>(text);
}
const char* Units(const char* text) { return text; }
const char16_t* Units(const uint16_t* text) { return Utf16(text); }

// The units of [first, last).
template <class Unit>
size_t Size(const Unit* first, const Unit* last) {
  return static_cast<size_t>(last - first);
}

vetsi_many_result Done(size_t count) { return {count, count, 0, VETSI_OK}; }

vetsi_many_result Failed(size_t index, vetsi_status status, int position = 0) {
  return {index, index, position, status};
}

// Item `index` of a bulk reading, read into values[index] or its failure,
// whose position is `offset` on from the item's own.
template <class Unit>
bool ReadItem(const Unit* first, const Unit* last, size_t offset, double* values, size_t index,
              vetsi_many_result& failure) {
  const vetsi::internal::WholeRead<double> read =
      vetsi::internal::ReadDouble(Units(first), Size(first, last));
  if (read.position != 0) {
    const uint64_t position = read.position + offset;
    failure = position > INT_MAX
                  ? Failed(index, VETSI_TEXT_TOO_LONG)
                  : Failed(index, VETSI_INVALID_ARGUMENT, static_cast<int>(position));
    return false;
  }
  if (read.overflow) {
    failure = Failed(index, VETSI_OVERFLOW);
    return false;
  }
  values[index] = read.value;
  return true;
}

template <class Unit>
vetsi_many_result ParseMany(const Unit* data, const size_t* offsets, size_t count, double* values) {
  vetsi_many_result failure{};
  for (size_t i = 0; i < count; ++i) {
    const Unit* const first = data + offsets[i];
    const Unit* last = data + offsets[i + 1];
    // One line end, "\n" or "\r\n", is the line's and not the number's.
    if (last != first && last[-1] == Unit('\n')) {
      --last;
      if (last != first && last[-1] == Unit('\r')) --last;
    }
    if (!ReadItem(first, last, 0, values, i, failure)) return failure;
  }
  return Done(count);
}

// The separators of one text of numbers: every unit up to the space.
template <class Unit>
bool IsBlank(Unit unit) {
  return static_cast<std::make_unsigned_t<Unit>>(unit) <= 0x20;
}

template <class Unit>
vetsi_many_result ParseSplit(const Unit* first, const Unit* last, double* values, size_t capacity) {
  vetsi_many_result failure{};
  size_t count = 0;
  for (const Unit* p = first;; ++count) {
    while (p != last && IsBlank(*p)) ++p;
    if (p == last) return Done(count);
    if (count == capacity) return Failed(count, VETSI_VALUE_TOO_LARGE);
    const Unit* const start = p;
    while (p != last && !IsBlank(*p)) ++p;
    if (!ReadItem(start, p, static_cast<size_t>(start - first), values, count, failure)) {
      return failure;
    }
  }
}
}  // namespace

extern "C" {

vetsi_from_chars_result vetsi_from_chars(const char* first, const char* last, double* value) {
  return FromChars(first, last, *value);
}

vetsi_from_chars_result vetsi_from_chars_float(const char* first, const char* last, float* value) {
  return FromChars(first, last, *value);
}

vetsi_from_chars_result vetsi_from_chars_extended(const char* first, const char* last,
                                                  vetsi_extended* value) {
  vetsi::Extended read;
  const vetsi_from_chars_result r = FromChars(first, last, read);
  if (r.status == VETSI_OK) *value = ToC(read);
  return r;
}

vetsi_to_chars_result vetsi_to_chars(char* first, char* last, double value, int width,
                                     int decimals) {
  return ToChars(first, last, value, width, decimals);
}

vetsi_to_chars_result vetsi_to_chars_float(char* first, char* last, float value, int width,
                                           int decimals) {
  return ToChars(first, last, value, width, decimals);
}

vetsi_to_chars_result vetsi_to_chars_extended(char* first, char* last, vetsi_extended value,
                                              int width, int decimals) {
  return ToChars(first, last, ToCpp(value), width, decimals);
}

// One scan of the text whether it is a number or not, and no exception to
// catch: the readings below raise nothing.
vetsi_status vetsi_parse(const char* first, const char* last, double* value, int* position) {
  return Outcome(vetsi::internal::ReadDouble(first, Size(first, last)), value, position);
}

vetsi_status vetsi_parse_extended(const char* first, const char* last, vetsi_extended* value,
                                  int* position) {
  return Outcome(vetsi::internal::ReadExtended(first, Size(first, last)), value, position);
}

vetsi_status vetsi_parse_float(const char* first, const char* last, float* value, int* position) {
  return Outcome(vetsi::internal::ReadFloat(first, Size(first, last)), value, position);
}

vetsi_status vetsi_parse_utf16(const uint16_t* first, const uint16_t* last, double* value,
                               int* position) {
  return Outcome(vetsi::internal::ReadDouble(Utf16(first), Size(first, last)), value, position);
}

vetsi_status vetsi_parse_extended_utf16(const uint16_t* first, const uint16_t* last,
                                        vetsi_extended* value, int* position) {
  return Outcome(vetsi::internal::ReadExtended(Utf16(first), Size(first, last)), value, position);
}

vetsi_status vetsi_parse_float_utf16(const uint16_t* first, const uint16_t* last, float* value,
                                     int* position) {
  return Outcome(vetsi::internal::ReadFloat(Utf16(first), Size(first, last)), value, position);
}

vetsi_many_result vetsi_parse_many(const char* data, const size_t* offsets, size_t count,
                                   double* values) {
  return ParseMany(data, offsets, count, values);
}

vetsi_many_result vetsi_parse_many_utf16(const uint16_t* data, const size_t* offsets, size_t count,
                                         double* values) {
  return ParseMany(data, offsets, count, values);
}

vetsi_many_result vetsi_parse_split(const char* first, const char* last, double* values,
                                    size_t capacity) {
  return ParseSplit(first, last, values, capacity);
}

vetsi_many_result vetsi_parse_split_utf16(const uint16_t* first, const uint16_t* last,
                                          double* values, size_t capacity) {
  return ParseSplit(first, last, values, capacity);
}

vetsi_many_result vetsi_format_many(const double* values, size_t count, int width, int decimals,
                                    char* first, char* last, size_t* offsets) {
  char* p = first;
  for (size_t i = 0; i < count; ++i) {
    offsets[i] = static_cast<size_t>(p - first);
    const vetsi_to_chars_result written = ToChars(p, last, values[i], width, decimals);
    if (written.status != VETSI_OK) return Failed(i, written.status);
    p = written.ptr;
  }
  offsets[count] = static_cast<size_t>(p - first);
  return Done(count);
}

vetsi_status vetsi_extended_add(vetsi_extended a, vetsi_extended b, vetsi_extended* result) {
  return Arithmetic(a, b, result, [](vetsi::Extended x, vetsi::Extended y) { return x + y; });
}

vetsi_status vetsi_extended_sub(vetsi_extended a, vetsi_extended b, vetsi_extended* result) {
  return Arithmetic(a, b, result, [](vetsi::Extended x, vetsi::Extended y) { return x - y; });
}

vetsi_status vetsi_extended_mul(vetsi_extended a, vetsi_extended b, vetsi_extended* result) {
  return Arithmetic(a, b, result, [](vetsi::Extended x, vetsi::Extended y) { return x * y; });
}

vetsi_status vetsi_extended_div(vetsi_extended a, vetsi_extended b, vetsi_extended* result) {
  return Arithmetic(a, b, result, [](vetsi::Extended x, vetsi::Extended y) { return x / y; });
}

vetsi_status vetsi_extended_compare(vetsi_extended a, vetsi_extended b, int* order) {
  return Guarded([&] {
    const vetsi::Extended x = ToCpp(a), y = ToCpp(b);
    *order = x < y ? -1 : x == y ? 0 : 1;
    return VETSI_OK;
  });
}

vetsi_status vetsi_extended_round(vetsi_extended a, vetsi_extended* result) {
  return Guarded([&] {
    *result = ToC(ToCpp(a).RoundToInteger());
    return VETSI_OK;
  });
}

vetsi_status vetsi_extended_to_double(vetsi_extended a, double* result) {
  return Guarded([&] {
    *result = ToCpp(a).ToDouble();
    return VETSI_OK;
  });
}

vetsi_extended vetsi_extended_from_double(double value) {
  return ToC(vetsi::Extended::FromDouble(value));
}

vetsi_extended vetsi_extended_negate(vetsi_extended a) { return ToC(-ToCpp(a)); }

vetsi_extended vetsi_extended_from_uint64(uint64_t value) {
  return ToC(vetsi::internal::FromInteger(value));
}

// The magnitude is exact as an unsigned integer, INT64_MIN's included.
vetsi_extended vetsi_extended_from_int64(int64_t value) {
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const vetsi::Extended x = vetsi::internal::FromInteger(magnitude);
  return ToC(value < 0 ? -x : x);
}

// The arithmetic's texts are the library's errors' own. A text that is no
// number raises nothing in C++; its text is the one the program reports for
// it. The rest are the C interface's own.
const char* vetsi_status_message(vetsi_status status) {
  switch (status) {
    case VETSI_INVALID_ARGUMENT:
      return "Invalid numeric input";
    case VETSI_RESULT_OUT_OF_RANGE:
    case VETSI_OVERFLOW:
      return vetsi::kinds::kOverflow.message.data();
    case VETSI_VALUE_TOO_LARGE:
      return "Text too long for its room";
    case VETSI_INVALID_OPERATION:
      return vetsi::kinds::kInvalidOp.message.data();
    case VETSI_ZERO_DIVIDE:
      return vetsi::kinds::kZeroDivide.message.data();
    case VETSI_OUT_OF_MEMORY:
      return "Out of memory";
    case VETSI_TEXT_TOO_LONG:
      return "Text too long for a position";
    default:
      return "";
  }
}

int vetsi_version(void) { return VETSI_VERSION; }

}  // extern "C"
