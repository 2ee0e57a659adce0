/*
 * Checks the figures kept for customer orders against the documents they come from and repairs
 * them on consent or by option. ReInvoice compares the reserve in the card index with the open
 * order quantities plus further reserves; ReInvoiceDoc compares the shipped and "not actual"
 * totals of orders with their rows and with posted shipments. Both read key-ordered result sets
 * side by side in one forward pass, collect the mismatches, log them and then repair item by item,
 * counting successes and failures. OrderCheckRows does the side-by-side walk, so the ORDER BY
 * clauses of the queries must keep matching the order in which keys are asked for. Details go to
 * the protocol file, a short summary to Protocol.Lines.
 */
#include "documents/OrderReserveCheck.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/LockedState.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopInvoice.h"
#include "documents/ShopDocPost.h"
#include "platform/db/Firebird.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopScreen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kReserveBox = "chbReInvoice";
constexpr const char* kReserveCaption = "Проверка резерва по заказам в картотеке";
constexpr const char* kOrdersBox = "chbReinvoiceDoc";
constexpr const char* kOrdersCaption = "Проверка документов - заказов";
// Shared by the three repair questions, which take the answer 1 as consent and any other as a
// refusal.
constexpr const char* kOrderAskButtons = "!Да(bkOk),Нет(bkClose)";

const std::string& orderStars() {
    static const std::string line(73, '*');
    return line;
}

// Null counts as zero here and in the two helpers below (empty text for a string), because outer
// joins and SUM over no rows deliver nulls that must compare as "nothing there".
double orderNumber(const qx::db::Value& V) { return V.isNull() ? 0.0 : V.asDouble(); }
int64_t orderId(const qx::db::Value& V) { return V.isNull() ? 0 : V.asInt64(); }
std::string orderText(const qx::db::Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }
std::string orderQuantityText(double V) { return qx::db::formatNumber("0.###", V); }

// The reads see what the caller's global transaction has done when one is open.
qx::db::Transaction& orderReadTransaction(TqxSqlConnection& Connection) {
    // The connection is opened on demand, since the transaction ids are read from it in the next
    // statement.
    if (!Connection.Connected()) Connection.Open();
    return Connection.Transaction(Connection.IsGlobalTransaction ? Connection.GlobalTransDesc.TransactionID
                                                                 : Connection.ReadOnlyTransDesc.TransactionID);
}

// A result set ordered by its first column (or first two), walked forward
// beside another list by that key.
class OrderCheckRows {
public:
    // Steps to the first row at once, so End, Key and Row describe a current row from the start.
    // Key and Row may be used only while End is false.
    OrderCheckRows(qx::db::Statement& Query, qx::db::Transaction& Tx) : cursor_(Query.open(Tx)) { end_ = !cursor_.next(); }
    bool End() const { return end_; }
    int64_t Key(size_t At = 0) const { return orderId(cursor_.row()[At]); }
    const std::vector<qx::db::Value>& Row() const { return cursor_.row(); }
    void Next() { end_ = !cursor_.next(); }
    // Skips the rows before Key and tells whether the row there has it.
    bool SeekTo(int64_t Key) {
        while (!end_ && this->Key() < Key) Next();
        // On a miss the cursor stays on the first row with a larger key, which a later call can
        // still match. With rows 3 and 7, SeekTo(5) stops at 7 and answers false, and SeekTo(7)
        // then answers true. The cursor cannot go back, so keys must be asked for in ascending
        // order.
        return !end_ && this->Key() == Key;
    }
    // The pair is compared as a whole, first key before second: a row (4, 9) lies before (5, 1)
    // and is skipped when (5, 1) is sought. The query must therefore be ordered by both columns in
    // this order.
    bool SeekTo(int64_t Key1, int64_t Key2) {
        while (!end_ && (Key(0) < Key1 || (Key(0) == Key1 && Key(1) < Key2))) Next();
        return !end_ && Key(0) == Key1 && Key(1) == Key2;
    }

private:
    qx::db::Cursor cursor_;
    bool end_ = true;
};

// The progress and its three lines, closed when the check ends however it ends.
class OrderCheckProgress {
public:
    explicit OrderCheckProgress(const TShopProgressSetup& Setup)
        : progress_(ShopScreen().Progress(Setup)), lines_(Setup.Lines) {
        // Say writes by index without a check, so the list is kept at exactly three lines here and
        // in SetLines; At must be 0, 1 or 2.
        lines_.resize(3);
    }
    ~OrderCheckProgress() { Close(); }
    TShopProgress& operator*() { return *progress_; }
    TShopProgress* operator->() { return progress_.get(); }
    void Say(size_t At, const std::string& Line) {
        lines_[At] = Line;
        Show();
    }
    void SetLines(std::vector<std::string> Lines) {
        lines_ = std::move(Lines);
        lines_.resize(3);
        Show();
    }
    void Close() {
        // Close may run twice, once by an explicit call and again from the destructor; the flag
        // makes the second one do nothing.
        if (closed_) return;
        closed_ = true;
        progress_->SetLines({});
        progress_->Close();
    }

private:
    void Show() {
        progress_->SetLines(lines_);
        progress_->UpdateText();
    }
    std::unique_ptr<TShopProgress> progress_;
    std::vector<std::string> lines_;
    bool closed_ = false;
};

} // namespace

// ---------------------------------------------------------------------------
// The reserve of the card index

TOrderReserveCheckResult ReInvoice(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
    // Works in four stages: load the goods and sections, walk the three reserve queries of each
    // section beside the goods, look at the mismatches once more, then repair. Found, Corrected,
    // Added and Failed in the result count pairs of item and section, not items.
    TOrderReserveCheckResult result;
    TqxSqlConnection& conn = Shop.Connection();
    // The user is asked only when neither option is set; with either of them the repair goes ahead
    // without a question.
    const bool ask = !Options.AutoCorrect && !Options.Unattended;

    Protocol.File = DiagnosticProtocolFileName(Shop, "ReInvoice_", true);
    AppendBlockToLog(Protocol.File, {orderStars(), "Проверка резерва в картотеке",
                                     " ----------- Начало работы программы - " + NowToStr()});
    OrderCheckProgress progress({.Caption = "Восстановление резерва по заказам",
                            .Msg = "%D из %D ",
                            .ShowTime = true,
                            .StepTimeRefresh = 3,
                            .StepPositionRefresh = 1000,
                            .Lines = {"", "", ""}});

    // Goods items that are not services, and the sections of the goods
    // objects of accounting (a section record once, whatever number of
    // objects its kind serves: the card keeps one reserve per item and
    // section).
    struct Item {
        int64_t Id;
        std::string Code;
    };
    struct Section {
        int64_t Id;
        std::string Name;
    };
    std::vector<Item> goods;
    std::vector<Section> sections;
    {
        qx::db::Transaction& tx = orderReadTransaction(conn);
        // The order by Label.Id is essential: the per-section queries are ordered by IdLabel and
        // are walked forward beside this list. An item without a category counts as goods, since
        // COALESCE turns its missing IsService into 0.
        qx::db::Statement g(conn.Attachment(), "SELECT Label.Id, Label.Code FROM Label\n"
                                               "LEFT OUTER JOIN LabelCategory ON LabelCategory.Id = Label.IdCategory\n"
                                               "WHERE COALESCE(LabelCategory.IsService, 0) = 0\nORDER BY Label.Id");
        for (qx::db::Cursor c = g.open(tx); c.next();) goods.push_back({orderId(c.row()[0]), orderText(c.row()[1])});
        qx::db::Statement s(conn.Attachment(), "SELECT DISTINCT CommonSpr.Id, CommonSpr.Name FROM Type_oper, CommonSpr\n"
                                               "WHERE Type_oper.Has_Row >= 1 AND Type_oper.Type_spr = CommonSpr.Id_Type\n"
                                               "ORDER BY CommonSpr.Id");
        for (qx::db::Cursor c = s.open(tx); c.next();) sections.push_back({orderId(c.row()[0]), orderText(c.row()[1])});
    }
    // The number of steps is items times sections, cut to the largest int before the cast: 50000
    // items in 50000 sections would give 2500000000, more than the 2147483647 an int holds.
    progress->SetMaxValue(static_cast<int>(std::min<size_t>(goods.size() * sections.size(), 0x7fffffff)));
    progress->SetPosition(0);

    // The open quantities of the posted reserving orders that give from the
    // section, as posting keeps them in the card; the card's reserve; the
    // further reserves.
    qx::db::Statement ordersQuery(conn.Attachment(),
                                  "SELECT Doc.IdLabel, SUM(Doc.Kol - Doc.KolInvoiceOut - Doc.KolNoActual) AS K\n"
                                  "FROM Doc\n"
                                  "LEFT OUTER JOIN Main ON Main.Id = Doc.IdDoc\n"
                                  "LEFT OUTER JOIN Moves ON Moves.Id = Main.IdMoves\n"
                                  "WHERE Main.IdSpr2 = :IdSection AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 1\n"
                                  "AND Moves.TypeMove = '-' AND Moves.DoReserveInInvoice = 1\n"
                                  "AND Doc.Kol - Doc.KolInvoiceOut - Doc.KolNoActual > 0\n"
                                  "GROUP BY Doc.IdLabel\nORDER BY Doc.IdLabel");
    qx::db::Statement cardQuery(conn.Attachment(), "SELECT Kart.IdLabel, Kart.KolInvoice FROM Kart\n"
                                                   "WHERE Kart.IdSection = :IdSection\nORDER BY Kart.IdLabel");
    qx::db::Statement furtherQuery(conn.Attachment(), "SELECT IdLabel, SUM(Quantity) AS Q FROM KARTRESERVES\n"
                                                      "WHERE IdSection = :IdSection\nGROUP BY IdLabel\nORDER BY IdLabel");
    // Carries the ids for the repair, the item code for the messages and the finished protocol
    // line, so the figures of the first pass can be printed later without reading them again.
    struct Error {
        int IdLabel, IdSection;
        std::string Code, Line;
    };
    std::vector<Error> errors;
    int position = 0;
    for (const Section& section : sections) {
        ++result.Sections;
        progress.SetLines({"Открытие запроса: Резерв на складе " + section.Name, "", ""});
        // The three statements are prepared once and opened anew for each section with its id. The
        // fresh cursors start at the lowest item, which lets the goods list be walked from its
        // beginning again.
        for (qx::db::Statement* q : {&ordersQuery, &cardQuery, &furtherQuery}) q->set("IdSection", qx::db::Value(section.Id));
        qx::db::Transaction& tx = orderReadTransaction(conn);
        OrderCheckRows orders(ordersQuery, tx);
        progress.Say(1, "Открытие запроса: Картотека " + section.Name);
        OrderCheckRows card(cardQuery, tx);
        OrderCheckRows further(furtherQuery, tx);
        // With nothing in any of the three sets, every item would compare 0 with 0. The section is
        // skipped, but the position still moves on by the whole goods count to stay in step with
        // the maximum.
        if (orders.End() && card.End() && further.End()) {
            position += static_cast<int>(goods.size());
            progress->SetPosition(position);
            continue;
        }
        progress.Say(2, "Проверка количества зарезервировано: " + section.Name);
        for (const Item& item : goods) {
            progress->SetPosition(++position);
            // One pass serves the whole section, as goods and cursors rise together. A row whose
            // item is not in the goods list, such as a service, is stepped over by a later SeekTo
            // or left behind at the end, and is not reported.
            const bool hasCard = card.SeekTo(item.Id);
            // An item without a card has reserve 0, so it is a mismatch only when orders or
            // further reserves hold something for it.
            const double r = hasCard ? RoundToDigits(3, orderNumber(card.Row()[1])) : 0.0;
            const double e = further.SeekTo(item.Id) ? RoundToDigits(3, orderNumber(further.Row()[1])) : 0.0;
            const double o = orders.SeekTo(item.Id) ? RoundToDigits(3, orderNumber(orders.Row()[1])) : 0.0;
            // The sum is rounded once more because adding two rounded doubles brings back binary
            // noise: 1.1 + 2.2 is not equal to 3.3 until it is rounded. For example, orders 4 and
            // further reserves 1.5 agree with a card reserve of 5.5.
            if (RoundToDigits(3, o + e) == r) continue;
            // The protocol line shows the card's reserve and the orders' quantity; the further
            // reserves take part in the comparison but have no column. The paddings of 15, 12, 20
            // and 20 must match those of the heading written before the list.
            errors.push_back({static_cast<int>(item.Id), static_cast<int>(section.Id), item.Code,
                              PadLeftStr(item.Code, 15, " ") + " " + PadRightStr(std::to_string(section.Id), 12, " ") +
                                  " " + PadLeftStr(orderQuantityText(r), 20, " ") + " " +
                                  PadLeftStr(orderQuantityText(o), 20, " ")});
        }
    }

    // A second look, one item at a time, drops what agrees by now.
    if (!Options.AutoCorrect && !errors.empty()) {
        progress.SetLines({"Дополнительная проверка", "", ""});
        // The list is far shorter than the items-times-sections walk, so the position is refreshed
        // every 10 steps instead of every 1000.
        progress->SetStepPositionRefresh(10);
        progress->SetMaxValue(static_cast<int>(errors.size()));
        TShopInvoice& invoices = Shop.Service<TShopInvoice>();
        TShopKart& kart = Shop.Service<TShopKart>();
        // Walks from the end so that an erase moves only entries already looked at. The test
        // before the decrement ends the loop at 0 without wrapping the unsigned index: three
        // errors are visited as 2, 1, 0.
        for (size_t n = errors.size(); n-- > 0;) {
            progress->SetPosition(static_cast<int>(errors.size() - n));
            // The reference points into the vector and is invalid after the erase below, so it
            // must not be used past that statement.
            const Error& e = errors[n];
            if (RoundToDigits(3, kart.GetKartField(e.IdLabel, e.IdSection, "KolInvoice")) ==
                invoices.GetOrderReserve(e.IdLabel, e.IdSection))
                errors.erase(errors.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    // Counted after the second look, so mismatches that have settled meanwhile are left out. With
    // AutoCorrect there is no second look and the figure is that of the first pass.
    result.Found = static_cast<int>(errors.size());

    if (!errors.empty()) {
        std::vector<std::string> lines = {"Найдены ошибки: ", PadCenterStr("Код ТМЦ", 15, " ") + " " +
                                                                PadCenterStr("Склад/секция", 12, " ") + " " +
                                                                PadCenterStr("Резерв в картотеке", 20, " ") + " " +
                                                                PadCenterStr("Резерв по документам", 20, " ")};
        for (const Error& e : errors) lines.push_back(e.Line);
        AppendBlockToLog(Protocol.File, lines);
        // The list is already in the protocol file at this point, so it is kept even when the user
        // declines the repair.
        const bool repair = !ask || AnyDialog("Проверка резерва в картотеке",
                                              "Найдено " + std::to_string(errors.size()) + " ошибок. Исправлять ?",
                                              kOrderAskButtons) == 1;
        if (repair) {
            progress.SetLines({"Исправление ошибок", "", ""});
            progress->SetMaxValue(static_cast<int>(errors.size()));
            TShopInvoice& invoices = Shop.Service<TShopInvoice>();
            int done = 0;
            for (const Error& e : errors) {
                progress->SetPosition(++done);
                // A reserve of an item the section has no card for makes the
                // card; the protocol says so, as it changes more than a number.
                bool added = false;
                if (invoices.SetKartReserve(e.IdLabel, e.IdSection, &added)) {
                    ++result.Corrected;
                    if (added) {
                        ++result.Added;
                        // The reserve is asked for again after the change, so the protocol names
                        // the quantity now computed for the pair and not the one from the first
                        // pass.
                        AppendToLog(Protocol.File, "Добавлена запись картотеки: ТМЦ " + e.Code + ", склад/секция " +
                                                       std::to_string(e.IdSection) + ", резерв " +
                                                       orderQuantityText(invoices.GetOrderReserve(e.IdLabel, e.IdSection)));
                    }
                    continue;
                }
                // A failure does not end the loop: the remaining pairs are still tried, and each
                // one counts either as Corrected or as Failed.
                ++result.Failed;
                const std::string text = "Ошибка при попытке обновить резерв в картотеке";
                AppendToLog(Protocol.File, text + ": ТМЦ " + e.Code + ", склад/секция " + std::to_string(e.IdSection) +
                                               (invoices.LastError.empty() ? std::string() : ": " + invoices.LastError));
                Protocol.Lines.push_back(text + ": IdLabel = " + std::to_string(e.IdLabel) +
                                         ", IdSection = " + std::to_string(e.IdSection));
                // An unattended run has nobody to close a message box, so there the failure is
                // left to the protocol alone.
                if (!Options.Unattended) ShowInfo(text);
            }
        }
    }
    AppendBlockToLog(Protocol.File, {"Закончена проверка резерва в картотеке. ",
                                     " ------------------- Окончание работы программы - " + NowToStr(),
                                     "Обнаружено ошибок: " + std::to_string(result.Found), orderStars()});
    Protocol.Lines.push_back("Обнаружено ошибок: " + std::to_string(result.Found));
    Protocol.Lines.push_back("Протокол: " + Protocol.File);
    return result;
}

// ---------------------------------------------------------------------------
// The order documents

TOrderDocsCheckResult ReInvoiceDoc(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
    // Makes two checks in one walk over the order rows, shipped quantities with their sum and "not
    // actual" quantities, and then repairs them one after the other. An order can be in both error
    // lists, and each list has its own question, so one repair can be declined and the other
    // accepted.
    TOrderDocsCheckResult result;
    TqxSqlConnection& conn = Shop.Connection();
    const bool ask = !Options.AutoCorrect && !Options.Unattended;
    const std::string shippedCheck = "Проверка количества отгружено по заказам";

    Protocol.File = DiagnosticProtocolFileName(Shop, "ReInvoiceDoc_", false);
    AppendBlockToLog(Protocol.File, {orderStars(), "Проверка документов заказов",
                                     " ----------- Начало работы программы - " + NowToStr(), shippedCheck});
    OrderCheckProgress progress({.Caption = "Проверка документов заказов",
                            .Msg = "%D из %D ",
                            .ShowTime = true,
                            .StepTimeRefresh = 3,
                            .StepPositionRefresh = 100,
                            .Lines = {shippedCheck, "", ""}});

    // What posted documents shipped against each order row: a link row's
    // count where there is one, else the row's own quantity.
    progress.Say(0, "Открытие запроса: Отгрузка по заказам");
    // The grouping gives one row per order row, in the key order that SeekTo needs later. Although
    // Main is joined by an outer join, the condition on its Status drops rows without a posted
    // document. The "+0" makes the column an expression, which keeps Firebird from using an index
    // on it.
    qx::db::Statement shippedQuery(conn.Attachment(),
                                   "SELECT Doc.IdDocInvoice, Doc.IdRowInvoice,\n"
                                   "  SUM(COALESCE(DocInvoice.Kol, Doc.Kol)) AS K\n"
                                   "FROM Doc\n"
                                   "LEFT OUTER JOIN Main ON Main.Id = Doc.IdDoc\n"
                                   "LEFT OUTER JOIN DocInvoice ON DocInvoice.IdRow = Doc.Id\n"
                                   "WHERE Doc.IdDocInvoice >= 1 AND Doc.IdRowInvoice >= 1 AND Main.Status+0 > 0\n"
                                   "GROUP BY Doc.IdDocInvoice, Doc.IdRowInvoice\n"
                                   "ORDER BY Doc.IdDocInvoice, Doc.IdRowInvoice");
    progress.Say(1, "Открытие запроса: Документы - заказы");
    // An order without rows still has its header checked.
    const std::string ordersFrom = "FROM Main\n"
                                   "INNER JOIN Moves ON Moves.Id = Main.IdMoves\n"
                                   "LEFT OUTER JOIN Doc ON Doc.IdDoc = Main.Id\n"
                                   "WHERE Moves.IsInvoice = 1 AND Main.IsInvoice+0 = 1 AND Main.Status+0 > 0\n";
    // Counts over the same FROM and WHERE text as the walk below, so the maximum matches the rows
    // to come. An order without rows counts as one, since the outer join still yields a row for
    // its header.
    const int total = static_cast<int>(
        SelectOneValue(Shop.DatabaseName(), "SELECT COUNT(*) " + ordersFrom).asIntOr(0));
    // The columns are read by position below: 0 the order, 1 the row, 2 to 5 the row's quantity,
    // sum, shipped and "not actual" quantities, 6 to 8 the header's shipped and "not actual"
    // quantities and shipped sum. A change to the list must be carried over to those indexes.
    qx::db::Statement ordersQuery(conn.Attachment(),
                                  "SELECT Main.Id, Doc.Id AS IdRow, Doc.Kol, Doc.Summa, Doc.KolInvoiceOut, "
                                  "Doc.KolNoActual,\n  Main.KolInvoiceOut AS MainKolInvoiceOut, Main.KolNoActual AS "
                                  "MainKolNoActual, Main.SummaInvoiceOut\n" +
                                      ordersFrom + "ORDER BY Main.Id, Doc.Id");
    progress->SetMaxValue(total);
    progress->SetPosition(0);

    std::vector<int> shippedErrors, noActualErrors;
    {
        qx::db::Transaction& tx = orderReadTransaction(conn);
        OrderCheckRows shipped(shippedQuery, tx);
        qx::db::Cursor rows = ordersQuery.open(tx);
        // Zero stands for "no order yet", which lets finish be called before the first order and
        // after an empty result without reporting anything.
        int64_t current = 0;
        double headerShipped = 0, headerNoActual = 0, headerSum = 0;
        double shippedTotal = 0, noActualTotal = 0;
        Currency shippedSum;
        bool shippedWrong = false;
        // Closes the order whose rows have just ended by comparing the totals gathered from them
        // with its header. It relies on current and the header values still being those of that
        // order, so it must run before they are replaced. A row mismatch found earlier is kept in
        // shippedWrong, so the order is listed once however many of its rows differ.
        auto finish = [&] {
            if (current == 0) return;
            if (RoundToDigits(5, shippedTotal) != RoundToDigits(5, headerShipped) ||
                RoundMoney(shippedSum) != RoundMoney(headerSum))
                shippedWrong = true;
            if (shippedWrong) shippedErrors.push_back(static_cast<int>(current));
            if (RoundToDigits(5, noActualTotal) != RoundToDigits(5, headerNoActual))
                noActualErrors.push_back(static_cast<int>(current));
        };
        while (rows.next()) {
            const std::vector<qx::db::Value>& r = rows.row();
            progress->SetPosition(++result.Rows);
            const int64_t id = orderId(r[0]);
            // The query is ordered by order id, so a change of id means that the rows of the
            // previous order are complete.
            if (id != current) {
                finish();
                current = id;
                headerShipped = orderNumber(r[6]);
                headerNoActual = orderNumber(r[7]);
                headerSum = orderNumber(r[8]);
                shippedTotal = noActualTotal = 0;
                shippedSum = Currency();
                shippedWrong = false;
            }
            // An order without rows keeps its totals at zero, so finish reports it when its header
            // still holds a shipped or "not actual" figure.
            if (r[1].isNull()) continue;
            // A row nothing was shipped against has no entry in the shipped set and counts as 0.
            // Null row quantities read as 0 too, so the two agree.
            const double s = shipped.SeekTo(id, orderId(r[1])) ? orderNumber(shipped.Row()[2]) : 0.0;
            if (RoundToDigits(5, s) != RoundToDigits(5, orderNumber(r[4]))) shippedWrong = true;
            shippedTotal += s;
            noActualTotal += orderNumber(r[5]);
            const double kol = orderNumber(r[2]);
            // The shipped part of the row's sum goes by quantity: for 10 pieces at a row sum of
            // 250 with 4 shipped it is 4 * 250 / 10 = 100. Each row is rounded before it is added,
            // so the header is compared with a total of rounded amounts. A row with no positive
            // quantity adds nothing, which also avoids a division by zero.
            if (kol > 0) shippedSum = shippedSum + RoundMoney(s * orderNumber(r[3]) / kol);
        }
        // No change of id follows the last order, so it is closed here.
        finish();
    }

    TShopInvoice& invoices = Shop.Service<TShopInvoice>();
    // A second look, one order at a time, drops what agrees by now.
    if (!Options.AutoCorrect && !shippedErrors.empty()) {
        progress.SetLines({"Дополнительная проверка", "", ""});
        progress->SetStepPositionRefresh(10);
        progress->SetMaxValue(static_cast<int>(shippedErrors.size()));
        for (size_t n = shippedErrors.size(); n-- > 0;) {
            progress->SetPosition(static_cast<int>(shippedErrors.size() - n));
            // With false as the second argument the call serves as a check, and a true answer
            // drops the order from the list; the repair below calls the same method with true.
            // Going backwards keeps the indexes still to come valid after an erase.
            if (invoices.RecalcShipped(shippedErrors[n], false))
                shippedErrors.erase(shippedErrors.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    result.ShippedFound = static_cast<int>(shippedErrors.size());
    // This list gets no second look, so the count is that of the first pass, whereas the shipped
    // count above leaves out orders that agreed on the second look.
    result.NoActualFound = static_cast<int>(noActualErrors.size());
    Protocol.Lines.push_back(shippedCheck + ": документов с ошибками " + std::to_string(result.ShippedFound));

    if (shippedErrors.empty()) {
        AppendToLog(Protocol.File, "Ошибок нет ");
    } else {
        std::vector<std::string> lines = {"Найдены ошибки: ", "Id Документа"};
        for (int id : shippedErrors) lines.push_back(std::to_string(id));
        AppendBlockToLog(Protocol.File, lines);
        const bool repair = !ask || AnyDialog(shippedCheck,
                                              "Найдено " + std::to_string(shippedErrors.size()) +
                                                  " документов с ошибками. Исправлять ?",
                                              kOrderAskButtons) == 1;
        if (repair) {
            progress.SetLines({"Исправление ошибок", "", ""});
            progress->SetStepPositionRefresh(100);
            progress->SetMaxValue(static_cast<int>(shippedErrors.size()));
            for (size_t n = shippedErrors.size(); n-- > 0;) {
                progress->SetPosition(static_cast<int>(shippedErrors.size() - n));
                const int id = shippedErrors[n];
                // The rows and the header of one order go together, in the
                // repair's own transaction.
                if (invoices.RecalcShipped(id, true)) {
                    ++result.Corrected;
                    continue;
                }
                // The order is recorded in both the protocol file and the summary, and the loop
                // goes on to the next one.
                ++result.Failed;
                const std::string text = "Ошибка при обновлении количества отгружено по заказу";
                AppendToLog(Protocol.File, text + ": Id = " + std::to_string(id));
                Protocol.Lines.push_back(text + ": Id = " + std::to_string(id));
                if (!Options.Unattended) ShowInfo(text);
            }
        }
    }

    const std::string noActualCheck = "Проверка количества \"не актуально\" в заказах";
    AppendToLog(Protocol.File, "Проверка количества \"не актуально\" в заказах.");
    Protocol.Lines.push_back(noActualCheck + ": документов с ошибками " + std::to_string(result.NoActualFound));
    if (noActualErrors.empty()) {
        AppendToLog(Protocol.File, "Ошибок нет ");
    } else {
        std::vector<std::string> lines = {"Найдено " + std::to_string(noActualErrors.size()) + " документов с ошибками",
                                          "Id Документа"};
        for (int id : noActualErrors) lines.push_back(std::to_string(id));
        AppendBlockToLog(Protocol.File, lines);
        const bool repair = !ask || AnyDialog(noActualCheck,
                                              "Найдено " + std::to_string(noActualErrors.size()) +
                                                  " документов с ошибками. Исправлять ?",
                                              kOrderAskButtons) == 1;
        if (repair) {
            progress.SetLines({"Исправление ошибок", "", ""});
            progress->SetStepPositionRefresh(10);
            progress->SetMaxValue(static_cast<int>(noActualErrors.size()));
            for (size_t n = noActualErrors.size(); n-- > 0;) {
                progress->SetPosition(static_cast<int>(noActualErrors.size() - n));
                const int id = noActualErrors[n];
                // The try block covers a single order, so an error at any step, the commit
                // included, is logged for that order and the others are still repaired.
                try {
                    // The order's row is held before its rows are summed, as
                    // its closing and reopening hold it to change them.
                    OwnGlobalTransaction tx(conn);
                    RequireLockedState(conn, DocStatusRow(id));
                    // The total is read again once the row is held, because the orders may have
                    // changed since the first pass. For an order without rows SUM gives null,
                    // which becomes 0.
                    const double sum = orderNumber(SelectOneValue(
                        Shop.DatabaseName(), "SELECT SUM(KolNoActual) FROM Doc WHERE IdDoc = :IdDoc",
                        {{"IdDoc", qx::db::Value(id)}}));
                    // Written with the same 5 digits the check compares with, so a repaired order
                    // does not show up again through rounding alone.
                    ExecStatement(Shop.DatabaseName(), "UPDATE Main SET KolNoActual = :KolNoActual WHERE Id = :Id",
                                  {{"KolNoActual", qx::db::Value(RoundToDigits(5, sum))}, {"Id", qx::db::Value(id)}});
                    tx.commit();
                    // Counted after the commit, so an order whose commit fails goes to Failed and
                    // not to both counts.
                    ++result.Corrected;
                } catch (const std::exception& e) {
                    ++result.Failed;
                    const std::string text = "Ошибка при обновлении количества \"не актуально\" по заказу";
                    const std::string reason = TranslateDbError(e.what());
                    AppendBlockToLog(Protocol.File, {text + ": Id = " + std::to_string(id), reason});
                    Protocol.Lines.push_back(text + ": Id = " + std::to_string(id) + ": " + reason);
                    if (!Options.Unattended) ShowError(text + "\r" + reason);
                }
            }
        }
    }

    // Closed here so that the progress is gone before the final protocol entries; the destructor
    // then finds nothing left to do.
    progress.Close();
    AppendBlockToLog(Protocol.File, {"Закончена проверка документов заказов. ",
                                     " ------------------- Окончание работы программы - " + NowToStr(), orderStars()});
    Protocol.Lines.push_back("Протокол: " + Protocol.File);
    return result;
}

void RegisterOrderDiagnosticSteps() {
    RegisterDiagnosticStep({.Name = "INVOICE",
                            .Page = TDiagnosticPage::Invoice,
                            .CheckBox = kReserveBox,
                            .Caption = kReserveCaption,
                            .TabOrder = 14,
                            .RunOrder = 14,
                            .ListOrder = 14,
                            .UsesAutoCorrect = true,
                            .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
                                // The step succeeds when no repair failed. Errors that were found
                                // but left alone because the user declined do not make it false;
                                // they appear in the protocol.
                                return ReInvoice(Shop, Options, Protocol).Failed == 0;
                            }});
    // Comes after INVOICE by TabOrder but has the lower RunOrder, 13 against 14. The order matters
    // because the reserve check sums Doc.KolInvoiceOut, the row figure that this step compares
    // with the shipments.
    RegisterDiagnosticStep({.Name = "INVOICEDOC",
                            .Page = TDiagnosticPage::Invoice,
                            .CheckBox = kOrdersBox,
                            .Caption = kOrdersCaption,
                            .TabOrder = 15,
                            .RunOrder = 13,
                            .ListOrder = 13,
                            .UsesAutoCorrect = true,
                            .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
                                return ReInvoiceDoc(Shop, Options, Protocol).Failed == 0;
                            }});
}
