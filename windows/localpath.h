#pragma once
// File names from the dialogs go to the file system in the system's own
// encoding of names (QFile::encodeName), and messages about them come back
// through the same encoding.

#include <QFile>
#include <QString>
#include <string>

namespace zeltra {

inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace zeltra
