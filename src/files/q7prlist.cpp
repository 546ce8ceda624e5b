/*
 * Picks entries of a file area by the caller's filter and writes them as a list. FileAuswahlTest
 * judges one record. ListeLaden and ListeSortieren run it over the area and leave record numbers
 * in the shared gL, while HitlisteSortieren leaves whole entries in HitListe. ListeStarten settles
 * the open ends of the context, chooses the kind of list and sorts where asked; ListeErzeugen then
 * writes headers, group boxes and lines. A sorted list is read again record by record, number n at
 * position n - 1, so loaded numbers are good only while the area keeps its numbering.
 */
#include "files/q7prlist.h"

#include <algorithm>
#include <numeric>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7prfile.h"
#include "files/q7prodec.h"
#include "files/q7proneu.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "platform/memfree.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

// Both vectors carry a dummy at index 0, so that entry i belongs to index i from 1 on. anzahl is
// set last by a load, which is why a load that gives up half way still leaves 0.
struct ListenState {
  std::vector<tListenSatz> nummern;
  std::vector<Text> namen;
  int anzahl = 0;
  bool nochNichts = true;
};
ListenState gL;

// The reserve stays out of every reckoning in Platz. The sort's minimum lies 2048 bytes above it,
// so at the limit a name sort still gets 2048 / 8 - 2 = 254 entries.
constexpr std::int64_t kHeapReserve = 32000;
constexpr std::int64_t kSortMinHeap = 34048;

void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }

// The entries that fit beside the heap's reserve, at most `want`.
int Platz(int want, int bytesPerEntry) {
  // With 40000 bytes free, 8000 remain after the reserve. At 4 bytes and want = 3000 the test is
  // 8000 < 12008, and the result is 8000 / 4 - 2 = 1998. The two places held back cover the dummy
  // at index 0 and one spare. Below the reserve frei is negative and the answer is 1; a want of 0
  // or less can come back unchanged.
  std::int64_t frei = platform::LargestFreeBlock() - kHeapReserve;
  if (frei < static_cast<std::int64_t>(want + 2) * bytesPerEntry)
    want = static_cast<int>(std::max<std::int64_t>(1, frei / bytesPerEntry - 2));
  return want;
}

// Does the entry belong into the loaded list.
bool Passt(tAuswahl& a, const tProgFile& e, bool nurBearbeitbare) {
  // The order saves work: deleted entries fall out first, and the right to change an entry is
  // asked for last, when the filter has already let it through.
  return e.Status != 'X' && FileAuswahlTest(a, e) && (!nurBearbeitbare || DarfBearbeiten(e));
}

// The comparison is exact. FileAuswahlTest raises descriptions, sender and criterion names to
// capitals first, so the search texts have to be in capitals themselves.
bool Enthaelt(const Text& s, const Text& such) { return s.find(such) != Text::npos; }

// 0 means that no number is kept for this area; ListeStarten then falls back on a date.
std::uint16_t NeuNummer(std::int16_t area) {
  int s = NeuFilesSlot(area);
  return s > 0 ? NeuFiles[static_cast<std::size_t>(s)].Nummer : std::uint16_t{0};
}

// Value 0 after every other.
int Rang0(std::uint8_t v) { return v == 0 ? 256 : v; }

// Sorts indexes instead of records, because numbers and names lie in two vectors that must stay in
// step. Both are rebuilt from the finished order, again with the dummy at index 0.
void Sortiere(std::uint8_t flags) {
  const bool rueck = (flags & kSortRueck) != 0, dpm = (flags & kSortDpm) != 0;
  const bool name = (flags & kSortName) != 0;
  std::vector<int> idx(static_cast<std::size_t>(gL.anzahl));
  std::iota(idx.begin(), idx.end(), 1);
  // The keys count in a fixed order: system, type, downloads per month, name, number. std::sort
  // does not keep equal elements in place, so the number at the end is what makes the result
  // definite.
  auto vor = [&](int i, int j) {
    const tListenSatz &x = gL.nummern[static_cast<std::size_t>(i)], &y = gL.nummern[static_cast<std::size_t>(j)];
    if ((flags & kSortSystem) && x.System != y.System) return Rang0(x.System) < Rang0(y.System);
    if ((flags & kSortTyp) && x.Typ != y.Typ) return Rang0(x.Typ) < Rang0(y.Typ);
    // kSortRueck turns round a single key: this one if it is set, otherwise the number, and that
    // only without a name sort. Flags 128 + 4 put the most downloads first with ties by rising
    // number, 128 alone gives 30, 20, 10, and 128 + 8 still runs from A to Z.
    if (dpm && x.Dpm != y.Dpm) return rueck ? x.Dpm > y.Dpm : x.Dpm < y.Dpm;
    if (name) {
      const Text &nx = gL.namen[static_cast<std::size_t>(i)], &ny = gL.namen[static_cast<std::size_t>(j)];
      if (nx != ny) return nx < ny;
    }
    if (rueck && !dpm && !name) return x.Nummer > y.Nummer;
    return x.Nummer < y.Nummer;
  };
  std::sort(idx.begin(), idx.end(), vor);
  std::vector<tListenSatz> n(1);
  std::vector<Text> m(name ? 1 : 0);
  n.reserve(idx.size() + 1);
  for (int i : idx) {
    n.push_back(gL.nummern[static_cast<std::size_t>(i)]);
    if (name) m.push_back(gL.namen[static_cast<std::size_t>(i)]);
  }
  gL.nummern.swap(n);
  gL.namen.swap(m);
}

void SortMeldung(std::uint8_t flags) {
  Text s = "Sortierung nach ";
  if (flags & kSortSystem) s += "Betriebssystem ";
  if (flags & kSortTyp) s += "Programmtyp ";
  if (flags & kSortDpm) s += Text(ProgSaugQuot ? "progressivem " : "") + "DownLoad/Monat ";
  s += (flags & kSortName) ? "Alphabet." : "Nummer.";
  OutLn(s);
}

// A class counts as open through bit 256, one past the values a byte can hold. ListeSortieren uses
// the answer to judge the size of the result before reading a record.
bool Unbeschraenkt(const tAuswahl& a) {
  if (a.Maske != "*.*" || !a.Such1.empty()) return false;
  for (int c = 1; c <= 4; ++c)
    if (!a.Kategorien[static_cast<std::size_t>(c)][256]) return false;
  return true;
}

}  // namespace

// These are references into gL. ListenInit therefore assigns a fresh state to the same object,
// which keeps them valid.
std::vector<tListenSatz>& ListeNummern = gL.nummern;
std::vector<Text>& ListeNamen = gL.namen;
int& ListeAnzahl = gL.anzahl;
bool& NochNichtsGeschrieben = gL.nochNichts;

void ListenInit() { gL = ListenState{}; }

// --- The context --------------------------------------------------------------------------------

void AuswahlReset(tAuswahl& a) {
  // Day 1 and tomorrow are the marks by which ListenKopf knows that no date was chosen. Slot must
  // be set before the call, as Bis is taken from it; without a slot Bis is 0, which ListeStarten
  // later replaces by the number of entries.
  a.StartTag = 1;
  a.EndTag = static_cast<std::int16_t>(Heute + 1);
  a.Von = 1;
  a.Bis = static_cast<std::int16_t>(a.Slot != 0 ? ParAnzahl(a.Slot) : 0);
  a.Maske = "*.*";
  a.Such1.clear();
  a.Such2.clear();
  a.Sortierung = AktUser != nullptr ? AktUser->ListSortierung : 0;
  a.Bereich = AktPrgTeil;
  a.ListArt = 'A';
  a.Zeigen = true;
  a.Maschinell = false;
  a.Reserve = 0;
  for (int c = 1; c <= 4; ++c) {
    std::bitset<257>& set = a.Kategorien[static_cast<std::size_t>(c)];
    set.reset();
    // KriterienListe fills the shared KriterienWerte and returns how many values count. The next
    // class overwrites them, so they go into the set at once.
    int k = KriterienListe(c);
    for (int p = 0; p < k; ++p) set.set(KriterienWerte[static_cast<std::size_t>(p)]);
    set.set(0);
  }
  // With this off, even the sysop sees in the personal area just the entries he sent or receives.
  AlleBearbeiten = false;
}

// Splits mask and name at the first dot and compares the halves separately. A mask without a dot
// gets the extension "*", so "AB*" is treated as "AB*.*". The name is cut to 8 characters before
// the dot and 4 after it.
bool MaskeTest(const Text& mask, const Text& name) {
  Text m = mask.substr(0, 79);
  std::size_t p = m.find('.');
  Text basis = (p == Text::npos ? m : m.substr(0, p)).substr(0, 20);
  Text ext = (p == Text::npos ? Text("*") : m.substr(p + 1)).substr(0, 20);
  std::size_t q = name.find('.');
  Text nb = name.substr(0, q).substr(0, 8);
  Text ne = q == Text::npos ? Text() : name.substr(q + 1).substr(0, 4);
  // An empty pattern stands for an empty part ("*." names without extension).
  auto Passt = [](const Text& p, const Text& t) { return p.empty() ? t.empty() : WildcardMatch(p, t); };
  return Passt(basis, nb) && Passt(ext, ne);
}

// The tests run from cheap to dear, as the description has to be read from the database and is
// needed only for a search text. In the personal area an entry is visible to its sender, to its
// recipients, and to a sysop who has AlleBearbeiten switched on.
bool FileAuswahlTest(tAuswahl& a, const tProgFile& e) {
  if (a.Bereich == kAreaPers) {
    std::int16_t ich = DialogHooks.aktUserNr();
    if (e.Absender != ich && EmpfaengerIndex(e, ich, false) == 0 && !(DialogHooks.istSysop() && AlleBearbeiten))
      return false;
  }
  const int tag = e.Tag;
  if (tag < a.StartTag) return false;
  // An end day of 0 leaves the range open, while a start day of 0 needs no such case because no
  // day lies below it.
  if (a.EndTag > 0 && tag > a.EndTag) return false;
  if (e.Nummer < a.Von || e.Nummer > a.Bis) return false;
  if (!MaskeTest(a.Maske, e.Name.str())) return false;
  for (int c = 1; c <= 4; ++c) {
    const std::bitset<257>& set = a.Kategorien[static_cast<std::size_t>(c)];
    std::uint8_t v = e.Krit[c - 1];
    // A value also passes through its parent, so choosing a parent criterion lets in the values
    // beneath it.
    if (!set[v] && !set[KriteriumVater(c, v)]) return false;
  }
  // An empty search text counts as found. Such1 may turn up in the name, the sender, a criterion's
  // name or the description, Such2 in the description alone, and both must be found in the end.
  bool f1 = a.Such1.empty(), f2 = a.Such2.empty();
  if (!f1) {
    f1 = Enthaelt(e.Name.str(), a.Such1) || Enthaelt(UpCaseStr(e.AbsenderText.str()), a.Such1);
    for (int c = 1; c <= 4 && !f1; ++c) {
      std::uint8_t v = e.Krit[c - 1];
      f1 = v > 0 && Enthaelt(UpCaseStr(KriteriumBezeichnung(c, v)), a.Such1);
    }
  }
  if (!f1 || !f2) {  // the description only while a search text is unfound
    tProgDoku doku;
    DokuLesen(a.Slot, e.DokuOffset, doku);
    for (int i = 1; i <= doku.Anzahl && !(f1 && f2); ++i) {
      Text z = UpCaseStr(doku.Zeilen[i]);
      f1 = f1 || Enthaelt(z, a.Such1);
      f2 = f2 || Enthaelt(z, a.Such2);
    }
  }
  return f1 && f2;
}

// --- Loading ------------------------------------------------------------------------------------

void ListenFrei() {
  // clear alone would keep the capacity, so shrink_to_fit asks for the memory back before the next
  // load measures the heap. gL.anzahl is not touched here; a caller that empties the list has to
  // set it to 0 as well.
  gL.nummern.clear();
  gL.nummern.shrink_to_fit();
  gL.namen.clear();
  gL.namen.shrink_to_fit();
  HitListe.fill(tProgFile{});
}

// True means that the whole range was read, even if nothing matched. A start beyond the last entry
// or more matches than fit give false, and then no partial list is left behind.
bool ListeLaden(tAuswahl& a, bool nurBearbeitbare) {
  ListenFrei();
  gL.anzahl = 0;
  const int slot = a.Slot;
  if (a.Von > ParAnzahl(slot)) return false;
  SeekPar(slot, std::max(0, a.Von - 1));
  BalkenStart("Liste laden", static_cast<std::uint16_t>(std::max(1, a.Bis - a.Von + 1)));
  const int n = Platz(std::min(kListeMax, a.Bis - a.Von + 1), 4);
  gL.nummern.assign(1, tListenSatz{});
  gL.nummern.reserve(static_cast<std::size_t>(std::max(n, 0)) + 2);
  int count = 0;
  bool fehler = false;
  while (!ParEof(slot)) {
    tProgFile e;
    ReadPar(slot, e);
    // Numbers rise with the position in the file, so the first one past Bis ends the search.
    if (e.Nummer > a.Bis) break;
    if (e.Nummer % 16 == 0) BalkenSchritt(static_cast<std::uint16_t>(std::max(0, e.Nummer - a.Von + 1)));
    if (!Passt(a, e, nurBearbeitbare)) continue;
    if (++count > n) {
      fehler = true;
      break;
    }
    tListenSatz s;
    s.Nummer = e.Nummer;
    gL.nummern.push_back(s);
  }
  BalkenEnde();
  if (fehler) {
    ListenFrei();
    return false;
  }
  gL.anzahl = count;
  return true;
}

// Returns true only for a sorted list with at least one entry. When it gives up for lack of room
// it clears a.Sortierung, which makes ListeErzeugen write in file order. When nothing matched the
// flags stay, and ListeErzeugen reports an empty list from gL.anzahl = 0.
bool ListeSortieren(tAuswahl& a, bool nurBearbeitbare) {
  ListenFrei();
  gL.anzahl = 0;
  std::int64_t block = platform::LargestFreeBlock();
  if (block < kSortMinHeap) {
    OutLn("Zur Zeit herrscht Hauptspeicherknappheit (Was ist da nur wieder los?)");
    OutLn("Deshalb kann leider keine Sortierung vorgenommen werden");
    TxWriteLn(CallLogText, "nur " + std::to_string(block) + "/" + std::to_string(block) + " Bytes Platz auf dem Heap!");
    a.Sortierung = 0;
    return false;
  }
  const int slot = a.Slot;
  const int count = ParAnzahl(slot);
  if (a.Von > count) return false;
  const int start = std::max(0, a.Von - 1);
  SeekPar(slot, start);
  const int n0 = count - start;
  // With an open selection the number of records already tells that the limit would be passed, so
  // the refusal comes before the long read. The name key goes first, then whatever other flags are
  // left.
  if (Unbeschraenkt(a) && n0 > kListeMax) {
    if (a.Sortierung & kSortName) {
      OutLn("Alphabetische Sortierung nicht möglich, zuviele Files!"_cp);
      a.Sortierung &= static_cast<std::uint8_t>(~kSortName);
    }
    if (a.Sortierung != 0) {
      OutLn("Es sind zu viele Files, keine Sortierung möglich!"_cp);
      a.Sortierung = 0;
    }
  }
  if (a.Sortierung == 0) return false;
  const std::uint8_t flags = a.Sortierung;
  const bool name = (flags & kSortName) != 0;
  // From here on every way out has to take this status off again with PopStatus.
  PushStatus("P:L:Sort");
  BalkenStart("Liste laden", static_cast<std::uint16_t>(std::max(1, count)));
  // A name sort is reckoned at 8 bytes an entry instead of 4, which halves the number of entries
  // when the heap is the limit.
  const int n = Platz(std::min(kListeMax, n0), name ? 8 : 4);
  gL.nummern.assign(1, tListenSatz{});
  gL.nummern.reserve(static_cast<std::size_t>(n) + 2);
  if (name) {
    gL.namen.assign(1, Text());
    gL.namen.reserve(static_cast<std::size_t>(n) + 2);
  }
  int gezaehlt = 0;
  for (int rec = start; !ParEof(slot); ++rec) {
    tProgFile e;
    ReadPar(slot, e);
    if ((rec + 1) % 16 == 0) BalkenSchritt(static_cast<std::uint16_t>(rec + 1));
    if (!Passt(a, e, nurBearbeitbare)) continue;
    if (++gezaehlt > n) {
      BalkenEnde();
      a.Sortierung = 0;
      OutLn("Das ging schief - Zuviele Files selektiert.");
      OutLn("Entweder auf die" + Text(name ? " alphabetische" : "") + " Sortierung verzichten");
      OutLn(" oder weniger Dateien auswählen. "_cp);
      OutLn();
      SeekPar(slot, 0);
      ListenFrei();
      PopStatus();
      return false;
    }
    tListenSatz s;
    s.Nummer = e.Nummer;
    s.System = (flags & kSortSystem) ? e.Krit[0] : 0;
    s.Typ = e.Krit[1];
    // Worked out once for each entry here, so that the comparisons of the sort need no further
    // read.
    s.Dpm = DownloadsProMonat(e.Downloads, e.Tag, e.LetzterDownload);
    gL.nummern.push_back(s);
    if (name) gL.namen.push_back(e.Name.str());
  }
  BalkenEnde();
  gL.anzahl = gezaehlt;
  if (gezaehlt == 0) {
    PopStatus();
    return false;
  }
  SortMeldung(flags);
  Sortiere(flags);
  PopStatus();
  return true;
}

bool AuswahlLaden(tAuswahl& a, bool nurBearbeitbare) {
  // A sort also returns false when it found nothing; ListeLaden then reads the range again and
  // returns true with an empty list.
  if (a.Sortierung != 0 && ListeSortieren(a, nurBearbeitbare)) return true;
  return ListeLaden(a, nurBearbeitbare);
}

// Keeps the places in falling order while reading the area once. With 50, 40, 30 in place, a new
// 40 climbs past the empty places and the 30, stops at the equal 40 and takes place 3, so earlier
// entries win a tie. An entry without downloads never climbs past an empty place and stays out.
void HitlisteSortieren(tAuswahl& a) {
  HitListe.fill(tProgFile{});
  const int slot = a.Slot;
  const int count = ParAnzahl(slot);
  BalkenStart("Hitliste sortieren", static_cast<std::uint16_t>(std::max(1, count)));
  SeekPar(slot, 0);
  for (int rec = 0; !ParEof(slot); ++rec) {
    tProgFile e;
    ReadPar(slot, e);
    if ((rec + 1) % 16 == 0) BalkenSchritt(static_cast<std::uint16_t>(rec + 1));
    if (e.Status == 'X' || !FileAuswahlTest(a, e)) continue;
    int p = kHitPlaetze;  // behind the last place with at least as many downloads
    while (p >= 1 && HitListe[static_cast<std::size_t>(p)].Downloads < e.Downloads) --p;
    if (p >= kHitPlaetze) continue;
    // Moves from the back, since going forward would copy the same entry into every place.
    for (int k = kHitPlaetze; k > p + 1; --k) HitListe[static_cast<std::size_t>(k)] = HitListe[static_cast<std::size_t>(k - 1)];
    HitListe[static_cast<std::size_t>(p + 1)] = e;
  }
  BalkenEnde();
  OutLn();
  HitRang = 1;
}

// --- Writing ------------------------------------------------------------------------------------

std::uint8_t ListeStarten(tAuswahl& a) {
  if (a.Bereich != AktPrgTeil) a.Slot = static_cast<std::uint8_t>(AOPD(a.Bereich));
  const int slot = a.Slot;
  const int count = ParAnzahl(slot);
  // A start below 1 asks for what is new to the caller: from the number after the last one kept
  // for the area, or, without such a number, from the day given by neuSeit.
  if (a.Von < 1) {
    std::uint16_t l = NeuNummer(a.Bereich);
    if (l > 0) {
      a.Von = static_cast<std::int16_t>(l + 1);
    } else {
      std::int16_t tag = 0, minute = 0;
      DialogHooks.neuSeit(tag, minute);
      a.Von = 1;
      a.StartTag = tag;
    }
  }
  if (a.Bis < 1) a.Bis = static_cast<std::int16_t>(count);
  // If number 120 was the last one seen and the area ends at 120, Von is 121 and Bis 120: nothing
  // new.
  if (a.Von > a.Bis) return kListeLeer;
  a.Von = static_cast<std::int16_t>(std::min<int>(a.Von, count));
  SeekPar(slot, std::max(0, a.Von - 1));
  ListeAusfuehrlich = a.ListArt == 'A';
  ListeStichwort = a.ListArt == 'W';
  ListeHit = a.ListArt == 'H';
  if (ListeHit) HitlisteSortieren(a);
  else if (a.Sortierung != 0) ListeSortieren(a, false);  // a failed sort leaves the list unsorted
  return ListeErzeugen(a);
}

// One loop serves three sources: HitListe, the numbers in gL, or the file itself from Von on. The
// filter runs here just for the last, because the other two were filtered when they were built.
std::uint8_t ListeErzeugen(tAuswahl& a) {
  ListeSchreibFehler = false;
  ListMarker(EmulationAktiv && a.Zeigen);
  ListenKopf(a);
  const int slot = a.Slot;
  const int count = ParAnzahl(slot);
  const std::uint8_t flags = a.Sortierung;
  const bool hit = ListeHit;
  const bool sortiert = flags != 0 && !hit;
  HoechsteNummer = NeuNummer(a.Bereich);
  gL.nochNichts = true;
  const std::uint8_t modus = ParCacheMode(slot, kCacheFrage);
  if (sortiert) {
    if (gL.anzahl == 0) return kListeLeer;
    // Sorted numbers jump about in the file, so the records are fetched directly.
    ParCacheMode(slot, kCacheDirekt);
  } else {
    SeekPar(slot, 0);
    if (a.Von >= 1 && a.Von <= count) SeekPar(slot, a.Von - 1);
  }
  BalkenStart("Liste wird erzeugt", static_cast<std::uint16_t>(std::max(1, sortiert ? gL.anzahl : count)));
  if (hit) HitRang = 1;
  // 255 marks a criterion that is not a sort key and so never starts a new group.
  std::uint8_t system = 255, typ = 255;
  int pos = 0;
  bool ende = !sortiert && !hit && ParEof(slot);
  while (!ende) {
    tProgFile e;
    bool da = true;
    if (hit) {
      e = HitListe[static_cast<std::size_t>(HitRang)];
    } else if (sortiert) {
      std::uint16_t nr = gL.nummern[static_cast<std::size_t>(++pos)].Nummer;
      if (nr == 0) {
        TxWrite(LocalText, "\r\n fehler!");
        da = false;
      } else {
        SeekPar(slot, nr - 1);
        ReadPar(slot, e);
      }
    } else {
      ReadPar(slot, e);
    }
    // The deleted mark is looked at again because the entry may have changed since the numbers
    // were loaded. In the hit list a count of 0 marks an empty place.
    bool zeigen = da && e.Status != 'X' && (sortiert || hit || FileAuswahlTest(a, e)) && (!hit || e.Downloads > 0);
    if (zeigen) {
      // Column heading and first box wait for the first line that is really shown. The same flag
      // later tells an empty list from a written one.
      if (gL.nochNichts) {
        SpaltenKopf(a);
        gL.nochNichts = false;
        system = (flags & kSortSystem) ? e.Krit[0] : 255;
        typ = (flags & kSortTyp) ? e.Krit[1] : 255;
        if (sortiert && (flags & (kSortSystem | kSortTyp))) KriterienKasten(a, system, typ);
      } else if (sortiert) {
        bool wechsel = false;
        if (system != 255 && system != e.Krit[0]) {
          system = e.Krit[0];
          wechsel = true;
        }
        if (typ != 255 && typ != e.Krit[1]) {
          typ = e.Krit[1];
          wechsel = true;
        }
        if (wechsel) KriterienKasten(a, system, typ);
      }
      FileZeile(a, e);
      // Starts from the number kept for the area and can only rise, so a list of old files does
      // not set it back.
      if (e.Nummer > HoechsteNummer) HoechsteNummer = e.Nummer;
    }
    if (hit) {
      ende = ++HitRang > kHitPlaetze;
    } else if (sortiert) {
      if (pos % 16 == 0) {
        BalkenSchritt(static_cast<std::uint16_t>(pos));
        CheckLineAndChat();
      }
      ende = pos >= gL.anzahl;
    } else {
      std::uint16_t cur = ParPos(slot);
      if (cur % 32 == 0) {
        BalkenSchritt(cur);
        CheckLineAndChat();
      }
      ende = ParEof(slot);
    }
    if (BreakFlag || ListeSchreibFehler) ende = true;
  }
  ParCacheMode(slot, modus);
  ParCacheMode(slot, kCacheAdaptiv);
  BalkenEnde();
  std::uint8_t r = kListeOk;
  // An abort by the caller outranks a write error, and both outrank an empty list. The flags are
  // cleared afterwards so that they do not end the next list at its first line.
  if (BreakFlag) r = kListeAbbruch;
  else if (ListeSchreibFehler) r = kListeSchreibfehler;
  else if (gL.nochNichts) r = kListeLeer;
  else if (a.Bereich == kAreaPers && a.ListArt != 'M')
    ListZeile("'*' hinter dem Namen  ==>  Programm ist angekommen", a);
  ListeSchreibFehler = false;
  BreakFlag = 0;
  AbortFlag = 0;
  return r;
}

void ListenKopf(tAuswahl& a) {
  if (a.ListArt == 'M') return;
  Text kopf = ListeHit ? "Hitliste" : "Fileliste";
  ListZeile(kopf + " der QUOR " + OwnBoxName + " vom " + TodayText() + ":", a);
  ListZeile("", a);
  if (a.Bereich == kAreaPers) {
    ListZeile("Persönlicher Programmteil"_cp, a);
    ListZeile("", a);
  } else if (a.Bereich != kAreaOeff) {
    ListZeile("Gruppenprogrammteil " + GrupName(a.Bereich), a);
    ListZeile("", a);
  }
  // Each block of lines only where it says something, closed by an empty line.
  std::vector<Text> block;
  auto Block = [&] {
    for (const Text& z : block) ListZeile(z, a);
    if (!block.empty()) ListZeile("", a);
    block.clear();
  };
  // The limits are named only where they differ from the values AuswahlReset sets.
  if (a.StartTag > 1) block.push_back("Startdatum:    " + DateText(static_cast<std::uint16_t>(a.StartTag)));
  if (a.EndTag != 0 && a.EndTag != Heute + 1)
    block.push_back("Enddatum:      " + DateText(static_cast<std::uint16_t>(a.EndTag)));
  if (a.Von != 1) block.push_back("Anfangsnummer: " + IntToStr(a.Von));
  if (a.Bis != ParAnzahl(a.Slot)) block.push_back("Endnummer:     " + IntToStr(a.Bis));
  Block();
  if (a.Maske != "*.*") block.push_back("Programmname:  " + a.Maske);
  for (const Text* s : {&a.Such1, &a.Such2})
    if (!s->empty()) block.push_back("SuchString:    " + *s);
  Block();
  static const char* const kTitel[5] = {"", "Betriebssystem: ", "Programmtyp   : ", "Quelltext     : ",
                                        "Copyright     : "};
  for (int c = 1; c <= 4; ++c) {
    const std::bitset<257>& set = a.Kategorien[static_cast<std::size_t>(c)];
    if (set[256]) continue;
    for (int v = 0; v <= 255; ++v) {
      if (!set[static_cast<std::size_t>(v)]) continue;
      Text name = KriteriumBezeichnung(c, static_cast<std::uint8_t>(v));
      block.push_back(kTitel[c] + (c == 1 ? StripParens(name) : name));
    }
  }
  Block();
}

void SpaltenKopf(tAuswahl& a) {
  if (a.ListArt == 'M') return;
  Text s = Text(ListeHit ? "     " : "") + "Nr.  " +
           (a.Bereich == kAreaPers ? "Von/An                   Filename       Bytes   Dauer  Abruf   Datum  "
                                   : "System   Filename       Bytes   Dauer  Abruf   DpM   Datum  ");
  ListZeile(s.substr(0, 80), a);
  ListZeile("", a);
}

int UmlautAnzahl(const Text& s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size() && i < 80; ++i) n += Umlaute437.find(s[i]) != Text::npos;
  return n;
}

// The frame is 1 + 74 + 1 = 76 wide, so the text is padded to 75 before the closing mark. Markers
// take characters but no columns, hence w adds their length for each name shown. With UmlautSatz 0
// one place is taken off per umlaut: two names, markers of one character and one umlaut give w = 4
// - 1 = 3.
void KriterienKasten(tAuswahl& a, std::uint8_t system, std::uint8_t typ) {
  if (a.ListArt == 'M') return;
  const Text rand = "+" + Text(74, '-') + "+";
  ListZeile("", a);
  ListZeile(rand, a);
  Text z = "!   ";
  int namen = 0;
  if (system != 255) {
    z += "Betriebssystem: " + ListMarkerAn + StripParens(KriteriumBezeichnung(1, system)) + ListMarkerAus + "   ";
    ++namen;
  }
  if (typ != 255) {
    z += "ProgrammTyp: " + ListMarkerAn + StripParens(KriteriumBezeichnung(2, typ)) + ListMarkerAus;
    ++namen;
  }
  int w = static_cast<int>(ListMarkerAn.size() + ListMarkerAus.size()) * namen;
  if (UmlautSatz == 0) w -= UmlautAnzahl(z);
  ListZeile(PadRight(z, 75 + w) + "!", a);
  ListZeile(rand, a);
  ListZeile("", a);
}

Text ListenDateiName() {
  // Runs from 1 to 99 and then starts again at 1, so names repeat after 99 lists. With no box name
  // and a counter of 6 the next name is "Liste07".
  ListenZaehler = ListenZaehler >= 99 ? 1 : static_cast<std::uint8_t>(ListenZaehler + 1);
  Text basis = OwnBoxName.empty() ? Text("Liste") : (OwnBoxName + "-").substr(0, 8);
  return (basis + ZeroPad2(ListenZaehler)).substr(0, 8);
}

}  // namespace quor
