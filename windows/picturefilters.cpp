/*
 * Builds one open-dialog filter from four fixed suffixes followed by the ones Qt's image readers
 * report.
 */
#include "windows/picturefilters.h"

#include <QImageReader>
#include <QStringList>

namespace zeltra {

QString AllPicturesFilter() {
    QStringList patterns = {QStringLiteral("*.bmp"), QStringLiteral("*.png"),
                            QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        // Qt reports bmp, png and jpg too, and a suffix already listed is not repeated.
        if (!patterns.contains(pattern)) patterns.append(pattern);
    }
    return QStringLiteral("Všechny obrázky (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace zeltra
