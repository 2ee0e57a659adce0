#pragma once

// TfrmKart, "Картотека": the goods items of one warehouse section with their
// stock cards, prices and user fields. The person searches (typing, the
// context search, the scanner), filters, sorts, switches to the items with
// stock or to the batches, works with the current item (goods card, deleting
// an empty card, checking stock, storage cells, analogs, the last purchase
// price) and looks at the information panels of the current item beside the
// list (movements, picture). One window serves the program; it is kept
// after closing and made anew for another section.
//
//   ShowKartForm(shop, /*object*/ 20, /*rights*/ 30101);      // asks the section
//   TfrmKart* k = ShowKartFormForSection(shop, 20, 30101, 201);

#include "core/data/CommonSql.h"
#include "goods/KartQuery.h"
#include "goods/KartWindowRules.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/value/Variant.h"

#include <string>
#include <vector>

class TShop;
class TqxDBGrid;
class TqxIncrementalSearch;
class TqxContextSearch;
class TqxInsertRecord;
class TSprPopup;
class TDBNavigator1;
class TcsStatusBar;
class TFormLayout;
class TfrmImage;
class TfrmIncludes;
class TfrmMovesKart;

class TfrmKart : public qx::ui::Form {
public:
    explicit TfrmKart(qx::ui::Component* owner = nullptr);
    ~TfrmKart() override;
    std::string className() const override { return "TfrmKart"; }

    // The shop is freed with the main window; this window may go later.
    qx::ui::Watch<TShop> Shop;

    // ---- components -------------------------------------------------------------------
    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Label* lblInvoice = nullptr;
    TqxIncrementalSearch* edtIncrementalSearch = nullptr;
    TqxContextSearch* edtContextSearch = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    qx::ui::Panel *pnlBottom2 = nullptr, *pnlLastCena_P = nullptr;
    qx::ui::Label *Label1 = nullptr, *lblLastCena_P = nullptr, *Label2 = nullptr, *lblNac = nullptr;
    TcsStatusBar* csStatusBar1 = nullptr;
    TqxDBGrid* grdKart = nullptr;
    TDBNavigator1* DBNavigator11 = nullptr;
    TKartQuery Kart;  // the list query qKart with the state that shapes it
    qx::db::DataSource datKart;
    TqxInsertRecord* csInsertRecord1 = nullptr;
    TSprPopup* SprPopup = nullptr;
    qx::ui::MenuItem *itemEnter = nullptr, *N2 = nullptr, *itemShowOnlyOstatki = nullptr, *itemSearch = nullptr,
                     *itemCheckKart = nullptr, *itemKartByCell = nullptr, *itemKartByCellPacket = nullptr,
                     *itemStellageList = nullptr, *itemPackCell = nullptr, *itemLastCena_P = nullptr,
                     *itemReports = nullptr;
    qx::ui::Timer* TimerShowInfo = nullptr;
    qx::ui::ToolBar *dxBar = nullptr, *dxBarSwitches = nullptr;
    qx::ui::ToolButton *btnShowOnlyOstatki = nullptr, *btnSearchInFiltr = nullptr, *btnAnalog = nullptr,
                       *btnMoves = nullptr, *btnImage = nullptr, *btnIncludes = nullptr;
    qx::ui::CheckBox* chbShowKartByBatch = nullptr;
    qx::ui::LookupComboBox *lcTypeOper = nullptr, *lcSection = nullptr;
    TFormLayout* FormLayout = nullptr;
    qx::ui::DockSite *DockSiteLeft = nullptr, *DockSiteRight = nullptr;
    qx::ui::DockPanel *pnlMoves = nullptr, *pnlImage = nullptr, *pnlIncludes = nullptr;
    qx::ui::FloatDockSite *pnlMovesFloat = nullptr, *pnlImageFloat = nullptr, *pnlIncludesFloat = nullptr;
    // Made when their panels first show.
    TfrmMovesKart* frmMovesKart = nullptr;
    TfrmImage* frmImage = nullptr;
    TfrmIncludes* frmIncludesKart = nullptr;

    // ---- state ---------------------------------------------------------------------------
    int FIdSection = 0, FIdTypeOper = 0;
    std::string FNameSection, FCodeSection, FNameTypeOper;
    int FIdShop = 1, FIdShopCena = 1;
    int FIdRights = 0;
    std::string FLabelCategories;
    std::string FCenaFieldName;
    TKartSearchState Search;
    // The filter's condition with its parameters (Search.FilterSQL is its text).
    TSqlCondition FFilter;
    bool FByBatch = false;
    std::string FBaseCaption;
    int FIdAnalogParent = 0;
    // The restriction in force when analogs were asked for.
    TKartSearchState FSavedSearch;
    TSqlCondition FSavedFilter;
    std::string FSavedEditText;
    int FLastIdSection = 0;
    int FLastCenaIdLabel = 0, FInfoIdLabel = 0;
    bool FShowLastCena = false, FLastCenaActive = false;
    // The section was refused (no right): the window was not opened.
    bool Refused = false;

    // ---- operations -------------------------------------------------------------------------
    // Prepares the window for FIdSection and opens the list; false (with the
    // reason shown) when the user has no right to the section.
    bool SetupSection();
    void RefreshFormCaption();
    void CheckUserRights();
    // Builds the list's statement from the state; true when it changed.
    bool InitQuery();
    void OpenList();
    void ReopenWithFilter();
    // The current row's goods item (0 when none).
    int CurrentIdLabel();

    // ---- commands -----------------------------------------------------------------------------
    void edtIncrementalSearchAfterChange(qx::ui::Component* Sender);
    void edtContextSearchAfterChange();
    // Entering a search edit: the status bar shows how to search by parts
    // of a word; entering the list: its keys again.
    void edtIncrementalSearchEnter();
    void grdKartEnter();
    // The reports of folder 6 with hot keys in the popup's "Дополнительно".
    void AddReportItems();
    void itemSearchClick();
    void BarCodeEvent(std::string& BarCode);
    void DBNavigator11BtnFilter();
    void DBNavigator11BtnFilterOff();
    void btnShowOnlyOstatkiClick();
    void itemShowOnlyOstatkiClick();
    void chbShowKartByBatchClick();
    void DBNavigator11BtnRefresh();
    void lcSectionChange();

    void DBNavigator11BtnDelete();
    void DBNavigator11BtnEdit();
    void itemEnterClick();
    void DBNavigator11BtnPrint();
    void OnPreviewReportClick(int ReportId);
    void itemCheckKartClick();
    void itemKartByCellClick();
    void itemKartByCellPacketClick();
    void itemStellageListClick();
    void itemPackCellClick();
    void btnAnalogClick();
    void itemLastCena_PClick();
    void TimerShowInfoTimer();
    void TimerLastCena_PTimer();
    void btnMovesClick();
    void btnImageClick();
    void btnIncludesClick();

    // The goods items the item commands act on: the marked ones, or the
    // current one when nothing is marked.
    std::vector<int> WorkItems();

    // The opener's part: the sections of the object in the section combo and
    // the object shown (and fixed) in the object combo.
    std::vector<int>& sectionIdsForCombo() { return sectionIds_; }
    void setCombos(int IdTypeOper, const std::string& TypeOperName, const std::vector<std::string>& Sections,
                   const std::vector<::Variant>& Keys, int IdSection);
    // The goods categories of FIdSection as the opener read them with the
    // section, taken by the next SetupSection instead of reading them again.
    void setSectionCategories(const qx::db::Value& Categories) {
        sectionCategories_ = Categories;
        categoriesSection_ = FIdSection;
    }

    // The scanner serves the window while it is active.
    void activate() override;
    void deactivate() override;

private:
    void buildComponents();
    void readSettings();
    void formClose();
    void ensureInfoFrames();
    void fillInfoPanels(int IdLabel);
    void hideEmptyDockSites();
    void locate(int IdLabel);
    std::string searchColumnCaption() const;
    void syncSearchToQuery();
    // The navigator's buttons and the last price command as the rights allow.
    void applyButtonRights();

    bool useKartByCell_ = false, useKartByBatch_ = false, useLabelAnalog_ = false, rememberLastSearch_ = false;
    bool autoContextSearch_ = false, useGridSetting_ = false, useRightsOnPrint_ = false;
    bool mayShowMoves_ = false, showImage_ = false, lookPriceNacenka_ = false;
    int cenaInKart_ = 2;
    std::vector<int> sectionIds_;
    bool settingCombos_ = false;
    bool layoutRestored_ = false;
    qx::db::Value sectionCategories_;
    int categoriesSection_ = 0;
};

// Opens the card index of an object of accounting (0: any) with a rights
// code: the section is asked, the window is made or reused and shown.
// Nothing when the section dialog is cancelled.
TfrmKart* ShowKartForm(TShop& Shop, int IdTypeOper, int IdRights);
// The same for a section already chosen. Null when the user has no right to
// the section (the reason is shown; nothing else closes).
TfrmKart* ShowKartFormForSection(TShop& Shop, int IdTypeOper, int IdRights, int IdSection);
// The card index window of the program, when it exists.
TfrmKart* KartForm();
