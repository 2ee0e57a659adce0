#pragma once

// TSetOrderForm ("Порядок перехода фокуса"): a tool of the report designer
// that shows the focusable controls of the dialog page being designed in
// the page's order, which is the dialog's tab order, and moves them up and
// down by buttons or by dragging. Every move reorders the page's object
// list at once; Cancel puts the order back (the report still counts as
// modified once something moved).

#include <string>
#include <vector>

#include "platform/ui/Form.h"

namespace qx::ui {
class Button;
class Label;
class ListBox;
} // namespace qx::ui

namespace qx::report {
class TfrDesigner;
class TfrPage;
class TfrView;
} // namespace qx::report

class TSetOrderForm : public qx::ui::Form {
public:
    explicit TSetOrderForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TSetOrderForm"; }
    QX_ANCESTRY(TSetOrderForm, qx::ui::Form)

    qx::ui::Button* OKBitBtn = nullptr;
    qx::ui::Button* ExitBitBtn = nullptr;
    qx::ui::Label* HintLabel = nullptr;
    qx::ui::ListBox* OrderListBox = nullptr;
    qx::ui::Button* UpBitBtn = nullptr;
    qx::ui::Button* DownBitBtn = nullptr;

    // The tool's routine: a warning on a page that is no dialog page, else
    // the form over the designer's page.
    static void Execute(qx::report::TfrDesigner& designer);

    void UpBitBtnClick();
    void DownBitBtnClick();
    // The selected item moves to the place of the item at `target` (-1: the last).
    void MoveSelectedTo(int target);
    // Puts the page's objects back into the order they had when the form opened.
    void RestoreOrder();

    bool Modified = false;
    bool Moved = false;

private:
    void Show(qx::report::TfrPage& page, bool modified);
    qx::report::TfrView* objectNamed(const std::string& name) const;
    void moveItem(int from, int to);

    qx::report::TfrPage* page_ = nullptr;
    std::vector<qx::report::TfrView*> copy_;
};
