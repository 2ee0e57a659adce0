#include "prices/RecalcPriceByDoc.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"

std::string RecalcByDocBaseField(const std::string& FieldCenaCtlR, const std::string& TypeMove,
                                 const std::string& FieldCenaIn) {
    if (!Trim(FieldCenaCtlR).empty()) return UpperCaseRus(Trim(FieldCenaCtlR));
    if (Trim(TypeMove) == "+" && UpperCaseRus(Trim(FieldCenaIn)) == "CENA") return "CENASEB";
    return "CENA";
}

TRecalcByDocOutput RecalcByDocRow(const TRecalcByDocInput& In, const TRecalcByDocRules& Rules) {
    TRecalcByDocOutput o;
    const double b = In.Base.toDouble();
    o.L1 = Currency::fromDouble(RoundToDigits(2, (100 + In.Nacenka1) * b / 100));
    o.L2 = Currency::fromDouble(RoundToDigits(2, (100 + In.Nacenka2) * b / 100));
    const Currency raw = Currency::fromDouble((100 + In.Markup) * b / 100);
    o.New = Rules.Round ? Rules.Round(raw) : raw;
    // A price that comes out as 0 keeps the current one.
    if (o.New.isZero()) o.New = In.Current;
    o.CurrentMarkup = b > 0 && In.Current > Currency() ? (In.Current.toDouble() - b) / b * 100 : 0;
    const bool rangeFilter = Rules.FromRegrading && Rules.CheckRange;
    if (rangeFilter && (b <= 0 || (o.L1 <= In.Current && In.Current <= o.L2))) {
        o.Listed = false;
        return o;
    }
    o.Marked = Rules.MarkByDefault &&
               (o.New != In.Current || (Rules.CheckRange && (In.Current < o.L1 || In.Current > o.L2)));
    return o;
}
