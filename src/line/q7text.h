// The ways every dialogue asks the caller something: a line (plain, upper-cased, hidden, with a
// prompt), name and empty-input checks, J/N questions, one key out of the hot keys of a text,
// numbers with a default and a range, a message number or net message id, text that stops when
// the caller types ahead, a text file shown with ^C and ^X, and the check made at every prompt
// for a defective modem and a pending chat request. Output goes to CallerText, keys come from
// CallerReadKey, lines are read through the line editor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cp437.h"

namespace quor {

// The caller's recent answers (J/N, choice and menu keys) for the crash report: "<nix>" at the
// start of a call, at most 255 characters.
extern Text& KeyTrail;
void AppendKeyTrail(const Text& s);

// While set, the line editor echoes every character as "X" and keeps nothing of the line.
extern std::uint8_t& HiddenInput;

// The caller's menu help level (from the user record at login): 0 short, 1 long, 2 none.
extern std::uint8_t& MenueHilfe;

// Set by the user editor: questions and checks then place their text at the field (a cursor
// position code) and clear the rest of the line instead of starting new lines.
extern bool& FieldInputMode;
extern std::uint8_t &FieldCol, &FieldRow;

// Settings.
extern bool& PromptsMitESC;  // the full option list names ESC
extern bool& BangLogout;     // "!" at a menu logs out at once

// The chat's flags, plain variables until the sysop chat module takes them over: the caller
// answered a chat request (SysopRief), no chat at all for the rest of the run (GarKeinChat).
extern std::uint8_t& SysopRief;
extern bool& GarKeinChat;

// The lookups of a net message id "serial@box", installed by the layers that own the net
// definitions and the message base. Until then no box is known and no id is found.
struct tMsgNumberHooks {
  // The box number of a name, 0 when unknown; the name becomes the stored one (empty: own box).
  int (*boxNummer)(Text& name, std::size_t maxLen) = [](Text&, std::size_t) { return 0; };
  // The message number of the id in the base of kind 'P' or 'A'; 0 when none.
  std::uint16_t (*findMsgId)(char kind, std::uint16_t serial, std::uint8_t box) =
      [](char, std::uint16_t, std::uint8_t) -> std::uint16_t { return 0; };
  Text (*ownBoxName)() = [] { return Text(); };
};
extern tMsgNumberHooks& MsgNumberHooks;

// --- Lines ---
Text ReadLine(int n);                        // at most n characters, no prompt
Text InputLine(int n);                       // ": " and a line of at most n (at most 80)
Text InputUpper(int n);                      // InputLine upper-cased
Text InputHidden(int n);                     // InputUpper echoing X, at most 15; passwords
Text InputPrompt(const Text& prompt, int n);  // prompt, InputUpper, trimmed of blanks and tabs
Text InputPromptCase(const Text& prompt, int n);  // the same with the case kept
Text InputPromptMax(const Text& prompt, int n);   // prompt + " (max. n Zeichen)"

// --- Checks ---
// Every character "-", A-Z, Ä Ö Ü ß (and with allowDotAt "." and "@"); otherwise tells the caller
// and returns false. Expects upper-cased input; the empty text passes.
bool CheckNameChars(const Text& s, bool allowDotAt);
// False with "Keine Leereingabe!" for the empty text.
bool CheckNotEmpty(const Text& s);

// --- Output ---
// Writes the text and stops as soon as the caller has typed a key, never inside a control code
// (a cursor-position code goes out with its column and row).
void WriteUntilKey(const Text& s);
// With an emulation every "(" becomes highlight on and every ")" highlight off.
Text MarkHotkeys(const Text& s);
// Shows a text file (^C skips to the next paragraph, ^X or ESC end it); a missing file is noted in
// the call log only. True when the file could be opened.
bool ShowTextFile(const Text& name);

// --- Questions ---
char FrageJNEsc(const Text& question);  // 'J', 'N' or 27
bool FrageJN(const Text& question);     // true for J; ESC is not an answer
// One key out of the "(X)" hot keys of a text "Frage: (A)ption (B)ption", or 27 for ESC.
char Auswahlfrage(const Text& text);

// --- Numbers (empty input gives the default; "?" shows the help of the type) ---
std::int16_t InputInt(const Text& prompt, std::int16_t def);            // 0..32767
std::uint16_t InputWord(const Text& prompt, std::uint16_t def);         // 0..65535
std::uint16_t InputWordHidden(const Text& prompt, std::uint16_t def);   // the same, echoing X
std::int16_t InputShort(const Text& prompt, std::int16_t def);          // -32766..32767
// A message number, or "serial@box" for a net message of kind 'P' or 'A'; 0 = nothing entered.
std::uint16_t InputMsgNumber(char kind);

// The defective-modem check (more than 1000 bells) and a pending chat request.
void CheckLineAndChat();

// The module initialisation: its state afresh with the settings, and the state of the line
// editor, the menu driver and the colour menu, the dialogues built on it.
void TextUnitInit();

}  // namespace quor
