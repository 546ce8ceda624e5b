// The file-area statistics: the disk usage of the areas with the free space of their drives, the
// distribution of the files over classes of downloads per month, and the file areas' version.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

void ProgStatistik();

// The pieces, for the tests.
// A number with a point every three digits, right-aligned in the width; "*" all over when a
// number of n digits would need more than n + n div 3 places.
Text PunktZahl(std::int64_t n, int width);
// The class 1..20 of a downloads-per-month figure.
int DpmKlasse(double dpm);

}  // namespace quor
