/*
 * Describes the closing of bookkeeping periods as a process with its parameters, right code and
 * body. The body borrows the shop's TBuhOper, points its step and progress callbacks at the
 * running context, closes the chosen books one after another and then passes the collected
 * protocol to the log.
 */
#include "bookkeeping/BuhClosingProcess.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/CommonUtil.h"
#include "trade/core/Shop.h"

#include <stdexcept>

qx::modules::Process BuhClosingProcess() {
    using namespace qx::modules;
    return {
        .Name = "BUHCLOSEPERIOD",
        .Caption = "Закрытие периода бухгалтерии",
        .Params = {{.Name = "NEWDATE", .Caption = "Дата начала нового периода", .Kind = ParamKind::Date,
                    .Required = true, .Positional = true},
                   {.Name = "BOOKS", .Caption = "Бухгалтерские книги", .Kind = ParamKind::IdList, .Required = true,
                    .Table = "BuhBooks"},
                   {.Name = "WRITETOARC", .Caption = "Записывать проводки в архив", .Kind = ParamKind::Flag,
                    .Default = "1"}},
        .RightCode = 325,
        // Each book is closed in its own transaction, after its date of
        // actuality has been moved and committed.
        .Kind = ProcessKind::Own,
        .Help = {"Н-р: quaxel BUHCLOSEPERIOD 01.01.2025 /BOOKS=1,2"},
        .Run =
            [](ProcessContext& C) {
                TBuhOper& entries = C.Shop.Service<TBuhOper>();
                entries.OnClosingStep = C.Log;
                entries.OnClosingProgress = C.Progress;
                // The protocol grows with each book, so lines of an earlier closing would
                // otherwise be logged again.
                entries.ClosingProtocol.clear();
                int failed = 0;
                // A refused book is counted and the loop goes on. With books 1, 2 and 3 where 2 is
                // refused, 1 and 3 stay closed and the run ends with an error giving the count 1.
                for (int book : C.Values.Ids("BOOKS")) {
                    std::vector<std::string> errors;
                    if (!entries.CloseOperByBook(book, errors, C.Values.Flag("WRITETOARC"), C.Values.Date("NEWDATE")))
                        ++failed;
                }
                // The entries object is shared through the shop, so the callbacks of this run are
                // taken off it.
                entries.OnClosingStep = nullptr;
                entries.OnClosingProgress = nullptr;
                // Logged before the throw below, so the lines about refused books are written too.
                for (const std::string& line : entries.ClosingProtocol) C.Log(line);
                if (failed > 0)
                    throw std::runtime_error("Период не закрыт по книгам: " + std::to_string(failed));
            },
    };
}
