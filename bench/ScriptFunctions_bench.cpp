// The function library's cost in scripts, interleaved against a yardstick:
//   Compile: a 5,000-line script calling the library's functions and methods,
//            compiled against the program's full global unit, against a script
//            of as many statements using only the engine's operators;
//   AnyRound: 1,000,000 calls of AnyRound(x, 2) in a script loop against the
//            same RoundToDigits calls in a C++ loop (the cost of dispatch).

#include "Interleaved.h"

#include "core/data/CommonUtil.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "script/library/csFunctions.h"

#include <string>

namespace {

std::string generated(bool library) {
    std::string text = "var S: String; N: Integer; X: Extended; D: TDateTime; L: TSortedList;\nbegin\n";
    text += library ? "  L := TSortedList.Create;\n" : "  N := 0;\n";
    static const char* const calls[] = {
        "  S := PadL(IntToStr(N), 10, '0');\n",   "  N := WordCount(S, ';');\n",
        "  X := AnyRound(X * 1.5, 2);\n",          "  D := IncDay(D, 1);\n",
        "  S := StrPhone(S);\n",                   "  L.Values['A'] := S;\n",
        "  N := L.Count + At('a', S);\n",          "  S := DateDiff(D, D + 40);\n",
    };
    static const char* const operators[] = {
        "  S := S + 'x';\n", "  N := N + 1;\n", "  X := X * 1.5 + 2;\n", "  D := D + 1;\n",
        "  S := 'a' + S;\n", "  N := N * 2 - 1;\n", "  X := X / 3;\n",      "  N := N mod 7;\n",
    };
    for (int i = 0; i < 5000; ++i) text += (library ? calls : operators)[i % 8];
    return text + "end.\n";
}

bool compile(const std::string& text) {
    qx::script::Script s;
    s.setText(text);
    return s.compile();
}

void Compile(benchmark::State& state) {
    RegisterFunctionLibrary();
    qx::script::resetGlobalUnit();
    qx::script::globalUnit();
    const std::string library = generated(true), operators = generated(false);
    if (!compile(library) || !compile(operators)) state.SkipWithError("a generated script does not compile");
    qx::bench::RunInterleaved(state, {[&] { compile(library); }, [&] { compile(operators); }, {}}, 15);
}
BENCHMARK(Compile)->Iterations(1)->Unit(benchmark::kMillisecond);

void AnyRoundCalls(benchmark::State& state) {
    RegisterFunctionLibrary();
    qx::script::resetGlobalUnit();
    qx::script::globalUnit();
    qx::script::Script s;
    s.setText("var I: Integer; X, T: Extended;\nbegin\n  T := 0;\n"
              "  for I := 1 to 1000000 do\n  begin\n    X := AnyRound(I * 0.0137, 2);\n  end;\nend.\n");
    if (!s.compile()) state.SkipWithError("the loop does not compile");
    volatile double sink = 0;
    qx::bench::RunInterleaved(state,
                              {[&] { s.execute(); },
                               [&] {
                                   for (int i = 1; i <= 1000000; ++i) sink = RoundToDigits(2, i * 0.0137);
                               },
                               {}},
                              5);
}
BENCHMARK(AnyRoundCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
