/*
 * Builds the 24-hour table of call minutes and admitted classes from the configuration, prints it
 * for callers, and tells whether the clock lies within the sysop hours. LoginZeitenLesen takes
 * each key's value apart number by number through LoginZeitZahl, then fills the hours no key
 * names, or uses built-in minutes if no key was usable. Table and sysop hours share one state
 * struct, which LoginZeitenLesen resets as a whole, so SprechstundeSetzen has to run after it or
 * its result is lost.
 */
#include "calls/q7logzeit.h"

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "calls/q7event.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct LogzeitState {
  tLoginZeit LoginZeiten[24];
  std::uint16_t SprechStart = 0;
  std::uint16_t SprechEnde = 23 * 60 + 59;
};
LogzeitState gLogzeit;

}  // namespace

// These references are bound to members of gLogzeit, so assigning a fresh LogzeitState resets the
// values and leaves the bindings valid.
tLoginZeit (&LoginZeiten)[24] = gLogzeit.LoginZeiten;
std::uint16_t& SprechStart = gLogzeit.SprechStart;
std::uint16_t& SprechEnde = gLogzeit.SprechEnde;

namespace {

constexpr int kMaxZahlerMinuten = 255;

struct Default {
  int from, to;
  std::uint8_t gast, user, zahler, geiz;
};
// The ranges must cover 0 to 23 without a gap, because the step that fills undefined hours is not
// run for them. No class is given here, so Prog keeps its initial 0.
constexpr Default kDefault[] = {
    {0, 2, 45, 45, 45, 45}, {3, 12, 60, 60, 60, 60}, {13, 17, 45, 45, 45, 45}, {18, 23, 20, 20, 30, 20}};

void LogFalsch(const Text& what, char letter) {
  TxWrite(CallLogText, "Config-Var " + what + Text(1, letter) + " falsch definiert!");
  TxWrite(CallLogText, Text(1, ctl::BEL));
  TxWriteLn(CallLogText);
}

// EventListe gets a plain function without a device argument, so the target travels through this
// pointer; it is set only around that call.
TextDev* listDev = nullptr;
void ListLine(const Text& line) { TxWriteLn(*listDev, line); }

}  // namespace

// Text and value change only on success, which lets the caller put in its own default after an
// optional failure. With max 23, "8:45:60:" yields 8 and leaves "45:60:". As the result is a byte,
// max must not exceed 255.
bool LoginZeitZahl(Text& text, std::uint8_t& value, int max, bool optional, char letter) {
  std::size_t sep = text.find_first_of(":,");
  bool ok = false;
  if (sep != Text::npos) {
    Text num = Trim(text.substr(0, sep));
    // Ten digits at most keep the sum far inside 64 bits; a sign or an empty field fails here too.
    if (!num.empty() && num.size() <= 10 && AllDigits(num)) {
      std::int64_t v = 0;
      for (char c : num) v = v * 10 + (c - '0');
      if (v <= max) {
        value = static_cast<std::uint8_t>(v);
        text.erase(0, sep + 1);
        ok = true;
      }
    }
  }
  if (!ok && !optional) LogFalsch("LogInZeit", letter);
  return ok;
}

void LoginZeitenLesen() {
  gLogzeit = LogzeitState{};
  bool defined[24] = {};
  ConfigLabel("Loginzeiten");
  bool any = false;
  for (char l = 'A'; l <= 'Z'; ++l) {
    Text key(1, l);
    Text v;
    ConfigString(v, 255, "LogInZeit" + key, "");
    if (!ConfigFound || v.empty()) continue;
    // LoginZeitZahl accepts a number only before a separator, so the last one needs this one
    // added.
    v += ":";
    std::uint8_t h = 0, gast = 0, user = 0;
    // Hour, guest and user minutes are mandatory. The chain stops at the first failure, so a bad
    // key is logged once and leaves the table untouched.
    if (!LoginZeitZahl(v, h, 23, false, l) || !LoginZeitZahl(v, gast, 100, false, l) ||
        !LoginZeitZahl(v, user, 100, false, l))
      continue;
    std::uint8_t zahler = user, geiz = user;
    // With BeitragsLevel above 0, "8:45:60:90" gives Zahler 90 and Geiz 60; otherwise the fourth
    // number is not read and both are 60.
    if (BeitragsLevel > 0) {
      // Payers may be granted more than the 100 minutes of the others: up to a byte's range.
      if (LoginZeitZahl(v, zahler, kMaxZahlerMinuten, true, l)) {
        if (!LoginZeitZahl(v, geiz, kMaxZahlerMinuten, true, l)) geiz = user;
      } else {
        zahler = user;
      }
    }
    // If two keys name the same hour, the later letter overwrites the earlier one.
    tLoginZeit& z = LoginZeiten[h];
    z.Gast = gast;
    z.User = user;
    z.Zahler = zahler;
    z.Geiz = geiz;
    defined[h] = true;
    any = true;
    char prog = ConfigChar("LogInProg" + key, 'G');
    if (!KlassenNummer(prog, z.Prog)) {
      LogFalsch("LogInProg", l);
      z.Prog = kKlasseGast;
    }
    Text hint;
    ConfigString(hint, 40, "LogInHinweis" + key, "");
    z.Hinweis = hint;
  }
  if (!any) {
    for (const Default& d : kDefault)
      for (int h = d.from; h <= d.to; ++h) {
        tLoginZeit& z = LoginZeiten[h];
        z.Gast = d.gast;
        z.User = d.user;
        z.Zahler = d.zahler;
        z.Geiz = d.geiz;
      }
    return;
  }
  // Each hour takes the values of the nearest defined hour at or before it, cyclically.
  for (int h = 0; h < 24; ++h) {
    if (defined[h]) continue;
    int src = h;
    // The search ends because at least one hour is defined. With only 8 and 20 defined, hour 7
    // steps back over midnight to 20 and hour 12 to 8. Copied hours are not marked as defined, so
    // a search still runs to a configured one.
    do src = (src + 23) % 24;
    while (!defined[src]);
    LoginZeiten[h] = LoginZeiten[src];
  }
}

bool GleicheStunde(int a, int b) {
  const tLoginZeit& x = LoginZeiten[a];
  const tLoginZeit& y = LoginZeiten[b];
  return x.Gast != y.Gast || x.User != y.User || x.Zahler != y.Zahler || x.Geiz != y.Geiz ||
         x.Prog != y.Prog;
}

bool LogInZeitenListe(TextDev& d) {
  bool geizCol = false;
  for (const auto& z : LoginZeiten)
    if (z.Geiz != z.User) geizCol = true;
  bool zahlerCol = BeitragsLevel > 0;
  Text title = LeftStr(NetDefDa ? "QUOR " + OwnBoxName : Text("QUOR"), 10);

  TxWriteLn(d);
  TxWriteLn(d, "LogIn-Zeiten der " + title + " pro Anruf (in Minuten)");
  TxWriteLn(d);
  Text head = "Uhrzeit        Gäste   User"_cp;
  Text line = "----------------------------";
  if (zahlerCol) head += " Zahler", line += "-------";
  if (geizCol) head += " Geizh.", line += "-------";
  TxWriteLn(d, head + "  Hinweise");
  TxWriteLn(d, line + "---------");
  // Equal neighbouring hours share a row: the built-in values print as 00:00 - 02:59, 03:00 -
  // 12:59, 13:00 - 17:59 and 18:00 - 23:59. A run stops at 23 and does not join up with hour 0.
  for (int first = 0; first < 24;) {
    int last = first;
    while (last < 23 && !GleicheStunde(last, last + 1)) ++last;
    const tLoginZeit& z = LoginZeiten[first];
    Text row = ZeroPad2(first) + ":00 - " + ZeroPad2(last) + ":59" + PadLeft(IntToStr(z.Gast), 7) +
               PadLeft(IntToStr(z.User), 7);
    if (zahlerCol) row += PadLeft(IntToStr(z.Zahler), 7);
    if (geizCol) row += PadLeft(IntToStr(z.Geiz), 7);
    row += "  " + Text(1, KlassenBuchstaben[z.Prog < 6 ? z.Prog : 0]) + " " + z.Hinweis;
    TxWriteLn(d, row);
    first = last + 1;
  }
  TxWriteLn(d);
  TxWriteLn(d, "Programmteilzugang ab:  (G)ast," + Text(NeulingFrist > 0 ? " (N)euling," : "") +
                   " (U)ser, (Z)ahler, (S)ysop");
  if (geizCol) {
    TxWriteLn(d);
    TxWriteLn(d, "\"Geizhälse\": Benutzer, die nach mehr als "_cp + IntToStr(GeizhalsNach) + " Anrufen");
    TxWriteLn(d, (GeizhalsSchonfrist != 0 ? "in " + IntToStr(GeizhalsSchonfrist) + " Tagen " : Text()) +
                     "noch keinen Beitrag bezahlt haben.");
  }
  TxWriteLn(d);
  if (NeulingFrist > 0)
    TxWriteLn(d, "\"Neulinge\": Benutzer, die noch " +
                     (NeulingFrist == 1 ? Text("keinen Tag ") : "keine " + IntToStr(NeulingFrist) + " Tage ") +
                     "eingetragen sind.");
  TxWriteLn(d);
  TxWriteLn(d);
  listDev = &d;
  EventListe(ListLine, false);
  listDev = nullptr;
  return true;
}

void SprechstundeSetzen(const Text& value) {
  if (value.size() > 10) {
    // The first and last five characters count, whatever stands between them: "08:00-22:00" gives
    // 480 and 1320 minutes.
    SprechStart = ParseHHMM(value.substr(0, 5));
    SprechEnde = ParseHHMM(value.substr(value.size() - 5));
  } else if (!value.empty()) {
    SprechStart = 0;
    SprechEnde = 23 * 60 + 59;
  } else {
    SprechStart = SprechEnde = 0;
  }
}

bool InSprechstunde() {
  std::uint16_t now = MinutesNow();
  // Equal times mean no sysop hours, which is how an empty value is stored. A start later than the
  // end spans midnight: 22:00-06:00 holds at 23:00 and at 05:00.
  if (SprechStart == SprechEnde) return false;
  if (SprechStart < SprechEnde) return now >= SprechStart && now <= SprechEnde;
  return now > SprechStart || now < SprechEnde;
}

}  // namespace quor
