// The byte queues of the port devices: what came from the line for the box, and what waits to go
// out to it. A queue never holds more than its limit (what does not fit is dropped), so a peer
// that floods or stops reading cannot make the program's memory grow; the device decides when to
// stop reading or to refuse the box's output well before that. Moving bytes between a queue and
// a descriptor never blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quor::platform {

// What a move to or from a descriptor did: the bytes moved, and whether the other side is gone
// (end of file or an error other than "would block").
struct FdMove {
  std::size_t bytes = 0;
  bool closed = false;
};

// One non-blocking read of at most n bytes into buf.
FdMove FdRead(int fd, void* buf, std::size_t n);

class ByteQueue {
 public:
  explicit ByteQueue(std::size_t limit) : limit_(limit) {}

  std::size_t size() const { return buf_.size() - head_; }
  bool empty() const { return head_ == buf_.size(); }
  std::size_t room() const { return limit_ - size(); }
  // Memory the queue holds, whether in use or not.
  std::size_t held() const { return buf_.capacity(); }

  // Takes as much as fits; returns how much that was.
  std::size_t Append(const void* p, std::size_t n);
  void Push(std::uint8_t c) { Append(&c, 1); }
  std::uint8_t Pop();  // only when not empty
  void Clear() { buf_.clear(), head_ = 0; }
  // Empties the queue and gives its memory back (at the end of a connection).
  void Release();

  // Reads from the descriptor until it has nothing more or the queue is full.
  FdMove FillFrom(int fd);
  // Writes what the descriptor takes; a socket is written without SIGPIPE.
  FdMove DrainTo(int fd, bool socket = false);

 private:
  std::vector<std::uint8_t> buf_;
  std::size_t head_ = 0;
  std::size_t limit_;
};

}  // namespace quor::platform
