#include "equipment/PrintCheckQueue.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/PrintQueue.h"

#include <algorithm>

std::vector<std::string> BankTerminalTextBlocks(const std::vector<std::string>& Lines) {
    std::vector<std::string> blocks;
    std::string block;
    for (std::string line : Lines) {
        if (line.find('\x01') != std::string::npos) {
            blocks.push_back(block);
            line.erase(std::remove(line.begin(), line.end(), '\x01'), line.end());
            block.clear();
        }
        block += line + "\r";
    }
    if (!Trim(block).empty()) blocks.push_back(block);
    return blocks;
}

namespace {

// The box of a procedure that failed; the whole hand-over is taken back.
class QueueProcedureError : public std::runtime_error {
public:
    QueueProcedureError(const std::string& procedure, const std::string& text, bool bankTerminal)
        : std::runtime_error((bankTerminal ? "Ошибка при вызове процедуры  печати на чековом принтере "
                                           : "Ошибка при вызове процедуры печати на чековом принтере ") +
                             std::string("\"") + procedure + "\"\r" + text) {}
};

void queueExecute(qx::db::Attachment& att, qx::db::Transaction& tx, const std::string& procedure, const std::string& sql,
                  const std::vector<std::pair<std::string, Variant>>& params, bool bankTerminal = false) {
    try {
        qx::db::Statement st(att, sql);
        for (const auto& [name, value] : params) st.set(name, value);
        st.execute(tx);
    } catch (const std::exception& e) {
        throw QueueProcedureError(procedure, e.what(), bankTerminal);
    }
}

} // namespace

bool QueueReceipt(TQueueReceiptRequest& r) {
    if (!MainConnection) return false;
    qx::db::Attachment& att = MainConnection->Attachment();
    try {
        qx::db::Transaction tx(att);
        for (const auto& [idPay, sum] : r.PayRows) {
            qx::db::Statement st(att,
                                 "INSERT INTO main_kkmpaylist (Id, IdMain, IdPay, Summa) "
                                 "VALUES (gen_id(MAIN_KKMPAYLIST, 1), :IdMain, :IdPay, :Summa)");
            st.set("IdMain", Variant(r.IdMain));
            st.set("IdPay", Variant(idPay));
            st.set("Summa", Variant(sum));
            st.execute(tx);
        }
        if (r.WriteAction) {
            qx::db::Statement log(att,
                                  "INSERT INTO DocAction (IdReestr, TableName, IdDoc, IdAction, Prim, IdUser, DateAction, "
                                  "ComputerName, IdPlat) VALUES (0, 'MAIN', :IdDoc, 16, :Prim, :IdUser, "
                                  "current_timestamp, :ComputerName, 0)");
            log.set("IdDoc", Variant(r.IdMain));
            log.set("Prim", Variant(r.ActionText));
            log.set("IdUser", Variant(r.IdUser));
            log.set("ComputerName", Variant(r.ComputerName));
            log.execute(tx);
        }
        for (const std::string& block : BankTerminalTextBlocks(r.BankText))
            queueExecute(att, tx, "PRINTCHECKBYDOCBANKTERM",
                         "Execute procedure PRINTCHECKBYDOCBANKTERM(:IdMain,:IdUser,:ComputerName,:HEADER_STRING,:KindCheck)",
                         {{"IdMain", Variant(r.IdMain)},
                          {"IdUser", Variant(r.IdUser)},
                          {"ComputerName", Variant(r.ComputerName)},
                          {"HEADER_STRING", Variant(block)},
                          {"KindCheck", Variant(r.KindCheck)}},
                         true);
        const std::string header = r.Header.empty() ? " " : r.Header, footer = r.Footer.empty() ? " " : r.Footer;
        if (r.BySum)
            queueExecute(att, tx, "PRINTCHECKBYDOCSUM",
                         "Execute procedure PRINTCHECKBYDOCSUM(:IdMain,:IdUser,:ComputerName,:KKM_PRINTRATES,"
                         ":HEADER_STRING,:FOOTER_STRING,:KindCheck)",
                         {{"IdMain", Variant(r.IdMain)},
                          {"IdUser", Variant(r.IdUser)},
                          {"ComputerName", Variant(r.ComputerName)},
                          {"KKM_PRINTRATES", Variant(1)},
                          {"HEADER_STRING", Variant(header)},
                          {"FOOTER_STRING", Variant(footer)},
                          {"KindCheck", Variant(r.KindCheck)}});
        else
            queueExecute(att, tx, "PRINTCHECKBYDOC",
                         "Execute procedure PRINTCHECKBYDOC(:IdMain,:IdUser,:ComputerName,:IdPayList,:SummaMoney,"
                         ":KKM_PRINTONLYSUMMA,:KKM_PRINTRATES,:HEADER_STRING,:FOOTER_STRING,:KindCheck)",
                         {{"IdMain", Variant(r.IdMain)},
                          {"IdUser", Variant(r.IdUser)},
                          {"ComputerName", Variant(r.ComputerName)},
                          {"IdPayList", Variant(0)},
                          {"SummaMoney", Variant(r.SummaMoney)},
                          {"KKM_PRINTONLYSUMMA", Variant(r.PrintOnlySumma ? 1 : 0)},
                          {"KKM_PRINTRATES", Variant(r.PrintRates)},
                          {"HEADER_STRING", Variant(header)},
                          {"FOOTER_STRING", Variant(footer)},
                          {"KindCheck", Variant(r.KindCheck)}});
        tx.commit();
    } catch (const QueueProcedureError& e) {
        ShowError(e.what());
        return false;
    } catch (const std::exception& e) {
        ShowError(std::string("Чек не передан в очередь печати: ") + e.what());
        return false;
    }
    // Queued: the terminal's text is not handed over twice.
    r.BankText.clear();
    PrintQueueCheckNow();
    return true;
}
