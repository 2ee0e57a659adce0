/*
 * Builds a modal list over a data set handed in by the caller and turns the user's pick into an
 * order Id. ChooseOrderForShipment constructs the form, then sets Shop and the data set, then
 * shows it, so work that needs either of them waits for FormShow. The data source dat ties the
 * grid, the refresh button and CurrentId to the same rows. A double click or the Return menu item
 * sets the modal result, and the Id is read once the window has closed.
 */
#include "documents/DocOutByInvoice.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/ModifySettingU.h"
#include "core/report/ReportPrint.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Shop.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/GridSettingStore.h"
#include "core/data/StrProc.h"
#include "ui/grids/qxDbGrid.h"

#include <memory>

using namespace qx::ui;

TfrmDocOutByInvoice::TfrmDocOutByInvoice(Component* owner) : Form(owner) {
    setName("frmDocOutByInvoice");
    setCaption("Отгрузка по заказу");
    setClientSize(520, 360);
    setPosition(FormPosition::ScreenCenter);

    DBNavigator11 = add<TShopNavigator>("DBNavigator11");
    DBNavigator11->setAlign(Align::Top);
    DBNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbSeparate1) | NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbExit1));
    DBNavigator11->SetDataSource(&dat);
    DBNavigator11->OnBtnExit = [this](Component*) { DBNavigator11BtnExit(); };
    DBNavigator11->OnBtnPrint = [this](Component*) { DBNavigator11BtnPrint(); };
    DBNavigator11->OnBtnRefresh = [this](Component*) { DBNavigator11BtnRefresh(); };

    // The menu has to exist before the status bar and FormCreate, since both are handed ppp.
    ppp = make<TSprPopup>("ppp");
    N1 = ppp->items().add("Выбрать документ", makeShortCut(vk::Return, shift::None), [this](Component*) { N1Click(); });
    N1->setName("N1");
    N2 = ppp->items().add("Сортировка", makeShortCut(vk::F3, shift::None), [this](Component*) { N2Click(); });
    N2->setName("N2");
    ppp->SetDBNavigator(DBNavigator11);

    StatusBar1 = add<TcsStatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->SourcePopupMenu = ppp;
    // Called last among the building steps: it uses ppp and DBNavigator11, so both must be made by
    // now.
    FormCreate();
    OnShow = [this](Component*) { FormShow(); };
}

// The data set belongs to the caller and outlives the form, while the afterOpen handler set in
// FormShow captures this. The handler is cleared so that a later reopening doesn't call into a
// destroyed form.
TfrmDocOutByInvoice::~TfrmDocOutByInvoice() {
    if (qx::db::DataSet* d = dat.dataSet()) d->afterOpen = nullptr;
    dat.setDataSet(nullptr);
}

void TfrmDocOutByInvoice::FormCreate() {
    grd = add<TqxDBGrid>("grd");
    grd->InitSetting();
    // The setting is read through MainShop because the form's own Shop is still null while the
    // constructor runs.
    if (MainShop && MainShop->csCommonSetting)
        grd->Highlight = MainShop->csCommonSetting->ReadBool("ИНТЕРФЕЙС", "UseRecordFont", false,
                                                             "Использовать <Шрифт для записи> в таблицах");
    grd->setAlign(Align::Client);
    grd->SetReadOnly(true);
    grd->FieldIDName = "Id";
    grd->setPopupMenu(ppp);
    grd->setTabOrder(0);
    grd->SetOnDblClick([this](Component*) { grdDblClick(); });
    DBNavigator11->Grid = grd;
}

void TfrmDocOutByInvoice::QueryReestrAfterOpen() {
    qx::db::DataSet* d = dat.dataSet();
    if (!d || !Shop) return;
    // A query that lacks one of these columns is accepted: only the fields found get the money
    // text.
    for (const char* name : {"Summa", "SummaInvoiceOut"})
        if (qx::db::Field* f = d->findField(name)) Shop->SetGetText(*f, &TShop::MoneyGetText);
}

void TfrmDocOutByInvoice::FormShow() {
    setHelpContext(*this, 30);
    // The program's grid font, where one is set.
    if (Shop && !Trim(Shop->GridFont).empty()) grd->SetGridFont(TextToFont(Shop->GridFont, true));
    if (qx::db::DataSet* d = dat.dataSet()) {
        // Called by hand for the query that is already open; the handler below covers each later
        // opening.
        QueryReestrAfterOpen();
        d->afterOpen = [this](qx::db::DataSet&) { QueryReestrAfterOpen(); };
    }
    // Cleared first, so that showing the form again doesn't add the same columns twice.
    grd->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    {
        // The first column is bound to no field; it is a narrow strip in front of the data.
        TcsColumn* marker = grd->CreateColumn();
        marker->setWidth(21);
        marker->setTitleAlignment(Alignment::Center);
    }
    for (Col c : {Col{"DateDoc", "Дата документа", 80}, Col{"DateInvoice", "Резерв до", 80},
                  Col{"NDoc", "Номер документа", 70}, Col{"Summa", "Сумма по документу", 80},
                  Col{"SummaInvoiceOut", "Отгружено ранее", 80}}) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
        col->setTitleAlignment(Alignment::Center);
        col->SetReadonly(true);
    }
    ppp->CheckItems();
    StatusBar1->ShowShortcuts();
    grd->setDataSource(&dat);
    setActiveControl(grd);
}

// Gives 0 for a missing or closed data set, an empty list, and an absent or null Id, so callers
// need just one test, above 0.
int TfrmDocOutByInvoice::CurrentId() const {
    qx::db::DataSet* d = const_cast<qx::db::DataSource&>(dat).dataSet();
    if (!d || !d->active() || d->isEmpty()) return 0;
    const qx::db::Field* f = d->findField("Id");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

void TfrmDocOutByInvoice::grdDblClick() {
    if (CurrentId() > 0) setModalResult(mr::Ok);
}

void TfrmDocOutByInvoice::N2Click() { grd->ShowSortMenu(); }

void TfrmDocOutByInvoice::DBNavigator11BtnExit() { close(); }

void TfrmDocOutByInvoice::DBNavigator11BtnPrint() {
    std::unique_ptr<qx::report::TfrReport> report = MakeGridReport(*grd, caption(), "");
    // An installed hook takes the report over completely: it is neither prepared nor printed here.
    if (TShopNavigator::PrintReportHook) {
        TShopNavigator::PrintReportHook(*report);
        return;
    }
    if (!report->PrepareReport()) return;
    qx::report::PrintSettings settings;
    // The orientation of page 0 is applied to the whole print job.
    settings.Landscape = report->Page(0).Landscape;
    qx::report::PrintReport(report->Prepared, settings);
}

void TfrmDocOutByInvoice::DBNavigator11BtnRefresh() {
    if (qx::db::DataSet* d = dat.dataSet()) RefreshDataSet(*d);
}

int ChooseOrderForShipment(TShop& Shop, qx::db::DataSet& Orders) {
    auto form = std::make_unique<TfrmDocOutByInvoice>();
    form->created();
    form->Shop = &Shop;
    form->dat.setDataSet(&Orders);
    // CurrentId is read while the form still lives and its data source is still attached. OK on a
    // row with Id 57 gives 57; leaving by the exit button gives -1.
    const int id = form->showModal() == mr::Ok ? form->CurrentId() : -1;
    return id > 0 ? id : -1;
}
