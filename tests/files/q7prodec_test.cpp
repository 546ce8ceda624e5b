/*
 * Checks how the file component reads its configuration and data files at start: protocols, access
 * levels, switches, criteria, group areas and free disk space. Most tests hand configuration lines
 * to Start and then compare the global tables it filled; some write quor.cfg themselves and call a
 * single init routine after OpenConfig. What was reported is read from the log, the screen and,
 * after CloseConfig, from the list of requested settings.
 */
#include "files/q7prodec.h"

#include <gtest/gtest.h>

#include "files/areas_fixture.h"
#include "store/qndef.h"

namespace quor::test {
namespace {

using ProdecTest = AreaTest;

TEST_F(ProdecTest, ProtocolTableFromBuiltInsAndConfiguration) {
  Start();
  ProtokollInit();
  // Unconfigured: the six built-ins on the console and modem 1, factor 1.0; 7..10 free.
  const char* names[] = {"(X)", "(Y)", "(Z)", "(Q)Pt/Puma", "Ymodem(G)", "(H)S/Link"};
  const char keys[] = "XYZQGH";
  for (int n = 1; n <= 6; ++n) {
    const tProtokoll& p = Protokolle[n];
    EXPECT_EQ(p.Name, names[n - 1]);
    EXPECT_EQ(p.HotKey, keys[n - 1]);
    EXPECT_EQ(p.ZeitFaktor, 1.0);
    // A bit mask, bit 0 for the console and bit n for modem n, so 3 means console and modem 1.
    EXPECT_EQ(p.ModemOk, 3);
    EXPECT_TRUE(p.UpOK && p.DownOK && p.TauschOK && !p.Restricted);
    EXPECT_EQ(p.MultiOk, n != 1);
    EXPECT_EQ(p.NameMitModem, n <= 3);
  }
  for (int n = 7; n <= 10; ++n) EXPECT_TRUE(Protokolle[n].Name.empty() && Protokolle[n].HotKey == ' ');

  box.Write("quor.cfg",
            "Protokoll.1.Name := 'Xmodem'\r\n"        // no "(": cleared, keys not asked
            "Protokoll.1.UpOK := TRUE\r\n"
            "Protokoll.2.ModemOk := '2'\r\n"
            "Protokoll.3.ModemOk := '1x9'\r\n"
            "Protokoll.4.ModemOk := ''\r\n"
            "Protokoll.5.UpOK := FALSE\r\n"
            "Protokoll.6.Name := 'Link('\r\n"
            "Protokoll.7.Name := 'Kermit(K)'\r\n"
            "Protokoll.7.ZeitFaktor := 1.5\r\n");
  OpenConfig();
  ProtokollInit();
  // The key is the character after "(", so 'Link(' without one is cleared like a name with no
  // bracket. ModemOk '2' gives 4, '1x9' gives 2 because x and 9 are dropped, and an empty value
  // gives 0 and clears the protocol. TauschOK needs both directions, so protocol 5 loses it with
  // UpOK.
  struct Want {
    int n;
    const char* name;
    char key;
    std::uint8_t modems;
    bool tausch;
    double faktor;
  } want[] = {{1, "", ' ', 3, false, 0},   {2, "(Y)", 'Y', 4, true, 1.0},
              {3, "(Z)", 'Z', 2, true, 1.0}, {4, "", ' ', 0, false, 0},
              {5, "Ymodem(G)", 'G', 3, false, 1.0}, {6, "", ' ', 3, false, 0},
              {7, "Kermit(K)", 'K', 3, false, 1.5}};
  for (const Want& w : want) {
    const tProtokoll& p = Protokolle[w.n];
    EXPECT_EQ(p.Name, w.name) << w.n;
    EXPECT_EQ(p.HotKey, w.key) << w.n;
    EXPECT_EQ(p.ModemOk, w.modems) << w.n;
    EXPECT_EQ(p.TauschOK, w.tausch) << w.n;
    EXPECT_EQ(p.ZeitFaktor, w.faktor) << w.n;
  }
  EXPECT_FALSE(Protokolle[1].UpOK);
  EXPECT_TRUE(Protokolle[5].DownOK && !Protokolle[5].UpOK);
}

TEST_F(ProdecTest, AccessLevelsAreRaisedToTheGroupLevels) {
  // A level below the group level is lifted to it: in the third row the public download asks for
  // G, 0, but the group's u, 2, wins, and the personal download rises from 1 to 2. In the last row
  // Z gives 3, while S and x both give 5.
  struct Case {
    const char* cfg;
    tProgLevel want;  // GrpDown, GrpUp, OeffUp, OeffDown, PersUp, PersDown
  } cases[] = {
      {"", {0, 1, 1, 0, 1, 1}},
      {"ProgTeil.P.Download := 'G'\r\n", {0, 1, 1, 0, 1, 1}},  // guests never fetch personal files
      {"ProgTeil.\x99.Download := 'G'\r\nProgTeil.*.Download := 'u'\r\n", {2, 1, 1, 2, 1, 2}},
      {"ProgTeil.*.Upload := 'Z'\r\nProgTeil.P.Upload := 'S'\r\nProgTeil.\x99.Upload := 'x'\r\n",
       {0, 3, 5, 0, 5, 1}},
  };
  for (const Case& c : cases) {
    Start(c.cfg);
    const tProgLevel& l = ProgLevel;
    EXPECT_EQ(l.GrpDownload, c.want.GrpDownload) << c.cfg;
    EXPECT_EQ(l.GrpUpload, c.want.GrpUpload) << c.cfg;
    EXPECT_EQ(l.OeffUpload, c.want.OeffUpload) << c.cfg;
    EXPECT_EQ(l.OeffDownload, c.want.OeffDownload) << c.cfg;
    EXPECT_EQ(l.PersUpload, c.want.PersUpload) << c.cfg;
    EXPECT_EQ(l.PersDownload, c.want.PersDownload) << c.cfg;
    EXPECT_EQ(GastDownloadErlaubt(), c.want.OeffDownload == 0) << c.cfg;
  }
}

TEST_F(ProdecTest, CacheSizeIsCappedAndDroppedWithoutMemory) {
  Start("ParCacheSize := 600\r\nMinRamKBFrei := 100\r\n");
  EXPECT_EQ(ParCacheSize, 511);
  EXPECT_EQ(MinRamKBFrei, 100 * 1024);
  // One byte less than the configured minimum is enough to drop the cache to 0.
  platform::SetLargestFreeBlock(100 * 1024 - 1);
  Start("MinRamKBFrei := 100\r\n");
  EXPECT_EQ(ParCacheSize, 0);
}

TEST_F(ProdecTest, SwitchesAndABadDownloadLock) {
  Start("DownLoadSperre := 'X'\r\nLogLevel := 15\r\nProgTeil.an := FALSE\r\nProgTyp.DFUE := 7\r\n");
  EXPECT_EQ(DownLoadSperre, 'D');
  EXPECT_NE(screen.find("DownLoadSperre nicht in [DN$]"), std::string::npos) << screen;
  EXPECT_EQ(LogLevel, 15);
  EXPECT_FALSE(ProgTeilAn);
  EXPECT_EQ(ProgTypDFUE, 7);
  EXPECT_EQ(ProgTypPacker, 120);
  // Settings do not carry over: without its line ProgTeilAn is true again.
  Start("DownLoadSperre := '$'\r\n");
  EXPECT_EQ(DownLoadSperre, '$');
  EXPECT_TRUE(ProgTeilAn);
}

TEST_F(ProdecTest, CriteriaTableProgramPartsAndCheckValue) {
  box.Write("qprog.dat", SmallQprog() + KritRec(9, 1, "(N)eunte Klasse"));
  Start("LinuxProgPath := 'C:\\LX\\'\r\n");
  ASSERT_TRUE(ProgTeilOk);
  EXPECT_EQ(KriterienZahl[1], 2);
  EXPECT_EQ(KriterienZahl[2], 3);
  EXPECT_EQ(KriterienZahl[3], 1);
  EXPECT_EQ(KriterienZahl[5], 0);
  const tKriterium& zip = Kriterien[2][121];
  EXPECT_TRUE(zip.da);
  EXPECT_EQ(zip.Name, "(Z)ip");
  EXPECT_EQ(zip.Eltern, 120);
  EXPECT_FALSE(Kriterien[2][122].da);
  ASSERT_EQ(ProgTeile.Anzahl, 2);
  EXPECT_EQ(ProgTeile.Teil[1].Wert, 1);
  EXPECT_EQ(ProgTeile.Teil[1].Pfad, "C:\\QUORPROG\\DOS\\");
  EXPECT_EQ(ProgTeile.Teil[2].Pfad, "C:\\LX\\");
  EXPECT_TRUE(box.Exists("QUORPROG/DOS"));
  EXPECT_EQ(AktPrgPfad, "C:\\QUORPROG\\");

  std::string bytes = box.Read("qprog.dat");
  std::uint16_t crc = 0;
  // The expected value is the CRC over the raw file, written as a decimal number.
  Crc16Update(crc, bytes.data(), bytes.size());
  EXPECT_EQ(ProgDatPruef, std::to_string(crc));

  // Only the first 32767 bytes count; an empty file gives "0".
  std::string big(40000, 'x');
  // The file still begins with a real criteria table; only the filler behind it is changed.
  std::memcpy(big.data(), SmallQprog().data(), SmallQprog().size());
  box.Write("qprog.dat", big);
  Start();
  Text first = ProgDatPruef;
  // Index 32766 is the last byte that counts, so the value must change.
  big[32766] = 'y';
  box.Write("qprog.dat", big);
  Start();
  EXPECT_NE(ProgDatPruef, first);
  big[32767] = 'y';
  box.Write("qprog.dat", big);
  Start();
  Text same = ProgDatPruef;
  // The last byte of the file lies beyond the limit, so the value must stay.
  big[39999] = 'z';
  box.Write("qprog.dat", big);
  Start();
  EXPECT_EQ(ProgDatPruef, same);
  box.Write("qprog.dat", "");
  Start();
  EXPECT_EQ(ProgDatPruef, "0");
  // An empty criteria file is accepted, unlike a missing one.
  EXPECT_TRUE(ProgTeilOk);
}

TEST_F(ProdecTest, WithoutCriteriaFileTheComponentIsDefective) {
  // Must be cleared before Start, so that the start finds no qprog.dat.
  withQprog = false;
  Start("ProgTeilDatPath := 'C:\\DATEN\\'\r\nParCacheSize := 10\r\n");
  EXPECT_FALSE(ProgTeilOk);
  EXPECT_TRUE(NeuesLayout);
  EXPECT_TRUE(LogHas("<!> PT-Init Fehler: C:\\DATEN\\qprog.dat fehlt!")) << log;
  EXPECT_NE(local.find('\a'), std::string::npos);
  EXPECT_EQ(ParCacheSize, 256);  // not requested
  // The missing file ends the start before these settings are requested, which is why ParCacheSize
  // keeps 256 despite the configured 10.
  CloseConfig();
  EXPECT_EQ(Req().find("ParCacheSize"), std::string::npos);
  EXPECT_EQ(Req().find("ProgTeil.an"), std::string::npos);
}

TEST_F(ProdecTest, AFailedBasePathStopsThePathRequests) {
  // A plain file takes the name of the personal folder, so that folder cannot be created. The
  // paths requested before it still appear in the list, those after it do not.
  box.Write("PERS", "a file where the folder should be");
  Start("GruppenProgPath := 'C:\\G\\'\r\n");
  EXPECT_FALSE(ProgTeilOk);
  CloseConfig();
  EXPECT_NE(Req().find("; AllgProgPath := "), std::string::npos);
  EXPECT_NE(Req().find("<PersProgPath>"), std::string::npos);
  // Not requested, so reported as a line nobody asked for.
  EXPECT_EQ(Req().find("; GruppenProgPath := "), std::string::npos);
  EXPECT_NE(Req().find("Zeile: <GruppenProgPath := "), std::string::npos);
  EXPECT_EQ(Req().find("DOSProgPath"), std::string::npos);
}

TEST_F(ProdecTest, WrongVersionOfTheStateFileEndsTheStart) {
  box.Write("quor.cfg", "");
  box.Write("qprog.dat", SmallQprog());
  QuorVar.ProgVersion = 1;
  OpenConfig();
  InitVideo();
  GrploInit();
  // The steps are written out above so that only ProgInit runs inside FatalCode, which returns the
  // exit code.
  EXPECT_EQ(FatalCode([] { ProgInit(); }), 199);
  EXPECT_TRUE(LogHas("<!> PT-Init Fehler: Falsche Programmversion, konvertieren???")) << log;
}

TEST_F(ProdecTest, GroupAreasFromTheGroupsWithAFileArea) {
  // The flag says whether a group has a file area. Groups 1, 4 and 5 remain: 2 has none, and 3 is
  // left out for its "ex-" in small letters.
  groups = {GroupRec("Technik", true), GroupRec("Plaudern", false), GroupRec("ex-Alt", true),
            GroupRec("Linux Forum", true), GroupRec("EX-Gross", true)};
  // A blank in a group name is written as an underscore in its settings. GrpMsg alone gives a
  // local notice, 1; with GrpMsgLocal off it becomes 2.
  Start("Linux_Forum.GruppPath := 'C:\\LF\\'\r\nLinux_Forum.GrpMsg := TRUE\r\n"
        "Technik.GrpMsg := TRUE\r\nTechnik.GrpMsgLocal := FALSE\r\nTechnik.CD := TRUE\r\n");
  ASSERT_EQ(GrpProgTab.Anzahl, 3);
  const tGrpProg& t = GrpProgTab.Eintrag[1];
  EXPECT_EQ(t.Gruppe, 1);
  EXPECT_FALSE(t.EigenerPfad);
  EXPECT_EQ(t.Notiz, 2);
  EXPECT_TRUE(t.CD);
  EXPECT_TRUE(box.Exists("GRUPROG/TECHNIK"));
  const tGrpProg& lf = GrpProgTab.Eintrag[2];
  EXPECT_EQ(lf.Gruppe, 4);
  EXPECT_TRUE(lf.EigenerPfad);
  EXPECT_EQ(lf.Pfad, "C:\\LF\\");
  EXPECT_EQ(lf.Notiz, 1);
  EXPECT_EQ(GrpProgTab.Eintrag[3].Gruppe, 5);  // "ex-" is compared as stored
  // Group areas take the slots from 2 upwards in table order; slot 5 stays free with three of
  // them.
  EXPECT_EQ(ParSlots[2].Bereich, 1);
  EXPECT_EQ(ParSlots[3].Bereich, 4);
  EXPECT_EQ(ParSlots[5].Bereich, 0);
  EXPECT_EQ(ParSlots[kSlotPers].Bereich, kAreaPers);
}

TEST_F(ProdecTest, MinimumFreeSpacePerDrive) {
  Start();
  box.Write("quor.cfg",
            "Partitions := 'c1d'\r\nUploadSperrebeiKBfrei.C := 500\r\nUploadSperrebeiKBfrei.D := 2000\r\n"
            "UploadSperrebeiKBfrei.E := 9\r\n");
  OpenConfig();
  // Both drives report 1000 KB: enough for the 500 of C, too little for the 2000 of D.
  platform::SetDriveFreeBytes(1000 * 1024);
  PlattenplatzInit();
  // The index is the drive's place in the alphabet, so C is 3. The 1 in the partition list is no
  // drive letter and is skipped.
  EXPECT_EQ(MinFreiKB[3], 500);
  EXPECT_EQ(MinFreiKB[4], 2000);
  EXPECT_EQ(MinFreiKB[5], 0);  // not among the partitions
  EXPECT_FALSE(LogHas(">>> auf C:"));
  EXPECT_TRUE(LogHas(">>> auf D: sind nur noch 1000 KB frei!!! - es sollten aber sein:2000 KBytes!")) << log;
  CloseConfig();
  EXPECT_EQ(Req().find("UploadSperrebeiKBfrei.1"), std::string::npos);
}

}  // namespace
}  // namespace quor::test
