// The login of a call: the lock file, the first question (in whose answer exchange front-ends and
// event programs may place an auto-login trigger), the name and password check with the pseudo
// logins of boxes and gateways, guests, the adoption of the account for the call, the login
// without dialogue of the command-line exchange and the re-login within a call.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "line/q7term.h"
#include "store/q7usrdat.h"

namespace quor {

// --- The auto-login table ---
// Entries 0..10, at most 20 characters each; an empty entry never matches. 0 "MultiTausch",
// 1 "QuorTausch", 2 "GastTausch" are exchange logins; 3 (setting AutoLog3) and 4..10 (AutoLog4..10)
// end the program with their exit code from AutoEventTab.
inline constexpr int kAutoLogZahl = 11;
inline constexpr int kAutoMultiTausch = 0, kAutoQuorTausch = 1, kAutoGastTausch = 2,
                     kAutoErstesEvent = 3;
inline constexpr std::size_t kAutoLogMax = 20;
extern Text (&AutoLogTab)[kAutoLogZahl];
extern std::uint8_t (&AutoEventTab)[kAutoLogZahl];

// --- Settings of the module, in the order they are requested ---
extern bool& NeuerUserErlaubt;   // remote guests are offered the registration
extern bool& FrontendAutoDL;
extern std::int16_t& MaxExceed;
extern std::int16_t& SysopLoginZeit;
extern std::int16_t& NeuLoginZeit;
extern bool& PTWhatSysOpZeit;
extern bool& BeepNeuUser;
extern bool& Uuuaaah;
extern bool& SysOpPayWarn;
extern Text& SysopSprechstunde;  // at most 13 characters

// --- Values set for the whole call ---
extern Text& AktUserName;       // "Vorname Nachname" in name case, or "Gast"; at most 41
extern Text& Anrede;            // "Herr", "Frau", "Prog" ...; at most 5
struct tErstLogin {
  std::uint16_t Tag = 0;        // day number
  std::uint16_t Minute = 0;     // minutes of the day
  std::uint8_t Sekunde = 0;
};
extern tErstLogin& ErstLogin;   // the first login of the call (a re-login keeps it)
// The caller's name ends in column 51 of the call's line: 33 - the length of the connect text,
// never below 0.
extern std::uint8_t& NamensBreite;
extern std::uint8_t& GastTauschLogin;
extern std::uint8_t& MultiTauschAktiv; // several exchanges may follow in one call
extern std::int16_t& ZurueckPMs;       // deferred personal messages counted by AutoLogin

// --- The state of one login (lives for the duration of CheckUser) ---
struct tLoginZustand {
  Text empfangen;               // what the caller typed while the first question waited
  bool nurSysops = false;       // the lock file exists
  bool tausch = false;          // an exchange login: one attempt, no help
  Text name;                    // typed, upper-cased, at most 41
  Text vorname;                 // at most 15
  Text nachname;                // at most 41
  std::size_t blank = Text::npos;  // first blank of the typed name
  Text varianten[kUmlautSatzCount];
  int variantenZahl = 0;
  bool gefunden = false;        // the last check found an account for the name
  bool passwordOk = false;
  bool neuUser = false;         // the caller said he is not registered
  bool abgekuerzt = false;      // first or last name ends in "."
  std::uint16_t versuch = 1;
  int treffer = 0;              // accounts matched in this attempt
  Text password;                // the typed password, wiped when the check ends
  int falschePasswords = 0;
  tBen konto{};                 // the found account
};
extern tLoginZustand& LoginZustand;

// Answers of JNFrage besides the trigger numbers 0..10.
inline constexpr int kAntwortJ = 'J', kAntwortN = 'N';

// The whole login of a call (with the time limit that follows it).
void LoginDialog(bool reLogin);
// Lock file, first question, triggers, name and password, adoption of the account.
void CheckUser(bool reLogin);
// Shows qSperr.Inf when it exists; true then (only sysops may log in).
bool SperrDatei();
// The first question: a trigger number 0..10, kAntwortJ or kAntwortN. Three times 10 seconds
// without an answer end the call.
int JNFrage();
// Takes one key into the received characters: a trigger number, 'J', 'N' or ' '.
int AutoLogSuchen();
// Name and password: up to five attempts, one for an exchange login.
bool CheckEinloggen(bool exchange);
// "Ihr Password  " and the hidden input into LoginZustand.password.
void PasswordFrage();
// The report of a known name whose every password was refused: call log and two notes.
void HackMeldung();
// Logs user nr in without a line or dialogue (the command-line exchange).
void AutoLogin(std::int16_t nr);
// "Neu ein(L)oggen": true when the login was ended and is to run again.
bool NeuEinloggen();

// What the login hands to modules of later subsystems. A null entry does what the box does
// without them: a guest who wants to register goes on as a guest, guests get no automatic groups
// and no downloads, the XModem mode stays as it is.
struct tUserHooks {
  void (*neuLogin)(bool reLogin) = nullptr;
  void (*autoGruppen)(tBen& rec) = nullptr;
  bool (*gastDownload)() = nullptr;           // guests may download from the public area
  void (*xmCrc)(bool crc) = nullptr;          // the XModem CRC mode of the account
};
extern tUserHooks& UserHooks;

// The salutation of a sex letter: "Herr", "Frau", or other.
Text AnredeVon(char geschlecht, const Text& other);

// The module initialisation: the settings and the auto-login table.
void UserUnitInit();

}  // namespace quor
