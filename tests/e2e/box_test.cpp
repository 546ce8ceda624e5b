// The loop around the program, with a stand-in program whose exit codes we choose.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/harness.h"

namespace quor {
namespace {

TEST(BoxLoop, RunsTheEventProgramAndRestartsUntilTheLegalExit) {
  test::TempBox box;
  // First run: event 55; second run: a crash class; third run: the legal exit.
  box.Write("fakequor", "#!/bin/sh\nn=$(cat runs 2>/dev/null || echo 0)\nn=$((n+1))\necho $n > runs\n"
                        "case $n in 1) exit 55;; 2) exit 201;; *) exit 0;; esac\n");
  box.Write("events/55", "#!/bin/sh\necho event55 > event.done\n");
  chmod(box.Path("fakequor").c_str(), 0755);
  chmod(box.Path("events/55").c_str(), 0755);
  std::string cmd = "QUOR_RESTART_PAUSE=0 bash " + std::string(QUOR_SOURCE_DIR) + "/scripts/box " +
                    box.dir + " " + box.Path("fakequor");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(box.Read("runs"), "3\n");
  EXPECT_EQ(box.Read("event.done"), "event55\n");
  std::string log = box.Read("box.log");
  for (const char* line : {"exit code 55", "running events/55", "exit code 201", "exit code 0"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
}  // namespace quor
