#pragma once

// TfrmDocByPlat: the window in which a payment is spread over documents
// before the payments service writes the links. The service fills a local
// working table with one row per candidate (a document to pay, an advance
// to take, a payment a storno may reverse), sets the totals and the mode
// and shows the window modally; the user types the part of a row
// ("Изменить сумму к оплате"), marks a row paid in full ("Накладная
// оплачена", Space), lets the window spread the rest ("Авто-разнесение
// оплаты") or clears every part ("Удаление разнесенных оплат"). OK is taken
// only while the parts do not exceed what may be spread. With orders in use
// every change of a row's part is spread at once over the documents of the
// other level (the waybills of an order, the orders of a waybill) in a
// second local table.
//
//   auto w = makeForm<TfrmDocByPlat>(nullptr);
//   w->dat.setDataSet(&rows);             // the working table, open
//   w->SummaToAllocate = 100;
//   w->TypeKontragent = 2;
//   if (w->showModal() == mr::Ok && w->BtnOk1->enabled()) ... read SummaPlat of the rows

#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>

class TqxDBGrid;
class TNumberForm;
class TDBNavigator1;
namespace qx::db {
class DataSet;
class Field;
} // namespace qx::db
namespace qx::ui {
class Button;
class Label;
class MenuItem;
class PopupMenu;
class StatusBar;
} // namespace qx::ui

class TfrmDocByPlat : public TFormKart {
public:
    explicit TfrmDocByPlat(qx::ui::Component* owner = nullptr);
    ~TfrmDocByPlat() override;
    std::string className() const override { return "TfrmDocByPlat"; }

    TqxDBGrid* grd = nullptr;
    TDBNavigator1* DBNavigator11 = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemInputPlat = nullptr, *itemSpace = nullptr, *itemAutoOpl = nullptr, *itemDelOpl = nullptr,
                     *N2 = nullptr;
    TNumberForm* nf = nullptr;
    qx::ui::Label *lblSaldo2Note = nullptr, *lblSaldo2 = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;

    // The rows (a local table, open), and the second-level table or none.
    qx::db::DataSource dat, dat2;

    // ---- set by the service before showing
    double SummaToAllocate = 0;
    // The sum of the rows' parts; the window keeps it current.
    double SummaAllocated = 0;
    // The rows are orders (their parts pass on to the waybills shipped from
    // them); else documents (their parts pass on to their orders).
    bool IsInvoice = false;
    // The rows are payments a storno payment may reverse.
    bool IsStorno = false;
    // The rows are advances taken for one document.
    bool IsPrepayment = false;
    int TypeKontragent = 0;
    int IdTypeOper = 0, IdAnalit = 0;
    int DecimalCount = 2;
    // The report of Preview and of the report hot keys; 0 hides Preview.
    int IdReport = 0;
    // The id that goes into the report variables beside the row's.
    int IdLinked = 0;
    // Extra columns: "name=caption" items separated by ",".
    std::string FieldList;

    // ---- kept by the window
    // The user whose grid layout is loaded.
    int GridUserId = 0;
    std::string DisplayFormat;

    // Columns, layout, order, the money texts and the report keys; run when
    // the window shows (the service may run it first to spread by itself).
    void FormShow();
    void MakeColumn();
    // The current row's part spread over the documents of the other level.
    void MakePlat2();
    // The second-level rows of the current row removed.
    void DeletePlat2();
    // Empty for 0, else the value in DisplayFormat.
    std::string MoneyGetText(const qx::db::Field& Field) const;
    void DataSetAfterOpen(qx::db::DataSet& DataSet);
    void OnPreviewReportClick(qx::ui::Component* Sender, const std::string& ReportId);

    // The window's commands; a refusal is a message box and leaves the rows.
    // OK: true (and the modal result) while the parts fit.
    bool BtnOk1Click();
    void itemInputPlatClick();
    void itemSpaceClick();
    void itemAutoOplClick();
    void itemDelOplClick();
    void N2Click();
    void DBNavigator11BtnPrint();
    void DBNavigator11BtnPreview();
    void DBNavigator11BtnExit();

private:
    qx::db::DataSet* rows() const;
    double rnd(double V) const;
    // A refusal by a restriction code: its text and "Изменение запрещено".
    void refuse(int Code);
    // The current row gets Value as its part (the second level follows).
    void setPart(double Value);
    bool secondLevel() const;
};
