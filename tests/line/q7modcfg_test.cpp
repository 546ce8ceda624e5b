// The line layer's settings as RawUnitInit reads them from a configuration file.
#include "line/q7modcfg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "line/q7fossil.h"
#include "line/q7reject.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "platform/fossil.h"
#include "platform/isdnreject.h"
#include "platform/waiter.h"
#include "support/configbox.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace pf = quor::platform;

// Each test writes a small quor.cfg into a temporary box, lets Read run the units' own start
// sequence over it, and then checks the global settings, the messages on the screen and the file
// of requested keys. The settings are globals, so TearDown and the loops over cases have to
// release them before the next reading.
class ModCfg : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string screen;
  pf::RejectFake reject;

  void SetUp() override {
    test::ConfigInBox(box, screen);
    pf::SetFakeClock(2026, 12, 26, 10, 0, 0);
    // RawUnitInit deals with ISDN call rejection too, so the fake is in place before any
    // configuration is read.
    pf::UseRejectFake(&reject);
  }
  void TearDown() override {
    FreeModemSettings();
    pf::FossilResetPorts();
    // The platform holds a pointer to the member reject, so it is taken back before the fixture is
    // destroyed.
    pf::UseRejectFake(nullptr);
    pf::ClearWaits();
    TxAssignClosed(ConfigScreen);
    pf::ResetPaths();
    pf::UseRealClock();
  }
  // Reads the settings from these lines; the exit code of CloseConfig, -1 when the box goes on.
  int Read(const std::string& cfg) {
    box.Write("quor.cfg", cfg);
    // The units ask for their keys between OpenConfig and CloseConfig, so both must run inside
    // that span. CloseConfig delivers the verdict: errors found earlier have already put their
    // message on the screen, and here they end the program with 99. Just this call stands in the
    // try, so a ProgramEnd from an earlier step would fail the test.
    OpenConfig();
    FossilUnitInit();
    RawUnitInit();
    try {
      CloseConfig();
    } catch (const ProgramEnd& e) {
      return e.code;
    }
    return -1;
  }
  // The message may be just the beginning of the text on the screen, as with "FossilPort3:
  // DirectPort". Since screen keeps growing, loops clear it before each case.
  bool Said(const std::string& message) {
    return screen.find(">>> q7Config: " + message) != std::string::npos;
  }
  // The key is searched as a substring, so "ComPort" is also found inside "Modem1.ComPort". A
  // negative answer is therefore the stronger one: it excludes the longer keys with the same
  // ending as well.
  bool Requested(const std::string& key) {
    return box.Read("prog/quor.Req").find(key + " := ") != std::string::npos;
  }
};

// These are the keys that two ports cannot do without. Each line ends with CR LF so that tests can
// append more, and a key repeated later replaces the value given here. COM port 5 is above 4 on
// purpose, for the RedirectOk rule.
const char* const kTwoPorts =
    "ModemDa := TRUE\r\nModemPorts := 2\r\n"
    "Modem1.X00Port := 0\r\nModem1.ComPort := 1\r\nModem2.X00Port := 1\r\nModem2.ComPort := 5\r\n";

// A common key such as ModemInit1 serves both ports, and a key with the prefix Modem2. overrides
// it for that port alone. Port 1 thus gets 'ATcommon' and port 2 'own'.
TEST_F(ModCfg, PerPortKeysWithTwoPorts) {
  ASSERT_EQ(Read(std::string(kTwoPorts) +
                 "ModemInit1 := 'ATcommon'\r\nModem2.Init1 := 'own'\r\n"
                 "Modem2.Response_RING := 'RING*'\r\nModem1.RingCount := 25\r\n"
                 "Modem2.RingCount := 3\r\nModemAuflegen := 'H0 0123456789012345678901234567890123456789'\r\n"),
            -1)
      << screen;
  ASSERT_EQ(ModemPorts, 2);
  const tModem& a = *ModemRecs[1];
  const tModem& b = *ModemRecs[2];
  EXPECT_EQ(CurModem, &a);
  EXPECT_EQ(ModemRecs[3], nullptr);
  EXPECT_TRUE(a.present && b.present);
  EXPECT_EQ(a.fossilPort, 0);
  EXPECT_EQ(b.fossilPort, 1);
  EXPECT_EQ(b.comPort, 5);
  EXPECT_EQ(a.Init1, "ATcommon");
  EXPECT_EQ(b.Init1, "own");
  EXPECT_EQ(a.Auflegen, "H0 0123456789012345678901234567890123456");  // cut to 40
  // Neither port names these settings, so both records must carry the same defaults.
  for (const tModem* m : {&a, &b}) {
    EXPECT_EQ(m->Abheben, "M0 H1");
    EXPECT_EQ(m->Annehmen, "A");
    EXPECT_EQ(m->NoAutoCall, "S0=0");
    EXPECT_EQ(m->Check, "B");
    EXPECT_EQ(m->Reset, "Z");
    EXPECT_EQ(m->CheckS2, "S2?");
    EXPECT_EQ(m->SetS2, "S2=0");
    // Built with an explicit length, because a literal of NULs would count as an empty string.
    EXPECT_EQ(m->CmdMode, std::string(3, '\0'));
    EXPECT_EQ(m->DataMode, "O");
    EXPECT_EQ(m->Status, "");
    EXPECT_EQ(m->Exit, "");
    EXPECT_TRUE(m->DeAktivVorProt);
    EXPECT_TRUE(m->ReInitNachProt);
    EXPECT_EQ(m->responses[rOk], "OK");
    EXPECT_EQ(m->responses[rNoCarrier], "NO CARRIER*");
    EXPECT_EQ(m->responses[rNumeric], "000");
    EXPECT_EQ(m->responses[rConnect], "Connect-dummy");
    EXPECT_EQ(m->responses[rEcho], "Echo");
    EXPECT_EQ(m->responses[rNoMatch], "Bad");
    // The responses to be ignored occupy a range of the table from rIgnoreFirst to rIgnoreLast,
    // and a place without a default stays empty.
    EXPECT_EQ(m->responses[rIgnoreFirst], "RRING");
    EXPECT_EQ(m->responses[rIgnoreFirst + 3], "ID=*");
    EXPECT_EQ(m->responses[rIgnoreLast], "");
  }
  EXPECT_EQ(a.responses[rRing], "RING");
  EXPECT_EQ(b.responses[rRing], "RING*");
  // 25 is cut to the maximum of 10, while the 3 of the other port is kept.
  EXPECT_EQ(a.RingCount, 10);
  EXPECT_EQ(b.RingCount, 3);
  EXPECT_TRUE(a.RedirectOk);
  EXPECT_FALSE(b.RedirectOk);
  EXPECT_TRUE(Said("Modem2.RedirectOk := FALSE gesetzt, da ComPort > 4"));
  // The configuration does not mention DualLine, so it is on by default when there are two ports.
  EXPECT_TRUE(DualLine);
  EXPECT_TRUE(Requested("Modem1.Init1"));
  EXPECT_TRUE(Requested("Modem2.Response_NO_CARRIER"));
}

TEST_F(ModCfg, RequiredPortKeys) {
  // With one port ComPort is required, while the FOSSIL port has a default. With two ports each
  // needs its own X00Port and ComPort. A gap ends the start with 99, and without a modem none of
  // these keys is needed.
  struct Case {
    const char* why;
    std::string cfg;
    int code;
  } cases[] = {
      {"one port with ComPort", "ModemDa := TRUE\r\nComPort := 2\r\n", -1},
      {"one port without ComPort", "ModemDa := TRUE\r\nModemPort := 1\r\n", 99},
      {"two ports complete", kTwoPorts, -1},
      {"two ports without Modem2.ComPort",
       "ModemDa := TRUE\r\nModemPorts := 2\r\nModem1.X00Port := 0\r\nModem1.ComPort := 1\r\n"
       "Modem2.X00Port := 1\r\n",
       99},
      {"two ports without Modem1.X00Port",
       "ModemDa := TRUE\r\nModemPorts := 2\r\nModem1.ComPort := 1\r\n"
       "Modem2.X00Port := 1\r\nModem2.ComPort := 2\r\n",
       99},
      {"four ports", "ModemDa := TRUE\r\nModemPorts := 4\r\n", 99},
      {"no modem needs no port", "", -1},
  };
  for (const auto& c : cases) {
    screen.clear();
    EXPECT_EQ(Read(c.cfg), c.code) << c.why << "\n" << screen;
    if (c.cfg.find("ModemPorts := 4") != std::string::npos) {
      EXPECT_TRUE(Said("ModemPorts nicht in 1..3"));
    }
    // Read fills global modem records, so they are released before the next case. Otherwise a case
    // could pass on the ports of the one before it.
    FreeModemSettings();
  }
}

// FOSSIL ports are 0..7: a port key beyond them stops the start with the configuration error that
// names the key, before any port is opened.
TEST_F(ModCfg, PortNumbersBeyondTheFossilPorts) {
  // The cases stand on both sides of the limit: 7 is accepted and 8 refused. The third kind
  // appends a second Modem2.X00Port to kTwoPorts, and the later line counts.
  struct Case {
    std::string cfg;
    const char* message;  // empty: accepted
  } cases[] = {
      {"ModemDa := TRUE\r\nModemPort := 99\r\nComPort := 1\r\n", "ModemPort nicht in 0..7"},
      {"ModemDa := TRUE\r\nModemPort := 8\r\nComPort := 1\r\n", "ModemPort nicht in 0..7"},
      {"ModemDa := TRUE\r\nModemPort := 7\r\nComPort := 1\r\n", ""},
      {std::string(kTwoPorts) + "Modem2.X00Port := 12\r\n", "Modem2.X00Port nicht in 0..7"},
      {"ModemDa := TRUE\r\nComPort := 1\r\nDirectLogin := TRUE\r\nDirectPort := 99\r\n",
       "DirectPort nicht in 0..7"},
  };
  for (const auto& c : cases) {
    screen.clear();
    const bool bad = *c.message != '\0';
    EXPECT_EQ(Read(c.cfg), bad ? 99 : -1) << c.cfg << screen;
    if (bad) {
      EXPECT_TRUE(Said(c.message)) << c.cfg << screen;
    }
    // These checks run for the refused cases too: after the error the number out of range must not
    // be left in a record. They come before FreeModemSettings, which releases the records.
    for (int i = 1; i <= ModemPorts; ++i) EXPECT_LT(ModemRecs[i]->fossilPort, 8) << c.cfg;
    EXPECT_TRUE(DirectPortNr < 8 || DirectPortNr == kNoDirectPort) << c.cfg;
    FreeModemSettings();
  }
}

TEST_F(ModCfg, OnePortDefaultsAndSettings) {
  // Few keys are set here, so most of the checks below are about defaults. ComPort is given
  // because a start with a modem would otherwise end with 99.
  ASSERT_EQ(Read("ModemDa := TRUE\r\nComPort := 2\r\nMaxBaud := 57600\r\nRingAllowedSec := 7\r\n"
                 "ConsoleKey.F5 := 'ATZ^J'\r\nXonPause := 0\r\n"),
            -1)
      << screen;
  EXPECT_FALSE(KeinModem);
  EXPECT_EQ(ModemPorts, 1);
  EXPECT_EQ(ModemRecs[1]->fossilPort, 0);
  EXPECT_EQ(ModemRecs[1]->comPort, 2);
  EXPECT_EQ(ModemRecs[1]->RingCount, 0);
  EXPECT_EQ(ModemRecs[2], nullptr);
  EXPECT_EQ(MaxBaud, 57600);
  EXPECT_EQ(RingAllowedSec, 7);
  EXPECT_EQ(MaxConnectWait, 60);
  EXPECT_EQ(WaitforDCDafterConnect, 5);
  EXPECT_EQ(DtrDelay, 300);
  EXPECT_EQ(DisconnectWait, 3);
  EXPECT_TRUE(UseDtrH);
  EXPECT_TRUE(FixedBaudRate);
  EXPECT_TRUE(CRbeforeAT);
  EXPECT_FALSE(GetCallWithDTR);
  EXPECT_EQ(XonPause, 0);
  EXPECT_EQ(DirectPortNr, kNoDirectPort);
  // The macro for F5 is at index 0, and "^J" is stored as the two characters written in the file.
  EXPECT_EQ(ConsoleMacros[0], "ATZ^J");
  EXPECT_EQ(ConsoleMacros[3], "");
  // With a single port the choice of a second line has no meaning, so the key is not even asked
  // for.
  EXPECT_FALSE(Requested("DualLine"));
  EXPECT_FALSE(Requested("Modem1.Init1"));  // one port: only the common keys
  EXPECT_TRUE(Requested("ModemInit1"));
  // The answer text has its default even though no direct port is set up.
  EXPECT_EQ(DirectAnswer, "\r\nOk, DirectRing erkannt\a\r\n");
}

TEST_F(ModCfg, WithoutModemNoModemKeysAndNoDirectLogin) {
  ASSERT_EQ(Read("DirectLogin := TRUE\r\nModemInit1 := 'x'\r\n"), -1) << screen;
  EXPECT_TRUE(KeinModem);
  // DirectLogin is TRUE in the file but is turned off, because it depends on a modem being
  // configured.
  EXPECT_FALSE(DirectLogin);
  EXPECT_EQ(ModemPorts, 0);
  // The first record exists even without a modem and is marked as not present, so code may look at
  // it without testing for null.
  EXPECT_FALSE(ModemRecs[1]->present);
  // None of these keys may be asked for without a modem. Through the substring search "ComPort"
  // covers the keys of the single ports and of the direct port as well.
  for (const char* key : {"ModemPorts", "ComPort", "ModemInit1", "ConnectString1", "DirectPort",
                          "MaxConnectWait", "UseDtrH"})
    EXPECT_FALSE(Requested(key)) << key;
  // These settings do not depend on a modem and are asked for all the same.
  for (const char* key : {"ModemLog", "WatchDog", "XonPause", "ConnectOhneARQ", "Response_OK",
                          "ISDNCallReject", "ConsoleKey.F8"})
    EXPECT_TRUE(Requested(key)) << key;
}

TEST_F(ModCfg, ConnectStrings) {
  // An entry of the table needs both a text and a rate. Entry 5 has just the text, entry 6 just
  // the rate, and entry 2 loses its default text through the empty string. Each half entry is
  // reported and cleared, yet the start goes on, hence -1.
  ASSERT_EQ(Read("ModemDa := TRUE\r\nComPort := 1\r\n"
                 "ConnectString5 := 'CONNECT 9600*'\r\n"
                 "ConnectBaud6 := 9600\r\n"
                 "ConnectString7 := 'CONNECT 14400*'\r\nConnectBaud7 := 14400\r\n"
                 "ConnectEvent7 := 45\r\n"
                 "ConnectString40 := 'CONNECT 19200'\r\nConnectBaud40 := 19200\r\n"
                 "ConnectEvent40 := 79\r\n"
                 "ConnectString2 := ''\r\n"),
            -1)
      << screen;
  // Entries 1 and 3 are not in the file and show the defaults.
  EXPECT_TRUE(ConnectTab[1].used);
  EXPECT_EQ(ConnectTab[1].text, "CONNECT");
  EXPECT_EQ(ConnectTab[1].baud, 300);
  EXPECT_EQ(ConnectTab[3].text, "CONNECT 2400");
  EXPECT_EQ(ConnectTab[3].baud, 2400);
  EXPECT_FALSE(ConnectTab[2].used);  // emptied text, baud left: reported and cleared
  EXPECT_EQ(ConnectTab[2].baud, 0);
  EXPECT_TRUE(Said("ConnectString2 und -Baud gemeinsam angeben!"));
  EXPECT_FALSE(ConnectTab[5].used);
  EXPECT_TRUE(Said("ConnectString5 und -Baud gemeinsam angeben!"));
  EXPECT_FALSE(ConnectTab[6].used);
  EXPECT_EQ(ConnectTab[6].baud, 0);
  EXPECT_TRUE(Said("ConnectString6 und -Baud gemeinsam angeben!"));
  // A forbidden event costs the entry only its event: 45 becomes 0, but text and rate stay in use.
  // 79 in entry 40 is accepted.
  EXPECT_TRUE(ConnectTab[7].used);
  EXPECT_EQ(ConnectTab[7].event, 0);
  EXPECT_TRUE(Said("illegaler ConnectEvent"));
  EXPECT_TRUE(ConnectTab[40].used);
  EXPECT_EQ(ConnectTab[40].event, 79);
  EXPECT_FALSE(ConnectTab[8].used);
}

TEST_F(ModCfg, DirectPort) {
  // Every case starts from modem port 0 and COM 1, so DirectPort 0 and DirectComPort 1 are the
  // collisions. The defaults 1 and 2 avoid both. The direct port must also be a local device,
  // whereas the last case shows that telnet is allowed on the modem's port.
  struct Case {
    const char* why;
    std::string cfg;
    int code;
    std::uint16_t port, com;
    const char* message;
  } cases[] = {
      {"defaults", "DirectLogin := TRUE\r\n", -1, 1, 2, ""},
      {"same port", "DirectLogin := TRUE\r\nDirectPort := 0\r\n", 99, 0, 2,
       "DirectPort muß ungleich ModemPort sein"},
      {"same COM", "DirectLogin := TRUE\r\nDirectComPort := 1\r\n", 99, 1, 1,
       "DirectComPort muß ungleich ComPort sein"},
      {"pty", "DirectLogin := TRUE\r\nFossilPort1 := 'pty:direct'\r\n", -1, 1, 2, ""},
      {"telnet", "DirectLogin := TRUE\r\nFossilPort1 := 'telnet:127.0.0.1:0'\r\n", 99, 1, 2,
       "FossilPort1: DirectPort muß ein lokales Gerät sein (serial: oder pty:), nicht telnet: "
       "oder tcp:"},
      {"tcp", "DirectLogin := TRUE\r\nDirectPort := 3\r\nFossilPort3 := 'tcp:127.0.0.1:0'\r\n",
       99, 3, 2, "FossilPort3: DirectPort"},
      {"telnet modem, serial direct",
       "DirectLogin := TRUE\r\nFossilPort0 := 'telnet:127.0.0.1:0'\r\n"
       "FossilPort1 := 'serial:/dev/ttyS1'\r\n",
       -1, 1, 2, ""},
  };
  for (const auto& c : cases) {
    screen.clear();
    EXPECT_EQ(Read("ModemDa := TRUE\r\nComPort := 1\r\n" + c.cfg), c.code) << c.why << screen;
    // The values are stored even when the start is refused, so they can be checked in the failing
    // cases too.
    EXPECT_TRUE(DirectLogin) << c.why;
    EXPECT_EQ(DirectPortNr, c.port) << c.why;
    EXPECT_EQ(DirectComPort, c.com) << c.why;
    if (*c.message) {
      // The screen holds code page 437 while the table is UTF-8, so the umlauts and the ß have to
      // be converted before searching.
      EXPECT_TRUE(Said(Utf8ToCp437(c.message))) << c.why << screen;
    }
    FreeModemSettings();
    // The devices of the FOSSIL ports are not part of the modem settings and need their own reset.
    // Port 1 would otherwise keep the telnet device of one case in the next.
    pf::FossilResetPorts();
  }
}

TEST_F(ModCfg, DirectAnswerWithTheModemSimulator) {
  ASSERT_EQ(Read("ModemDa := TRUE\r\nComPort := 1\r\nDirectLogin := TRUE\r\n"
                 "DirectPortModemSimulator := TRUE\r\nDirectBaud := 38400\r\n"),
            -1);
  // With the simulator the answer imitates a modem's connect line and takes its rate from
  // DirectBaud, here 38400, in place of the usual "DirectRing erkannt" text.
  EXPECT_EQ(DirectAnswer, "\r\nCONNECT 38400\r\n");
  // The configuration names none of the settings from here on, so these are the values the line
  // layer supplies itself.
  EXPECT_EQ(DirectRing, "222");
  EXPECT_EQ(DirectTime, "howl8");
  EXPECT_EQ(DirectChat, "753");
  EXPECT_EQ(DirectLog, " ");
  EXPECT_TRUE(DirectDCDignore);
}

TEST_F(ModCfg, FossilPortDevices) {
  // The devices are set without ModemDa, so their keys are read whether or not a modem exists. The
  // numbers leave gaps on purpose, and port 1 must stay without a device.
  ASSERT_EQ(Read("FossilPort0 := 'telnet:127.0.0.1:0'\r\nFossilPort0.ConnectBaud := 38400\r\n"
                 "FossilPort2 := 'pty:line2'\r\nFossilPort7 := 'serial:/dev/ttyUSB0'\r\n"),
            -1)
      << screen;
  EXPECT_EQ(pf::FossilPortKind(0), pf::PortKind::Telnet);
  EXPECT_EQ(pf::FossilPortKind(1), pf::PortKind::None);
  EXPECT_EQ(pf::FossilPortKind(2), pf::PortKind::Pty);
  EXPECT_EQ(pf::FossilPortKind(7), pf::PortKind::Serial);
  EXPECT_EQ(FossilPortSpec[0], "telnet:127.0.0.1:0");
  EXPECT_FALSE(FossilOpen(1));  // no driver on an empty port
  // The second reading needs a clean start: the ports of the first are dropped and the screen is
  // emptied, so the message found below must come from the unknown kind "modem:".
  pf::FossilResetPorts();
  screen.clear();
  EXPECT_EQ(Read("FossilPort0 := 'modem:/dev/ttyS0'\r\n"), 99);
  EXPECT_NE(screen.find(">>> q7Config: FossilPort0: "), std::string::npos) << screen;
}

TEST_F(ModCfg, IsdnCallRejection) {
  // Each digit of the EAZ list sets the bit with its number: '13' gives 2 + 8 = 0x000A, and '5'
  // gives 0x0020. One character that is no digit empties the whole mask. Rejection is switched on
  // just when it is wanted, the mask is not empty and the program is installed. None of these
  // failures stops the start.
  struct Case {
    const char* why;
    std::string cfg;
    bool installed;
    bool reject;
    std::uint16_t mask;
    const char* message;
  } cases[] = {
      {"on", "ISDNCallReject := TRUE\r\nISDNCallRejectEAZs := '13'\r\n", true, true, 0x000A, ""},
      {"not digits", "ISDNCallReject := TRUE\r\nISDNCallRejectEAZs := '1a'\r\n", true, false, 0,
       "ISDNCallRejectEAZs darf nur Ziffern enthalten!"},
      {"no EAZ", "ISDNCallReject := TRUE\r\n", true, false, 0, ""},
      {"off", "ISDNCallRejectEAZs := '5'\r\n", true, false, 0x0020, ""},
      {"program missing", "ISDNCallReject := TRUE\r\nISDNCallRejectEAZs := '0'\r\n", false,
       false, 0x0001, "RUFSPERR nicht installiert! Rufablehnung abgeschaltet."},
  };
  for (const auto& c : cases) {
    screen.clear();
    // A new fake for each case, since the list of calls is examined from its first entry.
    reject = pf::RejectFake{};
    reject.installed = c.installed;
    reject.on = true;  // left on by an earlier run
    EXPECT_EQ(Read(c.cfg), -1) << c.why;
    EXPECT_EQ(ISDNCallReject, c.reject) << c.why;
    EXPECT_EQ(EAZMask, c.mask) << c.why;
    // A fatal check, because the next line reads the first element. That call is expected even
    // when the program is not installed.
    ASSERT_FALSE(reject.calls.empty());
    EXPECT_EQ(reject.calls[0].ax, 0xE701) << c.why;
    // Whatever the file asks for, reading the settings has to leave the rejection switched off, so
    // the state of an earlier run does not last.
    if (c.installed) {
      EXPECT_FALSE(reject.on) << c.why;
    }
    if (*c.message) {
      EXPECT_TRUE(Said(c.message)) << c.why << screen;
    } else {
      EXPECT_EQ(screen.find("RUFSPERR"), std::string::npos) << c.why;
    }
    FreeModemSettings();
  }
}

}  // namespace
}  // namespace quor
