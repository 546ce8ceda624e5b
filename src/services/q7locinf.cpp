/*
 * Runs the information menu and sends the chosen text file to the caller. LocInfInit resets the
 * state and reads the sysop's own entries from the configuration; the menus then only read them.
 * Whether a manual exists is found out when its menu line is first needed and remembered in gLoc.
 * InfoMenue leads on to LokaleInfoMenue and NetInfoMenue, which come back to it on 'Z'.
 */
#include "services/q7locinf.h"

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/recfile.h"
#include "base/textdev.h"
#include "files/q7prodec.h"
#include "line/q7menu.h"
#include "line/q7text.h"
#include "services/q7dienst.h"
#include "store/qndef.h"

namespace quor {

const tInfoPunkt InfoPunkte[kInfoPunkte + 1] = {
    {"", "", ""},
    {"(E)inführung in die QUOR", "QUORKURZ", ""},
    {"(B)edienungsanleitung", "QBEDI", ""},
    {"Menü-Kurz(A)nleitung", "QKURZ", ""},
    {"(G)ruppen-Anleitung", "QGRUPPE", ""},
    {"(P)M-Manifest", "QPM-MANI", ""},
    {"N(U)tzungsbedingungen", "QNUTZUNG", " Nutzung "},
    {"(H)ardware der QUOR", "QHARD", ""},
    {"(Q)UOR-Beitrag", "QPAY", ""},
    {"Quor(T)ausch-Anleitung", "QTAUSCH", ""},
    {"(K)ommerzielles", "QKOMMERZ", " Kommerz "},
    {"Technische (I)nformationen", "QTECH", ""},
};

namespace {

// 2 not yet looked at, 0 offered, 1 not offered.
struct LocInfState {
  // Needs one 2 for each element. If kInfoPunkte grows and a value is missing here, that element
  // starts as 0 and its manual is offered without a look at the disk.
  std::uint8_t zustand[kInfoPunkte + 1] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  tLocInfo infos[kLocalInfos];
};
LocInfState gLoc;

Text Cp(const char* s) { return Utf8ToCp437(s); }

// Searching with the parentheses finds only the key letter: 'U' matches "N(U)tzungsbedingungen"
// but not "(Q)UOR-Beitrag".
Text Taste(char key) { return "(" + Text(1, key) + ")"; }

std::uint8_t Zugang(char c) {
  switch (UpCaseChar(static_cast<unsigned char>(c))) {
    case 'U': return 2;
    case 'Z': return 3;
    case 'S': return 5;
    default: return 0;
  }
}

}  // namespace

tLocInfo (&LocalInfos)[kLocalInfos] = gLoc.infos;

bool InfoVorhanden(int i) {
  if (i < 1 || i > kInfoPunkte) return false;
  std::uint8_t& z = gLoc.zustand[i];
  if (z == 2) {
    // Set to "not offered" beforehand, so a file that cannot be opened keeps that answer. With a
    // record size of 1, RecCount counts bytes, and an empty file is not offered either.
    z = 1;
    RecFile f;
    if (OpenFile(f, InfoPath + InfoPunkte[i].Datei + ".INF", ModeReadDenyNone, 1)) {
      if (RecCount(f) > 0) z = 0;
      CloseFile(f);
    }
  }
  return z == 0;
}

bool LokaleInfosDa() {
  const std::uint8_t k = DienstHooks.userKlasse();
  for (const tLocInfo& e : gLoc.infos)
    if (e.Select != 0 && e.Zugang <= k) return true;
  return false;
}

void InfoMenue() {
  PushStatus("informationen");
  for (;;) {
    tMenu m{"Informationen"};
    for (int i = 1; i <= kInfoPunkte; ++i)
      if (InfoVorhanden(i)) m.push_back(Cp(InfoPunkte[i].Menue));
    m.push_back("(L)ogIn-Zeiten");
    if (LokaleInfosDa()) m.push_back("L(O)kale Infos dieser Box");
    if (NetDefDa) m.push_back("Quor(N)et-Informationen");
    m.push_back("(Z)urück zum Hauptmenü"_cp);
    const char key = MenueAuswahl(m);
    if (key == 'Z') break;
    // 'Z', 'O', 'L' and 'N' are handled before the table is searched, so no entry of InfoPunkte
    // may use them as its key.
    if (key == 'O') {
      LokaleInfoMenue();
    } else if (key == 'L') {
      DienstHooks.logInZeitenListe(CallerText);
      if (ProgLevel.OeffDownload > 0) TxWriteLn(CallerText, "Downloads im Programmteil sind Gästen nicht erlaubt."_cp);
    } else if (key == 'N') {
      NetInfoMenue();
    } else {
      Text datei;
      // Runs through the whole table without stopping at a hit, which relies on distinct key
      // letters. Key 'U' selects QNUTZUNG and adds " Nutzung " to the call log.
      for (int i = 1; i <= kInfoPunkte; ++i) {
        if (Cp(InfoPunkte[i].Menue).find(Taste(key)) == Text::npos) continue;
        datei = InfoPunkte[i].Datei;
        if (*InfoPunkte[i].Log != '\0') TxWrite(CallLogText, InfoPunkte[i].Log);
      }
      if (!datei.empty()) {
        TxWriteLn(CallerText);
        ShowTextFile(InfoPath + datei + ".INF");
      }
    }
  }
  PopStatus();
}

void NetInfoMenue() {
  PushStatus("NetInfo");
  for (;;) {
    const char key = MenueAuswahl({"QuorNet-Info", "(A)nleitung", "(K)urze Boxen-Liste", "(L)ange Boxen-Liste",
                                   "Netz(G)ruppen-Liste", "Netz(P)lan", "(Z)urück zum Infomenü"_cp});
    switch (key) {
      // A break would leave only the switch and show the menu again, so the status is popped and
      // the function left right here.
      case 'Z': PopStatus(); return;
      case 'A': ShowTextFile(InfoPath + "NetUse.Inf"); break;
      case 'K': ShowTextFile(QuorNetPath + "SBoxList.Inf"); break;
      case 'L': ShowTextFile(QuorNetPath + "LBoxList.Inf"); break;
      case 'G': ShowTextFile(QuorNetPath + "GBoxList.Inf"); break;
      case 'P': ShowTextFile(QuorNetPath + "NetzPlan.Inf"); break;
      default: break;
    }
  }
}

void LokaleInfoMenue() {
  PushStatus("LocalInfoMenu");
  const std::uint8_t k = DienstHooks.userKlasse();
  for (;;) {
    tMenu m{"Lokale Infofiles dieser Box"};
    for (const tLocInfo& e : gLoc.infos)
      if (!e.Menue.empty() && e.Zugang <= k) m.push_back(e.Menue);
    m.push_back("(Z)urück zum Infomenü"_cp);
    const char key = MenueAuswahl(m);
    if (key == 'Z') break;
    for (const tLocInfo& e : gLoc.infos)
      if (!e.Menue.empty() && e.Menue.find(Taste(key)) != Text::npos) ShowTextFile(InfoPath + e.Datei);
  }
  PopStatus();
}

void LokaleInfosLesen() {
  ConfigLabel("Lokale Infofiles");
  for (tLocInfo& e : gLoc.infos) e = tLocInfo{};
  // The leading NUL makes the search below succeed for select == 0 too, so a missing letter takes
  // the same path as a duplicate. It is built by count because a string literal would end at it.
  Text benutzt(1, '\0');
  benutzt += "!?Z";
  for (int i = 0; i < kLocalInfos; ++i) {
    const Text p = "LocalInfo" + Text(1, static_cast<char>('A' + i)) + ".";
    Text menue, datei;
    ConfigString(menue, 45, p + "Desc", "");
    // Only this slot stays empty and the later letters are still read, so gaps between LocalInfoA
    // and LocalInfoU do no harm.
    if (menue.empty()) continue;
    ConfigString(datei, 79, p + "File", "");
    char select = 0;
    const std::size_t klammer = menue.find('(');
    if (klammer != Text::npos && klammer + 1 < menue.size()) {
      const unsigned char c = UpCaseChar(static_cast<unsigned char>(menue[klammer + 1]));
      if (IsDigit(c) || (c >= 'A' && c <= 'Z')) select = static_cast<char>(c);
    }
    if (benutzt.find(select) != Text::npos) {
      ConfigMessage(p + "* ignoriert, da kein oder doppelter Select-Char");
      select = 0;
    } else {
      benutzt += select;
    }
    // The letter is already taken at this point: an entry whose file is missing still blocks it
    // for those that follow.
    if (datei.empty() || !FileExists(InfoPath + datei)) {
      ConfigMessage("Lokales Infofile \"" + datei + "\" namenlos oder nicht da.");
      select = 0;
    }
    const std::uint8_t zugang = Zugang(ConfigChar(p + "Access", 'G'));
    tLocInfo& e = gLoc.infos[i];
    e.Zugang = zugang;
    // A refused entry keeps empty texts, by which LokaleInfoMenue skips it, and Select 0, by which
    // LokaleInfosDa does.
    if (select != 0) {
      e.Select = select;
      NewStr(e.Menue, menue);
      NewStr(e.Datei, datei);
    }
  }
}

void LocInfExit(int, bool) {
  for (tLocInfo& e : gLoc.infos) e = tLocInfo{};
}

void LocInfInit() {
  // Puts the manuals back to "not yet looked at" as well, so their files are checked afresh.
  gLoc = LocInfState{};
  InitModule("q7locinf");
  AddExitProc(LocInfExit);
  LokaleInfosLesen();
}

}  // namespace quor
