/*
 * Drives the file-area menu against a prepared box folder and checks the text sent to the caller,
 * the log, the globals and the files on disk. Loading fills the NeuFiles slots from the caller's
 * record in QUSER.DAT and saving writes them back; choosing an area yields the slot that the list
 * calls then work with. The dialog and the lister are reached through ProgTeilHooks, so the list
 * tests plug in their own.
 */
#include "files/q7proneu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/q7str.h"
#include "calls/q7logzeit.h"
#include "files/proneu_fixture.h"
#include "line/q7devio.h"

namespace quor::test {
namespace {

class ProneuMenuTest : public ProneuTest {
 protected:
  // User numbers start at 1, so user nr lies at byte (nr - 1) * sizeof(tBen).
  tBen Record(std::int16_t nr) { return RecordAt<tBen>(box.Read("QUSER.DAT"), static_cast<std::size_t>(nr - 1)); }
  // Overwrites exactly one record with the same number of bytes, so the other records keep their
  // offsets. The place comes from b.Nummer, so b should be a copy got from Record.
  void SetRecord(const tBen& b) {
    std::string all = box.Read("QUSER.DAT");
    all.replace(static_cast<std::size_t>(b.Nummer - 1) * sizeof b, sizeof b, Bytes(b));
    box.Write("QUSER.DAT", all);
  }
  // Counts regular files directly in the folder; subfolders are neither counted nor entered.
  std::size_t FilesIn(const std::string& rel) {
    std::size_t n = 0;
    for (const auto& f : std::filesystem::directory_iterator(box.Path(rel))) n += f.is_regular_file();
    return n;
  }
};

// Entry i of Bereiche becomes slot i + 1, so the last entry, 31, is checked in slot 32. Entries
// naming an unusable area come back as area 0, number 0, in memory and after saving also on disk.
TEST_F(ProneuMenuTest, NewFileSlotsComeFromTheUserRecordAndGoBack) {
  tBen b = Record(1);
  b.Bereiche[0] = {0, 5};
  b.Bereiche[1] = {1, 3};    // TECHNIK has a file area
  b.Bereiche[2] = {2, 4};    // PLAUDER has none: cleared
  b.Bereiche[3] = {600, 1};  // no such area: cleared
  b.Bereiche[31] = {511, 2};
  b.ListZaehler = 42;
  b.Schalter = 0x01;  // tagging off
  // A pattern in the 147 bytes from offset 877 on shows later that saving leaves this part of the
  // record alone.
  std::memset(b.res877, 0x5A, sizeof b.res877);
  SetRecord(b);
  NeuFilesLaden();
  EXPECT_EQ(NeuFiles[1].Nummer, 5);
  EXPECT_EQ(NeuFiles[2].Bereich, 1);
  EXPECT_EQ(NeuFiles[2].Nummer, 3);
  EXPECT_EQ(NeuFiles[3].Bereich, 0);
  EXPECT_EQ(NeuFiles[3].Nummer, 0);
  EXPECT_EQ(NeuFiles[4].Bereich, 0);
  EXPECT_EQ(NeuFiles[32].Nummer, 2);
  EXPECT_EQ(ListenZaehler, 42);
  EXPECT_FALSE(TaggenAn);

  // These values differ from the record, so a second read would show as 5 instead of 17.
  NeuFiles[1].Nummer = 17;
  ListenZaehler = 43;
  NeuFilesLaden();  // once per call: nothing read again
  EXPECT_EQ(NeuFiles[1].Nummer, 17);
  NeuFilesSichern();
  std::string rec = box.Read("QUSER.DAT").substr(0, sizeof(tBen));
  // Reads a 16-bit value, low byte first, straight from the raw record, so the check does not lean
  // on the struct layout.
  auto Word = [&](std::size_t off) {
    return static_cast<int>(static_cast<unsigned char>(rec[off]) | static_cast<unsigned char>(rec[off + 1]) << 8);
  };
  // Each entry takes four bytes, the area and then the number: entry 0 at 723 and 725, entry 1 at
  // 727 and 729, entry 31 at 723 + 124 = 847.
  EXPECT_EQ(Word(723), 0);
  EXPECT_EQ(Word(725), 17);
  EXPECT_EQ(Word(727), 1);
  EXPECT_EQ(Word(729), 3);
  EXPECT_EQ(Word(731), 0);  // the cleared entry
  EXPECT_EQ(Word(723 + 4 * 31), 511);
  EXPECT_EQ(static_cast<unsigned char>(rec[852]), 43);
  EXPECT_EQ(static_cast<unsigned char>(rec[874]), 0x01);
  EXPECT_EQ(Record(1).Vorname.str(), "ANNA");
  EXPECT_EQ(rec.substr(877), std::string(147, 0x5A));
  EXPECT_EQ(AktUser->Bereiche[0].LetzteDatei, 17);  // the call's copy too
  EXPECT_FALSE(NeuFilesGeladen);

  b = Record(1);
  b.ListZaehler = 1;
  SetRecord(b);
  // Saving ended the loaded state, so this second save must leave the 1 on disk although
  // ListenZaehler still holds 43.
  NeuFilesSichern();  // not loaded: nothing written
  EXPECT_EQ(Record(1).ListZaehler, 1);
}

// User 0 has no record to load from or save to, so the whole of QUSER.DAT must be byte for byte
// the same after saving.
TEST_F(ProneuMenuTest, AGuestGetsEmptySlotsARandomCounterAndTagging) {
  Login(0);
  NeuFilesLaden();
  for (int i = 1; i <= kNeuFilesSlots; ++i) EXPECT_EQ(NeuFiles[static_cast<std::size_t>(i)].Bereich, 0);
  EXPECT_GE(ListenZaehler, 1);
  EXPECT_LE(ListenZaehler, 99);
  EXPECT_TRUE(TaggenAn);
  std::string before = box.Read("QUSER.DAT");
  NeuFilesSichern();
  EXPECT_EQ(box.Read("QUSER.DAT"), before);
}

// Slot 1 belongs to area 0 and slot 32 to the personal area; slots 2 to 31 are handed to group
// areas as they are asked for.
TEST_F(ProneuMenuTest, SlotsOfAreas) {
  EXPECT_EQ(NeuFilesSlot(0), 1);
  EXPECT_EQ(NeuFilesSlot(kAreaPers), 32);
  EXPECT_EQ(NeuFilesSlot(7), 2);  // the first free entry takes the group
  EXPECT_EQ(NeuFiles[2].Bereich, 7);
  EXPECT_EQ(NeuFilesSlot(7), 2);
  // Fills slots 2 to 31 with areas 102 to 131, so no free entry is left. Area 105 then stands in
  // slot 5 and, after the next line, in slot 20 too.
  for (int i = 2; i <= 31; ++i) NeuFiles[static_cast<std::size_t>(i)].Bereich = static_cast<std::int16_t>(100 + i);
  NeuFiles[20].Bereich = 105;  // the last entry that holds it counts
  EXPECT_EQ(NeuFilesSlot(105), 20);
  EXPECT_EQ(NeuFilesSlot(200), 0);  // a 31st group area
}

TEST_F(ProneuMenuTest, ChoosingAnAreaOpensItAndForgetsNumbersBeyondItsEnd) {
  Area(0, {Entry(1), Entry(2), Entry(3)});
  NeuFilesLaden();
  // The area holds three files, so a remembered number of 57 cannot be right and must fall back to
  // 0.
  NeuFiles[1].Nummer = 57;
  int slot = PrgTeilWaehlen(0);
  EXPECT_EQ(slot, kSlotOeff);
  EXPECT_EQ(ParAnzahl(slot), 3);
  EXPECT_EQ(NeuFiles[1].Nummer, 0);
  EXPECT_EQ(NeuFilesSlotNr, 1);
  EXPECT_EQ(AktPrgPfad, BereichsPfad(0));

  // The group record is edited through the global AktGrup: read it, change it, write it back, all
  // before the area is chosen and its short text shown.
  GetGrup(3);
  AktGrup.Kurzinfo = "Spiele aller Art";
  PutGrup(3);
  port->ClearSent();
  PrgTeilWaehlen(3);
  EXPECT_EQ(AktPrgTeil, 3);
  EXPECT_NE(Sent().find("Spiele aller Art"), std::string::npos) << Sent();
  EXPECT_EQ(NeuFiles[static_cast<std::size_t>(NeuFilesSlotNr)].Bereich, 3);
}

// With PersUpload at 1 the guest is refused and area 0 stays the current one; at 0 he gets in and
// is told what he may do there.
TEST_F(ProneuMenuTest, AGuestGetsThePersonalAreaOnlyWhenHeMaySendThere) {
  Login(0);
  NeuFilesLaden();
  PrgTeilWaehlen(0);
  ProgLevel.PersUpload = 1;
  port->ClearSent();
  PrgTeilWaehlen(kAreaPers);
  EXPECT_EQ(AktPrgTeil, 0);
  EXPECT_NE(Sent().find("Der persönliche Programmteil steht Gästen nicht zur Verfügung!"_cp), std::string::npos);
  ProgLevel.PersUpload = 0;
  port->ClearSent();
  PrgTeilWaehlen(kAreaPers);
  EXPECT_EQ(AktPrgTeil, kAreaPers);
  EXPECT_NE(Sent().find("Sie können hier Programme an eingetragene Benutzer verschicken!"_cp), std::string::npos);
}

TEST_F(ProneuMenuTest, TypingAListShowsControlBytesAsQuestionMarksAndSkipsOnBreak) {
  // The literals are split because a hex escape runs on over following hex digits: "\x01B" would
  // be one character. The length of 10 counts the four control bytes and the line end. Byte 1A is
  // dropped, 01 and 1B become question marks, 7F passes.
  box.Write("L1.TXT", std::string("A\x01" "B\x1a" "C\x1b" "D\x7f\r\n", 10));
  ListeTippen("C:\\L1.TXT");
  EXPECT_EQ(Sent(), "A?BC?D\x7f\r\n");

  box.Write("L2.TXT", "eins\r\nzwei\r\n\r\ndrei\r\n");
  port->ClearSent();
  // A break already pending when typing starts skips the text up to the next empty line, so "eins"
  // and "zwei" are missing. The flag is used up by this and the list goes on.
  BreakFlag = 1;
  ListeTippen("C:\\L2.TXT");
  EXPECT_EQ(Sent(), "\r\ndrei\r\n");
  EXPECT_EQ(BreakFlag, 0);
  EXPECT_EQ(AbortFlag, 0);
}

std::uint8_t ZweiZeilen(tAuswahl& a) {
  ListZeile("Fileliste", a);
  ListZeile("", a);
  HoechsteNummer = 8;
  return kListeOk;
}
// Writes a line and still reports an empty list; that line must not reach the caller.
std::uint8_t NichtsDa(tAuswahl& a) {
  ListZeile("Fileliste", a);
  return kListeLeer;
}

TEST_F(ProneuMenuTest, AListIsWrittenToAFileTypedAndErased) {
  Area(0, {Entry(1), Entry(2)});
  tAuswahl a;
  NeuFilesLaden();
  a.Slot = static_cast<std::uint8_t>(PrgTeilWaehlen(0));
  ProgTeilHooks.auswahlDialog = nullptr;  // without a dialog nothing is listed
  FileListe(a, 'K');
  EXPECT_NE(Sent().find("Dieser Programmteil tut's noch nicht."), std::string::npos) << Sent();

  // Answers 1 in list mode and 17 in other modes, so the list goes ahead only if FileListe asks in
  // list mode.
  ProgTeilHooks.auswahlDialog = [](tAuswahl&, int mode, const Text&) { return mode == kDialogListe ? 1 : 17; };
  ProgTeilHooks.listeStarten = ZweiZeilen;
  port->ClearSent();
  FileListe(a, 'K');
  EXPECT_EQ(Sent(), "Fileliste\r\n\r\n");
  EXPECT_EQ(a.ListArt, 'K');
  EXPECT_EQ(NeuFiles[1].Nummer, 8);
  EXPECT_EQ(FilesIn("Batch"), 0u);

  ProgTeilHooks.listeStarten = NichtsDa;
  port->ClearSent();
  FileListe(a, 'A');
  EXPECT_EQ(Sent(), "Keine passenden Files\r\n");
  EXPECT_EQ(FilesIn("Batch"), 0u);
  // An empty list leaves the mark of the list before it.
  EXPECT_EQ(NeuFiles[1].Nummer, 8);
}

TEST_F(ProneuMenuTest, AListToDownloadThatCannotBePackedIsNotSent) {
  Area(0, {Entry(1), Entry(2)});
  tAuswahl a;
  NeuFilesLaden();
  a.Slot = static_cast<std::uint8_t>(PrgTeilWaehlen(0));
  // Asks for the list as a download, which has to be packed before it is sent. The failure is told
  // to the caller and logged, and the list file is gone afterwards.
  ProgTeilHooks.auswahlDialog = [](tAuswahl&, int, const Text&) { return kDialogDownload; };
  ProgTeilHooks.listeStarten = ZweiZeilen;
  AktUser->Packer = 'Z';  // the caller's packer, but no archiver program in this box
  AktUser->Protokoll = 'X';
  port->ClearSent();
  FileListe(a, 'K');
  EXPECT_NE(Sent().find(" Packer:.ZIP tuts wohl nicht.\r\n"), std::string::npos) << Sent();
  EXPECT_NE(log.find(" Packer:.ZIP tuts wohl nicht."), std::string::npos) << log;
  EXPECT_EQ(log.find("L:"), std::string::npos) << log;
  EXPECT_EQ(FilesIn("Batch"), 0u);
  EXPECT_FALSE(a.Zeigen);
}

TEST_F(ProneuMenuTest, AnEmptyAreaHasNoList) {
  Area(0, {});
  tAuswahl a;
  a.Slot = static_cast<std::uint8_t>(PrgTeilWaehlen(0));
  EXPECT_EQ(ListVorbereitung(a, 'A'), 0);
  EXPECT_EQ(Sent(), "Hier sind noch keine Programme gespeichert.\r\n");
}

TEST_F(ProneuMenuTest, ALongListToDownloadIsWarnedOf) {
  tAuswahl a;
  a.Von = 1;
  // 300 entries at 60 a minute give the 5 minutes of the warning; the key N then makes the result
  // false.
  a.Bis = 300;  // 60 detailed entries a minute at 2400 bit/s
  Keys("N");
  EXPECT_FALSE(ListeAchtung(a));
  EXPECT_NE(Sent().find("Download kann (ohne Packer) bis zu 5 Minuten dauern.\r\n"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("Wollen Sie die Fileliste downloaden: (J)a (N)ein (F)rag später nochmal?"_cp),
            std::string::npos)
      << Sent();
}

TEST_F(ProneuMenuTest, AGuestIsWarnedThatHeMayNotDownloadTheFiles) {
  Login(0);
  tAuswahl a;
  a.Bereich = kAreaPers;
  a.Bis = 1;
  Keys("N");
  EXPECT_FALSE(ListeAchtung(a));
  EXPECT_NE(Sent().find("Achtung: Sie dürfen als Gast zwar die Liste, aber keine Files downloaden."_cp),
            std::string::npos)
      << Sent();
  EXPECT_NE(log.find(" ListWarn "), std::string::npos) << log;  // LogLevel 3 holds 1
}

TEST_F(ProneuMenuTest, PersonalFilesWaitingForTheCaller) {
  // Builds an entry addressed through User[1]. Of the five below only 1 and 5 count: 2 has the top
  // bit set in the user number, 3 has status X and 4 is for user 2.
  auto An = [](std::uint16_t nr, std::uint16_t user, char status = 'V') {
    tProgFile e = Entry(nr);
    e.Status = status;
    e.User[1] = static_cast<std::int16_t>(user);
    return e;
  };
  Area(kAreaPers, {An(1, 1), An(2, 0x8001), An(3, 1, 'X'), An(4, 2), An(5, 1)});
  EXPECT_EQ(PersProgZahl(), 2);
  ProgTeilAn = false;
  EXPECT_EQ(PersProgZahl(), -2);
  // ProgTeilAn is still false here, so -1 shows that ProgTeilOk is looked at first.
  ProgTeilOk = false;
  EXPECT_EQ(PersProgZahl(), -1);
}

TEST_F(ProneuMenuTest, TheMenuRefusesWhenSwitchedOffAndOutsideTheHours) {
  // The mere presence of the file, even an empty one, locks the menu. It is removed again so that
  // the next refusal comes from the hours.
  box.Write("PROGTEIL.AUS", "");
  ProgTeilMenue();
  EXPECT_EQ(Sent(), "Der Programmteil ist momentan gesperrt - Sorry\r\n");
  std::remove(box.Path("PROGTEIL.AUS").c_str());

  LoginZeiten[10].Prog = kKlasseUser;
  Login(0);
  port->ClearSent();
  ProgTeilMenue();
  EXPECT_NE(Sent().find("Sorry, für Gäste ist der Programmteil gesperrt."_cp), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("Tageszeit der Programmteil für Sie wieder zugänglich ist."_cp), std::string::npos);
  EXPECT_NE(log.find("P- "), std::string::npos) << log;
  // A refused caller must not leave with slots loaded.
  EXPECT_FALSE(NeuFilesGeladen);
}

}  // namespace
}  // namespace quor::test
