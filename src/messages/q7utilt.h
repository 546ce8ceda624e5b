// Small dialogue building blocks many parts share: the automatic personal message from the box
// (Notify), the date check and the date input with its short forms, the group picker, the saying
// of the day, a progress bar in text and the umlauts in the caller's character set.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cp437.h"

namespace quor {

// Stores a personal message from the sysops to the recipient (a name as the recipient check reads
// it). The text is lines[0..last] up to the first empty one. An unknown recipient stores nothing
// and leaves the reason in the call log.
void Notify(const Text& sender, const Text& subject, const std::vector<Text>& lines, int last,
            const Text& recipient);

// Checks a date of up to three parts ("." or "/" between; missing trailing parts are today's) and
// normalises it to DD.MM.YY.
bool DatumPruefen(Text& datum);
// Asks for a date (also a weekday word or days back as 0, -1 ...); empty when none was given.
void DatumEingeben(Text& datum, bool allowFuture);

// The caller names a group; true with the group read into AktGrup and its number in nr.
bool GruppeWaehlen(std::int16_t& nr, bool fileAreaMode);

// "Das Wort zum <weekday>:" and QSPRUCH.TXT.
void WortZumTag();

// A bar of 31 marks for a long operation.
void BalkenStart(const Text& label, std::uint16_t total);
void BalkenSchritt(std::uint16_t done);
void BalkenEnde();

// The umlauts in the caller's set (set 0: the two-letter forms).
Text UmlautText(const Text& text);
Text UmlautZeichen(char c);

// The module initialisation: announces the module and sets this layer's state afresh.
void UtiltInit();

}  // namespace quor
