/*
 * Keeps the state that every module shares, gives it its start values and tears it down again. The
 * values live in one record reached through references, so InitGlob can run again in the same
 * process and reset them with one assignment. It then registers the long-lived files, takes the
 * paths from the configuration, opens the call log under LogPath and reads QUORVAR.DAT from
 * QuorPath. SetCommandLine has to come before it, because the switches are read at its end.
 * GlobExit, which InitGlob adds as exit procedure, closes the texts and frees the heap data.
 */
#include "base/q7glob.h"

#include <cstring>
#include <new>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/progfile.h"

namespace quor {

namespace {

// What InitGlob sets from scratch. The text devices and the command line are not in it: the
// devices are reset by their registration, the command line is set before the initialisation.
struct GlobState {
  tQuorVar quorVar{};
  tBen* aktUser = nullptr;
  Text quorPath, mittAllgPath, mittPersPath, nMittAllgPath, nMittPersPath, userPath, quorNetPath,
      infoPath, batchExecPath, logPath;
  bool modulDebug = false;
  bool menueTrenner = true;
  bool checkBreak = false;
  bool tauschModus = false;
  bool exportOhneText = false;
  tFileReg fileReg[kMaxFileReg] = {};
  int fileRegCount = 0;
  tTextReg textReg[kMaxTextReg] = {};
  int textRegCount = 0;
  tNachAnruf* nachAnrufListe = nullptr;
  std::uint32_t lastTicks = 0;
};

// Reset by assignment and never replaced by another object, so the references below stay bound to
// its members across restarts.
GlobState g;

}  // namespace

tQuorVar& QuorVar = g.quorVar;
tBen*& AktUser = g.aktUser;
Text &QuorPath = g.quorPath, &MittAllgPath = g.mittAllgPath, &MittPersPath = g.mittPersPath,
     &NMittAllgPath = g.nMittAllgPath, &NMittPersPath = g.nMittPersPath, &UserPath = g.userPath,
     &QuorNetPath = g.quorNetPath, &InfoPath = g.infoPath, &BatchExecPath = g.batchExecPath,
     &LogPath = g.logPath;
bool& ModulDebug = g.modulDebug;
bool& MenueTrenner = g.menueTrenner;
bool& CheckBreak = g.checkBreak;
TextDev CallerText, CallLogText, LocalText, ProtInputText;
bool& TauschModus = g.tauschModus;
bool& ExportOhneText = g.exportOhneText;
tFileReg (&FileReg)[kMaxFileReg] = g.fileReg;
int& FileRegCount = g.fileRegCount;
tTextReg (&TextReg)[kMaxTextReg] = g.textReg;
int& TextRegCount = g.textRegCount;
tNachAnruf*& NachAnrufListe = g.nachAnrufListe;

namespace {

constexpr std::size_t kMaxPath = 67;
const char* const kQuorVarName = "QUORVAR.DAT";

std::vector<Text>& Args() {
  static std::vector<Text> a;
  return a;
}

// The report texts of the guarded file operations.
void IoCallerLine(const Text& line) { TxWriteLn(CallerText, line); }
void IoLogLine(const Text& line) { TxWriteLn(CallLogText, line); }
RecFile quorVarFile;

Text Upper(Text s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  auto& a = Args();
  a.clear();
  // A null entry becomes an empty text instead of being dropped, so the arguments behind it keep
  // their numbers.
  for (int i = 0; i < argc; ++i) a.push_back(argv[i] ? Text(argv[i]) : Text());
  if (!a.empty()) a[0] = platform::AbsoluteProgramPath(a[0]);
}

int ParamCount() { return Args().empty() ? 0 : static_cast<int>(Args().size()) - 1; }

Text ParamStr(int i) {
  auto& a = Args();
  return i >= 0 && i < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(i)] : Text();
}

void InitModule(std::string_view name) {
  ConfigModul = Text(name);
  if (!ModulDebug) return;
  std::uint32_t now = platform::BiosTickCount();
  // The first trace shows the tick count itself, each later one the ticks since the trace before:
  // counts of 1000 and 1018 give 1000 and then 18.
  std::uint32_t n = g.lastTicks == 0 ? now : now - g.lastTicks;
  TxWriteLn(CallLogText, "Init module " + Text(name) + " at " + std::to_string(n));
  g.lastTicks = now;
}

void RegisterFile(RecFile& f, bool closeAtExit) {
  if (f.IsOpen()) platform::DosClose(f.handle);  // left open by an earlier run of its module
  f.handle = -1;
  f.name.clear();
  for (int i = 0; i < FileRegCount; ++i)
    if (FileReg[i].file == &f) {
      FileReg[i].closeAtExit = closeAtExit;
      return;
    }
  if (FileRegCount >= kMaxFileReg) RangeError(FileRegCount + 1, 1, kMaxFileReg);
  FileReg[FileRegCount++] = {&f, closeAtExit};
}

void RegisterText(TextDev& t, bool closeAtExit) {
  TxAssignClosed(t);
  for (int i = 0; i < TextRegCount; ++i)
    if (TextReg[i].text == &t) {
      TextReg[i].closeAtExit = closeAtExit;
      return;
    }
  if (TextRegCount >= kMaxTextReg) RangeError(TextRegCount + 1, 1, kMaxTextReg);
  TextReg[TextRegCount++] = {&t, closeAtExit};
}

void AllocAktUser() {
  // tBen is incomplete here, so its bytes are raw storage, released with the matching ::operator
  // delete and without a destructor. A block that already exists is cleared and kept, so copies of
  // the pointer stay valid.
  if (AktUser == nullptr) AktUser = static_cast<tBen*>(::operator new(kBenSize));
  std::memset(AktUser, 0, kBenSize);
}

bool ReadQuorVar() {
  // Cleared first, so a missing file leaves a record of zeros and not the values of an earlier
  // read.
  QuorVar = tQuorVar{};
  if (!OpenFile(quorVarFile, QuorPath + kQuorVarName, ModeReadDenyWrite, 1)) return false;
  // One byte more than the record tells a damaged (too long) file.
  std::uint8_t buf[sizeof QuorVar + 1] = {};
  std::int32_t got = 0;
  bool ok = ReadBlock(quorVarFile, 0, buf, sizeof buf, got);
  bool closed = CloseFile(quorVarFile);
  if (!ok || !closed) Fatal(IoErrCode != 0 ? IoErrCode : 100);
  // Copied even when the file is too long: 101 bytes read make the result false, but QuorVar then
  // holds the first 100. With a shorter file the rest stays zero from buf.
  std::memcpy(static_cast<void*>(&QuorVar), buf, sizeof QuorVar);
  return got <= static_cast<std::int32_t>(sizeof QuorVar);
}

void WriteQuorVar() {
  // Ten characters are all the field holds: "7.96/dpmi/xv" is stored as "7.96/dpmi/".
  QuorVar.Version = kVersionTag.substr(0, 10);
  std::string bytes(reinterpret_cast<const char*>(&QuorVar), sizeof QuorVar);
  if (!WriteFileAtomic(QuorPath + kQuorVarName, bytes)) Fatal(IoErrCode != 0 ? IoErrCode : 101);
}

namespace {
// The after-call chain is freed with the unit: at its exit and before a new start re-registers.
void FreeNachAnruf() {
  // The walk goes back to the first link before deleting, so the whole chain is freed whichever
  // link the list pointer names.
  tNachAnruf* n = NachAnrufListe;
  while (n != nullptr && n->prev != nullptr) n = n->prev;
  while (n != nullptr) {
    tNachAnruf* next = n->next;
    delete n;
    n = next;
  }
  NachAnrufListe = nullptr;
}
}  // namespace

void GlobExit(int, bool) {
  TxClose(CallLogText);
  TxClose(CallerText);
  TxClose(LocalText);
  if (AktUser != nullptr) ::operator delete(AktUser);
  AktUser = nullptr;
  FreeNachAnruf();
}

void InitGlob() {
  // The user record and the chain must go before the assignment to g, which overwrites the
  // pointers to them.
  if (AktUser != nullptr) ::operator delete(AktUser);
  FreeNachAnruf();
  g = GlobState{};
  ConfigModul = "q7glob";

  RegisterFile(quorVarFile, true);
  RegisterText(CallerText, false);
  RegisterText(CallLogText, false);
  RegisterText(LocalText, false);
  RegisterText(ProtInputText, true);
  AddExitProc(GlobExit);

  ModulDebug = ConfigBoolean("ModulDebug", false);

  ConfigLabel("QUOR-Pfade");
  ConfigPath(QuorPath, kMaxPath, "QuorPath", "\\QUOR\\", true);
  ConfigPath(MittAllgPath, kMaxPath, "MittAllgPath", QuorPath, true);
  ConfigPath(MittPersPath, kMaxPath, "MittPersPath", QuorPath, true);
  ConfigPath(NMittAllgPath, kMaxPath, "NMittAllgPath", MittAllgPath, true);
  ConfigPath(NMittPersPath, kMaxPath, "NMittPersPath", MittPersPath, true);
  ConfigPath(UserPath, kMaxPath, "UserPath", QuorPath, true);
  ConfigPath(QuorNetPath, kMaxPath, "QuorNetPath", QuorPath + "NET\\", true);
  ConfigPath(InfoPath, kMaxPath, "InfoPath", QuorPath, true);
  ConfigPath(BatchExecPath, kMaxPath, "BatchExecPath", QuorPath, true);
  ConfigPath(LogPath, kMaxPath, "LogPath", QuorPath, true);

  ConfigLabel("Menü-Steuerung"_cp);
  MenueTrenner = ConfigBoolean("MenueTrenner", true);

  TxOpenScreen(CallerText);
  if (!TxOpenAppend(CallLogText, LogPath + "QCall.Log")) Fatal(CallLogText.ioError ? 5 : 101);
  TxOpenScreen(LocalText);
  SetIoTexts(IoCallerLine, IoLogLine);

  CheckBreak = ConfigBoolean("CheckBreak", false);

  // A missing or overlong state file is not fatal; the program goes on with zeros or with the
  // first 100 bytes.
  if (!ReadQuorVar()) {
    TxWriteLn(LocalText, "QUORVAR.DAT nicht da oder kaputt!" + Text(2, ctl::BEL));
    TxFlush(LocalText);
  }

  // Only the first argument is examined, in either case of letters. /X switches on both flags, so
  // code that tests TauschModus covers it too.
  Text p1 = Upper(ParamStr(1));
  if (p1 == "/T") TauschModus = true;
  if (p1 == "/X") TauschModus = ExportOhneText = true;

}

}  // namespace quor
