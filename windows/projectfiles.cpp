#include "windows/projectfiles.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <new>

#include "editing/undoablecommands.h"
#include "engine/picturefit.h"
#include "imageio/pictureload.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/vectorfile.h"
#include "windows/imageview.h"
#include "windows/localpath.h"

namespace zeltra {

namespace {

bool hasSuffix(const QString& path, const char* suffix) {
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool IsProjectFile(const QString& path) { return hasSuffix(path, "zeltra"); }

bool IsVectorFile(const QString& path) { return hasSuffix(path, "vek"); }

QStringList LocalFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

ProjectFiles::ProjectFiles(Project& project) : project_(project) {}

ProjectFiles::Decoded ProjectFiles::TakeStartPicture(const QString& path) {
    const std::string file = LocalPath(path);
    // Everything that can fail (reading, converting, memory for the buffers
    // and the two pictures) happens before the project or a view changes.
    Project staged;
    Decoded shown;
    try {
        staged.SetStartImage(LoadPicture(file));
        shown.start = DecodePicture(*staged.StartBmp);
        shown.end = DecodePicture(*staged.EndBmp);
    } catch (const std::bad_alloc&) {
        throw Error("Cannot load picture " + file + ": out of memory");
    }
    ReplacePictures(project_, std::move(staged), file);
    return shown;
}

void ProjectFiles::TakeEndPicture(const std::string& file) {
    ReplaceEndPicture(project_, LoadPicture(file), file);
}

MemoryStream ProjectFiles::ReadPicture(const std::string& file) const { return LoadPicture(file); }

std::optional<QSize> ProjectFiles::ForeignSize(const MemoryStream& picture) const {
    const std::int32_t w = picture.ReadInt32At(kOffWidth);
    const std::int32_t h = picture.ReadInt32At(kOffHeight);
    if ((w + 3) / 4 * 4 == project_.ImgWidth && h == project_.ImgHeight) return std::nullopt;
    return QSize(w, h);
}

void ProjectFiles::TakeEndPicture(const std::string& file, MemoryStream picture,
                                  std::optional<Fit> fit) {
    if (fit && ForeignSize(picture))
        picture = FitPicture(picture, project_.ImgWidth, project_.ImgHeight, *fit);
    ReplaceEndPicture(project_, std::move(picture), file);
}

void ProjectFiles::SaveEndPicture(const QString& path) const {
    SaveBmpBuffer(LocalPath(path), *project_.EndBmp, project_.ImgWidth, project_.ImgHeight);
}

void ProjectFiles::SaveVectors(const QString& path) {
    SaveVectorFile(LocalPath(path), project_.Pairs);
    MarkPairsSaved();
}

void ProjectFiles::LoadVectors(const QString& path) {
    // The file's pairs join those already there: they are saved only if
    // those were, or pairs drawn before the load would be lost unasked.
    const bool wasSaved = !HasUnsavedPairs();
    LoadPairsFromFile(project_, LocalPath(path));
    if (wasSaved) MarkPairsSaved();
}

bool ProjectFiles::HasUnsavedPairs() const { return SerializePairs(project_.Pairs) != savedPairs_; }

void ProjectFiles::MarkPairsSaved() { savedPairs_ = SerializePairs(project_.Pairs); }

ProjectFileData ProjectFiles::ProjectData(const PairParameters& newPairs) const {
    ProjectFileData saved;
    saved.startPicture = project_.StartFile;
    saved.endPicture = project_.EndFile;
    saved.newA = newPairs.A;
    saved.newB = newPairs.B;
    saved.newP = newPairs.P;
    saved.pairs = AllPairValues(project_.Pairs);
    // Left out while they are the defaults: such a file stays as before.
    if (project_.Output != OutputSettings{}) saved.output = project_.Output;
    return saved;
}

void ProjectFiles::SaveProject(const QString& path, const PairParameters& newPairs) {
    SaveProjectFile(LocalPath(path), ProjectData(newPairs));
    ProjectPath = QFileInfo(path).absoluteFilePath();
    MarkPairsSaved();
}

void ProjectFiles::TakeProjectPairs(const ProjectFileData& project) {
    project_.FreePairs();
    project_.Pairs = PairListOf(project.pairs);
    // An opened project starts with nothing to undo and nothing unsaved.
    project_.history.Clear();
    MarkPairsSaved();
}

void ProjectFiles::Release() {
    project_.FreePairs();
    project_.StartBmp.reset();
    project_.EndBmp.reset();
}

}  // namespace zeltra
