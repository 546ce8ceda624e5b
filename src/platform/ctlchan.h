// The console control channel: for a box without a terminal (a service, CI, the tests), a UNIX
// stream socket in the box folder (mode 0600) through which the sysop's keys and requests reach
// the console queue. Each line a client sends that is a request name becomes that request; any
// other bytes are keys as they stand. SIGTERM and SIGINT arrive in the same queue. The socket and
// the signal pipe are registered with the one wait, so a request ends an idle wait at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quor::platform {

// The console's request characters.
inline constexpr std::uint8_t kReqLocalLogin = 0xDE;
inline constexpr std::uint8_t kReqLegalExit = 0xEA;
inline constexpr std::uint8_t kReqDosShell = 0xF6;
inline constexpr std::uint8_t kReqBreakIn = 0xE7;
inline constexpr std::uint8_t kReqChat = 0xF1;
inline constexpr std::uint8_t kReqEmergencyStop = 0xEE;

// Values of CtlGetKey beside the bytes 0..255.
inline constexpr int kCtlNoKey = -1;
inline constexpr int kCtlInterrupt = 0x100;  // SIGINT: the line layer decides what it means

// The request names the channel knows (case-insensitive, surrounding blanks ignored):
//   login, exit, shell, breakin, chat, stop            the request characters above
//   alt-f1 .. alt-f8, alt-r, alt-c                     the extended keys (0 and the scan code)
//   callcheck (= alt-f4)
// Returns the key bytes of a name, or an empty text when it is none.
std::string CtlRequestBytes(std::string_view name);

// Creates the socket at path (a stale socket there is replaced; anything else there is refused)
// and registers it with the wait. False with a short English reason.
bool CtlChanOpen(const std::string& path, std::string& error);
void CtlChanClose();  // also removes the socket file
bool CtlChanIsOpen();
const std::string& CtlChanPath();

// SIGTERM becomes the legal-exit request, SIGINT kCtlInterrupt. Registered with the wait.
void InstallRequestSignals();
void RemoveRequestSignals();

// The queue: accepts waiting clients and reads what they sent without blocking.
bool CtlKeyReady();
int CtlGetKey();  // kCtlNoKey when empty
// Puts keys into the queue (the console, the tests).
void CtlPushKeys(std::string_view bytes);
void CtlPushKey(int key);
void CtlClearKeys();

}  // namespace quor::platform
