#pragma once
// The mouse buttons the editor tells apart.

namespace zeltra {

enum class MouseButton { Left, Right, Middle, Other };

}  // namespace zeltra
