#pragma once

// `TfrmDefineSpr`, the reference designer: the definitions of one kind
// (analytic references, user reports, document fields, goods categories,
// parallel card indexes, user-defined tables) on the left, on the right the
// fields of the current definition, its card and the pages of its event
// scripts. A definition is edited in place: the card and the scripts take
// changes only between "Добавить" / "Изменить" and Ok / Отмена.
//
//   OpenDefineSpr("ANYTABLE", "Настройка дополнительных справочников");

#include "core/data/csDBQuery.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "references/DesignerDefinitions.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TShop;
struct TSectionRequest;
class TfrmDefineSprFieldsKart;
class TfrmEditScript;
class TqxDBGrid;
class TqxInsertRecord;
class TcsStatusBar;
class TDBNavigator1;

// "Экспорт настроек": the name of the file a definition is exported to,
// typed or chosen in the file dialog (the button, or F2 in the edit).
class TfrmDefineSprExport : public qx::ui::Form {
public:
    explicit TfrmDefineSprExport(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDefineSprExport"; }
    qx::ui::Edit* edtFileName = nullptr;
    qx::ui::Button* btnChooseFile = nullptr;
    void ChooseFile();
};

class TfrmDefineSpr : public TFormKart {
public:
    explicit TfrmDefineSpr(qx::ui::Component* owner = nullptr);
    ~TfrmDefineSpr() override;
    std::string className() const override { return "TfrmDefineSpr"; }

    // The business object the window works with (MainShop when none).
    TShop* Shop = nullptr;

    std::string SprKind;
    std::string SprTableName;
    std::string SavedCaption;
    std::vector<std::string> DefinitionValues;  // INTERFACEVALUES of the current definition
    int OldDefinitionId = 0;
    bool IsSavingScripts = false;
    bool IsChanged = false;
    std::vector<std::string> TableDescriptions;
    std::vector<std::string> VariableList;
    int VariableListIdTypeSpr = 0;
    std::vector<std::string> ReportVariableCache;
    bool ReportVariablesRead = false;

    TcsQuery qSpr;
    qx::db::DataSource dsSpr;
    TcsQuery qDefineSprFields;
    qx::db::DataSource dsDefineSprFields;

    TqxDBGrid* grdSpr = nullptr;
    TqxDBGrid* grd = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::PageControl* pgc = nullptr;
    qx::ui::TabSheet* pgFields = nullptr;
    qx::ui::TabSheet* pgCard = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::Button* btnDesigner = nullptr;
    qx::ui::Button* btnTestForm = nullptr;
    qx::ui::Button* btnSprAttr = nullptr;         // the attribute dictionaries window
    qx::ui::Button* btnCheckStructure = nullptr;  // the structure check of all definitions
    // "Выбор режима для дизайнера": the card designed and tried out as an
    // input form ("редактирования") or as a filter form ("фильтра").
    qx::ui::ComboBox* cmbDesignerMode = nullptr;
    qx::ui::Label* lblDesignerMode = nullptr;
    bool FilterFormMode() const;
    qx::ui::PopupMenu* SprPopup1 = nullptr;
    qx::ui::LookupComboBox* cmbSettingGroup = nullptr;
    qx::ui::CheckBox* chbHideClosed = nullptr;
    qx::ui::Edit* edtSearch = nullptr;
    // The context search: hidden until "Поиск" (Shift+F7) or F7 in the list;
    // leaving it with a text searches the names containing it.
    qx::ui::Edit* edtContext = nullptr;
    qx::ui::PopupMenu* FieldsPopup = nullptr;
    // The hot keys of the list that has the focus.
    TcsStatusBar* StatusBar = nullptr;
    // The navigator acts on the list that has the focus: the definitions,
    // or the fields of the current definition.
    TDBNavigator1* DBNavigator = nullptr;
    qx::ui::Button* btnExecSql = nullptr;       // "Выполнение SQL "
    qx::ui::Button* btnDefineAnySpr = nullptr;  // "Представления"
    qx::ui::Button *btnFieldUp = nullptr, *btnFieldDown = nullptr;
    // The current field's change script, read-only under the field list.
    qx::ui::Memo* memoOnChangeScript = nullptr;
    TqxInsertRecord* FieldsInsertRecord = nullptr;
    // The list the navigator is bound to.
    TqxDBGrid* NavigatedList() const { return navigated_; }

    // A card control bound to a column of the definition (or to PAGECOUNT).
    struct CardControl {
        std::string Column;
        qx::ui::Edit* Edit = nullptr;
        qx::ui::CheckBox* Check = nullptr;
        qx::ui::ComboBox* Combo = nullptr;
        qx::ui::Memo* Memo = nullptr;
        bool Inverted = false;  // a check box that means 0 when checked
        bool Numeric = false;
        bool UpperCase = false;
    };
    std::vector<CardControl> CardControls;
    // The card control of a column (or "PAGECOUNT"); nullptr when the card has none.
    CardControl* Card(std::string_view Column);

    // The event-script pages with their memos, in the order of DefinitionScripts().
    struct ScriptPage {
        const TDefinitionScript* Script = nullptr;
        qx::ui::TabSheet* Page = nullptr;
        qx::ui::Memo* Memo = nullptr;
    };
    std::vector<ScriptPage> ScriptPages;
    ScriptPage* FindScriptPage(std::string_view Column);

    // Answers "Найти свободную ветку отчета ?" and the section picker; the
    // message boxes when unset.
    std::function<std::optional<int>()> PickSettingGroup;

    // Sets the kind and builds the card of it (the window's show).
    void SetKind(std::string_view Kind);
    const TDesignerKind* Kind() const { return kind_; }
    bool Editing() const { return editing_; }
    int CurrentId() const;
    TDesignerFilter Filter() const;

    void InitQuery();
    void navBtnRefresh();
    void navBtnInsert();
    void navBtnEdit();
    void navBtnCopy();
    void navBtnDelete();
    // Scripts checked and normalised, card written, row posted; false when
    // a check stopped it (the definition stays in edit).
    bool BtnOk1Click();
    // The card of the current definition (or its filter layout) in the
    // run-time designer; false when there is none or it is being edited.
    bool btnDesignerClick(bool FilterLayout);
    void BtnCancel1Click();
    void itemStatusClick();
    void itemSettingGroupClick();
    void itemPageCountClick(int PageCount);
    void FilterOff();
    void ShowContextSearch();
    void ContextSearchExit();
    // A list took the focus: the status bar shows its hot keys.
    void ListEnter(TqxDBGrid* List);
    // The navigator's buttons of the bound list: what they may do now.
    void UpdateNavigator();
    void ShowFieldScript();
    void showPacketInput();
    // The users' own layouts of both lists (while grid settings are used).
    void LoadLayouts();
    void SaveLayouts();
    // Ctrl+F2 in a user report's launch script: the call of a report of the
    // report's branch inserted at the caret; false when nothing was inserted.
    bool InsertReportCall();
    // Chooses a report of a branch ("Настройка печатных форм"); 0 when cancelled.
    // A modal list of the branch's reports unless replaced.
    std::function<int(int IdTreeTask)> ChooseBranchReport;
    // "Экспорт справочника" / "Импорт справочника" (the file asked when empty).
    bool itemExportClick(std::string FileName = {});
    bool itemImportClick(std::string FileName = {});
    // The field list: order, close and reopen, page, stored positions, the
    // statement of the physical column.
    int CurrentFieldId() const;
    void itemFieldUpClick();
    void itemFieldDownClick();
    void itemFieldStatusClick();
    void itemFieldPageClick(int PageNumber);
    void itemClearPositionsClick(bool FilterForm);
    void itemSqlClick();
    // Adding, editing, copying and deleting a field: the first three through
    // the field card (made once, kept with the window). True when the card
    // was closed with OK or the field was deleted.
    bool itemFieldInsertClick();
    bool itemFieldEditClick();
    bool itemFieldCopyClick();
    bool itemFieldDeleteClick();
    TfrmDefineSprFieldsKart* FieldsKart = nullptr;
    // Runs the installer of a module's reference set offered in the
    // definitions list (by its item name); false when none is offered.
    bool itemReferenceSetClick(const std::string& ItemName);
    // "Тест формы": the card of the current definition as a user sees it
    // (nothing can be saved) beside the window of its event scripts.
    bool btnTestFormClick();
    TfrmEditScript* ScriptTester = nullptr;
    qx::ui::Form* TestCard = nullptr;
    // Builds the vocabulary of the definition (once per definition) and puts
    // it into the script editors' shared list.
    void FillVariableList(int IdTypeSpr);
    void ShowCurrentRow();

private:
    TShop& shop() const;
    void buildCard();
    void loadCard();
    void writeCard();
    void loadScripts();
    void setEditing(bool Editing);
    void openFields();
    bool runFieldCard(std::map<std::string, qx::db::Value> Row, bool Inserting);
    bool beforePost();
    std::string fieldText(const char* Name) const;
    int fieldInt(const char* Name) const;
    void setFieldInt(const char* Name, int Value);
    const TDesignerKind* kind_ = nullptr;
    TqxDBGrid* navigated_ = nullptr;
    bool editing_ = false;
    bool inserting_ = false;
    bool scrolling_ = false;
};

// Opens the designer of a kind, or brings its open window forward.
TfrmDefineSpr* OpenDefineSpr(const std::string& Kind, const std::string& MenuCaption);

// The one opener of the designer's menu items, whichever module's menu holds
// them: the section's code names the kind (383 analytic references, 388 user
// reports, 389 document fields, 390 goods categories, 392 parallel card
// indexes, 394 user-defined tables) and the menu item's caption goes into the
// window's caption.
inline constexpr const char* DefineSprOpener = "OpenDefineSpr";
void OpenDefineSprSection(const TSectionRequest& Request);
// The kind opened by a section code; nullptr for another code.
const TDesignerKind* DesignerKindOfSection(int Code);
