#pragma once
// File names between Qt's strings and the file system. A name the program
// gets as bytes (its arguments, a drop, a project file, the settings) stays
// bytes up to the open, so that a name which is not UTF-8 opens that very
// file; a QString holds only what is shown (bytes that are not UTF-8 become
// replacement characters there) and the names the file dialogs give, which
// Qt has decoded itself and which go back through the same encoding.

#include <QString>
#include <string>

namespace zeltra {

// A name from a dialog or typed in, in the system's encoding of names.
std::string LocalPath(const QString& path);
// A name as the user sees it.
QString ShownName(const std::string& file);
// The name made absolute from the current folder, "." and ".." taken out,
// with its bytes as they are.
std::string AbsoluteName(const std::string& file);
// Whether the name's extension is `suffix` (ASCII, any case).
bool HasSuffix(const std::string& file, const char* suffix);
// Whether the file (or folder) is there.
bool NameExists(const std::string& file);

}  // namespace zeltra
