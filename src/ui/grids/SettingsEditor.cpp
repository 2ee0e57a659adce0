/*
 * Puts up a modal settings window in which a list of sections drives a list of settings, and edits
 * one setting at a time in a card whose value editor depends on the setting's kind. Scrolling
 * `qType` closes `qPar` and reopens it for the new section. The card writes into the edit buffer
 * of `qPar`, which is never posted: `runKart` copies the buffer into a record, cancels it and
 * hands the record to the store. The window's filter and group have to be set before
 * `OpenQueries`, which builds both statements from them.
 */
#include "ui/grids/SettingsEditor.h"
#include "platform/os/NameValue.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSettingNew.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/StatusBarForGrid.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

#include <cmath>
#include <cstdio>

using namespace qx::ui;

namespace {

// Formats with a fixed number of decimals and can drop the trailing zeros: 12.5 with two decimals
// is printed as "12.50" and becomes "12.5", while 3.00 loses its zeros and then the bare point,
// giving "3".
std::string fixedText(double x, int decimals, bool trimZeros) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    std::string s = buf;
    // Zeros are stripped only after a decimal point was found. Without that test a whole number
    // such as "100" would shrink to "1".
    if (trimZeros && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative number rounds to minus zero: -0.001 with two decimals gives "-0.00", is
    // trimmed to "-0" and is returned as "0".
    return s == "-0" ? "0" : s;
}

// "NAME=VALUE" lines of a table description, names upper-cased.
std::string infoValue(const std::vector<std::string>& lines, std::string_view name) {
    // Callers take an empty result to mean that the description does not give this name, and then
    // fall back to another name or leave the editor's own setting alone.
    return Trim(qx::os::valueOfName(lines, name, {.trimName = true}));
}

// The editor class each kind gets (kinds with the same class keep their editor).
std::string editorClassOf(int kind) {
    // `cmbVarTypeExit` compares these strings, ignoring case, with `className()` of the live
    // editor. A match keeps the control; a mismatch deletes it and builds a new one. The string
    // kind has no case of its own and takes the default, as does any unlisted number.
    switch (kind) {
    case skBool: return "TcsCheckBox";
    case skInteger:
    case skCurrency:
    case skFloat: return "TEditNumber";
    case skDate: return "TEditDate";
    case skChoice: return "TqxCombobox";
    case skTableValue: return "TcsPanelCode";
    case skTableSet: return "TcsPanelFewCode";
    case skMemo: return "TcsPanelEditMemo";
    case skFormula: return "TcsEditFormula";
    case skColor: return "TColorComboBox";
    case skTime: return "TcsTimeEdit";
    case skPassword: return "TcsPasswordEdit";
    default: return "TcsTextEdit";
    }
}

// The time editor of the card: "hh:nn".
class TcsTimeEdit : public DateTimeEdit {
public:
    explicit TcsTimeEdit(Component* owner = nullptr) : DateTimeEdit(owner, Kind::Time) {}
    std::string className() const override { return "TcsTimeEdit"; }
};

// The password editor of the card: masked characters.
class TcsPasswordEdit : public TcsTextEdit {
public:
    explicit TcsPasswordEdit(Component* owner = nullptr) : TcsTextEdit(owner) { setPasswordChar(U'*'); }
    // The separate name matters: if this class reported its base's name, switching from password
    // to plain text would count as the same editor and the masked control would stay.
    std::string className() const override { return "TcsPasswordEdit"; }
};

// Minutes since midnight, from 0 to 1439: "07:45" gives 465. Text that does not start with two
// numbers around a colon, or is out of range such as "24:00", gives 0, so it can't be told from
// midnight. Whatever follows the minutes is ignored.
int minutesOf(std::string_view text) {
    int h = 0, m = 0;
    if (std::sscanf(std::string(text).c_str(), "%d:%d", &h, &m) == 2 && h >= 0 && h < 24 && m >= 0 && m < 60)
        return h * 60 + m;
    return 0;
}

// The inverse of `minutesOf`: 465 gives "07:45". Passing text through both puts it in one form, so
// "7:5" becomes "07:05".
std::string hhnn(int minutes) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

} // namespace

// ---- the card ----------------------------------------------------------------------------------

namespace {
// The card's height, and what it grows by for a multi-line text.
constexpr int kCardWidth = 727, kCardHeight = 233;
// With a memo the client height becomes 233 + 130 = 363. The 40 pixel button panel leaves 323 for
// the fields, and the memo, 154 high from a top of 147 before scaling, ends at 301 and so stays
// clear of the buttons.
constexpr int kMemoRoom = 130;
} // namespace

// Builds the fixed part of the card. The value editor is missing here because it depends on the
// row's kind, which is known only when the card is shown. The bound fields are attached to the
// card's own data source, and `runKart` gives that source its data set later.
TfrmModifySettingKart::TfrmModifySettingKart(Component* owner) : TFormKart(owner) {
    setCaption("Редактирование настроечных данных");
    setClientSize(kCardWidth, kCardHeight);
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    pnlFields = add<Panel>("pnlFields");
    pnlFields->setAlign(Align::Client);
    pnlFields->setCaption("");
    auto label = [&](const char* name, const char* text, int top) {
        auto* l = pnlFields->add<Label>(name);
        l->setCaption(text);
        l->setBounds(32, top, 140, 16);
    };
    label("Label1", "Секция", 24);
    label("Label2", "Название переменной", 56);
    label("Label3", "Тип данных", 88);
    label("Label4", "Подпись", 120);
    label("Label5", "Значение", 152);
    cmbSection = pnlFields->add<TcsDbCombobox>("cmbSection");
    cmbSection->setBounds(174, 20, 401, 24);
    cmbSection->setDataSource(&datCommonSetting);
    cmbSection->setDataField("Section");
    edtVarName = pnlFields->add<TcsDbEdit>("edtVarName");
    edtVarName->setBounds(174, 52, 267, 24);
    edtVarName->setCharCase(CharCase::Upper);
    edtVarName->setDataSource(&datCommonSetting);
    edtVarName->setDataField("VarName");
    cmbVarType = pnlFields->add<TqxCombobox>("cmbVarType");
    cmbVarType->setBounds(174, 84, 531, 24);
    // The list allows picking but no typing, because the item index itself is used as the kind
    // number. The order of `SettingKindNames()` therefore has to follow the `sk...` constants.
    cmbVarType->setStyle(ComboBox::Style::DropDownList);
    cmbVarType->OnExit = [this](Component*) { cmbVarTypeExit(); };
    // Both events run the same method, so a kind chosen with the mouse shows its editor at once.
    // The second call on leaving the box changes little, since an editor of the right class is
    // kept.
    cmbVarType->OnSelect = [this](Component*) { cmbVarTypeExit(); };
    edtVarNote = pnlFields->add<TcsDbEdit>("edtVarNote");
    edtVarNote->setBounds(174, 116, 531, 24);
    edtVarNote->setDataSource(&datCommonSetting);
    edtVarNote->setDataField("VarNote");

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 193, 727, 40);
    bottom->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(540, 8, 80, 25);
    BtnOk1->setDefault(true);
    // The row is filled before the modal result is set, because `runKart` reads the fields as soon
    // as `showModal` returns.
    BtnOk1->OnClick = [this](Component*) {
        BtnOk1Click();
        setModalResult(mr::Ok);
    };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(630, 8, 80, 25);
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

// A missing row, a missing field and a null value all come back as an empty string, so callers
// need no checks but can't tell these cases apart.
std::string TfrmModifySettingKart::fieldText(const char* Name) const {
    qx::db::Field* f = row() ? row()->findField(Name) : nullptr;
    return f && !f->isNull() ? f->asString() : std::string();
}

// Does nothing if there is no row or the row lacks the field, so a query that leaves out a column
// simply does not receive that value.
void TfrmModifySettingKart::setField(const char* Name, const std::string& Value) {
    if (qx::db::Field* f = row() ? row()->findField(Name) : nullptr) f->setAsString(Value);
}

// Prepares the card each time it is shown. The kind names must be in the box before an index is
// set, and `cmbVarTypeExit` must build the editor before `LoadEditor` can fill it.
void TfrmModifySettingKart::FormShow() {
    cmbVarType->setItems(SettingKindNames());
    const bool inserting = row() && row()->state() == qx::db::DataSetState::Insert;
    // Section, kind and name can be changed only while a row is being inserted. Section and name
    // are what the list's delete statement uses to find a row.
    for (Control* c : std::initializer_list<Control*>{cmbSection, cmbVarType, edtVarName}) c->setEnabled(inserting);
    // These three kinds build their editors from `VarInfo`, which holds the choice items or the
    // table description. The card has no field for entering that text for them, so they can't be
    // picked for a new row.
    for (int k : {skChoice, skTableValue, skTableSet}) cmbVarType->SetItemDisabled(k, inserting);
    qx::db::Field* type = row() ? row()->findField("VarType") : nullptr;
    // A row without a type is treated as a plain string.
    cmbVarType->setItemIndex(type && !type->isNull() ? int(type->asInteger()) : skString);
    cmbVarTypeExit();
    LoadEditor();
    // The section box is enabled for a new row, so typing starts there. For an existing row the
    // focus goes to the value.
    if (cmbSection->enabled()) {
        setActiveControl(cmbSection);
    } else if (Control* e = editor_.get()) {
        // A panel editor is entered through its own field.
        if (auto* m = dynamic_cast<TcsPanelEditMemo*>(e); m && m->Memo) e = m->Memo;
        else if (auto* f = dynamic_cast<TcsEditFormula*>(e); f && f->Edit) e = f->Edit;
        else if (auto* p = dynamic_cast<TcsPanelCode*>(e); p && p->CodeEdit()) e = p->CodeEdit();
        else if (auto* s = dynamic_cast<TcsPanelFewCode*>(e); s && s->Edit()) e = s->Edit();
        try {
            if (e->canFocus()) setActiveControl(e);
        } catch (...) {
            // A control that cannot take the focus leaves it where it is.
        }
    }
}

// Makes the value editor fit the chosen kind. It does not load the row's value: that happens once,
// from `FormShow`, so an editor built after the user changes the kind does not show the stored
// text.
void TfrmModifySettingKart::cmbVarTypeExit() {
    const int kind = cmbVarType->itemIndex() < 0 ? skString : cmbVarType->itemIndex();
    const std::string target = editorClassOf(kind);
    // Integer, currency and float share one class. Moving between them keeps the control and only
    // changes the decimals to 0, 2 or 3, but the kind still has to be recorded because saving
    // formats by it.
    if (editor_ && UpperCaseRus(editor_->className()) == UpperCaseRus(target)) {
        if (TEditNumber* n = dynamic_cast<TEditNumber*>(editor_.get()))
            n->SetDecimalCount(kind == skCurrency ? 2 : kind == skFloat ? 3 : 0);
        editorKind_ = kind;
        return;
    }
    // The old editor is removed before the new one is added under the same name, `ValueEditor`. On
    // the first call the pointer is null and the delete does nothing.
    delete editor_.get();
    // Any other kind gives back the extra height that a memo has added.
    if (kind != skMemo && height() != kCardHeight) setClientSize(kCardWidth, kCardHeight);
    const int width = cmbVarType->width();
    const int left = edtVarNote->left();
    const int top = ScaleToScreen(147);
    // What these lines mean depends on the kind: the items themselves for a choice, "NAME=VALUE"
    // pairs for the two table kinds.
    const std::vector<std::string> info = SettingTextLines(fieldText("VarInfo"));
    Control* e = nullptr;
    switch (kind) {
    case skBool: {
        auto* c = pnlFields->add<TcsCheckBox>("ValueEditor");
        c->setBounds(left, top, 24, 24);
        e = c;
        break;
    }
    case skInteger:
    case skCurrency:
    case skFloat: {
        auto* n = pnlFields->add<TEditNumber>("ValueEditor");
        n->DecimalSeparator = ".";
        n->SetDecimalCount(kind == skCurrency ? 2 : kind == skFloat ? 3 : 0);
        n->setBounds(left, top, 150, 24);
        e = n;
        break;
    }
    case skDate: {
        auto* d = pnlFields->add<TEditDate>("ValueEditor");
        d->setBounds(left, top, 100, 24);
        e = d;
        break;
    }
    case skChoice: {
        auto* c = pnlFields->add<TqxCombobox>("ValueEditor");
        c->setStyle(ComboBox::Style::DropDownList);
        c->setItems(info);
        c->setBounds(left, top, width, 24);
        e = c;
        break;
    }
    case skTableValue: {
        auto* p = pnlFields->add<TcsPanelCode>("ValueEditor");
        if (Store) p->DatabaseName = Store->DatabaseName;
        // Upper case here lets the comparison with "LISTSCRIPTS" below work however the
        // description spells the table.
        std::string table = UpperCaseRus(infoValue(info, "TABLENAME"));
        p->TableName = table;
        p->SetFilterText(infoValue(info, "FILTERTEXT"));
        std::string code = infoValue(info, "FIELDCODE");
        // A description without a code field uses the name field as the code as well.
        p->SetFieldCode(code.empty() ? infoValue(info, "FIELDNAME") : code);
        if (std::string len = infoValue(info, "CODELENGTH"); !len.empty()) p->SetCodeLength(StrToIntSafe(len));
        p->SetFieldName(infoValue(info, "FIELDNAME"));
        if (std::string id = infoValue(info, "FIELDID"); !id.empty()) p->SetFieldId(id);
        // This table has fixed fields and a fixed code length. The block comes after the
        // description has been read so that its values win.
        if (table == "LISTSCRIPTS") {
            p->SetFieldCode("NAME");
            p->SetFieldName("Description");
            p->SetCodeLength(25);
        }
        p->setBounds(left, top, width, 24);
        e = p;
        break;
    }
    case skTableSet: {
        auto* p = pnlFields->add<TcsPanelFewCode>("ValueEditor");
        if (Store) p->DatabaseName = Store->DatabaseName;
        p->TableName = UpperCaseRus(infoValue(info, "TABLENAME"));
        p->SetFieldName(UpperCaseRus(infoValue(info, "FIELDNAME")));
        p->SetFieldCode(UpperCaseRus(infoValue(info, "FIELDCODE")));
        if (std::string id = infoValue(info, "FIELDID"); !id.empty()) p->SetFieldId(id);
        p->DefaultOrder = UpperCaseRus(infoValue(info, "DEFAULTORDER"));
        if (std::string f = infoValue(info, "FILTERTEXT"); !f.empty()) p->SetFilterText(f);
        p->setBounds(left, top, width, 24);
        e = p;
        break;
    }
    case skMemo: {
        auto* m = pnlFields->add<TcsPanelEditMemo>("ValueEditor");
        // The memo works on the row directly: it is given the data set and the field name here,
        // before its controls are created, and `LoadEditor` later only asks it to load.
        m->DataSet = row();
        m->FieldPrim = "VarInfo";
        m->setCaption("Информация");
        m->setBevelInner(Bevel::None);
        m->setBevelOuter(Bevel::None);
        m->CreateControls();
        // A tool bar's height alone would leave no line to type in: the card
        // grows by room for several lines of text under the tool bar.
        setClientSize(kCardWidth, kCardHeight + kMemoRoom);
        m->setBounds(left, top, width, kMemoRoom + 24);
        e = m;
        break;
    }
    case skFormula: {
        auto* f = pnlFields->add<TcsEditFormula>("ValueEditor");
        f->setBounds(left, top, width, 24);
        // Lets the store's owner supply the variables for this setting. The hook gets the section
        // and name that stand in the card at the moment the editor is built.
        if (Store && Store->OnFillFormulaVariables) Store->OnFillFormulaVariables(cmbSection->text(), edtVarName->text());
        e = f;
        break;
    }
    case skColor: {
        auto* c = pnlFields->add<ColorComboBox>("ValueEditor");
        c->setBounds(left, top, width, 24);
        e = c;
        break;
    }
    case skTime: {
        auto* t = pnlFields->add<TcsTimeEdit>("ValueEditor");
        t->setBounds(left, top, 80, 24);
        e = t;
        break;
    }
    case skPassword: {
        auto* p = pnlFields->add<TcsPasswordEdit>("ValueEditor");
        p->setBounds(left, top, width, 24);
        e = p;
        break;
    }
    default: {
        auto* t = pnlFields->add<TcsTextEdit>("ValueEditor");
        t->setBounds(left, top, width, 24);
        e = t;
        break;
    }
    }
    // Editor and kind are stored together because `LoadEditor` and `BtnOk1Click` pick a
    // `static_cast` by `editorKind_` alone. Changing one without the other would make those casts
    // address a control of the wrong class.
    editor_ = e;
    editorKind_ = kind;
}

void TfrmModifySettingKart::LoadEditor() {
    Control* e = editor_.get();
    if (!e) return;
    const std::string value = fieldText("VarValue");
    switch (editorKind_) {
    case skBool: static_cast<TcsCheckBox*>(e)->setChecked(SettingTextIsTrue(value)); break;
    case skInteger: static_cast<TEditNumber*>(e)->SetValue(StrToIntSafe(value)); break;
    case skCurrency:
    case skFloat: static_cast<TEditNumber*>(e)->SetValue(StrToFloatSafe(value)); break;
    case skDate: static_cast<TEditDate*>(e)->setText(value); break;
    case skChoice: static_cast<TqxCombobox*>(e)->setItemIndex(StrToIntSafe(value)); break;
    case skTableValue: static_cast<TcsPanelCode*>(e)->SetIdValue(StrToIntSafe(value)); break;
    case skTableSet: static_cast<TcsPanelFewCode*>(e)->SetIdList(value); break;
    case skMemo: static_cast<TcsPanelEditMemo*>(e)->LoadData(); break;
    case skFormula: {
        auto* f = static_cast<TcsEditFormula*>(e);
        // A formula is read from `VarInfo`, where saving puts it. If that is empty, `VarValue` is
        // used, so a row that holds its formula there still opens with its text.
        f->SetText(SettingLinesText(SettingTextLines(fieldText("VarInfo"))));
        if (f->GetText().empty()) f->SetText(value);
        break;
    }
    case skColor: static_cast<ColorComboBox*>(e)->setSelectedColor(Color(StrToIntSafe(value))); break;
    // Going through minutes gives the editor a complete "hh:nn" text; an empty or unreadable value
    // shows as "00:00".
    case skTime: static_cast<TcsTimeEdit*>(e)->setText(hhnn(minutesOf(value))); break;
    case skPassword:
        // The store turns the stored password into the text to edit, finding it by section and
        // name. Without a store the field stays empty.
        static_cast<TcsPasswordEdit*>(e)->setText(
            Store ? Store->EditableValue(fieldText("Section"), fieldText("VarName"), skPassword, value) : "");
        break;
    default: static_cast<TcsTextEdit*>(e)->setText(value); break;
    }
}

// Moves the card's contents into the row's edit buffer without posting it. `VarValue` gets the
// machine form, such as a number, an index or an id, and several kinds also put the readable form
// into `VarText` for the list.
void TfrmModifySettingKart::BtnOk1Click() {
    if (!row()) return;
    // What was typed into the bound fields reaches the row first.
    edtVarName->dataLink().updateRecord();
    edtVarNote->dataLink().updateRecord();
    // The group comes from the query's parameter, not from the user, so the setting stays in the
    // group the window was opened for. A data set without that parameter keeps its field as it is.
    if (auto* q = dynamic_cast<TqxQuery*>(row()))
        if (qx::db::Param* p = q->ParamByName("IdSettingGroup")) setField("IdSettingGroup", p->value.asString());
    Control* e = editor_.get();
    const int kind = editorKind_;
    switch (kind) {
    case skBool: setField("VarValue", SettingBoolText(static_cast<TcsCheckBox*>(e)->checked())); break;
    // The formatting follows the kind: 12.5 is stored as "12.5" for currency and float alike, and
    // zeros are trimmed for both. Integers are printed with no decimals at all.
    case skInteger: setField("VarValue", fixedText(static_cast<TEditNumber*>(e)->GetValue(), 0, false)); break;
    case skCurrency: setField("VarValue", fixedText(static_cast<TEditNumber*>(e)->GetValue(), 2, true)); break;
    case skFloat: setField("VarValue", fixedText(static_cast<TEditNumber*>(e)->GetValue(), 3, true)); break;
    case skDate: setField("VarValue", static_cast<TEditDate*>(e)->text()); break;
    case skChoice: {
        auto* c = static_cast<TqxCombobox*>(e);
        // With nothing selected the index is -1. It is stored as "-1" with an empty text, and the
        // test below keeps it from being used to index the items.
        setField("VarValue", std::to_string(c->itemIndex()));
        setField("VarText", c->itemIndex() >= 0 ? c->items()[size_t(c->itemIndex())] : std::string());
        break;
    }
    case skTableValue: {
        auto* p = static_cast<TcsPanelCode*>(e);
        // Enter presses OK while the typed code is still in its edit: the
        // code is looked up now rather than lost.
        p->UserSetCode();
        setField("VarValue", std::to_string(p->GetIdValue()));
        setField("VarText", p->EditNameText());
        break;
    }
    case skTableSet: {
        auto* p = static_cast<TcsPanelFewCode*>(e);
        setField("VarValue", p->GetIdList());
        setField("VarText", p->Edit()->text());
        break;
    }
    case skMemo: {
        // The full text goes to `VarInfo`, and `VarText` gets the form that `SettingMemoVarText`
        // derives from it. `VarValue` is not touched for this kind.
        std::vector<std::string> lines = static_cast<TcsPanelEditMemo*>(e)->Memo->lines();
        setField("VarInfo", SettingLinesText(lines));
        setField("VarText", SettingMemoVarText(lines));
        break;
    }
    case skFormula: {
        std::string text = static_cast<TcsEditFormula*>(e)->GetText();
        // The text is written twice, for display and for loading, and `VarValue` is cleared so
        // that an old value can't come back through the fallback in `LoadEditor`.
        setField("VarText", text);
        setField("VarInfo", text);
        setField("VarValue", "");
        break;
    }
    case skColor: {
        auto c = static_cast<ColorComboBox*>(e)->selectedColor();
        // Stored as a decimal number, which is the form the list's cell painter expects. No
        // selection is stored as 0.
        setField("VarValue", std::to_string(int64_t(c.value_or(0))));
        break;
    }
    case skTime: setField("VarValue", hhnn(minutesOf(static_cast<TcsTimeEdit*>(e)->text()))); break;
    case skPassword: setField("VarValue", static_cast<TcsPasswordEdit*>(e)->text()); break;
    default: setField("VarValue", static_cast<TcsTextEdit*>(e)->text()); break;
    }
    // The kind written is that of the editor whose value was just read, not the index in the box,
    // so value and type in the row agree.
    if (qx::db::Field* f = row()->findField("VarType")) f->setAsInteger(kind);
}

// ---- the list ----------------------------------------------------------------------------------

TfrmModifySetting::TfrmModifySetting(Component* owner, TcsCommonSetting& store) : Form(owner), Store(store) {
    setCaption("Настройка параметров");
    setClientSize(805, 466);
    setPosition(FormPosition::ScreenCenter);
    datType.setDataSet(&qType);
    datPar.setDataSet(&qPar);

    auto* bar = add<Panel>("pnlBar");
    bar->setAlign(Align::Top);
    bar->setBounds(0, 0, 805, 28);
    bar->setCaption("");
    DBNavigator11 = bar->add<TDBNavigator1>("DBNavigator11");
    DBNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                                     NavBit(nbRefresh1) | NavBit(nbExit1));
    DBNavigator11->SetDataSource(&datPar);
    // The navigator does not ask before deleting because `DBNavigator11BtnDelete` puts its own
    // question; otherwise the user could be asked twice.
    DBNavigator11->ConfirmDelete = false;
    DBNavigator11->DontLookCanModify = true;
    DBNavigator11->OnBtnEdit = [this](Component*) { DBNavigator11BtnEdit(); };
    DBNavigator11->OnBtnInsert = [this](Component*) { DBNavigator11BtnInsert(); };
    DBNavigator11->OnBtnDelete = [this](Component*) { DBNavigator11BtnDelete(); };
    DBNavigator11->OnBtnRefresh = [this](Component*) { DBNavigator11BtnRefresh(); };
    DBNavigator11->OnBtnExit = [this](Component*) { close(); };

    SprPopup1 = make<TSprPopup>("SprPopup1");
    SprPopup1->SetDBNavigator(DBNavigator11);
    itemSectionDelete = SprPopup1->items().add("Удалить раздел", makeShortCut(vk::Delete, shift::Ctrl),
                                               [this](Component*) { itemSectionDeleteClick(); });
    itemSectionDelete->setName("itemSectionDelete");

    StatusBarForGrid1 = add<TStatusBarForGrid>("StatusBarForGrid1");
    StatusBarForGrid1->setAlign(Align::Bottom);
    StatusBarForGrid1->ControlToolbar = DBNavigator11;
    StatusBarForGrid1->setPanels({{"", 240},
                                  {"F4-Редакт.", 75},
                                  {"Ins-Добавить", 80},
                                  {"Del-Удалить", 80},
                                  {"Ctrl+Del - Удалить раздел", 145},
                                  {"", 50}});

    grdSection = add<TqxDBGrid>("grdSection");
    grdSection->InitSetting();
    grdSection->SetRuntimePropEditor(false);
    grdSection->ClearColumns();
    TcsColumn* section = grdSection->CreateColumn();
    section->SetFieldName("SECTION");
    section->setTitle("Раздел");
    // The whole grid's width (less its indicator and scroll bar): section
    // names are long words.
    section->setWidth(200);
    section->SetReadonly(true);
    grdSection->SetReadOnly(true);
    grdSection->setAlign(Align::Left);
    grdSection->setBounds(0, 28, 237, 400);
    grdSection->setDataSource(&datType);
    grdSection->setPopupMenu(SprPopup1);
    grdSection->OnEnter = [this](Component*) { BDBGrid1Enter(); };

    auto* splitter = add<Splitter>("Splitter1");
    splitter->setAlign(Align::Left);
    splitter->setBounds(237, 28, 3, 400);

    grdSetting = add<TqxDBGrid>("grdSetting");
    grdSetting->InitSetting();
    grdSetting->SetRuntimePropEditor(false);
    grdSetting->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
        bool visible;
    };
    for (Col c : {Col{"VARNOTE", "Наименование", 265, true}, Col{"VARNAME", "Переменная", 115, true},
                  Col{"VARVALUE", "Значение", 252, true}, Col{"VARTYPE", "VarType", 40, false},
                  Col{"VARTEXT", "VarText", 40, false}}) {
        TcsColumn* col = grdSetting->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
        col->setVisible(c.visible);
        col->SetReadonly(true);
    }
    grdSetting->SetReadOnly(true);
    grdSetting->setAlign(Align::Client);
    grdSetting->setBounds(240, 28, 565, 400);
    grdSetting->setDataSource(&datPar);
    grdSetting->setPopupMenu(SprPopup1);
    grdSetting->OnEnter = [this](Component*) { grdSetting1Enter(); };
    grdSetting->SetOnDblClick([this](Component*) { DBNavigator11BtnEdit(); });
    // A colour setting's value cell in its colour.
    grdSetting->OnOutCellPainter = [this](int Row, GridColumn*, const std::string& FieldName, const qx::db::Value& Value,
                                          CellStyle& Style, bool& Done) {
        if (UpperCaseRus(FieldName) != "VARVALUE" || !qPar.active()) return;
        int fi = qPar.fieldIndex("VARTYPE");
        int d = grdSetting->dataRow(Row);
        if (fi < 0 || d < 0) return;
        // The type is read by the number of the row being painted. Reading it through the current
        // record would give every row the type of the selected one.
        qx::db::Value type = qPar.displayValue(d, fi);
        if (type.isNull() || type.asInt64() != skColor) return;
        std::string text = Trim(Value.asString());
        // A value that is empty or holds anything but digits and minus signs is not treated as a
        // colour number.
        if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return;
        Style.background = Color(std::strtoll(text.c_str(), nullptr, 10));
        Done = true;
    };

    qType.afterScroll = [this](qx::db::DataSet&) { qTypeAfterScroll(); };
    // `qPar` is reopened for every section, so the hook is set after each open. It changes the
    // shown text; the stored value stays available through `asString()`, which the hook itself
    // uses.
    qPar.afterOpen = [](qx::db::DataSet& ds) {
        if (qx::db::Field* v = ds.findField("VARVALUE")) {
            v->setOnGetText([](const qx::db::Field& f, bool) {
                qx::db::DataSet& d = f.dataSet();
                qx::db::Field* type = d.findField("VARTYPE");
                qx::db::Field* text = d.findField("VARTEXT");
                // The optionals keep a null field apart from a zero or an empty string, so
                // `SettingDisplayText` can treat these cases differently.
                std::optional<int> t;
                if (type && !type->isNull()) t = int(type->asInteger());
                std::optional<std::string> vt, vv;
                if (text && !text->isNull()) vt = text->asString();
                if (!f.isNull()) vv = f.asString();
                return SettingDisplayText(t, vt, vv);
            });
        }
    };
    OnShow = [this](Component*) { FormShow(); };
}

// The card goes first because its data source may still point at `qPar`. The scroll handler is
// removed before the queries are closed, since a scroll event at that point would open `qPar`
// again.
TfrmModifySetting::~TfrmModifySetting() {
    delete kart_.get();
    qType.afterScroll = nullptr;
    qPar.close();
    qType.close();
}

// An empty string stands for no section: the query is closed, has no rows, or the field is null.
std::string TfrmModifySetting::currentSection() const {
    if (!qType.active() || qType.isEmpty()) return {};
    const qx::db::Field* f = const_cast<TcsQuery&>(qType).findField("SECTION");
    return f && !f->isNull() ? f->asString() : std::string();
}

// Both statements are set before anything is opened, because opening `qType` can already trigger
// the scroll handler, which needs the text and parameters of `qPar`.
void TfrmModifySetting::OpenQueries(const std::string& Section) {
    qType.SetDatabaseName(Store.DatabaseName);
    qPar.SetDatabaseName(Store.DatabaseName);
    TSqlCondition sections = SettingSectionsQuery(Store, Section, IdSettingGroup, FilterText);
    qType.SetSqlText(sections.Text);
    sections.ApplyTo(qType.params());
    TSqlCondition rows = SettingRowsQuery(Store, IdSettingGroup, FilterText);
    qPar.SetSqlText(rows.Text);
    rows.ApplyTo(qPar.params());
    if (qx::db::Param* p = qPar.ParamByName("Section")) p->set(qx::db::Value(std::string()));
    qType.open();
    qType.first();
    // Called directly so that the settings are loaded even if opening and moving to the first row
    // reported no scroll, as may happen with an empty list.
    qTypeAfterScroll();
}

void TfrmModifySetting::FormShow() {
    // Under a filter new rows can't be added. `DBNavigator11BtnInsert` tests the same condition,
    // so hiding the button is not the only barrier.
    if (!Trim(FilterText).empty()) DBNavigator11->Buttons(nbInsert1)->setVisible(false);
    qTypeAfterScroll();
    setActiveControl(grdSetting);
    grdSetting1Enter();
}

// Reloads the settings of the current section. Other methods also call it after a save or a delete
// to show what the table now holds. It does nothing until `OpenQueries` has given `qPar` its
// statement.
void TfrmModifySetting::qTypeAfterScroll() {
    if (qPar.SqlText().empty()) return;
    // The query is closed first because the new parameter value takes effect when it is opened
    // again.
    qPar.close();
    if (qx::db::Param* p = qPar.ParamByName("Section")) p->set(qx::db::Value(currentSection()));
    qPar.open();
}

// Points the navigator at the section list, where rows can be walked and refreshed but not edited;
// a whole section is removed through the menu item. The popup is checked last, after the buttons
// have changed.
void TfrmModifySetting::BDBGrid1Enter() {
    for (int b : {nbInsert1, nbDelete1, nbEdit1}) DBNavigator11->Buttons(b)->SetLocked(true);
    DBNavigator11->Buttons(nbRefresh1)->setEnabled(true);
    DBNavigator11->SetDataSource(&datType);
    SprPopup1->CheckItems();
}

// Undoes what `BDBGrid1Enter` did: the edit buttons are unlocked and the navigator works on the
// settings again.
void TfrmModifySetting::grdSetting1Enter() {
    for (int b : {nbInsert1, nbDelete1, nbEdit1}) DBNavigator11->Buttons(b)->SetLocked(false);
    DBNavigator11->SetDataSource(&datPar);
    SprPopup1->CheckItems();
}

void TfrmModifySetting::runKart(bool Insert) {
    // An open card blocks a second one, which would otherwise share the same edit buffer.
    if (kart_) return;
    auto* kart = app().createForm<TfrmModifySettingKart>("frmModifySettingKart");
    kart_ = kart;
    kart->Store = &Store;
    try {
        if (Insert) {
            std::vector<std::string> sections;
            if (qType.active()) {
                // Collecting the names moves the cursor through the whole list. The bookmark
                // brings it back to the user's section, which `currentSection()` below has to
                // return, and the controls are disabled so the grid does not follow.
                qx::db::Bookmark mark = qType.bookmark();
                qType.disableControls();
                for (qType.first(); !qType.eof(); qType.next()) sections.push_back(qType["SECTION"].asString());
                qType.gotoBookmark(mark);
                qType.enableControls();
            }
            kart->cmbSection->setItems(sections);
            const std::string section = currentSection();
            qPar.append();
            // The new row starts in the selected section and in the window's group; the user may
            // still change the section.
            qPar["SECTION"].setAsString(section);
            if (qx::db::Field* g = qPar.findField("IDSETTINGGROUP"))
                if (qx::db::Param* p = qPar.ParamByName("IdSettingGroup")) g->setValue(p->value);
        } else {
            if (!qPar.active() || qPar.isEmpty()) {
                delete kart;
                return;
            }
            qPar.edit();
        }
        // The row is attached only once it is in insert or edit state, because the card's
        // `FormShow` reads that state to decide which fields to enable.
        kart->datCommonSetting.setDataSet(&qPar);
        if (kart->showModal() == mr::Ok) {
            // Detaching first keeps the card's bound controls from following the cancel and the
            // reload below.
            kart->datCommonSetting.setDataSet(nullptr);
            TSettingRecord r;
            auto text = [&](const char* name) {
                qx::db::Field* f = qPar.findField(name);
                return f && !f->isNull() ? f->asString() : std::string();
            };
            r.Section = text("SECTION");
            r.VarName = text("VARNAME");
            r.VarNote = text("VARNOTE");
            r.VarValue = text("VARVALUE");
            r.VarText = text("VARTEXT");
            r.VarInfo = text("VARINFO");
            r.VarType = StrToIntSafe(text("VARTYPE"));
            r.IdSettingGroup = StrToIntSafe(text("IDSETTINGGROUP"));
            // The record now holds copies of all fields, so the buffer can be dropped. The store
            // does the actual writing, and posting here as well would write the row a second time.
            qPar.cancel();
            try {
                Store.SaveSettingRecord(r, Insert);
            } catch (const std::exception& e) {
                // After a failed save the section is still read again, so the grid shows the
                // table's contents and not the values that were typed.
                ShowError("Ошибка при записи данных: <" + std::string(e.what()) + ">");
            }
            const std::string name = UpperCaseRus(r.VarName);
            qTypeAfterScroll();
            // Reopening puts the cursor at the start, so the saved setting is looked up by name to
            // select it again.
            if (qPar.active()) qPar.locate("VARNAME", qx::db::Value(name));
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    // Reached after Cancel and after an exception, when the row may still be in insert or edit
    // state. After a normal save the query has been reopened and there is nothing left to cancel.
    if (qPar.active() && qPar.editing()) qPar.cancel();
    // The pointer is read again through the watch instead of using the local one, since the card
    // may be gone by now.
    if (TfrmModifySettingKart* k = kart_.get()) {
        k->datCommonSetting.setDataSet(nullptr);
        delete k;
    }
}

void TfrmModifySetting::DBNavigator11BtnEdit() { runKart(false); }

void TfrmModifySetting::DBNavigator11BtnInsert() {
    if (!Trim(FilterText).empty()) return;
    runKart(true);
}

void TfrmModifySetting::DBNavigator11BtnDelete() {
    if (!qPar.active() || qPar.isEmpty() || Trim(qPar["SECTION"].asString()).empty()) return;
    if (!AskQuestion(caption(), "Удалить запись ?")) return;
    const std::string section = qPar["SECTION"].asString(), name = qPar["VARNAME"].asString();
    try {
        TSqlParamValues params{{"Section", qx::db::Value(section)}, {"VarName", qx::db::Value(name)}};
        // A table name can't be passed as a query parameter, so it is checked against the
        // connection before it is joined into the statement. Section and name go in as parameters,
        // so quotes in them do no harm.
        const std::string table = CheckedTableName(ConnectionByName(Store.DatabaseName), Store.TableName());
        if (CommonQuery(Store.DatabaseName, "DELETE FROM " + table + " WHERE Section = :Section AND VarName = :VarName",
                        params))
            Store.Changed = true;
    } catch (const std::exception& e) {
        ShowError("Ошибка при записи данных: <" + std::string(e.what()) + ">");
    }
    qTypeAfterScroll();
}

// Refreshes whichever list the navigator points at, that is the grid entered last.
void TfrmModifySetting::DBNavigator11BtnRefresh() {
    qx::db::DataSource* s = DBNavigator11->GetDataSource();
    if (s && s->dataSet()) RefreshDataSet(*s->dataSet());
}

void TfrmModifySetting::itemSectionDeleteClick() {
    const std::string section = currentSection();
    if (section.empty()) return;
    if (!AskQuestion("Общие параметры системы", "Удалить раздел \"" + section + "\" ?")) return;
    std::string error;
    // Group and filter are passed on along with the section, the same pair that selects the rows
    // on screen. A refusal without an error text stays silent.
    if (!DeleteSettingSection(Store, section, IdSettingGroup, FilterText, error) && !error.empty()) ShowError(error);
    // The section list itself has changed, so `qType` is reopened, not just `qPar`. The cursor
    // then goes to the first section and its settings are loaded.
    qType.close();
    qType.open();
    qType.first();
    qTypeAfterScroll();
}

// ---- the store's window ------------------------------------------------------------------------

void InstallSettingsEditor() {
    // The callback runs the whole life of one window: create, configure, show modally, delete.
    // Each call gets a new form, so no filter, group or caption carries over from the last one.
    SetSettingsEditorWindow([](TcsCommonSetting& Store, const std::string& Section, int IdSettingGroup,
                               const std::string& Filter) {
        auto* f = app().createForm<TfrmModifySetting>("frmModifySetting", Store);
        // Filter and group are set before `OpenQueries`, which uses them in both statements, and
        // before `FormShow`, which hides the insert button by the filter.
        f->FilterText = Filter;
        f->IdSettingGroup = IdSettingGroup;
        try {
            // Group 0 means no group and keeps the plain caption. For a group whose name is not
            // found or null, the name part stays empty.
            if (IdSettingGroup > 0) {
                qx::db::Value name = SelectOneValue(Store.DatabaseName, "select Name from SettingGroup where Id = :Id",
                                                    {{"Id", qx::db::Value(IdSettingGroup)}});
                f->setCaption(f->caption() + " по разделу " + (name.isNull() ? std::string() : name.asString()));
            }
            f->OpenQueries(Section);
            Store.Changed = false;
            f->showModal();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        // The form is deleted after a normal close and after a reported error alike, since both
        // paths arrive here.
        delete f;
    });
}
