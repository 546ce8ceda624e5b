/*
 * Splits an infile into blocks that begin with a "#" line and hands each to a reader chosen by its
 * name: commands are copied to CMD, a box's configuration texts become files, and other blocks are
 * collected as messages. ImportMitt drives the loop; the readers share one current line, which
 * ZeileLesen replaces, and stop once it begins with "#", so the next header is already read when
 * they return. At the end of the infile ZeileLesen supplies a bare "#", which ends the readers and
 * the main loop alike. Message lines fill the block state, and a message is stored only while its
 * ok flag still stands.
 */
#include "exchange/q7tauimp.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "exchange/q7taublk.h"
#include "exchange/q7taudup.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "line/q7term.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

// A physical line can be longer than kImpZeileMax, so it stays in phys and is handed out in
// pieces, with pos telling how much has gone: 600 characters come as 255, 255 and 90.
struct ImpState {
  tImportHooks hooks;
  tImpBlock block;
  Text zeile;
  std::string phys;        // the physical line being read
  std::size_t pos = 0;     // how much of it was taken
  bool eof = false;
  bool puffer = false;     // the text buffer is allocated
  std::string daten;       // the whole infile, when it could be read at once
  std::size_t lesePos = 0;
  bool ganz = false;
  unsigned char karte[256]{};  // the caller's umlaut codes and control characters mapped
  bool druckbarGleich = false;  // ... while the printable 7-bit ones stay as they are
};
ImpState gImp;

constexpr std::size_t kTextPuffer = 17124;

// The infile at once, where its device allows: line by line through the device costs a call per
// character.
void InfileLaden() {
  gImp.daten.clear();
  gImp.lesePos = 0;
  const std::string_view art = InFileText.kind;
  // A memory device may have been read in part, so the text from inPos on is taken, and the min
  // keeps assign from throwing when inPos lies past the end. When ganz stays false, PhysLesen goes
  // through TxReadLn instead.
  if (art == "memory")
    gImp.daten.assign(InFileText.input, std::min(InFileText.inPos, InFileText.input.size()));
  gImp.ganz = art == "memory" ||
              (art == "file" && !InFileText.name.empty() && ReadWholeFile(InFileText.name, gImp.daten));
}

// The next line as the text device gives it: ended by CR LF, CR, LF or the character 26, which
// also ends the infile.
bool AusDaten(std::string& zeile) {
  // From "AB", CR, LF, "CD", 26, "EF" come the lines "AB" and "CD". The position then rests on the
  // 26 and is not moved past it, so further calls keep returning false and "EF" is not read.
  const std::string& d = gImp.daten;
  std::size_t p = gImp.lesePos;
  if (p >= d.size() || d[p] == ctl::EofChar) return false;
  std::size_t e = p;
  while (e < d.size() && d[e] != '\r' && d[e] != '\n' && d[e] != ctl::EofChar) ++e;
  zeile.assign(d, p, e - p);
  if (e < d.size() && d[e] == '\r') {
    ++e;
    if (e < d.size() && d[e] == '\n') ++e;
  } else if (e < d.size() && d[e] == '\n') {
    ++e;
  }
  gImp.lesePos = e;
  return true;
}

// What was left of the previous line is dropped here. The end is remembered in eof, so later calls
// fail at once without asking the device again.
bool PhysLesen() {
  gImp.phys.clear();
  gImp.pos = 0;
  if (gImp.eof) return false;
  if (!(gImp.ganz ? AusDaten(gImp.phys) : TxReadLn(InFileText, gImp.phys))) {
    gImp.eof = true;
    return false;
  }
  return true;
}
bool StueckDa() { return gImp.pos < gImp.phys.size(); }
Text Stueck() {
  Text s = gImp.phys.substr(gImp.pos, kImpZeileMax);
  gImp.pos += s.size();
  return s;
}
void RestWeg() { gImp.pos = gImp.phys.size(); }

// Starts from the identity, then turns the caller's umlaut codes into the CP437 ones, paired by
// position with the list below, and last puts "?" for what still maps below 32, except 9, 20 and
// 21.
void KarteBauen() {
  for (int c = 0; c < 256; ++c) gImp.karte[c] = static_cast<unsigned char>(c);
  if (UmlautSatz != 0) {
    const Text& codes = UmlautCodes[UmlautSatz & 7];
    const Text umlaute = "äöüÄÖÜß"_cp;
    for (std::size_t i = 0; i < codes.size() && i < umlaute.size(); ++i)
      gImp.karte[static_cast<unsigned char>(codes[i])] = static_cast<unsigned char>(umlaute[i]);
  }
  for (int c = 0; c < 256; ++c)
    if (gImp.karte[c] < 32 && gImp.karte[c] != 9 && gImp.karte[c] != 20 && gImp.karte[c] != 21)
      gImp.karte[c] = '?';
  // An umlaut set may use printable 7-bit codes. One such change between 32 and 127 switches off
  // the fast path of ZeileKonvertieren, which passes over these codes without looking them up.
  gImp.druckbarGleich = true;
  for (int c = 32; c < 128; ++c)
    if (gImp.karte[c] != c) gImp.druckbarGleich = false;
}

// An "M" line turns off the conversion and the dropping of blank lines from there on, so it must
// stand before the text it is meant for.
bool Konvertiert() { return !ImpBlock.Hat('M'); }

void Log(const Text& s) { LogZeile(s); }
Text Tag(char c) { return "\"" + Text(1, c) + "\""; }

void BlockNeu(const Text& name) {
  // The text buffer is moved out before the reset and back afterwards, so that the space
  // ImportMitt reserved serves the next block too.
  std::string text = std::move(gImp.block.text);
  text.clear();
  gImp.block = tImpBlock{};
  gImp.block.text = std::move(text);
  gImp.block.name = name;
}

// Command lines go to the CMD file as they are; a line too long for a command is dropped.
void CmdBlock() {
  // The first character can be read without a test, here and in the other readers, because
  // ZeileLesen does not leave an empty line behind.
  while (gImp.zeile[0] != '#') {
    if (gImp.zeile[0] != ':') {
      Log("?" + Tag(gImp.zeile[0]) + "-Zeile ignoriert");
    } else if (StueckDa()) {
      Log("?Zeile zu lang: " + LeftStr(gImp.zeile, 10) + "...");
      RestWeg();
    } else if (CmdText.isOpen) {
      TxWriteLn(CmdText, gImp.zeile.substr(1));
    }
    ZeileLesen();
  }
}

void UplBlock() {
  if (ImportHooks.uplBlock) {
    ImportHooks.uplBlock();
    return;
  }
  while (gImp.zeile[0] != '#') ZeileLesen();
}

// The target of a configuration text is a plain name in BoxConfPath, never a path.
bool CnfNameOk(const Text& n) {
  if (n.empty() || n.size() > 8) return false;
  for (unsigned char c : n)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

void CnfBlock() {
  // The temporary file lies in the target directory, so finishing it is a mere rename. If it
  // cannot be opened, the lines are still read up to the next "#", which the main loop relies on.
  Text tmp = BoxConfPath;
  TextDev f;
  const bool offen = TempName(tmp, kMaxText) && TxOpenRewrite(f, tmp);
  Text ziel;
  bool zielDa = false;
  while (gImp.zeile[0] != '#') {
    if (gImp.zeile[0] != ':') {
      Log("?" + Tag(gImp.zeile[0]) + "-Zeile ignoriert");
    } else if (StueckDa()) {
      Log("?Zeile zu lang: " + LeftStr(gImp.zeile, 10) + "...");
      RestWeg();
    } else if (gImp.zeile.compare(0, 2, ":*") == 0) {
      // A ":*NAME" line gives the target and is not copied; a later one replaces an earlier one.
      ziel = TrimRight(gImp.zeile.substr(2));
      zielDa = true;
    } else if (offen) {
      TxWriteLn(f, gImp.zeile.substr(1));
    }
    ZeileLesen();
  }
  if (!offen) return;
  TxClose(f);
  // Without a valid name, or when the rename fails, the text is discarded. The name is tested in
  // capitals, but the file gets the spelling that was sent.
  if (!(zielDa && CnfNameOk(UpCaseStr(ziel)) && RenameFile(tmp, BoxConfPath + ziel + ".CNF")))
    EraseFile(tmp);
}

void MsgBlock() {
  tImpBlock& b = ImpBlock;
  while (gImp.zeile[0] != '#') {
    const char c = gImp.zeile[0];
    // ":", "E", "K" and ">" are in kImpTags as well, so they must be tested before TagBit;
    // otherwise TagZeile would take them for single values.
    if (c == ':')
      TextZeilen();
    else if (c == 'E')
      EZeile();
    else if (c == 'K')
      KZeile();
    else if (c == '>')
      KommentarZeile();
    else if (TagBit(c) >= 0)
      TagZeile();
    else if (c < 'a' || c > 'z') {
      // Reached for unknown characters outside "a" to "z"; lower-case ones are passed over in
      // silence. Once the block is refused, more such lines add no message.
      if (b.ok) ImpMeldung("?" + Tag(c) + "-Zeile nicht erlaubt");
      b.ok = false;
    }
    ZeileLesen();
  }
  // Tested behind the loop, so that the block is consumed up to the next "#" even when it is
  // refused.
  if (ImportHooks.gastTausch()) {
    Ablehnen("?Gäste können keine Mitteilungen senden."_cp);
    return;
  }
  if (b.ok) BlockPruefen();
  if (b.ok) BlockAusfuehren();
}

// In the command-line exchange the data files stay open: what the import wrote is made durable
// once, at its end.
void Festschreiben() {
  if (!KeepOpen) return;
  for (char kind : {'P', 'A'}) {
    ResPar(kind);
    Commit(DatFile);
    Commit(ParFile);
  }
  ResetUser();
}

}  // namespace

// These refer to members of gImp. BlockNeu and TauImpInit assign into the existing objects, so the
// references stay valid.
tImportHooks& ImportHooks = gImp.hooks;
tImpBlock& ImpBlock = gImp.block;
Text& ImpZeile = gImp.zeile;

int TagBit(char tag) {
  const std::size_t p = kImpTags.find(tag);
  return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

void ImpMeldung(const Text& zeile) { LogZeile(zeile); }

void ZeileKonvertieren(Text& s) {
  std::size_t i = 0;
  if (gImp.druckbarGleich) {
    // Eight characters at a time: only control and 8-bit characters are looked up.
    static_assert(std::endian::native == std::endian::little);
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      // On a little-endian machine the lowest set bit belongs to the earliest character: a bit at
      // position 23 gives 23 / 8 = 2, so s[i + 2] is mapped. m &= m - 1 then clears that bit.
      for (std::uint64_t m = BytesToLookUp(w, 0x20); m != 0; m &= m - 1) {
        const std::size_t k = i + static_cast<std::size_t>(std::countr_zero(m)) / 8;
        s[k] = static_cast<char>(gImp.karte[static_cast<unsigned char>(s[k])]);
      }
    }
  }
  // Takes the up to seven characters left over, or the whole line when the fast path is off.
  for (; i < s.size(); ++i) s[i] = static_cast<char>(gImp.karte[static_cast<unsigned char>(s[i])]);
}

bool ZeileLesen() {
  for (;;) {
    if (!PhysLesen()) {
      gImp.zeile = "#";
      return false;
    }
    Text s = Stueck();
    const std::size_t i = s.find_first_not_of(" \t");
    s.erase(0, i == Text::npos ? s.size() : i);
    const bool inhalt = !s.empty() && s[0] == ':';
    if (!inhalt) {
      // Lines beginning ":" may run on, as their readers fetch or discard the rest. Another line
      // that is too long refuses the block. Trailing blanks are cut from the other lines but kept
      // in text lines.
      if (StueckDa()) {
        Ablehnen("?Zeile zu lang: " + LeftStr(s, 10) + "...");
      } else {
        const std::size_t e = s.find_last_not_of(" \t");
        s.resize(e == Text::npos ? 0 : e + 1);
      }
    }
    if (!inhalt || Konvertiert()) ZeileKonvertieren(s);
    // Blank lines are skipped here; an empty text line still has its ":" and gets through.
    if (s.empty()) continue;
    gImp.zeile = std::move(s);
    return true;
  }
}

void TagZeile() {
  tImpBlock& b = ImpBlock;
  const char tag = gImp.zeile[0];
  const Text wert = Trim(gImp.zeile.substr(1));
  if (wert.empty())
    Ablehnen("?Leere " + Tag(tag) + "-Zeile");
  else if (b.Hat(tag))
    Ablehnen("?Doppelte " + Tag(tag) + "-Zeile");
  else
    b.W(tag) = wert;
  // The bit is set even after an empty line, so a second line with this tag counts as a duplicate.
  // On a duplicate the first value stays.
  b.Setze(tag);
}

void EZeile() {
  tImpBlock& b = ImpBlock;
  const Text wert = Trim(gImp.zeile.substr(1));
  std::uint16_t tag = 0, minuten = 0;
  const bool gelesen = TauschZeitLesen(wert, tag, minuten);
  if (!gelesen) Ablehnen("?Unverständliche \"E\"-Zeile \""_cp + wert + "\"");
  if (gelesen && b.ok) {
    const bool user = TauschPartnerArt == kPartnerUser;
    const std::int32_t vor = user ? 300 : 1440;
    const std::int32_t tage = user ? 14 : 30;
    // Minutes from the exchange to the message, computed in 32 bits so that the 16-bit day number
    // cannot wrap. A message dated tomorrow 01:00 in an exchange at 23:00 gives 1440 + 60 - 1380 =
    // 120, which is within a user's 300. An age of exactly tage days still passes.
    const std::int32_t diff = (std::int32_t{tag} - TauschDatum) * 1440 + minuten - TauschZeit;
    if (diff > vor)
      Ablehnen("?Haben Sie eine Zeitmaschine? (Datum/Uhrzeit zu weit in der Zukunft)");
    else if (std::int32_t{tag} + tage < TauschDatum)
      Ablehnen("?Die Mitteilung ist so alt, die riecht schon!");
  }
  if (b.Hat('E')) {
    Ablehnen("?Doppelte \"E\"-Zeile");
  } else if (gelesen) {
    b.eTag = tag;
    b.eMinuten = minuten;
  }
  b.Setze('E');
}

void TextZeilen() {
  tImpBlock& b = ImpBlock;
  const std::size_t start = b.text.size();
  Text teil = gImp.zeile.substr(1);
  for (;;) {
    // The line goes in whole or not at all: with 15990 characters stored, 8 more still fit
    // (16000), while 9 refuse the block and cut the text back to start.
    if (b.text.size() + teil.size() + 2 > kImpTextMax) {
      if (!b.zuLangGemeldet) ImpMeldung("?Text zu lang, maximal 16000 Zeichen!");
      b.zuLangGemeldet = true;
      b.ok = false;
      b.text.resize(start);
      RestWeg();
      return;
    }
    b.text += teil;
    if (!StueckDa()) break;
    teil = Stueck();
    // ZeileLesen has already converted the first piece, so just the later ones are converted here.
    if (Konvertiert()) ZeileKonvertieren(teil);
  }
  b.text += '\r';
  if (b.text.size() - start == 1) {
    ++b.leerZeilen;
  } else {
    b.leerZeilen = 0;
    b.textDa = true;
    b.Setze(':');
    b.textEnde = b.text.size();
  }
  // leerZeilen begins at 3, so blank lines before the first text are dropped. After a text line it
  // is 0, so two blank lines are kept and the third and later ones in a row are removed again.
  if (Konvertiert() && b.leerZeilen >= 3) b.text.resize(start);
}

void KZeile() {
  tImpBlock& b = ImpBlock;
  if (b.kAnzahl >= kMaxKZeilen) {
    Ablehnen("?zuviele \"K\"-Zeilen, maximal 10");
  } else {
    const std::size_t k = static_cast<std::size_t>(b.kAnzahl++);
    b.kKomm[k].clear();
    b.kEmpf[k] = Trim(gImp.zeile.substr(1));
    if (b.kEmpf[k].empty()) Ablehnen("?Leere \"K\"-Zeile");
  }
  b.Setze('K');
}

void KommentarZeile() {
  tImpBlock& b = ImpBlock;
  // The comment belongs to the latest "K" line, and a comment already stored there makes a second
  // one an error.
  if (b.kAnzahl == 0 || !b.kKomm[static_cast<std::size_t>(b.kAnzahl - 1)].empty()) {
    Ablehnen("?\">\"-Zeile nur nach \"K\"-Zeile");
  } else {
    Text& k = b.kKomm[static_cast<std::size_t>(b.kAnzahl - 1)];
    k = Trim(gImp.zeile.substr(1));
    if (k.empty()) Ablehnen("?Leere \">\"-Zeile");
  }
  b.Setze('>');
}

void ImportMitt() {
  PushStatus("ImportMitt");
  DupTabellenAnlegen();
  TempIdsLeeren();
  TxWriteLn(CallerText, "Mitteilungen werden importiert ...");
  KarteBauen();
  gImp.eof = false;
  InfileLaden();
  ZeileLesen();
  if (gImp.zeile[0] != '#') {
    LogZeile("#FileAnfang");
    LogZeile("?Erste Mitteilung ohne \"#\", wird überlesen"_cp);
    while (gImp.zeile[0] != '#') ZeileLesen();
  }
  if (!gImp.puffer) {
    gImp.block.text.reserve(kTextPuffer);
    gImp.puffer = true;
  }
  // A bare "#" inside the infile ends the import just as the real end does.
  while (gImp.zeile != "#") {
    const Text name = Trim(gImp.zeile.substr(1));
    LogZeile("#" + name);
    TxWriteLn(CallerText, "#" + name);
    // The state must be fresh before the next line is read, because ZeileLesen asks it for the "M"
    // tag and may refuse the block.
    BlockNeu(name);
    ZeileLesen();
    const Text art = UpCaseStr(name);
    if (art == "CMD")
      CmdBlock();
    else if (art == "UPL")
      UplBlock();
    else if (art == "CNF" && TauschPartnerArt == kPartnerBox)
      CnfBlock();
    else
      MsgBlock();
    if (!ImpBlock.ok) TxWriteLn(CallerText, "#" + name + " - Fehler");
  }
  LogZeile("#");
  Festschreiben();
  ImportFreigeben();
  PopStatus();
}

void ImportFreigeben() {
  // Swapping with an empty string gives the memory back, which clear() would not do. Resetting
  // puffer makes the next import reserve the buffer again.
  std::string().swap(gImp.block.text);
  gImp.puffer = false;
  std::string().swap(gImp.phys);
  std::string().swap(gImp.daten);
  TempIdsFrei();
  DupTabellenFrei();
}

void TauImpInit() {
  InitModule("q7tauimp");
  // This also puts the hooks back to their defaults, so they have to be installed afterwards.
  gImp = ImpState{};
}

}  // namespace quor
