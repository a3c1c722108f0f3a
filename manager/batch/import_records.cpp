#include <istream>
#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/document_source.h"
#include "manager/batch/object_document.h"
#include "platform/dos_errors.h"
#include "store/locked_rewrite.h"

using store::kMostRecords;
using store::LanguageObject;
using store::LockedRewrite;

namespace manager::batch {

namespace {

int RefuseLarge(std::ostream& err, const std::string& sourceName) {
  return ReportFailure(
      err, sourceName,
      "larger than the JSON of " + std::to_string(kMostRecords) + " records could be");
}

int OpenDocument(const std::string& source, const std::string& sourceName, std::istream& input,
                 std::ostream& err, DocumentSource& text) {
  const int code = source == "-" ? text.OpenStream(*input.rdbuf()) : text.Open(source);
  // A document may come through a pipe, unlike the files the program chooses.
  if (code == dos::kNotRegularFile)
    return ReportFailure(err, sourceName,
                         "a device or socket, not a file or pipe; --import - reads standard input");
  if (code != 0) return ReportDosFailure(err, sourceName, code);
  return text.TooLarge() ? RefuseLarge(err, sourceName) : 0;
}

}  // namespace

// The records go into the new file as the document is parsed; a document refused for
// any fault, even at its very end, leaves the new file unnamed and the old one as it was.
int ImportRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& source = invocation.Values.at(0);
  const std::string sourceName = source == "-" ? "standard input" : source;
  DocumentSource text;
  if (int exitCode = OpenDocument(source, sourceName, *invocation.Input, err, text))
    return exitCode;

  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  if (int code = rewrite.Begin(name, true)) return ReportDosFailure(err, name, code);
  int code = 0;
  if (!invocation.Replace)
    code = rewrite.CopyOldRecords([](int64_t, const LanguageObject&) { return true; });
  if (code != 0) return ReportRewriteFailure(err, rewrite, name, code);
  int64_t room = kMostRecords - (invocation.Replace ? 0 : rewrite.Old().Count());
  ImportedDocument imported;
  std::string error;
  const bool read = ReadObjectDocument(
      text,
      [&](const LanguageObject& object) {
        return room-- > 0 ? rewrite.Write(object) : dos::kTooManyRecords;
      },
      imported, error);
  if (imported.TakeError != 0) return ReportRewriteFailure(err, rewrite, name, imported.TakeError);
  if (text.TooLarge()) return RefuseLarge(err, sourceName);
  if (text.ReadError() != 0) return ReportDosFailure(err, sourceName, text.ReadError());
  if (!read) return ReportFailure(err, sourceName, error);
  // A trailing piece belongs at the end of a file, not amid its records.
  if (!invocation.Replace && !imported.TrailingPiece.empty())
    return ReportFailure(err, sourceName, "trailingPiece: only with --replace");

  code = invocation.Replace ? rewrite.WritePiece(imported.TrailingPiece) : rewrite.CopyOldPiece();
  if (code == 0) code = rewrite.Commit();
  if (!IsInPlace(code)) return ReportRewriteFailure(err, rewrite, name, code);
  if (!invocation.Quiet)
    out << Records(imported.RecordCount) << " imported"
        << (invocation.Replace ? ", replacing the file's" : "") << '\n';
  return RewriteEnding(err, name, rewrite);
}

}  // namespace manager::batch
