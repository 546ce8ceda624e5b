// A box's users, groups and public messages made through the store's own procedures, for tests
// of the reading dialogues and for whole-program calls: start the modules on the box folder
// (ResetModules) first; Close puts everything on disk for another process.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor::test {

struct MsgBox {
  // Appends the account to QUSER.DAT; its number.
  static std::int16_t User(tBen b);
  // The reader set of an account record.
  static void Reads(tBen& b, std::initializer_list<std::int16_t> groups);
  // A new group with its flags (tGrupFlag); its number.
  static std::int16_t Group(const Text& name, std::initializer_list<int> flags, std::int16_t chef = -1);
  // A public message of group g written on day and minute; parent: the message it comments.
  static std::uint16_t Public(std::int16_t g, const Text& subject, const Text& text, std::int16_t author,
                              std::uint16_t day, std::uint16_t minute, std::uint16_t parent = 0);
  // The same with a reference to a message that is not in the base.
  static std::uint16_t PublicRef(std::int16_t g, const Text& subject, const Text& text, std::int16_t author,
                                 std::uint16_t day, std::uint16_t minute, tMsgId ref);
  static void Delete(std::uint16_t n);
  // Every file closed, the message indexes written.
  static void Close();
};

}  // namespace quor::test
