// The message index: per kind ("P", "A") the message id of every message number and the first
// message of each of the last days, so that an id or the messages since a day are found without
// reading the headers. Built once at start from MSG-PERS.IDX / MSG-ALLG.IDX when that file is
// current, otherwise from the headers; grown with every stored message; written back after an
// orderly end only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

// Most entries of one kind: every message number a kind can have, so that a full base keeps its
// index (files of at most 65523 entries, as older versions wrote them, read the same).
inline constexpr std::uint16_t kMsgIdxMax = kMaxMsgNummer;
inline constexpr int kDayTabFirst = -365;          // the day table covers base - 365 ..
inline constexpr int kDayTabLast = 1;              // .. base + 1
inline constexpr int kDayTabSlots = kDayTabLast - kDayTabFirst + 1;  // 367

struct tMsgIdx {
  bool built = false;
  bool valid = false;                // an index that is not valid is neither used nor written
  std::uint16_t capacity = 0;        // grows with the base unless set by MsgIndexMax...
  bool fixedCapacity = false;
  std::uint16_t count = 0;
  std::vector<tMsgId> entries;       // entries[n - 1]: message n; zero when deleted on entry
  std::uint16_t base = 0;            // the day of slot 0
  std::uint16_t dayTab[kDayTabSlots]{};  // slot d - kDayTabFirst: first message of day base + d
  // Beside the entries: id key -> highest message number with that id (open addressing).
  std::vector<std::uint32_t> idKeys;     // key + 1, 0 = empty
  std::vector<std::uint16_t> idNumbers;
  bool overflowReported = false;
};

// Index [0] personal, [1] public.
extern tMsgIdx (&MsgIdx)[2];

// The keys (section "Msg- und User-Index"), requested by MsgIdxConfig, which first resets the
// whole state of the module.
extern std::uint16_t &MsgIndexMaxPers, &MsgIndexMaxAllg;
extern std::uint16_t &MsgIdxReservePers, &MsgIdxReserveAllg;
extern bool &UseMsgIdxFilePers, &UseMsgIdxFileAllg;
void MsgIdxConfig();

// The index file of a kind.
Text MsgIdxFileName(char kind);
// The index file is current: not older than both message files of the kind and exactly
// 3 x (headers) + 736 bytes long.
bool MsgIdxFileCurrent(char kind);

// Builds both indexes, P first (once, at start).
void MsgIndex();
// Enters a new message (by PutData and by the build).
void MsgIdxAdd(char kind, const tPar& rec);
// The highest message number whose entry is the id; 0 when none. Only for a valid index.
std::uint16_t MsgIdxFind(char kind, const tMsgId& id);
// The first message of day `day` or of a later day up to base + 1, from the day table; 0 when
// none. The table is first brought to today when the day has changed. False when the day lies
// outside the table or the index is not usable.
bool MsgIdxDaySearch(char kind, std::uint16_t day, std::uint16_t& number);
// Rebuilds the day table of the kind from the headers' days, with today as its base.
void MsgIdxRebuildDays(char kind);

// Writes the index files back (only after an orderly end) and frees the indexes.
void MsgIdxExit(bool orderly);
// Frees both indexes (built false).
void MsgIdxClear();

}  // namespace quor
