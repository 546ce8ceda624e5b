/*
 * Manages the archivers of the box: it recognises archives by their signature and has the external
 * PACKER command pack, unpack and list them. PackerInit must run first; it fills the table from
 * built-in defaults and the configuration, with slot 0 standing for no packer. The three
 * operations take a slot number, check it with Usable and go through RunPacker, which judges
 * success by the exit code. Unpacking uses a folder of its own, from which TakeOut moves the
 * acceptable files to the target.
 */
#include "files/q7packer.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "line/q7exec.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/unpackdir.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

// The default hook does nothing, so RunPacker can call it without a test for null.
void NoExternCfg() {}

struct PackerState {
  tPacker Packers[kMaxPacker + 1];
  Text PackerAuswahl;
  tExternCfgProc ExternCfgSchreiben = NoExternCfg;
};
PackerState gPacker;

struct BuiltIn {
  const char* ext;
  char select;
  std::uint8_t offset;
  const char* id;
  std::size_t idLen;
  const char* name;
};
// The order matters: ArchivTyp searches from the highest slot down, so "-lh5-" in slot 8 is tried
// before the shorter "-lh" in slot 3, which would match the same archives.
const BuiltIn kBuiltIn[8] = {
    {".ZIP", 'Z', 0, "PK\x03\x04\x0A", 5, "(Z)IP v1.1"},
    {".ARC", 'A', 0, "\x1A", 1, "(A)RC"},
    {".LZH", 'L', 2, "-lh", 3, "(L)Harc"},
    {".ZOO", 'O', 20, "\xDC\xA7\xC4\xFD", 4, "Z(O)O"},
    {".ZIP", 'z', 1, "PK\x03\x04", 4, "ZIP-SFXe"},
    {".ARJ", 'J', 0, "\x60\xEA", 2, "AR(J)"},
    {".ZIP", 'I', 0, "PK\x03\x04\x14", 5, "Z(I)P v2.0"},
    {".LZH", 'H', 2, "-lh5-", 5, "L(H)A"},
};

// Both 0 and a blank mark an empty slot, so a blank letter in the configuration switches a
// built-in packer off.
bool InUse(const tPacker& p) { return p.Select != 0 && p.Select != ' '; }

// Only digits and capitals are offered. The small z of slot 5 is thus used for recognising
// archives but does not appear in the question.
bool Offered(const tPacker& p) {
  unsigned char c = static_cast<unsigned char>(p.Select);
  return !p.Name.empty() && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
}

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The host form of a DOS path of the box; folders end in "/".
std::string Host(const Text& dos) { return platform::MapPath(dos); }
std::string HostDir(const Text& dos) {
  std::string h = Host(dos);
  if (!h.empty() && h.back() != '/') h += '/';
  return h;
}

Text DirOf(const Text& path) {
  // A colon ends the folder part too: "C:A.ZIP" divides into "C:" and "A.ZIP". The result keeps
  // its last separator.
  std::size_t k = path.find_last_of("\\:");
  return k == Text::npos ? Text() : path.substr(0, k + 1);
}
Text NameOf(const Text& path) {
  std::size_t k = path.find_last_of("\\:");
  return k == Text::npos ? path : path.substr(k + 1);
}

Text WithoutBackslash(const Text& dir) {
  Text d = dir;
  // Three characters or fewer are left alone because "C:\" without its backslash would no longer
  // mean the root folder.
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  return d;
}

// A name that can stand in a folder of the box as it is: 1..8 characters, a point and up to 3,
// none of the characters DOS refuses, no leading "-" or "@".
bool PlainDosName(const Text& n) {
  if (n.empty() || n[0] == '-' || n[0] == '@' || n[0] == '.') return false;
  std::size_t dot = n.find('.');
  std::size_t base = dot == Text::npos ? n.size() : dot;
  std::size_t ext = dot == Text::npos ? 0 : n.size() - dot - 1;
  // "README.TXT" passes with 6 and 3 characters. A name longer than 8 before the point fails, as
  // does one with a final point or a second point.
  if (base == 0 || base > 8 || ext > 3) return false;
  if (dot != Text::npos && (ext == 0 || n.find('.', dot + 1) != Text::npos)) return false;
  // Read as unsigned so that letters above 127 are not taken for negative values and refused as
  // control characters.
  for (unsigned char c : n)
    if (c <= ' ' || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr || c == 127) return false;
  return true;
}

// PACKER with its operation and arguments; the local echo pauses around it.
bool RunPacker(int index, char op, const std::vector<std::string>& rest) {
  const tPacker& p = Packers[index];
  // PACKER gets the operation, the packer's letter in lower case and the home folder, followed by
  // the arguments of the operation. Slots Z and z therefore reach it with the same letter.
  std::vector<std::string> args = {std::string(1, op), std::string(1, LowerLetter(p.Select)),
                                   HostDir(QuorPath)};
  args.insert(args.end(), rest.begin(), rest.end());
  LocalEchoPause();
  ExternCfgSchreiben();
  RunCommand(BatchExecPath + "PACKER", args, p.ShowOutput, false);
  LocalEchoResume();
  // The command must both have been started without a DOS error and have ended with exit code 0.
  return DosError == 0 && LastExitCode == 0;
}

// Slot 0 has a letter and would pass InUse, so the lower limit of 1 is what keeps "no packer" from
// being run.
bool Usable(int index) { return index >= 1 && index <= kMaxPacker && InUse(Packers[index]); }

// Takes the plain files out of the unpack folder into the target, their names in capitals.
void TakeOut(const std::string& unpackDir, const Text& target) {
  for (const std::string& host : platform::PlainFilesIn(unpackDir)) {
    Text name = UpCaseStr(Utf8ToCp437(host));
    // Files with other names stay behind and go when the unpack folder is removed.
    if (!PlainDosName(name)) continue;
    std::string to = Host(target + name);
    if (!to.empty()) platform::MovePlainFile(unpackDir, host, to);
  }
}

void BuildAuswahl() {
  Text s;
  for (int i = 1; i <= kMaxPacker; ++i)
    if (Offered(Packers[i])) s += Packers[i].Name + ", ";
  // With one packer the text reads like "(Z)IP v1.1, (K)ein Packer".
  PackerAuswahl = LeftStr(s + "(K)ein Packer", 255);
}

}  // namespace

tPacker (&Packers)[kMaxPacker + 1] = gPacker.Packers;
Text& PackerAuswahl = gPacker.PackerAuswahl;
tExternCfgProc& ExternCfgSchreiben = gPacker.ExternCfgSchreiben;

std::uint8_t PackerIndex(char letter) {
  // An empty slot can carry letter 0, so a search for 0 is answered with 255, not found. Capitals
  // and small letters count as different.
  if (letter == 0) return 255;
  for (int i = 0; i <= kMaxPacker; ++i)
    if (Packers[i].Select == letter) return static_cast<std::uint8_t>(i);
  return 255;
}

int PackerWahl(char mode) {
  // Mode N always asks; other modes take the user's stored packer if it names a real slot. The
  // result is a slot number, 0 for no packer, or -1 for an unknown answer.
  if (mode != 'N' && AktUser != nullptr) {
    std::uint8_t i = PackerIndex(AktUser->Packer);
    if (i >= 1 && i <= kMaxPacker) return i;
  }
  std::uint8_t i = PackerIndex(Auswahlfrage("Packer: " + PackerAuswahl));
  return i == 255 ? -1 : i;
}

std::uint8_t ArchivTyp(const Text& path) {
  // Opened for reading, with others still allowed to use the file, and not inherited by child
  // processes.
  int h = platform::DosOpen(path, 0x40 | 0x80);
  if (h < 0) return kArchivFehlt;
  unsigned char block[kSignaturBlock] = {};
  std::size_t got = 0;
  bool ok = platform::DosRead(h, block, sizeof block, got);
  if (ok && got >= 2 && block[0] == 'M' && block[1] == 'Z') {
    // The end of a DOS program's image, where a self-extracting archive keeps its archive.
    int lastPage = block[2] | block[3] << 8;
    int pages = block[4] | block[5] << 8;
    // The header gives the number of 512-byte pages and the bytes used in the last one: 3 pages
    // with 100 bytes give 2 * 512 + 100 = 1124. A last page of 0 means a full one, so 3 pages give
    // 1536.
    std::int64_t pos = static_cast<std::int64_t>(pages - 1) * 512 + (lastPage == 0 ? 512 : lastPage);
    // Cleared so that a short read at the end of the file leaves zeros, not remains of the program
    // header.
    std::memset(block, 0, sizeof block);
    if (pos < 0) {  // no image at all: nothing to look at behind it
      platform::DosClose(h);
      return kKeinArchiv;
    }
    ok = platform::DosSeek(h, pos) && platform::DosRead(h, block, sizeof block, got);
    if (!ok) std::memset(block, 0, sizeof block);
  }
  platform::DosClose(h);
  for (int i = kMaxPacker; i >= 0; --i) {
    const tPacker& p = Packers[i];
    if (!InUse(p)) continue;
    // A signature reaching beyond the block cannot be compared; memcmp would read past its end.
    if (p.IDoffset + p.IDstring.size() > kSignaturBlock) continue;
    if (std::memcmp(block + p.IDoffset, p.IDstring.data(), p.IDstring.size()) == 0)
      return static_cast<std::uint8_t>(i);
  }
  return kKeinArchiv;
}

bool PackerPacken(int index, const Text& archive, const Text& fileSpec) {
  if (!Usable(index)) return false;
  // Both paths are made complete before the folder changes, as relative ones would then point
  // elsewhere.
  Text arc = FExpand(archive), spec = FExpand(fileSpec);
  // The packer runs inside the source folder, so it can be given the bare file specification
  // without a path.
  if (!ChangeDir(WithoutBackslash(DirOf(spec)))) return false;
  bool ok = RunPacker(index, 'p', {Host(arc), Cp437ToUtf8(NameOf(spec))});
  ChangeDir(WithoutBackslash(QuorPath));
  return ok;
}

bool PackerEntpacken(int index, const Text& archive, const Text& targetDir, const Text& fileSpec) {
  if (!Usable(index)) return false;
  Text arc = FExpand(archive), target = FExpand(targetDir);
  if (target.empty() || target.back() != '\\') target += '\\';
  std::string hostTarget = Host(target);
  if (hostTarget.empty() || !platform::DosIsDir(target)) return false;
  // The archiver works in a folder of its own: stored paths and links stay in there.
  std::string unpackDir = platform::MakeUnpackDir(hostTarget);
  if (unpackDir.empty()) return false;
  // The new folder lies directly in the target, so its DOS path is the target plus the last part
  // of the host path.
  Text unpackDos = target + Utf8ToCp437(unpackDir.substr(unpackDir.rfind('/') + 1));
  bool ok = ChangeDir(unpackDos);
  if (ok) {
    // Twelve characters hold a full DOS name: 8, the point and 3.
    ok = RunPacker(index, 'x', {Host(arc), Cp437ToUtf8(LeftStr(fileSpec, 12))});
    // Done even when the packer reports a failure, so after false the target may already hold some
    // files.
    TakeOut(unpackDir, target);
  }
  // The current folder must be left before it can be removed.
  ChangeDir(WithoutBackslash(QuorPath));
  platform::RemoveUnpackDir(unpackDir);
  return ok;
}

bool PackerListe(int index, const Text& archive, const Text& listFile) {
  if (!Usable(index)) return false;
  return RunPacker(index, 'l', {Host(FExpand(archive)), Host(FExpand(listFile))});
}

void PackerInit() {
  InitModule("q7packer");
  ConfigLabel("Packer");
  // This also puts back the empty ExternCfgSchreiben, so the real one has to be installed after
  // PackerInit.
  gPacker = PackerState{};
  Packers[0].Select = 'K';
  for (int i = 1; i <= kMaxPacker; ++i) {
    tPacker def;
    def.PackRate = 0.6;
    // The first eight slots start from the built-in table; later ones have no letter or name of
    // their own and exist only if the configuration gives both.
    if (i <= 8) {
      const BuiltIn& b = kBuiltIn[i - 1];
      def = tPacker{b.ext, b.select, b.offset, Text(b.id, b.idLen), b.name, 0.6, true};
    }
    const Text key = "Packer" + IntToStr(i) + ".";
    tPacker& p = Packers[i];
    p.Select = ConfigChar(key + "Select", def.Select);
    if (InUse(p)) ConfigString(p.Name, 12, key + "Name", def.Name);
    // A slot without letter or name is wiped completely, so that no half-filled entry is offered
    // or compared.
    if (!InUse(p) || p.Name.empty()) {
      p = tPacker{};
      continue;
    }
    ConfigString(p.Ext, 4, key + "Ext", def.Ext);
    std::uint16_t off = ConfigWord(key + "IDoffset", def.IDoffset);
    // The field has 8 bits: 300 becomes 255 here, where a plain cast would give 44.
    p.IDoffset = static_cast<std::uint8_t>(off > 255 ? 255 : off);
    ConfigString(p.IDstring, 10, key + "IDstring", def.IDstring);
    p.PackRate = ConfigReal(key + "PackRate", 0.6);
    p.ShowOutput = ConfigBoolean(key + "ShowOutput", def.ShowOutput);
  }
  // Comes last because it collects the names from the finished table.
  BuildAuswahl();
}

}  // namespace quor
