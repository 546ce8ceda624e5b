// The counting text device: the whole outfile of an exchange is written through it, so that the
// exchange always knows how many characters the outfile holds (line ends count as CR LF). The
// target file is buffered in a buffer the exchange hands over; an error while writing or closing
// is kept for the exchange to see, never raised in the middle of an output.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "base/textdev.h"

namespace quor {

inline constexpr std::size_t kTauschPufferGroesse = 64512;

extern Text& ZaehlName;          // the target file (at most 255)
extern std::int32_t& ZaehlBytes; // characters written since the assignment (or the open for appending)

// Names the target and the buffer, closing the device first when it is open; the count starts at
// 0. The device stays closed until ZaehlOeffnen.
void AssignZaehl(TextDev& t, const Text& name, std::string& puffer);
// 'w' creates the target empty; 'a' appends to it, counting what it already holds; 'r' is refused
// with error 12 (invalid access). The target is readable by the box's own account only.
bool ZaehlOeffnen(TextDev& t, char modus);
// Writes out the buffer and closes the target; the device no longer uses the buffer. False when
// any write or the close failed; the first error's DOS code is in ZaehlFehler.
bool ZaehlSchliessen(TextDev& t);
std::uint16_t ZaehlFehler();
std::int32_t ZaehlerStand();

// The module initialisation: the device's state afresh.
void ZaehlInit();

}  // namespace quor
