// The floor of langfiler's --import: the same file, byte for byte, made from an export's
// document with plain read and write, a hand-written scanner of the JSON and a table
// from each character back to its code, into a new file synced and renamed over the
// old one. What the real mode costs beyond this is its own.
//
//   import_floor DOCUMENT FILE [append]
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/floor_layout.h"
#include "platform/cp437.h"

namespace {

// Turns an exported JSON document back into a file of fixed-size records in one forward pass.
// Characters come from g_in through Peek and Next, the Read functions parse one construct each,
// and ReadRecord builds each record in the next slot of g_records, which Flush empties into g_out.
// The result grows under a temporary name and replaces the old file only after it is complete and
// synced. When appending, the old contents are copied first, through the same g_records buffer.
int g_input = -1;
char g_in[1 << 16];
int g_inAt = 0, g_inEnd = 0;

// Until the rename succeeds a failure leaves FILE as it was, though a temporary file already
// created stays behind.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "import_floor: %s\n", what);
  std::exit(1);
}

int Peek() {
  if (g_inAt == g_inEnd) {
    const ssize_t n = read(g_input, g_in, sizeof g_in);
    if (n <= 0) return -1;
    g_inAt = 0;
    g_inEnd = static_cast<int>(n);
  }
  return static_cast<unsigned char>(g_in[g_inAt]);
}
int Next() {
  const int c = Peek();
  ++g_inAt;
  return c;
}
int NextToken() {
  for (;;) {
    const int c = Next();
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
  }
}
void Expect(int want) {
  if (NextToken() != want) Fail("not the document's layout");
}

int g_out = -1;
uint8_t g_records[256 * kRecordSize];
int g_used = 0;

void Flush() {
  for (int at = 0; at < g_used;) {
    const ssize_t n = write(g_out, g_records + at, static_cast<size_t>(g_used - at));
    if (n <= 0) Fail("write");
    at += static_cast<int>(n);
  }
  g_used = 0;
}

// Each character's code plus one, 0 for none.
uint8_t g_codeOf[0x10000];

void MakeTable() {
  for (int code = 1; code < 256; ++code)
    g_codeOf[cp437::ToUnicode(static_cast<uint8_t>(code))] = code + 1;
  // Runs second so that ASCII characters map to themselves whatever the first loop stored. It also
  // gives U+0000 its entry, 1, which ReadRecord turns back into byte 0.
  for (int ascii = 0; ascii < 128; ++ascii) g_codeOf[ascii] = ascii + 1;
}

int Hex(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  Fail("not a hex digit");
}

// The characters of a string, after its opening quote, as UTF-8 decoded to code points.
int ReadString(char32_t* text, int room) {
  int size = 0;
  for (int c; (c = Next()) != '"';) {
    char32_t ch = 0;
    if (c < 0) Fail("the document ends in a string");
    if (c == '\\') {
      c = Next();
      // Pairs of the letter after the backslash and the character it stands for: 'n' is at index
      // 10, the newline at 11. A match at an odd index is a raw character, not an escape letter,
      // and is refused.
      const char* escapes = "\"\"\\\\//b\bf\fn\nr\rt\t";
      const char* found = std::strchr(escapes, c);
      if (c == 'u') {
        for (int i = 0; i < 4; ++i) ch = ch * 16 + static_cast<char32_t>(Hex(Next()));
      } else if (found != nullptr && (found - escapes) % 2 == 0) {
        ch = static_cast<unsigned char>(found[1]);
      } else {
        Fail("an unknown escape");
      }
    } else if (c < 0x80) {
      ch = static_cast<char32_t>(c);
    } else {
      // The lead byte tells how many bytes follow and how many of its own bits count: E2 96 88 has
      // two more, so the mask is 0F and the result 2, then 96, then 2588 in hex.
      const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      ch = static_cast<char32_t>(c & (0x3F >> more));
      for (int i = 0; i < more; ++i) ch = ch << 6 | static_cast<char32_t>(Next() & 0x3F);
    }
    if (size == room) Fail("a string too long");
    text[size++] = ch;
  }
  return size;
}

// A member's name, ended by its colon.
int ReadKey(char* name, int room) {
  // Names are compared as raw bytes, with escapes not decoded. An empty object fails here, because
  // the callers read a name before they look for the closing brace.
  if (NextToken() != '"') Fail("no member name");
  int size = 0;
  for (int c; (c = Next()) != '"';) {
    if (c < 0 || size == room - 1) Fail("a member name too long");
    name[size++] = static_cast<char>(c);
  }
  name[size] = 0;
  Expect(':');
  return size;
}

// Ends a member: true when another follows.
bool More(int close) {
  const int c = NextToken();
  if (c != ',' && c != close) Fail("not the document's layout");
  return c == ',';
}

int ReadHex(uint8_t* bytes, int room) {
  if (NextToken() != '"') Fail("no hex string");
  int size = 0;
  for (int c; (c = Next()) != '"';) {
    if (size == room) Fail("hex past the record");
    // An odd number of digits fails, as Hex is then given the closing quote.
    bytes[size++] = static_cast<uint8_t>(Hex(c) << 4 | Hex(Next()));
  }
  return size;
}

void ReadFlags(bool* on) {
  Expect('{');
  char name[32];
  do {
    ReadKey(name, sizeof name);
    int flag = 0;
    while (flag < kFlagCount && std::strcmp(name, kFlagNames[flag]) != 0) ++flag;
    if (flag == kFlagCount) Fail("an unknown flag");
    const int c = NextToken();
    on[flag] = c == 't';
    // The first letter is already read, so "true" has three left and "false" four; whatever does
    // not start with 't' is taken for false.
    for (int skip = c == 't' ? 3 : 4; skip > 0; --skip) Next();
  } while (More('}'));
}

void ReadOtherBytes(uint8_t* record) {
  Expect('{');
  char name[16];
  do {
    ReadKey(name, sizeof name);
    // The name is the offset of the first byte: "300": "0a00000b" sets bytes 300 to 303.
    const int at = std::atoi(name);
    ReadHex(record + at, kRecordSize - at);
  } while (More('}'));
}

// Texts and flags are held aside until the record's closing brace and only then merged with the
// bytes from otherBytes, so the order of the members does not matter. A missing text becomes empty
// and a missing flag off.
void ReadRecord() {
  uint8_t* record = g_records + g_used;
  // The slot may still hold a record already flushed, or part of the copied old file.
  std::memset(record, 0, kRecordSize);
  char32_t texts[4][96];
  int sizes[4] = {-1, -1, -1, -1};
  bool on[kFlagCount] = {};
  char name[32];
  do {
    ReadKey(name, sizeof name);
    if (std::strcmp(name, "flags") == 0) {
      ReadFlags(on);
      // In a do-while this goes on to the More test, which takes the comma or the closing brace.
      continue;
    }
    if (std::strcmp(name, "otherBytes") == 0) {
      ReadOtherBytes(record);
      continue;
    }
    int t = 0;
    while (t < 4 && std::strcmp(name, kTextNames[t]) != 0) ++t;
    if (t == 4 || NextToken() != '"') Fail("an unknown member");
    sizes[t] = ReadString(texts[t], 96);
  } while (More('}'));
  for (int t = 0; t < 4; ++t) {
    uint8_t* text = record + kTexts[t];
    const int room = kRecordSize - kTexts[t] - 1;
    const int size = sizes[t] < 0 ? 0 : sizes[t];
    // A length byte above 80 can only have come from otherBytes, and it stands if it agrees with
    // the text: a byte of 90 with 90 characters is kept, with 85 the import fails.
    const bool keptLength = *text > 80 && size == (*text < room ? *text : room);
    if (size > 80 && !keptLength) Fail("a text too long");
    if (!keptLength) *text = static_cast<uint8_t>(size);
    for (int i = 0; i < size; ++i) {
      const uint8_t code = texts[t][i] < 0x10000 ? g_codeOf[texts[t][i]] : 0;
      if (code == 0) Fail("a character without a code");
      text[1 + i] = code - 1;
    }
  }
  for (int f = 0; f < kFlagCount; ++f) {
    uint8_t& byte = record[kFirstFlag + f];
    // A flag that is on keeps a byte above 1, so 7 stays 7 and 0 becomes 1; one that is off is 0
    // whatever otherBytes gave.
    byte = on[f] ? (byte > 1 ? byte : 1) : 0;
  }
  g_used += kRecordSize;
  // Flushing as soon as the buffer is full leaves a free slot for the next record or the trailing
  // piece.
  if (g_used == sizeof g_records) Flush();
}

void CopyOld(const char* file) {
  const int old = open(file, O_RDONLY);
  // With no old file there is nothing to copy, and the import starts from empty.
  if (old < 0) return;
  for (ssize_t n; (n = read(old, g_records, sizeof g_records)) > 0;) {
    g_used = static_cast<int>(n);
    Flush();
  }
  close(old);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool append = argc > 3 && std::strcmp(argv[3], "append") == 0;
  g_input = open(argv[1], O_RDONLY);
  if (g_input < 0) Fail("no document");
  const std::string file = argv[2], temporary = file + ".floor";
  g_out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (g_out < 0) Fail("no new file");
  MakeTable();
  if (append) CopyOld(file.c_str());
  uint8_t piece[kRecordSize];
  int pieceSize = 0;
  Expect('{');
  char name[32];
  do {
    ReadKey(name, sizeof name);
    if (std::strcmp(name, "formatVersion") == 0) {
      if (NextToken() != '1') Fail("another format");
    } else if (std::strcmp(name, "trailingPiece") == 0) {
      // Held until the end, so that it follows the last record wherever the member stands.
      pieceSize = ReadHex(piece, kRecordSize - 1);
    } else {
      Expect('[');
      if (NextToken() == ']') continue;
      // Hands back the brace taken by the test for an empty array. Next has just moved g_inAt to
      // at least 1, even after a refill.
      --g_inAt;
      do {
        Expect('{');
        ReadRecord();
      } while (More(']'));
    }
  } while (More('}'));
  std::memcpy(g_records + g_used, piece, static_cast<size_t>(pieceSize));
  g_used += pieceSize;
  Flush();
  // The data is synced before the rename, so that after a power cut the name does not stand for a
  // file whose contents were never stored.
  if (fdatasync(g_out) != 0 || close(g_out) != 0) Fail("sync");
  if (rename(temporary.c_str(), file.c_str()) != 0) Fail("rename");
  // The rename itself lasts only once its folder is synced; this covers a FILE in the working
  // directory.
  const int folder = open(".", O_RDONLY | O_DIRECTORY);
  if (folder < 0 || fsync(folder) != 0) Fail("folder sync");
  return 0;
}
