/*
 * Shows the dialog in which a user sets up the closing of a period, and starts the closing or its
 * test from it. Execute reads the settings and opens the window, FormShow copies the shared
 * Entries into the controls, and both the OK and the test button end in BtnOkClick, which checks
 * the input and has TakeEntries write it back. The buttons differ in the IsCheckOnly flag, which
 * they set on the closing object before that call. Only when the window ends with mr::Ok does
 * Execute go on to take over the settings and run.
 */
#include "closing/ShopSeasonClosingKart.h"

#include "closing/ShopSeasonClosing.h"
#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "ui/base/WindowHelpers.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"

#include <algorithm>
#include <chrono>

using namespace qx::ui;

namespace {

int px(int Pixels) { return ScaleToScreen(Pixels); }

// Cuts the time of day by rounding down to a whole day, so 5 March 17:30 becomes 5 March. An empty
// control gives a default TDateTime, which the callers recognise with isEmptyDate.
TDateTime dateOf(const DateTimeEdit* E) {
    const auto v = E->value();
    return v ? TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*v)) : TDateTime();
}

// The counterpart of dateOf: an empty date clears the control instead of showing some day, so "no
// date" survives the way into the window and back.
void setDate(DateTimeEdit* E, TDateTime D) {
    if (D.isEmptyDate()) E->setValue(std::nullopt);
    else E->setValue(std::chrono::time_point_cast<std::chrono::seconds>(D.datePart().days()));
}

Label* label(Control* Parent, const char* Caption, int Left, int Top, int Width = 536) {
    auto* l = Parent->add<Label>("");
    l->setCaption(Caption);
    l->setBounds(px(Left), px(Top), px(Width), px(18));
    return l;
}

// The name of the grid's current row (empty without one).
std::string currentName(TcsListIdGrid* Grid) {
    // The name comes from the row the grid's query stands on. A closed query, one at its end or a
    // table without a Name column gives an empty string rather than an error.
    TcsQuery& q = Grid->Query();
    if (!q.active() || q.eof()) return {};
    const qx::db::Field* f = q.findField("Name");
    return f ? Trim(f->asString()) : std::string();
}

} // namespace

// The closing is kept as a reference and written to by the handlers, so it must outlive the
// window.
TfrmShopSeasonClosingKart::TfrmShopSeasonClosingKart(Component* owner, TShopSeasonClosing& Closing)
    : TFormKart(owner), closing_(Closing) {
    setName("frmShopSeasonClosingKart");
    setCaption("Закрытие периода");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(px(560), px(620));

    auto* bar = add<Panel>("pnlButtons");
    bar->setAlign(Align::Bottom);
    bar->setHeight(px(74));
    bar->setBevelOuter(Bevel::None);
    btnTest = bar->add<Button>("btnTest");
    btnTest->setCaption("Проверка возможности закрытия");
    btnTest->setBounds(px(8), px(6), px(220), px(28));
    btnTest->OnClick = [this](Component*) { btnTestClick(); };
    chbIsNotTestSaldo = bar->add<CheckBox>("chbIsNotTestSaldo");
    chbIsNotTestSaldo->setCaption("При тестировании пропустить проверку остатков ТМЦ");
    chbIsNotTestSaldo->setBounds(px(236), px(10), px(318), px(20));
    BtnOk = bar->add<TBtnOk>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(px(380), px(40), px(84), px(28));
    // The checks of OK decide whether the window closes.
    BtnOk->setModalResult(mr::None);
    // The button that closes the window decides the kind of run, also
    // after a test that the checks of OK kept open.
    BtnOk->OnClick = [this](Component*) {
        closing_.IsCheckOnly = false;
        BtnOkClick();
    };
    BtnCancel = bar->add<TBtnCancel>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setBounds(px(470), px(40), px(84), px(28));
    BtnCancel->setCancel(true);

    pgMain = add<PageControl>("pgMain");
    pgMain->setAlign(Align::Client);
    tsDate = pgMain->addPage("tsDate", "Дата");
    tsDocs = pgMain->addPage("tsDocs", "Настройки для документов");
    tsSettings = pgMain->addPage("tsSettings", "Настройки");
    pgBatch = pgMain->addPage("pgBatch", "Партионный учет");

    label(tsDate, "Дата начала нового периода", 12, 16, 200);
    dtpNewDate = tsDate->add<DateTimeEdit>("dtpNewDate");
    dtpNewDate->setBounds(px(220), px(12), px(120), px(22));
    // OnChange only carries the date over to the cost period; correcting the date waits for
    // OnExit, since a correction on each change would overwrite a date while it is being typed.
    dtpNewDate->OnChange = [this](Component*) { newDateChange(); };
    dtpNewDate->OnExit = [this](Component*) { keepMinimum(); };

    label(tsDocs, "Объект учета <Остаток на начало периода>", 8, 6);
    pnlIDTYPEOPERREST = tsDocs->add<TcsPanelCode>("pnlIDTYPEOPERREST");
    pnlIDTYPEOPERREST->TableName = "Type_oper";
    pnlIDTYPEOPERREST->SetFieldCode("Code");
    pnlIDTYPEOPERREST->SetFieldName("Name");
    // Only accounting objects with Has_Row=0 are offered here, the opposite of the batch grid on
    // the last page, which lists those with Has_row=1.
    pnlIDTYPEOPERREST->SetFilterText("Status>=0 and Has_Row=0");
    pnlIDTYPEOPERREST->DefaultOrder = "Code";
    pnlIDTYPEOPERREST->SetCodeLength(10);
    pnlIDTYPEOPERREST->setHint("Объекты учета  F2 - вызов справочника");
    pnlIDTYPEOPERREST->setBounds(px(8), px(24), px(536), px(24));
    int top = 54;
    // Adds a caption with its field 18 below it and moves top on by 44, so the order of the calls
    // is the order on the page. Four calls take top from 54 to 230, which puts the two grids below
    // at 234 and 354.
    auto edit = [&](const char* Name, const char* Caption, const char* Hint) {
        label(tsDocs, Caption, 8, top);
        auto* e = tsDocs->add<Edit>(Name);
        e->setBounds(px(8), px(top + 18), px(536), px(22));
        if (Hint) e->setHint(Hint);
        top += 44;
        return e;
    };
    edtSUMFIELDSBYKONTRAGENT2 = edit("edtSUMFIELDSBYKONTRAGENT2", "Поля для суммирования по сальдо покупателей",
                                     "Поля из таблицы MAIN (через запятую)");
    edtSUMFIELDSBYKONTRAGENT1 = edit("edtSUMFIELDSBYKONTRAGENT1", "Поля для суммирования по сальдо поставщиков",
                                     "Поля из таблицы MAIN (через запятую)");
    edtFieldListByKontragent1 = edit("edtFieldListByKontragent1",
                                     "Поля, значения которых нужно сохранить по документам поставщиков", nullptr);
    edtFieldListByKontragent2 = edit("edtFieldListByKontragent2",
                                     "Поля, значения которых нужно сохранить по документам покупателей", nullptr);
    auto grid = [&](Control* Parent, const char* Name, const char* Caption, const char* Table, const char* Filter,
                    int Left, int Top, int Width, int Height) {
        // The grid's column title is its caption.
        auto* g = Parent->add<TcsListIdGrid>(Name);
        g->TableName = Table;
        g->FilterText = Filter;
        g->Caption = Caption;
        g->FieldName = "Name";
        // Compared as string_view because comparing two char pointers would compare addresses, not
        // text. Accounting objects show a code and are sorted by it; the other tables are sorted
        // by name.
        if (std::string_view(Table) == "Type_oper") {
            g->FieldCode = "Code";
            g->DefaultOrder = "Code";
        } else {
            g->DefaultOrder = "Name";
        }
        g->setBounds(px(Left), px(Top), px(Width), px(Height));
        return g;
    };
    grdLISTIDMOVESREST = grid(tsDocs, "grdLISTIDMOVESREST", "Виды движения <Остаток на начало периода>", "Moves",
                              "Status>=0", 8, top + 4, 536, 112);
    grdLISTIDMOVESSeb0 = grid(tsDocs, "grdLISTIDMOVESSeb0", "Виды движения <Бухгалтерские справки по себестоимости>",
                              "Moves", "Status>=0", 8, top + 124, 536, 112);

    chbLETSTATUS0DOCINARC = tsSettings->add<CheckBox>("chbLETSTATUS0DOCINARC");
    chbLETSTATUS0DOCINARC->setCaption("Разрешено закрывать период при наличии документов черновиков");
    chbLETSTATUS0DOCINARC->setBounds(px(8), px(10), px(536), px(20));
    chbDOWRITEDOCSTOARCHVE = tsSettings->add<CheckBox>("chbDOWRITEDOCSTOARCHVE");
    chbDOWRITEDOCSTOARCHVE->setCaption("Записывать документы в архив");
    chbDOWRITEDOCSTOARCHVE->setBounds(px(8), px(34), px(536), px(20));
    chbSAVECALCSUM0 = tsSettings->add<CheckBox>("chbSAVECALCSUM0");
    chbSAVECALCSUM0->setCaption("Сохранять таблицу расчета себестоимости (ФИФО)");
    chbSAVECALCSUM0->setBounds(px(8), px(58), px(536), px(20));
    chbSAVECALCSUM0->OnClick = [this](Component*) { saveCalcSum0Click(); };
    lblSebPeriod = label(tsSettings, "за период", 28, 84, 70);
    dtpSeb1 = tsSettings->add<DateTimeEdit>("dtpSeb1");
    dtpSeb1->setBounds(px(100), px(82), px(120), px(22));
    // The start of the cost period cannot be edited: it follows the new period start through
    // newDateChange and saveCalcSum0Click. Only the end date is the user's, and only that one is
    // read back in TakeEntries.
    dtpSeb1->setEnabled(false);
    dtpSeb2 = tsSettings->add<DateTimeEdit>("dtpSeb2");
    dtpSeb2->setBounds(px(228), px(82), px(120), px(22));
    label(tsSettings, "Список дополнительных полей для расчета остатков по себестоимости", 8, 112, 536);
    memAdditionFieldsInSeb = tsSettings->add<Memo>("memAdditionFieldsInSeb");
    memAdditionFieldsInSeb->setBounds(px(8), px(132), px(536), px(320));

    grdListTypeOperBatch = grid(pgBatch, "grdListTypeOperBatch",
                                "Объекты учета ТМЦ, по которым рассчитывается остаток по партиям", "Type_oper",
                                "Status>=0 and Has_row=1", 8, 8, 536, 430);

    // The batch page is for the stock by batch and section only.
    const TShopKartByBatch& batches = closing_.Shop().Service<TShopKartByBatch>();
    // Hiding the page does not take its grid out of use: FormShow still fills it and TakeEntries
    // still reads its list.
    pgBatch->setTabVisible(batches.UseKartByBatch && batches.KartByBatchScheme == 1);

    OnShow = [this](Component*) { FormShow(); };
}

// An empty field counts as the current period start, so callers need not handle a missing date. A
// date that is too early is returned as typed; raising it is the work of keepMinimum.
TDateTime TfrmShopSeasonClosingKart::NewDate() const {
    const TDateTime d = dateOf(dtpNewDate);
    return d.isEmptyDate() ? closing_.Shop().MinDate.datePart() : d;
}

void TfrmShopSeasonClosingKart::FormShow() {
    const TSeasonClosingEntries& e = closing_.Entries;
    pnlIDTYPEOPERREST->SetIdValue(e.IdTypeOperRest);
    edtSUMFIELDSBYKONTRAGENT1->setText(e.SumFieldsByKontragent1);
    edtSUMFIELDSBYKONTRAGENT2->setText(e.SumFieldsByKontragent2);
    edtFieldListByKontragent1->setText(e.FieldListByKontragent1);
    edtFieldListByKontragent2->setText(e.FieldListByKontragent2);
    memAdditionFieldsInSeb->setText(e.AdditionSebFields);
    grdLISTIDMOVESREST->SetListId(e.ListIdMovesRest);
    grdLISTIDMOVESSeb0->SetListId(e.ListIdMovesSeb);
    grdListTypeOperBatch->SetListId(e.ListTypeOperBatch);
    chbLETSTATUS0DOCINARC->setChecked(e.LetStatus0DocInArc);
    chbDOWRITEDOCSTOARCHVE->setChecked(e.DoWriteDocsToArchve);
    chbSAVECALCSUM0->setChecked(e.SaveCalcSum0);
    setDate(dtpSeb2, e.DateEndCalcSum0);
    // Called directly so that the period fields match the check box just loaded, without relying
    // on setChecked to raise a click.
    saveCalcSum0Click();
    pgMain->setActivePage(tsDate);
    // The proposal is the current period start, not the NewDate left in the entries by an earlier
    // run.
    setDate(dtpNewDate, closing_.Shop().MinDate);
    setActiveControl(dtpNewDate);
}

void TfrmShopSeasonClosingKart::newDateChange() { setDate(dtpSeb1, NewDate()); }

void TfrmShopSeasonClosingKart::keepMinimum() {
    // The new start is never before the current one (checked once the date
    // is typed whole).
    const TDateTime min = closing_.Shop().MinDate.datePart();
    // An empty or earlier date is replaced by the minimum; the minimum itself is allowed. With a
    // current start of 1 January, 15 December before it becomes 1 January.
    const TDateTime d = dateOf(dtpNewDate);
    if (d.isEmptyDate() || d < min) setDate(dtpNewDate, min);
}

// Switching the option off only hides the dates. The end date keeps its value and is still stored
// by TakeEntries.
void TfrmShopSeasonClosingKart::saveCalcSum0Click() {
    const bool on = chbSAVECALCSUM0->checked();
    lblSebPeriod->setVisible(on);
    dtpSeb1->setVisible(on);
    dtpSeb2->setVisible(on);
    setDate(dtpSeb1, NewDate());
}

// Copies the controls as they stand, without checks, so BtnOkClick must first have corrected the
// date and the separators.
void TfrmShopSeasonClosingKart::TakeEntries() {
    TSeasonClosingEntries& e = closing_.Entries;
    e.NewDate = NewDate();
    e.IdTypeOperRest = pnlIDTYPEOPERREST->IdValue();
    e.LetStatus0DocInArc = chbLETSTATUS0DOCINARC->checked();
    e.DoWriteDocsToArchve = chbDOWRITEDOCSTOARCHVE->checked();
    e.SaveCalcSum0 = chbSAVECALCSUM0->checked();
    e.DateEndCalcSum0 = dateOf(dtpSeb2);
    e.ListIdMovesRest = grdLISTIDMOVESREST->GetListId();
    e.ListIdMovesSeb = grdLISTIDMOVESSeb0->GetListId();
    e.ListTypeOperBatch = grdListTypeOperBatch->GetListId();
    // These names belong to the grids' current rows and are read apart from the id lists; they are
    // empty when a grid has no current row.
    e.MovesRestCurrentName = currentName(grdLISTIDMOVESREST);
    e.MovesSebCurrentName = currentName(grdLISTIDMOVESSeb0);
    e.TypeOperBatchCurrentName = currentName(grdListTypeOperBatch);
    e.SumFieldsByKontragent1 = edtSUMFIELDSBYKONTRAGENT1->text();
    e.SumFieldsByKontragent2 = edtSUMFIELDSBYKONTRAGENT2->text();
    e.FieldListByKontragent1 = edtFieldListByKontragent1->text();
    e.FieldListByKontragent2 = edtFieldListByKontragent2->text();
    e.AdditionSebFields = memAdditionFieldsInSeb->text();
}

// Shared by the OK and the test button. When the check fails it returns before TakeEntries and
// without a modal result, so the window stays open and Entries keep their former values.
void TfrmShopSeasonClosingKart::BtnOkClick() {
    // Repeated here because a button can be triggered from the keyboard while the date field still
    // has the focus, without its OnExit having run.
    keepMinimum();
    if (pnlIDTYPEOPERREST->IdValue() <= 0) {
        // Where it is chosen, and where such an object is made.
        ShowWarning("Параметр <Объект учета Остаток на начало периода> обязателен для заполнения: страница "
                    "\"Настройки для документов\" этого окна, поле \"Объект учета <Остаток на начало периода>\" "
                    "(F2 - список объектов учета). Объект, в который переносятся остатки, заводится в "
                    "\"Настройка\" > \"Объекты учета\" (\"Суммовой учет\"), его вид движения - в \"Настройка\" > "
                    "\"Виды движения\"");
        // The page is switched first because the code field lies on it and cannot take the focus
        // while the page is hidden.
        pgMain->setActivePage(tsDocs);
        setActiveControl(pnlIDTYPEOPERREST->CodeEdit());
        return;
    }
    for (Edit* e : {edtSUMFIELDSBYKONTRAGENT1, edtSUMFIELDSBYKONTRAGENT2, edtFieldListByKontragent1,
                    edtFieldListByKontragent2}) {
        std::string t = e->text();
        // Field lists may be typed with semicolons: "A;B" becomes "A,B". The text goes back into
        // the control because TakeEntries reads it from there.
        std::replace(t.begin(), t.end(), ';', ',');
        e->setText(t);
    }
    TakeEntries();
    setModalResult(mr::Ok);
}

void TfrmShopSeasonClosingKart::btnTestClick() {
    // Both flags are set before BtnOkClick, since that call may already close the window and let
    // Execute go on with them.
    closing_.IsCheckOnly = true;
    closing_.IsNotTestSaldo = chbIsNotTestSaldo->checked();
    BtnOkClick();
}

// ---------------------------------------------------------------------------
// The interactive closing

void TShopSeasonClosing::Execute() {
    // Must come before the window is shown, as FormShow fills the controls from Entries.
    ReadSetting();
    auto window = makeForm<TfrmShopSeasonClosingKart>(nullptr, *this);
    IsCheckOnly = false;
    // Cancelling ends here: no settings are written and no run is started.
    if (window->showModal() != mr::Ok) return;
    // The settings are written on both branches. On success this happens before the run, so they
    // are kept whatever the run's outcome; on failure the errors are shown, no run starts, and the
    // user's input is still stored for the next attempt.
    if (TakeSettingsFromWindow()) {
        WriteSettings();
        RunClosing(Entries.NewDate);
    } else {
        ShowInfoMemo(ErrorList, "Ошибки в настройках закрытия периода");
        WriteSettings();
    }
}
