#include "loyalty/QuaxelCards.h"

#include "analysis/ExportGrid.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "loyalty/BonusClient.h"
#include "loyalty/QuaxelBonus.h"
#include "loyalty/QuaxelBsCardEditor.h"
#include "loyalty/WebSMSSender.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "users/User.h"

using namespace qx::ui;
using qx::db::FieldType;

namespace {

// The fields of the found cards: the editor's, less the three extra birth
// dates, with the programme's kind after its id.
void defineCardFields(qx::db::ClientDataSet& t, bool Chosen) {
    struct F {
        const char* name;
        FieldType type;
        int size;
    };
    const F fields[] = {
        {"ID", FieldType::Integer, 0},          {"BARCODE", FieldType::String, 15},
        {"CODE", FieldType::String, 15},        {"CODEMAINCARD", FieldType::String, 15},
        {"NAME", FieldType::String, 300},       {"FIRSTNAME", FieldType::String, 100},
        {"LASTNAME", FieldType::String, 100},   {"SURNAME", FieldType::String, 100},
        {"DATECREATION", FieldType::DateTime, 0}, {"DATEEDIT", FieldType::DateTime, 0},
        {"SEX", FieldType::String, 3},          {"DATEBIRTH", FieldType::Date, 0},
        {"ADDRESS", FieldType::String, 100},    {"PHONE", FieldType::String, 80},
        {"EMAIL", FieldType::String, 50},       {"SUMPURCHASES0", FieldType::Float, 0},
        {"SUMPURCHASES", FieldType::Float, 0},  {"DISCOUNT", FieldType::Float, 0},
        {"FIXEDPERCENT", FieldType::Integer, 0}, {"NOTE", FieldType::String, 200},
        {"BP_PERCENT", FieldType::Float, 0},    {"BP_PAYPERCENT", FieldType::Float, 0},
        {"BP_DATEBEGIN", FieldType::Date, 0},   {"BP_NAME", FieldType::String, 100},
        {"BP_ID", FieldType::Integer, 0},       {"BP_TYPE", FieldType::Integer, 0},
        {"BP_SummaBonus", FieldType::Float, 0}, {"CARDSTATE", FieldType::Integer, 0},
        {"EDUCATIONORGNAME", FieldType::String, 200}, {"EDUCATIONSUBJECT", FieldType::String, 200},
        {"FAVORITESUBJECTS", FieldType::String, 250}, {"FAVORITESTORES", FieldType::String, 250},
        {"FAVORITEMESSAGES", FieldType::String, 250}, {"FAVORITEMESTRANSPORTS", FieldType::String, 20},
        {"FAVORITESEMINARTIMES", FieldType::String, 20}, {"ISNOTSENDSMS", FieldType::Integer, 0},
        {"ISNOTSENDEMAIL", FieldType::Integer, 0},
    };
    for (const F& f : fields) t.addFieldDef(f.name, f.type, f.size);
    if (Chosen) t.addFieldDef("STATE", FieldType::Integer);
    t.createDataSet();
}

Variant numberOrNull(const Edit* e) {
    const std::string t = Trim(e->text());
    if (t.empty()) return Variant::null();
    return Variant(static_cast<std::int64_t>(StrToIntSafe(t)));
}

std::string textOf(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asString() : std::string();
}

} // namespace

TfrmQuaxelCardsManualOper::TfrmQuaxelCardsManualOper(Component* owner) : TFormKart(owner) {
    setName("frmQuaxelCardsManualOper");
    setCaption("Кваксел. Бонус. Ручное начисление");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::OwnerFormCenter);
    setBounds(0, 0, 420, 140);
    lblKindOper = add<Label>("lblKindOper");
    lblKindOper->setBounds(8, 8, 400, 17);
    Label* l = add<Label>("lblSumma");
    l->setCaption("Сумма:");
    l->setBounds(8, 40, 60, 17);
    edtSumma = add<Edit>("edtSumma");
    edtSumma->setBounds(80, 38, 120, 21);
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("OK");
    btnOk->setModalResult(mr::Ok);
    btnOk->setBounds(220, 80, 90, 25);
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setCancel(true);
    btnCancel->setBounds(316, 80, 90, 25);
    OkButton = btnOk;
    SetKind(0);
}

void TfrmQuaxelCardsManualOper::SetKind(int Kind) {
    kind_ = Kind;
    lblKindOper->setCaption(Kind == 1 ? "В истории клиентов будет зарегистрирована сумма покупок"
                                      : "Клиентам будет начислен бонус");
}

Currency TfrmQuaxelCardsManualOper::Summa() const {
    return Currency::fromDouble(RoundToDigits(4, StrToFloatSafe(edtSumma->text())));
}

TfmQuaxelCards::TfmQuaxelCards(Component* owner) : TFormKart(owner) {
    setName("fmQuaxelCards");
    setCaption("Кваксел. Бонус. Система лояльности ");
    setBounds(0, 0, 790, 660);
    GroupBox* search = add<GroupBox>("grpSearch");
    search->setCaption("Поиск клиентов по условию");
    search->setBounds(8, 8, 774, 150);
    int x = 8, y = 20;
    auto edit = [&](const char* name, const char* caption, int w) {
        Label* l = search->add<Label>(std::string("lb") + name);
        l->setCaption(caption);
        l->setBounds(x, y, w, 17);
        Edit* e = search->add<Edit>(name);
        e->setBounds(x, y + 18, w, 21);
        x += w + 8;
        return e;
    };
    auto combo = [&](const char* name, const char* caption, std::vector<std::string> items, int w) {
        Label* l = search->add<Label>(std::string("lb") + name);
        l->setCaption(caption);
        l->setBounds(x, y, w, 17);
        ComboBox* c = search->add<ComboBox>(name);
        c->setBounds(x, y + 18, w, 21);
        c->setItems(std::move(items));
        x += w + 8;
        return c;
    };
    edtCardCode = edit("edtCardCode", "Карта №", 110);
    edtSurName = edit("edtSurName", "Фамилия", 140);
    edtFirstName = edit("edtFirstName", "Имя", 120);
    edtLastName = edit("edtLastName", "Отчество", 140);
    for (Edit* e : {edtCardCode, edtSurName, edtFirstName, edtLastName}) e->setHint("Используйте * для поиска по фрагменту");
    cmbSex = combo("cmbSex", "Пол", {"", "Жен", "Муж"}, 70);
    cmbFixedPercent = combo("cmbFixedPercent", "Фикс. процент", {"", "Нет", "Да"}, 90);
    // The blank first items stand chosen: no condition.
    cmbSex->setItemIndex(0);
    cmbFixedPercent->setItemIndex(0);
    Label* program = search->add<Label>("lbProgram");
    program->setCaption("Программа лояльности");
    program->setBounds(x, y, 150, 17);
    program->setVisible(false);
    x = 8;
    y = 70;
    Label* birth = search->add<Label>("lbBirth");
    birth->setCaption("Дата рождения");
    birth->setBounds(x, y, 100, 17);
    y += 18;
    day1 = edit("day1", "c:", 40);
    day2 = edit("day2", "по:", 40);
    cmbMonth = combo("cmbMonth", "",
                     {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь",
                      "Ноябрь", "Декабрь"},
                     100);
    Label* sums = search->add<Label>("lbSumma");
    sums->setCaption("Сумма покупок");
    sums->setBounds(x, y - 18, 120, 17);
    edtSumma1 = edit("edtSumma1", "от:", 80);
    edtSumma2 = edit("edtSumma2", "до:", 80);
    Label* age = search->add<Label>("lbAge");
    age->setCaption("Возраст (полных лет)");
    age->setBounds(x, y - 18, 150, 17);
    edtAge1 = edit("edtAge1", "от:", 50);
    edtAge2 = edit("edtAge2", "до:", 50);
    btnFind = search->add<Button>("btnFind");
    btnFind->setCaption("Поиск");
    btnFind->setBounds(676, 112, 90, 25);
    btnFind->OnClick = [this](Component*) { btnFindClick(); };

    defineCardFields(tCard, false);
    defineCardFields(tData, true);
    dsCard.setDataSet(&tCard);
    dsData.setDataSet(&tData);
    grdCards = add<DataGrid>("grdCards");
    grdCards->setBounds(8, 166, 420, 420);
    grdCards->setDataSource(&dsCard);
    for (auto [field, title] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CARDSTATE", "Сост."}, {"CODE", "Код"}, {"DATEBIRTH", "Дата рождения"}, {"NAME", "ФИО"},
             {"BP_NAME", "Программа"}, {"BP_SummaBonus", "Бонусы"}, {"FIXEDPERCENT", "Фикс. процент"},
             {"DISCOUNT", "% Скидки"}, {"SUMPURCHASES", "Сумма продаж"}, {"PHONE", "Телефон"}, {"EMAIL", "Эл. почта"},
             {"ISNOTSENDSMS", "Запрет SMS"}, {"ISNOTSENDEMAIL", "Запрет Email"}})
        grdCards->addColumn(field, title, 100);
    grdCards->OnDblClick = [this](Component*) {
        btnAddClick();
        if (!tCard.eof()) tCard.next();
    };
    grdData = add<DataGrid>("grdData");
    grdData->setBounds(500, 166, 282, 420);
    grdData->setDataSource(&dsData);
    for (auto [field, title] : std::initializer_list<std::pair<const char*, const char*>>{
             {"STATE", "Отпр."}, {"CODE", "Код"}, {"DATEBIRTH", "Дата рождения"}, {"NAME", "ФИО"},
             {"PHONE", "Телефон"}, {"EMAIL", "Эл. почта"}})
        grdData->addColumn(field, title, 100);
    grdData->OnDblClick = [this](Component*) { btnDelClick(); };
    auto button = [this](const char* name, const char* caption, int bx, int by, int w, std::function<void()> run) {
        Button* b = add<Button>(name);
        b->setCaption(caption);
        b->setBounds(bx, by, w, 25);
        b->OnClick = [run](Component*) { run(); };
        return b;
    };
    btnAdd = button("btnAdd", ">", 436, 200, 56, [this] { btnAddClick(); });
    btnAddAll = button("btnAddAll", ">>", 436, 230, 56, [this] { btnAddAllClick(); });
    btnDel = button("btnDel", "<", 436, 270, 56, [this] { btnDelClick(); });
    btnDelAll = button("btnDelAll", "<<", 436, 300, 56, [this] { btnDelAllClick(); });
    btnClear = button("btnClear", "Очистить список", 500, 594, 130, [this] { btnDelAllClick(); });
    btnExport = button("btnExport", "Сохранить", 8, 594, 100, [this] { btnExportClick(false); });
    btnExportData = button("btnExportData", "Сохранить", 636, 594, 100, [this] { btnExportClick(true); });
    btnSendSMS = button("btnSendSMS", "SMS", 500, 624, 70, [this] { btnSendSMSClick(); });
    btnSendEMAIL = button("btnSendEMAIL", "E-Mail", 576, 624, 80, [] {});
    btnMakeManualOper = button("btnMakeManualOper", "Ручная операция", 116, 594, 150, [this] { btnMakeManualOperClick(); });
    filter_ = CreateBonusClientForWindow("QuaxelBsCOMClient.CardInfoByFilter");
    OnShow = [this](Component*) { ApplyRights(); };
    OnClose = [](Component*, CloseAction& action) { action = CloseAction::Free; };
}

TfmQuaxelCards::~TfmQuaxelCards() = default;

void TfmQuaxelCards::ApplyRights() {
    btnSendSMS->setEnabled(CanSendSMS);
    btnSendEMAIL->setEnabled(CanSendEmail);
    btnMakeManualOper->setEnabled(CanManualOper);
    // Cards hold their holders' personal data: exporting them always needs
    // the right, whatever the printing rule of the registers says.
    btnExport->setEnabled(CanExport);
    btnExportData->setEnabled(CanExport);
}

std::vector<Variant> TfmQuaxelCards::SearchArguments() const {
    auto text = [](const Edit* e) { return Variant(ReplaceSubStr("*", e->text(), "%")); };
    auto amount = [](const Edit* e) { return Variant(StrToFloatSafe(e->text())); };
    return {text(edtCardCode),
            text(edtSurName),
            text(edtFirstName),
            text(edtLastName),
            Variant(cmbSex->itemIndex() - 1),
            Variant(0),
            Variant(cmbFixedPercent->itemIndex() - 1),
            numberOrNull(day1),
            numberOrNull(day2),
            Variant(cmbMonth->itemIndex() + 1),
            numberOrNull(edtAge1),
            numberOrNull(edtAge2),
            amount(edtSumma1),
            amount(edtSumma2),
            Variant::date(TDateTime(), DatePart::Date),
            Variant::date(TDateTime(), DatePart::Date)};
}

void TfmQuaxelCards::btnFindClick() {
    filter_->Open(SearchArguments());
    if (filter_->ErrorCode() != 0) {
        tCard.close();
        throw EQxBsError(GetBsErrorText(*filter_));
    }
    tCard.disableControls();
    struct Restore {
        qx::db::ClientDataSet& t;
        ~Restore() {
            t.setReadOnly(true);
            t.enableControls();
            if (t.active()) t.first();
        }
    } restore{tCard};
    if (!tCard.active()) tCard.createDataSet();
    tCard.setReadOnly(false);
    tCard.emptyDataSet();
    for (filter_->First(); !filter_->Eof(); filter_->Next()) {
        tCard.append();
        for (int i = 0; i < tCard.fieldCount(); ++i) {
            qx::db::Field& f = tCard.field(i);
            try {
                const Variant v = filter_->GetField(f.name());
                if (v.isEmpty()) f.clear();
                else if (f.type() == FieldType::String) f.setAsString(TrimRight(v.toString()));
                else if (qx::db::isDateType(f.type()) && v.isText()) f.setAsDateTime(StrToDateTimeSafe(*v.asText()));
                else f.setValue(v);
            } catch (const std::exception&) {
                // A field in another form leaves the rest of the card.
            }
        }
        tCard.post();
    }
}

void TfmQuaxelCards::copyCard(qx::db::DataSet& From) {
    tData.append();
    for (int i = 0; i < From.fieldCount(); ++i) {
        const qx::db::Field& f = From.field(i);
        if (qx::db::Field* to = tData.findField(f.name())) to->setValue(f.value());
    }
    tData.post();
}

void TfmQuaxelCards::btnAddClick() {
    if (!tCard.active() || tCard.recordCount() == 0) return;
    tData.disableControls();
    const std::string code = textOf(tCard, "CODE");
    bool present = false;
    for (tData.first(); !tData.eof(); tData.next())
        if (textOf(tData, "CODE") == code) present = true;
    if (!present) copyCard(tCard);
    tData.enableControls();
}

void TfmQuaxelCards::btnAddAllClick() {
    if (!tCard.active()) return;
    tData.disableControls();
    tCard.disableControls();
    // Each card once: a card listed twice would get two accruals and two SMS.
    for (tCard.first(); !tCard.eof(); tCard.next()) {
        const int id = tCard["ID"].asInteger();
        bool present = false;
        for (tData.first(); !tData.eof(); tData.next())
            if (tData["ID"].asInteger() == id) present = true;
        if (!present) copyCard(tCard);
    }
    tCard.first();
    tCard.enableControls();
    tData.enableControls();
}

void TfmQuaxelCards::btnDelClick() {
    if (tData.recordCount() == 0) return;
    if (!tData["ID"].isNull() && tData["ID"].asInteger() > 0) tData.deleteRecord();
}

void TfmQuaxelCards::btnDelAllClick() { tData.emptyDataSet(); }

void TfmQuaxelCards::btnExportClick(bool Chosen) {
    if (!CanExport) return;
    ExportGridToFile(Chosen ? *grdData : *grdCards, true);
}

void TfmQuaxelCards::btnMakeManualOperClick() {
    if (!CanManualOper || tData.recordCount() == 0) return;
    if (!manual_) manual_ = make<TfrmQuaxelCardsManualOper>("frmQuaxelCardsManualOper");
    manual_->created();
    manual_->SetKind(tData["BP_TYPE"].isNull() ? 0 : tData["BP_TYPE"].asInteger());
    if (manual_->showModal() != mr::Ok) return;
    TcsQuaxelBonus* bonus = WorkstationBonus();
    std::unique_ptr<TcsQuaxelBonus> own;
    if (!bonus) {
        own = std::make_unique<TcsQuaxelBonus>();
        bonus = own.get();
    }
    const Currency sum = manual_->Summa();
    tData.disableControls();
    for (tData.first(); !tData.eof(); tData.next()) {
        if (!tData["STATE"].isNull() && tData["STATE"].asInteger() != 0) continue;
        // Each card by its own programme's kind.
        const int kind = tData["BP_TYPE"].isNull() ? 0 : tData["BP_TYPE"].asInteger();
        const int id = tData["ID"].asInteger();
        if (bonus->MakeManualOper(id, kind, 0, 0, kind != 0 ? sum : Currency(), kind == 0 ? sum : Currency())) {
            tData.edit();
            tData["STATE"].setAsInteger(1);
            tData.post();
        }
    }
    tData.first();
    tData.enableControls();
}

void TfmQuaxelCards::btnSendSMSClick() {
    if (!CanSendSMS) return;
    if (!sms_) {
        sms_ = make<TfrmSendSMS>("frmSendSMS");
        sms_->created();
    }
    sms_->Cards = &tData;
    sms_->layGroupProgress->setVisible(false);
    sms_->layErrors->setVisible(false);
    sms_->Abort = false;
    sms_->PrepareToShow();
    sms_->show();
}

TfrmSendSMS::TfrmSendSMS(Component* owner) : TFormKart(owner) {
    setName("frmSendSMS");
    setCaption("Отправка SMS");
    setFormStyle(FormStyle::StayOnTop);
    setBounds(0, 0, 520, 490);
    Label* t = add<Label>("lbSMS");
    t->setCaption("Текст сообщения:");
    t->setBounds(8, 8, 200, 17);
    memSMS = add<Memo>("memSMS");
    memSMS->setBounds(8, 26, 500, 100);
    lblChars = add<Label>("lblChars");
    lblChars->setBounds(8, 130, 200, 17);
    lblChars->setCaption("Знаков: 0");
    memSMS->OnChange = [this](Component*) { lblChars->setCaption("Знаков: " + std::to_string(Utf8Length(memSMS->text()))); };
    rgKind = add<RadioGroup>("rgKind");
    rgKind->setCaption("Способ отправки");
    rgKind->setItems({"Напрямую", "Через очередь", "Через сервер бонусной системы"});
    // Only sending directly is there: the queue and the bonus server's
    // sending have no behaviour, and the choice stays on the first.
    rgKind->setItemIndex(0);
    rgKind->OnClick = [this](Component*) { rgKind->setItemIndex(0); };
    rgKind->setBounds(8, 150, 300, 100);
    chbSendInpacket = add<CheckBox>("chbSendInpacket");
    chbSendInpacket->setCaption("Отправлять в одном пакете");
    chbSendInpacket->setBounds(320, 150, 190, 19);
    Label* schedule = add<Label>("lbSchedule");
    schedule->setCaption("График отправки");
    schedule->setBounds(320, 180, 190, 17);
    schedule->setEnabled(false);
    Label* count = add<Label>("lbClientCount");
    count->setCaption("Выбрано для отправки");
    count->setBounds(8, 262, 150, 17);
    lblClientCount = add<Label>("lblClientCount");
    lblClientCount->setBounds(160, 262, 200, 17);
    btnSend = add<Button>("btnSend");
    btnSend->setCaption("Отправить");
    btnSend->setBounds(410, 258, 100, 25);
    btnSend->OnClick = [this](Component*) { btnSendClick(); };
    layGroupProgress = add<Panel>("layGroupProgress");
    layGroupProgress->setCaption("Ход выполнения");
    layGroupProgress->setBounds(8, 292, 500, 50);
    ProgressBar = layGroupProgress->add<qx::ui::ProgressBar>("ProgressBar");
    ProgressBar->setBounds(4, 20, 380, 20);
    btnCancel = layGroupProgress->add<Button>("btnCancel");
    btnCancel->setCaption("Прервать");
    btnCancel->setBounds(390, 18, 100, 25);
    btnCancel->OnClick = [this](Component*) { Abort = true; };
    layErrors = add<Panel>("layErrors");
    layErrors->setCaption("Ошибки");
    layErrors->setBounds(8, 348, 500, 120);
    memErrors = layErrors->add<Memo>("memErrors");
    memErrors->setBounds(4, 18, 490, 96);
    OnShow = [this](Component*) { PrepareToShow(); };
}

void TfrmSendSMS::PrepareToShow() {
    lblClientCount->setCaption(std::to_string(Cards ? Cards->recordCount() : 0) + " сообщений");
}

void TfrmSendSMS::btnSendClick() {
    if (!Cards) return;
    Abort = false;
    Cards->disableControls();
    layGroupProgress->setVisible(true);
    btnSend->setEnabled(false);
    struct Restore {
        TfrmSendSMS& f;
        ~Restore() {
            f.Cards->enableControls();
            f.layGroupProgress->setVisible(false);
            f.btnSend->setEnabled(true);
        }
    } restore{*this};
    std::vector<TSmsCard> cards;
    for (Cards->first(); !Cards->eof(); Cards->next())
        cards.push_back({(*Cards)["ID"].asInteger(), textOf(*Cards, "CODE"), textOf(*Cards, "PHONE")});
    TWebSMSSender sender;
    ProgressBar->setMax(static_cast<int64_t>(cards.size()));
    const TSmsRun run = SendSmsToCards(
        sender, cards, memSMS->text(), chbSendInpacket->checked(),
        [this](int done, int) {
            ProgressBar->setPosition(done);
            app().processMessages();
        },
        [this] { return Abort; });
    for (Cards->first(); !Cards->eof(); Cards->next())
        if (std::find(run.Sent.begin(), run.Sent.end(), (*Cards)["ID"].asInteger()) != run.Sent.end()) {
            Cards->edit();
            (*Cards)["STATE"].setAsInteger(1);
            Cards->post();
        }
    Cards->first();
    if (!run.Errors.empty()) {
        std::string text;
        for (const std::string& l : run.Errors) text += (text.empty() ? "" : "\r\n") + l;
        memErrors->setText(text);
        layErrors->setVisible(true);
    }
}

void ShowBonusCardList() {
    auto* list = app().createForm<TfmQuaxelCards>("fmQuaxelCards");
    TUser* user = MainShop ? MainShop->User : nullptr;
    // The operations of the list's own section.
    list->CanExport = user && user->HasRight(8007, 24);
    list->CanSendSMS = user && user->HasRight(8007, 31);
    list->CanSendEmail = user && user->HasRight(8007, 32);
    list->CanManualOper = user && user->HasRight(8007, 33);
    list->show();
}

namespace {

std::vector<int> cardIds(const qx::modules::ProcessValues& v) { return v.Ids("CARDS"); }

} // namespace

namespace {

// An unattended run has no workstation equipment that read the bonus
// server's settings: the command reads them itself.
void readBonusLinkUnlessRead(TShop& Shop) {
    if (!WorkstationBonusLink().Address.empty() || !Shop.csCommonSetting) return;
    ReadBonusServerLink(*Shop.csCommonSetting, Shop.ComputerName);
}

} // namespace

qx::modules::Process BonusSmsProcess() {
    using namespace qx::modules;
    Process p;
    p.Name = "BONUSSMS";
    p.Caption = "Отправка SMS владельцам бонусных карт";
    p.Params = {{.Name = "CARDS", .Caption = "Карты", .Kind = ParamKind::IdList, .Required = true, .Positional = true},
                {.Name = "TEXT", .Caption = "Текст сообщения", .Kind = ParamKind::Text, .Required = true,
                 .Positional = true},
                {.Name = "PACKAGE", .Caption = "Отправлять в одном пакете", .Kind = ParamKind::Flag}};
    p.RightCode = 8007;
    p.Kind = ProcessKind::Own;
    p.Help = {"BONUSSMS 1,2,3 \"Текст\"  - SMS владельцам карт 1, 2 и 3"};
    p.Run = [](ProcessContext& c) {
        if (c.Shop.User && !c.Shop.User->HasRight(8007, 31)) throw ProcessRefused("Нет прав на отправку SMS");
        readBonusLinkUnlessRead(c.Shop);
        std::vector<TSmsCard> cards;
        TCardInfo info;
        for (int id : cardIds(c.Values)) {
            info.Call("OpenById", {Variant(id)});
            if (info.ErrorCode() != 0) throw ProcessRefused(GetBsErrorText(info));
            cards.push_back({id, info.GetField("CODE").toString(),
                             info.GetField("PHONE").isEmpty() ? std::string() : info.GetField("PHONE").toString()});
        }
        TWebSMSSender sender;
        const TSmsRun run = SendSmsToCards(sender, cards, c.Values.Text("TEXT"), c.Values.Flag("PACKAGE"), c.Progress,
                                           c.Cancelled);
        for (const std::string& l : run.Errors)
            if (c.Log) c.Log(l);
        if (!run.Errors.empty())
            throw ProcessRefused("Не отправлено сообщений: " + std::to_string(cards.size() - run.Sent.size()));
    };
    return p;
}

qx::modules::Process BonusManualOperProcess() {
    using namespace qx::modules;
    Process p;
    p.Name = "BONUSMANUALOPER";
    p.Caption = "Ручные операции по бонусным картам";
    p.Params = {{.Name = "CARDS", .Caption = "Карты", .Kind = ParamKind::IdList, .Required = true, .Positional = true},
                {.Name = "KIND", .Caption = "Вид операции (0 бонус, 1 сумма покупок)", .Kind = ParamKind::Text,
                 .Default = "0", .Positional = true},
                {.Name = "SUMMA", .Caption = "Сумма", .Kind = ParamKind::Text, .Required = true, .Positional = true}};
    p.RightCode = 8007;
    p.Kind = ProcessKind::Own;
    p.Run = [](ProcessContext& c) {
        if (c.Shop.User && !c.Shop.User->HasRight(8007, 33)) throw ProcessRefused("Нет прав на ручные операции");
        readBonusLinkUnlessRead(c.Shop);
        TcsQuaxelBonus* bonus = WorkstationBonus();
        std::unique_ptr<TcsQuaxelBonus> own;
        if (!bonus) {
            own = std::make_unique<TcsQuaxelBonus>();
            bonus = own.get();
            bonus->ComputerName = c.Shop.ComputerName;
            if (c.Shop.User) bonus->OperatorName = c.Shop.User->UserName;
        }
        const int kind = StrToIntSafe(c.Values.Text("KIND"));
        const Currency sum = Currency::fromDouble(RoundToDigits(4, StrToFloatSafe(c.Values.Text("SUMMA"))));
        int failed = 0, done = 0;
        const std::vector<int> ids = cardIds(c.Values);
        for (int id : ids) {
            if (!bonus->MakeManualOper(id, kind, 0, 0, kind != 0 ? sum : Currency(), kind == 0 ? sum : Currency()))
                ++failed;
            if (c.Progress) c.Progress(++done, static_cast<int>(ids.size()));
        }
        if (failed) throw ProcessRefused("Не выполнено операций: " + std::to_string(failed));
    };
    return p;
}
