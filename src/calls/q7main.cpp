/*
 * Drives the program from start to exit and each call from waiting to farewell. ProgrammRahmen
 * runs a body such as ProgrammLauf and turns the exceptions that end it into an exit code;
 * ProgrammLauf starts up once and then repeats AnrufSchleife, with RestartCall leading back to the
 * next call. Within a call, control goes from reset, wait and banner to the login, then alternates
 * between main menu or exchange and a new login. The state lies in gMain and in the record behind
 * AktUser, which AnrufReset must allocate before a call uses it.
 */
#include "calls/q7main.h"

#include <cstdio>
#include <cstring>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "calls/q7call.h"
#include "calls/q7ende.h"
#include "calls/q7event.h"
#include "calls/q7user.h"
#include "calls/q7utilg.h"
#include "exchange/q7tausch.h"
#include "files/q7front.h"
#include "files/q7proneu.h"
#include "line/q7devio.h"
#include "line/q7edit.h"
#include "line/q7farben.h"
#include "line/q7menu.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7reject.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7lesen.h"
#include "messages/q7grpvrw.h"
#include "messages/q7utilt.h"
#include "services/q7hilfe.h"
#include "services/q7locinf.h"
#include "services/q7meter.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "platform/progfile.h"
#include "platform/waiter.h"
#include "services/q7sysop.h"
#include "services/q7chat.h"
#include "services/q7info.h"
#include "store/q7disk.h"
#include "store/q7msgidx.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "services/q7usrlis.h"

namespace quor {

namespace {

struct MainState {
  std::int16_t AktUserNr = 0;
  std::int16_t NeuePMs = 0;
  Text AnrufStart;
  std::int16_t NeuSeitTag = 0;
  std::int16_t NeuSeitZeit = 0;
  std::uint16_t ReloginZahl = 0;
  std::uint8_t ReloginFlag = 0;
  std::int16_t ExitEvent = 0;
  std::uint8_t TauschLogin = 0;
  std::int16_t SpruchZaehler = 0;
  Text VersionText;
  Text StartVerzeichnis;
  Text ProgrammKennung = "Util";
  bool ErsterDurchlauf = true;
  Text QuorHeader;
  Text AbschiedsText;
  bool SpruchDesTages = true;
  std::uint16_t MaxRelogins = 0;
};
MainState gMain;

}  // namespace

std::int16_t& AktUserNr = gMain.AktUserNr;
std::int16_t& NeuePMs = gMain.NeuePMs;
Text& AnrufStart = gMain.AnrufStart;
std::int16_t& NeuSeitTag = gMain.NeuSeitTag;
std::int16_t& NeuSeitZeit = gMain.NeuSeitZeit;
std::uint16_t& ReloginZahl = gMain.ReloginZahl;
std::uint8_t& ReloginFlag = gMain.ReloginFlag;
std::int16_t& ExitEvent = gMain.ExitEvent;
std::uint8_t& TauschLogin = gMain.TauschLogin;
std::int16_t& SpruchZaehler = gMain.SpruchZaehler;
Text& VersionText = gMain.VersionText;
Text& StartVerzeichnis = gMain.StartVerzeichnis;
Text& ProgrammKennung = gMain.ProgrammKennung;
bool& ErsterDurchlauf = gMain.ErsterDurchlauf;
Text& QuorHeader = gMain.QuorHeader;
Text& AbschiedsText = gMain.AbschiedsText;
bool& SpruchDesTages = gMain.SpruchDesTages;
std::uint16_t& MaxRelogins = gMain.MaxRelogins;

namespace {

// Needs an allocated record: InitMain leaves AktUser null until AnrufReset has called
// AllocAktUser.
tBen& User() { return *AktUser; }

// The date and time of the program file's last change, "DD.MM.YY HH:MM".
Text ProgrammDatum() {
  platform::LocalTime tm{};
  // If the file's time cannot be read, the current time stands in, so the version line has a date
  // in either case.
  if (!platform::HostFileTime(ParamStr(0), tm)) tm = platform::LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d %02d:%02d", tm.day, tm.month, tm.year % 100,
                tm.hour, tm.minute);
  return buf;
}

// An exchange login: one exchange, then the call ends, unless a paying partner of a multiple
// exchange may log in for the next one in the same call (it returns then).
void TauschAnruf() {
  TauschSitzung();
  // NurZahler is asked only when multiple exchange is active; if either condition fails, the call
  // ends here.
  if (!(MultiTauschAktiv && NurZahler(8))) {
    AnrufAbschied(true);
    AnrufAbbruch("Tausch-Ok");
  }
  // The duration has to be taken and the segments booked before SetAnrufStart moves the start of
  // the measured time.
  AnrufDauer = ElapsedText();
  TxWriteLn(CallLogText, " " + AnrufDauer);
  TxWrite(CallLogText, Text(ConnectText.size() + 18, ' '));  // the next entries line up below
  SegmentBuchen();
  SetAnrufStart();
  SetStartTime();
  // The after-call procedures run while the record still holds the partner who has just finished;
  // the wipe comes after them.
  RunNachAnruf();
  std::memset(static_cast<void*>(AktUser), 0, sizeof(tBen));
  tBen& u = User();
  // A blank, not the zero left by memset, is the status AnrufReset also gives a caller before
  // login.
  u.Status = ' ';
  u.Nummer = 0;
  u.Mitglied.clear();
  u.Zahler = false;
  // With the flag down, AnrufSchleife goes on to the main menu unless the next login raises it
  // again.
  TauschLogin = 0;
}

// Returns for a re-login; every other way out of the menu ends the call.
void Hauptmenue() {
  PushStatus("** Hauptmenü **"_cp);
  for (;;) {
    // The menu is rebuilt on every pass, so changed rights or a used-up login limit show at once.
    // The letters handled below must match those in brackets in HauptMenue.
    char key = MenueAuswahl(HauptMenue(AktuelleMenueSicht()));
    switch (key) {
      case 'S':
        SchlussFrage();
        break;
      case 'L':
        if (NeuEinloggen()) {
          // Leaving by return must undo the PushStatus above. The count of new messages belonged
          // to the previous user and is cleared, while ReloginZahl counts on for the whole call.
          PopStatus();
          NeuePMs = 0;
          ReloginFlag = 1;
          ++ReloginZahl;
          return;
        }
        break;
      case 'T':
        if (NurEingetragene()) TauschSitzung();
        break;
      case 'A':
        MittAbruf();
        break;
      case 'E':
        MittHinterl();
        break;
      case 'N':
        // The key is checked again here and does not rely on the menu having hidden the entry.
        if (IstSysop) {
          SysOpEingang();
          WriteExternCfg();
        }
        break;
      case 'P':
        ProgTeilMenue();
        break;
      case 'I':
        InfoMenue();
        break;
      case 'H':
        HilfsFunktionen();
        break;
      case 'Q':
        QuorMeterMenue();
        break;
      case 'X':
        ExternProgramme();
        break;
      case 'K':
        SysopRufen();
        break;
      case 'B':
        UserListMenue();
        break;
      case 'G':
        GruppenMenue();
        break;
      default:
        break;
    }
  }
}

// A call cut off by the end of the program leaves its line open; the start line goes below it.
bool CallLogEndsWithLine() {
  RecFile f;
  // The log is opened with records of one byte, so the last record is the last character. A log
  // that is absent, cannot be opened or is empty counts as complete, and no blank line is added.
  if (!OpenFile(f, LogPath + "QCall.Log", ModeReadDenyNone, 1)) return true;
  std::int32_t n = RecCount(f);
  char last = '\n';
  if (n > 0) ReadRec(f, n - 1, &last);
  CloseFile(f);
  return last == '\n';
}

// The net definition is loaded: the own box has its number.
bool NetzDa() { return OwnBoxNr != 0; }

// Replaces the first occurrence only: a second "$N" in the text stays as it is. Without a match
// the text comes back unchanged.
Text ErsetzeErstes(Text s, const Text& alt, const Text& neu) {
  std::size_t p = s.find(alt);
  if (p != Text::npos) s.replace(p, alt.size(), neu);
  return s;
}

bool EndeZeichen(const Text& s) {
  return !s.empty() && (s.back() == '.' || s.back() == '!' || s.back() == '?');
}

}  // namespace

void InitMain() {
  // This also sets ErsterDurchlauf again, so the next AnrufReset repeats the first-run steps. The
  // references above stay bound, since the struct is assigned in place.
  gMain = MainState{};
  InitModule("q7main");
  ConfigString(QuorHeader, 80, "QuorHeader", "");
  ConfigString(AbschiedsText, 80, "AbschiedsText", "Tschüß, $A $N."_cp);
  SpruchDesTages = ConfigBoolean("SpruchDesTages", true);
  MaxRelogins = ConfigWord("MaxRelogins", 0);
  if (AktUser != nullptr) ::operator delete(AktUser);
  AktUser = nullptr;
  ProgrammKennung = "QUOR " + Text(kVersion);
  // The hooks hand functions to the menu and the message numbering through pointers, so they must
  // be set before either makes use of them.
  MenuAbschiedHook = AnrufAbschied;
  MsgNumberHooks.boxNummer = BoxNummer;
  MsgNumberHooks.findMsgId = [](char kind, std::uint16_t serial, std::uint8_t box) {
    tMsgId id{};
    id.Serial = serial;
    id.Box = box;
    return FindMsgId(kind, id);
  };
  MsgNumberHooks.ownBoxName = [] { return OwnBoxName; };
}

// The exit code is that of the ProgramEnd or FatalError that left the body, or 0 if it simply
// returned. Only a fatal error or a premature restart makes the exit count as not orderly, which
// the exit procedures are told.
int ProgrammRahmen(void (*body)()) {
  int code = 0;
  bool orderly = true;
  try {
    body();
  } catch (const ProgramEnd& e) {
    code = e.code;
  } catch (const FatalError& e) {
    code = e.code;
    orderly = false;
    std::fprintf(stderr, "QUOR: Fehler %d\n%s", code, e.trace.c_str());
  } catch (const RestartCall&) {
    // A jump back before the restart point exists: the call ended while the program started.
    code = 88;
    orderly = false;
  }
  // Repeats RunExitProcs until it returns without an exception. The first fatal code is kept:
  // after a body failed with 5, an exit procedure failing with 101 does not change it. Further
  // requests to end or restart are swallowed, as the program is already ending.
  for (;;) {
    try {
      RunExitProcs(code, orderly);
      break;
    } catch (const FatalError& e) {  // an exit procedure failed: the rest still run
      if (orderly) code = e.code;
      orderly = false;
    } catch (const ProgramEnd&) {
    } catch (const RestartCall&) {
    }
  }
  std::fflush(stdout);
  return code;
}

// Has no normal way out: ProgramEnd and FatalError pass through to ProgrammRahmen. ProgrammStart
// stands outside the try, so a RestartCall thrown there is not taken for the next call and ends
// the program with 88.
void ProgrammLauf() {
  ProgrammStart();
  for (;;) {  // the restart point
    try {
      AnrufSchleife();
    } catch (const RestartCall&) {
    }
  }
}

void ProgrammStart() {
  CloseConfig();
  StartVerzeichnis = platform::CurrentDosDir();
  if (!CallLogEndsWithLine()) TxWriteLn(CallLogText);
  OfflineZeitBuchen();
  // A command-line exchange skips the event check, so a due event does not get in its way.
  if (!TauschModus) {
    int n = 0;
    if (EventFaellig(n)) EventExit(n);
  }
  ErstStart();
  KeepOpen = TauschModus;  // the command-line exchange keeps its data files open
  LoadNetz();
  MsgIndex();
  UserIndex();
}

// QANRUFER.DAT itself marks the first start: if it can be opened, nothing is written. Otherwise it
// is created with one line naming the day and time, and failing to create it is fatal.
void ErstStart() {
  TextDev f;
  Text name = QuorPath + "QANRUFER.DAT";
  if (TxOpenRead(f, name)) {
    TxClose(f);
    return;
  }
  if (!TxOpenRewrite(f, name)) Fatal(f.ioError ? 5 : 101);
  TxWriteLn(f, "QUOR" + (NetzDa() ? " " + OwnBoxName : Text()) + " wurde am " + TodayText() +
                   " um " + NowText() + " zum ersten Mal gestartet.");
  TxClose(f);
}

// Brings the shared state back to that of a caller not yet logged in, at the start of every
// AnrufSchleife. The block for the first pass runs once per program start and sets VersionText,
// which the banner needs.
void AnrufReset() {
  Aufgelegt = true;
  KeyTrail = "<nix>";
  if (ErsterDurchlauf) {
    // Cleared before the work below, so a restart out of this block does not run it a second time.
    ErsterDurchlauf = false;
    LoadScreenFile();
    OnLine = false;
    VersionText = Text(kVersion) + ", " + ProgrammDatum();
    if (!TauschModus) {
      TxWriteLn(CallLogText, "QUOR " + (NetzDa() ? OwnBoxName + " " : Text()) + "- V" +
                                 VersionText + " - Start " + TodayText() + " " + NowText());
      TxFlush(CallLogText);
    }
    WochenSysopWechsel();
  }
  SpruchZaehler = 0;
  HiddenInput = 0;
  PagingReset();
  SetAnrufStart();
  RestzeitZeigen = 0;
  UmlautSatz = 0;
  AbortFlag = 0;
  BreakFlag = 0;
  // Must come before User(), which dereferences the pointer.
  AllocAktUser();
  tBen& u = User();
  u.Status = ' ';
  u.Nummer = 0;
  u.Verzoegerung = 0;
  u.Terminal = 0;
  u.UmlautSatz = 0;
  u.MenueHilfe = 1;
  u.Mitglied.clear();
  UserPageLength = 0;
  UserBackspaceErases = false;
  UserColours = 0;
  AktUserNr = 0;
  NeuePMs = 0;
  BellCount = 0;
  QuorVar.EigeneBoxNr = OwnBoxNr;
  QuorVar.EigeneBoxName = OwnBoxName;
}

// Handles one call from reset to end; it does not return normally but is left by an exception.
// Several logins can follow one another in the inner loop without a new wait for a caller.
void AnrufSchleife() {
  ResetStatus();
  AnrufReset();
  ReloginFlag = 0;
  ReloginZahl = 0;
  ExitEvent = 0;

  // Runs once for a command-line exchange. LegalExitRequest is set before the login, so when the
  // end of the call leads back through the restart point, this block is skipped and EndProgram
  // below is reached, even if the login or the exchange broke off early.
  if (TauschModus && !LegalExitRequest) {
    ISDNRejectOn();
    TauschLogin = 1;
    LegalExitRequest = true;  // the next wait for a caller ends the program
    // This code is reported to the batch unless a later step replaces it.
    TauschExitCode = kTauschExitUser;
    // The host's command line is UTF-8.
    AutoLogin(CheckName(Utf8ToCp437(ParamStr(2) + " " + ParamStr(3)), false, false, false, false));
    TauschSitzung();
    AnrufAbbruch("Tausch-Ok");
  }

  // A command-line exchange tells the batch around it whether the outfile was returned.
  if (LegalExitRequest) EndProgram(TauschModus ? TauschExitCode : 0);
  WFC();
  SetAnrufStart();
  AnrufStart = AnrufZeit;
  // The default period for new entries starts six days back at time 0: if Heute is 1000, it begins
  // with day 994.
  NeuSeitTag = static_cast<std::int16_t>(Heute - 6);
  NeuSeitZeit = 0;
  LineDelay = 0;
  SetEmulation(0);
  PagingReset();
  HartesLimit = 10;
  ProtInput = 0;
  // Requests made while waiting end here, so none of them takes effect in the middle of the call
  // that now begins.
  LegalExitRequest = BreakInRequest = DosShellRequest = LocalLoginRequest = false;

  AnrufBanner();
  FrontendPruefen();
  // The argument is true only for the login that follows a return from the main menu; the first
  // login and the one after an exchange pass false.
  LoginDialog(false);
  for (;;) {
    if (TauschLogin) {
      TauschAnruf();
      FrontendPruefen();
      LoginDialog(false);
      continue;
    }
    Hauptmenue();
    FrontendPruefen();
    LoginDialog(true);
  }
}

void AnrufBanner() {
  TxWriteLn(CallerText);
  TxWriteLn(CallerText);
  if (OnLine) platform::SleepMs(1000);
  TxWriteLn(CallerText);
  TxWriteLn(CallerText);
  TxWriteLn(CallerText,
            "QUOR" + (NetzDa() ? " " + OwnBoxName : Text()) + " - Version " + VersionText);
  TxWriteLn(CallerText);
  TxWriteLn(CallerText, QuorHeader);
  TxWriteLn(CallerText);
  TxWriteLn(CallerText, "Heute ist " + WeekdayName() + ", der " + TodayText() + ", es ist " +
                            NowText() + " Uhr.");
  TxWriteLn(CallerText);
  ShowTextFile(QuorPath + "QTITEL.DAT");
  if (SpruchDesTages) WortZumTag();
  TxFlush(CallerText);
}

void SchlussFrage() {
  TxWriteLn(CallerText);
  // The two questions work the opposite way round: with unread messages a yes goes back to the
  // menu, without them a no does. Only the other answer reaches the farewell.
  if (NeuePMs > 0) {
    TxWrite(CallerText, "Es gibt noch ");
    WriteCount(NeuePMs, "persönliche Mitteilung"_cp, "en");
    TxWriteLn(CallerText, " an Sie!");
    TxWriteLn(CallerText);
    if (FrageJN("Die wollen Sie sicher noch lesen")) return;
  } else if (!FrageJN("Wollen Sie wirklich aufhören"_cp)) {
    return;
  }
  // The farewell comes first because AnrufAbbruch ends the call and nothing after it would reach
  // the caller.
  AnrufAbschied(true);
  AnrufAbbruch("le");
}

// Also serves as MenuAbschiedHook, so it can be called from outside this sequence and checks
// AktUser for null before reading the record. It only writes the farewell; ending the call is left
// to the caller.
void AnrufAbschied(bool showEnd) {
  // No paging in the farewell; the user's page length comes back at its end.
  const std::uint8_t seite = UserPageLength;
  UserPageLength = 0;
  PagingReset();
  if (showEnd) {
    TxWriteLn(CallerText);
    ShowTextFile(QuorPath + "QENDE.DAT");
  }
  TxWriteLn(CallerText);
  AnrufDauer = ElapsedText();
  TxWriteLn(CallerText, "Ihr Anruf hat " + AnrufDauer + " Minuten gedauert.");
  TxWriteLn(CallerText);
  if (AktUser != nullptr && User().GebuehrAnzeigen) {
    GebuehrenRechner("Gebühren für diesen Anruf:"_cp, UseDtrH ? DisconnectWait : 0);
    TxWriteLn(CallerText);
  }
  // Names are read only for a logged-in user, that is with a user number other than 0 and a
  // record; otherwise AbschiedsZeile gets empty ones.
  bool drin = AktUserNr != 0 && AktUser != nullptr;
  TxWrite(CallerText, AbschiedsZeile(AbschiedsText, drin, drin ? User().Vorname.str() : Text(),
                                     drin ? User().Nachname.str() : Text(), Anrede));
  TxWriteLn(CallerText);
  TxWriteLn(CallerText);
  TxFlush(CallerText);
  UserPageLength = seite;
}

// For a logged-in Herr Meier, "Tschüß, $A $N." becomes "Tschüß, Herr Meier." and a text without
// placeholders or closing mark, such as "Bis dann", becomes "Bis dann, Herr Meier."; "Bis dann!"
// stays. Without a login there is no name to insert, so a text with placeholders, or one lacking a
// closing mark, gives way to "Bis bald."
Text AbschiedsZeile(const Text& text, bool loggedIn, const Text& vorname, const Text& nachname,
                    const Text& anrede) {
  if (loggedIn) {
    Text t = ErsetzeErstes(text, "$V", NameCase(vorname));
    t = ErsetzeErstes(t, "$N", NameCase(nachname));
    t = ErsetzeErstes(t, "$A", anrede);
    if (t.size() == text.size() && !EndeZeichen(t)) t += ", " + anrede + " " + NameCase(nachname) + ".";
    return t;
  }
  bool platzhalter = text.find("$V") != Text::npos || text.find("$N") != Text::npos ||
                     text.find("$A") != Text::npos;
  return !platzhalter && EndeZeichen(text) ? text : Text("Bis bald.");
}

// Appends at the end whichever node NachAnrufListe points to, then leaves the pointer on the new
// node. The procedures thus run in the order of their registration.
void AddNachAnruf(NachAnrufProc p) {
  auto* node = new tNachAnruf{};
  if (NachAnrufListe != nullptr) {
    tNachAnruf* last = NachAnrufListe;
    while (last->next != nullptr) last = last->next;
    last->next = node;
    node->prev = last;
  }
  node->proc = p;
  NachAnrufListe = node;
}

void RunNachAnruf() {
  if (NachAnrufListe == nullptr) return;
  // The pointer may stand on any node, so the walk goes back to the first one before running
  // forward.
  tNachAnruf* n = NachAnrufListe;
  while (n->prev != nullptr) n = n->prev;
  for (;;) {
    if (n->proc != nullptr) n->proc();
    // The successor is read after the procedure has run, so one that it appends is still run in
    // this pass.
    if (n->next == nullptr) break;
    n = n->next;
  }
  NachAnrufListe = n;
}

// Gathers the global state into one value, so that HauptMenue depends on its argument alone.
tHauptMenueSicht AktuelleMenueSicht() {
  tHauptMenueSicht s;
  s.trenner = MenueTrenner;
  s.garKeinChat = GarKeinChat;
  s.istSysop = IstSysop;
  s.meterErlaubt = MeterErlaubt();
  s.externSichtbar = ExternSichtbar();
  s.userListErlaubt = UserListErlaubt();
  s.maxRelogins = MaxRelogins;
  s.reloginZahl = ReloginZahl;
  return s;
}

// The first entry is the title; "--" entries are separators and appear only if s.trenner is set.
std::vector<Text> HauptMenue(const tHauptMenueSicht& s) {
  std::vector<Text> m{"Hauptmenü"_cp};
  auto sep = [&](bool when) {
    if (s.trenner && when) m.push_back("--");
  };
  m.push_back("(I)nformationen und Hilfe");
  m.push_back("(H)ilfsfunktionen");
  if (!s.garKeinChat) m.push_back("(K)ommunikation mit SysOp");
  sep(true);
  m.push_back("Mitteilungen (A)brufen");
  m.push_back("Mitteilungen (E)ingeben");
  m.push_back("Quor(T)ausch");
  m.push_back("(G)ruppenverwaltung");
  bool b = s.userListErlaubt || s.istSysop, q = s.meterErlaubt || s.istSysop;
  // A separator is added only if its group has an entry, otherwise two would stand next to each
  // other; the one after the external and sysop entries follows the same rule.
  sep(b || q);
  if (b) m.push_back("(B)enutzerliste");
  if (q) m.push_back("(Q)uorMeter");
  sep(true);
  m.push_back("(P)rogrammteil");
  sep(true);
  bool x = s.externSichtbar, n = s.istSysop;
  if (x) m.push_back("E(X)terne Programme");
  if (n) m.push_back("(N)ur für SysOps"_cp);
  sep(x || n);
  // A limit of 0 means no limit. With 3, the entry is offered while 0, 1 or 2 new logins have been
  // made and disappears after the third.
  if (s.maxRelogins == 0 || s.reloginZahl < s.maxRelogins) m.push_back("Neu ein(L)oggen");
  m.push_back("(S)chluß"_cp);
  return m;
}

}  // namespace quor
