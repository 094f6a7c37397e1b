// Lines of a file in constant memory, and one field of a delimited line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace realtext_cli {

// A failure to read or write a stream, reported as "NAME: message" with
// status 2.
struct IoError {
  std::string message;
};

// Reads a stream line by line through one buffer of fixed size. A line ends
// at LF, and a CR right before the LF is not part of it; the last line may
// lack its LF. A line longer than the buffer is passed over to its end and
// reported as too long: memory stays the same whatever the input.
class LineReader {
 public:
  static constexpr size_t kLongestLine = size_t{1} << 20;

  enum class Got { kLine, kTooLong, kEnd };

  // `file` is read from where it stands; `name` names it in errors.
  LineReader(std::FILE* file, std::string name);
  // The next line, valid until the next call.
  Got Next(std::string_view& line);
  // Bytes taken from the stream so far.
  uint64_t BytesRead() const { return bytesRead_; }
  const std::string& Name() const { return name_; }

 private:
  // Moves the unread bytes to the front and reads more; false at the end.
  bool Refill();

  std::FILE* file_;
  std::string name_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  uint64_t bytesRead_ = 0;
};

// Which field of a line a command takes: the whole line (column 0), or the
// column-th field, from 1, between delimiters. With any delimiter but a tab
// a field may be quoted as in CSV (RFC 4180): in double quotes, which may
// hold the delimiter and doubled quotes; a tab-separated line has no quoting.
// A quoted field must end on its own line.
struct FieldChoice {
  int column = 0;
  char delimiter = ',';
};

// The field, a view of `line` or of `scratch` (a quoted field with doubled
// quotes); or false and the message of why the line has none.
bool PickField(std::string_view line, const FieldChoice& choice, std::string& scratch,
               std::string_view& field, std::string& error);

}  // namespace realtext_cli
