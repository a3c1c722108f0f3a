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

// The bytes of the file that holds contents.
std::string FileBytes(const FileContents& contents);
