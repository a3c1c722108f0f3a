#include "menuset/import_entry.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"

namespace menuset {

namespace {

// The builder hands every entry the same header value.
constexpr uint32_t kEntryValue = 0;

using Body = std::vector<uint8_t>;

// The first 8192 bytes of the file, or nothing when it cannot be opened for reading
// and writing (a read-only file counts as missing).
std::optional<Body> ReadEntryFile(const std::string& name) {
  dos::File file;
  if (file.OpenExisting(name) != dos::kOk) return std::nullopt;
  Body body(kEntryBodyLimit);
  std::size_t done = 0;
  file.ReadAt(0, body.data(), body.size(), done);
  body.resize(done);
  return body;
}

const char* FallbackFile(int16_t n) {
  if (n % 10 == 4) return "prompt.ans";
  if (n % 10 == 9) return "prompt.asc";
  return nullptr;
}

// The entry's body; empty when the entry is to be skipped.
Body EntryBody(int16_t n) {
  if (auto body = ReadEntryFile(std::to_string(5000 + n))) return *body;
  const char* fallback = FallbackFile(n);
  if (fallback == nullptr) return {};
  if (auto body = ReadEntryFile(fallback)) return *body;
  std::printf("Importing entry #%d - Prompt\n", n);
  return Body(kDefaultPrompt.begin(), kDefaultPrompt.end());
}

// On stderr, so that stdout keeps the build's own lines only; stdout goes out first so
// that a log of both shows the line after its entry's own.
void ReportFailure(int16_t n, const std::string& what, std::string_view reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "Entry #%d not recorded: %s: %.*s\n", n, what.c_str(),
               static_cast<int>(reason.size()), reason.data());
}

// Exclusive opens say 5 for a file that another program holds.
std::string_view AppendFailureReason(int status) {
  return status == dos::kAccessDenied ? "in use by another program, or read-only"
                                      : dos::ErrorText(status);
}

}  // namespace

bool ImportEntry(const std::string& menuSetName, int16_t n) {
  std::printf("Importing entry #%d - from file %d\n", n, 5000 + n);
  Body body = EntryBody(n);
  if (body.empty()) return true;

  const std::string dataName = menuSetName + kMenuSetDataExtension;
  AppendInfo info;
  info.BodySize = static_cast<int32_t>(body.size());
  if (int status = AppendToSharedFile(info, kEntryValue, body.data(), dataName);
      status != dos::kOk) {
    ReportFailure(n, "could not append to " + dataName.substr(0, kFileNameLimit),
                  AppendFailureReason(status));
    return false;
  }
  const std::string indexName = menuSetName + kMenuSetIndexExtension;
  if (int status = WriteIndexSlot(indexName, n, info.BodySize, info.HeaderPosition);
      status != dos::kOk) {
    ReportFailure(n, "could not write its slot in " + indexName, dos::ErrorText(status));
    return false;
  }
  return true;
}

}  // namespace menuset
