// The floor of langfiler's --list and --export: the same output, byte for byte, made
// with plain read and write, a table of each code's UTF-8 and nothing else. What the
// real modes cost beyond this is theirs.
//
//   batch_floor list|export FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/floor_layout.h"
#include "platform/cp437.h"

namespace {

// Reads fixed-size records from a file and writes them to standard output, as tab-separated lines
// or as one JSON document. MakeTables has to run first, since List and Export look up the text
// bytes in its tables. main then cuts the input into records and hands them on one by one, and the
// Put functions append to g_out. They advance g_used without checking for space, so main flushes
// between records while there is still room for another.
char g_out[80 * 1024];
int g_used = 0;

void Flush() {
  for (int at = 0; at < g_used;) {
    // A write may take only part of the buffer, so the next one goes on from where it stopped.
    const ssize_t n = write(STDOUT_FILENO, g_out + at, static_cast<size_t>(g_used - at));
    if (n <= 0) _exit(1);
    at += static_cast<int>(n);
  }
  g_used = 0;
}

void Put(const char* text, int size) {
  std::memcpy(g_out + g_used, text, static_cast<size_t>(size));
  g_used += size;
}
void Put(const char* text) {
  Put(text, static_cast<int>(std::strlen(text)));
}
void PutNumber(long value) {
  // A 64-bit long needs at most 20 characters, so the limit of 24 never cuts the number.
  g_used += std::snprintf(g_out + g_used, 24, "%ld", value);
}
void PutHex(uint8_t byte) {
  g_out[g_used++] = "0123456789abcdef"[byte >> 4];
  g_out[g_used++] = "0123456789abcdef"[byte & 15];
}

// Each code's glyph (0 blank), and the same inside a JSON string (0 as \u0000);
// the last byte of each holds the size.
char g_utf8[256][8];
char g_json[256][8];

void PutCode(const char (&table)[256][8], uint8_t code) {
  Put(table[code], table[code][7]);
}

void PutUtf8(char* at, char32_t ch) {
  if (ch < 0x80) {
    at[0] = static_cast<char>(ch);
  } else if (ch < 0x800) {
    at[0] = static_cast<char>(0xC0 | (ch >> 6));
    at[1] = static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    // U+2588 becomes E2 96 88: its top 4 bits, the middle 6 and the low 6.
    at[0] = static_cast<char>(0xE0 | (ch >> 12));
    at[1] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    at[2] = static_cast<char>(0x80 | (ch & 0x3F));
  }
}

void MakeTables() {
  for (int code = 0; code < 256; ++code) {
    PutUtf8(g_utf8[code], cp437::ToUnicode(static_cast<uint8_t>(code)));
    std::memcpy(g_json[code], g_utf8[code], sizeof g_json[code]);
  }
  // The longest entry: six characters and the terminator fill bytes 0 to 6 and leave byte 7 for
  // the size.
  std::strcpy(g_json[0], "\\u0000");
  std::strcpy(g_json['"'], "\\\"");
  std::strcpy(g_json['\\'], "\\\\");
  for (int code = 0; code < 256; ++code) {
    g_utf8[code][7] = static_cast<char>(std::strlen(g_utf8[code]));
    g_json[code][7] = static_cast<char>(std::strlen(g_json[code]));
  }
}

// The text's characters: its length byte, cut where the record ends.
int TextLength(const uint8_t* record, int at) {
  // Only the last text can be cut: at 953 the room is 97, so a length byte of 200 gives 97. The
  // others have more than 255 bytes after them.
  const int room = kRecordSize - at - 1;
  return record[at] < room ? record[at] : room;
}

void List(const uint8_t* record, long position) {
  PutNumber(position);
  for (int at : kTexts) {
    g_out[g_used++] = '\t';
    for (int i = 1; i <= TextLength(record, at); ++i) PutCode(g_utf8, record[at + i]);
  }
  g_out[g_used++] = '\t';
  bool first = true;
  for (int f = 0; f < kFlagCount; ++f) {
    if (record[kFirstFlag + f] == 0) continue;
    if (!first) g_out[g_used++] = ',';
    Put(kFlagNames[f]);
    first = false;
  }
  g_out[g_used++] = '\n';
}

// Writes as hex the nonzero bytes that the texts and flags of the document do not convey, each run
// under the offset of its first byte. A length above 80 or a flag byte above 1 counts as not
// conveyed, so its exact value is kept here. The member is left out when there is nothing to
// write.
void OtherBytes(const uint8_t* record) {
  bool shown[kRecordSize] = {};
  for (int at : kTexts) {
    shown[at] = record[at] <= 80;
    for (int i = 1; i <= TextLength(record, at); ++i) shown[at + i] = true;
  }
  for (int f = 0; f < kFlagCount; ++f) shown[kFirstFlag + f] = record[kFirstFlag + f] <= 1;
  bool any = false;
  for (int at = 0; at < kRecordSize;) {
    if (shown[at] || record[at] == 0) {
      ++at;
      continue;
    }
    int end = at + 1;
    // A run bridges up to three zeros: unshown nonzero bytes at 300 and 304 share one, at 300 and
    // 305 they do not. It stops at a shown byte and never ends in a zero.
    for (int next = end; next < kRecordSize && next - end < 4 && !shown[next]; ++next)
      if (record[next] != 0) end = next + 1;
    Put(any ? ",\n        \"" : ",\n      \"otherBytes\": {\n        \"");
    PutNumber(at);
    Put("\": \"");
    for (int i = at; i < end; ++i) PutHex(record[i]);
    g_out[g_used++] = '"';
    any = true;
    at = end;
  }
  if (any) Put("\n      }");
}

void Export(const uint8_t* record, bool first) {
  Put(first ? "\n    {" : ",\n    {");
  for (int t = 0; t < 4; ++t) {
    Put(t == 0 ? "\n      \"" : ",\n      \"");
    Put(kTextNames[t]);
    Put("\": \"");
    for (int i = 1; i <= TextLength(record, kTexts[t]); ++i) PutCode(g_json, record[kTexts[t] + i]);
    g_out[g_used++] = '"';
  }
  Put(",\n      \"flags\": {");
  for (int f = 0; f < kFlagCount; ++f) {
    Put(f == 0 ? "\n        \"" : ",\n        \"");
    Put(kFlagNames[f]);
    Put(record[kFirstFlag + f] != 0 ? "\": true" : "\": false");
  }
  Put("\n      }");
  OtherBytes(record);
  Put("\n    }");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const bool exporting = std::strcmp(argv[1], "export") == 0;
  const int fd = open(argv[2], O_RDONLY);
  if (fd < 0) return 1;
  MakeTables();
  static uint8_t records[256 * kRecordSize];
  long position = 0;
  int have = 0;
  if (exporting) Put("{\n  \"formatVersion\": 1,\n  \"records\": [");
  for (ssize_t n; (n = read(fd, records + have, sizeof records - have)) > 0;) {
    have += static_cast<int>(n);
    int at = 0;
    for (; have - at >= kRecordSize; at += kRecordSize, ++position) {
      if (exporting)
        Export(records + at, position == 0);
      else
        List(records + at, position);
      // The 16 KB kept free must hold the whole output of the next record.
      if (g_used > static_cast<int>(sizeof g_out) - 16 * 1024) Flush();
    }
    // A read can end inside a record; its start moves to the front for the next read to complete.
    // Less than one record stays, so the next read always has room.
    std::memmove(records, records + at, static_cast<size_t>(have - at));
    have -= at;
  }
  if (exporting) {
    Put(position > 0 ? "\n  ]" : "]");
    if (have > 0) {
      Put(",\n  \"trailingPiece\": \"");
      for (int i = 0; i < have; ++i) PutHex(records[i]);
      g_out[g_used++] = '"';
    }
    Put("\n}\n");
  }
  Flush();
  return 0;
}
