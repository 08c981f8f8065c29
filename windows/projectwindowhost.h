#pragma once
// What a project window needs from the frame that holds it: the run's
// settings and status bar, the common dialogs, progress, and the morph
// dialog. The main window implements it; a project window never sees more
// of it. The frame learns of a project window's own events (a run started
// or ended, a project file dropped) by its signals.

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

#include "editing/editorhost.h"
#include "model/morphtargets.h"
#include "windows/morphrequest.h"
#include "windows/userdialogs.h"

class RadaVektoru;

namespace zeltra {

class ProjectWindowHost {
public:
    virtual void SetStatusText(const QString& text) = 0;
    virtual QString StatusText() const = 0;
    virtual QColor DrawnColorQ() const = 0;
    virtual QColor ActiveColorQ() const = 0;
    // The idle Mode of the selected tool.
    virtual std::int32_t ToolMode() const = 0;
    // A, B and P for pairs drawn from now on.
    virtual PairParameters NewPairParameters() const = 0;
    // The parameter dialog, modal, for one pair; `number` is the pair's
    // number on the views.
    virtual void EditPairParameters(RadaVektoru& pair, int number) = 0;
    // Whether the show-vectors toggle is down.
    virtual bool VectorsShown() const = 0;
    // Whether the pairs carry their numbers on the views.
    virtual bool PairNumbersShown() const = 0;
    // A, B and P of the selected pair in their own field of the status bar
    // (empty: none), beside the status text.
    virtual void ShowPairInfo(const QString& text) = 0;
    virtual FileDialog& ImageOpenDialog() = 0;
    virtual FileDialog& ImageSaveDialog() = 0;
    virtual FileDialog& VectorOpenDialog() = 0;
    virtual FileDialog& VectorSaveDialog() = 0;
    // After each row of a warp or morph pass, painted at once.
    virtual void ShowRowProgress(int percent) = 0;
    // A run stopped part way: the progress bar empty again (a completed
    // run leaves its 100 %).
    virtual void ClearRowProgress() = 0;
    // The morph dialog (its frame count is the frame's setting): what the
    // user asked for, or nothing when the dialog was cancelled or a run of
    // any window is going on. The dialog shows `settings` (the project's
    // output settings) and, where set, the project's last frame count,
    // prefix and video (`last`); the request carries them as the user left
    // them.
    virtual std::optional<MorphRequest> AskForMorph(const OutputSettings& settings,
                                                    const MorphTargets& last) = 0;

protected:
    ~ProjectWindowHost() = default;
};

}  // namespace zeltra
