#pragma once
// The files of one project window, without dialogs: pictures taken in as
// the start or end image, the end image and the pairs saved, the project
// file written and taken in, and whether the pairs are saved. Files are
// named by the file system's bytes (see localpath.h). Failures throw Error
// (or std::bad_alloc) before the project changes; the caller tells the user.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editing/editorhost.h"
#include "imageio/pictureload.h"
#include "model/outputsettings.h"
#include "model/project.h"
#include "model/projectfile.h"

namespace zeltra {

// Whether the file is a project file (by its extension ".zeltra").
bool IsProjectFile(const std::string& file);
// Whether the file is a sequence file (by its extension ".zeltraseq").
bool IsSequenceFile(const std::string& file);
// Whether the file is a vector file (by its extension ".vek").
bool IsVectorFile(const std::string& file);

class ProjectFiles {
public:
    explicit ProjectFiles(Project& project);

    // The picture as both images; returns them decoded for the views.
    // Everything that can fail happens before the project changes.
    struct Decoded {
        QImage start, end;
    };
    Decoded TakeStartPicture(const std::string& file);
    // The picture as the end image (the project has images).
    void TakeEndPicture(const std::string& file);
    // The same in two steps, so that a picture of another size can be asked
    // about in between: the picture read, its size when it differs from the
    // project's (a width widened to the project's counts as the same), and
    // the end image made of it, brought to the project's size by `fit`
    // when it has another (one undoable step).
    // The picture comes with its transparency, fitted alike.
    LoadedPicture ReadPicture(const std::string& file) const;
    std::optional<QSize> ForeignSize(const MemoryStream& picture) const;
    void TakeEndPicture(const std::string& file, LoadedPicture picture, std::optional<Fit> fit);
    // The end image as a BMP file (pads rows that a rotation left unaligned),
    // or as a PNG file with its transparency when the name ends in .png; a
    // warp it holds is saved then.
    void SaveEndPicture(const std::string& file);
    // The pairs to and from a vector file. Saving leaves them saved; loading
    // too unless there were unsaved pairs before. A failure part way through
    // reading keeps the pairs read so far.
    void SaveVectors(const std::string& file);
    void LoadVectors(const std::string& file);

    // Whether the pairs differ from what was last saved or loaded (a vector
    // file, a project). Undoing back to that state makes them saved again.
    bool HasUnsavedPairs() const;
    void MarkPairsSaved();
    // Whether the end picture holds a warp not saved since (see
    // EndPictureHoldsUnsavedWarp); undoing the warp makes it saved again.
    bool HasUnsavedWarp() const;

    // The project file this window was opened from or saved to last; empty
    // for none. Absolute.
    std::string ProjectPath;
    // What a project file holds of this window, with the frame's parameters
    // for new pairs.
    ProjectFileData ProjectData(const PairParameters& newPairs) const;
    // Writes the project file; it becomes the window's and the pairs saved.
    void SaveProject(const std::string& file, const PairParameters& newPairs);
    // The pairs of an opened project, in their order; nothing to undo and
    // nothing unsaved afterwards.
    void TakeProjectPairs(const ProjectFileData& project);

    // Lets go of the pairs and the pictures (the window is closing).
    void Release();

private:
    Project& project_;
    // The vector file bytes of the pairs as last saved or loaded.
    std::vector<std::uint8_t> savedPairs_;
    // The history's state when the end picture was last saved.
    std::uint64_t savedEnd_ = 0;
};

}  // namespace zeltra
