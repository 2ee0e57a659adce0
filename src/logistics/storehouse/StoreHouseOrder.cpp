#include "logistics/storehouse/StoreHouseOrder.h"

#include "analysis/ExportGrid.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/LabelPatternCLP521Z.h"
#include "equipment/csLabelPrinter.h"
#include "equipment/csScaner.h"
#include "goods/ShopLabel.h"
#include "goods/ShopSprPanelCode.h"
#include "logistics/GetDataFromTerminal.h"
#include "logistics/ShopStoreHouse.h"
#include "logistics/StoreHouseSettings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/TextFold.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "references/AnyTableRecords.h"
#include "reports/PreviewListReport.h"
#include "ui/base/Prompts.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

const char* const kNoRights = "Уточните свои права у администратора";
const char* const kClosedOrder = "Запрещено редактировать документы в статусе \"Закрыт\"";

// The columns a window writes: the parts' editable ones and the new part's,
// the rows' editable ones (the part a row belongs to included). Only those
// the table has are written.
const std::vector<std::string> kPartColumns = {"NDOC",     "IDWORKER",  "IDDOCSTATE", "DATECREATE", "DATEBEGIN",
                                               "DATEEND",  "IDSUPERVISOR", "QUANTITYPACK", "ISCHECKIT",
                                               "IDUSERCHECKIT", "STATUS"};
const std::vector<std::string> kRowColumns = {"QUANTITYFACT", "ISMAKEDOCMOVE", "QUANTITYDEFECT", "QUANTITYNOTFIND",
                                              "QUANTITYCANCEL"};

double numberOf(const db::Value& V) { return V.isNull() ? 0.0 : V.asDouble(); }

} // namespace

const TStoreHouseOrderKind& PickingOrderKind() {
    static const TStoreHouseOrderKind k{true,
                                        "STOREHOUSE_ORDERS",
                                        "STOREHOUSE_ORDERPARTS",
                                        "STOREHOUSE_ORDERROWS",
                                        "IDORDER",
                                        "IDORDERPART",
                                        "IDCUSTOMER",
                                        "Сборочные части",
                                        "Сборщик",
                                        "Время начала сборки",
                                        "Кому",
                                        "Кому",
                                        "Склад",
                                        "Распоряжение на сборку ",
                                        "LabelCodeFiledNameOut",
                                        56,
                                        57,
                                        58};
    return k;
}

const TStoreHouseOrderKind& ReceivingOrderKind() {
    static const TStoreHouseOrderKind k{false,
                                        "STOREHOUSE_INCOMINGS",
                                        "STOREHOUSE_INCOMINGPARTS",
                                        "STOREHOUSE_INCOMINGROWS",
                                        "IDINCOMING",
                                        "IDINCOMINGPART",
                                        "IDSUPPLIER",
                                        "Контрольные части",
                                        "Приемщик",
                                        "Время начала приемки",
                                        "От кого",
                                        "Склад",
                                        "Откого",
                                        "Распоряжение на приемку ",
                                        "LabelCodeFiledNameIn",
                                        61,
                                        62,
                                        63};
    return k;
}

std::optional<Color> FactQuantityColor(double Quantity, double Fact) {
    // Quantities are kept to three decimals: a difference below that is none.
    if (std::fabs(Quantity - Fact) < 0.0005) return std::nullopt;
    return Quantity > Fact ? Color(0xC0DCC0) : Color(0x0000FF);
}

bool GoodsSearchMatches(const std::string& Name, const std::string& Code, const std::string& Text) {
    if (Trim(Text).empty()) return true;
    const std::string pattern = "*" + db::upperText(Text) + "*";
    return LikeMatches(db::upperText(Name), pattern) || LikeMatches(db::upperText(Code), pattern);
}

// ------------------------------------------------------------------ the window

TfrmStoreHouseOrder::TfrmStoreHouseOrder(Component* owner) : Form(owner) {
    setClientSize(1000, 640);
    kind_ = &PickingOrderKind();
    auto label = [](Control* parent, const char* name, const char* text, int left, int top, int width) {
        auto* l = parent->add<Label>(name);
        l->setCaption(text);
        l->setBounds(left, top, width, 16);
        return l;
    };
    auto* header = add<Panel>("pnlHeader");
    header->setAlign(Align::Top);
    header->setHeight(64);
    header->setEnabled(false);
    label(header, "lblNDoc", "Номер:", 8, 8, 50);
    edtNDoc = header->add<Edit>("edtNDoc");
    edtNDoc->setBounds(60, 6, 90, 22);
    edtNDoc->setMaxLength(10);
    edtNDoc->setHint("Номер документа (Ctrl+N - генерация нового номера документа)");
    label(header, "lblDateDoc", "Дата:", 160, 8, 40);
    edtDateDoc = header->add<Edit>("edtDateDoc");
    edtDateDoc->setBounds(200, 6, 90, 22);
    edtDateDoc->setHint("Дата документа");
    edtTypeOper = header->add<Edit>("edtTypeOper");
    edtTypeOper->setBounds(300, 6, 200, 22);
    edtMoves = header->add<Edit>("edtMoves");
    edtMoves->setBounds(510, 6, 200, 22);
    label(header, "lblManager", "Менеджер:", 8, 36, 60);
    pcManager = header->add<TShopCommonSprPanelCode>("pcManager");
    pcManager->setBounds(70, 32, 420, 24);
    label(header, "lblQuantityPack", "Кол. мест:", 500, 36, 60);
    edtQuantityPack = header->add<Edit>("edtQuantityPack");
    edtQuantityPack->setBounds(562, 34, 60, 22);
    edtQuantityPack->setReadOnly(true);
    lblOrderLabel = header->add<Label>("lblOrderLabel");
    lblOrderLabel->setBounds(720, 8, 270, 16);

    auto* note = add<Panel>("pnlNote");
    note->setAlign(Align::Top);
    note->setHeight(34);
    label(note, "lblSupervisor", "Контролёр:", 8, 8, 62);
    pcSupervisor = note->add<TShopCommonSprPanelCode>("pcSupervisor");
    pcSupervisor->setBounds(72, 4, 300, 24);
    pcSupervisor->AfterUserSetCode = [this](Component*) { HeaderChanged = true; };
    pcManager->AfterUserSetCode = [this](Component*) { HeaderChanged = true; };
    label(note, "lblPrim", "Примечание:", 380, 8, 70);
    edtPrim = note->add<Edit>("edtPrim");
    edtPrim->setBounds(452, 5, 330, 22);
    btnMakeDoc = note->add<Button>("btnMakeDoc");
    btnMakeDoc->setCaption("Сформировать документы");
    btnMakeDoc->setBounds(790, 4, 200, 26);
    btnMakeDoc->OnClick = [this](Component*) { btnMakeDocClick(); };

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(40);
    btnEditOrder = bottom->add<Button>("btnEditOrder");
    btnEditOrder->setCaption("Редактировать");
    btnEditOrder->setBounds(8, 8, 130, 26);
    btnEditOrder->OnClick = [this](Component*) { btnEditOrderClick(); };
    BtnOk = bottom->add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(800, 8, 90, 26);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel = bottom->add<Button>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setBounds(900, 8, 90, 26);
    BtnCancel->setCancel(true);
    BtnCancel->OnClick = [this](Component*) { close(); };

    pc = add<PageControl>("pc");
    pc->setAlign(Align::Client);
    tsParts = pc->addPage("tsParts", "Сборочные части");
    tsLabels = pc->addPage("tsLabels", "Товары");
    tsDocs = pc->addPage("tsDocs", "Документы");
    pc->OnChange = [this](Component*) { pcPageChange(); };

    auto navigator = [this](TabSheet* page, const char* name, TButtonSet1 buttons, db::DataSource* source) {
        auto* n = page->add<TDBNavigator1>(name);
        n->setAlign(Align::Top);
        n->SetVisibleButtons(buttons);
        n->SetDataSource(source);
        n->ConfirmDelete = false;
        n->OnBtnPrint = [this, page](Component*) { PrintTab(page); };
        n->OnBtnPreview = [this, page](Component*) { PreviewTab(page); };
        n->OnBtnExcel = [this, page](Component*) { ExportTab(page); };
        n->OnBtnExit = [this](Component*) { close(); };
        return n;
    };
    const TButtonSet1 reports = NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExcel1) | NavBit(nbExit1);
    navParts = navigator(tsParts, "navParts", reports | NavBit(nbInsert1) | NavBit(nbDelete1), &dsParts);
    navParts->OnBtnInsert = [this](Component*) { csDbNavigatorBtnInsert(); };
    // A part is never deleted from the window.
    navParts->OnBtnDelete = [](Component*) {};
    tbParts = tsParts->add<ToolBar>("tbParts");
    tbParts->setAlign(Align::Top);
    // The toggle shows its words: it has no picture.
    tbParts->setShowCaptions(true);
    tbParts->setButtonSize(230, 22);
    btnEditHeader = tbParts->add<ToolButton>("btnEditHeader");
    btnEditHeader->setStyle(ToolButton::Style::Check);
    btnEditHeader->setCaption("Изменить заголовок сборочной части");
    btnEditHeader->setHint("Редактировать заголовок сборочной части");
    btnEditHeader->OnClick = [this](Component*) { acEditHeaderExecute(); };
    tvRows = tsParts->add<TqxDBGrid>("tvRows");
    tvRows->setAlign(Align::Bottom);
    tvRows->setHeight(220);
    tvParts = tsParts->add<TqxDBGrid>("tvParts");
    tvParts->setAlign(Align::Client);

    navLabels = navigator(tsLabels, "navLabels", reports, &dsLabels);
    auto* search = tsLabels->add<Panel>("pnlSearch");
    search->setAlign(Align::Top);
    search->setHeight(30);
    label(search, "lblSearch", "Поиск", 8, 8, 40);
    edtLabelFilter = search->add<ButtonEdit>("edtLabelFilter");
    edtLabelFilter->setBounds(50, 4, 300, 22);
    edtLabelFilter->setHint("Контекстный фильтр по наименованию товара");
    edtLabelFilter->setButtonHint(0, "Очистить поле ввода");
    edtLabelFilter->OnChange = [this](Component*) { edtLabelFilterPropertiesChange(); };
    edtLabelFilter->OnButtonClick = [this](Component*, int) { edtLabelFilter->setText(""); };
    // Quantities by scanner and terminal, and the goods labels.
    tbLabels = tsLabels->add<ToolBar>("tbLabels");
    tbLabels->setAlign(Align::Top);
    tbLabels->setShowCaptions(true);
    tbLabels->setButtonSize(200, 22);
    btnZeroFact = tbLabels->add<ToolButton>("btnZeroFact");
    btnZeroFact->setCaption("Обнулить \"Факт. кол.\"");
    btnZeroFact->OnClick = [this](Component*) { ZeroFactQuantity(); };
    btnCheckQuantity = tbLabels->add<ToolButton>("btnCheckQuantity");
    btnCheckQuantity->setStyle(ToolButton::Style::Check);
    btnCheckQuantity->setCaption("Подтверждение количества сканером");
    btnCheckQuantity->OnClick = [this](Component*) { SetScanConfirm(btnCheckQuantity->down()); };
    btnAutoInput = tbLabels->add<ToolButton>("btnAutoInput");
    btnAutoInput->setStyle(ToolButton::Style::Check);
    btnAutoInput->setCaption("Автоввод количества");
    btnAutoInput->setHint("Автоввод количества при сканировании");
    btnAutoInput->OnClick = [this](Component*) { SetAutoInput(btnAutoInput->down()); };
    btnLoadFromTerminal = tbLabels->add<ToolButton>("btnLoadFromTerminal");
    btnLoadFromTerminal->setCaption("Загрузить из терминала");
    btnLoadFromTerminal->setHint("Загрузить из терминала для сбора данных");
    btnLoadFromTerminal->OnClick = [this](Component*) { LoadFromTerminal(); };
    auto* labelMode = tsLabels->add<Panel>("pnlLabelMode");
    labelMode->setAlign(Align::Top);
    labelMode->setHeight(30);
    cmbPrintLabel = labelMode->add<ComboBox>("cmbPrintLabel");
    cmbPrintLabel->setStyle(ComboBox::Style::DropDownList);
    cmbPrintLabel->setBounds(8, 4, 360, 22);
    cmbPrintLabel->setItems({"Не печатать этикетки", "Печатать этикетки формата 43x25 ",
                             "Печатать этикетки формата 43x25 с указанием цены"});
    cmbPrintLabel->setItemIndex(0);
    cmbPrintLabel->OnChange = [this](Component*) { enableQuantityActions(); };
    tvLabels = tsLabels->add<TqxDBGrid>("tvLabels");
    tvLabels->setAlign(Align::Client);
    pmLabels = make<PopupMenu>("pmLabels");
    itemZeroFact = pmLabels->add("Обнулить \"Факт. кол.\"", 0, [this](Component*) { ZeroFactQuantity(); });
    itemCheckQuantity = pmLabels->add("Подтверждение количества сканером", 0,
                                      [this](Component*) { SetScanConfirm(!ScanConfirm); });
    itemAutoInput = pmLabels->add("Автоввод количества при сканировании", 0,
                                  [this](Component*) { SetAutoInput(!AutoInput); });
    itemLoadFromTerminal = pmLabels->add("Загрузить из терминала", makeShortCut('T', shift::Shift),
                                         [this](Component*) { LoadFromTerminal(); });
    pmLabels->add("-");
    itemPrintLabels = pmLabels->add("Печать этикеток", makeShortCut(vk::F9, shift::Ctrl),
                                    [this](Component*) { PrintLabelsOfRow(); });
    itemPrintLabelsCount = pmLabels->add("Печать этикеток (ввод количества этикеток)", makeShortCut(vk::F9, shift::Shift),
                                         [this](Component*) { PrintLabelsAskCount(); });
    tvLabels->setPopupMenu(pmLabels);
    // A keyboard scanner types its code faster than a person: while scans
    // confirm quantities such a code is taken whole.
    setKeyPreview(true);
    tmrWedge_ = make<Timer>("tmrWedge");
    tmrWedge_->setInterval(25);
    tmrWedge_->setEnabled(false);
    tmrWedge_->OnTimer = [this](Component*) { WedgeTick(double(app().nowMs())); };
    OnKeyPress = [this](Component*, char32_t& Ch) {
        if (WedgeKey(Ch, double(app().nowMs()))) Ch = 0;
    };

    navDocs = navigator(tsDocs, "navDocs", reports, &dsDocs);
    tvDocs = tsDocs->add<TqxDBGrid>("tvDocs");
    tvDocs->setAlign(Align::Client);

    dsOrder.setDataSet(&qOrder);
    dsParts.setDataSet(&qOrderParts);
    dsRows.setDataSet(&qOrderRows);
    dsLabels.setDataSet(&qOrderRows);
    dsDocs.setDataSet(&qDocs);
    for (TqxDBGrid* g : {tvParts, tvRows, tvLabels, tvDocs}) {
        g->InitSetting();
        g->SetGridMode(false);
        g->setRestrictAppend(true);
    }
    tvParts->setDataSource(&dsParts);
    tvRows->setDataSource(&dsRows);
    tvLabels->setDataSource(&dsLabels);
    tvDocs->setDataSource(&dsDocs);
    for (TqxDBGrid* g : {tvParts, tvRows, tvLabels}) g->setRowSelect(false);
    // Rows are regrouped by dragging the marked rows of the focused part
    // onto another part.
    tvRows->setMultiSelect(true);
    tvRows->setDragMode(DragMode::Automatic);
    tvParts->OnDragOver = [this](Component*, DragObject& d, int x, int y, DragState, bool& accept) {
        const GridHit hit = tvParts->hitAt(x, y);
        accept = Mode == smEdit && d.source() == tvRows && !DataGrid::draggedKeys(d).empty() &&
                 hit.part == GridHit::Part::Cell && PartAtGridRow(hit.row) > 0 &&
                 PartAtGridRow(hit.row) != currentPart();
    };
    tvParts->OnDragDrop = [this](Component*, DragObject& d, int x, int y) {
        std::vector<int> ids;
        for (const db::Value& k : DataGrid::draggedKeys(d))
            if (!k.isNull()) ids.push_back(int(k.asInt64()));
        MoveRowsToPart(ids, PartAtGridRow(tvParts->hitAt(x, y).row));
    };
    auto factStyle = [this](TqxDBGrid* g) {
        g->OnGetCellStyle = [this, g](const GridColumn& column, int row, CellStyle& style) {
            if (UpperCaseRus(column.fieldName()) != "QUANTITYFACT" || !qOrderRows.active()) return;
            const int r = g->dataRow(row);
            if (r < 0) return;
            const int q = qOrderRows.fieldIndex("QUANTITY"), f = qOrderRows.fieldIndex("QUANTITYFACT");
            if (q < 0 || f < 0) return;
            if (auto c = FactQuantityColor(numberOf(qOrderRows.displayValue(r, q)), numberOf(qOrderRows.displayValue(r, f))))
                style.background = *c;
        };
    };
    factStyle(tvRows);
    factStyle(tvLabels);
    tvParts->OnGetDetailCellStyle = [this](int row, int col, CellStyle& style) {
        const auto& cols = tvParts->detailColumns();
        if (col < 0 || size_t(col) >= cols.size() || cols[size_t(col)].fieldName != "QUANTITYFACT") return;
        int q = -1;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].fieldName == "QUANTITY") q = int(i);
        if (q < 0) return;
        if (auto c = FactQuantityColor(StrToFloatSafe(tvParts->detailText(row, q)), StrToFloatSafe(tvParts->detailText(row, col))))
            style.background = *c;
    };

    qOrderParts.afterScroll = [this](db::DataSet&) {
        if (pc->activePage() == tsParts) refilterRows();
    };
    qOrderParts.afterPost = [this](db::DataSet&) { showBoxCount(); };
    qOrderParts.afterOpen = [this](db::DataSet&) {
        if (db::Field* f = qOrderParts.findField("ISCHECKIT")) f->setOnChange([this](db::Field&) { stampChecker(); });
        // "Кол. мест:" follows the boxes as they are typed.
        if (db::Field* f = qOrderParts.findField("QUANTITYPACK")) f->setOnChange([this](db::Field&) { showBoxCount(); });
    };
    // Every increase of an actual quantity, typed, scanned or loaded, prints
    // its labels when a label mode is chosen.
    qOrderRows.beforeEdit = [this](db::DataSet& d) {
        editRemembered_ = true;
        editLabel_ = db::intOf(d, "IDLABEL");
        editFact_ = std::llround(db::floatOf(d, "QUANTITYFACT") * 10000);
    };
    qOrderRows.beforePost = [this](db::DataSet& d) {
        if (!editRemembered_) return;
        editRemembered_ = false;
        if (LabelMode() <= 0 || db::intOf(d, "IDLABEL") != editLabel_) return;
        const long long now = std::llround(db::floatOf(d, "QUANTITYFACT") * 10000);
        if (now > editFact_) PrintLabels(LabelMode(), double(now - editFact_) / 10000.0);
    };
    qOrderRows.afterCancel = [this](db::DataSet&) { editRemembered_ = false; };
    qOrderRows.setOnFilterRecord([this](db::DataSet& d) {
        if (pc->activePage() == tsLabels)
            return GoodsSearchMatches(db::textOf(d, "LABELFULLNAME"), db::textOf(d, "LABELCODE"), edtLabelFilter->text());
        if (pc->activePage() == tsParts) return db::intOf(d, Kind().PartColumn) == currentPart();
        return true;
    });

    OnCloseQuery = [this](Component*, bool& CanClose) {
        if (closingSaved_ || !IsModified()) return;
        if (AskQuestion("Данные были изменены", "Сохранить изменения?")) {
            // What could not be written stays in the window.
            CanClose = SaveOrder();
        } else {
            cancelPending();
        }
    };
    OnClose = [this](Component*, CloseAction& Action) {
        Action = CloseAction::Free;
        for (TcsQuery* q : {&qOrder, &qOrderParts, &qOrderRows, &qDocs}) q->close();
        // Only a lock this window took is given back.
        if (ownLock_ && Shop && IdOrder > 0) Shop->UnLockDoc(TableName, IdOrder);
        ownLock_ = false;
        btnEditHeader->setDown(false);
        releaseScanner();
    };
}

TfrmStoreHouseOrder::~TfrmStoreHouseOrder() {
    qOrderParts.afterScroll = qOrderParts.afterPost = qOrderParts.afterOpen = nullptr;
    qOrderRows.beforeEdit = qOrderRows.beforePost = qOrderRows.afterCancel = nullptr;
    releaseScanner();
    qOrderRows.setOnFilterRecord({});
    if (ownLock_ && Shop && IdOrder > 0) Shop->UnLockDoc(TableName, IdOrder);
}

TfrmStoreHouseIn::TfrmStoreHouseIn(Component* owner) : TfrmStoreHouseOrder(owner) {
    SetKind(ReceivingOrderKind());
}

void TfrmStoreHouseOrder::InitForm() {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    const TStoreHouseOrderKind& k = Kind();
    const TStoreHouseSettings& s = Shop->Service<TStoreHouseSettings>();
    SupervisorInParts = s.IsInputSupervisorInParts;
    DeltaInRows = k.Picking && s.IsInputDeltainRows;
    MakeDocMove = k.Picking && s.IsInputMakeDocMove;
    tsParts->setCaption(k.FirstTab);
    const std::string base = Shop->DatabaseName();
    for (TcsQuery* q : {&qOrder, &qOrderParts, &qOrderRows, &qDocs, &qDocState, &qWorker, &qSupervisor, &qUsers}) {
        q->SetDatabaseName(base);
        q->setPacketRecords(0);
    }
    TqxSqlConnection& conn = ConnectionByName(base);
    const std::string header = CheckedTableName(conn, k.Header), parts = CheckedTableName(conn, k.Parts),
                      rows = CheckedTableName(conn, k.Rows);
    qOrder.SetSqlText("select s.* from " + header + " s where s.Id = :IdOrder");
    qOrder.setReadOnly(true);
    qOrderParts.SetSqlText("select s.* from " + parts + " s where s." + k.Key + " = :IdOrder order by s.id");
    qOrderParts.MainTableName = k.Parts;
    // The goods' code column may be another column of the goods, named by a
    // setting: it must be a column of Label.
    std::string code = "l.code";
    const std::string named = UpperCaseRus(Trim(k.Picking ? s.LabelCodeFiledNameOut : s.LabelCodeFiledNameIn));
    if (!named.empty() && named != "CODE") {
        try {
            code = "l." + CheckedFieldName(conn, "LABEL", named);
        } catch (const std::invalid_argument&) {
            code = "l.code";
        }
    }
    qOrderRows.SetSqlText("select " + code + " as labelcode, l.barcode as labelbarcode, l.fullname as labelfullname, "
                          "c.name as nameCustomer, s.name as nameSubject, w.name as nameWorker, r.* from " + rows +
                          " r left outer join " + parts + " p on p.id = r." + k.PartColumn +
                          " left outer join commonspr w on w.id = p.idworker"
                          " left outer join label l on l.id = r.idlabel"
                          " left outer join commonspr c on c.id = r." + k.Party +
                          " left outer join commonspr s on s.id = r.idSubject"
                          " where r." + k.Key + " = :IdOrder order by r." + k.PartColumn + ", r.Id");
    qOrderRows.MainTableName = k.Rows;
    qOrderRows.NoUpdateFields = "LABELCODE,LABELBARCODE,LABELFULLNAME,NAMECUSTOMER,NAMESUBJECT,NAMEWORKER";
    qDocs.SetSqlText("select m.Id, m.DateDoc, m.NDoc, m.NameType1, m.NameSpr1, m.NameType2, m.NameSpr2, m.Summa, "
                     "m.CountRow, m.Status, mv.Name as NameMoves, (select first 1 u.UserName from DocAction da left "
                     "outer join Users u on u.Id = da.IdUser where da.IdDoc = m.Id and da.TableName = 'MAIN' order by "
                     "da.DateAction + 0) as UserName from Main m left outer join Moves mv on mv.Id = m.IdMoves where "
                     "m.Id in (select d.IdDoc from " + rows + " r join Doc d on d.Id = r.IdChildRow where r." + k.Key +
                     " = :IdOrder) order by m.Id");
    qDocs.setReadOnly(true);
    qDocState.SetSqlText("select id, name from storehouse_docstates order by id");
    for (TcsQuery* q : {&qWorker, &qSupervisor}) {
        q->SetSqlText("select id, name from commonspr where id_type = :IdType order by name");
        q->ParamByName("IdType")->set(s.StoreHouseWorkerSpr);
    }
    qUsers.SetSqlText("select id, username as name from users where isgroup = 0");
    for (TcsQuery* q : {&qDocState, &qWorker, &qSupervisor, &qUsers}) q->setReadOnly(true);
    pcManager->SetIdTypeSpr(s.StoreHouseManagerSpr);
    pcSupervisor->SetIdTypeSpr(s.StoreHouseWorkerSpr);
    LabelFieldPrice = s.PrintLabelFieldPrice;
    cmbPrintLabel->setEnabled(Shop->Devices && Shop->Devices->LabelPrinter && Shop->Devices->LabelPrinter->DeviceUse);
}

void TfrmStoreHouseOrder::buildColumns() {
    const TStoreHouseOrderKind& k = Kind();
    auto items = [](TcsQuery& q) {
        std::vector<ImageComboItem> out{{"0", -1, ""}};
        if (!q.active()) return out;
        for (q.first(); !q.eof(); q.next())
            out.push_back({std::to_string(db::intOf(q, "ID")), -1, Trim(db::textOf(q, "NAME"))});
        return out;
    };
    struct Col {
        const char* field;
        std::string title;
        int width;
        bool visible;
        bool editable;
    };
    auto add = [](TqxDBGrid* g, db::DataSet& d, const Col& c) -> TcsColumn* {
        if (!d.findField(c.field)) return nullptr;
        TcsColumn* col = g->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
        col->setVisible(c.visible);
        col->SetReadonly(!c.editable);
        return col;
    };
    tvParts->ClearColumns();
    const std::vector<Col> parts = {{"NDOC", "№", 50, true, false},
                                    {"IDWORKER", k.Worker, 150, true, true},
                                    {"IDDOCSTATE", "Состояние", 100, true, true},
                                    {"DATECREATE", "Время создания", 110, true, false},
                                    {"DATEBEGIN", k.StartTime, 110, true, true},
                                    {"DATEEND", "Время завершения", 110, true, true},
                                    {"IDSUPERVISOR", "Контролёр", 150, SupervisorInParts, true},
                                    {"QUANTITYPACK", "Кол. мест", 60, true, true},
                                    {"ISCHECKIT", "Проверено", 60, true, true},
                                    {"IDUSERCHECKIT", "Проверил", 120, true, true}};
    for (const Col& c : parts) {
        TcsColumn* col = add(tvParts, qOrderParts, c);
        if (!col) continue;
        const std::string f = c.field;
        TcsQuery* lookup = f == "IDWORKER" ? &qWorker : f == "IDDOCSTATE" ? &qDocState
                                                     : f == "IDSUPERVISOR" ? &qSupervisor
                                                     : f == "IDUSERCHECKIT" ? &qUsers : nullptr;
        if (lookup) {
            col->setEditorKind(EditorKind::ImageCombo);
            col->setImageItems(items(*lookup), true);
        }
        if (f == "ISCHECKIT") col->setCheckBox(true);
        if (f == "QUANTITYPACK") col->setFooterKind(FooterKind::Sum);
    }
    tvParts->setShowFooter(true);
    tvParts->setDetailLevel(&dsRows, "ID", k.PartColumn, "Состав");
    tvParts->addDetailColumn("LABELCODE", "Код", 70);
    tvParts->addDetailColumn("LABELFULLNAME", "Наименование", 250);
    tvParts->addDetailColumn("QUANTITY", "Кол.", 60);
    tvParts->addDetailColumn("QUANTITYFACT", "Факт. кол.", 60);

    const std::vector<Col> rows = {{"LABELCODE", "Код", 70, true, false},
                                   {"LABELBARCODE", "Штриход", 100, true, false},
                                   {"LABELFULLNAME", "Наименование", 250, true, false},
                                   {"PRICE", "Цена", 70, true, false},
                                   {"QUANTITY", "Кол.", 60, true, false},
                                   {"QUANTITYFACT", "Факт. кол.", 70, true, true},
                                   {"ISMAKEDOCMOVE", "Переместить ненайденный товар", 90, MakeDocMove, true},
                                   {"NAMECUSTOMER", k.PartyCaption, 150, true, false},
                                   {"NAMESUBJECT", "Суб. хоз.", 120, true, false},
                                   {"QUANTITYORDER", "Кол. заказ.", 70, k.Picking, false},
                                   {"QUANTITYOUT", "Кол. отгружено", 70, k.Picking, false},
                                   {"QUANTITYDEFECT", "Брак", 60, DeltaInRows || !k.Picking, true},
                                   {"QUANTITYCANCEL", "Отказ", 60, DeltaInRows, true},
                                   {"QUANTITYNOTFIND", "Не найдено", 60, DeltaInRows, true}};
    for (TqxDBGrid* g : {tvRows, tvLabels}) {
        g->ClearColumns();
        const bool goods = g == tvLabels;
        if (goods) add(g, qOrderRows, {"NAMEWORKER", k.Worker, 150, true, false});
        for (Col c : rows) {
            const std::string f = c.field;
            if (goods && f == "ISMAKEDOCMOVE") continue;
            if (!k.Picking && (f == "ISMAKEDOCMOVE" || f == "QUANTITYOUT" || f == "QUANTITYCANCEL" || f == "QUANTITYNOTFIND"))
                continue;
            if (goods && f == "LABELBARCODE") c.title = "Штрих-код";
            TcsColumn* col = add(g, qOrderRows, c);
            if (!col) continue;
            if (f == "ISMAKEDOCMOVE") col->setCheckBox(true);
            if (f == "QUANTITYORDER" || f == "QUANTITYOUT") col->setFooterKind(FooterKind::Sum);
        }
        g->setShowFooter(true);
    }

    tvDocs->ClearColumns();
    for (const Col& c : std::vector<Col>{{"DATEDOC", "Дата", 80, true, false},
                                         {"NDOC", "№ ", 70, true, false},
                                         {"NAMETYPE1", "Куда", 120, true, false},
                                         {k.Picking ? "NAMESPR1" : "NAMETYPE2", k.DocsColumn4, 150, true, false},
                                         {k.Picking ? "NAMETYPE2" : "NAMESPR1", "Откуда", 120, true, false},
                                         {"NAMESPR2", k.DocsColumn6, 150, true, false},
                                         {"SUMMA", "Сумма", 90, true, false},
                                         {"COUNTROW", "Строк", 50, true, false},
                                         {"USERNAME", "Создал", 100, true, false}})
        add(tvDocs, qDocs, c);
    // Every title shows whole, wrapped at its words.
    for (TqxDBGrid* g : {tvParts, tvRows, tvLabels, tvDocs}) {
        g->setTitleWordWrap(true);
        g->WidenColumnsToTitles();
    }
}

void TfrmStoreHouseOrder::LoadOrder(int OpenMode) {
    if (!Shop) return;
    const TStoreHouseOrderKind& k = Kind();
    pc->setActivePage(tsParts);
    edtLabelFilter->setText("");
    cmbPrintLabel->setItemIndex(0);
    PendingTerminalQuantity = 0;
    if (k.Picking) {
        Shop->SetConst("LABEL_NDOC", Variant(std::string(" ")));
        lblOrderLabel->setCaption("");
    }
    lblOrderLabel->setVisible(k.Picking);
    for (TcsQuery* q : {&qDocState, &qWorker, &qSupervisor, &qUsers}) {
        q->close();
        q->open();
    }
    qOrder.close();
    qOrder.ParamByName("IdOrder")->set(IdOrder);
    qOrder.open();
    if (qOrder.isEmpty()) throw std::runtime_error("Распоряжение (Id=" + std::to_string(IdOrder) + ") не найдено");
    edtNDoc->setText(Trim(db::textOf(qOrder, "NDOC")));
    const db::Value date = db::valueOf(qOrder, "DATEDOC");
    edtDateDoc->setText(date.isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", date.asDateTime()));
    auto nameOf = [&](const char* Sql, const char* Field) {
        const db::Field* f = qOrder.findField(Field);
        if (!f || f->isNull()) return std::string();
        const db::Value v = SelectOneValue(Shop->DatabaseName(), Sql, {{"Id", db::intOf(*f)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    };
    edtTypeOper->setText(nameOf("select Name from Type_Oper where Id = :Id", "IDTYPEOPER"));
    edtMoves->setText(nameOf("select Name from Moves where Id = :Id", "IDMOVE"));
    pcManager->SetIdValue(qOrder.findField("IDMANAGER") ? db::intOf(qOrder, "IDMANAGER") : 0);
    const bool hasPrim = qOrder.findField("PRIM") != nullptr;
    storedPrim_ = hasPrim ? Trim(db::textOf(qOrder, "PRIM")) : std::string();
    edtPrim->setText(storedPrim_);
    edtPrim->setEnabled(hasPrim);
    const bool hasSupervisor = qOrder.findField("IDSUPERVISOR") != nullptr;
    storedSupervisor_ = hasSupervisor ? db::intOf(qOrder, "IDSUPERVISOR") : 0;
    pcSupervisor->SetIdValue(storedSupervisor_);
    storedPack_ = qOrder.findField("QUANTITYPACK") ? db::intOf(qOrder, "QUANTITYPACK") : 0;
    edtQuantityPack->setText(std::to_string(storedPack_));
    openRows();
    openDocs();
    buildColumns();
    qOrderParts.first();
    refilterRows();
    showBoxCount();
    if (tvParts->rowCount() > 0) tvParts->setDetailExpanded(0, true);
    HeaderChanged = false;
    SetMode(OpenMode == 1 ? smView : smEdit);
    pcSupervisor->setEnabled(hasSupervisor && Mode != smView);
    SetScanConfirm(false);
    SetAutoInput(AutoInput);
}

void TfrmStoreHouseOrder::openRows() {
    qOrderRows.close();
    qOrderRows.ParamByName("IdOrder")->set(IdOrder);
    qOrderRows.setFiltered(false);
    qOrderRows.open();
    qOrderParts.close();
    qOrderParts.ParamByName("IdOrder")->set(IdOrder);
    qOrderParts.open();
    qOrderRows.setFiltered(true);
    takeSnapshots();
}

void TfrmStoreHouseOrder::openDocs() {
    qDocs.close();
    qDocs.ParamByName("IdOrder")->set(IdOrder);
    qDocs.open();
}

void TfrmStoreHouseOrder::takeSnapshots() {
    auto snap = [](TcsQuery& q, const std::vector<std::string>& names, std::vector<std::string>& columns,
                   std::map<int, std::vector<db::Value>>& stored) {
        columns.clear();
        for (const std::string& n : names)
            if (q.findField(n)) columns.push_back(n);
        stored.clear();
        const int id = q.fieldIndex("ID");
        for (int i = 0; i < q.storedRecordCount(); ++i) {
            std::vector<db::Value> values;
            for (const std::string& c : columns) values.push_back(q.storedValue(i, q.fieldIndex(c)));
            stored[int(numberOf(q.storedValue(i, id)))] = std::move(values);
        }
    };
    std::vector<std::string> rowNames = kRowColumns;
    rowNames.push_back(Kind().PartColumn);
    snap(qOrderParts, kPartColumns, partColumns_, partsStored_);
    snap(qOrderRows, rowNames, rowColumns_, rowsStored_);
}

int TfrmStoreHouseOrder::currentPart() const {
    if (!qOrderParts.active() || qOrderParts.isEmpty()) return 0;
    return db::intOf(qOrderParts, "ID");
}

void TfrmStoreHouseOrder::refilterRows() {
    if (!qOrderRows.active()) return;
    qOrderRows.checkBrowseMode();
    qOrderRows.setFiltered(false);
    qOrderRows.setFiltered(true);
}

int TfrmStoreHouseOrder::BoxCount() const {
    if (!qOrderParts.active()) return 0;
    const int f = qOrderParts.fieldIndex("QUANTITYPACK");
    if (f < 0) return 0;
    double sum = 0;
    for (int i = 0; i < qOrderParts.storedRecordCount(); ++i) sum += numberOf(qOrderParts.storedValue(i, f));
    return int(std::trunc(sum));
}

void TfrmStoreHouseOrder::showBoxCount() {
    const int n = BoxCount();
    if (n >= 0) edtQuantityPack->setText(std::to_string(n));
}

void TfrmStoreHouseOrder::stampChecker() {
    // Whoever ticks or clears "Проверено" is the one who checked the part.
    if (!Shop || !Shop->User || !qOrderParts.editing()) return;
    db::Field* who = qOrderParts.findField("IDUSERCHECKIT");
    if (who && db::intOf(*who) != Shop->User->UserId) who->setAsInteger(Shop->User->UserId);
}

int TfrmStoreHouseOrder::PartAtGridRow(int Row) const {
    if (Row < 0 || Row >= tvParts->rowCount()) return 0;
    const DataGrid::RowKind kind = tvParts->rowKind(Row);
    if (kind == DataGrid::RowKind::Detail || kind == DataGrid::RowKind::DetailTitle) Row = tvParts->masterRow(Row);
    const int r = Row >= 0 ? tvParts->dataRow(Row) : -1;
    const int id = qOrderParts.fieldIndex("ID");
    if (r < 0 || id < 0) return 0;
    return int(numberOf(qOrderParts.displayValue(r, id)));
}

bool TfrmStoreHouseOrder::MoveRowsToPart(const std::vector<int>& RowIds, int IdPart) {
    if (Mode != smEdit || IdPart <= 0 || RowIds.empty() || !qOrderRows.active()) return false;
    const std::string column = Kind().PartColumn;
    qOrderRows.checkBrowseMode();
    // The rows dragged are the focused part's: the same part takes nothing.
    for (int id : RowIds)
        if (!qOrderRows.locate("ID", db::Value(id)) || db::intOf(qOrderRows, column) == IdPart) return false;
    const int source = currentPart();
    db::Value worker;
    if (qOrderParts.locate("ID", db::Value(IdPart))) {
        const int w = qOrderParts.findField("IDWORKER") ? db::intOf(qOrderParts, "IDWORKER") : 0;
        if (w > 0) worker = SelectOneValue(Shop->DatabaseName(), "select name from commonspr where id = :Id", {{"Id", w}});
    }
    qOrderRows.disableControls();
    try {
        const bool filtered = qOrderRows.filtered();
        qOrderRows.setFiltered(false);
        for (int id : RowIds) {
            if (!qOrderRows.locate("ID", db::Value(id))) continue;
            qOrderRows.edit();
            qOrderRows[column].setAsInteger(IdPart);
            qOrderRows["NAMEWORKER"].setValue(worker);
            qOrderRows.post();
        }
        qOrderRows.setFiltered(filtered);
    } catch (...) {
        qOrderRows.enableControls();
        throw;
    }
    qOrderRows.enableControls();
    tvRows->clearMarks();
    // The part they came from stays focused.
    if (source > 0) qOrderParts.locate("ID", db::Value(source));
    refilterRows();
    return true;
}

void TfrmStoreHouseOrder::SetMode(int NewMode) {
    const bool entering = NewMode == smEdit && Mode != smEdit;
    Mode = NewMode;
    const char* suffix = Mode == smView ? ". Просмотр документа"
                         : Mode == smEdit ? ". Редактирование документа"
                                          : ". Редактирование заголовка";
    setCaption(CaptionPrefix + suffix);
    BtnOk->setVisible(Mode != smView);
    edtPrim->setEnabled(Mode != smView && qOrder.findField("PRIM"));
    pcSupervisor->setEnabled(Mode != smView && qOrder.findField("IDSUPERVISOR"));
    if (Mode == smView) btnEditOrder->setVisible(true);
    if (Mode == smEdit) btnEditOrder->setVisible(false);
    qOrderParts.setReadOnly(Mode == smView);
    qOrderRows.setReadOnly(Mode != smEdit);
    tvParts->SetReadOnly(Mode == smView);
    tvRows->SetReadOnly(Mode != smEdit);
    tvLabels->SetReadOnly(Mode != smEdit);
    for (TNavigateBtn1 b : {nbInsert1, nbCopy1, nbDelete1, nbEdit1}) navParts->Buttons(b)->SetLocked(Mode != smEdit);
    btnEditHeader->setVisible(Mode != smEdit);
    btnEditHeader->setEnabled(Mode != smEdit);
    btnMakeDoc->setEnabled(true);
    enableQuantityActions();
    if (entering && !editScriptRan_) {
        editScriptRan_ = true;
        runEditScript();
    }
}

bool TfrmStoreHouseOrder::runEditScript() {
    if (!Kind().Picking || !Shop) return true;
    const int script = Shop->Service<TStoreHouseSettings>().IDSCRIPTEDITORDERS;
    if (script <= 0) return true;
    Shop->SetConst("IdRecord", Variant(IdOrder));
    Shop->SetConst("IdOrder", Variant(IdOrder));
    ReportVariables().Set("IdRecord", Variant(IdOrder));
    ReportVariables().Set("IdOrder", Variant(IdOrder));
    std::string errors;
    const bool ok = StoreHouseScriptRunner() && StoreHouseScriptRunner()(script, errors);
    if (!ok && !Trim(errors).empty()) ShowError(errors);
    RefreshOrderLabel();
    return ok;
}

void TfrmStoreHouseOrder::RefreshOrderLabel() {
    if (!Kind().Picking || !Shop) return;
    lblOrderLabel->setCaption(Shop->IsExistConst("LABEL_NDOC") ? Trim(Shop->GetConst("LABEL_NDOC").asString())
                                                                : std::string());
}

bool TfrmStoreHouseOrder::IsModified() const {
    const bool pending = (qOrderParts.active() && (qOrderParts.changeCount() > 0 || qOrderParts.editing())) ||
                         (qOrderRows.active() && (qOrderRows.changeCount() > 0 || qOrderRows.editing()));
    if (pending || HeaderChanged) return true;
    return qOrder.active() && qOrder.findField("PRIM") && Trim(edtPrim->text()) != storedPrim_;
}

void TfrmStoreHouseOrder::cancelPending() {
    for (TcsQuery* q : {&qOrderParts, &qOrderRows})
        if (q->active()) {
            if (q->editing()) q->cancel();
            q->cancelUpdates();
        }
    edtPrim->setText(storedPrim_);
    pcSupervisor->SetIdValue(storedSupervisor_);
    HeaderChanged = false;
    showBoxCount();
}

// Writes what differs from the stored values, column by column; a new part
// is inserted with every column it has.
bool TfrmStoreHouseOrder::writeParts(TqxSqlConnection& Conn) {
    const std::string table = CheckedTableName(Conn, Kind().Parts);
    const int id = qOrderParts.fieldIndex("ID");
    bool wrote = false;
    for (int i = 0; i < qOrderParts.storedRecordCount(); ++i) {
        const int rec = int(numberOf(qOrderParts.storedValue(i, id)));
        const auto stored = partsStored_.find(rec);
        TSqlParamValues p{{"Id", db::Value(rec)}};
        std::string sets, cols = "Id, " + Kind().Key, vals = ":Id, :IdOrder";
        for (size_t c = 0; c < partColumns_.size(); ++c) {
            const db::Value v = qOrderParts.storedValue(i, qOrderParts.fieldIndex(partColumns_[c]));
            if (stored != partsStored_.end() && v == stored->second[c]) continue;
            const std::string name = CheckedFieldName(Conn, Kind().Parts, partColumns_[c]);
            sets += (sets.empty() ? "" : ", ") + name + " = :P" + std::to_string(c);
            cols += ", " + name;
            vals += ", :P" + std::to_string(c);
            p.push_back({"P" + std::to_string(c), v});
        }
        if (stored == partsStored_.end()) {
            p.push_back({"IdOrder", db::Value(IdOrder)});
            ExecStatement(Conn.Name(), "insert into " + table + " (" + cols + ") values (" + vals + ")", p);
        } else if (!sets.empty()) {
            ExecStatement(Conn.Name(), "update " + table + " set " + sets + " where Id = :Id", p);
        } else {
            continue;
        }
        wrote = true;
    }
    return wrote;
}

bool TfrmStoreHouseOrder::writeRows(TqxSqlConnection& Conn) {
    const std::string table = CheckedTableName(Conn, Kind().Rows);
    const int id = qOrderRows.fieldIndex("ID");
    bool wrote = false;
    for (int i = 0; i < qOrderRows.storedRecordCount(); ++i) {
        const int rec = int(numberOf(qOrderRows.storedValue(i, id)));
        const auto stored = rowsStored_.find(rec);
        if (stored == rowsStored_.end()) continue;  // the window adds no rows
        TSqlParamValues p{{"Id", db::Value(rec)}};
        std::string sets;
        for (size_t c = 0; c < rowColumns_.size(); ++c) {
            const db::Value v = qOrderRows.storedValue(i, qOrderRows.fieldIndex(rowColumns_[c]));
            if (v == stored->second[c]) continue;
            sets += (sets.empty() ? "" : ", ") + CheckedFieldName(Conn, Kind().Rows, rowColumns_[c]) + " = :P" +
                    std::to_string(c);
            p.push_back({"P" + std::to_string(c), v});
        }
        if (sets.empty()) continue;
        ExecStatement(Conn.Name(), "update " + table + " set " + sets + " where Id = :Id", p);
        wrote = true;
    }
    return wrote;
}

bool TfrmStoreHouseOrder::SaveOrder() {
    if (!Shop) return false;
    try {
        for (TcsQuery* q : {&qOrderParts, &qOrderRows})
            if (q->active() && q->editing()) q->post();
        TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
        const std::string header = CheckedTableName(conn, Kind().Header);
        {
            OwnGlobalTransaction tx(conn);
            // The window went into editing on a status read before its lock
            // was taken (by its own button or by the list it came from): a
            // closing on another workstation may have come between. Read
            // again under the header's lock, which a status change takes.
            if (LockedStoreHouseOrderStatus(conn, header, IdOrder) > 1) throw TStateRefused(kClosedOrder);
            writeParts(conn);
            writeRows(conn);
            TSqlParamValues p{{"Id", db::Value(IdOrder)}};
            std::string sets;
            if (qOrder.findField("PRIM") && Trim(edtPrim->text()) != storedPrim_) {
                sets += "Prim = :Prim";
                p.push_back({"Prim", db::Value(Trim(edtPrim->text()))});
            }
            if (qOrder.findField("IDSUPERVISOR") && pcSupervisor->GetIdValue() != storedSupervisor_) {
                sets += std::string(sets.empty() ? "" : ", ") + "IdSupervisor = :IdSupervisor";
                p.push_back({"IdSupervisor", db::Value(pcSupervisor->GetIdValue())});
            }
            if (qOrder.findField("QUANTITYPACK") && BoxCount() != storedPack_) {
                sets += std::string(sets.empty() ? "" : ", ") + "QuantityPack = :QuantityPack";
                p.push_back({"QuantityPack", db::Value(BoxCount())});
            }
            if (!sets.empty()) ExecStatement(conn.Name(), "update " + header + " set " + sets + " where Id = :Id", p);
            if (Shop->User) Shop->User->WriteDocAction(0, IdOrder, 1, Kind().Header, "", 0);
            tx.commit();
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // Written: what the window holds is now what is stored.
    qOrderParts.mergeChangeLog();
    qOrderRows.mergeChangeLog();
    takeSnapshots();
    storedPrim_ = Trim(edtPrim->text());
    storedSupervisor_ = pcSupervisor->GetIdValue();
    storedPack_ = BoxCount();
    HeaderChanged = false;
    qOrder.close();
    qOrder.open();
    return true;
}

void TfrmStoreHouseOrder::BtnOkClick() {
    if (IsModified() && !SaveOrder()) return;
    closingSaved_ = true;
    if (isModal()) setModalResult(mr::Ok);
    else close();
}

void TfrmStoreHouseOrder::btnEditOrderClick() {
    if (!Shop || Mode == smEdit) return;
    if (!HasAnyTableRight(*Shop, TaskId, 1)) {
        ShowInfo(kNoRights);
        return;
    }
    const db::Value status = SelectOneValue(Shop->DatabaseName(),
                                            "select status from " + CheckedTableName(Shop->Connection(), TableName) +
                                                " where id = :Id",
                                            {{"Id", IdOrder}});
    if (!status.isNull() && status.asInt64() > 1) {
        ShowWarning(kClosedOrder);
        return;
    }
    if (!Shop->HoldsLock(TableName, IdOrder)) {
        if (!Shop->LockDoc(TableName, IdOrder, true, 0)) return;
        ownLock_ = true;
    }
    if (btnEditHeader->down()) {
        btnEditHeader->setDown(false);
        savedMode_ = smEdit;
    }
    SetMode(smEdit);
}

void TfrmStoreHouseOrder::acEditHeaderExecute() {
    if (!Shop) return;
    if (btnEditHeader->down()) {
        // Part headers are written like any edit: under the right and the lock.
        if (!HasAnyTableRight(*Shop, TaskId, 1)) {
            btnEditHeader->setDown(false);
            ShowInfo(kNoRights);
            return;
        }
        if (!Shop->HoldsLock(TableName, IdOrder)) {
            if (!Shop->LockDoc(TableName, IdOrder, true, 0)) {
                btnEditHeader->setDown(false);
                return;
            }
            ownLock_ = true;
        }
        savedMode_ = Mode;
        SetMode(smPartHeaders);
        return;
    }
    if (!applyPartHeaders()) {
        btnEditHeader->setDown(true);
        return;
    }
    SetMode(savedMode_);
    if (savedMode_ == smView && ownLock_) {
        Shop->UnLockDoc(TableName, IdOrder);
        ownLock_ = false;
    }
}

bool TfrmStoreHouseOrder::applyPartHeaders() {
    try {
        if (qOrderParts.editing()) qOrderParts.post();
        if (qOrderParts.changeCount() == 0) return true;
        TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
        OwnGlobalTransaction tx(conn);
        writeParts(conn);
        if (Shop->User) Shop->User->WriteDocAction(0, IdOrder, 1, Kind().Header, "", 0);
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    qOrderParts.mergeChangeLog();
    takeSnapshots();
    return true;
}

void TfrmStoreHouseOrder::csDbNavigatorBtnInsert() {
    if (Mode != smEdit || !Shop) return;
    if (qOrderParts.editing()) qOrderParts.post();
    const int id = Shop->GenId->NextId(Kind().Parts);
    qOrderParts.append();
    qOrderParts["ID"].setAsInteger(id);
    qOrderParts[Kind().Key].setAsInteger(IdOrder);
    for (const char* f : {"IDDOCSTATE", "STATUS"})
        if (db::Field* x = qOrderParts.findField(f)) x->setAsInteger(0);
    if (db::Field* x = qOrderParts.findField("DATECREATE")) x->setAsDateTime(TDateTime::now());
    if (db::Field* x = qOrderParts.findField("NDOC")) x->setAsString(std::to_string(id));
    qOrderParts.post();
}

void TfrmStoreHouseOrder::pcPageChange() {
    // The rows follow the tab shown: the focused part's rows or the goods
    // that match the search. The edit script is not run again.
    refilterRows();
    SetMode(Mode);
}

void TfrmStoreHouseOrder::edtLabelFilterPropertiesChange() {
    if (pc->activePage() == tsLabels) refilterRows();
}

void TfrmStoreHouseOrder::btnMakeDocClick() {
    if (!Shop) return;
    if (AskQuestion("Формирование документов", "Сформировать документы?")) {
        bool go = true;
        if (IsModified()) {
            if (!AskQuestion("Данные были изменены", "Сохранить изменения?")) {
                ShowWarning("Необходимо сохранить все изменения, перед формированием документов");
                go = false;
            } else {
                go = SaveOrder();
            }
        }
        if (go) {
            const int made = Kind().Picking ? MakeDocsByOrder(IdOrder) : MakeDocsByIncoming(IdOrder);
            // The procedure links the rows to the documents it made: read them again.
            if (made >= 0 && !IsModified()) openRows();
        }
        RefreshOrderLabel();
    }
    openDocs();
}

void TfrmStoreHouseOrder::PrintTab(TabSheet* Tab) {
    TqxDBGrid* grid = Tab == tsParts ? tvParts : Tab == tsLabels ? tvLabels : tvDocs;
    if (GridPrintHooks().Print) GridPrintHooks().Print(*grid, Kind().PrintTitle + Trim(edtNDoc->text()));
}

void TfrmStoreHouseOrder::PreviewTab(TabSheet* Tab) {
    const TStoreHouseOrderKind& k = Kind();
    const std::string orderVar = k.Picking ? "IdOrder" : "IdIncoming";
    const std::string partVar = k.Picking ? "IdOrderPart" : "IDINCOMINGPART";
    std::map<std::string, std::string> vars{{"IdTypeSpr", std::to_string(IdTypeSpr)},
                                            {"TableName", TableName},
                                            {"IdSpr", std::to_string(IdOrder)}};
    const bool rows = qOrderRows.active() && !qOrderRows.isEmpty();
    if (Tab == tsDocs) {
        vars["IdDoc"] = std::to_string(qDocs.active() && !qDocs.isEmpty() ? db::intOf(qDocs, "ID") : 0);
        vars[orderVar] = std::to_string(IdOrder);
    } else {
        vars["IdLabel"] = std::to_string(rows ? db::intOf(qOrderRows, "IDLABEL") : 0);
        vars[orderVar] = std::to_string(IdOrder);
        vars[partVar] = std::to_string(rows ? db::intOf(qOrderRows, k.PartColumn) : 0);
    }
    for (const auto& [name, value] : vars) ReportVariables().Set(name, Variant(value));
    const int report = Tab == tsParts ? k.ReportParts : Tab == tsLabels ? k.ReportGoods : k.ReportDocs;
    PreviewListReport(report, vars, Tab == tsDocs ? static_cast<db::DataSet*>(&qDocs) : &qOrderRows);
}

void TfrmStoreHouseOrder::ExportTab(TabSheet* Tab) {
    TqxDBGrid* grid = Tab == tsParts ? tvParts : Tab == tsLabels ? tvLabels : tvDocs;
    ExportGridToFile(*grid, true);
}

// ------------------------------------------------------------------ opening

namespace {

int showWindow(TfrmStoreHouseOrder* w, int IdTypeSpr, int IdOrder, int OpenMode, const std::string& TableName,
               int TaskId) {
    TShop& shop = *MainShop;
    w->Shop = &shop;
    w->IdTypeSpr = IdTypeSpr;
    w->IdOrder = IdOrder;
    w->TableName = UpperCaseRus(Trim(TableName));
    w->TaskId = TaskId > 0 ? TaskId : GetAnyTableTask(w->TableName);
    const db::Value name = SelectOneValue(shop.DatabaseName(), "select Name from DefineSprInAnyTable where Id = :Id",
                                          {{"Id", IdTypeSpr}});
    w->CaptionPrefix = name.isNull() ? std::string() : Trim(name.asString());
    Watch<Form> alive(w);
    try {
        w->InitForm();
        w->LoadOrder(OpenMode);
    } catch (const std::exception& e) {
        if (alive) w->free();
        ShowError(e.what());
        return 0;
    }
    const ModalResult r = w->showModal();
    if (alive && !w->leaving()) w->release();
    return r == mr::Ok ? IdOrder : 0;
}

} // namespace

int ShowStoreHouseOrder(int IdTypeSpr, int IdOrder, int OpenMode, const std::string& TableName, int TaskId) {
    if (!MainShop || IdOrder <= 0) return 0;
    auto* w = app().createForm<TfrmStoreHouseOrder>("");
    return showWindow(w, IdTypeSpr, IdOrder, OpenMode, TableName, TaskId);
}

int ShowStoreHouseIn(int IdTypeSpr, int IdIncoming, int OpenMode, const std::string& TableName, int TaskId) {
    if (!MainShop || IdIncoming <= 0) return 0;
    auto* w = app().createForm<TfrmStoreHouseIn>("");
    return showWindow(w, IdTypeSpr, IdIncoming, OpenMode, TableName, TaskId);
}

// ------------------------------------------------------------------ scanning and labels

double AddFactToRows(std::vector<TFactRow>& Rows, int& Current, double Quantity) {
    if (Rows.empty()) return 0;
    if (Current < 0 || Current >= int(Rows.size())) Current = 0;
    double a = Quantity;
    for (;;) {
        TFactRow* row = &Rows[size_t(Current)];
        if (row->Fact >= row->Quantity) {
            ++Current;
            if (Current >= int(Rows.size())) {
                // Every row is complete: the surplus goes to the first.
                Current = 0;
                Rows[0].Fact += a;
                return 0;
            }
            row = &Rows[size_t(Current)];
        }
        if (a > 0 && row->Fact < row->Quantity) {
            if (row->Quantity < a + row->Fact) {
                a -= row->Quantity - row->Fact;
                row->Fact = row->Quantity;
            } else {
                row->Fact += a;
                a = 0;
            }
        }
        if (a <= 0) return a;
    }
}

TTerminalPosition ParseTerminalPosition(const std::string& Line) {
    const bool comma = Line.find(',') != std::string::npos;
    const char separator = comma && Line.find(';') == std::string::npos ? ',' : ';';
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t at = Line.find(separator, from);
        fields.push_back(Line.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    while (fields.size() < 3) fields.emplace_back();
    TTerminalPosition p;
    p.Code = UpperCaseRus(Trim(fields[0]));
    // Weighed goods come with fractions, written with either separator.
    std::string q = Trim(fields[1]);
    for (char& c : q)
        if (c == ',') c = '.';
    if (VarIsNumberText(Variant(q))) {
        const double v = StrToFloatSafe(q);
        if (v > 0) p.Quantity = v;
    }
    return p;
}

bool PrintGoodsLabels(TcsLabelPrinter& Printer, int Mode, const TGoodsLabel& Label, int Copies) {
    if (Copies < 1) return false;
    if (Printer.DeviceUse && !Printer.GetConnected()) Printer.SetConnected(true);
    if (!Printer.GetConnected() || !Printer.Printer) return false;
    TPatternCLP521Z pattern = Mode == 2 ? LabelPattern2() : LabelPattern1();
    pattern.Texts = {Label.Party, Label.Name, Label.Code, Label.Date, Label.Price, Label.OrderLabel};
    pattern.BarCodeText = Trim(Label.BarCode);
    pattern.BarCodeKind = LabelBarCodeKind(Label.BarCode);
    TqxCitizenCLP521Z& driver = *Printer.Printer;
    driver.Clear();
    driver.Copies = Copies;
    PrintLabelPattern(driver, pattern);
    return true;
}

void TfrmStoreHouseOrder::takeScanner() {
    try {
        if (Shop && Shop->Devices && Shop->Devices->Scaner)
            Shop->Devices->TakeScaner([this](std::string& Code) { ProcessBarCode(Code); }, this);
    } catch (...) {
        LogSwallowedError("the scanner's routing to the warehouse order");
    }
}

void TfrmStoreHouseOrder::releaseScanner() {
    try {
        if (Shop && Shop->Devices && Shop->Devices->Scaner) Shop->Devices->ReleaseScaner(this);
    } catch (...) {
        LogSwallowedError("the scanner's return to its default handler");
    }
}

void TfrmStoreHouseOrder::activate() {
    Form::activate();
    takeScanner();
}

void TfrmStoreHouseOrder::deactivate() {
    releaseScanner();
    Form::deactivate();
}

void TfrmStoreHouseOrder::SetScanConfirm(bool On) {
    ScanConfirm = On;
    btnCheckQuantity->setDown(On);
    itemCheckQuantity->setChecked(On);
    enableQuantityActions();
    if (On) takeScanner();
    else releaseScanner();
}

void TfrmStoreHouseOrder::SetAutoInput(bool On) {
    AutoInput = On;
    btnAutoInput->setDown(On);
    itemAutoInput->setChecked(On);
}

void TfrmStoreHouseOrder::enableQuantityActions() {
    const bool edit = Mode == smEdit;
    for (ToolButton* b : {btnZeroFact, btnCheckQuantity, btnLoadFromTerminal}) b->setEnabled(edit);
    for (MenuItem* i : {itemZeroFact, itemCheckQuantity, itemLoadFromTerminal}) i->setEnabled(edit);
    btnAutoInput->setEnabled(edit && ScanConfirm);
    itemAutoInput->setEnabled(edit && ScanConfirm);
    const bool labels = LabelMode() > 0;
    itemPrintLabels->setEnabled(labels);
    itemPrintLabelsCount->setEnabled(labels);
}

int TfrmStoreHouseOrder::LabelMode() const { return std::max(cmbPrintLabel->itemIndex(), 0); }

double TfrmStoreHouseOrder::goodsRounding(int IdLabel, double Quantity) {
    const db::Value round =
        SelectOneValue(Shop->DatabaseName(),
                       "select c.KolRound from Label l join LabelCategory c on c.Id = l.IdCategory where l.Id = :Id",
                       {{"Id", IdLabel}});
    // Goods without a category keep three decimals.
    const int digits = round.isNull() ? 3 : std::clamp(int(round.asInt64()), 0, 3);
    const double q = RoundToDigits(digits, Quantity);
    return q > 0 ? q : 1;
}

void TfrmStoreHouseOrder::ProcessBarCode(const std::string& Code) {
    if (!ScanConfirm || !Shop || Mode != smEdit || !qOrderRows.active()) return;
    const std::string code = Trim(Code);
    const double pending = PendingTerminalQuantity;
    PendingTerminalQuantity = 0;
    if (code.empty()) return;
    // The search of the goods tab would hide the row the code is for.
    if (!Trim(edtLabelFilter->text()).empty()) edtLabelFilter->setText("");
    const bool several = Shop->ShopLabel && Shop->ShopLabel->IsSomeBarCodeOnLabel;
    const TSelectedRows found =
        SelectRows(Shop->DatabaseName(),
                   several ? "select l.id from labelbarcode lb left outer join label l on l.id = lb.idlabel "
                             "where lb.barcode = :barcode"
                           : "select l.id from label l where l.barcode = :barcode",
                   {{"barcode", db::Value(code)}});
    if (found.Rows.empty()) {
        ShowError("Штрихкод " + code + " не найден");
        return;
    }
    for (size_t i = 0; i < found.Rows.size(); ++i) {
        const int idLabel = found.Rows[i][0].isNull() ? 0 : int(found.Rows[i][0].asInt64());
        double quantity = pending > 0 ? goodsRounding(idLabel, pending) : AutoInput ? 1.0 : 0.0;
        if (i > 0 && quantity <= 0) break;
        if (AddFactQuantity(idLabel, quantity) <= 0) break;
    }
}

double TfrmStoreHouseOrder::AddFactQuantity(int IdLabel, double Quantity) {
    if (!qOrderRows.active()) return 0;
    qOrderRows.checkBrowseMode();
    // The goods item's rows over every part, in the dataset's order.
    const int idField = qOrderRows.fieldIndex("ID"), labelField = qOrderRows.fieldIndex("IDLABEL"),
              qField = qOrderRows.fieldIndex("QUANTITY"), fField = qOrderRows.fieldIndex("QUANTITYFACT");
    const int currentId = qOrderRows.isEmpty() ? 0 : db::intOf(qOrderRows, "ID");
    std::vector<int> ids;
    std::vector<TFactRow> rows;
    int current = -1;
    for (int i = 0; i < qOrderRows.storedRecordCount(); ++i) {
        if (int(numberOf(qOrderRows.storedValue(i, labelField))) != IdLabel) continue;
        const int id = int(numberOf(qOrderRows.storedValue(i, idField)));
        if (id == currentId) current = int(ids.size());
        ids.push_back(id);
        rows.push_back({numberOf(qOrderRows.storedValue(i, qField)), numberOf(qOrderRows.storedValue(i, fField))});
    }
    if (rows.empty()) {
        const db::Value name = SelectOneValue(Shop->DatabaseName(), "select Fullname from label where id = :IdLabel",
                                              {{"IdLabel", IdLabel}});
        ShowError("Товар " + (name.isNull() ? std::string() : Trim(name.asString())) + " не найден");
        return 0;
    }
    const std::vector<TFactRow> before = rows;
    const double left = AddFactToRows(rows, current, Quantity);
    const bool filtered = qOrderRows.filtered();
    qOrderRows.disableControls();
    try {
        qOrderRows.setFiltered(false);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].Fact == before[i].Fact || !qOrderRows.locate("ID", db::Value(ids[i]))) continue;
            qOrderRows.edit();
            qOrderRows["QUANTITYFACT"].setAsFloat(rows[i].Fact);
            qOrderRows.post();
        }
    } catch (...) {
        if (qOrderRows.editing()) qOrderRows.cancel();
        qOrderRows.setFiltered(filtered);
        qOrderRows.enableControls();
        throw;
    }
    // The cursor goes to the row the scan reached: on the parts tab with its part.
    const int target = ids[size_t(current)];
    if (pc->activePage() == tsParts && qOrderRows.locate("ID", db::Value(target))) {
        const int part = db::intOf(qOrderRows, Kind().PartColumn);
        if (part != currentPart()) qOrderParts.locate("ID", db::Value(part));
    }
    qOrderRows.setFiltered(filtered);
    qOrderRows.enableControls();
    qOrderRows.locate("ID", db::Value(target));
    return left;
}

void TfrmStoreHouseOrder::ZeroFactQuantity() {
    if (Mode != smEdit || !qOrderRows.active()) return;
    if (!AskQuestion("", "Обнулить столбец \"Фактическое количество\"?")) return;
    qOrderRows.checkBrowseMode();
    const int current = qOrderRows.isEmpty() ? 0 : db::intOf(qOrderRows, "ID");
    const bool filtered = qOrderRows.filtered();
    qOrderRows.disableControls();
    try {
        qOrderRows.setFiltered(false);
        for (qOrderRows.first(); !qOrderRows.eof(); qOrderRows.next()) {
            if (db::floatOf(qOrderRows, "QUANTITYFACT") == 0 && !qOrderRows["QUANTITYFACT"].isNull()) continue;
            qOrderRows.edit();
            qOrderRows["QUANTITYFACT"].setAsFloat(0);
            qOrderRows.post();
        }
    } catch (...) {
        if (qOrderRows.editing()) qOrderRows.cancel();
        qOrderRows.setFiltered(filtered);
        qOrderRows.enableControls();
        throw;
    }
    qOrderRows.setFiltered(filtered);
    qOrderRows.enableControls();
    if (current > 0) qOrderRows.locate("ID", db::Value(current));
}

void TfrmStoreHouseOrder::LoadFromTerminal() {
    if (Mode != smEdit) return;
    const bool was = ScanConfirm;
    SetScanConfirm(true);
    std::vector<std::string> lines;
    GetDataFromTerminal(lines);
    for (const std::string& line : lines) {
        const TTerminalPosition p = ParseTerminalPosition(line);
        if (p.Code.empty()) continue;
        PendingTerminalQuantity = p.Quantity;
        ProcessBarCode(p.Code);
    }
    PendingTerminalQuantity = 0;
    SetScanConfirm(was);
}

bool TfrmStoreHouseOrder::WedgeKey(char32_t Ch, double TimeMs) {
    if (!ScanConfirm) return false;
    const bool digit = Ch >= U'0' && Ch <= U'9';
    if (!wedge_.Reading() && !digit) return false;
    const TKeyboardWedge::Result r = wedge_.KeyUp(Ch, TimeMs);
    switch (r.kind) {
    case TKeyboardWedge::Result::Held: tmrWedge_->setEnabled(true); return true;
    case TKeyboardWedge::Result::Scan:
        tmrWedge_->setEnabled(false);
        ProcessBarCode(r.text);
        // A slow key after a reading starts the next one.
        if (Ch != U'\r' && !wedge_.Reading()) return WedgeKey(Ch, TimeMs);
        return true;
    case TKeyboardWedge::Result::Release: {
        tmrWedge_->setEnabled(wedge_.Reading());
        // One key typed by a person goes on as typed.
        Control* target = activeControl();
        for (char c : r.text) {
            char32_t ch = static_cast<unsigned char>(c);
            if (target) target->keyPress(ch);
        }
        return wedge_.Reading();
    }
    default: return false;
    }
}

void TfrmStoreHouseOrder::WedgeTick(double TimeMs) {
    const TKeyboardWedge::Result r = wedge_.Tick(TimeMs);
    if (!wedge_.Reading()) tmrWedge_->setEnabled(false);
    if (r.kind == TKeyboardWedge::Result::Scan) {
        ProcessBarCode(r.text);
    } else if (r.kind == TKeyboardWedge::Result::Release) {
        Control* target = activeControl();
        for (char c : r.text) {
            char32_t ch = static_cast<unsigned char>(c);
            if (target) target->keyPress(ch);
        }
    }
}

void TfrmStoreHouseOrder::PrintLabels(int LabelModeValue, double Count) {
    if (!Shop || !Shop->Devices || !Shop->Devices->LabelPrinter || !qOrderRows.active() || qOrderRows.isEmpty()) return;
    TcsLabelPrinter& printer = *Shop->Devices->LabelPrinter;
    if (!printer.DeviceUse && !printer.GetConnected()) {
        cmbPrintLabel->setEnabled(false);
        return;
    }
    TGoodsLabel label;
    label.Party = Trim(db::textOf(qOrderRows, "NAMECUSTOMER"));
    label.Name = Trim(db::textOf(qOrderRows, "LABELFULLNAME"));
    label.Code = Trim(db::textOf(qOrderRows, "LABELCODE"));
    label.BarCode = Trim(db::textOf(qOrderRows, "LABELBARCODE"));
    auto price = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return std::string(buf);
    };
    if (Kind().Picking) {
        label.Date = FormatDateTime("dd.mm.yy", TDateTime::now());
        const std::string column = UpperCaseRus(Trim(LabelFieldPrice));
        if (!column.empty() && qOrderRows.findField(column)) label.Price = price(db::floatOf(qOrderRows, column));
        if (Shop->IsExistConst("LABEL_NDOC")) label.OrderLabel = Trim(Shop->GetConst("LABEL_NDOC").asString());
    } else {
        label.Price = price(db::floatOf(qOrderRows, "PRICE"));
    }
    try {
        PrintGoodsLabels(printer, LabelModeValue, label, int(std::trunc(Count + 1e-9)));
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmStoreHouseOrder::PrintLabelsOfRow() {
    if (LabelMode() <= 0 || !qOrderRows.active() || qOrderRows.isEmpty()) return;
    PrintLabels(LabelMode(), db::floatOf(qOrderRows, "QUANTITYFACT"));
}

void TfrmStoreHouseOrder::PrintLabelsAskCount() {
    if (LabelMode() <= 0 || !qOrderRows.active() || qOrderRows.isEmpty()) return;
    const int n = InputIntegerDialog("Печать этикеток", "Количество этикеток:",
                                     int(std::trunc(db::floatOf(qOrderRows, "QUANTITYFACT"))));
    if (n < 1) return;
    PrintLabels(LabelMode(), n);
}
