/*
 * Builds and runs the goods card, one window class that adds, copies, edits and views an item and
 * also serves as filter dialog, layout designer and designer's test. An entry point sets Shop,
 * Goods and the mode fields and then shows the card; doShow lists the categories, loads the item
 * and draws the chosen category's user fields through ControlsFromBase. On leaving an edit its
 * text goes to Values, the formula fields and the full name are recalculated and the category's
 * script may run. Ok takes a snapshot with State, checks it and hands it to TLabelKartSave. The
 * goods card and the filter card are kept between openings, so whatever one opening leaves behind
 * must be set or cleared for the next.
 */
#include "goods/LabelKart.h"
#include "references/ReferenceSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "goods/GoodsHooks.h"
#include "goods/LabelFilter.h"
#include "goods/ShopLabel.h"
#include "platform/os/NameValue.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "references/AnyTablePanelCode.h"
#include "references/AnyTableRecords.h"
#include "references/DesignerCardTest.h"
#include "references/DesignerVocabulary.h"
#include "references/SystemAnyTables.h"
#include "trade/core/Shop.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "users/User.h"
#include "userfields/CardDesignHook.h"
#include "userfields/csCardDesignForm.h"
#include "userfields/csControlsFromBase.h"
#include "userfields/csDesigner.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace qx::ui;

namespace {

// The width the card is designed at. The main panels are created this wide and the closing buttons
// are placed back from the right edge: 640 - 220 = 420 for Ok and 640 - 110 = 530 for Cancel.
constexpr int kWidth = 640;

// The label is put 3 points below the given top, so a caller can pass the same top for a label and
// its edit and the two texts line up: with top 4 the edit starts at 4 and the label at 7.
Label* fieldLabel(Control* parent, const char* name, const char* text, int left, int top, int width = 120) {
    auto* l = parent->add<Label>(name);
    l->setCaption(text);
    l->setBounds(left, top + 3, width, 20);
    return l;
}

// Minus signs are switched off for these edits, as they hold rates, markups, pack sizes and the
// bounds of filter ranges. The number of decimals differs by edit: 2 for money and percents, 3 for
// quantities, 4 for the pack size.
TEditNumber* number(Control* parent, const char* name, int left, int top, int decimals) {
    auto* e = parent->add<TEditNumber>(name);
    e->SetDecimalCount(decimals);
    e->SetLetMinus(false);
    e->setBounds(left, top, 80, 24);
    return e;
}

// Rounds to two decimals before making the text: 7.126 becomes 712.6, then 713, then 7.13. The
// pack size has an edit with four decimals, so its text is made with FloatToSqlStr directly and
// would lose digits here.
std::string numberText(double X) {
    std::string s = FloatToSqlStr(std::round(X * 100) / 100);
    return s;
}

// The text of an integer property ("1", "-5"); anything else raises.
int integerOf(const std::string& Text) {
    // std::stoi stops quietly at the first character that is no digit, so the count of used
    // characters is compared with the whole length: "12px" gives 12 with 2 of 4 characters used
    // and is refused. Empty text makes stoi itself throw, and so does a number too large for an
    // int.
    const std::string t = Trim(Text);
    size_t used = 0;
    const int v = std::stoi(t, &used);
    if (used != t.size()) throw std::invalid_argument("'" + Text + "' is not a valid integer value");
    return v;
}

// Accepts "1" or a word that starts with a Latin T or a Cyrillic Д in either case, such as "True"
// or "да". The text is decoded first because a Cyrillic letter takes two bytes in UTF-8 and could
// not be compared as one char. Empty text, "0" and "10" are false.
bool truthOf(const std::string& Text) {
    if (Text == "1") return true;
    const std::u32string u = DecodeUtf8(Text);
    return !u.empty() && (u[0] == U'T' || u[0] == U't' || u[0] == U'Д' || u[0] == U'д');
}

bool startsWith(const std::string& S, const std::string& P) { return S.compare(0, P.size(), P) == 0; }

// Shown with every panel it stands on (the card itself may not be up yet).
bool shownOnCard(const Control* C) {
    // A control's own flag stays true while a panel around it is hidden, so each parent up to the
    // form is asked. The form itself is left out, because doShow calls this before the window is
    // on screen.
    for (; C && !dynamic_cast<const Form*>(C); C = C->parent())
        if (!C->visible()) return false;
    // Running out of parents without meeting a form means the control stands on no card, and that
    // counts as not shown.
    return C != nullptr;
}

} // namespace

// Creates the controls and handlers and reads no data. Shop, Goods and the mode fields are set by
// the caller after this and are used when the card is shown.
TfrmLabelKart::TfrmLabelKart(Component* owner) : TFormKart(owner) {
    build();
}

// The scanner's handler captures this card, so it has to be given back before the object goes. The
// window's place is saved under the name of the category drawn last; without a drawn category
// there is no name and nothing is saved.
TfrmLabelKart::~TfrmLabelKart() {
    scannerBack();
    if (FormLayout && !FormLayout->LayoutName().empty()) FormLayout->SaveLayout();
}

TcsBarCode& TfrmLabelKart::barCodes() {
    // Without the business object's service a card still makes and checks codes.
    static TcsBarCode standalone;
    // The fallback is one static object shared by the cards that have no bar code service. The id
    // generator is filled in at first use if the chosen object has none, since new codes are made
    // with the same object that checks them.
    TcsBarCode& bc = Shop && Shop->csBarCode ? *Shop->csBarCode : standalone;
    if (!bc.GenId && Shop) bc.GenId = Shop->GenId;
    return bc;
}

// Each category keeps its own window place, and the filter variant has one apart from the item
// card: category 5 gives "frmLabelKart_5" on the goods card and "frmLabelKartFilter_5_FILTR" on
// the kept filter card.
std::string TfrmLabelKart::LayoutNameFor(int Category) const {
    // A card made for one call (a nested card, a design run) has no name of
    // its own; it keeps the place of the goods card all the same.
    const std::string base = name().empty() ? std::string("frmLabelKart") : name();
    return base + "_" + std::to_string(Category) + (FilterMode ? "_FILTR" : "");
}

// Shows the calculated name, cut to the length of the FullName column, and returns what is shown.
// The length is counted in characters, not bytes. With a column of 100, a name of 120 characters
// is cut to 100 and the user is warned. If the length can't be found, the name is left whole.
std::string TfrmLabelKart::ShowFullName(const std::string& Name) {
    std::string shown = Name;
    int length = 0;
    if (Shop && Shop->GetFieldLength("Label", "FullName", length) && length > 0 && Utf8Length(Name) > length) {
        shown = StrLeft(Name, length);
        if (!FilterMode && Name != lastFullName_)
            ShowWarning("Внимание !!! Длина вычисленого полного наименования ТМЦ (" + Name + ") " + "больше " +
                        std::to_string(length) + " символов." + "\r" + "Полученное наименование: " + shown);
    }
    // Keeps the uncut name. The name is recalculated each time an edit is left, and comparing with
    // this value lets the warning appear again only when the calculated name has changed.
    lastFullName_ = Name;
    lblFullName->setCaption(shown);
    return shown;
}

void TfrmLabelKart::build() {
    setCaption("Карточка ТМЦ");
    setBounds(0, 0, kWidth, 520);
    setKeyPreview(true);
    SetShowHintBar(true);
    // Both flags live in ReportVariables and not in the card, so they are put into a known state
    // before anything can ask for them. Form_IsLoaded becomes true once the card is up, and
    // Form_IsSaving is true while TLabelKartSave::Save runs.
    ReportVariables().Set("Form_IsLoaded", Variant(false));
    ReportVariables().Set("Form_IsSaving", Variant(false));

    pnlLabelCategory = add<Panel>("pnlLabelCategory");
    pnlLabelCategory->setBounds(0, 0, kWidth, 56);
    pnlLabelCategory->setAlign(Align::Top);
    cmbLabelCategory = pnlLabelCategory->add<ComboBox>("cmbLabelCategory");
    cmbLabelCategory->setStyle(ComboBox::Style::DropDownList);
    cmbLabelCategory->setHint("Категория ТМЦ");
    cmbLabelCategory->setBounds(8, 4, 420, 24);
    btnClearCategory = pnlLabelCategory->add<Button>("btnClearCategory");
    btnClearCategory->setCaption("Очистить");
    btnClearCategory->setBounds(436, 3, 90, 26);
    btnClearCategory->setTabStop(false);
    lblFullName = pnlLabelCategory->add<Label>("lblFullName");
    lblFullName->setBounds(8, 32, kWidth - 16, 20);

    pnlCode = add<Panel>("pnlCode");
    pnlCode->setBounds(0, 56, kWidth, 64);
    pnlCode->setAlign(Align::Top);
    lblCode = fieldLabel(pnlCode, "lblCode", "Код товара", 8, 4);
    edtCode = pnlCode->add<TcsTextEdit>("edtCode");
    edtCode->setBounds(130, 4, 150, 24);
    edtCode->setMaxLength(15);
    lblBarCode = fieldLabel(pnlCode, "lblBarCode", "&Штрих-код", 290, 4, 90);
    edtBarCode = pnlCode->add<TcsTextEdit>("edtBarCode");
    edtBarCode->setBounds(385, 4, 170, 24);
    edtBarCode->setMaxLength(30);
    edtBarCode->setHint(
        "Ctrl+1  локальный штрих-код, Ctrl+2  весовой код, Ctrl+3  короткий код, Ctrl+4 добавить контрольную сумму");
    lblTypeSkidka = fieldLabel(pnlCode, "lblTypeSkidka", "Тип скидки", 8, 34);
    cmbTypeSkidka = pnlCode->add<ComboBox>("cmbTypeSkidka");
    cmbTypeSkidka->setStyle(ComboBox::Style::DropDownList);
    cmbTypeSkidka->setBounds(130, 34, 200, 24);

    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setBounds(0, 380, kWidth, 92);
    pnlBottom->setAlign(Align::Bottom);
    pnlEd = pnlBottom->add<Panel>("pnlEd");
    pnlEd->setBounds(0, 0, 200, 30);
    lblEd = fieldLabel(pnlEd, "lblEd", "Ед. изм.", 8, 3, 60);
    // The unit is picked from the units table by its name.
    pcEd = pnlEd->add<TShopAnyTableSprPanelCode>("pcEd");
    pcEd->setBounds(70, 3, 125, 24);
    pcEd->SetFieldId("ID");
    pcEd->SetFieldCode("NAME");
    pcEd->SetFieldName("NAME");
    // The picker's code column and name column are both NAME, so its code edit holds the unit's
    // name. The rest of the card can therefore treat edtEd as a plain text edit that holds what is
    // stored in ED.
    edtEd = pcEd->CodeEdit();
    edtEd->setMaxLength(10);
    lblNDS = fieldLabel(pnlBottom, "lblNDS", "НДС", 200, 3, 40);
    edtNDS = number(pnlBottom, "edtNDS", 240, 3, 2);
    lblNP = fieldLabel(pnlBottom, "lblNP", "НСП", 330, 3, 40);
    edtNP = number(pnlBottom, "edtNP", 370, 3, 2);
    chkIsAlcohol = pnlBottom->add<CheckBox>("chkIsAlcohol");
    chkIsAlcohol->setCaption("Алкогольная продукция");
    chkIsAlcohol->setBounds(465, 5, 170, 22);
    lblPartiaKoef = fieldLabel(pnlBottom, "lblPartiaKoef", "Дробное кол-во партии", 8, 33, 160);
    edtPartiaKoef = number(pnlBottom, "edtPartiaKoef", 170, 33, 2);
    pnlLargeEd = pnlBottom->add<Panel>("pnlLargeEd");
    pnlLargeEd->setBounds(260, 30, 380, 30);
    lblLargeKoef = fieldLabel(pnlLargeEd, "lblLargeKoef", "В упаковке", 0, 3, 80);
    edtLargeKoef = number(pnlLargeEd, "edtLargeKoef", 80, 3, 4);
    lblEdLarge = fieldLabel(pnlLargeEd, "lblEdLarge", "Ед.изм. упаковки", 170, 3, 120);
    edtEdLarge = pnlLargeEd->add<TcsTextEdit>("edtEdLarge");
    edtEdLarge->setBounds(290, 3, 80, 24);
    pnlNacenka = pnlBottom->add<Panel>("pnlNacenka");
    pnlNacenka->setBounds(0, 60, kWidth, 30);
    lblNacenka = fieldLabel(pnlNacenka, "lblNacenka", "Средняя наценка :", 8, 3, 130);
    edtNacenka = number(pnlNacenka, "edtNacenka", 140, 3, 2);
    lblNacenka1 = fieldLabel(pnlNacenka, "lblNacenka1", "Диапазон :  от", 230, 3, 100);
    edtNacenka1 = number(pnlNacenka, "edtNacenka1", 330, 3, 2);
    lblNacenka2 = fieldLabel(pnlNacenka, "lblNacenka2", "до", 420, 3, 30);
    edtNacenka2 = number(pnlNacenka, "edtNacenka2", 450, 3, 2);

    pnlForFilter = add<Panel>("pnlForFilter");
    pnlForFilter->setBounds(0, 350, kWidth, 27);
    // Stays hidden on an item card. The filter dialog shows it for a quantity or price range, and
    // doShow shows it when suppliers are the one thing it has to offer.
    pnlForFilter->setVisible(false);
    pnlForFilter->setAlign(Align::Bottom);
    lblKoltek = fieldLabel(pnlForFilter, "lblKoltek", "Текущее количество", 8, 1, 125);
    edtKoltek1 = number(pnlForFilter, "edtKoltek1", 135, 1, 3);
    edtKoltek2 = number(pnlForFilter, "edtKoltek2", 220, 1, 3);
    cmbCena = pnlForFilter->add<ComboBox>("cmbCena");
    cmbCena->setStyle(ComboBox::Style::DropDownList);
    cmbCena->setBounds(310, 1, 150, 24);
    edtCena1 = number(pnlForFilter, "edtCena1", 465, 1, 2);
    edtCena2 = number(pnlForFilter, "edtCena2", 550, 1, 2);

    pnlBtn = add<Panel>("pnlBtn");
    pnlBtn->setBounds(0, 476, kWidth, 40);
    pnlBtn->setAlign(Align::Bottom);
    btnEditLabelKart = pnlBtn->add<Button>("btnEditLabelKart");
    btnEditLabelKart->setCaption("Редактировать");
    btnEditLabelKart->setBounds(220, 6, 120, 28);
    BtnOk = pnlBtn->add<TBtnOk>("BtnOk");
    BtnOk->setModalResult(mr::None);  // OK closes only after the checks and the save
    BtnOk->setBounds(kWidth - 220, 6, 100, 28);
    BtnCancel1 = pnlBtn->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(kWidth - 110, 6, 100, 28);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk;

    ControlsFromBase = make<TcsControlsFromBase>("ControlsFromBase");
    ControlsFromBase->HostForm = this;
    ControlsFromBase->HostKind = "LABEL";
    ControlsFromBase->DataTableName = "Label";
    // Scripts and formulas reach the card's own controls through these two hooks, under names that
    // start with FORM.LABEL. The bool results are dropped here: a name the card does not know
    // leaves Value as it came.
    ControlsFromBase->OnGetValue = [this](const std::string& Name, ::Variant& Value) {
        GetInterpretatorValue(Name, Value);
    };
    ControlsFromBase->OnSetValue = [this](const std::string& Name, const ::Variant& Value) {
        SetInterpretatorValue(Name, Value);
    };
    // This ties the full name to the formula fields: CalcFormulaFields on ControlsFromBase ends in
    // fullNameWhileEditing, so code that recalculates the fields need not refresh the name itself.
    ControlsFromBase->OnCalcFormulaFields = [this](TcsControlsFromBase&) { fullNameWhileEditing(); };

    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1->OnClick = [this](Component*) { BtnCancel1Click(); };
    btnEditLabelKart->OnClick = [this](Component*) { btnEditLabelKartClick(); };
    btnClearCategory->OnClick = [this](Component*) {
        // Changing the index by code is followed by an explicit call of the exit handler. With no
        // category that handler returns early, so the fields drawn for the last category stay
        // until another one is chosen.
        cmbLabelCategory->setItemIndex(-1);
        cmbLabelCategoryExit();
    };
    cmbLabelCategory->OnChange = [this](Component*) {
        // While doShow fills the list and selects in it, showing_ is false and changes are
        // ignored. doShow calls the handler itself once the item is loaded; without this guard the
        // pages could be built from a half-loaded card.
        if (showing_) cmbLabelCategoryExit();
    };
    cmbLabelCategory->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == vk::Delete && shift == shift::None) {
            cmbLabelCategory->setItemIndex(-1);
            cmbLabelCategoryExit();
            // A zero key tells the later handlers that the key has been used up.
            key = 0;
        }
    };
    edtBarCode->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { edtBarCodeKeyDown(key, shift); };
    edtBarCode->OnExit = [this](Component*) { edtBarCodeExit(); };
    edtCode->OnExit = [this](Component*) { valueLeft("CODE"); };
    // The picker looks the unit up first.
    edtEd->OnExit = [this, pickerExit = edtEd->OnExit](Component* Sender) {
        // pickerExit was copied from the edit while the lambda was being made, before the
        // assignment replaced the handler, so it is the picker's own one. Running it first lets
        // valueLeft record the text as the lookup left it.
        if (pickerExit) pickerExit(Sender);
        valueLeft("ED");
    };
    edtEdLarge->OnExit = [this](Component*) { valueLeft("EDLARGE"); };
    edtNDS->OnExit = [this](Component*) { valueLeft("NDS"); };
    edtNP->OnExit = [this](Component*) { valueLeft("NP"); };
    // Remembers the markup on entry so that merely passing through the edit does not overwrite a
    // range the user has set by hand.
    edtNacenka->OnEnter = [this](Component*) { nacenkaAtEnter_ = edtNacenka->GetValue(); };
    edtNacenka->OnExit = [this](Component*) {
        // The range follows the average markup when it changed.
        const double p = Goods ? Goods->AutoDiapazonNacenka : 0;
        const double m = edtNacenka->GetValue();
        if (p > 0 && m != nacenkaAtEnter_) {
            // AutoDiapazonNacenka is a percentage of the markup itself, not percentage points. A
            // markup of 20 with a setting of 10 gives 20 - 2 = 18 and 20 + 2 = 22. A setting of 0
            // leaves the range alone.
            edtNacenka1->SetValue(m - m * p / 100);
            edtNacenka2->SetValue(m + m * p / 100);
        }
        valueLeft("NACENKA");
    };
    edtNacenka1->OnExit = [this](Component*) { valueLeft("NACENKA1"); };
    edtNacenka2->OnExit = [this](Component*) { valueLeft("NACENKA2"); };
    edtLargeKoef->OnExit = [this](Component*) { valueLeft("LARGEKOEF"); };
    edtPartiaKoef->OnExit = [this](Component*) { valueLeft("PARTIAKOEF"); };
    cmbTypeSkidka->OnExit = [this](Component*) { valueLeft("IDSKIDKA"); };
    // The scanner is given back here as well as in doHide and the destructor; scannerBack does
    // nothing the second time. Just a layout card asks to be freed on closing, while the kept
    // cards must live on for the next opening. finishLayout runs first because it still needs the
    // card's fields.
    OnClose = [this](Component*, CloseAction& Action) {
        scannerBack();
        if (!LayoutMode) return;
        finishLayout(modalResult() == mr::Ok);
        Action = CloseAction::Free;
    };
    FormLayout = make<TFormLayout>("FormLayout");
}

// The list's lines and categoryIds_ run in parallel, so the line number is the index of the id.
// With nothing chosen, or an index outside the ids, the answer is 0, which the rest of the card
// reads as no category.
int TfrmLabelKart::CategoryId() const {
    const int i = cmbLabelCategory->itemIndex();
    return i >= 0 && i < int(categoryIds_.size()) ? categoryIds_[size_t(i)] : 0;
}

// Selects by id. An id that is not in the list, for example of a category that CategoryFilter
// leaves out, clears the choice instead of keeping the previous one.
void TfrmLabelKart::SetCategoryId(int Id) {
    for (size_t i = 0; i < categoryIds_.size(); ++i)
        if (categoryIds_[i] == Id) {
            cmbLabelCategory->setItemIndex(int(i));
            return;
        }
    cmbLabelCategory->setItemIndex(-1);
}

// Mode 1 edits, 0 shows the card with a button that switches to editing, and -1 only shows it.
// doShow calls this last, when the drawn fields exist, since they are locked and unlocked here
// with the fixed panels.
void TfrmLabelKart::SetIsEditLabelKart(int Mode) {
    EditMode = Mode;
    ControlsFromBase->ViewOnly = Mode < 0;
    const bool edit = Mode == 1;
    btnEditLabelKart->setVisible(Mode == 0);
    pnlLabelCategory->setEnabled(edit);
    pnlCode->setEnabled(edit);
    pnlBottom->setEnabled(edit);
    // On a designer's test the Ok button is visible but disabled, so the card looks as it will in
    // use while BtnOkClick turns away.
    BtnOk->setEnabled(edit && !TestMode);
    BtnOk->setVisible(edit);
    // A designer's card (a test or a layout) stays with its category.
    if (TestMode || LayoutMode) {
        cmbLabelCategory->setEnabled(false);
        btnClearCategory->setEnabled(false);
    }
    BtnCancel1->setCaption(edit ? "Отмена" : "Закрыть");
    // Neither the fields' box nor the bar code memo exists until a category is drawn, and the memo
    // also needs the setting for several bar codes.
    if (boxLabelKart) boxLabelKart->setEnabled(edit);
    if (memBarCodes) memBarCodes->setReadOnly(!edit);
    std::string c = caption();
    // doShow gives an existing item the editing prefix whatever its mode and relies on this swap:
    // in mode 0 "Редактирование. Сыр" becomes "Просмотр. Сыр", and pressing the edit button turns
    // it back. Captions without either prefix are left as they are.
    if (edit && startsWith(c, "Просмотр. ")) c = "Редактирование. " + c.substr(std::string("Просмотр. ").size());
    if (!edit && startsWith(c, "Редактирование. "))
        c = "Просмотр. " + c.substr(std::string("Редактирование. ").size());
    setCaption(c);
}

void TfrmLabelKart::btnEditLabelKartClick() {
    // EditMode becomes 1 here, and from then on BarCodeEvent accepts scanned codes. The scanner
    // was already taken when the card was shown.
    SetIsEditLabelKart(1);
    if (ControlsFromBase->FirstFocusControl && ControlsFromBase->FirstFocusControl->visible() &&
        ControlsFromBase->FirstFocusControl->enabled())
        ControlsFromBase->FirstFocusControl->setFocus();
}

// Takes an id list with or without one comma at each end and keeps it bare: ",12,15," becomes
// "12,15", and its one comma plus 1 gives the count 2 for the label. An empty list clears the
// label.
void TfrmLabelKart::SetSelectedDocs(const std::string& List) {
    std::string ids = Trim(List);
    if (!ids.empty() && ids.front() == ',') ids.erase(0, 1);
    if (!ids.empty() && ids.back() == ',') ids.pop_back();
    SelectedDocs = ids;
    if (lblSelectedDocs)
        lblSelectedDocs->setCaption(ids.empty() ? std::string()
                                                : "Выбрано: " + std::to_string(std::count(ids.begin(), ids.end(), ',') + 1));
}

void TfrmLabelKart::BtnSelectDocsForFiltrClick() {
    std::string ids;
    // The document list comes from a hook that has to be installed; without it the button does
    // nothing. If the hook returns false, the earlier choice stays.
    if (Shop && GoodsHooks().SelectDocuments && GoodsHooks().SelectDocuments(*Shop, ids)) SetSelectedDocs(ids);
}

// A modal card is closed by its modal result. The layout card is shown without being modal and has
// to be closed explicitly.
void TfrmLabelKart::BtnCancel1Click() {
    setModalResult(mr::Cancel);
    if (!isModal()) close();
}

// The user fields see the key first. A key they set to 0 is used up and does not reach the base
// form.
void TfrmLabelKart::keyUp(KeyCode& key, ShiftState shift) {
    ControlsFromBase->HandleFormKeyUp(key, shift);
    if (key) TFormKart::keyUp(key, shift);
}

void TfrmLabelKart::keyDown(KeyCode& key, ShiftState shift) {
    // F4 does what the edit button does and is used up even when the button is hidden, so on a
    // card already in editing it does not reach the user fields.
    if (key == vk::F4 && shift == shift::None) {
        if (btnEditLabelKart->visible() && btnEditLabelKart->enabled()) btnEditLabelKartClick();
        key = 0;
        return;
    }
    ControlsFromBase->HandleFormKeyDown(key, shift);
    if (key) TFormKart::keyDown(key, shift);
}

// Reads the categories with a status of 0 or more, narrowed by CategoryFilter, and keeps ids and
// names in step. The ids of the filter are passed on with the parameters that
// SQLWhereFromCommaString returns.
void TfrmLabelKart::loadCategories() {
    std::string sql = " SELECT * FROM LabelCategory WHERE (Status >= 0) ";
    TSqlParamValues params;
    if (!Trim(CategoryFilter).empty()) {
        const TSqlCondition c = SQLWhereFromCommaString(CategoryFilter, "LabelCategory.Id");
        if (!c.Text.empty()) {
            sql += " AND " + c.Text;
            params = c.Params;
        }
    }
    sql += " ORDER BY Name";
    // The choice is remembered by id and not by line, because the new list may be longer, shorter
    // or in another order. It is set again after the list is filled and cleared if the category is
    // no longer offered.
    const int before = CategoryId();
    const TSelectedRows rows = SelectRows(MainConnectionName, sql, params);
    categoryIds_.clear();
    std::vector<std::string> names;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        categoryIds_.push_back(int(rows.Field(i, "ID").asInt64()));
        names.push_back(rows.Field(i, "NAME").isNull() ? std::string() : rows.Field(i, "NAME").asString());
    }
    cmbLabelCategory->setItems(names);
    // A list of 1 to 19 categories opens in full: 7 names give 7 rows. An empty list or one of 20
    // and more gets 20 rows.
    cmbLabelCategory->setDropDownRows(names.size() >= 1 && names.size() <= 19 ? int(names.size()) : 20);
    SetCategoryId(before);
}

void TfrmLabelKart::loadItem() {
    TShopLabel& g = *Goods;
    // The row the card is filled from: the parent item for an item added under one, otherwise the
    // item edited or copied. For a blank new item both ids are 0, the row set stays empty, and the
    // two lambdas below return "" and 0, so the same code clears what the last opening left in the
    // edits.
    const int source = TemplateId > 0 ? TemplateId : ItemId;
    const TSelectedRows item =
        source > 0 ? SelectRows(MainConnectionName, "SELECT * FROM Label WHERE id = :IdLabel", {{"IdLabel", source}})
                   : TSelectedRows();
    auto text = [&](const char* f) {
        return item.Empty() || item.Field(0, f).isNull() ? std::string() : Trim(item.Field(0, f).asString());
    };
    auto num = [&](const char* f) {
        return item.Empty() || item.Field(0, f).isNull() ? 0.0 : item.Field(0, f).asNumber();
    };
    if (IsNewItem) {
        // The new item's id is taken when the card opens, because the checks and the user fields
        // need it before the save. runCard sets RecordId to 0 first; a positive value would be
        // kept. Closing the card without saving does not give the id back.
        if (RecordId <= 0) RecordId = Shop->GenId->NextId("LABEL");
    } else {
        RecordId = ItemId;
    }
    if (!item.Empty()) setCaption(text("FULLNAME"));
    IdParent = int(num("IDPARENT"));
    // A new item is shown the code it will get; the generator steps only when
    // the item is stored, so a card closed without saving uses no code up.
    proposedCode_.clear();
    // The code shown is one above the generator's current value: 41 gives "42", and an unused
    // generator that reads -1 is raised to 0 and gives "1". State compares the edit with this text
    // to tell whether the user has typed another code.
    if (IsNewItem && g.LocalCodeByGenId() && Shop->GenId)  // a generator still at 0 reads as -1
        proposedCode_ = std::to_string(std::max(Shop->GenId->CurrentId("LABELCODE"), 0) + 1);
    if (IsNewItem) edtCode->setText(proposedCode_);
    else edtCode->setText(text("CODE"));
    const int skidka = int(num("IDSKIDKA"));
    // An id that is not in the list falls back to the first discount type. With no types loaded,
    // which is also the case when the setting is off, nothing is selected.
    int index = 0;
    for (size_t i = 0; i < skidkaIds_.size(); ++i)
        if (skidkaIds_[i] == skidka) index = int(i);
    cmbTypeSkidka->setItemIndex(skidkaIds_.empty() ? -1 : index);
    // The part quantity belongs to items derived from another item: a new one added under a
    // parent, or a stored one whose IDPARENT points to a different item. One that points to itself
    // does not count.
    const bool koef = g.UseKoefEd && (IsNewItem ? TemplateId > 0 : IdParent >= 1 && IdParent != ItemId);
    edtPartiaKoef->setVisible(koef);
    lblPartiaKoef->setVisible(koef);
    edtPartiaKoef->SetValue(num("PARTIAKOEF"));
    chkIsAlcohol->setChecked(num("ISALCOHOL") == 1);
    // A copy or an item made under a parent takes over the other values but starts with an empty
    // bar code.
    edtBarCode->setText(IsNewItem ? std::string() : text("BARCODE"));
    edtEd->setText(text("ED"));
    edtNP->SetValue(num("NP"));
    edtNDS->SetValue(num("NDS"));
    edtNacenka1->SetValue(num("NACENKA1"));
    edtNacenka2->SetValue(num("NACENKA2"));
    edtNacenka->SetValue(num("NACENKA"));
    edtLargeKoef->SetValue(num("LARGEKOEF"));
    edtEdLarge->setText(text("EDLARGE"));
    if (!IsNewItem || TemplateId <= 0) SetCategoryId(int(num("IDCATEGORY")));
    else SetCategoryId(int(num("IDCATEGORY")));
}

// Prepares the whole card at every showing, in an order that matters: lists before the item that
// selects in them, the item before the category's fields, and editing mode, focus and scanner
// last. Nothing may assume a fresh window, as the kept cards come here again with the controls and
// texts of the last opening.
void TfrmLabelKart::doShow() {
    showing_ = false;
    Shop = Shop ? Shop : MainShop;
    Goods = Goods ? Goods : (Shop ? Shop->ShopLabel : nullptr);
    if (!Shop || !Goods) throw std::logic_error("The goods card needs the business object and its goods service");
    TShopLabel& g = *Goods;
    try {
        ReportVariables().Set("Form_IsLoaded", Variant(false));
        ReportVariables().Set("Form_IsSaving", Variant(false));
        Values.Clear();
        ReturnedValues.clear();
        lblFullName->setVisible(!FilterMode);
        // Laying the fields out, the card shows only them.
        pnlCode->setVisible(!LayoutMode);
        pnlBottom->setVisible(!LayoutMode);
        // The designer is made for layout cards alone, and before the category is drawn, because
        // RefreshLabelKart passes it on to ControlsFromBase.
        if (LayoutMode && !Designer) Designer = make<TcsDesigner>("Designer");
        if (FilterMode) {
            // The button and its label are made once and reused, while the choice of documents is
            // emptied at each opening.
            if (!btnSelectDocsForFiltr) {
                btnSelectDocsForFiltr = pnlBtn->add<Button>("btnSelectDocsForFiltr");
                btnSelectDocsForFiltr->setCaption("Ассортимент из накладных");
                btnSelectDocsForFiltr->setBounds(8, 6, 200, 28);
                btnSelectDocsForFiltr->OnClick = [this](Component*) { BtnSelectDocsForFiltrClick(); };
                lblSelectedDocs = pnlBtn->add<Label>("lblSelectedDocs");
                lblSelectedDocs->setBounds(214, 12, 120, 18);
            }
            SetSelectedDocs("");
        }
        // Suppliers: the records of the reference kinds the setting lists.
        std::string kinds;
        // Each part of the setting is turned into a number and back, so what later goes into the
        // IN list consists of digits and commas. "3, 7" gives "3,7"; parts that do not give a
        // number above 0 are dropped. An empty result means no supplier picker.
        for (const std::string& k : SplitText(g.DefineSprSupplierList, ','))
            if (const int id = StrToIntSafe(Trim(k)); id > 0) kinds += (kinds.empty() ? "" : ",") + std::to_string(id);
        const bool suppliers = FilterMode && AllowSuppliers && !kinds.empty();
        if (suppliers && !pcSuppliers) {
            lblSuppliers = pnlForFilter->add<Label>("lblSuppliers");
            lblSuppliers->setCaption("Поставщики");
            lblSuppliers->setBounds(8, 31, 100, 18);
            pcSuppliers = pnlForFilter->add<TcsPanelFewCode>("pcSuppliers");
            pcSuppliers->setBounds(110, 28, kWidth - 120, 24);
            pcSuppliers->TableName = "CommonSpr";
            pcSuppliers->SetFieldCode("Code");
            pcSuppliers->SetFieldName("Name");
            pcSuppliers->SetFieldId("ID");
        }
        // The picker stays once it has been made, so an opening without suppliers has to clear its
        // filter and hide it; a visible one would be read by the Ok check and by the filter
        // dialog.
        if (pcSuppliers) {
            pcSuppliers->SetFilterText(suppliers ? "CommonSpr.Id_Type IN (" + kinds + ")" : std::string());
            pcSuppliers->setVisible(suppliers);
            lblSuppliers->setVisible(suppliers);
        }
        // The suppliers take a second row in the panel, hence 55 points of height instead of 27.
        pnlForFilter->setHeight(suppliers ? 55 : 27);
        if (FilterMode && !pnlForFilter->visible() && suppliers) {
            // Above the bottom panels, whatever the window's height.
            pnlForFilter->setTop(0);
            pnlForFilter->setVisible(true);
        }
        if (!unitPickerReady_) prepareUnitPicker();
        // A unit that must come from the units table is marked by its label.
        Font unitFont = lblEd->font();
        unitFont.bold = g.UseEdListSpr;
        lblEd->setFont(unitFont);
        pnlLargeEd->setVisible(g.UseLargeEd);
        pnlNacenka->setVisible(g.LookNacenka);
        edtNP->setVisible(g.UseLabelNP);
        lblNP->setVisible(g.UseLabelNP);
        edtNDS->setVisible(g.UseLabelNDS);
        lblNDS->setVisible(g.UseLabelNDS);
        // Categories and discount types must be listed before loadItem, which looks ids up in both
        // lists and would otherwise select nothing.
        loadCategories();
        skidkaIds_.clear();
        skidkaSymbols_.clear();
        if (g.UseDopSkidka) {
            std::vector<std::string> names;
            const TSelectedRows r = SelectRows(MainConnectionName, "SELECT * FROM LabelSkidka ORDER BY Id");
            for (size_t i = 0; i < r.Rows.size(); ++i) {
                skidkaIds_.push_back(int(r.Field(i, "ID").asInt64()));
                names.push_back(r.Field(i, "NAME").isNull() ? std::string() : r.Field(i, "NAME").asString());
                skidkaSymbols_.push_back(r.Field(i, "SYMBOLINNAME").isNull() ? std::string()
                                                                             : Trim(r.Field(i, "SYMBOLINNAME").asString()));
            }
            cmbTypeSkidka->setItems(names);
        }
        cmbTypeSkidka->setVisible(g.UseDopSkidka);
        lblTypeSkidka->setVisible(g.UseDopSkidka);
        // A designer's card has no item: no id is taken for it either.
        if (!FilterMode && !TestMode && !LayoutMode) loadItem();
        // Fills Values from the edits in one go. After this valueLeft keeps it up to date one edit
        // at a time, with the same text conversions, so both places have to change together.
        Values.Set("CODE", edtCode->text());
        Values.Set("BARCODE", edtBarCode->text());
        Values.Set("IDSKIDKA", cmbTypeSkidka->itemIndex() >= 0 ? cmbTypeSkidka->text() : std::string());
        Values.Set("NP", numberText(edtNP->GetValue()));
        Values.Set("NDS", numberText(edtNDS->GetValue()));
        Values.Set("NACENKA", numberText(edtNacenka->GetValue()));
        Values.Set("NACENKA1", numberText(edtNacenka1->GetValue()));
        Values.Set("NACENKA2", numberText(edtNacenka2->GetValue()));
        Values.Set("ED", edtEd->text());
        Values.Set("EDLARGE", edtEdLarge->text());
        Values.Set("LARGEKOEF", FloatToSqlStr(edtLargeKoef->GetValue()));
        Values.Set("PARTIAKOEF", numberText(edtPartiaKoef->GetValue()));
        // The pages are made afresh at every showing, so the category's
        // activate script prepares them afresh as well.
        LastBuiltCategory = -1;
        lastActivatedCategory_ = -1;
        if (IsNewItem && TakeCategoryDefaults) {
            if (categoryIds_.size() >= 1 && CategoryId() <= 0) cmbLabelCategory->setItemIndex(0);
        }
        // A single offered category is chosen without asking. The layout and test cards rely on
        // this: they pass one category id as the filter, load no item and still get their fields
        // drawn.
        if (categoryIds_.size() == 1) cmbLabelCategory->setItemIndex(0);
        // Draws the category's fields and reads the record into them. showing_ is still false, so
        // the activate script does not run in there; it runs further down, when the record ids and
        // the bar codes are set as well.
        if (CategoryId() > 0) cmbLabelCategoryExit();
        ControlsFromBase->IsNewRecord = IsNewItem;
        ControlsFromBase->RecordId = RecordId;
        ControlsFromBase->CopySourceId = IsNewItem && ItemId > 0 ? ItemId : 0;
        // Has to come after the category is drawn, since the memo for the codes is made together
        // with the pages. A new item passes 0 and so takes over no stored codes from its source.
        if (g.SeveralBarCodes() && !FilterMode) ReadBarCodes(IsNewItem ? 0 : ItemId);
        if (!FilterMode && !LayoutMode) {
            const std::string prefix = IsNewItem ? (ItemId > 0 || TemplateId > 0 ? "Копирование. " : "Добавление. ")
                                                 : "Редактирование. ";
            // The window is kept between openings: its caption loses the
            // prefix of the last one first.
            std::string base = caption();
            // Passes are repeated until none of the prefixes is found at the front, so prefixes
            // that have piled up are removed too: "Добавление. Копирование. Сыр" takes two passes
            // to become "Сыр".
            for (bool stripped = true; stripped;) {
                stripped = false;
                for (const std::string old : {"Копирование. ", "Добавление. ", "Редактирование. "})
                    if (base.starts_with(old)) {
                        base.erase(0, old.size());
                        stripped = true;
                    }
            }
            setCaption(prefix + base);
        }
        // lastActivatedCategory_ was set to -1 above, so the script runs once per showing for the
        // chosen category and not again until the user picks another.
        if (CategoryId() > 0 && CategoryId() != lastActivatedCategory_) {
            ControlsFromBase->RunActivateScript();
            lastActivatedCategory_ = CategoryId();
        }
        int mode = EditMode;
        if (mode != -1) {
            // A stored item opens for viewing if the EDITBYPRESSKEYF4 setting asks for the key
            // first, otherwise straight in editing. Filter, new and layout cards have nothing to
            // protect and start in editing. EditMode -1 is left as it is.
            if (FilterMode || IsNewItem || LayoutMode) mode = 1;
            else mode = Shop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 ? 1 : 0;
        }
        SetIsEditLabelKart(mode);
        if (mode == 1) {
            // The code edit is away with its panel in layout mode.
            Control* first = ControlsFromBase->FirstFocusControl;
            // An empty code gets the focus first, then the first user field. Both are tested with
            // their parents, since a control on a hidden panel can't be focused.
            if (shownOnCard(edtCode) && Trim(edtCode->text()).empty()) edtCode->setFocus();
            else if (first && shownOnCard(first)) first->setFocus();
        } else {
            BtnCancel1->setFocus();
        }
        // Taken in viewing mode too, because the user may switch to editing later; until then
        // BarCodeEvent ignores the codes.
        if (mode >= 0 && g.UseBarCode) scannerToCard();
    } catch (...) {
        // The user is told, and the exception still goes on to the caller. showing_ stays false,
        // so the handlers of the category list keep quiet on a card that did not load.
        ShowError("Произошла ошибка при загрузке формы");
        throw;
    }
    showing_ = true;
    ReportVariables().Set("Form_IsLoaded", Variant(true));
    TFormKart::doShow();
}

// TakeCategoryDefaults is set by InsertLabelKart and by none of the other entry points, so it must
// be cleared here or the next item opened on the same window would carry it. RecordId is kept on
// purpose: the callers read it after the card has closed.
void TfrmLabelKart::doHide() {
    scannerBack();
    TakeCategoryDefaults = false;
    TemplateId = 0;
    showing_ = false;
    TFormKart::doHide();
}

// Runs when the chosen category may have changed and does its heavy part only if it did. The
// fields are drawn first, then filled from the record, then overlaid with the category's defaults,
// and calculated last, so each step sees the result of the one before.
void TfrmLabelKart::cmbLabelCategoryExit() {
    ReportVariables().Set("Form_IsLoaded", Variant(false));
    const int category = CategoryId();
    if (category <= 0) {
        ReportVariables().Set("Form_IsLoaded", Variant(true));
        return;
    }
    // Must be worked out before RefreshLabelKart, which sets LastBuiltCategory to the current
    // category.
    const bool changed = category != LastBuiltCategory;
    if (changed) {
        const bool bars = Goods->UseBarCode;
        edtBarCode->setVisible(bars);
        lblBarCode->setVisible(bars);
        lblBarCode->setCaption("&" + Goods->BarCodeName);
    }
    RefreshLabelKart();
    if (changed) {
        // A formula set by the previous category's script must not name items of the new category.
        FormulaOverride.clear();
        std::unique_ptr<TReadQuery> record;
        // The same choice of source row as in loadItem. With a new blank item no query is opened
        // and ReadData gets a null record. The query object lives until the end of this block, so
        // the record stays open while the fields are read.
        const int source = TemplateId > 0 ? TemplateId : ItemId;
        if (source > 0) {
            record = std::make_unique<TReadQuery>();
            record->SetSQLConnection(&ConnectionByName(MainConnectionName));
            record->SetSQL("SELECT * FROM Label WHERE id = :IdLabel");
            record->SetParams({{"IdLabel", qx::db::Value(source)}});
            record->open();
        }
        ControlsFromBase->ReadData(Fields, record && !record->isEmpty() ? record.get() : nullptr,
                                   IsNewItem && (!record || record->isEmpty()), boxLabelKart);
        // Comes after ReadData so that the category's values win over what was loaded. It applies
        // again each time the category is changed during the same opening.
        if (IsNewItem && TakeCategoryDefaults) {
            TLabelKartState s;
            s.IdCategory = category;
            ApplyCategoryDefaults(*Goods, s);
            edtEd->setText(s.Ed);
            edtEdLarge->setText(s.EdLarge);
            edtNP->SetValue(s.NP);
            edtNDS->SetValue(s.NDS);
            edtNacenka->SetValue(s.Nacenka);
            edtNacenka1->SetValue(s.Nacenka1);
            edtNacenka2->SetValue(s.Nacenka2);
        }
        // Through the OnCalcFormulaFields hook this also refreshes the full name shown at the top.
        ControlsFromBase->CalcFormulaFields();
    }
    // Once the card is up, another category greets the user with its own script.
    if (showing_ && category != lastActivatedCategory_) {
        ControlsFromBase->RunActivateScript();
        lastActivatedCategory_ = category;
    }
    // Runs even if the category is unchanged. A filter card is left out, as nothing is stored from
    // it.
    if (!FilterMode) ControlsFromBase->ApplyFieldRights(Fields, boxLabelKart, IsNewItem);
    ReportVariables().Set("Form_IsLoaded", Variant(true));
}

// Rebuilds the page area for the chosen category: frees the old box, draws the field definitions
// into a new one, connects scripts and control names and applies the category's own settings. It
// returns at once if that category is already drawn; doShow sets LastBuiltCategory to -1 to force
// a rebuild.
void TfrmLabelKart::RefreshLabelKart() {
    const int category = CategoryId();
    if (category == LastBuiltCategory) return;
    const TSelectedRows c = SelectRows(MainConnectionName, "SELECT * FROM LabelCategory WHERE Id = :Id", {{"Id", category}});
    // The place of the window is the category's own.
    if (!FormLayout->LayoutName().empty()) FormLayout->SaveLayout();
    const std::string name = c.Empty() || c.Field(0, "NAME").isNull() ? std::string() : c.Field(0, "NAME").asString();
    const std::string formula =
        c.Empty() || c.Field(0, "FULLNAMEFORMULA").isNull() ? std::string() : Trim(c.Field(0, "FULLNAMEFORMULA").asString());
    if (category > 0 && formula.empty())
        ShowWarning("Для категории <" + name + "> не определена формула полного наименования ТМЦ\n\nФормула задается в "
                    "\"Настройка\" > \"Категории ТМЦ\", поле <Формула наименования> категории");
    // IndexOf is asked first so that a database whose category table lacks this column works as if
    // the flag were off. The other optional columns below are read in the same way.
    WriteToFile = !c.Empty() && c.IndexOf("WRITETOFILEWHENEDIT") >= 0 && !c.Field(0, "WRITETOFILEWHENEDIT").isNull() &&
                  c.Field(0, "WRITETOFILEWHENEDIT").asInt64() == 1;
    // The page area is made anew for the category.
    if (boxLabelKart) {
        // ControlsFromBase and this card hold plain pointers to controls that stand on the box.
        // They are cleared before the box is freed, otherwise scripts, the bar code handlers or
        // the next drawing would follow pointers to freed controls.
        ControlsFromBase->FieldControls.Clear();
        ControlsFromBase->HostControls.Clear();
        ControlsFromBase->PageControl = nullptr;
        ControlsFromBase->FirstFocusControl = nullptr;
        memBarCodes = nullptr;
        tsBarCodes = nullptr;
        boxLabelKart->free();
        boxLabelKart = nullptr;
    }
    boxLabelKart = add<ScrollBox>(this->name() + "_boxLabelKart");
    boxLabelKart->setBounds(0, 120, kWidth, 228);
    boxLabelKart->setAlign(Align::Client);
    boxLabelKart->setTabOrder(2);
    // A filter card lays number and date fields out as ranges.
    ControlsFromBase->FilterMode = FilterMode;
    ControlsFromBase->DesignMode = LayoutMode;
    ControlsFromBase->LayoutChanged = false;
    ControlsFromBase->Designer = LayoutMode ? Designer : nullptr;
    Fields = category > 0 ? ReadFieldDefinitions("LABEL", category) : std::vector<TUserFieldDefinition>{};
    ControlsFromBase->FillFormScripts("LABEL", category);
    int height = 0;
    Control* first = nullptr;
    ControlsFromBase->DrawForm(Fields, boxLabelKart, height, first);
    ControlsFromBase->FirstFocusControl = first;
    // The page for more bar codes is added to the page control that DrawForm made, so it comes
    // after the drawing and is left out if there is no page control.
    if (Goods->SeveralBarCodes() && !FilterMode && ControlsFromBase->PageControl) {
        tsBarCodes = ControlsFromBase->PageControl->addPage("tsBarCodes", "Штриховые коды");
        memBarCodes = tsBarCodes->add<Memo>("memBarCodes");
        memBarCodes->setAlign(Align::Client);
    }
    // Comes after DrawForm because the names of the user fields must already be known: a card
    // control yields to a field of the same name.
    FillControlList();
    if (FilterMode) ControlsFromBase->ReadData(Fields, nullptr, false, boxLabelKart);
    if (LayoutMode) fitLayoutHeight(height);
    if (category > 0) FormLayout->SetLayoutName(LayoutNameFor(category));
    if (!c.Empty()) {
        const bool large = c.IndexOf("USEEDLARGE") >= 0 && !c.Field(0, "USEEDLARGE").isNull() &&
                           c.Field(0, "USEEDLARGE").asInt64() > 0;
        const bool look = c.IndexOf("LOOKNACENKA") >= 0 && !c.Field(0, "LOOKNACENKA").isNull() &&
                          c.Field(0, "LOOKNACENKA").asInt64() > 0;
        // The category can add these panels but not take them away: either its own flag or the
        // general setting is enough to show them.
        pnlLargeEd->setVisible(large || Goods->UseLargeEd);
        pnlNacenka->setVisible(look || Goods->LookNacenka);
        const int round = c.IndexOf("KOLROUND") >= 0 && !c.Field(0, "KOLROUND").isNull()
                              ? int(c.Field(0, "KOLROUND").asInt64())
                              : 0;
        // KOLROUND gives the decimals of the pack size, except for units counted in pieces. With
        // KOLROUND 3 a piece unit gets 0 decimals and other units get 3. The unit is read from the
        // edit, so loadItem must have filled it.
        edtLargeKoef->SetDecimalCount(round > 0 && Goods->IsPieceUnit(edtEd->text()) ? 0 : round);
    }
    // Set at the very end, so a drawing that fails with an exception is tried again next time.
    LastBuiltCategory = category;
}

void TfrmLabelKart::prepareUnitPicker() {
    // Set before the attempt, so a missing definition is reported once per window and not at each
    // showing. Without a definition the picker has no type id, and SetInterpretatorValue then
    // writes to the unit's edit directly.
    unitPickerReady_ = true;
    int id = GetAnyTableIdTypeSpr("EDLIST");
    // A database without the units' definition gets it now.
    if (id <= 0 && Shop && QuaxelSystemSprInsert(*Shop, "EDLIST")) id = GetAnyTableIdTypeSpr("EDLIST");
    if (id <= 0) {
        ShowInfo("Не найдено определение справочника единиц измерения");
        return;
    }
    pcEd->SetIdTypeSpr(id);
    pcEd->PrepareQueries();
}

void TfrmLabelKart::fitLayoutHeight(int FieldsHeight) {
    // The category panel, the buttons and the window's frame take 131
    // points; the window keeps 50 points of the screen free.
    CardPageControl* pages = ControlsFromBase->PageControl;
    const int tabs = pages && pages->tabsVisible() ? ScaleToScreen(24) : 0;
    // Adds up the height of the parts: at normal scale with tabs and 300 points of fields it is 24
    // + 131 + 300 + 5 = 460. On a screen 1080 high the limit is 1030, so a sum of 1200 is cut to
    // that.
    const int wanted = tabs + 131 + FieldsHeight + 5;
    const int most = app().screen().height - 50;
    setHeight(wanted <= most ? wanted : most);
}

// Ends the design run, from OnClose while the fields still exist. The designer lets go before the
// question is asked, and positions are stored just when the card was closed with Ok and the user
// agrees; on cancel the stored layout is not touched.
void TfrmLabelKart::finishLayout(bool Ok) {
    if (!Designer) return;
    if (Ok && boxLabelKart) {
        // The fields' area is laid out afresh before the handles give way.
        boxLabelKart->setAlign(Align::None);
        boxLabelKart->setAlign(Align::Client);
    }
    Designer->EndDesign();
    if (Ok && AskQuestion("Настройка полей категорий ТМЦ", "Запоминать местоположение компонентов ?"))
        ControlsFromBase->SaveLayout(Fields, boxLabelKart);
}

// The common end of leaving one of the card's own edits. It copies the edit's text to Values under
// the column's name and then recalculates. Rates and markups are stored with two decimals, the
// pack size with all its digits.
void TfrmLabelKart::valueLeft(const std::string& Name) {
    if (Name == "CODE") Values.Set(Name, edtCode->text());
    else if (Name == "ED") Values.Set(Name, edtEd->text());
    else if (Name == "EDLARGE") Values.Set(Name, edtEdLarge->text());
    else if (Name == "NDS") Values.Set(Name, numberText(edtNDS->GetValue()));
    else if (Name == "NP") Values.Set(Name, numberText(edtNP->GetValue()));
    else if (Name == "NACENKA") Values.Set(Name, numberText(edtNacenka->GetValue()));
    else if (Name == "NACENKA1") Values.Set(Name, numberText(edtNacenka1->GetValue()));
    else if (Name == "NACENKA2") Values.Set(Name, numberText(edtNacenka2->GetValue()));
    else if (Name == "LARGEKOEF") Values.Set(Name, FloatToSqlStr(edtLargeKoef->GetValue()));
    else if (Name == "PARTIAKOEF") Values.Set(Name, numberText(edtPartiaKoef->GetValue()));
    else if (Name == "IDSKIDKA") Values.Set(Name, cmbTypeSkidka->text());
    else if (Name == "BARCODE") Values.Set(Name, edtBarCode->text());
    // The formula fields follow (the full name with them), then the
    // category's script hears which of the card's controls was left.
    ControlsFromBase->CalcFormulaFields();
    // The part quantity is the one name that does not reach the category's script; its value is
    // still stored and the formulas are still recalculated.
    if (Name != "PARTIAKOEF") ControlsFromBase->RunChangeFocusScript(Name);
}

// Works the name out from the same State and BuildValues that a save uses, without calling Save,
// so the name shown while typing follows the rules of the stored one. A formula set by a script
// wins over the category's. Filter cards and cards without a category are skipped.
void TfrmLabelKart::fullNameWhileEditing() {
    if (FilterMode || !Shop || !Goods || CategoryId() <= 0) return;
    TLabelKartSave save(*Shop, *Goods);
    TLabelKartState s = State();
    save.BuildValues(s);
    std::string formula = FormulaOverride;
    if (formula.empty()) {
        const TSelectedRows c = SelectRows(MainConnectionName, "SELECT FullNameFormula FROM LabelCategory WHERE Id = :Id",
                                           {{"Id", s.IdCategory}});
        if (!c.Empty() && !c.Rows[0][0].isNull()) formula = c.Rows[0][0].asString();
    }
    ShowFullName(LabelKartFullName(formula, s.UserValues, save.Values, Goods->ReplaceDoubleSpaces));
}

// Takes a snapshot of the whole card as plain data, which the preview of the name and the save
// both work from. It is not free of cost: it collects the user fields and, if units must come from
// the table, runs a query, and it is called each time an edit is left.
TLabelKartState TfrmLabelKart::State() const {
    TLabelKartState s;
    s.IsNew = IsNewItem;
    s.RecordId = RecordId;
    s.TemplateId = TemplateId;
    s.IdParent = IdParent;
    s.IdCategory = CategoryId();
    s.CategoryName = cmbLabelCategory->text();
    s.Code = edtCode->text();
    // True while the proposed code stands untouched. With "42" proposed, "42" in the edit gives
    // true and a typed "A7" gives false. Stored items and cards without a proposal give false.
    s.CodeProposed = IsNewItem && !proposedCode_.empty() && s.Code == proposedCode_;
    s.BarCode = edtBarCode->text();
    s.Ed = edtEd->text();
    s.EdLarge = edtEdLarge->text();
    s.NP = edtNP->GetValue();
    s.NDS = edtNDS->GetValue();
    s.Nacenka = edtNacenka->GetValue();
    s.Nacenka1 = edtNacenka1->GetValue();
    s.Nacenka2 = edtNacenka2->GetValue();
    s.LargeKoef = edtLargeKoef->GetValue();
    s.PartiaKoef = edtPartiaKoef->GetValue();
    s.IsAlcohol = chkIsAlcohol->checked();
    s.UseSkidka = cmbTypeSkidka->visible();
    const int k = cmbTypeSkidka->itemIndex();
    // Whether something is chosen is kept apart from the id, because the id is 0 both for no
    // choice and for an index outside the list.
    s.SkidkaChosen = k >= 0;
    s.IdSkidka = k >= 0 && k < int(skidkaIds_.size()) ? skidkaIds_[size_t(k)] : 0;
    s.SkidkaSymbol = k >= 0 && k < int(skidkaSymbols_.size()) ? skidkaSymbols_[size_t(k)] : std::string();
    // A unit that the user can't reach, because the edit or a panel around it is hidden or locked,
    // is not looked up in the units table.
    s.UnitPickerShown = edtEd->visible() && edtEd->enabledChain();
    if (Goods && Goods->UseEdListSpr && s.UnitPickerShown) {
        // The unit's name is compared without regard to case and with its outer spaces removed.
        const qx::db::Value v = SelectOneValue(MainConnectionName,
                                               "SELECT COUNT(*) FROM EdList WHERE Upper(Name) = Upper(:Name)",
                                               {{"Name", qx::db::Value(Trim(s.Ed))}});
        s.UnitFromList = !v.isNull() && v.asInt64() > 0;
    }
    s.BarCodeEditable = edtBarCode->visible() && edtBarCode->enabledChain();
    if (memBarCodes) s.BarCodeLines = memBarCodes->lines();
    s.FormulaOverride = FormulaOverride;
    s.Fields = Fields;
    if (boxLabelKart)
        const_cast<TcsControlsFromBase*>(ControlsFromBase)->WriteData(Fields, boxLabelKart, false, false, s.UserValues);
    return s;
}

// Runs the checks and the save, and closes the card only if they all pass. The order is: supplier
// limit, the card's own values, warnings, user fields, save. False means the card stays open; for
// most refusals LastMessage then holds the text shown.
bool TfrmLabelKart::BtnOkClick() {
    LastMessage.clear();
    // The method can also be called from code, so it repeats what the button's state would prevent
    // for a user, such as saving from a viewing or test card.
    if (!BtnOk->enabled() || !BtnOk->visible()) return false;
    auto done = [this] {
        setModalResult(mr::Ok);
        if (!isModal()) close();
        return true;
    };
    if (FilterMode && pcSuppliers && pcSuppliers->visible()) {
        const std::string ids = pcSuppliers->GetIdList();
        // A bare id list has one comma fewer than ids: 1500 ids have 1499 commas and pass, 1501
        // ids have 1500 and are refused.
        if (std::count(ids.begin(), ids.end(), ',') > 1499) {
            LastMessage = "Запрещено обрабатывать списки более 1500 элементов";
            ShowInfo(LastMessage);
            return false;
        }
    }
    // Without an item (filter mode, a designer's test or layout) nothing is written.
    if (FilterMode || TestMode || LayoutMode) return done();
    TLabelKartSave save(*Shop, *Goods);
    TLabelKartState s = State();
    std::string message;
    TLabelKartField focus = TLabelKartField::None;
    // Keeps the message, shows it and moves to the control to be corrected. The focus is moved
    // only if the control and its panels can take it.
    auto refuse = [&](const std::string& Text, Control* Focus) {
        LastMessage = Text;
        ShowInfo(Text);
        if (Focus && Focus->visible() && Focus->enabledChain()) Focus->setFocus();
        return false;
    };
    if (!save.Check(s, message, focus)) {
        Control* c = nullptr;
        switch (focus) {
        case TLabelKartField::Category: c = cmbLabelCategory; break;
        case TLabelKartField::Unit: c = edtEd; break;
        case TLabelKartField::Skidka: c = cmbTypeSkidka; break;
        case TLabelKartField::Code: c = edtCode; break;
        case TLabelKartField::BarCode: c = edtBarCode; break;
        default: break;
        }
        return refuse(message, c);
    }
    // Warnings are shown one after another but do not stop the save; LastMessage keeps the last
    // one.
    for (const std::string& w : save.Warnings) {
        LastMessage = w;
        ShowInfo(w);
    }
    if (Control* bad = ControlsFromBase->CheckData(Fields, "LABEL", boxLabelKart, RecordId)) {
        bad->setFocus();
        return false;
    }
    ControlsFromBase->RecordId = RecordId;
    save.WriteToFile = WriteToFile;
    // TLabelKartSave knows nothing of the controls, so the further tables of the user fields are
    // passed in as callbacks. They capture this card and are used during Save, while the card is
    // alive.
    save.WriteAdditionTables = [this](int Id, const TLabelKartState& St) {
        ControlsFromBase->WriteAdditionTables(Id, St.Fields, "LABEL", St.UserValues);
    };
    save.WriteAdditionTablesToFile = [this](int Id, const TLabelKartState& St) {
        ControlsFromBase->WriteAdditionTablesToFile(Id, St.Fields, "LABEL", St.IdCategory);
    };
    ReportVariables().Set("Form_IsSaving", Variant(true));
    const bool saved = save.Save(s, message);
    ReportVariables().Set("Form_IsSaving", Variant(false));
    // Shows the code the save really took if it is not the proposed one. If "42" was proposed and
    // the save came back with "43", the edit now reads "43", and that also holds when the save
    // failed afterwards.
    if (!s.CodeProposed && !proposedCode_.empty() && s.Code != proposedCode_) edtCode->setText(s.Code);
    // A code taken for a save that then failed stays the item's: a second Ok
    // does not take another.
    if (!s.CodeProposed) proposedCode_.clear();
    if (!saved) return refuse(message, ControlsFromBase->FirstFocusControl);
    Values = save.Values;
    lblFullName->setCaption(save.FullName);
    // Built before the card closes, because the linked values are read from the records of the
    // pickers that stand on it.
    buildReturnedValues(s);
    return done();
}

// Makes the NAME=value lines for the calling list: first the user values named in ReturnNames,
// then columns of the records chosen in pickers, as FieldLinks asks. A link that does not fit or
// has nothing chosen is skipped, so callers can't count on one line per link.
void TfrmLabelKart::buildReturnedValues(const TLabelKartState& Saved) {
    // The values the calling list refreshes its row from.
    ReturnedValues.clear();
    for (const std::string& n : ReturnNames) {
        std::string out;
        for (char ch : Saved.UserValues.Values(n))
            if (ch != '\'') out += ch;
        ReturnedValues.push_back(n + "=" + out);
    }
    // NAME=CONTROL.COLUMN: a column of the record chosen in a picker field.
    for (const std::string& link : FieldLinks) {
        // A link "CITY=SUPPLIER.TOWN" finds the picker of the field SUPPLIER, takes the column
        // TOWN of its chosen record and returns "CITY=" with that value. A link without "=" or
        // without a dot is passed over, and a null column gives an empty value.
        const qx::os::NameValue nv = qx::os::splitNameValue(link);
        if (!nv.hasEquals) continue;
        const std::string target = Trim(nv.value);
        const size_t dot = target.find('.');
        if (dot == std::string::npos) continue;
        auto* picker = dynamic_cast<TcsPanelCode*>(ControlsFromBase->FieldControls.ControlOf(Trim(target.substr(0, dot))));
        if (!picker || picker->IdValue() == 0) continue;
        TcsQuery* record = picker->GetSelectedRecord();
        qx::db::Field* f = record && record->active() && !record->isEmpty() ? record->findField(Trim(target.substr(dot + 1)))
                                                                              : nullptr;
        if (!f) continue;
        ReturnedValues.push_back(UpperCaseRus(Trim(nv.name)) + "=" + (f->isNull() ? std::string() : f->value().asString()));
    }
}

// Ctrl with 1, 2 or 3 puts a new code into the edit, and Ctrl+4 completes the typed one. Other
// shift states and keys pass through untouched.
void TfrmLabelKart::edtBarCodeKeyDown(KeyCode& Key, ShiftState Shift) {
    if (Shift != shift::Ctrl) return;
    TcsBarCode& bc = barCodes();
    if (Key == '1' || Key == '2' || Key == '3') {
        // The key's digit is not the kind of code: 1 asks for kind 3, 2 for kind 2 and 3 for kind
        // 4. The edit's hint names them for the user in the order of the keys.
        const int kind = Key == '1' ? 3 : Key == '2' ? 2 : 4;
        edtBarCode->setText(bc.NewBarCode(kind));
        Key = 0;
    } else if (Key == '4') {
        const std::string code = Trim(edtBarCode->text());
        const int n = Utf8Length(code);
        // A check digit is added to codes that lack just that: 12 characters become 13 and 7
        // become 8. Other lengths, including codes already complete, stay as they are, and the key
        // is used up all the same.
        if (n == 12) edtBarCode->setText(code + TcsBarCode::CalcCheckDigit(code, 0));
        else if (n == 7) edtBarCode->setText(code + TcsBarCode::CalcCheckDigit(code, 1));
        Key = 0;
    }
}

// An empty code passes. One with a wrong check digit brings the focus back and returns false
// before valueLeft, so Values keeps the earlier code and no formula or script sees the wrong one.
bool TfrmLabelKart::edtBarCodeExit() {
    if (Shop && Shop->Devices) Shop->Devices->Scaner->SetConnected(true);
    const TcsBarCode& bc = barCodes();
    const std::string code = Trim(edtBarCode->text());
    if (!code.empty() && !bc.IsValidCheckDigit(code)) {
        ShowWarning("Проверьте " + (Goods ? Goods->BarCodeName : std::string("Штрих код")) +
                    bc.CheckDigitAdvice(code));
        edtBarCode->setFocus();
        return false;
    }
    valueLeft("BARCODE");
    return true;
}

// Merges the item's stored codes with the one in the edit into the memo. Without the memo, that is
// without the setting or the pages, it does nothing.
void TfrmLabelKart::ReadBarCodes(int IdLabel) {
    if (!memBarCodes) return;
    memBarCodes->setLines(BarCodeLines(StoredBarCodes(IdLabel), edtBarCode->text()));
}

// Decides where a scanned code goes. With the focus on the bar code edit, the memo or nothing, it
// is taken as the item's code; with the focus on another edit it is typed there. Cards that are
// only being viewed ignore it. Code is changed in place, so the caller sees the converted text
// too.
void TfrmLabelKart::BarCodeEvent(std::string& Code) {
    if (EditMode < 1) return;
    TcsBarCode& bc = barCodes();
    Code = bc.GetSearchCode(Code);
    Control* focused = activeControl();
    const bool several = Goods && Goods->SeveralBarCodes();
    if (!focused || focused == edtBarCode || (several && focused == memBarCodes)) {
        auto addToMemo = [&](const std::string& c) {
            if (!memBarCodes || Trim(c).empty()) return;
            std::vector<std::string> lines = memBarCodes->lines();
            // A code already in the memo is not added a second time, so scanning the same pack
            // twice changes nothing.
            if (std::find(lines.begin(), lines.end(), Trim(c)) == lines.end()) {
                lines.push_back(Trim(c));
                memBarCodes->setLines(lines);
            }
        };
        // The edit's old code goes to the memo before it is overwritten. With several codes
        // allowed, "111" in the edit and "222" scanned there, the memo ends up with both and the
        // edit shows "222". With the focus in the memo the edit keeps "111", unless it was empty.
        if (several && !Trim(edtBarCode->text()).empty()) addToMemo(edtBarCode->text());
        if (focused == edtBarCode || (!focused && edtBarCode->visible())) edtBarCode->setText(Code);
        if (several) {
            if (Trim(edtBarCode->text()).empty()) edtBarCode->setText(Code);
            addToMemo(Code);
        }
        return;
    }
    if (auto* edit = dynamic_cast<Edit*>(focused)) {
        edit->setText(Code);
        // Return is sent after the text, as if the user had typed the code and confirmed it, so
        // the edit's own reaction to the key follows.
        pressKey(vk::Return);
    }
}

void TfrmLabelKart::scannerToCard() {
    if (!Shop || !Shop->Devices) return;
    // The handler captures this card, so each way out of the card must lead to scannerBack. The
    // flag is set after the switch and records that there is something to give back.
    Shop->Devices->SwitchScaner([this](std::string& Code) { BarCodeEvent(Code); }, this);
    scannerTaken_ = true;
}

// Can be called any number of times: the flag makes the second call do nothing, so a card that
// never took the scanner does not take it from someone else either.
void TfrmLabelKart::scannerBack() {
    if (!scannerTaken_) return;
    scannerTaken_ = false;
    if (!Shop || !Shop->Devices) return;
    TcsEquipment& d = *Shop->Devices;
    if (d.DefaultBarCode) d.ScanerToDefault();
    else {
        // The handler set here outlives the card, so it captures the business object and not this.
        TShop* shop = Shop;
        d.SwitchScaner([shop](std::string& Code) { shop->DoScanerBarCode(Code); }, shop);
    }
}

// Registers the card's own controls under the names that scripts and formulas use, with L_ in
// front for the labels. BARCODES leads to the same edit as BARCODE. RefreshLabelKart empties the
// registration before each drawing and calls this again.
void TfrmLabelKart::FillControlList() {
    TcsControlsFromBase& c = *ControlsFromBase;
    const std::pair<const char*, Control*> own[] = {
        {"FULLNAME", lblFullName},  {"CODE", edtCode},          {"BARCODE", edtBarCode},
        {"BARCODES", edtBarCode},   {"IDSKIDKA", cmbTypeSkidka}, {"NP", edtNP},
        {"NDS", edtNDS},            {"NACENKA", edtNacenka},     {"NACENKA1", edtNacenka1},
        {"NACENKA2", edtNacenka2},  {"ED", edtEd},               {"EDLARGE", edtEdLarge},
        {"LARGEKOEF", edtLargeKoef}, {"L_CODE", lblCode},        {"L_BARCODE", lblBarCode},
        {"L_IDSKIDKA", lblTypeSkidka}, {"L_NP", lblNP},          {"L_NDS", lblNDS},
        {"L_NACENKA", lblNacenka},  {"L_NACENKA1", lblNacenka1}, {"L_NACENKA2", lblNacenka2},
        {"L_ED", lblEd},            {"L_EDLARGE", lblEdLarge},   {"L_LARGEKOEF", lblLargeKoef},
    };
    for (const auto& [name, control] : own) {
        // A user field of the same name wins.
        if (c.FieldControls.Has(name) || c.HostControls.Has(name)) continue;
        c.HostControls.Set(name, "N", control);
    }
}

// Maps a column name to its edit for the properties common to all controls, such as position and
// visibility. A name missing here gives null, and the two interpreter methods then answer false.
Control* TfrmLabelKart::controlOfPrefix(const std::string& Prefix) const {
    if (Prefix == "CODE") return edtCode;
    if (Prefix == "BARCODE") return edtBarCode;
    if (Prefix == "IDSKIDKA") return cmbTypeSkidka;
    if (Prefix == "NP") return edtNP;
    if (Prefix == "NDS") return edtNDS;
    if (Prefix == "NACENKA") return edtNacenka;
    if (Prefix == "NACENKA1") return edtNacenka1;
    if (Prefix == "NACENKA2") return edtNacenka2;
    if (Prefix == "ED") return edtEd;
    if (Prefix == "LARGEKOEF") return edtLargeKoef;
    if (Prefix == "PARTIAKOEF") return edtPartiaKoef;
    if (Prefix == "EDLARGE") return edtEdLarge;
    return nullptr;
}

// Answers a script's reading of FORM.LABEL.<name>.<property>, with any letter case.
// "Form.Label.NDS.Value" is one of the listed names and gives the edit's number;
// "Form.Label.NDS.Width" is not and goes on to the general part below. False leaves Value
// unchanged.
bool TfrmLabelKart::GetInterpretatorValue(const std::string& Name, ::Variant& Value) {
    const std::string n = UpperCaseRus(Trim(Name));
    const std::string base = "FORM.LABEL.";
    if (!startsWith(n, base)) return false;
    const std::string rest = n.substr(base.size());
    if (rest == "CODE.TEXT") Value = ::Variant(edtCode->text());
    else if (rest == "FULLNAMEFORMULA") Value = ::Variant(FormulaOverride);
    else if (rest == "BARCODE.TEXT") Value = ::Variant(edtBarCode->text());
    else if (rest == "IDSKIDKA.ITEMINDEX") Value = ::Variant(int64_t(cmbTypeSkidka->itemIndex()));
    else if (rest == "NDS.VALUE") Value = ::Variant(edtNDS->GetValue());
    else if (rest == "NP.VALUE") Value = ::Variant(edtNP->GetValue());
    else if (rest == "NACENKA.VALUE") Value = ::Variant(edtNacenka->GetValue());
    else if (rest == "NACENKA1.VALUE") Value = ::Variant(edtNacenka1->GetValue());
    else if (rest == "NACENKA2.VALUE") Value = ::Variant(edtNacenka2->GetValue());
    else if (rest == "ED.TEXT") Value = ::Variant(edtEd->text());
    else if (rest == "LARGEKOEF.VALUE") Value = ::Variant(edtLargeKoef->GetValue());
    else if (rest == "PARTIAKOEF.VALUE") Value = ::Variant(edtPartiaKoef->GetValue());
    else if (rest == "EDLARGE.TEXT") Value = ::Variant(edtEdLarge->text());
    else {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos) return false;
        Control* c = controlOfPrefix(rest.substr(0, dot));
        const std::string prop = Trim(rest.substr(dot + 1));
        if (!c) return false;
        // VISIBLE and ENABLED give the control's own flag as 1 or 0, without regard to the panel
        // it stands on.
        if (prop == "TOP") Value = ::Variant(int64_t(c->top()));
        else if (prop == "LEFT") Value = ::Variant(int64_t(c->left()));
        else if (prop == "WIDTH") Value = ::Variant(int64_t(c->width()));
        else if (prop == "HEIGHT") Value = ::Variant(int64_t(c->height()));
        else if (prop == "VISIBLE") Value = ::Variant(int64_t(c->visible() ? 1 : 0));
        else if (prop == "ENABLED") Value = ::Variant(int64_t(c->enabled() ? 1 : 0));
        else return false;
    }
    return true;
}

// The writing counterpart, with the same names. It changes the controls but does not call
// valueLeft, so a value written by a script does not by itself start the focus script again. An
// empty Variant is written as empty text.
bool TfrmLabelKart::SetInterpretatorValue(const std::string& Name, const ::Variant& Value) {
    const std::string n = UpperCaseRus(Trim(Name));
    const std::string base = "FORM.LABEL.";
    if (!startsWith(n, base)) return false;
    const std::string rest = n.substr(base.size());
    const std::string text = Value.isEmpty() ? std::string() : Value.toString();
    if (rest == "CODE.TEXT") edtCode->setText(text);
    else if (rest == "FULLNAMEFORMULA") FormulaOverride = text;
    else if (rest == "BARCODE.TEXT") edtBarCode->setText(text);
    else if (rest == "IDSKIDKA.ITEMINDEX") cmbTypeSkidka->setItemIndex(StrToIntSafe(text));
    else if (rest == "NDS.VALUE") edtNDS->SetValue(StrToFloatSafe(text));
    else if (rest == "NP.VALUE") edtNP->SetValue(StrToFloatSafe(text));
    else if (rest == "NACENKA.VALUE") edtNacenka->SetValue(StrToFloatSafe(text));
    else if (rest == "NACENKA1.VALUE") edtNacenka1->SetValue(StrToFloatSafe(text));
    else if (rest == "NACENKA2.VALUE") edtNacenka2->SetValue(StrToFloatSafe(text));
    else if (rest == "ED.TEXT") {
        // The picker looks the unit up as if it were typed.
        if (pcEd->IdTypeSpr() > 0) pcEd->SetCodeText(text);
        else edtEd->setText(text);
    }
    else if (rest == "LARGEKOEF.VALUE") edtLargeKoef->SetValue(StrToFloatSafe(text));
    else if (rest == "PARTIAKOEF.VALUE") edtPartiaKoef->SetValue(StrToFloatSafe(text));
    else if (rest == "EDLARGE.TEXT") edtEdLarge->setText(text);
    else {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos) return false;
        Control* c = controlOfPrefix(rest.substr(0, dot));
        const std::string prop = Trim(rest.substr(dot + 1));
        if (!c) return false;
        // Positions and sizes go through integerOf, which raises on text that is no whole number,
        // while the values above are read with the lenient conversions.
        if (prop == "TOP") c->setTop(integerOf(text));
        else if (prop == "LEFT") c->setLeft(integerOf(text));
        else if (prop == "WIDTH") c->setWidth(integerOf(text));
        else if (prop == "HEIGHT") c->setHeight(integerOf(text));
        else if (prop == "VISIBLE") c->setVisible(truthOf(text));
        else if (prop == "ENABLED") c->setEnabled(truthOf(text));
        else return false;
    }
    return true;
}

void TfrmLabelKart::OnPrettyEditExit(Component* Sender) {
    if (auto* e = dynamic_cast<Edit*>(Sender)) e->setText(CapitalizeFirst(e->text()));
}

// ---------------------------------------------------------------------------
// Entry points

namespace {

// The goods card kept between calls. LabelKartForCall makes it at first need and again if the
// window has gone in the meantime.
Watch<TfrmLabelKart> gSharedCard;

bool itemExists(int IdLabel) {
    const qx::db::Value v =
        SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(IdLabel)}});
    return !v.isNull() && v.asInt64() > 0;
}

// Runs the card modally; a card made for the call is freed afterwards.
bool runCard(TfrmLabelKart* Given, const std::function<void(TfrmLabelKart&)>& Prepare) {
    TfrmLabelKart* card = Given ? Given : LabelKartForCall();
    // Just a card made for this one call is freed here: neither the caller's own nor the kept one.
    // The comparison works because LabelKartForCall has already filled gSharedCard.
    const bool own = card != gSharedCard.get() && card != Given;
    card->Shop = MainShop;
    card->Goods = MainShop ? MainShop->ShopLabel : nullptr;
    // Clears what the previous use of the window left, before Prepare sets the fields of this
    // call. RecordId must be 0 here, or loadItem would give a new item the id of the last one.
    card->RecordId = 0;
    card->FilterMode = false;
    Prepare(*card);
    const bool ok = card->showModal() == mr::Ok;
    if (own) card->free();
    return ok;
}

} // namespace

// Gives the kept card, or a new one without a name if the kept card is on screen, as when a card
// is opened from another card. The missing name is why LayoutNameFor has a default.
TfrmLabelKart* LabelKartForCall() {
    if (!gSharedCard) gSharedCard = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
    if (gSharedCard->visible()) return Application::instance().createForm<TfrmLabelKart>();
    return gSharedCard.get();
}

bool InsertLabelKart(int& NewId, int ParentId, const std::string& CategoryFilter,
                     const std::vector<std::string>& ReturnNames, const std::vector<std::string>& FieldLinks,
                     TfrmLabelKart* Card, bool TakeCategoryDefaults) {
    // Tells scripts which item a new card is copied from. CopyLabelKart puts the source's id here,
    // the other ways of opening a card put 0.
    ReportVariables().Set("IdLabelSource", Variant(0));
    // Stays -1 if the card is cancelled, so a caller can use NewId without looking at the result
    // first.
    NewId = -1;
    int id = -1;
    const bool ok = runCard(Card, [&](TfrmLabelKart& c) {
        c.ItemId = 0;
        // The parent's row fills the card, while ItemId 0 keeps the item from counting as a plain
        // copy.
        c.TemplateId = ParentId;
        c.IsNewItem = true;
        c.EditMode = 1;
        c.CategoryFilter = CategoryFilter;
        c.ReturnNames = ReturnNames;
        c.FieldLinks = FieldLinks;
        c.TakeCategoryDefaults = TakeCategoryDefaults;
    });
    if (ok) {
        TfrmLabelKart* c = Card ? Card : gSharedCard.get();
        if (c) id = c->RecordId;
        NewId = id;
    }
    return ok;
}

bool ViewLabelKart(int IdLabel) {
    ReportVariables().Set("IdLabelSource", Variant(0));
    if (!itemExists(IdLabel)) {
        ShowInfo("Вероятно, запись удалена на других рабочих станциях");
        return false;
    }
    return runCard(nullptr, [&](TfrmLabelKart& c) {
        c.ItemId = IdLabel;
        c.TemplateId = 0;
        c.IsNewItem = false;
        // In this mode the edit button is hidden, the user fields are view only and the scanner is
        // left with its present owner.
        c.EditMode = -1;
        c.CategoryFilter.clear();
        c.ReturnNames.clear();
        c.FieldLinks.clear();
    });
}

bool EditLabelKart(int IdLabel, const std::string& CategoryFilter, const std::vector<std::string>& ReturnNames,
                   const std::vector<std::string>& FieldLinks, TfrmLabelKart* Card) {
    ReportVariables().Set("IdLabelSource", Variant(0));
    if (!itemExists(IdLabel)) {
        ShowInfo("Вероятно, запись удалена на других рабочих станциях");
        return false;
    }
    return runCard(Card, [&](TfrmLabelKart& c) {
        c.ItemId = IdLabel;
        c.TemplateId = 0;
        c.IsNewItem = false;
        // Not yet the final mode: doShow turns 0 into editing or viewing according to the
        // EDITBYPRESSKEYF4 setting.
        c.EditMode = 0;
        c.CategoryFilter = CategoryFilter;
        c.ReturnNames = ReturnNames;
        c.FieldLinks = FieldLinks;
    });
}

bool CopyLabelKart(int& IdLabel, const std::string& CategoryFilter, const std::vector<std::string>& ReturnNames,
                   const std::vector<std::string>& FieldLinks, TfrmLabelKart* Card) {
    ReportVariables().Set("IdLabelSource", Variant(IdLabel));
    if (!itemExists(IdLabel)) {
        ShowInfo("Вероятно, запись удалена на других рабочих станциях");
        return false;
    }
    TfrmLabelKart* used = nullptr;
    const bool ok = runCard(Card, [&](TfrmLabelKart& c) {
        used = &c;
        // ItemId together with IsNewItem is what makes a copy: loadItem reads this row but takes a
        // new id, and doShow passes ItemId to the user fields as CopySourceId.
        c.ItemId = IdLabel;
        c.TemplateId = 0;
        c.IsNewItem = true;
        c.EditMode = 1;
        c.CategoryFilter = CategoryFilter;
        c.ReturnNames = ReturnNames;
        c.FieldLinks = FieldLinks;
    });
    if (ok && (Card || gSharedCard)) IdLabel = (Card ? Card : gSharedCard.get())->RecordId;
    return ok;
}

// Returns true on every path, also when the right is missing, the item is not found or the card is
// cancelled, so the result does not tell whether anything was saved.
bool EditLabelById(int IdLabel, const std::string& CategoryFilter, bool CheckRights) {
    if (!MainShop) return true;
    if (CheckRights && (!MainShop->User || !MainShop->User->HasRight(304, 1))) {
        ShowInfo("Уточните свои права у администратора");
        return true;
    }
    // Code and name are read before the card opens, so the entry in the action log names the item
    // as it was before this edit.
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Code, FullName FROM Label WHERE Id = :Id", {{"Id", IdLabel}});
    if (r.Empty()) {
        ShowInfo("Не найдена карточка ТМЦ с ID = " + std::to_string(IdLabel));
        return true;
    }
    const std::string code = r.Field(0, "CODE").isNull() ? std::string() : Trim(r.Field(0, "CODE").asString());
    const std::string name = r.Field(0, "FULLNAME").isNull() ? std::string() : Trim(r.Field(0, "FULLNAME").asString());
    if (EditLabelKart(IdLabel, CategoryFilter, {}, {}, nullptr) && MainShop->User)
        MainShop->User->WriteDocAction(0, IdLabel, 1, "LABEL", "(" + code + ") " + name, 0);
    return true;
}

namespace {

// The goods card's functions of scripts.
class TLabelKartFunctions : public qx::script::Module {
public:
    explicit TLabelKartFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        // The arguments are taken by position, in the order of the declaration text, so the two
        // must be changed together. A rights flag that can't be read as a Boolean counts as false.
        u.addFunction(
            "function EditLabel(IdLabel: Integer; LabelCategories: string; CheckRights: Boolean): Boolean",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                return Variant(EditLabelById(int(qx::script::toInt(a.at(0))), qx::script::toText(a.at(1)),
                                             a.at(2).asBoolOr(false)));
            },
            "Работа с документами", "Редактирование карточки ТМЦ");
        u.addFunction(
            "function REPAIRLABELFULLNAME(IdLabel: Integer): Boolean",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                TShopLabel* goods = MainShop ? MainShop->ShopLabel : nullptr;
                return Variant(goods && goods->RepairLabelFullName(int(qx::script::toInt(a.at(0)))));
            },
            "Работа с прайсами",
            "REPAIRLABELFULLNAME(<Идентификатор записи в таблице Label>)/Формирует новое наименование товара по "
            "формуле для категории ТМЦ");
    }
};

} // namespace

// Shows the kept filter card and turns what was filled in into a condition with a description. The
// work has three parts: fitting the ranges to the caller's list, showing the card, and gathering
// the input for BuildLabelFilter. The card loads no item, so code, category and ranges from last
// time are still there, while the user fields are drawn anew.
bool ShowLabelFilterDialog(TSqlCondition& Condition, std::string& Description, const std::string& KartAlias,
                           const std::string& PriceField, const std::string& AllowedCategories, bool AllowSuppliers,
                           std::string* ChosenDocs) {
    // Emptied before anything else, so that a cancelled dialog leaves the caller with no condition
    // and not with an old one.
    Condition = {};
    Description.clear();
    if (ChosenDocs) ChosenDocs->clear();
    static Watch<TfrmLabelKart> filterCard;
    if (!filterCard) filterCard = Application::instance().createForm<TfrmLabelKart>("frmLabelKartFilter");
    TfrmLabelKart& c = *filterCard.get();
    c.Shop = MainShop;
    c.Goods = MainShop ? MainShop->ShopLabel : nullptr;
    c.FilterMode = true;
    c.IsNewItem = false;
    c.ItemId = 0;
    c.TemplateId = 0;
    c.EditMode = 1;
    c.CategoryFilter = AllowedCategories;
    c.AllowSuppliers = AllowSuppliers;
    c.setCaption("Параметры для фильтра");
    c.pnlBottom->setVisible(false);
    c.edtBarCode->setVisible(false);
    c.lblBarCode->setVisible(false);
    c.cmbTypeSkidka->setVisible(false);
    c.lblTypeSkidka->setVisible(false);
    c.edtPartiaKoef->setVisible(false);
    c.lblPartiaKoef->setVisible(false);
    // The ranges the caller's list can filter by: the quantity with a card
    // index, a price with a price column ("?": the user picks the column).
    const std::string kart = UpperCaseRus(Trim(KartAlias));
    std::string price = UpperCaseRus(Trim(PriceField));
    std::string priceCaption;
    // Just known price columns go on. "CENAPRICE3" is longer than the 9 characters of the prefix
    // and its rest gives 3, so it gets the caption of price column 3; "CENAPRICE" alone or with 0
    // is cleared, and then the price boxes are hidden.
    if (price == "CENA_R") priceCaption = "Учетная цена";
    else if (price == "LASTCENA_P") priceCaption = "Цена последнего прихода";
    else if (price.rfind("CENAPRICE", 0) == 0 && price.size() > 9 && StrToIntSafe(price.substr(9)) > 0)
        priceCaption = MainShop ? MainShop->GetPriceColumnName(StrToIntSafe(price.substr(9))) : std::string();
    else if (price != "?") price.clear();
    for (Control* q : std::initializer_list<Control*>{c.lblKoltek, c.edtKoltek1, c.edtKoltek2}) q->setVisible(!kart.empty());
    for (Control* q : std::initializer_list<Control*>{c.cmbCena, c.edtCena1, c.edtCena2}) q->setVisible(!price.empty());
    if (price == "?") {
        std::vector<std::string> names;
        for (int n = 1; MainShop && n <= MainShop->NPrice; ++n) names.push_back(MainShop->GetPriceColumnName(n));
        // The list is set again only if the names differ, so the column the user picked last time
        // stays chosen.
        if (names != c.cmbCena->items()) c.cmbCena->setItems(names);
        if (c.cmbCena->itemIndex() < 0 && !names.empty()) c.cmbCena->setItemIndex(0);
        // Must be switched on again, because a call with a fixed price column on the same window
        // has switched it off.
        c.cmbCena->setEnabled(true);
    } else if (!price.empty()) {
        c.cmbCena->setItems({priceCaption});
        c.cmbCena->setItemIndex(0);
        c.cmbCena->setEnabled(false);
    }
    // Above the bottom panels, whatever the window's height.
    c.pnlForFilter->setTop(0);
    c.pnlForFilter->setVisible(!kart.empty() || !price.empty());
    if (c.showModal() != mr::Ok) return false;
    const std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Фильтрация данных");

    TLabelFilterInput in;
    in.IdCategory = c.CategoryId();
    in.CategoryName = c.cmbLabelCategory->text();
    in.Code = c.edtCode->text();
    in.KartAlias = kart;
    // The quantity counts only if its boxes were offered in this call; the edits may still hold
    // numbers from an earlier one.
    in.QuantityShown = c.pnlForFilter->visible() && c.edtKoltek1->visible();
    in.KolLow = c.edtKoltek1->GetValue();
    in.KolHigh = c.edtKoltek2->GetValue();
    if (c.edtCena1->visible() && !c.cmbCena->text().empty()) {
        // Turns the chosen line into a column name, counting from 1: the third line has index 2
        // and gives CENAPRICE3. With a fixed column the checked name is used as it is.
        in.PriceColumn = price == "?" ? "CENAPRICE" + std::to_string(c.cmbCena->itemIndex() + 1) : price;
        in.PriceCaption = c.cmbCena->text();
        in.PriceLow = c.edtCena1->GetValue();
        in.PriceHigh = c.edtCena2->GetValue();
    }
    TRecordStrings values;
    if (c.boxLabelKart) c.ControlsFromBase->WriteData(c.Fields, c.boxLabelKart, false, false, values);
    for (const TUserFieldDefinition& d : c.Fields) {
        TLabelFilterField f;
        f.Definition = d;
        f.Value = values.Values(d.FieldName);
        if (c.boxLabelKart) {
            // In filter mode number fields are drawn as two edits named after the field,
            // N_<field>_1 and N_<field>_2. A field without them gives 0, which BuildLabelFilter
            // takes as a bound left out.
            auto number = [&](const std::string& n) {
                auto* e = dynamic_cast<TEditNumber*>(c.boxLabelKart->findComponent(n));
                return e ? e->GetValue() : 0.0;
            };
            f.Low = number("N_" + d.FieldName + "_1");
            f.High = number("N_" + d.FieldName + "_2");
            // A date range: each edit that holds a date gives its bound.
            auto date = [&](const std::string& n, std::optional<TDateTime>& Bound, std::string& Text) {
                auto* e = dynamic_cast<TcsDateTimeEdit*>(c.boxLabelKart->findComponent(n));
                if (!e) return;
                const Variant v = e->TextDate();
                // An empty date leaves the optional unset, so a range can be open at either end.
                if (VarIsEmptyDate(v)) return;
                Bound = v.asDateTime();
                Text = e->text();
            };
            if (d.FieldType == 4 || d.FieldType == 19) {
                date("D_" + d.FieldName + "_1", f.From, f.FromText);
                date("D_" + d.FieldName + "_2", f.To, f.ToText);
            }
            if (Control* ctl = c.ControlsFromBase->FieldControls.ControlOf(d.FieldName)) f.DisplayText = ctl->text();
        }
        in.Fields.push_back(f);
    }
    if (c.pcSuppliers && c.pcSuppliers->visible()) {
        in.SupplierIds = c.pcSuppliers->GetIdList();
        in.SupplierText = c.pcSuppliers->Edit() ? c.pcSuppliers->Edit()->text() : std::string();
    }
    if (ChosenDocs) *ChosenDocs = c.SelectedDocs;
    if (!c.SelectedDocs.empty()) {
        const TSqlCondition docs = SQLWhereFromCommaString(c.SelectedDocs, "Doc.IdDoc");
        if (!docs.Text.empty()) {
            // Turns the chosen documents into the goods that occur in them, each once and at most
            // 1500, the limit set for DocumentGoods. Lines without an item are skipped.
            const TSelectedRows r =
                SelectRows(MainConnectionName, "SELECT FIRST 1500 DISTINCT IdLabel FROM Doc WHERE " + docs.Text, docs.Params);
            for (const auto& row : r.Rows)
                if (!row[0].isNull()) in.DocumentGoods.push_back(int(row[0].asInt64()));
        }
    }
    const TLabelFilterResult r = BuildLabelFilter(in);
    Condition = r.Condition;
    Description = r.Description;
    return true;
}

void RegisterLabelKartScriptFunctions() {
    qx::script::registerModuleClass("TLabelKartFunctions", [](qx::script::Unit& u) {
        return std::make_unique<TLabelKartFunctions>(u);
    });
}

namespace {
// The card of the present design run. It shows whether a run is under way, and it is a different
// window from the kept goods card, which stays usable.
Watch<TfrmLabelKart> gDesignCard;
}

// Gives null when no design card exists.
TfrmLabelKart* LabelKartInDesign() { return gDesignCard.get(); }

// Opens the goods card for arranging a category's fields and returns at once, since the card is
// not modal. The result only says whether the designer was started; storing the layout happens
// when the card is closed.
bool ShowLabelKartDesign(int IdCategory, bool FilterLayout) {
    // One design run at a time: the goods card's or any other card's.
    if ((gDesignCard && gDesignCard->visible()) || CardDesignerOpen()) {
        ShowWarning("Дизайнер уже загружен");
        return false;
    }
    // A design card that is still there but not visible is a leftover and is replaced.
    if (gDesignCard) gDesignCard->free();
    auto* card = Application::instance().createForm<TfrmLabelKart>();
    gDesignCard = card;
    card->Shop = MainShop;
    card->Goods = MainShop ? MainShop->ShopLabel : nullptr;
    card->LayoutMode = true;
    card->FilterMode = FilterLayout;
    card->IsNewItem = true;
    card->ItemId = 0;
    card->TemplateId = 0;
    card->RecordId = 0;
    // The category laid out is the only one offered.
    card->CategoryFilter = std::to_string(IdCategory);
    // OnClose reads this result to decide about saving, so it starts neutral: closing the window
    // by its frame does not count as Ok.
    card->setModalResult(mr::None);
    try {
        // show runs doShow, which makes the designer and draws the fields' box. The lines after
        // this use both and can't be moved in front of it.
        card->show();
    } catch (...) {
        card->free();
        throw;
    }
    card->Designer->CardForm = card;
    card->Designer->FieldsBox = card->boxLabelKart;
    card->Designer->BeginDesign();
    return true;
}

// Puts itself in front of the installed designer hook. The old hook is copied into the new one
// before it is replaced, so kinds other than LABEL still reach it.
void InstallGoodsCardDesign() {
    // The goods categories are laid out on the goods card; every other kind
    // stays with the designer installed before.
    TCardDesignHook previous = CardDesignHook();
    CardDesignHook() = [previous](std::string_view Kind, int IdTypeSpr, bool FilterLayout) {
        if (UpperCaseRus(Trim(std::string(Kind))) == "LABEL") {
            ShowLabelKartDesign(IdTypeSpr, FilterLayout);
            return;
        }
        // One design run at a time, the goods card's included.
        if (gDesignCard && gDesignCard->visible()) {
            ShowWarning("Дизайнер уже загружен");
            return;
        }
        if (previous) previous(Kind, IdTypeSpr, FilterLayout);
    };
}

// Lets the designer's vocabulary use the captions set for the goods. Without the goods service
// both texts stay as the caller passed them.
void InstallGoodsVocabularyCaptions() {
    GoodsCaptionsHook() = [](TShop& Shop, std::string& BarCode, std::string& Pack) {
        if (!Shop.ShopLabel) return;
        BarCode = Shop.ShopLabel->BarCodeName;
        Pack = Shop.ShopLabel->LargeKoefName;
    };
}

// Registers how a goods card is made for trying out a category. The card belongs to Owner.
// TestMode keeps it from loading an item, taking an id or saving, and Goods is left unset because
// doShow takes it from Shop.
void InstallGoodsCardTest() {
    RegisterCardTestMaker("LABEL", [](Component* Owner, int DefinitionId, bool FilterForm) {
        auto* card = Owner->make<TfrmLabelKart>();
        card->Shop = MainShop;
        card->TestMode = true;
        card->FilterMode = FilterForm;
        card->IsNewItem = true;
        card->ItemId = 0;
        card->TemplateId = 0;
        // The category tried out is the only one offered.
        card->CategoryFilter = std::to_string(DefinitionId);
        return TCardTestCard{card, card->ControlsFromBase};
    });
}
