/*
 * Lets the user edit one product's bill of materials on a temporary local copy. FormShow reads the
 * stored components through TShopCalculation into a local table; the grid commands and both cards
 * then change only that table, and Save writes it back as a whole. BtnOk1 doubles as the flag that
 * loading finished: EditRow, SpecInput and the question on closing look at it. The local table
 * lives from makeTable to closeTable, and datCalculation points to it only in between. The window
 * is reused for other products, so IdLabel has to be set before each showing.
 */
#include "costing/forms/LabelCalculation.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/FileUtils.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "costing/ShopCalculation.h"
#include "costing/forms/LabelCalculationRowKart.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/FrmDoc.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// A null column becomes empty text, so a goods item without, say, a bar code can be copied into
// the local table or a caption without a check at each call.
std::string specText(const db::Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

// What the save says when it stops, as the user reads it.
struct SaveStopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// Builds the controls and ties them to the methods below; no product data is read here, because
// IdLabel is not known until ShowLabelCalculation sets it.
TfrmLabelCalculation::TfrmLabelCalculation(Component* owner) : TFormKart(owner) {
    setName("frmLabelCalculation");
    setCaption("Спецификация на производство");
    setClientSize(820, 520);
    setPosition(FormPosition::ScreenCenter);
    setHelpContext(*this, 27);
    nav = add<TcsDbNavigator>("nav");
    nav->setBounds(4, 4, 400, 28);
    nav->SetVisibleButtons({dbnInsert, dbnEdit, dbnDelete, dbnRefresh, dbnPrint, dbnExit});
    // DeleteRow puts its own question to the user, so the navigator must not ask as well.
    nav->ConfirmDelete = false;
    nav->SetDataSource(&datCalculation);
    nav->OnBtnInsert = [this](Component*) { EditRow(true); };
    nav->OnBtnEdit = [this](Component*) { EditRow(false); };
    nav->OnBtnDelete = [this](Component*) { DeleteRow(); };
    nav->OnBtnRefresh = [this](Component*) { RefreshTable(); };
    nav->OnBtnPrint = [this](Component*) { PrintTable(); };
    nav->OnBtnExit = [this](Component*) { close(); };
    grd = add<TqxDBGrid>("grd");
    grd->setBounds(4, 36, 812, 360);
    grd->FieldIDName = "IDLABEL";
    grd->InitSetting();
    // Cells are not edited in place; a double click, the menu and the navigator go through
    // EditRow, which opens the component card.
    grd->SetReadOnly(true);
    grd->setDataSource(&datCalculation);
    grd->OnDblClick = [this](Component*) { EditRow(false); };
    ppp = make<PopupMenu>("ppp");
    itemKol = ppp->add("Ввести количество", makeShortCut(vk::Return, shift::None), [this](Component*) { EditRow(false); });
    itemKol->setName("itemKol");
    itemSpecInput = ppp->add("Ввод спецификации", makeShortCut(vk::Insert, shift::Ctrl), [this](Component*) { SpecInput(); });
    itemSpecInput->setName("itemSpecInput");
    itemSort = ppp->add("Сортировка", makeShortCut(vk::F3, shift::None), [this](Component*) { grd->ShowSortMenu(); });
    itemSort->setName("itemSort");
    grd->setPopupMenu(ppp);
    auto* costs = add<Label>("lblCosts");
    costs->setCaption("Статьи затрат");
    costs->setBounds(8, 404, 200, 16);
    lblDirectCosting = add<Label>("lblDirectCosting");
    lblDirectCosting->setCaption("Прямые затраты");
    lblDirectCosting->setBounds(8, 428, 130, 16);
    pnlDirectCosting = add<TShopCommonSprPanelCode>("pnlDirectCosting");
    pnlDirectCosting->setBounds(140, 424, 560, pnlDirectCosting->height());
    lblStandartCosting = add<Label>("lblStandartCosting");
    lblStandartCosting->setCaption("Косвенные затраты");
    lblStandartCosting->setBounds(8, 456, 130, 16);
    pnlStandartCosting = add<TShopCommonSprPanelCode>("pnlStandartCosting");
    pnlStandartCosting->setBounds(140, 452, 560, pnlStandartCosting->height());
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(620, 486, 90, 26);
    // The click itself gives no modal result. The handler sets mr::Ok only when Save returned
    // true, so a refused save leaves the window open with its rows.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) {
        if (Save()) setModalResult(mr::Ok);
    };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(720, 486, 90, 26);
    OkButton = BtnOk1;
    RowKart = make<TfrmLabelCalculationRowKart>("frmLabelCalculationRowKart");
    OnShow = [this](Component*) { FormShow(); };
    // Closes without a question when the rows are already saved (mr::Ok) or when loading did not
    // finish and BtnOk1 stayed disabled, as there is nothing to save then. Otherwise it asks,
    // whether or not a row was changed.
    OnCloseQuery = [this](Component*, bool& CanClose) {
        CanClose = true;
        if (modalResult() == mr::Ok || !BtnOk1->enabled()) return;
        const int answer = AnyDialog("Сохранение документа", "Сохранить изменения в документе ?",
                                     "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)");
        // Answers are numbered by button: 1 saves and closes, 2 closes and drops the changes, and
        // everything else keeps the window open. A failed Save also keeps it open so that the
        // input is not lost.
        if (answer == 1) {
            if (Save()) setModalResult(mr::Ok);
            else CanClose = false;
            return;
        }
        if (answer == 2) return;
        CanClose = false;
    };
    // After a successful Save the table is already gone and closeTable returns at once; when the
    // user leaves without saving, this is where the local copy is dropped.
    OnClose = [this](Component*, CloseAction&) {
        grd->SaveLayoutOfUser();
        closeTable();
    };
}

// The data source is detached and the table dropped in the body, while the members they refer to
// still exist.
TfrmLabelCalculation::~TfrmLabelCalculation() {
    datCalculation.setDataSet(nullptr);
    closeTable();
}

// Runs at each showing and loads the product anew. BtnOk1 is disabled first and enabled only at
// the end, so an early return or an exception leaves a window that can neither edit rows nor save
// a half-read bill of materials over the stored one.
void TfrmLabelCalculation::FormShow() {
    BtnOk1->setEnabled(false);
    wait_ = ShowWaitMessage("Чтение данных");
    // Takes the wait message off the screen on every way out, the early returns and exceptions
    // included.
    struct Hide {
        std::unique_ptr<TWaitMessage>& W;
        ~Hide() {
            if (W) W->HideMessage();
        }
    } hide{wait_};
    TShop* shop = Shop ? Shop : MainShop;
    if (!shop) return;
    TShopCalculation& calc = shop->Service<TShopCalculation>();
    const std::string dbName = shop->DatabaseName();
    const TSelectedRows product = SelectRows(
        dbName, "SELECT FullName, IdDirectCosting, IdStandartCosting FROM Label WHERE Id = :Id", {{"Id", db::Value(IdLabel)}});
    setCaption("Спецификация на производство: " + specText(product.First("FullName")));
    // With IdTypeOperCosting at 0 no costs object is set, so the labels and panels are hidden.
    // Save reads the visibility of the direct-costs panel to skip its checks of the article.
    const bool costs = calc.IdTypeOperCosting >= 1;
    for (Control* c : std::initializer_list<Control*>{lblDirectCosting, lblStandartCosting, pnlDirectCosting,
                                                      pnlStandartCosting})
        c->setVisible(costs);
    if (costs) {
        for (TShopCommonSprPanelCode* p : {pnlDirectCosting, pnlStandartCosting}) p->SetIdType(calc.IdTypeOperCosting);
        pnlDirectCosting->SetIdValue(db::intOf(product.First("IdDirectCosting")));
        pnlStandartCosting->SetIdValue(db::intOf(product.First("IdStandartCosting")));
    }
    wait_->ShowMessage("Создание временных таблиц");
    // makeTable has already told the user the reason.
    if (!makeTable()) return;
    wait_->ShowMessage("Чтение данных");
    TcsQuery& rows = calc.GetComposition(IdLabel);
    int count = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        // The counter is raised before the test, so the message changes at rows 10, 20 and so on;
        // a product with 9 components shows no count.
        if (++count % 10 == 0) wait_->ShowMessage("Чтение данных: " + std::to_string(count));
        const int component = db::intOf(rows, "IdLabel");
        // The composition gives only the id, quantity and section of a component; the texts for
        // the grid come from its goods card, with one query per component.
        const TSelectedRows goods = SelectRows(dbName, "SELECT Code, BarCode, FullName, Ed FROM Label WHERE Id = :Id",
                                               {{"Id", db::Value(component)}});
        table_->append();
        (*table_)["IdLabel"].setAsInteger(component);
        (*table_)["Code"].setAsString(specText(goods.First("Code")));
        (*table_)["BarCode"].setAsString(specText(goods.First("BarCode")));
        (*table_)["Name"].setAsString(specText(goods.First("FullName")));
        (*table_)["Ed"].setAsString(specText(goods.First("Ed")));
        (*table_)["Kol"].setAsFloat(db::floatOf(rows, "Kol"));
        (*table_)["IdSection"].setAsInteger(db::intOf(rows, "IdSection"));
        table_->post();
    }
    // The query is the service's cached one and not owned by the form, so it is closed as soon as
    // its rows are copied.
    rows.close();
    // Columns are rebuilt at each showing because the bar code column depends on a setting. The
    // user's layout is loaded after them, since it applies to columns that exist.
    grd->ClearColumns();
    const bool barCodes = shop->ShopLabel && shop->ShopLabel->UseBarCode;
    auto column = [&](const char* Field, const std::string& Title, int Width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Title);
        c->setWidth(Width);
        c->setTitleAlignment(Alignment::Center);
        return c;
    };
    column("Code", "Код", 90);
    if (barCodes) column("BarCode", shop->ShopLabel->BarCodeName, 120);
    column("Name", "Наименование", 400);
    column("Ed", "Ед. изм.", 60);
    column("Kol", "Кол-во", 80);
    grd->LoadLayoutOfUser();
    table_->first();
    BtnOk1->setEnabled(true);
    if (grd->canFocus()) setActiveControl(grd);
}

// Replaces the previous local table with a new empty one named by a time stamp. On false the user
// has seen an error, table_ is null and tableName_ is empty.
bool TfrmLabelCalculation::makeTable() {
    closeTable();
    TShop* shop = Shop ? Shop : MainShop;
    const std::string folder = shop ? shop->TempDir : std::string();
    db::LocalDatabase& local = LocalDatabaseOfFolder(folder, ownLocal_);
    tableName_ = "lc_" + NowFileStamp();
    if (!ClearLocalTableFile(local, tableName_)) {
        ShowError("Ошибка при удалении файла '" + folder + tableName_ + ".db'");
        tableName_.clear();
        return false;
    }
    // An exception here is only logged, and the check for the table below decides. If CREATE TABLE
    // fails there is no table and the method gives false; if just an index fails, the table is
    // there and the form works without that index.
    try {
        local.execSql("CREATE TABLE \"" + tableName_ +
                      "\" (IdLabel Integer, Code Char(15), BarCode Char(20), Name Char(200), Ed Char(5), "
                      "Kol Numeric (19, 5), IdSection Integer)");
        for (const char* field : {"IdLabel", "Code", "Name"})
            local.execSql("CREATE INDEX \"" + tableName_ + "_" + field + "\" ON \"" + tableName_ + "\" (" + field + ")");
        if (shop && shop->ShopLabel && shop->ShopLabel->UseBarCode)
            local.execSql("CREATE INDEX \"" + tableName_ + "_BarCode\" ON \"" + tableName_ + "\" (BarCode)");
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the local table of a bill of materials: ") + e.what());
    }
    if (!local.tableExists(tableName_)) {
        ShowError("Ошибка при создании файла '" + folder + tableName_ + ".db'");
        tableName_.clear();
        return false;
    }
    table_ = std::make_unique<db::LocalTable>(local, tableName_);
    table_->open();
    // Affects display only: the column keeps five decimals, so 1.23456 is shown as 1.235 but saved
    // in full. The format belongs to the field of the open table, so RefreshTable sets it again
    // after reopening.
    if (db::Field* f = table_->findField("Kol")) f->setDisplayFormat("0.###");
    datCalculation.setDataSet(table_.get());
    return true;
}

// Can be called repeatedly; without a table it does nothing. The grid's source is detached before
// the table goes, and the database reference is taken before reset(), because the file is cleared
// after the table object is destroyed.
void TfrmLabelCalculation::closeTable() {
    if (!table_) return;
    datCalculation.setDataSet(nullptr);
    db::LocalDatabase& local = table_->database();
    table_->close();
    table_.reset();
    if (!tableName_.empty()) ClearLocalTableFile(local, tableName_);
    tableName_.clear();
}

// Puts the local table into insert or edit state first and then lets the card fill that row; true
// means the card was closed with Ok. Editing is refused on an empty table or a row without a goods
// id.
bool TfrmLabelCalculation::EditRow(bool Insert) {
    if (!BtnOk1->enabled() || !table_ || !table_->active()) return false;
    if (Insert) {
        table_->append();
    } else {
        if (table_->isEmpty() || db::intOf(*table_, "IdLabel") < 1) return false;
        table_->edit();
    }
    // The goods item can be chosen only for a new row; for an existing one the card leaves it
    // fixed.
    RowKart->pnlLabel->setEnabled(Insert);
    bool ok = false;
    try {
        TShop* shop = Shop ? Shop : MainShop;
        RowKart->Shop = shop;
        RowKart->LocalDoc = table_.get();
        RowKart->Categories = shop ? shop->Service<TShopCalculation>().CategoriesList2 : std::string();
        ok = RowKart->showModal() == mr::Ok;
    } catch (...) {
        // Without the cancel, an exception from the card would leave the table in insert or edit
        // state with an unfinished row.
        if (table_->state() != db::DataSetState::Browse) table_->cancel();
        throw;
    }
    // A row the card did not post is no row.
    if (table_->state() != db::DataSetState::Browse) table_->cancel();
    return ok;
}

// Enters many components at once through the large goods card, limited to the categories of
// CategoriesList2. The card works directly on table_, so its changes reach the database only with
// Save.
void TfrmLabelCalculation::SpecInput() {
    if (!BtnOk1->enabled() || !table_) return;
    TShop* shop = Shop ? Shop : MainShop;
    if (!shop) return;
    const TShopCalculation& calc = shop->Service<TShopCalculation>();
    TLargeKartOpening o;
    o.Opener = TLargeKartOpener::ProductionRecipe;
    o.DocTable = table_.get();
    o.CategoryList = calc.CategoriesList2;
    o.CategoryWhere = DocGoodsCategoryWhere(calc.CategoriesList2);
    o.DateDoc = TDateTime::now().datePart();
    o.ShowSumma = false;
    o.DocFormVisible = visible();
    o.Caption = caption();
    // The quantity command edits the item's row (made for it when missing)
    // in the component card, with the item fixed.
    o.EditRow = [this](db::LocalTable&, TLargeKartTotals&) {
        RowKart->pnlLabel->setEnabled(false);
        TShop* s = Shop ? Shop : MainShop;
        RowKart->Shop = s;
        RowKart->LocalDoc = table_.get();
        RowKart->Categories = s ? s->Service<TShopCalculation>().CategoriesList2 : std::string();
        return RowKart->showModal() == mr::Ok;
    };
    // The card is a shared one, so the shop is set before each showing.
    TfrmDocLargeKart* card = SharedLargeKart(0);
    card->Shop = shop;
    try {
        card->ShowLargeKart(o);
    } catch (const std::exception& e) {
        // The error is shown and not passed on, so the reopening below also runs after a failure
        // and the grid shows whatever rows the card had already stored.
        ShowError(e.what());
    }
    RefreshTable();
    table_->first();
}

// Removes the row from the local copy; the stored component stays until Save rewrites the whole
// list.
void TfrmLabelCalculation::DeleteRow() {
    if (!table_ || !table_->active() || table_->isEmpty()) return;
    if (AskQuestion(caption(), "Удалить текущую запись ?")) table_->deleteRecord();
}

// Reopens the local table and does not read the product again, so rows entered but not yet saved
// are kept.
void TfrmLabelCalculation::RefreshTable() {
    if (!table_) return;
    table_->close();
    table_->open();
    if (db::Field* f = table_->findField("Kol")) f->setDisplayFormat("0.###");
}

void TfrmLabelCalculation::PrintTable() { qx::report::PrintGrid(*grd, caption()); }

// Gives true only after the commit, with the local table already closed. When it gives false for a
// problem with the input or a refused write, the table and its rows remain, and the user can
// correct them and press Ok again.
bool TfrmLabelCalculation::Save() {
    TShop* shop = Shop ? Shop : MainShop;
    if (!shop || !table_) return false;
    if (!wait_) wait_ = std::make_unique<TWaitMessage>();
    wait_->ShowMessage("Запись данных");
    struct Hide {
        std::unique_ptr<TWaitMessage>& W;
        ~Hide() {
            if (W) W->HideMessage();
        }
    } hide{wait_};
    TShopCalculation& calc = shop->Service<TShopCalculation>();
    const std::string dbName = shop->DatabaseName();
    const bool costs = pnlDirectCosting->visible();
    // A product without a direct-costs article gets one of its own name.
    if (calc.AutoMakeCosting && costs && pnlDirectCosting->IdValue() <= 0 &&
        Trim(pnlDirectCosting->CodeEdit()->text()).empty()) {
        try {
            const TSelectedRows product =
                SelectRows(dbName, "SELECT Code, FullName FROM Label WHERE Id = :Id", {{"Id", db::Value(IdLabel)}});
            // The kind of the new article is taken from the Type_oper row that IdTypeOperCosting
            // points to, as CommonSpr holds articles of different kinds told apart by Id_Type.
            const int kind = db::intOf(SelectOneValue(dbName, "SELECT Type_Spr FROM Type_oper WHERE Id = :Id",
                                               {{"Id", db::Value(calc.IdTypeOperCosting)}}));
            const int article = shop->idGenerator().NextId("CommonSpr");
            ExecStatement(dbName, "INSERT INTO CommonSpr (Id, Id_Type, Name, Code) VALUES (:Id, :Kind, :Name, :Code)",
                          {{"Id", db::Value(article)},
                           {"Kind", db::Value(kind)},
                           {"Name", db::Value(specText(product.First("FullName")))},
                           {"Code", db::Value(specText(product.First("Code")))}});
            if (shop->User)
                shop->User->WriteDocAction(0, article, 2, "CommonSpr", "Автоформирование статей затрат в производстве", 0);
            // The insert runs before the transaction below is opened. With the id now in the
            // panel, the UPDATE of Label stores it, and a repeated Save does not form a second
            // article.
            pnlDirectCosting->SetIdValue(article);
        } catch (const std::exception&) {
            // A failure here does not stop the save: the panel stays empty, so the user gets the
            // warning below and the components are still written.
            ReportError("TfrmLabelCalculation", "Save", "Ошибка при авто-формировании статей затрат", true);
        }
    }
    if (costs) {
        // Text typed without a chosen article stops the save, since there is no id to store for
        // it. An empty field only brings the warning.
        if (pnlDirectCosting->IdValue() <= 0 && !Trim(pnlDirectCosting->CodeEdit()->text()).empty()) {
            ShowError("Статья затрат должна быть выбрана из справочника");
            if (pnlDirectCosting->CodeEdit()->canFocus()) setActiveControl(pnlDirectCosting->CodeEdit());
            return false;
        }
        if (pnlDirectCosting->IdValue() <= 0)
            ShowWarning("Внимание !!! Для корректного формирования документов на списание материалов в производство нужно указать статью затрат ");
    }
    // Settles a row still being edited before the rows are counted and the cursor is moved through
    // them.
    table_->checkBrowseMode();
    // The articles and the whole bill of materials go together: a failure
    // keeps what was stored and the rows of the form.
    try {
        // Everything up to commit() belongs to this transaction; ClearComposition joins it, so the
        // old components are not lost when adding a new one fails.
        OwnGlobalTransaction tx(shop->Connection());
        if (calc.IdTypeOperCosting > 0) {
            try {
                ExecStatement(dbName,
                              "UPDATE Label SET IdDirectCosting = :Direct, IdStandartCosting = :Standart WHERE Id = :Id",
                              {{"Direct", db::Value(pnlDirectCosting->IdValue())},
                               {"Standart", db::Value(pnlStandartCosting->IdValue())},
                               {"Id", db::Value(IdLabel)}});
            } catch (const std::exception& e) {
                // The technical reason goes to the log, while the user sees the short text of
                // SaveStopped.
                LogSwallowedError(std::string("the costs articles of a product: ") + e.what());
                throw SaveStopped("Ошибка при обновлении карточки товара");
            }
        }
        // The stored list is cleared and written again, so changed and deleted rows need no
        // comparison. An empty local table therefore leaves the product with no components.
        if (!calc.ClearComposition(IdLabel)) throw SaveStopped("Ошибка при записи строк спецификации");
        const int total = table_->recordCount();
        int n = 0;
        for (table_->first(); !table_->eof(); table_->next(), ++n) {
            // Here n starts at 0, so with 25 rows the message shows 0, 10 and 20 of 25.
            if (n % 10 == 0) wait_->ShowMessage("Запись данных: " + std::to_string(n) + " из " + std::to_string(total));
            if (!calc.AddComponent(IdLabel, db::intOf(*table_, "IdLabel"), db::floatOf(*table_, "Kol"),
                                   db::intOf(*table_, "IdSection")))
                throw SaveStopped("Ошибка при записи строк спецификации");
        }
        tx.commit();
    } catch (const SaveStopped& e) {
        // The transaction object has left its scope by now, so it is not held open while the user
        // reads the message. The loop moved the cursor, hence the return to the first row.
        ShowError(e.what());
        table_->first();
        return false;
    }
    // Reached only after the commit. The caller then sets mr::Ok, which keeps the closing question
    // from appearing for a table that no longer exists.
    closeTable();
    return true;
}

// Shows the window modally for one product and returns its modal result; mr::Ok means that the
// bill of materials was saved.
int ShowLabelCalculation(int IdLabel) {
    // The one window, made on first use and kept.
    static Watch<TfrmLabelCalculation> form;
    if (!form) form = app().createForm<TfrmLabelCalculation>("frmLabelCalculation");
    // Set before showModal, because FormShow reads it to load the product.
    form->IdLabel = IdLabel;
    return form->showModal();
}
