#include "store/q7kopf.h"

#include <string_view>

#include "base/q7str.h"
#include "base/q7time.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

constexpr int kKeyMax = 20;
constexpr int kDatumMax = 20;
constexpr int kAbsenderMax = 128;
constexpr int kAdrTeilMax = 40;
constexpr std::size_t kAbsenderLesen = 80;  // bytes of a text read for its "Von" line
const Text kTrenner = " @ ";

// The slots that simply take the value of their line (a later line of the key replaces it).
struct tSlot {
  std::string_view key;
  Text tKopf::*slot;
};
constexpr tSlot kSlots[] = {
    {"BOX", &tKopf::Box},   {"GATE", &tKopf::Gate}, {"NAME", &tKopf::Name},
    {"WG.", &tKopf::Wg},    {"MIME", &tKopf::Mime}, {"ANTW", &tKopf::Antw},
    {"F-UP", &tKopf::FUp},  {"ABS.", &tKopf::Abs},  {"XREF", &tKopf::Xref},
};

Text OhneSpitzeKlammern(const Text& v) {
  if (v.size() >= 2 && v.front() == '<' && v.back() == '>') return Trim(v.substr(1, v.size() - 2));
  return v;
}

// The display name of a registered user, from the index alone.
Text UserName(std::int16_t n) {
  const tBenIdx* e = GetUserIdx(n);
  if (e == nullptr) return "User #" + IntToStr(n);
  if (e->Status == 'X') return "Gel. Benutzer";
  return NameCase(e->Vorname.str() + " " + e->Nachname.str());
}

bool HatAt(const Text& s) { return s.find('@') != Text::npos; }

}  // namespace

void ParseKopf(const char*& cursor, const char* end, tKopf& kopf) {
  kopf = tKopf{};
  bool vonDa = false, anDa = false, anGesehen = false, weitergegeben = false, datiert = false;
  const char* kopfEnde = cursor;
  if (cursor < end && *cursor == ctl::EofChar) ++cursor;
  for (;;) {
    // Every text of a walk passes here: the line is looked at in place, and only what is kept
    // is copied.
    const std::string_view line = NextTextLineView(cursor);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (line.empty()) kopfEnde = cursor;
      break;
    }
    Text key(TrimView(line.substr(0, std::min<std::size_t>(colon, kKeyMax))));
    UpCaseIn(key, static_cast<int>(key.size()));
    std::string_view rest = line.substr(colon + 1);
    Text datum;
    if (key.find("VON") != Text::npos && !rest.empty() && rest.back() == ')') {
      std::size_t p = rest.rfind('(');
      if (p != std::string_view::npos) {
        datum = Text(rest.substr(p, kDatumMax));
        rest = rest.substr(0, p);
      }
    }
    const Text value(TrimView(rest));
    kopfEnde = cursor;

    bool absender = false;
    if (key == "MID" || key == "RID") {
      (key == "MID" ? kopf.MID : kopf.RID) = OhneSpitzeKlammern(value);
    } else if (key == "AN") {
      anGesehen = true;
      if (!anDa) kopf.An = value;
      anDa = true;
    } else if (key == "VON" || key == "KOPIERT VON" || key == "WEITERGEGEBEN VON") {
      absender = true;
      if (key != "VON") weitergegeben = true;
      if (key != "WEITERGEGEBEN VON" && !vonDa) {
        kopf.Von = value;
        vonDa = true;
      }
    } else {
      for (const tSlot& s : kSlots)
        if (key == s.key) kopf.*s.slot = value;
    }
    if (absender && !datum.empty() && !datiert) {
      kopf.KopfTag = ParseDate(LeftStr(MidStr(datum, 6), 8));
      kopf.KopfMinuten = ParseHHMM(LeftStr(MidStr(datum, 15), 5));
      datiert = true;
    }
    // A forward carries its recipient and then a line or two of its own: not part of the text.
    if (weitergegeben && anGesehen) {
      if (!NextTextLine(cursor).empty()) NextTextLine(cursor);
      kopfEnde = cursor;
      weitergegeben = anGesehen = false;
    }
  }
  cursor = kopfEnde;
}

void GetVonAn(const char*& cursor, const char* end, Text& von, std::size_t vonMax, Text& an,
              std::size_t anMax) {
  tKopf k;
  ParseKopf(cursor, end, k);
  von = LeftStr(k.Von, static_cast<int>(vonMax));
  an = LeftStr(k.An, static_cast<int>(anMax));
}

Text AbsenderName(const tPar& rec) {
  if (rec.Autor > 0) return LeftStr(UserName(rec.Autor) + AtOwnBox, kAbsenderMax);
  // Only the start of the text is read, through a copy: the caller's record keeps its length.
  tPar kurz = rec;
  if (kurz.TextLaenge > kAbsenderLesen) kurz.TextLaenge = static_cast<std::uint16_t>(kAbsenderLesen);
  std::string_view text = GetData(kurz);
  const char* c = text.data();
  Text line = NextTextLine(c);
  if (line.find("Von") == Text::npos) return Text();
  std::size_t from = line.find(':');
  from = from == Text::npos ? 0 : from + 1;
  std::size_t to = line.find('(', from);
  if (to == Text::npos) to = line.size();
  return LeftStr(Trim(line.substr(from, to - from)), kAbsenderMax);
}

Text KurzAdresse(const Text& adresse, int n) {
  if (n < 0) n = 0;
  if (static_cast<int>(adresse.size()) <= n) return adresse;
  std::size_t at = adresse.find('@');
  if (at == Text::npos) return LeftStr(adresse, n);
  Text box = LeftStr(Trim(adresse.substr(at + 1)), kAdrTeilMax);
  Text name = Trim(adresse.substr(0, at));
  std::size_t blank = name.find(' ');
  if (blank == Text::npos) return LeftStr(name, n);
  Text first = LeftStr(name.substr(0, blank), kAdrTeilMax);
  Text last = LeftStr(name.substr(blank + 1), kAdrTeilMax);
  auto passt = [n](const Text& s, int extra = 0) { return static_cast<int>(s.size()) <= n + extra; };

  Text kandidat;
  if (UpCaseStr(first) == "SYSOP") {
    Text r = LeftStr(KurzAdresse(last + kTrenner + box, n - 6), kAdrTeilMax);
    if (HatAt(r) && passt(first + " " + r)) return first + " " + r;
    kandidat = HatAt(r) ? first + " " + r : name;
    last = r;
  } else {
    if (std::size_t b = box.find(' '); b != Text::npos) {
      box = Trim(box.substr(0, b));
      if (passt(name + kTrenner + box)) return name + kTrenner + box;
    }
    kandidat = first.substr(0, 1) + ". " + last + kTrenner + box;
    if (passt(kandidat)) return kandidat;
  }
  // A sysop's candidate may lack the box: a form that would not fit gives way to a shorter one.
  if (passt(kandidat, 3) && passt(last + kTrenner + box)) return last + kTrenner + box;
  if (passt(kandidat, 5) && passt(last + "@" + box)) return last + "@" + box;
  return LeftStr(last, n);
}

}  // namespace quor
