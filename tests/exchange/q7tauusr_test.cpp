// The user command: each sub-command's replies and stored values, who may change whom, and the
// new user of a guest's exchange.
#include <gtest/gtest.h>

#include <string>

#include "base/q7time.h"
#include "exchange/xgu_fixture.h"
#include "line/q7term.h"
#include "platform/clock.h"
#include "store/q7grpflag.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {
namespace {

// Sends user commands as text and compares the new LOG lines with the effects: the stored record
// from GetULD, the caller's live record in AktUser, and the lists in the outfile. The caller
// starts as user 4 without sysop rights, and Als changes both. Cmd moves the LOG position on with
// each call, so a reply that a test does not look at cannot turn up in the next one.
class UserKommandos : public test::KommandoTest {};

TEST_F(UserKommandos, RepliesAndRights) {
  struct Case {
    std::string zeile;
    bool sysop;
    std::string log;
  };
  const Text heute = TodayText();
  // The letter after U picks the field, then come an optional user name, "=" and the value; "?" as
  // the value asks for the present one. Replies start with "!" for a result and "?" for a refusal.
  // The length rows go one over the limit: a forward address may have 23 characters because it
  // shares the 30 of the title with the 7 of "PMs an:". For a user who has not paid yet, "+30"
  // sets the day to 365 - 30 = 335 days ago.
  const Case cases[] = {
      {"UY", false, "<unbekannt>"},
      {"UXSZ", false, "<unbekannt>"},
      {"UXX", false, "<unbekannt>"},
      {"UT?", false, "?Empfänger \"?\" unbekannt, falsche Syntax\r\n"},  // "?" names a user
      {"UT=?", false, "!Kein Fachtitel gesetzt.\r\n"},
      {"UTJENS MEIER=?", false, "?Sie dürfen nur Ihre eigenen Daten ändern/abrufen!\r\n"},
      {"UTJENS MEIER=?", true, "!Kein Fachtitel gesetzt.\r\n"},
      {"UT=Dr. rer. nat.", false, "!Neuer Fachtitel: Dr. rer. nat.\r\n"},
      {"UT=" + std::string(31, 'x'), false, "?Fachtitel zu lang (max. 30)\r\n"},
      {"UF=?", false, "!Keine Forward-Adresse gesetzt.\r\n"},
      {"UF=eva@nord", false, "!Neue Forward-Adresse: PMs an:eva@nord\r\n"},
      {"UF=" + std::string(24, 'x'), false, "?Forward-Adresse zu lang (max. 23)\r\n"},
      {"UW=1000", false, "?Illegale Zeilenlänge \"1000\"\r\n"},
      {"UW=0", false, "!Neue Zeilenlänge: 0\r\n"},
      {"UL=1x", false, "?Illegale Seitenlänge \"1x\"\r\n"},
      {"UU=8", false, "?Illegaler Umlauttyp \"8\"\r\n"},
      {"UE=6", false, "?Illegaler Terminaltyp \"6\"\r\n"},
      {"UO=1", false, "?Das dürfen nur Sysops!\r\n"},
      {"UO=2", true, "!Neuer Promi-Status: wie Zahler\r\n"},
      {"UO=3", true, "?Illegaler Promi-Status \"3\"\r\n"},
      {"U$=?", false, "!$-Info für Eva Strauss: Flag=FALSE, Datum=01.01.80\r\n"},
      {"U$=+30", false, "?Das dürfen nur Sysops!\r\n"},
      {"U$=", true, "!Zahlungsdatum auf " + Cp437ToUtf8(heute) + " gesetzt.\r\n"},
      {"U$=+30", true, "!Zahlungsdatum auf " + Cp437ToUtf8(DateText(Today() - 335)) + " gesetzt.\r\n"},
      {"U$=-10", true, "!Zahlungsdatum auf " + Cp437ToUtf8(DateText(Today() - 10)) + " gesetzt.\r\n"},
      {"U$=31.12.1997", true, "!Zahlungsdatum auf 31.12.97 gesetzt.\r\n"},
      {"U$=32.12.97", true, "?Unverständliches Zahlungsdatum: 32.12.97\r\n"},
      {"UXSA=9", false, "?Ungültige Altersangabe: 9\r\n"},
      {"UXSA=99", false, "?Ungültige Altersangabe: 99\r\n"},
      {"uxsa=42", false, "!Neue Altersangabe: 42\r\n"},
      {"UXSG=P", false, "?Illegale Geschlechtsangabe 'P'.\r\n"},
      {"UXSG=P", true, "!Neue Geschlechtsangabe: P\r\n"},
      {"UXSS=Hauptstraße 1", false, "!Neue Straße: Hauptstraße 1\r\n"},
      {"UXSO=?", false, "!Wohnort ist: \r\n"},
      {"UXSP=123456789", false, "?Postleitzahl zu lang (max. 8)\r\n"},
      {"UP=", false, "?Leeres Paßwort nicht erlaubt.\r\n"},
      {"UP=123456789", false, "?Paßwort zu lang (max. 8)\r\n"},
      {"UTNIEMAND DA=x", true, "?Empfänger \"NIEMAND DA\" unbekannt\r\n"},
      {"UQX", false, "?Unbekannter Listentyp \"X\"\r\n"},
      {"UAHANS MUSTER", false, "?Sie können keinen neuen Benutzer anlegen.\r\n"},
      {"UAJENS MEIER", true, "?Ein Benutzer dieses Namens existiert bereits.\r\n"},
      {"UAHANSMUSTER", true, "?Ein Eintrag unter diesem Namen ist nicht erwünscht.\r\n"},
      {"UAHANS MU STER", true, "?Ein Eintrag unter diesem Namen ist nicht erwünscht.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeile);
    // Each row gets a fresh box, as a title stored by one row would change the answer of a later
    // "=?" row. Als has to follow, because SetUp makes the caller user 4 without sysop rights
    // again.
    TearDown();
    SetUp();
    Als(4, c.sysop);
    const tBen vorher = *GetULD(4);
    const std::string log = Cmd(c.zeile);
    EXPECT_EQ(log, c.log);
    const tBen nachher = *GetULD(4);
    const bool geaendert = std::memcmp(&vorher, &nachher, sizeof vorher) != 0;
    // The record must differ exactly when the reply starts with one of these two texts. A new row
    // with such a reply has to change at least one byte of it.
    EXPECT_EQ(geaendert, c.log.rfind("!Neu", 0) == 0 || c.log.rfind("!Zahlungsdatum", 0) == 0)
        << "a refusal or a question leaves the record";
  }
}

// Changes go to the stored record with the change day, and to the caller's own record in this call.
TEST_F(UserKommandos, StoredAndInEffect) {
  platform::SetFakeClock(2026, 12, 24, 10, 0, 0);
  // The forward address is stored in the title field behind "PMs an:". That prefix tells the two
  // apart: UT=? shows the whole text, and once an ordinary title is set, UF=? finds no address.
  Cmd("UF=eva@nord");
  EXPECT_EQ(GetULD(4)->Fachtitel.str(), "PMs an:eva@nord");
  EXPECT_EQ(AktUser->Fachtitel.str(), "PMs an:eva@nord");
  EXPECT_EQ(GetULD(4)->Geaendert, Today());
  EXPECT_EQ(Cmd("UF=?"), "!Forward-Adresse ist: PMs an:eva@nord\r\n");
  EXPECT_EQ(Cmd("UT=?"), "!Fachtitel ist: PMs an:eva@nord\r\n");
  Cmd("UF=");
  EXPECT_EQ(GetULD(4)->Fachtitel.str(), "");
  Cmd("UT=Dipl.-Ing.");
  EXPECT_EQ(Cmd("UF=?"), "!Keine Forward-Adresse gesetzt.\r\n");
  Cmd("UU=3");
  EXPECT_EQ(UmlautSatz, 3);
  Cmd("UE=1");
  EXPECT_EQ(EmulationNr, 1);
  Als(4, true);
  Cmd("UTJENS MEIER=Meister");
  Cmd("UTJENS MEIER");
  EXPECT_EQ(GetULD(1)->Fachtitel.str(), "") << "a name without = clears that user's title";
  EXPECT_EQ(AktUser->Fachtitel.str(), "Dipl.-Ing.");
  // The first command sets the day to 335 days ago; the second adds 30 to that stored day, giving
  // 305 days ago.
  Cmd("U$JENS MEIER=+30");
  Cmd("U$JENS MEIER=+30");
  EXPECT_EQ(GetULD(1)->ZahlTag, Today() - 335 + 30) << "from the stored day once paid";
  EXPECT_TRUE(GetULD(1)->Zahler);

  Cmd("UPJENS MEIER=neu1");
  tBen jens = *GetULD(1);
  // Capitals make no difference in a password, but a shortened one is refused.
  EXPECT_TRUE(PasswordPruefen(jens, "NEU1"));
  EXPECT_FALSE(PasswordPruefen(jens, "neu"));
}

// UQM lists the target's member groups by name without those that keep no members; UQL the
// reader groups.
TEST_F(UserKommandos, GroupLists) {
  for (std::int16_t g : {1, 3, 4}) MitgliedMachen(4, g);
  // Flags are changed by loading the group into AktGrup and writing it back with PutGrup. User 4
  // stays a member of group 4, so the flag alone keeps it off the list.
  GetGrup(4);
  AktGrup.Flags[gfKeineMitgl] = true;
  PutGrup(4);
  MitgliedMachen(1, 2);
  EXPECT_EQ(Cmd("UQM"), "");
  EXPECT_EQ(Cmd("UQLJENS MEIER"), "?Sie dürfen nur Ihre eigenen Daten ändern/abrufen!\r\n");
  Als(4, true);
  EXPECT_EQ(Cmd("UQLJENS MEIER"), "");
  const std::string out = Out();
  // The "#OUT" of the next block is part of the search, which proves that nothing follows TEXTE.
  // Out returns both reply blocks, as it reads the whole outfile so far.
  EXPECT_NE(out.find(":!\r\n:TECHNIK\r\n:TEXTE\r\n#OUT"), std::string::npos) << out;
  EXPECT_NE(out.find(":!\r\n:GEHEIM\r\n"), std::string::npos) << out;
}

// A guest's UA: the new record as the registration would make it, its password in the LOG only,
// and the rest of the exchange as that user.
TEST_F(UserKommandos, GuestCreatesUserAndGoesOnAsHim) {
  static int gesehen = 0;
  gesehen = 0;
  TauUsrHooks.alsNeuerUser = [](const tBen& r) { gesehen = r.Nummer; };
  TauUsrHooks.autoGruppen = [](tBen& r) { InclGrpSet(3, r.Leser); };
  *AktUser = tBen{};
  // The guest's protocol and umlaut setting must turn up in the new record, so they are given
  // values that can be recognised there.
  AktUser->Protokoll = 'Z';
  Als(0, false);
  UmlautSatz = 2;
  const std::string log = Cmd("UAhans müller");
  const std::string kopf = "!Neuer Benutzer unter dem Namen 'Hans Müller' angelegt.\r\n!Passwort: '";
  // The test stops here on any other reply, since the password is cut out by its position behind
  // this text.
  ASSERT_EQ(log.rfind(kopf, 0), 0u) << log;
  const std::string pw = log.substr(kopf.size(), 8);
  EXPECT_EQ(log.substr(kopf.size() + 8), "'\r\n");
  EXPECT_EQ(pw.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/"), std::string::npos);
  // The local variable hides the fixture's log of the same name, so the call log needs "this".
  EXPECT_EQ(this->log.find(pw), std::string::npos) << "never in the call log";

  tBen r = *GetULD(5);
  EXPECT_EQ(r.Status, 'N');
  EXPECT_EQ(r.Vorname.str(), "HANS");
  EXPECT_EQ(r.Nachname.str(), Utf8ToCp437("MÜLLER"));
  EXPECT_EQ(r.Geschlecht, 'M');
  EXPECT_EQ(r.UmlautSatz, 2);
  EXPECT_EQ(r.MenueHilfe, 1);
  EXPECT_TRUE(r.XmodemCrc);
  EXPECT_TRUE(r.BackspaceLoescht);
  EXPECT_EQ(r.Seitenlaenge, 24);
  EXPECT_EQ(r.Zeilenlaenge, 80);
  EXPECT_EQ(r.ListSortierung, 128);
  EXPECT_EQ(r.Packer, ' ');
  EXPECT_EQ(r.Protokoll, 'Z');
  EXPECT_EQ(r.Anrufe, 1);
  EXPECT_EQ(r.ErsterAnruf, Today());
  EXPECT_EQ(r.LetzteMinute, MinutesNow());
  EXPECT_TRUE(r.Versteckt);
  EXPECT_TRUE(InGrpSet(3, r.Leser));
  EXPECT_TRUE(PasswordPruefen(r, Utf8ToCp437(pw)));

  EXPECT_EQ(AktUser->Nummer, 5);
  EXPECT_EQ(gesehen, 5);
  // The exchange now runs as user 5, so a command without a name changes the new record.
  EXPECT_EQ(Cmd("UT=Neu hier"), "!Neuer Fachtitel: Neu hier\r\n");
  EXPECT_EQ(GetULD(5)->Fachtitel.str(), "Neu hier");

  TauUsrHooks.neuerUserErlaubt = [] { return false; };
  // With the hook saying no, the command counts as unknown and leaves no refusal in the LOG.
  EXPECT_EQ(Cmd("UAOTTO NORMAL"), "<unbekannt>");
}

}  // namespace
}  // namespace quor
