// The stock check of the parallel card index: the current batch stock of
// every storage key and card against its opening quantity and the batch rows
// of posted documents, with a protocol file and the correction.

#include "stock/ShopKartByBatch.h"

#include "core/data/FileUtils.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/FieldReaders.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr const char* kCheckCaption = "Проверка текущих остатков по партиям в картотеке (если применяется партионный учет)";

// Rounding to thousandths lets quantities be compared with ==. For example 0.1 + 0.2 gives
// 0.30000000000000004, which becomes 300 after scaling and rounding and then exactly the double
// 0.3.
double checkRound3(double V) { return std::round(V * 1000.0) / 1000.0; }

// The rows outlive the query object, so callers can hold several results side by side, as the walk
// in CheckKolTek does.
TSelectedRows checkRows(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

// The rows of one side of posted documents that a storage key receives
// (Side "1") or gives (Side "2"): the side keeps stock and its key is the
// key asked. Grouped by card when ByCard, else for one card.
std::string sideSumSql(int Scheme, const char* Side, bool ByCard) {
    // The side number becomes part of the column names, so "1" reads IdType1 and IdSpr1 and "2"
    // reads IdType2 and IdSpr2. It is pasted into the SQL and must stay one of these two
    // constants; the key values go in as parameters.
    const std::string s = Side;
    std::string sql = std::string(ByCard ? "SELECT DocByBatch.IdLabelByBatch, SUM(DocByBatch.Kol) AS K\n"
                                         : "SELECT SUM(DocByBatch.Kol) AS K\n") +
                      "\tFROM Main JOIN DocByBatch ON Main.Id = DocByBatch.IdDoc\n"
                      "\tJOIN Type_oper t ON t.Id = Main.IdType" + s + " AND t.Has_Row = 1\n"
                      "\tWHERE Main.Status+0 > 0 AND Main.IsInvoice+0 = 0\n"
                      "\tAND DocByBatch.IdSection = :IdSection AND DocByBatch.IdShop = :IdShop\n";
    // Scheme 1 also requires the side's own object to be the section asked. A row with IdSection 7
    // in a document with IdSpr1 7 and IdSpr2 9 counts as received by section 7 but not as given by
    // it. A type without a shop counts as shop 0.
    if (Scheme == 1) sql += "\tAND Main.IdSpr" + s + " = :IdSection AND COALESCE(t.IdShop, 0) = :IdShop\n";
    // Scheme 2 compares just the shop of the side's type. Scheme 0 adds neither condition and
    // relies on the key stored in the batch rows.
    if (Scheme == 2) sql += "\tAND COALESCE(t.IdShop, 0) = :IdShop\n";
    // The order by card id is required by CheckKolTek, which reads this result forward alongside
    // the card list.
    if (ByCard) return sql + "\tGROUP BY DocByBatch.IdLabelByBatch\n\tORDER BY DocByBatch.IdLabelByBatch";
    // The single-card form also asks for the item, so CalcKolTek counts only batch rows that agree
    // on both card and item.
    return sql + "\tAND DocByBatch.IdLabelByBatch = :IdLabelByBatch AND DocByBatch.IdLabel = :IdLabel";
}

} // namespace

// Lists the storage keys that CheckKolTek walks. Scheme 0 has one default key for all stock,
// scheme 1 one for each pairing below, and other schemes give an empty list, so no card is walked.
std::vector<TBatchKey> TShopKartByBatch::CheckKeys() {
    switch (KartByBatchScheme) {
    case 0: return {TBatchKey{}};
    case 1: {
        std::vector<TBatchKey> keys;
        // Each stock-keeping type is paired with the directory entries of its kind: the entry's id
        // becomes the section and the type's IdShop the shop.
        const TSelectedRows r = checkRows(connection(),
                                          "SELECT CommonSpr.Id, Type_oper.IdShop FROM Type_oper, CommonSpr\n"
                                          "WHERE Type_oper.Has_Row = 1 AND Type_oper.Type_spr = CommonSpr.Id_Type\n"
                                          "ORDER BY CommonSpr.Id ",
                                          {});
        for (size_t i = 0; i < r.Rows.size(); ++i)
            keys.push_back({qx::db::intOf(r.Field(i, "Id")), qx::db::intOf(r.Field(i, "IdShop"))});
        return keys;
    }
    default: return {};
    }
}

// The expected stock is the opening quantity plus receipts minus issues: Kol0 10, received 5 and
// given 3 make 12. The result is not rounded; callers comparing to thousandths apply checkRound3
// themselves.
double TShopKartByBatch::CalcKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch) {
    const TSqlParamValues p{{"IdSection", qx::db::Value(IdSection)},
                            {"IdShop", qx::db::Value(IdShop)},
                            {"IdLabel", qx::db::Value(IdLabel)},
                            {"IdLabelByBatch", qx::db::Value(IdLabelByBatch)}};
    const qx::db::Value kol0 = SelectOneValue(DatabaseName,
                                              "SELECT Kol0 FROM KartByBatch WHERE IdLabelByBatch = :IdLabelByBatch AND "
                                              "IdLabel = :IdLabel AND IdSection = :IdSection AND IdShop = :IdShop",
                                              p);
    const qx::db::Value in = SelectOneValue(DatabaseName, sideSumSql(KartByBatchScheme, "1", false), p);
    const qx::db::Value out = SelectOneValue(DatabaseName, sideSumSql(KartByBatchScheme, "2", false), p);
    // A missing stock row and a sum over no documents both arrive as NULL and count as zero, so a
    // card that never moved comes out at its opening quantity.
    auto num = [](const qx::db::Value& v) { return v.isNull() ? 0.0 : v.asNumber(); };
    return num(kol0) + num(in) - num(out);
}

// The result means different things by mode. Without Fix it tells whether stored and calculated
// stock agree; with Fix it tells whether the repair went through, so it is true even when the
// quantity had to be changed.
bool TShopKartByBatch::CheckBatchKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, double& Calculated,
                                        bool Fix) {
    if (Fix) {
        bool changed = false;
        return RepairBatchKolTek(IdShop, IdSection, IdLabel, IdLabelByBatch, Calculated, changed);
    }
    const double current = GetKolTek(IdShop, IdSection, IdLabel, IdLabelByBatch);
    Calculated = CalcKolTek(IdShop, IdSection, IdLabel, IdLabelByBatch);
    return Calculated == current;
}

// Changed tells a real correction from a row that was already right, and it counts only together
// with a true result. On an exception the text is left in LastError and false is returned.
bool TShopKartByBatch::RepairBatchKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch,
                                         double& Calculated, bool& Changed) {
    Changed = false;
    // Held first, as a posting holds it: read apart, a posting committed
    // between the count and the read of the row would be added to the row a
    // second time or taken off it.
    try {
        OwnGlobalTransaction tx(connection());
        // Adding zero leaves the quantity alone but takes hold of the row before anything is
        // counted, so this call has to stay ahead of the two reads below.
        if (!AddKolTek(IdShop, IdSection, IdLabel, IdLabelByBatch, 0)) return false;
        Calculated = checkRound3(CalcKolTek(IdShop, IdSection, IdLabel, IdLabelByBatch));
        const double current = checkRound3(GetKolTek(IdShop, IdSection, IdLabel, IdLabelByBatch));
        if (Calculated != current) {
            // The correction is written as a difference, not as a new value: with 12 calculated
            // and 9.5 stored, 2.5 is added. A stored quantity that is too high gives a negative
            // difference.
            if (!AddKolTek(IdShop, IdSection, IdLabel, IdLabelByBatch, Calculated - current)) return false;
            Changed = true;
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// Goes through the stock rows of one item under one key and stops at the first that disagrees or,
// with Fix, cannot be repaired. Each repair commits on its own, so those before the stop remain.
// An item without stock rows passes.
bool TShopKartByBatch::CheckLabelKolTek(int IdShop, int IdSection, int IdLabel, bool Fix) {
    const TSelectedRows r = checkRows(connection(),
                                      "SELECT IdLabelByBatch FROM KartByBatch\n"
                                      "WHERE IdLabel = :IdLabel AND IdSection = :IdSection AND IdShop = :IdShop",
                                      {{"IdLabel", qx::db::Value(IdLabel)},
                                       {"IdSection", qx::db::Value(IdSection)},
                                       {"IdShop", qx::db::Value(IdShop)}});
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        double calculated = 0;
        if (!CheckBatchKolTek(IdShop, IdSection, IdLabel, qx::db::intOf(r.Field(i, "IdLabelByBatch")), calculated, Fix))
            return false;
    }
    return true;
}

// Works in three stages: a bulk comparison that collects differences, a recheck of these when
// others may be posting, and the correction. Interactive decides whether there are a progress
// window and a question. Exclusive makes the run rely on the bulk figures without recounting them.
// ProtocolFile returns the name of the file written.
TShopKartByBatch::TCheckResult TShopKartByBatch::CheckKolTek(bool Interactive, std::string& ProtocolFile,
                                                             bool Exclusive) {
    TCheckResult result;
    TShop* s = shop();
    TqxSqlConnection& conn = connection();
    const TDateTime start = TDateTime::now();
    // Without a shop the protocol gets a time-stamped name of its own.
    ProtocolFile = s ? s->Service<TShopKart>().ProtocolFileName() : NowFileStamp() + ".prt";
    const std::string stars(73, '*');
    std::unique_ptr<TProgressForm> progress;
    if (Interactive) {
        progress = std::make_unique<TProgressForm>();
        progress->Caption = "Проверка текущих остатков параллельной картотеки";
        progress->Msg = "Обработано %D позиций из %D ";
        progress->ShowTime = false;
        progress->StepTimeRefresh = 3;
        progress->SetStepPositionRefresh(1000);
        progress->SetLines({"Подготовка запросов"});
        progress->Show();
    }
    // Does nothing in an unattended run, where no progress window exists, so the stages below can
    // announce themselves without checking.
    auto say = [&](const std::string& Line) {
        if (!progress) return;
        progress->SetLines({Line});
        progress->UpdateText();
    };
    AppendBlockToLog(ProtocolFile, {stars, "Проверка текущих остатков в паралельной картотеке",
                                    " ----------- Начало работы программы - " + NowToStr()});
    // Without stock-keeping objects there is nothing to count against.
    const TSelectedRows keepers = checkRows(conn, "SELECT Id FROM Type_oper WHERE Has_Row = 1", {});
    if (keepers.Empty()) {
        const std::string text = "Нет объектов учета с картотекой, проверять нечего";
        AppendToLog(ProtocolFile, text);
        if (Interactive) {
            // An interactive run always has the progress window by now, which is why it is used
            // here without a test.
            progress->Close();
            ShowInfo(text);
        }
        return result;
    }
    const std::vector<TBatchKey> keys = CheckKeys();
    say("Открытие запросов: Справочник партий");
    const TSelectedRows cards = checkRows(conn,
                                          "SELECT LabelByBatch.Id, LabelByBatch.IdLabel, Label.Code AS Label_Code\n"
                                          "FROM LabelByBatch\tLEFT OUTER JOIN Label ON Label.Id = LabelByBatch.IdLabel\n"
                                          "ORDER BY LabelByBatch.Id",
                                          {});
    const size_t cardCount = cards.Rows.size();
    // One step is one card under one key, so 3 keys and 2000 cards make 6000 steps.
    if (progress) progress->SetMaxValue(static_cast<int>(keys.size() * cardCount));
    // Sorted by card id for the forward pass below; without the order, rows would be skipped and
    // false differences reported.
    const std::string stockSql = "SELECT IdLabelByBatch, Kol0, KolTek FROM KartByBatch\n"
                                 "WHERE IdSection = :IdSection and IdShop = :IdShop\n"
                                 "ORDER BY IdLabelByBatch";
    const std::string inSql = sideSumSql(KartByBatchScheme, "1", true);
    const std::string outSql = sideSumSql(KartByBatchScheme, "2", true);
    int position = 0;
    for (const TBatchKey& key : keys) {
        const TSqlParamValues p{{"IdSection", qx::db::Value(key.IdSection)}, {"IdShop", qx::db::Value(key.IdShop)}};
        // The queries run per warehouse key; the first key's openings are
        // announced, the walk over the cards after them.
        const bool first = &key == &keys.front();
        std::string section;
        // The section name serves only the progress texts, so an unattended run saves this query.
        if (progress) {
            const TSelectedRows name =
                checkRows(conn, "SELECT Name FROM CommonSpr WHERE Id = :IdSection", {{"IdSection", qx::db::Value(key.IdSection)}});
            section = name.Empty() || name.Field(0, "Name").isNull() ? std::string() : Trim(name.Field(0, "Name").asString());
        }
        if (first) say("Открытие запросов: Параллельная картотека");
        else say("Открытие запроса: Картотека " + section);
        const TSelectedRows stock = checkRows(conn, stockSql, p);
        say(first ? std::string("Открытие запросов: Приход") : "Открытие запроса: Приход на склад " + section);
        const TSelectedRows in = checkRows(conn, inSql, p);
        say(first ? std::string("Открытие запросов: Расход") : "Открытие запроса: Расход со склада " + section);
        const TSelectedRows out = checkRows(conn, outSql, p);
        if (first) say("Обработка паралельной картотеки");
        say("Проверка текущих остатков: " + section);
        result.Positions += static_cast<int>(cardCount);
        // With no stock rows and no movements, every card would compare zero with zero. The walk
        // is skipped, but the position still moves on by all the cards so that the bar can reach
        // its end.
        if (in.Empty() && out.Empty() && stock.Empty()) {
            position += static_cast<int>(cardCount);
            if (progress) progress->SetPosition(position);
            continue;
        }
        // One forward pass: the cards in id order, each result set moved on
        // while it stands below the card.
        size_t i = 0, o = 0, k = 0;
        for (size_t c = 0; c < cardCount; ++c) {
            if (progress) progress->SetPosition(++position);
            const int card = qx::db::intOf(cards.Field(c, "Id"));
            // Moves a cursor up to the card and tells whether it has a row there. With rows for
            // cards 3 and 7, card 5 moves the cursor from 3 to 7 and gets false; card 7 then
            // matches without moving. The cursor never goes back, so the cards must come in
            // ascending order.
            auto advance = [&](const TSelectedRows& R, size_t& At) {
                while (At < R.Rows.size() && qx::db::intOf(R.Field(At, "IdLabelByBatch")) < card) ++At;
                return At < R.Rows.size() && qx::db::intOf(R.Field(At, "IdLabelByBatch")) == card;
            };
            // All three cursors are moved for every card, whatever the others found, before any
            // value is read through them.
            const bool hasIn = advance(in, i), hasOut = advance(out, o), hasStock = advance(stock, k);
            auto num = [](const TSelectedRows& R, size_t At, const char* Name) {
                const qx::db::Value& v = R.Field(At, Name);
                return v.isNull() ? 0.0 : v.asNumber();
            };
            // A side without a row for the card counts as zero: an opening of 10 and receipts of 5
            // with no issues give 15.
            const double calculated = checkRound3((hasStock ? num(stock, k, "Kol0") : 0.0) +
                                                  (hasIn ? num(in, i, "K") : 0.0) - (hasOut ? num(out, o, "K") : 0.0));
            // A card with movements but no stock row has a current quantity of 0, so it is
            // reported as a difference too.
            const double current = checkRound3(hasStock ? num(stock, k, "KolTek") : 0.0);
            if (calculated == current) continue;
            std::string code = Trim(cards.Field(c, "Label_Code").asString());
            // A longer code keeps its last 13 characters, so the columns of the protocol stay
            // aligned.
            if (code.size() > 13) code = code.substr(code.size() - 13);
            std::string section = std::to_string(key.IdSection);
            TCheckError e;
            e.IdLabel = qx::db::intOf(cards.Field(c, "IdLabel"));
            e.IdLabelByBatch = card;
            e.IdSection = key.IdSection;
            e.IdShop = key.IdShop;
            e.Calculated = calculated;
            e.Current = current;
            // The stored quantity comes before the calculated one, in the order of the protocol
            // heading written further down.
            e.Line = PadLeftStr(code, 13, " ") + " " + PadRightStr(section.substr(0, 20), 20, " ") + " " +
                     PadLeftStr(qx::db::formatNumber("0.###", current), 12, " ") +
                     PadLeftStr(qx::db::formatNumber("0.###", calculated), 12, " ");
            result.Errors.push_back(std::move(e));
        }
    }
    std::vector<TCheckError>& errors = result.Errors;
    // The bulk results were read one after another, so a posting in between can look like a
    // difference. Each is counted again with fresh queries and dropped if it now agrees. Exclusive
    // and unattended runs skip this stage.
    if (!errors.empty() && Interactive && !Exclusive) {
        progress->SetLines({"Дополнительная проверка"});
        progress->SetMaxValue(static_cast<int>(errors.size()));
        // Runs from the last entry to the first, since erasing an entry shifts only those behind
        // it, which have already been visited.
        for (size_t n = errors.size(); n-- > 0;) {
            const TCheckError& e = errors[n];
            const double calculated = checkRound3(CalcKolTek(e.IdShop, e.IdSection, e.IdLabel, e.IdLabelByBatch));
            const double current = checkRound3(GetKolTek(e.IdShop, e.IdSection, e.IdLabel, e.IdLabelByBatch));
            if (calculated == current) errors.erase(errors.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    // Taken after the recheck, so the question and the protocol give the number of differences
    // that remained. It does not go down as they are corrected.
    const int found = static_cast<int>(errors.size());
    if (!errors.empty()) {
        std::vector<std::string> lines = {"Найдены ошибки: ", PadCenterStr("Код ТМЦ", 13, " ") + " " +
                                                                PadCenterStr("Склад/ секция", 20, " ") + " " +
                                                                PadCenterStr("Остаток", 12, " ") + " " +
                                                                PadCenterStr("Рассчитано", 12, " ")};
        for (const TCheckError& e : errors) lines.push_back(e.Line);
        lines.push_back("");
        AppendBlockToLog(ProtocolFile, lines);
        if (progress) progress->Close();
        bool correct = true;
        // Only an interactive run asks; an unattended one keeps the default and goes on to the
        // right check.
        if (Interactive)
            correct = AnyDialog("Проверка текущих остатков в параллельной картотеке",
                                "Найдено " + std::to_string(found) + " ошибок. Исправлять ?",
                                "!Да(bkOk),Нет(bkClose)") == 1;
        // Unattended, the run corrects only with the right of the data
        // diagnostics, and every correction goes to the action log.
        if (correct && !Interactive && s && s->User && !s->User->HasRight(3, 377)) {
            AppendToLog(ProtocolFile, "Нет права на исправление ошибок (Диагностика данных)");
            correct = false;
        }
        if (correct) {
            if (progress) {
                // The progress window was closed before the question and is shown again with the
                // number of differences as its new range.
                progress->SetLines({"Исправление ошибок"});
                progress->SetMaxValue(found);
                progress->Show();
            }
            int step = 0;
            for (const TCheckError& e : errors) {
                if (progress) progress->SetPosition(++step);
                bool written = false;
                if (!Exclusive) {
                    double calculated = 0;
                    bool changed = false;
                    // The repair counts the stock afresh while holding the row, so the figures
                    // collected earlier serve only to pick the row. If it has come right in the
                    // meantime, nothing is changed and it is not counted as corrected.
                    written = RepairBatchKolTek(e.IdShop, e.IdSection, e.IdLabel, e.IdLabelByBatch, calculated, changed);
                    if (written && !changed) continue;
                } else {
                    if (e.Calculated == e.Current) continue;
                    // The difference from the bulk pass is added as it stands. That holds only if
                    // nothing was posted since, which is what Exclusive has to guarantee.
                    written = AddKolTek(e.IdShop, e.IdSection, e.IdLabel, e.IdLabelByBatch, e.Calculated - e.Current);
                }
                // A row that could not be written does not stop the others. It stays out of
                // Corrected, and only an interactive run shows a message for it.
                if (!written) {
                    if (Interactive) ShowError("Ошибка при попытке обновить текущее количество в параллельной картотеке");
                    continue;
                }
                ++result.Corrected;
                // An unattended correction is recorded one by one with its protocol line, as
                // nobody was there to confirm it.
                if (!Interactive && s) {
                    std::vector<std::string> note{e.Line};
                    s->WriteBaseAction(377, "Исправлено текущее количество в параллельной картотеке", TDateTime::now(),
                                       TDateTime::now(), &note, 0);
                }
            }
        }
    }
    if (progress) progress->Close();
    // Positions counts each card once per key, including keys skipped for having no rows, so it is
    // not the number of stock rows read.
    AppendBlockToLog(ProtocolFile, {"Закончена проверка текущих остатков в параллельной картотеке. ",
                                    " ------------------- Окончание работы программы - " + NowToStr(),
                                    "Обработано позиций: " + std::to_string(result.Positions) +
                                        ". Обнаружено ошибок: " + std::to_string(found),
                                    stars});
    // Stored only after the closing block has been appended, so that the copy in the database
    // includes the totals.
    if (s) s->WriteProtocolFileToBase(377, kCheckCaption, start, TDateTime::now(), ProtocolFile, 0);
    return result;
}
