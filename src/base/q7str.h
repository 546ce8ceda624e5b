// The string library: German-aware casing in code page 437, trimming, cutting and padding, numbers,
// umlaut transliteration, the name key under which names are compared, the wildcard matcher, the
// index-based quicksort, and the few small writers of stamps and counts for the caller.
// Nothing here keeps state; the module has no initialisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/cp437.h"

namespace quor {

// The longest text the system carries.
inline constexpr int kMaxText = 255;

// Case and classes.
unsigned char UpCaseChar(unsigned char c);
unsigned char LoCaseChar(unsigned char c);
void UpCaseIn(Text& s, int maxLen = kMaxText);
Text UpCaseStr(const Text& s);
void LoCaseIn(Text& s, int maxLen = kMaxText);
Text LoCaseStr(const Text& s);
// First character upper case; later ones upper after a blank, "-", "." or "/", else lower.
Text NameCase(const Text& s);
bool IsLetter(unsigned char c);  // a..z, A..Z only
bool IsDigit(unsigned char c);
bool AllDigits(const Text& s);  // true for the empty text

// Trimming (blanks and tabs), cutting, filling. Positions count from 1; 0 means "not found".
Text TrimLeft(const Text& s);
Text TrimRight(const Text& s);
Text Trim(const Text& s);
std::string_view TrimView(std::string_view s);  // the same without a copy
void TrimLeftIn(Text& s, int maxLen = kMaxText);
void TrimRightIn(Text& s, int maxLen = kMaxText);
void TrimIn(Text& s, int maxLen = kMaxText);
Text LeftStr(const Text& s, int n);
Text MidStr(const Text& s, int n);    // from position n to the end
Text RightStr(const Text& s, int n);
Text CutRight(const Text& s, int n);  // without the last n-1 characters
Text PadRight(const Text& s, int n);  // blanks behind up to n; longer texts cut to n
Text PadLeft(const Text& s, int n);   // blanks in front up to n; longer texts cut to their first n
Text StripParens(const Text& s);      // without "(" and ")"
void ReplaceStr(const Text& oldPart, const Text& newPart, Text& s, int maxLen = kMaxText);
int LastPos(const Text& part, const Text& s);
int PosFrom(const Text& part, const Text& s, int start);  // counted from start (1 = at start)

// Numbers.
Text IntToStr(int32_t n);
// Leading blanks, optional sign, decimal digits or "$" and hex digits, nothing behind. False
// (value 0) for anything else or a number outside 32 bits.
bool ParseNumber(const Text& s, int32_t& value);
int16_t StrToInt(const Text& s);  // 0 when not a number; larger numbers keep their low 16 bits
Text HexStr(uint32_t value, int n);  // lowest n hex digits, lower case, leading zeros
int32_t LMin(int32_t a, int32_t b);
int32_t LMax(int32_t a, int32_t b);
double RMin(double a, double b);

// Names and patterns.
void DeUmlautIn(Text& s, int maxLen = kMaxText);  // ä->ae ... ß->ss
Text DeUmlaut(const Text& s);
void NormalizeName(Text& s, int maxLen = kMaxText);  // the name key
Text NormalizedName(const Text& s);
bool SameName(const Text& a, const Text& b);
// "?", "*", "[set]" with "^" and ranges, "\" escapes; no case folding.
bool WildcardMatch(const Text& pattern, const Text& s);

// Sorts positions low..high of a sequence only the caller knows. compare(i, j): the element at i
// may stand before or at the place of the element at j. Not stable.
using SortCompare = std::function<bool(int i, int j)>;
using SortSwap = std::function<void(int i, int j)>;
void QuickSort(int low, int high, const SortCompare& compare, const SortSwap& swap);

// Heap texts are plain Text values: NewStr stores a copy, DisposeStr releases it.
void NewStr(Text& ref, const Text& s);
void DisposeStr(Text& ref);

// Stamps and counts. The *Text forms build what the writers send to CallerText.
Text MsgStampText(uint16_t dayNumber, uint16_t minutes);  // "DD.MM HH:MM "
void WriteMsgStamp(uint16_t dayNumber, uint16_t minutes);
Text CountText(int32_t n, const Text& word, const Text& suffix);  // "3 Minuten", "1 Minute"
void WriteCount(int32_t n, const Text& word, const Text& suffix);
void TutNochNicht();
Text NowStamp();  // " (Mo, 24.12.96 18:30)"

// Texts in memory end with 26 (ctl::EofChar) and break lines with a carriage return. Returns the
// line at the cursor and moves it behind the carriage return; at the end returns the text holding
// 26 and leaves the cursor. The index form also treats the end of the buffer as the end.
Text NextTextLine(const char*& cursor);
Text NextTextLine(const Text& buffer, std::size_t& cursor);
std::string_view NextTextLineView(const char*& cursor);  // the first form, without a copy

// The bytes of an 8-byte piece of text that a translation must look up: the high bit of each
// 8-bit one and of each one below `below` (and at worst of some 7-bit ones just above such a
// byte, which then look up the same). The lowest byte of w is the first character.
constexpr std::uint64_t BytesToLookUp(std::uint64_t w, std::uint8_t below) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  return (w | ((w - kOnes * below) & ~w)) & kHigh;
}

}  // namespace quor
