/*
 * Runs an exchange's CMD file line by line. ReadBatch first derives OutFileMax from the transfer
 * time, the Geizhals limit and the free disk space, then passes each non-empty line to
 * KommandoAusfuehren, which picks a handler by the first letter. M and TZ can only lower
 * OutFileMax, so the limit has to stand before the first line is read. The handlers in this
 * namespace return whether they recognised the command, not whether it succeeded, and log bad
 * arguments themselves. The outcome stays in shared state such as ExportAuswahl, RenSeit and
 * OutFileMax, which the export reads afterwards.
 */
#include "exchange/q7taucmd.h"

#include <algorithm>
#include <cmath>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "files/q7packer.h"
#include "files/q7prot.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "messages/q7empf.h"
#include "platform/dosfile.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct TauCmdState {
  tKommandoHooks hooks;
  bool NichtzahlerLimit = false;
  tRenStamp RenSeit{};
  std::int32_t TransferSekunden = 0;
};
TauCmdState gCmd;

constexpr std::int32_t kGroesstesLimit = 0x7FFFFFFF;

void Log(const Text& s) { LogZeile(s); }

std::int32_t Baud() { return TauschModus ? MaxBaud : CurrentBaud; }

// A whole number with nothing behind it (blanks around it allowed).
bool Zahl(const Text& s, std::int32_t& n) { return ParseNumber(Trim(s), n); }

// The negated test also turns NaN into 0, and the cap is applied before the conversion so that
// llround's result always fits 32 bits.
std::int32_t Begrenzt(double v) {
  if (!(v > 0)) return 0;
  return v >= kGroesstesLimit ? kGroesstesLimit : static_cast<std::int32_t>(std::llround(v));
}

// The smaller half of the free space where the work files and where the outfile and its packed
// copy lie: they may be different file systems.
std::int64_t HalberPlatz() {
  // -1 means that no path has given a figure yet. If neither does, -1 / 2 is 0 and ReadBatch ends
  // up with a limit of 0.
  std::int64_t frei = -1;
  for (const Text* pfad : {&BatchWorkPath, &TauschIOPath}) {
    const std::int64_t f = platform::DosFreeSpace(*pfad);
    if (f >= 0 && (frei < 0 || f < frei)) frei = f;
  }
  platform::DosResult();
  return frei / 2;
}

void LimitSetzen(std::int32_t n) { OutFileMax = std::min(OutFileMax, n); }

bool BefehlB(const Text& z) {
  // Takes lines such as "BV 55". Once the V is seen the answer is true even for a refusal, or
  // ReadBatch would log the line as unknown as well.
  if (z.size() < 2 || UpCaseChar(static_cast<unsigned char>(z[1])) != 'V') return false;
  std::int32_t n = 0;
  if (!DialogHooks.istSysop())
    Log("?Das dürfen nur Sysops!"_cp);
  else if (!Zahl(z.substr(2), n))
    Log("?Eventnummer fehlt oder Format falsch");
  else if (n < 50 || n > 79)
    Log("?Nur Events von 50 bis 79 zugelassen");
  else {
    Log("!Die QUOR wird für Event "_cp + IntToStr(n) + " beendet");
    KommandoHooks.exitEvent(static_cast<std::int16_t>(n));
  }
  return true;
}

bool BefehlM(const Text& z) {
  std::int32_t n = kGroesstesLimit;
  if (!Zahl(z.substr(1), n) || n < 0) {
    Log("?Maximalgröße in Bytes erwartet"_cp);
    // With the largest value LimitSetzen changes nothing, so after a bad argument the line logged
    // below shows the limit still in force.
    n = kGroesstesLimit;
  }
  LimitSetzen(n);
  Log("!Vorgegebene Maximalgröße User: "_cp + IntToStr(OutFileMax) + " Bytes");
  return true;
}

// The whole line must equal the word, so "PN 5" is not recognised. Bits are only added, so
// selections on separate lines accumulate.
bool Bit(const Text& z, std::initializer_list<std::pair<const char*, std::uint8_t>> worte) {
  const Text gross = UpCaseStr(z);
  for (const auto& [wort, bit] : worte)
    if (gross == wort) {
      ExportAuswahl |= bit;
      return true;
    }
  return false;
}

// An exchange timestamp with seconds, 12 or 14 digits.
bool ZeitMitSekunden(const Text& s, std::uint16_t& tag, std::int32_t& sek) {
  std::uint16_t minuten = 0;
  if (!TauschZeitLesen(s, tag, minuten)) return false;
  Text t = Trim(s);
  while (t.size() < 14) t += "00";
  // A 12-digit stamp was padded with "00" and so has seconds 0. With minuten 870 and "25" as the
  // last two of 14 digits the result is 870 * 60 + 25 = 52225.
  sek = minuten * 60 + (t[12] - '0') * 10 + (t[13] - '0');
  return true;
}

bool BefehlR(const Text& z) {
  if (UpCaseStr(LeftStr(z, 3)) != "REN") return false;
  RenBis = tRenStamp{};
  const Text arg = Trim(z.substr(3));
  tRenStamp seit{};
  // A bare REN continues from the stamp stored with the caller, "-1" leaves the stamp at zero, and
  // anything else must be a timestamp.
  if (arg.empty()) {
    seit.Tag = AktUser->RenTag;
    seit.Sekunden = AktUser->RenSekunde;
  } else if (arg != "-1") {
    std::uint16_t tag = 0;
    std::int32_t sek = 0;
    if (!ZeitMitSekunden(arg, tag, sek)) {
      Log("?merkwürdiges Datum"_cp);
      // Leaves before RenSeit and the export bit are touched, so a bad date requests no renames,
      // while an earlier valid REN line keeps its effect.
      return true;
    }
    seit.Tag = tag;
    seit.Sekunden = sek;
  }
  RenSeit = seit;
  ExportAuswahl |= kExpREN;
  return true;
}

// The first public message of the day becomes the caller's last exported one.
void AbDatum(const Text& arg) {
  std::uint16_t tag = 0, minuten = 0;
  if (!TauschZeitLesen(arg, tag, minuten)) {
    Log("?Unverständliches Datum bei \"TD\": "_cp + arg);
    return;
  }
  if (tag >= TauschDatum) {
    Log("?Datum bei TD muß in der Vergangenheit liegen."_cp);
    return;
  }
  ResPar('A');
  tPar* p = GetParDir('A', 'D', tag);
  while (p != nullptr && !ParOk(p)) p = NextPar();
  if (p == nullptr) {
    Log("?Keine Mitteilung ab diesem Datum");
    return;
  }
  const std::uint16_t nr = p->Nummer;
  const Text nummer = MsgNummerText(*p, false);
  // Set in AktUser, where ExportMitt picks up its starting point, and below in the stored user
  // record so that it outlasts the exchange.
  AktUser->LetzteAllg = nr;
  if (tBen* b = GetULD(AktUser->Nummer)) {
    b->LetzteAllg = nr;
    PutUL();
  }
  Log("!Letzte gelesene Msg auf " + nummer + " gesetzt.");
}

void MaxZeit(const Text& arg) {
  std::int32_t s = 0;
  if (!Zahl(arg, s) || s < 1 || s > 65534) {
    Log("?Maximaldauer in Sekunden erwartet");
    return;
  }
  if (s > TransferSekunden) {
    Log("?Maximaldauer darf nicht größer als Restzeit sein."_cp);
    return;
  }
  LimitSetzen(SekundenInBytes(s));
  // OutFileMax is printed rather than the converted seconds, because an earlier, tighter limit may
  // still apply.
  Log("!Vorgegebene Maximalzeit: " + IntToStr(s) + " Sekunden bei " + IntToStr(Baud() / 10) +
      " cps -> " + IntToStr(OutFileMax) + " Bytes");
}

bool BefehlT(const Text& z) {
  const Text kopf = UpCaseStr(LeftStr(z, 2));
  // TS must be the whole line, while TD and TZ are only prefixes with their argument behind them.
  if (UpCaseStr(z) == "TS") {
    TsModus = true;
  } else if (kopf == "TD") {
    AbDatum(z.substr(2));
  } else if (kopf == "TZ") {
    MaxZeit(z.substr(2));
  } else {
    return false;
  }
  return true;
}

}  // namespace

// These references are bound to members of gCmd. TauCmdInit assigns to gCmd as a whole, which
// resets the values and leaves the references valid.
tKommandoHooks& KommandoHooks = gCmd.hooks;
bool& NichtzahlerLimit = gCmd.NichtzahlerLimit;
tRenStamp& RenSeit = gCmd.RenSeit;
std::int32_t& TransferSekunden = gCmd.TransferSekunden;

std::int32_t SekundenInBytes(std::int32_t s) {
  // Ten bits make one character: 60 seconds at 2400 baud give 14400. Dividing by PackRate converts
  // that to the size before packing; without a valid packer number or a positive rate it stays as
  // it is.
  double bytes = std::round(static_cast<double>(s) * static_cast<double>(Baud()) / 10.0);
  if (PackerNr > 0 && PackerNr <= kMaxPacker && Packers[PackerNr].PackRate > 0)
    bytes = std::round(bytes / Packers[PackerNr].PackRate);
  return Begrenzt(bytes);
}

Text KommandoEcho(const Text& zeile) {
  if (zeile.size() < 2 || UpCaseStr(LeftStr(zeile, 2)) != "UP") return "\"" + zeile + "\"";
  const std::size_t gleich = zeile.find('=');
  // "UP=abc" is echoed as "UP=********" and "UP abc" as "UP********". The number of asterisks is
  // fixed, so it does not reveal the length.
  const Text sichtbar = gleich == Text::npos ? LeftStr(zeile, 2) : zeile.substr(0, gleich + 1);
  return "\"" + sichtbar + "********\"";
}

bool KommandoAusfuehren(const Text& z) {
  switch (UpCaseChar(static_cast<unsigned char>(z[0]))) {
    case 'B': return BefehlB(z);
    case 'F': return KommandoHooks.saugTausch(z);
    case 'G': return KommandoHooks.gruppenKommando(z);
    case 'I':
    case 'J': return KommandoHooks.infoAnfordern(z);
    case 'M': return BefehlM(z);
    case 'O': return Bit(z, {{"ON", kExpON}, {"OE", kExpOE}});
    case 'P':
      return Bit(z, {{"PN", kExpPN}, {"PSA", kExpPSA}, {"PSN", kExpPSN}, {"PA", kExpPA},
                     {"PE", kExpPE}});
    case 'R': return BefehlR(z);
    case 'T': return BefehlT(z);
    case 'U': return KommandoHooks.userKommando(z);
    default: return false;
  }
}

void ReadBatch() {
  PushStatus("ReadBatch");
  TxWriteLn(CallerText, "Kommandos werden bearbeitet ...");
  TxClose(CmdText);
  // If the file cannot be opened, the limits are still worked out and only the command loop is
  // skipped.
  const bool offen = TxOpenRead(CmdText, BatchWorkPath + "CMD");

  const std::int32_t minuten = TauschModus ? 60 : ProtRestZeit(TauschProt, true);
  TransferSekunden = minuten * 60;
  OutFileMax = SekundenInBytes(TransferSekunden);
  const std::int32_t geiz = KommandoHooks.geizhalsTauschLimit();
  NichtzahlerLimit = (KommandoHooks.gastTausch() || TauschHooks.istGeizhals()) && geiz > 0;
  // Replaces the value from the transfer time, but TransferSekunden stays and still bounds TZ. The
  // product is formed in double because from 2097152 KB on it would overflow 32 bits.
  if (NichtzahlerLimit) OutFileMax = Begrenzt(static_cast<double>(geiz) * 1024.0);
  OutFileMax = static_cast<std::int32_t>(
      std::max<std::int64_t>(0, std::min<std::int64_t>(OutFileMax, HalberPlatz())));
  Log("!Vorgegebene Maximalgröße QUOR: "_cp + IntToStr(OutFileMax) + " Bytes");

  Text zeile;
  while (offen && TxReadLn(CmdText, zeile)) {
    zeile = LeftStr(Trim(zeile), kMaxText);
    if (zeile.empty()) continue;
    // Echoed before it runs, so that the replies in the LOG follow their command.
    Log(KommandoEcho(zeile));
    if (!KommandoAusfuehren(zeile)) Log("?unbekanntes Kommando");
  }
  PopStatus();
}

void TauCmdInit() {
  // This also puts the default hooks back, so other modules must enter their handlers in
  // KommandoHooks after this call.
  gCmd = TauCmdState{};
  TauschHooks.readBatch = ReadBatch;
}

}  // namespace quor
