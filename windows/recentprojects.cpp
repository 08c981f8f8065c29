/*
 * Keeps a short list of file names in the user's settings. Nothing is held in memory: each call
 * loads the list afresh, and Add and Remove write the whole of it back.
 */
#include "windows/recentprojects.h"

#include <QSettings>
#include <QVariantList>
#include <algorithm>

#include "windows/localpath.h"

namespace zeltra {

namespace {

const char* const kKey = "recentProjects";

// A missing key gives an empty list, and items of other types than bytes or text are skipped.
std::vector<std::string> load() {
    QSettings settings(QStringLiteral("Zeltra"), QStringLiteral("Zeltra"));
    const QVariant value = settings.value(QLatin1String(kKey));
    // The settings file reads a list of one back as that one value.
    QVariantList items;
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        items = value.toList();
    else if (value.isValid())
        items.append(value);
    std::vector<std::string> files;
    for (const QVariant& item : items) {
        // Lists written before names were kept as bytes hold strings.
        if (item.typeId() == QMetaType::QByteArray)
            files.push_back(item.toByteArray().toStdString());
        else if (item.typeId() == QMetaType::QString && !item.toString().isEmpty())
            files.push_back(LocalPath(item.toString()));
    }
    return files;
}

void store(const std::vector<std::string>& files) {
    QVariantList items;
    for (const std::string& file : files) items.append(QByteArray::fromStdString(file));
    QSettings settings(QStringLiteral("Zeltra"), QStringLiteral("Zeltra"));
    settings.setValue(QLatin1String(kKey), items);
}

}  // namespace

std::vector<std::string> RecentProjects::List() { return load(); }

// The name is made absolute first, so one file reached by two relative paths gets one entry. With
// eight entries a to h, adding c gives c, a, b, d to h; adding a new i makes nine, and the resize
// drops h.
void RecentProjects::Add(const std::string& file) {
    const std::string absolute = AbsoluteName(file);
    std::vector<std::string> files = load();
    std::erase(files, absolute);
    files.insert(files.begin(), absolute);
    if (files.size() > static_cast<std::size_t>(kMax)) files.resize(kMax);
    store(files);
}

// Compares the name as given, without making it absolute, so pass it as List returned it. An
// unknown name leaves the entries as they were.
void RecentProjects::Remove(const std::string& file) {
    std::vector<std::string> files = load();
    std::erase(files, file);
    store(files);
}

}  // namespace zeltra
