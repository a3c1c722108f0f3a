// The members of the document's top level.
#pragma once

namespace manager::batch {

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kVersionMember = "formatVersion";
inline constexpr const char* kRecordsMember = "records";
inline constexpr const char* kPieceMember = "trailingPiece";

}  // namespace manager::batch
