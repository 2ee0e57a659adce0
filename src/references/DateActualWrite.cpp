#include "references/DateActualWrite.h"

#include "core/data/DeadLockMessage.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "platform/value/DateTime.h"
#include "trade/core/Shop.h"

#include <optional>
#include <utility>

namespace {

TDateActualWriteGate& dateActualWriteGate() {
    static TDateActualWriteGate gate;
    return gate;
}

// The day a value gives, none for NULL or an empty date. A value that is no
// date at all counts as a change: the gate is held rather than a move missed.
std::optional<double> dayOf(const qx::db::Value& V, bool& Readable) {
    Readable = true;
    if (V.isNull()) return std::nullopt;
    try {
        const TDateTime d = V.asDateTime();
        if (d.isEmptyDate()) return std::nullopt;
        return d.datePart().Value;
    } catch (const std::exception&) {
        Readable = false;
        return std::nullopt;
    }
}

// A table's or column's name as the write gives it: checked names may come
// quoted.
std::string plainName(std::string_view Name) {
    std::string name = Trim(std::string(Name));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return UpperCaseRus(name);
}

} // namespace

TDateActualWriteGate SetDateActualWriteGate(TDateActualWriteGate Gate) {
    return std::exchange(dateActualWriteGate(), std::move(Gate));
}

void HoldGateWhenDateActualMoves(TShop& Shop, std::string_view Table, int Id, const TSqlParamValues& ColumnValues) {
    if (Id <= 0 || !dateActualWriteGate()) return;
    const std::string table = plainName(Table);
    // The dates a change of a document checks: its kinds' and its analytic
    // records'. Other tables' dates (a book's) have writers of their own.
    const char* sql = table == "TYPE_OPER"   ? "SELECT DateActual FROM Type_oper WHERE Id = :Id"
                      : table == "COMMONSPR" ? "SELECT DateActual FROM CommonSpr WHERE Id = :Id"
                                             : nullptr;
    if (!sql) return;
    for (const auto& [column, value] : ColumnValues) {
        if (plainName(column) != "DATEACTUAL") continue;
        bool newReadable = true, oldReadable = true;
        const std::optional<double> next = dayOf(value, newReadable);
        // Read in the write's transaction: what a change of a document
        // would read now.
        const std::optional<double> stored =
            dayOf(SelectOneValue(Shop.DatabaseName(), sql, {{"Id", qx::db::Value(Id)}}), oldReadable);
        if (newReadable && oldReadable && next == stored) return;
        try {
            dateActualWriteGate()(Shop);
        } catch (const std::exception& e) {
            // A change of a document that still holds its part of the gate
            // after the wait: the date is not moved now, in words.
            if (IsLockConflict(e)) throw TStateRefused(kStateBusy);
            throw;
        }
        return;
    }
}
