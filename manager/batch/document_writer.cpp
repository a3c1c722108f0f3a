/*
 * Writes the export as JSON text: the constructor opens the document, Record adds to its array,
 * and End closes both. The text gathers in one buffer, so End must come last to send out the rest.
 */
#include "manager/batch/document_members.h"
#include "manager/batch/hex_bytes.h"
#include "manager/batch/object_document.h"
#include "manager/batch/record_json.h"

using store::LanguageObject;

namespace manager::batch {

namespace {

// Records gather in the buffer and go out in writes about this large.
constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

DocumentWriter::DocumentWriter(std::ostream& out) : out_(out) {
  // Flush is called only after a record is added, so the buffer can pass kFlushSize by part of
  // one; the extra room spares it from growing.
  buffer_.reserve(kFlushSize + 16 * 1024);
  buffer_.append("{\n  \"").append(kVersionMember).append("\": ");
  buffer_.append(std::to_string(kFormatVersion)).append(",\n  \"").append(kRecordsMember);
  buffer_.append("\": [");
}

void DocumentWriter::Record(const LanguageObject& object) {
  // The comma goes before each record but the first, so none is left after the last.
  buffer_.append(anyRecord_ ? ",\n" : "\n");
  AppendRecordJson(buffer_, object);
  anyRecord_ = true;
  if (buffer_.size() >= kFlushSize) Flush();
}

void DocumentWriter::End(std::string_view trailingPiece) {
  buffer_.append(anyRecord_ ? "\n  ]" : "]");
  if (!trailingPiece.empty()) {
    buffer_.append(",\n  \"").append(kPieceMember).append("\": \"");
    AppendHex(buffer_, trailingPiece);
    buffer_ += '"';
  }
  buffer_.append("\n}\n");
  Flush();
}

void DocumentWriter::Flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

}  // namespace manager::batch
