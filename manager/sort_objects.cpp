#include "manager/sort_objects.h"

#include <string>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/escaped_text.h"
#include "platform/run_error.h"
#include "platform/signal_hold.h"
#include "store/sort_key.h"

using screenkit::Kit;
using store::kObjectFileName;
using store::ObjectFile;
using store::SortObjectFile;
using store::SortResult;

namespace manager {

void SortObjects(Kit& kit, uint8_t sortOrder, ObjectFile& file) {
  dos::SignalHold hangUp(dos::HeldSignals::HangUp);  // until the report, if there is one
  // The file as it is spelled on disk, which --file may have chosen.
  const std::string name = dos::OwnNameOf(dos::ResolveName(file.Name()));
  SortResult result = SortObjectFile(file, sortOrder, [&kit](int32_t n) {
    std::string message = " ";  // appended in steps: g++ 12 warns wrongly on " " + text
    message += NumberToText(n);
    message += " records sorted ";
    kit.WriteAt(30, 20, pc::kWhite, pc::kBlue, message);
    kit.Show();  // the sort of a large file takes a while
  });
  if (result.Ending == SortResult::Outcome::InUse) {
    std::string message = " ";
    message += name;
    message += " is in use ";
    kit.WriteAt(30, 20, pc::kWhite, pc::kBlue, message);
  }
  if (result.Ending == SortResult::Outcome::Failed)
    dos::RunError(
        result.Code, result.Step,
        "langfiler: " + Escaped(name) + ": " + dos::ErrorMessage(dos::AsError(result.Reason)));
}

void SortObjects(Kit& kit, uint8_t sortOrder) {
  ObjectFile file(kObjectFileName);
  SortObjects(kit, sortOrder, file);
}

}  // namespace manager
