// The folder an archive is unpacked into: made empty for one run of an archiver inside the target
// folder, so that whatever the archive holds ("../" names, absolute names, links, folders) stays
// inside it; afterwards only the plain files lying directly in it are taken out, and the folder
// goes with everything else in it.
#pragma once

#include <string>
#include <vector>

namespace quor::platform {

// A new empty folder inside parent (a host path), 8 characters long; empty on failure.
std::string MakeUnpackDir(const std::string& parent);
// The names of the regular files directly inside (no links, folders or devices), sorted.
std::vector<std::string> PlainFilesIn(const std::string& dir);
// Moves dir/name to target (a host path), replacing a file there.
bool MovePlainFile(const std::string& dir, const std::string& name, const std::string& target);
// Removes the folder and everything below it, following no link.
void RemoveUnpackDir(const std::string& dir);

}  // namespace quor::platform
