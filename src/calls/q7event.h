// The thirty scheduled events 50..79: their configured windows, the days on which they last fired
// (qEvent.Dat), the test whether one is due, the firing that ends the program with the event's
// number as exit code, the minutes to the next hard limit, and the two printed event lists.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/records.h"

namespace quor {

inline constexpr int kEventErster = 50;
inline constexpr int kEventLetzter = 79;
inline constexpr int kEventZahl = 30;
inline constexpr std::int16_t kNichtGesetzt = 2880;  // two days in minutes: "not set"

struct tEvent {
  std::int16_t VonZeit[8];
  std::int16_t BisZeit[8];
  std::int16_t WurfZeit[8];
  Text Hinweis;  // at most 30 characters
  std::uint16_t Dauer = 0;
  bool Aktiv = false;
  std::int16_t Multiplex = 0;
};

// qEvent.Dat: per event 8 window days and the event's own last day.
struct tEventLastBlock {
  lei16 Fenster[8];
  lei16 Letzter;
};
struct tEventLast {
  tEventLastBlock e[kEventZahl];
};
QUOR_RECORD_SIZE(tEventLastBlock, 18);
QUOR_RECORD_SIZE(tEventLast, 540);

extern tEvent (&EventTab)[kEventZahl];
extern tEventLast& EventLast;
extern std::uint8_t& EventFenster;

void EventUnitInit();

bool EventFaellig(int& n);
[[noreturn]] void EventExit(int n);
// Fires event n: the line goes down, (with log) the event lines and qEvent.Dat, then the close-down
// of an orderly end (the start directory, the after-call chain, QUORVAR.DAT, the tracked files,
// the screen file) and the exit with code n.
[[noreturn]] void EventAusloesen(int n, bool log);
std::int16_t MinutenBisEvent(Text& hinweis);
Text EventHinweis(int n);
Text EventZeitText(int minutes);
bool EventGesetzt(int n);

// Where the printed lists go: one line at a time (without line end).
using EventZeilenAusgabe = void (*)(const Text& line);
void EventListe(EventZeilenAusgabe out, bool sysopForm);

}  // namespace quor
