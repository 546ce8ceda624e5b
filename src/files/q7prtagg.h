// The tagging browser: for callers with a terminal emulation, the selected files of the current
// area page by page with a cursor; tagging fills the download list.
#pragma once

#include <cstdint>
#include <vector>

#include "files/q7prausw.h"

namespace quor {

struct tTaggHooks {
  // The selected files of the context in list order (their numbers); false when the list could
  // not be allocated. None: every file of the range that is not deleted.
  bool (*laden)(tAuswahl& a, std::vector<std::uint16_t>& nummern) = nullptr;
  // The help text on tagging; none: "not yet".
  void (*hilfe)() = nullptr;
};
extern tTaggHooks& TaggHooks;

// Runs the browser; true when files are tagged and the caller finished with F. download: the
// browser serves a download (the time check applies, a batch protocol is needed).
bool ProgTagg(tAuswahl& a, bool download);

void TaggInit();

}  // namespace quor
