// The entry of an operation on the local status line, popped on every way out of it, an end of
// the call included.
#pragma once

#include <string_view>

#include "base/q7video.h"

namespace quor {

struct StatusHalter {
  explicit StatusHalter(std::string_view s) { PushStatus(s); }
  ~StatusHalter() { PopStatus(); }
  StatusHalter(const StatusHalter&) = delete;
  StatusHalter& operator=(const StatusHalter&) = delete;
};

}  // namespace quor
