// The script engine against Lua 5.4 on the same work, run in the same process
// and interleaved: integer additions in a loop, appends of texts to a string
// list, and calls of a small script function. Each benchmark reports the time
// of both and the ratio ours / Lua (the aim is 3 or less).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "platform/script/Script.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pair {
    const char* ours;
    const char* lua;
};

// The same work in both languages.
const Pair kAdditions = {
    "var i, s: Integer; begin s := 0; for i := 1 to 10000000 do s := s + i; end.",
    "local s = 0 for i = 1, 10000000 do s = s + i end",
};
const Pair kAppends = {
    "var i: Integer; sl: TStringList; begin sl := TStringList.Create; for i := 1 to 1000000 do sl.Add('line ' + IntToStr(i)); sl.Free; end.",
    "local t = {} for i = 1, 1000000 do t[#t + 1] = 'line ' .. tostring(i) end",
};
const Pair kCalls = {
    "function Add(a, b: Integer): Integer; begin Result := a + b; end;\n"
    "var i, s: Integer; begin s := 0; for i := 1 to 100000 do s := Add(s, i); end.",
    "local function add(a, b) return a + b end local s = 0 for i = 1, 100000 do s = add(s, i) end",
};

void Compare(benchmark::State& state, Pair work) {
    qx::script::Script script;
    script.setText(work.ours);
    if (!script.compile()) {
        state.SkipWithError(script.errorMessage().c_str());
        return;
    }
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, work.lua) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    double ours = 0, lua = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        script.execute();
        auto t1 = Clock::now();
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 0);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        lua += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    lua_close(L);
    double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["lua_ms"] = lua / n;
    state.counters["ratio"] = lua > 0 ? ours / lua : 0;
}

BENCHMARK_CAPTURE(Compare, IntegerAdditions, kAdditions)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, StringListAppends, kAppends)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, FunctionCalls, kCalls)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
