#pragma once

// `TfrmDefineSprFieldsKart`, "Настройка полей справочника": the card on
// which the administrator defines one user-defined field of a definition
// (one row of DefineSprFields) of any host kind. The designer sets the
// inputs and the row's values, shows the card, and reloads its list when
// the card was closed with OK. The card adapts its controls to the field
// type, offers the columns of the value table, checks the definition and
// writes the row with bound statements.

#include "core/data/Variant.h"
#include "platform/db/Value.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/StdControls.h"
#include "ui/base/FormKart.h"

#include <map>
#include <string>
#include <vector>

class TShop;
class TqxCombobox;

class TfrmDefineSprFieldsKart : public TFormKart {
public:
    explicit TfrmDefineSprFieldsKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDefineSprFieldsKart"; }

    TShop* Shop = nullptr;  // MainShop when none

    // Inputs set before each showing.
    std::string HostKind;         // "COMMONSPR", "USERREPORT", "MAIN", "LABEL", "LABELBYBATCH", "ANYTABLE"
    std::string DefinitionTable;  // the definitions table of the host kind
    int IdTypeSpr = 0;
    std::string NamePrefix;       // alias or table name of a user-defined table, else the kind
    int PageCount = 0;
    std::string HostTableName;    // TableName of a user-defined table's definition
    bool HostUsesPacketInput = false;
    std::vector<std::string> KnownNames;  // the definition's vocabulary for the syntax check

    // The edited row: column (upper case) -> value; Inserting when the row
    // is not in the database yet (its Id is given).
    std::map<std::string, qx::db::Value> Row;
    bool Inserting = false;
    // The table holding the host's values (the user-defined table's, or the kind).
    std::string ValueTable;

    // Loads Row from the database (an existing field).
    bool LoadRow(int IdField);

    qx::ui::PageControl* pgc = nullptr;
    qx::ui::Edit* edtNomer = nullptr;
    qx::ui::ComboBox* cmbFieldName = nullptr;
    qx::ui::ComboBox* cmbAdditionTableName = nullptr;
    qx::ui::CheckBox* chbIsVirtual = nullptr;
    qx::ui::Edit* edtFieldNote = nullptr;
    qx::ui::Edit* edtFieldHint = nullptr;
    TqxCombobox* cmbFieldType = nullptr;
    qx::ui::Edit* edtFieldLength = nullptr;
    qx::ui::ComboBox* cmbTypeLetter = nullptr;
    qx::ui::Memo* memoListValues = nullptr;
    qx::ui::ComboBox* cmbTypeSpr = nullptr;
    qx::ui::ComboBox* cmbSpr = nullptr;
    qx::ui::ComboBox* cmbParentFieldSpr = nullptr;
    qx::ui::ComboBox* cmbRelationFieldForParent = nullptr;
    qx::ui::Label* lblParentFieldSpr = nullptr;
    qx::ui::Label* lblRelationFieldForParent = nullptr;
    qx::ui::Edit* edtDefaultValue = nullptr;
    qx::ui::Label* lblDefaultValue = nullptr;
    qx::ui::ComboBox* cmbIsFormula = nullptr;
    qx::ui::CheckBox* chbIs_Always = nullptr;
    qx::ui::CheckBox* chbShowInReestr = nullptr;
    qx::ui::CheckBox* chbShowInPI = nullptr;
    qx::ui::CheckBox* chbIsUnique = nullptr;
    qx::ui::Edit* edtWidthInReestr = nullptr;
    qx::ui::ComboBox* cmbShowSummary = nullptr;
    qx::ui::CheckBox* chbIsVisible = nullptr;
    qx::ui::ComboBox* cmbPageNumber = nullptr;
    qx::ui::Label* lblPageNumber = nullptr;
    qx::ui::Memo* memoScript = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;

    // Loads the controls from Row (the showing of the card).
    void FormShow();
    // Visibility of the controls from the type, the host and its table.
    void RefreshForm();
    void cmbTypeSprChange();
    // The checks; writes the row and closes with OK when all pass (false:
    // the card stays open with the focus on the control named).
    bool BtnOk1Click();
    // "Добавить новую страницу на диалоговую форму?": one more page on the
    // host's card, written at once.
    bool AddNewPage();

    bool IsReportParameters() const;
    int FieldType() const;
    // The ids behind the reference list's items.
    std::vector<int> SprIds;

private:
    TShop& shop() const;
    qx::db::Value rowValue(const std::string& Column) const;
    std::string rowText(const std::string& Column) const;
    int rowInt(const std::string& Column) const;
    void fillFieldNames();
    void fillLists();
    bool listsFilled_ = false;
};

// The warning the card gives after writing a field whose column exists
// with another kind of data; empty when the column fits or is missing.
std::string FieldColumnTypeWarning(TShop& Shop, const std::string& Table, const std::string& FieldName, int FieldType,
                                   const std::string& FieldLength);
