/*
 * Loads an object file into memory as whole 1051-byte records plus the bytes left over, and joins
 * the two back into the same byte sequence. LoadCurrentContents first asks for a journalled
 * exchange to be completed, then goes through LoadContents, which splits what ReadWholeFile
 * returns. FileBytes is the inverse of that split.
 */
#include "store/file_contents.h"

#include <algorithm>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "store/exchange_journal.h"

namespace {

constexpr uint8_t kModeReadOnly = 0;

}  // namespace

int ReadWholeFile(const std::string& name, std::string& bytes) {
  dos::File file;
  int64_t length = 0;
  if (int code = file.OpenExisting(name, kModeReadOnly)) return code;
  if (int code = file.Length(length)) return code;
  bytes.assign(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  if (int code = file.ReadAt(0, bytes.data(), bytes.size(), done)) return code;
  // A file that shrinks between Length and ReadAt yields fewer bytes than asked for; that is told
  // as a read error, not passed on as a shorter file.
  return done == bytes.size() ? dos::kOk : dos::kDiskReadError;
}

int LoadContents(const std::string& name, FileContents& contents) {
  std::string bytes;
  if (int code = ReadWholeFile(name, bytes)) return code;
  // Integer division leaves out a partial record: 2600 bytes give 2 records, and the 498 bytes
  // from offset 2102 on become the trailing piece.
  const std::size_t whole = bytes.size() / kObjectSize;
  contents.Records.assign(whole, LanguageObject{});
  for (std::size_t r = 0; r < whole; ++r)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(r * kObjectSize), kObjectSize,
                contents.Records[r].Bytes.begin());
  contents.TrailingPiece = bytes.substr(whole * kObjectSize);
  return dos::kOk;
}

int LoadCurrentContents(const std::string& name, FileContents& contents) {
  CompleteJournalledExchange(name);  // a file that cannot be written is read as it is
  return LoadContents(name, contents);
}

std::string FileBytes(const FileContents& contents) {
  std::string bytes;
  bytes.reserve(contents.Records.size() * kObjectSize + contents.TrailingPiece.size());
  for (const LanguageObject& object : contents.Records)
    bytes.append(object.Bytes.begin(), object.Bytes.end());
  return bytes + contents.TrailingPiece;
}
