// The user index at start and under load: building it for 16382 users from QUSER.DAT and from a
// current QUSER.IDX, and 10,000 lookups by name, each printed as a ratio against reading the same
// bytes with cat. The build is also timed at a quarter of the users: a linear build grows about
// fourfold. Then the first start after a migration: 2,000 clear-text passwords converted by the
// index build, against one password hashed on one core, and what that makes for 16382 users.
// Exit status 1 only when a result is wrong, never for a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/dospath.h"
#include "store/q7usrdat.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kUsers = kMaxUserIdx;
constexpr int kLookups = 10000;

using bench::Best;
using bench::Seconds;

void Report(const char* what, double t, double ref) {
  std::printf("%-40s %9.2f ms  %6.2fx cat of QUSER.DAT (%.2f ms)\n", what, t * 1e3, t / ref, ref * 1e3);
}

Text Vor(int i) { return "VOR" + std::to_string(i); }
Text Nach(int i) { return "NACHNAME" + std::to_string(i * 7919 % 100003); }

void WriteUsers(const std::string& dir, int n, bool clearText = false) {
  bench::WriteUsers(dir, n, [clearText](int i, tBen& b) {
    b.Vorname = Vor(i);
    b.Nachname = Nach(i);
    b.PassSchema = clearText ? 0 : 1;  // 1: hashed already, the build does no password work
    if (clearText) b.Password = "PW" + std::to_string(i % 100000);
  });
  fs::remove(dir + "QUSER.IDX");
}

double CatTime(const std::string& dir) {
  std::string cmd = "cat '" + dir + "QUSER.DAT' > /dev/null";
  return Best(5, [&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  });
}

double BuildTime() {
  UseUsrIdxFile = false;
  return Best(5, [] {
    UsrDatExit(0, false);
    UserIndex();
  });
}

}  // namespace

int main() {
  std::string dir = (fs::temp_directory_path() / ("quor-bench-users-" + std::to_string(std::random_device{}()))).string() + "/";
  fs::create_directories(dir);
  platform::SetBoxFolder(dir);
  UserPath = "C:\\";
  TxAssignClosed(LocalText);
  TxAssignClosed(CallLogText);

  WriteUsers(dir, kUsers / 4);
  double quarter = BuildTime();

  WriteUsers(dir, kUsers);
  double cat = CatTime(dir);
  double build = BuildTime();
  Report("index from QUSER.DAT, 16382 users", build, cat);

  UseUsrIdxFile = true;
  UserIndex();
  UsrDatExit(0, true);  // an orderly end writes QUSER.IDX
  double fromIdx = Best(5, [] {
    UserIndex();
    UsrDatExit(0, false);
  });
  Report("index from QUSER.IDX, 16382 users", fromIdx, cat);

  UserIndex();
  std::mt19937 rng(7);
  std::vector<int> pick(kLookups);
  for (int& p : pick) p = 1 + static_cast<int>(rng() % kUsers);
  std::vector<std::pair<Text, Text>> names;
  for (int p : pick) names.emplace_back(Vor(p), Nach(p));
  int wrong = 0;
  double look = Best(5, [&] {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (UserNummer(names[i].first, names[i].second) != pick[i]) ++wrong;
  });
  Report("10,000 lookups by name", look, cat);
  UsrDatExit(0, false);

  double growth = build / quarter;
  std::printf("%-40s %9.2f    (linear: about 4)\n", "build growth from 4095 to 16382 users", growth);

  // The password conversion of a first start after a migration.
  constexpr int kConvert = 2000;
  tBen one{};
  double single = Best(5, [&] { PasswordSetzen(one, "PW1"); });
  WriteUsers(dir, kConvert, true);
  UseUsrIdxFile = false;
  UsrDatExit(0, false);
  double convert = Seconds([] { UserIndex(); });
  UsrDatExit(0, false);
  tBen* last = GetULD(kConvert);
  bool converted = last && last->PassSchema == 1 && PasswordPruefen(*last, "PW" + std::to_string(kConvert));
  CloseUser();
  std::printf("%-40s %9.2f s   %6.2f ms each, %.2fx faster than one core (%.2f ms each)\n",
              "converting 2000 clear-text passwords", convert, convert / kConvert * 1e3,
              single * kConvert / convert, single * 1e3);
  std::printf("%-40s %9.2f s   (one core: %.0f s)\n", "  at that rate, 16382 users", convert / kConvert * kUsers,
              single * kUsers);
  fs::remove_all(dir);
  if (wrong != 0) std::printf("%d lookups found the wrong user\n", wrong);
  if (!converted) std::printf("the last record was not converted\n");
  return wrong == 0 && converted ? 0 : 1;
}
