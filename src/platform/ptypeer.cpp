/*
 * Runs a peer program on a terminal line and controls its end. OpenPtyPair supplies a slave path
 * that StartPeer can open and pass on to StartPeerOnFd, which starts the child. WaitPeer collects
 * the exit code within a deadline; KillPeer ends a peer that is still running. Once WaitPeer has
 * returned true the pid is reaped and must not be used again.
 */
#include "platform/ptypeer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/spawn.h"

namespace quor::platform {

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  std::size_t from = 0;
  // The last entry ends at p.size(), which puts from one past it and stops the loop. Empty entries
  // are skipped.
  while (from <= p.size()) {
    std::size_t to = p.find(':', from);
    if (to == std::string::npos) to = p.size();
    std::string cand = p.substr(from, to - from) + "/" + name;
    if (to > from && ::access(cand.c_str(), X_OK) == 0) return cand;
    from = to + 1;
  }
  return {};
}

pid_t StartPeerOnFd(const std::string& program, const std::vector<std::string>& args, int fd,
                    const std::string& dir) {
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ChildSetup setup;
  // One descriptor serves both directions; it stays the caller's to close.
  setup.stdFds[0] = setup.stdFds[1] = fd;
  setup.stdFds[2] = null;
  // In the child: the box's own current folder may be gone, and it is not the peer's business.
  if (!dir.empty()) setup.dir = dir.c_str();
  int err = 0;
  pid_t pid = StartChild(program, args, setup, err);
  if (null >= 0) ::close(null);
  return pid;
}

pid_t StartPeer(const std::string& program, const std::vector<std::string>& args,
                const std::string& ttyPath, const std::string& dir) {
  int fd = ::open(ttyPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  pid_t pid = StartPeerOnFd(program, args, fd, dir);
  ::close(fd);
  return pid;
}

bool WaitPeer(pid_t pid, int wallMs, int& exitCode) {
  int status = 0;
  pid_t r = ::waitpid(pid, &status, WNOHANG);
  // Still running: a pidfd turns readable when the process ends, so poll sleeps until then or
  // until the deadline.
  if (r == 0) {
    int pfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pfd < 0) return false;
    pollfd p{pfd, POLLIN, 0};
    int n;
    do n = ::poll(&p, 1, wallMs);
    while (n < 0 && errno == EINTR);
    ::close(pfd);
    if (n <= 0) return false;
    r = ::waitpid(pid, &status, 0);
  }
  if (r != pid) return false;
  exitCode = ExitCodeOf(status);
  return true;
}

void KillPeer(pid_t pid) {
  // A failed start gives -1, and kill with -1 would signal every process the box may reach.
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

bool OpenPtyPair(int& master, std::string& slavePath) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  const char* name = nullptr;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || !(name = ::ptsname(master))) {
    ::close(master);
    master = -1;
    return false;
  }
  slavePath = name;
  termios t{};
  // Raw mode keeps echo and newline translation from altering the bytes.
  if (tcgetattr(master, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
  }
  return true;
}

void CloseFd(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace quor::platform
