// Quoting a message for a comment or a reply: the author's initials as the prefix, the
// "... schreibt:" line of a public message, and the body's lines quoted to the caller's line
// length, a long line broken at a blank or "-" with its rest carried into the next line.
#pragma once

#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace quor {

// "JM> " for an author "Jens Meier @ BOX"; ">" for a name of one part.
Text QuotePrefix(const Text& name);

// The lines of one quote at the line length width (80 for 0).
class tQuote {
 public:
  tQuote(Text prefix, int width);
  // One body line of the source.
  void Zeile(const Text& line);
  // The carry written out; the quoted lines.
  std::vector<Text> Ende();

  // The line as it goes to the file, the part that did not fit left as the carry.
  void QuoteZeile(Text line);

 private:
  void CarryAusgeben();
  Text prefix_;
  std::size_t w_, h_;
  Text carry_;
  std::vector<Text> out_;
};

// The quote file of a message text (the character 26 behind it, as GetData leaves it): for a
// public message with a sender the "schreibt:" line, then the body quoted with the initials of
// its "NAME" or "VON".
std::vector<Text> QuoteLines(std::string_view text, bool publicSource, int width);

}  // namespace quor
