/*
 * Writes fixed German help screens to CallerText, one line at a time. Most functions hand their
 * lines to Block, which puts a line end before them and usually an empty line after them; where a
 * text branches or shares a part with another, the function calls Lines and TxWriteLn itself and
 * builds its frame by hand. FieldInputMode changes the password change helps and the date help,
 * because the text then belongs to a positioned input field. GastInfo can show a file in place of
 * its built-in text. No function relies on another having run before it.
 */
#include "line/q7hilftxt.h"

#include <initializer_list>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "line/q7term.h"
#include "line/q7text.h"

namespace quor {

namespace {

// A Text and not a bare literal, so that sums such as DQ + "L" + DQ compile: two string literals
// cannot be added, but a Text on one side makes the result a Text.
const Text DQ = "\"";
constexpr char kClearEos = 16;  // clear to the end of the screen

// An entry "" comes out as an empty line, which is how the callers set off their headings. Entries
// with umlauts carry the _cp suffix; plain ASCII ones may go without it.
void Lines(std::initializer_list<Text> lines) {
  for (const Text& l : lines) TxWriteLn(CallerText, l);
}

// A fresh line, the lines, and an empty line at the end.
void Block(std::initializer_list<Text> lines, bool closingEmpty = true) {
  // Ends the line the cursor stands on, so that the help does not run on behind a prompt or
  // half-typed input.
  TxWriteLn(CallerText);
  Lines(lines);
  // HilfePlzGebiet and HilfeFileAuswahl pass false here; whatever is written after them follows
  // directly under the text.
  if (closingEmpty) TxWriteLn(CallerText);
}

// Shared by HilfeGruppen and HilfeProgrammnamen, so a change of wording shows in both. It writes
// no empty lines of its own because both callers place it in the middle of a longer text.
void WildcardLines() {
  Lines({"* : paßt auf alles in beliebiger Länge, *xy* geht aber auch."_cp,
         "? : paßt auf ein beliebiges Zeichen"_cp,
         "[]: innerhalb dieser Klammern können mehrere Zeichen angegeben"_cp,
         "    werden, von denen eines an der aktellen Position vorkommen"_cp, "    muß."_cp});
}

// The parameter is only the first half of a sentence: it has to end in "Zur", since the fixed
// second line goes on with "Sicherheit erscheinen nur". Both callers keep to this.
void PasswordFeld(const Text& first) {
  if (FieldInputMode) {
    // In field mode the text starts at the field's own position and the rest of the screen is
    // cleared first, so nothing older remains beside or below the two lines. Block would be wrong
    // here, as its leading line end would move the cursor away from that position.
    TxWrite(CallerText, CursorPosCode(FieldCol, FieldRow) + kClearEos);
    Lines({first, "Sicherheit erscheinen nur "_cp + DQ + "X" + DQ + " auf Ihrem Bildschirm."_cp});
    return;
  }
  Block({first, "Sicherheit erscheinen nur "_cp + DQ + "X" + DQ + " auf Ihrem Bildschirm."_cp});
}

}  // namespace

void HilfeName() {
  Block({"Wenn Sie eingetragener QUOR-Benutzer sind, geben Sie"_cp,
         "hier bitte Ihren Vor- und Nachnamen durch ein Leerzeichen"_cp, "getrennt ein."_cp});
}

void HilfePassword() {
  Block({"Wenn Sie eingetragener QUOR-Benutzer sind, geben Sie"_cp,
         "hier bitte Ihr Password ein. Zur Sicherheit erscheint"_cp,
         "nur "_cp + DQ + "X" + DQ + " auf Ihrem Bildschirm."_cp});
}

// The key path (H)(B)(P) is spelled out in the text and has to follow the menus if their hot keys
// change. The same goes for (I)(Q) in HilfeBeitrag and for (A)(L) and (A)(S) in HilfeStichwort.
void HilfePasswordWahl() {
  Block({"Geben Sie ein Password an, das Ihnen allein den Zugriff auf"_cp,
         "Ihr persönliches Fach in QUOR ermöglicht. Sie können Ihr Pass-"_cp,
         "word später mit (H)(B)(P) vom Hauptmenü aus ändern."_cp});
}

void HilfeAltesPassword() {
  PasswordFeld("Geben Sie hier zur Kontrolle Ihr altes Password ein. Zur"_cp);
}

void HilfeNeuesPassword() { PasswordFeld("Geben Sie hier bitte Ihr neues Password ein. Zur"_cp); }

void GastInfo(bool downloadErlaubt) {
  // The guest information is optional: without the file the built-in text serves, unlogged.
  const Text info = InfoPath + "GASTINFO.INF";
  // The built-in text is reached in two ways: the file does not exist, or ShowTextFile returns
  // false. After a successful display the function returns at once, so the empty line at the end
  // is not added to the file's text.
  if (FileExists(info) && ShowTextFile(info)) return;
  // The flag chooses between the built-in texts only; a GASTINFO.INF that was shown is the same
  // for guests with and without download.
  if (downloadErlaubt) {
    Lines({"Als Gast können Sie in QUOR alles das, was ein normaler eingetragener Be-"_cp,
           "nutzer auch kann (außer Kleinigkeiten wie Password ändern etc., aber wie"_cp,
           "soll das auch funktionieren). Probieren Sie die QUOR bitte erst als Gast"_cp,
           "aus, und tragen Sie sich erst in die Benutzerliste ein, wenn Sie die QUOR"_cp,
           "regelmäßig benutzen wollen."_cp});
  } else {
    Lines({"Als Gast können Sie in QUOR nur einen Teil dessen, was ein normaler ein-"_cp,
           "getragener Benutzer kann. So ist z.B. der DOWNLOAD für Gäste gesperrt"_cp,
           "(Der Sysop hat sicherlich Gründe dafür, die er Ihnen gerne darlegen wird)."_cp, "",
           "Probieren Sie die QUOR bitte trotzdem erst als Gast aus, ziehen Sie sich eine"_cp,
           "Fileliste, lesen Sie ein paar Mitteilungen und tragen Sie sich erst in die"_cp,
           "Benutzerliste ein, wenn Sie die QUOR regelmäßig benutzen wollen."_cp});
  }
  TxWriteLn(CallerText);
}

// The name is inserted as given: "Karl" yields "Hallo Karl!", an empty name yields "Hallo !".
void HilfeBeitrag(const Text& name) {
  Block({"Hallo "_cp + name + "!",
         "damit die Quor einigermaßen läuft, erwarten wir von jedem, der die Quor"_cp,
         "regelmäßig benutzen will, einen Beitrag, damit wenigstens ein Teil der Kosten"_cp,
         "gedeckt ist. Nähere Informationen gibt es bei (I)(Q) vom Hauptmenü aus."_cp});
}

void HilfeBetreff() {
  Block({"Betreffzeile:"_cp, "", "Dient zur Kennzeichnung des Inhalts einer persönlichen"_cp,
         "Mitteilung. Wenn beim Antworten nur <CR> getippt wird,"_cp,
         "wird der Betreff der gelesenen Mitteilung übernommen."_cp});
}

void HilfeStichwort() {
  Block({"Stichwort:"_cp, "", "MUSS zur Kennzeichnung des Inhalts einer allgemeinen"_cp,
         "Mitteilung eingegeben werden. Mit (A)(L) kann man die"_cp,
         "Stichwörten listen, mit (A)(S) Mitteilungen mit einem"_cp,
         "bestimmten Stichwort abrufen."_cp});
}

void HilfeZeileneditor() {
  // "<CR>" is printed as these four characters and is no line end; the last line reads: Ende der
  // Mitteilung mit "."<CR>
  Block({"Controlzeichen im Zeileneditor:"_cp, "", "Ctrl-H oder DEL : ein Zeichen zurück"_cp,
         "Ctrl-W : ein Wort zurück"_cp, "Ctrl-X : Zurück zum Zeilenanfang"_cp,
         "Ctrl-U : Zeichen unter dem Cursor übernehmen"_cp,
         "Ctrl-I (TAB) : ein Wort nach rechts übernehmen"_cp,
         "Ende der Mitteilung mit "_cp + DQ + "." + DQ + "<CR>"});
}

void HilfeStichwortSuche() {
  // The quoted example QUOR VERSION 3.0 breaks across two entries: the quotation mark opens before
  // QUOR at the end of one and closes after 3.0 at the start of the next. Rewrapping the text has
  // to keep the pair together.
  Block({"Stichwörter suchen:"_cp, "", "Beim Suchen nach Stichwörtern wird auch nach Teilstrings"_cp,
         "gesucht, d.h. bei Eingabe von "_cp + DQ + "QUOR" + DQ + " wird z.B. " + DQ +
             "QUOR VERSION",
         "3.0" + DQ + " und " + DQ + "TERMINAL UND QUOR" + DQ + " gefunden."});
}

void HilfeFachTitel() {
  Block({"Titel des eigenen Fachs eingeben:"_cp, "",
         "Ihr Fachtitel wird an alle ausgegeben, die eine Mitteilung an"_cp,
         "Sie schreiben wollen. Er dient damit z.B. zur Ankündigung von"_cp,
         "vorübergehender Abwesenheit etc."_cp});
}

void HilfeLoeschen() {
  Block({"Mitteilungen löschen:"_cp, "",
         "Sie können Ihre eigenen Mitteilungen löschen, noch einmal selbst"_cp,
         "lesen, oder einfach nur nachsehen, ob sie ihren Adressaten schon"_cp,
         "erreicht haben. Mit (I) können Sie rauskriegen, wann der Empfänger"_cp,
         "einer persönlichen Mitteilung zum letzten Mal angerufen hat."_cp});
}

void HilfeNamen() {
  Block({"Namen eingeben:"_cp, "",
         "z.B. der Name "_cp + DQ + "Karl Mustermann" + DQ + ": mögliche Eingaben wären u.a."_cp,
         "km (also Initialen), k.mustermann, karl.m., k.m. oder ka.mu."_cp,
         "d.h. Vor- und Nachnamen können mit "_cp + DQ + "." + DQ + " abgekürzt werden."_cp,
         "Als Adressat ist auch der Name "_cp + DQ + "SYSOP" + DQ + " erlaubt.",
         "Um den Chef einer Gruppe zu erreichen, kann man 'CHEF <Gruppenname>' eingeben."_cp,
         "Kleinbuchstaben werden umgewandelt."_cp});
}

void HilfeBetriebssystem() {
  Block({"Geben Sie hier bitte ein, nach welchem Betriebssystem"_cp,
         "Sie die Benutzerliste durchsuchen möchten. Leider"_cp,
         "sind die Einträge nicht einheitlich, darum kann es"_cp,
         "passieren, daß nicht alle Benutzer gefunden werden."_cp});
}

// The false at the end suppresses the closing empty line that Block writes by default.
void HilfePlzGebiet() {
  Block({"Geben Sie hier ein, nach welchem PLZ-Gebiet Sie die"_cp,
         "Benutzerliste durchsuchen möchten. Wenn Ihre Eingabe"_cp,
         "nicht mit einem Länderkennzeichen wie "_cp + DQ + "D-" + DQ + " beginnt, wird",
         "das Länderkennzeichen in den Einträgen ignoriert."_cp},
        false);
}

// Picks one line by the type letter, in upper case only. With 'W' the caller sees an empty line,
// the heading, an empty line, the limit 65535, the hint about <CR> and a last empty line.
void HilfeZahlen(char typ) {
  TxWriteLn(CallerText);
  Lines({"Zahlen eingeben:"_cp, ""});
  // The limits are mere text and nothing here enforces them, so they must be kept in step with
  // what the number input accepts.
  switch (typ) {
    case 'I':
      TxWriteLn(CallerText, "Hier können Sie positive ganze Zahlen bis max. 32767 eingeben."_cp);
      break;
    case 'W':
      TxWriteLn(CallerText, "Hier können Sie positive ganze Zahlen bis max. 65535 eingeben."_cp);
      break;
    case 'L':
      TxWriteLn(CallerText, "Hier können Sie positive ganze Zahlen bis max. 999999 eingeben."_cp);
      break;
    case 'S':
      TxWriteLn(CallerText,
                "Hier können Sie positive und negative ganze Zahlen bis max.+/- 32767 eingeben."_cp);
      break;
    // An unknown letter, a lower-case 'i' for instance, leaves out the limit line; the heading and
    // the hint about the default still appear.
    default:
      break;
  }
  TxWriteLn(CallerText, "Wenn Sie nur <CR> tippen, wird immer ein Default angenommen,"_cp);
  TxWriteLn(CallerText);
}

void HilfeDatum() {
  // A field has already fixed where the cursor stands, so the leading line end is left out in
  // field mode. The closing one below is written in both modes.
  if (!FieldInputMode) TxWriteLn(CallerText);
  Lines({"Legale Datums-Eingaben: "_cp + DQ + "0" + DQ + " = heute, " + DQ + "-1" + DQ +
             " = gestern usw.",
         DQ + "So" + DQ + " = letzten Sonntag usw., " + DQ + "13" + DQ +
             " = 13. des aktuellen Monats,",
         DQ + "13.4" + DQ + " = 13. April diesen Jahres, " + DQ + "13.4.89" + DQ +
             " ist natürlich auch ok."_cp});
  TxWriteLn(CallerText);
}

// Framed by hand because one paragraph is conditional and the wildcard lines come from a shared
// helper.
void HilfeGruppen(bool sternMinusErlaubt) {
  TxWriteLn(CallerText);
  Lines({"Gruppe eingeben:"_cp, "", DQ + "L" + DQ + " Liste aller Gruppen",
         DQ + "L:<Wildcards>" + DQ + " alle Gruppen, die auf <Wildcards> passen ",
         DQ + "+:<Wildcards>" + DQ + " alle bestellten Gruppen mit <Wildcards>",
         DQ + "-:<Wildcards>" + DQ + " alle nicht bestellten Gruppen mit <Wildcards>", ""});
  // The paragraph brings its own empty line at the end, so the spacing before "Wildcards:" is the
  // same with and without it.
  if (sternMinusErlaubt)
    Lines({"Bei Eingabe von "_cp + DQ + "*-" + DQ +
               " werden SÄMTLICHE abbestellbaren Gruppen abbestellt."_cp,
           ""});
  Lines({"Wildcards:"_cp, ""});
  WildcardLines();
  TxWriteLn(CallerText);
}

void HilfeKriterien() {
  // By the rule in this text, '-5+6' changes the existing selection because its first number has a
  // sign, while '8+9+10' and '1,2,3' start a new one because their first number has none.
  Block({"Kriteriennummern eingeben:"_cp, "", "Geben Sie hier eine oder mehrere Nummern ein."_cp,
         "Die ausgerückten Kriterien selektieren automatisch die"_cp,
         "danach eingrückten Kriterien."_cp, "Ein '+' vor der Nummer schaltet das Kriterium ein,"_cp,
         "ein '-' entsprechend aus."_cp, "Das Plus ist optional, kann aber wie ' ' oder ',' als"_cp,
         "Trennzeichen verwendet werden."_cp, "Die alten Kriterien werden automatisch gelöscht,"_cp,
         "wenn Sie nicht der ersten Nummer ein + oder - "_cp, "voranstellen."_cp,
         "Als Abbruchbedingung gilt hier die Eingabe von ' '= <SPACE>,"_cp,
         "dann bleibt die alte Selektion erhalten."_cp, "",
         "Eingabebeispiele: '-5+6', '8+9+10', '1,2,3'"_cp});
}

void HilfeFileAuswahl() {
  // The limit of 240 characters and the list of separators are stated here only as text; they have
  // to match the input that offers this help.
  Block({"Die gewünschten Files werden mit der Nummer oder dem Namen"_cp,
         "bestimmt. Eine Nummer besteht aus dem optionalen Prefix '#'"_cp, "und einer Zahl."_cp,
         "Die Nummern können auch als Bereich angegeben werden, z.B.: '1..10'"_cp,
         "Ein Name besteht aus den Wildcards '*','?','[]' sowie allen"_cp,
         "unter MS-Dos erlaubten Zeichen (Buchstaben und Ziffern)"_cp,
         "Innerhalb der [] können einzelne Zeichen angegeben werden, von"_cp,
         "denen eins an der entsprechenden Position vorkommen muß."_cp,
         "Der Prefix '+' vor einem Filenamen mit Wildcards "_cp,
         "selektiert ohne Nachfrage alle passenden Files."_cp,
         "Einzelne Files können durch ',',' ',';' oder ':' getrennt werden."_cp,
         "Insgesamt ist die Eingabe auf 240 Zeichen begrenzt."_cp},
        false);
}

void HilfeProgrammnamen() {
  // The leading line end, the two groups of lines around WildcardLines and the closing line end
  // give the same picture as Block, which cannot take the shared part in between.
  TxWriteLn(CallerText);
  Lines({"Programmnamen  mit Wildcards eingeben:"_cp, "",
         "Neben den normalen Zeichen für die Filenamen sind hier erlaubt:"_cp});
  WildcardLines();
  Lines({"Dadurch kann der Filename natürlich länger werden als die sonst"_cp,
         "erlaubten 8 Zeichen für Name und 3 Zeichen für Extension."_cp});
  TxWriteLn(CallerText);
}

void HilfeTaggen() {
  // The digits are laid out as on a numeric keypad, 7 8 9 above 4 and 6 above 1 2 3, and the
  // spaces inside the entries keep the columns aligned. The 20 entries and two framing lines make
  // 22 line ends, so a few more would push the heading off a screen of 24 or 25 rows.
  Block({"Das Taggen:"_cp, "", " Cursorbewegung mit:"_cp,
         " 7: zum Anfang         8: 1 File hoch       9: einen Bildschirm hoch"_cp,
         " 4: 5 Bildscirme hoch                       6: 5 Bildschirme runter"_cp,
         " 1: zum Ende           2: 1 File runter     3: eine Seite runter"_cp, "",
         "Selektieren:"_cp, "", " +:File markieren,     -: File deselktieren <SPACE>: toggeln"_cp,
         " 0:wie + und 2         , oder .: wie 1 und -"_cp,
         " *: alle Files selektieren    %: alle Files deselektieren"_cp, "", "andere Tasten:"_cp,
         " 5: zwischen selektierten Files und Liste wechseln"_cp, " S: Fileauswahl ändern"_cp,
         " I: Archivinhalt anzeigen (markiertes File)"_cp,
         " cr: Filebeschreibung aus/einschalten"_cp,
         " F: normales Ende (mit anschließendem Download,...)"_cp,
         " Z: zurück, also Abbrechen."_cp});
}

}  // namespace quor
