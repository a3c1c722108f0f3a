// The document as the JSON parser reads it: a character at a time out of a chunk of
// the source, '\0' once the text ends, and where in the text the parser stands.
#pragma once

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>

#include "manager/batch/document_source.h"

namespace manager::batch {

class DocumentStream {
 public:
  using Ch = char;

  explicit DocumentStream(DocumentSource& source) : source_(&source) { Refill(); }

  Ch Peek() const { return *next_; }
  Ch Take() {
    const Ch c = *next_;
    if (next_ < last_)
      ++next_;
    else if (!ended_)
      Refill();
    return c;
  }
  // Takes blanks and line ends up to the next other character, as many at a time as
  // the machine compares at once.
  void SkipWhitespace() {
    for (;;) {
#ifdef RAPIDJSON_SSE2
      next_ = rapidjson::SkipWhitespace_SIMD(next_, last_);
#else
      next_ = rapidjson::SkipWhitespace(next_, last_);
#endif
      if (next_ != last_ || !IsWhitespace(*next_)) return;
      Take();  // the chunk's last character: the next chunk goes on
    }
  }
  // Takes the UTF-8 byte order mark that some editors begin a text with.
  void TakeByteOrderMark() {
    for (const Ch mark : {'\xEF', '\xBB', '\xBF'}) {
      if (Peek() != mark) return;
      Take();
    }
  }
  // Characters taken so far.
  std::size_t Tell() const {
    return static_cast<std::size_t>(taken_ + (next_ - chunk_));
  }
  // True once the text is all taken: a '\0' read before then is the text's own.
  bool Ended() const {
    return ended_;
  }

  // Where the character at an offset stands, from 1, the column counted in bytes: one
  // taken before this chunk stands for the next character.
  struct Place {
    int64_t Line, Column;
  };
  Place Where(std::size_t offset) const;

  // The parser writes only into strings of its own.
  Ch* PutBegin() {
    return nullptr;
  }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) {
    return 0;
  }

 private:
  static bool IsWhitespace(Ch c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
  }
  void Refill();

  DocumentSource* source_;
  const Ch* chunk_ = nullptr;
  std::size_t size_ = 0;
  const Ch* next_ = nullptr;
  const Ch* last_ = nullptr;  // the chunk's last character: taking it reads on
  bool ended_ = false;
  int64_t taken_ = 0;      // before this chunk
  int64_t lines_ = 0;      // line ends before this chunk
  int64_t lineStart_ = 0;  // where the line that this chunk begins in starts
};

}  // namespace manager::batch

// The parser's own loop would take a character at a time; most of an export is its
// indentation.
template <>
inline void rapidjson::SkipWhitespace(manager::batch::DocumentStream& in) {
  in.SkipWhitespace();
}
