#include "errors/error_kinds.h"

#include <exception>
#include <utility>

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
std::unique_ptr<Exception> MakeAs(std::string& message) {
  // Base kinds are not made, and an I/O error needs its status code.
  if constexpr (IsBaseKind(K) || K == ErrorKind::EInOutError) {
    return nullptr;
  } else {
    return std::make_unique<ErrorClassOf<K>>(std::move(message));
  }
}

template <size_t... I>
std::unique_ptr<Exception> Dispatch(ErrorKind kind, std::string& message,
                                    std::index_sequence<I...>) {
  using Maker = std::unique_ptr<Exception> (*)(std::string&);
  static constexpr Maker kMakers[] = {&MakeAs<static_cast<ErrorKind>(I)>...};
  return kMakers[static_cast<size_t>(kind)](message);
}

}  // namespace

std::unique_ptr<Exception> MakeError(ErrorKind kind, std::string message) {
  return Dispatch(kind, message, std::make_index_sequence<kKindCount>());
}

void RaiseKind(ErrorKind kind, std::string message, const void* raiseAddress) {
  const std::unique_ptr<Exception> error = MakeError(kind, std::move(message));
  if (!error) std::terminate();  // never asked for: see MakeError
  error->SetRaiseAddress(raiseAddress);
  error->Raise();
}

}  // namespace vetsi
