// The sysop's part of the box: the entry with its access test and the SysOp ID challenge, and
// the menu "SysOp-Teil" from which a sysop deletes messages and users, administers groups,
// edits the title texts, names the sysop of the week, views the log files, runs commands, moves
// files anywhere in the box, fires an event, locks the box and prints user lists. Inside it the
// caller acts as the sysop account -1; his own rights are checked again before every step that
// changes, runs or sends anything, so that a sysop demoted meanwhile loses them at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/q7str.h"
#include "platform/cp437.h"

namespace quor {

// Settings of "SysOp-Zugang".
extern Text& FormelProgramm;        // at most 64; empty: the built-in formula judges
extern bool& SysOpImmerMitFormel;   // the challenge also locally and on the direct port
extern double& SysOpIdFaktor;       // the constant of the built-in formula

// What the part needs of the call handling above it and of parts built later. A null entry of
// the first group is a fault of the installation; the later parts default to "not built yet".
struct tSysopHooks {
  std::int16_t& (*aktUserNr)() = nullptr;
  Text& (*aktUserName)() = nullptr;
  std::uint16_t (*beitragsLevel)() = [] { return std::uint16_t{0}; };
  // The names of origin nets (0..6) and languages (0..3) with their hot keys.
  Text (*netzText)(int n) = nullptr;
  Text (*sprachText)(int n) = nullptr;
  Text (*netzName)(std::uint8_t n) = nullptr;
  Text (*sprachName)(std::uint8_t n) = nullptr;
  void (*eventListe)(void (*out)(const Text& line), bool sysopForm) = nullptr;
  Text (*eventHinweis)(int n) = nullptr;
  void (*eventExit)(int n) = nullptr;           // ends the program
  void (*benutzerDatenEditor)(bool sysop) = [](bool) { TutNochNicht(); };  // the user editor
  void (*abrufPers)() = [] { TutNochNicht(); };  // the personal messages of the current user
  void (*hintLas)(char kind) = [](char) { TutNochNicht(); };  // writes a message
  void (*mittStatLoeschen)() = [] { TutNochNicht(); };  // the own messages, in delete mode
};
extern tSysopHooks& SysopHooks;

// The entry of the main menu: status "sysop", the access test, the menu.
void SysOpEingang();
// The module initialisation: the settings, the state afresh.
void SysOpInit();

// The expected answer of the built-in formula to a challenge (may lie outside 0..65535, then
// no answer matches).
double SysopFormel(std::uint16_t challenge);

// --- The rights inside the part ---
// Thrown when the caller's own account lost its sysop status; the menu ends with the refusal.
struct SysopEntzogen {};
// The caller's own account (read afresh from the user file) is a sysop's and passed the entry of
// this call; throws SysopEntzogen otherwise.
void SysopRecht();
bool SysopRechtOk();
// The part entered by user nr (the menu does this after the access test); nr 0 leaves it.
void SysopBetreten(std::int16_t nr);
// The caller's own number while inside (AktUserNr is -1 there).
std::int16_t SysopEigeneNr();
// The refusal text of the entry.
void SysopAbweisung();

// The menu itself, after the entry was granted.
void SysopMenue();
// The DOS command shell (menu item P).
void PCDos();

}  // namespace quor
