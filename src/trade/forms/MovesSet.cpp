#include "trade/forms/MovesSet.h"
#include "trade/forms/RightsGroupQuestion.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/Prompts.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/IdListField.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/forms/EditFormulaNDoc.h"
#include "trade/forms/ModelCalcPanelSetting.h"
#include "trade/core/Moves.h"
#include "trade/core/SettingsRows.h"
#include "trade/forms/SettingsListFrame.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/qxDbGrid.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/base/WindowHelpers.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/csPanelCode.h"

using namespace qx::ui;

namespace {

constexpr const char* kMovesCaption = "Настройка видов движения";
using C = TMovesColumnKind;
using K = TMovesOptionKind;

const std::vector<std::string> kEditCena = {"Запрещено редактировать цену", "Разрешено редактировать цену ",
                                            "Анализировать права доступа"};
const std::vector<std::string> kRound = {"До целых",  "До десятых", "До сотых",   "До тысячных",
                                         "До 0.0001", "До 0.00001", "До 0.000001"};
const std::vector<std::string> kTypeCena = {"Учетная цена", "Цена последнего прихода", "Не заполнять", "Цена из прайса",
                                            "Прайс клиента"};

std::vector<std::string> withMarkup(std::vector<std::string> items) {
    items.push_back("Наценка из номенклатурного справочника");
    return items;
}

// The table an id-list option chooses its ids from, with the condition on
// the rows offered; empty for a list typed as text.
struct IdListSource {
    const char* Table;
    const char* Filter;
};
IdListSource idListSource(std::string_view Key) {
    if (Key == "DOCCHAINLIST") return {"DocChainList", "Status >= 0"};
    if (Key == "SECTIONLIST") return {"CommonSpr", ""};
    if (Key == "ALWAYSCHANGECENAFORCATEGORY" || Key == "USECUSTOMDOCROWDIALOGFORCATEGORY" ||
        Key == "CATEGORYFORALWAYSADDITEMINDOC")
        return {"LabelCategory", "Status=0"};
    if (Key == "SHOPLISTINRECALCPRICE") return {"Shops", ""};
    if (Key == "DISCOUNTLIST") return {"DiscountList", ""};
    // The register's payment kinds the kind's receipts may be paid with.
    if (Key == "KKM_PAYLIST") return {"KKM_PAYLIST", ""};
    return {nullptr, nullptr};
}

// A code panel over a plain table; nothing is read until it is used.
TcsPanelCode* plainCodePanel(Control& Parent, const std::string& Name, const char* Table, const char* Code,
                             const char* NameField, const char* Filter, const char* Order) {
    auto* p = Parent.add<TcsPanelCode>(Name);
    p->DatabaseName = MainConnectionName;
    p->TableName = Table;
    p->SetFieldCode(Code);
    p->SetFieldName(NameField);
    p->SetFilterText(Filter);
    p->DefaultOrder = Order;
    return p;
}

// The code panel of a user-defined table when its definition is there,
// else a plain one over the same table.
TcsPanelCode* userTablePanel(Control& Parent, const std::string& Name, const char* Table, const char* Code,
                             const char* NameField) {
    TcsPanelCode* p = nullptr;
    if (auto& make = TradeCoreHooks().MakeUserTablePanel) {
        try {
            p = make(Parent, Name, Table);
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("TfrmMovesSet: ") + e.what());
        }
    }
    return p ? p : plainCodePanel(Parent, Name, Table, Code, NameField, "", NameField);
}

// "(Id = 5 OR Id = 7)" of the ids of a list; empty for none.

// The table a lookup's "SELECT ... FROM T ..." reads, looked up in the catalogue.
bool lookupTableExists(const std::string& Sql) {
    const std::string upper = qx::os::upperLatin(Sql);
    const size_t from = upper.find(" FROM ");
    if (from == std::string::npos) return true;
    size_t b = from + 6, e = b;
    while (e < upper.size() && upper[e] != ' ') ++e;
    return !CatalogueFields(ConnectionByName(MainConnectionName), upper.substr(b, e - b)).empty();
}

int movesKeyOf(const LookupComboBox& Box) {
    const Variant k = Box.keyValue();
    return k.isEmpty() ? 0 : int(k.asIntOr(0));
}

} // namespace

const std::vector<std::string>& MovesPages() {
    static const std::vector<std::string> pages = {
        "Общие",  "Интерфейс",     "Цены",     "Цена розничная",
        "Расчет цен и скидки", "Платежи", "Возврат", "Налоги", "Печатные формы", "Пакетный ввод",
        "Допустимые корреспонденции", "Количество", "Документы на основании ...", "Итоги", "ККМ"};
    return pages;
}

const std::vector<TMovesColumn>& MovesColumns() {
    static const std::vector<TMovesColumn> columns = {
        // "Общие"
        {"Общие", "Nomer", C::Edit, "Группа"},
        {"Общие", "TypeMove", C::ComboText, "Вид документа: + приход, - расход", {"+", "-"}},
        {"Общие", "IsInvoice", C::Combo, "Тип движения", {"Накладная", "Заказ"}},
        {"Общие", "IdTypeSection", C::Lookup, "Объект учета", {},
         "SELECT Id, Name FROM Type_oper WHERE ((Has_row = 1 AND Type_spr > 0) OR Has_Row = 2) and Status>=0 "
         "order By Name, Id"},
        {"Общие", "Name", C::Edit, "Наименование"},
        {"Общие", "DefaultStatus", C::Combo, "Статус документа по умолчанию", {"Черновик", "Чистовик"}},
        {"Общие", "TypeCenaInSeb", C::Combo, "Тип цены при расчете себестоимости",
         {"", "Цена по документу", "Цена последнего прихода", "Из спецификации на производство "}},
        {"Общие", "IdShop", C::Lookup, "Группа объектов учета для выбора цены", {}, "SELECT Id, Name FROM Shops ORDER BY Name"},
        {"Общие", "MakeN", C::Check, "Автоформирование номера документа"},
        {"Общие", "NDocGeneratorFormula", C::Formula, "Формула числового значения"},
        {"Общие", "NDocFormula", C::Formula, "Формула форматирования № док-та"},
        {"Общие", "UseCurrency", C::Check, "Вводить валюту документа"},
        {"Общие", "MakeLabelIn", C::Check, "Формировать сводную базу приходов"},
        {"Общие", "IsIdLabelUnique", C::Check, "Товар в документе можно вводить не более одного раза"},
        {"Общие", "LetCellRevision", C::Check, "Ревизия по местам хранения"},
        // "Интерфейс"
        {"Интерфейс", "KontrAgentName1", C::Edit, "Контрагент 1"},
        {"Интерфейс", "KontrAgentName2", C::Edit, "Контрагент 2"},
        {"Интерфейс", "IdReestrFieldsInDoc", C::Lookup, "Реестр дополнительной информации в документе", {},
         "SELECT Id, Name FROM ReestrListFields WHERE TypeDoc=0 ORDER BY Name"},
        {"Интерфейс", "IdReestrFields", C::Lookup, "Реестр дополнительной информации вне документа", {},
         "SELECT Id, Name FROM ReestrListFields WHERE TypeDoc=0 ORDER BY Name"},
        // "Цены"
        {"Цены", "UseCena1", C::Check, "Используем цену"},
        {"Цены", "NameCena1", C::Edit, "Подпись"},
        {"Цены", "TypeCena1", C::Combo, "Правила заполнения", kTypeCena},
        {"Цены", "NPriceCena1", C::PriceColumn, "Колонка прайса для заполения цены"},
        {"Цены", "CenaRound", C::Combo, "Точность", kRound},
        {"Цены", "EditCena1", C::Combo, "Изменение цены", kEditCena},
        {"Цены", "RememberLastCena_P", C::Combo, "Цена последнего прихода",
         {"Не запоминать цену последнего прихода", "Запоминать цену последнего прихода в рублях",
          "Зпоминать цену последнего прихода в валюте документа",
          "Запоминание цены реализовано процедурой пользователя"}},
        // "Цена розничная"
        {"Цена розничная", "UseCena2", C::Check, "Используем цену"},
        {"Цена розничная", "NameCena2", C::Edit, "Подпись к второй цене документа"},
        {"Цена розничная", "TypeCena2New", C::Combo, "Правила заполнения", withMarkup(kTypeCena)},
        {"Цена розничная", "NPriceCena2", C::PriceColumn, "Колонка прайса для заполения второй цены"},
        {"Цена розничная", "CenaRound2", C::Combo, "Точность", kRound},
        {"Цена розничная", "EditCena2", C::Combo, "Изменение цены", kEditCena},
        // "Расчет цен и скидки"
        {"Расчет цен и скидки", "UseRecalcPrice", C::Check, "Использовать перерасчет прайса по накладной"},
        {"Расчет цен и скидки", "NPriceToRecalc", C::PriceColumn, "Колонка прайса для перерасчета"},
        {"Расчет цен и скидки", "NPriceVToRecalc", C::PriceColumn, "Валютная колонка прайса для перерасчета"},
        {"Расчет цен и скидки", "UseNacenka", C::Check, "Разрешено делать наценку к цене последнего прихода"},
        {"Расчет цен и скидки", "UseSkidka", C::Combo, "Вид скидки",
         {"Не разрешается делать скидку", "Разрешено делать произвольную скидку", "Выбирать скидку из справочника",
          "Скидка из справочника клиентов"}},
        {"Расчет цен и скидки", "UseSkidkaFromCenaInDoc", C::Check,
         "Расчет скидки от цены прайса, запомненной в документе"},
        {"Расчет цен и скидки", "AskSkidkaOnExitDoc", C::Check, "Спрашивать размер скидки при выходе"},
        {"Расчет цен и скидки", "LetSelectTypeCena", C::Check, "Выбор типа цены при вводе документа"},
        {"Расчет цен и скидки", "UseKonsignCena", C::Check, "Расчет цен на основании документов прихода (ФИФО)"},
        {"Расчет цен и скидки", "IdScaleForAutoSkidkaByDocSum", C::Lookup,
         "Автоматически рассчитывать скидку от суммы в документе по шкале :", {},
         "SELECT Id, Name FROM SkidkaScaleByDocList ORDER BY Name"},
        // "Платежи"
        {"Платежи", "UsePlat", C::Check, "Формировать платежные документы - показывать сумму оплачено"},
        {"Платежи", "UseSrokOpl", C::Check, "Вводить срок оплаты"},
        {"Платежи", "DefaultSrokOpl", C::Edit, "По умолчанию, дней"},
        {"Платежи", "ShowPlatByDoc", C::Check, "Предлагать вводить оплату после ввода накладных"},
        {"Платежи", "CashReal", C::Check, "Авто-формирование платежных документов"},
        {"Платежи", "PlatOperByDefault", C::Lookup, "По умолчанию", {},
         "SELECT Id, Name FROM Type_oper WHERE Status >= 0 ORDER BY Code"},
        {"Платежи", "PlatOper", C::IdGrid, "Типы платежей по документу", {}, "Type_oper"},
        // "Возврат"
        {"Возврат", "UseBack", C::Check, "Возврат по накладным"},
        {"Возврат", "BackOnlyByDoc", C::Check, "Возврат только по ранее выписанным документам"},
        {"Возврат", "BackLimitKol", C::Check, "Ограниченное количество"},
        {"Возврат", "ShowSummaBack", C::Check, "Показывать сумму возврата по накладной в реестре"},
        // "Налоги"
        {"Налоги", "UseSF", C::Check, "Использовать счет-фактуру"},
        {"Налоги", "CalcNDS", C::Check, "Считать НДС"},
        {"Налоги", "UseNP", C::Check, "Использовать налог с продаж. По умолчанию: "},
        {"Налоги", "DefaultNP", C::Check, "Налог с продаж по умолчанию"},
        {"Налоги", "NPInCena", C::Check, "НСП входит в цену"},
        {"Налоги", "NalogFromCena2", C::Check, "Рассчитывать налоги от суммы с наценкой"},
        {"Налоги", "UseZatrat", C::Combo, "Затраты",
         {"Не вводить затраты в документе", "Вводить затраты с увеличением суммы документа",
          "Вводить затраты без увеличения суммы документа"}},
        // "Печатные формы"
        {"Печатные формы", "PrintForms", C::IdGrid, "В реестре документов", {}, "ListReports"},
        {"Печатные формы", "PrintFormsInDoc", C::IdGrid, "В открытом документе", {}, "ListReports"},
        // "Пакетный ввод"
        {"Пакетный ввод", "TypeKart", C::Combo, "Раскрывать :", {"Номенклатурный справочник", "Картотеку"}},
        {"Пакетный ввод", "CenaInLargeKart", C::Combo, "Показывать цену :",
         {"Учетная цена", "Цена последнего прихода", "Не показывать"}},
        {"Пакетный ввод", "ShowKolScladIn", C::Check, "Показывать остаток склада расхода"},
        {"Пакетный ввод", "ShowCloseLabel", C::Check, "Показывать закрытую номенклатуру"},
        {"Пакетный ввод", "ShowKoltek", C::Combo, "Показывать текущее количество",
         {"Не показывать текущее количество", "Показывать текущее количество",
          "Показывать текущее количество с учетом количества в документе"}},
        // "Количество"
        {"Количество", "UseTempKart", C::Check, "Показывать количество, выписанное на других раб. станциях"},
        {"Количество", "WriteToTempKart", C::Check, "Резервировать количество до сохранения накладной"},
        {"Количество", "RememberTempKartByExit", C::Check, "Резервировать количество в документах Черновиках"},
        {"Количество", "AutoMakeLarge", C::Check, "Авторазбиение пачки/ штуки при вводе количества"},
        {"Количество", "AutoDocByCell", C::Check, "Автоформирование мест хранения"},
        {"Количество", "LetInvoiceOut", C::Check, "Разрешено формировать документы на основании заказов"},
        {"Количество", "DoReserveInInvoice", C::Check, "Резервировать товар по заказам"},
        {"Количество", "IgnoreRedKolSetting", C::Combo, "Разрешение \"Красных\" остатов",
         {"Использовать настройку из Общих параметров системы", "Разрешить \"Красные\" остатки",
          "Разрешить \"Красные\" остатки по правам доступа", "Разрешены не более .... ",
          "Разрешены не более уже введенного количества по документу"}},
        // "ККМ"
        {"ККМ", "IsKKM", C::Combo, "ККМ", {"Не использовать", "Разрешено печатать", "Всегда печатать"}},
        {"ККМ", "KindChekKKM", C::Combo, "Вид чека", {"", "Продажа", "Возврат", "Продажа безнал"}},
        // "Допустимые корреспонденции" (the model panel holds CorrOper and ModelsCalc)
        {"Допустимые корреспонденции", "CorrOperDefault", C::Lookup, "По умолчанию", {},
         "SELECT Id, Name FROM Type_oper WHERE Status >= 0 ORDER BY Code"},
    };
    return columns;
}

TfrmMovesSet::TfrmMovesSet(Component* owner) : TFormKart(owner) {
    setCaption(kMovesCaption);
    setHelpContext(*this, 378);
    TSettingsListFrame frame = BuildSettingsListFrame(
        *this, qMoves, dsMoves, "Moves", "grdMoves", 1100, 680, [this] {
            if (!scrolling_ && !editing_) ShowCurrentRow();
        },
        [this] { btnOkClick(); }, [this] { BtnCancel1Click(); });
    btnOk = frame.Ok;
    BtnCancel1 = frame.Cancel;
    grdMoves = frame.Grid;
    InsertRecord = frame.Insert;
    Bar = AddSettingsListFilters(
        frame,
        {{"cmbSettingGroupFiltr", "Раздел настроек", "Select * from SettingGroup order by Name"},
         {"cmbTypeOperFiltr", "ОУ",
          "SELECT * FROM Type_oper WHERE ((Has_row = 1 AND Type_spr > 0) OR Has_Row = 2) and Status>=0 "
          "order By Name, Id"},
         {"cmbGrupMovesFiltr", "Группа видов движения", "Select * from GrupMoves order by Name"}},
        [this] { FilterChanged(); }, [this] { FilterChanged(); }, [this] { btnSettingGroupClick(); });
    grdMoves->addColumn("Nomer", "№ п.п.", 50);
    grdMoves->addColumn("Name", "Наименование", 260);
    BindSettingsListLayout(*this, *grdMoves, 378);
    DBNavigator = AddSettingsListNavigator(*frame.Bottom, dsMoves,
                                           {.Insert = [this] { navBtnInsert(); },
                                            .Copy = [this] { itemCopyRecordClick(); },
                                            .Delete = [this] { navBtnDelete(); },
                                            .Edit = [this] { navBtnEdit(); },
                                            .Refresh = [this] { navBtnRefresh(); },
                                            .FilterOff = [this] { navBtnFilterOff(); },
                                            .Exit = [this] { close(); }});

    PopupMenu = make<qx::ui::PopupMenu>("PopupMenu");
    PopupMenu->add("Сортировка", textToShortCut("F3"), [this](Component*) { grdMoves->ShowSortMenu(); });
    PopupMenu->add("Добавить", 0, [this](Component*) { navBtnInsert(); });
    PopupMenu->add("Изменить", 0, [this](Component*) { navBtnEdit(); });
    PopupMenu->add("Копировать", 0, [this](Component*) { itemCopyRecordClick(); });
    PopupMenu->add("Удалить", 0, [this](Component*) { navBtnDelete(); });
    PopupMenu->add("Создание группы прав", 0, [this](Component*) { itemRightsClick(); });
    PopupMenu->add("Удаление группы прав", 0, [this](Component*) { itemDeleteRightsClick(); });
    // Hidden: reached by its key only, which the grid hands on below.
    PopupMenu->add("Установка номера документа", textToShortCut("Ctrl+N"), [this](Component*) { itemSetNDocClick(); })
        ->setVisible(false);
    grdMoves->OnKeyDown = [this, marks = grdMoves->OnKeyDown](Component* Sender, KeyCode& Key, ShiftState Shift) {
        if (Key == 'N' && shift::keys(Shift) == shift::Ctrl) {
            Key = 0;
            itemSetNDocClick();
            return;
        }
        if (marks) marks(Sender, Key, Shift);
    };
    PopupMenu->add("Изменить статус", textToShortCut("Ctrl+Enter"), [this](Component*) { itemStatusClick(); });
    MenuItem* more = PopupMenu->add("Дополнительно");
    for (size_t i = 0; i < MovesListActions().size(); ++i)
        more->add(MovesListActions()[i].Caption, 0, [this, i](Component*) { ListActionClick(i); });
    more->add("Замена фрагментов наименования в настройках", 0, [this](Component*) { itemReplaceNamesClick(); });
    more->add("Пакетное копирование видов движения", 0, [this](Component*) { itemCopyPacketClick(); });
    PopupMenu->add("Удаление отмеченных записей", textToShortCut("Ctrl+Del"), [this](Component*) { itemPacketDelClick(); });
    PopupMenu->add("Принадлежность к разделу настроек", 0, [this](Component*) { btnSettingGroupClick(); });
    grdMoves->setPopupMenu(PopupMenu);
    StatusBar = AddSettingsListStatusBar(*this, *grdMoves, *PopupMenu);
    AddSettingsListContextSearch(Bar, *grdMoves, [this] { FilterChanged(); });

    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Client);
    pgc->OnChange = [this](Component*) { RefreshForm(); };
    buildPages();
}

TfrmMovesSet::~TfrmMovesSet() {
    qMoves.afterScroll = nullptr;
    dsMoves.setDataSet(nullptr);
}

TShop& TfrmMovesSet::shop() const {
    TShop* s = Shop ? Shop : MainShop;
    if (!s) throw std::runtime_error("Нет объекта магазина");
    return *s;
}

TabSheet* TfrmMovesSet::Page(std::string_view Caption) const {
    auto it = pages_.find(Caption);
    return it == pages_.end() ? nullptr : it->second;
}

Control* TfrmMovesSet::ColumnControl(std::string_view Column) const {
    for (const ColumnCtl& c : columns_)
        if (UpperCaseRus(c.Column->Column) == UpperCaseRus(Column)) return c.Control;
    return nullptr;
}

Control* TfrmMovesSet::OptionControl(std::string_view Key) const {
    for (const OptionCtl& c : options_)
        if (UpperCaseRus(c.Option->Key) == UpperCaseRus(Key)) return c.Control;
    return nullptr;
}

namespace {

// The panels of the pages: the control of the key (a column or an option)
// that opens a panel, and the panel's caption, shown above it.
const std::map<std::string, std::string, std::less<>>& panelCaptions() {
    static const std::map<std::string, std::string, std::less<>> captions = {
        {"DOCCHAINLIST", "Допустимые цепочки документов"},
        {"SECTIONLIST", "Допустимые склады"},
        {"UseCena1", "Цена 1 (Doc.Cena)"},
        {"UseCena2", "Цена 2 (Doc.Cena_R)"},
        {"NOTSHOWNAC", "Скрывать поля в форме ввода количества"},
        {"UseRecalcPrice", "Расчет цен прайса"},
        {"KKM_PAYLIST", "Виды допустимых оплат по виду движения"},
    };
    return captions;
}

} // namespace

void TfrmMovesSet::buildPages() {
    std::map<std::string, int, std::less<>> top;
    int n = 0;
    for (const std::string& caption : MovesPages()) {
        TabSheet* page = pgc->addPage("pg" + std::to_string(++n), caption);
        pages_[caption] = page;
        // A page longer than the window scrolls.
        auto* box = page->add<ScrollBox>("sb" + std::to_string(n));
        box->setAlign(Align::Client);
        boxes_[caption] = box;
        top[caption] = 8;
    }
    auto place = [&](const std::string& pageCaption, int height) {
        int& t = top[pageCaption];
        const int at = t;
        t += height;
        return at;
    };
    auto caption = [&](Control& page, const std::string& name, const std::string& text, int y, int width = 300) {
        auto* l = page.add<Label>("lbl" + name);
        l->setCaption(text);
        l->setBounds(8, y + 4, width, 16);
    };
    // A row of a caption and its control beside it; a caption longer than
    // its column stands over the control, across the page. The control's top.
    auto captionedRow = [&](Control& page, const std::string& pageCaption, const std::string& name,
                            const std::string& text) {
        // (The window's font may come a size larger than the one measured.)
        const bool above = measureText(page.font(), text).width * 6 / 5 > 300;
        const int y = place(pageCaption, above ? 48 : 28);
        caption(page, name, text, y, above ? 560 : 300);
        return above ? y + 22 : y;
    };
    auto panel = [&](Control& page, const std::string& pageCaption, const std::string& key) {
        const auto it = panelCaptions().find(key);
        if (it == panelCaptions().end()) return;
        auto* l = page.add<Label>("lblPanel" + key);
        l->setCaption(it->second);
        l->setBounds(8, place(pageCaption, 22) + 4, 560, 16);
    };
    for (const TMovesColumn& col : MovesColumns()) {
        Control& page = *boxes_.at(col.Page);
        const std::string name = col.Column;
        panel(page, col.Page, name);
        Control* ctl = nullptr;
        switch (col.Kind) {
        case C::Check: {
            auto* c = page.add<DBCheckBox>("chk" + name);
            c->setCaption(col.Caption);
            c->setBounds(8, place(col.Page, 24), 560, 20);
            c->valueChecked = "1";
            c->valueUnchecked = "0";
            c->setDataSource(&dsMoves);
            c->setDataField(col.Column);
            c->OnClick = [this, c, &col](Component*) {
                // Without the recalculation of the price list its columns go.
                if (col.Column == "UseRecalcPrice" && editing_ && !loading_ && !c->checked()) {
                    for (const char* column : {"NPriceToRecalc", "NPriceVToRecalc"}) {
                        setFieldInt(column, 0);
                        if (auto* list = dynamic_cast<ComboBox*>(ColumnControl(column))) list->setItemIndex(-1);
                    }
                }
                RefreshForm();
            };
            ctl = c;
            break;
        }
        case C::Edit: {
            const int y = captionedRow(page, col.Page, name, col.Caption);
            if (col.Column == "Nomer") {
                // The group: a row of the user-defined table of groups of
                // kinds, kept as its code.
                TcsPanelCode* group = userTablePanel(page, "pcGroup", "GRUPMOVES", "ID", "NAME");
                group->setBounds(320, y, 300, 24);
                group->AfterUserSetCode = [this, group](Component*) {
                    if (!editing_ || loading_) return;
                    setFieldInt("Nomer", group->IdValue() > 0 ? StrToIntSafe(group->CodeText()) : 0);
                };
                ctl = group;
                break;
            }
            auto* e = page.add<DBEdit>("edt" + name);
            e->setBounds(320, y, 300, 24);
            e->setDataSource(&dsMoves);
            e->setDataField(col.Column);
            ctl = e;
            break;
        }
        case C::Combo:
        case C::ComboText:
        case C::PriceColumn: {
            const int y = captionedRow(page, col.Page, name, col.Caption);
            auto* c = page.add<ComboBox>("cmb" + name);
            c->setStyle(ComboBox::Style::DropDownList);
            c->setItems(col.Items);
            c->setBounds(320, y, 300, 24);
            c->OnSelect = [this, c, &col](Component*) {
                if (!editing_ || loading_) return;
                if (col.Kind == C::ComboText) {
                    if (c->itemIndex() >= 0) qMoves[col.Column].setAsString(c->items()[size_t(c->itemIndex())]);
                } else if (col.Kind == C::PriceColumn) {
                    setFieldInt(col.Column, c->itemIndex() + 1);
                } else if (c->itemIndex() >= 0) {
                    setFieldInt(col.Column, c->itemIndex());
                }
                RefreshForm();
            };
            ctl = c;
            break;
        }
        case C::Lookup: {
            const int y = captionedRow(page, col.Page, name, col.Caption);
            auto* c = page.add<LookupComboBox>("cmb" + name);
            c->setStyle(ComboBox::Style::DropDownList);
            c->setKeyField("Id");
            c->setListField("Name");
            c->setBounds(320, y, 300, 24);
            // Only objects whose documents have rows by an analytic reference
            // can keep stock; a user missing one should learn why.
            if (UpperCaseRus(col.Column) == "IDTYPESECTION") {
                c->setHint("Предлагаются только объекты учета, для которых задана аналитика");
                c->setShowHint(true);
            }
            c->OnSelect = [this, c, &col](Component*) {
                if (!editing_ || loading_) return;
                const int key = movesKeyOf(*c);
                // The allowed warehouses belong to the reference of the
                // object of accounting: another object empties them.
                if (UpperCaseRus(col.Column) == "IDTYPESECTION" && key != fieldInt("IdTypeSection")) {
                    Options.Remove("SECTIONLIST");
                    const qx::db::Value v =
                        SelectOneValue(MainConnectionName, "SELECT Type_Spr FROM Type_oper WHERE Id = :Id",
                                       {{"Id", qx::db::Value(key)}});
                    typeSpr_ = v.isNull() ? 0 : int(v.asInt64());
                    if (auto* sections = dynamic_cast<TcsPanelFewCode*>(OptionControl("SECTIONLIST"))) {
                        loading_ = true;
                        sections->SetFilterText("Id_Type=" + std::to_string(typeSpr_));
                        sections->SetIdList("");
                        loading_ = false;
                    }
                    sectionListChanged();
                }
                if (key > 0)
                    setFieldInt(col.Column, key);
                else if (qx::db::Field* f = qMoves.findField(col.Column))
                    f->clear();
            };
            ctl = c;
            break;
        }
        case C::Formula: {
            const int y = place(col.Page, 44);
            caption(page, name, col.Caption, y);
            auto* f = page.add<TcsEditFormulaNDoc>("edt" + name);
            f->setBounds(8, y + 20, 560, 21);
            ctl = f;
            break;
        }
        case C::IdGrid: {
            const int y = place(col.Page, 170);
            caption(page, name, col.Caption, y);
            auto* g = page.add<TcsListIdGrid>("grd" + name);
            g->TableName = col.Source;
            g->FieldName = "Name";
            g->FieldCode = col.Source == "Type_oper" ? "Code" : "";
            g->DefaultOrder = col.Source == "Type_oper" ? "Code" : "Name";
            g->UseListWindow = true;
            g->setBounds(8, y + 20, 560, 145);
            ctl = g;
            break;
        }
        }
        columns_.push_back({&col, ctl});
    }
    Control& corr = *boxes_.at("Допустимые корреспонденции");
    ModelCalcPanel = corr.add<TModelCalcPanelSetting>("ModelCalcPanel");
    ModelCalcPanel->setBounds(8, place("Допустимые корреспонденции", 270), 560, 260);

    for (const TMovesOption& o : MovesOptions()) {
        Control& page = *boxes_.at(o.Page);
        const std::string name = o.Key;
        panel(page, o.Page, name);
        Control* ctl = nullptr;
        if (o.Key == "KKM_CHEKPRINTFORMS") {
            // Receipts are printed by the register's own function unless
            // print forms are chosen for them.
            chkSystemPrint = page.add<CheckBox>("chkSystemPrint");
            chkSystemPrint->setCaption("Системная функция печати чека");
            // One row: the box, and beside it the button that takes its place.
            const int y = place(o.Page, 28);
            chkSystemPrint->setBounds(8, y + 2, 300, 20);
            chkSystemPrint->OnClick = [this](Component*) { systemPrintClicked(); };
            auto* b = page.add<Button>("btn" + name);
            b->setCaption(o.Caption);
            b->setBounds(320, y, 300, 26);
            b->OnClick = [this, &o](Component*) { chooseReceiptForms(o); };
            options_.push_back({&o, b});
            continue;
        }
        switch (o.Kind) {
        case K::Flag:
        case K::YesNo:
        case K::YesNoOn:
        case K::TrueFalse:
        case K::FlagInt:
        case K::InverseFlag: {
            auto* c = page.add<CheckBox>("chk" + name);
            c->setCaption(o.Caption);
            c->setBounds(8, place(o.Page, 24), 560, 20);
            ctl = c;
            break;
        }
        case K::Index:
        case K::IndexFirstRemoved: {
            const int y = captionedRow(page, o.Page, name, o.Caption);
            auto* c = page.add<ComboBox>("cmb" + name);
            c->setStyle(ComboBox::Style::DropDownList);
            c->setItems(o.Items);
            c->setBounds(320, y, 300, 24);
            ctl = c;
            break;
        }
        case K::MultiLine: {
            // A long caption stands over the memo; the memo takes 76 pixels.
            const int y = captionedRow(page, o.Page, name, o.Caption);
            place(o.Page, 52);
            // The several-line options are receipt formulas: the code memo shows them.
            Memo* m = MakeCodeMemo(page);
            m->setName("mem" + name);
            m->setAlign(Align::None);
            m->setBounds(320, y, 300, 76);
            ctl = m;
            break;
        }
        case K::ScriptId: {
            // A caption too long for its column takes a row of its own above
            // the picker.
            const bool ownRow = Utf8Length(o.Caption) > 50;
            const int y = place(o.Page, ownRow ? 48 : 28);
            caption(page, name, o.Caption, y, ownRow ? 612 : 300);
            TcsPanelCode* p =
                plainCodePanel(page, "pc" + name, "ListScripts", "NAME", "DESCRIPTION", "NAME <> ''", "Description");
            p->setBounds(320, ownRow ? y + 20 : y, 300, 24);
            ctl = p;
            break;
        }
        case K::RecordId: {
            // The rounding schemes.
            const int y = captionedRow(page, o.Page, name, o.Caption);
            TcsPanelCode* p = userTablePanel(page, "pc" + name, "ROUNDSCHEME", "ID", "NAME");
            p->setBounds(320, y, 300, 24);
            ctl = p;
            break;
        }
        case K::TokenList: {
            auto* b = page.add<Button>("btn" + name);
            b->setCaption(o.Caption);
            b->setBounds(8, place(o.Page, 30), 200, 26);
            ctl = b;
            break;
        }
        default: {
            if (o.Kind == K::IdList && idListSource(o.Key).Table) {
                const IdListSource src = idListSource(o.Key);
                const int y = captionedRow(page, o.Page, name, o.Caption);
                auto* p = page.add<TcsPanelFewCode>("pfc" + name);
                p->TableName = src.Table;
                p->SetFieldCode(std::string_view(src.Table) == "CommonSpr" ? "Code" : "");
                p->SetFieldName("Name");
                p->SetFilterText(src.Filter);
                p->DefaultOrder = "Name";
                p->SetCaption(o.Caption);
                p->setBounds(320, y, 300, 24);
                // A built-in list not made yet (the register's payment kinds
                // before the cash desk was set up) is made when it is first
                // chosen from, so that the button always opens it.
                p->BeforeButtonClick = [p](qx::ui::Component*) {
                    const auto& install = TradeCoreServices().InstallSystemSpr;
                    if (install && CatalogueFields(ConnectionByName(p->DatabaseName), p->TableName).empty())
                        install(p->TableName);
                };
                ctl = p;
                break;
            }
            if (o.Key == "SECTIONCODEDEFAULT") {
                // An analytic record of the chosen object's reference, kept
                // as its code.
                const int y = captionedRow(page, o.Page, name, o.Caption);
                TcsPanelCode* p = plainCodePanel(page, "pc" + name, "CommonSpr", "CODE", "NAME", "", "Name");
                p->setBounds(320, y, 300, 24);
                ctl = p;
                break;
            }
            const int y = captionedRow(page, o.Page, name, o.Caption);
            auto* e = page.add<Edit>("edt" + name);
            e->setBounds(320, y, 300, 24);
            ctl = e;
            break;
        }
        }
        options_.push_back({&o, ctl});
    }
    // The hints of the controls whose captions are too short to say it all.
    const std::pair<const char*, const char*> hints[] = {
        {"BACKCOUNTDAY", "Если -1  то возврат только в текущий день"},
        {"BARCODEFIELDNAMEFORSEARCH", "Имя поля из таблицы Label  (ИМЯПОЛЯ или L.ИМЯПОЛЯ)"},
        {"DOFIELDNAMESUFFIKS", "Суффикс названия поля данных (н-р: IdDocBack, IdRowBack, KolBack. Суффикс: BACK)"},
        {"KKM_NOTDEL", "Формула номера отдела"},
        {"USEPRINTQUEUE", "Печатать чеки через очередь печати (вызывать процедуру PRINTCHECKBYDOC)"},
        {"CorrOperDefault", "Корреспондирующий объект учета при вводе документов"},
    };
    for (const auto& [key, hint] : hints)
        if (Control* c = OptionControl(key) ? OptionControl(key) : ColumnControl(key)) {
            c->setHint(hint);
            c->setShowHint(true);
        }
    for (size_t i = 0; i < options_.size(); ++i) {
        Control* ctl = options_[i].Control;
        auto changed = [this, i](Component*) {
            if (editing_ && !loading_) optionChanged(options_[i]);
        };
        if (dynamic_cast<CheckBox*>(ctl))
            ctl->OnClick = changed;
        else if (auto* c = dynamic_cast<ComboBox*>(ctl))
            c->OnSelect = changed;
        else if (auto* p = dynamic_cast<TcsPanelCode*>(ctl))
            p->AfterUserSetCode = changed;
        else if (auto* f = dynamic_cast<TcsPanelFewCode*>(ctl))
            f->AfterUserSetCode = changed;
        else if (options_[i].Option->Key == "KKM_CHEKPRINTFORMS")
            continue;  // the receipt print forms have their own chooser
        else if (dynamic_cast<Button*>(ctl))
            ctl->OnClick = [this, i](Component*) {
                if (editing_ && !loading_) ListTypeCenaClick(options_[i]);
            };
        else
            ctl->OnExit = changed;
    }
}

void TfrmMovesSet::ListTypeCenaClick(const OptionCtl& c) {
    // The group's own price list offers its columns; otherwise the
    // accounting price stands beside the last incoming one.
    const int idShop = fieldInt("IdShop");
    Shops group;
    const bool own = idShop > 0 && shop().ReadShops(idShop, group) && group.KindCena == 1;
    std::vector<std::string> columns;
    if (own) {
        const TPriceListSetting& prices = shop().PriceSetting(idShop);
        for (int i = 0; i < prices.NPrice; ++i)
            columns.push_back(size_t(i) < prices.PriceNames.size() && !Trim(prices.PriceNames[size_t(i)]).empty()
                                  ? Trim(prices.PriceNames[size_t(i)])
                                  : "Цена " + std::to_string(i + 1));
    }
    const TMovesPriceChoice choice = MovesPriceChoice(own, columns);
    std::string checked;
    GetCheckedRow(&choice.Items, "Перечень цен", MovesCheckedPrices(choice, ReadMovesOption(Options, *c.Option)),
                  checked);
    WriteMovesOption(Options, *c.Option, MovesPricesOfChecked(choice, checked));
}

void TfrmMovesSet::sectionListChanged() {
    // The default section is chosen among the allowed warehouses.
    auto* sections = dynamic_cast<TcsPanelFewCode*>(OptionControl("SECTIONLIST"));
    auto* section = dynamic_cast<TcsPanelCode*>(OptionControl("SECTIONCODEDEFAULT"));
    if (!sections || !section) return;
    std::string filter = typeSpr_ > 0 ? "Id_Type=" + std::to_string(typeSpr_) : std::string("Id_Type=0");
    if (const std::string ids = IdListFilterText(sections->GetIdList()); !ids.empty()) filter += " AND " + ids;
    if (filter == section->FilterText()) return;
    section->SetFilterText(filter);
    section->PrepareQueries();
}

std::string TfrmMovesSet::controlValue(const OptionCtl& c) const {
    if (auto* chk = dynamic_cast<CheckBox*>(c.Control)) return chk->checked() ? "1" : "0";
    if (auto* p = dynamic_cast<TcsPanelCode*>(c.Control)) {
        if (c.Option->Key == "SECTIONCODEDEFAULT") return p->IdValue() > 0 ? Trim(p->CodeText()) : std::string();
        return std::to_string(std::max(0, p->IdValue()));
    }
    if (auto* f = dynamic_cast<TcsPanelFewCode*>(c.Control)) {
        // Without the chains' service their list is kept as it is stored.
        if (c.Option->Key == "DOCCHAINLIST" && !chainsOn()) return ReadMovesOption(Options, *c.Option);
        return f->GetIdList();
    }
    // The price list is written by its own dialog.
    if (dynamic_cast<Button*>(c.Control)) return ReadMovesOption(Options, *c.Option);
    if (auto* cmb = dynamic_cast<ComboBox*>(c.Control)) return std::to_string(std::max(0, cmb->itemIndex()));
    if (auto* e = dynamic_cast<Edit*>(c.Control)) {
        std::string text = e->text();
        std::erase(text, '\r');
        return text;
    }
    return {};
}

void TfrmMovesSet::showValue(const OptionCtl& c, const std::string& Value) {
    if (auto* p = dynamic_cast<TcsPanelCode*>(c.Control)) {
        try {
            if (c.Option->Key == "SECTIONCODEDEFAULT")
                p->SetCodeText(Value);
            else
                p->SetIdValue(std::max(0, StrToIntSafe(Value)));
        } catch (const std::exception& e) {
            // A table of another module that this database lacks: the picker stays empty.
            WriteErrorLog(std::string("TfrmMovesSet: ") + e.what());
        }
    } else if (auto* f = dynamic_cast<TcsPanelFewCode*>(c.Control)) {
        if (c.Option->Key == "DOCCHAINLIST" && !chainsOn()) return;
        f->SetIdList(Value);
    } else if (auto* chk = dynamic_cast<CheckBox*>(c.Control))
        chk->setChecked(Value == "1");
    else if (auto* cmb = dynamic_cast<ComboBox*>(c.Control))
        cmb->setItemIndex(StrToIntSafe(Value));
    else if (auto* e = dynamic_cast<Edit*>(c.Control))
        e->setText(c.Option->Kind == K::ScriptId && Value == "-1" ? "" : Value);
}

bool TfrmMovesSet::writeOption(const OptionCtl& c) {
    const std::string value = controlValue(c);
    const TMovesOption& o = *c.Option;
    std::string shown = ReadMovesOption(Options, o);
    if (o.Kind == K::ScriptId && shown == "-1" && (Trim(value).empty() || value == "0")) return true;
    if (value == shown) return true;
    std::string error;
    if (!CheckMovesOptionValue(shop(), o, value, error)) {
        ShowError(error);
        showValue(c, shown);
        return false;
    }
    WriteMovesOption(Options, o, value);
    return true;
}

void TfrmMovesSet::optionChanged(const OptionCtl& c) {
    // Names left empty take the usual ones when the edit is left.
    const std::string& name = c.Option->Key;
    if (Trim(controlValue(c)).empty()) {
        auto limit = [&](const char* key) { return StrToIntSafe(ReadMovesOption(Options, *FindMovesOption(key))); };
        if (name == "BACKFIELDNAME" && (limit("BACKTYPEOFSROK") == 2 || limit("BACKTYPEOFSROK") == 3))
            showValue(c, "BACKCOUNTDAYS");
        if (name == "DODAYCOUNTFIELDNAME" && (limit("DODATELIMIT") == 2 || limit("DODATELIMIT") == 3))
            showValue(c, "DODAYCOUNT");
        if (name == "DOFIELDNAMESUFFIKS") showValue(c, "DocOsn");
    }
    writeOption(c);
    const std::string& key = c.Option->Key;
    if (key == "SECTIONLIST") sectionListChanged();
    auto setOption = [&](const char* other, bool on) {
        for (const OptionCtl& o : options_)
            if (o.Option->Key == other) {
                showValue(o, on ? "1" : "0");
                writeOption(o);
            }
    };
    // A receipt of the document's sum only is printed once it is closed.
    if (key == "KKM_PRINTONLYSUMMA" && controlValue(c) == "1") setOption("KKM_PRINTCHECKAFTERCLOSE", true);
    if (key == "USEPRINTQUEUE" && controlValue(c) == "1") setOption("KKM_WRITEPAYLISTBYDOC", true);
    if (key == "NOUSELARGEED" && controlValue(c) == "0" && fieldInt("AutoMakeLarge") == 1) {
        ShowWarning("Несовместимые настройки \"Авторазбиение пачки/ штуки при вводе количества\"=Да и \"Вводить "
                    "пачки\"");
        setFieldInt("AutoMakeLarge", 0);
    }
    RefreshForm();
}

void TfrmMovesSet::systemPrintClicked() {
    if (loading_ || !editing_) return;
    if (chkSystemPrint->checked()) WriteMovesOption(Options, *FindMovesOption("KKM_CHEKPRINTFORMS"), "");
    systemPrintRule();
}

// The print forms of the kind's receipts, marked in the tree of print forms;
// none chosen means the register prints them itself.
void TfrmMovesSet::chooseReceiptForms(const TMovesOption& Option) {
    if (!editing_) return;
    CheckedIdsRequest r{ReadMovesOption(Options, Option), MainConnectionName, Option.Caption, "", "Parent", "NAME",
                        "ID", "ListReports"};
    std::string picked;
    if (!ChooseCheckedIds(r, picked)) return;
    WriteMovesOption(Options, Option, picked);
    loading_ = true;
    chkSystemPrint->setChecked(Trim(ReadMovesOption(Options, Option)).empty());
    loading_ = false;
    systemPrintRule();
    if (Control* b = OptionControl("KKM_CHEKPRINTFORMS"); b && !b->visible()) chkSystemPrint->setFocus();
}

// Receipts printed by the register's own function are printed once the
// document is closed, unless print forms say otherwise.
void TfrmMovesSet::systemPrintRule() {
    RefreshForm();
    if (!editing_ || !chkSystemPrint->visible() || chkSystemPrint->checked() ||
        ReadMovesOption(Options, *FindMovesOption("KKM_PRINTCHECKAFTERCLOSE")) == "1")
        return;
    for (const OptionCtl& o : options_)
        if (o.Option->Key == "KKM_PRINTCHECKAFTERCLOSE") {
            showValue(o, "1");
            writeOption(o);
        }
    RefreshForm();
}

void TfrmMovesSet::loadLookups() {
    for (const ColumnCtl& c : columns_) {
        if (c.Column->Kind != C::Lookup) continue;
        auto* box = static_cast<LookupComboBox*>(c.Control);
        std::vector<std::string> captions{""};
        std::vector<Variant> keys{Variant()};
        // A lookup into a table that this database does not have yet (one made
        // on demand by its own section) offers nothing; that is no error.
        if (!lookupTableExists(c.Column->Source)) {
            box->setList(std::move(captions), std::move(keys));
            continue;
        }
        try {
            const TSelectedRows rows = SelectRows(MainConnectionName, c.Column->Source);
            for (size_t r = 0; r < rows.Rows.size(); ++r) {
                captions.push_back(TrimRight(rows.Field(r, "Name").asString()));
                keys.push_back(Variant(int64_t(rows.Field(r, "Id").asInt64())));
            }
        } catch (const std::exception& e) {
            // A table of another module that this database lacks: the box stays empty.
            WriteErrorLog(std::string("TfrmMovesSet: ") + e.what());
        }
        box->setList(std::move(captions), std::move(keys));
    }
    std::vector<std::string> prices;
    if (TShop* s = Shop ? Shop : MainShop)
        for (int i = 1; i <= s->NPrice; ++i) prices.push_back(s->GetPriceColumnName(i));
    for (const ColumnCtl& c : columns_)
        if (c.Column->Kind == C::PriceColumn) static_cast<ComboBox*>(c.Control)->setItems(prices);
    if (auto* large = static_cast<ComboBox*>(ColumnControl("CenaInLargeKart"))) {
        std::vector<std::string> items = {"Учетная цена", "Цена последнего прихода", "Не показывать"};
        items.insert(items.end(), prices.begin(), prices.end());
        large->setItems(items);
    }
    // Batch cards picked by hand need the parallel card index kept by
    // section.
    if (auto* kart = static_cast<ComboBox*>(ColumnControl("TypeKart")); kart && csCommonSetting) {
        std::vector<std::string> items = {"Номенклатурный справочник", "Картотеку"};
        if (csCommonSetting->ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку") &&
            csCommonSetting->ReadChoice("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", "IdLabel;IdLabel, IdSection;IdLabel, IdShop",
                                        0, "Схема для хранения и списания количества") == 1) {
            items.push_back("Параллельную картотеку");
            items.push_back("Номенклатурный справочник по партиям");
        }
        kart->setItems(items);
    }
    try {
        ModelCalcPanel->OpenModelList();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmMovesSet: ") + e.what());
    }
    const bool budget = csCommonSetting && csCommonSetting->ReadBool("БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", false, "");
    if (Control* c = OptionControl("INPUTBUDGETINFO")) c->setEnabled(budget && editing_);
}

bool TfrmMovesSet::chainsOn() const {
    const TShop* s = Shop ? Shop : MainShop;
    return s && s->ShopDocChain;
}

int TfrmMovesSet::CurrentId() const { return qMoves.active() && !qMoves.isEmpty() ? fieldInt("Id") : 0; }

int TfrmMovesSet::fieldInt(std::string_view Name) const {
    qx::db::Field* f = qMoves.active() ? qMoves.findField(Name) : nullptr;
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

std::string TfrmMovesSet::fieldText(std::string_view Name) const {
    qx::db::Field* f = qMoves.active() ? qMoves.findField(Name) : nullptr;
    return f && !f->isNull() ? f->asString() : std::string();
}

void TfrmMovesSet::setFieldInt(std::string_view Name, int Value) {
    if (qx::db::Field* f = qMoves.findField(Name)) f->setAsInteger(Value);
}

void TfrmMovesSet::FilterChanged() {
    if (editing_) return;
    Filter.IdSettingGroup = SettingsFilterKey(*Bar.Filters[0]);
    Filter.IdTypeSection = SettingsFilterKey(*Bar.Filters[1]);
    Filter.Nomer = SettingsFilterKey(*Bar.Filters[2]);
    Filter.HideClosed = Bar.HideClosed->down();
    Filter.Search = Bar.Search->text();
    InitQuery();
}

void TfrmMovesSet::navBtnFilterOff() {
    if (editing_) return;
    for (LookupComboBox* box : Bar.Filters) box->setKeyValue(Variant());
    if (Bar.HideClosed->down()) Bar.HideClosed->setDown(false);
    if (!Bar.Search->text().empty()) Bar.Search->ClearText();
    FilterChanged();
}

void TfrmMovesSet::InitQuery() {
    // The batch card index by section offers its two lists to the packet input.
    if (auto* kinds = dynamic_cast<ComboBox*>(ColumnControl("TypeKart"))) {
        const TShop* s = Shop ? Shop : MainShop;
        TcsCommonSetting* settings = s && s->csCommonSetting ? s->csCommonSetting : csCommonSetting;
        std::vector<std::string> items = {"Номенклатурный справочник", "Картотеку"};
        if (settings &&
            settings->ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку") &&
            settings->ReadInteger("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", 0, "Схема параллельной картотеки") == 1) {
            items.push_back("Параллельную картотеку");
            items.push_back("Номенклатурный справочник по партиям");
        }
        if (kinds->items() != items) kinds->setItems(items);
    }
    const TSqlCondition sql = BuildMovesListSql(Filter);
    if (DBNavigator)
        DBNavigator->Buttons(nbFilterOff1)->SetLocked(Filter.IdSettingGroup <= 0 && Filter.IdTypeSection <= 0 &&
                                                      Filter.Nomer <= 0 && !Filter.HideClosed &&
                                                      Trim(Filter.Search).empty());
    if (qMoves.active() && qMoves.SqlText() == sql.Text && sql.Params.empty()) return;
    qMoves.close();
    qMoves.SetSqlText(sql.Text);
    sql.ApplyTo(qMoves.params());
    scrolling_ = true;
    try {
        qMoves.open();
    } catch (...) {
        scrolling_ = false;
        throw;
    }
    scrolling_ = false;
    ShowCurrentRow();
}

void TfrmMovesSet::navBtnRefresh() {
    const int id = CurrentId();
    scrolling_ = true;
    qMoves.close();
    try {
        qMoves.open();
        if (id > 0 && !qMoves.locate("Id", qx::db::Value(id))) qMoves.first();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmMovesSet: ") + e.what());
    }
    scrolling_ = false;
    ShowCurrentRow();
}

void TfrmMovesSet::ShowCurrentRow() {
    if (!qMoves.active()) return;
    loading_ = true;
    Options.Load(fieldText("SettingValues"));
    for (const ColumnCtl& c : columns_) {
        const TMovesColumn& col = *c.Column;
        switch (col.Kind) {
        case C::Combo: {
            const int v = fieldInt(col.Column);
            auto* box = static_cast<ComboBox*>(c.Control);
            box->setItemIndex(v >= 0 && v < int(box->items().size()) ? v : -1);
            break;
        }
        case C::ComboText:
            static_cast<ComboBox*>(c.Control)->setItemIndex(static_cast<ComboBox*>(c.Control)->indexOf(Trim(fieldText(col.Column))));
            break;
        case C::PriceColumn: static_cast<ComboBox*>(c.Control)->setItemIndex(fieldInt(col.Column) - 1); break;
        case C::Lookup: {
            const int v = fieldInt(col.Column);
            static_cast<LookupComboBox*>(c.Control)->setKeyValue(v > 0 ? Variant(int64_t(v)) : Variant());
            break;
        }
        case C::Formula: static_cast<TcsEditFormulaNDoc*>(c.Control)->SetText(fieldText(col.Column)); break;
        case C::IdGrid: static_cast<TcsListIdGrid*>(c.Control)->SetListId(fieldText(col.Column)); break;
        default: break;  // bound to the row
        }
    }
    ModelCalcPanel->Load(fieldText("ModelsCalc"), fieldText("CorrOper"));
    // The warehouses and the default section are records of the reference
    // of the kind's object of accounting.
    typeSpr_ = 0;
    if (const int object = fieldInt("IdTypeSection"); object > 0) {
        const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT Type_Spr FROM Type_oper WHERE Id = :Id",
                                               {{"Id", qx::db::Value(object)}});
        typeSpr_ = v.isNull() ? 0 : int(v.asInt64());
    }
    if (auto* sections = dynamic_cast<TcsPanelFewCode*>(OptionControl("SECTIONLIST")))
        sections->SetFilterText("Id_Type=" + std::to_string(typeSpr_));
    for (const OptionCtl& c : options_)
        if (c.Option->Key != "SECTIONCODEDEFAULT") showValue(c, ReadMovesOption(Options, *c.Option));
    sectionListChanged();
    for (const OptionCtl& c : options_)
        if (c.Option->Key == "SECTIONCODEDEFAULT") showValue(c, ReadMovesOption(Options, *c.Option));
    chkSystemPrint->setChecked(Trim(ReadMovesOption(Options, *FindMovesOption("KKM_CHEKPRINTFORMS"))).empty());
    if (auto* group = dynamic_cast<TcsPanelCode*>(ColumnControl("Nomer"))) {
        try {
            group->SetCodeText(fieldInt("Nomer") > 0 ? std::to_string(fieldInt("Nomer")) : std::string());
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("TfrmMovesSet: ") + e.what());
        }
    }
    loading_ = false;
    RefreshForm();
}

void TfrmMovesSet::RefreshForm() {
    if (!qMoves.active()) return;
    // A control goes with its caption.
    auto caption = [&](std::string_view name) { return dynamic_cast<Label*>(findComponent("lbl" + std::string(name))); };
    // A panel's caption goes with the control that opens the panel.
    auto panelCaption = [&](std::string_view name) {
        return dynamic_cast<Label*>(findComponent("lblPanel" + std::string(name)));
    };
    auto show = [&](std::string_view column, bool visible) {
        if (Control* c = ColumnControl(column)) c->setVisible(visible);
        if (Label* l = caption(column)) l->setVisible(visible);
        if (Label* l = panelCaption(column)) l->setVisible(visible);
    };
    auto showOption = [&](std::string_view key, bool visible) {
        if (Control* c = OptionControl(key)) c->setVisible(visible);
        if (Label* l = caption(key)) l->setVisible(visible);
        if (Label* l = panelCaption(key)) l->setVisible(visible);
    };
    const bool incoming = Trim(fieldText("TypeMove")) != "-";
    show("RememberLastCena_P", incoming);
    show("TypeCenaInSeb", incoming);
    const int typeCena1 = fieldInt("TypeCena1");
    // A price column only for the price-list rule; hidden, it shows nothing.
    auto priceColumn = [&](const char* column, bool visible) {
        show(column, visible);
        if (auto* list = dynamic_cast<ComboBox*>(ColumnControl(column))) {
            if (!visible) list->setItemIndex(-1);
            else if (list->itemIndex() < 0) list->setItemIndex(fieldInt(column) - 1);
        }
    };
    priceColumn("NPriceCena1", typeCena1 == 3);
    showOption("ISUSECURRENTCENA_R", typeCena1 == 0);
    show("IdScaleForAutoSkidkaByDocSum", typeCena1 == 0 || typeCena1 == 3);
    const bool cena2 = fieldInt("UseCena2") == 1;
    for (const char* c : {"NameCena2", "TypeCena2New", "CenaRound2", "EditCena2"}) show(c, cena2);
    priceColumn("NPriceCena2", cena2 && fieldInt("TypeCena2New") == 3);
    for (const char* k : {"CENA2ROUNDSCHEME", "RESTRICTZEROCENA2", "APPLYDISCOUNTALLCENA"}) showOption(k, cena2);
    show("NalogFromCena2", cena2);
    showOption("SAVECENAPRICEWUSENACENKA", fieldInt("UseNacenka") == 1);
    const int skidka = fieldInt("UseSkidka");
    showOption("LISTTYPECENAFORSELECT", fieldInt("LetSelectTypeCena") == 1 || skidka == 1);
    showOption("SKIDKAFROMSPRFIELDNAME", skidka == 3);
    showOption("DISCOUNTLIST", skidka == 2);
    const bool bonus = ReadMovesOption(Options, *FindMovesOption("USEQUAXELBONUS")) == "1";
    if (auto* c = dynamic_cast<ComboBox*>(ColumnControl("UseSkidka"))) {
        // The bonus system decides the discounts: the list says no discount.
        c->setEnabled(editing_ && !bonus);
        if (bonus) c->setItemIndex(0);
    }
    const bool back = fieldInt("UseBack") == 1;
    for (const char* c : {"BackOnlyByDoc", "BackLimitKol", "ShowSummaBack"}) show(c, back);
    const int limit = StrToIntSafe(ReadMovesOption(Options, *FindMovesOption("BACKTYPEOFSROK")));
    showOption("BACKTYPEOFSROK", back);
    showOption("BACKCOUNTDAY", back && limit == 1);
    showOption("BACKFIELDNAME", back && (limit == 2 || limit == 3));
    if (Label* l = caption("BACKFIELDNAME"))
        l->setCaption(limit == 3 ? "Название поля в карточке товара" : "Название поля в справочнике поставщика");
    showOption("SHOWCURRENCYSPR", fieldInt("UseCurrency") == 1);
    showOption("DOCCHAINLIST", chainsOn());

    const int typeKart = fieldInt("TypeKart");
    show("ShowCloseLabel", typeKart == 0);
    showOption("SHOWZEROQUANTITY", typeKart == 1);
    auto optionOn = [&](const char* key) { return ReadMovesOption(Options, *FindMovesOption(key)) == "1"; };
    const bool noQuantity = optionOn("ZEROQUANTITY");
    const bool order = fieldInt("IsInvoice") == 1 && !incoming;
    for (const char* c : {"UseTempKart", "WriteToTempKart", "RememberTempKartByExit"}) show(c, !noQuantity && !incoming);
    for (const char* c : {"AutoMakeLarge", "LetInvoiceOut", "IgnoreRedKolSetting", "AutoDocByCell"}) show(c, !noQuantity);
    show("LetInvoiceOut", !noQuantity && fieldInt("IsInvoice") == 0);
    show("DoReserveInInvoice", !noQuantity && order);
    for (const char* k : {"AUTOEDITDOCBYCELL", "AUTOEDITDOCBYCELL2", "SHOWCELL"}) showOption(k, !noQuantity);
    showOption("LETREDKOL", !noQuantity && fieldInt("IgnoreRedKolSetting") == 3);
    const bool reserve = !noQuantity && order && fieldInt("DoReserveInInvoice") == 1;
    showOption("RESERVATHOUR", reserve);
    showOption("RESERVATHOURTIME", reserve && optionOn("RESERVATHOUR"));

    const bool chains = optionOn("DOUSE");
    for (const TMovesOption& o : MovesOptions())
        if (o.Page == "Документы на основании ..." && o.Key != "DOUSE") showOption(o.Key, chains);
    const int doLimit = StrToIntSafe(ReadMovesOption(Options, *FindMovesOption("DODATELIMIT")));
    showOption("DODAYCOUNT", chains && doLimit == 1);
    showOption("DODAYCOUNTFIELDNAME", chains && (doLimit == 2 || doLimit == 3));

    showOption("ITOGWEIGHTKOEF", optionOn("ITOGWEIGHT"));

    const bool kkm = fieldInt("IsKKM") >= 1;
    show("KindChekKKM", kkm);
    for (const char* k : {"KKM_DONTCHANGEDOC", "KKM_PRINTCHECKAFTERCLOSE", "KKM_PRINTBARCODEID", "KKM_PRINTONLYSUMMA",
                          "KKM_NOTDEL", "KKM_PRINTRATES", "KKM_PAYLIST", "KKMPRINTCOMPRESSEDCHECK"})
        showOption(k, kkm);
    const int rates = StrToIntSafe(ReadMovesOption(Options, *FindMovesOption("KKM_PRINTRATES")));
    showOption("KKM_RATESFORMULA", kkm && rates >= 1);
    chkSystemPrint->setVisible(kkm);
    showOption("KKM_CHEKPRINTFORMS", kkm && !chkSystemPrint->checked());
    showOption("KKM_ISSYSTEMPAYFORM", kkm && !chkSystemPrint->checked());
    const bool onlySumma = optionOn("KKM_PRINTONLYSUMMA");
    if (Control* c = OptionControl("KKM_PRINTCHECKAFTERCLOSE")) c->setEnabled(editing_ && !onlySumma);
    showOption("KKM_REGISTERONLYSUMMA", optionOn("KKM_PRINTCHECKAFTERCLOSE") && !onlySumma);
    if (Control* c = OptionControl("KKM_SHORTCHECK")) c->setEnabled(editing_ && optionOn("KKM_PRINTCHECKAFTERCLOSE"));
}

void TfrmMovesSet::SetEnabledControl(bool Editing) {
    editing_ = Editing;
    for (auto& [caption, page] : boxes_)
        for (Control* c : page->children())
            if (c != ModelCalcPanel && !dynamic_cast<Label*>(c)) c->setEnabled(Editing);
    ModelCalcPanel->SetEditing(Editing);
    for (const ColumnCtl& c : columns_)
        if (c.Column->Kind == C::IdGrid) {
            c.Control->setEnabled(true);
            static_cast<TcsListIdGrid*>(c.Control)->ListIdReadOnly = !Editing;
        }
    btnOk->setVisible(Editing);
    BtnCancel1->setVisible(Editing);
    grdMoves->setEnabled(!Editing);
    if (Bar.Search) Bar.Search->parent()->setEnabled(!Editing);
    grdMoves->setPopupMenu(Editing ? nullptr : PopupMenu);
    if (!Editing) loadLookups();
    RefreshForm();
}

void TfrmMovesSet::afterInsert() {
    NullNumericFieldsToZero(qMoves);
    ClearEmptyStringFields(qMoves);
    setFieldInt("Id", shop().GenId->NextId("MOVES"));
    qMoves["TypeMove"].setAsString("+");
    // Prices are kept to the kopeck unless the kind says otherwise: whole
    // roubles would round a row's sale price away from the price list's.
    for (const char* round : {"CenaRound", "CenaRound2"})
        if (qMoves.findField(round)) setFieldInt(round, 2);
    if (csCommonSetting)
        setFieldInt("IdShop", csCommonSetting->ReadInteger("ОСНОВНАЯ_НАСТРОЙКА", "CodeShop", 0, "Основная группа"));
    pgc->setActivePage(Page("Общие"));
}

void TfrmMovesSet::navBtnInsert() {
    if (editing_) return;
    SetEnabledControl(true);
    scrolling_ = true;
    if (qMoves.isEmpty())
        qMoves.append();
    else
        qMoves.insert();
    scrolling_ = false;
    afterInsert();
    remembered_ = {"+", 0, 0};
    ShowCurrentRow();
}

void TfrmMovesSet::navBtnEdit() {
    if (editing_ || CurrentId() <= 0) return;
    remembered_ = {Trim(fieldText("TypeMove")), fieldInt("IdTypeSection"), fieldInt("IsInvoice")};
    qMoves.edit();
    SetEnabledControl(true);
    ShowCurrentRow();
}

void TfrmMovesSet::itemCopyRecordClick() {
    if (editing_ || CurrentId() <= 0) return;
    TRecordStrings saved;
    RecordToStrings(qMoves, saved);
    const std::string name = TrimRight(fieldText("Name"));
    SetEnabledControl(true);
    scrolling_ = true;
    qMoves.insert();
    scrolling_ = false;
    NullNumericFieldsToZero(qMoves);
    ClearEmptyStringFields(qMoves);
    StringsToRecord(qMoves, saved);
    ClearListObjects(&saved);
    setFieldInt("Id", shop().GenId->NextId("MOVES"));
    setFieldInt("Status", 0);
    setFieldInt("IdRights", 0);
    qMoves["Name"].setAsString(name + " (Копия)");
    remembered_ = {Trim(fieldText("TypeMove")), fieldInt("IdTypeSection"), fieldInt("IsInvoice")};
    pgc->setActivePage(Page("Общие"));
    ShowCurrentRow();
}

bool TfrmMovesSet::writeControls() {
    for (const OptionCtl& c : options_)
        if (!writeOption(c)) return false;
    std::vector<std::pair<std::string, std::string>> lists;
    for (const ColumnCtl& c : columns_) {
        const TMovesColumn& col = *c.Column;
        if (col.Kind == C::Formula)
            qMoves[col.Column].setAsString(static_cast<TcsEditFormulaNDoc*>(c.Control)->GetText());
        else if (col.Kind == C::IdGrid)
            lists.push_back({col.Column, static_cast<TcsListIdGrid*>(c.Control)->GetListId()});
    }
    lists.push_back({"CorrOper", ModelCalcPanel->CorrOperGrid->GetListId()});
    lists.push_back({"ModelsCalc", ModelCalcPanel->GetModelsCalcText()});
    // A list that does not fit its column is refused whole: a cut list would
    // end in another id.
    for (const auto& [column, value] : lists) {
        std::string warning;
        if (!MovesListFits(shop(), column, value, warning)) {
            ShowWarning(warning);
            return false;
        }
    }
    for (const auto& [column, value] : lists) qMoves[column].setAsString(value);
    qMoves["SettingValues"].setAsString(Options.Text());
    return true;
}

bool TfrmMovesSet::btnOkClick() {
    if (!editing_ || qMoves.state() == qx::db::DataSetState::Browse) return false;
    if (!writeControls()) return false;
    const int id = fieldInt("Id");
    if (fieldInt("IdTypeSection") == 0) ShowInfo("Параметр <Тип склада> является обязательным для ввода");
    // The key fields are guarded in the transaction that writes the kind;
    // what was set back is said once it is written.
    std::vector<std::string> setBack;
    try {
        OwnGlobalTransaction tx(shop().Connection());
        if (qMoves.state() == qx::db::DataSetState::Edit) {
            TMovesKeyValues values{Trim(fieldText("TypeMove")), fieldInt("IdTypeSection"), fieldInt("IsInvoice")};
            setBack = GuardMovesKeyValues(shop(), id, remembered_, values);
            qMoves["TypeMove"].setAsString(values.TypeMove);
            setFieldInt("IdTypeSection", values.IdTypeSection);
            setFieldInt("IsInvoice", values.IsInvoice);
        }
        NullNumericFieldsToZero(qMoves);
        ClearEmptyStringFields(qMoves);
        qMoves.Post();
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    for (const std::string& m : setBack) ShowInfo(m);
    SetEnabledControl(false);
    const std::string name = TrimRight(fieldText("Name"));
    if (!name.starts_with("-") && fieldInt("IdRights") == 0 && fieldInt("Status") >= 0 &&
        AskRightsGroupQuestion(kMovesCaption, "Создать группу прав для вида движения <" + name + "> ?"))
        CreateMovesRights(shop(), {id});
    Moves kind;
    shop().ReadMoves(id, kind);
    navBtnRefresh();
    NotifyRegistersChanged(0, id);
    return true;
}

void TfrmMovesSet::BtnCancel1Click() {
    if (!editing_) return;
    scrolling_ = true;
    qMoves.cancel();
    scrolling_ = false;
    SetEnabledControl(false);
    ShowCurrentRow();
}

void TfrmMovesSet::itemStatusClick() {
    if (editing_ || CurrentId() <= 0) return;
    remembered_ = {Trim(fieldText("TypeMove")), fieldInt("IdTypeSection"), fieldInt("IsInvoice")};
    qMoves.edit();
    editing_ = true;
    setFieldInt("Status", fieldInt("Status") == 0 ? -1 : 0);
    if (!btnOkClick()) {
        BtnCancel1Click();
        return;
    }
}

void TfrmMovesSet::navBtnDelete() {
    const int id = CurrentId();
    if (editing_ || id <= 0) return;
    std::string reason;
    if (!CheckMovesForDelete(shop(), id, reason)) {
        ShowError("Удаление вида движения " + fieldText("Name") + "\r" + reason);
        return;
    }
    if (!AskQuestion("Виды движения", "Удалять текущую запись ?")) return;
    if (InsertRecord->IsMarked(id)) InsertRecord->UnmarkRecord(id);
    if (!DeleteMoves(shop(), id, reason)) ShowError(reason);
    navBtnRefresh();
    NotifyRegistersChanged(0, id);
}

void TfrmMovesSet::itemPacketDelClick() {
    if (editing_) return;
    const std::vector<std::string> marks = InsertRecord->Marks();
    if (marks.empty()) {
        ShowInfo("Не найдено отмеченных записей для обработки");
        return;
    }
    if (AnyDialog("Пакетное удаление видов движения",
                  "Удалить сведения о " + std::to_string(marks.size()) + " видах движения",
                  "!Да(bkOk),Нет(bkNo)") != 1)
        return;
    std::vector<int> ids;
    for (const std::string& m : marks) ids.push_back(StrToIntSafe(m));
    std::vector<std::string> errors = DeleteMovesList(shop(), ids);
    for (int id : ids)
        if (SelectRows(MainConnectionName, "SELECT Id FROM Moves WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).Empty())
            InsertRecord->UnmarkRecord(id);
    if (!errors.empty()) ShowInfoMemo(errors, "Ошибки при удалении позиций из списка видов движения");
    navBtnRefresh();
    NotifyRegistersChanged(0, 0);
}

void TfrmMovesSet::itemRightsClick() {
    if (editing_) return;
    std::vector<int> ids;
    for (const std::string& m : InsertRecord->Marks()) ids.push_back(StrToIntSafe(m));
    if (ids.empty() && CurrentId() > 0) ids.push_back(CurrentId());
    CreateMovesRights(shop(), ids);
    navBtnRefresh();
    NotifyRegistersChanged(0, ids.size() == 1 ? ids[0] : 0);
}

void TfrmMovesSet::itemDeleteRightsClick() {
    if (editing_ || CurrentId() <= 0) return;
    const int id = CurrentId();
    DeleteMovesRights(shop(), id);
    navBtnRefresh();
    NotifyRegistersChanged(0, id);
}

namespace {

std::optional<std::string> askTextInForm(const std::string& Caption, const std::string& Prompt,
                                         const std::string& Default) {
    std::string value = Default;
    if (!InputTextDialog("frmInputNDoc", Caption, Prompt, value)) return std::nullopt;
    return value;
}

} // namespace

void TfrmMovesSet::itemSetNDocClick() {
    const int id = CurrentId();
    if (editing_ || id <= 0) return;
    const auto ask = AskText ? AskText : askTextInForm;
    const std::optional<std::string> text = ask(TrimRight(fieldText("Name")), "Введите номер документа", "000000");
    if (!text) return;
    std::string error;
    if (!SetMovesCounter(shop(), id, *text, error)) ShowError(error);
}

void TfrmMovesSet::btnSettingGroupClick() {
    if (editing_) return;
    std::vector<int> ids;
    for (const std::string& m : InsertRecord->Marks())
        if (StrToIntSafe(m) > 0) ids.push_back(StrToIntSafe(m));
    if (ids.empty() && CurrentId() > 0) ids.push_back(CurrentId());
    if (ids.empty()) return;
    const std::optional<int> picked = PickSettingGroup ? PickSettingGroup() : std::nullopt;
    if (!picked) return;
    SetMovesSettingGroup(shop(), ids, picked);
    InsertRecord->UnmarkAll();
    navBtnRefresh();
}

void TfrmMovesSet::ListActionClick(size_t Index) {
    if (editing_ || Index >= MovesListActions().size()) return;
    const TMovesListAction& a = MovesListActions()[Index];
    if (InsertRecord->GetMarkedCount() == 0 && CurrentId() >= 1) InsertRecord->MarkRecord(CurrentId());
    std::string ids;
    for (const std::string& m : InsertRecord->Marks()) ids += m + "\n";
    if (ids.empty()) return;
    try {
        if (a.Add)
            AddIdsToListField(ids, a.PickerTitle, "Moves", a.Filter, a.ParentField, a.PickTable, a.Column);
        else
            RemoveIdsFromListField(ids, a.PickerTitle, "Moves", a.Filter, a.ParentField, a.PickTable, a.Column);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    navBtnRefresh();
}

void TfrmMovesSet::itemCopyPacketClick() {
    if (editing_) return;
    std::string ids;
    for (const std::string& m : InsertRecord->Marks()) ids += m + ",";
    shop().CopyMoves(ids, 0, {}, {}, 0);
    navBtnRefresh();
}

void TfrmMovesSet::itemReplaceNamesClick() {
    if (editing_) return;
    shop().ReplaceNamesInSettings(true, false, {}, {}, {}, false);
    navBtnRefresh();
}

TfrmMovesSet* OpenMovesSet() {
    if (Form* open = app().findForm("frmMovesSet")) {
        if (auto* set = dynamic_cast<TfrmMovesSet*>(open)) {
            // The window is kept when closed: it is shown again.
            if (!set->visible()) {
                set->SetEnabledControl(false);
                set->InitQuery();
                set->show();
            }
            set->SetFocus();
            return set;
        }
    }
    auto* set = app().createForm<TfrmMovesSet>("frmMovesSet");
    set->SetEnabledControl(false);
    set->InitQuery();
    set->pgc->setActivePage(set->Page("Общие"));
    set->show();
    return set;
}
