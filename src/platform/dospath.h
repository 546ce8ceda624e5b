// DOS path texts of the box ("C:\QUOR\QCALL.LOG", "..\TEMP\", "nul") mapped to the folders of the
// Linux host. Every drive root maps to the box folder unless set otherwise; "." and ".." are
// resolved in the text and never climb above a root; existing names are found case-insensitively,
// new names are made in the given spelling. Texts are CP437; host names are UTF-8.
#pragma once

#include <string>

#include "platform/cp437.h"

namespace quor::platform {

// The box folder: the root of every drive without a root of its own. Default: the start directory.
void SetBoxFolder(const std::string& hostDir);
const std::string& BoxFolder();
// A drive of its own ('C'..'Z'); an empty host folder falls back to the box folder.
void SetDriveRoot(char drive, const std::string& hostDir);
// Back to the start state: no drive roots, box folder = start directory, current C:\.
void ResetPaths();

// DOS devices recognised in any folder and with any extension.
enum class DosDevice { None, Nul, Con, Com };
// The device a path names; comNr is set for "COMn".
DosDevice DeviceOf(const Text& dosPath, int* comNr = nullptr);

// The full DOS form of a path: drive, "\" separators, "." and ".." resolved, relative paths taken
// from the current directory of the drive. False when ".." would climb above the root.
bool ExpandDosPath(const Text& dosPath, Text& full);

// The host path of a DOS path; false (out empty) when the path leaves its root or is empty.
// "nul" maps to /dev/null, "con" to /dev/tty; "comN" is refused (ports belong to the line layer).
bool MapDosPath(const Text& dosPath, std::string& host);
// The same; empty when refused.
std::string MapPath(const Text& dosPath);

// The current drive and directory, as DOS keeps them per drive. ChangeDosDir takes a full or
// relative DOS directory; false when it does not exist or leaves the root.
Text CurrentDosDir();  // "C:\" or "C:\QUOR\TEMP"
bool ChangeDosDir(const Text& dosDir);
bool SelectDrive(char drive);
char CurrentDrive();

// Case-insensitive comparison of CP437 file names (ASCII letters and the German umlauts).
unsigned char FoldName(unsigned char c);
bool SameFileName(const Text& a, const Text& b);

}  // namespace quor::platform
