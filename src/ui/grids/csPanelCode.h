#pragma once

// The code-entry panel: the user types the code of a reference record (or
// picks it from the list) and the panel shows its name and keeps its id
// (IdValue), which the host form reads. Three queries over the enterprise
// database: the list (all records with the filter, the search text and the
// order), one record by code and one record by id.
//
//   auto* p = form->add<TcsPanelCode>("pcLabel");
//   p->DatabaseName = "RADerovi"; p->TableName = "Label";
//   p->SetFieldCode("Code"); p->SetFieldName("Name");
//   p->SetCodeText("105");          // looks the code up
//   int id = p->IdValue();

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"
#include "platform/ui/StdControls.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/TypeDataset.h"

#include <memory>
#include <string>


// Switches of every code panel (set at start-up).
extern bool GlobalUpperSearch;
extern bool ShowClosedAttrRecords;

class TcsPanelCode : public TcsCustomPanel {
public:
    explicit TcsPanelCode(qx::ui::Component* owner = nullptr);
    ~TcsPanelCode() override;
    std::string className() const override { return "TcsPanelCode"; }

    // ---- properties -------------------------------------------------------------------
    bool isSimpleCode = false;
    qx::ui::NotifyEvent AfterUserSetCode, BeforeUserSetCode, BeforeButtonClick;
    int CodeLength() const { return codeLength_; }
    void SetCodeLength(int Value);
    std::string CodeText() const;
    void SetCodeText(std::string Value);
    std::string EditCodeText() const;
    void SetEditCodeText(const std::string& Value);
    std::string EditNameText() const;
    void SetEditNameText(const std::string& Value);
    int CountSymbolInSearch = 8;
    std::string DatabaseName = MainConnectionName;
    std::string UserDefaultOrder;
    std::string DefaultOrder;
    bool DoUpperSearch = false;
    const std::string& FieldCode() const { return fieldCode_; }
    void SetFieldCode(std::string_view Value);
    std::string FieldId() const { return fieldId_.empty() ? "Id" : fieldId_; }
    void SetFieldId(std::string Value) { fieldId_ = std::move(Value); }
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(std::string_view Value);
    const std::string& FilterText() const { return filterText_; }
    void SetFilterText(const std::string& Value);
    const std::string& FilterTextOneRecord() const { return filterTextOneRecord_; }
    void SetFilterTextOneRecord(const std::string& Value);
    std::string TableName;
    TcsTypeDataset TypeDataset = csQuery;
    bool InSetup = false;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // Given to the list query as its AfterOpen handler and fired once more
    // with the list's dataset when the list has been opened for choosing.
    qx::db::DataSet::Event OnListAfterOpen;
    // Fired with the new list window right after the panel created it.
    std::function<void(TFormSprList*)> OnListFormCreated;
    // When set, the list button opens this pick list instead of the panel's
    // own list (after BeforeButtonClick); false hands back to the own list.
    std::function<bool(TcsPanelCode& Panel)> OpenPickList;

    int IdValue() const { return idValue_; }
    int GetIdValue() const { return idValue_; }
    void SetCodeSQL(std::string Text) { codeSql_ = std::move(Text); }
    void SetIdSQL(std::string Text) { idSql_ = std::move(Text); }

    // ---- operations descendants change -------------------------------------------------
    virtual void SetIdValue(int Id);
    virtual void UserSetCode();
    virtual void AfterSetCodeQuery();
    virtual void ClearClick();
    // Opens the list window (F2, the list button) and takes the chosen record.
    virtual void OnButtonClick();
    // Called just before the list window opens; descendants set filters or columns here.
    virtual void ButtonClick() {}
    virtual void PrepareQueries();
    // Builds the list statement; the search text is a bound parameter.
    virtual void InitQuery(const std::string& SortField, const std::string& SearchText);
    virtual void InitLookupQueries(bool ForCode);
    // The list window's search text changed.
    virtual void SearchTextChanged(qx::ui::Component* Sender);
    void ContextSearchChanged(qx::ui::Component* Sender);
    // The list grid's OnSort: the list statement is rebuilt with the new order.
    void ListSort(qx::db::Field* Field, const std::string& OldSQL, std::string& NewSQL, bool& AllowSort);
    TFormSprList* CreateListForm();
    TFormSprList* ListForm() const { return listForm_.get(); }
    void UpdateHint();

    void ShowRecord();
    void RefreshRecord();
    // The record query on the chosen record (opened when needed).
    TcsQuery* GetSelectedRecord();
    TcsQuery* GetSelectedQuery() { return GetSelectedRecord(); }
    TcsQuery* ListQuery() const { return listQuery_.get(); }
    TcsQuery* CodeQuery() const { return codeQuery_.get(); }
    TcsQuery* RecordQuery() const { return recordQuery_.get(); }
    // What the code edit's Ctrl+Shift+Q shows.
    std::vector<std::string> DiagnosticLines() const;

    TcsTextEdit* CodeEdit() const { return codeEdit_; }
    TcsButtonEdit* NameEdit() const { return nameEdit_; }
    qx::ui::Button* ListButton() const { return listButton_; }

    // The text of a panel without a record.
    static constexpr const char* NoValue = "(значение не определено)";

protected:
    void resized() override;
    // The code edit, the name edit and the list button side by side in the
    // panel's width.
    void layoutParts();
    // Gives the list query a statement built by a descendant; a list that
    // already holds it keeps it (and reads again when a value changed).
    void SetListStatement(const std::string& Sql, const TSqlParamValues& Params);

private:
    std::string listSortField() const;
    std::string listSearchText() const;
    void codeExit();
    void codeKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift);
    void setLookupSql(std::unique_ptr<TcsQuery>& q, const std::string& sql, bool forCode);

    TcsTextEdit* codeEdit_ = nullptr;
    TcsButtonEdit* nameEdit_ = nullptr;
    qx::ui::Button* listButton_ = nullptr;
    std::unique_ptr<TcsQuery> listQuery_, codeQuery_, recordQuery_;
    qx::ui::Watch<TFormSprList> listForm_;
    bool enabled_ = true;
    int codeLength_ = 0;
    int idValue_ = 0;
    std::string fieldCode_, fieldId_, fieldName_, filterText_, filterTextOneRecord_;
    std::string codeSql_, idSql_;
    std::string lastCode_, lastName_;
};
