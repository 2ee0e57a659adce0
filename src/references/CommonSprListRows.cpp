/*
 * Keeps the row shown in a grid's dataset in step with a CommonSpr record after its card has been
 * used, without reopening the query. The insert and edit functions show the card, then hand the
 * record's id and the values the card returned to the refresh function, which rereads the tables
 * and fills the row. An exception from filling the row passes through them to the caller, but only
 * after the pending edit is cancelled.
 */
#include "references/CommonSprListRows.h"

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/NameValue.h"
#include "references/CommonSprRecords.h"
#include "trade/core/Shop.h"

namespace {

// Gives 0 for a closed dataset, a missing field or a null, so 0 means "no current record" to the
// callers.
int rowId(const qx::db::DataSet& DataSet, const std::string& Name) {
    const qx::db::Field* f = DataSet.active() ? DataSet.findField(UpperCaseRus(Name)) : nullptr;
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// Does nothing once the row is posted; it drops a row still pending because the refresh returned
// early or threw.
void cancelEdit(qx::db::DataSet& DataSet) {
    if (DataSet.state() == qx::db::DataSetState::Edit || DataSet.state() == qx::db::DataSetState::Insert)
        DataSet.cancel();
}

bool isBlob(const qx::db::Value& V) { return V.is<qx::db::Blob>(); }

void setColumn(qx::db::DataSet& DataSet, const std::string& Name, const qx::db::Value& V) {
    qx::db::Field* f = DataSet.findField(UpperCaseRus(Name));
    if (!f) return;
    try {
        if (V.isNull()) f->clear();
        else f->setValue(V);
    } catch (const std::exception&) {
        // A column that cannot take the value is passed over.
    }
}

} // namespace

// Fills the current row in layers, later ones overriding earlier: the record, the addition tables,
// zeros for empty numbers, then the card's values. A row already in Insert state is filled as it
// is. If posting throws, the row stays in edit, and the caller has to cancel it.
void CommonSprRefreshRow(int Id, qx::db::DataSet& DataSet, const std::string& Prefix,
                         const std::vector<std::string>& CardValues, const std::vector<std::string>& Tables) {
    if (!dynamic_cast<TqxQuery*>(&DataSet) || Id <= 0) return;
    const TSelectedRows record =
        SelectRows(MainConnectionName, "SELECT * FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
    // Leaves before any edit starts, so a row the caller has just inserted is still pending and
    // unposted.
    if (record.Empty()) return;
    if (DataSet.state() != qx::db::DataSetState::Edit && DataSet.state() != qx::db::DataSetState::Insert) DataSet.edit();
    for (size_t i = 0; i < record.Columns.size(); ++i) {
        const qx::db::Value& v = record.Rows[0][i];
        if (isBlob(v)) continue;
        // The query may name a column either way: with the prefix COMMONSPR_, a column Name is
        // tried as COMMONSPR_NAME and then as NAME. The name that has no field is skipped.
        setColumn(DataSet, Prefix + record.Columns[i], v);
        setColumn(DataSet, record.Columns[i], v);
    }
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    for (const std::string& t : Tables) {
        // The table names come from the reference's definition: checked and quoted.
        const std::string table = CheckedTableName(conn, UpperCaseRus(Trim(t)));
        const TSelectedRows extra =
            SelectRows(MainConnectionName, "SELECT * FROM " + table + " WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
        if (extra.Empty()) continue;
        // Column Code of table EXTRA goes to the field EXTRA_CODE.
        for (size_t i = 0; i < extra.Columns.size(); ++i)
            if (!isBlob(extra.Rows[0][i])) setColumn(DataSet, Trim(t) + "_" + extra.Columns[i], extra.Rows[0][i]);
    }
    // Empty numbers show as 0.
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        qx::db::Field& f = DataSet.field(i);
        if (!f.isNull() || !qx::db::isNumericType(f.type())) continue;
        try {
            f.setValue(qx::db::Value(0));
        } catch (const std::exception&) {
            // A computed column keeps its own value.
        }
    }
    // Lines have the form Name=Value, and the name is used as the full field name, with no prefix
    // added. Running last, they also replace the zeros set above.
    for (const std::string& line : CardValues) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        setColumn(DataSet, Trim(nv.name), qx::db::Value(std::string(nv.value)));
    }
    DataSet.post();
}

int CommonSprInsertRow(int IdTypeSpr, int SourceId, qx::db::DataSet& DataSet, const std::string& Prefix,
                       const std::vector<std::string>& Tables, const std::vector<std::string>& NamesToReturn) {
    if (!MainShop) return 0;
    if (!HasCommonSprRight(*MainShop, IdTypeSpr, 2)) {
        ShowWarning("Уточните свои права у администратора");
        return 0;
    }
    int written = 0;
    std::vector<std::string> values;
    try {
        if (!ShowCommonSprKart(IdTypeSpr, 0, SourceId, {}, false, false, &written, NamesToReturn, &values)) return 0;
        // A copy that gives back its source added nothing.
        if (written <= 0 || written == SourceId || written == rowId(DataSet, Prefix + "Id")) return 0;
        if (DataSet.isEmpty() || DataSet.eof()) DataSet.append();
        else DataSet.insert();
        CommonSprRefreshRow(written, DataSet, Prefix, values, Tables);
    } catch (...) {
        cancelEdit(DataSet);
        throw;
    }
    cancelEdit(DataSet);
    return written;
}

bool CommonSprEditRow(int IdTypeSpr, int Id, qx::db::DataSet& DataSet, const std::string& Prefix,
                      const std::vector<std::string>& Tables, bool CheckRight,
                      const std::vector<std::string>& NamesToReturn) {
    if (Id <= 0) return false;
    std::vector<std::string> values;
    if (!ShowCommonSprKart(IdTypeSpr, Id, Id, {}, false, CheckRight, nullptr, NamesToReturn, &values)) return false;
    // The cursor may stand on another record; that row must not be overwritten with this one's
    // values. The result is still true, as the card was accepted.
    if (rowId(DataSet, Prefix + "Id") == Id) {
        try {
            CommonSprRefreshRow(Id, DataSet, Prefix, values, Tables);
        } catch (...) {
            cancelEdit(DataSet);
            throw;
        }
        cancelEdit(DataSet);
    }
    return true;
}
