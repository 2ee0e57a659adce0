/*
 * Extends the inherited tool bar so that script commands show or hide as buttons and menu entries
 * together, and the word-wrap button mirrors WordWrap.
 */
#include "ui/base/qxEditToolBar.h"

namespace ui = qx::ui;

TqxEditToolBar::TqxEditToolBar(ui::Component* owner) : TcsEditToolBar(owner) {}

void TqxEditToolBar::SetShowScriptItems(bool Value) {
    btnVar->setVisible(Value);
    btnFunction->setVisible(Value);
    ToolButton3->setVisible(Value);
    miVar->setVisible(Value);
    miFunction->setVisible(Value);
    ShowScriptItems = Value;
}

void TqxEditToolBar::ApplyWordWrap() {
    btnWordWrap->setDown(WordWrap);
    TcsEditToolBar::ApplyWordWrap();
}
