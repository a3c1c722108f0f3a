#include "manager/batch/record_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "manager/batch/object_document.h"
#include "manager/batch/text_codec.h"

using store::LanguageObject;
using store::TextField;

namespace manager::batch {

namespace {

using Json = nlohmann::ordered_json;

TEST(TextCodecTest, EveryCodeComesBackFromItsExportedText) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  std::string back;
  char32_t refused = 0;
  ASSERT_TRUE(Utf8ToCp437(Cp437ToUtf8(all, NulShownAs::Control), back, refused))
      << uint32_t(refused);
  EXPECT_EQ(back, all);
  // Listed, code 0 is the blank of its glyph; nothing below 32 comes out raw.
  const std::string listed = Cp437ToUtf8(all);
  // Four bytes: one for the blank of code 0 and three for the UTF-8 form of U+263A.
  EXPECT_EQ(listed.substr(0, 4), " \u263A");
  for (char c : listed) EXPECT_FALSE(static_cast<unsigned char>(c) < 32 || c == 127);
}

TEST(TextCodecTest, ControlCharactersStandForThemselvesAndOthersAreRefused) {
  std::string codes;
  char32_t refused = 0;
  ASSERT_TRUE(Utf8ToCp437("\x1b[1m\t\x7f\u00A0", codes, refused));
  EXPECT_EQ(codes, "\x1b[1m\t\x7f\xFF");
  // The lone lead byte C3 has no byte after it, so it is reported as U+FFFD.
  for (const auto& [text, character] : std::vector<std::pair<std::string, char32_t>>{
           {"price \u20AC", U'\u20AC'}, {"\xC3", U'\uFFFD'}, {"\U0001F600", U'\U0001F600'}}) {
    EXPECT_FALSE(Utf8ToCp437(text, codes, refused)) << text;
    EXPECT_EQ(uint32_t(refused), uint32_t(character)) << text;
  }
}

// The record as the export writes it, read back.
Json Exported(const LanguageObject& object, std::string& text) {
  text.clear();
  AppendRecordJson(text, object);
  return Json::parse(text);
}

// The document read, the last record it hands on in back.
bool ReadDocument(const std::string& text, LanguageObject& back, std::string& error) {
  std::istringstream stream(text);
  DocumentSource in;
  EXPECT_EQ(in.OpenStream(*stream.rdbuf()), 0);
  ImportedDocument document;
  auto take = [&back](const LanguageObject& object) {
    back = object;
    return 0;
  };
  return ReadObjectDocument(in, take, document, error);
}

// The record read back as the one record of a document.
bool ReadBack(const std::string& record, LanguageObject& back, std::string& error) {
  return ReadDocument("{\"records\": [" + record + "]}", back, error);
}

// dump(2) of a record moved in by the two levels it stands at in the document.
std::string IndentedDump(const Json& json) {
  std::string out = "    ";
  for (char c : json.dump(2)) {
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

// About half the bytes are zero, so that runs and gaps of many lengths occur. Length bytes mostly
// fall between 0 and 90, which gives some past 80, and flag bytes are mostly 0 or 1 with a few odd
// ones.
LanguageObject RandomRecord(std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255), small(0, 90), odd(0, 9);
  LanguageObject object;
  for (auto& b : object.Bytes) b = static_cast<uint8_t>(odd(random) < 5 ? 0 : byte(random));
  for (std::size_t at : {0, 81, 162, 953})
    if (odd(random) < 7) object.Bytes[at] = static_cast<uint8_t>(small(random));
  for (std::size_t at = 1037; at <= 1045; ++at)
    if (odd(random) < 8) object.Bytes[at] = static_cast<uint8_t>(odd(random) % 2);
  return object;
}

// Laid out exactly as dump(2) lays out the same JSON, and read back to the same bytes.
TEST(RecordJsonTest, AnyRecordComesBackByteForByte) {
  std::mt19937 random(11);
  std::string text;
  for (int n = 0; n < 2000; ++n) {
    const LanguageObject object = RandomRecord(random);
    LanguageObject back;
    std::string error;
    const Json json = Exported(object, text);
    ASSERT_EQ(text, IndentedDump(json));
    ASSERT_TRUE(ReadBack(text, back, error)) << error << "\n" << text;
    ASSERT_TRUE(back == object) << text;
  }
}

TEST(RecordJsonTest, AnEditedTextLiesOverTheStaleBytesBeneath) {
  LanguageObject object;
  object.SetText(TextField::Language, "ENGLISH");
  object.SetText(TextField::Language, "EN");  // "GLISH" stays behind the length
  std::string text;
  Json json = Exported(object, text);
  EXPECT_EQ(json["otherBytes"], Json({{"84", "474c495348"}}));
  json["language"] = "DEU";
  LanguageObject back;
  std::string error;
  ASSERT_TRUE(ReadBack(json.dump(), back, error)) << error;
  EXPECT_EQ(back.Text(TextField::Language), "DEU");
  EXPECT_EQ(std::string(&back.Bytes[85], &back.Bytes[89]), "LISH");

  json["language"] = std::string(81, 'x');  // no stored length lets it pass 80
  EXPECT_FALSE(ReadBack(json.dump(), back, error));
  EXPECT_EQ(error, "records[0].language: 81 characters, more than 80");
}

// A fault after lines of blanks, placed about the edges of the chunks the document is
// read in (64 KiB): on the first or last byte of one, after a line end that closes one,
// on a line begun two chunks before.
TEST(DocumentReaderTest, AFaultIsPlacedByLineAndColumnWhereverItStands) {
  const std::string head = "{\"records\": [\n";  // 14 bytes
  const struct {
    std::size_t Lines, LineLength, Blanks;
  } cases[] = {{0, 1, 0}, {655, 100, 21}, {655, 100, 22}, {2, 32761, 0}, {3, 100, 140000}};
  for (const auto& c : cases) {
    std::string text = head;
    for (std::size_t line = 0; line < c.Lines; ++line)
      text.append(c.LineLength - 1, ' ').append("\n");
    text.append(c.Blanks, ' ').append("x]}");
    LanguageObject back;
    std::string error;
    EXPECT_FALSE(ReadDocument(text, back, error));
    EXPECT_EQ(error, "not JSON: parse error at line " + std::to_string(c.Lines + 2) + ", column " +
                         std::to_string(c.Blanks + 1) + ": invalid value")
        << "the fault at byte " << text.size() - 3;
  }
}

}  // namespace

TEST(DocumentReaderTest, AByteOrderMarkBeforeTheDocumentIsPassedOver) {
  LanguageObject back;
  std::string error;
  EXPECT_TRUE(ReadDocument("\xEF\xBB\xBF{\"records\": [{\"language\": \"Bom\"}]}", back, error))
      << error;
  EXPECT_EQ(back.Text(TextField::Language), "Bom");
  // Only at the start: anywhere else it is a character JSON has no place for.
  EXPECT_FALSE(ReadDocument("{\"records\": []}\xEF\xBB\xBF", back, error));
  EXPECT_EQ(error,
            "not JSON: parse error at line 1, column 16: the document root must not be "
            "followed by other values");
}

}  // namespace manager::batch
