/*
 * Collects an infile line by line in memory and writes it out plain or zipped. Block, Tag, Content
 * and Commands all end in Raw, the one place where text is converted and gets its line end, and
 * return the builder so that calls can be chained.
 */
#include "support/infile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/cp437.h"

namespace quor::test {

namespace {

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

std::string InFileBuilder::Convert(const std::string& utf8) const {
  std::string cp = Utf8ToCp437(utf8);
  // Any set but 0 stays in code page 437. With 0 the byte 0x81 of "Tür" becomes "ue", which gives
  // "Tuer".
  if (satz_ != 0) return cp;
  static const std::pair<unsigned char, const char*> kForms[] = {
      {0x84, "ae"}, {0x94, "oe"}, {0x81, "ue"}, {0x8E, "Ae"}, {0x99, "Oe"}, {0x9A, "Ue"}, {0xE1, "ss"}};
  std::string out;
  // Unsigned, because a signed char above 0x7F would be negative and match no code in the table.
  for (unsigned char c : cp) {
    const char* form = nullptr;
    for (const auto& [code, f] : kForms)
      if (code == c) form = f;
    if (form)
      out += form;
    else
      out += static_cast<char>(c);
  }
  return out;
}

InFileBuilder& InFileBuilder::Block(const std::string& name) { return Raw("#" + name); }
InFileBuilder& InFileBuilder::Tag(char tag, const std::string& value) {
  return Raw(std::string(1, tag) + value);
}
InFileBuilder& InFileBuilder::Content(const std::string& text) { return Raw(":" + text); }
InFileBuilder& InFileBuilder::Commands(const std::vector<std::string>& commands) {
  Block("CMD");
  for (const std::string& c : commands) Content(c);
  return *this;
}
InFileBuilder& InFileBuilder::Raw(const std::string& line) {
  text_ += Convert(line) + "\r\n";
  return *this;
}

// The closing line goes on a copy, so building can continue after a call.
std::string InFileBuilder::Text() const { return text_ + "#\r\n"; }

bool InFileBuilder::Write(const std::string& path) const { return WriteBytes(path, Text()); }

bool InFileBuilder::WriteZip(const std::string& path) const {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/quor-infile-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  const std::string dir = tmpl;
  bool ok = WriteBytes(dir + "/InFile.txt", Text());
  const std::string zip = dir + "/in.zip";
  // Packing from inside the folder stores the member without a path. After a failure the later
  // steps are skipped, but the folder is still removed.
  ok = ok && std::system(("cd '" + dir + "' && zip -q in.zip InFile.txt").c_str()) == 0;
  std::error_code ec;
  ok = ok && fs::copy_file(zip, path, fs::copy_options::overwrite_existing, ec);
  fs::remove_all(dir, ec);
  return ok;
}

}  // namespace quor::test
