#include "bookkeeping/forms/BuhForms.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "references/AnyTableList.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

constexpr const char* kCaption = "Настройка форм бухгалтерской отчетности.";

// A name read for the caption; blank when the row is gone.
std::string nameOf(const char* Sql, int Id) {
    const qx::db::Value v = SelectOneValue(MainConnectionName, Sql, {{"Id", qx::db::Value(Id)}});
    return v.isNull() ? std::string() : Trim(v.asString());
}

struct TFormsList {
    const char* table;
    std::string filter;
    std::string caption;
    std::vector<std::string> defaults;
};

// The list of one of the three tables; null when its definition is missing
// or the list could not be prepared.
TfrmAnyTableSprList* openList(const TFormsList& L, int IdTreeTask,
                              const std::function<void(TfrmAnyTableSprList&)>& AddItems) {
    const int idTypeSpr = AnyTableIdByName(L.table);
    if (idTypeSpr <= 0) {
        ShowInfo("Не найдено определения справочников - настройки форм бухгалтерской отчетности");
        return nullptr;
    }
    static int opened = 0;
    auto* form = app().createForm<TfrmAnyTableSprList>("frmBuhFormsList" + std::to_string(++opened));
    form->Model.IdTypeSpr = idTypeSpr;
    form->Model.TaskId = IdTreeTask;
    form->Model.SystemFilterText = L.filter;
    form->Model.CaptionOverride = L.caption;
    form->Model.Params = L.defaults;
    if (AddItems) AddItems(*form);
    form->InitList();
    if (!form->Ready()) {
        form->free();
        return nullptr;
    }
    form->show();
    return form;
}

bool hasColumn(const char* Table, const char* Column) {
    for (const auto& f : CatalogueFields(ConnectionByName(MainConnectionName), Table))
        if (f.Name == Column) return true;
    return false;
}

// The organisation's part of the filter, caption and defaults.
TFormsList firmPart(const char* Table, int IdFirm) {
    TFormsList l{Table, {}, kCaption, {"IDFIRM=" + std::to_string(IdFirm)}};
    if (IdFirm <= 0) return l;
    // The full name is a field the enterprise may not have: its short name then.
    l.caption += " " + nameOf(hasColumn("CommonSpr", "ORGNAME") ? "select OrgName from CommonSpr where Id = :Id"
                                                                : "select Name from CommonSpr where Id = :Id",
                              IdFirm);
    // A table whose definition has no organisation column (the forms list of
    // older catalogues) is shown whole rather than failing on the filter.
    if (hasColumn(Table, "IDFIRM")) l.filter = "IdFirm=" + std::to_string(IdFirm);
    return l;
}

void addFilter(TFormsList& L, const std::string& Condition) {
    L.filter += (Trim(L.filter).empty() ? "" : " and ") + Condition;
}

// The list's own defaults, as the chained list takes them on.
int defaultOf(const TfrmAnyTableSprList& List, std::string_view Name) {
    for (const std::string& p : List.Model.Params)
        if (auto eq = p.find('='); eq != std::string::npos && UpperCaseRus(Trim(p.substr(0, eq))) == Name)
            return std::atoi(p.c_str() + eq + 1);
    return 0;
}

void chainItem(TfrmAnyTableSprList& List, const char* Caption, const char* Keys,
               std::function<void(TfrmAnyTableSprList&, int Id)> Open) {
    MenuItem& items = List.ppp->items();
    items.insert(1, "-");
    items.insert(2, Caption, textToShortCut(Keys), [&List, Open](Component*) {
        if (const int id = List.CurrentId(); id > 0) Open(List, id);
    });
    items.insert(4, "-");
}

}  // namespace

TfrmAnyTableSprList* ShowBuhForms(int IdFirm, int IdTreeTask) {
    return openList(firmPart("BuhForms", IdFirm), IdTreeTask, [](TfrmAnyTableSprList& L) {
        chainItem(L, "Версии настройки бухгалтерских форм", "Ctrl+R", [](TfrmAnyTableSprList& List, int Id) {
            ShowBuhFormsVersion(Id, defaultOf(List, "IDFIRM"), List.Model.TaskId);
        });
    });
}

TfrmAnyTableSprList* ShowBuhFormsVersion(int IdBuhForm, int IdFirm, int IdTreeTask) {
    TFormsList l = firmPart("BuhFormsVersion", IdFirm);
    if (IdBuhForm > 0) {
        addFilter(l, " IdBuhForm=" + std::to_string(IdBuhForm));
        l.caption += " " + nameOf("select Name from BuhForms where Id = :Id", IdBuhForm);
    }
    // The cards' scripts take the parent form from IDBUHFORMS; IDBUHFORM
    // names the column it goes to.
    for (const char* name : {"IDBUHFORMS=", "IDBUHFORM="}) l.defaults.push_back(name + std::to_string(IdBuhForm));
    return openList(l, IdTreeTask, [](TfrmAnyTableSprList& L) {
        chainItem(L, "Настройка", "Ctrl+N", [](TfrmAnyTableSprList& List, int Id) {
            ShowBuhFormsSetting(defaultOf(List, "IDBUHFORM"), Id, List.Model.TaskId, defaultOf(List, "IDFIRM"));
        });
    });
}

TfrmAnyTableSprList* ShowBuhFormsSetting(int IdBuhForm, int IdBuhFormVersion, int IdTreeTask, int IdFirm) {
    TFormsList l = firmPart("BuhFormsSetting", IdFirm);
    if (IdBuhFormVersion > 0) {
        addFilter(l, " IdBuhFormVersion=" + std::to_string(IdBuhFormVersion));
        l.caption += " " + nameOf("select Name from BuhFormsVersion where Id = :Id", IdBuhFormVersion);
    }
    for (const char* name : {"IDBUHFORMS=", "IDBUHFORM="}) l.defaults.push_back(name + std::to_string(IdBuhForm));
    l.defaults.push_back("IDBUHFORMSVERSION=" + std::to_string(IdBuhFormVersion));
    return openList(l, IdTreeTask, nullptr);
}
