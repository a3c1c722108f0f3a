// Language objects and record files for tests.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "store/language_object.h"

// The records as they lie in langfile.dat, one after another.
inline std::string RecordBytes(const std::vector<store::LanguageObject>& records) {
  std::string bytes;
  for (const store::LanguageObject& object : records)
    bytes.append(object.Bytes.begin(), object.Bytes.end());
  return bytes;
}

// The whole records of a file's bytes, sorted: two files hold the same records, each
// as often, when these are equal.
inline std::vector<std::string> RecordMultiset(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + store::kObjectSize <= bytes.size(); at += store::kObjectSize)
    records.push_back(bytes.substr(at, store::kObjectSize));
  std::sort(records.begin(), records.end());
  return records;
}

// A record of the four texts, every flag clear.
inline store::LanguageObject TextObject(std::string_view description,
                                        std::string_view language = "",
                                        std::string_view menuPath = "",
                                        std::string_view accessCode = "") {
  store::LanguageObject object;
  object.SetText(store::TextField::Description, description);
  object.SetText(store::TextField::Language, language);
  object.SetText(store::TextField::MenuPath, menuPath);
  object.SetText(store::TextField::AccessCode, accessCode);
  return object;
}

// "Object N" with the access code "SysopN", so a list row tells which record it shows.
inline store::LanguageObject NumberedObject(int position) {
  store::LanguageObject object;
  object.SetText(store::TextField::Description, "Object " + std::to_string(position));
  object.SetText(store::TextField::AccessCode, "Sysop" + std::to_string(position));
  return object;
}

// Columns 4-77 of the list row that shows NumberedObject(position), which has no marks.
inline std::string ListedRow(int position) {
  std::string row(74, ' ');
  std::string description = "Object " + std::to_string(position);
  std::string access = "Sysop" + std::to_string(position);
  row.replace(15 - 4, description.size(), description);
  row.replace(48 - 4, access.size(), access);
  return row;
}
