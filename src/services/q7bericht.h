// The nine reports of the statistics: users, calls, the hourly load table and graph, operating
// systems, the top list, messages per group, the load per weekday and the call-log day files.
// Each writes to the text device it is given (the caller, or an info file of the exchange) and
// returns false when it was not made.
#pragma once

#include <cstdint>

#include "base/textdev.h"
#include "platform/cp437.h"
#include "services/q7meter.h"

namespace quor {

bool BenutzerStatistik(TextDev& d);
bool AnrufStatistik(TextDev& d);
bool AuslastungTabelle(TextDev& d);
bool AuslastungGraphik(TextDev& d);
bool BetriebssystemStatistik(TextDev& d);
bool HiScoreListe(TextDev& d);
bool MitteilungsStatistik(TextDev& d);
bool TagesAuslastung(TextDev& d);
bool LogFileStatistik(TextDev& d);

// Parts of the load reports.
void AuslastungSchnitt(TextDev& d);
void AuslastungGraph(TextDev& d);
// One pair of month calendars of the days 31..1 before the running day; w: the weekday offset
// (the running day number - 2, mod 7). rechts may be null (no right table).
void WochenKalender(TextDev& d, const Text& linksTitel, const Text& rechtsTitel, tTagText links,
                    tTagText rechts, int w);

// The call-log statistics' counters: rows 0 all, 1 guests, 2 users, 3 payers; columns 0 the
// row's total, 1 "Tast.", 2 "<=2400", 3 "96-144", 4 "168-192", 5 "216-336", 6 "ISDN".
enum tLogArt : int { LogAlle = 0, LogGast = 1, LogUser = 2, LogZahler = 3 };
extern std::int32_t (&LogZaehler)[4][7];
void LogAnrufZaehlen(const Text& speed, int art);
void LogZeileSchreiben(TextDev& d, int row);

// The hour of the load table's example: a draw of 0..n-1 (tests put their own here).
using tZufall = std::uint32_t (*)(std::uint32_t n);
extern tZufall& MeterZufall;

// The report of a statistics-menu key (B A T G R H M L F) on d, within the run in force; false
// for another key and for a report not made.
bool MeterBericht(char key, TextDev& d);
// The menu key of an info-catalogue row (JQB JQA JQT JQG JQO JQH JQM JQL JQF); 0 for another.
char MeterInfoTaste(const Text& info);
// A batch run of one report for the exchange: MeterStart(false), the report, MeterExit.
bool MeterInfo(const Text& info, TextDev& d);

// The reports' state afresh (from the statistics module's initialisation).
void BerichtInit();

}  // namespace quor
