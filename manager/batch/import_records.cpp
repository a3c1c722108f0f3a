#include <istream>
#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/document_source.h"
#include "manager/batch/object_document.h"
#include "store/locked_rewrite.h"

namespace {

// The document is read whole, and refused for any fault, before the file is locked.
int ReadImport(const std::string& source, const std::string& sourceName, std::istream& input,
               std::ostream& err, ImportedDocument& imported) {
  DocumentSource text;
  if (int code = source == "-" ? text.OpenStream(*input.rdbuf()) : text.Open(source))
    return ReportDosFailure(err, sourceName, code);
  const auto refuseLarge = [&] {
    return ReportFailure(
        err, sourceName,
        "larger than the JSON of " + std::to_string(kMostRecords) + " records could be");
  };
  if (text.TooLarge()) return refuseLarge();
  std::istream in(&text);
  std::string error;
  const bool read = ReadObjectDocument(in, imported, error);
  if (text.TooLarge()) return refuseLarge();
  if (text.ReadError() != 0) return ReportDosFailure(err, sourceName, text.ReadError());
  return read ? 0 : ReportFailure(err, sourceName, error);
}

}  // namespace

int ImportRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& source = invocation.Values.at(0);
  const std::string sourceName = source == "-" ? "standard input" : source;
  ImportedDocument imported;
  if (int exitCode = ReadImport(source, sourceName, *invocation.Input, err, imported))
    return exitCode;
  // A trailing piece belongs at the end of a file, not amid its records.
  if (!invocation.Replace && !imported.TrailingPiece.empty())
    return ReportFailure(err, sourceName, "trailingPiece: only with --replace");

  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  if (int code = rewrite.Begin(name, true)) return ReportDosFailure(err, name, code);
  const int64_t kept = invocation.Replace ? 0 : rewrite.Old().Count();
  if (static_cast<int64_t>(imported.Records.size()) > kMostRecords - kept)
    return ReportFailure(err, name, "more records than a file can count");
  int code = 0;
  if (!invocation.Replace)
    code = rewrite.CopyOldRecords([](int64_t, const LanguageObject&) { return true; });
  for (std::size_t r = 0; code == 0 && r < imported.Records.size(); ++r)
    code = rewrite.Write(imported.Records[r]);
  if (code == 0)
    code = invocation.Replace ? rewrite.WritePiece(imported.TrailingPiece) : rewrite.CopyOldPiece();
  if (code == 0) code = rewrite.Commit();
  if (code != 0) return ReportDosFailure(err, name, code);
  if (!invocation.Quiet)
    out << imported.Records.size() << " records imported"
        << (invocation.Replace ? ", replacing the file's" : "") << '\n';
  return 0;
}
