#include <istream>
#include <iterator>
#include <limits>
#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/object_document.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "store/locked_rewrite.h"

namespace {

constexpr std::size_t kMostRecords = std::numeric_limits<Position>::max();

int ReadDocument(const std::string& source, std::istream& in, std::string& text) {
  if (source != "-") return ReadWholeFile(dos::ResolveName(source), text);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.bad() ? dos::kDiskReadError : dos::kOk;
}

}  // namespace

int ImportRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& source = invocation.Values.at(0);
  const std::string sourceName = source == "-" ? "standard input" : source;
  std::string text;
  FileContents imported;
  std::string error;
  if (int code = ReadDocument(source, *invocation.Input, text))
    return ReportDosFailure(err, sourceName, code);
  if (!DocumentToContents(text, imported, error)) return ReportFailure(err, sourceName, error);
  // A trailing piece belongs at the end of a file, not amid its records.
  if (!invocation.Replace && !imported.TrailingPiece.empty())
    return ReportFailure(err, sourceName, "trailingPiece: only with --replace");

  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  FileContents contents;
  if (int code = rewrite.Begin(name, true, contents)) return ReportDosFailure(err, name, code);
  if (invocation.Replace) contents = {};
  if (imported.Records.size() > kMostRecords - contents.Records.size())
    return ReportFailure(err, name, "more records than a file can count");
  contents.Records.insert(contents.Records.end(), imported.Records.begin(), imported.Records.end());
  if (invocation.Replace) contents.TrailingPiece = imported.TrailingPiece;
  if (int code = rewrite.Commit(contents)) return ReportDosFailure(err, name, code);
  if (!invocation.Quiet)
    out << imported.Records.size() << " records imported"
        << (invocation.Replace ? ", replacing the file's" : "") << '\n';
  return 0;
}
