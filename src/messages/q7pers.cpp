/*
 * Lets the caller read personal messages one after another and act on them. AbrufPers asks the
 * mode, walks the base from Start and hands fitting messages to AntwortMenue, which shows them,
 * changes their status and calls Beantworten or Weitergeben; PmInhalt can list them first. Replies
 * are written through EditMSG or QuoteMsg, copies are put together by MsgWeitergeben. The walk and
 * the calls made on the way share the base's current position and TextBuf, so the message is
 * looked up again by its number before the walk goes on.
 */
#include "messages/q7pers.h"

#include <algorithm>
#include <cstring>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "messages/q7anzeig.h"
#include "messages/q7empf.h"
#include "base/q7video.h"
#include "messages/q7msgein.h"
#include "messages/q7utilt.h"
#include "store/q7kopf.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

// PersInit renews it by assignment; DatumText, DatumTag and PersHooks are references to its
// members and stay valid.
struct PersState {
  Text datumText;
  std::int16_t datumTag = 0;
  tPersHooks hooks;
};
PersState gPers;

constexpr std::size_t kVonMax = 128;
constexpr int kKommentarMax = 79;
const Text kMenue =
    "(N)icht antworten (L)etzte (Z)urückstellen (K)opieren (W)eitergeben (A)nsehen (-)Frage "
    "(+)Antwort (U)nbearbeitet lassen (F)ertig"_cp;

void Out(const Text& s) { TxWrite(CallerText, s); }
void Ln() { TxWriteLn(CallerText); }

std::int16_t UserNr() { return AktUser != nullptr ? DialogHooks.aktUserNr() : 0; }

// These three states count as unfinished: NeuerZustand lets the keys 'N', 'F' and 'L' change no
// others, and mode 'Z' lists exactly these.
bool Offen(char zustand) { return zustand == 'N' || zustand == 'T' || zustand == 'Z'; }

// The message of that number afresh; none when it is gone.
const tPar* Nochmal(std::uint16_t nr) {
  // Number 0 means no message, and a header found with another number counts as gone. A hit also
  // leaves the base standing on this message, which some callers need more than the result.
  const tPar* p = nr != 0 ? GetParDir('P', 'N', nr) : nullptr;
  return p != nullptr && p->Nummer == nr ? p : nullptr;
}

// The state of one reading.
struct tLesung {
  char modus = 'A';
  tPar akt{};
  // Still false at the end of the walk when no message was shown; AbrufPers then prints the
  // "Keine" line.
  bool gezeigt = false;
  // Set by 'L': the walk then goes to the previous message and passes over the mode's filter.
  bool rueckwaerts = false;
  char taste = 0;
};

// The "VON" and "AN" values of a message's text.
void VonAn(const tPar& m, Text& von, Text& an) {
  std::string_view t = GetData(m);
  const char* c = t.data();
  GetVonAn(c, t.data() + t.size(), von, kVonMax, an, kVonMax);
}

Text Seit(std::int16_t tag, const Text& datum) {
  return " seit " + WeekdayAbbr(static_cast<std::uint16_t>(tag)) + ", dem " + datum;
}

// "Keine [neue ]<what>[ seit ...]." between line ends.
void Keine(char modus, const Text& was) {
  Ln();
  // Mode 'N' gives "Keine neue Mitteilung.", mode 'D' puts weekday and date before the full stop,
  // and the others give "Keine Mitteilung.".
  Out("Keine " + Text(modus == 'N' ? "neue " : "") + was +
      (modus == 'D' ? Seit(DatumTag, DatumText) : Text()) + ".");
  Ln();
}

// Asks the date of mode 'D'; false when none was given.
bool DatumFragen() {
  DatumEingeben(DatumText, false);
  if (DatumText.empty()) return false;
  DatumTag = static_cast<std::int16_t>(ParseDate(DatumText));
  return true;
}

// The first message of the walk: of day DatumTag for mode 'D', else the first of the base.
tPar* Start(char modus) {
  // The date lookup finds its own place in the base, while the other modes have to rewind before
  // NextPar. A null result means there is nothing to walk.
  if (modus == 'D') return GetParDir('P', 'D', static_cast<std::uint16_t>(DatumTag));
  ResPar('P');
  return NextPar();
}

// 'Z' lists new messages as well as those put back. An unknown mode lists everything, as 'A' does.
bool Gelistet(char modus, const tPar& p) {
  switch (modus) {
    case 'N': return p.Zustand == 'N';
    case 'Z': return Offen(p.Zustand);
    case 'D': return static_cast<std::int16_t>(p.Tag.get()) >= DatumTag;
    default: return true;
  }
}

void Beantworten(const tPar& quelle, Text von, bool quote) {
  tPar h{};
  h.Art = 'P';
  h.Empfaenger = quelle.Autor;
  // Such an author number does not lead to a user here, so the name from the text is resolved
  // instead. If CheckName finds nobody, no reply is written; otherwise EmpfaengerName replaces the
  // name as it stood in the text.
  if (quelle.Autor <= kNetzNr) {
    const std::int16_t nr = CheckName(von, true, false, true, true);
    if (nr == 0) return;
    h.Empfaenger = nr;
    von = EmpfaengerName;
  }
  h.Autor = UserNr();
  h.Tag = Today();
  h.Minuten = MinutesNow();
  h.Zustand = 'N';
  // Preset for EditMSG, where Enter at "Wegen" keeps it; QuoteMsg does not ask and takes it as it
  // is.
  h.Betreff = quelle.Betreff.str();
  h.Vorgaenger = quelle.Nummer;
  h.BezugId = quelle.MsgId;
  // KopfZeilen takes the "An" line from here, so it must be set before either editor is called.
  EmpfaengerName = von;
  bool cancelled = false, saveAndCopy = false;
  std::uint16_t laenge = 0;
  if (quote) {
    laenge = QuoteMsg(h, quelle, cancelled, saveAndCopy);
  } else {
    ClearTextBuf();
    AktText = TextBuf;
    laenge = EditMSG(h, cancelled, saveAndCopy);
  }
  // KopfZeilen clears the name, but QuoteMsg can return before it gets that far; without this the
  // name would linger for the next message.
  EmpfaengerName.clear();
  if (!cancelled) {
    SetDistribution(&h, &quelle, AktText, &CallerText);
    MsgSpeichern('P', h, laenge);
    if (saveAndCopy)
      while (MsgWeitergebenAn('K', h, Text())) {
      }
  }
  Ln();
}

// Forward or copy after the caller was told who becomes the sender.
void Weitergeben(char key, const tPar& m, const Text& von) {
  // A message passed on keeps its original sender, while a copy goes out under the caller's
  // number, so an answer reaches a different person. Whoever declines is pointed to the other way.
  WriteUntilKey((key == 'W' ? "Beim Weitergeben wird " + von : Text("Beim Kopieren werden Sie")) +
                " zum Absender \r\nund damit zum Empfänger einer Antwort.\r\n"_cp);
  if (FrageJN("Ok")) {
    PmWeitergebenAn(key, m, von);
    return;
  }
  Out("Dann benutzen Sie bitte " + Text(key == 'W' ? "Kopieren." : "Weitergeben."));
  Ln();
  Ln();
}

// The key of the menu after the moves along the thread and the second looks, which ask again.
char MenueTaste(const Text& frage, std::uint16_t nr) {
  // pos wanders along the thread for looking alone; the key returned still concerns message nr. If
  // #40 follows #12, '-' shows #12, and 'N' pressed then marks #40.
  const tPar* faden = Nochmal(nr);
  tPar pos = faden != nullptr ? *faden : tPar{};
  for (;;) {
    char key = Auswahlfrage(frage);
    // A break or abort while a message was shown must not carry over into the walk.
    AbortFlag = 0;
    BreakFlag = 0;
    if (key == ctl::ESC) key = 'F';
    Ln();
    if (key == '-' || key == '+') {
      // Link 0 marks the end of the thread. A link whose message cannot be found is reported the
      // same way, and pos stays where it was.
      const std::uint16_t link = key == '-' ? pos.Vorgaenger.get() : pos.LetzteAntwort.get();
      if (const tPar* p = link != 0 ? GetPar('P', link) : nullptr) {
        pos = *p;
        PmAnzeigen(&pos, true);
      } else {
        Out("Weiter geht's nicht!" + Text(1, ctl::BEL));
        Ln();
      }
      continue;
    }
    if (key == 'A') {
      if (const tPar* p = Nochmal(nr)) {
        pos = *p;
        PmAnzeigen(&pos, true);
      }
      continue;
    }
    return key;
  }
}

// The status letter a key gives a message of status vorher.
char NeuerZustand(char key, char vorher) {
  // Keys not named here, such as 'U', 'K' and 'I', leave the status alone.
  switch (key) {
    case 'B':
    case 'Q': return 'B';
    case 'N': return Offen(vorher) ? 'G' : vorher;
    case 'Z': return 'Z';
    // Leaving an open message puts it back: 'N' becomes 'Z' and is no longer listed as new. One
    // already marked 'B' keeps its 'B'.
    case 'F':
    case 'L': return Offen(vorher) ? 'Z' : vorher;
    case 'W': return 'W';
    default: return vorher;
  }
}

void AntwortMenue(tLesung& les) {
  const tPar m = les.akt;
  const std::int16_t ich = UserNr();
  // Under the sysop's number, without being sysop of the week, the caller may look but gets no
  // menu; the key 'U' set below lets the walk go on.
  const bool nurSehen = ich == kSysopNr && !PersHooks.wochenSysop();
  PmAnzeigen(&m, !nurSehen);
  les.gezeigt = true;
  // Tested on the status from before the menu, which may change it; messages to the sysop's number
  // are not reported.
  if (m.Zustand == 'N' && m.Empfaenger == ich && ich != kSysopNr) PersHooks.neuePmGelesen();
  les.taste = 'U';
  if (nurSehen) return;
  Text menue = kMenue;
  if (m.Autor != kGastNr) {
    // Quoting needs a configured editor and a caller who is not OnLine, since QuoteMsg starts an
    // external program.
    const bool quote = !DialogHooks.editorName().empty() && !OnLine;
    menue = (quote ? "(B)eantworten (Q)uote " : "(B)eantworten ") + menue;
  }
  if (m.Autor > 0) menue += " (I)nfo";
  const std::uint16_t nr = m.Nummer;
  for (;;) {
    const char key = MenueTaste("Wat nu: " + menue, nr);
    // The looks along the thread have read other messages, so this one is fetched afresh. If it is
    // gone meanwhile, 'F' ends the whole reading.
    const tPar* p = Nochmal(nr);
    if (p == nullptr) {
      les.taste = 'F';
      return;
    }
    tPar akt = *p;
    const char neu = NeuerZustand(key, akt.Zustand);
    if (key == 'I') AutorInfo(akt.Autor);
    // Written back just when the key changed something, so day and time tell when the present
    // status was set.
    if (neu != akt.Zustand) {
      akt.Zustand = neu;
      akt.ZustandTag = Today();
      akt.ZustandZeit = MinutesNow();
      PutPar(akt, 1);
    }
    if (key == 'B' || key == 'Q' || key == 'W' || key == 'K') {
      Text von, an;
      VonAn(akt, von, an);
      if (key == 'B' || key == 'Q')
        Beantworten(akt, von, key == 'Q');
      else
        Weitergeben(key, akt, von);
      // Called for its effect alone: writing or passing on has moved the base, and this puts it
      // back on the message.
      Nochmal(nr);
    }
    // Overwritten at every key, so the last one decides: 'B' and then 'L' goes back, 'B' and then
    // 'N' goes on.
    les.rueckwaerts = key == 'L';
    les.taste = key;
    // These keys finish with the message. After answering, quoting, copying, passing on or the
    // author's details the menu asks again.
    if (Text("FLNUZ").find(key) != Text::npos) return;
  }
}

}  // namespace

Text& DatumText = gPers.datumText;
std::int16_t& DatumTag = gPers.datumTag;
tPersHooks& PersHooks = gPers.hooks;

void PersInit() {
  gPers = PersState{};
  // Replaces the default that names no recipient. MsgEinInit would put that default back, so it
  // has to run before this.
  MsgWeitergebenAn = PmWeitergebenAn;
}

// Escape as the result means there is nothing to read on: cancelled, interrupted, an empty list or
// no wish to read. AbrufPers clears the flags a break leaves set.
char PmInhalt() {
  Ln();
  char modus = Auswahlfrage("Inhalt: (A)lle, (N)eue, auch (Z)urückgestellte Mitteilungen oder ab (D)atum"_cp);
  if (modus == ctl::ESC) return ctl::ESC;
  if (modus == 'D' && !DatumFragen()) return ctl::ESC;
  const std::int16_t ich = UserNr();
  tPar* p = Start(modus);
  Ln();
  bool gelistet = false;
  for (; p != nullptr; p = NextPar()) {
    const tPar m = *p;
    if (!ParOk(&m) || m.Empfaenger != ich || !Gelistet(modus, m)) continue;
    if (!gelistet) {
      Out("Vom   um    von                   Betreff                Status");
      Ln();
      Ln();
      gelistet = true;
    }
    WriteMsgStamp(m.Tag, m.Minuten);
    NamensSpalte(m, true, 21);
    // The name of a net author comes from the text: the walk goes on from this header.
    GetParDir('P', 'N', m.Nummer);
    // At most 22 characters in a column of 23, so a blank always separates the subject from the
    // status.
    Out(PadRight(LeftStr(m.Betreff.str(), 22), 23));
    PmStatusText(m);
    Ln();
    if (BreakFlag) return ctl::ESC;
  }
  if (!gelistet) {
    Keine(modus, "Mitteilung");
    Ln();
    return ctl::ESC;
  }
  Ln();
  if (!FrageJN("Diese Mitteilungen lesen")) return ctl::ESC;
  // The small 'd' tells AbrufPers that the date has already been asked, so the question does not
  // come twice.
  return modus == 'D' ? 'd' : modus;
}

void AbrufPers() {
  StatusHalter status("abr.pers.");
  if (AktUser == nullptr) return;
  Ln();
  tLesung les;
  les.modus = Auswahlfrage("Lesen: (A)lle, (N)eue, auch (Z)urückgestellte, ab (D)atum oder (I)nhalt"_cp);
  ResPar('P');
  if (les.modus == 'I') {
    les.modus = PmInhalt();
    // The listing has moved the base, so the reading rewinds it.
    ResPar('P');
  }
  if (les.modus == ctl::ESC) {
    AbortFlag = 0;
    BreakFlag = 0;
    return;
  }
  if (les.modus == 'd') {
    les.modus = 'D';
  } else if (les.modus == 'D' && !DatumFragen()) {
    return;
  }
  const std::int16_t ich = UserNr();
  tPar* p = Start(les.modus);
  Ln();
  while (p != nullptr) {
    les.akt = *p;
    const std::uint16_t nr = les.akt.Nummer;
    // Going back, the filter is dropped: in mode 'N' a message just answered has status 'B' and
    // could not be reached again otherwise. Mode 'D' is tested as 'A' because Start has already
    // gone to the day.
    if (ParOk(&les.akt) && les.akt.Empfaenger == ich &&
        (les.rueckwaerts || Gelistet(les.modus == 'D' ? 'A' : les.modus, les.akt))) {
      AntwortMenue(les);
      if (les.taste == 'F') break;
      // The menu may have read elsewhere: the walk goes on from this message.
      GetParDir('P', 'N', nr);
    }
    if (AbortFlag) break;
    p = les.rueckwaerts ? PrevPar() : NextPar();
  }
  AbortFlag = 0;
  BreakFlag = 0;
  if (!les.gezeigt) Keine(les.modus, "persönliche Mitteilung"_cp);
}

void AutorInfo(std::int16_t nr) {
  const tBen* b = GetULD(nr);
  if (b == nullptr) return;
  const tBen u = *b;
  Out(NameCase(u.Vorname.str()) + " " + NameCase(u.Nachname.str()) + ":");
  Ln();
  if (u.Alter != 0) Out("Alter: " + IntToStr(u.Alter) + " - ");
  if (!u.PLZ.empty()) Out("Wohnort: " + u.PLZ.str() + " " + NameCase(u.Ort.str()) + " - ");
  if (!u.Rechner.empty()) Out("OS:      " + u.Rechner.str());
  // Whether the user pays is shown to a sysop alone, and just while contributions are in use at
  // all.
  if (PersHooks.beitragsLevel() > 0 && DialogHooks.istSysop()) Out(u.Zahler ? " ($)" : " (-$)");
  Ln();
  Ln();
}

bool PmWeitergebenAn(char kind, const tPar& header, const Text& sender) {
  tPar quelle = header;
  const std::int16_t an = InputEmpfaenger(kind == 'W' ? "Weitergeben an" : "Kopie schicken an");
  // The address search may have moved the base.
  if (const tPar* p = Nochmal(quelle.Nummer)) quelle = *p;
  // Tested after the base was put back, so that giving up also leaves it on the source message.
  // False ends the callers' copy loops.
  if (an == 0) return false;
  Out("Eine Kommentarzeile");
  Ln();
  const Text kommentar = InputLine(kKommentarMax);
  Out("Wird eingetragen als #" +
      IntToStr(MsgWeitergeben(kind, quelle, an, sender, EmpfaengerName, kommentar)));
  Ln();
  // Cleared after MsgWeitergeben has used it for the "An" line, so that the next message starts
  // without a name.
  EmpfaengerName.clear();
  return true;
}

std::uint16_t MsgWeitergeben(char kind, const tPar& source, std::int16_t recipient,
                             const Text& sender, const Text& an, const Text& comment) {
  const tPar quelle = source;
  const char art = quelle.Art == 'A' ? 'A' : 'P';
  tPar h{};
  h.Art = 'P';
  h.Empfaenger = recipient;
  if (kind == 'W') {
    h.Autor = quelle.Autor;
    // Below kNetzNr the number is not taken over; the author is looked up by the sender's name
    // instead.
    if (quelle.Autor < kNetzNr) h.Autor = CheckName(sender, true, false, false, true);
  } else {
    h.Autor = UserNr();
  }
  h.Tag = Today();
  h.Minuten = MinutesNow();
  h.Zustand = 'N';
  h.Betreff = quelle.Betreff.str();

  const Text cr(1, ctl::CR);
  Text kopf = Text(kind == 'W' ? "Weitergegeben" : "Kopiert") + " von: " + MsgEinHooks.aktUserName() +
              AtOwnBox + NowStamp() + cr;
  if (!an.empty()) kopf += "An  : " + an + cr;
  if (!comment.empty()) kopf += comment + cr;
  kopf += cr;
  // Keeps the lines in front within the limit, so that the unsigned subtraction for platz below
  // cannot wrap round.
  kopf = LeftStr(kopf, kMaxTextLaenge);

  GetParDir(art, 'N', quelle.Nummer);
  // Besides the view, the text now lies at the start of TextBuf, and the move below relies on
  // that.
  const std::string_view text = GetData(quelle);
  std::size_t n = text.size();
  // Behind the lines in front only what fits the text buffer, cut behind a whole line if any.
  const std::size_t platz = kMaxTextLaenge - kopf.size();
  if (n > platz) {
    // With room for 100 bytes and the last line end at index 95, n becomes 96 and the line end
    // stays in. Without a line end in that range all 100 are taken.
    const std::size_t letzte = text.substr(0, platz).rfind(static_cast<char>(ctl::CR));
    n = letzte != std::string_view::npos ? letzte + 1 : platz;
  }
  // The text has to move back before the new lines go in front, or they would overwrite it. Source
  // and target overlap, hence memmove.
  std::memmove(TextBuf + kopf.size(), TextBuf, n);
  std::memcpy(TextBuf, kopf.data(), kopf.size());
  const std::size_t laenge = kopf.size() + n;
  // The 26 stands behind the text and is not counted in laenge.
  TextBuf[laenge] = static_cast<char>(ctl::EofChar);

  SetDistribution(&h, &quelle, TextBuf, nullptr);
  MsgEintragen('P', h, TextBuf, static_cast<std::uint16_t>(laenge));
  // Storing has moved the base and the buffer holds the copy, so header and text of the source are
  // fetched again for the caller, who may go on with them.
  if (const tPar* p = GetParDir(art, 'N', quelle.Nummer); p != nullptr && p->Nummer == quelle.Nummer)
    GetData(*p);
  AktText = TextBuf;
  return h.Nummer;
}

}  // namespace quor
