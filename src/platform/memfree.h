// The free-memory and free-disk figures the program plans with: the largest block of memory it
// could still get, and the free bytes of a drive. The host's own figures unless a test sets them.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor::platform {

// The largest free memory block in bytes (the host's available memory, or the figure set).
std::int64_t LargestFreeBlock();
// Free bytes of the file system of a DOS path; -1 when it cannot be determined.
std::int64_t DriveFreeBytes(const Text& dosPath);
// The size in bytes of that file system; -1 when it cannot be determined.
std::int64_t DriveTotalBytes(const Text& dosPath);

// Tests: fixed figures in place of the host's; a negative memory figure or UseHostFigures
// returns to the host's.
void SetLargestFreeBlock(std::int64_t bytes);
void SetDriveFreeBytes(std::int64_t bytes, std::int64_t total = 0);
void UseHostFigures();

}  // namespace quor::platform
