/*
 * Turns bank payment orders into posted payment documents and back into drafts, and prepares the
 * number and purpose texts of such orders. A status change runs order by order: the row is locked
 * and read, a document linked earlier is removed, and for a paid order a new document is inserted,
 * posted and tied to the order before the commit. Refusals travel as error texts, where an empty
 * text means success, while an exception other than a lock conflict ends the batch. The
 * purpose-line helpers work on strings alone: a bracketed formula is cleaned, parsed by a small
 * recursive reader and put back as a rounded amount.
 */
#include "payments/BankPP.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

std::string BankPPStatusText(std::optional<int> Status) {
    // Null and 0 are told apart here: null shows nothing, 0 shows a draft. Every other number
    // shows as paid, including the statuses from 2 up that ChangeBankPPStatus refuses as closed.
    if (!Status) return {};
    return *Status == 0 ? "Черновик" : "Оплачен";
}

std::string BankPPStateText(std::optional<int> IdState) {
    if (!IdState) return {};
    switch (*IdState) {
    case 0: return "Создан";
    case 1: return "Подписан";
    case 2: return "Выгружен";
    case 3: return "Проведен";
    default: return "Не определено";
    }
}

std::string BankPPCounterName(int Year, int IdSpr) {
    // The name is the key of the counter, so a change of its form would move the numbering to
    // another counter. Year 2024 with entity 3 gives NDOC_PLATBANK_2024_3; with entity 0 it gives
    // NDOC_PLATBANK_2024.
    std::string name = "NDOC_PLATBANK_" + std::to_string(Year);
    if (IdSpr > 0) name += "_" + std::to_string(IdSpr);
    return name;
}

std::string BankPPNumber(long long Value) {
    // Padded, never cut: a seventh digit must not make numbers repeat.
    std::string s = std::to_string(Value);
    // 42 becomes 000042, while 1234567 skips the padding; without the size test the unsigned
    // subtraction would wrap for such long values.
    if (s.size() < 6) s.insert(0, 6 - s.size(), '0');
    return s;
}

std::string BankPPNextNumber(TShop& Shop, TDateTime DateDoc, int IdSpr) {
    return BankPPNumber(Shop.idGenerator().NextIdFlagged(BankPPCounterName(DateDoc.year(), IdSpr)));
}

TBankPPPrim SplitBankPPPrim(const std::string& Prim1, const std::string& Prim2, const std::string& Prim3) {
    // The separating spaces count towards the 100 characters, and text past character 200 is
    // dropped. Lines of 60, 60 and 10 characters join to 132: Prim takes the first line, a space
    // and 39 characters of the second, SystemPrim the remaining 32.
    const std::string all = Prim1 + " " + Prim2 + " " + Prim3;
    return {SubStr(all, 1, 100), SubStr(all, 101, 100)};
}

// Every Target other than 1 reads as a draft, which matches the branch that ChangeBankPPStatus
// takes for it.
std::string BankPPTargetText(int Target) { return Target == 1 ? "<Оплачен>" : "<Черновик>"; }

namespace {

constexpr const char* kNote = "Изменение статуса платежного поручения";

bool mainExists(TqxSqlConnection& Conn, int Id) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL("SELECT Id FROM Main WHERE Id = :Id");
    q.ParamByName("Id") = qx::db::Value(Id);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

// Un-posts and deletes the document made from an order; the reason when it
// may not go.
std::string removeLinkedDoc(TShop& Shop, int IdMain) {
    // The returned text is the only signal to the caller, so each failure below has to leave it
    // non-empty; otherwise the order would be changed although its document stayed.
    TShopDoc& docs = ShopDocOf(Shop);
    TqxSqlConnection& conn = Shop.Connection();
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL("SELECT Status, IdMoves FROM Main WHERE Id = :Id");
    q.ParamByName("Id") = qx::db::Value(IdMain);
    q.open();
    // A document that is already gone counts as removed. This lets an order that still carries the
    // IdMain of a deleted document be paid again.
    if (q.isEmpty()) return {};
    const int status = qx::db::intOf(q, "Status");
    const int idMoves = qx::db::intOf(q, "IdMoves");
    q.close();
    std::string error;
    if (!docs.CheckCanDelete(IdMain, error))
        return error.empty() ? "Привязанный к платежному поручению документ нельзя удалять" : error;
    // A posted document is un-posted before it is deleted, using the movements it was posted with
    // (its IdMoves).
    if (status == 1) {
        Moves move;
        Shop.ReadMoves(idMoves, move);
        docs.ChangeStatus(IdMain, 0, move, "Изменения статуса платежного поручения", error, false);
        if (!error.empty()) return error;
        // The same query runs again with its parameter still set, to see the stored status after
        // the un-posting. A document that is not back at 0 is refused even when ChangeStatus gave
        // no error.
        q.open();
        if (qx::db::intOf(q, "Status") != 0) error += " Ошибка при изменении статуса привязанного к платежному поручению документа";
        q.close();
        if (!error.empty()) return error;
    }
    // A refused delete without a reason gets a default one, since an empty text would be taken for
    // success.
    if (!docs.DeleteDoc(IdMain, 0, kNote, error, false) && error.empty()) error = "Документ не удален";
    return error;
}

// Writes the payment document of an order: the payee is its first side,
// the payer its second.
void insertPaymentDoc(TShop& Shop, qx::db::DataSet& Order, int IdDoc) {
    TqxSqlConnection& conn = Shop.Connection();
    // Names and values are kept as pairs so that the column list, the placeholders and the bound
    // values below come from one sequence and cannot drift apart.
    std::vector<std::pair<std::string, qx::db::Value>> columns;
    const qx::db::Field& date = Order.fieldByName("DateDoc");
    columns.emplace_back("Id", qx::db::Value(IdDoc));
    // Only the date part is written, without the time of the order; a null date stays null.
    columns.emplace_back("DateDoc", date.isNull() ? qx::db::Value() : qx::db::Value::date(date.asDateTime().datePart(), DatePart::Date));
    columns.emplace_back("NDoc", qx::db::Value(Trim(qx::db::textOf(Order, "NumDoc"))));
    columns.emplace_back("IdType1", qx::db::Value(qx::db::intOf(Order, "IdTypePol")));
    columns.emplace_back("IdSpr1", qx::db::Value(qx::db::intOf(Order, "IdPol")));
    columns.emplace_back("NameType1", qx::db::Value(Trim(qx::db::textOf(Order, "NameTypePol"))));
    columns.emplace_back("NameSpr1", qx::db::Value(Trim(qx::db::textOf(Order, "NamePol"))));
    const int idTypePlat = qx::db::intOf(Order, "IdTypePlat");
    columns.emplace_back("IdType2", qx::db::Value(idTypePlat));
    columns.emplace_back("IdSpr2", qx::db::Value(qx::db::intOf(Order, "IdPlat")));
    // The query comes back by reference from the shop, so it is closed once the name has been
    // read. An unknown operation type gives an empty name instead of stopping the payment.
    TcsViewQuery& typeOper = Shop.GetTypeOper(idTypePlat);
    const std::string typeName = typeOper.isEmpty() ? std::string() : Trim(qx::db::textOf(typeOper, "Name"));
    typeOper.close();
    columns.emplace_back("NameType2", qx::db::Value(typeName));
    columns.emplace_back("NameSpr2", qx::db::Value(Trim(qx::db::textOf(Order, "NamePlat"))));
    const qx::db::Field& summa = Order.fieldByName("Summa");
    // The sum passes as a raw currency value, and a null sum is written as zero.
    columns.emplace_back("Summa", qx::db::Value(Currency::fromRaw(summa.isNull() ? 0 : summa.asCurrency())));
    const TBankPPPrim prim = SplitBankPPPrim(Trim(qx::db::textOf(Order, "Prim1")), Trim(qx::db::textOf(Order, "Prim2")), Trim(qx::db::textOf(Order, "Prim3")));
    columns.emplace_back("Prim", qx::db::Value(prim.Prim));
    columns.emplace_back("SystemPrim", qx::db::Value(prim.SystemPrim));
    int idSubject = qx::db::intOf(Order, "IdSubject");
    // The subject comes first from the operation type (the joined IdSpr). Where that gives none
    // and the type's catalogue is the one of the owners, the payer itself is the subject, so its
    // id is used.
    if (idSubject <= 0 && qx::db::intOf(Order, "Id_Type") == Shop.IdTypeSprOfOwners) idSubject = qx::db::intOf(Order, "IdPlat");
    // The column is looked up in Main first, because the insert would fail if it named a column
    // this database does not have.
    bool hasSubject = false;
    for (const TCatalogueField& f : CatalogueFields(conn, "Main"))
        if (UpperCaseRus(Trim(f.Name)) == "IDSUBJECT") hasSubject = true;
    if (hasSubject) columns.emplace_back("IdSubject", qx::db::Value(idSubject > 0 ? idSubject : 0));
    // The document starts without movements and with status 0; posting is a separate step that the
    // caller takes through ChangeStatus after this insert.
    columns.emplace_back("IdMoves", qx::db::Value(0));
    columns.emplace_back("Status", qx::db::Value(0));
    columns.emplace_back("Typs", qx::db::Value(0));
    columns.emplace_back("IsInvoice", qx::db::Value(0));
    std::string names, params;
    // Parameters are named by position, not by column: the first two pairs give :P0 and :P1. The
    // binding loop below counts the same way, so columns must not change between the two loops.
    for (size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + CheckedFieldName(conn, "Main", columns[i].first);
        params += (i ? ", :P" : ":P") + std::to_string(i);
    }
    TcsViewQuery insert;
    insert.SetSQLConnection(&conn);
    insert.SetSQL("INSERT INTO Main (" + names + ") VALUES (" + params + ")");
    for (size_t i = 0; i < columns.size(); ++i) insert.ParamByName("P" + std::to_string(i)) = columns[i].second;
    insert.ExecSQL();
}

// The conflict is recognised by the words of the database's message, in any letter case. A text
// that matches none of the three is treated by ChangeBankPPStatus as a general failure and stops
// the batch.
bool isLockConflict(const std::string& Text) {
    const std::string t = UpperCaseRus(Text);
    return t.find("LOCK CONFLICT") != std::string::npos || t.find("UPDATE CONFLICT") != std::string::npos ||
           t.find("DEADLOCK") != std::string::npos;
}

// "П/п № <number> от <date>: ", the order named in an error line.
std::string orderPrefix(const qx::db::DataSet& Order) {
    const qx::db::Field& date = Order.fieldByName("DateDoc");
    return "П/п № " + Trim(qx::db::textOf(Order, "NumDoc")) + " от " +
           FormatDateTime("dd.mm.yyyy", date.isNull() ? TDateTime() : date.asDateTime()) + ": ";
}

} // namespace

std::vector<int> ChangeBankPPStatus(TShop& Shop, const std::vector<int>& Ids, int Target,
                                    std::vector<std::string>& Errors, const std::function<void()>& OnNextOrder) {
    // Holds only ids whose transaction was committed, so it stays right when the loop ends early.
    std::vector<int> changed;
    TqxSqlConnection& conn = Shop.Connection();
    const std::string targetText = BankPPTargetText(Target);
    for (const int id : Ids) {
        if (OnNextOrder) OnNextOrder();
        // The prefix and the error live outside the try block because the handler and the last
        // step of the loop use them too. Until the order's row is read, the prefix has no number
        // and an empty date.
        std::string prefix = "П/п №  от " + FormatDateTime("dd.mm.yyyy", TDateTime()) + ": ";
        std::string error;
        try {
            // The order, its document, the posting and the order's new
            // status are one change: a refusal leaves none of them.
            OwnGlobalTransaction tx(conn);
            TcsViewQuery order;
            order.SetSQLConnection(&conn);
            // The row lock keeps a second workstation from changing the same
            // order at the same time.
            order.SetSQL("SELECT PlatBank.*, t.IdSpr AS IdSubject, t.Type_Spr AS Id_Type FROM PlatBank "
                         "LEFT OUTER JOIN Type_oper t ON t.Id = PlatBank.IdTypePlat WHERE PlatBank.Id = :IdDoc");
            order.ParamByName("IdDoc") = qx::db::Value(id);
            {
                // The lock is taken before the order is opened, so the status and IdMain tested
                // below are read under it. It is a statement of its own because WITH LOCK applies
                // to a select from a single table, not to the join.
                TcsViewQuery lock;
                lock.SetSQLConnection(&conn);
                lock.SetSQL("SELECT Id FROM PlatBank WHERE Id = :Id WITH LOCK");
                lock.ParamByName("Id") = qx::db::Value(id);
                lock.open();
                lock.close();
            }
            order.open();
            if (order.isEmpty() || id < 1) {
                error = "Документ не найден в базе данных ";
                if (id > 0) error += " (Возможно удален с другой рабочей станции)";
            } else {
                prefix = orderPrefix(order);
                const int status = qx::db::intOf(order, "Status");
                int idMain = qx::db::intOf(order, "IdMain");
                // After this test and the next one, an order with status 0 can only go to paid and
                // one with status 1 only to draft.
                if (status == Target) {
                    error = "Документ уже в статусе " + targetText;
                } else if (status >= 2) {
                    error = "Закрытые документы не обрабатываются";
                } else {
                    if (idMain > 0) {
                        // The old document goes in both directions. On the way to draft that is
                        // the purpose; on the way to paid it clears a document still linked to the
                        // draft, whose id is then used again.
                        const std::string e = removeLinkedDoc(Shop, idMain);
                        if (!e.empty()) error = " Ошибка при удалении привязанного к п/п документа: " + e;
                    }
                    if (error.empty() && Target == 1) {
                        // Going back to draft leaves IdMain in the order, so a repeated payment
                        // reuses it. An order with IdMain 500 gets document 500 again once the old
                        // one is deleted; an order without a link takes a new id. The check that
                        // follows stops if a row with that id exists.
                        const int idDoc = idMain > 0 ? idMain : Shop.idGenerator().NextId("Main");
                        if (mainExists(conn, idDoc))
                            throw std::runtime_error("Ошибка при получении уникального ID документа (таблица <MAIN>)");
                        insertPaymentDoc(Shop, order, idDoc);
                        if (Shop.User) Shop.User->WriteDocAction(0, idDoc, 2, "Main", kNote, 0);
                        Moves move;
                        // Movements are read for id 0, matching the IdMoves of 0 with which the
                        // document was just inserted.
                        Shop.ReadMoves(0, move);
                        ShopDocOf(Shop).ChangeStatus(idDoc, 0, move, kNote, error, false);
                        if (error.empty()) {
                            TcsViewQuery upd;
                            upd.SetSQLConnection(&conn);
                            // The status in the condition makes the update hit one row only while
                            // the order is still a draft. Another row count sets the error, and
                            // the rollback below then takes the new document away with it.
                            upd.SetSQL("UPDATE PlatBank SET Status = 1, IdMain = :IdMain WHERE Id = :Id AND Status = 0");
                            upd.ParamByName("IdMain") = qx::db::Value(idDoc);
                            upd.ParamByName("Id") = qx::db::Value(id);
                            if (upd.ExecSQL() != 1) error = "Статус документа изменен на другой рабочей станции";
                            else if (Shop.User) Shop.User->WriteDocAction(0, id, 18, "PLATBANK", kNote, 0);
                        }
                    } else if (error.empty()) {
                        TcsViewQuery upd;
                        upd.SetSQLConnection(&conn);
                        // IdMain is left as it is; only the status returns to 0, and again only
                        // from 1.
                        upd.SetSQL("UPDATE PlatBank SET Status = 0 WHERE Id = :Id AND Status = 1");
                        upd.ParamByName("Id") = qx::db::Value(id);
                        if (upd.ExecSQL() != 1) error = "Статус документа изменен на другой рабочей станции";
                        else if (Shop.User)
                            Shop.User->WriteDocAction(0, id, 17, "PLATBANK",
                                                      "Изменение статуса платежного поручения на Черновик", 0);
                    }
                }
            }
            order.close();
            // The error text alone decides here: a refusal undoes this one order, and the loop
            // goes on to the next.
            if (error.empty()) {
                tx.commit();
                changed.push_back(id);
            } else {
                tx.rollback();
            }
        } catch (const std::exception& e) {
            const std::string text = e.what();
            // A conflict concerns one order, so it is reported and the loop continues. It can
            // strike at the lock itself, before the order was read, which is why the number and
            // date are fetched here by a plain select without a lock.
            if (isLockConflict(text)) {
                error = "Статус документа изменен на другой рабочей станции";
                // The order is named as it was last written.
                try {
                    TcsViewQuery named;
                    named.SetSQLConnection(&conn);
                    named.SetSQL("SELECT NumDoc, DateDoc FROM PlatBank WHERE Id = :Id");
                    named.ParamByName("Id") = qx::db::Value(id);
                    named.open();
                    if (!named.isEmpty()) prefix = orderPrefix(named);
                } catch (const std::exception&) {
                    // Unnamed, the line still tells what happened.
                }
            } else {
                // This line is added directly, without the order's prefix, and the break skips the
                // common push below. The remaining ids are not tried, while those committed
                // earlier are still returned.
                Errors.push_back("Ошибка при изменения статуса платежных поручений: " + text);
                break;
            }
        }
        if (!error.empty()) Errors.push_back(prefix + error);
    }
    return changed;
}

// ---- purpose lines --------------------------------------------------------------------

namespace {

// A recursive-descent reader of the four operations over numbers.
class TFormulaReader {
public:
    explicit TFormulaReader(std::string Text) : s_(std::move(Text)) {}
    // The whole text must be used up: "2+3)" yields 5 from sum(), but the bracket left over makes
    // the formula invalid.
    std::optional<double> Read() {
        const auto v = sum();
        if (!v || p_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    // Operands are whole products, so multiplication binds tighter: 2+3*4 is 14. The loop folds
    // from the left, so 10-4-3 is 3.
    std::optional<double> sum() {
        auto v = product();
        while (v && p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) {
            const char op = s_[p_++];
            const auto r = product();
            if (!r) return std::nullopt;
            v = op == '+' ? *v + *r : *v - *r;
        }
        return v;
    }
    std::optional<double> product() {
        auto v = factor();
        while (v && p_ < s_.size() && (s_[p_] == '*' || s_[p_] == '/')) {
            const char op = s_[p_++];
            const auto r = factor();
            // Division by zero makes the formula invalid instead of letting an infinity reach the
            // payment text.
            if (!r || (op == '/' && *r == 0)) return std::nullopt;
            v = op == '*' ? *v * *r : *v / *r;
        }
        return v;
    }
    std::optional<double> factor() {
        if (p_ >= s_.size()) return std::nullopt;
        // A sign applies to the factor after it and may be repeated or follow an operator: 2*-3 is
        // -6.
        if (s_[p_] == '-' || s_[p_] == '+') {
            const char op = s_[p_++];
            const auto v = factor();
            if (!v) return std::nullopt;
            return op == '-' ? -*v : *v;
        }
        if (s_[p_] == '(') {
            ++p_;
            // The parentheses start again at the lowest precedence, and a missing closing one
            // makes the formula invalid.
            const auto v = sum();
            if (!v || p_ >= s_.size() || s_[p_] != ')') return std::nullopt;
            ++p_;
            return v;
        }
        std::string digits;
        while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.' || s_[p_] == ','))
            digits += s_[p_] == ',' ? '.' : s_[p_], ++p_;
        // Point and comma both serve as the decimal separator, and only one is allowed per number:
        // "12,5" is 12.5, but "1,250.50" is rejected. No digits at all, such as a letter or an
        // operator in this place, is rejected too.
        if (digits.empty() || std::count(digits.begin(), digits.end(), '.') > 1) return std::nullopt;
        return std::strtod(digits.c_str(), nullptr);
    }
    std::string s_;
    size_t p_ = 0;
};

std::string fixed2(double X) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", RoundToDigits(2, X));
    return buf;
}

} // namespace

std::optional<double> EvalBankPPFormula(const std::string& Formula, const std::string& SumText) {
    // Spaces that group the digits are removed, so "1 250,50" becomes "1250,50"; an empty sum
    // counts as 0.
    std::string sum;
    for (char c : SumText)
        if (c != ' ') sum += c;
    if (sum.empty()) sum = "0";
    std::string text;
    // The formula is upper-cased first, so a small s also stands for the sum. The sum goes in
    // within parentheses and so acts as one operand: "[S/2]" with "1 000" becomes "(1000)/2" and
    // gives 500.
    for (char c : ReplaceWholeWord("S", UpperCaseRus(Formula), "(" + sum + ")"))
        if (c != '[' && c != ']' && c != ' ') text += c;
    return TFormulaReader(text).Read();
}

std::optional<std::string> ApplyBankPPFormulas(const std::string& Line, const std::string& SumText) {
    std::string line = Line;
    for (int i = 0; i < 11; ++i) {
        const size_t open = line.find('['), close = line.find(']');
        // The search ends when no pair is left, when the first closing bracket stands before the
        // first opening one, or when the pair is empty. The text is then returned with what was
        // replaced so far.
        if (open == std::string::npos || close == std::string::npos || close < open + 2) break;
        const std::string bracketed = line.substr(open, close - open + 1);
        const auto value = EvalBankPPFormula(bracketed, SumText);
        // One formula that cannot be evaluated gives up the whole result, including the
        // replacements already made in the copy.
        if (!value) return std::nullopt;
        // Equal formulas are replaced together and use up one pass. The value holds no brackets,
        // so the next search finds the next formula.
        line = ReplaceAllText(line, bracketed, fixed2(*value));
    }
    return line;
}

std::string BankPPVatText(int Rate, double Sum) {
    if (Rate == 0) return "Без НДС";
    const std::string lead = Rate == 10   ? std::string("В т.ч. НДС 10% ")
                             : Rate == 18 ? std::string("В т.ч. НДС 18% ")
                                          : "В т.ч. НДС " + std::to_string(Rate) + "% ";
    // The tax is taken out of a sum that already includes it: 1180 at 18 percent gives 1180 / 118
    // * 18 = 180.00.
    return lead + fixed2(RoundToDigits(2, Sum / (100 + Rate) * Rate));
}

int AddBankPPPrimText(std::string (&Lines)[3], const int (&Widths)[3], int Focused, const std::string& Phrase) {
    if (Focused < 0 || Focused > 2) return -1;
    std::string& line = Lines[Focused];
    const int width = Widths[Focused];
    // The strict comparison leaves room for the joining space. With width 10 and a line of 4
    // characters, a phrase of 5 fits exactly, and one of 6 does not.
    if (Utf8Length(line + Phrase) < width) {
        line = StrLeft(line + " " + Phrase, width);
        return Focused;
    }
    // The first line stays untouched when it hands the phrase on. The second does not pass it
    // further, so this recursion goes one step deep.
    if (Focused == 0) return AddBankPPPrimText(Lines, Widths, 1, Phrase);
    // On the second or third line a phrase that does not fit is not added; the line is only cut to
    // its width and keeps the focus.
    line = StrLeft(line, width);
    return Focused;
}
