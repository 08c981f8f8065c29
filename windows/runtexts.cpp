#include "windows/runtexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "windows/userdialogs.h"

namespace zeltra {

bool FolderReadyFor(const QString& file, QWidget* parent) {
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo(folder).isDir()) return true;
    const QString question = QStringLiteral("Složka „%1“ neexistuje. Vytvořit ji?")
                                 .arg(QDir::toNativeSeparators(folder));
    if (!UserDialogs::Current().Confirm(question, parent)) return false;
    if (QDir().mkpath(folder)) return true;
    UserDialogs::Current().ShowError(
        QStringLiteral("Složku „%1“ nelze vytvořit.").arg(QDir::toNativeSeparators(folder)),
        parent);
    return false;
}

QString MorphDoneText(std::int32_t frames, const QString& prefix, FrameFormat format,
                      const QString& video) {
    QStringList parts;
    if (!prefix.isEmpty()) {
        const QFileInfo info(prefix);
        const QString suffix =
            format == FrameFormat::Png ? QStringLiteral(".png") : QStringLiteral(".bmp");
        const QString name = info.fileName();
        const QString count = frames == 1  ? QStringLiteral("1 snímek")
                              : frames < 5 ? QStringLiteral("%1 snímky").arg(frames)
                                           : QStringLiteral("%1 snímků").arg(frames);
        parts << QStringLiteral("%1 (%2 … %3) ve složce %4")
                     .arg(count)
                     .arg(name + QStringLiteral("1") + suffix)
                     .arg(name + QString::number(frames) + suffix)
                     .arg(QDir::toNativeSeparators(info.absolutePath()));
    }
    if (!video.isEmpty())
        parts << QStringLiteral("video %1")
                     .arg(QDir::toNativeSeparators(QFileInfo(video).absoluteFilePath()));
    return QStringLiteral("Hotovo: ") + parts.join(QStringLiteral(", "));
}

QString NoPairsText() {
    return QStringLiteral("Nejsou žádné páry vektorů: nakreslete nejprve aspoň jeden pár.");
}

}  // namespace zeltra
