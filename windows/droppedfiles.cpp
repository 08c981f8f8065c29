#include "windows/droppedfiles.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <optional>

namespace zeltra {

namespace {

const char* const kUriList = "text/uri-list";

// The path of one URL of the list, or nothing for a URL that is not a
// local file.
std::optional<std::string> localPathOf(QByteArray url) {
    const QByteArray scheme = url.left(5).toLower();
    if (scheme != "file:") return std::nullopt;
    url.remove(0, 5);
    // A query or a fragment is not part of the name (a '?' or '#' in a name
    // is percent-encoded).
    for (qsizetype i = 0; i < url.size(); ++i)
        if (url[i] == '?' || url[i] == '#') {
            url.truncate(i);
            break;
        }
    if (url.startsWith("//")) {
        const qsizetype slash = url.indexOf('/', 2);
        const QByteArray host = url.mid(2, slash < 0 ? -1 : slash - 2).toLower();
        // Another machine's file is not one this program can open.
        if (!host.isEmpty() && host != "localhost") return std::nullopt;
        url = slash < 0 ? QByteArray() : url.mid(slash);
    }
    if (!url.startsWith('/')) return std::nullopt;
    std::string path = QByteArray::fromPercentEncoding(url).toStdString();
    // The system would end the name at a NUL and open another file.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace

std::vector<std::string> FilesOfUriList(const QByteArray& uriList) {
    std::vector<std::string> files;
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();  // also the '\r' of a "\r\n" line end
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (std::optional<std::string> path = localPathOf(line)) files.push_back(std::move(*path));
    }
    return files;
}

std::vector<std::string> LocalFiles(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(QLatin1String(kUriList))) return {};
    return FilesOfUriList(mime->data(QLatin1String(kUriList)));
}

}  // namespace zeltra
