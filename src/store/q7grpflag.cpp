/*
 * Looks up the group flags through one table of names with the letter in parentheses, tests flag
 * rules as data, and changes group bits in the user file. The functions that write users also
 * change AktUser, a separate record in memory, so that it agrees with the file.
 */
#include "store/q7grpflag.h"

#include "base/q7glob.h"
#include "store/q7usrdat.h"

namespace quor {

const Text GruppenFlagNamen[kGrupFlags] = {
    "(A)non",      "(R)eadOnly", "($)PaidOnly", "(O)efftl",     "(W)riteAcc",  "(K)eineMitgl",
    "(G)eheim",    "(D)efault",  "(S)ogGäste"_cp, "(M)itPrTeil", "(P)flicht",  "Pa(Y)write"};

char GrupFlagLetter(int f) {
  const Text& n = GruppenFlagNamen[f];
  std::size_t p = n.find('(');
  return p + 1 < n.size() ? n[p + 1] : ' ';
}

int GrupFlagIndex(char letter) {
  for (int f = 0; f < kGrupFlags; ++f)
    if (GrupFlagLetter(f) == letter) return f;
  return -1;
}

Text GrupFlagName(int f) {
  Text r;
  for (char c : GruppenFlagNamen[f])
    if (c != '(' && c != ')') r += c;
  return r.substr(0, 26);
}

// The third value picks the kind of rule: {gfDefault, gfOefftl, true} demands the second flag,
// {gfGeheim, gfOefftl, false} forbids it.
const tFlagRegel FlagRegeln[kFlagRegeln] = {
    {gfWriteAcc, gfOefftl, true},    {gfKeineMitgl, gfOefftl, true}, {gfSogGaeste, gfOefftl, true},
    {gfDefault, gfOefftl, true},     {gfPflicht, gfOefftl, true},    {gfGeheim, gfOefftl, false},
    {gfGeheim, gfWriteAcc, false},   {gfReadOnly, gfWriteAcc, false},
    {gfPaidOnly, gfPayWrite, false}, {gfPayWrite, gfWriteAcc, false}};
const tFlagRegel FlagWarnung = {gfReadOnly, gfPayWrite, false};

// A rule can fail only when x is set; with x clear it holds whatever y is.
bool RegelGilt(const tFlagRegel& r, const Bool8 (&flags)[kGrupFlags]) {
  bool x = flags[r.x], y = flags[r.y];
  return r.dannAuch ? !(x && !y) : !(x && y);
}

void GruppeFuerAlle(std::int16_t g, bool on, void (*tick)()) {
  ResetUser();
  while (tBen* b = NextUser()) {
    if (b->Nummer % 25 == 0 && tick != nullptr) tick();
    // Members are skipped, so switching a group off cannot take it from their reader set.
    if (b->Status == 'X' || InGrpSet(g, b->Mitglied)) continue;
    if (on)
      InclGrpSet(g, b->Leser);
    else
      ExclGrpSet(g, b->Leser);
    PutUL();
  }
  if (AktUser != nullptr && !InGrpSet(g, AktUser->Mitglied)) {
    if (on)
      InclGrpSet(g, AktUser->Leser);
    else
      ExclGrpSet(g, AktUser->Leser);
  }
}

void MitgliedMachen(std::int16_t n, std::int16_t g) {
  tBen* b = GetULD(n);
  // An unknown user number changes nothing, not even AktUser.
  if (b == nullptr) return;
  InclGrpSet(g, b->Mitglied);
  InclGrpSet(g, b->Leser);
  PutUL();
  if (AktUser != nullptr && AktUser->Nummer == n) {
    InclGrpSet(g, AktUser->Mitglied);
    InclGrpSet(g, AktUser->Leser);
  }
}

}  // namespace quor
