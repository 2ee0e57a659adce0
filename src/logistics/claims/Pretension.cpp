/*
 * Shows, edits, saves and deletes a claim, and has its correcting documents formed. The opening
 * functions at the end build the window through newWindow, which sets the shop, prepares the
 * queries, sets the mode and only then loads the data. Edits to the header and the rows stay in
 * the datasets' change logs until SaveClaim writes both in one transaction. Forming documents and
 * deleting a claim work on the stored data instead, each in its own transaction that first locks
 * the claim's row.
 */
#include "logistics/claims/Pretension.h"

#include "core/data/CheckedProcedureName.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopDoc.h"
#include "goods/ShopSprPanelCode.h"
#include "logistics/claims/PretensionAddLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DisplayControls.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableRecords.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/base/FormLayout.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// This one name serves as the table, the key of record locks, the generator of ids and the subject
// of rights, so these uses have to change together.
const char* const kTable = "PRETENSIONS";
const char* const kNoRights = "Уточните свои права у администратора";
// The print forms of claims.
constexpr int kReportSection = 64;

// A missing field and a null both read as 0, so ApplyPretensionRowRules needs no case for them.
// The result is the integer form of a currency value, which setAsCurrency takes back.
int64_t scaled(const db::Field* F) { return F && !F->isNull() ? F->asCurrency() : 0; }

// In this code right 1 is asked for before editing a claim and right 2 before creating one.
bool hasRight(TShop& Shop, int N) { return HasAnyTableRight(Shop, GetAnyTableTask(kTable), N); }

// The lock of a record given back when the scope ends, on every path.
struct LockRelease {
    // Build this only after LockDoc has succeeded, because the destructor unlocks without asking.
    // Shop is a reference and has to outlive the object.
    TShop& Shop;
    int Id;
    ~LockRelease() { Shop.UnLockDoc(kTable, Id); }
};

const char* const kDocumentsFormed = "По претензии сформированы документы. Удаление запрещено";

std::string notFound(int Id) { return "Претензия (Id=" + std::to_string(Id) + ") не найдена"; }

// The claim's row read and locked in the connection's global transaction:
// forming its documents and deleting it both hold it, so one of them waits
// for the other and then sees what it did.
void lockClaim(TqxSqlConnection& Conn, int Id) {
    // Call this with the transaction already open: the row lock lasts until that transaction ends,
    // and whatever is to be protected must happen before the commit.
    RequireLockedState(Conn, {.Table = kTable,
                              .KeyColumn = "Id",
                              .Key = db::Value(Id),
                              .Columns = "IDMAININ, IDMAINOUT",
                              .Allows = {},
                              .Refusal = notFound(Id),
                              .Busy = {}});
}

// Whether a document formed from the claim is still there.
bool documentsFormed(const std::string& Base, int Id) {
    // The join to main makes a link to a deleted document count as nothing: with IDMAINOUT = 512
    // and no document 512, m.id is null and the count is 0. Once its drafts are deleted, a claim
    // can therefore be deleted again.
    for (const char* column : {"IDMAININ", "IDMAINOUT"})
        if (SelectOneValue(Base,
                           std::string("select count(m.id) from PRETENSIONS p left outer join main m on m.id = p.") +
                               column + "  where p.id = :Id and m.id > 0 ",
                           {{"Id", Id}})
                .asInt64() > 0)
            return true;
    return false;
}

} // namespace

// The order of the steps matters, as the satisfied quantity is held to the claimed one after that
// has itself been cut. A shortage with 10 in the document, 12 claimed and 11 satisfied becomes 10
// claimed, 10 satisfied and 0 refused. The same figures as a surplus stay at 12 and 11, with 1
// refused.
void ApplyPretensionRowRules(TPretensionRowQuantities& Q) {
    if (Q.Quantity < 0) Q.Quantity = 0;
    if (Q.QuantitySatisfy < 0) Q.QuantitySatisfy = 0;
    // Only shortage (0) and defect (2) are bounded by the document, since no more can be missing
    // or spoiled than it lists. A surplus, and a row whose kind is still -1, are not cut.
    if ((Q.Kind == 0 || Q.Kind == 2) && Q.Quantity > Q.QuantityByDoc) Q.Quantity = Q.QuantityByDoc;
    if (Q.QuantitySatisfy > Q.Quantity) Q.QuantitySatisfy = Q.Quantity;
    // The refused quantity is derived and never entered, so satisfied and refused add up to the
    // claimed quantity.
    Q.QuantityNoSatisfy = Q.Quantity - Q.QuantitySatisfy;
}

// Builds the controls, binds them to the datasets and hooks up the events. No query is opened
// here: their texts are set in InitForm and the data is read in LoadClaim.
TfrmPretension::TfrmPretension(Component* owner) : TFormKart(owner) {
    setCaption("Претензия");
    setClientSize(900, 600);
    auto* header = add<Panel>("pnlHeader");
    header->setAlign(Align::Top);
    header->setHeight(150);
    auto label = [&](Control* parent, const char* name, const char* text, int left, int top, int width) {
        auto* l = parent->add<Label>(name);
        l->setCaption(text);
        l->setBounds(left, top, width, 16);
        return l;
    };
    lblSource = label(header, "lblSource", "", 8, 4, 880);
    label(header, "lblNDoc", "Номер", 8, 28, 60);
    edtNDoc = header->add<DBEdit>("edtNDoc");
    edtNDoc->setBounds(70, 26, 100, 22);
    label(header, "lblDateDoc", "Дата", 180, 28, 40);
    edtDateDoc = header->add<DBDateTimeEdit>("edtDateDoc");
    edtDateDoc->setBounds(222, 26, 110, 22);
    label(header, "lblManager", "Менеджер", 8, 56, 60);
    pcManager = header->add<TShopCommonSprPanelCode>("pcManager");
    pcManager->setBounds(70, 52, 400, 24);
    label(header, "lblPrim", "Примечание", 8, 84, 60);
    edtPrim = header->add<DBEdit>("edtPrim");
    edtPrim->setBounds(70, 82, 400, 22);
    gbAdjustmentSF = header->add<GroupBox>("gbAdjustmentSF");
    gbAdjustmentSF->setCaption("Корректирующий СФ");
    gbAdjustmentSF->setBounds(490, 26, 390, 80);
    chbAdjustmentSF = gbAdjustmentSF->add<DBCheckBox>("chbAdjustmentSF");
    chbAdjustmentSF->setCaption("Корр. СФ");
    chbAdjustmentSF->setBounds(8, 18, 90, 20);
    edtNDocSF = gbAdjustmentSF->add<DBEdit>("edtNDocSF");
    edtNDocSF->setBounds(100, 18, 100, 22);
    edtDateDocSF = gbAdjustmentSF->add<DBDateTimeEdit>("edtDateDocSF");
    edtDateDocSF->setBounds(210, 18, 110, 22);
    btnAppendFromDoc = header->add<Button>("btnAppendFromDoc");
    btnAppendFromDoc->setCaption("Добавить товары из исходного документа");
    btnAppendFromDoc->setBounds(8, 116, 300, 26);
    btnAppendFromDoc->OnClick = [this](Component*) { btnAppendFromDocClick(); };
    tcKind = add<PageControl>("tcKind");
    tcKind->setAlign(Align::Top);
    tcKind->setHeight(24);
    // The order of the pages is part of the filter: tcKindChange takes the page index less 1 as
    // the kind, so page 1 is kind 0, page 2 is kind 1 and page 3 is kind 2.
    for (const auto& [name, text] : {std::pair{"tsAll", "Все товары"}, std::pair{"tsShortage", "Недостача"},
                                     std::pair{"tsSurplus", "Излишки"}, std::pair{"tsDefect", "Брак"}})
        tcKind->addPage(name, text);
    tcKind->setActivePageIndex(0);
    tcKind->OnChange = [this](Component*) { tcKindChange(); };
    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbPrint1) | NavBit(nbPreview1));
    nav->SetDataSource(&dsRows);
    // navBtnDelete puts its own question, so the navigator's would be a second one.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnPrint = [this](Component*) { navBtnPrint(); };
    nav->OnBtnPreview = [this](Component*) { navBtnPreview(); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    btnEdit = buttons->add<Button>("btnEdit");
    btnEdit->setCaption("Редактирование");
    btnEdit->setBounds(8, 8, 140, 26);
    btnEdit->OnClick = [this](Component*) { btnEditClick(); };
    cxButton1 = buttons->add<Button>("cxButton1");
    cxButton1->setCaption("Сформировать документы");
    cxButton1->setBounds(160, 8, 200, 26);
    cxButton1->OnClick = [this](Component*) { cxButton1Click(); };
    BtnOk = buttons->add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(700, 8, 90, 26);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = buttons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(800, 8, 90, 26);
    BtnCancel1->OnClick = [this](Component*) { BtnCancel1Click(); };
    // Parent for the listing panel that navBtnInsert creates for the duration of a packet input.
    pnlHidden = add<Panel>("pnlHidden");
    pnlHidden->setVisible(false);
    grdRows = add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->InitSetting();
    grdRows->setRowSelect(false);
    grdRows->setRestrictAppend(true);
    grdRows->setDataSource(&dsRows);
    dsHeader.setDataSet(&qHeader);
    dsRows.setDataSet(&qRows);
    dsSource.setDataSet(&qSource);
    for (DBEdit* e : {edtNDoc, edtPrim, edtNDocSF}) e->setDataSource(&dsHeader);
    edtNDoc->setDataField("NDOC");
    edtPrim->setDataField("PRIM");
    edtNDocSF->setDataField("NDOCADJUSTMENTSF");
    edtDateDoc->setDataSource(&dsHeader);
    edtDateDoc->setDataField("DATEDOC");
    edtDateDocSF->setDataSource(&dsHeader);
    edtDateDocSF->setDataField("DATEDOCADJUSTMENTSF");
    chbAdjustmentSF->setDataSource(&dsHeader);
    chbAdjustmentSF->setDataField("ISADJUSTMENTSF");
    // The box is bound to an integer column, so its two states are stored as 1 and 0.
    chbAdjustmentSF->valueChecked = "1";
    chbAdjustmentSF->valueUnchecked = "0";
    // Hooked to the dataset rather than the grid, so rows posted by code go through the same
    // quantity rules as rows typed by the user.
    qRows.beforePost = [this](db::DataSet&) { qRowsBeforePost(); };
    qRows.afterDelete = [this](db::DataSet&) { qRowsAfterDelete(); };
    OkButton = BtnOk;
    // FormCreate: the settings of the claims, the base caption, no picker yet.
    if (TcsCommonSetting* s = MainShop ? MainShop->csCommonSetting : nullptr) {
        ShowQuantityCheck = s->ReadBool("ПРЕТЕНЗИИ", "SHOWQUANTITYCHECK", true,
                                        "Показывать столбец \"Кол-во пересчитанное\"");
        s->ReadString("ПРЕТЕНЗИИ", "QUANTITYCAPTION", QuantityCaption, "Кол-во расхождение",
                      "Заголовок столбца \"Quantity\"");
    }
    // Kept before a mode is set, because SetMode appends its suffix to this text; appending to the
    // current caption would pile the suffixes up.
    BaseCaption = caption();
    // Every claim window opens where the user left the last one.
    if (FormLayoutDefaultUser) {
        Layout = make<TFormLayout>("FormLayout1");
        Layout->SetLayoutName("frmPretension");
    }
    OnCloseQuery = [this](Component*, bool& CanClose) {
        // BtnOkClick sets closingSaved_ after a successful save, so the user is not asked again
        // about a claim already written.
        if (closingSaved_ || !HasChanges()) return;
        if (AskQuestion("Данные были изменены", "Сохранить изменения?")) {
            // A claim that could not be written stays on screen with its
            // changes rather than losing them.
            CanClose = SaveClaim();
        } else {
            // First the record still being edited is abandoned, then the changes already posted to
            // the change logs are dropped.
            if (qRows.editing()) qRows.cancel();
            if (qHeader.editing()) qHeader.cancel();
            qRows.cancelUpdates();
            qHeader.cancelUpdates();
        }
    };
    OnClose = [this](Component*, CloseAction& Action) {
        Action = CloseAction::Free;
        if (Layout) Layout->SaveLayout();
        // Only a lock this window took is given back.
        if (ownLock_ && Shop && IdDoc > 0) Shop->UnLockDoc(kTable, IdDoc);
        // Cleared so that the destructor does not give the same lock back a second time.
        ownLock_ = false;
    };
}

TfrmPretension::~TfrmPretension() {
    // The handlers capture this window. They are detached before the members are destroyed, so a
    // dataset being torn down cannot call into a window that is half gone.
    qRows.beforePost = qRows.afterDelete = nullptr;
    // Covers a window destroyed without passing through OnClose.
    if (ownLock_ && Shop && IdDoc > 0) Shop->UnLockDoc(kTable, IdDoc);
}

// Has to run before SetMode and LoadClaim: it gives the queries their database and text. Without a
// shop it returns at once and leaves them unset.
void TfrmPretension::InitForm() {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    pcManager->SetIdTypeSpr(9);
    const std::string base = Shop->DatabaseName();
    for (TcsQuery* q : {&qHeader, &qRows, &qSource, &qDecisions}) q->SetDatabaseName(base);
    qHeader.SetSqlText("select p.* from \npretensions p where p.id = :Iddoc");
    qHeader.MainTableName = kTable;
    // The goods' code and name come from label by a left join, so a row whose goods no longer
    // exist is still listed, with both empty.
    qRows.SetSqlText("select p.*,\nl.code, l.fullname\n from pretensionrows p\nleft outer join label l on l.id = "
                     "p.idlabel\nwhere p.idpretension = :Iddoc");
    qRows.MainTableName = "pretensionrows";
    qRows.KeyFields = "Id";
    // These two belong to label, not to pretensionrows, and must stay out of the statements that
    // write the rows.
    qRows.NoUpdateFields = "CODE,FULLNAME";
    qRows.setPacketRecords(0);
    qSource.SetSqlText("select m.Datedoc, m.Ndoc, m.Summa,\nm.NameType1, m.NameType2, m.IdType1, m.IdType2,\n"
                       "m.NameSpr1,   m.NameSpr2, m.IdSpr1, m.IdSpr2,\nmv.name as MovesName, m.IdMoves, "
                       "mv.IDTYPESECTION as MovesIDTYPESECTION\n\nfrom \nmain m \nleft outer join moves mv on mv.id = "
                       "m.idmoves\nwhere m.id = :Iddoc");
    qSource.setReadOnly(true);
    qDecisions.SetSqlText("select * from pretensiondecisions order by name");
    qDecisions.setReadOnly(true);
    // The definition of the claim rows as a user-defined table is what the packet input works
    // from; while IdRowsTypeSpr is not positive, navBtnInsert does nothing.
    const TSelectedRows def = SelectRows(base,
                                         "select Id,PIFIELDNAME,TableName,AliasName from DefineSprInAnyTable where "
                                         "upper(aliasname) = 'PRETRWS' and upper(tablename) = 'PRETENSIONROWS'",
                                         {});
    if (!def.Empty()) {
        IdRowsTypeSpr = db::intOf(def.Field(0, "ID"));
        PIFieldName = Trim(def.Field(0, "PIFIELDNAME").isNull() ? "" : def.Field(0, "PIFIELDNAME").asString());
        RowsTableName = Trim(def.Field(0, "TABLENAME").asString());
        // The local table of the packet input prefixes its columns with the alias: PRETRWS gives
        // PRETRWS_QUANTITY for QUANTITY.
        RowsPrefix = UpperCaseRus(Trim(def.Field(0, "ALIASNAME").asString())) + "_";
    }
    // The rows grid has the list popup of its navigator.
    if (!SprPopupRows) {
        SprPopupRows = make<TSprPopup>("SprPopupRows");
        SprPopupRows->SetDBNavigator(nav);
        grdRows->setPopupMenu(SprPopupRows);
    }
}

// Puts the controls and both datasets into one of the three modes. It comes before LoadClaim in
// newWindow because a new claim is appended there, and the header must already be writable.
void TfrmPretension::SetMode(int Mode) {
    DocMode = Mode;
    const char* suffix = Mode == pmNew ? ". Добавление нового документа"
                         : Mode == pmView ? ". Просмотр документа"
                                          : ". Редактирование документа";
    setCaption(BaseCaption + suffix);
    const bool view = Mode == pmView;
    BtnOk->setVisible(!view);
    btnEdit->setVisible(view);
    qHeader.setReadOnly(view);
    qRows.setReadOnly(view);
    for (Control* c : std::initializer_list<Control*>{edtNDoc, edtPrim, edtNDocSF, edtDateDoc, edtDateDocSF,
                                                       chbAdjustmentSF})
        c->setEnabled(!view);
    pcManager->setEnabled(!view);
    btnAppendFromDoc->setEnabled(!view);
    grdRows->SetReadOnly(view);
    nav->Buttons(nbInsert1)->SetLocked(view);
    if (SprPopupRows) SprPopupRows->CheckItems();
    // Called for the lock on the delete button, which depends on the mode as well as on the rows.
    // While the rows are not open yet the button stays locked, and rereadRows settles it later.
    qRowsAfterDelete();
}

// Reads the claim by IdDoc, then its source document by IdMain, then the rows. The decisions are
// opened first because buildColumns makes its drop-down list from them.
void TfrmPretension::LoadClaim() {
    qDecisions.close();
    qDecisions.open();
    qHeader.close();
    qHeader.ParamByName("Iddoc")->set(IdDoc);
    qHeader.open();
    // A new claim arrives with IdDoc = -1 and the document it is raised against in IdMain, which
    // must not be overwritten. For a stored claim the document is taken from the header just read.
    if (!(IdDoc < 0 && IdMain > 0)) IdMain = qHeader.isEmpty() ? 0 : db::intOf(qHeader, "IDMAIN");
    qSource.close();
    qSource.ParamByName("Iddoc")->set(IdMain);
    qSource.open();
    if (IdDoc <= 0) {
        // A claim without an id gets an empty header, which stays open for input until SaveClaim
        // posts it.
        qHeader.append();
        qHeader["IDMAIN"].setAsInteger(IdMain);
        for (const char* f : {"STATUS", "ISADJUSTMENTSF", "IDMANAGER", "IDMAININ", "IDMAINOUT"})
            if (db::Field* x = qHeader.findField(f)) x->setAsInteger(0);
        qHeader["DATEDOC"].setAsDateTime(TDateTime::now().datePart());
    }
    // The manager's picker is not bound to the dataset: its value is set here by hand and compared
    // with the header again in SaveClaim.
    pcManager->SetIdValue(qHeader.isEmpty() && !qHeader.editing() ? 0 : db::intOf(qHeader, "IDMANAGER"));
    gbAdjustmentSF->setVisible(true);
    if (!qSource.isEmpty())
        lblSource->setCaption("Документ основание: № " + Trim(db::textOf(qSource, "NDOC")) + " от " +
                              FormatDateTime("dd.mm.yyyy", db::dateOf(qSource, "DATEDOC")) + ", " +
                              Trim(db::textOf(qSource, "MOVESNAME")));
    rereadRows();
}

// Closing the query discards row changes that were not saved, so callers save first. With the id
// of a claim not stored yet the result is simply empty. The columns are rebuilt with each opening.
void TfrmPretension::rereadRows() {
    qRows.close();
    qRows.ParamByName("Iddoc")->set(IdDoc);
    qRows.open();
    buildColumns();
    qRowsAfterDelete();
}

void TfrmPretension::buildColumns() {
    grdRows->ClearColumns();
    struct Col {
        const char* field;
        std::string title;
        int width;
        bool visible;
    };
    for (const Col& c : {Col{"CODE", "Код", 70, true}, Col{"FULLNAME", "Наименование", 250, true},
                         Col{"IDKINDPRETENSION", "Вид претензии", 100, true},
                         Col{"QUANTITYBYDOC", "Кол-во в документе", 80, true},
                         Col{"QUANTITY", QuantityCaption, 80, true},
                         Col{"QUANTITYCHECK", "Кол-во пересчитанное", 80, ShowQuantityCheck},
                         Col{"QUANTITYSATISFY", "Кол-во удовлетворить", 80, true},
                         Col{"QUANTITYNOSATISFY", "Кол-во отказать", 80, true},
                         Col{"IDDECISION", "Решение", 120, true}}) {
        TcsColumn* col = grdRows->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
        col->setVisible(c.visible);
        const std::string f = c.field;
        // Code and name come from the goods, the document quantity from the source row, and the
        // refused quantity from the rules applied on posting, so typing into them would have no
        // meaning.
        if (f == "CODE" || f == "FULLNAME" || f == "QUANTITYBYDOC" || f == "QUANTITYNOSATISFY") col->SetReadonly(true);
        if (f == "IDKINDPRETENSION") {
            col->setEditorKind(EditorKind::ImageCombo);
            // Rows taken from the document start with kind -1, which is none of these items, so
            // the kind has to be picked by the user.
            col->setImageItems({{"0", -1, "Недостача"}, {"1", -1, "Излишки"}, {"2", -1, "Брак"}}, true);
        }
        if (f == "IDDECISION" && qDecisions.active()) {
            // The blank item stands for 0, the value a new row has while no decision is made.
            std::vector<ImageComboItem> items{{"0", -1, ""}};
            for (qDecisions.first(); !qDecisions.eof(); qDecisions.next())
                items.push_back({std::to_string(db::intOf(qDecisions, "ID")), -1, Trim(db::textOf(qDecisions, "NAME"))});
            col->setEditorKind(EditorKind::ImageCombo);
            col->setImageItems(std::move(items), true);
        }
    }
}

bool TfrmPretension::HasChanges() const {
    // A change counts both when it is posted and waiting in the log and when its record is still
    // being edited. A dataset that is not open counts as unchanged.
    return (qHeader.active() && (qHeader.changeCount() > 0 || qHeader.editing())) ||
           (qRows.active() && (qRows.changeCount() > 0 || qRows.editing()));
}

// Reads the row's figures, applies the rules and writes the three adjusted quantities back before
// the row is stored in the dataset. A null kind is taken as 0, a shortage, and so is held to the
// document's quantity; -1 is passed on as it is.
void TfrmPretension::qRowsBeforePost() {
    TPretensionRowQuantities q;
    q.QuantityByDoc = scaled(qRows.findField("QUANTITYBYDOC"));
    q.Quantity = scaled(qRows.findField("QUANTITY"));
    q.QuantitySatisfy = scaled(qRows.findField("QUANTITYSATISFY"));
    const db::Field* kind = qRows.findField("IDKINDPRETENSION");
    q.Kind = kind && !kind->isNull() ? kind->asInteger() : 0;
    ApplyPretensionRowRules(q);
    qRows["QUANTITY"].setAsCurrency(q.Quantity);
    qRows["QUANTITYSATISFY"].setAsCurrency(q.QuantitySatisfy);
    qRows["QUANTITYNOSATISFY"].setAsCurrency(q.QuantityNoSatisfy);
}

// Besides following a deletion, this is the general refresh of the delete button, called wherever
// the mode or the set of rows has changed.
void TfrmPretension::qRowsAfterDelete() {
    nav->Buttons(nbDelete1)->SetLocked(DocMode == pmView || !qRows.active() || qRows.isEmpty());
    if (SprPopupRows) SprPopupRows->CheckItems();
}

void TfrmPretension::SetKindTab(int Index) {
    if (tcKind->activePageIndex() != Index) tcKind->setActivePageIndex(Index);
    // Applied even when the tab is already the current one, which is what sets the filter anew
    // after the rows were read again.
    tcKindChange();
}

void TfrmPretension::tcKindChange() {
    const int tab = tcKind->activePageIndex();
    // An open row is posted before the filter changes, so that its edits are kept and its
    // quantities are checked under the old view.
    if (qRows.editing()) qRows.post();
    if (tab <= 0) {
        qRows.setFiltered(false);
        qRows.setFilter("");
    } else {
        // The defect tab, index 3, gives "IDKINDPRETENSION = 2". Rows whose kind is still -1 show
        // only under the tab of all goods.
        qRows.setFilter("IDKINDPRETENSION = " + std::to_string(tab - 1));
        qRows.setFiltered(true);
    }
}

void TfrmPretension::writeHeader(TqxSqlConnection& Conn) {
    // The header is one row: written here with bound values, its change log
    // kept until the whole claim is committed.
    const int dialect = Conn.Attachment().dialect();
    // Only fields that the table really has in the catalogue are written. Both sides are put into
    // capitals so that spelling does not matter.
    std::set<std::string> columns;
    for (const TCatalogueField& f : CatalogueFields(Conn, kTable)) columns.insert(UpperCaseRus(f.Name));
    std::string names, values;
    TSqlParamValues params;
    for (int i = 0; i < qHeader.fieldCount(); ++i) {
        const db::Field& f = qHeader.field(i);
        const std::string name = UpperCaseRus(f.name());
        if (!columns.count(name)) continue;
        // The formed documents are the forming's to write: the window's copy
        // is as old as the window, and written back it would lose drafts
        // formed since (on another workstation, or by this window's own
        // button, which leaves the header as read). A new claim takes the
        // columns' default.
        if (name == "IDMAININ" || name == "IDMAINOUT") continue;
        // Parameters are named after the field's index; gaps left by skipped fields do no harm, as
        // values are bound by name.
        const std::string p = "P" + std::to_string(i);
        names += (names.empty() ? "" : ", ") + db::sqlIdentifier(name, dialect);
        values += (values.empty() ? ":" : ", :") + p;
        params.push_back({p, f.value()});
    }
    // One statement serves both a new and a stored claim: a matching ID updates the row, otherwise
    // it is inserted. The ID therefore has to be in the header before this point, which SaveClaim
    // sees to.
    ExecStatement(Conn.Name(), "UPDATE OR INSERT INTO PRETENSIONS (" + names + ") VALUES (" + values + ") MATCHING (ID)",
                  params);
}

// Posts what is open, fills in the ids, then writes header and rows together. On failure the error
// is shown and false returned, and the callers keep the window open.
bool TfrmPretension::SaveClaim() {
    if (!Shop) return false;
    try {
        // The id is taken once: if the write fails, IdDoc keeps it and the next attempt uses the
        // same number.
        if (IdDoc <= 0) IdDoc = Shop->GenId->NextId(kTable);
        if (qHeader.state() == db::DataSetState::Insert && db::intOf(qHeader, "ID") <= 0) qHeader["ID"].setAsInteger(IdDoc);
        if (qHeader.editing()) qHeader.post();
        if (qRows.editing()) qRows.post();
        // The header is reopened only when the id is missing or another manager was picked, so
        // saving an untouched claim does not mark its header as changed.
        if (db::intOf(qHeader, "ID") <= 0 || db::intOf(qHeader, "IDMANAGER") != pcManager->GetIdValue()) {
            qHeader.edit();
            if (db::intOf(qHeader, "ID") <= 0) qHeader["ID"].setAsInteger(IdDoc);
            if (db::intOf(qHeader, "IDMANAGER") != pcManager->GetIdValue())
                qHeader["IDMANAGER"].setAsInteger(pcManager->GetIdValue());
            qHeader.post();
        }
        const bool filtered = qRows.filtered();
        // With a kind tab active the loop would pass over the hidden rows and leave them without
        // their claim, so the filter is lifted and put back afterwards.
        qRows.setFiltered(false);
        for (qRows.first(); !qRows.eof(); qRows.next())
            if (db::intOf(qRows, "IDPRETENSION") <= 0) {
                qRows.edit();
                qRows["IDPRETENSION"].setAsInteger(IdDoc);
                qRows.post();
            }
        qRows.setFiltered(filtered);
        TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
        {
            // Header and rows are committed together; an exception leaves the scope before the
            // commit, so a claim is not stored with half of its changes.
            OwnGlobalTransaction tx(conn);
            if (qHeader.changeCount() > 0) writeHeader(conn);
            if (qRows.changeCount() > 0) qRows.ApplyUpdates();
            tx.commit();
        }
        // Done only after the commit: until then the header's changes must stay in the log, so
        // that a failed save can be repeated.
        qHeader.mergeChangeLog();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    if (Shop->User) Shop->User->WriteDocAction(0, IdDoc, 1, kTable, "", 0);
    return true;
}

void TfrmPretension::BtnOkClick() {
    // Going back to all goods posts the open row and lifts the filter before the claim is written.
    SetKindTab(0);
    if (!SaveClaim()) return;
    closingSaved_ = true;
    // ShowPretensionCard runs the window modally and recognises a saved claim by this result; a
    // window shown on its own is just closed.
    if (isModal()) setModalResult(mr::Ok);
    else close();
}

// Unsaved changes are dealt with in OnCloseQuery, which asks whether to save them.
void TfrmPretension::BtnCancel1Click() { close(); }

// Turns a window opened for viewing into an editing one. Each refusal returns before SetMode, so
// the window then stays in view mode.
void TfrmPretension::btnEditClick() {
    if (!Shop) return;
    if (!hasRight(*Shop, 1)) {
        ShowInfo(kNoRights);
        return;
    }
    if (IdDoc > 0) {
        // The status is read from the database rather than from the window, whose copy is as old
        // as its opening. Only values above 1 refuse; null, 0 and 1 let the editing go on.
        const db::Value status =
            SelectOneValue(Shop->DatabaseName(), "select status from pretensions where id = :Id", {{"Id", IdDoc}});
        if (!status.isNull() && status.asInt64() > 1) {
            ShowWarning("Запрещено редактировать документы в статусе \"Закрыт\"");
            return;
        }
        // The lock is taken once for the life of the window, and ownLock_ tells OnClose that it is
        // this window's to give back.
        if (!ownLock_) {
            if (!Shop->LockDoc(kTable, IdDoc, true, 0)) return;
            ownLock_ = true;
        }
    }
    SetMode(pmEdit);
}

// Returns the number of documents formed, or -1 when nothing was attempted or the forming failed.
// 0 is a normal result: no satisfied rows, or both drafts exist already.
int TfrmPretension::MakeDocuments(int Id) {
    if (!Shop || Id <= 0) return -1;
    const std::string name = ShopDocOf(*Shop).PRETENSION_MakeDoc;
    // A procedure's name cannot be bound as a parameter and is pasted into the statement below, so
    // only the name that passed this check is used there.
    const std::optional<std::string> proc = CheckedProcedureName(name);
    if (!proc) {
        ShowError("Процедура <" + name + "> не найдена в базе данных");
        return -1;
    }
    int64_t count = 0;
    try {
        TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
        OwnGlobalTransaction tx(conn);
        // The procedure makes a direction's draft only while the claim has
        // none: held, the claim's row keeps another workstation's forming
        // off until this one is in, and that one then finds the drafts made
        // here. Held here, not in the procedure, so that one of the user's
        // own is kept off the same way.
        lockClaim(conn, Id);
        // The procedure is read like a table, so a replacement also has to take the claim's id
        // alone, return a CountDoc column and give a row back through SUSPEND.
        count = SelectOneValue(Shop->DatabaseName(), "select CountDoc from " + *proc + "(:IdPretension)",
                               {{"IdPretension", Id}})
                    .asInt64();
        // The commit also ends the lock on the claim's row and lets a waiting workstation go on.
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return -1;
    }
    ShowInfo("Cформировано документов: " + std::to_string(count));
    return static_cast<int>(count);
}

void TfrmPretension::cxButton1Click() {
    // Rows not saved yet are kept unless the documents were formed: then
    // the rows are read again as the procedure left them.
    if (!AskQuestion("Формирование документов", "Сформировать документы?")) return;
    // The procedure reads the stored rows, not those on screen, so unsaved changes would be
    // missing from the documents. Saving also gives a new claim the id that MakeDocuments needs.
    if (HasChanges()) {
        if (!AskQuestion("Данные были изменены", "Сохранить изменения?")) {
            ShowWarning("Необходимо сохранить все изменения, перед формированием документов");
            return;
        }
        if (!SaveClaim()) return;
    }
    if (MakeDocuments(IdDoc) < 0) return;
    rereadRows();
    // The same tab is set again so that the filter fits the rows just read.
    SetKindTab(tcKind->activePageIndex());
}

void TfrmPretension::navBtnDelete() {
    if (DocMode == pmView || !qRows.active() || qRows.isEmpty()) return;
    if (!AskQuestion("Удаление", "Удалить запись?")) return;
    // The row leaves only the window's data here; the table follows when SaveClaim applies the
    // changes, and declining to save brings nothing to the database.
    if (db::intOf(qRows, "ID") > 0) qRows.deleteRecord();
}

void TfrmPretension::navBtnPrint() {
    // Without an installed hook the button does nothing.
    if (GridPrintHooks().Print) GridPrintHooks().Print(*grdRows, caption());
}

void TfrmPretension::navBtnPreview() { PreviewListReportModal(kReportSection); }

// Lets the user mark rows of the source document and appends a claim row for each mark. The
// picking window is made at first use and kept, so it is given the document and section anew every
// time.
void TfrmPretension::btnAppendFromDocClick() {
    if (DocMode == pmView || !Shop || qSource.isEmpty()) return;
    if (!AddLabel) AddLabel = make<TfrmPretensionAddLabel>("frmPretensionAddLabel");
    TfrmPretensionAddLabel& p = *AddLabel;
    p.IdDoc = IdMain;
    Moves move;
    Shop->ReadMoves(db::intOf(qSource, "IDMOVES"), move);
    p.Move = move;
    // The section is the side of the document whose type matches the type of section of its
    // movement. With IDTYPE1 = 5 and a section type of 5 it is IDSPR1; with IDTYPE1 = 7 it is
    // IDSPR2.
    p.IdSection = db::intOf(qSource, "IDTYPE1") == db::intOf(qSource, "MOVESIDTYPESECTION") ? db::intOf(qSource, "IDSPR1")
                                                                                             : db::intOf(qSource, "IDSPR2");
    p.BuildQuery();
    p.OpenRows();
    const ModalResult r = p.showModal();
    if (r == mr::Ok && p.qxInsertRecord1->GetMarkedCount() > 0) {
        for (const std::string& mark : p.qxInsertRecord1->Marks()) {
            const int id = StrToIntSafe(mark);
            if (id <= 0) continue;
            // The marks are ids of document rows. One that is no longer among the rows read by the
            // picker is passed over, as there is nothing to copy from.
            if (!p.qLabel.locate("ID", db::Value(id))) continue;
            qRows.append();
            qRows["ID"].setAsInteger(Shop->GenId->NextId("PRETENSIONROWS"));
            // On a new claim this is still -1; SaveClaim replaces it.
            qRows["IDPRETENSION"].setAsInteger(IdDoc);
            qRows["IDDOCROW"].setAsInteger(id);
            qRows["IDLABEL"].setAsInteger(db::intOf(p.qLabel, "IDLABEL"));
            qRows["QUANTITYBYDOC"].setValue(db::valueOf(p.qLabel, "KOL"));
            for (const char* f : {"QUANTITYCHECK", "QUANTITY", "QUANTITYSATISFY", "QUANTITYNOSATISFY"})
                qRows[f].setAsInteger(0);
            // No kind is assumed: until one is chosen the row falls under none of the kind tabs,
            // and the procedure drafts it in neither direction.
            qRows["IDKINDPRETENSION"].setAsInteger(-1);
            qRows["IDDECISION"].setAsInteger(0);
            qRows["CODE"].setValue(db::valueOf(p.qLabel, "CODE"));
            qRows["FULLNAME"].setValue(db::valueOf(p.qLabel, "FULLNAME"));
            qRows.post();
        }
    }
    // The picker is used again, so marks left on it would be added a second time at the next
    // opening.
    p.qxInsertRecord1->UnmarkAll();
    qRowsAfterDelete();
}

// A round trip through the packet input: the claim's rows are copied into the local table of a
// listing panel, edited there, and merged back by Id. If rows 11, 12 and 13 go out and 11, 13 and
// 14 come back, 11 and 13 are updated, 14 is appended and 12 is removed where that is allowed. The
// result still waits for SaveClaim.
void TfrmPretension::navBtnInsert() {
    if (DocMode == pmView || !Shop || IdRowsTypeSpr <= 0) return;
    // All rows have to go out: one hidden by a kind filter would be absent on return and taken for
    // a removed one.
    SetKindTab(0);
    if (qRows.editing()) qRows.post();
    const TSelectedRows def =
        SelectRows(Shop->DatabaseName(),
                   "select f.* from DefineSprInAnyTable d, definesprfields f where upper(d.tablename) = "
                   "'PRETENSIONROWS' and f.IdTypespr = d.Id and f.TABLENAME = 'ANYTABLE' and f.fieldName = 'IDLABEL'",
                   {});
    if (def.Empty()) return;
    // A column the result does not have, and a null, both read as an empty string, which lets the
    // defaults below take over.
    auto text = [&](const char* f) { return def.IndexOf(f) >= 0 && !def.Field(0, f).isNull() ? Trim(def.Field(0, f).asString()) : std::string(); };
    auto* panel = pnlHidden->add<TShopAnyTableListingPanel>("P_" + PIFieldName);
    // Frees the panel on every way out, the early return for a broken definition and exceptions
    // included.
    struct Free {
        TShopAnyTableListingPanel* P;
        ~Free() { P->free(); }
    } freePanel{panel};
    panel->IdTypeSpr = IdRowsTypeSpr;
    panel->UserFieldName = text("FIELDNAME");
    panel->RelationField = text("RELATIONFIELDFORPARENT").empty() ? "IDPRETENSION" : text("RELATIONFIELDFORPARENT");
    if (!text("PARENTFIELDSPR").empty()) panel->ParentField = text("PARENTFIELDSPR");
    panel->setCaption(text("FIELDNOTE"));
    panel->setHint(!text("FIELDHINT").empty() ? text("FIELDHINT") : text("FIELDNOTE") + " (F2 - вызов справочника)");
    panel->LoadDefinition();
    if (panel->Broken()) return;
    // Rows left in the local table from an earlier input would otherwise be merged into this
    // claim.
    panel->ClearLocalTable();
    panel->ReopenLocalTable();
    TcsBDEQuery& local = panel->LocalQuery;
    const std::string prefix = RowsPrefix;
    // The columns of the local table follow the user's definition, so a value without a column
    // there is passed over.
    auto put = [&](const std::string& Name, const db::Value& V) {
        if (db::Field* f = local.findField(Name)) f->setValue(V);
    };
    qRows.setFiltered(false);
    for (qRows.first(); !qRows.eof(); qRows.next()) {
        local.append();
        // The Id travels unchanged, as it is the key by which rows are matched on the way back.
        put("ID", db::valueOf(qRows, "ID"));
        put("STATUS", db::Value(0));
        put("ISEDIT", db::Value(0));
        put("IDPRETENSION", db::Value(IdDoc));
        put(prefix + "IDPRETENSION", db::Value(IdDoc));
        put(prefix + "CODE", db::valueOf(qRows, "CODE"));
        put(prefix + "IDLABEL", db::valueOf(qRows, "IDLABEL"));
        // The name is cut to its first 80 characters for the local table only; the full one is
        // read from label again afterwards.
        const db::Value name(SubStr(db::textOf(qRows, "FULLNAME"), 1, 80));
        put(prefix + "IDLABEL_N", name);
        put("IDLABEL_N", name);
        for (const char* f : {"QUANTITYBYDOC", "QUANTITY", "QUANTITYCHECK", "QUANTITYSATISFY", "QUANTITYNOSATISFY",
                              "IDKINDPRETENSION", "IDDECISION"})
            put(prefix + f, db::valueOf(qRows, f));
        local.post();
    }
    // The copied rows are written to the local table before the input starts, and the table is
    // reopened after it to read what was left there.
    if (local.changeCount() > 0) local.ApplyUpdates();
    if (RunPacketInput) RunPacketInput(*panel);
    else panel->PacketInput();
    panel->ReopenLocalTable();
    auto get = [&](const std::string& Name) {
        const db::Field* f = local.findField(Name);
        return f ? f->value() : db::Value();
    };
    std::set<int> kept;
    for (local.first(); !local.eof(); local.next()) {
        const int id = db::intOf(get("ID"));
        if (id <= 0) continue;
        kept.insert(id);
        // A known Id is edited in place; an unknown one was added during the input and becomes a
        // row of this claim under the Id it got there.
        if (qRows.locate("ID", db::Value(id))) {
            qRows.edit();
        } else {
            qRows.append();
            qRows["ID"].setAsInteger(id);
            qRows["IDPRETENSION"].setAsInteger(IdDoc);
        }
        // When the local table has no column for the goods, the row keeps the ones it had.
        const int label = local.findField(prefix + "IDLABEL") ? db::intOf(get(prefix + "IDLABEL")) : db::intOf(qRows, "IDLABEL");
        if (db::intOf(qRows, "IDLABEL") != label) qRows["IDLABEL"].setAsInteger(label);
        // A value the local table does not keep stays as it was.
        for (const char* f : {"QUANTITYBYDOC", "QUANTITY", "QUANTITYCHECK", "QUANTITYSATISFY", "QUANTITYNOSATISFY",
                              "IDKINDPRETENSION", "IDDECISION"})
            if (local.findField(prefix + f)) qRows[f].setValue(get(prefix + f));
        // The goods may have been changed during the input, so code and name are read afresh for
        // the id now in the row. If the goods are not found, the code is emptied and the name
        // comes from the local table.
        const TSelectedRows goods = SelectRows(Shop->DatabaseName(), "select id, code, fullname, ed from label where id = :IdLabel",
                                               {{"IdLabel", label}});
        qRows["CODE"].setValue(goods.Empty() ? db::Value() : goods.Field(0, "CODE"));
        qRows["FULLNAME"].setValue(goods.Empty() ? get(prefix + "IDLABEL_N") : goods.Field(0, "FULLNAME"));
        qRows.post();
    }
    // Rows removed in the packet input leave the claim too, where the
    // program lets a detail row go.
    std::vector<int> gone;
    // The ids are collected before deleting, because removing a row while walking the dataset
    // would move the cursor under the loop.
    for (qRows.first(); !qRows.eof(); qRows.next())
        if (const int id = db::intOf(qRows, "ID"); !kept.count(id)) gone.push_back(id);
    for (int id : gone)
        if (CanDeleteRecord(*Shop, "PRETENSIONROWS", id) && qRows.locate("ID", db::Value(id))) qRows.deleteRecord();
    qRows.first();
    qRowsAfterDelete();
}

namespace {

// The order is binding: InitForm needs the shop, LoadClaim needs both ids and a dataset already
// switched to the mode. Main is 0 for a stored claim, whose document LoadClaim finds in the
// header.
TfrmPretension* newWindow(TShop& Shop, int Id, int Main, int Mode) {
    auto* w = app().createForm<TfrmPretension>("");
    w->Shop = &Shop;
    w->InitForm();
    w->IdDoc = Id;
    w->IdMain = Main;
    w->SetMode(Mode);
    w->LoadClaim();
    return w;
}

} // namespace

bool ShowPretension(int IdDoc, int DocMode) {
    if (!MainShop || IdDoc <= 0) return false;
    TShop& shop = *MainShop;
    if (DocMode != pmView && !hasRight(shop, 1)) {
        ShowInfo(kNoRights);
        return false;
    }
    bool locked = false;
    if (DocMode != pmView) {
        // Locked before the window reads the claim, so that what is edited was read under the
        // lock. Viewing takes no lock.
        if (!shop.LockDoc(kTable, IdDoc, true, 0)) return false;
        locked = true;
    }
    TfrmPretension* w = nullptr;
    try {
        w = newWindow(shop, IdDoc, 0, DocMode);
    } catch (...) {
        // Until TakeLock is called the window does not know of the lock, so a failure while
        // building it has to give the lock back here.
        if (locked) shop.UnLockDoc(kTable, IdDoc);
        throw;
    }
    if (locked) w->TakeLock();
    w->show();
    return true;
}

// Opens the claim already made for the document, or starts a new one. A new claim always opens as
// new, whatever DocMode says, and takes no lock because it has no id to lock yet.
bool ShowPretensionByDoc(int IdMain, int DocMode) {
    if (!MainShop || IdMain <= 0) return false;
    TShop& shop = *MainShop;
    const db::Value id =
        SelectOneValue(shop.DatabaseName(), "Select Id from Pretensions where idmain = :IdMain", {{"IdMain", IdMain}});
    if (!id.isNull() && id.asInt64() > 0) return ShowPretension(static_cast<int>(id.asInt64()), DocMode);
    if (!hasRight(shop, 2)) {
        ShowInfo(kNoRights);
        return false;
    }
    // The -1 together with a document id is what makes LoadClaim keep IdMain and append a header.
    newWindow(shop, -1, IdMain, pmNew)->show();
    return true;
}

// Returns the claim's id only when the window was closed with a successful Ok; cancelling, or
// having no shop or id, gives 0.
int ShowPretensionCard(int IdDoc, bool ViewOnly) {
    if (!MainShop || IdDoc <= 0) return 0;
    TfrmPretension* w = newWindow(*MainShop, IdDoc, 0, ViewOnly ? pmView : pmEdit);
    const ModalResult r = w->showModal();
    // Closing may already have set the window's own freeing going, and it must not be released
    // twice.
    if (!w->leaving()) w->release();
    return r == mr::Ok ? IdDoc : 0;
}

// False with an empty ErrorText means that there was no shop, the user declined or the record's
// lock was not obtained; in the other cases the text gives the reason.
bool DeletePretension(int Id, bool Ask, std::string& ErrorText) {
    ErrorText.clear();
    if (!MainShop) return false;
    TShop& shop = *MainShop;
    const std::string base = shop.DatabaseName();
    const TSqlParamValues p{{"Id", Id}};
    try {
        const TSelectedRows head = SelectRows(base, "select * from PRETENSIONS where Id = :Id", p);
        if (head.Empty()) {
            ErrorText = notFound(Id);
            return false;
        }
        // Checked before the question, so that the user is not asked to confirm a deletion that
        // would be refused.
        if (documentsFormed(base, Id)) {
            ErrorText = kDocumentsFormed;
            return false;
        }
        if (Ask) {
            const db::Value date = head.Field(0, "DATEDOC");
            if (!AskQuestion("Удаление претензии",
                             "Удалять претензию № " + Trim(head.Field(0, "NDOC").isNull() ? "" : head.Field(0, "NDOC").asString()) +
                                 " от " + (date.isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", date.asDateTime())) +
                                 "?"))
                return false;
        }
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    if (!shop.LockDoc(kTable, Id, true, 0)) return false;
    // Declared outside the try block, so the record's lock is given back after the transaction has
    // ended, whether it was committed or not.
    const LockRelease unlock{shop, Id};
    try {
        TqxSqlConnection& conn = ConnectionByName(base);
        OwnGlobalTransaction tx(conn);
        // What was read above is older than this transaction: the claim's
        // documents may have been formed on another workstation since, and
        // drafts would be left pointing at a claim that is gone. Read again
        // under the row the forming holds.
        lockClaim(conn, Id);
        // Thrown rather than returned, so that the handler below fills in ErrorText and the
        // transaction ends without a commit.
        if (documentsFormed(base, Id)) throw TStateRefused(kDocumentsFormed);
        // The rows go before the claim they belong to, and both in one transaction, so a failure
        // between the two leaves the claim whole.
        ExecStatement(base, "delete from PRETENSIONROWS where IDPRETENSION = :Id", p);
        ExecStatement(base, "delete from PRETENSIONS where Id = :Id", p);
        if (shop.User) shop.User->WriteDocAction(0, Id, 3, kTable, "", 0);
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    return true;
}
