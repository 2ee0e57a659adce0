#pragma once

// `TfrmChangeCena_R` "Документ переоценки": a revaluation act's header and
// its rows (goods by section with the old and the new price) on a local work
// table; `TfrmChangeCenaNew` adds a goods item with its new price. Saving
// writes header, rows and totals in one transaction; a draft only is edited.

#include "platform/db/DataSource.h"
#include "platform/db/LocalTable.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>
#include <vector>

class TqxDBGrid;
class TShopLabelPanelCode;
namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Button;
class DateTimeEdit;
class Edit;
class Label;
class NumberEdit;
class ComboBox;
class PageControl;
class PopupMenu;
class TabSheet;
class ToolBar;
}

class TfrmChangeCenaNew : public TFormKart {
public:
    explicit TfrmChangeCenaNew(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmChangeCenaNew"; }
    // The goods item: typed code, scanned bar code or the goods pick list.
    TShopLabelPanelCode* PanelLabel = nullptr;
    qx::ui::Edit* edtCena = nullptr;
    // "Цена была": the item's current revalued price, shown on leaving the code.
    qx::ui::Label* lblCenaWas = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    // Given before showing: the group and the revalued price field.
    int IdShop = 0;
    std::string PriceField = "Cena_R";
    // The chosen item (0: none); its current price is shown.
    int FindItem();
    void BtnOk1Click();
};

// `TfrmChangeCenaKart`: the revalued ("real") quantity of one row of an act,
// beside the card index's stock.
class TfrmChangeCenaKart : public TFormKart {
public:
    explicit TfrmChangeCenaKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmChangeCenaKart"; }
    qx::ui::Label *lblName = nullptr, *lblSection = nullptr, *lblKolTek = nullptr;
    qx::ui::NumberEdit* edtKolReal = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
};

class TfrmChangeCena_R : public TFormKart {
public:
    explicit TfrmChangeCena_R(qx::ui::Component* owner = nullptr);
    ~TfrmChangeCena_R() override;
    std::string className() const override { return "TfrmChangeCena_R"; }

    // Given before showing: the act (a new id for a new act), its group and
    // the mode (0 view, 1 add, 2 edit).
    int IdAct = 0;
    int IdShop = 0;
    int Mode = 0;

    // The header page and the rows page; F3 switches.
    qx::ui::PageControl* pcAct = nullptr;
    qx::ui::TabSheet *tsHeader = nullptr, *tsRows = nullptr;
    qx::ui::Edit *edtNDoc = nullptr, *edtPrim = nullptr;
    qx::ui::DateTimeEdit* dtpDate = nullptr;
    // The object of accounting (groups with price columns only).
    qx::ui::Label* lblObject = nullptr;
    qx::ui::ComboBox* cmbObject = nullptr;
    // The revalued price column (groups with price columns only).
    qx::ui::Label* lblPrice = nullptr;
    qx::ui::ComboBox* cmbPrice = nullptr;
    // "CenaPrice<n>" of the chosen column, else "Cena_R".
    std::string RepricedField() const;
    // The sections of the chosen object whose main price column is the
    // chosen one (ids separated by ","); empty in other groups.
    std::string SectionList() const;
    qx::ui::ToolBar* tbRows = nullptr;
    TqxDBGrid* grdRows = nullptr;
    // The totals: the revaluation difference, the stock at the new and at
    // the old prices ("# ### ##0.00", empty for 0).
    qx::ui::Label *lblAllSumma = nullptr, *lblAllSummaNow = nullptr, *lblAllSummaWas = nullptr;
    qx::db::DataSource dsRows;
    std::unique_ptr<qx::db::LocalTable> tblRows;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    std::string TableName;

    void FormShow();
    // A goods item (by code, or by id) with its new price into the rows.
    bool AddItem(const std::string& Code, const std::string& NewPrice);
    bool AddLabel(int IdLabel, const std::string& NewPrice);
    // Every row of the current goods item, after the question.
    bool DeleteItem();
    void ShowTotals();
    // Report 1 from the navigator, a hot key's report otherwise: the act's
    // header as the edits show it, the group and the current row's item.
    void PreviewReport(int IdReport);
    // The real quantity of the current row through `TfrmChangeCenaKart`:
    // the row's Kol_Real, kol_out and summa follow.
    bool EditQuantity();
    // Header, rows and totals in one transaction; false after the message.
    bool Save();

    qx::ui::PopupMenu* pppRows = nullptr;

private:
    void warnNoSections();
    qx::db::LocalDatabase& local();
    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
    int chosenObject() const;
    bool byObject_ = false;
    std::vector<int> objectIds_;
};

// The number of a new act of a group: its counter "ChangeCena_" + the group
// padded to 6.
std::string NewChangeCenaNumber(int IdShop);
