#pragma once

// `TfrmMovesSet`, "Настройка видов движения": the list of the kinds of
// movement (table Moves) on the left, fifteen pages of the current kind on
// the right. Rows are edited in place between an insertion, a copy or
// "Изменить" and "Ok" / "Отмена". The pages' controls are made from two
// tables: the columns of Moves a page edits and the option keys it writes
// (MovesOptions); the work that needs no screen is in MovesSetting.h.
//
//   OpenMovesSet();      // the menu item "Виды движения"

#include "core/data/csDBQuery.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "trade/core/MovesSetting.h"
#include "trade/core/OptionLines.h"
#include "trade/forms/SettingsListFrame.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TShop;
class TDBNavigator1;
class TcsStatusBar;
class TqxDBGrid;
class TcsListIdGrid;
class TqxInsertRecord;
class TcsEditFormulaNDoc;
class TModelCalcPanelSetting;

// How a column of Moves is edited on a page.
enum class TMovesColumnKind { Check, Edit, Combo, ComboText, PriceColumn, Lookup, Formula, IdGrid };

struct TMovesColumn {
    std::string Page;
    std::string Column;
    TMovesColumnKind Kind = TMovesColumnKind::Check;
    std::string Caption;
    std::vector<std::string> Items{};
    // Lookup: "SELECT Id, Name ..."; IdGrid: the table of the ids.
    std::string Source{};
};

// The columns the pages edit, page by page.
const std::vector<TMovesColumn>& MovesColumns();
// The fifteen pages, in order.
const std::vector<std::string>& MovesPages();

class TfrmMovesSet : public TFormKart {
public:
    explicit TfrmMovesSet(qx::ui::Component* owner = nullptr);
    ~TfrmMovesSet() override;
    std::string className() const override { return "TfrmMovesSet"; }

    TShop* Shop = nullptr;
    TcsQuery qMoves;
    qx::db::DataSource dsMoves;
    TMovesListFilter Filter;
    TOptionLines Options;

    // The tool bar's filters "Раздел настроек", "ОУ", "Группа видов
    // движения", the toggle of closed rows and the incremental search.
    TSettingsListBar Bar;
    TqxDBGrid* grdMoves = nullptr;
    TDBNavigator1* DBNavigator = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::PageControl* pgc = nullptr;
    qx::ui::Button *btnOk = nullptr, *BtnCancel1 = nullptr;
    qx::ui::PopupMenu* PopupMenu = nullptr;
    TModelCalcPanelSetting* ModelCalcPanel = nullptr;

    // The control of a column or of an option key (nullptr when none).
    qx::ui::Control* ColumnControl(std::string_view Column) const;
    qx::ui::Control* OptionControl(std::string_view Key) const;
    qx::ui::TabSheet* Page(std::string_view Caption) const;

    // The picker of "Принадлежность к разделу настроек"; nothing: cancelled.
    std::function<std::optional<int>()> PickSettingGroup;
    // The text input of the number counter; nothing: cancelled.
    std::function<std::optional<std::string>(const std::string& Caption, const std::string& Prompt,
                                             const std::string& Default)>
        AskText;

    bool Editing() const { return editing_; }
    int CurrentId() const;

    void InitQuery();
    void navBtnRefresh();
    void navBtnInsert();
    void navBtnEdit();
    // The navigator's filter off: every filter and the search text cleared,
    // the list built again. The button is locked while no filter is set.
    void navBtnFilterOff();
    void itemCopyRecordClick();
    bool btnOkClick();
    void BtnCancel1Click();
    void itemStatusClick();
    void navBtnDelete();
    void itemPacketDelClick();
    void itemRightsClick();
    void itemDeleteRightsClick();
    void itemSetNDocClick();
    void btnSettingGroupClick();
    void ListActionClick(size_t Index);
    // The tool bar's filters, toggle or search changed: the list is built again.
    void FilterChanged();
    // "Пакетное копирование видов движения": copies of the marked kinds.
    void itemCopyPacketClick();
    // "Замена фрагментов наименования в настройках".
    void itemReplaceNamesClick();
    void SetEnabledControl(bool Editing);
    void ShowCurrentRow();
    void RefreshForm();

private:
    struct OptionCtl {
        const TMovesOption* Option;
        qx::ui::Control* Control;
    };
    struct ColumnCtl {
        const TMovesColumn* Column;
        qx::ui::Control* Control;
    };
    TShop& shop() const;
    void buildPages();
    void loadLookups();
    void afterInsert();
    std::string controlValue(const OptionCtl& c) const;
    void ListTypeCenaClick(const OptionCtl& c);
    // The allowed warehouses narrow the default-section picker.
    void sectionListChanged();
    // The business object works with document chains.
    bool chainsOn() const;
    void showValue(const OptionCtl& c, const std::string& Value);
    // Writes an option control into the option list when its value differs
    // from what the list reads; false when the value is refused.
    bool writeOption(const OptionCtl& c);
    bool writeControls();
    void optionChanged(const OptionCtl& c);
    int fieldInt(std::string_view Name) const;
    std::string fieldText(std::string_view Name) const;
    void setFieldInt(std::string_view Name, int Value);

    std::vector<OptionCtl> options_;
    std::vector<ColumnCtl> columns_;
    std::map<std::string, qx::ui::TabSheet*, std::less<>> pages_;
    TMovesKeyValues remembered_;
    bool editing_ = false;
    bool scrolling_ = false;
    bool loading_ = false;
    qx::ui::CheckBox* chkSystemPrint = nullptr;
    void systemPrintClicked();
    void chooseReceiptForms(const TMovesOption& Option);
    void systemPrintRule();
    // The reference kind of the current kind's object of accounting.
    int typeSpr_ = 0;
};

TfrmMovesSet* OpenMovesSet();
