// The record as the C floors read and write it: offsets and document names written
// out by hand, so that a floor shares none of the store's code it is measured against.
#pragma once

inline constexpr int kRecordSize = 1051;
inline constexpr int kTexts[] = {0, 81, 162, 953};
inline const char* const kTextNames[] = {"description", "language", "menuPath", "accessCode"};
inline constexpr int kFirstFlag = 1037;
inline const char* const kFlagNames[] = {"ascii8bit", "ansi",  "avatar", "vt52",    "atari",
                                         "vt100",     "iemsi", "naplps", "ripscrip"};
inline constexpr int kFlagCount = 9;
