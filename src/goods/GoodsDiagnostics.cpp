/*
 * Rebuilds goods data that can be derived from other tables: the item fields copied into the card
 * index, full names, the LabelIn summary and the last purchase prices.
 * RegisterGoodsDiagnosticSteps wraps each repair in a diagnostic step that runs it and puts its
 * totals into Protocol.Lines. Full names and LabelIn are written inside one global transaction
 * each, so a failure leaves the old data in place. The card index and the prices are written item
 * by item while the walk is still reading, and just where the stored value differs from the
 * rebuilt one.
 */
#include "goods/GoodsDiagnostics.h"

#include "platform/db/FieldReaders.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Firebird.h"
#include "platform/value/FieldText.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"
#include "users/User.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr const char* kNameKartCaption = "Восстановление наименований ТМЦ в картотеке";
constexpr const char* kNameLabelCaption = "Восстановление наименований номенклатуры по формулам для категорий ТМЦ ";
constexpr const char* kLabelInCaption = "Восстановление сводной таблицы приходов (LabelIn)";
// Used in three places: the progress window, the step's caption, and the text handed to
// SetLastPurchasePrice with each restored price. A change of wording here reaches all three.
constexpr const char* kLastCenaCaption = "Восстановление цены последнего прихода";

// NULL and empty text come out equal, so comparing a NULL with '' reports no difference. The two
// helpers below treat NULL and zero the same way.
std::string goodsText(const qx::db::Value& V) { return V.isNull() ? std::string() : V.asString(); }
double goodsNumber(const qx::db::Value& V) { return V.isNull() ? 0.0 : V.asDouble(); }
Currency goodsMoney(const qx::db::Value& V) { return V.isNull() ? Currency() : Currency::fromRaw(V.asScaled4()); }

// The main connection's read-only transaction: the walks read outside the
// transactions that write.
qx::db::Transaction& goodsReadTransaction(TqxSqlConnection& Connection) {
    // Opens the connection on demand. ReLastCena_P relies on this: it takes its transaction here
    // before it first uses the connection's Attachment().
    if (!Connection.Connected()) Connection.Open();
    return Connection.Transaction(Connection.ReadOnlyTransDesc.TransactionID);
}

std::unique_ptr<TShopProgress> goodsProgress(const std::string& Caption, double PositionStep) {
    return ShopScreen().Progress({.Caption = Caption,
                                  .Msg = "%D из %D ",
                                  .ShowTime = true,
                                  .StepTimeRefresh = 3,
                                  .StepPositionRefresh = PositionStep});
}

// Clears and closes the progress window on every way out of a repair, exceptions included. It
// holds only a reference, so it must be declared after the unique_ptr that owns the window: locals
// are destroyed in reverse order, and the window is then still alive when the destructor uses it.
struct GoodsProgressCloser {
    TShopProgress& p;
    ~GoodsProgressCloser() {
        p.SetLines({});
        p.Close();
    }
};

// A NULL result counts as 0. The counts serve just as the maximum of a progress bar, so they do
// not affect what a repair does.
int goodsCount(TShop& Shop, const char* Sql) {
    return static_cast<int>(SelectOneValue(Shop.DatabaseName(), Sql).asIntOr(0));
}

// The text of the name without the control characters and blanks at its ends.
std::string goodsTrimControls(const std::string& S) {
    // The cast matters: where char is signed, the bytes of Cyrillic letters are negative, would
    // pass the test "< 33" and be cut off. Codes 0 to 32 are stripped at both ends and kept
    // inside, so "\t Болт М8 \n" becomes "Болт М8", and a text of blanks alone becomes empty.
    size_t b = 0, e = S.size();
    while (b < e && static_cast<unsigned char>(S[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(S[e - 1]) < 33) --e;
    return S.substr(b, e - b);
}

} // namespace

// ---------------------------------------------------------------------------
// Card index

bool KartKeepsLabelNames(TShop& Shop) {
    // ReNameKart names Kart.NameLabel in its SQL, so this test decides whether its step is shown
    // at all.
    int length = 0;
    return Shop.GetFieldLength("Kart", "NameLabel", length) && length > 0;
}

// Brings the item fields kept in Kart back in line with Label. Examined counts card rows, Changed
// counts the rows that differ, and Updated counts the statements run, one per item. An item with
// three outdated cards therefore adds 3, 3 and 1.
TNameKartResult ReNameKart(TShop& Shop, TDiagnosticProtocol& Protocol) {
    TNameKartResult result;
    Protocol.File = DiagnosticProtocolFileName(Shop, "NameKart_", false);
    AppendToLog(Protocol.File, "Обработка картотеки: " + NowToStr());
    std::unique_ptr<TShopProgress> progress = goodsProgress("Восстановление наименований ТМЦ в картотеке", 100);
    GoodsProgressCloser closer{*progress};

    const std::string barCodeName = Shop.ShopLabel ? Shop.ShopLabel->BarCodeName : "Штрих код";
    const std::string largeKoefName = Shop.ShopLabel ? Shop.ShopLabel->LargeKoefName : Shop.LargeKoefName;
    TqxSqlConnection& conn = Shop.Connection();
    progress->SetMaxValue(goodsCount(Shop, "SELECT COUNT(*) FROM Kart"));
    progress->SetPosition(0);

    // Prepared once and run again with new parameters for each item. The WHERE goes by IdLabel and
    // not by the card's own Id, so one run corrects all the cards of the item.
    TcsExecSQLQuery update;
    update.SetSQLConnection(&conn);
    update.SetSQL("UPDATE Kart SET CodeLabel = :CodeLabel, NameLabel = :NameLabel, NameLabel_IND = :NameLabel_IND,\n"
                  "  BarCode = :BarCode, LargeKoef = :LargeKoef, IdCategory = :IdCategory, Ed = :Ed\n"
                  "WHERE IdLabel = :IdLabel");
    update.Prepare();
    // Each card-index row beside its goods item (none when it is missing),
    // as they were when the pass began.
    qx::db::Statement read(conn.Attachment(),
                           "SELECT Kart.IdLabel, Kart.CodeLabel, Kart.NameLabel, Kart.BarCode, Kart.LargeKoef,\n"
                           "  Kart.IdCategory, Kart.Ed, Label.Id, Label.Code, Label.FullName, Label.FullName_IND,\n"
                           "  Label.BarCode, Label.LargeKoef, Label.IdCategory, Label.Ed\n"
                           "FROM Kart LEFT OUTER JOIN Label ON Label.Id = Kart.IdLabel\n"
                           "ORDER BY Kart.IdLabel, Kart.Id");
    qx::db::Cursor c = read.open(goodsReadTransaction(conn));
    std::set<int> updated;
    std::vector<std::string> lines;
    int position = 0;
    while (c.next()) {
        const std::vector<qx::db::Value>& r = c.row();
        progress->SetPosition(position++);
        ++result.Examined;
        const int idLabel = qx::db::intOf(r[0]);
        // Label.Id is NULL when the outer join found no item. The row is only reported: all its
        // Label columns are NULL too, and going on would overwrite the card with them.
        if (r[7].isNull()) {
            lines.push_back("Внимание!!! Серьезная ошибка. Не найден товар с ID " + std::to_string(idLabel) +
                            "Обратитесь к программисту !!!");
            continue;
        }
        std::string change;
        // Compares two columns of the joined row by their position in the SELECT: 0 to 6 come from
        // Kart, 7 to 14 from Label. A column added to the query shifts these numbers, here and in
        // the parameters of the UPDATE.
        auto text = [&](const std::string& Caption, size_t Kart, size_t Label) {
            const std::string k = goodsText(r[Kart]), l = goodsText(r[Label]);
            if (k != l) change += Caption + k + " => " + l + "; ";
        };
        text("Код = ", 1, 8);
        text("Наименование = ", 2, 9);
        text(barCodeName + " = ", 3, 11);
        // NULL counts as 0 on both sides. The UPDATE writes labelKoef and not the raw column, so a
        // NULL coefficient in Label is stored in Kart as 0, while the other fields are copied as
        // they were read.
        const double kartKoef = goodsNumber(r[4]), labelKoef = goodsNumber(r[12]);
        if (kartKoef != labelKoef)
            change += largeKoefName + " = " + qx::db::formatNumber("0.###", kartKoef) + " => " +
                      qx::db::formatNumber("0.###", labelKoef) + "; ";
        if (qx::db::intOf(r[5]) != qx::db::intOf(r[13]))
            change += "Категория = " + std::to_string(qx::db::intOf(r[5])) + " => " + std::to_string(qx::db::intOf(r[13])) + "; ";
        text("Ед. изм. = ", 6, 14);
        if (change.empty()) continue;
        lines.push_back("IdLabel = " + std::to_string(idLabel) + ": " + change);
        ++result.Changed;
        // One statement writes all the item's rows; its further rows, read
        // before, still show the old values and are only listed.
        if (!updated.insert(idLabel).second) continue;
        // The lines go to the log before the UPDATE runs, so if it throws, the log already names
        // the item it stopped at. Lines for missing items and for further cards of an item wait in
        // the list until the next write or the end of the walk.
        AppendBlockToLog(Protocol.File, lines);
        lines.clear();
        update.SetParams({{"CodeLabel", r[8]},
                          {"NameLabel", r[9]},
                          {"NameLabel_IND", r[10]},
                          {"BarCode", r[11]},
                          {"LargeKoef", qx::db::Value(labelKoef)},
                          {"IdCategory", r[13]},
                          {"Ed", r[14]},
                          {"IdLabel", qx::db::Value(idLabel)}});
        update.ExecSQL();
        ++result.Updated;
    }
    // Writes the lines gathered since the last UPDATE, for example when the final rows were
    // missing items.
    if (!lines.empty()) AppendBlockToLog(Protocol.File, lines);
    AppendBlockToLog(Protocol.File, {"Закончилась обработка картотеки: " + NowToStr(),
                                     "Проверено позиций: " + std::to_string(result.Examined) +
                                         " Обработано: " + std::to_string(result.Changed)});
    return result;
}

// ---------------------------------------------------------------------------
// Full names

int ReNameLabel(TShop& Shop, TDiagnosticProtocol& Protocol) {
    if (!Shop.ShopLabel) throw std::runtime_error("номенклатурный справочник не подключен");
    TShopLabel& goods = *Shop.ShopLabel;
    Protocol.File = DiagnosticProtocolFileName(Shop, "ReNameLabel_", false);
    AppendToLog(Protocol.File, "Обработка номенклатурного справочника: " + NowToStr());
    std::unique_ptr<TShopProgress> progress =
        goodsProgress("Восстановление полного наименования ТМЦ в номенклатурном справочнике", 100);
    GoodsProgressCloser closer{*progress};

    // One name to be rewritten. The walk only collects these; writing starts after the query
    // object of the inner block is gone, so the list being read is never changed under the walk.
    // Old goes into the action journal next to the item's code.
    struct Change {
        int Id;
        std::string Code, Old, New;
    };
    std::vector<Change> changes;
    {
        TcsQuery items;
        items.SetDatabaseName(Shop.DatabaseName());
        // MakeFullName gets the query itself, standing on the current row, and takes the parts of
        // the name from it. That is why all columns are selected and not a fixed few.
        items.SetSqlText("select * from Label order by Id");
        items.open();
        progress->SetMaxValue(items.recordCount());
        int position = 0;
        auto text = [&](const char* Field) {
            const qx::db::Field* f = items.findField(Field);
            return f && !f->isNull() ? f->asString() : std::string();
        };
        for (items.first(); !items.eof(); items.next()) {
            progress->SetPosition(position++);
            std::string name;
            goods.MakeFullName(items, name);
            name = goodsTrimControls(name);
            // An item for which no name can be built keeps the one it has and does not count as
            // changed.
            if (name.empty()) continue;
            const std::string old = text("FULLNAME");
            // The upper-case copy is checked as well. An item whose FullName is already right but
            // whose FullName_IND is outdated is still rewritten, and its log line then shows the
            // same name before and after.
            if (name == old && UpperCaseRus(name) == text("FULLNAME_IND")) continue;
            const qx::db::Field* id = items.findField("ID");
            Change ch{id && !id->isNull() ? id->asInteger() : 0, text("CODE"), old, name};
            AppendToLog(Protocol.File, "Id=" + std::to_string(ch.Id) + " Код = " + ch.Code +
                                           " Наименование до обновления: " + ch.Old + " После: " + ch.New);
            changes.push_back(std::move(ch));
        }
    }

    // The names and their log rows together: a log row never names a
    // change that was not written.
    try {
        TqxSqlConnection& conn = Shop.Connection();
        OwnGlobalTransaction unit(conn);
        qx::db::Statement write(conn.Attachment(),
                                "UPDATE Label SET FullName = :FullName, FullName_IND = :FullName_IND WHERE Id = :Id");
        // commit() comes after the last item, so an exception at any of them skips it and control
        // leaves the block, ending the life of unit, before the handler runs.
        for (const Change& ch : changes) {
            write.set("FullName", qx::db::Value(ch.New));
            write.set("FullName_IND", qx::db::Value(UpperCaseRus(ch.New)));
            write.set("Id", qx::db::Value(ch.Id));
            write.execute(conn.Transaction(conn.GlobalTransDesc.TransactionID));
            if (Shop.User) Shop.User->WriteDocAction(0, ch.Id, 1, "LABEL", "(" + ch.Code + ") " + ch.Old, 0);
        }
        unit.commit();
    } catch (const std::exception& e) {
        // The protocol file already lists every planned change, because the walk wrote them there
        // before the transaction began. This line tells its reader that none of them took effect.
        // Line breaks are removed from the error text so that it stays one log entry.
        AppendToLog(Protocol.File,
                    "Изменения не сохранены: " + Trim(ReplaceAllText(ReplaceAllText(e.what(), "\r", ""), "\n", " ")));
        throw;
    }
    AppendToLog(Protocol.File, "Закончилась обработка номенклатурного справочника: " + NowToStr());
    return static_cast<int>(changes.size());
}

// ---------------------------------------------------------------------------
// Summary of receipts

bool ReLabelIn(TShop& Shop, const TDiagnosticOptions& Options, std::string& Error, int* Rows) {
    // Empties LabelIn and fills it again from two sources: the opening suppliers in
    // LabelCena.Id_p0, then the documents whose Moves row has MakeLabelIn = 1. Errors inside the
    // transaction come back as false with Error set, not as an exception. Rows may be null when
    // the caller does not need the count.
    Error.clear();
    std::unique_ptr<TShopProgress> progress = goodsProgress("Восстановление сводной базы приходов", 100);
    GoodsProgressCloser closer{*progress};
    std::vector<std::string> lines{"Очистка базы приходов"};
    progress->SetLines(lines);
    progress->UpdateText();

    TqxSqlConnection& conn = Shop.Connection();
    if (!conn.Connected()) conn.Open();
    // The old rows go only together with the new ones coming in.
    OwnGlobalTransaction unit(conn);
    // Tells the handler which half failed: still false means the DELETE itself, true means the
    // refilling after it.
    bool emptied = false;
    try {
        qx::db::Transaction& tx = conn.Transaction(conn.GlobalTransDesc.TransactionID);
        qx::db::Statement(conn.Attachment(), "DELETE FROM LabelIn").execute(tx);
        emptied = true;

        lines = {"Восстановление базы приходов"};
        progress->SetLines(lines);
        progress->UpdateText();
        // Loaded as a whole before the inserts start, which also gives the progress bar its
        // maximum.
        const TSelectedRows start =
            SelectRows(Shop.DatabaseName(), "SELECT Id_p0, IdLabel FROM LabelCena WHERE NOT (Id_p0 IS NULL)");
        lines = {"Обработка данных на начало периода"};
        progress->SetLines(lines);
        progress->UpdateText();
        progress->SetMaxValue(static_cast<int>(start.Rows.size()));
        qx::db::Statement insert(conn.Attachment(), "INSERT INTO LabelIn (IdSpr, IdLabel) VALUES (:IdSpr, :IdLabel)");
        // The table was emptied above: a pair is new when this pass has not
        // added it yet.
        std::set<std::pair<int, int>> added;
        for (size_t i = 0; i < start.Rows.size(); ++i) {
            progress->SetPosition(static_cast<int>(i));
            const int idSpr = qx::db::intOf(start.Rows[i][0]), idLabel = qx::db::intOf(start.Rows[i][1]);
            // LabelCena has rows per shop, so the same item and supplier can turn up several
            // times. Rows (IdSpr 5, IdLabel 10), (5, 10) and (0, 11) lead to one insert: the
            // second is a repeat and the third has no supplier.
            if (idSpr < 1 || !added.insert({idLabel, idSpr}).second) continue;
            insert.set("IdSpr", qx::db::Value(idSpr));
            insert.set("IdLabel", qx::db::Value(idLabel));
            insert.execute(tx);
        }
        lines.push_back("Обработка базы документов");
        progress->SetLines(lines);
        progress->UpdateText();
        // The join to LabelIn together with "LabelIn.IdLabel is null" leaves out the pairs added
        // by the loop above, and DISTINCT merges pairs that occur in several documents. It must
        // run after the loop and in the same transaction, or it would not see those rows.
        // Documents without lines drop out because NULL > 0 is not true. The "+ 0" keeps Firebird
        // from using an index on that column.
        qx::db::Statement(conn.Attachment(),
                          " insert into LabelIn (IdLabel, IdSpr)\n"
                          " select  DISTINCT Doc.IdLabel, Main.IdSpr2\n"
                          "  from (Moves\n"
                          "  left outer join Main on Main.IdMoves = Moves.Id)\n"
                          "  left outer join Doc on Doc.IdDoc=Main.Id\n"
                          "  left outer join LabelIn on LabelIn.IdLabel = Doc.IdLabel and LabelIn.IdSpr =Main.IdSpr2\n"
                          "  where Moves.MakeLabelIn = 1 and (LabelIn.IdLabel is null) and (Main.idspr2 +0 > 0) and "
                          "Doc.idlabel + 0 > 0")
            .execute(tx);
        // Counted in the writing transaction, before the commit, so the number already covers the
        // new rows.
        if (Rows) *Rows = static_cast<int>(qx::db::selectValue(conn.Attachment(), tx, "SELECT COUNT(*) FROM LabelIn").asIntOr(0));
        unit.commit();
    } catch (const std::exception& e) {
        // Brings the old rows back. It is called before the message is shown, so the transaction
        // does not stay open while the dialog waits for the user.
        unit.rollback();
        Error = e.what();
        const std::string text =
            emptied ? "Ошибка при восстановлении сводной базы приходов" : "Ошибка при удалении старых данных";
        // An unattended run must not stop at a dialog; it gets the same text through Error, which
        // the step adds to the protocol.
        if (!Options.Unattended) ShowInfo(text + "\r" + Error);
        Error = text + ": " + Error;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Last purchase prices

bool LastPurchasePriceDiffers(double Stored, int StoredCurrency, double Restored, int RestoredCurrency) {
    // Rounding keeps the binary tails of doubles from counting as a change. The currency counts on
    // its own: 10.5 in currency 0 and 10.5 in currency 3 differ, although the numbers are equal.
    return RoundToDigits(5, Stored) != RoundToDigits(5, Restored) || StoredCurrency != RestoredCurrency;
}

// Works out the last purchase price for each pair of item and shop and writes those that differ
// from LabelCena. The opening price Cena_P0 is the starting point, and each receipt in date order
// may replace it. With Cena_P0 = 100, a stored price of 120 and no receipts, the price goes back
// to 100. Returns the number of prices written.
int ReLastCena_P(TShop& Shop, TDiagnosticProtocol& Protocol) {
    if (!Shop.ShopLabel) throw std::runtime_error("номенклатурный справочник не подключен");
    TShopLabel& goods = *Shop.ShopLabel;
    Protocol.File = DiagnosticProtocolFileName(Shop, "ReLastCena_P_", false);
    AppendToLog(Protocol.File, "Восстановление цены последнего прихода: " + NowToStr());
    std::unique_ptr<TShopProgress> progress = goodsProgress(kLastCenaCaption, 1000);
    GoodsProgressCloser closer{*progress};

    TqxSqlConnection& conn = Shop.Connection();
    qx::db::Transaction& tx = goodsReadTransaction(conn);
    // Without a currency directory the base is 0, and every receipt with a positive currency then
    // counts as foreign.
    const int baseCurrency = Shop.csCurrency ? Shop.csCurrency->IdMainCurrency : 0;
    // The ascending order is a condition of the walk below: the cursors only move forward, so a
    // shop visited out of turn would find its rows already passed.
    std::vector<int> groups;
    for (const auto& row : SelectRows(Shop.DatabaseName(), "SELECT Id FROM Shops ORDER BY Id").Rows)
        groups.push_back(qx::db::intOf(row[0]));
    progress->SetMaxValue(goodsCount(Shop, "SELECT COUNT(*) FROM Label"));

    // The four lists walked in step, all ordered by goods item first.
    qx::db::Statement itemsQuery(conn.Attachment(), "SELECT Id FROM Label ORDER BY Id");
    qx::db::Statement pricesQuery(conn.Attachment(),
                                  "SELECT IdLabel, IdShop, Cena_P0, LastCena_P, IdLastCurrency FROM LabelCena\n"
                                  "ORDER BY IdLabel, IdShop");
    // Within a pair the rows come by date, and Doc.Id settles the order within one date, so the
    // last row read is the one that decides. Item and shop must stay the first two columns, as
    // key() reads them by position.
    qx::db::Statement receiptsQuery(
        conn.Attachment(),
        "SELECT Doc.IdLabel, Moves.IdShop, Moves.RememberLastCena_P, Doc.Cena, Doc.CenaV, Main.IdCurrency\n"
        "FROM Doc\n"
        "JOIN Main ON Main.Id = Doc.IdDoc\n"
        "JOIN Moves ON Moves.Id = Main.IdMoves\n"
        "WHERE Main.Status+0 > 0 AND Main.IsInvoice+0 = 0 AND Moves.RememberLastCena_P > 0\n"
        "ORDER BY Doc.IdLabel, Moves.IdShop, Main.DateDoc, Doc.Id");
    qx::db::Cursor items = itemsQuery.open(tx);
    qx::db::Cursor prices = pricesQuery.open(tx);
    qx::db::Cursor receipts = receiptsQuery.open(tx);
    // Each of the two cursors stands on its next unused row, and its flag says whether there is
    // one. Check the flag before calling key() or row().
    bool pricesLeft = prices.next(), receiptsLeft = receipts.next();
    // Pairs compare by item first and then by shop: (7, 2) < (7, 3) < (8, 1). This is the order in
    // which both queries sort their rows and the loops visit the pairs.
    auto key = [](const qx::db::Cursor& C) { return std::pair{qx::db::intOf(C.row()[0]), qx::db::intOf(C.row()[1])}; };

    // Taken once, so all prices of a run carry the same date even if it lasts past midnight.
    const TDateTime today = TDateTime::today();
    int position = 0, written = 0;
    while (items.next()) {
        progress->SetPosition(++position);
        const int idLabel = qx::db::intOf(items.row()[0]);
        while (pricesLeft && qx::db::intOf(prices.row()[0]) < idLabel) pricesLeft = prices.next();
        while (receiptsLeft && qx::db::intOf(receipts.row()[0]) < idLabel) receiptsLeft = receipts.next();
        for (const int idShop : groups) {
            const std::pair here{idLabel, idShop};
            // Rows of groups that do not exist (0 among them) never count.
            while (pricesLeft && key(prices) < here) pricesLeft = prices.next();
            while (receiptsLeft && key(receipts) < here) receiptsLeft = receipts.next();
            // A pair with neither a price row nor receipts keeps these equal defaults and is
            // therefore skipped without a write.
            Currency stored, restored;
            int storedCurrency = 0, restoredCurrency = 0;
            if (pricesLeft && key(prices) == here) {
                stored = goodsMoney(prices.row()[3]);
                storedCurrency = qx::db::intOf(prices.row()[4]);
                // Without receipts the opening price stands, with currency 0.
                restored = goodsMoney(prices.row()[2]);
                pricesLeft = prices.next();
            }
            // The receipts in date order: the last one sets the price.
            for (; receiptsLeft && key(receipts) == here; receiptsLeft = receipts.next()) {
                const std::vector<qx::db::Value>& r = receipts.row();
                const int mode = qx::db::intOf(r[2]);
                const int currency = qx::db::intOf(r[5]);
                // Mode 1 takes Cena. Mode 2 takes CenaV with its currency for a foreign receipt
                // and Cena otherwise; Cena goes with currency 0. With base currency 1, a mode 2
                // receipt in currency 3 with Cena 900 and CenaV 10 gives 10 in currency 3; a later
                // one in currency 1 with Cena 950 replaces it by 950 in currency 0. Any other mode
                // leaves the price as it was.
                if (mode == 1 || (mode == 2 && !(currency > 0 && currency != baseCurrency))) {
                    restored = goodsMoney(r[3]);
                    restoredCurrency = 0;
                } else if (mode == 2) {
                    restored = goodsMoney(r[4]);
                    restoredCurrency = currency;
                }
            }
            if (!LastPurchasePriceDiffers(stored.toDouble(), storedCurrency, restored.toDouble(), restoredCurrency))
                continue;
            // Logged before the write, so if that throws, the last line names the item and shop
            // concerned.
            AppendToLog(Protocol.File, "IdLabel=" + std::to_string(idLabel) + "; IdShop=" + std::to_string(idShop) +
                                           ";" + " Цена была = " + qx::db::formatNumber("0.00###", stored.toDouble()) +
                                           " Цена стала = " + qx::db::formatNumber("0.00###", restored.toDouble()));
            goods.SetLastPurchasePrice(idShop, idLabel, restored, restoredCurrency, today, kLastCenaCaption);
            ++written;
        }
    }
    AppendToLog(Protocol.File, "Закончилось восстановление цены последнего прихода: " + NowToStr());
    return written;
}

// ---------------------------------------------------------------------------
// The steps

void RegisterGoodsDiagnosticSteps() {
    // The one step whose Run can return false, since ReLabelIn reports errors by its result. The
    // error text already says which half failed, so it goes into the protocol unchanged.
    RegisterDiagnosticStep({.Name = "LABELIN",
                            .Page = TDiagnosticPage::Docs,
                            .CheckBox = "chbReLabelIn",
                            .Caption = kLabelInCaption,
                            .TabOrder = 4,
                            .RunOrder = 5,
                            .ListOrder = 3,
                            .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
                                std::string error;
                                int rows = 0;
                                if (!ReLabelIn(Shop, Options, error, &rows)) {
                                    Protocol.Lines.push_back(error);
                                    return false;
                                }
                                Protocol.Lines.push_back("Строк в сводной базе приходов: " + std::to_string(rows));
                                return true;
                            }});
    RegisterDiagnosticStep({.Name = "LABELNAMEINKART",
                            .Page = TDiagnosticPage::Kart,
                            .CheckBox = "chbReNameKart",
                            .Caption = kNameKartCaption,
                            .TabOrder = 9,
                            .RunOrder = 9,
                            .ListOrder = 9,
                            .Shown = [](TShop& Shop) { return KartKeepsLabelNames(Shop); },
                            .Run = [](TShop& Shop, const TDiagnosticOptions&, TDiagnosticProtocol& Protocol) {
                                // No failure branch here or in the two steps below: these repairs
                                // throw, and the exception passes through Run to whoever called
                                // it.
                                const TNameKartResult r = ReNameKart(Shop, Protocol);
                                Protocol.Lines.push_back("Проверено позиций: " + std::to_string(r.Examined) +
                                                         " Обработано: " + std::to_string(r.Changed));
                                Protocol.Lines.push_back("Протокол: " + Protocol.File);
                                return true;
                            }});
    // RunOrder 8 against 9 for LABELNAMEINKART puts this step first, although it is registered and
    // listed later. ReNameKart copies Label.FullName into the cards, so with the order reversed
    // the cards would receive the names from before the rebuild.
    RegisterDiagnosticStep({.Name = "FULLNAMEINLABEL",
                            .Page = TDiagnosticPage::Kart,
                            .CheckBox = "chbReNameLabel",
                            .Caption = kNameLabelCaption,
                            .TabOrder = 11,
                            .RunOrder = 8,
                            .ListOrder = 10,
                            .Run = [](TShop& Shop, const TDiagnosticOptions&, TDiagnosticProtocol& Protocol) {
                                const int n = ReNameLabel(Shop, Protocol);
                                Protocol.Lines.push_back("Изменено наименований: " + std::to_string(n));
                                Protocol.Lines.push_back("Протокол: " + Protocol.File);
                                return true;
                            }});
    RegisterDiagnosticStep({.Name = "LASTCENA_P",
                            .Page = TDiagnosticPage::Kart,
                            .CheckBox = "chbReLastCena_P",
                            .Caption = kLastCenaCaption,
                            .TabOrder = 12,
                            .RunOrder = 12,
                            .ListOrder = 11,
                            .ReportsTimeSpan = true,
                            .Run = [](TShop& Shop, const TDiagnosticOptions&, TDiagnosticProtocol& Protocol) {
                                // Counts pairs of item and shop, not items: one item corrected in
                                // two shops adds 2.
                                const int n = ReLastCena_P(Shop, Protocol);
                                Protocol.Lines.push_back("Изменено цен: " + std::to_string(n));
                                Protocol.Lines.push_back("Протокол: " + Protocol.File);
                                return true;
                            }});
}
