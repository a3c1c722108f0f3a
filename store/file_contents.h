// A whole object file in memory: its records and what follows the last whole one.
#pragma once

#include <string>
#include <vector>

#include "store/language_object.h"

struct FileContents {
  std::vector<LanguageObject> Records;
  std::string TrailingPiece;  // fewer than 1051 bytes
};

// Reads a file without asking for write access, so a read-only file can be read.
// 0 or a DOS error.
int ReadWholeFile(const std::string& name, std::string& bytes);
int LoadContents(const std::string& name, FileContents& contents);
// For a reader: first finishes an exchange that a killed sort left half done, as the
// full screen's list does, so no record is shown twice and none is missing.
int LoadCurrentContents(const std::string& name, FileContents& contents);

// The bytes of the file that holds contents.
std::string FileBytes(const FileContents& contents);
