// The C interface over the C++ one: each function converts the C structs to
// the C++ types and back, and turns the library's errors into statuses, so
// that no exception crosses into a caller that cannot catch it.
#include "vetsi/vetsi.h"

#include <new>
#include <string_view>

#include "vetsi/realtext.h"
#include "vetsi/version.h"

namespace {

vetsi::Extended ToCpp(vetsi_extended value) {
  return vetsi::Extended::FromBits(value.sign_exponent, value.significand);
}

vetsi_extended ToC(vetsi::Extended value) { return {value.Significand(), value.SignExponent()}; }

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

// A whole-text reading's outcome: the value where the text is a number,
// the position that breaks it where not.
template <class Parsed, class Value>
vetsi_status Outcome(const Parsed& parsed, Value stored, Value* value, int* position) {
  if (parsed.position != 0) {
    if (position != nullptr) *position = parsed.position;
    return VETSI_INVALID_ARGUMENT;
  }
  *value = stored;
  return VETSI_OK;
}

// The UTF-16 texts of C callers come as uint16_t, the C++ reading's as
// char16_t: the same units, of the same size.
std::u16string_view Utf16(const uint16_t* first, const uint16_t* last) {
  static_assert(sizeof(char16_t) == sizeof(uint16_t));
  return {reinterpret_cast<const char16_t*>(first), static_cast<size_t>(last - first)};
}

std::string_view Bytes(const char* first, const char* last) {
  return {first, static_cast<size_t>(last - first)};
}

template <class Text>
vetsi_status ParseDouble(Text text, double* value, int* position) noexcept {
  return Guarded([&] {
    const vetsi::ParsedDouble parsed = vetsi::ParseRealTextToDouble(text);
    return Outcome(parsed, parsed.value, value, position);
  });
}

template <class Text>
vetsi_status ParseExtended(Text text, vetsi_extended* value, int* position) noexcept {
  return Guarded([&] {
    const vetsi::ParsedReal parsed = vetsi::ParseRealText(text);
    return Outcome(parsed, ToC(parsed.value), value, position);
  });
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

// Most texts are one number from start to end, which from_chars reads alone,
// outside the whole-text call's handling of exceptions (which costs in some
// builds, WebAssembly's among them); the same value and overflow, since
// from_chars agrees with the whole-text reading on what it reads. The rest
// take the whole-text reading for their position.
vetsi_status vetsi_parse(const char* first, const char* last, double* value, int* position) {
  double read = 0;
  const std::from_chars_result r = vetsi::from_chars(first, last, read);
  if (r.ptr == last && r.ec != std::errc::invalid_argument) {
    if (r.ec != std::errc()) return VETSI_OVERFLOW;
    *value = read;
    return VETSI_OK;
  }
  return ParseDouble(Bytes(first, last), value, position);
}

vetsi_status vetsi_parse_extended(const char* first, const char* last, vetsi_extended* value,
                                  int* position) {
  return ParseExtended(Bytes(first, last), value, position);
}

vetsi_status vetsi_parse_utf16(const uint16_t* first, const uint16_t* last, double* value,
                               int* position) {
  return ParseDouble(Utf16(first, last), value, position);
}

vetsi_status vetsi_parse_extended_utf16(const uint16_t* first, const uint16_t* last,
                                        vetsi_extended* value, int* position) {
  return ParseExtended(Utf16(first, last), value, position);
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
    default:
      return "";
  }
}

int vetsi_version(void) { return VETSI_VERSION; }

}  // extern "C"
