/*
 * Runs the card that edits one row of DefineSprFields. LoadRow reads the row into the Row map,
 * FormShow fills the controls from it, and BtnOk1Click checks the input, writes it and copies it
 * back into Row. In between, RefreshForm decides from the field type, the host and the ticks which
 * controls are shown, and refills the parent and relation lists once listsFilled_ has been
 * cleared. Visibility is more than looks here: the save step stores several hidden controls as
 * empty. The position in the type list is itself the stored type code.
 */
#include "references/DesignerFieldCard.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csControlsFromBase.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/NameValue.h"
#include "platform/ui/HelpContext.h"
#include "references/DesignerDefinitions.h"
#include "references/DesignerFields.h"
#include "trade/core/Shop.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/csMaskEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>

using namespace qx::ui;

namespace {

bool oneOf(int T, std::initializer_list<int> Set) { return std::find(Set.begin(), Set.end(), T) != Set.end(); }

// The position is the reference kind stored in FieldSpr before the comma. The queries in
// cmbTypeSprChange and the host names in fillLists follow the same order, so an entry cannot be
// moved in one place alone.
const std::vector<std::string>& sprKindCaptions() {
    static const std::vector<std::string> captions = {"Справочник атрибутов", "Аналитический справочник",
                                                      "Представление", "Дополнительный справочник",
                                                      "Номенклатурный справочник"};
    return captions;
}

// A column of a table with the engine's kind of data.
struct ColumnKind {
    std::string Name;
    int Type = 0;   // RDB$FIELD_TYPE
    int Scale = 0;
    int SubType = 0;
    // The engine's codes are 7 SMALLINT, 8 INTEGER, 16 BIGINT, 10 FLOAT and 27 DOUBLE PRECISION.
    bool numeric() const { return Type == 7 || Type == 8 || Type == 16 || Type == 10 || Type == 27; }
    // 14 is CHAR and 37 is VARCHAR.
    bool text() const { return Type == 14 || Type == 37; }
    // NUMERIC and DECIMAL columns are kept as integers with a negative scale. A NUMERIC(9, 2) has
    // type 8 and scale -2, so it counts both as numeric and as able to hold a fraction.
    bool floating() const { return Type == 10 || Type == 27 || ((Type == 7 || Type == 8 || Type == 16) && Scale < 0); }
    // 12 is DATE, 13 is TIME and 35 is TIMESTAMP.
    bool date() const { return Type == 12 || Type == 13 || Type == 35; }
    bool blob() const { return Type == 261; }
};

// Reads the columns of a table from the system tables, in table order. A blank or unknown name
// gives an empty list rather than an error.
std::vector<ColumnKind> columnKinds(TShop& Shop, const std::string& Table) {
    std::vector<ColumnKind> out;
    if (Trim(Table).empty()) return out;
    // The engine keeps unquoted names in upper case and pads them with blanks, hence the
    // upper-cased parameter and the TRIM.
    const TSelectedRows rows = SelectRows(
        Shop.Connection().Name(),
        "SELECT TRIM(rf.RDB$FIELD_NAME) AS Name, f.RDB$FIELD_TYPE AS FieldType, f.RDB$FIELD_SCALE AS FieldScale, "
        "f.RDB$FIELD_SUB_TYPE AS SubType FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
        "rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = :TableName ORDER BY rf.RDB$FIELD_POSITION",
        {{"TableName", qx::db::Value(UpperCaseRus(Trim(Table)))}});
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        // NULL reads as 0, which for the scale means a whole number.
        auto num = [&](const char* c) {
            const qx::db::Value& v = rows.Field(r, c);
            return v.isNull() ? 0 : int(v.asInt64());
        };
        out.push_back({Trim(rows.Field(r, "NAME").asString()), num("FIELDTYPE"), num("FIELDSCALE"), num("SUBTYPE")});
    }
    return out;
}

// Serves the pairs of key columns in fillLists. An empty Except leaves nothing out.
std::vector<std::string> numericColumns(TShop& Shop, const std::string& Table, const std::string& Except) {
    std::vector<std::string> out;
    for (const ColumnKind& c : columnKinds(Shop, Table))
        if (c.numeric() && UpperCaseRus(c.Name) != UpperCaseRus(Except)) out.push_back(c.Name);
    return out;
}

// Takes the first column of the result, trims it, puts it in upper case and drops blank names.
// Callers can therefore compare the names directly with an upper-cased one.
std::vector<std::string> fieldNamesOf(TShop& Shop, const std::string& Sql, const TSqlParamValues& Params) {
    std::vector<std::string> out;
    const TSelectedRows rows = SelectRows(Shop.Connection().Name(), Sql, Params);
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const qx::db::Value& v = rows.Rows[r][0];
        const std::string name = v.isNull() ? std::string() : UpperCaseRus(Trim(v.asString()));
        if (!name.empty()) out.push_back(name);
    }
    return out;
}

// Accepts null because the labels are looked up by name, and a lookup may find nothing.
void showIf(Control* C, bool Visible) {
    if (C) C->setVisible(Visible);
}

// A check box that is hidden counts as not ticked.
void hideUnchecked(CheckBox* C, bool Visible) {
    C->setVisible(Visible);
    // The tick is lost for good: showing the box again does not bring it back.
    if (!Visible) C->setChecked(false);
}

// The fields of DefineSprFields the card writes, with the table's own columns
// checked once (ShowSummary is optional).
const std::vector<std::string>& writtenColumns() {
    // These names are the keys that BtnOk1Click fills. A column is written when it has a value
    // there and exists in the table, so a new field of the card needs an entry in both places.
    // Status and FieldKind are not listed, and an update leaves them alone.
    static const std::vector<std::string> columns = {
        "NOMER",        "FIELDNAME",      "FIELDNOTE",    "FIELDHINT",   "FIELDTYPE",        "FIELDLENGTH",
        "TYPELETTER",   "LISTVALUES",     "FIELDSPR",     "PARENTFIELDSPR", "RELATIONFIELDFORPARENT",
        "DEFAULTVALUE", "ISFORMULA",      "IS_ALWAYS",    "SHOWINREESTR", "SHOWINPI",         "ISUNIQUE",
        "WIDTHINREESTR", "SHOWSUMMARY",   "ISVISIBLE",    "PAGENUMBER",  "ISVIRTUAL",        "ADDITIONTABLENAME",
        "ONCHANGESCRIPT"};
    return columns;
}

// A length with at most two decimals, without trailing zeros ("10", "15.2").
std::string numberText(double Number) {
    // 10 becomes "10.00", then "10." and "10"; 15.2 becomes "15.20" and "15.2". The point always
    // present in the text stops the stripping of zeros, so the string cannot run empty.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", Number);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// Blanks count as text here, so the callers trim first where a blank input should be stored as
// NULL.
qx::db::Value textOrNull(const std::string& Text) { return Text.empty() ? qx::db::Value::null() : qx::db::Value(Text); }

} // namespace

// Creates the controls and connects their events. Lists that come from the database, and the
// values themselves, wait for FormShow. Several handlers clear listsFilled_ before they refresh;
// leaving that out would keep the lists of the previous choice.
TfrmDefineSprFieldsKart::TfrmDefineSprFieldsKart(Component* owner) : TFormKart(owner) {
    setName("frmDefineSprFieldsKart");
    setCaption("Настройка полей справочника");
    // High enough for the last row of the page above the hint bar and the buttons.
    setClientSize(560, 640);
    setHelpContext(*this, 3);
    SetShowHintBar(true);

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 600, 560, 40);
    bottom->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(360, 8, 90, 25);
    // The card closes with OK only when every check passed.
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    OkButton = BtnOk1;
    auto* cancel = bottom->add<Button>("BtnCancel1");
    cancel->setCaption("Отмена");
    cancel->setBounds(460, 8, 90, 25);
    // Cancel has no handler of its own. The edited values reach the table in BtnOk1Click alone, so
    // closing this way writes no field row.
    cancel->setModalResult(mr::Cancel);

    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Client);
    TabSheet* main = pgc->addPage("pgMain", "Описание");
    TabSheet* script = pgc->addPage("pgScript", "Скрипт на изменение");

    int y = 8;
    auto label = [&](const char* name, const char* caption, int top) {
        auto* l = main->add<Label>(name);
        l->setCaption(caption);
        l->setBounds(8, top + 4, 200, 16);
        return l;
    };
    // Returns the top of the current row and moves y on to the next one: the first calls give 8,
    // 34 and 60. A taller control passes its height, as the list memo does with 60.
    auto row = [&](int height = 26) {
        const int top = y;
        y += height;
        return top;
    };
    int top = row();
    label("lblNomer", "Порядковый номер", top);
    edtNomer = main->add<Edit>("edtNomer");
    edtNomer->setBounds(210, top, 80, 22);
    top = row();
    label("lblFieldName", "Название поля", top);
    cmbFieldName = main->add<ComboBox>("cmbFieldName");
    cmbFieldName->setBounds(210, top, 200, 22);
    cmbFieldName->setCharCase(CharCase::Upper);
    top = row();
    label("lblAdditionTableName", "В таблице", top);
    cmbAdditionTableName = main->add<ComboBox>("cmbAdditionTableName");
    cmbAdditionTableName->setBounds(210, top, 200, 22);
    cmbAdditionTableName->setCharCase(CharCase::Upper);
    chbIsVirtual = main->add<CheckBox>("chbIsVirtual");
    chbIsVirtual->setCaption("Виртуальное поле");
    chbIsVirtual->setHint(
        "Виртуальное поле - не записывает данные в БД (не требует наличия поля в указанной таблице)");
    chbIsVirtual->setBounds(420, top, 130, 20);
    chbIsVirtual->OnClick = [this](Component*) {
        cmbAdditionTableName->setVisible(!chbIsVirtual->checked() && FieldType() != 12 && !IsReportParameters());
        RefreshForm();
    };
    top = row();
    label("lblFieldNote", "Подпись", top);
    edtFieldNote = main->add<Edit>("edtFieldNote");
    edtFieldNote->setBounds(210, top, 330, 22);
    top = row();
    label("lblFieldHint", "Подсказка", top);
    edtFieldHint = main->add<Edit>("edtFieldHint");
    edtFieldHint->setBounds(210, top, 330, 22);
    top = row();
    label("lblFieldType", "Тип поля", top);
    cmbFieldType = main->add<TqxCombobox>("cmbFieldType");
    cmbFieldType->setStyle(ComboBox::Style::DropDownList);
    cmbFieldType->setBounds(210, top, 250, 22);
    cmbFieldType->OnChange = [this](Component*) {
        // Type 18 fills the parent and relation lists by other queries than a reference type does,
        // so a new type makes the old lists stale.
        listsFilled_ = false;
        RefreshForm();
    };
    // On leaving the box, type 12 is checked against the reference kind; cmbTypeSprChange sets the
    // one kind it allows and says so.
    cmbFieldType->OnExit = [this](Component*) {
        if (FieldType() == 12) cmbTypeSprChange();
    };
    top = row();
    label("lblFieldLength", "Длина поля", top);
    edtFieldLength = main->add<Edit>("edtFieldLength");
    edtFieldLength->setBounds(210, top, 80, 22);
    cmbTypeLetter = main->add<ComboBox>("cmbTypeLetter");
    cmbTypeLetter->setStyle(ComboBox::Style::DropDownList);
    // The position, 0 to 3, is what TypeLetter stores.
    cmbTypeLetter->setItems({"", "UPPER", "lower", "Pretty"});
    cmbTypeLetter->setBounds(300, top, 100, 22);
    top = row(60);
    label("lblListValues", "Элементы списка", top);
    memoListValues = main->add<Memo>("memoListValues");
    memoListValues->setBounds(210, top, 330, 56);
    top = row();
    label("lblTypeSpr", "Тип справочника", top);
    cmbTypeSpr = main->add<ComboBox>("cmbTypeSpr");
    cmbTypeSpr->setStyle(ComboBox::Style::DropDownList);
    cmbTypeSpr->setItems(sprKindCaptions());
    cmbTypeSpr->setBounds(210, top, 200, 22);
    cmbTypeSpr->OnChange = [this](Component*) {
        listsFilled_ = false;
        cmbTypeSprChange();
    };
    cmbTypeSpr->OnExit = [this](Component*) { cmbTypeSprChange(); };
    top = row();
    label("lblSpr", "Справочник", top);
    cmbSpr = main->add<ComboBox>("cmbSpr");
    cmbSpr->setStyle(ComboBox::Style::DropDownList);
    cmbSpr->setBounds(210, top, 330, 22);
    cmbSpr->OnChange = [this](Component*) {
        // With reference kind 3 the relation list shows the columns of the table chosen here.
        listsFilled_ = false;
        RefreshForm();
    };
    top = row();
    lblParentFieldSpr = label("lblParentFieldSpr", "<Родительское> поле", top);
    cmbParentFieldSpr = main->add<ComboBox>("cmbParentFieldSpr");
    cmbParentFieldSpr->setBounds(210, top, 200, 22);
    cmbParentFieldSpr->OnChange = [this](Component*) {
        // For type 18 the relation list depends on the base field named in this box. With other
        // types the parent does not affect the lists, so no refill is needed.
        if (FieldType() == 18) {
            listsFilled_ = false;
            RefreshForm();
        }
    };
    top = row();
    lblRelationFieldForParent = label("lblRelationFieldForParent", "Поле для связи", top);
    cmbRelationFieldForParent = main->add<ComboBox>("cmbRelationFieldForParent");
    cmbRelationFieldForParent->setBounds(210, top, 200, 22);
    top = row();
    lblDefaultValue = label("lblDefaultValue", "Значение по умолчанию", top);
    edtDefaultValue = main->add<Edit>("edtDefaultValue");
    edtDefaultValue->setBounds(210, top, 330, 22);
    top = row();
    cmbIsFormula = main->add<ComboBox>("cmbIsFormula");
    cmbIsFormula->setStyle(ComboBox::Style::DropDownList);
    cmbIsFormula->setItems({"", "Подстановка значений", "Вычисляется по формуле"});
    cmbIsFormula->setBounds(210, top, 250, 22);
    // Row follows this box at once, but the save step reads the box itself.
    cmbIsFormula->OnChange = [this](Component*) { Row["ISFORMULA"] = qx::db::Value(std::max(0, cmbIsFormula->itemIndex())); };
    top = row();
    chbIs_Always = main->add<CheckBox>("chbIs_Always");
    chbIs_Always->setCaption("Обязательно к заполнению");
    chbIs_Always->setBounds(8, top, 250, 20);
    chbIsUnique = main->add<CheckBox>("chbIsUnique");
    chbIsUnique->setCaption("Уникальное значение (если заполнено)");
    chbIsUnique->setBounds(270, top, 270, 20);
    top = row();
    chbShowInReestr = main->add<CheckBox>("chbShowInReestr");
    chbShowInReestr->setCaption("Показывать в реестре");
    chbShowInReestr->setBounds(8, top, 200, 20);
    chbShowInReestr->OnClick = [this](Component*) { RefreshForm(); };
    chbShowInPI = main->add<CheckBox>("chbShowInPI");
    chbShowInPI->setCaption("В пакетном вводе");
    chbShowInPI->setBounds(270, top, 200, 20);
    chbShowInPI->OnClick = [this](Component*) { RefreshForm(); };
    top = row();
    label("lblWidthInReestr", "Ширина колонки", top);
    edtWidthInReestr = main->add<Edit>("edtWidthInReestr");
    edtWidthInReestr->setBounds(210, top, 80, 22);
    top = row();
    label("lblShowSummary", "Показывать итоги в реестре", top);
    cmbShowSummary = main->add<ComboBox>("cmbShowSummary");
    cmbShowSummary->setStyle(ComboBox::Style::DropDownList);
    // The position, 0 to 4, is the value stored in ShowSummary.
    cmbShowSummary->setItems({"Не выводить итоги", "Итоги в заголовке группы", "Итоги в подвале группы",
                              "Итоги в заголовке и в подвале группы", "Итоги в подвале"});
    cmbShowSummary->setBounds(210, top, 280, 22);
    top = row();
    chbIsVisible = main->add<CheckBox>("chbIsVisible");
    chbIsVisible->setCaption("Показывать в карточке редактирования");
    chbIsVisible->setBounds(8, top, 280, 20);
    chbIsVisible->OnClick = [this](Component*) { RefreshForm(); };
    top = row();
    lblPageNumber = label("lblPageNumber", "Показывать на странице:", top);
    cmbPageNumber = main->add<ComboBox>("cmbPageNumber");
    cmbPageNumber->setStyle(ComboBox::Style::DropDownList);
    cmbPageNumber->setBounds(210, top, 150, 22);

    auto* panel = script->add<TcsPanelMemoFormula>("pnlScript");
    panel->setAlign(Align::Client);
    panel->SetReadOnly(false);
    memoScript = panel->Memo;
    memoScript->setName("memoScript");

    // The position of a name is the type code, so the list must keep its order and its length.
    std::vector<std::string> types = FieldTypeNames();
    cmbFieldType->setItems(types);
    cmbFieldType->Loaded();
    // Types 16 and 17 are disabled rather than removed: without their entries, type 18 and those
    // after it would move to other codes.
    cmbFieldType->SetItemDisabled(16, true);
    cmbFieldType->SetItemDisabled(17, true);

    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // Ctrl+F3 pages through the card.
        if (key == vk::F3 && shift::keys(shift) == shift::Ctrl) {
            // The remainder leads from the last page back to the first: with two pages, 0 goes to
            // 1 and 1 to 0. The test below keeps a zero count out of the division.
            const int n = pgc->pageCount();
            if (n > 0) pgc->setActivePageIndex((pgc->activePageIndex() + 1) % n);
            key = 0;
        }
    };
}

// A shop set on the card is preferred to the global one. When neither is there it throws, so
// callers can use the reference without a test.
TShop& TfrmDefineSprFieldsKart::shop() const {
    TShop* s = Shop ? Shop : MainShop;
    if (!s) throw std::runtime_error("Нет объекта магазина");
    return *s;
}

bool TfrmDefineSprFieldsKart::IsReportParameters() const { return UpperCaseRus(HostKind) == "USERREPORT"; }

int TfrmDefineSprFieldsKart::FieldType() const { return cmbFieldType->itemIndex(); }

// An absent column and a NULL look the same through this method. Code that must tell them apart
// asks Row itself, as FormShow does for SHOWSUMMARY.
qx::db::Value TfrmDefineSprFieldsKart::rowValue(const std::string& Column) const {
    const auto it = Row.find(UpperCaseRus(Column));
    return it == Row.end() ? qx::db::Value::null() : it->second;
}

std::string TfrmDefineSprFieldsKart::rowText(const std::string& Column) const {
    const qx::db::Value v = rowValue(Column);
    return v.isNull() ? std::string() : v.asString();
}

// NULL and an absent column give 0. When the value cannot be taken as an integer, its trimmed text
// is converted instead.
int TfrmDefineSprFieldsKart::rowInt(const std::string& Column) const {
    const qx::db::Value v = rowValue(Column);
    if (v.isNull()) return 0;
    try {
        return int(v.asInt64());
    } catch (...) {
        return StrToIntSafe(Trim(v.asString()));
    }
}

// Replaces Row by the stored row and marks the card as editing. When the id is not found it
// returns false with Row empty and Inserting as it was.
bool TfrmDefineSprFieldsKart::LoadRow(int IdField) {
    Row.clear();
    const TSelectedRows rows = SelectRows(shop().Connection().Name(), "SELECT * FROM DefineSprFields WHERE Id = :Id",
                                          {{"Id", qx::db::Value(IdField)}});
    if (rows.Empty()) return false;
    // The keys are in upper case, as rowValue() expects. Columns this database has are present
    // even when NULL, so Row also tells which optional columns exist.
    for (size_t c = 0; c < rows.Columns.size(); ++c) Row[UpperCaseRus(Trim(rows.Columns[c]))] = rows.Rows[0][c];
    Inserting = false;
    return true;
}

void TfrmDefineSprFieldsKart::fillFieldNames() {
    std::vector<std::string> names;
    for (const TCatalogueField& f : CatalogueFields(shop().Connection(), UpperCaseRus(Trim(ValueTable))))
        names.push_back(f.Name);
    cmbFieldName->setItems(names);
}

// Expects the host's properties and Row to be set before the card is shown. The steps depend on
// their order: the type is selected before the length and the reference are filled, and the list
// of references is loaded before one of them is selected.
void TfrmDefineSprFieldsKart::FormShow() {
    TShop& s = shop();
    const std::string kind = UpperCaseRus(HostKind);
    // 1. Fresh lists, the first page.
    cmbParentFieldSpr->clearItems();
    cmbRelationFieldForParent->clearItems();
    listsFilled_ = false;
    pgc->setActivePageIndex(0);
    // Report parameters cannot use type 18, which builds on a field shown in a list.
    cmbFieldType->SetItemDisabled(18, IsReportParameters());
    // The addition tables: every table of the database but the described ones.
    {
        std::vector<std::string> described;
        s.GetTableDescriptions(described);
        std::vector<std::string> tables;
        for (const std::string& t : CatalogueTableNames(s.Connection(), false)) {
            // A description may be a bare table name or a name followed by an equals sign and
            // text; both hide the table from the choice.
            const bool isDescribed = std::any_of(described.begin(), described.end(), [&](const std::string& l) {
                return qx::os::nameMatches(l, t, {.requireEquals = false, .trimName = true});
            });
            if (!isDescribed) tables.push_back(t);
        }
        cmbAdditionTableName->setItems(tables);
    }
    // 2. Packet input only for user-defined tables that use it.
    const bool pi = kind == "ANYTABLE" && HostUsesPacketInput;
    // The box is ticked just when it is visible, since a hidden box with a tick would contradict
    // the host.
    chbShowInPI->setVisible(pi);
    chbShowInPI->setChecked(pi && rowInt("ShowInPI") == 1);
    // 3. The value table and its columns.
    if (!IsReportParameters()) {
        // The values of a user-defined table lie in the table that the host names; for the other
        // kinds the kind itself is the table's name. Column lists and the type check on saving use
        // ValueTable.
        ValueTable = UpperCaseRus(DefinitionTable) == "DEFINESPRINANYTABLE" ? HostTableName : kind;
        // The names are a help for typing, so a failure to read them does not keep the card from
        // opening.
        try {
            fillFieldNames();
        } catch (const std::exception&) {
        }
        cmbAdditionTableName->setVisible(true);
    } else {
        ValueTable.clear();
        cmbAdditionTableName->setVisible(false);
    }
    // 4. The pages of the host's card.
    std::vector<std::string> pages = {""};
    for (int n = 1; n <= PageCount; ++n) pages.push_back("Страница " + std::to_string(n));
    cmbPageNumber->setItems(pages);
    const int page = rowInt("PageNumber");
    // A page that the host no longer has is shown as blank: with two pages, a stored 5 selects
    // entry 0.
    cmbPageNumber->setItemIndex(page >= 0 && page < int(pages.size()) ? page : 0);
    // 5. The controls from the row.
    edtNomer->setText(std::to_string(rowInt("Nomer")));
    cmbFieldName->setText(Trim(rowText("FieldName")));
    cmbAdditionTableName->setText(Trim(rowText("AdditionTableName")));
    edtFieldNote->setText(rowText("FieldNote"));
    edtFieldHint->setText(rowText("FieldHint"));
    edtDefaultValue->setText(rowText("DefaultValue"));
    memoListValues->setLines(TextToLines(rowText("ListValues")));
    cmbParentFieldSpr->setText(Trim(rowText("ParentFieldSpr")));
    cmbRelationFieldForParent->setText(Trim(rowText("RelationFieldForParent")));
    memoScript->setLines(TextToLines(rowText("OnChangeScript")));
    cmbIsFormula->setItemIndex(std::clamp(rowInt("IsFormula"), 0, 2));
    chbIs_Always->setChecked(rowInt("Is_Always") == 1);
    chbIsUnique->setChecked(rowInt("IsUnique") != 0);
    chbShowInReestr->setChecked(rowInt("ShowInReestr") == 1);
    const bool hasSummary = Row.count("SHOWSUMMARY") > 0;
    // An older table may lack the ShowSummary column, and a field outside the list has no totals;
    // both select the first entry. The clamp keeps an odd stored value within the five entries.
    cmbShowSummary->setItemIndex(hasSummary && rowInt("ShowInReestr") == 1 ? std::clamp(rowInt("ShowSummary"), 0, 4) : 0);
    chbIsVirtual->setChecked(rowInt("IsVirtual") == 1);
    chbIsVisible->setChecked(rowInt("IsVisible") == 1);
    edtWidthInReestr->setText(std::to_string(rowInt("WidthInReestr")));
    // At most the first two characters are read, so "18" gives 18 and a longer text contributes
    // nothing more. A code beyond the list selects type 0 below.
    const int type = StrToIntSafe(Trim(rowText("FieldType").substr(0, std::min<size_t>(2, rowText("FieldType").size()))));
    cmbFieldType->setItemIndex(type >= 0 && type < int(cmbFieldType->items().size()) ? type : 0);
    cmbTypeLetter->setItemIndex(std::clamp(rowInt("TypeLetter"), 0, 3));
    RefreshForm();
    // 6. The length.
    const int T = FieldType();
    // For these types the length has no meaning and the box shows "0" whatever the row holds.
    edtFieldLength->setText(oneOf(T, {2, 4, 6, 11, 12, 19, 20}) ? "0" : Trim(rowText("FieldLength")));
    // 7. The reference.
    if (oneOf(T, {1, 2, 6, 11, 12})) {
        int sprKind = -1, sprId = 0;
        // The kind starts at -1, so a reference that yields no valid kind leaves the box
        // unselected. RefreshForm then falls back to the first kind for types 1, 2, 6 and 11.
        ParseFieldSprRef(rowText("FieldSpr"), rowText("FieldName"), sprKind, sprId, IdTypeSpr);
        cmbTypeSpr->setItemIndex(sprKind >= 0 && sprKind < int(sprKindCaptions().size()) ? sprKind : -1);
        // Has to run before the search below, because it loads the names and ids of this kind.
        // Searching first would go through the ids of the previous kind.
        cmbTypeSprChange();
        const auto at = std::find(SprIds.begin(), SprIds.end(), sprId);
        // A reference that has since been removed is not in SprIds and leaves the box without a
        // selection.
        cmbSpr->setItemIndex(at == SprIds.end() ? -1 : int(at - SprIds.begin()));
    } else if (cmbSpr->visible()) {
        cmbTypeSprChange();
    }
    // 8. The page.
    const bool pageShown = PageCount >= 1 && chbIsVisible->checked();
    cmbPageNumber->setVisible(pageShown);
    lblPageNumber->setVisible(pageShown);
    // 9. A system field keeps its name, order and type.
    const bool system = rowInt("FieldKind") != 0;
    cmbFieldName->setEnabled(!system);
    edtNomer->setEnabled(!system);
    cmbFieldType->setEnabled(!system);
    RefreshForm();
}

// Can be called at any time, as it works from the present state of the controls. The virtual tick
// is settled first because the steps for the mandatory box, the addition table and the list read
// it. The list step in turn comes before the totals, which need the state of chbShowInReestr.
// Ticks of boxes that become hidden are removed on the way.
void TfrmDefineSprFieldsKart::RefreshForm() {
    const int T = FieldType();
    const std::string K = UpperCaseRus(HostKind);
    const std::string D = UpperCaseRus(DefinitionTable);
    const bool rp = IsReportParameters();
    // 1. Virtual.
    if (rp || oneOf(T, {12, 13, 20})) {
        // Report parameters and types 12, 13 and 20 have no column of their own, so the tick is
        // set and locked.
        chbIsVirtual->setChecked(true);
        chbIsVirtual->setEnabled(false);
    } else {
        chbIsVirtual->setEnabled(true);
    }
    const bool isVirtual = chbIsVirtual->checked();
    // 2. Capitalisation.
    cmbTypeLetter->setVisible(oneOf(T, {0, 1, 2, 14, 15, 17}));
    // 3. Length.
    edtFieldLength->setVisible(!oneOf(T, {2, 4, 6, 7, 8, 9, 11, 12, 13, 18, 19, 20, 21}));
    // 4. Reference, parent and relation.
    const bool reference = oneOf(T, {1, 2, 6, 11, 12});
    showIf(cmbTypeSpr, reference);
    showIf(cmbSpr, reference);
    showIf(find<Label>("lblTypeSpr"), reference);
    showIf(find<Label>("lblSpr"), reference);
    const bool parent = reference || T == 18;
    cmbParentFieldSpr->setVisible(parent);
    lblParentFieldSpr->setVisible(parent);
    // These types must have a reference kind, so an empty choice becomes the first one. Type 12 is
    // left out because it allows just kind 3, which cmbTypeSprChange enforces.
    if (oneOf(T, {1, 2, 6, 11}) && cmbTypeSpr->itemIndex() < 0) cmbTypeSpr->setItemIndex(0);
    bool relation = false;
    if (reference) {
        lblParentFieldSpr->setCaption("<Родительское> поле");
        lblRelationFieldForParent->setCaption("Поле для связи");
        // A pair of linking columns is offered for kinds 1 and 3; the other kinds link through a
        // parent field alone.
        relation = cmbTypeSpr->itemIndex() == 1 || cmbTypeSpr->itemIndex() == 3;
    } else if (T == 18) {
        // Type 18 reuses the two boxes: the parent box names the reference field it starts from,
        // and the relation box the column to show from the referenced entry.
        lblParentFieldSpr->setCaption("Базовое поле");
        lblRelationFieldForParent->setCaption("Поле для отображения");
        relation = true;
    }
    cmbRelationFieldForParent->setVisible(relation);
    lblRelationFieldForParent->setVisible(relation);
    // 5. Shown on the card, and its page.
    chbIsVisible->setVisible(T != 18);
    const bool pageShown = PageCount > 0 && chbIsVisible->checked() && chbIsVisible->visible();
    cmbPageNumber->setVisible(pageShown);
    lblPageNumber->setVisible(pageShown);
    // 6. List items.
    memoListValues->setVisible(T == 5 || T == 10);
    showIf(find<Label>("lblListValues"), T == 5 || T == 10);
    // 8. Mandatory.
    if (oneOf(T, {7, 8, 9, 12, 15, 20, 21})) hideUnchecked(chbIs_Always, false);
    else hideUnchecked(chbIs_Always, rp || !isVirtual);
    // 9. Addition table and uniqueness.
    cmbAdditionTableName->setVisible(T != 12 && !rp && !isVirtual);
    showIf(find<Label>("lblAdditionTableName"), T != 12 && !rp && !isVirtual);
    // Uniqueness is offered for types with a plain stored value and never for a report parameter;
    // in other cases the tick is removed.
    hideUnchecked(chbIsUnique, oneOf(T, {0, 1, 2, 3, 4, 9, 14, 19}) && !rp);
    // 10. Shown in the list.
    bool inList;
    // The conditions are applied in turn and a later one overrides an earlier one. A type 2 field
    // that is not virtual first gets true, and the test of the definition table then turns it to
    // false unless that is DEFINESPRINANYTABLE or REESTRLISTFIELDS.
    if (T == 7 && K == "ANYTABLE") inList = true;
    else if (oneOf(T, {6, 7, 8, 11, 12, 15, 21}) || rp) inList = false;
    else inList = !isVirtual;
    if (T == 18) inList = true;
    if (T == 2) inList = D == "DEFINESPRINANYTABLE" || D == "REESTRLISTFIELDS";
    // These types are refused last, whatever the conditions above decided.
    if (oneOf(T, {6, 8, 11, 15, 21})) {
        inList = false;
        edtWidthInReestr->setText("0");
    }
    hideUnchecked(chbShowInReestr, inList);
    const bool width = inList && chbShowInReestr->checked();
    edtWidthInReestr->setVisible(width);
    showIf(find<Label>("lblWidthInReestr"), width);
    // The width is reset when the field cannot be in the list at all. If it can but is merely
    // unticked, the box is hidden and the number stays for the next tick.
    if (!width && !inList) edtWidthInReestr->setText("0");
    // 7. Totals of a number column.
    const bool summary = T == 3 && chbShowInReestr->checked() && chbShowInReestr->visible();
    cmbShowSummary->setVisible(summary);
    showIf(find<Label>("lblShowSummary"), summary);
    // 11. Default value and substitution.
    const bool defaultShown = !oneOf(T, {6, 7, 8, 11, 12, 20, 21});
    edtDefaultValue->setVisible(defaultShown);
    lblDefaultValue->setVisible(defaultShown);
    // A BATCHLIST definition offers the substitution for every type, other definitions just for
    // types outside this set.
    cmbIsFormula->setVisible(D == "BATCHLIST" || !oneOf(T, {2, 6, 7, 8, 11, 20, 21}));
    // 12. The parent and relation lists, once.
    if (cmbParentFieldSpr->visible() && !listsFilled_ && !Trim(ValueTable).empty()) {
        try {
            fillLists();
        } catch (const std::exception&) {
        }
        // Set after a failure as well, so that a query that fails is not repeated at each refresh.
        // Changing the type or the reference clears it and allows another try.
        listsFilled_ = true;
    }
}

// Fills the two boxes in one of three ways: for type 18, the base fields and the columns behind
// the chosen one; with a relation, numeric columns of both tables; otherwise, the other reference
// fields of the same definition. The texts typed so far are read first and put back after the
// items are replaced.
void TfrmDefineSprFieldsKart::fillLists() {
    TShop& s = shop();
    const int T = FieldType();
    // The row's own host comes first; a row that does not name one yet takes the host of the card.
    // The id below follows the same rule.
    const std::string host = UpperCaseRus(Trim(rowText("TableName").empty() ? HostKind : rowText("TableName")));
    const int hostId = rowValue("IdTypeSpr").isNull() ? IdTypeSpr : rowInt("IdTypeSpr");
    const std::string name = UpperCaseRus(Trim(cmbFieldName->text()));
    if (T == 18) {
        const std::string parentText = cmbParentFieldSpr->text();
        // A base field must be an open, stored field of type 2 that is shown in the list.
        cmbParentFieldSpr->setItems(fieldNamesOf(
            s,
            "SELECT FieldName FROM DefineSprFields WHERE TableName = :TableName AND IdTypeSpr = :IdTypeSpr AND "
            "Status >= 0 AND FieldType = 2 AND COALESCE(IsVirtual, 0) = 0 AND ShowInReestr = 1 ORDER BY Nomer",
            {{"TableName", qx::db::Value(host)}, {"IdTypeSpr", qx::db::Value(hostId)}}));
        cmbParentFieldSpr->setText(parentText);
        std::vector<std::string> shown;
        const std::string base = UpperCaseRus(Trim(parentText));
        if (!base.empty()) {
            const TSelectedRows spr = SelectRows(s.Connection().Name(),
                                                 "SELECT FieldSpr FROM DefineSprFields WHERE TableName = :TableName AND "
                                                 "IdTypeSpr = :IdTypeSpr AND FieldName = :FieldName",
                                                 {{"TableName", qx::db::Value(host)},
                                                  {"IdTypeSpr", qx::db::Value(hostId)},
                                                  {"FieldName", qx::db::Value(base)}});
            if (!spr.Empty()) {
                int kind = 0, id = 0;
                const qx::db::Value& v = spr.Rows[0][0];
                // BtnOk1Click writes the reference as kind and id: "1,25" means kind 1, id 25, and
                // the relation box then offers the fields of COMMONSPR definition 25.
                ParseFieldSprRef(v.isNull() ? std::string() : v.asString(), base, kind, id, hostId);
                // For a view the columns are taken from the database catalogue under its table
                // name. The other kinds describe their columns in DefineSprFields, which is read
                // in the branch below.
                if (kind == 2) {
                    const TSelectedRows view = SelectRows(s.Connection().Name(),
                                                          "SELECT TableName FROM DefineAnySpr WHERE Id = :Id",
                                                          {{"Id", qx::db::Value(id)}});
                    if (!view.Empty() && !view.Rows[0][0].isNull())
                        for (const TCatalogueField& f :
                             CatalogueFields(s.Connection(), UpperCaseRus(Trim(view.Rows[0][0].asString()))))
                            shown.push_back(f.Name);
                } else {
                    // Kind 0, and a kind that is not recognised, end up as SPRATTR.
                    const char* of = kind == 1 ? "COMMONSPR" : kind == 3 ? "ANYTABLE" : kind == 4 ? "LABEL" : "SPRATTR";
                    shown = fieldNamesOf(s,
                                         "SELECT FieldName FROM DefineSprFields WHERE TableName = :TableName AND "
                                         "IdTypeSpr = :IdTypeSpr ORDER BY Nomer",
                                         {{"TableName", qx::db::Value(std::string(of))}, {"IdTypeSpr", qx::db::Value(id)}});
                }
            }
        }
        const std::string relationText = cmbRelationFieldForParent->text();
        cmbRelationFieldForParent->setItems(shown);
        cmbRelationFieldForParent->setText(relationText);
        return;
    }
    const std::string parentText = cmbParentFieldSpr->text();
    const std::string relationText = cmbRelationFieldForParent->text();
    if (cmbRelationFieldForParent->visible()) {
        // A link compares numeric key columns, so both boxes offer just those. The field being
        // edited is left out, as it cannot be its own parent.
        cmbParentFieldSpr->setItems(numericColumns(s, ValueTable, name));
        std::string referenced = "COMMONSPR";
        if (cmbTypeSpr->itemIndex() == 3) {
            // Kind 3 has no fixed table. The name stays empty until a definition is chosen and
            // found, and columnKinds() then returns no columns.
            referenced.clear();
            const int i = cmbSpr->itemIndex();
            if (i >= 0 && size_t(i) < SprIds.size()) {
                const TSelectedRows t = SelectRows(s.Connection().Name(),
                                                   "SELECT TableName FROM DefineSprInAnyTable WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(SprIds[size_t(i)])}});
                if (!t.Empty() && !t.Rows[0][0].isNull()) referenced = Trim(t.Rows[0][0].asString());
            }
        }
        cmbRelationFieldForParent->setItems(numericColumns(s, referenced, ""));
    } else {
        std::vector<std::string> others = fieldNamesOf(
            s,
            "SELECT FieldName FROM DefineSprFields WHERE TableName = :TableName AND IdTypeSpr = :IdTypeSpr AND "
            "Status >= 0 AND FieldType = 2 ORDER BY Nomer",
            {{"TableName", qx::db::Value(host)}, {"IdTypeSpr", qx::db::Value(hostId)}});
        // Both sides are trimmed and in upper case, so a plain comparison finds the field itself.
        others.erase(std::remove(others.begin(), others.end(), name), others.end());
        cmbParentFieldSpr->setItems(others);
    }
    cmbParentFieldSpr->setText(parentText);
    cmbRelationFieldForParent->setText(relationText);
}

// Loads the entries of the selected reference kind into cmbSpr and SprIds and then refreshes the
// card. Besides the events of the two boxes, FormShow calls it to prepare the selection of the
// stored entry.
void TfrmDefineSprFieldsKart::cmbTypeSprChange() {
    const int T = FieldType();
    if (T == 12 && cmbTypeSpr->itemIndex() != 3) {
        // The kind is corrected before the query below is chosen, so the entries loaded are
        // already those of kind 3.
        cmbTypeSpr->setItemIndex(3);
        const std::vector<std::string>& types = FieldTypeNames();
        ShowWarning("Для типа <" + types[12] + "> допустим только один вид справочника: " + sprKindCaptions()[3]);
    }
    // Indexed by the reference kind, in the order of sprKindCaptions().
    static const char* queries[] = {"select id,name from DEFINESPRATTR order by Name",
                                    "select id,name from DEFINESPR order by Name",
                                    "select id,name from DEFINEANYSPR order by Name",
                                    "select id,name,tablename from DEFINESPRINANYTABLE order by Name",
                                    "select id,name from LabelCategory order by Name"};
    const int kind = cmbTypeSpr->itemIndex();
    // SprIds runs parallel to the names in cmbSpr. Both are rebuilt together, and when nothing is
    // selected or the query fails both are empty, so a position in the box never points to an id
    // of another kind.
    SprIds.clear();
    std::vector<std::string> names;
    if (kind >= 0 && kind < 5) {
        try {
            const TSelectedRows rows = SelectRows(shop().Connection().Name(), queries[kind]);
            for (size_t r = 0; r < rows.Rows.size(); ++r) {
                // A NULL id is entered as 0 instead of being skipped, which keeps the ids and the
                // names at equal positions.
                SprIds.push_back(rows.Rows[r][0].isNull() ? 0 : int(rows.Rows[r][0].asInt64()));
                names.push_back(rows.Rows[r][1].isNull() ? std::string() : Trim(rows.Rows[r][1].asString()));
            }
        } catch (const std::exception&) {
        }
    }
    cmbSpr->setItems(names);
    // The parent and relation lists belong to the previous kind, so the refresh has to fill them
    // again.
    listsFilled_ = false;
    RefreshForm();
}

// Adds a page to the host's card and stores the new count in the definition. Returns false when
// the user declines, the kind is unknown or the update fails; on success PageCount, the stored
// text and the box agree.
bool TfrmDefineSprFieldsKart::AddNewPage() {
    if (!AskQuestion(caption(), "Добавить новую страницу на диалоговую форму?")) return false;
    const TDesignerKind* kind = FindDesignerKind(HostKind);
    if (!kind) return false;
    TShop& s = shop();
    const TSelectedRows def = SelectRows(s.Connection().Name(),
                                         std::string("SELECT InterfaceValues FROM ") + kind->Table + " WHERE Id = :Id",
                                         {{"Id", qx::db::Value(IdTypeSpr)}});
    std::vector<std::string> lines;
    // The text holds further settings next to the page count. They are read first and written back
    // with it, since the UPDATE replaces the whole column.
    if (!def.Empty() && !def.Rows[0][0].isNull()) lines = TextToLines(def.Rows[0][0].asString());
    ++PageCount;
    qx::os::setNameValue(lines, "PAGECOUNT", std::to_string(PageCount));
    try {
        TqxSqlConnection& conn = s.Connection();
        OwnGlobalTransaction tx(conn);
        TcsExecSQLQuery q;
        q.SetDatabaseName(conn.Name());
        q.SetSQL(std::string("UPDATE ") + kind->Table + " SET InterfaceValues = :Values WHERE Id = :Id");
        q.ParamByName("Values") = qx::db::Value(LinesToText(lines));
        q.ParamByName("Id") = qx::db::Value(IdTypeSpr);
        q.ExecSQL();
        tx.commit();
    } catch (const std::exception& e) {
        // The count was raised before the write because the text needed it. Without this step the
        // card would accept a page that the definition does not have.
        --PageCount;
        ShowError(e.what());
        return false;
    }
    std::vector<std::string> items = cmbPageNumber->items();
    items.push_back("Страница " + std::to_string(PageCount));
    cmbPageNumber->setItems(items);
    // The blank entry takes position 0, so with three pages position 3 is the new page.
    cmbPageNumber->setItemIndex(PageCount);
    return true;
}

// Runs the checks in order and returns false at the first that fails, before the field row is
// written. The modal result that closes the card is set at the very end, after the commit.
bool TfrmDefineSprFieldsKart::BtnOk1Click() {
    TShop& s = shop();
    int T = FieldType();
    auto focus = [this](const std::string& Name) {
        // The controls that the checks name are on the first page, and a control on a page that is
        // not shown could not take the focus.
        pgc->setActivePageIndex(0);
        if (auto* c = find<Control>(Name); c && c->canFocus()) c->setFocus();
    };
    // 1. What is hidden counts as not set.
    for (CheckBox* c : {chbIsVisible, chbShowInReestr, chbIsVirtual, chbIsUnique})
        if (!c->visible() && c->checked() && (c != chbIsVirtual || c->enabled())) c->setChecked(false);
    if (!cmbParentFieldSpr->visible()) cmbParentFieldSpr->setText("");
    if (!cmbRelationFieldForParent->visible()) cmbRelationFieldForParent->setText("");
    if (T == 18) {
        // Type 18 has fixed settings. They are applied after the loop above, which clears hidden
        // ticks, so that they are what the checks and the save step see.
        chbShowInReestr->setChecked(true);
        chbIsVirtual->setChecked(true);
        chbIsVisible->setChecked(false);
    }
    // 2. The change script: wrapped into a block and compiled.
    std::vector<std::string> scripts = {memoScript->text()};
    if (const std::optional<TScriptCheckError> error = CheckDefinitionScripts(scripts, KnownNames)) {
        // The text goes back into the memo first because the position of the error counts in the
        // wrapped script, not in what was typed.
        memoScript->setLines(TextToLines(scripts[0]));
        pgc->setActivePageIndex(1);
        MarkCodeMemoError(*memoScript, error->Line, error->Column, error->Message);
        if (memoScript->canFocus()) memoScript->setFocus();
        ShowError("Ошибка в скрипте: " + error->Message + " (" + std::to_string(error->Line) + ":" +
                  std::to_string(error->Column) + ")");
        return false;
    }
    memoScript->setLines(TextToLines(scripts[0]));
    // 3-7. The rules of names, tables and pages.
    const int pageIndex = cmbPageNumber->itemIndex() >= 1 ? cmbPageNumber->itemIndex() : 0;
    TFieldCheck check;
    // Taken from the row, or from the host when the row does not name one. The same value becomes
    // TableName of a new row below.
    check.Kind = UpperCaseRus(Trim(rowText("TableName").empty() ? HostKind : rowText("TableName")));
    check.DefinitionTable = DefinitionTable;
    check.ValueTable = ValueTable;
    check.NamePrefix = NamePrefix;
    check.IsAnyTable = UpperCaseRus(HostKind) == "ANYTABLE";
    check.IsReportParameters = IsReportParameters();
    check.IdTypeSpr = IdTypeSpr;
    check.IdField = rowInt("Id");
    check.FieldName = cmbFieldName->text();
    check.FieldType = T;
    check.ShowInReestr = chbShowInReestr->checked();
    // A hidden box counts as no table, even if text is left in it; the page below is treated
    // alike.
    check.AdditionTableName = cmbAdditionTableName->visible() ? cmbAdditionTableName->text() : std::string();
    check.PageNumber = cmbPageNumber->visible() ? pageIndex : 0;
    check.PageCount = PageCount;
    if (const std::optional<TFieldCheckError> error = CheckFieldDefinition(s, check)) {
        ShowWarning(error->Message);
        focus(error->Control);
        // Even after a page was added the method returns false. The user sees the new page
        // selected and confirms the card again.
        if (error->OfferNewPage) AddNewPage();
        return false;
    }
    const std::string name = UpperCaseRus(Trim(cmbFieldName->text()));
    // A report parameter may be saved without a name; the name is then stored as NULL.
    if (name.empty() && !IsReportParameters()) {
        ShowWarning("Не указано название поля");
        focus("cmbFieldName");
        return false;
    }
    // 8. The row.
    const bool anyTable = UpperCaseRus(HostKind) == "ANYTABLE";
    // The values are gathered apart from Row, so a failed write leaves Row as it was loaded.
    std::map<std::string, qx::db::Value> v;
    v["NOMER"] = qx::db::Value(StrToIntSafe(Trim(edtNomer->text())));
    v["FIELDNAME"] = textOrNull(name);
    v["FIELDNOTE"] = textOrNull(edtFieldNote->text());
    v["FIELDHINT"] = textOrNull(edtFieldHint->text());
    v["FIELDTYPE"] = qx::db::Value(T);
    v["TYPELETTER"] = qx::db::Value(std::max(0, cmbTypeLetter->itemIndex()));
    // A memo of blanks alone is stored as NULL, but other text is kept with its own spaces and
    // line ends.
    v["LISTVALUES"] = textOrNull(Trim(memoListValues->text()).empty() ? std::string() : memoListValues->text());
    v["PARENTFIELDSPR"] = textOrNull(cmbParentFieldSpr->visible() ? UpperCaseRus(Trim(cmbParentFieldSpr->text())) : "");
    v["RELATIONFIELDFORPARENT"] =
        textOrNull(cmbRelationFieldForParent->visible() ? Trim(cmbRelationFieldForParent->text()) : "");
    v["DEFAULTVALUE"] = textOrNull(edtDefaultValue->text());
    v["ISFORMULA"] = qx::db::Value(std::max(0, cmbIsFormula->itemIndex()));
    v["IS_ALWAYS"] = qx::db::Value(chbIs_Always->checked() ? 1 : 0);
    v["SHOWINREESTR"] = qx::db::Value(chbShowInReestr->checked() ? 1 : 0);
    // With the box shown its tick is stored. A user-defined table without packet input gets 0, and
    // for other hosts the column is left out of the statement altogether.
    if (chbShowInPI->visible()) v["SHOWINPI"] = qx::db::Value(chbShowInPI->checked() ? 1 : 0);
    else if (anyTable) v["SHOWINPI"] = qx::db::Value(0);
    v["ISUNIQUE"] = qx::db::Value(chbIsUnique->checked() ? 1 : 0);
    // A fraction is rounded to the nearest whole number, halves away from zero: 80.5 becomes 81.
    v["WIDTHINREESTR"] = qx::db::Value(int(std::lround(StrToFloatSafe(Trim(edtWidthInReestr->text())))));
    v["SHOWSUMMARY"] = qx::db::Value(cmbShowSummary->visible() ? std::max(0, cmbShowSummary->itemIndex()) : 0);
    v["ISVISIBLE"] = qx::db::Value(chbIsVisible->checked() ? 1 : 0);
    v["PAGENUMBER"] = qx::db::Value(pageIndex);
    v["ISVIRTUAL"] = qx::db::Value(chbIsVirtual->checked() ? 1 : 0);
    v["ADDITIONTABLENAME"] =
        textOrNull(cmbAdditionTableName->visible() ? UpperCaseRus(Trim(cmbAdditionTableName->text())) : "");
    const std::string script = Trim(scripts[0]);
    // A wrapped script with nothing in it is stored as NULL, so a field without code does not
    // carry an empty block.
    v["ONCHANGESCRIPT"] = script.empty() || script == "begin\r\n\r\nend" ? qx::db::Value::null() : qx::db::Value(script);
    std::string length;
    // The types in this set have no length and store NULL.
    if (!oneOf(T, {2, 4, 6, 7, 8, 9, 11, 12, 19, 20, 21})) {
        // A comma serves as the decimal sign too. "15,2" is read as 15.2, which type 3 stores as
        // "15.2" and the other types round to "15".
        const double number = StrToFloatSafe(ReplaceAllText(Trim(edtFieldLength->text()), ",", "."));
        if (T == 3) {
            length = numberText(number);
        } else {
            length = std::to_string(int64_t(std::llround(number)));
        }
    }
    v["FIELDLENGTH"] = textOrNull(length);
    std::string spr;
    if (oneOf(T, {1, 2, 6, 11, 12})) {
        const int i = cmbSpr->itemIndex();
        // Gives "3,17" for kind 3 and id 17, or "3," when no entry is selected.
        spr = std::to_string(std::max(0, cmbTypeSpr->itemIndex())) + "," +
              (i >= 0 && size_t(i) < SprIds.size() ? std::to_string(SprIds[size_t(i)]) : std::string());
    }
    v["FIELDSPR"] = textOrNull(spr);
    try {
        // Reads the real columns of the table, so one that this database lacks, such as
        // ShowSummary, is left out instead of failing the statement.
        std::vector<std::string> present;
        for (const TCatalogueField& f : CatalogueFields(s.Connection(), "DEFINESPRFIELDS")) present.push_back(f.Name);
        auto has = [&](const std::string& c) { return std::find(present.begin(), present.end(), c) != present.end(); };
        TqxSqlConnection& conn = s.Connection();
        OwnGlobalTransaction tx(conn);
        TcsExecSQLQuery q;
        q.SetDatabaseName(conn.Name());
        std::string sql;
        if (Inserting) {
            // A new row starts with Status 0, which the export counts as open.
            std::string columns = "Id, TableName, IdTypeSpr, Status", values = ":Id, :TableName, :IdTypeSpr, 0";
            for (const std::string& c : writtenColumns())
                if (v.count(c) && has(c)) {
                    columns += ", " + c;
                    values += ", :" + c;
                }
            sql = "INSERT INTO DefineSprFields (" + columns + ") VALUES (" + values + ")";
        } else {
            for (const std::string& c : writtenColumns())
                if (v.count(c) && has(c)) sql += (sql.empty() ? "" : ", ") + c + " = :" + c;
            sql = "UPDATE DefineSprFields SET " + sql + " WHERE Id = :Id";
        }
        q.SetSQL(sql);
        // For a new row too the id comes from Row; it is not generated here, so whoever opens the
        // card for insertion must have put it there.
        q.ParamByName("Id") = qx::db::Value(rowInt("Id"));
        if (Inserting) {
            // These two parameters occur in the INSERT alone; an update does not move a field to
            // another host.
            q.ParamByName("TableName") = qx::db::Value(check.Kind);
            q.ParamByName("IdTypeSpr") = qx::db::Value(IdTypeSpr);
        }
        // Uses the same condition as the loops that built the SQL, so that the parameters bound
        // are exactly those named in the statement.
        for (const std::string& c : writtenColumns())
            if (v.count(c) && has(c)) q.ParamByName(c) = v[c];
        q.ExecSQL();
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // Row follows after the commit, and clearing Inserting makes a later save update this row
    // rather than insert it twice.
    for (auto& [column, value] : v) Row[column] = value;
    Inserting = false;
    // 9. The physical column against the type: a warning only.
    if (!IsReportParameters() && !chbIsVirtual->checked()) {
        // The column is sought in the addition table when one was given, otherwise in the host's
        // value table.
        const std::string table = check.AdditionTableName.empty() ? ValueTable : UpperCaseRus(Trim(check.AdditionTableName));
        try {
            const std::string warning = FieldColumnTypeWarning(s, table, name, T, length);
            // The returned text starts with the bracket that closes the name opened here, so the
            // message reads <TABLE.FIELD> followed by the expected type. The row is already
            // stored, and a failure of this check is ignored.
            if (!warning.empty())
                ShowWarning("Внимание!!! Несоответствие типов данных.\rПоле  <" + ValueTable + "." + name + warning);
        } catch (const std::exception&) {
        }
    }
    setModalResult(mr::Ok);
    return true;
}

// Compares the physical column with what the field type needs and returns the tail of a message,
// or an empty string when they agree. A column that is not found also gives an empty string, so
// its absence has to be noticed elsewhere.
std::string FieldColumnTypeWarning(TShop& Shop, const std::string& Table, const std::string& FieldName, int T,
                                   const std::string& FieldLength) {
    const std::vector<ColumnKind> columns = columnKinds(Shop, Table);
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [&](const ColumnKind& c) { return UpperCaseRus(c.Name) == UpperCaseRus(Trim(FieldName)); });
    if (it == columns.end()) return {};
    const ColumnKind& c = *it;
    const size_t dot = FieldLength.find('.');
    // The digits after the point tell whether decimals are wanted: "15.2" gives 2 and so true,
    // while "10" has no point and gives false.
    const bool fractional = dot != std::string::npos && StrToIntSafe(FieldLength.substr(dot + 1)) > 0;
    if (oneOf(T, {0, 1, 5, 6, 11, 14, 15}) && !c.text()) return "> должен иметь тип СТРОКА (CHAR или VARCHAR)";
    // With decimals wanted, a DOUBLE PRECISION or a NUMERIC with a negative scale passes, and a
    // plain INTEGER is reported. Without decimals the next test accepts any numeric column.
    if (T == 3 && fractional && !c.floating()) return "> должен иметь тип ЧИСЛО (REAL или DOUBLE PRECISION)";
    if ((oneOf(T, {2, 9, 10}) || (T == 3 && !fractional)) && !c.numeric()) return "> должен иметь тип ЧИСЛО (INTEGER)";
    if (oneOf(T, {4, 19}) && !c.date()) return "> должен иметь тип ДАТА (DATE)";
    if (oneOf(T, {7, 8, 21}) && !c.blob()) return "> должен иметь тип BLOB или MEMO";
    // Types that belong to none of the groups above, such as 12 or 18, are not compared with a
    // column.
    return {};
}
