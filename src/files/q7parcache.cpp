/*
 * Keeps the entry, description and path files of the file areas behind slots that live in one
 * static state. AOPD finds or assigns an area's slot, opens its two files and lets ParCacheFill
 * set up the read buffer. From then on SeekPar sets the current record, ReadPar delivers it and
 * advances, and WritePar puts an entry where its own number says. CacheRead chooses between buffer
 * and file, and AdaptCache changes the window mode or gives the buffer up according to the jumps
 * it sees. For a new description savedoku must run before WritePar, since it sets the offset that
 * the entry has to store.
 */
#include "files/q7parcache.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7prodec.h"
#include "platform/dosfile.h"
#include "platform/memfree.h"
#include "store/q7grplo.h"
#include "store/q7grpren.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct CacheState {
  tParSlot slots[kParSlots + 1];
  bool benutzt = false;  // a use of the file areas is marked
  bool listeFehler = false;
};

// ParSlots and ListeSchreibFehler are references into this object, so it has to be reset by
// assignment in place.
CacheState c;

constexpr std::size_t kRec = sizeof(tProgFile);
constexpr std::uint8_t kMode = ModeReadWriteDenyWrite;  // read-write, deny write, not inherited

void Log(const Text& s = Text()) { TxWriteLn(CallLogText, s); }

tParSlot& S(int slot) {
  RangeCheck(slot, 1, kParSlots);
  return c.slots[slot];
}

// The file number as the unsigned word it is.
std::int32_t Nr(const tProgFile& e) { return static_cast<std::uint16_t>(e.Nummer); }

Text FileInfo(const RecFile& f) {
  return IntToStr(f.handle) + " " + IntToStr(kMode) + " " + IntToStr(static_cast<std::int32_t>(f.recSize));
}

// A name from an entry becomes a path only as one plain component of its directory.
bool PlainName(const Text& name) {
  if (name.empty() || name == "." || name == ".." || name[0] == '-' || name[0] == '@') return false;
  // The unsigned type matters: as signed values the codes from 128 up, the umlauts among them,
  // would be negative and fail the test against the blank.
  for (unsigned char ch : name)
    if (ch < ' ' || ch == '\\' || ch == '/' || ch == ':') return false;
  return true;
}

void ReadFromFile(tParSlot& s, tProgFile& e) {
  IoFatal(ReadRecord(s.Par, s.Aktuell, e));
  s.DateiPos = s.Aktuell + 1;
}

// Measured by the capacity and not by the records read, so the free slot behind the last record
// counts as inside and WritePar can store an appended entry there. Without a buffer the capacity
// is 0 and no record is inside.
bool InWindow(const tParSlot& s, std::int32_t rec) {
  return !s.Neuladen && rec >= s.Start && rec < s.Start + s.Kapazitaet;
}

// Reads up to a buffer's worth from the window start; the rest of the buffer is 0xFF.
void ReadWindow(tParSlot& s) {
  std::int32_t got = 0;
  IoFatal(ReadBlock(s.Par, s.Start, s.Puffer.data(), s.Kapazitaet, got));
  std::memset(reinterpret_cast<char*>(s.Puffer.data()) + got * kRec, 0xFF,
              (s.Kapazitaet - got) * kRec);
  s.Gelesen = static_cast<std::uint16_t>(got);
  s.DateiPos = s.Start + got;
  s.Neuladen = false;
  // Equal counts mean that the buffer holds the whole file, an empty one included. AdaptCache
  // leaves this mode alone.
  if (s.Gelesen == s.Anzahl) s.Modus = kCacheAlles;
}

void LoadWindow(tParSlot& s) {
  std::int32_t start = s.Start;
  if (s.Modus == kCacheVor) start = s.Aktuell;
  else if (s.Modus == kCacheZurueck) start = s.Aktuell - s.Kapazitaet + 1;
  else if (s.Modus == kCacheMitte) start = s.Aktuell - s.Kapazitaet / 2;
  // One slot behind the last record stays free for an appended entry. 32 bits: a 16-bit sum
  // of count and capacity wraps in a large area and leaves the record outside the window.
  start = std::min(start, s.Anzahl - s.Kapazitaet + 1);
  // With capacity 20, 100 records and current record 95, forward mode asks for 95, but the limit
  // 100 - 20 + 1 gives 81. The window then covers 81 to 100, and place 100 is the free one. A file
  // much smaller than the buffer makes the limit negative, hence the 0.
  s.Start = std::max<std::int32_t>(0, start);
  ReadWindow(s);
}

// One step of the direct mode's watch for a pattern near the anchor.
void Naehe(tParSlot& s, std::uint8_t richtung, std::uint8_t modus) {
  // The first step in a new direction only records it and moves the anchor there. Further steps in
  // that direction count down, and at 0 the slot returns to a window mode. A change of direction
  // does not reset the counter.
  if (s.Richtung == richtung) {
    if (s.Fehlgriffe > 0) --s.Fehlgriffe;
    if (s.Fehlgriffe == 0) {
      s.Modus = modus;
      s.Fehlgriffe = 8;
    }
  } else {
    s.Richtung = richtung;
    s.Start = s.Aktuell;
  }
}

// The window modes are ordered 0 forward, 1 centred, 2 backward: a record at or before the window
// start moves the mode one step up, a record behind the window end one step down.
void AdaptCache(tParSlot& s) {
  std::int32_t cur = s.Aktuell;
  if (s.Modus <= kCacheZurueck) {
    bool changed = false;
    if (cur <= s.Start && s.Modus != kCacheZurueck) {
      ++s.Modus;
      changed = true;
    }
    if (s.Start + s.Kapazitaet <= cur && s.Modus != kCacheVor) {
      --s.Modus;
      changed = true;
    }
    // Mode changes count up and calls without one count down, so only frequent changes end the
    // buffering. From the 8 set by ParCacheFill three changes in a row give 11, which switches to
    // direct reading.
    if (changed) ++s.Fehlgriffe;
    else if (s.Fehlgriffe > 0) --s.Fehlgriffe;
    if (s.Fehlgriffe > 10) {
      s.Modus = kCacheDirekt;
      s.Richtung = 3;
      s.Fehlgriffe = 8;
      s.Neuladen = true;  // the window start serves as the anchor from now on
    }
  } else if (s.Modus == kCacheDirekt) {
    std::int32_t a = s.Start, q = s.Kapazitaet / 4, h = s.Kapazitaet / 2;
    // The narrow band is tested first, then the wider ranges. With capacity 40 and the anchor at
    // 100 these are 90 to 110, then 100 to 120, then 80 to 100.
    if (a - q <= cur && cur <= a + q) Naehe(s, 1, kCacheVor);
    else if (a <= cur && cur <= a + h) Naehe(s, 0, kCacheVor);
    else if (a - h <= cur && cur <= a) Naehe(s, 2, kCacheMitte);
    if (s.Modus != kCacheDirekt) LoadWindow(s);
    else s.Start = std::max<std::int32_t>(0, cur - s.Start / 2);
  }
}

// A miss consults AdaptCache twice, so one jump to before the window can take the mode from
// forward through centred to backward. The mode is tested again after the calls because each may
// have switched to direct reading, where the buffer holds no valid window.
void CacheRead(tParSlot& s, tProgFile& e) {
  if (s.Modus == kCacheKein) return ReadFromFile(s, e);
  if (s.Adaptiv && s.Modus == kCacheDirekt) AdaptCache(s);
  if (s.Modus == kCacheDirekt) return ReadFromFile(s, e);
  if (s.Adaptiv) AdaptCache(s);
  if (!InWindow(s, s.Aktuell)) {
    if (s.Adaptiv) AdaptCache(s);
    if (s.Modus == kCacheDirekt) return ReadFromFile(s, e);
    LoadWindow(s);
  }
  // Past the end of the file the window may not reach the record: the file answers that.
  if (!InWindow(s, s.Aktuell)) return ReadFromFile(s, e);
  e = s.Puffer[static_cast<std::size_t>(s.Aktuell - s.Start)];
}

char ModeLetter(std::uint8_t m) {
  static constexpr char kLetters[] = "VMRDAFSK";
  return m < 8 ? kLetters[m] : '?';
}

void DebugZeile(int slot, const tParSlot& s) {
  Text t = (slot < 10 ? "0" : "") + IntToStr(slot) + ":" + ModeLetter(s.Modus) + (s.Adaptiv ? "*" : " ");
  t += "K" + IntToStr(s.Kapazitaet) + " S" + IntToStr(ParCacheSize) + " W" + IntToStr(s.Start) +
       " G" + IntToStr(s.Gelesen) + " R" + IntToStr(s.Aktuell) + " N" + IntToStr(s.Anzahl) + " B" +
       IntToStr(s.Bereich) + " F" + IntToStr(s.Fehlgriffe) + " L" + IntToStr(s.Richtung) + " M" +
       IntToStr(s.Modus) + "   ";
  PutScreenText(3, 0, t);
}

// Opens read-write, deny write, or creates it.
bool OpenOrCreate(RecFile& f, const Text& name, std::size_t recSize, const char* debug) {
  if (OpenFile(f, name, kMode, recSize)) return true;
  if (ProgDebug) Log(debug);
  return CreateFile(f, name, kMode, recSize);
}

// The name and record size are copied first, so the second open does not depend on what CloseFile
// leaves in f. Both steps end in IoFatal on failure.
void Reopen(RecFile& f) {
  Text name = f.name;
  std::size_t size = f.recSize;
  IoFatal(CloseFile(f));
  IoFatal(OpenFile(f, name, kMode, size));
}

}  // namespace

tParSlot (&ParSlots)[kParSlots + 1] = c.slots;
bool& ListeSchreibFehler = c.listeFehler;

Text GruppenPfad(std::int16_t group) {
  return GruppenProgPath + GrupFileName(GrupName(group)) + "\\";
}

Text BereichsPfad(std::int16_t area) {
  if (area == kAreaOeff) return AllgProgPath;
  if (area == kAreaPers) return PersProgPath;
  for (int k = 1; k <= GrpProgTab.Anzahl; ++k) {
    const tGrpProg& e = GrpProgTab.Eintrag[k];
    if (e.Gruppe == area && e.EigenerPfad) return e.Pfad;
  }
  return GruppenPfad(area);
}

// The result has no extension; callers append .par, .dat or .PTH. In the new layout a group number
// is padded to four digits, so area 7 becomes Grup0007.
Text ParName(std::int16_t area) {
  if (!NeuesLayout) return BereichsPfad(area) + "Quorprog";
  if (area == kAreaOeff) return ProgTeilDatPath + "AllgProg";
  if (area == kAreaPers) return ProgTeilDatPath + "PersProg";
  Text n = IntToStr(area);
  return ProgTeilDatPath + "Grup" + Text(n.size() < 4 ? 4 - n.size() : 0, '0') + n;
}

Text ProgTeilPfad(std::uint8_t value) {
  for (int k = 1; k <= ProgTeile.Anzahl; ++k)
    if (ProgTeile.Teil[k].Wert == value) return ProgTeile.Teil[k].Pfad;
  return Text();
}

Text DateiVerzeichnis(std::int16_t area, std::uint8_t value) {
  return area == kAreaOeff ? ProgTeilPfad(value) : BereichsPfad(area);
}

// The path file takes precedence. The directory derived from area and criterion serves when that
// file cannot be opened, has no such record, or the entry has number 0, which would give record
// -1.
Text FilePfad(std::int16_t area, const tProgFile& entry) {
  RecFile f;
  if (OpenFile(f, ParName(area) + ".PTH", ModeReadDenyWrite, sizeof(tProgPfad))) {
    tProgPfad p;
    std::int32_t got = 0;
    std::int32_t rec = Nr(entry) - 1;
    bool ok = rec >= 0 && ReadBlock(f, rec, &p, 1, got) && got == 1;
    CloseFile(f);
    if (ok) return p.Pfad;
  }
  return DateiVerzeichnis(area, entry.Krit[0]);
}

// Entry k of the group table belongs to slot k + 1, because slot 1 is the public area; the
// personal area and area 510 have fixed slots at the end. An unlisted group must have a name and
// the MitPrTeil flag, and it gets the next table entry and its directory here.
int ParSlotSuchen(std::int16_t area) {
  if (area == 510) return kSlot510;
  if (area == kAreaOeff) return kSlotOeff;
  if (area == kAreaPers) return kSlotPers;
  for (int k = 1; k <= GrpProgTab.Anzahl; ++k)
    if (GrpProgTab.Eintrag[k].Gruppe == area) return k + 1;
  if (area < 1 || area > MaxGrup || !GrupTab[area].hasName || !GrupTab[area].MitPrTeil) {
    Log("Fataler Fehler: Unbekannte,  falsche Nummer");
    Fatal(223);
  }
  if (GrpProgTab.Anzahl >= kMaxGrpProg) {
    Log("FaTal: Zuviele Gruppenprogrammteile. ");
    Fatal(222);
  }
  if (GrpProgTab.Anzahl + 1 == kMaxGrpProg) Log("Das war die letzte Gruppe mit Programmteil!!!");
  int k = ++GrpProgTab.Anzahl;
  GrpProgTab.Eintrag[k] = tGrpProg{};
  GrpProgTab.Eintrag[k].Gruppe = area;
  ParSlots[k + 1].Bereich = area;
  Text dir = GruppenPfad(area);
  if (!CheckMakeDir(dir)) {
    Log("FaTal: Kann " + LeftStr(dir, static_cast<int>(dir.size()) - 1) + " nicht erzeugen.");
    Fatal(3);
  }
  return k + 1;
}

int AOPD(std::int16_t area) {
  int slot = ParSlotSuchen(area);
  tParSlot& s = S(slot);
  if (s.Offen) return slot;
  s.Bereich = area;
  Text name = ParName(area);
  if (platform::DosResult() != 0) Log("Fehler vor Reset DocFile!");
  // Record size 1 makes positions in the description file byte offsets, which is what DokuOffset
  // holds.
  if (!OpenOrCreate(s.Dat, name + ".dat", 1, "Rewrite  DAT!")) {
    Log("Fataler Fehler #" + IntToStr(IoErrCode) + " beim Öffnen vom "_cp + name + ".dat");
    Fatal(224);
  }
  if (!OpenOrCreate(s.Par, name + ".par", kRec, "Rewrite  PAR!")) {
    Log("Fataler Fehler #" + IntToStr(IoErrCode) + " beim Öffnen vom "_cp + name + ".par");
    Fatal(224);
  }
  ParCacheFill(slot);
  if (ProgDebug) {
    Log();
    Log("AOPD: Open: " + s.Par.name + " " + FileInfo(s.Par) + " +Dat: " + FileInfo(s.Dat));
  }
  return slot;
}

void ParCacheFill(int slot) {
  tParSlot& s = S(slot);
  if (s.Offen) Fatal(220);
  // Starting without a buffer lets each early return below leave an open slot that reads straight
  // from the file.
  s.Modus = kCacheKein;
  s.Offen = true;
  s.Anzahl = RecCount(s.Par);
  s.Start = s.Aktuell = s.DateiPos = 0;
  s.Kapazitaet = 0;
  s.Puffer.clear();
  std::int64_t frei = platform::LargestFreeBlock();
  if (ParCacheSize == 0 || frei <= MinRamKBFrei) return;
  std::int64_t cap = ParCacheSize;
  // The buffer shrinks until the reserve stays free. With 10000 free, a reserve of 6000 and 100
  // records of 128 wanted, 12800 do not fit, so 4000 / 128 gives 31 records.
  if (frei - cap * static_cast<std::int64_t>(kRec) < MinRamKBFrei)
    cap = (frei - MinRamKBFrei) / static_cast<std::int64_t>(kRec);
  if (cap <= 0) return;
  s.Kapazitaet = static_cast<std::uint16_t>(cap);
  s.Modus = kCacheVor;
  s.Adaptiv = true;
  s.Puffer.assign(s.Kapazitaet, tProgFile{});
  s.Fehlgriffe = 8;
  ReadWindow(s);
}

// The close argument only decides whether the closing is logged. Slots out of range or not open
// are ignored, so callers may run over all of them.
void ParCacheExit(int slot, bool close) {
  if (slot < 1 || slot > kParSlots) return;
  tParSlot& s = c.slots[slot];
  if (!s.Offen) return;
  // A file still open is closed either way: a released slot keeps no handle (and no lock).
  for (RecFile* f : {&s.Par, &s.Dat}) {
    if (!f->IsOpen()) continue;
    Text info = f->name + " " + FileInfo(*f);
    bool ok = CloseFile(*f);
    if (close && ProgDebug) Log("ParCacheExit: Close: " + info + (ok ? "" : " Failed!"));
  }
  s.Modus = kCacheKein;
  s.Adaptiv = true;
  s.Neuladen = true;
  // Assigning a fresh vector gives the memory back; clear() alone would keep the capacity.
  s.Puffer = std::vector<tProgFile>();
  s.Kapazitaet = 0;
  s.Offen = false;
}

void ParClose(int slot) { ParCacheExit(slot, true); }

// Starts a new use: slots left from a marked earlier one are closed first. ParCacheCloseAll ends
// the use and closes slots even when none was marked.
void ParCacheReset() {
  if (c.benutzt)
    for (int i = 1; i <= kParSlots; ++i) ParCacheExit(i, true);
  c.benutzt = true;
  c.listeFehler = false;
}

void ParCacheCloseAll() {
  for (int i = 1; i <= kParSlots; ++i) ParCacheExit(i, c.benutzt);
  c.benutzt = false;
}

void ReadPar(int slot, tProgFile& entry) {
  tParSlot& s = S(slot);
  CacheRead(s, entry);
  ++s.Aktuell;
  if (ProgDebug) DebugZeile(slot, s);
}

// Only the position changes here; the file or buffer is touched by the next read. A negative
// record is reported locally but still becomes the current one.
void SeekPar(int slot, std::int32_t rec) {
  tParSlot& s = S(slot);
  s.Aktuell = rec;
  if (s.Modus == kCacheKein || s.Modus == kCacheDirekt) {
    if (rec < 0) TxWriteLn(LocalText, "100  " + IntToStr(rec));
    else s.DateiPos = rec;
  }
}

// Without a buffer the file is asked for its size; otherwise the count from ParCacheFill or the
// last successful WritePar decides.
bool ParEof(int slot) {
  tParSlot& s = S(slot);
  if (s.Modus == kCacheKein && s.Par.IsOpen()) return s.Aktuell >= RecCount(s.Par);
  return s.Aktuell >= s.Anzahl;
}

std::uint16_t ParAnzahl(int slot) {
  return static_cast<std::uint16_t>(std::min<std::int32_t>(S(slot).Anzahl, 65535));
}

std::uint16_t ParPos(int slot) {
  const tParSlot& s = S(slot);
  return static_cast<std::uint16_t>(s.Offen ? s.Aktuell : s.DateiPos);
}

// A fixed mode switches the adapting off, and kCacheAdaptiv switches it on again, answering
// kCacheDirekt whatever the mode is. The whole-file mode cannot be requested into being:
// ReadWindow alone sets it.
std::uint8_t ParCacheMode(int slot, std::uint8_t request) {
  tParSlot& s = S(slot);
  if (request == kCacheFrage) return s.Modus;
  if (request == kCacheAdaptiv) {
    s.Adaptiv = true;
    return kCacheDirekt;
  }
  if (request > kCacheAlles) return s.Modus;
  s.Adaptiv = false;
  if (request == kCacheAlles || s.Modus == kCacheKein || s.Modus == kCacheAlles) return s.Modus;
  // Out of direct mode the anchor no longer names the buffer's window.
  if (s.Modus == kCacheDirekt || request == kCacheDirekt) s.Neuladen = true;
  s.Modus = request;
  return s.Modus;
}

// The place comes from the entry's number, not from the current record: number 5 goes to record 4,
// and count + 1 appends. The reading position is the same afterwards.
bool WritePar(int slot, const tProgFile& entry) {
  tParSlot& s = S(slot);
  std::int32_t back = s.Aktuell;
  std::int32_t rec = Nr(entry) - 1;
  if (rec < 0) return false;  // an entry without a number has no place
  bool ok = WriteRecord(s.Par, rec, entry);  // a full disk is the caller's to report
  if (ok) s.DateiPos = rec + 1;
  if (ok && s.Offen) {
    // With capacity 100 and 99 records, record 99 still fits the buffer. With 100 records, record
    // 100 lies outside, so the whole-file mode ends and a later miss loads a window.
    if (InWindow(s, rec)) s.Puffer[static_cast<std::size_t>(rec - s.Start)] = entry;
    else if (s.Modus == kCacheAlles) s.Modus = kCacheMitte;
    s.Anzahl = RecCount(s.Par);
  }
  if (!KeepOpen) {
    if (ProgDebug) Log("WritePar: Closed: " + s.Par.name + ":fm " + IntToStr(kMode));
    Reopen(s.Par);
    if (ProgDebug) Log("WritePar: Open: " + s.Par.name + ":fm " + IntToStr(kMode));
  }
  SeekPar(slot, back);
  return ok;
}

void savedoku(int slot, tProgFile& entry, const tProgDoku& doku) {
  tParSlot& s = S(slot);
  std::int32_t end = RecCount(s.Dat);
  Text block = ".$" + entry.Name.str() + "," + IntToStr(Nr(entry) - 1) + "\r\n";
  // The offset points behind the header line. With the end at 1000, name A.ZIP and number 5 the
  // header ".$A.ZIP,4" and its CR LF take 11 bytes, so the offset is 1011. The caller must still
  // write the entry.
  entry.DokuOffset = end + static_cast<std::int32_t>(block.size());
  for (int i = 1; i <= doku.Anzahl && i <= kDokuZeilen; ++i)
    block += LeftStr(doku.Zeilen[i], 80) + "\r\n";
  IoFatal(WriteBlock(s.Dat, end, block.data(), static_cast<std::int32_t>(block.size())));
  if (!KeepOpen) {
    Reopen(s.Dat);
    if (ProgDebug) Log("savedoku");
  }
}

void DokuLesen(int slot, std::int32_t offset, tProgDoku& doku) {
  tParSlot& s = S(slot);
  // Six lines of at most 82 characters and their CR LF: one read.
  char buf[kDokuZeilen * (kDokuZeileMax + 1)];
  std::int32_t got = 0;
  if (offset >= 0) IoFatal(ReadBlock(s.Dat, offset, buf, sizeof buf, got));
  std::size_t pos = 0, have = static_cast<std::size_t>(got);
  int n = 0;
  while (n < kDokuZeilen) {
    // A line ends at its CR or after 82 characters, the rest then counting as the next line.
    // Behind the data the length is 0, and the empty line ends the loop; a negative offset thus
    // yields no lines.
    std::size_t len = std::min(kDokuZeileMax, have - std::min(pos, have));
    const char* p = buf + pos;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', len));
    Text line(p, cr != nullptr ? static_cast<std::size_t>(cr - p) : len);
    pos += cr != nullptr ? line.size() + 2 : len;
    doku.Zeilen[++n] = line;
    if (line.empty() || line.compare(0, 2, ".$") == 0) break;
  }
  doku.Anzahl = static_cast<std::int16_t>(n - 1);
}

// The entry is marked 'X' whatever the erasing returned. Its record stays in place, so the numbers
// of the other files keep matching their records.
std::uint16_t ParLoeschen(int slot, tProgFile& entry) {
  tParSlot& s = S(slot);
  std::uint16_t code = 5;  // a name that is no plain file name is never erased
  if (PlainName(entry.Name))
    code = EraseFile(DateiVerzeichnis(s.Bereich, entry.Krit[0]) + entry.Name.str()) ? 0 : IoErrCode;
  entry.Status = 'X';
  WritePar(slot, entry);
  return code;
}

// Moves the file alone; entries and description are the caller's task. Paths with the same first
// letter lie on one drive and need only a rename, others a copy followed by erasing the source.
bool ProgVerschieben(const Text& name, std::int16_t from, std::int16_t to, std::uint8_t value) {
  Text n = LeftStr(name, 12);
  if (!PlainName(n)) return false;
  Text source = DateiVerzeichnis(from, value) + n, target = DateiVerzeichnis(to, value) + n;
  if (source[0] == target[0]) return RenameFile(source, target);
  return CopyFile(source, target) && EraseFile(source);
}

void ParCacheInit() {
  InitModule("q7parcache");
  // Open slots are closed before the state is overwritten, otherwise their file handles would be
  // lost.
  for (int i = 1; i <= kParSlots; ++i)
    if (c.slots[i].Offen) ParCacheExit(i, true);
  c = CacheState{};
}

}  // namespace quor
