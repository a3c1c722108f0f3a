/*
 * Pins the record's byte layout by setting fields through LanguageObject's methods and looking at
 * raw Bytes, or the other way round. It also covers lengths and flag values that the setters never
 * store but a file may hold.
 */
#include "store/language_object.h"

#include <gtest/gtest.h>

namespace store {

namespace {

TEST(LanguageObjectTest, FieldsLieAtTheirByteOffsets) {
  LanguageObject object;
  object.SetText(TextField::Description, "Dansk");
  object.SetText(TextField::Language, "DANISH");
  object.SetText(TextField::MenuPath, "MENUS\\DK");
  object.SetText(TextField::AccessCode, "S10");
  object.SetFlag(FlagField::Ascii8Bit, true);
  object.SetFlag(FlagField::RipScrip, true);
  const auto& b = object.Bytes;
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(std::string(&b[1], &b[6]), "Dansk");
  EXPECT_EQ(b[81], 6);
  EXPECT_EQ(std::string(&b[82], &b[88]), "DANISH");
  EXPECT_EQ(b[162], 8);
  EXPECT_EQ(std::string(&b[163], &b[171]), "MENUS\\DK");
  EXPECT_EQ(b[953], 3);
  EXPECT_EQ(std::string(&b[954], &b[957]), "S10");
  EXPECT_EQ(b[1037], 1);
  EXPECT_EQ(b[1045], 1);
  int nonzero = 0;
  for (uint8_t byte : b) nonzero += byte != 0;
  // Four length bytes, the characters of the four texts and two flags make 28; a stray write
  // anywhere else would raise the count.
  EXPECT_EQ(nonzero, 4 + 5 + 6 + 8 + 3 + 2);
}

TEST(LanguageObjectTest, TextsStayInsideTheRecord) {
  LanguageObject object;
  object.Bytes.fill('x');
  object.Bytes[953] = 255;  // would run 158 bytes past the end
  EXPECT_EQ(object.Text(TextField::AccessCode), std::string(kObjectSize - 954, 'x'));
  object.Bytes[0] = 255;  // longer than 80 but inside the record: read as stored
  // These characters run from byte 1 to 255, through the Language field and into the reserved
  // bytes behind MenuPath.
  EXPECT_EQ(object.Text(TextField::Description).size(), 255u);
  EXPECT_EQ(object.Bytes[953], 255);  // reading never changes the stored length
}

TEST(LanguageObjectTest, SetTextKeepsEightyAndLeavesStaleBytes) {
  LanguageObject object;
  object.SetText(TextField::Language, "ENGLISH");
  object.SetText(TextField::Language, "DE");
  EXPECT_EQ(object.Text(TextField::Language), "DE");
  // ENGLISH filled bytes 82 to 88, and DE replaced only 82 and 83.
  EXPECT_EQ(object.Bytes[84], 'G');  // behind the length: not significant, not touched
  object.SetText(TextField::MenuPath, std::string(100, 'm'));
  EXPECT_EQ(object.Bytes[162], 80);
  // The text starts at 163, so 80 characters end at 242; an 81st would land here.
  EXPECT_EQ(object.Bytes[243], 0);  // reserved bytes after the field stay as they were
}

TEST(LanguageObjectTest, AnyNonZeroFlagByteIsSet) {
  LanguageObject object;
  object.Bytes[static_cast<std::size_t>(FlagField::Vt52)] = 7;
  EXPECT_TRUE(object.IsSet(FlagField::Vt52));
  EXPECT_FALSE(object.IsSet(FlagField::Atari));
  // Reading the flag and storing it again turns the odd value 7 into 1.
  object.SetFlag(FlagField::Vt52, object.IsSet(FlagField::Vt52));
  EXPECT_EQ(object.Bytes[static_cast<std::size_t>(FlagField::Vt52)], 1);
}

}  // namespace

}  // namespace store
