// The start of the file areas in the real program: without the criteria file the box still takes
// callers and asks for none of the keys of a sound file-area configuration; a state file of the
// wrong file-area version ends the start.
#include <gtest/gtest.h>

#include <cstdio>

#include <memory>
#include <string>

#include "files/q7prodec.h"
#include "store/q7grplo.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

std::string Grp(const std::string& name) {
  tGrup g{};
  g.Name = name;
  g.Chef = -1;
  g.Flags[gfMitPrTeil] = true;
  return test::Bytes(g);
}

std::string Qprog() {
  tKritRec r;
  r.Klasse = 1;
  r.Wert = 1;
  r.Name = "(D)OS";
  return test::Bytes(r);
}

class AreasE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("QGRUPPEN.DAT", Grp("Technik"));
  }
  void Start(const std::string& extra) {
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port) + extra);
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "20"}}));
  }
};

TEST_F(AreasE2e, WithoutCriteriaFileTheAreasAreDefectiveAndCallersAreServed) {
  std::remove(box.Path("qprog.dat").c_str());
  Start("ConfigVerbose := TRUE\r\nParCacheSize := 10\r\nTechnik.GruppPath := 'C:\\T\\'\r\n");
  line = test::Ring(port, test::kErsteFrage, 60);
  quor.DrainOutput();
  ASSERT_NE(line, nullptr) << quor.output << Log();
  EXPECT_NE(Log().find("<!> PT-Init Fehler: C:\\qprog.dat fehlt!"), std::string::npos) << Log();
  // Neither the cache keys nor the group keys were asked for.
  for (const char* key : {"PARCACHESIZE", "TECHNIK.GRUPPPATH"})
    EXPECT_NE(quor.output.find("Variable " + std::string(key) + " nicht angefordert."), std::string::npos)
        << key << "\n" << quor.output;
  EXPECT_FALSE(box.Exists("T"));
  line->Close();
}

TEST_F(AreasE2e, WrongFileAreaVersionEndsWith199) {
  box.Write("qprog.dat", Qprog());
  std::string var(100, '\0');
  var[45] = 1;
  box.Write("QUORVAR.DAT", var);
  Start("");
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 30)) << quor.output;
  EXPECT_EQ(code, 199) << quor.output;
  EXPECT_NE(Log().find("<!> PT-Init Fehler: Falsche Programmversion, konvertieren???"), std::string::npos)
      << Log();
  EXPECT_TRUE(box.Exists("QUORPROG/DOS"));  // the start got as far as the program parts
}

}  // namespace
}  // namespace quor
