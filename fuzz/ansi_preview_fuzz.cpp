// The preview of entries up to 4 MB: a pattern from the input, repeated to a length it
// chooses now and then, so that long bodies (runs of text, of line feeds, of
// sequences) come often.
// The preview gets what --show reads of such an entry: its first bytes, its size and,
// for a long one, its last bytes, where a SAUCE record may be.
// Whatever the body, the preview stays within its bounds and holds only its own
// sequences, in every form of colour.
#include <fuzzer/FuzzedDataProvider.h>

#include <sstream>
#include <string>
#include <vector>

#include "fuzz/preview_check.h"
#include "menuset/sauce_record.h"

using terminal::ColourDepth;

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
  look.Blinks = provider.ConsumeBool();
  look.Ice = provider.ConsumeBool();
  look.SauceLine = provider.ConsumeBool();
  look.WindowColumns = provider.ConsumeIntegralInRange(0, menuset::kWidestArt + 1);
  // One run in 32 repeats it to an entry of up to 4 MB; playing a mebibyte is slow
  // under the sanitizers, and the rest fuzz the sequences.
  const bool repeated = provider.ConsumeIntegralInRange(0, 31) == 0;
  const auto length = repeated ? provider.ConsumeIntegralInRange<std::size_t>(0, kMaxEntry) : 0;
  const std::vector<uint8_t> pattern = provider.ConsumeRemainingBytes<uint8_t>();
  // As --show hands it over: the body's first bytes, as many as the preview plays.
  const std::size_t bodySize = pattern.empty() ? 0 : std::max(length, pattern.size());
  std::vector<uint8_t> start = pattern;
  start.resize(std::min(bodySize, std::max(pattern.size(), menuset::kPreviewedBytes)));
  for (std::size_t i = pattern.size(); i < start.size(); ++i) start[i] = start[i - pattern.size()];
  std::ostringstream out;
  // A long body's end, where a SAUCE record is looked for: the pattern stands for it.
  const std::span<const uint8_t> end =
      std::span(pattern).last(std::min(pattern.size(), menuset::kSauceTailSize));
  menuset::PreviewAnsi(start, static_cast<int64_t>(bodySize), look, out, end);
  CheckPreview(out.str());
  return 0;
}
