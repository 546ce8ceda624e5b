// The exchange of the real program: "quor /T" from an infile to an outfile without a caller, with
// its exit codes, its work files and its hooks; and the exchange login over the virtual modem.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "base/q7str.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/infile.h"
#include "support/linefixture.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Konto;

// What a folder of the box holds, one name per line.
std::string Listing(const std::string& dir) {
  // The error code keeps a missing folder from throwing; it lists as an empty string. The order of
  // the names is up to the file system, so callers search the result for a name or compare it with
  // "".
  std::string s;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) s += e.path().filename().string() + "\n";
  return s;
}

// Runs quor once per exchange, with no line: a test puts an infile under in, calls Run or Meier,
// then judges lastCode, the outfile under out, the log and the work folders.
class TauschE2e : public test::ExchangeRunTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    tBen async = Konto(2, "ANNA", "BERG", "X");
    // Only ANNA BERG has the asynchronous exchange; JÜRGEN MEIER gets his result straight away, so
    // the two records cover both ways.
    async.AsyncTausch = true;
    box.Write("QUSER.DAT", Bytes(Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) + Bytes(async));
    box.CopyShipped({"PACKER"});
    fs::create_directories(box.Path("in"));
    fs::create_directories(box.Path("out"));
    Config();
  }
  // Writes the whole quor.cfg, so a later call replaces the settings of SetUp; extra must bring
  // its own line ends.
  void Config(const std::string& extra = "") { box.Write("quor.cfg", "QuorPath := '\\'\r\n" + extra); }

  // quor /T first last infile outfile; false when it did not end in time.
  bool Run(const std::vector<std::string>& args) { return RunT(args); }
  bool Meier(const std::string& in, const std::string& out) {
    return Run({"Jürgen", "Meier", in, out});
  }
  std::string Log() const { return box.Read("QCall.Log"); }

  // Nothing of the exchange is left in its work folders.
  void NoWorkFilesLeft() {
    // The names are searched as parts of the listing, so a LOG with any ending counts as left
    // over. A folder that does not exist passes, since its listing is empty.
    for (const char* d : {"Tausch", "Tausch/IO", "Batch"}) {
      std::string l = Listing(box.Path(d));
      for (const char* name : {"LOG", "CMD", "OutFile", "InFile"})
        EXPECT_EQ(l.find(name), std::string::npos) << d << ": " << l;
    }
  }
};

TEST_F(TauschE2e, PlainInfileGivesTheOutfileAndLeavesNothingBehind) {
  test::InFileBuilder in;
  in.Commands({"TS"}).Block("1").Tag('A', "Sysop").Tag('W', "Grüße").Content("Hallo");
  ASSERT_TRUE(in.Write(box.Path("in/InFile.txt")));
  ASSERT_TRUE(Meier("in\\InFile.txt", "out\\Ergebnis.txt")) << output;
  EXPECT_EQ(lastCode, 0) << output << Log();
  const std::string out = box.Read("out/Ergebnis.txt");
  // rfind with position 0 can match only at the very start, so this and the like checks below mean
  // "begins with".
  EXPECT_EQ(out.rfind("#HEAD\r\n:T12.06.97\r\n:V7.96/dpmi/xv\r\n:BQUOR\r\n:ITEST\r\n:D1926030210", 0), 0)
      << out;
  EXPECT_NE(out.find(":UJürgen Meier\r\n:C"_cp), std::string::npos) << out;
  EXPECT_NE(out.find(":SR\r\n#LOG\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 3), "#\r\n");
  EXPECT_NE(Log().find("Tausch-Ok"), std::string::npos) << Log();
  EXPECT_TRUE(box.Exists("in/InFile.txt")) << "the caller's infile is copied, not taken";
  NoWorkFilesLeft();
  struct stat st {};
  ASSERT_EQ(stat(box.Path("out/Ergebnis.txt").c_str(), &st), 0);
  // The mask 077 keeps the bits of group and others: 0600 gives 0 and passes, 0644 gives 044 and
  // fails.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the outfile may hold a password reply";
}

TEST_F(TauschE2e, FailuresEndWithTheirOwnExitCode) {
  test::InFileBuilder().Block("1").Write(box.Path("in/InFile.txt"));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* reason;
  };
  // Each case spoils one thing and leaves the rest valid, so the exit code can be laid to it: the
  // infile does not exist, the target's folders do not exist, or the name is in no user record.
  const Case cases[] = {
      {"missing infile", {"Jürgen", "Meier", "in\\fehlt.txt", "out\\o.txt"}, 96, "AutoTausch-InBad"},
      {"unwritable target", {"Jürgen", "Meier", "in\\InFile.txt", "nix\\da\\o.txt"}, 97,
       "AutoTausch-OutBad"},
      {"unknown user", {"Karl", "Unbekannt", "in\\InFile.txt", "out\\o.txt"}, 98, "BadAutoLogin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Run is true for a failed exchange too, as it only tells that quor ended in time; the outcome
    // is in lastCode.
    ASSERT_TRUE(Run(c.args)) << output;
    EXPECT_EQ(lastCode, c.code) << output << Log();
    EXPECT_NE(Log().find(c.reason), std::string::npos) << Log();
    EXPECT_FALSE(box.Exists("out/o.txt"));
    NoWorkFilesLeft();
  }
}

TEST_F(TauschE2e, DirectTextInfileIsReadInPlaceAndKept) {
  Config("DirectTextInfile := TRUE\r\n");
  test::InFileBuilder().Block("1").Write(box.Path("in/direkt.txt"));
  ASSERT_TRUE(Meier("in\\direkt.txt", "out\\o.txt")) << output;
  EXPECT_EQ(lastCode, 0) << output << Log();
  EXPECT_TRUE(box.Exists("in/direkt.txt"));
  EXPECT_NE(box.Read("out/o.txt").find("#HEAD"), std::string::npos);
  // Read in place means that no copy under the name InFile appears in Tausch, unlike the plain
  // run, which copies the infile.
  EXPECT_EQ(Listing(box.Path("Tausch")).find("InFile"), std::string::npos);
}

TEST_F(TauschE2e, ZipInfileComesBackAsZip) {
  ASSERT_TRUE(test::InFileBuilder().Commands({"TS"}).WriteZip(box.Path("in/INFILE.ZIP")));
  ASSERT_TRUE(Meier("in\\INFILE.ZIP", "out\\OutFile.zip")) << output;
  EXPECT_EQ(lastCode, 0) << output << Log();
  const std::string zip = box.Read("out/OutFile.zip");
  // "PK" opens every ordinary zip file. This is an ASSERT because the unzip step below makes no
  // sense on anything else.
  ASSERT_EQ(zip.rfind("PK", 0), 0u) << zip.substr(0, 40);
  const std::string list = box.Path("out/list.txt");
  // unzip -p writes only the contents, without member names, so list.txt starts directly with the
  // packed outfile's #HEAD.
  ASSERT_EQ(std::system(("unzip -p '" + box.Path("out/OutFile.zip") + "' > '" + list + "'").c_str()), 0);
  const std::string text = box.Read("out/list.txt");
  EXPECT_EQ(text.rfind("#HEAD\r\n", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 3), "#\r\n");
  NoWorkFilesLeft();
}

// An outfile that cannot be packed is not returned: the batch around sees 97.
TEST_F(TauschE2e, PackingErrorFailsTheReturn) {
  // This PACKER fails only when its first argument is p and hands every other call to the shipped
  // one. Unpacking the infile still works, so the exchange gets as far as packing its result.
  box.Write("PACKER", "#!/bin/sh\n[ \"$1\" = p ] && exit 1\nexec '" + std::string(QUOR_SOURCE_DIR) +
                          "/box/PACKER' \"$@\"\n");
  // The script is run as a program and so needs the execute bit, which a newly written text file
  // does not normally have.
  fs::permissions(box.Path("PACKER"), fs::perms::owner_all);
  ASSERT_TRUE(test::InFileBuilder().Commands({"TS"}).WriteZip(box.Path("in/INFILE.ZIP")));
  ASSERT_TRUE(Meier("in\\INFILE.ZIP", "out\\OutFile.zip")) << output;
  EXPECT_EQ(lastCode, 97) << output << Log();
  EXPECT_NE(Log().find("I/O Error"), std::string::npos) << Log();
  EXPECT_NE(Log().find("AutoTausch-OutBad"), std::string::npos) << Log();
  EXPECT_FALSE(box.Exists("out/OutFile.zip"));
  NoWorkFilesLeft();
}

// Without a line nobody picks the stored result up: it goes with the new result, and only once.
TEST_F(TauschE2e, AsynchronousUserGetsHisStoredResultMergedOnce) {
  fs::create_directories(box.Path("AsyncTau/2AB"));
  // Lays out a stored result by hand, in the form the box itself leaves behind: the login test for
  // the asynchronous user expects the same Ctrl contents. The :Ualt line marks the old result so
  // that it can be told from the new one.
  box.Write("AsyncTau/2AB/Ctrl", ".txt\r\n0\r\n");
  box.Write("AsyncTau/2AB/OutFile.txt", "#HEAD\r\n:Ualt\r\n#LOG\r\n#\r\n");
  test::InFileBuilder().Block("1").Write(box.Path("in/InFile.txt"));
  ASSERT_TRUE(Run({"Anna", "Berg", "in\\InFile.txt", "out\\1.txt"})) << output;
  EXPECT_EQ(lastCode, 0) << output << Log();
  const std::string first = box.Read("out/1.txt");
  // Merging drops the old result's closing "#" line and puts the new result behind it: "#HEAD
  // :Ualt #LOG #" and "#HEAD ... #" become "#HEAD :Ualt #LOG #HEAD ... #", with one closing line
  // at the end.
  EXPECT_EQ(first.rfind("#HEAD\r\n:Ualt\r\n#LOG\r\n#HEAD\r\n", 0), 0u) << first;
  EXPECT_EQ(first.substr(first.size() - 3), "#\r\n");
  // Both files must be gone after the return, or the second run would deliver the old result
  // again.
  EXPECT_FALSE(box.Exists("AsyncTau/2AB/Ctrl"));
  EXPECT_FALSE(box.Exists("AsyncTau/2AB/OutFile.txt"));

  ASSERT_TRUE(Run({"Anna", "Berg", "in\\InFile.txt", "out\\2.txt"})) << output;
  EXPECT_EQ(lastCode, 0) << output << Log();
  const std::string second = box.Read("out/2.txt");
  EXPECT_EQ(second.find(":Ualt"), std::string::npos) << second;
  EXPECT_EQ(second.rfind("#HEAD\r\n", 0), 0u) << second;
}

// The hooks get their arguments as a list: nothing of the caller's name reaches a shell.
TEST_F(TauschE2e, HooksGetTheirArgumentsByteForByte) {
  // The name is a shell command in disguise: joined with a blank it reads Jo"e;$(touch x), and a
  // shell that evaluated it would create a file.
  const std::string vor = "Jo\"e;$(touch", nach = "x)";
  tBen odd = Konto(3, vor, nach, "X");
  box.Write("QUSER.DAT", box.Read("QUSER.DAT") + Bytes(odd));
  // Each hook writes its arguments to a file named after it, one per line. "$@" and printf '%s\n'
  // keep blanks and special characters as they came, so an argument split in two would show up as
  // two lines.
  for (const char* hook : {"TAU_IN.BAT", "tau_out.bat"})
    box.Write(hook, std::string("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") +
                        box.Path(hook) + ".args'\n");
  test::InFileBuilder().Block("1").Write(box.Path("in/InFile.txt"));
  ASSERT_TRUE(Run({vor, nach, "in\\InFile.txt", "out\\o.txt"})) << output;
  EXPECT_EQ(lastCode, 0) << output << Log();
  const std::string in = box.Read("TAU_IN.BAT.args"), out = box.Read("tau_out.bat.args");
  ASSERT_FALSE(in.empty()) << Listing(box.dir);
  EXPECT_NE(in.find("/Tausch/InFile.txt\n0\n"), std::string::npos) << in;
  EXPECT_NE(out.find("/Tausch/IO/OutFile.txt\n0\n"), std::string::npos) << out;
  // Cuts out the last line. The text ends in a line end, so the search starts one byte before it:
  // in "a\n0\nN\n", 6 bytes long, rfind from 4 finds the one at 3, and the line starts at 4.
  const std::string name = in.substr(in.rfind('\n', in.size() - 2) + 1);
  // The name arrives as one argument, its last part capitalised to X); that is why both x and X
  // are looked for below.
  EXPECT_EQ(name, "Jo\"e;$(touch X)\n") << in;
  EXPECT_FALSE(box.Exists("x"));
  EXPECT_FALSE(box.Exists("X"));
  EXPECT_FALSE(box.Exists("in/x"));
}

// The exchange login over the virtual modem, the infile and the outfile moved by the plain ASCII
// transfer (its upload ends at Ctrl-Z, its download sends the file and a Ctrl-Z).
class TauschLoginE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\nbox 3 NACHBAR partner\n"));
    // The neighbour box 3 has its account in a file of its own, under the number -1003, not in
    // QUSER.DAT.
    box.Write("QU-1003.DAT", Bytes(Konto(-1003, "QUOR", "NACHBAR", "BOXPW")));
    tBen zahler = Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
    zahler.Zahler = true;
    tBen async = Konto(2, "ANNA", "BERG", "ANNA");
    async.AsyncTausch = true;
    box.Write("QUSER.DAT", Bytes(zahler) + Bytes(async));
    // Sets up protocol 7 for both directions; Upload picks it with the key "a", and it shows in
    // the log as UL:A and DL:A.
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port) +
                              "Protokoll.7.Name := '(A)SCII'\r\nProtokoll.7.UpOK := TRUE\r\n"
                              "Protokoll.7.DownOK := TRUE\r\n");
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  std::size_t Mark() { return C().received.size(); }
  bool Sends(const std::string& keys, const std::string& expect, std::size_t from) {
    C().Send(keys);
    return C().WaitFor(expect, 30, from);
  }
  bool LogHas(const std::string& text, int count = 1) {
    return box.WaitUntil(
        [&] {
          // Pumping during the wait keeps the caller reading its line, so output and a hang-up are
          // taken in while the log is watched.
          if (!C().closed) C().Pump(0);
          return test::Count(Log(), text) >= count;
        },
        20);
  }
  // The exchange login with its auto-login text, name and password, up to the protocol question.
  void Login(const std::string& autoText, const std::string& name, const std::string& pw) {
    std::size_t m = Mark();
    ASSERT_TRUE(Sends(autoText, "Ihr Name      : ", m)) << C().received;
    // A new mark before each answer matters when one call logs in twice, as with MultiTausch: the
    // prompts of the first login are still in received.
    m = Mark();
    ASSERT_TRUE(Sends(Utf8ToCp437(name) + "\r", "Ihr Password  : ", m)) << C().received;
    m = Mark();
    ASSERT_TRUE(Sends(pw + "\r", "Protokoll: ", m)) << C().received;
  }
  // The infile by the ASCII upload: lines ending in CR, then Ctrl-Z.
  void Upload() {
    std::size_t m = Mark();
    ASSERT_TRUE(Sends("a", "Ctrl-Z", m)) << C().received;
    C().Send("#CMD\r:TS\r#\r\x1a");
  }
  // The outfile as the download sent it, from its first line to the Ctrl-Z.
  std::string Download(std::size_t from) {
    // Waits for the text behind the file before cutting it out, so the Ctrl-Z has arrived by then.
    if (!C().WaitFor("<Ende>", 30, from)) return {};
    const std::string& r = C().received;
    // The Ctrl-Z is searched only from #HEAD on and is not part of the result: with #HEAD at 100
    // and Ctrl-Z at 340, 240 bytes come back. Without #HEAD, a is npos, the second search finds
    // nothing either, and the result is empty.
    std::size_t a = r.find("#HEAD", from), e = r.find('\x1a', a);
    return a == std::string::npos || e == std::string::npos ? std::string() : r.substr(a, e - a);
  }
};

TEST_F(TauschLoginE2e, ExchangeLoginMovesInfileAndOutfile) {
  struct Case {
    const char* name;
    const char* password;
  };
  // A partner box and an ordinary user go through the same login. Both passwords are typed in
  // small letters though the records hold capitals.
  const Case cases[] = {{"QUOR NACHBAR", "boxpw"}, {"Jürgen Meier", "geheim"}};
  int calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line = test::Ring(port);
    ASSERT_TRUE(line) << quor.output;
    Login("QuorTausch", c.name, c.password);
    std::size_t m = Mark();
    Upload();
    ASSERT_TRUE(C().WaitFor("Hier kommt das Ergebnis: OutFile.txt", 30, m)) << C().received;
    const std::string out = Download(m);
    EXPECT_EQ(out.rfind("#HEAD\r\n:T12.06.97\r\n", 0), 0u) << C().received.substr(m);
    EXPECT_NE(out.find(":U" + NameCase(Utf8ToCp437(c.name)) + "\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\n#LOG\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 3), "#\r\n") << out;
    EXPECT_NE(out.find("\r\n#LOG\r\n:#CMD\r\n:#\r\n"), std::string::npos) << out;
    // The log runs on over both calls, so the counts are totals: after the second call two
    // Tausch-Ok, two UL:A and two DL:A are expected.
    ASSERT_TRUE(LogHas("Tausch-Ok", ++calls)) << Log();
    EXPECT_EQ(test::Count(Log(), "UL:A"), calls) << Log();
    EXPECT_EQ(test::Count(Log(), "DL:A"), calls) << Log();
    EXPECT_EQ(Listing(box.Path("Tausch/IO")), "") << "nothing of the exchange is left";
    // After QuorTausch the box ends the call by itself; the caller only has to read on to notice
    // it.
    C().Pump(1);
    EXPECT_TRUE(C().closed);
  }
}

TEST_F(TauschLoginE2e, MultiTauschPayerExchangesTwiceInOneCall) {
  line = test::Ring(port);
  ASSERT_TRUE(line) << quor.output;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Login("MultiTausch", "Jürgen Meier", "geheim");
    std::size_t m = Mark();
    Upload();
    ASSERT_FALSE(Download(m).empty()) << C().received.substr(m);
    if (i == 0) {
      // MultiTausch keeps the line: after the first exchange the box is back at its first
      // question, where the second Login begins. After the second exchange the caller hangs up
      // himself.
      ASSERT_TRUE(C().WaitFor(test::kErsteFrage, 30, m)) << C().received.substr(m);
    }
  }
  C().Close();
  ASSERT_TRUE(LogHas("Jürgen Meier"_cp, 2)) << Log();
}

// An asynchronous user gets the result of his last exchange; the new one waits in his folder.
TEST_F(TauschLoginE2e, AsynchronousUserPicksUpTheLastResult) {
  line = test::Ring(port);
  ASSERT_TRUE(line) << quor.output;
  Login("QuorTausch", "Anna Berg", "anna");
  std::size_t m = Mark();
  Upload();
  // No result is stored before the first call, so there is nothing to pick up; what this infile
  // yields is delivered by the next call.
  ASSERT_TRUE(C().WaitFor("Kein OutFile vorhanden!", 30, m)) << C().received.substr(m);
  C().Pump(2);
  EXPECT_TRUE(C().closed) << "hung up after the pick-up";
  // The box stores the result after hanging up, so the test waits on the disk and the log, not on
  // the line, before it reads the files.
  ASSERT_TRUE(box.WaitUntil([&] { return box.Exists("AsyncTau/2AB/Ctrl"); }, 20)) << Log();
  ASSERT_TRUE(LogHas("Tausch-Ok")) << Log();
  EXPECT_EQ(box.Read("AsyncTau/2AB/Ctrl"), ".txt\r\n0\r\n");
  const std::string gespeichert = box.Read("AsyncTau/2AB/OutFile.txt");
  EXPECT_EQ(gespeichert.rfind("#HEAD\r\n", 0), 0u) << gespeichert;

  line = test::Ring(port);
  ASSERT_TRUE(line) << quor.output;
  Login("QuorTausch", "Anna Berg", "anna");
  m = Mark();
  Upload();
  ASSERT_TRUE(C().WaitFor("Hier kommt das Ergebnis: OutFile.txt", 30, m)) << C().received.substr(m);
  // The second call delivers byte for byte what the first one stored. The copy was read beforehand
  // because the new result takes the same path.
  EXPECT_EQ(Download(m), gespeichert);
  C().Pump(2);
  EXPECT_TRUE(C().closed) << "hung up after the pick-up";
  ASSERT_TRUE(LogHas("Tausch-Ok", 2)) << Log();
  EXPECT_TRUE(box.Exists("AsyncTau/2AB/OutFile.txt")) << "the new result waits";
}

}  // namespace
}  // namespace quor
