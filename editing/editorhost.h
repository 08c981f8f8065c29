#pragma once
// What the pair editor needs from the window around it. The editor says
// what changed on a view; the window decides how to bring it to the screen.

#include <cstdint>
#include <string_view>

#include "editing/view.h"
#include "model/radavektoru.h"

namespace zeltra {

// What one view must show after an editor step, in this order.
struct ViewUpdate {
    // Reload the view from its image buffer (which erases every line) and
    // draw the view's vektor of every pair in the drawn colour. Otherwise
    // the view keeps what it shows.
    bool redraw = false;
    // Then this vektor in the active colour, or nothing.
    const vektor* active = nullptr;
    // Bring the view to the screen at once: a drag moves the mouse faster
    // than queued painting would follow. Only moves and the right press
    // (before its modal dialog) ask for it.
    bool now = false;
};

// A, B and P given to a pair drawn with the mouse.
struct PairParameters {
    float A = 0.0f;
    float B = 0.0f;
    float P = 0.0f;
};

class EditorHost {
public:
    virtual ~EditorHost() = default;
    // The one status text of the main window (UTF-8).
    virtual void SetStatusText(std::string_view text) = 0;
    virtual void UpdateView(View view, const ViewUpdate& update) = 0;
    // Shows the parameter dialog for one pair and returns when it is closed;
    // the dialog stores confirmed values into the pair.
    virtual void EditPairParameters(RadaVektoru& pair) = 0;
    // The values for a new pair, as they are at the moment of asking.
    virtual PairParameters NewPairParameters() const = 0;
    // The idle Mode of the selected tool.
    virtual std::int32_t ToolMode() const = 0;
    // A left press on a project without images: ask for the start image
    // (which sets Mode when one is loaded).
    virtual void AskForStartImage() = 0;
    // The pair the user last picked or made (PairEditor::Selected) changed.
    virtual void SelectionChanged() {}
};

}  // namespace zeltra
