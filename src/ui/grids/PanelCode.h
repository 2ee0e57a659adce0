#pragma once

// The older code-entry panels over a local table the host supplies: the
// user types a code (found with the table's index and FindKey) or presses F2
// and picks the row from the list window. `TPanelCode2` keeps to the rows
// of one group (FieldCode1 = Code1).
//
//   TPanelCode* p = form->add<TPanelCode>("pcUnit");
//   p->SetTable(&units); p->SetFieldCode("CODE"); p->SetFieldName("NAME");
//   p->SetCodeText("12");            // looks the code up
//   int id = p->GetIdValue();        // 0 blank, -1 not found

#include "core/data/csTable.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"

#include <functional>
#include <string>

class TPanelCode : public qx::ui::Panel {
public:
    explicit TPanelCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TPanelCode"; }

    int CodeLength() const { return codeLength_; }
    void SetCodeLength(int Value);
    std::string CodeText() const { return codeEdit_->text(); }
    // Takes the text (cut to CodeLength) and looks it up, also when it did not change.
    void SetCodeText(std::string Value);
    const std::string& FieldCode() const { return fieldCode_; }
    void SetFieldCode(std::string Value);
    std::string FieldId() const { return fieldId_.empty() ? "Id" : fieldId_; }
    void SetFieldId(std::string Value) { fieldId_ = std::move(Value); }
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(std::string Value);
    TcsTable* Table() const { return table_; }
    virtual void SetTable(TcsTable* Value) { table_ = Value; }
    qx::ui::NotifyEvent BeforeButtonClick, AfterUserSetCode;
    std::function<void(TFormSprList*)> OnListFormCreated;

    // 0 for a blank code, the key of the typed code's row, -1 when none has it.
    int GetIdValue();

    virtual void ApplyCode();
    // Called just before the list opens.
    virtual void ListHook() {}
    virtual void ClearValue();
    // The list button and F2: choose the row in the list window.
    virtual void ButtonClick();

    TcsEdit* CodeEdit() const { return codeEdit_; }
    qx::ui::Edit* NameEdit() const { return nameEdit_; }
    qx::ui::Button* ListButton() const { return listButton_; }
    qx::ui::Button* ClearButton() const { return clearButton_; }
    TFormSprList* ListForm() const { return listForm_.get(); }

    static constexpr const char* NoValue = "(значение не определено)";

protected:
    void resized() override;
    // Shows the row's name, or no value.
    void showFound(bool Found);
    void layOut();

    TcsEdit* codeEdit_ = nullptr;
    qx::ui::Edit* nameEdit_ = nullptr;
    qx::ui::Button* listButton_ = nullptr;
    qx::ui::Panel* clearPanel_ = nullptr;
    qx::ui::Button* clearButton_ = nullptr;
    qx::ui::Watch<TFormSprList> listForm_;
    TcsTable* table_ = nullptr;
    int codeLength_ = 0;
    std::string fieldCode_, fieldId_, fieldName_;
};

class TPanelCode2 : public TPanelCode {
public:
    explicit TPanelCode2(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TPanelCode2"; }

    std::string FieldCode1;  // the group field, first field of the table's index
    std::string Code1;       // the group value

    // Keeps the table to the group's rows.
    virtual void TableAfterOpen();
    // Orders the table by the fields and keeps it to the group's rows.
    void SetIndex(const std::string& IndexFields);
    void ApplyCode() override;
    void ButtonClick() override;
};
