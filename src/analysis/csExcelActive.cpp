// The workbook control made active on its form: its own place and
// alignment kept aside, the form's other controls on a tool bar at the
// bottom in the order of their places, the menu "Файл", and everything put
// back when it goes inactive.

#include "analysis/csExcel.h"

#include "core/data/csDialog.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/Menus.h"

#include <algorithm>

using namespace qx::ui;

namespace {

// Four characters, padded with "0" in front; a longer text keeps its last
// four (the place itself is kept beside the key).
std::string padded(int v) {
    std::string t = std::to_string(v);
    if (t.size() < 4) t.insert(0, 4 - t.size(), '0');
    return t.substr(t.size() - 4);
}

} // namespace

// Padding makes text order agree with number order for places from 0 to 9999: unpadded, "100"
// would sort before "20". Left comes first, so LayoutKey(12, 340) gives "0012;0340;", which sorts
// before "0020;0005;".
std::string TcsExcel::LayoutKey(int Left, int Top) { return padded(Left) + ";" + padded(Top) + ";"; }

void TcsExcel::makeBars() {
    // The bars and the menu are made at the first activation and reused after that.
    if (coolBar_) return;
    coolBar_ = make<Panel>("CoolBar");
    coolBar_->setVisible(false);
    toolBar_ = coolBar_->make<qx::ui::ToolBar>("ToolBar");
    toolBar_->setParent(coolBar_);
    toolBar_->setAlign(Align::Client);
    fileMenu_ = make<MainMenu>("FileMenu");
    MenuItem* file = fileMenu_->add("Файл");
    file->add("Создать", 0, [this](Component*) { NewClick(); });
    file->add("Открыть", 0, [this](Component*) { OpenClick(); });
    file->addSeparator();
    file->add("Сохранить как...", 0, [this](Component*) { SaveAsClick(); });
    file->addSeparator();
    file->add("Печать...", 0, [this](Component*) { PrintClick(); });
    file->addSeparator();
}

void TcsExcel::SetActive(bool On) {
    // A repeated call must stop here: a second activation would save the run-time alignment and
    // bounds over the ones to be put back.
    if (On == active_) return;
    if (On) activate();
    else deactivate();
}

void TcsExcel::activate() {
    Control* owner = parent();
    Form* form = dynamic_cast<Form*>(owner);
    makeBars();
    if (owner && showCoolBar_) {
        coolBar_->setParent(owner);
        coolBar_->setVisible(true);
        if (form) form->setMenu(fileMenu_);
        savedLayout_.clear();
        // These places are all recorded before any of the controls moves, and the loop runs over a
        // copy of the child list. The bar itself and workbook controls stay out of the layout, so
        // they do not end up on the tool bar.
        for (Control* c : std::vector<Control*>(owner->children()))
            if (c != coolBar_ && !dynamic_cast<TcsExcel*>(c)) savedLayout_.push_back({LayoutKey(c->left(), c->top()), c, c->left(), c->top()});
        std::stable_sort(savedLayout_.begin(), savedLayout_.end(),
                         [](const SavedPlace& a, const SavedPlace& b) { return a.key < b.key; });
        for (const SavedPlace& p : savedLayout_) p.control->setParent(toolBar_);
        layoutSaved_ = true;
    }
    coolBar_->setAlign(Align::Bottom);
    coolBar_->setHeight(std::max(coolBar_->height(), 30));
    // Saved before RunTimeAlign goes on, since aligning can change the bounds.
    savedBounds_ = bounds();
    savedAlign_ = align();
    setAlign(RunTimeAlign);
    if (owner && owner->visible()) {
        if (form) {
            form->setFormStyle(StayOnTop ? FormStyle::StayOnTop : FormStyle::Normal);
            form->OnShow = [this](Component*) { FormShow(); };
        }
        Activate();
    }
    active_ = true;
}

void TcsExcel::deactivate() {
    Control* owner = parent();
    if (auto* form = dynamic_cast<Form*>(owner)) {
        // The handler holds this control, so it comes off together with the activation.
        form->OnShow = {};
        if (StayOnTop) form->setFormStyle(FormStyle::Normal);
        // A menu put on the form by other code in the meantime is left alone.
        if (form->menu() == fileMenu_) form->setMenu(nullptr);
    }
    // Set only when activate moved the controls; otherwise there is no saved layout to put back
    // and the bar's parent stays as it is.
    if (layoutSaved_) {
        for (const SavedPlace& p : savedLayout_) {
            // The parent goes first because left and top count from the parent's corner.
            if (owner) p.control->setParent(owner);
            p.control->setLeft(p.left);
            p.control->setTop(p.top);
        }
        if (coolBar_) {
            coolBar_->setVisible(false);
            coolBar_->setParent(nullptr);
        }
        savedLayout_.clear();
        layoutSaved_ = false;
    }
    // Alignment before bounds: under RunTimeAlign the layout could override the restored
    // rectangle.
    setAlign(savedAlign_);
    setBounds(savedBounds_.left, savedBounds_.top, savedBounds_.width, savedBounds_.height);
    active_ = false;
}

void TcsExcel::NewClick() {
    if (OpenNew()) Activate();
}

void TcsExcel::OpenClick() {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.title = "Открыть";
    r.filter = "Книги Excel (*.xls;*.xlsx)|*.xls;*.xlsx|Все файлы|*.*";
    r.mustExist = true;
    // A cancelled dialog or an empty name leaves the open book as it was.
    if (!runFileDialog(r) || r.fileName.empty()) return;
    if (OpenFile(r.fileName)) Activate();
}

void TcsExcel::SaveAsClick() {
    if (!Book()) return;
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Сохранить как";
    r.filter = "Книга Excel 97-2003 (*.xls)|*.xls|Книга Excel (*.xlsx)|*.xlsx";
    r.defaultExt = "xls";
    // The dialog starts from the present file name.
    r.fileName = FileName();
    if (!runFileDialog(r) || r.fileName.empty()) return;
    if (SaveToNewFile(r.fileName)) Activate();
}

void TcsExcel::PrintClick() {
    if (!Book()) return;
    Activate();
    printGrid(*Grid(), Book()->name());
}
