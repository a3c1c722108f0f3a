#include "menuset/import_entry.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "menuset/error_line.h"
#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/escaped_text.h"

namespace menuset {

namespace {

// The builder hands every entry the same header value.
constexpr uint32_t kEntryValue = 0;

using Body = std::vector<uint8_t>;

// The first 8192 bytes of the file, or nothing when it cannot be opened for reading
// and writing (a read-only file counts as missing). Why a file that exists gave no
// body, and a cut body, are noted in outcome.
std::optional<Body> ReadEntryFile(const std::string& name, EntryOutcome& outcome) {
  dos::File file;
  const dos::Error status = file.OpenExisting(name, dos::kModeReadWrite);
  if (status == dos::kFileNotFound || status == dos::kPathNotFound) return std::nullopt;
  if (status != dos::kOk) {
    outcome.Unused.push_back({name, status == dos::kNotRegularFile  ? "not a regular file"
                                    : status == dos::kUntrustedLink ? "another user's link"
                                                                    : "unreadable"});
    return std::nullopt;
  }
  // The open's own look gives the length: asking for no more than that saves the read
  // that would only find the end.
  const int64_t length = file.LengthAtOpen();
  if (length > static_cast<int64_t>(kEntryBodyLimit)) outcome.CutFile = name;
  Body body(static_cast<std::size_t>(std::min<int64_t>(length, kEntryBodyLimit)));
  std::size_t done = 0;
  // A read that fails gives no bytes, so the file counts as empty.
  if (!body.empty()) static_cast<void>(file.ReadAt(0, body.data(), body.size(), done));
  body.resize(done);
  if (body.empty()) outcome.Unused.push_back({name, "empty"});
  return body;
}

// The entry's body; empty when the entry is to be skipped.
Body EntryBody(int16_t n, const BuildSettings& settings, std::ostream& out, EntryOutcome& outcome) {
  if (auto body = ReadEntryFile(SourceFileName(n), outcome)) {
    if (!body->empty()) outcome.From = BodyFrom::Source;
    return std::move(*body);
  }
  const char* fallback = FallbackFileName(n);
  if (fallback == nullptr) return {};
  if (auto body = ReadEntryFile(fallback, outcome)) {
    if (!body->empty()) outcome.From = BodyFrom::Fallback;
    return std::move(*body);
  }
  if (!settings.Quiet) out << "Importing entry #" << n << " - Prompt\n";
  outcome.From = BodyFrom::DefaultPrompt;
  return Body(kDefaultPrompt.begin(), kDefaultPrompt.end());
}

// On err, so that out keeps the build's own lines only; out goes first so that a log
// of both shows the line after its entry's own.
void ReportUnrecorded(const BuildOutput& output, int16_t n, const std::string& what,
                      std::string_view reason) {
  output.Out.flush();
  ErrorLine(output.Err) << "entry #" << n << " not recorded: " << Escaped(what) << ": " << reason
                        << '\n';
}

std::string AppendFailureReason(const AppendOutcome& outcome) {
  if (outcome.End == AppendOutcome::Ending::BeyondSlotReach)
    return "the file would grow past 2 GiB, beyond a slot's reach";
  return ExclusiveOpenFailureReason(outcome.Error);
}

}  // namespace

EntryOutcome ImportEntry(const std::string& menuSetName, int16_t n, const BuildSettings& settings,
                         const BuildOutput& output) {
  if (!settings.Quiet)
    output.Out << "Importing entry #" << n << " - from file " << SourceFileName(n) << '\n';
  EntryOutcome outcome;
  Body body = EntryBody(n, settings, output.Out, outcome);
  if (body.empty()) return outcome;

  const std::string dataName = menuSetName + kMenuSetDataExtension;
  const std::string indexName = menuSetName + kMenuSetIndexExtension;
  AppendInfo info;
  info.BodySize = static_cast<int32_t>(body.size());
  const AppendOutcome appended =
      AppendToSharedFile(info, kEntryValue, body.data(), dataName, settings.BusyUntil, output.Out);
  if (!appended.Written()) {
    ReportUnrecorded(output, n, "could not append to " + FileOperationName(dataName),
                     AppendFailureReason(appended));
    outcome.Recorded = false;
    return outcome;
  }
  // The slot is written while NAME.DSP is still held, so that a compaction never sees
  // the entry without its slot, nor the slot without its entry.
  if (const dos::Error slotStatus =
          WriteIndexSlot(indexName, n, info.BodySize, info.HeaderPosition);
      slotStatus != dos::kOk) {
    ReportUnrecorded(output, n, "could not write its slot in " + indexName,
                     dos::ErrorMessage(slotStatus));
    outcome.Recorded = false;
  }
  return outcome;
}

}  // namespace menuset
