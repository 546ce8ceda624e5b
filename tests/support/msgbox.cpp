/*
 * Fills the store with test data by calling its own procedures, so the records are laid out as the
 * store itself writes them. An account's reader set goes into the record with Reads before User
 * appends a copy of it, and a group's number from Group goes into its messages.
 */
#include "support/msgbox.h"

#include "store/q7msgidx.h"

namespace quor::test {

namespace {

tPar Kopf(std::int16_t g, const Text& subject, std::int16_t author, std::uint16_t day,
          std::uint16_t minute) {
  tPar rec{};
  rec.Art = 'A';
  rec.Empfaenger = g;
  rec.Zustand = 1;
  rec.Autor = author;
  rec.Tag = day;
  rec.Minuten = minute;
  rec.Betreff = subject;
  return rec;
}

// The number is read from the local copy after MsgEintragen has run on it. The length is passed in
// 16 bits, so a text must stay below 65536 bytes.
std::uint16_t Eintragen(tPar rec, const Text& text) {
  MsgEintragen('A', rec, text.data(), static_cast<std::uint16_t>(text.size()));
  return rec.Nummer;
}

}  // namespace

std::int16_t MsgBox::User(tBen b) { return AppendUser(b); }

void MsgBox::Reads(tBen& b, std::initializer_list<std::int16_t> groups) {
  for (std::int16_t g : groups) InclGrpSet(g, b.Leser);
}

std::int16_t MsgBox::Group(const Text& name, std::initializer_list<int> flags, std::int16_t chef) {
  std::int16_t n = FreeGrupNr();
  // AktGrup is shared with the store and may still hold another group; clearing it keeps that
  // group's flags out of this one. PutGrup gets only the number, so the fields must be set before
  // it.
  AktGrup = tGrup{};
  AktGrup.Name = name;
  AktGrup.Chef = chef;
  for (int f : flags) AktGrup.Flags[f] = true;
  PutGrup(n);
  CloseGrup();
  return n;
}

std::uint16_t MsgBox::Public(std::int16_t g, const Text& subject, const Text& text, std::int16_t author,
                             std::uint16_t day, std::uint16_t minute, std::uint16_t parent) {
  tPar rec = Kopf(g, subject, author, day, minute);
  rec.Vorgaenger = parent;
  return Eintragen(rec, text);
}

std::uint16_t MsgBox::PublicRef(std::int16_t g, const Text& subject, const Text& text,
                                std::int16_t author, std::uint16_t day, std::uint16_t minute,
                                tMsgId ref) {
  tPar rec = Kopf(g, subject, author, day, minute);
  rec.BezugId = ref;
  return Eintragen(rec, text);
}

void MsgBox::Delete(std::uint16_t n) {
  if (tPar* p = GetPar('A', n)) MsgAustragen('A', *p);
}

void MsgBox::Close() {
  CloseGrup();
  CloseUser();
  DiskExit(0, true);
}

}  // namespace quor::test
