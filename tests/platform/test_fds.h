// Descriptors, pipes and temporary files for tests that work with the real
// system: each closed or left behind with its owner.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>

namespace vetsi::testing {

// A descriptor of the test's, closed with its owner.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& other) noexcept : fd(other.fd) { other.fd = -1; }
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~Fd() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

// A pipe whose ends are not inherited unless handed over as 0, 1 or 2.
struct Pipe {
  Fd read, write;
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) {
      read = Fd(ends[0]);
      write = Fd(ends[1]);
    }
  }
};

// Reads to the end, or until a few seconds have passed (a program that waits
// for input it will not get must not hang the test).
inline std::string ReadAll(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string all;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    all.append(buffer, static_cast<size_t>(n));
  }
  return all;
}

inline std::string FileContent(const std::string& path) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return ReadAll(fd.fd);
}

// A new file under /tmp holding `content`; returns its path.
inline std::string TempFile(const std::string& content = "") {
  char name[] = "/tmp/vetsi-test-XXXXXX";
  Fd fd(mkstemp(name));
  if (!content.empty() && ::write(fd.fd, content.data(), content.size()) < 0) return {};
  return name;
}

}  // namespace vetsi::testing
