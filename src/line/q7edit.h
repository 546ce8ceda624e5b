// The line editor: reads one line typed by the caller into a buffer the caller of EditLine owns,
// with echo, a few editing keys, overwrite and insert, word wrap at the margin for continuous
// text, the rest of a line kept for the next one, and "..P" alone on a line to take the
// following lines from an uploaded text file instead of the keyboard.
#pragma once

#include "platform/cp437.h"

namespace quor {

// The rest of the last line behind the cursor, or the word moved on by word wrap (at most 80).
extern Text& CarryText;
// The carry comes from word wrap: it is echoed at the start of the next wrapping line.
extern bool& CarryPending;
// The current user wants a destructive backspace (blank and BS after the BS); handed down by the
// login, off until a user is known.
extern bool& UserBackspaceErases;
// Where word wrap may split a line.
extern const Text WrapSeparators;

// Receives the text file after "..P" (the transfer layer installs its upload); it sets ProtInput
// and opens ProtInputText when the upload succeeds. Until then it does nothing. Its installer starts
// before this module, so the editor's reset leaves it alone.
using tTextUploadProc = void (*)();
extern tTextUploadProc TextUploadHook;

// Reads one line of at most maxlen characters and stores it at bufptr followed by CR; bufptr is
// advanced past the CR. The caller guarantees room for maxlen + 1 bytes.
void EditLine(char*& bufptr, int maxlen, bool wrap);

// The editor's state from scratch (the upload hook kept).
void EditLineReset();

}  // namespace quor
