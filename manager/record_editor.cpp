#include "manager/record_editor.h"

#include <string>

#include "manager/panel.h"
#include "manager/record_form.h"
#include "platform/dos_errors.h"
#include "screenkit/key_codes.h"
#include "store/shared_write.h"

using screenkit::Kit;
namespace frame = screenkit::frame;
namespace key = screenkit::key;
using store::EnsureObjectFile;
using store::LanguageObject;
using store::ObjectFile;
using store::Position;
using store::ReadShownRecord;
using store::RecordCount;
using store::ShownRecord;
using store::WriteObjectLocked;

namespace manager {

namespace {

constexpr int kMessageRow = 23;  // inside the footer strip, which the main menu redraws
constexpr std::size_t kCounterLength = 11;

struct EditorState {
  ShownRecord Shown;  // the form's position and what the file held there
  LanguageObject Buffer;
  int WriteFailure = 0;  // the code of the last failed write, 0 when none
  bool Done = false;
};

void DrawWindow(Kit& kit) {
  kit.OpenWindow(16, 6, 60, 16, pc::kWhite, pc::kBlue, frame::kBlank);
  DrawPanel(kit);
  kit.WriteCentered(7, pc::kWhite, pc::kBlue, "Brivanta Protocol Manager");
  kit.WriteAt(18, 10, pc::kWhite, pc::kBlue, "Description");
  kit.WriteAt(18, 11, pc::kWhite, pc::kBlue, "Language   ");
  kit.WriteAt(18, 12, pc::kWhite, pc::kBlue, "Menu Path  ");
  kit.WriteAt(18, 13, pc::kWhite, pc::kBlue, "Access Code");
  kit.WriteAt(18, 14, pc::kWhite, pc::kBlue, "Attributes ");
  kit.FillArea(1, 22, 80, 25, pc::kWhite, pc::kBlue, 32);
  kit.WriteCentered(
      25, pc::kWhite, pc::kBlue,
      "\x18\x19 keys move bar. <F2> saves,<F10> save & quit. <PgUp>,<PgDn> change record");
}

void ShowCounter(Kit& kit, ObjectFile& file, Position position) {
  std::string counter = NumberToText(position) + "/" + NumberToText(RecordCount(file));
  kit.WriteCentered(8, pc::kWhite, pc::kBlue,
                    "  Record # " + counter.substr(0, kCounterLength) + "  ");
}

// A failed write is told on the screen, so typed data is never lost unnoticed.
void ShowWriteFailure(Kit& kit, int code) {
  kit.FillArea(1, kMessageRow, 80, kMessageRow, pc::kWhite, pc::kBlue, 32);
  if (code != 0)
    kit.WriteCentered(
        kMessageRow, pc::kWhite, pc::kRed,
        " Record not saved: " + std::string(dos::ErrorText(dos::AsError(code))) + " ");
}

void Beep(Kit& kit) {
  kit.Tone(1400, 30);
}

void MoveTo(ObjectFile& file, EditorState& state, Position position) {
  // Past the end the read fails and leaves the cleared buffer: a blank record.
  state.Shown = ReadShownRecord(file, position);
  state.Buffer = state.Shown.Read;
}

// On failure the editor stays where it is, with the buffer as typed; a new record
// that another program's records have overtaken goes after them.
// A record in the file that the form left as it was is not written: browsing changes
// nothing. The append position appends, also a blank record.
bool Save(Kit& kit, ObjectFile& file, EditorState& state) {
  if (!state.Shown.IsNew && state.Buffer == state.Shown.Read) return true;
  state.WriteFailure = WriteObjectLocked(file, state.Shown, state.Buffer);
  if (state.WriteFailure != 0) Beep(kit);
  return state.WriteFailure == 0;
}

// Whether the form is on the append position is what it was when the record was
// shown: another program's records since then are not the editor's to write over.
void ActOnKey(Kit& kit, ObjectFile& file, EditorState& state, uint8_t ending) {
  switch (ending) {
    case key::kPgDn:
      if (state.Shown.IsNew) {
        Beep(kit);
        return;
      }
      [[fallthrough]];
    case key::kF2:
      if (Save(kit, file, state)) MoveTo(file, state, state.Shown.At + 1);
      return;
    case key::kF10:
      state.Done = Save(kit, file, state);
      return;
    case key::kPgUp:
      if (state.Shown.At == 0) {
        Beep(kit);
        return;
      }
      // What was typed on the append position is dropped.
      if (!state.Shown.IsNew && !Save(kit, file, state)) return;
      MoveTo(file, state, state.Shown.At - 1);
      return;
    default:  // Esc and the right button leave without writing
      state.Done = true;
      return;
  }
}

}  // namespace

void EditObjects(Kit& kit, Position startPosition, ObjectFile& file) {
  kit.FillArea(1, 1, 80, 25, pc::kWhite, pc::kBlue, kBackground);
  EnsureObjectFile(file);
  DrawWindow(kit);
  EditorState state;  // its buffer starts blank
  // The buffer is not read before the first pass; only a given position is looked at.
  if (startPosition < 0)
    state.Shown.At = RecordCount(file);
  else
    state.Shown = ReadShownRecord(file, startPosition);
  while (!state.Done) {
    ShowCounter(kit, file, state.Shown.At);
    ShowWriteFailure(kit, state.WriteFailure);
    const uint8_t ending = EditForm(kit, state.Buffer);
    state.WriteFailure = 0;
    ActOnKey(kit, file, state, ending);
  }
  kit.CloseWindow();
}

}  // namespace manager
