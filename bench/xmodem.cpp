// The box's XModem-CRC send of half a MB to rx -c on its pty line, timed to the end of rx, as a
// ratio to sx -> rx -c over a raw pty pair in the same run. Exit status 1 when a file arrives
// wrong or a run fails.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "files/q7xmodem.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7raw.h"
#include "platform/dospath.h"
#include "platform/fossil.h"
#include "platform/ptypeer.h"

namespace fs = std::filesystem;
using namespace quor;
namespace pf = quor::platform;

namespace {

constexpr std::size_t kBytes = 1u << 19;
constexpr int kPeerMs = 600000;

void Write(const std::string& path, const std::string& s) { std::ofstream(path, std::ios::binary) << s; }
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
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
  const std::string rx = pf::FindProgram("rx"), sx = pf::FindProgram("sx");
  if (rx.empty() || sx.empty()) {
    std::printf("rx or sx missing\n");
    return 1;
  }
  int wrong = 0;

  // The reference: sx on the master of a raw pair, rx on its slave.
  double ref = bench::Best(1, [&] {
    int master = -1;
    std::string slave;
    fs::remove(dir + "/got");
    if (!pf::OpenPtyPair(master, slave)) {
      ++wrong;
      return;
    }
    pid_t r = pf::StartPeer(rx, {"-q", "-c", "--", "got"}, slave, dir);
    pid_t s = pf::StartPeerOnFd(sx, {"-q", "--", dir + "/SEND.DAT"}, master, dir);
    bool ok = Done(r);
    if (!Done(s) || !ok) ++wrong;
    pf::CloseFd(master);
  });
  std::string padded = src;
  padded.resize((padded.size() + 127) / 128 * 128, '\x1a');
  if (Read(dir + "/got") != padded) ++wrong;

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
  OnLine = CarrierOk = true;
  PaceLimit = 60000;
  PageLength = 0;
  double box = bench::Best(1, [&] {
    fs::remove(dir + "/got");
    pid_t r = pf::StartPeer(rx, {"-q", "-c", "--", "got"}, spec.path, dir);
    if (XmStart(true, "C:\\SEND.DAT") != 0) ++wrong;
    if (!Done(r)) ++wrong;
  });
  if (Read(dir + "/got") != padded) ++wrong;
  pf::CloseFd(hold);
  pf::FossilResetPorts();
  fs::remove_all(dir);

  std::printf("XModem-CRC, %zu bytes to rx -c over a pty\n", kBytes);
  std::printf("%-28s %9.2f s\n", "sx -> rx -c", ref);
  std::printf("%-28s %9.2f s  %6.2fx sx (speed %.2fx)\n", "the box -> rx -c", box, box / ref,
              ref / box);
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main() { return bench::Guarded(Run); }
