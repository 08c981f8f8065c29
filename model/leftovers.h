#pragma once
// Hidden files that writers killed mid-save left behind. A write links its
// complete content in as ".zeltra-<pid>-<n>" (both hexadecimal) just before
// renaming it over the target; a process killed between the two leaves that
// file, which nothing else would ever remove. The folders written to are
// cleared of such files, and only of files whose writer is certainly gone:
// the name's process does not exist here, and the file has not been touched
// for a while (a writer on another machine sharing the folder, whose process
// this one cannot see, renames its file within moments of linking it).

#include <chrono>
#include <string>

namespace zeltra {

// Whether `name` (without a folder) is exactly such a file's name; sets pid.
bool IsWriterLeftoverName(const std::string& name, long& pid);

// Removes the regular files of `folder` named as above whose process is gone
// and whose status changed at least `minAge` ago. Returns how many; errors
// are ignored (the files are only clutter).
int RemoveWriterLeftovers(const std::string& folder, std::chrono::seconds minAge);

// RemoveWriterLeftovers(folder, 1 minute), once per folder in a run, so that
// a long sequence of frames costs one look at its folder.
void RemoveLeftoversOnce(const std::string& folder);

}  // namespace zeltra
