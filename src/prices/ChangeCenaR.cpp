#include "prices/ChangeCenaR.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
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
#include "goods/ShopLabel.h"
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
    setClientSize(320, 120);
    auto* l1 = add<Label>("");
    l1->setCaption("Код товара");
    l1->setBounds(10, 13, 100, 18);
    edtCode = add<Edit>("edtCode");
    edtCode->setBounds(120, 10, 180, 22);
    auto* l2 = add<Label>("");
    l2->setCaption("Новая цена");
    l2->setBounds(10, 43, 100, 18);
    edtCena = add<Edit>("edtCena");
    edtCena->setBounds(120, 40, 120, 22);
    lblCenaWas = add<Label>("lblCenaWas");
    lblCenaWas->setBounds(250, 43, 70, 18);
    edtCode->OnExit = [this](Component*) { FindItem(); };
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(110, 80, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(215, 80, 95, 28);
    OkButton = BtnOk1;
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
    const TSelectedRows l = SelectRows(MainConnectionName, "SELECT Id FROM Label WHERE Code = :Code",
                                       {{"Code", qx::db::Value(Trim(edtCode->text()))}});
    const int id = l.Empty() ? 0 : qx::db::intOf(l.Field(0, "ID"));
    std::string was;
    if (id > 0 && MainShop && MainShop->ShopLabel)
        was = "Цена была: " + MainShop->ShopLabel->GetPrice(IdShop, id, PriceField).toString();
    lblCenaWas->setCaption(was);
    return id;
}

void TfrmChangeCenaNew::BtnOk1Click() {
    if (FindItem() <= 0) {
        ShowInfo("Укажите товар для переоценки");
        setActiveControl(edtCode);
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
    lblObject->setCaption("Объект учета");
    lblObject->setBounds(10, 71, 90, 18);
    cmbObject = header->add<ComboBox>("cmbObject");
    cmbObject->setBounds(100, 68, 300, 22);
    lblPrice = header->add<Label>("lblPrice");
    lblPrice->setCaption("Колонка прайса");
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
        // F3 switches between the header and the rows.
        if (key == vk::F3 && shift == shift::None) {
            pcAct->setActivePage(pcAct->activePage() == tsRows ? tsHeader : tsRows);
            key = 0;
        }
    };
    tbRows = tsRows->add<ToolBar>("tbRows");
    tbRows->setAlign(Align::Top);
    tbRows->setShowCaptions(true);
    tbRows->addButton("nbAddItem", "Добавить товар")->OnClick = [this](Component*) {
        auto d = makeForm<TfrmChangeCenaNew>(nullptr);
        d->IdShop = IdShop;
        d->PriceField = RepricedField();
        if (d->showModal() == mr::Ok) AddItem(d->edtCode->text(), d->edtCena->text());
    };
    tbRows->addButton("nbEditItem", "Изменить количество")->OnClick = [this](Component*) { EditQuantity(); };
    grdRows = tsRows->add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->SetReadOnly(true);
    grdRows->setDataSource(&dsRows);
    OnShow = [this](Component*) { FormShow(); };
}

TfrmChangeCena_R::~TfrmChangeCena_R() {
    dsRows.setDataSet(nullptr);
    tblRows.reset();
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
    // Without its work table the act cannot be shown; the program goes on.
    if (!acts.CreateLocalTable(TableName)) {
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
        SelectRows(MainConnectionName, "SELECT Id, Name FROM Type_oper WHERE IdShop = :IdShop AND Has_row = 1 ORDER BY Id",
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
    grdRows->addColumn("CODE", "Код", 70);
    grdRows->addColumn("NAME", "Наименование", 250);
    grdRows->addColumn("NAMESECTION", "Секция", 120);
    grdRows->addColumn("KOL_REAL", "Кол-во", 60);
    grdRows->addColumn("CENA_WAS", "Цена было", 70);
    grdRows->addColumn("CENA_NOW", "Цена стало", 70);
    const bool editable = Mode != 0;
    BtnOk1->setVisible(editable);
    tbRows->setVisible(editable);
    edtNDoc->setEnabled(editable);
    edtPrim->setEnabled(editable);
    dtpDate->setEnabled(editable);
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
    if (!MainShop || !MainShop->ShopChangeCena || Mode == 0) return false;
    const TSelectedRows l = SelectRows(MainConnectionName, "SELECT Id FROM Label WHERE Code = :Code",
                                       {{"Code", qx::db::Value(Trim(Code))}});
    const std::optional<Currency> price = Currency::parse(Trim(NewPrice));
    if (l.Empty() || !price) {
        ShowInfo("Товар или цена указаны неверно");
        return false;
    }
    // In a group with price columns only the sections of the chosen object
    // whose main column is the chosen one are repriced.
    const std::string sections = SectionList();
    if (byObject_ && sections.empty()) {
        const int i = cmbObject->itemIndex();
        const std::string object = i >= 0 && i < int(objectIds_.size()) ? cmbObject->items()[size_t(i)] : std::string();
        const TSelectedRows code = SelectRows(MainConnectionName, "SELECT Code FROM Type_oper WHERE Id = :Id",
                                              {{"Id", qx::db::Value(chosenObject())}});
        ShowWarning("Не определен список секций по объекту учета " +
                    (code.Empty() ? std::string() : Trim(code.Field(0, "CODE").asString())) + "  " + object + "  " +
                    " с основной колонокой прайса: " + std::to_string(cmbPrice->itemIndex() + 1));
        return false;
    }
    // Adding an item again replaces its rows.
    MainShop->ShopChangeCena->AddLabelRows(TableName, qx::db::intOf(l.Field(0, "ID")), IdShop, *price, sections,
                                           RepricedField(), false);
    tblRows->close();
    tblRows->open();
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
    return true;
}

bool TfrmChangeCena_R::Save() {
    if (!MainShop || !MainShop->ShopChangeCena || Mode == 0) return false;
    const auto d = dtpDate->value();
    const TDateTime date = d ? TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*d)) : TDateTime::today();
    try {
        OwnGlobalTransaction unit(MainShop->Connection());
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
