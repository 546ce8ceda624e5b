#include "calls/q7init.h"

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "calls/q7call.h"
#include "calls/q7ende.h"
#include "calls/q7event.h"
#include "calls/q7gruss.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7neulog.h"
#include "calls/q7user.h"
#include "calls/q7utilg.h"
#include "exchange/q7taucmd.h"
#include "exchange/q7taugrp.h"
#include "exchange/q7tauusr.h"
#include "exchange/q7tauexp.h"
#include "exchange/q7tauimp.h"
#include "exchange/q7tauinf.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausaug.h"
#include "exchange/q7tausch.h"
#include "exchange/q7tauupl.h"
#include "exchange/q7zaehl.h"
#include "files/q7front.h"
#include "files/q7packer.h"
#include "files/q7parcache.h"
#include "files/q7prarch.h"
#include "files/q7prodec.h"
#include "files/q7proneu.h"
#include "files/q7prlist.h"
#include "files/q7prload.h"
#include "files/q7prtagg.h"
#include "files/q7prot.h"
#include "files/q7prwahl.h"
#include "line/q7devio.h"
#include "line/q7exec.h"
#include "line/q7fossil.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7reject.h"
#include "line/q7term.h"
#include "messages/q7abruf.h"
#include "messages/q7anzeig.h"
#include "messages/q7empf.h"
#include "messages/q7lesen.h"
#include "messages/q7grpvrw.h"
#include "messages/q7msgein.h"
#include "messages/q7pers.h"
#include "messages/q7utilt.h"
#include "services/q7dienst.h"
#include "services/q7bericht.h"
#include "services/q7locinf.h"
#include "services/q7meter.h"
#include "line/q7text.h"
#include "services/q7sysop.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "services/q7chat.h"
#include "services/q7info.h"
#include "platform/dospath.h"
#include "services/q7usred.h"
#include "services/q7usrlis.h"

namespace quor {

namespace {

// The drive roots of the box are a setting of the configuration, read right after it is loaded.
void ConfigStart() {
  OpenConfig();
  ConfigDrives();
}
// The user file's module follows the message base's in one slot.
void DiskStart() {
  DiskInit();
  InitUsrDat();
}
// The message entry, with the caller's name and the newcomers' lock.
void MsgEinStart() {
  MsgEinInit();
  MsgEinHooks.aktUserName = [] { return AktUserName; };
  MsgEinHooks.neulingSperre = NeulingSperre;
}
// The dialogue utilities, the message display, the public reading, the message entry and the
// login-time table in their slot; the call handling hands the caller's rights and his last call
// down to them.
void UtiltStart() {
  UtiltInit();
  LoginZeitenLesen();
  DialogHooks.istSysop = [] { return IstSysop; };
  DialogHooks.nurZahler = NurZahler;
  DialogHooks.benutzerName = BenutzerName;
  DialogHooks.aktUserNr = [] { return AktUserNr; };
  DialogHooks.nurEingetragene = NurEingetragene;
  DialogHooks.neuSeit = [](std::int16_t& tag, std::int16_t& minuten) {
    tag = NeuSeitTag;
    minuten = NeuSeitZeit;
  };
  DialogHooks.editorName = [] { return EditorName; };
  AnzeigInit();
  AbrufInit();
  MsgEinStart();
}
// The login's slot also starts the registration, the greeting with the time limit and the end of call, which
// installs the end-of-call procedure.
void UserStart() {
  UserUnitInit();
  NeuLoginUnitInit();
  GrussUnitInit();
  EndeUnitInit();
}

// The user services learn the caller's rights and reach the call handling's dialogues; the local
// info files are read in their slot, the statistics free their buffers after every call.
void LocInfStart() {
  DienstInit();
  DienstHooks.benutzerDatenEditor = BenutzerDatenEditor;
  DienstHooks.aktUserNr = [] { return AktUserNr; };
  DienstHooks.aktUserName = [] { return AktUserName; };
  DienstHooks.istSysop = [] { return IstSysop; };
  DienstHooks.userKlasse = UserKlasse;
  DienstHooks.beitragsLevel = [] { return BeitragsLevel; };
  DienstHooks.frontendAnzahl = [] { return FrontendHooks.anzahl(); };
  DienstHooks.frontendDownload = [](char prot) { return FrontendHooks.download(prot); };
  DienstHooks.frontendProt = [] { return FrontendHooks.prot(); };
  DienstHooks.logInZeitenListe = LogInZeitenListe;
  LocInfInit();
}
void MeterUnitStart() {
  MeterInit();
  AddNachAnruf(MeterExit);
}

// The user classes' slot also chains the crash report, with what it needs of the line and the
// call loop, and the last resort for ends that never reach main's catch.
void UtilgStart() {
  InitUtilg();
  CrashHooks.programmKennung = &ProgrammKennung;
  CrashHooks.keyTrail = &KeyTrail;
  CrashHooks.startVerzeichnis = &StartVerzeichnis;
  CrashHooks.anruferLiest = [] { return OnLine == CarrierOk; };
  CrashHooks.aufgelegt = [] { Aufgelegt = true; };
  CrashHooks.offLine = [] { OnLine = false; };
  CrashHooks.ton = LocalBeep;
  CrashHooks.modemNr = [] { return static_cast<int>(ModemNr); };
  CrashHooks.modemCount = [] { return static_cast<int>(ModemPorts); };
  CrashHooks.hangUpAll = HangUpAll;
  CrashHooks.offHookAll = OffHookAll;
  AddExitProc(CrashReport);
  InstallCrashHandlers(platform::MapPath(LogPath + "QCall.Log"));
}

// The external programs and the chat, with what they need of the call handling; extern.cfg for
// the archivers.
void InfoStart() {
  InfoHooks.aktUserNr = [] { return AktUserNr; };
  InfoHooks.istSysop = [] { return IstSysop; };
  InfoHooks.istZahler = IstZahler;
  InfoHooks.userKlasse = [] { return static_cast<std::uint8_t>(UserKlasse()); };
  InfoHooks.benutzerName = BenutzerName;
  InfoHooks.inSprechstunde = InSprechstunde;
  InfoHooks.sprechStart = [] { return SprechStart; };
  InfoHooks.sprechEnde = [] { return SprechEnde; };
  InfoHooks.promiDarfChatten = [] { return PromiDarfChatten; };
  InfoHooks.maxExceed = [] { return MaxExceed; };
  InfoHooks.minutenBisEvent = MinutenBisEvent;
  InfoHooks.eventAusloesen = EventAusloesen;
  InfoInit();
}
// The input module's start clears the chat's flags of the line layer: the configured one again.
void TextStart() {
  TextUnitInit();
  GarKeinChat = GarKeinChatEingestellt();
}
// The archivers write extern.cfg before they run.
void PackerStart() {
  PackerInit();
  ExternCfgSchreiben = WriteExternCfg;
}

// The front-end packages behind the registration's and the help menu's offer.
void FrontStart() {
  FrontInit();
  FrontendHooks.anzahl = [] { return FrontendAnzahl; };
  FrontendHooks.download = FrontendDownload;
  FrontendHooks.prot = [] { return FrontendProt; };
}

// The heap debugger, when the program has it.
void HeapDebugSlot() {
  if (HeapDebugStart != nullptr) HeapDebugStart();
}

// The user list, with the caller's class and the fee level from the call handling.
void UsrLisStart() {
  UsrLisInit();
  UsrLisHooks.userKlasse = UserKlasse;
  UsrLisHooks.beitragsLevel = [] { return BeitragsLevel; };
  DienstHooks.userlisteZahlerStatus = [] { return UserlisteZahlerStatus; };
}
// The group menu, with the fee level of the call handling.
void GrpVrwStart() {
  GrpVrwInit();
  GrpVrwHooks.beitragsLevel = [] { return BeitragsLevel; };
}

struct tModulInit {
  const char* name;
  void (*init)();
};

// The transfer layer, with what it needs of the calls above it.
void ProtUnitInit() {
  ProtInit();
  ProtHooks.minutenBisEvent = MinutenBisEvent;
  ProtHooks.istSysop = [] { return IstSysop; };
}

// The exchange's settings and controller, with what they need of the call handling.
void TauschStart() {
  TauLowInit();
  TauschInit();
  AddNachAnruf(TauschPufferFrei);
  TauschHooks.istGeizhals = IstGeizhals;
  TauschHooks.geizhalsTauschOk = [] { return GeizhalsTauschOk; };
  TauschHooks.tauschLogin = [] { return TauschLogin != 0; };
  TauschHooks.anzeigeName = [] { return AktUserName; };
  TauschHooks.writeExternCfg = WriteExternCfg;
  TauCmdInit();
  KommandoHooks.gastTausch = [] { return GastTauschLogin != 0; };
  KommandoHooks.geizhalsTauschLimit = [] { return GeizhalsTauschLimit; };
  KommandoHooks.exitEvent = [](std::int16_t n) { ExitEvent = n; };
  TauSaugInit();
  KommandoHooks.saugTausch = SaugTausch;
  SaugHooks.userKlasse = UserKlasse;
  SaugHooks.istZahler = IstZahler;
  TauschHooks.anfragenAbschliessen = SaugBuchen;
  TauExpInit();
  ExportHooks.neuePMsWeniger = [] {
    if (NeuePMs > 0) --NeuePMs;
  };
}

// The message menus and the personal messages, with the call's counters and the sysop of the week.
void LesenStart() {
  LesenInit();
  LesenHooks.spruchZaehler = []() -> std::int16_t& { return SpruchZaehler; };
  PersHooks.neuePmGelesen = [] {
    if (NeuePMs > 0) --NeuePMs;
  };
  PersHooks.beitragsLevel = [] { return BeitragsLevel; };
  PersHooks.wochenSysop = [] { return SysopEigeneNr() == QuorVar.WochenSysop; };
}

// The infile import, with what it needs of the call handling.
void TauImpStart() {
  TauImpInit();
  AddNachAnruf(ImportFreigeben);
  TauschHooks.importMitt = ImportMitt;
  TauUplInit();
  ImportHooks.uplBlock = UplBlock;
  UplHooks.benutzerName = BenutzerName;
  UplHooks.uploadErlaubt = UploadErlaubt;
  UplHooks.fileEinspielen = [](std::int16_t area, int slot, tProgFile& e, tProgDoku& doku,
                               const Text& source, Text& msg, std::size_t max) {
    return FileEinspielen(area, slot, e, doku, source, msg, max);
  };
  ImportHooks.gastTausch = [] { return GastTauschLogin != 0; };
  ImportHooks.neuePMsWeniger = [] {
    if (NeuePMs > 0) --NeuePMs;
  };
}

// The group and user commands of the command file, with what they need of the call handling; a
// guest's new account becomes the caller's for the rest of the call.
void TauKmdStart() {
  TauGrpInit();
  TauUsrInit();
  KommandoHooks.gruppenKommando = GruppenKommando;
  KommandoHooks.userKommando = UserKommando;
  TauGrpHooks.netzName = NetzName;
  TauGrpHooks.sprachName = SprachName;
  TauUsrHooks.neuerUserErlaubt = [] { return NeuerUserErlaubt; };
  TauUsrHooks.checkNonGrata = [](const Text& v, const Text& n) { return CheckNonGrata(v, n, true); };
  TauUsrHooks.autoGruppen = AutoGruppen;
  TauUsrHooks.alsNeuerUser = [](const tBen& r) {
    AktUserNr = r.Nummer;
    AktUserName = LeftStr(NameCase(r.Vorname.str() + " " + r.Nachname.str()), 41);
    Anrede = AnredeVon(r.Geschlecht, "Prog");
    if (UserHooks.xmCrc) UserHooks.xmCrc(r.XmodemCrc);
  };
}

// The sysop part, with what it needs of the call handling.
void SysopStart() {
  SysOpInit();
  SysopHooks.benutzerDatenEditor = BenutzerDatenEditor;
  SysopHooks.aktUserNr = []() -> std::int16_t& { return AktUserNr; };
  SysopHooks.aktUserName = []() -> Text& { return AktUserName; };
  SysopHooks.beitragsLevel = [] { return BeitragsLevel; };
  SysopHooks.netzText = [](int n) { return NetzTexte[n]; };
  SysopHooks.sprachText = [](int n) { return SprachTexte[n]; };
  SysopHooks.netzName = NetzName;
  SysopHooks.sprachName = SprachName;
  SysopHooks.eventListe = EventListe;
  SysopHooks.eventHinweis = EventHinweis;
  SysopHooks.eventExit = EventExit;
  SysopHooks.abrufPers = AbrufPers;
  SysopHooks.hintLas = HintLas;
  SysopHooks.mittStatLoeschen = [] { MittStat(0); };
}

// The file-area menu, with the after-call procedure of its new-file slots, the count for the
// greeting and what it needs of the calls: the caller's class and the login-time table.
// The pieces of the file area reach each other: the picker for the download and the edit commands,
// the tagging browser, the upload's rights, dialogues and notices for the edit commands.
void FileTeileVerbinden() {
  LadeHooks.programmWaehlen = [](tAuswahl& a, bool multi) {
    tProgFile e{};
    return ProgrammWaehlen(a, e, 0, false, false, multi);
  };
  ProgTeilHooks.progTagg = [](tAuswahl& a, bool loeschen, bool inhalt) {
    return ProgTagg(a, !loeschen && !inhalt);
  };
  TaggHooks.laden = [](tAuswahl& a, std::vector<std::uint16_t>& nummern) {
    const bool ok = AuswahlLaden(a, false);
    nummern.clear();
    for (int i = 1; ok && i <= ListeAnzahl; ++i) nummern.push_back(ListeNummern[static_cast<std::size_t>(i)].Nummer);
    ListenFrei();
    return ok;
  };
  ProgEditHooks.programmWaehlen = ProgrammWaehlen;
  ProgEditHooks.auswahlLaden = [](tAuswahl& a) { return AuswahlLaden(a, true); };
  ProgEditHooks.geladenAnzahl = [] { return ListeAnzahl; };
  ProgEditHooks.geladenNummer = [](int pos) { return ListeNummern[static_cast<std::size_t>(pos)].Nummer; };
  ProgEditHooks.auswahlFrei = ListenFrei;
  ProgEditHooks.auswahlPasst = [](tAuswahl& a, const tProgFile& e) { return FileAuswahlTest(a, e); };
  ProgEditHooks.uploadErlaubt = UploadErlaubt;
  ProgEditHooks.empfaengerFragen = EmpfaengerFragen;
  ProgEditHooks.beschreibungEingeben = BeschreibungEingeben;
  ProgEditHooks.persNotizen = [](int slot, tProgFile& e, const tProgDoku& doku, int erster) {
    PersNotizen(slot, e, doku, erster);
  };
  ProgEditHooks.grupNotiz = [](int slot, tProgFile& e, const tProgDoku& doku, std::int16_t g) {
    GrupNotiz(slot, e, doku, g);
  };
}

void ProneuStart() {
  ProneuInit();
  ListenHooksSetzen();
  ProgArchInit();
  if (ProgTeilOk) AddNachAnruf(NeuFilesSichern);
  GrussHooks.persProgZahl = PersProgZahl;
  ProgTeilHooks.progKlasse = [](int hour) -> std::uint8_t { return LoginZeiten[hour % 24].Prog; };
  ProgTeilHooks.klassenSperre = KlassenSperre;
  LadeInit();
  TaggInit();
  LadeHooks.neulingSperre = NeulingSperre;
  FileTeileVerbinden();
}

// The infos of the exchange, with what they need of the calls and the services: the caller's
// rights, the names of nets and languages, the local infos, the login times, the events and the
// statistics reports.
// The user lists of the exchange's infos: all users, in batch mode, sorted by name when the
// form's key says so; true when someone was listed.
bool UserListeGen(TextDev& d, bool sysopForm) {
  tUserListArgs a;
  a.mode = 'A';
  const bool sortiert = sysopForm ? UserlisteSortiereIUS : UserlisteSortiereIUU;
  return (sortiert ? UserListSortiert(d, sysopForm, true, a) : UserListSuche(d, sysopForm, true, a)) > 0;
}

void TauInfStart() {
  tTauInfHooks h;
  h.istSysop = [] { return IstSysop; };
  h.userKlasse = [] { return static_cast<std::uint8_t>(UserKlasse()); };
  h.neuerUserErlaubt = [] { return NeuerUserErlaubt; };
  h.benutzerName = BenutzerName;
  h.netzName = NetzName;
  h.sprachName = SprachName;
  h.lokalInfo = [](int i, Text& datei, Text& menue, std::uint8_t& zugang) {
    const tLocInfo& l = LocalInfos[i];
    if (l.Select == 0) return false;
    datei = l.Datei;
    menue = l.Menue;
    zugang = l.Zugang;
    return true;
  };
  h.logInZeiten = LogInZeitenListe;
  h.eventListe = EventListe;
  h.meterStart = [] { MeterStart(false); };
  h.meterExit = MeterExit;
  h.meterBericht = [](const Text& info, TextDev& d) { return MeterBericht(MeterInfoTaste(info), d); };
  h.userListErlaubt = UserListErlaubt;
  h.genIGK = GenIGK;
  h.genIGL = GenIGL;
  h.genJQP = GenJQP;
  h.genIUU = [](TextDev& d) { return UserListeGen(d, false); };
  h.genIUS = [](TextDev& d) { return UserListeGen(d, true); };
  TauInfInit(h);
  KommandoHooks.infoAnfordern = InfoAnfordern;
}

// A module without an initialisation (yet) keeps its place with a null entry.
constexpr tModulInit kModulInits[] = {
    {"HeapTune", nullptr},
    {"q7heapdbg", HeapDebugSlot},
    {"q7str", nullptr},
    {"q7rtlfix", nullptr},
    {"q7fileio", InitFileIo},
    {"q7Config", ConfigStart},
    {"q7glob", InitGlob},
    {"q7time", TimeUnitInit},
    {"q7video", InitVideo},
    {"q7reject", RejectUnitInit},
    {"q7fossil", FossilUnitInit},
    {"q7modcfg", RawUnitInit},
    {"q7raw", RawInit},
    {"q7term", TermUnitInit},
    {"qnDef", InitNetDef},
    {"q7disk", DiskStart},
    {"q7exec", ExecInit},
    {"q7utilg", UtilgStart},
    {"q7devio", DevioUnitInit},
    {"q7grplo", GrploInit},
    {"q7netadr", NetAdrInit},
    {"q7utilt", UtiltStart},
    {"q7event", EventUnitInit},
    {"q7parcache", ParCacheInit},
    {"q7prodec", ProgInit},
    {"q7lesen", LesenStart},
    {"q7zaehl", ZaehlInit},
    {"q7taulow", TauschStart},
    {"q7hook", nullptr},
    {"q7user", UserStart},
    {"q7locinf", LocInfStart},
    {"q7info", InfoStart},
    {"q7prot", ProtUnitInit},
    {"q7front", FrontStart},
    {"q7packer", PackerStart},
    {"q7text", TextStart},
    {"q7call", CallUnitInit},
    {"q7prakt", nullptr},
    {"q7proneu", ProneuStart},
    {"q7usrlis", UsrLisStart},
    {"q7grpvrw", GrpVrwStart},
    {"q7usred", UsrEdInit},
    {"q7meter", MeterUnitStart},
    {"q7sysop", SysopStart},
    {"q7tauimp", TauImpStart},
    {"q7taugrp", TauKmdStart},
    {"q7tauinf", TauInfStart},
    {"q7main", InitMain},
};

}  // namespace

void ModulInit() {
  for (const tModulInit& m : kModulInits)
    if (m.init != nullptr) m.init();
}

}  // namespace quor
