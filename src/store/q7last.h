// The load files of the box: busy and off-line seconds per hour of the last 32 days, and the stamp
// of the last stop. The call end writes them, the statistics read them.
#pragma once

#include "base/records.h"

namespace quor {

// QUORLAST.UNG: seconds per hour in which a caller was connected. Row r is the day r days before
// the running day; only row 0 is written here (shifting the rows and the day totals belong to the
// box's maintenance outside the program).
struct tAuslastung {
  lei16 Stunden[32][24];  // each at most 3600
  Real48 Summe[32];       // running total at the end of each day
  Reserved<128> res1728;
};
QUOR_RECORD_SIZE(tAuslastung, 1856);
QUOR_FIELD_AT(tAuslastung, Summe, 1536);
QUOR_FIELD_AT(tAuslastung, res1728, 1728);

// QUORLAST.OFF: seconds per hour during which the program did not run; rows as above.
struct tOfflineZeit {
  lei16 Stunden[32][24];
};
QUOR_RECORD_SIZE(tOfflineZeit, 1536);

// QOFFLINE.TIM: when the program stopped.
struct tOfflineStempel {
  lei32 Sekunden;  // seconds since midnight
  le16 ExitCode;   // not read back
};
QUOR_RECORD_SIZE(tOfflineStempel, 6);
QUOR_FIELD_AT(tOfflineStempel, ExitCode, 4);

}  // namespace quor
