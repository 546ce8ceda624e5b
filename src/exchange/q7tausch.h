// The exchange controller: one QuorTausch exchange for the logged-in caller, from the infile (a
// transfer, or the command line) to the outfile, with the work directories and work files, the
// asynchronous exchange, the hooks TAU_IN and TAU_OUT, and the outfile's frame: the #HEAD block,
// the #OUT reply blocks, the #LOG block and the closing "#" line. The import, the command file and
// the export fill it through hooks; without them the outfile holds the frame alone.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/recfile.h"
#include "base/records.h"
#include "base/textdev.h"
#include "store/q7grpren.h"

namespace quor {

// One record of the FIX file: a personal message the export handed out.
struct tFix {
  le16 Nummer;            // in the personal message base
  std::uint8_t Zustand;   // 0 exported to the caller, 1 its status block exported
};
QUOR_RECORD_SIZE(tFix, 3);
QUOR_FIELD_AT(tFix, Nummer, 0);
QUOR_FIELD_AT(tFix, Zustand, 2);

inline constexpr std::uint8_t kPartnerBox = 0, kPartnerGate = 1, kPartnerUser = 2;

// Exit codes of a command-line exchange: 0 only when the outfile was returned.
inline constexpr int kTauschExitInfile = 96, kTauschExitOutfile = 97, kTauschExitUser = 98;

// What the exchange needs of later modules and of the call handling above it. A null entry of
// the later modules does nothing (an empty import, no commands, no export).
struct tTauschHooks {
  void (*importMitt)() = nullptr;    // reads InFileText to its end, fills CMD and LOG
  void (*readBatch)() = nullptr;     // sets OutFileMax and ExportAuswahl, runs the commands
  void (*exportMitt)() = nullptr;    // message blocks, FIX, LetzteAllgMsg, RenBis
  void (*exportInfos)() = nullptr;   // the info blocks (called by the export, or here without it)
  void (*infoReset)() = nullptr;     // the info requests afresh
  void (*writeExternCfg)() = nullptr;
  bool (*istGeizhals)() = [] { return false; };
  bool (*geizhalsTauschOk)() = [] { return true; };
  bool (*tauschLogin)() = [] { return false; };  // logged in through the exchange login
  Text (*anzeigeName)() = [] { return Text(); }; // the caller's display name
  // The files requested in this exchange: booked when the outfile was returned, else dropped.
  void (*anfragenAbschliessen)(bool returned) = nullptr;
};
extern tTauschHooks& TauschHooks;

// Exchange state, afresh at every exchange start.
extern std::uint8_t& TauschPartnerArt;
extern bool& BoxNameOk;
extern bool& TsModus;
extern std::uint8_t& ExportAuswahl;
extern std::int8_t& PackerNr;
extern Text& PackerExt;               // ".txt" when not packed
extern char& TauschProt;              // the protocol of the upload, used for the return
extern std::uint16_t& TauschDatum;
extern std::uint16_t& TauschZeit;
extern TextDev& InFileText;
extern TextDev& OutFileText;          // on the counting device
extern TextDev& LogText;
extern TextDev& CmdText;
extern RecFile& FixDatei;
extern tFix& FixSatz;
extern std::uint16_t& LetzteAllgMsg;
extern tRenStamp& RenBis;
// The exit code a command-line exchange ends with.
extern int& TauschExitCode;

// The partner kind of a user number.
std::uint8_t PartnerArt(std::int16_t nr);
// The caller's asynchronous folder: AsyncTauschPath, number, initials, "\".
Text AsyncOrdner(std::int16_t nr, const Text& vorname, const Text& nachname);
// n as four letters A..Z, most significant first.
Text OutIdText(std::uint16_t n);

void TauschSitzung();
void TauschAnfang();
bool TauschVorbereiten(bool anhaengen, std::int8_t altPacker, const Text& altErgebnis);
bool TauschPacken();
void AbrufInfoEintragen();
void FixAnwenden(const tFix& f);
void RunTauHook(const Text& richtung, const Text& datei);
bool OutFileSenden(char prot, const Text& dir, const Text& name, bool batch);
void DirLeeren(const Text& dir, const Text& behalten);
int InFileZaehlen(Text& letzter);
void OutBlock(const Text& titel);
// A LOG line.
void LogZeile(const Text& zeile);

// The module initialisation: the state and hooks afresh (the call handling installs its hooks
// afterwards).
void TauschInit();

}  // namespace quor
