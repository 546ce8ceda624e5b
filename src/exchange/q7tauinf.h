// Infos by exchange: the fixed catalogue of the infos a partner may ask for with the commands I
// and J, the sysop's local infos ILOKA..ILOKU, the requests of one exchange, the cache of the
// info files' CRCs (Q7INFO.CRC) and the export of the requested infos into the outfile, where an
// info the caller already holds unchanged is only reported in the LOG.
#pragma once

#include <cstdint>

#include "base/records.h"
#include "base/textdev.h"
#include "platform/cp437.h"

namespace quor {

// A generator writes its info into an open text file; false: the info could not be made.
using tInfoGen = bool (*)(TextDev& d);

inline constexpr int kInfoAnzahl = 47;
inline constexpr int kLokInfos = 21;  // ILOKA..ILOKU

// Visibility of a row: 0 everybody, 1 sysops and boxes, 2 sysops, 3 sysops and user-list
// callers, 4 switched off.
struct tInfo {
  const char* Name;
  const char* Beschreibung;  // UTF-8
  std::uint8_t Sicht;
  bool MitCrc;
  bool Statistik;
  std::uint8_t Quelle;  // 0 InfoPath, 1 QuorNetPath, 2 QuorPath, 3 generated
  const char* Datei;
  tInfoGen Gen;
  std::uint8_t ListTyp;  // 0..2
  bool Umbruch;
  bool Warnen;
};
// [1..47]; the visibility column changes only at start.
extern tInfo (&InfoTab)[kInfoAnzahl + 1];

// One entry of Q7INFO.CRC.
struct tInfoCrc {
  PStr<8> Name;
  le32 Zeit;  // packed DOS date and time of the file
  le16 Crc;
};
QUOR_RECORD_SIZE(tInfoCrc, 15);
QUOR_FIELD_AT(tInfoCrc, Name, 0);
QUOR_FIELD_AT(tInfoCrc, Zeit, 9);
QUOR_FIELD_AT(tInfoCrc, Crc, 13);
inline constexpr int kCrcEintraege = 69;  // 0 unused, 1..47 the rows, 48..68 the local infos
struct tInfoCrcCache {
  tInfoCrc e[kCrcEintraege];
};
QUOR_RECORD_SIZE(tInfoCrcCache, 1035);

// What the infos need of the layers above the exchange, installed there. Until then nobody is a
// sysop or may use user lists, there are no local infos, and a list of a module not there yet is
// not made.
using tZeilenAus = void (*)(const Text& line);
struct tTauInfHooks {
  bool (*istSysop)() = [] { return false; };
  std::uint8_t (*userKlasse)() = [] { return std::uint8_t{0}; };
  bool (*userListErlaubt)() = [] { return false; };
  bool (*neuerUserErlaubt)() = [] { return false; };
  Text (*benutzerName)(std::int32_t n, std::size_t maxLen) = [](std::int32_t n, std::size_t) {
    return Text("#") + std::to_string(n);
  };
  Text (*netzName)(std::uint8_t n) = [](std::uint8_t n) { return Text("#") + std::to_string(n); };
  Text (*sprachName)(std::uint8_t n) = [](std::uint8_t n) { return Text("#") + std::to_string(n); };
  // Local info i (0..20): false when not set up; the file relative to InfoPath.
  bool (*lokalInfo)(int i, Text& datei, Text& menue, std::uint8_t& zugang) =
      [](int, Text&, Text&, std::uint8_t&) { return false; };
  bool (*logInZeiten)(TextDev& d) = nullptr;
  void (*eventListe)(tZeilenAus out, bool sysopForm) = nullptr;
  void (*meterStart)() = nullptr;
  void (*meterExit)() = nullptr;
  bool (*meterBericht)(const Text& info, TextDev& d) = nullptr;
  // Lists of later modules: group lists, group statistics, user lists.
  tInfoGen genIGK = nullptr, genIGL = nullptr, genJQP = nullptr, genIUU = nullptr,
           genIUS = nullptr;
};
extern tTauInfHooks& TauInfHooks;

extern bool& InfofileCRCcache;
extern tInfoCrcCache*& InfoCrcCache;  // null when the cache is off

// Whether the caller may see a row of this visibility.
bool InfoSichtbar(std::uint8_t sicht);
// The I and J commands of the command file; false: no info request.
bool InfoAnfordern(const Text& zeile);
void InfoAnfragenLoeschen();
// The requested infos into the outfile (at the end of the export).
void ExportInfos();
void InfoFile(const Text& name, const Text& pfad, bool mitCrc, bool umbruch, bool lokal);
// CRC-16 over the lines of the file, each followed by CR LF.
std::uint16_t InfoCrc(const Text& pfad);

// The word-wrap writer of the info blocks: lines ":" + text, at most width characters of text
// (0: no limit).
void WrapStart(TextDev& d, std::uint16_t breite);
void WrapText(const Text& s);
void WrapZeilenende();
void WrapEnde();

void CrcCacheLaden();
void CrcCachePruefen(int eintrag, const Text& name, const Text& pfad);
// The CRC stored for a name; false when the name is not there.
bool CrcCacheSuchen(const Text& name, std::uint16_t& crc);

// The check of the info files (a missing or empty one is off for the run) and the cache, once a
// run: before the first exchange, so that the call log of the start stays the start's own.
void InfoStartPruefen();
// The module start, with the hooks of the layers above (the local infos are needed for the cache).
void TauInfInit(const tTauInfHooks& hooks = tTauInfHooks{});
void TauInfExit(int code, bool orderly);

}  // namespace quor
