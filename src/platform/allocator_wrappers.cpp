// The C library's allocator, counted on the way in and out. The program is
// linked with --wrap for these functions, so that every call of them, the C
// and C++ runtimes' own included, comes here first and reaches the library
// through __real_. Nothing else refers to this file: a program linked without
// the wrapping leaves it out, and its allocator calls are simply not counted.
#include <cstddef>

#include "platform/faults.h"

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);
}

namespace {

// Makes `call` inside the allocator's count and returns its result.
template <class Call>
auto Counted(Call call) {
  vetsi::platform::EnterAllocator();
  auto result = call();
  vetsi::platform::LeaveAllocator();
  return result;
}

}  // namespace

extern "C" {
void* __wrap_malloc(std::size_t size) {
  return Counted([=] { return __real_malloc(size); });
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
  return Counted([=] { return __real_calloc(count, size); });
}
void* __wrap_realloc(void* block, std::size_t size) {
  return Counted([=] { return __real_realloc(block, size); });
}
void __wrap_free(void* block) {
  Counted([=] { return (__real_free(block), 0); });
}
}
