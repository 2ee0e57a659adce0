#pragma once

// `TfrmCennics` "Ценники": goods of the directory or of one section's card
// index on the left, the tag list (TCennicList) on the right. Space marks
// one tag, Enter asks the number of tags, Ctrl+Del clears, Ctrl+F5 loads the
// goods of chosen documents, "Поменять выделение" inverts; Preview expands
// the list into CennicPrint and previews a report of folder 22 with IdShop
// and IdSection. `TfrmCennicKart` "Печать ценников, прайс листов" chooses
// the mode (kept in Setting.ini [CENNIC_PRINT]) and opens it.

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/db/LocalTable.h"
#include "prices/CennicList.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>

class TAskSectionPanel;
class TDBNavigator1;
class TNumberForm;
class TqxDBGrid;
class TqxContextSearch;
class TqxIncrementalSearch;
class TcsStatusBar;
class TFormLayout;
namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Button;
class CheckBox;
class Edit;
class Label;
class MenuItem;
class Panel;
class PopupMenu;
class RadioGroup;
class Timer;
class ToolBar;
class ToolButton;
}

class TfrmCennics : public qx::ui::Form {
public:
    explicit TfrmCennics(qx::ui::Component* owner = nullptr);
    ~TfrmCennics() override;
    std::string className() const override { return "TfrmCennics"; }

    bool IsKart = false;
    int IdShop = 0;
    int IdSection = 0;
    bool OnlyOstatki = false;
    std::string KartCaption;
    std::string CenaFieldName;

    TcsQuery qLabel;
    qx::db::DataSource dsLabel, dsCennic;
    std::unique_ptr<qx::db::LocalTable> tblCennic;
    TqxDBGrid *grdLabel = nullptr, *grdCennic = nullptr;
    TDBNavigator1* navLabel = nullptr;
    qx::ui::ToolBar* navCennic = nullptr;
    // Follows the goods cursor: stock and price of the current item.
    qx::ui::Timer* TimerCena = nullptr;
    qx::ui::ToolButton *nbPreview = nullptr, *nbPrint = nullptr, *nbDeleteCennic = nullptr;
    qx::ui::PopupMenu *SprPopupLabel = nullptr, *SprPopup1 = nullptr;
    qx::ui::MenuItem *N2 = nullptr, *itemInputCena = nullptr, *N1 = nullptr, *itemReadFromDoc = nullptr,
                     *itemReselect = nullptr;
    qx::ui::Edit* edtIncrementalSearch = nullptr;
    // Hidden until "Поиск по фрагменту": a part of the name anywhere in it.
    TqxContextSearch* edtContextSearch = nullptr;
    // The searches over the tag list: by name, and by a fragment of it.
    TqxIncrementalSearch* edtSearchCennic = nullptr;
    TqxContextSearch* edtContextSearchCennc = nullptr;
    qx::ui::MenuItem* itemOrder2 = nullptr;
    // The popup's keys of the grid entered; the search hint in a search edit.
    TcsStatusBar* StatusBar = nullptr;
    TFormLayout* FormLayout = nullptr;
    qx::ui::Label *lblKolTek = nullptr, *lblCena = nullptr;
    TNumberForm* nf = nullptr;

    TCennicList& List() { return *list_; }
    // The goods query with the typed search (empty: none) and opens it.
    void InitQuery();
    void FormShow();
    void RefreshFormCaption();
    // The timer's step: the stock label, and the price label when the
    // goods item under the cursor is another one than the last shown.
    void TimerCenaTimer();
    // Rights kind 304 on the goods navigator's buttons.
    void CheckUserRights();
    // The typed search: on with a text (the filter goes off), off without.
    void edtIncrementalSearchAfterChange();
    // The current goods row as goods for the tag list.
    TCennicGoods CurrentGoods();
    void N2Click();
    // Enter on a goods row / on a tag row: the number of tags.
    void AskKol();
    void AskRowKol();
    void N1Click();
    void itemReselectClick();
    // Adds the goods of documents (ids) to the tag list once each.
    void AddDocuments(const std::vector<int>& Ids);
    void itemReadFromDocClick();
    void itemInputCenaClick();
    // Fills CennicPrint and previews the report (or folder) given.
    void OnPreviewReportClick(int IdReport);
    // "Печать": the tags printed by the reports of section 22.
    void PrintTags();
    // A scanned code searches the goods by bar code while the window is active.
    void OnBarCode(const std::string& Code);
    // The goods filter dialog / filter off.
    void FilterClick();
    void FilterOffClick();
    void activate() override;
    void deactivate() override;
    // The goods grid's layout for its mode (directory or card index) and
    // the user, saved for the previous one first (with UseGridSetting).
    void ChangeColumnSetting();

private:
    void searchEntered();
    void gridEntered(TqxDBGrid* Grid);
    // The user and owner name under which the goods grid's layout was loaded.
    int layoutUser_ = -1;
    std::string layoutOwner_;
    qx::db::LocalDatabase& localDatabase();
    // Opens the goods at a show; a failing list is opened once more without
    // the grid's sort and search and without the filter.
    void openGoods();
    // The caption of the grid column the search goes by (empty: none).
    std::string searchColumnCaption() const;
    // Makes the tag tables where they are missing (see the constructor).
    void ensureTables();
    void refreshCennic();
    Currency priceOfCurrent();

    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
    std::unique_ptr<TCennicList> list_;
    // Where the tag tables were made.
    const qx::db::LocalDatabase* tablesDb_ = nullptr;
    std::string tablesFolder_;
    bool search_ = false;
    bool filterOn_ = false;
    TSqlCondition filter_;
    std::string filterText_;
    std::string searchText_, searchField_ = "L.FULLNAME_IND";
    int kindCena_ = 0;
    // The goods item whose price the price label shows (-1: none yet).
    int shownId_ = -1;
};

class TfrmCennicKart : public TFormKart {
public:
    explicit TfrmCennicKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCennicKart"; }

    // 0 "Показывать номенклатурный справочник", 1 "Показывать картотеку".
    qx::ui::RadioGroup* rgMode = nullptr;
    qx::ui::Panel* pnlShowKart = nullptr;
    TAskSectionPanel* pnlAskSection = nullptr;
    qx::ui::CheckBox* chbOnlyOstatki = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    // Setting.ini of the home folder.
    std::string IniFileName;

    void ReadOptions();
    void RefreshForm();
    void BtnOk1Click();
};

// The tag window of the run (kept with its tag list), made on first use.
TfrmCennics& CennicsWindow();
// The menu item "Печать ценников, прайс-листов".
void ShowCennicPrint();
