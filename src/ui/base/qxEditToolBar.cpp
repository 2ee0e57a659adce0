#include "ui/base/qxEditToolBar.h"

namespace ui = qx::ui;

TqxEditToolBar::TqxEditToolBar(ui::Component* owner) : TcsEditToolBar(owner) {}

void TqxEditToolBar::SetShowScriptItems(bool Value) {
    btnVar->setVisible(Value);
    ToolButton3->setVisible(Value);
    miVar->setVisible(Value);
    // The function list is not offered yet (see the frame): it stays hidden.
    ShowScriptItems = Value;
}

void TqxEditToolBar::ApplyWordWrap() {
    btnWordWrap->setDown(WordWrap);
    TcsEditToolBar::ApplyWordWrap();
}
