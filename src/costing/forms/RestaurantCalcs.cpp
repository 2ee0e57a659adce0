#include "costing/forms/RestaurantCalcs.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "core/report/PreviewGrid.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "platform/value/DateTime.h"
#include "platform/value/FieldText.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/SqlText.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTablePacket.h"
#include "references/AnyTablePanelCode.h"
#include "references/AnyTableRecords.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/grids/GridSortMenu.h"
#include "ui/grids/csDbNavigator.h"
#include "users/User.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <set>
#include <utility>

using namespace qx::ui;
using qx::db::Value;

namespace {

constexpr const char* kSettingsSection = "КАЛЬКУЛЯЦИИ";
// The weight chain's columns: editing one derives the others.
constexpr const char* kWeightColumns[] = {"BRUTTO", "PERCENTLOSSES", "CLEARWEIGHT", "PERCENTCOOKING", "NETTO"};

// The nutrient edits as the values bar shows them: caption and column.
struct NutrientEdit {
    const char* Caption;
    const char* Column;
};
constexpr NutrientEdit kNutrientEdits[] = {
    {"Белки:", "PROTEINS"},    {"Жиры:", "FATS"},           {"Углеводы:", "CARBOHYDRATES"}, {"Калории:", "CALORIES"},
    {"В1, мг:", "VITAMINB1"},  {"C мг:", "VITAMINC"},       {"А, мкг:", "VITAMINA"},        {"Е, мкг", "VITAMINE"},
    {"Фосфор мг:", "MFO"},     {"Кальций мг:", "MCA"},      {"Магний мг:", "MMA"},          {"Железо мг:", "MFE"}};

int nutrientIndex(std::string_view Column) {
    const auto& n = TRestaurantCalcModel::NutrientNames;
    return int(std::find(n.begin(), n.end(), Column) - n.begin());
}

double numberOf(const Value& V) { return V.isEmpty() ? 0.0 : V.asDouble(); }
std::string textOf(const Value& V) { return V.isEmpty() ? std::string() : Trim(V.asString()); }

TDateTime today() { return TDateTime::now().datePart(); }

DateTimeEdit::Moment momentOf(TDateTime Date) { return DateTimeEdit::Moment(Date.days()); }

// Keeps the card's own writes to the rows from being taken for the user's.
class Guard {
public:
    explicit Guard(bool& Flag) : flag_(Flag), was_(Flag) { flag_ = true; }
    ~Guard() { flag_ = was_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    bool& flag_;
    bool was_;
};

// The statement on the main connection, inside its global transaction when
// one is open.
int execute(const std::string& Sql, const std::vector<std::pair<std::string, Value>>& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

} // namespace

// The navigator's insert, delete and edit stay locked in view mode, whatever
// the dataset's state says.
class TfrmRestaurantCalcs::NavLock : public qx::db::DataLink {
public:
    explicit NavLock(TfrmRestaurantCalcs& Card) : card_(Card) {}
    void activeChanged() override { card_.applyLocks(); }
    void dataSetChanged() override { card_.applyLocks(); }
    void dataSetScrolled(int) override { card_.applyLocks(); }
    void editingChanged() override { card_.applyLocks(); }

private:
    TfrmRestaurantCalcs& card_;
};

const char* TfrmRestaurantCalcs::PortionMessage(bool IsProduct, int Index) {
    if (IsProduct)
        return Index == 1 ? "Для этого ПФ или ГП калькуляция вводится на 1000 гр./мл."
                          : "Для этого ПФ или ГП калькуляция вводится на 1 шт.";
    return Index == 1 ? "Для этого блюда калькуляция вводится на 1000 гр./мл., цена в меню за порцию"
                      : "Для этого блюда калькуляция вводится на 1 шт., цена в меню за шт.";
}

TfrmRestaurantCalcs::TfrmRestaurantCalcs(Component* owner, bool IsProduct, int IdShop)
    : TFormKart(owner), Model(IsProduct ? 1 : 0, IdShop), idShop_(IdShop) {
    setName("frmRestaurantCalcs");
    setCaption("Калькуляция");
    setClientSize(1000, 640);
    setPosition(FormPosition::ScreenCenter);
    dsCalc.setDataSet(&Model.dsCalc);
    dsCalcDetail.setDataSet(&Model.dsCalcDetail);

    // ---- item bar
    lblItem = add<Label>("lblItem");
    lblItem->setCaption("Блюдо:");
    lblItem->setBounds(8, 10, 70, 18);
    pcPrice = add<TShopAnyTableSprPanelCode>("pcPrice");
    pcPrice->DatabaseName = MainConnectionName;
    pcPrice->setBounds(80, 6, 420, 24);
    pnlLabel = add<TShopLabelPanelCode>("pnlLabel");
    pnlLabel->DatabaseName = MainConnectionName;
    pnlLabel->setBounds(80, 6, 420, 24);
    pnlLabel->setVisible(false);
    btnCopy = add<Button>("btnCopy");
    btnCopy->setCaption("Создать копию калькуляции");
    btnCopy->setBounds(510, 6, 200, 24);
    btnCopy->OnClick = [this](Component*) { CopyCalc(); };
    gbPortion = add<GroupBox>("gbPortion");
    gbPortion->setCaption("Порция:");
    gbPortion->setBounds(8, 34, 500, 66);
    lblPortion = gbPortion->add<Label>("lblPortion");
    lblPortion->setBounds(8, 18, 100, 18);
    rgPortion = gbPortion->add<RadioGroup>("rgPortion");
    rgPortion->setBounds(110, 12, 384, 50);
    rgPortion->setItems({PortionMessage(IsProduct, 0), PortionMessage(IsProduct, 1)});
    rgPortion->setEnabled(false);
    lblDevision = add<Label>("lblDevision");
    lblDevision->setCaption("Подразделение");
    lblDevision->setBounds(520, 40, 100, 18);
    pcDevision = add<TShopAnyTableSprPanelCode>("pcDevision");
    pcDevision->DatabaseName = MainConnectionName;
    pcDevision->setBounds(620, 36, 370, 24);
    lblKindMenu = add<Label>("lblKindMenu");
    lblKindMenu->setCaption("Вид:");
    lblKindMenu->setBounds(520, 70, 40, 18);
    cbKindMenu = add<ComboBox>("cbKindMenu");
    cbKindMenu->setStyle(ComboBox::Style::DropDownList);
    cbKindMenu->setItems({"Плановая", "Корректировка"});
    cbKindMenu->setItemIndex(0);
    cbKindMenu->setBounds(560, 66, 140, 24);
    lblCycle = add<Label>("lblCycle");
    lblCycle->setCaption("Номер цикла");
    lblCycle->setBounds(710, 70, 90, 18);
    seCycle = add<SpinEdit>("seCycle");
    seCycle->setBounds(800, 66, 70, 24);
    btnWritePrice = add<Button>("btnWritePrice");
    btnWritePrice->setCaption("Изменить цену в меню");
    btnWritePrice->setBounds(720, 6, 270, 24);
    btnWritePrice->OnClick = [this](Component*) { WriteBackPrice(); };

    // ---- values bar
    pnlNutrients = add<GroupBox>("pnlNutrients");
    pnlNutrients->setCaption("Состав на 100 гр./мл. или на 1 шт.");
    pnlNutrients->setBounds(8, 104, 560, 110);
    edNutrients.assign(TRestaurantCalcModel::NutrientNames.size(), nullptr);
    int i = 0;
    for (const NutrientEdit& n : kNutrientEdits) {
        const int col = i % 4, row = i / 4;
        auto* l = pnlNutrients->add<Label>(std::string("lbl") + n.Column);
        l->setCaption(n.Caption);
        l->setBounds(8 + col * 135, 20 + row * 26, 70, 18);
        auto* e = pnlNutrients->add<NumberEdit>(std::string("ed") + n.Column);
        e->setDecimalPlaces(3);
        e->setBounds(78 + col * 135, 16 + row * 26, 60, 22);
        edNutrients[size_t(nutrientIndex(n.Column))] = e;
        ++i;
    }
    btnSaveNutrients = add<Button>("btnSaveNutrients");
    btnSaveNutrients->setCaption("Сохранить в карточку ТМЦ");
    btnSaveNutrients->setBounds(8, 218, 200, 24);
    btnSaveNutrients->OnClick = [this](Component*) { SaveNutrientsToItem(); };
    btnCalcNutrients = add<Button>("btnCalcNutrients");
    btnCalcNutrients->setCaption("Рассчитать по ингредиентам");
    btnCalcNutrients->setBounds(216, 218, 200, 24);
    btnCalcNutrients->OnClick = [this](Component*) { CalcNutrients(); };
    pnlPrice = add<GroupBox>("pnlPrice");
    pnlPrice->setBounds(576, 104, 200, 138);
    auto priceRow = [this](const char* Name, const char* Caption, int Row, int Decimals) {
        auto* l = pnlPrice->add<Label>(std::string("lbl") + Name);
        l->setCaption(Caption);
        l->setBounds(8, 12 + Row * 30, 110, 18);
        auto* e = pnlPrice->add<NumberEdit>(std::string("ed") + Name);
        e->setDecimalPlaces(Decimals);
        e->setBounds(120, 8 + Row * 30, 72, 22);
        return std::make_pair(l, e);
    };
    std::tie(lblMenuPrice, edMenuPrice) = priceRow("MenuPrice", "Цена в меню:", 0, 2);
    edSebest = priceRow("Sebest", "Оценочная стоимость:", 1, 2).second;
    edSebest->setReadOnly(true);
    std::tie(lblMarginSum, edMarginSum) = priceRow("MarginSum", "Наценка руб.:", 2, 2);
    std::tie(lblMarginPercent, edMarginPercent) = priceRow("MarginPercent", "Наценка %:", 3, 2);
    edMarginSum->setReadOnly(true);
    edMarginPercent->setReadOnly(true);
    edMenuPrice->OnChange = [this](Component*) {
        Model.SetMenuPrice(Currency::fromDouble(edMenuPrice->valueOr0()));
        showTotals();
    };
    auto* pnlOutput = add<GroupBox>("pnlOutput");
    pnlOutput->setBounds(784, 104, 206, 138);
    auto* l = pnlOutput->add<Label>("lblOutputByRows");
    l->setCaption("Выход (по ингредиентам):");
    l->setBounds(8, 12, 140, 18);
    edOutputByRows = pnlOutput->add<NumberEdit>("edOutputByRows");
    edOutputByRows->setDecimalPlaces(1);
    edOutputByRows->setReadOnly(true);
    edOutputByRows->setBounds(140, 8, 60, 22);
    lblOutCome = pnlOutput->add<Label>("lblOutCome");
    lblOutCome->setCaption("Выход:");
    lblOutCome->setBounds(8, 42, 60, 18);
    edOutCome = pnlOutput->add<NumberEdit>("edOutCome");
    edOutCome->setDecimalPlaces(3);
    edOutCome->setBounds(70, 38, 70, 22);
    lblOutComeUnit = pnlOutput->add<Label>("lblOutComeUnit");
    lblOutComeUnit->setCaption("кг./л.");
    lblOutComeUnit->setBounds(146, 42, 50, 18);
    l = pnlOutput->add<Label>("lblDateBegin");
    l->setCaption("Действует с:");
    l->setBounds(8, 72, 80, 18);
    edDateBegin = pnlOutput->add<DateTimeEdit>("edDateBegin");
    edDateBegin->setBounds(90, 68, 110, 22);

    // ---- pages
    pages = add<PageControl>("pages");
    pages->setBounds(8, 248, 984, 346);
    tsCalc = pages->addPage("tsCalc", "Калькуляция");
    tsDescription = pages->addPage("tsDescription", "Способ приготовления");
    btnCalcTotal = tsCalc->add<Button>("btnCalcTotal");
    btnCalcTotal->setCaption("Пересчитать итоги");
    btnCalcTotal->setBounds(4, 4, 150, 24);
    btnCalcTotal->OnClick = [this](Component*) { RecalcTotals(); };
    btnSaveAndCalc = tsCalc->add<Button>("btnSaveAndCalc");
    btnSaveAndCalc->setCaption("Сохранить и пересчитать итоги");
    btnSaveAndCalc->setBounds(160, 4, 220, 24);
    btnSaveAndCalc->OnClick = [this](Component*) { SaveAndRecalc(); };
    navCalc = tsCalc->add<TcsDbNavigator>("navCalc");
    navCalc->setBounds(390, 2, 580, 28);
    navCalc->SetVisibleButtons({dbnFirst, dbnPrior, dbnNext, dbnLast, dbnInsert, dbnDelete, dbnEdit, dbnRefresh,
                                dbnPrint, dbnPreview});
    navCalc->OnBtnInsert = [this](Component*) { PacketInput(); };
    navCalc->OnBtnEdit = [this](Component*) { PacketInput(); };
    navCalc->ConfirmDelete = false;
    navCalc->SetDataSource(&dsCalc);
    navCalc->OnBtnDelete = [this](Component*) { DeleteIngredient(); };
    navCalc->OnBtnRefresh = [this](Component*) { LoadCalc(); };
    navCalc->OnBtnPrint = [this](Component*) { PrintCalc(); };
    navCalc->OnBtnPreview = [this](Component*) {
        if (grdCalc) qx::report::PreviewGrid(*grdCalc, ItemName(), {}, true);
    };
    navLock_ = std::make_unique<NavLock>(*this);
    navLock_->setDataSource(&dsCalc);
    grdCalc = tsCalc->add<DataGrid>("grdCalc");
    grdCalc->setBounds(4, 34, 972, 280);
    buildGrid();
    pmCalc = make<PopupMenu>("pmCalc");
    itemSort = pmCalc->add("Сортировка", makeShortCut(vk::F3, shift::None), [this](Component*) { ShowSortMenu(); });
    itemSort->setName("itemSort");
    itemPacketInput = pmCalc->add("Пакетный ввод", makeShortCut(vk::Insert, shift::Ctrl), [this](Component*) { PacketInput(); });
    itemPacketInput->setName("itemPacketInput");
    grdCalc->setPopupMenu(pmCalc);
    pmSort = make<PopupMenu>("pmSort");
    memDescription = tsDescription->add<TcsPanelEditMemo>("memDescription");
    memDescription->setAlign(Align::Client);
    memDescription->CreateControls();
    if (memDescription->btnPrint) memDescription->btnPrint->setVisible(false);

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(800, 604, 90, 26);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(900, 604, 90, 26);
    OkButton = BtnOk1;
    SetShowHintBar(true);
    // "Ok" saves first; a save that fails keeps the card open with its rows.
    OnCloseQuery = [this](Component*, bool& canClose) {
        if (modalResult() == mr::Ok && mode_ == 2) canClose = SaveCalc();
    };
    // The costed item chosen by the user.
    pcPrice->AfterUserSetCode = [this](Component*) {
        if (!deriving_) ItemChosen();
    };
    pnlLabel->AfterUserSetCode = [this](Component*) {
        if (deriving_) return;
        // The hidden item picker follows the goods picker.
        if (pcPrice->IdTypeSpr() > 0 && pnlLabel->IdValue() != pcPrice->IdValue()) {
            Guard g(deriving_);
            pcPrice->SetIdValue(pnlLabel->IdValue());
        }
        ItemChosen();
    };
    pcDevision->AfterUserSetCode = [this](Component*) {
        if (!deriving_) ItemChosen();
    };
}

TfrmRestaurantCalcs::~TfrmRestaurantCalcs() {
    if (grdCalc) grdCalc->setDataSource(nullptr);
    if (navCalc) navCalc->SetDataSource(nullptr);
    if (navLock_) navLock_->setDataSource(nullptr);
}

TShop* TfrmRestaurantCalcs::shop() const { return Shop ? Shop : MainShop; }

void TfrmRestaurantCalcs::buildGrid() {
    DataGrid& g = *grdCalc;
    g.setDataSource(&dsCalc);
    g.setShowFooter(true);
    g.setKeyFieldName("ID");
    Font bold = g.font();
    bold.bold = true;
    struct Col {
        const char* Field;
        const char* Title;
        int Width;
        bool Edit;
        bool Bold;
        FooterKind Footer;
    };
    const Col cols[] = {
        {"ITEMNO", "№", 30, false, false, FooterKind::None},
        {"ERRORCODE", "", 20, false, false, FooterKind::None},
        {"FULLNAME", "Наименование", 200, false, false, FooterKind::None},
        {"IDPROCESS", "Вид обработки", 110, true, false, FooterKind::None},
        {"ISWEIGHT", "Вес/ Объем", 50, false, false, FooterKind::None},
        {"ED", "Ед. изм.", 40, false, false, FooterKind::None},
        {"PRICE", "Цена за кг./л./шт.", 70, true, false, FooterKind::None},
        {"BRUTTO", "Брутто гр./мл./шт.", 70, true, true, FooterKind::Sum},
        {"PERCENTLOSSES", "Потери веса холод. (%)", 70, true, false, FooterKind::None},
        {"CLEARWEIGHT", "Нетто гр./мл./шт.", 70, true, false, FooterKind::None},
        {"PERCENTCOOKING", "Потери веса горяч. (%)", 70, true, false, FooterKind::None},
        {"NETTO", "Выход гр./мл./шт.", 70, true, true, FooterKind::Sum},
        {"SEBEST", "Оценочная стоимость за кг./л./шт.", 80, false, false, FooterKind::Sum},
        {"SEBESTDISH", "Оценочная стоимость блюда", 80, false, true, FooterKind::None},
        {"ISNOTMANUFACT", "Без производства", 60, true, false, FooterKind::None},
        {"PRIM", "Примечание", 120, true, false, FooterKind::None},
        {"WEIGHTNETTOSTR", "Вес для штучного (текст)", 80, true, false, FooterKind::None},
    };
    for (const Col& c : cols) {
        GridColumn* col = g.addColumn(c.Field, c.Title, c.Width);
        col->setReadOnly(!c.Edit);
        if (c.Bold) col->setFont(bold);
        if (c.Footer != FooterKind::None) col->setFooterKind(c.Footer);
    }
    g.columnByField("ISWEIGHT")->setCheckBox(true);
    g.columnByField("ISNOTMANUFACT")->setCheckBox(true);
    for (const char* f : {"PRICE", "BRUTTO", "PERCENTLOSSES", "CLEARWEIGHT", "PERCENTCOOKING", "NETTO", "SEBEST",
                          "SEBESTDISH"})
        Model.dsCalc.fieldByName(f).setDisplayFormat("# ##0.00");
    // The composite ingredients' composition, read-only, under each of them.
    g.setDetailLevel(&dsCalcDetail, "IDLABEL", "IDPARENT");
    const std::pair<const char*, const char*> detail[] = {
        {"ITEMNO", "№"},
        {"FULLNAME", "Наименование"},
        {"ISWEIGHT", "Вес/ Объем"},
        {"ED", "Ед. изм."},
        {"PRICE", "Цена за кг./л./шт."},
        {"BRUTTO", "Брутто гр./мл./шт."},
        {"PERCENTLOSSES", "Потери веса холод. (%)"},
        {"CLEARWEIGHT", "Нетто гр./мл./шт."},
        {"PERCENTCOOKING", "Потери веса горяч. (%)"},
        {"NETTO", "Нетто гр./мл./шт."},
        {"SEBEST", "Оценочная стоимость"},
        {"SEBESTDISH", "Оценочная стоимость блюда"},
        {"ISNOTMANUFACT", "Без производства"},
    };
    for (const auto& [field, title] : detail) g.addDetailColumn(field, title, 70);
    for (const char* f : {"PRICE", "BRUTTO", "CLEARWEIGHT", "NETTO", "SEBEST", "SEBESTDISH"})
        Model.dsCalcDetail.fieldByName(f).setDisplayFormat("# ##0.00");
    for (const char* f : {"PERCENTLOSSES", "PERCENTCOOKING"}) Model.dsCalcDetail.fieldByName(f).setDisplayFormat(",0.###");
    // Finishing an edit of the weight chain derives the rest of the row; a
    // kind of processing brings its default losses.
    for (const char* f : kWeightColumns)
        Model.dsCalc.fieldByName(f).setOnChange([this](qx::db::Field& F) { weightEdited(F); });
    Model.dsCalc.fieldByName("IDPROCESS").setOnChange([this](qx::db::Field& F) {
        if (deriving_ || Model.dsCalc.state() != qx::db::DataSetState::Edit) return;
        Guard guard(deriving_);
        Model.SetProcess(F.isNull() ? 0 : F.asInteger());
    });
}

void TfrmRestaurantCalcs::ShowSortMenu() {
    const auto& indexes = Model.dsCalc.indexDefs();
    auto indexed = [&](const std::string& Field) {
        return std::any_of(indexes.begin(), indexes.end(), [&](const qx::db::IndexDef& d) { return d.fields == Field; });
    };
    auto sortable = [&](const GridColumn& C) { return C.visible() && indexed(C.fieldName()); };
    auto checked = [&](const std::string& Field) {
        for (const qx::db::IndexDef& d : indexes)
            if (d.name == Model.dsCalc.indexName()) return d.fields == Field;
        return false;
    };
    if (!TGridSortMenu::Fill(*pmSort, *grdCalc, TGridSortMenu::Entries(*grdCalc, sortable, checked),
                             [this](const std::string& Field) { SortBy(Field); }))
        return;
    pmSort->popup(grdCalc->left() + 100, grdCalc->top() + 100);
}

void TfrmRestaurantCalcs::SortBy(const std::string& FieldName) {
    Model.dsCalc.checkBrowseMode();
    for (const qx::db::IndexDef& d : Model.dsCalc.indexDefs())
        if (d.fields == FieldName) Model.dsCalc.setIndexName(d.name);
}

void TfrmRestaurantCalcs::weightEdited(qx::db::Field& F) {
    // Only an edit of a row the card shows; rows being put in are whole.
    if (deriving_ || Model.dsCalc.state() != qx::db::DataSetState::Edit) return;
    Guard guard(deriving_);
    Model.EditWeight(F.name(), F.isNull() ? std::string() : F.asString());
}

void TfrmRestaurantCalcs::applyLocks() {
    if (!navCalc || mode_ == 2) return;
    for (TDbNavigateBtn b : {dbnInsert, dbnDelete, dbnEdit})
        if (TcsNavButton* button = navCalc->Button(b)) button->setEnabled(false);
}

void TfrmRestaurantCalcs::SetShowMenuFields(bool Show) {
    showMenuFields_ = Show;
    for (Control* c : std::initializer_list<Control*>{lblKindMenu, cbKindMenu, lblDevision, pcDevision, lblCycle, seCycle})
        c->setVisible(Show);
}

void TfrmRestaurantCalcs::SetIdCalc(int Id) {
    idCalc_ = Id;
    newCalc_ = Id == 0;
}

void TfrmRestaurantCalcs::InitCard() {
    // The user-defined table that describes the ingredient table (packet
    // input works on it).
    try {
        const TSelectedRows d = SelectRows(
            MainConnectionName,
            isProduct() ? "SELECT FIRST 1 Id, PIFieldName FROM DefineSprInAnyTable WHERE UPPER(TableName) = "
                          "'MF_LABELCALCULATION'"
                        : "SELECT FIRST 1 Id, PIFieldName FROM DefineSprInAnyTable WHERE UPPER(AliasName) = 'RSTCALCITES' "
                          "AND UPPER(TableName) = 'RESTAURANT_CALCITEMS'",
            {});
        idDefineItems_ = int(numberOf(d.First("ID")));
        piFieldName_ = UpperCaseRus(textOf(d.First("PIFIELDNAME")));
    } catch (const std::exception&) {
        idDefineItems_ = 0;
    }
    auto bind = [](TShopAnyTableSprPanelCode& Panel, const char* Table) {
        const int id = GetAnyTableIdTypeSpr(Table);
        Panel.SetIdTypeSpr(id);
        if (id > 0) Panel.PrepareQueries();
    };
    // The kinds of processing, by name whatever its case.
    std::vector<ImageComboItem> kinds;
    const TSelectedRows processes = SelectRows(MainConnectionName, "SELECT Id, Name FROM MF_PROCESSES ORDER BY Name", {});
    for (size_t i = 0; i < processes.Rows.size(); ++i)
        kinds.push_back({textOf(processes.Field(i, "ID")), -1, textOf(processes.Field(i, "NAME"))});
    std::stable_sort(kinds.begin(), kinds.end(), [](const ImageComboItem& A, const ImageComboItem& B) {
        return UpperCaseRus(A.description) < UpperCaseRus(B.description);
    });
    grdCalc->columnByField("IDPROCESS")->setImageItems(std::move(kinds), true);
    bind(*pcPrice, isProduct() ? "LABEL" : "RESTAURANT_PRICE");
    bind(*pcDevision, "RESTAURANT_DEVISIONS");
    if (isProduct()) {
        lblItem->setCaption("ПФ и ГП");
        gbPortion->setCaption("Ед. измер.");
        btnWritePrice->setCaption("Изменить цену в справочнике");
        pnlLabel->SetupForLabel();
        pnlLabel->PrepareQueries();
    }
    std::string procedure, field;
    if (csCommonSetting) {
        csCommonSetting->ReadString(kSettingsSection, "MFCALCPRICEPROCEDURE", procedure, "",
                                    "Имя процедуры для расчета цены в калькуляциях");
        csCommonSetting->ReadString(kSettingsSection, "MFCALCPRICEFIELDNAME", field, "",
                                    "Имя поля у процедуры для расчета цены в калькуляциях");
    }
    btnWritePrice->setVisible(!Trim(procedure).empty() && !Trim(field).empty());
    // Ingredients come in only through packet input of the ingredient table.
    itemPacketInput->setVisible(HasPacketInput());
    if (!HasPacketInput()) navCalc->SetVisibleButtons({dbnFirst, dbnPrior, dbnNext, dbnLast, dbnDelete, dbnRefresh,
                                                       dbnPrint, dbnPreview});
    for (Control* c : std::initializer_list<Control*>{lblMarginSum, edMarginSum, lblMarginPercent, edMarginPercent})
        c->setVisible(!isProduct());
}

void TfrmRestaurantCalcs::SetMode(int Mode) {
    if (Mode != 1 && Mode != 2) return;
    mode_ = Mode;
    const bool edit = Mode == 2;
    grdCalc->setReadOnly(!edit);
    grdCalc->setEditing(edit);
    // A copy is stored at once: it is made only where the card may change things.
    // The nutrient panel's buttons go with it: one writes to the item's card.
    for (Control* c : std::initializer_list<Control*>{pnlNutrients, btnSaveNutrients, btnCalcNutrients, pnlPrice, BtnOk1,
                                                       btnSaveAndCalc, btnWritePrice, memDescription, cbKindMenu,
                                                       pcDevision, btnCopy})
        c->setEnabled(edit);
    // Packet input changes rows: a card opened for viewing does not offer it.
    itemPacketInput->setEnabled(edit);
    memDescription->SetReadOnly(!edit);
    if (!edit) {
        pcPrice->setEnabled(false);
        pnlLabel->setEnabled(false);
    }
    navCalc->DataChanged();
    applyLocks();
}

void TfrmRestaurantCalcs::doShow() {
    deleted_.clear();
    LoadCalc();
    setCaption(std::string(isProduct() ? "Калькуляция ГП и ПФ" : "Калькуляция блюда") +
               (mode_ == 1 ? ". Просмотр" : ". Редактирование"));
    for (int i = 0; i < grdCalc->columnCount(); ++i)
        if (grdCalc->column(i)->fieldName() == "BRUTTO") grdCalc->setFocusedColumn(i);
    Model.dsCalc.first();
    TFormKart::doShow();
}

int TfrmRestaurantCalcs::costedItem() const { return Model.IdItem; }

void TfrmRestaurantCalcs::LoadCalc() {
    Guard guard(deriving_);
    const TCalcTables t = CalcTablesOfKind(Model.Kind());
    pcPrice->setEnabled(false);
    pnlLabel->setEnabled(false);
    pcDevision->setEnabled(false);
    cbKindMenu->setEnabled(false);
    headerCreated_ = false;
    const bool edit = mode_ == 2;
    if (idCalc_ == 0) {
        // A new calculation: its header is stored at once, dated today, its
        // numbers 0 (the output is a text and stays empty).
        TGenId ownGen;
        ownGen.DataBaseName = MainConnectionName;
        TGenId& gen = shop() ? shop()->idGenerator() : ownGen;
        const int id = gen.NextId(t.Header);
        if (id <= 0) throw std::runtime_error(std::string("Не удалось получить код записи ") + t.Header);
        if (SelectOneValue(MainConnectionName, std::string("SELECT COUNT(*) FROM ") + t.Header + " WHERE Id = :Id",
                           {{"Id", Value(id)}})
                .asInt64() == 0) {
            std::string columns = "Id, DateBegin, Status, Netto, Calories, Carbohydrates, Fats, Proteins, PriceSeb";
            columns += isProduct() ? ", IdLabel, OutCome, IdDevision, KindMenu, CycleNumber" : ", IdPrice";
            std::string values = ":Id, :DateBegin";
            for (size_t n = std::count(columns.begin(), columns.end(), ',') - 1; n > 0; --n) values += ", 0";
            if (!CommonQuery(MainConnectionName,
                             std::string("INSERT INTO ") + t.Header + " (" + columns + ") VALUES (" + values + ")",
                             {{"Id", Value(id)}, {"DateBegin", Value::date(today(), DatePart::Date)}}))
                throw std::runtime_error(std::string("Не удалось создать калькуляцию в ") + t.Header);
            headerCreated_ = true;
            pcPrice->setEnabled(edit);
            pnlLabel->setEnabled(edit);
            cbKindMenu->setEnabled(edit);
        }
        idCalc_ = id;
    }
    const TSelectedRows h =
        SelectRows(MainConnectionName, std::string("SELECT * FROM ") + t.Header + " WHERE Id = :Id", {{"Id", Value(idCalc_)}});
    const Value& date = h.First("DATEBEGIN");
    edDateBegin->setValue(momentOf(date.isEmpty() ? today() : date.asDateTime().datePart()));
    if (isProduct()) edOutCome->setValue(numberOf(h.First("OUTCOME")));
    const int devision = h.IndexOf("IDDEVISION") >= 0 ? int(numberOf(h.First("IDDEVISION"))) : 0;
    if (pcDevision->IdTypeSpr() > 0) pcDevision->SetIdValue(devision);
    const int kind = h.IndexOf("KINDMENU") >= 0 ? int(numberOf(h.First("KINDMENU"))) : 0;
    cbKindMenu->setItemIndex(kind >= 0 && kind < int(cbKindMenu->items().size()) ? kind : 0);
    if (h.IndexOf("CYCLENUMBER") >= 0) seCycle->setValue(int64_t(numberOf(h.First("CYCLENUMBER"))));
    for (const char* n : {"PROTEINS", "FATS", "CARBOHYDRATES", "CALORIES"})
        edNutrients[size_t(nutrientIndex(n))]->setValue(numberOf(h.First(n)));
    {
        std::vector<std::string> lines;
        const std::string text = textOf(h.First("DESCRIPTION"));
        size_t from = 0;
        while (from <= text.size() && !text.empty()) {
            size_t end = text.find('\n', from);
            std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            if (end == std::string::npos) break;
            from = end + 1;
        }
        if (memDescription->Memo) memDescription->Memo->setLines(lines);
    }
    const int item = int(numberOf(h.First(isProduct() ? "IDLABEL" : "IDPRICE")));
    pnlLabel->setVisible(isProduct());
    pcPrice->setVisible(!isProduct());
    if (isProduct()) {
        pnlLabel->setEnabled(edit && item <= 0);
        pcDevision->setEnabled(edit);
        cbKindMenu->setEnabled(edit);
        if (pnlLabel->IdValue() != item) pnlLabel->SetIdValue(item);
    } else {
        pcPrice->setEnabled(edit && item <= 0);
        cbKindMenu->setEnabled(edit);
    }
    if (pcPrice->IdTypeSpr() > 0 && pcPrice->IdValue() != item) pcPrice->SetIdValue(item);
    Model.IdItem = item;
    ItemChosen();
    lblMenuPrice->setVisible(!isProduct());
    edMenuPrice->setVisible(!isProduct());
    Model.LoadCalc(idCalc_);
    if (!isProduct()) edMenuPrice->setMoney(Model.MenuPrice);
    showTotals();
    showNutrients();
}

void TfrmRestaurantCalcs::showNutrients() {
    const char* table = isProduct() ? "Label" : "RESTAURANT_PRICE";
    std::string columns;
    for (const char* n : TRestaurantCalcModel::NutrientNames) columns += std::string(columns.empty() ? "" : ", ") + n;
    try {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT " + columns + " FROM " + table + " WHERE Id = :Id",
                                           {{"Id", Value(costedItem())}});
        for (size_t i = 0; i < TRestaurantCalcModel::NutrientNames.size(); ++i)
            edNutrients[i]->setValue(numberOf(r.First(TRestaurantCalcModel::NutrientNames[i])));
    } catch (const std::exception&) {
        // What could not be read stays as it was.
    }
}

void TfrmRestaurantCalcs::showTotals() {
    edSebest->setMoney(Model.EstimatedCost);
    edOutputByRows->setValue(Model.Output);
    edMarginSum->setMoney(Model.MarginSum);
    edMarginPercent->setValue(Model.MarginPercent);
}

void TfrmRestaurantCalcs::ItemChosen() {
    int item = isProduct() ? pnlLabel->IdValue() : pcPrice->IdValue();
    // A picker without its definition keeps the stored item.
    if (item <= 0 && !isProduct() && pcPrice->IdTypeSpr() <= 0) item = Model.IdItem;
    Model.IdItem = item;
    if (isProduct()) {
        const TSelectedRows r = SelectRows(
            MainConnectionName,
            "SELECT l.Ed, (SELECT FIRST 1 e.IsWeight FROM EdList e WHERE UPPER(e.Name) = UPPER(l.Ed)) AS IsWeight "
            "FROM Label l WHERE l.Id = :Id",
            {{"Id", Value(item)}});
        lblPortion->setCaption(textOf(r.First("ED")));
        const bool weight = numberOf(r.First("ISWEIGHT")) > 0;
        rgPortion->setItemIndex(weight ? 1 : 0);
        lblOutComeUnit->setCaption(weight ? "кг./л." : "шт.");
    } else {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT DefaultQuantity, EdVolume FROM RESTAURANT_PRICE WHERE Id = :Id",
                                           {{"Id", Value(item)}});
        const double q = numberOf(r.First("DEFAULTQUANTITY"));
        lblPortion->setCaption(qx::db::formatNumber("0.####", q) + " " + textOf(r.First("EDVOLUME")));
        rgPortion->setItemIndex(q > 1 ? 1 : 0);
        Model.SetMenuItem(item);
        for (Control* c : std::initializer_list<Control*>{edOutCome, lblOutCome, lblOutComeUnit}) c->setVisible(false);
    }
}

std::string TfrmRestaurantCalcs::ItemName() const {
    const std::string shown = Trim(isProduct() ? pnlLabel->EditNameText() : pcPrice->EditNameText());
    if (!shown.empty() && shown != TcsPanelCode::NoValue) return shown;
    if (isProduct() && costedItem() > 0)
        return textOf(SelectOneValue(MainConnectionName, "SELECT FullName FROM Label WHERE Id = :Id",
                                     {{"Id", Value(costedItem())}}));
    return {};
}

bool TfrmRestaurantCalcs::SaveCalc() {
    const TCalcTables t = CalcTablesOfKind(Model.Kind());
    Model.dsCalc.checkBrowseMode();
    const TDateTime begin = edDateBegin->value()
                                ? TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*edDateBegin->value()))
                                : today();
    std::string description;
    if (memDescription->Memo)
        for (const std::string& line : memDescription->Memo->lines())
            description += (description.empty() ? "" : "\r\n") + line;
    TGenId ownGen;
    ownGen.DataBaseName = MainConnectionName;
    TGenId& gen = shop() ? shop()->idGenerator() : ownGen;
    // A price is written back only when it changed at three decimals.
    auto writePrice = [](int IdLabel, double Price, double PriceOld) {
        if (RoundToDigits(3, Price) == RoundToDigits(3, PriceOld)) return;
        execute("EXECUTE PROCEDURE RESTAURANT_WRITELABELPRICEIN(:IdLabel, :PriceIn, :PriceInOld)",
                {{"IdLabel", Value(IdLabel)}, {"PriceIn", Value(Price)}, {"PriceInOld", Value(PriceOld)}});
    };
    try {
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        qx::db::ClientDataSet& rows = Model.dsCalc;
        for (int i = 0; i < rows.storedRecordCount(); ++i) {
            auto v = [&](const char* Field) { return rows.storedValue(i, rows.fieldIndex(Field)); };
            const int isEdit = int(numberOf(v("ISEDIT")));
            if (isEdit != 1 && isEdit != 2) continue;
            const int rowId = int(numberOf(v("ID")));
            const TSelectedRows stored = SelectRows(MainConnectionName,
                                                    std::string("SELECT * FROM ") + t.Items + " WHERE Id = :Id",
                                                    {{"Id", Value(rowId)}});
            // Only a row of this calculation is edited: an id that another
            // calculation's row happens to carry is not taken over.
            const bool found = int(numberOf(stored.First(UpperCaseRus(t.ItemsHeaderId)))) == idCalc_ && idCalc_ > 0;
            std::vector<std::pair<std::string, Value>> p = {
                {"IdCalc", Value(idCalc_)},
                {"IdLabel", v("IDLABEL")},
                {"Netto", v("NETTO")},
                {"Brutto", v("BRUTTO")},
                {"IsNotManufact", Value(int(numberOf(v("ISNOTMANUFACT"))))},
                {"ClearWeight", v("CLEARWEIGHT")},
                {"PercentLosses", v("PERCENTLOSSES")},
                {"PercentCooking", v("PERCENTCOOKING")},
                {"IdProcess", v("IDPROCESS")},
                {"Prim", v("PRIM")},
                {"WeightNettoStr", v("WEIGHTNETTOSTR")},
            };
            const std::string setList = std::string(t.ItemsHeaderId) + " = :IdCalc, " + t.ItemsIdLabel +
                                        " = :IdLabel, Netto = :Netto, " + t.ItemsBrutto +
                                        " = :Brutto, IsNotManufact = :IsNotManufact, ClearWeight = :ClearWeight, "
                                        "PercentLosses = :PercentLosses, PercentCooking = :PercentCooking, "
                                        "IdProcess = :IdProcess, Prim = :Prim, WeightNettoStr = :WeightNettoStr";
            if (found) {
                p.push_back({"Id", Value(rowId)});
                execute(std::string("UPDATE ") + t.Items + " SET " + setList + " WHERE Id = :Id", p);
            } else {
                const int id = gen.NextId(t.Items);
                if (id <= 0) throw std::runtime_error(std::string("Не удалось получить код записи ") + t.Items);
                p.push_back({"Id", Value(id)});
                execute(std::string("INSERT INTO ") + t.Items + " (Id, " + t.ItemsHeaderId + ", " + t.ItemsIdLabel +
                            ", Netto, " + t.ItemsBrutto +
                            ", IsNotManufact, ClearWeight, PercentLosses, PercentCooking, IdProcess, Prim, "
                            "WeightNettoStr) VALUES (:Id, :IdCalc, :IdLabel, :Netto, :Brutto, :IsNotManufact, "
                            ":ClearWeight, :PercentLosses, :PercentCooking, :IdProcess, :Prim, :WeightNettoStr)",
                        p);
            }
            writePrice(int(numberOf(v("IDLABEL"))), numberOf(v("PRICE")), numberOf(v("PRICEOLD")));
        }
        qx::db::ClientDataSet& detail = Model.dsCalcDetail;
        for (int i = 0; i < detail.storedRecordCount(); ++i) {
            auto v = [&](const char* Field) { return numberOf(detail.storedValue(i, detail.fieldIndex(Field))); };
            writePrice(int(v("IDLABEL")), v("PRICE"), v("PRICEOLD"));
        }
        for (int id : deleted_)
            execute(std::string("DELETE FROM ") + t.Items + " WHERE Id = :Id", {{"Id", Value(id)}});
        std::string sql = isProduct() ? "UPDATE MF_Calculation SET PriceSeb = :PriceSeb, Name = :Name, OutCome = :OutCome, "
                                        "IdLabel = :IdPrice, DateBegin = :DateBegin, Netto = :Netto, "
                                        "IdDevision = :IdDevision, KindMenu = :KindMenu, "
                                      : "UPDATE RESTAURANT_CALCS SET PriceSeb = :PriceSeb, Name = :Name, IdPrice = :IdPrice, "
                                        "DateBegin = :DateBegin, Netto = :Netto, ";
        if (isProduct() && showMenuFields_) sql += "CycleNumber = :CycleNumber, ";
        sql += "Fats = :Fats, Proteins = :Proteins, Carbohydrates = :Carbohydrates, Calories = :Calories, "
               "Description = :Description WHERE Id = :Id";
        auto nutrient = [&](const char* Name) { return Value(edNutrients[size_t(nutrientIndex(Name))]->valueOr0()); };
        std::vector<std::pair<std::string, Value>> p = {
            {"PriceSeb", Value(Model.EstimatedCost.toDouble())},
            {"Name", Value(CalculationName(ItemName(), begin))},
            {"IdPrice", Value(costedItem())},
            {"DateBegin", Value::date(begin, DatePart::Date)},
            {"Netto", Value(Model.Output)},
            {"Fats", nutrient("FATS")},
            {"Proteins", nutrient("PROTEINS")},
            {"Carbohydrates", nutrient("CARBOHYDRATES")},
            {"Calories", nutrient("CALORIES")},
            {"Description", Value(description)},
            {"Id", Value(idCalc_)},
        };
        if (isProduct()) {
            p.push_back({"OutCome", Value(edOutCome->valueOr0())});
            p.push_back({"IdDevision", Value(pcDevision->IdValue())});
            p.push_back({"KindMenu", Value(std::max(0, cbKindMenu->itemIndex()))});
            if (showMenuFields_) p.push_back({"CycleNumber", Value(int(seCycle->value()))});
        }
        if (execute(sql, p) != 1) throw std::runtime_error("Калькуляция не найдена (Id=" + std::to_string(idCalc_) + ")");
        if (TShop* s = shop(); s && s->User) s->User->WriteDocAction(0, idCalc_, 1, isProduct() ? "MF_Calculation" : "RESTAURANT_CALCS", "", 0);
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при сохранении калькуляции: ") + e.what());
        return false;
    }
    deleted_.clear();
    return true;
}

void TfrmRestaurantCalcs::DropNewCalc() {
    if (mode_ != 2 || !newCalc_ || !headerCreated_) return;
    const TCalcTables t = CalcTablesOfKind(Model.Kind());
    execute(std::string("DELETE FROM ") + t.Header + " WHERE Id = :Id", {{"Id", Value(idCalc_)}});
    headerCreated_ = false;
}

void TfrmRestaurantCalcs::SaveAndRecalc() {
    if (mode_ != 2) return;
    if (SaveCalc()) LoadCalc();
}

void TfrmRestaurantCalcs::CopyCalc() {
    int id = 0;
    try {
        id = CopyRestaurantCalc(idCalc_, isProduct(), shop() ? &shop()->idGenerator() : nullptr);
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при копировании калькуляции: ") + e.what());
        return;
    }
    idCalc_ = id;
    deleted_.clear();
    LoadCalc();
    if (mode_ != 2) return;
    pnlPrice->setEnabled(true);
    if (isProduct()) pnlLabel->setEnabled(true);
    else pcPrice->setEnabled(true);
    pcDevision->setEnabled(true);
    cbKindMenu->setEnabled(true);
}

void TfrmRestaurantCalcs::RecalcTotals() {
    {
        Guard guard(deriving_);
        Model.CalcTotals();
    }
    showTotals();
}

void TfrmRestaurantCalcs::DeleteIngredient() {
    if (mode_ != 2 || Model.dsCalc.isEmpty()) return;
    const int id = qx::db::intOf(Model.dsCalc, "ID");
    if (id > 0) removeChecked(id, true);
}

// The ingredient row Id leaves the card once the deletion and integrity
// checks let it (and, with Ask, the user said yes); a stored one is listed
// for deletion at the next save. False when it stays.
bool TfrmRestaurantCalcs::removeChecked(int Id, bool Ask) {
    const std::string table = CalcTablesOfKind(Model.Kind()).Items;
    if (TShop* s = shop()) {
        if (!CanDeleteRecord(*s, table, Id)) return false;
        std::string error;
        if (!s->Relation().CanDelete(table, Id, error, 0)) {
            ShowError(error);
            return false;
        }
    }
    if (Ask && !AskQuestion(caption(), "Удалить текущую запись ?")) return false;
    Guard guard(deriving_);
    Model.dsCalc.checkBrowseMode();
    if (!Model.dsCalc.locate("ID", Value(Id))) return false;
    // A row never stored has nothing to delete in the database.
    if (qx::db::intOf(Model.dsCalc, "ISEDIT") < 2) deleted_.push_back(Id);
    Model.dsCalc.deleteRecord();
    return true;
}

void EnsureWorkTableIndexes(qx::db::LocalDatabase& Local, const std::string& Table, const std::string& ItemColumn) {
    // Held exclusively: no other list of this workstation reads the file
    // while its indexes change.
    const auto hold = Local.lockTable(Table, true);
    std::set<std::string> names;
    for (const qx::db::IndexDef& ix : Local.tableIndexes(Table)) names.insert(UpperCaseRus(ix.name));
    if (!names.count("PI_ID")) Local.execSql("CREATE INDEX PI_ID ON " + Table + " (ID)");
    if (!ItemColumn.empty() && qx::db::isPlainIdentifier(ItemColumn) && !names.count(UpperCaseRus(ItemColumn)))
        Local.execSql("CREATE INDEX " + ItemColumn + " ON " + Table + " (" + ItemColumn + ")");
}

void TfrmRestaurantCalcs::PacketInput() {
    if (mode_ != 2 || !HasPacketInput()) return;
    const bool product = isProduct();
    // Cycles and prices are asked for on the date the card shows.
    if (const auto shown = edDateBegin->value())
        Model.DateBegin = TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*shown));
    const TSelectedRows field = SelectRows(
        MainConnectionName,
        "SELECT * FROM DefineSprFields WHERE IdTypeSpr = :Id AND TableName = 'ANYTABLE' AND UPPER(FieldName) = :Field",
        {{"Id", Value(idDefineItems_)}, {"Field", Value(std::string(product ? "IDLABELPRODUCT" : "IDLABEL"))}});
    Model.dsCalc.checkBrowseMode();
    // The list and its work table live on a hidden panel only while the
    // packet input runs.
    auto* host = add<Panel>("pnlPacketHost");
    host->setVisible(false);
    struct Free {
        TfrmRestaurantCalcs& card;
        Panel* host;
        ~Free() {
            if (card.packetPanel_) card.packetPanel_->DropLocalTable();
            card.packetPanel_ = nullptr;
            host->free();
        }
    } freeHost{*this, host};
    TShopAnyTableListingPanel& panel = *host->add<TShopAnyTableListingPanel>("P_" + piFieldName_);
    packetPanel_ = &panel;
    panel.setVisible(false);
    panel.IdTypeSpr = idDefineItems_;
    panel.UserFieldName = textOf(field.First("FIELDNAME"));
    panel.RelationField = textOf(field.First("RELATIONFIELDFORPARENT"));
    if (const std::string parent = textOf(field.First("PARENTFIELDSPR")); !parent.empty()) panel.ParentField = parent;
    const std::string note = textOf(field.First("FIELDNOTE")), hint = textOf(field.First("FIELDHINT"));
    panel.setCaption(note);
    panel.setHint(hint.empty() ? note + " (F2 - вызов справочника)" : hint);
    if (panel.Grid) panel.Grid->setName(panel.name() + "_GRID");
    panel.LocalQuery.setName(panel.name() + "_QUERY");
    if (panel.RelationField.empty()) panel.RelationField = CalcTablesOfKind(Model.Kind()).ItemsHeaderId;
    panel.LoadDefinition();
    if (panel.Broken() || panel.LocalTableName.empty()) return;
    qx::db::LocalDatabase* local = FindLocalDatabase(panel.LocalAlias);
    if (!local) return;
    std::set<std::string> columns;
    for (const qx::db::FieldDef& f : local->tableFields(panel.LocalTableName)) columns.insert(UpperCaseRus(f.name));
    const std::string prefix = panel.AliasPrefix;
    auto column = [&](const std::string& Field) {
        const std::string c = AnyTableLocalColumn(prefix + Field);
        return columns.count(c) ? c : std::string();
    };
    const char* itemField = product ? "IDLABELPRODUCT" : "IDLABEL";
    const char* bruttoField = product ? "WEIGHT" : "KOEF";
    const char* headerField = product ? "IDCALCULATION" : "IDCALC";
    EnsureWorkTableIndexes(*local, panel.LocalTableName, column(piFieldName_));
    // The card's rows, as they stand, into the work table.
    qx::db::ClientDataSet& rows = Model.dsCalc;
    local->startTransaction({panel.LocalTableName});
    try {
        for (int i = 0; i < rows.storedRecordCount(); ++i) {
            auto v = [&](const char* Field) { return rows.storedValue(i, rows.fieldIndex(Field)); };
            std::vector<std::pair<std::string, Value>> values = {
                {"ID", v("ID")}, {"ISEDIT", v("ISEDIT")}, {"STATUS", Value(0)}};
            if (columns.count(headerField)) values.push_back({headerField, Value(idCalc_)});
            auto put = [&](const std::string& Field, const Value& V) {
                if (const std::string c = column(Field); !c.empty()) values.push_back({c, V});
            };
            put(headerField, Value(idCalc_));
            put(bruttoField, v("BRUTTO"));
            put(itemField, v("IDLABEL"));
            put(std::string(itemField) + "_N", Value(StrLeft(textOf(v("FULLNAME")), 80)));
            for (const char* f : {"ISNOTMANUFACT", "NETTO", "CLEARWEIGHT", "PERCENTCOOKING", "PERCENTLOSSES", "IDPROCESS",
                                  "WEIGHTNETTOSTR", "PRIM"})
                put(f, v(f));
            std::string names, marks;
            qx::db::Params params;
            for (const auto& [name, value] : values) {
                names += (names.empty() ? "" : ", ") + name;
                marks += (marks.empty() ? ":" : ", :") + name;
                params.set(name, value);
            }
            local->execSql("INSERT INTO " + panel.LocalTableName + " (" + names + ") VALUES (" + marks + ")", params);
        }
        local->commit();
    } catch (...) {
        local->rollback();
        throw;
    }
    panel.ReopenLocalTable();
    if (product) panel.PreparePacketInput().SetFilterText("(L.Id <> " + std::to_string(costedItem()) + ")");
    panel.PacketInput();
    // The rows taken back in the order of their ids; the card's order after.
    const std::string order = rows.indexName();
    rows.setIndexName("Id");
    std::set<int> listed;
    {
        Guard guard(deriving_);
        TcsBDEQuery q;
        q.SetDatabase(local);
        q.SetSqlText("SELECT * FROM " + panel.LocalTableName + " ORDER BY Id");
        q.open();
        auto value = [&](const std::string& Field) {
            const std::string c = column(Field);
            qx::db::Field* f = c.empty() ? nullptr : q.findField(c);
            return f ? f->value() : Value::null();
        };
        for (q.first(); !q.eof(); q.next()) {
            TRestaurantCalcModel::PacketRow r;
            r.Id = int(q.fieldByName("ID").asInteger());
            listed.insert(r.Id);
            r.IsEdit = int(numberOf(q.fieldByName("ISEDIT").value()));
            r.IdLabel = int(numberOf(value(itemField)));
            r.Name = textOf(value(std::string(itemField) + "_N"));
            r.Brutto = value(bruttoField);
            r.IsNotManufact = value("ISNOTMANUFACT");
            r.Netto = value("NETTO");
            r.ClearWeight = value("CLEARWEIGHT");
            r.PercentCooking = value("PERCENTCOOKING");
            r.PercentLosses = value("PERCENTLOSSES");
            r.IdProcess = value("IDPROCESS");
            r.WeightNettoStr = value("WEIGHTNETTOSTR");
            r.Prim = value("PRIM");
            if (r.IdLabel > 0) Model.TakeBackPacketRow(r);
        }
    }
    // Rows deleted in the list leave the card as the navigator's delete
    // would let them.
    std::vector<int> gone;
    for (int i = 0; i < rows.storedRecordCount(); ++i) {
        const int id = int(numberOf(rows.storedValue(i, rows.fieldIndex("ID"))));
        if (!listed.count(id)) gone.push_back(id);
    }
    for (int id : gone) removeChecked(id, false);
    rows.setIndexName(order);
    rows.first();
}

void TfrmRestaurantCalcs::WriteBackPrice() {
    try {
        if (!isProduct()) {
            execute("UPDATE Restaurant_Price SET Price = :Price WHERE Id = :Id",
                    {{"Price", Value(RoundToDigits(2, edMenuPrice->valueOr0()))}, {"Id", Value(costedItem())}});
            return;
        }
        TShop* s = shop();
        std::unique_ptr<TShopLabel> own;
        TShopLabel* goods = s ? s->ShopLabel : nullptr;
        if (!goods) {
            own = std::make_unique<TShopLabel>(MainConnectionName);
            own->Shop = s;
            own->Init();
            goods = own.get();
        }
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        goods->SetLastPurchasePrice(idShop_, costedItem(), Currency::fromDouble(RoundToDigits(2, Model.EstimatedCost.toDouble())),
                                    0, today(), "");
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmRestaurantCalcs::SaveNutrientsToItem() {
    std::string sql = std::string("UPDATE ") + (isProduct() ? "Label" : "RESTAURANT_PRICE") + " SET ";
    std::vector<std::pair<std::string, Value>> p;
    for (size_t i = 0; i < TRestaurantCalcModel::NutrientNames.size(); ++i) {
        const std::string n = TRestaurantCalcModel::NutrientNames[i];
        sql += (i ? ", " : "") + n + " = :" + n;
        p.push_back({n, Value(edNutrients[i]->valueOr0())});
    }
    p.push_back({"Id", Value(costedItem())});
    try {
        execute(sql + " WHERE Id = :Id", p);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmRestaurantCalcs::CalcNutrients() {
    Model.IdCalc = idCalc_;
    Model.OutCome = isProduct() ? edOutCome->valueOr0() : 0;
    try {
        Model.CalcNutrients();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    if (isProduct()) edOutCome->setValue(Model.OutCome);
    for (size_t i = 0; i < edNutrients.size(); ++i) edNutrients[i]->setValue(Model.Nutrients[i]);
}

void TfrmRestaurantCalcs::PrintCalc() {
    if (grdCalc) qx::report::PrintGrid(*grdCalc, ItemName());
}

int ShowRestaurantCalcKart(int Id, int IdShop, int Mode, bool IsProduct, bool ShowMenuFields) {
    TfrmRestaurantCalcs card(nullptr, IsProduct, IdShop);
    card.SetIdCalc(Id);
    card.SetShowMenuFields(ShowMenuFields);
    card.InitCard();
    card.Model.ExpansionDate = TDateTime::now().datePart();
    card.SetMode(Mode);
    ModalResult r = mr::None;
    try {
        r = card.showModal();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    // Esc, "Отмена" and the title bar's close alike: a header made in this
    // opening is not kept.
    if (r != mr::Ok) {
        try {
            card.DropNewCalc();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        return 0;
    }
    return card.NewCalc() ? card.IdCalc() : 0;
}

bool CalculationsKept() {
    try {
        return SelectOneValue(MainConnectionName,
                              "SELECT COUNT(*) FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM MF_CALCULATION) "
                              "OR EXISTS (SELECT 1 FROM RESTAURANT_CALCS)",
                              {})
                   .asInt64() > 0;
    } catch (const std::exception&) {
        return false;
    }
}
