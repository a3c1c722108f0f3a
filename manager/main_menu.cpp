#include "manager/main_menu.h"

#include <cstdint>

#include "manager/object_list.h"
#include "manager/panel.h"
#include "manager/record_editor.h"
#include "manager/sort_objects.h"
#include "screenkit/key_codes.h"
#include "store/exchange_journal.h"
#include "store/object_file.h"

namespace {

constexpr int16_t kQuitTopic = 6;

void DrawFooter(Kit& kit) {
  kit.FillArea(1, 22, 80, 25, 15, 1, kBackground);
  kit.FillArea(3, 25, 78, 25, 15, 1, 32);
  kit.WriteCentered(25, 15, 1, "\x18\x19 keys move bar.  <Enter> selects desired option.");
}

void Dispatch(Kit& kit, int16_t choice, const std::string& objectFileName) {
  ObjectFile file(objectFileName);
  switch (choice) {
    case 1:
      EditObjects(kit, -1, file);
      break;
    case 2:
      ListObjects(kit, file);
      break;
    case 3:
    case 4:
    case 5:
      SortObjects(kit, static_cast<uint8_t>(choice - 2), file);
      break;
    default:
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
  menu.FrameStyle = 5;
  menu.Margin = 5;
  menu.BarFg = 15;
  menu.BarBg = 7;
  menu.TextFg = 7;
  menu.TextBg = 1;
  menu.BorderFg = 15;
  menu.EscLeaves = 0;

  kit.Fields.PadChar = 32;
  kit.Fields.EscEndsEdit = true;
  kit.Fields.FieldFg = 15;
  kit.Fields.FieldBg = 0;
  kit.Fields.FieldExitKeys = {key::Tab,         key::Enter,      key::MouseUp,  key::MouseDown,
                              key::RightButton, key::LeftButton, key::CtrlPgUp, key::F2,
                              key::F10,         key::Up,         key::PgUp,     key::Down,
                              key::PgDn,        key::CtrlPgDn};
}

void RunMainMenu(Kit& kit, const std::string& objectFileName) {
  CompleteJournalledExchange(objectFileName);  // an exchange a killed sort left half done
  kit.FillArea(1, 1, 80, 25, 15, 1, kBackground);
  int16_t menuChoice = 1;
  int16_t menuResult = 0;  // always 0 while Esc does not leave the menu
  BarMenu mainMenu;
  SetUpMainMenu(kit, mainMenu);
  bool quitRequested = false;
  while (!quitRequested) {
    DrawFooter(kit);
    kit.ShowBarMenu(mainMenu, true, menuChoice, menuResult);
    quitRequested = menuChoice == kQuitTopic;
    Dispatch(kit, menuChoice, objectFileName);
  }
}
