/*
 * Turns the record card of one kind into a filter condition with a description. The card runs in
 * filter mode, and the callback given to it collects one filter field per taking-part definition,
 * then hands the whole set to BuildLabelFilter. The helpers above it read the card's controls by
 * component name, since the ends of number and date ranges live in separate controls and not among
 * the collected values.
 */
#include "goods/CommonSprFilterDialog.h"

#include "core/data/StrProc.h"
#include "goods/LabelFilter.h"
#include "platform/ui/Containers.h"
#include "platform/value/DateTime.h"
#include "references/CommonSprRecords.h"
#include "references/SprKart.h"
#include "ui/base/WaitMessage.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::string sprFilterControlText(TfrmSprKart& Card, const std::string& Name) {
    // A name with no component, or one that is not a Control, gives empty text and no error, so it
    // reads like a blank control.
    auto* c = dynamic_cast<qx::ui::Control*>(Card.sbFields->findComponent(Name));
    return c ? Trim(c->text()) : std::string();
}

// "1 234,5" becomes "1234.5" before strtod. Empty text yields 0, so a blank bound and a typed 0
// are the same number here.
double sprFilterNumber(std::string Text) {
    Text.erase(std::remove(Text.begin(), Text.end(), ' '), Text.end());
    std::replace(Text.begin(), Text.end(), ',', '.');
    return Text.empty() ? 0 : std::strtod(Text.c_str(), nullptr);
}

} // namespace

bool ShowCommonSprFilterDialog(TSqlCondition& Condition, std::string& Description, std::string Alias, int IdTypeSpr) {
    Condition = {};
    Description.clear();
    if (Trim(Alias).empty()) Alias = "CommonSpr";
    return RunCommonSprFilterCard(IdTypeSpr, [&](TfrmSprKart& card) {
        const std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Фильтрация данных");
        const TRecordStrings values = card.CollectValues();
        TLabelFilterInput in;
        in.References = true;
        in.BaseAlias = Trim(Alias);
        in.BaseTable = "COMMONSPR";
        for (const TUserFieldDefinition& d : card.FieldDefs) {
            if (!FilterFieldTakesPart(d, true)) continue;
            TLabelFilterField f;
            f.Definition = d;
            const int line = values.IndexOfName(d.FieldName);
            f.Value = line < 0 ? std::string() : TRecordStrings::ValueOf(values[line].Text);
            f.DisplayText = sprFilterControlText(card, card.Controls->ControlName(d));
            if (d.FieldType == 3) {
                f.Low = sprFilterNumber(sprFilterControlText(card, "N_" + d.FieldName + "_1"));
                f.High = sprFilterNumber(sprFilterControlText(card, "N_" + d.FieldName + "_2"));
            } else if (d.FieldType == 4 || d.FieldType == 19) {
                f.FromText = sprFilterControlText(card, "D_" + d.FieldName + "_1");
                f.ToText = sprFilterControlText(card, "D_" + d.FieldName + "_2");
                // From and To are set just for a text that parses to a real date; FromText and
                // ToText keep what was typed in either case.
                if (const auto from = ParseDateTime(f.FromText); from && !from->isEmptyDate()) f.From = *from;
                if (const auto to = ParseDateTime(f.ToText); to && !to->isEmptyDate()) f.To = *to;
            }
            in.Fields.push_back(f);
        }
        const TLabelFilterResult r = BuildLabelFilter(in);
        Condition = r.Condition;
        Description = r.Description;
    });
}
