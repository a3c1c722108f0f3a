/*
 * Runs the main menu until Quit and hands each choice to the editor, the list or a sort.
 * RunMainMenu first has a sort's interrupted exchange completed, before a topic can read the file,
 * then paints the background and lets SetUpMainMenu fill the menu and the kit's field settings.
 * Each pass of the loop redraws the footer, waits in ShowBarMenu and gives the chosen number to
 * Dispatch.
 */
#include "manager/main_menu.h"

#include <cstdint>

#include "manager/object_list.h"
#include "manager/panel.h"
#include "manager/record_editor.h"
#include "manager/sort_objects.h"
#include "screenkit/key_codes.h"
#include "store/object_file.h"
#include "store/write_lock.h"

using screenkit::BarMenu;
using screenkit::InitBarMenu;
using screenkit::Kit;
namespace frame = screenkit::frame;
namespace key = screenkit::key;
using store::CompleteJournalledExchange;
using store::ObjectFile;
using store::SortOrder;

namespace manager {

namespace {

// The topics in menu order, numbered as ShowBarMenu gives the choice.
enum class Topic : int16_t {
  // Topic n is the text in Topics[n - 1] of SetUpMainMenu, so a new topic must go into both at the
  // same place, and TopicCount must grow.
  EditObjects = 1,
  ListObjects,
  SortByLanguage,
  SortByMenuName,
  SortByType,
  Quit,
};

// Redrawn before each menu because the list leaves its own key help on row 25 when it closes.
void DrawFooter(Kit& kit) {
  kit.FillArea(1, 22, 80, 25, pc::kWhite, pc::kBlue, kBackground);
  kit.FillArea(3, 25, 78, 25, pc::kWhite, pc::kBlue, 32);
  kit.WriteCentered(25, pc::kWhite, pc::kBlue,
                    "\x18\x19 keys move bar.  <Enter> selects desired option.");
}

// Each choice gets a new ObjectFile that ends with the call, so no topic inherits one from the
// topic before.
void Dispatch(Kit& kit, int16_t choice, const std::string& objectFileName) {
  ObjectFile file(objectFileName);
  switch (static_cast<Topic>(choice)) {
    case Topic::EditObjects:
      EditObjects(kit, -1, file);
      break;
    case Topic::ListObjects:
      ListObjects(kit, file);
      break;
    case Topic::SortByLanguage:
      SortObjects(kit, SortOrder::kByLanguage, file);
      break;
    case Topic::SortByMenuName:
      SortObjects(kit, SortOrder::kByMenuName, file);
      break;
    case Topic::SortByType:
      SortObjects(kit, SortOrder::kByType, file);
      break;
    case Topic::Quit:
      break;
  }
}

}  // namespace

void SetUpMainMenu(Kit& kit, BarMenu& menu) {
  InitBarMenu(menu);
  menu.Heading1 = "Brivanta Language File Manager";
  menu.Heading2 = "v1.0 6/21/93 Dravelin";
  menu.Topics[0] = " Add/Edit Language Object";
  menu.Topics[1] = " List all Objects";
  menu.Topics[2] = " Sort By Language Name";
  menu.Topics[3] = " Sort By Menu Name";
  menu.Topics[4] = " Sort By Type";
  menu.Topics[5] = " Quit";
  menu.TopicCount = 6;
  menu.Columns = 1;
  menu.HotKeyStyle = 4;
  menu.Left = 0;
  menu.Top = 7;
  menu.FrameStyle = frame::kShadow;
  menu.Margin = 5;
  menu.BarFg = pc::kWhite;
  menu.BarBg = pc::kLightGrey;
  menu.TextFg = pc::kLightGrey;
  menu.TextBg = pc::kBlue;
  menu.BorderFg = pc::kWhite;
  // With 0, Esc moves the bar to Quit instead of leaving, so the loop can go by menuChoice alone.
  menu.EscLeaves = 0;

  kit.Fields.PadChar = 32;
  kit.Fields.EscEndsEdit = true;
  kit.Fields.FieldFg = pc::kWhite;
  kit.Fields.FieldBg = pc::kBlack;
  // Esc is missing here because EscEndsEdit covers it. The other keys that MoveFocus and
  // IsClosingKey act on must stay in this list, or they would not end a field.
  kit.Fields.FieldExitKeys = {key::kTab,         key::kEnter,      key::kMouseUp,  key::kMouseDown,
                              key::kRightButton, key::kLeftButton, key::kCtrlPgUp, key::kF2,
                              key::kF10,         key::kUp,         key::kPgUp,     key::kDown,
                              key::kPgDn,        key::kCtrlPgDn};
}

void RunMainMenu(Kit& kit, const std::string& objectFileName) {
  // An exchange a killed sort left half done; a file in use is finished by its holder.
  static_cast<void>(CompleteJournalledExchange(objectFileName));
  kit.FillArea(1, 1, 80, 25, pc::kWhite, pc::kBlue, kBackground);
  int16_t menuChoice = 1;
  int16_t menuResult = 0;  // always 0 while Esc does not leave the menu
  BarMenu mainMenu;
  SetUpMainMenu(kit, mainMenu);
  bool quitRequested = false;
  while (!quitRequested) {
    DrawFooter(kit);
    // menuChoice goes in as the topic to light and comes back as the one chosen, so after topic 3
    // the bar reopens on 3.
    kit.ShowBarMenu(mainMenu, true, menuChoice, menuResult);
    quitRequested = static_cast<Topic>(menuChoice) == Topic::Quit;
    Dispatch(kit, menuChoice, objectFileName);
  }
}

}  // namespace manager
