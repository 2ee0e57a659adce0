/*
 * Runs the maximized goods card from which rows are entered into a document. Free functions hold
 * the decisions that need no window, such as price kinds, field names, captions and the closing
 * rules, and the form applies them. ShowLargeKart copies the opener's settings into members, runs
 * the card modally and hands the results back; FormShow derives field names, price column and
 * layout from those members before the goods are read. QueryState collects the state, InitQuery
 * turns it into a statement and OpenLabelQuery opens it, also after a change of sort or price
 * kind. Scans and keys lead on to quantity entry, and FormClose stores the layouts and returns the
 * document table's handlers. One card can be shared program-wide through SharedLargeKart.
 */
#include "documents/forms/DocLargeKart.h"
#include "documents/DocumentSettings.h"
#include "ui/base/qxInsertRecord.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/Field.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/PriceSetting.h"
#include "trade/core/Shop.h"
#include "documents/DocFormLinks.h"
#include "ui/base/Prompts.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"
#include "documents/forms/DocFormDevices.h"
#include "goods/GoodsSettings.h"
#include "equipment/csBarCode.h"
#include "goods/ShopLabel.h"
#include "users/User.h"

#include <algorithm>
#include <cctype>

using namespace qx::ui;

// ---- rules ---------------------------------------------------------------------------------------

std::vector<TLargeKartPriceKind> LargeKartPriceKinds(const std::string& ListOption, int KindCena,
                                                     const std::vector<std::string>& PriceColumnNames) {
    std::vector<TLargeKartPriceKind> kinds;
    const std::string list = UpperCaseRus(ListOption);
    const int columns = static_cast<int>(PriceColumnNames.size());
    // Price columns are numbered from 1 while the names are stored from 0: column 1 takes the
    // first name and the code CENAPRICE1.
    auto column = [&](int n) {
        kinds.push_back({PriceColumnNames[static_cast<size_t>(n - 1)], "CENAPRICE" + std::to_string(n)});
    };
    // The order offered is fixed by the checks below, not by the list: ",CENAPRICE2,CENA_R," with
    // three columns offers CENA_R first and CENAPRICE2 second. A list that matches nothing returns
    // an empty result and does not fall back to the defaults further down.
    if (!Trim(list).empty()) {
        // Each code is looked for framed by commas: an unframed list offers
        // nothing, as it always did.
        if (list.find(",LASTCENA_P,") != std::string::npos) kinds.push_back({"Цена последнего прихода", "LASTCENA_P"});
        if (list.find(",CENA_R,") != std::string::npos) kinds.push_back({"Учетная цена", "CENA_R"});
        // The closing comma keeps CENAPRICE1 from matching inside CENAPRICE10. A listed column
        // beyond the number of names is not offered.
        for (int n = 1; n <= columns; ++n)
            if (list.find(",CENAPRICE" + std::to_string(n) + ",") != std::string::npos) column(n);
        return kinds;
    }
    // Without a list the last purchase price comes first, then either the price columns or the
    // accounting price, not both. KindCena 1 with two columns gives LASTCENA_P, CENAPRICE1,
    // CENAPRICE2; KindCena 0 gives LASTCENA_P, CENA_R.
    kinds.push_back({"Цена последнего прихода", "LASTCENA_P"});
    if (KindCena != 0)
        for (int n = 1; n <= columns; ++n) column(n);
    else
        kinds.push_back({"Учетная цена", "CENA_R"});
    return kinds;
}

// The sought code is trimmed and put in capitals, while the codes in Kinds are compared as they
// stand and so must be in capitals already, as LargeKartPriceKinds makes them. The result is a
// position from 0, or -1 for a code that is not offered; fillPriceKinds passes it on to the combo
// box as it is.
int LargeKartPriceKindIndex(const std::vector<TLargeKartPriceKind>& Kinds, const std::string& Code) {
    const std::string code = UpperCaseRus(Trim(Code));
    for (size_t i = 0; i < Kinds.size(); ++i)
        if (Kinds[i].Code == code) return static_cast<int>(i);
    return -1;
}

// Chooses the field names by which the card finds goods, quantities and document rows. An outgoing
// movement by cells is settled first and overrides TypeKart; the other cases go by TypeKart. The
// names must match the aliases in the goods statement, since the grid, locate and the row lookup
// use them as they are.
TLargeKartFields LargeKartFieldNames(bool IsByCell, const std::string& TypeMove, int TypeKart) {
    TLargeKartFields f;
    const bool cellOut = IsByCell && TypeMove == "-";
    f.FieldPrefix = f.LabelPrefix = "LABEL_";
    // FieldPrefix and LabelPrefix part only here. For TypeKart 1 the goods id is then read from
    // KART_IdLabel, while the code still comes from LABEL_Code.
    if (!cellOut && TypeKart == 1) f.FieldPrefix = "KART_";
    if (!cellOut && (TypeKart == 2 || TypeKart == 3)) f.BatchPrefix = "LABELBYBATCH_";
    f.FieldName = "Label_FullName";
    f.FieldStatus = "LABEL_STATUS";
    f.FieldCode = f.FieldPrefix + "Code";
    f.FieldIdInDoc = "IDLABEL";
    f.DocIndex = "IDLABEL";
    // Document rows are found by goods, part section, stellage and cell together, so the same
    // goods taken from two cells have two different keys. The return skips the switch, whatever
    // TypeKart says.
    if (cellOut) {
        f.FieldId = f.FieldIdLabel = f.FieldPrefix + "Id";
        f.FieldKolTek = "KartBycell_koltek";
        f.DocIndex = "IdLabel;IdPartSectionOut;IdStellageOut;IdCellOut";
        return f;
    }
    switch (TypeKart) {
    case 1:
        f.FieldId = f.FieldIdLabel = f.FieldPrefix + "IdLabel";
        f.FieldCode = f.LabelPrefix + "Code";
        f.FieldKolTek = "Kart_koltek";
        break;
    // From here on the row key and the goods id differ: FieldId names the batch record and
    // FieldIdLabel its goods. Code that needs the goods, such as CurrentIdLabel, must read
    // FieldIdLabel, because several rows may belong to one goods item.
    case 2:
        f.FieldId = "KartByBatch_IdLabelByBatch";
        f.FieldIdLabel = "KartByBatch_IdLabel";
        f.FieldKolTek = "KartByBatch_koltek";
        break;
    case 3:
        f.FieldId = "LabelByBatch_Id";
        f.FieldIdLabel = "Label_Id";
        f.FieldKolTek = "KartByBatch_koltek";
        break;
    default:
        f.FieldId = f.FieldIdLabel = f.FieldPrefix + "Id";
        f.FieldKolTek = "Kart_koltek";
        break;
    }
    // The batch kinds look their document rows up by batch, in place of the IDLABEL set at the
    // top. The cell key cannot be overwritten here, as that case has already returned.
    if (TypeKart == 2 || TypeKart == 3) f.FieldIdInDoc = f.DocIndex = "IDLABELBYBATCH";
    return f;
}

// Builds the name under which the grid layout is kept, so that cards with different columns do not
// share one. TypeKart 1 with ShowKoltek 2 starts "LK_1_1_2_", and contract goods add "_C" at the
// end. loadGridLayout gives the name to the grid as the owner of its settings, so a changed format
// would no longer match layouts stored earlier.
std::string LargeKartLayoutName(bool IsByCell, const Moves& Move, bool GoodsAndPricesFromContract) {
    if (IsByCell) return Move.TypeMove == "-" ? "LargeKartByCell1" : "LargeKartByCell2";
    std::string name = "LK_1_" + std::to_string(Move.TypeKart) + "_" + std::to_string(Move.ShowKoltek) + "_" +
                       std::to_string(Move.CenaInLargeKart);
    if (GoodsAndPricesFromContract) name += "_C";
    return name;
}

// All the conditions must hold for the question to be put. An empty document, a visible document
// form or a close that does not come from the window goes through without asking.
bool LargeKartAsksOnClose(const TLargeKartCloseCase& Case) {
    return Case.FromWindow && Case.UseQuickInterface && Case.TotalCountRow > 0 && !Case.DocFormVisible &&
           Case.CashReady;
}

// Turns the answer into two things: whether the card may close, and a text to show if it is
// refused. A missing Complete counts as not completed, so Yes then keeps the card open. No is
// refused only when leaving a filled document is restricted and rows exist; Cancel keeps the card
// open without a text.
TLargeKartCloseAfter LargeKartCloseAfterAnswer(TLargeKartCloseAnswer Answer, const std::function<bool()>& Complete,
                                               bool RestrictNotEmptyExit, bool DocHasRows) {
    switch (Answer) {
    case TLargeKartCloseAnswer::Yes:
        // The document is completed as F10 does; the card closes only when
        // that left it empty.
        return {Complete && Complete(), {}};
    case TLargeKartCloseAnswer::No:
        if (RestrictNotEmptyExit && DocHasRows) return {false, "Нельзя выходить из непустого документа"};
        return {true, {}};
    case TLargeKartCloseAnswer::Cancel:
        break;
    }
    return {false, {}};
}

// Puts the caption together from the base caption, the analogue mark, the search and the filter.
// With the base "Товары" and the search "чай" by L.FULLNAME_IND it reads: Товары Контекстный
// фильтр по Наименованию: "чай".
std::string LargeKartCaption(const TLargeKartCaptionState& S) {
    std::string caption = S.BaseCaption;
    if (S.AnalogLabelId > 0) caption += " Список аналогов";
    // The filter text is joined to the search text with "И", so without a running search the
    // caption ends here and names no filter.
    if (!S.SearchActive) return caption;
    if (UpperCaseRus(S.SearchField) == "L.FULLNAME_IND")
        caption += " Контекстный фильтр по Наименованию";
    else if (!S.SearchColumnCaption.empty())
        caption += " Контекстный фильтр по полю " + S.SearchColumnCaption;
    else
        caption += " Контекстный фильтр";
    caption += ": \"" + S.SearchString + "\"";
    if (S.FilterActive) caption += " И Фильтр: " + S.FilterCaption;
    return caption;
}

std::string LargeKartDocCaption(const std::string& DocCaption, const std::string& SectionName,
                                const std::string& UserName) {
    return DocCaption + " Склад/ секция: " + SectionName + ". Пользователь: " + UserName;
}

// Gives the barcode field with the prefix "L.": a blank setting becomes L.BARCODE, "Code2" becomes
// "L.Code2", and "l.Code2" stays as written because the prefix is compared without regard to case.
std::string LargeKartBarCodeField(const Moves& Move) {
    const std::string field = Trim(Move.BarCodeFieldNameForSearch);
    if (field.empty()) return "L.BARCODE";
    if (UpperCaseRus(field.substr(0, std::min<size_t>(2, field.size()))) == "L.") return field;
    return "L." + field;
}

// ---- the card -----------------------------------------------------------------------------------

TfrmDocLargeKart::TfrmDocLargeKart(Component* owner) : Form(owner) {
    setName("frmDocLargeKart");
    setCaption("Пакетный ввод");
    setClientSize(1024, 700);
    setHelpContext(*this, 31);
    setWindowState(WindowState::Maximized);
    setKeyPreview(true);

    dxBar = add<ToolBar>("dxBar");
    dxBar->setAlign(Align::Top);
    dxBar->setShowCaptions(true);
    // Wide enough for the longest caption ("Искать в отфильтр.").
    dxBar->setButtonSize(120, 22);
    auto check = [this](const char* name, const char* text) {
        ToolButton* b = dxBar->addButton(name, text);
        b->setStyle(ToolButton::Style::Check);
        return b;
    };
    btnSearchInFiltr = check("btnSearchInFiltr", "Искать в отфильтр.");
    btnShowOnlyOstatki = check("btnShowOnlyOstatki", "Остатки");
    cmbTypeCena = dxBar->add<ComboBox>("cmbTypeCena");
    cmbTypeCena->setStyle(ComboBox::Style::DropDownList);
    cmbTypeCena->setHint("Вид цены");
    cmbTypeCena->setBounds(0, 0, 180, 21);
    cmbTypeCena->OnChange = [this](Component*) { cmbTypeCenaPropertiesEditValueChanged(); };
    btnAnalog = check("btnAnalog", "Аналоги");
    btnShowGroup = check("btnShowGroup", "Группа");
    btnDEFICIENCY = check("btnDEFICIENCY", "Дефицит");
    btnMoves = check("btnMoves", "Движение");
    btnImage = check("btnImage", "Изображение");
    lblSkidkaSpr = dxBar->add<Label>("lblSkidkaSpr");
    lblSkidkaSpr->setCaption("% скидки:");
    btnRunScript = dxBar->addButton("btnRunScript", "Выполнить");
    btnRunScript2 = dxBar->addButton("btnRunScript2", "Cкрипт 2");
    btnAssist = dxBar->addButton("btnAssist", "Помощь");
    btnTime = add<Label>("btnTime");
    btnTime->setAlign(Align::Top);
    btnTime->setAlignment(Alignment::Right);

    pnlItog = add<Panel>("pnlItog");
    pnlItog->setAlign(Align::Bottom);
    pnlItog->setBounds(0, 0, 1024, 24);
    pnlItog->setCaption("");
    pnlItog->OnDblClick = [this](Component*) { pnlItogDblClick(); };
    pnlBottom2 = add<Panel>("pnlBottom2");
    pnlBottom2->setAlign(Align::Bottom);
    pnlBottom2->setBounds(0, 0, 1024, 24);
    pnlBottom2->setCaption("");
    pnlKoltekScladIn = pnlBottom2->add<Panel>("pnlKoltekScladIn");
    pnlKoltekScladIn->setAlign(Align::Left);
    pnlKoltekScladIn->setBounds(0, 0, 300, 24);
    pnlKoltekScladIn->setCaption("");
    lblScladIn = pnlKoltekScladIn->add<Label>("lblScladIn");
    lblScladIn->setCaption("Остаток на складе получателе");
    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setBounds(0, 0, 1024, 48);
    pnlBottom->setCaption("");
    edtIncrementalSearch = pnlBottom->add<TqxIncrementalSearch>("edtIncrementalSearch");
    edtIncrementalSearch->setBounds(8, 4, 175, 21);
    lblSumma = pnlBottom->add<Label>("lblSumma");
    lblSumma->setBounds(200, 4, 120, 21);
    lblSumma_nac = pnlBottom->add<Label>("lblSumma_nac");
    lblSumma_nac->setBounds(330, 4, 100, 21);
    lblSumma_All = pnlBottom->add<Label>("lblSumma_All");
    lblSumma_All->setBounds(440, 4, 100, 21);
    lblSummaV = pnlBottom->add<Label>("lblSummaV");
    lblSummaV->setBounds(550, 4, 60, 21);
    lblRow = pnlBottom->add<Label>("lblRow");
    lblRow->setBounds(620, 4, 300, 21);
    lblRow->setAlignment(Alignment::Left);
    pnlLabel = add<Panel>("pnlLabel");
    pnlLabel->setAlign(Align::Bottom);
    pnlLabel->setBounds(0, 0, 1024, 85);
    pnlLabel->setCaption("");
    Splitter1 = add<Splitter>("Splitter1");
    Splitter1->setAlign(Align::Bottom);
    // A bar to drag, not a band of the window's height.
    Splitter1->setHeight(4);
    pnlGridLabel = add<Panel>("pnlGridLabel");
    pnlGridLabel->setAlign(Align::Client);
    pnlGridLabel->setCaption("");
    grdLAbel = pnlGridLabel->add<TqxDBGrid>("grdLAbel");
    grdLAbel->setAlign(Align::Client);
    grdLAbel->InitSetting();
    grdLAbel->setDataSource(&datLabel);
    grdLAbel->SetOnDblClick([this](Component*) { grdLabelDblClick(); });
    csInsertRecord1 = make<TqxInsertRecord>("csInsertRecord1");
    csInsertRecord1->Grid = grdLAbel;
    // A blank typed into the search line is part of the text, no mark.
    csInsertRecord1->SearchRunning = [this] {
        return searchEdit() && searchEdit()->TypingMode() && !Trim(edtIncrementalSearch->text()).empty();
    };
    grdLAbel->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // The card's own keys come first, and a handled key is set to 0 so that it goes no
        // further. Only what is left reaches the marking of rows; the other way round, Space or
        // Return could mark a row and enter a quantity at once.
        if (grdLabelKeyDown(Key, Shift)) Key = 0;
        else if (Key != 0) csInsertRecord1->GridKeyDown(Key, Shift);
    };
    ppp = make<PopupMenu>("ppp");
    itemKKM_PrintChekByPay = ppp->add("ККМ. Печать чека по видам оплаты");
    itemKKM_PrintChekByPay->setName("itemKKM_PrintChekByPay");
    itemKKM_PrintChekByPay->setVisible(false);
    // CompleteDocument is looked up at the click, not here: ShowLargeKart assigns it at each
    // opening, long after this menu is built, and it may be empty.
    itemSaveDoc = ppp->add("Завершить документ", 0, [this](Component*) {
        if (CompleteDocument) CompleteDocument();
    });
    itemSaveDoc->setName("itemSaveDoc");
    itemKol = ppp->add("Кол-во", vk::Return, [this](Component*) { itemKolClick(); });
    itemKol->setName("itemKol");
    itemKolForKKm = ppp->add("Ввод количества на последнюю введенную строку", vk::F8,
                             [this](Component*) { itemKolForKKmClick(); });
    itemKolForKKm->setName("itemKolForKKm");
    itemKolAll = ppp->add("Авто-списание количества", 0, [this](Component*) { itemKolAllClick(); });
    itemKolAll->setName("itemKolAll");
    grdLAbel->setPopupMenu(ppp);
    datLabel.setDataSet(&qLabel);

    TimerShowInfo = make<Timer>("TimerShowInfo");
    TimerShowInfo->setInterval(300);
    // Stays off until FormShow has opened the goods, and FormClose turns it off again before the
    // query is closed.
    TimerShowInfo->setEnabled(false);
    TimerShowTime = make<Timer>("TimerShowTime");
    TimerShowTime->setInterval(6000);
    TimerShowTime->OnTimer = [this](Component*) { btnTime->setCaption(FormatDateTime("hh:nn", TDateTime::now())); };
    // Runs the handler once by hand, so the clock has a text before the first interval has passed.
    TimerShowTime->fire();

    qLabel.SetDatabaseName(MainConnectionName);
    FormLayout = make<TFormLayout>("FormLayout");
    // MainShop may be null, so code that reads settings through Shop tests it first. Keep that
    // test in new code; without a shop the card falls back to plain defaults.
    Shop = MainShop;
    // The goods analogue view only where the catalogue keeps analogues; the
    // group view comes with the goods views of the card.
    btnShowGroup->setVisible(false);
    if (Shop) {
        btnAnalog->setVisible(Shop->UseLabelAnalog);
        // The movements of a goods item are shown where the user may see them.
        btnMoves->setVisible(Shop->MovesKartAllowed);
        // The cash desk's extended log follows the scanners too, and the
        // scanners treat codes that come while one is handled as it says.
        TDocFormDevices devices(Shop);
        if (Shop->KPM_WriteLogs) devices.SetScannerLogs(true, Shop->KPMLogFileName);
        if (Shop->KPM_LockBarCodeEvent > 0) devices.SetScannerLock(Shop->KPM_LockBarCodeEvent);
    }

    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction& Action) {
        // The flag is put back to true after each close. Code that wants to close without the
        // question about saving must therefore clear it before every such close, not just once.
        FormClose(closingFromWindow_, Action);
        closingFromWindow_ = true;
    };
    OnActivate = [this](Component*) { FormActivate(); };
    OnDeactivate = [this](Component*) { FormDeactivate(); };
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (FormKeyDown(Key, Shift)) Key = 0;
    };
    MakeSortCommands();
    MakeSearchCommands();
    MakeInfoCommands();
    MakeDockPanels();
    MakeDiscountCommands();
}

// The layout is saved first, while the grid still has its columns. Exceptions are caught because
// one leaving a destructor ends the program.
TfrmDocLargeKart::~TfrmDocLargeKart() {
    try {
        saveGridLayout();
    } catch (...) {
        // The card goes all the same; the layout stays as last stored.
        LogSwallowedError("TfrmDocLargeKart.FormDestroy");
    }
    // The grids hold pointers to datLabel and datDoc, which are members and in C++ are destroyed
    // before the base form. Cutting the links here keeps a grid from reaching a data source that
    // no longer exists.
    grdLAbel->setDataSource(nullptr);
    datLabel.setDataSet(nullptr);
    if (GridDocRow) GridDocRow->setDataSource(nullptr);
    datDoc.setDataSet(nullptr);
}

// Writes only for a kind of movement with UseRestrictKPM set; otherwise the call does nothing, so
// callers need no test of their own.
void TfrmDocLargeKart::kpmLog(const std::string& Text) const {
    if (Shop && DocMove.UseRestrictKPM) Shop->WriteKPMLog(Text);
}

// Copies the opening into members, runs the card and copies Totals, IdLabelToLocate and
// IsRowsChanged back into O. A card object may be opened many times, so a new setting must be
// assigned here at each opening, or it keeps its value from the document before. The result is
// that of showModal.
int TfrmDocLargeKart::ShowLargeKart(TLargeKartOpening& O) {
    DocMove = O.DocMove;
    DocOpers = O.DocOpers;
    DocShop = O.DocShop;
    IdSection = O.IdSection;
    GoodsRightsId = O.GoodsRightsId;
    BarCodeFieldName = O.BarCodeFieldName.empty() ? "L.BARCODE" : O.BarCodeFieldName;
    IdSectionIn = O.IdSectionIn;
    SectionInName = O.SectionInName;
    CategoryWhere = O.CategoryWhere;
    CategoryList = O.CategoryList;
    IsBack = O.IsBack;
    IsCalcMode = O.IsCalcMode;
    IsByCell = O.IsByCell;
    CellMoveInput = O.Opener == TLargeKartOpener::CellMovement;
    IdPartSectionFilter = O.IdPartSectionFilter;
    IdStellageFilter = O.IdStellageFilter;
    IdCellFilter = O.IdCellFilter;
    tblDoc = O.DocTable;
    DateDoc = O.DateDoc;
    Totals = O.Totals;
    CenaFieldName = O.CenaFieldName;
    PriceListField = O.PriceListField;
    GoodsAndPricesFromContract = O.GoodsAndPricesFromContract;
    DocFormVisible = O.DocFormVisible;
    ShowSumma = O.ShowSumma;
    LetDocChange = O.LetDocChange;
    KolEditedByRow = O.KolEditedByRow;
    SummaEditedByRow = O.SummaEditedByRow;
    IdDoc = O.IdDoc;
    IsNP = O.IsNP;
    GoodsFilter = O.GoodsFilter;
    CanDeleteRow = O.CanDeleteRow;
    DeletedRowIds = O.DeletedRowIds;
    GroupButtons1 = O.GroupButtons1;
    GroupButtons2 = O.GroupButtons2;
    // The group is not taken from the opener but reset, so a group chosen at an earlier opening
    // does not narrow this one.
    IdGroup = -1;
    CompleteDocument = O.CompleteDocument;
    PriceKindChanged = O.PriceKindChanged;
    NextDocument = O.NextDocument;
    EditRow = O.EditRow;
    TempUser = O.TempUser;
    OpenDrawer = O.OpenDrawer;
    // Reset before the card runs; otherwise changes made for an earlier document would be reported
    // to this opener.
    IsRowsChanged = false;
    // Must come before showModal, since FormShow takes the caption found then as BaseCaption and
    // builds the search and filter texts onto it.
    setCaption(O.Caption);
    IdCurrencyDoc = O.IdCurrencyDoc;
    CursDoc = O.CursDoc;
    KontrNPrice = O.KontrNPrice;
    WeightField = O.WeightField;
    VolumeField = O.VolumeField;
    DocHeader = O.DocHeader;
    DiscountNote = O.DiscountNote;
    CalcNDS = O.CalcNDS;
    CounterpartName = O.CounterpartName;
    ChooseClientDiscount = O.ChooseClientDiscount;
    DiscountChosen = O.DiscountChosen;
    HandDiscount = O.HandDiscount;
    int result = mr::Cancel;
    try {
        result = showModal();
    } catch (...) {
        // The totals are the document's whatever happened in the card.
        O.Totals = Totals;
        O.IdLabelToLocate = IdLabelToLocate;
        O.IsRowsChanged = IsRowsChanged;
        // The table and the header belong to the opener, while the card may live on for the next
        // document. The pointers are therefore dropped on this path as well as after a normal
        // close.
        tblDoc = nullptr;
        DocHeader = nullptr;
        throw;
    }
    O.Totals = Totals;
    O.IdLabelToLocate = IdLabelToLocate;
    O.IsRowsChanged = IsRowsChanged;
    tblDoc = nullptr;
    DocHeader = nullptr;
    return result;
}

// Fills the combo box and PriceKindCodes side by side, so that an index in one is the same index
// in the other. A change to the order or number of captions must be made in both.
void TfrmDocLargeKart::fillPriceKinds() {
    PriceKindCodes.clear();
    cmbTypeCena->setVisible(DocMove.LetSelectTypeCena);
    std::vector<std::string> names;
    if (Shop) {
        // Columns are counted from 1 to NPrice. Without a shop there are no names, and only the
        // kinds that are not price-list columns can be offered.
        const TPriceListSetting& prices = Shop->PriceSetting(DocMove.IdShop);
        for (int n = 1; n <= prices.NPrice; ++n) names.push_back(prices.GetPriceColumnName(n));
    }
    const std::vector<TLargeKartPriceKind> kinds = LargeKartPriceKinds(DocMove.ListTypeCenaForSelect, DocShop.KindCena, names);
    std::vector<std::string> captions;
    for (const TLargeKartPriceKind& k : kinds) {
        captions.push_back(k.Caption);
        PriceKindCodes.push_back(k.Code);
    }
    // Filling the list is not a choice of the user.
    auto change = std::move(cmbTypeCena->OnChange);
    cmbTypeCena->OnChange = nullptr;
    cmbTypeCena->setItems(captions);
    cmbTypeCena->setItemIndex(LargeKartPriceKindIndex(kinds, CenaFieldName));
    cmbTypeCena->OnChange = std::move(change);
}

// Prepares the card for the document set by ShowLargeKart, and the order matters. Field names and
// the price column come first, since sort fields, layout and statement are built from them. Then
// the goods are opened, and last the document table is hooked up and the panels arranged. It runs
// at each show, so state left by the previous document is reset here.
void TfrmDocLargeKart::FormShow() {
    btnRunScript->setVisible(DocMove.IdScriptInLargeKart >= 1);
    btnRunScript2->setVisible(DocMove.IdScriptInLargeKart2 >= 1);
    fillPriceKinds();
    BackFieldSuffix.clear();
    if (IsBack) {
        // For a return the suffix is BACK when UseBack is set, otherwise the one configured for
        // the kind; a blank one becomes BACK too. For other documents it stays empty.
        BackFieldSuffix = DocMove.UseBack ? "BACK" : Trim(DocMove.DoFieldNameSuffiks);
        if (BackFieldSuffix.empty()) BackFieldSuffix = "BACK";
    }
    lblSkidkaSpr->setCaption("");
    IdLastLabel = -1;
    KolUndoList.clear();
    // Kept as the starting value: CompleteQuickDocument puts it back after each attempt, so a list
    // of payments chosen for one document does not pass to the next.
    PayListOfMove = DocMove.KKM_PayList;
    if (IdMovesPayHotKeys != DocMove.Id) ChangeIdMoves();
    ShowKolTekScladIn = false;
    SearchActive = false;
    // Only "+" counts as incoming; any other type of movement gets the sign -1.
    MoveSign = DocMove.TypeMove == "+" ? 1 : -1;
    BaseCaption = caption();
    catalogue_.clear();
    Fields = LargeKartFieldNames(IsByCell, DocMove.TypeMove, DocMove.TypeKart);
    if (DocMove.TypeKart == 1 || DocMove.TypeKart == 2) CategoryWhere.clear();
    // TypeCena1 3 takes the numbered column, so NPriceCena1 2 gives "CenaPrice2". Values not
    // listed leave the name empty.
    switch (DocMove.TypeCena1) {
    case 0: Price1FieldName = "Cena_R"; break;
    case 1: Price1FieldName = "LastCena_P"; break;
    case 3: Price1FieldName = "CenaPrice" + std::to_string(DocMove.NPriceCena1); break;
    default: Price1FieldName.clear(); break;
    }
    btnShowOnlyOstatki->setVisible(DocMove.ShowKoltek >= 1);
    // The price shown beside the goods: the kind's price of the card, or the
    // chosen price-list column of the document.
    PriceColumn = DocMove.CenaInLargeKartField;
    // The document's own column replaces the configured one only if the configured field is itself
    // a price-list column. With LetSelectTypeCena, "CenaPrice1" and a chosen CENAPRICE3 the card
    // shows CENAPRICE3; a configured "Cena_R" stays whatever was chosen. The same rule is applied
    // again when the price kind changes, so alter both places together.
    if ((DocMove.TypeCena1 == 4 || DocMove.LetSelectTypeCena) &&
        UpperCaseRus(DocMove.CenaInLargeKartField).rfind("CENAPRICE", 0) == 0 && !CenaFieldName.empty())
        PriceColumn = CenaFieldName;
    PriceColumn = UpperCaseRus(Trim(PriceColumn));
    ShowPriceColumn = !PriceColumn.empty() && DocMove.Id > 0;
    lblSumma_nac->setVisible(DocMove.UseCena2);
    lblSumma_All->setVisible(DocMove.UseCena2);
    // The markup beside the last purchase price where the catalogue shows it.
    lblNac->setVisible(Shop && Shop->Service<TGoodsSettings>().LOOK_PRICE_NACENKA);
    PriceFormat = "0.00";
    PriceDigits = DocMove.CenaRound;
    // CenaRound 3 gives "0.000" and 0 gives "0"; without the discount price the two decimals set
    // above remain.
    if (DocMove.ShowCenaPriceWithDiscount) PriceFormat = DocMove.CenaRound > 0 ? "0." + std::string(size_t(DocMove.CenaRound), '0') : "0";
    if (!IsItogPanelDrawn) DrawItogPanel();
    RefreshSumma();
    // Both the setting and a receiving section are needed. Otherwise the section is cleared to 0,
    // which also hides the two panels below and is the value QueryState hands to the statement.
    if (!(DocMove.ShowKolScladIn && IdSectionIn > 0)) {
        IdSectionIn = 0;
        SectionInName.clear();
    } else {
        lblScladIn->setCaption("Остаток на складе <" + SectionInName + ">");
    }
    ShowKolTekScladIn = IdSectionIn >= 1;
    pnlKoltekScladIn->setVisible(ShowKolTekScladIn);
    pnlBottom2->setVisible(ShowKolTekScladIn);
    grdLAbel->FieldIDName = UpperCaseRus(Fields.FieldId);
    // Marks made under another key field would point to other records: an id from LabelByBatch is
    // not an id from Label. They are dropped before the new field is set, and survive when the key
    // is the same as before.
    if (UpperCaseRus(csInsertRecord1->FieldId()) != UpperCaseRus(Fields.FieldId)) {
        csInsertRecord1->UnmarkAll();
        csInsertRecord1->SetFieldId(Fields.FieldId);
    }
    // A cash desk working in the card alone (the document form hidden)
    // keeps the goods grid to its main columns where the enterprise asks.
    ShowOnlyMainColumns = !DocFormVisible && Shop && Shop->KPM_SHOWONLYMAINCOL;
    LookLabelFields();
    SetSortFields();
    SetQuickOrderKeys();
    loadGridLayout();
    // The remembered text is put into the search state before the first statement is built, so the
    // card opens already filtered. The edit shows the text as typed, while SearchString holds the
    // form converted for the search; if that comes out empty, no search is active.
    if (Shop && Shop->RememberLastSearchLabel) {
        const std::string last = Shop->GetLastLabelSearch();
        SearchString = GoodsSearchText(last, Shop->LikeSymbol.empty() ? std::string("%") : Shop->LikeSymbol);
        SearchActive = !SearchString.empty();
        edtIncrementalSearch->setText(last);
    }
    searchEdit()->SetLikeStartLength(NStartSearch);
    searchEdit()->SetLikeMinLength(NLocalSearch);
    // InitQuery already opens the query when it has changed anything. The call after it returns at
    // once on an open query and only makes sure that the goods are read.
    InitQuery(true);
    OpenLabelQuery();
    setActiveControl(grdLAbel);
    TimerShowInfo->setEnabled(true);
    InfoPanelsShow();
    DiscountShow();
    ShowDockPanels();
    datDoc.setDataSet(tblDoc);
    if (tblDoc) {
        // Every change of a row keeps the goods' quantities right.
        // The opener's own handlers run first and come back at closing.
        openerAfterPost_ = tblDoc->afterPost;
        openerAfterDelete_ = tblDoc->afterDelete;
        tblDoc->afterPost = [this](qx::db::DataSet& D) {
            // The opener's handler may itself change the data, so the map and the row grid are
            // refreshed after it and not before.
            if (openerAfterPost_) openerAfterPost_(D);
            RebuildDocRowMap();
            RefreshGridDocRow();
        };
        tblDoc->afterDelete = [this](qx::db::DataSet& D) {
            if (openerAfterDelete_) openerAfterDelete_(D);
            RebuildDocRowMap();
            RefreshGridDocRow();
        };
    }
    RebuildDocRowMap();
    ShowDocRowGrid();
    // The form's name serves as layout name only if none is set yet; this stands before
    // LoadItogPanelLayout so that a name is there when the panel layout is loaded.
    if (FormLayout->LayoutName().empty()) FormLayout->SetLayoutName(name());
    LoadItogPanelLayout();
    ArrangeBottomPanels();
    CheckUserRights();
    ShowGroupButtons();
    ShowDeskItems();
    RefreshFormCaption();
    // The catalogue's setting opens the fragment search with the card.
    if (Shop && Shop->ShopLabel && Shop->ShopLabel->AutoContextSearch) edtContextSearch->ShowSearch();
}

// Gives the grid the columns that fit the movement and, if user settings are in use, the user's
// own arrangement of them. Without such settings the columns are made anew at each show.
void TfrmDocLargeKart::loadGridLayout() {
    const std::string name = LargeKartLayoutName(IsByCell, DocMove, GoodsAndPricesFromContract);
    const int user = Shop && Shop->User ? Shop->User->UserId : 0;
    if (TqxDBGrid::UseGridSetting()) {
        // The same layout for the same user is left alone, so what the user has just arranged in
        // the grid is not overwritten by the stored state.
        if (name == LayoutName && user == IdUserLabelGrid) return;
        // The layout loaded before is kept for its own user first.
        saveGridLayout();
        // Name, user and grid owner change only after the save above, which still needs the old
        // ones; set earlier, the old columns would be stored under the new name.
        LayoutName = name;
        IdUserLabelGrid = user;
        grdLAbel->GridOwnerName = name;
        MakeGridColumns();
        grdLAbel->LoadUserSetting(user);
    } else {
        LayoutName = name;
        grdLAbel->GridOwnerName = name;
        MakeGridColumns();
    }
    // The name is the fallback for sorting and searching when the loaded layout brings neither;
    // QueryState reads the sort from the grid.
    if (grdLAbel->GetSortFieldName().empty()) grdLAbel->SetSortFieldName(Fields.FieldName);
    if (grdLAbel->SearchFieldName.empty()) grdLAbel->SearchFieldName = Fields.FieldName;
    grdLAbel->WidenColumnsToTitles();
}

// Stores the layout for the user who loaded it, which need not be the user working now. With no
// layout loaded yet the id or the name is still blank and nothing is written, so the first call
// from loadGridLayout does nothing.
void TfrmDocLargeKart::saveGridLayout() {
    if (!TqxDBGrid::UseGridSetting() || IdUserLabelGrid <= 0 || LayoutName.empty() || !Shop || !Shop->User) return;
    grdLAbel->SaveUserSetting(IdUserLabelGrid, Shop->User->GetUserProfileId(IdUserLabelGrid));
}

void TfrmDocLargeKart::SetSortFields() {
    grdLAbel->NoSortFields = LargeKartNoSortFields();
    std::vector<std::string> replaces = LargeKartSortReplaces(BarCodeFieldName, PriceColumn, GoodsAndPricesFromContract);
    // Replacements for batch fields are left out when those fields are not shown. QueryState
    // passes the same BatchFieldsShown to the statement, so sorting and statement agree on which
    // fields exist.
    for (const std::string& r : GoodsUserFieldSortReplaces(UserFields, Fields.LabelPrefix))
        if (BatchFieldsShown() || r.rfind("LABELBYBATCH_", 0) != 0) replaces.push_back(r);
    grdLAbel->SetSortFieldReplaces(replaces);
}

// Collects everything the goods statement depends on, so that BuildLargeKartStatement needs no
// access to the form. A new condition on the goods must be added here, or InitQuery will not
// notice that it changed. The result holds pointers to catalogue_ and UserFields and a function
// bound to this card, so it must not outlive the card.
TLargeKartQueryState TfrmDocLargeKart::QueryState() const {
    TLargeKartQueryState s;
    s.DatabaseName = qLabel.DatabaseName();
    s.Catalogue = &catalogue_;
    s.TypeKart = DocMove.TypeKart;
    s.IsByCell = IsByCell;
    s.TypeMove = DocMove.TypeMove;
    s.ShowKoltek = DocMove.ShowKoltek;
    s.IdMoves = DocMove.Id;
    s.IdShop = DocMove.IdShop;
    s.IdSection = IdSection;
    s.IdSectionIn = IdSectionIn;
    s.DateDoc = DateDoc;
    s.IdPartSectionFilter = IdPartSectionFilter;
    s.IdStellageFilter = IdStellageFilter;
    s.IdCellFilter = IdCellFilter;
    // Either side can forbid: the shop's rights or the kind of movement. Without a shop only the
    // movement counts.
    s.RedKolForbidden = (Shop && !Shop->RedKolAllowed) || DocMove.RedKolForbidden;
    s.IgnoreRedKol = DocMove.IgnoreRedKol;
    s.ShowZeroQuantity = DocMove.ShowZeroQuantity;
    s.ShowCloseLabel = DocMove.ShowCloseLabel;
    // A hidden button may still be down from an earlier opening, so visibility is tested too;
    // otherwise goods would be filtered by a switch the user cannot see.
    s.ShowOnlyOstatki = btnShowOnlyOstatki->visible() && btnShowOnlyOstatki->down();
    s.ShowKolInTempKart = DocMove.ShowKoltekWithTempKart;
    s.PriceColumn = PriceColumn;
    s.ShowPriceColumn = ShowPriceColumn;
    s.PriceProcedureName = DocMove.PriceProcedureName;
    s.Price1FieldName = DocMove.Price1FieldName;
    s.Price2FieldName = DocMove.Price2FieldName;
    s.BarCodeFieldName = BarCodeFieldName;
    if (Shop) {
        s.LikeSymbol = Shop->LikeSymbol;
        s.ExcludeIndexInOrder = Shop->ExcludeIndexInOrder;
        if (Shop->ShopLabel) {
            s.SeveralBarCodes = Shop->ShopLabel->SeveralBarCodes();
            s.LookCategory = Shop->ShopLabel->LookCategory;
        }
    }
    s.SearchActive = SearchActive;
    s.SearchString = SearchString;
    s.FilterActive = FilterActive;
    s.Filter = Filter;
    s.IdGroup = IdGroup;
    // A filter that is set wins over the movement's text even when it is empty. OpenLabelQuery
    // relies on this: it puts in an empty condition to get rid of a filter that failed, and the
    // movement's own text does not come back.
    if (GoodsFilter) {
        s.LabelFilterText = GoodsFilter->Text;
        s.LabelFilterParams = GoodsFilter->Params;
    } else {
        s.LabelFilterText = DocMove.LabelFilterText;
    }
    s.CategoryWhere = CategoryWhere;
    // The few-field sort has priority over the single sort field. The text is split at semicolons,
    // so "Label_Code; Label_FullName" gives two trimmed fields, and blank parts are skipped.
    const std::string few = grdLAbel->SortFieldNameFew();
    const std::string sort = !Trim(few).empty() ? few : grdLAbel->GetSortFieldName();
    for (std::string item : SplitText(sort, ';'))
        if (!Trim(item).empty()) s.SortFields.push_back(Trim(item));
    s.SortReplaces = grdLAbel->SortFieldReplaces;
    if (UserFieldsRead) s.UserFields = &UserFields;
    s.UseAutoSelectByBarCode = DocMove.UseAutoSelectByBarCode;
    // Without the shop's barcode object a fresh one with its default settings does the conversion.
    s.SearchCode = [this](const std::string& Code) {
        TcsBarCode own;
        TcsBarCode& codes = Shop && Shop->csBarCode ? *Shop->csBarCode : own;
        return codes.GetSearchCode(Code);
    };
    s.ContractGoods = DocMove.IsLabelFromContract || GoodsAndPricesFromContract;
    s.ContractPrices = GoodsAndPricesFromContract;
    s.IdContract = DocMove.IdContract;
    s.NameOnlyFragmentSearch = DocMove.UseRestrictKPM && Shop && DocumentSettingsOf(*Shop).SearchF7OnlyFullName && !DocFormVisible;
    s.BatchFields = BatchFieldsShown();
    return s;
}

// Rebuilds the statement and compares it with the one in use. It returns false and leaves the
// query alone when text and values are the same and the query is open; otherwise the query is
// closed, and opened again only with Reopen. Callers that pass false must open it themselves.
// Clearing statement_ beforehand forces the text to be set again.
bool TfrmDocLargeKart::InitQuery(bool Reopen) {
    const TLargeKartQueryState state = QueryState();
    const TLargeKartStatement st = BuildLargeKartStatement(state);
    // The search line filters fetched rows by the column it searches: the
    // first sort column, the name without a sort.
    {
        // Only the first sort field counts, without its direction: "Label_Code DESC" becomes
        // LABEL_CODE. The full name is swapped for LABEL_FULLNAME_IND, the field the search by
        // name uses.
        std::string like = state.SortFields.empty() ? "LABEL_FULLNAME_IND" : UpperCaseRus(state.SortFields.front());
        if (const size_t sp = like.find(' '); sp != std::string::npos) like = like.substr(0, sp);
        if (like == "LABEL_FULLNAME") like = "LABEL_FULLNAME_IND";
        searchEdit()->LikeFieldName = like;
        searchEdit()->LikeUpper = !(like == "LABEL_CODE" || like == "LABEL_BARCODE" || like == "LABEL_FULLNAME_IND");
    }
    // A repeated rebuild would bring the same warnings again; the set lets each text through only
    // the first time it is added.
    for (const std::string& w : st.Warnings)
        if (shownWarnings_.insert(w).second) ShowWarning(w);
    grdLAbel->SearchFieldName = st.SearchField;
    const bool textChanged = UpperCaseRus(st.Sql) != UpperCaseRus(statement_);
    if (!textChanged && st.Params == params_ && qLabel.active()) return false;
    // The same statement with other values is opened again, not prepared
    // again.
    qLabel.close();
    if (textChanged) {
        qLabel.SetSqlText(st.Sql);
        statement_ = st.Sql;
        ++StatementChanges;
    }
    // Must be set before opening, because qLabelBeforeOpen binds its values from here and not from
    // the statement just built.
    params_ = st.Params;
    if (Reopen) OpenLabelQuery();
    return true;
}

void TfrmDocLargeKart::qLabelBeforeOpen() {
    // A value whose name does not occur in the statement is passed over.
    for (const auto& [name, value] : params_)
        if (qx::db::Param* p = qLabel.ParamByName(name)) p->set(value);
}

// Makes up to three attempts: as things stand, then without the goods filter if there is one, then
// with the connection checked and the user's grid layout cleared. The first two failures are
// logged; the last open stands outside any try, so its exception reaches the caller.
void TfrmDocLargeKart::OpenLabelQuery() {
    // The values are bound and the texts attached by the query's own open
    // events, also when the grid reopens it for a sort.
    if (qLabel.active()) return;
    try {
        qLabel.open();
        return;
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("TfrmDocLargeKart.OpenLabelQuery: ") + e.what());
    }
    // A kind's goods filter that does not make a valid statement is left
    // out, and the user is told.
    if (GoodsFilter && !Trim(GoodsFilter->Text).empty()) {
        ShowWarning("Фильтр товаров вида движения не принят: " + GoodsFilter->Text);
        GoodsFilter = TSqlCondition{};
        // Clearing the text makes InitQuery set the statement anew. It is called with false
        // because true would come back into this method.
        statement_.clear();
        InitQuery(false);
        try {
            qLabel.open();
            return;
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("TfrmDocLargeKart.OpenLabelQuery: ") + e.what());
        }
    }
    // A broken connection or a broken layout of the user: once more after
    // both are set right; a second failure goes to the opener.
    if (Shop) Shop->CheckConnection();
    const int user = Shop && Shop->User ? Shop->User->UserId : 0;
    if (grdLAbel->ClearUserSetting(user, true)) grdLAbel->LoadUserSetting(user);
    // The sort fields are read from the grid, whose settings may just have been reset, so the
    // statement is built again before the last attempt.
    statement_.clear();
    InitQuery(false);
    qLabel.open();
}

// Does nothing when the goods are already open in this order. Both sort fields of the grid are
// set, because QueryState prefers the few-field one and would otherwise go on using the old order.
void TfrmDocLargeKart::SortBy(const std::string& Field) {
    if (UpperCaseRus(grdLAbel->SortFieldNameFew()) == UpperCaseRus(Field) && qLabel.active()) return;
    grdLAbel->SetSortFieldName(Field);
    grdLAbel->SetSortFieldNameFew(Field);
    InitQuery(false);
    OpenLabelQuery();
    RefreshFormCaption();
}

// Reads the goods again and returns to the goods item that was current. The id is taken before
// closing, as a closed query gives 0. The search goes by goods and not by row key, so among
// several batches of one item it need not find the same row.
void TfrmDocLargeKart::RefreshLabels() {
    const int keep = CurrentIdLabel();
    qLabel.close();
    OpenLabelQuery();
    if (keep > 0) qLabel.locate(Fields.FieldIdLabel, qx::db::Value(keep));
}

// Returns 0 for a closed or empty list and for a null id, so callers test for a value above 0.
int TfrmDocLargeKart::CurrentIdLabel() const {
    if (!qLabel.active() || qLabel.isEmpty()) return 0;
    const qx::db::Field* f = qLabel.findField(Fields.FieldIdLabel);
    return f && !f->isNull() ? f->asInteger() : 0;
}

void TfrmDocLargeKart::RefreshFormCaption() {
    TLargeKartCaptionState s;
    s.BaseCaption = BaseCaption;
    s.AnalogLabelId = AnalogLabelId;
    s.SearchActive = SearchActive;
    s.SearchString = SearchString;
    s.SearchField = grdLAbel->SearchFieldName;
    if (SearchActive) {
        // The search field carries the statement's prefix, the grid columns carry the card's: with
        // the prefix LABEL_, "L.BARCODE" becomes "LABEL_BARCODE". The converted name is tried
        // first, then the original, then the sort field, and the first one that has a column gives
        // its title.
        std::string field = grdLAbel->SearchFieldName;
        if (UpperCaseRus(field.substr(0, std::min<size_t>(2, field.size()))) == "L.")
            field = Fields.FieldPrefix + field.substr(2);
        for (const std::string& name : {field, grdLAbel->SearchFieldName, grdLAbel->GetSortFieldName()})
            if (GridColumn* c = grdLAbel->ColumnByField(name)) {
                s.SearchColumnCaption = c->title();
                break;
            }
    }
    s.FilterActive = FilterActive;
    s.FilterCaption = FilterCaption;
    const std::string text = LargeKartCaption(s);
    if (text != caption()) setCaption(text);
}

// Takes a scan from code to goods to quantity. Discount cards and codes without a search form end
// it early, goods not found are reported, and with one item settled the row card opens or the
// quantity is added directly, as UseAutoSelectByBarCode says.
void TfrmDocLargeKart::BarCodeEvent(std::string& BarCode) {
    TDocFormDevices devices(Shop);
    // Every scan is logged, a discount card's code masked; such a code adds
    // no goods.
    devices.LogScannedCode("TfrmDocLargeKart.BarCodeEvent", BarCode);
    if (devices.IsDiscountCardCode(BarCode)) return;
    TcsBarCode own;
    TcsBarCode& codes = Shop && Shop->csBarCode ? *Shop->csBarCode : own;
    const std::string search = codes.GetSearchCode(BarCode);
    if (search.empty()) return;
    // GetSearchCode gives the code to look up, while Parse fills IsWeightCode and Weight. The
    // weight is copied at once, and 0 stands for a code without weight.
    codes.Parse(BarCode);
    const double weight = codes.IsWeightCode ? codes.Weight : 0;
    // The goods of the code (a weight code by its item part).
    std::vector<int> found;
    TcsQuery q;
    // DISTINCT makes goods that hold the same code more than once count as one, so more than one
    // result really means different goods. The second statement reads the single code kept with
    // the goods and leaves out those with a negative status.
    q.SetDatabaseName(qLabel.DatabaseName());
    q.SetSqlText(Shop && Shop->ShopLabel && Shop->ShopLabel->SeveralBarCodes()
                     ? "SELECT DISTINCT IdLabel FROM LabelBarCode WHERE BarCode = :Code"
                     : "SELECT Id AS IdLabel FROM Label WHERE BarCode = :Code AND Status >= 0");
    q.ParamByName("Code")->set(search);
    q.open();
    for (; !q.eof(); q.next()) found.push_back(q["IdLabel"].asInteger());
    if (found.empty()) {
        kpmLog("TfrmDocLargeKart.BarCodeEvent;Товар не найден " + search);
        ShowBarCodeNotFound();
        return;
    }
    if (found.size() > 1 && DocMove.UseRestrictKPM && Shop && DocumentSettingsOf(*Shop).KPM_StopInSomeLabel) {
        // Several goods share the code: the cashier chooses; nothing is added.
        struct Signal {
            TqxDBGrid* Grid;
            // The colour is changed for as long as the object lives; its destructor sets it back
            // when the block is left, also if the warning throws.
            explicit Signal(TqxDBGrid* G) : Grid(G) { Grid->SetBackgroundColor(0xFF0000); }
            ~Signal() { Grid->SetBackgroundColor(0xFFFFFF); }
        } signal(grdLAbel);
        ShowWarning("Найдено несколько товаров с указанным штрих-кодом. Выберите нужный");
        LastScanStopped = true;
        return;
    }
    LastScanStopped = false;
    // From here the first item found is used, also when several share the code and stopping is not
    // asked for. If it is not in the list as currently filtered, the scan ends without adding a
    // row.
    if (!qLabel.active() || !qLabel.locate(Fields.FieldIdLabel, qx::db::Value(found.front()))) return;
    if (DocMove.UseAutoSelectByBarCode <= 0) {
        // The quantity is typed in the row card; a weight code proposes its
        // weight for a new row.
        KolDefault = weight;
        try {
            itemKolClick();
        } catch (...) {
            // The proposed weight is cleared on both ways out; left standing, it would be proposed
            // for the next row entered by hand.
            KolDefault = 0;
            throw;
        }
        KolDefault = 0;
        return;
    }
    // A weight from the code comes first, then the movement's default, then 1. A code weighing
    // 0.35 adds 0.35; without weight and with a default of 0 it adds 1.
    double kol = weight > 0 ? weight : DocMove.DefaultKol.toDouble();
    if (!(kol > 0)) kol = 1;
    Plus_1(true, kol);
}

void TfrmDocLargeKart::FormActivate() {
    kpmLog("TfrmDocLargeKart.FormActivate;Включена обработка события сканера");
}

void TfrmDocLargeKart::FormDeactivate() {
    kpmLog("TfrmDocLargeKart.FormDeactivate;Отключена обработка события сканера");
}

// Logs each modifier held on a line of its own, so Ctrl+Shift gives two lines. Only plain Escape
// is handled; its close() runs FormClose, which may still refuse.
bool TfrmDocLargeKart::FormKeyDown(KeyCode Key, ShiftState Shift) {
    const std::string key = "TfrmDocLargeKart.FormKeyDown;key =" + std::to_string(Key);
    const ShiftState held = shift::keys(Shift);
    if (!held) kpmLog(key + "(Word),Shift = [] ");
    if (held & shift::Alt) kpmLog(key + "(Word),Shift = ssAlt ");
    if (held & shift::Ctrl) kpmLog(key + "(Word),Shift = ssCtrl ");
    if (held & shift::Shift) kpmLog(key + "(Word),Shift = ssShift ");
    if (Key == vk::Escape && !held) {
        close();
        return true;
    }
    return false;
}

// Works in three stages: the question, storing what is to be remembered, and releasing the data. A
// refusal returns with CloseAction::None before anything is stored or unhooked, so the card stays
// fully usable; new clean-up work belongs after that point.
void TfrmDocLargeKart::FormClose(bool FromWindow, CloseAction& Action) {
    kpmLog("TfrmDocLargeKart.FormClose");
    TLargeKartCloseCase c;
    c.FromWindow = FromWindow;
    c.UseQuickInterface = Shop && Shop->UseQuickInterface;
    c.TotalCountRow = Totals.TotalCountRow;
    c.DocFormVisible = DocFormVisible;
    if (LargeKartAsksOnClose(c)) {
        const int answer = AnyDialog("Сохранение документа", "Сохранить изменения в документе ?",
                                     "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)");
        // Answers count the buttons from 1 in the order of the text. Anything other than 1 or 2 is
        // taken as Cancel and keeps the card open.
        const TLargeKartCloseAnswer a = answer == 1   ? TLargeKartCloseAnswer::Yes
                                        : answer == 2 ? TLargeKartCloseAnswer::No
                                                      : TLargeKartCloseAnswer::Cancel;
        // Asked of the table itself, whereas the question above goes by the row count in Totals. A
        // missing or closed table counts as having no rows.
        const bool hasRows = tblDoc && tblDoc->active() && tblDoc->recordCount() > 0;
        const TLargeKartCloseAfter after = LargeKartCloseAfterAnswer(
            a, CompleteDocument, DocMove.UseRestrictKPM && Shop && DocumentSettingsOf(*Shop).RestrictNotEmptyExit, hasRows);
        if (!after.Warning.empty()) ShowWarning(after.Warning);
        if (!after.Close) {
            Action = CloseAction::None;
            return;
        }
    }
    try {
        TimerShowInfo->setEnabled(false);
        if (Shop && Shop->RememberLastSearchLabel && !Trim(edtIncrementalSearch->text()).empty())
            Shop->SetLastLabelSearch(edtIncrementalSearch->text());
        // Must be read while the goods query is still open, for CurrentIdLabel returns 0 once it
        // is closed; ShowLargeKart hands the value to the opener.
        IdLabelToLocate = CurrentIdLabel();
        saveGridLayout();
        SaveItogPanelLayout();
        SaveDockPanels();
        DiscountClose();
    } catch (...) {
        // What is stored at closing never keeps the card open.
        LogSwallowedError("TfrmDocLargeKart.FormClose");
    }
    // Both lists follow their data again, the document form's grid too.
    setGoodsStill(false);
    setDocRowsStill(false);
    RestoreDocFieldTexts();
    qLabel.close();
    if (tblDoc) {
        // The table outlives this run of the card. Its own handlers go back, so that a later
        // change of a row does not call into a closed card.
        tblDoc->afterPost = std::move(openerAfterPost_);
        tblDoc->afterDelete = std::move(openerAfterDelete_);
    }
    // A std::function that has been moved from is left in an unspecified state, so both are
    // emptied explicitly.
    openerAfterPost_ = openerAfterDelete_ = nullptr;
    datDoc.setDataSet(nullptr);
    // The form is hidden and not freed, as ShowLargeKart still reads its members after showModal
    // returns and a shared card is used again.
    Action = CloseAction::Hide;
}

// ---- the program-wide card ----------------------------------------------------------------------

namespace {

// The holder is created at the first call. It may be empty, so each user tests the pointer it
// gives.
Watch<TfrmDocLargeKart>& sharedCard() {
    static Watch<TfrmDocLargeKart> card;
    return card;
}

} // namespace

// A card that exists but is hidden counts as not shown and gives null.
TfrmDocLargeKart* ShownSharedLargeKart() {
    TfrmDocLargeKart* card = sharedCard().get();
    return card && card->visible() ? card : nullptr;
}

// Returns the existing card, or makes one if there is none. With a hidden card for section 3, a
// request for section 5 frees it and makes a new one. If that card is visible it is returned
// although its section differs, because it is in use and cannot be freed.
TfrmDocLargeKart* SharedLargeKart(int IdSection) {
    TfrmDocLargeKart* card = sharedCard().get();
    // A card is made for one section; another section gets a fresh one.
    if (card && card->IdSection != IdSection && !card->visible()) {
        FreeSharedLargeKart();
        card = nullptr;
    }
    if (!card) {
        card = app().createForm<TfrmDocLargeKart>("frmDocLargeKart");
        // Set at once and not left to ShowLargeKart, so that a second request for the same section
        // before the first opening finds this card matching.
        card->IdSection = IdSection;
        sharedCard() = card;
    }
    return card;
}

void FreeSharedLargeKart() {
    TfrmDocLargeKart* card = sharedCard().get();
    // Emptied before the card is freed, so code that runs during the freeing finds no shared card.
    sharedCard() = nullptr;
    if (card) card->free();
}

bool TfrmDocLargeKart::dialogKey(KeyCode Key, ShiftState Shift) {
    // Tab in the goods grid belongs to the card, not to the focus order.
    if (Key == vk::Tab && !shift::keys(Shift) && activeControl() == grdLAbel) return grdLabelKeyDown(Key, Shift);
    return Form::dialogKey(Key, Shift);
}

// Returns true for a key it has used up, which the caller then sets to 0. The order of the tests
// decides: moving between cells takes Return and Space before anything else, a return document
// takes Return next, and the general rules follow. A new key must be placed with these modes in
// mind.
bool TfrmDocLargeKart::grdLabelKeyDown(KeyCode Key, ShiftState Shift) {
    const ShiftState held = shift::keys(Shift);
    const std::string line = "TfrmDocLargeKart.grdLabelKeyDown;key =" + std::to_string(Key);
    if (!held) kpmLog(line + "(Word),Shift = [] ");
    if (held & shift::Alt) kpmLog(line + "(Word),Shift = ssAlt ");
    if (held & shift::Ctrl) kpmLog(line + "(Word),Shift = ssCtrl ");
    if (held & shift::Shift) kpmLog(line + "(Word),Shift = ssShift ");
    if (CellMoveInput && !held && (Key == vk::Return || Key == vk::Space)) {
        CellMoveRow();
        return true;
    }
    if (IsBack && !held && Key == vk::Return) {
        itemKolBackClick();
        return true;
    }
    // Moving in the grid ends the typing into the search line.
    if (!held && (Key == vk::Up || Key == vk::Down || Key == vk::Prior || Key == vk::Next)) {
        // The result is false, so the grid still gets the key and moves the row.
        searchEdit()->EndSearch();
        return false;
    }
    if (Key == vk::Space && !held) {
        // Space is left to others in a return document and while a search text is being typed,
        // where it belongs to the text. The next test leaves it alone unless the setting for it is
        // on, and also in calculation mode and by cells.
        if (IsBack || (searchEdit()->TypingMode() && !Trim(edtIncrementalSearch->text()).empty())) return false;
        if (!Shop || !DocumentSettingsOf(*Shop).MakeKolOnSpace || IsCalcMode || IsByCell) return false;
        itemAutoKolSpaceClick();
        return true;
    }
    if (Key == vk::Tab && !held) {
        // Tab leads on to the document's rows if their grid is shown. Otherwise there is nowhere
        // to go and the card closes, with the same checks as any other close.
        if (GridDocRow && GridDocRow->visible()) setActiveControl(GridDocRow);
        else close();
        return true;
    }
    // Only Alt is excluded, so F10 together with Ctrl or Shift completes the document as well.
    if (Key == vk::F10 && !(held & shift::Alt)) {
        CompleteQuickDocument();
        return true;
    }
    return false;
}

// Completes the document from the card and returns whether that succeeded. Outside the quick
// interface it does nothing, and a document without rows brings a warning.
bool TfrmDocLargeKart::CompleteQuickDocument() {
    bool completed = false;
    if (!Shop || !Shop->UseQuickInterface) {
        // Not a quick-input document: nothing to complete here.
    } else if (Totals.TotalCountRow <= 0) {
        ShowWarning("В документе отсутствует товар");
    } else {
        try {
            completed = CompleteDocument && CompleteDocument();
        } catch (...) {
            // The payment list goes back to the one taken at opening here too, before the
            // exception goes on; otherwise a failed attempt would leave its choice behind for the
            // next one.
            DocMove.KKM_PayList = PayListOfMove;
            DocMove.PayListChosen = false;
            throw;
        }
    }
    DocMove.KKM_PayList = PayListOfMove;
    DocMove.PayListChosen = false;
    // Comes after the payment list is restored, so the next document starts with the movement's
    // own list.
    if (completed) StartNextDocument();
    return completed;
}

// Asks the opener to accept another price kind and then redraws the prices. Without a callback or
// a selected entry nothing happens.
void TfrmDocLargeKart::cmbTypeCenaPropertiesEditValueChanged() {
    if (!PriceKindChanged || cmbTypeCena->itemIndex() < 0) return;
    std::string field = CenaFieldName;
    // The callback works on copies, so a refusal leaves the card's totals and price field as they
    // were.
    TLargeKartTotals totals = Totals;
    if (!PriceKindChanged(cmbTypeCena->itemIndex(), field, totals)) return;
    Totals = totals;
    CenaFieldName = field;
    PriceColumn = DocMove.CenaInLargeKartField;
    if ((DocMove.TypeCena1 == 4 || DocMove.LetSelectTypeCena) &&
        UpperCaseRus(DocMove.CenaInLargeKartField).rfind("CENAPRICE", 0) == 0 && !CenaFieldName.empty())
        PriceColumn = CenaFieldName;
    PriceColumn = UpperCaseRus(Trim(PriceColumn));
    PriceFormat = "0.00";
    PriceDigits = DocMove.CenaRound;
    auto decimals = [](int N) { return N > 0 ? "0." + std::string(size_t(N), '0') : std::string("0"); };
    if (DocMove.ShowCenaPriceWithDiscount) {
        PriceFormat = decimals(DocMove.CenaRound);
    } else if (PriceColumn.rfind("CENAPRICE", 0) == 0 && Shop) {
        // Reads the number that follows the nine letters of CENAPRICE: "CENAPRICE12" gives 12. The
        // cap at 1000 keeps a long run of digits from overflowing, and without digits n stays 0
        // and the format keeps two decimals.
        int n = 0;
        for (size_t i = 9; i < PriceColumn.size() && std::isdigit(static_cast<unsigned char>(PriceColumn[i])); ++i)
            n = std::min(n * 10 + (PriceColumn[i] - '0'), 1000);
        if (n > 0) PriceFormat = decimals(Shop->PriceSetting(DocMove.IdShop).GetPriceColumnRound(n));
    }
    RefreshSumma();
    // The goods with the new price column (read once more after a lost
    // connection).
    statement_.clear();
    InitQuery(false);
    RefreshLabels();
}
