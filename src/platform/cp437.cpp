/*
 * Converts between CP437 bytes and UTF-8 through the table in cp437_detail; control bytes pass
 * outward unchanged, and whatever has no CP437 byte comes in as '?'.
 */
#include "platform/cp437.h"

namespace quor {

const std::array<char32_t, 256> kCp437ToUnicode = [] {
  std::array<char32_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = cp437_detail::kTable[i];
  return t;
}();

// Three bytes are the longest form written, enough up to 0xFFFF: 0x2588 becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view cp) {
  std::string out;
  out.reserve(cp.size());
  for (unsigned char b : cp) {
    AppendUtf8(out, b < 0x20 || b == 0x7F ? b : kCp437ToUnicode[b]);
  }
  return out;
}

Text Utf8ToCp437(std::string_view utf8) {
  Text out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t before = i;
    char32_t c = cp437_detail::DecodeUtf8(utf8.data(), utf8.size(), i);
    if (c == 0xFFFFFFFF) {
      // A failed decode uses up one byte, so the loop advances and can resume at the next valid
      // sequence.
      i = before + 1;
      out += '?';
      continue;
    }
    int b = cp437_detail::FromUnicode(c);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

}  // namespace quor
