// Goods rows, cost rows and calculation-model values of an imported document.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "exchange/ImportSettings.h"
#include "documents/DocTotals.h"
#include "documents/DocumentSettings.h"
#include "documents/ShopDoc.h"
#include "goods/ShopLabel.h"
#include "platform/value/Currency.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <cctype>
#include <string_view>

namespace {

// Cuts a statement at each ';' and each piece at its first '='. Names come out trimmed and in
// upper case, while values keep their case and any blanks right after the '='. A piece without '='
// stays in the list with an empty value, and empty pieces are dropped: " Doc.Kol=5 ;;x" gives
// DOC.KOL = "5" and X = "". Repeated names all stay, in file order.
std::vector<std::pair<std::string, std::string>> rowItems(const std::string& Line) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    while (at < Line.size()) {
        size_t end = Line.find(';', at);
        if (end == std::string::npos) end = Line.size();
        const std::string p = Trim(Line.substr(at, end - at));
        at = end + 1;
        if (p.empty()) continue;
        const size_t eq = p.find('=');
        out.push_back({UpperCaseRus(Trim(p.substr(0, eq))), eq == std::string::npos ? std::string() : p.substr(eq + 1)});
    }
    return out;
}

// Returns the value of the first item with that name, so a later duplicate is ignored here. Name
// must be given in upper case, as rowItems stores it. Found tells a missing item from one with an
// empty value, and it is written on both outcomes, so callers can reuse one flag for several
// lookups.
std::string rowValue(const std::vector<std::pair<std::string, std::string>>& Items, std::string_view Name,
                     bool* Found = nullptr) {
    for (const auto& [n, v] : Items)
        if (n == Name) {
            if (Found) *Found = true;
            return v;
        }
    if (Found) *Found = false;
    return {};
}

} // namespace

// The local document and row a link of the file names: an order (IsInvoice
// 1) or a returned document, and its row by the owner's row id or by goods.
std::pair<int, int> TcsImportFromTextFile::findLinkedRow(const std::string& DocKey, const std::string& RowKey, int IdLabel,
                                                        bool Order) {
    int64_t owner = 0, inOwner = 0;
    // {0, 0} stands for "no link" throughout: the caller writes the pair into the link columns as
    // it is.
    if (!ReadCrossBaseKey(DocKey, owner, inOwner)) return {0, 0};
    const std::string invoice = Order ? " AND IsInvoice = 1" : "";
    // A key whose owner is this base carries the document's own Id; a key of another base is
    // matched by the pair of origin columns instead.
    const TSelectedRows h = owner == shop_.IdOwnerBase
                                ? ImportSelect(shop_, "SELECT Main.Id FROM Main WHERE Id = :IdInOwner" + invoice,
                                             {{"IdInOwner", inOwner}})
                                : ImportSelect(shop_,
                                             "SELECT Main.Id FROM Main WHERE IdOwnerDoc = :IdOwnerDoc AND IdInOwner = :IdInOwner" +
                                                 invoice,
                                             {{"IdOwnerDoc", owner}, {"IdInOwner", inOwner}});
    if (h.Empty()) return {0, 0};
    const int doc = int(h.Rows[0][0].asInt64());
    const TImportSettings& s = shop_.Service<TImportSettings>();
    const int row = StrToIntSafe(RowKey);
    // The row number is tried first, when the setting keeps the owner's row ids and the file gives
    // a positive one. If no row passes, the search goes on by goods item below.
    if (s.SaveDocIDFromOwner && row > 0) {
        const TSelectedRows r = ImportSelect(shop_,
                                           Order ? "SELECT Doc.Id, Doc.IdInOwner FROM Doc WHERE Doc.IdDoc = :IdDoc AND "
                                                   "(Doc.IdInOwner = :IdInOwner or Doc.Id = :IdInOwner)"
                                                 : "SELECT Doc.Id, Doc.IdInOwner FROM Doc WHERE Doc.IdDoc = :IdDoc AND "
                                                   "Doc.IdInOwner = :IdInOwner",
                                           {{"IdDoc", doc}, {"IdInOwner", row}});
        // For an order the query also matches on Doc.Id, so a row that came from elsewhere could
        // match by accident. With row 70, a row with Id 70 and IdInOwner 15 is passed over, while
        // Id 70 with IdInOwner null or 0 is taken.
        for (const auto& x : r.Rows)
            if (x[1].isNull() || x[1].asInt64() == 0 || x[1].asInt64() == row) return {doc, int(x[0].asInt64())};
    }
    // The fallback takes the first row of the document with the same goods item. When owner row
    // ids are kept, rows that carry one are left out, since such a row can be named exactly and
    // did not match.
    const TSelectedRows r = ImportSelect(shop_,
                                       std::string("SELECT Doc.Id FROM Doc WHERE Doc.IdDoc = :IdDoc AND Doc.IdLabel = :IdLabel") +
                                           (s.SaveDocIDFromOwner ? " and (Doc.IdInOwner = 0 or Doc.IdInOwner is null)" : ""),
                                       {{"IdDoc", doc}, {"IdLabel", IdLabel}});
    // A document without a matching row gives no link at all, so the document id is not returned
    // alone.
    if (r.Empty()) return {0, 0};
    return {doc, int(r.Rows[0][0].asInt64())};
}

namespace {

// Whether a statement as read names goods rows ("DOC." first or ";DOC."),
// without regard to case.
bool namesDocRows(std::string_view Text) {
    // Compares in place, without copying or upper-casing the whole statement. The cast to unsigned
    // char is needed because toupper is undefined for negative values, which letters outside ASCII
    // can have where char is signed.
    auto at = [&](size_t i) {
        static constexpr std::string_view doc = "DOC.";
        if (i + doc.size() > Text.size()) return false;
        for (size_t k = 0; k < doc.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(Text[i + k])) != doc[k]) return false;
        return true;
    };
    if (at(0)) return true;
    for (size_t i = Text.find(';'); i != std::string_view::npos; i = Text.find(';', i + 1))
        if (at(i + 1)) return true;
    return false;
}

} // namespace

// Hands out ids for goods rows from a reserved block and draws a new block when the last one is
// used up. ImportDoc calls it when no old row id can be kept.
int64_t TcsImportFromTextFile::nextRowId() {
    if (rowIdsLeft_ <= 0) {
        // This row and the goods rows right after it in the file, at most a
        // thousand: the generator is read once for them. Ids a refused row
        // leaves unused are simply not used, as any drawn id.
        int64_t count = 1;
        // Starts at 1 for the current row and looks from the statement after it, stopping at the
        // first line that names no goods row. With three goods rows following, count is 4 and one
        // generator call covers them all. The count just sizes the block: too low costs another
        // call, too high leaves ids unused.
        for (size_t k = statementIndex_ + 1; k < Lines.size() && count < 1000 && namesDocRows(Lines[k]); ++k) ++count;
        // The result is used as the first of count consecutive ids: 101 with a count of 4 gives
        // 101, 102, 103 and 104.
        nextRowId_ = shop_.GenId->GetNextId("Doc", int(count));
        rowIdsLeft_ = nextRowId_ > 0 ? count : 0;
        // A non-positive result is passed to the caller and nothing is held in reserve, so the
        // next call asks the generator again.
        if (rowIdsLeft_ == 0) return nextRowId_;
    }
    --rowIdsLeft_;
    return nextRowId_++;
}

// The row as the recalculation of the document's taxes will compute it
// (the goods item's rates, the kind of movement, the header's sales tax),
// so that the recalculation after the document's rows, which reads them
// back, has nothing of them to rewrite; whatever it finds different it
// still rewrites.
void TcsImportFromTextFile::calcImportedRow(TImportRecord& Row, int IdLabel) {
    // Tax rates are read once per goods item and kept in labelRates_. An item that is not found is
    // kept as a pair of nulls, so it is not queried again for each of its rows.
    auto rates = labelRates_.find(IdLabel);
    if (rates == labelRates_.end()) {
        const TSelectedRows r = ImportSelect(shop_, "SELECT NDS, NP FROM Label WHERE Id = :Id", {{"Id", IdLabel}});
        rates = labelRates_
                    .emplace(IdLabel, r.Empty() ? std::pair(qx::db::Value::null(), qx::db::Value::null())
                                                : std::pair(r.Rows[0][0], r.Rows[0][1]))
                    .first;
    }
    using namespace std::string_view_literals;
    // Reads through Row.Get, so the calculation sees what ImportDoc has set so far; an empty
    // column counts as zero.
    auto money = [&](std::string_view Column) {
        const qx::db::Value v = Row.Get(Column);
        return v.isEmpty() ? Currency() : v.toMoney();
    };
    auto number = [&](std::string_view Column) {
        const qx::db::Value v = Row.Get(Column);
        return v.isEmpty() ? 0.0 : v.asDouble();
    };
    TDocRow r;
    r.Kol = number("KOL"sv);
    r.NP = number("NP"sv);
    r.NDS = number("NDS"sv);
    r.Proc_Nac = number("PROC_NAC"sv);
    const std::pair<Currency*, std::string_view> monies[] = {
        {&r.Cena, "CENA"sv},          {&r.Cena_R, "CENA_R"sv},         {&r.CenaPrice, "CENAPRICE"sv},
        {&r.CenaP, "CENAP"sv},        {&r.Summa, "SUMMA"sv},           {&r.SummaNP, "SUMMANP"sv},
        {&r.SummaNDS, "SUMMANDS"sv},  {&r.SummaOutNDS, "SUMMAOUTNDS"sv}, {&r.SummaOutNP, "SUMMAOUTNP"sv},
        {&r.CenaOutNDS, "CENAOUTNDS"sv}, {&r.Summa_Nac, "SUMMA_NAC"sv}, {&r.Cena_Nac, "CENA_NAC"sv},
        {&r.Skidka, "SKIDKA"sv},      {&r.Nakidka, "NAKIDKA"sv},       {&r.CenaV, "CENAV"sv},
        {&r.SummaV, "SUMMAV"sv}};
    for (const auto& [value, column] : monies) *value = money(column);
    // An empty rate is not turned into zero: the field keeps the value TDocRow starts with.
    if (!rates->second.first.isEmpty()) r.LabelNDS = rates->second.first.asDouble();
    if (!rates->second.second.isEmpty()) r.LabelNP = rates->second.second.asDouble();
    // Add both computes the row and takes it into the document's running totals. When it returns
    // false, the record keeps the values it had.
    if (!docTotals_->Add(r)) return;
    // These are the results that go back into the record. Quantity and inputs such as CENA_R,
    // CENAPRICE and CENAV are read above but not written back.
    std::pair<std::string_view, qx::db::Value> computed[] = {
        {"CENA"sv, qx::db::Value(r.Cena)},           {"NP"sv, qx::db::Value(r.NP)},
        {"NDS"sv, qx::db::Value(r.NDS)},             {"SUMMA"sv, qx::db::Value(r.Summa)},
        {"SUMMANDS"sv, qx::db::Value(r.SummaNDS)},   {"SUMMANP"sv, qx::db::Value(r.SummaNP)},
        {"SUMMAOUTNDS"sv, qx::db::Value(r.SummaOutNDS)}, {"SUMMAOUTNP"sv, qx::db::Value(r.SummaOutNP)},
        {"CENAOUTNDS"sv, qx::db::Value(r.CenaOutNDS)}, {"SUMMA_NAC"sv, qx::db::Value(r.Summa_Nac)},
        {"PROC_NAC"sv, qx::db::Value(r.Proc_Nac)},   {"CENA_NAC"sv, qx::db::Value(r.Cena_Nac)},
        {"SKIDKA"sv, qx::db::Value(r.Skidka)}};
    // The table's columns are the run's: which of them it has is found once.
    if (calcColumnsOf_ != &Row.Columns()) {
        // The flags match the entries of computed by position, so the list must have the same
        // columns in the same order on every call.
        calcColumns_.clear();
        for (const auto& [column, value] : computed) calcColumns_.push_back(Row.HasColumn(column));
        calcColumnsOf_ = &Row.Columns();
    }
    for (size_t i = 0; i < std::size(computed); ++i)
        if (calcColumns_[i]) Row.Set(computed[i].first, std::move(computed[i].second));
}

// The header's totals of a document whose rows were all computed as they
// were written (and only those stand in it): what the recalculation of its
// taxes would write, without the rows read back. False when they cannot be
// written so; the recalculation then runs as it is.
bool TcsImportFromTextFile::writeRowTotals(int IdDoc) {
    // The running totals serve just the document they were gathered for, and just while they are
    // still marked exact.
    if (!docTotals_ || docTotalsDoc_ != IdDoc || !docTotalsExact_) return false;
    // The stored rows are counted to make sure the totals cover them all. If the table holds 5
    // rows and the totals counted 4, the header is not written from them and the caller gets
    // false.
    const TSelectedRows n = ImportSelect(shop_, "SELECT COUNT(*) FROM Doc WHERE IdDoc = :IdDoc", {{"IdDoc", IdDoc}});
    if (n.Empty() || n.Rows[0][0].isNull() || n.Rows[0][0].asInt64() != docTotals_->Count) return false;
    // Comes after the count check and before the write, which takes the finished totals.
    docTotals_->Finish();
    std::string error;
    if (!ShopDocOf(shop_).WriteRowTotals(IdDoc, *docTotals_, error)) return false;
    if (shop_.User) shop_.User->WriteDocAction(0, IdDoc, 0, "Main", "Пересчет налогов по документу", 0);
    return true;
}

// Turns one goods line into a new Doc row: finds the goods item, resolves the links to an order
// and a returned document, copies the remaining DOC. fields, chooses the row id, fills in tax and
// cost values, and posts. A problem that leaves the row usable is put in the protocol and flags
// the document through docError. An exception refuses the statement and flags the document too.
void TcsImportFromTextFile::ImportDoc(const std::string& Given, int IdDoc) {
    const TImportSettings& s = shop_.Service<TImportSettings>();
    const std::string line = Trim(Given);
    const std::vector<std::pair<std::string, std::string>> items = rowItems(Given);
    const std::string key = "MAIN_" + std::to_string(IdDoc);
    // A row that goes in all the same still keeps its document a draft.
    auto rowError = [&](const std::string& Message, bool Refused = true) {
        Protocol.push_back(Message);
        Protocol.push_back("Строка: " + line);
        docError(IdDoc);
        if (Refused) CountRefused();
    };
    try {
        bool hasLabel = false;
        // DOC.IDLABEL takes precedence whenever it is present, even when empty; LABEL.CODE is
        // looked at when the line has no DOC.IDLABEL.
        std::string labelKey = rowValue(items, "DOC.IDLABEL", &hasLabel);
        if (!hasLabel) labelKey = rowValue(items, "LABEL.CODE");
        const int label = FindLabelId(UpperCaseRus(labelKey));
        if (label <= 0) return rowError("***** Ошибка при получении ID товара (Doc.IdLabel) ");
        bool hasKol = false;
        const std::string kolText = rowValue(items, "DOC.KOL", &hasKol);
        if (!hasKol) return;
        // The quantity is rounded to four decimals before anything uses it, so 1.23456 becomes
        // 1.2346. The cost sum and the zero test below work with the rounded value.
        const double kol = RoundToDigits(4, ExchangeNumberOf(kolText));
        TImportRecord row;
        row.OpenNew(shop_, "Doc");
        row.Set("KOL", qx::db::Value(kol));
        // Both quantity columns start out equal. The file's own INPUTKOL is skipped in the loop
        // below, so it cannot make them differ.
        row.Set("INPUTKOL", qx::db::Value(kol));
        std::pair<int, int> invoice{0, 0}, back{0, 0};
        bool hasLink = false;
        const std::string order = Trim(rowValue(items, "DOC.IDDOCINVOICE", &hasLink));
        // A link counts as given when it has an underscore after at least one other character. A
        // plain "0" or an empty value means the row has no link and raises no message.
        if (hasLink && order.find('_') != std::string::npos && order.find('_') > 0) {
            int64_t o = 0, i = 0;
            // The key is parsed here just to tell an unreadable key from a document that is not
            // found. An unreadable key is reported and flags the document, and the row still goes
            // in without the link. A document that is not found gives {0, 0} with no message here.
            if (!ReadCrossBaseKey(order, o, i))
                rowError("***** Строка отгрузки привязана к заказу, который не м/б найден. Строка: " + line, false);
            else
                invoice = findLinkedRow(order, rowValue(items, "DOC.IDROWINVOICE"), label, true);
        }
        const std::string returned = Trim(rowValue(items, "DOC.IDDOCBACK", &hasLink));
        if (hasLink && returned.find('_') != std::string::npos && returned.find('_') > 0) {
            int64_t o = 0, i = 0;
            if (!ReadCrossBaseKey(returned, o, i)) {
                Protocol.push_back("***** Строка возврата, привязана к документу, который не м/б найден. ");
                Protocol.push_back("Строка: " + line);
                docError(IdDoc);
            } else {
                back = findLinkedRow(returned, rowValue(items, "DOC.IDROWBACK"), label, false);
            }
        }
        int priceShop = StrToIntSafe(rowValue(items, "LABELCENA.IDSHOP"));
        if (priceShop <= 0) priceShop = shop_.CodeShop;
        for (const auto& [name, value] : items) {
            if (name.rfind("DOC.", 0) != 0) continue;
            // Names are in upper case: one "DOC." in front is the common case.
            const std::string column =
                name.find("DOC.", 4) == std::string::npos ? name.substr(4) : ReplaceSubStr("DOC.", name, "");
            // These columns are set by this method from resolved values, so the file's raw ids
            // must not reach the record. IDROWINVOICE and IDROWBACK do pass through the loop, but
            // the resolved links overwrite them further down.
            if (column == "KOL" || column == "INPUTKOL" || column == "INPUTKOLLARGE" || column == "IDDOC" ||
                column == "IDLABEL" || column == "IDDOCINVOICE" || column == "IDDOCBACK" || column == "ID" ||
                !row.HasColumn(column))
                continue;
            // Row values keep the case of the file.
            double number = 0;
            int64_t whole = 0;
            bool tooLarge = false;
            // Text for a numeric column is tested as a whole number first, then as a general
            // number. An empty value skips the test. A whole number that is too large skips the
            // message below as well and goes on to ImportValueOfType, which refuses a number the
            // column cannot hold.
            if (qx::db::isNumericType(row.TypeOf(column)) && !Trim(value).empty() && !ParseExchangeInteger(value, whole, &tooLarge) &&
                !tooLarge && !ParseExchangeNumber(value, number)) {
                Protocol.push_back("***** Ошибка при записи значения строки документа. Имя поля: " + name +
                                   " . Текст ошибки: '" + value + "' не является числом");
                Protocol.push_back("Строка: " + line);
                docError(IdDoc);
                // Just this field is dropped: the row is still written without it, and the
                // document is already flagged.
                continue;
            }
            row.Set(column, ImportValueOfType(row.TypeOf(column), value));
        }
        // Tested after the fields were checked, so their messages are already in the protocol, and
        // before an id is drawn. A quantity such as 0.00004 has been rounded to zero by now and
        // also ends here.
        if (kol == 0) return;  // nothing to add; the driver lists the line
        int64_t id = 0;
        const int ownerRow = StrToIntSafe(rowValue(items, "DOC.IDINOWNER"));
        // When a document is imported again with its ids kept, a row takes back its former id,
        // found under the owner's row number: owner row 15 is looked up as "R15". Without a match,
        // an id comes from the reserved block.
        if (s.SaveDocID && s.SaveDocIDFromOwner && ownerRow > 0)
            if (const auto it = OldRowIds.find("R" + std::to_string(ownerRow)); it != OldRowIds.end()) id = it->second;
        if (id <= 0) id = nextRowId();
        // Needs the final id, because the old shipped quantities are kept by row id. A positive
        // one replaces whatever the file gave for this column.
        if (s.SaveDocID)
            if (const auto it = OldShippedQty.find(id); it != OldShippedQty.end() && it->second > 0 && row.HasColumn("KOLINVOICEOUT"))
                row.Set("KOLINVOICEOUT", qx::db::Value(it->second));
        row.Set("ID", qx::db::Value(id));
        bool fileId = false;
        const std::string given = rowValue(items, "DOC.ID", &fileId);
        // Remembers which local id the file's row id became. ImportModelCalcValue looks its row up
        // here, so a goods row has to be read before the calculation values that refer to it.
        if (fileId) RowIdMap[UpperCaseRus(Trim(given))] = id;
        row.Set("IDDOC", qx::db::Value(IdDoc));
        row.Set("IDLABEL", qx::db::Value(label));
        // Runs after the field loop so that resolved ids replace the file's. An unresolved link is
        // written as 0, which also clears a row number copied from the line.
        for (const auto& [column, v] : {std::pair<const char*, int>{"IDDOCINVOICE", invoice.first},
                                        std::pair<const char*, int>{"IDROWINVOICE", invoice.second},
                                        std::pair<const char*, int>{"IDDOCBACK", back.first},
                                        std::pair<const char*, int>{"IDROWBACK", back.second}})
            if (row.HasColumn(column)) row.Set(column, qx::db::Value(v));
        // The header is read once for a run of rows of the same document. npDoc_ is set last, so
        // if the query raises, the next row reads the header again.
        if (npDoc_ != IdDoc) {
            const TSelectedRows h =
                ImportSelect(shop_, "SELECT IsNp, IdMoves, IdModelCalc FROM Main WHERE Id = :Id", {{"Id", IdDoc}});
            auto intAt = [&](size_t i) { return h.Empty() || h.Rows[0][i].isNull() ? int64_t(0) : h.Rows[0][i].asInt64(); };
            npValue_ = intAt(0) == 1;
            // Rows can be computed on the way in when the header has a kind of movement, it is the
            // one loaded in DocMoves, and no calculation model is set. The totals below are built
            // from DocMoves, so another movement there would give wrong taxes.
            npRowCalc_ = intAt(1) > 0 && intAt(1) == DocMoves.Id && intAt(2) <= 0;
            npDoc_ = IdDoc;
        }
        const bool np = npValue_;
        if (row.HasColumn("ISNP")) row.Set("ISNP", qx::db::Value(np ? 1 : 0));
        // The header decides about this tax: when it is off, the row gets rate 0 whatever the line
        // says.
        if (row.HasColumn("NP")) row.Set("NP", qx::db::Value(np ? ExchangeNumberOf(rowValue(items, "DOC.NP")) : 0.0));
        bool hasCostPrice = false;
        const std::string costPrice = rowValue(items, "DOC.CENASEB", &hasCostPrice);
        // When the line gives no cost price, or an empty one, the sale line's CENA is used for the
        // configured cost field. The cost sum is filled in just in that case: quantity 2.5 at
        // price 10 gives 25.
        if (!CostPriceField.empty() && (!hasCostPrice || Trim(costPrice).empty()) && row.HasColumn(CostPriceField)) {
            const double cena = ExchangeNumberOf(rowValue(items, "DOC.CENA"));
            row.Set(CostPriceField, qx::db::Value(cena));
            if (!CostSumField.empty() && row.HasColumn(CostSumField)) row.Set(CostSumField, qx::db::Value(kol * cena));
        }
        const auto recalc = DocRecalc.find(IdDoc);
        const bool computed = recalc != DocRecalc.end() && recalc->second == 1 && npRowCalc_;
        if (computed) {
            // The first computed row of another document starts fresh totals, so sums never run
            // over from one document to the next.
            if (docTotalsDoc_ != IdDoc) {
                docTotals_ = std::make_unique<TDocTotals>(DocMoves, np, DocumentSettingsOf(shop_).isCalcNDSW4Digit);
                docTotalsDoc_ = IdDoc;
                docTotalsExact_ = true;
            }
            // Must come after all the fields above are set, since it reads them from the record,
            // and before Post, so that the computed values are what is stored.
            calcImportedRow(row, label);
        }
        try {
            row.Post();
        } catch (const std::exception& e) {
            // A row the database refuses takes its whole document back.
            docFailure_ = "Ошибка при записи строк документа: " + std::string(e.what());
            // Rethrown to the outer handler, which refuses the statement; docFailure_ keeps the
            // reason for the document as a whole.
            throw;
        }
        // Counted after Post has succeeded, as are the counters below, so a refused row is in none
        // of them.
        if (computed) ++docCalcRows_;
        AddCounter("INSERT_DOC");
        ++DocRowCounts[key];
        ++HandledCount;
        // For movements that remember the last purchase price, the price is taken from the record
        // after the calculation, which may have replaced the file's CENA. It is stored for the
        // shop in LABELCENA.IDSHOP, or for the current shop when the line names none.
        if (DocMoves.RememberLastCena_P == 1 && shop_.ShopLabel)
            shop_.ShopLabel->SetLastPurchasePrice(priceShop, label, Currency::fromDouble(row.Get("CENA").isEmpty() ? 0 : row.Get("CENA").asDouble()), 0,
                                                  TDateTime::today(), "Импорт из файла <" + FileName + ">");
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строки документа " + std::string(e.what()));
        docError(IdDoc);
    }
}

// Writes one cost line as a new Doc_Z row. ImportZatrat turns the statement into a cost item id
// first; without a positive id no row is made.
void TcsImportFromTextFile::ImportDocZ(const std::string& Given, int IdDoc) {
    const std::vector<std::pair<std::string, std::string>> items = rowItems(Given);
    try {
        const int zatrat = ImportZatrat(Given);
        if (zatrat <= 0) return;
        bool hasSum = false;
        // Just the presence of the sum is tested: "DOC_Z.SUMMA=" with nothing after the sign
        // passes, and its text is converted with the other fields.
        rowValue(items, "DOC_Z.SUMMA", &hasSum);
        // A cost row that cannot stand keeps its document from being posted.
        if (!hasSum) {
            Protocol.push_back("***** Не указана сумма строки затрат (DOC_Z.SUMMA)");
            Protocol.push_back(StatementPlace() + Trim(Given));
            docError(IdDoc);
            CountRefused();
            return;
        }
        TImportRecord row;
        row.OpenNew(shop_, "Doc_Z");
        for (const auto& [name, value] : items) {
            if (name.rfind("DOC_Z.", 0) != 0) continue;
            const std::string column = ReplaceSubStr("DOC_Z.", name, "");
            if (row.HasColumn(column) && column != "ID") row.Set(column, ImportValueOfType(row.TypeOf(column), value));
        }
        // The id, document and cost item are set after the loop, so values for these columns in
        // the line cannot replace the ones found here.
        row.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("Doc_Z"))));
        row.Set("IDDOC", qx::db::Value(IdDoc));
        row.Set("IDZATRAT", qx::db::Value(zatrat));
        row.Post();
        AddCounter("INSERT_DOC_Z");
        ++HandledCount;
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строк затрат в документе " + std::string(e.what()));
        docError(IdDoc);
    }
}

// Stores one parameter value of a calculation model. In the file MODELCALCVALUE.IDDOC names a
// goods row, not the document: the document goes into IdMain and the translated row id into IdDoc.
void TcsImportFromTextFile::ImportModelCalcValue(const std::string& Given, int IdDoc) {
    const std::vector<std::pair<std::string, std::string>> items = rowItems(UpperCaseRus(Given));
    const std::string line = Trim(Given);
    auto fail = [&](const std::string& Message) {
        Protocol.push_back(Message);
        Protocol.push_back("\tСтрока: " + line);
        docError(IdDoc);
        CountRefused();
    };
    try {
        const std::string name = Trim(rowValue(items, "MODELCALCVALUE.PARAMNAME"));
        if (name.empty()) return fail("***** Не найден обязательный для импорта модели кальуляции атрибут \"Наименование параметра\"");
        // Stays 0 when the line names no goods row, and the value is then stored with the document
        // alone.
        int64_t row = 0;
        const int fileRow = StrToIntSafe(rowValue(items, "MODELCALCVALUE.IDDOC"));
        if (fileRow > 0) {
            // The number is turned back into text to form the key, so "0017" in the line is looked
            // up as "17". A row that is not in the map refuses the value instead of storing it
            // with a foreign id.
            const auto it = RowIdMap.find(std::to_string(fileRow));
            if (it == RowIdMap.end() || it->second <= 0)
                return fail("***** Ошибка при перекодировке ID строки в значении модели калькуляции (атрибут MODELCALCVALUE.IDDOC)");
            row = it->second;
        }
        // Parameter names are stored as the file writes them, matched without regard to case.
        const std::string asRead = Trim(rowValue(rowItems(Given), "MODELCALCVALUE.PARAMNAME"));
        ExecStatement(MainConnectionName,
                      "INSERT INTO ModelCalcValue (Id, IdMain, IdDoc, ParamName, ParamValue, IsManualChange) VALUES (:Id, "
                      ":IdMain, :IdDoc, :ParamName, :ParamValue, :IsManualChange)",
                      {{"Id", int64_t(shop_.GenId->NextId("ModelCalcValue"))}, {"IdMain", IdDoc}, {"IdDoc", row}, {"ParamName", qx::db::Value(asRead)},
                       {"ParamValue", ExchangeNumberOf(rowValue(items, "MODELCALCVALUE.PARAMVALUE"))},
                       {"IsManualChange", StrToIntSafe(rowValue(items, "MODELCALCVALUE.ISMANUALCHANGE"))}});
        ++HandledCount;
    } catch (const std::exception& e) {
        fail("***** Ошибка при чтении строк модели калькуляции. " + std::string(e.what()));
    }
}

// ---------------------------------------------------------------------------
// Accounting entries and fiscal receipt payments

void TcsImportFromTextFile::ImportBuhOper(const std::string& Given) {
    const std::vector<std::pair<std::string, std::string>> items = rowItems(Given);
    auto first = [](const TSelectedRows& R) -> int64_t {
        return R.Empty() || R.Rows[0][0].isNull() ? 0 : R.Rows[0][0].asInt64();
    };
    try {
        // An entry of another base is found again by its origin.
        int64_t owner = 0, inOwner = 0;
        bool hasId = false;
        const std::string origin = Trim(rowValue(items, "BUHOPER.ID", &hasId));
        ReadCrossBaseKey(origin, owner, inOwner);
        TImportRecord entry;
        // Without an id or a positive owner the table is not searched, and the entry goes in as a
        // new one.
        const bool found = hasId && owner > 0 &&
                           entry.Open(shop_, "BuhOper", "IdOwner = :O AND IdInOwner = :I", {{"O", owner}, {"I", inOwner}});
        if (!found) {
            entry.OpenNew(shop_, "BuhOper");
            entry.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("BuhOper"))));
        }
        for (const auto& [name, value] : items) {
            if (name.rfind("BUHOPER.", 0) != 0) continue;
            const std::string column = name.substr(8);
            if (column == "ID" || !entry.HasColumn(column)) continue;
            entry.Set(column, ImportValueOfType(entry.TypeOf(column), value));
        }
        // Written after the field loop, so the origin parsed from the key wins over IDOWNER and
        // IDINOWNER fields in the line.
        if (owner > 0) {
            entry.Set("IDOWNER", qx::db::Value(owner));
            entry.Set("IDINOWNER", qx::db::Value(inOwner));
        }
        // Get falls back to the stored value, so an update that does not mention the book still
        // finds the right chart of accounts.
        const int64_t book = entry.Get("IDBOOK").isEmpty() ? 0 : entry.Get("IDBOOK").asInt64();
        const int64_t plan = first(ImportSelect(shop_, "select IdBuhPlan from BuhBooks where Id = :Id", {{"Id", book}}));
        // Indexed by side, 1 for DT and 2 for KT; element 0 is not used.
        int64_t accounts[3] = {0, 0, 0};
        for (int side = 1; side <= 2; ++side) {
            const std::string prefix = side == 1 ? "DT" : "KT";
            bool given = false;
            const std::string code = Trim(rowValue(items, "BUHOPER." + prefix + "SCHETCODE", &given));
            if (given) {
                // The same account code can occur in several charts, so the search is limited to
                // the chart of the entry's book. An unknown code leaves the account column as the
                // loop above set it.
                const int64_t id = first(ImportSelect(shop_,
                                                    "select Id from BuhPlanSchet where Schet = :Schet and IdBuhPlan = :Plan",
                                                    {{"Schet", qx::db::Value(code)}, {"Plan", plan}}));
                if (id > 0) entry.Set(prefix + "SCHET", qx::db::Value(id));
                accounts[side] = id;
            }
            const std::string analytic = Trim(rowValue(items, "BUHOPER." + prefix + "ANALITICCODE", &given));
            if (given) {
                // The account decides which directory its analytic code belongs to. accounts[side]
                // is filled from the account code just above, which is why that code has to be
                // resolved first.
                const int64_t kind = first(ImportSelect(shop_, "select Analitic from BuhPlanSchet where Id = :Id",
                                                      {{"Id", accounts[side]}}));
                if (kind > 0) {
                    // Codes are compared in upper case and within that directory, because the same
                    // code may exist in another one.
                    const int64_t id = first(ImportSelect(shop_,
                                                        "select Id from CommonSpr where Upper(Code) = :Code and Id_Type = :Kind",
                                                        {{"Code", qx::db::Value(UpperCaseRus(analytic))}, {"Kind", kind}}));
                    if (id > 0) entry.Set(prefix + "ANALITIC", qx::db::Value(id));
                }
            }
        }
        try {
            entry.Post();
        } catch (const std::exception& e) {
            // An entry of another base written by another workstation since
            // it was looked up here.
            if (found || owner <= 0 ||
                !RefuseTakenOrigin(e, "BUHOPER_ORIGIN_KEY", "BuhOper", "IdOwner", "Проводка", true, owner, inOwner))
                throw;
            // The origin turned out to be taken and RefuseTakenOrigin dealt with it, so the line
            // counts as handled but not as an insert or update.
            ++HandledCount;
            return;
        }
        AddCounter(found ? "UPDATE_BUHOPER" : "INSERT_BUHOPER");
        ++HandledCount;
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строки BUHOPER:  " + std::string(e.what()));
        ++HandledCount;
    }
}

// Adds or updates one payment record found by its cross-base key. The line is counted as handled
// on entry, so every early exit below is counted too.
void TcsImportFromTextFile::ImportKkmPayment(const std::string& Given) {
    ++HandledCount;
    const std::vector<std::pair<std::string, std::string>> items = rowItems(Given);
    const std::string line = Trim(Given);
    auto refuse = [&](const std::string& Message) {
        Protocol.push_back(Message);
        Protocol.push_back("      Строка " + line);
        CountRefused();
    };
    try {
        const std::string id = Trim(rowValue(items, "MAIN_KKMPAYLIST.ID"));
        int64_t owner = 0, inOwner = 0;
        if (!ReadCrossBaseKey(id, owner, inOwner)) return refuse("***** Ошибка при получении ID записи " + id);
        int document = 0;
        bool hasMain = false;
        const std::string main = Trim(rowValue(items, "MAIN_KKMPAYLIST.IDMAIN", &hasMain));
        // A payment line may come without a document and is then stored with IDMAIN 0. If it names
        // one, that document must be found, or the line is refused.
        if (hasMain) {
            document = FindMainDocByKey(main);
            if (document <= 0) return refuse("***** Ошибка при получении ID документа из идентификатора " + main);
        }
        TImportRecord row;
        // A key of this base is the record's own Id, so key number 55 is looked up as Id 55; a key
        // of another base is looked up by its origin pair.
        const bool found = owner == shop_.IdOwnerBase
                               ? row.Open(shop_, "Main_KKMPayList", "Id = :I", {{"I", inOwner}})
                               : row.Open(shop_, "Main_KKMPayList", "IdInOwner = :I and IdOwner = :O", {{"I", inOwner}, {"O", owner}});
        if (!found) {
            row.Append();
            // A missing record of this base gets its former Id back, so keys that name it still
            // lead to it. A record of another base gets a new id from the generator.
            row.Set("ID", qx::db::Value(owner == shop_.IdOwnerBase ? inOwner : int64_t(shop_.GenId->NextId("MAIN_KKMPAYLIST"))));
        }
        for (const auto& [name, value] : items) {
            if (name.rfind("MAIN_KKMPAYLIST.", 0) != 0) continue;
            const std::string column = name.substr(16);
            if (column == "ID" || column == "IDMAIN" || !row.HasColumn(column)) continue;
            row.Set(column, ImportValueOfType(row.TypeOf(column), value));
        }
        // Set last from the resolved key and document, so fields of the line cannot change where
        // the record belongs.
        row.Set("IDMAIN", qx::db::Value(document));
        row.Set("IDINOWNER", qx::db::Value(inOwner));
        row.Set("IDOWNER", qx::db::Value(owner));
        row.Post();
        AddCounter("INSERT_MAIN_KKMPAYLIST");
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строки MAIN_KKMPAYLIST:  " + std::string(e.what()));
    }
}
