// LangFiler's start-up and main menu loop.
#pragma once

#include <string>

#include "screenkit/bar_menu.h"
#include "screenkit/kit.h"
#include "store/object_file.h"

namespace manager {

// Fills the main menu and installs the field-input settings for the whole run.
void SetUpMainMenu(screenkit::Kit& kit, screenkit::BarMenu& menu);

// Draws the background, runs the main menu until " Quit" is chosen, and returns.
// The editor, the list and the sorts all work on the one object file named.
void RunMainMenu(screenkit::Kit& kit, const std::string& objectFileName = store::kObjectFileName);

}  // namespace manager
