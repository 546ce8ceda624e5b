// Infiles for exchange tests: blocks of tag and content lines written as a front-end writes them
// (CR LF line ends, umlauts in the caller's set, the closing "#"), plain or packed by the real zip.
#pragma once

#include <string>
#include <vector>

namespace quor::test {

class InFileBuilder {
 public:
  // The umlaut set the text is written in: 0 transliterated ("ae"), 2 CP437 (the default).
  explicit InFileBuilder(int umlautSatz = 2) : satz_(umlautSatz) {}
  // "#" + name starts a block.
  InFileBuilder& Block(const std::string& name);
  // A tag line: the tag character and its value (UTF-8).
  InFileBuilder& Tag(char tag, const std::string& value);
  // A content line ":" + text (UTF-8).
  InFileBuilder& Content(const std::string& text);
  // A command block with one content line per command.
  InFileBuilder& Commands(const std::vector<std::string>& commands);
  // A line as it stands (UTF-8), for malformed input.
  InFileBuilder& Raw(const std::string& line);
  // The infile's bytes, ending with the line "#".
  std::string Text() const;
  // Written to a host file; with zip the text goes as member "InFile.txt" into a zip archive at
  // the path (made by the real zip). False when it could not be made.
  bool Write(const std::string& path) const;
  bool WriteZip(const std::string& path) const;

 private:
  std::string Convert(const std::string& utf8) const;
  int satz_;
  std::string text_;
};

}  // namespace quor::test
