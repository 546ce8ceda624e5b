// A message base in a temporary box: both kinds in the box folder, a fake clock, own box 7,
// memory devices for the call log and the local screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "store/q7disk.h"
#include "store/q7msgidx.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/harness.h"

namespace quor::test {

class MsgBase : public ::testing::Test {
 protected:
  TempBox box;
  std::string log, screen;

  void SetUp() override {
    platform::SetBoxFolder(box.dir);
    platform::SetFakeClock(2026, 12, 26, 10, 0, 0);
    MittPersPath = "C:\\";
    MittAllgPath = "C:\\";
    TxOpenMemory(CallLogText, &log);
    TxOpenMemory(LocalText, &screen);
    ResetStatus();
    Clean();
    OwnBoxNr = 7;
    MsgIndexMaxPers = MsgIndexMaxAllg = 0;
    MsgIdxReservePers = 1000;
    MsgIdxReserveAllg = 5000;
    UseMsgIdxFilePers = UseMsgIdxFileAllg = true;
  }
  void TearDown() override {
    Clean();
    TxAssignClosed(CallLogText);
    TxAssignClosed(LocalText);
    platform::UseRealClock();
    platform::ResetPaths();
  }
  // The module as after a fatal end: nothing written back, nothing open, nothing known.
  void Clean() {
    DiskExit(201, false);
    LastSerial[0] = LastSerial[1] = 0;
    KeepOpen = false;
    PutDataFault = nullptr;
  }
  // A new start of the program on the same files.
  void Restart() {
    Clean();
    MsgIndex();
  }

  static tPar Header(std::uint16_t day, const char* subject = "Betreff") {
    tPar p{};
    p.Art = 'A';
    p.Tag = day;
    p.Minuten = 600;
    p.Betreff = subject;
    p.Empfaenger = 3;
    return p;
  }
  static tMsgId Id(std::uint16_t serial, std::uint8_t boxNr) {
    tMsgId id;
    id.Serial = serial;
    id.Box = boxNr;
    return id;
  }
  // Stores a message with MsgEintragen; returns its number.
  static std::uint16_t Store(char kind, tPar p, const std::string& text = "Text\r") {
    p.Art = kind;
    MsgEintragen(kind, p, text.data(), static_cast<std::uint16_t>(text.size()));
    return p.Nummer;
  }
  static tPar Read(char kind, std::uint16_t n) {
    tPar* p = GetParDir(kind, 'N', n);
    EXPECT_NE(p, nullptr) << "message " << n;
    return p ? *p : tPar{};
  }
  static std::string Bytes(const tPar& p) { return std::string(reinterpret_cast<const char*>(&p), sizeof p); }
  // Moves a file's time by the given seconds (file times are kept to 2 seconds).
  void Age(const std::string& rel, int seconds) {
    auto p = box.Path(rel);
    std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(seconds));
  }
};

}  // namespace quor::test
