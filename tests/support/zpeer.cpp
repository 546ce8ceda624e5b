/*
 * Connects a program's standard input and output to a caller's line through two pipes and relays
 * both ways until the program closes its output or time runs out. Afterwards it collects the exit
 * status, killing a program that lingers.
 */
#include "support/zpeer.h"

#include <fcntl.h>
#include <libtelnet.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>


namespace quor::test {

namespace {

double Now() { return WallSeconds(); }

bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

bool RunOnLine(Caller& c, const std::vector<std::string>& argv, const std::string& dir, std::size_t from,
               double seconds) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // An ignored SIGPIPE would survive execvp. dup2 clears close-on-exec on its copies, so the
    // program keeps just those and sees the end of its input when the parent closes in[1].
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  std::size_t sent = from;
  double end = Now() + seconds;
  bool open = true;
  while (open && Now() < end) {
    // sent is a position in c.received, so bytes that came in before the start, from `from` on, go
    // out first.
    if (c.received.size() > sent) {
      if (!WriteAll(in[1], c.received.data() + sent, c.received.size() - sent)) break;
      sent = c.received.size();
    }
    pollfd p[2] = {{out[0], POLLIN, 0}, {c.fd, POLLIN, 0}};
    // A closed line is left out of the poll; the 50 ms limit lets the loop recheck the deadline.
    if (poll(p, c.closed ? 1 : 2, 50) < 0) break;
    if (p[0].revents) {
      char buf[8192];
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) open = false;
      else c.Send(std::string(buf, static_cast<std::size_t>(n)));
    }
    if (!c.closed && p[1].revents) c.Pump(0);
  }
  close(in[1]);
  close(out[0]);
  int status = 0;
  for (double end = Now() + 10; Now() < end && waitpid(pid, &status, WNOHANG) == 0;) usleep(20000);
  // If the loop above already reaped the child, this returns -1 and leaves status as it was; 0
  // means it still runs after the 10 extra seconds.
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quor::test
