#include "core/report/ReportScriptClasses.h"

#include "core/report/Report.h"
#include "core/report/ReportScript.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"

namespace qx::report {

namespace {

using qx::script::ClassInfo;
using Args = std::vector<Variant>;

TfrReport& self(const Variant& v) {
    auto* r = qx::script::objectAs<TfrReport>(v);
    if (!r) qx::script::raiseError("Объект отчета не создан", "EAccessViolation");
    return *r;
}

// Engine failures become script exceptions with the engine's message.
template <class F>
Variant guarded(F&& f) {
    try {
        return f();
    } catch (const ReportError& e) {
        qx::script::raiseError(e.what());
    }
}

class ReportScriptModule : public qx::script::Module {
public:
    explicit ReportScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        RegisterReportClasses(u);
        ClassInfo* c = u.addClass("TfrReport", "TObject");
        if (!c) return;
        u.addConstructor(c, "constructor Create", [](const Variant&, const ClassInfo*, const std::string&, Args&) {
            return qx::script::ownedObject(std::make_unique<TfrReport>(), "TfrReport");
        });
        u.addMethod(c, "procedure LoadFromFile(const FileName: String)",
                    [](const Variant& s, const ClassInfo*, const std::string&, Args& a) {
                        return guarded([&] {
                            self(s).LoadFromFile(qx::script::toText(a.at(0)));
                            return Variant();
                        });
                    });
        u.addMethod(c, "procedure SaveToFile(const FileName: String)",
                    [](const Variant& s, const ClassInfo*, const std::string&, Args& a) {
                        return guarded([&] {
                            self(s).SaveToFile(qx::script::toText(a.at(0)));
                            return Variant();
                        });
                    });
        u.addMethod(c, "function PrepareReport: Boolean",
                    [](const Variant& s, const ClassInfo*, const std::string&, Args&) {
                        return guarded([&] { return Variant(self(s).PrepareReport()); });
                    });
        u.addMethod(c, "procedure SavePreparedReport(const FileName: String)",
                    [](const Variant& s, const ClassInfo*, const std::string&, Args& a) {
                        return guarded([&] {
                            self(s).Prepared.SaveToFile(qx::script::toText(a.at(0)));
                            return Variant();
                        });
                    });
        u.addMethod(c, "procedure LoadPreparedReport(const FileName: String)",
                    [](const Variant& s, const ClassInfo*, const std::string&, Args& a) {
                        return guarded([&] {
                            self(s).Prepared.LoadFromFile(qx::script::toText(a.at(0)));
                            return Variant();
                        });
                    });
        u.addMethod(c, "function FindObject(const Name: String): TfrView",
                    [](const Variant& s, const ClassInfo*, const std::string&, Args& a) {
                        TfrView* v = self(s).FindObject(qx::script::toText(a.at(0)));
                        if (!v) return Variant::nil();
                        return qx::script::hostObject(v, v->ClassName(), v->ScriptBase());
                    });
        u.addMethod(c, "function PreparedPageCount: Integer",
                    [](const Variant& s, const ClassInfo*, const std::string&, Args&) {
                        return Variant(static_cast<std::int64_t>(self(s).Prepared.PageCount()));
                    });
        u.addMethod(c, "function PreparedPageText(Page: Integer): String",
                    [](const Variant& s, const ClassInfo*, const std::string&, Args& a) {
                        const int page = static_cast<int>(qx::script::toInt(a.at(0)));
                        TfrReport& r = self(s);
                        if (page < 0 || page >= r.Prepared.PageCount()) qx::script::raiseError("Нет страницы отчета");
                        return Variant(r.Prepared.PageText(page));
                    });
    }
};

} // namespace

std::unique_ptr<qx::script::Module> MakeReportScriptModule(qx::script::Unit& unit) {
    return std::make_unique<ReportScriptModule>(unit);
}

void RegisterReportScriptClasses() { qx::script::registerModuleClass("TfrReport", MakeReportScriptModule); }

} // namespace qx::report
