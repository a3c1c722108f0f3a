// The panel that the record editor and the attribute selector draw over their window.
#pragma once

#include "platform/cp437.h"
#include "screenkit/kit.h"

namespace manager {

// The manager's background pattern, drawn white on blue.
inline constexpr uint8_t kBackground = cp437::kMediumShade;

// Drawn inside the window at columns 16-60, rows 6-16, after it is opened: the
// shadow, the blank panel, corners in the background pattern, the top edge and the
// separator under the title rows.
void DrawPanel(screenkit::Kit& kit);

}  // namespace manager
