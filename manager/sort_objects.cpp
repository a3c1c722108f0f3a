#include "manager/sort_objects.h"

#include <string>

#include "platform/dos_file.h"
#include "platform/run_error.h"
#include "platform/signal_hold.h"
#include "store/sort_key.h"

void SortObjects(Kit& kit, uint8_t sortOrder, ObjectFile& file) {
  dos::SignalHold hangUp(dos::HeldSignals::HangUp);  // until the report, if there is one
  SortResult result = SortObjectFile(file, sortOrder, [&kit](int32_t n) {
    std::string message = " ";  // appended in steps: g++ 12 warns wrongly on " " + text
    message += NumberToText(n);
    message += " records sorted ";
    kit.WriteAt(30, 20, pc::kWhite, pc::kBlue, message);
  });
  if (result.Ending == SortResult::Outcome::InUse) {
    // The file as it is spelled on disk, which --file may have chosen.
    std::string message = " ";
    message += dos::OwnNameOf(dos::ResolveName(file.Name()));
    message += " is in use ";
    kit.WriteAt(30, 20, pc::kWhite, pc::kBlue, message);
  }
  if (result.Ending == SortResult::Outcome::Failed) dos::RunError(result.Code, result.Step);
}

void SortObjects(Kit& kit, uint8_t sortOrder) {
  ObjectFile file(kObjectFileName);
  SortObjects(kit, sortOrder, file);
}
