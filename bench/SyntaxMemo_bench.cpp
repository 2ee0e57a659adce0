// One character typed into line 5,000 of a 10,000-line script in the code
// memo (the key through the form, the edit, re-highlighting from that line
// and the undo snapshot of the whole text) against copying that text once.
// The memo keeps the whole text as one string, so a keystroke costs about a
// copy of it; the goal is to stay within three copies.

#include "Interleaved.h"

#include "platform/ui/Application.h"
#include "platform/ui/SyntaxMemo.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ScriptLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0: lines.push_back("  if Sum" + std::to_string(i) + " > 0 then begin // check"); break;
        case 1: lines.push_back("    Total := Total + Sum" + std::to_string(i) + " * 2;"); break;
        case 2: lines.push_back("    Name := 'Строка ' + IntToStr(" + std::to_string(i) + ");"); break;
        default: lines.push_back("  end; { next }"); break;
        }
    }
    return lines;
}

void TypeIntoLongScript(benchmark::State& state) {
    using namespace qx::ui;
    app().reset();
    Form* form = app().createForm<Form>("frmBench");
    auto* memo = form->add<TfrSyntaxMemo>("memo");
    memo->setBounds(0, 0, 600, 400);
    form->show();
    memo->setFocus();
    memo->SetLines(ScriptLines(10000));
    memo->SetCaretPos(10, 5000);
    constexpr int keys = 20;
    qx::bench::RunInterleaved(state,
                              {[&] {
                                   for (int i = 0; i < keys; ++i) form->pressKey('X', shift::None);
                               },
                               [&] {
                                   for (int i = 0; i < keys; ++i) {
                                       std::string copy = memo->text();
                                       benchmark::DoNotOptimize(copy.data());
                                   }
                               },
                               [&] {}},
                              15);
    state.counters["KB"] = double(memo->text().size()) / 1024;
    app().reset();
}
BENCHMARK(TypeIntoLongScript)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
