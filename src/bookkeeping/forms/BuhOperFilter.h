#pragma once

// The condition of the register of entries: the values of the dialog
// `TfrmBuhOperFilter` ("Условие фильтра"), the condition they make and the
// dialog itself. Typed values are bound parameters of their own kind: dates
// as dates, sums as money, the number and the name as LIKE patterns with
// the typed "%" and "_" escaped ("*" is the only wildcard), chosen accounts
// and analytic records as integer lists.
//
//   TBuhOperFilterValues v; v.DateDoc2 = day; v.Summa1 = Currency(100);
//   TSqlCondition c = BuhOperFilterCondition(v, "%");
//   // "b.IdBook =:IdBook and B.DateDoc <= :DateDoc2 and B.Summa > :Summa1"

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"
#include "platform/value/Currency.h"
#include "ui/base/FormKart.h"
#include "ui/base/DateEditDays.h"

#include <optional>
#include <string>
#include <string_view>

class TcsPanelFewCode;
class TEditNumber;
namespace qx::ui {
class Button;
class DateTimeEdit;
class Edit;
class Label;
}  // namespace qx::ui

struct TBuhOperFilterValues {
    std::optional<TDateTime> DateOper1, DateOper2, DateDoc1, DateDoc2;
    // Zero: no bound. Both bounds are inclusive for whole kopecks.
    Currency Summa1, Summa2;
    std::string NDoc;
    // The document the entries were made from (its numeric id); 0: any.
    int IdMain = 0;
    // Chosen ids, comma lists.
    std::string DtSchet, KtSchet, DtAnalitic, KtAnalitic;
    std::string Name;
};

// The condition of the book's entries that the values leave; it always
// holds the book ("b.IdBook =:IdBook"). The number and the name are
// searched as fragments (LikeSymbol before and after them).
TSqlCondition BuhOperFilterCondition(const TBuhOperFilterValues& Values, std::string_view LikeSymbol);

class TfrmBuhOperFilter : public TFormKart {
public:
    explicit TfrmBuhOperFilter(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmBuhOperFilter"; }

    qx::ui::DateTimeEdit *edtDateOper1 = nullptr, *edtDateOper2 = nullptr, *edtDateDoc1 = nullptr,
                         *edtDateDoc2 = nullptr;
    qx::ui::Edit *edtNDoc = nullptr, *edtIdMain = nullptr, *edtName = nullptr;
    TEditNumber *edtSumma1 = nullptr, *edtSumma2 = nullptr;
    TcsPanelFewCode *pfcDtSchet = nullptr, *pfcKtSchet = nullptr, *pfcDtAnalitic = nullptr, *pfcKtAnalitic = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // The accounts offered: those open in the chart of the register's book.
    void SetPlan(int IdBuhPlan);
    TBuhOperFilterValues Values() const;

private:
    // The analytic picker of a side follows the kinds of its chosen accounts.
    void ShowAnaliticOf(TcsPanelFewCode* Accounts, TcsPanelFewCode* Analitic);
};
