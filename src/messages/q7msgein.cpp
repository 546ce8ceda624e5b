/*
 * Takes a message from its first question to its number in the store. HintLas for a new message
 * and Kommentieren for a comment fill a header, let EditMSG or QuoteMsg put header lines and body
 * into TextBuf, then call SetDistribution and MsgSpeichern unless the text was cancelled. AktText
 * marks the start of that text, so the buffer is emptied before EditMSG is called. EmpfaengerName
 * carries the recipient's name to the "An" line, where it is used up. LineDelay is zero while the
 * caller types and goes back to the user's own value afterwards.
 */
#include "messages/q7msgein.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7edit.h"
#include "line/q7exec.h"
#include "line/q7hilftxt.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "messages/q7anzeig.h"
#include "messages/q7empf.h"
#include "messages/q7quote.h"
#include "messages/q7utilt.h"
#include "platform/filestamp.h"
#include "store/q7grplo.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

// Reports that no recipient was named, so the copy loop in HintLas ends at its first call until
// another function is installed.
bool KeinEmpfaenger(char, const tPar&, const Text&) { return false; }

// Kept in one object so that MsgEinInit can renew it by a single assignment; the public names
// MsgWeitergebenAn and MsgEinHooks are references to its members and stay valid across that.
struct MsgEinState {
  tWeitergebenAn weitergebenAn = KeinEmpfaenger;
  tMsgEinHooks hooks;
};
MsgEinState gMsgEin;

constexpr int kZeileMax = 79;
constexpr int kBetreffMax = 30;
// Bytes left below kEditMax: under 200 Tippen announces the rest before each line, at 10 or fewer
// it closes the text.
constexpr long kWarnRest = 200, kSchlussRest = 10;
const Text kQuoteDatei = "QUOTE.TMP";

void Out(const Text& s) { TxWrite(CallerText, s); }
void Ln() { TxWriteLn(CallerText); }
void Zeile(const Text& s) {
  Out(s);
  Ln();
}

std::int16_t UserNr() { return AktUser != nullptr ? DialogHooks.aktUserNr() : 0; }
std::uint16_t UserDelay() { return AktUser != nullptr ? AktUser->Verzoegerung.get() : 0; }

bool Persoenlich(const tPar& h) { return h.Art == 'P'; }
// Empfaenger is tested against 0..kMaxGrup first because it then serves as the index into GrupTab.
bool AnonymeGruppe(const tPar& h) {
  return h.Art == 'A' && h.Empfaenger >= 0 && h.Empfaenger <= kMaxGrup && GrupTab[h.Empfaenger].Anon;
}

// The writable start of the text being written.
char* TextStart() {
  // An AktText outside TextBuf goes back to the start of the buffer. Otherwise its offset is kept,
  // so the text is written where AktText already points.
  if (AktText < TextBuf || AktText >= TextBuf + kTextBufSize) AktText = TextBuf;
  return TextBuf + (AktText - TextBuf);
}

void TextLeeren() {
  ClearTextBuf();
  AktText = TextBuf;
}

tPar NeuerKopf(char kind) {
  tPar h{};
  h.Art = kind;
  h.Autor = UserNr();
  h.Tag = Today();
  h.Minuten = MinutesNow();
  return h;
}

// Copies without a terminator and leaves p behind the last byte, so calls can follow one another.
// The room in the buffer is up to the caller.
void Schreiben(char*& p, const Text& s) {
  std::memcpy(p, s.data(), s.size());
  p += s.size();
}

// The header lines at p (Data model of a new text); none in an anonymous group.
void KopfZeilen(tPar& header, char*& p) {
  // p stays where it is, so in an anonymous group the body begins at the very start of the text
  // and no name gets in front of it.
  if (AnonymeGruppe(header)) return;
  const Text cr(1, ctl::CR);
  const Text name = UserNr() == 0 ? Text("Gast") : MsgEinHooks.aktUserName();
  Schreiben(p, "Von : " + name + AtOwnBox + NowStamp() + cr);
  if (Persoenlich(header)) {
    Schreiben(p, "An  : " + EmpfaengerName + cr);
    // The name belongs to this one message: left standing, it could turn up in the "An" line of a
    // later one.
    EmpfaengerName.clear();
    header.Zustand = 'N';
  }
  Schreiben(p, cr);
}

// A question for a text of at most 30 characters, "?" showing its help.
Text Frage(const Text& prompt, void (*hilfe)()) {
  for (;;) {
    Out(prompt);
    Text in = InputLine(kBetreffMax);
    if (in != "?") return in;
    hilfe();
  }
}

// The text being typed: its start, the body's start, the write position.
struct tEditor {
  // start <= body <= p holds throughout. body lies behind the header lines, so typing afresh can
  // drop the body and keep them. limit records that the room ran out; the end menu then leaves out
  // (F)ortsetzen.
  char* start;
  char* body;
  char* p;
  bool limit = false;
};

// The hint for a line that spells out a key instead of typing it; true when it was given.
bool Hinweis(const Text& zeile) {
  const Text k = UpCaseStr(Trim(zeile));
  // A longer line is taken as real text that merely mentions a key. The tests work on the trimmed
  // upper-case form: " <enter> " becomes "<ENTER>", 7 characters, and gets the hint.
  if (k.size() > 10) return false;
  Text text;
  if (k.rfind("\".\"", 0) == 0)
    text = "Sie sollten einen PUNKT eingeben und ENTER/RETURN drücken!"_cp;
  else if (k.rfind("\"?\"", 0) == 0)
    text = "Sie sollten ein FRAGEZEICHEN eingeben und ENTER/RETURN drücken!"_cp;
  else if (k.find("<ENTER>") != Text::npos)
    text = "Sie sollten die ENTER- oder RETURN-TASTE drücken!"_cp;
  if (text.empty()) return false;
  Zeile(text);
  return true;
}

// Lines until ".", three empty lines or the limit close the text.
void Tippen(tEditor& e) {
  // No delay while the caller types; EditMSG sets the user's value again after the return.
  LineDelay = 0;
  int leer = 0;
  for (;;) {
    // The header lines count too. With 15850 bytes written the rest is 150 and is announced; with
    // 15990 it is 10, and the text closes with limit set.
    const long rest = kEditMax - (e.p - e.start);
    if (rest < kWarnRest) {
      if (rest <= kSchlussRest) {
        e.limit = true;
        return;
      }
      Out("Nur noch " + IntToStr(rest) + " Zeichen!!!" + Text(1, ctl::BEL));
      Ln();
    }
    char* anfang = e.p;
    EditLine(e.p, static_cast<int>(std::min<long>(kZeileMax, rest)), rest > kZeileMax);
    // EditLine has moved e.p behind the line and its line end, so the last byte is left out: an
    // empty line moves e.p by one and gives length 0.
    const Text zeile(anfang, static_cast<std::size_t>(e.p - 1 - anfang));
    if (zeile.empty()) {
      // Empty lines stay in the text as line ends; those that close it are taken off again by
      // Abschliessen.
      if (++leer >= 3) return;
      continue;
    }
    leer = 0;
    if (Hinweis(zeile)) {
      // Setting e.p back to anfang takes the line out of the text again, here as for "?" and "."
      // below.
      e.p = anfang;
    } else if (zeile == "?") {
      e.p = anfang;
      LineDelay = UserDelay();
      HilfeZeileneditor();
      LineDelay = 0;
    } else if (zeile == ".") {
      e.p = anfang;
      return;
    }
  }
}

// Trailing empty lines off, the 26 behind the text; false for an empty body.
bool Abschliessen(tEditor& e) {
  while (e.p > e.body && e.p[-1] == ctl::CR && (e.p - 1 == e.body || e.p[-2] == ctl::CR)) --e.p;
  *e.p = static_cast<char>(ctl::EofChar);
  // "ab" followed by three empty lines is cut to "ab" and one line end, 3 bytes, so true; empty
  // lines alone are cut to nothing, so false. e.p stays on the 26, so continued typing overwrites
  // it.
  return e.p - e.body > 1;
}

// The end menu: 'S', 'K', 'N', 'F', or 'L' when the text is to go.
char EndMenue(tEditor& e, const tPar& header) {
  Text frage = "Und nun: (S)peichern";
  if (Persoenlich(header)) frage += " Speichern+(K)opieren ";
  frage += " (A)nsehen (L)öschen (N)eu eingeben"_cp;
  if (!e.limit) frage += " (F)ortsetzen";
  for (;;) {
    Ln();
    char k = Auswahlfrage(frage);
    Ln();
    // Escape counts as deleting and so still has to pass the question below; answering no shows
    // the menu again.
    if (k == ctl::ESC) k = 'L';
    switch (k) {
      case 'S':
      case 'K':
      case 'F':
        return k;
      case 'A':
        TextAnsehen(header, e.start);
        break;
      case 'L':
        if (FrageJN("Mitteilung wirklich löschen"_cp)) return 'L';
        break;
      case 'N':
        if (FrageJN("Mitteilung wirklich löschen und neu eingeben"_cp)) return 'N';
        break;
      default:
        break;
    }
  }
}

}  // namespace

tWeitergebenAn& MsgWeitergebenAn = gMsgEin.weitergebenAn;
tMsgEinHooks& MsgEinHooks = gMsgEin.hooks;

// The hooks fall back to their defaults too, so whatever was installed before has to be installed
// again.
void MsgEinInit() { gMsgEin = MsgEinState{}; }

// An empty subject gets a placeholder before the input, so after "?" the next round shows it in
// brackets. Enter alone keeps the subject as it is. HintLas gives up on the result true;
// Kommentieren ignores it and so keeps the keyword of its source.
bool StichwortFragen(tPar& header) {
  for (;;) {
    Out("Stichwort");
    if (header.Betreff.size() != 0)
      Out(" [" + header.Betreff.str() + "]");
    else
      header.Betreff = "(nicht vorhanden)";
    Text in = InputLine(kBetreffMax);
    if (in == "?") {
      HilfeStichwort();
      continue;
    }
    if (!in.empty()) header.Betreff = in;
    return in.empty();
  }
}

void TextAnsehen(const tPar& header, const char* text) {
  if (Persoenlich(header)) {
    Out("Wg. : ");
  } else {
    Zeile("Gruppe: " + GrupName(header.Empfaenger));
    Out("Stichwort: ");
  }
  Zeile(header.Betreff.str());
  const Text ende(1, ctl::EofChar);
  // text is the function's own pointer and moves on line by line until the line holding just the
  // 26, which must therefore be in place. A break ends this look alone, since the flag is cleared
  // behind the loop.
  for (Text l = NextTextLine(text); l != ende && !BreakFlag; l = NextTextLine(text)) Zeile(l);
  BreakFlag = 0;
}

// Typing and the end menu take turns: 'N' goes back to the start of the body, 'F' types on at e.p,
// 'S', 'K' and 'L' leave the loop. An empty body is cancelled without showing the menu.
std::uint16_t EditMSG(tPar& header, bool& cancelled, bool& saveAndCopy) {
  StatusHalter status("EditMSG");
  saveAndCopy = false;
  cancelled = false;
  char* start = TextStart();
  if (Persoenlich(header)) {
    Text in = Frage("Wegen", HilfeBetreff);
    Ln();
    // Enter alone keeps a subject set beforehand, as Beantworten does with that of the answered
    // message.
    if (!in.empty()) header.Betreff = in;
  }
  tEditor e{start, start, start};
  KopfZeilen(header, e.p);
  // Has to follow KopfZeilen, which moves e.p behind the header lines.
  e.body = e.p;
  Zeile("Mitteilung eingeben:");
  Zeile("Ende mit Punkt (\".\") und <Enter>, Hilfe mit Fragezeichen (\"?\") und <Enter>");
  Ln();
  for (;;) {
    Tippen(e);
    if (!Abschliessen(e)) {
      cancelled = true;
      break;
    }
    LineDelay = UserDelay();
    const char k = EndMenue(e, header);
    if (k == 'S' || k == 'K') {
      saveAndCopy = k == 'K';
      break;
    }
    if (k == 'L') {
      cancelled = true;
      break;
    }
    if (k == 'N') {
      Zeile("Mitteilung neu eingeben:");
      e.p = e.body;
      e.limit = false;
    } else {
      Zeile("Mitteilung fortsetzen:");
    }
    Ln();
  }
  LineDelay = UserDelay();
  AktText = start;
  // Header lines of 60 bytes and the body "ab" with its line end give 60 + 3 + 1 = 64.
  return static_cast<std::uint16_t>(e.p - start + 1);
}

std::uint16_t QuoteMsg(tPar& header, const tPar& source, bool& cancelled, bool& saveAndCopy) {
  saveAndCopy = false;
  // Starts as true so that each early return counts as cancelled; it is cleared once the new text
  // is complete.
  cancelled = true;
  const tPar quelle = source;
  TextFile f;
  if (!IoCaller(RewriteText(f, kQuoteDatei))) return 0;
  const int breite = AktUser != nullptr ? AktUser->Zeilenlaenge.get() : 0;
  for (const Text& l : QuoteLines(GetData(quelle), quelle.Art == 'A', breite)) WriteLnText(f, l);
  if (!IoCaller(CloseText(f))) return 0;
  platform::FileStamp vorher, nachher;
  // Taken after the quote is written and closed but before the editor runs, so that a different
  // stamp afterwards points to an edit.
  platform::DosFileStamp(kQuoteDatei, vorher);
  RunCommand(DialogHooks.editorName() + " " + ShellQuote(kQuoteDatei), true, false);
  LineDelay = UserDelay();
  if (!platform::DosFileStamp(kQuoteDatei, nachher) || nachher == vorher || nachher.size == 0) return 0;
  if (!ResetText(f, kQuoteDatei)) return 0;
  std::vector<Text> zeilen;
  for (Text l; ReadLnText(f, l);) zeilen.push_back(l);
  CloseText(f);
  auto leer = [](const Text& l) { return Trim(l).empty(); };
  const auto erste = std::find_if_not(zeilen.begin(), zeilen.end(), leer);
  const auto nachLetzter = std::find_if_not(zeilen.rbegin(), zeilen.rend(), leer).base();
  // With blank lines alone erste is the end and nachLetzter the beginning, so the test holds and
  // the text counts as cancelled.
  if (erste >= nachLetzter) return 0;

  // Not earlier: GetData puts the quoted text into this same buffer, and it had to reach the file
  // first.
  TextLeeren();
  char* const start = TextBuf;
  char* p = start;
  KopfZeilen(header, p);
  // What does not fit the editor's limit is cut behind the last whole line.
  for (auto it = erste; it != nachLetzter; ++it) {
    // The line must fit together with its line end: at 15950 bytes a line of 49 makes 16000 and
    // goes in, one of 50 would make 16001 and ends the copying.
    if (p - start + static_cast<long>(it->size()) + 1 > kEditMax) break;
    Schreiben(p, *it + Text(1, ctl::CR));
  }
  *p = static_cast<char>(ctl::EofChar);
  cancelled = false;
  return static_cast<std::uint16_t>(p - start);
}

void MsgSpeichern(char kind, tPar& header, std::uint16_t length) {
  Out("Wird eingetragen als #");
  // Fills in header.Nummer, which is why the number is printed afterwards and the header is not
  // const.
  MsgEintragen(kind, header, AktText, length);
  Out(IntToStr(header.Nummer));
  Ln();
}

void Kommentieren(const tPar& source, bool quote) {
  StatusHalter status("Kommentieren");
  if (AktUser == nullptr) return;
  const tPar quelle = source;
  // A recipient of 0 or below skips both checks; for the others level 3 is the right to write.
  if (quelle.Empfaenger > 0) {
    if (!GrupAccess(*AktUser, quelle.Empfaenger, 3)) {
      Zeile(GrupAccessMsg);
      return;
    }
    if (MsgEinHooks.neulingSperre()) {
      Zeile("Für \"Neulinge\" ist keine Schreibzugriff erlaubt."_cp);
      return;
    }
  }
  tPar h = NeuerKopf(quelle.Art);
  h.Empfaenger = quelle.Empfaenger;
  h.Vorgaenger = quelle.Nummer;
  h.BezugId = quelle.MsgId;
  h.Betreff = quelle.Betreff;
  Ln();
  // The result is not needed: Enter alone keeps the keyword taken over from the source.
  StichwortFragen(h);
  Ln();
  bool cancelled = false, saveAndCopy = false;
  std::uint16_t laenge = 0;
  if (quote) {
    laenge = QuoteMsg(h, quelle, cancelled, saveAndCopy);
  } else {
    // EditMSG relies on the buffer being emptied here; QuoteMsg does it itself, after reading the
    // source.
    TextLeeren();
    laenge = EditMSG(h, cancelled, saveAndCopy);
  }
  if (!cancelled) {
    SetDistribution(&h, &quelle, AktText, &CallerText);
    MsgSpeichern('A', h, laenge);
  }
  Ln();
}

namespace {

// The recipient of a personal message; false when none was named.
bool MitteilungAn(tPar& h) {
  // Zero stands for no recipient. The title is looked up for positive numbers alone, and a missing
  // record just leaves it out.
  const std::int16_t nr = InputEmpfaenger("Mitteilung an");
  if (nr == 0) return false;
  h.Empfaenger = nr;
  if (nr == UserNr()) Zeile("Selbstgespräche sind ein Zeichen psychischer Labilität!"_cp);
  if (nr > 0) {
    if (const tBen* b = GetULD(nr); b != nullptr && b->Fachtitel.size() != 0) {
      Ln();
      Zeile(NameCase(b->Vorname.str() + " " + b->Nachname.str()) + " : " + b->Fachtitel.str());
    }
  }
  return true;
}

// The group of a group message, with the way to its chef when the caller may not write there.
bool GruppeFuerHint(tPar& h) {
  std::int16_t nr = 0;
  if (!GruppeWaehlen(nr, false)) return false;
  h.Empfaenger = nr;
  // AktUser is not null here, as HintLas has checked it. A refusal returns false, so HintLas ends
  // before it asks for a keyword.
  if (!GrupAccess(*AktUser, nr, 3)) {
    Zeile(GrupAccessMsg);
    const tGrupIdx& g = GrupTab[nr];
    if (!g.ReadOnly) {
      Ln();
      Zeile("Wenn Sie Mitglied in dieser Gruppe werden wollen, schreiben Sie doch");
      Zeile("eine (P)ersönliche Mitteilung an \"CHEF "_cp + g.Name + "\".");
      if (g.PayWrite)
        Zeile("Als Beitragszahler (siehe (I)(Q)) hätten Sie automatisch Schreibzugriff."_cp);
    }
    return false;
  }
  return true;
}

}  // namespace

void HintLas(char kind) {
  StatusHalter status(Text("HintLas-") + kind);
  if (AktUser == nullptr) return;
  Ln();
  // Starts as a personal message. 'G' and 'O' set Art to 'A' before EditMSG, which goes by it when
  // it asks for the subject and writes the "An" line.
  tPar h = NeuerKopf('P');
  TextLeeren();
  if (UserNr() == 0 && (kind == 'P' || kind == 'S')) {
    Zeile("Als Gast können Sie zwar Mitteilungen schreiben, aber darauf keine Antworten"_cp);
    Zeile("erhalten. Dazu müssen Sie sich erst als Benutzer eintragen, oder aber Ihre"_cp);
    Zeile("eMail-Adresse angeben.");
    Ln();
  }
  switch (kind) {
    case 'P':
      if (!MitteilungAn(h)) return;
      break;
    case 'S':
      Zeile("SysOp der Woche ist " + DialogHooks.benutzerName(QuorVar.WochenSysop, 26) + ".");
      Ln();
      h.Empfaenger = kSysopNr;
      // No recipient is asked for here, so the name for the "An" line is set directly.
      EmpfaengerName = "SysOp" + AtOwnBox;
      break;
    case 'G':
      // The keyword is asked once the group is chosen and open to the caller; an empty answer
      // gives up the message.
      if (!GruppeFuerHint(h) || StichwortFragen(h)) return;
      h.Art = 'A';
      break;
    case 'O':
      h.Empfaenger = OeffGrup;
      h.Art = 'A';
      if (StichwortFragen(h)) return;
      Ln();
      break;
    default:
      return;
  }
  bool cancelled = false, saveAndCopy = false;
  const std::uint16_t laenge = EditMSG(h, cancelled, saveAndCopy);
  if (cancelled) return;
  SetDistribution(&h, nullptr, AktText, &CallerText);
  MsgSpeichern(h.Art, h, laenge);
  // h has its number from MsgSpeichern by now, and the copying finds the message again by it. Each
  // call asks for one recipient, and the loop ends when none is named.
  if (saveAndCopy)
    while (MsgWeitergebenAn('K', h, Text())) {
    }
}

}  // namespace quor
