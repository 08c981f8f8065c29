#pragma once
// The project files opened or saved last, newest first, kept between runs
// in the user's settings (QSettings, organisation and application "Zeltra").

#include <QStringList>

namespace zeltra {

class RecentProjects {
public:
    static constexpr int kMax = 8;
    static QStringList List();
    // Puts the file first (once).
    static void Add(const QString& path);
    static void Remove(const QString& path);
};

}  // namespace zeltra
