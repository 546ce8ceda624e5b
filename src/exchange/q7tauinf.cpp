/*
 * Answers an exchange partner's requests for info texts, which come from files, from generators or
 * from the local info files. A first pass finds out which files exist and loads a cache of their
 * CRCs; InfoAnfordern then notes what is wanted and the CRC the requester names, and ExportInfos
 * later writes the blocks into the outfile. A text whose CRC equals the named one gets a LOG line
 * and no block. Request flags, run-time table, cache pointer and wrap state live in one object,
 * which TauInfInit must set up first, since several hooks are called without a null test.
 */
#include "exchange/q7tauinf.h"

#include <cstring>
#include <string>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "exchange/q7infogen.h"
#include "exchange/q7itk.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "messages/q7utilt.h"
#include "platform/dosfile.h"
#include "platform/privmode.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

namespace pf = platform;

// The statistics reports come from the statistics module above; the name picks the report.
template <const char* N>
bool StatGen(TextDev& d) {
  // A missing hook counts as a failed generation, which ExportInfos reports in the LOG.
  return TauInfHooks.meterBericht != nullptr && TauInfHooks.meterBericht(N, d);
}

// Named arrays are needed because a string literal cannot be a template argument. Each name yields
// a separate StatGen function that fits the generator column of the table.
constexpr char kJQB[] = "JQB", kJQA[] = "JQA", kJQT[] = "JQT", kJQG[] = "JQG", kJQO[] = "JQO",
               kJQH[] = "JQH", kJQM[] = "JQM", kJQL[] = "JQL", kJQF[] = "JQF";

// The table is constant and the hooks are installed at run time, so these wrappers look up the
// hook when the report is generated.
bool GenIGK(TextDev& d) { return TauInfHooks.genIGK != nullptr && TauInfHooks.genIGK(d); }
bool GenIGL(TextDev& d) { return TauInfHooks.genIGL != nullptr && TauInfHooks.genIGL(d); }
bool GenJQP(TextDev& d) { return TauInfHooks.genJQP != nullptr && TauInfHooks.genJQP(d); }
bool GenIUU(TextDev& d) { return TauInfHooks.genIUU != nullptr && TauInfHooks.genIUU(d); }
bool GenIUS(TextDev& d) { return TauInfHooks.genIUS != nullptr && TauInfHooks.genIUS(d); }

// name, description, visibility, CRC, statistics, source, file, generator, type, wrap, warn
constexpr tInfo kInfoTab[kInfoAnzahl + 1] = {
    {"", "", 4, false, false, 0, "", nullptr, 0, false, false},
    {"IIE", "Einführung in die QUOR", 0, true, false, 0, "quorkurz.inf", nullptr, 1, true, true},
    {"IIB", "Bedienungsanleitung", 0, true, false, 0, "qbedi.inf", nullptr, 1, true, true},
    {"IIA", "Menü-Kurzanleitung", 0, true, false, 0, "qkurz.inf", nullptr, 1, true, true},
    {"IIG", "Gruppen-Anleitung", 0, true, false, 0, "qgruppe.inf", nullptr, 1, true, true},
    {"IIH", "Hardware der QUOR", 0, true, false, 0, "qhard.inf", nullptr, 1, true, false},
    {"III", "Technische Informationen", 0, true, false, 0, "qtech.inf", nullptr, 1, true, true},
    {"IIQ", "QUOR-Beitrag", 0, true, false, 0, "qpay.inf", nullptr, 1, true, false},
    {"IIL", "LogIn-Zeiten", 0, true, false, 3, "", GenIIL, 1, false, true},
    {"IIT", "QuorTausch-Anleitung", 0, true, false, 0, "qtausch.inf", nullptr, 1, true, true},
    {"IIK", "Kommerzielles", 0, true, false, 0, "qkommerz.inf", nullptr, 1, true, false},
    {"IIP", "PM-Manifest", 0, true, false, 0, "qpm-mani.inf", nullptr, 0, true, true},
    {"IIN", "Nutzungsbedingungen", 0, true, false, 0, "qnutzung.inf", nullptr, 1, true, false},
    {"INA", "QuorNet-Anleitung", 0, true, false, 0, "netuse.inf", nullptr, 1, true, true},
    {"INK", "Kurze Boxen-Liste", 0, true, false, 1, "sboxlist.inf", nullptr, 0, false, true},
    {"INL", "Lange Boxen-Liste", 0, true, false, 1, "lboxlist.inf", nullptr, 0, false, true},
    {"ING", "Netzgruppen-Liste", 0, true, false, 1, "gboxlist.inf", nullptr, 0, false, true},
    {"INP", "Netzplan", 0, true, false, 1, "netzplan.inf", nullptr, 1, false, true},
    {"INS", "SysOp-Netzgruppen-Liste", 2, true, false, 1, "gboxlisg.inf", nullptr, 0, false, true},
    {"IGT", "Box-Vorspann", 0, true, false, 2, "qtitel.dat", nullptr, 1, true, false},
    {"IGE", "Box-Abspann", 0, true, false, 2, "qende.dat", nullptr, 1, true, false},
    {"IGS", "Spruch des Tages", 0, true, false, 2, "qspruch.txt", nullptr, 1, true, false},
    {"IGK", "Kurze Gruppenliste", 0, true, false, 3, "", GenIGK, 2, false, true},
    {"IGL", "Lange Gruppenliste", 0, true, false, 3, "", GenIGL, 2, false, true},
    {"ISG", "SysOp-Gruppenliste", 1, true, false, 1, "sysopgrp.inf", nullptr, 1, false, true},
    {"ISB", "SysOp-Boxliste", 1, true, false, 1, "sboxinf.inf", nullptr, 1, false, true},
    {"ISV", "SysOp-Eventliste", 2, true, false, 3, "", GenISV, 1, false, true},
    {"ITB", "Maschinenlesbare Boxenliste", 0, true, false, 3, "", GenITB, 2, false, true},
    {"ITG", "Maschinenlesbare Gruppenliste", 0, true, false, 3, "", GenITG, 2, false, true},
    {"ITE", "Maschinenlesbare Gruppenliste mit Datum", 0, true, false, 3, "", GenITE, 2, false,
     true},
    {"ITI", "Maschinenlesbare Infoliste", 0, true, false, 3, "", GenITI, 2, false, true},
    {"ITK", "Maschinenlesbare Kommandoliste", 0, true, false, 3, "", GenITK, 2, false, true},
    {"ITS", "Maschinenlesbare SysOp-Boxenliste", 1, true, false, 3, "", GenITS, 2, false, true},
    {"ITP", "Programmteil-Kriterienliste (QPROG.DAT)", 0, true, false, 3, "", GenITP, 1, false,
     true},
    {"ITZ", "Maschinenlesbare Zeichensatz-Übersicht", 0, true, false, 0, "ITZ.inf", nullptr, 1,
     false, false},
    {"IUU", "Benutzerliste", 3, true, false, 3, "", GenIUU, 2, false, true},
    {"IUS", "Sysop-Benutzerliste", 2, true, false, 3, "", GenIUS, 2, false, true},
    {"JQB", "Benutzerstatistik", 0, false, true, 3, "", StatGen<kJQB>, 2, true, true},
    {"JQA", "Anrufstatistik", 0, false, true, 3, "", StatGen<kJQA>, 2, true, true},
    {"JQT", "Tabellarische Auslastungsstatistik", 0, false, true, 3, "", StatGen<kJQT>, 1, false,
     true},
    {"JQG", "Graphische Auslastungstatistik", 0, false, true, 3, "", StatGen<kJQG>, 1, false,
     true},
    {"JQO", "Betriebssystemstatistik", 0, false, true, 3, "", StatGen<kJQO>, 2, true, true},
    {"JQH", "HiScore-Liste", 3, false, true, 3, "", StatGen<kJQH>, 2, false, true},
    {"JQM", "Mitteilungsstatistik", 0, false, true, 3, "", StatGen<kJQM>, 2, false, true},
    {"JQL", "Tagesauslastung", 0, false, true, 3, "", StatGen<kJQL>, 1, false, true},
    {"JQF", "Logfile-Statistik", 0, false, true, 3, "", StatGen<kJQF>, 1, false, true},
    {"JQP", "Gruppenstatistik", 0, false, false, 3, "", GenJQP, 2, false, true},
    {"JQC", "aktuelles QCALL.LOG", 2, false, false, 3, "", GenJQC, 2, true, true},
};

struct WrapState {
  TextDev* d = nullptr;
  std::uint16_t breite = 0;
  std::size_t spalte = 0;
  Text wort, zeile;
};

// The table is copied because rows are switched off at run time by setting Sicht to 4. A row's
// index is also its place in the request arrays and in the CRC cache.
struct InfState {
  tInfo tab[kInfoAnzahl + 1];
  tTauInfHooks hooks;
  bool InfofileCRCcache = true;
  tInfoCrcCache* cache = nullptr;
  // The requests of one exchange.
  bool angefordert[kInfoAnzahl + 1] = {};
  std::uint32_t crc[kInfoAnzahl + 1] = {};
  bool lokal[kLokInfos] = {};
  std::uint32_t lokalCrc[kLokInfos] = {};
  bool statistik = false;
  bool geprueft = false;  // the files are checked and the cache is loaded
  WrapState wrap;
  InfState() { std::memcpy(tab, kInfoTab, sizeof tab); }
};
InfState gI;
tInfoCrcCache gCacheSpeicher;  // the cache's 1035 bytes, in use while gI.cache points here

void Log(const Text& s) { LogZeile(s); }
void Caller(const Text& s) { TxWrite(CallerText, s); }

Text QuellPfad(std::uint8_t quelle) {
  switch (quelle) {
    case 0: return InfoPath;
    case 1: return QuorNetPath;
    default: return QuorPath;
  }
}
Text ZeilenPfad(int i) { return QuellPfad(gI.tab[i].Quelle) + gI.tab[i].Datei; }

// A decimal number, as a request's CRC.
bool Zahl(const Text& s, std::uint32_t& wert) {
  const Text t = Trim(s);
  if (t.empty()) return false;
  // A sign is accepted, and a negative number wraps to 32 bits: "-1" becomes 4294967295. The limit
  // is tested after each digit, so the 64-bit sum cannot overflow. On failure wert is left as it
  // was.
  std::size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  std::uint64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  wert = static_cast<std::uint32_t>(t[0] == '-' ? 0u - v : v);
  return true;
}

bool DateiZeit(const Text& pfad, std::uint32_t& zeit) {
  const int h = pf::DosOpen(pfad, 0x40);
  // The time stays 0 when the file cannot be opened; CrcCachePruefen relies on that.
  zeit = 0;
  bool ok = h >= 0 && pf::DosGetFTime(h, zeit);
  if (h >= 0) pf::DosClose(h);
  pf::DosResult();
  return ok;
}

bool CacheSchreiben() {
  // The file is the memory image of the cache, so a change to the layout of tInfoCrcCache changes
  // the file format too. CrcCacheLaden discards a file that is too short.
  const std::string_view bytes(reinterpret_cast<const char*>(gI.cache), sizeof(tInfoCrcCache));
  return WriteFileAtomic(QuorPath + "Q7INFO.CRC", bytes) || IoLog(false);
}

// A file-based row: missing or empty, it is off for the run.
void InfoDateiPruefen(int i) {
  tInfo& r = gI.tab[i];
  const Text pfad = ZeilenPfad(i);
  const int h = pf::DosOpen(pfad, 0x40);
  std::int64_t size = 0;
  if (h < 0) {
    if (r.Warnen)
      TxWriteLn(CallLogText, ">>>Info-File " + Text(r.Name) + " [" + pfad + "] nicht da.");
  } else {
    pf::DosFileSize(h, size);
    pf::DosClose(h);
  }
  pf::DosResult();
  // Visibility 4 falls into the default case of InfoSichtbar, so not even the sysop can request
  // the row. That lasts until TauInfInit copies the table anew, even if the file appears in the
  // meantime. An empty file is switched off without the warning.
  if (size <= 0) r.Sicht = 4;
}

}  // namespace

tInfo (&InfoTab)[kInfoAnzahl + 1] = gI.tab;
tTauInfHooks& TauInfHooks = gI.hooks;
bool& InfofileCRCcache = gI.InfofileCRCcache;
tInfoCrcCache*& InfoCrcCache = gI.cache;

// Asked when a request is noted; ExportInfos does not ask again and goes by the flags set then.
bool InfoSichtbar(std::uint8_t sicht) {
  const bool sysop = TauInfHooks.istSysop();
  switch (sicht) {
    case 0: return true;
    case 1: return sysop || TauschPartnerArt == kPartnerBox;
    case 2: return sysop;
    case 3: return sysop || TauInfHooks.userListErlaubt();
    default: return false;
  }
}

void InfoAnfragenLoeschen() {
  // The file check and the loading of the cache wait for the first exchange and are not repeated
  // for later ones.
  if (!gI.geprueft) InfoStartPruefen();
  std::memset(gI.angefordert, 0, sizeof gI.angefordert);
  std::memset(gI.crc, 0, sizeof gI.crc);
  std::memset(gI.lokal, 0, sizeof gI.lokal);
  std::memset(gI.lokalCrc, 0, sizeof gI.lokalCrc);
  gI.statistik = false;
}

// True means the line was dealt with as an info command, even if it was refused with a LOG line;
// false leaves it to the caller. "IIB 1234" splits into the name "IIB" and the rest " 1234", from
// which Zahl reads 1234.
bool InfoAnfordern(const Text& zeile) {
  const Text z = UpCaseStr(zeile);
  std::size_t n = 0;
  while (n < z.size() && z[n] >= 'A' && z[n] <= 'Z') ++n;
  const Text name = z.substr(0, n);
  const Text rest = zeile.substr(n);
  for (int i = kInfoAnzahl; i >= 1; --i) {
    const tInfo& r = gI.tab[i];
    // A row the caller may not see is skipped like a foreign name, so the answer does not show
    // that it exists.
    if (name != r.Name || !InfoSichtbar(r.Sicht)) continue;
    std::uint32_t crc = 0;
    if (r.MitCrc && !Zahl(rest, crc)) {
      Log("?CRC erwartet");
      return true;
    }
    gI.crc[i] = crc;
    gI.angefordert[i] = true;
    // One such request is enough for ExportInfos to start the statistics module.
    if (r.Statistik) gI.statistik = true;
    return true;
  }
  if (LeftStr(name, 4) != "ILOK") return false;
  // "ILOKC" gives k = 2. A name of another length gives -1, and the range test comes before the
  // hook is called. A text above the caller's class gets the same reply as an unknown one.
  const int k = name.size() == 5 ? name[4] - 'A' : -1;
  Text datei, menue;
  std::uint8_t zugang = 0;
  if (k < 0 || k >= kLokInfos || !TauInfHooks.lokalInfo(k, datei, menue, zugang) ||
      datei.empty() || zugang > TauInfHooks.userKlasse()) {
    Log("?Unbekanntes lokales Infofile");
    return true;
  }
  std::uint32_t crc = 0;
  if (!Zahl(rest, crc)) {
    Log("?CRC erwartet");
    return true;
  }
  gI.lokalCrc[k] = crc;
  gI.lokal[k] = true;
  return true;
}

std::uint16_t InfoCrc(const Text& pfad) {
  std::uint16_t crc = 0;
  TextFile f;
  if (!ResetText(f, pfad, 0x40)) {
    pf::DosResult();
    IoErrCode = 0;
    return 0;
  }
  Text zeile;
  while (ReadLnText(f, zeile)) {
    // The line end is added in a fixed form, so the CRC does not depend on how the file ends its
    // lines. It is taken before umlaut conversion and wrapping and is therefore the same for every
    // caller. A file that cannot be opened counts as 0.
    zeile += "\r\n";
    Crc16Update(crc, zeile.data(), zeile.size());
  }
  CloseText(f);
  pf::DosResult();
  IoErrCode = 0;
  return crc;
}

// There is one wrap state, so one text can be wrapped at a time. The device is kept by address and
// must stay open until WrapEnde.
void WrapStart(TextDev& d, std::uint16_t breite) {
  gI.wrap = WrapState{};
  gI.wrap.d = &d;
  gI.wrap.breite = breite;
}

namespace {
void WrapZeileAus() {
  WrapState& w = gI.wrap;
  TxWriteLn(*w.d, ":" + w.zeile);
  w.zeile.clear();
  w.spalte = 0;
}
void WrapWort() {
  WrapState& w = gI.wrap;
  if (w.wort.empty()) return;
  // The word is taken out of the state first, so that it is empty again whichever way the function
  // ends.
  Text wort;
  wort.swap(w.wort);
  // A width of 0 means no wrapping. With width 10, "hello world" fills column 6 with "hello ";
  // "world" would reach 11, so the line goes out and "world" begins the next one.
  if (w.breite == 0 || w.spalte + wort.size() <= w.breite) {
    w.zeile += wort;
    w.spalte += wort.size();
    return;
  }
  if (w.spalte > 0) WrapZeileAus();
  // A word longer than a line is cut: 25 characters at width 10 give 10, 10 and a rest of 5, which
  // stays open for what follows. The rest is never empty, as the loop stops at the full width.
  while (wort.size() > w.breite) {
    w.zeile = wort.substr(0, w.breite);
    WrapZeileAus();
    wort.erase(0, w.breite);
  }
  w.zeile = wort;
  w.spalte = wort.size();
}
}  // namespace

void WrapText(const Text& s) {
  WrapState& w = gI.wrap;
  for (char c : s) {
    // A blank is placed as a word of its own. It therefore stays at the end of the line before a
    // break, or begins the next line if the current one is exactly full.
    if (c == ' ') {
      WrapWort();
      w.wort = " ";
      WrapWort();
      continue;
    }
    w.wort += c;
    // Limits how much is collected for a text without blanks; the following characters continue as
    // a new word.
    if (w.wort.size() >= 255) WrapWort();
  }
}

// Writes a line even when nothing was collected, so blank lines of the source survive as ":".
void WrapZeilenende() {
  WrapWort();
  WrapZeileAus();
}

// After a final WrapZeilenende the column is 0 and nothing more is written.
void WrapEnde() {
  WrapWort();
  if (gI.wrap.spalte > 0) WrapZeileAus();
}

void InfoFile(const Text& name, const Text& pfad, bool mitCrc, bool umbruch, bool lokal) {
  (void)lokal;
  StatusHalter status("InfoFile");
  Caller(name);
  if (OutFileVoll()) {
    Caller(" ");
    return;
  }
  if (mitCrc) {
    std::uint16_t crc = 0;
    // Generated reports have no cache entry, so their CRC is computed from the temporary file just
    // written. The same happens when the cache is switched off.
    if (!(InfofileCRCcache && gI.cache != nullptr && CrcCacheSuchen(name, crc)))
      crc = InfoCrc(pfad);
    std::uint32_t verlangt = 0;
    for (int i = 1; i <= kInfoAnzahl; ++i)
      if (name == gI.tab[i].Name) verlangt = gI.crc[i];
    if (LeftStr(name, 4) == "ILOK" && name.size() == 5) verlangt = gI.lokalCrc[name[4] - 'A'];
    // If IIB was requested with 1234 and its CRC is 1234, the LOG gets "$IIB=1234 (CRC
    // unverändert)" and no block is written. A requested number above 65535 cannot match the
    // 16-bit CRC, so the text is sent.
    if (crc == verlangt) {
      Log("$" + name + "=" + IntToStr(crc) + " (CRC unverändert)"_cp);
      Caller(" ");
      return;
    }
    Log("$" + name + "=" + IntToStr(crc) + " (CRC geändert)"_cp);
  } else {
    Log("$" + name + " (generiert)");
  }
  Caller("*");
  TxWriteLn(OutFileText, "#" + name);
  // The exchange login leaves the current record without a line length: the stored one counts.
  std::uint16_t breite = AktUser->Zeilenlaenge.get();
  if (tBen* b = GetULD(AktUser->Nummer)) breite = b->Zeilenlaenge.get();
  if (umbruch) WrapStart(OutFileText, breite);
  TextFile f;
  if (ResetText(f, pfad, 0x40)) {
    Text zeile;
    while (ReadLnText(f, zeile)) {
      Text aus;
      // Pieces of 80 do not break words, because WrapText keeps an unfinished word for its next
      // call. Without wrapping the pieces are joined into one line again. An empty line has no
      // piece but still gives a ":" line.
      for (std::size_t p = 0; p < zeile.size(); p += 80) {
        const Text stueck = UmlautText(zeile.substr(p, 80));
        if (umbruch)
          WrapText(stueck);
        else
          aus += stueck;
      }
      if (umbruch)
        WrapZeilenende();
      else
        TxWriteLn(OutFileText, ":" + aus);
    }
    CloseText(f);
  }
  pf::DosResult();
  // Cleared so that a file that could not be read does not show up as an error in a later
  // operation.
  IoErrCode = 0;
  if (umbruch) WrapEnde();
  Caller(" ");
}

void ExportInfos() {
  StatusHalter status("ExportInfos");
  const Text temp = BatchWorkPath + "temp.inf";
  // The statistics module is started once for the whole export and closed after the local texts,
  // even if the loop ends early on a full outfile.
  const bool meter = gI.statistik && TauInfHooks.meterStart != nullptr;
  if (meter) TauInfHooks.meterStart();
  for (int i = 1; i <= kInfoAnzahl && !OutFileVoll(); ++i) {
    if (!gI.angefordert[i]) continue;
    const tInfo& r = gI.tab[i];
    // A row with source 3 has no file and must have a generator, as Gen is called without a null
    // test.
    if (r.Quelle != 3) {
      InfoFile(r.Name, ZeilenPfad(i), r.MitCrc, r.Umbruch, false);
      continue;
    }
    TextDev d;
    bool ok = TxOpenRewrite(d, temp);
    if (ok) {
      pf::DosPrivate(temp);
      // The report is generated in full before InfoFile compares its CRC, so an unchanged one
      // costs the same work and merely saves the transfer.
      ok = r.Gen(d);
      TxClose(d);
    }
    if (!ok)
      Log("!Infofile " + Text(r.Name) + " konnte nicht erzeugt werden");
    else
      InfoFile(r.Name, temp, r.MitCrc, r.Umbruch, false);
    pf::DosErase(temp);
    pf::DosResult();
  }
  for (int k = 0; k < kLokInfos; ++k) {
    if (!gI.lokal[k]) continue;
    Text datei, menue;
    std::uint8_t zugang = 0;
    TauInfHooks.lokalInfo(k, datei, menue, zugang);
    // The result of lokalInfo is not tested here because InfoAnfordern accepted the letter before
    // setting the flag. InfoFile itself skips the text when the outfile is full.
    InfoFile("ILOK" + Text(1, static_cast<char>('A' + k)), InfoPath + datei, true, true, true);
  }
  if (meter && TauInfHooks.meterExit != nullptr) TauInfHooks.meterExit();
  TxWriteLn(CallerText);
}

// Needs a loaded cache, since gI.cache is used without a test.
void CrcCachePruefen(int eintrag, const Text& name, const Text& pfad) {
  tInfoCrc& e = gI.cache->e[eintrag];
  e.Name = name;
  std::uint32_t zeit = 0;
  DateiZeit(pfad, zeit);
  // The file's time alone decides; contents changed under the same time keep the old CRC. A
  // missing file with a fresh entry has 0 on both sides and keeps CRC 0, the value InfoCrc would
  // give.
  if (e.Zeit.get() == zeit) return;
  e.Zeit = zeit;
  e.Crc = InfoCrc(pfad);
  TxWriteLn(CallLogText, ">>> CRC-Cache: geändertes File: "_cp + pfad);
}

bool CrcCacheSuchen(const Text& name, std::uint16_t& crc) {
  if (gI.cache == nullptr) return false;
  for (const tInfoCrc& e : gI.cache->e)
    if (e.Name.str() == name) {
      crc = e.Crc.get();
      return true;
    }
  return false;
}

void CrcCacheLaden() {
  gCacheSpeicher = tInfoCrcCache{};
  gI.cache = &gCacheSpeicher;
  const Text name = QuorPath + "Q7INFO.CRC";
  const int h = pf::DosOpen(name, 0x40);
  if (h < 0) {
    TxWriteLn(CallLogText, ">>> Infofile-CRC-Cache wird erstellt.");
  } else {
    std::size_t got = 0;
    if (!pf::DosRead(h, gI.cache, sizeof(tInfoCrcCache), got) || got != sizeof(tInfoCrcCache)) {
      // A failed read may have filled part of the cache. After clearing, the stored times are 0,
      // so the CRCs of existing files are computed afresh.
      gCacheSpeicher = tInfoCrcCache{};
      TxWriteLn(CallLogText, ">>> Defekter CRC-Cache wird repariert.");
    }
    pf::DosClose(h);
  }
  pf::DosResult();
  for (int i = 1; i <= kInfoAnzahl; ++i) {
    const tInfo& r = gI.tab[i];
    // Rows that InfoDateiPruefen switched off are left out, which is why InfoStartPruefen checks
    // the files first. The local texts take the places behind the table, from kInfoAnzahl + 1 on.
    if (r.Sicht != 4 && r.MitCrc && r.Quelle <= 2) CrcCachePruefen(i, r.Name, ZeilenPfad(i));
  }
  for (int k = 0; k < kLokInfos; ++k) {
    Text datei, menue;
    std::uint8_t zugang = 0;
    if (TauInfHooks.lokalInfo(k, datei, menue, zugang) && !datei.empty())
      CrcCachePruefen(kInfoAnzahl + 1 + k, "ILOK" + Text(1, static_cast<char>('A' + k)),
                      InfoPath + datei);
  }
  CacheSchreiben();
}

void InfoStartPruefen() {
  gI.geprueft = true;
  for (int i = 1; i <= kInfoAnzahl; ++i)
    if (gI.tab[i].Quelle <= 2) InfoDateiPruefen(i);
  if (InfofileCRCcache) CrcCacheLaden();
}

// Without the cache InfoFile computes the CRC from the file, so a late call still works.
void TauInfExit(int, bool) { gI.cache = nullptr; }

void TauInfInit(const tTauInfHooks& hooks) {
  InitModule("q7tauinf");
  // The reset comes first, since it would undo the hooks and the configured cache switch set
  // below. It assigns into the same object, so references such as InfoTab and TauInfHooks stay
  // valid.
  gI = InfState{};
  gI.hooks = hooks;
  AddExitProc(TauInfExit);
  InfofileCRCcache = ConfigBoolean("InfofileCRCcache", true);
  // The exchange reaches this module through these two entries; infoReset has to run before the
  // requests of an exchange are read, or those of the previous one would still be set.
  TauschHooks.exportInfos = ExportInfos;
  TauschHooks.infoReset = InfoAnfragenLoeschen;
}

}  // namespace quor
