// The sysop's overviews: the system information (free memory, the drives of the box, the call
// and message counts) and the seven user lists (promis, sysops, program accounts, deleted users,
// recent payers, long absent callers, gateway accounts).
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7usrdat.h"

namespace quor {

void SystemInfos();
void UserListen();

// One line of a user list.
Text UserListenZeile(const tBen& b);
// The records list 'P', 'S', 'D', 'L', 'Z' or 'N' (months m) selects.
bool UserListeWaehlt(char list, const tBen& b, std::uint16_t heute, std::uint16_t m);

}  // namespace quor
