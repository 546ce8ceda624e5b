/*
 * Writes the information lists of the exchange, one Gen function for each list, mostly as lines
 * whose first character tells their kind. What is listed depends on the caller's rights and on
 * TauschPartnerArt: sysops and partner boxes see more than ordinary users. The group lists join
 * the net file NET-GRP.DAT with the local groups, while the others copy a text file, walk a table
 * or pass the work to a hook. Data of other subsystems comes through TauInfHooks; logInZeiten and
 * eventListe may be null, which makes their list return false, but the other hooks are called
 * untested and must be set beforehand.
 */
#include "exchange/q7infogen.h"

#include <cstring>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "exchange/q7tauinf.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "files/q7prodec.h"
#include "line/q7devio.h"
#include "platform/dosfile.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

namespace pf = platform;

// Indexed by the flag number of a group, so its letters must keep the order of the flags and
// number at least kGrupFlags.
constexpr char kFlagBuchstaben[] = "AR$OWKGDSMPY";
constexpr char kBell = 7;

void Zeile(TextDev& d, const Text& s) { TxWriteLn(d, s); }

bool IstSysop() { return TauInfHooks.istSysop(); }
bool IstBox() { return TauschPartnerArt == kPartnerBox; }

// The line hook takes a plain function without a context argument, so the target has to be passed
// through this variable. It is set only while GenISV runs, which must therefore not be nested.
TextDev* gZiel = nullptr;  // the file of the list being written through a line hook
void ZielZeile(const Text& s) { TxWriteLn(*gZiel, s); }

Text HZeile(char tag, std::uint8_t n, Text (*name)(std::uint8_t)) {
  return Text(1, tag) + IntToStr(n) + ":" + name(n);
}

}  // namespace

bool GenIIL(TextDev& d) { return TauInfHooks.logInZeiten != nullptr && TauInfHooks.logInZeiten(d); }

bool GenISV(TextDev& d) {
  if (TauInfHooks.eventListe == nullptr) return false;
  gZiel = &d;
  TauInfHooks.eventListe(ZielZeile, true);
  gZiel = nullptr;
  return true;
}

// Drops up to two leading comma fields and looks for "*" or the own box name among the rest: in
// "gName,x,A,*" the fields "A" and "*" are examined, and the line is accepted. The comparison is
// exact, so case and blanks around a name count.
bool BoxZeileOk(const Text& zeile) {
  Text rest = zeile;
  for (int i = 0; i < 2; ++i) {
    const std::size_t k = rest.find(',');
    if (k != Text::npos) rest.erase(0, k + 1);
  }
  for (std::size_t pos = 0;;) {
    const std::size_t k = rest.find(',', pos);
    const Text feld = rest.substr(pos, k == Text::npos ? Text::npos : k - pos);
    if (feld == "*" || feld == OwnBoxName) return true;
    if (k == Text::npos) return false;
    pos = k + 1;
  }
}

// Copies TBoxList.Inf, whose first character on each line steers who gets to see it. A missing
// file is not an error: the list stays empty and the pending error codes are cleared, so that
// later input and output does not trip over them.
void TBoxListKopie(TextDev& d, bool ungefiltert) {
  TextFile f;
  if (!ResetText(f, QuorNetPath + "TBoxList.Inf", 0x40)) {
    pf::DosResult();
    IoErrCode = 0;
    return;
  }
  // Collects the first characters that hide a line: '%', 'S' and the small letters, of which a
  // sysop still sees 'p' and 't'. Gate partners lose 'U' as well.
  Text versteckt = "%S";
  for (char c = 'a'; c <= 'z'; ++c)
    if (!(IstSysop() && (c == 'p' || c == 't'))) versteckt += c;
  if (TauschPartnerArt == kPartnerBox || TauschPartnerArt == kPartnerGate) versteckt += 'U';
  Text zeile;
  while (ReadLnText(f, zeile)) {
    zeile = LeftStr(zeile, 255);
    std::size_t a = zeile.find_first_not_of(" \t");
    const std::size_t e = zeile.find_last_not_of(" \t");
    zeile = a == Text::npos ? Text() : zeile.substr(a, e - a + 1);
    // A partner box gets each line, comments and empty ones included, before any filter applies,
    // whatever ungefiltert says.
    if (IstBox()) {
      Zeile(d, zeile);
      continue;
    }
    if (zeile.empty() || zeile[0] == ';') continue;
    if (!ungefiltert && versteckt.find(zeile[0]) != Text::npos) continue;
    // Group lines pass only if addressed to this box, and are cut at the first comma so that the
    // address fields are not sent.
    if (zeile[0] == 'g' || zeile[0] == 'G') {
      if (BoxZeileOk(zeile)) Zeile(d, zeile.substr(0, zeile.find(',')));
    } else if (zeile.compare(0, 2, "#-") == 0) {
      Zeile(d, "#" + zeile.substr(2));
    } else {
      Zeile(d, zeile);
    }
  }
  CloseText(f);
  pf::DosResult();
  IoErrCode = 0;
}

bool GenITB(TextDev& d) {
  TBoxListKopie(d, false);
  return true;
}
bool GenITS(TextDev& d) {
  TBoxListKopie(d, true);
  return true;
}

// Writes one local group as a block that begins with its "G" line. The group is left out if it has
// no name, starts with "EX-" or is closed to the caller. AktUser must be set; netz may be null.
void GruppeOut(TextDev& d, const tGrup& grp, std::int16_t nr, const tNetGrp* netz, bool mitDatum) {
  const Text name = grp.Name.str();
  if (name.empty() || UpCaseStr(LeftStr(name, 3)) == "EX-" || !GrupAccess(*AktUser, nr, 0)) return;
  const tBen& u = *AktUser;
  const std::int16_t ich = u.Nummer;
  const std::int16_t chef = grp.Chef;
  bool vernetzt = grp.Vernetzt;
  // A group marked as networked but without a net record is logged and then treated as local.
  // Clearing vernetzt here is what keeps the later uses of netz from following a null pointer.
  if (vernetzt && netz == nullptr) {
    TxWriteLn(CallLogText, "doITG_ITE: Vernetzung von "_cp + name + " prüfen!"_cp + Text(1, kBell));
    vernetzt = false;
  }
  auto flag = [&](int f) { return static_cast<bool>(grp.Flags[f]); };
  Zeile(d, "G" + name);
  Zeile(d, "U" + grp.Kurzinfo.str());
  if (vernetzt && !netz->Text2.str().empty() && (IstSysop() || chef == ich || IstBox()))
    Zeile(d, "S" + netz->Text2.str());
  if (nr != 0) Zeile(d, "C" + TauInfHooks.benutzerName(chef, 255));
  if (grp.FolgeGruppe != 0) Zeile(d, "R" + GrupName(grp.FolgeGruppe));
  const bool lesen = GrupAccess(u, nr, 2);
  // Reading state, first match wins: 'C' no read access, 'P' compulsory, '+' already among the
  // caller's read groups, 'B' readable but not chosen.
  const char l = !lesen                ? 'C'
                 : flag(gfPflicht)     ? 'P'
                 : InGrpSet(nr, u.Leser) ? '+'
                                       : 'B';
  const char s = GrupAccess(u, nr, 3) ? '+' : flag(gfReadOnly) ? '-' : 'C';
  const char g = chef == ich || (chef == -1 && IstSysop())          ? '*'
                 : InGrpSet(nr, u.Mitglied) && !flag(gfKeineMitgl) ? '+'
                                                                   : '-';
  // Pairs of a letter and its state follow the "F": a networked group that the caller reads,
  // writes and belongs to, without the last two flags, gives "FL+S+V+G+P-$-".
  Text f = "FL";
  f += l;
  f += "S";
  f += s;
  f += vernetzt ? "V+" : "V-";
  f += "G";
  f += g;
  f += flag(gfMitPrTeil) ? "P+" : "P-";
  f += flag(gfPaidOnly) ? "$+" : "$-";
  Zeile(d, f);
  if (mitDatum && vernetzt) Zeile(d, "E" + TauschZeitText(netz->Tag, netz->Zeit));
  Text m = "M";
  for (int i = 0; i < kGrupFlags; ++i)
    if (flag(i)) m += kFlagBuchstaben[i];
  Zeile(d, m);
  Zeile(d, HZeile('H', grp.HerkunftsNetz, TauInfHooks.netzName));
  Zeile(d, HZeile('P', grp.Sprache, TauInfHooks.sprachName));
}

// Describes a net group from its net record alone, in the same line format. With no local rights
// to show, the L and S states are fixed at 'S', and V tells by '=' or '!' whether this box is
// entered in the record.
void NetzGruppeOut(TextDev& d, const tNetGrp& netz, bool mitDatum) {
  const bool privilegiert = IstSysop() || IstBox();
  if (netz.Versteckt != 0 && !privilegiert) return;
  Zeile(d, "G" + netz.Name.str());
  Zeile(d, "U" + netz.Beschreibung.str());
  if (!netz.Text2.str().empty() && privilegiert) Zeile(d, "S" + netz.Text2.str());
  Zeile(d, Text("FLSSSV") + (netz.Boxen.test(OwnBoxNr) ? "=" : "!") + "G-P-$-");
  if (mitDatum) Zeile(d, "E" + TauschZeitText(netz.Tag, netz.Zeit));
  Zeile(d, HZeile('H', netz.Netz, TauInfHooks.netzName));
  Zeile(d, HZeile('P', netz.Sprache, TauInfHooks.sprachName));
}

// Works in three passes: the groups of the net file in file order, the public pseudo group as
// number 0, then the local groups not yet listed. gelistet links the first and last pass and
// prevents double entries. A networked group absent from the net file thus reaches GruppeOut with
// a null record and is logged there.
bool doITG_ITE(TextDev& d, bool mitDatum) {
  StatusHalter status("doITG_ITE");
  Set512 gelistet{};
  const Text datei = QuorNetPath + "NET-GRP.DAT";
  pf::DosResult();
  const int h = pf::DosOpen(datei, 0x20);
  if (h < 0) return IoLog(IoCheckName(datei));
  tNetGrp netz{};
  for (;;) {
    std::size_t got = 0;
    if (!pf::DosRead(h, &netz, sizeof netz, got)) {
      // The error is saved across DosClose, which would otherwise replace it before IoCheckName
      // evaluates it.
      pf::DosError e = pf::LastDosError();
      pf::DosClose(h);
      pf::SetDosError(e);
      return IoLog(IoCheckName(datei));
    }
    // Covers the regular end as well as an incomplete last record, which is ignored.
    if (got < sizeof netz) break;
    if (netz.Name.str().empty()) continue;
    const std::int16_t g = FindGrup(netz.Name.str());
    if (g < 0) {
      NetzGruppeOut(d, netz, mitDatum);
      continue;
    }
    GetGrup(g);
    // A copy, because AktGrup is shared and the next GetGrup overwrites it.
    const tGrup grp = AktGrup;
    // A group that exists here but is not networked appears twice: once as the net offers it, once
    // with its local state.
    if (!grp.Vernetzt) NetzGruppeOut(d, netz, mitDatum);
    GruppeOut(d, grp, g, &netz, mitDatum);
    InclGrpSet(g, gelistet);
  }
  pf::DosClose(h);
  pf::DosResult();
  tGrup oeff{};
  oeff.Name = "ÖFFENTLICH"_cp;
  // The chief -1 matches no account; GruppeOut takes it as the sign to show sysops as chief of
  // this group.
  oeff.Chef = -1;
  oeff.Flags[gfOefftl] = true;
  oeff.Flags[gfKeineMitgl] = true;
  oeff.Flags[gfPflicht] = true;
  oeff.Kurzinfo = "Pseudogruppe \"Öffentlich\""_cp;
  oeff.HerkunftsNetz = 1;
  oeff.Sprache = 1;
  GruppeOut(d, oeff, 0, nullptr, mitDatum);
  for (std::int16_t g = 1; g <= MaxGrup; ++g) {
    if (InGrpSet(g, gelistet)) continue;
    GetGrup(g);
    const tGrup grp = AktGrup;
    GruppeOut(d, grp, g, nullptr, mitDatum);
  }
  return true;
}

bool GenITG(TextDev& d) { return doITG_ITE(d, false); }
bool GenITE(TextDev& d) { return doITG_ITE(d, true); }

// Lists the built-in infos, counted from 1, and then the local ones, counted from 0 and named by
// letter: the first is "#ILOKA". A local info needs a menu text and an access class not above the
// caller's.
bool GenITI(TextDev& d) {
  for (int i = 1; i <= kInfoAnzahl; ++i) {
    const tInfo& r = InfoTab[i];
    if (!InfoSichtbar(r.Sicht)) continue;
    Zeile(d, "#" + Text(r.Name));
    Zeile(d, ":" + Utf8ToCp437(r.Beschreibung));
    Text f = "FC";
    f += r.MitCrc ? '+' : '-';
    f += 'I';
    // The remainder keeps the index within the three letters for any non-negative ListTyp.
    f += "NLU"[r.ListTyp % 3];
    f += 'W';
    f += r.Umbruch ? '+' : '-';
    Zeile(d, f);
  }
  for (int k = 0; k < kLokInfos; ++k) {
    Text datei, menue;
    std::uint8_t zugang = 0;
    if (!TauInfHooks.lokalInfo(k, datei, menue, zugang) || menue.empty() ||
        zugang > TauInfHooks.userKlasse())
      continue;
    Zeile(d, "#ILOK" + Text(1, static_cast<char>('A' + k)));
    Zeile(d, ":" + StripParens(menue));
    Zeile(d, "FC+ILW-");
  }
  return true;
}

// Writes the check value of the program data first, then each criterion in use. One that is its
// own parent is a root and gets no "-" line: class 2, value 5 with parent 1 gives "#2,5", "-1" and
// the name.
bool GenITP(TextDev& d) {
  Zeile(d, "*" + ProgDatPruef);
  for (int c = 1; c <= kKritKlassen; ++c)
    for (int v = 0; v <= 255; ++v) {
      const tKriterium& k = Kriterien[c][v];
      if (!k.da) continue;
      Zeile(d, "#" + IntToStr(c) + "," + IntToStr(v));
      if (k.Eltern != v) Zeile(d, "-" + IntToStr(k.Eltern));
      Zeile(d, ":" + StripParens(k.Name));
    }
  return true;
}

// Sends the call log as clean text, block by block, with other control characters shown as '?'.
bool GenJQC(TextDev& d) {
  const Text datei = LogPath + "QCall.Log";
  pf::DosResult();
  const int h = pf::DosOpen(datei, 0x40);
  if (h < 0) return IoLog(IoCheckName(datei));
  char block[1024];
  Text aus;
  for (;;) {
    std::size_t got = 0;
    if (!pf::DosRead(h, block, sizeof block, got)) {
      pf::DosError e = pf::LastDosError();
      pf::DosClose(h);
      pf::SetDosError(e);
      return IoLog(IoCheckName(datei));
    }
    if (got == 0) break;
    aus.clear();
    for (std::size_t i = 0; i < got; ++i) {
      const unsigned char c = static_cast<unsigned char>(block[i]);
      // Line ends are built from the CR alone and LF is dropped, so a CR LF pair split between two
      // blocks still gives exactly one line end.
      if (c == 13)
        aus += "\r\n";
      else if (c == 10)
        continue;
      else
        aus += c < 32 ? '?' : static_cast<char>(c);
    }
    TxWrite(d, aus);
  }
  pf::DosClose(h);
  pf::DosResult();
  TxWriteLn(d);
  return true;
}

}  // namespace quor
