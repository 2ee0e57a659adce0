/*
 * Drives one document from opening to saving or closing: header, rows grid, discounts, calculation
 * model, cash register and storage places. An opener such as OpenDoc fills Move, Oper, DocState,
 * Document and the header dataset, then calls InitData, shows the form and calls FormClose.
 * FormClose has to run before the dataset and the working copy are destroyed, because the form
 * holds them by plain pointer. With a working copy the rows come from its local table, whose post
 * and delete hooks recompute sums and inform the register; without one they come from a query.
 */
#include "documents/forms/FrmDoc.h"
#include "platform/ui/HelpContext.h"
#include "loyalty/QuaxelBonus.h"
#include "ui/base/WaitMessage.h"
#include "documents/DocumentSettings.h"
#include "references/ReferenceSettings.h"
#include "core/data/qxQuery.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/DocRowKart.h"

#include "core/data/CommonSql.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/DocCashRows.h"
#include "documents/DocHeaderWrite.h"
#include "documents/DocRowCalc.h"
#include "documents/DocRowModel.h"
#include "costing/ModelCalc.h"
#include "core/data/ModifySettingU.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocSave.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/DocHeader.h"
#include "documents/forms/DocSkidka.h"
#include "goods/ShopLabel.h"
#include "references/csCurrency.h"
#include "equipment/ShopKKM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "documents/forms/DocSaveRules.h"
#include "payments/PlatByDoc.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/base/ComboBoxCenaList.h"
#include "core/data/CommonUtil.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include "stock/KartByCellForm.h"
#include "platform/db/FieldReaders.h"

using namespace qx::ui;

namespace {

// Gives trimmed text, and an empty string for a missing or null column. This reader and the two
// below are used on rows as well as on the header, so a caller need not check which columns a
// dataset has.
std::string headerText(const qx::db::DataSet& h, std::string_view name) {
    const qx::db::Field* f = h.findField(name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

double headerNumber(const qx::db::DataSet& h, std::string_view name) {
    const qx::db::Field* f = h.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

// Takes the raw scaled integer of the field, so a sum passes through without a detour over a
// double.
Currency headerMoney(const qx::db::DataSet& h, std::string_view name) {
    const qx::db::Field* f = h.findField(name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

// True while the current row holds changes that are not posted. Code that walks the rows posts
// them first, and error handlers use this to decide whether there is anything to cancel.
bool rowEditing(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}

// Made on demand by SharedDocForm. The destructor clears it too, so when the form is destroyed
// from elsewhere the next request makes a new one instead of using a dangling pointer.
TfrmDoc* sharedForm = nullptr;

} // namespace

// Builds the controls one time. Packet input runs several documents through the same form, so what
// depends on a document (captions, visibility, rights, the datasets) is left to InitData and the
// methods it calls.
TfrmDoc::TfrmDoc(Component* owner) : TFormKart(owner) {
    setName("frmDoc");
    setCaption("Документ");
    setClientSize(760, 520);

    pnlHeader = add<Panel>("pnlHeader");
    pnlHeader->setAlign(Align::Top);
    pnlHeader->setBounds(0, 0, 760, 240);
    pnlHeader->setCaption("");
    // Labels at the left edge end at 8 + 90 = 98 at most, which keeps them clear of the edits that
    // start at 100.
    auto label = [this](const char* name, const char* text, int left, int top) {
        auto* l = pnlHeader->add<Label>(name);
        l->setCaption(text);
        // As wide as its words, up to the column of the edits it names.
        l->setBounds(left, top, std::min(90, std::max(1, l->textWidth())), 21);
        return l;
    };
    label("lblVid_doc", "Вид движения", 8, 8);
    cmbVid_doc = pnlHeader->add<ComboBox>("cmbVid_doc");
    cmbVid_doc->setBounds(100, 8, 300, 21);
    cmbVid_doc->setEnabled(false);
    label("lblNDoc", "Номер", 8, 34);
    edNDoc = pnlHeader->add<DBEdit>("edNDoc");
    edNDoc->setBounds(100, 34, 120, 21);
    edNDoc->setDataSource(&datMain);
    edNDoc->setDataField("NDoc");
    label("lblDateDoc", "Дата", 240, 34);
    edDateDoc = pnlHeader->add<DBDateTimeEdit>("edDateDoc");
    edDateDoc->setBounds(300, 34, 100, 21);
    edDateDoc->setDataSource(&datMain);
    edDateDoc->setDataField("DateDoc");
    lblType1 = pnlHeader->add<Label>("lblType1");
    lblType1->setBounds(420, 8, 330, 21);
    lblType2 = pnlHeader->add<Label>("lblType2");
    lblType2->setBounds(420, 34, 330, 21);
    label("lblPrim", "Примечание", 8, 60);
    label("lblCorrOper", "Объект учета", 8, 118);
    lblSumma = pnlHeader->add<Label>("lblSumma");
    lblSumma->setBounds(8, 88, 400, 21);
    makeCounterpartPanel();
    pnlDocNote = pnlHeader->add<Panel>("pnlDocNote");
    pnlDocNote->setBounds(545, 4, 207, 50);
    pnlDocNote->setCaption("");
    pnlDocNote->setVisible(false);
    lblDocNote = pnlDocNote->add<Label>("lblDocNote");
    lblDocNote->setAlign(Align::Client);
    lblDocNote->setCaption("");
    chbIsNP = pnlHeader->add<DBCheckBox>("chbIsNP");
    chbIsNP->setCaption("Налог с продаж");
    chbIsNP->setBounds(420, 88, 150, 21);
    chbIsNP->valueChecked = "1";
    chbIsNP->valueUnchecked = "0";
    chbIsNP->setDataSource(&datMain);
    chbIsNP->setDataField("IsNP");
    chbIsNP->setVisible(false);
    makeHeaderEdits();

    auto* bottom = add<Panel>("pnlButtons");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 480, 760, 40);
    bottom->setCaption("");
    lblTempUser = bottom->add<Label>("lblTempUser");
    lblTempUser->setBounds(196, 0, 300, 12);
    lblTempUser->setVisible(false);
    lblRow = bottom->add<Label>("lblRow");
    lblRow->setBounds(196, 12, 300, 21);
    lblRow->setCaption("");
    lblSummaV = bottom->add<Label>("lblSummaV");
    lblSummaV->setBounds(500, 12, 56, 21);
    lblSummaV->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(560, 8, 90, 25);
    // Only a header that was written closes the form with OK.
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    OnCloseQuery = [this](Component*, bool& CanClose) { FormCloseQuery(CanClose); };
    BtnOk1->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { BtnOkKeyDown(Key, Shift); };
    // Enter on OK is not the default button's click while there are rows to
    // go on to: OK's own key handler takes it.
    OnDialogKey = [this](Component*, KeyCode Key, ShiftState Shift) {
        // Plain Enter is the only key looked at here; with a modifier held, or for another key,
        // the dialog handles the key as usual.
        if (Key != vk::Return || shift::keys(Shift) != shift::None) return false;
        if (activeControl() == BtnOk1) return State.HasRows && View.RowsPageVisible;
        // Under the quick interface Enter on the chooser opens its list
        // (the form's key handler does it).
        return ChooserTakesEnter();
    };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(660, 8, 90, 25);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;
    btnModelCalc = bottom->add<Button>("btnModelCalc");
    btnModelCalc->setCaption("&Калькуляция параметров");
    btnModelCalc->setHint("Диалог заполнения параметров калькуляции");
    btnModelCalc->setBounds(8, 8, 180, 25);
    btnModelCalc->setVisible(false);
    btnModelCalc->OnClick = [this](Component*) { btnModelCalcClick(); };

    makeRowsFilter();
    grdRows = add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->setReadOnly(true);
    // The grid reads through rowsSource_. loadRows puts either the working copy's table or the
    // viewing query behind it, so the grid's own setup is the same for both.
    grdRows->setDataSource(&rowsSource_);
    makeRowColours();

    pmRows = make<PopupMenu>("pmRows");
    itemEditKol = pmRows->add("Редактирование", 0, [this](Component*) { itemEditKolClick(); });
    itemEditKol->setName("itemEditKol");
    itemDelRow = pmRows->add("Удалить строку", 0, [this](Component*) { itemDelRowClick(); });
    itemDelRow->setName("itemDelRow");
    addRowCommandItems();
    itemDiscount = pmRows->add("Скидка из справочника скидок", 0, [this](Component*) { itemDiscountClick(); });
    itemDiscount->setName("itemDiscount");
    itemSkidka = pmRows->add("Установить скидку по отмеченным", 0, [this](Component*) { itemSkidkaClick(); });
    itemSkidka->setName("itemSkidka");
    itemDiscountSum = pmRows->add("Скидка суммой на документ", 0, [this](Component*) { itemDiscountSumClick(); });
    itemDiscountSum->setName("itemDiscountSum");
    itemNakidka = pmRows->add("Установить наценку по отмеченным", 0, [this](Component*) { itemNakidkaClick(); });
    itemNakidka->setName("itemNakidka");
    itemReCalcNalog = pmRows->add("Пересчитать налоги", 0, [this](Component*) { itemReCalcNalogClick(); });
    itemReCalcNalog->setName("itemReCalcNalog");
    itemKonsignCena = pmRows->add("Восстановление цены консигнации", 0, [this](Component*) { itemKonsignCenaClick(); });
    itemKonsignCena->setName("itemKonsignCena");
    itemReadDocFromDisk = pmRows->add("Восстановить с диска", 0, [this](Component*) { itemReadDocFromDiskClick(); });
    itemReadDocFromDisk->setName("itemReadDocFromDisk");
    itemCheckRedKol = pmRows->add("Проверка документа на \"Красные остатки\"", 0,
                                  [this](Component*) { itemCheckRedKolClick(); });
    itemCheckRedKol->setName("itemCheckRedKol");
    itemOpenBox = pmRows->add("Открытие денежного ящика", 0, [this](Component*) { itemOpenBoxClick(); });
    itemOpenBox->setName("itemOpenBox");
    itemOpenBox->setVisible(false);
    itemTempUser = pmRows->add("Смена пользователя", 0, [this](Component*) { itemTempUserClick(); });
    itemTempUser->setName("itemTempUser");
    itemLinkToTerminal =
        pmRows->add("Связь с терминалом для сбора данных", 0, [this](Component*) { itemLinkToTerminalClick(); });
    itemLinkToTerminal->setName("itemLinkToTerminal");
    miPriceGroups = pmRows->add("Ценовые группы");
    miPriceGroups->setName("miPriceGroups");
    miUnionInPriceGroups = miPriceGroups->add("Объединить отмеченные в одну ценовую группу", 0,
                                              [this](Component*) { miUnionInPriceGroupsClick(); });
    miUnionInPriceGroups->setName("miUnionInPriceGroups");
    miUnUnionInPriceGroups = miPriceGroups->add("Убрать принадлежность к ценовой группе", 0,
                                                [this](Component*) { miUnUnionInPriceGroupsClick(); });
    miUnUnionInPriceGroups->setName("miUnUnionInPriceGroups");
    miPriceGroups->setVisible(false);
    grdRows->setPopupMenu(pmRows);
    itemKartByCellOut = pmRows->add("Места хранения для строк расходного документа", 0,
                                    [this](Component*) { itemKartByCellOutClick(); });
    itemKartByCellOut->setName("itemKartByCellOut");
    itemKartByCellOut->setVisible(false);
    itemBack = pmRows->add("Возврат по документу", makeShortCut('B', shift::Ctrl), [this](Component*) { itemBackClick(); });
    itemBack->setName("itemBack");
    itemBack->setVisible(false);
    itemScannerAccept = pmRows->add("Подтверждение количества в накладной", 0,
                                    [this](Component*) { itemScannerAcceptClick(); });
    itemScannerAccept->setName("itemScannerAccept");
    itemScannerAccept->setVisible(false);
    itemPacketVvod = pmRows->add("Пакетный ввод", 0, [this](Component*) { itemLargeKartClick(false); });
    itemPacketVvod->setName("itemPacketVvod");
    itemPacketVvodBack = pmRows->add("Пакетный ввод документа возврата", 0, [this](Component*) { itemLargeKartClick(true); });
    itemPacketVvodBack->setName("itemPacketVvodBack");
    makeOrderItems();
    makeCellItems();
    // Runs at every showing, after InitData has filled the form. In packet input the form stays
    // hidden and this does not run.
    OnShow = [this](Component*) { BeginNewDocFRomPI(); };
    makePages();
}

// Takes back the hooks and dataset links first. The datasets belong to the opener or the working
// copy and may outlive the form, and their hooks capture this form.
TfrmDoc::~TfrmDoc() {
    if (sharedForm == this) sharedForm = nullptr;
    releaseRows();
    grdRows->setDataSource(nullptr);
    rowsSource_.setDataSet(nullptr);
    datMain.setDataSet(nullptr);
}

// Fills the two party lines and the sum from the header. It is called after each change of rows,
// because with a working copy the sum is taken from the local rows and not from the header's
// Summa.
void TfrmDoc::showHeaderTexts() {
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) {
        lblType1->setCaption("");
        lblType2->setCaption("");
        lblSumma->setCaption("");
        return;
    }
    const std::string kontr1 = Move.KontrAgentName1.empty() ? "Куда / кому: " : Move.KontrAgentName1 + ": ";
    const std::string kontr2 = Move.KontrAgentName2.empty() ? "От кого: " : Move.KontrAgentName2 + ": ";
    lblType1->setCaption(kontr1 + headerText(*h, "NameType1") + " " + headerText(*h, "NameSpr1"));
    lblType2->setCaption(kontr2 + headerText(*h, "NameType2") + " " + headerText(*h, "NameSpr2"));
    const qx::db::Field* summa = h->findField("Summa");
    // While rows are being edited the header's stored Summa is behind them, so RowsTotal is shown.
    // A viewed document has no local table and shows the stored sum. ShowSums off gives an empty
    // text in both cases.
    if (Document && Document->LocalTable())
        lblSumma->setCaption(ShowSums ? "Сумма: " + RowsTotal().toFixed(2) : "");
    else
        lblSumma->setCaption(ShowSums && summa && !summa->isNull()
                                 ? "Сумма: " + Currency::fromRaw(summa->asCurrency()).toFixed(2)
                                 : "");
    lblSumma->setVisible(ShowSums);
}

namespace {

// The rows grid is detached while a document is opened; on every way out of
// the opening it is attached again and its dataset's controls enabled.
class RowsGridDetached {
public:
    RowsGridDetached(DataGrid& Grid, qx::db::DataSource& Source) : grid_(Grid), source_(Source) {
        grid_.setDataSource(nullptr);
    }
    ~RowsGridDetached() {
        // A destructor that throws while another exception is on its way would end the program, so
        // a failure to attach the grid is logged instead.
        try {
            if (qx::db::DataSet* d = source_.dataSet()) d->enableControlsFully();
            grid_.setDataSource(&source_);
        } catch (...) {
            LogSwallowedError("TfrmDoc.InitData: attaching the rows grid again");
        }
    }
    // A copy would attach the grid a second time, at the end of its own life.
    RowsGridDetached(const RowsGridDetached&) = delete;
    RowsGridDetached& operator=(const RowsGridDetached&) = delete;

private:
    DataGrid& grid_;
    qx::db::DataSource& source_;
};

// The columns a large document is sorted by in its local table.
const char* const kLargeDocIndexColumns[] = {"CODE", "NROW", "BARCODE", "NAME", "CENA", "SUMMA", "KOL"};

} // namespace

// Finds the object on the other side of the document. With Oper known it is the side that is not
// Oper: types 5 and 9 with Oper.Id 5 give 9. Without it the direction decides: "+" takes side 2,
// otherwise side 1. An inactive header gives 0.
int TfrmDoc::corrOperType() const {
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) return 0;
    const int t1 = qx::db::intOf(*h, "IdType1"), t2 = qx::db::intOf(*h, "IdType2");
    if (Oper.Id > 0) return t1 == Oper.Id ? t2 : t1;
    return Move.TypeMove == "+" ? t2 : t1;
}

// Adds one index per sort column to the local table of a large document. It must run before
// loadRows opens the grid on that table, and it can be repeated because existing indexes are left
// alone.
void TfrmDoc::addLargeDocIndexes() {
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || Document->LocalTableName.empty()) return;
    const std::string& table = Document->LocalTableName;
    for (const char* column : kLargeDocIndexColumns) {
        // The columns of the working copy vary, and an index on an absent column would make the
        // statement fail.
        if (!t->findField(column)) continue;
        t->database().execSql("CREATE INDEX IF NOT EXISTS \"" + table + "_" + column + "\" ON \"" + table + "\" (" +
                              column + ")");
    }
}

// Prepares the form for the document the opener has set. The order matters: state left by the
// previous document is cleared, then the kind's settings, the header, the model and the rows are
// loaded, then the form is drawn, and IsLoaded is raised near the end. Handlers that test IsLoaded
// ignore the changes made to controls on the way.
void TfrmDoc::InitData() {
    QuickNextDocument = false;
    SavedIdDoc = 0;
    // Batch values typed for the rows of the document shown before.
    DocBatchLines.clear();
    DocDiscountId = 0;
    // A discount given to the document shown before does not carry over.
    Move.DiscountPriceColumn = 0;
    Move.PercentDiscount = 0;
    Move.DiscountBaseSum = Currency();
    PreparedIdReestr = IdReestr;
    // Help on a document is the help of the register it was opened from.
    setHelpContext(*this, IdReestr + 10000);
    State.SetMode(DocState);
    // A source document has a meaning for a copy alone; an id left from an earlier opening is
    // dropped in the other modes.
    if (DocState != dsCopy) IdDocSource = -1;
    State.IdDocSource = IdDocSource;
    State.IdReestr = IdReestr;
    State.IdMoves = IdMoves;
    State.ShowSumma = ShowSums;
    // Held false until loading is over. The chooser handlers set up in PrepareData return at once
    // while it is false, so filling the controls does not count as the user's choice.
    State.IsLoaded = false;
    ReportVariables().Set("Form_IsLoaded", Variant(false));
    ReportVariables().Set("Form_IsSaving", Variant(false));
    // Lives to the end of this method, so the grid is attached again after rows and totals are
    // complete, and also when an exception leaves the method.
    RowsGridDetached detached(*grdRows, rowsSource_);

    const bool canEdit = !IsViewOnly();
    setCaption(DocFormTitle(Move, Oper, DocState));
    cmbVid_doc->clearItems();
    if (!Move.Name.empty()) {
        cmbVid_doc->addItem(Trim(Move.Name));
        cmbVid_doc->setItemIndex(0);
    }
    edNDoc->setReadOnly(!canEdit);
    edDateDoc->setReadOnly(!canEdit);
    chbIsNP->setVisible(Move.UseNP);
    chbIsNP->setEnabled(canEdit);
    BtnOk1->setVisible(canEdit);
    BtnOk1->setEnabled(canEdit);
    BtnCancel1->setCaption(canEdit ? "Отмена" : "Закрыть");
    // What a script noted on the document shown before goes with it.
    lblDocNote->setCaption("");
    pnlDocNote->setVisible(false);

    State.ClearVariables();
    State.CalcNDS = IdMoves > 0 && Move.CalcNDS;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    // The own object as the enterprise keeps it (an opener may hand over
    // only its id).
    if (shop && Oper.Id > 0 && Oper.Name.empty()) shop->ReadOpers(Oper.Id, Oper);
    {
        // Set by OwnAnalitFilter when the enterprise's constant is not a single condition. The
        // constant is then not applied and the user is told, while the document still opens.
        bool refused = false;
        std::string constant;
        if (shop && !Trim(Oper.Code).empty())
            constant = shop->GetConst("USER_ANALITFILTER_" + Trim(Oper.Code)).asString();
        try {
            State.AnalitFilter = OwnAnalitFilter(IdMoves > 0 ? Move : Moves{}, constant, refused);
        } catch (const std::invalid_argument& e) {
            // A malformed section list leaves no filter at all rather than part of one.
            State.AnalitFilter.clear();
            ShowError(std::string("Неверный список складов вида движения (SECTIONLIST): ") + e.what());
        }
        if (refused)
            ShowWarning("Фильтр аналитики USER_ANALITFILTER_" + Trim(Oper.Code) +
                        " должен быть одним условием: он не применяется");
    }
    // The document's date carries its time where the enterprise enters one.
    const bool timeInDate = shop && DocumentSettingsOf(*shop).LetInputTimeInDoc;
    edDateDoc->setKind(timeInDate ? DateTimeEdit::Kind::DateTime : DateTimeEdit::Kind::Date);
    edDateDoc->setWidth(timeInDate ? 140 : 100);
    // Closed analytic records are offered in the pickers as the enterprise says.
    const bool showClosed = !shop || shop->Service<TReferenceSettings>().ShowClosedAnalitInDoc;
    pnlAnalit->ShowClosedRecord = showClosed;
    pnlKontrAgent->ShowClosedRecord = showClosed;
    // The parallel text copy's folder is asked for once per opening of a
    // document that can be saved.
    State.DoWriteDocToTextFile =
        canEdit && shop && PrepareDocTextCopy(DocumentSettingsOf(*shop).DocFormulaTXTFileName, DocumentSettingsOf(*shop).DocPathToWriteDocInTXT);
    qx::db::DataSet* h = datMain.dataSet();
    const int idDoc = h && h->active() ? qx::db::intOf(*h, "Id") : 0;
    State.IdDoc = idDoc;
    // Removes the hooks and the grid link from the working copy before its rows are loaded afresh;
    // loadRows sets them again at the point where edits may begin.
    releaseRows();
    try {
        if (IdMoves > 0) LoadChainColumns(State, Move, MainConnectionName);
        // The other party's settings are read here because DocHasRows needs both sides to decide
        // whether the document has goods rows.
        const int corrType = corrOperType();
        Opers corr;
        if (corrType > 0 && shop) shop->ReadOpers(corrType, corr);
        State.HasRows = DocHasRows(Oper, corr, DocState == dsNew || DocState == dsCopy);
        // Used as a mark: if it is still -1 after ReadHeader, the model has not been loaded on the
        // way and is loaded next. This avoids reading the model twice.
        modelCorrOper_ = -1;
        ReadHeader();
        if (modelCorrOper_ == -1) loadModelCalc();
        DrawReestrFields();
        // A large document: grid mode only and the local table sorted by
        // its own indexes (a copy counts its source's rows).
        State.IsLargeDoc = false;
        if (DocState == dsEdit && idDoc > 0) State.IsLargeDoc = IsLargeDocRowCount(CountDocRows(MainConnectionName, idDoc));
        else if (DocState == dsCopy && IdDocSource > 0)
            State.IsLargeDoc = IsLargeDocRowCount(CountDocRows(MainConnectionName, IdDocSource));
        grdRows->setGridMode(State.IsLargeDoc);
        if (State.IsLargeDoc) addLargeDocIndexes();
        loadRows(idDoc);
    } catch (const std::exception& e) {
        // The document can be looked at, not saved.
        if (shop) shop->WriteErrorLog(std::string("FormShow: Загрузка формы завершилась с ошибкой: ") + e.what());
        ShowError(std::string("Загрузка формы завершилась с ошибкой\r") + e.what());
        BtnOk1->setEnabled(false);
    }
    // Kept apart from the loading above: an error in drawing is written to the log and leaves the
    // state of the OK button as loading set it.
    try {
        DrawForm();
    } catch (const std::exception& e) {
        if (shop) shop->WriteErrorLog(std::string("DrawForm: ") + e.what());
    }
    // A document to be saved without a number gets one proposed at once.
    if (BtnOk1->enabled() && Trim(edNDoc->text()).empty()) {
        // The date goes to the report variables before the number is asked for, so that anything
        // which numbers by date finds this document's date and not the previous one's.
        ReportVariables().Set("datedoc", Variant(docDate()));
        edtNumDocEnter();
    }
    // The sum and row count at opening are remembered as the old values, taken before the user can
    // change anything.
    if (h && h->active()) State.OldSumma = headerMoney(*h, "Summa");
    State.OldCountRow = State.HasRows && Document && Document->LocalTable() ? Document->LocalTable()->recordCount() : 0;
    // Raised before the opening scripts, so controls that a script changes react as they do to the
    // user. The report variable Form_IsLoaded follows after the scripts and the resize.
    State.IsLoaded = true;
    runOpeningScripts(shop);
    FormResize();
    ReportVariables().Set("Form_IsLoaded", Variant(true));
}

// Runs the card's scripts for a document just opened. Without fields from the database, or without
// definitions for them, there is nothing to run. The header's report variables are set first
// because the scripts may read them.
void TfrmDoc::runOpeningScripts(TShop* Shop) {
    if (!ControlsFromBase || ReestrFieldDefs.empty()) return;
    SetHeaderReportVariables();
    // A viewed document never enters its fields box, so the fields' activate
    // script runs at opening, and only when the enterprise asks for it.
    if (IsViewOnly() && Shop && DocumentSettingsOf(*Shop).RunAScriptInView) ControlsFromBase->RunActivateScript();
    // The card's scripts see every header control once as it was loaded.
    for (const char* name : {"IDCORROPER", "IDANALIT", "CURSV", "IDCURRENCY", "SUMMA", "SUMMAV", "SROKOPL", "VidDoc",
                             "NDOC", "DATEDOC", "ISNP", "IDCORRANALIT", "SUMMA_NAC", "PRIM", "N_SF", "DATEINVOICE",
                             "TIMEINVOICE"})
        RunHeaderFocusScript(name);
}

// Connects the rows to the grid and sets the row commands to match. The viewing query is opened in
// both cases; when a working copy exists, its local table is shown instead and the hooks, totals,
// cash desk and commands for editing are set up. Otherwise the method goes on to the read-only
// branch at its end.
void TfrmDoc::loadRows(int IdDoc) {
    // The key is spelt with a Cyrillic "с", as stored.
    if (TShop* shop = Document ? &Document->Shop() : MainShop; shop && shop->csCommonSetting)
        ControlOnSeb = shop->csCommonSetting->ReadBool("ДОКУМЕНТ", "DoсControlOnSeb", false,
                                                       "Контроль по цене себестоимости в документах");
    // The saved rows of the document (view and header modes); a new one has
    // none yet.
    rowsSource_.setDataSet(nullptr);
    // The order stands alone on the last line, where the grid's sort puts
    // its own; nRow (the row's Id, shown as its number) and Name are sorted
    // by what they stand for.
    rows_ = std::make_unique<TqxQuery>();
    rows_->SetDatabaseName(MainConnectionName);
    rows_->SetSQL({"SELECT Doc.Id, Doc.Id AS nRow, Doc.IdLabel, L.Code AS Label_Code, L.FullName AS Label_Name, "
                   "L.FullName AS Name, Doc.Kol, Doc.Cena, Doc.Summa" + viewLabelFieldsSelect(),
                   "FROM Doc LEFT OUTER JOIN Label L ON L.Id = Doc.IdLabel", "WHERE Doc.IdDoc = :IdDoc",
                   "ORDER BY Doc.Id"});
    rows_->ParamByName("IdDoc")->set(qx::db::Value(IdDoc));
    // For a new document this finds no rows, but it still opens, so code that uses rows_ has an
    // active dataset.
    rows_->open();
    rowsAfterOpen(*rows_);
    // Comes before the check for a local table, since the method itself drops an older cell table
    // and hides the command when there is none to make.
    PrepareCellTable();
    if (Document && Document->LocalTable()) {
        // The rows of the working copy, edited in the grid: the quantity only.
        qx::db::LocalTable& t = *Document->LocalTable();
        if (!t.active()) t.open();
        // The columns of goods fields are added and filled before the hooks below are set. Posts
        // made while filling them therefore do not mark rows as edited or reach the cash register.
        addLabelFieldColumns(t);
        fillLabelFieldColumns(t);
        rowsAfterOpen(t);
        t.beforePost = [this](qx::db::DataSet& d) { rowBeforePost(d); };
        t.beforeDelete = [this](qx::db::DataSet& d) { rowBeforeDelete(d); };
        // Attached after the goods columns exist, so the saved grid layout read next can refer to
        // them.
        rowsSource_.setDataSet(&t);
        LoadGridSetting();
        grdRows->setReadOnly(!canEditRows());
        itemEditKol->setEnabled(canEditRows());
        itemDelRow->setEnabled(canEditRows());
        itemReadDocFromDisk->setEnabled(canEditRows());
        itemCheckRedKol->setEnabled(canEditRows() && Move.Id > 0);
        itemCheckRedKol->setVisible(canEditRows() && Move.Id > 0);
        itemDiscount->setEnabled(canEditRows());
        // A kind that allows no discount offers none.
        itemSkidka->setEnabled(canEditRows() && Move.UseSkidka > 0);
        itemDiscountSum->setEnabled(canEditRows());
        itemNakidka->setVisible(Move.UseNacenka);
        itemNakidka->setEnabled(canEditRows() && Move.UseNacenka);
        itemKonsignCena->setVisible(Move.UseKonsignCena && canEditRows());
        itemKonsignCena->setEnabled(canEditRows() && Move.UseKonsignCena);
        // Needs the goods columns filled above, because the weight and volume totals are read from
        // "Label_" columns of the rows.
        readTotals(t);
        readOwnRowsExtras();
        showHeaderTexts();
        showPlugInItems();
        StartCashDesk();
        showOpenBoxItem();
        showLinkToTerminalItem();
        showPriceGroupItems();
        return;
    }
    // No working copy, so nothing can be changed: the row commands are turned off one by one,
    // because a previous document on the same form may have left them on.
    itemEditKol->setEnabled(false);
    itemDelRow->setEnabled(false);
    itemReadDocFromDisk->setEnabled(false);
    itemCheckRedKol->setEnabled(false);
    itemCheckRedKol->setVisible(false);
    itemLinkToTerminal->setEnabled(false);
    itemLinkToTerminal->setVisible(false);
    itemDiscount->setEnabled(false);
    itemSkidka->setEnabled(false);
    itemDiscountSum->setEnabled(false);
    itemNakidka->setEnabled(false);
    itemKonsignCena->setEnabled(false);
    itemKonsignCena->setVisible(false);
    rowsSource_.setDataSet(rows_.get());
    LoadGridSetting();
    readTotals(*rows_);
    readViewRowNumbers(*rows_);
    showHeaderTexts();
    showPlugInItems();
    showPriceGroupItems();
}

// Starts the totals from the stored rows and finds out which goods columns hold weight and volume.
// The rows are added by the Reading rule, so the figures match what was saved; rounding belongs to
// the recount in RefreshRows.
void TfrmDoc::readTotals(qx::db::DataSet& Rows) {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    State.Totals.Clear();
    State.Totals.WeightField.clear();
    State.Totals.VolumeField.clear();
    if (shop && shop->csCommonSetting) {
        std::string weight, volume;
        shop->csCommonSetting->ReadString("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "WeightFieldName", weight, "", "Поле ВЕС ТОВАРА");
        shop->csCommonSetting->ReadString("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "VolumeFieldName", volume, "", "Поле ОБЪЕМ ТОВАРА");
        // A setting of "VES" would make the column "Label_VES". An empty setting leaves the name
        // empty, and that total stays 0.
        if (!Trim(weight).empty()) State.Totals.WeightField = "Label_" + Trim(weight);
        if (!Trim(volume).empty()) State.Totals.VolumeField = "Label_" + Trim(volume);
    }
    if (Document) {
        // The working copy already knows rows it skipped at opening. They are taken over as
        // deleted, so the form and the save agree on which rows are gone.
        DeletedRowIds = Document->SkippedRowIds;
        State.Totals.LastNRow = Document->LastNRow;
        State.OldKol = Document->OldKol;
    }
    if (!Rows.active()) return;
    // Controls are switched off for the walk, or the grid would follow the cursor through every
    // row.
    Rows.disableControls();
    for (Rows.first(); !Rows.eof(); Rows.next()) State.Totals.AddRow(Rows, TDocTotals::Reading);
    Rows.first();
    Rows.enableControls();
    // A viewed document has no counter of its own, so the number of rows read stands for the last
    // row number.
    if (!Document) State.Totals.LastNRow = State.Totals.CountRow;
    RefreshSumma();
}

// Shows the totals without counting anything. DocTotalsText rounds Summa and SummaNac inside
// State.Totals, so the header edits below it receive the rounded sums.
void TfrmDoc::RefreshSumma() {
    // (Costs that raise the document's sum are in the totals already.)
    lblRow->setCaption(DocTotalsText(State.Totals, Move.ItogSummaNDS));
    lblSummaV->setCaption(DocTotalsCurrencyText(State.Totals));
    // A document with goods rows shows the sums of its rows in the header's
    // edits (one without rows keeps the sums typed there).
    if (State.HasRows) {
        edtSumma->SetValue(State.Totals.Summa.toDouble());
        edtSumma_nac->SetValue(State.Totals.SummaNac.toDouble());
        edtCurrencySum->SetValue(State.Totals.SummaV);
    }
}

// Recounts the totals from the working copy and renumbers its rows in the order of IdRow.
// KeepPosition returns to the row that was current; otherwise the first row is. The grid filter is
// paused for the whole method, as a recount of filtered rows would give totals of a part of the
// document.
void TfrmDoc::RefreshRows(bool KeepPosition) {
    const RowsFilterPause allRows = pauseRowsFilter();
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active()) {
        // A viewed document's rows are read again as they are.
        if (rows_ && rows_->active()) rows_->refresh();
        return;
    }
    const int keep = KeepPosition ? qx::db::intOf(*t, "IdRow") : 0;
    // The user's sort order is remembered, because the walk below needs the order of IdRow and
    // sets its own index.
    const std::string index = t->indexFieldNames();
    RowsGridDetached detached(*grdRows, rowsSource_);
    fillLabelFieldColumns(*t);
    t->disableControls();
    TDocTotals& totals = State.Totals;
    const int lastNRow = totals.LastNRow;
    totals.Clear();
    totals.LastNRow = lastNRow;
    try {
        t->setIndexFieldNames("IdRow");
        // Rows written to the working copy by other means are read again.
        if (!t->current()) t->refresh();
        // The wait text first appears when 100 rows have been counted and another is being read,
        // so a document of exactly 100 rows shows none.
        for (t->first(); !t->eof(); t->next()) {
            // A long document shows how far the count is, every 100 rows (a
            // short one recounts without flashing a window).
            if (!IsQuietRefresh && totals.CountRow > 0 && totals.CountRow % 100 == 0)
                ShowWait("Обновление данных: " + std::to_string(totals.CountRow));
            totals.AddRow(*t, TDocTotals::Recount);
            // The count after adding a row is its number: rows numbered 1, 2, 4 after a deletion
            // become 1, 2, 3. A row whose number is right is not written.
            if (qx::db::intOf(*t, "nRow") != totals.CountRow) {
                // Renumbered only: the row's own change state stays.
                const auto before = t->beforePost;
                // The hook is lifted for this one post. With it, the renumbering would set IsEdit,
                // recompute the row and send it to the cash register.
                t->beforePost = nullptr;
                t->edit();
                (*t)["nRow"].setAsInteger(totals.CountRow);
                t->post();
                t->beforePost = before;
            }
        }
    } catch (const std::exception& e) {
        // The totals keep what was counted.
        ShowError(std::string("Процедура обновления строк документа \r") + e.what());
    }
    HideWait();
    // Costs of the document are not rows, so the Clear above dropped them from the totals; they
    // are added again before the sums are shown.
    addCostsToTotals();
    t->setIndexFieldNames(index);
    RefreshSumma();
    // The user's index is in force again here, so the search has to be made after it is set back.
    if (KeepPosition && keep > 0) t->locate("IdRow", qx::db::Value(keep));
    else t->first();
    t->enableControlsFully();
}

// The window is made at first use; forms that do not need to wait have none.
TWaitMessage& TfrmDoc::Wait() {
    if (!wait_) wait_ = std::make_unique<TWaitMessage>();
    return *wait_;
}

// The active form is noted only while the window is hidden. Later calls just change the text, and
// noting it again then would remember the wait window itself.
void TfrmDoc::ShowWait(const std::string& Text) {
    if (!Wait().Window()->visible()) waitOver_ = app().activeForm();
    wait_->ShowMessage(Text);
}

// Can be called without a matching ShowWait: with no window made, or with a hidden one, it does
// nothing. RefreshRows relies on this after a short document.
void TfrmDoc::HideWait() {
    if (!wait_ || !wait_->Window()->visible()) return;
    wait_->HideMessage();
    // The window the user worked in keeps the keys.
    if (waitOver_ && waitOver_->visible()) app().setActiveForm(waitOver_);
    waitOver_ = nullptr;
}

// Prepares the chooser of the other party, either a code picker or a list, according to
// Oper.KindTypeOperList. One form serves documents of both sorts, so the control of the other sort
// is freed and its pointer set to null before the needed one is made. IdType is the type to be
// shown as chosen.
void TfrmDoc::PrepareData(int IdType) {
    const std::string list = IdMoves > 0 ? Move.CorrOper : Oper.CorrOper;
    IdList allowed;
    try {
        allowed = AllowedCorrOpers(list, IdType);
    } catch (const std::invalid_argument& e) {
        // A typing error in the setting never widens the choice.
        ShowError(std::string("Неверный список допустимых корреспонденций: ") + e.what());
        // Asked again with an empty list, so that the rest of the method works with a valid result
        // after the message.
        allowed = AllowedCorrOpers("", IdType);
    }
    State.IsCorrOperCombo = Oper.KindTypeOperList != 1;
    if (!State.IsCorrOperCombo) {
        if (cmbCorrOper) {
            // The list and the query behind it go together. The key is cleared as well, or a list
            // made later would be taken as already filled.
            cmbCorrOper->free();
            cmbCorrOper = nullptr;
            queryTypeOper.reset();
            corrOperQueryKey_.clear();
        }
        if (!pnlCorrOper) {
            pnlCorrOper = pnlHeader->add<TcsPanelCode>("pnlCorrOper");
            pnlCorrOper->setBounds(100, 118, 257, pnlCorrOper->height());
            pnlCorrOper->SetCaption("Объекты учета");
            pnlCorrOper->TableName = "Type_oper";
            pnlCorrOper->SetFieldCode("CODE");
            pnlCorrOper->SetFieldId("ID");
            pnlCorrOper->SetFieldName("Name");
            pnlCorrOper->DefaultOrder = "CODE";
            pnlCorrOper->SetCodeLength(10);
            pnlCorrOper->setHint("Перечень объектов учета. F2 - вызов справочника.");
            pnlCorrOper->setTabOrder(5);
            // Codes set by the program while the form is loading are ignored; the choice counts
            // from the moment IsLoaded is true.
            pnlCorrOper->AfterUserSetCode = [this](Component*) {
                if (!State.IsLoaded) return;
                OnCorrOperChosen();
                if (QuickChooserOpened) QuickInputFocusMove();
            };
            NotifyEvent exit = pnlCorrOper->CodeEdit()->OnExit;
            // The picker has an exit handler of its own. It is kept in a copy and called first, so
            // that assigning a new one does not switch off the picker's behaviour.
            pnlCorrOper->CodeEdit()->OnExit = [this, exit](Component* Sender) {
                // pnlCorrOper is tested after the inner handler because that call may have led to
                // the picker being replaced.
                if (exit) exit(Sender);
                if (State.IsLoaded && pnlCorrOper) corrOperExit();
            };
        }
        pnlCorrOper->DatabaseName = MainConnectionName;
        // The ids were read as integers: the filter holds nothing else.
        std::string ids;
        for (int64_t id : allowed) ids += (ids.empty() ? "" : " OR ") + std::string("Id = ") + std::to_string(id);
        const std::string filter = ids.empty() ? "Status >= 0" : "(" + ids + ") and  Status >= 0";
        // Written only when it differs, so that opening another document of the same kind does not
        // set the picker's filter again. Ids 5 and 8 give "(Id = 5 OR Id = 8) and  Status >= 0".
        if (filter != pnlCorrOper->FilterText()) pnlCorrOper->SetFilterText(filter);
        return;
    }
    if (pnlCorrOper) {
        pnlCorrOper->free();
        pnlCorrOper = nullptr;
    }
    if (!cmbCorrOper) {
        cmbCorrOper = pnlHeader->add<ComboBox>("cmbCorrOper");
        cmbCorrOper->setBounds(100, 118, 257, 21);
        cmbCorrOper->setHint("Alt + стрелка вниз - открыть список");
        cmbCorrOper->setTabOrder(5);
        cmbCorrOper->OnChange = [this](Component*) {
            if (State.IsLoaded) OnCorrOperChosen();
        };
        cmbCorrOper->OnExit = [this](Component*) {
            if (!State.IsLoaded) return;
            // Leaving the list takes the choice once more, then runs the exit step; both are
            // skipped during loading.
            OnCorrOperChosen();
            corrOperExit();
        };
        cmbCorrOper->OnCloseUp = [this](Component*) {
            if (State.IsLoaded && QuickChooserOpened) QuickInputFocusMove();
        };
    }
    // The condition carries its ids as parameters, which are bound one by one below. When it is
    // empty no query is made and the list stays empty.
    const TSqlCondition where = CorrOperCondition(allowed, "ID");
    const std::string sql = where.Empty() ? std::string()
                                          : "SELECT * FROM Type_oper WHERE " + where.Text +
                                                " AND (Status >= 0) ORDER BY Name";
    // The list is read again only when what it asks for changed.
    const std::string key = UpperCaseRus(sql) + "|" + allowed.Joined();
    // The key joins the statement with the allowed ids. The ids have to be part of it because the
    // statement holds parameter names, which can be equal for different ids.
    if (!queryTypeOper || key != corrOperQueryKey_) {
        queryTypeOper.reset();
        CorrOperIds.clear();
        std::vector<std::string> names;
        if (!where.Empty()) {
            queryTypeOper = std::make_unique<TcsViewQuery>();
            queryTypeOper->SetDatabaseName(MainConnectionName);
            queryTypeOper->SetSQL(sql);
            for (const auto& [name, value] : where.Params) queryTypeOper->ParamByName(name) = value;
            queryTypeOper->open();
            ++CorrOperListReads;
            for (queryTypeOper->first(); !queryTypeOper->eof(); queryTypeOper->next()) {
                // Ids and names are filled in step, so item number i of the list is
                // CorrOperIds[i]. Sorting or filtering one of them alone would make a choice yield
                // the wrong type.
                CorrOperIds.push_back(qx::db::intOf(*queryTypeOper, "Id"));
                names.push_back(Trim((*queryTypeOper)["Name"].asString()));
            }
        }
        corrOperQueryKey_ = key;
        cmbCorrOper->setItems(names);
        cmbCorrOper->setDropDownRows(CorrOperDropDownRows(static_cast<int64_t>(CorrOperIds.size())));
    }
    if (CorrOperIds.empty()) ShowInfo("Определите справочник допустимых корреспонденций");
    const auto it = std::find(CorrOperIds.begin(), CorrOperIds.end(), IdType);
    // A type that is not among the allowed ones gives -1, which leaves the list without a choice
    // instead of showing a neighbour.
    cmbCorrOper->setItemIndex(it == CorrOperIds.end() ? -1 : static_cast<int>(it - CorrOperIds.begin()));
    cmbCorrOper->setEnabled(!IsViewOnly() && DocState != dsHeader);
}

// Tells whether the document may be changed as far as the cash register is concerned. The answer
// is no in one case: a kind with IsKKM 2 and receipt kind 1 or 2, whose register is in use with a
// device that is not connected at the moment.
bool TfrmDoc::IsLetDocChange() {
    if (Move.IsKKM != 2 || (Move.KindChekKKM != 1 && Move.KindChekKKM != 2)) return true;
    std::shared_ptr<TDocCashRegister> r = DocCashRegister();
    TcsCash* cash = r && r->InUse() ? r->Cash() : nullptr;
    return !cash || !cash->DeviceUse || Devices().RegisterConnected();
}

// Gives up the document. A form in its modal loop gets mr::Cancel and its opener does the closing;
// a hidden form, as in packet input, has no loop to end, so FormClose is called directly.
void TfrmDoc::EmptyDoc() {
    // The goods-selection card over the document goes first.
    if (TfrmDocLargeKart* card = ShownSharedLargeKart()) card->close();
    if (visible()) {
        setModalResult(mr::Cancel);
        return;
    }
    FormClose();
}

// Sums the rows in which the given column equals 1, as needed for goods without bonus. A missing
// column or no open working copy gives 0. The filter is paused so that hidden rows count too.
Currency TfrmDoc::SummaByFlagField(const std::string& FieldName) {
    const RowsFilterPause allRows = pauseRowsFilter();
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active() || !t->findField(FieldName)) return Currency();
    // Under the second price part of what is paid lies in Summa_Nac, so a row with 100 in Summa
    // and 20 in Summa_Nac counts as 120.
    const bool second = Move.UseCena2 && t->findField("Summa_Nac");
    Currency total;
    const int keep = qx::db::intOf(*t, "IdRow");
    t->disableControls();
    for (t->first(); !t->eof(); t->next()) {
        if (headerNumber(*t, FieldName) != 1) continue;
        total += headerMoney(*t, "Summa");
        if (second) total += headerMoney(*t, "Summa_Nac");
    }
    // The walk ended behind the last row; the cursor goes back to the row the user was on before
    // the grid may follow again.
    t->locate("IdRow", qx::db::Value(keep));
    t->enableControls();
    return total;
}

int TfrmDoc::ShowDoc() {
    // For as long as the form is shown, openForm_ is registered as the open document; the
    // registration ends with this scope, also on an exception.
    TOpenDocFormScope shown(openForm_);
    return showModal();
}

TDocFormDevices TfrmDoc::Devices() const { return TDocFormDevices(Document ? &Document->Shop() : MainShop); }

// Offers a value to the header fields by name. It is kept in FormOptions only when a field
// accepted it, under the trimmed name in capitals, so " ndoc " and "NDOC" are one option.
bool TfrmDoc::OpenForm::SetOption(const std::string& Name, const std::string& Value, std::string& Error) {
    if (f.boxReestrFieldsOnSetValue(Name, Value)) {
        f.FormOptions[UpperCaseRus(Trim(Name))] = Value;
        return true;
    }
    Error = "Значение <" + UpperCaseRus(Trim(Name)) + "> не принято";
    return false;
}

void TfrmDoc::OpenForm::RecalcTaxes() {
    if (f.Document && f.Document->LocalTable() && f.Document->LocalTable()->active() && f.canEditRows())
        f.itemReCalcNalogClick();
}

void TfrmDoc::OpenForm::RefreshRows() {
    // The local table is read again before the recount, as a card or script may have written to it
    // by another way than this dataset.
    if (f.Document && f.Document->LocalTable() && f.Document->LocalTable()->active()) {
        f.Document->LocalTable()->refresh();
        // Rows a card or a script changed are counted again; rows a card
        // added get their goods' own fields.
        f.RefreshRows(true);
    } else if (f.rows_ && f.rows_->active()) f.rows_->refresh();
    f.showHeaderTexts();
}

// Common frame of the two discount commands for callers outside the form. Errors come back as text
// and not as a message window. After success the rows are refreshed, so the caller sees sums that
// match the grid.
bool TfrmDoc::OpenForm::discount(const std::function<void()>& Run, std::string& Error) {
    if (!f.canEditRows()) {
        Error = "Накладная открыта только для чтения";
        return false;
    }
    try {
        Run();
    } catch (const std::exception& e) {
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // The exception may have come from a post, which leaves the row in edit state; without the
        // cancel the next move of the cursor would try to post it again. Document and its table
        // exist here because canEditRows was true.
        if (rowEditing(t)) t.cancel();
        f.showHeaderTexts();
        Error = e.what();
        return false;
    }
    RefreshRows();
    return true;
}

bool TfrmDoc::OpenForm::CalcDiscount(double Percent, std::string& Error) {
    return discount([this, Percent] { f.CalcDiscountByPercent(Percent); }, Error);
}

bool TfrmDoc::OpenForm::CalcDiscountBySumma(Currency Summa, std::string& Error) {
    return discount([this, Summa] { f.CalcDiscountBySumma(Summa); }, Error);
}

// Commands whose windows sit above the form: available in the modes that
// change rows, shown only while their window is part of the program.
void TfrmDoc::showPlugInItems() {
    // Relies on the order of the modes: the ones that change rows lie between dsNew and dsCopy. A
    // mode added to that range becomes an editing mode here, in canEditRows and in BtnOkClick.
    const bool rowsMode = DocState >= dsNew && DocState <= dsCopy;
    const TDocFormPlugIns& p = DocFormPlugIns();
    itemBack->setVisible(Move.UseBack && static_cast<bool>(p.ReturnsForm));
    itemBack->setEnabled(itemBack->visible() && rowsMode && canEditRows());
    itemPacketVvod->setEnabled(rowsMode && canEditRows());
    const TPacketInputBackItem back = PacketInputBackItem(Move, rowsMode && canEditRows());
    itemPacketVvodBack->setVisible(back.Visible);
    itemPacketVvodBack->setEnabled(back.Enabled);
    itemScannerAccept->setVisible(static_cast<bool>(p.ScannerAccept) && rowsMode);
    itemScannerAccept->setEnabled(itemScannerAccept->visible() && canEditRows());
    showOrderItems();
    showCellItems();
}

// Decides about the command for packet input of returns from the kind alone, without the form. A
// kind with neither UseBack nor DoUse gets the default item. RestrictSelectLabelOnBackDoc hides
// the command; TypeKart above 1 or a mode without row editing leaves it visible but disabled.
TPacketInputBackItem PacketInputBackItem(const Moves& Kind, bool RowsMode) {
    TPacketInputBackItem i;
    if (!Kind.UseBack && !Kind.DoUse) return i;
    i.Visible = !Kind.RestrictSelectLabelOnBackDoc;
    i.Enabled = i.Visible && Kind.TypeKart <= 1 && RowsMode;
    return i;
}

bool TfrmDoc::itemBackClick() {
    if (!itemBack->enabled()) return false;
    return RunReturnsForm(false);
}

// Hands the rows to the window that confirms quantities by scanner, through a request of plain
// values and pointers. The window changes both quantity and sum, so a document that forbids either
// for single rows is refused beforehand. Returns true only when the counts were accepted.
bool TfrmDoc::itemScannerAcceptClick() {
    const TDocFormPlugIns& p = DocFormPlugIns();
    if (!p.ScannerAccept || !itemScannerAccept->enabled() || !Document) return false;
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) return false;
    if (!State.IsKolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return false;
    }
    if (!State.IsSummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    TDocScannerAccept request;
    request.LocalTableName = Document->LocalTableName;
    // The goods come from the own side of an outgoing document, from the
    // corresponding side of an incoming one.
    // Either way that is the credit side of the document.
    request.IdType = qx::db::intOf(*h, "IdType2");
    request.IdSpr = qx::db::intOf(*h, "IdSpr2");
    // Points at the form's own list, so rows the window removes are entered where the save looks
    // for deleted ones.
    request.DeletedRowIds = &DeletedRowIds;
    request.IdShop = Move.IdShop;
    request.Caption = "Док-т № " + headerText(*h, "NDoc") + " от " + FormatDateTime("dd.mm.yyyy", docDate()) + " (" +
                      Trim(Move.Name) + ")";
    // Lives in this method and is read after the window has closed; the request must not be kept
    // beyond the call.
    std::vector<std::pair<int, double>> added;
    request.AddedGoods = &added;
    bool accepted = false;
    if (!p.ScannerAccept(request, accepted)) return false;
    // The counts were written into the local rows.
    if (accepted && Document->LocalTable() && Document->LocalTable()->active()) Document->LocalTable()->refresh();
    // Works on rows just read again, so it finds both the new quantities and the goods that were
    // added.
    if (accepted) scannerAcceptAfter(added);
    showHeaderTexts();
    return accepted;
}

// Loads the calculation model of the document, if it has one, and sets the button for it. The
// header's own model id comes first; a new or copied document without one takes the model bound to
// the other party and writes it into the header. A model that cannot be loaded leaves ModelCalc
// empty, which the other methods test.
void TfrmDoc::loadModelCalc() {
    ModelCalc.reset();
    IdModelCalc = 0;
    ModelCalcMode = 0;
    qx::db::DataSet* h = datMain.dataSet();
    if (h && h->active()) IdModelCalc = qx::db::intOf(*h, "IdModelCalc");
    // The kind binds a model and the button's mode to the corresponding
    // object; a new document takes the bound model.
    int mode = -1, idModel = 0;
    if (h && h->active()) {
        // The object chosen in the control wins over the one stored in the header, since the user
        // may just have changed it.
        const int corr = corrOperChosen() > 0 ? corrOperChosen() : corrOperType();
        TShop::GetModelCalcOfTypeOper(Move.Id > 0 ? Move.ModelsCalc : Oper.ModelsCalc, corr, mode, idModel);
    }
    // idModel can be above 0 only if the header was active in the block above, so h is not null
    // here. The id is written only while the header is being edited.
    if (IdModelCalc <= 0 && idModel > 0 && (DocState == dsNew || DocState == dsCopy) && h->editing()) {
        if (qx::db::Field* f = h->findField("IdModelCalc")) {
            f->setAsInteger(idModel);
            IdModelCalc = idModel;
        }
    }
    if (IdModelCalc > 0) {
        // The mode belongs to the bound model. A document with model 7, whose kind now binds model
        // 9 in mode 2, gets mode 1 and not 2.
        ModelCalcMode = idModel == IdModelCalc && mode >= 0 ? mode : 1;
        try {
            ModelCalc = std::make_unique<TModelCalc>();
            ModelCalc->ResetForDoc(qx::db::intOf(*h, "Id"));
            if (TShop* shop = Document ? &Document->Shop() : MainShop)
                ShopDocOf(*shop).SetModelCalcHeaderValues(ModelCalc.get(), Move, *h);
            ++ModelCalcLoads;
            if (!ModelCalc->LoadModel(IdModelCalc)) {
                ModelCalc.reset();
            } else {
                ModelCalc->LoadValues();
                // Given after the stored values are loaded, so the model meets the rows with its
                // values in place. A viewed document has no local table and passes null.
                ModelCalc->DocTable = Document ? Document->LocalTable() : nullptr;
            }
        } catch (const std::exception& e) {
            // The document opens without its model.
            ModelCalc.reset();
            ShowError(std::string("Произошла ошибка при чтении значений модели калькуляции: ") + e.what());
        }
    }
    // With a kind the model prices the rows by itself: no button.
    const TModelButton button = ModelButtonOf(Move.Id > 0, ModelCalcMode, ModelCalc != nullptr);
    // ModelButtonOf decides whether the button shows; a viewed document may show it but does not
    // let it be pressed.
    btnModelCalc->setVisible(button.Visible);
    btnModelCalc->setEnabled(button.Visible && !IsViewOnly());
    btnModelCalc->setTabStop(button.TabStop);
}

// Opens the model's parameters either for the whole document or for the current row and takes the
// results over. Returns what the parameter dialog answered, false when there is no model.
bool TfrmDoc::btnModelCalcClick() {
    if (!ModelCalc) return false;
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    // Without a kind, or without a row to stand on, the model is run for the document as a whole,
    // which it knows as row 0.
    if (Move.Id <= 0 || !t || !t->active() || t->isEmpty()) {
        // The document's own values: a document without a kind hands the
        // model the header as typed so far and its common values anew.
        if (Move.Id <= 0) {
            // Puts the typed header values where the model can read them. The flags differ from
            // those in BtnOkClick, where the header is prepared for a save.
            WriteHeader(false, true, false);
            refreshModelCommonValues();
        }
        ModelCalc->SelectRow(0);
        ModelCalc->Calculate(-1);
        const bool ok = ModelCalc->EditParams();
        // A model may set the document's sum.
        Variant summa;
        // The sum goes both to the edit and, while the header is being edited, to its Summa
        // column, so that the two do not differ when the form is saved.
        if (ModelCalc->ParamCount > 0 && ModelCalc->ScriptVariable("MAIN.SUMMA", summa)) {
            const Currency money = StrToMoney(summa.asString());
            edtSumma->SetValue(money.toDouble());
            qx::db::DataSet* h = datMain.dataSet();
            if (h && h->editing())
                if (qx::db::Field* f = h->findField("Summa")) f->setAsCurrency(money.raw());
        }
        selectNext(btnModelCalc, true, true);
        return ok;
    }
    const int idRow = qx::db::intOf(*t, "IdRow");
    ModelCalc->DocTable = t;
    ModelCalc->SelectRow(idRow);
    // Values stored for a row name its goods item. It is set again from the row, which may have
    // been given another item since.
    if (ModelCalc->CurrentValues()) ModelCalc->CurrentValues()->IdLabel = qx::db::intOf(*t, "IdLabel");
    const bool ok = ModelCalc->EditParams();
    // The dialog can leave the model on another row. Going back matters because DOC.KOL and
    // DOC.CENA are read below and written into the grid's current row.
    if (ModelCalc->CurrentRowId != idRow) ModelCalc->SelectRow(idRow);
    ModelCalc->Calculate(-1);
    if (!ok || !canEditRows()) return ok;
    Variant kol, cena;
    const bool hasKol = ModelCalc->ScriptVariable("DOC.KOL", kol);
    const bool hasCena = ModelCalc->ScriptVariable("DOC.CENA", cena);
    if (!hasKol && !hasCena) return ok;
    // The post below passes through rowBeforePost, which works out the row's sums from the
    // quantity and price set here.
    if (!rowEditing(*t)) t->edit();
    if (hasKol) (*t)["kol"].setAsFloat(kol.asDouble());
    if (hasCena) (*t)["cena"].setAsCurrency(Currency::fromDouble(cena.asDouble()).raw());
    t->post();
    showHeaderTexts();
    return ok;
}

// Writes the model's values as a step of the document's save and is called from BeforeSaveCommit.
// Without a model there is nothing to do and the save goes on. Rows are looked at unfiltered, or
// values of hidden rows would be missing from the list of those kept.
bool TfrmDoc::storeModelCalc(std::string& Error) {
    const RowsFilterPause allRows = pauseRowsFilter();
    if (!ModelCalc || IdModelCalc <= 0) return true;
    // A new document's model may have been loaded before there was an id to store under, so it
    // gets the document's id now.
    if (ModelCalc->IdMain == 0) ModelCalc->IdMain = Document ? Document->IdDocument : SavedIdDoc;
    std::vector<std::string> kept;
    if (qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr; t && t->active()) {
        ModelCalc->DocTable = nullptr;
        // Collects the ids of rows that have a quantity. A row of quantity 0 is left out, so its
        // values are not named among those to keep.
        for (t->first(); !t->eof(); t->next())
            if (headerNumber(*t, "kol") > 0) kept.push_back(std::to_string(qx::db::intOf(*t, "IdRow")));
    }
    // Inside the document's save: a failure takes the whole save back.
    if (!StoreModelCalcValues(*ModelCalc, ConnectionByName(MainConnectionName), kept, Error)) {
        Error = "Ошибка при записи значений модели калькуляции: " + Error;
        return false;
    }
    return true;
}

// Brings the document's sum to the step set by the kind, by giving the difference as a discount in
// money. It runs in BtnOkClick after the bonus step, because that step can change prices, and
// before the sums are shown and paid.
void TfrmDoc::RoundDocSumOnSave() {
    const RowsFilterPause allRows = pauseRowsFilter();
    if (Move.KInRoundSummaDoc <= 0 || !canEditRows() || DocState == dsHeader) return;
    qx::db::LocalTable& t = *Document->LocalTable();
    // Must come before the walk below, so that the row the user was typing in is counted with its
    // new sum.
    if (rowEditing(t)) t.post();
    // The rounding comes on top of the document's discount: a discount sum
    // given before, else what the rows' prices are below the list.
    const bool secondPrice = Move.UseCena2 && Move.TypeMove == "-";
    Currency total, listTotal;
    for (t.first(); !t.eof(); t.next()) {
        const Currency rowSum = headerMoney(t, "summa") + (secondPrice ? headerMoney(t, "summa_nac") : Currency());
        total += rowSum;
        if (int(headerNumber(t, "KolInvoiceOut")) >= 1) listTotal += rowSum;
        else listTotal += Currency::fromDouble(RoundToDigits(2, headerNumber(t, "kol") * headerMoney(t, "CenaPrice").toDouble()));
    }
    t.first();
    const Currency x = DocSumRoundingAmount(total, Move.KInRoundSummaDoc);
    if (x.isZero()) return;
    Currency discount = Move.DiscountBaseSum;
    // With a list total of 1000.00 and rows of 950.40 the discount so far is 49.60. A rounding
    // amount of 0.40 makes 50.00, and CalcDiscountBySumma then aims at 950.00. Passing 0.40 alone
    // would take the earlier discount away.
    if (discount <= Currency() && listTotal - total > Currency()) discount = listTotal - total;
    CalcDiscountBySumma(x + discount);
}

// Lets the payment module follow a changed document date, as the last step before the commit.
// False with a text in Error reports the failure to the save. Documents between own objects only
// have no payment links and are passed over.
bool TfrmDoc::updatePaymentDates(std::string& Error) {
    if (!Document) return true;
    const int idDoc = Document->IdDocument;
    // Only documents of counterparties have payment links.
    TcsViewQuery kinds;
    // Uses the shop's own connection, the one the service works on, and COALESCE turns "no such
    // types" into 0, which reads as no counterparty.
    kinds.SetSQLConnection(&Document->Shop().Connection());
    kinds.SetSQL("SELECT COALESCE(MAX(TypeKontrAgent), 0) FROM Type_oper WHERE Id IN (SELECT IdType1 FROM Main WHERE Id = :Id "
                 "UNION SELECT IdType2 FROM Main WHERE Id = :Id)");
    kinds.ParamByName("Id") = idDoc;
    kinds.open();
    if (kinds.isEmpty() || kinds.field(0).asInteger() <= 0) return true;
    trace("MainShop.ShopPlatByDoc.UpdateDateDoc(IdDoc)");
    TShopPlatByDoc& pay = Document->Shop().Service<TShopPlatByDoc>();
    if (pay.UpdateDateDoc(idDoc)) return true;
    Error = "Ошибка при процедуре разноски платежей. Текст ошибки: " + pay.LastError;
    return false;
}

// Decides whether the budget page is shown for this document and hands it the id, date and sum. It
// needs the enterprise's setting, a header with an id above 0 and a plug-in that can make the
// frame.
void TfrmDoc::ShowBudgetPage() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    ShowBudget = shop && (shop->csCommonSetting ? shop->csCommonSetting->ReadBool("БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", false, "")
                                                : shop->ISUSEBUDGET);
    qx::db::DataSet* h = datMain.dataSet();
    const int idDoc = h && h->active() && !h->isEmpty() ? qx::db::intOf(*h, "Id") : 0;
    const bool shown = ShowBudget && idDoc > 0 && DocFormPlugIns().BudgetFrame;
    // The frame is made once and kept; later documents shown in the same form only give it new
    // data.
    if (shown && !BudgetFrame) BudgetFrame = DocFormPlugIns().BudgetFrame(*pgBudget);
    pgBudget->setTabVisible(shown && BudgetFrame);
    pgBudget->setEnabled(shown && BudgetFrame && !IsViewOnly());
    if (!pgBudget->tabVisible()) return;
    const qx::db::Value date = qx::db::valueOf(*h, "DateDoc");
    Currency sum = headerMoney(*h, "Summa");
    if (h->findField("Summa2")) sum += headerMoney(*h, "Summa2");
    // A null date is passed as 0. The sum includes Summa2 where the header has that column.
    BudgetFrame->SetDocument(idDoc, date.isNull() ? 0.0 : date.asDateTime().Value, sum);
}

// Runs the bonus card dialog before the save and applies what it decided to the rows. Returns
// false to stop the save. An incoming document asks about a return, an outgoing one about a
// discount or payment in bonuses; a kind of another direction goes through unchanged.
bool TfrmDoc::bonusOnSave() {
    TShop* shop = saveShop();
    if (shop) shop->SetConst("IdBonus_Card", Variant(0));
    TcsQuaxelBonus* bonus = Devices().Bonus();
    // Cleared before the check of the kind, so amounts of an earlier receipt cannot be carried
    // into a document that takes no bonuses.
    if (bonus) bonus->ReturnBonusIn = bonus->ReturnBonusUsed = {};
    if (!Move.UseQuaxelBonus || DocState == dsHeader) return true;
    if (!bonus) {
        ShowError("Модуль бонусов не подключен");
        return false;
    }
    bonus->LocalMode = Move.UseQuaxelBonusLocal;
    qx::db::DataSet* rows = Document ? Document->LocalTable() : nullptr;
    if (Trim(Move.TypeMove) == "+") {
        if (!rows) return true;
        return bonus->AskReturn(*rows);
    }
    if (Trim(Move.TypeMove) != "-") return true;
    // A second attempt starts without the bonus discount of the first.
    try {
        // Say 100 in bonuses was taken and the save then failed: the rows still carry that
        // discount. Giving a discount of 0 recomputes them first, so the card is asked about the
        // full sum.
        if (bonus->BonusPaid > Currency()) {
            CalcDiscountBySumma(Currency());
            bonus->BonusPaid = {};
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // Goods flagged as excluded are summed before the dialog opens, since the dialog has to know
    // what part of the total bonuses may not cover.
    bonus->SummaNoBonus = bonus->NoBonusFieldName.empty() ? Currency() : SummaByFlagField(bonus->NoBonusFieldName);
    bonus->DiscountPercent = {};
    const Currency total = rows ? RowsTotal() : datMain.dataSet() ? headerMoney(*datMain.dataSet(), "Summa") : Currency();
    Currency toPay;
    bool done = false;
    if (!bonus->AskCard(toPay, done, total)) return false;
    // A discount the kind cannot give keeps the document unsaved, said.
    try {
        // The dialog answers in one of two ways. A percent is applied to the rows and leaves
        // BonusPaid at 0; a sum is applied as a discount in money and kept in BonusPaid, where the
        // next attempt finds it.
        if (bonus->DiscountPercent != Currency()) {
            CalcDiscountByPercent(bonus->DiscountPercent.toDouble());
            bonus->BonusPaid = {};
        } else if (toPay > Currency() || done) {
            // done can be true with nothing to pay; the rows then stay as they are and 0 is
            // recorded.
            if (toPay > Currency()) CalcDiscountBySumma(toPay);
            bonus->BonusPaid = toPay;
        } else {
            bonus->BonusPaid = {};
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

// Saves the document. Checks that can refuse come first, then the steps that change prices, then
// the payment, and the database is written last, in one save. A refusal returns false and leaves
// the form open. Moving the payment ahead of the rounding would charge a sum that differs from the
// saved one.
bool TfrmDoc::BtnOkClick() {
    if (IsViewOnly()) return false;
    // The save sees every row.
    ResetFilterButton();
    // The mode told to AfterSave. Modes outside the editing range, such as dsHeader, are reported
    // as dsEdit.
    const int saveMode = DocState >= dsNew && DocState <= dsCopy ? DocState : dsEdit;
    // The number is settled before WriteHeader, which checks the header and would otherwise see an
    // empty number.
    if (Document && !saveEnsureNumber()) return false;
    // The header is checked and copied into its row first; nothing is
    // written yet.
    trace("if WriteHeader then begin");
    if (!WriteHeader(true, true, true)) return false;
    if (!bonusOnSave()) return false;
    if (Document) {
        DiscountsOnSave();
        // Header and rows are one save.
        if (Document->LocalTable() && rowEditing(*Document->LocalTable())) {
            // A row still being typed is posted here, so that its error appears as a refused save
            // and its values are part of the sums below.
            try {
                Document->LocalTable()->post();
            } catch (const std::exception& e) {
                ShowError(std::string("Документ не сохранен: ") + e.what());
                return false;
            }
        }
        bool saved = false;
        // Changes row prices, so it stands before the check for zero prices and before RefreshRows
        // brings the totals up to date.
        RoundDocSumOnSave();
        if (!saveZeroPricesAllowed()) return false;
        // The sums the user sees, against which the stored ones are checked.
        if (canEditRows() && DocState != dsHeader) RefreshRows(true);
        if (!saveRunMoneyScript() || !saveTakePayment()) return false;
        // A card charged for this receipt goes back when the save fails.
        struct CardChargeGuard {
            TfrmDoc& f;
            // Stays false on every way out until SaveDocument has reported success. The destructor
            // then knows whether to settle the card payments or to reverse them.
            bool saved = false;
            ~CardChargeGuard() {
                // Runs while leaving the method, possibly because of an exception, so nothing may
                // escape from it.
                try {
                    if (saved) f.Devices().CardPaymentsDone();
                    else f.Devices().ReverseCardPayments();
                } catch (const std::exception&) {
                    // The terminal's own protocol keeps the charge for the cashier.
                    LogSwallowedError("TfrmDoc.BtnOkClick: card payments");
                }
            }
        } chargeGuard{*this};
        // Gives the working copy a row writer for this save. It is reset after the save on each
        // path, together with the callback below, so neither is left behind for a later one.
        savePrepareRowWriter();
        // Runs inside the save, before its commit. The three steps go from left to right and stop
        // at the first that fails, whose text is then in Error.
        Document->BeforeSaveCommit = [this](std::string& Error) {
            return storeModelCalc(Error) && storeReestrFields(Error) && updatePaymentDates(Error);
        };
        try {
            trace("datMain.DataSet.Post");
            trace("MainShop.ShopDoc.WriteDocRow(");
            saved = Document->SaveDocument();
        } catch (const std::exception& e) {
            Document->BeforeSaveCommit = nullptr;
            Document->RowWriter.reset();
            trace("ErrorText := ");
            trace(std::string("Запись документа завершилась с ошибкой. Текст ошибки: ") + e.what());
            ShowError(std::string("Документ не сохранен: ") + e.what());
            return false;
        }
        Document->BeforeSaveCommit = nullptr;
        Document->RowWriter.reset();
        if (!saved) {
            trace("if WasErr then begin");
            trace("Запись документа завершилась с ошибкой. Текст ошибки: " + Document->ErrorMessage);
            ShowError("Документ не сохранен: " + Document->ErrorMessage);
            return false;
        }
        chargeGuard.saved = true;
        // Besides telling the opener which document was saved, a value other than 0 makes
        // FormClose leave the reservations of the rows alone.
        SavedIdDoc = Document->IdDocument;
        DeletedRowIds.clear();
        saveCheckStored();
        trace("Wait_.Hide;");
        trace("end;\t//\t----\tprocedure TfrmDoc.");
        if (BudgetFrame && pgBudget->tabVisible()) BudgetFrame->AfterSave(true);
        // Ends the modal loop of a shown form. AfterSave is called after it, with the document
        // already stored.
        setModalResult(mr::Ok);
        if (AfterSave) AfterSave(saveMode, false);
        return true;
    }
    qx::db::DataSet* h = datMain.dataSet();
    // Without a working copy the header has to be a query of this type, because WriteDocHeader
    // writes through it; another dataset is refused with a message.
    auto* header = dynamic_cast<TqxQuery*>(h);
    if (!header || !header->active()) {
        ShowError("Нет заголовка документа для сохранения");
        return false;
    }
    std::string error;
    try {
        if (!WriteDocHeader(*header, error)) {
            ShowError("Документ не сохранен: " + error);
            return false;
        }
    } catch (const std::exception& e) {
        // Nothing was written; the form stays open for another try.
        ShowError(std::string("Документ не сохранен: ") + e.what());
        return false;
    }
    // Read after the write, since a new header may have received its id during it.
    SavedIdDoc = qx::db::intOf(*header, "Id");
    if (BudgetFrame && pgBudget->tabVisible()) BudgetFrame->AfterSave(true);
    setModalResult(mr::Ok);
    if (AfterSave) AfterSave(saveMode, false);
    return true;
}

namespace {

// The workstation's register when receipts go through it.
TcsCash* workstationCash() {
    // The shared pointer is held only during this call. The returned plain pointer therefore
    // relies on the register object being kept alive elsewhere, and callers use it at once.
    std::shared_ptr<TDocCashRegister> r = DocCashRegister();
    return r && r->InUse() ? r->Cash() : nullptr;
}

} // namespace

// Prepares the register for a document whose kind prints receipts. Nothing happens for a viewed
// document, a document without a kind or a workstation without a device in use.
void TfrmDoc::StartCashDesk() {
    if (!canEditRows() || Move.Id <= 0 || Move.KindChekKKM <= 0) return;
    TcsCash* cash = workstationCash();
    if (!cash || !cash->DeviceUse) return;
    // The register lives longer than the form, so this callback, which captures the form, has to
    // be taken off again; FormClose does that.
    cash->OnCashConnectionError = [this](TcsCash&) { OnCashConnectionError(); };
    Devices().PrepareReceipt(Move.KindChekKKM, Move.KKM_PrintCheckAfterClose);
}

// A lost connection is reported only if rows of this document have reached the register. With an
// empty receipt there is nothing the user must act on.
void TfrmDoc::OnCashConnectionError() {
    if (Document && !DocSaveState(Document->Shop()).RegisteredCashRows.empty()) ShowError("Ошибка соединения с ККМ.");
}

// Returns an unused document number to its counter when the form is left without saving. It
// applies only if a number was drawn, the edit still shows one, the setting allows it and the
// header has unsaved changes.
void TfrmDoc::giveBackNumber() {
    if (modalResult() == mr::Ok || NumberCounter.empty() || NumberValue <= 0 || Trim(edNDoc->text()).empty()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || !shop->csCommonSetting ||
        !shop->csCommonSetting->ReadBool("ДОКУМЕНТ", "BACK_NUM_BY_ESCAPE", false,
                                         "Возвращать номер документа при выходе без сохранения"))
        return;
    // A header left unchanged took no number this time.
    if (const qx::db::DataSet* h = datMain.dataSet(); !h || h->state() == qx::db::DataSetState::Browse) return;
    try {
        TGenId gen;
        gen.DataBaseName = MainConnectionName;
        gen.ReturnId(NumberCounter, NumberValue);
    } catch (const std::exception&) {
        // The number is lost, as without the setting.
        LogSwallowedError("FormClose.UndoGetIdDoc");
    }
    // Forgotten whether or not the return worked, so that a second close cannot give back the same
    // number twice.
    NumberCounter.clear();
    NumberValue = -1;
}

// Ends the work with a document, shown or not. Each clean-up has its own handler, so one that
// fails does not keep the rest from running. Links to the datasets are cut before Document is
// forgotten, since most steps still need it. Afterwards the form holds nothing of the document and
// can take the next.
void TfrmDoc::FormClose() {
    trace("TfrmDoc.FormClose(Sender: TObject; ");
    giveBackNumber();
    ResetFilterButton();
    if (canEditRows()) {
        try {
            closeReservations();
        } catch (const std::exception&) {
            // The start-up check of reservations puts them right.
            LogSwallowedError("TfrmDoc.FormClose: reservations");
        }
        try {
            closeReceiptAndScanner();
        } catch (const std::exception&) {
            // The register keeps its receipt; the next opening cancels it.
            LogSwallowedError("TfrmDoc.FormClose: receipt");
        }
        closeLocalFiles();
    }
    // Rows read from other documents and left unsaved give their
    // reservations back.
    if (Document && SavedIdDoc == 0 && !Document->ReservedRowIds.empty()) {
        try {
            // The deletes share one transaction, and the commit is reached only if each of them
            // succeeded.
            OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
            for (int idRow : Document->ReservedRowIds)
                if (!CommonQuery(MainConnectionName, "DELETE FROM TempKart WHERE IdDoc = :IdDoc AND IdRow = :IdRow",
                                 {{"IdDoc", qx::db::Value(Document->IdDocument)}, {"IdRow", qx::db::Value(idRow)}}))
                    throw std::runtime_error("TempKart");
            tx.commit();
        } catch (const std::exception&) {
            // The start-up check of reservations removes what is left.
            LogSwallowedError("TfrmDoc.FormClose: reservations of unsaved rows");
        }
        Document->ReservedRowIds.clear();
    }
    // The register outlives the form: it no longer reports to it.
    if (TcsCash* cash = workstationCash()) cash->OnCashConnectionError = nullptr;
    // The hooks go first, so dropping the cell table and costs and cancelling the header cannot
    // set off row handling any more.
    releaseRows();
    DropCellTable();
    DropCosts();
    if (qx::db::DataSet* h = datMain.dataSet())
        if (h->state() == qx::db::DataSetState::Edit || h->state() == qx::db::DataSetState::Insert) h->cancel();
    // Unlinked from the outside in: the grid, then the source, and only then the query itself is
    // destroyed.
    grdRows->setDataSource(nullptr);
    rowsSource_.setDataSet(nullptr);
    rows_.reset();
    datMain.setDataSet(nullptr);
    trace("end FormClose");
    // Comes last because the steps above reach the rows, the cell table and the shop through it.
    // The form does not own the working copy; the opener destroys it.
    Document = nullptr;
}

// ---------------------------------------------------------------------------
// Rows of the working copy

bool TfrmDoc::canEditRows() const {
    // Row editing needs both a working copy with a local table and a mode from dsNew to dsCopy.
    // Methods that tested this may use Document and its table without checking for null.
    return Document && Document->LocalTable() && DocState >= dsNew && DocState <= dsCopy;
}

// Takes the form's hooks off the local table and unlinks the grid if it shows that table. It can
// be called repeatedly, and does nothing without a working copy.
void TfrmDoc::releaseRows() {
    if (!Document || !Document->LocalTable()) return;
    qx::db::LocalTable& t = *Document->LocalTable();
    t.beforePost = nullptr;
    t.beforeDelete = nullptr;
    // When the viewing query is in the source instead, its link is left as it is.
    if (rowsSource_.dataSet() == &t) {
        grdRows->setDataSource(nullptr);
        rowsSource_.setDataSet(nullptr);
    }
}

// The sum is asked from the local database, so neither the grid's filter nor the cursor plays a
// part. No rows make SUM null, which is returned as 0.
Currency TfrmDoc::RowsTotal() const {
    if (!Document || !Document->LocalTable() || Document->LocalTableName.empty()) return {};
    qx::db::LocalTable& t = *Document->LocalTable();
    const qx::db::Value v = t.database().selectValue("SELECT SUM(summa) FROM \"" + Document->LocalTableName + "\"");
    return v.isNull() ? Currency() : Currency::fromDouble(v.asNumber());
}

// Runs before every post of a row, whether the user, a discount or the model changed it. It marks
// the row as edited, recomputes its sums and reports it to the register. An exception from here
// stops the post, so the row is not stored with figures the register refused.
void TfrmDoc::rowBeforePost(qx::db::DataSet& Rows) {
    // Only 0 is raised to 1; a mark with another value keeps its meaning.
    if (qx::db::intOf(Rows, "IsEdit") == 0) Rows["IsEdit"].setAsInteger(1);
    if (qx::db::Field* input = Rows.findField("InputKol"); input && headerNumber(Rows, "InputKolLarge") == 0)
        input->setAsFloat(headerNumber(Rows, "kol"));
    // The row's sums follow its quantity and price.
    const qx::db::DataSet* h = datMain.dataSet();
    TDateTime date;
    if (h)
        if (const qx::db::Field* f = h->findField("DateDoc"); f && !f->isNull()) date = TDateTime(f->asFloat());
    // Receives from CalcRow whether it changed anything. The value is not needed here, as the row
    // is being posted in any case.
    bool changed = false;
    const TDocRowCalc extra = rowCalcExtra(Rows);
    ShopDocOf(Document->Shop())
        .CalcRow(Rows, nullptr, date, Move, SalesTaxOn(), extra, recalcRates_, recalcRates_ ? State.CalcNDS : Move.CalcNDS,
                 changed);
    // After CalcRow, so the register gets the row's new price and sum and not those from before
    // the edit.
    registerCashRow(Rows, headerNumber(Rows, "kol"), false);
}

// The register is asked first: if it refuses, the exception stops the deletion while the model's
// values for the row are still there.
void TfrmDoc::rowBeforeDelete(qx::db::DataSet& Rows) {
    registerCashRow(Rows, 0, true);
    if (ModelCalc) ModelCalc->DeleteRowValues(qx::db::intOf(Rows, "IdRow"));
    rowLeaving(Rows);
}

// Describes one changed or deleted row to the cash service and throws if the register does not
// take it. It is called from the hooks, where the throw keeps the row and the receipt in step.
// Kinds with IsKKM of 0 are passed over.
void TfrmDoc::registerCashRow(qx::db::DataSet& Rows, double Kol, bool Deleting) {
    // Rows of a cash-desk kind reach the fiscal register as they change.
    if (!Document || Move.IsKKM <= 0) return;
    const qx::db::DataSet* h = datMain.dataSet();
    TShopDoc& service = ShopDocOf(Document->Shop());
    TCashRowChange c;
    c.Flag = true;
    c.IdDoc = Document->IdDocument;
    // The section is on the receiving side of an incoming document and on the giving side of any
    // other.
    if (h) c.IdSection = qx::db::intOf(*h, Move.TypeMove == "+" ? "IdSpr1" : "IdSpr2");
    c.IdRow = qx::db::intOf(Rows, "IdRow");
    c.IdLabel = qx::db::intOf(Rows, "IdLabel");
    c.Kol = Kol;
    c.Price = headerMoney(Rows, "cena");
    c.Name = headerText(Rows, "name");
    c.Code = headerText(Rows, "Code");
    c.NOtdel = qx::db::intOf(Rows, "NOtdel");
    // A deleted row is looked at as it stands; an edited one holds its new
    // values already, so the service goes by what it registered.
    c.Rows = Deleting ? &Rows : nullptr;
    qx::db::Params p;
    p.set("IdRow", qx::db::Value(c.IdRow));
    // The current row is left out of the sum because the table still holds its old values. Others
    // at 300 plus a new row sum of 50 give a total of 350; for a deletion the total is 300.
    const qx::db::Value others = Document->LocalTable()->database().selectValue(
        "SELECT SUM(summa) FROM \"" + Document->LocalTableName + "\" WHERE IdRow <> :IdRow", p);
    c.DocTotal = (others.isNull() ? Currency() : Currency::fromDouble(others.asNumber())) +
                 (Deleting ? Currency() : headerMoney(Rows, "summa"));
    if (!service.RegisterRowChange(Move, c)) throw std::runtime_error("Ошибка ККМ: " + service.LastCashError());
}

// Sets the quantity of the current row as if typed in the grid. The post recomputes the row
// through rowBeforePost; if that throws, the edit is cancelled and false returned.
bool TfrmDoc::ChangeRowKol(double Kol) {
    if (!canEditRows()) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (t.isEmpty()) return false;
    try {
        if (!rowEditing(t)) t.edit();
        t["kol"].setAsFloat(Kol);
        t.post();
    } catch (const std::exception& e) {
        // The row stays as it was.
        if (rowEditing(t)) t.cancel();
        ShowError(e.what());
        return false;
    }
    showHeaderTexts();
    return true;
}

bool TfrmDoc::itemEditKolClick() {
    // From the popup the row keeps its goods item.
    return editRowInCard(false);
}

bool TfrmDoc::itemDelRowClick() {
    if (!canEditRows()) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (t.isEmpty()) return false;
    return deleteCurrentRow();
}

// Applies a discount picked from the directory to the whole document. The choice is stored in Move
// before the rows are computed, because the calculation gets Move as its source of settings.
bool TfrmDoc::itemDiscountClick() {
    if (!canEditRows()) return false;
    TShopDoc& service = ShopDocOf(Document->Shop());
    int idDiscount = 0, nPrice = 0;
    double percent = 0;
    if (!service.SelectDiscount(idDiscount, nPrice, percent, "")) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    try {
        if (rowEditing(t)) t.post();
        Move.DiscountPriceColumn = nPrice;
        Move.PercentDiscount = percent;
        // A percent from the directory replaces a discount given in money earlier; left in place,
        // that sum would be used again by RoundDocSumOnSave.
        Move.DiscountBaseSum = Currency();
        DocDiscountId = idDiscount;
        const qx::db::DataSet* h = datMain.dataSet();
        TDateTime date;
        if (h)
            if (const qx::db::Field* f = h->findField("DateDoc"); f && !f->isNull()) date = TDateTime(f->asFloat());
        service.CalcDiscountInRows(t, Move, date, h && qx::db::intOf(*h, "IsNP") == 1, nPrice, percent, 0, nullptr,
                                   h ? qx::db::intOf(*h, "IdCurrency") : 0, h ? headerNumber(*h, "CursV") : 0, Move.CalcNDS,
                                   "");
    } catch (const std::exception& e) {
        if (rowEditing(t)) t.cancel();
        ShowError(e.what());
        return false;
    }
    // The working copy has its own copy of the kind's settings, which must carry the same discount
    // as the form's when rows are computed or saved.
    Document->Moves = Move;
    showHeaderTexts();
    return true;
}

// The header's date with its time, or an empty date when there is no header or the field is null.
TDateTime TfrmDoc::docDate() const {
    const qx::db::DataSet* h = datMain.dataSet();
    if (h)
        if (const qx::db::Field* f = h->findField("DateDoc"); f && !f->isNull()) return TDateTime(f->asFloat());
    return TDateTime();
}

// Chooses the way a discount is given from the kind: UseSkidka of 0 or less refuses, 2 goes to the
// directory of discounts, and other values use the typed percent or, with a scale set, the
// automatic discount.
bool TfrmDoc::itemSkidkaClick() {
    if (!canEditRows()) return false;
    if (Move.UseSkidka <= 0) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    if (Move.UseSkidka == 2) return itemDiscountClick();
    if (Move.IdScaleForAutoSkidkaByDocSum <= 0) return CalcDiscountHand();
    // The automatic discount is worked out from a numbered price-list column, so any other price
    // field ends the command. The comparison ignores case.
    if (UpperCaseRus(PriceListField()).rfind("CENAPRICE", 0) != 0) return false;
    try {
        MakeAutoSkidka();
    } catch (const std::exception& e) {
        ShowError(e.what());
        showHeaderTexts();
        return false;
    }
    return true;
}

// Shows the percent dialog and applies its answer. Everything the dialog offers is set before it
// is shown, since it takes these fields over at that moment. False means cancelled or failed.
bool TfrmDoc::CalcDiscountHand() {
    if (!canEditRows()) return false;
    TfrmDocSkidka dialog;
    dialog.created();
    dialog.setCaption("Расчет цен: Скидка от цены прайса");
    dialog.SkidkaMode = 0;
    dialog.chbSkidkaFromDocCena->setVisible(Move.UseSkidkaFromCenaInDoc);
    dialog.DefaultPercent = 0;
    // The counterparty's own price list shows its column first.
    dialog.StartPriceField = PriceListField();
    if (dialog.StartPriceField.empty() && Move.NPriceCena1 > 0)
        dialog.StartPriceField = "CENAPRICE" + std::to_string(Move.NPriceCena1);
    dialog.PriceKindList = Move.ListTypeCenaForSelect;
    TShop& shop = Document->Shop();
    if (shop.ShopLabel && shop.ShopLabel->UseDopSkidka) {
        // One percent per goods discount type.
        std::vector<std::pair<int, std::string>> types;
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("SELECT Id, Name FROM LabelSkidka ORDER BY Id");
        const TSelectedRows rows = ::OpenRows(q);
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            types.emplace_back(int(rows.Field(i, "Id").asInt64()), rows.Field(i, "Name").asString());
        // Types are given in the order of Id, and the dialog returns ids and percents as two lists
        // in that same order, which CalcSkidka matches by position.
        dialog.SetDiscountTypes(types);
    }
    if (dialog.showModal() != mr::Ok) return false;
    try {
        CalcSkidka(dialog);
    } catch (const std::exception& e) {
        ShowError(e.what());
        showHeaderTexts();
        return false;
    }
    return true;
}

// Prices the chosen rows from the dialog's answer: find the base price, find the percent for the
// goods item, write the discounted price and post. What is the same for all rows (column, currency
// rate, which price is changed) is settled before the walk, so it is read once.
void TfrmDoc::CalcSkidka(const TfrmDocSkidka& Dialog) {
    if (!canEditRows()) return;
    TShop& shop = Document->Shop();
    std::unique_ptr<TShopLabel> ownGoods;
    TShopLabel* goods = shop.ShopLabel;
    // The shop may run without a goods service. One is then made for this call and destroyed with
    // it; goods points to either.
    if (!goods) {
        ownGoods = std::make_unique<TShopLabel>(shop.DatabaseName());
        ownGoods->Shop = &shop;
        ownGoods->Init();
        goods = ownGoods.get();
    }
    const int column = Dialog.ChosenPriceColumn();
    // Column 3 reads "CenaPrice3"; column 0, which stands for a kind without a number, reads
    // "Cena_R".
    const std::string priceField = column == 0 ? std::string("Cena_R") : "CenaPrice" + std::to_string(column);
    // A checkbox hidden for this kind counts as off even if it is checked.
    const bool fromDocCena = Dialog.chbSkidkaFromDocCena->visible() && Dialog.chbSkidkaFromDocCena->checked();
    const qx::db::DataSet* h = datMain.dataSet();
    const bool isNP = SalesTaxOn();
    const std::string fixedField = FixedPriceField();
    // A column kept in a foreign currency is converted at the document's
    // own rate when the document is in that currency, else at the
    // currency's rate of the document's day.
    int columnCurrency = column > 0 ? shop.PriceSetting(Move.IdShop).GetPriceColumnCurrency(column) : 0;
    // Zero stands for "no conversion" from here on. It covers a column without a currency, a shop
    // without currencies and a column kept in the main currency.
    if (columnCurrency < 1 || !shop.csCurrency || columnCurrency == shop.csCurrency->IdMainCurrency) columnCurrency = 0;
    double columnRate = 0;
    if (columnCurrency > 0) {
        if (h && qx::db::intOf(*h, "IdCurrency") == columnCurrency) {
            columnRate = headerNumber(*h, "CursV");
        } else {
            const TDateTime d = docDate();
            columnRate = shop.csCurrency->GetRate(columnCurrency, d.datePart());
        }
    }
    const bool secondPrice = Move.UseCena2 && Move.TypeMove == "-";
    // The dialog's percents are texts with "." as the separator, read as
    // money at two decimals.
    auto percentOf = [](const std::string& text) {
        // "12.345" is read as 12.35, rounding halves away from zero. Text that is no number gives
        // 0, that is, no discount.
        const std::optional<Currency> c = Currency::parse(Trim(text));
        return c ? c->rounded(2, RoundingRule::HalfAwayFromZero).toDouble() : 0.0;
    };
    // Works on one row, which walkChosenRows makes current. It opens the edit and posts it, so the
    // walk must not do either.
    auto handle = [&](qx::db::DataSet& r) {
        const int idLabel = qx::db::intOf(r, "IdLabel");
        TcsQuery& label = goods->GetLabel(idLabel);
        const bool found = label.active() && !label.isEmpty();
        r.edit();
        Currency base;
        // With the document's own price as base, CenaPrice and nPrice stay as they are. Otherwise
        // both are rewritten from the chosen column, so the row records which list price its
        // discount refers to.
        if (fromDocCena) {
            base = headerMoney(r, "CenaPrice");
        } else {
            // Stored before the price is looked up, so the row names the chosen column even when
            // the price found there is 0.
            r["nPrice"].setAsInteger(column);
            Currency p = goods->GetPrice(Move.IdShop, idLabel, priceField);
            if (columnCurrency > 0)
                p = Currency::fromDouble(
                    RoundToDigits(4, shop.csCurrency->ToBaseSum(columnCurrency, p.toDouble(), columnRate)));
            if (Move.NPInCena == 1 && !isNP && Move.ChangeCenaIfOutNP) {
                // The sales tax comes out of a price that holds it.
                const double np = found ? headerNumber(label, "NP") : 0.0;
                // A price of 105 with a tax of 5 percent contains 105 * 5 / 105 = 5, which leaves
                // 100. Goods not found count with a tax of 0 and keep the full price.
                base = Currency::fromDouble(
                    RoundCena1ByScheme(shop, Move, p.toDouble() - p.toDouble() * np / (np + 100)));
            } else if (p > Currency() || !Move.IsGetCenaForZeroCenaPrice) {
                base = p;
            } else {
                // The list has no price for this item and the kind allows it: the price already in
                // the row serves as the base instead of 0.
                base = headerMoney(r, "cena");
            }
            r["CenaPrice"].setAsCurrency(base.raw());
        }
        // Stays 0 for goods not found, goods at a fixed price and goods of an unlisted discount
        // type. Such rows still get the base price written, without a discount.
        double skidka = 0;
        if (!found) {
            ShowError("Внимание!!! Товар <" + headerText(r, "name") + "> не найден в номенклатурном справочнике.");
        } else if (IsFixedPriceRow(r, label, fixedField)) {
            // A goods item sold at a fixed price takes no discount.
        } else if (Dialog.TypeCount > 1 || (Dialog.TypeIdList.size() == 1 && Dialog.TypeIdList[0] != "0")) {
            // Ids are compared as text, the form in which the dialog keeps them.
            const std::string type = std::to_string(qx::db::intOf(label, "IdSkidka"));
            bool known = false;
            for (size_t i = 0; i < Dialog.TypeIdList.size() && i < Dialog.TypePercentList.size(); ++i)
                if (Dialog.TypeIdList[i] == type) {
                    skidka = percentOf(Dialog.TypePercentList[i]);
                    known = true;
                }
            if (!known) ShowInfo("Для ТМЦ '" + headerText(label, "FullName") + "' не найден тип скидки");
        } else if (!Dialog.TypePercentList.empty()) {
            skidka = percentOf(Dialog.TypePercentList[0]);
        }
        r["Skidka"].setAsFloat(skidka);
        // A base of 200 with 15 percent gives 200 - 30 = 170, before the kind's rounding scheme is
        // applied.
        const double discounted = base.toDouble() - skidka * base.toDouble() / 100.0;
        if (secondPrice)
            r["cena_r"].setAsCurrency(Currency::fromDouble(RoundCena2ByScheme(shop, Move, discounted)).raw());
        else
            r["cena"].setAsCurrency(Currency::fromDouble(RoundCena1ByScheme(shop, Move, discounted)).raw());
        // Read back from the row after the price was set, so it follows the new price. Under the
        // second price the discount goes to cena_r, and cena is taken as it stands.
        r["CenaForBonus"].setAsFloat(headerNumber(r, "cena"));
        // Earlier sources of the price (markup, purchase price field, Ins) are emptied, as the
        // price now comes from the discount.
        r["CenaP"].setAsFloat(0);
        r["Nakidka"].setAsFloat(0);
        r["Ins"].setAsString("");
        // The post computes the row again (and registers it on a cash desk).
        r.post();
    };

    walkChosenRows(handle, "Расчет скидки", 50);
    Document->Moves = Move;
    showHeaderTexts();
}

// Has the service recompute the rows from a price-list column and a percent, together with the sum
// held in Move.DiscountBaseSum. Returns false without touching a row when no usable column is
// known; the callers decide whether that is an error.
bool TfrmDoc::applyDocumentDiscount(double Percent) {
    // Without a column chosen the kind's first-price column is the base.
    if (Move.DiscountPriceColumn == 0 && Move.TypeCena1 != 0) Move.DiscountPriceColumn = Move.NPriceCena1;
    TShop& shop = Document->Shop();
    // The column must lie in 1 to NPrice. A kind with TypeCena1 of 0 does not price from a column,
    // so it passes with column 0.
    if (!((Move.DiscountPriceColumn >= 1 && Move.DiscountPriceColumn <= shop.NPrice) || Move.TypeCena1 == 0))
        return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (rowEditing(t)) t.post();
    const qx::db::DataSet* h = datMain.dataSet();
    ShopDocOf(Document->Shop())
        .CalcDiscountInRows(t, Move, docDate(), h && qx::db::intOf(*h, "IsNP") == 1, Move.DiscountPriceColumn, Percent, 0,
                            nullptr, h ? qx::db::intOf(*h, "IdCurrency") : 0, h ? headerNumber(*h, "CursV") : 0,
                            Move.CalcNDS, "");
    Document->Moves = Move;
    return true;
}

// Spreads a discount in money over the rows and then corrects one row so that the total comes out
// exactly. Rounding of each price makes the spread miss by a little. A sum of 0 or less only
// recomputes the rows, which is how an earlier discount is removed. Throws if there is no price
// column to work from.
void TfrmDoc::CalcDiscountBySumma(Currency Summa) {
    const RowsFilterPause allRows = pauseRowsFilter();
    if (!canEditRows()) return;
    qx::db::LocalTable& t = *Document->LocalTable();
    const bool secondPrice = Move.UseCena2 && Move.TypeMove == "-";
    // Set before applyDocumentDiscount, which passes Move on to the row calculation.
    Move.DiscountBaseSum = Summa;
    if (!applyDocumentDiscount(Move.PercentDiscount))
        throw std::runtime_error("Не задана колонка прайса для расчета скидки");
    if (Summa <= Currency()) {
        showHeaderTexts();
        return;
    }
    // The list total: rows priced by the discount at their list price,
    // rows shipped from an order as they stand.
    Currency listTotal, total;
    for (t.first(); !t.eof(); t.next()) {
        const Currency rowSum = headerMoney(t, "summa") + (secondPrice ? headerMoney(t, "summa_nac") : Currency());
        total += rowSum;
        if (int(headerNumber(t, "KolInvoiceOut")) >= 1) listTotal += rowSum;
        else listTotal += Currency::fromDouble(RoundToDigits(2, headerNumber(t, "kol") * headerMoney(t, "CenaPrice").toDouble()));
    }
    // With a list total of 1000.00, a discount of 50.00 and rows that now make 950.02, the excess
    // is 0.02 and has to come off one row. A negative excess is added to the row by the same
    // subtraction.
    const Currency excess = total - (listTotal - Summa);
    if (excess == Currency()) {
        t.first();
        showHeaderTexts();
        return;
    }
    // What rounding left over goes into one row: the first with a quantity
    // of exactly 1, whose price moves by the whole amount; else the first
    // row that has a quantity, whose price follows its sum.
    bool one = false;
    // The loop stops on the row it found, and the cursor position is its result. With a quantity
    // of 1, price and sum move by the same amount, so the pair stays exact.
    for (t.first(); !t.eof(); t.next())
        if (headerNumber(t, "kol") == 1 && int(headerNumber(t, "KolInvoiceOut")) < 1) {
            one = true;
            break;
        }
    if (!one)
        for (t.first(); !t.eof(); t.next())
            if (headerNumber(t, "kol") != 0 && int(headerNumber(t, "KolInvoiceOut")) < 1) break;
    // Neither search found a row, for instance because every row comes from an order. The
    // difference then stays in the total.
    if (t.eof()) {
        t.first();
        showHeaderTexts();
        return;
    }
    t.edit();
    const double kol = headerNumber(t, "kol");
    auto price4 = [](double v) { return Currency::fromDouble(RoundToDigits(4, v)).raw(); };
    // A row of 1 piece at 100.00 with an excess of 0.02 gets price and sum 99.98. With the second
    // price the correction goes to cena_r and summa_nac, and the first price is left alone.
    if (one) {
        if (secondPrice) {
            t["cena_r"].setAsCurrency((headerMoney(t, "cena_r") - excess).raw());
            t["summa_nac"].setAsCurrency((headerMoney(t, "summa_nac") - excess).raw());
        } else {
            t["cena"].setAsCurrency((headerMoney(t, "cena") - excess).raw());
            t["summa"].setAsCurrency((headerMoney(t, "summa") - excess).raw());
        }
    } else if (secondPrice) {
        const Currency nac = headerMoney(t, "summa_nac") - excess;
        t["summa_nac"].setAsCurrency(nac.raw());
        t["cena_r"].setAsCurrency(price4((headerMoney(t, "summa") + nac).toDouble() / kol));
    } else {
        const Currency sum = headerMoney(t, "summa") - excess;
        // For 3 pieces with a sum of 30.00 and an excess of 0.02 the sum becomes 29.98 and the
        // price 29.98 / 3 = 9.9933. The sum is fixed first and the price, kept at four decimals,
        // follows from it.
        t["summa"].setAsCurrency(sum.raw());
        t["cena"].setAsCurrency(price4(sum.toDouble() / kol));
    }
    t.post();
    t.first();
    showHeaderTexts();
}

// Gives the whole document a discount in percent. Errors of the row calculation go up to the
// caller, which shows them or passes them on as text.
void TfrmDoc::CalcDiscountByPercent(double Percent) {
    if (!canEditRows()) return;
    Move.PercentDiscount = Percent;
    // The percent decides, not a sum given before.
    Move.DiscountBaseSum = Currency();
    // A kind that does not recompute rows, or one without a usable column, keeps the percent in
    // its settings only. On success applyDocumentDiscount has copied Move already.
    if (Move.PDiscountNotRecalcRow || !applyDocumentDiscount(Percent)) Document->Moves = Move;
    showHeaderTexts();
}

bool TfrmDoc::itemDiscountSumClick() {
    if (!canEditRows()) return false;
    TfrmDocDiscountSum dialog;
    dialog.created();
    if (dialog.showModal() != mr::Ok) return false;
    try {
        CalcDiscountBySumma(dialog.Summa());
    } catch (const std::exception& e) {
        qx::db::LocalTable& t = *Document->LocalTable();
        // The correction of the last row may have failed in its post; the open edit is dropped
        // before the message appears.
        if (rowEditing(t)) t.cancel();
        ShowError(e.what());
        showHeaderTexts();
        return false;
    }
    return true;
}

void ShowDocumentNotOpened(const TcsDocument& Work) {
    // The working copy says why it failed, except when its local table
    // could not be made (the service has shown the details then).
    if (!Work.ErrorMessage.empty()) ShowError(Work.ErrorMessage);
    else ShowError("Ошибка при создании временных файлов");
}

// One document form serves the program. It belongs to the application and is made at the first
// request.
TfrmDoc* SharedDocForm() {
    if (!sharedForm) sharedForm = app().createForm<TfrmDoc>("frmDoc");
    return sharedForm;
}

TfrmDoc* SharedDocFormIfMade() { return sharedForm; }

void FreeSharedDocForm() {
    if (!sharedForm) return;
    TfrmDoc* f = sharedForm;
    // Cleared before the form is freed, so nothing that runs during the destruction can obtain the
    // dying form from SharedDocForm.
    sharedForm = nullptr;
    f->free();
}

// Shows one stored document and returns true if it was edited and saved. For editing it checks
// status, rights and lock and makes a working copy; for viewing the form reads the header query
// directly. The query and the working copy are local here, so the form must let go of them before
// this method ends, on each path.
bool OpenDoc(TShop& Shop, int IdDoc, bool ReadOnly) {
    TcsQuery header;
    header.SetDatabaseName(MainConnectionName);
    header.SetSqlText("SELECT * FROM Main WHERE Id = :Id");
    header.ParamByName("Id")->set(IdDoc);
    header.open();
    // The query is opened before the id is tested; an id of 0 or less is reported as not found
    // like one without a record.
    if (IdDoc <= 0 || header.isEmpty()) {
        ShowError("Документ не найден: (IdDoc=" + std::to_string(IdDoc) + ")");
        return false;
    }
    Moves move;
    Opers type1, type2;
    if (const int idMoves = qx::db::intOf(header, "IdMoves"); idMoves > 0) Shop.ReadMoves(idMoves, move);
    if (const int t = qx::db::intOf(header, "IdType1"); t > 0) Shop.ReadOpers(t, type1);
    if (const int t = qx::db::intOf(header, "IdType2"); t > 0) Shop.ReadOpers(t, type2);
    // Stays 1 unless the rights lookup reports that the own object is on side 2; it selects Oper
    // below.
    int side = 1;
    const int rights = DocRegisterRightsId(move, type1, type2, &side);
    const bool edit = !ReadOnly;
    // The lock this call took (a register that opened the document for
    // editing holds it already and releases it itself).
    bool locked = false;
    // Gives back only a lock taken in this call, and at most once. A register that held the lock
    // before keeps it.
    auto unlock = [&] {
        if (locked) Shop.UnLockDoc("Main", IdDoc);
        locked = false;
    };
    // The working copy of an edited document: its rows are edited in the
    // form and saved with the header.
    std::unique_ptr<TcsDocument> work;
    if (edit) {
        if (qx::db::intOf(header, "Status") > 0) {
            ShowError("Редактировать документ разрешается только в статусе <Черновик>");
            return false;
        }
        if (Shop.User && !Shop.User->HasRight(rights, 1)) {
            ShowError("Нет прав на редактирование документов этого реестра");
            return false;
        }
        // Tested first because locking here would make this call the owner, and its unlock at the
        // end would release the register's lock.
        if (!Shop.HoldsLock("Main", IdDoc)) {
            if (!Shop.LockDoc("Main", IdDoc, true, 0)) return false;
            locked = true;
        }
        work = std::make_unique<TcsDocument>(Shop);
        work->DoShowMessage = false;
        work->UseCallersLock = true;
        work->Note = "Редактирование документа";
        // Rows of no quantity are not shown; the save removes them.
        work->SkipEmptyOwnRows = true;
        work->SetIdDocument(IdDoc);
        // The row is read again under the lock: it may have been posted
        // before the lock was taken.
        bool ready = false;
        try {
            // An exception must not leave the document locked for others, so it is caught just to
            // unlock and is then passed on.
            ready = work->EditDocument();
        } catch (...) {
            unlock();
            throw;
        }
        if (!ready) {
            unlock();
            ShowDocumentNotOpened(*work);
            return false;
        }
        // The working copy read the record again under the lock, so its kind settings are newer
        // than those read from the header above.
        if (work->Moves.Id > 0) move = work->Moves;
    }
    TfrmDoc* f = SharedDocForm();
    f->AfterSave = nullptr;
    f->Move = move;
    f->IdMoves = move.Id;
    // The own object decides what the form takes as the other party, see corrOperType.
    f->Oper = side == 2 ? type2 : type1;
    Shops group;
    Shop.ReadShops(move.IdShop, group);
    f->Shop = group;
    f->IdReestr = rights;
    f->ShowSums = !Shop.User || Shop.User->HasRight(rights, 14);
    f->DocState = edit ? dsEdit : dsView;
    f->Document = work.get();
    // In view mode the form works on the local query above, which is one reason closeForm has to
    // come before the return.
    f->datMain.setDataSet(work ? static_cast<qx::db::DataSet*>(work->Header()) : &header);
    // The form may be destroyed while it is shown (the program closing):
    // then there is nothing of it to close.
    const Watch<TfrmDoc> alive(f);
    // FormClose cuts the links to the working copy and the header; then the shared form is freed.
    // The order of closing and unlocking below is fixed too: the document stays locked until its
    // reservations and files are dealt with.
    auto closeForm = [&] {
        if (!alive) return;
        f->FormClose();
        FreeSharedDocForm();
    };
    bool saved = false;
    try {
        f->InitData();
        saved = f->ShowDoc() == mr::Ok && edit;
    } catch (...) {
        closeForm();
        unlock();
        throw;
    }
    closeForm();
    unlock();
    return saved;
}

// Enters a series of new documents of one kind through the goods-selection card, with the form
// hidden behind it. The card calls PrepareNextDoc after each completed document, which closes the
// old one and opens the next in the same form. It returns when the card is closed.
void NewDocByPacketInput(TShop& Shop, int IdMoves) {
    Moves move;
    Shop.ReadMoves(IdMoves, move);
    Opers oper;
    Shop.ReadOpers(move.IdTypeSection, oper);
    // The card enters goods rows, so an object that is accounted by sums alone cannot be used here
    // and is reported as a wrong setting.
    if (oper.Has_row == 0) {
        ShowWarning("Не правильно настроен объект учета: \rПо ОУ \"" + Trim(oper.Code) + " " + Trim(oper.Name) +
                    "\" ведется суммовой учет");
        return;
    }
    // A cash-desk kind enters its receipts with its default payment kind.
    if (move.IsKKM > 0) Shop.Service<TShop_KKM>().ReadMovesPayKind(move);
    Shops group;
    Shop.ReadShops(move.IdShop, group);

    TfrmDoc* f = SharedDocForm();
    // The document being entered and the one completed before it (the card
    // leaves its rows table only after the next one is ready). The lock of
    // the document being entered is released on every path.
    std::unique_ptr<TcsDocument> work, previous;
    struct LockGuard {
        TShop& shop;
        int id = 0;
        void release() {
            if (id > 0) shop.UnLockDoc("Main", id);
            // The id is set to 0 so that the destructor, which also calls this, does not unlock a
            // document a second time.
            id = 0;
        }
        ~LockGuard() {
            try {
                release();
            } catch (...) {
                LogSwallowedError("NewDocByPacketInput: the unlock of a document");
            }
        }
    } lock{Shop};
    // Makes, locks and opens one document. The new copy is complete and locked before work is
    // replaced, so a refusal up to that point leaves the current document objects untouched.
    auto newDocument = [&]() -> bool {
        auto next = std::make_unique<TcsDocument>(Shop);
        next->DoShowMessage = false;
        if (!next->NewMovesDocument(move.Id)) {
            ShowDocumentNotOpened(*next);
            return false;
        }
        next->Note = "Новый документ";
        next->Moves = move;
        if (!Shop.LockDoc("Main", next->IdDocument, true, 0)) return false;
        lock.id = next->IdDocument;
        // The completed copy is parked, not destroyed, as the card may still be attached to its
        // table. It is destroyed when the following document is ready: opening the third frees the
        // first.
        previous = std::move(work);
        work = std::move(next);
        // The fields are set anew for each document, because FormClose and the previous entry
        // leave the form without a document and with the discounts of the last one in Move.
        f->AfterSave = nullptr;
        f->IsCashMode = false;
        f->IdReestr = move.IdRights;
        f->ShowSums = true;
        f->Oper = oper;
        f->Shop = group;
        f->IdMoves = move.Id;
        f->Move = move;
        f->DocState = dsNew;
        f->IdDocSource = -1;
        f->cmbVid_doc->setEnabled(false);
        f->Document = work.get();
        f->datMain.setDataSet(work->Header());
        // The user waits while the form is built; the entry itself runs
        // without the wait window.
        f->ShowWait("Инициализация формы");
        f->InitData();
        f->HideWait();
        // The form is never shown: the save of the last document is no
        // answer of it.
        f->setModalResult(mr::None);
        return true;
    };
    const Watch<TfrmDoc> alive(f);
    auto closeForm = [&] {
        f->PrepareNextDoc = nullptr;
        if (!alive) return;
        f->FormClose();
        FreeSharedDocForm();
    };
    f->PacketSavedCount = 0;
    try {
        if (!newDocument()) {
            closeForm();
            return;
        }
        f->PrepareNextDoc = [&]() -> bool {
            // The completed document is done with: its form state, its lock,
            // then the processing after a save.
            const int saved = f->SavedIdDoc;
            // FormClose still needs the document, so the lock is released after it; the processing
            // after a save then runs on an unlocked document.
            f->FormClose();
            lock.release();
            // A document left without saving has nothing to process, and the next one is opened
            // all the same.
            if (saved > 0) {
                TcsQuery header;
                header.SetDatabaseName(MainConnectionName);
                header.SetSqlText("SELECT * FROM Main WHERE Id = :Id");
                header.ParamByName("Id")->set(saved);
                // The header is read from the database again, since the form's own dataset was
                // given up by FormClose.
                header.open();
                if (!header.isEmpty()) ShopDocOf(Shop).AfterSave(header, dsNew, move, oper);
            }
            return newDocument();
        };
        // The documents are entered in the goods-selection card; the form
        // stays hidden.
        f->itemLargeKartClick(move.BackOnlyByDoc);
    } catch (...) {
        closeForm();
        throw;
    }
    closeForm();
}

// ---------------------------------------------------------------------------
// Storage places of the rows

void TfrmDoc::PrepareCellTable() {
    // Starts without a cell table and with the command hidden, so a document that needs neither
    // does not inherit them from the one before.
    DropCellTable();
    itemKartByCellOut->setVisible(false);
    itemKartByCellOut->setEnabled(false);
    // Showing the places from the document's own cell table needs that
    // table; without it the kind's setting cannot work for this document.
    const auto placesShownWithoutTable = [this] {
        // Turns the kind's ShowCell off for this document, after a warning, when it asks for a
        // table that could not be had. Invoices and viewed documents are not concerned.
        if (Move.ShowCell == 1 && !Move.IsInvoice && Document && Document->LocalTable() && Document->CellTableName.empty()) {
            ShowWarning("Ошибка при показе мест хранения. Исправьте настройки");
            Move.ShowCell = 0;
        }
    };
    if (!Document || !Document->LocalTable() || !MainShop || !MainShop->UseKartByCell || Move.IsInvoice) {
        placesShownWithoutTable();
        return;
    }
    qx::db::LocalDatabase& local = Document->LocalTable()->database();
    try {
        // Named after the rows table: the same time stamp and user.
        const std::string& rows = Document->LocalTableName;
        // The table follows the name of the rows table: "d_0815" gives "dbc_0815". Another form of
        // name leaves the choice to CreateDocCellTable.
        if (rows.rfind("d_", 0) == 0) {
            Document->CellTableName = "dbc_" + rows.substr(2);
            CreateDocCellTable(local, Document->CellTableName);
        } else {
            Document->CellTableName = CreateDocCellTable(local);
        }
        // The document's own places come along; a copy or a new document
        // starts without places.
        if (Document->IdDocument > 0 && DocState != dsNew && DocState != dsCopy)
            LoadDocCellTable(local, Document->CellTableName, Document->IdDocument);
    } catch (const std::exception& e) {
        // A table that was made but could not be filled is removed, so the document does not go on
        // with an incomplete set of places.
        DropCellTable();
        ShowError("Ошибка при создании временных файлов\r" + std::string(e.what()));
        placesShownWithoutTable();
        return;
    }
    // The places of goods taken out of a section are chosen by row.
    const bool out = Move.TypeMove == "-";
    // Shown for an outgoing document also when its rows cannot be edited, but enabled only with
    // canEditRows.
    itemKartByCellOut->setVisible(out);
    itemKartByCellOut->setEnabled(out && canEditRows());
}

// Removes the document's cell table if there is one. It runs before a new table is made and when
// the form closes, so it accepts a document without one.
void TfrmDoc::DropCellTable() {
    if (!Document || Document->CellTableName.empty()) return;
    const std::string name = Document->CellTableName;
    // The name is cleared before the table is dropped. Should the drop fail, the document still
    // counts as having no cell table, and the other methods test the name.
    Document->CellTableName.clear();
    if (!Document->LocalTable()) return;
    try {
        qx::db::LocalDatabase& local = Document->LocalTable()->database();
        if (local.tableExists(name)) local.dropTable(name);
    } catch (const std::exception&) {
        // A working table left behind is removed with the temporary folder.
    }
}

// Opens the window of storage places for one row. It works on the document's own cell table, so a
// choice stays with the working copy until the document is saved.
void TfrmDoc::CellOut(int IdRow, int IdLabel, double Kol) {
    if (!Document || !Document->LocalTable() || Document->CellTableName.empty()) return;
    qx::db::DataSet* h = datMain.dataSet();
    // The section whose places are offered is on side 1 of an incoming document and on side 2 of
    // any other; without a header it is 0.
    const int section = !h ? 0 : qx::db::intOf(*h, Move.TypeMove == "+" ? "IdSpr1" : "IdSpr2");
    TfrmKartByCell w;
    w.SetupLocalDoc(Document->LocalTable()->database(), Document->CellTableName, section, IdLabel, IdRow, Kol);
    w.showModal();
}

void TfrmDoc::itemKartByCellOutClick() {
    if (!canEditRows() || !Document || Document->CellTableName.empty()) return;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (!t.active() || t.isEmpty()) return;
    // Posted first, so the places are chosen for the quantity just typed and not for the one
    // stored before.
    if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.post();
    const qx::db::Field* row = t.findField("IdRow");
    const qx::db::Field* label = t.findField("IdLabel");
    const qx::db::Field* kol = t.findField("kol");
    // Row and goods ids are required, while a missing quantity is passed on as 0.
    if (!row || !label || row->isNull() || label->isNull()) return;
    CellOut(row->asInteger(), label->asInteger(), kol && !kol->isNull() ? kol->asFloat() : 0.0);
}
