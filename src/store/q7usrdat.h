// The user file: one 1024-byte record tBen per account (QUSER.DAT for the users 1.., one file
// QU<n>.DAT for each special account of number 0 and below), the in-memory name index with its
// file QUSER.IDX, and the passwords (salted Argon2id hashes; never clear text on disk).
// Every read and write goes through the one shared record buffer UserBuf.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cp437.h"
#include "base/records.h"

namespace quor {

// One account. Reserved ranges and the unnamed byte at +72 are kept as read.
struct tBen {
  char Status;                  // "N" normal, "X" deleted (free), "P" file-area keeper, "S" sysop
  lei16 Nummer;                 // user number (record position + 1 in QUSER.DAT)
  PStr<25> Nachname;
  PStr<15> Vorname;
  char Geschlecht;              // "W", "M", "P" program account
  PStr<8> Password;             // clear text of older versions only; written empty
  PStr<10> Rechner;
  std::uint8_t UmlautSatz;      // 0..7
  le16 Verzoegerung;            // ms pause after each line
  std::uint8_t MenueHilfe;      // 0, 1, 2
  std::uint8_t Alter;
  std::uint8_t LetzteSekunde;   // seconds of the last login time
  Reserved<1> res72;
  PStr<20> Ort;
  PStr<30> Fachtitel;           // also carries a forward address
  Bool8 XmodemCrc;
  std::uint8_t Terminal;        // emulation 0..5
  Bool8 BackspaceLoescht;
  std::uint8_t Seitenlaenge;    // lines per page, 0 = no paging
  le16 SpeedAlt;                // cleared at every login
  Bool8 RestzeitAnzeigen;
  Bool8 GebuehrAnzeigen;
  le16 ErsterAnruf;             // day numbers
  le16 LetzterAnruf;
  le16 LetzteMinute;            // minutes of the day of the last call
  le16 Anrufe;
  Bool8 Zahler;                 // has paid the fee
  le16 ZahlTag;
  std::uint8_t Mahnungen;
  Set512 Mitglied;              // member of group g
  Set512 Leser;                 // group g is read
  lei32 Baud;
  le16 Geaendert;               // day number of the last change
  PStr<20> Strasse;
  PStr<20> Telefon;
  le16 Farben;                  // bg 12-15, fg 8-11, titles 4-7, selections 0-3
  le16 OutZaehler;
  std::uint8_t PassSchema;      // 0 old record (clear text at +46 possible), 1 hash in force
  std::uint8_t PassSalt[16];
  std::uint8_t PassHash[32];
  Reserved<345> res374;
  le16 LetzteAllg;              // last public message read or exported
  le16 Zeilenlaenge;            // 0 = no wrapping
  struct tBereich {
    lei16 Bereich;              // file-area number
    le16 LetzteDatei;           // number of the last listed file
  } Bereiche[32];
  std::uint8_t ListSortierung;
  std::uint8_t ListZaehler;     // 1..99
  char Packer;
  Reserved<1> res854;
  char Protokoll;
  le16 GeizAnrufe;              // call count from which the Geizhals rule counts
  PStr<8> PLZ;
  std::uint8_t Promi;           // 0, 1, 2 (2 = treated as a payer)
  le16 RenTag;                  // newest group rename seen
  lei32 RenSekunde;
  std::uint8_t Schalter;        // bit 0 no delete confirmation, bit 1 tagging in file lists
  Bool8 AsyncTausch;
  Bool8 Versteckt;              // hidden in user lists
  Reserved<147> res877;
};
QUOR_RECORD_SIZE(tBen, 1024);
QUOR_FIELD_AT(tBen, Status, 0);
QUOR_FIELD_AT(tBen, Nummer, 1);
QUOR_FIELD_AT(tBen, Nachname, 3);
QUOR_FIELD_AT(tBen, Vorname, 29);
QUOR_FIELD_AT(tBen, Geschlecht, 45);
QUOR_FIELD_AT(tBen, Password, 46);
QUOR_FIELD_AT(tBen, Rechner, 55);
QUOR_FIELD_AT(tBen, UmlautSatz, 66);
QUOR_FIELD_AT(tBen, Verzoegerung, 67);
QUOR_FIELD_AT(tBen, MenueHilfe, 69);
QUOR_FIELD_AT(tBen, Alter, 70);
QUOR_FIELD_AT(tBen, LetzteSekunde, 71);
QUOR_FIELD_AT(tBen, res72, 72);
QUOR_FIELD_AT(tBen, Ort, 73);
QUOR_FIELD_AT(tBen, Fachtitel, 94);
QUOR_FIELD_AT(tBen, XmodemCrc, 125);
QUOR_FIELD_AT(tBen, Terminal, 126);
QUOR_FIELD_AT(tBen, BackspaceLoescht, 127);
QUOR_FIELD_AT(tBen, Seitenlaenge, 128);
QUOR_FIELD_AT(tBen, SpeedAlt, 129);
QUOR_FIELD_AT(tBen, RestzeitAnzeigen, 131);
QUOR_FIELD_AT(tBen, GebuehrAnzeigen, 132);
QUOR_FIELD_AT(tBen, ErsterAnruf, 133);
QUOR_FIELD_AT(tBen, LetzterAnruf, 135);
QUOR_FIELD_AT(tBen, LetzteMinute, 137);
QUOR_FIELD_AT(tBen, Anrufe, 139);
QUOR_FIELD_AT(tBen, Zahler, 141);
QUOR_FIELD_AT(tBen, ZahlTag, 142);
QUOR_FIELD_AT(tBen, Mahnungen, 144);
QUOR_FIELD_AT(tBen, Mitglied, 145);
QUOR_FIELD_AT(tBen, Leser, 209);
QUOR_FIELD_AT(tBen, Baud, 273);
QUOR_FIELD_AT(tBen, Geaendert, 277);
QUOR_FIELD_AT(tBen, Strasse, 279);
QUOR_FIELD_AT(tBen, Telefon, 300);
QUOR_FIELD_AT(tBen, Farben, 321);
QUOR_FIELD_AT(tBen, OutZaehler, 323);
QUOR_FIELD_AT(tBen, PassSchema, 325);
QUOR_FIELD_AT(tBen, PassSalt, 326);
QUOR_FIELD_AT(tBen, PassHash, 342);
QUOR_FIELD_AT(tBen, res374, 374);
QUOR_FIELD_AT(tBen, LetzteAllg, 719);
QUOR_FIELD_AT(tBen, Zeilenlaenge, 721);
QUOR_FIELD_AT(tBen, Bereiche, 723);
QUOR_FIELD_AT(tBen, ListSortierung, 851);
QUOR_FIELD_AT(tBen, ListZaehler, 852);
QUOR_FIELD_AT(tBen, Packer, 853);
QUOR_FIELD_AT(tBen, res854, 854);
QUOR_FIELD_AT(tBen, Protokoll, 855);
QUOR_FIELD_AT(tBen, GeizAnrufe, 856);
QUOR_FIELD_AT(tBen, PLZ, 858);
QUOR_FIELD_AT(tBen, Promi, 867);
QUOR_FIELD_AT(tBen, RenTag, 868);
QUOR_FIELD_AT(tBen, RenSekunde, 870);
QUOR_FIELD_AT(tBen, Schalter, 874);
QUOR_FIELD_AT(tBen, AsyncTausch, 875);
QUOR_FIELD_AT(tBen, Versteckt, 876);
QUOR_FIELD_AT(tBen, res877, 877);
static_assert(sizeof(tBen::tBereich) == 4);

// The name-index entry of one user: copies of the status and the names.
struct tBenIdx {
  char Status;
  PStr<25> Nachname;
  PStr<15> Vorname;
};
QUOR_RECORD_SIZE(tBenIdx, 43);
QUOR_FIELD_AT(tBenIdx, Nachname, 1);
QUOR_FIELD_AT(tBenIdx, Vorname, 27);

// User numbers of the special accounts.
inline constexpr std::int16_t kGastNr = 0;
inline constexpr std::int16_t kSysopNr = -1;
inline constexpr std::int16_t kNetzNr = -2;
inline constexpr std::int16_t kBoxNrBasis = -1000;  // box n is -1000 - n
inline constexpr std::int32_t kMaxUserIdx = 16382;  // most user numbers the index holds

// The account is privileged (a payer): special accounts (negative numbers), the paid flag, or
// promi 2.
inline bool IstZahlerRec(const tBen& b) {
  return b.Nummer < 0 || b.Zahler || b.Promi == 2;
}

// The operating systems a caller may name by number (Rechner), 1..10 at [0..9]: ten characters
// each, padded with blanks; the registration, the user editor and the statistics share them.
inline constexpr int kBetriebssysteme = 10;
extern const Text BetriebssystemNamen[kBetriebssysteme];

// The shared record buffer and the record count of the open user file.
extern tBen& UserBuf;
extern std::int32_t& UserCount;
// Command-line exchange mode: the user file stays open after writes.
extern bool& KeepOpen;
// Load and save QUSER.IDX (key UseUsrIdxFile, default true).
extern bool& UseUsrIdxFile;

// "QU" + n + ".DAT": the file of a special account (QU0.DAT, QU-1.DAT, QU-1003.DAT).
Text UserFileName(std::int16_t n);

// Opens QUSER.DAT (closing the open user file); fatal with the I/O code when it cannot.
void ResetUser();
// Opens QU<n>.DAT (n <= 0), creating it with one free record ("X", number n, names "?").
void ResUE(std::int16_t n);
void CloseUser();
// Reads account n into UserBuf; nullptr when n > 0 lies beyond QUSER.DAT. A record whose number
// field disagrees with its place gets the number of its place (with a call-log line), so that
// it is written back where it was read.
tBen* GetULD(std::int16_t n);
// The next record of the open user file into UserBuf (its number checked as by GetULD); nullptr
// at its end.
tBen* NextUser();
// Writes UserBuf back into the file its own number belongs to (and into the index). A number
// beyond the end of QUSER.DAT (other than the next record) is not written: a call-log line.
void PutUL();
// Appends the record to QUSER.DAT as user count + 1; returns that number (also set in rec).
std::int16_t AppendUser(tBen& rec);

// The index entry of user n >= 1; nullptr above the highest number entered (n < 1 is fatal 201).
const tBenIdx* GetUserIdx(std::int32_t n);
bool UserOk(const tBen* b);
bool UserOk(const tBenIdx* b);
// Builds the index at start (from a current QUSER.IDX or from QUSER.DAT). Every record of
// QUSER.DAT is read on the way: a number field that disagrees with the record's place is set to
// the place (written there, with a call-log line naming the record and the number read), an
// index file that disagrees with the records is rebuilt, and every old clear-text password is
// hashed, on all cores, with the progress on the status line and the local screen.
void UserIndex();
void UserIdxPut(const tBen& b);
// The lowest number of a user (not deleted) whose first and last name are the same names
// (SameName) as the ones given; 0 when none. Hashed while the index is valid, else a file scan.
std::int32_t UserNummer(const Text& vorname, const Text& nachname);
// The index was built and is still valid (no overflow).
bool UserIdxValid();
// The highest user number entered into the index.
std::int32_t UserIdxHighest();

// Passwords: salted Argon2id; an empty password never matches.
void PasswordSetzen(tBen& b, const Text& password);
bool PasswordPruefen(tBen& b, const Text& typed);

// The module initialisation (after the configuration and the base unit: the whole state from
// scratch) and its exit procedure, which writes QUSER.IDX back after an orderly end.
void InitUsrDat();
void UsrDatExit(int code, bool orderly);

}  // namespace quor
