// The box's local text screen of 80 columns by 25 rows: row 1 is the status line (what the program
// is doing, the fields of the line layer, free memory, a clock), rows 2 to 25 the scrolling window
// of the call log and the local echo. The status stack of activity names, the screen save around
// child programs and across runs (qVideo.Dat), the replay of the call log, and the heap guard.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cp437.h"
#include "base/records.h"

namespace quor {

inline constexpr int kStatusDepthMax = 11;
inline constexpr std::size_t kStatusTextLen = 26;
extern Text (&StatusStack)[kStatusDepthMax];
extern int& StatusDepth;

// Row 1: 80 characters; StatusFill (from 1) is where the next field goes.
extern Text& StatusLine;
extern int& StatusFill;
extern int& WindowTop;  // 2

// Fixed places in row 1 (columns from 1).
inline constexpr int kColMinFree = 25, kColFree = 33, kColStatusText = 41, kColClock = 72;
inline constexpr std::uint8_t kStatusAttr = 0x70;

// The screen save, also the one record of qVideo.Dat (4006 bytes). The cursor is kept as the BIOS
// keeps it: column and row counted from 0 over the whole screen.
struct tScreenSave {
  std::uint8_t Video[4000];  // 25 rows of 80 cells: character, attribute
  std::uint8_t CursorX;
  std::uint8_t CursorY;
  le32 LogSize;              // size of QCall.Log at the save
};
QUOR_RECORD_SIZE(tScreenSave, 4006);
QUOR_FIELD_AT(tScreenSave, CursorX, 4000);
QUOR_FIELD_AT(tScreenSave, CursorY, 4001);
QUOR_FIELD_AT(tScreenSave, LogSize, 4002);

extern tScreenSave& ScreenSave;
extern bool& ScreenSaved;  // a save is in force

// The start of the screen's cells (character, attribute), for direct writes.
extern std::uint8_t*& VideoPtr;

// Keys.
extern bool& StatusZeileMitFlimmern;  // show the status texts and memory figures
extern bool& CheckSnow;               // wait for the retrace (no effect here)
extern bool& UhrAnzeigen;             // show the clock
extern bool& CheckFreeList;           // requested, no effect

// Smallest largest-free-block seen (00FFFFFFh at start).
extern std::int32_t& MinFreeMem;

// The status stack. A push onto a full stack is a fatal range error (201).
void PushStatus(std::string_view text);
void PopStatus();
// A status pushed for a scope and popped on every way out of it, an end of the call included.
struct StatusHalter {
  explicit StatusHalter(std::string_view s) { PushStatus(s); }
  ~StatusHalter() { PopStatus(); }
  StatusHalter(const StatusHalter&) = delete;
  StatusHalter& operator=(const StatusHalter&) = delete;
};
void ResetStatus();  // one entry: "** ganz außen **"
// All entries from the bottom up, each followed by a blank, as one line to the call log.
void WriteStatusStack();
void ShowStatusText(std::string_view text);

// A field of the line layer: the character and a blank at the fill position; returns the column
// of row 1 where its value goes (written directly into the cell buffer), 0 when the line is full;
// the separator 179 follows the field's width.
int AddStatusField(char ch, int width);
void DrawStatusLine();
// Writes the characters straight into row, from column colOffset + 1 (attributes kept).
void PutScreenText(int row, int colOffset, std::string_view text);
void StatusTick();
void WaitRetrace();

// The screen save.
void SaveScreen();
void RestoreScreen();
void SaveScreenFile();
void LoadScreenFile();
void ReplayCallLog(std::int32_t offset);

// The heap guard: a guarded text that changes ends the program (run-time error 204).
void HeapGuardAdd(const Text& ref);
void HeapGuardRemove(const Text& ref);
void HeapGuardCheck();

// Module initialisation and its exit procedure.
void InitVideo();
void VideoExit(int code, bool orderly);

}  // namespace quor
