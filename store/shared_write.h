// Writing langfile.dat beside other LangFilers: a writer waits for a running sort.
#pragma once

#include "store/object_file.h"

// WriteObject under the object file's lock: waits up to kLockWaitMilliseconds for
// another holder (a sort), finishes an exchange a killed sort left half done, writes,
// and lets go. kSharingViolation when the lock stays taken; nothing is written then.
int WriteObjectLocked(ObjectFile& file, Position position, const LanguageObject& object);
