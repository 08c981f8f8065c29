#pragma once
// The three editing tools: the idle Mode each gives a project window, and
// the status text that choosing it on the tool bar shows (the menu shows
// none).

#include <cstdint>
#include <string_view>

namespace zeltra {

enum class Tool { Enter, Edit, Delete };

std::int32_t IdleMode(Tool tool);
std::string_view ToolBarStatusText(Tool tool);

}  // namespace zeltra
