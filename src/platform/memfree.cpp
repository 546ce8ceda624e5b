#include "platform/memfree.h"

#include "platform/dosfile.h"

namespace quor::platform {

namespace {

struct FreeState {
  bool memSet = false;
  std::int64_t mem = 0;
  bool diskSet = false;
  std::int64_t disk = 0;
};

FreeState& St() {
  static FreeState s;
  return s;
}

}  // namespace

std::int64_t LargestFreeBlock() { return St().memSet ? St().mem : DosMaxAvail(); }

std::int64_t DriveFreeBytes(const Text& dosPath) {
  return St().diskSet ? St().disk : DosFreeSpace(dosPath);
}

void SetLargestFreeBlock(std::int64_t bytes) {
  St().memSet = bytes >= 0;
  St().mem = bytes;
}

void SetDriveFreeBytes(std::int64_t bytes) {
  St().diskSet = true;
  St().disk = bytes;
}

void UseHostFigures() { St() = FreeState{}; }

}  // namespace quor::platform
