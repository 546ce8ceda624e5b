// Writing messages on line: a new personal message, one to the sysop, one into the public group or
// a chosen group (HintLas), a comment to a public message (Kommentieren); the keyword, the line
// editor for the text with its end menu (EditMSG), quoting in the sysop's external editor
// (QuoteMsg), and storing the new message (MsgSpeichern). The text is written into the message
// text buffer; AktText points at its start.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

// The most bytes of a written text, its header lines included.
inline constexpr std::uint16_t kEditMax = 16000;

// The copy prompt for a saved message (kind 'K'): asks one recipient; false when none was named.
// Until it is there no recipient is ever named, so a message is only saved.
using tWeitergebenAn = bool (*)(char kind, const tPar& header, const Text& sender);
extern tWeitergebenAn& MsgWeitergebenAn;

// What the entry needs of the call handling above it, installed there: the caller's display name
// and the newcomers' writing lock. Until then every caller writes as a guest without the lock.
struct tMsgEinHooks {
  Text (*aktUserName)() = [] { return Text("Gast"); };
  bool (*neulingSperre)() = [] { return false; };
};
extern tMsgEinHooks& MsgEinHooks;

// kind 'P' personal, 'S' to the sysop of the week, 'O' into the public group, 'G' into a group
// the caller names.
void HintLas(char kind);
// A comment to the public message source; quote: in the external editor.
void Kommentieren(const tPar& source, bool quote);
// Asks the keyword into the subject; true when the caller typed nothing.
bool StichwortFragen(tPar& header);
// The line editor: the header lines and the typed body at AktText, closed by the character 26.
// The length counts that character; cancelled when the text was deleted or left empty.
std::uint16_t EditMSG(tPar& header, bool& cancelled, bool& saveAndCopy);
// The quoting editor for a comment or reply to source: the text's length without the 26 behind
// it; cancelled when the editor left the quote file unchanged or empty. saveAndCopy stays false.
std::uint16_t QuoteMsg(tPar& header, const tPar& source, bool& cancelled, bool& saveAndCopy);
// "Wird eingetragen als #" and the number the stored message got.
void MsgSpeichern(char kind, tPar& header, std::uint16_t length);
// Shows the text being written: its group or subject, then the text from its start.
void TextAnsehen(const tPar& header, const char* text);

// The module initialisation: its state afresh.
void MsgEinInit();

}  // namespace quor
