// The money side of the opening balances of a closing: the balance of every
// object of accounting that is neither supplier nor buyer (per analytic
// record and in currency), the open rest of every supplier and buyer
// document and payment, and the unpaid rest of the internal moves between
// warehouses that act as counterparties. The steps read the database only
// (in the run's transaction when a real run has one) and fill the result
// lists of the closing; each reads per object one grouped or ordered result
// per side and walks them in step, so no query runs per document except the
// one that names a document in an error text.

#include "closing/ShopSeasonClosing.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "payments/PlatByDocSettings.h"
#include "platform/db/Field.h"
#include "platform/os/NameValue.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>

// The helpers have a namespace of their own: the closing's sources are
// compiled together, and their anonymous namespaces meet.
namespace season_money {

namespace db = qx::db;

const Currency kCent = Currency::fromRaw(100);

// The documents of the closed period: posted or closed, no orders, dated
// before the new start. "+0" keeps the server off the indexes of Status and
// IsInvoice, which select almost every row.
std::string periodOf(const std::string& Table) {
    return Table + ".Status+0 > 0 AND " + Table + ".IsInvoice+0 = 0 AND " + Table + ".DateDoc < :Dat";
}

std::string money2(Currency V) { return V.toFixed(2); }
std::string money5(Currency V) { return db::formatScaled4("0.00###", V.raw()); }

// V * Part / Whole, rounded once to four decimals (half away from zero);
// V itself when Whole is zero.
Currency shareOf(Currency V, Currency Part, Currency Whole) {
    if (Whole.isZero()) return V;
    const __int128 num = static_cast<__int128>(V.raw()) * Part.raw();
    const __int128 den = Whole.raw();
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice >= (den < 0 ? -den : den)) q += ((num < 0) != (den < 0)) ? -1 : 1;
    return Currency::fromRaw(static_cast<std::int64_t>(q));
}

// A read of the closing's connection, prepared once and opened again per
// object with new values.
struct Read {
    TcsViewQuery q;
    Read(TShop& Shop, const std::string& Sql) {
        q.SetSQLConnection(&Shop.Connection());
        q.SetSQL(Sql);
        q.Prepare();
    }
    Read& bind(const char* Name, const db::Value& V) {
        q.ParamByName(Name) = V;
        return *this;
    }
    void open() { q.open(); }
    bool eof() const { return q.eof(); }
    void next() { q.next(); }
    int i(int Col) const { return q.field(Col).isNull() ? 0 : q.field(Col).asInteger(); }
    Currency m(int Col) const { return Currency::fromRaw(q.field(Col).asCurrency()); }
    std::string s(int Col) const { return TrimRight(q.field(Col).asString()); }
    ~Read() {
        if (q.active()) q.close();
    }
};

// The ids a read gives in its first column.
std::vector<int> idsOf(TShop& Shop, const std::string& Sql) {
    Read r(Shop, Sql);
    std::vector<int> out;
    for (r.open(); !r.eof(); r.next()) out.push_back(r.i(0));
    return out;
}

// The columns of a table as the catalogue has them, upper case.
std::set<std::string> columnsOf(TShop& Shop, std::string_view Table) {
    std::set<std::string> out;
    for (const TCatalogueField& f : CatalogueFields(Shop.Connection(), Table)) out.insert(UpperCaseRus(Trim(f.Name)));
    return out;
}

// A kept field's column without "MAIN.".
std::string columnOf(const std::string& Field) {
    const std::string f = UpperCaseRus(Trim(Field));
    return f.rfind("MAIN.", 0) == 0 ? f.substr(5) : f;
}

// A sum entry "NAME=expression".
struct SumField {
    std::string Name, Expression;
};

std::vector<SumField> sumFieldsOf(const std::vector<std::string>& Entries) {
    std::vector<SumField> out;
    for (const std::string& e : Entries) {
        const size_t eq = e.find('=');
        if (eq == std::string::npos) continue;
        out.push_back({Trim(e.substr(0, eq)), Trim(e.substr(eq + 1))});
    }
    return out;
}

// The expression of a checked sum entry as it stands in a read of Main:
// bare names are Main's columns (also inside the sum over the rows, where
// Doc would otherwise take them), and one with "DOC." is summed over the
// document's rows.
std::string sumColumnSql(const std::string& Expression) {
    std::string e;
    for (size_t i = 0; i < Expression.size();) {
        const char c = Expression[i];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < Expression.size() &&
                   (std::isalnum(static_cast<unsigned char>(Expression[j])) || Expression[j] == '_' ||
                    Expression[j] == '$' || Expression[j] == '.'))
                ++j;
            const std::string word = Expression.substr(i, j - i);
            e += word.find('.') == std::string::npos ? "MAIN." + word : word;
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < Expression.size() &&
                   (std::isdigit(static_cast<unsigned char>(Expression[j])) || Expression[j] == '.'))
                ++j;
            e += Expression.substr(i, j - i);
            i = j;
        } else {
            e += c;
            ++i;
        }
    }
    if (e.find("DOC.") != std::string::npos) return "(SELECT SUM(" + e + ") FROM Doc WHERE Doc.IdDoc = Main.Id)";
    return "(" + e + ")";
}

// The reasons why the field lists cannot stand in a statement; the window
// checks them too, but a script may run a step on the stored settings.
std::vector<std::string> fieldFaults(TShop& Shop, const std::vector<std::string>& Kept,
                                     const std::vector<std::string>& Sums) {
    std::vector<std::string> faults;
    if (Kept.empty() && Sums.empty()) return faults;
    const std::set<std::string> main = columnsOf(Shop, "MAIN"), doc = columnsOf(Shop, "DOC");
    for (const std::string& f : Kept)
        if (std::string why = SeasonClosingKeptFieldFault(f, main); !why.empty()) faults.push_back(why);
    for (const std::string& s : Sums)
        if (std::string why = SeasonClosingSumFieldFault(s, main, doc); !why.empty())
            faults.push_back(s + ": " + why);
    return faults;
}

// The columns a document read starts with.
const char* const kDocColumns = "Main.Id, Main.NDoc, Main.N_Sf, Main.DateDoc, Main.IdType1, Main.IdSpr1, "
                                "Main.IdType2, Main.IdSpr2, Main.Summa, Main.Summa2";
enum { cId, cNDoc, cNSf, cDate, cType1, cSpr1, cType2, cSpr2, cSumma, cSumma2, cExtra };

// A document with the values its balance record takes.
struct Document {
    int Id = 0, IdType1 = 0, IdSpr1 = 0, IdType2 = 0, IdSpr2 = 0;
    Currency Summa, Summa2;
    std::string DateDoc, NDoc, N_Sf;
    std::vector<std::string> Kept;   // values of the kept columns, as text
    std::vector<Currency> Sums;      // values of the sum expressions
};

// Reads the documents of a statement that starts with kDocColumns, then the
// kept columns, then the sum expressions.
std::vector<Document> readDocuments(Read& r, size_t KeptCount, size_t SumCount) {
    std::vector<Document> out;
    for (r.open(); !r.eof(); r.next()) {
        Document d;
        d.Id = r.i(cId);
        d.NDoc = r.s(cNDoc);
        d.N_Sf = r.s(cNSf);
        d.DateDoc = db::formatDateTime("dd.mm.yyyy", r.q.field(cDate).asDateTime());
        d.IdType1 = r.i(cType1);
        d.IdSpr1 = r.i(cSpr1);
        d.IdType2 = r.i(cType2);
        d.IdSpr2 = r.i(cSpr2);
        d.Summa = r.m(cSumma);
        d.Summa2 = r.m(cSumma2);
        for (size_t k = 0; k < KeptCount; ++k) {
            const db::Field& f = r.q.field(static_cast<int>(cExtra + k));
            d.Kept.push_back(f.isNull() ? std::string() : TrimRight(f.asString()));
        }
        for (size_t k = 0; k < SumCount; ++k) d.Sums.push_back(r.m(static_cast<int>(cExtra + KeptCount + k)));
        out.push_back(std::move(d));
    }
    r.q.close();
    return out;
}

// The first lines of a balance record: date, number, invoice number.
std::vector<std::string> recordHead(const Document& D) {
    return {"MAIN.DATEDOC=" + D.DateDoc, "MAIN.NDOC=" + D.NDoc, "MAIN.N_SF=" + D.N_Sf};
}

// A sum line: set, or added to the line of that name an earlier sum line of
// the record made. A line of another kind with that name (the rest, a kept
// column) is replaced, so the sum carried is what the column gets.
void addSumLine(std::vector<std::string>& Lines, std::set<std::string>& SumNames, const std::string& Name,
                Currency V) {
    const std::string key = UpperCaseRus(Name);
    if (SumNames.count(key)) {
        const Currency old = Currency::parse(qx::os::valueOfName(Lines, Name)).value_or(Currency());
        qx::os::setNameValue(Lines, Name, money5(old + V));
        return;
    }
    SumNames.insert(key);
    qx::os::setNameValue(Lines, Name, money5(V));
}

// Adds a sum to a document's entry of the internal payments.
void addInnerPaid(TSortedList& List, int IdDoc, Currency Sum) {
    const std::string name = std::to_string(IdDoc);
    const Currency old = Currency::parse(List.GetString(name)).value_or(Currency());
    List.SetString(name, db::formatScaled4("0.00##", (old + Sum).raw()));
}

Currency innerPaid(const TSortedList& List, int IdDoc) {
    return Currency::parse(List.GetString(std::to_string(IdDoc))).value_or(Currency());
}

} // namespace season_money

bool TShopSeasonClosing::stepError(std::string& ErrorMessage, const std::string& Text) {
    ErrorMessage = Text;
    if (!IsCheckOnly) return false;
    ErrorList.push_back(Text);
    return true;
}

// ---------------------------------------------------------------------------
// Objects of accounting and their analytic records

bool TShopSeasonClosing::CalcOperQuantity(std::string& ErrorMessage) {
    using namespace season_money;
    OperRestList.clear();
    const db::Value dat(NewSeasonDate);

    struct Object {
        int Id = 0, TypeSpr = 0, IdCurrency = 0;
        std::string Code, Name;
    };
    std::vector<Object> objects;
    {
        // An object whose TypeKontragent is empty does not qualify either.
        Read r(shop_, "SELECT Id, Code, Name, Type_spr, IdCurrency FROM Type_oper WHERE Status >= 0 AND Has_row = 0 "
                      "AND TypeKontragent NOT IN (1, 2) AND Id <> :IdTypeOperRest");
        r.bind("IdTypeOperRest", db::Value(IdTypeOperRest));
        for (r.open(); !r.eof(); r.next()) objects.push_back({r.i(0), r.i(3), r.i(4), r.s(1), r.s(2)});
    }
    progress_->SetMaxValue(static_cast<int>(objects.size()));

    // Sums of one side: the object's whole sum, or grouped by analytic record.
    const std::string money = "SUM(Main.Summa)", currency = "SUM(Main.SummaV)";
    const std::string inCurrency = " AND Main.IdCurrency = :IdCurrency";
    auto total = [&](int Side, bool Currency_) {
        const std::string n = std::to_string(Side);
        return "SELECT " + (Currency_ ? currency : money) + " FROM Main WHERE Main.IdType" + n + " = :IdType AND " +
               periodOf("Main") + (Currency_ ? inCurrency : "");
    };
    auto grouped = [&](int Side, bool Currency_) {
        const std::string n = std::to_string(Side);
        return "SELECT Main.IdSpr" + n + ", " + (Currency_ ? currency : money) + " FROM Main WHERE Main.IdType" + n +
               " = :IdType AND " + periodOf("Main") + (Currency_ ? inCurrency : "") + " GROUP BY Main.IdSpr" + n +
               " ORDER BY Main.IdSpr" + n;
    };
    // Prepared once, reopened per object.
    std::unique_ptr<Read> totals[2][2], groups[2][2];
    auto sumOf = [&](int Side, bool InCurrency, const Object& o) {
        std::unique_ptr<Read>& r = totals[Side - 1][InCurrency];
        if (!r) r = std::make_unique<Read>(shop_, total(Side, InCurrency));
        r->bind("IdType", db::Value(o.Id)).bind("Dat", dat);
        if (InCurrency) r->bind("IdCurrency", db::Value(o.IdCurrency));
        r->open();
        const Currency s = r->eof() ? Currency() : r->m(0);
        r->q.close();
        return s;
    };
    struct Group {
        int Id;
        Currency Sum;
    };
    auto groupsOf = [&](int Side, bool InCurrency, const Object& o) {
        std::unique_ptr<Read>& r = groups[Side - 1][InCurrency];
        if (!r) r = std::make_unique<Read>(shop_, grouped(Side, InCurrency));
        r->bind("IdType", db::Value(o.Id)).bind("Dat", dat);
        if (InCurrency) r->bind("IdCurrency", db::Value(o.IdCurrency));
        std::vector<Group> out;
        for (r->open(); !r->eof(); r->next()) out.push_back({r->i(0), r->m(1)});
        r->q.close();
        return out;
    };
    std::unique_ptr<Read> records;

    int position = 0;
    for (const Object& o : objects) {
        progress_->SetPosition(++position);
        if (o.TypeSpr < 1) {
            const Currency s = RoundMoney(sumOf(1, false, o) - sumOf(2, false, o));
            const Currency sv = o.IdCurrency > 0 ? sumOf(1, true, o) - sumOf(2, true, o) : Currency();
            if (!s.isZero() || !sv.isZero())
                OperRestList.push_back({std::to_string(o.Id), money2(s) + "," + money5(sv), {}});
            continue;
        }

        if (!records)
            records = std::make_unique<Read>(shop_, "SELECT Id FROM CommonSpr WHERE Id_Type = :Kind ORDER BY Id");
        records->bind("Kind", db::Value(o.TypeSpr));
        std::vector<int> ids;
        for (records->open(); !records->eof(); records->next()) ids.push_back(records->i(0));
        records->q.close();

        std::vector<std::string> lines;
        Currency t, tv;
        // One walk over the records with both sides' groups in step. A group
        // that names no record of the kind (before a record, or past the
        // last one) is an error, so that no balance is lost; groups without
        // a record (0 or empty) are the analytics check's business.
        auto pass = [&](bool InCurrency) -> bool {
            const std::vector<Group> side[2] = {groupsOf(1, InCurrency, o), groupsOf(2, InCurrency, o)};
            size_t at[2] = {0, 0};
            auto unmatched = [&](int s, int Id) {
                return std::string(s == 0 ? "В документах обнаружен несуществующий IdSpr1="
                                          : "В документах обнаружен несуществующий IdSpr2=") +
                       std::to_string(Id) + " для объекта учета " + o.Code + " " + o.Name + " (код справочника " +
                       std::to_string(o.TypeSpr) + ")";
            };
            // Passes the groups below Limit (all when Limit is 0), naming the
            // first that matches no record.
            auto passBelow = [&](int s, int Limit) -> bool {
                bool named = false;
                for (; at[s] < side[s].size() && (Limit == 0 || side[s][at[s]].Id < Limit); ++at[s])
                    if (!named && side[s][at[s]].Id > 0) {
                        named = true;
                        if (!stepError(ErrorMessage, unmatched(s, side[s][at[s]].Id))) return false;
                    }
                return true;
            };
            for (int id : ids) {
                Currency b;
                for (int s = 0; s < 2; ++s) {
                    if (!passBelow(s, id)) return false;
                    if (at[s] < side[s].size() && side[s][at[s]].Id == id) {
                        b += s == 0 ? side[s][at[s]].Sum : -side[s][at[s]].Sum;
                        ++at[s];
                    }
                }
                if (b.isZero()) continue;
                const std::string name = std::to_string(id);
                if (!InCurrency) {
                    qx::os::setNameValue(lines, name, money2(b));
                    t += b;
                } else {
                    const auto old = qx::os::findValue(lines, name);
                    qx::os::setNameValue(lines, name, (old ? *old + "," : std::string("0.00,")) + money5(b));
                    tv += b;
                }
            }
            for (int s = 0; s < 2; ++s)
                if (!passBelow(s, 0)) return false;
            return true;
        };
        if (!pass(false)) return false;
        if (o.IdCurrency > 0 && !pass(true)) return false;
        if (!lines.empty()) OperRestList.push_back({std::to_string(o.Id), money2(t) + "," + money5(tv), lines});
    }
    return true;
}

// ---------------------------------------------------------------------------
// Suppliers and buyers

bool TShopSeasonClosing::CalcOperQuantityByKontragent1(std::string& ErrorMessage) {
    // Each pass over the counterparties counts the internal payments afresh.
    InnerPaidList.Clear();
    return calcByKontragent(1, ErrorMessage);
}

bool TShopSeasonClosing::CalcOperQuantityByKontragent2(std::string& ErrorMessage) {
    return calcByKontragent(2, ErrorMessage);
}

bool TShopSeasonClosing::calcByKontragent(int TypeKontragent, std::string& ErrorMessage) {
    using namespace season_money;
    const bool supplier = TypeKontragent == 1;
    TSeasonClosingRestList& result = supplier ? KontragentRestList1 : KontragentRestList2;
    result.clear();
    const std::vector<std::string>& keptList = supplier ? FieldListByKontragent1 : FieldListByKontragent2;
    const std::vector<std::string>& sumList = supplier ? SumFieldsByKontragent1 : SumFieldsByKontragent2;
    if (const std::vector<std::string> faults = fieldFaults(shop_, keptList, sumList); !faults.empty()) {
        ErrorMessage = faults.front();
        if (!IsCheckOnly) return false;
        ErrorList.insert(ErrorList.end(), faults.begin(), faults.end());
        return true;
    }
    const bool withSumma2 = !supplier && shop_.Service<TPlatByDocSettings>().IsCustomerPlatWithSumma2;
    const db::Value dat(NewSeasonDate), kind(TypeKontragent);

    std::vector<std::string> kept;
    for (const std::string& f : keptList) kept.push_back(columnOf(f));
    const std::vector<SumField> sums = sumFieldsOf(sumList);

    // Warehouses of the enterprise that act as counterparties: record -> object.
    std::unordered_map<int, int> linked;
    {
        Read r(shop_, "SELECT CommonSpr.Id, CommonSpr.IdTypeOperRow FROM CommonSpr JOIN Type_oper ON Type_oper.Id = "
                      "CommonSpr.IdTypeOperRow WHERE CommonSpr.IdTypeOperRow > 0 AND Type_oper.Has_row = 1");
        for (r.open(); !r.eof(); r.next()) linked[r.i(0)] = r.i(1);
    }
    struct Counterparty {
        int Id = 0, IdSpr = 0;
    };
    std::vector<Counterparty> objects;
    std::map<int, std::set<int>> byFirm;
    {
        Read r(shop_, "SELECT Id, IdSpr, TypeKontragent FROM Type_oper");
        for (r.open(); !r.eof(); r.next()) {
            if (r.i(1) > 0) byFirm[r.i(1)].insert(r.i(0));
            if (r.i(2) == TypeKontragent) objects.push_back({r.i(0), r.i(1)});
        }
    }
    progress_->SetMaxValue(static_cast<int>(objects.size()));

    // K receives: its side 1 with a positive sum or its side 2 with a
    // negative one; K gives: the other way round.
    const std::string receiving =
        "((#.IdType1 = :K AND #.Summa > 0) OR (#.IdType2 = :K AND #.Summa < 0))";
    const std::string giving = "((#.IdType2 = :K AND #.Summa > 0) OR (#.IdType1 = :K AND #.Summa < 0))";
    auto on = [](std::string Condition, const std::string& Table) {
        return ReplaceSubStr("#", Condition, Table);
    };
    const std::string& payments = supplier ? receiving : giving;
    const std::string& debts = supplier ? giving : receiving;

    std::string columns = kDocColumns;
    for (const std::string& c : kept) columns += ", Main." + c;
    std::string debtColumns = columns;
    for (const SumField& s : sums) debtColumns += ", " + sumColumnSql(s.Expression);
    Read payDocs(shop_, "SELECT " + columns + " FROM Main WHERE " + on(payments, "Main") + " AND " + periodOf("Main") +
                            " ORDER BY Main.Id");
    Read debtDocs(shop_, "SELECT " + debtColumns + " FROM Main WHERE " + on(debts, "Main") + " AND " +
                             periodOf("Main") + " ORDER BY Main.Id");
    // What each payment of K paid, and what paid each debt of K; the other
    // document of a link must be of the period too.
    Read payLinks(shop_, "SELECT PlatByDoc.IdPlat, PlatByDoc.Summa, M.Id, M.IdType1, M.IdSpr1, M.IdType2, M.IdSpr2, "
                         "M.Summa FROM PlatByDoc JOIN Main ON Main.Id = PlatByDoc.IdPlat JOIN Main M ON M.Id = "
                         "PlatByDoc.IdDoc WHERE " +
                             on(payments, "Main") + " AND " + periodOf("Main") +
                             " AND PlatByDoc.Summa > 0 AND PlatByDoc.IsInvoice = 0 AND PlatByDoc.TypeKontragent = "
                             ":Kind AND " +
                             periodOf("M") + " ORDER BY PlatByDoc.IdPlat");
    Read debtLinks(shop_, "SELECT PlatByDoc.IdDoc, PlatByDoc.Summa, M.Id, M.IdType1, M.IdSpr1, M.IdType2, M.IdSpr2, "
                          "M.Summa FROM PlatByDoc JOIN Main ON Main.Id = PlatByDoc.IdDoc JOIN Main M ON M.Id = "
                          "PlatByDoc.IdPlat WHERE " +
                              on(debts, "Main") + " AND " + periodOf("Main") +
                              " AND PlatByDoc.IsInvoice = 0 AND PlatByDoc.TypeKontragent = :Kind AND " +
                              periodOf("M") + " ORDER BY PlatByDoc.IdDoc");

    // A link with the other document's sides and sum.
    struct Link {
        int Key = 0, Id = 0, IdType1 = 0, IdSpr1 = 0, IdType2 = 0, IdSpr2 = 0;
        Currency Sum, Summa;
    };
    auto readLinks = [&](Read& r, int K) {
        r.bind("K", db::Value(K)).bind("Dat", dat).bind("Kind", kind);
        std::vector<Link> out;
        for (r.open(); !r.eof(); r.next())
            out.push_back({r.i(0), r.i(2), r.i(3), r.i(4), r.i(5), r.i(6), r.m(1), r.m(7)});
        r.q.close();
        return out;
    };

    int position = 0;
    for (const Counterparty& k : objects) {
        progress_->SetPosition(++position);
        const int K = k.Id;
        const std::set<int> none;
        const std::set<int>& firm = k.IdSpr > 0 ? byFirm[k.IdSpr] : none;
        payDocs.bind("K", db::Value(K)).bind("Dat", dat);
        debtDocs.bind("K", db::Value(K)).bind("Dat", dat);
        const std::vector<Document> pays = readDocuments(payDocs, kept.size(), 0);
        const std::vector<Document> owed = readDocuments(debtDocs, kept.size(), sums.size());
        const std::vector<Link> paid = readLinks(payLinks, K), paying = readLinks(debtLinks, K);

        // One document: its amount, record and allocated sum.
        auto process = [&](const Document& d, bool isPayment, const std::vector<Link>& links, size_t& at) -> bool {
            // K on the receiving side of this document, or the giving one.
            const bool kReceives = supplier == isPayment;
            Currency a;
            int c = 0;
            if (isPayment) {
                if (supplier) {
                    if (d.IdType1 == K) a = d.Summa + d.Summa2, c = d.IdSpr1;
                    else a = -d.Summa, c = d.IdSpr2;
                } else {
                    if (d.IdType2 == K) a = d.Summa, c = d.IdSpr2;
                    else a = -d.Summa, c = d.IdSpr1;
                }
            } else {
                if (supplier) {
                    if (d.IdType2 == K) a = d.Summa, c = d.IdSpr2;
                    else a = -d.Summa, c = d.IdSpr1;
                } else {
                    if (d.IdType1 == K) a = d.Summa + (withSumma2 ? d.Summa2 : Currency()), c = d.IdSpr1;
                    else a = -d.Summa, c = d.IdSpr2;
                }
            }
            const auto linkedTo = linked.find(c);
            Currency allocated;
            while (at < links.size() && links[at].Key < d.Id) ++at;
            for (; at < links.size() && links[at].Key == d.Id; ++at) {
                const Link& m = links[at];
                const bool negative = m.Summa < Currency(), positive = m.Summa > Currency();
                // K with the counterparty record on the other document's side 1, or side 2.
                const bool side1 = m.IdSpr1 == c && m.IdType1 == K, side2 = m.IdSpr2 == c && m.IdType2 == K;
                if (isPayment) {
                    // M is the paid document.
                    const bool byRule = supplier ? (negative && side1) || (positive && side2)
                                                 : (negative && side2) || (positive && side1);
                    if (byRule) {
                        allocated += m.Sum;
                    } else if (positive && firm.count(m.IdType2) && linkedTo != linked.end() &&
                               (supplier || linkedTo->second == m.IdType1)) {
                        // A payment between warehouses of the firm.
                        allocated += m.Sum;
                        addInnerPaid(InnerPaidList, m.Id, m.Sum);
                    }
                } else {
                    // M is the paying document.
                    const bool byRule = supplier ? (negative && side2) || (positive && side1)
                                                 : (negative && side1) || (positive && side2);
                    if (byRule) allocated += m.Sum;
                }
            }
            const Currency rest = a - allocated;
            const bool error = (supplier && !isPayment) ? rest < -kCent : rest <= -kCent;
            if (error) {
                const std::string text =
                    docCaption(d.Id) + (isPayment ? ": Сумма разнесено " : ": Сумма оплачено ") + money2(allocated) +
                    " не соответствует сумме по документу " + money2(supplier ? a : d.Summa);
                return stepError(ErrorMessage, text);
            }
            if (rest < kCent) return true;

            std::vector<std::string> lines = recordHead(d);
            if (kReceives) {
                lines.push_back("MAIN.IDTYPE1=" + std::to_string(K));
                lines.push_back("MAIN.IDSPR1=" + std::to_string(c));
                lines.push_back("MAIN.IDTYPE2=" + std::to_string(IdTypeOperRest));
            } else {
                lines.push_back("MAIN.IDTYPE2=" + std::to_string(K));
                lines.push_back("MAIN.IDSPR2=" + std::to_string(c));
                lines.push_back("MAIN.IDTYPE1=" + std::to_string(IdTypeOperRest));
            }
            lines.push_back("MAIN.SUMMA=" + money2(rest));
            for (size_t i = 0; i < kept.size(); ++i) lines.push_back("MAIN." + kept[i] + "=" + d.Kept[i]);
            if (!isPayment) {
                const bool negativeDebt = supplier ? d.Summa < Currency() : d.IdType2 == K;
                std::set<std::string> sumNames;
                for (size_t i = 0; i < sums.size(); ++i) {
                    Currency v = d.Sums[i];
                    // Only what is above zero is a share of the debt.
                    if (v > Currency()) v = shareOf(v, rest, a);
                    if (negativeDebt) v = -v;
                    if (v > Currency()) addSumLine(lines, sumNames, sums[i].Name, v);
                }
            }
            result.push_back({std::to_string(d.Id), {}, std::move(lines)});
            return true;
        };

        size_t atPaid = 0, atPaying = 0;
        auto payments_ = [&] {
            for (const Document& d : pays)
                if (!process(d, true, paid, atPaid)) return false;
            return true;
        };
        auto debts_ = [&] {
            for (const Document& d : owed)
                if (!process(d, false, paying, atPaying)) return false;
            return true;
        };
        if (supplier ? !(payments_() && debts_()) : !(debts_() && payments_())) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Internal moves between warehouses that act as counterparties

bool TShopSeasonClosing::CalcOperQuantityByInnerMoves(std::string& ErrorMessage) {
    using namespace season_money;
    const std::vector<int> linkedIds =
        idsOf(shop_, "SELECT DISTINCT CommonSpr.IdTypeOperRow FROM CommonSpr JOIN Type_oper ON Type_oper.Id = "
                     "CommonSpr.IdTypeOperRow WHERE CommonSpr.IdTypeOperRow > 0 AND Type_oper.Has_row = 1");
    if (linkedIds.empty()) return true;
    const std::set<int> linkedObjects(linkedIds.begin(), linkedIds.end());
    std::string linkedList;
    for (int id : linkedIds) linkedList += (linkedList.empty() ? "" : ",") + std::to_string(id);

    std::vector<std::string> allKept = FieldListByKontragent1, allSums = SumFieldsByKontragent1;
    allKept.insert(allKept.end(), FieldListByKontragent2.begin(), FieldListByKontragent2.end());
    allSums.insert(allSums.end(), SumFieldsByKontragent2.begin(), SumFieldsByKontragent2.end());
    if (const std::vector<std::string> faults = fieldFaults(shop_, allKept, allSums); !faults.empty()) {
        ErrorMessage = faults.front();
        if (!IsCheckOnly) return false;
        ErrorList.insert(ErrorList.end(), faults.begin(), faults.end());
        return true;
    }
    const db::Value dat(NewSeasonDate);

    // Payments between two warehouses that pay a move between the same two.
    {
        Read r(shop_, "SELECT PlatByDoc.IdDoc, PlatByDoc.IdPlat, PlatByDoc.Summa, D.IdType1, D.IdType2, P.IdType1, "
                      "P.IdType2 FROM PlatByDoc JOIN Main D ON D.Id = PlatByDoc.IdDoc JOIN Main P ON P.Id = "
                      "PlatByDoc.IdPlat JOIN Type_oper D1 ON D1.Id = D.IdType1 AND D1.Has_row = 1 JOIN Type_oper D2 "
                      "ON D2.Id = D.IdType2 AND D2.Has_row = 1 JOIN Type_oper P1 ON P1.Id = P.IdType1 AND "
                      "P1.Has_row = 1 JOIN Type_oper P2 ON P2.Id = P.IdType2 AND P2.Has_row = 1 WHERE "
                      "PlatByDoc.IsInvoice = 0 AND PlatByDoc.TypeKontragent IN (1, 2) AND " +
                          periodOf("D") + " AND D.Summa > 0 AND " + periodOf("P") +
                          " AND P.Summa > 0 ORDER BY PlatByDoc.IdDoc");
        r.bind("Dat", dat);
        struct Row {
            int IdDoc, IdPlat, DocType1, DocType2, PlatType1, PlatType2;
            Currency Sum;
        };
        std::vector<Row> rows;
        for (r.open(); !r.eof(); r.next()) rows.push_back({r.i(0), r.i(1), r.i(3), r.i(4), r.i(5), r.i(6), r.m(2)});
        progress_->SetMaxValue(static_cast<int>(rows.size()));
        int position = 0;
        for (const Row& w : rows) {
            progress_->SetPosition(++position);
            if (!linkedObjects.count(w.DocType1) || w.PlatType2 != w.DocType1 || w.PlatType1 != w.DocType2) continue;
            addInnerPaid(InnerPaidList, w.IdDoc, w.Sum);
            addInnerPaid(InnerPaidList, w.IdPlat, w.Sum);
        }
    }

    // The kept columns of both settings, each once; the sums by distinct
    // expression, each carried under the first name given to it.
    std::vector<std::string> kept;
    for (const std::string& f : allKept)
        if (const std::string c = columnOf(f); std::find(kept.begin(), kept.end(), c) == kept.end()) kept.push_back(c);
    std::vector<SumField> sums;
    for (const SumField& s : sumFieldsOf(allSums))
        if (std::none_of(sums.begin(), sums.end(), [&](const SumField& o) { return o.Expression == s.Expression; }))
            sums.push_back(s);

    std::string columns = kDocColumns;
    for (const std::string& c : kept) columns += ", Main." + c;
    for (const SumField& s : sums) columns += ", " + sumColumnSql(s.Expression);
    const TSqlCondition side1 = SQLWhereFromCommaString(linkedList, "Main.IdType1", "T1"),
                        side2 = SQLWhereFromCommaString(linkedList, "Main.IdType2", "T2");
    Read docs(shop_, "SELECT " + columns + " FROM Main WHERE " + side1.Text + " AND " + side2.Text + " AND " +
                         periodOf("Main") + " ORDER BY Main.Id");
    for (const auto& [name, value] : side1.Params) docs.bind(name.c_str(), value);
    for (const auto& [name, value] : side2.Params) docs.bind(name.c_str(), value);
    docs.bind("Dat", dat);
    const std::vector<Document> moves = readDocuments(docs, kept.size(), sums.size());
    progress_->SetPosition(0);
    progress_->SetMaxValue(static_cast<int>(moves.size()));

    int position = 0;
    for (const Document& d : moves) {
        progress_->SetPosition(++position);
        const Currency v = innerPaid(InnerPaidList, d.Id), u = d.Summa, rest = u - v;
        if (rest <= -kCent && u > Currency()) {
            if (!stepError(ErrorMessage, docCaption(d.Id) + ": Сумма оплаты " + money2(v) +
                                             " не соответствует сумме по документу " + money2(u)))
                return false;
            continue;
        }
        if (!(rest >= kCent || u < Currency())) continue;
        std::vector<std::string> lines = recordHead(d);
        lines.push_back("MAIN.IDTYPE1=" + std::to_string(d.IdType1));
        lines.push_back("MAIN.IDTYPE2=" + std::to_string(d.IdType2));
        lines.push_back("MAIN.IDSPR1=" + std::to_string(d.IdSpr1));
        lines.push_back("MAIN.IDSPR2=" + std::to_string(d.IdSpr2));
        lines.push_back("MAIN.SUMMA=" + money2(rest));
        for (size_t i = 0; i < kept.size(); ++i) qx::os::setNameValue(lines, "MAIN." + kept[i], d.Kept[i]);
        std::set<std::string> sumNames;
        for (size_t i = 0; i < sums.size(); ++i) {
            Currency s = d.Sums[i];
            if (s > Currency()) s = shareOf(s, rest, u);
            if (u < Currency()) s = -s;
            if (s > Currency()) addSumLine(lines, sumNames, sums[i].Name, s);
        }
        KontragentRestList2.push_back({std::to_string(d.Id), {}, std::move(lines)});
    }
    return true;
}
