/*
 * Lets the user find, create, edit and replace bonus cards, all kept in one in-memory set,
 * CardData. A search asks the server first, then fills CardData between DetachEvents and
 * AttachEvents, so the posts made while loading trigger no handlers. With handlers attached, the
 * same post sends the card to the server from beforePost, and the set's other events switch the
 * view mode, locks and focus. The check lists and pickers are not bound to CardData: afterScroll
 * loads them and beforePost writes them back. The replacement dialog borrows the form's
 * cardEditor_ client, after which the card is read again.
 */
#include "loyalty/QuaxelBsCardEditor.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "loyalty/BonusClient.h"
#include "loyalty/frmQuaxelBonus.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "core/data/SelectRows.h"
#include "trade/core/Shop.h"
#include "users/User.h"

using namespace qx::ui;
using qx::db::FieldType;

namespace {

constexpr const char* kUniqueViolation = "violation of PRIMARY or UNIQUE KEY constraint";

// The position in these three lists is what is stored: GetCheckListText writes item numbers
// counted from 1. Inserting or reordering lines would give the numbers on existing cards another
// meaning, so a new item belongs at the end.
const std::vector<std::string> kMessages = {"о поступлении новинок и хитов продаж",
                                            "о скидках, акциях, изменениям в работе дисконтной программы",
                                            "о проводимых семинарах",
                                            "о поступлении бесплатных каталогов, дисков от издателей",
                                            "об изменении в образовательной системе ",
                                            "об открытии новых магазинов",
                                            "не хочу получать никакую информацию"};
const std::vector<std::string> kTransports = {"Электронная почта", "SMS сообщение"};
const std::vector<std::string> kSeminarTimes = {"в первой половине дня", "во второй половине дня",
                                                "только в выходные дни"};

bool contains(std::string_view text, std::string_view part) {
    return UpperCaseRus(text).find(UpperCaseRus(part)) != std::string::npos;
}

std::string fieldText(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asString() : std::string();
}

// Gives 0 when the table has no definition and also when the query fails; the form's constructor
// takes 0 as a reason to hide the question, so a database without these definitions still opens
// the editor.
int definitionId(const char* table) {
    try {
        const Variant v = SelectOneValue(MainShop ? MainShop->DatabaseName() : std::string("RADerovi"),
                                         std::string("Select Id from DeFineSprInAnyTable where Tablename = '") + table + "'");
        return v.isEmpty() ? 0 : static_cast<int>(v.asIntOr(0));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

// Reads the row for idTypeSpr_ and sets up the picker from it, so SetIdTypeSpr has to be called
// before. PrepareDataSet comes last, when table, fields, filter and order are known. A missing row
// throws, which the form's constructor catches.
void TBsAnyTablePicker::LoadDefinition() {
    const TSelectedRows d = SelectRows(DatabaseName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :IdTypeSpr",
                                       {{"IdTypeSpr", Variant(idTypeSpr_)}});
    if (d.Empty()) throw std::runtime_error("Не найдено описание справочника " + std::to_string(idTypeSpr_));
    auto cell = [&](const char* name) {
        const Variant v = d.First(name);
        return v.isEmpty() ? std::string() : Trim(v.toString());
    };
    TypeDataset = csQuery;
    DoUpperSearch = true;
    SetFilterText(cell("FilterText"));
    TableName = UpperCaseRus(cell("TableName"));
    SetFieldCode(UpperCaseRus(cell("FieldCode")));
    SetFieldName(UpperCaseRus(cell("FieldName")));
    DefaultOrder = FieldName();
    setHint(cell("Name"));
    PrepareDataSet();
}

std::string GetBsErrorText(std::string_view Message, std::string_view NativeMessage) {
    // The native message is added in brackets only when it differs, so equal texts are not shown
    // twice: "A" and "B" give "A", a line break and "(B)".
    std::string text = Message == NativeMessage ? std::string(Message)
                                                : std::string(Message) + "\n(" + std::string(NativeMessage) + ")";
    // Only uniqueness errors are reworded. The two known constraints get a whole sentence of their
    // own; for another constraint just the fixed English phrases are swapped, so its name stays in
    // the text.
    if (!contains(text, kUniqueViolation)) return text;
    if (contains(text, "UNQ1_BONUS_CARDS")) return "Карта с таким кодом уже существует";
    if (contains(text, "UNQ2_BONUS_CARDS")) return "Карта с таким штрихкодом уже существует";
    text = ReplaceSubStr(kUniqueViolation, text, "Нарушение условия уникальности.");
    return ReplaceSubStr("on table", text, "в таблице");
}

std::string GetBsErrorText(const TQxBsClient& Client) {
    return GetBsErrorText(Client.ErrorMessage(), Client.ErrorNativeMessage());
}

std::string BuildFullNameText(std::string_view SurName, std::string_view FirstName, std::string_view LastName) {
    // Each join is trimmed, so a missing part leaves no double space: "A", "" and "C" give "A C".
    // Three parts of 100 with two spaces make 302, more than the 300 the NAME field holds, hence
    // the cut.
    return StrLeft(Trim(Trim(Trim(SurName) + " " + Trim(FirstName)) + " " + Trim(LastName)), 300);
}

TBsCheckList::TBsCheckList(Component* owner) : Panel(owner) {}

// The panel works out its own height: 7 items bring y from 20 to 160 and make it 164 high, so a
// size given before this call is overwritten while the position is kept.
void TBsCheckList::SetItems(const std::string& Caption, const std::vector<std::string>& Items) {
    Label* l = add<Label>(name() + "Caption");
    l->setCaption(Caption);
    l->setBounds(4, 2, 484, 17);
    int y = 20;
    for (const std::string& item : Items) {
        CheckBox* b = add<CheckBox>(name() + std::to_string(boxes_.size() + 1));
        b->setCaption(item);
        b->setBounds(4, y, 484, 19);
        y += 20;
        boxes_.push_back(b);
    }
    setBounds(left(), top(), 492, y + 4);
}

bool TBsCheckList::Checked(int Index) const {
    return Index >= 0 && Index < Count() && boxes_[size_t(Index)]->checked();
}

void TBsCheckList::SetChecked(int Index, bool On) {
    if (Index >= 0 && Index < Count()) boxes_[size_t(Index)]->setChecked(On);
}

void TBsCheckList::SetReadOnly(bool On) {
    readOnly_ = On;
    for (CheckBox* b : boxes_) b->setEnabled(!On);
}

// Checked boxes 1 and 3 give "1,3,"; the comma after the last number is part of the format, and no
// checks give an empty string.
std::string GetCheckListText(const TBsCheckList& List) {
    std::string text;
    for (int i = 0; i < List.Count(); ++i)
        if (List.Checked(i)) text += std::to_string(i + 1) + ",";
    return text;
}

void SetCheckListFromText(TBsCheckList& List, std::string_view Text) {
    for (int i = 0; i < List.Count(); ++i) List.SetChecked(i, false);
    const int words = WordCount(Text, U',');
    for (int w = 1; w <= words; ++w) {
        const std::string word = Trim(ExtractWord(w, Text, U','));
        // Text that is not a plain number is skipped, and the limit of 6 digits keeps stoi from
        // overflowing. With 7 boxes "1,x,9,3," checks 1 and 3: "x" is no number and 9 is out of
        // range.
        if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 6) continue;
        const int n = std::stoi(word);
        if (n >= 1 && n <= List.Count()) List.SetChecked(n - 1, true);
    }
}

// ---------------------------------------------------------------- the editor

void TfmQuaxelBsCardEditor::createFields() {
    // These names are the contract with the server: ReadCardFields asks the client for each field
    // by the name given here. The labels matter beyond display, as beforePost names CODE and
    // BARCODE by them when they are not filled.
    struct F {
        const char* name;
        FieldType type;
        int size;
        const char* label;
    };
    const F fields[] = {
        {"ID", FieldType::Integer, 0, ""},
        {"BARCODE", FieldType::String, 15, "Штрихкод"},
        {"CODE", FieldType::String, 15, "Код"},
        {"CODEMAINCARD", FieldType::String, 15, "Код главной карты"},
        {"NAME", FieldType::String, 300, "ФИО"},
        {"FIRSTNAME", FieldType::String, 100, "Имя"},
        {"LASTNAME", FieldType::String, 100, "Отчество"},
        {"SURNAME", FieldType::String, 100, "Фамилия"},
        {"DATECREATION", FieldType::DateTime, 0, "Дата заведения"},
        {"DATEEDIT", FieldType::DateTime, 0, "Дата последних изменений"},
        {"SEX", FieldType::String, 3, "Пол"},
        {"DATEBIRTH", FieldType::Date, 0, "Дата рождения"},
        {"DATEBIRTH1", FieldType::Date, 0, ""},
        {"DATEBIRTH2", FieldType::Date, 0, ""},
        {"DATEBIRTH3", FieldType::Date, 0, ""},
        {"ADDRESS", FieldType::String, 100, "Адрес"},
        {"PHONE", FieldType::String, 80, "Телефон"},
        {"EMAIL", FieldType::String, 50, "Эл. почта"},
        {"SUMPURCHASES0", FieldType::Float, 0, ""},
        {"SUMPURCHASES", FieldType::Float, 0, ""},
        {"DISCOUNT", FieldType::Float, 0, ""},
        {"FIXEDPERCENT", FieldType::Integer, 0, ""},
        {"NOTE", FieldType::String, 200, "Примечание"},
        {"BP_PERCENT", FieldType::Float, 0, "% начисления бонуса с покупки"},
        {"BP_PAYPERCENT", FieldType::Float, 0, "Возможный % оплаты покупки бонусом"},
        {"BP_DATEBEGIN", FieldType::Date, 0, "Дата начала действия бонусной программы"},
        {"BP_NAME", FieldType::String, 100, "Наименование бонусной программы"},
        {"BP_ID", FieldType::Integer, 0, ""},
        {"BP_SummaBonus", FieldType::Float, 0, "Сумма накопленных бонусов"},
        {"CARDSTATE", FieldType::Integer, 0, "Статус"},
        {"EDUCATIONORGNAME", FieldType::String, 200, ""},
        {"EDUCATIONSUBJECT", FieldType::String, 200, ""},
        {"FAVORITESUBJECTS", FieldType::String, 250, ""},
        {"FAVORITESTORES", FieldType::String, 250, ""},
        {"FAVORITEMESSAGES", FieldType::String, 250, ""},
        {"FAVORITEMESTRANSPORTS", FieldType::String, 20, ""},
        {"FAVORITESEMINARTIMES", FieldType::String, 20, ""},
        {"isnotSendSMS", FieldType::Integer, 0, ""},
        {"isnotSendEmail", FieldType::Integer, 0, ""},
    };
    for (const F& f : fields) CardData.addFieldDef(f.name, f.type, f.size);
    CardData.createDataSet();
    for (const F& f : fields)
        if (*f.label) CardData[f.name].setDisplayLabel(f.label);
    dsCardData.setDataSet(&CardData);
}

// Builds the controls first, then hides questions that have no definition, then creates the
// clients and CardData, and only then calls AttachEvents, which touches both the controls and the
// set. The user's rights are set by ShowBonusCardEditor afterwards.
TfmQuaxelBsCardEditor::TfmQuaxelBsCardEditor(Component* owner) : TFormKart(owner) {
    setName("fmQuaxelBsCardEditor");
    setCaption("Редактор карт");
    baseCaption_ = caption();
    setBounds(0, 0, 790, 740);
    setKeyPreview(true);
    grpFind = add<GroupBox>("grpFind");
    grpFind->setCaption(" Найти карту ");
    grpFind->setBounds(8, 8, 500, 130);
    pgFind = grpFind->add<PageControl>("pgFind");
    pgFind->setBounds(8, 18, 484, 104);
    tsFindByCode = pgFind->addPage("tsFindByCode", "По коду");
    Label* lc = tsFindByCode->add<Label>("lbFindCode");
    lc->setCaption("&Код карты");
    lc->setBounds(8, 10, 80, 17);
    edFindCode = tsFindByCode->add<Edit>("edFindCode");
    edFindCode->setBounds(100, 8, 200, 21);
    edFindCode->setMaxLength(15);
    btDoFindByCode = tsFindByCode->add<Button>("btDoFindByCode");
    btDoFindByCode->setCaption("&Искать");
    btDoFindByCode->setHint("Искать карту по коду");
    btDoFindByCode->setBounds(310, 6, 90, 25);
    btDoFindByCode->OnClick = [this](Component*) { actDoFindCardByCodeExecute(); };
    tsFindByName = pgFind->addPage("tsFindByName", "По ФИО");
    auto nameEdit = [this](const char* name, const char* caption, int x) {
        Label* l = tsFindByName->add<Label>(std::string("lb") + name);
        l->setCaption(caption);
        l->setBounds(x, 4, 120, 17);
        Edit* e = tsFindByName->add<Edit>(name);
        e->setBounds(x, 22, 120, 21);
        e->setMaxLength(100);
        return e;
    };
    edFindSurName = nameEdit("edFindSurName", "&Фамилия", 8);
    edFindFirstName = nameEdit("edFindFirstName", "&Имя", 136);
    edFindLastname = nameEdit("edFindLastname", "&Отчество", 264);
    btDoFindByName = tsFindByName->add<Button>("btDoFindByName");
    btDoFindByName->setCaption("&Искать");
    btDoFindByName->setHint("Искать карту по ФИО");
    btDoFindByName->setBounds(392, 20, 84, 25);
    btDoFindByName->OnClick = [this](Component*) { actDoFindCardByNameExecute(); };
    grpNew = add<GroupBox>("grpNew");
    grpNew->setCaption(" Создать карту ");
    grpNew->setBounds(516, 8, 266, 130);
    btNewCard = grpNew->add<Button>("btNewCard");
    btNewCard->setCaption("&Создать");
    btNewCard->setHint("Добавить новую карту");
    btNewCard->setBounds(16, 40, 120, 25);
    btNewCard->OnClick = [this](Component*) { actNewCardExecute(); };
    paNoData = add<Panel>("paNoData");
    paNoData->setCaption("нет данных");
    paNoData->setBounds(8, 146, 774, 560);
    paView = add<Panel>("paView");
    paView->setBounds(8, 146, 774, 560);
    paList = paView->add<Panel>("paList");
    paList->setBounds(0, 0, 260, 560);
    grData = paList->add<DataGrid>("grData");
    grData->setBounds(0, 0, 260, 560);
    grData->setDataSource(&dsCardData);
    grData->addColumn("CODE", "Код", 70);
    grData->addColumn("DATEBIRTH", "Дата рождения", 95);
    grData->addColumn("NAME", "ФИО", 150);
    spData = paView->add<Splitter>("spData");
    spData->setBounds(260, 0, 4, 560);
    paCard = paView->add<Panel>("paCard");
    paCard->setBounds(266, 0, 508, 560);
    int y = 4;
    int x = 4, labelWidth = 140, editWidth = 260;
    // x, y, labelWidth and editWidth are captured by reference: changing them between calls moves
    // the next row, and each call advances y by 24. The control's name matters too, since OnExit
    // stores it in lastLeft_ for RestoreFocus to look up.
    auto cardEdit = [&](Control* parent, const char* name, const char* field, const char* caption, bool readOnly) {
        Label* l = parent->add<Label>(std::string("lb") + name);
        l->setCaption(caption);
        l->setBounds(x, y + 2, labelWidth, 17);
        auto* e = parent->add<DBEdit>(name);
        e->setBounds(x + labelWidth + 4, y, editWidth, 21);
        e->setDataSource(&dsCardData);
        e->setDataField(field);
        if (readOnly) e->setReadOnly(true);
        e->OnExit = [this](Component* c) { lastLeft_ = c->name(); };
        y += 24;
        return e;
    };
    auto header = [&](Control* parent, const char* name, const char* caption, int width) {
        Label* l = parent->add<Label>(name);
        l->setCaption(caption);
        l->setBounds(x, y, width, 17);
        y += 20;
        return l;
    };
    edCCode = cardEdit(paCard, "edCCode", "CODE", "Код карты", false);
    edCCARDSTATE = paCard->add<Edit>("edCCARDSTATE");
    edCCARDSTATE->setBounds(414, 4, 90, 21);
    edCCARDSTATE->setReadOnly(true);
    edCBarCode = cardEdit(paCard, "edCBarCode", "BARCODE", "Штрихкод", false);
    layCardMainCode = paCard->add<Panel>("layCardMainCode");
    layCardMainCode->setBounds(0, y, 508, 24);
    {
        // The row lies in a panel of its own, so that it can be hidden as a whole, and its y
        // counts from the panel's top. Hence y is 0 for the call and then restored: the panel at
        // 52 takes 24, so the next row starts at 76.
        const int saved = y;
        y = 0;
        edMainCCode = cardEdit(layCardMainCode, "edMainCCode", "CODEMAINCARD", "Код главной карты", false);
        y = saved + 24;
    }
    cardEdit(paCard, "edCBpName", "BP_NAME", "Программа", true);
    cardEdit(paCard, "edCBonus", "BP_SummaBonus", "Бонусы", true);
    cardEdit(paCard, "edCDiscount", "DISCOUNT", "Скидка", true);
    cardEdit(paCard, "edCSumPurchases", "SUMPURCHASES", "Сумма покупок", true);
    // The holder and the questionnaire on pages of their own.
    pcCard = paCard->add<PageControl>("pcCard");
    pcCard->setBounds(0, y + 4, 508, 324);
    tsClient = pcCard->addPage("layClient", "Клиент");
    tsAnketa = pcCard->addPage("tsAnketa", "Анкета");
    tsSeminars = pcCard->addPage("tsSeminars", "Педагоги и семинары");
    labelWidth = 96;
    editWidth = 140;
    x = 4;
    y = 4;
    header(tsClient, "layPersonal", "Персональные данные", 240);
    edCSurName = cardEdit(tsClient, "edCSurName", "SURNAME", "Фамилия", false);
    edCFIRSTNAME = cardEdit(tsClient, "edCFIRSTNAME", "FIRSTNAME", "Имя", false);
    edCLASTNAME = cardEdit(tsClient, "edCLASTNAME", "LASTNAME", "Отчество", false);
    cardEdit(tsClient, "edCSEX", "SEX", "Пол", false);
    cardEdit(tsClient, "edCDATEBIRTH", "DATEBIRTH", "Дата рождения", false);
    header(tsClient, "layNote", "Примечание", 240);
    cardEdit(tsClient, "edCNote", "NOTE", "Примечание", false);
    x = 252;
    y = 4;
    header(tsClient, "layAddress", "Адрес/Контакты", 240);
    cardEdit(tsClient, "edCADDRESS", "ADDRESS", "Адрес", false);
    edCPHONE = cardEdit(tsClient, "edCPHONE", "PHONE", "Телефон", false);
    cardEdit(tsClient, "edCEMAIL", "EMAIL", "Эл. почта", false);
    auto* sms = tsClient->add<DBCheckBox>("chbisnotSendSMS");
    sms->setCaption("Не рассылать SMS");
    sms->setBounds(x, y, 240, 19);
    sms->setDataSource(&dsCardData);
    sms->setDataField("isnotSendSMS");
    y += 22;
    auto* mail = tsClient->add<DBCheckBox>("chbisnotSendEmail");
    mail->setCaption("Не рассылать письма");
    mail->setBounds(x, y, 240, 19);
    mail->setDataSource(&dsCardData);
    mail->setDataField("isnotSendEmail");
    layAnketa = tsAnketa->add<Panel>("layAnketa");
    layAnketa->setBounds(0, 0, 500, 296);
    x = 4;
    y = 4;
    layFAVORITESUBJECTS = layAnketa->add<Panel>("layFAVORITESUBJECTS");
    layFAVORITESUBJECTS->setBounds(0, y, 500, 44);
    Label* interests = layFAVORITESUBJECTS->add<Label>("lbFAVORITESUBJECTS");
    interests->setCaption("Интересы");
    interests->setBounds(4, 0, 490, 17);
    pfcFAVORITESUBJECTS = layFAVORITESUBJECTS->add<TBsAnyTablePicker>("pfcFAVORITESUBJECTS");
    pfcFAVORITESUBJECTS->setBounds(4, 18, 490, 23);
    y += 46;
    layFAVORITESTORES = layAnketa->add<Panel>("layFAVORITESTORES");
    layFAVORITESTORES->setBounds(0, y, 500, 44);
    Label* stores = layFAVORITESTORES->add<Label>("lbFAVORITESTORES");
    stores->setCaption("Какой магазин нашей сети посещаете наиболее часто");
    stores->setBounds(4, 0, 490, 17);
    pfcFAVORITESTORES = layFAVORITESTORES->add<TBsAnyTablePicker>("pfcFAVORITESTORES");
    pfcFAVORITESTORES->setBounds(4, 18, 490, 23);
    y += 46;
    header(layAnketa, "layInfo", "Получение информации о торговой сети", 490);
    chlbFAVORITEMESSAGES = layAnketa->add<TBsCheckList>("chlbFAVORITEMESSAGES");
    chlbFAVORITEMESSAGES->setBounds(0, y, 500, 10);
    chlbFAVORITEMESSAGES->SetItems("Согласие на получение информации о торговой сети", kMessages);
    layAnketa2 = tsSeminars->add<Panel>("layAnketa2");
    layAnketa2->setBounds(0, 0, 500, 296);
    chlbFAVORITEMESTRANSPORTS = layAnketa2->add<TBsCheckList>("chlbFAVORITEMESTRANSPORTS");
    chlbFAVORITEMESTRANSPORTS->setBounds(0, 4, 500, 10);
    chlbFAVORITEMESTRANSPORTS->SetItems("В какой форме", kTransports);
    chlbFAVORITESEMINARTIMES = layAnketa2->add<TBsCheckList>("chlbFAVORITESEMINARTIMES");
    // The fixed tops fit the heights SetItems works out: two items from 4 end at 68, so this list
    // starts at 74; its three items end at 158, so the teachers' block starts at 164. A longer
    // list needs these numbers moved.
    chlbFAVORITESEMINARTIMES->setBounds(0, 74, 500, 10);
    chlbFAVORITESEMINARTIMES->SetItems("В какое время вам удобно посещать наши семинары", kSeminarTimes);
    y = 164;
    x = 4;
    labelWidth = 180;
    editWidth = 300;
    header(layAnketa2, "layTeachers", "Педагоги", 490);
    cardEdit(layAnketa2, "edCOrgName", "EDUCATIONORGNAME", "Образовательное учреждение", false);
    cardEdit(layAnketa2, "edCTopic", "EDUCATIONSUBJECT", "Предмет", false);
    auto button = [this](const char* name, const char* caption, const char* hint, int x, std::function<void()> run) {
        Button* b = paCard->add<Button>(name);
        b->setCaption(caption);
        b->setHint(hint);
        b->setBounds(x, 530, 120, 25);
        b->OnClick = [run](Component*) { run(); };
        return b;
    };
    btEdit = button("btEdit", "Редактировать", "Редактировать информацию карте", 4, [this] { actEditExecute(); });
    btSave = button("btSave", "Сохранить", "Сохранить карту", 130, [this] { actSaveExecute(); });
    btCancel = button("btCancel", "Отменить", "Отменить изменения", 256, [this] { actCancelExecute(); });
    btChangeCode = button("btChangeCode", "Заменить карту", "Заменить карту на новую", 382, [this] { actChangeCodeExecute(); });

    // The questionnaire's pickers list the user-defined tables when they are defined.
    for (auto [picker, layout, table] :
         {std::tuple{pfcFAVORITESUBJECTS, layFAVORITESUBJECTS, "BONUS_FAVORITES"},
          std::tuple{pfcFAVORITESTORES, layFAVORITESTORES, "FILIALLIST"}}) {
        const int id = definitionId(table);
        if (id <= 0) {
            // With the picker itself invisible, afterScroll and beforePost pass it over, so what
            // the server sent for this field stays unchanged in CardData.
            picker->setVisible(false);
            layout->setVisible(false);
            continue;
        }
        picker->SetIdTypeSpr(id);
        try {
            picker->LoadDefinition();
        } catch (const std::exception& e) {
            // A definition that cannot be read leaves the question out.
            layout->setVisible(false);
            ReportError("TfmQuaxelBsCardEditor", "FormCreate", e.what(), false);
        }
    }
    paNoData->setVisible(true);
    paView->setVisible(false);
    pgFind->setActivePage(tsFindByCode);
    cardInfo_ = CreateBonusClientForWindow("QuaxelBsCOMClient.CardInfo");
    cardInfoByName_ = CreateBonusClientForWindow("QuaxelBsCOMClient.CardInfoByName");
    cardEditor_ = CreateBonusClientForWindow("QuaxelBsCOMClient.CardEditor");
    createFields();
    AttachEvents();
    OnShow = [this](Component*) {
        if (edFindCode->canFocus()) edFindCode->setFocus();
    };
    edFindCode->OnKeyDown = [this](Component*, KeyCode& key, ShiftState) {
        if (key == vk::Return) {
            key = 0;
            btDoFindByCode->click();
        }
    };
    for (Edit* e : {edFindSurName, edFindFirstName, edFindLastname})
        e->OnKeyDown = [this](Component*, KeyCode& key, ShiftState) {
            if (key == vk::Return) {
                key = 0;
                btDoFindByName->click();
            }
        };
    // Answers true only for Enter while one of the four search boxes is active, the boxes whose
    // own OnKeyDown turns it into a click on the search button.
    OnDialogKey = [this](Component*, KeyCode key, ShiftState) {
        Control* a = activeControl();
        return key == vk::Return &&
               (a == edFindCode || a == edFindSurName || a == edFindFirstName || a == edFindLastname);
    };
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // The key is used up even when the action is not allowed, so a shortcut does not go on to
        // do something else.
        auto run = [&](bool enabled, const std::function<void()>& act) {
            key = 0;
            if (enabled) act();
        };
        // Ctrl+F2 must be tested before the next line, which drops keys with any modifier; below
        // it plain F2 saves.
        if (shift == shift::Ctrl && key == vk::F2) return run(SaveEnabled(), [this] { actCancelExecute(); });
        if (shift != shift::None) return;
        if (key == vk::F5) run(NewCardEnabled(), [this] { actNewCardExecute(); });
        else if (key == vk::F7 && FindShortCutOwner() == "actDoFindCardByCode")
            run(FindByCodeEnabled(), [this] { actDoFindCardByCodeExecute(); });
        else if (key == vk::F7 && FindShortCutOwner() == "actDoFindCardByName")
            run(FindByNameEnabled(), [this] { actDoFindCardByNameExecute(); });
        else if (key == vk::F4) run(EditEnabled(), [this] { actEditExecute(); });
        else if (key == vk::F2) run(SaveEnabled(), [this] { actSaveExecute(); });
        else if (key == vk::F9) run(ChangeCodeEnabled(), [this] { actChangeCodeExecute(); });
    };
    OnCloseQuery = [this](Component*, bool& canClose) {
        if (!CardData.editing()) return;
        canClose = false;
        ShowError("Невозможно закрыть окно пока карта находится в режиме редактирования.\nСохраните либо отмените изменения.");
    };
    OnClose = [](Component*, CloseAction& action) { action = CloseAction::Free; };
}

// The handlers capture this. They are removed before the members go, so nothing CardData does
// while it is torn down can call into a form that is half gone.
TfmQuaxelBsCardEditor::~TfmQuaxelBsCardEditor() { DetachEvents(); }

std::string TfmQuaxelBsCardEditor::CardStateName(int State) {
    switch (State) {
    case 0:
        return "Зарегистрирована";
    case 1:
        return "Активирована";
    case 2:
        return "Закрыта";
    case 3:
        return "Заменена";
    // Other values, such as the -1 afterScroll passes for an empty status, give an empty name
    // rather than an error.
    default:
        return {};
    }
}

// Starting a new card empties CardData, so it is allowed only when no edit is under way: the set
// closed or in Browse.
bool TfmQuaxelBsCardEditor::NewCardEnabled() const {
    return CanCreateCard && (!CardData.active() || CardData.state() == qx::db::DataSetState::Browse);
}

bool TfmQuaxelBsCardEditor::FindByCodeEnabled() const {
    return (!CardData.active() || CardData.state() == qx::db::DataSetState::Browse) &&
           pgFind->activePage() == tsFindByCode;
}

bool TfmQuaxelBsCardEditor::FindByNameEnabled() const {
    return findByName_ && (!CardData.active() || CardData.state() == qx::db::DataSetState::Browse) &&
           pgFind->activePage() == tsFindByName;
}

bool TfmQuaxelBsCardEditor::EditEnabled() const {
    // An open set without records can be in Browse too, hence the test of recordCount.
    return CanEditCard && CardData.active() && CardData.state() == qx::db::DataSetState::Browse &&
           CardData.recordCount() > 0;
}

bool TfmQuaxelBsCardEditor::SaveEnabled() const { return CardData.active() && CardData.editing(); }

bool TfmQuaxelBsCardEditor::ChangeCodeEnabled() const {
    return CanChangeCode && CardData.active() && CardData.state() == qx::db::DataSetState::Browse &&
           CardData.recordCount() > 0;
}

// Both searches share F7; the open page decides which one it starts.
std::string TfmQuaxelBsCardEditor::FindShortCutOwner() const {
    return pgFind->activePage() == tsFindByName ? "actDoFindCardByName" : "actDoFindCardByCode";
}

// Uses the current record and viewMode_, so afterScroll calls it to let the number follow the
// grid. Three cards found, with the one coded 77 selected, end the caption with "Карта №77 (из 3
// найденных карт)".
void TfmQuaxelBsCardEditor::UpdateCaption() {
    const std::string code = CardData.active() ? fieldText(CardData, "CODE") : std::string();
    switch (viewMode_) {
    case 2:
        setCaption(baseCaption_ + " Карта №" + code);
        break;
    case 3:
        setCaption(baseCaption_ + " Карта №" + code + " (из " + std::to_string(CardData.recordCount()) +
                   " найденных карт)");
        break;
    case 4:
        setCaption("Новая карточка");
        break;
    case 5:
        setCaption(baseCaption_ + " Карта №" + code + " - редактирование");
        break;
    default:
        setCaption(baseCaption_ + " Нет данных для показа");
    }
}

// Modes 0 and 1 show the empty panel, 2 one card, 3 several cards with the list, 4 a new card, 5
// editing. Mode 5 changes no panel, so a card edited out of a found list keeps that list beside
// it. previousViewMode_ changes only when the mode really does.
void TfmQuaxelBsCardEditor::SetViewMode(int Mode) {
    UpdateCaption();
    if (Mode != viewMode_) {
        previousViewMode_ = viewMode_;
        viewMode_ = Mode;
    }
    UpdateCaption();
    if (Mode == 0 || Mode == 1) {
        paNoData->setVisible(true);
        paView->setVisible(false);
    } else if (Mode == 2 || Mode == 3 || Mode == 4) {
        paList->setVisible(Mode == 3);
        spData->setVisible(Mode == 3);
        paNoData->setVisible(false);
        paView->setVisible(true);
    }
}

void TfmQuaxelBsCardEditor::BuildFullName() {
    // Does nothing between DetachEvents and AttachEvents, so the name the server sent is not
    // rebuilt during loading, nor outside an edit, when there is no record open for writing.
    if (!attached_ || !CardData.editing()) return;
    CardData["NAME"].setAsString(
        BuildFullNameText(fieldText(CardData, "SURNAME"), fieldText(CardData, "FIRSTNAME"), fieldText(CardData, "LASTNAME")));
}

void TfmQuaxelBsCardEditor::RestoreFocus() {
    // The focus is left alone when it is already in a card control, told by the prefixes edC, chlb
    // and pfc. Otherwise it returns to the control last left.
    try {
        const Control* a = activeControl();
        if (a) {
            const std::string n = a->name();
            if (n.rfind("edC", 0) == 0 || n.rfind("chlb", 0) == 0 || n.rfind("pfc", 0) == 0) return;
        }
        const bool inserting = CardData.state() == qx::db::DataSetState::Insert;
        Control* target = nullptr;
        // CODE and BARCODE can be typed only while inserting. For an existing card the focus thus
        // goes to the surname in place of the code, and to the code in place of the barcode, whose
        // box is hidden after a post or cancel.
        if (lastLeft_ == "edCCode" || lastLeft_.empty()) target = inserting ? static_cast<Control*>(edCCode) : edCSurName;
        else if (lastLeft_ == "edCBarCode") target = inserting ? static_cast<Control*>(edCBarCode) : edCCode;
        else target = dynamic_cast<Control*>(findComponent(lastLeft_));
        if (target && target->canFocus()) target->setFocus();
    } catch (const std::exception&) {
        // The focus stays where it is.
    }
}

// The set's read-only flag covers the data-bound controls; the check lists and pickers are not
// bound to it and have to be locked one by one.
void TfmQuaxelBsCardEditor::setLocks(bool ReadOnly) {
    CardData.setReadOnly(ReadOnly);
    for (TBsCheckList* l : {chlbFAVORITEMESSAGES, chlbFAVORITEMESTRANSPORTS, chlbFAVORITESEMINARTIMES}) l->SetReadOnly(ReadOnly);
    pfcFAVORITESUBJECTS->SetReadOnly(ReadOnly);
    pfcFAVORITESTORES->SetReadOnly(ReadOnly);
}

void TfmQuaxelBsCardEditor::modeByCount(bool Restore) {
    // A closed set counts as empty. 0 records give mode 1, exactly 1 gives mode 2, and 2 or more
    // give mode 3.
    const int n = CardData.active() ? CardData.recordCount() : 0;
    SetViewMode(n == 0 ? 1 : n == 1 ? 2 : 3);
    if (Restore && n > 0) RestoreFocus();
}

// Brings what is not data-bound into line with the current record: caption, status name, check
// lists and pickers. The handlers call it after a post or cancel as well, since those can change
// the values without a move to another record.
void TfmQuaxelBsCardEditor::afterScroll() {
    UpdateCaption();
    edCCARDSTATE->setText(CardStateName(CardData["CARDSTATE"].isNull() ? -1 : int(CardData["CARDSTATE"].asInteger())));
    SetCheckListFromText(*chlbFAVORITEMESSAGES, fieldText(CardData, "FAVORITEMESSAGES"));
    SetCheckListFromText(*chlbFAVORITEMESTRANSPORTS, fieldText(CardData, "FAVORITEMESTRANSPORTS"));
    SetCheckListFromText(*chlbFAVORITESEMINARTIMES, fieldText(CardData, "FAVORITESEMINARTIMES"));
    for (auto [picker, field] : {std::pair{pfcFAVORITESUBJECTS, "FAVORITESUBJECTS"}, std::pair{pfcFAVORITESTORES, "FAVORITESTORES"}})
        if (picker->visible() && picker->GetIdList() != fieldText(CardData, field)) picker->SetIdList(fieldText(CardData, field));
}

// Opens the bracket that AttachEvents closes; it must be closed also when loading throws, or the
// controls stay disabled. Without the hooks edit() skips the status check, and post() stores
// locally and sends nothing. The read-only marks are lifted so that loading can fill the fields,
// the keys included.
void TfmQuaxelBsCardEditor::DetachEvents() {
    attached_ = false;
    CardData.disableControls();
    CardData.afterCancel = CardData.afterClose = CardData.afterInsert = CardData.afterPost = CardData.afterScroll =
        CardData.beforePost = CardData.beforeEdit = CardData.afterEdit = {};
    if (CardData.active()) {
        CardData["CODE"].setReadOnly(false);
        CardData["BARCODE"].setReadOnly(false);
    }
    CardData.setReadOnly(false);
}

// Besides setting the hooks, does by hand what they missed during loading: locks the set,
// refreshes the unbound controls and picks the view from the number of records. The set is left
// read-only, so a method that starts an edit has to unlock it after this call.
void TfmQuaxelBsCardEditor::AttachEvents() {
    CardData.afterScroll = [this](qx::db::DataSet&) { afterScroll(); };
    CardData.afterCancel = [this](qx::db::DataSet&) {
        // A new card starts from a cleared set, so cancelling it leaves no record and modeByCount
        // shows the empty panel; a cancelled edit returns to the one card or the list.
        modeByCount(true);
        edCBarCode->setVisible(false);
        CardData["CODE"].setReadOnly(true);
        CardData["BARCODE"].setReadOnly(true);
        setLocks(true);
        afterScroll();
    };
    CardData.afterClose = [this](qx::db::DataSet&) { SetViewMode(1); };
    CardData.afterInsert = [this](qx::db::DataSet&) {
        SetViewMode(4);
        edCBarCode->setVisible(true);
        // A new card is the one case where the user types the keys; afterEdit keeps them locked,
        // and an existing card gets another code only through the replacement dialog.
        CardData["CODE"].setReadOnly(false);
        CardData["BARCODE"].setReadOnly(false);
        CardData["CARDSTATE"].setAsInteger(1);
        edCCARDSTATE->setText(CardStateName(1));
        RestoreFocus();
    };
    CardData.beforeEdit = [this](qx::db::DataSet&) {
        // An empty status counts as 1. The throw stops edit() before the record can be changed,
        // and actEditExecute then locks the controls again.
        const int state = CardData["CARDSTATE"].isNull() ? 1 : int(CardData["CARDSTATE"].asInteger());
        if (state != 0 && state != 1 && state != 3)
            throw EQxBsError("Карта находится в статусе \"" + edCCARDSTATE->text() +
                             "\" и не может быть отредактирована.\nКаты можно редактировать только в статусах "
                             "\"Активна\", \"Заведена\"");
    };
    CardData.afterEdit = [this](qx::db::DataSet&) {
        SetViewMode(5);
        CardData["CODE"].setReadOnly(true);
        CardData["BARCODE"].setReadOnly(true);
        RestoreFocus();
    };
    CardData.beforePost = [this](qx::db::DataSet&) {
        // This hook is where a card is saved: the server gets it before CardData stores it. A
        // throw at any step here stops post(), so a card the server refused is not shown as saved.
        // The key fields are checked before the server is asked; blanks alone do not count as
        // filled.
        BuildFullName();
        for (const char* name : {"CODE", "BARCODE"}) {
            const qx::db::Field& f = CardData[name];
            if (f.isNull() || Trim(f.asString()).empty())
                throw EQxBsError("Поле \"" + f.displayLabel() + "\" не заполнено.");
        }
        CardData["CARDSTATE"].setAsInteger(1);
        // The unbound controls are copied into their fields first, because WriteCardFields reads
        // CardData and not the controls.
        CardData["FAVORITEMESSAGES"].setAsString(GetCheckListText(*chlbFAVORITEMESSAGES));
        CardData["FAVORITEMESTRANSPORTS"].setAsString(GetCheckListText(*chlbFAVORITEMESTRANSPORTS));
        CardData["FAVORITESEMINARTIMES"].setAsString(GetCheckListText(*chlbFAVORITESEMINARTIMES));
        if (pfcFAVORITESUBJECTS->visible()) CardData["FAVORITESUBJECTS"].setAsString(pfcFAVORITESUBJECTS->GetIdList());
        if (pfcFAVORITESTORES->visible()) CardData["FAVORITESTORES"].setAsString(pfcFAVORITESTORES->GetIdList());
        // Decides between the two calls below. The update key joins the ID and a digest of the
        // records sent: card 57 gives "U:57:" and the digest, so repeating the same save gives the
        // same key.
        const bool inserting = CardData.state() == qx::db::DataSetState::Insert;
        TQxBsClient& editor = *cardEditor_;
        // Starts from a cleared client, so that a record left by an earlier save is not sent
        // along. Post has to come before the Apply calls and before the records are digested.
        editor.Clear();
        editor.Insert();
        WriteCardFields(editor);
        editor.Post();
        // A new card goes under its code: a save repeated after a lost
        // answer does not register it twice.
        if (inserting) editor.ApplyInsert("K:" + Trim(fieldText(CardData, "CODE")));
        else editor.ApplyUpdate("U:" + fieldText(CardData, "ID") + ":" + BsRecordsDigest(editor.Records()));
        if (editor.ErrorCode() != 0) {
            // The text is taken before Clear, while the client still holds the error.
            const std::string text = GetBsErrorText(editor);
            editor.Clear();
            throw EQxBsError(text);
        }
        // The card as the server keeps it now.
        if (!editor.Eof()) ReadCardFields(editor);
        // Set again, because ReadCardFields may just have written the server's values over the
        // status and the name parts.
        CardData["CARDSTATE"].setAsInteger(1);
        BuildFullName();
    };
    CardData.afterPost = [this](qx::db::DataSet&) {
        modeByCount(false);
        edCBarCode->setVisible(false);
        setLocks(true);
        CardData["CODE"].setReadOnly(true);
        CardData["BARCODE"].setReadOnly(true);
        afterScroll();
    };
    attached_ = true;
    if (CardData.active()) {
        CardData["CODE"].setReadOnly(true);
        CardData["BARCODE"].setReadOnly(true);
    }
    setLocks(true);
    CardData.enableControls();
    if (CardData.active()) afterScroll();
    const int n = CardData.active() ? CardData.recordCount() : 0;
    if (n == 0) {
        SetViewMode(1);
    } else if (n == 1) {
        SetViewMode(2);
        RestoreFocus();
    } else {
        SetViewMode(3);
        if (grData->canFocus()) grData->setFocus();
    }
    UpdateCaption();
}

void TfmQuaxelBsCardEditor::ClearCardData() {
    // Closing and creating anew gives an open set without records. The callers detach the events
    // first; otherwise afterClose would switch the view on the way.
    CardData.close();
    CardData.createDataSet();
    // Loading writes every field, the keys too.
    CardData["CODE"].setReadOnly(false);
    CardData["BARCODE"].setReadOnly(false);
}

// Copies the client's current record into the CardData record being edited or appended. Parts the
// server lacks are hidden and not shown again by this form, and WriteCardFields later takes that
// visibility as the sign of what may be sent.
void TfmQuaxelBsCardEditor::ReadCardFields(const TQxBsClient& Client) {
    // A server that keeps neither the main card nor the questionnaire.
    if (!Client.HasField("CODEMAINCARD")) layCardMainCode->setVisible(false);
    if (!Client.HasField("EDUCATIONORGNAME")) {
        layAnketa->setVisible(false);
        layAnketa2->setVisible(false);
        tsAnketa->setTabVisible(false);
        tsSeminars->setTabVisible(false);
    }
    for (int i = 0; i < CardData.fieldCount(); ++i) {
        qx::db::Field& f = CardData.field(i);
        try {
            const Variant v = Client.GetField(f.name());
            // The order of the tests matters: an empty value clears a field of any type, strings
            // lose trailing blanks, and a date that came as text is parsed; anything else is
            // stored as it is.
            if (v.isEmpty()) {
                f.clear();
            } else if (f.type() == FieldType::String) {
                f.setAsString(TrimRight(v.toString()));
            } else if (qx::db::isDateType(f.type()) && v.isText()) {
                f.setAsDateTime(StrToDateTimeSafe(*v.asText()));
            } else {
                f.setValue(v);
            }
        } catch (const std::exception&) {
            // One field the server gives in another form leaves the rest.
        }
    }
}

// Sends only the ID and what the user may enter. NAME, the status, the sums and the bonus
// programme are left out, so the values beforePost puts into NAME and CARDSTATE stay local.
void TfmQuaxelBsCardEditor::WriteCardFields(TQxBsClient& Editor) {
    for (const char* name : {"ID", "BARCODE", "CODE", "FIRSTNAME", "LASTNAME", "SURNAME", "SEX", "DATEBIRTH", "ADDRESS",
                             "PHONE", "EMAIL", "NOTE"})
        Editor.SetField(name, CardData[name].value());
    Editor.SetField("ISNOTSENDSMS", CardData["isnotSendSMS"].value());
    Editor.SetField("ISNOTSENDEMAIL", CardData["isnotSendEmail"].value());
    // Older servers lack these: the card shows which of them the server has.
    if (layCardMainCode->visible()) Editor.SetField("CODEMAINCARD", CardData["CODEMAINCARD"].value());
    if (layAnketa->visible())
        for (const char* name : {"EDUCATIONORGNAME", "EDUCATIONSUBJECT", "FAVORITESUBJECTS", "FAVORITESTORES",
                                 "FAVORITEMESSAGES", "FAVORITEMESTRANSPORTS", "FAVORITESEMINARTIMES"})
            Editor.SetField(name, CardData[name].value());
}

void TfmQuaxelBsCardEditor::actDoFindCardByCodeExecute() {
    const std::string code = Trim(NormalizeCardCode(Trim(edFindCode->text())));
    // Closing the set fires afterClose, which shows the empty panel, so no earlier card stays on
    // view beside the message. An error from the server is treated the same way below.
    if (code.empty()) {
        edFindCode->setFocus();
        CardData.close();
        throw EQxBsError("Не указан код карты для поиска");
    }
    cardInfo_->Open(code);
    if (cardInfo_->ErrorCode() != 0) {
        edFindCode->setFocus();
        CardData.close();
        throw EQxBsError(GetBsErrorText(*cardInfo_));
    }
    // The request is over by now, so a failed one never opens the bracket. The post below is
    // local: without beforePost nothing goes back to the server.
    DetachEvents();
    try {
        ClearCardData();
        CardData.append();
        ReadCardFields(*cardInfo_);
        CardData.post();
    } catch (...) {
        // Without this a failed load would leave the controls disabled and the handlers off.
        AttachEvents();
        throw;
    }
    AttachEvents();
}

void TfmQuaxelBsCardEditor::actDoFindCardByNameExecute() {
    const std::string sur = Trim(edFindSurName->text()), first = Trim(edFindFirstName->text()),
                      last = Trim(edFindLastname->text());
    // Strips the wildcards for the check only; the server gets them as typed. "Iv*" is searched,
    // while "*" or "%%" alone counts as no data and is not taken as a request for every card.
    auto bare = [](std::string s) {
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '*' || c == '%'; }), s.end());
        return s;
    };
    if (bare(sur).empty() && bare(first).empty() && bare(last).empty()) {
        edFindSurName->setFocus();
        CardData.close();
        throw EQxBsError("Не указаны данные для поиска.");
    }
    cardInfoByName_->Open({Variant(sur), Variant(first), Variant(last)});
    // Unlike an empty result, a failed request leaves the cards on view in place.
    if (cardInfoByName_->ErrorCode() != 0) throw EQxBsError(GetBsErrorText(*cardInfoByName_));
    if (cardInfoByName_->RecordCount() == 0) {
        edFindSurName->setFocus();
        CardData.close();
        throw EQxBsError(Trim("Не найдено ни одной карты с владельцем " + sur + " " + first + " " + last));
    }
    DetachEvents();
    try {
        ClearCardData();
        for (cardInfoByName_->First(); !cardInfoByName_->Eof(); cardInfoByName_->Next()) {
            CardData.append();
            ReadCardFields(*cardInfoByName_);
            CardData.post();
        }
        // Appending leaves the last card current; the view should start with the first.
        CardData.first();
    } catch (...) {
        AttachEvents();
        throw;
    }
    AttachEvents();
}

void TfmQuaxelBsCardEditor::actNewCardExecute() {
    // The order counts: AttachEvents locks everything, so the unlocking follows it, and append
    // comes last, with the handlers back, because afterInsert sets the status, opens the keys and
    // switches to mode 4.
    DetachEvents();
    ClearCardData();
    AttachEvents();
    CardData.setReadOnly(false);
    setLocks(false);
    CardData.append();
}

void TfmQuaxelBsCardEditor::actEditExecute() {
    // Unlocked first, since the set is kept read-only between edits; if beforeEdit refuses the
    // card, the locks go back on before the error is passed up.
    CardData.setReadOnly(false);
    setLocks(false);
    try {
        CardData.edit();
    } catch (...) {
        setLocks(true);
        throw;
    }
}

void TfmQuaxelBsCardEditor::actSaveExecute() { CardData.post(); }

void TfmQuaxelBsCardEditor::actCancelExecute() { CardData.cancel(); }

void TfmQuaxelBsCardEditor::actChangeCodeExecute() {
    const int state = CardData["CARDSTATE"].isNull() ? 0 : int(CardData["CARDSTATE"].asInteger());
    if (state > 2)
        throw EQxBsError("Карта находится в статусе \"" + edCCARDSTATE->text() + "\" и не может быть заменена.");
    auto dialog = makeForm<TfmQuaxelBsCardChangeCode>(this);
    // The dialog only borrows the pointer; cardEditor_ stays with the form. Client, code and ID
    // must be set before showModal, since the OK button uses all three.
    dialog->CardEditor = cardEditor_.get();
    dialog->SetOldCode(fieldText(CardData, "CODE"), 15);
    dialog->CardId = static_cast<int>(CardData["ID"].asInteger());
    if (dialog->showModal() == mr::Ok) {
        // By now the server has replaced the card, so it is read back under the new code. If that
        // fails, the form keeps the old data on view and the message tells that the refresh went
        // wrong, not the replacement.
        const std::string code = Trim(dialog->edCode->text());
        cardInfo_->Open(code);
        if (cardInfo_->ErrorCode() != 0)
            throw EQxBsError("Не удалось обновить информацию по карте. \nПри обновлении информации произошла ошибка: " +
                             GetBsErrorText(*cardInfo_));
        // Off, so that edit() passes over the status check and post() does not send the card back.
        DetachEvents();
        try {
            CardData.edit();
            ReadCardFields(*cardInfo_);
            CardData.post();
        } catch (const std::exception&) {
            // The card stays as it was shown; the server has the new code.
            if (CardData.editing()) CardData.cancel();
        }
        AttachEvents();
    }
    RestoreFocus();
}

TfmQuaxelBsCardChangeCode::TfmQuaxelBsCardChangeCode(Component* owner) : TFormKart(owner) {
    setName("fmQuaxelBsCardChangeCode");
    setCaption("Замена карты");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::OwnerFormCenter);
    setBounds(0, 0, 360, 140);
    lbCurrentCode = add<Label>("lbCurrentCode");
    lbCurrentCode->setBounds(8, 8, 340, 17);
    Label* l = add<Label>("lbNewCode");
    l->setCaption("&Код новой карты");
    l->setBounds(8, 36, 120, 17);
    edCode = add<Edit>("edCode");
    edCode->setBounds(130, 34, 200, 21);
    btOk = add<Button>("btOk");
    btOk->setCaption("&OK");
    btOk->setHint("Подтвердить замену карты");
    btOk->setDefault(true);
    btOk->setBounds(150, 80, 90, 25);
    // The button has no modal result of its own: actOkExecute sets it once the server has agreed,
    // so after an error the dialog stays open for another try.
    btOk->OnClick = [this](Component*) { actOkExecute(); };
    btCancel = add<Button>("btCancel");
    btCancel->setCaption("&Отмена");
    btCancel->setHint("Отметить замену карты");
    btCancel->setBounds(250, 80, 90, 25);
    btCancel->setModalResult(mr::Cancel);
    btCancel->setCancel(true);
    OkButton = btOk;
}

// To be called before the dialog is shown: it also empties the entry box. MaxLength limits the new
// code; the form passes 15, the size of the CODE field.
void TfmQuaxelBsCardChangeCode::SetOldCode(const std::string& Code, int MaxLength) {
    OldCode = Code;
    lbCurrentCode->setCaption("Код старой карты \"" + Code + "\"");
    edCode->setText("");
    edCode->setMaxLength(MaxLength);
}

void TfmQuaxelBsCardChangeCode::actOkExecute() {
    const std::string code = Trim(edCode->text());
    if (code.empty()) {
        edCode->setFocus();
        throw EQxBsError("Не указан новый код карты");
    }
    // Both codes are compared without outer blanks, so adding a space does not pass as a new code.
    if (code == Trim(OldCode)) {
        edCode->setFocus();
        throw EQxBsError("Новый код совпадает с текущим кодом карты");
    }
    // Written back trimmed, so the box the caller reads holds the very code that is sent.
    edCode->setText(code);
    CardEditor->ChangeCard(CardId, code);
    if (CardEditor->ErrorCode() != 0) {
        edCode->setFocus();
        throw EQxBsError("Невозможно заметить карту\n" + GetBsErrorText(*CardEditor));
    }
    setModalResult(mr::Ok);
}

void ShowBonusCardEditor() {
    auto* editor = app().createForm<TfmQuaxelBsCardEditor>("fmQuaxelBsCardEditor");
    TUser* user = MainShop ? MainShop->User : nullptr;
    // Right 369/1 covers editing and replacement, 369/2 creation; without a user all three are off
    // and the editor still opens for searching. They are set before show, so the window never
    // appears without them.
    editor->CanEditCard = editor->CanChangeCode = user && user->HasRight(369, 1);
    editor->CanCreateCard = user && user->HasRight(369, 2);
    editor->SetFindByNameEnabled(true);
    editor->show();
}
