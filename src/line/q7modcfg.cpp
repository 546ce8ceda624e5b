/*
 * Reads the modem, direct terminal and console key settings from the configuration into one state
 * block, gCfg, whose members the rest of the program sees through references. RawUnitInit drives
 * everything: it resets the block, reads the general table, creates a record per modem port and
 * then lets the other readers fill the records and tables. The order matters, because the port
 * count decides how many records exist, and the direct port is checked against ports already read.
 * Values out of range are reported and replaced, so that reading can go on.
 */
#include "line/q7modcfg.h"

#include <memory>
#include <string>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "line/q7reject.h"
#include "platform/fossil.h"

namespace quor {

namespace {

// The initial values are what stays in force when a key is not read at all, as happens to the
// port, timing and DTR settings of a box without a modem.
struct ModCfgState {
  std::unique_ptr<tModem> records[kMaxModemPorts + 1];  // owned; ModemRecs points into them
  // Indexed by modem number from 1; slot 0 stays null, and so do the slots above the configured
  // number of ports.
  tModem* ModemRecs[kMaxModemPorts + 1] = {};
  tModem* CurModem = nullptr;
  tConnect ConnectTab[kConnectCount + 1];

  bool KeinModem = true;
  std::int32_t MaxBaud = 19200;
  bool DirectLogin = false;
  bool DirectModemSim = false;
  std::int32_t DirectBaud = 19200;
  Text DirectRing, DirectLog, DirectTime, DirectChat;
  bool DirectRtsCts = false;
  bool DirectShowLogin = false, DirectDCDignore = true, DirectCallCount = true;
  std::uint16_t ModemPorts = 0;
  bool DualLine = true;
  std::uint16_t DirectPortNr = kNoDirectPort;
  std::uint16_t DirectComPort = 0;
  Text DirectAnswer;

  bool ModemPortWakeup = false;
  std::uint16_t MaxConnectWait = 60;
  bool GetCallWithDTR = false;
  std::uint16_t WaitforDCDafterConnect = 5;
  std::uint16_t RingAllowedSec = 5;
  bool UseDtrC = false, UseDtrH = true;
  std::uint16_t DtrDelay = 300;
  std::uint16_t DisconnectWait = 3;
  bool FixedBaudRate = true, SingleRing = false, CRbeforeAT = true;
  bool ModemLog = false;
  std::uint16_t WaitWithATA = 0;
  bool WatchDog = false, ImmerSpannen = false;
  std::uint16_t XonPause = 200;

  bool ConnectOhneARQ = false, ConnectMitPort = false, LogIgnored = false;

  Text ConsoleMacros[4];
};
ModCfgState gCfg;

}  // namespace

// Bound once to the members of gCfg. They stay valid when RawUnitInit assigns a new state, since
// the object itself remains and only its contents change.
tModem* (&ModemRecs)[kMaxModemPorts + 1] = gCfg.ModemRecs;
tModem*& CurModem = gCfg.CurModem;
tConnect (&ConnectTab)[kConnectCount + 1] = gCfg.ConnectTab;

bool& KeinModem = gCfg.KeinModem;
std::int32_t& MaxBaud = gCfg.MaxBaud;
bool& DirectLogin = gCfg.DirectLogin;
bool& DirectModemSim = gCfg.DirectModemSim;
std::int32_t& DirectBaud = gCfg.DirectBaud;
Text& DirectRing = gCfg.DirectRing;
Text& DirectLog = gCfg.DirectLog;
Text& DirectTime = gCfg.DirectTime;
Text& DirectChat = gCfg.DirectChat;
bool& DirectRtsCts = gCfg.DirectRtsCts;
bool& DirectShowLogin = gCfg.DirectShowLogin;
bool& DirectDCDignore = gCfg.DirectDCDignore;
bool& DirectCallCount = gCfg.DirectCallCount;
std::uint16_t& ModemPorts = gCfg.ModemPorts;
bool& DualLine = gCfg.DualLine;
std::uint16_t& DirectPortNr = gCfg.DirectPortNr;
std::uint16_t& DirectComPort = gCfg.DirectComPort;
Text& DirectAnswer = gCfg.DirectAnswer;

bool& ModemPortWakeup = gCfg.ModemPortWakeup;
std::uint16_t& MaxConnectWait = gCfg.MaxConnectWait;
bool& GetCallWithDTR = gCfg.GetCallWithDTR;
std::uint16_t& WaitforDCDafterConnect = gCfg.WaitforDCDafterConnect;
std::uint16_t& RingAllowedSec = gCfg.RingAllowedSec;
bool& UseDtrC = gCfg.UseDtrC;
bool& UseDtrH = gCfg.UseDtrH;
std::uint16_t& DtrDelay = gCfg.DtrDelay;
std::uint16_t& DisconnectWait = gCfg.DisconnectWait;
bool& FixedBaudRate = gCfg.FixedBaudRate;
bool& SingleRing = gCfg.SingleRing;
bool& CRbeforeAT = gCfg.CRbeforeAT;
bool& ModemLog = gCfg.ModemLog;
std::uint16_t& WaitWithATA = gCfg.WaitWithATA;
bool& WatchDog = gCfg.WatchDog;
bool& ImmerSpannen = gCfg.ImmerSpannen;
std::uint16_t& XonPause = gCfg.XonPause;

bool& ConnectOhneARQ = gCfg.ConnectOhneARQ;
bool& ConnectMitPort = gCfg.ConnectMitPort;
bool& LogIgnored = gCfg.LogIgnored;

Text (&ConsoleMacros)[4] = gCfg.ConsoleMacros;

namespace {

std::string N(long v) { return std::to_string(v); }
// PortKey(2, "Init1") gives "Modem2.Init1".
std::string PortKey(int i, const char* name) { return "Modem" + N(i) + "." + name; }

// A FOSSIL port number (0..7) from its key; a number beyond the ports is the configuration's
// fault, named by its key, and the default stands in until the start stops at its close.
std::uint16_t PortSetting(const std::string& key, std::uint16_t def) {
  const std::uint16_t port = ConfigWord(key, def);
  if (port < platform::kFossilPortCount) return port;
  ConfigFatal(key + " nicht in 0.." + N(platform::kFossilPortCount - 1));
  return def;
}

Text Cut(Text t, std::size_t n) {
  if (t.size() > n) t.resize(n);
  return t;
}

void Table1() {
  ConfigLabel("Modem & Ports");
  // The key asks whether a modem is there and the flag says there is none, hence the negation;
  // without the key the box runs without a modem.
  KeinModem = !ConfigBoolean("ModemDa", false);
  MaxBaud = ConfigLongint("MaxBaud", 19200);
  DirectLogin = ConfigBoolean("DirectLogin", false);
  DirectModemSim = ConfigBoolean("DirectPortModemSimulator", false);
  DirectBaud = ConfigLongint("DirectBaud", 19200);
  ConfigString(DirectRing, 40, "DirectRing", "222");
  ConfigString(DirectLog, 40, "DirectLog", " ");
  ConfigString(DirectTime, 40, "DirectTime", "howl8");
  ConfigString(DirectChat, 40, "DirectChat", "753");
  DirectRtsCts = ConfigBoolean("DirectPortRtsCts", false);
  DirectShowLogin = ConfigBoolean("DirectShowLogin", false);
  DirectDCDignore = ConfigBoolean("DirectDCDignore", true);
  DirectCallCount = ConfigBoolean("DirectCallCount", true);
  // A direct terminal needs the line layer of a modem box.
  if (KeinModem) DirectLogin = false;
}

// The direct terminal's triggers need no login and one of them copies the sysop's screen, so the
// direct port must be a local device.
void CheckDirectDevice() {
  auto kind = platform::FossilPortKind(DirectPortNr);
  if (kind == platform::PortKind::Telnet || kind == platform::PortKind::Tcp)
    ConfigFatal("FossilPort" + N(DirectPortNr) +
                ": DirectPort muß ein lokales Gerät sein (serial: oder pty:), "
                "nicht telnet: oder tcp:"_cp);
}

// Needs the modem ports, so it runs after ReadModemPorts. It reports a clash with any modem port,
// not just the first.
void DirectPortKeys() {
  const tModem& first = *ModemRecs[1];
  // The default is the other one of ports 0 and 1: modem port 0 gives 1, modem port 1 gives 0. The
  // next line does the same for COM 1 and 2: modem on COM 1 gives (1 % 2) + 1 = 2, modem on COM 2
  // gives 1.
  DirectPortNr = PortSetting("DirectPort", static_cast<std::uint16_t>((first.fossilPort + 1) % 2));
  DirectComPort = ConfigWord("DirectComPort", static_cast<std::uint16_t>(first.comPort % 2 + 1));
  // The results are collected over all ports first, so each kind of clash is reported once however
  // many ports are involved.
  bool portClash = false, comClash = false;
  for (int i = 1; i <= ModemPorts; ++i) {
    portClash |= ModemRecs[i]->fossilPort == DirectPortNr;
    comClash |= ModemRecs[i]->comPort == DirectComPort;
  }
  if (portClash) ConfigFatal("DirectPort muß ungleich ModemPort sein"_cp);
  if (comClash) ConfigFatal("DirectComPort muß ungleich ComPort sein"_cp);
  CheckDirectDevice();
}

void TimingKeys() {
  ModemPortWakeup = ConfigBoolean("ModemPortWakeup", false);
  MaxConnectWait = ConfigWord("MaxConnectWait", 60);
  GetCallWithDTR = ConfigBoolean("GetCallWithDTR", false);
  WaitforDCDafterConnect = ConfigWord("WaitforDCDafterConnect", 5);
  RingAllowedSec = ConfigWord("RingAllowedSec", 5);
}

void DtrKeys() {
  UseDtrC = ConfigBoolean("UseDtrC", false);
  UseDtrH = ConfigBoolean("UseDtrH", true);
  DtrDelay = ConfigWord("DtrDelay", 300);
  DisconnectWait = ConfigWord("DisconnectWait", 3);
  FixedBaudRate = ConfigBoolean("FixedBaudRate", true);
  SingleRing = ConfigBoolean("SingleRing", false);
  CRbeforeAT = ConfigBoolean("CRbeforeAT", true);
}

}  // namespace

// Reads a command in two stages. The common key, such as "ModemInit1", fills every existing
// record; with several ports "Modem2.Init1" may then override it for port 2, with the common value
// as its default. The member pointer lets one routine serve all command fields.
void ModemCmdSetting(Text tModem::*field, const char* name, const Text& def, std::size_t maxLen) {
  Text common;
  ConfigString(common, maxLen, std::string("Modem") + name, def);
  common = Cut(common, maxLen);
  for (int i = 1; i <= kMaxModemPorts; ++i)
    if (ModemRecs[i]) ModemRecs[i]->*field = common;
  // With a single port the numbered command keys are not looked at; the common key alone counts.
  if (ModemPorts <= 1) return;
  for (int i = 1; i <= ModemPorts; ++i) {
    Text own;
    ConfigString(own, maxLen, PortKey(i, name), common);
    ModemRecs[i]->*field = Cut(own, maxLen);
  }
}

// The same two stages for an expected modem answer: "Response_OK" for all, then
// "Modem2.Response_OK" for port 2. Texts are cut to 15 characters. Without a modem ModemPorts is
// 0, so only record 1 gets the common text.
void ModemRespSetting(int index, const char* name, const Text& def) {
  constexpr std::size_t kLen = 15;
  std::string key = std::string("Response_") + name;
  Text common;
  ConfigString(common, kLen, key, def);
  common = Cut(common, kLen);
  for (int i = 1; i <= kMaxModemPorts; ++i)
    if (ModemRecs[i]) ModemRecs[i]->responses[index] = common;
  if (ModemPorts <= 1) return;
  for (int i = 1; i <= ModemPorts; ++i) {
    Text own;
    ConfigString(own, kLen, PortKey(i, key.c_str()), common);
    ModemRecs[i]->responses[index] = Cut(own, kLen);
  }
}

void ReadModemPorts() {
  // The port numbers are required keys: strict requests make a missing one fatal.
  if (ModemPorts == 1) {
    ModemRecs[1]->fossilPort = PortSetting("ModemPort", 0);
    ConfigStrict(false);
    ModemRecs[1]->comPort = ConfigWord("ComPort", 1);
  } else {
    ConfigStrict(false);
    for (int i = 1; i <= ModemPorts; ++i) {
      // With several ports the defaults count up: modem 1 gets FOSSIL port 0 and COM 1, modem 2
      // gets FOSSIL port 1 and COM 2.
      ModemRecs[i]->fossilPort =
          PortSetting(PortKey(i, "X00Port"), static_cast<std::uint16_t>(i - 1));
      ModemRecs[i]->comPort = ConfigWord(PortKey(i, "ComPort"), static_cast<std::uint16_t>(i));
    }
  }
  // Both branches have switched strict requests off, so this turns them on again before the
  // remaining port keys are read.
  ConfigStrict(true);
  for (int i = 1; i <= ModemPorts; ++i) {
    tModem& m = *ModemRecs[i];
    m.present = true;
    m.DeAktivVorProt = ConfigBoolean(PortKey(i, "DeAktivVorProt"), true);
    m.ReInitNachProt = ConfigBoolean(PortKey(i, "ReInitNachProt"), true);
    m.RedirectOk = ConfigBoolean(PortKey(i, "RedirectOk"), true);
    // A conflict with the COM number is not fatal: the setting is switched off with a message and
    // the start goes on.
    if (m.RedirectOk && m.comPort > 4) {
      ConfigMessage(PortKey(i, "RedirectOk := FALSE gesetzt, da ComPort > 4"));
      m.RedirectOk = false;
    }
    m.RingCount = ConfigWord(PortKey(i, "RingCount"), 0);
    // Larger values are lowered to 10 without a message.
    if (m.RingCount > 10) m.RingCount = 10;
  }
}

// The defaults apply when neither the common nor the numbered key is given. They contain no "AT",
// and the last argument is the greatest length kept.
void ReadModemCommands() {
  ModemCmdSetting(&tModem::Init1, "Init1", "", 80);
  ModemCmdSetting(&tModem::Init2, "Init2", "", 80);
  ModemCmdSetting(&tModem::Exit, "Exit", "", 80);
  ModemCmdSetting(&tModem::Auflegen, "Auflegen", "M1 H", 40);
  ModemCmdSetting(&tModem::Abheben, "Abheben", "M0 H1", 40);
  ModemCmdSetting(&tModem::Annehmen, "Annehmen", "A", 20);
  ModemCmdSetting(&tModem::NoAutoCall, "NoAutoCall", "S0=0", 20);
  ModemCmdSetting(&tModem::Check, "Check", "B", 20);
  ModemCmdSetting(&tModem::Reset, "Reset", "Z", 20);
  ModemCmdSetting(&tModem::CheckS2, "CheckS2", "S2?", 20);
  ModemCmdSetting(&tModem::SetS2, "SetS2", "S2=0", 20);
  // Built by count, because a literal starting with a NUL character would be taken as an empty C
  // string.
  ModemCmdSetting(&tModem::CmdMode, "CmdMode", Text(3, '\0'), 20);
  ModemCmdSetting(&tModem::DataMode, "DataMode", "O", 20);
  ModemCmdSetting(&tModem::Status, "Status", "", 20);
}

void ReadConnectStrings() {
  // Slot 0 is a filler so that the index equals the entry number. Only entries 1 to 3 have
  // defaults; later ones start empty with baud 0.
  static const char* const kText[4] = {"", "CONNECT", "CONNECT 1200", "CONNECT 2400"};
  static const std::int32_t kBaud[4] = {0, 300, 1200, 2400};
  ConfigLabel("Connect-Strings");
  for (int n = 1; n <= kConnectCount; ++n) {
    tConnect& c = ConnectTab[n];
    c = tConnect{};
    ConfigString(c.text, 30, "ConnectString" + N(n), n <= 3 ? kText[n] : "");
    c.text = Cut(c.text, 30);
    c.baud = ConfigLongint("ConnectBaud" + N(n), n <= 3 ? kBaud[n] : 0);
    c.event = ConfigWord("ConnectEvent" + N(n), 0);
    // Valid events are 0 for none and 50 to 79. A 49 or an 80 gives a message and becomes 0, while
    // the text and the baud rate of the entry remain.
    if (c.event != 0 && (c.event < 50 || c.event > 79)) {
      ConfigMessage("illegaler ConnectEvent");
      c.event = 0;
    }
  }
  for (int n = 1; n <= kConnectCount; ++n) {
    tConnect& c = ConnectTab[n];
    // True when exactly one of the two is given. A ConnectString4 without ConnectBaud4 leaves the
    // baud rate at 0, so the whole entry is cleared, including its event.
    if (c.text.empty() != (c.baud == 0)) {
      ConfigMessage("ConnectString" + N(n) + " und -Baud gemeinsam angeben!");
      c = tConnect{};
    }
    // Set after the check above, so an entry that was just cleared counts as unused.
    c.used = !c.text.empty();
  }
}

// Clears every existing record's answers, puts fixed texts into four slots that have no key of
// their own, and then reads the configurable ones.
void ReadModemResponses() {
  for (int i = 1; i <= kMaxModemPorts; ++i) {
    if (!ModemRecs[i]) continue;
    auto& r = ModemRecs[i]->responses;
    r.fill(Text());
    r[rNumeric] = "000";
    r[rConnect] = "Connect-dummy";
    r[rEcho] = "Echo";
    r[rNoMatch] = "Bad";
  }
  ModemRespSetting(rOk, "OK", "OK");
  ModemRespSetting(rRing, "RING", "RING");
  ModemRespSetting(rNoCarrier, "NO_CARRIER", "NO CARRIER*");
  ModemRespSetting(rError, "ERROR", "ERROR*");
  ModemRespSetting(rNoDialtone, "NO_DIALTONE", "NO DIALTONE*");
  ModemRespSetting(rBusy, "BUSY", "BUSY*");
  ModemRespSetting(rNoAnswer, "NO_ANSWER", "NO ANSWER*");
  static const char* const kIgnore[9] = {"RRING", "DIALING", "RINGING", "ID=*", "", "", "", "", ""};
  // Ignore1 to Ignore9 go to nine consecutive slots from rIgnoreFirst on, so these indices have to
  // stay together in the array.
  for (int k = 0; k < 9; ++k) {
    std::string name = "Ignore" + N(k + 1);
    ModemRespSetting(rIgnoreFirst + k, name.c_str(), kIgnore[k]);
  }
}

void ReadFunctionKeys() {
  ConfigLabel("Funktionstasten");
  for (int k = 0; k < 4; ++k) {
    // The four macros belong to F5 to F8: k = 0 reads "ConsoleKey.F5", k = 3 reads
    // "ConsoleKey.F8".
    ConfigString(ConsoleMacros[k], 80, "ConsoleKey.F" + N(k + 5), "");
    ConsoleMacros[k] = Cut(ConsoleMacros[k], 80);
  }
}

// The records own the memory, so the plain pointers to them are set to null along with them.
// Numbers and flags such as ModemPorts keep their values.
void FreeModemSettings() {
  for (auto& r : gCfg.records) r.reset();
  for (auto& m : ModemRecs) m = nullptr;
  CurModem = nullptr;
  for (auto& c : ConnectTab) c = tConnect{};
  for (auto& m : ConsoleMacros) m.clear();
}

void RawUnitInit() {
  InitModule("q7raw");
  // Frees the records of an earlier run and returns every setting to its initial value before
  // anything is read.
  gCfg = ModCfgState{};
  Table1();
  // Comes after Table1 because it uses the simulator flag and the baud rate; with 19200 the answer
  // is "CONNECT 19200" between two line ends.
  if (DirectModemSim)
    DirectAnswer = "\r\nCONNECT " + N(DirectBaud) + "\r\n";
  else
    DirectAnswer = "\r\nOk, DirectRing erkannt\a\r\n";
  // Record 1 is created even without a modem, so CurModem points to a real record and the answers
  // read below have a place to go.
  gCfg.records[1] = std::make_unique<tModem>();
  ModemRecs[1] = CurModem = gCfg.records[1].get();
  if (!KeinModem) {
    ModemPorts = ConfigWord("ModemPorts", 1);
    // ConfigFatal returns to this point, so the count is set to 1 to keep the loops that follow
    // inside the record array.
    if (ModemPorts < 1 || ModemPorts > kMaxModemPorts) {
      ConfigFatal("ModemPorts nicht in 1..3");
      ModemPorts = 1;
    }
    for (int i = 2; i <= ModemPorts; ++i) {
      gCfg.records[i] = std::make_unique<tModem>();
      ModemRecs[i] = gCfg.records[i].get();
    }
    ReadModemPorts();
    // With a single port the key is not read and DualLine keeps its initial value, true.
    if (ModemPorts > 1) DualLine = ConfigBoolean("DualLine", true);
    if (DirectLogin) DirectPortKeys();
    ReadModemCommands();
    TimingKeys();
    ReadConnectStrings();
    DtrKeys();
  }
  // From here on the settings are read with or without a modem.
  ModemLog = ConfigBoolean("ModemLog", false);
  WaitWithATA = ConfigWord("WaitWithATA", 0);
  WatchDog = ConfigBoolean("WatchDog", false);
  ImmerSpannen = ConfigBoolean("ImmerSpannen", false);
  XonPause = ConfigWord("XonPause", 200);
  ConfigLabel("Modem-Antworten");
  ConnectOhneARQ = ConfigBoolean("ConnectOhneARQ", false);
  ConnectMitPort = ConfigBoolean("ConnectMitPort", false);
  LogIgnored = ConfigBoolean("LogIgnored", false);
  ReadModemResponses();
  ReadISDNSettings();
  ReadFunctionKeys();
}

}  // namespace quor
