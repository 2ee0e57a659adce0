#pragma once

// `TfrmPlanShetSaldo` "Вступительный баланс": the opening balances of the
// accounts of one book, debit and credit, and of the analytic records of an
// account kept by them. A balance is the book's one-sided entries of the
// account dated before the book starts; Post replaces the opening entries
// of the row (dated the day before the start) by what was typed.
//
//   auto* w = app().createForm<TfrmPlanShetSaldo>("frmPlanShetSaldo");
//   w->IdBook = 0;          // the first book, chosen in the picker
//   w->CodeSection = 324;   // whose right 1 allows changes
//   w->InitForm();
//   w->show();

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <string>
#include <vector>

class TcsStatusBar;
class TqxDBGrid;
class TShopNavigator;
namespace qx::ui {
class ComboBox;
class Edit;
class PopupMenu;
}  // namespace qx::ui

// The statement of the account list: each account of the chart with the
// sums of the book's one-sided entries on it dated before :DateBegin, in
// one grouped read (parameters :IdBook, :DateBegin, :IdBuhPlan).
std::string PlanShetSaldoAccountsSql();
// The same for the analytic records of kind :IdType on the account :IdSchet.
std::string PlanShetSaldoAnaliticSql();

class TfrmPlanShetSaldo : public qx::ui::Form {
public:
    explicit TfrmPlanShetSaldo(qx::ui::Component* owner = nullptr);
    ~TfrmPlanShetSaldo() override;
    std::string className() const override { return "TfrmPlanShetSaldo"; }

    // Set before showing: the book (0: the first of the list, chosen in the
    // picker) and the section whose right 1 allows changes.
    int IdBook = 0;
    int CodeSection = 324;

    int IdBuhPlan() const { return idBuhPlan_; }
    // 1 accounts, 2 the analytic records of one account.
    int Level() const { return level_; }
    bool Editing() const { return editing_; }
    // The book and the day its opening entries are dated by.
    TDateTime DateBegin() const { return dateBegin_; }

    // Chooses the book (the given one, or the first with the picker
    // enabled) and reads its account list.
    void InitForm();
    // Reads the account list of the book again when the book, its start or
    // the chart changed.
    void InitQueryByBook(int Book, int Chart);
    void SetIdBuhPlan(int Chart);
    // The analytic records of the current account (an account kept by them).
    void ShowAnalitic();
    // Back from the records to the accounts.
    void ShowAccounts();
    // Edit, Post and Cancel of the current row's sums.
    void EditClick();
    void PostClick();
    void CancelClick();
    void RefreshClick();
    void ExitClick();
    void Print();
    // The list shown: the accounts, or the records of one account.
    TcsQuery& current();
    // Finds the first row whose sort column starts with the text.
    void SearchChange();

    TcsQuery qBooks, qSchet, qAnalitic;
    qx::db::DataSource dsSaldo;
    TShopNavigator* dbNavigator = nullptr;
    qx::ui::ComboBox* cbBooks = nullptr;
    TqxDBGrid* grd = nullptr;
    qx::ui::Edit* edtSearch = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;

private:
    void fillBooks();
    void applyBook();
    void setEditing(bool On);
    void prepareSums(TcsQuery& Q);
    // Writes the balance of the row being posted; a refusal raises.
    void writeRow();
    std::string sortField() const;

    std::vector<int> bookIds_;
    int idBuhPlan_ = 0;
    int level_ = 1;
    int idSchet_ = 0;
    bool editing_ = false;
    bool pickerEnabled_ = true;
    TDateTime dateBegin_;
};

// Installs the window as the entries object's opening balance.
void InstallPlanShetSaldo();
