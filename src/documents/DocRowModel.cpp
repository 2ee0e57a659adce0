#include "documents/DocRowModel.h"

#include "costing/ModelCalc.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

std::function<void(const TDocRow& Row, std::map<std::string, Variant>& Results)>
ModelCalcRowHook(TModelCalc& Model, qx::db::DataSet& Rows, std::string KeyField) {
    return [&Model, &Rows, KeyField](const TDocRow& Row, std::map<std::string, Variant>& Results) {
        const qx::db::Field* key = Rows.findField(KeyField);
        const int idRow = key && !key->isNull() ? key->asInteger() : 0;
        Model.DocTable = &Rows;
        auto money = [](Currency c) { return Variant(c.toDouble()); };
        Model.DocValues = {
            {"KOL", Variant(Row.Kol)},
            {"CENA", money(Row.Cena)},
            {"CENA_R", money(Row.Cena_R)},
            {"CENAPRICE", money(Row.CenaPrice)},
            {"NP", Variant(Row.NP)},
            {"NDS", Variant(Row.NDS)},
            {"SUMMA", money(Row.Summa)},
            {"SUMMANP", money(Row.SummaNP)},
            {"SUMMANDS", money(Row.SummaNDS)},
            {"SUMMAOUTNDS", money(Row.SummaOutNDS)},
            {"SUMMAOUTNP", money(Row.SummaOutNP)},
            {"CENAOUTNDS", money(Row.CenaOutNDS)},
            {"SUMMA_NAC", money(Row.Summa_Nac)},
            {"SKIDKA", money(Row.Skidka)},
        };
        if (Model.CurrentRowId != idRow || !Model.CurrentValues()) Model.SelectRow(idRow);
        Model.Calculate(-1);
        Model.DocValues.clear();
        if (Model.ScriptLines.empty()) return;
        for (const char* name : {"DOC.CENA", "DOC.NDS", "DOC.SUMMANDS"}) {
            Variant v;
            if (Model.ScriptVariable(name, v)) Results[name] = v;
        }
    };
}
