/*
 * Lets the user pick one of the rows files left in the temporary folder and look into it before
 * its rows are loaded. The folder is read into Files, which is sorted in place and then shown, so
 * an index in the list is also an index in Files. Selecting an entry opens that table for the grid
 * and fills in the row count and sum. The dialog restores nothing itself: it closes with Ok, and
 * the caller then asks for the chosen table and the storage-cell option.
 */
#include "documents/forms/DocRepairLocal.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Shop.h"

#include <algorithm>

using namespace qx::ui;

// OwnTable is kept in upper case because ReadFiles compares table names in that form.
TfrmDocRepairLocal::TfrmDocRepairLocal(TShop& Shop, int IdUser, std::string OwnTable, Component* owner)
    : TFormKart(owner), shop_(Shop), idUser_(IdUser), ownTable_(UpperCaseRus(OwnTable)) {
    setName("frmDocRepairLocal");
    setCaption("Восстановление документа с локального диска. Каталог: " + Shop.TempDir);
    setHelpContext(*this, 7);
    setClientSize(900, 480);
    const char* heads[] = {"Имя", "Размер", "Тип", "Изменен"};
    // The type column has width 0 and its button is hidden, but it keeps its place so that a
    // button's index still equals the sort column number. The buttons start at 4, 184, 274 and
    // 274.
    const int widths[] = {180, 90, 0, 120};
    int x = 4;
    for (int i = 0; i < 4; ++i) {
        btnColumns[i] = add<Button>(std::string("btnColumn") + std::to_string(i));
        btnColumns[i]->setCaption(heads[i]);
        btnColumns[i]->setBounds(x, 4, widths[i], 22);
        btnColumns[i]->setVisible(widths[i] > 0);
        // The index is captured by value, as the loop variable is gone when the click comes.
        btnColumns[i]->OnClick = [this, i](Component*) { SetSortColumn(i); };
        x += widths[i];
    }
    FileList = add<ListBox>("FileList");
    FileList->setBounds(4, 28, 400, 380);
    FileList->OnClick = [this](Component*) { FileListSelectItem(FileList->itemIndex()); };
    grdDefinespr = add<DataGrid>("grdDefinespr");
    grdDefinespr->setBounds(410, 4, 486, 380);
    grdDefinespr->setReadOnly(true);
    grdDefinespr->setDataSource(&datDocLocal_);
    Label1 = add<Label>("Label1");
    Label1->setCaption("Строк");
    Label1->setBounds(410, 390, 50, 16);
    lblCountRow = add<Label>("lblCountRow");
    lblCountRow->setBounds(464, 390, 80, 16);
    lblSum = add<Label>("lblSum");
    lblSum->setBounds(780, 390, 110, 16);
    chbIsKartByCell = add<CheckBox>("chbIsKartByCell");
    chbIsKartByCell->setCaption("Загрузить информацию о местах хранения");
    chbIsKartByCell->setBounds(4, 414, 320, 20);
    chbIsKartByCell->setVisible(Shop.UseKartByCell);
    SpeedButton1 = add<Button>("SpeedButton1");
    SpeedButton1->setCaption("Загрузить документ");
    SpeedButton1->setBounds(600, 440, 160, 28);
    // Ok can be given with no file chosen; ChosenTable is then empty, and the caller has to expect
    // that.
    SpeedButton1->setModalResult(mr::Ok);
    SpeedButton2 = add<Button>("SpeedButton2");
    SpeedButton2->setCaption("Выход");
    SpeedButton2->setBounds(770, 440, 120, 28);
    SpeedButton2->setModalResult(mr::Cancel);
    SpeedButton2->setCancel(true);
    ppp = make<PopupMenu>("ppp");
    itemMakeDoc = ppp->add("Загрузить документ", 0, [this](Component*) { setModalResult(mr::Ok); });
    itemMakeDoc->setName("itemMakeDoc");
    itemExit = ppp->add("Выход", 0, [this](Component*) { setModalResult(mr::Cancel); });
    itemExit->setName("itemExit");
    setPopupMenu(ppp);
    local_ = &LocalDatabaseOfFolder(Shop.TempDir, ownLocal_);
    // The table works on the database taken above. ownLocal_ is declared before it in the class,
    // so on destruction the table goes first.
    tblDocLocal_ = std::make_unique<qx::db::LocalTable>(*local_);
    datDocLocal_.setDataSet(tblDocLocal_.get());
    // Comes last because it fills FileList and so needs the controls to exist.
    ReadFiles();
}

TfrmDocRepairLocal::~TfrmDocRepairLocal() {
    // The grid's source is detached before the table closes, in the same order as when another
    // file is selected.
    datDocLocal_.setDataSet(nullptr);
    if (tblDocLocal_) tblDocLocal_->close();
}

void TfrmDocRepairLocal::ReadFiles() {
    Files = ListUsersDocRowsFiles(shop_.TempDir, idUser_);
    std::erase_if(Files, [this](const TDocLocalFile& f) { return UpperCaseRus(f.TableName()) == ownTable_; });
    showList();
}

// Sorts Files itself and not a copy, which keeps list positions and Files in step. Files that
// compare equal keep their previous order.
void TfrmDocRepairLocal::showList() {
    std::stable_sort(Files.begin(), Files.end(), [this](const TDocLocalFile& a, const TDocLocalFile& b) {
        return CompareDocLocalFiles(a, b, SortColumn, SortDirection) < 0;
    });
    std::vector<std::string> items;
    for (const TDocLocalFile& f : Files)
        items.push_back(f.Name + "    " + f.SizeText + "    " + FormatDateTime("dd.mm.yyyy hh:nn:ss", f.Modified));
    FileList->setItems(std::move(items));
}

// A new column starts in ascending order; the same column again turns the order round.
void TfrmDocRepairLocal::SetSortColumn(int Column) {
    // The choice is remembered by table name because sorting moves the entries: when three files
    // are turned round, the one at 0 ends up at 2.
    const std::string chosen = ChosenTable();
    if (Column == SortColumn) SortDirection = -SortDirection;
    else {
        SortColumn = Column;
        SortDirection = 1;
    }
    showList();
    // The chosen file stays chosen.
    chosen_ = -1;
    for (size_t i = 0; i < Files.size(); ++i)
        if (Files[i].TableName() == chosen) chosen_ = int(i);
    FileList->setItemIndex(chosen_);
}

// Clears the previous preview before anything else, so an index outside the list leaves an empty
// grid, blank totals and no choice.
void TfrmDocRepairLocal::FileListSelectItem(int Index) {
    chosen_ = -1;
    datDocLocal_.setDataSet(nullptr);
    tblDocLocal_->close();
    grdDefinespr->clearColumns();
    lblCountRow->setCaption("");
    lblSum->setCaption("");
    if (Index < 0 || Index >= int(Files.size())) return;
    // Set before the file is opened, so the choice holds even if opening fails.
    chosen_ = Index;
    const std::string table = Files[size_t(Index)].TableName();
    try {
        tblDocLocal_->setTableName(table);
        tblDocLocal_->open();
        datDocLocal_.setDataSet(tblDocLocal_.get());
        grdDefinespr->addColumn("CODE", "Код", 80);
        grdDefinespr->addColumn("Name", "Наименование", 200);
        grdDefinespr->addColumn("Kol", "Количество", 70);
        grdDefinespr->addColumn("Cena", "Цена", 70);
        grdDefinespr->addColumn("Summa", "Сумма", 80);
        // The count and sum come from a separate pass over the file, not from the grid's table.
        const TDocLocalPreview p = PreviewDocRowsFile(*local_, table);
        lblCountRow->setCaption(std::to_string(p.Count));
        lblSum->setCaption(FormatMoneyOrEmpty(p.Summa));
    } catch (const std::exception&) {
        // A file of another layout shows an empty grid; the choice stays,
        // and taking it restores nothing.
        tblDocLocal_->close();
    }
}

std::string TfrmDocRepairLocal::ChosenTable() const {
    // The range is checked against the present Files, so an index past the end gives an empty name
    // and no invalid access.
    return chosen_ >= 0 && chosen_ < int(Files.size()) ? Files[size_t(chosen_)].TableName() : std::string();
}

// Visibility counts as well: in a shop that does not use storage cells the box is hidden and the
// answer is false.
bool TfrmDocRepairLocal::WithCells() const { return chbIsKartByCell->visible() && chbIsKartByCell->checked(); }
