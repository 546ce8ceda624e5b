#include "support/configbox.h"

#include <filesystem>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/dospath.h"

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

}  // namespace quor::test
