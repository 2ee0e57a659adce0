/*
 * Builds the supplier-order worksheet wholly in code: ten labelled parameter items stacked in a
 * group box, a row of buttons under it, and an editable grid over the rest. A parameter control is
 * created first and then handed to a `TcsLayoutItem`, which adopts it and places it beside its
 * caption. The grid shows `query` through `DataSource`. Its user layout is loaded when the form is
 * shown and saved once when it is destroyed, and errors of either step go to the log instead of
 * stopping the form.
 */
#include "script/host/csOrderToSupplierForm.h"

#include "core/data/AppHooks.h"
#include "core/data/GridProfile.h"
#include "core/data/MainConnectionName.h"
#include "script/host/ScriptDialogForm.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormLayout.h"
#include "ui/base/FormQuery.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/qxDbGrid.h"

#include <exception>

using namespace qx::ui;

namespace {

// The group box is 18 + 10 * 26 = 278 high, so the factor 10 in the constructor has to follow the
// number of `item` calls.
constexpr int kOrderItemHeight = 26;
// The label takes 290 - 6 = 284 of this, which leaves a small gap before the held control.
constexpr int kOrderCaptionWidth = 290;

} // namespace

TcsLayoutItem::TcsLayoutItem(Component* owner) : Panel(owner) {
    setBevelOuter(Bevel::None);
    setTabStop(false);
    label_ = add<Label>();
    label_->setBounds(0, 4, kOrderCaptionWidth - 6, 16);
}

// Call this after the control has its bounds, because its size is read from them: the width is
// raised to at least 120 and the height cut to at most 26 - 2 = 24. The 20 by 20 check box thus
// becomes 120 by 20, while a 300 by 24 code panel keeps its size.
void TcsLayoutItem::Hold(qx::ui::Control* Held, int CaptionWidth) {
    control_ = Held;
    Held->setParent(this);
    Held->setBounds(CaptionWidth, 1, std::max(Held->width(), 120), std::min(Held->height(), kOrderItemHeight - 2));
    label_->setFocusControl(Held);
}

// The panel keeps the text and the label shows it, so both change together. Until the constructor
// has made the label, `label_` is null and only the panel's text is set.
void TcsLayoutItem::setText(std::string_view t) {
    Panel::setText(t);
    if (label_) label_->setCaption(t);
}

TcsOrderToSupplierForm::TcsOrderToSupplierForm(Component* owner) : Form(owner) {
    // The name depends on the owner and may differ between copies, so the stored grid layout goes
    // by `kGridOwnerName` instead.
    setName(UniqueFormName(owner, "csOrderToSupplierForm"));
    setCaption("Формирование заказа поставщику");
    setClientSize(1000, 640);
    setPosition(FormPosition::ScreenCenter);

    query = make<TcsQueryComponent>("query");
    query->Query().SetDatabaseName(MainConnectionName);
    DataSource.setDataSet(&query->Query());

    lcMain = add<Panel>("lcMain");
    lcMain->setAlign(Align::Client);
    lcMain->setBounds(0, 0, 1000, 640);
    lcMain->setBevelOuter(Bevel::None);
    lcMain->setCaption("");

    grpParams = lcMain->add<GroupBox>("lcMainGroupParams");
    grpParams->setAlign(Align::Top);
    grpParams->setBounds(0, 0, 1000, 18 + 10 * kOrderItemHeight);
    grpParams->setCaption("Параметры расчета");

    int row = 0;
    // `row` grows with each call, so the order of the calls below is the order on screen. Row 0
    // starts at 2; row 9 starts at 2 + 9 * 26 = 236 and ends at 262, inside the group's 278.
    auto item = [&](const char* name, const char* caption, Control* held) {
        auto* it = grpParams->add<TcsLayoutItem>(name);
        it->setBounds(4, 2 + row * kOrderItemHeight, 600, kOrderItemHeight);
        it->setCaption(caption);
        it->Hold(held, kOrderCaptionWidth);
        ++row;
        return it;
    };
    // The group box is only the first parent: `item` moves the panel into its layout item and sets
    // its position anew, so just the size given here matters.
    auto fewCode = [&](const char* name, const char* table, const char* code, const char* fieldName) {
        auto* p = grpParams->add<TcsPanelFewCode>(name);
        p->setBounds(0, 0, 300, 24);
        p->TableName = table;
        p->SetFieldCode(code);
        p->SetFieldName(fieldName);
        p->SetFieldId("ID");
        return p;
    };
    auto date = [&](const char* name) {
        auto* d = grpParams->add<TcsDateTimeEdit>(name);
        d->setBounds(0, 0, 120, 22);
        return d;
    };

    pcSupplierFromDoc = fewCode("pcSupplierFromDoc", "commonspr", "CODE", "NAME");
    laySupplierFromDoc = item("laySupplierFromDoc", "Поставщик по документам прихода", pcSupplierFromDoc);
    edtDat1 = date("edtDat1");
    layDat1 = item("layDat1", "Период анализа с:", edtDat1);
    edtDat2 = date("edtDat2");
    layDat2 = item("layDat2", "по (включ):", edtDat2);
    pcTypeOper = fewCode("pcTypeOper", "Type_oper", "CODE", "NAME");
    pcTypeOper->SetFilterText("HAS_ROW=1");
    layTypeOper = item("layTypeOper", "Склад", pcTypeOper);
    pcSection = fewCode("pcSection", "commonspr", "CODE", "NAME");
    laySection = item("laySection", "Секция/отдел", pcSection);
    pcSupplierFromLabel = fewCode("pcSupplierFromLabel", "sprattr", "Name", "Name");
    laySupplierFromLabel = item("laySupplierFromLabel", "Поставщик из карточки товара", pcSupplierFromLabel);
    chbHideZero = grpParams->add<TcsCheckBox>("chbHideZero");
    chbHideZero->setBounds(0, 0, 20, 20);
    chbHideZero->setCaption("");
    layHideZero = item("layHideZero", "Скрывать товары, которые не нужно заказывать", chbHideZero);
    edtKoef = grpParams->add<TEditNumber>("edtKoef");
    edtKoef->setBounds(0, 0, 120, 22);
    edtKoef->SetDecimalCount(1);
    layKoef = item("layKoef", "Коэффициент для оценки остатка", edtKoef);
    edtDays = grpParams->add<TEditNumber>("edtDays");
    edtDays->setBounds(0, 0, 120, 22);
    edtDays->SetDecimalCount(0);
    layDays = item("layDays", "На сколько дней реализации заказывается товар", edtDays);
    edtDateOrder = date("edtDateOrder");
    layDateOrder = item("layDateOrder", "Дата формирования заказа", edtDateOrder);

    auto* pnlButtons = lcMain->add<Panel>("pnlButtons");
    pnlButtons->setAlign(Align::Top);
    // Begins where the group ends, at 278, and is 56 high.
    pnlButtons->setBounds(0, 18 + 10 * kOrderItemHeight, 1000, 56);
    pnlButtons->setBevelOuter(Bevel::None);
    pnlButtons->setCaption("");
    auto button = [&](Control* parent, const char* name, const char* caption, int x, int y, int w) {
        auto* b = parent->add<Button>(name);
        b->setCaption(caption);
        b->setBounds(x, y, w, 26);
        return b;
    };
    btnCalc = button(pnlButtons, "btnCalc", "Рассчитать", 4, 4, 130);
    btnMakeDoc = button(pnlButtons, "btnMakeDoc", "Сформировать документы", 138, 4, 190);
    btnClearKolinvoiceColumn =
        button(pnlButtons, "btnClearKolinvoiceColumn", "Обнулить колонку \"Заказать\" по текущему поставщику", 332, 4, 360);
    grpSupplierPeriod = pnlButtons->add<GroupBox>("lcMainGroupSupplierPeriod");
    grpSupplierPeriod->setBounds(700, 0, 296, 54);
    grpSupplierPeriod->setCaption("Поменять периодичность заказа");
    edtSupplierPeriod = grpSupplierPeriod->add<SpinEdit>("edtSupplierPeriod");
    edtSupplierPeriod->setBounds(4, 4, 80, 22);
    btnSaveSupplierPeriod = button(grpSupplierPeriod, "btnSaveSupplierPeriod", "Сохранить", 90, 2, 100);

    grid = lcMain->add<TqxDBGrid>("grid");
    grid->setAlign(Align::Client);
    // 74 is the group's 18 plus the button row's 56, so the grid starts at 74 + 260 = 334 and is
    // 640 - 334 = 306 high.
    grid->setBounds(0, 74 + 10 * kOrderItemHeight, 1000, 640 - 74 - 10 * kOrderItemHeight);
    grid->GridOwnerName = kGridOwnerName;
    grid->ClearColumns();
    struct ColumnRow {
        const char* caption;
        const char* field;
        bool calculator;
    };
    // The order here is the designed column order. `NameSupplier` and `SUMMA` are looked up again
    // by field name further down, so renaming either has to be done in both places.
    const ColumnRow columns[] = {
        {"Поставщик", "NameSupplier", false},
        {"Код товара", "labelcode", false},
        {"Наименование товара", "labelname", false},
        {"Заказать", "koltoinvoice", true},
        {"Рекоммендованно к заказу", "koladvise", false},
        {"Остаток", "koltek", false},
        {"Заказано ранее", "kolinvoicebefore", false},
        {"Упаковка", "largekoef", false},
        {"Прогноз продаж за расчетный период", "kolreal", false},
        {"Период заказа (дни)", "dayinvoice", false},
        {"Остаток по аналогам", "koltekanalog", false},
        {"Прогноз заказа ближайшей недели", "kolinvoicenextweek", false},
        {"Страховой запас", "reservestock", false},
        {"День недели заказа", "dayofweek", true},
        {"Сумма заказа", "SUMMA", true},
    };
    for (const ColumnRow& c : columns) {
        TcsColumn* col = grid->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.caption);
        if (c.calculator) col->setEditorKind(EditorKind::Number);
    }
    grid->InitSetting();
    grid->ColumnByField("NameSupplier")->setVisible(false);
    // The grid as a whole is opened for editing below, so the order sum has to be closed on its
    // own column.
    grid->ColumnByField("SUMMA")->setReadOnly(true);
    // The worksheet is edited in place (the quantities to order).
    grid->SetReadOnly(false);
    grid->FieldIDName = "ID";
    grid->setKeyFieldName("ID");
    grid->setDataSource(&DataSource);

    // Before the layout component, which takes the handler over and still runs it.
    OnDestroy = [this](Component*) { saveGridLayout(); };
    FormLayout = make<TFormLayout>("FormLayout", true);
}

TcsOrderToSupplierForm::~TcsOrderToSupplierForm() {
    // `query` is freed with the components, while `DataSource` is a member that lives until after
    // this body. Detaching first keeps it from pointing at a data set that is gone.
    DataSource.setDataSet(nullptr);
    freeComponents();
}

void TcsOrderToSupplierForm::doShow() {
    // A stored layout that cannot be read leaves the designed columns: the
    // worksheet opens either way.
    try {
        grid->LoadUserSetting(GridUserId);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("Настройки таблицы формы заказа поставщику не прочитаны: ") + e.what());
    }
    Form::doShow();
}

// The base call comes first because it settles `Action`; only then can the result be overridden.
// Hiding, for example, turns into freeing, while `None` passes through unchanged.
void TcsOrderToSupplierForm::doClose(CloseAction& Action) {
    Form::doClose(Action);
    // Whatever the script's own close handler chose, a closing worksheet is
    // freed; only a refusal keeps it open.
    if (Action != CloseAction::None) Action = CloseAction::Free;
}

// The flag is set before the attempt, so a failed save is logged and not tried again. The error
// stops here because this runs while the form is being destroyed.
void TcsOrderToSupplierForm::saveGridLayout() {
    if (layoutSaved_ || !grid) return;
    layoutSaved_ = true;
    try {
        grid->SaveUserSetting(GridUserId, GridProfileUserId);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("Настройки таблицы формы заказа поставщику не сохранены: ") + e.what());
    }
}
