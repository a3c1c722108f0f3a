#include "menuset/show_mode.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <vector>

#include "menuset/ansi_preview.h"
#include "menuset/error_line.h"
#include "menuset/menu_set_reader.h"
#include "platform/dos_errors.h"
#include "platform/escaped_text.h"

namespace menuset {

namespace {

bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

int ShowEntry(const std::string& name, int entry, ShowAs as, std::ostream& out, std::ostream& err) {
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeRead, data, err);
  if (!set) return 1;
  const UsedSlot* used = set->Find(entry);
  if (used == nullptr) {
    ErrorLine(err) << Escaped(set->IndexName) << ": entry " << entry << " ("
                   << SourceFileName(entry) << ") is not in the menu set\n";
    return 1;
  }
  if (!used->Sound()) {
    ErrorLine(err) << SlotProblemLine(*set, *used) << '\n';
    return 1;
  }
  std::vector<uint8_t> body;
  if (int status = ReadEntryBody(data, *used, body); status != dos::kOk) {
    ErrorLine(err) << Escaped(set->DataName) << ": " << dos::ErrorMessage(status) << '\n';
    return 1;
  }
  if (as == ShowAs::Preview)
    out << PreviewAnsi(body, Utf8Locale());
  else
    out.write(reinterpret_cast<const char*>(body.data()),
              static_cast<std::streamsize>(body.size()));
  return 0;
}

ShowAs ShowAsForStandardOutput() {
  return isatty(STDOUT_FILENO) ? ShowAs::Preview : ShowAs::Raw;
}

}  // namespace menuset
