// The configuration reader: loads the box's configuration files once at start into a sorted list of
// named values and answers the typed requests of the modules (key, default), writing the request
// file that lists every key asked for with its value and default. CloseConfig ends the request
// phase: unrequested keys are reported and a fatal configuration error ends the program (code 99).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"
#include "base/records.h"
#include "base/textdev.h"

namespace quor {

// The check of a path request.
enum tPathCheck : std::uint8_t {
  PathMustExist = 0,  // must exist or is created; a failure is a fatal configuration error
  PathNoCheck = 1,
  PathCreateReport = 2,  // like 0, but a failure is only reported and the request returns false
};

// True when the last request found its key with a valid value.
extern bool ConfigFound;
// Set by the key ConfigVerbose: reports duplicates, unrequested keys and "Close OK.".
extern bool ConfigVerbose;
// The configuration-file name a tool may write into the program file: takes part in the file
// search only when it ends in ".CFG". Shipped as the 26 letters A..Z.
extern PStr<26> ConfigName;
// Where the reader's reports go: the local screen (standard output); tests put a memory device here.
extern TextDev ConfigScreen;
// The module whose requests follow (set by InitModule); a change of module draws a separator line
// in the request file.
extern Text ConfigModul;

// The module initialisation: finds and reads the configuration files, opens the request file.
void OpenConfig();
// Ends the request phase. A fatal configuration ends the program with exit code 99.
void CloseConfig();

bool ConfigBoolean(std::string_view key, bool def);
std::int16_t ConfigInteger(std::string_view key, std::int16_t def);  // -32767..32767
std::uint16_t ConfigWord(std::string_view key, std::uint16_t def);
std::int32_t ConfigLongint(std::string_view key, std::int32_t def);
double ConfigReal(std::string_view key, double def);
char ConfigChar(std::string_view key, char def);
// The value in string format, cut to maxLen characters.
void ConfigString(Text& dest, std::size_t maxLen, std::string_view key, std::string_view def);
// A directory path, expanded to a full DOS path ending in "\", checked as `check` says.
bool ConfigPathEx(Text& dest, std::size_t maxLen, std::string_view key, std::string_view def,
                  tPathCheck check);
void ConfigPath(Text& dest, std::size_t maxLen, std::string_view key, std::string_view def,
                bool mustExist);
// A section header in the request file; no effect on values.
void ConfigLabel(std::string_view name);
// false: the following requests are strict (a missing key is fatal); true: optional again.
void ConfigStrict(bool optional = false);
// ">>> q7Config: " + text on the screen and into the request file.
void ConfigMessage(const Text& text);
// ConfigMessage, and the configuration counts as fatally wrong.
void ConfigFatal(const Text& text);
// True when the directory (a DOS path ending in "\") exists or could be made with its parents.
bool CheckMakeDir(const Text& path);

}  // namespace quor
