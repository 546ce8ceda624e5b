// The area database: the entry file (.par, one tProgFile per file), the description file (.dat)
// and the path file (.PTH) of every file area, opened through 33 area slots, each with a read
// cache of the entry file that adapts to forward, backward and random reading. Also the names and
// directories of the areas, deleting a file and moving it to another area.
// Areas: 0 public, 1..510 the group with that number, 511 personal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cp437.h"
#include "base/recfile.h"
#include "base/records.h"

namespace quor {

inline constexpr std::int16_t kAreaOeff = 0;
inline constexpr std::int16_t kAreaPers = 511;

// The entry of one file; record n - 1 of the entry file holds file number n.
struct tProgFile {
  char Status = 0;        // 'X' deleted, 'G' locked for download, 'V' free, 'v' free and tested
  le16 Nummer;            // the file number (up to 65535), record number + 1
  le16 Tag;               // day number of the upload
  le16 Minute;
  lei32 Groesse;
  lei32 DokuOffset;       // the first description line in the description file
  PStr<12> Name;
  lei16 Downloads;
  lei16 Absender;         // user number of the sender; 0 or less: not a registered user
  PStr<30> AbsenderText;
  lei16 User[8];          // personal area: the recipients (bit 15 once fetched); else the last downloaders
  std::uint8_t Krit[4]{};  // criteria of classes 1..4 (class 1 of the public area: the program part)
  Reserved<14> res83{};
  le16 LetzterDownload;   // day number
  std::uint8_t RingPos = 0;  // 1..8, the last downloader in User
  le16 FileId;            // 0: none yet
  PStr<8> FileIdBox;
  Reserved<17> res111{};
};
QUOR_RECORD_SIZE(tProgFile, 128);
QUOR_FIELD_AT(tProgFile, Nummer, 1);
QUOR_FIELD_AT(tProgFile, Tag, 3);
QUOR_FIELD_AT(tProgFile, Minute, 5);
QUOR_FIELD_AT(tProgFile, Groesse, 7);
QUOR_FIELD_AT(tProgFile, DokuOffset, 11);
QUOR_FIELD_AT(tProgFile, Name, 15);
QUOR_FIELD_AT(tProgFile, Downloads, 28);
QUOR_FIELD_AT(tProgFile, Absender, 30);
QUOR_FIELD_AT(tProgFile, AbsenderText, 32);
QUOR_FIELD_AT(tProgFile, User, 63);
QUOR_FIELD_AT(tProgFile, Krit, 79);
QUOR_FIELD_AT(tProgFile, res83, 83);
QUOR_FIELD_AT(tProgFile, LetzterDownload, 97);
QUOR_FIELD_AT(tProgFile, RingPos, 99);
QUOR_FIELD_AT(tProgFile, FileId, 100);
QUOR_FIELD_AT(tProgFile, FileIdBox, 102);
QUOR_FIELD_AT(tProgFile, res111, 111);

// A description in memory: Zeilen[1..Anzahl].
inline constexpr int kDokuZeilen = 6;
inline constexpr std::size_t kDokuZeileMax = 82;
struct tProgDoku {
  std::int16_t Anzahl = 0;
  Text Zeilen[kDokuZeilen + 1];
};

// A record of the path file: the directory of file n in record n - 1.
struct tProgPfad {
  PStr<67> Pfad;
};
QUOR_RECORD_SIZE(tProgPfad, 68);

// Cache modes.
enum : std::uint8_t {
  kCacheVor = 0,      // the window starts at the current record
  kCacheMitte = 1,    // the window is centred on it
  kCacheZurueck = 2,  // the window ends at it
  kCacheDirekt = 3,   // every record from the file
  kCacheAlles = 4,    // the whole file in the buffer
  kCacheFrage = 5,    // request: the mode
  kCacheAdaptiv = 6,  // request: adapt by itself
  kCacheKein = 7,     // no buffer
};

struct tParSlot {
  std::uint16_t Kapazitaet = 0;  // records the buffer holds; 0 none
  std::int32_t Start = 0;        // first record of the window; the anchor in direct mode
  std::uint16_t Gelesen = 0;     // records read into the buffer
  std::int32_t Aktuell = 0;      // the next record to read
  std::int32_t Anzahl = 0;       // records in the entry file
  std::int16_t Bereich = 0;
  std::vector<tProgFile> Puffer;
  RecFile Par, Dat;
  std::uint8_t Fehlgriffe = 0;   // miss counter
  std::uint8_t Richtung = 3;     // 0 forward, 1 near the anchor, 2 backward, 3 none
  std::uint8_t Modus = kCacheKein;
  bool Offen = false;
  bool Adaptiv = true;
  bool Neuladen = true;          // the buffer does not hold the window (yet)
  std::int32_t DateiPos = 0;     // the entry file's record position
};

inline constexpr int kParSlots = 33;
inline constexpr int kSlotOeff = 1, kSlotPers = 32, kSlot510 = 33;
extern tParSlot (&ParSlots)[kParSlots + 1];  // [1..33]
extern bool& ListeSchreibFehler;             // the list writer's write-error flag

// Names and directories.
Text ParName(std::int16_t area);
Text BereichsPfad(std::int16_t area);
Text GruppenPfad(std::int16_t group);  // the default directory of a group's area
Text ProgTeilPfad(std::uint8_t value);  // empty when no program part has the value
Text DateiVerzeichnis(std::int16_t area, std::uint8_t value);
Text FilePfad(std::int16_t area, const tProgFile& entry);

// The slot of an area; a group without a group area gets one.
int ParSlotSuchen(std::int16_t area);
// Opens the area (or gives its slot when it is open).
int AOPD(std::int16_t area);
void ParCacheFill(int slot);
void ParClose(int slot);
void ParCacheExit(int slot, bool close);
void ParCacheReset();
void ParCacheCloseAll();

void ReadPar(int slot, tProgFile& entry);
void SeekPar(int slot, std::int32_t rec);
bool ParEof(int slot);
std::uint16_t ParAnzahl(int slot);
std::uint16_t ParPos(int slot);
std::uint8_t ParCacheMode(int slot, std::uint8_t request);
bool WritePar(int slot, const tProgFile& entry);

void savedoku(int slot, tProgFile& entry, const tProgDoku& doku);
void DokuLesen(int slot, std::int32_t offset, tProgDoku& doku);

// Deletes the file and marks its entry deleted; the DOS error code, 0 when deleted.
std::uint16_t ParLoeschen(int slot, tProgFile& entry);
bool ProgVerschieben(const Text& name, std::int16_t from, std::int16_t to, std::uint8_t value);

// The module initialisation: no slot open, no use marked.
void ParCacheInit();

}  // namespace quor
