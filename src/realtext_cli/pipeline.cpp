#include "pipeline.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace realtext_cli {

Tally& Tally::operator+=(const Tally& other) {
  lines += other.lines;
  same += other.same;
  differ += other.differ;
  unreadable += other.unreadable;
  return *this;
}

bool Block::Take(LineReader& reader, int side) {
  std::string_view text;
  const LineReader::Got got = reader.Next(text);
  if (got == LineReader::Got::kEnd) return false;
  if (lines[side].empty()) {
    // A block's room at once: growing it by doubling would copy it several times.
    lines[side].reserve(kMostLines);
    bytes[side].reserve(kMostBytes);
  }
  Line line;
  line.begin = bytes[side].size();
  // A too-long line keeps its slot and begin offset but adds no bytes and has length 0, so Text
  // gives an empty view for it.
  line.tooLong = got == LineReader::Got::kTooLong;
  if (!line.tooLong) {
    line.length = text.size();
    bytes[side].append(text);
  }
  lines[side].push_back(line);
  return true;
}

void WriteAll(std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  // Flushing makes a buffered write failure show up here as IoError rather than at some later
  // call.
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0) {
    throw IoError{std::string("write error: ") + std::strerror(errno)};
  }
}

namespace {

// Bytes done, the rate and the time left, on one line that each update
// writes over; shown at most five times a second.
class Progress {
 public:
  explicit Progress(const Sinks& sinks) : sinks_(sinks) {}
  ~Progress() { Clear(); }

  void Update(uint64_t done) {
    if (!sinks_.progress) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - shown_ < std::chrono::milliseconds(200)) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    // Clamped at 0, so reading past the expected total cannot wrap around to a huge remainder.
    const uint64_t rest = done < sinks_.totalBytes ? sinks_.totalBytes - done : 0;
    const double left = rate > 0 ? static_cast<double>(rest) / rate : 0;
    // For example, 125.7 seconds left truncates to 125 and shows as 2:05.
    const long whole = static_cast<long>(left);
    // fprintf's character count is kept so that Clear blanks exactly that many columns; a negative
    // count makes Clear do nothing.
    length_ =
        std::fprintf(sinks_.err, "\r%.1f of %.1f MB, %.1f MB/s, %ld:%02ld left ",
                     static_cast<double>(done) / 1e6, static_cast<double>(sinks_.totalBytes) / 1e6,
                     rate / 1e6, whole / 60, whole % 60);
    std::fflush(sinks_.err);
  }

  // Takes the line away, before other text goes to standard error.
  void Clear() {
    if (length_ <= 0) return;
    // Writes spaces over the old text, then returns to the start of the line.
    std::fprintf(sinks_.err, "\r%*s\r", length_, "");
    std::fflush(sinks_.err);
    length_ = 0;
  }

 private:
  const Sinks& sinks_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_ = start_;
  int length_ = 0;
};

// Writes each block's output in turn, and sums the tallies.
class Writer {
 public:
  Writer(const Sinks& sinks, const Job& job) : sinks_(sinks), job_(job), progress_(sinks) {}

  void Write(const Block& block) {
    WriteAll(sinks_.out, block.out);
    if (!block.err.empty()) {
      // Clearing first keeps the error text from being appended to a half-overwritten progress
      // line.
      progress_.Clear();
      WriteAll(sinks_.err, block.err);
    }
    tally_ += block.tally;
    progress_.Update(job_.BytesRead());
  }
  const Tally& Sum() const { return tally_; }

 private:
  const Sinks& sinks_;
  const Job& job_;
  Progress progress_;
  Tally tally_;
};

// The blocks in flight, oldest first; the workers take them from `todo`.
class Crew {
 public:
  Crew(const Job& job, int threads) : job_(job) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~Crew() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  size_t InFlight() const { return inFlight_.size(); }

  void Add(std::unique_ptr<Block> block) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      todo_.push_back(block.get());
      inFlight_.push_back({std::move(block), false});
    }
    work_.notify_one();
  }

  // The oldest block once it is done (waiting for it with `wait`), or null.
  std::unique_ptr<Block> TakeOldest(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With `wait`, at least one block must be in flight, because the predicate reads front().
    if (wait) done_.wait(lock, [this] { return inFlight_.front().done; });
    if (inFlight_.empty() || !inFlight_.front().done) return nullptr;
    std::unique_ptr<Block> block = std::move(inFlight_.front().block);
    inFlight_.pop_front();
    return block;
  }

 private:
  struct Entry {
    std::unique_ptr<Block> block;
    bool done;
  };

  void Work() {
    for (;;) {
      Block* block;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
        if (todo_.empty()) return;
        block = todo_.front();
        todo_.pop_front();
      }
      // Process runs outside the lock, so workers handle their blocks in parallel.
      job_.Process(*block);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Blocks can finish out of order, so the matching entry is found by pointer among the few
        // in flight.
        for (Entry& entry : inFlight_) {
          if (entry.block.get() == block) entry.done = true;
        }
      }
      // Only the thread in TakeOldest waits on `done_`, so waking one waiter is enough.
      done_.notify_one();
    }
  }

  const Job& job_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Block*> todo_;
  std::deque<Entry> inFlight_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

Tally RunBlocks(Job& job, int threads, const Sinks& sinks) {
  Writer writer(sinks, job);
  if (threads <= 1) {
    // The block is replaced on each pass, so out, err and tally start empty.
    for (Block block; job.Fill(block); block = Block()) {
      job.Process(block);
      writer.Write(block);
    }
    return writer.Sum();
  }
  // Two blocks a thread at most: one being worked on, one ready for it.
  const size_t mostInFlight = 2 * static_cast<size_t>(threads);
  Crew crew(job, threads);
  // The loop goes on after the input ends, until every block in flight has been written.
  for (bool more = true; more || crew.InFlight() > 0;) {
    while (std::unique_ptr<Block> done = crew.TakeOldest(false)) writer.Write(*done);
    if (more && crew.InFlight() < mostInFlight) {
      auto block = std::make_unique<Block>();
      // When Fill returns false, the empty block is dropped.
      more = job.Fill(*block);
      if (more) crew.Add(std::move(block));
    } else if (crew.InFlight() > 0) {
      // Once the cap is reached or the input is over, this blocks on the oldest block instead of
      // spinning.
      writer.Write(*crew.TakeOldest(true));
    }
  }
  return writer.Sum();
}

}  // namespace realtext_cli
