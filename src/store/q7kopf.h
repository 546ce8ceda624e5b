// The header lines at the start of a message text ("Von: ...", "An: ...", "MID: <...>"): parsed
// into a tKopf with the cursor left at the body, the sender text of a message for lists and
// displays, and the shortening of a name-at-box address to a column.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

// The values of one text's header lines; a slot whose key did not occur stays empty.
struct tKopf {
  Text Von;     // first "VON" or "KOPIERT VON"
  Text An;      // first "AN"
  Text MID;     // without angle brackets
  Text RID;
  Text Box;
  Text Name;
  Text Wg;      // "WG."
  Text Gate;
  Text Mime;
  Text Abs;     // "ABS."
  Text FUp;     // "F-UP"
  Text Antw;
  Text Xref;
  std::uint16_t KopfTag = 0;      // day number of the first sender line's date, 0 without
  std::uint16_t KopfMinuten = 0;  // minutes of the day of that date
};

// Parses the header lines at the cursor; end points at the text's end mark (the character 26
// behind the text). The cursor is left at the first body line, or where it was without a header.
void ParseKopf(const char*& cursor, const char* end, tKopf& kopf);
// ParseKopf, then the sender and the recipient cut to their maximum lengths.
void GetVonAn(const char*& cursor, const char* end, Text& von, std::size_t vonMax, Text& an,
              std::size_t anMax);

// The sender text of a message, at most 128 characters: a registered author's name with
// AtOwnBox, otherwise the "Von" line at the start of its text (empty without one).
Text AbsenderName(const tPar& rec);

// The address shortened for a column of n characters (callers pass 6 or more).
Text KurzAdresse(const Text& adresse, int n);

}  // namespace quor
