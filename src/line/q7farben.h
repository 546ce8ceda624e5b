// The caller's own colours for the ANSI colour emulation: the colour word of the user record
// (four 4-bit fields), the rule that falls back to the box's default colours, and their
// application at login.
#pragma once

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace quor {

struct tBen;

// Categories, the index of a colour set.
inline constexpr int kKatHintergrund = 0, kKatVordergrund = 1, kKatTitel = 2, kKatAuswahl = 3;
using tFarben = std::array<std::uint8_t, 4>;

// The colours being worked on by the colour menu, its copy taken when the menu opens, and its
// current category.
extern tFarben Arbeitsfarben, GesicherteFarben;
extern std::uint8_t FarbKategorie;

// The colour word: background bits 12-15, foreground 8-11, title 4-7, selection 0-3.
void FarbenLesen(const tBen& user, tFarben& f);
void FarbenSchreiben(tBen& user, const tFarben& f);
// A background equal to any other colour, or a field outside 0..7 (a damaged record), gives all
// four default colours.
void FarbenPruefen(tFarben& f);
// The current caller's colours into the ANSI colour emulation, then highlight off to send them.
// The record itself is not changed.
void FarbenAnwenden();
// The German colour name, with its hot key in parentheses or plain ("(w)ei" + 9Eh / "wei" + 9Eh).
Text FarbName(int colour, bool mitHotkey);

}  // namespace quor
