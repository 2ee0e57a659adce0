#pragma once

// The goods card: views, creates, copies and edits one goods item (a row of
// Label) with its category's user fields, its bar codes and its full name by
// the category's formula. One shared card serves the whole program; a call
// made while it is shown (a card opened from a card) gets a card of its own.
//
//   int newId = -1;
//   if (InsertLabelKart(newId, 0, "", {}, {}, nullptr)) use(newId);
//   EditLabelKart(id, "", {}, {}, nullptr);
//
// The card's logic of saving is TLabelKartSave (LabelKartSave.h); the card
// fills its state from the controls. Scripts of the category's fields read
// and write the card through the names FORM.LABEL.* (GetInterpretatorValue,
// SetInterpretatorValue), and its own controls are offered to their formulas
// by name (FillControlList).

#include "core/data/Variant.h"
#include "core/data/CommonSql.h"
#include "goods/LabelKartSave.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::ui {
class CheckBox;
class ComboBox;
class Label;
class Memo;
class Panel;
class ScrollBox;
class TabSheet;
} // namespace qx::ui

class TFormLayout;
class TShop;
class TShopLabel;
class TcsBarCode;
class TcsControlsFromBase;
class TcsDesigner;
class TcsPanelFewCode;
class TShopAnyTableSprPanelCode;

class TfrmLabelKart : public TFormKart {
public:
    explicit TfrmLabelKart(qx::ui::Component* owner = nullptr);
    ~TfrmLabelKart() override;
    std::string className() const override { return "TfrmLabelKart"; }

    // ---- controls (names as the layout files know them) -------------------------------
    qx::ui::Panel* pnlBtn = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    qx::ui::Button* btnEditLabelKart = nullptr;
    qx::ui::Panel* pnlLabelCategory = nullptr;
    qx::ui::ComboBox* cmbLabelCategory = nullptr;
    qx::ui::Button* btnClearCategory = nullptr;
    qx::ui::Label* lblFullName = nullptr;
    qx::ui::Panel* pnlCode = nullptr;
    qx::ui::Label *lblCode = nullptr, *lblBarCode = nullptr, *lblTypeSkidka = nullptr;
    TcsTextEdit* edtCode = nullptr;
    TcsTextEdit* edtBarCode = nullptr;
    qx::ui::ComboBox* cmbTypeSkidka = nullptr;
    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Panel* pnlEd = nullptr;
    qx::ui::Label *lblEd = nullptr, *lblNDS = nullptr, *lblNP = nullptr, *lblPartiaKoef = nullptr,
                  *lblLargeKoef = nullptr, *lblEdLarge = nullptr, *lblNacenka = nullptr, *lblNacenka1 = nullptr,
                  *lblNacenka2 = nullptr;
    // The unit: the picker over the units table (EdList) and its edit, which
    // holds the unit's name; with USEEDLISTSPR the unit must be one of the table.
    TShopAnyTableSprPanelCode* pcEd = nullptr;
    TcsTextEdit* edtEd = nullptr;
    TEditNumber *edtNDS = nullptr, *edtNP = nullptr, *edtPartiaKoef = nullptr;
    // Marks alcohol goods (their batches go into the declaration).
    qx::ui::CheckBox* chkIsAlcohol = nullptr;
    qx::ui::Panel* pnlLargeEd = nullptr;
    TEditNumber* edtLargeKoef = nullptr;
    TcsTextEdit* edtEdLarge = nullptr;
    qx::ui::Panel* pnlNacenka = nullptr;
    TEditNumber *edtNacenka = nullptr, *edtNacenka1 = nullptr, *edtNacenka2 = nullptr;
    qx::ui::Panel* pnlForFilter = nullptr;
    // Filter mode: "Ассортимент из накладных" and the count of the chosen
    // documents beside it.
    qx::ui::Button* btnSelectDocsForFiltr = nullptr;
    qx::ui::Label* lblSelectedDocs = nullptr;
    // Filter mode: the ranges of the current quantity and of a price (the
    // filter dialog shows those its list can filter by).
    qx::ui::Label* lblKoltek = nullptr;
    TEditNumber *edtKoltek1 = nullptr, *edtKoltek2 = nullptr;
    qx::ui::ComboBox* cmbCena = nullptr;
    TEditNumber *edtCena1 = nullptr, *edtCena2 = nullptr;
    // Filter mode with suppliers: the suppliers of DefineSprSupplierList.
    qx::ui::Label* lblSuppliers = nullptr;
    TcsPanelFewCode* pcSuppliers = nullptr;
    // The page area of the category's fields, made anew for each category.
    qx::ui::ScrollBox* boxLabelKart = nullptr;
    TcsControlsFromBase* ControlsFromBase = nullptr;
    // The window's place, kept per category (and apart for filter mode).
    TFormLayout* FormLayout = nullptr;
    // The page "Штриховые коды" and its memo (several codes per item).
    qx::ui::TabSheet* tsBarCodes = nullptr;
    qx::ui::Memo* memBarCodes = nullptr;

    // ---- what the caller sets ------------------------------------------------------------
    TShop* Shop = nullptr;
    TShopLabel* Goods = nullptr;
    // 1 edit; 0 view with "Редактировать"; -1 view only.
    int EditMode = 1;
    bool IsNewItem = false;
    // The source of the card: the item edited or viewed, the item copied,
    // or (TemplateId) the parent of a new batch item.
    int ItemId = 0;
    int TemplateId = 0;
    std::string CategoryFilter;
    bool TakeCategoryDefaults = false;
    bool FilterMode = false;
    // The reference designer tries the category's fields out: a new card
    // with no item behind it, its OK disabled, nothing written.
    bool TestMode = false;
    // Layout mode: the reference designer arranges the category's fields
    // on the card itself. The code and bottom panels give their room to the
    // fields, the window is as high as the fields need, the fields stand
    // behind design handles, and closing with OK stores their places when
    // the administrator agrees. A card in layout mode frees itself on close.
    bool LayoutMode = false;
    // The designer of layout mode (made by the card when it is first shown
    // in that mode).
    TcsDesigner* Designer = nullptr;
    // Filter mode: the list can be limited to goods of chosen suppliers.
    bool AllowSuppliers = false;
    std::vector<std::string> ReturnNames, FieldLinks;

    // ---- state ---------------------------------------------------------------------------
    int RecordId = 0;
    int IdParent = 0;
    std::string FormulaOverride;
    TFieldList Values;
    std::vector<std::string> ReturnedValues;
    std::vector<TUserFieldDefinition> Fields;
    int LastBuiltCategory = -1;
    bool WriteToFile = false;
    // The warnings and refusals the last OK gave (also shown in boxes).
    std::string LastMessage;

    // The chosen category's id (0 for none).
    int CategoryId() const;
    void SetCategoryId(int Id);

    void SetIsEditLabelKart(int Mode);
    void btnEditLabelKartClick();
    // Rebuilds the category's pages when the category changed.
    void RefreshLabelKart();
    void cmbLabelCategoryExit();
    // Checks and saves; true when the card closed with OK.
    bool BtnOkClick();
    void BtnCancel1Click();

    // Bar codes: the keys of the bar-code edit, its exit check, the memo.
    void edtBarCodeKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    bool edtBarCodeExit();
    void ReadBarCodes(int IdLabel);
    void CheckBarCodes() {}
    // A scanned code.
    void BarCodeEvent(std::string& Code);

    // The card's controls for the category's formulas and scripts.
    void FillControlList();
    bool GetInterpretatorValue(const std::string& Name, ::Variant& Value);
    bool SetInterpretatorValue(const std::string& Name, const ::Variant& Value);
    // A text edit's exit handler offered by name: first character capital,
    // the rest small.
    void OnPrettyEditExit(qx::ui::Component* Sender);

    // Filter mode: the documents whose goods the list is limited to.
    std::string SelectedDocs;
    void SetSelectedDocs(const std::string& List);
    void BtnSelectDocsForFiltrClick();

    // The card's state as the save takes it.
    TLabelKartState State() const;
    // The layout name of the window for a category.
    std::string LayoutNameFor(int Category) const;
    // The full name the formula gives now, cut to the column; a name
    // longer than the column is told about once per new value.
    std::string ShowFullName(const std::string& Name);

protected:
    void doShow() override;
    void doHide() override;
    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    void build();
    void loadCategories();
    void loadItem();
    void valueLeft(const std::string& Name);
    void scannerToCard();
    void scannerBack();
    void buildReturnedValues(const TLabelKartState& Saved);
    // Layout mode: the window's height for the drawn fields, and the end of
    // the design run when the card closes.
    void fitLayoutHeight(int FieldsHeight);
    // The unit picker on its definition (made when the database has none).
    void prepareUnitPicker();
    bool unitPickerReady_ = false;
    // The full name by the formula, shown as the fields change (the field
    // builder's formula event).
    void fullNameWhileEditing();
    void finishLayout(bool Ok);
    TcsBarCode& barCodes();
    qx::ui::Control* controlOfPrefix(const std::string& Prefix) const;
    std::vector<int> categoryIds_;
    std::vector<int> skidkaIds_;
    std::vector<std::string> skidkaSymbols_;
    std::string categorySql_;
    bool scannerTaken_ = false;
    bool showing_ = false;
    // The generated code shown on a new card and not yet taken (empty when
    // the code is typed or already taken).
    std::string proposedCode_;
    double nacenkaAtEnter_ = 0;
    // The category whose activate script ran last (-1 before the first show).
    int lastActivatedCategory_ = -1;
    std::string lastFullName_;
};

// Lets the reference designer open the goods card of a category ("Тест
// формы" on a goods category): the card for that category alone, in test
// mode, or the filter card when the filter layout is tried.
void InstallGoodsCardTest();
// Gives the reference designer's script vocabulary of a goods category the
// bar code's and the pack's captions of the goods service.
void InstallGoodsVocabularyCaptions();

// Lets the reference designer lay a goods category's fields out on the goods
// card ("Дизайнер" on a goods category): installed over the card designer of
// the user-field module, it takes the goods categories and leaves every
// other kind to that designer.
void InstallGoodsCardDesign();
// Opens the goods card of a category (or its filter card) in layout mode,
// shown modeless with design handles; false when another design run is
// under way ("Дизайнер уже загружен").
bool ShowLabelKartDesign(int IdCategory, bool FilterLayout);
// The card of the design run under way, if any.
TfrmLabelKart* LabelKartInDesign();

// The shared card (made on first use), or a new one when the shared card is
// shown now; owned by the application.
TfrmLabelKart* LabelKartForCall();

bool InsertLabelKart(int& NewId, int ParentId, const std::string& CategoryFilter,
                     const std::vector<std::string>& ReturnNames, const std::vector<std::string>& FieldLinks,
                     TfrmLabelKart* Card, bool TakeCategoryDefaults = false);
bool ViewLabelKart(int IdLabel);
bool EditLabelKart(int IdLabel, const std::string& CategoryFilter, const std::vector<std::string>& ReturnNames,
                   const std::vector<std::string>& FieldLinks, TfrmLabelKart* Card);
bool CopyLabelKart(int& IdLabel, const std::string& CategoryFilter, const std::vector<std::string>& ReturnNames,
                   const std::vector<std::string>& FieldLinks, TfrmLabelKart* Card);
// Edits the item after a rights check (code 304, edit); logs the edit.
bool EditLabelById(int IdLabel, const std::string& CategoryFilter, bool CheckRights);

// The goods filter dialog: the goods card in filter mode ("Параметры для
// фильтра"). On OK the condition on the caller's list (goods under the
// alias L, the card index under KartAlias, prices as LabelCena) with bound
// parameters, and its description; false when the user cancelled. PriceField
// is empty, a price column or "?" (the price column is CENA_R then).
// ChosenDocs, when given, gets the documents chosen in the dialog ("5,7").
bool ShowLabelFilterDialog(TSqlCondition& Condition, std::string& Description, const std::string& KartAlias,
                           const std::string& PriceField, const std::string& AllowedCategories,
                           bool AllowSuppliers = false, std::string* ChosenDocs = nullptr);

// The script function EDITLABEL(IdLabel, CategoryFilter, CheckRights).
void RegisterLabelKartScriptFunctions();
