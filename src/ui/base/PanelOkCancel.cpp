#include "ui/base/PanelOkCancel.h"

#include "platform/db/DataSet.h"

using namespace qx::ui;

TOkCancelDataLink::~TOkCancelDataLink() { Detach(); }

void TOkCancelDataLink::EditingChanged() {
    if (panel_) panel_->UpdateButtons();
}

void TOkCancelDataLink::Detach() {
    panel_ = nullptr;
    setDataSource(nullptr);
}

TPanelOkCancel::TPanelOkCancel(Component* owner) : Panel(owner) {
    setBounds(left(), top(), 40, 18);
    setBevelOuter(Bevel::None);
    setCaption("");
    BtnOk = add<Button>("BtnOk");
    BtnOk->setBounds(0, 0, 19, 17);
    BtnOk->setGlyph("Ok");
    BtnOk->setTabStop(false);
    BtnCancel = add<Button>("BtnCancel");
    BtnCancel->setBounds(20, 0, 19, 17);
    BtnCancel->setGlyph("Cancel");
    BtnCancel->setTabStop(false);
    BtnOk->OnClick = [this](Component* s) { OkClick(s); };
    BtnCancel->OnClick = [this](Component* s) { CancelClick(s); };
    UpdateButtons();
}

TPanelOkCancel::~TPanelOkCancel() {
    link_.Detach();
    freeComponents();
}

void TPanelOkCancel::SetDataSource(qx::db::DataSource* Source) {
    link_.setDataSource(Source);
    UpdateButtons();
}

bool TPanelOkCancel::editing() const {
    if (!link_.active()) return false;
    auto s = link_.dataSet()->state();
    return s == qx::db::DataSetState::Edit || s == qx::db::DataSetState::Insert;
}

void TPanelOkCancel::UpdateButtons() {
    if (!BtnOk || !BtnCancel) return;
    bool on = editing();
    BtnOk->setVisible(on);
    BtnCancel->setVisible(on);
}

void TPanelOkCancel::OkClick(Component*) {
    if (editing()) link_.dataSet()->post();
}

void TPanelOkCancel::CancelClick(Component*) {
    if (editing()) link_.dataSet()->cancel();
}
