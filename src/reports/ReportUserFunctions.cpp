#include "reports/ReportUserFunctions.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "platform/ui/DataGrid.h"
#include "reports/PreviewListReport.h"
#include "reports/SelReport.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "users/Rights.h"
#include "users/User.h"

#include <cstdlib>

namespace {

const TUser* currentUser() { return MainShop ? MainShop->User : nullptr; }

std::string argText(const std::vector<::Variant>& Args, size_t i) {
    return i < Args.size() ? Trim(Args[i].asString()) : std::string();
}

int toId(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return end && end != text.c_str() && *end == 0 ? int(v) : 0;
}

// The ids of "12" or "12, 15" in order; texts that are no ids are passed over.
std::vector<int> idList(const std::string& text) {
    std::vector<int> ids;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        const std::string part = Trim(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (const int id = toId(part); id > 0) ids.push_back(id);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return ids;
}

// One report of the list runs at once; of several the user may run, the
// choice window offers them.
bool previewFirstAllowed(const std::vector<int>& ids) {
    if (ids.size() == 1) return PreviewReportById(ids.front());
    std::vector<int> allowed;
    for (int id : ids)
        if (CheckReportRight(currentUser(), id, false)) allowed.push_back(id);
    if (allowed.size() == 1) return PreviewReportById(allowed.front());
    if (!allowed.empty()) return ChooseReportOfList(allowed);
    if (!ids.empty()) CheckReportRight(currentUser(), ids.front(), true);
    return false;
}

void previewByColumn(const std::string& name, const std::string& column, const std::vector<::Variant>& Args) {
    const std::string text = argText(Args, 0);
    if (text.empty()) {
        ShowWarning("Функция: " + name + ". Не задано наименование печатной формы.");
        return;
    }
    const int section = toId(argText(Args, 1));
    // The name is a value: bound, never spliced into the statement.
    std::string sql = "SELECT Id FROM ListReports WHERE Upper(" + column + ") = Upper(:Name)";
    std::vector<std::pair<std::string, qx::db::Value>> params{{"Name", qx::db::Value(text)}};
    if (section > 0) {
        sql += " AND Parent = :Parent";
        params.push_back({"Parent", qx::db::Value(section)});
    }
    const qx::db::Value id = SelectOneValue(MainConnectionName, sql, params);
    if (id.isNull()) {
        ShowWarning("В списке печатных форм не найдена форма <" + text + ">" +
                    (section > 0 ? " (раздел=" + std::to_string(section) + ")" : std::string()));
        return;
    }
    PreviewReportById(int(id.asInt64()));
}

} // namespace

bool CheckReportRight(const TUser* User, int Id, bool Verbose) {
    if (User && CodeInCommaText(User->ReportRights.Text(), std::to_string(Id))) return true;
    if (!Verbose) return false;
    const qx::db::Value found = SelectOneValue(
        MainConnectionName, "SELECT Id FROM ListReports WHERE Id = :Id AND Status >= 0", {{"Id", qx::db::Value(Id)}});
    if (found.isNull()) ShowWarning("Отчет с кодом " + std::to_string(Id) + " не найден в списке отчетов");
    else ShowInfo("У Вас нет прав на этот отчет! (Код отчета=" + std::to_string(Id) + ")");
    return false;
}

bool PreviewReportById(int Id) {
    if (TcsReport* manager = MainReport()) return manager->PreviewReport(Id);
    if (!CheckReportRight(currentUser(), Id, true)) return false;
    return PreviewListReport(Id, {}, nullptr);
}

bool ReportUserFunction(const std::string& Name, std::vector<::Variant>& Args, ::Variant& Value) {
    const std::string name = UpperCaseRus(Name);
    if (name == "FR_PREVIEWREPORT") {
        previewFirstAllowed(idList(argText(Args, 0)));
    } else if (name == "FR_PREVIEWREPORTBYNAME") {
        previewByColumn(name, "Name", Args);
    } else if (name == "FR_PREVIEWREPORTBYFILENAME") {
        previewByColumn(name, "FileName", Args);
    } else if (name == "FR_DESIGNREPORT") {
        const TUser* user = currentUser();
        if (!user || !user->HasRight(3, 380)) ShowWarning("Уточните свои права у администратора");
        else ShowWarning("Редактор отчетов в этой версии программы не подключен");
    } else {
        return false;
    }
    Value = ::Variant(true);
    return true;
}

namespace {

using Args = std::vector<::Variant>;

class ReportFunctionsModule : public qx::script::Module {
public:
    explicit ReportFunctionsModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        const std::string cat = "FastReport 2.5";
        auto request = [](const char* name) {
            return [name](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                ::Variant v(false);
                ReportUserFunction(name, a, v);
                return v;
            };
        };
        u.addFunction("function fr_PreviewReport(const IdReport : Integer) : Boolean",
                      request("FR_PREVIEWREPORT"), cat, "Вызов отчета по Id");
        u.addFunction("function fr_PreviewReportByName(const ReportName : String) : Boolean",
                      request("FR_PREVIEWREPORTBYNAME"), cat, "Вызов отчета по имени отчета");
        u.addFunction("function fr_PreviewReportByFileName(const FileName : String) : Boolean",
                      request("FR_PREVIEWREPORTBYFILENAME"), cat, "Вызов отчета по имени файла");
        u.addFunction("function fr_DesignReport(const IdReport : Integer) : Boolean", request("FR_DESIGNREPORT"),
                      cat, "Вызов дизайнера для отчета по Id");
        auto printGrid = [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
            auto* grid = a.empty() ? nullptr : qx::script::componentAs<qx::ui::DataGrid>(a[0]);
            if (!grid) qx::script::raiseError("Таблица для печати не задана");
            const std::string caption = a.size() > 1 ? qx::script::toText(a[1]) : std::string();
            const std::string filter = a.size() > 2 ? qx::script::toText(a[2]) : std::string();
            return ::Variant(qx::report::PrintGrid(*grid, caption, filter));
        };
        u.addFunction("function fr_PrintGrid(DbGrid : TDbGrid; Caption,FilterText : String) : Boolean", printGrid, cat,
                      "Печать содержимого DBGrid");
        u.addFunction("function fr_PrintcxGrid(Grid : TcxGrid; Caption,FilterText : String) : Boolean", printGrid,
                      cat, "Печать содержимого DBGrid");
    }
};

} // namespace

void RegisterReportScriptFunctions() {
    qx::script::registerModuleClass("TcsReportFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<ReportFunctionsModule>(u); });
}
