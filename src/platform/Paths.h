#pragma once

#include <string>

namespace platform {

// Full path of the running executable, empty when it cannot be found.
std::u16string GetModulePath();
// The folder part of |path| with its last separator ("\" or "/"); empty when
// the path has none.
std::u16string FolderOf(const std::u16string& path);
// The executable's folder, ending with "/".
std::u16string GetProgramFolder();

bool PathExists(const std::u16string& path);
bool DirectoryExists(const std::u16string& path);
// Creates |path| and every missing parent, outermost first, each for the
// player alone (0700). Stops at the first level that can neither be created
// nor found as a directory.
bool CreateDirectoryTree(const std::u16string& path);
// Whether a file can be made in the folder |path|, found by making one and
// removing it again: permissions, read-only mounts and ownership all count.
bool CanWriteInFolder(const std::u16string& path);
// Whether the existing file |path| can be opened for appending (without
// waiting on a FIFO).
bool CanAppendToFile(const std::u16string& path);
// Joins a folder and a relative name with one separator between them.
std::u16string CombinePath(const std::u16string& folder, const std::u16string& name);
// The "file:" address of the absolute |path|; empty for a relative one.
std::u16string FileUrlOf(const std::u16string& path);

}  // namespace platform
