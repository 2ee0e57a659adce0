/*
 * Turns goods lists from outside into rows of a document's local table. Terminal lines come from a
 * replaceable reader function, are split and parsed, matched to goods by bar code, and then added
 * to an existing row or appended as a new one; the second entry point takes goods ids from a data
 * set and appends without looking for an existing row. Both share the helpers that fill goods
 * fields and prices, and both switch the table's order and disable its controls for the run,
 * restoring them afterwards. A reader has to be installed before terminal lines can be read.
 */
#include "documents/DocTerminalRows.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "goods/ShopLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/base/ProgressFormU.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Holds the installed reader for the whole program. As a local static it is built on first use, so
// a reader can be installed even during another file's static initialisation.
TerminalLinesReader& reader() {
    static TerminalLinesReader r;
    return r;
}

// A missing field and a null both read as 0, so callers cannot tell them from a stored zero.
double termNumber(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

// A field the table lacks is skipped silently, so the filling code also works on tables without
// some of the columns.
void termSet(qx::db::DataSet& d, const char* name, const qx::db::Value& v) {
    if (qx::db::Field* f = d.findField(name)) f->setValue(v);
}

// The whole text has to be a number: "2,5" gives 2.5, while "2 x" and an empty text give no value.
std::optional<double> termParse(const std::string& Text) {
    std::string t = Trim(Text);
    for (char& c : t)
        if (c == ',') c = '.';
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (!end || *end != '\0') return std::nullopt;
    return v;
}

// The highest row number of the rows: new rows are numbered after it so
// they come after the rows already there.
int lastNRow(qx::db::DataSet& Rows) {
    // Without the field 0 is enough, because termSet later skips the missing NRow as well. The
    // scan moves the cursor to the end, so callers must position it again before reading a row.
    if (!Rows.findField("NRow")) return 0;
    int last = 0;
    for (Rows.first(); !Rows.eof(); Rows.next()) last = std::max(last, qx::db::intOf(Rows, "NRow"));
    return last;
}

// The goods fields of a new row from the goods item's row.
void fillGoodsFields(TShopDoc& Doc, qx::db::DataSet& Rows, const TSelectedRows& Item, size_t Row) {
    // A column the goods query did not select gives null instead of an error; the two callers
    // select different column lists.
    auto cell = [&](const char* name) {
        const int i = Item.IndexOf(name);
        return i < 0 ? qx::db::Value::null() : Item.Rows[Row][static_cast<size_t>(i)];
    };
    termSet(Rows, "IdLabel", cell("Id"));
    // The row id is drawn from the "Doc" numbering for every new row, so two rows of the same
    // goods item stay distinct.
    termSet(Rows, "IdRow", qx::db::Value(Doc.Shop().GenId->NextId("Doc")));
    termSet(Rows, "Code", cell("Code"));
    termSet(Rows, "IdCategory", cell("IdCategory"));
    termSet(Rows, "BarCode", cell("BarCode"));
    termSet(Rows, "Name", cell("FullName"));
    termSet(Rows, "Ed", cell("Ed"));
    termSet(Rows, "KoefLarge", cell("LargeKoef"));
}

// The prices of a new row from the group's prices of the goods item.
void fillPrices(qx::db::DataSet& Rows, const Moves& DocMove, int IdLabel, std::string_view CenaField,
                std::optional<double> LinePrice) {
    const TSelectedRows prices =
        SelectRows(MainConnectionName, "SELECT * FROM LabelCena WHERE IdShop = :IdShop AND IdLabel = :IdLabel",
                   {{"IdShop", qx::db::Value(DocMove.IdShop)}, {"IdLabel", qx::db::Value(IdLabel)}});
    // No value means no field name, no such column or no price row for the shop; the target field
    // is then left as it is. A price that exists but is null is still passed on.
    auto price = [&](std::string_view Field) -> std::optional<qx::db::Value> {
        const int i = prices.IndexOf(Field);
        if (Field.empty() || i < 0 || prices.Empty()) return std::nullopt;
        return prices.Rows[0][static_cast<size_t>(i)];
    };
    std::string first;
    // The group's first price setting becomes a column name: type 3 with number 2 gives
    // "CenaPrice2". Types other than 0, 1 and 3 leave it empty.
    if (DocMove.TypeCena1 == 3) first = "CenaPrice" + std::to_string(DocMove.NPriceCena1);
    else if (DocMove.TypeCena1 == 1) first = "LastCena_P";
    else if (DocMove.TypeCena1 == 0) first = "Cena_R";
    const std::string upper = UpperCaseRus(first);
    // Only Cena_R and the numbered CenaPrice columns may fill CenaPrice, and only while it is
    // still 0; with type 1 the name is LastCena_P and the field is not touched.
    if (!first.empty() && termNumber(Rows, "CenaPrice") == 0 && (upper == "CENA_R" || upper.rfind("CENAPRICE", 0) == 0))
        if (auto v = price(first)) {
            termSet(Rows, "CenaPrice", *v);
            termSet(Rows, "NPrice", qx::db::Value(static_cast<int>(DocMove.NPriceCena1)));
        }
    // A price from the terminal line wins over the group's price, even when it is 0.
    if (LinePrice) termSet(Rows, "Cena", qx::db::Value(*LinePrice));
    else if (auto v = price(CenaField)) termSet(Rows, "Cena", *v);
    if (DocMove.UseCena2) {
        const char* second = DocMove.TypeCena2 == 1 ? "LastCena_P" : DocMove.TypeCena2 == 0 ? "Cena_R" : "";
        if (auto v = price(second)) termSet(Rows, "Cena_R", *v);
    }
}

double stockOf(TShop& Shop, int IdLabel, int IdSection) {
    // The loaded ShopKart answers without a query. Otherwise the database sums the stock, and a
    // sum over no rows is null, which counts as 0.
    if (Shop.ShopKart) return Shop.ShopKart->GetKolTek(IdLabel, IdSection);
    const qx::db::Value v = SelectOneValue(MainConnectionName,
                                           "SELECT SUM(KolTek) FROM Kart WHERE IdLabel = :L AND IdSection = :S",
                                           {{"L", qx::db::Value(IdLabel)}, {"S", qx::db::Value(IdSection)}});
    return v.isNull() ? 0 : v.asNumber();
}

} // namespace

TerminalLinesReader SetTerminalLinesReader(TerminalLinesReader Reader) {
    // The old reader is handed back so that a caller can put it in place again later.
    TerminalLinesReader previous = std::move(reader());
    reader() = std::move(Reader);
    return previous;
}

int ReadTerminalLines(std::vector<std::string>& Lines) {
    Lines.clear();
    // An empty std::function throws when called, so the missing reader is reported here and told
    // apart from an empty reading by -1.
    if (!reader()) {
        ShowWarning("Работа с терминалом сбора данных в этой версии программы не подключена");
        return -1;
    }
    return reader()(Lines);
}

std::vector<std::string> SplitTerminalLine(std::string_view Line) {
    // A comma is a separator only when no semicolon is present, so it can serve as a decimal sign
    // otherwise: "4601;2,5" gives "4601" and "2,5", while "4601,2" gives "4601" and "2".
    const bool comma = Line.find(';') == std::string_view::npos && Line.find(',') != std::string_view::npos;
    return SplitText(Line, comma ? ',' : ';');
}

// Lines without a price add up per goods item: "4601;2" and then "4601;3" leave one row with Kol 5
// and return 2. With prices, "4601;2;10" and "4601;3;12" make two rows, because the price is part
// of the match.
int FillLabelFromTerminalData(TShopDoc& Doc, qx::db::DataSet& Rows, const Moves& DocMove, int IdSection,
                              std::string_view CenaField) {
    std::vector<std::string> lines;
    const int items = ReadTerminalLines(lines);
    if (items <= 0 || lines.empty()) return 0;
    // The item count decides the format for the whole batch, not line by line.
    const bool withPrice = items >= 3;
    std::vector<std::string> errors;
    int taken = 0;
    TProgressForm progress;
    progress.Caption = "Связь с терминалом для сбора данных";
    progress.Msg = "Обработано %D позиций из %D ";
    progress.SetMaxValue(static_cast<int>(lines.size()));
    progress.ShowTime = true;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(10);
    progress.Show();
    // The rows' own order comes back at the end (the grid shows them in it).
    const std::string shownOrder = Rows.indexFieldNames();
    // The order has to be saved before this call, since it replaces the one the grid shows.
    Rows.setIndexFieldNames("IdLabel");
    Rows.disableControls();
    int nRow = lastNRow(Rows);
    int position = 0;
    const bool severalCodes = Doc.Shop().ShopLabel && Doc.Shop().ShopLabel->SeveralBarCodes();
    try {
        for (const std::string& line : lines) {
            progress.SetPosition(++position);
            const std::vector<std::string> parts = SplitTerminalLine(line);
            const std::string code = parts.empty() ? std::string() : UpperCaseRus(Trim(parts[0]));
            if (code.empty()) continue;
            std::optional<double> kol = parts.size() > 1 ? termParse(parts[1]) : std::nullopt;
            // A missing, unreadable, zero or negative quantity counts as one piece.
            const double quantity = kol && *kol > 0 ? *kol : 1;
            std::optional<double> linePrice;
            // In the price format a missing or unreadable price becomes 0, not "no price", so such
            // a line matches only a row whose Cena is 0.
            if (withPrice) linePrice = parts.size() > 2 ? termParse(parts[2]).value_or(0) : 0;
            // With several bar codes per item the goods by their list of
            // codes (a main code the list does not hold yet is still found),
            // else by their one bar code.
            TSelectedRows goods;
            if (severalCodes)
                goods = SelectRows(MainConnectionName,
                                   "SELECT l.* FROM LabelBarCode lb JOIN Label l ON l.Id = lb.IdLabel "
                                   "WHERE lb.BarCode = :BarCode ORDER BY l.Code",
                                   {{"BarCode", qx::db::Value(code)}});
            if (goods.Empty())
                goods = SelectRows(MainConnectionName, "SELECT * FROM Label WHERE BarCode = :BarCode ORDER BY Code",
                                   {{"BarCode", qx::db::Value(code)}});
            if (goods.Empty()) {
                errors.push_back("Штрихкод <" + code + "> не найден");
                continue;
            }
            const int idCol = goods.IndexOf("Id"), statusCol = goods.IndexOf("Status");
            auto status = [&](size_t r) { return goods.Rows[r][statusCol].isNull() ? 0 : goods.Rows[r][statusCol].asInt64(); };
            std::optional<size_t> chosen;
            // Three passes in code order: first goods with a status of at least 0 and stock in the
            // section, then any with such a status, then simply the first. With A (status -1,
            // stock 5), B (0, none) and C (0, stock 3) the choice is C; without C's stock it is B.
            for (size_t r = 0; r < goods.Rows.size() && !chosen; ++r)
                if (status(r) >= 0 && stockOf(Doc.Shop(), static_cast<int>(goods.Rows[r][idCol].asInt64()), IdSection) > 0)
                    chosen = r;
            for (size_t r = 0; r < goods.Rows.size() && !chosen; ++r)
                if (status(r) >= 0) chosen = r;
            if (!chosen) chosen = 0;
            const int idLabel = static_cast<int>(goods.Rows[*chosen][idCol].asInt64());

            // The row of that goods item (of that price), or a new one.
            bool found = false;
            for (Rows.first(); !Rows.eof(); Rows.next()) {
                if (qx::db::intOf(Rows, "IdLabel") != idLabel) continue;
                // Leaving the loop here keeps the cursor on the matching row, which is the one
                // edited below.
                if (!linePrice || termNumber(Rows, "Cena") == *linePrice) {
                    found = true;
                    break;
                }
            }
            if (found) {
                Rows.edit();
                // 1 marks an existing row as changed and 2 a new one; a row added earlier in this
                // run keeps its 2.
                if (qx::db::intOf(Rows, "IsEdit") == 0) termSet(Rows, "IsEdit", qx::db::Value(1));
            } else {
                Rows.append();
                // Numeric fields must be zeroed before the prices are filled, as fillPrices tests
                // CenaPrice for 0.
                NullNumericFieldsToZero(Rows);
                fillGoodsFields(Doc, Rows, goods, *chosen);
                fillPrices(Rows, DocMove, idLabel, CenaField, linePrice);
                termSet(Rows, "IsEdit", qx::db::Value(2));
                termSet(Rows, "NRow", qx::db::Value(++nRow));
            }
            // For a new row Kol is 0 at this point, so the same sum serves both cases.
            const double total = termNumber(Rows, "Kol") + quantity;
            termSet(Rows, "Kol", qx::db::Value(total));
            termSet(Rows, "InputKol", qx::db::Value(total));
            termSet(Rows, "InputKolLarge", qx::db::Value(0));
            Rows.post();
            ++taken;
        }
    } catch (const std::exception& e) {
        // The rest of the lines stays; what was taken is kept.
        if (Rows.state() == qx::db::DataSetState::Edit || Rows.state() == qx::db::DataSetState::Insert) Rows.cancel();
        ReportError("TShopDoc", "FillLabelFromTerminalData", e.what(), true);
    }
    if (Rows.state() == qx::db::DataSetState::Edit || Rows.state() == qx::db::DataSetState::Insert) Rows.cancel();
    // Reached after a caught failure too, so the grid gets its order and controls back either way.
    Rows.setIndexFieldNames(shownOrder);
    Rows.enableControls();
    progress.Close();
    if (!errors.empty()) ShowInfoMemo(errors, "Ошибки при приеме данных");
    return taken;
}

// Makes no attempt to merge: two source rows with the same IdLabel give two rows. Source is left
// at its end, and after a failure the rows already posted stay and are counted.
int FillLabelFromDataSet(TShopDoc& Doc, qx::db::DataSet& Rows, qx::db::DataSet& Source, const Moves& DocMove,
                         std::string_view CenaField) {
    int appended = 0;
    // The rows' own order comes back at the end (the grid shows them in it).
    const std::string shownOrder = Rows.indexFieldNames();
    Rows.setIndexFieldNames("IdLabel");
    Rows.disableControls();
    int nRow = lastNRow(Rows);
    try {
        for (Source.first(); !Source.eof(); Source.next()) {
            const TSelectedRows item =
                SelectRows(MainConnectionName,
                           "SELECT l.id, l.code, l.barcode, l.ed, l.fullname, l.idcategory, l.LargeKoef FROM label l "
                           "where l.id = :IdLabel",
                           {{"IdLabel", qx::db::Value(qx::db::intOf(Source, "IdLabel"))}});
            if (item.Empty()) continue;
            Rows.append();
            NullNumericFieldsToZero(Rows);
            fillGoodsFields(Doc, Rows, item, 0);
            fillPrices(Rows, DocMove, qx::db::intOf(Source, "IdLabel"), CenaField, std::nullopt);
            // Unlike a terminal line, a null or zero quantity is taken over as 0.
            const double kol = termNumber(Source, "Kol");
            termSet(Rows, "Kol", qx::db::Value(kol));
            termSet(Rows, "InputKol", qx::db::Value(kol));
            termSet(Rows, "InputKolLarge", qx::db::Value(0));
            termSet(Rows, "IsEdit", qx::db::Value(2));
            termSet(Rows, "NRow", qx::db::Value(++nRow));
            Rows.post();
            ++appended;
        }
    } catch (const std::exception& e) {
        if (Rows.state() == qx::db::DataSetState::Edit || Rows.state() == qx::db::DataSetState::Insert) Rows.cancel();
        ReportError("TShopDoc", "FillLabelFromDataSet", e.what(), true);
    }
    Rows.setIndexFieldNames(shownOrder);
    Rows.enableControls();
    return appended;
}
