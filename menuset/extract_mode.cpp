#include "menuset/extract_mode.h"

#include <csignal>
#include <filesystem>
#include <vector>

#include "menuset/error_line.h"
#include "menuset/file_pieces.h"
#include "menuset/menu_set_reader.h"
#include "menuset/verify_mode.h"
#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/folder.h"
#include "platform/folder_refusal.h"
#include "platform/number_text.h"
#include "platform/replacement_file.h"

namespace menuset {

namespace {

std::string SourcePath(const std::string& into, int entry) {
  return (std::filesystem::path(into) / SourceFileName(entry)).string();
}

// Told on err with the first of them and how many more; true when there is none.
bool NoneExists(const MenuSetContents& set, const dos::Folder& folder, const std::string& into,
                std::ostream& err) {
  std::vector<std::string> existing;
  for (const UsedSlot& used : set.Used)
    if (folder.HasEntry(SourceFileName(used.Entry)))
      existing.push_back(SourcePath(into, used.Entry));
  if (existing.empty()) return true;
  ErrorLine(err) << Escaped(existing.front());
  if (existing.size() > 1) err << " and " << existing.size() - 1 << " more of the files";
  err << (existing.size() > 1 ? " exist" : " exists")
      << "; nothing was written (--force writes over them)\n";
  return false;
}

// The folder of --into, opened once: every file is made in it by its descriptor, so
// that a folder swapped for a link meanwhile changes nothing. It may not be made yet,
// as when a README line is pasted: one level is made, as mkdir does; a missing parent
// is still an error. Existing files are refused first, unless force.
bool OpenInto(const MenuSetContents& set, const std::string& into, bool force, dos::Folder& folder,
              std::ostream& err) {
  dos::Error status = folder.Open(into);
  if (status == dos::kOk && !force && !NoneExists(set, folder, into, err)) return false;
  if (status == dos::kPathNotFound) status = folder.OpenMaking(into);
  if (status == dos::kOk) return true;
  ErrorLine(err) << Escaped(into) << ": " << dos::ErrorMessage(status) << '\n';
  return false;
}

// Written whole beside its name, in pieces straight from the data file, and then put
// there, so that a kill leaves the old file or the new one; without --force a file that
// has appeared since the look is kept. In place, but with folderError set when the
// folder's sync failed: its name may not outlast a power cut.
dos::Error WriteSourceFile(const dos::Folder& folder, dos::File& data, const UsedSlot& used,
                           bool force, dos::Error& folderError) {
  using Placement = dos::ReplacementFile::Placement;
  dos::ReplacementFile file(folder, folder.EntryName(SourceFileName(used.Entry)),
                            force ? Placement::Replace : Placement::New);
  // A file replaced gets the owner and mode of the set it comes from, never those of
  // whatever another account left at the name; a new one those the umask leaves.
  if (dos::Error status = force ? file.Create(data) : file.Create(); status != dos::kOk)
    return status;
  int64_t to = 0;
  if (dos::Error status = ForEachPiece(
          data, int64_t{used.Slot.HeaderPosition} + kEntryHeaderSize, used.Slot.BodySize,
          [&](const uint8_t* piece, std::size_t size) {
            const dos::Error written = file.NewFile().WriteAll(to, piece, size);
            to += static_cast<int64_t>(size);
            return written;
          });
      status != dos::kOk)
    return status;
  const dos::Error status = file.Commit();
  if (status != dos::kFolderNotSynced) return status;
  folderError = file.FolderSyncError();
  return dos::kOk;
}

}  // namespace

int ExtractMenuSet(const std::string& name, const std::string& into, bool force, std::ostream& out,
                   std::ostream& err) {
  // A reader of the lines that goes away (tamzorin --extract NAME | head -1) must not
  // leave the files half written: the lines then fail, and the exit code says so.
  std::signal(SIGPIPE, SIG_IGN);
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeReadDenyWrite, data, err);
  if (!set || !SoundOrRefused(*set, "extracted", err)) return 1;
  dos::Folder folder;
  if (!OpenInto(*set, into, force, folder, err)) return 1;
  WriteSharedEntries(*set, err, kErrorLinePrefix);
  dos::Error folderError = dos::kOk;
  for (const UsedSlot& used : set->Used) {
    const std::string path = SourcePath(into, used.Entry);
    if (dos::Error status = WriteSourceFile(folder, data, used, force, folderError);
        status != dos::kOk) {
      ErrorLine(err) << dos::NewFileFailure(path, status) << '\n';
      return 1;
    }
    out << Escaped(path) << ": " << Bytes(used.Slot.BodySize) << '\n';
  }
  if (folderError == dos::kOk) return 0;
  ErrorLine(err) << Escaped(into) << ": " << dos::FolderNotSyncedMessage(folderError) << '\n';
  return kDoneFolderNotSynced;
}

}  // namespace menuset
