// What a transfer leaves in an upload folder is what the sender chose: names in any case and
// length, subfolders, links. The folder is brought back to plain files directly inside it, with
// upper-cased names; the folder itself is for the owner only.
#pragma once

#include <vector>

#include "platform/cp437.h"

namespace quor::platform {

// Every entry that is no regular file (links and folders included) is removed without following
// it; a regular file gets its name upper-cased, and is deleted when nameOk refuses that name or
// another file already has it. Gives the names of the deleted regular files.
std::vector<Text> UploadOrdnerBereinigen(const Text& dosDir, bool (*nameOk)(const Text& name));

// The name is a regular file itself, not a link to one.
bool IstNormaleDatei(const Text& dosName);

}  // namespace quor::platform
