/*
 * Keeps the quantities of goods by storage place, both as stock cards in KartByCell and as the
 * places of one document's rows. Document places are copied from DocByCell into a local table,
 * edited there, and written back by WriteDocCellTable, which can also add reserve rows for
 * outgoing places to TempKartByCell. One list window serves both jobs: once SetupLocalDoc has set
 * localRows_, its buttons work on the local table, otherwise on the KartByCell query. Small
 * dialogs ask for place and quantity, and their callers do the saving. UseCellReference replaces
 * the typed part, rack and cell with a choice from SprCells; it has to run before a dialog gets
 * its place and before the list gets its Setup.
 */
#include "stock/KartByCellForm.h"

#include "core/data/FileUtils.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/report/PreviewGrid.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/value/FieldText.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/EditCtrl.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <stdexcept>

using namespace qx::ui;

namespace {

// The columns of a list of storage places: compartment, rack, cell, quantity.
void addPlaceColumns(TqxDBGrid& grid, int width) {
    // The KOLTEK field name is also a key: SetupLocalDoc looks for the column bound to it and
    // binds that column to KOL.
    for (const auto& [field, title] : {std::pair{"IDPARTSECTION", "Номер отсека"}, std::pair{"IDSTELLAGE", "Стеллаж"},
                                       std::pair{"IDCELL", "Номер ячейки"}, std::pair{"KOLTEK", "Количество"}}) {
        TcsColumn* c = grid.CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
    }
}

// Returns the number of rows the statement touched. The card update and the card deletion depend
// on it to tell whether their one row was really hit.
int64_t execCellStatement(const char* Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

using qx::db::floatOf;
using qx::db::intOf;

} // namespace

// Each quantity is tested by itself, not their sum, so an opening 5 with a current -5 is refused
// as well. BtnDeleteClick asks this with the values on the screen before it puts its question.
std::optional<std::string> KartByCellDeleteRefusal(double Kol0, double KolTek) {
    if (Kol0 != 0 || KolTek != 0) return std::string("Нельзя удалять запись с ненулевыми остатками");
    return std::nullopt;
}

// An Id of 0 or less inserts a new card, any other updates the stored one; the card's Id comes
// back in both cases so that editCard can find the row again. Example of an update: stored opening
// 10 and current 7, new opening 12, gives current 7 - 10 + 12 = 9. An update that does not hit
// exactly one row throws.
int SaveKartByCellCard(int Id, int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell,
                       double Kol0) {
    TSqlParamValues p = {{"IdSection", qx::db::Value(IdSection)},     {"IdLabel", qx::db::Value(IdLabel)},
                         {"IdPartSection", qx::db::Value(IdPartSection)}, {"IdStellage", qx::db::Value(IdStellage)},
                         {"IdCell", qx::db::Value(IdCell)},           {"Kol0", qx::db::Value(Kol0)}};
    if (Id <= 0) {
        // The number is drawn before the insert because the caller needs it as the result.
        const int id = static_cast<int>(
            SelectOneValue(MainConnectionName, "SELECT GEN_ID(KartByCell, 1) FROM rdb$database", {}).asInt64());
        p.push_back({"Id", qx::db::Value(id)});
        // A new card has no movements yet, so its current quantity starts equal to the opening
        // one.
        execCellStatement("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, "
                          "KolTek) VALUES (:Id, :IdSection, :IdLabel, :IdPartSection, :IdStellage, :IdCell, :Kol0, :Kol0)",
                          p);
        return id;
    }
    // The section and the goods item are fixed when the card is created. The update has no
    // parameters for them, so the list is built anew with the names its statement uses.
    p = {{"Id", qx::db::Value(Id)},
         {"IdPartSection", qx::db::Value(IdPartSection)},
         {"IdStellage", qx::db::Value(IdStellage)},
         {"IdCell", qx::db::Value(IdCell)},
         {"Kol0", qx::db::Value(Kol0)}};
    // The current quantity follows the change of the opening one in the
    // statement itself, from the opening quantity stored: a post made
    // meanwhile is kept, and so is another workstation's change of the
    // opening quantity saved since this card was read. A card stored
    // before it had an opening quantity counts it as none.
    if (execCellStatement("UPDATE KartByCell SET IdPartSection = :IdPartSection, IdStellage = :IdStellage, "
                          "IdCell = :IdCell, KolTek = KolTek - COALESCE(Kol0, 0) + :Kol0, Kol0 = :Kol0 WHERE Id = :Id",
                          p) != 1)
        throw std::runtime_error("Карточка места хранения не найдена");
    return Id;
}

// ---- the places of a document's rows -------------------------------------------------------------

namespace {

// Puts a table name in double quotes for use in local SQL. An empty name or one holding a quote
// throws, because it would break out of the quoted identifier.
std::string quotedLocal(const std::string& Table) {
    // The names are made here, never typed; the quotes keep them one name.
    if (Table.empty() || Table.find('"') != std::string::npos)
        throw std::invalid_argument("Имя локальной таблицы <" + Table + "> не может стоять в запросе");
    return "\"" + Table + "\"";
}

// Shows up to three decimals, the scale of the local KOL column, and drops trailing zeros, so 12
// stays "12".
std::string kolText(double Kol) { return qx::db::formatNumber("0.###", Kol); }

} // namespace

// Makes a table under a fresh name and returns that name, which the caller must keep for loading,
// editing and writing back. If the time-stamped name is taken, _1, _2 and so on are tried until
// one is free.
std::string CreateDocCellTable(qx::db::LocalDatabase& Local) {
    const std::string stem = "dbc_" + NowFileStamp();
    std::string name = stem;
    for (int i = 1; Local.tableExists(name); ++i) name = stem + "_" + std::to_string(i);
    CreateDocCellTable(Local, name);
    return name;
}

// A table that already has this name is dropped with its rows, so the result is an empty table.
// The column names are the ones the load, the write and the window's row filter look up.
void CreateDocCellTable(qx::db::LocalDatabase& Local, const std::string& Name) {
    if (Local.tableExists(Name)) Local.dropTable(Name);
    Local.execSql("CREATE TABLE " + quotedLocal(Name) +
                  " (ID INTEGER, IDROWDOC INTEGER, IDLABEL INTEGER, IDPARTSection INTEGER, IDSTELLAGE INTEGER, "
                  "IDCELL INTEGER, KOL Numeric(10, 3), TypeMove Char(1) )");
}

// Adds the stored places to whatever the table already holds, so a clean start needs a newly
// created table. The document and section numbers are not copied; WriteDocCellTable gets them as
// arguments.
void LoadDocCellTable(qx::db::LocalDatabase& Local, const std::string& Table, int IdDoc) {
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT * FROM DocByCell WHERE IdDoc = :IdDoc ORDER BY Id", {{"IdDoc", qx::db::Value(IdDoc)}});
    TGenId ids;
    ids.DataBaseName = MainConnectionName;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        qx::db::Params p;
        // Rows get new numbers here instead of the stored ones. insertLocal draws from the same
        // DocByCell counter, so loaded and added rows do not share an ID and the window can find a
        // row by it.
        p.set("Id", qx::db::Value(ids.NextId("DocByCell")));
        // One name serves as both the source field and the statement parameter, so a field added
        // here has to be added to the INSERT below too.
        for (const char* name : {"IdRowDoc", "IdLabel", "TypeMove", "IdPartSection", "IdStellage", "IdCell", "Kol"})
            p.set(name, rows.Field(i, name));
        Local.execSql("INSERT INTO " + quotedLocal(Table) +
                          " (Id, IdRowDoc, IdLabel, TypeMove, IdPartSection, IdStellage, IdCell, Kol) VALUES "
                          "(:Id, :IdRowDoc, :IdLabel, :TypeMove, :IdPartSection, :IdStellage, :IdCell, :Kol)",
                      p);
    }
}

// Replaces all places of the document on the server with those of the local table. KolByRow maps a
// document row's number to its quantity and decides which places survive and how large they may
// be. Outgoing places also go to TempKartByCell when WriteToTempKart is set.
void WriteDocCellTable(qx::db::LocalDatabase& Local, const std::string& Table, int IdDoc, int SectionIn,
                       int SectionOut, int DocSection, const std::map<int, double>& KolByRow, bool WriteToTempKart) {
    // The old places go first: new ones beside them would count twice.
    execCellStatement("DELETE FROM DocByCell WHERE IdDoc = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
    // The reserve is cleared whatever WriteToTempKart says, so writing with the flag off removes
    // reserve rows left by an earlier write.
    execCellStatement("DELETE FROM TempKartByCell WHERE IdDoc = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
    // With no table name, or a table that does not exist, the call ends here and the document is
    // left without places.
    if (Table.empty() || !Local.tableExists(Table)) return;
    // The rows are read into memory first, so the local table is closed again before the server
    // statements start. The order of the values here is what the indexes p[0] to p[6] below rely
    // on.
    std::vector<std::vector<qx::db::Value>> places;
    {
        qx::db::LocalTable t(Local, Table);
        t.open();
        for (t.first(); !t.eof(); t.next())
            places.push_back({t["IdRowDoc"].value(), t["IdLabel"].value(), t["TypeMove"].value(),
                              t["IdPartSection"].value(), t["IdStellage"].value(), t["IdCell"].value(),
                              t["Kol"].value()});
        t.close();
    }
    TGenId ids;
    ids.DataBaseName = MainConnectionName;
    for (const auto& p : places) {
        const int idRow = p[0].isNull() ? 0 : static_cast<int>(p[0].asInt64());
        const auto row = KolByRow.find(idRow);
        // A place whose document row is not in the map is not written, for example when the row
        // has been removed from the document. A null row number is looked up as 0.
        if (row == KolByRow.end()) continue;
        const double placeKol = p[6].isNull() ? 0.0 : p[6].asNumber();
        // A single place never gets more than its row: 7 in a place of a row of 5 is written as 5,
        // while 3 stays 3. Each place is compared on its own; the sum over a row's places is what
        // DocCellsCloseRefusal looks at.
        const double kol = row->second >= placeKol ? placeKol : row->second;
        // Trimmed because the sign is compared as a whole string below. A null type becomes an
        // empty string, which counts as neither "+" nor "-".
        const std::string typeMove = p[2].isNull() ? std::string() : Trim(p[2].asString());
        const TSqlParamValues params = {{"IdDoc", qx::db::Value(IdDoc)},
                                        {"IdLabel", p[1]},
                                        {"IdRowDoc", qx::db::Value(idRow)},
                                        {"IdPartSection", p[3]},
                                        {"IdStellage", p[4]},
                                        {"IdCell", p[5]},
                                        {"Kol", qx::db::Value(kol)}};
        // The common parameters are copied for each statement, because the two tables take
        // different extra columns: TempKartByCell gets no Id and no TypeMove.
        TSqlParamValues docByCell = params;
        docByCell.push_back({"Id", qx::db::Value(ids.NextId("DocByCell"))});
        // Incoming places belong to the receiving section; any other type, an empty one included,
        // goes to SectionOut.
        docByCell.push_back({"IdSection", qx::db::Value(typeMove == "+" ? SectionIn : SectionOut)});
        docByCell.push_back({"TypeMove", qx::db::Value(typeMove)});
        execCellStatement("INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, "
                          "IdStellage, IdCell, Kol) VALUES (:Id, :IdDoc, :IdSection, :TypeMove, :IdRowDoc, :IdLabel, "
                          ":IdPartSection, :IdStellage, :IdCell, :Kol)",
                          docByCell);
        // Only goods leaving a place are reserved. The reserve is recorded under DocSection, which
        // is a separate argument from SectionOut.
        if (WriteToTempKart && typeMove == "-") {
            TSqlParamValues reserve = params;
            reserve.push_back({"IdSection", qx::db::Value(DocSection)});
            execCellStatement("INSERT INTO TempKartByCell (IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, "
                              "IdStellage, IdCell, Kol) VALUES (:IdSection, :IdDoc, :IdLabel, :IdRowDoc, "
                              ":IdPartSection, :IdStellage, :IdCell, :Kol)",
                              reserve);
        }
    }
}

// Rows with no positive quantity are not checked. The margin of 0.0001 absorbs rounding in the sum
// of doubles: for a row of 10, a sum of 10.00005 passes, while 10.001, one step of the three
// decimals kept, is refused.
std::optional<std::string> DocCellsCloseRefusal(double SumByCells, double RowKol) {
    if (RowKol <= 0 || !(SumByCells > RowKol + 0.0001)) return std::nullopt;
    return "Количество по ячейкам " + kolText(SumByCells) + " больше чем количество ТМЦ по строке " + kolText(RowKol);
}

// Taking exactly what the cell holds gives no message. The text is a warning only: insertLocal
// shows it after the row has been posted.
std::optional<std::string> DocCellOverCardWarning(double Kol, double CardKolTek) {
    if (!(Kol > CardKolTek)) return std::nullopt;
    return "Введенное количество " + kolText(Kol) + " больше, чем текущий остаток в ячейке " + kolText(CardKolTek);
}

// ---- the place dialog ---------------------------------------------------------------------------

TfrmKartByCellDocIn::TfrmKartByCellDocIn(Component* owner) : TFormKart(owner) {
    setName("frmKartByCellDocIn");
    setCaption("Места хранения");
    setClientSize(260, 170);
    setPosition(FormPosition::ScreenCenter);
    // Creates a label and a number edit on one line. Place numbers are whole, hence no decimals;
    // the component names matter because UseCellReference finds two of the labels by name.
    auto number = [this](const char* name, const char* label, const char* caption, int top) {
        auto* l = add<Label>(label);
        l->setCaption(caption);
        l->setBounds(8, top + 4, 90, 16);
        auto* e = add<TEditNumber>(name);
        e->setBounds(110, top, 80, 24);
        e->SetDecimalCount(0);
        return e;
    };
    edtPartSection = number("edtPartSection", "lblPartSection", "Отсек", 10);
    edtStellage = number("edtStellage", "lblStellage", "Стеллаж", 40);
    edtCell = number("edtCell", "lblCell", "Ячейка", 70);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(60, 135, 90, 26);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(160, 135, 90, 26);
    OkButton = BtnOk1;
    // The handler holds one function, so the derived dialogs and UseCellReference replace this one
    // by assigning their own. Each of them has to set the help context and the focus itself.
    OnShow = [this](Component*) {
        setHelpContext(*this, 12);
        edtPartSection->setFocus();
    };
}

// With the cell reference in use the chosen cell alone names the place, so part and rack are
// reported as 0 and saved that way, whatever their hidden edits hold. Stellage follows the same
// rule.
int TfrmKartByCellDocIn::PartSection() const {
    return cellReference_ ? 0 : static_cast<int>(std::trunc(edtPartSection->valueOr0()));
}
int TfrmKartByCellDocIn::Stellage() const {
    return cellReference_ ? 0 : static_cast<int>(std::trunc(edtStellage->valueOr0()));
}
// With the reference in use, the result is the SprCells Id at the position chosen in the list, and
// 0 means nothing is chosen; the close check below depends on that 0.
int TfrmKartByCellDocIn::Cell() const {
    if (!cellReference_) return static_cast<int>(std::trunc(edtCell->valueOr0()));
    const int i = cmbCell->itemIndex();
    return i >= 0 && size_t(i) < CellIds.size() ? CellIds[size_t(i)] : 0;
}

// Call this after UseCellReference, which fills the list and clears the choice. A cell that is not
// in the list, such as one with a negative Status, leaves nothing chosen, and OK then asks for a
// cell.
void TfrmKartByCellDocIn::SetPlace(int Part, int Stellage, int Cell) {
    edtPartSection->setValue(Part);
    edtStellage->setValue(Stellage);
    edtCell->setValue(Cell);
    if (cellReference_) {
        const auto it = std::find(CellIds.begin(), CellIds.end(), Cell);
        cmbCell->setItemIndex(it == CellIds.end() ? -1 : int(it - CellIds.begin()));
    }
}

// Turns the dialog from three typed numbers into one list of cells. It may be called again: the
// combo box is created once, and its list is read anew each time. AnySection offers the cells of
// all sections.
void TfrmKartByCellDocIn::UseCellReference(int IdSection, bool AnySection) {
    cellReference_ = true;
    // These two labels are not kept in fields, so they are looked up by name. The cell label stays
    // visible and now stands beside the combo box.
    for (const char* name : {"lblPartSection", "lblStellage"})
        if (auto* c = dynamic_cast<Control*>(findComponent(name))) c->setVisible(false);
    edtPartSection->setVisible(false);
    edtStellage->setVisible(false);
    edtCell->setVisible(false);
    if (!cmbCell) {
        cmbCell = add<ComboBox>("cmbCell");
        cmbCell->setStyle(ComboBox::Style::DropDownList);
        cmbCell->setBounds(110, 70, 140, 24);
    }
    // A cell whose section is null or 0 belongs to no particular one and is offered in every
    // section. Cells with a negative Status are left out in both statements.
    const TSelectedRows cells =
        AnySection ? SelectRows(MainConnectionName, "SELECT Id, Code, Name FROM SprCells WHERE Status >= 0 ORDER BY Code")
                   : SelectRows(MainConnectionName,
                                "SELECT Id, Code, Name FROM SprCells WHERE Status >= 0 AND (IdSection = :IdSection OR "
                                "COALESCE(IdSection, 0) = 0) ORDER BY Code",
                                {{"IdSection", qx::db::Value(IdSection)}});
    // CellIds and the lines are filled in the same pass, so position i in the combo box matches
    // CellIds[i]. Sorting or filtering just one of them would make Cell() return the wrong Id.
    CellIds.clear();
    std::vector<std::string> lines;
    for (size_t i = 0; i < cells.Rows.size(); ++i) {
        CellIds.push_back(static_cast<int>(cells.Field(i, "ID").asInt64()));
        const qx::db::Value& code = cells.Field(i, "CODE");
        const qx::db::Value& name = cells.Field(i, "NAME");
        lines.push_back(Trim(code.isNull() ? std::string() : code.asString()) + " " +
                        Trim(name.isNull() ? std::string() : name.asString()));
    }
    cmbCell->setItems(lines);
    cmbCell->setItemIndex(-1);
    // The part edit it would focus is hidden now.
    const int help = dynamic_cast<TfrmKartByCellKart*>(this) ? 13 : 12;
    OnShow = [this, help](Component*) {
        setHelpContext(*this, help);
        // A place fixed by the caller leaves the focus where the card puts it.
        if (cmbCell->canFocus()) cmbCell->setFocus();
    };
    // A place of the reference is a chosen cell.
    OnCloseQuery = [this](Component*, bool& canClose) {
        // Only OK without a chosen cell is held back; Cancel closes the dialog in any case.
        if (modalResult() != mr::Ok || Cell() > 0) return;
        ShowInfo("Укажите ячейку");
        if (visible()) cmbCell->setFocus();
        canClose = false;
    };
}

// Adds the opening quantity to the place dialog, with a taller window and lower buttons to make
// room. The OnShow set here replaces the one of the base, and UseCellReference replaces it once
// more.
TfrmKartByCellKart::TfrmKartByCellKart(Component* owner) : TfrmKartByCellDocIn(owner) {
    setName("frmKartByCellKart");
    setClientSize(260, 200);
    lblKol = add<Label>("lblKol");
    lblKol->setCaption("Количество");
    lblKol->setBounds(8, 104, 90, 16);
    edtKol0 = add<TEditNumber>("edtKol0");
    edtKol0->setBounds(110, 100, 80, 24);
    edtKol0->SetDecimalCount(3);
    // The opening quantity may be negative; the place numbers may not.
    edtKol0->SetLetMinus(true);
    BtnOk1->setBounds(60, 165, 90, 26);
    BtnCancel1->setBounds(160, 165, 90, 26);
    OnShow = [this](Component*) {
        setHelpContext(*this, 13);
        edtPartSection->setFocus();
    };
}

// The place dialog for goods taken out in a document. Its quantity edit is not switched to accept
// a minus, unlike the opening quantity of a stock card: the direction is stored separately as
// TypeMove.
TfrmKartByCellDocOutKart::TfrmKartByCellDocOutKart(Component* owner) : TfrmKartByCellDocIn(owner) {
    setName("frmKartByCellDocOutKart");
    setClientSize(260, 200);
    lblKol = add<Label>("lblKol");
    lblKol->setCaption("Количество");
    lblKol->setBounds(8, 104, 90, 16);
    edtKol = add<TEditNumber>("edtKol");
    edtKol->setBounds(110, 100, 80, 24);
    edtKol->SetDecimalCount(3);
    BtnOk1->setBounds(60, 165, 90, 26);
    BtnCancel1->setBounds(160, 165, 90, 26);
    OnShow = [this](Component*) {
        setHelpContext(*this, 12);
        // A disabled edit cannot take the focus, so with a fixed place the user starts at the
        // quantity. SetPlaceEnabled therefore has to be called before the dialog is shown.
        if (edtPartSection->enabled()) edtPartSection->setFocus();
        else edtKol->setFocus();
    };
}

void TfrmKartByCellDocOutKart::SetPlaceEnabled(bool Enabled) {
    edtPartSection->setEnabled(Enabled);
    edtStellage->setEnabled(Enabled);
    edtCell->setEnabled(Enabled);
}

// A read-only list of the goods item's stock cards from which insertLocal takes a place. The
// constructor only prepares the query; no rows appear until Setup supplies the section and the
// goods item and opens it.
TfrmKartByCellInsertFromKart::TfrmKartByCellInsertFromKart(Component* owner) : Form(owner) {
    setName("frmKartByCellInsertFromKart");
    setCaption("Распределение товара на стеллажах");
    setClientSize(480, 320);
    setPosition(FormPosition::ScreenCenter);
    qKartByCell.SetDatabaseName(MainConnectionName);
    qKartByCell.setReadOnly(true);
    qKartByCell.SetSqlText("SELECT * \nFROM KartByCell\nWHERE IdLabel = :IdLabel AND IdSection = :IdSection\n"
                           "ORDER BY IdPartSection, IdStellage, IdCell");
    dsKartByCell.setDataSet(&qKartByCell);
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Top);
    buttons->setBounds(0, 0, 480, 34);
    auto button = [&](const char* name, const char* caption, int left) {
        auto* b = buttons->add<Button>(name);
        b->setCaption(caption);
        b->setBounds(left, 4, 110, 26);
        return b;
    };
    btnSelect = button("btnSelect", "Выбор ячейки", 4);
    btnSelect->OnClick = [this](Component*) { BtnSelectClick(); };
    btnRefresh = button("btnRefresh", "Обновить", 118);
    // Refreshing runs Setup again with the remembered numbers, so the list is read again from the
    // database.
    btnRefresh->OnClick = [this](Component*) { Setup(idSection_, idLabel_); };
    btnPrint = button("btnPrint", "Печать", 232);
    btnPrint->OnClick = [this](Component*) { qx::report::PrintGrid(*grdKartByCell, caption()); };
    btnExit = button("btnExit", "Выход", 346);
    btnExit->OnClick = [this](Component*) { close(); };
    grdKartByCell = add<TqxDBGrid>("grdKartByCell");
    grdKartByCell->setAlign(Align::Client);
    grdKartByCell->SetReadOnly(true);
    grdKartByCell->setDataSource(&dsKartByCell);
    addPlaceColumns(*grdKartByCell, 100);
    ppList = make<PopupMenu>("ppList");
    // A menu item clicks its button, so both go through the same handler. The item name swaps the
    // "btn" prefix for "item": btnSelect gives itemSelect.
    for (Button* b : {btnSelect, btnRefresh, btnPrint, btnExit})
        ppList->add(b->caption(), 0, [b](Component*) { b->click(); })->setName("item" + b->name().substr(3));
    grdKartByCell->setPopupMenu(ppList);
    grdKartByCell->OnDblClick = [this](Component*) { BtnSelectClick(); };
    grdKartByCell->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // Only a plain Enter selects. Key is set to 0 to mark it as handled; other keys keep their
        // normal effect in the grid.
        if (shift::keys(Shift) != shift::None || Key != vk::Return) return;
        BtnSelectClick();
        Key = 0;
    };
    OnShow = [this](Component*) { setHelpContext(*this, 11); };
}

// The query is closed before its parameters change, and opening it runs the statement with the new
// ones. Chosen is cleared so that an earlier selection is not taken for a new one.
void TfrmKartByCellInsertFromKart::Setup(int IdSection, int IdLabel) {
    idSection_ = IdSection;
    idLabel_ = IdLabel;
    Chosen = false;
    qKartByCell.close();
    if (qx::db::Param* p = qKartByCell.ParamByName("IdLabel")) p->set(qx::db::Value(IdLabel));
    if (qx::db::Param* p = qKartByCell.ParamByName("IdSection")) p->set(qx::db::Value(IdSection));
    qKartByCell.open();
}

// Copies the current row into public fields, so the caller can read the choice after the window
// has closed, and ends the dialog with OK. On an empty list nothing happens and the window stays
// open.
void TfrmKartByCellInsertFromKart::BtnSelectClick() {
    if (!qKartByCell.active() || qKartByCell.isEmpty()) return;
    Chosen = true;
    PartSection = intOf(qKartByCell, "IDPARTSECTION");
    Stellage = intOf(qKartByCell, "IDSTELLAGE");
    Cell = intOf(qKartByCell, "IDCELL");
    KolTek = floatOf(qKartByCell, "KOLTEK");
    setModalResult(mr::Ok);
}

// ---- the cells of a goods item ------------------------------------------------------------------

TfrmKartByCell::TfrmKartByCell(Component* owner) : Form(owner) {
    setName("frmKartByCell");
    setCaption("Распределение товара на стеллажах");
    setClientSize(620, 360);
    setPosition(FormPosition::ScreenCenter);
    qKartByCell.SetDatabaseName(MainConnectionName);
    qKartByCell.setReadOnly(true);
    qKartByCell.SetSqlText("SELECT * \nFROM KartByCell\nWHERE IdLabel = :IdLabel AND IdSection = :IdSection\n"
                           "ORDER BY IdPartSection, IdStellage, IdCell");
    dsKartByCell.setDataSet(&qKartByCell);

    pnlButtons = add<Panel>("pnlButtons");
    pnlButtons->setAlign(Align::Top);
    pnlButtons->setBounds(0, 0, 520, 34);
    int left = 4;
    // Places the buttons from left to right in order of the calls, 100 apart. After five of them
    // left is 504, where the exit button goes.
    auto button = [&](const char* name, const char* caption, void (TfrmKartByCell::*handler)()) {
        auto* b = pnlButtons->add<Button>(name);
        b->setCaption(caption);
        b->setBounds(left, 4, 96, 26);
        left += 100;
        b->OnClick = [this, handler](Component*) { (this->*handler)(); };
        return b;
    };
    btnInsert = button("btnInsert", "Добавить", &TfrmKartByCell::BtnInsertClick);
    btnEdit = button("btnEdit", "Изменить", &TfrmKartByCell::BtnEditClick);
    btnDelete = button("btnDelete", "Удалить", &TfrmKartByCell::BtnDeleteClick);
    btnRefresh = button("btnRefresh", "Обновить", &TfrmKartByCell::BtnRefreshClick);
    btnPrint = button("btnPrint", "Печать", &TfrmKartByCell::BtnPrintClick);
    btnExit = pnlButtons->add<Button>("btnExit");
    btnExit->setCaption("Выход");
    btnExit->setBounds(left, 4, 96, 26);
    btnExit->OnClick = [this](Component*) { close(); };

    grdKartByCell = add<TqxDBGrid>("grdKartByCell");
    grdKartByCell->setAlign(Align::Client);
    grdKartByCell->SetReadOnly(true);
    grdKartByCell->setDataSource(&dsKartByCell);
    addPlaceColumns(*grdKartByCell, 110);
    // The popup repeats the buttons; Ins and Del are its keys.
    ppList = make<PopupMenu>("ppList");
    // The pair with a null button stands for a separator line; a shortcut of 0 means the item has
    // no key.
    for (const auto& [b, key] : {std::pair{btnInsert, makeShortCut(vk::Insert, shift::None)},
                                 std::pair{btnEdit, ShortCut(0)},
                                 std::pair{btnDelete, makeShortCut(vk::Delete, shift::None)},
                                 std::pair{static_cast<Button*>(nullptr), ShortCut(0)},
                                 std::pair{btnRefresh, ShortCut(0)}, std::pair{btnPrint, ShortCut(0)},
                                 std::pair{btnExit, ShortCut(0)}}) {
        if (!b) {
            ppList->add("-");
            continue;
        }
        // Before C++20 a lambda cannot capture a structured binding, so the pointer gets a
        // variable of its own.
        Button* button = b;
        ppList->add(b->caption(), key, [button](Component*) { button->click(); })->setName("item" + b->name().substr(3));
    }
    grdKartByCell->setPopupMenu(ppList);
    // Ins, Del and Enter act only without modifier keys and are then marked as handled. Any other
    // key leaves by the inner return with Key unchanged, so moving about the grid still works.
    grdKartByCell->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (shift::keys(Shift) != shift::None) return;
        if (Key == vk::Insert) BtnInsertClick();
        else if (Key == vk::Delete) BtnDeleteClick();
        else if (Key == vk::Return) BtnEditClick();
        else return;
        Key = 0;
    };
    OnShow = [this](Component*) {
        setHelpContext(*this, 11);
        // The user's own layout of the list when the program keeps layouts.
        // Without one the statement keeps its order by part, rack and cell.
        grdKartByCell->LoadLayoutOfUser();
    };
}

void TfrmKartByCell::BtnPrintClick() { qx::report::PrintGrid(*grdKartByCell, caption()); }

// The layout is saved first, while the grid and its columns still exist. An exception leaving a
// destructor would end the program, hence the catch. The data source is then detached so that it
// no longer points at a dataset about to be destroyed.
TfrmKartByCell::~TfrmKartByCell() {
    try {
        grdKartByCell->SaveLayoutOfUser();
    } catch (...) {
        // A layout that cannot be stored is not worth an error on closing.
    }
    qKartByCell.close();
    dsKartByCell.setDataSet(nullptr);
    if (localRows_) localRows_->close();
}

// KolTek is the quantity proposed as the opening one for the first card. Whether there are cards
// can be known only after the refresh has opened the query, so firstCard_ is set last.
void TfrmKartByCell::Setup(int IdSection, int IdLabel, double KolTek) {
    idSection_ = IdSection;
    idLabel_ = IdLabel;
    kolTek_ = KolTek;
    BtnRefreshClick();
    firstCard_ = qKartByCell.isEmpty();
}

// Leaves the query closed with a new statement, so Setup has to follow to supply the parameters
// and open it. The outer join keeps cards whose cell is missing from SprCells; they appear with
// empty code and name.
void TfrmKartByCell::UseCellReference() {
    cellReference_ = true;
    qKartByCell.close();
    qKartByCell.SetSqlText("SELECT KartByCell.*, SprCells.Code AS SprCells_Code, SprCells.Name AS SprCells_Name\n"
                           "FROM KartByCell LEFT OUTER JOIN SprCells ON SprCells.Id = KartByCell.IdCell\n"
                           "WHERE KartByCell.IdLabel = :IdLabel AND KartByCell.IdSection = :IdSection\n"
                           "ORDER BY SprCells.Code");
    grdKartByCell->ClearColumns();
    for (const auto& [field, title, width] :
         {std::tuple{"SPRCELLS_CODE", "Ячейки. Код", 60}, std::tuple{"SPRCELLS_NAME", "Ячейки. Наименование", 200},
          std::tuple{"KOLTEK", "Количество", 110}}) {
        TcsColumn* c = grdKartByCell->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
    }
}

// Switches the window from stock cards to the places of one document row. From here on the
// handlers see localRows_ set and leave KartByCell alone. The table must already exist, as
// CreateDocCellTable makes it, and Local must outlive the window's use of it.
void TfrmKartByCell::SetupLocalDoc(qx::db::LocalDatabase& Local, const std::string& Table, int IdSection,
                                   int IdLabel, int IdRowDoc, double RowKol) {
    idSection_ = IdSection;
    idLabel_ = IdLabel;
    idRowDoc_ = IdRowDoc;
    rowKol_ = RowKol;
    qKartByCell.close();
    localRows_ = std::make_unique<qx::db::LocalTable>(Local, Table);
    // The places taken out for this row; another row of the same goods
    // keeps its own places.
    localRows_->setOnFilterRecord([IdRowDoc](qx::db::DataSet& D) {
        // A row without a row number, or of any type but "-", is hidden. The filter also limits
        // what CanClose adds up.
        qx::db::Field* row = D.findField("IdRowDoc");
        qx::db::Field* type = D.findField("TypeMove");
        return row && type && !row->isNull() && row->asInteger() == IdRowDoc && Trim(type->asString()) == "-";
    });
    localRows_->setFiltered(true);
    localRows_->open();
    dsKartByCell.setDataSet(localRows_.get());
    // The local table calls its quantity KOL, not KOLTEK, so that column is bound to the other
    // name. A second call finds no KOLTEK column and changes nothing.
    for (int i = 0; i < grdKartByCell->columnCount(); ++i) {
        auto* c = static_cast<TcsColumn*>(grdKartByCell->column(i));
        if (c->GetFieldName() == "KOLTEK") c->SetFieldName("KOL");
    }
    setCaption("Количество ТМЦ в документе: " + kolText(RowKol));
    OnCloseQuery = [this](Component*, bool& canClose) { canClose = CanClose(); };
}

// The dataset the grid currently shows: the local places after SetupLocalDoc, otherwise the stock
// cards.
qx::db::DataSet& TfrmKartByCell::List() {
    if (localRows_) return *localRows_;
    return qKartByCell;
}

// Adds up the visible places and refuses to close while they exceed the row's quantity; for a row
// of 10, places of 6 and 5 keep the window open. Stock mode and rows without a positive quantity
// pass at once.
bool TfrmKartByCell::CanClose() {
    if (!localRows_ || rowKol_ <= 0) return true;
    double sum = 0;
    for (localRows_->first(); !localRows_->eof(); localRows_->next()) sum += floatOf(*localRows_, "KOL");
    if (const auto refusal = DocCellsCloseRefusal(sum, rowKol_)) {
        ShowWarning(*refusal);
        return false;
    }
    // Once the sum has passed, further close queries skip the count. Calling SetupLocalDoc again
    // sets the quantity and with it the check.
    rowKol_ = 0;
    return true;
}

// Reads the rows again and returns to the row that was current, found by its ID. If that row has
// gone, the position stays as the reopening left it.
void TfrmKartByCell::BtnRefreshClick() {
    if (localRows_) {
        const int current = !localRows_->isEmpty() ? intOf(*localRows_, "ID") : 0;
        localRows_->close();
        localRows_->open();
        if (current > 0) localRows_->locate("ID", qx::db::Value(current));
        return;
    }
    const int current = qKartByCell.active() && !qKartByCell.isEmpty() ? intOf(qKartByCell, "ID") : 0;
    qKartByCell.close();
    // Set on each refresh, because UseCellReference may have replaced the statement since the last
    // one and Setup changes the numbers just before calling this.
    if (qx::db::Param* p = qKartByCell.ParamByName("IdLabel")) p->set(qx::db::Value(idLabel_));
    if (qx::db::Param* p = qKartByCell.ParamByName("IdSection")) p->set(qx::db::Value(idSection_));
    qKartByCell.open();
    if (current > 0) qKartByCell.locate("ID", qx::db::Value(current));
}

void TfrmKartByCell::BtnInsertClick() {
    if (localRows_) insertLocal();
    else editCard(true);
}

void TfrmKartByCell::BtnEditClick() {
    if (localRows_) {
        if (!localRows_->isEmpty()) editLocal();
        return;
    }
    if (qKartByCell.active() && !qKartByCell.isEmpty()) editCard(false);
}

// A DateActual of 0 counts as not set and blocks nothing. Editing is refused only when it is later
// than MinDate: with MinDate 01.01.2024, a DateActual of 31.03.2024 is refused and 01.01.2024 is
// allowed.
std::optional<std::string> KartByCellEditRefusal(TDateTime MinDate, TDateTime DateActual) {
    if (DateActual.Value == 0 || !(DateActual > MinDate)) return std::nullopt;
    return "Дата началы работы с программой (" + FormatDateTime("dd.mm.yyyy", MinDate) + ") меньше, чем дата " +
           "актуальности (" + FormatDateTime("dd.mm.yyyy", DateActual) + "). " + "Редактирование остатков запрещено";
}

// Opens the card dialog for a new card or the current row, saves on OK and shows the saved row.
// The right and the dates are checked before the dialog opens, so the user does not fill in a card
// that would then be refused. Without MainShop the dates are not checked.
void TfrmKartByCell::editCard(bool New) {
    if (!MayEdit) {
        ShowInfo("Нет прав");
        return;
    }
    if (MainShop)
        if (const auto refusal = KartByCellEditRefusal(MainShop->MinDate, MainShop->DateActual)) {
            ShowWarning(*refusal);
            return;
        }
    TfrmKartByCellKart card(this);
    // Must come before SetPlace, which can select the cell only once the reference list is filled.
    if (cellReference_) card.UseCellReference(idSection_);
    const double oldKol0 = New ? 0.0 : floatOf(qKartByCell, "KOL0");
    if (New) {
        card.SetPlace(0, 0, 0);
        // The first card of a goods item is offered the whole quantity passed to Setup, say 25;
        // later cards start at 0, since that quantity has already been offered once.
        card.edtKol0->setValue(firstCard_ ? kolTek_ : 0.0);
    } else {
        card.SetPlace(intOf(qKartByCell, "IDPARTSECTION"), intOf(qKartByCell, "IDSTELLAGE"),
                      intOf(qKartByCell, "IDCELL"));
        card.edtKol0->setValue(oldKol0);
    }
    if (card.showModal() != mr::Ok) return;
    const int id = SaveKartByCellCard(New ? 0 : intOf(qKartByCell, "ID"), idSection_, idLabel_, card.PartSection(),
                                      card.Stellage(), card.Cell(), card.edtKol0->valueOr0());
    // Cleared only after a successful save: a cancelled dialog or a failed insert still offers the
    // full quantity next time.
    if (New) firstCard_ = false;
    BtnRefreshClick();
    // The refresh returns to the row that was current before, which for a new card is a different
    // one, so the saved card is located afterwards.
    qKartByCell.locate("ID", qx::db::Value(id));
}

// Asks twice: first for a stock card to take from, then for the place and quantity, with the
// chosen place filled in. Cancelling either dialog leaves the local table as it was, because the
// row is appended only after both.
void TfrmKartByCell::insertLocal() {
    TfrmKartByCellInsertFromKart choice(this);
    choice.Setup(idSection_, idLabel_);
    if (choice.showModal() != mr::Ok || !choice.Chosen) return;
    TfrmKartByCellDocOutKart place(this);
    place.SetPlace(choice.PartSection, choice.Stellage, choice.Cell);
    place.SetPlaceEnabled(true);
    place.edtKol->setValue(0.0);
    if (place.showModal() != mr::Ok) return;
    TGenId ids;
    ids.DataBaseName = MainConnectionName;
    qx::db::LocalTable& t = *localRows_;
    t.append();
    t["Id"].setAsInteger(ids.NextId("DocByCell"));
    // The row number here and the "-" below are what the filter of SetupLocalDoc tests; without
    // them the new row would not show in the list or count in CanClose.
    t["IdRowDoc"].setAsInteger(idRowDoc_);
    t["IdLabel"].setAsInteger(idLabel_);
    t["TypeMove"].setAsString("-");
    t["IdPartSection"].setAsInteger(place.PartSection());
    t["IdStellage"].setAsInteger(place.Stellage());
    t["IdCell"].setAsInteger(place.Cell());
    t["Kol"].setAsFloat(place.edtKol->valueOr0());
    t.post();
    // Taking more than the place holds is said, not refused.
    if (const auto warning = DocCellOverCardWarning(place.edtKol->valueOr0(), choice.KolTek)) ShowWarning(*warning);
}

// Changes only the quantity of the current row. The place is shown but locked, so moving goods to
// another place means deleting the row and adding one. The caller makes sure there is a current
// row.
void TfrmKartByCell::editLocal() {
    qx::db::LocalTable& t = *localRows_;
    TfrmKartByCellDocOutKart place(this);
    place.SetPlace(intOf(t, "IDPARTSECTION"), intOf(t, "IDSTELLAGE"), intOf(t, "IDCELL"));
    place.SetPlaceEnabled(false);
    place.edtKol->setValue(floatOf(t, "KOL"));
    if (place.showModal() != mr::Ok) return;
    t.edit();
    t["Kol"].setAsFloat(place.edtKol->valueOr0());
    t.post();
}

void TfrmKartByCell::BtnDeleteClick() {
    if (localRows_) {
        // A local row is only a place in the document being edited, so neither MayEdit nor the
        // zero-quantity rule applies; the question is enough.
        if (localRows_->isEmpty() || !AskQuestion(caption(), "Удалить текущую запись ?")) return;
        localRows_->deleteRecord();
        return;
    }
    if (!qKartByCell.active() || qKartByCell.isEmpty()) return;
    if (!MayEdit) {
        ShowInfo("Нет прав");
        return;
    }
    // Uses the values read at the last refresh, which spares the user the question when the
    // refusal is already plain.
    if (const auto refusal = KartByCellDeleteRefusal(floatOf(qKartByCell, "KOL0"), floatOf(qKartByCell, "KOLTEK"))) {
        ShowWarning(*refusal);
        return;
    }
    if (!AskQuestion(caption(), "Удалить текущую запись ?")) return;
    // The statement checks the quantities again: a card that got stock in
    // the meantime stays.
    const int64_t rows = execCellStatement("DELETE FROM KartByCell WHERE Id = :Id AND Kol0 = 0 AND KolTek = 0",
                                           {{"Id", qx::db::Value(intOf(qKartByCell, "ID"))}});
    // Anything but one deleted row means the condition in the statement no longer held. The list
    // is read again after success and refusal alike, so it shows what is now stored.
    if (rows != 1) ShowWarning("Нельзя удалять запись с ненулевыми остатками");
    BtnRefreshClick();
}
