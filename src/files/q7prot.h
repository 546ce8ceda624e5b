// The transfer layer: every file that reaches or leaves the caller passes here. The download
// list, the protocol choice and the time check, the dispatch to the built-in XModem and ASCII
// transfer, the external batch file PROTBAT or the local copy at the console, the transfer lines
// of the call log and the result texts; also the upload lock before events, the DOS name check
// and the file-name question.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cp437.h"
#include "files/q7parcache.h"

namespace quor {

inline constexpr int kMaxDownListe = 100;

struct tDownEintrag {
  Text Name;                  // at most 12
  std::int16_t Nummer = 0;    // 0: added by path
  std::int32_t Groesse = 0;
  Text Pfad;                  // at most 67, ending in "\"
  bool Da = false;
  bool Gesendet = false;
};

struct tDownListe {
  std::uint8_t Anzahl = 0;
  std::int32_t Summe = 0;
  tDownEintrag Eintrag[kMaxDownListe + 1];  // [1..Anzahl]
};

// What the transfer layer needs of the calls above it.
struct tProtHooks {
  std::int16_t (*minutenBisEvent)(Text& hinweis) = nullptr;  // none: no event due (2880)
  bool (*istSysop)() = nullptr;
};

extern tDownListe*& DownListe;  // null when no list exists
extern char& AktProt;
extern double& ProtDauer;        // hundredths of a second
extern bool& ProtLangsam;
extern bool& ProtFehler;
extern bool& UseXmodemExtern;
extern std::uint16_t& DelayVorProt;
extern Text& BatchWorkPath;      // at most 67
extern std::int16_t& AktPrgTeil; // the current area: 0 public, 1..510 group, 511 personal
extern Text &FloppyDir, &FloppyName, &FloppyExt;
extern tProtHooks& ProtHooks;

// Transfer time at the connection's rate.
Text SendeDauerText(double bytes);
std::uint16_t DownloadMinuten(double bytes);

void DownListeNeu();
void DownListeFrei();
bool DownListeHat(const tProgFile& e);
bool DownListeWeg(const tProgFile& e);
bool DownListeAdd(const tProgFile& e, bool check, bool& refused);
bool DownListeDatei(const Text& path);

int ProtIndex(char key);
bool ProtMultiOk(char key);
char ProtokollWahl(char direction);
int ProtRestZeit(char key, bool first);

bool ProtDownload(char key, const Text& name, bool batch);
bool ProtUpload(char key, const Text& target, const Text& name);
std::int16_t ProtStart(bool send, char key, const Text& file, bool batch);
std::int16_t ProtBat(bool send, char key, const Text& file, bool batch);
std::int16_t LokalKopie(bool send, const Text& file);
Text FloppyZiel(const Text& vorlage);
Text FloppyZielFragen(const Text& vorlage);
void FloppyListe(const Text& maske);
void ProtErgebnis(std::int16_t code);
// A download unexpectedly slow for the connection: below a fifteenth of the rate in cps, and more
// than ten times the rate in bytes (smaller files spend their time in the start).
bool ProtLangsamBei(std::int64_t bytes, double cps);
void ProtUhr(bool start);

bool UploadSperre();
std::int32_t UploadBytes(const Text& path);
bool DosNameOk(const Text& name, bool verbose);
Text NamenMaske(const Text& vorlage, const Text& eingabe);
bool DateiNameFragen(Text& name);
void TextUploadProt();

// The text the caller's protocol choice offers (without the question itself).
Text ProtokollText(char direction);

void ProtInit();

}  // namespace quor
