// The base unit: what every module needs before it can do anything. The trace of module
// start-ups (InitModule), the registries of long-lived files closed at the end of a call or of
// the program, the directory settings, the standard text devices, the command-line switches, the
// 100-byte state file QUORVAR.DAT and the pointer to the current user record.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "base/recfile.h"
#include "base/records.h"
#include "base/textdev.h"

namespace quor {

// The state file QUORVAR.DAT: one record of 100 bytes; reserved bytes are kept as read.
struct tQuorVar {
  Reserved<1> res0;
  Real48 AnrufeGesamt;          // total calls since the box was set up
  lei16 WochenSysop;            // user number of the sysop of the week
  le16 SpruchAnzahl;            // sayings in FORTUNES.TXT
  PStr<10> Version;             // set at every write
  Reserved<23> res22;
  std::uint8_t ProgVersion;     // not 0: the file areas refuse to start
  Reserved<4> res46;
  le16 FileIdZaehler;           // counter of the box-wide file ids
  Reserved<6> res52;
  std::uint8_t AutoEventModem;  // modem port of the last auto-event trigger
  Reserved<3> res59;
  std::uint8_t EigeneBoxNr;
  PStr<8> EigeneBoxName;
  Reserved<26> res72;
  le16 UmstellungsTag;          // day number of the last summer/winter time switch
};
QUOR_RECORD_SIZE(tQuorVar, 100);
QUOR_FIELD_AT(tQuorVar, AnrufeGesamt, 1);
QUOR_FIELD_AT(tQuorVar, WochenSysop, 7);
QUOR_FIELD_AT(tQuorVar, SpruchAnzahl, 9);
QUOR_FIELD_AT(tQuorVar, Version, 11);
QUOR_FIELD_AT(tQuorVar, ProgVersion, 45);
QUOR_FIELD_AT(tQuorVar, FileIdZaehler, 50);
QUOR_FIELD_AT(tQuorVar, AutoEventModem, 58);
QUOR_FIELD_AT(tQuorVar, EigeneBoxNr, 62);
QUOR_FIELD_AT(tQuorVar, EigeneBoxName, 63);
QUOR_FIELD_AT(tQuorVar, UmstellungsTag, 98);

// The version tag written into the state file (cut to 10 characters there).
inline constexpr std::string_view kVersionTag = "7.96/dpmi/xv";

extern tQuorVar& QuorVar;
// Writes QuorVar (with Version set) to QuorPath + "QUORVAR.DAT": temporary file, sync, rename.
// An I/O error is fatal.
void WriteQuorVar();
// Reads the state file into QuorVar; false when missing or damaged (longer than 100 bytes).
bool ReadQuorVar();

// The current user record (tBen, 1024 bytes, defined by the user file module). Nil until the call
// loop allocates it (AllocAktUser: 1024 zero bytes); freed by GlobExit.
struct tBen;
inline constexpr std::size_t kBenSize = 1024;
extern tBen*& AktUser;
void AllocAktUser();
// The record's bytes, for code below the user file module.
inline std::uint8_t* AktUserBytes() { return reinterpret_cast<std::uint8_t*>(AktUser); }

// The directory settings: full DOS paths ending in "\".
extern Text &QuorPath, &MittAllgPath, &MittPersPath, &NMittAllgPath, &NMittPersPath, &UserPath,
    &QuorNetPath, &InfoPath, &BatchExecPath, &LogPath;

extern bool& ModulDebug;
extern bool& MenueTrenner;  // separator lines in the menus
extern bool& CheckBreak;    // Ctrl-Break at the console stops the program

// The standard texts.
extern TextDev CallerText;     // everything for the caller
extern TextDev CallLogText;    // the call log QCall.Log (and the local screen)
extern TextDev LocalText;      // the local screen
extern TextDev ProtInputText;  // an uploaded text read by the line editor

// Command line: "/T" = one exchange from the command line, "/X" = the same without text lines.
extern bool& TauschModus;
extern bool& ExportOhneText;
void SetCommandLine(int argc, const char* const* argv);
int ParamCount();
Text ParamStr(int i);  // 0 = the program file; empty beyond ParamCount

// Announces a module's start-up (a trace line in the call log with ModulDebug) and names the
// module for the following configuration requests.
void InitModule(std::string_view name);

// The registries of long-lived files: at most 15 record files and 10 text files. Registering
// resets the object to closed; a registration beyond the capacity is a fatal range error (201).
// An object registered again (its module initialised once more) keeps its one entry.
struct tFileReg {
  RecFile* file;
  bool closeAtExit;
};
struct tTextReg {
  TextDev* text;
  bool closeAtExit;
};
inline constexpr int kMaxFileReg = 15;
inline constexpr int kMaxTextReg = 10;
extern tFileReg (&FileReg)[kMaxFileReg];
extern int& FileRegCount;
extern tTextReg (&TextReg)[kMaxTextReg];
extern int& TextRegCount;
void RegisterFile(RecFile& f, bool closeAtExit);
void RegisterText(TextDev& t, bool closeAtExit);

// The after-call chain (filled by module initialisations, run by the call loop).
using NachAnrufProc = void (*)();
struct tNachAnruf {
  NachAnrufProc proc;
  tNachAnruf* prev;
  tNachAnruf* next;
};
extern tNachAnruf*& NachAnrufListe;

// The module initialisation; GlobExit is its exit procedure.
void InitGlob();
void GlobExit(int code, bool orderly);

}  // namespace quor
