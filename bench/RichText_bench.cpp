// Writing a rich-text memo of Cyrillic text as RTF against converting the
// same text to code page 1251 with one whole-text conversion. Every Cyrillic
// character of the memo becomes an escaped code-page byte, so the writer does
// a few times the work of the bare conversion; the ratio must stay the same
// from 64 KB to 1 MB (linear time), and the time per megabyte is reported.

#include "Interleaved.h"

#include "platform/os/CodePage.h"
#include "platform/ui/RichText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// About `bytes` bytes of Cyrillic prose in lines of a memo.
std::string CyrillicText(size_t bytes) {
    const std::string line = "Съешь же ещё этих мягких французских булок, да выпей чаю. Ёлка №5 — «цена»\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) text += line;
    return text;
}

void WriteCyrillicRtf(benchmark::State& state) {
    const std::string text = CyrillicText(static_cast<size_t>(state.range(0)) * 1024);
    qx::ui::Font font;
    const qx::ui::RichDocument doc = qx::ui::RichDocument::fromPlainText(text, font);
    std::string rtf, bytes;
    qx::bench::RunInterleaved(state,
                              {[&] { rtf = qx::ui::writeRtf(doc); },
                               [&] { bytes = qx::os::utf8ToCp1251(text); },
                               [&] {}},
                              5);
    state.counters["KB"] = static_cast<double>(text.size()) / 1024;
    state.counters["rtf_KB"] = static_cast<double>(rtf.size()) / 1024;
}
BENCHMARK(WriteCyrillicRtf)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
