/*
 * Puts the program's process-wide state back to that of a start in a box folder, so that a test
 * can call its modules directly. The paths are reset and pointed at the folder first, then the
 * command line is set, and where modules are started ModulInit comes last, because it builds on
 * all of that.
 */
#include "support/configbox.h"

#include <filesystem>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "calls/q7init.h"
#include "platform/console.h"
#include "platform/ctlchan.h"
#include "platform/dospath.h"
#include "platform/waiter.h"

namespace quor::test {

void ProgramInBox(const TempBox& box, const std::string& rel) {
  std::string prog = box.dir + rel;
  std::filesystem::create_directories(std::filesystem::path(prog).parent_path());
  const char* argv[] = {prog.c_str()};
  SetCommandLine(1, argv);
}

void ConfigInBox(const TempBox& box, std::string& screen) {
  platform::ResetPaths();
  platform::SetBoxFolder(box.dir);
  ProgramInBox(box);
  TxOpenMemory(ConfigScreen, &screen);
  ConfigModul.clear();
  ConfigStrict(true);
}

void ResetModules(const std::string& dir, const std::vector<std::string>& args) {
  // Ends the folder in one '/': "/tmp/a" gives the program "/tmp/a/quor". An empty name stays
  // empty and does not turn into the root.
  std::string d = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  platform::ResetPaths();
  platform::SetBoxFolder(d);
  WriteDemoCriteria(d);
  platform::UseFakeConsole();
  platform::ClearKeys();
  platform::CtlClearKeys();
  platform::ClearWaits();
  std::string prog = d + "quor";
  std::vector<const char*> argv{prog.c_str()};
  for (const std::string& a : args) argv.push_back(a.c_str());
  SetCommandLine(static_cast<int>(argv.size()), argv.data());
  ClearExitProcs();
  ModulInit();
}

void ResetModules(const TempBox& box, const std::vector<std::string>& args) {
  ResetModules(box.dir, args);
}

}  // namespace quor::test
