/*
 * Prints figures about the file areas in answer to a small menu that runs until Z. The disk usage
 * adds up the files found in an area's directories, while the downloads-per-month table reads the
 * area's file records and sorts them into classes. Who is asking and the current area AktPrgTeil
 * decide which areas are shown and whether the free space of the drives appears. Both tables get
 * their columns from PunktZahl, so a number too wide for its column turns into asterisks and does
 * not shift the row.
 */
#include "files/q7prstat.h"

#include <memory>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7parcache.h"
#include "files/q7prausw.h"
#include "files/q7prfile.h"
#include "files/q7prodec.h"
#include "files/q7prot.h"
#include "line/q7menu.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "platform/dosfile.h"
#include "platform/memfree.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

constexpr int kDpmKlassen = 20;
// Upper bounds, indexed by class; entry 0 is not a class. Class k takes figures above entry k-1 up
// to and including entry k, so 0.25 falls into class 4 (0.2 to 0.3), and class 1 is left for files
// with a figure of 0.
constexpr double kDpmGrenzen[kDpmKlassen + 1] = {0,   0,   0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9,
                                                 1,   2,   3,   4,   5,   7.5, 10,  20,  50,  2147483647.0};
// Regular files, hidden and system ones included; no directories, no volume labels.
constexpr std::uint8_t kNurDateien = 0x07;

void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }
bool Sysop() { return DialogHooks.istSysop(); }

struct Belegung {
  std::int32_t files = 0;
  std::int64_t bytes = 0;
};

// Counts one directory without descending into its subdirectories. An empty name gets no
// backslash, so the search then runs in the current directory.
Belegung Zaehlen(const Text& dir) {
  Belegung b;
  platform::DosSearch s;
  Text d = dir;
  if (!d.empty() && d.back() != '\\') d += '\\';
  for (bool ok = platform::DosFindFirst(d + "*.*", kNurDateien, s); ok; ok = platform::DosFindNext(s)) {
    if (s.attr & 0x18) continue;
    ++b.files;
    b.bytes += s.size;
  }
  return b;
}

void BelegungsZeile(const Text& name, const Text& dir, bool frei) {
  Belegung b = Zaehlen(dir);
  Text z = " " + PadRight(name, 35) + " " + PunktZahl(b.files, 5) + "  " + PunktZahl(b.bytes, 13);
  if (frei) {
    // The path is expanded first because its first character is printed as the drive letter.
    Text voll = FExpand(dir);
    std::int64_t f = platform::DriveFreeBytes(voll);
    z += "   " + voll.substr(0, 1) + ":  " + PunktZahl(f < 0 ? 0 : f, 13);
  }
  OutLn(z);
}

// The free-space column is for the sysop, for users of status 'P' in the public area, and for a
// group's head in that group. MaxGrup is tested before GrupTab is indexed, and the test for a user
// number above 0 keeps number 0 from matching a group whose Chef is 0.
bool FreiSpalte() {
  if (Sysop()) return true;
  if (AktUser != nullptr && AktUser->Status == 'P' && AktPrgTeil == kAreaOeff) return true;
  if (AktPrgTeil > kAreaOeff && AktPrgTeil < kAreaPers && AktPrgTeil <= MaxGrup)
    return GrupTab[AktPrgTeil].Chef == DialogHooks.aktUserNr() && DialogHooks.aktUserNr() > 0;
  return false;
}

void GruppenZeile(std::int16_t g, bool frei) {
  if (g > MaxGrup) return;
  const tGrupIdx& e = GrupTab[g];
  if (!e.MitPrTeil || !e.hasName || e.Name.empty()) return;
  BelegungsZeile(e.Name, BereichsPfad(g), frei);
}

void Plattenbelegung() {
  // The question is put to the sysop only, since && stops before it for others; they get the
  // current area alone.
  bool alle = Sysop() && FrageJNEsc("Für alle Programmteile"_cp) == 'J';
  if (!Sysop() && AktPrgTeil == kAreaPers) {
    OutLn("Hier gibts keine Statistik!");
    OutLn();
    return;
  }
  OutLn("Einen Moment bitte...");
  bool frei = FreiSpalte();
  OutLn("  Rechner/Programmteil               Files        Bytes" + Text(frei ? "    Part.    frei" : ""));
  auto Oeff = [&] {
    OutLn("\r\nÖffentlicher Programmteil"_cp);
    for (int i = 1; i <= ProgTeile.Anzahl; ++i)
      BelegungsZeile(StripParens(KriteriumBezeichnung(1, ProgTeile.Teil[i].Wert)), ProgTeile.Teil[i].Pfad, frei);
  };
  auto Pers = [&] { BelegungsZeile("Persönlich"_cp, BereichsPfad(kAreaPers), frei); };
  if (alle) {
    Oeff();
    OutLn("\r\nGruppenprogrammteile");
    for (std::int16_t g = 1; g <= 509; ++g) GruppenZeile(g, frei);
    Pers();
  } else if (AktPrgTeil == kAreaOeff) {
    Oeff();
  } else if (AktPrgTeil == kAreaPers) {
    Pers();
  } else {
    GruppenZeile(AktPrgTeil, frei);
  }
}

void DpmVerteilung(tAuswahl& a) {
  if (!Sysop() && AktPrgTeil == kAreaPers) {
    OutLn("Sorry, nicht bei den persönlichen Programmen!"_cp);
    return;
  }
  OutLn("Bis zu welchem Datum sollen die Files berücksichtigt werden (Enter=Heute)?"_cp);
  Text datum;
  DatumEingeben(datum, false);
  std::uint16_t ende = datum.empty() ? Today() : ParseDate(datum);
  // 255 means no filter by system and stays in force outside the public area, where the question
  // is not asked.
  std::uint8_t system = 255;
  if (AktPrgTeil == kAreaOeff) {
    OutLn("Und für welches Betriebssystem?"_cp);
    std::uint8_t krit[4] = {255, 0, 0, 0};
    if (!KriteriumWaehlen(a, krit, true, 1)) return;
    system = krit[0];
  }
  std::int32_t anzahl[kDpmKlassen + 1]{};
  std::int64_t bytes[kDpmKlassen + 1]{};
  std::int32_t gezaehlt = 0;
  int slot = a.Slot;
  std::uint16_t n = ParAnzahl(slot);
  BalkenStart("DPM-Count", n);
  SeekPar(slot, 0);
  for (std::uint16_t i = 1; i <= n && !ParEof(slot); ++i) {
    tProgFile e;
    ReadPar(slot, e);
    BalkenSchritt(i);
    // The closing date applies to the file's own date e.Tag, not to its last download; a file
    // dated on the closing day still counts.
    if (e.Status == 'X' || e.Tag > ende || (system != 255 && e.Krit[0] != system)) continue;
    int k = DpmKlasse(DownloadsProMonat(e.Downloads, e.Tag, e.LetzterDownload));
    ++anzahl[k];
    bytes[k] += e.Groesse;
    ++gezaehlt;
  }
  BalkenEnde();
  OutLn("Download pro Monat - Statistik über "_cp + IntToStr(gezaehlt) + " Files bis zum " + DateText(ende));
  OutLn("    DpM    Anzahl Files       KBytes      GesamtKBytes");
  std::int64_t summe = 0;
  for (int k = 1; k <= kDpmKlassen; ++k) {
    // Each class is rounded down to whole KB before it is added, so the running total equals the
    // sum of the rows printed above it.
    std::int64_t kb = bytes[k] / 1024;
    summe += kb;
    // The last class is open upwards, so it prints the bound below it, 50, instead of its own stop
    // value.
    Text z = k < kDpmKlassen ? " - " + Dezimal2(kDpmGrenzen[k], 5) : " > " + Dezimal2(50, 5);
    OutLn(z + "     " + PunktZahl(anzahl[k], 5) + "     " + PunktZahl(kb, 15) + "     " + PunktZahl(summe, 15));
  }
}

void Version() {
  OutLn("ProgrammTeil  Version 3");
  OutLn("              Release 36");
  OutLn("              vom     9.4.96");
}

}  // namespace

// In width 5, 1234 needs 4 + 1 places and gives "1.234", while 12345 needs 5 + 1 and gives
// "*****".
Text PunktZahl(std::int64_t n, int width) {
  Text digits = std::to_string(n < 0 ? -n : n);
  int len = static_cast<int>(digits.size());
  if (len + len / 3 > width) return Text(static_cast<std::size_t>(width), '*');
  Text r;
  for (int i = 0; i < len; ++i) {
    // A point goes in wherever the digits still to come are a multiple of three: in 1234567 before
    // the 2 (six left) and before the 5 (three left).
    if (i > 0 && (len - i) % 3 == 0) r += '.';
    r += digits[static_cast<std::size_t>(i)];
  }
  if (n < 0) r = "-" + r;
  return PadLeft(r, width);
}

// The first bound not below the figure wins, so a figure equal to a bound stays in the lower
// class: 1.0 gives 11, 1.5 gives 12, and 60 runs past them all to 20.
int DpmKlasse(double dpm) {
  for (int k = 1; k < kDpmKlassen; ++k)
    if (kDpmGrenzen[k] >= dpm) return k;
  return kDpmKlassen;
}

void ProgStatistik() {
  char bb = BereichsBuchstabe(AktPrgTeil);
  PushStatus("P:Gimmick" + Text(1, bb));
  auto a = std::make_unique<tAuswahl>();
  // The slot of the current area is what DpmVerteilung later reads its records from.
  a->Slot = static_cast<std::uint8_t>(AOPD(AktPrgTeil));
  AuswahlReset(*a);
  tMenu m{Text(1, bb) + "-Statistik"};
  int n = 0;
  for (const Text& t : {Text("(P)lattenbelegung"), Text("(D)pM-Verteilung"), Text("Programmteil-(V)ersion"),
                        "(Z)urück"_cp})
    MenuItemAdd(m, n, t);
  for (char key = 0; key != 'Z';) {
    key = MenueAuswahl(m);
    if (key == 'P') Plattenbelegung();
    else if (key == 'D') DpmVerteilung(*a);
    else if (key == 'V') Version();
  }
  PopStatus();
}

}  // namespace quor
