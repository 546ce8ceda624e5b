/*
 * Runs the real program as a child process and talks to it from outside: through files in its
 * folder, a pipe for its output, a telnet connection and its control socket. A test usually fills
 * a TempBox, starts QuorProcess there, connects a Caller and then alternates Send and WaitFor.
 * Telnet bytes pass through Caller::Event in both directions, and RunOnLine redirects that one
 * function for as long as a transfer program holds the line. Waits take a limit in seconds and
 * measure it on the steady clock, so a change of the system time does not disturb them.
 */
#include "support/harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/q7fatal.h"
#include "platform/ptypeer.h"

namespace fs = std::filesystem;

namespace quor::test {

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
double Now() { return WallSeconds(); }
}  // namespace

TempBox::TempBox() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char tmpl[] = "/tmp/quorbox-XXXXXX";
  char* d = mkdtemp(tmpl);
  dir = std::string(d ? d : "/tmp/quorbox") + "/";
}

TempBox::~TempBox() {
  if (std::getenv("QUOR_KEEP_BOX")) return;
  // With an error code remove_all reports a failure instead of throwing, which must not happen in
  // a destructor.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void TempBox::Write(const std::string& rel, const std::string& bytes) const {
  fs::path p = dir + rel;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempBox::Read(const std::string& rel) const {
  std::ifstream f(dir + rel, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool TempBox::Exists(const std::string& rel) const { return fs::exists(dir + rel); }

bool TempBox::WaitUntil(const std::function<bool()>& done, double seconds) const {
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return done();
  // The watch stands before the first look at `done`, so a change between the two is not lost. It
  // covers the folder itself and not its subfolders: a change in NET/ wakes nothing and is seen at
  // the next event or in the last look after the time runs out.
  inotify_add_watch(fd, dir.c_str(),
                    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_ATTRIB);
  double end = Now() + seconds;
  bool ok = done();
  while (!ok) {
    int ms = static_cast<int>((end - Now()) * 1000);
    if (ms <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
      char buf[4096];
      // Empties the event queue, or the next poll would return at once. What the events say does
      // not matter, since `done` looks for itself.
      while (read(fd, buf, sizeof buf) > 0) {
      }
    }
    ok = done();
  }
  close(fd);
  return ok;
}

bool TempBox::WaitText(const std::string& rel, const std::string& text, double seconds,
                       int count) const {
  return WaitUntil(
      [&] {
        std::string s = Read(rel);
        int n = 0;
        // Goes on one character after each find, so overlapping places count: "aa" is in "aaa"
        // twice. The search ends as soon as `count` is reached.
        for (auto p = s.find(text); p != std::string::npos && n < count; p = s.find(text, p + 1)) ++n;
        return n >= count;
      },
      seconds);
}

void TempBox::WriteConfig(const std::vector<std::pair<std::string, std::string>>& keys) const {
  std::string text;
  // Values go in as they stand, so a string value must bring its own quotes.
  for (const auto& [k, v] : keys) text += k + " := " + v + "\r\n";
  Write("quor.cfg", text);
}

bool TempBox::WriteBasics(const std::string& netDescription) const {
  Write("net.txt", netDescription);
  // Files a test wrote before this call are kept; only missing ones get a default.
  if (!Exists("QUSER.DAT")) Write("QUSER.DAT", "");
  if (!Exists("QSPRUCH.TXT")) Write("QSPRUCH.TXT", "Heute ist ein guter Tag.\r\n");
  WriteDemoCriteria(dir);
  // The shell changes into the box, so the net tool gets relative names. The && chain makes the
  // result zero only when each step worked.
  std::string cmd = "cd '" + dir + "' && mkdir -p NET && '" + BuiltProgram("qnetdef") + "' net.txt NET >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

void TempBox::CopyShipped(std::initializer_list<const char*> names) const {
  for (const char* n : names) {
    std::filesystem::copy_file(std::string(QUOR_SOURCE_DIR) + "/box/" + n, Path(n),
                               std::filesystem::copy_options::overwrite_existing);
    // Replaces the copied mode by read, write and execute for the owner, since the box runs these
    // files.
    std::filesystem::permissions(Path(n), std::filesystem::perms::owner_all);
  }
}

void WriteDemoCriteria(const std::string& dir) {
  const std::string path = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + "qprog.dat";
  if (std::filesystem::exists(path)) return;
  std::ifstream demo(std::string(QUOR_SOURCE_DIR) + "/box/qprog.dat", std::ios::binary);
  std::ofstream(path, std::ios::binary) << demo.rdbuf();
}

int FreeTcpPort() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port. getsockname then tells which one it was, and
  // closing the socket gives it up for the box to listen on.
  a.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(s);
  return port;
}

std::string BuiltProgram(const std::string& name) {
#ifdef QUOR_BINARY_DIR
  return std::string(QUOR_BINARY_DIR) + "/" + name;
#else
  return name;
#endif
}

bool QuorProcess::Start(const std::string& boxDir, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env) {
  int pipefd[2];
  // Both pipe ends close on exec. The copies made by dup2 do not carry that flag, so the program
  // keeps just its descriptors 1 and 2.
  if (pipe2(pipefd, O_CLOEXEC) != 0) return false;
  std::string prog = BuiltProgram("quor");
  pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // An ignored signal stays ignored across exec, and the tests ignore SIGPIPE (see kEndPrinter).
    // The program gets the default back.
    signal(SIGPIPE, SIG_DFL);
    // Start has already returned true when this fails, so the failure shows only in WaitExit: code
    // 126 for the folder, 127 for a program that could not be run.
    if (chdir(boxDir.c_str()) != 0) _exit(126);
    int nul = open("/dev/null", O_RDONLY);
    dup2(nul, 0);
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    // Set after the caller's variables, so the box folder wins over a QUORPATH among them.
    setenv("QUORPATH", boxDir.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(prog.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    // _exit and not exit: the child must not run the test program's exit handlers or write out its
    // copy of unflushed output.
    _exit(127);
  }
  // While the parent held the writing end too, the pipe would never report its end.
  close(pipefd[1]);
  outFd = pipefd[0];
  fcntl(outFd, F_SETFL, O_NONBLOCK);
  return true;
}

// Takes what is in the pipe now without waiting. A test that runs long without calling this or
// WaitExit can let the pipe fill up, and the program then blocks in its next write.
void QuorProcess::DrainOutput() {
  if (outFd < 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = read(outFd, buf, sizeof buf);
    if (n <= 0) break;
    output.append(buf, static_cast<std::size_t>(n));
  }
}

bool QuorProcess::WaitExit(int& code, double seconds) {
  if (pid < 0) return false;
  double end = Now() + seconds;
  for (;;) {
    DrainOutput();
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      // Fetches what the program wrote between the drain above and its end.
      DrainOutput();
      // The process is reaped and its number may be used again, so Kill must no longer find it.
      pid = -1;
      // A program ended by SIGKILL (9) gives 137, one that returned 3 gives 3.
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }
    if (Now() >= end) return false;
    pollfd p{outFd, POLLIN, 0};
    poll(&p, 1, 20);
  }
}

void QuorProcess::Kill() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    pid = -1;
  }
}

QuorProcess::~QuorProcess() {
  Kill();
  if (outFd >= 0) close(outFd);
}

namespace {
// Each row holds an option, our own side and the side of the box. The caller does not echo but
// lets the box do it; binary in both directions lets the eight-bit characters of code page 437
// through. The row with -1 ends the table.
const telnet_telopt_t kClientOpts[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};
}  // namespace

// libtelnet calls this for both directions: DATA is what the box sent, freed of telnet codes, and
// SEND is what must go out, coded already. Normally the first goes to `received` and the second
// straight to the socket; while RunOnLine runs, both go to its buffers.
void Caller::Event(telnet_t*, void* evp, void* self) {
  auto* c = static_cast<Caller*>(self);
  auto* ev = static_cast<telnet_event_t*>(evp);
  switch (ev->type) {
    case TELNET_EV_DATA:
      (c->toProgram ? *c->toProgram : c->received).append(ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_SEND: {
      if (c->toBox) {
        c->toBox->append(ev->data.buffer, ev->data.size);
        break;
      }
      std::size_t off = 0;
      // send may take only a part, so the rest is offered again until all is out or the line
      // fails.
      while (off < ev->data.size) {
        ssize_t n = send(c->fd, ev->data.buffer + off, ev->data.size - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
      }
      break;
    }
    default:
      break;
  }
}

namespace {
void TelnetEvent(telnet_t* t, telnet_event_t* ev, void* self) { Caller::Event(t, ev, self); }
}  // namespace

bool Caller::Connect(int port, double seconds) {
  double end = Now() + seconds;
  while (Now() < end) {
    // Each attempt gets a new socket, because one whose connect failed cannot be relied on for
    // another try.
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      tn = telnet_init(kClientOpts, TelnetEvent, 0, this);
      closed = false;
      return true;
    }
    close(fd);
    fd = -1;
    usleep(50 * 1000);
  }
  return false;
}

void Caller::Pump(double seconds) {
  double end = Now() + seconds;
  while (!closed) {
    int ms = static_cast<int>((end - Now()) * 1000);
    // Zero milliseconds left still polls, without waiting, so Pump(0) can take in what has already
    // arrived.
    if (ms < 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) break;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      closed = true;
      break;
    }
    telnet_recv(tn, buf, static_cast<std::size_t>(n));
  }
}

bool Caller::WaitFor(const std::string& text, double seconds, std::size_t from) {
  double end = Now() + seconds;
  for (;;) {
    // Looks before it checks for the end, so a text that arrived together with the hang-up still
    // counts. Searching again from `from` also finds a text split over two reads.
    if (received.find(text, from) != std::string::npos) return true;
    if (closed || Now() >= end) return false;
    // Pump uses up its whole time even when the text is there, so short slices keep the delay to
    // about 50 ms.
    Pump(std::min(0.05, end - Now()));
  }
}

void Caller::Send(const std::string& bytes) {
  if (tn && !closed) telnet_send(tn, bytes.data(), bytes.size());
}

namespace {

// Writes what the descriptor takes now; false when it is gone.
bool WriteSome(int fd, std::string& out, bool socket) {
  while (!out.empty()) {
    ssize_t n = socket ? send(fd, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                       : write(fd, out.data(), out.size());
    if (n > 0) {
      out.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
  return true;
}

}  // namespace

bool Caller::RunOnLine(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir, double seconds, int& exitCode) {
  int master = -1;
  std::string slave;
  if (closed || !platform::OpenPtyPair(master, slave)) return false;
  // The loop below reads the terminal until it is empty, which on a blocking descriptor would
  // hang.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // Our own hold on the terminal: a program's last bytes may still be on their way to the master
  // when it closes its end, and a master without any slave left may drop them.
  int hold = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  pid_t pid = hold < 0 ? -1 : platform::StartPeer(platform::FindProgram(program), args, slave, dir);
  if (pid < 0) {
    if (hold >= 0) close(hold);
    close(master);
    return false;
  }
  std::string in, out;
  // From here Event only fills these buffers. Sending directly could block while the box itself
  // waits for us to read, and neither side would go on.
  toProgram = &in;
  toBox = &out;
  const double end = Now() + seconds;
  constexpr double kLastBytes = 0.2;  // after its end, this long without a byte from it
  bool exited = false;
  double quietUntil = 0;
  for (;;) {
    // POLLOUT is asked for only when bytes wait, or poll would return at once in every round. A
    // descriptor of -1 is skipped by poll.
    pollfd p[2] = {{closed ? -1 : fd, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0},
                   {master, static_cast<short>(POLLIN | (in.empty() ? 0 : POLLOUT)), 0}};
    poll(p, 2, 20);
    char buf[4096];
    if (!closed && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0)
        telnet_recv(tn, buf, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        closed = true;
    }
    ssize_t n;
    bool more = false;
    while ((n = read(master, buf, sizeof buf)) > 0) {
      telnet_send(tn, buf, static_cast<std::size_t>(n));
      more = true;
    }
    WriteSome(master, in, false);
    if (!closed && !WriteSome(fd, out, true)) closed = true;
    if (!exited) {
      int status = 0;
      if (closed) platform::KillPeer(pid);  // the box hung up: the program goes with the line
      if (closed || waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        exitCode = closed ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        quietUntil = Now() + kLastBytes;
      }
    } else if (more) {
      quietUntil = Now() + kLastBytes;
    }
    // With the line still up, the end needs an empty buffer and 0.2 seconds of quiet. A program
    // that ends at 5.0 and whose last bytes come at 5.1 is done at 5.3.
    if (exited && (closed || (out.empty() && Now() >= quietUntil))) break;
    if (Now() >= end) {
      platform::KillPeer(pid);
      // Also covers a program that ended in time but whose output did not leave before the
      // deadline: the result is false.
      exited = false;
      break;
    }
  }
  close(hold);
  close(master);
  // Both pointers refer to local strings and must be cleared before these go; data then lands in
  // `received` again.
  toProgram = toBox = nullptr;
  return exited && !closed;
}

// Can be called repeatedly, as the destructor calls it after a test has done so. `received` is
// kept for later checks.
void Caller::Close() {
  if (tn) telnet_free(tn);
  tn = nullptr;
  if (fd >= 0) close(fd);
  fd = -1;
  closed = true;
}

Caller::~Caller() { Close(); }

bool ConsoleRequest(const std::string& socketPath, const std::string& request) {
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, socketPath.c_str(), sizeof a.sun_path - 1);
  // True means that the whole request was handed over, not that the box has acted on it.
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            write(s, request.data(), request.size()) == static_cast<ssize_t>(request.size());
  close(s);
  return ok;
}

namespace {

// The program's ends are no std::exception: a test that ends in one would only read "Unknown C++
// exception". Every test program gets this listener, which names it while the failure is
// reported (the exception is still being handled then).
class EndPrinter : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& r) override {
    if (!r.failed()) return;
    std::exception_ptr e = std::current_exception();
    if (!e) return;
    try {
      std::rethrow_exception(e);
    } catch (const FatalError& f) {
      std::printf("FatalError %d (QUOR: Fehler %d)\n%s", f.code, f.code, f.trace.c_str());
    } catch (const ProgramEnd& p) {
      std::printf("ProgramEnd %d\n", p.code);
    } catch (const RestartCall&) {
      std::printf("RestartCall (the end of a call)\n");
    } catch (...) {
    }
    std::fflush(stdout);
  }
};

// Initialised before main runs, so no test program has to register anything. The listener list
// takes ownership of the EndPrinter.
const bool kEndPrinter = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new EndPrinter);
  // A peer that has gone (the box, a transfer program) must fail a write, not end the test.
  signal(SIGPIPE, SIG_IGN);
  return true;
}();

}  // namespace

}  // namespace quor::test
