/*
 * Builds a list dialog whose parameter controls, tool bar and list are filled in by a script. The
 * constructor makes the query and its data source first, because the navigator and the grid bind
 * to that source, then the panels from the top and bottom inwards, and last the marking component,
 * which needs both the grid and pnlInsert. Showing the form turns off record appending in the grid
 * and fills the key hints. The destructor takes the query off the data source before it frees the
 * components.
 */
#include "script/host/csFormAdvDbDialog.h"

#include "core/data/MainConnectionName.h"
#include "platform/value/Keys.h"
#include "script/host/ScriptDialogForm.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormLayout.h"
#include "ui/base/FormQuery.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/csInsertRecord.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"

using namespace qx::ui;

namespace {

// The caption starts as the component's own name, so a label shows that name until it is given
// another text. The width is fixed at 120: a label at x 8 ends at 128, just before the controls
// that start at 130.
Label* advLabel(Control* parent, const char* name, int x, int y) {
    auto* l = parent->add<Label>(name);
    l->setBounds(x, y, 120, 16);
    l->setCaption(name);
    return l;
}

} // namespace

TcsFormAdvDbDialog::TcsFormAdvDbDialog(Component* owner) : TFormKart(owner) {
    setName(UniqueFormName(owner, "csFormAdvDbDialog"));
    setCaption("");
    setClientSize(782, 580);
    setPosition(FormPosition::ScreenCenter);
    setKeyPreview(true);

    Query = make<TcsQueryComponent>("Query");
    Query->Query().SetDatabaseName(MainConnectionName);
    // DataSource is a plain member, while the query is a component of the form; the destructor has
    // to untie the two for that reason.
    DataSource.setDataSet(&Query->Query());
    ImageList = make<qx::ui::ImageList>("ImageList");
    popGrid = make<TSprPopup>("popGrid");
    miEditKol = popGrid->add("Редактировать количество", textToShortCut("Enter"));
    miEditKol->setName("miEditKol");

    // The panels in the order their alignment stacks them.
    pnlData = add<Panel>("pnlData");
    pnlData->setAlign(Align::Top);
    pnlData->setBounds(0, 0, 782, 32);
    pnlData->setCaption("");
    lblData1 = advLabel(pnlData, "lblData1", 8, 8);
    dtpData1 = pnlData->add<DateTimeEdit>("dtpData1");
    dtpData1->setBounds(130, 4, 120, 22);
    lblData2 = advLabel(pnlData, "lblData2", 270, 8);
    edtData1 = pnlData->add<Edit>("edtData1");
    edtData1->setBounds(392, 4, 200, 22);

    pnlTop = add<Panel>("pnlTop");
    pnlTop->setAlign(Align::Top);
    pnlTop->setBounds(0, 32, 782, 30);
    pnlTop->setCaption("");
    ToolBar = pnlTop->add<qx::ui::ToolBar>("ToolBar");
    ToolBar->setAlign(Align::Top);
    ToolBar->setBounds(1, 1, 780, 28);
    ToolBar->setButtonSize(40, 26);
    ToolBar->setImages(ImageList);
    for (int i = 0; i < 8; ++i) {
        const std::string name = "ToolButton" + std::to_string(i + 1);
        // The fifth place is a separator and takes no picture, so the buttons after it use an
        // index one lower: ToolButton4 has picture 3, ToolButton6 has picture 4 and ToolButton8
        // has picture 6. Seven pictures, 0 to 6, therefore serve the seven buttons.
        ToolButtons[size_t(i)] = i == 4 ? ToolBar->addSeparator(name) : ToolBar->addButton(name, "", i < 4 ? i : i - 1);
    }

    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setBounds(0, 530, 782, 30);
    pnlBottom->setCaption("");
    pnlButton = pnlBottom->add<Panel>("pnlButton");
    pnlButton->setAlign(Align::Right);
    pnlButton->setBounds(590, 1, 191, 28);
    pnlButton->setBevelOuter(Bevel::None);
    pnlButton->setCaption("");
    BtnOk = pnlButton->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(4, 1, 88, 26);
    BtnCancel = pnlButton->add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(98, 1, 88, 26);
    BtnCancel->setCancel(true);
    pnlInsert = pnlBottom->add<Panel>("pnlInsert");
    pnlInsert->setAlign(Align::Left);
    pnlInsert->setBounds(1, 1, 300, 28);
    pnlInsert->setBevelOuter(Bevel::Lowered);
    pnlInsert->setCaption("");

    csStatusBar = add<TcsStatusBar>("csStatusBar");
    csStatusBar->setAlign(Align::Bottom);
    csStatusBar->setBounds(0, 560, 782, 20);
    // The grid gets this same menu below, so the key hints in the bar and the menu over the list
    // come from one set of items.
    csStatusBar->SourcePopupMenu = popGrid;

    pnlGrid = add<Panel>("pnlGrid");
    pnlGrid->setAlign(Align::Bottom);
    pnlGrid->setBounds(0, 230, 782, 300);
    pnlGrid->setCaption("");
    DbNavigator = pnlGrid->add<TcsDbNavigator>("DbNavigator");
    DbNavigator->setAlign(Align::Top);
    DbNavigator->setBounds(1, 1, 780, 27);
    DbNavigator->SetVisibleButtons({dbnFirst, dbnPrior, dbnNext, dbnLast, dbnSeparate, dbnRefresh, dbnFilter,
                                    dbnFilterOff, dbnPrint, dbnPreview});
    DbNavigator->SetDataSource(&DataSource);
    BDBGrid = pnlGrid->add<TBDBGrid>("BDBGrid");
    BDBGrid->setAlign(Align::Client);
    BDBGrid->setBounds(1, 28, 780, 271);
    BDBGrid->setDataSource(&DataSource);
    BDBGrid->setPopupMenu(popGrid);
    BDBGrid->SetRunTimePropEditor(true);

    // Takes the height the other panels leave: 580 less 62 at the top (32 + 30) and 350 at the
    // bottom (300 + 30 + 20) is 168. A change to one of those heights changes the room for the
    // parameter controls.
    pnlCtrl = add<Panel>("pnlCtrl");
    pnlCtrl->setAlign(Align::Client);
    pnlCtrl->setBounds(0, 62, 782, 168);
    pnlCtrl->setCaption("");
    // Bevel1 and Bevel2 are siblings of the controls laid over them, not their parents. The
    // coordinates below count from pnlCtrl, so moving a frame does not move what stands in it.
    Bevel1 = pnlCtrl->add<Panel>("Bevel1");
    Bevel1->setBounds(4, 4, 420, 160);
    Bevel1->setCaption("");
    Bevel2 = pnlCtrl->add<Panel>("Bevel2");
    Bevel2->setBounds(428, 4, 350, 160);
    Bevel2->setCaption("");
    // Code panels with their labels on the left.
    Lblpc1 = advLabel(pnlCtrl, "Lblpc1", 10, 12);
    Lblpc2 = advLabel(pnlCtrl, "Lblpc2", 10, 40);
    Lblpc3 = advLabel(pnlCtrl, "Lblpc3", 10, 68);
    Lblpc21 = advLabel(pnlCtrl, "Lblpc21", 10, 96);
    Lblpc22 = advLabel(pnlCtrl, "Lblpc22", 10, 124);
    // Rows are 28 apart, with tops at 8, 36 and 64; each label sits 4 lower than its panel.
    // Lblpc21 and Lblpc22 continue the label column at 96 and 124 without a code panel beside
    // them.
    for (int i = 0; i < 3; ++i) {
        auto* p = pnlCtrl->add<TcsPanelCode>("csPanelCode" + std::to_string(i + 1));
        p->setBounds(130, 8 + 28 * i, 290, 24);
        p->setHint("   F2 - вызов справочника");
        p->setShowHint(true);
        p->SetFieldId("Id");
        p->CountSymbolInSearch = 8;
        csPanelCode[size_t(i)] = p;
    }
    // Number edits with their labels on the right.
    for (int i = 0; i < 4; ++i) {
        // Only the first three edits have a label, since lblEditNumber holds three. The temporary
        // string lives until the end of the statement, so its c_str() stays valid during the call.
        if (i < 3) lblEditNumber[size_t(i)] = advLabel(pnlCtrl, ("lblEditNumber" + std::to_string(i + 1)).c_str(), 436, 12 + 28 * i);
        // The first two components are named with a small first letter and the last two with a
        // capital one: edtNumber1, edtNumber2, EdtNumber3, EdtNumber4. The array index is one less
        // than the number in the name.
        auto* e = pnlCtrl->add<TEditNumber>((i < 2 ? "edtNumber" : "EdtNumber") + std::to_string(i + 1));
        e->setBounds(560, 8 + 28 * i, 110, 22);
        e->SetLetMinus(true);
        if (i < 3) {
            e->SetDecimalCount(2);
            e->SetMaxLength(11);
        } else {
            e->SetDecimalCount(0);
            e->SetMaxLength(5);
        }
        // The first two group the thousands with a space.
        e->DoSeparator = i < 2;
        e->Separator = i < 2 ? " " : "";
        EdtNumber[size_t(i)] = e;
    }
    for (int i = 0; i < 4; ++i) {
        auto* c = pnlCtrl->add<CheckBox>("chb" + std::to_string(i + 1));
        // Two columns by two rows: i % 2 picks the column and i / 2 the row, so chb4 (i = 3)
        // stands at x 606, y 142.
        c->setBounds(436 + 170 * (i % 2), 122 + 20 * (i / 2), 160, 18);
        c->setCaption("chb" + std::to_string(i + 1));
        chb[size_t(i)] = c;
    }

    csInsertRecord = make<TcsInsertRecord>("csInsertRecord");
    csInsertRecord->SetGrid(BDBGrid);
    csInsertRecord->InsertPanel = pnlInsert;

    FormLayout = make<TFormLayout>("FormLayout", true);
}

// Members are destroyed before the base class, so without freeComponents here the grid and the
// navigator would outlive the DataSource they point to. The data set is detached first because the
// query is among the components being freed.
TcsFormAdvDbDialog::~TcsFormAdvDbDialog() {
    DataSource.setDataSet(nullptr);
    freeComponents();
}

void TcsFormAdvDbDialog::doShow() {
    // The list is for choosing and marking: new records come from the
    // script's own buttons, never from Down on the last row or Insert.
    BDBGrid->SetcsRestrictAppendRecord(true);
    // Done at show time rather than in the constructor, so changes made to popGrid between
    // creating and showing the form are already in place.
    csStatusBar->ShowShortcuts();
    TFormKart::doShow();
}
