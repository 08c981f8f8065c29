/*
 * Keeps the recent projects as one string list in the settings; every call reads it afresh and a
 * change writes it back whole, so no copy is held between calls.
 */
#include "windows/recentprojects.h"

#include <QFileInfo>
#include <QSettings>

namespace zeltra {

namespace {

const char* const kKey = "recentProjects";

QStringList load() {
    QSettings settings(QStringLiteral("Zeltra"), QStringLiteral("Zeltra"));
    return settings.value(QLatin1String(kKey)).toStringList();
}

void store(const QStringList& list) {
    QSettings settings(QStringLiteral("Zeltra"), QStringLiteral("Zeltra"));
    settings.setValue(QLatin1String(kKey), list);
}

}  // namespace

QStringList RecentProjects::List() { return load(); }

void RecentProjects::Add(const QString& path) {
    // Made absolute before the comparison, so a relative path to a listed file moves its entry up.
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList list = load();
    list.removeAll(file);
    list.prepend(file);
    while (list.size() > kMax) list.removeLast();
    store(list);
}

void RecentProjects::Remove(const QString& path) {
    QStringList list = load();
    list.removeAll(path);
    store(list);
}

}  // namespace zeltra
