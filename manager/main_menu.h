// LangFiler's start-up and main menu loop.
#pragma once

#include "screenkit/bar_menu.h"
#include "screenkit/kit.h"

// Fills the main menu and installs the field-input settings for the whole run.
void SetUpMainMenu(Kit& kit, BarMenu& menu);

// Draws the background, runs the main menu until " Quit" is chosen, and returns.
void RunMainMenu(Kit& kit);
