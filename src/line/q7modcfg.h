// Modem and port settings: everything the line layer reads at start (module "q7raw") — whether a
// modem exists, the modem ports with their AT commands and expected responses, the connect
// strings, the direct port, timing and DTR rules, the console macros and the ISDN keys.
#pragma once

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace quor {

inline constexpr int kMaxModemPorts = 3;
inline constexpr int kResponseCount = 22;  // indexes 0..21
inline constexpr int kConnectCount = 40;   // entries 1..40
inline constexpr std::uint16_t kNoDirectPort = 99;

// Indexes of the response table = result codes of the modem control.
enum : int {
  rNothing = 0,
  rNumeric = 1,
  rOk = 2,
  rConnect = 3,
  rRing = 4,
  rNoCarrier = 5,
  rError = 6,
  rNoDialtone = 7,
  rBusy = 8,
  rNoAnswer = 9,
  rIgnored = 10,
  rEcho = 11,
  rNoMatch = 12,
  rIgnoreFirst = 13,  // 13..21: the nine ignore patterns
  rIgnoreLast = 21,
};

using tResponses = std::array<Text, kResponseCount>;  // each at most 15 characters

// One modem port's settings; texts cut to their lengths.
struct tModem {
  bool present = false;
  std::uint8_t state = 0;  // 0 not initialised, 1 idle, 2 off hook, 3 in a call
  std::uint16_t fossilPort = 0;
  std::uint16_t comPort = 0;
  Text Init1, Init2, Exit;                    // 80
  Text Auflegen, Abheben;                     // 40
  Text Annehmen, Check, Reset, CmdMode, DataMode, CheckS2, SetS2, Status, NoAutoCall;  // 20
  bool DeAktivVorProt = false, ReInitNachProt = false, RedirectOk = false;
  tResponses responses;
  std::uint16_t RingCount = 0;  // at most 10
};

// Port records 1..3 (nullptr when not configured; index 0 unused) and the current one.
extern tModem* (&ModemRecs)[kMaxModemPorts + 1];
extern tModem*& CurModem;

struct tConnect {
  bool used = false;  // a text is set
  Text text;          // at most 30
  std::int32_t baud = 0;
  std::uint16_t event = 0;  // 0 or 50..79
};
extern tConnect (&ConnectTab)[kConnectCount + 1];  // 1..40

// "Modem & Ports"
extern bool& KeinModem;        // not "ModemDa"
extern std::int32_t& MaxBaud;  // "MaxBaud"
extern bool& DirectLogin;
extern bool& DirectModemSim;   // "DirectPortModemSimulator"
extern std::int32_t& DirectBaud;
extern Text &DirectRing, &DirectLog, &DirectTime, &DirectChat;  // at most 40
extern bool& DirectRtsCts;     // "DirectPortRtsCts"
extern bool &DirectShowLogin, &DirectDCDignore, &DirectCallCount;
extern std::uint16_t& ModemPorts;
extern bool& DualLine;
extern std::uint16_t& DirectPortNr;   // FOSSIL port of the direct terminal, 99 = none
extern std::uint16_t& DirectComPort;
extern Text& DirectAnswer;            // what the direct terminal gets on its ring

// Timing and DTR
extern bool& ModemPortWakeup;
extern std::uint16_t& MaxConnectWait;        // s, 0 = no limit
extern bool& GetCallWithDTR;
extern std::uint16_t& WaitforDCDafterConnect;  // steps of 50 ms
extern std::uint16_t& RingAllowedSec;
extern bool &UseDtrC, &UseDtrH;
extern std::uint16_t& DtrDelay;              // ms
extern std::uint16_t& DisconnectWait;        // s
extern bool &FixedBaudRate, &SingleRing, &CRbeforeAT;
extern bool& ModemLog;
extern std::uint16_t& WaitWithATA;           // ms
extern bool &WatchDog, &ImmerSpannen;
extern std::uint16_t& XonPause;              // ticks, used by the type-ahead

// "Modem-Antworten"
extern bool &ConnectOhneARQ, &ConnectMitPort, &LogIgnored;

// "Funktionstasten": Alt-F5..Alt-F8, empty = not defined.
extern Text (&ConsoleMacros)[4];

// Reads all of the above (and the ISDN keys) in the system's order.
void RawUnitInit();

// The readers, in the order RawUnitInit calls them.
void ReadModemPorts();
void ReadModemCommands();
void ReadConnectStrings();
void ReadModemResponses();
void ReadFunctionKeys();

// A per-port text setting: "Modem" + name for all ports, then with more than one port
// "Modem" + i + "." + name with the common value as default; cut to maxLen.
void ModemCmdSetting(Text tModem::*field, const char* name, const Text& def, std::size_t maxLen);
// The same for response `index`: "Response_" + name, per port "Modem" + i + ".Response_" + name.
void ModemRespSetting(int index, const char* name, const Text& def);

// Frees the port records, connect strings and macros (the line layer's exit procedure).
void FreeModemSettings();

}  // namespace quor
