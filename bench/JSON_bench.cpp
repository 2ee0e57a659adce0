// Reading and writing JSON documents of growing size: the time per member
// must stay flat (a large web-service answer is read in linear time).

#include "core/data/JSON.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string ObjectText(int members) {
  std::string text = "{";
  for (int i = 0; i < members; ++i) {
    if (i) text += ',';
    text += "\"member" + std::to_string(i) + "\":{\"namesection\":\"\\u0421\\u043A\\u043B\\u0430\\u0434\",\"koltek\":" +
            std::to_string(i) + ".25}";
  }
  return text + "}";
}

void ParseObject(benchmark::State& state) {
  const std::string text = ObjectText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(TJSONarray::CreateFromString(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ParseObject)->RangeMultiplier(10)->Range(100, 100000);

void WriteObject(benchmark::State& state) {
  const auto root = TJSONarray::CreateFromString(ObjectText(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(root->JSONText());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WriteObject)->RangeMultiplier(10)->Range(100, 100000);

}  // namespace

BENCHMARK_MAIN();
