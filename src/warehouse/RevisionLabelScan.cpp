// The counting sheet: bar codes, the keyboard scanner, the text file and
// the data-collection terminal.

#include "warehouse/RevisionLabel.h"
#include "documents/DocumentSettings.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "exchange/ImportTextUnit.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/grids/qxDbGrid.h"
#include "warehouse/ShopRevision.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace ui = qx::ui;
namespace db = qx::db;

namespace {

// The whole text must be one number with a point as the decimal separator: "12.5" gives 12.5,
// while "12,5" or "12kg" leaves characters unread and gives nothing, as does an empty text.
std::optional<double> strictNumber(const std::string& Text) {
    const std::string t = StripSubStr(Text, " ");
    if (t.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

} // namespace

// Reads one line of KEY=value pairs split by semicolons, in any order. CODELABEL, KOL and CENA
// must be present, IDREVKOM is optional and other keys are ignored. "codelabel=a1; kol=3;
// cena=10.456" gives code A1, quantity 3 and price 10.46. The result is either Blank, or has Error
// set, or is ready for ImportTextFile.
TRevisionImportLine ParseRevisionImportLine(const std::string& Line) {
    TRevisionImportLine r;
    std::string line = Line;
    // Repeats until no "; " is left, so several spaces after a semicolon go too; each pass
    // shortens the line, so the loop ends.
    for (size_t at; (at = line.find("; ")) != std::string::npos;) line.replace(at, 2, ";");
    line = Trim(line);
    r.Line = line;
    if (line.empty()) {
        r.Blank = true;
        return r;
    }
    std::map<std::string, std::string> values;
    for (const std::string& pair : SplitText(line, ';')) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        // Only the first '=' splits the pair, so a value may contain more of them. When a key is
        // repeated, the last value wins.
        values[UpperCaseRus(Trim(pair.substr(0, eq)))] = pair.substr(eq + 1);
    }
    const std::string failed = "Не удалось импортировать строку: " + line;
    const auto code = values.find("CODELABEL");
    const auto kol = values.find("KOL");
    const auto cena = values.find("CENA");
    if (code == values.end() || kol == values.end() || cena == values.end()) {
        r.Error = failed;
        return r;
    }
    r.Code = UpperCaseRus(Trim(code->second));
    const std::optional<double> k = strictNumber(kol->second);
    // Written as a negated comparison so that a NaN, which from_chars can read, is refused along
    // with zero and negative quantities.
    if (r.Code.empty() || !k || !(*k > 0)) {
        r.Error = failed;
        return r;
    }
    r.Kol = *k;
    // The price is less strict than the quantity: the key must be there, but a value that is not a
    // number becomes 0 and the line is still imported.
    r.Cena = RoundToDigits(2, strictNumber(cena->second).value_or(0));
    if (const auto kom = values.find("IDREVKOM"); kom != values.end()) {
        const std::optional<double> v = strictNumber(kom->second);
        r.IdRevKom = v ? int(*v) : 0;
    }
    return r;
}

// The scanner is held only while this form is active: taken here with the form as its owner, given
// back in deactivate under the same owner.
void TfrmRevisionLabel::activate() {
    Form::activate();
    if (Shop && Shop->Devices) Shop->Devices->TakeScaner([this](std::string& code) { BarCodeEvent(code); }, this);
}

void TfrmRevisionLabel::deactivate() {
    if (Shop && Shop->Devices) Shop->Devices->ReleaseScaner(this);
    Form::deactivate();
}

bool TfrmRevisionLabel::EntryAllowed() const { return !ViewOnly && !CellEditMode; }

// Runs Work in one transaction after locking the revision draft, so the rows change only while the
// revision is still open. Returns false if the draft could not be locked or something threw; the
// user has then already been told, so callers need not report it again.
bool TfrmRevisionLabel::writeUnderLock(const std::function<void(TqxSqlConnection&)>& Work) {
    TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
    try {
        OwnGlobalTransaction tx(conn);
        // The lock comes before Work. When it fails, the sheet turns view-only, which also makes
        // EntryAllowed false for the scans that follow.
        if (!LockRevisionDraft(conn, IdRevision)) {
            tx.rollback();
            ShowWarning(kRevisionClosedElsewhere);
            SetViewOnly(true);
            return false;
        }
        Work(conn);
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

// The goods items with this bar code, ordered by goods code; empty when there are none. More than
// one is normal, and each caller decides what to do then. Depending on the shop's setting, the
// code is looked up in the table of several codes per item or in the item's own field.
std::vector<int> TfrmRevisionLabel::labelsOfCode(const std::string& Code) {
    const bool several = Shop->ShopLabel && Shop->ShopLabel->SeveralBarCodes();
    std::vector<int> ids;
    for (const auto& r : SelectRows(Shop->DatabaseName(),
                                    several ? "SELECT DISTINCT l.Id, l.Code FROM LabelBarCode lb JOIN Label l ON l.Id = "
                                              "lb.IdLabel WHERE lb.BarCode = :Code ORDER BY l.Code"
                                            : "SELECT Id, Code FROM Label WHERE BarCode = :Code ORDER BY Code",
                                    {{"Code", db::Value(Code)}})
                             .Rows)
        ids.push_back(int(r[0].asInt64()));
    return ids;
}

// A scan takes one of three ways: with the add button down, the item's row is added, and counted
// too if the auto button is down; with only the auto button down, it is counted; otherwise it is a
// search that opens the found row's quantity or a new card. The first two need EntryAllowed, so a
// view-only sheet just searches.
void TfrmRevisionLabel::BarCodeEvent(std::string& BarCode) {
    // A scan arriving while another form is active, such as an open card, is dropped.
    if (!Shop || ui::app().activeForm() != this) return;
    if (grd->canFocus()) setActiveControl(grd);
    std::string code = Trim(BarCode);
    if (code.empty()) return;
    // A weight code counts its weight, by the goods code it carries.
    TcsBarCode ownCodes;
    TcsBarCode& codes = Shop->csBarCode ? *Shop->csBarCode : ownCodes;
    codes.Parse(code);
    double quantity = 1;
    if (codes.IsWeightCode) {
        // A weight code without a positive weight still counts as 1. One carrying 0.35 adds 0.35
        // under the goods code it contains, not under the full scanned text.
        if (codes.Weight > 0) quantity = codes.Weight;
        code = codes.Code;
    }
    if (EntryAllowed() && btnAddByBarCode->down()) {
        AddByBarcode(code, btnAuto->down(), quantity);
        return;
    }
    if (EntryAllowed() && btnAuto->down()) {
        Plus_1(0, code, quantity);
        return;
    }
    // Only a search: the rows of the code, by their bar codes.
    ScanCode = code;
    // ScanCode and SortField are set before QueryOpen because together they narrow the sheet to
    // the scanned code.
    SortField = "LABEL_BARCODE";
    QueryOpen();
    if (!qRevision_R.isEmpty()) {
        if (qRevision_R.recordCount() > 1) ShowInfo("Внимание! Найдено несколько товаров со штрихкодом " + code);
        if (EntryAllowed()) itemKolClick();
        return;
    }
    // Cleared first so that an item from an earlier scan is not taken for this one when nothing is
    // found.
    LastFoundLabel = 0;
    std::vector<int> found;
    if (EntryAllowed()) found = labelsOfCode(code);
    if (!found.empty()) {
        LastFoundLabel = found.front();
        if (found.size() > 1) ShowInfo("Внимание! Найдено несколько товаров со штрихкодом " + code);
        // The flag is up only for the duration of the insert call, which can tell by it that the
        // new row comes from a scan; LastFoundLabel holds the first item found.
        fromScan_ = true;
        DBNavigator11BtnInsert();
        fromScan_ = false;
        return;
    }
    // Reached only when the code is neither in the sheet nor, where entry is allowed, among the
    // goods. The grid is red while the warning call runs and then takes back its own colour.
    const ui::Color normal = grd->color();
    grd->setColor(ui::color::Red);
    if (DocumentSettingsOf(*Shop).ShowMessageInBadSearch) ShowWarningFont("Товар не найден !!!", DialogFont{});
    grd->setColor(normal);
}

// Adds a row with zero quantities for each item having the code, then shows them. With Auto and
// exactly one item, Plus_1 then finds the row and adds Quantity to it. With several items nothing
// is counted, since the code alone cannot tell which one was meant.
void TfrmRevisionLabel::AddByBarcode(const std::string& Code, bool Auto, double Quantity) {
    if (Code.empty()) return;
    const std::vector<int> found = labelsOfCode(Code);
    if (found.empty()) {
        ShowInfo("Штрих-код " + Code + " не найден");
        return;
    }
    // A prepared item is broken into its products when it has a recipe.
    std::map<int, int> recipes;
    // Worked out before the transaction so that the draft is not kept locked during these lookups.
    // Only a positive calculation id counts as a recipe.
    for (int idLabel : found) recipes[idLabel] = RecipeMode && GetCalculationId(idLabel) > 0 ? 1 : 0;
    writeUnderLock([&](TqxSqlConnection& conn) {
        for (int idLabel : found) {
            TcsViewQuery insert;
            insert.SetSQLConnection(&conn);
            // NOT EXISTS makes a repeated scan harmless: if the item already has a row in this
            // revision for the same IdRevKom, nothing is inserted and its count stays.
            insert.SetSQL("INSERT INTO Revision_R (Id, IdRev, IdRevKom, IdLabel, InputKol, InputKolLarge, InputKolNetto, "
                          "KolReal, KolTek, CenaReal, SummaReal, CenaTek, NameLabel, NameLabel_IND, CodeLabel, "
                          "BarCodeLabel, EdLabel, DOCALCPRODUCT) SELECT GEN_ID(Revision_R, 1), :IdRev, :IdRevKom, L.Id, "
                          "0, 0, 0, 0, 0, :CenaReal, 0, 0, L.FullName, UPPER(L.FullName), L.Code, L.BarCode, L.Ed, "
                          ":DoCalc FROM Label L "
                          "WHERE L.Id = :IdLabel AND NOT EXISTS (SELECT 1 FROM Revision_R r WHERE r.IdRev = :IdRev "
                          "AND r.IdRevKom = :IdRevKom AND r.IdLabel = L.Id)");
            insert.ParamByName("IdRev") = IdRevision;
            insert.ParamByName("IdRevKom") = IdRevKom;
            insert.ParamByName("IdLabel") = idLabel;
            double cena = 0;
            if (!PriceField.empty() && IdShop > 0) {
                const TSelectedRows c = SelectRows(Shop->DatabaseName(),
                                                   "SELECT * FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                                   {{"IdLabel", db::Value(idLabel)}, {"IdShop", db::Value(IdShop)}});
                // The price column is chosen by name at run time, hence SELECT * and the check
                // that the column exists. With no price row or no such column the price stays 0.
                if (!c.Empty() && c.IndexOf(PriceField) >= 0) cena = c.Field(0, PriceField).asNumber();
            }
            insert.ParamByName("CenaReal") = cena;
            insert.ParamByName("DoCalc") = recipes.at(idLabel);
            insert.ExecSQL();
        }
    });
    ScanCode = Code;
    SortField = "LABEL_BARCODE";
    QueryOpen();
    if (Auto && found.size() == 1) Plus_1(found.front(), Code, Quantity);
    else if (found.size() > 1) ShowInfo("Найдено несколько товаров со штрихкодом " + Code);
}

// Adds Quantity to the item's row, or creates the row with it. A positive IdLabel is taken as it
// is; with 0 the item is looked up by Code. An unknown or ambiguous code is not counted: the
// insert card opens instead, for the user to choose.
void TfrmRevisionLabel::Plus_1(int IdLabel, const std::string& Code, double Quantity) {
    std::vector<int> found = IdLabel > 0 ? std::vector<int>{IdLabel} : labelsOfCode(Code);
    if (found.size() > 1) {
        ShowInfo("Найдено несколько товаров со штрихкодом " + Code);
        LastFoundLabel = 0;
        DBNavigator11BtnInsert();
        return;
    }
    const int idLabel = found.empty() ? 0 : found.front();
    // The row is matched by item, revision and IdRevKom, so the same item counted under another
    // IdRevKom keeps its own quantity. If there are several rows, the one with the lowest Id is
    // used.
    const TSelectedRows existing = SelectRows(Shop->DatabaseName(),
                                              "SELECT r.Id FROM Revision_R r WHERE r.IdLabel = :IdLabel AND "
                                              "r.IdRev = :IdRev AND r.IdRevKom = :IdRevKom ORDER BY r.Id",
                                              {{"IdLabel", db::Value(idLabel)},
                                               {"IdRev", db::Value(IdRevision)},
                                               {"IdRevKom", db::Value(IdRevKom)}});
    if (existing.Empty() && idLabel <= 0) {
        LastFoundLabel = 0;
        DBNavigator11BtnInsert();
        return;
    }
    double cena = 0;
    if (!PriceField.empty() && IdShop > 0) {
        const TSelectedRows c = SelectRows(Shop->DatabaseName(),
                                           "SELECT * FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                           {{"IdLabel", db::Value(idLabel)}, {"IdShop", db::Value(IdShop)}});
        if (!c.Empty() && c.IndexOf(PriceField) >= 0) cena = c.Field(0, PriceField).asNumber();
    }
    // The recipe mark is decided only for a new row; an existing row keeps the one it has.
    const int recipe = existing.Empty() && RecipeMode && GetCalculationId(idLabel) > 0 ? 1 : 0;
    writeUnderLock([&](TqxSqlConnection& conn) {
        TcsViewQuery w;
        w.SetSQLConnection(&conn);
        if (!existing.Empty()) {
            // The count is the pieces with the packs and the netto quantity
            // of the row, not the pieces alone.
            w.SetSQL("UPDATE Revision_R r SET r.InputKol = COALESCE(r.InputKol, 0) + :Kol, "
                     "r.KolReal = COALESCE(r.InputKol, 0) + :Kol + COALESCE(r.InputKolLarge, 0) * "
                     "COALESCE((SELECT L.LargeKoef FROM Label L WHERE L.Id = r.IdLabel), 0) + "
                     "(CASE WHEN COALESCE((SELECT L.Netto FROM Label L WHERE L.Id = r.IdLabel), 0) > 0 THEN "
                     "COALESCE(r.InputKolNetto, 0) / (SELECT L.Netto FROM Label L WHERE L.Id = r.IdLabel) ELSE 0 END), "
                     "r.CenaReal = :Cena WHERE r.Id = :Id");
            w.ParamByName("Id") = int(existing.Rows[0][0].asInt64());
            w.ParamByName("Kol") = Quantity;
            w.ParamByName("Cena") = cena;
            w.ExecSQL();
            // The sum is a second statement so that it multiplies the quantity and price already
            // stored by the first one.
            TcsViewQuery sum;
            sum.SetSQLConnection(&conn);
            sum.SetSQL("UPDATE Revision_R SET SummaReal = KolReal * CenaReal WHERE Id = :Id");
            sum.ParamByName("Id") = int(existing.Rows[0][0].asInt64());
            sum.ExecSQL();
        } else {
            // A new row has only pieces, with packs and netto quantity 0, so InputKol and KolReal
            // start equal.
            w.SetSQL("INSERT INTO Revision_R (Id, IdRev, IdRevKom, IdLabel, InputKol, InputKolLarge, InputKolNetto, "
                     "KolReal, KolTek, CenaReal, SummaReal, CenaTek, NameLabel, NameLabel_IND, CodeLabel, BarCodeLabel, "
                     "EdLabel, DOCALCPRODUCT) SELECT GEN_ID(Revision_R, 1), :IdRev, :IdRevKom, L.Id, :Kol, 0, 0, :Kol, "
                     "0, :Cena, :Summa, 0, L.FullName, UPPER(L.FullName), L.Code, L.BarCode, L.Ed, :DoCalc FROM Label L "
                     "WHERE L.Id = :IdLabel");
            w.ParamByName("DoCalc") = recipe;
            w.ParamByName("IdRev") = IdRevision;
            w.ParamByName("IdRevKom") = IdRevKom;
            w.ParamByName("IdLabel") = idLabel;
            w.ParamByName("Kol") = Quantity;
            w.ParamByName("Cena") = cena;
            w.ParamByName("Summa") = RoundToDigits(4, Quantity * cena);
            w.ExecSQL();
        }
    });
    // Reopening the sheet on the scanned code shows the row just counted.
    ScanCode = Code;
    SortField = "LABEL_BARCODE";
    QueryOpen();
}

// Sorts keys into scanner input and typing. Returns true when the key has been used here and must
// not go on to the control. The wedge gets digits, and Enter only when it ends a series already
// being read; other keys pass through.
bool TfrmRevisionLabel::WedgeKey(char32_t Ch, double TimeMs) {
    if (btnNotSearch->down()) return false;
    const bool digit = Ch >= U'0' && Ch <= U'9';
    if (!UseKbScanner || (!digit && !(Wedge.Reading() && Ch == U'\r'))) {
        // A plain Enter in the grid, with no scan under way, opens the quantity of the current
        // row.
        if (Ch == U'\r' && !Wedge.Reading() && activeControl() == grd) {
            itemKolClick();
            return true;
        }
        return false;
    }
    const TKeyboardWedge::Result r = Wedge.KeyUp(Ch, TimeMs);
    switch (r.kind) {
    case TKeyboardWedge::Result::Held:
        // Off and on again so that the wait starts anew with each held key; WedgeTick then settles
        // a series that has no Enter at its end.
        tmrScanner->setEnabled(false);
        tmrScanner->setEnabled(true);
        return true;
    case TKeyboardWedge::Result::Scan: {
        std::string code = r.text;
        BarCodeEvent(code);
        return true;
    }
    case TKeyboardWedge::Result::Release:
        // The held keys turned out to be typing, so they go back to the control. If the wedge has
        // begun a new series with the present key, that key stays held and the timer must run for
        // it.
        replayKeys(r.text);
        if (Wedge.Reading()) tmrScanner->setEnabled(true);
        return Wedge.Reading();
    default: return false;
    }
}

// The time-out side of WedgeKey: settles the held keys when no further key comes, either as a scan
// or as typing to give back. The timer stops once nothing is being read.
void TfrmRevisionLabel::WedgeTick(double TimeMs) {
    const TKeyboardWedge::Result r = Wedge.Tick(TimeMs);
    if (!Wedge.Reading()) tmrScanner->setEnabled(false);
    if (r.kind == TKeyboardWedge::Result::Scan) {
        std::string code = r.text;
        BarCodeEvent(code);
    } else if (r.kind == TKeyboardWedge::Result::Release) {
        replayKeys(r.text);
    }
}

void TfrmRevisionLabel::replayKeys(const std::string& Keys) {
    // The keys go back while the scanner is off, so that they are not
    // collected again.
    const bool keep = UseKbScanner;
    UseKbScanner = false;
    // Taken once, before the first key, so that all the keys go to the same control even if one of
    // them moves the focus.
    ui::Control* target = activeControl();
    for (char c : Keys) {
        // Enter is not replayed, as it could set off an action in the control instead of entering
        // text.
        if (c == '\r') continue;
        // Through unsigned char, so that a byte above 127 does not become a huge character code
        // where char is signed.
        char32_t ch = static_cast<unsigned char>(c);
        if (target == edtSearch) edtSearch->setText(edtSearch->text() + c);
        else if (target) target->keyPress(ch);
    }
    UseKbScanner = keep;
}

// Returns the number of rows inserted and appends one message to Errors for each refused line, so
// one bad line does not stop the rest. Throws if the file cannot be opened. All lines are read and
// parsed before the transaction starts, which keeps the draft locked only for the inserts.
int TfrmRevisionLabel::ImportTextFile(const std::string& FileName, std::vector<std::string>& Errors) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) throw std::runtime_error("Не удалось открыть файл '" + FileName + "'");
    std::vector<TRevisionImportLine> lines;
    for (std::string raw; std::getline(in, raw);) {
        // The file is opened as binary, so the '\r' of Windows line ends is still there and is
        // removed here.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // The file is in the single-byte code page of the exchange files.
        TRevisionImportLine l = ParseRevisionImportLine(qx::os::cp1251ToUtf8(raw));
        if (l.Blank) continue;
        if (!l.Error.empty()) Errors.push_back(l.Error);
        else lines.push_back(l);
    }
    int added = 0;
    TProgressForm progress;
    progress.Msg = "Обработано %D из %D ";
    progress.ShowTime = false;
    progress.SetMaxValue(static_cast<int>(lines.size()));
    progress.SetLines({"Импорт ревизионной ведомости из текстового файла:", "'" + FileName + "'"});
    progress.Show();
    writeUnderLock([&](TqxSqlConnection& conn) {
        TcsViewQuery insert;
        insert.SetSQLConnection(&conn);
        // FIRST 1 keeps one line to one row even if several items share the goods code. An unknown
        // code inserts nothing, which the row count below reports as an error. L.Code is raised to
        // upper case to match the parser's result.
        insert.SetSQL("INSERT INTO Revision_R (Id, IdRev, IdRevKom, IdLabel, InputKol, InputKolLarge, InputKolNetto, "
                      "KolReal, KolTek, CenaReal, SummaReal, CenaTek, NameLabel, NameLabel_IND, CodeLabel, BarCodeLabel, "
                      "EdLabel) SELECT FIRST 1 GEN_ID(Revision_R, 1), :IdRev, :IdRevKom, L.Id, :Kol, 0, 0, :Kol, 0, "
                      ":Cena, :Summa, :Cena, L.FullName, L.FullName_IND, L.Code, L.BarCode, L.Ed FROM Label L "
                      "WHERE UPPER(L.Code) = :Code");
        insert.Prepare();
        for (const TRevisionImportLine& l : lines) {
            progress.SetPosition(progress.Position() + 1);
            insert.ParamByName("IdRev") = IdRevision;
            // A line may name its own IdRevKom; without a positive one the row goes to the sheet's
            // current one.
            insert.ParamByName("IdRevKom") = l.IdRevKom > 0 ? l.IdRevKom : IdRevKom;
            insert.ParamByName("Kol") = l.Kol;
            insert.ParamByName("Cena") = l.Cena;
            insert.ParamByName("Summa") = RoundToDigits(MoneyDecimals, l.Kol * l.Cena);
            insert.ParamByName("Code") = l.Code;
            if (insert.ExecSQL() == 1) ++added;
            else Errors.push_back("Не удалось импортировать строку: " + l.Line);
        }
    });
    progress.Close();
    return added;
}

// Runs the import and shows the outcome. AskFileName, when set, replaces the usual file dialog; a
// cancelled choice or a file that does not exist ends quietly.
void TfrmRevisionLabel::itemTextImportClick() {
    if (ViewOnly || !Shop) return;
    const std::string file = AskFileName ? AskFileName() : SelectImportFileName(*Shop);
    if (file.empty() || !std::filesystem::exists(file)) return;
    std::vector<std::string> errors;
    int added = 0;
    try {
        added = ImportTextFile(file, errors);
    } catch (const std::exception& e) {
        // A file that cannot be opened is listed with the refused lines instead of breaking off
        // the command.
        errors.push_back(e.what());
    }
    // Reopened even when there are errors, because the accepted lines may already be in the sheet.
    QueryOpen();
    if (errors.empty()) {
        ShowInfo("Импорт закончен.\rДобавлено строк: " + std::to_string(added));
        return;
    }
    // Both headings are inserted at the front, so the one inserted last, with the time, comes
    // first.
    errors.insert(errors.begin(), "были обнаружены ошибки: ");
    errors.insert(errors.begin(), FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()) +
                                      " При импорте ревизионной ведомости из текстового файла");
    if (ShowErrors) ShowErrors(errors, "Импорт ревизионной ведомости");
}

// The service writes the rows itself from the terminal's data; the sheet only passes the revision,
// IdRevKom, shop and price field, then reopens to show the result.
void TfrmRevisionLabel::itemLinkToTerminalClick() {
    if (ViewOnly || !Service) return;
    Service->FillLabelFromTerminalData(IdRevision, IdRevKom, IdShop, PriceField);
    QueryOpen();
}
