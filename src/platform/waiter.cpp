// The one wait: a poll over every registered descriptor, at most one tick long.
#include "platform/waiter.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/clock.h"

namespace quor::platform {
namespace {

struct Entry {
  int fd;
  int events;
  WaitHandler handler;
  void* context;
};

struct Probe {
  PendingProbe probe;
  void* context;
};

struct WaitState {
  std::vector<Entry> entries;
  std::vector<Probe> probes;
};

// Never destroyed: devices that live in other modules' static storage unregister from their
// destructors at program exit, in whatever order those run.
WaitState& W() {
  static auto* s = new WaitState;
  return *s;
}

int PendingCount() {
  auto& probes = W().probes;
  int n = 0;
  for (std::size_t i = 0; i < probes.size(); ++i)
    if (probes[i].probe(probes[i].context)) ++n;
  return n;
}

// One poll of all descriptors for at most realTimeout milliseconds of wall time; runs the
// handlers of the ready ones and returns how many were ready. Does not touch the fake clock.
int PollReal(int realTimeout) {
  auto& entries = W().entries;
  std::vector<pollfd> fds;
  fds.reserve(entries.size());
  for (const Entry& e : entries) {
    short ev = 0;
    if (e.events & kWaitRead) ev |= POLLIN;
    if (e.events & kWaitWrite) ev |= POLLOUT;
    fds.push_back(pollfd{e.fd, ev, 0});
  }
  int r = poll(fds.data(), fds.size(), realTimeout);
  if (r <= 0) return 0;  // timeout, or EINTR: the caller's loop looks again
  // Handlers may change the registrations: take a copy of who was ready first.
  std::vector<std::pair<Entry, int>> ready;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    int ev = 0;
    if (fds[i].revents & POLLIN) ev |= kWaitRead;
    if (fds[i].revents & POLLOUT) ev |= kWaitWrite;
    if (fds[i].revents & POLLHUP) ev |= kWaitHangup;
    if (fds[i].revents & (POLLERR | POLLNVAL)) ev |= kWaitError;
    ready.emplace_back(entries[i], ev);
  }
  for (auto& [e, ev] : ready) {
    bool still = std::any_of(entries.begin(), entries.end(), [&](const Entry& x) {
      return x.fd == e.fd && x.handler == e.handler && x.context == e.context;
    });
    if (still && e.handler) e.handler(e.fd, ev, e.context);
  }
  return static_cast<int>(ready.size());
}

// The same for at most timeoutMs of program time (0 = just look).
int PollOnce(int timeoutMs) {
  int realTimeout = 0;
  if (timeoutMs > 0) realTimeout = std::max(1, static_cast<int>(timeoutMs / TimeSpeed()));
  return PollReal(realTimeout);
}

}  // namespace

void RegisterWait(int fd, int events, WaitHandler handler, void* context) {
  auto& entries = W().entries;
  for (Entry& e : entries)
    if (e.fd == fd) {
      e = Entry{fd, events, handler, context};
      return;
    }
  entries.push_back(Entry{fd, events, handler, context});
}

void UnregisterWait(int fd) {
  std::erase_if(W().entries, [fd](const Entry& e) { return e.fd == fd; });
}

void ClearWaits() { W() = WaitState{}; }

void RegisterPending(PendingProbe probe, void* context) {
  auto& probes = W().probes;
  for (const Probe& p : probes)
    if (p.probe == probe && p.context == context) return;
  probes.push_back(Probe{probe, context});
}

void UnregisterPending(PendingProbe probe, void* context) {
  std::erase_if(W().probes, [&](const Probe& p) { return p.probe == probe && p.context == context; });
}

int WaitInputs(int maxMilliseconds) {
  int timeout = std::clamp(maxMilliseconds, 0, kOneTickMs);
  int pending = PendingCount();
  if (FakeClockActive()) {
    int ready = PollOnce(0) + pending;
    // A wait that ends at once still lets a millisecond pass, so that a loop which waits for time
    // while ignoring pending input cannot stop the fake clock.
    AdvanceFakeClock(ready > 0 ? std::min(timeout, 1) : timeout);
    return ready;
  }
  return PollOnce(pending > 0 ? 0 : timeout) + pending;
}

int WaitDescriptors(int realMilliseconds) {
  return PollReal(std::clamp(realMilliseconds, 0, kOneTickMs));
}

void SleepMs(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  int64_t end = MonotonicMs() + milliseconds;
  for (;;) {
    int64_t left = end - MonotonicMs();
    if (left <= 0) return;
    int step = static_cast<int>(std::min<int64_t>(left, kOneTickMs));
    if (FakeClockActive()) {
      PollOnce(0);
      AdvanceFakeClock(step);
    } else if (PollOnce(step) > 0) {
      // Inputs were served early. A descriptor that stays ready costs one poll every 5 ms at
      // most, never a spin.
      int64_t stepLeft = std::min<int64_t>(end - MonotonicMs(), kOneTickMs);
      if (stepLeft > 0) SleepMsRaw(std::min<int64_t>(stepLeft, 5));
    }
  }
}

}  // namespace quor::platform
