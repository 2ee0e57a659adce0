#include "prices/ChangeCenaR.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/value/NumberText.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/StdControls.h"
#include "core/data/AppExceptionHandler.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "core/report/Preview.h"
#include "platform/ui/Menus.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/GridPrintHook.h"
#include "users/User.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopChangeCena.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

using namespace qx::ui;

std::string NewChangeCenaNumber(int IdShop) {
    char name[32];
    std::snprintf(name, sizeof name, "ChangeCena_%06d", IdShop);
    if (!MainShop) return {};
    return std::to_string(MainShop->idGenerator().NextId(name));
}

TfrmChangeCenaNew::TfrmChangeCenaNew(Component* owner) : TFormKart(owner) {
    setName("frmChangeCenaNew");
    setCaption("Новая цена товара");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(460, 120);
    auto* l1 = add<Label>("");
    l1->setCaption("Товар");
    l1->setBounds(10, 13, 100, 18);
    PanelLabel = add<TShopLabelPanelCode>("PanelLabel");
    PanelLabel->SetupForLabel();
    if (MainShop && MainShop->ShopLabel) PanelLabel->ShopLabel = MainShop->ShopLabel;
    PanelLabel->setBounds(120, 10, 330, 22);
    PanelLabel->PrepareQueries();
    // Leaving the goods (or picking it from the list) shows its price.
    PanelLabel->AfterUserSetCode = [this](Component*) { FindItem(); };
    auto* l2 = add<Label>("");
    l2->setCaption("Цена новая");
    l2->setBounds(10, 43, 100, 18);
    edtCena = add<Edit>("edtCena");
    edtCena->setBounds(120, 40, 120, 22);
    lblCenaWas = add<Label>("lblCenaWas");
    lblCenaWas->setBounds(250, 43, 200, 18);
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(250, 80, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(355, 80, 95, 28);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { setActiveControl(PanelLabel->CodeEdit()); };
}

TfrmChangeCenaKart::TfrmChangeCenaKart(Component* owner) : TFormKart(owner) {
    setName("frmChangeCenaKart");
    setCaption("Количество товара");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(360, 160);
    lblName = add<Label>("lblName");
    lblName->setBounds(10, 10, 340, 18);
    lblSection = add<Label>("lblSection");
    lblSection->setBounds(10, 32, 340, 18);
    auto* l1 = add<Label>("");
    l1->setCaption("Количество в картотеке");
    l1->setBounds(10, 58, 170, 18);
    lblKolTek = add<Label>("lblKolTek");
    lblKolTek->setBounds(190, 58, 120, 18);
    auto* l2 = add<Label>("");
    l2->setCaption("Реальное количество");
    l2->setBounds(10, 86, 170, 18);
    edtKolReal = add<NumberEdit>("edtKolReal");
    edtKolReal->setDecimalPlaces(3);
    edtKolReal->setBounds(190, 83, 120, 22);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(150, 122, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(255, 122, 95, 28);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { setActiveControl(edtKolReal); };
}

int TfrmChangeCenaNew::FindItem() {
    const int id = PanelLabel->IdValue();
    std::string was;
    if (id > 0 && MainShop && MainShop->ShopLabel)
        was = "Цена была: " + MainShop->ShopLabel->GetPrice(IdShop, id, PriceField).toString();
    lblCenaWas->setCaption(was);
    return id;
}

void TfrmChangeCenaNew::BtnOk1Click() {
    if (FindItem() <= 0) {
        ShowInfo("Укажите товар для переоценки");
        setActiveControl(PanelLabel->CodeEdit());
        return;
    }
    setModalResult(mr::Ok);
}

TfrmChangeCena_R::TfrmChangeCena_R(Component* owner) : TFormKart(owner) {
    setName("frmChangeCena_R");
    setCaption("Документ переоценки");
    setBounds(0, 0, 860, 520);
    setHelpContext(*this, 302);
    setKeyPreview(true);
    pcAct = add<PageControl>("pcAct");
    tsHeader = pcAct->addPage("tsHeader", "Заголовок");
    tsRows = pcAct->addPage("tsRows", "Спецификация");
    auto* header = tsHeader->add<Panel>("pnlHeader");
    header->setAlign(Align::Client);
    header->setBevelOuter(Bevel::None);
    auto label = [header](const char* caption, int left, int top) {
        auto* l = header->add<Label>("");
        l->setCaption(caption);
        l->setBounds(left, top + 3, 90, 18);
    };
    label("Номер", 10, 8);
    edtNDoc = header->add<Edit>("edtNDoc");
    edtNDoc->setBounds(100, 8, 120, 22);
    label("Дата", 240, 8);
    dtpDate = header->add<DateTimeEdit>("dtpDate");
    dtpDate->setBounds(300, 8, 110, 22);
    label("Примечание", 10, 38);
    edtPrim = header->add<Edit>("edtPrim");
    edtPrim->setBounds(100, 38, 500, 22);
    lblObject = header->add<Label>("lblObject");
    lblObject->setCaption("Объект учета ТМЦ");
    lblObject->setBounds(10, 71, 90, 18);
    cmbObject = header->add<ComboBox>("cmbObject");
    cmbObject->setBounds(100, 68, 300, 22);
    lblPrice = header->add<Label>("lblPrice");
    lblPrice->setCaption("Переоценяемая цена :");
    lblPrice->setBounds(10, 101, 90, 18);
    cmbPrice = header->add<ComboBox>("cmbPrice");
    cmbPrice->setBounds(100, 98, 300, 22);
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setBevelOuter(Bevel::None);
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Сохранить");
    BtnOk1->setBounds(620, 6, 110, 28);
    BtnOk1->OnClick = [this](Component*) {
        if (Save()) setModalResult(mr::Ok);
    };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Выход");
    BtnCancel1->setBounds(740, 6, 100, 28);
    pcAct->setAlign(Align::Client);
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // F3 switches between the header and the rows; Ctrl+Enter presses OK.
        if (key == vk::F3 && shift::keys(shift) == shift::None) {
            pcAct->setActivePage(pcAct->activePage() == tsRows ? tsHeader : tsRows);
            key = 0;
        } else if (key == vk::Return && shift::keys(shift) == shift::Ctrl) {
            if (BtnOk1->visible() && BtnOk1->enabled()) BtnOk1->click();
            key = 0;
        }
    };
    // Enter on OK goes to the rows first.
    BtnOk1->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key != vk::Return || shift::keys(shift) != shift::None || pcAct->activePage() == tsRows) return;
        pcAct->setActivePage(tsRows);
        setActiveControl(grdRows);
        key = 0;
    };
    tbRows = tsRows->add<ToolBar>("tbRows");
    tbRows->setAlign(Align::Top);
    tbRows->setShowCaptions(true);
    tbRows->setButtonSize(150, 24);
    tbRows->addButton("nbAddItem", "Добавить товар")->OnClick = [this](Component*) {
        if (Mode == 0) return;
        // Without a section of the chosen column there is nothing to reprice.
        if (byObject_ && SectionList().empty()) {
            warnNoSections();
            return;
        }
        auto d = makeForm<TfrmChangeCenaNew>(nullptr);
        d->IdShop = IdShop;
        d->PriceField = RepricedField();
        if (d->showModal() == mr::Ok) AddLabel(d->PanelLabel->IdValue(), d->edtCena->text());
    };
    tbRows->addButton("nbEditItem", "Изменить количество")->OnClick = [this](Component*) { EditQuantity(); };
    tbRows->addButton("nbDeleteItem", "Удалить")->OnClick = [this](Component*) { DeleteItem(); };
    tbRows->addButton("nbRefreshRows", "Обновить")->OnClick = [this](Component*) {
        if (!tblRows) return;
        tblRows->close();
        tblRows->open();
        ShowTotals();
    };
    tbRows->addButton("nbPrintRows", "Печать")->OnClick = [this](Component*) {
        if (GridPrintHooks().Print) GridPrintHooks().Print(*grdRows, caption());
    };
    tbRows->addButton("nbPreviewRows", "Просмотр")->OnClick = [this](Component*) { PreviewReport(1); };
    auto* totals = tsRows->add<Panel>("pnlTotals");
    totals->setAlign(Align::Bottom);
    totals->setHeight(24);
    totals->setBevelOuter(Bevel::None);
    auto total = [totals](const char* name, const char* caption, int left) {
        auto* l = totals->add<Label>("");
        l->setCaption(caption);
        l->setBounds(left, 4, 110, 18);
        auto* v = totals->add<Label>(name);
        v->setBounds(left + 110, 4, 110, 18);
        return v;
    };
    lblAllSumma = total("lblAllSumma", "Сумма переоценки:", 10);
    lblAllSummaNow = total("lblAllSummaNow", "Сумма стало:", 240);
    lblAllSummaWas = total("lblAllSummaWas", "Сумма было:", 470);
    grdRows = tsRows->add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->SetReadOnly(true);
    grdRows->setDataSource(&dsRows);
    grdRows->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        const std::string f = UpperCaseRus(c.fieldName());
        if (f != "SUMMA" && f != "CENA_WAS" && f != "CENA_NOW") return;
        const int d = grdRows->dataRow(row), fi = tblRows ? tblRows->fieldIndex(c.fieldName()) : -1;
        if (d < 0 || fi < 0) return;
        const qx::db::Value v = tblRows->displayValue(d, fi);
        text = v.isEmpty() || v.asDouble() == 0 ? "" : Currency::fromDouble(v.asDouble()).toFixed(2);
    };
    pppRows = make<PopupMenu>("pppRows");
    grdRows->setPopupMenu(pppRows);
    OnShow = [this](Component*) { FormShow(); };
}

TfrmChangeCena_R::~TfrmChangeCena_R() {
    // The user's layout of the rows; a layout that cannot be stored never
    // keeps the act from closing.
    try {
        if (grdRows) grdRows->SaveLayoutOfUser();
    } catch (const std::exception& e) {
        LogSwallowedError("the save of the revaluation act's layout: " + std::string(e.what()));
    }
    dsRows.setDataSet(nullptr);
    tblRows.reset();
}

void TfrmChangeCena_R::warnNoSections() {
    const int i = cmbObject->itemIndex();
    const std::string object = i >= 0 && i < int(objectIds_.size()) ? cmbObject->items()[size_t(i)] : std::string();
    const TSelectedRows code = SelectRows(MainConnectionName, "SELECT Code FROM Type_oper WHERE Id = :Id",
                                          {{"Id", qx::db::Value(chosenObject())}});
    ShowWarning("Не определен список секций по объекту учета " +
                (code.Empty() ? std::string() : Trim(code.Field(0, "CODE").asString())) + "  " + object + "  " +
                " с основной колонокой прайса: " + std::to_string(cmbPrice->itemIndex() + 1));
}

void TfrmChangeCena_R::ShowTotals() {
    Currency diff, now, was;
    const auto wait = ShowWaitMessage("Подсчет итоговых сумм");
    if (tblRows && tblRows->active()) {
        qx::db::LocalTable& t = *tblRows;
        const auto mark = t.recNo();
        for (t.first(); !t.eof(); t.next()) {
            const double real = t["Kol_Real"].asFloat();
            diff += Currency::fromDouble(t["summa"].asFloat());
            now += Currency::fromDouble(real * t["cena_now"].asFloat());
            was += Currency::fromDouble(real * t["cena_was"].asFloat());
        }
        if (mark > 0) t.setRecNo(mark);
    }
    // "# ### ##0.00", empty for 0.
    lblAllSumma->setCaption(FormatMoneyOrEmpty(diff));
    lblAllSummaNow->setCaption(FormatMoneyOrEmpty(now));
    lblAllSummaWas->setCaption(FormatMoneyOrEmpty(was));
}

bool TfrmChangeCena_R::DeleteItem() {
    if (Mode == 0 || !tblRows || !tblRows->active() || tblRows->isEmpty()) return false;
    if (!AskQuestion(caption(), "Удалить запись ?")) return false;
    const int item = static_cast<int>((*tblRows)["IdLabel"].asInteger());
    tblRows->close();
    // The table's name is the program's own ("chc_" and a time stamp).
    qx::db::Params p;
    p.set("IdLabel", qx::db::Value(item));
    local().execSql("DELETE FROM " + TableName + " WHERE IdLabel = :IdLabel", p);
    tblRows->open();
    ShowTotals();
    return true;
}

void TfrmChangeCena_R::PreviewReport(int IdReport) {
    const auto d = dtpDate->value();
    const TDateTime date = d ? TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*d)) : TDateTime::today();
    const int item = tblRows && tblRows->active() && !tblRows->isEmpty() ? static_cast<int>((*tblRows)["IdLabel"].asInteger()) : 0;
    const std::map<std::string, std::string> vars = {{"IdShop", std::to_string(IdShop)},
                                                     {"IdDoc", std::to_string(IdAct)},
                                                     {"DateDoc", FormatDateTime("dd.mm.yyyy", date)},
                                                     {"Prim", edtPrim->text()},
                                                     {"IdLabel", std::to_string(item)}};
    if (qx::report::ListReportPreview()) qx::report::ListReportPreview()(IdReport, vars, tblRows.get());
    else ShowInfo("Отчеты в этой версии программы не подключены");
}

qx::db::LocalDatabase& TfrmChangeCena_R::local() {
    const std::string folder = MainShop ? MainShop->TempDir : std::string();
    std::error_code ec;
    if (qx::db::LocalDatabase* l = FindLocalDatabase("DBTEMP"); l && std::filesystem::equivalent(l->folder(), folder, ec))
        return *l;
    if (!ownLocal_) ownLocal_ = std::make_unique<qx::db::LocalDatabase>(folder);
    return *ownLocal_;
}

void TfrmChangeCena_R::FormShow() {
    if (!MainShop || !MainShop->ShopChangeCena) return;
    TShopChangeCena& acts = *MainShop->ShopChangeCena;
    const auto wait = ShowWaitMessage("Чтение данных");
    wait->ShowMessage("Создание временных таблиц ...");
    // Without its work table the act cannot be shown; the program goes on.
    if (!acts.CreateLocalTable(TableName)) {
        wait->HideMessage();
        ShowError("Ошибка при создании временных файлов");
        setModalResult(mr::Cancel);
        return;
    }
    const TSelectedRows h = SelectRows(MainConnectionName, "SELECT * FROM ChangeCena_H WHERE Id = :Id",
                                       {{"Id", qx::db::Value(IdAct)}});
    // Groups with price columns name the act's object of accounting and
    // number the acts by that object.
    const TSelectedRows kind = SelectRows(MainConnectionName, "SELECT KindCena FROM Shops WHERE Id = :Id",
                                          {{"Id", qx::db::Value(IdShop)}});
    byObject_ = !kind.Empty() && qx::db::intOf(kind.Field(0, "KINDCENA")) != 0;
    objectIds_.clear();
    cmbObject->clearItems();
    const TSelectedRows objects =
        SelectRows(MainConnectionName, "SELECT Id, Name FROM Type_oper WHERE Has_row = 1 AND Status >= 0 AND IdShop = :IdShop ORDER BY Code",
                   {{"IdShop", qx::db::Value(IdShop)}});
    for (size_t i = 0; i < objects.Rows.size(); ++i) {
        objectIds_.push_back(qx::db::intOf(objects.Field(i, "ID")));
        cmbObject->addItem(Trim(objects.Field(i, "NAME").asString()));
    }
    const int stored = h.Empty() ? 0 : qx::db::intOf(h.Field(0, "IDTYPESECTION"));
    const auto at = std::find(objectIds_.begin(), objectIds_.end(), stored);
    cmbObject->setItemIndex(objectIds_.empty() ? -1 : at == objectIds_.end() ? 0 : int(at - objectIds_.begin()));
    cmbObject->setVisible(byObject_);
    lblObject->setVisible(byObject_);
    cmbPrice->clearItems();
    if (byObject_ && MainShop) {
        const TPriceListSetting& prices = MainShop->PriceSetting(IdShop);
        for (int n = 1; n <= prices.NPrice; ++n) cmbPrice->addItem(Trim(prices.GetPriceColumnName(n)));
        const int column = h.Empty() ? 0 : qx::db::intOf(h.Field(0, "NPRICE"));
        cmbPrice->setItemIndex(column >= 1 && column <= prices.NPrice ? column - 1 : -1);
    }
    cmbPrice->setVisible(byObject_);
    lblPrice->setVisible(byObject_);
    if (!h.Empty()) {
        edtNDoc->setText(h.Field(0, "NDOC").isEmpty() ? std::string() : Trim(h.Field(0, "NDOC").asString()));
        edtPrim->setText(h.Field(0, "PRIM").isEmpty() ? std::string() : h.Field(0, "PRIM").asString());
        const TDateTime d = h.Field(0, "DATEDOC").isEmpty() ? TDateTime::today() : h.Field(0, "DATEDOC").asDateTime();
        dtpDate->setValue(std::chrono::time_point_cast<std::chrono::seconds>(d.datePart().days()));
        Currency diff, now, was;
        wait->ShowMessage("Чтение строк документа");
        acts.LoadRows(TableName, IdAct, diff, now, was);
    } else {
        // By object: the number is taken when the act is saved.
        edtNDoc->setText(byObject_ ? std::string() : NewChangeCenaNumber(IdShop));
        dtpDate->setValue(std::chrono::time_point_cast<std::chrono::seconds>(TDateTime::today().days()));
    }
    tblRows = std::make_unique<qx::db::LocalTable>(local(), TableName);
    dsRows.setDataSet(tblRows.get());
    tblRows->open();
    grdRows->clearColumns();
    grdRows->addColumn("CODE", "Код", 80);
    grdRows->addColumn("NAME", "Наименование", 290);
    grdRows->addColumn("ED", "Ед. изм.", 30);
    grdRows->addColumn("NAMESECTION", "Секция", 120);
    grdRows->addColumn("KOL_REAL", "Кол-во", 50);
    grdRows->addColumn("CENA_WAS", "Цена было", 60);
    grdRows->addColumn("CENA_NOW", "Цена стало", 60);
    grdRows->addColumn("SUMMA", "Сумма", 60);
    grdRows->LoadLayoutOfUser();
    wait->HideMessage();
    ShowTotals();
    const bool editable = Mode != 0;
    BtnOk1->setVisible(editable);
    for (const char* b : {"nbAddItem", "nbEditItem", "nbDeleteItem"})
        if (auto* button = dynamic_cast<ToolButton*>(tbRows->findComponent(b))) button->setVisible(editable);
    edtNDoc->setEnabled(editable);
    edtPrim->setEnabled(editable);
    dtpDate->setEnabled(editable);
    cmbObject->setEnabled(editable && objectIds_.size() > 1);
    cmbPrice->setEnabled(editable);
    setCaption(Mode == 1 ? "Ввод нового документа" : Mode == 2 ? "Редактирование документа" : "Просмотр документа");
    if (Mode == 1) {
        pcAct->setActivePage(tsHeader);
        setActiveControl(byObject_ && cmbObject->enabled() ? static_cast<Control*>(cmbObject) : dtpDate);
    } else {
        pcAct->setActivePage(tsRows);
        setActiveControl(grdRows);
    }
    if (MainShop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        AddReportHotKeys(*MainShop, pppRows, "", 1, false, host);
    }
}

int TfrmChangeCena_R::chosenObject() const {
    const int i = cmbObject->itemIndex();
    return i >= 0 && i < int(objectIds_.size()) ? objectIds_[size_t(i)] : 0;
}

std::string TfrmChangeCena_R::RepricedField() const {
    return byObject_ && cmbPrice->itemIndex() >= 0 ? "CenaPrice" + std::to_string(cmbPrice->itemIndex() + 1) : "Cena_R";
}

std::string TfrmChangeCena_R::SectionList() const {
    if (!byObject_ || cmbPrice->itemIndex() < 0) return {};
    const TSelectedRows rows = SelectRows(
        MainConnectionName,
        "SELECT c.Id FROM Type_oper t JOIN CommonSpr c ON c.Id_Type = t.Type_spr "
        "WHERE t.Id = :IdTypeSection AND c.NPrice = :NPrice ORDER BY c.Id",
        {{"IdTypeSection", qx::db::Value(chosenObject())}, {"NPrice", qx::db::Value(cmbPrice->itemIndex() + 1)}});
    std::string list;
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        list += (list.empty() ? "" : ",") + std::to_string(qx::db::intOf(rows.Field(i, "ID")));
    return list;
}

bool TfrmChangeCena_R::AddItem(const std::string& Code, const std::string& NewPrice) {
    const TSelectedRows l = SelectRows(MainConnectionName, "SELECT Id FROM Label WHERE Code = :Code",
                                       {{"Code", qx::db::Value(Trim(Code))}});
    return AddLabel(l.Empty() ? 0 : qx::db::intOf(l.Field(0, "ID")), NewPrice);
}

bool TfrmChangeCena_R::AddLabel(int IdLabel, const std::string& NewPrice) {
    if (!MainShop || !MainShop->ShopChangeCena || Mode == 0) return false;
    const std::optional<Currency> price = Currency::parse(Trim(NewPrice));
    if (IdLabel <= 0 || !price) {
        ShowInfo("Товар или цена указаны неверно");
        return false;
    }
    // In a group with price columns only the sections of the chosen object
    // whose main column is the chosen one are repriced.
    const std::string sections = SectionList();
    if (byObject_ && sections.empty()) {
        warnNoSections();
        return false;
    }
    // Adding an item again replaces its rows.
    {
        const auto wait = ShowWaitMessage("Добавление записей");
        MainShop->ShopChangeCena->AddLabelRows(TableName, IdLabel, IdShop, *price, sections, RepricedField(), false);
    }
    tblRows->close();
    tblRows->open();
    ShowTotals();
    return true;
}

bool TfrmChangeCena_R::EditQuantity() {
    if (Mode == 0 || !tblRows || !tblRows->active() || tblRows->isEmpty()) return false;
    qx::db::LocalTable& t = *tblRows;
    auto card = makeForm<TfrmChangeCenaKart>(nullptr);
    card->lblName->setCaption(Trim(t["name"].asString()));
    card->lblSection->setCaption(Trim(t["NameSection"].asString()));
    const double kolTek = t["Kol_Tek"].asFloat();
    card->lblKolTek->setCaption(FloatToText(kolTek));
    // In a group with price columns the row's own quantity is offered,
    // otherwise the count starts from nothing.
    const TSelectedRows kind = SelectRows(MainConnectionName, "SELECT KindCena FROM Shops WHERE Id = :Id",
                                          {{"Id", qx::db::Value(IdShop)}});
    const bool byColumns = !kind.Empty() && qx::db::intOf(kind.Field(0, "KINDCENA")) != 0;
    card->edtKolReal->setValue(byColumns ? t["Kol_Real"].asFloat() : 0.0);
    if (card->showModal() != mr::Ok) return false;
    const double real = card->edtKolReal->valueOr0();
    t.edit();
    t["Kol_Real"].setAsFloat(real);
    t["kol_out"].setAsFloat(kolTek - real);
    t["summa"].setAsFloat(RoundToDigits(2, real * (t["cena_now"].asFloat() - t["cena_was"].asFloat())));
    t.post();
    ShowTotals();
    return true;
}

bool TfrmChangeCena_R::Save() {
    if (!MainShop || !MainShop->ShopChangeCena || Mode == 0) return false;
    const auto d = dtpDate->value();
    const TDateTime date = d ? TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*d)) : TDateTime::today();
    try {
        TqxSqlConnection& conn = MainShop->Connection();
        OwnGlobalTransaction unit(conn);
        // Written only over a draft, under the row lock its posting takes:
        // an act posted (its prices in force) or deleted on another
        // workstation while this window was open is not made a draft again.
        const TSelectedRows stored = LockStateRow(conn,
                                                  {.Table = "ChangeCena_H",
                                                   .KeyColumn = "Id",
                                                   .Key = qx::db::Value(IdAct),
                                                   .Columns = "Status",
                                                   .Allows = {},
                                                   .Refusal = {},
                                                   .Busy = {}});
        if (stored.Empty() && Mode != 1) throw TStateRefused("Документ удален с другой рабочей станции");
        if (!stored.Empty() && stored.First("STATUS").asIntOr(0) != 0)
            throw TStateRefused("Редактировать можно только документы в статусе <Черновик>");
        // The act's object of accounting: the chosen one in a group with
        // price columns, else the group's stock-keeping object.
        qx::db::Value object = SelectOneValue(
            MainConnectionName, "SELECT MIN(Id) FROM Type_oper WHERE IdShop = :IdShop AND Has_row = 1",
            {{"IdShop", qx::db::Value(IdShop)}});
        if (byObject_) {
            if (chosenObject() > 0) object = qx::db::Value(chosenObject());
            if (Trim(edtNDoc->text()).empty() && !object.isEmpty()) {
                std::string number;
                MainShop->GetNewNDoc("", "", 0, 0, qx::db::intOf(object), number);
                edtNDoc->setText(number);
            }
        }
        ExecStatement(MainConnectionName,
                      "UPDATE OR INSERT INTO ChangeCena_H (Id, DateDoc, NDoc, Status, IdShop, IdTypeSection, Prim, NPrice) "
                      "VALUES (:Id, :DateDoc, :NDoc, 0, :IdShop, :IdTypeSection, :Prim, :NPrice) MATCHING (Id)",
                      {{"Id", qx::db::Value(IdAct)},
                       {"DateDoc", qx::db::Value::date(date, DatePart::Date)},
                       {"NDoc", qx::db::Value(Trim(edtNDoc->text()))},
                       {"IdShop", qx::db::Value(IdShop)},
                       {"IdTypeSection", object.isEmpty() ? qx::db::Value(0) : object},
                       {"Prim", qx::db::Value(edtPrim->text())},
                       {"NPrice", qx::db::Value(byObject_ ? cmbPrice->itemIndex() + 1 : 0)}});
        if (MainShop->User)
            MainShop->User->WriteDocAction(302, IdAct, Mode == 1 ? 2 : 1, "CHANGECENA_H",
                                           "Акт переоценки " + Trim(edtNDoc->text()) + " от " +
                                               FormatDateTime("dd.mm.yyyy", date) + " (" + edtPrim->text() + ")",
                                           0);
        tblRows->close();
        MainShop->ShopChangeCena->WriteRows(TableName, IdAct, true);
        unit.commit();
        tblRows->open();
        if (Mode == 1) Mode = 2;
        return true;
    } catch (const std::exception& e) {
        if (!tblRows->active()) tblRows->open();
        ShowError(e.what());
        return false;
    }
}
