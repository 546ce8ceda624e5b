/*
 * Turns raw fuzz bytes into parts or script reads and gives the inputs one box folder to share.
 * The constructor picks that folder and ends in Clear(), which empties it and resets the path
 * mapping before pointing it at the folder again.
 */
#include "support/fuzzing.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/dospath.h"

namespace quor::fuzz {

std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size,
                                    std::string_view separator) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (;;) {
    std::size_t at = in.find(separator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(in.substr(0, at));
    in.remove_prefix(at + separator.size());
  }
  // The rest is added even when empty, so n separators give n + 1 parts and an empty input gives
  // one empty part.
  parts.emplace_back(in);
  return parts;
}

std::string Script::Bytes(std::size_t n) {
  std::size_t left = static_cast<std::size_t>(end_ - p_);
  // Keeps p_ from passing end_, whatever length the input asks for.
  if (n > left) n = left;
  std::string s(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  return s;
}

std::string Script::Line() {
  std::string s;
  while (!Done()) {
    char c = static_cast<char>(*p_++);
    if (c == '\n') break;
    s += c;
  }
  return s;
}

// In memory where the host has it: the store commits every write, and a disk would make each input
// wait for its syncs.
FuzzBox::FuzzBox() {
  char tmpl[] = "/dev/shm/quorfuzz-XXXXXX";
  if (const char* d = mkdtemp(tmpl)) {
    std::error_code ec;
    std::filesystem::remove(box_.dir, ec);
    box_.dir = std::string(d) + "/";
  }
  Clear();
}

void FuzzBox::Clear() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(box_.dir, ec))
    std::filesystem::remove_all(e.path(), ec);
  platform::ResetPaths();
  platform::SetBoxFolder(box_.dir);
}

}  // namespace quor::fuzz
