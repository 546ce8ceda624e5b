/*
 * Checks the text helpers with tables of input and expected result: case mapping, trimming and
 * padding, number conversion, name keys with wildcard matching, sorting by index and splitting a
 * buffer into lines. Texts are in code page 437, so literals with umlauts are converted from UTF-8
 * first, and positions count from 1 with 0 for not found. Name keys and wildcards belong together,
 * since both the pattern and the name pass through NormalizedName before WildcardMatch compares
 * them. Routines that write to the caller are caught by pointing the global CallerText at a
 * string.
 */
#include "base/q7str.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "platform/clock.h"

namespace quor {
namespace {

// Both texts are UTF-8 as typed here and are converted to code page 437 before use.
struct Case2 {
  const char* in;
  const char* out;
};

TEST(Q7StrCase, TablesMapExactlyTheListedCharacters) {
  int upChanged = 0, loChanged = 0;
  for (int c = 0; c < 256; ++c) {
    if (UpCaseChar(static_cast<unsigned char>(c)) != c) ++upChanged;
    if (LoCaseChar(static_cast<unsigned char>(c)) != c) ++loChanged;
  }
  // Raising changes the 26 plain letters and eight accented ones, but lowering only the plain
  // letters and the three umlauts. The way back is therefore incomplete: é becomes É and then
  // stays É.
  EXPECT_EQ(upChanged, 26 + 8);
  EXPECT_EQ(loChanged, 26 + 3);
  EXPECT_EQ(UpCaseStr("äöüéåçæñ"_cp), "ÄÖÜÉÅÇÆÑ"_cp);
  EXPECT_EQ(LoCaseStr("ÄÖÜÉÅÇÆÑ"_cp), "äöüÉÅÇÆÑ"_cp);
  EXPECT_EQ(UpCaseChar(Cp(U'ß')), Cp(U'ß'));
}

TEST(Q7StrCase, Texts) {
  const Case2 up[] = {{"straße", "STRAßE"}, {"Jörg-Müller 3", "JÖRG-MÜLLER 3"}};
  for (auto& c : up) EXPECT_EQ(UpCaseStr(Utf8ToCp437(c.in)), Utf8ToCp437(c.out)) << c.in;
  EXPECT_EQ(LoCaseStr("ÉCOLE"_cp), "École"_cp);
  // A capital follows any sign used here except the apostrophe: a hyphen, blank, dot or slash
  // starts a new word, but "O'neil" keeps its small n.
  const Case2 names[] = {
      {"jens-peter o'neil", "Jens-Peter O'neil"},
      {"BÄCKER", "Bäcker"},
      {"dr.med.x/y z", "Dr.Med.X/Y Z"},
      {"", ""},
  };
  for (auto& c : names) EXPECT_EQ(NameCase(Utf8ToCp437(c.in)), Utf8ToCp437(c.out)) << c.in;
  Text s = "abcdef";
  // The number is a maximum length: the text is cut to it as well as raised.
  UpCaseIn(s, 4);
  EXPECT_EQ(s, "ABCD");
}

TEST(Q7StrCase, Classes) {
  EXPECT_TRUE(IsLetter('a'));
  EXPECT_TRUE(IsLetter('Z'));
  EXPECT_FALSE(IsLetter(Cp(U'ä')));
  EXPECT_FALSE(IsLetter('1'));
  // An empty text counts as all digits, so a caller that needs a number has to check for emptiness
  // itself.
  EXPECT_TRUE(AllDigits(""));
  EXPECT_TRUE(AllDigits("0123"));
  EXPECT_FALSE(AllDigits("12a"));
  EXPECT_FALSE(AllDigits(" 1"));
}

TEST(Q7StrCut, TrimCutPad) {
  EXPECT_EQ(Trim(" \tab c\t "), "ab c");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \t"), "  a");
  Text t = "   abcdef";
  // The blanks go first and the cut to 3 comes after, otherwise nothing but blanks would be left.
  TrimLeftIn(t, 3);
  EXPECT_EQ(t, "abc");

  EXPECT_EQ(PadRight("abc", 5), "abc  ");
  EXPECT_EQ(PadRight("abc", 2), "ab");
  EXPECT_EQ(PadLeft("abc", 5), "  abc");
  // A text that is too long loses its right end here too, although the padding goes on the left.
  EXPECT_EQ(PadLeft("abcdef", 3), "abc");
  EXPECT_EQ(PadLeft("abc", 0), "");

  // Removes one character less than the number says: 5 takes four off the eleven, 1 takes none,
  // and 99 counts as 3 for "abc" and takes two.
  EXPECT_EQ(CutRight("abcdefghijk", 5), "abcdefg");
  EXPECT_EQ(CutRight("abc", 1), "abc");
  EXPECT_EQ(CutRight("abc", 99), "a");  // n beyond the length counts as the length
  EXPECT_EQ(CutRight("", 3), "");

  EXPECT_EQ(LeftStr("abc", 5), "abc");
  EXPECT_EQ(LeftStr("abc", -1), "");
  EXPECT_EQ(MidStr("abcdef", 3), "cdef");
  EXPECT_EQ(MidStr("abc", 4), "");
  EXPECT_EQ(RightStr("abcdef", 2), "ef");
  EXPECT_EQ(RightStr("ab", 5), "ab");
  EXPECT_EQ(StripParens("(S)chluß"_cp), "Schluß"_cp);
}

TEST(Q7StrCut, ReplaceAndPositions) {
  Text s = "ab-ab-ab";
  // Only the first occurrence is replaced, and a text that is not found changes nothing.
  ReplaceStr("ab", "xyz", s);
  EXPECT_EQ(s, "xyz-ab-ab");
  ReplaceStr("q", "r", s);
  EXPECT_EQ(s, "xyz-ab-ab");
  // The full result would be "0123456789-ab-ab"; the last argument cuts it to 12 characters.
  ReplaceStr("xyz", "0123456789", s, 12);
  EXPECT_EQ(s, "0123456789-a");

  EXPECT_EQ(LastPos("ab", "ab-ab-ab"), 7);
  EXPECT_EQ(LastPos("x", "abc"), 0);
  EXPECT_EQ(LastPos("abcd", "abc"), 0);
  EXPECT_EQ(PosFrom("b", "abcabc", 1), 2);
  // The result is relative to the start, so the position in the whole text is start + result - 1,
  // here 3 + 3 - 1 = 5.
  EXPECT_EQ(PosFrom("b", "abcabc", 3), 3);  // position 5, counted from 3
  EXPECT_EQ(PosFrom("a", "abcabc", 4), 1);
  EXPECT_EQ(PosFrom("x", "abcabc", 1), 0);
  EXPECT_EQ(PosFrom("a", "abc", 9), 0);
}

// Leading blanks, a sign and "$" for hex are accepted, a trailing blank is not. Text that cannot
// be read gives 0, which looks the same as a real "0". "$FFFF" is 65535 and wraps to -1 in 16
// bits.
TEST(Q7StrNumber, Conversions) {
  struct {
    const char* in;
    int16_t out;
  } cases[] = {{"0", 0},       {"123", 123},  {"  -45", -45}, {"+7", 7},     {"$7fff", 32767},
               {"$FFFF", -1},  {"-32768", -32768}, {"12a", 0},  {"", 0},       {"1 ", 0},
               {"-", 0},       {"$", 0},      {"$g", 0}};
  for (auto& c : cases) EXPECT_EQ(StrToInt(c.in), c.out) << c.in;
  // Preset to 1 so that the check below shows a failed parse storing 0 and not leaving the old
  // value.
  int32_t v = 1;
  EXPECT_FALSE(ParseNumber("99999999999", v));
  EXPECT_EQ(v, 0);
  // The digits alone exceed the largest positive 32-bit value by one, so the sign has to be taken
  // into account before the range is judged.
  EXPECT_TRUE(ParseNumber("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);

  EXPECT_EQ(IntToStr(-1234567), "-1234567");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(HexStr(255, 4), "00ff");
  // Only the lowest digits asked for are kept: 65536 is 10000 in hex, and its last four digits are
  // zeros.
  EXPECT_EQ(HexStr(65536, 4), "0000");
  EXPECT_EQ(HexStr(0xDEADBEEF, 8), "deadbeef");
  EXPECT_EQ(HexStr(5, 10), "0000000005");
  EXPECT_EQ(HexStr(5, 0), "");
  EXPECT_EQ(LMin(-3, 2), -3);
  EXPECT_EQ(LMax(-3, 2), 2);
  EXPECT_EQ(RMin(1.5, -0.5), -0.5);
}

TEST(Q7StrName, Transliteration) {
  EXPECT_EQ(DeUmlaut("Äpfel, Öl, Übel, Straße, Müll"_cp), "Aepfel, Oel, Uebel, Strasse, Muell");
  Text s = "Bär"_cp;  // the inserted letter pushes the last one out at the maximum length
  DeUmlautIn(s, 3);
  EXPECT_EQ(s, "Bae");
  s = "Büro"_cp;
  // "Büro" grows to "Buero" and is cut back to four characters, losing its last letter.
  DeUmlautIn(s, 4);
  EXPECT_EQ(s, "Buer");
}

TEST(Q7StrName, Keys) {
  // A key is in capitals with umlauts and ß written as two letters; other characters become a dot,
  // É included, except for the wildcard signs. In "a-b]c^" no set is open, so "-" and "^" turn
  // into dots while "]" stays.
  const Case2 keys[] = {
      {"Straße", "STRASSE"},
      {"Günter-Bäcker", "GUENTER.BAECKER"},
      {"von der Au", "VON.DER.AU"},
      {"École", ".COLE"},
      {"Jens-Peter O'neil", "JENS.PETER.O.NEIL"},
      {"B?CKER*", "B?CKER*"},
      {"m[a-e^]x\\*", "M[A-E^]X\\*"},
      {"[*]*[-", "[.]*[-"},  // "*" is only a member outside a set, "-" only inside
      {"a-b]c^", "A.B]C."},
  };
  for (auto& c : keys) EXPECT_EQ(NormalizedName(Utf8ToCp437(c.in)), Utf8ToCp437(c.out)) << c.in;
  Text s = "Jörg"_cp;
  NormalizeName(s, 4);
  // The cut applies to the finished key: "JOERG" is five characters long although the name had
  // four.
  EXPECT_EQ(s, "JOER");

  EXPECT_TRUE(SameName("Jörg"_cp, "joerg"));
  EXPECT_FALSE(SameName("Jörg"_cp, "Jorg"));
  // Blank and hyphen both become a dot in the key, so the two spellings agree.
  EXPECT_TRUE(SameName("Hans Maier", "HANS-MAIER"));
  EXPECT_TRUE(SameName("", ""));
}

TEST(Q7StrName, Wildcards) {
  // Some edges: an empty pattern matches nothing, not even an empty text, while "*" does match
  // that. A set needs a character to consume, a "-" at the start of a set is not a member, and a
  // backslash with nothing behind it fails.
  struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"K*R", "KAISER", true},  {"K*R", "KR", true},       {"K*R", "KAISERS", false},
      {"K?R", "KR", false},     {"K?R", "KUR", true},      {"[A-D]X", "BX", true},
      {"[^A-D]X", "BX", false}, {"[^A-D]X", "EX", true},   {"[AB-E]", "A", true},
      {"[AB-E]", "B", true},    {"[AB-E]", "D", true},     {"[AB-E]", "F", false},
      {"*", "", true},          {"*", "ABC", true},        {"", "", false},
      {"", "A", false},         {"A\\*", "A*", true},      {"A\\*", "AB", false},
      {"A\\", "A", false},      {"[-A]", "-", false},      {"[-A]", "A", true},
      {"A[BC]", "A", false},    {"ABC", "AB", false},      {"AB", "ABC", false},
      {"*B*", "ABC", true},     {"A*", "A", true},         {"A*C", "AC", true},
      {"*C", "", false},        {"M??ER", "MAIER", true},  {"M??ER", "MEIER.X", false},
  };
  for (auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  // Names and patterns meet through their keys.
  EXPECT_TRUE(WildcardMatch(NormalizedName("b?cker*"), NormalizedName("Bäcker-Müller"_cp)) == false);
  // The key of the name starts with "BAECKER", so an umlaut takes two question marks; with a
  // single one the pattern falls a letter short.
  EXPECT_TRUE(WildcardMatch(NormalizedName("b??cker*"), NormalizedName("Bäcker-Müller"_cp)));
}

TEST(Q7StrSort, MatchesStdSortOnRandomArrays) {
  // The fixed seed gives the same arrays on every run, so a failure can be repeated.
  std::mt19937 rng(4711);
  for (int size : {0, 1, 2, 3, 7, 100, 1000, 5000}) {
    // The small range fills the arrays with equal values, the large one makes them rare.
    for (int range : {3, 1000000}) {
      std::vector<int> v(static_cast<std::size_t>(size));
      for (int& x : v) x = static_cast<int>(rng() % static_cast<unsigned>(range));
      std::vector<int> expect = v;
      std::sort(expect.begin(), expect.end());
      // The sort sees indexes only and reaches the data through the two callbacks, which must work
      // on the same array. Size 0 passes an upper bound of -1, which must do nothing.
      QuickSort(
          0, size - 1, [&](int i, int j) { return v[static_cast<std::size_t>(i)] <= v[static_cast<std::size_t>(j)]; },
          [&](int i, int j) { std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(j)]); });
      EXPECT_EQ(v, expect) << size << "/" << range;
    }
  }
}

TEST(Q7StrSort, SortsOnlyTheGivenRangeAndSurvivesSortedInput) {
  std::vector<int> v = {9, 5, 4, 3, 2, 1, 0};
  auto cmp = [&](int i, int j) { return v[static_cast<std::size_t>(i)] <= v[static_cast<std::size_t>(j)]; };
  auto swp = [&](int i, int j) { std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(j)]); };
  QuickSort(1, 5, cmp, swp);
  // The 9 and the 0 lie outside the range 1 to 5 and stay in place, though both are out of order.
  EXPECT_EQ(v, (std::vector<int>{9, 1, 2, 3, 4, 5, 0}));
  // Sorted, reversed and constant arrays.
  std::vector<int> big(20000);
  auto bcmp = [&](int i, int j) { return big[static_cast<std::size_t>(i)] <= big[static_cast<std::size_t>(j)]; };
  auto bswp = [&](int i, int j) { std::swap(big[static_cast<std::size_t>(i)], big[static_cast<std::size_t>(j)]); };
  // Falls from 20000 to 1; the second sort then meets its own sorted result. Both orders are hard
  // on a quicksort that picks an end element as pivot.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<int>(big.size() - i);
  QuickSort(0, static_cast<int>(big.size()) - 1, bcmp, bswp);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
  QuickSort(0, static_cast<int>(big.size()) - 1, bcmp, bswp);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
  std::fill(big.begin(), big.end(), 7);
  QuickSort(0, static_cast<int>(big.size()) - 1, bcmp, bswp);
  // A wrong, strict compare must still keep every index inside the range.
  bool inside = true;
  // All elements are 7 at this point, so a strict compare answers false each time and gives a scan
  // no element to stop at. An index outside is noted and answered without reading the array.
  auto strict = [&](int i, int j) {
    inside = inside && i >= 0 && j >= 0 && i < 100 && j < 100;
    return i >= 0 && j >= 0 && i < 100 && j < 100 && big[static_cast<std::size_t>(i)] < big[static_cast<std::size_t>(j)];
  };
  QuickSort(0, 99, strict, bswp);
  EXPECT_TRUE(inside);
}

TEST(Q7StrLines, NextTextLine) {
  const Text eof(1, ctl::EofChar);
  // Only CR ends a line here: the LF after "eins" stays at the front of the next text, and two CRs
  // in a row give an empty line.
  Text buf = "eins\r\nzwei\r\rdrei" + eof;
  const char* p = buf.data();
  std::size_t pos = 0;
  const char* expect[] = {"eins", "\nzwei", "", "drei"};
  for (const char* e : expect) {
    EXPECT_EQ(NextTextLine(p), e);
    // The pointer form and the index form walk the same buffer side by side and have to agree at
    // each step.
    EXPECT_EQ(NextTextLine(buf, pos), e);
  }
  for (int k = 0; k < 3; ++k) {  // at the end: the end text on every call, the cursor stays
    const char* before = p;
    std::size_t beforePos = pos;
    EXPECT_EQ(NextTextLine(p), eof);
    EXPECT_EQ(NextTextLine(buf, pos), eof);
    EXPECT_EQ(p, before);
    EXPECT_EQ(pos, beforePos);
  }
}

TEST(Q7StrLines, LongLines) {
  const Text eof(1, ctl::EofChar);
  Text buf(400, 'x');
  for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<char>('a' + i % 26);
  buf += eof;
  const char* p = buf.data();
  std::size_t pos = 0;
  EXPECT_EQ(NextTextLine(p), buf.substr(0, 255));
  EXPECT_EQ(NextTextLine(buf, pos), buf.substr(0, 255));
  // A line is scanned for at most 300 characters, of which 255 are returned, and the character
  // after them is skipped as if it ended the line. The cursor thus moves to 301, and 400 - 301 =
  // 99 characters remain.
  EXPECT_EQ(p - buf.data(), 301);
  EXPECT_EQ(pos, 301u);
  EXPECT_EQ(NextTextLine(p), buf.substr(301, 99));

  // A line of exactly 300 characters before the end mark: the cursor stops on the mark.
  Text exact = Text(300, 'y') + eof;
  // The end mark sits at index 300, just where a separator would be skipped; skipping it would
  // carry the pointer form past the end of the text.
  p = exact.data();
  pos = 0;
  EXPECT_EQ(NextTextLine(p), Text(255, 'y'));
  EXPECT_EQ(NextTextLine(exact, pos), Text(255, 'y'));
  EXPECT_EQ(NextTextLine(p), eof);
  EXPECT_EQ(NextTextLine(exact, pos), eof);

  // A buffer without its end mark ends where the buffer ends.
  Text bare = "abc";
  pos = 0;
  // Only the index form is tried, because it knows the length of the buffer, while the pointer
  // form depends on the end mark.
  EXPECT_EQ(NextTextLine(bare, pos), "abc");
  EXPECT_EQ(NextTextLine(bare, pos), eof);
}

class Q7StrCaller : public ::testing::Test {
 protected:
  void SetUp() override { TxOpenMemory(CallerText, &out); }
  void TearDown() override {
    // Detaches the global device before the string it writes to is destroyed.
    TxAssignClosed(CallerText);
    platform::UseRealClock();
  }
  std::string out;
};

TEST_F(Q7StrCaller, Counts) {
  // The suffix is added for each count except 1, so 0 and -1 are plural too. It is cut to two
  // characters, as "enX" shows.
  struct {
    int32_t n;
    const char* word;
    const char* suffix;
    const char* text;
  } cases[] = {{1, "File", "s", "1 File"},     {2, "File", "s", "2 Files"}, {0, "Minute", "n", "0 Minuten"},
               {-1, "Minute", "n", "-1 Minuten"}, {3, "Nachricht", "enX", "3 Nachrichten"}};
  for (auto& c : cases) EXPECT_EQ(CountText(c.n, c.word, c.suffix), c.text);
  WriteCount(3, "Minute", "n");
  EXPECT_EQ(out, "3 Minuten");
  // The count and its blank make 2 characters, and the word is cut to 80; a count of 1 takes no
  // suffix.
  EXPECT_EQ(CountText(1, Text(100, 'w'), "s").size(), 2u + 80u);
}

TEST_F(Q7StrCaller, NotYetAndStamps) {
  TutNochNicht();
  EXPECT_EQ(out, "\r\nDieser Programmteil tut's noch nicht. Bitte etwas Geduld!\r\n\r\n");
  out.clear();

  platform::SetFakeClock(1996, 12, 23, 18, 5, 42);  // a Monday
  EXPECT_EQ(NowStamp(), " (Mo, 23.12.96 18:05)");
  platform::SetFakeClock(2000, 1, 2, 0, 0, 0);
  EXPECT_EQ(NowStamp(), " (So, 02.01.00 00:00)");

  // The time is passed as minutes since midnight, here 1087 for 18:07. The output leaves out the
  // year and ends with a blank, ready for text to follow.
  WriteMsgStamp(DayNumber(24, 12, 96), 18 * 60 + 7);
  EXPECT_EQ(out, "24.12 18:07 ");
}

// Every byte value in every place of a word of plain characters: a byte to look up is always
// marked, and a word without one has no mark at all.
TEST(Q7StrLines, BytesToLookUpMissNone) {
  for (std::uint8_t below : {std::uint8_t{0x0B}, std::uint8_t{0x20}}) {
    // Holds 0x20, the lowest value not to be looked up when the limit is 0x20, so the boundary
    // itself is covered.
    const std::uint64_t plain = 0x7E7A61415A302021ULL;  // "! 0ZAaz~" from its lowest byte
    EXPECT_EQ(BytesToLookUp(plain, below), 0u);
    for (int place = 0; place < 8; ++place)
      for (int b = 0; b < 256; ++b) {
        const int shift = place * 8;
        // Clears the byte at this place and puts b there, leaving the seven plain neighbours as
        // they were.
        const std::uint64_t w = (plain & ~(0xFFULL << shift)) | (static_cast<std::uint64_t>(b) << shift);
        const bool look = b < below || b >= 0x80;
        // The mark is the top bit of a byte. The shift binds tighter than the mask, so the byte in
        // question is brought down first and then tested.
        const bool marked = (BytesToLookUp(w, below) >> shift & 0x80) != 0;
        if (look) {
          // Only this byte is checked: extra marks on its neighbours are accepted, because a
          // marked word gets a closer look anyway. A word with nothing to look up must give
          // exactly 0.
          ASSERT_TRUE(marked) << b << " at " << place;
        } else {
          ASSERT_EQ(BytesToLookUp(w, below), 0u) << b << " at " << place;
        }
      }
  }
}

}  // namespace
}  // namespace quor
