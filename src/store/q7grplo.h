// The groups: the group file QGRUPPEN.DAT (record n - 1 = group n, 1..511), the current group
// record AktGrup through which every part reads and writes a group, the in-memory group table
// GrupTab with its name-sorted view GrupSort, the 512-bit group sets of the user records, and
// GrupAccess, the one rule for seeing, switching, reading and writing a group. Group 0 lives
// only in memory: the built-in public group, unless a stored group is named as the public one.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/recfile.h"
#include "base/records.h"
#include "store/q7usrdat.h"

namespace quor {

inline constexpr int kMaxGrup = 511;  // highest group number
inline constexpr int kGrupFlags = 12;

// The flags of a group record, in storage order.
enum tGrupFlag : int {
  gfAnon = 0,      // (A)non: member list only for sysop and chef
  gfReadOnly,      // (R)eadOnly: only the chef writes
  gfPaidOnly,      // ($)PaidOnly: texts only for privileged callers
  gfOefftl,        // (O)efftl: non-members may read
  gfWriteAcc,      // (W)riteAcc: non-members may write
  gfKeineMitgl,    // (K)eineMitgl: keeps no members
  gfGeheim,        // (G)eheim: invisible to non-members
  gfDefault,       // (D)efault: new users read it
  gfSogGaeste,     // (S)ogGäste: with O even guests read
  gfMitPrTeil,     // (M)itPrTeil: has a program part
  gfPflicht,       // (P)flicht: compulsory
  gfPayWrite,      // Pa(Y)write: only members and payers write
};

struct tGrup {
  Reserved<11> res0{};
  lei16 Chef;                 // user number of the chef; -1 none
  le16 Angelegt;              // day number of creation
  PStr<70> InfoZeile[5];
  Bool8 Flags[kGrupFlags];
  Reserved<4> res382{};
  PStr<65> Kurzinfo;
  Bool8 Vernetzt;             // a net group
  Reserved<11> res453{};
  PStr<40> Name;              // empty: free slot; "EX-..." retired
  lei16 NetzGruppe;           // NET-GRP.DAT record
  lei16 FolgeGruppe;          // where replies go; 0 none
  std::uint8_t HerkunftsNetz = 0;
  std::uint8_t Sprache = 0;
  // 1: the group's directory name carries its number, because another group held the plain
  // form when this one took its name (kept, so that no rename of another group moves it).
  Bool8 DirNummer;
};
QUOR_RECORD_SIZE(tGrup, 512);
QUOR_FIELD_AT(tGrup, Chef, 11);
QUOR_FIELD_AT(tGrup, Angelegt, 13);
QUOR_FIELD_AT(tGrup, InfoZeile, 15);
QUOR_FIELD_AT(tGrup, Flags, 370);
QUOR_FIELD_AT(tGrup, Kurzinfo, 386);
QUOR_FIELD_AT(tGrup, Vernetzt, 452);
QUOR_FIELD_AT(tGrup, Name, 464);
QUOR_FIELD_AT(tGrup, NetzGruppe, 505);
QUOR_FIELD_AT(tGrup, FolgeGruppe, 507);
QUOR_FIELD_AT(tGrup, HerkunftsNetz, 509);
QUOR_FIELD_AT(tGrup, Sprache, 510);
QUOR_FIELD_AT(tGrup, DirNummer, 511);

// The table entry of one group: the name and its normalised form (empty for a free slot), the
// chef, ten of the flags and the follow-up group.
struct tGrupIdx {
  bool hasName = false;
  Text Name;
  Text NormName;
  std::int16_t Chef = 0;
  bool Oefftl = false, Geheim = false, Anon = false, PaidOnly = false, SogGaeste = false,
       WriteAcc = false, ReadOnly = false, MitPrTeil = false, Pflicht = false, PayWrite = false;
  std::int16_t FolgeGruppe = 0;
  Text FileName;  // the directory name of the group (GrupFileName); empty for a free slot
};

extern tGrup& AktGrup;
extern tGrupIdx (&GrupTab)[kMaxGrup + 1];
extern std::int16_t& MaxGrup;
// [1..MaxGrup]: the group numbers ordered by normalised name; [0] = 0.
extern std::int16_t (&GrupSort)[kMaxGrup + 1];
// The refusal text of the last GrupAccess in mode 3.
extern Text& GrupAccessMsg;
// The stored group that serves as the public group; 0 when the built-in group 0 does.
extern std::int16_t& OeffGrup;
// Key "Oeffentlich": the name of a stored group to be the public group.
extern Text& Oeffentlich;
extern RecFile& GrupFile;
extern RecFile& RenFile;
// Where FirstRenSince and NextRen are in the journal (q7grpren).
extern std::int32_t& RenPos;

Text GrupFileNameDat();  // QuorPath + "QGRUPPEN.DAT"

// The group file, open read/write between ResetGrup or GetGrup and CloseGrup.
void ResetGrup();
void CloseGrup();
void ReadNextGrup();
bool GrupEof();
// Reads group n into AktGrup (group 0 from memory; beyond the file's end a free slot).
void GetGrup(std::int16_t n);
// Writes AktGrup as group n (growing the file with zero records) and updates the table. A new
// name gets its directory name here (DirNummer set when another group holds its plain form).
void PutGrup(std::int16_t n);
std::int16_t FreeGrupNr();

// Builds the entry of group n from AktGrup; true when the name changed or n was new.
bool SetGrupIdx(std::int16_t n);
void LoadGrupTab();
// Sorts GrupSort[1..MaxGrup] by normalised name.
void SortGrupTab();

Text GrupName(std::int16_t n);
// The group whose normalised name equals the name's (cut to 40), lowest number first; -1 none.
std::int16_t FindGrup(const Text& name);

bool InGrpSet(std::int16_t g, const Set512& s);
void InclGrpSet(std::int16_t g, Set512& s);
void ExclGrpSet(std::int16_t g, Set512& s);
bool GrpSetEmpty(const Set512& s);
void GrpSetClear(Set512& s);

// mode 0 visible, 1 may switch reading, 2 may read, 3 may write (GrupAccessMsg says why not).
bool GrupAccess(const tBen& user, std::int16_t g, std::uint8_t mode);

// The unit initialisation (after the configuration and the base unit: the whole state of this
// unit and of q7grpren from scratch) and its exit procedure.
void GrploInit();
void GrploExit(int code, bool orderly);

}  // namespace quor
