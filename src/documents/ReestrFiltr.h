#pragma once

// `TfrmReestrFiltr`: the dialog in which the user states the filter of a
// document register. It edits the register's filter items (ReestrQuery.h):
// it is prefilled from them and gives new ones back; the conditions are
// built from the items, never from text.
//
//   dlg.Prefill(register.Filter);
//   if (dlg.showModal() == mr::Ok) register.Filter = dlg.Result;

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "documents/ReestrQuery.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "ui/base/FormKart.h"

#include <optional>
#include <string>
#include <vector>

class TEditDate;
class TcsPanelFewCode;
class TcsControlsFromBase;
struct TUserFieldDefinition;
namespace qx::ui {
class ScrollBox;
}

// The value of one user field as the dialog's builder holds it.
struct TReestrUserFieldValue {
    std::string Column{};     // "Main.Field" stands as "Field"; an addition table's as "Table.Field"
    std::string FieldName{};
    std::string Note{};
    int FieldType = 0;
    std::string V{};          // the builder's value: a text, a comma list, "1"/"2"
    std::string Names{};      // the chosen names shown
    std::optional<double> NumberFrom{}, NumberTo{};
    std::optional<TDateTime> DateFrom{}, DateTo{};
    std::vector<std::string> ListValues{};
};

// What the dialog's controls hold.
struct TReestrFilterInput {
    std::optional<TDateTime> DateFrom{}, DateTo{};
    std::string NDoc{};
    int NDocLength = 10;
    std::vector<int> Type1{}, Spr1{}, Type2{}, Spr2{};
    std::optional<TDateTime> SrokOpl1{}, SrokOpl2{};
    int IsNP = -1;       // 1 with, 0 without, -1 no choice
    int Status = -1;     // 0..3, -1 no choice
    std::string InvoiceState{};  // a name of ReestrInvoiceStates, empty: none
    int ReserveDays = 0;
    std::string PayState{};      // a name of ReestrPayStates, empty: none
    Currency SummaFrom{}, SummaTo{};
    std::string Prim{};
    std::vector<TReestrUserFieldValue> UserFields{};
    TDateTime MinDateDocView{};
    TDateTime Today{};
    std::string LikeSymbol = "%";
};

// The filter the dialog's values give; the Russian words of the user
// fields' conditions go to UserFieldsText.
TReestrFilter BuildReestrFilter(const TReestrFilterInput& In, std::string* UserFieldsText = nullptr);

// What the register's filter bar holds.
struct TReestrFilterBarInput {
    std::optional<TDateTime> DateFrom{}, DateTo{};
    std::string NDoc{};
    int NDocLength = 10;
    int IdSubject = 0, IdManager = 0;
    int Status = -1;  // 0..3, -1 no choice
    TDateTime MinDateDocView{};
    std::string LikeSymbol = "%";
};

// The filter the bar's values give: the dates (the lower bound kept by the
// guard), the number by the dialog's rule, the subject, the manager and the
// status.
TReestrFilter ReestrFilterBarItems(const TReestrFilterBarInput& In);

// The values of a filter as the dialog shows them (what BuildReestrFilter
// made, read back).
TReestrFilterInput ReestrFilterValues(const TReestrFilter& Filter, const std::string& LikeSymbol);

// The places (from 0) in a list-type field's values of the texts a filter
// item chose, compared trimmed and in capitals.
std::vector<int> ReestrListPositions(const std::vector<std::string>& ListValues, const std::vector<std::string>& Texts);

class TfrmReestrFiltr : public TFormKart {
public:
    explicit TfrmReestrFiltr(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReestrFiltr"; }
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    std::string TypeMove;
    Opers Oper;
    Moves Move;
    int IdMoves = 0;
    std::vector<int> UserFieldSets;
    std::vector<std::string> AllowedUserFields;

    TReestrFilter Result;
    std::string UserFieldsText;

    TEditDate *edtDateDoc1 = nullptr, *edtDateDoc2 = nullptr, *edtSrokOpl1 = nullptr, *edtSrokOpl2 = nullptr;
    qx::ui::Edit *edtNDoc = nullptr, *edtPrim = nullptr;
    qx::ui::NumberEdit *edtSumma1 = nullptr, *edtSumma2 = nullptr, *edtlblReserveMoreDays = nullptr;
    qx::ui::ComboBox *cmbStatusDoc = nullptr, *cmbIsIOpl = nullptr, *cmbInvoice = nullptr, *cmbNP = nullptr;
    qx::ui::Label *lbl1 = nullptr, *lbl2 = nullptr, *lblReserve = nullptr;
    // The user fields of the register's documents, drawn by the user-field
    // builder in its filter layout.
    qx::ui::ScrollBox* sbUserFields = nullptr;
    TcsControlsFromBase* UserFieldsBuilder = nullptr;
    std::vector<TUserFieldDefinition> UserFieldDefinitions;
    // What the user-field controls hold.
    std::vector<TReestrUserFieldValue> UserFieldValues() const;
    // The objects of accounting and the analytic records of either side.
    TcsPanelFewCode *pnlType1 = nullptr, *pnlSpr1 = nullptr, *pnlType2 = nullptr, *pnlSpr2 = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // The controls set from a filter; the order state and the reserve days
    // keep their last values.
    void Prefill(const TReestrFilter& Filter);
    // The values the controls hold.
    TReestrFilterInput Values() const;
    void BtnOk1Click();
    void cmbInvoiceChange();
    // The objects chosen on a side (1 debit, 2 credit) restrict its analytic
    // panel to their references; with none of them having one it is hidden.
    void pnlTypeAfterUserSetCode(int Side);

private:
    void showForRegister();
    // The side panels set for the register's direction and the kept choices.
    void applySides();
    void drawUserFields();
    void prefillUserFields();
    // The objects and analytics of the current filter, kept as they were.
    std::vector<int> type1_, spr1_, type2_, spr2_;
    std::vector<TReestrFilterItem> userItems_;
};
