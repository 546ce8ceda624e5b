// The call stack of the current place, as offsets from the load base (one per line, for addr2line).
#pragma once

#include <string>

namespace quor::platform {
std::string BacktraceText(int skip);
}
