/*
 * Checks how the records of a file area are read and written through a cache, and how the
 * descriptions, directories and moves that belong to these records behave. A test prepares files
 * in a box, calls Start with configuration lines, opens an area with AOPD and then works with the
 * slot number it gets back. SeekPar, ReadPar and WritePar share the position and buffer of that
 * slot, so the order of calls matters. The count of reads from the file shows whether a record
 * came from the buffer. Areas are closed before their files or the configuration are exchanged
 * underneath them.
 */
#include "files/q7parcache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "files/areas_fixture.h"

namespace quor::test {
namespace {

constexpr const char* kOeffPar = "QUORPROG/Quorprog.par";

class ParCacheTest : public AreaTest {
 protected:
  // A running total, so the tests take its value first and compare differences.
  std::uint64_t Reads() const { return RecReadCount; }
  // Reads record rec of the slot.
  tProgFile At(int slot, std::int32_t rec) {
    // rec counts from 0 while Nummer counts from 1: record 4 holds the entry with number 5.
    tProgFile e;
    SeekPar(slot, rec);
    ReadPar(slot, e);
    return e;
  }
  std::string Dat(const char* rel = "QUORPROG/Quorprog.dat") const { return box.Read(rel); }
};

TEST_F(ParCacheTest, AreaFilesInTheNewAndTheOldLayout) {
  // Only groups 7 and 8 have a file area, so that group numbers and slot numbers differ.
  groups = {GroupRec("Eins", false), GroupRec("Zwei", false), GroupRec("Drei", false),
            GroupRec("Vier", false), GroupRec("Fuenf", false), GroupRec("Sechs", false),
            GroupRec("Sieben", true), GroupRec("Acht", true)};
  box.Write("DATEN/qprog.dat", SmallQprog());
  box.Write("DATEN/AllgProg.par", ParFile(3));
  box.Write("DATEN/Grup0007.par", ParFile(5));
  Start("ProgTeilDatPath := 'C:\\DATEN\\'\r\n");
  ASSERT_TRUE(ProgTeilOk && NeuesLayout);
  EXPECT_EQ(ParName(kAreaPers), "C:\\DATEN\\PersProg");
  EXPECT_EQ(ParAnzahl(AOPD(0)), 3);
  // Slots follow the order of the groups that have an area, not their numbers: group 7 is the
  // first of them and gets slot 2.
  int s7 = AOPD(7);
  EXPECT_EQ(s7, 2);
  EXPECT_EQ(ParAnzahl(s7), 5);
  EXPECT_TRUE(box.Exists("DATEN/Grup0007.dat"));  // made on the first open
  ParCacheCloseAll();

  // The record counts 4 and 6 differ from the 3 and 5 above, so they tell which file was really
  // opened.
  box.Write(kOeffPar, ParFile(4));
  box.Write("ACHT/Quorprog.par", ParFile(6));
  Start("Acht.GruppPath := 'C:\\ACHT\\'\r\n");
  ASSERT_FALSE(NeuesLayout);
  EXPECT_EQ(ParName(0), "C:\\QUORPROG\\Quorprog");
  // Group 7 has no path of its own and gets a directory named after it, while group 8 takes the
  // one from its GruppPath key.
  EXPECT_EQ(ParName(7), "C:\\GRUPROG\\SIEBEN\\Quorprog");
  EXPECT_EQ(ParName(kAreaPers), "C:\\PERS\\Quorprog");
  EXPECT_EQ(ParAnzahl(AOPD(0)), 4);
  EXPECT_EQ(ParAnzahl(AOPD(8)), 6);
  EXPECT_EQ(AOPD(0), kSlotOeff);  // open already: the same slot
}

TEST_F(ParCacheTest, AnAreaWithinTheCapacityIsReadOnceUntilAWriteOutsideTheBuffer) {
  box.Write(kOeffPar, ParFile(10));
  Start("ParCacheSize := 16\r\n");
  std::uint64_t r0 = Reads();
  int s = AOPD(0);
  // Ten records fit into the 16 slots, so opening the area loads it whole with a single read.
  EXPECT_EQ(Reads(), r0 + 1);
  EXPECT_EQ(ParCacheMode(s, kCacheFrage), kCacheAlles);
  for (std::int32_t rec : {0, 9, 3, 3, 7, 0}) EXPECT_EQ(At(s, rec).Nummer, rec + 1);
  // Replaces the record at index 4. The buffer must take the change too, or the later read, which
  // goes to no file, would return the old name.
  tProgFile e = Entry(5, "NEU.ZIP");
  ASSERT_TRUE(WritePar(s, e));
  for (std::uint16_t n = 11; n <= 16; ++n) ASSERT_TRUE(WritePar(s, Entry(n)));  // the buffer's slots
  EXPECT_EQ(At(s, 4).Name.str(), "NEU.ZIP");
  EXPECT_EQ(At(s, 15).Nummer, 16);
  EXPECT_EQ(Reads(), r0 + 1);
  EXPECT_EQ(ParCacheMode(s, kCacheFrage), kCacheAlles);
  EXPECT_EQ(ParAnzahl(s), 16);

  // The seventeenth record no longer fits into 16 slots. The area can't be held whole from here
  // on, so the mode changes and reads from the file begin again.
  ASSERT_TRUE(WritePar(s, Entry(17)));
  EXPECT_EQ(ParCacheMode(s, kCacheFrage), kCacheMitte);
  EXPECT_EQ(At(s, 16).Nummer, 17);
  EXPECT_GT(Reads(), r0 + 1);
  // Read while the slot is still open, so written records must have reached the file without a
  // close. Index 4 begins at byte 4 * 128 = 512.
  std::string disk = box.Read(kOeffPar);
  ASSERT_EQ(disk.size(), 17 * sizeof(tProgFile));
  EXPECT_EQ(disk.substr(4 * 128, 128), EntryBytes(e));
}

TEST_F(ParCacheTest, AnAppendLandsInTheSpareSlotBehindTheLastRecord) {
  box.Write(kOeffPar, ParFile(40));
  Start("ParCacheSize := 16\r\n");
  int s = AOPD(0);
  // With 16 slots and the end at index 40, the window covers 25 to 40. The append goes to index 40
  // and the read of 38 stays inside, so neither needs the file.
  EXPECT_EQ(At(s, 39).Nummer, 40);  // the window now ends one slot behind the last record
  std::uint64_t r0 = Reads();
  ASSERT_TRUE(WritePar(s, Entry(41, "ANHANG.ZIP")));
  EXPECT_EQ(ParAnzahl(s), 41);
  EXPECT_EQ(At(s, 40).Name.str(), "ANHANG.ZIP");
  EXPECT_EQ(At(s, 38).Nummer, 39);
  EXPECT_EQ(Reads(), r0);
}

TEST_F(ParCacheTest, EveryAccessPatternServesItsOwnRecordsCheaply) {
  constexpr std::int32_t kN = 65535;  // the largest area: the window clamp must not wrap
  box.Write(kOeffPar, ParFile(kN));
  Start();
  // A fixed seed keeps the random case the same in every run.
  std::mt19937 rnd(7);
  // The limits allow about one read for every 256 records in order: 65535 / 256 + 2 is 257 going
  // forward. Random access costs one read for each of the 3000 records, with 20 spare while the
  // adaptive mode finds out that a window does not pay.
  struct Case {
    const char* what;
    std::uint8_t fixMode;  // kCacheFrage: adaptive
    std::uint64_t maxReads;
    std::uint8_t endMode;
  } cases[] = {
      {"forward", kCacheFrage, kN / 256 + 2, kCacheVor},
      {"backward from the end", kCacheFrage, kN / 256 + 3, kCacheZurueck},
      {"random", kCacheFrage, 3000 + 20, kCacheDirekt},
      {"direct", kCacheDirekt, 3000 + 1, kCacheDirekt},
  };
  for (const Case& c : cases) {
    // Taken before AOPD, so the read made by opening counts against the limit as well.
    std::uint64_t r0 = Reads();
    int s = AOPD(0);
    if (c.fixMode != kCacheFrage) ParCacheMode(s, c.fixMode);
    // Mismatches are counted and reported once, since a broken window could otherwise print
    // thousands of failures.
    int bad = 0;
    std::string what = c.what;
    std::int32_t n = what == "forward" || what == "backward from the end" ? kN : 3000;
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t rec = what == "forward" ? i : what == "backward from the end" ? kN - 1 - i
                                                                                : static_cast<std::int32_t>(rnd() % kN);
      if (At(s, rec).Nummer != static_cast<std::uint16_t>(rec + 1)) ++bad;
    }
    EXPECT_EQ(bad, 0) << c.what;
    EXPECT_LE(Reads() - r0, c.maxReads) << c.what;
    EXPECT_EQ(ParCacheMode(s, kCacheFrage), c.endMode) << c.what;
    // Closing lets the next case begin with a freshly opened slot and not with the mode this one
    // ended in.
    ParClose(s);
  }
}

TEST_F(ParCacheTest, CacheModeRequests) {
  box.Write(kOeffPar, ParFile(40));
  box.Write("PERS/Quorprog.par", ParFile(3));
  Start("ParCacheSize := 16\r\n");
  int s = AOPD(0);
  EXPECT_EQ(ParCacheMode(s, kCacheFrage), kCacheVor);
  // Asking for a certain mode also switches the adaptive choice off; kCacheAdaptiv below switches
  // it on again and starts from direct access.
  EXPECT_EQ(ParCacheMode(s, kCacheZurueck), kCacheZurueck);
  EXPECT_FALSE(ParSlots[s].Adaptiv);
  EXPECT_EQ(ParCacheMode(s, kCacheAdaptiv), kCacheDirekt);
  EXPECT_TRUE(ParSlots[s].Adaptiv);
  EXPECT_EQ(ParCacheMode(s, kCacheDirekt), kCacheDirekt);
  EXPECT_EQ(At(s, 20).Nummer, 21);
  EXPECT_EQ(ParCacheMode(s, kCacheVor), kCacheVor);  // the window is read anew
  EXPECT_EQ(At(s, 21).Nummer, 22);
  int p = AOPD(kAreaPers);
  // An area that fits into the buffer stays loaded whole whatever mode is asked for, and the
  // returned value tells so. The request still ends the adaptive choice.
  EXPECT_EQ(ParCacheMode(p, kCacheVor), kCacheAlles);
  EXPECT_FALSE(ParSlots[p].Adaptiv);
  // Without a cache every record comes from the file.
  ParCacheCloseAll();
  Start("ParCacheSize := 0\r\n");
  s = AOPD(0);
  // With a size of 0 there is no buffer to manage, so a request for another mode has no effect.
  EXPECT_EQ(ParCacheMode(s, kCacheDirekt), kCacheKein);
  std::uint64_t r0 = Reads();
  int count = 0;
  // One seek is enough, because ReadPar moves the position on by one record and ParEof ends the
  // loop behind the last.
  for (SeekPar(s, 0); !ParEof(s); ++count) {
    tProgFile e;
    ReadPar(s, e);
    EXPECT_EQ(e.Nummer, count + 1);
  }
  EXPECT_EQ(count, 40);
  EXPECT_EQ(Reads() - r0, 40u);
}

TEST_F(ParCacheTest, RecordsKeepEveryByteAndNumbersAboveInt16) {
  box.Write(kOeffPar, "");
  Start();
  int s = AOPD(0);
  std::string golden(128, 0);
  // The factor 5 is odd, so the 128 values all differ, and a shifted or swapped byte anywhere in
  // the record shows up.
  for (int i = 0; i < 128; ++i) golden[i] = static_cast<char>(i * 5 + 1);
  tProgFile e;
  std::memcpy(&e, golden.data(), 128);
  e.Nummer = 40000;
  // 40000 is 0x9C40, stored low byte first behind the one status byte. It is above 32767, so a
  // signed 16-bit number on the way would turn negative.
  std::memcpy(golden.data() + 1, "\x40\x9c", 2);
  ASSERT_TRUE(WritePar(s, e));
  // The entry number alone decides the place: number 40000 goes to index 39999, and the empty file
  // grows to reach it.
  EXPECT_EQ(ParAnzahl(s), 40000);
  EXPECT_EQ(box.Read(kOeffPar).substr(39999 * 128), golden);
  tProgFile back = At(s, 39999);
  EXPECT_EQ(EntryBytes(back), golden);
  EXPECT_EQ(ParPos(s), 40000);
  tProgDoku d;
  d.Anzahl = 1;
  d.Zeilen[1] = "Zeile";
  e.Name = "GROSS.ZIP";
  savedoku(s, e, d);
  // The header line of a description carries the index counted from 0, not the entry number.
  EXPECT_EQ(Dat(), ".$GROSS.ZIP,39999\r\nZeile\r\n");
  tProgFile none = Entry(0);
  EXPECT_FALSE(WritePar(s, none));  // an entry without a number has no record
}

TEST_F(ParCacheTest, DescriptionsReadBackAsStored) {
  Start();
  int s = AOPD(0);
  tProgFile a = Entry(1, "A.ZIP"), b = Entry(2, "B.ZIP");
  tProgDoku d;
  d.Anzahl = 5;
  for (int i = 1; i <= 5; ++i) d.Zeilen[i] = "Zeile " + std::to_string(i);
  // Longer than a line may be: it comes back cut to 80 characters.
  d.Zeilen[2] = std::string(90, 'x');
  savedoku(s, a, d);
  EXPECT_EQ(a.DokuOffset, 11);  // behind ".$A.ZIP,0" CR LF
  d.Anzahl = 2;
  savedoku(s, b, d);
  tProgDoku r;
  DokuLesen(s, a.DokuOffset, r);
  ASSERT_EQ(r.Anzahl, 5);
  EXPECT_EQ(r.Zeilen[1], "Zeile 1");
  EXPECT_EQ(r.Zeilen[2], std::string(80, 'x'));
  EXPECT_EQ(r.Zeilen[5], "Zeile 5");
  // Reading goes one line beyond the five allowed, to see what ends the text. That line stays in
  // Zeilen[6] but is not counted in Anzahl.
  EXPECT_EQ(r.Zeilen[6], ".$B.ZIP,1");
  DokuLesen(s, b.DokuOffset, r);  // the last one: the end of the file ends it
  EXPECT_EQ(r.Anzahl, 2);
  // The slot is closed before the file is replaced, so that the next open works with the new
  // contents.
  ParClose(s);

  // Seven lines written by another program: a sixth line that is no terminator is not counted.
  std::string dat = ".$C.ZIP,2\r\n";
  for (int i = 1; i <= 7; ++i) dat += "L" + std::to_string(i) + "\r\n";
  dat += "\r\n";
  box.Write("QUORPROG/Quorprog.dat", dat);
  s = AOPD(0);
  DokuLesen(s, 11, r);
  EXPECT_EQ(r.Anzahl, 5);
  EXPECT_EQ(r.Zeilen[6], "L6");
  // The file ends in "L7", CR LF, CR LF, which is 6 bytes, so this offset points at the L.
  DokuLesen(s, static_cast<std::int32_t>(dat.size()) - 6, r);  // "L7", then an empty line
  EXPECT_EQ(r.Anzahl, 1);
  EXPECT_EQ(r.Zeilen[1], "L7");
}

TEST_F(ParCacheTest, FilePathFromThePathFileOrTheAreaDirectory) {
  groups = {GroupRec("Technik", true)};
  tProgPfad p1, p2;
  p1.Pfad = "C:\\EXTRA\\";
  // Path records are 68 bytes long and belong to entries by position: the first to entry 1, the
  // second, with an empty directory, to entry 2. Entry 3 lies beyond the end and falls back on the
  // directory of its program part.
  box.Write("QUORPROG/Quorprog.PTH",
            std::string(reinterpret_cast<const char*>(&p1), 68) + std::string(reinterpret_cast<const char*>(&p2), 68));
  Start();
  EXPECT_EQ(FilePfad(0, Entry(1)), "C:\\EXTRA\\");
  EXPECT_EQ(FilePfad(0, Entry(2)), "");  // a record with an empty directory still counts
  EXPECT_EQ(FilePfad(0, Entry(3, "X", 2)), "C:\\QUORPROG\\LINUX\\");
  EXPECT_EQ(FilePfad(0, Entry(3, "X", 9)), "");  // no program part with that value
  EXPECT_EQ(FilePfad(1, Entry(1)), "C:\\GRUPROG\\TECHNIK\\");
  EXPECT_EQ(FilePfad(kAreaPers, Entry(1)), "C:\\PERS\\");
}

TEST_F(ParCacheTest, DeletingUsesTheProgramPartDirectory) {
  tProgPfad p;
  p.Pfad = "C:\\EXTRA\\";
  box.Write("QUORPROG/Quorprog.PTH", std::string(reinterpret_cast<const char*>(&p), 68));
  box.Write("QUORPROG/DOS/FILE.ZIP", "dos");
  box.Write("EXTRA/FILE.ZIP", "extra");
  box.Write("QUSER.DAT", "users");
  box.Write(kOeffPar, ParFile(2));
  Start();
  int s = AOPD(0);
  tProgFile e = At(s, 0);
  // The path file would send entry 1 to EXTRA, and a file of the same name lies there. Deleting
  // must take the one in the program part directory and leave the other alone.
  EXPECT_EQ(ParLoeschen(s, e), 0);
  EXPECT_FALSE(box.Exists("QUORPROG/DOS/FILE.ZIP"));
  EXPECT_TRUE(box.Exists("EXTRA/FILE.ZIP"));
  EXPECT_EQ(box.Read(kOeffPar)[0], 'X');
  EXPECT_EQ(At(s, 0).Status, 'X');
  EXPECT_EQ(ParLoeschen(s, e), 2);  // gone already: the entry stays deleted
  // A name that steps out of the area directory would reach the user file in the box root; it has
  // to be refused.
  tProgFile evil = Entry(2, "..\\QUSER.DAT");
  EXPECT_NE(ParLoeschen(s, evil), 0);
  EXPECT_TRUE(box.Exists("QUSER.DAT"));
}

TEST_F(ParCacheTest, MovingRenamesOnOneDriveAndCopiesAcrossDrives) {
  TempBox other;
  groups = {GroupRec("Technik", true), GroupRec("Archiv", true)};
  box.Write("QUORPROG/DOS/EINS.ZIP", "eins");
  box.Write("QUORPROG/DOS/ZWEI.ZIP", "zwei");
  Start("Laufwerke := 'D=" + other.dir + "'\r\nArchiv.GruppPath := 'D:\\ARCHIV\\'\r\n");
  // Gives 0 when the file does not exist. An unchanged inode number shows that the file was
  // renamed, since a copy on the same drive would get a new one.
  auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ino_t before = inode(box.Path("QUORPROG/DOS/EINS.ZIP"));
  EXPECT_TRUE(ProgVerschieben("EINS.ZIP", 0, 1, 1));
  EXPECT_FALSE(box.Exists("QUORPROG/DOS/EINS.ZIP"));
  EXPECT_EQ(inode(box.Path("GRUPROG/TECHNIK/EINS.ZIP")), before);  // renamed

  // A rename can't cross from one drive to another, so here the contents must arrive and the
  // source must be gone.
  EXPECT_TRUE(ProgVerschieben("ZWEI.ZIP", 0, 2, 1));
  EXPECT_FALSE(box.Exists("QUORPROG/DOS/ZWEI.ZIP"));
  EXPECT_EQ(other.Read("ARCHIV/ZWEI.ZIP"), "zwei");
  EXPECT_FALSE(ProgVerschieben("FEHLT.ZIP", 0, 2, 1));
}

TEST_F(ParCacheTest, GroupAreasAddedAtRunTimeUpToThirty) {
  // 28 of the 32 groups have an area from the start and take slots 2 to 29, which leaves room for
  // two more.
  for (int i = 1; i <= 32; ++i) groups.push_back(GroupRec("G" + std::to_string(i), i <= 28));
  Start();
  ASSERT_EQ(GrpProgTab.Anzahl, 28);
  EXPECT_EQ(FatalCode([] { ParSlotSuchen(29); }), 223);  // no file-area flag
  EXPECT_TRUE(LogHas("Fataler Fehler: Unbekannte,  falsche Nummer"));
  // Set after the table was built, so each of these groups gets its slot only when it is first
  // looked up.
  for (int g = 29; g <= 31; ++g) GrupTab[g].MitPrTeil = true;
  EXPECT_EQ(AOPD(29), 30);
  EXPECT_FALSE(LogHas("Das war die letzte Gruppe mit Programmteil!!!"));
  EXPECT_TRUE(box.Exists("GRUPROG/G29"));
  EXPECT_EQ(ParSlotSuchen(30), 31);
  EXPECT_TRUE(LogHas("Das war die letzte Gruppe mit Programmteil!!!"));
  EXPECT_EQ(ParSlotSuchen(30), 31);  // known now
  // Group 31 has the flag but finds no room, which ends with 222; a group without the flag or with
  // an unknown number ends with 223.
  EXPECT_EQ(FatalCode([] { ParSlotSuchen(31); }), 222);
  EXPECT_TRUE(LogHas("FaTal: Zuviele Gruppenprogrammteile. "));
  EXPECT_EQ(FatalCode([] { ParSlotSuchen(600); }), 223);
}

TEST_F(ParCacheTest, DebugLinesOfOpenWriteAndClose) {
  Start("ProgDebug := TRUE\r\n");
  // Neither file exists yet, so this open creates both, which accounts for the two Rewrite lines
  // expected below.
  int s = AOPD(0);
  tProgFile e = Entry(1);
  WritePar(s, e);
  ParClose(s);
  for (const char* line : {"Rewrite  DAT!", "Rewrite  PAR!", "AOPD: Open: C:\\QUORPROG\\Quorprog.par ",
                           "WritePar: Closed: C:\\QUORPROG\\Quorprog.par:fm ", "WritePar: Open: ",
                           "ParCacheExit: Close: C:\\QUORPROG\\Quorprog.dat "})
    EXPECT_TRUE(LogHas(line)) << line << "\n" << log;
}

}  // namespace
}  // namespace quor::test
