/*
 * Shows the Type_oper table as a list with filters beside a tabbed card, and lets the user add,
 * edit, copy, delete and group its records. Opening runs SetEnabledControl(false), which fills the
 * lookups, then InitQuery, which opens the list and calls ShowCurrentRow to copy the row into the
 * controls. Some controls are bound to the data source; the others write their column when chosen,
 * or in writeControls when the record is saved. Two flags steer everything: editing_ says a record
 * is open for change, and scrolling_ silences the scroll handler while code moves the dataset.
 * Posting, cancelling and deleting end by showing the row afresh, and changes other windows may
 * depend on are announced through NotifyRegistersChanged.
 */
#include "trade/forms/TypeOperKart.h"
#include "trade/forms/RightsGroupQuestion.h"
#include "trade/core/TradeCoreHooks.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/IdListField.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/forms/EditFormulaNDoc.h"
#include "trade/forms/ModelCalcPanelSetting.h"
#include "trade/core/SettingsRows.h"
#include "trade/forms/SettingsListFrame.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

// Besides the window title, this heads the questions asked on creating a rights group and on
// deleting a record.
constexpr const char* kCaption = "Настройка объектов учета";


// An empty box reads as 0, the same value fieldInt gives for a null column, so callers test only
// for a key above 0.
int keyOf(const LookupComboBox& Box) {
    const Variant k = Box.keyValue();
    return k.isEmpty() ? 0 : int(k.asIntOr(0));
}

// The reverse of keyOf: 0 or a negative id empties the box instead of looking for a record with
// that key. Showing -1 and reading it back through keyOf therefore gives 0.
void showKey(LookupComboBox& Box, int Id) { Box.setKeyValue(Id > 0 ? Variant(int64_t(Id)) : Variant()); }

// The objects of accounting of an id list, for a default chosen among them.
void fillObjectsOfList(LookupComboBox& Box, const std::string& IdList) {
    // The two vectors run in parallel, caption r belonging to key r, so every push to one needs a
    // push to the other. The blank first pair lets the user choose no default.
    std::vector<std::string> captions{""};
    std::vector<Variant> keys{Variant()};
    try {
        const TSqlCondition in = SQLWhereFromCommaString(IdList, "Id");
        // An id list that yields no condition leaves the box with the blank entry alone; without
        // this test the SELECT would end in a WHERE with nothing to compare.
        if (!in.Text.empty()) {
            const TSelectedRows rows =
                SelectRows(MainConnectionName, "SELECT Id, Name FROM Type_oper WHERE " + in.Text + " ORDER BY Code",
                           in.Params);
            for (size_t r = 0; r < rows.Rows.size(); ++r) {
                captions.push_back(TrimRight(rows.Field(r, "Name").asString()));
                keys.push_back(Variant(int64_t(rows.Field(r, "Id").asInt64())));
            }
        }
    } catch (const std::exception& e) {
        // A failed query is only logged: the box then offers what was collected so far, at least
        // the blank entry, and the card stays usable.
        WriteErrorLog(std::string("TfrmTypeOperKart: ") + e.what());
    }
    // The key is read before the list is replaced and set again after it, so that editing the id
    // list does not lose a default the user has already chosen.
    const Variant kept = Box.keyValue();
    Box.setList(std::move(captions), std::move(keys));
    Box.setKeyValue(kept);
}

} // namespace

// Only builds controls and handlers; no query is opened here. OpenTypeOperKart must afterwards
// call SetEnabledControl and InitQuery, since ShowCurrentRow touches controls of all five pages
// and needs them built.
TfrmTypeOperKart::TfrmTypeOperKart(Component* owner) : TFormKart(owner) {
    setCaption(kCaption);
    setHelpContext(*this, 382);
    TSettingsListFrame frame = BuildSettingsListFrame(
        *this, qType_Oper, dsType_Oper, "Type_oper", "grdTypeOper", 1000, 640, [this] {
            // Scroll events are ignored in two cases: while code reopens or inserts (scrolling_),
            // because the caller shows the row itself when done, and while editing, because
            // reloading would overwrite what the user has entered in the unbound controls.
            if (!scrolling_ && !editing_) ShowCurrentRow();
        },
        [this] { btnOkClick(); }, [this] { BtnCancel1Click(); });
    btnOk = frame.Ok;
    BtnCancel1 = frame.Cancel;
    grdTypeOper = frame.Grid;
    InsertRecord = frame.Insert;
    // FilterChanged reads these filters by position: 0 is IdSpr, 1 is IdFilial, 2 is
    // IdSettingGroup. Reordering the entries here means changing the indexes there.
    Bar = AddSettingsListFilters(
        frame,
        {{"cmbIdSprFiltr", "СХ",
          "SELECT Type_oper.IdSpr, CommonSpr.Name FROM Type_oper, CommonSpr where Type_oper.IdSpr = CommonSpr.Id "
          "group by Type_oper.IdSpr, CommonSpr.Name order by CommonSpr.Name",
          "IdSpr"},
         {"cmbFilialFiltr", "Филиал", "SELECT * FROM FilialList order by FilialList.Name"},
         {"cmbSettingGroupFiltr", "Раздел настроек", "Select * from SettingGroup order by Name"}},
        [this] { FilterChanged(); }, [this] { FilterChanged(); }, [this] { btnSettingGroupClick(); });
    grdTypeOper->addColumn("Code", "Код", 70);
    grdTypeOper->addColumn("Name", "Наименование", 250);
    BindSettingsListLayout(*this, *grdTypeOper, 382);
    DBNavigator = AddSettingsListNavigator(*frame.Bottom, dsType_Oper,
                                           {.Insert = [this] { navBtnInsert(); },
                                            .Copy = [this] { itemCopyRecordClick(); },
                                            .Delete = [this] { navBtnDelete(); },
                                            .Edit = [this] { navBtnEdit(); },
                                            .Refresh = [this] { navBtnRefresh(); },
                                            .FilterOff = [this] { navBtnFilterOff(); },
                                            .Exit = [this] { close(); }});

    PopupMenu = make<qx::ui::PopupMenu>("PopupMenu");
    PopupMenu->add("Сортировка", textToShortCut("F3"), [this](Component*) { grdTypeOper->ShowSortMenu(); });
    PopupMenu->add("Добавить", 0, [this](Component*) { navBtnInsert(); });
    PopupMenu->add("Изменить", 0, [this](Component*) { navBtnEdit(); });
    PopupMenu->add("Копировать", 0, [this](Component*) { itemCopyRecordClick(); });
    PopupMenu->add("Удалить", 0, [this](Component*) { navBtnDelete(); });
    PopupMenu->add("Изменить статус", textToShortCut("Ctrl+Enter"), [this](Component*) { itemStatusClick(); });
    PopupMenu->add("Удаление отмеченных записей", textToShortCut("Ctrl+Del"), [this](Component*) { itemPacketDelClick(); });
    PopupMenu->add("Создать группу в дереве прав", 0, [this](Component*) { itemRightsClick(); });
    PopupMenu->add("Удалить группу в дереве прав", 0, [this](Component*) { N1Click(); });
    PopupMenu->add("Принадлежность к разделу настроек", 0, [this](Component*) { btnSettingGroupClick(); });
    MenuItem* more = PopupMenu->add("Дополнительно");
    // The entries come from the TypeOperListActions table, so a new list action needs no change
    // here. Each handler captures its index by value and ListActionClick looks the action up again
    // when clicked.
    for (size_t i = 0; i < TypeOperListActions().size(); ++i)
        more->add(TypeOperListActions()[i].Caption, 0, [this, i](Component*) { ListActionClick(i); });
    more->add("Пакетное копирование объектов учета", 0, [this](Component*) { N6Click(); });
    more->add("Замена фрагментов наименования в настройках", 0, [this](Component*) { N21Click(); });
    grdTypeOper->setPopupMenu(PopupMenu);
    StatusBar = AddSettingsListStatusBar(*this, *grdTypeOper, *PopupMenu);
    AddSettingsListContextSearch(Bar, *grdTypeOper, [this] { FilterChanged(); });

    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Client);
    pgCommon = pgc->addPage("pgCommon", "Общие");
    pgInterface = pgc->addPage("pgInterface", "Интерфейс");
    pgPlat = pgc->addPage("pgPlat", "Платежи");
    pgPrint = pgc->addPage("pgPrint", "Отчеты");
    pgCorrOper = pgc->addPage("pgCorrOper", "Допустимые корреспондеции");
    // Can fire before the list is open; RefreshForm returns at once while the dataset is inactive.
    pgc->OnChange = [this](Component*) { RefreshForm(); };
    buildCommonPage();
    buildInterfacePage();
    buildPlatPage();
    buildPrintPage();
    buildCorrOperPage();
}

// The scroll handler captures this form, so it is dropped first, and the data source is then
// detached so that the bound controls stop following the dataset while the window is taken apart.
TfrmTypeOperKart::~TfrmTypeOperKart() {
    qType_Oper.afterScroll = nullptr;
    dsType_Oper.setDataSet(nullptr);
}

// The form's own Shop wins over the global MainShop. With neither it throws, so actions that need
// the trade core stop before changing anything through it; ownersKind is the variant that
// tolerates having none.
TShop& TfrmTypeOperKart::shop() const {
    TShop* s = Shop ? Shop : MainShop;
    if (!s) throw std::runtime_error("Нет объекта магазина");
    return *s;
}

namespace {

// The name matters as much as the text: RefreshForm and showBuhSchet find labels by name to hide
// them with their controls. The label is returned so that callers can replace the default width of
// 220.
Label* label(Control& Parent, const char* Name, const char* Text, int Left, int Top) {
    auto* l = Parent.add<Label>(Name);
    l->setCaption(Text);
    l->setBounds(Left, Top, 220, 16);
    return l;
}

// The box is bound to its column and stores 1 or 0 there, which is what RefreshForm compares with
// when it reads ShowInReestr and Make2Reestr. Bound flags need no line in ShowCurrentRow or
// writeControls.
DBCheckBox* flag(Control& Parent, qx::db::DataSource& Source, const char* Name, const char* Field, const char* Text,
                 int Left, int Top) {
    auto* c = Parent.add<DBCheckBox>(Name);
    c->setCaption(Text);
    c->setBounds(Left, Top, 300, 20);
    c->valueChecked = "1";
    c->valueUnchecked = "0";
    c->setDataSource(&Source);
    c->setDataField(Field);
    return c;
}

DBEdit* edit(Control& Parent, qx::db::DataSource& Source, const char* Name, const char* Field, int Left, int Top,
             int Width = 300) {
    auto* e = Parent.add<DBEdit>(Name);
    e->setBounds(Left, Top, Width, 24);
    e->setDataSource(&Source);
    e->setDataField(Field);
    return e;
}

// Not bound to data: the item index itself is the stored value, so the order of Items is part of
// the data format. Inserting an item in the middle would change the meaning of records already
// saved.
ComboBox* combo(Control& Parent, const char* Name, std::vector<std::string> Items, int Left, int Top) {
    auto* c = Parent.add<ComboBox>(Name);
    c->setStyle(ComboBox::Style::DropDownList);
    c->setItems(std::move(Items));
    c->setBounds(Left, Top, 300, 24);
    return c;
}

// The list is left empty here; loadLookups or fillObjectsOfList fills it later. Callers attach the
// handler that writes the column.
LookupComboBox* lookup(Control& Parent, const char* Name, int Left, int Top) {
    auto* c = Parent.add<LookupComboBox>(Name);
    c->setStyle(ComboBox::Style::DropDownList);
    c->setKeyField("Id");
    c->setListField("Name");
    c->setBounds(Left, Top, 300, 24);
    return c;
}

// Code may be an empty string for a table shown without a code column; the list is then ordered by
// Name. For example "Code" orders Type_oper by Code, while the ListReports grids pass "" and get
// Name.
TcsListIdGrid* listGrid(Control& Parent, const char* Name, const char* Table, const char* Code, int Top,
                        int Height) {
    auto* g = Parent.add<TcsListIdGrid>(Name);
    g->TableName = Table;
    g->FieldName = "Name";
    g->FieldCode = Code;
    g->DefaultOrder = *Code ? Code : "Name";
    g->UseListWindow = true;
    g->setBounds(8, Top, 560, Height);
    return g;
}

} // namespace

void TfrmTypeOperKart::buildCommonPage() {
    Control& p = *pgCommon;
    label(p, "lblCode", "Код объекта учета", 8, 8);
    edtCode = edit(p, dsType_Oper, "edtCode", "Code", 240, 4, 120);
    label(p, "lblName", "Наименование", 8, 36);
    edtName = edit(p, dsType_Oper, "edtName", "Name", 240, 32);
    label(p, "lblHasRow", "Вид учета", 8, 64);
    cmbHasRow = combo(p, "cmbHasRow", {"Суммовой учет", "Учет ТМЦ", "Учет услуг"}, 240, 60);
    // The column is written at once and the card laid out again, because the choice decides which
    // controls apply: index 1 shows the two goods group boxes, index 0 shows the calculation
    // models panel.
    cmbHasRow->OnSelect = [this](Component*) {
        if (editing_) setFieldInt("Has_row", cmbHasRow->itemIndex());
        RefreshForm();
    };
    label(p, "lblDefaultStatus", "Статус документов", 8, 92);
    cmbDefaultStatus = combo(p, "cmbDefaultStatus", {"Черновик", "Чистовик"}, 240, 88);
    label(p, "lblShop", "Группа объектов ТМЦ", 8, 120);
    cmbShop = lookup(p, "cmbShop", 240, 116);
    label(p, "lblShopCena", "Группа объектов ТМЦ для выбора цены", 8, 148);
    cmbShopCena = lookup(p, "cmbShopCena", 240, 144);
    cmbShop->OnSelect = [this](Component*) {
        // An emptied box stores 0 here, whereas the boxes that go through setFieldKey store null.
        if (editing_) setFieldInt("IdShop", keyOf(*cmbShop));
    };
    cmbShopCena->OnSelect = [this](Component*) {
        if (editing_) setFieldInt("IdShopCena", keyOf(*cmbShopCena));
    };
    chkUseCurrency = flag(p, dsType_Oper, "chkUseCurrency", "UseCurrency", "Валютный учет", 8, 176);
    chkUseSF = flag(p, dsType_Oper, "chkUseSF", "UseSF", "Счет-фактура", 8, 200);
    chkHasNacenka = flag(p, dsType_Oper, "chkHasNacenka", "Has_nacenka", "Наценка", 8, 224);
    chkAnalit = p.add<CheckBox>("chkAnalit");
    chkAnalit->setCaption("Аналитика");
    chkAnalit->setBounds(8, 252, 200, 20);
    // Ticking the box stores the reference now selected in cmbTypeSpr, subject to the same check
    // as choosing it by hand. Clearing it stores 0, which ShowCurrentRow later reads as an
    // unticked box.
    chkAnalit->OnClick = [this](Component*) {
        if (!editing_) return;
        if (chkAnalit->checked())
            cmbTypeSprChange();
        else
            setFieldInt("Type_spr", 0);
        RefreshForm();
    };
    cmbTypeSpr = lookup(p, "cmbTypeSpr", 240, 248);
    // Remembers the reference held on entering the box; cmbTypeSprChange returns to it when the
    // new choice is refused.
    cmbTypeSpr->OnEnter = [this](Component*) { typeSprEntered_ = keyOf(*cmbTypeSpr); };
    cmbTypeSpr->OnSelect = [this](Component*) { cmbTypeSprChange(); };
    label(p, "lblCodeSprDefault", "Код по умолчанию", 8, 280);
    edtCodeSprDefault = edit(p, dsType_Oper, "edtCodeSprDefault", "CodeSprDefault", 240, 276, 160);

    cmbCurrency = lookup(p, "cmbCurrency", 240, 172);
    cmbCurrency->setHint("Основная валюта");
    cmbCurrency->OnSelect = [this](Component*) {
        if (editing_) setFieldInt("IdCurrency", keyOf(*cmbCurrency));
    };
    // The currency box is visible only while this flag is ticked, so the layout is refreshed on a
    // click.
    chkUseCurrency->OnClick = [this](Component*) { RefreshForm(); };
    label(p, "lblBuhBook", "Книга бухгалтерских проводок", 8, 308);
    cmbBuhBook = lookup(p, "cmbBuhBook", 240, 304);
    // The account panel depends on the book: RefreshForm ends in showBuhSchet, which narrows the
    // accounts to the plan of the newly chosen book.
    cmbBuhBook->OnSelect = [this](Component*) {
        if (!editing_) return;
        setFieldInt("IdBuhBook", keyOf(*cmbBuhBook));
        RefreshForm();
    };
    // The panels write their column when a record is chosen or typed.
    auto panel = [&](const char* name, const char* caption, int top, const char* table, const char* code,
                     const char* column) {
        // Skips the three-letter prefix of the control name, so "pnlBuhSchet" gets the label
        // "lblBuhSchet". showBuhSchet looks the label up by that name, so renaming the panel
        // breaks the pairing.
        label(p, (std::string("lbl") + (name + 3)).c_str(), caption, 8, top + 4);
        auto* c = p.add<TcsPanelCode>(name);
        c->setBounds(240, top, 300, 24);
        c->TableName = table;
        c->SetFieldCode(code);
        c->SetFieldName("Name");
        c->SetCaption(caption);
        c->UpdateHint();
        // The handler outlives this function, so it captures c and column by value; column stays
        // valid because the callers pass string literals.
        c->AfterUserSetCode = [this, c, column](Component*) {
            if (editing_) setFieldInt(column, c->IdValue());
        };
        return c;
    };
    pnlBuhSchet = panel("pnlBuhSchet", "Счет", 332, "BuhPlanSchet", "Schet", "IdBuhSchet");
    pnlIdSpr = panel("pnlIdSpr", "Субъект хозяйствования", 360, "CommonSpr", "Code", "IdSpr");
    // The owners are the records of the reference kind the common settings
    // name; without it there is nothing to choose from.
    pnlIdSpr->OpenPickList = [this](TcsPanelCode&) {
        // Gives false when the kind is known and true once the message has been shown in place of
        // a list.
        if (ownersKind() > 0) return false;
        ShowInfo(
            "Определите тип справочника <Субъекты хозяйствования> (Общие параметры системы => ОСНОВНАЯ_НАСТРОЙКА)");
        return true;
    };
    pnlFilial = panel("pnlFilial", "Филиал", 388, "FilialList", "Id", "IdFilial");
}

// Gives 0 instead of throwing when there is no shop, because loadLookups calls it each time the
// card leaves editing. The owners are then filtered by Id_Type=0.
int TfrmTypeOperKart::ownersKind() const {
    const TShop* s = Shop ? Shop : MainShop;
    return s ? s->IdTypeSprOfOwners : 0;
}

void TfrmTypeOperKart::buildInterfacePage() {
    Control& p = *pgInterface;
    // Two columns, of the incoming and the outgoing documents, side by side
    // within the page (the list takes 360 of the card's 1000 pixels).
    constexpr int kColumn = 300, kRight = 320;
    // The left column runs from 8 to 308 and the right one from 320 to 620; with the 360 of the
    // list that ends at 980, inside the 1000 pixels of the window.
    chkShowInReestr = flag(p, dsType_Oper, "chkShowInReestr", "ShowInReestr", "Показывать реестр документов в меню. ",
                           8, 8);
    chkShowInReestr->OnClick = [this](Component*) { RefreshForm(); };
    chkMake2Reestr = flag(p, dsType_Oper, "chkMake2Reestr", "Make2Reestr", "Разделять приходные/ расходные документы",
                          8, 32);
    chkMake2Reestr->OnClick = [this](Component*) { RefreshForm(); };
    label(p, "lblIn", "Приходные документы", 8, 60);
    label(p, "lblOut", "Расходные документы", kRight, 60);
    label(p, "lblNameReestr", "Наименование реестра", kRight + kColumn + 8, 84)->setWidth(160);
    edtNameReestr1 = edit(p, dsType_Oper, "edtNameReestr1", "NameReestr1", 8, 80, kColumn);
    edtNameReestr2 = edit(p, dsType_Oper, "edtNameReestr2", "NameReestr2", kRight, 80, kColumn);
    edtKontrAgentName1 = edit(p, dsType_Oper, "edtKontrAgentName1", "KontrAgentName1", 8, 108, kColumn);
    edtKontrAgentName2 = edit(p, dsType_Oper, "edtKontrAgentName2", "KontrAgentName2", kRight, 108, kColumn);
    chkMakeN1 = flag(p, dsType_Oper, "chkMakeN1", "MakeN1", "Автоматическая нумерация", 8, 136);
    chkMakeN2 = flag(p, dsType_Oper, "chkMakeN2", "MakeN2", "Автоматическая нумерация", kRight, 136);
    // The caption stands at top and the editor 18 pixels lower: for top 164 the editor takes 182
    // to 203, clear of the next caption at 208. The label keeps the whole control name
    // ("lbledtNDocFormula1"), unlike the other helpers here, and RefreshForm spells it that way.
    auto formula = [&](const char* name, const char* caption, int left, int top) {
        label(p, (std::string("lbl") + name).c_str(), caption, left, top)->setWidth(kColumn);
        auto* f = p.add<TcsEditFormulaNDoc>(name);
        f->setBounds(left, top + 18, kColumn, 21);
        // Copies the pointer as it is during construction; InitQuery hands it over again, since
        // Shop may be assigned after the form is created.
        f->Shop = Shop;
        return f;
    };
    edtNDocGeneratorFormula1 =
        formula("edtNDocGeneratorFormula1", "Формула числового значения номера документа", 8, 164);
    edtNDocFormula1 = formula("edtNDocFormula1", "Формула форматирования № док-та", 8, 208);
    edtNDocGeneratorFormula2 =
        formula("edtNDocGeneratorFormula2", "Формула числового значения номера документа", kRight, 164);
    edtNDocFormula2 = formula("edtNDocFormula2", "Формула форматирования № док-та", kRight, 208);
    // These options have no column of their own. A click changes a flag in Options, and
    // writeControls stores the whole set as text in SettingValues, so a cancelled edit is undone
    // when ShowCurrentRow loads Options again.
    auto option = [&](const char* name, const char* caption, int left, int top, const char* key) {
        auto* c = p.add<CheckBox>(name);
        c->setCaption(caption);
        c->setBounds(left, top, kColumn, 20);
        c->OnClick = [this, c, key](Component*) {
            if (editing_) Options.SetFlag(key, c->checked());
        };
        return c;
    };
    chkBudget1 = option("chkBudget1", "Бюджетирование", 8, 256, "INPUTBUDGETINFO1");
    chkBudget2 = option("chkBudget2", "Бюджетирование", kRight, 256, "INPUTBUDGETINFO2");
    chkAskFiltr = option("chkAskFiltr", "Спрашивать фильтр при загрузке реестра документов", 8, 284, "ASKFILTRINREESTR");
    // Stretches the caption over both columns: 320 + 300 - 8 = 612, so a box starting at 8 ends at
    // 620, the right edge of the second column.
    chkAskFiltr->setWidth(kRight + kColumn - 8);
    auto register_ = [&](const char* name, const char* caption, int left, int top, const char* column) {
        label(p, (std::string("lbl") + (name + 3)).c_str(), caption, left, top)->setWidth(kColumn);
        auto* c = lookup(p, name, left, top + 18);
        c->setWidth(kColumn);
        c->OnSelect = [this, c, column](Component*) {
            // Goes through setFieldKey, so choosing the blank entry clears the column to null
            // instead of storing 0.
            if (editing_) setFieldKey(column, keyOf(*c));
        };
        return c;
    };
    cmbReestrFieldsInDoc1 = register_("cmbReestrFieldsInDoc1", "Реестр дополнительной информации в документе", 8, 312,
                                      "IdReestrFieldsInDoc1");
    cmbReestrFieldsInDoc2 = register_("cmbReestrFieldsInDoc2", "Реестр дополнительной информации в документе", kRight,
                                      312, "IdReestrFieldsInDoc2");
    cmbReestrFields1 =
        register_("cmbReestrFields1", "Реестр дополнительной информации вне документа", 8, 356, "IdReestrFields1");
    cmbReestrFields2 =
        register_("cmbReestrFields2", "Реестр дополнительной информации вне документа", kRight, 356, "IdReestrFields2");
}

void TfrmTypeOperKart::buildPlatPage() {
    Control& p = *pgPlat;
    lblAllocation = label(p, "lblAllocation", "Разнесение платежей по документам", 8, 8);
    lblAllocation->setWidth(560);
    chkAskDeletePlatOutDoc = flag(p, dsType_Oper, "chkAskDeletePlatOutDoc", "AskDeletePlatOutDoc",
                                  "Предлагать удалять неразнесенные платежи", 16, 28);
    chkShowDocByPlat = flag(p, dsType_Oper, "chkShowDocByPlat", "ShowDocByPlat",
                            "При сохранении документа предлагать накладные к оплате", 16, 52);
    chkUseSrokOpl = flag(p, dsType_Oper, "chkUseSrokOpl", "UseSrokOpl", "Срок оплаты", 8, 80);
    chkShowCurrentSaldoSpr =
        flag(p, dsType_Oper, "chkShowCurrentSaldoSpr", "ShowCurrentSaldoSpr", "Показывать текущее сальдо", 8, 104);
    chkUsePlat = flag(p, dsType_Oper, "chkUsePlat", "UsePlat",
                      "Формировать платежные документы - показывать сумму оплачено", 8, 128);
    label(p, "lblTypeKontragent", "Вид контрагента", 8, 156);
    cmbTypeKontragent = combo(p, "cmbTypeKontragent", {"", "Поставщик", "Покупатель", "3 контрагент"}, 240, 152);
    grdPlatOper = listGrid(p, "grdPlatOper", "Type_oper", "Code", 184, 200);
    // The default is chosen among the objects of this grid, so its box is refilled whenever the
    // list changes.
    grdPlatOper->OnChangeListId = [this](Component*) { fillDefaultBoxes(); };
    label(p, "lblPlatOperByDefault", "По умолчанию", 8, 392);
    cmbPlatOperByDefault = lookup(p, "cmbPlatOperByDefault", 240, 388);
    cmbPlatOperByDefault->OnSelect = [this](Component*) {
        if (editing_) setFieldKey("PlatOperByDefault", keyOf(*cmbPlatOperByDefault));
    };
}

void TfrmTypeOperKart::buildPrintPage() {
    Control& p = *pgPrint;
    label(p, "lblPrintForms", "В реестрах", 8, 4);
    // Three lists of 140 pixels: the page of a window of its first size holds them.
    grdPrintForms = listGrid(p, "grdPrintForms", "ListReports", "", 22, 140);
    label(p, "lblOperReportForms", "В отчетах", 8, 168);
    grdOperReportForms = listGrid(p, "grdOperReportForms", "ListReports", "", 186, 140);
    label(p, "lblSprReportForms", "В справочниках", 8, 332);
    grdSprReportForms = listGrid(p, "grdSprReportForms", "ListReports", "", 350, 140);
}

void TfrmTypeOperKart::buildCorrOperPage() {
    Control& p = *pgCorrOper;
    ModelCalcPanel = p.add<TModelCalcPanelSetting>("ModelCalcPanel");
    ModelCalcPanel->setBounds(8, 8, 560, 260);
    // Both defaults on this page are picked from this grid's ids, so a change of the list refills
    // them.
    ModelCalcPanel->CorrOperGrid->OnChangeListId = [this](Component*) { fillDefaultBoxes(); };
    label(p, "lblKindTypeOperList", "Вид списка объектов учета", 8, 280);
    cmbKindTypeOperList =
        combo(p, "cmbKindTypeOperList", {"В виде выпадающего списка", "В виде справочника"}, 240, 276);
    auto byDefault = [&](const char* name, const char* caption, int top, const char* column) {
        label(p, (std::string("lbl") + (name + 3)).c_str(), caption, 8, top + 4);
        auto* c = lookup(p, name, 240, top);
        c->OnSelect = [this, c, column](Component*) {
            if (editing_) setFieldKey(column, keyOf(*c));
        };
        return c;
    };
    cmbCorrOperDefault1 = byDefault("cmbCorrOperDefault1", "Приходные документы", 308, "CorrOperDefault1");
    cmbCorrOperDefault2 = byDefault("cmbCorrOperDefault2", "Расходные документы", 336, "CorrOperDefault2");
}

// Runs from SetEnabledControl(false) only, that is on opening the window and after saving or
// cancelling. The lists thus pick up new reference records between edits but are not replaced
// under a box the user is working with.
void TfrmTypeOperKart::loadLookups() {
    FillSettingsLookup(*cmbTypeSpr, "select Id, Name from DefineSpr where Status >= 0 order by Name");
    for (LookupComboBox* box : {cmbReestrFieldsInDoc1, cmbReestrFieldsInDoc2, cmbReestrFields1, cmbReestrFields2})
        FillSettingsLookup(*box, "SELECT Id, Name FROM ReestrListFields WHERE TypeDoc=0 AND Status >=0 ORDER BY Name");
    FillSettingsLookup(*cmbShop, "SELECT Id, Name FROM Shops ORDER BY Name");
    FillSettingsLookup(*cmbShopCena, "SELECT Id, Name FROM Shops ORDER BY Name");
    FillSettingsLookup(*cmbCurrency, "SELECT Id, Name FROM CurrencyList ORDER BY Name");
    FillSettingsLookup(*cmbBuhBook, "SELECT Id, Name FROM BuhBooks WHERE Status >= 0 ORDER BY Name");
    pnlIdSpr->SetFilterText("Status >= 0 and Id_Type=" + std::to_string(ownersKind()));
    try {
        // A failure is logged and not passed on, so the rest of the card still opens without the
        // list of models.
        ModelCalcPanel->OpenModelList();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmTypeOperKart: ") + e.what());
    }
    const bool budget = csCommonSetting && csCommonSetting->ReadBool("БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", false, "");
    chkBudget1->setEnabled(budget);
    chkBudget2->setEnabled(budget);
}

// Gives 0 for a closed or empty list, which the row actions treat as nothing to act on.
int TfrmTypeOperKart::CurrentId() const { return qType_Oper.active() && !qType_Oper.isEmpty() ? fieldInt("Id") : 0; }

// A closed dataset, an absent column and a null all read as 0. That lets the card work with a
// database lacking an optional column, but a caller cannot tell these cases apart.
int TfrmTypeOperKart::fieldInt(const char* Name) const {
    qx::db::Field* f = qType_Oper.active() ? qType_Oper.findField(Name) : nullptr;
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// An absent column is skipped silently. The dataset must already be in edit or insert mode, which
// is why the control handlers test editing_ before calling this.
void TfrmTypeOperKart::setFieldInt(const char* Name, int Value) {
    if (qx::db::Field* f = qType_Oper.findField(Name)) f->setAsInteger(Value);
}

// For references where no choice is kept as null: a Value of 0 or less clears the column, and 12
// stores 12.
void TfrmTypeOperKart::setFieldKey(const char* Name, int Value) {
    qx::db::Field* f = qType_Oper.findField(Name);
    if (!f) return;
    if (Value > 0) f->setAsInteger(Value);
    else f->clear();
}

// Must run after the grids have received their ids and before the default keys are shown;
// ShowCurrentRow keeps that order. The objects for incoming and outgoing documents share one
// source list.
void TfrmTypeOperKart::fillDefaultBoxes() {
    fillObjectsOfList(*cmbPlatOperByDefault, grdPlatOper->GetListId());
    const std::string corr = ModelCalcPanel->CorrOperGrid->GetListId();
    fillObjectsOfList(*cmbCorrOperDefault1, corr);
    fillObjectsOfList(*cmbCorrOperDefault2, corr);
}

void TfrmTypeOperKart::FilterChanged() {
    // A new filter would close the dataset and drop the record being edited, so nothing happens
    // until it is saved or cancelled.
    if (editing_) return;
    Filter.IdSpr = SettingsFilterKey(*Bar.Filters[0]);
    Filter.IdFilial = SettingsFilterKey(*Bar.Filters[1]);
    Filter.IdSettingGroup = SettingsFilterKey(*Bar.Filters[2]);
    Filter.HideClosed = Bar.HideClosed->down();
    Filter.Search = Bar.Search->text();
    InitQuery();
}

void TfrmTypeOperKart::navBtnFilterOff() {
    if (editing_) return;
    // Clears the three lookups first and queries once afterwards. The search text and the switch
    // that hides closed records stay as they are.
    for (LookupComboBox* box : Bar.Filters) box->setKeyValue(Variant());
    FilterChanged();
}

void TfrmTypeOperKart::InitQuery() {
    for (auto* e : {edtNDocGeneratorFormula1, edtNDocFormula1, edtNDocGeneratorFormula2, edtNDocFormula2})
        e->Shop = Shop;
    const TSqlCondition sql = BuildTypeOperListSql(Filter);
    // Skips reopening when the text is unchanged. With parameters the query is always run again,
    // because the same text may carry other values, such as a different search string.
    if (qType_Oper.active() && qType_Oper.SqlText() == sql.Text && sql.Params.empty()) return;
    qType_Oper.close();
    qType_Oper.SetSqlText(sql.Text);
    sql.ApplyTo(qType_Oper.params());
    // Opening the dataset moves it to a row and would call the scroll handler; the row is shown
    // once, below. The flag is reset before the exception goes on, as otherwise the card would
    // stop following the list.
    scrolling_ = true;
    try {
        qType_Oper.open();
    } catch (...) {
        scrolling_ = false;
        throw;
    }
    scrolling_ = false;
    ShowCurrentRow();
}

// Unlike InitQuery, always closes and reopens, since the rows may have changed under the same
// query. The current id is taken first because closing loses the position.
void TfrmTypeOperKart::navBtnRefresh() {
    const int id = CurrentId();
    scrolling_ = true;
    qType_Oper.close();
    try {
        qType_Oper.open();
        // If the record is gone, as after a deletion, or no longer passes the filter, the list
        // falls back to its first row.
        if (id > 0 && !qType_Oper.locate("Id", qx::db::Value(id))) qType_Oper.first();
    } catch (const std::exception& e) {
        // After a failed reopening the dataset stays closed, and ShowCurrentRow below leaves the
        // card as it was.
        WriteErrorLog(std::string("TfrmTypeOperKart: ") + e.what());
    }
    scrolling_ = false;
    ShowCurrentRow();
}

// Copies the row into the controls that are not bound to the data source. It is also called just
// after a record is opened for editing, so it must show the edit buffer: a new record appears with
// its zeroed columns, a copy with its changed name.
void TfrmTypeOperKart::ShowCurrentRow() {
    if (!qType_Oper.active()) return;
    qx::db::Field* values = qType_Oper.findField("SettingValues");
    Options.Load(values && !values->isNull() ? values->asString() : std::string());
    auto text = [&](const char* name) {
        qx::db::Field* f = qType_Oper.findField(name);
        return f && !f->isNull() ? f->asString() : std::string();
    };
    cmbHasRow->setItemIndex(fieldInt("Has_row"));
    cmbDefaultStatus->setItemIndex(fieldInt("DefaultStatus"));
    chkAnalit->setChecked(fieldInt("Type_spr") > 0);
    showKey(*cmbTypeSpr, fieldInt("Type_spr"));
    showKey(*cmbShop, fieldInt("IdShop"));
    showKey(*cmbShopCena, fieldInt("IdShopCena"));
    showKey(*cmbCurrency, fieldInt("IdCurrency"));
    showKey(*cmbBuhBook, fieldInt("IdBuhBook"));
    // The book has to be in its box by now, because showBuhSchet reads the box and not the column
    // while editing.
    showBuhSchet();
    pnlIdSpr->SetIdValue(fieldInt("IdSpr"));
    pnlFilial->SetIdValue(fieldInt("IdFilial"));
    edtNDocGeneratorFormula1->SetText(text("NDocGeneratorFormula1"));
    edtNDocFormula1->SetText(text("NDocFormula1"));
    edtNDocGeneratorFormula2->SetText(text("NDocGeneratorFormula2"));
    edtNDocFormula2->SetText(text("NDocFormula2"));
    chkBudget1->setChecked(Options.ReadFlag("INPUTBUDGETINFO1"));
    chkBudget2->setChecked(Options.ReadFlag("INPUTBUDGETINFO2"));
    chkAskFiltr->setChecked(Options.ReadFlag("ASKFILTRINREESTR"));
    cmbTypeKontragent->setItemIndex(fieldInt("TypeKontrAgent"));
    grdPlatOper->SetListId(text("PlatOper"));
    grdPrintForms->SetListId(text("PrintForms"));
    grdOperReportForms->SetListId(text("OperReportForms"));
    grdSprReportForms->SetListId(text("SprReportForms"));
    // The grids and this panel are loaded before fillDefaultBoxes, which builds the choice of
    // defaults from their ids; the default keys follow last, once the lists contain them.
    ModelCalcPanel->Load(text("ModelsCalc"), text("CorrOper"));
    showKey(*cmbReestrFieldsInDoc1, fieldInt("IdReestrFieldsInDoc1"));
    showKey(*cmbReestrFieldsInDoc2, fieldInt("IdReestrFieldsInDoc2"));
    showKey(*cmbReestrFields1, fieldInt("IdReestrFields1"));
    showKey(*cmbReestrFields2, fieldInt("IdReestrFields2"));
    fillDefaultBoxes();
    showKey(*cmbPlatOperByDefault, fieldInt("PlatOperByDefault"));
    showKey(*cmbCorrOperDefault1, fieldInt("CorrOperDefault1"));
    showKey(*cmbCorrOperDefault2, fieldInt("CorrOperDefault2"));
    // KindTypeOperList is an optional column: without it the box is hidden, and writeControls
    // skips it for the same reason. A stored 1 selects the second item, and other values select
    // the first.
    cmbKindTypeOperList->setVisible(qType_Oper.findField("KindTypeOperList") != nullptr);
    cmbKindTypeOperList->setItemIndex(fieldInt("KindTypeOperList") == 1 ? 1 : 0);
    RefreshForm();
}

// Derives what is visible from the state of the record and changes no column directly. It can be
// called after any change, and ShowCurrentRow and SetEnabledControl both finish with it.
void TfrmTypeOperKart::RefreshForm() {
    if (!qType_Oper.active()) return;
    const bool inReestr = fieldInt("ShowInReestr") == 1;
    const bool two = fieldInt("Make2Reestr") == 1;
    // While editing, the box is taken as the current answer; an index of -1, nothing selected,
    // falls back to the stored column.
    const int hasRow = editing_ && cmbHasRow->itemIndex() >= 0 ? cmbHasRow->itemIndex() : fieldInt("Has_row");
    pgCorrOper->setTabVisible(inReestr);
    chkMake2Reestr->setVisible(inReestr);
    // The labels are not kept as members, so they are found by name; a name that finds nothing is
    // skipped without notice.
    auto shown = [&](const char* Name, bool Visible) {
        if (Control* c = find<Control>(Name)) c->setVisible(Visible);
    };
    for (Control* c : std::initializer_list<Control*>{
             lblAllocation, chkAskDeletePlatOutDoc, chkShowDocByPlat, chkUsePlat, grdPlatOper, cmbPlatOperByDefault,
             edtKontrAgentName1, edtKontrAgentName2, chkMakeN1, chkMakeN2, grdPrintForms, edtNDocGeneratorFormula1,
             edtNDocFormula1, edtNDocGeneratorFormula2, edtNDocFormula2, cmbReestrFieldsInDoc1, cmbReestrFieldsInDoc2,
             cmbReestrFields1, cmbReestrFields2})
        c->setVisible(inReestr);
    // The captions of the register block go with it.
    for (const char* name : {"lblIn", "lblOut", "lblPlatOperByDefault", "lblPrintForms", "lbledtNDocGeneratorFormula1",
                             "lbledtNDocFormula1", "lbledtNDocGeneratorFormula2", "lbledtNDocFormula2",
                             "lblReestrFieldsInDoc1", "lblReestrFieldsInDoc2", "lblReestrFields1", "lblReestrFields2"})
        shown(name, inReestr);
    // The names of the two registers matter only if the object is shown in the menu and its
    // documents are split. With ShowInReestr = 1 and Make2Reestr = 0 both edits stay hidden.
    edtNameReestr1->setVisible(inReestr && two);
    edtNameReestr2->setVisible(inReestr && two);
    shown("lblNameReestr", inReestr && two);
    cmbShop->setVisible(hasRow == 1);
    cmbShopCena->setVisible(hasRow == 1);
    shown("lblShop", hasRow == 1);
    shown("lblShopCena", hasRow == 1);
    ModelCalcPanel->setVisible(hasRow == 0);
    // Overrules the general enabling done by SetEnabledControl: the reference can be chosen only
    // while editing with the analytics box ticked.
    cmbTypeSpr->setEnabled(editing_ && chkAnalit->checked());
    edtCodeSprDefault->setVisible(chkAnalit->checked());
    shown("lblCodeSprDefault", chkAnalit->checked());
    cmbCurrency->setVisible(chkUseCurrency->checked());
    showBuhSchet();
}

// The account comes from the chart of the chosen book; without a book the
// panel is hidden and cleared.
void TfrmTypeOperKart::showBuhSchet() {
    // While editing, the book just chosen counts, even before the record is posted; otherwise the
    // stored one does.
    const int book = editing_ ? keyOf(*cmbBuhBook) : fieldInt("IdBuhBook");
    // Stays 0 when the book is not found or the query fails, so the panel is filtered by
    // IdBuhPlan=0 instead of keeping the plan of the previous book.
    int plan = 0;
    if (book > 0) {
        try {
            const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT IdBuhPlan FROM BuhBooks WHERE Id = :Id",
                                                  {{"Id", qx::db::Value(book)}});
            if (!rows.Rows.empty()) plan = int(rows.Field(0, "IdBuhPlan").asInt64());
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("TfrmTypeOperKart: ") + e.what());
        }
    }
    const bool shown = book > 0;
    pnlBuhSchet->setVisible(shown);
    if (Control* l = pgCommon->find<Control>("lblBuhSchet")) l->setVisible(shown);
    if (!shown) {
        // Cleared only if it holds an account, because this method runs on every refresh of the
        // card.
        if (pnlBuhSchet->IdValue() != 0) pnlBuhSchet->ClearClick();
        return;
    }
    const std::string filter = "IdBuhPlan=" + std::to_string(plan);
    // The filter is set only when it differs, as the method runs often while the book rarely
    // changes.
    if (pnlBuhSchet->FilterText() != filter) pnlBuhSchet->SetFilterText(filter);
    // During editing the panel keeps the account the user has chosen; reading the column back is
    // left to browsing.
    if (!editing_) pnlBuhSchet->SetIdValue(fieldInt("IdBuhSchet"));
}

// The one switch between browsing and editing. It changes only the controls and editing_; callers
// put the dataset itself into edit mode, post it or cancel it.
void TfrmTypeOperKart::SetEnabledControl(bool Editing) {
    editing_ = Editing;
    for (TabSheet* page : pgc->pages())
        for (Control* c : page->children())
            if (c != pgPrint && c != ModelCalcPanel) c->setEnabled(Editing);
    ModelCalcPanel->SetEditing(Editing);
    // Set apart from enabling, so the grids are told explicitly whether their id lists may be
    // changed.
    for (TcsListIdGrid* g : {grdPlatOper, grdPrintForms, grdOperReportForms, grdSprReportForms})
        g->ListIdReadOnly = !Editing;
    btnOk->setVisible(Editing);
    BtnCancel1->setVisible(Editing);
    // The list, its filters and its menu are closed off during editing, so the user cannot move to
    // another row or start a second action with a record still open.
    grdTypeOper->setEnabled(!Editing);
    if (Bar.Search) Bar.Search->parent()->setEnabled(!Editing);
    grdTypeOper->setPopupMenu(Editing ? nullptr : PopupMenu);
    if (!Editing) loadLookups();
    // Must come after the loop that enables all the controls, because RefreshForm disables the
    // analytics reference again where it does not apply.
    RefreshForm();
}

// Zeroes the numeric columns first, then assigns the key, so the new Id is not overwritten. The Id
// is needed this early because cmbTypeSprChange and btnOkClick read it before the record is
// posted.
void TfrmTypeOperKart::afterInsert() {
    NullNumericFieldsToZero(qType_Oper);
    ClearEmptyStringFields(qType_Oper);
    setFieldInt("Id", shop().GenId->NextId("TYPE_OPER"));
    setFieldInt("IdTreeTaskKart", 0);
    if (qType_Oper.findField("IdTreeTaskResort")) setFieldInt("IdTreeTaskResort", 0);
    pgc->setActivePage(pgCommon);
}

void TfrmTypeOperKart::navBtnInsert() {
    if (editing_) return;
    // Editing is switched on before the dataset moves; with scrolling_ this keeps the scroll
    // handler quiet until afterInsert has filled the new record and ShowCurrentRow shows it.
    SetEnabledControl(true);
    scrolling_ = true;
    if (qType_Oper.isEmpty())
        qType_Oper.append();
    else
        qType_Oper.insert();
    scrolling_ = false;
    afterInsert();
    ShowCurrentRow();
}

void TfrmTypeOperKart::navBtnEdit() {
    // Stops on an empty list too, where CurrentId gives 0.
    if (editing_ || CurrentId() <= 0) return;
    qType_Oper.edit();
    SetEnabledControl(true);
    ShowCurrentRow();
}

void TfrmTypeOperKart::itemCopyRecordClick() {
    if (editing_ || CurrentId() <= 0) return;
    TRecordStrings saved;
    // The source is saved before the insert, because afterwards the dataset stands on the new
    // blank record and the old values can no longer be read from it.
    RecordToStrings(qType_Oper, saved);
    const std::string name = qType_Oper["Name"].isNull() ? "" : qType_Oper["Name"].asString();
    SetEnabledControl(true);
    scrolling_ = true;
    qType_Oper.insert();
    scrolling_ = false;
    NullNumericFieldsToZero(qType_Oper);
    ClearEmptyStringFields(qType_Oper);
    StringsToRecord(qType_Oper, saved);
    // StringsToRecord has just brought in the values of the source, so the columns that must
    // differ are overwritten after it, starting with the key. Moving these lines above it would
    // leave the copy with the source's values.
    setFieldInt("Id", shop().GenId->NextId("TYPE_OPER"));
    qType_Oper["Code"].setAsString("");
    // Trailing blanks are trimmed first: "Услуги   " becomes "Услуги (Копия)".
    qType_Oper["Name"].setAsString(TrimRight(name) + " (Копия)");
    // The copy must not point to the rights groups and tree entries of the source, so these
    // references start from 0; columns the table lacks are passed over.
    for (const char* f : {"IdRights", "IdRights1", "IdRights2", "IdTreeTaskKart", "IdTreeTaskResort"})
        if (qType_Oper.findField(f)) setFieldInt(f, 0);
    ClearListObjects(&saved);
    pgc->setActivePage(pgCommon);
    ShowCurrentRow();
}

// Gathers the unbound controls into the open record without posting it. Gives false, after a
// warning, if a list is too long for its column; btnOkClick then stops and the card stays in
// editing.
bool TfrmTypeOperKart::writeControls() {
    auto setText = [&](const char* name, const std::string& value) {
        if (qx::db::Field* f = qType_Oper.findField(name)) f->setAsString(value);
    };
    // A box with nothing selected has index -1, which is stored as 0, the first item.
    setFieldInt("Has_row", std::max(0, cmbHasRow->itemIndex()));
    setFieldInt("DefaultStatus", std::max(0, cmbDefaultStatus->itemIndex()));
    setFieldInt("TypeKontrAgent", std::max(0, cmbTypeKontragent->itemIndex()));
    if (cmbKindTypeOperList->visible()) setFieldInt("KindTypeOperList", std::max(0, cmbKindTypeOperList->itemIndex()));
    // The analytic reference and the groups are written by their boxes when
    // chosen: a box whose list lacks the stored id must not clear it.
    setText("NDocGeneratorFormula1", edtNDocGeneratorFormula1->GetText());
    setText("NDocFormula1", edtNDocFormula1->GetText());
    setText("NDocGeneratorFormula2", edtNDocGeneratorFormula2->GetText());
    setText("NDocFormula2", edtNDocFormula2->GetText());
    // A list that does not fit its column is refused whole: a cut list would
    // end in another id.
    const std::pair<const char*, std::string> lists[] = {
        {"PlatOper", grdPlatOper->GetListId()},
        {"CorrOper", ModelCalcPanel->CorrOperGrid->GetListId()},
        {"ModelsCalc", ModelCalcPanel->GetModelsCalcText()},
        {"PrintForms", grdPrintForms->GetListId()},
        {"OperReportForms", grdOperReportForms->GetListId()},
        {"SprReportForms", grdSprReportForms->GetListId()},
    };
    // All the lists are checked before the first is written, so a refusal at the last one does not
    // leave the record with some lists new and others old.
    for (const auto& [column, value] : lists) {
        std::string warning;
        if (!TypeOperListFits(shop(), column, value, warning)) {
            ShowWarning(warning);
            return false;
        }
    }
    for (const auto& [column, value] : lists) setText(column, value);
    setText("SettingValues", Options.Text());
    return true;
}

// Gives true only if the record was posted. A refused check or a failed post leaves the card in
// editing with the entries intact, so the user can correct them and try again.
bool TfrmTypeOperKart::btnOkClick() {
    if (!editing_ || state() == qx::db::DataSetState::Browse) return false;
    if (!writeControls()) return false;
    TTypeOperPostRow row;
    // Read from the record after writeControls, so the check sees the values about to be posted.
    // The copy also keeps the id and name for the steps after the post, when the current row may
    // change.
    row.Id = fieldInt("Id");
    row.Code = qType_Oper["Code"].isNull() ? "" : qType_Oper["Code"].asString();
    row.Name = qType_Oper["Name"].isNull() ? "" : qType_Oper["Name"].asString();
    row.Has_row = fieldInt("Has_row");
    row.IdShop = fieldInt("IdShop");
    row.Type_spr = fieldInt("Type_spr");
    row.TypeKontragent = fieldInt("TypeKontrAgent");
    std::vector<std::string> warnings;
    std::string error;
    if (!CheckTypeOperPost(shop(), row, warnings, error)) {
        ShowError(error);
        return false;
    }
    // Warnings are only shown; saving goes on. An error has already ended the method above.
    for (const std::string& w : warnings) ShowWarning(w);
    NullNumericFieldsToZero(qType_Oper);
    ClearEmptyStringFields(qType_Oper);
    try {
        qType_Oper.Post();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // Editing ends before the list is reopened, so that showBuhSchet takes the book and account
    // from the stored row, and before the rights question, which concerns a record already saved.
    SetEnabledControl(false);
    const int id = row.Id;
    if (TypeOperNeedsRights(shop(), id) &&
        AskRightsGroupQuestion(kCaption, "Создать группу прав для объекта учета <" + TrimRight(row.Name) + "> ?"))
        CreateTypeOperRights(shop(), id);
    // Comes after the rights group is created, so that the list rereads the row with whatever that
    // step has changed in it.
    navBtnRefresh();
    NotifyRegistersChanged(id, 0);
    return true;
}

void TfrmTypeOperKart::BtnCancel1Click() {
    if (!editing_) return;
    // Cancelling an insert moves the dataset back to another row, so the scroll handler is held
    // off. The lookups are then refilled by SetEnabledControl before ShowCurrentRow sets their
    // keys.
    scrolling_ = true;
    qType_Oper.cancel();
    scrolling_ = false;
    SetEnabledControl(false);
    ShowCurrentRow();
}

void TfrmTypeOperKart::itemStatusClick() {
    if (editing_ || CurrentId() <= 0) return;
    const int id = CurrentId();
    qType_Oper.edit();
    // Switches between 0 and -1: 0 becomes -1, and any other value, -1 included, becomes 0.
    setFieldInt("Status", fieldInt("Status") == 0 ? -1 : 0);
    try {
        qType_Oper.Post();
    } catch (const std::exception& e) {
        // Takes the dataset out of edit mode after a failed post, so the old status stays and the
        // refresh below starts from a closed edit.
        qType_Oper.cancel();
        ShowError(e.what());
    }
    navBtnRefresh();
    NotifyRegistersChanged(id, 0);
}

// Asks the trade core first and the user second: a record that may not be deleted is refused with
// its reason, without a pointless confirmation.
void TfrmTypeOperKart::navBtnDelete() {
    const int id = CurrentId();
    if (editing_ || id <= 0) return;
    std::string reason;
    if (!CheckTypeOperForDelete(shop(), id, reason)) {
        ShowError("Удаление объекта учета " + Trim(qType_Oper["Code"].asString()) + " " +
                  Trim(qType_Oper["Name"].asString()) + "\r" + reason);
        return;
    }
    if (!AskQuestion(kCaption, "Удалять текущую запись ?")) return;
    // The mark is removed along with the record, so that later batch actions, which work from the
    // marks, do not receive an id that no longer exists.
    if (InsertRecord->IsMarked(id)) InsertRecord->UnmarkRecord(id);
    if (!DeleteTypeOper(shop(), id, reason)) ShowError(reason);
    navBtnRefresh();
    NotifyRegistersChanged(id, 0);
}

void TfrmTypeOperKart::itemPacketDelClick() {
    if (editing_) return;
    const std::vector<std::string> marks = InsertRecord->Marks();
    if (marks.empty()) {
        ShowInfo("Не найдено отмеченных записей для обработки");
        navBtnRefresh();
        return;
    }
    // Only result 1, the first button in the list, goes on to delete; any other answer just
    // refreshes the list.
    if (AnyDialog("Пакетное удаление объектов учета",
                  "Удалить сведения о " + std::to_string(marks.size()) + " объектов учета",
                  "!Да(bkOk),Нет(bkNo)") != 1) {
        navBtnRefresh();
        return;
    }
    std::vector<int> ids;
    for (const std::string& m : marks) ids.push_back(StrToIntSafe(m));
    std::vector<std::string> errors = DeleteTypeOpers(shop(), ids);
    // Deletion may succeed for some ids and fail for others, so the table is asked about each.
    // With 5, 7 and 9 marked and 7 refused, 5 and 9 lose their marks and 7 stays marked for
    // another attempt.
    for (int id : ids)
        if (SelectRows(MainConnectionName, "SELECT Id FROM Type_oper WHERE Id = :Id", {{"Id", qx::db::Value(id)}})
                .Empty())
            InsertRecord->UnmarkRecord(id);
    if (!errors.empty()) ShowInfoMemo(errors, "Ошибки при удалении позиций из списка объектов учета");
    navBtnRefresh();
    // Passes 0 instead of an id because the change may concern several records.
    NotifyRegistersChanged(0, 0);
}

void TfrmTypeOperKart::itemRightsClick() {
    if (editing_ || CurrentId() <= 0) return;
    const int id = CurrentId();
    CreateTypeOperRights(shop(), id);
    navBtnRefresh();
    NotifyRegistersChanged(id, 0);
}

void TfrmTypeOperKart::N1Click() {
    if (editing_ || CurrentId() <= 0) return;
    const int id = CurrentId();
    DeleteTypeOperRights(shop(), id);
    navBtnRefresh();
    NotifyRegistersChanged(id, 0);
}

void TfrmTypeOperKart::btnSettingGroupClick() {
    if (editing_) return;
    std::vector<int> ids;
    // Marked records take precedence; the current row is used only when no mark gives an id above
    // 0. With nothing to work on, the picker is not opened.
    for (const std::string& m : InsertRecord->Marks())
        if (StrToIntSafe(m) > 0) ids.push_back(StrToIntSafe(m));
    if (ids.empty() && CurrentId() > 0) ids.push_back(CurrentId());
    if (ids.empty()) return;
    // The picker is a hook that may be unset; that case is handled like a cancelled choice, and
    // the marks remain.
    const std::optional<int> picked = PickSettingGroup ? PickSettingGroup() : std::nullopt;
    if (!picked) return;
    SetTypeOperSettingGroup(shop(), ids, picked);
    InsertRecord->UnmarkAll();
    navBtnRefresh();
}

// Works on marked records only and does nothing without marks, unlike btnSettingGroupClick, which
// falls back to the current row.
void TfrmTypeOperKart::ListActionClick(size_t Index) {
    if (editing_ || Index >= TypeOperListActions().size()) return;
    const TTypeOperListAction& a = TypeOperListActions()[Index];
    std::string ids;
    // One id per line, the marks 5 and 7 giving "5\n7\n"; N6Click joins its ids with commas
    // instead. The two calls expect different forms, so the loops cannot be merged as they stand.
    for (const std::string& m : InsertRecord->Marks()) ids += m + "\n";
    if (ids.empty()) return;
    try {
        if (a.Add)
            AddIdsToListField(ids, a.PickerTitle, "Type_oper", a.Filter, a.ParentField, a.PickTable, a.Column);
        else
            RemoveIdsFromListField(ids, a.PickerTitle, "Type_oper", a.Filter, a.ParentField, a.PickTable, a.Column);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    navBtnRefresh();
}

void TfrmTypeOperKart::N6Click() {
    if (editing_) return;
    std::string ids;
    // Leaves a trailing comma, as in "5,7,". Without marks the string is empty and the call is
    // still made.
    for (const std::string& m : InsertRecord->Marks()) ids += m + ",";
    shop().CopyTypeOpers(ids, 0, {}, {}, {});
    navBtnRefresh();
}

void TfrmTypeOperKart::N21Click() {
    if (editing_) return;
    shop().ReplaceNamesInSettings(false, true, {}, {}, {}, false);
    navBtnRefresh();
}

// Stores the chosen reference, but for an object kept by rows (box index above 0) first checks
// whether another such object already uses it. Called when the reference is chosen and when the
// analytics box is ticked.
void TfrmTypeOperKart::cmbTypeSprChange() {
    if (!editing_) return;
    const int chosen = keyOf(*cmbTypeSpr);
    if (chosen != typeSprEntered_ && cmbHasRow->itemIndex() > 0) {
        // The record's own Id goes along so that the lookup can tell this object from the others;
        // a new record has its Id since afterInsert.
        const std::string owner = GoodsObjectOfTypeSpr(shop(), chosen, fieldInt("Id"));
        if (!owner.empty()) {
            ShowInfo("Внимание !!! Справочник <" + cmbTypeSpr->text() + "> уже привязан к строковому объекту учета <" +
                     owner + ">");
            // Box and column go back together. If 4 was held on entry and 9 belongs to another
            // object, both return to 4, so what is shown and what would be saved agree.
            showKey(*cmbTypeSpr, typeSprEntered_);
            setFieldInt("Type_spr", typeSprEntered_);
            return;
        }
    }
    setFieldInt("Type_spr", chosen);
}

// Keeps a single window per application, found by its form name. A window already visible only
// receives the focus, so an edit in progress in it is not disturbed.
TfrmTypeOperKart* OpenTypeOperKart() {
    if (Form* open = app().findForm("frmTypeOperKart")) {
        if (auto* kart = dynamic_cast<TfrmTypeOperKart*>(open)) {
            // The window is kept when closed: it is shown again.
            if (!kart->visible()) {
                // Same order as for a new window: the lookups are filled first, so that the row
                // shown by InitQuery finds its keys in the lists.
                kart->SetEnabledControl(false);
                kart->InitQuery();
                kart->show();
            }
            kart->SetFocus();
            return kart;
        }
    }
    auto* kart = app().createForm<TfrmTypeOperKart>("frmTypeOperKart");
    kart->SetEnabledControl(false);
    kart->InitQuery();
    kart->setWindowState(WindowState::Maximized);
    kart->show();
    return kart;
}
