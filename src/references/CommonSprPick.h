#pragma once

// `TShopCommonSprForm`: the list in which the user picks a record of one
// analytic reference (the CommonSpr rows of one Id_Type), with the
// reference's user fields, optionally its current saldo, and the commands
// on its records. Like the pick list of a user-defined table it is created
// once by its opener, reconfigured and shown again on every opening, and
// the choice is the current row of its data source.
//
//   auto* list = new TShopCommonSprForm(panel);
//   list->SetAddFilterText(extra);
//   list->SetIdTypeSpr(idType);
//   if (list->Execute() == mr::Ok) id = list->DataSource.dataSet()->fieldByName("Id").asInteger();
//
// Each reference keeps its own stored grid layout per user. Typed search
// text reaches SQL only as bound LIKE patterns.

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "ui/grids/SprControl.h"
#include "userfields/UserFieldsInfo.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The card of an analytic record as the pick list calls it: a new record
// (Id 0), a copy of record SourceId, or record Id edited; the record's id
// when it was saved, 0 when the card was cancelled. The module that owns
// the analytic card installs it; without it Insert, Copy and Edit stay
// hidden in the list.
using TCommonSprCardHook = std::function<int(int IdTypeSpr, int Id, int SourceId)>;
TCommonSprCardHook& CommonSprCardHook();

class TShopCommonSprForm : public TFormSprList {
public:
    explicit TShopCommonSprForm(qx::ui::Component* owner = nullptr);
    ~TShopCommonSprForm() override;
    std::string className() const override { return "TShopCommonSprForm"; }

    // ---- set by the opener ----------------------------------------------------------------
    std::string FieldId = "Id";
    std::string FieldIns;
    // The panels give "COMMONSPR_", the id-list grid "CommonSpr_"; the
    // statement's own prefix is "CommonSpr_" and field names compare
    // without regard to case.
    std::string AliasPrefix = "CommonSpr_";
    bool ShowClosedRecord = false;
    // 0 no saldo column, 1 CurrentSaldo, 2 CurrentSaldoV.
    int SaldoKind = 0;
    std::string UserDefaultOrder;
    qx::db::DataSet* CurrentRecord = nullptr;
    qx::ui::NotifyEvent OnPreview;

    int IdTypeSpr() const { return idTypeSpr_; }
    // Binds the list to a reference; the same id does nothing.
    void SetIdTypeSpr(int Id);
    const std::string& AddFilterText() const { return addFilterText_; }
    // Only stores the text; it counts from the next statement build.
    void SetAddFilterText(const std::string& Text) { addFilterText_ = Text; }

    // ---- kept by the list -------------------------------------------------------------------
    std::string SearchText;
    int ColumnsBuiltFor() const { return columnsBuiltFor_; }
    bool HasYesNoFields = false;
    TUserFieldStrings SelectList, DependentFields, NumberFormats, YesNoFields, ListFields, ListValues, RefLinks,
        SqlTypes, AdditionTables, LookupAliases;
    TcsQuery* ListQuery() const { return listQuery_.get(); }

    qx::ui::ModalResult Execute() override;
    void BuildQuery();
    void MakeColumns();

    void SearchChanged(qx::ui::Component* Sender);
    void ContextChanged();
    // The commands; a locked button only answers with a refusal.
    void PrintClick();
    void InsertClick();
    void CopyClick();
    void EditClick();
    void DeleteClick();
    // Locks of the command buttons (locked buttons stay visible).
    bool Locked(int Button) const;

private:
    void openQuery();
    void refreshAt(int Id);
    void afterOpen();
    int currentInt(std::string_view Field) const;
    bool refused(int Button) const;

    int idTypeSpr_ = 0;
    int columnsBuiltFor_ = -1;
    std::string addFilterText_;
    std::unique_ptr<TcsQuery> listQuery_;
    std::vector<int> locked_;
    // Upper-cased fields of the time columns (time of day shown only).
    std::set<std::string> timeColumns_;
};
