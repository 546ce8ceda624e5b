/*
 * Lets tests drive the line layer inside their own process, with fake ports and a fake clock in
 * place of modem and time. Input is queued on a port by clock tick before the code under test
 * runs, and its answers are read from what the port recorded. The end of a call is caught by a
 * RecordEnde procedure, which notes reason and count. Since the modules keep global state, each
 * fixture sets it up afresh and gives ports, clock and texts back in TearDown.
 */
#include "support/linefixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ctlchan.h"
#include "platform/dospath.h"
#include "platform/fossil.h"
#include "platform/waiter.h"
#include "support/configbox.h"

namespace quor::test {

namespace pf = platform;

int Count(const std::string& s, const std::string& part) {
  int n = 0;
  // Goes on behind each find, so "aa" is in "aaa" once. `part` must not be empty, or the search
  // would never advance.
  for (auto p = s.find(part); p != std::string::npos; p = s.find(part, p + part.size())) ++n;
  return n;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MakeBoxFolder() {
  char tmpl[] = "/tmp/quorline-XXXXXX";
  const char* d = mkdtemp(tmpl);
  std::string dir = d ? d : "/tmp/quorline";
  pf::ResetPaths();
  pf::SetBoxFolder(dir);
  return dir;
}

void RemoveBoxFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void ResetTerminal() {
  LocalEcho = false;
  SetEmulation(0);
  SetAnsiColours(7, 0, 1, 1);
}

pf::FakePort* OpenCallerLine(bool carrier) {
  pf::FossilResetPorts();
  pf::FakePort* port = &pf::InstallFakePort(0);
  port->dcd = carrier;
  if (!FossilOpen(0)) return nullptr;
  PortInUse = 0;
  if (carrier) {
    OnLine = true;
    CarrierOk = true;
    InCall = false;
  }
  PaceLimit = 60000;  // no pacing: the fake line takes everything at once
  // What the call loop sets at the start of every call.
  KeyTrail = "<nix>";
  ChatRequest = DirectChatRequest = BreakInRequest = false;
  ResetTerminal();
  return port;
}

// --- A caller on a fake line --------------------------------------------------------------------

void TypeKeys(pf::FakePort* port, const std::string& keys, int first) {
  // Drops earlier output, so that SentTo shows only what follows these keys.
  port->ClearSent();
  int tick = first;
  for (char k : keys) {
    port->FeedAfter(tick, std::string(1, k));
    tick += 2;
  }
}

std::string SentTo(pf::FakePort* port) {
  // Text still buffered in CallerText has not reached the port, so it is flushed before looking.
  TxFlush(CallerText);
  return port->sent;
}

void CallerLineTest::RecordEnde(const Text& r, std::uint8_t keep) {
  reason = r;
  ++ends;
  // With `keep` set the procedure returns to the code that ended the call; otherwise GotoRestart
  // leaves it, which is why reason and count are noted first.
  if (!keep) GotoRestart();
}

void CallerLineTest::SetUp() {
  box = MakeBoxFolder();
  pf::SetFakeClock(2026, 12, 26, 10, 0, 0);
  // The configuration must be in the folder before ResetModules, whose initialisation reads it,
  // and the fake clock must run before SetStartTime.
  WriteHostFile(box + "/quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n");
  WriteHostFile(box + "/QUORVAR.DAT", "");
  ResetModules(box);
  SetStartTime();
  port = OpenCallerLine();
  ASSERT_NE(port, nullptr);
  AnrufEndeProc = RecordEnde;
  reason.clear();
  ends = 0;
  port->ClearSent();
}

void CallerLineTest::TearDown() {
  TxClose(ProtInputText);
  TxClose(CallLogText);
  TxClose(CallerText);
  pf::FossilResetPorts();
  pf::UseRealClock();
  RemoveBoxFolder(box);
  // Frees the record only while AktUser still points to the one from NewUser. If the tested code
  // has put another in its place, that one is left alone.
  if (user_ != nullptr && AktUser == user_) {
    ::operator delete(AktUser);
    AktUser = nullptr;
  }
  user_ = nullptr;
}

void CallerLineTest::NewUser() {
  AllocAktUser();
  user_ = AktUser;
}

// Each string arrives whole, two ticks after the one before: {"j", "n"} come at ticks 2 and 4.
// Unlike TypeKeys this keeps the output sent so far.
void CallerLineTest::Keys(const std::vector<std::string>& keys) {
  int tick = 2;
  for (const auto& k : keys) {
    port->FeedAfter(tick, k);
    tick += 2;
  }
}

// --- The line layer with fake ports -------------------------------------------------------------

void LineLayerTest::RecordEnde(const Text& r, std::uint8_t) {
  reason = r;
  ++ends;
  GotoRestart();
}

void LineLayerTest::TimeHook(void* self) {
  auto* t = static_cast<LineLayerTest*>(self);
  if (t->onTime) t->onTime();
}

// Call this before InitLine. `config` is appended as it stands, so its lines need their own line
// ends. The time hook is set after ResetModules, so a test's onTime does not run during that
// initialisation.
void LineLayerTest::StartLine(const std::string& config, int year, int month, int day) {
  pf::SetFakeClock(year, month, day, 12, 0, 0);
  pf::FossilResetPorts();
  box.Write("quor.cfg", "QuorPath := '\\'\r\n" + config);
  ResetModules(box);
  pf::SetFakeTimeHook(TimeHook, this);
  OpenConfig();  // the line layer's keys are read again by InitLine
  TxOpenMemory(LocalText, &screen);
  TxOpenMemory(CallLogText, &log);
  modem = &pf::InstallFakePort(0);
}

void LineLayerTest::InitLine() {
  RawUnitInit();
  RawCharInit();
  ModemUnitInit();
  AnrufEndeProc = RecordEnde;
  reason.clear();
  ends = 0;
}

void LineLayerTest::TearDown() {
  // Cleared first, so that no clock tick during the closing below runs the test's function.
  onTime = nullptr;
  ModemLogClose();
  RawCharExit();
  // The hook holds a pointer to this fixture and must be gone before the object is.
  pf::SetFakeTimeHook(nullptr, nullptr);
  // Takes the texts off the strings `screen` and `log`, so that later output no longer goes there.
  TxAssignClosed(LocalText);
  TxAssignClosed(CallLogText);
  TxAssignClosed(CallerText);
  pf::FossilResetPorts();
  pf::UseRealClock();
  pf::ResetPaths();
}

}  // namespace quor::test
