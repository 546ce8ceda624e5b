// The sysop chat: the main-menu item "(K)ommunikation mit SysOp" pages the sysop at the console,
// who answers with the first letter of his first name (or refuses with ESC); then caller and sysop
// write a line each in turn until one types Ctrl-Z, optionally logged to CHAT.LOG. An external
// chat program can stand in for the built-in one. The settings are read by the external programs'
// start (q7info).
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

// Section "Chat" (GarKeinChat and ChatZeitAnrechnen live in the line layer, which acts on them).
extern bool& UserDarfChatten;
extern bool& LogChat;
extern bool& ChatExtern;
extern std::uint8_t& ChatMenuePunkt;
extern bool& ChatOhneNachfrage;
extern Text& DefaultSysOpName;

// Reads the section; called by the external programs' start after their list.
void ChatEinstellungenLesen();
// "GarKeinChat" as configured, for the line layer's flag after its own start.
bool GarKeinChatEingestellt();

// The main-menu item.
void SysopRufen();
// Pages the sysop and runs the chat.
void ChatStart();
// The console's answer: true with the letter typed, false for ESC or silence.
bool SysopMelden(char& letter);
// Up to ten passes of rising tones with a "." to the caller each, waiting for a console key.
void SysopPiepen();
// The turns until Ctrl-Z, the caller first (the sysop first when he invited the caller).
void ChatSitzung(const Text& anrufer, const Text& sysop);
// One turn: name + ": " to all three, then the characters read until CR; false on Ctrl-Z.
bool ChatRichtung(const Text& name, bool vomAnrufer);
// The minutes of a chat from its start to now, across midnight.
std::int32_t ChatDauer(std::uint16_t startMin, std::uint16_t startTag, std::uint16_t nowMin,
                       std::uint16_t nowTag);
// The credit of a chat of d minutes: ZeitLimit and HartesLimit with the event t minutes ahead.
void ChatZeitGutschrift(std::int32_t d, std::int32_t t);

}  // namespace quor
