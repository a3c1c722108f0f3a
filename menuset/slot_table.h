// The table that --list and --verify print: one tab-separated line a used slot, the
// same five fields on every line, for scripts as much as for people.
#pragma once

#include <ostream>
#include <string>

#include "menuset/menu_set_reader.h"

namespace menuset {

// One word for a slot: ok, outside (its header lies outside NAME.DSP), short (its
// body runs past the end), mismatch (the header's size differs), flag (the header's
// flag is not 0).
const char* SlotStatus(const MenuSetContents& set, const UsedSlot& used);

// Where a build in the current folder takes the entry's body from: the source file or
// the fallback file as it is named on disk, "default" for the built-in prompt, "-"
// when no file there gives the body.
std::string BodySource(dos::File& data, const UsedSlot& used);

// entry, body source, body bytes, header position, status.
void WriteSlotRow(std::ostream& out, dos::File& data, const MenuSetContents& set,
                  const UsedSlot& used);

}  // namespace menuset
