/*
 * Spreads one sum, SummaToAllocate, over the rows of a table shown in a modal window. The rows
 * come through dat; a row's share sits in its SummaPlat and the running total in SummaAllocated,
 * which the commands adjust themselves. FormShow fits columns, formats, sorting and menu to the
 * mode flags, so those must be set before the window opens. Shares are written through setPart,
 * which also replaces the row's breakdown by linked documents in dat2, while bulk removal writes
 * directly. Ok closes the window only if the total does not exceed the sum.
 */
#include "payments/DocByPlat.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "payments/PlatByDoc.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/DateTime.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace qx::ui;

namespace {

// A sum compared at the window's decimals: rounding leaves binary noise
// below a millionth.
constexpr double kDbpNoise = 1e-7;

TShopPlatByDoc* dbpService() { return MainShop ? &MainShop->Service<TShopPlatByDoc>() : nullptr; }

// The money fields of the rows that show empty for 0.
constexpr const char* kDbpMoneyFields[] = {"Summa",  "SummaNDS", "SummaNP",    "SummaOpl",   "SummaBack",
                                        "SummaPlat", "SaldoDoc", "SaldoDoc2", "Summa0",     "Summa10",
                                        "Summa18", "Summa20",  "SummaNDS10", "SummaNDS18", "SummaNDS20"};

// The columns drawn with the currency format (0 shows as 0.00).
const std::set<std::string> kDbpCurrencyColumns = {"SUMMA",      "SUMMAOPL",   "SALDODOC", "SALDODOC2",
                                                "SUMMANDS",   "SUMMANDS18", "SUMMANDS20", "SUMMA0",
                                                "SUMMA10",    "SUMMA18",    "SUMMA20"};

} // namespace

TfrmDocByPlat::TfrmDocByPlat(Component* owner) : TFormKart(owner) {
    setName("frmDocByPlat");
    setCaption("Разноска платежей");
    setBounds(0, 0, 900, 520);
    setKeyPreview(true);
    DBNavigator11 = add<TDBNavigator1>("DBNavigator11");
    DBNavigator11->setAlign(Align::Top);
    DBNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    DBNavigator11->SetDataSource(&dat);
    DBNavigator11->OnBtnPrint = [this](Component*) { DBNavigator11BtnPrint(); };
    DBNavigator11->OnBtnPreview = [this](Component*) { DBNavigator11BtnPreview(); };
    DBNavigator11->OnBtnExit = [this](Component*) { DBNavigator11BtnExit(); };

    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->addPanel("Enter - изменить сумму", 160);
    StatusBar1->addPanel("Пробел - накладная оплачена", 200);
    StatusBar1->addPanel("Esc - выход", 100);

    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setBevelOuter(Bevel::None);
    lblSaldo2Note = buttons->add<Label>("lblSaldo2Note");
    lblSaldo2Note->setBounds(10, 12, 100, 18);
    lblSaldo2 = buttons->add<Label>("lblSaldo2");
    lblSaldo2->setBounds(115, 12, 200, 18);
    BtnOk1 = buttons->add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(660, 6, 110, 28);
    // Not closing by itself: the sums are checked first.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(780, 6, 110, 28);
    OkButton = BtnOk1;

    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    grd->SetReadOnly(true);
    // Cells, not whole rows: the part of the focused row is what the keys change.
    grd->setRowSelect(false);
    grd->setDataSource(&dat);
    grd->SetRuntimePropEditor(TqxDBGrid::UseGridSetting());
    // Replaces the text of the currency columns only; the name is upper-cased because the set
    // holds upper case. A zero, blanked by MoneyGetText, comes out here as 0.00, while a null
    // stays blank. SummaBack is not in the set and so shows nothing for 0.
    grd->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        const qx::db::DataSet* d = rows();
        if (!d || !kDbpCurrencyColumns.contains(UpperCaseRus(c.fieldName()))) return;
        const int r = grd->dataRow(row), fi = d->fieldIndex(c.fieldName());
        if (r < 0 || fi < 0) return;
        const qx::db::Value v = d->displayValue(r, fi);
        text = v.isEmpty() ? std::string() : FormatNumberByFormat(",0.00;-,0.00", v.asDouble());
    };

    nf = make<TNumberForm>("nf");
    nf->Edit->SetMaxLength(12);
    nf->Edit->SetDecimalCount(DecimalCount);
    nf->Edit->DecimalSeparator = ",";

    ppp = make<PopupMenu>("ppp");
    auto item = [this](const char* Name, const char* Caption, const char* Key, std::function<void()> Fn) {
        MenuItem* m = ppp->add(Caption, Key[0] ? textToShortCut(Key) : 0, [Fn](Component*) { Fn(); });
        m->setName(Name);
        return m;
    };
    itemInputPlat = item("itemInputPlat", "Изменить сумму к оплате", "Enter", [this] { itemInputPlatClick(); });
    itemSpace = item("itemSpace", "Накладная оплачена", "Space", [this] { itemSpaceClick(); });
    itemAutoOpl = item("itemAutoOpl", "Авто-разнесение оплаты", "Ctrl+A", [this] { itemAutoOplClick(); });
    itemDelOpl = item("itemDelOpl", "Удаление разнесенных оплат", "Ctrl+D", [this] { itemDelOplClick(); });
    ppp->items().addSeparator();
    N2 = item("N2", "Сортировка", "", [this] { N2Click(); });
    grd->setPopupMenu(ppp);

    OnShow = [this](Component*) { FormShow(); };
    // After closing, rows() returns null, so a late command does nothing. FieldList serves one
    // showing only.
    OnClose = [this](Component*, CloseAction&) {
        dat.setDataSet(nullptr);
        FieldList.clear();
    };
}

TfrmDocByPlat::~TfrmDocByPlat() {
    // The layout of the user who had the window last.
    if (TqxDBGrid::UseGridSetting() && GridUserId > 0) {
        // An exception leaving a destructor would end the program, so a failed save is only
        // logged.
        try {
            grd->SaveUserSetting(GridUserId, MainShop && MainShop->User ? MainShop->User->GetUserProfileId(GridUserId) : 0);
        } catch (const std::exception& e) {
            LogSwallowedError("the layout of the allocation window: " + std::string(e.what()));
        }
    }
}

// Null unless a dataset is attached and open, so one test by the caller covers both; setPart
// relies on its callers having made it.
qx::db::DataSet* TfrmDocByPlat::rows() const {
    qx::db::DataSet* d = dat.dataSet();
    return d && d->active() ? d : nullptr;
}

// With DecimalCount 2, 33.3333 becomes 33.33. Comparisons of rounded sums still add kDbpNoise for
// what binary fractions leave over.
double TfrmDocByPlat::rnd(double V) const { return RoundToDigits(DecimalCount, V); }

// Guards MakePlat2 and DeletePlat2, so callers need not ask whether a breakdown is kept. It also
// assures MakePlat2 of a MainShop, which that method uses without a test of its own.
bool TfrmDocByPlat::secondLevel() const {
    qx::db::DataSet* d2 = dat2.dataSet();
    return d2 && d2->active() && MainShop && MainShop->UseInvoice;
}

std::string TfrmDocByPlat::MoneyGetText(const qx::db::Field& Field) const {
    if (Field.isNull()) return {};
    const double v = Field.asFloat();
    return v == 0 ? std::string() : FormatNumberByFormat(DisplayFormat, v);
}

void TfrmDocByPlat::DataSetAfterOpen(qx::db::DataSet& DataSet) {
    for (const char* name : kDbpMoneyFields)
        if (qx::db::Field* f = DataSet.findField(name))
            f->setOnGetText([this](const qx::db::Field& F, bool) { return MoneyGetText(F); });
}

void TfrmDocByPlat::FormShow() {
    DBNavigator11->Buttons(nbPreview1)->setVisible(IdReport > 0);
    DisplayFormat = DecimalDisplayFormat(DecimalCount);
    nf->Edit->SetDecimalCount(DecimalCount);
    // A disabled Ok makes the window view-only: the commands test these items again when called.
    for (MenuItem* m : {itemAutoOpl, itemInputPlat, itemSpace, itemDelOpl}) m->setEnabled(BtnOk1->enabled());
    if (qx::db::DataSet* d = rows()) {
        // The dataset is already open here and its afterOpen has passed, so the handler is also
        // run once by hand; the assignment covers a later reopening.
        d->afterOpen = [this](qx::db::DataSet& D) { DataSetAfterOpen(D); };
        DataSetAfterOpen(*d);
    }
    const int user = MainShop && MainShop->User ? MainShop->User->UserId : 0;
    if (TqxDBGrid::UseGridSetting()) {
        // The order matters: the former user's layout is saved while GridOwnerName and the columns
        // are still theirs, then the name changes, the columns are made and the new user's layout
        // is laid over them. The name separates the modes, e.g. frmDocByPlat_Storno1 for a storno
        // with TypeKontragent 1.
        if (user != GridUserId) {
            const std::string layout =
                name() + (IsStorno ? "_Storno" : "") + std::to_string(TypeKontragent);
            if (GridUserId > 0 && MainShop && MainShop->User)
                grd->SaveUserSetting(GridUserId, MainShop->User->GetUserProfileId(GridUserId));
            grd->GridOwnerName = layout;
            GridUserId = user;
            MakeColumn();
            grd->LoadUserSetting(GridUserId);
        }
    } else {
        MakeColumn();
    }
    // The rows in the order the user sorted them last, else by date.
    try {
        if (qx::db::DataSet* d = rows()) {
            // A sort list is cut to its first field, so DateDoc;NDoc gives DateDoc. A field that
            // this dataset lacks falls back to DateDoc. A failure is logged and the window opens
            // in the order the rows have.
            std::string order = grd->SortFieldNameFew();
            if (const size_t at = order.find_first_of(";,"); at != std::string::npos) order.resize(at);
            order = Trim(order);
            if (order.empty()) order = Trim(grd->GetSortFieldName());
            if (order.empty() || !d->findField(order)) order = "DateDoc";
            if (d->findField(order)) d->setIndexFieldNames(order);
        }
    } catch (const std::exception& e) {
        LogSwallowedError("the order of the allocation rows: " + std::string(e.what()));
    }
    if (MainShop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component* Sender, const std::string& Id) { OnPreviewReportClick(Sender, Id); };
        AddReportHotKeys(*MainShop, ppp, "", IdReport, false, host);
    }
    setActiveControl(grd);
    if (qx::db::DataSet* d = rows()) d->first();
    if (GridColumn* c = grd->ColumnByField("SummaPlat")) grd->setFocusedColumn(c->index());
}

// Clears first, so a second call does not double the columns. Every column is read-only: a share
// changed in the cell would bypass the limits, SummaAllocated and the breakdown, which the menu
// commands look after.
void TfrmDocByPlat::MakeColumn() {
    grd->ClearColumns();
    const bool plain = !IsStorno && !IsPrepayment;
    auto col = [this](const char* Field, const std::string& Caption, int Width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Caption);
        c->setWidth(Width);
        c->setTitleAlignment(Alignment::Center);
        c->SetReadonly(true);
        return c;
    };
    col("datedoc", "Дата документа", 80);
    if (plain) col("SrokOpl", "Срок оплаты", 80);
    col("NDoc", "Номер документа", 80);
    col("n_sf", "Номер с/ф", 80);
    col("Summa", "Сумма", 80);
    col("SummaOpl", IsStorno ? "Сторнировано ранее" : IsPrepayment ? "Разнесено ранее" : "Оплачено ранее", 80);
    if (plain) col("SummaBack", "Сумма возврата", 80);
    col("SaldoDoc", "Сальдо по документу", 80);
    col("SummaPlat", IsStorno ? "Сторно" : "Оплата", 80);
    if (!IsStorno) {
        col("ISREADONLY", "Статус привязки платежей", 80)->SetImageComboBox(7);
        col("ISREADODEL", "Статус удаления привязки платежей", 80)->SetImageComboBox(7);
    }
    if (plain) {
        col("SaldoDoc2", "Сальдо по документу после оплаты", 80);
        col("Prim", "Примечание", 300);
        col("SummaNDS", "Сумма НДС", 80);
        col("SummaNDS10", "Сумма НДС 10%", 80);
        col("SummaNDS18", "Сумма НДС 18%", 80);
        col("SummaNDS20", "Сумма НДС 20%", 80);
        col("Summa0", "Сумма не обл. НДС", 80);
        col("Summa10", "Сумма обл. НДС 10%", 80);
        col("Summa18", "Сумма обл. НДС 18%", 80);
        col("Summa20", "Сумма обл. НДС 20%", 80);
        col("SummaNP", "Сумма НП", 80);
    }
    col("NameType", "", 120);
    col("NameSpr", "", 120);
    if (!IsPrepayment) col("MovesName", "Вид движения", 120);
    if (TypeKontragent == 1) {
        col("main_addinfo_n_datedoc", "Дата поставщика", 80);
        col("main_addinfo_n_doc", "Номер накладной поставщика", 80);
    }
    // FieldList holds Field=Caption pairs parted by commas, so a caption cannot contain one:
    // A=Sum, net gives column A titled Sum, and the rest is dropped for want of an equals sign.
    for (const std::string& line : SplitTextLines(ReplaceSubStr(",", FieldList, "\n"))) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string field = Trim(line.substr(0, eq));
        if (field.empty()) continue;
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(Trim(line.substr(eq + 1)));
        c->SetReadonly(true);
    }
}

void TfrmDocByPlat::refuse(int Code) {
    TShopPlatByDoc* s = dbpService();
    ShowError((s ? s->GetRestrictText(Code) : std::string()) + "Изменение запрещено");
}

// The caller must already have moved SummaAllocated; this method touches only the rows. The old
// breakdown goes first, else MakePlat2 would add to it, and MakePlat2 runs after post because it
// reads the new SummaPlat from the row. SaldoDoc2 follows the share: SaldoDoc 500 and Value 120
// give 380.
void TfrmDocByPlat::setPart(double Value) {
    qx::db::DataSet& d = *rows();
    DeletePlat2();
    d.edit();
    d["SummaPlat"].setAsFloat(Value);
    if (d.findField("SaldoDoc2")) d["SaldoDoc2"].setAsFloat(rnd(qx::db::floatOf(d, "SaldoDoc") - Value));
    d.post();
    MakePlat2();
}

void TfrmDocByPlat::itemInputPlatClick() {
    qx::db::DataSet* d = rows();
    if (!d || d->isEmpty() || !itemInputPlat->enabled()) return;
    if (const int del = qx::db::intOf(*d, "IsReadODel"); del > 0) {
        refuse(del);
        return;
    }
    const double was = qx::db::floatOf(*d, "SummaPlat");
    // Nothing is left to give and the row has nothing to reduce. A row that has a share still
    // opens, so that it can be lowered.
    if (SummaToAllocate - SummaAllocated < 0.01 && was == 0) {
        ShowInfo("Сумма разнесена полностью");
        return;
    }
    // The entry over the part's cell, kept inside the window.
    GridColumn* c = grd->ColumnByField("SummaPlat");
    if (!c) c = grd->FocusedColumn();
    Form& pop = *nf->PopupForm;
    const int x = c ? grd->ColumnScreenX(c) : left() + 10;
    const int y = grd->FocusedRowScreenY();
    // The inner max keeps the upper bound from falling below the lower one when the entry is wider
    // or taller than the window; std::clamp is undefined for such bounds.
    pop.setLeft(std::clamp(x, left() + 10, std::max(left() + 10, left() + width() - pop.width() - 10)));
    pop.setTop(std::clamp(y, top() + 10, std::max(top() + 10, top() + height() - pop.height() - 10)));
    nf->Value = was;
    if (nf->Execute() != mr::Ok) return;
    const double value = rnd(nf->Value);
    // Zero passes even on a row closed to payment, since it only takes the share away and removal
    // was checked above.
    if (const int ro = qx::db::intOf(*d, "IsReadOnly"); value > 0 && ro > 0) {
        refuse(ro);
        return;
    }
    // The row's own share counts as free again: 1000 to allocate, 900 allocated and 200 here leave
    // a limit of 300.
    const double limit = rnd(was + SummaToAllocate - SummaAllocated);
    if (value > limit + kDbpNoise) {
        ShowInfo("Сумма не может быть больше чем " + FormatNumberByFormat("0.00###", limit));
        nf->Edit->SetValue(limit);
        return;
    }
    const double summa = qx::db::floatOf(*d, "Summa");
    if (value > rnd(summa) + kDbpNoise) {
        ShowInfo("Сумма не может быть больше чем сумма по документу " + FormatNumberByFormat("0.00###", summa));
        nf->Edit->SetValue(summa);
        return;
    }
    SummaAllocated = SummaAllocated - was + value;
    if (std::fabs(value - was) > kDbpNoise) setPart(value);
}

void TfrmDocByPlat::itemSpaceClick() {
    qx::db::DataSet* d = rows();
    if (!d || d->isEmpty() || !itemSpace->enabled()) return;
    const double was = qx::db::floatOf(*d, "SummaPlat");
    if (const int ro = qx::db::intOf(*d, "IsReadOnly"); ro >= 1) {
        refuse(ro);
        return;
    }
    if (const int del = qx::db::intOf(*d, "IsReadODel"); del > 0 && was > 0) {
        refuse(del);
        return;
    }
    // Summa 1000, SummaOpl 300 and SummaBack 100 leave 600 unpaid. With 500 to allocate, 200
    // allocated and 50 of that on this row, 350 is free, so the row gets 350 and the total becomes
    // 500.
    const double unpaid = qx::db::floatOf(*d, "Summa") - qx::db::floatOf(*d, "SummaOpl") - qx::db::floatOf(*d, "SummaBack");
    // A row paid in full by others takes nothing, never a negative part.
    const double value = std::max(0.0, rnd(std::min(unpaid, SummaToAllocate - (SummaAllocated - was))));
    SummaAllocated = SummaAllocated - was + value;
    if (std::fabs(value - was) > kDbpNoise) setPart(value);
}

namespace {

// The rows in their present order.
std::vector<qx::db::Bookmark> rowBookmarks(qx::db::DataSet& D) {
    // All marks are taken before the first change. The walk leaves the cursor at the end, so a
    // caller must go to a mark before reading a row.
    std::vector<qx::db::Bookmark> marks;
    for (D.first(); !D.eof(); D.next()) marks.push_back(D.bookmark());
    return marks;
}

// Runs Change, whose parts of many rows go to the working tables as one
// local transaction rather than one synced write per row. What was written
// before a failure stays, as it would row by row; should even that not be
// kept, the tables read their files again.
template <class Change> void inOneLocalChange(qx::db::DataSet* Rows, qx::db::DataSet* Rows2, Change&& change) {
    // A dataset that is not a local table gives null, and the change then runs plainly. So it does
    // inside a transaction already open, and when the two tables belong to different databases,
    // which one transaction could not cover.
    auto* t = dynamic_cast<qx::db::LocalTable*>(Rows);
    auto* t2 = dynamic_cast<qx::db::LocalTable*>(Rows2);
    qx::db::LocalDatabase* db = t ? &t->database() : nullptr;
    if (!db || db->inTransaction() || (t2 && &t2->database() != db)) {
        change();
        return;
    }
    std::vector<std::string> tables{t->tableName()};
    if (t2 && t2->active()) tables.push_back(t2->tableName());
    db->startTransaction(tables);
    try {
        change();
    } catch (...) {
        // Commit, not rollback: the command has already moved SummaAllocated for the rows it
        // wrote, and undoing them would set the total apart from the shares.
        try {
            db->commit();
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("the allocation's working table: ") + e.what());
            db->rollback();
            for (qx::db::LocalTable* x : {t, t2})
                if (x && x->active()) x->refresh();
        }
        // The inner handler is over by now, so this rethrows the failure of the change, not that
        // of the commit.
        throw;
    }
    db->commit();
}

} // namespace

// Fills the rows from the top in their present order until the sum runs out: with 1000 to give and
// 600, 300 and 400 unpaid, the shares become 600, 300 and 100. The user's sorting thus decides
// which documents are paid first.
void TfrmDocByPlat::itemAutoOplClick() {
    qx::db::DataSet* d = rows();
    if (!d || !itemAutoOpl->enabled()) return;
    d->disableControls();
    try {
        // The rows are visited by their bookmarks: a changed part may move
        // its row among rows of equal order (the terms of one document).
        inOneLocalChange(d, dat2.dataSet(), [&] {
            for (const qx::db::Bookmark& b : rowBookmarks(*d)) {
                if (rnd(SummaToAllocate - SummaAllocated) <= kDbpNoise) break;
                d->gotoBookmark(b);
                // A row the rules keep closed keeps its part.
                if (qx::db::intOf(*d, "IsReadOnly") >= 1) continue;
                const double was = rnd(qx::db::floatOf(*d, "SummaPlat"));
                const double unpaid = rnd(qx::db::floatOf(*d, "Summa") - qx::db::floatOf(*d, "SummaOpl") - qx::db::floatOf(*d, "SummaBack"));
                // The row's present share goes back into the pool first, so running the command
                // again does not add to it. A share above the unpaid rest is cut down to that
                // rest.
                const double value = std::max(0.0, std::min(unpaid, rnd(SummaToAllocate - (SummaAllocated - was))));
                SummaAllocated = SummaAllocated - was + value;
                if (std::fabs(value - was) > kDbpNoise) setPart(value);
            }
        });
    } catch (...) {
        d->enableControls();
        throw;
    }
    d->enableControls();
}

// Does not use setPart: a zero share has no breakdown, and MakePlat2 would query the database for
// each row in vain. The balance after payment returns to SaldoDoc.
void TfrmDocByPlat::itemDelOplClick() {
    qx::db::DataSet* d = rows();
    if (!d || !itemDelOpl->enabled()) return;
    d->disableControls();
    try {
        inOneLocalChange(d, dat2.dataSet(), [&] {
            for (const qx::db::Bookmark& b : rowBookmarks(*d)) {
                d->gotoBookmark(b);
                // A part the rules forbid to remove stays.
                if (qx::db::intOf(*d, "IsReadODel") >= 1) continue;
                const double was = qx::db::floatOf(*d, "SummaPlat");
                SummaAllocated -= was;
                if (was == 0) continue;
                DeletePlat2();
                d->edit();
                (*d)["SummaPlat"].setAsFloat(0);
                if (d->findField("SaldoDoc2")) (*d)["SaldoDoc2"].setAsFloat(qx::db::floatOf(*d, "SaldoDoc"));
                d->post();
            }
        });
    } catch (...) {
        d->enableControls();
        throw;
    }
    d->enableControls();
    d->first();
}

// Too little allocated is accepted; only an excess keeps the window open. The result tells a
// caller whether the window is to close.
bool TfrmDocByPlat::BtnOk1Click() {
    if (!BtnOk1->enabled()) return false;
    // Within half of the last decimal: 100.004 against 100.00 is taken.
    if (rnd(SummaToAllocate) + kDbpNoise >= rnd(SummaAllocated)) {
        setModalResult(mr::Ok);
        return true;
    }
    ShowInfo("Общая сумма платежей: " + FormatMoneyOrEmpty(Currency::fromDouble(SummaAllocated)) + "\r" +
             " не должна превышать сумму по документу: " + FormatNumberByFormat("0.00###", SummaToAllocate));
    grd->setFocus();
    return false;
}

// Splits the row's share over the documents tied to it by invoice, earliest due date first, one
// dat2 row each. It only appends, so the old rows must be gone before. If the linked documents
// cannot take the whole share, the remainder gets no row.
void TfrmDocByPlat::MakePlat2() {
    qx::db::DataSet* d = rows();
    qx::db::DataSet* d2 = dat2.dataSet();
    if (!d || !secondLevel()) return;
    // Adding 0 leaves the value alone but makes the column an expression, which keeps the database
    // from using a plain index on it. GROUP BY has to repeat the same expression as SELECT.
    const bool exclude = MainShop->ExcludeIndexInOrder;
    const std::string invoiceField = exclude ? "Doc.IdDocInvoice+0" : "Doc.IdDocInvoice";
    // The counterparty is matched on the second side of Main for TypeKontragent 1 and on the first
    // otherwise. As the test stands in WHERE, Doc lines without a Main row drop out despite the
    // outer join.
    const std::string side = TypeKontragent == 1 ? "AND Main.IdType2 = :IdTypeOper AND Main.IdSpr2 = :IdAnalit\n"
                                                 : "AND Main.IdType1 = :IdTypeOper AND Main.IdSpr1 = :IdAnalit\n";
    const std::string order = exclude ? "ORDER BY Main.SrokOpl + 0 , Main.DateDoc + 0" : "ORDER BY Main.SrokOpl, Main.DateDoc";
    std::string sql;
    // The link is followed in either direction: for an invoice row, the documents whose lines name
    // it; for a document row, the invoices its lines name. Both return the other document as
    // IdDoc, so the loop below reads them alike.
    if (IsInvoice)
        sql = "SELECT Doc.IdDoc, Main.SrokOpl, Main.DateDoc, Main.IdSpr1, Main.IdSpr2, Main.NDoc,\n"
              "  Main.SummaOpl, Main.Summa, SUM(Doc.SummaByInvoice) AS S\n"
              "FROM Doc LEFT OUTER JOIN Main ON main.Id = Doc.IdDoc\n"
              "WHERE Doc.IdDocInvoice = :IdDoc\n" +
              side +
              "GROUP BY Doc.IdDoc, Main.SrokOpl, Main.DateDoc, Main.IdSpr1, Main.IdSpr2,\n"
              "  Main.NDoc, Main.SummaOpl, Main.Summa\n" +
              order;
    else
        sql = "SELECT " + invoiceField +
              " AS IdDoc, Main.SrokOpl, Main.DateDoc, Main.IdSpr1, Main.IdSpr2, Main.NDoc,\n"
              "  Main.SummaOpl, Main.Summa, SUM(Doc.SummaByInvoice) AS S\n"
              "FROM Doc LEFT OUTER JOIN Main ON main.Id = Doc.IdDocInvoice\n"
              "WHERE Doc.IdDoc = :IdDoc\n" +
              side + "GROUP BY " + invoiceField +
              ", Main.SrokOpl, Main.DateDoc, Main.IdSpr1, Main.IdSpr2,\n"
              "  Main.NDoc, Main.SummaOpl, Main.Summa\n" +
              order;
    const int idDoc = qx::db::intOf(*d, "IdDoc");
    const TSelectedRows rel = SelectRows(MainConnectionName, sql,
                                         {{"IdDoc", qx::db::Value(idDoc)},
                                          {"IdTypeOper", qx::db::Value(IdTypeOper)},
                                          {"IdAnalit", qx::db::Value(IdAnalit)}});
    auto num = [&rel](size_t i, const char* n) {
        const qx::db::Value& v = rel.Field(i, n);
        return v.isNull() ? 0.0 : v.asDouble();
    };
    const double rest = qx::db::floatOf(*d, "SummaPlat");
    double spread = 0;
    for (size_t i = 0; i < rel.Rows.size() && rest > spread + kDbpNoise; ++i) {
        const double s = num(i, "S"), summa = num(i, "SUMMA"), paid = num(i, "SUMMAOPL");
        double part;
        // What the linked document can still take. If the link covers it fully, S 1000 with 300
        // paid leaves 700. If only partly, and the share exceeds the whole unpaid rest, the
        // payment counts in proportion: S 400 of 1000 with 300 paid leaves 400 - 120 = 280.
        // Otherwise the unpaid rest of the whole document is the bound. With nothing paid it is S
        // itself.
        if (paid > 0) {
            if (rnd(s) == rnd(summa)) part = rnd(s - paid);
            else if (rest - 0.01 > summa - paid) part = rnd(s - s * paid / summa);
            else part = summa - paid;
        } else {
            part = rnd(s);
        }
        // Never more than is left of the share. An overpaid document, S and Summa 100 with 120
        // paid, gives -20 and is passed over.
        const double take = RoundToDigits(4, std::min(rest - spread, part));
        if (take <= 0) continue;
        d2->append();
        (*d2)["IdDoc"].setAsInteger(idDoc);
        (*d2)["IdDoc2"].setValue(rel.Field(i, "IDDOC"));
        for (const char* f : {"SrokOpl", "DateDoc", "IdSpr1", "IdSpr2", "NDoc"})
            if (qx::db::Field* to = d2->findField(f)) to->setValue(rel.Field(i, UpperCaseRus(f)));
        (*d2)["SummaPlat"].setAsFloat(take);
        d2->post();
        spread += take;
    }
}

// Works on the current row's IdDoc, so it has to run before the cursor moves to another row. Each
// pass searches anew until no record of that document is left.
void TfrmDocByPlat::DeletePlat2() {
    qx::db::DataSet* d = rows();
    qx::db::DataSet* d2 = dat2.dataSet();
    if (!d || !secondLevel()) return;
    const qx::db::Value id(qx::db::intOf(*d, "IdDoc"));
    while (d2->locate("IdDoc", id)) d2->deleteRecord();
}

// The row and IdLinked swap roles: with row 15 and IdLinked 7, a prepayment sends IdDoc 15 and
// IdPlat 7, otherwise IdDoc 7 and IdPlat 15. With no rows the row counts as 0. An IdReport of 0 or
// below shuts off the hot-key reports too.
void TfrmDocByPlat::OnPreviewReportClick(Component*, const std::string& ReportId) {
    if (IdReport <= 0) return;
    qx::db::DataSet* d = rows();
    const std::string row = std::to_string(d && !d->isEmpty() ? qx::db::intOf(*d, "IdDoc") : 0);
    const std::string linked = std::to_string(IdLinked);
    std::map<std::string, std::string> vars;
    vars["IdDoc"] = IsPrepayment ? row : linked;
    vars["IdPlat"] = IsPrepayment ? linked : row;
    vars["TypeKontragent"] = std::to_string(TypeKontragent);
    vars["IsInvoice"] = IsInvoice ? "1" : "0";
    if (qx::report::ListReportPreview())
        qx::report::ListReportPreview()(StrToIntSafe(ReportId), vars, d);
    else
        ShowInfo("Отчеты в этой версии программы не подключены");
}

void TfrmDocByPlat::N2Click() { grd->ShowSortMenu(); }

void TfrmDocByPlat::DBNavigator11BtnPrint() {
    if (GridPrintHooks().Print) GridPrintHooks().Print(*grd, caption());
}

void TfrmDocByPlat::DBNavigator11BtnPreview() { OnPreviewReportClick(DBNavigator11, std::to_string(IdReport)); }

// Goes through the Cancel button, so both ways out end alike.
void TfrmDocByPlat::DBNavigator11BtnExit() { BtnCancel1->click(); }
