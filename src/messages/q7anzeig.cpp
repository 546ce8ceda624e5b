/*
 * Writes messages to the caller with their head, wrapped text and chain hints, and the name and
 * status columns of list lines. AllgMsgAnzeigen and PmAnzeigen first decide whether this caller
 * may see the message, then leave the text to MsgTextZeigen. That one loads it into the shared
 * TextBuf and points AktText there, so the pointer's content lasts no longer than the buffer's.
 */
#include "messages/q7anzeig.h"

#include <algorithm>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "store/q7grplo.h"
#include "store/q7kopf.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

constexpr char kCls = 18, kHiOn = 23, kHiOff = 24;

struct AnzeigState {
  const char* aktText = nullptr;
};
AnzeigState gAnzeig;

void Out(const Text& s) { TxWrite(CallerText, s); }
void Ln() { TxWriteLn(CallerText); }

Text Uhrzeit(std::uint16_t minuten) { return ZeroPad2(minuten / 60) + ":" + ZeroPad2(minuten % 60); }

// 0 while nobody is logged in.
std::int16_t UserNr() { return AktUser != nullptr ? DialogHooks.aktUserNr() : 0; }

bool Steuerzeichen(unsigned char c) { return c < 32; }

}  // namespace

// A reference into gAnzeig, so AnzeigInit sets it back to null along with the rest of the state.
const char*& AktText = gAnzeig.aktText;

void AnzeigInit() { gAnzeig = AnzeigState{}; }

char VerteilerZeichen(std::uint8_t verteiler) {
  constexpr char kZeichen[] = {'L', 'Q', 'N'};
  return verteiler >= 1 && verteiler <= 3 ? kZeichen[verteiler - 1] : 0;
}

// Wraps at b, the index where the current line ends, worked out anew once i has passed it. With L
// = 10, "Hallo schoene Welt" first reaches index 9, goes back to the blank at 5 and writes
// "Hallo"; the next line starts at 6 and ends at the blank at 13. Apart from control codes a line
// gets at most L - 1 characters, which keeps the last column free.
void MsgTextZeigen(const tPar& par) {
  std::string_view data = GetData(par);
  AktText = TextBuf;
  const char* t = AktText;
  // GetData leaves a 26 behind what it read, so t[n] is always readable.
  const long n = std::min<long>(par.TextLaenge, static_cast<long>(data.size()));
  // Without a user or with a line length of 0 there is no wrapping, and just the CRs of the text
  // end lines.
  const long L = AktUser != nullptr ? static_cast<long>(AktUser->Zeilenlaenge.get()) : 0;
  auto ch = [t](long k) { return static_cast<unsigned char>(t[k]); };
  long i = 0, b = -1;
  Text zeile;
  auto flush = [&] {
    if (!zeile.empty()) Out(zeile);
    zeile.clear();
  };
  while (i < n && ch(i) != ctl::EofChar && !BreakFlag) {
    if (b < i && L > 0) {
      b = i;
      while (b - i + 1 < L && !Steuerzeichen(ch(b)) && b < n) ++b;
      while (b >= i && ch(b) > 32 && b < n) --b;
      // A word without a blank in reach is cut: with L = 10 and i = 0, b becomes 8 and nine
      // characters go out.
      if (b < i) b = i + L - 2;
    }
    const unsigned char c = ch(i);
    // A CR at the break position takes this branch alone, so it gives one line end and not two.
    if (c == ctl::CR) {
      flush();
      Ln();
    } else {
      // The blank at the break is dropped, since the line end takes its place.
      if (!(c == ' ' && i == b)) zeile += static_cast<char>(c);
      if (i == b) {
        flush();
        Ln();
      }
    }
    ++i;
  }
  flush();
  // A break ends this text alone; left set, it would stop the next one before its first character.
  BreakFlag = 0;
  Ln();
  CheckLineAndChat();
}

void PmAnzeigen(const tPar* par, bool clearScreen) {
  if (par == nullptr || par->Art == 'X') return;
  const std::int16_t nr = UserNr();
  // Refuses silently, before anything is written, unless the caller is the recipient or the
  // author.
  if (par->Empfaenger != nr && par->Autor != nr) return;
  if (clearScreen) Out(Text(1, kCls));
  if (!par->Betreff.str().empty()) {
    Out("Wg. : " + par->Betreff.str());
    Ln();
  }
  MsgTextZeigen(*par);
  if (par->Vorgaenger != 0 || par->LetzteAntwort != 0) {
    Text s = "-";
    if (par->Vorgaenger != 0) s += " Frage mit (-),";
    if (par->LetzteAntwort != 0) s += " Antwort mit (+) ";
    // The backspace steps back over the last comma or blank and the following blank overwrites it:
    // with a question alone the caller sees "- Frage mit (-) -".
    Out(s + ctl::BS + " -");
    Ln();
    Ln();
  }
}

void MsgNummerZeile(const tPar& par, bool withSubject) {
  Text s = "#" + IntToStr(par.Nummer) + " (" + WeekdayAbbr(par.Tag) + ", " + DateText(par.Tag) +
           " " + Uhrzeit(par.Minuten) + ")";
  if (withSubject) s += " " + par.Betreff.str();
  Out(s);
}

bool AllgMsgAnzeigen(const tPar* par, bool clearScreen) {
  if (par == nullptr || par->Art == 'X' || AktUser == nullptr) return false;
  const std::int16_t g = par->Empfaenger;
  // The range test must stay ahead of the access test and of GrupTab[g] below, which uses the
  // group as an index.
  if (g < 0 || g > kMaxGrup || !GrupAccess(*AktUser, g, 2)) return false;
  if (clearScreen) {
    Out(Text(1, kCls));
    Ln();
  }
  Text kopf;
  if (g > 0) kopf = "Gruppe: " + GrupName(g) + " ";
  kopf += "<" + Text(1, par->Art) + MsgKeyText(par->MsgId.Serial, par->MsgId.Box) + ">";
  if (char v = VerteilerZeichen(static_cast<std::uint8_t>(par->Zustand)); v != 0)
    kopf += " " + Text(1, v);
  Out(kopf);
  Ln();
  MsgNummerZeile(*par, true);
  Ln();
  // A reference id marks a comment even when the message it answers is not in the base; then the
  // id is followed by "[nicht da]" in place of a local number.
  if (par->BezugId.Box != 0) {
    Text s = "Kommentar zu";
    if (par->Vorgaenger != 0) s += " #" + IntToStr(par->Vorgaenger);
    s += " <" + Text(1, par->Art) + MsgKeyText(par->BezugId.Serial, par->BezugId.Box) + ">";
    if (par->Vorgaenger == 0) s += " [nicht da]";
    Out(s);
    Ln();
  }
  Ln();
  // For a group reserved for paying users the head is already out, but the text is withheld. The
  // false result keeps the reading run from opening its menu and from counting the message as
  // shown.
  if (GrupTab[g].PaidOnly && !IstZahlerRec(*AktUser)) {
    WriteUntilKey("Sie haben leider keinen " + Text(1, kHiOn) + "$" + Text(1, kHiOff) +
                  ", vgl. (I) (Q)!\r\n");
    return false;
  }
  MsgTextZeigen(*par);
  if (!BreakFlag && par->Antworten > 0) {
    Out("- Hierzu gibt es " + IntToStr(par->Antworten) + " Kommentar" +
        (par->Antworten > 1 ? "e" : "") + " -");
    Ln();
    Ln();
  }
  return true;
}

// The texts keep the column at 22 characters: ten letters, then " 23.12" and " 10:00". "Noch nicht
// gelesen" carries no date and is padded to 22 instead. A status outside the table writes nothing.
void PmStatusText(const tPar& par) {
  struct Eintrag {
    char letter;
    const char* text;
  };
  static const Eintrag kTexte[] = {
      {'N', "Noch nicht gelesen    "}, {'G', "Gelesen am"}, {'B', "Beantwort."},
      {'Z', "Zurueckg. "}, {'T', "QuorTausch"}, {'W', "Weitergeg."},
      {'Q', "Im QuorNet"}, {'A', "Angekommen"}, {'Y', nullptr}};
  for (const Eintrag& e : kTexte) {
    if (e.letter != par.Zustand) continue;
    Text s = e.text != nullptr ? Text(e.text) : "Über Gate "_cp;
    if (e.letter != 'N')
      s += " " + DateText(par.ZustandTag).substr(0, 5) + " " + Uhrzeit(par.ZustandZeit);
    Out(s);
    return;
  }
}

void NamensSpalte(const tPar& par, bool showAuthor, std::uint8_t width) {
  Text name;
  // The group is checked against the table's range before it serves as an index. An anonymous
  // group leaves the name empty, and the column comes out blank.
  const bool anonym = par.Art == 'A' && par.Empfaenger >= 0 && par.Empfaenger <= kMaxGrup &&
                      GrupTab[par.Empfaenger].Anon;
  if (!anonym) {
    const std::int16_t nr = showAuthor ? par.Autor.get() : par.Empfaenger.get();
    if (nr >= -1) {
      // Leaves room for the box suffix. The comparison guards the unsigned subtraction, which
      // would wrap to a huge length for a column narrower than the suffix.
      const std::size_t max = width > AtOwnBox.size() ? width - AtOwnBox.size() : 0;
      name = DialogHooks.benutzerName(nr, max) + AtOwnBox;
    } else {
      // Numbers below -1 have no local user name, so the name comes from the message itself: from
      // AbsenderName for a public author, otherwise from the head lines at the start of its data.
      Text von, an;
      if (par.Art == 'A' && showAuthor) {
        von = AbsenderName(par);
      } else {
        std::string_view data = GetData(par);
        const char* cursor = data.data();
        GetVonAn(cursor, data.data() + data.size(), von, 128, an, 128);
      }
      name = KurzAdresse(par.Art == 'A' || showAuthor ? von : an, width);
    }
  }
  // Cuts or pads to width + 1, so the next column starts at the same place for every name.
  name.resize(static_cast<std::size_t>(width) + 1, ' ');
  Out(name);
}

}  // namespace quor
