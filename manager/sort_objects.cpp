#include "manager/sort_objects.h"

#include <string>

#include "manager/sort_key.h"
#include "platform/run_error.h"

namespace {

void Check(int code, const char* step) {
  if (code != 0) dos::RunError(code, step);
}

}  // namespace

void ReadPair(ObjectFile& file, int32_t j, int32_t k, LanguageObject& a, LanguageObject& b) {
  Check(file.Read(j - 1, a), "ReadPair");
  Check(file.Read(k - 1, b), "ReadPair");
}

void WritePair(ObjectFile& file, int32_t j, int32_t k, const LanguageObject& first,
               const LanguageObject& second) {
  Check(file.Write(j - 1, first), "WritePair");
  if (int code = file.Write(k - 1, second); code != 0) {
    file.Write(j - 1, second);  // the report below follows whether this helps or not
    dos::RunError(code, "WritePair");
  }
}

void SortObjects(Kit& kit, uint8_t sortOrder, ObjectFile& file) {
  if (file.Open() != 0) return;
  int32_t n = 0;
  Check(file.Count(n), "SortObjects");
  std::string message = " ";  // appended in steps: g++ 12 warns wrongly on " " + text
  message += IntToText(n);
  message += " records sorted ";
  kit.WriteAt(30, 20, 15, 1, message);

  LanguageObject a;
  LanguageObject b;
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (int32_t i = gap + 1; i <= n; ++i) {
      for (int32_t j = i - gap; j > 0; j -= gap) {
        int32_t k = j + gap;
        ReadPair(file, j, k, a, b);
        if (!KeyGreater(SortKey(a, sortOrder), SortKey(b, sortOrder))) break;
        WritePair(file, j, k, b, a);
      }
    }
  }
  file.Close();
}

void SortObjects(Kit& kit, uint8_t sortOrder) {
  ObjectFile file(kObjectFileName);
  SortObjects(kit, sortOrder, file);
}
