#include "ui/base/InfoMemo.h"

#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "ui/base/WindowHelpers.h"

#include <algorithm>

#include <fstream>

namespace ui = qx::ui;

namespace {

void replaceTabs(std::vector<std::string>& lines) {
    for (std::string& line : lines)
        for (size_t p; (p = line.find('\t')) != std::string::npos;) line.replace(p, 1, "  ");
}

// The window belongs to the application while it is shown and is freed
// when the call ends, also when showing it raises.
class InfoMemoWindow {
public:
    InfoMemoWindow() : form_(ui::app().createForm<TfrmInfoMemo>()) {}
    ~InfoMemoWindow() {
        if (TfrmInfoMemo* f = form_.get()) f->free();
    }
    TfrmInfoMemo* operator->() const { return form_.get(); }

private:
    ui::Watch<TfrmInfoMemo> form_;
};

} // namespace

TfrmInfoMemo::TfrmInfoMemo(ui::Component* owner) : TFormKart(owner) {
    setCaption("Внимание!");
    setBounds(0, 0, 640, 420);
    setPosition(ui::FormPosition::ScreenCenter);

    Panel5 = add<ui::Panel>("Panel5");
    Panel5->setHeight(41);
    Panel5->setAlign(ui::Align::Bottom);
    Panel5->setBevelOuter(ui::Bevel::None);
    Panel3 = Panel5->add<ui::Panel>("Panel3");
    Panel3->setWidth(190);
    Panel3->setAlign(ui::Align::Right);
    Panel3->setBevelOuter(ui::Bevel::None);
    BtnOk1 = Panel3->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(8, 8, 85, 25);
    BtnCancel1 = Panel3->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(98, 8, 85, 25);
    BtnCancel1->setVisible(false);

    dxStatusBar2 = add<ui::StatusBar>("dxStatusBar2");
    dxStatusBar2->addPanel({}, 80);

    Memo = add<ui::Memo>("Memo");
    Memo->setAlign(ui::Align::Client);
    Memo->setWordWrap(false);
    Memo->setTabStop(true);
    auto caret = [this](ui::Component*) { UpdateCaretPosition(); };
    Memo->OnClick = caret;
    Memo->OnDblClick = caret;
    Memo->OnKeyUp = [this](ui::Component*, ui::KeyCode&, ui::ShiftState) { UpdateCaretPosition(); };

    ToolBar = add<TqxEditToolBar>("ToolBar");
    ToolBar->setAlign(ui::Align::Top);
    ToolBar->Memo = Memo;
    Memo->setPopupMenu(ToolBar->Menu);
    ToolBar->SetShowScriptItems(false);

    OkButton = BtnOk1;
    SetEditing(false);
    SetShowHintBar(false);
    setActiveControl(BtnOk1);
}

void TfrmInfoMemo::SetEditing(bool editing) {
    Memo->setReadOnly(!editing);
    if (ToolBar) ToolBar->SetReadOnly(!editing);
    Memo->setColor(editing ? ui::color::Window : ui::color::BtnFace);
    BtnCancel1->setVisible(editing);
}

void TfrmInfoMemo::UpdateCaretPosition() {
    dxStatusBar2->setPanelText(0, std::to_string(Memo->caretX()) + ":" + std::to_string(Memo->caretY()));
}

void TfrmInfoMemo::activate() {
    TFormKart::activate();
    UpdateCaretPosition();
}

void TfrmInfoMemo::keyDown(ui::KeyCode& key, ui::ShiftState shift) {
    if (key == ui::vk::Tab && ui::shift::keys(shift) == ui::shift::Ctrl) {
        // Ctrl+Tab goes round: memo, OK, Cancel (when shown), memo. Plain
        // Tab stays free for the memo.
        ui::Control* next = Memo;
        if (activeControl() == Memo) next = BtnOk1;
        else if (activeControl() == BtnOk1 && BtnCancel1->visible()) next = BtnCancel1;
        if (next->canFocus()) next->setFocus();
        key = 0;
        return;
    }
    // Esc closes the window as its Cancel would, also while it only shows
    // its lines and has no Cancel button to press: edited lines stay unsaved.
    if (key == ui::vk::Escape && ui::shift::keys(shift) == ui::shift::None) {
        setModalResult(ui::mr::Cancel);
        key = 0;
        return;
    }
    TFormKart::keyDown(key, shift);
}

int ShowInfoMemoLines(std::vector<std::string>& Lines, const std::string& Caption) {
    if (ui::app().mode() == ui::InteractionMode::Unattended) {
        // Nobody reads the window: its text goes to the run's protocol.
        std::string text = Caption.empty() ? std::string() : Caption + ":\n";
        for (const auto& line : Lines) text += BoxTextWithLineFeeds(line) + "\n";
        if (!text.empty()) text.pop_back();
        ui::app().writeProtocol(text);
    }
    InfoMemoWindow w;
    w->setCaption(Caption);
    // A long title (a protocol names its file) widens the window, as far as
    // the screen lets it.
    const int titleWidth = TitleBarWidth(*w.operator->(), Caption);
    if (titleWidth > w->width()) w->setWidth(std::min(titleWidth, ui::app().screen().width));
    if (Lines.size() < 500) replaceTabs(Lines);
    w->Memo->setLines(Lines);
    if (w->Memo->lineCount() < 4) w->setHeight(200 * ui::app().screen().pixelsPerInch / 96);
    w->BtnOk1->setDefault(true);
    return w->showModal();
}

int ShowInfoMemoFile(const std::string& FileName, const std::string& Caption) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) {
        ShowInfo("Файл \"" + FileName + "\"");
        return ui::mr::None;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return ShowInfoMemoLines(lines, Caption);
}

int EditInfoMemo(std::vector<std::string>& Lines, const std::string& Caption) {
    InfoMemoWindow w;
    w->setCaption(Caption);
    w->SetEditing(true);
    replaceTabs(Lines);
    w->Memo->setLines(Lines);
    int result = w->showModal();
    if (result == ui::mr::Ok) Lines = w->Memo->lines();
    return result;
}

void InstallInfoMemoWindow() {
    // The program-wide routine has replaced the tabs in the caller's list
    // already; the window shows the lines as they are.
    SetInfoMemoPresenter([](const std::vector<std::string>& lines, const std::string& caption) {
        std::vector<std::string> shown = lines;
        return ShowInfoMemoLines(shown, caption);
    });
}
