// The console control channel and the request signals.
#include "platform/ctlchan.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/waiter.h"

namespace quor::platform {
namespace {

constexpr std::size_t kMaxQueue = 512;    // keys nobody reads are dropped beyond this
constexpr std::size_t kMaxLine = 256;     // a longer line is passed on as keys
constexpr std::size_t kMaxClients = 8;

// One accepted connection. The struct does not close its descriptor; CloseClient and CtlChanClose
// do.
struct Client {
  int fd;
  std::string line;  // bytes since the last line end
};

int listenFd = -1;
std::string sockPath;
std::vector<Client> clients;
// Holds int and not bytes, because kCtlInterrupt (0x100) lies above the byte range and must stay
// distinct from a key.
std::deque<int> queue;

// OnSignal writes a letter to [1] and the wait wakes on [0]; both are -1 while no handlers are
// installed.
int sigPipe[2] = {-1, -1};
struct sigaction oldTerm {}, oldInt {};
bool signalsInstalled = false;

void Push(int key) {
  if (queue.size() < kMaxQueue) queue.push_back(key);
}

// A finished line: a request name becomes its keys, anything else goes in as it was sent.
void TakeLine(const std::string& line, bool withEnd) {
  // A request takes its line end with it: "chat" and a line feed queue the one byte 0xF1, while
  // "abc" and a line feed queue a, b, c and CR. An empty line matches no name and so gives just
  // Enter.
  std::string bytes = CtlRequestBytes(line);
  if (!bytes.empty()) {
    for (unsigned char c : bytes) Push(c);
    return;
  }
  for (unsigned char c : line) Push(c);
  if (withEnd) Push('\r');  // the Enter key
}

// What the client sent without a final line end still counts: a bare "exit" becomes the request,
// other bytes go in without Enter. Erasing moves the later clients down by one, so the caller must
// not use index i afterwards.
void CloseClient(std::size_t i) {
  if (!clients[i].line.empty()) TakeLine(clients[i].line, false);
  UnregisterWait(clients[i].fd);
  close(clients[i].fd);
  clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
}

void ReadClient(std::size_t i) {
  char buf[256];
  for (;;) {
    ssize_t n = read(clients[i].fd, buf, sizeof buf);
    if (n > 0) {
      for (ssize_t k = 0; k < n; ++k) {
        std::string& line = clients[i].line;
        if (buf[k] == '\n') {
          // A client may end its lines with CR LF; without this the CR would go in as a second
          // Enter.
          if (!line.empty() && line.back() == '\r') line.pop_back();
          TakeLine(line, true);
          line.clear();
        } else {
          line.push_back(buf[k]);
          // The collected part goes out with neither name lookup nor Enter, and what follows on
          // that line is collected afresh.
          if (line.size() >= kMaxLine) {
            for (unsigned char c : line) Push(c);
            line.clear();
          }
        }
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    CloseClient(i);  // end of data or an error
    return;
  }
}

void ClientReady(int fd, int, void*) {
  // Looked up by descriptor, since a client's index changes when one before it is erased.
  for (std::size_t i = 0; i < clients.size(); ++i)
    if (clients[i].fd == fd) {
      ReadClient(i);
      return;
    }
}

void AcceptAll() {
  if (listenFd < 0) return;
  for (;;) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Accepted and closed at once; left in the backlog it would keep the listening socket readable
    // and the wait would never rest.
    if (clients.size() >= kMaxClients) {
      close(fd);
      continue;
    }
    clients.push_back(Client{fd, {}});
    RegisterWait(fd, kWaitRead, ClientReady, nullptr);
  }
}

void ListenReady(int, int, void*) { AcceptAll(); }

void DrainSignals() {
  if (sigPipe[0] < 0) return;
  char buf[32];
  for (;;) {
    ssize_t n = read(sigPipe[0], buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    for (ssize_t k = 0; k < n; ++k) Push(buf[k] == 'T' ? kReqLegalExit : kCtlInterrupt);
  }
}

void SignalReady(int, int, void*) { DrainSignals(); }

// Runs in signal context, so it does no more than write(), which is allowed there, and leaves the
// queue to DrainSignals. errno is put back because the interrupted code may be about to test it.
// The pipe does not block, so a full one cannot hang the handler.
void OnSignal(int sig) {
  int saved = errno;
  char c = sig == SIGTERM ? 'T' : 'I';
  if (sigPipe[1] >= 0) (void)!write(sigPipe[1], &c, 1);
  errno = saved;
}

// Everything that may have arrived, without blocking.
void Service() {
  DrainSignals();
  AcceptAll();
  // From the back, because ReadClient may erase entry i; the entries still to come keep their
  // index.
  for (std::size_t i = clients.size(); i-- > 0;) ReadClient(i);
}

std::string Lower(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  std::string out(s.substr(a, b - a));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Gives one byte for a request character, or 0 and the scan code for an extended key: "Alt-F1"
// becomes 00 68. An empty result can therefore stand for no match.
std::string CtlRequestBytes(std::string_view name) {
  struct Entry {
    const char* name;
    unsigned char first, second;  // second 0: a single byte
  };
  static const Entry kNames[] = {
      {"login", kReqLocalLogin, 0}, {"exit", kReqLegalExit, 0},     {"shell", kReqDosShell, 0},
      {"breakin", kReqBreakIn, 0},  {"chat", kReqChat, 0},          {"stop", kReqEmergencyStop, 0},
      {"alt-f1", 0, 0x68},          {"alt-f2", 0, 0x69},            {"alt-f3", 0, 0x6A},
      {"alt-f4", 0, 0x6B},          {"callcheck", 0, 0x6B},         {"alt-f5", 0, 0x6C},
      {"alt-f6", 0, 0x6D},          {"alt-f7", 0, 0x6E},            {"alt-f8", 0, 0x6F},
      {"alt-r", 0, 0x13},           {"alt-c", 0, 0x2E},
  };
  std::string key = Lower(name);
  for (const Entry& e : kNames)
    if (key == e.name) {
      std::string out(1, static_cast<char>(e.first));
      if (e.first == 0) out.push_back(static_cast<char>(e.second));
      return out;
    }
  return {};
}

bool CtlChanOpen(const std::string& path, std::string& error) {
  // A channel already open is closed first, so there is never more than one listening socket.
  CtlChanClose();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for its closing zero, which the memcpy below copies along.
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    error = "control channel path empty or too long: " + path;
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  struct stat st {};
  // lstat, so that a symbolic link at the path is judged as a link and refused, whatever it points
  // to.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = "not a socket, left alone: " + path;
      return false;
    }
    unlink(path.c_str());  // left by an earlier run
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // The socket is born with mode 0600: nobody else may drive the console, not even briefly.
  mode_t oldMask = umask(0177);
  int rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int bindErr = errno;
  umask(oldMask);
  if (rc != 0 || listen(fd, 8) != 0) {
    error = std::string("bind/listen ") + path + ": " + std::strerror(rc != 0 ? bindErr : errno);
    close(fd);
    return false;
  }
  chmod(path.c_str(), 0600);
  listenFd = fd;
  sockPath = path;
  RegisterWait(listenFd, kWaitRead, ListenReady, nullptr);
  return true;
}

// Unlike CloseClient this drops half-received lines. The socket file is removed only when this
// channel was listening on it.
void CtlChanClose() {
  while (!clients.empty()) {
    UnregisterWait(clients.back().fd);
    close(clients.back().fd);
    clients.pop_back();
  }
  if (listenFd >= 0) {
    UnregisterWait(listenFd);
    close(listenFd);
    listenFd = -1;
    unlink(sockPath.c_str());
  }
  sockPath.clear();
}

bool CtlChanIsOpen() { return listenFd >= 0; }
const std::string& CtlChanPath() { return sockPath; }

void InstallRequestSignals() {
  if (signalsInstalled) return;
  // The pipe has to exist before the handlers are set, or a signal arriving in between would have
  // nowhere to go.
  if (pipe2(sigPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, &oldTerm);
  sigaction(SIGINT, &sa, &oldInt);
  RegisterWait(sigPipe[0], kWaitRead, SignalReady, nullptr);
  signalsInstalled = true;
}

void RemoveRequestSignals() {
  if (!signalsInstalled) return;
  // The old handlers return before the pipe is closed, so OnSignal cannot write to a descriptor
  // number that is no longer the pipe.
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  UnregisterWait(sigPipe[0]);
  close(sigPipe[0]);
  close(sigPipe[1]);
  sigPipe[0] = sigPipe[1] = -1;
  signalsInstalled = false;
}

bool CtlKeyReady() {
  // Signals and sockets are looked at only once the queue has run empty; until then the waiting
  // keys are served without a system call.
  if (queue.empty()) Service();
  return !queue.empty();
}

int CtlGetKey() {
  if (!CtlKeyReady()) return kCtlNoKey;
  int k = queue.front();
  queue.pop_front();
  return k;
}

void CtlPushKeys(std::string_view bytes) {
  for (unsigned char c : bytes) Push(c);
}

// Takes an int and can therefore queue kCtlInterrupt as well, which CtlPushKeys cannot.
void CtlPushKey(int key) { Push(key); }

// Empties the queue alone; bytes of an unfinished line stay with their client.
void CtlClearKeys() { queue.clear(); }

}  // namespace quor::platform
