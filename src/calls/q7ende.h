// The end of every call and the usage statistics: the call's closing entries in QCall.Log (the
// reason and the duration), the hang-up, the after-call chain and the state file, the busy
// seconds per hour in QUORLAST.UNG, then the close-out of the call with the pending event exit or
// the jump back for the next call. Also the off-line seconds (QOFFLINE.TIM written at every stop,
// booked into QUORLAST.OFF at the next start) and the weekly sysop change file WOSY.CHG.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/q7fatal.h"
#include "base/records.h"
#include "store/q7last.h"

namespace quor {


inline constexpr std::int32_t kSekundenProStunde = 3600;
inline constexpr std::int32_t kSekundenProTag = 86400;

// The seconds of the day at which the running part of the call began: a re-login or a further
// exchange books the part before it and begins a new one. -1: the call's start (AnrufStart).
extern std::int32_t& SegmentBeginn;

// Ends the call through the end-of-call procedure in force (AnrufEndeProc of the line layer).
void AnrufEnde(const Text& reason, std::uint8_t keepRunning);
// The end-of-call procedure (reason, keepRunning) that EndeUnitInit installs into the line layer.
// Without keepRunning it does not return.
void AnrufEndeAblauf(const Text& reason, std::uint8_t keepRunning);
// The close-out of a call: the call's files closed, then the pending event exit or the next call.
[[noreturn]] void AnrufFertig();
// The name field of the call's line: "Gast" or the display name of user n, right-aligned in
// NamensBreite characters (ending in column 51).
void LogUserName(std::int16_t n);
// CloseTrackedFiles (base/q7fatal.h) closes the call's files.

// Books the part of the call since the interval start (ElapsedText) into QUORLAST.UNG in the hours
// in which it ran, and lets the next part begin now. The caller restarts the interval
// (SetStartTime) right after. Nothing in command-line exchange mode.
void SegmentBuchen();

// Adds `dauer` seconds from second `start` of the day to a row of hours: each hour takes what
// fits up to its end, no hour passes 3600, after hour 23 comes hour 0.
void StundenBuchen(lei16 (&row)[24], std::int32_t start, std::int32_t dauer);
// Books into row 0 of QUORLAST.UNG (created zero-filled when missing); I/O errors are fatal.
void AuslastungBuchen(std::int32_t start, std::int32_t dauer);

// Writes QOFFLINE.TIM with the time of day and the exit code; the file carries the box's date and
// time. Nothing in command-line exchange mode or when it cannot be created.
void OfflineStempel(int exitCode);
// Books the time since QOFFLINE.TIM into QUORLAST.OFF and removes the stamp. A missing or broken
// stamp, or one older than the day before, books nothing and leaves a line in the call log.
void OfflineZeitBuchen();
// Reads and removes WOSY.CHG: "#" + user number, or first and last name, of the next weekly
// sysop (accepted only for an account with status "S").
void WochenSysopWechsel();

// The module initialisation: installs the end-of-call procedure and the exit procedure that
// stamps QOFFLINE.TIM.
void EndeUnitInit();

}  // namespace quor
