/*
 * Carries out the file command of an exchange, from the check of the caller's rights to the
 * booking of what was fetched. SaugTausch tests the mode and the protocol, keeps the command line
 * as the title of the reply block, and passes it on to Anfordern or Liste. A request adds an entry
 * to the shared DownListe and a booking to gS, while a list goes through a work file into the
 * outfile. SaugBuchen comes last, after the outfile's fate is known, and needs the same DownListe
 * the requests filled.
 */
#include "exchange/q7tausaug.h"

#include "base/q7fileio.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "exchange/q7taucmd.h"
#include "exchange/q7tausch.h"
#include "files/q7parcache.h"
#include "files/q7prfile.h"
#include "files/q7prodec.h"
#include "files/q7proneu.h"
#include "files/q7prot.h"
#include "messages/q7empf.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "base/q7glob.h"

namespace quor {

namespace {

struct SaugState {
  tSaugHooks hooks;
  // Each booking refers to its DownListe entry by index, so the list must not be rebuilt between
  // the request and SaugBuchen.
  std::vector<tSaugBuchung> buchungen;
  Text befehl;  // the command line, the title of its reply block
};
SaugState gS;

// User numbers are positive 16-bit values and leave the top bit free for this mark: user 5 is
// stored as 0x8005 once the file is fetched.
constexpr std::uint16_t kAbgeholtBit = 0x8000;
constexpr std::size_t kNameMax = 79;

void Log(const Text& s) { LogZeile(s); }
std::int16_t Ich() { return AktUser->Nummer; }
bool Sysop() { return DialogHooks.istSysop(); }

// The part in front of the first c; the rest behind it in rest. Without c the whole text is the
// part and the rest is empty; found tells which.
Text Feld(Text& rest, char c, bool& found) {
  const std::size_t p = rest.find(c);
  found = p != Text::npos;
  Text f = found ? rest.substr(0, p) : rest;
  rest = found ? rest.substr(p + 1) : Text();
  return f;
}

// The list lines of a context's file, each into the outfile.
void NachOutfile(const Text& datei) {
  TextFile f;
  if (!ResetText(f, datei)) return;
  Text z;
  while (ReadLnText(f, z)) TxWriteLn(OutFileText, z);
  CloseText(f);
}

// There is one work file name, so a list has to be handed over and erased before the next one is
// opened.
Text ListenDatei() { return BatchWorkPath + "SAUG.$$$"; }

// Lines of a context into a fresh work file.
bool ListeOeffnen(tAuswahl& a, TextFile& f) {
  a.Zeigen = false;
  a.Maschinell = true;
  ListeDirekt = false;
  ListeSchreibFehler = false;
  if (!RewriteText(f, ListenDatei())) return false;
  // The selection keeps a pointer to the caller's file, which must live until ListeAbgeben clears
  // it again.
  a.ListText = &f;
  return true;
}
void ListeAbgeben(tAuswahl& a, TextFile& f) {
  // The file is closed before it is read back, so that buffered lines are not missing from the
  // outfile.
  CloseText(f);
  a.ListText = nullptr;
  NachOutfile(ListenDatei());
  EraseFile(ListenDatei());
}

// 0 means no valid number: text that does not parse, zero, negative values and anything above
// 32767 all end there, so 40000 does not wrap into another file's number.
std::int16_t Nummer(const Text& s) {
  std::int32_t v = 0;
  return ParseNumber(s, v) && v > 0 && v <= 0x7FFF ? static_cast<std::int16_t>(v) : std::int16_t{0};
}

// The area of the command's third character; -1 refused (told), -2 an unknown letter.
std::int16_t Bereich(char letter, const Text& gruppe) {
  if (letter == 'O') return kAreaOeff;
  if (letter == 'P') return kAreaPers;
  if (letter != 'G') return -2;
  const std::int16_t g = FindGrup(gruppe);
  // A group without a file area has no entry files to open.
  if (g < 0 || (g > 0 && !GrupTab[g].MitPrTeil)) {
    // The refusal is logged here, so callers must treat -1 as answered and add no message of their
    // own.
    Log("?Gruppenprogrammteil " + gruppe + " nicht gefunden.");
    return -1;
  }
  return g;
}

// The configured letter decides who may use the command, and each refusal writes its own LOG line.
// A letter not listed switches the command off for everybody.
bool ModusErlaubt() {
  switch (SaugTauschAb) {
    case 'G':
      return true;
    case 'U':
      if (KommandoHooks.gastTausch() || TauschHooks.istGeizhals()) {
        Log("?SaugTausch für Gäste und Geizhälse nicht erlaubt!"_cp);
        return false;
      }
      return true;
    case 'Z':
      if (!gS.hooks.istZahler()) {
        Log("?SaugTausch für Nicht-Zahler nicht erlaubt!"_cp);
        return false;
      }
      return true;
    case 'S':
      if (!Sysop()) {
        Log("?SaugTausch für Nicht-Sysops nicht erlaubt!"_cp);
        return false;
      }
      return true;
    default:
      Log("?SaugTausch ist deaktiviert.");
      return false;
  }
}

// The line is cut from the back: "FDGabc:12=TEST.ZIP" first yields the name, then number 12, then
// letter G with group "abc". Taking the name first keeps a colon in it from being read as the
// number's separator. False means bad syntax only; a refused request still returns true.
bool Anfordern(Text zeile) {
  const std::size_t gleich = zeile.find('=');
  Text name;
  if (gleich != Text::npos) {
    name = zeile.substr(gleich + 1, kNameMax);
    zeile.resize(gleich);
  }
  if (name.empty()) {
    Log("?Dateiname fehlt.");
    return true;
  }
  const std::size_t dp = zeile.find(':');
  std::int16_t nr = 0;
  if (dp != Text::npos) {
    nr = Nummer(zeile.substr(dp + 1));
    zeile.resize(dp);
  }
  if (nr <= 0) {
    Log("?Dateinummer fehlt.");
    return true;
  }
  const char letter = static_cast<char>(UpCaseChar(static_cast<unsigned char>(zeile[2])));
  const std::int16_t area = Bereich(letter, zeile.size() > 3 ? zeile.substr(3) : Text());
  if (area == -2) {
    Log("?Falsche Syntax");
    return false;
  }
  if (area >= 0) DateiAnfordern(area, nr, name);
  return true;
}

void Kriterien(tAuswahl& a, Text rest) {
  // The added semicolon closes the last list, so that Feld reports it as found. With "3,7;;;" the
  // first criterion gets bits 3 and 7 and the other three get all their bits.
  rest += ";";
  for (int k = 1; k <= 4; ++k) {
    bool da = false;
    const Text liste = Feld(rest, ';', da);
    if (!da) break;
    if (liste.empty()) {
      a.Kategorien[static_cast<std::size_t>(k)].set();
      continue;
    }
    Text l = liste;
    // Feld clears the flag on the last part, which is still evaluated before the loop ends. Values
    // outside 0..256 and text that is no number are dropped.
    for (bool weiter = true; weiter;) {
      const Text w = Feld(l, ',', weiter);
      std::int32_t v = 0;
      if (ParseNumber(w, v) && v >= 0 && v <= 256)
        a.Kategorien[static_cast<std::size_t>(k)].set(static_cast<std::size_t>(v));
    }
  }
}

// Reads the line from left to right: "FLO:M:1,50,,:D:*.ZIP,,:3;;;" gives the public area, list
// type M, numbers 1 to 50, no dates, sort bit 4, the mask and then the criteria. False stands for
// a malformed line, while a refused area counts as handled.
bool Liste(const Text& befehl) {
  Text zeile = befehl;
  const char letter = static_cast<char>(UpCaseChar(static_cast<unsigned char>(zeile[2])));
  Text gruppe;
  if (letter == 'G') {
    Text r = zeile.substr(3);
    bool da = false;
    gruppe = Feld(r, ':', da);
  }
  const std::int16_t area = Bereich(letter, gruppe);
  if (area == -2) return false;
  if (area == -1) return true;
  const std::size_t dp = zeile.find(':');
  Text rest = dp == Text::npos ? Text() : zeile.substr(dp + 1);
  tAuswahl a{};
  a.Bereich = area;
  a.Kategorien = {};
  if (rest.size() < 2 || rest[1] != ':') return false;
  a.ListArt = static_cast<char>(UpCaseChar(static_cast<unsigned char>(rest[0])));
  rest.erase(0, 2);
  bool da = false;
  // Unlike Feld, a missing separator consumes nothing and leaves da false, so the field keeps its
  // preset value and the text stays in rest.
  auto feld = [&](char sep) {
    const std::size_t p = rest.find(sep);
    da = p != Text::npos;
    if (!da) return Text();
    Text f = rest.substr(0, p);
    rest.erase(0, p + 1);
    return f;
  };
  Text f = feld(',');
  if (da && !f.empty()) a.Von = StrToInt(f);
  f = feld(',');
  if (da && !f.empty()) a.Bis = StrToInt(f);
  f = feld(',');
  if (da && !f.empty()) a.StartTag = static_cast<std::int16_t>(DatumParsen(f));
  f = feld(':');
  if (da && !f.empty()) a.EndTag = static_cast<std::int16_t>(DatumParsen(f));
  f = feld(':');
  if (da) {
    // The letters may come in any order and their bits are combined: "DT" gives 4 | 2 = 6.
    const Text s = UpCaseStr(f);
    static constexpr struct { char c; std::uint8_t bit; } kSort[] = {
        {'B', 1}, {'T', 2}, {'D', 4}, {'A', 8}, {'R', 128}};
    for (const auto& k : kSort)
      if (s.find(k.c) != Text::npos) a.Sortierung |= k.bit;
  }
  f = feld(',');
  if (da && !f.empty()) a.Maske = UpCaseStr(f.substr(0, kSuchMax));
  f = feld(',');
  if (da) a.Such1 = UpCaseStr(f.substr(0, kSuchMax));
  f = feld(':');
  if (da) a.Such2 = UpCaseStr(f.substr(0, kSuchMax));
  Kriterien(a, rest);
  FileListeOut(area, a);
  return true;
}

// One request booked on its entry: its count and day, and who fetched it.
void Buchen(const tSaugBuchung& b, std::int16_t ich) {
  const int slot = AOPD(b.Bereich);
  if (slot <= 0) return;
  if (b.Nummer >= 1 && b.Nummer <= ParAnzahl(slot)) {
    tProgFile e;
    SeekPar(slot, b.Nummer - 1);
    ReadPar(slot, e);
    // The entry may have changed since the request, so it is read afresh and booked only if it is
    // not marked 'X' and still has the requested name. Otherwise the count would go to another
    // file.
    if (e.Status != 'X' && UpCaseStr(e.Name.str()) == UpCaseStr(b.Name)) {
      e.Downloads = static_cast<std::int16_t>(e.Downloads + 1);
      e.LetzterDownload = Today();
      if (b.Bereich == kAreaPers) {
        // In the personal area the caller's own recipient word is replaced by the marked one, and
        // nothing is marked if he is not among the recipients.
        const int i = ich > 0 ? EmpfaengerIndex(e, ich, true) : 0;
        if (i > 0)
          e.User[i - 1] = static_cast<std::int16_t>(static_cast<std::uint16_t>(ich) | kAbgeholtBit);
      } else {
        // The last eight downloaders are kept in a ring with positions 1..8: 3 moves on to 4, and
        // 8 goes back to 1, overwriting the oldest.
        e.RingPos = static_cast<std::uint8_t>(e.RingPos % 8 + 1);
        e.User[e.RingPos - 1] = ich;
      }
      WritePar(slot, e);
    }
  }
  ParClose(slot);
}

}  // namespace

tSaugHooks& SaugHooks = gS.hooks;
std::vector<tSaugBuchung>& SaugBuchungen = gS.buchungen;

std::uint16_t DatumParsen(const Text& s) {
  // Parts are taken by position and the separators are not looked at. A text too short for a year
  // yields 0 there, which leads to the 1980 fallback below.
  auto teil = [&](std::size_t p, std::size_t n) {
    return p < s.size() ? static_cast<int>(StrToInt(s.substr(p, n))) : 0;
  };
  const int jahr = teil(6, 4) - 1900;
  if (jahr < 80) return DayNumber(1, 1, 80);
  return DayNumber(teil(0, 2), teil(3, 2), jahr);
}

bool ProgZugriff(std::int16_t area) {
  const std::uint8_t level = area == kAreaOeff   ? ProgLevel.OeffDownload
                             : area == kAreaPers ? ProgLevel.PersDownload
                                                 : ProgLevel.GrpDownload;
  // The user class comes first and no group right makes up for it. For a group area one further
  // ground is enough: an open group, membership, a payer in a group flagged for them, or sysop
  // rights. GetGrup has to run before AktGrup is consulted.
  bool ok = gS.hooks.userKlasse() >= level;
  if (ok && area != kAreaOeff && area != kAreaPers) {
    GetGrup(area);
    ok = AktGrup.Flags[gfOefftl] || AktUser->Mitglied.test(static_cast<std::size_t>(area)) ||
         (AktGrup.Flags[gfPaidOnly] && gS.hooks.istZahler()) || Sysop();
  }
  if (!ok) Log("?Zugriff nicht erlaubt");
  return ok;
}

// Needs nr of at least 1, as the record is sought at nr - 1; Anfordern ensures that. All checks
// come before the download list is touched, so a refused request leaves it unchanged.
bool DateiAnfordern(std::int16_t area, std::int16_t nr, const Text& name) {
  if (!ProgZugriff(area)) return false;
  tAuswahl a{};
  a.Bereich = area;
  a.ListArt = 'M';
  const int slot = PrgTeilWaehlen(area);
  a.Slot = static_cast<std::uint8_t>(slot);
  // Every exit after the slot is chosen goes through here, so that the slot gets closed; an empty
  // reason means success.
  auto ende = [&](const Text& grund) {
    if (!grund.empty()) Log(grund);
    if (slot > 0) ParClose(slot);
    return grund.empty();
  };
  if (slot <= 0 || nr > static_cast<std::int32_t>(ParAnzahl(slot))) return ende("?Datei nicht gefunden.");
  tProgFile e;
  SeekPar(slot, nr - 1);
  ReadPar(slot, e);
  if (e.Status == 'X') return ende("?Datei nicht gefunden.");
  if (e.Status == 'G' && !Sysop()) return ende("?Datei nicht zum Download freigegeben.");
  // Number and name must agree, which protects a caller with an outdated list from getting a
  // different file.
  if (UpCaseStr(e.Name.str()) != UpCaseStr(name)) return ende("?Dateiname paßt nicht zu Dateinummer!"_cp);
  // A free recipient word is 0: nobody without a user number is a recipient.
  if (area == kAreaPers && (Ich() <= 0 || EmpfaengerIndex(e, Ich(), true) == 0))
    return ende("?Datei nicht gefunden.");
  if (DownListe == nullptr) return ende("?Das gewählte Übertragungsprotokoll ist für SaugTausch ungeeignet."_cp);
  tDownListe& l = *DownListe;
  // The remaining time has to cover everything already in the list plus this file, not this file
  // alone.
  const int frei = ProtRestZeit(TauschProt, false);
  if (frei < DownloadMinuten(static_cast<double>(l.Summe) + e.Groesse))
    return ende("?Damit würden Sie Ihre Onlinezeit überschreiten."_cp);
  if (l.Anzahl >= kMaxDownListe)
    return ende("?Sie können nicht mehr als "_cp + IntToStr(kMaxDownListe) + " Dateien pro Anruf anfordern.");
  Text pfad = FilePfad(area, e);
  // Entries count from 1, so the raised Anzahl is also the index of the new entry, and the booking
  // below stores it.
  tDownEintrag& d = l.Eintrag[++l.Anzahl];
  d = tDownEintrag{};
  d.Name = e.Name.str();
  d.Nummer = static_cast<std::int16_t>(e.Nummer);
  d.Groesse = e.Groesse;
  d.Pfad = pfad.substr(0, kPfadMax);
  l.Summe += e.Groesse;
  Log("!Sende " + d.Pfad + d.Name);
  // The booking keeps nr, the position in the area's entry file, because Buchen seeks by it.
  gS.buchungen.push_back({area, static_cast<std::uint16_t>(nr), e.Name.str(), l.Anzahl});
  OutBlock(gS.befehl);
  TextFile f;
  if (ListeOeffnen(a, f)) {
    FileZeile(a, e);
    ListeAbgeben(a, f);
  }
  return ende({});
}

bool FileListeOut(std::int16_t area, tAuswahl& a) {
  if (!ProgZugriff(area)) return false;
  OutBlock(gS.befehl);
  TextFile f;
  const bool offen = ListeOeffnen(a, f);
  ParCacheReset();
  NeuFilesLaden();
  const int slot = PrgTeilWaehlen(area);
  a.Slot = static_cast<std::uint8_t>(slot);
  // This value stands if the work file could not be opened, the area has no slot or no list hook
  // is installed, and the caller is then told the list is empty.
  std::uint8_t r = kListeLeer;
  if (offen && slot > 0 && ProgTeilHooks.listeStarten) r = ProgTeilHooks.listeStarten(a);
  if (slot > 0) ParClose(slot);
  ParCacheCloseAll();
  if (offen) ListeAbgeben(a, f);
  // Results up to 250 count as a finished list, and only then is NeuFilesSichern called to match
  // NeuFilesLaden above.
  if (r <= 250) {
    NeuFilesSichern();
    return true;
  }
  if (r == kListeLeer) Log("?Fileliste ist leer.");
  if (r == 255) Log("?Zugriff auf diesen Programmteil nicht erlaubt.");
  return false;
}

// False tells the caller the line was not understood; refusals by mode or protocol are logged and
// return true.
bool SaugTausch(const Text& zeile) {
  if (!ModusErlaubt()) return true;
  if (!ProtMultiOk(TauschProt)) {
    Log("?Das gewählte Übertragungsprotokoll ist für SaugTausch ungeeignet."_cp);
    return true;
  }
  // Both branches read the third character, so a shorter line is turned away here.
  if (zeile.size() < 3) return false;
  // Set before branching, since both ways open their reply block with it.
  gS.befehl = zeile;
  const char art = static_cast<char>(UpCaseChar(static_cast<unsigned char>(zeile[1])));
  if (art == 'D') return Anfordern(zeile);
  if (art == 'L') return Liste(zeile);
  return false;
}

void SaugBuchen(bool returned) {
  const std::int16_t ich = Ich();
  if (returned)
    for (const tSaugBuchung& b : gS.buchungen) {
      // A file the batch could not find on disk did not go with the outfile.
      const bool gesendet = DownListe != nullptr && b.Eintrag >= 1 && b.Eintrag <= DownListe->Anzahl &&
                            DownListe->Eintrag[b.Eintrag].Da && DownListe->Eintrag[b.Eintrag].Gesendet;
      if (gesendet) Buchen(b, ich);
    }
  // Dropped even without a return, so that the next exchange cannot book requests of this one.
  gS.buchungen.clear();
}

// This also puts the hooks back to their defaults, so they have to be installed after this call.
void TauSaugInit() { gS = SaugState{}; }

}  // namespace quor
