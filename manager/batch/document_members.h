// The members of the document's top level.
#pragma once

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kVersionMember = "formatVersion";
inline constexpr const char* kRecordsMember = "records";
inline constexpr const char* kPieceMember = "trailingPiece";
