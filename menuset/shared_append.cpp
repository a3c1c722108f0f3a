#include "menuset/shared_append.h"

#include <cstdio>
#include <vector>

#include "menuset/menu_set_files.h"
#include "platform/dos_errors.h"

namespace menuset {

namespace {

// Header and body go out in one write, so the entry reaches the file whole or short.
int WriteEntry(dos::File& file, AppendInfo& info, uint32_t value, const uint8_t* body) {
  int64_t length = 0;
  if (int status = file.Length(length); status != dos::kOk) return status;
  info.HeaderPosition = static_cast<int32_t>(length);
  auto header = EncodeEntryHeader({value, info.BodySize, 0});
  std::vector<uint8_t> entry(header.begin(), header.end());
  entry.insert(entry.end(), body, body + info.BodySize);
  std::size_t done = 0;
  int status = file.WriteAt(length, entry.data(), entry.size(), done);
  if (status == dos::kOk && done != entry.size()) status = dos::kDiskWriteError;
  return status;
}

// A file missing at the first attempt is made and opened again. Made only if still
// missing: another program may have made it and appended to it meanwhile. A file that
// could not be made is then still missing, not busy.
int OpenForAppend(dos::File& file, const std::string& name) {
  int status = OpenShared(file, name, dos::kModeExclusive);
  if (status != dos::kFileNotFound) return status;
  file.CreateNew(name);
  file.Close();
  return OpenShared(file, name, dos::kModeExclusive);
}

}  // namespace

uint8_t OpenShared(dos::File& file, const std::string& name, uint8_t mode) {
  const uint8_t defaultMode = dos::FileMode();
  dos::SetFileMode(mode);
  int status = file.OpenExisting(name);
  for (int retries = 0; status == dos::kAccessDenied && retries < kOpenSharedRetries; ++retries)
    status = file.OpenExisting(name);
  dos::SetFileMode(defaultMode);
  return static_cast<uint8_t>(status);
}

int AppendToSharedFile(AppendInfo& info, uint32_t value, const uint8_t* body,
                       const std::string& name) {
  const std::string cutName = name.substr(0, kFileNameLimit);
  dos::File file;
  int status = OpenForAppend(file, cutName);
  if (status == dos::kAccessDenied) std::printf("File Busy: %s\n", cutName.c_str());
  if (status != dos::kOk) return status;
  return WriteEntry(file, info, value, body);
}

}  // namespace menuset
