// Modem control: opens and initialises the ports, sends AT commands and waits for their results,
// classifies every response line, counts rings, answers a call and waits for the connection,
// derives rate, connect event and the short connect text, hangs up, takes lines off hook while
// the box is busy, checks the modems between calls, writes MODEM.LOG and MODEM.STA, and releases
// and re-opens the port around external programs. Without a modem every operation passes.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/textdev.h"
#include "line/q7modcfg.h"

namespace quor {

extern std::uint8_t& ModemNr;     // current modem port 1..3, 0 = none
extern std::uint16_t& FossilPort;  // its FOSSIL port
extern std::uint16_t& ComNr;       // its COM number
extern bool& LineActive;           // the ports are open (Activate)
extern bool& DirectActive;         // the direct port is open

extern std::uint8_t& LastResult;   // result code of the last meaningful response (rOk ...)
extern Text& ResponseLine;         // being collected, at most 255
extern Text& LastResponse;         // the last complete line, at most 80
extern Text& ConnectText;          // the connect line, shortened by ConnectAuswerten
extern std::uint8_t& LastConnectIndex;  // 0..40
extern std::uint16_t (&NumericResults)[16];
extern std::uint8_t& NumIndex;
extern Text& LastCommand;          // "AT" + the last command, to know its echo
extern bool& CommandMode;          // the modem takes commands without an escape
extern std::uint16_t& RingCounter;
extern bool& RingLatch;
extern std::int32_t& CurrentBaud;  // rate of the connection, MaxBaud when idle
extern bool& Aufgelegt;            // hung up, or the carrier was lost
extern bool& GarbageLogging;
extern bool& ModemHalten;          // leave the modems as they are at the end of the program

// Modes of SendCommand.
inline constexpr int kCmdNoWait = 0, kCmdAnyResult = 1, kCmdOk = 2;

void Activate(bool full);
void Deactivate();
void InitModem(bool commands, bool full);
// Sends "AT" + command and waits as the mode says; four attempts without any result: fatal 80.
void SendCommand(const Text& command, int mode);
void SendModemString(const Text& s);
void ClearResult();
// Collects one received character; true when it completed a line.
bool ParseResponse(unsigned char c);
void ModemPoll();
void ToggleDTR();
void DtrForCalls(bool on);
void SetBaud(std::int32_t baud);
void SelectPort(int n);
bool PortPresent(int n);

bool AnrufWartet();
// Answers and waits for the connection; event is the connect event (0 or 50..79).
bool AnrufAnnehmen(std::uint16_t& event);
void ConnectAuswerten(std::uint16_t& event);
// The connect line shortened as ConnectAuswerten does it (port: appended with ConnectMitPort).
Text ShortConnectText(const Text& line, int port);

void HangUp();
void HangUpAll();
void OffHook();
void OthersOffHook();
void OffHookAll();
void ModemCheck(int n);  // five times Check without OK: fatal 82
void ModemCheckAll();
// Commits the disk cache of the box's file system before a call; the I/O result (0 = done).
int ForceDiskFlush();
void ModemStatus(TextDev& f, bool header);
void ModemStatusReport();  // appended to MODEM.STA in LogPath
void PortDeaktivieren();
void PortReaktivieren();
void WatchdogSetzen(bool on);

// MODEM.LOG in LogPath, one day per file. dir: '>' sent, '<' received.
void ModemLogOpen();
void ModemLogClose();
void ModemLogWrite(char dir, const Text& s);
// How a text stands in the modem log: 32..126 as they are, "<cr>", "<lf>", else "#" + code.
Text ModemLogText(const Text& s);

// Sets the modem state from scratch, opens the modem log ("ModemLog") and chains RawExit.
// Called after RawUnitInit and RawCharInit.
void ModemUnitInit();
// The line layer's exit procedure: capture, ports, modem log, call rejection, settings.
void RawExit(int code, bool orderly);

}  // namespace quor
