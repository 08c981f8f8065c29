#pragma once
// The project files opened or saved last, newest first, kept between runs
// in the user's settings (QSettings, organisation and application "Zeltra").
// Each is kept as the bytes of its absolute name, so that a name which is not
// UTF-8 reopens that very file.

#include <string>
#include <vector>

namespace zeltra {

class RecentProjects {
public:
    static constexpr int kMax = 8;
    static std::vector<std::string> List();
    // Puts the file first (once).
    static void Add(const std::string& file);
    static void Remove(const std::string& file);
};

}  // namespace zeltra
