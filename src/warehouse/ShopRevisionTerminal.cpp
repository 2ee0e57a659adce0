// The lines of a data-collection terminal counted into a revision.

#include "warehouse/ShopRevision.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/csBarCode.h"
#include "goods/ShopLabel.h"
#include "logistics/GetDataFromTerminal.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "warehouse/RevisionLabel.h"

#include <charconv>
#include <optional>
#include <stdexcept>

namespace db = qx::db;

namespace {

// A number with "." as the decimal separator, blanks ignored; nothing for
// any other text.
std::optional<double> numberOf(const std::string& Text) {
    const std::string t = StripSubStr(Text, " ");
    // Text made only of blanks gives nothing, not zero.
    if (t.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be consumed, whatever the system locale: "1 200" gives 1200 and "12.5"
    // gives 12.5, while "12,5" and "3x" give nothing because reading stops early.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

} // namespace

// Adds each line, a bar code with an optional quantity, to the matching revision row, or inserts a
// row if there is none. Unusable lines go to Errors and the rest carry on; everything accepted is
// committed together at the end. Returns the number of lines written, which exceeds the number of
// rows when goods repeat.
int TShopRevision::FillLabelFromLines(int IdRev, int IdRevKom, int IdShop, const std::string& PriceField,
                                      const std::vector<std::string>& Lines, std::vector<std::string>& Errors,
                                      TProgressForm* Progress) {
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    TcsBarCode ownCodes;
    // The shop's own bar code parser is preferred; the local one stands in when the shop has none.
    TcsBarCode& codes = shop_.csBarCode ? *shop_.csBarCode : ownCodes;
    const bool several = shop_.ShopLabel && shop_.ShopLabel->SeveralBarCodes();
    std::string price;
    // A column name cannot be bound as a parameter and has to be joined into the SQL text, so it
    // goes through CheckedFieldName first. An empty name or a shop id of 0 or less leaves price
    // empty, and then no prices are looked up.
    if (!Trim(PriceField).empty() && IdShop > 0) price = CheckedFieldName(conn, "LabelCena", Trim(PriceField));
    OwnGlobalTransaction tx(conn);
    // Taken before the first read, because quantities are read, added to and written back; the
    // draft has to stay ours for all of that.
    if (!LockRevisionDraft(conn, IdRev)) throw std::runtime_error(kRevisionClosedElsewhere);
    auto query = [&conn](const std::string& Sql) {
        auto q = std::make_unique<TcsViewQuery>();
        q->SetSQLConnection(&conn);
        q->SetSQL(Sql);
        q->Prepare();
        return q;
    };
    // With several bar codes per item the code is searched in LabelBarCode, otherwise in Label
    // itself. If more than one item matches, the loop takes the first by Code.
    auto goods = query(several ? "SELECT l.* FROM LabelBarCode lb left outer join Label l on l.id = lb.idlabel "
                                 "WHERE lb.BarCode = :BarCode ORDER BY l.Code"
                               : "SELECT * FROM Label WHERE BarCode = :BarCode ORDER BY Code");
    auto row = query("SELECT Id, InputKol, KolReal, CenaReal FROM Revision_R WHERE IdRev = :IdRev AND "
                     "IdRevKom = :IdRevKom AND IdLabel = :IdLabel");
    auto cena = price.empty() ? nullptr
                              : query("SELECT " + price + " FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop");
    auto update = query("UPDATE Revision_R SET InputKol = :InputKol, KolReal = :KolReal, CenaReal = :CenaReal, "
                        "SummaReal = :SummaReal, NameLabel = :NameLabel, NameLabel_IND = :NameLabel_IND, "
                        "CodeLabel = :CodeLabel, BarCodeLabel = :BarCodeLabel, EdLabel = :EdLabel WHERE Id = :Id");
    // Shares its value parameters with the update, so one block below can fill either. The columns
    // set to 0 here are left untouched by the update.
    auto insert = query("INSERT INTO Revision_R (Id, IdRev, IdRevKom, IdLabel, InputKol, InputKolLarge, InputKolNetto, "
                        "KolReal, KolTek, CenaReal, SummaReal, CenaTek, NameLabel, NameLabel_IND, CodeLabel, "
                        "BarCodeLabel, EdLabel) VALUES (GEN_ID(Revision_R, 1), :IdRev, :IdRevKom, :IdLabel, :InputKol, "
                        "0, 0, :KolReal, 0, :CenaReal, :SummaReal, 0, :NameLabel, :NameLabel_IND, :CodeLabel, "
                        ":BarCodeLabel, :EdLabel)");
    int counted = 0;
    for (const std::string& line : Lines) {
        // Moves for skipped lines too, so the bar reaches its maximum, the number of lines.
        if (Progress) Progress->SetPosition(Progress->Position() + 1);
        const bool comma = line.find(',') != std::string::npos;
        // A comma separates fields only when the line has no semicolon. "123,2" is code 123 with
        // quantity 2; in "123;2,5" the quantity field is "2,5", which is refused as a number.
        const char sep = !comma || line.find(';') != std::string::npos ? ';' : ',';
        const std::vector<std::string> fields = SplitText(line, sep);
        std::string code = UpperCaseRus(Trim(fields.empty() ? std::string() : fields[0]));
        if (code.empty()) continue;
        // A missing or blank quantity means one piece.
        double kol = 1;
        if (fields.size() > 1 && !Trim(fields[1]).empty()) {
            const std::optional<double> n = numberOf(fields[1]);
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // numbers.
            if (!n || !(*n > 0)) {
                Errors.push_back("Неверное количество в строке <" + line + ">");
                continue;
            }
            kol = *n;
        }
        codes.Parse(code);
        if (codes.IsWeightCode) {
            // A weight code carries the weight inside it: quantity 2 with Weight 0.35 counts as
            // 0.7. A zero weight leaves the quantity as it was. The search then uses the code
            // taken out of the label, not the scanned text.
            if (codes.Weight > 0) kol *= codes.Weight;
            code = codes.Code;
        }
        goods->close();
        goods->ParamByName("BarCode") = code;
        goods->open();
        if (goods->eof()) {
            Errors.push_back("Штрихкод <" + code + "> не найден");
            continue;
        }
        const int idLabel = db::intOf(*goods, "ID");
        const std::string name = Trim(db::textOf(*goods, "FULLNAME"));
        row->close();
        row->ParamByName("IdRev") = IdRev;
        row->ParamByName("IdRevKom") = IdRevKom;
        row->ParamByName("IdLabel") = idLabel;
        row->open();
        double inputKol = kol, kolReal = kol, cenaReal = 0;
        int id = 0;
        // An existing row is added to, not replaced. Lines of 2 and then 3 for the same item
        // insert a row with 2 and then update it to 5.
        if (!row->eof()) {
            id = db::intOf(*row, "ID");
            inputKol += db::floatOf(*row, "INPUTKOL");
            kolReal += db::floatOf(*row, "KOLREAL");
            cenaReal = db::floatOf(*row, "CENAREAL");
        }
        // A price already in the row is kept; the price list is asked only when it is zero.
        if (cena && cenaReal == 0) {
            cena->close();
            cena->ParamByName("IdLabel") = idLabel;
            cena->ParamByName("IdShop") = IdShop;
            cena->open();
            // The column was chosen at run time, so its name is taken from the only field of the
            // result.
            if (!cena->eof()) cenaReal = db::floatOf(*cena, cena->field(0).name());
        }
        TcsViewQuery& w = id > 0 ? *update : *insert;
        if (id > 0) w.ParamByName("Id") = id;
        else {
            w.ParamByName("IdRev") = IdRev;
            w.ParamByName("IdRevKom") = IdRevKom;
            w.ParamByName("IdLabel") = idLabel;
        }
        w.ParamByName("InputKol") = inputKol;
        w.ParamByName("KolReal") = kolReal;
        w.ParamByName("CenaReal") = cenaReal;
        // Uses the accumulated quantity, not just this line's: 5 in total at 12.5 gives 62.5.
        w.ParamByName("SummaReal") = RoundToDigits(4, kolReal * cenaReal);
        w.ParamByName("NameLabel") = name;
        w.ParamByName("NameLabel_IND") = UpperCaseRus(name);
        w.ParamByName("CodeLabel") = Trim(db::textOf(*goods, "CODE"));
        w.ParamByName("BarCodeLabel") = Trim(db::textOf(*goods, "BARCODE"));
        w.ParamByName("EdLabel") = Trim(db::textOf(*goods, "ED"));
        w.ExecSQL();
        ++counted;
    }
    // An exception anywhere above skips this commit, while lines merely listed in Errors do not
    // hold it back.
    tx.commit();
    return counted;
}

// Reads the terminal, passes its lines to FillLabelFromLines under a progress window, and shows
// all problems in one list afterwards. If nothing was read, it returns without a message and
// without touching the revision.
void TShopRevision::FillLabelFromTerminalData(int IdRev, int IdRevKom, int IdShop, const std::string& PriceField) {
    std::vector<std::string> lines;
    // A ReadTerminal handler, when set, takes the place of the real device.
    const int n = ReadTerminal ? ReadTerminal(lines) : GetDataFromTerminal(lines);
    if (n <= 0 || lines.empty()) return;
    std::vector<std::string> errors;
    TProgressForm progress;
    progress.Caption = "Связь с терминалом для сбора данных";
    progress.Msg = "Обработано %D позиций из %D ";
    progress.SetMaxValue(static_cast<int>(lines.size()));
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(10);
    progress.Show();
    try {
        FillLabelFromLines(IdRev, IdRevKom, IdShop, PriceField, lines, errors, &progress);
    } catch (const std::exception& e) {
        // The failure joins the line errors collected before it, so the user sees both together.
        errors.push_back(e.what());
    }
    if (!errors.empty()) ShowInfoMemo(errors, "Ошибки при приеме данных");
    progress.Close();
}
