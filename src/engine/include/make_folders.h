// Making the folder a document goes into, with the folders above it that are missing, as `mkdir -p`
// does. For the documents written into an output folder instead of beside their sources.
#pragma once

#include <string>

#include "platform.h"

namespace vornikel {

// Makes `folder` and any missing folders above it (0777 less the umask, as mkdir makes them). A folder
// that exists already is fine, also when another thread or process made it a moment ago. Throws IoError
// naming the folder that could not be made, with the system's reason (kExists: a file in its place).
void MakeFolders(const std::string& folder);

using platform::FolderOf;

}  // namespace vornikel
