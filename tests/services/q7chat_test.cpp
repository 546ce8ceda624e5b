#include "services/q7chat.h"

#include <gtest/gtest.h>

#include "base/q7time.h"
#include "line/q7devio.h"
#include "platform/clock.h"
#include "services/q7info.h"

namespace quor {
namespace {

// The credit of a chat: the minutes it took go back to the caller, as far as the next event
// allows, and the hard limit counts from the call's start as the login's does.
TEST(ChatZeit, CreditAndHardLimitByTheLoginsRule) {
  const tInfoHooks saved = InfoHooks;
  InfoHooks.maxExceed = [] { return std::int16_t{5}; };
  struct Case {
    const char* what;
    std::int32_t dauer, event;  // minutes of the chat, minutes from now to the event
    std::int16_t zeit, hart;    // ZeitLimit and HartesLimit afterwards
  };
  const Case cases[] = {
      {"12 minutes, no event", 12, 2880, 72, 77},
      {"an event in 10 minutes", 12, 10, 65, 40},
      {"an event in 3 minutes: no credit", 12, 3, 60, 33},
      {"nothing chatted", 0, 2880, 60, 65},
  };
  platform::SetFakeClock(2026, 3, 2, 10, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStartTime();
    platform::AdvanceFakeClock(30LL * 60 * 1000);
    ZeitLimit = 60;
    HartesLimit = 65;
    ChatZeitGutschrift(c.dauer, c.event);
    EXPECT_EQ(ZeitLimit, c.zeit);
    EXPECT_EQ(HartesLimit, c.hart);
  }
  platform::UseRealClock();
  InfoHooks = saved;
}

TEST(ChatZeit, DurationAcrossMidnight) {
  EXPECT_EQ(ChatDauer(600, 100, 612, 100), 12);
  EXPECT_EQ(ChatDauer(1435, 100, 7, 101), 12);
}

}  // namespace
}  // namespace quor
