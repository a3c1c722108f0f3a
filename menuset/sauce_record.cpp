#include "menuset/sauce_record.h"

#include <string_view>

#include "platform/little_endian.h"

namespace menuset {

namespace {

// Where the fields sit in the record.
constexpr std::size_t kTitleAt = 7, kTitleSize = 35;
constexpr std::size_t kAuthorAt = 42, kAuthorSize = 20;
constexpr std::size_t kGroupAt = 62, kGroupSize = 20;
constexpr std::size_t kDataTypeAt = 94, kFileTypeAt = 95, kWidthAt = 96;
constexpr std::size_t kCommentsAt = 104, kFlagsAt = 105;
constexpr std::size_t kCommentLineSize = 64;
constexpr std::string_view kRecordId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";

// Text in characters (data type 1) of the kinds whose width and flags mean what they
// do here: plain text, ANSI and ANSI animation.
constexpr uint8_t kCharacterData = 1;
constexpr uint8_t kLastAnsiFileType = 2;
constexpr uint8_t kIceFlag = 1;

bool Holds(std::span<const uint8_t> bytes, std::string_view id) {
  return bytes.size() >= id.size() &&
         std::string_view(reinterpret_cast<const char*>(bytes.data()), id.size()) == id;
}

std::string Field(std::span<const uint8_t> record, std::size_t at, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(record.data() + at), size);
  const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

std::optional<SauceRecord> FindSauce(std::span<const uint8_t> bodyEnd) {
  if (bodyEnd.size() < kSauceRecordSize) return std::nullopt;
  const std::span<const uint8_t> record = bodyEnd.last(kSauceRecordSize);
  if (!Holds(record, kRecordId)) return std::nullopt;
  SauceRecord sauce;
  sauce.Title = Field(record, kTitleAt, kTitleSize);
  sauce.Author = Field(record, kAuthorAt, kAuthorSize);
  sauce.Group = Field(record, kGroupAt, kGroupSize);
  if (record[kDataTypeAt] == kCharacterData && record[kFileTypeAt] <= kLastAnsiFileType) {
    sauce.Columns = static_cast<int>(GetLittleEndian(record.data() + kWidthAt, 2));
    sauce.Ice = (record[kFlagsAt] & kIceFlag) != 0;
  }
  sauce.Size = kSauceRecordSize;
  // The comment block counts only where it is there: a count alone may be wrong.
  const std::size_t comments = kCommentId.size() + record[kCommentsAt] * kCommentLineSize;
  if (record[kCommentsAt] > 0 && bodyEnd.size() >= kSauceRecordSize + comments &&
      Holds(bodyEnd.last(kSauceRecordSize + comments), kCommentId))
    sauce.Size += comments;
  return sauce;
}

}  // namespace menuset
