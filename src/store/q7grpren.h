// Group names: the rule which names a group may take (CheckGrupName), the short file name of a
// group's directory (KurzName, GrupFileName), and the rename journal QGRUPPEN.REN, from which the
// exchange tells others which groups were renamed since their last contact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/cp437.h"
#include "base/records.h"

namespace quor {

// A point in time of the journal: day number and seconds since midnight, ordered by day, then
// seconds. Callers keep one in the same layout.
struct tRenStamp {
  le16 Tag;
  lei32 Sekunden;
};
QUOR_RECORD_SIZE(tRenStamp, 6);

struct tGrupRen {
  PStr<80> AlterName;
  PStr<80> NeuerName;
  Bool8 NurSysop;   // the group was secret: shown to sysops only
  le16 Tag;
  lei32 Sekunden;
  tRenStamp Stamp() const {
    tRenStamp s;
    s.Tag = Tag;
    s.Sekunden = Sekunden;
    return s;
  }
};
QUOR_RECORD_SIZE(tGrupRen, 169);
QUOR_FIELD_AT(tGrupRen, NeuerName, 81);
QUOR_FIELD_AT(tGrupRen, NurSysop, 162);
QUOR_FIELD_AT(tGrupRen, Tag, 163);
QUOR_FIELD_AT(tGrupRen, Sekunden, 165);

// Appends a rename stamped now, and never older than the last record of the journal: each record
// is newer than the one before, so a caller who keeps the stamp of the last rename seen misses
// none, even when the clock was set back.
void RenEintragen(const Text& oldName, const Text& newName, bool secret);
// The first record newer than the stamp that the caller may see (secret ones for sysops only);
// the journal stays open for NextRen. Nothing when there is none (the journal is closed).
std::optional<tGrupRen> FirstRenSince(const tRenStamp& since, bool sysop);
// The next record, without any test; nothing and the journal closed at its end.
std::optional<tGrupRen> NextRen();
// > 0 when a is newer than b, 0 when equal, < 0 when older; days compared as signed 16 bits.
std::int32_t RenStampCompare(const tRenStamp& a, const tRenStamp& b);

// True when the name may be a group's name; otherwise the refusal, cut to maxLen, in message.
bool CheckGrupName(const Text& name, Text& message, std::size_t maxLen);
// The name compressed to at most 10 characters.
Text KurzName(const Text& name);
// The directory name of a group: letters, digits and "_", at most 8 characters, a point and two
// more (the plain form of its name). Distinct groups never share one: a group that takes a name
// whose plain form another group holds gets its number as a three-digit extension instead
// ("CMPTRLLG.017", which no plain form can be), and keeps it until its own name changes; a
// rename of another group never moves it. A name that is no group's gets its plain form.
Text GrupFileName(const Text& name);
// The directory name group n has with that name, or would get if it took it (for a rename:
// the new directory before the new name is stored).
Text GrupFileName(std::int16_t n, const Text& name);
// The plain form of a name alone, and the numbered form of group n.
Text GrupPlainFileName(const Text& name);
Text GrupNumberedFileName(const Text& plain, std::int16_t n);

}  // namespace quor
