/*
 * Spreads the quantities of a document's goods rows over batch cards, in memory first and in the
 * database only on OK. When the window is shown it loads the stored distribution and the document
 * rows into Distribution; the menu commands change that object and then redraw the batch list,
 * whose calculated column reads the quantities back from it. WriteDocByBatch replaces the stored
 * rows in one transaction. Pairs and RowTotals have to change together, since the free quantity of
 * a row is computed from its running total. The batch list follows the goods list by being
 * reopened on each scroll.
 */
#include "stock/AssignDocByBatch.h"

#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/FieldText.h"
#include "ui/base/CardButtons.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/csStatusBar.h"
#include "goods/ShopLabel.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

#include <cmath>

using namespace qx::ui;

namespace {

// Quantities are doubles, and sums of them miss by tiny amounts: 0.1 + 0.2 - 0.3 is not exactly 0.
// Anything up to this size counts as nothing left or nothing distributed.
constexpr double kAssignEpsilon = 0.0000001;

double assignRound(double V, int Decimals) {
    const double f = std::pow(10.0, std::max(0, Decimals));
    return std::round(V * f) / f;
}

} // namespace

// ---------------------------------------------------------------------------
// The distribution

const TAssignDocByBatch::TRow* TAssignDocByBatch::Row(int IdRow) const {
    // The pointer leads into Rows and is good only until that vector changes. Callers have to test
    // for null, which also answers the 0 that CurrentRow() gives for an empty list when no row has
    // that Id.
    for (const TRow& r : Rows)
        if (r.Id == IdRow) return &r;
    return nullptr;
}

double TAssignDocByBatch::Pair(int IdRow, int Card) const {
    // Looked up with find, not with the index operator, so that drawing the list does not fill the
    // map with empty pairs. A missing pair simply means 0.
    const auto it = Pairs.find({IdRow, Card});
    return it == Pairs.end() ? 0.0 : it->second;
}

double TAssignDocByBatch::Total(int IdRow) const {
    // The total is kept beside the pairs, not summed up on each call, so a method that changes a
    // pair must change the row's total as well.
    const auto it = RowTotals.find(IdRow);
    return it == RowTotals.end() ? 0.0 : it->second;
}

double TAssignDocByBatch::Rest(int IdRow) const {
    const TRow* r = Row(IdRow);
    // An unknown row has no rest, which makes Space() leave it alone. The result can be negative:
    // a row of 5 with 7 stored for it gives -2, as Load() does not compare with the row.
    return r ? r->Kol - Total(IdRow) : 0.0;
}

void TAssignDocByBatch::Load(int IdRow, int Card, int IdLabel, double Kol) {
    // Adds instead of assigning, so several stored rows of one pair are summed: 2 and 3 give 5.
    // Only ids are used here, so the stored distribution may be loaded before Rows is filled.
    Pairs[{IdRow, Card}] += Kol;
    RowTotals[IdRow] += Kol;
    CardLabel[Card] = IdLabel;
}

// Puts all that is still free in the row on one card, on top of what the card already has. With a
// row of 10, a total of 4 and 1 on this card, the rest is 6; the card ends with 7 and the total
// with 10.
void TAssignDocByBatch::Space(int IdRow, int Card, int IdLabel) {
    const double rest = Rest(IdRow);
    // This test also covers an unknown row, whose rest is 0, and so keeps the dereference of
    // Row(IdRow) below from meeting a null pointer.
    if (Card <= 0 || rest <= kAssignEpsilon) return;
    Pairs[{IdRow, Card}] += rest;
    // Taken from the row itself, not added up, so the total equals the quantity exactly and no
    // rounding remainder is left over.
    RowTotals[IdRow] = Row(IdRow)->Kol;
    CardLabel[Card] = IdLabel;
}

void TAssignDocByBatch::AutoDistribute(const std::map<int, int>& FirstCard,
                                       const std::function<void(int Done, int Count)>& Progress) {
    int done = 0;
    for (const TRow& r : Rows) {
        // The counter serves the report alone and advances only when a callback is given. With 25
        // rows it reports at 10 and at 20.
        if (Progress && ++done % 10 == 0) Progress(done, int(Rows.size()));
        // Goods without a card are skipped, whether they are missing from the map or stand there
        // with 0. Quantities entered earlier stay, because Space() hands out only the rest.
        const auto it = FirstCard.find(r.IdLabel);
        if (it != FirstCard.end() && it->second > 0) Space(r.Id, it->second, r.IdLabel);
    }
}

void TAssignDocByBatch::Clear(int IdRow) {
    // The pairs of the row are set to zero and not erased; Pair() then reads 0 and BatchRows()
    // leaves them out.
    for (auto& [pair, kol] : Pairs)
        if (pair.first == IdRow) kol = 0;
    RowTotals[IdRow] = 0;
}

std::optional<std::string> TAssignDocByBatch::EnterRefusal(int IdRow, int Card) const {
    // Entry is open when the card already has a quantity that could be lowered, or when the row
    // still has something free. An empty result means that entry is allowed.
    if (Pair(IdRow, Card) > kAssignEpsilon || Rest(IdRow) > kAssignEpsilon) return std::nullopt;
    return std::string("Нет свободного количества для ввода");
}

std::optional<std::string> TAssignDocByBatch::Enter(int IdRow, int Card, int IdLabel, double Value) {
    const TRow* r = Row(IdRow);
    // Without a row or a card there is nothing to enter and no message to show; the empty result
    // then does not mean that a quantity was stored.
    if (!r || Card <= 0) return std::nullopt;
    CardLabel[Card] = IdLabel;
    // Rounded before the check, so that the value compared with the limit is the very value
    // stored.
    const double v = assignRound(Value, r->Decimals);
    const double old = Pair(IdRow, Card);
    // The new value replaces the card's old one, so the old one must not count against the limit.
    // With a row of 10, a total of 8 and 3 on this card, the others hold 5: entering 5 is
    // accepted, 6 is refused with a message that names 5.
    const double others = Total(IdRow) - old;
    if (r->Kol - others - v < -kAssignEpsilon)
        return "Количество не может быть больше, чем " + qx::db::formatNumber("0.###", r->Kol - others);
    Pairs[{IdRow, Card}] = v;
    RowTotals[IdRow] = others + v;
    return std::nullopt;
}

std::vector<TShopKartByBatch::TDocByBatchRow> TAssignDocByBatch::BatchRows(int IdDoc, const TBatchKey& Key) const {
    std::vector<TShopKartByBatch::TDocByBatchRow> out;
    // The map is ordered by row and then by card, so the same distribution gives its records in
    // the same order each time.
    for (const auto& [pair, kol] : Pairs) {
        // Pairs that were cleared or entered as zero stay in the map but must not become records.
        if (kol <= kAssignEpsilon) continue;
        TShopKartByBatch::TDocByBatchRow b;
        b.IdDoc = IdDoc;
        b.IdRowDoc = pair.first;
        b.IdLabelByBatch = pair.second;
        const auto label = CardLabel.find(pair.second);
        b.IdLabel = label == CardLabel.end() ? 0 : label->second;
        b.Kol = kol;
        // The distribution itself knows no section or shop; they come from the key of this call,
        // so two keys give the same quantities twice, once under each.
        b.IdSection = Key.IdSection;
        b.IdShop = Key.IdShop;
        out.push_back(b);
    }
    return out;
}

// Returns true only after the commit. On false, ErrorText holds a message for the user and the
// distribution is unchanged, so the caller can try again.
bool WriteDocByBatch(TShopKartByBatch& Batches, int IdDoc, const std::vector<TBatchKey>& Keys,
                     const TAssignDocByBatch& Distribution, std::string& ErrorText) {
    ErrorText.clear();
    TqxSqlConnection& conn = ConnectionByName(Batches.DatabaseName);
    try {
        OwnGlobalTransaction tx(conn);
        // Runs one statement on the connection that holds the transaction and returns the number
        // of rows it touched, which the status check below relies on.
        auto exec = [&](const std::string& Sql, const TSqlParamValues& Params) {
            TcsExecSQLQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL(Sql);
            q.SetParams(Params);
            q.ExecSQL();
            return q.RowsAffected();
        };
        // The document stays a draft while its rows change.
        if (exec("UPDATE Main SET Status = Status WHERE Id = :Id AND Status = 0", {{"Id", qx::db::Value(IdDoc)}}) == 0) {
            // No row touched means that no document with this Id has status 0. The update writes
            // the status over itself: in Firebird this still makes a new record version, so
            // another transaction cannot change the document's status until this one ends.
            ErrorText = "Данный режим применим только к документам со статусом <Черновик>";
            return false;
        }
        // Each key is emptied before it is filled again, so pairs that were cleared in the window
        // vanish from the table. With no keys only the status is checked.
        for (const TBatchKey& key : Keys) {
            try {
                exec("DELETE FROM DocByBatch WHERE IdDoc = :IdDoc AND IdSection = :IdSection AND IdShop = :IdShop",
                     {{"IdDoc", qx::db::Value(IdDoc)},
                      {"IdSection", qx::db::Value(key.IdSection)},
                      {"IdShop", qx::db::Value(key.IdShop)}});
            } catch (const std::exception& e) {
                // Caught here to give a failed delete its own message; a failed insert reaches the
                // outer handler with the general one.
                ErrorText = std::string("Ошибка при удалении строк документа по партиям\r") + e.what();
                return false;
            }
            for (const TShopKartByBatch::TDocByBatchRow& b : Distribution.BatchRows(IdDoc, key)) {
                // RDB$DATABASE has exactly one row, so the query yields one number. Firebird
                // generators work outside transactions: numbers drawn before a rollback are not
                // given back, and gaps in the ids are normal.
                const TSelectedRows id = SelectRows(Batches.DatabaseName, "SELECT GEN_ID(DocByBatch, 1) AS Id FROM RDB$DATABASE");
                Batches.InsertDocByBatch(conn, qx::db::intOf(id.Field(0, "Id")), b);
            }
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = std::string("Ошибка при записи документа по партиям: ") + e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// The window

TfrmAssignDocByBatch::TfrmAssignDocByBatch(Component* owner) : TFormKart(owner) {
    setCaption("Распределение ТМЦ по партиям");
    setClientSize(800, 560);
    setWindowState(WindowState::Maximized);
    const TCardButtons buttons = AddCardButtons(*this, false);
    BtnOk1 = buttons.Ok;
    BtnCancel1 = buttons.Cancel;
    // The button must not close the window by itself, because writing can fail; BtnOk1Click() sets
    // the window's result once the write has succeeded.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    OkButton = BtnOk1;

    auto* toolbar = add<Panel>("pnlTools");
    toolbar->setAlign(Align::Top);
    toolbar->setHeight(32);
    toolbar->setBevelOuter(Bevel::None);
    // The navigator works on the list that has the focus; the card
    // commands only in the batch list.
    DBNavigator11 = toolbar->add<TDBNavigator1>("DBNavigator11");
    DBNavigator11->setLeft(4);
    DBNavigator11->setTop(3);
    DBNavigator11->ConfirmDelete = false;
    DBNavigator11->OnBtnInsert = [this](Component*) {
        // The new card belongs to the goods of the current document row, so the goods list has to
        // stand on the right row. redraw() then reopens the batch list to show the change.
        if (Batches && qBatch.active()) Batches->NewBatchCard(qBatch, intOf(qDoc, "IdLabel"));
        redraw();
    };
    DBNavigator11->OnBtnCopy = [this](Component*) {
        if (Batches && qBatch.active() && !qBatch.isEmpty()) Batches->CopyBatchCard(qBatch);
        redraw();
    };
    DBNavigator11->OnBtnEdit = [this](Component*) {
        if (Batches && qBatch.active() && !qBatch.isEmpty()) Batches->EditBatchCard(qBatch);
        redraw();
    };
    auto print = [this](bool Preview) {
        // The list is chosen at the moment of the click: the one that last had the focus, or the
        // goods list before any had it.
        DataGrid* grid = searchGrid_ ? searchGrid_ : grdDoc;
        const auto& hook = Preview ? GridPrintHooks().Preview : GridPrintHooks().Print;
        if (hook && grid) hook(*grid, caption());
    };
    DBNavigator11->OnBtnPrint = [print](Component*) { print(false); };
    DBNavigator11->OnBtnPreview = [print](Component*) { print(true); };
    const int left = DBNavigator11->left() + DBNavigator11->BarWidth();
    edtSearch = toolbar->add<Edit>("edtSearch");
    edtSearch->setBounds(left + 10, 4, 200, 24);
    edtSearch->setCharCase(CharCase::Upper);
    edtSearch->OnChange = [this](Component*) { edtSearchChange(); };

    qDoc.SetDatabaseName(MainConnectionName);
    qDoc.setReadOnly(true);
    // The outer joins keep document rows whose goods or category is missing; the rounding is then
    // 0 decimals.
    qDoc.SetSqlText("select Doc.Id, Doc.IdLabel, Label.Code, Label.FullName_Ind, Label.FullName,\n"
                    "  Label.BarCode, Doc.Kol, COALESCE(LabelCategory.KolRound, 0) AS KolRound\n"
                    "from Doc left outer join Label on Doc.IdLabel = Label.Id\n"
                    "  left outer join LabelCategory on LabelCategory.Id = Label.IdCategory\n"
                    "where Doc.IdDoc = :IdDoc\n"
                    "order by Label.FullName_Ind");
    dsDoc.setDataSet(&qDoc);
    qDoc.afterScroll = [this](qx::db::DataSet&) { DocAfterScroll(); };
    qBatch.SetDatabaseName(MainConnectionName);
    qBatch.setReadOnly(true);
    qBatch.SetSqlText("select * \nfrom LabelByBatch\nwhere LabelByBatch.IdLabel = :IdLabel\norder by LabelByBatch.Id");
    dsBatch.setDataSet(&qBatch);
    // The quantity is not a column of the batch table but comes from Distribution for the current
    // goods row and this card. The field is missing until DocAfterScroll() has added it, hence the
    // test for null.
    qBatch.onCalcFields = [this](qx::db::DataSet& d) {
        if (qx::db::Field* f = d.findField("Kol")) f->setValue(qx::db::Value(Distribution.Pair(CurrentRow(), intOf(d, "Id"))));
    };

    // The key hints of the list that has the focus.
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    grdDoc = add<TqxDBGrid>("grdDoc");
    grdDoc->setAlign(Align::Top);
    grdDoc->setHeight(260);
    grdDoc->SetReadOnly(true);
    grdDoc->setDataSource(&dsDoc);
    const TShopLabel* goods = MainShop ? MainShop->ShopLabel : nullptr;
    const bool barCodes = goods && goods->UseBarCode;
    for (const auto& [field, title, width] :
         {std::tuple{"Code", std::string("Код"), 70}, std::tuple{"BarCode", goods ? goods->BarCodeName : std::string(), 90},
          std::tuple{"FullName", std::string("Наименование"), 300}, std::tuple{"Kol", std::string("Кол-во"), 55}}) {
        // Without the shop's goods object barCodes is false as well, so the empty title made for
        // that case is not used.
        if (std::string_view(field) == "BarCode" && !barCodes) continue;
        TcsColumn* c = grdDoc->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
        c->setTitleAlignment(Alignment::Center);
    }
    grdBatch = add<TqxDBGrid>("grdBatch");
    grdBatch->setAlign(Align::Client);
    grdBatch->SetReadOnly(true);
    grdBatch->setDataSource(&dsBatch);
    pppDoc = make<PopupMenu>("pppDoc");
    itemDocCtrlSpace = pppDoc->add("Авто-распределение количества по партиям", makeShortCut(vk::Space, shift::Ctrl),
                                   [this](Component*) { itemDocCtrlSpaceClick(); });
    itemDocCtrlSpace->setName("itemDocCtrlSpace");
    pppBatch = make<PopupMenu>("pppBatch");
    itemBatchSpace = pppBatch->add("Распределить остаток ТМЦ по строке", makeShortCut(vk::Space, shift::None),
                                   [this](Component*) { itemBatchSpaceClick(); });
    itemBatchSpace->setName("itemBatchSpace");
    itemBatchCtrlDel = pppBatch->add("Очистить распределение ТМЦ по партиям", makeShortCut(vk::Delete, shift::Ctrl),
                                     [this](Component*) { itemBatchCtrlDelClick(); });
    itemBatchCtrlDel->setName("itemBatchCtrlDel");
    itemBatchEnter = pppBatch->add("Ввести количество по партии", makeShortCut(vk::Return, shift::None),
                                   [this](Component*) { itemBatchEnterClick(); });
    itemBatchEnter->setName("itemBatchEnter");
    grdDoc->setPopupMenu(pppDoc);
    grdBatch->setPopupMenu(pppBatch);
    // An arrow key in either list ends the incremental search.
    auto keys = [this](Component*, KeyCode& Key, ShiftState) {
        // Clearing the text moves neither list, since edtSearchChange() returns on empty text.
        if (Key == vk::Up || Key == vk::Down) edtSearch->setText("");
    };
    grdDoc->OnKeyDown = keys;
    grdBatch->OnKeyDown = keys;
    // Keeps three things in step with the focus: the list that search and printing use, the
    // buttons and source of the navigator, and the menu whose shortcuts the status bar shows.
    auto entered = [this](TqxDBGrid* Grid, PopupMenu* Menu) {
        searchGrid_ = Grid;
        navigateList(Grid);
        StatusBar->SourcePopupMenu = Menu;
        StatusBar->ShowShortcuts();
    };
    grdDoc->OnEnter = [this, entered](Component*) { entered(grdDoc, pppDoc); };
    grdBatch->OnEnter = [this, entered](Component*) { entered(grdBatch, pppBatch); };
    // Gives the navigator its buttons and source before any list has had the focus. It compares
    // with grdBatch, so both lists must exist by now.
    navigateList(grdDoc);
    grdDoc->OnExit = [this](Component*) { StatusBar->ClearPanels(); };
    grdBatch->OnExit = [this](Component*) { StatusBar->ClearPanels(); };
    OnShow = [this](Component*) { FormShow(); };
}

// The result 0 stands for no current row here, and for no current card in CurrentCard(); callers
// test for it or pass it on to lookups that find nothing.
int TfrmAssignDocByBatch::CurrentRow() const { return qDoc.active() && !qDoc.isEmpty() ? intOf(qDoc, "Id") : 0; }

int TfrmAssignDocByBatch::CurrentCard() const {
    return qBatch.active() && !qBatch.isEmpty() ? intOf(qBatch, "Id") : 0;
}

void TfrmAssignDocByBatch::FormShow() {
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Чтение строк документа");
    // Starts from an empty distribution because Load() adds to what is there; a second load on top
    // would double the quantities.
    Distribution = {};
    // The window shows the stored distribution of the first key, while on OK the result is written
    // for every key in Keys.
    const TBatchKey key = Keys.empty() ? TBatchKey{} : Keys.front();
    const TSelectedRows stored = SelectRows(
        MainConnectionName,
        "SELECT IdRowDoc, IdLabelByBatch, IdLabel, Kol FROM DocByBatch\n"
        "WHERE IdDoc = :IdDoc AND IdSection = :IdSection AND IdShop = :IdShop ORDER BY Id",
        {{"IdDoc", qx::db::Value(IdDoc)}, {"IdSection", qx::db::Value(key.IdSection)}, {"IdShop", qx::db::Value(key.IdShop)}});
    for (size_t i = 0; i < stored.Rows.size(); ++i)
        Distribution.Load(qx::db::intOf(stored.Field(i, "IdRowDoc")), qx::db::intOf(stored.Field(i, "IdLabelByBatch")),
                          qx::db::intOf(stored.Field(i, "IdLabel")), stored.Field(i, "Kol").asNumber());
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          "SELECT d.Id, d.IdLabel, d.Kol, COALESCE(c.KolRound, 0) AS KolRound FROM Doc d\n"
                                          "  LEFT OUTER JOIN Label g ON g.Id = d.IdLabel\n"
                                          "  LEFT OUTER JOIN LabelCategory c ON c.Id = g.IdCategory\n"
                                          "WHERE d.IdDoc = :IdDoc ORDER BY d.Id",
                                          {{"IdDoc", qx::db::Value(IdDoc)}});
    // KolRound of the goods category becomes the row's Decimals, to which Enter() rounds. The rows
    // are read apart from qDoc, so the distribution does not depend on the cursor of the list.
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        Distribution.Rows.push_back({qx::db::intOf(rows.Field(i, "Id")), qx::db::intOf(rows.Field(i, "IdLabel")),
                                     rows.Field(i, "Kol").asNumber(), qx::db::intOf(rows.Field(i, "KolRound"))});
    // The user-field columns of the document's batch lists, then the quantity.
    const TSelectedRows fields = SelectRows(
        MainConnectionName,
        "SELECT DISTINCT f.FieldName, f.FieldNote, f.Id FROM DefineSprFields f\n"
        "WHERE UPPER(f.TableName) = 'LABELBYBATCH' AND f.IdTypeSpr IN (SELECT c.IdBatchList FROM Doc d\n"
        "  JOIN Label g ON g.Id = d.IdLabel JOIN LabelCategory c ON c.Id = g.IdCategory WHERE d.IdDoc = :IdDoc)\n"
        "ORDER BY f.Id",
        {{"IdDoc", qx::db::Value(IdDoc)}});
    for (size_t i = 0; i < fields.Rows.size(); ++i) {
        TcsColumn* c = grdBatch->CreateColumn();
        c->SetFieldName(Trim(fields.Field(i, "FieldName").asString()));
        const std::string note = Trim(fields.Field(i, "FieldNote").asString());
        c->setTitle(note.empty() ? Trim(fields.Field(i, "FieldName").asString()) : note);
        c->setWidth(100);
        // The first user field is the one the incremental search uses in the batch list. With no
        // user fields it stays empty, and the search answers with a message.
        if (i == 0) batchSortField_ = Trim(fields.Field(i, "FieldName").asString());
    }
    // Added after the user fields so that it is the last column; itemBatchEnterClick() places its
    // input box over the last column.
    TcsColumn* kol = grdBatch->CreateColumn();
    kol->SetFieldName("Kol");
    kol->setTitle("Кол-во");
    kol->setWidth(55);
    qDoc.close();
    if (qx::db::Param* p = qDoc.ParamByName("IdDoc")) p->set(qx::db::Value(IdDoc));
    qDoc.open();
    DocAfterScroll();
    // Set directly as well as on entering the list, because the focus may not move here and the
    // search still needs a list.
    searchGrid_ = grdDoc;
    try {
        if (grdDoc->canFocus()) grdDoc->setFocus();
    } catch (const std::exception&) {
        // An unshown window keeps the focus where it is.
    }
}

void TfrmAssignDocByBatch::DocAfterScroll() {
    qBatch.close();
    // Done once: the query is opened for goods 0 just to learn the columns of the table, then
    // closed so that the calculated field can join them. On later calls Kol is found and the step
    // is skipped.
    if (!qBatch.findField("Kol") && qBatch.fieldDefs().empty()) {
        // The quantity distributed to the pair is a field of the list.
        if (qx::db::Param* p = qBatch.ParamByName("IdLabel")) p->set(qx::db::Value(0));
        qBatch.open();
        qBatch.close();
        qBatch.addCalculatedField("Kol", qx::db::FieldType::Float);
    }
    // With no current document row the parameter is set to 0, so the batches of the previous goods
    // do not stay in view.
    if (qx::db::Param* p = qBatch.ParamByName("IdLabel"))
        p->set(qx::db::Value(qDoc.active() && !qDoc.isEmpty() ? intOf(qDoc, "IdLabel") : 0));
    qBatch.open();
}

void TfrmAssignDocByBatch::redraw() {
    // The card has to be read first: reopening the list loses its position, and locate() brings it
    // back. The reopening is also what makes the calculated quantities fresh.
    const int card = CurrentCard();
    DocAfterScroll();
    if (card > 0) qBatch.locate("Id", qx::db::Value(card));
}

std::map<int, int> TfrmAssignDocByBatch::firstCards() {
    std::map<int, int> first;
    for (const TAssignDocByBatch::TRow& r : Distribution.Rows) {
        // Several rows of a document can hold the same goods; the database is asked once for each
        // of them.
        if (first.count(r.IdLabel)) continue;
        // The first card is the one with the lowest Id, the same order in which the batch list
        // shows them.
        first[r.IdLabel] = qx::db::intOf(SelectOneValue(MainConnectionName,
                                                        "SELECT FIRST 1 Id FROM LabelByBatch WHERE IdLabel = :IdLabel "
                                                        "ORDER BY Id",
                                                        {{"IdLabel", qx::db::Value(r.IdLabel)}}));
    }
    return first;
}

void TfrmAssignDocByBatch::itemBatchSpaceClick() {
    const int card = CurrentCard();
    if (card <= 0) return;
    Distribution.Space(CurrentRow(), card, intOf(qBatch, "IdLabel"));
    redraw();
}

void TfrmAssignDocByBatch::itemDocCtrlSpaceClick() {
    if (CurrentCard() <= 0) return;
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Авто-распределение количества по партиям");
    // The callback holds wait by reference, which is fine as AutoDistribute() uses it only during
    // the call.
    Distribution.AutoDistribute(firstCards(), [&wait](int Done, int Count) {
        wait->ShowMessage("Обработано записей: " + std::to_string(Done) + " из " + std::to_string(Count));
    });
    // The message is taken down before the lists move and are drawn again.
    wait.reset();
    qDoc.first();
    redraw();
}

void TfrmAssignDocByBatch::itemBatchCtrlDelClick() {
    Distribution.Clear(CurrentRow());
    redraw();
}

void TfrmAssignDocByBatch::itemBatchEnterClick() {
    const int card = CurrentCard();
    if (card <= 0) return;
    if (!qBatch.findField("Kol")) {
        ShowInfo("Не найдена колонка <Количество>");
        return;
    }
    // Asked before the input box opens, so the user does not type a number that could not be
    // accepted at all.
    if (auto refusal = Distribution.EnterRefusal(CurrentRow(), card)) {
        ShowInfo(*refusal);
        return;
    }
    const TAssignDocByBatch::TRow* row = Distribution.Row(CurrentRow());
    Watch<TNumberForm> number(make<TNumberForm>("NumberForm"));
    // The box takes as many decimals as the row's goods allow; for an unknown row it takes whole
    // numbers.
    number->Edit->SetDecimalCount(row ? row->Decimals : 0);
    number->Value = Distribution.Pair(CurrentRow(), card);
    // Over the current batch row, inside the list's right edge.
    const int col = std::max(0, grdBatch->columnCount() - 1);
    // recNo() counts from 1 and cellRect() from 0. The lower bounds keep the indices valid when
    // there is no record or column.
    const Rect cell = grdBatch->cellRect(std::max(0, qBatch.recNo() - 1), col);
    // The cell is measured from the list's corner, so the list's own position is added. In a list
    // 800 wide a cell at 750 is drawn back to 680.
    number->PopupForm->setLeft(std::max(0, grdBatch->left() + std::min(cell.left, grdBatch->width() - 120)));
    number->PopupForm->setTop(grdBatch->top() + cell.top);
    const bool ok = number->Execute() == mr::Ok;
    // The value is read before the form is freed.
    const double value = number->Value;
    number->free();
    if (ok) EnterQuantity(value);
}

void TfrmAssignDocByBatch::EnterQuantity(double Value) {
    const int card = CurrentCard();
    if (card <= 0) return;
    // The limit is checked here, after the input, because EnterRefusal() only says whether some
    // quantity can be entered, not which.
    if (auto refusal = Distribution.Enter(CurrentRow(), card, intOf(qBatch, "IdLabel"), Value)) {
        ShowInfo(*refusal);
        return;
    }
    redraw();
}

void TfrmAssignDocByBatch::BtnOk1Click() {
    if (!MayEdit) {
        ShowInfo("Нет права на изменение документа");
        return;
    }
    if (!Batches) return;
    std::string error;
    // All keys are written in one call and so in one transaction. The window closes only when that
    // call succeeds.
    if (!WriteDocByBatch(*Batches, IdDoc, Keys, Distribution, error)) {
        // Nothing was written; the distribution stays on the window.
        ShowInfo(error);
        return;
    }
    setModalResult(mr::Ok);
}

void TfrmAssignDocByBatch::navigateList(TqxDBGrid* Grid) {
    TButtonSet1 set = NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbRefresh1) |
                      NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExcel1);
    // Insert, copy and edit act on batch cards, so the goods list does not offer them.
    if (Grid == grdBatch) set |= NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbEdit1);
    DBNavigator11->SetVisibleButtons(set);
    DBNavigator11->SetDataSource(Grid == grdBatch ? &dsBatch : &dsDoc);
}

void TfrmAssignDocByBatch::edtSearchChange() {
    const bool batches = searchGrid_ == grdBatch;
    TcsQuery& q = batches ? qBatch : qDoc;
    const std::string sortField = batches ? batchSortField_ : std::string("FullName");
    const std::string text = edtSearch->text();
    // An empty text also comes from the arrow keys, which end the search; the list must then stay
    // where the user moved it.
    if (text.empty()) return;
    if (sortField.empty()) {
        ShowInfo("Поиск производится только по отсортированному полю");
        return;
    }
    // Partial matching finds a record by the beginning typed so far. Case must not count, because
    // the search box turns its input into capitals while the names may be in mixed case.
    qx::db::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    // After a hit in the goods list the batches of the found row are loaded; a hit in the batch
    // list needs no reload, which would lose the place just found.
    if (q.locate(sortField, qx::db::Value(text), options) && !batches) DocAfterScroll();
}
