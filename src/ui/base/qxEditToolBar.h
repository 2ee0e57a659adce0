#pragma once

// The editor tool bar on the plain memo editor: the same buttons and menu,
// no search, the word-wrap button stays down while wrapping, and the
// script-only commands can be hidden (the information memo window does).

#include "ui/base/csEditToolBar.h"

class TqxEditToolBar : public TcsEditToolBar {
public:
    explicit TqxEditToolBar(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TqxEditToolBar"; }
    QX_ANCESTRY(TqxEditToolBar, TcsEditToolBar)

    void SetShowScriptItems(bool Value);

protected:
    bool Search(bool) override { return false; }
    bool ReplaceText() override { return false; }
    void ApplyWordWrap() override;
};
