/*
 * Adds up a document's rows and turns the totals into the two status texts. AddRow reads columns
 * by name and takes a missing or null one as zero; Sign -1 removes what the same row added with
 * Sign 1. DocTotalsText rounds Summa and SummaNac inside the totals it is given, so later
 * additions start from the rounded sums.
 */
#include "documents/forms/DocTotals.h"

#include "core/data/CommonUtil.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"

#include <cmath>

namespace {

double number(const qx::db::DataSet& Row, const std::string& Name) {
    if (Name.empty()) return 0;
    const qx::db::Field* f = Row.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

// The field's raw scaled integer is taken over as it is, so no rounding through a double occurs.
Currency money(const qx::db::DataSet& Row, const char* Name) {
    const qx::db::Field* f = Row.findField(Name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

} // namespace

void TDocTotals::Clear() {
    // LastNRow, WeightField and VolumeField survive; readTotals resets the two names itself.
    CountRow = 0;
    Summa = SummaPrice = SummaNac = Currency();
    SummaV = Kol = InputKolLarge = InputKol = SummaNDS = Weight = Volume = 0;
}

void TDocTotals::AddRow(const qx::db::DataSet& Row, Rule How, int Sign) {
    const double kol = number(Row, "Kol");
    Currency summa = money(Row, "Summa");
    Currency nac = money(Row, "Summa_Nac");
    if (How == Recount) {
        summa = RoundReceiptSum(summa.toDouble());
        nac = RoundMoney(nac);
    }
    // Rounded under both rules: 3 pieces at 10.50 enter as 31.50.
    const Currency price = RoundReceiptSum(kol * number(Row, "CenaPrice"));
    const double k = Sign;
    CountRow += Sign;
    if (Sign >= 0) {
        Summa += summa;
        SummaPrice += price;
        SummaNac += nac;
    } else {
        Summa -= summa;
        SummaPrice -= price;
        SummaNac -= nac;
    }
    SummaV += k * number(Row, "SummaV");
    Kol += k * kol;
    InputKolLarge += k * number(Row, "InputKolLarge");
    InputKol += k * number(Row, "InputKol");
    // Rounding to four decimals after each row keeps binary error from building up over many rows.
    SummaNDS = std::round((SummaNDS + k * number(Row, "SummaNDS")) * 10000) / 10000;
    Weight += k * kol * number(Row, WeightField);
    Volume += k * kol * number(Row, VolumeField);
}

std::string DocTotalsText(TDocTotals& Totals, bool ItogSummaNds) {
    Totals.Summa = RoundMoney(Totals.Summa);
    Totals.SummaNac = RoundMoney(Totals.SummaNac);
    std::string text;
    // With no rows this part is left out and the text begins with the space before "Сумма".
    if (Totals.CountRow >= 1)
        text = "Строк: " + std::to_string(Totals.CountRow) + " (" + qx::db::formatNumber("0.#", Totals.InputKolLarge) +
               "/" + qx::db::formatNumber("0.#", Totals.InputKol) + ")";
    // Money as "# ### ##0.00".
    text += " Сумма: " + FormatMoney(Totals.Summa);
    if (Totals.SummaNac != Currency()) text += " Наценка: " + FormatMoney(Totals.SummaNac);
    if (ItogSummaNds && Totals.SummaNDS != 0) text += " НДС: " + FormatMoney(RoundMoney(Totals.SummaNDS));
    return text;
}

std::string DocTotalsCurrencyText(const TDocTotals& Totals) {
    return Totals.SummaV > 0 ? "(" + qx::db::formatNumber("0.00###", Totals.SummaV) + ")" : std::string();
}
