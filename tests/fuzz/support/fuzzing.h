// The frame every fuzz harness shares: splitting an input into parts, reading it as a script, a
// box folder that starts empty for every input, and the rule that the program's own ends (a fatal
// error, an orderly end, the jump back to the restart point) are outcomes, not crashes. Anything
// else that escapes, and every sanitizer report, is a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/q7fatal.h"
#include "support/harness.h"

namespace quor::fuzz {

// The separator between the parts of an input that holds several files or sections.
inline constexpr std::string_view kPartSeparator = "\n=====\n";

// The input cut at every separator; an input without one is one part.
std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size,
                                    std::string_view separator = kPartSeparator);

// Reads an input from the front; past its end every read gives zero bytes.
class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool Done() const { return p_ >= end_; }
  std::uint8_t Byte() { return Done() ? 0 : *p_++; }
  std::uint16_t Word() {
    std::uint8_t lo = Byte();
    return static_cast<std::uint16_t>(lo | Byte() << 8);
  }
  // Up to n bytes.
  std::string Bytes(std::size_t n);
  // The bytes up to the next line end (not included) or the end.
  std::string Line();

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// A box folder for the whole run, emptied for every input; the DOS drives map to it.
class FuzzBox {
 public:
  FuzzBox();
  // Empties the folder and points the path mapping at it again.
  void Clear();
  const test::TempBox& box() const { return box_; }
  void Write(const std::string& rel, const std::string& bytes) const { box_.Write(rel, bytes); }

 private:
  test::TempBox box_;
};

// Runs f; the program's own ends are swallowed, their kind returned (0 none, 1 fatal error,
// 2 orderly end, 3 restart).
template <typename F>
int Guarded(F&& f) {
  try {
    f();
  } catch (const FatalError&) {
    return 1;
  } catch (const ProgramEnd&) {
    return 2;
  } catch (const RestartCall&) {
    return 3;
  }
  return 0;
}

}  // namespace quor::fuzz
