// Arbitrary key codes into the screens that take keys. Byte 0 picks the screen:
//   0 the main menu's bar menu; byte 1 is the lit topic it starts on
//   1 the record editor on a small file; byte 1 picks the start position
//   2 the attribute selector; bytes 1-9 are the record's flag bytes
//   3 the whole main loop on a small file
// The rest are key codes (at most 4096; a 0 starts a typed character or a click, as
// FuzzTerminal reads them); then each screen gets the keys that end it.
// Every screen must end, close what it opened, keep the cursor on the screen and
// touch a record only as promised.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_terminal.h"
#include "fuzz/record_promises.h"
#include "manager/attribute_selector.h"
#include "manager/main_menu.h"
#include "manager/record_editor.h"
#include "screenkit/key_codes.h"
#include "store/object_file.h"
#include "testing/object_records.h"

using manager::EditObjects;
using manager::RunMainMenu;
using manager::SelectAttributes;
using manager::SetUpMainMenu;
using screenkit::BarMenu;
using screenkit::CellScreen;
using screenkit::Kit;
using screenkit::kScreenColumns;
using screenkit::kScreenRows;
namespace key = screenkit::key;
using store::FlagField;
using store::kFlagFields;
using store::kObjectFileName;
using store::kObjectSize;
using store::LanguageObject;
using store::ObjectFile;
using store::OffsetOf;
using store::Position;
using store::TextField;

namespace {

constexpr int kMainMenuTopics = 6;

struct Input {
  const uint8_t* Data;
  std::size_t Size;

  // The next byte, or 0 when the input has run out.
  uint8_t Take() {
    if (Size == 0) return 0;
    --Size;
    return *Data++;
  }
};

bool SameScreen(const CellScreen& a, const CellScreen& b) {
  for (int y = 1; y <= kScreenRows; ++y)
    for (int x = 1; x <= kScreenColumns; ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return a.Cursor == b.Cursor;
}

LanguageObject SampleRecord(const char* description, int seed) {
  LanguageObject object;
  for (std::size_t at = 0; at < kObjectSize; ++at)
    object.Bytes[at] = static_cast<uint8_t>(at * seed + 1);
  object.SetText(TextField::Description, description);
  object.SetText(TextField::Language, "English");
  object.SetText(TextField::MenuPath, "C:\\BBS\\MENUS\\ENGLISH");
  object.SetText(TextField::AccessCode, "S10");
  return object;
}

// Three records (one with long texts and odd flag bytes, one without a description)
// and a trailing piece.
std::vector<LanguageObject> WriteSmallFile() {
  std::vector<LanguageObject> records = {SampleRecord("Standard English", 3),
                                         SampleRecord("A description of forty-five characters", 7),
                                         SampleRecord("", 11)};
  records[1].Bytes[static_cast<std::size_t>(TextField::Language)] = 200;
  records[1].Bytes[static_cast<std::size_t>(FlagField::Ansi)] = 0x80;
  WriteFileBytes(kObjectFileName, RecordBytes(records) + std::string(500, '\x2A'));
  return records;
}

void CheckSmallFile(const std::vector<LanguageObject>& before) {
  const std::string bytes = ReadFileBytes(kObjectFileName);
  Require(bytes.size() >= before.size() * kObjectSize + 500, "the editor shortened the file");
  Require(bytes.size() % kObjectSize == 0 || bytes.size() % kObjectSize == 500,
          "the editor wrote a piece of a record");
  for (std::size_t k = 0; k < before.size(); ++k) {
    LanguageObject after;
    std::memcpy(after.Bytes.data(), bytes.data() + k * kObjectSize, kObjectSize);
    Require(KeepsRecordPromises(before[k], after), "a record's reserved or flag bytes broke");
  }
}

void FuzzBarMenu(Kit& kit, FuzzTerminal& terminal, Input input) {
  BarMenu menu;
  SetUpMainMenu(kit, menu);
  kit.FillArea(1, 1, 80, 25, 15, 1, 177);
  int16_t choice = static_cast<int8_t>(input.Take());
  int16_t result = -1;
  const CellScreen before = kit.Screen();
  terminal.Script(input.Data, input.Size, {key::kEnter});
  kit.ShowBarMenu(menu, true, choice, result);
  Require(SameScreen(before, kit.Screen()), "the menu did not restore the screen");
  Require(choice >= 1 && choice <= kMainMenuTopics, "the menu chose no topic");
  Require(result == 0, "the menu ended with Esc although Esc does not leave it");
}

void FuzzEditor(Kit& kit, FuzzTerminal& terminal, Input input) {
  BarMenu menu;
  SetUpMainMenu(kit, menu);
  const std::vector<LanguageObject> records = WriteSmallFile();
  // -1 (the append position) up to the append position itself.
  const Position start = static_cast<Position>(input.Take() % (records.size() + 2)) - 1;
  terminal.Script(input.Data, input.Size, {key::kEsc});
  ObjectFile file(kObjectFileName);
  EditObjects(kit, start, file);
  CheckSmallFile(records);
}

void FuzzSelector(Kit& kit, FuzzTerminal& terminal, Input input) {
  BarMenu menu;
  SetUpMainMenu(kit, menu);
  // On the heap and exactly a record long, so a touch past its end is caught.
  auto object = std::make_unique<LanguageObject>(SampleRecord("Selector", 5));
  for (FlagField flag : kFlagFields) object->Bytes[OffsetOf(flag)] = input.Take();
  const LanguageObject before = *object;
  const CellScreen screen = kit.Screen();
  terminal.Script(input.Data, input.Size, {key::kEsc});
  SelectAttributes(kit, *object);
  Require(SameScreen(screen, kit.Screen()), "the selector did not restore the screen");
  for (std::size_t at = 0; at < kObjectSize; ++at)
    Require(IsFlagByte(at) || object->Bytes[at] == before.Bytes[at],
            "the selector changed a byte that is not a flag");
  Require(KeepsRecordPromises(before, *object), "a flag the selector set is not 0 or 1");
  const uint8_t closing = kit.LastKey;
  Require(closing == key::kEsc || closing == key::kF2 || closing == key::kF10 ||
              closing == key::kPgUp || closing == key::kPgDn || closing == key::kRightButton,
          "the selector ended on a key that does not close it");
}

void FuzzMainLoop(Kit& kit, FuzzTerminal& terminal, Input input) {
  WriteSmallFile();
  // Esc leaves any screen; in the menu it lights " Quit", which Enter then chooses.
  terminal.Script(input.Data, input.Size, {key::kEsc, key::kEsc, key::kEnter});
  RunMainMenu(kit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ScratchFolder();
  Input input{data, size};
  FuzzTerminal terminal;
  Kit kit(terminal);
  switch (input.Take() % 4) {
    case 0:
      FuzzBarMenu(kit, terminal, input);
      break;
    case 1:
      FuzzEditor(kit, terminal, input);
      break;
    case 2:
      FuzzSelector(kit, terminal, input);
      break;
    default:
      FuzzMainLoop(kit, terminal, input);
      break;
  }
  Require(kit.WindowCount() == 0, "a window was left open");
  Require(CellScreen::Contains(kit.Screen().Cursor.X, kit.Screen().Cursor.Y),
          "the cursor ended off the screen");
  return 0;
}
