// The registry of the modules' descriptors and what is derived from them in
// the order of the modules' dependencies.

#include "core/data/Module.h"

#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

namespace qx::modules {

namespace {

// A static inside the function is built on first use, so a register call made before main still
// finds a live map. Map nodes keep their addresses while other entries come and go, so pointers
// into the descriptors can be cached. The transparent std::less<> lets find take a string_view
// without making a string.
std::map<std::string, Module, std::less<>>& registry() {
    static std::map<std::string, Module, std::less<>> m;
    return m;
}

// The registry in the order of the dependencies, worked out once after the
// registry last changed: windows ask for it each time they are built.
struct OrderCache {
    // Guards the two fields below. It is not recursive and OrderedModules holds it while it sorts
    // and checks, so OrderModules and checkCodes must not call OrderedModules or registryChanged.
    std::mutex lock;
    bool valid = false;
    std::vector<const Module*> ordered;
};
OrderCache& orderCache() {
    static OrderCache c;
    return c;
}
// Must follow every change of the registry. It only drops the flag; the sort and the code checks
// wait for the next OrderedModules call, so modules can be registered in any order, even before
// the ones they depend on.
void registryChanged() {
    OrderCache& c = orderCache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.valid = false;
}

// Two sections claim the same code: a code is written once, in its module.
void checkCodes(const std::vector<const Module*>& Ordered) {
    struct Claim {
        int low, high;
        const Module* module;
    };
    std::vector<Claim> claims;
    for (const Module* m : Ordered)
        for (const Section& s : m->Sections) {
            // A single code is treated as a range of one. Two ranges overlap when each starts no
            // later than the other ends: with 100 to 199 claimed, a section 150 gives 150 <= 199
            // and 100 <= 150, so it throws. Two sections of one module clash in the same way.
            const int high = s.CodeTo > 0 ? s.CodeTo : s.Code;
            for (const Claim& c : claims)
                if (s.Code <= c.high && c.low <= high)
                    throw std::logic_error("section code " + std::to_string(s.Code) + " of module " + m->Name +
                                           " is already module " + c.module->Name + "'s");
            claims.push_back({s.Code, high, m});
        }
    // Rights nodes are counted apart from section codes, since groups have a node but no section.
    // A section claims a node only when it is a single code and its Parent is not -1; Parent 0 is
    // a root and counts.
    std::map<int, const Module*> nodes;
    auto claimNode = [&](int Code, const Module* M) {
        auto [it, fresh] = nodes.emplace(Code, M);
        if (!fresh)
            throw std::logic_error("rights node " + std::to_string(Code) + " of module " + M->Name +
                                   " is already module " + it->second->Name + "'s");
    };
    std::map<std::string_view, const Module*> conditions;
    for (const Module* m : Ordered) {
        for (const RightsNode& n : m->RightsNodes) claimNode(n.Code, m);
        for (const Section& s : m->Sections)
            if (s.Rights.Parent >= 0 && s.CodeTo == 0) claimNode(s.Code, m);
        for (const Condition& c : m->Conditions)
            if (auto [it, fresh] = conditions.emplace(c.Name, m); !fresh)
                throw std::logic_error("condition " + c.Name + " of module " + m->Name + " is already module " +
                                       it->second->Name + "'s");
    }
}

} // namespace

// The section is added before the descriptor is stored, so a process card goes through the same
// code checks, menu and rights tree as a section written by hand. Without a menu place or a
// positive RightCode the process gets no section.
void RegisterModule(Module Descriptor) {
    // A process with a menu item has a section of its own: its card, opened
    // under its right.
    for (const Process& p : Descriptor.Processes)
        if (!p.Menu.Place.empty() && p.RightCode > 0)
            Descriptor.Sections.push_back({.Code = p.RightCode,
                                           .Opener = ProcessOpenerName(p.Name),
                                           .OpenerCaption = p.Caption,
                                           .Condition = p.Condition,
                                           .Menu = p.Menu,
                                           .Rights = p.Rights});
    // The name is copied out first because the descriptor that holds it is moved into the map by
    // the same call.
    std::string name = Descriptor.Name;
    // Replacing a module assigns into the same node: a Module pointer stays valid, but pointers to
    // its old sections, steps or commands do not.
    registry().insert_or_assign(std::move(name), std::move(Descriptor));
    registryChanged();
}

void UnregisterModule(std::string_view Name) {
    // An unknown name removes nothing. Pointers to the removed module and its parts die here, so
    // callers must not keep them across this call.
    if (auto it = registry().find(Name); it != registry().end()) registry().erase(it);
    registryChanged();
}

const Module* FindModule(std::string_view Name) {
    auto it = registry().find(Name);
    return it == registry().end() ? nullptr : &it->second;
}

// The maps are keyed by views of the modules' own Name strings, so the descriptors must stay alive
// and unchanged during the call.
std::vector<const Module*> OrderModules(const std::vector<const Module*>& Modules) {
    std::map<std::string_view, const Module*> byName;
    for (const Module* m : Modules) byName.emplace(m->Name, m);
    std::map<std::string_view, int> waiting;
    std::map<std::string_view, std::vector<std::string_view>> dependents;
    for (const Module* m : Modules) {
        // Creates the entry with a count of 0; without it a module that depends on nothing would
        // never become ready.
        waiting[m->Name];
        for (const std::string& d : m->Depends) {
            // A program that does not link a module the other names (a test
            // program of one subsystem) orders what it has.
            if (!byName.count(d)) continue;
            // A dependency listed twice is counted twice and also queued twice in dependents, so
            // the count still comes down to 0.
            ++waiting[m->Name];
            dependents[d].push_back(m->Name);
        }
    }
    // Kahn's order; the ready set is sorted, so ties go by name.
    std::set<std::string_view> ready;
    for (const auto& [name, count] : waiting)
        if (count == 0) ready.insert(name);
    std::vector<const Module*> out;
    // Example: b and c depend on a, and z on nothing. The ready set starts as {a, z}; taking a
    // frees b and c, which sort before z, so the result is a, b, c, z.
    while (!ready.empty()) {
        const std::string_view name = *ready.begin();
        ready.erase(ready.begin());
        out.push_back(byName[name]);
        for (std::string_view d : dependents[name])
            if (--waiting[d] == 0) ready.insert(d);
    }
    // Modules on a cycle, or naming themselves, never reach 0 and are left out. The message also
    // lists modules that merely depend on the cycle, since they are still waiting too.
    if (out.size() != byName.size()) {
        std::string names;
        for (const auto& [name, count] : waiting)
            if (count > 0) names += (names.empty() ? "" : ", ") + std::string(name);
        throw std::logic_error("the modules depend on each other in a cycle: " + names);
    }
    return out;
}

std::vector<const Module*> OrderedModules() {
    OrderCache& c = orderCache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.valid) {
        std::vector<const Module*> all;
        for (const auto& [name, m] : registry()) all.push_back(&m);
        std::vector<const Module*> ordered = OrderModules(all);
        checkCodes(ordered);
        // Reached only when the sort and the checks pass. If either throws, valid stays false and
        // the next call checks again and throws again.
        c.ordered = std::move(ordered);
        c.valid = true;
    }
    // Returns a copy made under the lock, so callers walk their own list after the lock is
    // released.
    return c.ordered;
}

std::vector<schema::Unit> ModuleSchemaUnits() {
    std::vector<schema::Unit> units;
    for (const Module* m : OrderedModules())
        for (const auto& make : m->Schema) units.push_back(make());
    return units;
}

std::vector<std::pair<const Module*, const Section*>> ModuleSections() {
    std::vector<std::pair<const Module*, const Section*>> out;
    for (const Module* m : OrderedModules())
        for (const Section& s : m->Sections) out.emplace_back(m, &s);
    return out;
}

std::vector<std::pair<const Module*, const Command*>> ModuleCommands() {
    std::vector<std::pair<const Module*, const Command*>> out;
    std::set<std::string_view> names;
    for (const Module* m : OrderedModules())
        for (const Command& c : m->Commands) {
            if (!names.insert(c.Name).second)
                throw std::logic_error("command " + c.Name + " of module " + m->Name + " is declared twice");
            out.emplace_back(m, &c);
        }
    return out;
}

std::vector<std::pair<const Module*, const Process*>> ModuleProcesses() {
    std::vector<std::pair<const Module*, const Process*>> out;
    std::set<std::string_view> names;
    // All command names go in before any process is looked at, so a process that shares a
    // command's name is refused whichever module comes first.
    for (const Module* m : OrderedModules())
        for (const Command& c : m->Commands) names.insert(c.Name);
    for (const Module* m : OrderedModules())
        for (const Process& p : m->Processes) {
            if (!names.insert(p.Name).second)
                throw std::logic_error("process " + p.Name + " of module " + m->Name + " is declared twice");
            out.emplace_back(m, &p);
        }
    return out;
}

const Process* FindProcess(std::string_view Name) {
    // Goes through the full list, so a name clash between any processes throws here too, even when
    // the wanted name is unique. The match is case-sensitive.
    for (auto [m, p] : ModuleProcesses())
        if (p->Name == Name) return p;
    return nullptr;
}

std::vector<const DocumentStep*> ModuleDocumentSteps(DocumentOperation Operation) {
    std::vector<const DocumentStep*> steps;
    for (const Module* m : OrderedModules())
        for (const DocumentStep& s : m->DocumentSteps)
            if (s.Operation == Operation) steps.push_back(&s);
    // The sort must be stable: steps with equal numbers keep the modules' order in which they were
    // collected.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const DocumentStep* a, const DocumentStep* b) { return a->Order < b->Order; });
    return steps;
}

std::vector<const ReestrCommand*> ModuleReestrCommands() {
    std::vector<const ReestrCommand*> out;
    std::set<std::string_view> names;
    for (const Module* m : OrderedModules())
        for (const ReestrCommand& c : m->ReestrCommands) {
            if (!names.insert(c.Name).second)
                throw std::logic_error("register command " + c.Name + " of module " + m->Name + " is declared twice");
            out.push_back(&c);
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const ReestrCommand* a, const ReestrCommand* b) { return a->Order < b->Order; });
    return out;
}

std::vector<RightsNode> ModuleRightsNodes() {
    std::vector<RightsNode> out;
    for (const Module* m : OrderedModules()) {
        out.insert(out.end(), m->RightsNodes.begin(), m->RightsNodes.end());
        // The same test as in checkCodes; the two must change together, or a node could enter the
        // tree without its code being checked. The initializer below is positional and follows the
        // field order of RightsNode.
        for (const Section& s : m->Sections)
            if (s.Rights.Parent >= 0 && s.CodeTo == 0)
                out.push_back({s.Code, s.Rights.Parent, s.Rights.Caption, s.Rights.Operations, s.Rights.MenuItem,
                               s.Rights.Condition});
    }
    return out;
}

std::vector<const DataSectionFamily*> ModuleDataSections() {
    std::vector<const DataSectionFamily*> out;
    for (const Module* m : OrderedModules())
        for (const DataSectionFamily& f : m->DataSections) out.push_back(&f);
    std::stable_sort(out.begin(), out.end(),
                     [](const DataSectionFamily* a, const DataSectionFamily* b) { return a->Order < b->Order; });
    return out;
}

bool TableDefinesSections(std::string_view Table) {
    // Both names are upper-cased, so case does not matter. A family's Condition is not looked at:
    // its tables count even while it is off.
    const std::string table = UpperCaseRus(Table);
    for (const DataSectionFamily* f : ModuleDataSections())
        for (const std::string& t : f->Tables)
            if (UpperCaseRus(t) == table) return true;
    return false;
}

std::vector<TreeOperation> ModuleTreeOperations() {
    std::vector<TreeOperation> out;
    for (const Module* m : OrderedModules()) out.insert(out.end(), m->TreeOperations.begin(), m->TreeOperations.end());
    return out;
}

std::set<std::string, std::less<>> HoldingConditions(TShop& Shop) {
    std::set<std::string, std::less<>> out;
    for (const Module* m : OrderedModules())
        for (const Condition& c : m->Conditions)
            if (c.Holds && c.Holds(Shop)) out.insert(c.Name);
    return out;
}

std::vector<std::string> ScriptCatalogue() {
    std::vector<std::string> out;
    for (const Module* m : OrderedModules())
        for (const ScriptClass& c : m->ScriptClasses) out.push_back(c.Name);
    return out;
}

void InstallModuleScriptClasses() {
    for (const Module* m : OrderedModules())
        for (const ScriptClass& c : m->ScriptClasses)
            if (c.Install) c.Install();
}

void InstallModuleWindowHooks(bool Screen) {
    for (const Module* m : OrderedModules())
        for (const WindowHook& w : m->WindowHooks)
            if (w.Install && (Screen || w.Unattended)) w.Install();
}

void InstallModuleServiceHooks() {
    for (const Module* m : OrderedModules())
        for (const ServiceHook& h : m->ServiceHooks)
            if (h.Install) h.Install();
}

void RunModuleStartSteps(std::string_view Phase, StartContext& Context) {
    // Steps are gathered from all modules before sorting, so a low number in a late module runs
    // before a high one in an early module. An unknown phase runs nothing.
    std::vector<const StartStep*> steps;
    for (const Module* m : OrderedModules())
        for (const StartStep& s : m->StartSteps)
            if (s.Phase == Phase) steps.push_back(&s);
    std::stable_sort(steps.begin(), steps.end(), [](const StartStep* a, const StartStep* b) { return a->Order < b->Order; });
    for (const StartStep* s : steps) {
        // The caption is shown even when the step has no Run. An exception from a step ends the
        // phase, and later steps do not run.
        if (!s->Caption.empty() && Context.Progress) Context.Progress(s->Caption);
        if (s->Run) s->Run(Context);
    }
}

// The reads are made for their side effect, and the values they give are dropped.
void CreateModuleSettings(TcsCommonSetting& Settings) {
    for (const Module* m : OrderedModules())
        for (const SettingsGroup& g : m->Settings)
            for (const SettingKey& k : g.Keys) switch (k.Kind) {
                // Only the exact text "true" turns a flag on; "1" or "True" gives false.
                case SettingKind::Flag: Settings.ReadBool(g.Group, k.Key, k.Default == "true", k.Caption); break;
                case SettingKind::Number:
                    // The empty default is handled apart because std::stoi throws on empty text,
                    // as it does on text that does not start with a number.
                    Settings.ReadInteger(g.Group, k.Key, k.Default.empty() ? 0 : std::stoi(k.Default), k.Caption);
                    break;
                case SettingKind::Text: {
                    std::string value;
                    Settings.ReadString(g.Group, k.Key, value, k.Default, k.Caption);
                    break;
                }
                }
}

// Several modules may declare the same group, so the search goes on past a group that lacks the
// key; the first match in the modules' order wins. An empty result can also mean a key declared
// with an empty default.
std::string ModuleSettingDefault(std::string_view Group, std::string_view Key) {
    for (const Module* m : OrderedModules())
        for (const SettingsGroup& g : m->Settings)
            if (g.Group == Group)
                for (const SettingKey& k : g.Keys)
                    if (k.Key == Key) return k.Default;
    return {};
}

} // namespace qx::modules
