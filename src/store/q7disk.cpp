#include "store/q7disk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "store/q7msgidx.h"
#include "base/q7video.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

// The cache: a run of consecutive message numbers first .. first + count - 1.
struct ParCache {
  tPar recs[kParCacheSize];
  std::uint16_t first = 0;
  int count = 0;
  bool Has(std::uint16_t n) const { return count > 0 && n >= first && n < first + count; }
  tPar& At(std::uint16_t n) { return recs[n - first]; }
};

// Texts read one behind the other (a walk over the base) come from one read ahead of the file.
constexpr std::int32_t kFensterGroesse = 256 * 1024;
struct TextFenster {
  std::unique_ptr<char[]> puffer;
  std::int64_t anfang = 0;     // the file position of its first byte
  std::int32_t laenge = 0;     // bytes in it; 0: nothing
  std::int64_t naechste = -1;  // where the text read last ended ...
  std::int64_t vorige = -1;    // ... and where it began (a walk backwards ends its next there)
};

struct DiskState {
  char MsgArt = 0;
  RecFile ParFile;
  RecFile DatFile;
  std::uint16_t ParCursor = 0;
  tPar ParBuf{};
  char TextBuf[kTextBufSize]{};
  std::uint16_t LastSerial[2] = {0, 0};
  PutDataHook PutDataFault = nullptr;
  ParCache Cache;
  // With KeepOpen the other kind's files wait here instead of being closed at every switch.
  RecFile parkedPar, parkedDat;
  char parkedArt = 0;
  TextFenster fenster;
};
DiskState gDisk;

ParCache& TheCache() { return gDisk.Cache; }

// The header cache and the text read ahead go with the files they came from.
void CachesWeg() {
  TheCache().count = 0;
  gDisk.fenster.laenge = 0;
  gDisk.fenster.naechste = gDisk.fenster.vorige = -1;
}


}  // namespace

char& MsgArt = gDisk.MsgArt;
RecFile& ParFile = gDisk.ParFile;
RecFile& DatFile = gDisk.DatFile;
std::uint16_t& ParCursor = gDisk.ParCursor;
tPar& ParBuf = gDisk.ParBuf;
char (&TextBuf)[kTextBufSize] = gDisk.TextBuf;
std::uint16_t (&LastSerial)[2] = gDisk.LastSerial;
PutDataHook& PutDataFault = gDisk.PutDataFault;

namespace {

// I/O errors of the message files end the program with the error as run-time error.
void Check(bool ok) {
  if (!ok) IoFatal(false);
}

// The text at pos into TextBuf; the number of bytes there.
std::int32_t TextLesen(std::int64_t pos, std::int32_t len) {
  TextFenster& f = gDisk.fenster;
  std::int32_t got = 0;
  if (f.laenge > 0 && pos >= f.anfang && pos + len <= f.anfang + f.laenge) {
    std::memcpy(TextBuf, f.puffer.get() + (pos - f.anfang), static_cast<std::size_t>(len));
    got = len;
  } else if ((pos == f.naechste || pos + len == f.vorige) && pos <= INT32_MAX - kFensterGroesse) {
    if (!f.puffer) f.puffer = std::make_unique<char[]>(kFensterGroesse);
    f.laenge = 0;
    const std::int64_t von = pos == f.naechste ? pos : std::max<std::int64_t>(0, pos + len - kFensterGroesse);
    std::int32_t n = 0;
    Check(ReadBlock(DatFile, static_cast<std::int32_t>(von), f.puffer.get(), kFensterGroesse, n));
    f.anfang = von;
    f.laenge = std::clamp<std::int32_t>(n, 0, kFensterGroesse);
    got = static_cast<std::int32_t>(std::clamp<std::int64_t>(f.anfang + f.laenge - pos, 0, len));
    std::memcpy(TextBuf, f.puffer.get() + (pos - von), static_cast<std::size_t>(got));
  } else {
    Check(ReadBlock(DatFile, static_cast<std::int32_t>(pos), TextBuf, len, got));
  }
  f.naechste = pos + len;
  f.vorige = pos;
  return got;
}

void EnsureKind(char kind) {
  MsgKindIndex(kind);
  if (MsgArt != kind) ResPar(kind);
}

void OpenFailed(const Text& name) {
  std::uint16_t code = IoErrCode ? IoErrCode : 2;
  TxWriteLn(CallLogText);
  TxWriteLn(CallLogText, "ResetPar: Kann "_cp + name + " nicht öffnen:"_cp);
  Fatal(code);
}

// Opens one file of the kind; creates it when it is missing and the base holds no messages yet.
bool OpenOrCreate(RecFile& f, const Text& name, std::size_t recSize, bool mayCreate) {
  if (OpenFile(f, name, ModeReadWriteDenyWrite, recSize)) return true;
  if (!mayCreate || IoErrCode != 2) return false;
  return CreateFile(f, name, ModeReadWriteDenyWrite, recSize);
}

std::int32_t Count() { return RecCount(ParFile); }

// Reads the run of records from record `from` into the cache.
bool FillCache(std::int32_t from) {
  ParCache& c = TheCache();
  std::int32_t got = 0;
  c.count = 0;
  // Whole records only: a torn last record is no message.
  std::int32_t avail = std::min<std::int32_t>(kParCacheSize, Count() - from);
  if (avail <= 0) return false;
  Check(ReadBlock(ParFile, from, c.recs, avail, got));
  if (got <= 0) return false;
  c.first = static_cast<std::uint16_t>(from + 1);
  c.count = got;
  return true;
}

void CommitUnlessKeepOpen(RecFile& f) {
  if (!KeepOpen) Check(Commit(f));
}

std::uint16_t NextSerial(std::uint16_t last) {
  return last == 0 || last == 65535 ? 1 : static_cast<std::uint16_t>(last + 1);
}

// The last own serial on file: the headers searched backwards for the own box.
std::uint16_t SearchLastSerial() {
  std::uint8_t own = OwnBoxNr;
  tPar block[kParCacheSize];
  std::int32_t end = Count();
  while (end > 0) {
    std::int32_t from = std::max<std::int32_t>(0, end - kParCacheSize);
    std::int32_t got = 0;
    Check(ReadBlock(ParFile, from, block, end - from, got));
    for (std::int32_t i = got - 1; i >= 0; --i)
      if (block[i].MsgId.Box == own && block[i].MsgId.Serial != 0) return block[i].MsgId.Serial;
    end = from;
  }
  return 0;
}

// The message a link of message `self` names, or none when the link is 0. A link beyond the
// base, to the message itself, or to a place whose header carries another number is damage: it
// is dropped with a call-log line, so that nothing is written through it.
tPar* LinkedPar(char kind, std::uint16_t self, std::uint16_t n, const char* field) {
  if (n == 0) return nullptr;
  tPar* p = n != self && n <= Count() ? GetParDir(kind, 'N', n) : nullptr;
  if (p && p->Nummer == n) return p;
  TxWriteLn(CallLogText, MsgBaseName(kind) + ".PAR: Mitteilung " + IntToStr(self) + ", " + field +
                             " " + IntToStr(n) + " ungültig, übergangen"_cp);
  return nullptr;
}

}  // namespace

int MsgKindIndex(char kind) {
  if (kind == 'P') return 0;
  if (kind == 'A') return 1;
  RangeError(static_cast<unsigned char>(kind), 'A', 'P');
}

Text MsgBaseName(char kind) {
  return MsgKindIndex(kind) == 0 ? MittPersPath + "MSG-PERS" : MittAllgPath + "MSG-ALLG";
}

void ResPar(char kind) {
  PushStatus(Text("ResPar-") + kind);
  MsgKindIndex(kind);
  if (MsgArt == kind && ParFile.IsOpen() && DatFile.IsOpen()) {
    ParCursor = 0;
    PopStatus();
    return;
  }
  if (KeepOpen && MsgArt != 0 && ParFile.IsOpen() && DatFile.IsOpen()) {
    std::swap(gDisk.ParFile, gDisk.parkedPar);
    std::swap(gDisk.DatFile, gDisk.parkedDat);
    std::swap(gDisk.MsgArt, gDisk.parkedArt);
    CachesWeg();
    ParCursor = 0;
    if (MsgArt == kind && ParFile.IsOpen() && DatFile.IsOpen()) {
      PopStatus();
      return;
    }
  }
  if (DatFile.IsOpen()) CloseFile(DatFile);
  if (ParFile.IsOpen()) CloseFile(ParFile);
  Text base = MsgBaseName(kind);
  if (!OpenOrCreate(ParFile, base + ".PAR", sizeof(tPar), true)) OpenFailed(base + ".PAR");
  if (!OpenOrCreate(DatFile, base + ".DAT", 1, RecCount(ParFile) == 0)) {
    std::uint16_t code = IoErrCode;
    CloseFile(ParFile);
    IoErrCode = code;
    OpenFailed(base + ".DAT");
  }
  MsgArt = kind;
  CachesWeg();
  ParCursor = 0;
  PopStatus();
}

void CloseMsgBase() {
  if (DatFile.IsOpen()) CloseFile(DatFile);
  if (ParFile.IsOpen()) CloseFile(ParFile);
  if (gDisk.parkedDat.IsOpen()) CloseFile(gDisk.parkedDat);
  if (gDisk.parkedPar.IsOpen()) CloseFile(gDisk.parkedPar);
  gDisk.parkedArt = 0;
  MsgArt = 0;
  CachesWeg();
}

tPar* NextPar() {
  if (!MsgArt) return nullptr;
  if (ParCursor == 0xFFFF) return nullptr;
  ++ParCursor;
  ParCache& c = TheCache();
  if (c.Has(ParCursor)) return &c.At(ParCursor);
  if (!FillCache(ParCursor - 1)) return nullptr;
  return &c.At(ParCursor);
}

tPar* PrevPar() {
  if (!MsgArt || ParCursor == 0) return nullptr;
  --ParCursor;
  if (ParCursor == 0) return nullptr;
  ParCache& c = TheCache();
  if (c.Has(ParCursor)) return &c.At(ParCursor);
  std::int32_t from = (ParCursor - 1) / kParCacheSize * kParCacheSize;
  if (!FillCache(from) || !c.Has(ParCursor)) return nullptr;
  return &c.At(ParCursor);
}

bool ParOk(const tPar* p) { return p && p->Art != 'X'; }

tPar* LastPar(char kind) {
  ResPar(kind);
  std::int32_t n = Count();
  if (n == 0) return nullptr;
  Check(ReadRecord(ParFile, n - 1, ParBuf));
  ParCursor = static_cast<std::uint16_t>(n);
  return &ParBuf;
}

tPar* GetParDir(char kind, char mode, std::uint16_t value) {
  PushStatus(Text("GetParDir-") + mode);
  EnsureKind(kind);
  tPar* result = nullptr;
  std::uint16_t number = 0;
  bool searched = false;
  if (value != 0 && mode == 'N') {
    number = value;
  } else if (value != 0 && mode == 'D') {
    if (MsgIdxDaySearch(kind, value, number)) {
      searched = true;
    } else {
      // Without the day table: read on until a message of that day or later (days of 8000h and
      // above count as earlier).
      tPar* p;
      while ((p = NextPar()) != nullptr) {
        if (static_cast<std::int16_t>(p->Tag.get()) >= static_cast<std::int16_t>(value)) {
          PopStatus();
          return p;
        }
      }
      PopStatus();
      return nullptr;
    }
  }
  if (number != 0 && !searched) {
    // By number the read itself tells whether the record is there: no size asked first.
    ParCache& c = TheCache();
    std::int32_t got = 0;
    if (c.Has(number)) {
      result = &c.At(number);
    } else {
      Check(ReadBlock(ParFile, number - 1, &ParBuf, 1, got));
      if (got == 1) result = &ParBuf;
    }
    if (result != nullptr) {
      ParCursor = number;
      PopStatus();
      return result;
    }
  }
  std::int32_t count = Count();
  if (number != 0 && number <= count) {
    ParCache& c = TheCache();
    if (c.Has(number)) {
      result = &c.At(number);
    } else {
      Check(ReadRecord(ParFile, number - 1, ParBuf));
      result = &ParBuf;
    }
    ParCursor = number;
  } else if (number != 0 || searched) {
    ParCursor = static_cast<std::uint16_t>(std::min<std::int32_t>(count + 1, 0xFFFF));
  }
  PopStatus();
  return result;
}

tPar* GetPar(char kind, std::uint16_t n) {
  tPar* p = GetParDir(kind, 'N', n);
  if (!p || p->Nummer != n || p->Art == 'X') return nullptr;
  return p;
}

std::uint16_t FindMsgId(char kind, const tMsgId& id) {
  int k = MsgKindIndex(kind);
  if (id.IsZero()) return 0;
  if (MsgIdx[k].built && MsgIdx[k].valid) return MsgIdxFind(kind, id);
  ResPar(kind);
  tPar* p;
  while ((p = NextPar()) != nullptr)
    if (p->MsgId == id) return p->Nummer;
  return 0;
}

void PutPar(tPar& rec, int mode) {
  PushStatus("PutPar");
  if (!MsgArt) RangeError(0, 'A', 'P');
  if (mode == 1) rec.MeldungOffen = 1;
  if (mode == 2) rec.MeldungOffen = 0;
  std::uint16_t n = rec.Nummer;
  std::int32_t count = Count();
  if (n == 0 || n > count + 1) RangeError(n, 1, count + 1);
  Check(WriteRecord(ParFile, n - 1, rec));
  CommitUnlessKeepOpen(ParFile);
  // Keep the copies that readers see in step with the file.
  ParCache& c = TheCache();
  if (c.Has(n) && &c.At(n) != &rec) c.At(n) = rec;
  PopStatus();
}

void ClearTextBuf() { std::memset(TextBuf, 0, sizeof TextBuf); }

std::string_view GetData(const tPar& rec) {
  PushStatus("GetData");
  if (!MsgArt) EnsureKind(rec.Art);
  // Only what is returned is cut: the record keeps its length, so a later PutPar of it cannot
  // shorten the message on disk. A text cut short on disk gives what is there.
  // The position is unsigned: a damaged one far beyond the file reads as an empty text.
  // The read itself stops at the end of the file: no size asked first.
  std::int64_t pos = rec.TextPos.get();
  std::int32_t len = pos > INT32_MAX - kMaxTextLaenge
                         ? 0
                         : static_cast<std::int32_t>(std::clamp<std::int64_t>(rec.TextLaenge, 0, kMaxTextLaenge));
  std::int32_t got = 0;
  if (len > 0) got = TextLesen(pos, len);
  got = std::clamp<std::int32_t>(got, 0, len);
  TextBuf[got] = static_cast<char>(ctl::EofChar);
  PopStatus();
  return std::string_view(TextBuf, static_cast<std::size_t>(got));
}

void PutData(char kind, tPar& rec, const char* text, std::uint16_t length) {
  int k = MsgKindIndex(kind);
  PushStatus(Text("PutData-") + kind);
  ResPar(kind);
  std::int32_t count = Count();
  if (count >= kMaxMsgNummer) Fatal(94);
  rec.Nummer = static_cast<std::uint16_t>(count + 1);
  if (rec.MsgId.Serial == 0) {
    if (LastSerial[k] == 0) LastSerial[k] = SearchLastSerial();
    rec.MsgId.Serial = NextSerial(LastSerial[k]);
    rec.MsgId.Box = OwnBoxNr;
  }
  rec.TextLaenge = length;
  std::int32_t pos = RecCount(DatFile);
  rec.TextPos = static_cast<std::uint32_t>(pos);
  // The text first: a header must never point past the end of the text file.
  gDisk.fenster.laenge = 0;
  if (length > 0) Check(WriteBlock(DatFile, pos, text, length));
  CommitUnlessKeepOpen(DatFile);
  if (PutDataFault) PutDataFault(1);
  PutPar(rec, 1);
  ParBuf = rec;
  if (PutDataFault) PutDataFault(2);
  MsgIdxAdd(kind, rec);
  PopStatus();
}

void MsgEintragen(char kind, tPar& rec, const char* text, std::uint16_t length) {
  MsgKindIndex(kind);
  PushStatus(Text("MsgEintragen ") + kind);
  ResPar(kind);
  if (!rec.BezugId.IsZero() && rec.Vorgaenger == 0) rec.Vorgaenger = FindMsgId(kind, rec.BezugId);
  tPar parent;
  bool hasParent = false;
  if (rec.Vorgaenger != 0) {
    if (tPar* p = GetPar(kind, rec.Vorgaenger)) {
      parent = *p;
      hasParent = true;
      if (rec.BezugId.IsZero()) rec.BezugId = parent.MsgId;
    }
  }
  PutData(kind, rec, text, length);
  if (rec.Vorgaenger != 0 && hasParent) {
    std::uint16_t self = rec.Nummer;
    std::uint16_t former = parent.LetzteAntwort;
    parent.LetzteAntwort = self;
    if (parent.Antworten < 255) ++parent.Antworten;
    if (parent.ErsteAntwort == 0) {
      parent.ErsteAntwort = self;
      PutPar(parent, 0);
    } else {
      PutPar(parent, 0);
      tPar* mine = GetPar(kind, self);
      if (!mine) Fatal(100);
      tPar me = *mine;
      me.VorherGeschwister = former;
      PutPar(me, 0);
      rec.VorherGeschwister = former;
      if (former != 0) {
        if (tPar* f = GetPar(kind, former)) {
          tPar sib = *f;
          sib.NachGeschwister = self;
          PutPar(sib, 0);
        }
      }
    }
  }
  PopStatus();
}

void MsgAustragen(char kind, tPar& rec) {
  MsgKindIndex(kind);
  PushStatus(Text("MsgAustragen ") + kind);
  EnsureKind(kind);
  rec.Art = 'X';
  PutPar(rec, 1);
  // The record handed in may be ParBuf or a cache entry, which the reads below overwrite.
  const tPar gone = rec;
  const std::uint16_t self = gone.Nummer;
  tPar* p = LinkedPar(kind, self, gone.Vorgaenger, "Vorgaenger");
  if (ParOk(p)) {
    tPar parent = *p;
    if (parent.Antworten > 0) --parent.Antworten;
    if (parent.ErsteAntwort == self) parent.ErsteAntwort = gone.NachGeschwister;
    if (parent.LetzteAntwort == self) parent.LetzteAntwort = gone.VorherGeschwister;
    PutPar(parent, 0);
  }
  // The replies lose their parent. A damaged chain must not loop: at most one step per message.
  std::uint16_t r = gone.ErsteAntwort;
  const char* via = "ErsteAntwort";
  for (std::int32_t steps = Count(); r != 0 && steps > 0; --steps) {
    p = LinkedPar(kind, self, r, via);
    if (!p) break;
    tPar reply = *p;
    r = reply.NachGeschwister;
    via = "NachGeschwister";
    reply.Vorgaenger = 0;
    PutPar(reply, 0);
  }
  if ((p = LinkedPar(kind, self, gone.VorherGeschwister, "VorherGeschwister")) != nullptr) {
    tPar prev = *p;
    prev.NachGeschwister = gone.NachGeschwister;
    PutPar(prev, 0);
  }
  if ((p = LinkedPar(kind, self, gone.NachGeschwister, "NachGeschwister")) != nullptr) {
    tPar next = *p;
    next.VorherGeschwister = gone.VorherGeschwister;
    PutPar(next, 0);
  }
  GetParDir(kind, 'N', self);
  PopStatus();
}

void DiskInit() {
  InitModule("q7disk");
  CloseMsgBase();
  gDisk = DiskState{};
  RegisterFile(ParFile, true);
  RegisterFile(DatFile, true);
  AddExitProc(DiskExit);
  KeepOpen = false;
  MsgIdxClear();
  ConfigLabel("Msg- und User-Index");
  MsgIdxConfig();
}

void DiskExit(int /*code*/, bool orderly) {
  MsgIdxExit(orderly);
  CloseMsgBase();
}

}  // namespace quor
