// The records the batch benchmarks work on: n of them, with short random texts, the
// same for the same n.
#pragma once

#include <random>
#include <string>

#include "store/language_object.h"

inline std::string RandomRecordBytes(int n) {
  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_int_distribution<int> letter('A', 'z'), length(0, 12);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(n) * store::kObjectSize);
  for (int r = 0; r < n; ++r) {
    store::LanguageObject object;
    auto text = [&] {
      std::string t;
      for (int c = length(random); c > 0; --c) t.push_back(static_cast<char>(letter(random)));
      return t;
    };
    object.SetText(store::TextField::Description, "Record " + std::to_string(r));
    object.SetText(store::TextField::Language, text());
    object.SetText(store::TextField::MenuPath, text());
    object.SetFlag(store::FlagField::Ansi, r % 3 == 0);
    bytes.append(object.Bytes.begin(), object.Bytes.end());
  }
  return bytes;
}
