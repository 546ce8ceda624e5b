// The whole-program test harness: a temporary box folder, the real quor started in it, and a
// scripted caller on its virtual modem over loopback (telnet client side), with deadlines.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct telnet_t;

namespace quor::test {

// Seconds on a steady clock: the deadlines of every wait in the tests.
double WallSeconds();

// A box folder of its own under /tmp, removed at the end unless QUOR_KEEP_BOX is set.
struct TempBox {
  std::string dir;  // with a trailing '/'
  TempBox();
  ~TempBox();
  TempBox(const TempBox&) = delete;
  TempBox& operator=(const TempBox&) = delete;
  std::string Path(const std::string& rel) const { return dir + rel; }
  void Write(const std::string& rel, const std::string& bytes) const;
  std::string Read(const std::string& rel) const;  // empty when missing
  bool Exists(const std::string& rel) const;
  // Waits until `done` holds, looking again at every change in the folder (a file made, written,
  // renamed or removed) up to the deadline; true when it holds.
  bool WaitUntil(const std::function<bool()>& done, double seconds) const;
  // Waits until the file holds `text` (at least `count` times).
  bool WaitText(const std::string& rel, const std::string& text, double seconds, int count = 1) const;
  // Writes quor.cfg from name := value pairs (values as CP437 bytes).
  void WriteConfig(const std::vector<std::pair<std::string, std::string>>& keys) const;
  // What every box needs to start: net files (from a description in the net tool's format; a
  // box "TEST" with number 1 by default), a user file and the demo box's file-area criteria.
  bool WriteBasics(const std::string& netDescription = "eigen 1\nbox 1 TEST\n") const;
  // The demo box's programs of these names (PACKER, PROTBAT, ArcCheck ...), runnable by the owner.
  void CopyShipped(std::initializer_list<const char*> names) const;
};

// The demo box's file-area criteria (qprog.dat) in a box folder that has none, so that the file
// areas start sound.
void WriteDemoCriteria(const std::string& dir);

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeTcpPort();

// The path of a program built beside the tests (quor, qnetdef ...).
std::string BuiltProgram(const std::string& name);

// The real program, started in a box folder with its standard input from /dev/null.
struct QuorProcess {
  pid_t pid = -1;
  std::string output;  // stdout and stderr so far
  int outFd = -1;
  bool Start(const std::string& boxDir, const std::vector<std::string>& args = {},
             const std::map<std::string, std::string>& env = {});
  // Waits up to the deadline; true with the exit code (128 + signal for a signal) when it ended.
  bool WaitExit(int& code, double seconds);
  void Kill();
  ~QuorProcess();
  void DrainOutput();
};

// A caller connected to the virtual modem.
struct Caller {
  int fd = -1;
  telnet_t* tn = nullptr;
  std::string received;  // every data byte since the connection, CP437 as the box sent it
  bool closed = false;
  std::string* toProgram = nullptr;  // while RunOnLine runs: the box's data for the program
  std::string* toBox = nullptr;      // and what waits to go out to the box

  // Connects, retrying until the deadline (the box may still be starting).
  bool Connect(int port, double seconds);
  // Reads until the text appears in what was received after `from`, or the deadline.
  bool WaitFor(const std::string& text, double seconds, std::size_t from = 0);
  // Reads for a while, whatever comes.
  void Pump(double seconds);
  void Send(const std::string& bytes);
  // Hands the connection to a program (a protocol peer such as rz or sz) started in folder dir
  // on a raw terminal of its own: what the box sends from now on goes to its standard input,
  // what it writes goes to the box, telnet-coded as everything the caller sends. Returns when it
  // ended and its last output left; false when it did not start, was still running at the
  // deadline or the box hung up (it is killed then).
  bool RunOnLine(const std::string& program, const std::vector<std::string>& args,
                 const std::string& dir, double seconds, int& exitCode);
  void Close();
  ~Caller();
  static void Event(telnet_t*, void* ev, void* self);
};

// Sends a console request (a key byte or a request name) through the box's control channel.
bool ConsoleRequest(const std::string& socketPath, const std::string& request);

}  // namespace quor::test
