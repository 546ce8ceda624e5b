/*
 * Runs the two message menus, one for writing and one for reading, and the functions behind them:
 * the keyword list, the caller's own messages, his box title and the random sayings. Each menu
 * loops until (Z) and hands the key on, partly to functions of other modules. The keyword list and
 * the own messages walk the message directory alike: GetParDir or ResPar sets the position,
 * NextPar moves on, and each record is copied before use. BreakFlag and AbortFlag end a walk and
 * are cleared afterwards so that the next output starts fresh.
 */
#include "messages/q7lesen.h"

#include <sodium.h>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7hilftxt.h"
#include "line/q7menu.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "messages/q7abruf.h"
#include "messages/q7anzeig.h"
#include "messages/q7empf.h"
#include "base/q7video.h"
#include "messages/q7msgein.h"
#include "messages/q7pers.h"
#include "messages/q7utilt.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct LesenState {
  // Counts the sayings only while no hook supplies a counter.
  std::int16_t spruchZaehler = 0;
  tLesenHooks hooks;
};
LesenState gLesen;

// The fourth saying is still shown, the fifth request is turned down.
constexpr std::int16_t kSpruchMax = 4;
constexpr int kTitelMax = 30;
const Text kSpruchDatei = "FORTUNES.TXT";
const Text kLoeschFrage = "Mitteilung löschen: (J)(N)(A)(F)(I)? "_cp;

void Out(const Text& s) { TxWrite(CallerText, s); }
void Ln() { TxWriteLn(CallerText); }
void Zeile(const Text& s) {
  Out(s);
  Ln();
}

// Without a caller's record the answer is 0 and the hook is not asked.
std::int16_t UserNr() { return AktUser != nullptr ? DialogHooks.aktUserNr() : 0; }

// Minutes since midnight: 605 gives "10:05".
Text Uhrzeit(std::uint16_t minuten) { return ZeroPad2(minuten / 60) + ":" + ZeroPad2(minuten % 60); }

// Returns a reference, so that counting up changes the counter where it lives, in the hook's place
// or in the module's state.
std::int16_t& SpruchZaehler() {
  return LesenHooks.spruchZaehler != nullptr ? LesenHooks.spruchZaehler() : gLesen.spruchZaehler;
}
// A number from 0 to n - 1. The caller has to rule out n = 0 and adds 1 where he counts from 1.
std::uint32_t Zufall(std::uint32_t n) {
  return LesenHooks.zufall != nullptr ? LesenHooks.zufall(n) : randombytes_uniform(n);
}

void Trenner(tMenu& m, const Text& item) {
  if (MenueTrenner) m.push_back(item);
}

tMenu HinterlMenue() {
  tMenu m = {"Mitteilungen eingeben", "(P)ersönliche Mitteilung"_cp, "Mitteilung an (S)ysOp"};
  Trenner(m, "--");
  m.push_back("(O)effentliche Mitteilung");
  // Newcomers under the lock do not see the group item; MittHinterl tests the lock again when the
  // key arrives.
  if (!MsgEinHooks.neulingSperre()) m.push_back("(G)ruppen-Mitteilung");
  Trenner(m, "--");
  for (const Text& t : {"(L)öschen eigener Mitteilungen"_cp, Text("(I)nfo eigene Mitteilungen"),
                        "Fach(T)itel ansehen/ändern"_cp, "(Z)urück zum Hauptmenü"_cp})
    m.push_back(t);
  return m;
}

tMenu AbrufMenue() {
  tMenu m = {"Mitteilungen abrufen", "(P)ersönliche Mitteilungen"_cp};
  Trenner(m, "--- Öffentliche Mitt.: --"_cp);
  for (const char* t : {"mit (K)ommentarverkettung", "(G)ruppenmitteilungen", "(A)lle Mitt. lesen (nonstop)",
                        "(N)eue Mitt. lesen (nonstop)", "ab (D)atum lesen   (nonstop)",
                        "ab (#)Nummer lesen (nonstop)"})
    m.emplace_back(t);
  m.push_back("Stichwörter (L)isten"_cp);
  m.push_back("Stichwörter (S)uchen"_cp);
  Trenner(m, "--");
  m.push_back("(B)löde Sprüche"_cp);
  m.push_back("(Z)urück zum Hauptmenü"_cp);
  return m;
}

// --- The keyword list ---

struct tStichwort {
  // modus holds the first answer and decides how Gelistet filters; after 'G' the second answer
  // goes to unter and sets the starting point.
  char modus = 'A';
  char unter = 'A';  // the mode inside 'G', else the mode
  std::int16_t gruppe = 0;
  std::uint16_t startNr = 0;
  std::uint16_t startTag = 0;
  bool alle = false;
};

// The questions before the list; false when the caller chose nothing.
bool StichwortFragen(tStichwort& s) {
  Ln();
  const char k = Auswahlfrage("Stichwortliste: (A)lle, (N)eue, ab (#)Nummer oder (D)atum, für (G)ruppe"_cp);
  if (k == ctl::ESC) return false;
  Ln();
  std::int16_t tag = 0, minuten = 0;
  // The day of the previous call is the starting value. 'N' keeps it; the other choices replace it
  // or set it to 0.
  DialogHooks.neuSeit(tag, minuten);
  s.startTag = static_cast<std::uint16_t>(tag);
  s.modus = k;
  char& unter = s.unter;
  unter = k;
  if (k == 'G') {
    if (!GruppeWaehlen(s.gruppe, false)) return false;
    unter = Auswahlfrage("Gruppe " + GrupName(s.gruppe) + " " + ": (A)lle, (N)eue, ab (#)Nummer oder (D)atum");
    if (unter == ctl::ESC) return false;
    Ln();
  }
  switch (unter) {
    case 'A':
      s.startTag = 0;
      break;
    case 'N':
      // Starts behind the last message read: 120 gives 121. The start day stays in force, so
      // Gelistet still drops older messages found from there on.
      if (AktUser->LetzteAllg > 0) s.startNr = static_cast<std::uint16_t>(AktUser->LetzteAllg + 1);
      break;
    case 'D':
      // DatumText and DatumTag are shared with other dialogues and keep the date entered here. An
      // empty text means the caller gave up.
      DatumEingeben(DatumText, false);
      if (DatumText.empty()) return false;
      Ln();
      s.startTag = ParseDate(DatumText);
      DatumTag = static_cast<std::int16_t>(s.startTag);
      break;
    case '#':
      s.startNr = InputMsgNumber('A');
      if (s.startNr == 0) return false;
      Ln();
      // The number alone sets the start; a day left standing would hide older messages the caller
      // asked for by number.
      s.startTag = 0;
      break;
    default:
      return false;
  }
  // Within a single group the question has no meaning, and Gelistet does not look at the answer
  // there.
  if (k != 'G') {
    s.alle = FrageJN("Mit ALLEN für Sie abrufbaren Gruppen"_cp);
    Ln();
  }
  return true;
}

bool Gelistet(const tStichwort& s, const tPar& p) {
  if (!ParOk(&p) || p.Tag < s.startTag) return false;
  const std::int16_t g = p.Empfaenger;
  // For public messages Empfaenger is a group number. The range is checked before it is used with
  // the access test and the caller's set.
  if (g < 0 || g > kMaxGrup) return false;
  if (s.modus == 'G') return g == s.gruppe;
  // 0 is a message outside the groups and open to everyone here. A group message needs access and,
  // unless all groups were asked for, the group switched on by the caller.
  return g == 0 || (GrupAccess(*AktUser, g, 2) && (s.alle || InGrpSet(g, AktUser->Leser)));
}

void StichwortZeilen(const tPar& p, std::uint16_t& vorTag) {
  // The day is printed only when it changes, otherwise seven blanks keep the column. For messages
  // of days 100, 100 and 101 the first and third show a date; vorTag carries the last day from
  // call to call.
  Out(p.Tag != vorTag ? LeftStr(DateText(p.Tag), 6) + " " : Text(7, ' '));
  vorTag = p.Tag;
  Out(PadRight(Text(1, p.Art) + LeftStr(MsgKeyText(p.MsgId.Serial, p.MsgId.Box), 10), 12));
  if (p.Empfaenger > 0) Out(GrupName(p.Empfaenger));
  Ln();
  Out(Text(7, ' '));
  NamensSpalte(p, true, 36);
  Out(" " + PadRight(p.Betreff.str(), 31));
  if (p.Antworten > 0) Out(PadLeft(IntToStr(p.Antworten), 2));
  Ln();
}

// --- The own messages ---

void EmpfaengerInfo(const tPar& p) {
  Ln();
  // Public messages come first because their Empfaenger is a group or 0, and looking it up as a
  // user would name a stranger.
  if (p.Art == 'A') {
    Out("Öffentliche Mitteilungen gehen an alle!"_cp);
  } else if (p.Empfaenger == kSysopNr) {
    Out("Die SysOps rufen so täglich wie möglich an!"_cp);
  } else if (p.Empfaenger < kSysopNr) {
    // Numbers below the sysop's belong to no ordinary user, so no last call is reported.
    Out("Hmmm ...");
  } else if (const tBen* b = GetULD(p.Empfaenger); b == nullptr || b->Status == 'X') {
    Out("Dieser Benutzer ist gelöscht!"_cp);
  } else {
    Out(NameCase(b->Vorname.str()) + " " + NameCase(b->Nachname.str()) + " hat am " +
        DateText(b->LetzterAnruf) + " um " + Uhrzeit(b->LetzteMinute) + " Uhr zuletzt angerufen.");
  }
  Ln();
}

// The caller's decision on one own message: 'J' (deleted), 'N' or 'F'.
char LoeschTaste(const tPar& p) {
  Out("? ");
  for (;;) {
    // Loops until the message is decided. Help and recipient info print the question again and
    // wait for the next key; an unknown key only rings.
    const unsigned char c = UpCaseChar(CallerReadKey());
    if (Text("?AFIJN").find(static_cast<char>(c)) == Text::npos) {
      Out(Text(1, ctl::BEL));
      continue;
    }
    Out(Text(1, static_cast<char>(c)));
    switch (c) {
      case '?':
        HilfeLoeschen();
        Out(MarkHotkeys(kLoeschFrage));
        continue;
      case 'I':
        EmpfaengerInfo(p);
        Out(MarkHotkeys(kLoeschFrage));
        continue;
      case 'A':
        Ln();
        Ln();
        // The text of a personal message is kept off the local screen while it is shown; the pause
        // ends before the question.
        if (p.Art == 'P') LocalEchoPause();
        MsgTextZeigen(p);
        if (p.Art == 'P') LocalEchoResume();
        // After the text has been shown a yes or no is asked, so 'A' never reaches the caller of
        // this function.
        return FrageJN("Löschen"_cp) ? 'J' : 'N';
      default:
        return static_cast<char>(c);
    }
  }
}

// Ends without a line break: in delete mode the question mark of LoeschTaste follows on the same
// line.
void EigeneZeile(const tPar& p) {
  WriteMsgStamp(p.Tag, p.Minuten);
  if (p.Art == 'P') {
    NamensSpalte(p, false, 21);
    Out(PadRight(LeftStr(p.Betreff.str(), 19), 20));
    PmStatusText(p);
  } else {
    Out(p.Empfaenger > 0 ? PadRight(GrupName(p.Empfaenger), 11) : Text(11, ' '));
    Out(PadRight(p.Betreff.str(), 31));
    if (p.Antworten > 0) Out(PadLeft(IntToStr(p.Antworten), 5));
  }
}

}  // namespace

// Refers into gLesen, which LesenInit assigns in place, so the reference stays valid.
tLesenHooks& LesenHooks = gLesen.hooks;

void LesenInit() {
  gLesen = LesenState{};
  PersInit();
}

void MittHinterl() {
  StatusHalter status("MittHinterl");
  for (;;) {
    switch (MenueAuswahl(HinterlMenue())) {
      case 'P':
        // A personal message is typed with the local echo off; public ones and those to the sysop
        // are not covered.
        LocalEchoPause();
        HintLas('P');
        LocalEchoResume();
        break;
      case 'S':
        HintLas('S');
        break;
      case 'O':
        HintLas('O');
        break;
      case 'G':
        // The lock is tested first because nurEingetragene speaks to the caller, and a locked
        // newcomer should not get that text.
        if (!MsgEinHooks.neulingSperre() && DialogHooks.nurEingetragene()) HintLas('G');
        break;
      case 'L':
        if (DialogHooks.nurEingetragene()) MittStat(0);
        break;
      case 'I':
        if (DialogHooks.nurEingetragene()) MittStat(1);
        break;
      case 'T':
        if (DialogHooks.nurEingetragene()) FachTitel();
        break;
      case 'Z':
        return;
      default:
        break;
    }
  }
}

void MittAbruf() {
  StatusHalter status("MittAbruf");
  for (;;) {
    const char k = MenueAuswahl(AbrufMenue());
    switch (k) {
      case 'P':
        if (DialogHooks.nurEingetragene()) {
          StatusHalter pers("AbrufPers");
          LocalEchoPause();
          AbrufPers();
          LocalEchoResume();
        }
        break;
      case 'K':
        WoBeginnen();
        break;
      case 'G':
      case 'A':
      case 'N':
      case 'D':
      case '#':
      case 'S':
        // These keys are passed on unchanged as the mode of the retrieval; false means without
        // following the comments.
        Abrufe(k, false);
        break;
      case 'L':
        Stichwortliste();
        break;
      case 'B':
        BloedeSprueche();
        break;
      case 'Z':
        return;
      default:
        break;
    }
  }
}

void WoBeginnen() {
  Ln();
  const char k = Auswahlfrage("Wo beginnen: (A)nfang, (N)eue, ab (D)atum, ab (#), (G)ruppe, (S)tichwort");
  // The same retrieval as from the menu, but with true: comments are followed along their chain.
  if (k != ctl::ESC) Abrufe(k, true);
}

void BloedeSprueche() {
  Ln();
  std::int16_t& zaehler = SpruchZaehler();
  if (zaehler >= kSpruchMax) {
    Zeile("Zuviel dummes Zeug ist für die geistig-moralische Entwicklung schädlich!"_cp);
    return;
  }
  // Counted before the file is opened, so a request that finds no saying uses up one of the four
  // as well.
  ++zaehler;
  TextFile f;
  const std::uint16_t anzahl = QuorVar.SpruchAnzahl;
  // Without a count nothing can be drawn.
  if (anzahl == 0 || !ResetText(f, QuorPath + kSpruchDatei)) {
    Zeile("Heute gibts keinen Spruch.");
    return;
  }
  // Entries are numbered from 1 to anzahl.
  const std::uint32_t k = Zufall(anzahl) + 1;
  std::uint32_t eintrag = 1;
  for (Text l; eintrag <= k && ReadLnText(f, l);) {
    // A line "#" ends an entry. For k = 2 the lines before the first "#" are skipped, the next
    // ones printed, and the second "#" raises eintrag to 3, which ends the loop. If the file holds
    // fewer entries than counted, nothing is printed.
    if (l == "#")
      ++eintrag;
    else if (eintrag == k)
      Zeile(l);
  }
  CloseText(f);
}

void FachTitel() {
  Ln();
  const tBen* b = GetULD(UserNr());
  if (b == nullptr) return;
  // A copy, as GetULD hands out a shared buffer that may be filled anew while the caller types.
  tBen rec = *b;
  const Text name = MsgEinHooks.aktUserName();
  Out("Ihr Fach hat z.Z. ");
  if (rec.Fachtitel.empty()) {
    Zeile("keinen Titel.");
  } else {
    Zeile("diesen Titel:");
    Zeile(name + " : " + rec.Fachtitel.str());
  }
  Ln();
  if (!FrageJN("Wollen Sie den Titel ändern"_cp)) return;
  Text titel;
  // Repeats until the caller agrees; nothing is stored before that. An empty input is a valid
  // answer and removes the title.
  do {
    Ln();
    Zeile("Bitte Titel eingeben, <cr> falls keiner gewünscht)"_cp);
    for (;;) {
      Out(name + " ");
      titel = InputLine(kTitelMax);
      if (titel != "?") break;
      HilfeFachTitel();
    }
    Ln();
    if (titel.empty()) {
      Out("Ihr Fach hat ab jetzt keinen Titel.");
    } else {
      Zeile("Dies ist Ihr neuer Fach-Titel : ");
      Out(name + " : " + titel);
    }
    Ln();
    Ln();
  } while (!FrageJN("Einverstanden"));
  Ln();
  Out("Wird eingetragen ");
  // The title goes into the caller's own record and into the buffer that PutUL writes. If the
  // caller's record kept the old title, a later write of it would bring that back.
  rec.Fachtitel = titel;
  *AktUser = rec;
  UserBuf = rec;
  PutUL();
  Zeile("...");
}

void Stichwortliste() {
  StatusHalter status("Stichwortliste");
  if (AktUser == nullptr) return;
  tStichwort s;
  if (StichwortFragen(s)) {
    tPar* p = nullptr;
    // A start number takes precedence over a day. With neither, the walk begins at the first
    // message.
    if (s.startNr != 0) {
      p = GetParDir('A', 'N', s.startNr);
    } else if (s.startTag != 0) {
      ResPar('A');
      p = GetParDir('A', 'D', s.startTag);
    } else {
      ResPar('A');
      p = NextPar();
    }
    bool gelistet = false;
    std::uint16_t vorTag = 0;
    for (; p != nullptr; p = NextPar()) {
      // The copy keeps the message intact while names are looked up and the line is checked.
      const tPar m = *p;
      if (!Gelistet(s, m)) continue;
      if (!gelistet) {
        Zeile("Vom    Msg-Id      in Gruppe");
        Zeile("       Absender                              Betreff                      Komm.");
        gelistet = true;
      }
      StichwortZeilen(m, vorTag);
      CheckLineAndChat();
      if (BreakFlag || AbortFlag) break;
    }
    BreakFlag = 0;
    AbortFlag = 0;
    // Only a search by date reports an empty result, as it can name the day.
    if (s.unter == 'D' && !gelistet)
      Zeile("Keine Mitteilungen seit " + WeekdayAbbr(s.startTag) + ", dem " + DatumText);
  }
  BreakFlag = 0;
  AbortFlag = 0;
}

void MittStat(std::uint8_t mode) {
  StatusHalter status(mode == 0 ? "mitt.stat löschen"_cp : Text("mitt.stat info"));
  if (AktUser == nullptr) return;
  Ln();
  int zaehler = 0;
  const char k = Auswahlfrage(Text(mode == 0 ? "Löschen"_cp : Text("Information")) +
                              ": (P)ersönliche oder (A)ndere Mitteilungen"_cp);
  if (k == ctl::ESC) return;
  // Every answer other than 'P' selects the public messages, those of the groups included.
  const char art = k == 'P' ? 'P' : 'A';
  DatumEingeben(DatumText, false);
  if (DatumText.empty()) return;
  DatumTag = static_cast<std::int16_t>(ParseDate(DatumText));
  if (mode == 0) {
    Ln();
    Zeile(MarkHotkeys("Ihre Mitteilungen - Löschen: (J)a (N)ein (A)nsehen (I)nfo (F)ertig?"_cp));
    Ln();
  }
  const std::int16_t ich = UserNr();
  // DatumTag is signed, the days of the messages are not. Day 40000 is held as -25536, and the
  // cast makes it 40000 again.
  const auto tag = static_cast<std::uint16_t>(DatumTag);
  ResPar(art);
  bool abgebrochen = false;
  for (tPar* p = GetParDir(art, 'D', tag); p != nullptr; p = NextPar()) {
    const tPar m = *p;
    // The day is tested again for each message, so the walk does not depend on where the search by
    // date came to rest.
    if (!ParOk(&m) || m.Autor != ich || m.Tag < tag) continue;
    if (zaehler == 0) {
      Zeile(art == 'P' ? "Vom   um    an                    Betreff             Status"
                       : "Vom   um    Gruppe     Stichwort                      Komm.");
      Ln();
    }
    ++zaehler;
    EigeneZeile(m);
    // In info mode no key is asked for, and 'N' lets the walk run on.
    char taste = 'N';
    if (mode == 1) {
      Ln();
    } else {
      taste = LoeschTaste(m);
      if (taste == 'J') {
        // The record is fetched afresh, since the dialogue may have read others. Only if the
        // number found is the one asked for is it deleted; otherwise nothing happens.
        if (const tPar* q = GetParDir(art, 'N', m.Nummer); q != nullptr && q->Nummer == m.Nummer) {
          tPar weg = *q;
          MsgAustragen(art, weg);
        }
      }
      Ln();
    }
    // Showing and deleting may have read elsewhere: the walk goes on behind this message.
    GetParDir(art, 'N', m.Nummer);
    CheckLineAndChat();
    // 'F' ends the walk like a break does, after the current message has been dealt with.
    if (BreakFlag || AbortFlag || taste == 'F') {
      abgebrochen = true;
      break;
    }
  }
  // The total is given only after a complete walk; after a break it would be too low.
  if (mode == 1 && !abgebrochen) {
    Ln();
    Zeile("Es gibt " +
          CountText(zaehler, art == 'P' ? "persönliche Mitteilung"_cp : "öffentliche Mitteilung"_cp, "en") +
          " von Ihnen.");
  }
  BreakFlag = 0;
  AbortFlag = 0;
}

}  // namespace quor
