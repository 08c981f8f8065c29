#pragma once
// The local files of a drag, read from the raw bytes of its text/uri-list:
// each file:// URL (no host, or "localhost") percent-decoded as bytes, so
// that a name which is not UTF-8 arrives as the file system has it (QUrl
// would turn such bytes into replacement characters). Other URLs, comment
// lines and blank lines are left out.

#include <string>
#include <vector>

class QByteArray;
class QMimeData;

namespace zeltra {

std::vector<std::string> FilesOfUriList(const QByteArray& uriList);
// The local files of a drag, in their order; none without a uri-list.
std::vector<std::string> LocalFiles(const QMimeData* mime);

}  // namespace zeltra
