// The menu driver: shows a menu (a title and items with one hot key each, "(L)esen") in the
// layout of the caller's help level and returns the key of the chosen item. Every pass of a menu
// goes through it, so it also checks the call's time limit and warns before it runs out, lets the
// sysop break in, answers a chat request, serves the local console and offers the quick logout
// with "!".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cp437.h"

namespace quor {

// A menu: slot 0 the title, slots 1..n the items, each at most 45 characters. An item whose first
// character is "-" is a separator line.
inline constexpr std::size_t kMenuSlotMax = 45;
using tMenu = std::vector<Text>;

// The elapsed call time as minutes (two digits or more), ":" and two-digit seconds, refreshed at
// every menu pass.
extern Text& AnrufDauer;
// The caller shows the remaining time instead of the elapsed time (set at login from the user
// record).
extern std::uint8_t& RestzeitZeigen;
// Row of the full item list, computed once per menu.
extern std::uint8_t& MenuTop;

// The farewell before the quick logout ("!"), installed by the call loop: its text without the
// farewell file. Until then nothing is shown.
using tAbschiedProc = void (*)(bool showEnd);
extern tAbschiedProc& MenuAbschiedHook;

// Appends an item (cut to 45 characters) as slot count + 1 and counts it.
void MenuItemAdd(tMenu& items, int& count, const Text& text);
// With an emulation each one-character hot key "(X)" is shown highlighted, without parentheses.
Text MarkKeyOnly(const Text& text);
// Shows the menu (items 1..n) and returns the chosen item's hot key in upper case. Does not return
// when the call ends inside it (time limit "TO", break-in "BRK", quick logout "le").
char MenueAuswahl(const tMenu& items, int n);
inline char MenueAuswahl(const tMenu& items) {
  return MenueAuswahl(items, static_cast<int>(items.size()) - 1);
}
// Draws the item list of the menu MenueAuswahl is showing: 1 full, 0 the keys, 2 nothing.
void MenueListe(int level);

// The module's state from scratch (part of the input module's initialisation).
void MenuUnitInit();

}  // namespace quor
