// The two message menus of the main menu: writing ("Mitteilungen eingeben", with the caller's
// own-message functions) and reading ("Mitteilungen abrufen"). Beside them the start question of
// the comment-chain reading, the keyword list of the public messages, the sayings of
// FORTUNES.TXT, the title of the caller's mailbox and the list of the caller's own messages since
// a date, to look at or to delete one by one.
#pragma once

#include <cstdint>

namespace quor {

// What the menus need of the call handling above it, installed there: the sayings counter of the
// call. Until then the module counts on its own. The draw of a saying (0..n-1) is a test seam.
struct tLesenHooks {
  std::int16_t& (*spruchZaehler)() = nullptr;  // nullptr: the module's own counter
  std::uint32_t (*zufall)(std::uint32_t n) = nullptr;  // nullptr: a uniform draw
};
extern tLesenHooks& LesenHooks;

void MittHinterl();
void MittAbruf();
void WoBeginnen();
void Stichwortliste();
void BloedeSprueche();
void FachTitel();
// mode 0: delete, 1: information.
void MittStat(std::uint8_t mode);

// The module initialisation: its state and that of the personal messages afresh.
void LesenInit();

}  // namespace quor
