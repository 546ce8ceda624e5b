// The import of an infile: its blocks read line by line (commands into CMD, configuration texts of
// other boxes into BoxConfPath, messages), each message line checked and collected into the block
// state, which the block check (q7taublk) then validates and stores. Every finding goes to the LOG.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7kopf.h"

#include "messages/q7pers.h"

namespace quor {

// The tags of a message block; a tag's bit is its place in this text.
inline constexpr std::string_view kImpTags = "AWG->BK:VEIRONDYMTFSX=";
inline constexpr int kImpTagCount = 22;
inline constexpr int kMaxKZeilen = 10;
inline constexpr std::size_t kImpTextMax = 16000;
inline constexpr std::size_t kImpZeileMax = 255;

// The bit of a tag character; -1 for no tag.
int TagBit(char tag);
inline constexpr std::uint32_t TagMask(char tag) {
  return std::uint32_t{1} << kImpTags.find(tag);
}

// What the import needs of the call handling, of the personal-message module above it and of the
// upload announcements. Until they are installed the exchange is no guest exchange, new personal
// messages are not counted and the lines of an upload announcement are passed over.
struct tImportHooks {
  bool (*gastTausch)() = [] { return false; };
  void (*neuePMsWeniger)() = [] {};
  // Stores the forwarded ('W') or copied ('K') message as a new personal message; its number.
  // The personal messages' own; a test puts a recorder in its place.
  std::uint16_t (*msgWeitergeben)(char kind, const tPar& source, std::int16_t empfaenger,
                                  const Text& absender, const Text& an,
                                  const Text& kommentar) = MsgWeitergeben;
  // Reads an upload announcement from the line after its "#UPL" to the next block (ImpZeile on
  // the line beginning "#" when it returns).
  void (*uplBlock)() = nullptr;
};
extern tImportHooks& ImportHooks;

// The state of the message block being read, afresh at every block start.
struct tImpBlock {
  Text name;
  bool ok = true;
  std::uint32_t tags = 0;
  Text wert[kImpTagCount];          // the single values, by bit
  std::uint16_t eTag = 0, eMinuten = 0;
  int kAnzahl = 0;
  Text kEmpf[kMaxKZeilen];
  Text kKomm[kMaxKZeilen];
  std::int16_t kNr[kMaxKZeilen]{};
  std::string text;                 // the text lines, each ending in CR
  std::size_t textEnde = 0;         // behind the last non-empty line
  int leerZeilen = 3;
  bool textDa = false;
  bool zuLangGemeldet = false;
  tPar header{};
  // The referenced message (the block's name or its "-" line).
  char bezugArt = 0;
  tMsgId bezugId{};
  bool bezugDa = false;
  tPar bezug{};
  tKopf bezugKopf;
  std::int8_t verteilung = 0;

  bool Hat(char tag) const { return (tags & TagMask(tag)) != 0; }
  void Setze(char tag) { tags |= TagMask(tag); }
  void Loesche(char tag) { tags &= ~TagMask(tag); }
  Text& W(char tag) { return wert[static_cast<std::size_t>(TagBit(tag))]; }
};
extern tImpBlock& ImpBlock;

// A LOG line; with "?" it refuses the current block.
void ImpMeldung(const Text& zeile);
inline void Ablehnen(const Text& zeile) {
  ImpMeldung(zeile);
  ImpBlock.ok = false;
}

void ImportMitt();
void ImportFreigeben();

// The line readers of a message block, on the current line (ImpZeile).
extern Text& ImpZeile;
// The next line (ImpZeile; "#" at the end of the infile); false at the end.
bool ZeileLesen();
void ZeileKonvertieren(Text& s);
void TagZeile();
void EZeile();
void TextZeilen();
void KZeile();
void KommentarZeile();

// The module initialisation: the state afresh; the call handling enters ImportFreigeben into its
// after-call chain.
void TauImpInit();

}  // namespace quor
