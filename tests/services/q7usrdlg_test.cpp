/*
 * Plays typed keys into the dialogs for group subscriptions, the read mark and the file area
 * settings, then checks the screen text and the user record. SetUp stores the groups and two
 * users, makes the first one the caller and copies his record into rec, on which the dialogs then
 * work. Changes therefore show in rec, and the flag changed tells whether a dialog switched
 * something. Group numbers follow the order in SetUp, from ALPHA as 1 to GEHEIM as 6, and the
 * checks rely on it.
 */
#include "services/q7usrdlg.h"

#include <gtest/gtest.h>

#include <string>

#include "base/q7time.h"
#include "calls/q7main.h"
#include "services/usred_fixture.h"
#include "store/q7disk.h"
#include "support/msgbox.h"

namespace quor {
namespace {

using test::Count;
using test::MsgBox;

class UsrDlg : public test::UserServicesTest {
 protected:
  tBen rec;
  bool changed = false;
  void SetUp() override {
    UserServicesTest::SetUp();
    Groups({Group("ALPHA", -1, {gfOefftl}), Group("ALTONA", -1, {gfOefftl}), Group("ANTON", -1, {gfOefftl}),
            Group("BETA", -1, {gfOefftl}), Group("PFLICHT", -1, {gfOefftl, gfPflicht}),
            Group("GEHEIM", -1, {gfGeheim})});
    Store({Rec(0, "JENS", "MEIER"), Rec(0, "EVA", "ANDERS")});
    CallerIs(1);
    rec = Stored(1);
    // Subscribes ALPHA, BETA and PFLICHT. It has to follow the copy from Stored(1), which would
    // overwrite the set.
    MsgBox::Reads(rec, {1, 4, 5});
  }
  std::string Dialog(const std::string& keys, bool sysop = false) {
    Keys(keys);
    // Cleared before each run, so that a change from an earlier dialog in the same test is not
    // taken for a new one.
    changed = false;
    GruppenDialog(rec, sysop, changed);
    return Sent();
  }
  bool Reads(std::int16_t g) const { return InGrpSet(g, rec.Leser); }
  // The group lines between a list's mask line and its closing line.
  static std::string Liste(const std::string& s, const std::string& after) {
    // A missing heading gives "?", which makes the searches in the list fail and shows up in their
    // messages.
    const std::size_t a = s.find(after);
    if (a == std::string::npos) return "?";
    // \x8e is the capital A umlaut of the DOS character set. If the closing line is missing, the
    // length is too large and substr simply stops at the end of the text.
    return s.substr(a, s.find("\x8endern :", a) - a);
  }
};

TEST_F(UsrDlg, ListsBySubscriptionAndMask) {
  // The first list is the subscribed groups under A*, which leaves ALPHA alone as BETA and PFLICHT
  // do not match. The second is the groups not subscribed under *, ALTONA and ANTON. The empty
  // line ends the dialog.
  const std::string s = Dialog("+:A*\r-:*\r\r");
  const std::string plus = Liste(s, "Maske A* passen.");
  EXPECT_NE(plus.find("Es werden nur die BESTELLTEN Gruppen angezeigt"), std::string::npos) << plus;
  EXPECT_NE(plus.find("O-* ALPHA"), std::string::npos) << plus;
  EXPECT_EQ(Count(plus, "\r\nO"), 1) << plus;
  const std::string minus = Liste(s, "NICHT BESTELLTEN");
  EXPECT_NE(minus.find("O-  ALTONA"), std::string::npos) << minus;
  EXPECT_NE(minus.find("O-  ANTON"), std::string::npos) << minus;
  EXPECT_EQ(Count(minus, "\r\nO"), 2) << minus;
  EXPECT_EQ(s.find("GEHEIM"), std::string::npos) << "not readable";
  EXPECT_NE(s.find("die Ihnen f\x81r den automatischen Abruf"), std::string::npos);
  EXPECT_FALSE(changed);
}

TEST_F(UsrDlg, APrefixOfTwoNamesAsksForEachInNameOrder) {
  // AL fits ALPHA and ALTONA but not ANTON. The n passes over ALPHA, the j takes ALTONA, and the l
  // subscribes it.
  const std::string s = Dialog("AL\rnjl\r");
  EXPECT_LT(s.find("ALPHA"), s.find("ALTONA (J/N)"));
  EXPECT_NE(s.find("ALTONA wird jetzt angezeigt"), std::string::npos) << s;
  EXPECT_TRUE(Reads(2));
  EXPECT_TRUE(changed);
  Dialog("XYZ\r\r");
  EXPECT_NE(Sent().find("Gruppe XYZ: \r\nnicht gefunden\a"), std::string::npos) << Sent();
}

TEST_F(UsrDlg, ToggleTwiceLeavesTheSetAndReportsBoth) {
  const Set512 before = rec.Leser;
  const std::string s = Dialog("BETA\rtBETA\rt\r");
  EXPECT_NE(s.find("BETA wird jetzt nicht mehr angezeigt"), std::string::npos) << s;
  EXPECT_NE(s.find("BETA wird jetzt angezeigt"), std::string::npos) << s;
  EXPECT_EQ(rec.Leser, before);
  // The flag records that something was switched, not that the set differs, so it stays true
  // although the second t undid the first.
  EXPECT_TRUE(changed);
}

TEST_F(UsrDlg, CompulsoryGroupsStayForAUserNotForASysop) {
  std::string s = Dialog("PFLICHT\rn\r");
  EXPECT_NE(s.find("Diese Gruppe k\x94nnen Sie nicht abbestellen!"), std::string::npos) << s;
  EXPECT_TRUE(Reads(5));
  // Unsubscribing everything passes over the compulsory group without failing: 1 and 4 go, 5
  // stays. The sysop's run below starts from that set and can remove 5 too.
  Dialog("*-\rj\r");
  EXPECT_TRUE(Reads(5));
  EXPECT_FALSE(Reads(1) || Reads(4));
  Dialog("PFLICHT\rn\r", true);
  EXPECT_FALSE(Reads(5));
  EXPECT_NE(Sent().find("PFLICHT wird jetzt nicht mehr angezeigt"), std::string::npos);
}

TEST_F(UsrDlg, ReadMarkFromTheLastXPerGroup) {
  // Asked before any message exists, so no group supplies a number and the answer is the largest
  // 16-bit value.
  Keys("l3\r");
  EXPECT_EQ(LeseMarkeDialog(rec), "65535") << "empty base: no group";
  for (int i = 1; i <= 10; ++i) MsgBox::Public(1, "A", "a\r", 2, Heute, 600);
  MsgBox::Public(4, "B", "b\r", 2, Heute, 600);   // 11
  MsgBox::Public(4, "B", "b\r", 2, Heute, 600);   // 12
  MsgBox::Public(2, "C", "c\r", 2, Heute, 600);   // 13, not read
  Keys("l3\r");
  // The last three of ALPHA begin at 8. BETA has just two messages, beginning at 11, and message
  // 13 lies in a group that is not read. The lowest start wins, so 8 covers every group.
  EXPECT_EQ(LeseMarkeDialog(rec), "8");
  Keys("l0\r");
  // A count of 0 gives no mark; the Escape character stands for that. A # without a number below
  // is different and gives 0.
  EXPECT_EQ(LeseMarkeDialog(rec), "\x1b");
  Keys("#\r");
  EXPECT_EQ(LeseMarkeDialog(rec), "0");
  Keys("#12\r");
  EXPECT_EQ(LeseMarkeDialog(rec), "12");
}

TEST_F(UsrDlg, ReadMarkFromADay) {
  MsgBox::Public(1, "A", "a\r", 2, Heute - 5, 600);  // 1
  MsgBox::Public(1, "A", "a\r", 2, Heute - 3, 600);  // 2, deleted
  MsgBox::Public(1, "A", "a\r", 2, Heute - 3, 700);  // 3
  MsgBox::Delete(2);
  // Message 1 is a day too old and message 2 is deleted, so the search goes on to 3.
  Keys("d" + DateText(Heute - 4) + "\r");
  EXPECT_EQ(LeseMarkeDialog(rec), "3");
  Keys("d" + DateText(Heute) + "\r");
  EXPECT_EQ(LeseMarkeDialog(rec), "3") << "nothing from that day on: the last message";
}

TEST_F(UsrDlg, PersonalMessagesBackToUnreadOnlyForTheEditedUser) {
  auto pm = [](std::int16_t to) {
    tPar p{};
    p.Art = 'P';
    p.Autor = 2;
    p.Empfaenger = to;
    p.Zustand = 'G';
    p.Tag = Heute;
    p.Betreff = "Hallo";
    MsgEintragen('P', p, "x\r", 2);
  };
  pm(1);
  pm(2);
  pm(1);
  // ResPar starts the walk through the personal messages afresh, and NextPar then delivers them
  // until it returns null.
  ResPar('P');
  for (tPar* p = NextPar(); p != nullptr; p = NextPar()) PutPar(*p, 2);
  rec.LetzteAllg = 7;
  AktUserNr = 1;
  Keys("pj");
  // Escape comes back because this choice sets no general read mark, which is why LetzteAllg must
  // still be 7 at the end.
  EXPECT_EQ(LeseMarkeDialog(rec), "\x1b");
  EXPECT_NE(Sent().find("Wirklich *alle* PMs auf \"Ungelesen\" setzen"), std::string::npos);
  ResPar('P');
  std::string states;
  for (tPar* p = NextPar(); p != nullptr; p = NextPar())
    states += Text(1, p->Zustand) + static_cast<char>('0' + p->MeldungOffen);
  // Each message adds its state and its open flag. The first and third, addressed to user 1, turn
  // to N1; the one to user 2 stays read as G0.
  EXPECT_EQ(states, "N1G0N1");
  EXPECT_EQ(rec.LetzteAllg, 7);
}

TEST_F(UsrDlg, FileAreaSettingsToggleTheBits) {
  // The two l cancel each other out and the single t leaves the value 2 in Schalter.
  Keys("ltlz");
  ProgrammteilEinstellungen(rec, changed);
  EXPECT_EQ(rec.Schalter, 2);
  EXPECT_TRUE(changed);
  EXPECT_NE(Sent().find("(T)aggen ist:              an"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("acker f\x81r Filelisten:   keiner"), std::string::npos) << Sent();
  changed = false;
  Keys("z");
  ProgrammteilEinstellungen(rec, changed);
  EXPECT_FALSE(changed);
}

}  // namespace
}  // namespace quor
