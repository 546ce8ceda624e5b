// The box's XModem-CRC send of a few MB to rx -c on its pty line, timed to the end of rx, as a
// ratio to sx -> rx -c over a raw pty pair in the same run. Exit status 1 when a file arrives
// wrong or a run fails. rx runs under a shell that stamps the moment it ended: the box's own
// pause after the transfer is not the transfer's time.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "benchbox.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "files/q7xmodem.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "platform/dospath.h"
#include "platform/fossil.h"
#include "platform/ptypeer.h"

namespace fs = std::filesystem;
using namespace quor;
namespace pf = quor::platform;

namespace {

constexpr std::size_t kBytes = 2u << 20;
constexpr int kRounds = 5;
constexpr int kPeerMs = 600000;

void Write(const std::string& path, const std::string& s) { std::ofstream(path, std::ios::binary) << s; }
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

double WallNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// rx -c into "got", its end stamped into "end" (seconds since the epoch).
std::vector<std::string> StampedRx(const std::string& rx) {
  return {"-c", "'" + rx + "' -q -c -- got; s=$?; date +%s.%N > end; exit $s"};
}

double EndStamp(const std::string& dir) {
  std::string s = Read(dir + "/end");
  return s.empty() ? 0 : std::stod(s);
}

bool Done(pid_t pid) {
  int code = -1;
  if (!pf::WaitPeer(pid, kPeerMs, code)) {
    pf::KillPeer(pid);
    return false;
  }
  return code == 0;
}

int Run() {
  std::string dir = (fs::temp_directory_path() /
                     ("quor-bench-xmodem-" + std::to_string(std::random_device{}()))).string();
  fs::create_directories(dir);
  std::string src(kBytes, '\0');
  for (std::size_t i = 0; i < kBytes; ++i) src[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  Write(dir + "/SEND.DAT", src);
  const std::string rx = pf::FindProgram("rx"), sx = pf::FindProgram("sx"), sh = "/bin/sh";
  if (rx.empty() || sx.empty()) {
    std::printf("rx or sx missing\n");
    return 1;
  }
  int wrong = 0;
  std::string padded = src;
  padded.resize((padded.size() + 127) / 128 * 128, '\x1a');

  // The reference: sx on the master of a raw pair, rx on its slave.
  auto reference = [&] {
    int master = -1;
    std::string slave;
    fs::remove(dir + "/got");
    fs::remove(dir + "/end");
    if (!pf::OpenPtyPair(master, slave)) {
      ++wrong;
      return 1e9;
    }
    double t0 = WallNow();
    pid_t r = pf::StartPeer(sh, StampedRx(rx), slave, dir);
    pid_t s = pf::StartPeerOnFd(sx, {"-q", "--", dir + "/SEND.DAT"}, master, dir);
    bool ok = Done(r);
    if (!Done(s) || !ok || Read(dir + "/got") != padded) ++wrong;
    pf::CloseFd(master);
    return EndStamp(dir) - t0;
  };

  // The box on its pty port, its slave held so that the carrier stays up between the runs.
  pf::SetBoxFolder(dir + "/");
  TxAssignClosed(CallLogText);
  TxAssignClosed(LocalText);
  TxAssignClosed(CallerText);
  ZeitLimit = HartesLimit = 30000;
  pf::FossilResetPorts();
  pf::PortSpec spec;
  spec.kind = pf::PortKind::Pty;
  spec.path = dir + "/line";
  std::string err;
  if (!pf::FossilSetupPort(0, spec, {}, err) || !FossilOpen(0)) {
    std::printf("port: %s\n", err.c_str());
    return 1;
  }
  int hold = ::open(spec.path.c_str(), O_RDWR | O_NOCTTY);
  PortInUse = 0;
  OnLine = CarrierOk = LineActive = true;
  PaceLimit = 192;  // as on a call at 19200
  PageLength = 0;
  auto box = [&] {
    fs::remove(dir + "/got");
    fs::remove(dir + "/end");
    double t0 = WallNow();
    pid_t r = pf::StartPeer(sh, StampedRx(rx), spec.path, dir);
    if (XmStart(true, "C:\\SEND.DAT") != 0) ++wrong;
    if (!Done(r) || Read(dir + "/got") != padded) ++wrong;
    return EndStamp(dir) - t0;
  };

  // Turn about, the best of each: the machine's noise only ever adds.
  double refBest = 1e9, boxBest = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    refBest = std::min(refBest, reference());
    boxBest = std::min(boxBest, box());
  }
  pf::CloseFd(hold);
  pf::FossilResetPorts();
  fs::remove_all(dir);

  std::printf("XModem-CRC, %zu bytes to rx -c over a pty, best of %d\n", kBytes, kRounds);
  std::printf("%-28s %9.2f s\n", "sx -> rx -c", refBest);
  std::printf("%-28s %9.2f s  %6.2fx sx (speed %.2fx)\n", "the box -> rx -c", boxBest,
              boxBest / refBest, refBest / boxBest);
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main() { return bench::Guarded(Run); }
