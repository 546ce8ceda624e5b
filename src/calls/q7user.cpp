#include "calls/q7user.h"

#include <cstring>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "calls/q7call.h"
#include "calls/q7ende.h"
#include "calls/q7event.h"
#include "calls/q7gruss.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7neulog.h"
#include "calls/q7utilg.h"
#include "files/q7prodec.h"
#include "files/q7xmodem.h"
#include "line/q7devio.h"
#include "line/q7edit.h"
#include "line/q7farben.h"
#include "line/q7hilftxt.h"
#include "line/q7menu.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "services/q7info.h"
#include "store/q7disk.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct UserState {
  Text AutoLogTab[kAutoLogZahl];
  std::uint8_t AutoEventTab[kAutoLogZahl] = {};
  bool NeuerUserErlaubt = true;
  bool FrontendAutoDL = false;
  std::int16_t MaxExceed = 5;
  std::int16_t SysopLoginZeit = 60;
  std::int16_t NeuLoginZeit = 5;
  bool PTWhatSysOpZeit = false;
  bool BeepNeuUser = false;
  bool Uuuaaah = true;
  bool SysOpPayWarn = false;
  Text SysopSprechstunde;
  Text AktUserName;
  Text Anrede;
  tErstLogin ErstLogin;
  std::uint8_t NamensBreite = 0;
  std::uint8_t GastTauschLogin = 0;
  std::uint8_t MultiTauschAktiv = 0;
  std::int16_t ZurueckPMs = 0;
  tLoginZustand LoginZustand;
  tUserHooks UserHooks;
};
UserState gUser;

}  // namespace

Text (&AutoLogTab)[kAutoLogZahl] = gUser.AutoLogTab;
std::uint8_t (&AutoEventTab)[kAutoLogZahl] = gUser.AutoEventTab;
bool& NeuerUserErlaubt = gUser.NeuerUserErlaubt;
bool& FrontendAutoDL = gUser.FrontendAutoDL;
std::int16_t& MaxExceed = gUser.MaxExceed;
std::int16_t& SysopLoginZeit = gUser.SysopLoginZeit;
std::int16_t& NeuLoginZeit = gUser.NeuLoginZeit;
bool& PTWhatSysOpZeit = gUser.PTWhatSysOpZeit;
bool& BeepNeuUser = gUser.BeepNeuUser;
bool& Uuuaaah = gUser.Uuuaaah;
bool& SysOpPayWarn = gUser.SysOpPayWarn;
Text& SysopSprechstunde = gUser.SysopSprechstunde;
Text& AktUserName = gUser.AktUserName;
Text& Anrede = gUser.Anrede;
tErstLogin& ErstLogin = gUser.ErstLogin;
std::uint8_t& NamensBreite = gUser.NamensBreite;
std::uint8_t& GastTauschLogin = gUser.GastTauschLogin;
std::uint8_t& MultiTauschAktiv = gUser.MultiTauschAktiv;
std::int16_t& ZurueckPMs = gUser.ZurueckPMs;
tLoginZustand& LoginZustand = gUser.LoginZustand;
tUserHooks& UserHooks = gUser.UserHooks;

namespace {

// What the line layer needs of the account: its page length, backspace mode and colours.
void WerteAbgeben(const tBen& u) {
  UserPageLength = u.Seitenlaenge;
  UserBackspaceErases = u.BackspaceLoescht;
  UserColours = u.Farben.get();
}

constexpr std::size_t kNameMax = 41, kVornameMax = 15, kAktNameMax = 41, kPasswordMax = 8;
constexpr int kVersuche = 5;
constexpr std::uint8_t kExitPatTw = 70;

tLoginZustand& Z() { return LoginZustand; }

void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = Text()) { TxWriteLn(CallerText, s); }
void Log(const Text& s) { TxWrite(CallLogText, s); }
void LogLn(const Text& s = Text()) { TxWriteLn(CallLogText, s); }
const Text kBell(1, ctl::BEL);

Text Blanks(std::size_t n) { return Text(n, ' '); }

// The next entries of the call's line begin under the first one.
Text Einrueckung() { return Blanks(ConnectText.size() + 18); }

// Overwrites a secret before its memory is given back.
void Wipe(Text& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

Text NamensText(const Text& vor, const Text& nach) { return NameCase(vor) + " " + NameCase(nach); }

// The width of the name field: a connect text of 33 characters or more leaves none, so the
// field never wraps round to a huge width.
std::uint8_t Breite(std::size_t connectLen) {
  return connectLen >= 33 ? 0 : static_cast<std::uint8_t>(33 - connectLen);
}

// The account is a pseudo login of a box or gateway: first name kind ("QUOR", "GATE") and the
// typed last name.
bool PseudoKonto(std::int16_t nr, const Text& art) {
  tBen* b = GetULD(nr);
  Z().gefunden = UserOk(b) && UpCaseStr(b->Nachname.str()) == Z().nachname &&
                 UpCaseStr(b->Vorname.str()) == art;
  if (!Z().gefunden) return false;
  Z().konto = *b;
  PasswordFrage();
  Z().passwordOk = PasswordPruefen(Z().konto, Z().password);
  return Z().passwordOk;
}

bool BoxLogin() {
  Text name = Z().nachname;
  int box = BoxNummer(name, 8);
  if (box == 0) {
    Z().gefunden = false;
    return false;
  }
  return PseudoKonto(static_cast<std::int16_t>(kBoxNrBasis - box), "QUOR");
}

bool GateLogin() {
  for (const tGate& g : GateTab) {
    if (g.Code == 0) break;
    if (UpCaseStr(g.Name.str()) != Z().nachname) continue;
    if (g.Code < -2) return PseudoKonto(static_cast<std::int16_t>(g.Code.get()), "GATE");
    break;
  }
  Z().gefunden = false;
  return false;
}

Text Teil(const Text& s, bool vorne) {
  std::size_t p = Z().blank;
  if (p == Text::npos || p >= s.size()) return vorne ? Trim(s) : Text();
  return Trim(vorne ? s.substr(0, p) : s.substr(p + 1));
}

// The user index from user 1: the first entry (not deleted) whose names match; 0 when none.
std::int32_t IndexSuchen(const Text& vor, const Text& nach) {
  for (std::int32_t n = 1;; ++n) {
    const tBenIdx* e = GetUserIdx(n);
    if (e == nullptr) return 0;
    if (e->Status == 'X') continue;
    if (NameMatches(UpCaseStr(e->Vorname.str()), vor) &&
        NameMatches(UpCaseStr(e->Nachname.str()), nach))
      return n;
  }
}

bool NamenSuchen() {
  bool gefragt = false;
  Z().gefunden = false;
  for (const Text& v : Z().varianten) {
    if (v.empty()) continue;
    Text vor = Teil(v, true), nach = Teil(v, false);
    Z().gefunden = false;
    if ((!vor.empty() && vor.back() == '.') || (!nach.empty() && nach.back() == '.')) {
      Z().abgekuerzt = true;
      continue;
    }
    std::int32_t n = IndexSuchen(vor, nach);
    if (n == 0) continue;
    tBen* b = GetULD(static_cast<std::int16_t>(n));
    if (!UserOk(b)) continue;
    ++Z().treffer;
    Z().gefunden = true;
    Z().konto = *b;
    if (!gefragt) {
      PasswordFrage();
      gefragt = true;
    }
    Z().passwordOk = PasswordPruefen(Z().konto, Z().password);
    if (Z().passwordOk) return true;
  }
  return false;
}

// Asks for the name until it is usable; false when the caller is a new user.
void NameFragen(bool exchange) {
  for (;;) {
    Out("Ihr Name      ");
    Text typed = InputLine(static_cast<int>(kNameMax));
    Z().variantenZahl = NamensVarianten(typed, false, Z().varianten);
    Z().name = LeftStr(UpCaseStr(typed), static_cast<int>(kNameMax));
    Z().abgekuerzt = false;
    if (Z().variantenZahl == 0) {
      OutLn();
      OutLn("Bitte keine illegalen Zeichen eingeben!" + kBell);
      OutLn();
      continue;
    }
    if (Z().name.empty()) {
      Z().neuUser = exchange ? true : !FrageJN("Sind Sie eingetragener Benutzer");
    }
    if (!exchange && Z().name == "?") HilfeName();
    if (!exchange && !Z().neuUser && Z().name.size() <= 3) continue;
    if (!Z().neuUser) {
      Z().blank = Z().name.find(' ');
      if (Z().blank != Text::npos) {
        Z().vorname = LeftStr(Trim(Z().name.substr(0, Z().blank)), static_cast<int>(kVornameMax));
        Z().nachname = LeftStr(Trim(Z().name.substr(Z().blank + 1)), static_cast<int>(kNameMax));
      } else {
        OutLn("Bitte \"Vorname Nachname\" eingeben!!!" + kBell);
        Z().vorname.clear();
        Z().nachname.clear();
      }
    }
    if (!exchange && !Z().neuUser && Z().vorname.size() + Z().nachname.size() <= 2) continue;
    return;
  }
}

// The trigger's exit: the modem stays connected while the batch file acts on the event.
[[noreturn]] void AutoEvent(int nr) {
  int code = AutoEventTab[nr];
  QuorVar.AutoEventModem = ModemNr;
  ModemHalten = true;
  LogLn();
  LogLn(">>> AutoEvent " + IntToStr(code) + " auf Modem " + IntToStr(ModemNr) + " ausgelöst."_cp);
  // Which entry fired, by its setting's name: the trigger text itself is a key.
  LogLn(">>> Auslöser: AutoLog"_cp + IntToStr(nr));
  TxFlush(CallLogText);
  EventExit(code);
}

// What is new to the caller counts from his last call; the account then holds the call's first
// login (stamped now on the first) as its last call.
void AnrufStempeln(tBen& k, bool ersterLogin) {
  NeuSeitTag = static_cast<std::int16_t>(k.LetzterAnruf.get());
  NeuSeitZeit = static_cast<std::int16_t>(k.LetzteMinute.get());
  if (ersterLogin) {
    ErstLogin.Tag = Today();
    ErstLogin.Minute = MinutesNow();
    ErstLogin.Sekunde = static_cast<std::uint8_t>(SecondNow());
  }
  k.LetzterAnruf = ErstLogin.Tag;
  k.LetzteMinute = ErstLogin.Minute;
  k.LetzteSekunde = ErstLogin.Sekunde;
}

void Uebernehmen(bool reLogin) {
  tBen& k = Z().konto;
  AktUserName = LeftStr(NameCase(k.Vorname.str() + " " + k.Nachname.str()), static_cast<int>(kAktNameMax));
  Begruessung(k, reLogin);
  AnrufStempeln(k, !reLogin);
  k.Baud = OnLine ? CurrentBaud : 0;
  k.SpeedAlt = 0;
  IstSysop = k.Status == 'S';
  LineDelay = k.Verzoegerung;
  RestzeitZeigen = k.RestzeitAnzeigen;
  MenueHilfe = k.MenueHilfe;
  *AktUser = k;
  UserBuf = k;
  PutUL();
  if (TauschLogin) AktUser->Seitenlaenge = 0;
  WerteAbgeben(*AktUser);
  MittSuch();
  if (AktUser->Nummer > 0) PersProgNeu();
}

void GastEinrichten(bool reLogin) {
  tBen& u = *AktUser;
  AktUserName = "Gast";
  u.Zeilenlaenge = 80;
  u.Zahler = 0;
  u.Anrufe = 1;
  u.UmlautSatz = 0;
  u.MenueHilfe = 1;
  u.Seitenlaenge = 23;
  u.Geschlecht = 'M';
  u.ListSortierung = 128;
  WerteAbgeben(u);
  PagingReset();
  UmlautSatz = 0;
  u.Leser.clear();
  u.Mitglied.clear();
  if (TauschLogin) return;
  GastInfo(UserHooks.gastDownload ? UserHooks.gastDownload() : false);
  if (UserHooks.autoGruppen) UserHooks.autoGruppen(u);
  if ((NeuerUserErlaubt || !OnLine) && FrageJN("Wollen Sie sich jetzt als Benutzer eintragen") &&
      UserHooks.neuLogin)
    UserHooks.neuLogin(reLogin);
}

void PMsZaehlen(std::int16_t nr) {
  NeuePMs = 0;
  ZurueckPMs = 0;
  ResPar('P');
  while (tPar* p = NextPar()) {
    if (!ParOk(p) || p->Empfaenger != nr) continue;
    if (p->Zustand == 'N') ++NeuePMs;
    else if (p->Zustand == 'Z') ++ZurueckPMs;
  }
}

}  // namespace

Text AnredeVon(char geschlecht, const Text& other) {
  if (geschlecht == 'M') return "Herr";
  if (geschlecht == 'W') return "Frau";
  return other;
}

void LoginDialog(bool reLogin) {
  IstSysop = false;
  OutLn();
  UmlautSatz = 2;
  CheckUser(reLogin);
  OutLn();
  if (AktUser->Nummer == kGastNr) GastEinrichten(reLogin);
  tBen& u = *AktUser;
  AktUserNr = u.Nummer;
  LineDelay = u.Verzoegerung;
  WerteAbgeben(u);
  SetEmulation(u.Terminal < kEmulationCount ? u.Terminal : 0);
  FarbenAnwenden();
  PagingReset();
  if (UserHooks.xmCrc) UserHooks.xmCrc(u.XmodemCrc);
  UmlautSatz = OnLine ? (u.UmlautSatz & 7) : 2;
  MenueHilfe = u.MenueHilfe;
  if (AktUserNr == kGastNr) LogUserName(kGastNr);
  LoginZeitLimit(reLogin);
  WriteExternCfg();
}

void CheckUser(bool reLogin) {
  PushStatus("CheckUser");
  LoginZustand = tLoginZustand{};
  Z().nurSysops = SperrDatei();
  NamensBreite = Breite(ConnectText.size());
  GastTauschLogin = 0;
  int antwort = JNFrage();
  if (antwort == kAntwortJ) {
    Z().gefunden = CheckEinloggen(false);
  } else if (antwort == kAntwortN) {
    Z().gefunden = false;
  } else if (antwort == kAutoMultiTausch || antwort == kAutoQuorTausch) {
    TauschLogin = 1;
    MultiTauschAktiv = antwort == kAutoMultiTausch;
    Z().gefunden = CheckEinloggen(true);
    if (!Z().gefunden) AnrufEnde("Bad-Tausch", 0);
  } else if (antwort == kAutoGastTausch) {
    if (!GastTauschErlaubt) AnrufEnde("Bad-Tausch", 0);
    TauschLogin = 1;
    GastTauschLogin = 1;
  } else {
    AutoEvent(antwort);
  }
  if (Z().nurSysops && !(Z().gefunden && Z().konto.Status == 'S')) {
    OutLn("Sie sind aber kein Sysop! Tschüß!"_cp + kBell + kBell);
    AnrufAbbruch("Sperr");
  }
  if (Z().gefunden) Uebernehmen(reLogin);
  PopStatus();
}

bool SperrDatei() {
  if (!FileExists(QuorPath + "qSperr.Inf")) return false;
  OutLn();
  ShowTextFile(QuorPath + "qSperr.Inf");
  OutLn();
  OutLn("Zur Zeit ist die QUOR nur für Sysops zugänglich!"_cp + kBell + kBell);
  OutLn();
  return true;
}

int JNFrage() {
  PushStatus("1.JN");
  int antwort = ' ';
  for (int mal = 0; mal < 3 && antwort == ' '; ++mal) {
    Out("Sind Sie eingetragener Benutzer? (J/N) ");
    TxFlush(CallerText);
    SetTimeout(10);
    while (!TimedOut()) {
      if (!CallerKeyPressed()) {
        ReleaseSlice();
        continue;
      }
      antwort = AutoLogSuchen();
      if (antwort != ' ') break;
      SetTimeout(10);
    }
    if (antwort == ' ') OutLn(kBell + kBell + kBell);
  }
  if (antwort == ' ') {
    OutLn();
    OutLn("Sie hatten 30 Sekunden Zeit, \"J\" oder \"N\" zu tippen! Tschüß!"_cp);
    TxFlush(CallerText);
    LogLn("1.JN-TO");
    TxFlush(CallLogText);
    if (OnLine) {
      HangUpAll();
      // The line is down: the next wait must not take it for a caller.
      OnLine = false;
    } else {
      TickDelay(2000);
      RestoreScreen();
    }
    PopStatus();
    AnrufFertig();
  }
  if (antwort == kAntwortJ || antwort == kAntwortN) {
    OutLn(Text(1, static_cast<char>(antwort)));
    KeyTrail = Text(1, static_cast<char>(antwort));
  }
  PopStatus();
  return antwort;
}

int AutoLogSuchen() {
  unsigned char c = CallerReadKey();
  Text& r = Z().empfangen;
  if (r.size() < kMaxText) r.push_back(static_cast<char>(c));
  for (int i = 0; i < kAutoLogZahl; ++i)
    if (!AutoLogTab[i].empty() && r.find(AutoLogTab[i]) != Text::npos) return i;
  if (r.size() > 100) r.erase(0, 50);
  unsigned char u = UpCaseChar(c);
  return u == 'J' || u == 'N' ? u : ' ';
}

bool CheckEinloggen(bool exchange) {
  PushStatus("CheckEinloggen");
  tLoginZustand& z = Z();
  z.tausch = exchange;
  z.versuch = 1;
  z.gefunden = false;
  z.neuUser = false;
  z.abgekuerzt = false;
  z.falschePasswords = 0;
  bool erfolg = false;
  do {
    OutLn();
    if (!z.gefunden) {
      NameFragen(exchange);
      if (z.neuUser) {
        PopStatus();
        return false;
      }
    }
    z.treffer = 0;
    z.passwordOk = false;
    if (z.vorname == "QUOR") erfolg = BoxLogin();
    else if (z.vorname == "GATE") erfolg = GateLogin();
    else erfolg = NamenSuchen();
    ++z.versuch;
    OutLn();
    if (!erfolg) {
      if (z.gefunden || z.treffer == 1) {
        OutLn("Falsches Password! " + kBell);
        ++z.falschePasswords;
      } else if (z.abgekuerzt) {
        OutLn("Bitte geben Sie Ihren vollen Benutzernamen an!" + kBell);
      } else {
        OutLn("Sie sind kein QUOR-Benutzer, " + NamensText(z.vorname, z.nachname) + "!" + kBell);
      }
    }
  } while (!exchange && !erfolg && z.versuch <= kVersuche);
  Wipe(z.password);
  if (!erfolg && (z.gefunden || z.treffer > 0)) HackMeldung();
  PopStatus();
  return erfolg;
}

void PasswordFrage() {
  for (;;) {
    Wipe(Z().password);
    Out("Ihr Password  ");
    Z().password = LeftStr(InputHidden(static_cast<int>(kPasswordMax)), static_cast<int>(kPasswordMax));
    if (Z().tausch || Z().neuUser) return;
    if (Z().password == "?") {
      HilfePassword();
      continue;
    }
    if (Z().password.empty()) continue;
    return;
  }
}

void HackMeldung() {
  const tLoginZustand& z = Z();
  Text name = NamensText(z.vorname, z.nachname);
  Log(PadLeft(name, NamensBreite) + ": HACK? ");
  LogLn();
  Log(Einrueckung());
  TxFlush(CallLogText);
  CallHooks.notify("Quor", "HACK?", z.vorname + " " + z.nachname,
                   "Gerade versuchte sich jemand vergeblich unter diesem Namen einzuloggen");
  CallHooks.notify("Quor", "HACK?", "Sysop",
                   name + " - falsche Passwörter: "_cp + IntToStr(z.falschePasswords));
}

void AutoLogin(std::int16_t nr) {
  Aufgelegt = true;
  OnLine = false;
  tBen* b = GetULD(nr);
  if (nr == kGastNr || !UserOk(b)) {
    AnrufAbbruch("BadAutoLogin");
    return;
  }
  tBen k = *b;
  SetStartTime();
  SetAnrufStart();
  AnrufStart = AnrufZeit;
  DtrForCalls(false);
  OffHookAll();
  CurrentBaud = MaxBaud;
  ConnectText = "AUTO";
  Log(PadLeft(IntToStr(static_cast<std::int32_t>(QuorVar.AnrufeGesamt.get() + 1)), 6) + ") " +
      AnrufZeit + " AUTO ");
  AktUserName = LeftStr(NameCase(k.Vorname.str() + " " + k.Nachname.str()), static_cast<int>(kAktNameMax));
  NamensBreite = Breite(ConnectText.size());
  LogUserName(nr);
  LineDelay = 0;
  SetEmulation(0);
  PagingReset();
  ProtInput = 0;
  Anrede = AnredeVon(k.Geschlecht, "Prog");
  UmlautSatz = k.UmlautSatz & 7;
  k.Anrufe = static_cast<std::uint16_t>(k.Anrufe.get() + 1);
  AnrufStempeln(k, true);
  k.Baud = 0;
  k.SpeedAlt = 0;
  IstSysop = k.Status == 'S';
  RestzeitZeigen = k.RestzeitAnzeigen;
  MenueHilfe = k.MenueHilfe;
  *AktUser = k;
  UserBuf = k;
  PutUL();
  AktUser->Seitenlaenge = 0;
  WerteAbgeben(*AktUser);
  KeyTrail = "<AutoLogin>";
  PMsZaehlen(nr);
  AktUserNr = nr;
  TimeWarned = 0;
  ZeitLimit = 60;
  Text schnitt = EventSchnitt(MinutenBisEvent(EventText));
  if (!schnitt.empty()) OutLn(schnitt);
  Log(" C:" + PadLeft(IntToStr(k.Anrufe.get()), 4) + (IstZahler() ? "$" : " ") + " T:" +
      PadLeft(IntToStr(ZeitLimit), 2) + " ");
  TxFlush(CallLogText);
  SaveScreen();
  OutLn();
}

bool NeuEinloggen() {
  OutLn();
  if (!NurZahler(8) || !FrageJN("Neu einloggen")) return false;
  LogLn(" " + AnrufDauer);
  Log(Einrueckung());
  TxFlush(CallLogText);
  AnrufDatum = TodayText();
  AnrufZeit = NowText();
  RunNachAnruf();
  std::memset(static_cast<void*>(AktUser), 0, sizeof(tBen));
  AktUser->Status = ' ';
  AktUser->Nummer = 0;
  AktUser->Mitglied.clear();
  AktUser->Zahler = 0;
  WerteAbgeben(*AktUser);
  AktUserNr = 0;
  IstSysop = false;
  return true;
}

void UserUnitInit() {
  gUser = UserState{};
  InitModule("q7user");
  UserHooks.gastDownload = GastDownloadErlaubt;
  UserHooks.neuLogin = NeuLogin;
  UserHooks.autoGruppen = AutoGruppen;
  UserHooks.xmCrc = XmCrcSetzen;
  AutoLogTab[kAutoMultiTausch] = "MultiTausch";
  AutoLogTab[kAutoQuorTausch] = "QuorTausch";
  AutoLogTab[kAutoGastTausch] = "GastTausch";
  // The event trigger of front-end programs: a setting, so that a box can change or drop it.
  ConfigString(AutoLogTab[kAutoErstesEvent], kAutoLogMax, "AutoLog3", "p@t.w");
  AutoEventTab[kAutoErstesEvent] = kExitPatTw;
  for (int i = 4; i < kAutoLogZahl; ++i) {
    ConfigString(AutoLogTab[i], kAutoLogMax, "AutoLog" + IntToStr(i), "");
    std::uint16_t code = ConfigWord("AutoEvent" + IntToStr(i), 0);
    AutoEventTab[i] = static_cast<std::uint8_t>(code > 255 ? 255 : code);
  }
  NeuerUserErlaubt = ConfigBoolean("NeuerUserErlaubt", true);
  FrontendAutoDL = ConfigBoolean("FrontendAutoDL", false);
  MaxExceed = ConfigInteger("MaxExceed", 5);
  SysopLoginZeit = ConfigInteger("SysopLoginZeit", 60);
  NeuLoginZeit = ConfigInteger("NeuLoginZeit", 5);
  PTWhatSysOpZeit = ConfigBoolean("PTWhatSysOpZeit", false);
  BeepNeuUser = ConfigBoolean("BeepNeuUser", false);
  Uuuaaah = ConfigBoolean("Uuuaaah", true);
  SysOpPayWarn = ConfigBoolean("SysOpPayWarn", false);
  ConfigString(SysopSprechstunde, 13, "SysopSprechstunde", "00:00-23:59");
  SprechstundeSetzen(SysopSprechstunde);
}

}  // namespace quor
