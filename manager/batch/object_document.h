// The JSON document of --export and --import: a format version, the records, and a
// trailing piece when the file has one.
#pragma once

#include <string>

#include "manager/batch/record_json.h"
#include "store/file_contents.h"

Json ContentsToDocument(const FileContents& contents);

// Checks the whole document before giving anything back. False with a reason that
// names the record and the member, as "records[1].language: ...".
bool DocumentToContents(const std::string& text, FileContents& contents, std::string& error);
