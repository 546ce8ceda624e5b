// The caller and call-log devices. CallerText passes every character through an output
// interpreter (paging, bells, the screen control codes 16..30, the cursor-position code, the
// umlauts) that translates it for the caller's emulation and umlaut set and hands it to the line;
// CallLogText writes QCall.Log and the local screen. The input side: the type-ahead ring with
// XON/XOFF, ^S/^Q/^C/^X, the wait for a key with its time-out, the on-line time warnings, and
// AnrufAbbruch, through which every end of a call passes.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/textdev.h"

namespace quor {

// --- Output state of the caller device ---
extern std::uint8_t& PageLength;     // lines per page, 0 = no paging
// The current user's page length, handed down by the login (25 until a user is known); every
// PagingReset takes it as PageLength.
extern std::uint8_t& UserPageLength;
extern std::uint16_t& LineDelay;     // ms after each line feed
extern std::uint16_t& PendingDelay;  // ms still owed before the next character
extern std::uint8_t& CursorState;    // 0..2 within a cursor-position code
extern std::uint8_t& CursorColumn;
extern std::uint8_t& LineCount;      // lines since the last key read or reset
extern std::uint8_t& LineHasText;    // something above the blank since the last key read
extern std::uint16_t& EchoSkip;      // sequence characters the local echo must not show
extern std::int32_t& BellCount;      // bells in this call

// --- Input state ---
struct tTypeAhead {
  std::uint8_t buf[256];
  std::uint8_t rd, wr;  // count modulo 256; empty when equal, full when wr + 1 == rd
};
extern tTypeAhead& TypeAhead;
extern std::uint8_t &XoffState, &XoffCount;
extern std::int32_t &LastRxTick, &LastXoffTick;
extern std::uint8_t& WaitingForKey;
extern std::uint8_t& PollBusy;
extern std::int32_t& LastPollTick;
extern std::uint8_t& TimeoutWarned;
extern std::int32_t& LastOnlineCheck;
extern std::uint8_t &OnlineWarned6, &OnlineWarned2;
// Set by the caller's keys (^C: BreakFlag; ^X or ESC: both); read and cleared by output loops.
extern std::uint8_t &AbortFlag, &BreakFlag;

// --- Settings ---
extern bool& FlushCallInfo;
extern std::uint16_t& CharWaitTimeOut;  // seconds, at least 10
extern bool& PagingMitESC;              // set by the input module's initialisation

// --- Per-call values this layer enforces; set by the login, the time limit and the chat ---
extern std::int16_t& HartesLimit;  // minutes after the call start at which the call is ended
extern std::int16_t& ZeitLimit;    // minutes granted
extern Text& EventText;            // at most 30: what forces the end
extern std::uint8_t& TimeWarned;   // the time warning was given
extern std::uint8_t& ProtInput;    // the line editor reads an uploaded text (ProtInputText)
extern std::uint8_t& ChatLaeuft;   // the sysop chat of the main menu runs
extern bool& ChatZeitAnrechnen;    // chat time is credited: no on-line time check meanwhile

// --- The end of a call ---
// The end-of-call procedure installed by the call handling (reason, keepRunning). The default
// writes "Fehler bei der QUOR-Initialisierung: <reason>. Hilfe!!" and ends with fatal error 88.
using tAnrufEndeProc = void (*)(const Text& reason, std::uint8_t keepRunning);
extern tAnrufEndeProc& AnrufEndeProc;
void DefaultAnrufEnde(const Text& reason, std::uint8_t keepRunning);
// Ends the current call. Returns only with keepRunning set (and an installed procedure that
// returns); otherwise the procedure ends the program or jumps to the restart point.
void AnrufAbbruch(const Text& reason, std::uint8_t keepRunning = 0);

// --- The caller device ---
void CallerOutChar(unsigned char c);  // the output interpreter
unsigned char CallerReadKey();        // waits for the caller's next key
bool CallerKeyPressed();              // polls the line once; true when a key waits
void InputPurge();                    // discards all pending input
void PagingReset();                   // new page or new user: PageLength := UserPageLength
void PagingPrompt();                  // the paging prompt and its wait
void NeedLines(int n);                // pages first when fewer than n lines are left
void LocalBeep(int frequency, int durationMs);  // the console bell; waits the duration if heard
void IdleStep();                      // one step of waiting for input
void OnlineTimeCheck();               // on-line time warnings and forced end

// The call-log file (LogPath + "QCall.Log") behind CallLogText; opened for appending on demand.
extern TextDev& CallLogFile;

// The local-screen half of the control codes 16..30 (a local call with an emulation, the local
// echo of a call on the line): the code's action on the sysop's screen, and the cursor move.
void LocalScreenCode(unsigned char code);
void LocalCursorTo(std::uint8_t column, std::uint8_t row);

// The module initialisation: all of its state afresh, the settings, both devices installed and
// opened.
void DevioUnitInit();

}  // namespace quor
