#include "messages/q7empf.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "messages/dialog_fixture.h"
#include "store/q7netadr.h"

namespace quor {
namespace {

using test::Count;

struct Flags {
  bool asRecipient, withDeleted, interactive, anyAddress;
};
constexpr Flags kUser{false, false, true, false};      // InputUser
constexpr Flags kUserDel{false, true, true, false};    // InputUser with deleted users
constexpr Flags kEmpf{true, false, true, false};       // InputEmpfaenger
constexpr Flags kAuto{true, false, false, false};      // Notify
constexpr Flags kTausch{false, false, false, false};   // a user of the exchange

class CheckNameTest : public test::DialogTest {};

TEST_F(CheckNameTest, NamesToUsersWithTheirTexts) {
  struct Case {
    const char* name;
    Flags f;
    const char* keys;
    std::int16_t nr;
    const char* empfaenger;  // nullptr: not checked
    const char* online;      // in what the caller saw ("" checks nothing)
    const char* fehler;      // CheckNameFehler
    int beitragsLevel = 0;
  } cases[] = {
      {"Jens Meier", kEmpf, "", 1, "Jens Meier @ TESTBOX", "", ""},
      // Abbreviations are offered in user order; ESC ends the check without a text.
      {"J. Meier", kEmpf, "nj", 2, "Johann Meier @ TESTBOX", "Jens Meier? (J/N) ", ""},
      {"J. Meier", kEmpf, "\x1b", 0, nullptr, "Jens Meier? (J/N) ", ""},
      // Deleted users only with withDeleted, and marked.
      {"Karl Weg", kEmpf, "", 0, "\xa8", "Benutzer nicht gefunden!\a\r\n", ""},
      {"Karl Weg", kUserDel, "j", 3, nullptr, "Karl Weg (Gel.)? (J/N) ", ""},
      {"Karl Weg", kTausch, "", 0, "\xa8", "", "Empf\x84nger \"Karl Weg\" unbekannt"},
      // The sysop is a special account: not a local user account, but a recipient.
      {"SysOp", kUser, "", 0, nullptr, "Diese Adresse ist hier nicht erlaubt.\a\r\n", ""},
      {"SysOp", kAuto, "", -1, "SysOp @ TESTBOX", "", ""},
      {"Sysop Meier", kAuto, "", -1, "SysOp Meier @ TESTBOX", "", ""},
      // The chef of a group; a secret one is not there for a non-member.
      {"Chef Technik", kEmpf, "", 4, "Chef TECHNIK @ TESTBOX",
       "Der Chef der Gruppe TECHNIK ist Eva Strauss\r\n", ""},
      {"Chef Technik", kAuto, "", 4, "Chef TECHNIK @ TESTBOX", "",
       "Der Chef der Gruppe TECHNIK ist Eva Strauss"},
      {"Chef Geheim", kEmpf, "", 0, nullptr, "Die Gruppe gibt's nicht.\a\r\n", ""},
      {"Chef Geheim", kAuto, "", 0, nullptr, "", "Gruppe \"GEHEIM\" nicht gefunden"},
      // Pseudo names of accounts for a local account; as a recipient a person's name.
      {"QUOR Nord", kUser, "", -1002, "\xa8", "", ""},
      {"QUOR Nord", kEmpf, "", 0, nullptr, "Benutzer nicht gefunden!", ""},
      {"Gate Fido", kTausch, "", -3, "\xa8", "", ""},
      // Net addresses: a partner box, another box, the own box resolved locally.
      {"hans wurst @ nord", kEmpf, "", -1002, "Hans Wurst @ NORD", "", ""},
      {"Hans Wurst @ Sued", kAuto, "", -2, "Hans Wurst @ SUED", "", ""},
      {"Jens Meier @ TestBox", kAuto, "", 1, "Jens Meier @ TESTBOX", "", ""},
      {"Hans Wurst @ Nirgends", kEmpf, "", 0, nullptr, "QUOR \"NIRGENDS\" nicht gefunden\a\r\n",
       "QUOR \"NIRGENDS\" nicht gefunden"},
      {"Hans Wurst @ Nord", kUser, "", 0, nullptr, "Diese Adresse ist hier nicht erlaubt.\a", ""},
      {"Hans Wurst @ Nord", kTausch, "", 0, nullptr, "Diese Adresse ist hier nicht erlaubt.\a\r\n",
       "Diese Adresse ist hier nicht erlaubt."},
      // Without the payer right no net address, unless any address is allowed.
      {"Hans Wurst @ Nord", kAuto, "", 0, nullptr, "", "Sie k\x94nnen nur an hier eingetragene Benutzer schreiben", 1},
      {"Hans Wurst @ Nord", kEmpf, "", 0, nullptr, "Sie k\x94nnen nur an hier eingetragene Benutzer schreiben!\r\n", "", 1},
      {"Hans Wurst @ Nord", {true, false, false, true}, "", -1002, "Hans Wurst @ NORD", "", "", 1},
      // A single word.
      {"Meierx", kEmpf, "", 0, nullptr,
       "Benutzer nicht gefunden!\a\r\nBitte \"Vorname Nachname\" oder Abk\x81rzung eingeben!!!\a\r\n", ""},
      {"Meierx", kAuto, "", 0, nullptr, "", "Empf\x84nger \"Meierx\" unbekannt, falsche Syntax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " keys " + c.keys);
    BeitragsLevel = static_cast<std::uint16_t>(c.beitragsLevel);
    Keys(c.keys);
    std::int16_t nr = CheckName(c.name, c.f.asRecipient, c.f.withDeleted, c.f.interactive, c.f.anyAddress);
    EXPECT_EQ(nr, c.nr);
    if (c.empfaenger) { EXPECT_EQ(EmpfaengerName, c.empfaenger); }
    std::string sent = Sent();
    if (*c.online) { EXPECT_NE(sent.find(c.online), std::string::npos) << sent; }
    // Without a caller only the refusal of an address the check does not admit reaches the line.
    if (!c.f.interactive && c.beitragsLevel == 0) { EXPECT_EQ(sent, c.online); }
    EXPECT_EQ(CheckNameFehler, c.f.interactive && !*c.fehler ? CheckNameFehler : Text(c.fehler));
    if (std::string(c.keys) == "\x1b") { EXPECT_EQ(sent.find("nicht gefunden"), std::string::npos) << sent; }
  }
}

TEST_F(CheckNameTest, InputNameAsksUntilANameResolves) {
  Keys("?\rNiemand Da\rJens Meier\r");
  EXPECT_EQ(InputEmpfaenger("An"), 1);
  std::string sent = Sent();
  EXPECT_EQ(Count(sent, "An: "), 3) << sent;
  EXPECT_NE(sent.find("Benutzer nicht gefunden!"), std::string::npos);
  Keys("\r");
  EXPECT_EQ(InputUser("Wer", false), 0);
}

// Public messages from net authors: the sender is the "Von" line of the text.
class AddressSearch : public test::DialogTest {
 protected:
  void SetUp() override {
    test::DialogTest::SetUp();
    Public(2, "Oskar Meier @ SUED");  // 1: in the secret group
    Public(1, "Otto Meier @ NORD");   // 2
    Public(3, "Olaf Meier @ SUED");   // 3
    Public(1, "Otto Meier @ NORD");   // 4: the same address again
    Public(1, "Eva Lang @ SUED");     // 5: another name
  }
  static void Public(std::int16_t grup, const std::string& von) {
    tPar p{};
    p.Art = 'A';
    p.Autor = kNetzNr;
    p.Empfaenger = grup;
    p.Tag = Today();
    p.Betreff = "Test";
    std::string text = "Von: " + von + " (Mo, 21.12.26 10:00)\rText\r";
    MsgEintragen('A', p, text.data(), static_cast<std::uint16_t>(text.size()));
  }
};

TEST_F(AddressSearch, NewestFirstOncePerAddressNothingFromASecretGroup) {
  Keys("an" "n");
  EXPECT_EQ(CheckName("O. Meier @ ?", true, false, true, false), 0);
  std::string sent = Sent();
  EXPECT_NE(sent.find("Die Suche kann sehr lange dauern. Abbruch mit Ctrl-C."), std::string::npos) << sent;
  std::size_t otto = sent.find("Otto Meier @ NORD ? (J/N) ");
  std::size_t olaf = sent.find("Olaf Meier @ SUED ? (J/N) ");
  ASSERT_NE(otto, std::string::npos) << sent;
  ASSERT_NE(olaf, std::string::npos) << sent;
  EXPECT_LT(otto, olaf);
  EXPECT_EQ(Count(sent, "Otto Meier @ NORD ?"), 1);
  EXPECT_EQ(sent.find("Oskar"), std::string::npos);
  EXPECT_EQ(sent.find("Eva Lang"), std::string::npos);
  EXPECT_NE(sent.find("Nicht gefunden!\a\r\n\r\n"), std::string::npos);

  // The address taken goes on through the check.
  Keys("anj");
  EXPECT_EQ(CheckName("O. Meier @ ?", true, false, true, false), -2);
  EXPECT_EQ(EmpfaengerName, "Olaf Meier @ SUED");
}

TEST_F(AddressSearch, GroupChoiceAndNoSearchWithoutACaller) {
  Keys("gTEXTE\rj");
  EXPECT_EQ(CheckName("o. meier @ ?", true, false, true, false), -2);
  EXPECT_EQ(EmpfaengerName, "Olaf Meier @ SUED");

  Keys("");
  EXPECT_EQ(CheckName("O. Meier @ ?", true, false, false, false), 0);
  EXPECT_EQ(CheckNameFehler, "");
  EXPECT_EQ(Sent(), "");
}

TEST(ZufallsText, LengthAndAlphabet) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/";
  EXPECT_EQ(ZufallsText(0), "");
  std::set<char> seen;
  for (int i = 0; i < 200; ++i) {
    Text t = ZufallsText(8);
    ASSERT_EQ(t.size(), 8u);
    for (char c : t) {
      EXPECT_NE(alphabet.find(c), std::string::npos) << t;
      seen.insert(c);
    }
  }
  EXPECT_GT(seen.size(), 30u);  // 1600 draws leave hardly any of the 38 out
}

}  // namespace
}  // namespace quor
