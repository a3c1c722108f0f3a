// Arbitrary bytes as langfile.dat: whole 1051-byte records and perhaps a trailing
// piece. Each record's texts are read within the record; the form, the list and the
// editor draw the records and close every window they open.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_terminal.h"
#include "fuzz/record_promises.h"
#include "manager/main_menu.h"
#include "manager/object_list.h"
#include "manager/record_editor.h"
#include "manager/record_form.h"
#include "screenkit/key_codes.h"
#include "store/object_file.h"

using manager::EditForm;
using manager::EditObjects;
using manager::ListObjects;
using manager::SetUpMainMenu;
using screenkit::BarMenu;
using screenkit::Kit;
namespace key = screenkit::key;
using store::FlagField;
using store::kFlagFields;
using store::kObjectFileName;
using store::kObjectSize;
using store::kTextFields;
using store::LanguageObject;
using store::ObjectFile;
using store::OffsetOf;
using store::RoomAfter;
using store::TextField;

namespace {

// Three pages of the list.
constexpr std::size_t kMaxRecords = 25;

void CheckTexts(const LanguageObject& object) {
  for (TextField field : kTextFields) {
    const std::size_t at = OffsetOf(field);
    const std::string text = object.Text(field);
    Require(text.size() == std::min<std::size_t>(object.Bytes[at], RoomAfter(field)),
            "a text's length is not the stored one cut at the record's end");
    Require(std::memcmp(text.data(), &object.Bytes[at + 1], text.size()) == 0,
            "a text is not the stored characters");
  }
}

// Every line of the form once, every item of the attribute selector once (Down runs
// on to "[EXIT]"), then Esc in "Access Code".
std::vector<uint8_t> FormKeys() {
  std::vector<uint8_t> keys(4, key::kEnter);
  keys.insert(keys.end(), 9, key::kDown);
  keys.push_back(key::kEsc);
  return keys;
}

void DrawInForm(Kit& kit, FuzzTerminal& terminal, const LanguageObject& stored) {
  // On the heap and exactly a record long, so a read past its end is caught.
  auto object = std::make_unique<LanguageObject>(stored);
  CheckTexts(*object);
  terminal.Script(FormKeys(), {key::kEsc});
  EditForm(kit, *object);
  Require(kit.WindowCount() == 0, "the form left a window open");
  Require(KeepsRecordPromises(stored, *object), "the form changed a reserved byte");
  // Focus alone turns no flag over: only Y or N changes its byte.
  for (FlagField flag : kFlagFields)
    Require(object->Bytes[OffsetOf(flag)] == stored.Bytes[OffsetOf(flag)],
            "a flag that was only visited changed its byte");
}

void DrawInList(Kit& kit, FuzzTerminal& terminal) {
  terminal.Script({key::kSpace, key::kSpace, key::kPgUp, key::kSpace, key::kSpace, key::kSpace},
                  {key::kEsc});
  ObjectFile file(kObjectFileName);
  ListObjects(kit, file);
  Require(kit.WindowCount() == 0, "the list left a window open");
}

// Pages through every record, past the end and back, saving one with F2.
void DrawInEditor(Kit& kit, FuzzTerminal& terminal, std::size_t records) {
  std::vector<uint8_t> keys = {key::kTab};
  keys.insert(keys.end(), records + 1, key::kPgDn);
  keys.insert(keys.end(), {key::kPgUp, key::kPgUp, key::kF2});
  terminal.Script(keys, {key::kEsc});
  ObjectFile file(kObjectFileName);
  EditObjects(kit, 0, file);
  Require(kit.WindowCount() == 0, "the editor left a window open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ScratchFolder();
  size = std::min(size, kMaxRecords * kObjectSize);
  const std::size_t records = size / kObjectSize;

  FuzzTerminal terminal;
  Kit kit(terminal);
  BarMenu menu;
  SetUpMainMenu(kit, menu);  // the field settings of the run

  for (std::size_t k = 0; k < records; ++k) {
    LanguageObject stored;
    std::memcpy(stored.Bytes.data(), data + k * kObjectSize, kObjectSize);
    DrawInForm(kit, terminal, stored);
  }

  WriteFileBytes(kObjectFileName, std::string(reinterpret_cast<const char*>(data), size));
  DrawInList(kit, terminal);
  DrawInEditor(kit, terminal, records);
  return 0;
}
