// The command list ITK for an ordinary caller and a sysop: which forms it holds, the choices and
// fields that depend on the caller, and the choice lines from the program's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/infos_fixture.h"
#include "exchange/q7itk.h"

namespace quor {
namespace {

using test::InfosTest;

// Generates the command list for the caller set in the hooks and takes it apart for the checks.
// Liste() starts the module afresh, runs GenITK() and splits the text into zeilen, so it must run
// again after a change of sysop or neuerUser and before Nummern() or Form() are asked. Both work
// on zeilen alone: a "#" line opens a form, and the lines up to the next "#" belong to it.
class ItkTest : public InfosTest {
 protected:
  std::vector<std::string> zeilen;
  void Liste() {
    std::string aus;
    TextDev d;
    TxOpenMemory(d, &aus);
    Start();
    // ASSERT needs a function without a return value, which is why the lines go into a member.
    ASSERT_TRUE(GenITK(d));
    zeilen.clear();
    for (std::size_t p = 0; p < aus.size();) {
      const std::size_t e = aus.find("\r\n", p);
      // Without this stop a last line lacking its CR LF would never end the loop: npos + 2 wraps
      // round to 1, and the split would begin again near the front.
      ASSERT_NE(e, std::string::npos);
      zeilen.push_back(aus.substr(p, e - p));
      p = e + 2;
    }
  }
  std::vector<int> Nummern() const {
    std::vector<int> n;
    for (const std::string& z : zeilen)
      if (z[0] == '#') n.push_back(std::stoi(z.substr(1)));
    return n;
  }
  // The lines of form nr after its "#" line, without help and explanation lines.
  std::vector<std::string> Form(int nr) const {
    // Indexes into the result count neither the "#" line nor the H and L lines. In form 25, 0 is
    // the G line, 1 the N line and 5 the first field. A number that is not in the list gives an
    // empty result.
    std::vector<std::string> f;
    bool in = false;
    for (const std::string& z : zeilen) {
      if (z[0] == '#') in = z == "#" + std::to_string(nr);
      else if (in && z[0] != 'H' && z[0] != 'L') f.push_back(z);
    }
    return f;
  }
};

TEST_F(ItkTest, OrdinaryCaller) {
  Liste();
  EXPECT_EQ(Nummern(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 17, 21, 23, 25, 26,
                                          27, 29, 36, 39, 41, 43, 45, 48, 49, 1100, 1101, 1102,
                                          1103, 1114, 1115, 1116, 1501, 1502, 1503, 1511, 1512,
                                          1513}));
  // An ordinary caller gets the group field as "Fg" and no choice "A="; the sysop's form below
  // ends with "A=" and "FG".
  EXPECT_EQ(Form(25), (std::vector<std::string>{"GG", "NMitgliedschaft setzen", "TB", "V0", "CGU",
                                                "FU", "KBenutzername", "FA", "KAktion", "A>",
                                                "Bals Mitglied eintragen", "A<",
                                                "Baus Gruppe austragen", "Fg", "KGruppe"}));
  // Index 5, the first field, the same place where the sysop test expects "FG".
  EXPECT_EQ(Form(29)[1 + 4], "Fg");
  const std::vector<std::string> f1115 = Form(1115);
  EXPECT_EQ(f1115.back(), "BWeiblein");
  for (int nr : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 17, 21, 23, 25, 26, 27, 29, 36, 39, 41, 43,
                 45, 48, 49}) {
    const std::vector<std::string> f = Form(nr);
    ASSERT_GE(f.size(), 4u) << nr;
    EXPECT_EQ(f[0][0], 'G') << nr;
    EXPECT_EQ(f[1][0], 'N') << nr;
  }
  neuerUser = true;
  // The hook is asked while the list is generated, so only a new run shows form 1105, at the very
  // end.
  Liste();
  EXPECT_EQ(Nummern().back(), 1105);
}

TEST_F(ItkTest, SysopGetsEveryFormAndChoice) {
  sysop = true;
  Liste();
  std::vector<int> alle;
  for (int i = 1; i <= 50; ++i) alle.push_back(i);
  // The numbers stand in the order of the list, which is not ascending: 500 comes between 1116 and
  // 1501.
  for (int i : {1100, 1101, 1102, 1103, 1114, 1115, 1116, 500, 1501, 1502, 1503, 1511, 1512, 1513})
    alle.push_back(i);
  EXPECT_EQ(Nummern(), alle);
  const std::vector<std::string> f25 = Form(25);
  EXPECT_EQ(std::vector<std::string>(f25.end() - 4, f25.end()),
            (std::vector<std::string>{"A=", "Bzum Gruppenchef machen", "FG", "KGruppe"}));
  for (int nr : {29, 37, 38}) {
    const std::vector<std::string> f = Form(nr);
    EXPECT_EQ(f[5], "FG") << nr;
  }
  EXPECT_EQ(Form(1115).back(), "BProgramm");
  const std::vector<std::string> f38 = Form(38);
  // Each choice takes two lines, A with the value and B with its name, so the seven nets make the
  // last 14 lines. The eight character sets of form 39 make 16 in the same way.
  EXPECT_EQ(std::vector<std::string>(f38.end() - 14, f38.end()),
            (std::vector<std::string>{"A0", "BUnbekannt", "A1", "BQuorNet", "A2", "BUseNet", "A3",
                                      "BFidoNet", "A4", "BZ-Netz", "A5", "BMailingListe", "A6",
                                      "BFTN"}));
  const std::vector<std::string> f39 = Form(39);
  EXPECT_EQ(std::vector<std::string>(f39.end() - 16, f39.end()),
            (std::vector<std::string>{"A0", "BNicht", "A1", "BISO 646-DE", "A2", "BIBM PC", "A3",
                                      "BAtari ST", "A4", "BISO 8859-1", "A5", "BMacintosh", "A6",
                                      "BSinclair QL", "A7", "BNeXT"}));
  const std::vector<std::string> f41 = Form(41);
  // Counting back in pairs, the B lines stand at size - 1, - 3 and so on, so size - 11 is the name
  // of the sixth choice from the end.
  EXPECT_EQ(f41[f41.size() - 11], "BKeine Emulation");
  EXPECT_EQ(f41.back(), "BANSI mit Farbe");
  EXPECT_EQ(Form(50).back(), "Bwie Zahler");
  EXPECT_EQ(Form(37).back(), "BFranz\x94sisch");
  for (const char* wert : {"APE:", "A:OE", "AA+:A-:", "A=!:", "FI1,65535", "FS22o", "FI-365,+32767"})
    EXPECT_NE(std::find(zeilen.begin(), zeilen.end(), wert), zeilen.end()) << wert;
  // A field's preset and its explanations follow it; 1512 repeats the lines of 1511.
  const std::vector<std::string> f1511 = Form(1511), f1512 = Form(1512);
  // Form 1512 has three more lines ahead of the shared part, hence 8 against 5.
  EXPECT_EQ(std::vector<std::string>(f1511.begin() + 5, f1511.end()),
            std::vector<std::string>(f1512.begin() + 8, f1512.end()));
}

TEST_F(ItkTest, FormsOneAndTwentyFiveAsWritten) {
  Liste();
  const auto at = [&](const std::string& head) {
    return std::find(zeilen.begin(), zeilen.end(), head) - zeilen.begin();
  };
  const std::size_t a = static_cast<std::size_t>(at("#1"));
  // Compared with the H and L lines that Form() leaves out. The umlauts are written as code page
  // bytes: \x94 is ö, \x81 is ü, \x84 is ä. Such an escape takes in every hex digit that follows,
  // so it works here because the next letter is none.
  const std::vector<std::string> form1 = {
      "#1", "GF", "NPers\x94nliche Mitteilungen anfordern",
      "HMit diesem Kommando k\x94nnen Sie pers\x94nliche Mitteilungen, die in der QUOR",
      "Hf\x81r Sie bereitliegen, anfordern.", "TK", "V0", "FA", "KUmfang",
      "LW\x84hlen Sie, ob Sie alle noch vorhandenen oder nur neue pers\x94nliche",
      "LMitteilungen erhalten wollen.", "APN", "Bneue Mitteilungen", "APA",
      "Balle vorhandenen Mitteilungen", "A", "Bkeine PMs anfordern"};
  EXPECT_EQ(std::vector<std::string>(zeilen.begin() + a, zeilen.begin() + a + form1.size()), form1);
  const std::size_t b = static_cast<std::size_t>(at("#25"));
  // The closing "#26" belongs to the comparison: it proves that form 25 ends with the group
  // field's explanation.
  const std::vector<std::string> form25 = {
      "#25", "GG", "NMitgliedschaft setzen", "TB", "V0",
      "HIn den Gruppen, in denen Sie Chef sind, k\x94nnen Sie hiermit Mitglieder ein-",
      "Hund austragen.", "CGU", "FU", "KBenutzername", "LGeben Sie den Namen des Benutzers ein.",
      "FA", "KAktion", "LW\x84hlen Sie, was mit dem Benutzer in der Gruppe geschehen soll.", "A>",
      "Bals Mitglied eintragen", "A<", "Baus Gruppe austragen", "Fg", "KGruppe",
      "LW\x84hlen Sie eine Gruppe.", "#26"};
  EXPECT_EQ(std::vector<std::string>(zeilen.begin() + b, zeilen.begin() + b + form25.size()), form25);
}

}  // namespace
}  // namespace quor
