// The archivers: the table of packers (entry 0 "no packer", eight built in, up to twenty in all),
// recognition of a file's archiver by its signature (also behind the program image of a
// self-extracting DOS program), the caller's choice of a packer, and the one external program
// PACKER that packs, unpacks and lists by the packer's letter. Unpacking goes through an empty
// folder of its own so that an archive's stored paths and links never reach beyond the target.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

struct tPacker {
  Text Ext;                  // at most 4, with its point: ".ZIP"
  char Select = 0;           // the letter; 0 or blank: entry not in use
  std::uint8_t IDoffset = 0; // where the signature lies in the examined block
  Text IDstring;             // at most 10: the signature bytes
  Text Name;                 // at most 12: the menu text with its hot key in parentheses
  double PackRate = 0;       // packed size relative to the unpacked size
  bool ShowOutput = false;   // the archiver's output goes to the caller
};

inline constexpr int kMaxPacker = 20;
inline constexpr std::uint8_t kKeinArchiv = 0, kArchivFehlt = 255;
inline constexpr std::size_t kSignaturBlock = 512;

extern tPacker (&Packers)[kMaxPacker + 1];
extern Text& PackerAuswahl;  // at most 255: "(Z)IP v1.1, ..., (K)ein Packer"

// Writes extern.cfg before each run of PACKER; nothing until the external programs exist.
using tExternCfgProc = void (*)();
extern tExternCfgProc& ExternCfgSchreiben;

// The packer for the caller: the stored preference unless the mode is 'N', else asked.
// 0 for "(K)ein Packer", -1 when the answer names none (ESC).
int PackerWahl(char mode);
// The first entry whose letter is this one (case counts); 255 when none or for 0.
std::uint8_t PackerIndex(char letter);
// The archiver of a file: its entry, 0 when none is recognised, 255 when it cannot be opened.
std::uint8_t ArchivTyp(const Text& path);
// Through PACKER; true when it started and ended with exit code 0.
bool PackerPacken(int index, const Text& archive, const Text& fileSpec);
bool PackerEntpacken(int index, const Text& archive, const Text& targetDir, const Text& fileSpec);
bool PackerListe(int index, const Text& archive, const Text& listFile);

// The module initialisation: the table from its defaults and the "Packer<n>." keys.
void PackerInit();

}  // namespace quor
