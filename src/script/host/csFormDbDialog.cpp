/*
 * Builds a list dialog around one query: the data source feeds both the navigator and the grid,
 * and the marking component watches the grid and uses pnlInsert. The query has a connection but no
 * statement at this point; the script supplies that and opens it. Key presses in the grid pass
 * through BDBGridKeyDown, which hands them on only once a key field is set.
 */
#include "script/host/csFormDbDialog.h"

#include "core/data/MainConnectionName.h"
#include "script/host/ScriptDialogForm.h"
#include "ui/base/FormLayout.h"
#include "ui/base/FormQuery.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/csInsertRecord.h"

using namespace qx::ui;

TcsFormDbDialog::TcsFormDbDialog(Component* owner) : TcsForm(owner) {
    setName(UniqueFormName(owner, "csFormDbDialog"));
    setCaption("");
    setClientSize(572, 346);
    setPosition(FormPosition::ScreenCenter);

    Query = make<TcsQueryComponent>("Query");
    Query->Query().SetDatabaseName(MainConnectionName);
    DataSource.setDataSet(&Query->Query());

    pnlTop = add<Panel>("pnlTop");
    pnlTop->setAlign(Align::Top);
    pnlTop->setBounds(0, 0, 572, 27);
    pnlTop->setBevelOuter(Bevel::None);
    pnlTop->setCaption("");
    csDbNavigator = pnlTop->add<TcsDbNavigator>("csDbNavigator");
    csDbNavigator->setAlign(Align::Left);
    csDbNavigator->setBounds(0, 0, 220, 27);
    csDbNavigator->SetVisibleButtons({dbnFirst, dbnPrior, dbnNext, dbnLast, dbnSeparate, dbnRefresh, dbnPreview, dbnExit});
    csDbNavigator->SetDataSource(&DataSource);
    // The navigator's exit button closes the form directly and sets no modal result here.
    csDbNavigator->OnBtnExit = [this](Component*) { close(); };

    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setBounds(0, 316, 572, 30);
    pnlBottom->setCaption("");
    pnlButton = pnlBottom->add<Panel>("pnlButton");
    pnlButton->setAlign(Align::Right);
    // The two inner panels share the bar inside a margin of 1 on each side: 1 + 285 + 285 + 1 =
    // 572.
    pnlButton->setBounds(286, 1, 285, 28);
    pnlButton->setBevelOuter(Bevel::None);
    pnlButton->setCaption("");
    BtnOk = pnlButton->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(100, 1, 88, 26);
    BtnCancel = pnlButton->add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(192, 1, 88, 26);
    BtnCancel->setCancel(true);
    pnlInsert = pnlBottom->add<Panel>("pnlInsert");
    pnlInsert->setAlign(Align::Left);
    pnlInsert->setBounds(1, 1, 285, 28);
    pnlInsert->setBevelOuter(Bevel::None);
    pnlInsert->setCaption("");

    BDBGrid = add<TBDBGrid>("BDBGrid");
    BDBGrid->setAlign(Align::Client);
    BDBGrid->setBounds(0, 27, 572, 289);
    BDBGrid->setRowSelect(true);
    BDBGrid->setShowTitles(true);
    BDBGrid->setShowIndicator(true);
    BDBGrid->SetTitleBtn(tbDownUp);
    BDBGrid->LongCaption = true;
    BDBGrid->SetMultiCaption(true);
    BDBGrid->ShowCellHint = true;
    BDBGrid->setCellHints(true);
    BDBGrid->setDataSource(&DataSource);
    // Key is passed on by reference, so a change the marking component makes to it reaches the
    // grid.
    BDBGrid->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { BDBGridKeyDown(Key, Shift); };

    // Binding the grid gives the marking component the grid's picture request.
    csInsertRecord = make<TcsInsertRecord>("csInsertRecord");
    csInsertRecord->SetGrid(BDBGrid);
    csInsertRecord->InsertPanel = pnlInsert;

    FormLayout = make<TFormLayout>("FormLayout");
}

TcsFormDbDialog::~TcsFormDbDialog() {
    // The controls bound to the source go before it.
    DataSource.setDataSet(nullptr);
    // Called here and not left to the base class, whose destructor runs only after the DataSource
    // member is gone.
    freeComponents();
}

void TcsFormDbDialog::doCreate() {
    SetShowHintBar(true);
    TcsForm::doCreate();
}

// FieldId is checked at each key press because the script sets it after construction. While it is
// empty the key is left untouched and nothing is marked.
void TcsFormDbDialog::BDBGridKeyDown(KeyCode& Key, ShiftState Shift) {
    if (!csInsertRecord->FieldId().empty()) csInsertRecord->GridKeyDown(Key, Shift);
}
