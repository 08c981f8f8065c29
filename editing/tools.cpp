/*
 * Maps each tool to its idle Mode and its tool bar text; Delete breaks out of both switches to the
 * return below, so every path yields a value.
 */
#include "editing/tools.h"

#include "editing/statustexts.h"
#include "model/project.h"

namespace zeltra {

std::int32_t IdleMode(Tool tool) {
    switch (tool) {
        case Tool::Enter:
            return emEnter;
        case Tool::Edit:
            return emEdit;
        case Tool::Delete:
            break;
    }
    return emDelete;
}

std::string_view ToolBarStatusText(Tool tool) {
    switch (tool) {
        case Tool::Enter:
            return status::kEnterIdle;
        case Tool::Edit:
            return status::kEditTool;
        case Tool::Delete:
            break;
    }
    return status::kDeleteTool;
}

}  // namespace zeltra
