#include <exception>
#include <utility>

#include "vetsi/errors.h"

namespace vetsi {
namespace {

constexpr size_t kKindCount = sizeof(kErrorKinds) / sizeof(kErrorKinds[0]);

// The table's rows must stand in the order of the enumeration: KindInfo indexes it.
constexpr bool TableInOrder() {
  for (size_t i = 0; i < kKindCount; ++i) {
    if (static_cast<size_t>(kErrorKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(TableInOrder());

template <ErrorKind K>
[[noreturn]] void ThrowAs(std::string& message, const void* raiseAddress) {
  if constexpr (IsBaseKind(K) || K == ErrorKind::EInOutError) {
    // Never asked for: base kinds are not made, and an I/O error needs its code.
    std::terminate();
  } else {
    ErrorClass<K> error(std::move(message));
    error.SetRaiseAddress(raiseAddress);
    throw error;
  }
}

template <size_t... I>
[[noreturn]] void Dispatch(ErrorKind kind, std::string& message, const void* raiseAddress,
                           std::index_sequence<I...>) {
  using Thrower = void (*)(std::string&, const void*);
  static constexpr Thrower kThrowers[] = {&ThrowAs<static_cast<ErrorKind>(I)>...};
  kThrowers[static_cast<size_t>(kind)](message, raiseAddress);
  std::terminate();
}

}  // namespace

void RaiseKind(ErrorKind kind, std::string message, const void* raiseAddress) {
  Dispatch(kind, message, raiseAddress, std::make_index_sequence<kKindCount>());
}

}  // namespace vetsi
