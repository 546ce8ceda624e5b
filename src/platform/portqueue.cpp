/*
 * Moves bytes between descriptors and a bounded queue, held as a vector with a read index. Taking
 * bytes advances head_, and the rest is shifted forward only when new bytes would not fit behind
 * it. FillFrom and DrainTo loop until the descriptor stops them or the queue is full or empty.
 */
#include "platform/portqueue.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quor::platform {

namespace {

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

FdMove FdRead(int fd, void* buf, std::size_t n) {
  ssize_t r = ::read(fd, buf, n);
  if (r > 0) return {static_cast<std::size_t>(r), false};
  // A result of 0 means end of file only if bytes were asked for.
  return {0, n > 0 && (r == 0 || !WouldBlock())};
}

std::size_t ByteQueue::Append(const void* p, std::size_t n) {
  n = std::min(n, room());
  if (n == 0) return 0;
  if (buf_.capacity() < limit_) buf_.reserve(limit_);  // the whole limit once: no regrowth
  if (buf_.size() + n > buf_.capacity()) {
    // With a capacity of 4096, all used and 1000 bytes popped, adding 10 first shifts the
    // remaining 3096 to the front.
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  auto* b = static_cast<const std::uint8_t*>(p);
  buf_.insert(buf_.end(), b, b + n);
  return n;
}

std::uint8_t ByteQueue::Pop() {
  std::uint8_t c = buf_[head_++];
  if (head_ == buf_.size()) Clear();
  return c;
}

void ByteQueue::Release() {
  std::vector<std::uint8_t>().swap(buf_);
  head_ = 0;
}

FdMove ByteQueue::FillFrom(int fd) {
  FdMove total;
  std::uint8_t chunk[1024];
  while (room() > 0) {
    FdMove m = FdRead(fd, chunk, std::min(sizeof chunk, room()));
    total.closed = m.closed;
    if (m.bytes == 0) break;
    Append(chunk, m.bytes);
    total.bytes += m.bytes;
  }
  return total;
}

FdMove ByteQueue::DrainTo(int fd, bool socket) {
  FdMove total;
  while (!empty()) {
    const std::uint8_t* p = buf_.data() + head_;
    ssize_t n = socket ? ::send(fd, p, size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                       : ::write(fd, p, size());
    if (n > 0) {
      head_ += static_cast<std::size_t>(n);
      total.bytes += static_cast<std::size_t>(n);
      if (head_ == buf_.size()) Clear();
      continue;
    }
    // An interrupted write does not count as closed; the unsent bytes stay queued.
    total.closed = n < 0 && !WouldBlock();
    break;
  }
  return total;
}

}  // namespace quor::platform
