// The message base: personal messages (kind "P") and public messages in groups (kind "A"). Each
// kind is a header file of 80-byte records tPar (record n - 1 is message n) and a text file the
// texts are appended to. One kind is open at a time; headers are read through a 64-record cache
// with a cursor. A stored message gets the next number, its net-wide id and its place in its
// thread, and is entered into the message index (q7msgidx).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"
#include "base/recfile.h"
#include "base/records.h"

namespace quor {

// A message's net-wide id: serial (counted per origin box and kind) and origin box (0 = no net).
struct tMsgId {
  le16 Serial;
  std::uint8_t Box = 0;
  bool IsZero() const { return Serial == 0 && Box == 0; }
  std::uint32_t Key() const { return static_cast<std::uint32_t>(Serial) | (std::uint32_t{Box} << 16); }
  friend bool operator==(const tMsgId& a, const tMsgId& b) { return a.Key() == b.Key(); }
};
QUOR_RECORD_SIZE(tMsgId, 3);
QUOR_FIELD_AT(tMsgId, Box, 2);

// The message header.
struct tPar {
  char Art = 0;                  // "P" personal, "A" public, "X" deleted
  le16 Nummer;                   // record position + 1
  tMsgId MsgId;
  tMsgId BezugId;                // the message this one refers to (zero: none)
  Reserved<2> res9{};
  lei16 Autor;                   // user number of the author
  le16 Tag;                      // day number
  le16 Minuten;                  // minutes of the day
  le32 TextPos;                  // offset of the text in the text file
  le16 TextLaenge;
  le16 KopfLaenge;               // header lines at the start of the text
  le16 Vorgaenger;               // parent (0: none)
  le16 ErsteAntwort;
  le16 LetzteAntwort;
  le16 VorherGeschwister;        // previous reply to the same parent
  le16 NachGeschwister;          // next reply to the same parent
  std::uint8_t Antworten = 0;    // number of replies
  std::uint8_t RFlag = 0;        // the R flag of the exchange
  Reserved<1> res37{};
  PStr<30> Betreff;
  lei16 Empfaenger;              // kind P: recipient's user number; kind A: group number
  char Zustand = 0;              // kind P: status letter; kind A: distribution 1, 2, 3
  le16 ZustandTag;               // last status change
  le16 ZustandZeit;
  std::uint8_t MeldungOffen = 0; // 1: a status report is still to be exported
  Reserved<1> res77{};
  le16 TextCrc;                  // CRC-16 of the body
};
QUOR_RECORD_SIZE(tPar, 80);
QUOR_FIELD_AT(tPar, Art, 0);
QUOR_FIELD_AT(tPar, Nummer, 1);
QUOR_FIELD_AT(tPar, MsgId, 3);
QUOR_FIELD_AT(tPar, BezugId, 6);
QUOR_FIELD_AT(tPar, Autor, 11);
QUOR_FIELD_AT(tPar, Tag, 13);
QUOR_FIELD_AT(tPar, Minuten, 15);
QUOR_FIELD_AT(tPar, TextPos, 17);
QUOR_FIELD_AT(tPar, TextLaenge, 21);
QUOR_FIELD_AT(tPar, KopfLaenge, 23);
QUOR_FIELD_AT(tPar, Vorgaenger, 25);
QUOR_FIELD_AT(tPar, ErsteAntwort, 27);
QUOR_FIELD_AT(tPar, LetzteAntwort, 29);
QUOR_FIELD_AT(tPar, VorherGeschwister, 31);
QUOR_FIELD_AT(tPar, NachGeschwister, 33);
QUOR_FIELD_AT(tPar, Antworten, 35);
QUOR_FIELD_AT(tPar, RFlag, 36);
QUOR_FIELD_AT(tPar, Betreff, 38);
QUOR_FIELD_AT(tPar, Empfaenger, 69);
QUOR_FIELD_AT(tPar, Zustand, 71);
QUOR_FIELD_AT(tPar, ZustandTag, 72);
QUOR_FIELD_AT(tPar, ZustandZeit, 74);
QUOR_FIELD_AT(tPar, MeldungOffen, 76);
QUOR_FIELD_AT(tPar, TextCrc, 78);

inline constexpr int kParCacheSize = 64;
inline constexpr std::size_t kTextBufSize = 16384;
inline constexpr std::uint16_t kMaxTextLaenge = kTextBufSize - 1;
inline constexpr std::uint16_t kMaxMsgNummer = 65534;  // most messages of one kind

// 0 for "P", 1 for "A"; any other kind letter is run-time error 201.
int MsgKindIndex(char kind);
// The base path of a kind: the directory and "MSG-PERS" or "MSG-ALLG".
Text MsgBaseName(char kind);

// The open kind ("P", "A", or 0 when none), its two files and the cursor (the number of the
// current message, 0 before the first).
extern char& MsgArt;
extern RecFile& ParFile;
extern RecFile& DatFile;
extern std::uint16_t& ParCursor;
// One header for single reads.
extern tPar& ParBuf;
// One text: GetData puts it here with the character 26 behind it.
extern char (&TextBuf)[kTextBufSize];
// The last own serial given out, per kind (index MsgKindIndex); 0 = not yet known.
extern std::uint16_t (&LastSerial)[2];

// Opens the kind (closing the other one) or rewinds it; the cursor becomes 0. Missing files of an
// empty base are created; a file that cannot be opened ends the program with its I/O error.
void ResPar(char kind);
void CloseMsgBase();

// Walking the open kind. A returned reference stays valid until the next call of this module
// that reads headers; change such a record in place and write it with PutPar.
tPar* NextPar();
tPar* PrevPar();
bool ParOk(const tPar* p);
tPar* LastPar(char kind);
// mode "N": the message with number value; mode "D": the first message of day value or later.
tPar* GetParDir(char kind, char mode, std::uint16_t value);
// The message with number n, none when deleted.
tPar* GetPar(char kind, std::uint16_t n);
// The number of the message with that id, 0 when none.
std::uint16_t FindMsgId(char kind, const tMsgId& id);

// Writes the record at its number into the open kind. mode 1 sets MeldungOffen, 2 clears it,
// 0 leaves it. Committed unless KeepOpen.
void PutPar(tPar& rec, int mode);

void ClearTextBuf();
// Reads the text of the record into TextBuf (at most 16383 bytes, the character 26 behind) and
// returns it without the 26. The record is not changed. A text that lies (partly) beyond the end
// of the text file gives what is there.
std::string_view GetData(const tPar& rec);

// Stores a new message: text, then header, then index entry. Fatal 94 at the limit.
void PutData(char kind, tPar& rec, const char* text, std::uint16_t length);
// Stores a new message and links it into its thread.
void MsgEintragen(char kind, tPar& rec, const char* text, std::uint16_t length);
// Marks the message deleted and unlinks it from its thread. The record may be one this module
// handed out (ParBuf, the cache): it is copied first. A link that does not name a message of the
// base is dropped with a call-log line; nothing is written through it.
void MsgAustragen(char kind, tPar& rec);

// Tests: called by PutData after the text was committed (step 1) and after the header was
// written (step 2); a hook that throws stands for a crash at that point.
using PutDataHook = void (*)(int step);
extern PutDataHook& PutDataFault;

// The module initialisation (after the configuration, the base unit and the user file): the
// whole state from scratch, the index keys, the registered files, the exit procedure. DiskExit writes the message indexes
// back after an orderly end and closes the base.
void DiskInit();
void DiskExit(int code, bool orderly);

}  // namespace quor
