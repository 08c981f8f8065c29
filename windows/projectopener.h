#pragma once
// Projects and files opened by their names: a project file in a project
// window of its own, the other files of the command line together in one
// new window, the open and save dialogs of projects, and the menu of recent
// projects. Names that come as bytes (the program's arguments, a drop, the
// settings) reach the open as they are (see localpath.h).

#include <string>
#include <vector>

#include "windows/userdialogs.h"

class QMenu;
class QWidget;
class TMDIChild;

namespace zeltra {

struct PairParameters;

// What the opening asks of the frame.
class OpenerHost {
public:
    // A new, empty project window; it becomes the active one.
    virtual TMDIChild& NewProject() = 0;
    // An opened project's parameters for new pairs become the frame's.
    virtual void TakeNewPairParameters(const PairParameters& parameters) = 0;
    virtual void UpdateUndoItems() = 0;
    // The sequence dialog with these windows chosen, in this order, and
    // `frames` a step (0: as it was).
    virtual void ShowSequence(const std::vector<TMDIChild*>& windows, int frames) = 0;

protected:
    ~OpenerHost() = default;
};

class ProjectOpener {
public:
    // `frame` is the parent of the messages.
    ProjectOpener(OpenerHost& host, QWidget& frame);

    // A project file in a new project window; a file that cannot be read
    // (or whose start picture cannot) is told and opens nothing (null).
    TMDIChild* OpenProject(const std::string& file);
    // A sequence file: each of its projects in a window of its own, then the
    // sequence dialog with them in its order. A file that cannot be read is
    // told and opens nothing; a project that cannot is told, the rest open.
    void OpenSequence(const std::string& file);
    // Each project (or sequence) file in its own window(s), the pictures and
    // vector files together in one new window.
    void OpenFiles(const std::vector<std::string>& files);
    // The project (or sequence) named in the open dialog.
    void OpenChosenProject();
    // The window's project saved under the name chosen in the save dialog,
    // which proposes the file the project was opened from or saved to.
    void SaveChosenProject(TMDIChild& window);
    // The recent projects as the menu's items (shown decoded); an item whose
    // file is gone is removed from the list with a notice.
    void FillRecentMenu(QMenu& menu);

private:
    OpenerHost& host_;
    QWidget& frame_;
    FileDialog openDialog_;
    FileDialog saveDialog_;
};

}  // namespace zeltra
