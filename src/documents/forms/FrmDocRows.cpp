// The document form's rules for changing single rows.

#include "documents/forms/FrmDoc.h"
#include "documents/DocumentSettings.h"
#include "core/data/qxQuery.h"

#include "documents/csDocument.h"
#include "trade/core/Shop.h"
#include "users/User.h"

bool TfrmDoc::GetCanDeleteRow() const {
    if (!Move.UseRestrictKPM) return true;
    const TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || !DocumentSettingsOf(*shop).RestrictDelKol) return true;
    return shop->User && shop->User->HasRight(IdReestr, 22);
}

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocRowKart.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/value/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "core/data/SelectRows.h"
#include "goods/ShopLabel.h"
#include "documents/ShopDoc.h"
#include "goods/ShopSprPanelCode.h"
#include "ui/grids/csPanelCode.h"
#include "references/csCurrency.h"
#include "stock/ShopTempKart.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "stock/KartByCellForm.h"
#include "platform/value/FieldText.h"
#include "ui/grids/GridSortMenu.h"
#include "platform/os/TextCase.h"

#include <stdexcept>

namespace {

bool rowsEditing(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}

double rowsNumber(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

std::string rowsText(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// The program's mark symbol of a marked row.
std::string insSymbol(TShop& shop) {
    if (shop.SymbolInGrid) return shop.SymbolInGrid->GetInsSymbol();
    TSymbolInGrid defaults;
    return defaults.GetInsSymbol();
}

// Tells a refusal as the command's rules say.
bool refused(const TDocRowRefusal& r) {
    if (!r.Refused) return false;
    if (!r.Text.empty()) {
        if (r.Info) ShowInfo(r.Text);
        else ShowWarning(r.Text);
    }
    return true;
}

} // namespace

void TfrmDoc::addRowCommandItems() {
    using qx::ui::Component;
    auto item = [this](const char* caption, const char* name, std::function<void()> run) {
        qx::ui::MenuItem* i = pmRows->add(caption, 0, [run](Component*) { run(); });
        i->setName(name);
        return i;
    };
    itemInsertRow = item("Новая строка", "itemInsertRow", [this] { InsertRowClick(); });
    itemCopyRow = item("Копировать строку", "itemCopyRow", [this] { CopyRowClick(); });
    itemOrder = item("Сортировка", "itemOrder", [this] { itemOrderClick(); });
    sortMenu_ = make<qx::ui::PopupMenu>("pmRowsSort");
    itemIns = item("Отметить строку", "itemIns", [this] { itemInsClick(); });
    itemSelectAll = item("Отметить все строки", "itemSelectAll", [this] { itemSelectAllClick(); });
    itemDeselectAll = item("Снять отметку со всех строх", "itemDeselectAll", [this] { itemDeselectAllClick(); });
    itemDeleteAllRow =
        item("Удалить отмеченные строки в документе", "itemDeleteAllRow", [this] { itemDeleteAllRowClick(); });
    itemLabelEdit = item("Редактирование карточки товара", "itemLabelEdit", [this] { itemLabelEditClick(); });
    itemShowLastCena_P =
        item("Показать цену последнего прихода", "itemShowLastCena_P", [this] { itemShowLastCena_PClick(); });
    // The rows' navigator: movement, and insert, copy, edit, delete and
    // refresh through the row commands (their refusals and the row card).
    // (The navigator itself is made with the rows page, makeRowsNavigator.)
    // The places of the current row (storage cells in use).
    lblCell = add<qx::ui::Label>("lblCell");
    lblCell->setAlign(qx::ui::Align::Bottom);
    lblCell->setCaption("");
    lblCell->setVisible(false);
    pnlLastCena_P = add<qx::ui::Panel>("pnlLastCena_P");
    pnlLastCena_P->setAlign(qx::ui::Align::Bottom);
    pnlLastCena_P->setBounds(0, 0, 600, 44);
    pnlLastCena_P->setCaption("");
    pnlLastCena_P->setVisible(false);
    lblPost = pnlLastCena_P->add<qx::ui::Label>("lblPost");
    lblPost->setBounds(8, 2, 580, 19);
    lblPost->setCaption("");
    lblLastCena_P = pnlLastCena_P->add<qx::ui::Label>("lblLastCena_P");
    lblLastCena_P->setBounds(8, 22, 580, 19);
    lblLastCena_P->setCaption("");
    // A read-only view marks the Doc ids of its rows; the first column
    // shows the mark.
    ViewMarks = make<TqxInsertRecord>("ViewMarks");
    ViewMarks->SetFieldId("ID");
    ViewMarks->Grid = grdRows;
    auto earlierDraw = grdRows->OnDrawCell;
    grdRows->OnDrawCell = [this, earlierDraw](const qx::ui::DataGrid& g, qx::ui::GridCell& cell) {
        if (earlierDraw) earlierDraw(g, cell);
        if (cell.column != 0 || canEditRows() || ViewMarks->GetMarkedCount() == 0) return;
        if (ViewMarks->GetMarkIconIndex(cell.row) == 1 && Document == nullptr)
            cell.text = insSymbol(*MainShop) + " " + cell.text;
    };
    // Space in the rows marks the current row and moves on.
    qx::ui::KeyEvent previous = grdRows->OnKeyDown;
    grdRows->OnKeyDown = [this, previous](Component* sender, qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
        if (previous) previous(sender, key, shift);
        if (key == qx::ui::vk::Space && qx::ui::shift::keys(shift) == 0 && (canEditRows() || viewMarking())) {
            itemInsClick();
            key = 0;
        }
        // Enter opens the row card on the current row.
        if (key == qx::ui::vk::Return && qx::ui::shift::keys(shift) == 0 && canEditRows() && itemEditKol->enabled()) {
            key = 0;
            EditRowClick();
        }
    };
    // Entering the rows: the current row's panels, and packet input where
    // the kind starts it by itself.
    qx::ui::NotifyEvent previousEnter = grdRows->OnEnter;
    grdRows->OnEnter = [this, previousEnter](Component* sender) {
        if (previousEnter) previousEnter(sender);
        pgRowEnter();
    };
    // So does a double click on a row.
    qx::ui::NotifyEvent previousDbl = grdRows->OnDblClick;
    grdRows->OnDblClick = [this, previousDbl](Component* sender) {
        if (previousDbl) previousDbl(sender);
        if (canEditRows() && itemEditKol->enabled()) EditRowClick();
    };
}

TDocRowCommandState TfrmDoc::rowCommandState() {
    TDocRowCommandState s;
    s.FromContract = State.IsCenaFromContract || State.IsLabelFromContract;
    s.LetDocChange = IsLetDocChange();
    s.KolEditedByRow = State.IsKolEditedByRow;
    s.SummaEditedByRow = State.IsSummaEditedByRow;
    s.CanDeleteRow = GetCanDeleteRow();
    if (Document && Document->LocalTable() && Document->LocalTable()->active() && !Document->LocalTable()->isEmpty()) {
        const qx::db::DataSet& t = *Document->LocalTable();
        s.HasGoods = rowsNumber(t, "IdLabel") > 0;
        s.KolInvoiceOut = rowsNumber(t, "KolInvoiceOut");
        s.KolBack = rowsNumber(t, "KolBack");
        s.Ed = rowsText(t, "Ed");
    }
    return s;
}

bool TfrmDoc::newRowInCard(bool Copy) {
    qx::db::LocalTable& t = *Document->LocalTable();
    int idLabel = 0;
    double cena = 0, cenaV = 0;
    std::string code;
    if (Copy) {
        idLabel = qx::db::intOf(t, "IdLabel");
        cena = rowsNumber(t, "Cena");
        cenaV = rowsNumber(t, "CenaV");
        code = rowsText(t, "Code");
    }
    try {
        if (rowsEditing(t)) t.post();
        t.append();
        TShop& shop = Document->Shop();
        if (shop.GenId) t["IdRow"].setAsInteger(shop.GenId->NextId("Doc"));
        t["IsEdit"].setAsInteger(2);
        if (Copy) {
            t["IdLabel"].setAsInteger(idLabel);
            t["Code"].setAsString(code);
            t["Cena"].setAsFloat(cena);
            if (qx::db::Field* f = t.findField("CenaV")) f->setAsFloat(cenaV);
            t["kol"].setAsFloat(0);
            if (qx::db::Field* f = t.findField("KolForShip")) f->setAsFloat(0);
        }
        TDocRowKartOpening opening = rowCardOpening();
        opening.IsRowCopy = Copy;
        rowCardOpen_ = true;
        const bool ok = SharedDocRowKart().Open(opening, t);
        rowCardOpen_ = false;
        // The new id is not used again when the card was cancelled.
        if (rowsEditing(t)) t.cancel();
        RefreshSumma();
        showHeaderTexts();
        return ok;
    } catch (const std::exception& e) {
        rowCardOpen_ = false;
        if (rowsEditing(t)) t.cancel();
        ShowError(e.what());
        showHeaderTexts();
        return false;
    }
}

void TfrmDoc::InitSQLWhereLabelCategories() {
    CategoryList.clear();
    CategoryWhere.clear();
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || !shop->UseCategoryBySection) return;
    const auto labelCategories = [shop](int Id) {
        const qx::db::Value v = SelectOneValue(shop->DatabaseName(), "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id",
                                               {{"Id", qx::db::Value(Id)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    };
    std::string section;
    const int idSection = pnlAnalit ? pnlAnalit->IdValue() : 0;
    if (Oper.Type_Spr > 0 && idSection > 0) {
        section = labelCategories(idSection);
    } else if (Oper.Type_Spr <= 0 && Oper.Has_row == 2) {
        // Rows of services: every service category.
        const TSelectedRows services =
            SelectRows(shop->DatabaseName(), "SELECT Id FROM LabelCategory WHERE IsService = 1", {});
        for (const auto& r : services.Rows) section += "," + r[0].asString();
    }
    std::string counterparty;
    if (pnlKontrAgent && pnlKontrAgent->visible() && pnlKontrAgent->IdValue() > 0)
        counterparty = labelCategories(pnlKontrAgent->IdValue());
    CategoryList = AllowedLabelCategories(section, counterparty, Shop.LabelCategories);
    if (CategoryList.empty()) CategoryList = AllowedLabelCategories(Shop.LabelCategories, "", "");
    // The list holds whole ids only, so the condition can carry them as
    // numbers.
    for (const std::string& id : SplitText(CategoryList, ','))
        if (!Trim(id).empty()) CategoryWhere += (CategoryWhere.empty() ? "" : " OR ") + std::string("Label.IdCategory = ") + Trim(id);
    if (!CategoryWhere.empty()) CategoryWhere = "(" + CategoryWhere + ")";
}

TDocRowKartOpening TfrmDoc::rowCardOpening() {
    TDocRowKartOpening o = DocRowKartOpeningOf(*this);
    InitSQLWhereLabelCategories();
    o.CategoryList = CategoryList;
    o.LetDocChange = IsLetDocChange();
    o.CalcNDS = Move.CalcNDS;
    o.FixedPriceFieldName = FixedPriceField();
    o.Header = datMain.dataSet();
    o.CellOut = [this](int IdRow, int IdLabel, double Kol) { CellOut(IdRow, IdLabel, Kol); };
    o.CellIn = [this](int IdRow, int IdLabel) { CellIn(IdRow, IdLabel); };
    return o;
}

void TfrmDoc::refreshRows() {
    // The navigator's refresh is the whole recount: rows read again, totals
    // counted anew and the rows numbered from 1 (a viewed document's query
    // is only read again).
    if (qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr; t && t->active() && rowsEditing(*t)) {
        try {
            t->post();
        } catch (const std::exception& e) {
            t->cancel();
            ShowError(e.what());
        }
    }
    RefreshRows(true);
    showHeaderTexts();
}

bool TfrmDoc::SortRowsBy(const std::string& FieldName) {
    int found = -1;
    for (int i = 0; i < grdRows->columnCount(); ++i)
        if (qx::os::sameTextRus(grdRows->column(i)->fieldName(), FieldName) && grdRows->column(i)->field()) found = i;
    if (found < 0) return false;
    for (int i = 0; i < grdRows->columnCount(); ++i)
        grdRows->column(i)->setSortOrder(i == found ? qx::ui::SortOrder::Ascending : qx::ui::SortOrder::None);
    grdRows->applySort();
    return true;
}

void TfrmDoc::itemOrderClick() {
    const auto checked = [this](const std::string& field) {
        for (int i = 0; i < grdRows->columnCount(); ++i)
            if (grdRows->column(i)->sortOrder() != qx::ui::SortOrder::None &&
                qx::os::sameTextRus(grdRows->column(i)->fieldName(), field))
                return true;
        return false;
    };
    const auto sortable = [](const qx::ui::GridColumn& c) { return c.visible() && c.field(); };
    if (!TGridSortMenu::Fill(*sortMenu_, *grdRows, TGridSortMenu::Entries(*grdRows, sortable, checked),
                             [this](const std::string& field) { SortRowsBy(field); }))
        return;
    const qx::ui::Rect r = grdRows->bounds();
    sortMenu_->popup(r.left + 100, r.top + 100);
}

void TfrmDoc::itemCodeClick() { SortRowsBy("Code"); }

bool TfrmDoc::itemLabelEditClick() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || !itemLabelEdit->enabled()) return false;
    std::unique_ptr<TShopLabel> own;
    TShopLabel* goods = shop->ShopLabel;
    if (!goods) {
        own = std::make_unique<TShopLabel>(shop->DatabaseName());
        goods = own.get();
    }
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    // Viewed rows are read again after the card.
    if (!t || !t->active()) {
        if (!rows_ || !rows_->active() || rows_->isEmpty()) return false;
        goods->EditCurrentLabel(*rows_, false, CategoryList, "", 304, {});
        RefreshRows(true);
        return true;
    }
    if (t->isEmpty() || qx::db::intOf(*t, "IdLabel") <= 0) return false;
    const int idLabel = qx::db::intOf(*t, "IdLabel");
    try {
        if (rowsEditing(*t)) t->post();
        goods->EditCurrentLabel(*t, false, CategoryList, "", 304, {});
        if (!canEditRows()) return true;
        // The row takes the goods card as it is now.
        State.Totals.AddRow(*t, TDocTotals::Recount, -1);
        t->edit();
        qx::db::DataSet& item = goods->GetLabel(idLabel);
        if (!item.isEmpty()) ShopDocOf(*shop).FillRowLabelFields(*t, &item, {}, {}, nullptr);
        if (!Move.CalcNDS)
            if (qx::db::Field* f = t->findField("NDS")) f->setAsFloat(0);
        try {
            t->post();
        } catch (...) {
            if (rowsEditing(*t)) t->cancel();
            State.Totals.AddRow(*t, TDocTotals::Recount, 1);
            throw;
        }
        State.Totals.AddRow(*t, TDocTotals::Recount, 1);
    } catch (const std::exception& e) {
        if (rowsEditing(*t)) t->cancel();
        ShowError(e.what());
    }
    RefreshSumma();
    showHeaderTexts();
    return true;
}

void TfrmDoc::rowsAfterOpen(qx::db::DataSet& Rows) {
    using GetText = qx::db::Field::GetTextHandler;
    const auto onText = [&Rows](const char* name, GetText handler) {
        if (qx::db::Field* f = Rows.findField(name)) f->setOnGetText(std::move(handler));
    };
    const auto format = [&Rows](const char* name, const char* pattern) {
        if (qx::db::Field* f = Rows.findField(name)) f->setDisplayFormat(pattern);
    };
    // Typed values stay as they are; only what is shown is formatted.
    const auto shown = [](std::function<std::string(double)> show) -> GetText {
        return [show = std::move(show)](const qx::db::Field& f, bool display) {
            if (!display) return f.asString();
            return f.isNull() ? std::string() : show(f.asFloat());
        };
    };
    const auto money = shown([](double v) { return FormatMoneyOrEmpty(Currency::fromDouble(v)); });
    onText("Kart_koltek", shown([](double v) { return v == 0 ? std::string() : qx::db::formatNumber("0.####", v); }));
    format("kol", "0.####");
    for (const char* name : {"InputKol", "InputKolLarge", "kolInvoiceOut", "kolForShip", "kolNoActual"}) format(name, "#.####");
    onText("proc_nac", shown([](double v) { return qx::db::formatNumber("#.##", v) + " %"; }));
    for (const char* name : {"CenaPrice", "summa", "SummaNP", "cena_nac", "summa_nac", "SummaOutNP"}) onText(name, money);
    if (Move.CenaRound < 3) onText("cena", money);
    if (Move.CenaRound2 < 3) onText("cena_R", money);
    for (const char* name : {"CenaV", "SummaV"})
        onText(name, shown([](double v) { return v == 0 ? std::string() : qx::db::formatNumber("#,##0.00###", v); }));
    for (const char* name : {"Skidka", "Nakidka"})
        onText(name, shown([](double v) { return qx::db::formatNumber("0.##", v) + "%"; }));
    // The working copy's current row drives the place and price lines.
    if (Document && &Rows == Document->LocalTable()) {
        // The places show where the kind asks for them (SHOWCELL): 2 from
        // the server's reserved places, else from the document's cell table.
        lblCell->setVisible(Move.ShowCell > 0 && !Move.IsInvoice &&
                            (Move.ShowCell == 2 || !Document->CellTableName.empty()));
        if (scrollHookedRows_ == &Rows) return;
        scrollHookedRows_ = &Rows;
        auto previous = Rows.afterScroll;
        Rows.afterScroll = [this, previous](qx::db::DataSet& d) {
            if (previous) previous(d);
            // A line that cannot be filled is no reason to stop scrolling.
            try {
                rowsAfterScroll();
            } catch (const std::exception&) {
                LogSwallowedError("TfrmDoc.rowsAfterScroll");
            }
        };
    }
}

void TfrmDoc::rowsAfterScroll() {
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active()) return;
    const int idLabel = t->isEmpty() ? 0 : qx::db::intOf(*t, "IdLabel");
    if (lblCell->visible()) {
        std::string place;
        if (idLabel > 0 && State.IsLoaded && Move.ShowCell == 2) {
            const qx::db::Value v = SelectOneValue(
                Document->Shop().DatabaseName(),
                "SELECT FIRST 1 IdPartSection || ' - ' || IdStellage || ' - ' || IdCell FROM TempKartByCell "
                "WHERE IdRowDoc = :IdRowDoc AND TypeMove = :TypeMove ORDER BY Id",
                {{"IdRowDoc", qx::db::Value(qx::db::intOf(*t, "IdRow"))},
                 {"TypeMove", qx::db::Value(Trim(Move.TypeMove))}});
            if (!v.isNull()) place = v.asString();
        } else if (idLabel > 0 && State.IsLoaded && !Document->CellTableName.empty()) {
            qx::db::Params p;
            p.set("IdRowDoc", qx::db::Value(qx::db::intOf(*t, "IdRow")));
            p.set("TypeMove", qx::db::Value(Trim(Move.TypeMove)));
            const qx::db::Value v = t->database().selectValue(
                "SELECT IdPartSection || ' - ' || IdStellage || ' - ' || IdCell FROM \"" + Document->CellTableName +
                    "\" WHERE IdRowDoc = :IdRowDoc AND TypeMove = :TypeMove ORDER BY Id LIMIT 1",
                p);
            if (!v.isNull()) place = v.asString();
        }
        lblCell->setCaption(place);
    }
    if (pnlLastCena_P->visible()) ShowLastPurchase();
}

void TfrmDoc::rowLeaving(qx::db::DataSet& Rows) {
    if (!rowCardOpen_) {
        State.Totals.AddRow(Rows, TDocTotals::Recount, -1);
        RefreshSumma();
    }
    const int idRow = qx::db::intOf(Rows, "IdRow");
    if (idRow <= 0 || !Document || Document->CellTableName.empty() || Move.IsInvoice || !Document->LocalTable()) return;
    qx::db::Params p;
    p.set("IdRowDoc", qx::db::Value(idRow));
    Document->LocalTable()->database().execute(
        "DELETE FROM \"" + Document->CellTableName + "\" WHERE IdRowDoc = :IdRowDoc", p);
}

void TfrmDoc::pgRowEnter() {
    // Packet input returning to the rows enters them again: not once more.
    if (rowsPageEntering_) return;
    rowsPageEntering_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rowsPageEntering_};
    if (pnlLastCena_P && pnlLastCena_P->visible()) {
        try {
            ShowLastPurchase();
        } catch (const std::exception&) {
            LogSwallowedError("TfrmDoc.pgRowEnter");
        }
    }
    if (!Move.IsAutoPacketVvod || !Document || autoPacketInputDoc_ == Document) return;
    // Failures leave the user on the rows to start it by hand; started
    // once per document.
    if (autoPacketInput("TfrmDoc.pgRowEnter")) autoPacketInputDoc_ = Document;
}

bool TfrmDoc::editRowInCard(bool GoodsEnabled) {
    if (!canEditRows()) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    // A row without a goods item is not changed in the card.
    if (t.isEmpty() || qx::db::intOf(t, "IdLabel") <= 0) return false;
    try {
        if (!rowsEditing(t)) t.edit();
        TDocRowKartOpening opening = rowCardOpening();
        opening.GoodsPanelEnabled = GoodsEnabled;
        // The card writes (or deletes) the row itself at OK and keeps the
        // totals with it; a row it left in edit is cancelled.
        rowCardOpen_ = true;
        const bool ok = SharedDocRowKart().Open(opening, t);
        rowCardOpen_ = false;
        RefreshSumma();
        showHeaderTexts();
        return ok;
    } catch (const std::exception& e) {
        rowCardOpen_ = false;
        // The row stays as it was.
        if (rowsEditing(t)) t.cancel();
        ShowError(e.what());
        showHeaderTexts();
        return false;
    }
}

bool TfrmDoc::EditRowClick() { return editRowInCard(!State.IsLabelFromContract); }

bool TfrmDoc::InsertRowClick() {
    if (!canEditRows() || refused(DocRowCommandRefusal(DocRowCommand::Insert, rowCommandState()))) return false;
    return newRowInCard(false);
}

bool TfrmDoc::CopyRowClick() {
    if (!canEditRows() || refused(DocRowCommandRefusal(DocRowCommand::Copy, rowCommandState()))) return false;
    return newRowInCard(true);
}

bool TfrmDoc::viewMarking() const { return !canEditRows() && rows_ && rows_->active() && MainShop; }

void TfrmDoc::itemInsClick() {
    if (viewMarking()) {
        if (rows_->isEmpty()) return;
        ViewMarks->ToggleMark(qx::db::intOf(*rows_, "ID"));
        rows_->next();
        grdRows->linkChanged(qx::ui::Change::Data);
        return;
    }
    if (!canEditRows()) return;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (t.isEmpty()) return;
    try {
        if (!rowsEditing(t)) t.edit();
        t["Ins"].setAsString(rowsText(t, "Ins").empty() ? insSymbol(Document->Shop()) : std::string());
        t.post();
        t.next();
    } catch (const std::exception& e) {
        if (rowsEditing(t)) t.cancel();
        ShowError(e.what());
    }
}

namespace {

void markAllRows(TcsDocument& Document, const std::string& Symbol) {
    qx::db::LocalTable& t = *Document.LocalTable();
    if (rowsEditing(t)) t.post();
    qx::db::Params p;
    p.set("Ins", qx::db::Value(Symbol));
    t.database().execute("UPDATE \"" + Document.LocalTableName + "\" SET Ins = :Ins", p);
    t.refresh();
}

} // namespace

void TfrmDoc::itemSelectAllClick() {
    if (viewMarking()) {
        ViewMarks->MarkAll();
        return;
    }
    if (!canEditRows()) return;
    try {
        markAllRows(*Document, insSymbol(Document->Shop()));
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmDoc::itemDeselectAllClick() {
    if (viewMarking()) {
        ViewMarks->UnmarkAll();
        return;
    }
    if (!canEditRows()) return;
    try {
        markAllRows(*Document, std::string());
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

int TfrmDoc::itemDeleteAllRowClick() {
    if (!canEditRows() || refused(DocRowCommandRefusal(DocRowCommand::DeleteMarked, rowCommandState()))) return 0;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (rowsEditing(t)) t.post();
    int marked = 0;
    for (t.first(); !t.eof(); t.next())
        if (!rowsText(t, "Ins").empty()) ++marked;
    if (marked == 0) {
        ShowInfo("Не найдено отмеченных записей для обработки");
        return 0;
    }
    if (!AskQuestion("Удаление отмеченных строк в документе",
                     "Внимание !!! Предпринимается попытка удалить " + std::to_string(marked) +
                         " строк в документе. Удалять ???"))
        return 0;
    TShop& shop = Document->Shop();
    TShopTempKart* temp = Move.WriteToTempKart ? &shop.Service<TShopTempKart>() : nullptr;
    const int idDoc = DocState == dsEdit && datMain.dataSet() ? qx::db::intOf(*datMain.dataSet(), "Id") : 0;
    int deleted = 0;
    ShowWait("Удаление строк документа");
    t.disableControls();
    try {
        t.first();
        while (!t.eof()) {
            if (rowsText(t, "Ins").empty() || rowsNumber(t, "KolInvoiceOut") > 0 || rowsNumber(t, "KolBack") > 0) {
                t.next();
                continue;
            }
            const int idRow = qx::db::intOf(t, "IdRow");
            const int idLabel = qx::db::intOf(t, "IdLabel");
            // The cash devices are told first (the table's before-delete): a
            // refusal stops here and leaves this row.
            t.deleteRecord();
            if (temp && !temp->DeleteRow(idDoc, idLabel, idRow)) throw std::runtime_error(temp->LastError);
            DeletedRowIds.push_back(idRow);
            ++deleted;
        }
    } catch (const std::exception& e) {
        HideWait();
        ShowError(e.what());
    }
    t.enableControls();
    // The rows left are counted and numbered again.
    RefreshRows(true);
    HideWait();
    showHeaderTexts();
    return deleted;
}

int TfrmDoc::UnionRows() {
    const RowsFilterPause allRows = pauseRowsFilter();
    if (!Document || !Document->LocalTable() || !Document->LocalTable()->active()) return 0;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (rowsEditing(t)) t.post();
    std::vector<TUnionRow> rows;
    for (t.first(); !t.eof(); t.next()) {
        TUnionRow r;
        r.IdRow = qx::db::intOf(t, "IdRow");
        r.IdLabel = qx::db::intOf(t, "IdLabel");
        r.IdLabelByBatch = static_cast<int>(rowsNumber(t, "IdLabelByBatch"));
        r.Kol = rowsNumber(t, "kol");
        r.Cena = rowsNumber(t, "Cena");
        r.Cena_R = rowsNumber(t, "Cena_R");
        r.CenaPrice = rowsNumber(t, "CenaPrice");
        r.Skidka = rowsNumber(t, "Skidka");
        r.NDS = rowsNumber(t, "NDS");
        r.NP = rowsNumber(t, "NP");
        r.Summa = rowsNumber(t, "Summa");
        r.Linked = rowsNumber(t, "IdDocInvoice") > 0 || rowsNumber(t, "IdRowInvoice") > 0 ||
                   rowsNumber(t, "IdDocBack") > 0 || rowsNumber(t, "IdRowBack") > 0 ||
                   rowsNumber(t, "IdParentDoc") > 0;
        r.Moved = rowsNumber(t, "KolInvoiceOut") > 0 || rowsNumber(t, "KolBack") > 0;
        rows.push_back(r);
    }
    const std::vector<TUnionGroup> groups = UnionRowGroups(rows);
    TShopTempKart* temp = Move.WriteToTempKart ? &Document->Shop().Service<TShopTempKart>() : nullptr;
    const int idDoc = DocState == dsEdit && datMain.dataSet() ? qx::db::intOf(*datMain.dataSet(), "Id") : 0;
    const int idSection =
        datMain.dataSet() ? qx::db::intOf(*datMain.dataSet(), Move.TypeMove == "+" ? "IdSpr1" : "IdSpr2") : 0;
    int folded = 0;
    try {
        for (const TUnionGroup& g : groups) {
            for (int id : g.Merged) {
                if (!t.locate("IdRow", qx::db::Value(id))) continue;
                const int idLabel = qx::db::intOf(t, "IdLabel");
                t.deleteRecord();
                if (temp && !temp->DeleteRow(idDoc, idLabel, id)) throw std::runtime_error(temp->LastError);
                DeletedRowIds.push_back(id);
                ++folded;
            }
            if (!t.locate("IdRow", qx::db::Value(g.IdRow))) continue;
            // The first row's part of the totals follows its new quantity.
            State.Totals.AddRow(t, TDocTotals::Recount, -1);
            t.edit();
            const double input = rowsNumber(t, "InputKolLarge") == 0 ? g.Kol : rowsNumber(t, "InputKol");
            t["kol"].setAsFloat(g.Kol);
            if (qx::db::Field* f = t.findField("InputKol")) f->setAsFloat(input);
            try {
                t.post();
            } catch (...) {
                if (rowsEditing(t)) t.cancel();
                State.Totals.AddRow(t, TDocTotals::Recount, 1);
                throw;
            }
            State.Totals.AddRow(t, TDocTotals::Recount, 1);
            if (temp && !temp->UpdateRow(idDoc, idSection, qx::db::intOf(t, "IdLabel"), g.IdRow,
                                         static_cast<int>(rowsNumber(t, "IdLabelByBatch")), g.Kol, 1))
                throw std::runtime_error(temp->LastError);
        }
    } catch (const std::exception& e) {
        if (rowsEditing(t)) t.cancel();
        ShowError(e.what());
    }
    t.first();
    RefreshSumma();
    showHeaderTexts();
    return folded;
}

bool TfrmDoc::deleteCurrentRow() {
    if (refused(DocRowCommandRefusal(DocRowCommand::Delete, rowCommandState()))) return false;
    if (!AskQuestion(caption(), "Удалить текущую запись ?")) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    try {
        if (rowsEditing(t)) t.cancel();
        const int idRow = qx::db::intOf(t, "IdRow");
        const int idLabel = qx::db::intOf(t, "IdLabel");
        // The cash devices are told first (the table's before-delete); a
        // refusal leaves the row and its reservation.
        t.deleteRecord();
        DeletedRowIds.push_back(idRow);
        if (Move.WriteToTempKart) {
            TShopTempKart& temp = Document->Shop().Service<TShopTempKart>();
            const int idDoc = DocState == dsEdit && datMain.dataSet() ? qx::db::intOf(*datMain.dataSet(), "Id") : 0;
            if (!temp.DeleteRow(idDoc, idLabel, idRow)) throw std::runtime_error(temp.LastError);
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
        showHeaderTexts();
        return false;
    }
    showHeaderTexts();
    return true;
}

void TfrmDoc::itemShowLastCena_PClick() {
    if (!itemShowLastCena_P->enabled()) return;
    pnlLastCena_P->setVisible(!pnlLastCena_P->visible());
    if (!pnlLastCena_P->visible() || !Document || !Document->LocalTable()) return;
    ShowLastPurchase();
}

void TfrmDoc::ShowLastPurchase() {
    if (!Document || !Document->LocalTable() || !Document->LocalTable()->active()) return;
    qx::db::LocalTable& t = *Document->LocalTable();
    const int idLabel = t.isEmpty() ? 0 : qx::db::intOf(t, "IdLabel");
    if (idLabel <= 0) {
        lblPost->setCaption("");
        lblLastCena_P->setCaption("");
        return;
    }
    TShop& shop = Document->Shop();
    const TSelectedRows suppliers =
        SelectRows(shop.DatabaseName(),
                   "SELECT CommonSpr.Name FROM LabelIn LEFT OUTER JOIN CommonSpr ON CommonSpr.Id = LabelIn.IdSpr "
                   "WHERE LabelIn.IdLabel = :IdLabel",
                   {{"IdLabel", qx::db::Value(idLabel)}});
    std::string names;
    for (size_t i = 0; i < suppliers.Rows.size() && i < 4; ++i)
        names += (i ? ";  " : "") + Trim(suppliers.Rows[i][0].asString());
    if (suppliers.Rows.size() > 4) names += "; ... ";
    if (lblPost->caption() != names) lblPost->setCaption(names);
    std::unique_ptr<TShopLabel> own;
    TShopLabel* goods = shop.ShopLabel;
    if (!goods) {
        own = std::make_unique<TShopLabel>(shop.DatabaseName());
        goods = own.get();
    }
    qx::db::DataSet& prices = goods->GetLabelCena(Move.IdShop, idLabel);
    const bool found = !prices.isEmpty();
    const double last = found ? rowsNumber(prices, "LASTCENA_P") : 0;
    const int currency = found ? static_cast<int>(rowsNumber(prices, "IdLastCurrency")) : 0;
    const int docCurrency = datMain.dataSet() ? qx::db::intOf(*datMain.dataSet(), "IdCurrency") : 0;
    TcsCurrency currencies(shop.DatabaseName());
    currencies.LoadMainCurrency();
    const auto base = [&](int id) { return id <= 0 || id == currencies.IdMainCurrency ? 0 : id; };
    const TLastPurchaseLine line = LastPurchaseLine(rowsNumber(t, "Cena"), last, currencies.GetCodeText(currency),
                                                    base(currency) == base(docCurrency));
    lblLastCena_P->setCaption(line.Text);
    qx::ui::Font font = lblLastCena_P->font();
    font.color = line.Red ? qx::ui::color::Red : qx::ui::color::WindowText;
    lblLastCena_P->setFont(font);
}
