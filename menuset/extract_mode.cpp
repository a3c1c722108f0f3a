#include "menuset/extract_mode.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <vector>

#include "menuset/error_line.h"
#include "menuset/menu_set_reader.h"
#include "menuset/verify_mode.h"
#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/folder_refusal.h"
#include "platform/number_text.h"
#include "platform/replacement_file.h"

namespace menuset {

namespace {

std::string SourcePath(const std::string& into, int entry) {
  return (std::filesystem::path(into) / SourceFileName(entry)).string();
}

// Told on err with the first of them and how many more; true when there is none.
bool NoneExists(const MenuSetContents& set, const std::string& into, std::ostream& err) {
  std::vector<std::string> existing;
  for (const UsedSlot& used : set.Used)
    if (std::string path = SourcePath(into, used.Entry); dos::EntryExists(path))
      existing.push_back(path);
  if (existing.empty()) return true;
  ErrorLine(err) << Escaped(existing.front());
  if (existing.size() > 1) err << " and " << existing.size() - 1 << " more of the files";
  err << (existing.size() > 1 ? " exist" : " exists")
      << "; nothing was written (--force writes over them)\n";
  return false;
}

// Written whole beside its name and then put there, so that a kill leaves the old file
// or the new one; without --force a file that has appeared since the look is kept.
dos::Error WriteSourceFile(const std::string& path, const std::vector<uint8_t>& body, bool force) {
  using Placement = dos::ReplacementFile::Placement;
  dos::ReplacementFile file(dos::ResolveName(path), force ? Placement::Replace : Placement::New);
  if (dos::Error status = file.Create(); status != dos::kOk) return status;
  if (dos::Error status = file.NewFile().WriteAll(0, body.data(), body.size()); status != dos::kOk)
    return status;
  return file.Commit();
}

// The folder of --into may not be made yet, as when a README line is pasted: one
// level is made, as mkdir does; a missing parent is still an error.
dos::Error MakeSureOfFolder(const std::string& into) {
  if (dos::EntryExists(into)) return dos::kOk;
  if (mkdir(into.c_str(), 0777) == 0 || errno == EEXIST) return dos::kOk;
  return errno == ENOENT ? dos::kPathNotFound : dos::FromErrno(errno);
}

}  // namespace

int ExtractMenuSet(const std::string& name, const std::string& into, bool force, std::ostream& out,
                   std::ostream& err) {
  // A reader of the lines that goes away (tamzorin --extract NAME | head -1) must not
  // leave the files half written: the lines then fail, and the exit code says so.
  std::signal(SIGPIPE, SIG_IGN);
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeRead, data, err);
  if (!set || !SoundOrRefused(*set, "extracted", err)) return 1;
  if (!force && !NoneExists(*set, into, err)) return 1;
  if (dos::Error status = MakeSureOfFolder(into); status != dos::kOk) {
    ErrorLine(err) << Escaped(into) << ": " << dos::ErrorMessage(status) << '\n';
    return 1;
  }
  std::vector<uint8_t> body;
  for (const UsedSlot& used : set->Used) {
    if (dos::Error status = ReadEntryBody(data, used, body); status != dos::kOk) {
      ErrorLine(err) << Escaped(set->DataName) << ": " << dos::ErrorMessage(status) << '\n';
      return 1;
    }
    const std::string path = SourcePath(into, used.Entry);
    if (dos::Error status = WriteSourceFile(path, body, force); status != dos::kOk) {
      ErrorLine(err) << dos::NewFileFailure(path, status) << '\n';
      return 1;
    }
    out << Escaped(path) << ": " << Bytes(static_cast<int64_t>(body.size())) << '\n';
  }
  return 0;
}

}  // namespace menuset
