/*
 * Decides whether an imported message repeats one the caller has already sent, and stores it if
 * not. Dupecheck fills the ring for the message's kind on first use, looks up entries with the
 * same fingerprint and confirms each against the stored message. A confirmed match refuses the
 * block; otherwise the message is stored and its fingerprint joins the ring, so later blocks are
 * checked against it too. Ring and index must always change together, which is why entries go in
 * through Eintragen alone.
 */
#include "exchange/q7taudup.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "exchange/q7tauimp.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "store/q7kopf.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

// A ring of fingerprints and, in step with it, the slots by their fingerprint, so that a new
// message is compared only with the entries that could match.
struct DupTab {
  std::uint16_t pos = 0;  // the slot written last, 1-based; 0 = not filled yet
  std::vector<tDupe> ring;
  std::unordered_multimap<std::uint64_t, std::uint16_t> slots;
};
struct DupState {
  DupTab tab[2];
};
DupState gDup;

// Packs four 16-bit fields into one 64-bit key. The cast of the recipient prevents sign extension:
// -1 becomes 0xFFFF instead of overwriting the other fields with ones. BezugId is not in the key,
// so equal keys still need Gleich.
std::uint64_t Schluessel(const tDupe& d) {
  return (std::uint64_t{d.BetreffCrc} << 48) | (std::uint64_t{d.Laenge} << 32) |
         (std::uint64_t{d.TextCrc} << 16) | static_cast<std::uint16_t>(d.Empfaenger.get());
}
bool Gleich(const tDupe& a, const tDupe& b) {
  return a.BetreffCrc == b.BetreffCrc && a.BezugId == b.BezugId && a.Laenge == b.Laenge &&
         a.TextCrc == b.TextCrc && a.Empfaenger == b.Empfaenger;
}

std::uint16_t BetreffCrc(const tPar& h) {
  std::uint16_t crc = 0;
  const Text b = h.Betreff.str();
  Crc16Update(crc, b.data(), b.size());
  return crc;
}

tDupe Fingerabdruck(const tPar& h) {
  tDupe d{};
  d.Nummer = h.Nummer;
  d.BetreffCrc = BetreffCrc(h);
  d.BezugId = h.BezugId;
  d.Laenge = h.TextLaenge;
  d.TextCrc = h.TextCrc;
  d.Empfaenger = h.Empfaenger;
  return d;
}

void Eintragen(DupTab& t, const tDupe& d) {
  if (t.ring.empty()) return;
  // Slots run from 1 to the ring's size and then start again at 1, so a full ring loses its oldest
  // entry.
  t.pos = static_cast<std::uint16_t>(t.pos >= t.ring.size() ? 1 : t.pos + 1);
  tDupe& alt = t.ring[t.pos - 1u];
  // Nummer 0 marks a slot never used. The index entry of an old one has to go while its
  // fingerprint is still there to form the key; several slots can share that key, so the slot
  // number picks the right one.
  if (alt.Nummer != 0) {
    auto [von, bis] = t.slots.equal_range(Schluessel(alt));
    for (auto it = von; it != bis; ++it)
      if (it->second == t.pos) {
        t.slots.erase(it);
        break;
      }
  }
  alt = d;
  t.slots.emplace(Schluessel(d), t.pos);
}

bool IstWochenSysop() { return AktUser->Nummer == QuorVar.WochenSysop.get(); }

// The caller's messages of the last seven days; body CRCs missing in old headers are made now.
void Fuellen(DupTab& t, char kind) {
  TxWriteLn(CallerText, Text("Dupecheck Init(") + kind + ")");
  const std::int16_t ich = AktUser->Nummer;
  const bool wochen = IstWochenSysop();
  // The lower bound of 1 keeps the unsigned day number from wrapping below zero.
  const std::uint16_t ab = TauschDatum > 7 ? static_cast<std::uint16_t>(TauschDatum - 7) : 1;
  ResPar(kind);
  for (tPar* p = GetParDir(kind, 'D', ab); p != nullptr; p = NextPar()) {
    if (!ParOk(p) || p->Art != kind) continue;
    // For the WochenSysop, messages with author -1 count as his own too.
    if (p->Autor != ich && !(wochen && p->Autor == -1)) continue;
    // 0 stands for a CRC not yet made. The result is written back, so the next fill need not read
    // this text again unless the CRC really is 0.
    if (p->TextCrc == 0) {
      tPar rec = *p;
      const std::string_view text = GetData(rec);
      std::uint16_t start = 0;
      rec.TextCrc = BodyCrc(text.data(), text.size(), start);
      rec.KopfLaenge = start;
      PutPar(rec, 0);
      Eintragen(t, Fingerabdruck(rec));
    } else {
      Eintragen(t, Fingerabdruck(*p));
    }
  }
}

Text UhrText(std::uint16_t minuten) {
  return ZeroPad2(minuten / 60) + ":" + ZeroPad2(minuten % 60);
}

// The stored message a fingerprint stands for, when its "AN" line is the new one's.
bool IstDupe(char kind, const tDupe& e, const Text& an, tPar& alt, tKopf& kopf) {
  const tPar* p = GetPar(kind, e.Nummer);
  if (p == nullptr) return false;
  alt = *p;
  const std::string_view text = GetData(alt);
  const char* cursor = text.data();
  kopf = tKopf{};
  ParseKopf(cursor, text.data() + text.size(), kopf);
  // The recipient line is not part of the fingerprint, so it is compared here. alt and kopf stay
  // filled for the caller's refusal message.
  return kopf.An == an;
}

}  // namespace

std::uint16_t BodyCrc(const char* text, std::size_t length, std::uint16_t& start) {
  const char* cursor = text;
  Text von, an;
  GetVonAn(cursor, text + length, von, kMaxText, an, kMaxText);
  start = static_cast<std::uint16_t>(cursor - text);
  std::uint16_t crc = 0;
  Crc16Update(crc, cursor, length - start);
  return crc;
}

void DupTabellenAnlegen() {
  gDup = DupState{};
  // At least one slot is created, because an empty ring means that the tables do not exist yet.
  gDup.tab[0].ring.assign(static_cast<std::size_t>(std::max<int>(PersDupMax, 1)), tDupe{});
  gDup.tab[1].ring.assign(static_cast<std::size_t>(std::max<int>(AllgDupMax, 1)), tDupe{});
}

void DupTabellenFrei() { gDup = DupState{}; }

void Dupecheck(char kind, tPar& header, std::string& text, const tPar* parent) {
  DupTab& t = gDup.tab[kind == 'A' ? 1 : 0];
  if (t.ring.empty()) DupTabellenAnlegen();
  // If the base holds no matching message, pos stays 0 and the next call scans again, until a
  // first message is entered.
  if (t.pos == 0) Fuellen(t, kind);
  // Taken before the end character is appended, so neither length nor CRC includes it; both ways
  // out cut the text back to this length.
  const std::uint16_t laenge = static_cast<std::uint16_t>(text.size());
  text.push_back(static_cast<char>(ctl::EofChar));

  const char* cursor = text.data();
  tKopf neu;
  ParseKopf(cursor, text.data() + laenge, neu);
  header.KopfLaenge = static_cast<std::uint16_t>(cursor - text.data());
  std::uint16_t crc = 0;
  Crc16Update(crc, cursor, laenge - header.KopfLaenge);
  header.TextCrc = crc;
  header.TextLaenge = laenge;
  tDupe d = Fingerabdruck(header);

  std::vector<std::uint16_t> kandidaten;
  auto [von, bis] = t.slots.equal_range(Schluessel(d));
  for (auto it = von; it != bis; ++it)
    if (Gleich(t.ring[it->second - 1u], d)) kandidaten.push_back(it->second);
  // The hash index promises no order among equal keys; sorting makes the lowest matching slot the
  // one reported.
  std::sort(kandidaten.begin(), kandidaten.end());
  for (std::uint16_t slot : kandidaten) {
    tPar alt;
    tKopf kopf;
    if (!IstDupe(kind, t.ring[slot - 1u], neu.An, alt, kopf)) continue;
    Ablehnen("?Dupe zu #" + MsgNummerText(alt, false) + " vom " + DateText(alt.Tag) + " " +
             UhrText(alt.Minuten));
    ImpMeldung("?=" + (kopf.MID.empty() ? MsgIdBilden(kopf.KopfTag, kopf.KopfMinuten, alt)
                                        : kopf.MID));
    text.resize(laenge);
    return;
  }
  if (kind == 'A') {
    header.Zustand = static_cast<char>(ImpBlock.verteilung);
    SetDistribution(&header, parent, text.data(), &LogText);
  }
  MsgEintragen(kind, header, text.data(), laenge);
  // The fingerprint was made before the message was stored, so its number is taken over from the
  // header only now.
  d.Nummer = header.Nummer;
  Eintragen(t, d);
  text.resize(laenge);
}

}  // namespace quor
