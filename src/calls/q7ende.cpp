#include "calls/q7ende.h"

#include <cstring>
#include <string>

#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/recfile.h"
#include "calls/q7call.h"
#include "calls/q7event.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7menu.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "platform/dosfile.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct EndeState {
  std::int32_t SegmentBeginn = -1;
};
EndeState gEnde;

}  // namespace

std::int32_t& SegmentBeginn = gEnde.SegmentBeginn;

namespace {

Text LastUngName() { return QuorPath + "QUORLAST.UNG"; }
Text LastOffName() { return QuorPath + "QUORLAST.OFF"; }
Text OfflineTimName() { return QuorPath + "QOFFLINE.TIM"; }
Text WosyName() { return QuorPath + "WOSY.CHG"; }

// The call came in over the direct terminal's port.
bool UeberDirektPort() { return OnLine && DirectPortNr != kNoDirectPort && PortInUse == DirectPortNr; }

// A statistics file too short for its record, or unreadable, is kept aside under the first free
// name of the form QUORLAST.U01 (the last two characters numbered), so that what is left of it
// can still be looked at; false when no name is free or the rename fails.
bool Beiseite(const Text& name, std::int32_t groesse) {
  Text stamm = name.substr(0, name.size() - 2);
  for (int i = 1; i <= 99; ++i) {
    Text neu = stamm + ZeroPad2(i);
    if (FileExists(neu)) continue;
    if (!RenameFile(name, neu)) return false;
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, NowText() + ": " + name + " kaputt (" + IntToStr(groesse) +
                               " Bytes), aufgehoben als " + neu);
    return true;
  }
  return false;
}

// Opens a one-record statistics file for reading and writing; a missing one is created with a
// zero-filled record, a short or unreadable one is kept aside and a fresh one started.
template <typename T>
void StatistikOeffnen(RecFile& f, const Text& name, T& rec) {
  std::memset(static_cast<void*>(&rec), 0, sizeof rec);
  if (FileExists(name)) {
    if (OpenFile(f, name, ModeReadWriteDenyWrite, sizeof rec)) {
      if (RecCount(f) >= 1 && ReadRecord(f, 0, rec)) return;
      CloseFile(f);
    }
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    IoFatal(Beiseite(name, FileSizeOf(name)));
  }
  IoFatal(CreateFile(f, name, ModeReadWriteDenyWrite, sizeof rec));
  IoFatal(WriteRecord(f, 0, rec));
}

template <typename T>
void StatistikSchreiben(RecFile& f, const T& rec) {
  IoFatal(WriteRecord(f, 0, rec));
  IoFatal(CloseFile(f));
}

// The packed DOS form of the box clock's date and time (the file time of QOFFLINE.TIM).
std::uint32_t UhrGepackt() {
  const tClockCache& c = ClockNow();
  int year = c.year < 178 ? c.year + 1900 : c.year;
  if (year < 1980) year = 1980;
  return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(c.month) << 21) |
         (static_cast<std::uint32_t>(c.day) << 16) | (static_cast<std::uint32_t>(c.hour) << 11) |
         (static_cast<std::uint32_t>(c.minute) << 5) | static_cast<std::uint32_t>(c.second / 2);
}

std::uint16_t TagVonGepackt(std::uint32_t p) {
  int day = static_cast<int>((p >> 16) & 31), month = static_cast<int>((p >> 21) & 15);
  int year = static_cast<int>(p >> 25) + 1980;
  if (day < 1 || month < 1 || month > 12) return 0;
  return DayNumber(day, month, year - 1900);
}

void OfflineKaputt(RecFile& off, RecFile& tim, bool timDa) {
  TxWriteLn(CallLogText);
  TxWriteLn(CallLogText, NowText() + ": " + OfflineTimName() + " nicht da oder kaputt");
  CloseFile(off);
  if (timDa) {
    CloseFile(tim);
    EraseFile(OfflineTimName());
  }
}

void StempelBeimEnde(int code, bool) { OfflineStempel(code); }

}  // namespace

void StundenBuchen(lei16 (&row)[24], std::int32_t start, std::int32_t dauer) {
  if (start < 0) start = 0;
  int h = static_cast<int>((start / kSekundenProStunde) % 24);
  std::int32_t rest = kSekundenProStunde - start % kSekundenProStunde;
  while (dauer > 0) {
    std::int32_t part = dauer < rest ? dauer : rest;
    dauer -= part;
    std::int32_t v = static_cast<std::int32_t>(row[h].get()) + part;
    row[h] = static_cast<std::int16_t>(v > kSekundenProStunde ? kSekundenProStunde : v);
    h = (h + 1) % 24;
    rest = kSekundenProStunde;
  }
}

void AuslastungBuchen(std::int32_t start, std::int32_t dauer) {
  RecFile f;
  tAuslastung a;
  StatistikOeffnen(f, LastUngName(), a);
  StundenBuchen(a.Stunden[0], start, dauer);
  StatistikSchreiben(f, a);
}

void SegmentBuchen() {
  std::int32_t start = SegmentBeginn >= 0 ? SegmentBeginn : ParseHHMMSS(AnrufStart);
  if (!TauschModus) AuslastungBuchen(start, DauerSekunden(ElapsedText()));
  SegmentBeginn = SecondsNow();
}

void AnrufEnde(const Text& reason, std::uint8_t keepRunning) { AnrufEndeProc(reason, keepRunning); }

void LogUserName(std::int16_t n) {
  Text name = n == kGastNr ? Text("Gast") : BenutzerName(n, NamensBreite);
  TxWrite(CallLogText, PadLeft(name, NamensBreite));
  TxFlush(CallLogText);
  if (DirectShowLogin && !UeberDirektPort())
    DirectPortSend(TodayText() + " " + NowText() + " " + name);
}

void AnrufEndeAblauf(const Text& reason, std::uint8_t keepRunning) {
  TxWrite(CallLogText, " " + reason + " ");
  bool direkt = UeberDirektPort();
  if (OnLine) {
    HangUpAll();
    ModemStatusReport();
    if (ScreenSaved) RestoreScreen();
    OnLine = false;
  } else {
    if (!TauschModus) TickDelay(2000);
    if (ScreenSaved) RestoreScreen();
  }
  if (InSprechstunde()) LocalBeep(500, 100);
  RunNachAnruf();
  WriteQuorVar();
  AnrufDauer = ElapsedText();
  TxWriteLn(CallLogText, " " + AnrufDauer);
  if (DirectShowLogin && !direkt) DirectPortSend(" " + reason + " " + AnrufDauer + "\r\n");
  TxFlush(CallLogText);
  if (CallLogFile.isOpen) {  // the call's line is on disk before anything else happens
    TxClose(CallLogFile);
    TxOpenAppend(CallLogFile, LogPath + "QCall.Log");
  }
  // Only the last part of the call is left to book: earlier parts were booked at their end.
  std::int32_t start = SegmentBeginn >= 0 ? SegmentBeginn : ParseHHMMSS(AnrufStart);
  SegmentBeginn = -1;
  if (!TauschModus) AuslastungBuchen(start, DauerSekunden(AnrufDauer));
  TauschLogin = 0;
  GastTauschLogin = 0;
  if (!keepRunning) AnrufFertig();
}

void AnrufFertig() {
  SegmentBeginn = -1;
  CloseUser();
  CloseMsgBase();
  TxClose(ProtInputText);
  CloseTrackedFiles();
  if (ExitEvent >= kEventErster && ExitEvent <= kEventLetzter) EventExit(ExitEvent);
  GotoRestart();
}

void OfflineStempel(int exitCode) {
  if (TauschModus) return;
  tOfflineStempel s;
  s.Sekunden = SecondsNow();
  s.ExitCode = static_cast<std::uint16_t>(exitCode);
  if (!WriteFileAtomic(OfflineTimName(),
                       std::string_view(reinterpret_cast<const char*>(&s), sizeof s)))
    return;
  // The file's date tells the next start how many midnights lie between: the box's clock, not
  // the host's, so that both readings come from the same clock.
  RecFile f;
  if (OpenFile(f, OfflineTimName(), ModeReadDenyNone, 1)) {
    platform::DosSetFTime(f.handle, UhrGepackt());
    CloseFile(f);
  }
}

void OfflineZeitBuchen() {
  if (TauschModus) return;
  RecFile off, tim;
  tOfflineZeit z;
  StatistikOeffnen(off, LastOffName(), z);
  bool timDa = FileExists(OfflineTimName()) &&
               OpenFile(tim, OfflineTimName(), ModeReadDenyWrite, 1);
  tOfflineStempel s;
  std::int32_t got = 0;
  if (!timDa || RecCount(tim) != static_cast<std::int32_t>(sizeof s) ||
      !ReadBlock(tim, 0, &s, sizeof s, got) || got != static_cast<std::int32_t>(sizeof s) ||
      s.Sekunden < 0 || s.Sekunden >= kSekundenProTag) {
    OfflineKaputt(off, tim, timDa);
    return;
  }
  std::uint32_t packed = 0;
  std::uint16_t stempelTag = platform::DosGetFTime(tim.handle, packed) ? TagVonGepackt(packed) : 0;
  CloseFile(tim);
  EraseFile(OfflineTimName());
  std::int32_t stop = s.Sekunden, jetzt = SecondsNow();
  std::int32_t luecke = jetzt - stop;
  bool buchen = true;
  if (stempelTag != 0) {
    // The stamp's date: the rows hold one day of hours, so a longer stop cannot be booked, nor
    // one that ends before it began (the clock was set back).
    std::int32_t tage = static_cast<std::int32_t>(Today()) - stempelTag;
    luecke += tage * kSekundenProTag;
    buchen = tage >= 0 && luecke >= 0 && luecke <= kSekundenProTag;
  } else if (luecke < 0) {
    luecke += kSekundenProTag;  // no date to go by: one midnight between stop and start
  }
  if (!buchen) {
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, NowText() + ": " + OfflineTimName() + " vom " + DateText(stempelTag) +
                               " " + SecsToClock(stop) + ": Offline-Zeit nicht gebucht");
    IoFatal(CloseFile(off));
    return;
  }
  StundenBuchen(z.Stunden[0], stop, luecke);
  StatistikSchreiben(off, z);
}

void WochenSysopWechsel() {
  if (!FileExists(WosyName())) return;
  TextFile f;
  Text line;
  if (ResetText(f, WosyName())) {
    ReadLnText(f, line);
    CloseText(f);
  }
  EraseFile(WosyName());
  line = TrimRight(LeftStr(line, 80));
  std::int16_t gefunden = 0;
  Text name;
  if (!line.empty() && line[0] == '#') {
    std::int32_t n = 0;
    if (ParseNumber(Trim(MidStr(line, 2)), n) && n >= 1 && n <= 32767) {
      tBen* b = GetULD(static_cast<std::int16_t>(n));
      if (b && UserOk(b) && b->Status == 'S' && b->Nummer == n) {
        gefunden = static_cast<std::int16_t>(n);
        name = b->Vorname.str() + " " + b->Nachname.str();
      }
    }
  } else if (!line.empty()) {
    Text gesucht = UpCaseStr(line);
    ResetUser();
    while (tBen* b = NextUser()) {
      if (b->Status != 'S') continue;
      if (UpCaseStr(b->Vorname.str() + " " + b->Nachname.str()) == gesucht) {
        gefunden = b->Nummer;
        name = b->Vorname.str() + " " + b->Nachname.str();
        break;
      }
    }
  }
  if (gefunden != 0) {
    TxWriteLn(CallLogText, "WochenSysop-Wechsel auf: " + NameCase(name));
    QuorVar.WochenSysop = gefunden;
    WriteQuorVar();
  } else {
    TxWriteLn(CallLogText, "WochenSysop-Wechsel auf: \"" + line + "\" ignoriert.");
  }
}

void EndeUnitInit() {
  gEnde = EndeState{};
  InitModule("q7ende");
  AnrufEndeProc = AnrufEndeAblauf;
  AddExitProc(StempelBeimEnde);
}

}  // namespace quor
