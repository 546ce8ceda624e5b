/*
 * Starts programs by fork and exec and turns their end into an exit code. StartChild opens a
 * close-on-exec pipe and forks; ChildSide then sets up signals, process group, handles and folder
 * before execve. A failed chdir or execve sends its errno through the pipe, while a successful
 * exec closes it, so the parent reads end of file. A pid that StartChild returns still has to be
 * waited for, as SpawnWait does.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dosfile.h"

extern char** environ;

namespace quor::platform {

namespace {

int DosCodeOfExec(int err, const std::string& program) {
  if (err == ENOEXEC) return 11;
  if (err == E2BIG) return 10;
  std::uint16_t code = DosErrorFromErrno(err, program).code;
  // Code 0 would read as success, so it becomes 1.
  return code == 0 ? 1 : code;
}

// After fork: only calls that are safe there. Reports errno through the pipe and ends on failure.
[[noreturn]] void ChildSide(const char* path, char* const* argv, const ChildSetup& s, int errFd) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t all;
  sigfillset(&all);
  // Taking the foreground from a background group raises SIGTTOU, which would stop the child here
  // if it were not blocked.
  sigprocmask(SIG_SETMASK, &all, nullptr);  // unblocked below, once the terminal is ours

  if (s.controllingTty >= 0) {
    // Only a session leader without a terminal can acquire a controlling one, so setsid comes
    // first.
    setsid();
    ioctl(s.controllingTty, TIOCSCTTY, 0);
  } else {
    setpgid(0, 0);
    if (s.foregroundTty >= 0) tcsetpgrp(s.foregroundTty, getpid());
  }
  // Out of the way of 0..2 first: a source may itself be 0, 1 or 2.
  int src[3];
  // With sources 1 and 0 for handles 0 and 1, a direct dup2 would overwrite the second source
  // before it was copied.
  for (int k = 0; k < 3; ++k)
    src[k] = s.stdFds[k] >= 0 ? fcntl(s.stdFds[k], F_DUPFD_CLOEXEC, 3) : -1;
  for (int k = 0; k < 3; ++k)
    if (src[k] >= 0) dup2(src[k], k);
  // Closes everything from 3 up except the error pipe: with errFd 7, that is 3 to 6 and 8 upward.
  if (errFd > 3) close_range(3, static_cast<unsigned>(errFd - 1), 0);
  close_range(static_cast<unsigned>(errFd + 1), UINT_MAX, 0);
  if (s.dir && chdir(s.dir) != 0) {
    // Saved at once, because write may change errno.
    int err = errno;
    ssize_t n = write(errFd, &err, sizeof err);
    (void)n;
    _exit(127);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(path, argv, environ);
  int err = errno;
  ssize_t n = write(errFd, &err, sizeof err);
  (void)n;
  _exit(127);
}

}  // namespace

pid_t StartChild(const std::string& program, const std::vector<std::string>& args,
                 const ChildSetup& setup, int& dosError) {
  dosError = 0;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    dosError = 4;
    return -1;
  }
  // The box keeps its terminal while the child takes it over: no stop for touching it.
  struct sigaction ign {}, oldTtou {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  // ChildSide restores the default action on its side of the fork.
  if (setup.foregroundTty >= 0) sigaction(SIGTTOU, &ign, &oldTtou);
  pid_t pid = fork();
  if (pid == 0) ChildSide(program.c_str(), argv.data(), setup, pipeFds[1]);
  ::close(pipeFds[1]);
  if (pid < 0) {
    dosError = 8;
    ::close(pipeFds[0]);
    if (setup.foregroundTty >= 0) sigaction(SIGTTOU, &oldTtou, nullptr);
    return -1;
  }
  if (setup.controllingTty < 0) {
    setpgid(pid, pid);  // both sides set it: whichever runs first
    if (setup.foregroundTty >= 0) tcsetpgrp(setup.foregroundTty, pid);
  }
  if (setup.foregroundTty >= 0) sigaction(SIGTTOU, &oldTtou, nullptr);
  int err = 0;
  ssize_t n;
  // The parent's write end is closed by now; otherwise this read would never see end of file.
  while ((n = ::read(pipeFds[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(pipeFds[0]);
  if (n == static_cast<ssize_t>(sizeof err)) {
    // The failed child is reaped here, as the caller gets no pid to wait for.
    WaitChild(pid);
    dosError = DosCodeOfExec(err, program);
    return -1;
  }
  return pid;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int WaitChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return ExitCodeOf(status);
}

int SpawnWait(const std::string& program, const std::vector<std::string>& args) {
  int dosError = 0;
  pid_t pid = StartChild(program, args, ChildSetup{}, dosError);
  return pid < 0 ? -1 : WaitChild(pid);
}

}  // namespace quor::platform
