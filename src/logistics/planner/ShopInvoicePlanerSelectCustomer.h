#pragma once

// `TfrmShopInvoicePlanerSelectCustomer` "Выбор контрагентов для заказа": the
// customers whose orders the planner analyses. On the left the objects of
// accounting that may be counterparties (the setup dialog's query), in the
// middle the analytic records of the chosen object's reference, marked with
// Space, on the right the names of the chosen customers.
//
//   TfrmShopInvoicePlanerSelectCustomer w(dialog);
//   w.TypeKontragents = &dialog.qTypeKontragent;
//   w.Preload(chosen);                     // the current choice
//   if (w.showModal() == mr::Ok) chosen = w.Chosen.Lines;
//
// A customer is one analytic record picked under one object of accounting;
// the same record is never chosen twice, whichever object it is marked
// under.

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TcsInsBDBGrid;
class TqxDBGrid;
namespace qx::ui {
class Button;
class Edit;
class Label;
class ListBox;
class Splitter;
} // namespace qx::ui

// One chosen customer: the analytic record, its object of accounting and
// its name as shown.
struct TChosenCustomer {
    int IdSpr = 0;
    int IdType = 0;
    std::string Name;
    bool operator==(const TChosenCustomer&) const = default;
};

// The chosen customers in the order they were chosen.
struct TPlannerCustomerChoice {
    std::vector<TChosenCustomer> Lines;

    // The position of the record in the list; -1 when it is not chosen.
    int Find(int IdSpr) const;
    // Adds the record under the object of accounting, unless it is chosen
    // already; true when it was added.
    bool Add(int IdSpr, int IdType, const std::string& Name);
    // Drops the record; false when it was not chosen.
    bool Remove(int IdSpr);
};

class TfrmShopInvoicePlanerSelectCustomer : public TFormKart {
public:
    explicit TfrmShopInvoicePlanerSelectCustomer(qx::ui::Component* owner = nullptr);
    ~TfrmShopInvoicePlanerSelectCustomer() override;
    std::string className() const override { return "TfrmShopInvoicePlanerSelectCustomer"; }

    // The objects of accounting (Id, Name, Type_spr), given by the caller.
    qx::db::DataSet* TypeKontragents = nullptr;
    TPlannerCustomerChoice Chosen;

    qx::db::DataSource datTypeKontragents, datSpr;
    TcsQuery qSpr;
    TqxDBGrid* grdTypeKontragents = nullptr;
    TcsInsBDBGrid* grdSpr = nullptr;
    qx::ui::ListBox* lstKontragents = nullptr;
    qx::ui::Button *btnDelete = nullptr, *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::Edit* edtSearch = nullptr;
    qx::ui::Label* lblStatus = nullptr;
    // Between the objects and the records, and between the records and the names.
    qx::ui::Splitter *Splitter1 = nullptr, *Splitter2 = nullptr;

    // The choice the caller had: the list, the names box and the marks.
    void Preload(const std::vector<TChosenCustomer>& Lines);

    void FormShow();
    // The object of accounting chosen on the left: its records in the middle.
    void grdTypeKontragentsClick();
    void AfterInsertRecord(int Id);
    void BeforeUnInsertRecord(int Id);
    void edtSearchAfterChange();
    // "Удалить отмеченные": the selected names unmarked.
    void btnDeleteClick();
    void lstKontragentsExit();
    void Splitter1Moved();

private:
    int currentType() const;
    int openKind_ = -1;
};
