/*
 * Runs the recalculation of one price list column from a document, from the choice of the column
 * and markups to the writing of the marked prices. RunRecalcPriceByDoc asks for the settings,
 * fills a TRecalcPriceByDoc with the rows and shows the modal form over it. The form copies those
 * rows into a local work table for the grid, numbering them from 1, so that NRow minus 1 is the
 * index in Calc->Lines. Price edits go to Calc first and come back into the table, while marks
 * stay in the table until OK carries them to Calc. The work table lives as long as the form, and
 * the destructor drops it.
 */
#include "prices/RecalcPriceByDocForm.h"
#include "prices/RecalcRowsToolBar.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocSkidka.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/grids/csPanelFewCode.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "core/report/Preview.h"
#include "references/csCurrency.h"
#include "trade/core/PriceSetting.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "ui/grids/GridPrintHook.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <filesystem>
#include <map>

using namespace qx::ui;

// Only the controls and handlers are built here. Calc must be given before showing, and tblRows
// stays null until FormShow has made the table, which is why the grid handlers test it.
TfrmRecalcPriceByDoc::TfrmRecalcPriceByDoc(Component* owner) : TFormKart(owner) {
    setName("frmRecalcPriceByDoc");
    setCaption("Перерасчет цен прайса по документу");
    setBounds(0, 0, 900, 540);
    // With the preview on, the form's OnKeyDown sees Ctrl+Enter before the focused grid does.
    setKeyPreview(true);
    MakeRecalcRowsToolBar(*this);
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setBevelOuter(Bevel::None);
    lblLegend = buttons->add<Label>("lblLegend");
    lblLegend->setCaption("Легенда");
    lblLegend->setBounds(10, 12, 60, 18);
    lblDown = buttons->add<Label>("lblDown");
    lblDown->setCaption("Понижение цены");
    lblDown->setTransparent(false);
    // The legend asks the grid's own colour function with a sample fall from 2 to 1, so the legend
    // and the cells cannot drift apart. Only the order of the two numbers matters.
    lblDown->setColor(PriceCellColor(2, 1));
    lblDown->setBounds(75, 12, 120, 18);
    lblUp = buttons->add<Label>("lblUp");
    lblUp->setCaption("Повышение цены");
    lblUp->setTransparent(false);
    lblUp->setColor(PriceCellColor(1, 2));
    lblUp->setBounds(200, 12, 120, 18);
    lblKol = buttons->add<Label>("lblKol");
    lblKol->setBounds(330, 12, 280, 18);
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Записать цены");
    BtnOk1->setBounds(620, 6, 140, 28);
    // The form closes with Ok only after a successful write. A false result leaves it open with
    // its rows and marks still in the table.
    BtnOk1->OnClick = [this](Component*) {
        if (BtnOk1Click()) setModalResult(mr::Ok);
    };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(770, 6, 110, 28);
    OkButton = BtnOk1;
    grdRows = add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->SetReadOnly(true);
    grdRows->setDataSource(&dsRows);
    grdRows->OnGetCellStyle = [this](const GridColumn& c, int row, CellStyle& style) {
        const std::string f = UpperCaseRus(c.fieldName());
        // A grid row is not a table row: dataRow translates it, and a negative result means there
        // is no record behind the cell.
        const int d = grdRows->dataRow(row);
        if (d < 0 || !tblRows) return;
        // A missing field or an empty value counts as 0, so a row with no current price and a new
        // price of 50 is coloured as a rise.
        auto num = [&](const char* name) {
            const int fi = tblRows->fieldIndex(name);
            const qx::db::Value v = fi < 0 ? qx::db::Value() : tblRows->displayValue(d, fi);
            return v.isEmpty() ? 0.0 : v.asDouble();
        };
        // Zero stands for "no colour" and leaves the background the grid has already chosen.
        Color color = 0;
        if (f == "CENANEW") color = PriceCellColor(num("Cena"), num("CenaNew"));
        else if (f == "CENASEB" && ShowSebInCtrlP && num("CenaSeb") > 0) color = PriceCellColor(num("CenaSeb"), num("Base"));
        if (color) style.background = color;
    };
    grdRows->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        const std::string f = UpperCaseRus(c.fieldName());
        const int d = grdRows->dataRow(row), fi = tblRows ? tblRows->fieldIndex(c.fieldName()) : -1;
        if (d < 0 || fi < 0) return;
        const qx::db::Value v = tblRows->displayValue(d, fi);
        // Markups are held as whole percents, so 15 goes to the percent format as 0.15. An empty
        // markup gives a blank cell but a zero one is still shown, whereas the price columns below
        // are blank for both.
        if (f == "NACENKA" || f == "NACSEB" || f == "REALNACENKA")
            text = v.isEmpty() ? std::string() : FormatNumberByFormat(",0.00%;-,0.00%", v.asDouble() / 100);
        else if (f == "BASE" || f == "CENA" || f == "CENANEW" || f == "CENASEB")
            text = v.isEmpty() || v.asDouble() == 0 ? std::string() : FormatNumberByFormat("#,##0.00###", v.asDouble());
    };
    nf = make<TNumberForm>("nf");
    ppp = make<PopupMenu>("ppp");
    auto item = [this](const char* name, const char* caption, const char* key, std::function<void()> fn) {
        MenuItem* m = ppp->add(caption, textToShortCut(key), [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemEditPrice = item("itemEditPrice", "Изменить цену", "Enter", [this] { EditPrice(); });
    itemMark = item("itemMark", "Выделить", "Space", [this] { MarkCurrent(); });
    itemMarkAll = item("itemMarkAll", "Выделить все", "Ctrl+A", [this] { MarkAll(true); });
    itemUnmarkAll = item("itemUnmarkAll", "Снять выделение", "Ctrl+D", [this] { MarkAll(false); });
    itemMarkIncreased =
        item("itemMarkIncreased", "Выделить увеличенные цены", "", [this] { MarkAll(true, true); });
    grdRows->setPopupMenu(ppp);
    // Plain Enter belongs to the menu item that edits the price, so the test demands Ctrl and no
    // other modifier. Zeroing the key ends its handling here, so the grid does not act on it as
    // well.
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // Ctrl+Enter writes the prices.
        if (key == vk::Return && shift::keys(shift) == shift::Ctrl) {
            BtnOk1->click();
            key = 0;
        }
    };
    // When FormShow fails, the form is cancelled at once, and RunRecalcPriceByDoc then returns
    // false as it does after an ordinary cancel.
    OnShow = [this](Component*) {
        if (!FormShow()) setModalResult(mr::Cancel);
    };
}

// The colours are in blue-green-red order, so 0xFFFF00 is full blue and green without red. Equal
// prices give 0, which the caller takes as "leave the cell alone".
Color TfrmRecalcPriceByDoc::PriceCellColor(double Was, double Now) {
    if (Was > Now) return 0xFFFF00;  // aqua: the price falls
    if (Was < Now) return 0x9292F5;  // light red: the price rises
    return 0;
}

// Shows the quantity and unit of the current row. It runs on each scroll of the work table and
// once at the end of FormShow; with no rows the label is cleared.
void TfrmRecalcPriceByDoc::showKol() {
    if (!tblRows || !tblRows->active() || tblRows->isEmpty()) {
        lblKol->setCaption("");
        return;
    }
    lblKol->setCaption("Количество по документу : " + FormatNumberByFormat("0.###", (*tblRows)["Kol"].asFloat()) + " " +
                       Trim((*tblRows)["Ed"].asString()));
}

// Calc holds the true price and the table only a copy: the entered value goes to SetNewPrice, then
// the results are read back from the line into the current record. Cancelling the number box
// changes neither.
void TfrmRecalcPriceByDoc::EditPrice() {
    if (!Calc || !tblRows || !tblRows->active() || tblRows->isEmpty()) return;
    qx::db::LocalTable& t = *tblRows;
    nf->Edit->SetDecimalCount(nRound);
    nf->Value = t["CenaNew"].asFloat();
    if (nf->Execute() != mr::Ok) return;
    // NRow starts at 1 and Lines at 0: the record with NRow 3 belongs to Lines[2].
    const size_t row = static_cast<size_t>(t["NRow"].asInteger() - 1);
    // The value is rounded to nRound, the rounding of the price column, before Calc gets it, so
    // the markups read back belong to the price that is kept.
    Calc->SetNewPrice(row, Currency::fromDouble(RoundToDigits(nRound, nf->Value)));
    if (row >= Calc->Lines.size()) return;
    const TRecalcByDocLine& l = Calc->Lines[row];
    t.edit();
    t["CenaNew"].setValue(qx::db::Value(l.Out.New));
    t["RealNacenka"].setAsFloat(l.GivenMarkup);
    t["NacSeb"].setAsFloat(l.NacSeb);
    // The star is only added here, not taken away. Marks set with Space or the menu are not in
    // Lines until OK, so an unmarked line does not prove that the user left the row unmarked.
    if (l.Out.Marked) t["Ins"].setAsString("*");
    t.post();
}

void TfrmRecalcPriceByDoc::HidePriceGroups(bool On) { RecalcHidePriceGroups(*this, On); }

void TfrmRecalcPriceByDoc::PreviewReport(int IdReport) { RecalcPreviewReport(*this, IdReport); }

// An exception must not leave a destructor, so a failed save of the layout is logged and the work
// table is still dropped. The members, ownLocal_ among them, are destroyed after this body, so
// local() can still be used here.
TfrmRecalcPriceByDoc::~TfrmRecalcPriceByDoc() {
    try {
        grdRows->SaveLayoutOfUser();
    } catch (const std::exception& e) {
        LogSwallowedError("the save of the recalculation form's layout: " + std::string(e.what()));
    }
    DropRecalcWorkTable(dsRows, tblRows, local(), TableName, "TfrmRecalcPriceByDoc: work table");
}

bool RecalcTempFolderReady() {
    std::error_code ec;
    // The error_code overload reports a missing or unreachable folder as false instead of
    // throwing, so such a folder leads to the message below.
    if (MainShop && !MainShop->TempDir.empty() && std::filesystem::is_directory(MainShop->TempDir, ec)) return true;
    ShowInfo("Ошибка при обращении к каталогу временных файлов");
    return false;
}

// The time stamp and the user's id (0 when no user is known) make up the name. The exception
// carries only the name, and FormShow puts it at the end of its error message.
std::string NewRecalcWorkTableName(qx::db::LocalDatabase& Db) {
    const std::string name =
        "RP_" + NowFileStamp() + "_" + std::to_string(MainShop && MainShop->User ? MainShop->User->UserId : 0);
    if (!ClearLocalTableFile(Db, name)) throw std::runtime_error(name);
    return name;
}

// The order matters: the source lets go of the table first, so the grid no longer reads from it,
// then the table is closed and freed, and only then is it dropped from the database. A null Table
// means it was never opened, and nothing is dropped.
void DropRecalcWorkTable(qx::db::DataSource& Source, std::unique_ptr<qx::db::LocalTable>& Table,
                         qx::db::LocalDatabase& Db, const std::string& Name, const char* Where) {
    Source.setDataSet(nullptr);
    if (!Table) return;
    Table->close();
    Table.reset();
    try {
        Db.dropTable(Name);
    } catch (const std::exception&) {
        // A work table left behind is made anew next time under another name.
        LogSwallowedError(Where);
    }
}

qx::db::LocalDatabase& TfrmRecalcPriceByDoc::local() {
    return LocalDatabaseOfFolder(MainShop ? MainShop->TempDir : std::string(), ownLocal_);
}

// Builds the work table, opens it for the grid and then sets up the columns. It returns false when
// Calc, the shop or the temporary folder is not there, or when making the table throws.
bool TfrmRecalcPriceByDoc::FormShow() {
    if (!Calc || !MainShop || !RecalcTempFolderReady()) return false;
    try {
        qx::db::LocalDatabase& db = local();
        // The name is kept in the member because the destructor needs it to drop the table.
        TableName = NewRecalcWorkTableName(db);
        // The extra goods fields: names the catalogue gave, one text column each.
        std::string extraColumns, extraNames, extraValues;
        // The prefix X_ keeps an extra field from clashing with a fixed column such as Name.
        // Parameters go by position instead: a first field "Size" becomes column X_SIZE with
        // parameter :X0. The three strings must stay in the same order, as they are added to the
        // column list and the values list of one INSERT.
        for (size_t x = 0; x < Calc->ExtraFields.size(); ++x) {
            extraColumns += ", X_" + UpperCaseRus(Calc->ExtraFields[x]) + " Char(100)";
            extraNames += ", X_" + UpperCaseRus(Calc->ExtraFields[x]);
            extraValues += ", :X" + std::to_string(x);
        }
        db.execSql("CREATE TABLE " + TableName +
                   " (NRow Integer PRIMARY KEY, IdRow Integer, IdLabel Integer, Ins Char(1), Code Char(15), Name Char(80), "
                   "Ed Char(5), LargeKoef Numeric(19,5), "
                   "Kol Numeric(19,3), Base Money, Cena Money, CenaNew Money, Nacenka Numeric(19,2), "
                   "L1 Money, L2 Money, DiapNac Char(9), RealNacenka Numeric(15,5), StockKol Numeric(19,3), "
                   "StockSeb Money, CenaSeb Money, NacSeb Numeric(19,2), PriceSeb Money, isAnalog Integer" +
                       extraColumns + ")");
        // Numbering follows the order of Lines without gaps. EditPrice and BtnOk1Click find the
        // line by this number alone, so neither Lines may be reordered nor NRow changed while the
        // form is open.
        int nRow = 0;
        for (const TRecalcByDocLine& l : Calc->Lines) {
            qx::db::Params p;
            p.set("NRow", qx::db::Value(++nRow));
            p.set("Ed", qx::db::Value(l.Ed));
            p.set("LargeKoef", qx::db::Value(l.LargeKoef));
            // The item's range as "10%-20%", each bound centred in four.
            auto bound = [](double v) { return PadCenterStr(FormatNumberByFormat("0", v) + "%", 4, " "); };
            // Two bounds of four characters and the dash fill the Char(9) column exactly: 5 and
            // 100 give " 5% -100%".
            p.set("DiapNac", qx::db::Value(bound(l.Nacenka1) + "-" + bound(l.Nacenka2)));
            p.set("RealNacenka", qx::db::Value(l.GivenMarkup));
            p.set("isAnalog", qx::db::Value(l.IsAnalog ? 1 : 0));
            // A line may carry fewer extra values than there are fields. The rest are set to empty
            // text because the INSERT names a parameter for every field.
            for (size_t x = 0; x < Calc->ExtraFields.size(); ++x)
                p.set("X" + std::to_string(x), qx::db::Value(x < l.Extra.size() ? l.Extra[x] : std::string()));
            p.set("IdRow", qx::db::Value(l.IdRow));
            p.set("IdLabel", qx::db::Value(l.IdLabel));
            p.set("Ins", qx::db::Value(std::string(l.Out.Marked ? "*" : "")));
            p.set("Code", qx::db::Value(l.Code));
            p.set("Name", qx::db::Value(l.Name));
            p.set("Kol", qx::db::Value(l.Kol));
            p.set("Base", qx::db::Value(l.Base));
            p.set("Cena", qx::db::Value(l.Old));
            p.set("CenaNew", qx::db::Value(l.Out.New));
            p.set("Nacenka", qx::db::Value(l.Out.CurrentMarkup));
            p.set("L1", qx::db::Value(l.Out.L1));
            p.set("L2", qx::db::Value(l.Out.L2));
            p.set("StockKol", qx::db::Value(l.StockKol));
            p.set("StockSeb", qx::db::Value(l.StockSeb));
            p.set("CenaSeb", qx::db::Value(l.CenaSeb));
            p.set("NacSeb", qx::db::Value(l.NacSeb));
            p.set("PriceSeb", qx::db::Value(l.PriceSeb));
            db.execSql("INSERT INTO " + TableName +
                           " (NRow, IdRow, IdLabel, Ins, Code, Name, Ed, LargeKoef, Kol, Base, Cena, CenaNew, Nacenka, L1, "
                           "L2, DiapNac, RealNacenka, StockKol, StockSeb, CenaSeb, NacSeb, PriceSeb, isAnalog" +
                           extraNames +
                           ") VALUES (:NRow, :IdRow, :IdLabel, :Ins, :Code, :Name, :Ed, :LargeKoef, :Kol, :Base, :Cena, "
                           ":CenaNew, :Nacenka, :L1, :L2, :DiapNac, :RealNacenka, :StockKol, :StockSeb, :CenaSeb, :NacSeb, "
                           ":PriceSeb, :isAnalog" + extraValues + ")",
                       p);
        }
        // The table is opened after the last INSERT, so the grid starts with the full set of rows.
        tblRows = std::make_unique<qx::db::LocalTable>(db, TableName);
        dsRows.setDataSet(tblRows.get());
        tblRows->open();
        // The handler is attached after the opening, so the label for the first row comes from the
        // showKol call at the end.
        tblRows->afterScroll = [this](qx::db::DataSet&) { showKol(); };
    } catch (const std::exception& e) {
        ShowError("Ошибка при создании временных файлов: " + std::string(e.what()));
        return false;
    }
    grdRows->clearColumns();
    grdRows->addColumn("INS", "*", 20);
    grdRows->addColumn("NROW", "№ п/п", 25);
    grdRows->addColumn("CODE", "Код товара", 80);
    grdRows->addColumn("NAME", "Наименование товара", 222);
    for (const std::string& f : Calc->ExtraFields) grdRows->addColumn("X_" + UpperCaseRus(f), f, 80);
    grdRows->addColumn("ED", "Ед.", 30);
    grdRows->addColumn("LARGEKOEF", MainShop->LargeKoefName, 60);
    grdRows->addColumn("BASE", "Цена поставщика", 60);
    grdRows->addColumn("KOL", "Количество по накладной", 60);
    // The stock columns exist in the work table in every case, but are offered in the grid only
    // when the calculation was told to read stock.
    if (Calc->WithStock) {
        grdRows->addColumn("STOCKKOL", "Остаток", 60);
        grdRows->addColumn("CENASEB", "Себестоимость", 60);
        grdRows->addColumn("PRICESEB", "Цена прайса от себестоимости", 60);
        grdRows->addColumn("NACSEB", "Наценка к себестоимости", 60);
    }
    grdRows->addColumn("CENA", "Текущая цена прайса", 60);
    grdRows->addColumn("NACENKA", "Текущая наценка", 60);
    if (MainShop->ShopLabel && MainShop->ShopLabel->LookNacenka) grdRows->addColumn("DIAPNAC", "Диапазон наценки", 70);
    grdRows->addColumn("REALNACENKA", "Заданная наценка", 60);
    grdRows->addColumn("CENANEW", "Рассчитанная цена", 60);
    // The user's layout is loaded after all columns have been added, as it applies to the columns
    // the grid has by then. The destructor saves it again.
    grdRows->LoadLayoutOfUser();
    showKol();
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
    AddReportHotKeys(*MainShop, ppp, "", 37, false, host);
    return true;
}

// Turns the mark of the current row over and steps to the next one, so repeated presses of Space
// work down the list.
void TfrmRecalcPriceByDoc::MarkCurrent() {
    if (!tblRows || !tblRows->active() || tblRows->isEmpty()) return;
    tblRows->edit();
    (*tblRows)["Ins"].setAsString(Trim((*tblRows)["Ins"].asString()).empty() ? "*" : "");
    tblRows->post();
    tblRows->next();
}

// Rewrites the mark of each row it visits, so with OnlyIncreased the rows whose price does not
// rise lose a mark they had. The cursor ends on the first row.
void TfrmRecalcPriceByDoc::MarkAll(bool On, bool OnlyIncreased) {
    if (!tblRows || !tblRows->active()) return;
    for (tblRows->first(); !tblRows->eof(); tblRows->next()) {
        // The margin is half a unit of the fourth decimal, which absorbs floating-point noise:
        // from 10.0000 to 10.0001 counts as a rise, two equal prices do not.
        const bool mark =
            On && (!OnlyIncreased || (*tblRows)["CenaNew"].asFloat() > (*tblRows)["Cena"].asFloat() + 0.00005);
        tblRows->edit();
        (*tblRows)["Ins"].setAsString(mark ? "*" : "");
        tblRows->post();
    }
    tblRows->first();
}

// Moves the marks from the table into Calc->Lines and lets Calc write. Returning false keeps the
// form open.
bool TfrmRecalcPriceByDoc::BtnOk1Click() {
    if (!Calc || !tblRows || !tblRows->active()) return false;
    // Every row counts, the hidden price-group goods too.
    HidePriceGroups(false);
    // The marks are collected by NRow, so the sort order of the table does not matter.
    std::map<int, bool> marks;
    for (tblRows->first(); !tblRows->eof(); tblRows->next())
        marks[static_cast<int>((*tblRows)["NRow"].asInteger())] = !Trim((*tblRows)["Ins"].asString()).empty();
    // Lines[0] takes the mark of NRow 1. A number that is not in the map reads as false, so a line
    // without a record in the table is not marked.
    for (size_t i = 0; i < Calc->Lines.size(); ++i) Calc->Lines[i].Out.Marked = marks[static_cast<int>(i) + 1];
    TProgressForm progress;
    progress.Caption = "Пересчет цен по накладной";
    progress.SetLines({"Запись цен"});
    progress.SetMaxValue(static_cast<int>(Calc->Lines.size()));
    progress.Show();
    const bool written = Calc->Write();
    progress.Close();
    if (!written) return false;
    // Prices kept because of another workstation are reported but do not count as a failure: the
    // result is still true and the form closes.
    std::string kept;
    for (const std::string& k : Calc->Kept) kept += (kept.empty() ? "" : ", ") + k;
    if (!kept.empty()) ShowInfo("Цены изменены на другой рабочей станции и оставлены без изменения: " + kept);
    return true;
}

// Settles the column, asks for the markups, loads the rows and shows the form. It returns true
// only when the form ended with Ok and at least one price was written; a cancel, a missing rate or
// a document without suitable rows gives false.
bool RunRecalcPriceByDoc(int IdDoc, const Moves& Kind, const std::string& ItemName) {
    const int IdShop = Kind.IdShop;
    if (!MainShop || !MainShop->ShopLabel || IdDoc <= 0) return false;
    // The column: the kind of movement's own for the document register's
    // items (the one in currency for Shift+R), else chosen in the dialog;
    // the regrading register's call filters the rows by the items' ranges.
    const std::string item = UpperCaseRus(ItemName);
    const bool fromRegister = item == "ITEMRECALCPRICE2" || item == "ITEMRECALCPRICE2V";
    // Zero means that the column is still open and the dialog must supply it. That holds for any
    // other item name, and for ITEMRECALCPRICE2V when the movement's type is not "+".
    int column = item == "ITEMRECALCPRICE2"                                    ? Kind.NPriceToRecalc
                 : item == "ITEMRECALCPRICE2V" && Trim(Kind.TypeMove) == "+" ? Kind.NPriceVToRecalc
                                                                              : 0;
    // A negative column number in the settings is treated like none at all.
    if (column < 0) column = 0;
    auto dialog = makeForm<TfrmDocSkidka>(nullptr);
    dialog->setCaption("Расчет цены по накладным");
    dialog->EditHint = "% наценки";
    dialog->ShopIdList = Kind.ShopListInRecalcPrice;
    // With a known column the dialog runs in mode 1 and starts from that column's field, for
    // example CENAPRICE2 for column 2. Otherwise it runs in mode 0 and starts from CENAPRICE1.
    dialog->SkidkaMode = column >= 1 ? 1 : 0;
    dialog->StartPriceField = "CENAPRICE" + std::to_string(column >= 1 ? column : 1);
    dialog->cmbPrice->IdShop = IdShop;
    dialog->chbShowKolSeb->setVisible(true);
    bool supplierMarkups = false, markByDefault = true;
    std::string fieldCtlR, fieldIn = "CENA";
    if (TcsCommonSetting* ini = MainShop->csCommonSetting) {
        supplierMarkups = ini->ReadBool("ПРАЙС", "USEDEFAULTNACENKA_CTL+R", false,
                                        "Расчет цен по Ctrl+R использует значения из карточки поставщика");
        markByDefault = ini->ReadBool("ПРАЙС", "MAKEINSERTPRICEBYDOC", true, "Отметка позиций по умолчанию");
        ini->ReadString("СЕБЕСТОИМОСТЬ", "FIELD_CENA_IN", fieldIn, "CENA",
                        "Поле в приходных документах для расчета себестоимости");
        ini->ReadString("ПРАЙС", "FIELD_CENA_CTL+R", fieldCtlR, "",
                        "Расчет цен по Ctrl+R берет за основу поле (если пусто то CENASEB)");
    }
    // The supplier's default markups per column, where its card has them.
    if (supplierMarkups) {
        // The LEFT JOIN returns a row even when the document has no supplier card, with all card
        // fields empty. The test of ID below therefore decides whether there is a card, not the
        // row itself.
        const TSelectedRows card = SelectRows(
            MainConnectionName, "SELECT c.* FROM Main m LEFT JOIN CommonSpr c ON c.Id = m.IdSpr2 WHERE m.Id = :IdDoc",
            {{"IdDoc", qx::db::Value(IdDoc)}});
        if (!card.Empty() && !card.Field(0, "ID").isEmpty() && qx::db::intOf(card.Field(0, "ID")) >= 1)
            for (int n = 1; n <= 3; ++n) {
                // A card without this field, or with an empty one, gives "0", so the dialog still
                // gets an entry for each of the columns 1 to 3.
                const int at = card.IndexOf("NACENKACENA" + std::to_string(n));
                const std::string v = at < 0 || card.Rows[0][size_t(at)].isEmpty()
                                          ? "0"
                                          : FloatToSqlStr(card.Rows[0][size_t(at)].asDouble());
                dialog->ColumnDefaults.emplace_back(std::to_string(n), v);
            }
    }
    // With goods discount types one percent per type.
    const bool useTypes = MainShop->ShopLabel->UseDopSkidka;
    if (useTypes) {
        std::vector<std::pair<int, std::string>> types;
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id, Name FROM LabelSkidka ORDER BY Id");
        for (size_t i = 0; i < r.Rows.size(); ++i)
            types.emplace_back(qx::db::intOf(r.Field(i, "ID")),
                               r.Field(i, "NAME").isNull() ? std::string() : r.Field(i, "NAME").asString());
        dialog->SetDiscountTypes(types);
    }
    if (dialog->showModal() != mr::Ok) return false;
    // The dialog's choice is used only when the movement's kind did not fix the column.
    if (column < 1) column = dialog->ChosenPriceColumn();
    if (column < 1) {
        const qx::db::Value name =
            SelectOneValue(MainConnectionName, "SELECT Name FROM Shops WHERE Id = :Id", {{"Id", qx::db::Value(IdShop)}});
        const std::string section = MainShop->PriceSetting(IdShop).PriceSection;
        ShowWarning("Для \"" + (name.isEmpty() ? std::string() : Trim(name.asString())) +
                    "\" в ОПС не заданы колонки прайса (\"Настройка\" > \"Общие параметры системы\" > раздел \"" +
                    section + "\" > \"Количество колонок в прайсе\")");
        return false;
    }
    TRecalcPriceByDoc calc(*MainShop, IdShop);
    // A column kept in another currency: the rate of the document's day is
    // confirmed first; the base prices are brought into that currency (by
    // the document's own currency and rate when it has them).
    const TPriceListSetting& prices = MainShop->PriceSetting(IdShop);
    const int currency = prices.GetPriceColumnCurrency(column);
    // Conversion is set up only for a column with a currency of its own that differs from the main
    // one. Otherwise ToColumnCurrency is not set here and no rate is asked for.
    if (TcsCurrency* cur = MainShop->csCurrency; cur && currency > 0 && currency != cur->IdMainCurrency) {
        const TSelectedRows head = SelectRows(MainConnectionName, "SELECT DateDoc, IdCurrency, CursV FROM Main WHERE Id = :Id",
                                              {{"Id", qx::db::Value(IdDoc)}});
        // A document without a date takes today's rate.
        const TDateTime day = head.Empty() || head.Field(0, "DATEDOC").isEmpty() ? TDateTime::today()
                                                                                 : head.Field(0, "DATEDOC").asDateTime();
        const double rate = cur->EditRate(currency, false, day);
        if (rate <= 0) {
            ShowInfo("Не установлен курс валюты");
            return false;
        }
        const int docCurrency = head.Empty() || head.Field(0, "IDCURRENCY").isEmpty() ? 0 : qx::db::intOf(head.Field(0, "IDCURRENCY"));
        const double docRate = head.Empty() || head.Field(0, "CURSV").isEmpty() ? 0 : head.Field(0, "CURSV").asDouble();
        // The document's currency and rate are used only as a pair. If either is missing, the
        // column's currency and the rate just confirmed take their place.
        const bool own = docCurrency > 0 && docRate > 0;
        // Everything is captured by value because the block's locals are gone by the time calc
        // calls the function.
        calc.ToColumnCurrency = [cur, own, docCurrency, docRate, currency, rate](Currency Base) {
            return Currency::fromDouble(own ? cur->ToCurrencySum(docCurrency, Base.toDouble(), docRate)
                                            : cur->ToCurrencySum(currency, Base.toDouble(), rate));
        };
    }
    // The extra goods fields of the form.
    calc.ExtraFields = RecalcExtraFieldsSetting(*MainShop);
    // When the panel is hidden, PriceLists is left as calc set it up itself.
    if (dialog->pnlShops->visible()) calc.PriceLists = dialog->ChosenShopIds();
    calc.Column = column;
    // The first percent of the dialog is the general markup, and an empty list gives 0.
    calc.Markup = dialog->TypePercentList.empty() ? 0 : StrToFloatSafe(dialog->TypePercentList[0]);
    calc.FieldCenaIn = fieldIn;
    calc.FieldCenaCtlR = fieldCtlR;
    calc.Rules.MarkByDefault = markByDefault;
    calc.Rules.CheckRange = MainShop->ShopLabel->CheckDiapazonNacenka;
    // Any item name other than the two register items counts as a call from the regrading
    // register, an empty one included.
    calc.Rules.FromRegrading = !fromRegister;
    calc.UseTypes = useTypes;
    // Ids and percents are parallel lists, the k-th percent belonging to the k-th id. The loop
    // stops at the shorter one and does not run at all without discount types.
    for (size_t k = 0; useTypes && k < dialog->TypeIdList.size() && k < dialog->TypePercentList.size(); ++k)
        calc.MarkupByType[StrToIntSafe(dialog->TypeIdList[k])] = StrToFloatSafe(dialog->TypePercentList[k]);
    // The check box counts only for ITEMRECALCPRICE2, while the shop's ShowSebInCtrlP turns the
    // stock figures on for any call.
    calc.WithStock = (item == "ITEMRECALCPRICE2" && dialog->chbShowKolSeb->checked()) || MainShop->ShowSebInCtrlP;
    // The rows are read under a progress window.
    auto progress = std::make_unique<TProgressForm>(nullptr);
    progress->Caption = "Пересчет цен по накладной";
    progress->Msg = "Обработано %D из %D ";
    progress->SetStepPositionRefresh(10);
    std::vector<std::string> lines = {"Создание временных таблиц", "Перерасчет цен"};
    if (calc.WithStock) lines.push_back("Расчет остатков, себестоимости");
    progress->SetLines(lines);
    progress->SetPosition(1);
    progress->Show();
    TProgressForm* shown = progress.get();
    calc.Progress = [shown](int Done, int Count) {
        shown->SetMaxValue(Count);
        shown->SetPosition(Done);
    };
    const bool loaded = calc.Load(IdDoc);
    // calc goes on being used by the form after this window has closed, so the callback is removed
    // to keep later work from moving it.
    calc.Progress = nullptr;
    progress->Close();
    if (!loaded) {
        ShowInfo("Не найдено ТМЦ для изменения цены");
        return false;
    }
    // The items without a percent of their type are named once (they take 0 %).
    if (!calc.MissingTypes.empty()) {
        std::string names;
        for (const std::string& n : calc.MissingTypes) names += (names.empty() ? "" : ", ") + n;
        ShowInfo("Для ТМЦ <" + names + "> не найден тип скидки");
    }
    auto form = makeForm<TfrmRecalcPriceByDoc>(nullptr);
    // The form holds a plain pointer to calc. calc is declared earlier in this function, so it is
    // destroyed after the form.
    form->Calc = &calc;
    form->nRound = prices.GetPriceColumnRound(column);
    form->ShowSebInCtrlP = MainShop->ShowSebInCtrlP;
    // Written is read after the dialog has ended. Pressing OK with nothing written, for example
    // with no row marked, therefore does not count as success.
    return form->showModal() == mr::Ok && calc.Written > 0;
}
