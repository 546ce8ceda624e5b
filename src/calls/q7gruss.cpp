/*
 * Greets a caller whose account was found, reports his waiting messages and new files, and works
 * out how many minutes he gets. Begruessung, MittSuch, PersProgNeu and LoginZeitLimit talk to the
 * caller through CallerText, while the text and rule helpers below them return their result, so
 * they can be tried without a line. The steps share globals: Begruessung sets Anrede and raises
 * the call count that LoginZeitLimit later reads, and LoginZeitLimit settles ZeitLimit,
 * HartesLimit and EventText. Links to other modules run through GrussHooks, which GrussUnitInit
 * resets and partly fills.
 */
#include "calls/q7gruss.h"

#include <cmath>
#include <random>
#include <string>

#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "calls/q7ende.h"
#include "calls/q7event.h"
#include "line/q7hilftxt.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7modcfg.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7utilt.h"
#include "store/q7disk.h"
#include "store/qndef.h"

namespace quor {

namespace {

// All changeable state sits in one struct so that GrussUnitInit can put it back to its start
// values with a single assignment.
struct GrussState {
  std::int16_t SysopNeue = 0;
  std::int16_t SysopZurueck = 0;
  tGrussHooks GrussHooks;
  std::minstd_rand zufall{1u};
  bool zufallGesetzt = false;
};
GrussState gGruss;

}  // namespace

// These references are bound once to the members of gGruss. Assigning a new GrussState changes the
// values behind them but leaves the references valid.
std::int16_t& SysopNeue = gGruss.SysopNeue;
std::int16_t& SysopZurueck = gGruss.SysopZurueck;
tGrussHooks& GrussHooks = gGruss.GrussHooks;

namespace {

void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }

// n must be above zero because it is the divisor. The generator is seeded from the BIOS ticks at
// the first draw and not at start; a hook, when set, bypasses it entirely.
int Zufall(int n) {
  if (GrussHooks.zufall) return GrussHooks.zufall(n);
  if (!gGruss.zufallGesetzt) {
    gGruss.zufall.seed(static_cast<unsigned>(BiosTicks()) | 1u);
    gGruss.zufallGesetzt = true;
  }
  return static_cast<int>(gGruss.zufall() % static_cast<unsigned>(n));
}

Text Plural(int n, const Text& word, const Text& suffix) { return n == 1 ? word : word + suffix; }

Text Nachname(const tBen& b) { return NameCase(b.Nachname.str()); }
Text Vorname(const tBen& b) { return NameCase(b.Vorname.str()); }

std::uint8_t SpaltenMinuten(int spalte, int h) {
  // Brings an hour outside the day back into 0..23, negative ones included: -1 gives 23 and 24
  // gives 0.
  const tLoginZeit& z = LoginZeiten[((h % 24) + 24) % 24];
  switch (spalte) {
    case SpalteGast: return z.Gast;
    case SpalteZahler: return z.Zahler;
    case SpalteGeiz: return z.Geiz;
    default: return z.User;
  }
}

// The order decides: a guest is settled before any payment test, and a Geizhals with a Promi value
// other than 0 falls through to the ordinary user column.
int Spalte() {
  if (AktUserNr == kGastNr) return SpalteGast;
  if (IstZahler()) return SpalteZahler;
  if (IstGeizhals() && AktUser->Promi == 0) return SpalteGeiz;
  return SpalteUser;
}

// The call came in over the direct terminal's port.
bool UeberDirektPort() { return OnLine && DirectPortNr != kNoDirectPort && PortInUse == DirectPortNr; }

void Ruhestoerung() {
  for (char c : {'u', 'u', 'u', 'a', 'a', 'a'}) {
    Out(Text(1, c));
    // Flushing after each letter sends it out before the pause, so the cry is drawn out instead of
    // arriving in one piece.
    TxFlush(CallerText);
    TickDelay(500);
  }
  OutLn("h .....");
  TxFlush(CallerText);
  TickDelay(1000);
}

void Notiz(const Text& from, const Text& subject, const Text& to, const std::vector<Text>& lines) {
  if (GrussHooks.notify) GrussHooks.notify(from, subject, to, lines);
}

void JubilaeumEintragen(std::int32_t n) {
  Text line = TodayText() + ": Der " + IntToStr(n) + ". Anrufer war ";
  if (AktUserNr == kGastNr) line += "ein Gast.";
  else line += NameCase(AktUser->Vorname.str() + " " + AktUser->Nachname.str());
  TextFile f;
  IoFatal(AppendText(f, QuorPath + "QANRUFER.DAT", ModeReadWriteDenyWrite));
  IoFatal(WriteLnText(f, line));
  IoFatal(CloseText(f));
}

// Locked at this hour: the explanation, the table, the end of the call.
[[noreturn]] void Gesperrt(int spalte, int h) {
  OutLn();
  OutLn(SperrText(spalte, h) + Text(1, ctl::BEL));
  OutLn();
  LogInZeitenListe(CallerText);
  // The text must leave the buffer, and the caller needs a moment to read it, before AnrufEnde
  // ends the call.
  TxFlush(CallerText);
  TickDelay(2000);
  AnrufEnde("gesperrt", 0);
  Fatal(88);  // an end-of-call procedure always leaves the call
}

}  // namespace

Text GrussZeile(int hour, const Text& anrede, const Text& nachname) {
  // The leading "n" belongs to the adjective: "Gute" + "n Morgen" gives "Guten Morgen", while the
  // feminine Nacht starts with a blank. Hour 4 is still night, 5 is morning, 12 is noon and 18 is
  // evening.
  const char* zeit = hour <= 4 ? " Nacht" : hour <= 11 ? "n Morgen" : hour <= 13 ? "n Mittag"
                   : hour <= 17 ? "n Tag" : "n Abend";
  return "Gute" + Text(zeit) + ", " + anrede + " " + NameCase(nachname) + "!";
}

std::vector<Text> LetzterAnrufText(std::uint16_t heute, std::uint16_t jetztMinute, std::uint16_t tag,
                                   std::uint16_t minute) {
  const Text start = "Ihr letzter Anruf war ";
  int tage = static_cast<int>(heute) - static_cast<int>(tag);
  int seit = static_cast<int>(jetztMinute) - static_cast<int>(minute);
  // Relative wording is used only for the same day and less than 480 minutes: 90 gives "vor 90
  // Minuten", 150 gives 150 / 60 = "vor 2 Stunden". A minute that lies ahead of now makes seit
  // negative and falls through to "heute um".
  if (tage == 0 && seit >= 0 && seit < 480) {
    if (seit <= 5) return {start + "gerade eben."};
    if (seit < 120) return {start + "vor " + IntToStr(seit) + " Minuten."};
    return {start + "vor " + IntToStr(seit / 60) + " Stunden."};
  }
  // The range test also guards the index into kTage. A day in the future gives a negative tage and
  // ends up with the plain date.
  if (tage >= 0 && tage <= 2) {
    static const char* const kTage[] = {"heute", "gestern", "vorgestern"};
    return {start + kTage[tage] + " um " + ZeroPad2(minute / 60) + ":" + ZeroPad2(minute % 60) +
            " Uhr."};
  }
  std::vector<Text> r{start + "am " + DateText(tag) + "."};
  if (tage > 7)
    r.push_back(tage < 21 ? "Schön, daß Sie sich mal wieder melden!"_cp
                          : Text("Ist ja verdammt lang her, oder?"));
  return r;
}

// At least one count must be positive, or the sentence has no number; MittSuch checks that first.
// The plural follows the larger count, so 1 and 1 give "1 neue und 1 zurückgestellte Nachricht".
Text NachrichtenSatz(int neu, int zurueck, const Text& suffix) {
  Text s = "Es gibt ";
  if (neu > 0) s += IntToStr(neu) + " neue ";
  if (zurueck > 0) s += (neu > 0 ? "und " : "") + IntToStr(zurueck) + " zurückgestellte "_cp;
  s += "Nachricht";
  if (neu > 1 || zurueck > 1) s += "en";
  return s + suffix;
}

std::int16_t TabellenLimit(int spalte, int h, int m) {
  int limit = SpaltenMinuten(spalte, h);
  // Only a call that would run past the hour looks at the next hour's entry. With m in 0..59 the
  // result is 0 only when the current hour's own entry is 0, which LoginZeitLimit relies on to
  // detect a locked hour.
  if (m + limit > 60) {
    int n = SpaltenMinuten(spalte, (h + 1) % 24);
    int e = m + limit - 60 - n;
    // At minute 50 with 30 minutes now and 10 in the next hour, e = 50 + 30 - 60 - 10 = 10, so 20
    // minutes remain and the call ends at ten past. With 60 in the next hour e is negative and the
    // limit rises to 60.
    if (e > 0) limit -= e;  // the call ends n minutes after the hour
    else if (n > limit) limit = n;
  }
  return static_cast<std::int16_t>(limit);
}

Text SperrText(int spalte, int h) {
  // The order must match tZeitSpalte, since the column is the index; the mask keeps that index
  // within the four entries.
  static const Text kWer[] = {"Gäste"_cp, "Nicht-Beitragszahler", "alle Benutzer",
                              "hartnäckige Nicht-Beitragszahler"_cp};
  Text s = "Die QUOR ist für "_cp + kWer[spalte & 3];
  int offen = 0;
  for (int i = 0; i < 24; ++i)
    if (SpaltenMinuten(spalte, i) > 0) ++offen;
  // A column with no open hour has to be caught here, because the two searches below stop only at
  // an open hour and would otherwise run forever.
  if (offen == 0) {
    s += " den ganzen Tag";
  } else {
    // Both ends grow outward from the locked hour h and wrap at midnight. If 22 to 5 are locked
    // and h is 2, von goes back to 22 and bis on to 5, giving "22:00 bis 05:59".
    int von = h, bis = h;
    while (SpaltenMinuten(spalte, (von + 23) % 24) == 0) von = (von + 23) % 24;
    while (SpaltenMinuten(spalte, (bis + 1) % 24) == 0) bis = (bis + 1) % 24;
    s += " von " + ZeroPad2(von) + ":00 bis " + ZeroPad2(bis) + ":59";
  }
  return s + " gesperrt. Sorry.";
}

// Needs ZeitLimit already set and EventText holding the event's hint, as it compares with the one
// and prints the other.
Text EventSchnitt(std::int16_t t) {
  // The normal limit ends MaxExceed minutes before the event to leave room for overrunning. When
  // that leaves less than MaxExceed, half the time is taken: with MaxExceed 10, t = 50 gives 40
  // but t = 15 gives 7. The result is at least 1.
  int x = t - MaxExceed;
  if (x < MaxExceed) x = t / 2;
  if (x < 1) x = 1;
  Text text;
  if (ZeitLimit > x) {
    text = "In " + IntToStr(x) + Plural(x, " Minute", "n") + " muß die QUOR folgendes tun: "_cp +
           EventText + ".";
    ZeitLimit = static_cast<std::int16_t>(x);
  } else {
    // The event does not shorten this call, so the hint is replaced by a general reason for the
    // limit.
    EventText = "jemand anderen 'reinlassen";
  }
  // Overrunning may go up to MaxExceed beyond the limit but not past the event. With MaxExceed 10
  // and t = 15, the limit 7 would allow 17, so 15 is kept.
  int hart = ZeitLimit + MaxExceed;
  HartesLimit = static_cast<std::int16_t>(t < hart ? t : hart);
  return text;
}

bool Jubilaeum(double n) {
  // Written as a negation so that NaN is refused too. Small numbers must stay out because a single
  // digit would pass all three digit tests below without one comparison.
  if (!(n > 10)) return false;
  double whole = std::floor(n);
  // Keeps the value within 32 unsigned bits before the conversion.
  if (whole > 4e9) return false;
  auto v = static_cast<std::uint32_t>(whole);
  static const std::uint32_t kBesondere[] = {4711, 68010, 68020, 68030, 68040, 80286, 80386, 80486};
  for (std::uint32_t b : kBesondere)
    if (v == b) return true;
  for (std::uint32_t p = 2; p <= (1u << 30); p <<= 1)
    if (v == p) return true;
  std::string d = std::to_string(v);
  // Looks for digits that are all alike (777), rise by one (1234) or fall by one (4321). There is
  // no step from 9 to 0, so 7890 does not count.
  bool gleich = true, auf = true, ab = true;
  for (std::size_t i = 1; i < d.size(); ++i) {
    gleich = gleich && d[i] == d[i - 1];
    auf = auf && d[i] == d[i - 1] + 1;
    ab = ab && d[i] == d[i - 1] - 1;
  }
  return gleich || auf || ab;
}

// Anrede must already be set for this account, since $A is filled from the global. The first line
// of PAYWARN.TXT becomes the subject with no placeholders replaced; at most 32 text lines follow,
// cut to 80 characters before the replacement.
std::vector<Text> PayWarnText(const tBen& konto, Text& subject) {
  std::uint16_t ablauf = static_cast<std::uint16_t>(konto.ZahlTag.get() + 365);
  std::vector<Text> lines;
  TextFile f;
  if (ResetText(f, QuorPath + "PAYWARN.TXT")) {
    Text line;
    bool first = true;
    while (lines.size() < 32 && ReadLnText(f, line)) {
      line = LeftStr(line, 80);
      if (first) {
        subject = line;
        first = false;
        continue;
      }
      ReplaceStr("$V", Vorname(konto), line);
      ReplaceStr("$N", Nachname(konto), line);
      ReplaceStr("$A", Anrede, line);
      ReplaceStr("$D", DateText(konto.ZahlTag), line);
      ReplaceStr("$E", DateText(ablauf), line);
      lines.push_back(line);
    }
    CloseText(f);
    // first is still true when the file had no line at all; then the built-in text is used, just
    // as when the file cannot be opened.
    if (!first) return lines;
  }
  subject = IntToStr(konto.Mahnungen) + ". Zahlungs-Erinnerung";
  return {"Am " + DateText(ablauf) + " läuft Ihre Beitragszahlung ab. An diesem Datum"_cp,
          "verlieren Sie alle Ihre Privilegien in der QUOR! Denken Sie also bitte an",
          "eine erneute Zahlung! Die Kontonummer ist mit (I)(Q) zu erfahren. DANKE!"};
}

void PayWarn(tBen& konto) {
  // Raised before the text is built, because the built-in subject carries the number: the first
  // reminder reads "1. Zahlungs-Erinnerung".
  konto.Mahnungen = static_cast<std::uint8_t>(konto.Mahnungen + 1);
  Text subject;
  std::vector<Text> lines = PayWarnText(konto, subject);
  OutLn();
  for (const Text& l : lines) OutLn(l);
  Text an = LoginZustand.vorname.empty() ? konto.Vorname.str() + " " + konto.Nachname.str()
                                         : LoginZustand.vorname + " " + LoginZustand.nachname;
  Notiz("Quor", subject, an, lines);
  if (SysOpPayWarn)
    Notiz("Quor", "PayWarn: " + TodayText() + " " + NowText(), "SYSOP",
          {IntToStr(konto.Mahnungen) + ". Zahlungserinnerung an " +
           NameCase(konto.Vorname.str() + " " + konto.Nachname.str()) + " geschickt."});
}

void Begruessung(tBen& konto, bool reLogin) {
  LogUserName(konto.Nummer);
  // Set before the greeting line and before PayWarn, as both use Anrede.
  Anrede = konto.Geschlecht == 'M'   ? "Herr"
           : konto.Geschlecht == 'W' ? "Frau"
           : konto.Geschlecht == 'P' ? "Prog"
                                     : "????";
  // A caller on the line gets the low three bits of his stored setting (0..7); a local session
  // uses 2.
  UmlautSatz = OnLine ? static_cast<std::uint8_t>(konto.UmlautSatz & 7) : 2;

  int hour = StrToInt(LeftStr(AnrufZeit, 2));
  if (Uuuaaah && hour >= 1 && hour <= 4) Ruhestoerung();
  OutLn(GrussZeile(hour, Anrede, konto.Nachname.str()));

  if (!reLogin) ErstLogin = tErstLogin{};
  // The call is counted unless the account's last-call stamp equals the one in ErstLogin, which a
  // re-login keeps. This way, logging in again to the account with that stamp does not add a
  // second call.
  if (konto.LetzterAnruf != ErstLogin.Tag || konto.LetzteMinute != ErstLogin.Minute ||
      konto.LetzteSekunde != ErstLogin.Sekunde)
    konto.Anrufe = static_cast<std::uint16_t>(konto.Anrufe + 1);
  int anrufe = konto.Anrufe;
  if (anrufe % 5 == 0) {
    if (anrufe % 25 == 0) Out(Text(1, ctl::BEL) + "Gratulation zum ");
    else Out("Dies ist Ihr ");
    OutLn(IntToStr(anrufe) + ". Anruf bei uns.");
  }

  // Reads the stamp of the previous call from the record, so the greeting has to run before the
  // present call is written there.
  for (const Text& l : LetzterAnrufText(Heute, MinutesNow(), konto.LetzterAnruf, konto.LetzteMinute))
    OutLn(l);

  if (konto.Promi != 2) {
    if (BeitragsLevel >= 7 && !konto.Zahler && anrufe > 25 && Zufall(3) == 1)
      HilfeBeitrag(Vorname(konto));
    if (BeitragsLevel >= 5 && konto.Zahler && konto.Mahnungen < 2) {
      // Days until the paid year ends: paid on day 1000 and today 1340 leaves 25. That triggers
      // the first reminder if none was sent; the second waits until 14 days are left. PayWarn
      // raises Mahnungen, which moves the account on to the next stage.
      int rest = static_cast<int>(konto.ZahlTag) + 365 - static_cast<int>(Heute);
      if ((rest <= 30 && konto.Mahnungen == 0) || (rest <= 14 && konto.Mahnungen == 1))
        PayWarn(konto);
    }
    if (BeitragsLevel >= 6 && !konto.Zahler && konto.ZahlTag != 0 && anrufe % 2 == 1) {
      OutLn("Ihre Beitragszahlung ist nach einem Jahr nun abgelaufen.");
      OutLn("Falls Sie die Kto-Nr. nicht mehr wissen, tippen Sie (I)(Q)");
    }
  }
  // The place for a box's own addition at logon.
}

void MittSuch() {
  PushStatus("MittSuch");
  std::int16_t nr = AktUser->Nummer;
  int neu = 0, zurueck = 0, alt = 0;
  SysopNeue = SysopZurueck = 0;
  ResPar('P');
  while (tPar* p = NextPar()) {
    if (!ParOk(p) || (p->Zustand != 'N' && p->Zustand != 'Z')) continue;
    bool neuP = p->Zustand == 'N';
    // The caller's own messages are tested first, so when the caller is kSysopNr himself they
    // count as his and not in the two sysop counters.
    if (p->Empfaenger == nr) {
      if (neuP) ++neu;
      else {
        ++zurueck;
        if (static_cast<int>(Heute) - static_cast<int>(p->Tag) > 7) ++alt;
      }
    } else if (p->Empfaenger == kSysopNr) {
      ++(neuP ? SysopNeue : SysopZurueck);
    }
  }
  NeuePMs = static_cast<std::int16_t>(neu);
  ZurueckPMs = static_cast<std::int16_t>(zurueck);
  OutLn();
  if (neu > 0 || zurueck > 0) {
    OutLn(NachrichtenSatz(neu, zurueck, " für Sie!"_cp));
    if (alt > 10) OutLn("Beantworten Sie Mitteilungen ab und zu auch mal?" + Text(1, ctl::BEL));
  } else {
    OutLn("Keine neue Nachricht für Sie."_cp);
  }
  if (IstSysop && nr == QuorVar.WochenSysop) {
    if (SysopNeue > 0 || SysopZurueck > 0) OutLn(NachrichtenSatz(SysopNeue, SysopZurueck, " an die Sysops."));
    else OutLn("Nichts Neues für die Sysops."_cp);
  }
  PopStatus();
}

void PersProgNeu() {
  if (AktUser == nullptr || AktUser->Nummer <= 0) return;
  // Without the hook the count is 0, and 0 prints nothing.
  int n = GrussHooks.persProgZahl ? GrussHooks.persProgZahl() : 0;
  if (n == -1) {
    OutLn("\r\nDer Programmteil ist aus technischen Gründen gesperrt!"_cp);
  } else if (n == -2) {
    OutLn("\r\nDer Programmteil ist momentan leider gesperrt!");
  } else if (n == 1) {
    OutLn("Im persönlichen Programmteil finden Sie ein neues Programm."_cp);
  } else if (n > 1) {
    OutLn("Im persönlichen Programmteil finden Sie "_cp + IntToStr(n) + " neue Programme!");
  }
}

void LoginZeitLimit(bool reLogin) {
  tBen& u = *AktUser;
  if (reLogin) {
    // The time already used stays used; it is booked now, in the hours in which it ran.
    std::int16_t m = static_cast<std::int16_t>(DauerSekunden(ElapsedText()) / 60);
    // Whole used minutes come off both limits, so the span between them stays the same: 400
    // seconds are 6 minutes, and 30 becomes 24. The elapsed time has to be read before
    // SetStartTime.
    ZeitLimit = static_cast<std::int16_t>(ZeitLimit - m);
    HartesLimit = static_cast<std::int16_t>(HartesLimit - m);
    SegmentBuchen();
    SetStartTime();
  } else {
    TimeWarned = 0;
    // Status S, and P when PTWhatSysOpZeit is set, take the fixed sysop time and skip the table
    // and its locked hours. The cut for the next event further down still applies to them.
    if ((u.Status == 'S' || (u.Status == 'P' && PTWhatSysOpZeit)) && SysopLoginZeit > 0) {
      ZeitLimit = SysopLoginZeit;
    } else {
      int spalte = Spalte();
      int h = MinutesNow() / 60, m = MinutesNow() % 60;
      ZeitLimit = TabellenLimit(spalte, h, m);
      // Gesperrt does not return, so the steps after it can count on a limit other than 0.
      if (ZeitLimit == 0) Gesperrt(spalte, h);
    }
    // Must come before EventSchnitt, which prints the hint that this call puts into EventText.
    std::int16_t t = MinutenBisEvent(EventText);
    Text schnitt = EventSchnitt(t);
    if (!schnitt.empty()) OutLn(schnitt);
  }

  // Begruessung has already counted this call, so a first-time caller stands at 1 here.
  if (!TauschLogin && u.Anrufe <= 1) {
    OutLn();
    ShowTextFile(InfoPath + "QUORKURZ.INF");
    OutLn();
  }
  // A re-login is the same call: it is neither counted nor celebrated again.
  if (!reLogin && !(UeberDirektPort() && !DirectCallCount)) {
    // Raised first, so that the number announced is this caller's own. Calls over the direct port
    // take part only when DirectCallCount is set.
    QuorVar.AnrufeGesamt = QuorVar.AnrufeGesamt.get() + 1;
    double gesamt = QuorVar.AnrufeGesamt.get();
    auto n = static_cast<std::int32_t>(gesamt);
    bool jubel = Jubilaeum(gesamt);
    // Announcement and file entry have different thresholds: 300 is only announced, while 2000 and
    // the jubilee 4711 are also written to QANRUFER.DAT.
    if (n % 100 == 0 || jubel) {
      OutLn();
      OutLn("QUOR " + BoxName(OwnBoxNr) + " freut sich über den "_cp + IntToStr(n) + ". Anruf!");
      OutLn(Text(3, ctl::BEL));
    }
    if (n % 1000 == 0 || jubel) JubilaeumEintragen(n);
  }
  TxWrite(CallLogText, " C:" + PadLeft(IntToStr(u.Anrufe), 4) + (u.Zahler ? "$" : " ") + " T:" +
                           PadLeft(IntToStr(ZeitLimit), 2) + " ");
  TxFlush(CallLogText);
  OutLn("Ihnen steh" + Text(ZeitLimit == 1 ? "t " : "en ") + IntToStr(ZeitLimit) +
        Plural(ZeitLimit, " Minute", "n") + " zur Verfügung."_cp);
}

void GrussUnitInit() {
  // Clears the hooks as well, so entries from other modules must be installed after this.
  // ModulInit does so: persProgZahl is set in the later q7proneu slot.
  gGruss = GrussState{};
  GrussHooks.notify = [](const Text& from, const Text& subject, const Text& to,
                         const std::vector<Text>& lines) {
    // The number passed is the index of the last line: three lines give 2, an empty list gives -1.
    Notify(from, subject, lines, static_cast<int>(lines.size()) - 1, to);
  };
  InitModule("q7gruss");
}

}  // namespace quor
