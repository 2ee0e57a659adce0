#pragma once

// `TfrmTypeOperKart`, "Настройка объектов учета": the list of the objects of
// accounting (table Type_oper) on the left, the pages of the current row on
// the right. Rows are edited in place: the pages take changes only between
// an insertion or "Изменить" and "Ok" / "Отмена". The work that needs no
// screen is in TypeOperSetting.h.
//
//   OpenTypeOperKart();      // the menu item "Объекты учета"

#include "core/data/csDBQuery.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "trade/core/OptionLines.h"
#include "trade/core/TypeOperSetting.h"
#include "trade/forms/SettingsListFrame.h"
#include "ui/base/FormKart.h"

#include <optional>
#include <string>
#include <vector>

class TDBNavigator1;
class TcsStatusBar;
class TShop;
class TqxDBGrid;
class TcsListIdGrid;
class TqxInsertRecord;
class TcsPanelCode;
class TcsEditFormulaNDoc;
class TModelCalcPanelSetting;

class TfrmTypeOperKart : public TFormKart {
public:
    explicit TfrmTypeOperKart(qx::ui::Component* owner = nullptr);
    ~TfrmTypeOperKart() override;
    std::string className() const override { return "TfrmTypeOperKart"; }

    // The business object the window works with (MainShop when none).
    TShop* Shop = nullptr;

    TcsQuery qType_Oper;
    qx::db::DataSource dsType_Oper;
    TTypeOperListFilter Filter;
    TOptionLines Options;

    // The tool bar's filters "СХ", "Филиал", "Раздел настроек", the toggle
    // of closed rows and the incremental search.
    TSettingsListBar Bar;
    TqxDBGrid* grdTypeOper = nullptr;
    TDBNavigator1* DBNavigator = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::PageControl* pgc = nullptr;
    qx::ui::TabSheet *pgCommon = nullptr, *pgInterface = nullptr, *pgPlat = nullptr, *pgPrint = nullptr,
                     *pgCorrOper = nullptr;
    qx::ui::Button *btnOk = nullptr, *BtnCancel1 = nullptr;
    qx::ui::PopupMenu* PopupMenu = nullptr;

    // "Общие"
    qx::ui::DBEdit *edtCode = nullptr, *edtName = nullptr, *edtCodeSprDefault = nullptr;
    qx::ui::ComboBox *cmbHasRow = nullptr, *cmbDefaultStatus = nullptr;
    qx::ui::LookupComboBox *cmbTypeSpr = nullptr, *cmbShop = nullptr, *cmbShopCena = nullptr;
    qx::ui::CheckBox* chkAnalit = nullptr;
    qx::ui::LookupComboBox *cmbCurrency = nullptr, *cmbBuhBook = nullptr;
    TcsPanelCode *pnlBuhSchet = nullptr, *pnlIdSpr = nullptr, *pnlFilial = nullptr;
    qx::ui::DBCheckBox *chkUseCurrency = nullptr, *chkUseSF = nullptr, *chkHasNacenka = nullptr;
    // "Интерфейс"
    qx::ui::DBCheckBox *chkShowInReestr = nullptr, *chkMake2Reestr = nullptr, *chkMakeN1 = nullptr,
                       *chkMakeN2 = nullptr;
    qx::ui::DBEdit *edtNameReestr1 = nullptr, *edtNameReestr2 = nullptr, *edtKontrAgentName1 = nullptr,
                   *edtKontrAgentName2 = nullptr;
    TcsEditFormulaNDoc *edtNDocGeneratorFormula1 = nullptr, *edtNDocFormula1 = nullptr,
                       *edtNDocGeneratorFormula2 = nullptr, *edtNDocFormula2 = nullptr;
    qx::ui::CheckBox *chkBudget1 = nullptr, *chkBudget2 = nullptr, *chkAskFiltr = nullptr;
    // The registers of additional information of incoming and outgoing
    // documents: filled while the document is entered, and with Ctrl+4 in
    // the register (IdReestrFieldsInDoc1/2, IdReestrFields1/2).
    qx::ui::LookupComboBox *cmbReestrFieldsInDoc1 = nullptr, *cmbReestrFieldsInDoc2 = nullptr,
                           *cmbReestrFields1 = nullptr, *cmbReestrFields2 = nullptr;
    // "Платежи"
    // The allocation panel's caption over its two boxes.
    qx::ui::Label* lblAllocation = nullptr;
    qx::ui::DBCheckBox *chkAskDeletePlatOutDoc = nullptr, *chkShowDocByPlat = nullptr, *chkUseSrokOpl = nullptr,
                       *chkShowCurrentSaldoSpr = nullptr, *chkUsePlat = nullptr;
    qx::ui::ComboBox* cmbTypeKontragent = nullptr;
    TcsListIdGrid* grdPlatOper = nullptr;
    // The default payment object, one of the grid's (PlatOperByDefault).
    qx::ui::LookupComboBox* cmbPlatOperByDefault = nullptr;
    // "Отчеты"
    TcsListIdGrid *grdPrintForms = nullptr, *grdOperReportForms = nullptr, *grdSprReportForms = nullptr;
    // "Допустимые корреспондеции"
    TModelCalcPanelSetting* ModelCalcPanel = nullptr;
    // The default corresponding objects of incoming and outgoing documents,
    // among the allowed ones (CorrOperDefault1/2).
    qx::ui::LookupComboBox *cmbCorrOperDefault1 = nullptr, *cmbCorrOperDefault2 = nullptr;
    qx::ui::ComboBox* cmbKindTypeOperList = nullptr;

    // The picker of "Принадлежность к разделу настроек": the chosen section,
    // nothing when cancelled. Without one the first section is not guessed:
    // nothing is picked.
    std::function<std::optional<int>()> PickSettingGroup;

    bool Editing() const { return editing_; }
    int CurrentId() const;

    void InitQuery();
    void navBtnRefresh();
    void navBtnInsert();
    void navBtnEdit();
    // The navigator's filter off: the three filters emptied, the list built again.
    void navBtnFilterOff();
    void itemCopyRecordClick();
    // Writes the pages into the row and posts it; false when a check refused it.
    bool btnOkClick();
    void BtnCancel1Click();
    void itemStatusClick();
    void navBtnDelete();
    void itemPacketDelClick();
    void itemRightsClick();
    void N1Click();
    void btnSettingGroupClick();
    // The batch list items (index into TypeOperListActions()).
    void ListActionClick(size_t Index);
    // The tool bar's filters, toggle or search changed: the list is built again.
    void FilterChanged();
    // The reference kind of the owners (ОСНОВНАЯ_НАСТРОЙКА/IdTypeSprOfOwners).
    int ownersKind() const;
    void showBuhSchet();
    // The default boxes list the objects of their grids' lists.
    void fillDefaultBoxes();
    // "Пакетное копирование объектов учета": copies of the marked objects.
    void N6Click();
    // "Замена фрагментов наименования в настройках".
    void N21Click();
    void SetEnabledControl(bool Editing);
    void ShowCurrentRow();
    void RefreshForm();
    // The analytic reference chosen: refused when another goods object has it.
    void cmbTypeSprChange();

private:
    TShop& shop() const;
    void buildCommonPage();
    void buildInterfacePage();
    void buildPlatPage();
    void buildPrintPage();
    void buildCorrOperPage();
    void loadLookups();
    void afterInsert();
    // The pages' controls without a data link into the row; false when a
    // list does not fit its column.
    bool writeControls();
    int fieldInt(const char* Name) const;
    void setFieldInt(const char* Name, int Value);
    // The chosen record's id, null for none.
    void setFieldKey(const char* Name, int Value);
    qx::db::DataSetState state() const { return qType_Oper.state(); }
    bool editing_ = false;
    bool scrolling_ = false;
    int typeSprEntered_ = 0;
};

// Opens the window, or brings the open one forward.
TfrmTypeOperKart* OpenTypeOperKart();
