/*
 * Reads the configuration and the criteria file qprog.dat into one shared state that the rest of
 * the file area sees through references. ProgInit drives the start: it resets the state, settles
 * the paths, loads the criteria tables, reads flags and access levels, and then prepares the cache
 * slots. ProtokollInit and PlattenplatzInit fill their own tables in that state, so they have to
 * run after ProgInit, which would wipe them. A failed path or an unreadable criteria file clears
 * progTeilOk, and the later steps check that flag. ProdecExit closes the slots and takes the heap
 * guards down again.
 */
#include "files/q7prodec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7parcache.h"
#include "platform/memfree.h"
#include "store/q7grplo.h"
#include "store/q7grpren.h"
#include "store/qndef.h"

namespace quor {

namespace {

// One aggregate holds all settings, so assigning a fresh value restores every default at once. The
// public names below are references to its members and stay bound across that assignment.
struct ProdecState {
  bool progTeilOk = true;
  bool progTeilAn = true;
  Text aktPrgPfad;
  bool neuesLayout = false;
  Text allgProgPath, persProgPath, gruppenProgPath, progTeilDatPath, qprogDat;
  tProgTeile progTeile;
  tGrpProgTab grpProgTab;
  tKriterium kriterien[kKritKlassen + 1][256];
  std::uint8_t kriterienZahl[kKritKlassen + 1]{};
  Text progDatPruef;
  bool progDebug = false;
  bool progSaugQuot = false;
  char downLoadSperre = 'D';
  std::uint16_t logLevel = 3;
  char saugTauschAb = 'U';
  tProgLevel level;
  std::int16_t typDfue = 130, typPacker = 120;
  bool kbyte = false;
  std::uint16_t parCacheSize = 256;
  std::int32_t minRam = 120 * 1024;
  tProtokoll protokolle[kMaxProtokolle + 1];
  // Indexed by drive number with A as 1, so C is 3 and Z is 26. Zero means that no minimum is set
  // for the drive.
  std::uint16_t minFreiKB[28]{};
  Text partitions;
  // The two criteria names under the heap guard.
  const Text* guarded[2] = {nullptr, nullptr};
};

ProdecState g;

// The position of a letter is its level: G is 0, N is 1 and S is 5. Reordering the string would
// change the meaning of every configured level.
constexpr std::string_view kKlassen = "GNUZMS";
constexpr std::uint32_t kCheckBytes = 32767;

void Log(const Text& s) { TxWriteLn(CallLogText, s); }

// The whole criteria file through one block read.
bool QProgLesen(std::string& bytes) {
  // Opened with record size 1, so the record count below is the file size in bytes.
  RecFile f;
  bytes.clear();
  if (!OpenFile(f, g.qprogDat, ModeReadDenyWrite, 1)) return false;
  std::int32_t size = RecCount(f), got = 0;
  bytes.resize(static_cast<std::size_t>(size));
  // An empty file counts as a success and skips the read. The buffer is then cut to the bytes
  // really read, so a short read leaves no zero padding that could pass for records.
  bool ok = size == 0 || ReadBlock(f, 0, bytes.data(), size, got);
  bytes.resize(static_cast<std::size_t>(got));
  CloseFile(f);
  return IoFatal(ok);
}

std::vector<tKritRec> Records(const std::string& bytes) {
  // The division drops an incomplete record at the end: only whole records are copied.
  std::vector<tKritRec> recs(bytes.size() / sizeof(tKritRec));
  if (!recs.empty()) std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(tKritRec));
  return recs;
}

// The guarded pointers lead into the criteria tables of the state, so this has to run before the
// state is replaced. The pointers are nulled, which makes a second call harmless.
void Unguard() {
  for (const Text*& p : g.guarded) {
    if (p != nullptr) HeapGuardRemove(*p);
    p = nullptr;
  }
}

std::uint8_t Stufe(std::string_view key, char def) { return ProgKlasse(ConfigChar(key, def)); }

void GruppenBereiche() {
  tGrpProgTab& t = g.grpProgTab;
  for (std::int16_t n = 1; n <= MaxGrup && t.Anzahl < kMaxGrpProg; ++n) {
    const tGrupIdx& e = GrupTab[n];
    // Groups without a name, with a name starting in lower-case "ex-", or without a program area
    // take no entry, so the table index is not the group number. That number is kept in Gruppe.
    if (!e.hasName || e.Name.empty() || e.Name.compare(0, 3, "ex-") == 0 || !e.MitPrTeil) continue;
    tGrpProg& r = t.Eintrag[++t.Anzahl];
    r = tGrpProg{};
    Text key = e.Name;
    // Configuration keys are built without blanks: a group "Foto Club" is looked up as
    // "Foto_Club.GruppPath".
    for (char& c : key)
      if (c == ' ') c = '_';
    Text dir;
    ConfigPathEx(dir, kPfadMax, key + ".GruppPath", GruppenPfad(n), PathMustExist);
    // ConfigFound belongs to the latest lookup, so it is saved before the next Config call.
    r.EigenerPfad = ConfigFound;
    if (r.EigenerPfad) r.Pfad = dir;
    r.Gruppe = n;
    // With GrpMsg on, Notiz becomes 1 if GrpMsgLocal is on or not set, and 2 if it is off. With
    // GrpMsg off, the entry keeps its default.
    if (ConfigBoolean(key + ".GrpMsg", false)) r.Notiz = ConfigBoolean(key + ".GrpMsgLocal", true) ? 1 : 2;
    r.CD = ConfigBoolean(key + ".CD", false);
  }
}

}  // namespace

bool& ProgTeilOk = g.progTeilOk;
bool& ProgTeilAn = g.progTeilAn;
Text& AktPrgPfad = g.aktPrgPfad;
bool& NeuesLayout = g.neuesLayout;
Text& AllgProgPath = g.allgProgPath;
Text& PersProgPath = g.persProgPath;
Text& GruppenProgPath = g.gruppenProgPath;
Text& ProgTeilDatPath = g.progTeilDatPath;
Text& QProgDatName = g.qprogDat;
tProgTeile& ProgTeile = g.progTeile;
tGrpProgTab& GrpProgTab = g.grpProgTab;
tKriterium (&Kriterien)[kKritKlassen + 1][256] = g.kriterien;
std::uint8_t (&KriterienZahl)[kKritKlassen + 1] = g.kriterienZahl;
Text& ProgDatPruef = g.progDatPruef;
bool& ProgDebug = g.progDebug;
bool& ProgSaugQuot = g.progSaugQuot;
char& DownLoadSperre = g.downLoadSperre;
std::uint16_t& LogLevel = g.logLevel;
char& SaugTauschAb = g.saugTauschAb;
tProgLevel& ProgLevel = g.level;
std::int16_t& ProgTypDFUE = g.typDfue;
std::int16_t& ProgTypPacker = g.typPacker;
bool& KByteStattRecs = g.kbyte;
std::uint16_t& ParCacheSize = g.parCacheSize;
std::int32_t& MinRamKBFrei = g.minRam;
tProtokoll (&Protokolle)[kMaxProtokolle + 1] = g.protokolle;
std::uint16_t (&MinFreiKB)[28] = g.minFreiKB;
Text& Partitions = g.partitions;

std::uint8_t ProgKlasse(char letter) {
  std::size_t p = kKlassen.find(static_cast<char>(UpCaseChar(static_cast<unsigned char>(letter))));
  // An unknown letter gets 5, the same as S, so a typing error in the configuration closes an area
  // rather than opening it.
  return p == std::string_view::npos ? 5 : static_cast<std::uint8_t>(p);
}

void PtInitFehler(const Text& text) {
  Log("<!> PT-Init Fehler: " + text);
  TxWrite(LocalText, Text(1, ctl::BEL));
}

void ProgPfadInit() {
  ConfigLabel("Programmteil-Pfade");
  struct {
    Text& dest;
    const char* key;
    const char* sub;
  } bases[] = {{g.allgProgPath, "AllgProgPath", "QUORPROG\\"},
               {g.persProgPath, "PersProgPath", "PERS\\"},
               {g.gruppenProgPath, "GruppenProgPath", "GRUPROG\\"}};
  for (auto& b : bases) {
    // The default is stored first, so each path is filled even when an earlier failure skips the
    // lookup.
    b.dest = QuorPath + b.sub;
    if (g.progTeilOk && !ConfigPathEx(b.dest, kPfadMax, b.key, QuorPath + b.sub, PathCreateReport))
      g.progTeilOk = false;
  }
  ConfigString(g.progTeilDatPath, kPfadMax, "ProgTeilDatPath", "");
  g.neuesLayout = ConfigFound;
  // The directory is joined to the file name as it stands; no backslash is added here.
  g.qprogDat = (g.neuesLayout ? g.progTeilDatPath : QuorPath) + "qprog.dat";

  std::string bytes;
  if (!QProgLesen(bytes)) {
    PtInitFehler(g.qprogDat + " fehlt!");
    g.progTeilOk = false;
    return;
  }
  std::uint8_t teile = 0;
  for (const tKritRec& r : Records(bytes)) {
    // Only class 1 records name program parts. Those beyond kMaxProgTeile are ignored, and entries
    // are numbered from 1 in file order.
    if (r.Klasse != 1 || teile >= kMaxProgTeile) continue;
    Text part = LeftStr(GrupFileName(r.Name), 8);
    tProgTeil& t = g.progTeile.Teil[++teile];
    t.Wert = r.Wert;
    t.Pfad = g.allgProgPath + part + "\\";
    if (g.progTeilOk &&
        !ConfigPathEx(t.Pfad, kPfadMax, part + "ProgPath", g.allgProgPath + part + "\\", PathCreateReport))
      g.progTeilOk = false;
  }
  std::uint16_t crc = 0;
  // The checksum covers at most the first 32767 bytes, so a change further back in the file does
  // not alter progDatPruef.
  Crc16Update(crc, bytes.data(), std::min<std::size_t>(bytes.size(), kCheckBytes));
  g.progDatPruef = IntToStr(crc);
  // The number of parts and the group areas are set only when every path worked. After a failure
  // the part entries may be filled while Anzahl still says otherwise.
  if (!g.progTeilOk) return;
  g.progTeile.Anzahl = teile;
  GruppenBereiche();
}

// Needs the file name that ProgPfadInit sets.
void KriterienLaden() {
  for (auto& klasse : g.kriterien)
    for (auto& k : klasse) k = tKriterium{};
  for (auto& z : g.kriterienZahl) z = 0;
  std::string bytes;
  if (!QProgLesen(bytes)) {
    g.progTeilOk = false;
    return;
  }
  const Text* first = nullptr;
  const Text* last = nullptr;
  for (const tKritRec& r : Records(bytes)) {
    if (r.Klasse < 1 || r.Klasse > kKritKlassen) continue;  // no class of the tables
    ++g.kriterienZahl[r.Klasse];
    // The value itself is the index. If two records share class and value, the later one fills the
    // slot, while the count above has risen for both.
    tKriterium& k = g.kriterien[r.Klasse][r.Wert];
    k = tKriterium{true, r.Wert, r.Name, r.Eltern};
    // The address is taken from the table, not from the loop's record, so it stays valid after the
    // loop.
    if (first == nullptr) first = &k.Name;
    last = &k.Name;
  }
  for (const Text* p : {first, last})
    if (p != nullptr) HeapGuardAdd(*p);
  g.guarded[0] = first;
  g.guarded[1] = last;
}

void ProgCInit() {
  TxWrite(LocalText, "ProgCInit");
  for (int i = 1; i <= kParSlots; ++i) {
    // An open slot is closed before its entry is overwritten, since the entry is what tells that
    // it is open.
    if (ParSlots[i].Offen) ParCacheExit(i, true);
    ParSlots[i] = tParSlot{};
  }
  ParSlots[kSlotOeff].Bereich = kAreaOeff;
  // Group slots start at 2, so table entry 1 uses slot 2. Slots without a group get area 0.
  for (int k = 1; k <= kMaxGrpProg; ++k)
    ParSlots[k + 1].Bereich = k <= g.grpProgTab.Anzahl ? g.grpProgTab.Eintrag[k].Gruppe : 0;
  ParSlots[kSlotPers].Bereich = kAreaPers;
  if (platform::LargestFreeBlock() < g.minRam) g.parCacheSize = 0;
}

void ProgInit() {
  InitModule("q7prodec");
  // A second start (tests) closes what the first left open before the state begins afresh.
  Unguard();
  for (int i = 1; i <= kParSlots; ++i)
    if (ParSlots[i].Offen) ParCacheExit(i, true);
  // Unguarding and closing come first, because this assignment discards the guard pointers and the
  // tables they lead into.
  g = ProdecState{};
  AddExitProc(ProdecExit);
  TxWrite(LocalText, "ProgInit\r");
  ListeSchreibFehler = false;
  ProgPfadInit();
  g.aktPrgPfad = g.allgProgPath;

  ConfigLabel("Programmteil-Flags");
  KriterienLaden();
  g.progDebug = ConfigBoolean("ProgDebug", false);
  g.progSaugQuot = ConfigBoolean("ProgSaugQuot", false);
  g.downLoadSperre = ConfigChar("DownLoadSperre", 'D');
  if (g.downLoadSperre != 'D' && g.downLoadSperre != 'N' && g.downLoadSperre != '$') {
    ConfigMessage("DownLoadSperre nicht in [DN$]");
    g.downLoadSperre = 'D';
  }
  g.logLevel = ConfigWord("LogLevel", 3);
  g.saugTauschAb = ConfigChar("SaugTauschAb", 'U');
  // A letter becomes a number here, and a higher number is stricter. With "ProgTeil.*.Download" at
  // N (1) and the Ö download at G (0), the maximum below gives 1, so guests are shut out there
  // too.
  tProgLevel& l = g.level;
  l.GrpDownload = Stufe("ProgTeil.*.Download", 'G');
  l.GrpUpload = Stufe("ProgTeil.*.Upload", 'N');
  l.OeffUpload = Stufe("ProgTeil.Ö.Upload"_cp, 'N');
  l.OeffDownload = Stufe("ProgTeil.Ö.Download"_cp, 'G');
  l.PersUpload = Stufe("ProgTeil.P.Upload", 'N');
  l.PersDownload = Stufe("ProgTeil.P.Download", 'N');
  // The group levels are the floor of the other areas; guests never fetch personal files.
  l.OeffDownload = std::max(l.OeffDownload, l.GrpDownload);
  l.OeffUpload = std::max(l.OeffUpload, l.GrpUpload);
  l.PersDownload = std::max(l.PersDownload, l.GrpDownload);
  l.PersUpload = std::max(l.PersUpload, l.GrpUpload);
  if (l.PersDownload == 0) l.PersDownload = 1;

  g.typDfue = ConfigInteger("ProgTyp.DFUE", 130);
  g.typPacker = ConfigInteger("ProgTyp.Packer", 120);
  g.kbyte = ConfigBoolean("KByteStattRecsAnzeigen", false);
  if (g.progTeilOk) g.progTeilAn = ConfigBoolean("ProgTeil.an", true);
  // After a failure progTeilAn still has its default of true, so it means something only together
  // with progTeilOk.
  if (!g.progTeilOk) return;

  if (QuorVar.ProgVersion != 0) {
    PtInitFehler("Falsche Programmversion, konvertieren???");
    Fatal(199);
  }
  g.parCacheSize = std::min<std::uint16_t>(ConfigWord("ParCacheSize", 256), 511);
  // Widened before the multiplication, as the product exceeds 16 bits: 120 becomes 122880 bytes.
  // Both values must be set before ProgCInit, which compares the memory limit and may set the
  // cache size to 0.
  g.minRam = static_cast<std::int32_t>(ConfigWord("MinRamKBFrei", 120)) * 1024;
  ProgCInit();
  TxWrite(LocalText, Text(15, ' ') + "\r");
}

void ProtokollInit() {
  ConfigLabel("Protokolle");
  struct Eingebaut {
    const char* name;
    bool mitModem, multi;
  };
  static constexpr Eingebaut kEingebaut[] = {{"(X)", true, false},       {"(Y)", true, true},
                                             {"(Z)", true, true},        {"(Q)Pt/Puma", false, true},
                                             {"Ymodem(G)", false, true}, {"(H)S/Link", false, true}};
  for (int n = 1; n <= kMaxProtokolle; ++n) {
    tProtokoll& p = g.protokolle[n];
    p = tProtokoll{};
    if (n <= 6) {
      const Eingebaut& e = kEingebaut[n - 1];
      p.Name = e.name;
      p.NameMitModem = e.mitModem;
      p.UpOK = p.DownOK = p.TauschOK = true;
      p.MultiOk = e.multi;
    }
  }
  // The built-in values from the first pass serve as defaults here, so a configuration needs to
  // name only what differs.
  for (int n = 1; n <= kMaxProtokolle; ++n) {
    tProtokoll& p = g.protokolle[n];
    Text pre = "Protokoll." + IntToStr(n) + ".";
    ConfigString(p.Name, 20, pre + "Name", p.Name);
    std::size_t open = p.Name.find('(');
    // The hot key is the character after the first bracket: "Ymodem(G)" gives G. A name without
    // one, or ending in the bracket, gives a blank and the entry is cleared below.
    p.HotKey = open != Text::npos && open + 1 < p.Name.size() ? p.Name[open + 1] : ' ';
    bool modemLeer = false;
    if (!p.Name.empty() && p.HotKey != ' ') {
      p.Restricted = ConfigBoolean(pre + "Restricted", p.Restricted);
      p.UpOK = ConfigBoolean(pre + "UpOK", p.UpOK);
      p.DownOK = ConfigBoolean(pre + "DownOK", p.DownOK);
      // The default follows the two settings just read, so turning off UpOK or DownOK also turns
      // this off unless it is configured itself.
      p.TauschOK = ConfigBoolean(pre + "TauschOK", p.UpOK && p.DownOK);
      p.MultiOk = ConfigBoolean(pre + "MultiOk", p.MultiOk);
      p.NameMitModem = ConfigBoolean(pre + "NameMitModem", p.NameMitModem);
      p.ZeitFaktor = ConfigReal(pre + "ZeitFaktor", 1.0);
      Text modems;
      ConfigString(modems, 4, pre + "ModemOk", "01");
      if (ConfigFound) {
        p.ModemOk = 0;
        for (char c : modems)
          if (c >= '0' && c <= '7') p.ModemOk = static_cast<std::uint8_t>(p.ModemOk | 1u << (c - '0'));
      }
      modemLeer = modems.empty();
    }
    if (p.Name.empty() || p.HotKey == ' ' || modemLeer) {
      // The entry is blanked but keeps its place, so the numbers of the other protocols do not
      // shift. The modem mask survives the clearing.
      std::uint8_t modemOk = p.ModemOk;
      p = tProtokoll{};
      p.ModemOk = modemOk;
    }
  }
}

void PlattenplatzInit() {
  for (auto& m : g.minFreiKB) m = 0;
  ConfigLabel("min. Plattenplatz");
  Text& parts = g.partitions;
  ConfigString(parts, 26, "Partitions", "CDEFGHIJKLMNOPQRSTUVWXYZ");
  UpCaseIn(parts);
  for (char c : parts)
    if (c >= 'A' && c <= 'Z')
      g.minFreiKB[c - 'A' + 1] = ConfigWord(Text("UploadSperrebeiKBfrei.") + c, 0);
  for (int i = 1; i <= 27; ++i) {
    if (g.minFreiKB[i] == 0) continue;
    char drive = static_cast<char>('A' + i - 1);
    std::int64_t bytes = platform::DriveFreeBytes(Text(1, drive) + ":\\");
    // A failed query becomes -1 and is logged like a drive that is too full. Otherwise 409600 free
    // bytes are 400 KB, which is reported against a minimum of 500. This only logs; the limits
    // stay in the table.
    std::int64_t kb = bytes < 0 ? -1 : bytes / 1024;
    if (kb < 0 || kb < g.minFreiKB[i])
      Log(Text(">>> auf ") + drive + ": sind nur noch " + std::to_string(kb) +
          " KB frei!!! - es sollten aber sein:" + IntToStr(g.minFreiKB[i]) + " KBytes!");
  }
}

void ProdecExit(int, bool) {
  for (int i = 1; i <= kParSlots; ++i) ParCacheExit(i, true);
  Unguard();
  for (auto& m : g.minFreiKB) m = 0;
}

// Level 0 is G. As ProgInit raises this level to that of the groups, both downloads must be set to
// G for guests to pass.
bool GastDownloadErlaubt() { return g.level.OeffDownload == 0; }

}  // namespace quor
