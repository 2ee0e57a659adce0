/*
 * Checks current stock in two stages, first by storage cells and then by batches, each run when
 * its card index is in use. A stage collects the positions that disagree as a text line plus a
 * callback that can check or correct that position. runStage then checks them again, logs what is
 * left, asks the user and calls the same callbacks to correct. The callbacks refer to the cell and
 * batch objects of CheckStockStages, so they must be used up before those objects go.
 */
#include "stock/KartCheckStages.h"

#include "core/data/FileUtils.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopKartByCell.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// One disagreeing position. The callback carries its own copy of the position's keys, so it can be
// called again long after the loop that found it has moved on.
struct TStageError {
    std::string Line;
    // Checks the position again: true when it agrees now; with Fix corrects it.
    std::function<bool(bool Fix)> Check;
};

// A null code gives an empty string; the protocol line then shows blanks in the code column
// instead of failing.
std::string stageCode(TShop& Shop, int IdLabel) {
    const qx::db::Value code =
        SelectOneValue(Shop.DatabaseName(), "SELECT Code FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(IdLabel)}});
    return code.isNull() ? std::string() : Trim(code.asString());
}

// One stage: the errors found, the additional check, the protocol, the
// question and the correction.
void runStage(TShopWait& Wait, std::vector<TStageError>& Errors, const std::string& ProtocolFile,
              const std::string& Question, const std::string& Fixing, const std::string& FixFailure, int& ErrorCount) {
    // Each error is checked once more, because a position may have come to agree since it was
    // collected. The walk goes from the end so that erasing does not shift entries still to be
    // visited: with three errors i takes 2, 1, 0. An exception from this check is not caught here
    // and ends the stage.
    for (size_t i = Errors.size(); i-- > 0;)
        if (Errors[i].Check(false)) Errors.erase(Errors.begin() + static_cast<std::ptrdiff_t>(i));
    // The count is of errors found after the second check; it is not lowered by the corrections
    // below.
    ErrorCount = static_cast<int>(Errors.size());
    if (Errors.empty()) return;
    std::vector<std::string> lines = {"Найдены ошибки: ",
                                      PadCenterStr("Код ТМЦ", 13, " ") + " " + PadCenterStr("Склад/ секция", 20, " ")};
    for (const TStageError& e : Errors) lines.push_back(e.Line);
    // Written before the question, so the protocol keeps the errors even when the user declines to
    // correct them.
    AppendBlockToLog(ProtocolFile, lines);
    // The wait message is taken away while the question is open and shown again with the
    // correction text once the user agrees.
    Wait.HideMessage();
    // Answer 1 is the first button, "Да"; any other way out leaves the data uncorrected.
    if (AnyDialog(Question, "Найдено " + std::to_string(ErrorCount) + " ошибок. Исправлять ?",
                  "!Да(bkOk),Нет(bkClose)") != 1)
        return;
    Wait.ShowMessage(Fixing);
    for (const TStageError& e : Errors) {
        bool ok = false;
        try {
            // An exception counts as a failed correction, just like a false result. The user is
            // told for each failed position and the loop goes on to the next one.
            ok = e.Check(true);
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) ShowInfo(FixFailure);
    }
}

// Keeps the right end of a long code, since the column is 13 wide: "1234567890123456" becomes
// "4567890123456". Shorter codes are padded, so the section column stays in line with the heading
// made in runStage.
std::string stageLine(const std::string& Code, int IdSection) {
    std::string code = Code;
    if (code.size() > 13) code = code.substr(code.size() - 13);
    return PadLeftStr(code, 13, " ") + " " + PadRightStr(std::to_string(IdSection), 20, " ");
}

} // namespace

// With IdDoc 0 or less each item of Goods is checked in each section; otherwise the positions come
// from the document's own rows and Goods is not read. ErrorCount is left untouched when neither
// card index is in use.
void CheckStockStages(TShop& Shop, const std::vector<int>& Goods, int IdDoc, const std::vector<int>& Sections,
                      const std::string& ProtocolFile, int& ErrorCount) {
    const std::string db = Shop.DatabaseName();
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    if (Shop.UseKartByCell) {
        wait->ShowMessage("Проверка текущего количества по ячейкам");
        // Must outlive errors' last use, because the callbacks hold it by reference; it therefore
        // shares the block with the runStage call.
        TShopKartByCell cells(Shop.Connection());
        std::vector<TStageError> errors;
        if (IdDoc <= 0) {
            int done = 0;
            for (int good : Goods)
                for (int section : Sections) {
                    // The number shown is of pairs already handled, as done grows after use: 2
                    // items in 3 sections show 0 to 5.
                    wait->ShowMessage("Обработка картотеки стеллажей: " + std::to_string(done++) + " записей");
                    // Passing false checks without correcting. The item's code is looked up after
                    // a disagreement, which spares a query for positions that agree.
                    if (!cells.CheckCards(section, good, false))
                        errors.push_back({stageLine(stageCode(Shop, good), section), [&cells, section, good](bool Fix) {
                                              return cells.CheckCards(section, good, Fix);
                                          }});
                }
        } else {
            const TSelectedRows rows = SelectRows(db, "SELECT * FROM DocByCell WHERE IdDoc = :IdDoc ORDER BY Id",
                                                  {{"IdDoc", qx::db::Value(IdDoc)}});
            for (size_t i = 0; i < rows.Rows.size(); ++i) {
                const int label = qx::db::intOf(rows.Field(i, "IdLabel"));
                const int part = qx::db::intOf(rows.Field(i, "IdPartSection"));
                const int rack = qx::db::intOf(rows.Field(i, "IdStellage"));
                const int cell = qx::db::intOf(rows.Field(i, "IdCell"));
                // The row's place is checked in each section given by the caller; the section is
                // not taken from the row. Two rows naming the same place give two checks and
                // possibly two error lines.
                for (int section : Sections) {
                    auto check = [&cells, section, label, part, rack, cell](bool Fix) {
                        // CheckCard hands back a quantity that this stage does not need; the yes
                        // or no answer is enough.
                        double byDocs = 0;
                        return cells.CheckCard(section, label, part, rack, cell, byDocs, Fix);
                    };
                    if (!check(false)) errors.push_back({stageLine(stageCode(Shop, label), section), check});
                }
            }
        }
        // Called with an empty list as well, which sets ErrorCount to 0 and returns without a
        // question.
        runStage(*wait, errors, ProtocolFile, "Проверка текущих остатков по стеллажам", "Исправление ошибок по ячейкам",
                 "Ошибка при исправлении текущих остатков по ячейкам", ErrorCount);
    }
    // The service is held by reference and captured so by the callbacks; it is obtained from Shop,
    // not made here.
    TShopKartByBatch& batches = Shop.Service<TShopKartByBatch>();
    if (batches.UseKartByBatch) {
        wait->ShowMessage("Проверка текущего количества параллельной картотеки");
        // The storage keys of the sections under the scheme.
        std::vector<TBatchKey> keys;
        // Several sections can share one storage key. Each distinct key is kept once, in order of
        // first appearance, so shared stock is not checked and reported twice: sections 4 and 7
        // with equal keys leave one entry.
        for (int section : Sections) {
            const TBatchKey key = batches.StorageKey(section, batches.GroupOfSection(section));
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
        }
        std::vector<TStageError> errors;
        if (IdDoc <= 0) {
            int done = 0;
            for (int good : Goods)
                for (const TBatchKey& key : keys) {
                    wait->ShowMessage("Обработка параллельной картотеки : " + std::to_string(done++) + " записей");
                    // The key is copied into the callback, while batches stays a reference. The
                    // section printed in the protocol is the key's, which need not be the one the
                    // caller listed.
                    auto check = [&batches, key, good](bool Fix) {
                        return batches.CheckLabelKolTek(key.IdShop, key.IdSection, good, Fix);
                    };
                    if (!check(false)) errors.push_back({stageLine(stageCode(Shop, good), key.IdSection), check});
                }
        } else {
            const TSelectedRows rows = SelectRows(db, "SELECT * FROM DocByBatch WHERE IdDoc = :IdDoc ORDER BY Id",
                                                  {{"IdDoc", qx::db::Value(IdDoc)}});
            for (size_t i = 0; i < rows.Rows.size(); ++i) {
                wait->ShowMessage("Обработка параллеьной картотеки : " + std::to_string(i + 1) + " записей");
                const int label = qx::db::intOf(rows.Field(i, "IdLabel"));
                const int card = qx::db::intOf(rows.Field(i, "IdLabelByBatch"));
                // A document row names one batch card, and that card is checked under each storage
                // key collected above.
                for (const TBatchKey& key : keys) {
                    auto check = [&batches, key, label, card](bool Fix) {
                        double calculated = 0;
                        return batches.CheckBatchKolTek(key.IdShop, key.IdSection, label, card, calculated, Fix);
                    };
                    if (!check(false)) errors.push_back({stageLine(stageCode(Shop, label), key.IdSection), check});
                }
            }
        }
        runStage(*wait, errors, ProtocolFile, "Проверка текущих остатков параллельной картотеки",
                 IdDoc > 0 ? "Исправление ошибок параллельной картотеки" : "Исправление ошибок в параллельной картотеке",
                 IdDoc > 0 ? "Ошибка при исправлении текущих остатков в параллельной картотеке"
                           : "Ошибка при исправлении текущих остатков в параллельной картотеки",
                 ErrorCount);
    }
}
