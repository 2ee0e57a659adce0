/*
 * Small helpers that work on the application's live objects: its open forms, the screen resolution
 * and the fonts. ScaleToScreen is the base of the size functions here, so fixed pixel amounts grow
 * with the resolution. GetCheckedRow builds its window in code, runs it modally and frees it
 * before it returns.
 */
#include "ui/base/WindowHelpers.h"

#include "platform/os/Version.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdControls.h"
#include "core/data/csDialog.h"
#include "ui/base/FormKart.h"
#include "ui/base/csTreeView.h"

#include <algorithm>
#include <string>

using namespace qx::ui;

Form* FindVisibleForm(std::string_view Name) {
    Form* found = nullptr;
    for (Form* f : app().forms())
        if (f->visible() && sameName(f->name(), Name)) found = f;
    return found;
}

Control* FindChildControl(const Control* Parent, std::string_view ClassName, std::string_view Name) {
    if (!Parent) return nullptr;
    for (Control* child : Parent->children()) {
        if (sameName(child->className(), ClassName) && sameName(child->name(), Name)) return child;
        if (!child->children().empty())
            if (Control* c = FindChildControl(child, ClassName, Name)) return c;
    }
    return nullptr;
}

int ScaleToScreen(int Pixels) {
    // Multiplying before dividing keeps the precision, and int64_t keeps the product from
    // overflowing: 10 pixels at 120 dots per inch give 1200 / 96 = 12.
    return int(int64_t(Pixels) * app().screen().pixelsPerInch / 96);
}

int TextWidthOfChars(const Font& F, int N) {
    if (N <= 0) return 0;
    Label probe;
    probe.setFont(F);
    // For N = 10 the probe text is MMMMMNNNNN.
    probe.setCaption(std::string(size_t(N / 2), 'M') + std::string(size_t(N / 2), 'N'));
    return probe.textWidth() + ScaleToScreen(10);
}

int TitleBarWidth(const Form& Window, std::string_view Title) {
    // Window managers draw titles in a plain (not condensed) bold face of
    // 9 points or more.
    Font bold = Window.font();
    bold.name = "DejaVu Sans";
    bold.size = std::max(bold.size, 9);
    bold.bold = true;
    // The fixed parts add up to 124 pixels and are scaled as one sum, so the fraction is cut off
    // once.
    return measureText(bold, Title).width + ScaleToScreen(24 + 3 * 28 + 16);
}

void GetExeVersion(uint16_t& Major, uint16_t& Minor, uint16_t& Release, uint16_t& Build) {
    const qx::os::VersionNumbers v = qx::os::programVersionNumbers();
    Major = uint16_t(v.major);
    Minor = uint16_t(v.minor);
    Release = uint16_t(v.patch);
    Build = 0;
}

void GetCheckedRow(const std::vector<std::string>* Items, const std::string& Caption, const std::string& Checked,
                   std::string& Result) {
    using namespace qx::ui;
    // Cleared before the checks, so each early return leaves it empty. Checked must not be the
    // same string as Result, or the ticks would be lost here.
    Result.clear();
    if (!Items) {
        ShowInfo("GetCheckedRow: Список S_Items не найден");
        return;
    }
    if (Items->empty()) {
        ShowInfo("GetCheckedRow: Список пуст");
        return;
    }
    auto* f = app().createForm<Form>("frmCheckedRow");
    f->setClientSize(350, 300);
    f->setPosition(FormPosition::ScreenCenter);
    f->setBorderStyle(BorderStyle::Dialog);
    f->setCaption(Caption);
    auto* tree = f->add<TcsTreeView>("TreeView");
    tree->setBounds(1, 1, f->width() - 8, f->height() - 65);
    for (size_t i = 0; i < Items->size(); ++i) tree->AddNode(0, int(i), (*Items)[i]);
    tree->CheckIdList(Checked);
    auto* ok = f->add<TBtnOk>("BtnOk");
    ok->setLeft(ScaleToScreen(130));
    ok->setTop(f->height() - ScaleToScreen(60));
    auto* cancel = f->add<TBtnCancel>("BtnCancel");
    cancel->setLeft(ScaleToScreen(220));
    cancel->setTop(f->height() - ScaleToScreen(60));
    f->setActiveControl(tree);
    // The ids have to be read before the form is deleted, since the tree belongs to it. Any other
    // way of closing leaves Result empty.
    if (f->showModal() == mr::Ok) Result = tree->GetCheckedIdList();
    delete f;
}
