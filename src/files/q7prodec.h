// The configuration of the file areas, read once at start: the directories of the public,
// personal and group areas and of the public program parts, the criteria file qprog.dat with its
// check value, the access levels and switches, and the group-area table. Also the protocol table
// and the minimum free space per drive, which the transfer and file-area menu modules fill.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/records.h"

namespace quor {

// qprog.dat: the criteria, 30-byte records in file order.
struct tKritRec {
  std::uint8_t Klasse = 0;  // 1..8
  std::uint8_t Wert = 0;
  PStr<26> Name;
  std::uint8_t Eltern = 0;  // the value of the entry of the same class this one is grouped under
};
QUOR_RECORD_SIZE(tKritRec, 30);
QUOR_FIELD_AT(tKritRec, Wert, 1);
QUOR_FIELD_AT(tKritRec, Name, 2);
QUOR_FIELD_AT(tKritRec, Eltern, 29);

inline constexpr int kKritKlassen = 8;
inline constexpr int kMaxProgTeile = 15;
inline constexpr int kMaxGrpProg = 30;
inline constexpr int kPfadMax = 67;

struct tKriterium {
  bool da = false;  // an entry of this class and value exists
  std::uint8_t Wert = 0;
  Text Name;        // at most 26
  std::uint8_t Eltern = 0;
};

// A program part of the public area: its class-1 value and its directory.
struct tProgTeil {
  std::uint8_t Wert = 0;
  Text Pfad;
};
struct tProgTeile {
  std::uint8_t Anzahl = 0;
  tProgTeil Teil[kMaxProgTeile + 1];  // [1..Anzahl]
};

// A group area: group area k lives in area slot k + 1.
struct tGrpProg {
  std::uint8_t Notiz = 0;  // 0 no notice of new files, 1 a local notice in the group, 2 a notice
  bool CD = false;
  std::int16_t Gruppe = 0;
  bool EigenerPfad = false;  // the group's key ".GruppPath" was present
  Text Pfad;
};
struct tGrpProgTab {
  std::uint8_t Anzahl = 0;
  tGrpProg Eintrag[kMaxGrpProg + 1];  // [1..Anzahl]
};

// The lowest user class (0 guest .. 5 sysop) that downloads or uploads, per kind of area.
struct tProgLevel {
  std::uint8_t GrpDownload = 0, GrpUpload = 1;
  std::uint8_t OeffUpload = 1, OeffDownload = 0;
  std::uint8_t PersUpload = 1, PersDownload = 1;
};

struct tProtokoll {
  Text Name;            // at most 20; the hot key in parentheses; empty: a free entry
  char HotKey = ' ';
  bool NameMitModem = false;
  bool UpOK = false, DownOK = false, MultiOk = false, TauschOK = false;
  double ZeitFaktor = 0;
  bool Restricted = false;
  std::uint8_t ModemOk = 3;  // bit n: offered on modem n (0 = the local console)
};
inline constexpr int kMaxProtokolle = 10;

// Component state.
extern bool& ProgTeilOk;  // false after a failed path request or without qprog.dat
extern bool& ProgTeilAn;  // "ProgTeil.an"
extern Text& AktPrgPfad;
extern bool& NeuesLayout;  // ProgTeilDatPath is configured: the area files live there
extern Text &AllgProgPath, &PersProgPath, &GruppenProgPath, &ProgTeilDatPath;
extern Text& QProgDatName;  // the criteria file's full name

extern tProgTeile& ProgTeile;
extern tGrpProgTab& GrpProgTab;
// [class 1..8][value]; KriterienZahl[class] the records of that class in qprog.dat.
extern tKriterium (&Kriterien)[kKritKlassen + 1][256];
extern std::uint8_t (&KriterienZahl)[kKritKlassen + 1];
extern Text& ProgDatPruef;  // decimal CRC-16 of the first 32767 bytes of qprog.dat

// The switches of "Programmteil-Flags".
extern bool& ProgDebug;
extern bool& ProgSaugQuot;
extern char& DownLoadSperre;  // 'D', 'N' or '$'
extern std::uint16_t& LogLevel;
extern char& SaugTauschAb;
extern tProgLevel& ProgLevel;
extern std::int16_t &ProgTypDFUE, &ProgTypPacker;
extern bool& KByteStattRecs;
extern std::uint16_t& ParCacheSize;    // records per slot, at most 511; 0 no read cache
extern std::int32_t& MinRamKBFrei;     // in bytes

extern tProtokoll (&Protokolle)[kMaxProtokolle + 1];  // [1..10]
extern std::uint16_t (&MinFreiKB)[28];                // [1..26] drives A..Z, [27] 0
extern Text& Partitions;                              // the drive letters of the box, upper case

// The class of a class letter of "GNUZMS" (upper-cased); any other character is class 5.
std::uint8_t ProgKlasse(char letter);

// The module initialisation and its steps.
void ProgInit();
void ProgPfadInit();
void KriterienLaden();
void ProgCInit();
// Called by the transfer and the file-area menu modules' initialisations.
void ProtokollInit();
void PlattenplatzInit();
// "<!> PT-Init Fehler: " + text to the call log, a bell on the local screen.
void PtInitFehler(const Text& text);
void ProdecExit(int code, bool orderly);

// Guests may download: the public download level is the guest class.
bool GastDownloadErlaubt();

}  // namespace quor
