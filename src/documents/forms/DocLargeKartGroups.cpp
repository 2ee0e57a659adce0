// The goods-group buttons of the goods-selection card: one or two columns of
// large buttons beside the goods grid, each restricting the goods to one
// group of the catalogue.

#include "documents/forms/DocLargeKart.h"

#include "core/data/GenId.h"

#include "ui/base/uListButtons.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

void TfrmDocLargeKart::ShowGroupButtons() {
    if (!lbGroups) {
        // Made on first use: most kinds show no groups at all.
        lbGroups = pnlGridLabel->add<TcsListButtons>("lbGroups");
        lbGroups->setAlign(Align::Left);
        lbGroups->setBounds(0, 0, 160, pnlGridLabel->height());
        lbGroups->OnButtonClick = [this](Component* Sender) { GroupButtonClick(Sender); };
        lbGroups2 = pnlGridLabel->add<TcsListButtons>("lbGroups2");
        lbGroups2->setAlign(Align::Left);
        lbGroups2->setBounds(160, 0, 160, pnlGridLabel->height());
        lbGroups2->OnButtonClick = [this](Component* Sender) { GroupButtonClick(Sender); };
    }
    const int panel = DocMove.DocLargeKartGroupPanel;
    const bool shown = panel >= 1 && panel <= 3;
    lbGroups->SetListButtons(shown ? GroupButtons1 : std::vector<std::string>{});
    lbGroups2->SetListButtons(shown && panel != 1 ? GroupButtons2 : std::vector<std::string>{});
    // A column without groups (no allowed categories) is not shown.
    lbGroups->setVisible(shown && !GroupButtons1.empty());
    lbGroups2->setVisible(shown && panel != 1 && !GroupButtons2.empty());
    IdGroup = -1;
}

void TfrmDocLargeKart::GroupButtonClick(Component* Sender) {
    auto* pressed = dynamic_cast<TcsListButton*>(Sender);
    if (!pressed) return;
    // One group at a time over both columns.
    for (TcsListButtons* column : {lbGroups, lbGroups2})
        if (column && pressed->owner() != column) column->ReleaseAll();
    IdGroup = pressed->Down() ? pressed->tag() : -1;
    edtIncrementalSearch->setText("");
    SearchString.clear();
    SearchActive = false;
    if (GridDocRow && activeControl() == GridDocRow) setActiveControl(grdLAbel);
    InitQuery(true);
    RefreshFormCaption();
}
