// Files that may hold a caller's secrets (exchange work files with passwords in commands or
// replies): readable and writable by the box's own account only.
#pragma once

#include "platform/cp437.h"

namespace quor::platform {

// Owner read and write, nothing for anybody else; false when the file is missing.
bool DosPrivate(const Text& name);

}  // namespace quor::platform
