/*
 * Ends the program by exception and runs the registered exit procedures, the crash report among
 * them. Fatal stores the frames in one shared state and throws. Whoever catches the error runs the
 * procedures, newest first, and CrashReport then writes from that state, from the hooks in
 * CrashHooks and from the last DOS error. The report logs the status stack and the keys before it
 * closes files, and the error class and traceback after that. Errors that escape as foreign
 * exceptions enter the same path through Uncaught, while signals get a scene prepared in advance,
 * so the hooks must be set before InstallCrashHandlers runs.
 */
#include "base/q7fatal.h"

#include <cstdio>
#include <set>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "platform/backtrace.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"

namespace quor {

namespace {

struct FatalState {
  // Used as a stack: RunExitProcs takes from the back, so the procedure added last runs first.
  std::vector<ExitProc> procs;
  int exitCode = 0;
  bool orderlyEnd = true;
  std::vector<std::uintptr_t> frames;
  bool framesComplete = true;
};

FatalState gFatal;
FatalState& St() { return gFatal; }

// Kept apart from FatalState so that ClearExitProcs, which resets that whole structure, leaves
// these two settings as they are.
struct CloseOutSettings {
  bool closeAllHandles = false;
  bool closeFilesDebug = false;
};
CloseOutSettings gCloseOut;

}  // namespace

// These names refer to members of gFatal and gCloseOut. ClearExitProcs assigns a fresh value to
// the same object, so the references stay valid. They must stay below the two objects in this
// file, which are initialised in order of definition.
int& ExitCode = gFatal.exitCode;
bool& OrderlyEnd = gFatal.orderlyEnd;
std::vector<std::uintptr_t>& FatalFrames = gFatal.frames;
bool& FatalFramesComplete = gFatal.framesComplete;
bool& CloseAllHandles = gCloseOut.closeAllHandles;
bool& CloseFilesDebug = gCloseOut.closeFilesDebug;
tCrashHooks CrashHooks;
void (*HeapDebugStart)() = nullptr;

std::string CaptureTrace() { return platform::BacktraceText(1); }

// Keeps the frames twice: as numbers in the shared state, where CrashReport finds them after the
// exception has been caught, and as text inside the exception. An offset 0x1a2b becomes the line
// "0x1a2b".
void Fatal(int code) {
  St().frames = platform::BacktraceOffsets(1, St().framesComplete);
  std::string trace;
  for (std::uintptr_t f : St().frames) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%#lx\n", static_cast<unsigned long>(f));
    trace += buf;
  }
  throw FatalError{code, trace};
}
void EndProgram(int code) { throw ProgramEnd{code}; }
void GotoRestart() { throw RestartCall{}; }

// An initialisation that runs again installs its procedure once, at its new place.
void AddExitProc(ExitProc p) {
  auto& procs = St().procs;
  std::erase(procs, p);
  procs.push_back(p);
}

void RunExitProcs(int code, bool orderly) {
  ExitCode = code;
  OrderlyEnd = orderly;
  auto& p = St().procs;
  while (!p.empty()) {
    ExitProc f = p.back();
    // Removed before the call, so a procedure that throws is not run again when
    // RunExitProcsAfterFatal starts the next pass.
    p.pop_back();
    f(code, orderly);
  }
}

void ClearExitProcs() { St() = FatalState{}; }

// Each pass that ends in one of the three exceptions has already taken the throwing procedure off
// the list, so the next pass goes on with the one below it. The code passed in is handed to all of
// them, even when a procedure raised another one on the way.
int RunExitProcsAfterFatal(int code) {
  for (;;) {
    try {
      RunExitProcs(code, false);
      return code;
    } catch (const FatalError&) {  // an exit procedure failed: the rest still run
    } catch (const ProgramEnd&) {
    } catch (const RestartCall&) {
    }
  }
}

// --- The report's texts -------------------------------------------------------------------------

Text CodeAddrText(std::uintptr_t offset) {
  char buf[32];
  // Offset 0x12345 gives "0001:2345". The width 4 is a minimum, so a segment number above ffff is
  // printed in full.
  std::snprintf(buf, sizeof buf, "%04lx:%04lx", static_cast<unsigned long>(offset >> 16),
                static_cast<unsigned long>(offset & 0xFFFF));
  return buf;
}

Text FehlerKlasse(int code) {
  if ((code >= 1 && code <= 49) || (code >= 150 && code <= 199)) return "DOS-Fehler #";
  if ((code >= 100 && code <= 149) || (code >= 200 && code <= 249)) return "Vakel-Fehler #";
  if (code >= 80 && code <= 87) return "Modem-Fehler #";
  if (code >= 88 && code <= 99) return "QUOR-Fehler #";
  // Reached by codes outside the ranges above, such as 50..79 or 250 and up.
  return "Error in Error: ";
}

Text FehlerErklaerung(int code) {
  switch (code) {
    case 2: return " - File nicht gefunden";
    case 3: return " - Pfad nicht gefunden";
    case 4: return " - Zu viele offene Files";
    case 80: case 81: case 82: return " - Modem antwortet nicht";
    case 83: case 84: case 85: case 86: case 87: return " - X00.SYS nicht installiert";
    case 94: return " - mehr als 64K Mitteilungen";
    case 101: return " - Platte voll?";
    case 158: return " - Sector not found - FAT oder Platte kaputt!";
    case 162: return " - Sharing Violation/Network Error";
    case 201:
      // Reads what RangeError left behind: value 300 with limits 0 and 255 gives " - Range check:
      // 300 <> 0..255".
      return " - Range check: " + IntToStr(RangeErrInfo.value) + " <> " +
             IntToStr(RangeErrInfo.lower) + ".." + IntToStr(RangeErrInfo.upper);
    case 203: return " - nicht genug Speicher frei";
    case 216: return " - kaputter Pointer";
    default: return Text();
  }
}

Text TracebackZeile(const std::vector<std::uintptr_t>& frames, bool complete) {
  constexpr std::size_t kShown = 20;
  Text line;
  for (std::size_t i = 0; i < frames.size() && i < kShown; ++i) line += CodeAddrText(frames[i]) + " ";
  // Exactly 20 frames with the outermost reached still end in "* DOS *"; a 21st frame turns the
  // ending into "...".
  return line + (frames.size() > kShown || !complete ? "..." : "* DOS *");
}

// --- The close-out ------------------------------------------------------------------------------

namespace {

// The open mode a record file reports while open (input and output).
constexpr int kFmInOut = 0xD7B3;

// Lists the handles the sweep closed: four on the first line after its label, five on each next.
void HandleListe(const std::vector<int>& closed) {
  int n = 0;
  for (int h : closed) {
    if (n == 0) TxWrite(CallLogText, PadRight("The files", 16));
    TxWrite(CallLogText, PadLeft(IntToStr(h), 4));
    ++n;
    // With eleven handles the line breaks after the 4th and the 9th, and the last two share their
    // line with the closing words.
    if (n == 4 || (n > 4 && (n - 4) % 5 == 0)) TxWriteLn(CallLogText);
  }
  if (n > 0) {
    TxWrite(CallLogText, " were opened!");
    TxWriteLn(CallLogText);
  }
}

}  // namespace

void CloseTrackedFiles() {
  std::set<int> keep;
  for (int i = 0; i < FileRegCount; ++i) {
    RecFile* f = FileReg[i].file;
    if (f == nullptr || !f->IsOpen()) continue;
    if (!FileReg[i].closeAtExit) {
      // An open file that is not marked for closing protects its handle from the sweep below.
      keep.insert(f->handle);
      continue;
    }
    if (CloseFilesDebug)
      TxWriteLn(CallLogText, "Closing file var " + f->name + " " + IntToStr(i) + ":" +
                                 IntToStr(f->handle) + ":" + IntToStr(kFmInOut));
    // The result goes through IoFatal, so a failed close is logged with its file name before Fatal
    // is raised.
    IoFatal(CloseFile(*f));
  }
  for (int i = 0; i < TextRegCount; ++i) {
    TextDev* t = TextReg[i].text;
    if (t == nullptr || !t->isOpen || !TextReg[i].closeAtExit) continue;
    if (CloseFilesDebug) TxWriteLn(CallLogText, "Closing text var " + t->name);
    TxClose(*t);
  }
  // Only the file layer's own handles: the listener, the connection, the console, the control
  // channel and a door's relay are no files of the box and stay open.
  std::vector<int> closed;
  for (int h : platform::OpenHandles())
    if (!keep.contains(h) && platform::DosClose(h)) closed.push_back(h);
  if (CloseAllHandles) HandleListe(closed);
}

// --- The report ---------------------------------------------------------------------------------

namespace {

// The same range as the modem class in FehlerKlasse; the two have to change together.
bool ModemFehler(int code) { return code >= 80 && code <= 87; }

Text KeyTrailText() {
  Text out;
  if (CrashHooks.keyTrail == nullptr) return out;
  // Character 27 is written as a visible word, so that the log shows the key instead of containing
  // a control character.
  for (char c : *CrashHooks.keyTrail) out += c == 27 ? Text("<esc>") : Text(1, c);
  return out;
}

// What the caller reads of a crash. The line may be gone already, and the end of the call that
// its loss raises must not cut the report short.
void AnruferMeldung() {
  try {
    TxWriteLn(CallerText);
    TxWriteLn(CallerText, "Die QUOR ist leider abgestürzt!"_cp);
    TxWriteLn(CallerText, "Bitte teilen Sie uns bei Gelegenheit die näheren Umstände mit."_cp);
    TxWriteLn(CallerText);
    TxFlush(CallerText);
  } catch (const RestartCall&) {
  } catch (const ProgramEnd&) {
  } catch (const FatalError&) {
  }
}

void KlassenZeile(int code) {
  Text line = FehlerKlasse(code) + IntToStr(code);
  // The port number is added only when there is more than one port to tell apart.
  if (ModemFehler(code) && CrashHooks.modemCount && CrashHooks.modemCount() > 1)
    line += " an Modem " + IntToStr(CrashHooks.modemNr ? CrashHooks.modemNr() : 0);
  // Without frames the address reads "0000:0000".
  line += " bei " + CodeAddrText(FatalFrames.empty() ? 0 : FatalFrames.front());
  line += FehlerErklaerung(code);
  if (code >= 1 && code <= 49) {
    TxWrite(CallLogText, line + " - ");
    TxWriteLn(CallLogText, IoErrorLine());
  } else {
    // No line end here: CrashReport's next TxWriteLn supplies it. The DOS branch above ends its
    // own line, so the same call leaves a blank line there.
    TxWrite(CallLogText, line);
  }
}

}  // namespace

void CrashReport(int code, bool orderly) {
  const bool fatal = !orderly;
  // Copied before anything is written or closed, because later file calls may replace the
  // platform's last error.
  platform::DosError e = platform::LastDosError();
  IoErrCode = static_cast<std::uint16_t>(code);
  IoExtError = tExtError{};
  IoExtError.code = e.ext;
  IoExtError.errClass = e.cls;
  IoExtError.action = e.action;
  IoExtError.locus = e.locus;
  IoFileName = "???";
  IoRecNr = -1;
  platform::DosResult();
  // Codes 80..87 report the modem or its driver as failing, so the caller's message and the two
  // hooks that act on all modems are left out for them.
  const bool modem = ModemFehler(code);
  if (fatal) {
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, "** Grober Schnitzer - " +
                               (CrashHooks.programmKennung ? *CrashHooks.programmKennung : Text()) +
                               " **");
    TxWriteLn(CallLogText);
  }
  if (CrashHooks.aufgelegt) CrashHooks.aufgelegt();
  if (fatal) {
    if (!modem && CrashHooks.anruferLiest && CrashHooks.anruferLiest()) AnruferMeldung();
    if (CrashHooks.ton) {
      CrashHooks.ton(880, 200);
      CrashHooks.ton(554, 200);
    }
    WriteStatusStack();
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, "Benutzereingaben:");
    TxWrite(CallLogText, KeyTrailText());
    TxWriteLn(CallLogText);
  }
  CloseTrackedFiles();
  if (fatal) {
    TxWriteLn(CallLogText);
    KlassenZeile(code);
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, "Traceback:");
    TxWriteLn(CallLogText, TracebackZeile(FatalFrames, FatalFramesComplete));
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, "Programm beendet!");
    if (!modem && CrashHooks.hangUpAll) CrashHooks.hangUpAll();
    TxWriteLn(CallLogText);
    TxFlush(CallLogText);
  }
  if (CrashHooks.offLine) CrashHooks.offLine();
  if (CrashHooks.startVerzeichnis && !CrashHooks.startVerzeichnis->empty() &&
      !platform::ChangeDosDir(*CrashHooks.startVerzeichnis))
    Fatal(3);
  if (fatal && !modem && CrashHooks.offHookAll) CrashHooks.offHookAll();
}

// --- The last resort ----------------------------------------------------------------------------

namespace {

platform::SignalScene gScene;

// No call of Fatal has recorded the place here, so the frames from the terminate handler are
// stored first; the report reads them from there.
int Uncaught(int code, const std::vector<std::uintptr_t>& frames, bool complete) {
  St().frames = frames;
  St().framesComplete = complete;
  std::fprintf(stderr, "QUOR: Fehler %d (nicht abgefangene Ausnahme)\n", code);
  return RunExitProcsAfterFatal(code);
}

}  // namespace

void InstallCrashHandlers(const std::string& callLogHostPath) {
  platform::InstallTerminateHandler(Uncaught, kUncaughtCode);
  platform::SignalScene& sc = gScene;
  sc.logFd = platform::OpenCrashLog(callLogHostPath);
  // The scene takes the pointers as they are now. New text behind them is seen later, but a hook
  // replaced after this call is not. StatusDepth is passed by address so that its value at the
  // time of the signal counts.
  sc.programId = CrashHooks.programmKennung;
  sc.statusStack = StatusStack;
  sc.statusDepth = &StatusDepth;
  sc.statusMax = kStatusDepthMax;
  sc.keyTrail = CrashHooks.keyTrail;
  // The class words and explanations are built now, because a signal handler must not allocate
  // memory. Code 216 brings " - kaputter Pointer" along; the other two have no explanation.
  const int codes[] = {216, 200, kUncaughtCode};
  for (int i = 0; i < 3; ++i)
    sc.classes[i] = {codes[i], FehlerKlasse(codes[i]), FehlerErklaerung(codes[i])};
  platform::InstallSignalHandlers(sc);
}

}  // namespace quor
