// An object file that dies of SIGKILL right after the chosen write, as kill -9
// between the two writes of a sort's exchange would leave the file: one record in two
// places, another nowhere.
#pragma once

#include <signal.h>

#include "store/object_file.h"

class KilledFile : public store::ObjectFile {
 public:
  explicit KilledFile(int killAfterWrite)
      : store::ObjectFile(store::kObjectFileName), killAfter_(killAfterWrite) {}
  int Write(store::Position position, const store::LanguageObject& object) override {
    int code = store::ObjectFile::Write(position, object);
    if (++writes_ == killAfter_) raise(SIGKILL);
    return code;
  }

 private:
  int killAfter_, writes_ = 0;
};
