/*
 * Checks the byte forms of the field types that records are built from, and the conversion between
 * code page 437 and Unicode. These bytes end up in files, so a changed value here means that
 * existing files would be read differently.
 */
#include "base/records.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace quor {
namespace {

std::array<std::uint8_t, 6> Bytes(const Real48& r) {
  std::array<std::uint8_t, 6> a{};
  std::memcpy(a.data(), r.b, 6);
  return a;
}

TEST(Real48, KnownVectors) {
  // The first byte is the exponent, with 0x81 for 1.0, and the top bit of the last byte is the
  // sign. 100 is 1.5625 times 2 to the 6th: the exponent becomes 0x87 and the fraction 0.5625
  // gives 0x48.
  struct Case {
    double v;
    std::array<std::uint8_t, 6> bytes;
  } cases[] = {
      {0.0, {0, 0, 0, 0, 0, 0}},
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {100.0, {0x87, 0, 0, 0, 0, 0x48}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Real48 r;
    r = c.v;
    EXPECT_EQ(Bytes(r), c.bytes) << c.v;
    EXPECT_EQ(r.get(), c.v);
  }
}

TEST(Real48, RoundTripsWholeCounts) {
  // The 40 significant bits hold whole numbers up to 2 to the 40th exactly, and 1e11 lies below
  // that.
  for (double v : {3.0, 12345.0, 4294967296.0, 1e11}) {
    Real48 r;
    r = v;
    EXPECT_EQ(r.get(), v);
  }
}

TEST(Records, IntegerFieldsAreLittleEndian) {
  le16 w = 0x1234;
  lei32 l = -2;
  EXPECT_EQ(w.b[0], 0x34);
  EXPECT_EQ(w.b[1], 0x12);
  EXPECT_EQ(l.b[0], 0xFE);
  EXPECT_EQ(l.b[3], 0xFF);
  EXPECT_EQ(static_cast<std::int32_t>(l), -2);
}

TEST(Records, PStrCutsAndReadsOverlongLengthAsMax) {
  PStr<5> p;
  p = "abcdefgh";
  EXPECT_EQ(p.str(), "abcde");
  // A damaged length byte must not make str() read beyond the five characters.
  p.len = 200;
  EXPECT_EQ(p.str().size(), 5u);
}

TEST(Records, SetBitsLieInByteOrder) {
  Set512 s;
  // Element k is bit k mod 8 of byte k / 8, so 511 is the top bit of byte 63.
  for (int k : {0, 7, 8, 511}) s.set(k);
  EXPECT_EQ(s.b[0], 0x81);
  EXPECT_EQ(s.b[1], 0x01);
  EXPECT_EQ(s.b[63], 0x80);
  EXPECT_TRUE(s.test(511));
  s.reset(7);
  EXPECT_EQ(s.b[0], 0x01);
}

TEST(Cp437, LiteralEncodesAtCompileTime) {
  EXPECT_EQ("(S)chluß"_cp, "(S)chlu\xE1");
  EXPECT_EQ("ÄÖÜäöü₧"_cp, "\x8E\x99\x9A\x84\x94\x81\x9E");
  static_assert(Cp(U'ß') == 0xE1);
  // The literal is split because the e would otherwise be read as part of the hex escape.
  EXPECT_EQ(Cp437ToUtf8("Gr\x94\xE1" "e"), "Größe");
  EXPECT_EQ(Utf8ToCp437("Größe"), "Gr\x94\xE1" "e");
}

TEST(Cp437, EveryCharacterHasItsOwnFormAndComesBack) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) EXPECT_TRUE(seen.insert(kCp437ToUnicode[b]).second) << b;
  for (int b = 0x20; b < 256; ++b) {
    const Text one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << b;
  }
  // The graphic forms of the control codes are written in source as the characters they show.
  EXPECT_EQ("☺♥←⌂"_cp, "\x01\x03\x1B\x7F");
}

}  // namespace
}  // namespace quor
