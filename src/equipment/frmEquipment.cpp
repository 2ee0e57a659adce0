#include "equipment/frmEquipment.h"

#include "equipment/PrintersService.h"
#include "equipment/ShopKKM.h"
#include "equipment/KKMModelNames.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csCash.h"
#include "equipment/csDevices.h"
#include "equipment/csDisplay.h"
#include "equipment/csScale.h"
#include "equipment/csTerminal.h"
#include "equipment/csScaner.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"

#include <algorithm>
#include <functional>

using namespace qx::ui;
namespace db = qx::db;

// ---------------------------------------------------------------------------
// The lines of a memo

TEquipmentParams::TEquipmentParams(std::string_view Text) {
    for (const std::string& line : SettingTextLines(Text)) {
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) lines_.emplace_back(line, "");
        else lines_.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
}

namespace {

bool equipmentSameName(std::string_view a, std::string_view b) { return UpperCaseRus(a) == UpperCaseRus(b); }

} // namespace

std::string TEquipmentParams::Value(std::string_view Name) const {
    for (const auto& [n, v] : lines_)
        if (equipmentSameName(n, Name)) return v;
    return {};
}

bool TEquipmentParams::Has(std::string_view Name) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& l) { return equipmentSameName(l.first, Name); });
}

void TEquipmentParams::Set(std::string_view Name, std::string Value) {
    for (auto& [n, v] : lines_)
        if (equipmentSameName(n, Name)) {
            v = std::move(Value);
            return;
        }
    lines_.emplace_back(std::string(Name), std::move(Value));
}

std::string TEquipmentParams::Text() const {
    std::vector<std::string> lines;
    lines.reserve(lines_.size());
    for (const auto& [n, v] : lines_) lines.push_back(n + "=" + v);
    return SettingLinesText(lines);
}

namespace {

const char* const kPortKeys[] = {"PORT", "BAUDRATE", "DATABITS", "STOPBITS", "PARITY", "FLOWCONTROL"};
const char* const kPortDefaults[] = {"COM1", "9600", "8", "1", "None", "Hardware"};

} // namespace

void FillEquipmentDefaults(TEquipmentParams& Params, std::string_view Prefix) {
    const std::string p(Prefix);
    auto fill = [&](const std::string& Name, const char* Value) {
        if (Trim(Params.Value(Name)).empty()) Params.Set(Name, Value);
    };
    for (size_t i = 0; i < std::size(kPortKeys); ++i) fill(p + kPortKeys[i], kPortDefaults[i]);
    if (p.empty()) {
        fill("TIMEOUT", "50");
    } else {
        fill(p + "PRESENT", "FALSE");
        fill(p + "IDTERMINALMODEL", "-1");
    }
}

// ---------------------------------------------------------------------------
// The rows

namespace {

const char* const kRowColumns =
    "COMPUTERNAME, ISSCANER, IDSCANERMODEL, IDSCANER_2MODEL, ISTERMINAL, IDTERMINALMODEL, ISCASH, IDCASHMODEL, "
    "ISDISPLAY, IDDISPLAYMODEL, SCANERPARAMS, TERMINALPARAMS, CASHPARAMS, DISPLAYPARAMS";

int intOf(const TSelectedRows& r, std::string_view Column) {
    const db::Value& v = r.Field(0, Column);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

TSqlParamValues rowParams(const TEquipmentRow& Row) {
    return {{"ComputerName", db::Value(Row.ComputerName)},   {"IsScaner", db::Value(Row.IsScaner)},
            {"IdScanerModel", db::Value(Row.IdScanerModel)}, {"IdScaner2Model", db::Value(Row.IdScaner2Model)},
            {"IsTerminal", db::Value(Row.IsTerminal)},       {"IdTerminalModel", db::Value(Row.IdTerminalModel)},
            {"IsCash", db::Value(Row.IsCash)},               {"IdCashModel", db::Value(Row.IdCashModel)},
            {"IsDisplay", db::Value(Row.IsDisplay)},         {"IdDisplayModel", db::Value(Row.IdDisplayModel)},
            {"ScanerParams", db::Value(Row.ScanerParams)},   {"TerminalParams", db::Value(Row.TerminalParams)},
            {"CashParams", db::Value(Row.CashParams)},       {"DisplayParams", db::Value(Row.DisplayParams)}};
}

} // namespace

std::vector<std::string> EquipmentComputerNames(std::string_view DatabaseName) {
    std::vector<std::string> names;
    for (const auto& row : SelectRows(DatabaseName, "select computername from equipment order by computername").Rows)
        names.push_back(row[0].isNull() ? std::string() : row[0].asString());
    return names;
}

bool ReadEquipmentRow(std::string_view DatabaseName, const std::string& ComputerName, TEquipmentRow& Row) {
    const TSelectedRows r = SelectRows(DatabaseName,
                                       std::string("select ") + kRowColumns +
                                           " from equipment where computername = :ComputerName",
                                       {{"ComputerName", db::Value(ComputerName)}});
    if (r.Empty()) return false;
    auto text = [&](std::string_view c) {
        const db::Value& v = r.Field(0, c);
        return v.isNull() ? std::string() : v.asString();
    };
    Row.ComputerName = text("COMPUTERNAME");
    Row.IsScaner = intOf(r, "ISSCANER");
    Row.IdScanerModel = intOf(r, "IDSCANERMODEL");
    Row.IdScaner2Model = intOf(r, "IDSCANER_2MODEL");
    Row.IsTerminal = intOf(r, "ISTERMINAL");
    Row.IdTerminalModel = intOf(r, "IDTERMINALMODEL");
    Row.IsCash = intOf(r, "ISCASH");
    Row.IdCashModel = intOf(r, "IDCASHMODEL");
    Row.IsDisplay = intOf(r, "ISDISPLAY");
    Row.IdDisplayModel = intOf(r, "IDDISPLAYMODEL");
    Row.ScanerParams = text("SCANERPARAMS");
    Row.TerminalParams = text("TERMINALPARAMS");
    Row.CashParams = text("CASHPARAMS");
    Row.DisplayParams = text("DISPLAYPARAMS");
    return true;
}

void WriteEquipmentRow(std::string_view DatabaseName, const TEquipmentRow& Row, const std::string& OldName) {
    TSqlParamValues params = rowParams(Row);
    if (OldName.empty()) {
        ExecStatement(DatabaseName,
                      std::string("insert into equipment (") + kRowColumns +
                          ") values (:ComputerName, :IsScaner, :IdScanerModel, :IdScaner2Model, :IsTerminal, "
                          ":IdTerminalModel, :IsCash, :IdCashModel, :IsDisplay, :IdDisplayModel, :ScanerParams, "
                          ":TerminalParams, :CashParams, :DisplayParams)",
                      params);
        return;
    }
    params.emplace_back("OldName", db::Value(OldName));
    ExecStatement(DatabaseName,
                  "update equipment set computername = :ComputerName, isscaner = :IsScaner, idscanermodel = "
                  ":IdScanerModel, idscaner_2model = :IdScaner2Model, isterminal = :IsTerminal, idterminalmodel = "
                  ":IdTerminalModel, iscash = :IsCash, idcashmodel = :IdCashModel, isdisplay = :IsDisplay, "
                  "iddisplaymodel = :IdDisplayModel, scanerparams = :ScanerParams, terminalparams = :TerminalParams, "
                  "cashparams = :CashParams, displayparams = :DisplayParams where computername = :OldName",
                  params);
}

void DeleteEquipmentRow(std::string_view DatabaseName, const std::string& ComputerName) {
    ExecStatement(DatabaseName, "delete from equipment where computername = :ComputerName",
                  {{"ComputerName", db::Value(ComputerName)}});
}

// ---------------------------------------------------------------------------
// The lists

const std::vector<std::string>& EquipmentCashModels() { return KKMModelNames(); }

const std::vector<std::string>& EquipmentDisplayModels() {
    static const std::vector<std::string> v{"Работа через RS 232", "Драйвер дисплеев (АТОЛ)", "Дисплей POS7300",
                                            "Дисплей DSP 850С FIRISH 2029", "Дисплей Posiflex PD-2600"};
    return v;
}

const std::vector<std::string>& EquipmentTerminalModels() {
    static const std::vector<std::string> v{"",
                                            "METEOR StartMemory",
                                            "CIPHER 720",
                                            "ZEBEX PDL",
                                            "CIPHER 711 (RS232)",
                                            "CIPHER 8000 (IR подставка)",
                                            "CIPHER 8XXX (OleCPT.dll от СканСити)",
                                            "CIPHER 8XXX IR(CitySoftWarehouseDos.dll)",
                                            "CIPHER 8XXX Cable(CitySoftWarehouseDos.dll)",
                                            "Opticon OPN 2001",
                                            "Атол. Драйвер терминалов сбора данных"};
    return v;
}

const std::vector<std::string>& EquipmentPlatTerminalModels() {
    static const std::vector<std::string> v{"", "Сбербанк (sbrf.all + pilot.dll)", "Газпромбанк (emvgate)",
                                            "INPAS Connector"};
    return v;
}

const std::vector<std::string>& EquipmentScaleModels() {
    static const std::vector<std::string> v{"",
                                            "Драйвер весов Штрих",
                                            "Драйвер весов Атол",
                                            "Драйвер весов CAS AP (CasAD_AP_DB_EM.dll)",
                                            "Драйвер весов CAS AD (граммы) (Cas_AD_AP.dll)",
                                            "Драйвер весов Штрих-ВМ100М"};
    return v;
}

const std::vector<std::string>& EquipmentBeepModes() {
    static const std::vector<std::string> v{"Нет звукового сигнала", "Сигнал если штрихкод не найден",
                                            "Сигнал если штрихкод найден", "Всегда ", "", " "};
    return v;
}

// ---------------------------------------------------------------------------
// The form

namespace {

const char* const kReloadError =
    "Ошибка при загрузке параметров оборудования. Необходимо выйти из программы, что бы загрузить новые настройки";

// COM1 ... COM30, then the machine's ports that have no such name.
std::vector<std::string> portItems() {
    std::vector<std::string> items;
    for (int i = 1; i <= 30; ++i) items.push_back("COM" + std::to_string(i));
    try {
        for (const qx::devices::SerialPortInfo& p : qx::devices::ListSerialPorts())
            if (std::find(items.begin(), items.end(), p.name) == items.end()) items.push_back(p.name);
    } catch (const std::exception&) {
        // The machine's ports are an offer only: the COM names stay.
        LogSwallowedError("listing the serial ports of the machine");
    }
    return items;
}

// The stored text shown in an editable list: the item it names (letter case
// ignored), else the text as it stands.
void showStored(ComboBox& Box, const std::string& Text) {
    for (size_t i = 0; i < Box.items().size(); ++i)
        if (equipmentSameName(Box.items()[i], Text)) {
            Box.setItemIndex(int(i));
            return;
        }
    Box.setItemIndex(-1);
    Box.setText(Text);
}

std::string flag(bool On) { return On ? "TRUE" : "FALSE"; }

ComboBox* modelList(Control& Parent, const std::string& Name, const std::vector<std::string>& Items, int Left,
                    int Top, int Width) {
    auto* c = Parent.add<ComboBox>(Name);
    c->setStyle(ComboBox::Style::DropDownList);
    c->setItems(Items);
    c->setBounds(Left, Top, Width, 22);
    return c;
}

Label* label(Control& Parent, const std::string& Name, const std::string& Caption, int Left, int Top, int Width = 80) {
    auto* l = Parent.add<Label>(Name);
    l->setCaption(Caption);
    l->setBounds(Left, Top + 3, Width, 16);
    return l;
}

Edit* edit(Control& Parent, const std::string& Name, int Left, int Top, int Width) {
    auto* e = Parent.add<Edit>(Name);
    e->setBounds(Left, Top, Width, 22);
    return e;
}

CheckBox* check(Control& Parent, const std::string& Name, const std::string& Caption, int Left, int Top,
                int Width = 420) {
    auto* c = Parent.add<CheckBox>(Name);
    c->setCaption(Caption);
    c->setBounds(Left, Top, Width, 20);
    return c;
}

Button* button(Control& Parent, const std::string& Name, const std::string& Caption, int Left, int Top,
               int Width = 120) {
    auto* b = Parent.add<Button>(Name);
    b->setCaption(Caption);
    b->setBounds(Left, Top, Width, 25);
    return b;
}

// A panel filling its page: the area the edit modes switch on and off.
Panel* pagePanel(PageControl& Pages, const std::string& Name, const std::string& Caption) {
    TabSheet* page = Pages.addPage("ts" + Name, Caption);
    auto* p = page->add<Panel>("pnl" + Name);
    p->setAlign(Align::Client);
    p->setBevelOuter(Bevel::None);
    return p;
}

int indexOrNone(const ComboBox& Box) { return Box.itemIndex(); }

} // namespace

TfrmEquipment::TPortLists TfrmEquipment::makePortLists(Control& Parent, const std::string& Name, int Left, int Top) {
    TPortLists l;
    l.Box = Parent.add<Panel>("pnl" + Name + "Ports");
    l.Box->setBevelOuter(Bevel::None);
    l.Box->setBounds(Left, Top, 190, 150);
    static const std::vector<std::string> ports = portItems();
    const struct {
        const char* key;
        const char* caption;
        std::vector<std::string> items;
        const char* preset;
        ComboBox* TPortLists::*member;
    } lists[] = {
        {"Port", "Port", ports, "COM1", &TPortLists::Port},
        {"BaudRate", "Baud rate", {"4800", "9600", "19200", "38400", "115200"}, "9600", &TPortLists::BaudRate},
        {"DataBits", "Data bits", {"4", "5", "6", "7", "8"}, "8", &TPortLists::DataBits},
        {"StopBits", "Stop bits", {"1", "1.5", "2"}, "1", &TPortLists::StopBits},
        {"Parity", "Parity", {"None", "Odd", "Even", "Mark", "Space"}, "None", &TPortLists::Parity},
        {"FlowControl", "Flow control", {"Hardware", "Software", "None", "Custom"}, "Hardware",
         &TPortLists::FlowControl},
    };
    int top = 4;
    for (const auto& d : lists) {
        label(*l.Box, "lbl" + Name + d.key, d.caption, 4, top, 84);
        auto* c = l.Box->add<ComboBox>("cmb" + Name + d.key);
        c->setStyle(ComboBox::Style::DropDown);
        c->setItems(d.items);
        c->setBounds(90, top, 90, 22);
        showStored(*c, d.preset);
        l.*d.member = c;
        top += 24;
    }
    return l;
}

TfrmEquipment::TfrmEquipment(Component* owner, TcsEquipment* EquipmentObject)
    : TFormKart(owner), Equipment(EquipmentObject) {
    setName("frmEquipment");
    setCaption("Периферийное оборудование");
    setClientSize(1000, 600);
    setWindowState(WindowState::Maximized);
    DatabaseName = Equipment ? Equipment->DatabaseName : MainConnectionName;
    CurrentComputerName = Equipment ? Equipment->ComputerName : std::string();

    TDBNavigator1 = add<ToolBar>("TDBNavigator1");
    TDBNavigator1->setAlign(Align::Top);
    TDBNavigator1->setShowCaptions(true);
    TDBNavigator1->setButtonSize(100, 24);
    TDBNavigator1->setBounds(0, 0, 1000, 30);
    nbInsert = TDBNavigator1->addButton("nbInsert", "Добавить");
    nbInsert->OnClick = [this](Component*) { bBtnInsert(); };
    nbEdit = TDBNavigator1->addButton("nbEdit", "Изменить");
    nbEdit->OnClick = [this](Component*) { bBtnEdit(); };
    nbCopy = TDBNavigator1->addButton("nbCopy", "Копировать");
    nbCopy->OnClick = [this](Component*) { bBtnCopy(); };
    nbDelete = TDBNavigator1->addButton("nbDelete", "Удалить");
    nbDelete->OnClick = [this](Component*) { bBtnDelete(); };
    nbExit = TDBNavigator1->addButton("nbExit", "Выход");
    nbExit->OnClick = [this](Component*) { close(); };
    // The list's popup and the key hints at the bottom mirror the bar.
    ppp = make<TToolButtonsPopup>("ppp");
    ppp->SetButtons({{npEdit, nbEdit}, {npInsert, nbInsert}, {npCopy, nbCopy}, {npDelete, nbDelete}, {npExit, nbExit}});
    StatusBar1 = add<TcsStatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->SourcePopupMenu = ppp;

    auto* left = add<Panel>("pnlComputers");
    left->setAlign(Align::Left);
    left->setBounds(0, 30, 332, 570);
    left->setBevelOuter(Bevel::None);
    auto* head = left->add<Label>("lblComputers");
    head->setCaption("Имя компьютера");
    head->setAlign(Align::Top);
    head->setAlignment(Alignment::Center);
    lstComputers = left->add<ListBox>("lstComputers");
    lstComputers->setAlign(Align::Client);
    lstComputers->OnClick = [this](Component*) { rowChosen(); };
    lstComputers->setPopupMenu(ppp);

    auto* right = add<Panel>("pnlRight");
    right->setAlign(Align::Client);
    right->setBevelOuter(Bevel::None);
    auto* top = right->add<Panel>("pnlName");
    top->setAlign(Align::Top);
    top->setBounds(0, 0, 668, 32);
    top->setBevelOuter(Bevel::None);
    label(*top, "lblComputerName", "Имя компьютера", 8, 5, 120);
    edtComputerName = edit(*top, "edtComputerName", 130, 5, 320);
    edtComputerName->setMaxLength(100);
    auto* bottom = right->add<Panel>("pnlButtons");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 560, 668, 40);
    bottom->setBevelOuter(Bevel::None);
    BtnOk1 = button(*bottom, "BtnOk1", "Ok", 440, 8, 100);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = button(*bottom, "BtnCancel1", "Отмена", 550, 8, 100);
    BtnCancel1->OnClick = [this](Component*) { BtnCancel1Click(); };
    OkButton = BtnOk1;

    pcEquipment = right->add<PageControl>("pcEquipment");
    pcEquipment->setAlign(Align::Client);
    PageControl& pages = *pcEquipment;
    const NotifyEvent refresh = [this](Component*) {
        if (!loading_) pcRefresh();
    };

    // "Касса"
    pnlCash = pagePanel(pages, "Cash", "Касса");
    tsCash = dynamic_cast<TabSheet*>(pnlCash->parent());
    cbCash = check(*pnlCash, "cbCash", "Устройство подключено", 8, 8);
    companions_.emplace_back(label(*pnlCash, "lblCashModel", "Модель", 8, 34), nullptr);
    cmbCashModel = pnlCash->add<TqxCombobox>("cmbCashModel");
    cmbCashModel->setStyle(ComboBox::Style::DropDownList);
    cmbCashModel->setItems(EquipmentCashModels());
    cmbCashModel->SetItemDisabled(1, true);
    cmbCashModel->SetItemDisabled(2, true);
    cmbCashModel->setBounds(90, 34, 300, 22);
    companions_.back().second = cmbCashModel;
    btnCashTest = button(*pnlCash, "btnCashTest", "Параметры кассы", 400, 33, 150);
    Label* passwordLabel = label(*pnlCash, "lblCasherPassword", "Пароль кассира", 8, 62, 110);
    edtCasherPassword = edit(*pnlCash, "edtCasherPassword", 130, 62, 160);
    companions_.emplace_back(passwordLabel, edtCasherPassword);
    edtCasherPassword->setPasswordChar(U'*');
    cbCashTestMode = check(*pnlCash, "cbCashTestMode", "ККМ работает в тестовом режиме", 8, 90);
    cbSeveralCash = check(*pnlCash, "cbSeveralCash", "К этому компьютеру подключено несколько ККМ", 8, 114);
    plCash = makePortLists(*pnlCash, "Cash", 8, 140);
    lblCashTimeOut = label(*pnlCash, "lblCashTimeOut", "TimeOut", 12, 292, 80);
    edtCashTimeOut = edit(*pnlCash, "edtCashTimeOut", 98, 292, 90);

    // The scanners
    auto scanerPage = [&](const std::string& Name, const std::string& Caption, Panel*& Panel_, CheckBox*& Check,
                          TPortLists& Lists, Edit*& Term, ComboBox*& Beep, Button*& Test) {
        Panel_ = pagePanel(pages, Name, Caption);
        Check = check(*Panel_, "cb" + Name, "Устройство подключено", 8, 8);
        Lists = makePortLists(*Panel_, Name, 8, 34);
        Label* termLabel = label(*Panel_, "lbl" + Name + "TermChar", "Символ конца пакета", 220, 38, 170);
        Term = edit(*Panel_, "edt" + Name + "TermChar", 400, 38, 60);
        companions_.emplace_back(termLabel, Term);
        Term->setHint("Символ конца пакета (#+Код символа)");
        label(*Panel_, "lbl" + Name + "Beep", "Звуковое оповещение о результате поиска ", 220, 66, 300);
        Beep = modelList(*Panel_, "cmb" + Name + "Beep", EquipmentBeepModes(), 220, 88, 300);
        Test = button(*Panel_, "btn" + Name + "Test", "Тест ", 220, 124, 100);
    };
    scanerPage("Scaner", "Сканер штрихкодов", pnlScaner, cbScaner, plScaner, edtTermChar, cmbBeepMode, btnScanerTest);
    scanerPage("Scaner2", "Сканер 2", pnlScaner2, cbScaner2, plScaner2, edtTermChar2, cmbBeepMode2, btnScaner_2Test);
    auto* note = pnlScaner2->add<Label>("lblScaner2Note");
    note->setCaption("Внимание! Второй сканер работает только вместе с первым сканером!");
    note->setBounds(8, 200, 560, 16);

    // The data terminals
    auto terminalPage = [&](const std::string& Name, const std::string& Caption, Panel*& Panel_, CheckBox*& Check,
                            ComboBox*& Model, TPortLists& Lists, Panel*& Forms, Edit*& Read, Edit*& Write,
                            Button*& Test) {
        Panel_ = pagePanel(pages, Name, Caption);
        Check = check(*Panel_, "cb" + Name, "Устройство подключено", 8, 8);
        Label* modelLabel = label(*Panel_, "lbl" + Name + "Model", "Модель", 8, 34);
        Model = modelList(*Panel_, "cmb" + Name + "Model", EquipmentTerminalModels(), 90, 34, 330);
        companions_.emplace_back(modelLabel, Model);
        Lists = makePortLists(*Panel_, Name, 8, 62);
        Forms = Panel_->add<Panel>("pnl" + Name + "Forms");
        Forms->setBevelOuter(Bevel::None);
        Forms->setBounds(220, 62, 400, 84);
        label(*Forms, "lbl" + Name + "Forms", "Параметры справочников", 4, 0, 300);
        label(*Forms, "lbl" + Name + "ReadForm", "Номер формы с выходными данными", 4, 24, 260);
        Read = edit(*Forms, "edt" + Name + "ReadForm", 270, 24, 60);
        label(*Forms, "lbl" + Name + "WriteForm", "Номер формы для справочников", 4, 52, 260);
        Write = edit(*Forms, "edt" + Name + "WriteForm", 270, 52, 60);
        Test = button(*Panel_, "btn" + Name + "Test", "Тест ", 220, 160, 100);
        // The terminal's own property dialog comes with its vendor driver.
        button(*Panel_, "btn" + Name + "Params", "Параметры устройства", 330, 160, 170)->setEnabled(false);
    };
    terminalPage("Terminal1", "Терминал 1", pnlTerminal1, cbTerminal1, cmbTerminalModel, plTerminal1,
                 pnlTerminalForms1, edtReadForm1, edtWriteForm1, btnTerminal1Test);
    terminalPage("Terminal2", "Терминал 2", pnlTerminal2, cbTerminal2, cmbTerminalModel2, plTerminal2,
                 pnlTerminalForms2, edtReadForm2, edtWriteForm2, btnTerminal2Test);

    // "Считыватель SmartCard"
    pnlSmartCard = pagePanel(pages, "SmartCard", "Считыватель SmartCard");
    cbSmartCard = check(*pnlSmartCard, "cbSmartCard", "Устройство подключено", 8, 8);
    label(*pnlSmartCard, "lblSmartCardNumber", "Номер устройства", 8, 34, 130);
    edtSmartCardNumber = edit(*pnlSmartCard, "edtSmartCardNumber", 140, 34, 60);

    // "Платежный терминал"
    pnlPlatTerminal = pagePanel(pages, "PlatTerminal", "Платежный терминал");
    tsPlatTerminal = dynamic_cast<TabSheet*>(pnlPlatTerminal->parent());
    cbPlatTerminal = check(*pnlPlatTerminal, "cbPlatTerminal", "Устройство подключено", 8, 8);
    Label* bankModelLabel = label(*pnlPlatTerminal, "lblPlatTerminalModel", "Модель", 8, 34);
    cmbPlatTerminalModel =
        modelList(*pnlPlatTerminal, "cmbPlatTerminalModel", EquipmentPlatTerminalModels(), 90, 34, 330);
    companions_.emplace_back(bankModelLabel, cmbPlatTerminalModel);
    plPlatTerminal = makePortLists(*pnlPlatTerminal, "PlatTerminal", 8, 62);
    pnlInpas = pnlPlatTerminal->add<Panel>("pnlInpas");
    pnlInpas->setBevelOuter(Bevel::None);
    pnlInpas->setBounds(220, 62, 360, 56);
    label(*pnlInpas, "lblMerchantId", "Продавец", 4, 0, 130);
    edtMerchantId = edit(*pnlInpas, "edtMerchantId", 140, 0, 200);
    label(*pnlInpas, "lblTerminalId", "Номер терминала", 4, 28, 130);
    edtTerminalId = edit(*pnlInpas, "edtTerminalId", 140, 28, 200);

    // "Дисплей покупателя"
    pnlDisplay = pagePanel(pages, "Display", "Дисплей покупателя");
    cbDisplay = check(*pnlDisplay, "cbDisplay", "Устройство подключено", 8, 8);
    label(*pnlDisplay, "lblDisplayModel", "Модель", 8, 34);
    cmbDisplayModel = modelList(*pnlDisplay, "cmbDisplayModel", EquipmentDisplayModels(), 90, 34, 330);
    plDisplay = makePortLists(*pnlDisplay, "Display", 8, 62);
    pnlDisplayCommands = pnlDisplay->add<Panel>("pnlDisplayCommands");
    pnlDisplayCommands->setBevelOuter(Bevel::None);
    pnlDisplayCommands->setBounds(220, 62, 420, 84);
    const char* const commands[][2] = {{"InitString", "Команда инициализации"},
                                       {"FirstLine", "Вывод первой строки"},
                                       {"SecondLine", "Вывод второй строки"}};
    Edit** commandEdits[] = {&edtInitString, &edtFirstLine, &edtSecondLine};
    for (int i = 0; i < 3; ++i) {
        label(*pnlDisplayCommands, std::string("lbl") + commands[i][0], commands[i][1], 4, i * 28, 170);
        *commandEdits[i] = edit(*pnlDisplayCommands, std::string("edt") + commands[i][0], 180, i * 28, 230);
        (*commandEdits[i])->setHint("Формат-десятичные коды символов через пробел");
    }
    btnDisplayTest = button(*pnlDisplay, "btnDisplayTest", "Тест ", 220, 160, 100);
    auto* displayNote = pnlDisplay->add<Memo>("memDisplayNote");
    displayNote->setReadOnly(true);
    displayNote->setBounds(8, 220, 630, 130);
    displayNote->setLines({"Для дисплеев используйте такие настройки:",
                           "1.Firich FV-2029 - работа через RS 232, DIP-переключатели 1-8: on on on OFF OFF on on on,",
                           "  команда инициализации: 27 64 или пусто.",
                           "2.Poziflex PD-2800/360- - работа через RS 232, DIP-переключатели 1-6:",
                           "  ON OFF ON OFF OFF OFF (Epson),",
                           "  команда инициализации: 27 64 27 82 12 27 116 6 27 37 0 12."});

    // "Рабочая станция"
    pnlWorkstation = pagePanel(pages, "Workstation", "Рабочая станция");
    cbSmallMonitor = check(*pnlWorkstation, "cbSmallMonitor", "Используется 9\" монитор", 8, 8);
    cbPowerOff = check(*pnlWorkstation, "cbPowerOff", "Выключать компьютер после выхода из программы", 8, 34);
    auto* shellNote = pnlWorkstation->add<Label>("lblShellNote");
    shellNote->setWordWrap(true);
    shellNote->setBounds(8, 66, 600, 48);
    shellNote->setCaption("Какую программу запускает сеанс кассы вместо рабочего стола, задаёт администратор "
                          "этого компьютера в настройках входа в систему.");

    // "Весы"
    pnlScale = pagePanel(pages, "Scale", "Весы");
    cbScale = check(*pnlScale, "cbScale", "Устройство подключено", 8, 8);
    label(*pnlScale, "lblScaleModel", "Модель", 8, 34);
    cmbScaleModel = modelList(*pnlScale, "cmbScaleModel", EquipmentScaleModels(), 90, 34, 330);
    plScale = makePortLists(*pnlScale, "Scale", 8, 62);
    lblScaleTimeOut = label(*pnlScale, "lblScaleTimeOut", "TimeOut", 220, 62, 70);
    edtScaleTimeOut = edit(*pnlScale, "edtScaleTimeOut", 300, 62, 80);
    btnScaleTest = button(*pnlScale, "btnScaleTest", "Параметры весов", 220, 160, 150);
    auto* scaleNote = pnlScale->add<Label>("lblScaleNote");
    scaleNote->setWordWrap(true);
    scaleNote->setBounds(8, 196, 600, 32);
    scaleNote->setCaption("Весы подключаются к компьютеру и используются для ввода веса в графу \"количество\" в документ");

    // "Принтер"
    pnlPrinter = pagePanel(pages, "Printer", "Принтер");
    cbPrintInLinux =
        check(*pnlPrinter, "cbPrintInLinux", "Используется очередь печати в среде Linux + Wine + CUPS ", 8, 8, 520);
    // The ESC/POS receipt printers are no device of one workstation: the print
    // queue's reference lists hold them for every station, so this page only
    // says where they are set up. The note and the button sit outside the
    // page's edit area, so that they work without editing the row.
    {
        auto* printerPage = dynamic_cast<TabSheet*>(pnlPrinter->parent());
        auto* receipt = printerPage->add<Panel>("pnlReceiptPrinters");
        receipt->setAlign(Align::Bottom);
        receipt->setBevelOuter(Bevel::None);
        receipt->setHeight(140);
        lblReceiptPrinters = receipt->add<Label>("lblReceiptPrinters");
        lblReceiptPrinters->setWordWrap(true);
        lblReceiptPrinters->setBounds(8, 4, 640, 96);
        lblReceiptPrinters->setCaption(
            "Чековые принтеры ESC/POS настраиваются не здесь, а в справочниках очереди печати: модели принтеров "
            "(ширина строки, кодовая таблица), станции и принтеры (порт или сетевой адрес). Справочники создаёт "
            "пункт конструктора справочников \"Формирование справочников для чековых принтеров\". Порт и скорость "
            "принтера находит, связь проверяет, состояние показывает и логотипы загружает окно \"Сервис чековых "
            "принтеров\".");
        btnPrintersService = button(*receipt, "btnPrintersService", "Сервис чековых принтеров", 8, 104, 220);
        btnPrintersService->OnClick = [](Component*) { ShowPrintersService(); };
    }

    // "Принтер этикеток "
    pnlLabelPrinter = pagePanel(pages, "LabelPrinter", "Принтер этикеток ");
    cbLabelPrinter = check(*pnlLabelPrinter, "cbLabelPrinter", "Устройство подключено", 8, 8);
    label(*pnlLabelPrinter, "lblLabelPrinterModel", "Модель", 8, 34);
    cmbLabelPrinterModel = modelList(*pnlLabelPrinter, "cmbLabelPrinterModel", {}, 90, 34, 330);
    plLabelPrinter = makePortLists(*pnlLabelPrinter, "LabelPrinter", 8, 62);
    btnLabelPrinter = button(*pnlLabelPrinter, "btnLabelPrinter", "Поиск и программирование принтера", 220, 62, 260);
    // The printer search window belongs to the label printer's driver; the
    // button is offered once that window is there.
    btnLabelPrinter->setVisible(bool(EquipmentLabelPrinterSearch));

    // "Памятка"
    Panel* memo = pagePanel(pages, "Memo", "Памятка");
    auto* scales = memo->add<GroupBox>("gbScaleModels");
    scales->setCaption("Код модели весов с печатью этикеток при использованнии драйвера весов от ATOL function SendPluToAtolScale(Model,");
    scales->setAlign(Align::Client);
    auto* scaleList = scales->add<Memo>("memScaleModels");
    scaleList->setAlign(Align::Client);
    scaleList->setReadOnly(true);
    scaleList->setLines({"0 Весы CAS LP v.1.5",
                         "1 Data Mover",
                         "2 Весы CAS LP v.1.6/v.2.0 RS-232",
                         "3 Весы МАССА-К серий ВП и ВТ",
                         "4 Весы CAS LP v.1.6 Ethernet",
                         "5 Весы DIGI SM-100/SM-300/SM-500",
                         "6 Весы ACOM NETS Ethernet",
                         "7 Весы ACOM NETS RS-232",
                         "8 Весы METTLER TOLEDO “Tiger” Ethernet версии X.01",
                         "9 Весы METTLER TOLEDO “Tiger” Ethernet версии X.02",
                         "10 Весы Штрих-Принт RS-232",
                         "11 Весы Штрих-Принт Ethernet",
                         "12 Весы CAS CL5000 Ethernet",
                         "13 Весы CAS CL5000 RS-232",
                         "14 Весы ISHIDA ВС-4000",
                         "15 Весы МАССА-К серии ВПМ RS-232",
                         "16 Весы МАССА-К серии ВПМ Ethernet",
                         "17 Весы CAS CL5000J Ethernet",
                         "18 Весы CAS CL5000J RS-232",
                         "19 Весы Bizerba BC II"});

    portLists_ = {&plCash,      &plScaner,       &plScaner2, &plTerminal1, &plTerminal2,
                  &plPlatTerminal, &plDisplay, &plScale,     &plLabelPrinter};

    for (CheckBox* c : {cbCash, cbScaner, cbScaner2, cbTerminal1, cbTerminal2, cbSmartCard, cbPlatTerminal, cbDisplay,
                        cbScale, cbLabelPrinter, cbSeveralCash, cbCashTestMode, cbSmallMonitor, cbPowerOff,
                        cbPrintInLinux})
        c->OnClick = refresh;
    for (ComboBox* c : {static_cast<ComboBox*>(cmbCashModel), cmbDisplayModel, cmbTerminalModel, cmbTerminalModel2,
                        cmbPlatTerminalModel, cmbScaleModel})
        c->OnChange = refresh;
    pcEquipment->OnChange = refresh;

    btnCashTest->OnClick = [this](Component*) { btnCashTestClick(); };
    btnScanerTest->OnClick = [this](Component*) { btnScanerTestClick(); };
    btnScaner_2Test->OnClick = [this](Component*) { btnScaner_2TestClick(); };
    btnDisplayTest->OnClick = [this](Component*) { btnDisplayTestClick(); };
    btnTerminal1Test->OnClick = [this](Component*) { btnTerminal1TestClick(); };
    btnTerminal2Test->OnClick = [this](Component*) { btnTerminal2TestClick(); };
    btnScaleTest->OnClick = [this](Component*) { btnScaleTestClick(); };
    btnLabelPrinter->OnClick = [this](Component*) { btnLabelPrinterClick(); };

    pcEquipment->setActivePage(tsPlatTerminal);
    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) {
        if (!SettingsSaved || !Equipment) return;
        // The devices are connected again as the start-up does: the scanner
        // in use (a scanner set up just now as well, without a restart), the
        // register when it was working before.
        const bool cash = Equipment->Cash && Equipment->Cash->GetConnected();
        try {
            Equipment->LoadSettings();
            if (Equipment->Scaner->DeviceUse) Equipment->Scaner->SetConnected(true);
            if (cash && Equipment->Cash->DeviceUse) Equipment->Cash->SetConnected(true);
            // The program's receipts and register reports go to the register
            // set up now, without a restart.
            if (MainShop && MainShop->Devices == Equipment && MainShop->ShopKKM)
                MainShop->ShopKKM->Cash = Equipment->Cash && Equipment->Cash->DeviceUse ? Equipment->Cash : nullptr;
        } catch (const std::exception&) {
            ShowError(kReloadError);
        }
    };
    setMode(EditMode::Browse);
}

void TfrmEquipment::FormShow() {
    btnLabelPrinter->setVisible(bool(EquipmentLabelPrinterSearch));
    btnPrintersService->setVisible(MainShop && MainShop->User && MainShop->User->HasRight(3, 355));
    OpenList(CurrentComputerName);
    StatusBar1->ShowShortcuts();
}

void TfrmEquipment::OpenList(const std::string& Name) {
    const std::vector<std::string> names = EquipmentComputerNames(DatabaseName);
    loading_ = true;
    lstComputers->setItems(names);
    int at = -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == Name) at = int(i);
    if (at < 0 && !names.empty()) at = 0;
    lstComputers->setItemIndex(at);
    loading_ = false;
    TEquipmentRow row;
    if (at >= 0 && ReadEquipmentRow(DatabaseName, names[size_t(at)], row)) LoadRow(row);
    else LoadRow(TEquipmentRow{});
}

void TfrmEquipment::rowChosen() {
    if (loading_ || mode_ != EditMode::Browse) return;
    const int at = lstComputers->itemIndex();
    TEquipmentRow row;
    if (at >= 0 && ReadEquipmentRow(DatabaseName, lstComputers->items()[size_t(at)], row)) LoadRow(row);
}

void TfrmEquipment::LoadRow(const TEquipmentRow& Row) {
    loading_ = true;
    stored_ = Row;
    rowName_ = Row.ComputerName;
    edtComputerName->setText(Row.ComputerName);
    auto ports = [](TPortLists& Lists, const TEquipmentParams& P, const std::string& Prefix) {
        ComboBox* boxes[] = {Lists.Port, Lists.BaudRate, Lists.DataBits, Lists.StopBits, Lists.Parity,
                             Lists.FlowControl};
        for (size_t i = 0; i < std::size(kPortKeys); ++i) showStored(*boxes[i], P.Value(Prefix + kPortKeys[i]));
    };
    auto model = [](ComboBox& Box, int Index) {
        Box.setItemIndex(Index >= 0 && Index < int(Box.items().size()) ? Index : -1);
    };
    auto termChar = [](const TEquipmentParams& P, const char* Name) {
        const std::string t = P.Value(Name);
        return Trim(t).empty() ? std::string("#13") : t;
    };
    auto number = [](const std::string& Text) { return std::to_string(StrToIntSafe(Text)); };

    cbScaner->setChecked(Row.IsScaner == 1);
    cbCash->setChecked(Row.IsCash == 1);
    cbDisplay->setChecked(Row.IsDisplay == 1);
    cbTerminal1->setChecked(Row.IsTerminal == 1);

    TEquipmentParams scaner(Row.ScanerParams);
    for (const char* prefix : {"", "SCANER_2_", "SCALE_", "PLATTERMINAL_", "LABELPRINTER_"})
        FillEquipmentDefaults(scaner, prefix);
    ports(plScaner, scaner, "");
    edtTermChar->setText(termChar(scaner, "TERMCHAR"));
    model(*cmbBeepMode, StrToIntSafe(scaner.Value("SCANERBEEPMODE")));
    cbScaner2->setChecked(scaner.Value("SCANER_2_PRESENT") == "TRUE");
    ports(plScaner2, scaner, "SCANER_2_");
    edtTermChar2->setText(termChar(scaner, "SCANER_2_TERMCHAR"));
    model(*cmbBeepMode2, StrToIntSafe(scaner.Value("SCANER_2_SCANERBEEPMODE")));
    cbScale->setChecked(scaner.Value("SCALE_PRESENT") == "TRUE");
    model(*cmbScaleModel, StrToIntSafe(scaner.Value("SCALE_IDSCALEMODEL")));
    ports(plScale, scaner, "SCALE_");
    edtScaleTimeOut->setText(number(scaner.Value("SCALE_TIMEOUT")));
    cbPlatTerminal->setChecked(scaner.Value("PLATTERMINAL_PRESENT") == "TRUE");
    model(*cmbPlatTerminalModel, StrToIntSafe(scaner.Value("PLATTERMINAL_IDMODEL")));
    ports(plPlatTerminal, scaner, "PLATTERMINAL_");
    edtMerchantId->setText(scaner.Value("PLATTERMINAL_MERCHANTID"));
    edtTerminalId->setText(scaner.Value("PLATTERMINAL_TERMINALID"));
    cbLabelPrinter->setChecked(scaner.Value("LABELPRINTER_PRESENT") == "TRUE");
    model(*cmbLabelPrinterModel, StrToIntSafe(scaner.Value("LABELPRINTER_IDMODEL")));
    ports(plLabelPrinter, scaner, "LABELPRINTER_");

    TEquipmentParams cash(Row.CashParams);
    FillEquipmentDefaults(cash, "");
    model(*cmbCashModel, Row.IdCashModel);
    ports(plCash, cash, "");
    loadedPassword_ = RevealSettingSecret(cash.Value("CASHERPASSWORD"), CashSecretContext("CASHERPASSWORD")).value_or("");
    edtCasherPassword->setText(loadedPassword_);
    cbCashTestMode->setChecked(cash.Value("CASHINTESTMODE") == "1");
    cbSeveralCash->setChecked(cash.Value("ISUSESEVERALCASH") == "1");
    edtCashTimeOut->setText(number(cash.Value("TIMEOUT")));

    TEquipmentParams display(Row.DisplayParams);
    FillEquipmentDefaults(display, "");
    model(*cmbDisplayModel, std::max(0, Row.IdDisplayModel));
    ports(plDisplay, display, "");
    edtInitString->setText(display.Value("INITSTRING"));
    edtFirstLine->setText(display.Value("FIRSTLINESTRING"));
    edtSecondLine->setText(display.Value("SECONDLINESTRING"));
    cbSmallMonitor->setChecked(display.Value("USESMALLMONITOR") == "TRUE");
    cbPrintInLinux->setChecked(display.Value("USEPRINTINLINUX") == "TRUE");
    cbPowerOff->setChecked(display.Value("ISPOWEROFFAFTEREXIT") == "TRUE");
    cbSmartCard->setChecked(display.Value("USEDSMARTCARDREADER") == "TRUE");
    edtSmartCardNumber->setText(number(display.Value("SMARTCARDDEVICENUMBER")));

    TEquipmentParams terminal(Row.TerminalParams);
    FillEquipmentDefaults(terminal, "");
    FillEquipmentDefaults(terminal, "T2_");
    model(*cmbTerminalModel, Row.IdTerminalModel);
    ports(plTerminal1, terminal, "");
    edtReadForm1->setText(number(terminal.Value("TERMINALREADFORMNUMBER")));
    edtWriteForm1->setText(number(terminal.Value("TERMINALWRITEFORMNUMBER")));
    cbTerminal2->setChecked(terminal.Value("T2_PRESENT") == "TRUE");
    model(*cmbTerminalModel2, StrToIntSafe(terminal.Value("T2_IDTERMINALMODEL")));
    ports(plTerminal2, terminal, "T2_");
    edtReadForm2->setText(number(terminal.Value("T2_TERMINALREADFORMNUMBER")));
    edtWriteForm2->setText(number(terminal.Value("T2_TERMINALWRITEFORMNUMBER")));
    loading_ = false;
    pcRefresh();
}

TEquipmentRow TfrmEquipment::RowFromPages() const {
    TEquipmentRow row = stored_;
    row.ComputerName = Trim(edtComputerName->text());
    auto ports = [](TEquipmentParams& P, const TPortLists& Lists, const std::string& Prefix) {
        const ComboBox* boxes[] = {Lists.Port, Lists.BaudRate, Lists.DataBits, Lists.StopBits, Lists.Parity,
                                   Lists.FlowControl};
        for (size_t i = 0; i < std::size(kPortKeys); ++i) P.Set(Prefix + kPortKeys[i], boxes[i]->text());
    };
    auto index = [](const ComboBox* Box) { return std::to_string(indexOrNone(*Box)); };
    auto number = [](const Edit* E) { return std::to_string(StrToIntSafe(Trim(E->text()))); };
    // The keys the form edits, in their order, then those of the stored
    // memo that the form does not know (kept for the devices that read them).
    auto merged = [](TEquipmentParams Edited, const std::string& Stored) {
        const TEquipmentParams stored(Stored);
        for (const auto& [n, v] : stored.Lines())
            if (!Edited.Has(n)) Edited.Set(n, v);
        return Edited.Text();
    };

    TEquipmentParams scaner;
    ports(scaner, plScaner, "");
    scaner.Set("TERMCHAR", edtTermChar->text());
    scaner.Set("SCANERBEEPMODE", index(cmbBeepMode));
    scaner.Set("SCANER_2_PRESENT", flag(cbScaner2->checked()));
    ports(scaner, plScaner2, "SCANER_2_");
    scaner.Set("SCANER_2_TERMCHAR", edtTermChar2->text());
    scaner.Set("SCANER_2_SCANERBEEPMODE", index(cmbBeepMode2));
    scaner.Set("SCALE_PRESENT", flag(cbScale->checked()));
    scaner.Set("SCALE_IDSCALEMODEL", index(cmbScaleModel));
    ports(scaner, plScale, "SCALE_");
    scaner.Set("SCALE_TIMEOUT", number(edtScaleTimeOut));
    scaner.Set("PLATTERMINAL_PRESENT", flag(cbPlatTerminal->checked()));
    scaner.Set("PLATTERMINAL_IDMODEL", index(cmbPlatTerminalModel));
    scaner.Set("PLATTERMINAL_MERCHANTID", edtMerchantId->text());
    scaner.Set("PLATTERMINAL_TERMINALID", edtTerminalId->text());
    ports(scaner, plPlatTerminal, "PLATTERMINAL_");
    scaner.Set("LABELPRINTER_PRESENT", flag(cbLabelPrinter->checked()));
    scaner.Set("LABELPRINTER_IDMODEL", index(cmbLabelPrinterModel));
    ports(scaner, plLabelPrinter, "LABELPRINTER_");
    row.ScanerParams = merged(std::move(scaner), stored_.ScanerParams);

    TEquipmentParams terminal;
    ports(terminal, plTerminal1, "");
    terminal.Set("T2_PRESENT", flag(cbTerminal2->checked()));
    terminal.Set("T2_IDTERMINALMODEL", index(cmbTerminalModel2));
    ports(terminal, plTerminal2, "T2_");
    terminal.Set("TERMINALREADFORMNUMBER", number(edtReadForm1));
    terminal.Set("TERMINALWRITEFORMNUMBER", number(edtWriteForm1));
    terminal.Set("T2_TERMINALREADFORMNUMBER", number(edtReadForm2));
    terminal.Set("T2_TERMINALWRITEFORMNUMBER", number(edtWriteForm2));
    row.TerminalParams = merged(std::move(terminal), stored_.TerminalParams);

    TEquipmentParams cash;
    ports(cash, plCash, "");
    // The password is kept enciphered; unchanged, its stored text stays as
    // it was (also one this workstation cannot open).
    const std::string password = edtCasherPassword->text();
    const TEquipmentParams storedCash(stored_.CashParams);
    cash.Set("CASHERPASSWORD", password == loadedPassword_ && storedCash.Has("CASHERPASSWORD")
                                   ? storedCash.Value("CASHERPASSWORD")
                                   : ProtectSettingSecret(password, CashSecretContext("CASHERPASSWORD")));
    cash.Set("CASHINTESTMODE", cbCashTestMode->checked() ? "1" : "0");
    cash.Set("ISUSESEVERALCASH", cbSeveralCash->checked() ? "1" : "0");
    cash.Set("TIMEOUT", number(edtCashTimeOut));
    row.CashParams = merged(std::move(cash), stored_.CashParams);

    TEquipmentParams display;
    ports(display, plDisplay, "");
    display.Set("INITSTRING", edtInitString->text());
    display.Set("FIRSTLINESTRING", edtFirstLine->text());
    display.Set("SECONDLINESTRING", edtSecondLine->text());
    display.Set("USESMALLMONITOR", flag(cbSmallMonitor->checked()));
    display.Set("USEPRINTINLINUX", flag(cbPrintInLinux->checked()));
    display.Set("ISPOWEROFFAFTEREXIT", flag(cbPowerOff->checked()));
    display.Set("USEDSMARTCARDREADER", flag(cbSmartCard->checked()));
    display.Set("SMARTCARDDEVICENUMBER", number(edtSmartCardNumber));
    row.DisplayParams = merged(std::move(display), stored_.DisplayParams);

    row.IsScaner = cbScaner->checked() ? 1 : 0;
    row.IsTerminal = cbTerminal1->checked() ? 1 : 0;
    row.IdTerminalModel = indexOrNone(*cmbTerminalModel);
    row.IsCash = cbCash->checked() ? 1 : 0;
    row.IdCashModel = indexOrNone(*cmbCashModel);
    row.IsDisplay = cbDisplay->checked() ? 1 : 0;
    row.IdDisplayModel = indexOrNone(*cmbDisplayModel);
    return row;
}

void TfrmEquipment::setMode(EditMode Mode) {
    mode_ = Mode;
    const bool editing = Mode != EditMode::Browse;
    BtnOk1->setVisible(editing);
    BtnCancel1->setVisible(editing);
    edtComputerName->setReadOnly(!editing);
    lstComputers->setEnabled(!editing);
    // As a data navigator: no new record, copy or delete while one is edited.
    for (ToolButton* b : {nbInsert, nbEdit, nbCopy, nbDelete}) b->setEnabled(!editing);
    for (Panel* p : {pnlCash, pnlScaner, pnlScaner2, pnlTerminal1, pnlTerminal2, pnlSmartCard, pnlPlatTerminal,
                     pnlDisplay, pnlWorkstation, pnlScale, pnlPrinter, pnlLabelPrinter})
        p->setEnabled(editing);
}

void TfrmEquipment::pcRefresh() {
    auto ports = [](TPortLists& Lists, bool On) { Lists.Box->setVisible(On); };
    const bool scaner = cbScaner->checked(), scaner2 = cbScaner2->checked();
    ports(plScaner, scaner);
    edtTermChar->setVisible(scaner);
    btnScanerTest->setVisible(scaner);
    ports(plScaner2, scaner2);
    edtTermChar2->setVisible(scaner2);
    btnScaner_2Test->setVisible(scaner2);

    const bool cash = cbCash->checked();
    const int cashModel = cmbCashModel->itemIndex();
    cmbCashModel->setVisible(cash);
    btnCashTest->setVisible(cash);
    const bool fiscal = cash && cashModel >= 3 && cashModel <= 5;
    edtCasherPassword->setVisible(fiscal);
    cbCashTestMode->setVisible(fiscal);
    cbSeveralCash->setVisible(cash && (cashModel == 3 || cashModel == 4));
    const bool several = cbSeveralCash->visible() && cbSeveralCash->checked();
    ports(plCash, cash && (cashModel == 4 || cashModel == 5) && !several);
    edtCashTimeOut->setVisible(cash && cashModel == 4);
    lblCashTimeOut->setVisible(edtCashTimeOut->visible());

    const int displayModel = cmbDisplayModel->itemIndex();
    const bool rs232 = displayModel == 0 || displayModel == 2 || displayModel == 3;
    ports(plDisplay, rs232);
    pnlDisplayCommands->setVisible(rs232);
    btnDisplayTest->setVisible(cbDisplay->checked());

    auto terminal = [&](CheckBox& Check, ComboBox& Model, TPortLists& Lists, Panel& Forms, Button& Test) {
        const bool on = Check.checked();
        const int m = Model.itemIndex();
        Model.setVisible(on);
        ports(Lists, m != 3 && m != 10);
        Forms.setVisible(m == 10);
        Test.setVisible(on && m != 8);
    };
    terminal(*cbTerminal1, *cmbTerminalModel, plTerminal1, *pnlTerminalForms1, *btnTerminal1Test);
    terminal(*cbTerminal2, *cmbTerminalModel2, plTerminal2, *pnlTerminalForms2, *btnTerminal2Test);

    const int bank = cmbPlatTerminalModel->itemIndex();
    cmbPlatTerminalModel->setVisible(cbPlatTerminal->checked());
    ports(plPlatTerminal, bank == 2 || bank == 3);
    pnlInpas->setVisible(bank == 3);

    const int scale = cmbScaleModel->itemIndex();
    ports(plScale, scale >= 3 && scale <= 5);
    edtScaleTimeOut->setVisible(scale >= 3 && scale <= 5);
    lblScaleTimeOut->setVisible(edtScaleTimeOut->visible());
    // A caption goes with its field.
    for (const auto& [caption, field] : companions_)
        if (field) caption->setVisible(field->visible());
}

void TfrmEquipment::bBtnEdit() {
    if (mode_ != EditMode::Browse || lstComputers->itemIndex() < 0) return;
    setMode(EditMode::Edit);
    if (Control* page = pcEquipment->activePage(); page && page->canFocus()) page->setFocus();
}

void TfrmEquipment::bBtnInsert() {
    if (mode_ != EditMode::Browse) return;
    LoadRow(TEquipmentRow{});
    setMode(EditMode::Insert);
    if (edtComputerName->canFocus()) edtComputerName->setFocus();
}

void TfrmEquipment::bBtnCopy() {
    if (mode_ != EditMode::Browse || lstComputers->itemIndex() < 0) return;
    TEquipmentRow row;
    if (!ReadEquipmentRow(DatabaseName, lstComputers->items()[size_t(lstComputers->itemIndex())], row)) return;
    row.ComputerName += " Копия";
    try {
        WriteEquipmentRow(DatabaseName, row, "");
    } catch (const std::exception&) {
        ShowError(GetErrorText());
        return;
    }
    // The copy is found again by its name, letter case ignored, and is
    // opened for the user to rename it.
    std::string found = row.ComputerName;
    for (const std::string& n : EquipmentComputerNames(DatabaseName))
        if (equipmentSameName(n, row.ComputerName)) found = n;
    OpenList(found);
    setMode(EditMode::Edit);
}

void TfrmEquipment::bBtnDelete() {
    if (mode_ != EditMode::Browse || lstComputers->itemIndex() < 0) return;
    const std::string name = lstComputers->items()[size_t(lstComputers->itemIndex())];
    if (!AskQuestion("Периферийное оборудование", "Удалить запись ?")) return;
    try {
        DeleteEquipmentRow(DatabaseName, name);
    } catch (const std::exception&) {
        ShowError(GetErrorText());
    }
    OpenList(CurrentComputerName);
}

void TfrmEquipment::BtnOk1Click() {
    SettingsSaved = true;
    if (mode_ == EditMode::Browse) return;
    TEquipmentRow row;
    try {
        row = RowFromPages();
        if (row.ComputerName.empty()) {
            ShowWarning("Укажите имя компьютера");
            if (edtComputerName->canFocus()) edtComputerName->setFocus();
            return;
        }
        WriteEquipmentRow(DatabaseName, row, mode_ == EditMode::Insert ? std::string() : rowName_);
    } catch (const std::exception&) {
        // The row stays in its state for the user to correct it.
        ShowError(GetErrorText());
        return;
    }
    setMode(EditMode::Browse);
    OpenList(row.ComputerName);
}

void TfrmEquipment::BtnCancel1Click() {
    if (mode_ == EditMode::Browse) return;
    const std::string name = mode_ == EditMode::Insert ? std::string() : rowName_;
    setMode(EditMode::Browse);
    OpenList(name.empty() ? CurrentComputerName : name);
    if (lstComputers->canFocus()) lstComputers->setFocus();
}

// ---------------------------------------------------------------------------
// The device tests

namespace {

// What a test changes on a device, put back afterwards so that a working
// cash desk keeps its devices.
struct TDeviceState {
    bool Used = false, Connected = false;
    TComParams Params;

    static TDeviceState of(const TcsComDevice& d) { return {d.DeviceUse, d.GetConnected(), d.Params}; }
    void restore(TcsComDevice& d) const {
        if (d.GetConnected()) d.SetConnected(false);
        if (d.DeviceUse) d.SetPresent(false);
        d.Params = Params;
        if (Used) d.SetPresent(true);
        if (Used && Connected) d.SetConnected(true);
    }
};

// Runs a test and puts the device back even when the test raises; an error
// is shown to the user.
void runTest(const std::function<void()>& Test, const std::function<void()>& Restore) {
    try {
        Test();
    } catch (const std::exception&) {
        ShowError(GetErrorText());
    }
    try {
        Restore();
    } catch (const std::exception&) {
        ShowError(GetErrorText());
    }
}

} // namespace

void TfrmEquipment::btnCashTestClick() {
    if (!Equipment || !Equipment->Cash) return;
    TcsEquipment& e = *Equipment;
    const TDeviceState cash = TDeviceState::of(*e.Cash);
    const bool scaner = e.Scaner->GetConnected();
    try {
        if (e.Cash->DeviceUse) e.Cash->SetPresent(false);
        // The stored row, not the page's unsaved values.
        e.LoadSettings();
        if (e.Cash->Kind > 0) {
            e.Cash->SetPresent(true);
            e.Cash->ShowProperties();
            e.Cash->SetPresent(false);
        } else {
            // Saving and closing this window sets the devices up again, so
            // the way on is the model on this page, not a restart.
            ShowInfo("Не задана модель кассы: выберите её на странице \"Касса\" (поле \"Модель\") и сохраните настройку; закрытое после сохранения окно загружает оборудование заново, выходить из программы не нужно");
        }
    } catch (const std::exception&) {
        ShowError(kReloadError);
    }
    try {
        // The register with its stored settings as before the test.
        if (cash.Used) e.Cash->SetPresent(true);
        if (cash.Used && cash.Connected) e.Cash->SetConnected(true);
        if (scaner) e.Scaner->SetConnected(true);
    } catch (const std::exception&) {
        ShowError(kReloadError);
    }
}

void TfrmEquipment::scanerTest(bool Second) {
    if (!Equipment) return;
    TcsEquipment& e = *Equipment;
    // A second scanner the settings did not ask for is tried on its own.
    TcsScaner spare;
    TcsScaner& s = Second ? (e.Scaner2 ? *e.Scaner2 : spare) : *e.Scaner;
    const TDeviceState state = TDeviceState::of(s);
    const unsigned char termChar = s.TermChar;
    const bool shared = s.SharedPort;
    TcsScaner* const second = s.Second;
    const TPortLists& lists = Second ? plScaner2 : plScaner;
    const std::string term = (Second ? edtTermChar2 : edtTermChar)->text();
    runTest(
        [&] {
            s.Second = nullptr;
            if (s.GetConnected()) s.SetConnected(false);
            if (s.DeviceUse) s.SetPresent(false);
            s.SharedPort = false;
            s.Params.Port = lists.Port->text();
            // "#" and a code (modulo 256), else the first character.
            const std::string t = Trim(term);
            s.TermChar = t.empty() ? 13
                         : t[0] == '#' ? static_cast<unsigned char>(StrToIntSafe(t.substr(1)) % 256)
                                       : static_cast<unsigned char>(t[0]);
            s.SetPresent(true);
            s.SetConnected(true);
            // A code scanned meanwhile shows that the port and the
            // terminator are right.
            const std::string code = s.GetConnected() ? s.WaitBarCode("Тест сканера") : std::string();
            s.SetConnected(false);
            s.SetPresent(false);
            if (!code.empty()) ShowInfo("Считан штрихкод: " + code);
        },
        [&] {
            s.TermChar = termChar;
            state.restore(s);
            s.SharedPort = shared;
            s.Second = second;
        });
}

void TfrmEquipment::btnScanerTestClick() { scanerTest(false); }
void TfrmEquipment::btnScaner_2TestClick() { scanerTest(true); }

void TfrmEquipment::btnDisplayTestClick() {
    if (!Equipment || !Equipment->Display) return;
    TcsDisplay& d = *Equipment->Display;
    const TDeviceState state = TDeviceState::of(d);
    const std::string init = d.InitString, first = d.FirstLineString, second = d.SecondLineString;
    runTest(
        [&] {
            if (d.DeviceUse) d.SetPresent(false);
            d.Params.Port = plDisplay.Port->text();
            d.InitString = DecodeCharCodes(edtInitString->text());
            d.FirstLineString = DecodeCharCodes(edtFirstLine->text());
            d.SecondLineString = DecodeCharCodes(edtSecondLine->text());
            d.SetPresent(true);
            d.SetConnected(true);
            d.Init();
            d.ShowLine("Тест устройства", 1);
            d.ShowLine("Дисплей FIRISH 2029", 2);
            d.SetConnected(false);
            d.SetPresent(false);
        },
        [&] {
            d.InitString = init;
            d.FirstLineString = first;
            d.SecondLineString = second;
            state.restore(d);
        });
}

void TfrmEquipment::terminalTest(const TPortLists& Lists, ComboBox& Model) {
    if (!Equipment || !Equipment->Terminal1) return;
    // Both pages try their settings on the first terminal's object.
    TcsTerminal& t = *Equipment->Terminal1;
    const TDeviceState state = TDeviceState::of(t);
    const int model = t.Model;
    std::vector<std::string> lines;
    bool read = false;
    runTest(
        [&] {
            if (t.DeviceUse) t.SetPresent(false);
            t.Params.Port = Lists.Port->text();
            t.Params.BaudRate = GeneralBaudRate(Lists.BaudRate->text());
            t.Model = Model.itemIndex();
            t.SetPresent(true);
            // The terminal tells its own failures as it connects and reads.
            t.SetConnected(true);
            if (t.GetConnected()) {
                t.ReadData(lines);
                t.LeaveMode();
                read = true;
            }
            t.SetConnected(false);
            t.SetPresent(false);
        },
        [&] {
            t.Model = model;
            state.restore(t);
        });
    if (read) ShowInfoMemoLines(lines, "Данные с терминала");
}

void TfrmEquipment::btnTerminal1TestClick() { terminalTest(plTerminal1, *cmbTerminalModel); }
void TfrmEquipment::btnTerminal2TestClick() { terminalTest(plTerminal2, *cmbTerminalModel2); }

void TfrmEquipment::btnScaleTestClick() {
    if (!Equipment || !Equipment->Scale) return;
    // The scale with its stored settings, not the page's.
    TcsScale& s = *Equipment->Scale;
    const TDeviceState state = TDeviceState::of(s);
    runTest(
        [&] {
            s.SetPresent(true);
            s.SetConnected(true);
            if (EquipmentScaleSettings) EquipmentScaleSettings(s);
            s.SetConnected(false);
            s.SetPresent(false);
        },
        [&] { state.restore(s); });
}

void TfrmEquipment::btnLabelPrinterClick() {
    if (Equipment && EquipmentLabelPrinterSearch) EquipmentLabelPrinterSearch(*Equipment);
}

std::function<void(TcsScale&)> EquipmentScaleSettings;
std::function<void(TcsEquipment&)> EquipmentLabelPrinterSearch;

void ShowSettingsForm(TcsEquipment& Equipment) {
    auto form = makeForm<TfrmEquipment>(nullptr, &Equipment);
    form->showModal();
}
