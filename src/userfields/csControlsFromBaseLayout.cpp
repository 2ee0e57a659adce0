// Storing the places the designer left: each field's control and label
// places in its InterfaceValues, its tab order, and the field area's size in
// the card kind's row.

#include "userfields/csControlsFromBase.h"

#include "core/data/CommonSql.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Control.h"
#include "userfields/csDesigner.h"

#include <algorithm>
#include <map>
#include <set>

using namespace qx::ui;

namespace {

// The table holding a card kind's definition row.
std::string kindTable(std::string_view KindWord) {
    static const std::map<std::string, std::string> tables = {
        {"ANYTABLE", "DefineSprInAnyTable"}, {"COMMONSPR", "DefineSpr"},   {"LABEL", "LabelCategory"},
        {"LABELBYBATCH", "BatchList"},       {"MAIN", "ReestrListFields"}, {"USERREPORT", "UserReportList"}};
    const auto t = tables.find(UpperCaseRus(Trim(KindWord)));
    return t == tables.end() ? std::string() : t->second;
}

// The name of a field's control in the card or the filter layout; empty
// for the kinds whose layout is not stored.
std::string layoutControlName(const TUserFieldDefinition& d, bool Filter) {
    switch (d.FieldType) {
    case 0: case 14: return "E_" + d.FieldName;
    case 1: case 2: case 6: case 7: case 8: case 15: case 21: return "P_" + d.FieldName;
    case 3: return "N_" + d.FieldName;
    case 4: case 19: case 24: return "D_" + d.FieldName;
    case 5: case 10: case 23: return (Filter ? "P_" : "B_") + d.FieldName;
    case 9: return (Filter ? "BB_" : "chb_") + d.FieldName;
    case 11: return "G_" + d.FieldName;
    case 13: return "btn_" + d.FieldName;
    default: return {};
    }
}

// A row's stored lines (none when it is gone), read and locked in the
// connection's writing transaction.
TSelectedRows storedLines(TqxSqlConnection& Conn, const std::string& Table, int Id) {
    return LockRowById(Conn, Table, Id, "INTERFACEVALUES");
}

void setNumber(std::vector<std::string>& Lines, std::string_view Name, int Value) {
    qx::os::setNameValue(Lines, Name, std::to_string(Value));
}

} // namespace

void TcsControlsFromBase::SaveLayout(const std::vector<TUserFieldDefinition>& Definitions, Control* Container) {
    if (Definitions.empty()) {
        ShowWarning("Не найдено настройки справочника");
        return;
    }
    if (!Container) return;
    // Position in the whole tab order, counted from 1; a filter range is
    // listed under its first control ("SUM_1") and counts for its field.
    std::map<std::string, int> order;
    if (Designer)
        for (size_t i = 0; i < Designer->TabOrderList.size(); ++i) {
            std::string field = UpperCaseRus(Designer->TabOrderList[i].second);
            if (FilterMode && (field.ends_with("_1") || field.ends_with("_2"))) field.resize(field.size() - 2);
            order.emplace(field, int(i) + 1);
        }

    const TUserFieldDefinition& first = Definitions.front();
    const std::string table = kindTable(first.TableName);
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    // One transaction, each row's lines read again under its lock: the
    // definitions were read when the card opened, and another workstation
    // may have written the same rows since (the other layout's places, a
    // reference set's secret mark). Only this layout's keys are set.
    int withoutId = 0;
    try {
        OwnGlobalTransaction tx(conn);
        if (!table.empty()) {
            bool hasColumn = false;
            for (const TCatalogueField& f : CatalogueFields(conn, table))
                if (UpperCaseRus(f.Name) == "INTERFACEVALUES") hasColumn = true;
            if (hasColumn) {
                const TSelectedRows rows = storedLines(conn, table, first.IdTypeSpr);
                if (!rows.Empty()) {
                    std::vector<std::string> lines =
                        qx::os::splitLines(rows.Rows[0][0].isNull() ? std::string() : rows.Rows[0][0].asString());
                    const char* widthKey = FilterMode ? "FILTR_WIDTH" : "WIDTH";
                    const char* heightKey = FilterMode ? "FILTR_HEIGHT" : "HEIGHT";
                    if (qx::os::valueOfName(lines, widthKey) != std::to_string(Container->width()) ||
                        qx::os::valueOfName(lines, heightKey) != std::to_string(Container->height())) {
                        setNumber(lines, widthKey, Container->width());
                        setNumber(lines, heightKey, Container->height());
                        ExecStatement(MainConnectionName, "UPDATE " + table + " SET INTERFACEVALUES = :Lines WHERE Id = :Id",
                                      {{"Lines", qx::os::joinLines(lines)}, {"Id", first.IdTypeSpr}});
                    }
                }
            }
        }

        // The fields' rows are held in the order of their ids, as every
        // writer of a kind's fields takes them: two never wait for each
        // other crosswise.
        std::map<int, TSelectedRows> held;
        {
            std::vector<int> ids;
            for (const TUserFieldDefinition& d : Definitions)
                if (d.Id > 0) ids.push_back(d.Id);
            std::sort(ids.begin(), ids.end());
            for (int id : ids) held.emplace(id, storedLines(conn, "DefineSprFields", id));
        }
        for (const TUserFieldDefinition& d : Definitions) {
            if (d.Status < 0) continue;
            const std::string name = layoutControlName(d, FilterMode);
            if (name.empty()) continue;
            auto* control = dynamic_cast<Control*>(Container->findComponent(name));
            Control *first1 = nullptr, *second = nullptr;
            if (FilterMode && (d.FieldType == 3 || d.FieldType == 4 || d.FieldType == 19 || d.FieldType == 24)) {
                first1 = dynamic_cast<Control*>(Container->findComponent(name + "_1"));
                second = dynamic_cast<Control*>(Container->findComponent(name + "_2"));
                if (!control) control = first1;
            }
            if (!control) continue;
            if (d.Id <= 0) {
                ++withoutId;
                continue;
            }
            const auto o = order.find(UpperCaseRus(d.FieldName));
            const int nomer = o == order.end() ? 999 : o->second;
            const TSelectedRows& stored = held.at(d.Id);
            // Deleted on another workstation meanwhile: nothing to place.
            if (stored.Empty()) continue;
            std::vector<std::string> lines =
                qx::os::splitLines(stored.Rows[0][0].isNull() ? std::string() : stored.Rows[0][0].asString());
            std::erase_if(lines, [](const std::string& l) { return Trim(l).empty(); });
            auto* label = dynamic_cast<Control*>(Container->findComponent("L_" + d.FieldName));
            if (!FilterMode) {
                setNumber(lines, "WIDTH", control->width());
                setNumber(lines, "TOP", control->top());
                setNumber(lines, "LEFT", control->left());
                if (label) {
                    setNumber(lines, "LABEL_TOP", label->top());
                    setNumber(lines, "LABEL_LEFT", label->left());
                }
            } else {
                if (first1 && second) {
                    setNumber(lines, "FILTR_1_TOP", first1->top());
                    setNumber(lines, "FILTR_1_LEFT", first1->left());
                    setNumber(lines, "FILTR_1_WIDTH", first1->width());
                    setNumber(lines, "FILTR_2_TOP", second->top());
                    setNumber(lines, "FILTR_2_LEFT", second->left());
                    setNumber(lines, "FILTR_2_WIDTH", second->width());
                } else {
                    setNumber(lines, "FILTR_TOP", control->top());
                    setNumber(lines, "FILTR_LEFT", control->left());
                    setNumber(lines, "FILTR_WIDTH", control->width());
                }
                if (label) {
                    setNumber(lines, "FILTR_LABEL_TOP", label->top());
                    setNumber(lines, "FILTR_LABEL_LEFT", label->left());
                }
                // The filter's own tab order; the card's Nomer stays.
                setNumber(lines, "FILTR_NOMER", nomer);
            }
            std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
                return UpperCaseRus(qx::os::nameOf(a)) < UpperCaseRus(qx::os::nameOf(b));
            });
            if (FilterMode)
                ExecStatement(MainConnectionName, "UPDATE DefineSprFields SET InterfaceValues = :InterfaceValues WHERE Id = :Id",
                              {{"InterfaceValues", qx::os::joinLines(lines)}, {"Id", d.Id}});
            else
                ExecStatement(MainConnectionName,
                              "UPDATE DefineSprFields SET InterfaceValues = :InterfaceValues, Nomer = :Nomer\nWHERE Id = :Id",
                              {{"InterfaceValues", qx::os::joinLines(lines)}, {"Nomer", nomer}, {"Id", d.Id}});
        }
        tx.commit();
    } catch (const TStateRefused& e) {
        // Held on another workstation past the wait: nothing was written.
        ShowWarning(e.what());
        return;
    }
    // Told once the rows are written and let go, not while they are held.
    for (int i = 0; i < withoutId; ++i)
        ShowWarning(
            "Внимание!!! В таблице DefineSprFields имеются записи, не удовлетворяющие условию  Id > 0. Сохранение значений конструктора не могут быть сохранены");
}

void TcsControlsFromBase::FinishDesign(bool Ok, const std::vector<TUserFieldDefinition>& Definitions,
                                       Control* Container, std::string_view QuestionCaption) {
    if (Designer) Designer->EndDesign();
    if (Ok && AskQuestion(QuestionCaption, "Запоминать местоположение компонентов ?"))
        SaveLayout(Definitions, Container);
}
