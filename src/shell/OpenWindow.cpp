#include "shell/OpenWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"

#include <algorithm>

namespace ui = qx::ui;

TfrmOpenWindow::TfrmOpenWindow(ui::Component* owner) : ui::Form(owner) {
    setCaption("Список открытых окон");
    setHelpContext(*this, 15);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(420, 300);
    lst = add<ui::ListBox>("lst");
    lst->setAlign(ui::Align::Client);
    lst->OnDblClick = [this](ui::Component*) { setModalResult(ui::mr::Ok); };
}

void TfrmOpenWindow::doShow() {
    ui::Form::doShow();
    if (lst->canFocus()) setActiveControl(lst);
}

bool TfrmOpenWindow::dialogKey(ui::KeyCode key, ui::ShiftState shift) {
    if (key == ui::vk::Return) {
        setModalResult(ui::mr::Ok);
        return true;
    }
    if (key == ui::vk::Escape && ui::shift::keys(shift) == ui::shift::None) {
        setModalResult(ui::mr::Cancel);
        return true;
    }
    return ui::Form::dialogKey(key, shift);
}

std::vector<std::pair<std::string, ui::Form*>> OpenWindowLines(ui::Form* MainWindow) {
    std::vector<std::pair<std::string, ui::Form*>> lines;
    for (ui::Form* f : ui::app().forms()) {
        if (!f->visible() || f->caption().empty()) continue;
        lines.emplace_back(f == MainWindow ? " " + f->caption() : f->caption(), f);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return lines;
}
