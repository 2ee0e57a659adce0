/*
 * Gives the document register a handler that deletes a document's rows of PlatByDoc, provided none
 * of them leads to a payment whose Status in Main is 1 or more. The statuses are read before the
 * deletion, and an exception from either statement becomes false with its text in Error.
 */
#include "payments/PlatByDocReestr.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "documents/ReestrCommands.h"
#include "payments/PlatByDocForm.h"

void InstallPaymentsReestrLinks() {
    ReestrLinks().UnlinkDraftPayments = [](int IdDoc, bool& PostedLinked, std::string& Error) {
        PostedLinked = false;
        Error.clear();
        try {
            // A payment in draft has applied no sums yet: its link goes with
            // nothing to withdraw.
            const TSelectedRows links =
                SelectRows(MainConnectionName,
                           "SELECT p.Id, m.Status FROM PlatByDoc p LEFT OUTER JOIN Main m ON m.Id = p.IdPlat\n"
                           "WHERE p.IdDoc = :IdDoc",
                           {{"IdDoc", qx::db::Value(IdDoc)}});
            for (size_t i = 0; i < links.Rows.size(); ++i) {
                // The outer join gives null when Main has no such payment; that link counts as a
                // draft.
                const qx::db::Value& status = links.Field(i, "Status");
                if (!status.isNull() && status.asInt64() >= 1) PostedLinked = true;
            }
            // One posted payment keeps every link, drafts too; true means only that nothing
            // failed, so PostedLinked must be tested as well.
            if (PostedLinked) return true;
            ExecStatement(MainConnectionName, "DELETE FROM PlatByDoc WHERE IdDoc = :IdDoc",
                          {{"IdDoc", qx::db::Value(IdDoc)}});
            return true;
        } catch (const std::exception& e) {
            Error = e.what();
            return false;
        }
    };
    // The register's payment commands.
    InstallPaymentsReestrCommandLinks();
}
