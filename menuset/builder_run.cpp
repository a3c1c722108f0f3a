#include "menuset/builder_run.h"

#include <optional>
#include <string>

#include "menuset/import_entry.h"
#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"

namespace menuset {

namespace {

constexpr const char* kBanner =
    "\n"
    "Tamzorin v1.2                                         A Brivanta Utility\n"
    "\n"
    "Tamzorin will take a set of menu source files, named \"5000\" through \"5500\"\n"
    "and create a Brivanta v2.0x menu set from them.  You can use Skelvort.exe\n"
    "to create a set of menu source files from a compiled menu set.\n"
    "\n"
    "If you do not have prompt files (5x04, 5x09) for an entry, Tamzorin will\n"
    "look for files called \"prompt.ans\" and \"prompt.asc\" to import for the\n"
    "prompt.  If these files are not found, a basic prompt will be created.\n"
    "\n"
    "Please see the documentation in the language development kit for details\n"
    "on language and menu file creation.\n"
    "\n";

// One line with its LF or CR LF taken off and nothing else changed; nothing when the
// input ends before a single byte of it.
std::optional<std::string> ReadNameLine(std::FILE* in) {
  std::string line;
  int c = 0;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (c == EOF && line.empty()) return std::nullopt;
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Only the first 79 characters of a file name reach the file operations, so a
// longer NAME.DSP would quietly become another file.
bool NameFits(const std::string& name) {
  return name.size() + std::char_traits<char>::length(kMenuSetDataExtension) <= kFileNameLimit;
}

// True when the open said the file is not there: the caller then makes it.
bool ReportIfMissing(const std::string& name, const char* extension, const char* messageExtension) {
  dos::File file;
  if (file.OpenExisting(name + extension) != dos::kFileNotFound) return false;
  std::printf("Error.  %s%s not found.  Creating...\n", name.c_str(), messageExtension);
  return true;
}

void MakeSureOfFiles(const std::string& name) {
  if (ReportIfMissing(name, kMenuSetDataExtension, ".dsp")) {
    // Never emptied: another run on this name may have made it and appended already.
    dos::File file;
    file.CreateNew(name + kMenuSetDataExtension);
  }
  if (ReportIfMissing(name, kMenuSetIndexExtension, ".dsi"))
    CreateMenuSetIndex(name + kMenuSetIndexExtension);
}

}  // namespace

int RunBuilder(std::FILE* in) {
  std::fputs(kBanner, stdout);
  std::fputs("Name of menu file to create:", stdout);
  std::fflush(stdout);
  std::optional<std::string> name = ReadNameLine(in);
  if (!name) {
    std::fputs("\nNo menu file name was given; nothing was built.\n", stderr);
    return 1;
  }
  if (!NameFits(*name)) {
    std::fprintf(stderr, "The menu file name is too long: %s%s must be at most %zu characters.\n",
                 name->c_str(), kMenuSetDataExtension, kFileNameLimit);
    return 1;
  }
  MakeSureOfFiles(*name);
  bool allRecorded = true;
  for (int16_t n = kFirstImportedEntry; n <= kLastEntryNumber; ++n)
    allRecorded = ImportEntry(*name, n) && allRecorded;
  return allRecorded ? 0 : 1;
}

}  // namespace menuset
