/*
 * Builds a service window with two lists side by side, each with its own query and data source.
 * The navigator and the marking component work with the left list only; the right one shows serial
 * numbers. Both lists are set up by one helper from a table of columns. The width of the right
 * list is restored before the form shows and saved after it closes, and the destructor detaches
 * both sources before freeing the components.
 */
#include "script/host/csFormServiceDialog.h"

#include "core/data/MainConnectionName.h"
#include "script/host/ScriptDialogForm.h"
#include "ui/base/FormLayout.h"
#include "ui/base/FormQuery.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

// One column of a list; spin gives it a numeric editor. The pointers are kept as they are, so they
// must outlast the set-up call, as string literals do.
struct ServiceColumn {
    const char* caption;
    const char* field;
    bool spin;
};

// A read-only list keyed by ID whose rows take the colours and fonts of
// their RECORDCOLOR and RECORDFONT fields.
void setUpServiceGrid(TqxDBGrid& Grid, qx::db::DataSource& Source, std::initializer_list<ServiceColumn> Columns) {
    // Columns left from before are dropped, then the new ones are made in the order of the table,
    // which is the order on screen.
    Grid.ClearColumns();
    for (const ServiceColumn& c : Columns) {
        TcsColumn* col = Grid.CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.caption);
        if (c.spin) col->setEditorKind(EditorKind::Number);
    }
    // Read-only, with the service columns after the designed ones.
    Grid.InitSetting();
    // Both key settings name the same field, so the statement behind either list has to return an
    // ID column.
    Grid.FieldIDName = "ID";
    Grid.setKeyFieldName("ID");
    Grid.Highlight = true;
    Grid.setDataSource(&Source);
}

} // namespace

TcsFormServiceDialog::TcsFormServiceDialog(Component* owner) : Form(owner) {
    setName(UniqueFormName(owner, "csFormServiceDialog"));
    setCaption("");
    setClientSize(900, 560);
    setPosition(FormPosition::ScreenCenter);

    Query = make<TcsQueryComponent>("Query");
    Query->Query().SetDatabaseName(MainConnectionName);
    DataSource.setDataSet(&Query->Query());
    Query1 = make<TcsQueryComponent>("Query1");
    Query1->Query().SetDatabaseName(MainConnectionName);
    DataSource1.setDataSet(&Query1->Query());

    Bar = add<ToolBar>("dxBarManager1Bar1");
    Bar->setAlign(Align::Top);
    Bar->setBounds(0, 0, 900, 46);
    Bar->setCaption("Custom 1");
    Bar->setShowCaptions(true);
    Bar->setButtonSize(170, 44);
    const char* captions[] = {"График отгрузок", "Проставить дату продажи", "Проверить", "Сформировать документы", "Выход"};
    // Each caption serves as the hint too. At 170 wide the five buttons take 850 of the 900
    // pixels. Only the last, btn[4], gets a handler in this constructor.
    for (int i = 0; i < 5; ++i) {
        auto* b = Bar->add<TBarLargeButton>("btn" + std::to_string(i + 1));
        b->setCaption(captions[i]);
        b->setHint(captions[i]);
        b->setShowHint(true);
        btn[size_t(i)] = b;
    }
    btn[4]->OnClick = [this](Component*) { close(); };

    csDbNavigator = add<TcsDbNavigator>("csDbNavigator");
    csDbNavigator->setAlign(Align::Top);
    csDbNavigator->setBounds(0, 46, 900, 27);
    csDbNavigator->SetVisibleButtons({dbnFirst, dbnPrior, dbnNext, dbnLast, dbnSeparate, dbnRefresh, dbnPreview, dbnExit});
    csDbNavigator->SetDataSource(&DataSource);
    csDbNavigator->OnBtnExit = [this](Component*) { close(); };

    dxStatusBar1 = add<StatusBar>("dxStatusBar1");
    dxStatusBar1->setAlign(Align::Bottom);
    dxStatusBar1->setBounds(0, 540, 900, 20);
    pnlBottom = add<TcsPanel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setBounds(0, 510, 900, 30);
    pnlBottom->setCaption("");
    pnlInsert = pnlBottom->add<TcsPanel>("pnlInsert");
    pnlInsert->setAlign(Align::Left);
    pnlInsert->setBounds(0, 0, 300, 30);
    pnlInsert->setCaption("");

    // The serial numbers at the right first: the splitter resizes the
    // aligned control before it.
    grid1 = add<TqxDBGrid>("grid1");
    // The three controls fill the width exactly: the list takes 0 to 646, the splitter 646 to 650
    // and the serial numbers 650 to 900. Their height of 437 is 560 less the bars above (46 + 27)
    // and below (30 + 20).
    grid1->setAlign(Align::Right);
    grid1->setBounds(650, 73, 250, 437);
    setUpServiceGrid(*grid1, DataSource1, {{"Серийный номер", "SERTIFICAT", false}, {"Примечание", "Prim", false}});
    cxSplitter1 = add<Splitter>("cxSplitter1");
    cxSplitter1->setAlign(Align::Right);
    cxSplitter1->setBounds(646, 73, 4, 437);
    grid = add<TqxDBGrid>("grid");
    grid->setAlign(Align::Client);
    grid->setBounds(0, 73, 646, 437);
    setUpServiceGrid(*grid, DataSource,
              {{"Код товара", "CODE", false},
               {"Наименование товара", "FULLNAME", false},
               {"Количество", "Kol", false},
               {"Кол. на складе", "KOLAVAILABLE", true},
               {"Кол. на обмен", "KOLEXCHANGE", true},
               {"Кол. к списанию деньгами", "KOLREFUND", true},
               {"Кол. к возврату клиенту", "KOLRETURNCUST", true},
               {"Кол. отправлено в гарантийный ремонт", "KOLSENTWARRANTY", true},
               {"Дата последней продажи", "DateSale", false}});

    csInsertRecord = make<TqxInsertRecord>("csInsertRecord");
    // Here the grid is assigned as a plain field, so the request for the mark's picture is
    // connected by hand below.
    csInsertRecord->Grid = grid;
    csInsertRecord->InsertPanel = pnlInsert;
    // Only the row matters to the picture; the answer goes back through the Index reference. The
    // handler reads csInsertRecord at each call, so that component must exist whenever the grid
    // asks.
    grid->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const qx::db::Value&, int& Index) {
        Index = csInsertRecord->GetMarkIconIndex(Row);
    };

    FormLayout = make<TFormLayout>("FormLayout", true);
}

// Both sources are members and go before the base class does, so the grids and the navigator bound
// to them are freed here, after both queries are detached.
TcsFormServiceDialog::~TcsFormServiceDialog() {
    DataSource.setDataSet(nullptr);
    DataSource1.setDataSet(nullptr);
    freeComponents();
}

// Restored before the base class shows the form, so the list appears at its saved size at once.
// Only grid1 needs this: the left list is client aligned and takes what remains beside the
// splitter.
void TcsFormServiceDialog::doShow() {
    FormLayout->LoadControlBounds(grid1);
    Form::doShow();
}

// The base class handles the close first; the bounds are then saved whatever Action it leaves.
void TcsFormServiceDialog::doClose(CloseAction& Action) {
    Form::doClose(Action);
    FormLayout->SaveControlBounds(grid1);
}
