#pragma once

// The several-codes panel: the user chooses several records of one table.
// A read-only edit shows the names of the chosen records joined by ", ", its
// button clears the choice, and the choose button (or F2) opens the list
// window in marking mode. The chosen ids are kept as a comma list that forms
// store in text columns and use in conditions.
//
//   auto* p = card->add<TcsPanelFewCode>("pfcGroups");
//   p->TableName = "Groups"; p->SetFieldCode("Code"); p->SetFieldName("Name");
//   p->SetIdList("5,7");            // shows "Молоко, Хлеб"
//   field.setAsString(p->GetIdList());   // ",5,7,"
//
// Ids reach SQL only as parsed integers in a bound parameter, the typed
// search only as a bound LIKE pattern; table and field names are checked
// against the catalogue.
//
// The other way of choosing several ids, `ChooseCheckedIds`, can show a
// check tree over a parent-linked table in `TfrmCheckedList`
// (`ShowCheckedListWindow`).

#include "platform/db/DataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/IdListField.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/SprControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TcsQuery;
class TcsTable;
class TcsDbTreeView;

class TcsPanelFewCode : public TcsCustomPanel {
public:
    using TDataSetNotifyEvent = std::function<void(qx::db::DataSet* DataSet)>;

    explicit TcsPanelFewCode(qx::ui::Component* owner = nullptr);
    ~TcsPanelFewCode() override;
    std::string className() const override { return "TcsPanelFewCode"; }

    // ---- properties -------------------------------------------------------------------
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    const std::string& FieldCode() const { return fieldCode_; }
    void SetFieldCode(const std::string& Value) { fieldCode_ = Value; }
    // "Id" while not set; stored upper-cased.
    std::string GetFieldId() const { return fieldId_.empty() ? std::string("Id") : fieldId_; }
    void SetFieldId(const std::string& Value);
    // The grid's mark field; the key field while not set.
    std::string GetFieldIns() const { return fieldIns_.empty() ? GetFieldId() : fieldIns_; }
    void SetFieldIns(const std::string& Value) { fieldIns_ = Value; }
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& Value) { fieldName_ = Value; }
    TcsTable* Table() const { return table_; }
    virtual void SetTable(TcsTable* Value) { table_ = Value; }
    const std::string& FilterText() const { return filterText_; }
    void SetFilterText(const std::string& Value);

    qx::ui::NotifyEvent BeforeButtonClick, AfterUserSetCode;
    TDataSetNotifyEvent AfterDataSetOpen;
    TcsTypeDataset TypeDataset = csQuery;
    std::string DatabaseName = MainConnectionName;
    std::string TableName;
    std::string DefaultOrder;
    int CountSymbolInSearch = 8;
    bool CanBeEdited = false;
    bool DoUpperSearch = false;
    bool InSetup = false;
    // The list's navigator buttons offered with CanBeEdited.
    bool CanDelete = true, CanEdit = true, CanInsert = true;
    // Whether the choice builds the list's columns.
    bool BuildColumns = true;
    qx::ui::NotifyEvent OnListDelete;
    std::function<void(TFormSprList* List)> OnListCreated;

    // ---- the ids -----------------------------------------------------------------------
    // ",5,7," (a comma before the first id and after every id); empty when
    // nothing is chosen.
    std::string GetIdList();
    // Keeps the entries that are integers above 0 and found (under the
    // filter), in the given order.
    void SetIdList(const std::string& List);
    // The chosen ids as numbers.
    std::vector<int> Ids() const;

    // ---- operations descendants change ---------------------------------------------------
    virtual void InitQuery(const std::string& OrderField, const std::string& SearchText);
    virtual void ChooseDialog();
    virtual void ClearValue();
    virtual void AfterListSetup() {}
    virtual void PrepareDataSet();
    virtual void ExtraHook(int, int, const std::string&) {}
    void SetFocus();

    // The list statement's search pattern (empty when it has no search).
    const std::string& SearchPattern() const { return searchPattern_; }
    TcsQuery* ListQuery() const { return listQuery_.get(); }
    TFormSprList* List() const { return list_.get(); }
    qx::ui::ButtonEdit* Edit() const { return edit_; }
    qx::ui::Button* ChooseButton() const { return button_; }
    std::vector<std::string> DiagnosticLines() const;
    void EditKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void Layout();

protected:
    qx::ui::Component* ownerForChildren() override { return this; }

private:
    std::string currentOrder() const;
    bool findRecord(int Id, std::string& Name);
    void runChoice();

    qx::ui::ButtonEdit* edit_ = nullptr;
    qx::ui::Button* button_ = nullptr;
    std::unique_ptr<TFormSprList> list_;
    std::unique_ptr<TcsQuery> listQuery_, recordQuery_;
    TcsTable* table_ = nullptr;
    bool enabled_ = true, readOnly_ = false;
    std::string idList_, fieldCode_, fieldId_, fieldIns_, fieldName_, filterText_;
    std::string searchText_, searchPattern_;
};

// The list window in marking mode over fixed texts (numbered from 1): the
// numbers of Selected start marked; OK answers the marked numbers in order
// (the current row when none is marked). InstallFewCodeListChooser makes it
// the choice of the fixed-list panels (TcsPanelFewCodeFromList).
bool ChooseFromTextList(const std::string& Caption, const std::vector<std::string>& Items, std::vector<int>& Selected);
void InstallFewCodeListChooser();

// The check-tree window of ChooseCheckedIds: a tree over Request.TableName
// (key IdField, caption NameField, parent ParentField, under Filter) with the
// ids of Request.CheckedIds ticked. OK answers true and the ticked ids
// ("5,7"); Cancel answers false and leaves Result alone.
bool ShowCheckedListWindow(const CheckedIdsRequest& Request, std::string& Result);
class TfrmCheckedList : public TFormKart {
public:
    explicit TfrmCheckedList(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCheckedList"; }
    TcsDbTreeView* DbCheckTree = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
};
