// A child process on a pty of its own, as the console sees a terminal: its output read as it
// comes, its end waited for as an event (its pidfd), every wait under one wall-clock deadline.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace quor::test {

class PtyChild {
 public:
  // Forks onto a new pty; the child runs body and ends with _exit(body()).
  explicit PtyChild(const std::function<int()>& body, int deadlineSeconds = 60);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool Started() const { return pid_ > 0; }
  int Master() const { return master_; }
  const std::string& Seen() const { return seen_; }
  // Called with each piece of output as it is read.
  std::function<void(const std::string&)> onOutput;

  // Reads output until done() holds, the child ended or the deadline passed; returns done().
  bool PumpUntil(const std::function<bool()>& done);
  // Waits for the end (killing the child at the deadline) and reads what it wrote last; returns
  // the wait status, and whether it ended by itself in `inTime`.
  int Wait(bool& inTime);

 private:
  void Pump(int ms);
  int MsLeft() const;

  pid_t pid_ = -1;
  int master_ = -1, pidfd_ = -1;
  bool masterOpen_ = true, exited_ = false, reaped_ = false;
  int status_ = -1;
  long long deadlineMs_ = 0;
  std::string seen_;
};

}  // namespace quor::test
