// The script engine against Lua 5.4 on the same work, run in the same process
// and interleaved (see Interleaved.h): loops of integers and floats,
// recursive calls, dynamic arrays, building a long string by pieces, Copy
// and Pos over a long text, method calls on a host object, and compiling a
// large generated script. Each benchmark prints the median times and the
// median ratio ours / Lua (the aim is 1.5 or less; 3 or less for compiling,
// which also prints the bytes each side keeps per byte of source).

#include <benchmark/benchmark.h>


#include <cstddef>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "Interleaved.h"
#include "core/script/Script.h"

namespace {

struct Work {
    std::string ours;
    std::string lua;
};

const Work kIntegerLoop = {
    "var i, s: Integer; begin s := 0; for i := 1 to 10000000 do s := s + i; end.",
    "local s = 0 for i = 1, 10000000 do s = s + i end",
};
const Work kFloatLoop = {
    "var i: Integer; s: Double; begin s := 0; for i := 1 to 5000000 do s := s + i * 0.5; end.",
    "local s = 0.0 for i = 1, 5000000 do s = s + i * 0.5 end",
};
const Work kFib = {
    "function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\n"
    "var r: Integer; begin r := Fib(27); end.",
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end local r = fib(27)",
};
const Work kArrays = {
    "var a: array of Integer; i, s: Integer; begin SetLength(a, 1000000); for i := 0 to 999999 do a[i] := i * 2;\n"
    "s := 0; for i := 0 to 999999 do s := s + a[i]; end.",
    "local a = {} for i = 0, 999999 do a[i] = i * 2 end local s = 0 for i = 0, 999999 do s = s + a[i] end",
};
const Work kStringPieces = {
    "var i: Integer; s, piece: String; begin piece := StringOfChar('x', 1024); s := '';\n"
    "for i := 1 to 20000 do s := s + piece; if Length(s) <> 20480000 then s := ''; end.",
    "local piece = string.rep('x', 1024) local t = {} for i = 1, 20000 do t[#t + 1] = piece end\n"
    "local s = table.concat(t) if #s ~= 20480000 then s = '' end",
};
const Work kCopyPos = {
    "var s, part: String; i, n: Integer; begin s := StringOfChar('a', 100000) + 'needle';\n"
    "n := 0; for i := 1 to 2000 do begin part := Copy(s, i * 10, 50); if Pos('needle', s) > 0 then n := n + Length(part); end; end.",
    "local s = string.rep('a', 100000) .. 'needle' local n = 0 for i = 1, 2000 do local part = s:sub(i * 10, i * 10 + 49)\n"
    "if s:find('needle', 1, true) then n = n + #part end end",
};
const Work kHostCalls = {
    "var i: Integer; t: String; sl: TStringList; begin sl := TStringList.Create; for i := 1 to 300000 do sl.Add('line');\n"
    "for i := 0 to 299999 do t := sl[i]; sl.Free; end.",
    "local sl = newlist() for i = 1, 300000 do sl:add('line') end for i = 0, 299999 do local t = sl:get(i) end",
};

// A host object for Lua: a list of strings behind C functions, as our
// TStringList is behind registered methods.
int listAdd(lua_State* L) {
    auto* v = static_cast<std::vector<std::string>*>(luaL_checkudata(L, 1, "list"));
    v->emplace_back(luaL_checkstring(L, 2));
    return 0;
}
int listGet(lua_State* L) {
    auto* v = static_cast<std::vector<std::string>*>(luaL_checkudata(L, 1, "list"));
    lua_Integer i = luaL_checkinteger(L, 2);
    const std::string& s = v->at(static_cast<std::size_t>(i));
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}
int listGc(lua_State* L) {
    auto* v = static_cast<std::vector<std::string>*>(luaL_checkudata(L, 1, "list"));
    v->~vector();
    return 0;
}
int newList(lua_State* L) {
    void* p = lua_newuserdatauv(L, sizeof(std::vector<std::string>), 0);
    new (p) std::vector<std::string>();
    luaL_setmetatable(L, "list");
    return 1;
}

lua_State* newLua() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_newmetatable(L, "list");
    const luaL_Reg methods[] = {{"add", listAdd}, {"get", listGet}, {nullptr, nullptr}};
    lua_newtable(L);
    luaL_setfuncs(L, methods, 0);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, listGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    lua_register(L, "newlist", newList);
    return L;
}

void Run(benchmark::State& state, const Work& work, int rounds) {
    qx::script::Script script;
    script.setText(work.ours);
    if (!script.compile()) {
        state.SkipWithError(script.errorMessage().c_str());
        return;
    }
    lua_State* L = newLua();
    if (luaL_loadstring(L, work.lua.c_str()) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    qx::bench::Pair pair;
    pair.ours = [&] { script.execute(); };
    pair.raw = [&] {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 0);
        lua_gc(L, LUA_GCCOLLECT);
    };
    // Each round starts on fresh memory: what the round before freed goes
    // back to the system, so neither side grows into pages already faulted in.
    pair.reset = qx::bench::FreshMemory;
    qx::bench::RunInterleaved(state, pair, rounds);
    lua_close(L);
}

// Compiling a large generated script (about 1 MB) against loading the same
// statements in Lua. Every round starts on fresh memory: what the round
// before kept is freed and given back to the system (untimed), so neither
// side reuses pages already faulted in. Beside the times the benchmark
// reports the heap each keeps for its compiled form (what compiling adds to
// a script that holds the text; what loading adds to an empty Lua state),
// per byte of its source.
void Compile(benchmark::State& state) {
    std::string ours = "var a, b, c: Integer; s: String;\nbegin\n";
    std::string lua = "local a, b, c, s = 0, 0, 0, ''\n";
    for (int i = 0; ours.size() < 1000000; ++i) {
        std::string n = std::to_string(i);
        ours += "  a := b + " + n + " * c - (a div 3);\n  if a > " + n + " then s := s + 'x' else b := b + 1;\n";
        lua += "a = b + " + n + " * c - (a // 3)\nif a > " + n + " then s = s .. 'x' else b = b + 1 end\n";
    }
    ours += "end.";
    std::unique_ptr<qx::script::Script> script;
    lua_State* L = nullptr;
    std::vector<double> oursKept, luaKept;
    std::size_t before = 0;
    bool ranOurs = false;
    auto fresh = [&] {
        script.reset();
        if (L) lua_close(L);
        L = nullptr;
        qx::bench::FreshMemory();
    };
    qx::bench::Pair pair;
    auto nextOurs = [&] {
        script = std::make_unique<qx::script::Script>();
        script->setText(ours);
    };
    pair.ours = [&] {
        if (!script->compile()) state.SkipWithError(script->errorMessage().c_str());
        ranOurs = true;
    };
    pair.raw = [&] {
        if (luaL_loadstring(L, lua.c_str()) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
        ranOurs = false;
    };
    // After each side: count what it keeps, free it, and set up the next
    // round on fresh memory (Lua's empty state is made here, untimed).
    pair.reset = [&] {
        const double kept = static_cast<double>(qx::bench::HeapInUse()) - static_cast<double>(before);
        (ranOurs ? oursKept : luaKept).push_back(kept);
        fresh();
        if (ranOurs) L = newLua();  // Lua runs next
        else nextOurs();
        before = qx::bench::HeapInUse();
    };
    fresh();
    nextOurs();
    before = qx::bench::HeapInUse();
    // Nine rounds: a loaded machine moves single rounds by a third.
    qx::bench::RunInterleaved(state, pair, 9);
    fresh();
    const double oursBytes = qx::bench::median(oursKept), luaBytes = qx::bench::median(luaKept);
    state.counters["bytes"] = static_cast<double>(ours.size());
    state.counters["kept_MB"] = oursBytes / 1e6;
    state.counters["lua_kept_MB"] = luaBytes / 1e6;
    state.counters["kept_per_byte"] = oursBytes / static_cast<double>(ours.size());
    state.counters["lua_kept_per_byte"] = luaBytes / static_cast<double>(lua.size());
}

BENCHMARK_CAPTURE(Run, IntegerLoop, kIntegerLoop, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, FloatLoop, kFloatLoop, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Fib27, kFib, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, DynamicArrayFillAndSum, kArrays, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, StringByPieces, kStringPieces, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, CopyPosOverLongText, kCopyPos, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, HostObjectMethodCalls, kHostCalls, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Compile)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
