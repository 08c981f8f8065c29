// The project window and whole files: a project file's content taken in or
// given out, and files dropped on the window or named on the command line.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "imageio/pictureload.h"
#include "model/projectfile.h"
#include "windows/commandguard.h"
#include "windows/localpath.h"
#include "windows/tmdichild.h"

using namespace zeltra;

namespace {

bool hasSuffix(const QString& path, const char* suffix) {
    // Only the part after the last dot counts, in any letter case: "pairs.old.VEK" has the suffix
    // VEK and matches "vek".
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool IsProjectFile(const QString& path) { return hasSuffix(path, "zeltra"); }

ProjectFileData TMDIChild::ProjectData(const PairParameters& newPairs) const {
    ProjectFileData saved;
    saved.startPicture = StartFile;
    saved.endPicture = EndFile;
    saved.newA = newPairs.A;
    saved.newB = newPairs.B;
    saved.newP = newPairs.P;
    saved.pairs = AllPairValues(Pairs);
    return saved;
}

void TMDIChild::RestoreProject(const ProjectFileData& project) {
    // Each picture on its own: one that is missing is told, and the rest
    // still opens.
    if (!project.startPicture.empty())
        RunCommand(this, [&] { takeStartImage(QFile::decodeName(project.startPicture.c_str())); });
    // An end picture equal to the start is not read again. Without images, because the start
    // picture failed or none was named, there is nothing to replace an end in, so it is skipped.
    if (!project.endPicture.empty() && project.endPicture != project.startPicture && HasImages())
        RunCommand(this, [&] {
            ReplaceEndPicture(*this, LoadPicture(project.endPicture), project.endPicture);
        });
    FreePairs();
    Pairs = PairListOf(project.pairs);
    // An opened project starts with nothing to undo and nothing unsaved.
    history.Clear();
    // After the pairs are in place, so that the opened list is what later counts as saved.
    MarkPairsSaved();
    ReloadViews();
    DrawPairs();
    FollowProject(true);
}

// The first picture becomes the start, each later one the end, so of a.png, b.png and c.png the
// end is c.png. Each file is guarded by its own RunCommand, so one that fails does not stop those
// after it. A project opens in a window of its own and leaves this one's pairs alone.
void TMDIChild::TakeFiles(const QStringList& paths) {
    int pictures = 0;
    for (const QString& path : paths) {
        if (IsProjectFile(path)) {
            frame_.OpenProject(path);
        } else if (hasSuffix(path, "vek")) {
            RunCommand(this, [&] {
                LoadPairsFromFile(*this, LocalPath(path));
                MarkPairsSaved();
            });
        } else if (pictures++ == 0) {
            RunCommand(this, [&] { takeStartImage(path); });
        } else {
            RunCommand(this, [&] {
                const std::string file = LocalPath(path);
                // The first picture may have failed to load; this one then takes the start's
                // place.
                if (!HasImages()) {
                    takeStartImage(path);
                    return;
                }
                ReplaceEndPicture(*this, LoadPicture(file), file);
            });
        }
    }
    RunCommand(this, [&] {
        ReloadViews();
        if (frame_.VectorsShown()) DrawPairs();
        FollowProject(true);
    });
}

namespace {

QStringList localFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

}  // namespace

// Qt sends the drop only after an accepted enter, so a drag with no local file, such as a web
// link, is refused here.
void TMDIChild::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMDIChild::dropEvent(QDropEvent* event) {
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    TakeFiles(files);
}
