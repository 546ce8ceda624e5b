// The user search by name that every recipient check and automatic message runs: FindEmpfaenger
// over a user index of 16382 users, for the last user's full name, an abbreviation that walks
// every entry and a name nobody has. Each lookup is printed as a ratio to reading QUSER.IDX once
// with cat. Exit status 1 when a lookup finds the wrong user.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/dospath.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kUsers = kMaxUserIdx;
constexpr int kRounds = 200;

Text Vor(int i) { return "VOR" + std::to_string(i); }
Text Nach(int i) { return "NACHNAME" + std::to_string(i * 7919 % 100003); }

void WriteUsers(const std::string& dir) {
  bench::WriteUsers(dir, kUsers, [](int i, tBen& b) {
    b.Vorname = Vor(i);
    b.Nachname = Nach(i);
  });
}

}  // namespace

int main() {
  std::string dir =
      (fs::temp_directory_path() / ("quor-bench-findempf-" + std::to_string(std::random_device{}()))).string() + "/";
  fs::create_directories(dir);
  platform::SetBoxFolder(dir);
  UserPath = "C:\\";
  TxAssignClosed(LocalText);
  TxAssignClosed(CallLogText);
  WriteUsers(dir);
  UseUsrIdxFile = true;
  UserIndex();
  UsrDatExit(0, true);  // an orderly end writes QUSER.IDX
  UserIndex();

  std::string cmd = "cat '" + dir + "QUSER.IDX' > /dev/null";
  double cat = bench::Best(5, [&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  });
  std::printf("cat of QUSER.IDX (%ju bytes): %.3f ms\n", static_cast<std::uintmax_t>(fs::file_size(dir + "QUSER.IDX")),
              cat * 1e3);

  struct Lookup {
    const char* what;
    Text first, rest;
    std::int16_t nr;
    std::uint8_t status;
  } lookups[] = {
      {"the last user's full name", Vor(kUsers), Nach(kUsers), static_cast<std::int16_t>(kUsers), 0},
      {"a last name alone (walks every entry)", Nach(kUsers / 2), "", static_cast<std::int16_t>(kUsers / 2), 0},
      {"an abbreviation V. (walks every entry)", "V.", Nach(kUsers / 3), static_cast<std::int16_t>(kUsers / 3), 0},
      {"a name nobody has", "NIEMAND", "UNBEKANNT", 0, 1},
  };
  int wrong = 0;
  for (const Lookup& l : lookups) {
    double t = bench::Best(5, [&] {
      for (int r = 0; r < kRounds; ++r) {
        std::uint8_t status = 0;
        if (FindEmpfaenger(l.first, l.rest, status) != l.nr || status != l.status) ++wrong;
      }
    }) / kRounds;
    std::printf("%-42s %8.3f ms per lookup  %6.3fx cat of QUSER.IDX\n", l.what, t * 1e3, t / cat);
  }
  UsrDatExit(0, false);
  fs::remove_all(dir);
  if (wrong != 0) {
    std::printf("%d lookups gave the wrong user\n", wrong);
    return 1;
  }
  return 0;
}
