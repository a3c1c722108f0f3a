// The preview of entries up to 4 MB: a pattern from the input repeated to a length it
// chooses, so that long bodies (runs of text, of line feeds, of sequences) come often.
// Whatever the body, the preview stays within its bounds and holds only its own
// sequences, in every form of colour.
#include <fuzzer/FuzzedDataProvider.h>

#include <sstream>
#include <string>
#include <vector>

#include "fuzz/preview_check.h"

namespace {

constexpr std::size_t kMaxEntry = std::size_t{4} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  menuset::PreviewLook look;
  const int depth = provider.ConsumeIntegralInRange(-1, int(ColourDepth::Direct));
  if (depth < 0)
    look.Depth.reset();
  else
    look.Depth = static_cast<ColourDepth>(depth);
  look.Utf8 = provider.ConsumeBool();
  const auto length = provider.ConsumeIntegralInRange<std::size_t>(0, kMaxEntry);
  const std::vector<uint8_t> pattern = provider.ConsumeRemainingBytes<uint8_t>();
  std::vector<uint8_t> body;
  if (!pattern.empty()) {
    body.reserve(std::max(length, pattern.size()));
    while (body.size() < length) body.insert(body.end(), pattern.begin(), pattern.end());
    if (body.empty()) body = pattern;
  }
  std::ostringstream out;
  menuset::PreviewAnsi(body, static_cast<int64_t>(body.size()), look, out);
  CheckPreview(out.str());
  return 0;
}
