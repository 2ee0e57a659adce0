/*
 * Turns a list of order documents into posted pairs of documents that move the goods through a
 * section: a transfer from the order's warehouse to the section, then a shipment from the section
 * to the order's debit side. The register command calls ReestrExpedition, which builds the id
 * list. AskMakeDocByInvoice asks for the kinds, section and date, and MakeDocByInvoice checks the
 * run and each order before makeOrder writes the pair in a transaction of its own. Refusals are
 * gathered as texts and do not stop the following orders. MadeDocs receives ids only after their
 * transaction has committed.
 */
#include "logistics/ShopExpedition.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/Currency.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/Reestr.h"
#include "documents/ShopDoc.h"
#include "logistics/ExpeditionKart.h"
#include "logistics/ExpeditionSettings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csAskSectionPanel.h"
#include "users/User.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using qx::db::Value;

// Stored twice: with the status change in makeOrder and with the user's action record written
// after the commit.
constexpr const char* kExpeditionNote = "Автоформирование документов на экспедиционный отдел";
// The register the postings are made for: none of a register's kind.
constexpr int kExpeditionRegister = 0;

// A line of the run that ends the order's work: its text is listed as it
// stands and the order's transaction is rolled back.
struct ExpeditionOrderRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string expeditionDate(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

// An empty value counts as zero, so a Sum over no rows can be subtracted without a check of its
// own.
double expeditionNumber(const Value& V) { return V.isEmpty() ? 0.0 : V.asNumber(); }
int expeditionInt(const Value& V) { return V.isEmpty() ? 0 : static_cast<int>(V.asInt64()); }

// A text cut to its column.
void expeditionSetText(qx::db::DataSet& D, const char* Name, const std::string& Text) {
    // The length is measured with Utf8Length, not in bytes, because a Cyrillic letter takes two
    // bytes in UTF-8. A field that reports size 0 has no limit and takes the text whole.
    qx::db::Field& f = D[Name];
    std::string v = Text;
    if (f.size() > 0 && Utf8Length(v) > static_cast<int>(f.size())) v = SubStr(v, 1, static_cast<int>(f.size()));
    f.setAsString(v);
}

// One order as the run reads it.
struct ExpeditionOrder {
    int Id = 0;
    std::string NDoc;
    TDateTime DateDoc;
    int Status = 0;
    // Side 1 is the debit and side 2 the credit, as the refusal texts call them. IdSpr2 is the
    // warehouse the goods leave, and 0 there means the order has no credit side to check.
    int IdSpr1 = 0, IdType1 = 0, IdSpr2 = 0, IdType2 = 0, IsInvoice = 0;
    double KolInvoice = 0, KolNoActual = 0;
};

// A row of the two documents: the order row it ships and its quantity.
struct ExpeditionRow {
    int IdRow = 0;
    int IdLabel = 0;
    double Kol = 0;
    Currency Cena;
};

} // namespace

// The settings are read here so that the kind lists are filled before a caller can use the object.
TShopExpedition::TShopExpedition(TShop& Shop) : shop_(Shop) { ReadSettings(); }

void TShopExpedition::ReadSettings() {
    const TExpeditionSettings& s = shop_.Service<TExpeditionSettings>();
    InvoiceMovesList = s.InvoiceMovesList;
    TypeOperRowList = s.TypeOperRowList;
    ExpeditionMovesList = s.ExpeditionMovesList;
}

// Gives null when the enterprise does not use an expedition, so a caller has to test the result,
// as the register command does.
TShopExpedition* ShopExpedition(TShop& Shop) {
    if (!Shop.Service<TExpeditionSettings>().UseExpedition) return nullptr;
    return &Shop.Service<TShopExpedition>();
}

// True means the user confirmed the dialog, not that documents were made: the flag is set before
// the run, so it stays true when each order is refused. The outcome is found in MadeDocs and in
// the texts shown.
bool TShopExpedition::AskMakeDocByInvoice(const std::string& List, int IdTypeSection) {
    std::vector<std::string> errors;
    bool made = false;
    auto* dialog = qx::ui::app().createForm<TfrmExpeditionKart>("frmExpeditionKart");
    qx::ui::Watch<TfrmExpeditionKart> held(dialog);
    dialog->Expedition = this;
    dialog->IdTypeSection = IdTypeSection;
    try {
        if (dialog->showModal() == qx::ui::mr::Ok) {
            made = true;
            MakeDocByInvoice(List, errors, dialog->IdMoves(), dialog->IdMoves2(), dialog->AskSectionPanel1->IdSection(),
                             dialog->DateDoc());
        }
    } catch (const std::exception& e) {
        ReportError("TShopExpedition", "AskMakeDocByInvoice", e.what(), true);
    }
    // Reached after an exception too, so the refusals gathered before it are still shown.
    if (!errors.empty()) ShowInfoMemo(errors, "Ошибки при формировании документов на экспедицию");
    // The form is freed through the watch, which yields null if the form was destroyed meanwhile;
    // the raw pointer could then be dangling.
    if (TfrmExpeditionKart* d = held.get()) d->free();
    return made;
}

// MadeDocs is emptied first and so describes this run alone, while Errors is appended to and keeps
// what the caller had in it. An exception that escapes makeOrder ends the loop, but the orders
// committed before it stay.
void TShopExpedition::MakeDocByInvoice(const std::string& List, std::vector<std::string>& Errors, int IdMoves,
                                       int IdMoves2, int IdSection, TDateTime DateDoc) {
    MadeDocs.clear();
    TProgressForm progress;
    progress.Caption = "Формирование документов на экспедиционный отдел";
    progress.Msg = "Обработано %D документов из %D ";
    progress.SetStepPositionRefresh(1);
    progress.StepTimeRefresh = 3;
    progress.SetLines({});
    progress.Show();
    // Closes the progress window on each way out, early returns included. It is declared after the
    // progress form and is therefore destroyed first, while the form still exists.
    struct Closed {
        TProgressForm& p;
        ~Closed() { p.Close(); }
    } closed{progress};

    try {
        // Only whole positive ids reach the statement.
        IdList ids = IdList::Parse(List);
        ids.KeepPositive();

        Moves transfer, shipment;
        // The two kinds are only validated here, before any order is touched; makeOrder reads
        // records of its own.
        if (!(shop_.ReadMoves(IdMoves, transfer) && transfer.Id == IdMoves && IdMoves > 0)) {
            Errors.push_back("Вид движения не задан или задан неверно (IdMoves=" + std::to_string(IdMoves) + ")");
            return;
        }
        if (!(shop_.ReadMoves(IdMoves2, shipment) && IdMoves2 > 0)) {
            Errors.push_back("Вид движения не задан или задан неверно (IdMoves=" + std::to_string(IdMoves2) + ")");
            return;
        }
        // Also the result of a list whose ids were all zero or negative, since those have just
        // been dropped.
        if (ids.Empty()) {
            Errors.push_back("Не найдено документов для обработки");
            return;
        }
        TShopDoc& docs = ShopDocOf(shop_);
        const TDateTime global = docs.GetGlobalDateActual();
        // The comparison is strict: a document date equal to the global date is accepted.
        if (global > DateDoc) {
            Errors.push_back("Указанная дата документов (" + expeditionDate(DateDoc) + ") не соответствует дате актуальности (" +
                             expeditionDate(global) + ")");
            return;
        }
        // The section's type is looked up once and goes with IdSection into both documents: the
        // debit side of the transfer and the credit side of the shipment.
        const int idTypeSection = shop_.GetTypeOperBySpr(IdSection);
        if (!docs.CheckDateActual(idTypeSection, IdSection, DateDoc, false)) {
            Errors.push_back("Указанная дата документов (" + expeditionDate(DateDoc) +
                             ") не соответствует дате актуальности указанной секции");
            return;
        }

        const TSqlCondition which = SQLWhereFromCommaString(ids.Joined(), "Main.Id", "IdOrder");
        // The orders run grouped by warehouse, not in the order of the caller's list. An id that
        // Main does not hold gives no row, so it is passed over without a text.
        const TSelectedRows orders =
            SelectRows(shop_.DatabaseName(), "SELECT * FROM Main WHERE " + which.Text + "\nORDER BY Main.IdSpr2", which.Params);
        progress.SetMaxValue(static_cast<int>(orders.Rows.size()));

        for (size_t i = 0; i < orders.Rows.size(); ++i) {
            progress.SetPosition(static_cast<int>(i) + 1);
            ExpeditionOrder o;
            o.Id = expeditionInt(orders.Field(i, "Id"));
            o.NDoc = orders.Field(i, "NDoc").isEmpty() ? std::string() : Trim(orders.Field(i, "NDoc").asString());
            o.DateDoc = orders.Field(i, "DateDoc").isEmpty() ? TDateTime() : orders.Field(i, "DateDoc").asDateTime();
            o.Status = expeditionInt(orders.Field(i, "Status"));
            o.IdSpr1 = expeditionInt(orders.Field(i, "IdSpr1"));
            o.IdType1 = expeditionInt(orders.Field(i, "IdType1"));
            o.IdSpr2 = expeditionInt(orders.Field(i, "IdSpr2"));
            o.IdType2 = expeditionInt(orders.Field(i, "IdType2"));
            o.IsInvoice = expeditionInt(orders.Field(i, "IsInvoice"));
            o.KolInvoice = expeditionNumber(orders.Field(i, "KolInvoice"));
            o.KolNoActual = expeditionNumber(orders.Field(i, "KolNoActual"));
            const std::string text = "Док-т № " + o.NDoc + " от " + expeditionDate(o.DateDoc);

            // These checks work on the rows read before the loop and spare a transaction for
            // orders that plainly cannot go. They do not replace the checks in makeOrder, which
            // reads the order again while holding its row.
            if (o.Status != 1) {
                Errors.push_back(text + " : Обрабатываются только документы в статусе <Чистовик>");
                continue;
            }
            if (global > o.DateDoc) {
                Errors.push_back(text + " : Дата документа меньше даты актуальности");
                continue;
            }
            if (!docs.CheckDateActual(o.IdType1, o.IdSpr1, o.DateDoc, false)) {
                Errors.push_back(text + " : Дата документа меньше даты актуальности аналитики по дебету");
                continue;
            }
            if (o.IdSpr2 > 0 && !docs.CheckDateActual(o.IdType2, o.IdSpr2, o.DateDoc, false)) {
                Errors.push_back(text + " : Дата документа меньше даты актуальности аналитики по кредиту");
                continue;
            }
            // KolInvoice less KolNoActual is what is still wanted. 10 less 9.5 leaves 0.5 and goes
            // on; 10 less 10 leaves 0 and is refused. The 0.001 threshold keeps a floating-point
            // remainder from passing as quantity.
            if (o.KolInvoice - o.KolNoActual < 0.001) {
                Errors.push_back(text + " : Заказ не актуален");
                continue;
            }
            // The transfer would otherwise have the same section on its debit and credit sides.
            if (o.IdSpr2 == IdSection) {
                Errors.push_back(text + " : Склад <Отдел экспедиции> совпадает со складом в документе");
                continue;
            }
            // The result is not used: whatever happened to this order, the next one is tried.
            makeOrder(o.Id, text, IdMoves, IdMoves2, IdSection, idTypeSection, DateDoc, Errors);
        }
    } catch (const std::exception& e) {
        Errors.push_back(std::string("Возникла ошибка при обработке документов: ") + e.what());
    }
}

// Makes both documents of one order, or none. True comes only after the commit. The documents are
// written with status 0, their taxes are recalculated, and then they are posted, all in one
// transaction, so a failure at a late step also takes back the headers and rows.
bool TShopExpedition::makeOrder(int IdOrder, const std::string& OrderText, int IdMoves, int IdMoves2, int IdSection,
                                int IdTypeSection, TDateTime DateDoc, std::vector<std::string>& Errors) {
    const std::string db = shop_.DatabaseName();
    TqxSqlConnection& conn = shop_.Connection();
    // Fresh records of the kinds: a posting may read another kind into them.
    Moves transfer, shipment;
    shop_.ReadMoves(IdMoves, transfer);
    shop_.ReadMoves(IdMoves2, shipment);
    std::vector<int> made;
    OwnGlobalTransaction tx(conn);
    try {
        // The order's row is held for the run, as every writer of what it
        // has shipped holds it (a shipment, a closing, an unposting), and
        // what the list was checked for is read again under it: another
        // workstation may have shipped, closed or unposted it since, and
        // what is left to ship is worked out from what stands now.
        TcsViewQuery hold;
        // The statement runs on the connection the transaction was opened on, so the row stays
        // locked until that transaction ends. Setting the column to itself takes the lock without
        // changing the value.
        hold.SetSQLConnection(&conn);
        hold.SetSQL("UPDATE Main SET KolInvoiceOut = KolInvoiceOut WHERE Id = :IdMain");
        hold.ParamByName("IdMain") = Value(IdOrder);
        // No row updated means the order has been deleted since the list was read; it is left
        // without a text.
        if (hold.ExecSQL() != 1) return false;
        const TSelectedRows order = SelectRows(db, "SELECT * FROM Main WHERE Id = :IdMain", {{"IdMain", Value(IdOrder)}});
        if (order.Empty()) return false;
        if (expeditionInt(order.Field(0, "Status")) != 1)
            throw ExpeditionOrderRefused(OrderText + " : Обрабатываются только документы в статусе <Чистовик>");
        if (expeditionNumber(order.Field(0, "KolInvoice")) - expeditionNumber(order.Field(0, "KolNoActual")) < 0.001)
            throw ExpeditionOrderRefused(OrderText + " : Заказ не актуален");
        const int idSpr1 = expeditionInt(order.Field(0, "IdSpr1")), idType1 = expeditionInt(order.Field(0, "IdType1"));
        const int idSpr2 = expeditionInt(order.Field(0, "IdSpr2")), idType2 = expeditionInt(order.Field(0, "IdType2"));
        const int isInvoice = expeditionInt(order.Field(0, "IsInvoice"));

        // What each order row still has to ship, limited by the warehouse's
        // free stock when negative stock is forbidden for the transfer.
        const bool limited = !shop_.RedKolAllowed && !transfer.IgnoreRedKol;
        TShopKart& kart = shop_.Service<TShopKart>();
        // The free stock does not yet reflect the rows being collected, so two rows of one item
        // would both count on the same goods. With 10 available and rows of 7 and 5, the first
        // takes 7 and the second gets 10 - 7 = 3.
        std::map<int, double> taken;  // goods item -> what earlier rows of this order took
        std::vector<ExpeditionRow> rows;
        const TSelectedRows orderRows =
            SelectRows(db, "SELECT * FROM Doc WHERE IdDoc = :IdMain ORDER BY Id", {{"IdMain", Value(IdOrder)}});
        for (size_t r = 0; r < orderRows.Rows.size(); ++r) {
            ExpeditionRow s;
            s.IdRow = expeditionInt(orderRows.Field(r, "Id"));
            s.IdLabel = expeditionInt(orderRows.Field(r, "IdLabel"));
            // The price passes as a scaled integer, not through a double, so no binary rounding
            // gets into the amounts.
            const Value& cena = orderRows.Field(r, "Cena");
            s.Cena = cena.isEmpty() ? Currency() : Currency::fromRaw(cena.asScaled4());
            // What is left is the ordered quantity less the part no longer actual, less what rows
            // linked to this order row already carry. With 10 ordered, 2 not actual and 3 shipped,
            // 5 remain. The link must match on the item as well as on the row.
            double q = expeditionNumber(orderRows.Field(r, "Kol")) - expeditionNumber(orderRows.Field(r, "KolNoActual"));
            q -= expeditionNumber(SelectOneValue(
                db, "SELECT Sum(Doc.Kol) AS K FROM Doc where IdLabel = :IdLabel and IdRowInvoice = :IdRowInvoice",
                {{"IdLabel", Value(s.IdLabel)}, {"IdRowInvoice", Value(s.IdRow)}}));
            // A row shipped beyond its order leaves a negative remainder, which counts as nothing
            // to ship.
            if (q < 0) q = 0;
            if (q > 0 && limited) {
                double tek = 0, temp = 0, reserved = 0;
                int service = 0;
                // Asked for the order's warehouse (idSpr2), the place the transfer takes goods
                // from. Of the output values only reserved is used.
                const double free =
                    kart.GetFreeKol(transfer, s.IdLabel, idSpr2, q, 0, 0, false, tek, temp, reserved, service);
                // What the orders reserve is theirs to ship; the kind's
                // allowance of negative stock widens what is free.
                const double available = free + reserved + transfer.LetRedKol.toDouble() - taken[s.IdLabel];
                // The available amount can be below zero when stock is already overdrawn; the row
                // is then dropped by the test after rounding.
                q = std::min(q, available);
            }
            // Rounding comes before the test so that a remainder such as 0.00003 becomes 0 and
            // makes no row.
            q = RoundToDigits(4, q);
            if (q <= 0) continue;
            s.Kol = q;
            taken[s.IdLabel] += q;
            rows.push_back(s);
        }
        // Decided before any id is taken or header written, so an order with nothing to ship
        // leaves no empty documents.
        if (rows.empty()) {
            Errors.push_back(OrderText + " : Нет количества для отгрузки");
            return false;
        }

        TcsQuery header, docRows;
        header.SetDatabaseName(db);
        docRows.SetDatabaseName(db);
        // Both queries are opened only for their columns; the new records are appended to them and
        // written by ApplyUpdates.
        header.SetSqlText("SELECT * FROM Main WHERE Id = 0");
        docRows.SetSqlText("SELECT * FROM Doc WHERE Id = 0");
        header.open();
        docRows.open();

        auto name = [](TcsViewQuery& Q) { return Q.isEmpty() ? std::string() : qx::db::textOf(Q, "Name"); };
        // Appends one header and returns its id. The id must be unused in Main and, by RowsCheck,
        // must have no rows in Doc, because rows left under that id would become part of the new
        // document. Ids gather in made in the order of the calls, which the posting below relies
        // on.
        auto newHeader = [&](const Moves& Move, int Type1, int Spr1, int Type2, int Spr2, int IsInvoice,
                             const char* RowsCheck) {
            const int id = static_cast<int>(shop_.idGenerator().NextId("Main"));
            if (!SelectRows(db, "SELECT * FROM Main WHERE Id = :IdMain", {{"IdMain", Value(id)}}).Empty())
                throw ExpeditionOrderRefused(OrderText + " : Ошибка при получении уникального ID документа (таблица MAIN)");
            if (!SelectRows(db, RowsCheck, {{"IdMain", Value(id)}}).Empty())
                throw ExpeditionOrderRefused(OrderText + " : Ошибка при получении ID документа - найдены потерянные строки документов");
            header.append();
            // Has to come before the assignments: it fills the numeric columns that are not set
            // below, which would otherwise stay null.
            NullNumericFieldsToZero(header);
            header["Id"].setAsInteger(id);
            header["DateDoc"].setAsDateTime(DateDoc);
            header["IdMoves"].setAsInteger(Move.Id);
            header["TypeMove"].setAsString(Move.TypeMove);
            header["IdSpr1"].setAsInteger(Spr1);
            header["IdType1"].setAsInteger(Type1);
            header["IdSpr2"].setAsInteger(Spr2);
            header["IdType2"].setAsInteger(Type2);
            expeditionSetText(header, "NameSpr1", name(shop_.GetCommonSpr(Spr1)));
            expeditionSetText(header, "NameSpr2", name(shop_.GetCommonSpr(Spr2)));
            expeditionSetText(header, "NameType1", name(shop_.GetTypeOper(Type1)));
            expeditionSetText(header, "NameType2", name(shop_.GetTypeOper(Type2)));
            header["IsInvoice"].setAsInteger(IsInvoice);
            // The document starts unposted; ChangeStatus posts it once its rows are stored.
            header["Status"].setAsInteger(0);
            header.post();
            made.push_back(id);
            return id;
        };
        // Debit is the section and credit the order's warehouse, so this document brings the goods
        // into the section. Its row check ignores rows whose actual invoice quantity is below
        // 0.001.
        const int idTransfer = newHeader(transfer, IdTypeSection, IdSection, idType2, idSpr2,
                                         transfer.IsInvoice && shop_.UseInvoice ? 1 : 0,
                                         "SELECT * FROM Doc WHERE Doc.IdDoc = :IdMain AND \n"
                                         "Doc.KolInvoice - Doc.KolNoActual >= 0.001");
        // Debit is the order's own debit side and credit the section, so the goods leave the
        // section for the order's recipient. Any row found under the new id refuses it.
        const int idShipment = newHeader(shipment, idType1, idSpr1, IdTypeSection, IdSection, isInvoice,
                                         "SELECT * FROM Doc WHERE Doc.IdDoc = :IdMain ");
        // Headers are stored before the rows that refer to them by IdDoc.
        header.ApplyUpdates();

        auto newRow = [&](int IdDoc, const ExpeditionRow& S, int IdDocInvoice, int IdRowInvoice) {
            docRows.append();
            NullNumericFieldsToZero(docRows);
            docRows["Id"].setAsInteger(static_cast<int>(shop_.idGenerator().NextId("Doc")));
            docRows["IdDoc"].setAsInteger(IdDoc);
            docRows["IdLabel"].setAsInteger(S.IdLabel);
            docRows["Kol"].setAsFloat(S.Kol);
            docRows["InputKol"].setAsFloat(S.Kol);
            docRows["InputKolLarge"].setAsFloat(0);
            docRows["Cena"].setAsCurrency(S.Cena.raw());
            // Multiplied as Currency, not as double: a price of 12.50 and a quantity of 3 give
            // 37.50.
            docRows["Summa"].setAsCurrency((S.Cena * Currency::fromDouble(S.Kol)).raw());
            docRows["IdDocInvoice"].setAsInteger(IdDocInvoice);
            docRows["IdRowInvoice"].setAsInteger(IdRowInvoice);
            docRows.post();
        };
        for (const ExpeditionRow& s : rows) {
            // The transfer row carries no link to the order. If it did, the sum over IdRowInvoice
            // would count the same goods twice, and 5 shipped would look like 10.
            newRow(idTransfer, s, 0, 0);
            // An optional hook, called for each row before its shipment row is added. An exception
            // thrown from it rolls the whole order back.
            if (BeforeShipmentRow) BeforeShipmentRow(s.IdLabel, s.IdRow);
            // The link to the order and its row is what a later run subtracts, so repeating the
            // command ships only the remainder.
            newRow(idShipment, s, IdOrder, s.IdRow);
        }
        // The rows must be stored by now, since the recalculation and the posting are given only
        // document ids.
        docRows.ApplyUpdates();

        TShopDoc& docs = ShopDocOf(shop_);
        // Both documents are recalculated before either is posted, so a tax error stops the order
        // ahead of any posting.
        for (const int id : made) {
            std::string error;
            if (!docs.RecalcNalog(id, true, error, true, true))
                throw ExpeditionOrderRefused(OrderText + ". Пересчет налогов: " + error);
        }
        // The transfer is first in made and is posted first: it puts into the section the goods
        // that the shipment then takes out. Failure is told by a non-empty error text.
        for (const int id : made) {
            Moves move = transfer;
            std::string error;
            docs.ChangeStatus(id, kExpeditionRegister, move, kExpeditionNote, error, false);
            if (!error.empty()) throw ExpeditionOrderRefused(OrderText + " : " + error);
        }
        // The order's dates were checked with the list, before its row was
        // held; another workstation may have moved them since. The new
        // documents' recalculation and posting read theirs again holding a
        // slot of the closing's gate, which a writer of the dates holds
        // whole while it writes them; the order's are read again here, in
        // that same transaction.
        const TDateTime orderDate = order.Field(0, "DateDoc").isEmpty() ? TDateTime() : order.Field(0, "DateDoc").asDateTime();
        // The credit type is passed as 0 when the order has no credit side, in line with the check
        // of the list, which skips that side. A refusal here still undoes both postings, as the
        // commit comes after it.
        switch (docs.DateActualRefusal(0, orderDate, idType1, idSpr1, idSpr2 > 0 ? idType2 : 0, idSpr2)) {
        case TShopDoc::DateRefusal::None: break;
        case TShopDoc::DateRefusal::Global: throw ExpeditionOrderRefused(OrderText + " : Дата документа меньше даты актуальности");
        case TShopDoc::DateRefusal::Debit:
            throw ExpeditionOrderRefused(OrderText + " : Дата документа меньше даты актуальности аналитики по дебету");
        case TShopDoc::DateRefusal::Credit:
            throw ExpeditionOrderRefused(OrderText + " : Дата документа меньше даты актуальности аналитики по кредиту");
        }
        tx.commit();
    } catch (const ExpeditionOrderRefused& e) {
        tx.rollback();
        Errors.push_back(e.what());
        return false;
    } catch (const std::exception& e) {
        tx.rollback();
        Errors.push_back(OrderText + "Ошибка : " + e.what());
        return false;
    }
    // Placed after the commit so that MadeDocs never names a document that was rolled back. The
    // action records follow for the same reason.
    MadeDocs.insert(MadeDocs.end(), made.begin(), made.end());
    if (shop_.User)
        for (const int id : made) shop_.User->WriteDocAction(0, id, 2, "Main", kExpeditionNote, 0);
    return true;
}

// Marked documents take precedence, and the current one is used only when nothing is marked. With
// neither, the list is empty and Ask is still called, which lets the run report that there is
// nothing to process.
void ReestrExpedition(TfrmReestr& R, const std::function<bool(const std::string& List, int IdTypeSection)>& Ask) {
    if (!MainShop || !MainShop->Service<TExpeditionSettings>().UseExpedition) return;
    std::string list;
    if (R.Marks->GetMarkedCount() > 0 || R.CurrentId() <= 0) {
        for (const std::string& m : R.Marks->Marks())
            if (const int id = std::atoi(m.c_str()); id > 0) list += std::to_string(id) + ",";
    } else {
        list = std::to_string(R.CurrentId()) + ",";
    }
    // Ask's answer is not looked at: the marks are cleared and the register refreshed even when
    // the user cancels.
    if (Ask) Ask(list, R.Move.IdTypeSection);
    R.Marks->UnmarkAll();
    R.navBtnRefresh();
}

std::vector<qx::modules::ReestrCommand> LogisticsReestrCommands() {
    using qx::modules::ReestrCommandContext;
    return {
        // Customer orders of an enterprise with an expedition.
        {.Name = "itemExpedition",
         .Caption = "Формирование документов  на отдел экспедиции",
         .Visible = [](const ReestrCommandContext& C) {
             // Shown only for a chosen kind that is an invoice with movement "-"; a register
             // without a kind has no such command.
             return C.Shop.Service<TExpeditionSettings>().UseExpedition && C.Kind.Id > 0 && C.Kind.TypeMove == "-" && C.Kind.IsInvoice;
         },
         .Run = [](ReestrCommandContext& C) {
             // The lambda may hold the context by reference because ReestrExpedition calls it
             // before returning and does not keep it.
             if (C.Reestr)
                 ReestrExpedition(*C.Reestr, [&C](const std::string& List, int IdTypeSection) {
                     // Null when the expedition is switched off; the answer is then false and no
                     // dialog opens.
                     TShopExpedition* e = ShopExpedition(C.Shop);
                     return e && e->AskMakeDocByInvoice(List, IdTypeSection);
                 });
         },
         .Order = 27},
    };
}
