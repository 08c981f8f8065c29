/*
 * Opens and saves projects by file name for the frame, which it reaches through OpenerHost.
 * Project files from the open dialog, the recent menu, a sequence or a list of files all go
 * through OpenProject, which loads the file, has the host make a window and restores the project
 * into it. Loading runs inside RunCommand, and results come out through captured variables that
 * stay null or empty on failure, so callers test those.
 */
#include "windows/projectopener.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <optional>

#include "model/projectfile.h"
#include "model/sequencefile.h"
#include "windows/commandguard.h"
#include "windows/localpath.h"
#include "windows/projectfiles.h"
#include "windows/recentprojects.h"
#include "windows/tmdichild.h"

namespace zeltra {

ProjectOpener::ProjectOpener(OpenerHost& host, QWidget& frame) : host_(host), frame_(frame) {
    openDialog_.kind = FileDialog::Open;
    openDialog_.filters = {QStringLiteral("Projekty Zeltra (*.zeltra)")};
    saveDialog_.kind = FileDialog::Save;
    // Copied while the open dialog still has the single project filter; the next statement widens
    // the open dialog alone, so saving never offers sequences.
    saveDialog_.filters = openDialog_.filters;
    openDialog_.filters = {QStringLiteral("Projekty a sekvence Zeltra (*.zeltra *.zeltraseq)"),
                           QStringLiteral("Projekty Zeltra (*.zeltra)"),
                           QStringLiteral("Sekvence Zeltra (*.zeltraseq)")};
    saveDialog_.defaultSuffix = QStringLiteral("zeltra");
}

TMDIChild* ProjectOpener::OpenProject(const std::string& file) {
    TMDIChild* made = nullptr;
    RunCommand(&frame_, [&] {
        // Read and checked before any window is made; its parameters for
        // new pairs become the frame's.
        const ProjectFileData opened = LoadProjectFile(file);
        host_.TakeNewPairParameters({opened.newA, opened.newB, opened.newP});
        TMDIChild& window = host_.NewProject();
        if (!window.RestoreProject(opened, file)) {
            // Its pairs without the picture would only look loaded. Taken
            // out of the area first: the frame's menus are updated while it
            // dies, and must not find it listed.
            auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
            sub->mdiArea()->removeSubWindow(sub);
            // Removing a subwindow from its area does not delete it, so it is deleted here, and
            // the project window inside goes with it. made is still null, so the caller never sees
            // the dead window.
            delete sub;
            return;
        }
        // Reached after a successful restore, so a project that failed to open does not enter the
        // recent list.
        RecentProjects::Add(file);
        host_.UpdateUndoItems();
        made = &window;
    });
    return made;
}

void ProjectOpener::OpenSequence(const std::string& file) {
    std::optional<SequenceFileData> sequence;
    RunCommand(&frame_, [&] { sequence = LoadSequenceFile(file); });
    if (!sequence) return;
    std::vector<TMDIChild*> windows;
    // A project that fails is skipped and the order kept: if the second of three cannot be opened,
    // the dialog gets the first and the third.
    for (const std::string& project : sequence->projects)
        if (TMDIChild* window = OpenProject(project)) windows.push_back(window);
    host_.ShowSequence(windows, sequence->frames);
}

void ProjectOpener::OpenFiles(const std::vector<std::string>& files) {
    std::vector<std::string> rest;
    for (const std::string& file : files) {
        if (IsProjectFile(file))
            OpenProject(file);
        else if (IsSequenceFile(file))
            OpenSequence(file);
        else
            rest.push_back(file);
    }
    // Runs after the loop, so for a.zeltra, b.png and c.vek the project opens first, then b.png
    // and c.vek share one new window. With projects and sequences alone, no extra window is made.
    if (!rest.empty()) host_.NewProject().TakeFiles(rest);
}

void ProjectOpener::OpenChosenProject() {
    const QString path = UserDialogs::Current().Execute(openDialog_, &frame_);
    if (path.isEmpty()) return;
    if (IsSequenceFile(LocalPath(path)))
        OpenSequence(LocalPath(path));
    else
        OpenProject(LocalPath(path));
}

void ProjectOpener::SaveChosenProject(TMDIChild& window) {
    const std::string& own = window.ProjectPath();
    if (!own.empty()) saveDialog_.fileName = ShownName(own);
    const QString path = UserDialogs::Current().Execute(saveDialog_, &frame_);
    if (path.isEmpty()) return;
    // The dialog shows the project's own name decoded; kept as proposed, it
    // is that file, even when its name is not UTF-8.
    window.SaveProject(!own.empty() && path == ShownName(own) ? own : LocalPath(path));
}

void ProjectOpener::FillRecentMenu(QMenu& menu) {
    menu.clear();
    const std::vector<std::string> files = RecentProjects::List();
    for (const std::string& file : files) {
        QAction* item = menu.addAction(ShownName(file));
        // The name is captured by value because files ends with this call, and as raw bytes
        // because the decoded text may not lead back to the file. Existence is checked on the
        // click, since the file can vanish after the menu was filled. The lambda also holds this,
        // so the opener must live as long as the items can be triggered.
        QObject::connect(item, &QAction::triggered, &frame_, [this, file] {
            if (!NameExists(file)) {
                RecentProjects::Remove(file);
                UserDialogs::Current().ShowNotice(
                    QStringLiteral("Projekt %1 už neexistuje; byl odebrán ze seznamu.")
                        .arg(ShownName(file)),
                    &frame_);
                return;
            }
            OpenProject(file);
        });
    }
    if (files.empty()) menu.addAction(QStringLiteral("(žádné)"))->setEnabled(false);
}

}  // namespace zeltra
