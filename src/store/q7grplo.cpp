/*
 * Keeps the group records of QGRUPPEN.DAT and an index of them in memory. Records pass through the
 * single buffer AktGrup: GetGrup and ReadNextGrup fill it, PutGrup stores it, and SetGrupIdx
 * copies what the index needs from it, so AktGrup must hold the right group before either of the
 * last two runs. LoadGrupTab builds the index at the start; name searches and GrupAccess then work
 * from it without reading the file. Group 0 has no record in the file.
 */
#include "store/q7grplo.h"

#include <cstring>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "store/q7grpren.h"

namespace quor {

namespace {

struct GrupState {
  tGrup AktGrup{};
  // Indexed by group number, with slot 0 for group 0.
  tGrupIdx GrupTab[kMaxGrup + 1];
  std::int16_t MaxGrup = 0;
  // Group numbers in name order at positions 1 to MaxGrup; position 0 stays 0.
  std::int16_t GrupSort[kMaxGrup + 1]{};
  Text GrupAccessMsg;
  std::int16_t OeffGrup = 0;
  Text Oeffentlich;
  RecFile GrupFile;
  RecFile RenFile;
  std::int32_t RenPos = 0;
  std::int32_t GrupPos = 0;  // the record ReadNextGrup reads next
  tGrup Grup0{};             // group 0, kept in memory only
};
GrupState gGrup;

}  // namespace

// These names are bound to the members of gGrup, so GrploInit can assign a fresh state without
// breaking them.
tGrup& AktGrup = gGrup.AktGrup;
tGrupIdx (&GrupTab)[kMaxGrup + 1] = gGrup.GrupTab;
std::int16_t& MaxGrup = gGrup.MaxGrup;
std::int16_t (&GrupSort)[kMaxGrup + 1] = gGrup.GrupSort;
Text& GrupAccessMsg = gGrup.GrupAccessMsg;
std::int16_t& OeffGrup = gGrup.OeffGrup;
Text& Oeffentlich = gGrup.Oeffentlich;
RecFile& GrupFile = gGrup.GrupFile;
RecFile& RenFile = gGrup.RenFile;
std::int32_t& RenPos = gGrup.RenPos;

namespace {

std::int32_t& GrupPos = gGrup.GrupPos;
tGrup& Grup0 = gGrup.Grup0;

// The directory name group n gets for a name it does not have yet; numbered when another group
// holds the plain form.
Text FileNameFor(std::int16_t n, const Text& name, bool& numbered) {
  Text fileName = GrupFileName(n, name);
  numbered = !name.empty() && fileName != GrupPlainFileName(name);
  return fileName;
}

void Check(bool ok) {
  if (!ok) IoFatal(false);
}

// The case does not matter: "ex-Chor" counts as retired just like "EX-Chor".
bool IsRetired(const Text& name) { return UpCaseStr(LeftStr(name, 3)) == "EX-"; }

void Ensure() {
  if (!GrupFile.IsOpen()) ResetGrup();
}

void CheckNumber(std::int16_t n, int lowest) { RangeCheck(n, lowest, kMaxGrup); }

}  // namespace

Text GrupFileNameDat() { return QuorPath + "QGRUPPEN.DAT"; }

// Also serves as a rewind: an open file is closed and opened again, and the cursor returns to the
// first record.
void ResetGrup() {
  if (GrupFile.IsOpen()) CloseFile(GrupFile);
  Text name = GrupFileNameDat();
  if (!OpenFile(GrupFile, name, ModeReadWriteDenyWrite, sizeof(tGrup))) {
    // A box without groups yet: the first PutGrup makes the file.
    if (IoErrCode != 2 || !CreateFile(GrupFile, name, ModeReadWriteDenyWrite, sizeof(tGrup)))
      IoFatal(false);
  }
  GrupPos = 0;
}

void CloseGrup() {
  if (GrupFile.IsOpen()) CloseFile(GrupFile);
}

// Ask GrupEof first, because a failed read goes to IoFatal.
void ReadNextGrup() {
  Ensure();
  Check(ReadRecord(GrupFile, GrupPos, AktGrup));
  ++GrupPos;
}

bool GrupEof() {
  Ensure();
  return GrupPos >= RecCount(GrupFile);
}

void GetGrup(std::int16_t n) {
  CheckNumber(n, 0);
  if (n == 0) {
    AktGrup = Grup0;
    return;
  }
  Ensure();
  if (n > RecCount(GrupFile)) {
    AktGrup = tGrup{};  // a free slot beyond the file's end
  } else {
    Check(ReadRecord(GrupFile, n - 1, AktGrup));
  }
  // Record n - 1 was just read, so ReadNextGrup goes on with group n + 1. Group 0 returns earlier
  // and leaves the cursor alone.
  GrupPos = n;
}

void PutGrup(std::int16_t n) {
  CheckNumber(n, 0);
  Text name = AktGrup.Name.str();
  Text fileName = GrupTab[n].FileName;
  bool numbered = false;
  // This comparison needs the old index entry, so it must come before SetGrupIdx replaces the
  // name.
  if (!GrupTab[n].hasName || GrupTab[n].Name != name)
    fileName = FileNameFor(n, name, numbered);
  else  // unchanged name: the directory stays, whatever the caller's copy of the record says
    numbered = fileName != GrupPlainFileName(name);
  // Settled before the write, so that the stored record tells LoadGrupTab which form of directory
  // name to use.
  if (static_cast<bool>(AktGrup.DirNummer) != numbered) AktGrup.DirNummer = numbered;
  if (n == 0) {
    Grup0 = AktGrup;
  } else {
    Ensure();
    // Growing: the records in between are written as explicit free slots.
    static const tGrup zero{};
    // With 3 records in the file and n = 6, this writes records 3 and 4 (groups 4 and 5) empty,
    // and group 6 then lands at record 5.
    for (std::int32_t i = RecCount(GrupFile); i < n - 1; ++i) Check(WriteRecord(GrupFile, i, zero));
    Check(WriteRecord(GrupFile, n - 1, AktGrup));
    Check(Commit(GrupFile));
    // A walk with ReadNextGrup starts over after a write.
    GrupPos = 0;
  }
  bool changed = SetGrupIdx(n);
  GrupTab[n].FileName = fileName;
  if (changed && n > 0) {
    // The order is rebuilt from scratch because a higher MaxGrup adds positions that do not hold a
    // group number yet.
    for (std::int16_t i = 1; i <= MaxGrup; ++i) GrupSort[i] = i;
    SortGrupTab();
  }
}

// Gives the lowest free number, so gaps left by nameless records are used before the file grows; 0
// means that all are taken.
std::int16_t FreeGrupNr() {
  Ensure();
  std::int32_t count = RecCount(GrupFile);
  for (std::int16_t n = 1; n <= kMaxGrup; ++n)
    if (n > count || !GrupTab[n].hasName) return n;
  return 0;
}

// Returns true when the name order may have changed and the caller has to sort again. FileName is
// not touched; the callers set it afterwards.
bool SetGrupIdx(std::int16_t n) {
  CheckNumber(n, 0);
  tGrupIdx& e = GrupTab[n];
  Text name = AktGrup.Name.str();
  bool changed = !e.hasName || e.Name != name;
  e.hasName = !name.empty();
  e.Name = name;
  e.NormName = e.hasName ? NormalizedName(name) : Text();
  e.Chef = AktGrup.Chef;
  const Bool8* f = AktGrup.Flags;
  e.Oefftl = f[gfOefftl];
  e.Geheim = f[gfGeheim];
  e.Anon = f[gfAnon];
  e.PaidOnly = f[gfPaidOnly];
  e.SogGaeste = f[gfSogGaeste];
  e.WriteAcc = f[gfWriteAcc];
  e.ReadOnly = f[gfReadOnly];
  e.MitPrTeil = f[gfMitPrTeil];
  e.Pflicht = f[gfPflicht];
  e.PayWrite = f[gfPayWrite];
  e.FolgeGruppe = AktGrup.FolgeGruppe;
  // MaxGrup only grows here; clearing the name of the last group does not lower it.
  if (n > MaxGrup) {
    changed = true;
    MaxGrup = n;
  }
  return changed;
}

void SortGrupTab() {
  GrupSort[0] = 0;
  // Both callbacks get positions in GrupSort, not group numbers; the index entries themselves stay
  // in place.
  QuickSort(
      1, MaxGrup,
      [](int i, int j) { return GrupTab[GrupSort[i]].NormName <= GrupTab[GrupSort[j]].NormName; },
      [](int i, int j) { std::swap(GrupSort[i], GrupSort[j]); });
}

void LoadGrupTab() {
  MaxGrup = 0;
  AktGrup = tGrup{};
  for (tGrupIdx& e : GrupTab) e = tGrupIdx{};
  for (std::int16_t& s : GrupSort) s = 0;

  AktGrup.Name = "ÖFFENTLICH"_cp;
  AktGrup.Chef = -1;
  AktGrup.Flags[gfOefftl] = true;
  AktGrup.Flags[gfWriteAcc] = true;
  AktGrup.Flags[gfSogGaeste] = true;
  AktGrup.Flags[gfPflicht] = true;
  Grup0 = AktGrup;
  SetGrupIdx(0);
  GrupTab[0].FileName = GrupPlainFileName(AktGrup.Name.str());

  RecFile f;
  // Without a readable file the table holds just group 0 and MaxGrup stays 0.
  if (!OpenFile(f, GrupFileNameDat(), ModeReadDenyWrite, sizeof(tGrup))) return;
  std::int32_t count = std::min<std::int32_t>(RecCount(f), kMaxGrup);
  for (std::int16_t i = 1; i <= count; ++i) {
    Check(ReadRecord(f, i - 1, AktGrup));
    Text name = AktGrup.Name.str();
    // The search runs before group i is entered, otherwise it would find the group itself. A
    // duplicate is only reported and is still loaded.
    if (!name.empty() && !IsRetired(name) && FindGrup(name) >= 0)
      TxWriteLn(CallLogText, "Argh! Gruppenname doppelt: " + name + ctl::BEL);
    // A directory name is the plain form unless the record says otherwise, or an earlier group
    // (of a file written elsewhere) already holds it.
    bool numbered = false;
    Text fileName = FileNameFor(i, name, numbered);
    if (AktGrup.DirNummer && !name.empty()) fileName = GrupNumberedFileName(GrupPlainFileName(name), i);
    SetGrupIdx(i);
    GrupTab[i].FileName = fileName;
    GrupSort[i] = i;
  }
  CloseFile(f);
  SortGrupTab();
}

Text GrupName(std::int16_t n) {
  if (n < 0 || n > kMaxGrup) return Text();
  return GrupTab[n].Name;
}

// Compares normalized names, so the lowest number wins among equals. Failure is -1 because 0 is a
// valid group.
std::int16_t FindGrup(const Text& name) {
  Text norm = NormalizedName(LeftStr(name, 40));
  if (norm.empty()) return -1;
  for (std::int16_t g = 0; g <= MaxGrup; ++g)
    if (GrupTab[g].hasName && GrupTab[g].NormName == norm) return g;
  return -1;
}

// Negative numbers, such as the -1 of FindGrup, belong to no set and are ignored by the two
// setters; cast to size_t they would become huge indexes.
bool InGrpSet(std::int16_t g, const Set512& s) { return g >= 0 && s.test(static_cast<std::size_t>(g)); }
void InclGrpSet(std::int16_t g, Set512& s) {
  if (g >= 0) s.set(static_cast<std::size_t>(g));
}
void ExclGrpSet(std::int16_t g, Set512& s) {
  if (g >= 0) s.reset(static_cast<std::size_t>(g));
}
bool GrpSetEmpty(const Set512& s) { return s.none(); }
void GrpSetClear(Set512& s) { s.clear(); }

bool GrupAccess(const tBen& user, std::int16_t g, std::uint8_t mode) {
  // Cleared on every call, so a text found afterwards belongs to this call; only some refusals in
  // mode 3 set one.
  GrupAccessMsg.clear();
  if (mode > 3) Fatal(255);
  if (g < 0 || g > kMaxGrup) return false;
  const tGrupIdx& e = GrupTab[g];
  if (!e.hasName) return false;
  bool notEx = !IsRetired(e.Name);
  bool member = InGrpSet(g, user.Mitglied);
  bool sysop = user.Status == 'S';
  // User number 0 gets the benefit of gfOefftl only where gfSogGaeste is set too.
  bool known = user.Nummer != 0 || e.SogGaeste;
  switch (mode) {
    case 0:
      return (notEx && (member || !e.Geheim)) || sysop;
    case 1:
      // Here even a sysop is refused for a retired group or one with gfPflicht.
      return notEx && (sysop || member || (e.Oefftl && known)) && !e.Pflicht;
    case 2:
      return (notEx && member) || sysop || (e.Oefftl && known);
    default:
      break;
  }
  if (!notEx) return false;
  // Being sysop or member does not help here: among users numbered 0 and up only the Chef gets
  // past.
  if (e.ReadOnly && user.Nummer >= 0 && user.Nummer != e.Chef) {
    GrupAccessMsg = "Diese Gruppe ist Read-Only!";
    return false;
  }
  if (e.PayWrite) {
    // Paying is one more way in, beside membership, gfWriteAcc and sysop status.
    if (member || e.WriteAcc || IstZahlerRec(user) || sysop) return true;
    GrupAccessMsg = "In dieser Gruppe dürfen nur Mitglieder und Zahler schreiben."_cp;
    return false;
  }
  if (member || e.WriteAcc || sysop) return true;
  GrupAccessMsg = "In dieser Gruppe dürfen nur Mitglieder schreiben."_cp;
  return false;
}

void GrploInit() {
  InitModule("q7grplo");
  // Both files are closed before the state that holds them is replaced.
  CloseGrup();
  if (RenFile.IsOpen()) CloseFile(RenFile);
  gGrup = GrupState{};
  AddExitProc(GrploExit);
  RegisterFile(GrupFile, true);
  LoadGrupTab();
  RegisterFile(RenFile, true);
  RenFile.name = QuorPath + "QGRUPPEN.REN";
  // Must come before the loop below, which looks for a stored group of this name.
  ConfigString(Oeffentlich, 40, "Oeffentlich", "Öffentlich"_cp);
  OeffGrup = 0;
  for (std::int16_t g = 1; g <= MaxGrup; ++g) {
    if (GrupTab[g].hasName && SameName(GrupTab[g].Name, Oeffentlich)) {
      OeffGrup = g;
      break;
    }
  }
  if (OeffGrup != 0) {
    // The stored group serves: group 0 becomes an invisible, inaccessible empty slot.
    Grup0 = tGrup{};
    Grup0.Chef = -1;
    Grup0.Flags[gfGeheim] = true;
    // SetGrupIdx reads AktGrup, so the buffer is lent to group 0 and then restored. The empty name
    // clears hasName, and GrupAccess then refuses group 0 in every valid mode.
    tGrup keep = AktGrup;
    AktGrup = Grup0;
    SetGrupIdx(0);
    GrupTab[0].FileName.clear();
    AktGrup = keep;
  }
}

void GrploExit(int /*code*/, bool /*orderly*/) {
  CloseGrup();
  if (RenFile.IsOpen()) CloseFile(RenFile);
  for (tGrupIdx& e : GrupTab) e = tGrupIdx{};
  MaxGrup = 0;
}

}  // namespace quor
