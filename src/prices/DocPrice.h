#pragma once

// `TfrmDocPrice` "Распоряжение на изменение цен": one price-change document
// of the service (TcsDocPrice), its header on "Реквизиты" and its goods rows
// on "Товары". Modes: view (0), add (1), edit (2). In add and edit mode the
// open document receives every price change the user makes: goods come in
// by changing their prices in the price list of the document's group, a
// row's prices change in the row editor (TfrmDocPriceEdit).
//
//   docs.SetIdDoc(id); docs.EditDoc();   // the form, modeless, in edit mode

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <string>

class TcsDocPrice;
class TcsPanelFewCode;
class TfrmDocPriceEdit;
class TqxDBGrid;
class TqxInsertRecord;
class TcsStatusBar;
class TShopSprPrimPanelCode;
namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class DateTimeEdit;
class Edit;
class Label;
class MenuItem;
class PageControl;
class Panel;
class PopupMenu;
class TabSheet;
class ToolBar;
class ToolButton;
}

class TfrmDocPrice : public qx::ui::Form {
public:
    explicit TfrmDocPrice(qx::ui::Component* owner = nullptr);
    ~TfrmDocPrice() override;
    std::string className() const override { return "TfrmDocPrice"; }

    TcsDocPrice* Docs = nullptr;
    // The form's group (0 or less: none).
    int IdShop = 0;

    qx::ui::PageControl* pcDoc = nullptr;
    qx::ui::TabSheet *tsHeader = nullptr, *tsGoods = nullptr;
    qx::ui::Panel* pnlHeader = nullptr;
    qx::ui::Edit* edtNumDoc = nullptr;
    qx::ui::ComboBox* cmbVid_doc = nullptr;
    qx::ui::DateTimeEdit *dtpDate = nullptr, *dtpDateApply = nullptr, *dtpTimeApply = nullptr, *dtpDateFact = nullptr,
                         *dtpTimeFact = nullptr;
    TcsPanelFewCode* pfcShops = nullptr;
    qx::ui::CheckBox *chbAutoLock = nullptr, *chbLockGoods = nullptr;
    TShopSprPrimPanelCode* pnlPrim = nullptr;
    // The two coloured boxes of the price cells, shown on "Товары".
    qx::ui::Panel* lblLegend = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::ToolBar* tbNavigator = nullptr;
    qx::ui::ToolButton *nbInsert = nullptr, *nbEdit = nullptr, *nbDelete = nullptr, *nbRefresh = nullptr,
                       *nbPreview = nullptr, *nbPrint = nullptr, *nbExit = nullptr;
    // Space, Ctrl+A and Ctrl+D mark rows for the report.
    TqxInsertRecord* csInsertRecord1 = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemEditPrice = nullptr, *itemLock = nullptr, *itemSort = nullptr;
    // The popup's keys while the grid is active, else the active control's hint.
    TcsStatusBar* StatusBar = nullptr;
    void RefreshStatusBar();
    bool setFocusedControl(qx::ui::Control* c) override;
    TqxDBGrid* grdRows = nullptr;
    TcsQuery qRows;
    qx::db::DataSource dsRows;
    TfrmDocPriceEdit* frmDocPriceEdit = nullptr;

    int Mode() const { return mode_; }
    void SetMode(int Mode);
    bool HeaderEdit() const { return headerEdit_; }
    void SetHeaderEdit(bool On);

    void FormShow();
    void RefreshRows();
    // "Сохранить заголовок" / "Редактирование заголовка".
    void BtnOk1Click();
    // The navigator's insert: the price list of the document's group.
    void AddGoods();
    // "Изменить цену": the row editor for the current row.
    void EditRow();
    // "Изменить статус (блокировать)".
    void LockRow();
    void DeleteRow();
    void MakeNumber();
    // Report 44 (or a report of its folder) with the row's item and
    // document and the marked rows.
    void PreviewReport(int ReportId = 44);
    // The text of a price cell: "new (old)".
    std::string PriceCellText(int Row, int Column) const;
    // -1 lowered (aqua), 1 raised (light red), 0 unchanged.
    int PriceCellTrend(int Row, int Column) const;

private:
    void headerToControls();
    void controlsToHeader();
    void buildColumns();
    void applyRights();
    int rowGroup();
    int currentRowInt(const char* Name) const;

    int mode_ = -1;
    bool headerEdit_ = false;
    int columns_ = 0;
};

// Makes the windows of price-change documents reachable from the service.
void InstallDocPriceForms();
