// The exchange's low-level module: its configuration keys (section "QuorTausch"), the text forms
// of exchange timestamps and message ids, the size limit of the outfile and the release of the
// exchange's two text buffers after a call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

inline constexpr std::int16_t kDupMaxGrenze = 5040;

// Configuration. BatchWorkPath itself belongs to the transfer layer, which requests it.
extern Text& TauschUpDownPath;  // the upload and the unpacking of the infile
extern Text& TauschIOPath;      // InFile.txt, OutFile.txt, LOG
extern Text& AsyncTauschPath;   // one folder per asynchronous user
extern bool& QTPaidOnly;
extern std::int16_t& DupMaxDefaultUser;
extern std::int16_t& DupMaxDefaultGate;
extern std::int16_t& PersDupMax;
extern std::int16_t& AllgDupMax;
extern bool& DirectTextInfile;
extern bool& QuorPMRealName;

// The outfile's size limit in characters (the command file sets it).
extern std::int32_t& OutFileMax;

// The exchange's two text buffers (infile, outfile); empty strings while not allocated.
extern std::string& TauschPuffer1;
extern std::string& TauschPuffer2;

// The drive number (A = 1) of BatchWorkPath.
std::uint8_t BatchWorkDrive();

// '19YYMMDDhhmm' and '19YYMMDDhhmmss': the first two digits always "19", the two-digit year of
// the day-number calendar behind them; days before 01.01.80 count as 01.01.80.
Text TauschZeitText(std::uint16_t tag, std::uint16_t minuten);
Text TauschZeitSekText(std::uint16_t tag, std::int32_t sekunden);
// A 12- or 14-digit timestamp (blanks around it allowed): valid only when writing it again gives
// the same digits.
bool TauschZeitLesen(const Text& text, std::uint16_t& tag, std::uint16_t& minuten);

// 'P' or 'A', the serial of the own id (or of the referenced one), "@" and the origin box's name.
Text MsgNummerText(const tPar& rec, bool bezug);
// An id made up for a message that has none: timestamp, ".", the number text transliterated and
// lower-cased, the network's domain.
Text MsgIdBilden(std::uint16_t tag, std::uint16_t minuten, const tPar& rec);
// The id of a stored message: its "MID" header line in the caller's umlaut set, else made up from
// the date of its first author line.
Text MsgIdText(const tPar& rec);

bool OutFileVoll();
void TauschPufferFrei();

// The module initialisation: the keys, the buffers not allocated. The call handling enters
// TauschPufferFrei into its after-call chain.
void TauLowInit();

}  // namespace quor
