#include "salary/windows/SalaryIOTableIn.h"

#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <exception>
#include <vector>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The icons of a base cell: an empty box and a check mark.
constexpr int kUnmarked = 0, kMarked = 1;

std::string key(int IdIOTableIn, int IdInOut) {
    return "C_" + std::to_string(IdIOTableIn) + "_" + std::to_string(IdInOut);
}

// The base and the kind of a key "C_<base>_<kind>"; false for another text.
bool parseKey(const std::string& Key, int& IdIOTableIn, int& IdInOut) {
    if (Key.rfind("C_", 0) != 0) return false;
    const size_t at = Key.find('_', 2);
    if (at == std::string::npos) return false;
    IdIOTableIn = StrToIntSafe(Key.substr(2, at - 2));
    IdInOut = StrToIntSafe(Key.substr(at + 1));
    return IdIOTableIn > 0 && IdInOut > 0;
}

} // namespace

TfrmIOTableIn::TfrmIOTableIn(Component* owner) : TFormKart(owner) {
    setName("frmIOTableIn");
    setCaption("Таблица входимостей Н/У");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(640, 440);
    if (MainShop) qIO.SetDatabaseName(MainShop->DatabaseName());
    datIO.setDataSet(&qIO);

    DBNavigator11 = add<TDBNavigator1>("DBNavigator11");
    DBNavigator11->setAlign(Align::Top);
    DBNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbPrint1) | NavBit(nbExit1) | NavBit(nbExcel1));
    DBNavigator11->SetDataSource(&datIO);
    DBNavigator11->OnBtnPrint = [this](Component*) { DBNavigator11BtnPrint(); };
    DBNavigator11->OnBtnExit = [this](Component*) { BtnCancel1->click(); };

    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setCaption("");
    BtnOk1 = buttons->add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(440, 8, 90, 26);
    // Only a written table closes the window.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(540, 8, 90, 26);
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    OkButton = BtnOk1;

    csStatusBar1 = add<TcsStatusBar>("csStatusBar1");
    csStatusBar1->setAlign(Align::Bottom);

    PopupMenu1 = make<TSprPopup>("PopupMenu1");
    itemSpace = PopupMenu1->add("Снять/ поставить галочку", textToShortCut("Space"), [this](Component*) {
        itemSpaceClick();
    });
    itemSpace->setName("itemSpace");
    itemSpaceRow = PopupMenu1->add("Снять/ поставить галочку на всю строку", textToShortCut("Ctrl+Space"),
                                   [this](Component*) { itemSpaceRowClick(); });
    itemSpaceRow->setName("itemSpaceRow");
    itemSpaceColumn = PopupMenu1->add("Снять/ поставить галочку на весь столбец", textToShortCut("Shift+Space"),
                                      [this](Component*) { itemSpaceColumnClick(); });
    itemSpaceColumn->setName("itemSpaceColumn");
    PopupMenu1->SetDBNavigator(DBNavigator11);
    csStatusBar1->SourcePopupMenu = PopupMenu1;

    grdIO = add<TBDBGrid>("grdIO");
    grdIO->setAlign(Align::Client);
    grdIO->setReadOnly(true);
    grdIO->setDataSource(&datIO);
    grdIO->setPopupMenu(PopupMenu1);
    grdIO->setImages(GridStatusImages());
    grdIO->OnGetIconIndex = [this](Component*, GridColumn& Column, int& Index) { grdIOGetIconIndex(Column, Index); };
    csStatusBar1->ShowShortcuts();
    OnShow = [this](Component*) { FormShow(); };
}

TfrmIOTableIn::~TfrmIOTableIn() {
    if (grdIO) grdIO->setDataSource(nullptr);
    if (DBNavigator11) DBNavigator11->SetDataSource(nullptr);
}

bool TfrmIOTableIn::isBaseColumn(const std::string& FieldName) { return UpperCaseRus(FieldName).rfind("C_", 0) == 0; }

void TfrmIOTableIn::FormShow() {
    grdIO->SetRunTimePropEditor(MainShop && MainShop->UseGridSetting);
    PopupMenu1->CheckItems();
    DrawColumn();
    ReadData();
    qIO.params().set("Type_IO", db::Value(TypeIO));
    qIO.open();
    csStatusBar1->ShowShortcuts();
    setActiveControl(grdIO);
}

void TfrmIOTableIn::DrawColumn() {
    if (qIO.active()) qIO.close();
    grdIO->clearColumns();
    grdIO->NotSortFieldNames.clear();
    for (const auto& [field, title, width] :
         {std::tuple{"Code", "Код", 50}, std::tuple{"Name", "Наименование", 250}}) {
        GridColumn* c = grdIO->addColumn(field, title, width);
        c->setTitleAlignment(Alignment::Center);
    }
    std::string sql = "select sl_inoutlist.Id, sl_inoutlist.Code, sl_inoutlist.NPosition, sl_inoutlist.Name, \n"
                      "\t\tsl_inoutlist.RecordColor, sl_inoutlist.RecordFont \n";
    if (MainShop) {
        const TSelectedRows bases =
            SelectRows(MainShop->DatabaseName(),
                       "select * from sl_IOTableInList where Status >= 0 and Type_IO = :Type_IO\norder by Code",
                       {{"Type_IO", db::Value(TypeIO)}});
        for (size_t i = 0; i < bases.Rows.size(); ++i) {
            const std::string field = "C_" + std::to_string(int(bases.Field(i, "Id").asInt64()));
            const db::Value name = bases.Field(i, "Name");
            // Wide enough for the longest word of the base's name.
            GridColumn* c = grdIO->addColumn(field, name.isNull() ? std::string() : Trim(name.asString()), 75);
            c->setAlignment(Alignment::Center);
            c->setTitleAlignment(Alignment::Center);
            grdIO->NotSortFieldNames.push_back(field);
            sql += "\t, 0 as " + field + "\n";
        }
    }
    sql += "from sl_inoutlist\n"
           "where sl_inoutlist.Type_IO = :Type_IO and sl_inoutlist.Status >= 0\n"
           "order by sl_inoutlist.Name";
    qIO.SetSqlText(sql);
    if (grdIO->columnCount() > 2) grdIO->setFocusedColumn(2);
}

void TfrmIOTableIn::ReadData() {
    Marks.clear();
    read_.clear();
    if (!MainShop) return;
    const TSelectedRows rows = SelectRows(
        MainShop->DatabaseName(),
        "select sl_IOTableInContents.IdInOut, sl_IOTableInContents.IdIOTableIn \n"
        "from sl_IOTableInList \n"
        "\tleft outer join sl_IOTableInContents on sl_IOTableInContents.IdIOTableIn = sl_IOTableInList.Id\n"
        "\tleft outer join sl_InOutList on sl_InOutList.Id = sl_IOTableInContents.IdInOut\n"
        "where sl_IOTableInList.Type_IO = :Type_IO and sl_IOTableInList.Status >= 0 and sl_InOutList.Status >= 0",
        {{"Type_IO", db::Value(TypeIO)}});
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        Marks.insert(key(int(rows.Field(i, "IdIOTableIn").asInt64()), int(rows.Field(i, "IdInOut").asInt64())));
    read_ = Marks;
}

std::string TfrmIOTableIn::CellKey(const std::string& FieldName) const {
    const db::Field* id = qIO.active() && !qIO.isEmpty() ? qIO.findField("ID") : nullptr;
    if (!id || id->isNull()) return {};
    return UpperCaseRus(FieldName) + "_" + std::to_string(int(id->asInteger()));
}

void TfrmIOTableIn::grdIOGetIconIndex(GridColumn& Column, int& Index) {
    if (!isBaseColumn(Column.fieldName())) return;
    // The row drawn, which need not be the current one.
    int id = 0;
    const int row = grdIO->PaintingRow();
    if (row >= 0) {
        const int fi = qIO.fieldIndex("ID");
        const int d = grdIO->dataRow(row);
        const db::Value v = fi >= 0 && d >= 0 ? qIO.displayValue(d, fi) : db::Value::null();
        id = v.isNull() ? 0 : int(v.asInt64());
    } else if (const db::Field* f = qIO.findField("ID"); f && !f->isNull()) {
        id = int(f->asInteger());
    }
    Index = Marks.count(UpperCaseRus(Column.fieldName()) + "_" + std::to_string(id)) ? kMarked : kUnmarked;
}

void TfrmIOTableIn::setMark(const std::string& Key, bool On) {
    if (Key.empty()) return;
    if (On) Marks.insert(Key);
    else Marks.erase(Key);
}

void TfrmIOTableIn::itemSpaceClick() {
    GridColumn* c = grdIO->selectedColumn();
    if (!c || !isBaseColumn(c->fieldName()) || !qIO.active() || qIO.isEmpty()) return;
    const std::string k = CellKey(c->fieldName());
    setMark(k, !Marks.count(k));
    if (qIO.recNo() < qIO.recordCount()) qIO.next();
    grdIO->repaint();
}

void TfrmIOTableIn::itemSpaceRowClick() {
    if (!qIO.active() || qIO.isEmpty()) return;
    std::vector<std::string> fields;
    for (int i = 0; i < grdIO->columnCount(); ++i)
        if (isBaseColumn(grdIO->column(i)->fieldName())) fields.push_back(grdIO->column(i)->fieldName());
    if (fields.empty()) return;
    // Off the base columns the row's first base decides.
    GridColumn* c = grdIO->selectedColumn();
    const std::string decides = c && isBaseColumn(c->fieldName()) ? c->fieldName() : fields.front();
    const bool on = !Marks.count(CellKey(decides));
    for (const std::string& f : fields) setMark(CellKey(f), on);
    grdIO->repaint();
}

void TfrmIOTableIn::itemSpaceColumnClick() {
    GridColumn* c = grdIO->selectedColumn();
    if (!c || !isBaseColumn(c->fieldName()) || !qIO.active() || qIO.isEmpty()) return;
    const std::string field = c->fieldName();
    const bool on = !Marks.count(CellKey(field));
    qIO.disableControls();
    try {
        for (qIO.first(); !qIO.eof(); qIO.next()) setMark(CellKey(field), on);
        qIO.first();
    } catch (...) {
        qIO.enableControls();
        throw;
    }
    qIO.enableControls();
    grdIO->repaint();
}

void TfrmIOTableIn::DBNavigator11BtnPrint() { qx::report::PrintGrid(*grdIO, caption()); }

bool TfrmIOTableIn::WriteData() {
    if (!MainShop) return false;
    TShop& shop = *MainShop;
    // Only what changed on screen: the rows of closed kinds and bases, and
    // rows others added meanwhile, are not this window's to remove.
    std::vector<std::string> cleared, set;
    for (const std::string& k : read_)
        if (!Marks.count(k)) cleared.push_back(k);
    for (const std::string& k : Marks)
        if (!read_.count(k)) set.push_back(k);
    if (cleared.empty() && set.empty()) return true;
    try {
        OwnGlobalTransaction tx(shop.Connection());
        for (const std::string& k : cleared) {
            int base = 0, kind = 0;
            if (!parseKey(k, base, kind)) continue;
            ExecStatement(shop.DatabaseName(),
                          "delete from sl_IOTableInContents where IdIOTableIn = :IdIOTableIn and IdInOut = :IdInOut",
                          {{"IdIOTableIn", db::Value(base)}, {"IdInOut", db::Value(kind)}});
        }
        for (const std::string& k : set) {
            int base = 0, kind = 0;
            if (!parseKey(k, base, kind)) continue;
            const TSqlParamValues pair{{"IdIOTableIn", db::Value(base)}, {"IdInOut", db::Value(kind)}};
            // Someone else may have set the same mark since the window opened.
            if (SelectOneValue(shop.DatabaseName(),
                               "select count(*) from sl_IOTableInContents where IdIOTableIn = :IdIOTableIn and "
                               "IdInOut = :IdInOut",
                               pair)
                    .asInt64() > 0)
                continue;
            const int id = shop.idGenerator().NextId("sl_IOTableInContents");
            ExecStatement(shop.DatabaseName(),
                          "insert into sl_IOTableInContents (Id, IdIOTableIn, IdInOut, Status) "
                          "values (:Id, :IdIOTableIn, :IdInOut, 0)",
                          {{"Id", db::Value(id)}, {"IdIOTableIn", db::Value(base)}, {"IdInOut", db::Value(kind)}});
        }
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при сохранении таблицы входимостей\r") + e.what());
        return false;
    }
    read_ = Marks;
    return true;
}

void TfrmIOTableIn::BtnOk1Click() {
    if (WriteData()) setModalResult(mr::Ok);
}
