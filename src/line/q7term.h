// The terminal knowledge of the box: the six emulations with the sequences sent for the caller
// device's control codes 16..30, the cursor-position sequence, the colours of the ANSI colour
// emulation, the eight umlaut sets in which callers' terminals send and receive the German umlauts,
// the prompts that list them, and the tolerant comparison of names typed with or without umlauts.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

inline constexpr int kEmulationCount = 6;
inline constexpr int kUmlautSatzCount = 8;
inline constexpr int kFirstTermCode = 16, kLastTermCode = 30;

// Emulation numbers.
inline constexpr std::uint8_t kEmuKeine = 0, kEmuVt100 = 1, kEmuVt52 = 2, kEmuBasis108 = 3,
                              kEmuAnsi = 4, kEmuAnsiFarbe = 5;

// The caller's emulation and umlaut set.
extern std::uint8_t& EmulationNr;  // 0..5
extern bool& EmulationAktiv;       // EmulationNr != 0
extern std::uint8_t& UmlautSatz;   // 0..7

// Names with their hot key in parentheses: "(K)eine Emulation" ... "ANSI mit (F)arbe".
extern const Text EmulationNamen[kEmulationCount];
// The sequence of emulation e for control code c (16..30) is TermCodes[e][c - kFirstTermCode];
// at most 10 characters. The colour entries of emulation 5 (23, 24, 28, 29) follow the colours.
extern Text (&TermCodes)[kEmulationCount][kLastTermCode - kFirstTermCode + 1];
inline const Text& TermCode(int emulation, int code) {
  return TermCodes[emulation][code - kFirstTermCode];
}

// ä ö ü Ä Ö Ü ß in code page 437; every umlaut table uses this order.
extern const Text Umlaute437;
extern const Text UmlautTranslit[7];  // "ae" ... "ss"
extern const Text UmlautSatzNamen[kUmlautSatzCount];
extern const Text UmlautCodes[kUmlautSatzCount];  // 7 characters each: the set's codes of Umlaute437
extern Text &UmlautPrompt, &EmulationPrompt;

// Foreground, background, menu title, select character: colour numbers 0..7.
inline constexpr int kColFore = 0, kColBack = 1, kColTitle = 2, kColSelect = 3;
extern std::uint8_t (&DefaultColours)[4];
extern bool& ColourMenuAllowed;

void SetEmulation(std::uint8_t n);
// Rebuilds the colour entries of emulation 5. Highlight off sends the reset first and then the
// colours, so that the chosen background survives.
void SetAnsiColours(std::uint8_t fore, std::uint8_t back, std::uint8_t title, std::uint8_t select);
// The code 25, the column byte and the row byte (1-based), to be written to CallerText.
Text CursorPosCode(std::uint8_t column, std::uint8_t row);
// The caller emulation's sequence that puts the cursor on (column, row); empty without one.
Text CursorSequence(std::uint8_t column, std::uint8_t row);
// The name without its parentheses ("ISO 646-DE").
Text EmulationName(int n);
Text UmlautSatzName(int n);
// The first emulation / set whose name has "(" + key; the key as in the name (upper case).
bool EmulationSuchen(char key, std::uint8_t& n);
bool UmlautSatzSuchen(char key, std::uint8_t& n);
// "black" .. "white" in any case -> 0..7; any other name gives 7.
std::uint8_t ColourNumber(const Text& name);
// The upper-cased forms under which a typed name may be stored, one per umlaut set (empty where
// the set cannot have produced the name, or where it repeats another); returns how many are not
// empty. 0 means the name has characters no set explains (or, strict, is no personal name).
int NamensVarianten(const Text& name, bool strict, Text (&varianten)[kUmlautSatzCount]);
// Two upper-case names alike but for umlauts against their transliteration; a pattern that ends
// in "." is an abbreviation.
bool NameMatches(const Text& name, const Text& pattern);

// The module initialisation: the prompts and the colours of the section "Terminal-Farben".
void TermUnitInit();

}  // namespace quor
