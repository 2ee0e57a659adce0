// Regrading documents: rows, saving, deleting, closing and reopening,
// posting into a receipt and a write-off and unposting them.

#include "documents/ResortDoc.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StatementRetry.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"
#include "references/csCurrency.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace resortdoc {

namespace db = qx::db;

// A step of an operation that failed with its text: the whole operation is
// rolled back and the text reaches the user.
struct ResortFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Wraps an amount for a statement parameter as a Currency, without a detour through a floating
// number.
db::Value money(Currency c) { return db::Value(c); }
// The time of day is dropped, so documents of one day carry equal values in DateDoc.
db::Value dateValue(TDateTime d) { return db::Value::date(d.datePart(), DatePart::Date); }

// The readers below turn NULL into zero or an empty string, so their callers cannot tell a missing
// value from a stored zero. Ids here are tested with > 0 or >= 1, which makes both cases mean
// "none".
int intOf(const TSelectedRows& r, size_t i, std::string_view name) {
    const db::Value& v = r.Field(i, name);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}
double doubleOf(const TSelectedRows& r, size_t i, std::string_view name) {
    const db::Value& v = r.Field(i, name);
    return v.isNull() ? 0.0 : v.asNumber();
}
// Takes the value as a number scaled to four decimals and builds the amount from that raw form, so
// no binary rounding creeps in between the database and Currency.
Currency moneyOf(const TSelectedRows& r, size_t i, std::string_view name) {
    const db::Value& v = r.Field(i, name);
    return v.isNull() ? Currency() : Currency::fromRaw(v.asScaled4());
}
// Surrounding blanks are trimmed, so padded text from the database compares and prints like plain
// text.
std::string textOf(const TSelectedRows& r, size_t i, std::string_view name) {
    const db::Value& v = r.Field(i, name);
    return v.isNull() ? std::string() : Trim(v.asString());
}

// Quantity times price, rounded as money. The lines of the form and the packed records share it,
// so both show one and the same amount: 3 at 1.25 gives 3.75.
Currency times(double Kol, Currency Cena) { return RoundMoney(Kol * Cena.toDouble()); }

} // namespace resortdoc

using namespace resortdoc;

// ---- rows of the form ------------------------------------------------------

void TResortRows::Clear() {
    In.clear();
    Out.clear();
    outCounter_ = 0;
    Linked = true;
}

// Sets the number of a write-off whatever Id the line came with: the first gets 2, the second 3.
// The counter does not go back on deletion, so a number is not used twice until Clear.
void TResortRows::appendOut(TResortLine Line) {
    // Local numbers of write-offs start at 2 (the counter, then one more).
    ++outCounter_;
    Line.Id = outCounter_ + 1;
    Out.push_back(std::move(Line));
}

// Adds an intake, a write-off or a linked pair. A side counts as present only if its pointer is
// set and its IdLabel is positive. The intake gets its Id from NewRowId because that Id is later
// stored as the row's key, while the write-off gets a local number and remembers its intake in
// IdRowIn.
void TResortRows::Add(const TResortLine* InLine, const TResortLine* OutLine, const std::function<int()>& NewRowId) {
    // Stays 0 when there is no intake, and a write-off with IdRowIn 0 is one that stands alone.
    int idIn = 0;
    if (InLine && InLine->IdLabel > 0) {
        TResortLine line = *InLine;
        line.Id = NewRowId();
        line.IdRowIn = 0;
        // The caller's Summa is ignored and worked out anew from quantity and price.
        line.Summa = times(line.Kol, line.Cena);
        // Must be read before the line is moved into In.
        idIn = line.Id;
        In.push_back(std::move(line));
    }
    if (OutLine && OutLine->IdLabel > 0) {
        TResortLine line = *OutLine;
        line.IdRowIn = idIn;
        line.Summa = times(line.Kol, line.Cena);
        appendOut(std::move(line));
    }
    // One row lacking a side is enough to make the whole document not linked; later pairs do not
    // turn the flag on again.
    if (!(InLine && InLine->IdLabel > 0) || !(OutLine && OutLine->IdLabel > 0)) Linked = false;
}

// Removes an intake along with the write-offs tied to it, so that none is left pointing at a
// vanished row. Returns false and changes nothing if the Id is unknown.
bool TResortRows::DeleteIn(int Id) {
    const auto it = std::find_if(In.begin(), In.end(), [&](const TResortLine& l) { return l.Id == Id; });
    if (it == In.end()) return false;
    In.erase(it);
    std::erase_if(Out, [&](const TResortLine& l) { return l.IdRowIn == Id; });
    return true;
}

// There are two kinds of false: with an empty ErrorText the line was not found, with a text the
// deletion was refused. A tied write-off goes only together with its intake, through DeleteIn.
bool TResortRows::DeleteOut(int Id, std::string& ErrorText) {
    ErrorText.clear();
    const auto it = std::find_if(Out.begin(), Out.end(), [&](const TResortLine& l) { return l.Id == Id; });
    if (it == Out.end()) return false;
    if (it->IdRowIn >= 1) {
        ErrorText = "Данная позиция привязана к приходу ТМЦ. Удаление только расхода запрещено";
        return false;
    }
    Out.erase(it);
    return true;
}

// The pointers lead into Out itself, so they hold only until Out is next changed. The order is
// that of Out.
std::vector<const TResortLine*> TResortRows::LinkedOut(int IdIn) const {
    std::vector<const TResortLine*> result;
    for (const TResortLine& l : Out)
        if (l.IdRowIn == IdIn) result.push_back(&l);
    return result;
}

// Flattens the two lists into records for ResortRow. An intake yields one record per tied
// write-off, or one with an empty write-off side if it has none; write-offs standing alone follow
// at the end. An intake with Id 50 and write-offs of 4 and 6 becomes two records, both with Id 50
// and the same intake side. Unpack is the reverse.
std::vector<TResortRowRecord> TResortRows::Pack(const std::function<int()>& NewRowId) const {
    std::vector<TResortRowRecord> rows;
    // Amounts are computed again from quantity and price, so a line whose Summa was not refreshed
    // after an edit is still stored with a matching amount.
    auto inSide = [](TResortRowRecord& r, const TResortLine& l) {
        r.IdLabelIn = l.IdLabel;
        r.IdLabelByBatchIn = l.IdLabelByBatch;
        r.EdIn = l.Ed;
        r.KolIn = l.Kol;
        r.CenaIn = l.Cena;
        r.SummaIn = times(l.Kol, l.Cena);
    };
    auto outSide = [](TResortRowRecord& r, const TResortLine& l) {
        r.IdLabelOut = l.IdLabel;
        r.IdLabelByBatchOut = l.IdLabelByBatch;
        r.EdOut = l.Ed;
        r.KolOut = l.Kol;
        r.CenaOut = l.Cena;
        r.SummaOut = times(l.Kol, l.Cena);
    };
    for (const TResortLine& in : In) {
        // Intake Ids come from the generator and are positive, so this does not pick up write-offs
        // standing alone, whose IdRowIn is 0.
        const auto linked = LinkedOut(in.Id);
        if (linked.empty()) {
            TResortRowRecord r;
            r.Id = in.Id;
            inSide(r, in);
            rows.push_back(std::move(r));
            continue;
        }
        for (const TResortLine* out : linked) {
            TResortRowRecord r;
            r.Id = in.Id;
            inSide(r, in);
            outSide(r, *out);
            rows.push_back(std::move(r));
        }
    }
    for (const TResortLine& out : Out) {
        // Tied write-offs already went out with their intake above.
        if (out.IdRowIn >= 1) continue;
        TResortRowRecord r;
        // The local number of a write-off is unique only within the form, so a database Id is
        // taken here. A lone write-off therefore gets a new Id at each save, while an intake keeps
        // its own.
        r.Id = NewRowId();
        outSide(r, out);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Rebuilds the form's lists from stored records, replacing what was there. Records of one intake
// must follow one another, which the order in ReadRows provides. FillGoods may be empty; if given,
// it is called for each line before the line is stored and may add to it.
void TResortRows::Unpack(const std::vector<TResortRowRecord>& Rows, const std::function<void(TResortLine&)>& FillGoods) {
    Clear();
    for (const TResortRowRecord& r : Rows) {
        // Only the last intake is compared: with records 50, 50, 51 the second 50 adds no intake,
        // only its write-off, and 51 starts a new one. If equal Ids were scattered, the intake
        // would appear twice.
        if (r.IdLabelIn > 0 && (In.empty() || In.back().Id != r.Id)) {
            TResortLine l;
            l.Id = r.Id;
            l.IdLabel = r.IdLabelIn;
            l.IdLabelByBatch = r.IdLabelByBatchIn;
            l.Ed = r.EdIn;
            l.Kol = r.KolIn;
            l.Cena = r.CenaIn;
            // The stored amount is taken as it is; it is not recomputed on loading.
            l.Summa = r.SummaIn;
            if (FillGoods) FillGoods(l);
            In.push_back(std::move(l));
        }
        if (r.IdLabelOut > 0) {
            TResortLine l;
            // The link is restored from the shared Id. A record without an intake side gives 0,
            // since its Id belongs to the write-off alone.
            l.IdRowIn = r.IdLabelIn >= 1 ? r.Id : 0;
            l.IdLabel = r.IdLabelOut;
            l.IdLabelByBatch = r.IdLabelByBatchOut;
            l.Ed = r.EdOut;
            l.Kol = r.KolOut;
            l.Cena = r.CenaOut;
            l.Summa = r.SummaOut;
            if (FillGoods) FillGoods(l);
            appendOut(std::move(l));
        }
        // The same rule as in Add, so a loaded document gets the flag it would have had when
        // entered row by row.
        if (r.IdLabelIn <= 0 || r.IdLabelOut <= 0) Linked = false;
    }
}

// ---- the service -------------------------------------------------------------

TResortService::TResortService(TShop& Shop) : shop_(Shop) {}

// The settings held by the shop win; otherwise those of its document service are used. The result
// is a reference to shared settings, not a copy, so a change made through it is seen by other
// users of them.
TShopResort& TResortService::Settings() {
    if (shop_.ShopResort) return *shop_.ShopResort;
    return ShopDocOf(shop_).Resort();
}

// Calls the optional hook after a named step. The steps run inside the posting or unposting
// transaction, so an exception from the hook ends the operation before its commit.
void TResortService::probe(std::string_view Step) {
    if (StepProbe) StepProbe(Step);
}

// Brings a number to exactly six characters: "12" becomes "000012", and of "1234567" the last six,
// "234567", remain. An empty value gives six zeros. Characters are counted as bytes.
std::string TResortService::PadNDoc(std::string_view Value) {
    std::string s = Trim(std::string(Value));
    if (s.size() > 6) return s.substr(s.size() - 6);
    return std::string(6 - s.size(), '0') + s;
}

// The counter is apart from the one for document Ids, so number and Id do not go together. The
// value is taken at once and is not tied to a later Save.
std::string TResortService::NextNDoc() {
    return PadNDoc(std::to_string(shop_.GenId->NextId("NDoc_ResortHeader")));
}

int TResortService::NewRowId() { return shop_.GenId->NextId("ResortRow"); }

// Chooses the LabelCena columns prices are taken from. The settings give the defaults; they are
// replaced only if the shop's KindCena is 1 and the section has a positive nPrice. With nPrice 3
// all three names become CENAPRICE3. A missing shop, section or nPrice leaves the settings in
// force.
TResortPriceColumns TResortService::PriceColumns(int IdShop, int IdSection) {
    TShopResort& s = Settings();
    TResortPriceColumns c{s.FIELD_CENAIN, s.REMEMBER_CENAIN, s.FIELD_CENAOUT};
    Shops group;
    if (IdShop > 0 && IdSection > 0 && shop_.ReadShops(IdShop, group) && group.KindCena == 1) {
        const TSelectedRows r = SelectRows(shop_.DatabaseName(), "SELECT nPrice FROM CommonSpr WHERE Id = :Id",
                                           {{"Id", db::Value(IdSection)}});
        const int n = r.Empty() ? 0 : intOf(r, 0, "NPRICE");
        if (n > 0) c.CenaIn = c.RememberCenaIn = c.CenaOut = "CENAPRICE" + std::to_string(n);
    }
    return c;
}

namespace {

// Whether Column is a column of Table by the database's catalogue: names
// from settings and definitions reach statements only after this.
bool isColumnOf(const std::string& Database, std::string_view Table, const std::string& Column) {
    // The shape of the name is checked before the catalogue is asked, so an empty or odd name
    // costs no query. Both names are put in upper case because Firebird stores unquoted names that
    // way.
    if (!qx::db::isPlainIdentifier(Column)) return false;
    const TSelectedRows r = SelectRows(Database,
                                       "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                       "AND RDB$FIELD_NAME = :F",
                                       {{"T", qx::db::Value(UpperCaseRus(std::string(Table)))},
                                        {"F", qx::db::Value(UpperCaseRus(Column))}});
    return !r.Empty();
}

} // namespace

// Returns zero for a missing label, an unknown column, a missing row and a NULL price alike, so
// zero also means "no price known". A column name cannot be a statement parameter, hence the check
// against the catalogue before it goes into the text.
Currency TResortService::LabelPrice(int IdShop, int IdLabel, const std::string& Column) {
    const std::string name = UpperCaseRus(Trim(Column));
    if (IdLabel <= 0 || !isColumnOf(shop_.DatabaseName(), "LabelCena", name)) return Currency();
    const TSelectedRows r = SelectRows(shop_.DatabaseName(),
                                       "SELECT " + qx::db::sqlIdentifier(name) +
                                           " AS Price FROM LabelCena WHERE IdShop = :IdShop AND IdLabel = :IdLabel",
                                       {{"IdShop", db::Value(IdShop)}, {"IdLabel", db::Value(IdLabel)}});
    if (r.Empty() || r.Field(0, "PRICE").isNull()) return Currency();
    return Currency::fromDouble(r.Field(0, "PRICE").asNumber());
}

// Builds a condition to go into a query over Label, whose name it uses for IdCategory. Without the
// setting, the section or a usable number in the list, only the status condition remains and
// categories are not limited.
std::string TResortService::LabelFilter(int IdSection) {
    std::string filter = "Status >= 0";
    if (!shop_.UseCategoryBySection || IdSection <= 0) return filter;
    const TSelectedRows r = SelectRows(shop_.DatabaseName(), "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id",
                                       {{"Id", db::Value(IdSection)}});
    // The list is data: only the whole numbers in it reach the filter.
    std::string ids;
    std::string item;
    // The comma added at the end closes the last item, so the loop needs no extra step after it.
    const std::string list = r.Empty() ? std::string() : textOf(r, 0, "LABELCATEGORIES") + ",";
    for (char c : list) {
        if (c != ',') {
            item += c;
            continue;
        }
        const std::string t = Trim(item);
        item.clear();
        if (t.empty()) continue;
        try {
            size_t used = 0;
            const long long v = std::stoll(t, &used);
            // stoll stops at the first character that does not fit, so the whole item must have
            // been used: "3, 7,x,12a" gives "3,7", since x throws and 12a is used only up to its
            // second character. Numbers are written out anew, so blanks, signs such as + and
            // leading zeros from the list do not get through.
            if (used == t.size()) ids += (ids.empty() ? "" : ",") + std::to_string(v);
        } catch (...) {
            // A marked line that is no number is no document.
        }
    }
    if (!ids.empty()) filter += " AND Label.IdCategory IN (" + ids + ")";
    return filter;
}

bool TResortService::UseKartByBatch() { return shop_.Service<TShopKartByBatch>().UseKartByBatch; }

// Describes a batch by the column that the category's batch list names. Two reads are needed, the
// first for the column name and the second for its value. Where there is no list, no such column,
// no row or a NULL value, the batch Id itself is returned as text; without a batch the result is
// empty.
std::string TResortService::BatchInfo(int IdCategory, int IdLabelByBatch) {
    if (IdLabelByBatch <= 0) return {};
    const TSelectedRows list = SelectRows(shop_.DatabaseName(),
                                          "SELECT BatchList.FieldName FROM LabelCategory\n"
                                          "JOIN BatchList ON BatchList.Id = LabelCategory.IdBatchList\n"
                                          "WHERE LabelCategory.Id = :IdCategory",
                                          {{"IdCategory", db::Value(IdCategory)}});
    const std::string field = list.Empty() ? std::string() : UpperCaseRus(textOf(list, 0, "FIELDNAME"));
    // The column name is data from a table, so it is checked against the catalogue before it
    // becomes part of a statement.
    if (field.empty() || !isColumnOf(shop_.DatabaseName(), "LabelByBatch", field))
        return std::to_string(IdLabelByBatch);
    const TSelectedRows r = SelectRows(shop_.DatabaseName(),
                                       "SELECT " + qx::db::sqlIdentifier(field) + " AS Info FROM LabelByBatch WHERE Id = :Id",
                                       {{"Id", db::Value(IdLabelByBatch)}});
    if (r.Empty() || r.Field(0, "INFO").isNull()) return std::to_string(IdLabelByBatch);
    return Trim(r.Field(0, "INFO").asString());
}

// On false H is left as it was. The list methods rely on that: they put the Id into H beforehand,
// and DocInfo can then still name a document that was not found.
bool TResortService::ReadHeader(int Id, TResortHeader& H) {
    const TSelectedRows r = SelectRows(shop_.DatabaseName(), "SELECT * FROM ResortHeader WHERE Id = :IdDoc",
                                       {{"IdDoc", db::Value(Id)}});
    if (r.Empty()) return false;
    H.Id = intOf(r, 0, "ID");
    H.NDoc = textOf(r, 0, "NDOC");
    const db::Value& d = r.Field(0, "DATEDOC");
    // An empty date becomes a default TDateTime, not an error.
    H.DateDoc = d.isNull() ? TDateTime() : d.asDateTime();
    H.Prim = textOf(r, 0, "PRIM");
    H.Status = intOf(r, 0, "STATUS");
    H.IdSection = intOf(r, 0, "IDSECTION");
    H.IdTypeSection = intOf(r, 0, "IDTYPESECTION");
    H.IdShop = intOf(r, 0, "IDSHOP");
    H.IdDocIn = intOf(r, 0, "IDDOCIN");
    H.IdDocOut = intOf(r, 0, "IDDOCOUT");
    return true;
}

// Reads the records in the order Unpack needs. Lone write-offs are stored with IdLabelIn 0 and so
// come before the rows that have an intake.
std::vector<TResortRowRecord> TResortService::ReadRows(int IdDoc) {
    // Rows of one intake stay together (they share the Id); among them the
    // order they were written in.
    const TSelectedRows r = SelectRows(shop_.DatabaseName(),
                                       "SELECT * FROM ResortRow WHERE IdDoc = :IdDoc ORDER BY IdLabelIn, Id, IdLabelOut",
                                       {{"IdDoc", db::Value(IdDoc)}});
    std::vector<TResortRowRecord> rows;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        TResortRowRecord x;
        x.Id = intOf(r, i, "ID");
        x.IdLabelIn = intOf(r, i, "IDLABELIN");
        x.IdLabelOut = intOf(r, i, "IDLABELOUT");
        x.EdIn = textOf(r, i, "EDIN");
        x.EdOut = textOf(r, i, "EDOUT");
        x.KolIn = doubleOf(r, i, "KOLIN");
        x.KolOut = doubleOf(r, i, "KOLOUT");
        x.CenaIn = moneyOf(r, i, "CENAIN");
        x.CenaOut = moneyOf(r, i, "CENAOUT");
        x.SummaIn = moneyOf(r, i, "SUMMAIN");
        x.SummaOut = moneyOf(r, i, "SUMMAOUT");
        x.IdLabelByBatchIn = intOf(r, i, "IDLABELBYBATCHIN");
        x.IdLabelByBatchOut = intOf(r, i, "IDLABELBYBATCHOUT");
        rows.push_back(std::move(x));
    }
    return rows;
}

// Writes the header and all rows in one transaction. A header with Id <= 0 is inserted and gets
// its Id here, otherwise the draft is updated. H is both input and output: after success it
// carries the Id and Status 0, after failure its former Id and ErrorText tells why.
bool TResortService::Save(TResortHeader& H, const TResortRows& Rows, std::string& ErrorText) {
    ErrorText.clear();
    const std::string dbName = shop_.DatabaseName();
    // Kept because H.Id is set before the insert is known to have succeeded.
    const int previousId = H.Id;
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        // The values common to the insert and the update; each branch adds the Id for itself.
        const TSqlParamValues header = {{"NDoc", db::Value(H.NDoc)},
                                        {"DateDoc", dateValue(H.DateDoc)},
                                        {"Prim", db::Value(H.Prim)},
                                        {"IdSection", db::Value(H.IdSection)},
                                        {"IdTypeSection", db::Value(H.IdTypeSection)},
                                        {"IdShop", db::Value(H.IdShop)}};
        if (H.Id <= 0) {
            H.Id = shop_.GenId->NextId("ResortHeader");
            TSqlParamValues p = header;
            p.emplace_back("Id", db::Value(H.Id));
            ExecStatement(dbName,
                          "INSERT INTO ResortHeader (Id, NDoc, DateDoc, Prim, Status, IdSection, IdTypeSection, IdShop, "
                          "IdDocIn, IdDocOut)\nVALUES (:Id, :NDoc, :DateDoc, :Prim, 0, :IdSection, :IdTypeSection, "
                          ":IdShop, 0, 0)",
                          p);
        } else {
            // Saved over only while it is a draft: a document posted on
            // another workstation in the meantime is never turned back.
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL("UPDATE ResortHeader SET NDoc = :NDoc, DateDoc = :DateDoc, Prim = :Prim, IdSection = :IdSection,\n"
                     "  IdTypeSection = :IdTypeSection, IdShop = :IdShop\nWHERE Id = :Id AND Status = 0");
            for (const auto& [name, value] : header) q.ParamByName(name) = value;
            q.ParamByName("Id") = db::Value(H.Id);
            // ExecSQL gives the number of rows changed. Zero means that the document is gone or no
            // longer a draft, and the exception leaves before the rows are touched.
            if (q.ExecSQL() != 1)
                throw ResortFailed("Документ не найден или уже не является черновиком (ID=" + std::to_string(H.Id) +
                                   ")");
        }
        // Rows are not compared with the stored ones but deleted and written anew. This comes
        // after the header statement, which has already confirmed the draft and holds its row
        // until the transaction ends. For a new document there is nothing to delete.
        ExecStatement(dbName, "DELETE FROM ResortRow WHERE IdDoc = :IdDoc", {{"IdDoc", db::Value(H.Id)}});
        // Ids for lone write-offs are drawn here, during the save; the lines of the form do not
        // learn them.
        for (const TResortRowRecord& r : Rows.Pack([this] { return NewRowId(); })) {
            ExecStatement(dbName,
                          "INSERT INTO ResortRow (Id, IdDoc, IdLabelIn, IdLabelOut, EdIn, EdOut, \n"
                          "\tKolIn, KolOut, CenaIn, CenaOut, SummaIn, SummaOut, IdLabelByBatchIn, IdLabelByBatchOut)\n"
                          "VALUES (:Id, :IdDoc, :IdLabelIn, :IdLabelOut, :EdIn, :EdOut, \n"
                          "\t:KolIn, :KolOut, :CenaIn, :CenaOut, :SummaIn, :SummaOut, :IdLabelByBatchIn, "
                          ":IdLabelByBatchOut)",
                          {{"Id", db::Value(r.Id)},
                           {"IdDoc", db::Value(H.Id)},
                           {"IdLabelIn", db::Value(r.IdLabelIn)},
                           {"IdLabelOut", db::Value(r.IdLabelOut)},
                           {"EdIn", db::Value(r.EdIn)},
                           {"EdOut", db::Value(r.EdOut)},
                           {"KolIn", db::Value(r.KolIn)},
                           {"KolOut", db::Value(r.KolOut)},
                           {"CenaIn", money(r.CenaIn)},
                           {"CenaOut", money(r.CenaOut)},
                           {"SummaIn", money(r.SummaIn)},
                           {"SummaOut", money(r.SummaOut)},
                           {"IdLabelByBatchIn", db::Value(r.IdLabelByBatchIn)},
                           {"IdLabelByBatchOut", db::Value(r.IdLabelByBatchOut)}});
        }
        tx.commit();
    } catch (const std::exception& e) {
        // Without this a failed first save would leave an Id that was never stored, and the next
        // attempt would go to the update and find no document.
        H.Id = previousId;
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere) : std::string(e.what());
        return false;
    }
    H.Status = 0;
    return true;
}

// Removes a draft with its rows. Both statements demand Status = 0: for a document in another
// status the first deletes no rows and the second counts 0, which turns into an error. A document
// that does not exist ends with the same text.
bool TResortService::Delete(int Id, std::string& ErrorText) {
    ErrorText.clear();
    const std::string dbName = shop_.DatabaseName();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        // The header goes first, and only as a draft: the row is then locked
        // until the rows are gone too.
        ExecStatement(dbName, "DELETE FROM ResortRow WHERE IdDoc = :Id AND EXISTS (SELECT 1 FROM ResortHeader "
                              "WHERE Id = :Id AND Status = 0)",
                      {{"Id", db::Value(Id)}});
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("DELETE FROM ResortHeader WHERE Id = :Id AND Status = 0");
        q.ParamByName("Id") = db::Value(Id);
        // The retry hands back the result of the call, here the count of deleted headers, which
        // must be exactly 1.
        if (RetryOnLockConflict(shop_.Connection().Attachment(), DocHeaderRow(Id, "ResortHeader"),
                                [&] { return q.ExecSQL(); }) != 1)
            throw ResortFailed("Удалять можно только документ со статусом <Черновик>");
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere) : std::string(e.what());
        return false;
    }
}

// Two locks on the date are asked in turn: the general one, then that of the section, found by the
// section's type of operation. SectionText2 changes only the wording of the second message. The
// texts begin with a colon because the lists put them straight after DocInfo.
bool TResortService::dateAllowed(const TResortHeader& H, std::string& ErrorText, bool SectionText2) {
    TShopDoc& doc = ShopDocOf(shop_);
    if (!doc.IsGlobalDateActual(0, H.DateDoc)) {
        ErrorText = ": Изменения запрещены (дата актуальности)";
        return false;
    }
    if (!doc.CheckDateActual(shop_.GetTypeOperBySpr(H.IdSection), H.IdSection, H.DateDoc, false)) {
        ErrorText = SectionText2 ? ": Изменения запрещены (дата актуальности по складу)"
                                 : ": Изменения запрещены (дата актуальности склада)";
        return false;
    }
    return true;
}

// Switches a posted document between 1 and 2: closing turns 1 into 2, reopening turns 2 into 1.
// The direction follows from the stored status, not from the caller, who only says which of the
// two is permitted. Drafts are refused. The receipt and write-off documents are not touched.
bool TResortService::CloseOrReopen(int Id, bool CanClose, bool CanReopen, std::string& ErrorText) {
    ErrorText.clear();
    TResortHeader h;
    if (!ReadHeader(Id, h)) {
        ErrorText = ": Не найден документ (ID=" + std::to_string(Id) + ")";
        return false;
    }
    if (!dateAllowed(h, ErrorText, false)) return false;
    // Each right is asked only for its own direction, so a user who may close but not reopen is
    // stopped at status 2 and not at 1.
    if ((h.Status == 1 && !CanClose) || (h.Status == 2 && !CanReopen)) {
        ErrorText = ":Уточните свои права у администратора";
        return false;
    }
    if (h.Status <= 0) {
        ErrorText = ":Режим не применим к документам \"Черновикам\"";
        return false;
    }
    if (h.Status != 1 && h.Status != 2) {
        ErrorText = ":Ошибка при выполнении запроса";
        return false;
    }
    // The old status in the statement: a document changed meanwhile on
    // another workstation is left alone.
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("UPDATE ResortHeader SET Status = :New WHERE Id = :Id AND Status = :Old");
        q.ParamByName("New") = db::Value(h.Status == 1 ? 2 : 1);
        q.ParamByName("Id") = db::Value(Id);
        q.ParamByName("Old") = db::Value(h.Status);
        // Leaving here without commit drops the transaction. The count is 0 if the status is no
        // longer the one read above.
        if (q.ExecSQL() != 1) {
            ErrorText = ":Ошибка при выполнении запроса";
            return false;
        }
        tx.commit();
        return true;
    } catch (const std::exception&) {
        ErrorText = ":Ошибка при выполнении запроса";
        return false;
    }
}

// The beginning of a line in the error lists; the caller appends the reason, with or without a
// colon depending on whether the text brings its own.
std::string TResortService::DocInfo(const TResortHeader& H) {
    return "Док. № " + H.NDoc + " от " + FormatDateTime("dd/mm/yyyy", H.DateDoc) + " " + "(ID=" +
           std::to_string(H.Id) + ")";
}

// Walks the marked documents, one transaction each, so those already done stay done when a later
// one fails. Successful Ids are added to Done, which is not emptied first; the result holds a line
// for each refusal. Ids of zero or less are passed over.
std::vector<std::string> TResortService::CloseReopenList(const std::vector<int>& Ids, bool CanClose, bool CanReopen,
                                                         std::vector<int>& Done) {
    std::vector<std::string> errors;
    for (size_t i = 0; i < Ids.size(); ++i) {
        const int id = Ids[i];
        // Reported before the work on an item, with an index from 0: for three documents 0, 1 and
        // 2 of 3.
        if (Progress) Progress(i, Ids.size());
        if (id <= 0) continue;
        TResortHeader h;
        // Set beforehand so that the message has the Id even if the header cannot be read.
        h.Id = id;
        try {
            // Read only for the text of a message; CloseOrReopen reads the header again and
            // decides by its own copy.
            ReadHeader(id, h);
            std::string error;
            if (CloseOrReopen(id, CanClose, CanReopen, error)) Done.push_back(id);
            else errors.push_back(DocInfo(h) + error);
        } catch (const std::exception& e) {
            // An exception stops the walk; its message is a line of the list.
            errors.push_back(e.what());
            break;
        }
    }
    return errors;
}

// ---- posting ----------------------------------------------------------------------

bool TResortService::ReadSetting() {
    const TShopResort& s = Settings();
    if (Trim(s.IDMOVESIN).empty() || Trim(s.IDMOVESOUT).empty() || s.IDOPERIN == 0 || s.IDOPEROUT == 0 ||
        !shop_.ReadOpers(s.IDOPERIN, OperIn) || !shop_.ReadOpers(s.IDOPEROUT, OperOut))
        return false;
    return true;
}

// Picks one kind of movement for the section's type out of a list in the settings. Returns 0 if
// the list gives no condition or no kind in it fits; MakeStatus1 turns that into an error.
int TResortService::findMoves(int IdTypeSection, const std::string& List, std::string_view Prefix) {
    const TSqlCondition c = SQLWhereFromCommaString(List, "Id", Prefix);
    if (c.Text.empty()) return 0;
    // The condition carries its own parameters, and they must be passed on together with its text.
    TSqlParamValues p = c.Params;
    p.emplace_back("IdTypeSection", db::Value(IdTypeSection));
    // Of several kinds of the object of accounting, the one listed first in
    // the kinds' own order.
    const TSelectedRows r = SelectRows(shop_.DatabaseName(),
                                       "SELECT Id FROM Moves WHERE Status >= 0 and IdTypeSection = :IdTypeSection\n\tand " +
                                           c.Text + "\nORDER BY Nomer, Id",
                                       p);
    return r.Empty() ? 0 : intOf(r, 0, "ID");
}

// Creates one of the two documents of a regrading, header and rows, then has it recalculated and
// its status changed. Receipt selects the side of the records, the operation and the sign of the
// movement. It opens no transaction and reports failure by throwing, so it must run inside that of
// MakeStatus1, which undoes everything. Returns the Id of the new Main row.
int TResortService::writeDocument(const TResortHeader& H, const std::vector<TResortRowRecord>& Rows, bool Receipt,
                                  const Moves& Move, int KindCena) {
    const std::string dbName = shop_.DatabaseName();
    const int id = shop_.GenId->NextId("Main");
    const std::string taken = (Receipt ? "Ошибка при получении уникального ID для приходного документа (ID="
                                       : "Ошибка при получении уникального ID для расходного документа (ID=") +
                              std::to_string(id);
    // A new Id may already be taken if the generator lags behind the table.
    if (SelectOneValue(dbName, "SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", db::Value(id)}}).asInt64() > 0)
        throw ResortFailed(taken + ")");
    // Rows left under this Id without a header would otherwise become part of the new document.
    if (SelectOneValue(dbName, "SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id", {{"Id", db::Value(id)}}).asInt64() > 0)
        throw ResortFailed(taken + "). Имеются потерянные строки в БД");

    const Opers& oper = Receipt ? OperIn : OperOut;
    const TShopResort& s = Settings();
    const int idOper = Receipt ? s.IDOPERIN : s.IDOPEROUT;
    std::string typeName, sectionName;
    {
        TcsViewQuery& t = shop_.GetTypeOper(H.IdTypeSection);
        if (!t.isEmpty()) typeName = Trim(t.fieldByName("Name").asString());
        TcsViewQuery& c = shop_.GetCommonSpr(H.IdSection);
        if (!c.isEmpty()) sectionName = Trim(c.fieldByName("Name").asString());
    }
    // 0 stands for no foreign currency and switches off the conversions below.
    const int idCurrency = oper.IdCurrency >= 1 ? oper.IdCurrency : 0;
    std::unique_ptr<TcsCurrency> ownCurrency;
    TcsCurrency* currency = shop_.csCurrency;
    // A currency service is created here only if the shop has none; the owning pointer keeps it
    // alive until the method returns.
    if (idCurrency > 0 && !currency) {
        ownCurrency = std::make_unique<TcsCurrency>(dbName);
        currency = ownCurrency.get();
    }
    // Without a foreign currency the pointer may still be null, so it must not be used in that
    // case.
    const double rate = idCurrency > 0 ? currency->GetRate(idCurrency, H.DateDoc) : 0.0;

    // Our side is the section; the other side is the counterpart object.
    const int side = Receipt ? 1 : 2;
    const int other = Receipt ? 2 : 1;
    const std::string n = std::to_string(side), o = std::to_string(other);
    // The header starts with Status 0 and zero totals, before any rows exist. Texts are cut to a
    // fixed length before they are bound.
    ExecStatement(dbName,
                  "INSERT INTO Main (Id, DateDoc, NDoc, Prim, IdType" + n + ", NameType" + n + ", IdSpr" + n +
                      ", NameSpr" + n + ", IdType" + o + ", NameType" + o + ", IdSpr" + o +
                      ", IdShop, IdMoves, TypeMove, IdCurrency, CursV, SummaV, Status, Summa, Summa2, CountRow)\n"
                      "VALUES (:Id, :DateDoc, :NDoc, :Prim, :IdType, :NameType, :IdSpr, :NameSpr, :IdOper, :NameOper, "
                      "0, :IdShop, :IdMoves, :TypeMove, :IdCurrency, :CursV, 0, 0, 0, 0, 0)",
                  {{"Id", db::Value(id)},
                   {"DateDoc", dateValue(H.DateDoc)},
                   {"NDoc", db::Value(H.NDoc)},
                   {"Prim", db::Value(H.Prim.substr(0, 100))},
                   {"IdType", db::Value(H.IdTypeSection)},
                   {"NameType", db::Value(typeName.substr(0, 50))},
                   {"IdSpr", db::Value(H.IdSection)},
                   {"NameSpr", db::Value(sectionName.substr(0, 50))},
                   {"IdOper", db::Value(idOper)},
                   {"NameOper", db::Value(Trim(oper.Name).substr(0, 50))},
                   {"IdShop", db::Value(H.IdShop)},
                   {"IdMoves", db::Value(Move.Id)},
                   {"TypeMove", db::Value(std::string(Receipt ? "+" : "-"))},
                   {"IdCurrency", db::Value(idCurrency)},
                   {"CursV", db::Value(rate)}});
    if (shop_.User)
        shop_.User->WriteDocAction(0, id, 2, "Main",
                                   "Изменение статуса акта пересортицы № " + H.NDoc + " от " +
                                       FormatDateTime("dd.mm.yyyy", H.DateDoc),
                                   0);

    // Prices and batch rows use the shop found from the section, while the header above takes
    // IdShop from the regrading document.
    const int groupOfSection = shop_.GetIdShopBySpr(H.IdSection);
    const bool byBatch = shop_.Service<TShopKartByBatch>().UseKartByBatch;
    // The column name goes into the statement unchecked by the catalogue, so pass only names
    // written in the code, as the two calls below do.
    auto labelCena = [&](int IdLabel, const char* Column) -> Currency {
        if (IdLabel <= 0) return {};
        const TSelectedRows r = SelectRows(dbName,
                                           std::string("SELECT ") + Column +
                                               " AS V FROM LabelCena WHERE IdShop = :IdShop AND IdLabel = :IdLabel",
                                           {{"IdShop", db::Value(groupOfSection)}, {"IdLabel", db::Value(IdLabel)}});
        return r.Empty() ? Currency() : moneyOf(r, 0, "V");
    };
    for (const TResortRowRecord& r : Rows) {
        const int idLabel = Receipt ? r.IdLabelIn : r.IdLabelOut;
        // A record without this side has no row in this document: a lone intake is absent from the
        // write-off, a lone write-off from the receipt.
        if (idLabel < 1) continue;
        const double kol = Receipt ? r.KolIn : r.KolOut;
        Currency cena, cenaR, summa, summaNac;
        double procNac = 0;
        // With a KindCena other than 0 the prices entered in the document are used, and the retail
        // price and markup stay zero. With 0 the entered prices are ignored and LabelCena decides.
        if (KindCena != 0) {
            cena = Receipt ? r.CenaIn : r.CenaOut;
            summa = RoundMoney4(kol * cena.toDouble());
        } else {
            // The purchase price of what was written off carries over to
            // what was taken in for it.
            cena = labelCena(r.IdLabelOut, "LastCena_P");
            cenaR = labelCena(idLabel, "Cena_R");
            summa = times(kol, cena);
            // Markup is the amount at Cena_R less the amount at cena. For 2 pieces with cena 80
            // and Cena_R 100, summa is 160, the markup 200 - 160 = 40 and the percentage 20 / 80 *
            // 100 = 25.
            summaNac = times(kol, cenaR) - summa;
            // The test for a positive price also guards the division; without a price the
            // percentage is 0.
            procNac = cena > Currency() ? (cenaR - cena).toDouble() / cena.toDouble() * 100.0 : 0.0;
        }
        double cenaV = 0, summaV = 0;
        if (idCurrency > 0) {
            // The price is converted first and the currency amount is then built from the
            // converted price, not from summa.
            cenaV = currency->ToCurrencySum(idCurrency, cena.toDouble(), rate);
            summaV = currency->RoundSum(idCurrency, kol * cenaV);
        }
        const int idRow = shop_.GenId->NextId("Doc");
        // One value fills both Kol and InputKol. CenaSeb is set for a receipt only and is zero in
        // a write-off.
        ExecStatement(dbName,
                      "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Ed, Cena, Cena_R, Summa, Summa_Nac, "
                      "Proc_Nac, CenaSeb, CenaV, SummaV)\n"
                      "VALUES (:Id, :IdDoc, :IdLabel, :Kol, :Kol, :Ed, :Cena, :Cena_R, :Summa, :Summa_Nac, :Proc_Nac, "
                      ":CenaSeb, :CenaV, :SummaV)",
                      {{"Id", db::Value(idRow)},
                       {"IdDoc", db::Value(id)},
                       {"IdLabel", db::Value(idLabel)},
                       {"Kol", db::Value(kol)},
                       {"Ed", db::Value((Receipt ? r.EdIn : r.EdOut).substr(0, 5))},
                       {"Cena", money(cena)},
                       {"Cena_R", money(cenaR)},
                       {"Summa", money(summa)},
                       {"Summa_Nac", money(summaNac)},
                       {"Proc_Nac", db::Value(procNac)},
                       {"CenaSeb", money(Receipt ? cena : Currency())},
                       {"CenaV", db::Value(cenaV)},
                       {"SummaV", db::Value(summaV)}});
        const int batch = Receipt ? r.IdLabelByBatchIn : r.IdLabelByBatchOut;
        // A batch row is added only if batches are in use and the record names one. IdRow and
        // IdRowDoc both point at the Doc row just written, whose Id therefore had to be drawn
        // beforehand.
        if (byBatch && batch >= 1)
            ExecStatement(dbName,
                          "INSERT INTO DocByBatch (Id, IdDoc, IdRow, IdRowDoc, IdLabel, IdLabelByBatch, IdSection, "
                          "IdShop, Kol)\nVALUES (:Id, :IdDoc, :IdRow, :IdRow, :IdLabel, :Batch, :IdSection, :IdShop, "
                          ":Kol)",
                          {{"Id", db::Value(shop_.GenId->NextId("DocByBatch"))},
                           {"IdDoc", db::Value(id)},
                           {"IdRow", db::Value(idRow)},
                           {"IdLabel", db::Value(idLabel)},
                           {"Batch", db::Value(batch)},
                           {"IdSection", db::Value(H.IdSection)},
                           {"IdShop", db::Value(groupOfSection)},
                           {"Kol", db::Value(kol)}});
    }
    std::string error;
    TShopDoc& doc = ShopDocOf(shop_);
    // Runs once all rows are in, since it works on the stored document by its Id.
    if (!doc.RecalcNalog(id, true, error, false, false)) throw ResortFailed(error);
    // Move is constant here, so ChangeStatus is given a copy to work with.
    Moves move = Move;
    doc.ChangeStatus(id, 0, move, "Акт на пересортицу", error, true);
    // Success is judged by the text alone: anything in error ends the posting.
    if (!error.empty()) throw ResortFailed(error);
    probe(Receipt ? "receipt posted" : "write-off posted");
    return id;
}

// Posts a draft: takes the status from 0 to 1, writes the receipt and the write-off, marks both
// and stores their Ids in the header. All of it is one transaction, so after a failure the
// document is a draft again with no documents left behind. The dates are not checked here;
// ChangeStatusList does that before calling.
bool TResortService::MakeStatus1(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    const std::string dbName = shop_.DatabaseName();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        TResortHeader h;
        if (!ReadHeader(IdDoc, h)) throw ResortFailed("Не найден документ (ID=" + std::to_string(IdDoc) + ")");
        // A quick refusal with a clear text. The conditional update below repeats the test,
        // because the status may change between the two.
        if (h.Status != 0) throw ResortFailed("Данный режим предназначен только для документов в статусе <Черновик>");
        // The status moves first, in one statement with the old one: the row
        // stays locked, and a second workstation posting the same draft
        // waits here and then fails (a workstation that died holding it is
        // waited for once).
        {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL("UPDATE ResortHeader SET Status = 1 WHERE Id = :Id AND Status = 0");
            q.ParamByName("Id") = db::Value(IdDoc);
            if (RetryOnLockConflict(shop_.Connection().Attachment(), DocHeaderRow(IdDoc, "ResortHeader"),
                                    [&] { return q.ExecSQL(); }) != 1)
                throw ResortFailed(kDocStatusChangedElsewhere);
        }
        const TShopResort& s = Settings();
        std::string typeName;
        {
            TcsViewQuery& t = shop_.GetTypeOper(h.IdTypeSection);
            if (!t.isEmpty()) typeName = Trim(t.fieldByName("Name").asString());
        }
        const int idMovesIn = findMoves(h.IdTypeSection, s.IDMOVESIN, "MovesIn");
        // Both kinds are found before either document is written. The status has already been
        // changed by now, and the exception takes that back as well.
        if (idMovesIn <= 0)
            throw ResortFailed("Не определен вид движения для документов оприходования по складу <" + typeName + "> ");
        const int idMovesOut = findMoves(h.IdTypeSection, s.IDMOVESOUT, "MovesOut");
        if (idMovesOut <= 0)
            throw ResortFailed("Не определен вид движения для документов списания по складу <" + typeName + "> ");
        Moves moveIn, moveOut;
        shop_.ReadMoves(idMovesIn, moveIn);
        shop_.ReadMoves(idMovesOut, moveOut);
        Shops group;
        // An unknown or missing shop counts as 0, which makes writeDocument take the prices from
        // LabelCena.
        const int kindCena = h.IdShop > 0 && shop_.ReadShops(h.IdShop, group) ? group.KindCena : 0;
        // Posting works on the stored rows, read after the header was locked, so changes in the
        // form that were not saved have no part in it.
        const std::vector<TResortRowRecord> rows = ReadRows(IdDoc);

        const int idIn = writeDocument(h, rows, true, moveIn, kindCena);
        const int idOut = writeDocument(h, rows, false, moveOut, kindCena);
        for (int id : {idIn, idOut}) {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            // The condition Status > 0 doubles as a check: a document that ChangeStatus left at 0
            // is not counted, and posting fails. unpostDocument takes the 3 back to 1 before it
            // changes the status again.
            q.SetSQL("UPDATE Main SET Status = 3 WHERE Id = :Id AND Status > 0");
            q.ParamByName("Id") = db::Value(id);
            if (q.ExecSQL() != 1) throw ResortFailed("Ошибка при изменении заголовков сформированных документов");
        }
        probe("links");
        // These links are how MakeStatus0 finds the documents to take back.
        ExecStatement(dbName, "UPDATE ResortHeader SET IdDocIn = :IdDocIn, IdDocOut = :IdDocOut WHERE Id = :Id",
                      {{"IdDocIn", db::Value(idIn)}, {"IdDocOut", db::Value(idOut)}, {"Id", db::Value(IdDoc)}});
        tx.commit();
        return true;
    } catch (const ResortFailed& e) {
        // This handler must come before the general one, because ResortFailed is a std::exception
        // too. Its text is meant for the user and goes out without the prefix added below.
        ErrorText = e.what();
    } catch (const std::exception& e) {
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere)
                                         : "Возникла ошибка: " + std::string(e.what());
    }
    return false;
}

// Takes one posted document back to status 0 and then deletes it with its rows. D is its Id in
// Main and H the regrading header, used for the note. Like writeDocument it throws on failure and
// relies on the caller's transaction.
void TResortService::unpostDocument(int D, const TResortHeader& H, bool Receipt) {
    const std::string dbName = shop_.DatabaseName();
    const std::string statusFailed =
        Receipt ? "Ошибка при изменении статуса привязанного документа оприходования ТМЦ. Док-т № "
                : "Ошибка при изменении статуса привязанного документа списания ТМЦ. Док-т № ";
    const std::string rowsFailed =
        Receipt ? "Ошибка при удалении строк привязанного документа оприходования ТМЦ. Док-т № "
                : "Ошибка при удалении строк привязанного документа списания ТМЦ. Док-т № ";
    const std::string note =
        "Изменение статуса акта пересортицы № " + H.NDoc + " от " + FormatDateTime("dd.mm.yyyy", H.DateDoc);
    TShopDoc& doc = ShopDocOf(shop_);
    // Runs its query only when called, that is when an error text is being put together. A missing
    // header gives a text with no number or date.
    auto describe = [&]() {
        const TSelectedRows r = SelectRows(dbName, "SELECT NDoc, DateDoc FROM Main WHERE Id = :Id", {{"Id", db::Value(D)}});
        if (r.Empty()) return std::string(" от ");
        const db::Value& d = r.Field(0, "DATEDOC");
        return textOf(r, 0, "NDOC") + " от " +
               (d.isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", d.asDateTime()));
    };
    // An empty result means that the header is already gone. The status steps and the header's
    // deletion are then skipped, but rows left under the Id are still removed.
    const TSelectedRows r =
        SelectRows(dbName, "SELECT Status, IdMoves FROM Main WHERE Id = :Id", {{"Id", db::Value(D)}});
    if (!r.Empty() && intOf(r, 0, "STATUS") > 0) {
        // Posting left the document at 3, and it has to stand at 1 before ChangeStatus is called.
        // The lambda returns true merely to give the retry a result.
        RetryOnLockConflict(shop_.Connection().Attachment(), DocHeaderRow(D), [&] {
            ExecStatement(dbName, "UPDATE Main SET Status = 1 WHERE Id = :Id", {{"Id", db::Value(D)}});
            return true;
        });
        Moves move;
        shop_.ReadMoves(intOf(r, 0, "IDMOVES"), move);
        std::string error;
        doc.ChangeStatus(D, 0, move, note, error, true);
        if (!error.empty())
            throw ResortFailed(statusFailed + describe() + ": " + error);
    }
    if (!r.Empty() &&
        SelectOneValue(dbName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", db::Value(D)}}).asInt64() != 0)
        throw ResortFailed(statusFailed + describe());
    probe(Receipt ? "receipt unposted" : "write-off unposted");
    // The rows go before the header, so a failure here still finds the number and date for its
    // message.
    if (!doc.DeleteDocRows(D))
        throw ResortFailed(rowsFailed + describe());
    if (!r.Empty()) {
        // The copy has to be made while the header still exists, hence before the DELETE.
        doc.CopyHeaderToDelMain(D);
        ExecStatement(dbName, "DELETE FROM Main WHERE Id = :Id", {{"Id", db::Value(D)}});
        if (shop_.User) shop_.User->WriteDocAction(0, D, 3, "Main", note, 0);
    }
}

// Undoes MakeStatus1: the document becomes a draft again and its receipt and write-off are
// removed. Only status 1 is accepted, so a closed document must be reopened first. One transaction
// covers it all; if the write-off cannot be taken back, the receipt and the status stay as they
// were.
bool TResortService::MakeStatus0(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        TResortHeader h;
        if (!ReadHeader(IdDoc, h)) throw ResortFailed("Не найден документ (ID=" + std::to_string(IdDoc) + ")");
        if (h.Status != 1) throw ResortFailed("Данный режим предназначен только для документов в статусе <Чистовик>");
        {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            // Clears the links in the same statement as the status, so a draft never keeps Ids of
            // deleted documents. The Ids are still at hand in h, which was read before.
            q.SetSQL("UPDATE ResortHeader SET Status = 0, IdDocIn = 0, IdDocOut = 0 WHERE Id = :Id AND Status = 1");
            q.ParamByName("Id") = db::Value(IdDoc);
            if (RetryOnLockConflict(shop_.Connection().Attachment(), DocHeaderRow(IdDoc, "ResortHeader"),
                                    [&] { return q.ExecSQL(); }) != 1)
                throw ResortFailed(kDocStatusChangedElsewhere);
        }
        // An Id of 0 means that no document is linked, and that side is passed over.
        if (h.IdDocIn > 0) unpostDocument(h.IdDocIn, h, true);
        if (h.IdDocOut > 0) unpostDocument(h.IdDocOut, h, false);
        tx.commit();
        return true;
    } catch (const ResortFailed& e) {
        ErrorText = e.what();
    } catch (const std::exception& e) {
        ErrorText = IsChangedElsewhereError(e.what()) ? std::string(kDocStatusChangedElsewhere)
                                         : "Возникла ошибка: " + std::string(e.what());
    }
    return false;
}

// Turns drafts into posted documents and posted ones back into drafts, each in its own
// transaction. Successful Ids are added to Done; refusals come back as lines of text. Unlike
// CloseReopenList it goes on with the next document after an exception.
std::vector<std::string> TResortService::ChangeStatusList(const std::vector<int>& Ids, std::vector<int>& Done) {
    std::vector<std::string> errors;
    for (size_t i = 0; i < Ids.size(); ++i) {
        const int id = Ids[i];
        if (Progress) Progress(i, Ids.size());
        if (id <= 0) continue;
        TResortHeader h;
        h.Id = id;
        try {
            if (!ReadHeader(id, h)) {
                errors.push_back(DocInfo(h) + ": Не найден документ (ID=" + std::to_string(id) + ")");
                continue;
            }
            std::string error;
            // Asked before the status is looked at, so a closed document with a locked date still
            // gives a line in the list. The text brings its own colon, unlike those of the two
            // calls below.
            if (!dateAllowed(h, error, true)) {
                errors.push_back(DocInfo(h) + error);
                continue;
            }
            // A closed document is left alone (and stays marked).
            if (h.Status == 2) continue;
            // Any status other than 0 goes to MakeStatus0, which itself refuses everything but 1.
            const bool ok = h.Status == 0 ? MakeStatus1(id, error) : MakeStatus0(id, error);
            if (ok) Done.push_back(id);
            else errors.push_back(DocInfo(h) + ": " + error);
        } catch (const std::exception& e) {
            errors.push_back(DocInfo(h) + ": Возникла ошибка: " + e.what());
        }
    }
    return errors;
}
