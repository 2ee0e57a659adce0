/*
 * Edits one document that moves goods between storage places: its header in MoveByCell and its
 * rows, each shown as one record with an OUT and an IN place and stored in TempKartByCell as a
 * record per given side. Load fills the header controls and the Rows buffer; a row edit changes
 * the table it was given and then stores that row through writeRow, and CloseDocument writes the
 * whole buffer again. IsNew, HeaderEdit and closed_ steer the form: the rows page stays hidden
 * until SaveHeader has stored a header, and a finished document is not written twice. Writes to a
 * saved document start with RequireMoveByCellDraft inside their transaction.
 */
#include "warehouse/MoveByCellForm.h"

#include "documents/ReestrNavigator.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/LockedState.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopNumDoc.h"
#include "documents/forms/DocLargeKart.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableRecords.h"
#include "stock/KartByCellForm.h"
#include "stock/KartByCellHooks.h"
#include "stock/ShopKartByCell.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "warehouse/MoveByCell.h"

#include <memory>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Runs on the caller's connection rather than by database name, so the statement belongs to the
// transaction opened on that connection. Parameters are matched by name, so their order in P is
// free.
void execOn(TqxSqlConnection& Conn, const std::string& Sql, const std::vector<std::pair<const char*, db::Value>>& P) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : P) q.ParamByName(name) = value;
    q.ExecSQL();
}

// Side is the field name suffix, "IN" or "OUT". One positive number of the three is enough: 0, 0,
// 15 counts as a place, which is the form a cell from the reference takes. writeRow stores no
// record for a side without a place.
bool placeGiven(const db::DataSet& Rows, const char* Side) {
    const std::string s = Side;
    return db::intOf(Rows, "IDPARTSECTION" + s) > 0 || db::intOf(Rows, "IDSTELLAGE" + s) > 0 ||
           db::intOf(Rows, "IDCELL" + s) > 0;
}

// The remarks of moves between places among the standard remarks.
constexpr int kMoveRemarks = 15;

// 7 gives "007" and 1234 stays "1234"; a negative number is left without padding.
std::string threeDigits(int Value) {
    std::string t = std::to_string(Value);
    if (t.size() < 3 && Value >= 0) t.insert(0, 3 - t.size(), '0');
    return t;
}

} // namespace

// Parts 2, 0, 15 give "002 - 000 - 015"; a missing part is shown as zeros as long as another one
// is set. With none above zero the text is empty, so the grid cell stays blank.
std::string MoveByCellPlaceText(int IdPartSection, int IdStellage, int IdCell) {
    if (IdPartSection <= 0 && IdStellage <= 0 && IdCell <= 0) return "";
    return threeDigits(IdPartSection) + " - " + threeDigits(IdStellage) + " - " + threeDigits(IdCell);
}

TfrmMoveByCellKart::TfrmMoveByCellKart(Component* owner) : TFormKart(owner) {
    setCaption("Строка перемещения");
    setClientSize(560, 200);
    setHelpContext(*this, 313);
    pnlLabel = add<TShopLabelPanelCode>("pnlLabel");
    pnlLabel->setBounds(8, 8, 540, pnlLabel->height());
    pnlLabel->SetupForLabel();
    // Both lambdas below capture top by reference, so raising it by 30 moves all controls made
    // afterwards to the next line.
    int top = pnlLabel->height() + 16;
    auto label = [&](const char* name, const char* caption, int left) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->setBounds(left, top + 4, 70, 16);
    };
    // The hint is what tells the three number boxes of a line apart, as the label names only the
    // direction. Places take no decimals, the quantity takes three.
    auto number = [&](const char* name, const char* hint, int left, int decimals) {
        auto* e = add<TEditNumber>(name);
        e->setBounds(left, top, 80, 24);
        e->setHint(hint);
        e->SetDecimalCount(decimals);
        return e;
    };
    label("lblOut", "Расход", 8);
    edtPartOut = number("edtPartOut", "Отсек", 80, 0);
    edtStellageOut = number("edtStellageOut", "Стеллаж", 170, 0);
    edtCellOut = number("edtCellOut", "Ячейка", 260, 0);
    top += 30;
    label("lblIn", "Приход", 8);
    edtPartIn = number("edtPartIn", "Отсек", 80, 0);
    edtStellageIn = number("edtStellageIn", "Стеллаж", 170, 0);
    edtCellIn = number("edtCellIn", "Ячейка", 260, 0);
    top += 30;
    label("lblKol", "Количество", 8);
    edtKol = number("edtKol", "Количество", 80, 3);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(360, 164, 90, 26);
    // The button must not close the card by itself: the handler sets Ok after BtnOkClick has
    // accepted the input, and otherwise the card stays open.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) {
        if (BtnOkClick()) setModalResult(mr::Ok);
    };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(460, 164, 90, 26);
    OkButton = BtnOk1;
}

// Only the goods are required. Empty places pass, because writeRow skips a side without a place,
// and a quantity of 0 passes because EditMoveRow takes it as the removal of the row.
bool TfrmMoveByCellKart::BtnOkClick() {
    if (pnlLabel->IdValue() <= 0) {
        ShowWarning("Товар нужно выбрать из справочника");
        return false;
    }
    return true;
}

// Builds the controls and wires their events without touching the database; the data come with
// Load, once Shop and the type of operation are set.
TfrmMoveByCell::TfrmMoveByCell(Component* owner) : TFormKart(owner) {
    setCaption("Перемещение товара между ячейками на складе");
    setClientSize(820, 520);
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        // tsRows is still null while the constructor runs, and its tab is hidden for a document
        // without a saved header, so neither shortcut can lead to rows that cannot be stored yet.
        const bool rowsShown = tsRows && tsRows->tabVisible();
        // Ctrl+F3 goes from one page to the other once the rows are shown.
        if (key == vk::F3 && shift::keys(shift) == shift::Ctrl && rowsShown) {
            pgc->setActivePageIndex(pgc->activePageIndex() == 0 ? 1 : 0);
            if (pgc->activePage() == tsRows && grd->canFocus()) setActiveControl(grd);
            return true;
        }
        // Enter on "Закрыть" goes to the rows rather than closing.
        if (key == vk::Return && shift::keys(shift) == shift::None && rowsShown && activeControl() == btnClose) {
            pgc->setActivePageIndex(1);
            if (grd->canFocus()) setActiveControl(grd);
            return true;
        }
        // Controls exists only after drawFields has met a register of additional fields. Returning
        // false lets the key go on to its usual handling.
        if (Controls) Controls->HandleFormKeyDown(key, shift);
        return false;
    };
    setHelpContext(*this, 313);
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    btnHeader = buttons->add<Button>("btnHeader");
    btnHeader->setBounds(8, 8, 200, 26);
    btnHeader->OnClick = [this](Component*) { btnHeaderClick(); };
    btnClose = buttons->add<Button>("btnClose");
    btnClose->setCaption("Закрыть");
    btnClose->setBounds(720, 8, 90, 26);
    // This is the one way out that asks for posting. CloseDocument sets closed_ on success, so the
    // close query that follows does not write the rows a second time.
    btnClose->OnClick = [this](Component*) {
        if (CloseDocument(true)) setModalResult(mr::Ok);
    };
    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Client);
    tsHeader = pgc->addPage("tsHeader", "Заголовок");
    tsRows = pgc->addPage("tsRows", "Спецификация");
    int top = 10;
    // drawFields looks these labels up again by name to hand them to the field scripts; a label
    // renamed here alone would silently be left out there.
    auto label = [&](const char* name, const char* caption) {
        auto* l = tsHeader->add<Label>(name);
        l->setCaption(caption);
        l->setBounds(8, top + 4, 140, 16);
    };
    label("L_IDANALIT", "Склад/ секция");
    cbSection = tsHeader->add<ComboBox>("cbSection");
    cbSection->setStyle(ComboBox::Style::DropDownList);
    cbSection->setBounds(150, top, 300, 24);
    top += 30;
    label("L_NDOC", "Номер документа");
    edtNDoc = tsHeader->add<Edit>("edtNDoc");
    edtNDoc->setBounds(150, top, 120, 24);
    edtNDoc->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // The key is zeroed so that the edit box does not process it further. Ctrl+N replaces even
        // a number that was typed in, unlike the exit handler, which fills in only an empty one.
        if (Key == 'N' && Shift == shift::Ctrl) {
            Key = 0;
            GenerateNDoc();
        }
    };
    // Left empty, the number comes from the configured formulas.
    edtNDoc->OnExit = [this](Component*) {
        if (Trim(edtNDoc->text()).empty() && NumberFormulasSet()) GenerateNDoc();
    };
    top += 30;
    label("L_DATEDOC", "Дата документа");
    edtDate = tsHeader->add<TEditDate>("edtDate");
    edtDate->setBounds(150, top, 110, 24);
    top += 30;
    label("L_PRIM", "Примечание");
    pnlPrim = tsHeader->add<TShopSprPrimPanelCode>("pnlPrim");
    pnlPrim->setBounds(150, top, 400, 24);
    pnlPrim->SetTypePrim(kMoveRemarks);
    nav = tsRows->add<TShopNavigator>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbInsert1) | NavBit(nbEdit1) | NavBit(nbDelete1) | NavBit(nbRefresh1) |
                           NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    // Goes through OnCloseQuery, so leaving by the navigator stores the rows but does not post the
    // document.
    nav->OnBtnExit = [this](Component*) { close(); };
    dsRows.setDataSet(&Rows);
    nav->SetDataSource(&dsRows);
    // With places from the reference a row is entered by packet input.
    nav->OnBtnInsert = [this](Component*) {
        if (IsCellInSpr) PacketInput(false);
        else EditRow(true);
    };
    nav->OnBtnEdit = [this](Component*) {
        if (IsCellInSpr) PacketInput(false);
        else EditRow(false);
    };
    nav->OnBtnDelete = [this](Component*) { DeleteRow(); };
    grd = tsRows->add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsRows);
    // Print and preview: the rows as the grid shows them, titled by the form.
    nav->Grid = grd;
    auto* ppp = make<TSprPopup>("ppp");
    itemPacketInput = ppp->add("Пакетный ввод", makeShortCut(vk::Insert, shift::Ctrl),
                               [this](Component*) { PacketInput(false); });
    itemPacketInput->setName("itemPacketInput");
    itemIncoming = ppp->add("Оприходование товаров", makeShortCut(vk::Insert, shift::Shift),
                            [this](Component*) { PacketInput(true); });
    itemIncoming->setName("itemIncoming");
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    Kart = make<TfrmMoveByCellKart>("frmMoveByCellKart");
    // Esc and the window's close keep the document a draft.
    OnCloseQuery = [this](Component*, bool& CanClose) {
        // After a failed write CanClose becomes false: the window stays open with its rows, and
        // the grid layout is not saved yet. A document already finished by the button or Esc skips
        // the write.
        if (!closed_) CanClose = CloseDocument(false);
        if (CanClose) grd->SaveLayoutOfUser();
    };
    // Without key preview the focused control would get Esc first and the form's handler below
    // might not see it.
    setKeyPreview(true);
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Escape && Shift == shift::None) {
            Key = 0;
            // A failed write leaves the modal result unset, so the form stays open and the rows
            // are not lost.
            if (closed_ || CloseDocument(false)) setModalResult(mr::Cancel);
        }
    };
}

// Maps the chosen item to its id by position; 0 means that no section is chosen, and the callers
// test for that.
int TfrmMoveByCell::IdSection() const {
    const int i = cbSection->itemIndex();
    return i >= 0 && i < int(SectionIds.size()) ? SectionIds[size_t(i)] : 0;
}

// Needs Shop, IdTypeOper and IdReestrFields set beforehand. An Id of 0 or less starts a new
// document. It resets the state, controls and buffer before filling them, so nothing of a document
// shown earlier remains.
void TfrmMoveByCell::Load(int Id) {
    if (!Shop) return;
    closed_ = false;
    const std::string& base = Shop->DatabaseName();
    SectionIds.clear();
    std::vector<std::string> names;
    for (const auto& r : SelectRows(base,
                                    "SELECT c.Id, c.Name FROM CommonSpr c JOIN Type_oper t ON t.Type_spr = c.Id_Type "
                                    "WHERE t.Id = :IdType AND (c.Status >= 0 OR c.Status IS NULL) ORDER BY c.Name",
                                    {{"IdType", db::Value(IdTypeOper)}})
                             .Rows) {
        // Ids and names are added in step, so a position in the combo box is also the position in
        // SectionIds; IdSection relies on this.
        SectionIds.push_back(int(r[0].asInt64()));
        names.push_back(Trim(r[1].asString()));
    }
    cbSection->setItems(names);
    IsCellInSpr = IsCellInSprSetting();
    pnlPrim->DatabaseName = base;
    IsNew = Id <= 0;
    // A new document gets its id before anything is stored, because the header and its additional
    // fields are written under it. IsNew, not the id, tells whether a header row exists yet.
    IdDoc = IsNew ? Shop->idGenerator().NextId("MoveByCell") : Id;
    HeaderEdit = IsNew;
    // Blanks first: they are what a new document starts with, and they also stand if the header of
    // a saved one is not found.
    cbSection->setItemIndex(-1);
    edtNDoc->setText("");
    pnlPrim->SetCodeText("");
    edtDate->SetDate(Variant(TDateTime::today()));
    if (!IsNew) {
        const TSelectedRows h = SelectRows(base, "SELECT * FROM MoveByCell WHERE Id = :Id", {{"Id", db::Value(Id)}});
        if (!h.Empty()) {
            for (size_t i = 0; i < SectionIds.size(); ++i)
                if (SectionIds[i] == db::intOf(h.Field(0, "IDSECTION"))) cbSection->setItemIndex(int(i));
            edtNDoc->setText(Trim(h.Field(0, "NDOC").asString()));
            pnlPrim->SetCodeText(Trim(h.Field(0, "PRIM").asString()));
            if (!h.Field(0, "DATEDOC").isNull()) edtDate->SetDate(Variant(h.Field(0, "DATEDOC").asDateTime()));
        }
    }
    // Must come after IdDoc and IsNew are set, as the fields are read by them, and after the
    // section is chosen, because GetFieldValue answers from the chosen section.
    drawFields();
    // The buffer is closed before its field definitions are rebuilt. Later code finds the fields
    // by these names, with the suffix IN or OUT for the side.
    Rows.close();
    Rows.fieldDefs().clear();
    Rows.addFieldDef("IDROW", db::FieldType::Integer);
    Rows.addFieldDef("IDLABEL", db::FieldType::Integer);
    Rows.addFieldDef("CODE", db::FieldType::String, 40);
    Rows.addFieldDef("NAME", db::FieldType::String, 250);
    for (const char* side : {"IN", "OUT"})
        for (const char* f : {"IDPARTSECTION", "IDSTELLAGE", "IDCELL"})
            Rows.addFieldDef(std::string(f) + side, db::FieldType::Integer);
    Rows.addFieldDef("KOL", db::FieldType::Float);
    Rows.addFieldDef("PRIMIN", db::FieldType::String, 122);
    Rows.addFieldDef("PRIMOUT", db::FieldType::String, 122);
    // No change log is needed: rows are stored by writeRow and CloseDocument from their current
    // values, not as a set of differences.
    Rows.setLogChanges(false);
    Rows.createDataSet();
    for (const auto& r : SelectRows(base,
                                    "SELECT t.TypeMove, t.IdRowDocMove, t.IdLabel, t.IdPartSection, t.IdStellage, "
                                    "t.IdCell, t.Kol, l.Code, l.FullName, TRIM(c.Code) || ' ' || TRIM(c.Name) FROM "
                                    "TempKartByCell t LEFT OUTER JOIN Label l ON l.Id = t.IdLabel LEFT OUTER JOIN "
                                    "SprCells c ON c.Id = t.IdCell WHERE t.IdDocMove = :Id ORDER BY t.IdRowDocMove",
                                    {{"Id", db::Value(IdDoc)}})
                             .Rows) {
        const int row = int(r[1].asInt64());
        // The two records of a pair share IdRowDocMove and merge into one row. A "+" for row 7
        // with cell 15 and a "-" for row 7 with cell 3 become one row with IDCELLIN 15 and
        // IDCELLOUT 3. Goods and quantity come from whichever record is read first; the second one
        // adds only its place.
        if (!Rows.locate("IDROW", db::Value(row))) {
            Rows.append();
            Rows["IDROW"].setAsInteger(row);
            Rows["IDLABEL"].setAsInteger(r[2].asInt64());
            Rows["CODE"].setAsString(Trim(r[7].asString()));
            Rows["NAME"].setAsString(Trim(r[8].asString()));
            Rows["KOL"].setAsFloat(r[6].asNumber());
        } else {
            Rows.edit();
        }
        // Whatever is not "+" is taken as the side the goods leave.
        const std::string side = Trim(r[0].asString()) == "+" ? "IN" : "OUT";
        Rows["IDPARTSECTION" + side].setAsInteger(r[3].asInt64());
        Rows["IDSTELLAGE" + side].setAsInteger(r[4].asInt64());
        Rows["IDCELL" + side].setAsInteger(r[5].asInt64());
        if (IsCellInSpr) Rows["PRIM" + side].setAsString(r[9].isNull() ? "" : Trim(r[9].asString()));
        Rows.post();
    }
    for (const char* side : {"IN", "OUT"}) {
        const std::string s = side;
        // One grid column shows the whole address: the handler sits on the section part's field
        // but builds its text from all three numbers. The stored value stays a plain number. The
        // suffix is captured by value since the loop variable is gone when the grid asks for the
        // text.
        Rows["IDPARTSECTION" + s].setOnGetText([this, s](const db::Field&, bool) {
            return MoveByCellPlaceText(db::intOf(Rows, "IDPARTSECTION" + s), db::intOf(Rows, "IDSTELLAGE" + s),
                                       db::intOf(Rows, "IDCELL" + s));
        });
    }
    grd->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    // With places from the reference the place columns show its records.
    const char* in = IsCellInSpr ? "PRIMIN" : "IDPARTSECTIONIN";
    const char* out = IsCellInSpr ? "PRIMOUT" : "IDPARTSECTIONOUT";
    for (Col c : {Col{"CODE", "Код товара", 90}, Col{"NAME", "Наименование", 250}, Col{in, "Место хранения (приход)", 140},
                  Col{out, "Место хранения (расход)", 140}, Col{"KOL", "Кол-во", 80}}) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
    }
    Rows["KOL"].setDisplayFormat("0.###");
    // Sorting by name is the default for a user without a saved layout; a saved one is left as it
    // was loaded.
    if (!grd->LoadLayoutOfUser()) grd->SetSortFieldName("NAME");
    // A new document opens on an editable header with the rows hidden, a saved one on its rows
    // with the header locked until btnHeaderClick.
    btnHeader->setCaption(HeaderEdit ? "Сохранить заголовок" : "Редактирование заголовка");
    tsHeader->setEnabled(HeaderEdit);
    tsRows->setTabVisible(!IsNew);
    pgc->setActivePageIndex(IsNew ? 0 : 1);
}

// Works in two stages: the controls are drawn anew only when the register differs from the drawn
// one, while the values are read on each call, since the same controls may now serve another
// document.
void TfrmMoveByCell::drawFields() {
    // With no register the old box goes and FieldDefs is emptied, which is what makes SaveHeader
    // skip the checking and writing of additional fields.
    if (IdReestrFields <= 0) {
        if (sbFields) sbFields->free();
        sbFields = nullptr;
        FieldDefs.clear();
        drawnFields_ = 0;
        return;
    }
    // Made once and kept when the register changes; only the box with the drawn fields is
    // replaced.
    if (!Controls) {
        Controls = make<TcsControlsFromBase>("ControlsFromBase");
        Controls->HostForm = this;
        Controls->DataTableName = "MoveByCell";
        Controls->OnGetValue = [this](const std::string& Name, Variant& Value) { GetFieldValue(Name, Value); };
        // The header's own controls, for the fields' scripts.
        Controls->HostControls.Set("IDSECTION", "N", cbSection);
        Controls->HostControls.Set("NDOC", "N", edtNDoc);
        Controls->HostControls.Set("DATEDOC", "N", edtDate);
        Controls->HostControls.Set("PRIM", "N", pnlPrim);
        for (const char* l : {"L_IDANALIT", "L_NDOC", "L_DATEDOC", "L_PRIM"})
            if (auto* c = dynamic_cast<Control*>(tsHeader->findComponent(l))) Controls->HostControls.Set(l, "R", c);
    }
    // Drawn again only for another register.
    if (IdReestrFields != drawnFields_ || !sbFields) {
        if (sbFields) sbFields->free();
        sbFields = tsHeader->add<ScrollBox>("sbFields");
        sbFields->setBounds(8, 136, 800, 300);
        FieldDefs = ReadFieldDefinitions("MAIN", IdReestrFields);
        Controls->FillFormScripts("MAIN", IdReestrFields);
        int height = 0;
        Control* first = nullptr;
        Controls->DrawForm(FieldDefs, sbFields, height, first);
        drawnFields_ = IdReestrFields;
    }
    TcsViewQuery q;
    q.SetDatabaseName(Shop->DatabaseName());
    q.SetSQL("SELECT * FROM MoveByCell WHERE Id = :Id");
    q.ParamByName("Id") = db::Value(IdDoc);
    q.open();
    Controls->RecordId = IdDoc;
    Controls->IsNewRecord = IsNew;
    // A document whose header is not stored yet has no record to read, which is passed on as a
    // null data set.
    Controls->ReadData(FieldDefs, q.isEmpty() ? nullptr : &q, IsNew, sbFields);
    Controls->ApplyFieldRights(FieldDefs, sbFields, IsNew);
}

// Answers names such as "MoveByCell.IdSection.Name": the prefix is cut off and NAME is read from
// the CommonSpr record of the section chosen on the form, saved or not. In any other case,
// including a NULL in the column, Value keeps what it had.
void TfrmMoveByCell::GetFieldValue(const std::string& Name, Variant& Value) {
    const std::string prefix = "MOVEBYCELL.IDSECTION.";
    const std::string name = UpperCaseRus(Trim(Name));
    if (!Shop || name.rfind(prefix, 0) != 0 || IdSection() <= 0) return;
    TqxSqlConnection& conn = Shop->Connection();
    const std::string field = name.substr(prefix.size());
    bool known = false;
    // A column name cannot be passed as a parameter and becomes part of the SQL text, so only a
    // name found among the columns of COMMONSPR goes further.
    for (const TCatalogueField& f : CatalogueFields(conn, "COMMONSPR")) known = known || f.Name == field;
    if (!known) return;
    const db::Value v = SelectOneValue(Shop->DatabaseName(),
                                       "SELECT " + CheckedFieldName(conn, "COMMONSPR", field) +
                                           " FROM CommonSpr WHERE Id = :Id",
                                       {{"Id", db::Value(IdSection())}});
    if (!v.isNull()) Value = v;
}

// One formula that is not blank is enough; spaces alone count as blank. The keys and defaults must
// agree with those in GenerateNDoc, or this would judge other formulas than the ones used.
bool TfrmMoveByCell::NumberFormulasSet() const {
    if (!Shop || !Shop->csCommonSetting) return false;
    std::string generator, number;
    Shop->csCommonSetting->ReadString("МЕСТА_ХРАНЕНИЯ", "SF_GeneratorFormula", generator,
                                      "'NDOC_Cell' + Str(IdTypeOper)", "Формула генератора номера документа");
    Shop->csCommonSetting->ReadString("МЕСТА_ХРАНЕНИЯ", "NDocFormula", number, "", "Формула номера документа");
    return !Trim(generator).empty() || !Trim(number).empty();
}

// Overwrites whatever the number box holds; callers that want to keep a typed number test it
// first. The formulas and the type have to be set before CalcNumber, which works from them.
void TfrmMoveByCell::GenerateNDoc() {
    if (!Shop || !Shop->csCommonSetting) return;
    std::string generator, number;
    Shop->csCommonSetting->ReadString("МЕСТА_ХРАНЕНИЯ", "SF_GeneratorFormula", generator,
                                      "'NDOC_Cell' + Str(IdTypeOper)", "Формула генератора номера документа");
    Shop->csCommonSetting->ReadString("МЕСТА_ХРАНЕНИЯ", "NDocFormula", number, "", "Формула номера документа");
    TShopNumDoc num(*Shop);
    num.SetGeneratorFormula(generator);
    num.SetNumberFormula(number);
    num.IdType = IdTypeOper;
    num.CalcNumber();
    edtNDoc->setText(num.NumDoc);
}

// Checks first, then stores the header with its additional fields in one transaction, and only
// after the commit switches the form over to the rows. On false the header remains in edit mode
// with the input kept.
bool TfrmMoveByCell::SaveHeader() {
    if (IdSection() <= 0) {
        ShowWarning("Укажите секцию");
        if (cbSection->canFocus()) setActiveControl(cbSection);
        return false;
    }
    TRecordStrings fields;
    if (Controls && sbFields && !FieldDefs.empty()) {
        // The header page is brought up before the focus is set, as the rejected control lies on
        // it and could not take the focus from the other page.
        if (Control* bad = Controls->CheckData(FieldDefs, "MoveByCell", sbFields, IdDoc)) {
            pgc->setActivePageIndex(0);
            if (bad->visible() && bad->canFocus()) setActiveControl(bad);
            return false;
        }
        // The script runs before the values are collected, so what it changes in the controls
        // still gets into fields.
        Controls->RunWriteDataScript();
        Controls->WriteData(FieldDefs, sbFields, false, false, fields);
    }
    const Variant date = edtDate->GetDate();
    // An empty date box means today; a given date loses its time part.
    const TDateTime day = date.isEmpty() ? TDateTime::today() : date.asDateTime().datePart();
    try {
        TqxSqlConnection& conn = Shop->Connection();
        OwnGlobalTransaction tx(conn);
        // A saved header is written only while it is still a draft: posted
        // or deleted on another workstation meanwhile, it stays as it is.
        if (!IsNew) RequireMoveByCellDraft(conn, IdDoc);
        // One statement serves the first save and later ones. It writes status 0 in both cases,
        // which is right only because the check above has confirmed the draft; without it a posted
        // document would be turned back into one.
        execOn(conn,
               "UPDATE OR INSERT INTO MoveByCell (Id, IdSection, DateDoc, NDoc, Prim, Status, IdReestrFields) VALUES "
               "(:Id, :IdSection, :DateDoc, :NDoc, :Prim, 0, :IdReestrFields) MATCHING (Id)",
               {{"Id", db::Value(IdDoc)}, {"IdReestrFields", db::Value(IdReestrFields)}, {"IdSection", db::Value(IdSection())},
                {"DateDoc", db::Value::date(day, DatePart::Date)}, {"NDoc", db::Value(Trim(edtNDoc->text()))},
                {"Prim", db::Value(Trim(pnlPrim->CodeText()))}});
        // The fields that are columns of the header go into them, the rest
        // into their addition tables, with the header.
        if (!FieldDefs.empty()) WriteAnyTableRecord(*Shop, "MOVEBYCELL", IdReestrFields, IdDoc, FieldDefs, fields);
        tx.commit();
    } catch (const TStateRefused& e) {
        // A refusal is an expected outcome and is shown as a warning; other failures below are
        // shown as errors.
        ShowWarning(e.what());
        return false;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // Logged after the commit, so a refused save leaves no entry, and before IsNew is cleared,
    // because the action code depends on it: 2 for a new document, 1 for a changed one.
    if (Shop->User) Shop->User->WriteDocAction(313, IdDoc, IsNew ? 2 : 1, "MOVEBYCELL", "", 0);
    // From here on the draft check applies to further saves, and CloseDocument writes the rows
    // instead of passing the document by.
    IsNew = false;
    HeaderEdit = false;
    btnHeader->setCaption("Редактирование заголовка");
    tsHeader->setEnabled(false);
    tsRows->setTabVisible(true);
    pgc->setActivePageIndex(1);
    return true;
}

// While HeaderEdit is set, EditRow and PacketInput refuse to work and CloseDocument does not post.
// A failed SaveHeader leaves the flag set, so its result needs no handling here.
void TfrmMoveByCell::btnHeaderClick() {
    if (HeaderEdit) {
        SaveHeader();
        return;
    }
    HeaderEdit = true;
    tsHeader->setEnabled(true);
    btnHeader->setCaption("Сохранить заголовок");
    pgc->setActivePageIndex(0);
}

// Replaces the stored records of one row by those of Source's current record; a null Source just
// removes them. Row 7 with 2 pieces from cell 3 to cell 15 becomes a "-" for cell 3 and a "+" for
// cell 15, both with IdRowDocMove 7 and Kol 2. With only the IN place given, a single "+" is
// stored. Refusals and errors are shown here and come back as false.
bool TfrmMoveByCell::writeRow(int IdRow, const db::DataSet* Source) {
    try {
        TqxSqlConnection& conn = Shop->Connection();
        OwnGlobalTransaction tx(conn);
        RequireMoveByCellDraft(conn, IdDoc);
        // Deleting first keeps a repeated save from adding a second pair, and drops the record of
        // a side whose place has been cleared.
        execOn(conn, "DELETE FROM TempKartByCell WHERE IdDocMove = :IdDoc AND IdRowDocMove = :IdRow",
               {{"IdDoc", db::Value(IdDoc)}, {"IdRow", db::Value(IdRow)}});
        if (Source)
            for (const char* side : {"IN", "OUT"}) {
                if (!placeGiven(*Source, side)) continue;
                const std::string s = side;
                // The direction is held in TypeMove alone: both records carry the quantity as
                // entered, without changing its sign. The section comes from the header, so both
                // sides belong to the same one.
                execOn(conn,
                       "INSERT INTO TempKartByCell (TypeMove, IdDocMove, IdRowDocMove, IdLabel, IdSection, "
                       "IdPartSection, IdStellage, IdCell, Kol, IdMachine) VALUES (:TypeMove, :IdDocMove, "
                       ":IdRowDocMove, :IdLabel, :IdSection, :IdPartSection, :IdStellage, :IdCell, :Kol, :IdMachine)",
                       {{"TypeMove", db::Value(std::string(s == "IN" ? "+" : "-"))}, {"IdDocMove", db::Value(IdDoc)},
                        {"IdRowDocMove", db::Value(IdRow)}, {"IdLabel", db::Value(db::intOf(*Source, "IDLABEL"))},
                        {"IdSection", db::Value(IdSection())},
                        {"IdPartSection", db::Value(db::intOf(*Source, "IDPARTSECTION" + s))},
                        {"IdStellage", db::Value(db::intOf(*Source, "IDSTELLAGE" + s))},
                        {"IdCell", db::Value(db::intOf(*Source, "IDCELL" + s))},
                        {"Kol", db::Value(db::floatOf(*Source, "KOL"))}, {"IdMachine", db::Value(Shop->ComputerName)}});
            }
        tx.commit();
    } catch (const TStateRefused& e) {
        ShowWarning(e.what());
        return false;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

// A new row needs no current record, an existing one does. Rows are not touched while the header
// is being edited.
void TfrmMoveByCell::EditRow(bool IsNewRow) {
    if (HeaderEdit || (!IsNewRow && (!Rows.active() || Rows.isEmpty()))) return;
    EditMoveRow(Rows, IsNewRow, true);
}

// Reached from EditMoveRow during packet input. It works on the current record of Table, whose
// goods and source cell are already filled in, and asks only for the target cell and the quantity.
bool TfrmMoveByCell::editMoveRowByReference(db::DataSet& Table) {
    if (!frmEditCellsKol) frmEditCellsKol = make<TfrmKartByCellDocOutKart>("frmEditCellsKol");
    TfrmKartByCellDocOutKart& k = *frmEditCellsKol;
    const int given = db::intOf(Table, "IDROW");
    // A record that already has an id keeps it, so that writeRow replaces its stored pair; one
    // without an id gets it here.
    const int idRow = given > 0 ? given : Shop->idGenerator().NextId("MoveByCell");
    auto cellText = [&](int IdCell) {
        // In SQL a NULL code or name makes the whole joined text NULL, which comes back as an
        // empty string.
        const db::Value v = SelectOneValue(Shop->DatabaseName(), "SELECT TRIM(Code) || ' ' || TRIM(Name) FROM SprCells WHERE Id = :Id",
                                           {{"Id", db::Value(IdCell)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    };
    // Goods coming in go to a cell of the section; goods leaving their cell
    // may go to any cell.
    const std::string from = packetIncoming_ ? std::string() : cellText(db::intOf(Table, "IDCELLOUT"));
    k.UseCellReference(IdSection(), !packetIncoming_);
    k.setCaption(packetIncoming_ ? std::string("Приход ") : "Перемещение с " + from);
    k.SetPlace(0, 0, db::intOf(Table, "IDCELLIN"));
    k.edtKol->SetValue(db::floatOf(Table, "KOL"));
    if (k.showModal() != mr::Ok) return false;
    const double kol = k.edtKol->GetValue();
    if (kol == 0) {
        // A row counted to nothing leaves the document.
        Table.deleteRecord();
        // The row has to leave the stored draft too, not just the table; for an id that was never
        // stored this deletes nothing.
        writeRow(idRow, nullptr);
        return true;
    }
    const int cell = k.Cell();
    Table.edit();
    Table["IDROW"].setAsInteger(idRow);
    // A place from the reference is known by its cell alone, so section part and rack are zeroed
    // lest numbers from an earlier address remain.
    Table["IDPARTSECTIONIN"].setAsInteger(0);
    Table["IDSTELLAGEIN"].setAsInteger(0);
    Table["IDCELLIN"].setAsInteger(cell);
    Table["PRIMIN"].setAsString(cellText(cell));
    if (!packetIncoming_) Table["PRIMOUT"].setAsString(from);
    Table["KOL"].setAsFloat(kol);
    Table.post();
    writeRow(idRow, &Table);
    return true;
}

// Edits one row in whichever table the caller passes: Rows from EditRow, or another table with the
// same field names. False means that nothing was done, either for want of an open table or because
// the user cancelled; removing a row by a quantity of 0 counts as done.
bool TfrmMoveByCell::EditMoveRow(db::DataSet& Table, bool IsNewRow, bool GoodsPanelEnabled) {
    if (!Shop || !Table.active()) return false;
    // The goods-selection card's row, with places from the reference.
    if (IsCellInSpr && inPacketInput_) return editMoveRowByReference(Table);
    TfrmMoveByCellKart& k = *Kart;
    // For a new row the current record of Table belongs to another row, so neither its id nor its
    // values may be taken over; the lambda below gives zeros for the same reason.
    const int given = IsNewRow ? 0 : db::intOf(Table, "IDROW");
    const int idRow = given > 0 ? given : Shop->idGenerator().NextId("MoveByCell");
    auto value = [&](const char* f) { return IsNewRow ? 0.0 : db::floatOf(Table, f); };
    k.pnlLabel->SetIdValue(IsNewRow ? 0 : db::intOf(Table, "IDLABEL"));
    k.pnlLabel->setEnabled(GoodsPanelEnabled);
    k.edtPartOut->SetValue(value("IDPARTSECTIONOUT"));
    k.edtStellageOut->SetValue(value("IDSTELLAGEOUT"));
    k.edtCellOut->SetValue(value("IDCELLOUT"));
    k.edtPartIn->SetValue(value("IDPARTSECTIONIN"));
    k.edtStellageIn->SetValue(value("IDSTELLAGEIN"));
    k.edtCellIn->SetValue(value("IDCELLIN"));
    k.edtKol->SetValue(value("KOL"));
    // Where the typing goes on: the target place once goods and a source
    // are given, the goods first when there are none.
    Control* first = k.edtPartOut;
    if (k.pnlLabel->IdValue() <= 0 && GoodsPanelEnabled) first = k.pnlLabel;
    else if (k.edtPartOut->GetValue() > 0) first = k.edtPartIn;
    k.setActiveControl(first);
    if (k.showModal() != mr::Ok) return false;
    const double kol = k.edtKol->GetValue();
    if (kol == 0) {
        // A row counted to nothing leaves the document.
        if (!IsNewRow) Table.deleteRecord();
        // A new row has nothing in Table to delete yet, and its fresh id matches no stored record,
        // so the call is harmless then.
        writeRow(idRow, nullptr);
        return true;
    }
    // Code and name are read again because the goods may have been changed in the card.
    const TSelectedRows label = SelectRows(Shop->DatabaseName(), "SELECT Code, FullName FROM Label WHERE Id = :Id",
                                           {{"Id", db::Value(k.pnlLabel->IdValue())}});
    if (IsNewRow) Table.append();
    else Table.edit();
    Table["IDROW"].setAsInteger(idRow);
    Table["IDLABEL"].setAsInteger(k.pnlLabel->IdValue());
    Table["CODE"].setAsString(label.Empty() ? "" : Trim(label.Rows[0][0].asString()));
    Table["NAME"].setAsString(label.Empty() ? "" : Trim(label.Rows[0][1].asString()));
    Table["IDPARTSECTIONOUT"].setAsInteger(int64_t(k.edtPartOut->GetValue()));
    Table["IDSTELLAGEOUT"].setAsInteger(int64_t(k.edtStellageOut->GetValue()));
    Table["IDCELLOUT"].setAsInteger(int64_t(k.edtCellOut->GetValue()));
    Table["IDPARTSECTIONIN"].setAsInteger(int64_t(k.edtPartIn->GetValue()));
    Table["IDSTELLAGEIN"].setAsInteger(int64_t(k.edtStellageIn->GetValue()));
    Table["IDCELLIN"].setAsInteger(int64_t(k.edtCellIn->GetValue()));
    Table["KOL"].setAsFloat(kol);
    Table.post();
    // Comes after the post, while Table still stands on this record, since writeRow reads the
    // current record.
    writeRow(idRow, &Table);
    return true;
}

void TfrmMoveByCell::DeleteRow() {
    if (!Rows.active() || Rows.isEmpty()) return;
    // The id is taken before the deletion, because afterwards the table stands on a different
    // record or on none.
    const int idRow = db::intOf(Rows, "IDROW");
    if (idRow <= 0 || !AskQuestion(caption(), "Удалить текущую запись ?")) return;
    Rows.deleteRecord();
    writeRow(idRow, nullptr);
}

// True means that the form may close, false that an error was shown and the form must stay open.
// Post asks for the document to be posted once its rows are stored.
bool TfrmMoveByCell::CloseDocument(bool Post) {
    if (!Shop) return true;
    // An unsaved new header writes nothing.
    if (IsNew) {
        closed_ = true;
        return true;
    }
    // The rows are written whole or not at all, and only while the document
    // is a draft: one posted or deleted on another workstation meanwhile
    // keeps what it has, and the form closes writing nothing (it is no
    // draft to go back to).
    try {
        TqxSqlConnection& conn = Shop->Connection();
        OwnGlobalTransaction tx(conn);
        RequireMoveByCellDraft(conn, IdDoc);
        // Clearing the whole document first also removes stored rows that are no longer in the
        // buffer; rewriting row by row alone would leave them behind.
        execOn(conn, "DELETE FROM TempKartByCell WHERE IdDocMove = :IdDoc", {{"IdDoc", db::Value(IdDoc)}});
        for (Rows.first(); !Rows.eof(); Rows.next()) {
            const int idRow = db::intOf(Rows, "IDROW");
            // writeRow has already shown its message, so only the result is passed on, before the
            // commit is reached.
            if (!writeRow(idRow, &Rows)) return false;
        }
        tx.commit();
    } catch (const TStateRefused& e) {
        ShowWarning(e.what());
        // A refusal still counts as finished: with closed_ set, the close query does not try the
        // same write again.
        closed_ = true;
        return true;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    closed_ = true;
    // Posting follows the commit, so it works on the rows just stored. It is skipped while the
    // header is open for editing, whose changes are not saved. If posting is refused, the warning
    // is shown and the form closes with the document left a draft.
    if (Post && !HeaderEdit) {
        std::string error;
        if (!TShopMoveByCell(*Shop).ChangeStatus(IdDoc, 0, error)) ShowWarning(error);
    }
    return true;
}

// Hidden forms of this type are passed over; null when none is on screen.
TfrmMoveByCell* OpenMoveByCellForm() {
    for (Form* f : app().forms())
        if (auto* m = dynamic_cast<TfrmMoveByCell*>(f); m && m->visible()) return m;
    return nullptr;
}

// Copies the rows to a local table, lets the goods card work on it, then rebuilds Rows from it.
// False means that it never got as far as the card, and Rows keeps its records. Incoming goods
// have no source place, so no address is asked for them.
bool TfrmMoveByCell::PacketInput(bool Incoming) {
    if (!Shop || HeaderEdit || IdSection() <= 0) return false;
    // By racks the place the goods are taken from is asked first.
    int part = 0, rack = 0, cell = 0;
    if (!Incoming && !IsCellInSpr) {
        TShopKartByCell cells(Shop->Connection());
        if (!cells.AskCellAddress(part, rack, cell)) return false;
    }
    // The card works on a local table: the rows are copied there and read
    // back when it closes.
    std::unique_ptr<db::LocalDatabase> own;
    db::LocalDatabase& local = LocalDatabaseOfFolder(Shop->TempDir, own);
    // Declared after own and therefore destroyed before it, so the table never outlives a database
    // held there.
    std::unique_ptr<db::LocalTable> table;
    try {
        // A file left from an earlier run has to go first, or creating the table under the same
        // name would fail.
        if (!ClearLocalTableFile(local, "MoveByCell")) throw std::runtime_error("MoveByCell");
        local.execSql("CREATE TABLE \"MoveByCell\" (IdRow Integer, IdLabel Integer, Code Char(13), Name Char(80), "
                      "PrimIn Char(80), IdPartSectionIn Integer, IdStellageIn Integer, IdCellIn Integer, "
                      "Kol Numeric(10, 3), PrimOut Char(80), IdPartSectionOut Integer, IdStellageOut Integer, "
                      "IdCellOut Integer)");
        table = std::make_unique<db::LocalTable>(local, "MoveByCell");
        table->open();
        for (Rows.first(); !Rows.eof(); Rows.next()) {
            // Fields are matched by name here and on the way back, and a field found on one side
            // only is skipped. The column names above must therefore agree with those Load
            // defines.
            table->append();
            for (int i = 0; i < Rows.fieldCount(); ++i)
                if (db::Field* f = table->findField(Rows.field(i).name())) f->setValue(Rows.field(i).value());
            table->post();
        }
    } catch (const std::exception& e) {
        ShowError("Ошибка при создании локальной таблицы '" + Shop->TempDir + "MoveByCell.DB'");
        LogSwallowedError(std::string("the local rows of a move: ") + e.what());
        return false;
    }
    // Set before the card is shown, because editMoveRowByReference reads it to choose between an
    // arrival and a move out of a cell.
    packetIncoming_ = Incoming;
    TLargeKartOpening o;
    o.Opener = TLargeKartOpener::CellMovement;
    o.DocMove.TypeMove = Incoming ? "+" : "-";
    o.DocMove.TypeKart = Incoming ? 1 : 0;
    o.DocMove.IdTypeSection = IdTypeOper;
    o.IdSection = IdSection();
    o.IsByCell = true;
    // All three stay 0 when no address was asked for.
    o.IdPartSectionFilter = part;
    o.IdStellageFilter = rack;
    o.IdCellFilter = cell;
    // A plain pointer: the table still belongs to this method, which reads it after the card has
    // closed.
    o.DocTable = table.get();
    const Variant date = edtDate->GetDate();
    o.DateDoc = date.isEmpty() ? TDateTime::today() : date.asDateTime();
    o.ShowSumma = false;
    o.DocFormVisible = visible();
    o.Caption = caption() + " Склад/ секция: " + cbSection->text();
    TfrmDocLargeKart* card = SharedLargeKart(IdSection());
    card->Shop = Shop;
    // Holds inPacketInput_ true until the method is left by whatever way, an exception included.
    // EditMoveRow chooses the reference card by this flag, and a flag left on would send later
    // manual edits there too.
    struct Packet {
        bool& on;
        explicit Packet(bool& On) : on(On) { on = true; }
        ~Packet() { on = false; }
    } packet(inPacketInput_);
    try {
        card->ShowLargeKart(o);
    } catch (const std::exception& e) {
        // The method goes on after an error, so rows entered before it are still read back below.
        ShowError(e.what());
    }
    // The rows as the card and the row card left them.
    Rows.emptyDataSet();
    table->close();
    table->open();
    for (table->first(); !table->eof(); table->next()) {
        // The row cards give a record its id when it is accepted; a record still without one was
        // not confirmed and is dropped.
        if (db::intOf(*table, "IDROW") <= 0) continue;
        Rows.append();
        for (int i = 0; i < table->fieldCount(); ++i)
            if (db::Field* f = Rows.findField(table->field(i).name())) f->setValue(table->field(i).value());
        Rows.post();
    }
    table->close();
    // With places from the reference the rows show the records' texts.
    if (IsCellInSpr)
        for (Rows.first(); !Rows.eof(); Rows.next()) {
            Rows.edit();
            for (const char* side : {"IN", "OUT"}) {
                const std::string s = side;
                // Read again by the cell's id, since the local table has room for 80 characters of
                // this text and Rows for 122.
                const db::Value text = SelectOneValue(Shop->DatabaseName(),
                                                      "SELECT TRIM(Code) || ' ' || TRIM(Name) FROM SprCells WHERE Id = :Id",
                                                      {{"Id", db::Value(db::intOf(Rows, "IDCELL" + s))}});
                Rows["PRIM" + s].setAsString(text.isNull() ? std::string() : Trim(text.asString()));
            }
            Rows.post();
        }
    // The loops above leave the buffer at its end or on its last record; the grid should start
    // from the top.
    Rows.first();
    return true;
}

// An Id of 0 or less opens a new document. Shop has to be set before Load, which does nothing
// without it.
void ShowMoveByCellForm(TShop& Shop, int IdTypeOper, int Id, int IdReestrFields) {
    auto* f = app().createForm<TfrmMoveByCell>("frmMoveByCell");
    f->Shop = &Shop;
    f->IdTypeOper = IdTypeOper;
    f->IdReestrFields = IdReestrFields;
    f->Load(Id);
    f->showModal();
    // The name is given up before the release, which destroys the form later, so that another one
    // can be created under the same name meanwhile.
    f->setName("");
    f->release();
}

// The key is passed by reference: when the additional fields' handler zeroes it, it counts as used
// and does not reach the base form.
void TfrmMoveByCell::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (Controls) Controls->HandleFormKeyUp(key, shift);
    if (key) TFormKart::keyUp(key, shift);
}
