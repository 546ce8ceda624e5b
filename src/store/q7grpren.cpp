/*
 * Derives the directory names of groups, decides which names a group may take, and keeps the
 * journal of renames. A name runs through KurzName, which compresses it, and GrupPlainFileName,
 * which turns the result into a file name. GrupFileName asks the table GrupTab first, so a stored
 * group keeps the directory name it has. FirstRenSince starts a walk through the journal and
 * NextRen continues it, sharing the open RenFile and the position RenPos; RenEintragen leaves the
 * file closed, so a walk does not survive an append.
 */
#include "store/q7grpren.h"

#include <cstring>

#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "store/q7grplo.h"

namespace quor {

namespace {

constexpr std::int32_t kSecondsPerDay = 86400;

Text RenName() { return RenFile.name.empty() ? QuorPath + "QGRUPPEN.REN" : RenFile.name; }

void Check(bool ok) {
  if (!ok) IoFatal(false);
}

bool Allowed(unsigned char c) {
  if (IsLetter(c) || IsDigit(c)) return true;
  switch (c) {
    case 0x84: case 0x94: case 0x81: case 0x8E: case 0x99: case 0x9A: case 0xE1:  // äöüÄÖÜß
    case '&': case '+': case '-': case '.': case '/': case '_':
      return true;
    default:
      return false;
  }
}

void Drop(Text& s, const char* chars) {
  Text out;
  for (char c : s)
    if (!std::strchr(chars, c)) out += c;
  s = out;
}

bool Plain(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

tRenStamp StampOf(std::uint16_t day, std::int32_t seconds) {
  tRenStamp s;
  s.Tag = day;
  s.Sekunden = seconds;
  return s;
}

}  // namespace

// The difference of the seconds cannot overflow as long as both lie within one day.
std::int32_t RenStampCompare(const tRenStamp& a, const tRenStamp& b) {
  auto da = static_cast<std::int16_t>(a.Tag.get()), db = static_cast<std::int16_t>(b.Tag.get());
  if (da > db) return 1;
  if (da < db) return -1;
  return a.Sekunden - b.Sekunden;
}

void RenEintragen(const Text& oldName, const Text& newName, bool secret) {
  Text name = RenName();
  if (!OpenFile(RenFile, name, ModeReadWriteDenyWrite, sizeof(tGrupRen))) {
    // Error 2 means file not found and is the one open failure that leads to a new journal;
    // another one ends in IoFatal.
    if (IoErrCode != 2 || !CreateFile(RenFile, name, ModeReadWriteDenyWrite, sizeof(tGrupRen)))
      IoFatal(false);
  }
  RenFile.name = name;
  std::int32_t count = RecCount(RenFile);
  tGrupRen r{};
  std::uint16_t day;
  std::int32_t seconds;
  // Read again when midnight falls between the two calls: otherwise the old day could be paired
  // with second 0 of the new one, a stamp almost a day too old.
  do {
    day = Today();
    seconds = SecondsNow();
  } while (Today() != day);
  tRenStamp stamp = StampOf(day, seconds);
  if (count > 0) {
    tGrupRen last{};
    Check(ReadRecord(RenFile, count - 1, last));
    if (RenStampCompare(stamp, last.Stamp()) <= 0) {
      // The clock went back (or two renames fell into one second): one second after the last.
      std::int32_t s = last.Sekunden + 1;
      std::uint16_t d = last.Tag;
      // After a last record at day 100, second 86399, the next stamp is day 101, second 0.
      if (s >= kSecondsPerDay) {
        s = 0;
        ++d;
      }
      stamp = StampOf(d, s);
    }
  }
  r.AlterName = oldName;
  r.NeuerName = newName;
  r.NurSysop = secret;
  r.Tag = stamp.Tag;
  r.Sekunden = stamp.Sekunden;
  Check(WriteRecord(RenFile, count, r));
  Check(CloseFile(RenFile));
}

std::optional<tGrupRen> FirstRenSince(const tRenStamp& since, bool sysop) {
  if (RenFile.IsOpen()) CloseFile(RenFile);
  Text name = RenName();
  // A journal that cannot be opened, as before the first rename, counts as one without records.
  if (!OpenFile(RenFile, name, ModeReadDenyWrite, sizeof(tGrupRen))) return std::nullopt;
  std::int32_t count = RecCount(RenFile);
  for (RenPos = 0; RenPos < count;) {
    tGrupRen r{};
    Check(ReadRecord(RenFile, RenPos, r));
    // Stepped before the test, so that on return RenPos is already the record NextRen reads.
    ++RenPos;
    if (RenStampCompare(r.Stamp(), since) > 0 && (!r.NurSysop || sysop)) return r;
  }
  Check(CloseFile(RenFile));
  return std::nullopt;
}

std::optional<tGrupRen> NextRen() {
  if (!RenFile.IsOpen()) return std::nullopt;
  if (RenPos >= RecCount(RenFile)) {
    Check(CloseFile(RenFile));
    return std::nullopt;
  }
  tGrupRen r{};
  Check(ReadRecord(RenFile, RenPos, r));
  ++RenPos;
  return r;
}

// "L:x" fails both tests, since the colon is not allowed either, and the second refusal replaces
// the first. An accepted name leaves message untouched; an empty name is accepted.
bool CheckGrupName(const Text& name, Text& message, std::size_t maxLen) {
  bool ok = true;
  for (char c : name) {
    if (!Allowed(static_cast<unsigned char>(c))) {
      ok = false;
      message = Text("Nur Buchstaben, Ziffern und +-./_& erlaubt!").substr(0, maxLen);
      break;
    }
  }
  // These forms are list requests in the group choice.
  bool listForm = name.size() >= 2 && name[1] == ':' &&
                  (UpCaseChar(static_cast<unsigned char>(name[0])) == 'L' || name[0] == '+' || name[0] == '-');
  if ((ok && UpCaseStr(name) == "L") || listForm) {
    ok = false;
    message = Text("Dieser Name ist keine gute Idee.").substr(0, maxLen);
  }
  return ok;
}

// Shortens in stages, each taken only while more than 10 characters remain:
// "Programmiersprachen-Forum" loses its vowels, then the hyphen, and "PRGRMMRSPRCHNFRM" becomes
// "PRGRMHNFRM" from its first and last five.
Text KurzName(const Text& name) {
  Text s = UpCaseStr(DeUmlaut(name));
  if (s.size() > 10) Drop(s, "AEIOU");
  if (s.size() > 10) Drop(s, "&+-./_");
  if (s.size() > 10) s = s.substr(0, 5) + s.substr(s.size() - 5);
  return s;
}

Text GrupPlainFileName(const Text& name) {
  Text s = LeftStr(KurzName(StripParens(name)), 12);
  for (char& c : s)
    if (!Plain(static_cast<unsigned char>(c))) c = '_';
  if (s.empty()) s = "_";
  // "PRGRMHNFRM" becomes "PRGRMHNF.RM"; in "ABCDEFGH_J" the "_" itself turns into the point.
  // Points in the name were replaced above, so this is the one point in the result.
  if (s.size() > 8) {
    if (s[8] == '_')
      s[8] = '.';
    else
      s.insert(8, ".");
  }
  return s;
}

// The number must have at most three digits, or the count of zeros would wrap around; kMaxGrup
// keeps to that.
Text GrupNumberedFileName(const Text& plain, std::int16_t n) {
  Text number = IntToStr(n);
  return plain.substr(0, plain.find('.')) + "." + Text(3 - number.size(), '0') + number;
}

Text GrupFileName(const Text& name) {
  for (std::int16_t g = 0; g <= MaxGrup; ++g)
    if (GrupTab[g].hasName && GrupTab[g].Name == name) return GrupTab[g].FileName;
  return GrupPlainFileName(name);
}

Text GrupFileName(std::int16_t n, const Text& name) {
  RangeCheck(n, 0, kMaxGrup);
  if (GrupTab[n].hasName && GrupTab[n].Name == name) return GrupTab[n].FileName;
  if (name.empty()) return Text();
  Text plain = GrupPlainFileName(name);
  if (n == 0) return plain;
  // Compared with the directory names held now, not with plain forms worked out anew. Group n is
  // left out, so its own present directory is no clash.
  for (std::int16_t h = 1; h <= MaxGrup; ++h)
    if (h != n && GrupTab[h].hasName && GrupTab[h].FileName == plain) return GrupNumberedFileName(plain, n);
  return plain;
}

}  // namespace quor
