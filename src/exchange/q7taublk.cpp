/*
 * Checks one block of an exchange infile and carries it out, with the block held in the global
 * ImpBlock. BlockPruefen has to run first: it tests and normalises the lines and resolves the
 * message the block refers to. BlockAusfuehren then compares the set of lines with the permitted
 * patterns and stores, answers, deletes, forwards or marks a message. MittSpeichern builds the
 * header text of a new message and hands it to Dupecheck. A refusal is followed by tests of the
 * block's ok flag, which skip the remaining steps. The names given to messages are kept across
 * blocks, so a later block can refer to an earlier message.
 */
#include "exchange/q7taublk.h"

#include <unordered_map>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "exchange/q7taudup.h"
#include "exchange/q7tauimp.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "messages/q7empf.h"
#include "messages/q7msgein.h"
#include "store/q7grplo.h"
#include "store/q7kopf.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

// State that outlives a single block, in contrast to the lines of the block in ImpBlock.
struct BlkState {
  // Keyed by the name the partner gave the message. The entry holds kind and id, not a record, so
  // the message is looked up again at each use.
  std::unordered_map<Text, tTempId> tempIds;
  // The names and Fachtitel of the users named so far: the user file is read once per user.
  std::unordered_map<std::int16_t, std::pair<Text, Text>> titel;
};
BlkState gBlk;

// Covers the header lines with their separators and the closing empty line. The refusal text in
// MittSpeichern spells out the same number, so both must change together.
constexpr std::size_t kKopfMax = 1024;
// Lines that may accompany a stored message without changing which kind of block it is.
// BlockAusfuehren masks them out before it compares, so a new optional line has to be added here
// or its block is refused.
constexpr std::uint32_t kO = TagMask('E') | TagMask('I') | TagMask('R') | TagMask('O') |
                             TagMask('N') | TagMask('Y') | TagMask('M') | TagMask('T') |
                             TagMask('F') | TagMask('S') | TagMask('X') | TagMask('=');

tImpBlock& B() { return ImpBlock; }
Text Q(const Text& s) { return "\"" + s + "\""; }
std::int16_t Ich() { return AktUser->Nummer; }
// True when the caller is this week's sysop; messages from or to number -1 then count as the
// caller's own.
bool Wochen() { return AktUser->Nummer == QuorVar.WochenSysop.get(); }
// True for a gate as well as for a box, that is, for every partner other than a plain user.
bool Netz() { return TauschPartnerArt != kPartnerUser; }
// Minutes since midnight as a clock time: 125 gives 2 and 5, so "02:05".
Text Uhr(std::uint16_t m) { return ZeroPad2(m / 60) + ":" + ZeroPad2(m % 60); }

// Builds a set of bits, so the order of the letters does not matter.
std::uint32_t Maske(std::string_view tags) {
  std::uint32_t m = 0;
  for (char c : tags) m |= TagMask(c);
  return m;
}

// The id a stored message carries: its "MID" line, else made up from its author line's date.
Text GespeicherteId(const tPar& rec) {
  const std::string_view text = GetData(rec);
  const char* cursor = text.data();
  tKopf kopf;
  ParseKopf(cursor, text.data() + text.size(), kopf);
  if (!kopf.MID.empty()) return kopf.MID;
  return MsgIdBilden(kopf.KopfTag, kopf.KopfMinuten, rec);
}

// "P17@BOX": the kind, the serial and a known box; false when it is no legal one.
bool InterneNummerLesen(const Text& t, char& art, tMsgId& id) {
  // "P17@BOX" splits at position 3 into the serial "17" and the box name. The results are written
  // only after the last test, so a failure leaves the caller's variables as they were.
  const std::size_t at = t.find('@');
  if (at == Text::npos || (t[0] != 'P' && t[0] != 'A')) return false;
  const Text serial = t.substr(1, at - 1);
  std::int32_t n = 0;
  // The upper bound is what the 16-bit serial can hold; an empty serial, as in "P@BOX", fails here
  // too.
  if (serial.empty() || !AllDigits(serial) || !ParseNumber(serial, n) || n < 1 || n > 65535)
    return false;
  Text box = t.substr(at + 1);
  const int nr = box.empty() ? 0 : BoxNummer(box, kMaxText);
  if (nr <= 0) return false;
  art = t[0];
  id.Serial = static_cast<std::uint16_t>(n);
  id.Box = static_cast<std::uint8_t>(nr);
  return true;
}

// Gives up the thread link but keeps the id of the message meant, so the new message still records
// what it refers to.
void KetteLoesen() {
  B().Loesche('-');
  B().header.BezugId = B().bezugId;
}

// Prefers the full subject line of the referenced message, because the subject field holds a
// shortened form when the subject was longer than 30 characters.
Text BetreffVomBezug() {
  return B().bezugKopf.Wg.empty() ? B().bezug.Betreff.str() : B().bezugKopf.Wg;
}
// A subject of the block's own wins; otherwise the flag is set along with the text, so later tests
// see a W line.
void BetreffErben() {
  if (B().Hat('W')) return;
  B().W('W') = BetreffVomBezug();
  B().Setze('W');
}

// Stamps the new state with the time of the E line or, without one, that of the exchange, and
// writes the record back.
void StatusSetzen(tPar& rec, char zustand) {
  // Must be read before the state is overwritten. The count of new messages drops only when this
  // one was new and addressed to the caller.
  const bool neu = rec.Zustand == 'N';
  rec.Zustand = zustand;
  rec.ZustandTag = B().Hat('E') ? B().eTag : TauschDatum;
  rec.ZustandZeit = B().Hat('E') ? B().eMinuten : TauschZeit;
  PutPar(rec, 1);
  if (neu && rec.Empfaenger == Ich()) ImportHooks.neuePMsWeniger();
}

// The referenced message read again: storing may have changed its thread links.
tPar* BezugNeu() {
  // Uses the number in b.bezug, so it may be called only once a reference is resolved. The result
  // can be null, and each caller tests for that.
  ResPar(B().bezugArt);
  return GetPar(B().bezugArt, B().bezug.Nummer);
}

// Passes a message on to copy recipient k, whose number, name and comment stand in three parallel
// arrays. A result of 0 means that no copy was stored, and then none is reported.
void KopieMachen(char kind, const tPar& quelle, int k, const Text& absender) {
  const std::uint16_t n = ImportHooks.msgWeitergeben(
      kind, quelle, B().kNr[k], absender, B().kEmpf[k], B().kKomm[k]);
  if (n == 0) return;
  ResPar('P');
  if (const tPar* p = GetPar('P', n)) GespeichertMelden(*p);
}

// A user's name in name case and his Fachtitel (empty without one).
const std::pair<Text, Text>& Fachtitel(std::int16_t nr) {
  // A user without a record is cached as an empty pair as well, so the file is not asked again.
  // The reference stays valid through later insertions, until TempIdsLeeren or TempIdsFrei empties
  // the map.
  auto it = gBlk.titel.find(nr);
  if (it != gBlk.titel.end()) return it->second;
  std::pair<Text, Text> v;
  if (const tBen* u = GetULD(nr))
    v = {NameCase(u->Vorname.str()) + " " + NameCase(u->Nachname.str()), u->Fachtitel.str()};
  return gBlk.titel.emplace(nr, std::move(v)).first->second;
}

// Lists the lines present in bit order, each padded to two places, so A and W give "? A W". It
// shows the set as BlockPruefen left it.
void NichtErlaubt() {
  const std::uint32_t s = B().tags;
  Text zeile = "?";
  for (int i = 0; i < kImpTagCount; ++i)
    if ((s & (1u << i)) != 0) zeile += PadLeft(Text(1, kImpTags[static_cast<std::size_t>(i)]), 2);
  if ((s & TagMask(':')) == 0) zeile += ", keine \":\"-Zeile(n)";
  Ablehnen("?Nicht erlaubte Kombination von Zeilen:");
  ImpMeldung(zeile);
}

}  // namespace

void TempIdsLeeren() {
  gBlk.tempIds.clear();
  gBlk.titel.clear();
}
// Replaces the whole state instead of clearing it, which also gives up the memory that clear may
// keep.
void TempIdsFrei() { gBlk = BlkState{}; }

void TempIdEintragen(const Text& name, char art, const tMsgId& id) {
  // A name entered again takes the new message; VerweisAufloesen refuses a repeated name before it
  // gets this far.
  gBlk.tempIds.insert_or_assign(name, tTempId{name, art, id});
}

// The pointer leads into the map and holds until the entry is removed; null means the name is
// unknown.
const tTempId* TempIdSuchen(const Text& name) {
  auto it = gBlk.tempIds.find(name);
  return it == gBlk.tempIds.end() ? nullptr : &it->second;
}

void EmpfaengerPruefen(Text& name, std::int16_t& nummer, bool anyAddress) {
  // Cleared first, because a text found here after a successful check is passed on as a warning,
  // and an old one would be reported again.
  CheckNameFehler.clear();
  nummer = CheckName(name, true, false, false, anyAddress);
  if (nummer == 0) {
    Ablehnen("?" + CheckNameFehler);
    return;
  }
  if (!CheckNameFehler.empty()) ImpMeldung("!" + CheckNameFehler);
  // Only a positive number is looked up in the user file; a negative one is accepted without a
  // greeting.
  if (nummer > 0) {
    if (nummer == Ich()) {
      ImpMeldung("!Selbstgespräche sind ein Zeichen psychischer Labilität!"_cp);
    } else if (const auto& [name, titel] = Fachtitel(nummer); !titel.empty()) {
      // The name here is the cached one of the user and hides the parameter of the same name
      // within this branch.
      ImpMeldung("!" + name + " : " + titel);
    }
  }
  name = EmpfaengerName;
}

// Demands the author and date lines from a net partner; a block with a B line needs only the date.
// It then refuses an author address that leads to this box.
void VEPflicht() {
  tImpBlock& b = B();
  if (b.Hat('B')) {
    if (!b.Hat('E')) Ablehnen("?Muß E-Zeile haben"_cp);
  } else if (!b.Hat('V') || !b.Hat('E')) {
    Ablehnen("?Muß V- und E-Zeile haben"_cp);
  }
  if (!b.ok || !b.Hat('V')) return;
  // An author of this box would be posted as one of its own users.
  Text first, rest, box;
  SplitAdr(b.W('V'), first, kMaxText, rest, kMaxText, box, kMaxText);
  if (!box.empty()) {
    std::int16_t gate = 0;
    bool domain = false;
    // Only an address that ends here directly is refused; one that goes on through a gate has a
    // gate number other than 0 and passes.
    if (RouteAdr(box, kMaxText, gate, domain) == OwnBoxNr && gate == 0) {
      Ablehnen("?Absender dieser Box nicht erlaubt");
      return;
    }
  }
  // V is not among the optional lines, so its flag has to go for the patterns to match.
  // MittSpeichern still reads its text for the author line, so only the flag may be cleared.
  if (b.Hat('E')) b.Loesche('V');
}

// With declares set, the text names a new message and must not be known yet. Otherwise it must
// lead to a message the caller may use in the way the two other flags ask. Only full success sets
// bezugDa; a dropped link leaves it false without a refusal.
void VerweisAufloesen(const Text& text, bool mustBeOwn, bool mustBeToCaller, bool declares) {
  tImpBlock& b = B();
  b.bezugDa = false;
  char art = 0;
  tMsgId id{};
  // A capital letter followed by a digit marks an internal number, so "P17@BOX" is one and
  // "Brief1" is a temporary name. "X5" counts as internal too and is then refused, because only P
  // and A are legal kinds.
  const bool intern = text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' && IsDigit(text[1]);
  if (intern) {
    if (!InterneNummerLesen(text, art, id)) {
      Ablehnen("?" + Q(text) + " ist keine legale QUOR-interne Nummer");
      return;
    }
    // The kind contradicts the addressee. Only the link is dropped, and the message itself can
    // still be stored.
    if (art == 'A' && b.Hat('A')) {
      ImpMeldung("!" + Q(text) + " ist keine legale persönliche QUOR-interne Nummer"_cp);
      b.Loesche('-');
      return;
    }
    if (art == 'P' && b.Hat('G')) {
      ImpMeldung("!" + Q(text) + " ist keine legale öffentliche QUOR-interne Nummer"_cp);
      b.Loesche('-');
      return;
    }
  } else {
    const tTempId* t = TempIdSuchen(text);
    if (t == nullptr) {
      if (!declares) Ablehnen("?" + Q(text) + " ist nicht definiert");
      return;
    }
    if (declares) {
      Ablehnen("?Mitteilung " + Q(text) + " schon eingegeben");
      return;
    }
    art = t->art;
    id = t->id;
  }
  // Set before the lookup, since KetteLoesen copies this id when the message is not found.
  b.bezugArt = art;
  b.bezugId = id;
  const std::uint16_t n = FindMsgId(art, id);
  const tPar* p = n != 0 ? GetPar(art, n) : nullptr;
  if (declares) {
    if (p != nullptr) {
      Ablehnen("?Mitteilung " + Q(text) + " schon da");
    } else if (!Netz() || id.Box == OwnBoxNr) {
      // A serial of this box is given out here only: taken now, a later message would share it.
      Ablehnen("?keine legale temporäre MsgId"_cp);
    } else {
      // A net partner may bring an id that another box has given; the new message keeps it.
      b.header.MsgId = id;
    }
    return;
  }
  if (p == nullptr) {
    // With an addressee or a group the message can stand without its link, so a warning is enough.
    // Without either it has nowhere to go and is refused.
    if (b.Hat('A') || b.Hat('G')) {
      ImpMeldung("!Mitteilung " + Q(text) + " nicht gefunden, Verkettung wird ignoriert.");
      KetteLoesen();
    } else {
      Ablehnen("?Mitteilung " + Q(text) + " nicht gefunden.");
    }
    return;
  }
  const tPar bezug = *p;
  const std::int16_t ich = Ich();
  if (art == 'A') {
    const std::int16_t g = bezug.Empfaenger;
    // The named group wins over the link. An R line made from the stored id keeps the reference
    // visible in the text.
    if (b.Hat('G') && !SameName(b.W('G'), GrupName(g))) {
      ImpMeldung("!Gruppe " + Q(b.W('G')) + " <> verkettete Gruppe " + Q(GrupName(g)));
      KetteLoesen();
      if (!b.Hat('R')) {
        b.W('R') = GespeicherteId(bezug);
        b.Setze('R');
      }
      return;
    }
    if (g > 0 && MsgEinHooks.neulingSperre()) {
      Ablehnen("?Schreibzugriff für Neulinge nicht gestattet"_cp);
      return;
    }
    // Access level 2 is enough to refer to a message; BlockAusfuehren asks for level 3 before it
    // writes. The answer speaks of a message not found, not of missing access.
    if (!GrupAccess(*AktUser, g, 2)) {
      Ablehnen("?Mitteilung " + Q(text) + " nicht gefunden");
      return;
    }
    if (mustBeOwn && bezug.Autor != ich && !DialogHooks.istSysop() &&
        !(bezug.Autor == -1 && Wochen())) {
      Ablehnen("?Diese Mitteilung ist nicht von Ihnen");
      return;
    }
  } else {
    auto meins = [&](std::int16_t nr) { return nr == ich || (nr == -1 && Wochen()); };
    // A personal message is open only to its author and its addressee. Unlike in a group, being
    // sysop makes no exception here.
    if (!meins(bezug.Autor) && !meins(bezug.Empfaenger)) {
      Ablehnen("?Mitteilung " + Q(text) + " nicht gefunden");
      return;
    }
    if (mustBeOwn && !meins(bezug.Autor)) {
      Ablehnen("?Diese Mitteilung ist nicht von Ihnen");
      return;
    }
    if (mustBeToCaller && !meins(bezug.Empfaenger)) {
      Ablehnen("?Diese Mitteilung ist nicht an Sie");
      return;
    }
  }
  b.bezug = bezug;
  b.bezugDa = true;
  const std::string_view t = GetData(bezug);
  const char* cursor = t.data();
  // The parsed header later supplies the subject, the sender and the id for a reply.
  ParseKopf(cursor, t.data() + t.size(), b.bezugKopf);
}

// Tests the block from the outside in: partner rules, addressee, group, distribution, then the
// references, and last the copies and the format of single lines. Nothing is stored here, so a
// refusal at any point leaves the message base alone.
void BlockPruefen() {
  tImpBlock& b = B();
  if (!b.ok) return;
  if (!Netz()) {
    if (b.Hat('I') || b.Hat('O') || b.Hat('N')) Ablehnen("?I/O/N nicht erlaubt");
  } else {
    VEPflicht();
  }
  if (b.ok && b.Hat('A')) {
    std::int16_t nr = 0;
    EmpfaengerPruefen(b.W('A'), nr, false);
    b.header.Empfaenger = nr;
  }
  if (b.ok && b.Hat('G')) {
    // Only a negative result means unknown; 0 is a valid group.
    const std::int16_t g = FindGrup(b.W('G'));
    if (g < 0) {
      Ablehnen("?Gruppe " + Q(b.W('G')) + " nicht gefunden");
    } else {
      b.header.Empfaenger = g;
      if (g != OeffGrup && MsgEinHooks.neulingSperre())
        Ablehnen("?Schreibzugriff für Neulinge nicht gestattet"_cp);
    }
  }
  if (b.ok && b.Hat('D')) {
    const Text& d = b.W('D');
    // The position in "LQN" plus one becomes the distribution: L gives 1, Q gives 2, N gives 3.
    // The length is tested first, so an empty or longer value is refused.
    const std::size_t p = d.size() == 1 ? Text("LQN").find(d[0]) : Text::npos;
    if (p == Text::npos)
      Ablehnen("?" + Q("D" + d) + " illegal, nur L/Q/N erlaubt");
    else
      b.verteilung = static_cast<std::int8_t>(p + 1);
  }
  if (b.ok && b.Hat('Y') && TauschPartnerArt != kPartnerBox) Ablehnen("?Y nicht erlaubt");
  if (!b.ok) return;
  if (b.Hat('B')) {
    const Text& v = b.W('B');
    const Text erlaubt = Netz() ? "ZATYGWKX" : "ZGWKX";
    if (v.size() != 1 || erlaubt.find(v[0]) == Text::npos) {
      Ablehnen("?" + Q("B" + v) + " illegal, nur " +
               (Netz() ? Text("Z/A/T/Y/G/W/K/X") : Text("Z/G/W/K/X")) + " erlaubt");
      return;
    }
    // Deleting needs the caller's own message, and Z, A, Y and G need one addressed to the caller.
    // T, W and K ask only that the caller is one of the two parties.
    VerweisAufloesen(b.name, v[0] == 'X', Text("ZAYG").find(v[0]) != Text::npos, false);
    if (b.ok && b.bezugDa && b.bezugArt == 'A' && v[0] != 'X')
      Ablehnen("?" + Q("B" + v) + " nur für persönliche Mitteilungen erlaubt"_cp);
  } else {
    // Without a B line the block brings a new message, so its name is declared here and not looked
    // up.
    VerweisAufloesen(b.name, false, false, true);
  }
  if (b.ok && b.Hat('-')) VerweisAufloesen(b.W('-'), false, true, false);
  if (!b.ok) return;
  // The link survives only if the addressee is the sender of the linked message or its reply
  // address. Otherwise it is dropped, but bezugDa stays set, so the subject can still be taken
  // over.
  if (b.Hat('A') && b.Hat('-') && b.bezugDa && !SameName(b.W('A'), b.bezugKopf.Von) &&
      !SameName(b.W('A'), b.bezugKopf.Antw)) {
    ImpMeldung("!Adressat widerspricht Verkettung: Verkettung ignoriert");
    b.Loesche('-');
    BetreffErben();
  }
  if (b.Hat('-') && b.bezugDa && !b.Hat('R')) {
    b.W('R') = b.bezugKopf.MID.empty()
                   ? MsgIdBilden(b.bezugKopf.KopfTag, b.bezugKopf.KopfMinuten, b.bezug)
                   : b.bezugKopf.MID;
    b.Setze('R');
  }
  b.text.resize(b.textEnde);
  // All copy recipients are checked before anything is stored, so a wrong name cannot leave the
  // message delivered to only some of them.
  for (int k = 0; k < b.kAnzahl && b.ok; ++k) EmpfaengerPruefen(b.kEmpf[k], b.kNr[k], false);
  for (int k = 0; k < b.kAnzahl && b.ok; ++k)
    if (b.kKomm[k].size() > 79) Ablehnen("?Zeile zu lang, maximal 79");
  // The copies are held in their own arrays by now. The patterns in BlockAusfuehren do not know
  // this line and would refuse the block if its flag stayed.
  b.Loesche('>');
  if (!b.ok) return;
  // Ids are brought into angle brackets: "a@b" becomes "<a@b>", and one already bracketed stays.
  // GespeichertMelden cuts off one character at each end and relies on this.
  for (char tag : {'I', 'R'}) {
    Text& v = b.W(tag);
    if (b.Hat(tag) && !(v.size() >= 2 && v.front() == '<' && v.back() == '>')) v = "<" + v + ">";
  }
  if (b.Hat('X')) {
    Text& x = b.W('X');
    x = UpCaseStr(x);
    if (!Netz()) {
      ImpMeldung("!X-Zeile: R-Flag nur für Gates erlaubt."_cp);
    } else {
      const std::size_t r = x.find('R');
      // "R-" sets the flag to 1 and "R+" sets it to 0; an R at the very end changes nothing.
      if (r != Text::npos && r + 1 < x.size()) b.header.RFlag = x[r + 1] == '-' ? 1 : 0;
    }
  }
  const bool persoenlich =
      !b.Hat('G') && (b.Hat('A') || (b.Hat('-') && b.bezugDa && b.bezugArt == 'P'));
  if (b.Hat('F') && persoenlich) {
    ImpMeldung("!FollowUp bei persönlicher Nachricht ignoriert."_cp);
    b.Loesche('F');
  }
}

// Picks the action by comparing the set of lines, less the optional ones, with exact patterns. Any
// line left over makes each comparison fail, and the block ends in NichtErlaubt.
void BlockAusfuehren() {
  tImpBlock& b = B();
  if (!b.ok) return;
  // A snapshot, so a subject added further down does not affect which pattern matches.
  const std::uint32_t s = b.tags;
  const char bv = b.Hat('B') && !b.W('B').empty() ? b.W('B')[0] : 0;
  auto ohne = [&](std::string_view weg) { return s & ~Maske(weg); };
  // A new personal message. A block with A, W, E and text loses W to the first mask and E to the
  // second, which leaves exactly "A:".
  if ((ohne("WK") & ~kO) == Maske("A:")) {
    b.header.Autor = Ich();
    if (!b.Hat('W')) {
      b.W('W') = "(nicht vorhanden)";
      b.Setze('W');
    }
    MittSpeichern('P', false);
  } else if ((ohne("AWK") & ~kO) == Maske("-:") && b.bezugDa && b.bezugArt == 'P') {
    const tPar& z = b.bezug;
    // A reply to a message that went to a number of 0 or below is sent under that number;
    // otherwise the caller is the author.
    b.header.Autor = z.Empfaenger <= 0 ? z.Empfaenger.get() : Ich();
    // Such an author is reached only by address, so the sender line is checked again, this time
    // with any address allowed.
    if (z.Autor <= -2) {
      Text von = b.bezugKopf.Von;
      std::int16_t nr = 0;
      EmpfaengerPruefen(von, nr, true);
      if (!b.ok) return;
      b.header.Empfaenger = nr;
    } else {
      b.header.Empfaenger = z.Autor;
    }
    BetreffErben();
    MittSpeichern('P', true);
    if (b.ok)
      if (tPar* p = BezugNeu()) {
        // The fresh record holds the links that storing has just written; saving the older copy in
        // b.bezug would undo them. The state changes only after the reply was stored.
        tPar rec = *p;
        StatusSetzen(rec, 'B');
      }
  } else if ((ohne("WGD") & ~kO) == Maske("-:") && b.bezugDa && b.bezugArt == 'A') {
    // The group comes from the message answered. Group 0 needs no access check for a reply.
    const std::int16_t g = b.bezug.Empfaenger;
    if (g != 0 && !GrupAccess(*AktUser, g, 3)) {
      Ablehnen("?" + GrupAccessMsg);
      return;
    }
    b.header.Empfaenger = g;
    b.header.Autor = Ich();
    BetreffErben();
    MittSpeichern('A', true);
  } else if (ohne("E") == Maske("B") && bv == 'X' && b.bezugDa) {
    ImpMeldung("!Mitteilung " + MsgNummerText(b.bezug, false) + " wird gelöscht."_cp);
    if (tPar* p = BezugNeu()) MsgAustragen(b.bezugArt, *p);
  } else if (ohne("VE") == Maske("B") && Text("ZAYG").find(bv) != Text::npos && bv != 0 &&
             b.bezugDa) {
    if (b.Hat('V')) ImpMeldung("!Empfängerangabe in Statusmeldung ignoriert."_cp);
    if (tPar* p = BezugNeu()) {
      tPar rec = *p;
      // G replaces only the states N, T, Z, Y and A. A message already marked B, for example,
      // keeps its mark, while the other codes overwrite any state.
      if (Text("NTZYA").find(rec.Zustand) != Text::npos || bv != 'G') StatusSetzen(rec, bv);
    }
  } else if (ohne("E") == Maske("BK") && (bv == 'W' || bv == 'K') && b.kAnzahl == 1 &&
             b.bezugDa) {
    if (b.Hat('E')) ImpMeldung("!E-Zeile in Bx-Block wurde ignoriert");
    tPar* p = BezugNeu();
    if (p == nullptr) return;
    tPar quelle = *p;
    // W also marks the original as passed on; K makes the copy and leaves the state alone.
    if (bv == 'W') StatusSetzen(quelle, 'W');
    KopieMachen(bv, quelle, 0, b.bezugKopf.Von);
  } else if ((ohne("D") & ~kO) == Maske("WG:")) {
    // A new public message. W belongs to this pattern, so a missing subject is refused here, where
    // a personal message gets a substitute.
    const std::int16_t g = b.header.Empfaenger;
    if (!GrupAccess(*AktUser, g, 3)) {
      Ablehnen("?" + GrupAccessMsg);
      return;
    }
    b.header.Autor = Ich();
    MittSpeichern('A', false);
  } else {
    NichtErlaubt();
  }
}

// Expects author, addressee and subject to be set. It joins the header lines and the text, lets
// Dupecheck have them and, on success, reports the message and makes the copies.
void MittSpeichern(char kind, bool isReply) {
  tImpBlock& b = B();
  tPar& h = b.header;
  Text k;
  // Puts the separator in front of each line but the first. The two returns added at the end
  // therefore close the last line and leave an empty one before the text.
  auto zeile = [&](const Text& z) {
    if (!k.empty()) k += '\r';
    k += z;
  };
  // The range is tested before the table is read. In an anonymous group the lines for author, name
  // and box are left out.
  const bool anonym = kind == 'A' && h.Empfaenger >= 0 && h.Empfaenger <= kMaxGrup &&
                      GrupTab[h.Empfaenger].Anon;
  if (!anonym) {
    const Text name = TauschHooks.anzeigeName();
    Text von;
    if (Netz())
      von = "Von : " + b.W('V');
    else if (kind == 'P' && isReply && b.bezug.Empfaenger < 0)
      von = "Von : SysOp " + name + AtOwnBox;
    else
      von = "Von : " + name + AtOwnBox;
    von += b.Hat('E') ? " (" + WeekdayAbbr(b.eTag) + ", " + DateText(b.eTag) + " " +
                            Uhr(b.eMinuten) + ")"
                      : NowStamp();
    zeile(von);
    if (b.Hat('N')) zeile("Name: " + b.W('N'));
    if (b.Hat('O')) zeile("Box : " + b.W('O'));
  }
  if (kind == 'P') zeile("An  : " + (b.Hat('A') ? b.W('A') : b.bezugKopf.Von));
  const Text& w = b.W('W');
  // A subject of 45 characters goes in full into the header, and the field gets its first 28 and
  // two dots, 30 in all. One of exactly 30 fits as it is.
  if (w.size() > 30) {
    zeile("Wg. : " + w);
    h.Betreff = w.substr(0, 28) + "..";
  } else {
    h.Betreff = w;
  }
  if (b.Hat('I')) zeile("MId : " + b.W('I'));
  if (b.Hat('R')) zeile("RId : " + b.W('R'));
  // For a gate the line carries the Fachtitel of the partner's own user record; a box passes on
  // the gate named in its Y line.
  if (TauschPartnerArt == kPartnerGate) {
    zeile("Gate: " + Fachtitel(Ich()).second + AtOwnBox);
  } else if (TauschPartnerArt == kPartnerBox && b.Hat('Y')) {
    zeile("Gate: " + b.W('Y'));
  }
  const std::pair<char, const char*> weitere[] = {
      {'M', "MIME: "}, {'T', "Antw: "}, {'F', "F-Up: "}, {'S', "Abs.: "}, {'=', "XRef: "}};
  for (auto [tag, vor] : weitere)
    if (b.Hat(tag)) zeile(vor + b.W(tag));
  k += "\r\r";
  if (k.size() > kKopfMax) {
    Ablehnen("?Kopfzeilen zu lang, maximal 1024 Zeichen!");
    return;
  }
  // A stored text is read back whole only up to this length.
  if (k.size() + b.text.size() > kMaxTextLaenge) {
    Ablehnen("?Text zu lang, maximal " + IntToStr(static_cast<std::int32_t>(kMaxTextLaenge - k.size())) +
             " Zeichen!");
    return;
  }
  h.Art = kind;
  h.Tag = TauschDatum;
  h.Minuten = TauschZeit;
  if (kind == 'P') h.Zustand = 'N';
  if (isReply) {
    h.Vorgaenger = b.bezug.Nummer;
    h.BezugId = b.bezug.MsgId;
  }
  std::string text = k + b.text;
  // The last step that can refuse the block. The number and id in the header are used only after
  // it.
  Dupecheck(kind, h, text, isReply ? &b.bezug : nullptr);
  if (!b.ok) return;
  // Entered only after success, so later blocks cannot refer to a message that was refused.
  TempIdEintragen(b.name, kind, h.MsgId);
  TxWriteLn(CallerText, "Eingetragen als #" + IntToStr(h.Nummer.get()));
  GespeichertMelden(h);
  if (kind == 'P' && b.kAnzahl > 0) {
    // Without the E line the reports for the copies do not take over the date of the original.
    b.Loesche('E');
    const tPar quelle = h;
    for (int i = 0; i < b.kAnzahl; ++i) KopieMachen('K', quelle, i, Text());
  }
}

void GespeichertMelden(const tPar& header) {
  tImpBlock& b = B();
  ImpMeldung("=" + MsgNummerText(header, false));
  if (b.Hat('I')) {
    const Text& i = b.W('I');
    ImpMeldung("!=" + (i.size() >= 2 ? i.substr(1, i.size() - 2) : Text()));
  } else if (b.Hat('E')) {
    ImpMeldung("!=" + MsgIdBilden(b.eTag, b.eMinuten, header));
  } else {
    ImpMeldung("!=" + MsgIdBilden(TauschDatum, TauschZeit, header));
  }
}

}  // namespace quor
