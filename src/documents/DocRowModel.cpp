/*
 * Connects the row calculation with a calculation model and stores the model's values afterwards.
 * ModelCalcRowHook builds the callback that hands the row's figures to the model, runs it and
 * collects what its script set. StoreModelCalcValues is called later, once the rows are written,
 * and saves the same model in one transaction.
 */
#include "documents/DocRowModel.h"

#include "costing/ModelCalc.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <exception>

std::function<void(const TDocRow& Row, std::map<std::string, Variant>& Results)>
ModelCalcRowHook(TModelCalc& Model, qx::db::DataSet& Rows, std::string KeyField) {
    // Model and Rows are captured by reference and must outlive the returned function; KeyField is
    // copied.
    return [&Model, &Rows, KeyField](const TDocRow& Row, std::map<std::string, Variant>& Results) {
        const qx::db::Field* key = Rows.findField(KeyField);
        // A missing or NULL key selects row 0.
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
        // The figures belong to this one call and must not remain in the model for later work.
        Model.DocValues.clear();
        if (Model.ScriptLines.empty()) return;
        for (const char* name : {"DOC.CENA", "DOC.NDS", "DOC.SUMMANDS"}) {
            Variant v;
            if (Model.ScriptVariable(name, v)) Results[name] = v;
        }
    };
}

bool StoreModelCalcValues(TModelCalc& Model, TqxSqlConnection& Connection, const std::vector<std::string>& KeptRows,
                          std::string& Error) {
    Error.clear();
    try {
        OwnGlobalTransaction tx(Connection);
        Model.KeepRows(KeptRows);
        // The chain stops at the first step that fails; leaving without commit rolls back the
        // steps before it.
        if (!Model.SaveValues() || !Model.ExecModelUpdateSQL() || !Model.ExecParamUpdateSQL()) {
            Error = Model.LastError;
            return false;
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}
