// The welcome of a login and the minutes it grants: the greeting (salutation, the time of day,
// the call count, the last call, the payment reminders), the count of new personal messages and
// files, the time limit from the login-time table, the sysop time and the next event, the text
// for first-time callers, the box's total of calls with its jubilees and QANRUFER.DAT.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cp437.h"
#include "store/q7usrdat.h"

namespace quor {

// The column of the login-time table a caller gets his minutes from.
enum tZeitSpalte : int { SpalteGast = 0, SpalteUser = 1, SpalteZahler = 2, SpalteGeiz = 3 };

// The login's counts of the messages to the sysops (the caller's own are NeuePMs and ZurueckPMs):
// the same counts for the messages to the sysops (seen by the weekly sysop).
extern std::int16_t& SysopNeue;
extern std::int16_t& SysopZurueck;

// What the greeting needs of later modules. A null entry does without: no automatic message is
// sent, the personal file area counts no new file.
struct tGrussHooks {
  // An automatic personal message (from, subject, to, the lines of its text).
  void (*notify)(const Text& from, const Text& subject, const Text& to,
                 const std::vector<Text>& lines) = nullptr;
  // The new files in the personal file area for the caller; negative: -1 the file areas did not
  // start without defect, -2 they are switched off.
  int (*persProgZahl)() = nullptr;
  // A random number 0..n-1 (the contribution text); null: the module's own generator.
  int (*zufall)(int n) = nullptr;
};
extern tGrussHooks& GrussHooks;

// The greeting of a found account (konto: its record, changed here: calls, reminders).
void Begruessung(tBen& konto, bool reLogin);
// The reminder that the fee runs out: to the caller and as an automatic message.
void PayWarn(tBen& konto);
// Counts and reports the caller's new and deferred personal messages.
void MittSuch();
// Reports the new files of the personal file area (registered callers).
void PersProgNeu();
// The time limit of a login and everything after it: the first-call text, the box's total, the
// jubilee, the counts in the call log and the minutes granted.
void LoginZeitLimit(bool reLogin);

// The pieces, for the tests and the sysop's tools.
// "Gute Nacht, Herr Meier!" and its siblings for the hour.
Text GrussZeile(int hour, const Text& anrede, const Text& nachname);
// "Ihr letzter Anruf war ..." (one or two lines) for the last call's day, minute and second.
std::vector<Text> LetzterAnrufText(std::uint16_t heute, std::uint16_t jetztMinute,
                                   std::uint16_t tag, std::uint16_t minute);
// "Es gibt ... Nachricht... für Sie!" (suffix " für Sie!" or " an die Sysops.").
Text NachrichtenSatz(int neu, int zurueck, const Text& suffix);
// The minutes of column `spalte` for a login at h:m, with the crossing into the next hour.
std::int16_t TabellenLimit(int spalte, int h, int m);
// "Die QUOR ist für ... gesperrt. Sorry." for a locked hour h.
Text SperrText(int spalte, int h);
// ZeitLimit, HartesLimit and EventText for the next event t minutes ahead (hint in EventText);
// the text for the caller when the event cuts the limit, else empty.
Text EventSchnitt(std::int16_t t);
bool Jubilaeum(double n);
// The PAYWARN.TXT text (or the built-in one): subject, then the lines.
std::vector<Text> PayWarnText(const tBen& konto, Text& subject);

// The module initialisation. After the login module.
void GrussUnitInit();

}  // namespace quor
