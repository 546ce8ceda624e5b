// The caller's own colours for the ANSI colour emulation: the colour word of the user record
// (four 4-bit fields), the rule that falls back to the box's default colours, their application
// at login and the full-screen colour menu. The line layer never sees the user record: the
// login hands the colour word down, and a stored choice goes back up through a hook.
#pragma once

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace quor {

// Categories, the index of a colour set.
inline constexpr int kKatHintergrund = 0, kKatVordergrund = 1, kKatTitel = 2, kKatAuswahl = 3;
using tFarben = std::array<std::uint8_t, 4>;

// The colours being worked on by the colour menu, its copy taken when the menu opens, and its
// current category.
extern tFarben &Arbeitsfarben, &GesicherteFarben;
extern std::uint8_t& FarbKategorie;

// The current user's colour word, handed down by the login (0 until a user is known, which falls
// back to the defaults).
extern std::uint16_t& UserColours;

// Takes a stored choice into the user record and, for a user above 0, into the user file; the
// call handling installs it. Its installer starts before this module, so the reset leaves it
// alone. Until then a choice lasts for the call only.
using tFarbenSpeichernProc = void (*)(std::uint16_t farben);
extern tFarbenSpeichernProc FarbenSpeichernHook;

// The colour word: background bits 12-15, foreground 8-11, title 4-7, selection 0-3.
void FarbenLesen(std::uint16_t word, tFarben& f);
void FarbenSchreiben(std::uint16_t& word, const tFarben& f);
// A background equal to any other colour, or a field outside 0..7 (a damaged record), gives all
// four default colours.
void FarbenPruefen(tFarben& f);
// The current caller's colours (UserColours) into the ANSI colour emulation, then highlight off
// to send them.
void FarbenAnwenden();
// The colour menu's store: the fallback rule, the colours into UserColours and into the
// emulation, then up through FarbenSpeichernHook.
void FarbenSpeichern(const tFarben& f);
// The full-screen menu "Terminalfarben": the four categories with their eight colours, a preview
// on the blank, Z or CR stores, ESC restores what was in force when it opened.
void TerminalFarben();
// The German colour name, with its hot key in parentheses or plain ("(w)ei" + 9Eh / "wei" + 9Eh).
Text FarbName(int colour, bool mitHotkey);

// The module's state from scratch (the store hook kept).
void FarbenUnitInit();

}  // namespace quor
