// The caller's menu "Informationen": the box's manuals and house rules (offered only when their
// text file is there and not empty), the login times, the sysop's local info files of the section
// "Lokale Infofiles" (also sent to exchange partners as the infos ILOKA..ILOKU) and, in a
// networked box, the net information.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

struct tInfoPunkt {
  const char* Menue;  // with the key letter in parentheses
  const char* Datei;  // InfoPath + Datei + ".INF"
  const char* Log;    // to the call log when chosen; empty: nothing
};
inline constexpr int kInfoPunkte = 11;
extern const tInfoPunkt InfoPunkte[kInfoPunkte + 1];  // [1..11]

// One local info, letters A..U at 0..20. Set up when Select is not 0; otherwise both texts are empty.
struct tLocInfo {
  Text Menue;         // at most 45
  char Select = 0;    // the key letter of the menu text
  Text Datei;         // relative to InfoPath, at most 79
  std::uint8_t Zugang = 0;  // lowest class that sees it: 0, 2, 3 or 5
};
inline constexpr int kLocalInfos = 21;
extern tLocInfo (&LocalInfos)[kLocalInfos];

void InfoMenue();
// Whether manual i (1..11) is offered: its file is looked at once per run.
bool InfoVorhanden(int i);
void NetInfoMenue();
void LokaleInfoMenue();
bool LokaleInfosDa();
void LocInfInit();
void LocInfExit(int code, bool orderly);
void LokaleInfosLesen();

}  // namespace quor
