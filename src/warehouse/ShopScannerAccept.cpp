/*
 * Compares the goods actually received with the lines of a stored document and hands the
 * differences on to be turned into new documents. run() loads the lines into a TScanTable, shows
 * TfrmScannerAccept modally and, after an Ok outside check mode, passes a copy of the table to
 * MakeScannerDifferenceDocs. Counts come from the scanner, the search box, the quantity dialog, a
 * text file or a data terminal, and they all land in Table.Rows. Shown holds the indexes of the
 * visible rows, and fill() rebuilds Data from it, so a change to either needs a fill() before the
 * grid agrees again.
 */
#include "warehouse/ShopScannerAccept.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "goods/ShopLabel.h"
#include "logistics/GetDataFromTerminal.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/CodePage.h"
#include "core/report/PreviewGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/value/FieldText.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Moves.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/Prompts.h"
#include "documents/DocTerminalRows.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/ProgressFormU.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Quantities are kept to four decimals. Rounding before a comparison also drops floating-point
// noise, so 0.1 + 0.2 counts as equal to 0.3.
double round4(double X) { return RoundToDigits(4, X); }

// Takes the text as a number only if all of it is one: "2.5" gives 2.5, while "2,5" and "3kg" give
// nothing, because from_chars stops at the comma or the letter and end falls short of the text.
// The decimal mark is a point whatever the locale.
std::optional<double> numberOf(const std::string& Text) {
    const std::string t = StripSubStr(Text, " ");
    if (t.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// A UTF-8 text stays; anything else is read as code page 1251.
std::string asUtf8(const std::string& Bytes) {
    size_t i = 0;
    while (i < Bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(Bytes[i]);
        // The high bits of the lead byte give the length of the sequence: 110 means two bytes,
        // 1110 three, 11110 four. For example 0xD0 >> 5 is 6, so one continuation byte must
        // follow. A stray continuation byte gives 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // One bad or cut-off sequence decides for the whole text, not just for that character. The
        // bytes 0xCA 0xEE look like a two-byte lead, but 0xEE is no continuation byte, so
        // everything is converted from 1251.
        if (n == 0 || i + n > Bytes.size()) return qx::os::cp1251ToUtf8(Bytes);
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(Bytes[i + k]) & 0xC0) != 0x80) return qx::os::cp1251ToUtf8(Bytes);
        i += n;
    }
    // Plain ASCII also ends here unchanged, since it reads the same in both encodings.
    return Bytes;
}

} // namespace

// Replaces the counted quantity of a row, so callers that count one more pass Kol + 1 themselves.
// On refusal the row stays as it was, Message is filled and the result is false. Row must be a
// valid index, or at() throws.
bool TScanTable::SetKol(size_t Row, double Kol, bool CanMore, std::string& Message) {
    TScanRow& r = Rows.at(Row);
    const double kol = round4(Kol);
    // Going over the document needs both CanMore and a row with IdRowInvoice below 1. Both sides
    // are rounded first, so 5.00004 against 5 still passes as equal.
    if (kol > round4(r.KolByDoc) && !(CanMore && r.IdRowInvoice < 1)) {
        Message = "Количество не может быть больше, чем " + db::formatNumber("0.###", r.KolByDoc);
        return false;
    }
    r.Kol = kol;
    return true;
}

// Spreads one quantity over several rows of the same goods, in the order given. With rows counted
// 2 of 3 and 0 of 5, a quantity of 4 puts 1 on the first and the remaining 3 on the second.
void TScanTable::Distribute(const std::vector<size_t>& Shown, double Quantity) {
    double rest = Quantity;
    for (size_t i = 0; i < Shown.size() && round4(rest) > 0; ++i) {
        TScanRow& r = Rows.at(Shown[i]);
        const bool last = i + 1 == Shown.size();
        // The last row takes all that is left, so nothing scanned is lost. The surplus is
        // therefore found on that row and may exceed its KolByDoc, as SetKol's limit is not
        // applied here.
        const double take = last ? rest : std::min(rest, round4(r.KolByDoc - r.Kol));
        r.Kol = round4(r.Kol + take);
        rest -= take;
    }
}

// Sets the quantity instead of adding to it, so confirming twice changes nothing more. A row with
// KolByDoc 0 goes to 0.
void TScanTable::ConfirmRow(size_t Row) {
    TScanRow& r = Rows.at(Row);
    if (r.Kol != r.KolByDoc) r.Kol = r.KolByDoc;
}

// Builds one "code=quantity" line, such as "A17=2.500", for each shown row with a count above
// zero. Rows without a count are left out, and LoadLines then leaves them untouched.
std::vector<std::string> TScanTable::SaveLines(const std::vector<size_t>& Shown) const {
    std::vector<std::string> lines;
    for (size_t i : Shown)
        if (Rows.at(i).Kol > 0) lines.push_back(Rows[i].Code + "=" + db::formatNumber("0.000", Rows[i].Kol));
    return lines;
}

// The counterpart of SaveLines. Quantities from the lines replace those in the rows and are not
// added, so loading the same lines twice gives the same result. Rows whose code is missing, or
// whose value is not above zero, keep their count.
void TScanTable::LoadLines(const std::vector<size_t>& Shown, const std::vector<std::string>& Lines) {
    std::map<std::string, double> values;
    for (const std::string& line : Lines) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // A line with an unreadable number is passed over. When a code occurs twice, the later
        // line wins, as the map keeps one value per code.
        if (const std::optional<double> v = numberOf(line.substr(eq + 1))) values[Trim(line.substr(0, eq))] = *v;
    }
    for (size_t i : Shown)
        if (auto it = values.find(Rows.at(i).Code); it != values.end() && it->second > 0) Rows[i].Kol = round4(it->second);
}

// Returns the first bar code met a second time, or an empty string when all differ. Rows without a
// bar code are not compared, so several of them do not count as duplicates.
std::string TShopScannerAccept::DuplicateBarCode(const TScanTable& Table) {
    std::set<std::string> seen;
    for (const TScanRow& r : Table.Rows) {
        const std::string code = Trim(r.BarCode);
        if (!code.empty() && !seen.insert(code).second) return code;
    }
    return {};
}

// Adds the terminal's lines to the rows. CodeOf turns a bar code into a goods code, and rows are
// matched by that code. The quantities are added with no upper limit, and a known code without a
// row leaves a message in Errors, one for each such line.
void TShopScannerAccept::FillFromTerminal(TScanTable& Table, const std::vector<std::string>& Lines,
                                          const std::function<std::string(const std::string&)>& CodeOf,
                                          std::vector<std::string>& Errors, const std::function<void()>& OnLine) {
    for (const std::string& line : Lines) {
        // Called before a line can be skipped, so a progress display moves on for blank and
        // unknown lines as well and reaches its maximum.
        if (OnLine) OnLine();
        const std::vector<std::string> fields = SplitTerminalLine(line);
        const std::string barCode = UpperCaseRus(Trim(fields.empty() ? std::string() : fields[0]));
        if (barCode.empty()) continue;
        // A line counts as one piece when its second field is absent, unreadable or not above
        // zero.
        double kol = 1;
        if (fields.size() > 1)
            if (const std::optional<double> n = numberOf(fields[1]); n && *n > 0) kol = *n;
        const std::string code = CodeOf ? Trim(CodeOf(barCode)) : std::string();
        // A bar code the catalogue does not know is someone else's label.
        if (code.empty()) continue;
        bool found = false;
        for (TScanRow& r : Table.Rows)
            if (Trim(r.Code) == code) {
                r.Kol = round4(r.Kol + kol);
                found = true;
            }
        if (!found) Errors.push_back("Штрихкод <" + barCode + "> не найден в документе");
    }
}

// The handlers look at Shop and the callbacks only when they run. That lets run() create the form
// first and set its Shop afterwards.
TfrmScannerAccept::TfrmScannerAccept(Component* owner) : TFormKart(owner) {
    setCaption("Подтверждение количества ТМЦ в накладной");
    setClientSize(860, 520);
    setHelpContext(*this, 306);
    bar = add<ToolBar>("bar");
    bar->setAlign(Align::Top);
    bar->setButtonSize(160, 22);
    btnIsAutoBarcode = bar->addButton("btnIsAutoBarcode", "Автоввод сканером");
    btnIsAutoBarcode->setStyle(ToolButton::Style::Check);
    btnIsAutoBarcode->setDown(false);
    // AskFileName gets true for saving and false for loading. While it is not set, the two file
    // buttons do nothing.
    bar->addButton("btnSave", "Сохранить в файл")->OnClick = [this](Component*) {
        if (AskFileName) SaveToFile(AskFileName(true));
    };
    bar->addButton("btnLoad", "Загрузить из файла")->OnClick = [this](Component*) {
        if (AskFileName) LoadFromFile(AskFileName(false));
    };
    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbEdit1) | NavBit(nbFilterOff1) | NavBit(nbPrint1) | NavBit(nbPreview1));
    nav->OnBtnEdit = [this](Component*) { EditGoodsCard(); };
    dsData.setDataSet(&Data);
    nav->SetDataSource(&dsData);
    nav->OnBtnFilterOff = [this](Component*) { ShowAll(); };
    nav->OnBtnPrint = [this](Component*) { PrintClick(); };
    nav->OnBtnPreview = [this](Component*) { PreviewReport(51); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(660, 8, 90, 26);
    BtnOk1->OnClick = [this](Component*) { OkClick(); };
    BtnCancel1 = buttons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(760, 8, 90, 26);
    BtnCancel1->OnClick = [this](Component*) {
        if (ShowQuest("Выйти из режима?") == 1) setModalResult(mr::Cancel);
    };
    edFragment = add<Edit>("edFragment");
    edFragment->setAlign(Align::Bottom);
    edFragment->setHint("Поиск по фрагменту");
    edFragment->setVisible(false);
    edFragment->OnChange = [this](Component*) { Search(edFragment->text(), true); };
    edSearch = add<Edit>("edSearch");
    edSearch->setAlign(Align::Bottom);
    edSearch->setHint("Поиск");
    edSearch->OnChange = [this](Component*) { Search(edSearch->text(), false); };
    edSearch->setCharCase(CharCase::Upper);
    edSearch->OnExit = [this](Component*) { SearchExit(); };
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsData);
    // The discrepancy: counted over the document red (navy text), short
    // sky blue, equal plain.
    grd->OnOutCellPainter = [this](int Row, GridColumn*, const std::string& FieldName, const db::Value&,
                                   CellStyle& Style, bool& Done) {
        if (FieldName != "KOLRES") return;
        const int d = grd->dataRow(Row);
        // The painter may be asked for a row that has no entry in Shown; such a cell keeps its
        // plain style.
        if (d < 0 || d >= int(Shown.size())) return;
        const TScanRow& r = Table.Rows[Shown[size_t(d)]];
        // Compared as whole ten-thousandths, so a sum such as 0.1 + 0.2 against 0.3 is 3000 on
        // both sides and the cell stays plain.
        const int64_t kol = std::llround(r.Kol * 10000), byDoc = std::llround(r.KolByDoc * 10000);
        if (kol > byDoc) {
            Style.background = color::Red;
            Style.font.color = color::Navy;
            Done = true;
        } else if (kol < byDoc) {
            Style.background = kScanSkyBlue;
            Done = true;
        }
    };
    // The grid sorts the rows itself; the sorted column is searched.
    grd->OnSort = [this](db::Field* Field, const std::string&, std::string&, bool& AllowSort) {
        // The grid must not sort the data set on its own: CurrentRow() and the painter take record
        // n to be Shown[n - 1], and that holds only while fill() sets the order.
        AllowSort = false;
        if (Field) SortBy(Field->name());
    };
    ppp = make<TSprPopup>("ppp");
    ppp->SetDBNavigator(nav);
    // The form's own keys, listed in the menu and its hint bar; the form
    // takes the keys before the menu does.
    itemConfirmCurrent = ppp->add("Подтвердить количество по текущей строке", makeShortCut(vk::Space, shift::None),
                                  [this](Component*) { ConfirmCurrent(); });
    itemConfirmCurrent->setName("itemConfirmCurrent");
    itemConfirmAll = ppp->add("Подтвердить количество по документу в целом", makeShortCut(vk::Space, shift::Ctrl),
                              [this](Component*) { ConfirmAll(); });
    itemConfirmAll->setName("itemConfirmAll");
    grd->setPopupMenu(ppp);
    FormLayout = make<TFormLayout>("FormLayout");
    OnClose = [this](Component*, CloseAction&) { SaveUserState(); };
    setKeyPreview(true);
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // Key is left as it is, so the grid still moves after a pending search text has been
        // counted by SearchExit().
        if ((Key == vk::Home || Key == vk::End || Key == vk::Up || Key == vk::Down) && grd->focused()) {
            SearchExit();
            return;
        }
        if (Key == vk::Return && Shift == shift::None) {
            Key = 0;
            // This case must stand before the two Space cases below. Otherwise a space typed in a
            // search box would confirm rows instead of reaching the text.
            TypedQuantity();
        } else if (Key == vk::Space && (edSearch->focused() || edFragment->focused())) {
            // A space typed into a search box is text.
        } else if (Key == vk::Space && Shift == shift::None) {
            Key = 0;
            ConfirmCurrent();
        } else if (Key == vk::Space && Shift == shift::Ctrl) {
            Key = 0;
            ConfirmAll();
        } else if (Key == vk::F7 && Shift == shift::Shift) {
            Key = 0;
            FragmentSearch();
        } else if (Key == 'T' && Shift == shift::Shift) {
            Key = 0;
            LinkToTerminal();
        }
    };
    // The default way to ask for a quantity. It is a replaceable callback, and TypedQuantity()
    // takes a false result as a cancelled entry.
    AskQuantity = [](double& Value, int Decimals) {
        return GetNumberDialog("Ввести количество", "Количество", 13, Value, Decimals);
    };
}

TfrmScannerAccept::~TfrmScannerAccept() {
    // The scanner handler captures this form, so it must not outlive it. HandlerObject() is
    // compared first, so that a handler another form has set since is left in place.
    if (Shop && Shop->Devices && Shop->Devices->Scaner && Shop->Devices->Scaner->HandlerObject() == this)
        Shop->Devices->Scaner->SetOnBarCode(Shop->Devices->DefaultBarCode, nullptr);
}

void TfrmScannerAccept::activate() {
    TFormKart::activate();
    // The second argument names this form as the holder. deactivate() and the destructor use the
    // same pointer to give the scanner back.
    if (Shop && Shop->Devices) Shop->Devices->TakeScaner([this](std::string& code) { BarCodeEvent(code); }, this);
}

void TfrmScannerAccept::deactivate() {
    if (Shop && Shop->Devices) Shop->Devices->ReleaseScaner(this);
    TFormKart::deactivate();
}

void TfrmScannerAccept::SetCheckMode() {
    IsCheckMode = true;
    CanMoreGoods = true;
    setCaption("Проверка количества ТМЦ в накладной");
}

// Translates the current record into an index of Table.Rows. recNo() starts at 1, so record 3 with
// Shown = {4, 0, 7} gives row 7. The result is -1 when nothing is shown, and callers must test it
// before indexing.
int TfrmScannerAccept::CurrentRow() const {
    if (!Data.active() || Data.isEmpty()) return -1;
    const int at = Data.recNo() - 1;
    return at >= 0 && at < int(Shown.size()) ? int(Shown[size_t(at)]) : -1;
}

// Throws the data set away and writes it anew from Table and Shown. Edits made in Data itself do
// not survive this; a lasting change has to go into Table first.
void TfrmScannerAccept::fill() {
    const int keep = Data.active() ? Data.recNo() : 1;
    Data.close();
    Data.fieldDefs().clear();
    // Sorting comes before the records are written, as they are appended in the order of Shown and
    // must stay in step with it.
    sortShown();
    Data.addFieldDef("IDLABEL", db::FieldType::Integer);
    Data.addFieldDef("CODE", db::FieldType::String, 40);
    Data.addFieldDef("BARCODE", db::FieldType::String, 40);
    Data.addFieldDef("NAME", db::FieldType::String, 200);
    Data.addFieldDef("ED", db::FieldType::String, 10);
    Data.addFieldDef("CENA", db::FieldType::Float);
    Data.addFieldDef("KOLBYDOC", db::FieldType::Float);
    Data.addFieldDef("KOL", db::FieldType::Float);
    Data.addFieldDef("KOLRES", db::FieldType::Float);
    Data.setLogChanges(false);
    Data.createDataSet();
    for (size_t i : Shown) {
        const TScanRow& r = Table.Rows[i];
        Data.append();
        Data["IDLABEL"].setAsInteger(r.IdLabel);
        Data["CODE"].setAsString(r.Code);
        Data["BARCODE"].setAsString(r.BarCode);
        Data["NAME"].setAsString(r.Name);
        Data["ED"].setAsString(r.Ed);
        Data["CENA"].setAsFloat(r.Cena);
        Data["KOLBYDOC"].setAsFloat(r.KolByDoc);
        Data["KOL"].setAsFloat(r.Kol);
        Data["KOLRES"].setAsFloat(r.KolRes());
        Data.post();
    }
    // The position is kept by number, not by goods. If record 7 was current and only 4 remain,
    // record 4 becomes current.
    if (!Data.isEmpty()) Data.setRecNo(std::min(std::max(keep, 1), Data.recordCount()));
    // The grid starts with its service columns only.
    if (!grd->ColumnByField("KOLRES")) {
        struct Col {
            const char* field;
            const char* title;
            int width;
        };
        for (Col c : {Col{"CODE", "Код", 90}, Col{"BARCODE", "Штрих код", 90}, Col{"NAME", "Наименование", 350},
                      Col{"ED", "Ед. изм.", 40}, Col{"CENA", "Цена", 55}, Col{"KOLBYDOC", "Кол-во по док-ту", 55},
                      Col{"KOL", "Кол-во", 55}, Col{"KOLRES", "Расхождение", 55}}) {
            TcsColumn* col = grd->CreateColumn();
            col->SetFieldName(c.field);
            // The bar code takes the name the goods settings give it.
            const bool barCode = std::string(c.field) == "BARCODE" && Shop && Shop->ShopLabel &&
                                 !Trim(Shop->ShopLabel->BarCodeName).empty();
            col->setTitle(barCode ? Trim(Shop->ShopLabel->BarCodeName) : std::string(c.title));
            col->setWidth(c.width);
        }
    }
}

void TfrmScannerAccept::ShowAll() {
    Shown.clear();
    for (size_t i = 0; i < Table.Rows.size(); ++i) Shown.push_back(i);
    fill();
}

// Narrows Shown to the rows whose SearchField value matches, ignoring case. Without Fragment the
// text must stand at the start; with it, any place will do, so "ОЛО" finds "МОЛОКО" only as a
// fragment. An empty text shows all rows.
void TfrmScannerAccept::Search(const std::string& Text, bool Fragment) {
    const std::string wanted = UpperCaseRus(Trim(Text));
    Shown.clear();
    for (size_t i = 0; i < Table.Rows.size(); ++i) {
        const TScanRow& r = Table.Rows[i];
        const std::string& value = SearchField == "CODE" ? r.Code : SearchField == "BARCODE" ? r.BarCode : r.Name;
        const std::string upper = UpperCaseRus(value);
        const size_t at = upper.find(wanted);
        if (wanted.empty() || (Fragment ? at != std::string::npos : at == 0)) Shown.push_back(i);
    }
    fill();
    if (!Data.isEmpty()) Data.first();
}

// A sort may name several columns split by semicolons, and the first one counts: "CODE;NAME"
// searches by CODE. A column other than CODE or BARCODE, such as KOL, makes the search go by NAME.
void TfrmScannerAccept::SetSearchFieldByColumn(const std::string& Field) {
    const std::string first = UpperCaseRus(Trim(Field.substr(0, Field.find(';'))));
    SearchField = first == "CODE" || first == "BARCODE" ? first : "NAME";
    SkipNextEnter = false;
}

// When goods can have several bar codes, the one on the row does not identify them alone, so the
// form starts with the goods code for both search and sort.
void TfrmScannerAccept::SetStartSearchField() {
    const bool several = Shop && Shop->ShopLabel && Shop->ShopLabel->SeveralBarCodes();
    SetSearchFieldByColumn(several ? "CODE" : "BARCODE");
    SortField = several ? "CODE" : "BARCODE";
}

// Orders Shown only; Table.Rows never moves, so row indexes held elsewhere stay valid. An empty
// SortField leaves the order as it is.
void TfrmScannerAccept::sortShown() {
    std::string field = UpperCaseRus(Trim(SortField));
    // The suffix " DESC" is five characters long, hence the size test before cutting it off: "NAME
    // DESC" gives the field NAME in falling order.
    const bool desc = field.size() > 5 && field.substr(field.size() - 5) == " DESC";
    if (desc) field = Trim(field.substr(0, field.size() - 5));
    if (field.empty()) return;
    auto text = [&](const TScanRow& r) -> const std::string* {
        if (field == "CODE") return &r.Code;
        if (field == "BARCODE") return &r.BarCode;
        if (field == "NAME") return &r.Name;
        if (field == "ED") return &r.Ed;
        return nullptr;
    };
    auto number = [&](const TScanRow& r) {
        if (field == "CENA") return r.Cena;
        if (field == "KOLBYDOC") return r.KolByDoc;
        if (field == "KOL") return r.Kol;
        if (field == "KOLRES") return r.KolRes();
        return 0.0;
    };
    // The stable sort keeps rows with equal values in their former order. A falling order swaps
    // the operands instead of negating the result, because a negated "less" would call equal rows
    // less than each other and break the sort's contract.
    std::stable_sort(Shown.begin(), Shown.end(), [&](size_t a, size_t b) {
        const TScanRow &ra = Table.Rows[a], &rb = Table.Rows[b];
        if (const std::string* ta = text(ra)) {
            const std::string ua = UpperCaseRus(*ta), ub = UpperCaseRus(*text(rb));
            return desc ? ub < ua : ua < ub;
        }
        return desc ? number(rb) < number(ra) : number(ra) < number(rb);
    });
}

void TfrmScannerAccept::SortBy(const std::string& Field) {
    const std::string f = UpperCaseRus(Trim(Field));
    // The same column again turns the order round.
    SortField = f == UpperCaseRus(SortField) ? f + " DESC" : f;
    SetSearchFieldByColumn(f);
    fill();
    if (!Data.isEmpty()) Data.first();
}

// Must run after SetStartSearchField(), because a sort stored in the user's layout is meant to
// replace the starting one. Without a stored sort the starting fields stay.
void TfrmScannerAccept::LoadUserState() {
    nav->Buttons(nbEdit1)->SetLocked(!(Shop && Shop->User && Shop->User->HasRight(304, 1)));
    const std::string autoInput = FormLayout->ReadControlValue("btnIsAutoBarcode");
    btnIsAutoBarcode->setDown(autoInput == "1");
    // The user's layout may bring its own sort.
    if (grd->LoadLayoutOfUser()) {
        const std::string sorted = UpperCaseRus(Trim(grd->GetSortFieldName()));
        if (!sorted.empty()) {
            SortField = sorted;
            SetSearchFieldByColumn(sorted);
        }
    }
}

void TfrmScannerAccept::SaveUserState() {
    try {
        FormLayout->WriteControlValue("btnIsAutoBarcode", btnIsAutoBarcode->down() ? "1" : "0");
        grd->SaveLayoutOfUser();
    } catch (const std::exception& e) {
        // Closing never fails for the stored state.
        LogSwallowedError(std::string("the scanning form's state: ") + e.what());
    }
}

// Opens the goods card for the current row and then reads the goods again. The right is tested
// here too, not only on the locked button. Rows without goods, with IdLabel 0 or below, have no
// card.
void TfrmScannerAccept::EditGoodsCard() {
    SkipNextEnter = false;
    const int row = CurrentRow();
    if (row < 0 || !Shop || !Shop->ShopLabel || !Shop->User || !Shop->User->HasRight(304, 1)) return;
    const int idLabel = Table.Rows[size_t(row)].IdLabel;
    if (idLabel <= 0) return;
    // The scanner is not the form's while the card is open.
    deactivate();
    Shop->ShopLabel->EditCurrentLabel(Data, false, "", "", 304, {});
    activate();
    const TSelectedRows item = SelectRows(Shop->DatabaseName(),
                                          "SELECT Code, BarCode, FullName, Ed, IdCategory FROM Label WHERE Id = :Id",
                                          {{"Id", db::Value(idLabel)}});
    if (item.Empty()) return;
    auto text = [&](const char* f) { return item.Field(0, f).isNull() ? std::string() : Trim(item.Field(0, f).asString()); };
    // The same goods may stand on several lines of the document, so all rows with this IdLabel
    // take the new texts. Prices and counted quantities are not touched.
    for (TScanRow& r : Table.Rows)
        if (r.IdLabel == idLabel) {
            r.Code = text("CODE");
            r.BarCode = text("BARCODE");
            r.Name = text("FULLNAME");
            r.Ed = text("ED");
            r.IdCategory = db::intOf(item.Field(0, "IDCATEGORY"));
        }
    fill();
}

// Counts the text in the search box as one unit when auto input is on, then empties the box. With
// auto input off the text stays a mere filter.
void TfrmScannerAccept::SearchExit() {
    if (!btnIsAutoBarcode->down()) return;
    const std::string text = Trim(edSearch->text());
    if (text.empty()) return;
    const bool several = Shop && Shop->ShopLabel && Shop->ShopLabel->SeveralBarCodes();
    // OnChange is taken off while the box is emptied. Otherwise setText("") could start Search()
    // and rebuild Shown and Data in the middle of the counting.
    auto clear = [this] {
        auto keep = edSearch->OnChange;
        edSearch->OnChange = nullptr;
        edSearch->setText("");
        edSearch->OnChange = keep;
    };
    std::string code = text;
    if (several) {
        const std::vector<int> labels = labelsOfCode(text);
        // The bar code belongs to several goods, so no single code can be chosen. BarCodeEvent()
        // handles this case by matching rows against all of the labels.
        if (labels.size() > 1) {
            clear();
            std::string c = text;
            BarCodeEvent(c);
            return;
        }
        // Exactly one label is known for the text, so its catalogue code replaces the text and the
        // rows below are matched by that code.
        if (labels.size() == 1) {
            const db::Value v = SelectOneValue(Shop->DatabaseName(), "SELECT Code FROM Label WHERE Id = :Id",
                                               {{"Id", db::Value(labels.front())}});
            if (!v.isNull()) code = Trim(v.asString());
        }
    }
    // The rows of that code (bar code in the one-code mode).
    std::vector<size_t> rows;
    for (size_t i = 0; i < Table.Rows.size(); ++i)
        if (UpperCaseRus(several ? Table.Rows[i].Code : Table.Rows[i].BarCode) == UpperCaseRus(code)) rows.push_back(i);
    clear();
    std::string message;
    // The row count serves as "no row": it is no valid index and is replaced once a new row has
    // been added.
    size_t current = rows.empty() ? Table.Rows.size() : rows.front();
    if (rows.empty()) {
        if (!CanAddGoods || !AddScannedGoods(text, 1)) {
            if (!CanAddGoods) ShowInfo(several ? "Код <" + code + "> не найден" : "Штрих-код <" + text + "> не найден");
            ShowAll();
            return;
        }
        // AddScannedGoods() appends, so the new row is the last one. It already carries the
        // quantity 1 and must not be counted again below.
        current = Table.Rows.size() - 1;
    } else if (rows.size() > 1 && !several) {
        Table.Distribute(rows, 1);
    } else if (!Table.SetKol(current, Table.Rows[current].Kol + 1, CanMoreGoods, message)) {
        ShowInfo(message);
    }
    // All rows again, the counted one current.
    ShowAll();
    // ShowAll() has sorted the rows anew, so the position of the counted row has to be searched
    // for; its table index is not its record number.
    for (size_t i = 0; i < Shown.size(); ++i)
        if (Shown[i] == current) Data.setRecNo(int(i) + 1);
    // Lets TypedQuantity() swallow the next Enter, so the quantity dialog does not open right
    // after a counted code.
    SkipNextEnter = true;
}

void TfrmScannerAccept::InstallReportHotKeys() {
    if (!Shop) return;
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
    host.DataSet = &Data;
    AddReportHotKeys(*Shop, ppp, "", 51, false, host);
}

void TfrmScannerAccept::PrintClick() {
    SkipNextEnter = false;
    qx::report::PrintGrid(*grd, caption());
}

void TfrmScannerAccept::PreviewReport(int ReportId) {
    SkipNextEnter = false;
    const int row = CurrentRow();
    // Without a current row the report gets the goods id 0.
    const int idLabel = row >= 0 ? Table.Rows[size_t(row)].IdLabel : 0;
    // The scan table lives in the form: the report reads the rows shown.
    PreviewListReport(ReportId, {{"IdLabel", std::to_string(idLabel)}, {"SA_TableName", ""}}, &Data);
    if (grd->canFocus()) setActiveControl(grd);
}

void TfrmScannerAccept::FragmentSearch() {
    SkipNextEnter = false;
    edFragment->setVisible(true);
    if (edFragment->canFocus()) edFragment->setFocus();
}

// Finds the goods that own a bar code. With several codes per goods the separate LabelBarCode
// table is asked, otherwise the single code on Label. An unknown code or a missing Shop gives an
// empty list.
std::vector<int> TfrmScannerAccept::labelsOfCode(const std::string& Code) {
    std::vector<int> ids;
    if (!Shop) return ids;
    const bool several = Shop->ShopLabel && Shop->ShopLabel->SeveralBarCodes();
    for (const auto& r : SelectRows(Shop->DatabaseName(),
                                    several ? "SELECT DISTINCT lb.IdLabel FROM LabelBarCode lb WHERE lb.BarCode = :Code"
                                            : "SELECT Id FROM Label WHERE BarCode = :Code",
                                    {{"Code", db::Value(Code)}})
                             .Rows)
        ids.push_back(int(r[0].asInt64()));
    return ids;
}

// Handles one scan: finds the matching rows, shows only those and, with auto input on, counts
// them. With auto input off, a scan of goods already in the table works as a search.
void TfrmScannerAccept::BarCodeEvent(std::string& BarCode) {
    // A scan that arrives while another form is in front is dropped, so nothing is counted behind
    // a dialog.
    if (app().activeForm() != this) return;
    TcsBarCode ownCodes;
    TcsBarCode& codes = Shop && Shop->csBarCode ? *Shop->csBarCode : ownCodes;
    std::string code = Trim(BarCode);
    if (code.empty()) return;
    codes.Parse(code);
    double quantity = 1;
    // A weight code carries both goods and weight, so the look-up goes on with the goods part
    // alone. A weight of 1.23456 becomes 1.2346, and one that is not above zero leaves the
    // quantity at 1.
    if (codes.IsWeightCode) {
        // The weight to ten-thousandths.
        if (codes.Weight > 0) quantity = std::llround(codes.Weight * 10000) / 10000.0;
        code = codes.Code;
    }
    const std::vector<int> labels = labelsOfCode(code);
    // The rows of the scanned goods (bound look-up, rows matched by item).
    Shown.clear();
    for (size_t i = 0; i < Table.Rows.size(); ++i) {
        const TScanRow& r = Table.Rows[i];
        // A row matches by its own bar code or by its goods. The second way finds goods whose
        // scanned code differs from the one printed on the row.
        bool match = r.BarCode == code;
        for (int id : labels) match = match || r.IdLabel == id;
        if (match) Shown.push_back(i);
    }
    if (Shown.empty()) {
        if (labels.empty()) ShowInfo("Не найден товар со штрихкодом " + code);
        else if (!CanAddGoods) ShowInfo("Штрих-код <" + code + "> не найден");
        else if (AddScannedGoods(code, quantity)) {
            // Returns before the auto-input step: the new row already holds the scanned quantity,
            // and going on would count it a second time.
            Shown = {Table.Rows.size() - 1};
            SkipNextEnter = true;
            fill();
            return;
        }
        ShowAll();
        return;
    }
    if (btnIsAutoBarcode->down()) {
        if (Shown.size() == 1) {
            std::string message;
            const bool several = Shop && Shop->ShopLabel && Shop->ShopLabel->SeveralBarCodes();
            const double add = several ? quantity : 1;
            if (!Table.SetKol(Shown[0], Table.Rows[Shown[0]].Kol + add, CanMoreGoods, message)) ShowInfo(message);
        } else {
            Table.Distribute(Shown, quantity);
        }
        SkipNextEnter = true;
    }
    fill();
}

// Appends a row for goods that are in the catalogue but not in the table. It gives false and
// leaves the table alone when there is no Shop or the goods cannot be read. Callers find the new
// row at the end of Table.Rows.
bool TfrmScannerAccept::AddScannedGoods(const std::string& Code, double Quantity) {
    if (!Shop) return false;
    const std::vector<int> labels = labelsOfCode(Code);
    if (labels.empty() || labels.front() < 1) return false;
    const TSelectedRows item =
        SelectRows(Shop->DatabaseName(), "SELECT Id, IdCategory, Ed, Code, BarCode, FullName, LargeKoef FROM Label "
                                         "WHERE Id = :Id",
                   {{"Id", db::Value(labels.front())}});
    if (item.Empty()) return false;
    TScanRow r;
    // Rows not in the document carry ids below 0, apart from the document's.
    int lowest = 0;
    // lowest starts at 0, so document ids above 0 do not affect it. The first added row gets -1,
    // the next -2, and so on.
    for (const TScanRow& t : Table.Rows) lowest = std::min(lowest, t.Id);
    r.Id = lowest - 1;
    r.IdLabel = labels.front();
    r.IdCategory = db::intOf(item.Field(0, "IDCATEGORY"));
    r.Ed = Trim(item.Field(0, "ED").isNull() ? std::string() : item.Field(0, "ED").asString());
    r.Code = Trim(item.Field(0, "CODE").isNull() ? std::string() : item.Field(0, "CODE").asString());
    // The scanned code is stored, not the one from the catalogue, so the next scan of the same
    // label matches this row directly.
    r.BarCode = Code;
    r.Name = Trim(item.Field(0, "FULLNAME").isNull() ? std::string() : item.Field(0, "FULLNAME").asString());
    r.LargeKoef = item.Field(0, "LARGEKOEF").isNull() ? 0 : item.Field(0, "LARGEKOEF").asNumber();
    // The price list's first column exists only once a price list asked for it.
    const TSelectedRows price = SelectRows(Shop->DatabaseName(),
                                           "SELECT * FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                           {{"IdLabel", db::Value(r.IdLabel)}, {"IdShop", db::Value(IdShop)}});
    if (!price.Empty() && price.IndexOf("CENAPRICE1") >= 0 && !price.Field(0, "CENAPRICE1").isNull())
        r.Cena = price.Field(0, "CENAPRICE1").asNumber();
    // With nothing expected, the whole count is a surplus. IdRowInvoice 0 lets SetKol raise it
    // further as long as more goods are allowed.
    r.KolByDoc = 0;
    r.Kol = std::llround(Quantity * 10000) / 10000.0;
    r.IdRowInvoice = 0;
    Table.Rows.push_back(r);
    return true;
}

int TfrmScannerAccept::QuantityDecimals(size_t Row) {
    const TScanRow& r = Table.Rows.at(Row);
    if (!Shop) return 3;
    const TSelectedRows c = SelectRows(Shop->DatabaseName(), "SELECT KolRound FROM LabelCategory WHERE Id = :Id",
                                       {{"Id", db::Value(r.IdCategory)}});
    // Goods without a category keep three decimals.
    if (c.Empty()) return 3;
    const int round = db::intOf(c.Rows[0][0]);
    const bool piece = Shop->ShopLabel && Shop->ShopLabel->IsPieceUnit(r.Ed);
    // A piece unit allows no fractions once the category rounds to one or more decimals: KolRound
    // 3 gives 0 decimals for pieces and 3 for other units. A negative KolRound gives 0.
    return round >= 1 && piece ? 0 : std::max(round, 0);
}

// Asks for a quantity that replaces the counted one; the dialog starts with the present count. A
// cancelled dialog or a refusal by SetKol leaves the row unchanged.
void TfrmScannerAccept::TypedQuantity() {
    const int row = CurrentRow();
    if (row < 0 || Table.Rows[size_t(row)].IdLabel < 1) {
        ShowInfo("Товар не найден");
        return;
    }
    // The flag works once: this Enter clears it, and the next one opens the dialog.
    if (SkipNextEnter) {
        SkipNextEnter = false;
        return;
    }
    double value = Table.Rows[size_t(row)].Kol;
    if (!AskQuantity || !AskQuantity(value, QuantityDecimals(size_t(row)))) return;
    std::string message;
    if (!Table.SetKol(size_t(row), value, CanMoreGoods, message)) ShowInfo(message);
    fill();
}

void TfrmScannerAccept::ConfirmCurrent() {
    SkipNextEnter = false;
    const int row = CurrentRow();
    if (row < 0) return;
    Table.ConfirmRow(size_t(row));
    fill();
}

// Works on the rows in Shown, so a search in force limits which rows are confirmed.
void TfrmScannerAccept::ConfirmAll() {
    SkipNextEnter = false;
    for (size_t i : Shown) Table.ConfirmRow(i);
    fill();
    if (!Data.isEmpty()) Data.first();
}

// Writes the shown rows and replaces a file that already exists. Binary mode keeps the line ends
// exactly as written, CR LF on every platform.
bool TfrmScannerAccept::SaveToFile(const std::string& FileName) {
    if (FileName.empty()) return false;
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : Table.SaveLines(Shown)) out << line << "\r\n";
    return bool(out);
}

bool TfrmScannerAccept::LoadFromFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (FileName.empty() || !in) return false;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The file is read in binary mode, so the CR of a CR LF pair is still on the line and
        // would otherwise make the number unreadable.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The encoding is judged line by line, so files with UTF-8 or 1251 codes both match the
        // rows.
        lines.push_back(asUtf8(line));
    }
    Table.LoadLines(Shown, lines);
    fill();
    if (!Data.isEmpty()) Data.first();
    return true;
}

// Takes counts from a data terminal: checks the document, fetches the lines, adds them to the rows
// and lists the codes that had no row. The check comes first, so a refused document is not
// followed by a transfer.
void TfrmScannerAccept::LinkToTerminal() {
    std::string duplicate;
    {
        const auto wait = ShowWaitMessage("Проверка уникальности штрих-кодов");
        duplicate = TShopScannerAccept::DuplicateBarCode(Table);
    }
    if (!duplicate.empty()) {
        ShowWarning("В документе не уникален штрих-код: <" + duplicate + ">\nЗапуск процедуры отменен");
        return;
    }
    std::vector<std::string> lines;
    if (GetDataFromTerminal(lines) <= 0 || lines.empty()) return;
    std::vector<std::string> errors;
    try {
        TProgressForm progress;
        progress.Caption = "Связь с терминалом для сбора данных";
        progress.Msg = "Обработано %D позиций из %D ";
        progress.SetMaxValue(int(lines.size()));
        progress.Show();
        const bool several = Shop && Shop->ShopLabel && Shop->ShopLabel->SeveralBarCodes();
        // Gives the goods code for a bar code, or an empty string when there is none, and
        // FillFromTerminal then skips the line. If several goods share the bar code, the first in
        // code order is taken.
        const auto codeOf = [&](const std::string& BarCode) -> std::string {
            if (!Shop) return {};
            const TSelectedRows found =
                SelectRows(Shop->DatabaseName(),
                           several ? "SELECT l.Code FROM LabelBarCode lb LEFT OUTER JOIN Label l ON l.Id = lb.IdLabel "
                                     "WHERE lb.BarCode = :BarCode ORDER BY l.Code"
                                   : "SELECT Label.Code FROM Label WHERE BarCode = :BarCode ORDER BY Code",
                           {{"BarCode", db::Value(BarCode)}});
            return found.Empty() || found.Rows[0][0].isNull() ? std::string() : found.Rows[0][0].asString();
        };
        TShopScannerAccept::FillFromTerminal(Table, lines, codeOf, errors,
                                             [&] { progress.SetPosition(progress.Position() + 1); });
    } catch (const std::exception& e) {
        ReportError(className(), "FillLabelFromTerminalData", e.what(), true);
    }
    // Runs after a failure too: lines handled before the exception have already changed the table,
    // and the grid has to show them.
    fill();
    if (!errors.empty()) ShowInfoMemo(errors, "Ошибки при приеме данных");
}

// In check mode Ok closes without a question, as no documents follow from it.
void TfrmScannerAccept::OkClick() {
    if (IsCheckMode) {
        setModalResult(mr::Ok);
        return;
    }
    if (AskQuestion(caption(), IsFromDocument ? "Перенести принятое количество в накладную ?"
                                              : "Сформировать документы на разницу в количестве ?"))
        setModalResult(mr::Ok);
}

// Turns an exception into a reported error and false, so callers need not catch. True means that
// at least one document was made.
bool TShopScannerAccept::Run(int IdDoc) {
    try {
        return run(IdDoc);
    } catch (const std::exception& e) {
        ReportError("TShopScannerAccept", "StartScannerAccept", e.what(), true);
        return false;
    }
}

namespace {
// Used again for each stage on the same progress form, hence the position is set back to 0 along
// with the new maximum.
void startScanProgress(TProgressForm& Progress, const std::string& Caption, const std::string& Line, int Max) {
    Progress.Caption = Caption;
    Progress.Msg = "Обработано %D позиций из %D ";
    Progress.SetMaxValue(Max);
    Progress.SetPosition(0);
    Progress.SetLines({Line});
    Progress.Show();
}
} // namespace

// The stages run in a fixed order: look up the document, choose the movement kinds, count in the
// form, make the documents. The progress form is closed before each dialog or message and started
// again for the next stage.
bool TShopScannerAccept::run(int IdDoc) {
    const std::string caption = "Подтвержение количества в накладных";
    TProgressForm progress;
    startScanProgress(progress, caption, "Подготовка данных", 0);
    const TSelectedRows header = SelectRows(shop_.DatabaseName(), "SELECT IdMoves FROM Main WHERE Id = :Id",
                                            {{"Id", db::Value(IdDoc)}});
    if (header.Empty()) {
        progress.Close();
        ShowInfo("Не найден документ (IdDoc=" + std::to_string(IdDoc) + ")");
        return false;
    }
    const int idMoves = db::intOf(header.Field(0, "IDMOVES"));
    // Both the list and the id are wrapped in commas, so only a whole number matches: kind 12 is
    // not found in "112,7", because ",112,7," does not contain ",12,".
    const bool check = ("," + StripSubStr(shop_.MovesForUseDocCheck, " ") + ",")
                           .find("," + std::to_string(idMoves) + ",") != std::string::npos;
    int idMovesShort = 0, idMovesOver = 0;
    TDateTime date = TDateTime::today();
    if (!check) {
        std::string list, moveGoods;
        if (shop_.csCommonSetting) {
            // Kept in the settings store with their captions; nothing here reads them.
            shop_.csCommonSetting->ReadBool("ДОКУМЕНТ", "MakeMovesForScannerAccept", true,
                                            "Создавать документы на перемещение недостач на другой склад режиме "
                                            "<Подтверждение количества в накладной>");
            shop_.csCommonSetting->ReadTableSet(
                "ДОКУМЕНТ", "MovesForMoveGoods", moveGoods,
                "TableName=Moves;FieldId=Id;FieldName=Name;FilterText=IsInvoice=0 and Status>=0", "",
                "Виды движения для формирования документов перемещения недостач на другой склад из режима "
                "<Подтверждение количества в накладной>");
        }
        if (shop_.csCommonSetting)
            shop_.csCommonSetting->ReadTableSet(
                "ДОКУМЕНТ", "MovesForScannerAccept", list,
                "TableName=Moves;FieldId=Id;FieldName=Name;FilterText=IsInvoice=0 and Status>=0", "",
                "Виды движения для излишков/ недостачи в режиме <Подтверждение количества в накладной>");
        const TSelectedRows sides = SelectRows(shop_.DatabaseName(), "SELECT IdType1, IdType2 FROM Main WHERE Id = :Id",
                                               {{"Id", db::Value(IdDoc)}});
        progress.Close();
        auto* k = app().createForm<TfrmShopScannerAcceptKart>("frmShopScannerAcceptKart");
        k->Shop = &shop_;
        k->MovesList = list;
        k->IdType1 = db::intOf(sides.Field(0, "IDTYPE1"));
        k->IdType2 = db::intOf(sides.Field(0, "IDTYPE2"));
        const bool chosen = AskKinds ? AskKinds(*k) : k->showModal() == mr::Ok;
        // The choices are read even after a cancel and before release(), since the form must not
        // be used once it has been released.
        idMovesShort = k->IdMovesShort();
        idMovesOver = k->IdMovesOver();
        date = k->Date;
        k->setName("");
        k->release();
        if (!chosen) return false;
    }
    auto* f = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    f->Shop = &shop_;
    // Shop has to be set first, as these three calls read it. The starting sort comes before
    // LoadUserState(), which may replace it.
    f->SetStartSearchField();
    f->LoadUserState();
    f->InstallReportHotKeys();
    // Goods added by scanning are priced by the document's price group.
    Moves kind;
    // The kind is used only if the read succeeded and returned the id asked for; otherwise IdShop
    // keeps its initial value.
    if (shop_.ReadMoves(idMoves, kind) && kind.Id == idMoves) f->IdShop = kind.IdShop;
    if (check) f->SetCheckMode();
    else f->CanMoreGoods = idMovesOver > 0;
    // The outer join keeps document lines whose goods are gone from the catalogue. The loop below
    // reads the columns by number, so a change to the SELECT list has to be followed there.
    const TSelectedRows rows =
        SelectRows(shop_.DatabaseName(),
                   std::string("SELECT Doc.Id, Doc.IdLabel, Doc.Cena, Doc.Kol, Label.Code, Label.FullName, "
                               "Label.BarCode, Label.Ed, Label.LargeKoef, Label.IdCategory FROM Doc LEFT OUTER "
                               "JOIN Label ON Doc.IdLabel = Label.Id WHERE IdDoc = :IdDoc ") +
                       (shop_.ExcludeIndexInOrder ? "ORDER BY Doc.Id+0" : "ORDER BY Doc.Id"),
                   {{"IdDoc", db::Value(IdDoc)}});
    startScanProgress(progress, caption, "Чтение накладной", int(rows.Rows.size()));
    for (const auto& r : rows.Rows) {
        progress.SetPosition(progress.Position() + 1);
        TScanRow s;
        s.Id = int(r[0].asInt64());
        s.IdLabel = r[1].isNull() ? 0 : int(r[1].asInt64());
        s.Cena = r[2].isNull() ? 0 : r[2].asNumber();
        s.KolByDoc = r[3].isNull() ? 0 : r[3].asNumber();
        s.Code = Trim(r[4].asString());
        s.Name = Trim(r[5].asString());
        s.BarCode = Trim(r[6].asString());
        s.Ed = Trim(r[7].asString());
        s.LargeKoef = r[8].isNull() ? 0 : r[8].asNumber();
        s.IdCategory = r[9].isNull() ? 0 : int(r[9].asInt64());
        f->Table.Rows.push_back(s);
    }
    progress.Close();
    f->ShowAll();
    const bool confirmed = f->showModal() == mr::Ok;
    // The table is copied because it belongs to the form, while the documents are made after the
    // form is released.
    const TScanTable table = f->Table;
    f->setName("");
    f->release();
    // Check mode writes nothing.
    if (check || !confirmed) return false;
    std::string error;
    startScanProgress(progress, caption, "Формирование документов на разницу в количестве", int(table.Rows.size()));
    const int made = MakeScannerDifferenceDocs(shop_, IdDoc, table, idMovesShort, idMovesOver, date, error, &progress);
    progress.Close();
    if (!error.empty()) {
        ShowError(error);
        return false;
    }
    ShowInfo("Сформировано документов: " + std::to_string(made));
    // With no document made the message says 0 and the result is false, although the user did
    // confirm.
    return made > 0;
}
