#include "messages/q7quote.h"

#include <utility>

#include "base/q7str.h"
#include "store/q7kopf.h"
#include "store/q7netadr.h"

namespace quor {

namespace {

constexpr std::size_t kNamensTeil = 128;

// Already quoted with someone's initials: two letters and ">".
bool MitInitialen(const Text& l) {
  return l.size() >= 3 && IsLetter(static_cast<unsigned char>(l[0])) &&
         IsLetter(static_cast<unsigned char>(l[1])) && l[2] == '>';
}

}  // namespace

Text QuotePrefix(const Text& name) {
  Text first, rest, box;
  SplitAdr(name, first, kNamensTeil, rest, kNamensTeil, box, kNamensTeil);
  if (first.empty() || rest.empty()) return ">";
  Text p;
  p += static_cast<char>(UpCaseChar(static_cast<unsigned char>(first[0])));
  p += static_cast<char>(UpCaseChar(static_cast<unsigned char>(rest[0])));
  return p + "> ";
}

tQuote::tQuote(Text prefix, int width)
    : prefix_(std::move(prefix)),
      w_(width <= 0 ? 80 : static_cast<std::size_t>(width)),
      h_(w_ / 2) {}

void tQuote::QuoteZeile(Text line) {
  carry_.clear();
  if (line.size() >= w_ && line.find("  ") != Text::npos) {
    // Tables and indented blocks do not survive a break: the rest is dropped.
    line.resize(w_ - 1);
  } else if (line.size() >= w_) {
    // Positions count from 1: the character at k is line[k - 1].
    std::size_t k = w_;
    while (line[k - 1] != ' ' && line[k - 1] != '-' && k > h_) --k;
    if (k <= h_) k = w_;
    carry_ = line.substr(k);
    // A carry that already ends in a blank gets no second one: two blanks in a row would make
    // the next pass drop the rest of it.
    if (!carry_.empty() && carry_.back() != '-' && carry_.back() != ' ') carry_ += ' ';
    line.resize(line[k - 1] == ' ' ? k - 1 : k);
  }
  out_.push_back(line);
}

void tQuote::CarryAusgeben() {
  while (!carry_.empty()) QuoteZeile(prefix_ + carry_);
}

void tQuote::Zeile(const Text& line) {
  if (MitInitialen(line)) {
    CarryAusgeben();
    QuoteZeile(line);
    return;
  }
  if (!line.empty() && line[0] == '>') {
    CarryAusgeben();
    QuoteZeile(prefix_ + line);
    return;
  }
  Text l = line;
  if (!carry_.empty()) {
    if (l.empty()) {
      CarryAusgeben();
    } else {
      std::size_t lead = 0;
      while (lead < l.size() && l[lead] == ' ') ++lead;
      l.insert(lead, carry_);
    }
  }
  QuoteZeile(prefix_ + l);
  while (carry_.size() > w_) QuoteZeile(prefix_ + carry_);
}

std::vector<Text> tQuote::Ende() {
  CarryAusgeben();
  return std::move(out_);
}

std::vector<Text> QuoteLines(std::string_view text, bool publicSource, int width) {
  const char* c = text.data();
  tKopf kopf;
  ParseKopf(c, text.data() + text.size(), kopf);
  tQuote q(QuotePrefix(kopf.Name.empty() ? kopf.Von : kopf.Name), width);
  std::vector<Text> kopfZeile;
  if (publicSource && !kopf.Von.empty()) {
    Text s = kopf.Von;
    if (!kopf.Name.empty()) s += " (" + kopf.Name + ")";
    kopfZeile.push_back(s + " schreibt:");
  }
  const Text ende(1, ctl::EofChar);
  for (Text l = NextTextLine(c); l != ende; l = NextTextLine(c)) q.Zeile(l);
  std::vector<Text> r = q.Ende();
  r.insert(r.begin(), kopfZeile.begin(), kopfZeile.end());
  return r;
}

}  // namespace quor
