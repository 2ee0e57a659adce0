#pragma once

// `TfrmBuhDateActual`: the open accounts of one book with their own dates
// of actuality, and "Установить дату актуальности" (Enter, a double click)
// that moves the current account's date. The window is modal; the
// section it is opened under decides right 1 (the command) and right 24
// (printing, when printing asks rights).
//
//   auto* w = app().createForm<TfrmBuhDateActual>("frmBuhDateActual");
//   w->InitForm(IdBook, 32601);
//   w->showModal();

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/value/DateTime.h"

#include <string>

class TShop;
class TcsStatusBar;
class TqxDBGrid;
class TShopNavigator;
namespace qx::ui {
class Edit;
class MenuItem;
class PopupMenu;
}  // namespace qx::ui

// The account list of the window: the open accounts of chart :IdBuhPlan
// with their dates in book :IdBook.
std::string BuhDateActualAccountsSql();

// Sets an account's own date of actuality in a book, creating its row when
// there is none, and logs the previous date. Refused (false with the reason)
// without right 1 of Section or for a date before the book's own.
bool SetSchetDateActual(TShop& Shop, int IdBook, int IdSchet, TDateTime Date, int Section, std::string& ErrorText);

class TfrmBuhDateActual : public qx::ui::Form {
public:
    explicit TfrmBuhDateActual(qx::ui::Component* owner = nullptr);
    ~TfrmBuhDateActual() override;
    std::string className() const override { return "TfrmBuhDateActual"; }

    // Reads the book and its account list; warns about a missing book or
    // one without a chart and then shows an empty list.
    void InitForm(int Book, int Section);
    int IdBook() const { return idBook_; }
    int IdBuhPlan() const { return idBuhPlan_; }
    // Whether "Установить дату актуальности" is offered.
    bool CanSetDate() const;

    // "Установить дату актуальности" on the current account: the date asked
    // in the date dialog, checked, written, the list read again.
    void SetDateActual();
    void RefreshClick();
    void Print();
    // Report 52 with IdBook, IdBuhPlan, IdSchet and Schet of the current account.
    void PreviewReport(int ReportId);
    // Finds the first account whose code starts with the typed text.
    void SearchChange();

    TcsQuery qSchet;
    qx::db::DataSource dsSchet;
    TShopNavigator* dbNavigator = nullptr;
    TqxDBGrid* grd = nullptr;
    qx::ui::Edit* edtSearch = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem* itemSetDate = nullptr;

private:
    int idBook_ = 0;
    int idBuhPlan_ = 0;
    int section_ = 0;
};

// Installs the window as the entries object's dates of actuality.
void InstallBuhDateActual();
