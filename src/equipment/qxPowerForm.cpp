/*
 * Shows the window of a relay controller: it connects, switches channels, sets the LED state and
 * edits the device's parameters. The pages stay hidden until btnOpenClick has read the channels;
 * from then on a timer polls the controller once a second for the control or state page, whichever
 * is in front. Actions of the person go the other way: the handlers fill pwr_ and then call its
 * writing methods. Saving the parameters ends the connection, and the person has to open it again
 * with the new line settings.
 */
#include "equipment/qxPowerForm.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csScaner.h"
#include "platform/devices/PowerRelay.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/value/Keys.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/WindowHelpers.h"

using namespace qx::ui;

namespace {

constexpr Color kChannelOn = 0xC0DCC0;  // light green: red 192, green 220, blue 192
constexpr int kCellSize = 40;

std::vector<std::string> baudTexts() {
    std::vector<std::string> t;
    // The order of kBaudRates must be kept, because the position in the list, not its text,
    // selects the rate on opening and is stored as BaudIndex.
    for (int b : qx::devices::pwr::kBaudRates) t.push_back(std::to_string(b));
    return t;
}

// The position in this list is what goes to Open as the parity and into ParityIndex, so reordering
// the names would change the meaning of stored settings.
const std::vector<std::string> kParities{"NONE", "MARK", "SPACE", "EVEN", "ODD"};

// A list with nothing chosen counts as its first entry, which keeps a negative index out of the
// unsigned casts below. An empty list gives 0 too, so a caller that indexes the items must check
// their number.
int indexOf(const ComboBox& c) { return std::max(0, c.itemIndex()); }

} // namespace

TqxPowerForm::TqxPowerForm(Component* owner) : Form(owner), pwr_(SharedPwr()) {
    setCaption("Контроллер управления силовыми нагрузками (освещением)");
    setBorderStyle(BorderStyle::Dialog);
    // As wide as its long title needs.
    setClientSize(std::max(460, TitleBarWidth(*this, caption())), 430);

    Panel* bar = add<Panel>("pnlConnection");
    bar->setAlign(Align::Top);
    bar->setBounds(0, 0, width(), 40);
    bar->setCaption("");
    cbPort = bar->add<ComboBox>("cbPort");
    cbPort->setBounds(8, 10, 110, 21);
    cbPort->setStyle(ComboBox::Style::DropDownList);
    std::vector<std::string> ports;
    for (const qx::devices::SerialPortInfo& p : qx::devices::ListSerialPorts()) ports.push_back(p.name);
    cbPort->setItems(ports);
    if (!ports.empty()) cbPort->setItemIndex(0);
    cbBaud = bar->add<ComboBox>("cbBaud");
    cbBaud->setBounds(124, 10, 90, 21);
    cbBaud->setStyle(ComboBox::Style::DropDownList);
    cbBaud->setItems(baudTexts());
    cbBaud->setItemIndex(7);  // 38400
    cbParity = bar->add<ComboBox>("cbParity");
    cbParity->setBounds(220, 10, 80, 21);
    cbParity->setStyle(ComboBox::Style::DropDownList);
    cbParity->setItems(kParities);
    cbParity->setItemIndex(0);
    btnOpen = bar->add<Button>("btnOpen");
    btnOpen->setCaption("Открыть");
    btnOpen->setBounds(308, 8, 100, 25);
    btnOpen->OnClick = [this](Component*) { btnOpenClick(); };

    pcMain = add<PageControl>("pcMain");
    pcMain->setAlign(Align::Client);
    tsControl = pcMain->addPage("tsControl", "Управление");
    sgControl = tsControl->add<Panel>("sgControl");
    sgControl->setAlign(Align::Client);
    sgControl->setCaption("");
    sgControl->setBevelOuter(Bevel::None);
    pmControl = make<PopupMenu>("pmControl");
    itemOn = pmControl->add("Включить", 0, [this](Component*) { SwitchSelected(true); });
    itemOff = pmControl->add("Выключить", 0, [this](Component*) { SwitchSelected(false); });
    sgControl->setPopupMenu(pmControl);

    tsState = pcMain->addPage("tsState", "Текущее состояние");
    for (size_t i = 0; i < cbLed.size(); ++i) {
        cbLed[i] = tsState->add<CheckBox>("cbLed" + std::to_string(i));
        cbLed[i]->setCaption("LED " + std::to_string(i));
        cbLed[i]->setBounds(16, 12 + static_cast<int>(i) * 24, 150, 21);
        cbLed[i]->OnClick = [this](Component*) { LedClick(); };
    }
    cbStateLoadlMode = tsState->add<CheckBox>("cbStateLoadlMode");
    cbStateLoadlMode->setCaption("Режим локального управления");
    cbStateLoadlMode->setBounds(16, 188, 300, 21);
    cbStateLoadlMode->OnClick = [this](Component*) { LedClick(); };

    tsParams = pcMain->addPage("tsParams", "Параметры устройства");
    cbBaudRate = tsParams->add<ComboBox>("cbBaudRate");
    cbBaudRate->setBounds(16, 12, 100, 21);
    cbBaudRate->setStyle(ComboBox::Style::DropDownList);
    cbBaudRate->setItems(baudTexts());
    cbBaudRate->setItemIndex(7);
    cbParity2 = tsParams->add<ComboBox>("cbParity2");
    cbParity2->setBounds(124, 12, 90, 21);
    cbParity2->setStyle(ComboBox::Style::DropDownList);
    cbParity2->setItems(kParities);
    cbParity2->setItemIndex(0);
    auto box = [this](const char* name, const char* caption, int top) {
        CheckBox* b = tsParams->add<CheckBox>(name);
        b->setCaption(caption);
        b->setBounds(16, top, 380, 21);
        return b;
    };
    cbLocalMode = box("cbLocalMode", "Разрешить локальное управление", 44);
    cbClick = box("cbClick", "Подача звукового сигнала при нажатии клавиши", 68);
    cbPersist = box("cbPersist", "При включении востонавливать последнее сост. каналов ", 92);
    cbSoftMode = box("cbSoftMode", "\"Мягкое\" управление нагрузками", 116);
    Label* softLabel = tsParams->add<Label>("lblSoftTime");
    softLabel->setCaption("Время включения одной нагрузки(ms, 0-255)");
    softLabel->setBounds(16, 146, 280, 17);
    edSoftTime = tsParams->add<Edit>("edSoftTime");
    edSoftTime->setBounds(300, 144, 80, 21);
    edSoftTime->setText("50");
    Label* codeLabel = tsParams->add<Label>("lblCode");
    codeLabel->setCaption("Код доступа(8 символов, 1..8)");
    codeLabel->setBounds(16, 176, 280, 17);
    edCode = tsParams->add<Edit>("edCode");
    edCode->setBounds(300, 174, 80, 21);
    // No code is preset: the person types the controller's own.
    edCode->setText("");
    btnReadParam = tsParams->add<Button>("btnReadParam");
    btnReadParam->setCaption("Считать");
    btnReadParam->setBounds(16, 210, 100, 25);
    btnReadParam->OnClick = [this](Component*) { btnReadParamClick(); };
    btnSetParam = tsParams->add<Button>("btnSetParam");
    btnSetParam->setCaption("Установить");
    btnSetParam->setBounds(124, 210, 100, 25);
    btnSetParam->OnClick = [this](Component*) { btnSetParamClick(); };

    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->setSimplePanel(true);
    StatusBar1->setSimpleText("Статус: Offline");
    tmrScanState = make<Timer>("tmrScanState");
    tmrScanState->setInterval(1000);
    // The polling starts only after btnOpenClick has reached the controller; before that there is
    // nothing to read.
    tmrScanState->setEnabled(false);
    tmrScanState->OnTimer = [this](Component*) { tmrScanStateTimer(); };

    showPages(false);
    // The form frees itself on closing, so no pointer to it may be used after that.
    OnClose = [](Component*, CloseAction& action) { action = CloseAction::Free; };
}

TqxPowerForm::~TqxPowerForm() = default;

// One page can answer for all three, because showPages switches their tabs together.
bool TqxPowerForm::PagesShown() const { return tsControl->tabVisible(); }

void TqxPowerForm::showPages(bool Show) {
    for (TabSheet* page : {tsControl, tsState, tsParams}) page->setTabVisible(Show);
    pcMain->setVisible(Show);
}

void TqxPowerForm::setStatus(bool Online) { StatusBar1->setSimpleText(Online ? "Статус: OnLine" : "Статус: OffLine"); }

// Replaces the cells with Rows rows of eight, numbered through from 0. Channel 10 stands in row 1,
// column 2, at left 4 + 2 * 44 = 92 and top 4 + 1 * 44 = 48.
void TqxPowerForm::buildGrid(int Rows) {
    for (Panel* c : Cells) c->free();
    Cells.clear();
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < 8; ++c) {
            const int channel = r * 8 + c;
            Panel* cell = sgControl->add<Panel>("cell" + std::to_string(channel));
            cell->setBounds(4 + c * (kCellSize + 4), 4 + r * (kCellSize + 4), kCellSize, kCellSize);
            cell->setCaption(std::to_string(channel));
            cell->setBevelOuter(Bevel::None);
            cell->setPopupMenu(pmControl);
            // The right button keeps the block for the popup.
            cell->OnMouseDown = [this, channel](Component*, MouseButton button, ShiftState shift, int, int) {
                if (button == MouseButton::Left) SelectCell(channel, (shift & shift::Shift) != 0);
            };
            // The cell is made the current one first, since sgControlDblClick toggles current_ and
            // knows nothing of the cell that was hit.
            cell->OnDblClick = [this, channel](Component*) {
                SelectCell(channel, false);
                sgControlDblClick();
            };
            Cells.push_back(cell);
        }
    // The selection goes back to channel 0, as the old numbers may lie beyond a smaller new grid.
    anchor_ = current_ = 0;
}

// The highlight of a selected cell covers the colour of a switched-on channel, so the bevel
// carries the state as well: raised is on, lowered is off.
void TqxPowerForm::RepaintGrid() {
    const std::vector<int> selected = SelectedChannels();
    for (size_t k = 0; k < Cells.size(); ++k) {
        const bool isSelected = std::find(selected.begin(), selected.end(), static_cast<int>(k)) != selected.end();
        Cells[k]->setColor(isSelected ? color::Highlight : pwr_->Channel(static_cast<int>(k)) ? kChannelOn : color::Window);
        Cells[k]->setBevelOuter(pwr_->Channel(static_cast<int>(k)) ? Bevel::Raised : Bevel::Lowered);
    }
}

void TqxPowerForm::btnOpenClick() {
    // With no serial ports in the list the index 0 is not below the size, and the name becomes
    // empty instead of being read past the end.
    const std::string port = indexOf(*cbPort) < static_cast<int>(cbPort->items().size())
                                 ? cbPort->items()[static_cast<size_t>(indexOf(*cbPort))]
                                 : std::string();
    pwr_->Open(port, qx::devices::pwr::kBaudRates[static_cast<size_t>(std::min(indexOf(*cbBaud), 9))], indexOf(*cbParity));
    // Reading the channels is the test that the controller answers. If it fails, polling stops and
    // the grid and the pages stay as they were.
    if (!pwr_->ReadChannels()) {
        tmrScanState->setEnabled(false);
        return;
    }
    const int count = pwr_->ChannelCount();
    if (count == 0) {
        ShowError("PWR8 v2 модули в устройстве не обнаружены !");
        // With no modules found the pages are still shown, but disabled and with an empty grid. A
        // later opening that finds some enables them again.
        pcMain->setEnabled(false);
    } else {
        pcMain->setEnabled(true);
    }
    // The count is taken in whole rows of eight: 16 channels give 2 rows. The grid has to exist
    // before RepaintGrid colours it.
    buildGrid(count / 8);
    showPages(true);
    tmrScanState->setEnabled(true);
    RepaintGrid();
}

// With Extend the anchor stays where it was, and the block spans from there to the new cell;
// otherwise it shrinks to that cell. A channel outside the grid changes nothing.
void TqxPowerForm::SelectCell(int Channel, bool Extend) {
    if (Channel < 0 || Channel >= static_cast<int>(Cells.size())) return;
    current_ = Channel;
    if (!Extend) anchor_ = Channel;
    RepaintGrid();
}

// The block is the rectangle with anchor_ and current_ at opposite corners. Anchor 10 (row 1,
// column 2) and current 17 (row 2, column 1) give rows 1 to 2 and columns 1 to 2: channels 9, 10,
// 17 and 18. The columns need their own minimum and maximum, as the lower channel number may stand
// further right.
std::vector<int> TqxPowerForm::SelectedChannels() const {
    const int r1 = std::min(anchor_, current_) / 8, r2 = std::max(anchor_, current_) / 8;
    const int c1 = std::min(anchor_ % 8, current_ % 8), c2 = std::max(anchor_ % 8, current_ % 8);
    std::vector<int> out;
    // Without this test an empty grid would yield channel 0, because both corners are then 0.
    if (Cells.empty()) return out;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) out.push_back(r * 8 + c);
    return out;
}

void TqxPowerForm::sgControlDblClick() {
    if (Cells.empty()) return;
    pwr_->ClearTables();
    // The new value is the opposite of the state pwr_ holds for the channel. Nothing is repainted
    // here; the colour follows with a later repaint, such as the one after the timer's next
    // reading.
    pwr_->MarkChannel(current_, !pwr_->Channel(current_));
    if (!pwr_->ApplyChannels()) ShowError("Неудалось установить значение канала!");
}

void TqxPowerForm::SwitchSelected(bool On) {
    pwr_->ClearTables();
    // The whole block is marked first and then applied in one call, so one message covers a
    // failure of any of its channels.
    for (int k : SelectedChannels()) pwr_->MarkChannel(k, On);
    if (!pwr_->ApplyChannels()) ShowError("Неудалось установить значение канала(-ов)!");
}

void TqxPowerForm::LedClick() {
    // The flag is set while the timer fills the boxes. A click event raised by that must not write
    // the state just read back to the controller.
    if (updating_) return;
    // A click on one box sends all of them. LED i is bit i, so LEDs 0 and 3 give 1 + 8 = 9, and
    // the local mode goes separately in StateFlags.
    uint8_t leds = 0;
    for (size_t i = 0; i < cbLed.size(); ++i)
        if (cbLed[i]->checked()) leds |= static_cast<uint8_t>(1 << i);
    pwr_->LedMask = leds;
    pwr_->StateFlags = cbStateLoadlMode->checked() ? 1 : 0;
    if (!pwr_->WriteState()) ShowError("Неудалось изменить текущее состояние !");
}

void TqxPowerForm::btnReadParamClick() {
    // Both readings must succeed before a field is touched, so a failure leaves the page as the
    // person had it.
    if (!(pwr_->ReadInterface() && pwr_->ReadConfig())) {
        ShowError("Неудалось вычитать параметры");
        return;
    }
    cbBaudRate->setItemIndex(pwr_->BaudIndex);
    cbParity2->setItemIndex(pwr_->ParityIndex);
    // These bits must match the ones btnSetParamClick puts together: 1 click sound, 2 local
    // control, 4 soft switching, 8 restoring the channels.
    cbClick->setChecked(pwr_->ConfigFlags & 1);
    cbLocalMode->setChecked(pwr_->ConfigFlags & 2);
    cbSoftMode->setChecked(pwr_->ConfigFlags & 4);
    cbPersist->setChecked(pwr_->ConfigFlags & 8);
    edSoftTime->setText(std::to_string(pwr_->SoftInterval));
    std::string code;
    // The code is held as numbers, not characters, and a zero ends it: 1, 2, 3, 0 is shown as
    // "123".
    for (uint8_t digit : pwr_->Code) {
        if (digit == 0) break;
        code += static_cast<char>('0' + digit);
    }
    edCode->setText(code);
}

void TqxPowerForm::btnSetParamClick() {
    const std::string code = edCode->text();
    // The limit keeps the copying loop below to eight digits; a shorter code is accepted, and so
    // is an empty one.
    if (code.size() > 8) {
        ShowError("Ошибка в строке кода доступа!");
        return;
    }
    pwr_->BaudIndex = static_cast<uint8_t>(indexOf(*cbBaudRate));
    pwr_->ParityIndex = static_cast<uint8_t>(indexOf(*cbParity2));
    pwr_->ConfigFlags = static_cast<uint8_t>((cbClick->checked() ? 1 : 0) | (cbLocalMode->checked() ? 2 : 0) |
                                             (cbSoftMode->checked() ? 4 : 0) | (cbPersist->checked() ? 8 : 0));
    pwr_->SoftInterval = static_cast<uint8_t>(StrToIntSafe(Trim(edSoftTime->text())));
    // The zeros mark the end of a short code. Without them the tail of a longer earlier code would
    // remain: "12" over 1, 2, 3, 4 would still read as 1234.
    pwr_->Code.fill(0);
    for (size_t i = 0; i < code.size(); ++i) pwr_->Code[i] = static_cast<uint8_t>(code[i] - '0');
    // The order matters: the writes stand between BeginSetup and EndSetup, and each step runs only
    // if the one before it succeeded. On a failure the pages and the connection are left as they
    // are.
    if (!(pwr_->BeginSetup() && pwr_->WriteInterface() && pwr_->WriteConfig() && pwr_->EndSetup())) {
        ShowError("Неудалось обновить параметры");
        return;
    }
    // The controller now speaks the new line: the next opening uses it.
    tmrScanState->setEnabled(false);
    showPages(false);
    // The timer has been stopped before this, otherwise its next tick would poll a closed line.
    pwr_->Close();
    // The connection lists take over the new settings, so pressing the open button again is enough
    // to reconnect.
    cbBaud->setItemIndex(pwr_->BaudIndex);
    cbParity->setItemIndex(pwr_->ParityIndex);
}

// Only the page in front is read. The parameters page has no branch, so values being typed there
// are not overwritten and the status text stays.
void TqxPowerForm::tmrScanStateTimer() {
    if (pcMain->activePage() == tsControl) {
        const bool ok = pwr_->ReadChannels();
        // After a failed reading the cells keep their last colours and only the status changes.
        // The timer runs on, so the display recovers once the controller answers again.
        if (ok) RepaintGrid();
        setStatus(ok);
    } else if (pcMain->activePage() == tsState) {
        const bool ok = pwr_->ReadState();
        if (ok) {
            // The flag spans the filling of all the boxes, which keeps LedClick from sending a
            // half-updated set.
            updating_ = true;
            for (size_t i = 0; i < cbLed.size(); ++i) cbLed[i]->setChecked((pwr_->LedMask >> i) & 1);
            cbStateLoadlMode->setChecked(pwr_->StateFlags & 1);
            updating_ = false;
        }
        setStatus(ok);
    }
}

void ShowPowerForm() {
    auto* form = qx::ui::app().createForm<TqxPowerForm>();
    form->show();
}

// The leading :: is needed: without it the name would find this method itself, which would call
// itself without end.
void TcsEquipment::ShowPowerForm() { ::ShowPowerForm(); }
