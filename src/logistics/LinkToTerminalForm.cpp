/*
 * Builds the terminal dialog and carries out its buttons. Lines read from a terminal or entered in
 * the memo editor gather in Buffer, which the caller takes after OK. SetTerminals fills the two
 * slots and the model list, and Chosen maps the list's item back to a slot, so both must keep the
 * same order. For reading and clearing, a device is connected, checked, used and disconnected,
 * with the disconnect repeated on the error path; the exchange terminal is called directly.
 */
#include "logistics/LinkToTerminalForm.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "equipment/csTerminal.h"
#include "platform/devices/DataTerminal.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "ui/base/FormKart.h"
#include "ui/base/InfoMemo.h"

#include <exception>

using namespace qx::ui;

std::string TLinkTerminal::Name() const {
    if (Device) return TcsTerminal::ModelName(Device->Model);
    return Exchange ? Exchange->Name() : std::string();
}

int TLinkTerminal::Model() const { return Device ? Device->Model : 0; }

int TerminalLineFieldCount(const std::string& Line) {
    // "4600;1,5" is split at ";" into 2 fields, the comma belonging to the second. "4600,3" has no
    // ";" and is split at ",", also into 2. An empty line counts as 1.
    const char separator =
        Line.find(',') != std::string::npos && Line.find(';') == std::string::npos ? ',' : ';';
    int n = 1;
    for (char c : Line)
        if (c == separator) ++n;
    return n;
}

TfrmLink::TfrmLink(Component* owner) : Form(owner) {
    setName("frmLink");
    setCaption("Работа с терминалом");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(420, 200);
    auto* lblModel = add<Label>("lblModel");
    lblModel->setCaption("Модель:");
    lblModel->setBounds(10, 14, 60, 16);
    cmbModel = add<ComboBox>("cmbModel");
    cmbModel->setStyle(ComboBox::Style::DropDownList);
    cmbModel->setBounds(72, 10, 336, 22);
    auto button = [this](const char* name, const char* caption, const char* hint, int left, int top, int width) {
        auto* b = add<Button>(name);
        b->setCaption(caption);
        b->setHint(hint);
        b->setBounds(left, top, width, 28);
        return b;
    };
    btnLoadData = button("btnLoadData", "  Загрузить данные", "Загрузить данные из терминала", 10, 44, 190);
    btnClear = button("btnClear", "   Очистить память", "Очистить память терминала ", 10, 78, 190);
    btnSetting = button("btnSetting", "Установки", "Настройка параметров терминала", 10, 112, 190);
    btnSave = button("btnSave", "Сохранить", "Сохранить данные в файле", 218, 44, 190);
    btnLoad = button("btnLoad", "Загрузить", "Загрузить данные из файла", 218, 78, 190);
    btnLoadData->OnClick = [this](Component*) { btnLoadDataClick(); };
    btnClear->OnClick = [this](Component*) { btnClearClick(); };
    btnSetting->OnClick = [this](Component*) { btnSettingClick(); };
    btnSave->OnClick = [this](Component*) { btnSaveClick(); };
    btnLoad->OnClick = [this](Component*) { btnLoadClick(); };
    BtnOk = add<TBtnOk>("BtnOk");
    BtnOk->setBounds(218, 146, 92, 26);
    BtnCancel = add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(316, 146, 92, 26);
    BtnCancel->setCancel(true);
    StatusBar = add<qx::ui::StatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->addPanel("Отключен", 80);
    StatusBar->addPanel("Записей: ", 70);
    // RefreshCount writes the number of lines here by the index 2, so the order of the panels
    // matters.
    StatusBar->addPanel("0", 60);
    StatusBar->addPanel("", 50);
    OnShow = [this](Component*) { FormShow(); };
    // Has to follow the creation of the controls, since it fills the model list and switches the
    // buttons. It also leaves a dialog that is given no terminals ready for hand-made lines.
    SetTerminals({}, {});
}

void TfrmLink::SetTerminals(TLinkTerminal First, TLinkTerminal Second) {
    // A second terminal alone takes the first slot: it is the one listed.
    if (!First) std::swap(First, Second);
    Terminal1 = First;
    Terminal2 = Second;
    // After the swap an empty first slot means that both are empty, so the first alone decides.
    anyTerminal_ = bool(Terminal1);
    std::vector<std::string> items;
    if (Terminal1) items.push_back(Terminal1.Name());
    if (Terminal2) items.push_back(Terminal2.Name());
    if (items.empty()) items.push_back("Терминал не описан");
    cmbModel->setItems(items);
    cmbModel->setItemIndex(0);
    cmbModel->setEnabled(anyTerminal_);
    enableActions(true);
}

// With one terminal or none the list has a single item, and selecting it gives the first slot,
// which may be empty; hence the handlers test the pointers.
TLinkTerminal& TfrmLink::Chosen() { return cmbModel->itemIndex() != 0 ? Terminal2 : Terminal1; }

void TfrmLink::enableActions(bool On) {
    // Without a terminal these three stay off whatever is asked, while OK follows On alone, so
    // that lines entered by hand can still be confirmed.
    for (Button* b : {btnLoadData, btnClear, btnSetting}) b->setEnabled(On && anyTerminal_);
    BtnOk->setEnabled(On);
}

void TfrmLink::RefreshCount() { StatusBar->setPanelText(2, std::to_string(Buffer.size())); }

void TfrmLink::FormShow() {
    if (btnLoadData->enabled()) setActiveControl(btnLoadData);
    else setActiveControl(btnLoad);
    RefreshCount();
}

namespace {

// The device is let go whatever happened in between.
void disconnect(TcsTerminal& T) {
    try {
        T.SetConnected(false);
    } catch (...) {
        LogSwallowedError("disconnecting the data terminal");
    }
}

} // namespace

void TfrmLink::btnLoadDataClick() {
    enableActions(false);
    // Emptied before the reading: lines loaded or typed earlier are gone even when the terminal
    // then fails.
    Buffer.clear();
    TLinkTerminal& t = Chosen();
    try {
        if (t.Device) {
            t.Device->SetConnected(true);
            // The state is asked back after connecting; when the connection is not up, the read is
            // skipped and the buffer stays empty.
            if (t.Device->GetConnected()) t.Device->ReadData(Buffer);
            disconnect(*t.Device);
        } else if (t.Exchange) {
            std::string error;
            if (!t.Exchange->ReadLines(Buffer, error))
                ShowError("Ошибка при чтении данных из терминала <" + t.Exchange->Name() + ">: " + error);
        }
    } catch (const std::exception& e) {
        if (t.Device) disconnect(*t.Device);
        ShowError(e.what());
    }
    enableActions(true);
    RefreshCount();
}

void TfrmLink::btnClearClick() {
    enableActions(false);
    TLinkTerminal& t = Chosen();
    // Only the terminal's memory is cleared. Buffer keeps its lines, so the count shown stays the
    // same.
    if (AskQuestion(caption(), "Произвести очистку памяти терминала?")) {
        try {
            if (t.Device) {
                t.Device->SetConnected(true);
                if (t.Device->GetConnected()) t.Device->ClearMemory();
                disconnect(*t.Device);
            } else if (t.Exchange) {
                t.Exchange->ClearMemory();
            }
        } catch (const std::exception& e) {
            if (t.Device) disconnect(*t.Device);
            ShowError(e.what());
        }
    }
    enableActions(true);
    RefreshCount();
}

void TfrmLink::btnSettingClick() {
    TLinkTerminal& t = Chosen();
    if (t.Device) {
        try {
            t.Device->ShowSettings();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        // Placed after the try block, so it runs both after a normal return and after a reported
        // error.
        disconnect(*t.Device);
    }
    RefreshCount();
}

void TfrmLink::btnSaveClick() {
    // The memo window's own tool bar writes the lines to a file.
    std::vector<std::string> lines = Buffer;
    // The window gets a copy, so whatever it does to the lines, Buffer keeps its own.
    ShowInfoMemoLines(lines, "Сохранение списка из буфера обмена");
    RefreshCount();
}

void TfrmLink::btnLoadClick() {
    if (Buffer.empty()) {
        EditInfoMemo(Buffer, "Загрузка списка в буфер обмена");
    } else if (AskQuestion("Внимание!", "В буфере имеется " + std::to_string(Buffer.size()) + " записей. Удалить?")) {
        // Reached only after a yes; a no leaves the buffer untouched. The old lines are dropped
        // before the editor opens, so it starts empty.
        Buffer.clear();
        EditInfoMemo(Buffer, "Загрузка списка из файла");
    }
    RefreshCount();
}
