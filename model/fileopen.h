#pragma once
// Opening a file the user named for reading. Only a regular file is read: a
// named pipe, a socket or a device would block the program or never end, so
// it is refused before anything waits on it.

#include <string>

namespace zeltra {

// Returns a descriptor open for reading (blocking reads, close on exec).
// Throws Error("Cannot open file <path>: <reason>"), the reason being the
// system's ("no such file or directory", "permission denied") or "not a
// regular file".
int OpenRegularFile(const std::string& path);

}  // namespace zeltra
