// tamzorin --show NAME ENTRY: one entry's body, raw or as a preview.
#pragma once

#include <ostream>
#include <string>

#include "menuset/ansi_preview.h"

namespace menuset {

enum class ShowAs { Raw, Preview };

// The body of the entry exactly, or its preview for a terminal that takes look. An
// entry that is not in the set, or whose slot is not sound, is an error: 1 after a
// line on err.
int ShowEntry(const std::string& name, int entry, ShowAs as, std::ostream& out, std::ostream& err,
              const PreviewLook& look = {});

// Preview for a terminal on standard output, raw bytes for a pipe or a file.
ShowAs ShowAsForStandardOutput();

}  // namespace menuset
