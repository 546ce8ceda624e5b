// The twelve group flags by name and letter, the rules that keep a group's flags consistent (one
// table for every place that edits them), and the switch of a group for all non-members.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7grplo.h"

namespace quor {

// The flag names in storage order, the letter in parentheses.
extern const Text GruppenFlagNamen[kGrupFlags];

// The letter of flag f (0..11): A R $ O W K G D S M P Y.
char GrupFlagLetter(int f);
// The flag of a letter as written (upper case, "$"), -1 when the letter is none.
int GrupFlagIndex(char letter);
// The name without its parentheses ("PaYwrite").
Text GrupFlagName(int f);

// A consistency rule of two flags: "if x then also y" or "if x then not also y".
struct tFlagRegel {
  int x;
  int y;
  bool dannAuch;
};
inline constexpr int kFlagRegeln = 10;
extern const tFlagRegel FlagRegeln[kFlagRegeln];  // tested in this order
extern const tFlagRegel FlagWarnung;              // shown, never stops a change
// True when the flags keep the rule.
bool RegelGilt(const tFlagRegel& r, const Bool8 (&flags)[kGrupFlags]);

// Group g on (on) or off in the reader set of every valid account that is no member of it,
// each record written; tick runs at every record whose number is divisible by 25. The current
// user record gets the same change when he is no member.
void GruppeFuerAlle(std::int16_t g, bool on, void (*tick)());

// User n joins group g as member and reader, his record written; the current user record gets
// the same two bits when it is his.
void MitgliedMachen(std::int16_t n, std::int16_t g);

}  // namespace quor
