// One language object as a JSON object that reads well and edits by hand, and back.
//
// The texts and flags are members of their own; "otherBytes" holds, by offset, the
// runs of non-zero bytes that they do not show (stale bytes behind a text, reserved
// bytes, flag bytes other than 0 and 1, a length byte past 80), so that a record
// comes back byte for byte. On the way back those bytes lie beneath the fields: an
// edited text or flag wins over them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "store/language_object.h"

using Json = nlohmann::ordered_json;

// Appends the record as dump(2) lays it out, each line moved in by the two levels a
// record stands at in the document, without a line end after its closing brace.
void AppendRecordJson(std::string& out, const LanguageObject& object);

// False with a reason that names the member, as "description: ...".
bool RecordFromJson(const Json& json, LanguageObject& object, std::string& error);

// True for a member a record may have, so a reader can refuse any other at once.
bool IsRecordMember(std::string_view name);
