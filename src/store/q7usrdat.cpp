#include "store/q7usrdat.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/recfile.h"
#include "platform/console.h"
#include "platform/dosfile.h"

namespace quor {

namespace {

// Name key -> user numbers in ascending order, kept beside the index.
using NameMap = std::unordered_map<Text, std::vector<std::int32_t>>;
constexpr std::int16_t kNoFile = -32768;

struct UsrState {
  tBen UserBuf{};
  std::int32_t UserCount = 0;
  bool KeepOpen = false;
  bool UseUsrIdxFile = true;
  RecFile userFile;
  std::int16_t openNr = kNoFile;   // 1: QUSER.DAT; n <= 0: QU<n>.DAT
  std::int32_t nextRec = 0;        // where NextUser reads
  std::vector<tBenIdx> idx;        // users 1..capacity at 0..capacity-1
  std::int32_t idxHighest = -1;
  bool idxBuilt = false;
  bool idxValid = false;
  NameMap byName;
  tBenIdx fileEntry{};             // GetUserIdx without an index
};
UsrState gUsr;

}  // namespace

tBen& UserBuf = gUsr.UserBuf;
std::int32_t& UserCount = gUsr.UserCount;
bool& KeepOpen = gUsr.KeepOpen;
bool& UseUsrIdxFile = gUsr.UseUsrIdxFile;

namespace {

// Fixed for the whole system, so that every record is tested the same way.
constexpr unsigned long long kPwOps = 2;
constexpr std::size_t kPwMem = 19u * 1024u * 1024u;
static_assert(sizeof(tBen::PassSalt) == crypto_pwhash_SALTBYTES);

constexpr std::int32_t kIdxWarn = 15882;
constexpr std::int32_t kScanBlock = 512;

RecFile& userFile = gUsr.userFile;
std::int16_t& openNr = gUsr.openNr;
std::int32_t& nextRec = gUsr.nextRec;
std::vector<tBenIdx>& idx = gUsr.idx;
std::int32_t& idxHighest = gUsr.idxHighest;
bool& idxBuilt = gUsr.idxBuilt;
bool& idxValid = gUsr.idxValid;
NameMap& byName = gUsr.byName;

Text NameKey(const PStr<15>& vor, const PStr<25>& nach) {
  return NormalizedName(vor.str()) + '\0' + NormalizedName(nach.str());
}

void NameForget(std::int32_t n, const tBenIdx& e) {
  if (e.Status == 0 && e.Nachname.empty() && e.Vorname.empty()) return;
  auto it = byName.find(NameKey(e.Vorname, e.Nachname));
  if (it == byName.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), n), v.end());
  if (v.empty()) byName.erase(it);
}

void NameEnter(std::int32_t n, const tBenIdx& e) {
  auto& v = byName[NameKey(e.Vorname, e.Nachname)];
  v.insert(std::lower_bound(v.begin(), v.end(), n), n);
}

Text UserDatName() { return UserPath + "QUSER.DAT"; }
Text UserIdxName() { return UserPath + "QUSER.IDX"; }

void SetUserCount() { UserCount = RecCount(userFile); }

void ReadUserRec(std::int32_t n, tBen& b) { IoFatal(ReadRecord(userFile, n, b)); }

bool OldClearPassword(const tBen& b) { return b.PassSchema == 0 && !b.Password.empty(); }

// False only when the memory for the hash is missing. Safe on several threads at once.
bool TryHash(const tBen& b, const Text& password, std::uint8_t out[32]) {
  return crypto_pwhash(out, 32, password.data(), password.size(), b.PassSalt, kPwOps, kPwMem,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void HashPassword(const tBen& b, const Text& password, std::uint8_t out[32]) {
  if (!TryHash(b, password, out)) Fatal(203);  // out of memory for the hash
}

bool TrySetPassword(tBen& b, const Text& password) {
  randombytes_buf(b.PassSalt, sizeof b.PassSalt);
  if (!TryHash(b, password, b.PassHash)) return false;
  b.PassSchema = 1;
  b.Password.len = 0;
  std::memset(b.Password.s, 0, sizeof b.Password.s);
  return true;
}

// Writes the record into the file its own number names, whatever file is open now.
void PutRecord(const tBen& b) {
  std::int16_t n = b.Nummer;
  if (n > 0) {
    if (openNr != 1 || !userFile.IsOpen()) ResetUser();
    if (n > RecCount(userFile) + 1) {
      // Only a damaged number gets here: a gap of empty records is never made.
      TxWriteLn(CallLogText, "QUSER.DAT: Satz " + IntToStr(n) + " liegt hinter dem Dateiende (" +
                                 IntToStr(RecCount(userFile)) + " Sätze), nicht geschrieben"_cp);
      return;
    }
    IoFatal(WriteRecord(userFile, n - 1, b));
    if (n > UserCount) UserCount = n;
    UserIdxPut(b);
  } else {
    if (openNr != n || !userFile.IsOpen()) ResUE(n);
    IoFatal(WriteRecord(userFile, 0, b));
  }
  if (n < 0) {
    CloseUser();
    return;
  }
  if (KeepOpen) {
    nextRec = n > 0 ? n : 1;
    return;
  }
  // Closing and reopening commits the write for the other programs of the box.
  if (n > 0)
    ResetUser();
  else
    ResUE(n);
  nextRec = n > 0 ? n : 1;
}

// A record read from a place whose number it must carry: a number field that says otherwise is
// damage, and the record takes the number of its place, so that it is written back there.
// True when it was repaired.
bool CheckPlace(tBen& b, std::int16_t expect, const Text& file, std::int32_t record) {
  if (b.Nummer == expect) return false;
  TxWriteLn(CallLogText, file + ": Satz " + IntToStr(record) + " trug die Nummer " +
                             IntToStr(b.Nummer) + ", berichtigt auf " + IntToStr(expect));
  b.Nummer = expect;
  return true;
}

// The number the record at `pos` of the open user file must carry.
std::int16_t PlaceNumber(std::int32_t pos) {
  return openNr == 1 ? static_cast<std::int16_t>(pos + 1) : openNr;
}

Text OpenFileName() { return openNr == 1 ? Text("QUSER.DAT") : UserFileName(openNr); }

void ReadChecked(std::int32_t pos, tBen& b) {
  ReadUserRec(pos, b);
  CheckPlace(b, PlaceNumber(pos), OpenFileName(), pos + 1);
}

void ShowLocal(std::string_view s) { TxWrite(LocalText, s); }

void ShowCounter(std::int32_t n) { ShowLocal("\b\b\b\b\b" + PadLeft(IntToStr(n), 5)); }

// The progress of the password conversion: on the status line and on the local screen.
void ShowConversion(std::int32_t done, std::int32_t total) {
  Text count = IntToStr(done) + "/" + IntToStr(total);
  ShowStatusText("Passwörter "_cp + count);
  ShowLocal("\rUserIndex: Passwörter umstellen "_cp + count);
  platform::ConsoleFlush();
}

// Index file: a 16-bit count and that many entries; current when not older than QUSER.DAT and
// exactly 43 * records + 2 bytes long.
bool IdxFileCurrent(std::int32_t records, std::string& bytes) {
  RecFile f;
  if (!OpenFile(f, UserIdxName(), ModeReadDenyWrite, 1)) return false;
  std::uint32_t idxTime = 0, datTime = 0;
  bool ok = platform::DosGetFTime(f.handle, idxTime) && platform::DosGetFTime(userFile.handle, datTime);
  std::int64_t size = RecCount(f);
  if (ok && platform::UnpackDosTime(idxTime) >= platform::UnpackDosTime(datTime) &&
      size == 43LL * records + 2) {
    bytes.resize(static_cast<std::size_t>(size));
    std::int32_t got = 0;
    ok = ReadBlock(f, 0, bytes.data(), static_cast<std::int32_t>(size), got) && got == size;
  } else {
    ok = false;
  }
  CloseFile(f);
  if (!ok) return false;
  std::int32_t count = static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8);
  return count == records;
}

// Hashes the clear-text passwords of the records given, on all cores. The calling thread works
// too and shows the progress after each of its records.
void ConvertPasswords(std::vector<tBen*>& todo, std::int32_t& done, std::int32_t total) {
  if (todo.empty()) return;
  std::atomic<std::size_t> next{0};
  std::atomic<std::int32_t> finished{0};
  std::atomic<bool> failed{false};
  auto work = [&](bool show) {
    for (std::size_t i; (i = next.fetch_add(1)) < todo.size();) {
      tBen& b = *todo[i];
      Text clear = b.Password.str();
      if (!TrySetPassword(b, clear)) failed = true;
      sodium_memzero(clear.data(), clear.size());
      std::int32_t f = finished.fetch_add(1) + 1;
      if (show) ShowConversion(done + f, total);
    }
  };
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::size_t helpers = std::min<std::size_t>(cores - 1, todo.size() - 1);
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work, false);
  work(true);
  for (std::thread& t : threads) t.join();
  done += static_cast<std::int32_t>(todo.size());
  ShowConversion(done, total);
  if (failed) Fatal(203);  // out of memory for the hash
}

// The records whose clear-text password is still to be hashed.
std::int32_t CountOldPasswords() {
  std::vector<tBen> block(kScanBlock);
  std::int32_t n = 0;
  for (std::int32_t base = 0; base < UserCount; base += kScanBlock) {
    std::int32_t got = 0;
    IoFatal(ReadBlock(userFile, base, block.data(), std::min(kScanBlock, UserCount - base), got));
    for (std::int32_t i = 0; i < got; ++i) n += OldClearPassword(block[static_cast<std::size_t>(i)]);
  }
  return n;
}

// One pass over QUSER.DAT in blocks: checks every record's number against its place, enters the
// record into the index (or, with an index from the file, compares it), and hashes every
// clear-text password left by older versions, so that none stays on disk. A record is written
// only where it was read. False when the index from the file disagreed with the records.
bool ScanUserFile(bool fromFile) {
  std::vector<tBen> block(kScanBlock);
  std::int32_t total = UserCount;
  std::int32_t oldPasswords = CountOldPasswords();
  std::int32_t converted = 0;
  bool agrees = true;
  for (std::int32_t base = 0; base < total; base += kScanBlock) {
    std::int32_t want = std::min(kScanBlock, total - base);
    std::int32_t got = 0;
    IoFatal(ReadBlock(userFile, base, block.data(), want, got));
    std::vector<bool> dirty(static_cast<std::size_t>(got), false);
    std::vector<tBen*> todo;
    for (std::int32_t i = 0; i < got; ++i) {
      tBen& b = block[static_cast<std::size_t>(i)];
      std::int32_t nr = base + i + 1;
      dirty[static_cast<std::size_t>(i)] = CheckPlace(b, static_cast<std::int16_t>(nr), "QUSER.DAT", nr);
      if (OldClearPassword(b)) {
        todo.push_back(&b);
        dirty[static_cast<std::size_t>(i)] = true;
      }
    }
    ConvertPasswords(todo, converted, oldPasswords);
    for (std::int32_t i = 0; i < got; ++i) {
      tBen& b = block[static_cast<std::size_t>(i)];
      std::int32_t nr = base + i + 1;
      if (dirty[static_cast<std::size_t>(i)]) IoFatal(WriteRecord(userFile, nr - 1, b));
      bool enter = !fromFile;
      if (fromFile && idxValid && nr <= static_cast<std::int32_t>(idx.size())) {
        const tBenIdx& e = idx[static_cast<std::size_t>(nr - 1)];
        if (e.Status != b.Status || e.Nachname.str() != b.Nachname.str() || e.Vorname.str() != b.Vorname.str()) {
          agrees = false;
          enter = true;
        }
      }
      if (enter) UserIdxPut(b);
      if (!fromFile && nr % 2 == 0) ShowCounter(nr);
    }
    if (got < want) break;
  }
  if (converted > 0 || !agrees) IoFatal(Commit(userFile));
  if (converted > 0)
    TxWriteLn(CallLogText, "UserIndex: " + IntToStr(converted) + " Passwörter umgestellt"_cp);
  return agrees;
}

// The special accounts (boxes, gateways, the sysop) log in as well: their files get the same
// conversion as QUSER.DAT.
void ConvertSpecialAccounts() {
  platform::DosSearch srch;
  std::vector<std::int16_t> numbers;
  for (bool ok = platform::DosFindFirst(UserPath + "QU*.DAT", 0, srch); ok; ok = platform::DosFindNext(srch)) {
    Text name = UpCaseStr(srch.name);
    if (name.size() < 7) continue;
    Text mid = name.substr(2, name.size() - 6);
    bool neg = !mid.empty() && mid[0] == '-';
    Text digits = neg ? mid.substr(1) : mid;
    if (digits.empty() || digits.size() > 5 || !AllDigits(digits)) continue;
    std::int32_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    if (neg) v = -v;
    if (v > 0 || v < -32767 || UserFileName(static_cast<std::int16_t>(v)) != name) continue;
    numbers.push_back(static_cast<std::int16_t>(v));
  }
  for (std::int16_t n : numbers) {
    RecFile f;
    if (!OpenFile(f, UserPath + UserFileName(n), ModeReadWriteDenyWrite, sizeof(tBen))) continue;
    tBen b{};
    if (RecCount(f) >= 1 && ReadRecord(f, 0, b) && OldClearPassword(b)) {
      PasswordSetzen(b, b.Password.str());
      IoFatal(WriteRecord(f, 0, b));
      IoFatal(Commit(f));
      TxWriteLn(CallLogText, "UserIndex: Passwort von " + UserFileName(n) + " umgestellt"_cp);
    }
    CloseFile(f);
  }
}

}  // namespace

Text UserFileName(std::int16_t n) { return "QU" + IntToStr(n) + ".DAT"; }

void ResetUser() {
  StatusHalter st("ResUL");
  CloseUser();
  if (!OpenFile(userFile, UserDatName(), ModeReadWriteDenyWrite, sizeof(tBen))) {
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, "ResetUser: Kann QUSER.DAT nicht öffnen:"_cp);
    IoFatal(false);
  }
  openNr = 1;
  nextRec = 0;
  SetUserCount();
}

void ResUE(std::int16_t n) {
  StatusHalter st("ResUE");
  CloseUser();
  Text name = UserPath + UserFileName(n);
  if (!OpenFile(userFile, name, ModeReadWriteDenyWrite, sizeof(tBen))) {
    IoFatal(CreateFile(userFile, name, ModeReadWriteDenyWrite, sizeof(tBen)));
    tBen b{};
    b.Status = 'X';
    b.Nummer = n;
    b.Nachname = "?";
    b.Vorname = "?";
    IoFatal(WriteRecord(userFile, 0, b));
  }
  openNr = n;
  nextRec = 0;
  SetUserCount();
}

void CloseUser() {
  if (userFile.IsOpen()) CloseFile(userFile);
  openNr = kNoFile;
  UserCount = 0;
  nextRec = 0;
}

tBen* GetULD(std::int16_t n) {
  StatusHalter st("GetULD");
  if (n > 0) {
    ResetUser();
    if (n > UserCount) return nullptr;
    ReadChecked(n - 1, UserBuf);
    nextRec = n;
  } else {
    ResUE(n);
    ReadChecked(0, UserBuf);
    nextRec = 1;
  }
  return &UserBuf;
}

tBen* NextUser() {
  if (!userFile.IsOpen() || nextRec >= RecCount(userFile)) return nullptr;
  ReadChecked(nextRec, UserBuf);
  ++nextRec;
  return &UserBuf;
}

void PutUL() {
  StatusHalter st("PutUL");
  PutRecord(UserBuf);
}

const Text BetriebssystemNamen[kBetriebssysteme] = {
    "DOS       ", "Win 3.1/95", "Windows NT", "OS/2      ", "Unix/Linux",
    "Mac OS    ", "BeOS      ", "TOS/MagiC ", "Amiga OS  ", "RiscOS    "};

std::int16_t AppendUser(tBen& rec) {
  ResetUser();
  rec.Nummer = static_cast<std::int16_t>(UserCount + 1);
  UserIdxPut(rec);
  UserBuf = rec;
  IoFatal(WriteRecord(userFile, UserCount, UserBuf));
  std::int16_t nr = rec.Nummer;
  CloseUser();
  return nr;
}

const tBenIdx* GetUserIdx(std::int32_t n) {
  if (n < 1) RangeError(n, 1, kMaxUserIdx);
  if (idxValid) {
    if (n > idxHighest) return nullptr;
    return &idx[static_cast<std::size_t>(n - 1)];
  }
  // Without an index: read on a file object and a buffer of our own, so that neither the open
  // user file nor UserBuf changes under the caller.
  tBenIdx& entry = gUsr.fileEntry;
  RecFile f;
  if (!OpenFile(f, UserDatName(), ModeReadDenyNone, sizeof(tBen))) {
    IoFatal(false);
  }
  tBen b{};
  bool found = n <= RecCount(f) && ReadRecord(f, n - 1, b);
  CloseFile(f);
  if (!found) return nullptr;
  entry.Status = b.Status;
  entry.Nachname = b.Nachname;
  entry.Vorname = b.Vorname;
  return &entry;
}

bool UserOk(const tBen* b) { return b != nullptr && b->Status != 'X'; }
bool UserOk(const tBenIdx* b) { return b != nullptr && b->Status != 'X'; }

void UserIdxPut(const tBen& b) {
  if (!idxValid) return;
  std::int32_t n = b.Nummer;
  if (n < 1) RangeError(n, 1, static_cast<std::int32_t>(idx.size()));
  if (n > static_cast<std::int32_t>(idx.size())) {
    TxWriteLn(CallLogText, "UserIdx-Buffer übergelaufen."_cp);
    idxValid = false;
    return;
  }
  idxHighest = std::max(idxHighest, n);
  tBenIdx& e = idx[static_cast<std::size_t>(n - 1)];
  NameForget(n, e);
  e.Status = b.Status;
  e.Nachname = b.Nachname;
  e.Vorname = b.Vorname;
  NameEnter(n, e);
}

std::int32_t UserNummer(const Text& vorname, const Text& nachname) {
  PStr<15> vor;
  PStr<25> nach;
  vor = vorname;
  nach = nachname;
  if (idxBuilt && idxValid) {
    auto it = byName.find(NameKey(vor, nach));
    if (it == byName.end()) return 0;
    for (std::int32_t n : it->second)
      if (idx[static_cast<std::size_t>(n - 1)].Status != 'X') return n;
    return 0;
  }
  Text key = NameKey(vor, nach);
  for (std::int32_t n = 1;; ++n) {
    const tBenIdx* e = GetUserIdx(n);
    if (e == nullptr) return 0;
    if (UserOk(e) && NameKey(e->Vorname, e->Nachname) == key) return n;
  }
}

bool UserIdxValid() { return idxBuilt && idxValid; }
std::int32_t UserIdxHighest() { return idxHighest; }

void UserIndex() {
  ResetUser();
  std::int32_t capacity = UserCount + 25;
  if (capacity > kIdxWarn) {
    ShowLocal("\a");
    ShowLocal("ACHTUNG! Userfile wird zu groß!"_cp);
    TxWriteLn(LocalText);
    ShowLocal("\a");
  }
  capacity = std::min(capacity, kMaxUserIdx);
  idx.assign(static_cast<std::size_t>(capacity), tBenIdx{});
  byName.clear();
  idxHighest = -1;
  idxBuilt = true;
  idxValid = true;
  ShowLocal("UserIndex:      ");
  std::string bytes;
  if (UseUsrIdxFile && UserCount <= capacity && IdxFileCurrent(UserCount, bytes)) {
    ShowLocal("\b\b\b\b\bwird eingelesen...");
    if (UserCount > 0) std::memcpy(idx.data(), bytes.data() + 2, 43u * static_cast<std::size_t>(UserCount));
    idxHighest = UserCount;
    for (std::int32_t n = 1; n <= UserCount; ++n) NameEnter(n, idx[static_cast<std::size_t>(n - 1)]);
    if (!ScanUserFile(true))
      TxWriteLn(CallLogText, "UserIndex: QUSER.IDX passt nicht zu QUSER.DAT, neu aufgebaut");
  } else {
    ScanUserFile(false);
  }
  CloseUser();
  ConvertSpecialAccounts();
  ShowLocal("\r");
  ShowLocal(std::string(79, ' '));
  ShowLocal("\r");
}

void PasswordSetzen(tBen& b, const Text& password) {
  if (!TrySetPassword(b, password)) Fatal(203);  // out of memory for the hash
}

bool PasswordPruefen(tBen& b, const Text& typed) {
  // An empty password never opens an account, whatever the record holds.
  if (typed.empty()) return false;
  if (b.PassSchema == 1) {
    std::uint8_t h[32];
    HashPassword(b, typed, h);
    bool ok = sodium_memcmp(h, b.PassHash, sizeof h) == 0;
    sodium_memzero(h, sizeof h);
    return ok;
  }
  if (b.PassSchema != 0 || b.Password.empty()) return false;
  Text stored = b.Password.str();
  bool same = stored.size() == typed.size() &&
              sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0;
  if (!same) return false;
  PasswordSetzen(b, typed);
  PutRecord(b);
  return true;
}

void UsrDatExit(int /*code*/, bool orderly) {
  CloseUser();
  if (orderly && UseUsrIdxFile && idxBuilt && idxValid && idxHighest >= 0) {
    std::string bytes;
    bytes.reserve(2 + 43u * static_cast<std::size_t>(idxHighest));
    bytes.push_back(static_cast<char>(idxHighest & 0xFF));
    bytes.push_back(static_cast<char>((idxHighest >> 8) & 0xFF));
    bytes.append(reinterpret_cast<const char*>(idx.data()), 43u * static_cast<std::size_t>(idxHighest));
    IoLog(WriteFileAtomic(UserIdxName(), bytes));
  }
  idx.clear();
  idx.shrink_to_fit();
  byName.clear();
  idxBuilt = false;
  idxValid = false;
  idxHighest = -1;
}

void InitUsrDat() {
  InitModule("q7usrdat");
  if (sodium_init() < 0) Fatal(203);
  CloseUser();
  gUsr = UsrState{};
  RegisterFile(userFile, true);
  ConfigLabel("Msg- und User-Index");
  UseUsrIdxFile = ConfigBoolean("UseUsrIdxFile", true);
  AddExitProc(UsrDatExit);
}

}  // namespace quor
