// The net definitions: the box names, partner flags and gateway table of NET-ALL.DAT (kept for the
// whole run), the net-group table of NET-GRP.DAT (loaded on demand, CRC-checked), the groups each
// box orders (BOX-GRP.DAT), box names and numbers, message ids as text, and the one CRC-16.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/cp437.h"
#include "base/records.h"

namespace quor {

// NET-ALL.DAT: the header.
struct tNetKopf {
  std::uint8_t res0;
  std::uint8_t OwnBox;   // own box number; 0 = the net tool has not set up this box
  std::uint8_t Wert2;    // 0..12, kept
  Reserved<13> res3;
};
QUOR_RECORD_SIZE(tNetKopf, 16);
QUOR_FIELD_AT(tNetKopf, OwnBox, 1);
QUOR_FIELD_AT(tNetKopf, Wert2, 2);

// NET-ALL.DAT: one box (box n = record n of 255).
struct tBox {
  Reserved<31> res0;
  PStr<8> Name;
  Reserved<23> res40;
  std::uint8_t Partner63;
  std::uint8_t Partner64;
  std::uint8_t Wert65;     // own box: min(value, 5) is kept
  Reserved<2> res66;
  std::uint8_t Partner68;
  Reserved<27> res69;
};
QUOR_RECORD_SIZE(tBox, 96);
QUOR_FIELD_AT(tBox, Name, 31);
QUOR_FIELD_AT(tBox, Partner63, 63);
QUOR_FIELD_AT(tBox, Partner64, 64);
QUOR_FIELD_AT(tBox, Wert65, 65);
QUOR_FIELD_AT(tBox, Partner68, 68);

// A partner box may log in for an exchange (account -1000 - n).
inline bool BoxIstPartner(const tBox& b) { return b.Partner68 != 0 && (b.Partner63 != 0 || b.Partner64 != 0); }

// NET-ALL.DAT: one gateway row. Code: > 0 a box number, -1 the own box, -2 strip the domain,
// below -2 the user number of the gateway account; 0 ends the table.
struct tGate {
  PStr<20> Name;   // pattern or name; ".*" matches any address
  lei16 Code;
  Reserved<9> res23;
};
QUOR_RECORD_SIZE(tGate, 32);
QUOR_FIELD_AT(tGate, Code, 21);

// The layout of NET-ALL.DAT.
inline constexpr std::int32_t kNetAllSize = 91069;
inline constexpr std::int32_t kNetBoxOfs = 16912;
inline constexpr std::int32_t kNetGateOfs = 75056;
inline constexpr int kMaxBox = 255;
inline constexpr int kMaxGate = 500;

// NET-GRP.DAT: net group i = record i (0..511).
struct tNetGrp {
  Reserved<11> res0;
  le16 Crc;               // CRC-16 of the record with this field zero, start 0
  le16 Tag;               // day number of the last change
  PStr<65> Beschreibung;
  PStr<65> Text2;
  Set256 Boxen;           // boxes that carry the group
  std::uint8_t Versteckt;
  le16 Zeit;              // time of the last change
  PStr<40> Name;          // empty = free record
  std::uint8_t Netz;      // origin net
  std::uint8_t Sprache;
  Reserved<31> res225;
};
QUOR_RECORD_SIZE(tNetGrp, 256);
QUOR_FIELD_AT(tNetGrp, Crc, 11);
QUOR_FIELD_AT(tNetGrp, Tag, 13);
QUOR_FIELD_AT(tNetGrp, Beschreibung, 15);
QUOR_FIELD_AT(tNetGrp, Text2, 81);
QUOR_FIELD_AT(tNetGrp, Boxen, 147);
QUOR_FIELD_AT(tNetGrp, Versteckt, 179);
QUOR_FIELD_AT(tNetGrp, Zeit, 180);
QUOR_FIELD_AT(tNetGrp, Name, 182);
QUOR_FIELD_AT(tNetGrp, Netz, 223);
QUOR_FIELD_AT(tNetGrp, Sprache, 224);
inline constexpr int kMaxNetGrp = 512;

// BOX-GRP.DAT: record n - 1 = the net groups box n orders.
struct tBoxGrp {
  Set512 Gruppen;
};
QUOR_RECORD_SIZE(tBoxGrp, 64);

// CRC-16, polynomial 1021h, MSB first, no reflection, no final XOR; crc is the start value on
// entry ("123456789" from 0 gives 31C3h).
void Crc16Update(std::uint16_t& crc, const void* buf, std::size_t len);
// The CRC a NET-GRP.DAT record must carry at +11.
std::uint16_t NetGrpCrc(const tNetGrp& g);

// State after LoadNetz.
extern bool NetDefDa;                  // NET-ALL.DAT exists
extern std::uint8_t OwnBoxNr;
extern Text OwnBoxName;
extern Text AtOwnBox;                  // " @ " + own box name; empty without NET-ALL.DAT
extern std::array<Text, 256> BoxNamen; // box n at n (1..255)
extern bool BoxNamenDa;
extern std::array<bool, 256> BoxPartner;
extern std::array<tGate, kMaxGate> GateTab;
// The net groups, between LoadNetGrp and FreeNetGrp; free records other than 0 are not kept.
using tNetGrpTab = std::array<std::unique_ptr<tNetGrp>, kMaxNetGrp>;
extern tNetGrpTab NetGrpTab;
extern bool NetGrpDa;
// Keys of "Netz-Pfade", used by the exchange.
extern Text BoxConfPath;
extern Text NetIOPath;

// Loads box names, partner flags and gateways at start. Without an own box number the program
// ends (exit code 99) after "Bitte erst ZEZOVIRE ABC /X starten!".
void LoadNetz();
// Reads NET-ALL.DAT (NET-TST.DAT when test) into the destinations given (nullptr skips a block;
// boxes: 255 entries, box n at [n - 1]; gates: 500) and sets OwnBoxNr; with grp also NET-GRP.DAT.
// Missing files and read errors are fatal I/O errors; a CRC mismatch is fatal 91.
bool LoadNetDef(bool test, tNetKopf* kopf, tBox* boxes, tGate* gates, tNetGrpTab* grp);
bool LoadNetGrp();
void FreeNetGrp();

// "#0" for 0; fatal 95 when no name table is loaded.
Text BoxName(std::uint8_t n);
// The box of a name (exact, then transliterated and upper-cased); 0 when none or empty. On
// success the name becomes the stored one, or empty for the own box.
int BoxNummer(Text& name, std::size_t maxLen);
// The serial, and with net definitions "@" + the origin box's name.
Text MsgKeyText(std::uint16_t serial, std::uint8_t box);

// BOX-GRP.DAT; a missing file reads as an empty set and is created on the first write.
void ReadBoxGrp(int box, tBoxGrp& g);
void WriteBoxGrp(int box, const tBoxGrp& g);

// The module initialisation: clears the tables, requests the two path keys.
void InitNetDef();

}  // namespace quor
