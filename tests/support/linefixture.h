// Fixtures for the line-layer tests. CallerLineTest: every module started afresh on a temporary
// box folder (the call log and text files there), a caller on fake port 0 with carrier, the
// fake clock at 26.12.2026 10:00:00, and the end of a call recorded. LineLayerTest: the raw layer
// and modem control on fake ports with a configuration of the test's, the fake clock at noon with
// a hook on every move, the local screen and the call log in memory.
// The modules' initialisations give each test the state of a new start, whatever the test before
// it changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/fakeport.h"
#include "support/harness.h"

namespace quor::test {

// How often part stands in s, not overlapping.
int Count(const std::string& s, const std::string& part);
// A host file's bytes; empty when it is missing.
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes);

// A folder of its own under /tmp made the box folder (the root of every drive); the path has no
// trailing '/'. Reading the configuration there gives every key its default.
std::string MakeBoxFolder();
void RemoveBoxFolder(const std::string& dir);

// The terminal of a new caller: no emulation, no local echo, white on black with red titles and
// select characters.
void ResetTerminal();

// Fake port 0 opened as the caller's line (its carrier up when `carrier`, the call then running)
// without pacing, and the call's start as the call loop makes it (key trail, requests, the
// terminal of a new caller). Null when the port does not open. After ResetModules.
platform::FakePort* OpenCallerLine(bool carrier = true);
// The caller types the keys one by one, two ticks apart from tick `first` on, while the box waits
// (a key typed ahead would cut a question short); what the port sent so far is dropped.
void TypeKeys(platform::FakePort* port, const std::string& keys, int first = 2);
// What the box sent to the caller, its text device flushed.
std::string SentTo(platform::FakePort* port);

class CallerLineTest : public ::testing::Test {
 protected:
  // The last end of a call; a call ended without keep-running restarts (RestartCall).
  static inline Text reason;
  static inline int ends = 0;
  static void RecordEnde(const Text& r, std::uint8_t keep);

  std::string box;
  platform::FakePort* port = nullptr;

  void SetUp() override;
  void TearDown() override;
  // A fresh call within one test (for tables of cases).
  void Reset() {
    TearDown();
    SetUp();
  }

  // A user record of 1024 zero bytes for the test, freed at its end.
  void NewUser();
  // Each key arrives while the box waits, two ticks after the one before.
  void Keys(const std::vector<std::string>& keys);
  const std::string& Sent() const { return port->sent; }

 private:
  void* user_ = nullptr;
};

class LineLayerTest : public ::testing::Test {
 protected:
  // The last end of a call; every end restarts (RestartCall).
  static inline Text reason;
  static inline int ends = 0;
  static void RecordEnde(const Text& r, std::uint8_t keep);

  TempBox box;
  std::string screen, log;  // the local screen and the call log
  platform::FakePort* modem = nullptr;  // port 0
  std::function<void()> onTime;         // runs whenever a wait moves the fake clock

  // The first half of a start: quor.cfg with the given keys read, the program in box/prog, the
  // fake clock at noon of the date, fresh console keys, waits and exit procedures, and fake
  // port 0 installed. Further ports and port settings go between this and InitLine.
  void StartLine(const std::string& config, int year = 1996, int month = 5, int day = 10);
  // The second half: the line layer's settings, the raw layer and modem control.
  void InitLine();
  void TearDown() override;

 private:
  static void TimeHook(void* self);
};

}  // namespace quor::test
