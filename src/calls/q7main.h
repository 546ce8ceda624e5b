// The spine of the program: the one-time start-up, the restart point and the per-call loop, the
// per-call state around the current user record, the banner, the main menu, the "(S)chluß"
// question, the farewell text and the after-call chain.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "base/q7glob.h"

namespace quor {

// Per-call state.
extern std::int16_t& AktUserNr;    // 0 = not logged in or guest
extern std::int16_t& NeuePMs;      // new personal messages found at login
extern Text& AnrufStart;           // copy of AnrufZeit taken after the wait
extern std::int16_t& NeuSeitTag;   // public messages count as new from this day ...
extern std::int16_t& NeuSeitZeit;  // ... and minute
extern std::uint16_t& ReloginZahl;
extern std::uint8_t& ReloginFlag;  // the next login is a re-login
extern std::int16_t& ExitEvent;    // pending exit code 50..79
extern std::uint8_t& TauschLogin;  // the caller logged in as an exchange partner
extern std::int16_t& SpruchZaehler;     // sayings shown in this call

// Kept for the whole run.
extern Text& VersionText;        // "7.96/dpmi/xv, " + date and time of the program file
extern Text& StartVerzeichnis;   // the current directory at start-up
extern Text& ProgrammKennung;    // shown by the crash report ("Util" until the main module starts)
extern bool& ErsterDurchlauf;    // the next AnrufReset is the first after the start

// Configuration of the main module.
extern Text& QuorHeader;      // extra banner line
extern Text& AbschiedsText;   // farewell; $V first name, $N last name, $A salutation
extern bool& SpruchDesTages;
extern std::uint16_t& MaxRelogins;  // 0 = unlimited

inline constexpr std::string_view kVersion = "7.96/dpmi/xv";

// The module initialisation (last of all modules).
void InitMain();

// Runs the program's body and turns every end into the exit status: an orderly end or a fatal
// error, then the exit procedures in reverse order. The one place where the ends are caught.
int ProgrammRahmen(void (*body)());

// Start-up, restart point, call loop: never returns (the program ends by an exception).
[[noreturn]] void ProgrammLauf();
void ProgrammStart();
[[noreturn]] void AnrufSchleife();
void AnrufReset();
void ErstStart();
// The banner of a call, after the wait.
void AnrufBanner();
void AnrufAbschied(bool showEnd);
// The main-menu item "(S)chluß": returns only when the caller stays.
void SchlussFrage();

// The farewell line for a caller (loggedIn: AktUserNr <> 0).
Text AbschiedsZeile(const Text& text, bool loggedIn, const Text& vorname, const Text& nachname,
                    const Text& anrede);

// The after-call chain (its head NachAnrufListe lives in the base unit). Registration order is
// run order.
void AddNachAnruf(NachAnrufProc p);
void RunNachAnruf();

// What decides which main-menu items a caller sees.
struct tHauptMenueSicht {
  bool trenner = true;          // MenueTrenner
  bool garKeinChat = false;     // no chat with the sysop at all
  bool userListErlaubt = false;
  bool meterErlaubt = false;
  bool istSysop = false;
  bool externSichtbar = false;  // external programs to offer
  std::uint16_t maxRelogins = 0;
  std::uint16_t reloginZahl = 0;
};
tHauptMenueSicht AktuelleMenueSicht();
// Slot 0 the title "Hauptmenü", then the items in order.
std::vector<Text> HauptMenue(const tHauptMenueSicht& sicht);

}  // namespace quor
