#include "support/ptychild.h"

#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

namespace quor::test {
namespace {

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PtyChild::PtyChild(const std::function<int()>& body, int deadlineSeconds)
    : deadlineMs_(NowMs() + deadlineSeconds * 1000LL) {
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ == 0) _exit(body());
  if (pid_ > 0) pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

PtyChild::~PtyChild() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (pidfd_ >= 0) close(pidfd_);
  if (master_ >= 0) close(master_);
}

int PtyChild::MsLeft() const { return static_cast<int>(std::max(0LL, deadlineMs_ - NowMs())); }

// Under load a read of the pty's end (EIO) comes before the child can be waited for: the end is
// taken from the pidfd only, never guessed from the master or from a number of polls.
void PtyChild::Pump(int ms) {
  pollfd p[2] = {{masterOpen_ ? master_ : -1, POLLIN, 0}, {pidfd_, POLLIN, 0}};
  if (poll(p, 2, ms) <= 0) return;
  if (p[1].revents & POLLIN) exited_ = true;
  if (p[0].revents == 0) return;
  char buf[4096];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) {
    masterOpen_ = false;  // the child closed its side
    return;
  }
  std::string piece(buf, static_cast<std::size_t>(n));
  seen_ += piece;
  if (onOutput) onOutput(piece);
}

bool PtyChild::PumpUntil(const std::function<bool()>& done) {
  while (!done() && !exited_ && MsLeft() > 0) Pump(MsLeft());
  return done();
}

int PtyChild::Wait(bool& inTime) {
  if (pidfd_ < 0) {
    inTime = false;
    return -1;
  }
  while (!exited_ && MsLeft() > 0) Pump(MsLeft());
  while (masterOpen_) {  // what it wrote before it ended
    std::size_t before = seen_.size();
    Pump(0);
    if (seen_.size() == before) break;
  }
  inTime = exited_;
  if (!reaped_) {
    if (!exited_) kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
  }
  return status_;
}

}  // namespace quor::test
