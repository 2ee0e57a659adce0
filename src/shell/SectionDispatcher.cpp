/*
 * Turns an integer section code into the name of an opener and runs the function registered under
 * that name. ResolveSection only decides: it reads the module sections and the caller's lookups
 * and returns a target with either an opener, a text to show, or neither. RunSectionOpener then
 * looks the name up in a process-wide map that must have been filled by the registration
 * functions. The same section tables tell SectionConditionOff whether a code is held back by a
 * module condition.
 */
#include "shell/SectionDispatcher.h"

#include "shell/ProcessRunner.h"

#include <charconv>
#include <map>

namespace {

// A section with an empty condition belongs to no optional module and always holds.
bool holds(std::string_view c, const TSectionModules& m) { return c.empty() || m.On.count(c) != 0; }

// The fallback openers of the registers, reports and packet input, which
// belong to the main window itself.
const std::map<std::string, std::string, std::less<>> kCaptions = {
    {"onTovar_Click", "реестр товарных документов"},
    {"OnReestrClick", "реестр документов"},
    {"UserReportClick", "пользовательский отчет"},
    {"PacketInputNewDoc", "пакетный ввод документов"},
};

// The map is created on first use, so registration works even from the initialisation of another
// static object.
std::map<std::string, TSectionOpener, std::less<>>& openers() {
    static std::map<std::string, TSectionOpener, std::less<>> m;
    return m;
}

} // namespace

int GetRightsKind(int Code) {
    // Both bounds are exclusive: 1500 is kind 1, while 200 and 1000 fall through to kind 3.
    if ((Code > 100 && Code < 200) || (Code > 1000 && Code < 2000) || (Code > 10000 && Code < 20000)) return 1;
    if ((Code > 200 && Code < 300) || (Code > 2000 && Code < 3000) || (Code > 20000 && Code < 30000)) return 2;
    return 3;
}

int SectionCodeFromName(std::string_view Name) {
    const size_t pos = Name.find('_');
    if (pos == std::string_view::npos) return 0;
    std::string_view tail = Name.substr(pos + 1, 20);
    int value = 0;
    auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
    // The whole tail must be a number: "mnu_120" gives 120, but "mnu_12a", "mnu_" and a value too
    // large for int give 0. Only the first "_" counts, so "a_b_12" gives 0 as well.
    if (ec != std::errc() || end != tail.data() + tail.size() || tail.empty()) return 0;
    return value;
}

// The old function is moved out and its entry erased before the new one goes in, so the caller can
// restore it later by registering the returned value.
TSectionOpener RegisterSectionOpener(std::string_view Opener, TSectionOpener Fn) {
    auto& m = openers();
    TSectionOpener previous;
    if (auto it = m.find(Opener); it != m.end()) {
        previous = std::move(it->second);
        m.erase(it);
    }
    if (Fn) m.emplace(std::string(Opener), std::move(Fn));
    return previous;
}

bool HasSectionOpener(std::string_view Opener) { return openers().count(Opener) != 0; }

bool RunSectionOpener(const TSectionRequest& Request) {
    auto it = openers().find(Request.Opener);
    if (it == openers().end()) return false;
    // A copy runs: an opener may register others meanwhile.
    TSectionOpener fn = it->second;
    fn(Request);
    return true;
}

void RegisterModuleSectionOpeners() {
    // When several sections share an opener name, the last one that brings a function wins, since
    // each registration replaces the one before.
    for (auto [module, section] : qx::modules::ModuleSections())
        if (section->Open) RegisterSectionOpener(section->Opener, section->Open);
    RegisterProcessOpeners();
}

bool SectionConditionOff(int Code, const TSectionModules& Modules, std::string* Condition, std::string* OffText) {
    const auto sections = qx::modules::ModuleSections();
    // A single code decides alone; among ranges, the one that holds takes
    // the code (as the dispatcher does).
    for (auto [module, s] : sections)
        if (s->CodeTo == 0 && s->Code == Code) {
            if (holds(s->Condition, Modules)) return false;
            if (Condition) *Condition = s->Condition;
            if (OffText) *OffText = s->KeepWhenOff ? s->ConditionOffText : std::string();
            return true;
        }
    // Remembers the first range whose condition fails, but the search goes on: a later range that
    // covers the code and holds makes the section available.
    const qx::modules::Section* off = nullptr;
    for (auto [module, s] : sections) {
        if (s->CodeTo == 0 || Code < s->Code || Code > s->CodeTo) continue;
        if (holds(s->Condition, Modules)) return false;
        if (!off) off = s;
    }
    if (!off) return false;
    if (Condition) *Condition = off->Condition;
    if (OffText) *OffText = off->KeepWhenOff ? off->ConditionOffText : std::string();
    return true;
}

std::string SectionOpenerCaption(std::string_view Opener) {
    if (auto it = kCaptions.find(Opener); it != kCaptions.end()) return it->second;
    for (auto [module, section] : qx::modules::ModuleSections())
        if (section->Opener == Opener && !section->OpenerCaption.empty()) return section->OpenerCaption;
    return std::string(Opener);
}

TSectionTarget ResolveSection(int Code, std::string_view Caption, std::string_view SenderName,
                              const TSectionModules& Modules, const TSectionLookups& Lookups) {
    TSectionTarget t;
    t.Request.Code = Code;
    t.Request.Caption = std::string(Caption);
    // The made-up name keeps the code readable: SectionCodeFromName turns "uu_120" back into 120.
    t.Request.Name = SenderName.empty() ? "uu_" + std::to_string(Code) : std::string(SenderName);
    auto to = [&](const std::string& opener) {
        t.Opener = opener;
        t.Request.Opener = opener;
        return t;
    };

    const auto sections = qx::modules::ModuleSections();
    for (auto [module, f] : sections) {
        if (f->CodeTo > 0 || f->Code != Code) continue;
        // A single code whose condition fails ends the search with its text and an empty opener;
        // neither the ranges nor the fallback are tried.
        if (!holds(f->Condition, Modules)) {
            t.Info = f->ConditionOffText;
            return t;
        }
        return to(f->Opener);
    }

    // Packet input of a new document of a kind of movement: its rights id
    // comes from the code's last digit; such a code goes nowhere else.
    if (Code > 10000 && Code < 20000) {
        // The last digit tells how the rights id is packed: 12301 gives 123, 12342 gives 1234, and
        // 12344 gives 12343. Codes ending in 3, 5, 7 or 9 are left to the ranges and the fallback
        // below.
        const int last = Code % 10;
        if (last != 3 && last != 5 && last != 7 && last != 9) {
            const int r = last == 1 ? (Code - 1) / 100 : last == 2 ? (Code - 2) / 10 : Code - 1;
            t.Request.RightsId = r;
            if (r > 0 && Lookups.MoveIdByRights) t.Request.MoveId = Lookups.MoveIdByRights(r);
            if (t.Request.MoveId > 0) return to(std::string("PacketInputNewDoc"));
            return t;
        }
    }

    // A range whose condition does not hold says so when it can, unless
    // another range takes the code.
    std::string rangeOff;
    // Keeps the first non-empty text among the failing ranges. It is shown only if the next loop
    // finds no range that holds.
    for (auto [module, r] : sections)
        if (r->CodeTo > 0 && Code >= r->Code && Code <= r->CodeTo && !holds(r->Condition, Modules) && rangeOff.empty())
            rangeOff = r->ConditionOffText;
    // The first range in module order that covers the code and holds takes it; its Ids setting
    // selects which lookup fills the request's ids.
    for (auto [module, r] : sections) {
        if (r->CodeTo == 0 || Code < r->Code || Code > r->CodeTo || !holds(r->Condition, Modules)) continue;
        if (r->Ids == qx::modules::SectionIds::TreeTask && Lookups.TreeTaskIds) {
            auto [id1, id2] = Lookups.TreeTaskIds(Code);
            t.Request.Id1 = id1;
            t.Request.Id2 = id2;
        } else if (r->Ids == qx::modules::SectionIds::DefineSpr && Lookups.DefineSprOfTask) {
            t.Request.Id1 = Lookups.DefineSprOfTask(Code);
        }
        if (r->Opener == "OnDopReestrClick") t.Request.Name = "Item_" + std::to_string(Code);
        return to(r->Opener);
    }

    if (!rangeOff.empty()) {
        t.Info = rangeOff;
        return t;
    }
    // Reached when no range took the code and no failing range had a text to show.
    switch (GetRightsKind(Code)) {
    case 1: return to(std::string("onTovar_Click"));
    case 2: return to(std::string("OnReestrClick"));
    default: return to(std::string("UserReportClick"));
    }
}
