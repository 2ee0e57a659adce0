#pragma once

// Two tiny buttons that post or cancel the edit of a dataset, shown only
// while the dataset is being edited (next to an edited field of a card).

#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"

#include <string>

class TPanelOkCancel;

class TOkCancelDataLink : public qx::db::DataLink {
public:
    explicit TOkCancelDataLink(TPanelOkCancel* Panel) : panel_(Panel) {}
    ~TOkCancelDataLink() override;
    void EditingChanged();
    void editingChanged() override { EditingChanged(); }
    void activeChanged() override { EditingChanged(); }
    // The panel is going away: the link forgets it and leaves the source.
    void Detach();

private:
    TPanelOkCancel* panel_;
};

class TPanelOkCancel : public qx::ui::Panel {
public:
    explicit TPanelOkCancel(qx::ui::Component* owner = nullptr);
    ~TPanelOkCancel() override;
    std::string className() const override { return "TPanelOkCancel"; }

    qx::db::DataSource* DataSource() const { return link_.dataSource(); }
    void SetDataSource(qx::db::DataSource* Source);

    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel = nullptr;

    // Both buttons visible only while the linked dataset edits or inserts.
    void UpdateButtons();
    void OkClick(qx::ui::Component* Sender);
    void CancelClick(qx::ui::Component* Sender);

protected:
    // The inner controls belong to the panel, so that two panels can stand on one form.
    qx::ui::Component* ownerForChildren() override { return this; }

private:
    bool editing() const;
    TOkCancelDataLink link_{this};
};
