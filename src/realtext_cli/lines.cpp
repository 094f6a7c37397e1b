/*
 * Reads lines out of one fixed buffer and picks one field out of a line. Next searches the unread
 * bytes for LF and refills only when none is found. Refill first slides the unread bytes to the
 * front, so a returned view points into the buffer and is overwritten by the following call.
 * PickField walks the fields one at a time until it reaches the wanted column.
 */
#include "lines.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace realtext_cli {

LineReader::LineReader(std::FILE* file, std::string name)
    : file_(file), name_(std::move(name)), buffer_(kLongestLine) {}

bool LineReader::Refill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const size_t read = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += read;
  bytesRead_ += read;
  if (read == 0) {
    // Reading no bytes marks the end unless the stream reports an error, which is raised as
    // IoError with errno's message.
    if (std::ferror(file_)) throw IoError{name_ + ": " + std::strerror(errno)};
    atEnd_ = true;
    return false;
  }
  return true;
}

LineReader::Got LineReader::Next(std::string_view& line) {
  size_t searched = begin_;
  for (;;) {
    const void* found = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (found != nullptr) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
      size_t length = at - begin_;
      // Only one CR right before the LF is dropped, so "1.5\r\r\n" keeps one CR.
      if (length > 0 && buffer_[at - 1] == '\r') --length;
      line = std::string_view(buffer_.data() + begin_, length);
      begin_ = at + 1;
      return Got::kLine;
    }
    // The unread bytes fill the whole buffer and hold no LF, so reading more into it could never
    // reach the line's end.
    if (end_ - begin_ == buffer_.size()) {
      // A full buffer without a line end: the line is passed over.
      begin_ = end_ = 0;
      // Each refill without an LF is discarded whole. The first LF ends the long line and reading
      // resumes after it. If the stream ends first, the line is still reported as too long and the
      // next call gives kEnd.
      do {
        if (!Refill()) return Got::kTooLong;
        found = std::memchr(buffer_.data(), '\n', end_);
        if (found == nullptr) begin_ = end_ = 0;
      } while (found == nullptr);
      begin_ = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data()) + 1;
      return Got::kTooLong;
    }
    // After Refill the unread bytes start at 0, so [0, end_ - begin_) is already searched and the
    // search goes on after it.
    searched = end_ - begin_;
    if (!Refill()) {
      if (begin_ == end_) return Got::kEnd;
      // The last line, without its line end.
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      return Got::kLine;
    }
  }
}

bool PickField(std::string_view line, const FieldChoice& choice, std::string& scratch,
               std::string_view& field, std::string& error) {
  if (choice.column <= 0) {
    field = line;
    return true;
  }
  // A tab-separated line has no quoting, so a quote there is an ordinary byte.
  const bool quoting = choice.delimiter != '\t';
  size_t at = 0;
  for (int column = 1;; ++column) {
    const bool wanted = column == choice.column;
    size_t end;
    if (quoting && at < line.size() && line[at] == '"') {
      // A quoted field: up to the quote that no other quote follows.
      if (wanted) scratch.clear();
      size_t from = at + 1;
      for (;;) {
        const size_t quote = line.find('"', from);
        if (quote == std::string_view::npos) {
          error = "field " + std::to_string(column) + " has no closing quote";
          return false;
        }
        if (wanted) scratch.append(line.substr(from, quote - from));
        // A doubled quote belongs to the text: one quote is kept and the search goes on past both.
        if (quote + 1 < line.size() && line[quote + 1] == '"') {
          if (wanted) scratch += '"';
          from = quote + 2;
          continue;
        }
        end = quote + 1;
        break;
      }
      if (end < line.size() && line[end] != choice.delimiter) {
        error = "field " + std::to_string(column) + " goes on after its closing quote";
        return false;
      }
      if (wanted) {
        field = scratch;
        return true;
      }
    } else {
      end = line.find(choice.delimiter, at);
      if (end == std::string_view::npos) end = line.size();
      if (wanted) {
        field = line.substr(at, end - at);
        return true;
      }
    }
    // The line ended before the wanted column. For "a,b" and column 3, the loop stops at field 2:
    // "no field 3 (the line has 2)".
    if (end >= line.size()) {
      error = "no field " + std::to_string(choice.column) + " (the line has " +
              std::to_string(column) + ")";
      return false;
    }
    at = end + 1;
  }
}

}  // namespace realtext_cli
