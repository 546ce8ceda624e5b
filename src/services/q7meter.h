// The statistics "QuorMeter": one pass over the user file with its counters and the top 30
// callers, the load figures of the last 31 days from QUORLAST.UNG and QUORLAST.OFF, the day texts
// of the weekday report, the statistics menu and the run (interactive, or a batch run for the
// exchange) within which every figure is gathered at most once.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/records.h"
#include "base/textdev.h"

namespace quor {

// One entry of the top list.
struct tHiScore {
  PStr<30> Name;  // "Vorname Nachname", name case
  PStr<20> Ort;   // name case
  lei16 Nummer;
  le16 Anrufe;
  PStr<8> PLZ;
  std::uint8_t Zahler;
};
QUOR_RECORD_SIZE(tHiScore, 66);
inline constexpr int kHiScoreMax = 30;

// Call-count classes: <= 4, 5..9, 10..49, 50..99, 100..999, 1000 and more.
inline constexpr int kAnrufKlassen = 6;
// Last-call classes: < 2 days, < 7, < 14 (overlapping), <= 27, > 27.
inline constexpr int kLetzteKlassen = 5;

struct tMeterZaehler {
  std::uint16_t Benutzer = 0, Maenner = 0, Frauen = 0;
  std::uint16_t AnrufKlasse[kAnrufKlassen]{};
  std::uint16_t Aktive = 0, Zahler = 0;
  std::uint16_t LetzterAnruf[kLetzteKlassen]{};
  std::uint16_t Rang = 1;  // the caller's place by calls
  double AlterSumme = 0;
  std::uint16_t MitAlter = 0;
  std::uint16_t Betriebssystem[11]{};  // [1..10] the named systems, [0] all others
  std::uint16_t HiScoreZahl = 0;
};

// The load figures, days 1..31 (index 0 unused).
struct tMeterDaten {
  lei32 AnrufeSchnitt;  // calls per day
  std::uint8_t SpitzeStunde;
  lei32 SpitzeSumme;  // busy seconds of the peak hour over all days
  lei32 TagBelegt[31];
  lei32 TagMax[31];
  lei32 TagMaxStunde[31];
  lei32 TagAnrufe[31];
  lei32 TagOffline[31];
  lei32 TagSpitze[31];
};
QUOR_RECORD_SIZE(tMeterDaten, 753);

// Run state.
extern Text& MeterTitel;  // "QUOR" or "QUOR " + own box name; at most 20
extern bool& MeterBatch;
extern tMeterZaehler& MeterZaehler;
extern tHiScore*& HiScore;     // [0..29]; allocated by MeterStart
extern tMeterDaten*& MeterDaten;
// Further load results: hourly averages in percent, the sums of the daily percentages and the
// number of days with busy (N) and offline data (K).
extern double (&BelegtProzent)[24];
extern double (&OfflineProzent)[24];
extern double& BelegtSumme;
extern double& OfflineSumme;
extern std::int16_t& MeterTage;
extern std::int16_t& OfflineTage;

// Configuration: the lowest class (0..5) that may use the statistics.
extern std::uint8_t& MeterZugangAb;

void MeterInit();
bool MeterErlaubt();
void MeterStart(bool interactive);
// Frees the run's buffers; also run at the end of every call.
void MeterExit();
bool MeterAbbruch();
// The user-file pass and the load files, each at most once per run.
void BenutzerZaehlen();
bool BenutzerGezaehlt();
// Without a past day the message goes to d and the result is false.
bool AuslastungLesen(TextDev& d);

// The day texts of day d (1..31): at most five characters, "k.a" when the day has no calls.
Text TagOfflineText(int d);
Text TagBelegtText(int d);
Text TagAnrufeText(int d);
Text TagDauerText(int d);
Text TagSpitzeStundeText(int d);
Text TagSpitzeText(int d);
Text TagMaxStundeText(int d);
using tTagText = Text (*)(int d);

void QuorMeterMenue();

// Numbers as the reports write them: v right-aligned in w characters with d decimals (w = 0: no
// leading blanks), halves rounded away from zero.
Text Fix(double v, int w, int d);
Text Num(std::int32_t v, int w = 0);

}  // namespace quor
