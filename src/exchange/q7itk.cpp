/*
 * Writes the command list as short lines whose first character tells what they are: a form number,
 * the header lines, then the parts of a command line with their captions, explanations and
 * choices. The forms are constant tables. GenITK binds the output and the caller's rights to
 * file-level variables and walks both tables; Form decides whether a form applies and writes its
 * header, and Zeilen expands its body. Almost all text leaves through KomZeile, which converts it
 * to CP437. These helpers work only while GenITK runs, since the output is unset before and after.
 */
#include "exchange/q7itk.h"

#include <string_view>
#include <vector>

#include "base/q7str.h"
#include "exchange/q7tauinf.h"
#include "line/q7term.h"

namespace quor {

namespace {

// Who gets a form. Form tests Sysops against gSysop and NeueUser against a hook; Alle passes
// without a test.
enum Fuer : int { Alle, Sysops, NeueUser };
// The order of the header lines: G N H T V (most forms), G N T V H, V T N H G.
enum Kopf : int { KopfGNHTV, KopfGNTVH, KopfVTNHG };

// A form: its lines after the header. Tokens: "s:" before a line writes it for sysops only, "@"
// is the group field of the caller's kind, "$S" "$N" "$U" "$E" "$P" the choices of languages, net
// types, umlaut sets, emulations and promi levels, "%" the lines of form 1511 from "FA" on.
struct tForm {
  // Written after "#". The numbers need not rise: the tables are written in the order they stand,
  // so 1105 comes last, after 1513.
  int nr;
  // The single letters written into the G line and the T line of the header.
  char g, t;
  Fuer fuer;
  const char* name;
  Kopf kopf;
  // Help text without its line letter; Form puts the "H" in front. A long text is split over
  // several entries, and each becomes a line of its own.
  std::vector<const char*> hilfe;
  // Body lines with their leading letter already in place. No entry may be empty, also not after
  // "s:", because Zeilen looks at the first character without testing the length.
  std::vector<const char*> zeilen;
};

// Explanation lines for the captions that recur; a caption without one gets none.
struct tErklaerung {
  // The whole caption with its leading "K", in the UTF-8 of the tables. The comparison is exact,
  // so "KGruppe" does not also serve "KGruppenflags".
  std::string_view k;
  // The complete line with its leading "L", ready for KomZeile.
  const char* l;
};
// A form that brings its own "L" line after a caption overrides this table: form 25 explains
// "KGruppe" itself, while form 26 gets the text from here. The keys must stay distinct, because
// Erklaerung does not stop at the first match.
constexpr tErklaerung kErklaerungen[] = {
    {"KBenutzername", "LGeben Sie den Namen des Benutzers ein."},
    {"KGruppe", "LWählen Sie eine Gruppe."},
    {"KProgrammteil", "LWählen Sie die Gruppe mit dem Programmteil."},
    {"KDatum", "LDas Datum, ab dem die Angabe gilt."},
    {"KNeues Paßwort", "LHöchstens acht Zeichen."},
    {"KDateinummer", "LDie Nummer der Datei in der Fileliste."},
    {"KDateiname", "LDer Name der Datei, wie er in der Fileliste steht."},
};

// The caller's output file, borrowed for one GenITK run. KomZeile and Wahl write through it
// without testing for null.
TextDev* gD = nullptr;
// The letter after "F" for the "@" token: a sysop gets "FG", any other caller "Fg".
char gGruppenFeld = 'g';
// Asked once at the start of a run, so that the forms, the "s:" lines and the group field agree
// about the caller's rights.
bool gSysop = false;

// Only the body of this entry is used; its number, letters and empty name are not written. Forms
// 1511, 1512 and 1513 put their own beginning in front and share the rest, so a changed filter
// field shows in all three. The body must not contain "%" itself, or Zeilen would call itself
// without end.
const tForm kForms1511Rest = {
    1511, 'G', 'B', Alle, "", KopfGNHTV, {},
    {"FA", "KArt der Liste", "DA", "AA:", "BAusführliche Liste", "AS:", "BStichwortliste", "AK:",
     "BKurze Liste", "AM:", "BMaschinenlesbare Liste", "C:", "FIo", "KStartnummer", "C,", "FIo",
     "KEndnummer..", "C,", "Fdo", "KStartdatum.", "C,", "Fdo", "KEnddatum...", "C:", "FMo",
     "KSortierung.", "AB:", "Bnach Betriebssystem", "AT:", "Bnach Dateityp", "AD:",
     "Bnach Downloads", "AA:", "Balphabetisch", "AR:", "Brückwärts", "C:", "FS20o",
     "KDateiname..", "C,", "FS20o", "KStichwort 1", "C,", "FS20o", "KStichwort 2", "C:", "FS20o",
     "KBetriebssystem", "C;", "FS20o", "KDateityp......", "C;", "FS20o", "KQuelltext.....", "C;",
     "FS20o", "KCopyright....."}};

// Writes one choice as a pair: the value that goes into the command line, then the label shown for
// it, so number 2 gives "A2" and a "B" line. The label must arrive in CP437, since it goes out
// without the conversion KomZeile does.
void Wahl(int n, const Text& label) {
  KomZeile("A" + IntToStr(n));
  TxWriteLn(*gD, "B" + label);
}

// Expands a "$" token into numbered choices that start at 0. The number itself is the value sent
// back, so the order of the names behind it matters. A letter without a case writes nothing.
void Auswahl(char was) {
  switch (was) {
    case 'S':
      // Four choices, 0 to 3; the hook must have a name for each of these numbers.
      for (int n = 0; n <= 3; ++n) Wahl(n, TauInfHooks.sprachName(static_cast<std::uint8_t>(n)));
      break;
    case 'N':
      // Seven choices, 0 to 6, so "$N" in form 38 grows into fourteen lines.
      for (int n = 0; n <= 6; ++n) Wahl(n, TauInfHooks.netzName(static_cast<std::uint8_t>(n)));
      break;
    case 'U':
      // Reads the entries 0 to 7, so the name table needs at least eight of them. A further set
      // shows up in forms 39 and 40 only when this bound is raised too.
      for (int n = 0; n <= 7; ++n) Wahl(n, StripParens(UmlautSatzNamen[n]));
      break;
    case 'E':
      // Reads the entries 0 to 5; the bound is tied to the name table in the same way.
      for (int n = 0; n <= 5; ++n) Wahl(n, StripParens(EmulationNamen[n]));
      break;
    case 'P':
      // These labels are UTF-8 literals from this source, so they are converted here before Wahl
      // writes them as they are.
      for (int n = 0; n <= 2; ++n) Wahl(n, Utf8ToCp437(n == 0 ? "kein Promi" : n == 1 ? "wie User" : "wie Zahler"));
      break;
  }
}

// Writes the stock explanation of a caption, or nothing when the table has none. The key is the
// caption line as it stands in the form, before its conversion to CP437.
void Erklaerung(std::string_view k) {
  for (const tErklaerung& e : kErklaerungen)
    if (e.k == k) KomZeile(e.l);
}

// Writes the body of a form entry by entry. It counts with an index rather than a plain range loop
// because a caption has to look at the entry behind it.
void Zeilen(const std::vector<const char*>& zeilen) {
  for (std::size_t i = 0; i < zeilen.size(); ++i) {
    std::string_view z = zeilen[i];
    // The mark covers a single entry, so both halves of a choice must carry it. In form 25 "s:A="
    // and its "s:B" line both have it; with one mark missing, other callers would get a value
    // without a label or a label without a value.
    if (z.substr(0, 2) == "s:") {
      if (!gSysop) continue;
      // Drops the mark before the tests below, so a marked entry may also be a token or a caption.
      z.remove_prefix(2);
    }
    // Form 25 uses this token, for example, where a fixed "FG" would offer everyone the sysop's
    // kind of field.
    if (z == "@") {
      KomZeile(Text("F") + gGruppenFeld);
    } else if (z.size() == 2 && z[0] == '$') {
      // The length test above keeps longer lines that begin with a dollar sign out of the token
      // handling.
      Auswahl(z[1]);
    } else if (z == "%") {
      // Calls itself once for the shared tail. The tail has no "%" of its own, so the nesting ends
      // after one level.
      Zeilen(kForms1511Rest.zeilen);
    } else {
      KomZeile(Text(z));
      // Looks at the next entry as it stands in the table, so an "L" line marked with "s:" would
      // not count as one. The bound is tested first, because a caption may be the last entry, as
      // in form 26.
      const bool folgtL = i + 1 < zeilen.size() && zeilen[i + 1][0] == 'L';
      // Runs after the caption is written, so that the explanation stands directly below it.
      if (z[0] == 'K' && !folgtL) Erklaerung(z);
    }
  }
}

// Writes one form or, when the caller may not have it, nothing at all, not even its number. The
// header comes complete before the body.
void Form(const tForm& f) {
  if (f.fuer == Sysops && !gSysop) return;
  // The hook is asked only when such a form is reached; in these tables that is 1105 alone.
  if (f.fuer == NeueUser && !TauInfHooks.neuerUserErlaubt()) return;
  KomZeile("#" + IntToStr(f.nr));
  // The header lines are built before the order is chosen, so the cases below differ in nothing
  // but their sequence.
  const Text g = Text("G") + f.g, n = Text("N") + f.name, t = Text("T") + f.t;
  // Writes one "H" line per entry and nothing for an empty list. It is a lambda because its place
  // in the header changes with the order.
  auto hilfe = [&] {
    for (const char* h : f.hilfe) KomZeile(Text("H") + h);
  };
  // Each case writes the same five kinds of line. Form 25 puts its help behind "V0", and form 1100
  // begins with "V0" and ends with "GU". A new order needs its own case, since an unknown value
  // would leave the form without a header.
  switch (f.kopf) {
    case KopfGNHTV:
      KomZeile(g), KomZeile(n), hilfe(), KomZeile(t), KomZeile("V0");
      break;
    case KopfGNTVH:
      KomZeile(g), KomZeile(n), KomZeile(t), KomZeile("V0"), hilfe();
      break;
    case KopfVTNHG:
      KomZeile("V0"), KomZeile(t), KomZeile(n), hilfe(), KomZeile(g);
      break;
  }
  // The body follows the header in the same way for all three orders.
  Zeilen(f.zeilen);
}

// Forms 1 to 50.
const tForm kListe1[] = {
    {1, 'F', 'K', Alle, "Persönliche Mitteilungen anfordern", KopfGNHTV,
     {"Mit diesem Kommando können Sie persönliche Mitteilungen, die in der QUOR",
      "für Sie bereitliegen, anfordern."},
     {"FA", "KUmfang", "LWählen Sie, ob Sie alle noch vorhandenen oder nur neue persönliche",
      "LMitteilungen erhalten wollen.", "APN", "Bneue Mitteilungen", "APA",
      "Balle vorhandenen Mitteilungen", "A", "Bkeine PMs anfordern"}},
    {2, 'F', 'K', Alle, "Eigene persönliche Mitteilungen zurücksenden", KopfGNHTV,
     {"Ihre eigenen persönlichen Mitteilungen kommen als Bestätigung zurück."},
     {"FA", "KMitteilungsecho", "APE:", "BEigene PMs zurückschicken"}},
    {3, 'F', 'K', Alle, "PM-Status anfordern", KopfGNHTV,
     {"Fordert an, ob Ihre persönlichen Mitteilungen gelesen wurden."},
     {"FA", "KWelche Status", "APSA", "Balle vorhandenen", "APSN", "Bnur geänderte", "A",
      "Bkeine"}},
    {4, 'F', 'K', Alle, "Öffentliche Mitteilungen anfordern", KopfGNHTV,
     {"Fordert die neuen öffentlichen Mitteilungen Ihrer Gruppen an."},
     {"FA", "KMitteilungen anfordern", "AON:", "BÖffentliche Mitteilungen anfordern"}},
    {5, 'F', 'K', Alle, "Eigene öffentliche Mitteilungen zurücksenden", KopfGNHTV,
     {"Ihre eigenen öffentlichen Mitteilungen kommen als Bestätigung zurück."},
     {"FA", "KMitteilungsecho", "A:OE", "Bzurückschicken"}},
    {6, 'F', 'K', Alle, "Gruppenumbenennungsinformationen anfordern", KopfGNHTV,
     {"Fordert die Umbenennungen von Gruppen seit einem Datum an."}, {"CREN", "FDo", "KDatum"}},
    {7, 'F', 'K', Alle, "Erweiterte Features einschalten", KopfGNHTV,
     {"Schaltet die erweiterten Möglichkeiten des Tauschs ein."},
     {"FA", "KFeatures", "ATS:", "Beinschalten"}},
    {8, 'T', 'K', Alle, "Maximalgröße des OUTFILEs einstellen", KopfGNHTV,
     {"Begrenzt die Größe des OUTFILEs in Zeichen."},
     {"CM", "FI1,2147483647", "KMaximalgröße", "LDie Größe in Zeichen."}},
    {9, 'U', 'E', Alle, "Paßwort ändern", KopfGNHTV, {"Ändert Ihr Paßwort."},
     {"CUP=", "Fp8", "KNeues Paßwort"}},
    {10, 'U', 'B', Sysops, "Paßwort eines Benutzers ändern", KopfGNHTV,
     {"Ändert das Paßwort eines Benutzers."},
     {"CUP", "FU", "KBenutzername", "C=", "Fp8", "KNeues Paßwort"}},
    {11, 'U', 'E', Alle, "Fachtitel ändern", KopfGNHTV,
     {"Der Fachtitel begrüßt die Absender Ihrer persönlichen Mitteilungen."},
     {"CUT=", "FS30o", "KTitel"}},
    {12, 'U', 'B', Sysops, "Fachtitel eines Benutzers ändern", KopfGNHTV,
     {"Ändert den Fachtitel eines Benutzers."},
     {"CUT", "FU", "KBenutzername", "C=", "FS30o", "KTitel"}},
    {13, 'U', 'E', Alle, "Forwarder einstellen", KopfGNHTV,
     {"Leitet Ihre persönlichen Mitteilungen an eine andere Adresse weiter."},
     {"CUF=", "FS22o", "KAdresse", "LLeer schaltet die Weiterleitung ab."}},
    {14, 'U', 'B', Sysops, "Forwarder eines Benutzers einstellen", KopfGNHTV,
     {"Stellt die Weiterleitung für einen Benutzer ein."},
     {"CUF", "FU", "KBenutzername", "C=", "FS22o", "KAdresse"}},
    {15, 'U', 'E', Alle, "Seitenlänge ändern", KopfGNHTV,
     {"Zeilen pro Bildschirmseite; 0 schaltet das Anhalten ab."},
     {"CUL=", "FI0,99", "KSeitenlänge"}},
    {16, 'U', 'B', Sysops, "Seitenlänge für einen Benutzer ändern", KopfGNHTV,
     {"Ändert die Seitenlänge eines Benutzers."},
     {"CUL", "FU", "KBenutzername", "C=", "FI0,99", "KSeitenlänge"}},
    {17, 'U', 'E', Alle, "Zeilenlänge ändern", KopfGNHTV,
     {"Zeichen pro Zeile; 0 schaltet den Umbruch ab."}, {"CUW=", "FI0,999", "KZeilenlänge"}},
    {18, 'U', 'B', Sysops, "Zeilenlänge für einen Benutzer ändern", KopfGNHTV,
     {"Ändert die Zeilenlänge eines Benutzers."},
     {"CUW", "FU", "KBenutzername", "C=", "FI0,999", "KZeilenlänge"}},
    {19, 'A', 'B', Sysops, "Dollar vergeben", KopfGNHTV,
     {"Trägt den Beitrag eines Benutzers mit dem Datum der Zahlung ein."},
     {"CU$", "FU", "KBenutzername", "C=", "Fd", "KDatum"}},
    {20, 'A', 'B', Sysops, "Dollar verlängern", KopfGNHTV,
     {"Verschiebt das Bezahlt-Datum eines Benutzers um einige Tage."},
     {"CU$", "FU", "KBenutzername", "C=", "FI-365,+32767", "KTage"}},
    {21, 'U', 'E', Alle, "Dollar abfragen", KopfGNTVH, {"Fragt ab, bis wann Ihr Beitrag gilt."},
     {"FA", "AU$=?:", "BDollar-Info", "KDollar abfragen"}},
    {22, 'U', 'B', Sysops, "Dollar eines Benutzers abfragen", KopfGNHTV,
     {"Fragt den Beitrag eines Benutzers ab."}, {"CU$", "FU", "KBenutzername", "C=?"}},
    {23, 'U', 'B', Alle, "Gruppenzugehörigkeit abfragen", KopfGNHTV,
     {"Listet Ihre Mitgliedschaften oder die Gruppen, die Sie lesen."},
     {"FA", "KInfo über", "AUQM", "BMitgliedschaft", "AUQL", "BLesestatus"}},
    {24, 'U', 'B', Sysops, "Gruppenzugehörigkeit eines Benutzers abfragen", KopfGNHTV,
     {"Listet die Gruppen eines Benutzers."},
     {"FA", "KInfo über", "AUQM", "BMitgliedschaft", "AUQL", "BLesestatus", "FU",
      "KBenutzername"}},
    {25, 'G', 'B', Alle, "Mitgliedschaft setzen", KopfGNTVH,
     {"In den Gruppen, in denen Sie Chef sind, können Sie hiermit Mitglieder ein-",
      "und austragen."},
     {"CGU", "FU", "KBenutzername", "LGeben Sie den Namen des Benutzers ein.", "FA", "KAktion",
      "LWählen Sie, was mit dem Benutzer in der Gruppe geschehen soll.", "A>",
      "Bals Mitglied eintragen", "A<", "Baus Gruppe austragen", "s:A=",
      "s:Bzum Gruppenchef machen", "@", "KGruppe", "LWählen Sie eine Gruppe."}},
    {26, 'G', 'B', Alle, "Mitglieder einer Gruppe abfragen", KopfGNHTV,
     {"Schickt die Mitgliederliste einer Gruppe."}, {"CGQM", "FG", "KGruppe"}},
    {27, 'G', 'B', Alle, "Leser einer Gruppe abfragen", KopfGNHTV,
     {"Schickt die Leserliste einer Gruppe."}, {"CGQL", "FG", "KGruppe"}},
    {28, 'G', 'B', Sysops, "Lokale Gruppe einrichten", KopfGNHTV,
     {"Richtet eine neue lokale Gruppe ein."}, {"CGA", "FS40", "KName"}},
    {29, 'G', 'B', Alle, "Gruppenbeschreibung ändern", KopfGNHTV,
     {"Ändert die Kurzbeschreibung oder eine Zeile der langen Beschreibung."},
     {"CGB", "@", "KGruppe", "C=", "FA", "KBeschreibungszeile", "A0", "BKurzbeschreibung", "A1",
      "BLange Beschreibung, Zeile 1", "A2", "BLange Beschreibung, Zeile 2", "A3",
      "BLange Beschreibung, Zeile 3", "A4", "BLange Beschreibung, Zeile 4", "A5",
      "BLange Beschreibung, Zeile 5", "C:", "FS65o", "KText"}},
    {30, 'G', 'B', Sysops, "Gruppe löschen", KopfGNHTV,
     {"Legt eine Gruppe still; sie wird in ex-Name umbenannt."},
     {"CGL", "FG", "KGruppe", "FA", "KFremdbox-Berücksichtigung", "A=!:",
      "BGruppe auch trotz Fremdbox löschen"}},
    {31, 'G', 'B', Sysops, "Putzparameter ändern", KopfGNHTV,
     {"Ändert die Putzparameter einer Gruppe."}, {"CGM", "FG", "KGruppe", "C=", "FS80", "KParameter"}},
    {32, 'G', 'B', Sysops, "Gruppe umbenennen", KopfGNHTV, {"Gibt einer lokalen Gruppe einen neuen Namen."},
     {"CGN", "FG", "KAlter Name", "C=", "FS40", "KNeuer Name"}},
    {33, 'G', 'B', Sysops, "Gruppenvernetzung ändern", KopfGNHTV,
     {"Vernetzt eine Gruppe mit der Netzgruppe ihres Namens oder hebt das auf."},
     {"CGS", "FG", "KGruppe", "C=", "FA", "A+", "Bvernetzen", "A-", "Bentnetzen",
      "KVernetzungsstatus"}},
    {34, 'G', 'B', Sysops, "Gruppenflags ändern", KopfGNHTV,
     {"Setzt oder löscht die Flags einer Gruppe."},
     {"CGZ", "FG", "KGruppe", "C=", "FM", "KGruppenflags", "AA+:A-:", "BAnonym", "AR+:R-:",
      "BReadOnly", "A$+:$-:", "BNur Zahler dürfen lesen", "AO+:O-:", "BÖffentlich", "AW+:W-:",
      "BAlle Benutzer dürfen schreiben", "AK-:K+:", "BMit Mitgliederliste", "AG+:G-:", "BGeheim",
      "AD+:D-:", "BDefault", "AS+:S-:", "BSogar Gäste dürfen lesen", "AM+:M-:",
      "BMit Programmteil", "AP+:P-:", "BPflicht", "AY+:Y-:", "BNur Zahler dürfen schreiben",
      "A*+:*-:", "BDefault/Pflicht: für alle Benutzer ändern", "A!+:!-:",
      "BUnsinnige Flag-Kombinationen akzeptieren"}},
    {35, 'G', 'B', Sysops, "FollowUp einer Gruppe ändern", KopfGNHTV,
     {"Bestimmt, in welche Gruppe Antworten gehen."},
     {"CGF", "FG", "KGruppe", "C=", "FGo", "KFollowUp-Gruppe"}},
    {36, 'G', 'B', Alle, "Gruppe abonnieren/abbestellen", KopfGNHTV,
     {"Schaltet eine Gruppe für Sie an oder ab."},
     {"CG", "FA", "KAktion", "A+", "Babonnieren", "A-", "Babbestellen", "FG", "KGruppe"}},
    {37, 'G', 'B', Sysops, "Sprache einer Gruppe ändern", KopfGNHTV,
     {"Ändert die Sprache einer lokalen Gruppe."},
     {"CGP", "@", "KGruppe", "C=", "FA", "KSprache", "$S"}},
    {38, 'G', 'B', Sysops, "Herkunftsnetz einer Gruppe ändern", KopfGNHTV,
     {"Ändert das Herkunftsnetz einer lokalen Gruppe."},
     {"CGH", "@", "KGruppe", "C=", "FA", "KHerkunftsnetz", "$N"}},
    {39, 'U', 'E', Alle, "Umlautkodierung ändern", KopfGNHTV,
     {"Bestimmt, wie die Umlaute zu Ihnen kommen."}, {"CUU=", "FA", "KUmlauttyp", "$U"}},
    {40, 'U', 'B', Sysops, "Umlautkodierung für einen Benutzer ändern", KopfGNHTV,
     {"Ändert die Umlautkodierung eines Benutzers."},
     {"CUU", "FU", "KBenutzername", "C=", "FA", "KUmlauttyp", "$U"}},
    {41, 'U', 'E', Alle, "Terminalemulation ändern", KopfGNHTV,
     {"Stellt Ihre Terminalemulation ein."}, {"CUE=", "FA", "KTerminalemulation", "$E"}},
    {42, 'U', 'B', Sysops, "Terminalemulation für einen Benutzer ändern", KopfGNHTV,
     {"Ändert die Terminalemulation eines Benutzers."},
     {"CUE", "FU", "KBenutzername", "C=", "FA", "KTerminalemulation", "$E"}},
    {43, 'U', 'E', Alle, "Fachtitel abfragen", KopfGNHTV, {"Fragt Ihren Fachtitel ab."},
     {"FA", "AUT=?:", "BFachtitel-Info", "KFachtitel abfragen"}},
    {44, 'U', 'B', Sysops, "Fachtitel eines Benutzers abfragen", KopfGNHTV,
     {"Fragt den Fachtitel eines Benutzers ab."}, {"CUT", "FU", "KBenutzername", "C=?"}},
    {45, 'U', 'E', Alle, "Forward-Adresse abfragen", KopfGNHTV,
     {"Fragt ab, wohin Ihre Mitteilungen weitergeleitet werden."},
     {"FA", "AUF=?:", "BForwarder-Info", "KForward-Adresse abfragen"}},
    {46, 'U', 'B', Sysops, "Forward-Adresse eines Benutzers abfragen", KopfGNHTV,
     {"Fragt die Weiterleitung eines Benutzers ab."}, {"CUF", "FU", "KBenutzername", "C=?"}},
    {47, 'G', 'B', Sysops, "Chef einer Gruppe eintragen", KopfGNHTV,
     {"Macht einen Benutzer zum Chef einer Gruppe."},
     {"CGC", "FG", "KGruppe", "C=", "FU", "KBenutzername"}},
    {48, 'T', 'E', Alle, "Datum des letzten QuorTauschs setzen", KopfGNHTV,
     {"Ab diesem Zeitpunkt gelten Mitteilungen als neu."}, {"CTD", "FD", "KDatum"}},
    {49, 'T', 'K', Alle, "Maximale Transferzeit setzen", KopfGNHTV,
     {"Begrenzt die Dauer der Übertragung des OUTFILEs."},
     {"CTZ", "FI1,65535", "KMaximaldauer in Sekunden"}},
    {50, 'U', 'B', Sysops, "Promi-Status eines Benutzers ändern", KopfGNHTV,
     {"Ein Promi wird vom automatischen Löschen verschont."},
     {"CUO", "FU", "KBenutzername", "C=", "FA", "KPromi-Status", "$P"}},
};

// The forms after 50, in the order they are written.
const tForm kListe2[] = {
    {1100, 'U', 'B', Alle, "Straße ändern", KopfVTNHG,
     {"Ändert die Straße; ohne Namen Ihre eigene."},
     {"CUXSS", "FUo", "KBenutzername", "C=", "FS20o", "KStraße."}},
    {1101, 'U', 'B', Alle, "Wohnort ändern", KopfGNHTV, {"Ändert den Wohnort; ohne Namen Ihren eigenen."},
     {"CUXSO", "FUo", "KBenutzername", "C=", "FS20o", "KWohnort"}},
    {1102, 'U', 'B', Alle, "Postleitzahl ändern", KopfGNHTV,
     {"Ändert die Postleitzahl; ohne Namen Ihre eigene."},
     {"CUXSP", "FUo", "KBenutzername", "C=", "FS8o", "KPostleitzahl"}},
    {1103, 'U', 'B', Alle, "Telefonnummer ändern", KopfGNHTV,
     {"Ändert die Telefonnummer; ohne Namen Ihre eigene."},
     {"CUXST", "FUo", "KBenutzername", "C=", "FS20", "KTelefonnummer"}},
    {1114, 'U', 'B', Alle, "Betriebssystem ändern", KopfGNHTV,
     {"Ändert das Betriebssystem; ohne Namen Ihr eigenes."},
     {"CUXSB", "FUo", "KBenutzername", "C=", "FS10", "KBetriebssystem"}},
    {1115, 'U', 'B', Alle, "Geschlechtsangabe ändern", KopfGNHTV,
     {"Ändert die Geschlechtsangabe für die Anrede."},
     {"CUXSG", "FUo", "KBenutzername", "C=", "FA", "KGeschlecht", "AM:", "BMännlein", "AW:",
      "BWeiblein", "s:AP:", "s:BProgramm"}},
    {1116, 'U', 'B', Alle, "Altersangabe ändern", KopfGNHTV, {"Ändert die Altersangabe."},
     {"CUXSA", "FUo", "KBenutzername", "C=", "FI10,98", "KAlter"}},
    {500, 'B', 'E', Sysops, "Event auslösen", KopfGNHTV, {"Löst ein Event der Box aus."},
     {"CBV", "FI50,79", "KEventnummer"}},
    {1501, 'G', 'B', Alle, "Datei anfordern (ÖPT)", KopfGNHTV,
     {"Fordert eine Datei aus dem öffentlichen Programmteil an."},
     {"CFDO:", "FI", "KDateinummer", "C=", "FS12", "KDateiname"}},
    {1502, 'G', 'B', Alle, "Datei anfordern (GPT)", KopfGNHTV,
     {"Fordert eine Datei aus dem Programmteil einer Gruppe an."},
     {"CFDG", "FG", "KProgrammteil", "C:", "FI", "KDateinummer", "C=", "FS12", "KDateiname"}},
    {1503, 'G', 'B', Alle, "Datei anfordern (PPT)", KopfGNHTV,
     {"Fordert eine Datei aus Ihrem persönlichen Programmteil an."},
     {"CFDP:", "FI", "KDateinummer", "C=", "FS12", "KDateiname"}},
    {1511, 'G', 'B', Alle, "Fileliste anfordern (ÖPT)", KopfGNHTV,
     {"Fordert die Fileliste des öffentlichen Programmteils an, auf Wunsch gefiltert."},
     {"CFLO:", "%"}},
    {1512, 'G', 'B', Alle, "Fileliste anfordern (GPT)", KopfGNHTV,
     {"Fordert die Fileliste des Programmteils einer Gruppe an."},
     {"CFLG", "FG", "KProgrammteil", "C:", "%"}},
    {1513, 'G', 'B', Alle, "Fileliste anfordern (PPT)", KopfGNHTV,
     {"Fordert die Fileliste Ihres persönlichen Programmteils an."}, {"CFLP:", "%"}},
    {1105, 'A', 'B', NeueUser, "Benutzerdatensatz anlegen", KopfGNHTV,
     {"Legt einen neuen Benutzer an."}, {"CUA", "FU", "KName"}},
};

}  // namespace

// Needs gD to be set, so a call outside GenITK would write through a null pointer. The tables are
// UTF-8 source text, and the conversion belongs here, at the last step, so that comparisons such
// as the one in Erklaerung still see the original text.
void KomZeile(const Text& text) { TxWriteLn(*gD, Utf8ToCp437(text)); }

// Relies on the state GenITK has set up: the output, the sysop flag and the group letter.
void KomListe1() {
  for (const tForm& f : kListe1) Form(f);
}
// Must run after KomListe1 if the forms are to keep their order in the file; it needs the same
// state.
void KomListe2() {
  for (const tForm& f : kListe2) Form(f);
}

// Sets up the shared state, writes both tables and clears the output again. The result is true in
// every case, since the list is usable whichever forms were left out. The state is file-wide, so
// two runs must not overlap.
bool GenITK(TextDev& d) {
  gD = &d;
  gSysop = TauInfHooks.istSysop();
  // Derived from gSysop, so it has to follow the line that sets it.
  gGruppenFeld = gSysop ? 'G' : 'g';
  KomListe1();
  KomListe2();
  // The file belongs to the caller; clearing the pointer keeps it from outliving this call.
  gD = nullptr;
  return true;
}

}  // namespace quor
