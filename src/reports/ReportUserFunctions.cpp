/*
 * Answers requests to preview, design, save and print reports, whether they come from a report
 * formula or from a script. Both ways meet in the report function table: RegisterReportRequests
 * puts ReportUserFunction behind five names, and most script functions of ReportFunctionsModule
 * call the table by such a name. Work that needs a report manager goes through withManager, which
 * takes the running program's manager or builds one for the call. Ids and names arrive as loose
 * Variants, so argText and toId bring them to a trimmed text or a number first.
 */
#include "reports/ReportUserFunctions.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "core/report/ReportFunctions.h"
#include "core/data/ReportVariables.h"
#include "core/script/StdClasses.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "platform/ui/DataGrid.h"
#include "reports/PreviewListReport.h"
#include "reports/SelReport.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "users/Rights.h"
#include "users/User.h"
#include "ui/base/ScriptComponents.h"

#include <cstdlib>

namespace {

// Null both before the shop exists and while it has no user; callers have to test it.
const TUser* currentUser() { return MainShop ? MainShop->User : nullptr; }

// An argument that was not given reads as empty text, so callers test for empty only and need not
// look at the size of Args.
std::string argText(const std::vector<::Variant>& Args, size_t i) {
    return i < Args.size() ? Trim(Args[i].asString()) : std::string();
}

// The whole text has to be a number: "41" gives 41, while "41a" and "" give 0, which the callers
// treat as no id.
int toId(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return end && end != text.c_str() && *end == 0 ? int(v) : 0;
}

// The column goes into the SQL text as it is, so it must be a constant of the code, as it is in
// both calls below. The name only selects the wording of the warning.
void previewByColumn(const std::string& name, const std::string& column, const std::vector<::Variant>& Args) {
    const std::string text = argText(Args, 0);
    if (text.empty()) {
        ShowWarning(name == "FR_PREVIEWREPORTBYNAME" ? "Функция: FR_PREVIEWREPORTBYNAME. Не задано наименование печатной формы."
                                                     : "Функция: FR_PREVIEWREPORTBYFILENAME. Не задано наименование печатной формы.");
        return;
    }
    // A section that is missing or not a number becomes 0, and the search then covers all
    // sections. The script functions pad their arguments with 0, so fr_PreviewReportByName
    // searches that way.
    const int section = toId(argText(Args, 1));
    // The name is a value: bound, never spliced into the statement.
    std::string sql = "SELECT Id FROM ListReports WHERE Upper(" + column + ") = Upper(:Name)";
    std::vector<std::pair<std::string, qx::db::Value>> params{{"Name", qx::db::Value(text)}};
    if (section > 0) {
        // The condition and its parameter are added together; a bound :Parent without its place in
        // the statement, or the reverse, would not match.
        sql += " AND Parent = :Parent";
        params.push_back({"Parent", qx::db::Value(section)});
    }
    const qx::db::Value id = SelectOneValue(MainConnectionName, sql, params);
    if (id.isNull()) {
        ShowWarning("В списке печатных форм не найдена форма <" + text +
                    (section > 0 ? "> (раздел=" + std::to_string(section) + ")" : std::string(">")));
        return;
    }
    // The lookup above does not ask for rights; that is left to PreviewReportById, as for a report
    // opened by its id.
    PreviewReportById(int(id.asInt64()));
}

// The report manager of the business object, or one of its own for a
// caller without a started program (a test, a tool).
template <class F>
auto withManager(F&& Work) {
    // Runs Work on a manager and returns its result. A manager built here is destroyed as soon as
    // Work returns, so Work must not keep the reference or leave anything behind that uses it.
    if (TcsReport* manager = MainReport()) return Work(*manager);
    TcsReport own;
    own.DataBaseName = std::string(MainConnectionName);
    // The variable is optional: when it is null or empty the new manager keeps the path it started
    // with.
    const ::Variant folder = ReportVariables().Get("ReportPath");
    if (!folder.isNull() && !folder.asString().empty()) own.SetSysReportPath(folder.asString());
    // With nobody logged in, UserId stays at the manager's own default.
    if (const TUser* user = currentUser()) own.UserId = user->UserId;
    return Work(own);
}

// One id: that report (with its rights check); several ids: the manager's
// list run, which previews the only one the user may run or offers the
// choice among them.
void previewReports(const std::string& Ids) {
    // The comma alone decides: "12" is one report, "12,15" a list. A single text that is no number
    // goes on as id 0.
    if (Ids.find(',') == std::string::npos) {
        PreviewReportById(toId(Ids));
        return;
    }
    withManager([&](TcsReport& manager) {
        manager.PreviewReports(Ids);
        return true;
    });
}

// One id: that report in the designer (with its rights check); several
// ids: the user chooses which.
void designReports(const std::string& Ids) {
    withManager([&](TcsReport& manager) {
        // Unlike the preview, a single id also goes to the manager here, since there is no free
        // function for designing.
        if (Ids.find(',') == std::string::npos) manager.DesignReport(toId(Ids));
        else manager.DesignReports(Ids);
        return true;
    });
}

} // namespace

// Without a user the first test fails and the answer is a refusal. The database is read only to
// choose the message, never to grant the right.
bool CheckReportRight(const TUser* User, int Id, bool Verbose) {
    if (User && CodeInCommaText(User->ReportRights.Text(), std::to_string(Id))) return true;
    // A quiet caller gets its answer here, without the query below.
    if (!Verbose) return false;
    // A row with a negative or null Status does not satisfy the condition, so such a report is
    // announced as not found rather than as forbidden.
    const qx::db::Value found = SelectOneValue(
        MainConnectionName, "SELECT Id FROM ListReports WHERE Id = :Id AND Status >= 0", {{"Id", qx::db::Value(Id)}});
    if (found.isNull()) ShowWarning("Отчет с кодом " + std::to_string(Id) + " не найден в списке отчетов");
    else ShowInfo("У Вас нет прав на этот отчет! (Код отчета=" + std::to_string(Id) + ")");
    return false;
}

bool PreviewReportById(int Id) {
    // With a running manager the whole job, its refusals included, is the manager's. The two lines
    // below serve a caller without one, and there the check has to come before the preview.
    if (TcsReport* manager = MainReport()) return manager->PreviewReport(Id);
    if (!CheckReportRight(currentUser(), Id, true)) return false;
    return PreviewListReport(Id, {}, nullptr);
}

bool PrintReportPackage(const std::vector<std::string>& TaskList, bool Preview) {
    return withManager([&](TcsReport& manager) { return manager.PrintReportPackage(TaskList, Preview); });
}

void OpenSavedReportFiles() {
    withManager([](TcsReport& manager) {
        manager.OpenSavedReports();
        return true;
    });
}

bool ShowSavedReportOutput(const std::string& Bytes, const std::string& Kind) {
    return withManager([&](TcsReport& manager) { return manager.ShowSavedPreview(Bytes, Kind); });
}

void RegisterReportRequests() {
    // Each lambda keeps a copy of the name pointer. That holds because the names are string
    // literals, which live as long as the program; a pointer into a temporary string would not do.
    for (const char* name :
         {"FR_PREVIEWREPORT", "FR_PREVIEWREPORTBYNAME", "FR_PREVIEWREPORTBYFILENAME", "FR_DESIGNREPORT", "FR_SAVEREPORT"})
        qx::report::RegisterReportFunction(name, [name](std::vector<::Variant>& Args, ::Variant& Value) {
            // The result can be ignored: each name registered here has its branch in
            // ReportUserFunction, so False cannot come back.
            ReportUserFunction(name, Args, Value);
        });
}

bool ReportUserFunction(const std::string& Name, std::vector<::Variant>& Args, ::Variant& Value) {
    // Upper-cased once, so a caller may write the name in any case; previewByColumn relies on the
    // same spelling when it picks its warning.
    const std::string name = UpperCaseRus(Name);
    if (name == "FR_PREVIEWREPORT") {
        previewReports(argText(Args, 0));
    } else if (name == "FR_PREVIEWREPORTBYNAME") {
        previewByColumn(name, "Name", Args);
    } else if (name == "FR_PREVIEWREPORTBYFILENAME") {
        previewByColumn(name, "FileName", Args);
    } else if (name == "FR_SAVEREPORT") {
        // The answer is whether the file was written.
        const int id = toId(argText(Args, 0));
        const std::string file = argText(Args, 1);
        bool done = false;
        // The cheap tests come first: without a positive id, a file name and a known format
        // nothing is built, and the answer is False with no message from here.
        if (id > 0 && !file.empty() && !TcsReport::SaveFormatOfFileName(file).empty())
            done = withManager([&](TcsReport& manager) {
                // The check is asked to show its refusal, and && keeps the report from being built
                // and written after one.
                return manager.CheckReportRight(id, true) && manager.SaveReportToFile(id, file);
            });
        // This branch returns by itself; falling through would replace the answer with the True
        // that the others share.
        Value = ::Variant(done);
        return true;
    } else if (name == "FR_DESIGNREPORT") {
        const TUser* user = currentUser();
        // The right is tested before a manager is fetched or built, and a caller without a user
        // gets the same warning as one without the right.
        if (!user || !user->HasRight(3, 380)) ShowWarning("Уточните свои права у администратора");
        else designReports(argText(Args, 0));
    } else {
        // Value stays untouched, so the caller can try the name elsewhere.
        return false;
    }
    // Reached also after a refused or failed preview: True says that the request was recognised,
    // not that a report was shown.
    Value = ::Variant(true);
    return true;
}

namespace {

using Args = std::vector<::Variant>;

// A request nobody answers (its module is not part of the program) gives False.
::Variant answerOf(const ::Variant& Value) { return Value.isEmpty() ? ::Variant(false) : Value; }

// The constructor does all the work: it declares the script functions in the unit with their
// handlers. The handlers capture only names and flags, by value, and none of them refers to the
// module.
class ReportFunctionsModule : public qx::script::Module {
public:
    explicit ReportFunctionsModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        const std::string cat = "FastReport 2.5";
        // A request with the function's arguments as P1..P3, the ones it does
        // not give as 0; the request's answer is the function's result.
        auto request = [](const char* name) {
            // The returned handler keeps the name pointer, so request() has to be given a string
            // literal.
            return [name](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                // Arguments are copied, so a request that changes them does not change the
                // script's values. One argument 12 becomes 12, 0, 0; a fourth would be dropped.
                Args p(a.begin(), a.begin() + std::ptrdiff_t(std::min<size_t>(a.size(), 3)));
                while (p.size() < 3) p.emplace_back(0);
                return answerOf(qx::report::CallReportFunction(name, p));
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
        u.addFunction("function fr_SaveReport(const IdReport : Integer; FileName  : String) : Boolean",
                      request("FR_SAVEREPORT"), cat, "Экспорт отчета в файл указанного формата");
        auto package = [](bool preview) {
            return [preview](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                qx::script::StringsObject* list = a.empty() ? nullptr : qx::script::stringsOf(a[0]);
                // A missing argument and a value that is no string list both end here; raiseError
                // has to leave the handler, as the list is used on the next line.
                if (!list) qx::script::raiseError("Список отчетов для печати не задан");
                return ::Variant(PrintReportPackage(list->lines(), preview));
            };
        };
        u.addFunction("function fr_PrintListReport(TaskList : TStringList) : Boolean", package(false), cat,
                      "Печать пакета отчетов. TaskList содержит строки вида IdReport=nCopy");
        u.addFunction("function fr_PreviewListReport(TaskList : TStringList) : Boolean", package(true), cat,
                      "Подготовка пакета отчетов. TaskList содержит строки вида IdReport=nCopy");
        const std::string docs = "Работа с документами";
        auto importDoc = [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
            // Not made with request(), since the values are converted first: the file name to text
            // and the flag to 1 or 0, with 0 in the third place.
            Args p{a.empty() ? ::Variant(std::string()) : ::Variant(qx::script::toText(a[0])),
                   ::Variant(a.size() > 1 && qx::script::toBool(a[1]) ? 1 : 0), ::Variant(0)};
            return answerOf(qx::report::CallReportFunction("IMPORTDOCFROMTXT", p));
        };
        u.addFunction("function ImportDocFromTxt(FileName : String; ShowWarning : Boolean): Boolean", importDoc, docs,
                      "Импорт документов из текстового файла");
        u.addFunction("function RunProcessByIdRights(IdRights : Integer): Boolean", request("RUNPROCESSBYIDRIGHTS"),
                      docs, "Запуск режима по Id ветки в дереве задач");
        auto writeDocAction = [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
            // Without a shop or a user there is nobody to log the action for, and the script gets
            // False.
            TUser* user = MainShop ? MainShop->User : nullptr;
            if (!user) return ::Variant(false);
            // Arguments left out at the end read as 0, or as empty text in the helper below,
            // instead of reading past the list.
            auto num = [&a](size_t i) { return i < a.size() ? int(qx::script::toInt(a[i])) : 0; };
            auto text = [&a](size_t i) { return i < a.size() ? qx::script::toText(a[i]) : std::string(); };
            return ::Variant(user->WriteDocAction(num(0), num(1), num(2), text(3), text(4), num(5)));
        };
        u.addFunction("function WriteDocAction(IdReestr, IdDoc: Integer; const UsrOper: Integer; TableName, Prim: "
                      "String; IdPlat: Integer): Boolean",
                      writeDocAction, docs, "");
        auto printGrid = [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
            // componentAs gives null for a component of another class, so a wrong object raises
            // the same error as a missing one.
            auto* grid = a.empty() ? nullptr : qx::script::componentAs<qx::ui::DataGrid>(a[0]);
            if (!grid) qx::script::raiseError("Таблица для печати не задана");
            const std::string caption = a.size() > 1 ? qx::script::toText(a[1]) : std::string();
            const std::string filter = a.size() > 2 ? qx::script::toText(a[2]) : std::string();
            return ::Variant(qx::report::PrintGrid(*grid, caption, filter));
        };
        u.addFunction("function fr_PrintGrid(DbGrid : TDbGrid; Caption,FilterText : String) : Boolean", printGrid, cat,
                      "Печать содержимого DBGrid");
        // The same handler under a second name: the object passed as TcxGrid must be a DataGrid
        // here too.
        u.addFunction("function fr_PrintcxGrid(Grid : TcxGrid; Caption,FilterText : String) : Boolean", printGrid,
                      cat, "Печать содержимого DBGrid");
    }
};

} // namespace

void RegisterReportScriptFunctions() {
    // A factory is registered, not a module: it builds a new module for the unit it is called
    // with.
    qx::script::registerModuleClass("TcsReportFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<ReportFunctionsModule>(u); });
}
