#include "calls/q7neulog.h"

#include <algorithm>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "calls/q7ende.h"
#include "calls/q7logzeit.h"
#include "calls/q7user.h"
#include "line/q7devio.h"
#include "line/q7farben.h"
#include "line/q7hilftxt.h"
#include "line/q7menu.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "store/q7grplo.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct NeuLoginState {
  tBen NeuUser{};
  Text NeuVarianten[kUmlautSatzCount];
  tFrontendHooks FrontendHooks;
};
NeuLoginState gNeu;

}  // namespace

tBen& NeuUser = gNeu.NeuUser;
Text (&NeuVarianten)[kUmlautSatzCount] = gNeu.NeuVarianten;
tFrontendHooks& FrontendHooks = gNeu.FrontendHooks;

namespace {

constexpr std::size_t kGrataZeile = 80, kMistZeile = 128, kKeyMax = 20;
constexpr int kVornameMax = 15, kNachnameMax = 25, kPasswordMax = 8;
const Text kBell(1, ctl::BEL);
const Text kTitel(1, '\x1c'), kText(1, '\x1d'), kCls(1, '\x12');

void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = Text()) { TxWriteLn(CallerText, s); }
void Zeilen(std::initializer_list<Text> zeilen) {
  for (const Text& z : zeilen) OutLn(z);
}

// Overwrites a secret when it goes out of scope, however the call ends.
struct Geheim {
  Text text;
  void Wipe() {
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
  }
  ~Geheim() { Wipe(); }
};

// One entry of a name list: the two patterns (trimmed, so that blanks before a comment or key
// refuse nobody by accident) and the key; false for a line without a blank.
bool Eintrag(Text line, std::size_t maxLen, bool mitKey, Text& vor, Text& nach, Text& key) {
  line = UpCaseStr(LeftStr(line, static_cast<int>(maxLen)));
  if (std::size_t p = line.find(';'); p != Text::npos) line.erase(p);
  key.clear();
  if (mitKey) {
    if (std::size_t p = line.find(':'); p != Text::npos) {
      key = line.substr(p + 1);
      line.erase(p);
    }
  }
  line = Trim(line);
  std::size_t blank = line.find(' ');
  if (blank == Text::npos) return false;
  vor = line.substr(0, blank);
  nach = Trim(line.substr(blank + 1));
  return true;
}

// The first matching entry of a list file; its key in key.
bool InListe(const Text& file, std::size_t maxLen, bool mitKey, const Text& vorname,
             const Text& nachname, Text& key) {
  TextFile f;
  if (!ResetText(f, file)) return false;
  bool gefunden = false;
  Text line, vor, nach;
  while (!gefunden && ReadLnText(f, line))
    gefunden = Eintrag(line, maxLen, mitKey, vor, nach, key) && WildcardMatch(vor, vorname) &&
               WildcardMatch(nach, nachname);
  CloseText(f);
  return gefunden;
}

// The section "#" + key of NONGRATA.TXT to the caller; false when there is none.
bool Erklaerung(const Text& key) {
  TextFile f;
  if (key.empty() || !ResetText(f, QuorPath + "NONGRATA.TXT")) return false;
  bool drin = false, gezeigt = false;
  Text line;
  while (ReadLnText(f, line)) {
    line = LeftStr(line, static_cast<int>(kGrataZeile));
    if (!line.empty() && line[0] == '#') {
      if (drin) break;
      drin = Trim(UpCaseStr(line.substr(1))) == key;
      gezeigt = gezeigt || drin;
      continue;
    }
    if (drin) OutLn(line);
  }
  CloseText(f);
  return gezeigt;
}

// A name valid as typed: some umlaut set reads it, no blank, not empty.
bool NameGueltig(const Text& name) {
  bool ok = NamensVarianten(name, true, NeuVarianten) >= 1 && name.find(' ') == Text::npos &&
            CheckNotEmpty(name);
  if (!ok && !name.empty()) CheckNameChars(UpCaseStr(name), false);
  return ok;
}

Text NamensFrage(const char* prompt, int n) {
  for (;;) {
    Out(prompt);
    Text name = InputLine(n);
    if (NameGueltig(name) && UmlautFrage(name)) return name;
  }
}

bool Doppelt(const Text& vorname, const Text& nachname) {
  for (std::int32_t n = 1;; ++n) {
    const tBenIdx* e = GetUserIdx(n);
    if (e == nullptr) return false;
    if (e->Status != 'X' && NameMatches(UpCaseStr(e->Nachname.str()), nachname) &&
        NameMatches(UpCaseStr(e->Vorname.str()), vorname))
      return true;
  }
}

// Step 6: first and last name until they are confirmed, accepted and new.
void NameEingabe(Text& vorname, Text& nachname) {
  for (;;) {
    NeuUser.UmlautSatz = 0;
    OutLn();
    UmlautSatz = 2;
    vorname = NamensFrage("Ihr Vorname (max. 15 Zeichen)", kVornameMax);
    if (NeuUser.UmlautSatz > 0) {
      for (;;) {
        nachname = InputPromptMax("Ihr Nachname", kNachnameMax);
        if (CheckNotEmpty(nachname) && CheckNameChars(nachname, false)) break;
      }
    } else {
      nachname = NamensFrage("Ihr Nachname (max. 25 Zeichen)", kNachnameMax);
    }
    OutLn();
    if (!FrageJN("Ist " + NameCase(vorname + " " + nachname) + " richtig")) continue;
    if (CheckNonGrata(vorname, nachname, false))
      AnrufAbbruch("Mist-Name: " + vorname + " " + nachname);
    OutLn();
    if (!Doppelt(vorname, nachname)) return;
    OutLn(kBell + "Es gibt schon einen Benutzer mit diesem Namen, daher müssen Sie sich"_cp);
    Zeilen({"leider anders eintragen, z.B. indem Sie Ihren zweiten Vornamen verwenden,"_cp,
            "falls vorhanden. Setzen Sie sich ansonsten mit den Sysops in Verbindung,"_cp,
            "um eine Lösung zu finden."_cp});
    OutLn();
  }
}

// Step 7c: the password twice alike.
void PasswordWahl(Geheim& pw) {
  Geheim nochmal;
  for (;;) {
    for (;;) {
      pw.Wipe();
      Out("Ihr gewünschtes Password"_cp);
      pw.text = InputHidden(kPasswordMax);
      if (pw.text == "?") {
        HilfePasswordWahl();
        continue;
      }
      if (CheckNotEmpty(pw.text)) break;
    }
    do {
      nochmal.Wipe();
      Out("Zur Kontrolle noch einmal");
      nochmal.text = InputHidden(kPasswordMax);
      if (nochmal.text == "?") HilfePasswordWahl();
    } while (nochmal.text == "?");
    if (nochmal.text == pw.text) return;
  }
}

char Geschlecht() {
  for (;;) {
    char k = Auswahlfrage("Geschlecht: (M)ännlein oder (W)eiblein"_cp);
    if (k != ctl::ESC) return k;
  }
}

std::uint8_t Emulation() {
  std::uint8_t n = 0;
  while (!EmulationSuchen(Auswahlfrage(EmulationPrompt), n)) {
  }
  return n;
}

void Zusammenfassung(const tBen& u, const Text& vorname, const Text& nachname) {
  OutLn();
  OutLn("Benutzerdaten für:"_cp);
  OutLn();
  OutLn(Anrede + (u.Geschlecht == 'M' ? "n" : "") + " " + NameCase(vorname + " " + nachname));
  OutLn("OS:           " + u.Rechner.str());
  if (u.Alter != 0) OutLn("Alter :       " + IntToStr(u.Alter));
  if (!u.PLZ.str().empty()) OutLn("Wohnort:      " + u.PLZ.str() + " " + NameCase(u.Ort.str()));
  OutLn("Straße:       "_cp + NameCase(u.Strasse.str()));
  OutLn("Telefon:      " + u.Telefon.str());
  OutLn("Umlaute:      " + UmlautSatzName(u.UmlautSatz));
  OutLn("Terminal:     " + EmulationName(u.Terminal));
  OutLn();
  OutLn();
}

// Step 7: the data until the caller confirms them.
void DatenEingabe(const Text& vorname, const Text& nachname, Geheim& pw) {
  tBen& u = NeuUser;
  for (;;) {
    u.Vorname = vorname;
    u.Nachname = nachname;
    u.UmlautSatz = 0;
    UmlautSatz = 0;
    u.Geschlecht = Geschlecht();
    Anrede = AnredeVon(u.Geschlecht, Anrede);
    OutLn();
    PasswordWahl(pw);
    OutLn();
    OutLn();
    BetriebssystemWahl(u);
    OutLn();
    PersDatenFragen(u);
    OutLn();
    UmlautWahl(u);
    OutLn();
    OutLn("Als Terminal-Emulation empfehlen wir (A)NSI.");
    OutLn();
    u.Terminal = Emulation();
    u.Verzoegerung = 0;
    LineDelay = 0;
    u.XmodemCrc = true;
    if (UserHooks.xmCrc) UserHooks.xmCrc(true);
    u.MenueHilfe = 1;
    u.RestzeitAnzeigen = false;
    RestzeitZeigen = 0;
    Zusammenfassung(u, vorname, nachname);
    if (FrageJN("Alles richtig")) return;
  }
}

void Sichtbarkeit(tBen& u) {
  OutLn();
  Zeilen({"Sie können nun auswählen, ob Ihre Userdaten in den diversen Userlisten der"_cp,
          "QUOR anderen Usern angezeigt werden dürfen oder nicht. Für die Sysops sind"_cp,
          "diese Daten allerdings auf jeden Fall sichtbar, Gruppenchefs sehen Sie in"_cp,
          "Mitgliederlisten."_cp,
          "Diese Einstellung können Sie später jederzeit wieder durch Eingabe von"_cp,
          "(H)(B)(I) ändern."_cp});
  OutLn();
  u.Versteckt = !FrageJN("Userdaten in den Listen abrufbar machen");
}

// Step 10: the remaining fields, the password, the record stored and made the caller's.
void Eintragen(const Text& vorname, const Text& nachname, Geheim& pw) {
  tBen& u = NeuUser;
  AktUserName = LeftStr(NameCase(vorname + " " + nachname), 41);
  u.Status = 'N';
  u.Anrufe = 1;
  ErstLogin.Tag = Today();
  ErstLogin.Minute = MinutesNow();
  ErstLogin.Sekunde = static_cast<std::uint8_t>(SecondNow());
  u.LetzterAnruf = ErstLogin.Tag;
  u.LetzteMinute = ErstLogin.Minute;
  u.LetzteSekunde = ErstLogin.Sekunde;
  u.ErsterAnruf = ErstLogin.Tag;
  u.Baud = OnLine ? CurrentBaud : 0;
  u.SpeedAlt = 0;
  u.Zahler = false;
  u.Fachtitel = Text();
  u.Seitenlaenge = 24;
  u.Zeilenlaenge = 80;
  u.ListSortierung = 128;
  PasswordSetzen(u, pw.text);
  pw.Wipe();
  *AktUser = u;
  AppendUser(*AktUser);
  LogUserName(AktUser->Nummer);
}

void Willkommen() {
  OutLn(kTitel + "Herzlich willkommen in der QUOR " + OwnBoxName + "!" + kText);
  OutLn();
  if (!FrontendAutoDL || FrontendHooks.anzahl() <= 0) return;
  if (!ShowTextFile(InfoPath + "FRONTEND.INF"))
    Zeilen({"Um Mitteilungen bequem empfangen und versenden zu können,"_cp,
            "empfehlen wir dringend den Einsatz eines der folgenden Frontends."_cp,
            "Das Lesen und Schreiben ohne Frontend ist umständlich und"_cp,
            "- aufgrund der andauernden Telefonverbindung - unnötig teuer."_cp});
  char prot = FrontendHooks.prot();
  if (FrontendHooks.download(prot)) {
    AktUser->Protokoll = prot;
    UserBuf = *AktUser;
    PutUL();
    return;
  }
  OutLn();
  Zeilen({"Falls Sie Probleme mit dem Empfang hatten, wenden Sie sich bitte"_cp,
          "an die Sysops. Unter '(H)ilfsfunktionen - (F)rontend wählen'"_cp,
          "können Sie die Frontendauswahl jederzeit erneut aufrufen."_cp});
  OutLn();
  Out(kCls);
}

// A stored colour choice into the account, and into the user file for a user above 0.
void FarbenInsKonto(std::uint16_t farben) {
  if (AktUser == nullptr) return;
  AktUser->Farben = farben;
  if (AktUser->Nummer <= 0) return;
  if (GetULD(AktUser->Nummer) == nullptr) return;
  UserBuf = *AktUser;
  PutUL();
}

}  // namespace

bool CheckNonGrata(const Text& vorname, const Text& nachname, bool quiet) {
  Text key;
  if (InListe(QuorPath + "NONGRATA.DAT", kGrataZeile, true, vorname, nachname, key)) {
    if (!quiet && !Erklaerung(Trim(UpCaseStr(LeftStr(key, static_cast<int>(kKeyMax)))))) {
      OutLn();
      OutLn("Ein Eintrag unter diesem Namen ist nicht erwünscht."_cp);
      OutLn("Bitte setzen Sie sich ggf. mit den Sysops in Verbindung.");
    }
    return true;
  }
  bool mist = vorname.size() == 1 || nachname.size() == 1 || vorname == nachname ||
              InListe(QuorPath + "MISTUSER.DAT", kMistZeile, false, vorname, nachname, key);
  if (!mist) return false;
  if (!quiet) {
    OutLn();
    OutLn("Was soll der Mist?");
    OutLn("Wir wollen WIRKLICH nur richtige Namen!");
  }
  return true;
}

void AutoGruppen(tBen& rec) {
  ResetGrup();
  for (std::int16_t g = 1; !GrupEof(); ++g) {
    ReadNextGrup();
    if (AktGrup.Flags[gfDefault] || AktGrup.Flags[gfPflicht]) InclGrpSet(g, rec.Leser);
  }
  CloseGrup();
}

bool UmlautFrage(Text& name) {
  int satz = -1;
  int zahl = 0;
  for (const Text& v : NeuVarianten) zahl += v.empty() ? 0 : 1;
  if (zahl > 1) {
    OutLn();
    for (int i = 1; i < kUmlautSatzCount && satz < 0; ++i)
      if (!NeuVarianten[i].empty() &&
          FrageJN("Verwenden Sie " + UmlautSatzName(i) + " Umlaute"))
        satz = i;
    OutLn();
    if (satz < 0) {
      OutLn("Sorry - andere Umlaute kennt die QUOR nicht.");
      OutLn();
      return false;
    }
  } else {
    for (int i = 0; i < kUmlautSatzCount && satz < 0; ++i)
      if (!NeuVarianten[i].empty()) satz = i;
    if (satz < 0) return false;
  }
  if (satz > 0) {
    UmlautSatz = static_cast<std::uint8_t>(satz);
    NeuUser.UmlautSatz = static_cast<std::uint8_t>(satz);
  }
  name = NeuVarianten[satz];
  return true;
}

void PersDatenFragen(tBen& rec) {
  Zeilen({"Die folgenden Angaben zu Alter und Ort sind freiwillig."_cp,
          "Wir würden uns aber freuen, wenn sich alle vollständig eintragen."_cp, "Danke."_cp});
  OutLn();
  for (;;) {
    std::int16_t alter = InputInt("Wie alt sind Sie", 0);
    if (alter == 0 || (alter >= 10 && alter <= 98)) {
      rec.Alter = static_cast<std::uint8_t>(alter);
      break;
    }
    OutLn("Na, na, jetzt mal Ernst!");
    OutLn();
  }
  OutLn();
  Zeilen({"Bitte geben Sie nun das Land, in dem Sie wohnen, die Postleitzahl und den"_cp,
          "Wohnort selbst an. Für Deutschland bitte 'D' als Länderkennzeichen verwenden."_cp});
  OutLn();
  Text land = InputPromptMax("Länderkennzeichen (z.B. D, A, CH)"_cp, 3);
  int n = land.empty() ? 8 : 7 - static_cast<int>(land.size());
  Text plz;
  for (;;) {
    plz = InputPromptMax("Postleitzahl", n);
    if (plz.empty() || AllDigits(plz) ||
        FrageJN("Soll " + plz + " wirklich eine PostleitZAHL sein"))
      break;
  }
  Text voll = land.empty() ? plz : plz.empty() ? land : land + "-" + plz;
  rec.PLZ = LeftStr(UpCaseStr(voll), 8);
  rec.Ort = InputPromptMax("Ort", 20);
  OutLn();
  Zeilen({"Straße und Telefonnummer - falls Sie sie angeben - sind"_cp,
          "ausschließlich für die Sysops einsehbar. Anderen Benutzern"_cp,
          "werden diese Daten nie angezeigt."_cp});
  OutLn();
  rec.Strasse = InputPromptMax("Straße"_cp, 20);
  rec.Telefon = InputPromptMax("Telefon", 20);
}

void BetriebssystemWahl(tBen& rec) {
  Zeilen({"Wenn Sie eines der aufgeführten Betriebssysteme benutzen, geben Sie bitte"_cp,
          "die entsprechende Nummer ein, ansonsten 0 oder einfach <RETURN>."_cp,
          "Bitte seien Sie mit der genauen Bezeichnung nicht so pingelig, damit die"_cp,
          "Statistik nicht so umfangreich wird. Danke."_cp});
  OutLn();
  auto eintrag = [](int i) {
    return PadLeft(IntToStr(i + 1), 3) + ": " + BetriebssystemNamen[i];
  };
  for (int i = 0; i < kBetriebssysteme; i += 2) OutLn(eintrag(i) + "     " + eintrag(i + 1));
  OutLn();
  std::int16_t nr;
  do nr = InputInt("Ihr Betriebssystem", 0);
  while (nr > kBetriebssysteme);
  rec.Rechner = nr == 0 ? InputPromptMax("Ihr Betriebssystem", 10) : BetriebssystemNamen[nr - 1];
}

void UmlautWahl(tBen& rec) {
  OutLn();
  Zeilen({"Bitte geben Sie die Umlaut-Darstellung Ihres Rechners an."_cp,
          "Wenn Sie unsicher sind, wählen Sie zunächst \"(N)icht\" und probieren"_cp,
          "Sie die Einstellung nachher im (H)ilfsmenü (U)mlauterkennung aus."_cp});
  OutLn();
  std::uint8_t satz = 0;
  while (!UmlautSatzSuchen(Auswahlfrage(UmlautPrompt), satz)) {
  }
  UmlautSatz = satz;
  OutLn();
  if (satz != 0) {
    Zeilen({"Die Umlaute sollten so korrekt sein:"_cp, "  ae=ä, oe=ö, ue=ü, AE=Ä OE=Ö, UE=Ü, sz=ß"_cp});
    OutLn();
    if (!FrageJN("Stimmen die Umlaute so")) {
      OutLn();
      Zeilen({"OK, die Umlautwandlung wird erstmal abgeschaltet."_cp,
              "Bitte gleich per (H)ilfsfunktionen (U)mlauterkennung korrigieren."_cp});
      UmlautSatz = 0;
    }
  }
  rec.UmlautSatz = UmlautSatz;
}

void NeuLogin(bool reLogin) {
  NeuUser = tBen{};
  AutoGruppen(*AktUser);
  NeuUser.Leser = AktUser->Leser;
  MenueHilfe = 1;
  if (!reLogin) {
    ZeitLimit = std::max<std::int16_t>(LoginZeiten[ClockNow().hour % 24].User, NeuLoginZeit);
    HartesLimit = static_cast<std::int16_t>(ZeitLimit + MaxExceed);
  }
  if (FileExists(InfoPath + "NEULOGIN.INF")) {
    AktUser->Seitenlaenge = 23;
    UserPageLength = 23;
    PagingReset();
    ShowTextFile(InfoPath + "NEULOGIN.INF");
    AktUser->Seitenlaenge = 0;
    UserPageLength = 0;
    PagingReset();
  }
  OutLn();
  Zeilen({"Zur Ermahnung:"_cp, "Wir möchten in der QUOR keine Usereinträge unter Pseudonymen haben!"_cp,
          "Darum tragen Sie sich BITTE mit Ihrem richtigen Namen ein."_cp});
  OutLn();
  if (FrageJN("Wollen Sie sich mit Ihrem richtigen Namen eintragen")) {
    OutLn();
    if (BeepNeuUser) {
      LocalBeep(200, 200);
      LocalBeep(400, 200);
    }
    OutLn("Erlaubte Zeichen im Namen sind \"A\"-\"Z\", die Umlaute und \"-\".");
    OutLn();
    OutLn("Geben Sie bitte Vor- und Nachnamen getrennt ein, zuerst den Vornamen.");
    Text vorname, nachname;
    Geheim pw;
    NameEingabe(vorname, nachname);
    DatenEingabe(vorname, nachname, pw);
    Sichtbarkeit(NeuUser);
    if (NeuUser.Terminal != 0) SetEmulation(NeuUser.Terminal);
    OutLn();
    OutLn("Userdaten werden eingetragen...");
    OutLn();
    Zeilen({"Weitere Einstellungen können Sie über den Menüpunkt"_cp,
            "'(H)ilfsfunktionen - (B)enutzerdaten ändern' vornehmen."_cp});
    OutLn();
    Eintragen(vorname, nachname, pw);
    Willkommen();
  }
  OutLn();
  NeuUser = tBen{};
}

void NeuLoginUnitInit() {
  gNeu = NeuLoginState{};
  FarbenSpeichernHook = FarbenInsKonto;
}

}  // namespace quor
