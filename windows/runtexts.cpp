/*
 * Holds the questions asked before a run writes its outputs and the texts shown around it.
 * RunCommands calls FolderReadyFor for each output, then MayReplaceOutputs, and starts nothing
 * when either returns false. It also composes MorphDoneText before the start and shows it only if
 * the run completes.
 */
#include "windows/runtexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "windows/userdialogs.h"

namespace zeltra {

// The last part of the path is taken as a file name, so the prefix /x/a asks for the folder /x.
// Refusing the offer returns false with no further message.
bool FolderReadyFor(const QString& file, QWidget* parent) {
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo(folder).isDir()) return true;
    const QString question = QStringLiteral("Složka „%1“ neexistuje. Vytvořit ji?")
                                 .arg(QDir::toNativeSeparators(folder));
    if (!UserDialogs::Current().Confirm(question, parent)) return false;
    // Makes missing parent folders too.
    if (QDir().mkpath(folder)) return true;
    UserDialogs::Current().ShowError(
        QStringLiteral("Složku „%1“ nelze vytvořit.").arg(QDir::toNativeSeparators(folder)),
        parent);
    return false;
}

// The count is 64-bit because a sequence's length, steps times frames, is passed here unclamped.
// Frames and video are gathered into one question, so the user answers once.
bool MayReplaceOutputs(const QString& prefix, std::int64_t frames, FrameFormat format,
                       const QString& video, QWidget* parent) {
    QStringList found;
    if (!prefix.isEmpty()) {
        const QFileInfo info(prefix);
        const QString name = info.fileName();
        const QString suffix =
            format == FrameFormat::Png ? QStringLiteral(".png") : QStringLiteral(".bmp");
        qint64 existing = 0;
        const QStringList entries =
            QDir(info.absolutePath()).entryList({name + QStringLiteral("*") + suffix}, QDir::Files);
        for (const QString& entry : entries) {
            // Cuts out what stands between the prefix and the suffix; the 4 is the length of
            // ".png" or ".bmp". For the prefix name a, "a12.bmp" has 7 characters, so 7 - 1 - 4 =
            // 2 are taken from position 1: "12". The wildcard also lets "abc.bmp" through, whose
            // "bc" fails as a number. With 10 frames, a12.bmp is not counted, as the run would not
            // write it.
            const QString number = entry.mid(name.size(), entry.size() - name.size() - 4);
            bool whole = false;
            const qint64 k = number.toLongLong(&whole);
            // The names the run writes: no sign, no leading zero.
            if (whole && k >= 1 && k <= frames && number == QString::number(k)) ++existing;
        }
        if (existing > 0)
            found << QStringLiteral("%1 snímků (%2…%3)").arg(existing).arg(name, suffix);
    }
    if (!video.isEmpty() && QFileInfo::exists(video))
        found << QStringLiteral("video „%1“").arg(QDir::toNativeSeparators(video));
    if (found.isEmpty()) return true;
    return UserDialogs::Current().Confirm(
        QStringLiteral("Výstup už existuje: %1. Přepsat?").arg(found.join(QStringLiteral(", "))),
        parent);
}

QString MorphDoneText(std::int32_t frames, const QString& prefix, FrameFormat format,
                      const QString& video) {
    QStringList parts;
    if (!prefix.isEmpty()) {
        const QFileInfo info(prefix);
        const QString suffix =
            format == FrameFormat::Png ? QStringLiteral(".png") : QStringLiteral(".bmp");
        const QString name = info.fileName();
        // Czech has one form for 1, another for 2 to 4 and a third from 5 up: 3 gives "3 snímky",
        // 12 gives "12 snímků".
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
