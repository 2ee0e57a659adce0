#pragma once

// `TfrmShopInvoicePlanerForm` "Распределение ТМЦ по заказам": the window in
// which the user edits the planner's working table. One row per goods item,
// one column per customer with the quantity planned for it, the totals, the
// stock and the prices. Enter on a customer's cell asks the quantity, Space
// gives an empty cell 1, F2 and Ctrl+F2 share the stock out automatically;
// the bottom grids show the item's movements and their totals; "Сформировать
// документы" builds the documents of the planning mode.
//
//   TfrmShopInvoicePlanerForm w(nullptr);
//   w.Planer = &planer; w.Mode = 1; w.Reserve = true; w.IdDocTemp = id;
//   w.InitData();
//   w.showModal();
//
// Every change is written straight into the working table's file, so that
// the document builders, which read the file anew, see it; a change that
// cannot be written is taken back on the screen too. While the kind of
// movement keeps reservations of drafts (mode 1), the planned total of each
// item is reserved in the supplying section under the provisional document
// IdDocTemp (row -99); the planner drops those reservations when the window
// is gone.

#include "core/data/CommonSql.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TShopInvoicePlaner;
class TqxDBGrid;
class TDBNavigator1;
class TSprPopup;
class TEditNumber;
class TFormLayout;
class TqxIncrementalSearch;
class TqxContextSearch;
class TEditDate;
struct TPlannerCustomer;
namespace qx::db {
class LocalTable;
}
namespace qx::ui {
class CheckBox;
class Edit;
class Label;
class MenuItem;
class Panel;
class ToolBar;
class ToolButton;
class Button;
struct CellStyle;
} // namespace qx::ui

// Installs the planner window into the planner's hooks.
void InstallInvoicePlanerWindow();

class TfrmShopInvoicePlanerForm : public TFormKart {
public:
    explicit TfrmShopInvoicePlanerForm(qx::ui::Component* owner = nullptr);
    ~TfrmShopInvoicePlanerForm() override;
    std::string className() const override { return "TfrmShopInvoicePlanerForm"; }

    // ---- set by the planner before InitData ----------------------------------------------
    TShopInvoicePlaner* Planer = nullptr;
    // 1 shipment planning, 2 supplier-order planning.
    int Mode = 1;
    bool EditGoodsCards = false;
    bool Reserve = false;
    int IdDocTemp = 0;

    // ---- controls ----------------------------------------------------------------------------
    TcsBDEQuery qLabel, qLabelSearch, qLabelFiltr;
    qx::db::DataSource datLabel;
    TcsQuery qMoves, qTotalMoves;
    qx::db::DataSource datMoves, datTotalMoves;
    TqxDBGrid *grdLabel = nullptr, *grdMoves = nullptr, *grdTotalMoves = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* SprPopup1 = nullptr;
    qx::ui::MenuItem *itemEnterKol = nullptr, *itemKartMoves = nullptr, *itemContextSearch = nullptr,
                     *itemShowClosedInvoice = nullptr, *itemAutoKol = nullptr, *itemAutoKolAllLabel = nullptr,
                     *itemCopyLabelWithPrice = nullptr, *itemUpdateQuantity = nullptr;
    TqxIncrementalSearch* edtIncrementalSearch = nullptr;
    TqxContextSearch* edtContextSearch = nullptr;
    qx::ui::Edit *edtCode = nullptr, *edtFullName = nullptr;
    TEditNumber *edtKoltek = nullptr, *edtImportantInvoice = nullptr;
    qx::ui::Label* lblMovesSection = nullptr;
    qx::ui::ToolBar* tbTools = nullptr;
    qx::ui::ToolButton *btnShowMoves = nullptr, *btnShowTotals = nullptr;
    TEditDate *edtDat1 = nullptr, *edtDat2 = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::CheckBox* chbArc = nullptr;
    TFormLayout* Layout = nullptr;

    // ---- the window's work ---------------------------------------------------------------------
    void InitData();
    // The dataset the grid shows (the whole table, the search or the filter).
    TcsBDEQuery& CurrentQuery();
    // "Сформировать документы".
    void BtnOk1Click();

    // Enter: the number pop-up over the focused customer (or total) cell.
    void itemEnterKolClick();
    // The decimals the pop-up allows for the current row's goods item.
    int KolDecimals();
    // What the pop-up gives, taken into the current row's cell of Column
    // (a customer column or KolHandAll2); false when nothing changed or the
    // change could not be written (the row then shows the file's values).
    bool EnterKol(const std::string& Column, double Value);
    // Space with no shift on a customer cell that holds 0: it becomes 1.
    void SpaceOnCell();
    // F2 / Ctrl+F2.
    void itemAutoKolClick();
    void itemAutoKolAllLabelClick();

    // Movements of the current item and their totals by kind of movement.
    void itemKartMovesClick();
    void SetShowMoves(bool Show);
    void SetShowTotals(bool Show);
    bool ShowMoves() const { return showMoves_; }
    bool ShowTotals() const { return showTotals_; }

    // Order, search and filter.
    void MakeLabelQuery(const std::string& SortField, const std::string& SearchField);
    void grdLabelSort(const std::string& FieldName);
    // The typed search (empty: the whole table again).
    void SearchLabel(const std::string& Text);
    void navBtnFilter();
    // The goods the condition (over the goods reference, alias L) selects on
    // the server; the grid then shows those of the working table.
    void ApplyGoodsFilter(const TSqlCondition& Condition);
    void navBtnFilterOff();
    void navBtnRefresh();

    // Goods cards.
    void navBtnEdit();
    void navBtnInsert();
    void navBtnCopy();
    void itemCopyLabelWithPriceClick();
    // The current grid row copied into the working-table row of its item.
    void UpdateLabelRecord();

    // "Обновление остатков ТМЦ".
    void itemUpdateQuantityClick();
    // The boxes under the grid for the current row and cell.
    void RefreshKoltek();
    // What the current customer still has open in closed orders of the
    // period (0 when the focused column is no customer's).
    double ClosedOrdersKol(int IdLabel, const TPlannerCustomer& Customer);

    // The report hook of group 40 and the navigator's Preview; printing.
    void OnPreviewReportClick(const std::string& ReportId);
    void navBtnPrint();

    // The columns the user hid, by field name, kept in the window's layout.
    void StoreHiddenColumns();
    void HideStoredColumns();

    // The customer of a column name ("KolHand_3_21"); nothing for others.
    std::optional<TPlannerCustomer> CustomerOfColumn(const std::string& FieldName) const;
    std::string WorkingTable() const;

private:
    void buildColumns();
    void setCurrentQuery(TcsBDEQuery& Query);
    void prepareQuery(TcsBDEQuery& Query, const std::string& Sql);
    void gridKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void afterScroll();
    double value(const std::string& Field);
    // Writes the columns of one item into the working table's file (three
    // attempts); false when it could not.
    bool writeBack(int IdLabel, const std::vector<std::pair<std::string, double>>& Values);
    // Puts columns of the current row to values (posting to the grid's cache).
    void setRow(const std::vector<std::pair<std::string, double>>& Values);
    // The reservation of row -99 made to follow the item's planned total.
    void reserve(int IdLabel, double NewTotal);
    // A change of the current row's columns: screen, file and reservation,
    // taken back whole when the file refuses. Box: 0 info, 1 error.
    bool changeRow(const std::vector<std::pair<std::string, double>>& Values, bool ErrorBox);
    void cellText(const std::string& Field, int Row, std::string& Text) const;
    void cellStyle(const std::string& Field, int Row, qx::ui::CellStyle& Style) const;
    void movesText(const std::string& Field, int Row, std::string& Text) const;
    std::string rowText(int Row, const std::string& Field) const;
    double rowNumber(int Row, const std::string& Field) const;
    void reopenCurrent();

    bool showMoves_ = false, showTotals_ = false;
    std::string sortField_ = "FullName_IND", searchField_ = "FullName_IND", searchText_;
    bool filtered_ = false;
    std::vector<int> filterIds_;
    // The place whose movements are shown (object of accounting, record).
    int movesType_ = 0, movesSection_ = 0;
    std::unique_ptr<qx::db::LocalTable> tblLabel_;
};
