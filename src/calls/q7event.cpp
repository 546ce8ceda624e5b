/*
 * Works out from a table of daily time windows which event is due, and ends the program with that
 * event's number. EventUnitInit fills the table from the configuration and loads the days of the
 * last runs from qEvent.Dat. EventFaellig then compares both with the clock and leaves the
 * matching window in EventFenster, which EventExit needs for booking, so the check has to come
 * before the exit. MinutenBisEvent and EventListe read the same tables without changing them.
 */
#include "calls/q7event.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/recfile.h"
#include "base/q7video.h"
#include "calls/q7ende.h"
#include "calls/q7main.h"
#include "line/q7devio.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "platform/dospath.h"

namespace quor {

namespace {

// Held in one struct so that a single assignment in EventUnitInit resets it all; the references
// below stay bound to it.
struct EventState {
  tEvent EventTab[kEventZahl];
  tEventLast EventLast{};
  std::uint8_t EventFenster = 1;
};
EventState gEvent;
RecFile EventFile;

}  // namespace

tEvent (&EventTab)[kEventZahl] = gEvent.EventTab;
tEventLast& EventLast = gEvent.EventLast;
std::uint8_t& EventFenster = gEvent.EventFenster;

namespace {

// Multiplex 0 means one window whose configuration keys carry no number, so at least one slot is
// always looked at.
int Fenster(const tEvent& e) { return std::max<int>(e.Multiplex, 1); }
// No range check here or in Last: n must lie within kEventErster..kEventLetzter, or the index
// leaves the table.
tEvent& Ev(int n) { return EventTab[n - kEventErster]; }
tEventLastBlock& Last(int n) { return EventLast.e[n - kEventErster]; }

// Date and minute of one and the same day, also at midnight.
void ReadClock(std::uint16_t& day, int& minute) {
  // If midnight falls between the two readings, the old day would be paired with minute 0 and an
  // event could be booked or judged on the wrong date; the loop then reads both again.
  for (;;) {
    day = Today();
    minute = MinutesNow();
    if (Today() == day) return;
  }
}

Text Dauer3(std::uint16_t d) { return d == 0 ? Text("???") : PadLeft(IntToStr(d), 3); }

void ReadEvent(int n) {
  tEvent& e = Ev(n);
  // All eight slots are cleared, so those beyond the configured windows, and all of an inactive
  // event, stay unset.
  for (int j = 0; j < 8; ++j) e.VonZeit[j] = e.BisZeit[j] = e.WurfZeit[j] = kNichtGesetzt;
  e.Hinweis.clear();
  e.Multiplex = 0;
  Text prefix = "Event" + IntToStr(n);
  e.Aktiv = ConfigBoolean(prefix + "Aktiv", true);
  if (e.Aktiv) {
    e.Multiplex = ConfigInteger(prefix + "Multiplex", 0);
    if (e.Multiplex > 8) {
      ConfigFatal("Nur max. "_cp + IntToStr(8) + " Zeiten pro Event!"_cp);
      // The time arrays have eight slots, so the cap keeps the loop below inside them.
      e.Multiplex = 8;
    }
    if (e.Multiplex < 0) e.Multiplex = 0;
    for (int j = 1; j <= Fenster(e); ++j) {
      Text suffix = e.Multiplex > 0 ? "." + IntToStr(j) : Text();
      Text von, bis, wurf;
      ConfigString(von, 255, prefix + "VonZeit" + suffix, "");
      if (!von.empty()) e.VonZeit[j - 1] = static_cast<std::int16_t>(ParseHHMM(von));
      ConfigString(bis, 255, prefix + "BisZeit" + suffix, "");
      if (!bis.empty()) e.BisZeit[j - 1] = static_cast<std::int16_t>(ParseHHMM(bis));
      // The text of BisZeit is the default here: without a WurfZeit of its own, a window has its
      // hard limit at its end.
      ConfigString(wurf, 255, prefix + "WurfZeit" + suffix, bis);
      if (!wurf.empty()) e.WurfZeit[j - 1] = static_cast<std::int16_t>(ParseHHMM(wurf));
      std::int16_t v = e.VonZeit[j - 1], b = e.BisZeit[j - 1], w = e.WurfZeit[j - 1];
      // A window has to lie within one day: 23:00 to 01:00 would be 1380 to 60 and is reported. A
      // night span needs two windows.
      if (b < v) ConfigFatal(prefix + ": BisZeit < VonZeit"_cp);
      if (w < v) ConfigFatal(prefix + ": WurfZeit < VonZeit"_cp);
      if (w != kNichtGesetzt && b < w) ConfigFatal(prefix + ": WurfZeit > BisZeit"_cp);
    }
  }
  ConfigString(e.Hinweis, 30, prefix + "Hinweis", "");
  e.Dauer = ConfigWord(prefix + "Dauer", 0);
}

void EventFrei(int, bool) {}

void WriteEventLast() {
  std::string bytes(reinterpret_cast<const char*>(&EventLast), sizeof EventLast);
  if (!WriteFileAtomic(QuorPath + "qEvent.Dat", bytes)) Fatal(101);
}

}  // namespace

void EventUnitInit() {
  gEvent = EventState{};
  InitModule("q7event");
  ConfigLabel("Events");
  AddExitProc(EventFrei);
  RegisterFile(EventFile, true);
  for (int n = kEventErster; n <= kEventLetzter; ++n) ReadEvent(n);
  std::string bytes;
  // A missing file leaves the zeros set above, and a shorter one fills only the front of the
  // table; a longer one is cut at the table's size.
  if (ReadWholeFile(QuorPath + "qEvent.Dat", bytes))
    std::memcpy(reinterpret_cast<char*>(&EventLast), bytes.data(), std::min(bytes.size(), sizeof EventLast));
}

// In exchange mode or with a legal exit requested it returns false and leaves n untouched;
// otherwise n is 0 when nothing is due.
bool EventFaellig(int& n) {
  EventFenster = 1;
  if (TauschModus || LegalExitRequest) return false;
  std::uint16_t today;
  int now;
  ReadClock(today, now);
  n = 0;
  std::uint8_t fenster = 1;
  for (int ev = kEventErster; ev <= kEventLetzter; ++ev) {
    const tEvent& e = Ev(ev);
    for (int j = 1; j <= Fenster(e); ++j) {
      // Both ends count: a window from 03:00 to 03:30 is due at minutes 180 and 210 alike. The day
      // is cast because the table stores it signed; without the cast, days above 32767 would never
      // match.
      if (e.VonZeit[j - 1] <= now && now <= e.BisZeit[j - 1] &&
          Last(ev).Fenster[j - 1] != static_cast<std::int16_t>(today)) {
        // The break leaves only the window loop, so a later event overwrites an earlier one: with
        // 50 and 53 both due, 53 is taken, in its first open window.
        n = ev;
        fenster = static_cast<std::uint8_t>(j);
        break;
      }
    }
  }
  if (n != 0) EventFenster = fenster;
  return n != 0;
}

void EventExit(int n) { EventAusloesen(n, true); }

// With log false nothing is written or booked, so the event stays due for today. The steps end in
// EndProgram with n as the exit code.
void EventAusloesen(int n, bool log) {
  LocalEchoPause();
  // OnLine has to be tested before it is cleared below: the modems are taken off hook only when no
  // call is connected.
  if (!OnLine) OffHookAll();
  OnLine = false;
  Aufgelegt = true;
  // Codes outside 50..79 (the low-memory end, auto-event codes) have no place in the table.
  bool booked = n >= kEventErster && n <= kEventLetzter;
  if (log && booked) {
    const tEvent& e = Ev(n);
    int w = EventFenster;
    Text line = ">>> Event "_cp + IntToStr(n);
    if (e.Multiplex > 0) line += "." + IntToStr(w);
    if (!e.Hinweis.empty()) line += ", " + e.Hinweis;
    // The slot still holds the previous run's day here; it is overwritten only after this line is
    // logged.
    line += ", " + NowText() + ", zuletzt am "_cp +
            DateText(static_cast<std::uint16_t>(Last(n).Fenster[w - 1].get()));
    TxWriteLn(CallLogText, line);
    if (DirectShowLogin) DirectPortSend(line + "\r\n");
    if (e.VonZeit[w - 1] != kNichtGesetzt)
      TxWriteLn(CallLogText, ">>> Limits: "_cp + EventZeitText(e.VonZeit[w - 1]) + " - " +
                                 EventZeitText(e.BisZeit[w - 1]) + ", hartes Limit um "_cp +
                                 EventZeitText(e.WurfZeit[w - 1]));
    auto today = static_cast<std::int16_t>(Today());
    Last(n).Letzter = today;
    Last(n).Fenster[w - 1] = today;
    // Saved before the program ends. Otherwise a restart at 03:10 would find the window 03:00 to
    // 03:30 unbooked and trigger the event again.
    WriteEventLast();
  } else if (log) {
    TxWriteLn(CallLogText, ">>> Event "_cp + IntToStr(n) + ", " + NowText());
  }
  if (!StartVerzeichnis.empty() && !platform::ChangeDosDir(StartVerzeichnis)) Fatal(3);
  RunNachAnruf();
  WriteQuorVar();
  CloseTrackedFiles();
  SaveScreenFile();
  RestoreScreen();
  EndProgram(n);
}

// Counts to the hard limit, not to the window's start. The result is negative once that limit has
// passed while the window is still open: limit 180, end 210, now 190 gives -10.
std::int16_t MinutenBisEvent(Text& hinweis) {
  if (TauschModus) return kNichtGesetzt;
  std::uint16_t today;
  int now;
  ReadClock(today, now);
  int min = kNichtGesetzt;
  for (int ev = kEventErster; ev <= kEventLetzter; ++ev) {
    const tEvent& e = Ev(ev);
    for (int j = 1; j <= Fenster(e); ++j) {
      // Windows already run today or already over are passed over. On equal limits the lower event
      // number keeps its note, as only a smaller value replaces it.
      if (Last(ev).Fenster[j - 1] != static_cast<std::int16_t>(today) && e.BisZeit[j - 1] >= now &&
          e.WurfZeit[j - 1] < min) {
        min = e.WurfZeit[j - 1];
        hinweis = e.Hinweis.empty() ? "Event "_cp + IntToStr(ev) : e.Hinweis;
        break;
      }
    }
  }
  return static_cast<std::int16_t>(min - now);
}

Text EventHinweis(int n) {
  if (n < kEventErster || n > kEventLetzter) return Text();
  return Ev(n).Hinweis;
}

Text EventZeitText(int minutes) {
  // Five blanks keep the list columns aligned where a time is unset.
  if (minutes == kNichtGesetzt) return Text(5, ' ');
  return MinSecText(minutes);
}

bool EventGesetzt(int n) {
  const tEvent& e = Ev(n);
  // A past run is enough, so an event since removed from the configuration still appears in the
  // sysop's list. Of the times, only the first window is tested.
  return Last(n).Letzter != 0 || e.VonZeit[0] != kNichtGesetzt || e.BisZeit[0] != kNichtGesetzt ||
         e.WurfZeit[0] != kNichtGesetzt || !e.Hinweis.empty();
}

void EventListe(EventZeilenAusgabe out, bool sysopForm) {
  if (sysopForm) {
    out("Event zuletzt  von   bis   Wurf  Dauer Hinweise"_cp);
    for (int n = kEventErster; n <= kEventLetzter; ++n) {
      if (!EventGesetzt(n)) continue;
      const tEvent& e = Ev(n);
      for (int j = 1; j <= Fenster(e); ++j) {
        Text line = IntToStr(n) + (e.Multiplex > 0 ? "." + IntToStr(j) : Text("  ")) + "  " +
                    DateText(static_cast<std::uint16_t>(Last(n).Fenster[j - 1].get())) + " " +
                    EventZeitText(e.VonZeit[j - 1]) + " " + EventZeitText(e.BisZeit[j - 1]) + " " +
                    EventZeitText(e.WurfZeit[j - 1]) + "  " + PadLeft(IntToStr(e.Dauer), 3) +
                    "  " + e.Hinweis;
        out(line);
      }
    }
    return;
  }
  // A copy is sorted because Ev finds an event by its position in EventTab; nr is swapped along
  // with it, so each row still knows its event number.
  std::vector<tEvent> copy(EventTab, EventTab + kEventZahl);
  std::vector<int> nr(kEventZahl);
  for (int i = 0; i < kEventZahl; ++i) nr[i] = kEventErster + i;
  QuickSort(
      0, kEventZahl - 1, [&](int i, int j) { return copy[i].VonZeit[0] <= copy[j].VonZeit[0]; },
      [&](int i, int j) {
        std::swap(copy[i], copy[j]);
        std::swap(nr[i], nr[j]);
      });
  out("Termine:"_cp);
  out("");
  out("Startzeitpunkt  Dauer  Hinweise"_cp);
  out("von   - bis     ca.            "_cp);
  out(Text(54, '-'));
  for (int i = 0; i < kEventZahl; ++i) {
    const tEvent& e = copy[i];
    // Events without a start time in their first window are left out here, though the sysop's form
    // shows them.
    if (!EventGesetzt(nr[i]) || e.VonZeit[0] == kNichtGesetzt) continue;
    for (int j = 1; j <= Fenster(e); ++j)
      out(EventZeitText(e.VonZeit[j - 1]) + " - " + EventZeitText(e.BisZeit[j - 1]) + "    " +
          Dauer3(e.Dauer) + "   " + e.Hinweis);
  }
}

}  // namespace quor
