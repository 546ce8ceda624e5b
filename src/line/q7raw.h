// The line character layer: single characters between the box and whoever is on the other side
// (a caller on a modem port or the direct port, or the sysop at the local console). Output
// pacing, the local echo of the caller's dialogue, carrier supervision, the line deadline, the
// console keys (editing keys, capture file, echo switches, macros, the sysop's requests), the
// direct terminal's small protocol and the per-port response lines of the local screen.
//
// The console requests reach the box from the keyboard (Alt-L local login, Alt-X legal exit,
// Alt-D shell, Alt-B break-in, Alt-K chat, Alt-Q emergency stop) or from the control channel
// (see platform/ctlchan.h); SIGTERM is the legal exit, SIGINT too unless CheckBreak is set, in
// which case it ends the program at once with exit code 255.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/textdev.h"
#include "line/q7modcfg.h"

namespace quor {

// --- The connection ---
extern bool& OnLine;               // a caller is connected through a port
extern std::uint16_t& PortInUse;   // FOSSIL port of the connection (modem or direct port)
extern bool& CarrierOk;            // Dcd as the last carrier check saw it
extern bool& InCall;               // set and cleared by the modem control
extern std::int32_t& LineDeadline;  // BIOS ticks; -1 = already passed
extern std::uint16_t &PaceCount, &PaceLimit;  // characters between two waits for an empty buffer

// --- Local echo ---
extern bool& LocalEcho;            // the caller's output is shown on the local screen
extern bool& EchoAllowed;
extern bool& EchoSaved;            // remembered by LocalEchoPause
extern bool& ImmerSpannenAktiv;    // always-show mode

// --- Console capture and macros ---
extern bool& CaptureOpen;
extern TextDev& CaptureFile;
extern std::uint8_t& MacroIndex;   // 0 = none playing, 1..4
extern std::uint16_t& MacroPos;

// --- The sysop's requests (cleared by whoever serves them) ---
extern bool &LocalLoginRequest, &DosShellRequest, &LegalExitRequest, &ChatRequest,
    &BreakInRequest, &CallCheckRequest, &DirectChatRequest;

// --- The direct terminal ---
inline constexpr std::size_t kDirectBufferMax = 40;
extern Text& DirectBuffer;
extern bool& DirectCall;           // the direct terminal rang
extern bool& DirectCarrierReported;  // "cld" was raised in this call

// --- The local screen ---
extern std::uint8_t (&ModemEchoColumn)[kMaxModemPorts + 1];  // next column of each response line
// Columns (1..80) of the status-line fields, 0 until StatusFieldsInit.
extern int &StatusRxCol, &StatusTxCol, &StatusTimeoutCol, &StatusRestCol, &StatusPortCol;

// Console request characters.
inline constexpr unsigned char kKeyLocalLogin = 0xDE, kKeyLegalExit = 0xEA, kKeyDosShell = 0xF6,
                               kKeyBreakIn = 0xE7, kKeyChat = 0xF1, kKeyEmergencyStop = 0xEE;
// Editing codes that extended keys give.
inline constexpr unsigned char kEdWordBack = 23, kEdLineBack = 24, kEdLeft = 8, kEdRight = 21,
                               kEdIns = 22, kEdDel = 4, kEdWordFwd = 9;

// --- Characters ---
void LinePutChar(unsigned char c);
void LinePutString(const Text& s);  // while CarrierOk
// The bytes as LinePutChar would send them one by one, handed to the port as a block.
void LinePutBlock(const unsigned char* p, std::size_t n);
bool LineCharReady();
unsigned char LineGetChar();         // waits
void LinePurgeInput();
void PurgeAllInputs();
// Carrier supervision of PortInUse; ends the call with "cl1", "cl2" or "cld". Returns TxRoom
// when wantRoom, else DataReady.
bool CarrierCheck(bool wantRoom);
// Waits until the output buffer is empty: Wakeup(81) after 1080 ticks, fatal 81 after 2160.
void WaitTxEmpty(bool withCarrier);

// --- Deadline ---
void SetTimeout(std::int32_t seconds);
bool TimedOut();

// --- Local echo ---
void LocalEchoPause();
void LocalEchoResume();

// Re-initialises a stuck port (with "ModemPortWakeup").
void Wakeup(int code);

// --- Direct terminal ---
void DirectPortSend(const Text& s);
void DirectPoll();

// --- Console ---
unsigned char ConsoleReadKey();
bool ConsoleKeyWaiting();  // a keyboard or channel key, or a playing macro
void ConsolePoll();
// A modem character in the port's response line (rows 2..) of the local screen.
void ModemEchoChar(unsigned char c, std::uint8_t attr);
void StatusFieldsInit();
// The port field of the status line: the modem port's digit, 'D' direct, 'T' local login.
void ShowPortField(unsigned char c);

// --- Start and end ---
// Sets this layer's state from scratch: flags, buffers, echo, deadline, the console requests;
// opens the control channel ("ConsoleSocket", default "quor.ctl" in the box folder; empty =
// none) and installs the request signals. Called by the line layer's start after the settings.
void RawCharInit();
// The sysop's requests cleared (start of a call and of the program).
void ClearConsoleRequests();
// Closes the capture and the control channel (part of the line layer's exit).
void RawCharExit();
// The line layer's start after its settings (RawUnitInit): RawCharInit, then ModemUnitInit.
void RawInit();

}  // namespace quor
