/*
 * Runs the settings window of the additional document registers: a list of AdditionReestrDoc rows
 * on the left and pages with the settings of the current row on the right. Plain columns are bound
 * to the dataset, while the other settings live as text in SettingValues, which is loaded into
 * Options, shown in controls and written back on Ok. ShowCurrentRow carries a row to the screen
 * and BtnOk1Click carries it back. Three flags steer the traffic: scrolling_ marks moves made by
 * the code, loading_ marks controls being filled, and editing_ marks an open edit. Insert, edit
 * and copy open an edit, Ok or Cancel ends it, and the other commands do nothing in between.
 */
#include "trade/forms/AdditionReestrDoc.h"
#include "trade/forms/RightsGroupQuestion.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/IdListField.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/forms/EditFormulaNDoc.h"
#include "trade/forms/ModelCalcPanelSetting.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "trade/forms/SettingsListFrame.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

constexpr const char* kRegisterCaption = "Настройка дополнительных реестров документов";

// Fills a lookup with a blank first entry, whose key is empty, and then the rows of Sql, which
// must give Id and Name. A failed query is logged and leaves the entries read so far, at least the
// blank one, so the window still opens.
void fillRegisterLookup(LookupComboBox& Box, const std::string& Sql, const TSqlParamValues& Params = {}) {
    std::vector<std::string> captions{""};
    std::vector<Variant> keys{Variant()};
    try {
        const TSelectedRows rows = SelectRows(MainConnectionName, Sql, Params);
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            captions.push_back(TrimRight(rows.Field(r, "Name").asString()));
            keys.push_back(Variant(int64_t(rows.Field(r, "Id").asInt64())));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmAdditionReestrDoc: ") + e.what());
    }
    // The chosen key is saved and set again around setList, so refilling the list does not by
    // itself drop the user's choice.
    const Variant kept = Box.keyValue();
    Box.setList(std::move(captions), std::move(keys));
    Box.setKeyValue(kept);
}

// Gives 0 for the blank entry, and also for a key that is not a number. The rest of the form
// treats 0 as nothing chosen.
int registerKeyOf(const LookupComboBox& Box) {
    const Variant k = Box.keyValue();
    return k.isEmpty() ? 0 : int(k.asIntOr(0));
}

} // namespace

TfrmAdditionReestrDoc::TfrmAdditionReestrDoc(Component* owner) : TFormKart(owner) {
    setCaption(kRegisterCaption);
    setHelpContext(*this, 399);
    setClientSize(1000, 640);
    qAdditionReestrDoc.SetDatabaseName(MainConnectionName);
    qAdditionReestrDoc.KeyFields = "Id";
    qAdditionReestrDoc.MainTableName = "AdditionReestrDoc";
    // Saving relies on these two settings: BtnOk1Click calls nothing but Post, with no separate
    // step to apply or commit the change.
    qAdditionReestrDoc.AutoApplyUpdatesOnPost = true;
    qAdditionReestrDoc.AutoCommitUpdatesOnPost = true;
    // Shows the row the user moves to. Moves made by the code are skipped because the method that
    // makes them calls ShowCurrentRow itself once the record is ready; during an edit a reload
    // would overwrite what was entered in the controls.
    qAdditionReestrDoc.afterScroll = [this](qx::db::DataSet&) {
        if (!scrolling_ && !editing_) ShowCurrentRow();
    };
    dsAdditionReestrDoc.setDataSet(&qAdditionReestrDoc);

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 600, 1000, 40);
    bottom->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(800, 8, 90, 25);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(900, 8, 90, 25);
    BtnCancel1->OnClick = [this](Component*) { BtnCancel1Click(); };
    OkButton = BtnOk1;

    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Left);
    grd->setBounds(0, 0, 380, 600);
    grd->setDataSource(&dsAdditionReestrDoc);
    grd->addColumn("Id", "ID", 50);
    grd->addColumn("IdMoves", "IDMOVES", 60);
    grd->addColumn("TypeMove", "Тип", 40);
    grd->addColumn("Name", "Наименование", 180);
    grd->addColumn("IdRights", "Id в дереве прав", 80);
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->SetFieldId("Id");
    InsertRecord->Grid = grd;
    // Ties the marks of the grid to InsertRecord, from which ChangeList takes the rows to work on.
    BindSettingsListMarks(*grd, *InsertRecord);
    BindSettingsListLayout(*this, *grd, 399);
    DBNavigator = AddSettingsListNavigator(*bottom, dsAdditionReestrDoc,
                                           {.Insert = [this] { navBtnInsert(); },
                                            .Copy = [this] { itemCopyClick(); },
                                            .Delete = [this] { navBtnDelete(); },
                                            .Edit = [this] { navBtnEdit(); },
                                            .Refresh = [this] { navBtnRefresh(); },
                                            .FilterOff = {},
                                            .Exit = [this] { close(); }});

    PopupMenu = make<qx::ui::PopupMenu>("PopupMenu");
    PopupMenu->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); });
    PopupMenu->add("Добавить", 0, [this](Component*) { navBtnInsert(); });
    PopupMenu->add("Изменить", 0, [this](Component*) { navBtnEdit(); });
    PopupMenu->add("Копировать", 0, [this](Component*) { itemCopyClick(); });
    PopupMenu->add("Удалить", 0, [this](Component*) { navBtnDelete(); });
    PopupMenu->add("Изменить статус", textToShortCut("Ctrl+Enter"), [this](Component*) { itemStatusClick(); });
    PopupMenu->add("Создание группы прав", 0, [this](Component*) { itemCreateGrupRightsClick(); });
    PopupMenu->add("Удаление группы прав", 0, [this](Component*) { N2Click(); });
    MenuItem* more = PopupMenu->add("Дополнительно");
    // These batch items work on the marked rows and not on the current one. The add and remove
    // variants differ in the title and the last argument; the key names the list inside
    // SettingValues that is changed.
    more->add("Добавить объекты учета в список допустимых корреспонденций", 0, [this](Component*) {
        ChangeList("Добавление объектов учета в список допустимых коррепонденций", "CORROPER", "Type_oper", "0",
                   "Status>=0", true);
    });
    more->add("Добавить печатные формы в перечень отчетов в реестре документов", 0, [this](Component*) {
        ChangeList("Добавление печатных формы в перечень отчетов в реестрах", "PRINTFORMS", "ListReports", "Parent", "",
                   true);
    });
    more->add("Удалить объекты учета из списка допустимых корреспонденций", 0, [this](Component*) {
        ChangeList("Удаление объектов учета из списка допустимых корреспонденций", "CORROPER", "Type_oper", "0",
                   "Status>=0", false);
    });
    more->add("Удалить печатные формы из перечня отчетов в реестре документов", 0, [this](Component*) {
        ChangeList("Удаление печатных формы из перечня отчетов в реестрах", "PRINTFORMS", "ListReports", "Parent", "",
                   false);
    });
    grd->setPopupMenu(PopupMenu);
    StatusBar = AddSettingsListStatusBar(*this, *grd, *PopupMenu);

    pgc = add<PageControl>("pgc");
    pgc->setAlign(Align::Client);
    TabSheet* common = pgc->addPage("pgCommon", "Общие");
    TabSheet* face = pgc->addPage("pgInterFace", "Интерфейс");
    TabSheet* print = pgc->addPage("pgPrint", "Печатные формы");
    TabSheet* corr = pgc->addPage("pgCorrOper", "Допустимые корреспонденции");
    TabSheet* prim = pgc->addPage("pgPrim", "Примечание");
    TabSheet* defaults = pgc->addPage("pgDefaultValues", "Значения по умолчанию");
    // For each page that gets controls from the option table, the sheet and the next free vertical
    // position. Options name their page by this caption, so a caption missing here makes pages.at
    // throw and the form cannot be created.
    std::map<std::string, std::pair<TabSheet*, int>> pages = {
        {"Общие", {common, 8}}, {"Интерфейс", {face, 8}}, {"Печатные формы", {print, 8}},
        {"Допустимые корреспонденции", {corr, 8}}};
    // Hands out the current position of the page and moves it down by height. On the first page
    // the rows of 28 start at 8, 36, 64, 92 and 120, the check box takes 148, and the first option
    // from the table follows at 172. The binding is a reference, so the new position is kept in
    // the map.
    auto place = [&](const std::string& page, int height) {
        auto& [sheet, top] = pages.at(page);
        const int at = top;
        top += height;
        return at;
    };
    auto label = [&](TabSheet& page, const std::string& name, const std::string& text, int y) {
        auto* l = page.add<Label>("lbl" + name);
        l->setCaption(text);
        l->setBounds(8, y + 4, 300, 16);
    };
    int y = place("Общие", 28);
    label(*common, "TypeOper", "Объект учета", y);
    cmbTypeOper = common->add<LookupComboBox>("cmbTypeOper");
    cmbTypeOper->setHint("Перечень объектов учета. F2 - вызов справочника.");
    cmbTypeOper->setStyle(ComboBox::Style::DropDownList);
    cmbTypeOper->setBounds(320, y, 300, 24);
    cmbTypeOper->OnSelect = [this](Component*) { ChoiceChanged(); };
    y = place("Общие", 28);
    label(*common, "TypeMove", "Сторона", y);
    cmbTypeMove = common->add<ComboBox>("cmbTypeMove");
    cmbTypeMove->setStyle(ComboBox::Style::DropDownList);
    cmbTypeMove->setItems({"Дебет", "Кредит"});
    cmbTypeMove->setBounds(320, y, 300, 24);
    cmbTypeMove->OnSelect = [this](Component*) { ChoiceChanged(); };
    y = place("Общие", 28);
    label(*common, "Moves", "Вид движения", y);
    cmbMoves = common->add<LookupComboBox>("cmbMoves");
    cmbMoves->setHint("Перечень видов движения. F2 - вызов справочника.");
    cmbMoves->setStyle(ComboBox::Style::DropDownList);
    cmbMoves->setBounds(320, y, 300, 24);
    cmbMoves->OnSelect = [this](Component*) { ChoiceChanged(); };
    y = place("Общие", 28);
    label(*common, "Name", "Наименование", y);
    edtName = common->add<DBEdit>("edtName");
    edtName->setBounds(320, y, 300, 24);
    edtName->setDataSource(&dsAdditionReestrDoc);
    edtName->setDataField("Name");
    y = place("Общие", 28);
    label(*common, "FilterText", "Условие фильтра", y);
    edtFilterText = common->add<DBEdit>("edtFilterText");
    edtFilterText->setBounds(320, y, 300, 24);
    edtFilterText->setDataSource(&dsAdditionReestrDoc);
    edtFilterText->setDataField("FilterText");
    chkRestrict = common->add<DBCheckBox>("chkRestrict");
    chkRestrict->setCaption("Запрет любых изменений документов в реестре");
    chkRestrict->setBounds(8, place("Общие", 24), 500, 20);
    chkRestrict->valueChecked = "1";
    chkRestrict->valueUnchecked = "0";
    chkRestrict->setDataSource(&dsAdditionReestrDoc);
    chkRestrict->setDataField("IsRestrictChangeDoc");
    grdPrintForms = print->add<TcsListIdGrid>("grdPrintForms");
    grdPrintForms->TableName = "ListReports";
    grdPrintForms->FieldName = "Name";
    grdPrintForms->DefaultOrder = "Name";
    grdPrintForms->UseListWindow = true;
    grdPrintForms->setBounds(8, place("Печатные формы", 210), 560, 200);
    ModelCalcPanel = corr->add<TModelCalcPanelSetting>("ModelCalcPanel");
    // The default corresponding object is chosen among the allowed ones, so its list is refilled
    // whenever the allowed list changes.
    ModelCalcPanel->CorrOperGrid->OnChangeListId = [this](Component*) { fillCorrOperDefault(); };
    ModelCalcPanel->setBounds(8, place("Допустимые корреспонденции", 270), 560, 260);
    memPrim = prim->add<DBMemo>("memPrim");
    memPrim->setAlign(Align::Client);
    memPrim->setDataSource(&dsAdditionReestrDoc);
    memPrim->setDataField("Prim");
    memDefaultValues = defaults->add<DBMemo>("memDefaultValues");
    memDefaultValues->setAlign(Align::Client);
    memDefaultValues->setDataSource(&dsAdditionReestrDoc);
    memDefaultValues->setDataField("DefaultValues");

    // Creates one control for each option of the table, so a new option of a known kind needs no
    // code here. The order of the branches matters: keys with an editor of their own are tested
    // before the general kinds, or they would get a plain box instead.
    for (const TMovesOption& o : AdditionReestrOptions()) {
        // These three are edited in grdPrintForms and ModelCalcPanel, created above. They get no
        // entry in options_, so ShowCurrentRow, ChoiceChanged and BtnOk1Click move them by
        // separate lines.
        if (o.Key == "PRINTFORMS" || o.Key == "CORROPER" || o.Key == "MODELSCALC") continue;
        TabSheet& page = *pages.at(o.Page).first;
        Control* ctl = nullptr;
        if (o.Kind == TMovesOptionKind::Flag) {
            auto* c = page.add<CheckBox>("chk" + o.Key);
            c->setCaption(o.Caption);
            c->setBounds(8, place(o.Page, 24), 560, 20);
            ctl = c;
        } else if (o.Key == "NDOCGENERATORFORMULA" || o.Key == "NDOCFORMULA") {
            // The number formulas offer the document's fields in their editor.
            const int at = place(o.Page, 28);
            label(page, o.Key, o.Caption, at);
            auto* f = page.add<TcsEditFormulaNDoc>("edt" + o.Key);
            f->setBounds(320, at, 300, 24);
            ctl = f;
        } else if (o.Key == "ANALITICLIST") {
            // The analytic records of the chosen object's reference allowed
            // for new documents.
            const int at = place(o.Page, 28);
            label(page, o.Key, o.Caption, at);
            auto* p = page.add<TcsPanelFewCode>("pfc" + o.Key);
            p->TableName = "CommonSpr";
            p->SetFieldCode("Code");
            p->SetFieldName("Name");
            p->DefaultOrder = "Name";
            p->SetCaption(o.Caption);
            p->setBounds(320, at, 300, 24);
            // A change of the allowed records also changes which records may be the default, so
            // the filter of the default is rebuilt at once.
            p->AfterUserSetCode = [this](Component*) { filterAnalitic(); };
            ctl = p;
        } else if (o.Key == "ANALITICCODEDEFAULT") {
            // The default analytic record, one of the allowed ones, kept as
            // its code.
            const int at = place(o.Page, 28);
            label(page, o.Key, o.Caption, at);
            auto* p = page.add<TcsPanelCode>("pc" + o.Key);
            p->DatabaseName = MainConnectionName;
            p->TableName = "CommonSpr";
            p->SetFieldCode("CODE");
            p->SetFieldName("NAME");
            p->DefaultOrder = "Name";
            p->SetCaption(o.Caption);
            p->setBounds(320, at, 300, 24);
            ctl = p;
        } else if (o.Kind == TMovesOptionKind::RecordId || o.Key == "CORROPERDEFAULT") {
            // A record chosen from its list: a register of additional
            // information, or one of the allowed corresponding objects.
            const int at = place(o.Page, 28);
            label(page, o.Key, o.Caption, at);
            auto* c = page.add<LookupComboBox>("cmb" + o.Key);
            c->setStyle(ComboBox::Style::DropDownList);
            c->setBounds(320, at, 300, 24);
            ctl = c;
        } else if (o.Kind == TMovesOptionKind::Index) {
            const int at = place(o.Page, 28);
            label(page, o.Key, o.Caption, at);
            auto* c = page.add<ComboBox>("cmb" + o.Key);
            c->setStyle(ComboBox::Style::DropDownList);
            c->setItems(o.Items);
            c->setBounds(320, at, 300, 24);
            ctl = c;
        } else {
            const int at = place(o.Page, 28);
            label(page, o.Key, o.Caption, at);
            auto* e = page.add<Edit>("edt" + o.Key);
            e->setBounds(320, at, 300, 24);
            ctl = e;
        }
        // Keeps the address of the option and not a copy, so the option table has to stay in place
        // for as long as the form lives.
        options_.push_back({&o, ctl});
    }
}

// Members are destroyed after this body has run. Taking off the handler and the data source first
// keeps the query from calling back into a form that is already partly gone.
TfrmAdditionReestrDoc::~TfrmAdditionReestrDoc() {
    qAdditionReestrDoc.afterScroll = nullptr;
    dsAdditionReestrDoc.setDataSet(nullptr);
}

// The shop set on the form comes first and the main one is the fallback. Without either it throws,
// so callers can use the reference without a test.
TShop& TfrmAdditionReestrDoc::shop() const {
    TShop* s = Shop ? Shop : MainShop;
    if (!s) throw std::runtime_error("Нет объекта магазина");
    return *s;
}

// Finds the entry of an option regardless of the case of the key. Returns null for an unknown key
// and also for the three lists that have no entry, so callers test the result. The pointer leads
// into options_, which must not grow after the constructor.
const TfrmAdditionReestrDoc::OptionCtl* TfrmAdditionReestrDoc::optionCtl(std::string_view Key) const {
    for (const OptionCtl& c : options_)
        if (UpperCaseRus(c.Option->Key) == UpperCaseRus(Key)) return &c;
    return nullptr;
}

Control* TfrmAdditionReestrDoc::OptionControl(std::string_view Key) const {
    for (const OptionCtl& c : options_)
        if (UpperCaseRus(c.Option->Key) == UpperCaseRus(Key)) return c.Control;
    return nullptr;
}

// Returns 0 for a closed or empty list; the commands read that as no current row.
int TfrmAdditionReestrDoc::CurrentId() const {
    return qAdditionReestrDoc.active() && !qAdditionReestrDoc.isEmpty() ? fieldInt("Id") : 0;
}

// A closed query, a missing column and NULL all give 0, so the form can be filled before any row
// is there.
int TfrmAdditionReestrDoc::fieldInt(std::string_view Name) const {
    qx::db::Field* f = qAdditionReestrDoc.active() ? qAdditionReestrDoc.findField(Name) : nullptr;
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

std::string TfrmAdditionReestrDoc::fieldText(std::string_view Name) const {
    qx::db::Field* f = qAdditionReestrDoc.active() ? qAdditionReestrDoc.findField(Name) : nullptr;
    return f && !f->isNull() ? f->asString() : std::string();
}

// Turns a control into the text kept in the settings: "1" or "0" for a check box, the record key
// for a lookup, the position for a plain list. The special controls are asked for ahead of
// ComboBox and Edit, so that a lookup gives its key rather than its position. A list with nothing
// chosen has position -1 and is stored as "0".
std::string TfrmAdditionReestrDoc::controlValue(const OptionCtl& c) const {
    if (auto* chk = dynamic_cast<CheckBox*>(c.Control)) return chk->checked() ? "1" : "0";
    if (auto* box = dynamic_cast<LookupComboBox*>(c.Control)) return std::to_string(registerKeyOf(*box));
    if (auto* few = dynamic_cast<TcsPanelFewCode*>(c.Control)) return few->GetIdList();
    // The code is taken only when the panel has found its record (a positive Id); otherwise the
    // option is stored empty.
    if (auto* code = dynamic_cast<TcsPanelCode*>(c.Control)) return code->IdValue() > 0 ? Trim(code->CodeText()) : "";
    if (auto* f = dynamic_cast<TcsEditFormulaNDoc*>(c.Control)) return f->GetText();
    if (auto* cmb = dynamic_cast<ComboBox*>(c.Control)) return std::to_string(std::max(0, cmb->itemIndex()));
    if (auto* e = dynamic_cast<Edit*>(c.Control)) return e->text();
    return {};
}

// The reverse of controlValue, with the same rule that special controls are tested before the
// general ones. Both must know the same control types, or a value would be shown but not saved, or
// the other way round.
void TfrmAdditionReestrDoc::showValue(const OptionCtl& c, const std::string& Value) {
    if (auto* chk = dynamic_cast<CheckBox*>(c.Control))
        chk->setChecked(Value == "1");
    else if (auto* few = dynamic_cast<TcsPanelFewCode*>(c.Control))
        few->SetIdList(Value);
    else if (auto* code = dynamic_cast<TcsPanelCode*>(c.Control)) {
        // An error while looking up the code is logged and not passed on, so one bad code does not
        // stop the remaining settings of the row from being shown.
        try {
            code->SetCodeText(Value);
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("TfrmAdditionReestrDoc: ") + e.what());
        }
    } else if (auto* box = dynamic_cast<LookupComboBox*>(c.Control))
        box->setKeyValue(StrToIntSafe(Value) > 0 ? Variant(int64_t(StrToIntSafe(Value))) : Variant());
    else if (auto* f = dynamic_cast<TcsEditFormulaNDoc*>(c.Control))
        f->SetText(Value);
    else if (auto* cmb = dynamic_cast<ComboBox*>(c.Control))
        cmb->setItemIndex(StrToIntSafe(Value));
    else if (auto* e = dynamic_cast<Edit*>(c.Control))
        e->setText(Value);
}

// Refills the lists that depend on the chosen object and side, so cmbTypeOper and cmbTypeMove have
// to be set before the call. The query for the object's kind runs each time, because the object
// may have just been changed.
void TfrmAdditionReestrDoc::loadLookups() {
    fillRegisterLookup(*cmbTypeOper, "SELECT Id, Name FROM Type_oper WHERE Status >= 0 ORDER BY Code");
    for (const char* key : {"IDREESTRFIELDSINDOC", "IDREESTRFIELDS"})
        if (auto* box = dynamic_cast<LookupComboBox*>(OptionControl(key)))
            fillRegisterLookup(*box, "select Id, Name from ReestrListFields WHERE TypeDoc=0 AND Status >= 0 order by Name");
    fillCorrOperDefault();
    const int typeOper = registerKeyOf(*cmbTypeOper);
    const TSelectedRows kind = SelectRows(MainConnectionName, "SELECT Has_row FROM Type_oper WHERE Id = :Id",
                                          {{"Id", qx::db::Value(typeOper)}});
    // A kind of movement is offered only for an object with Has_row of 1 or more. No row, NULL and
    // 0 all hide the box, and ChoiceChanged then stores 0 for it.
    const bool goods = !kind.Empty() && !kind.Rows[0][0].isNull() && kind.Rows[0][0].asInt64() >= 1;
    cmbMoves->setVisible(goods);
    if (goods)
        fillRegisterLookup(*cmbMoves,
                           "SELECT Id, Name FROM Moves WHERE IdTypeSection = :IdTypeSection and Status >= 0 and "
                           "TypeMove = :TypeMove ORDER BY Name",
                           {{"IdTypeSection", qx::db::Value(typeOper)},
                            {"TypeMove", qx::db::Value(std::string(cmbTypeMove->itemIndex() == 1 ? "-" : "+"))}});
    try {
        ModelCalcPanel->OpenModelList();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmAdditionReestrDoc: ") + e.what());
    }
}

void TfrmAdditionReestrDoc::fillCorrOperDefault() {
    auto* box = dynamic_cast<LookupComboBox*>(OptionControl("CORROPERDEFAULT"));
    if (!box) return;
    const TSqlCondition in = SQLWhereFromCommaString(ModelCalcPanel->CorrOperGrid->GetListId(), "Id");
    // An empty allowed list gives no condition, and the statement below would have nothing after
    // WHERE. The box is therefore left with the blank entry alone, with no query run.
    if (in.Text.empty()) {
        const Variant kept = box->keyValue();
        box->setList({""}, {Variant()});
        box->setKeyValue(kept);
        return;
    }
    fillRegisterLookup(*box, "SELECT Id, Name FROM Type_oper WHERE " + in.Text + " ORDER BY Code", in.Params);
}

// Keeps the two analytic controls on the reference of the chosen object, and the default also
// within the allowed records. With Type_spr = 12 the allowed list is filtered by Id_Type=12, and
// the default by the same text plus the condition on the allowed ids. Without an object the type
// is 0.
void TfrmAdditionReestrDoc::filterAnalitic() {
    auto* allowed = dynamic_cast<TcsPanelFewCode*>(OptionControl("ANALITICLIST"));
    auto* byDefault = dynamic_cast<TcsPanelCode*>(OptionControl("ANALITICCODEDEFAULT"));
    if (!allowed || !byDefault) return;
    int typeSpr = 0;
    const int typeOper = registerKeyOf(*cmbTypeOper);
    if (typeOper > 0) {
        const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT Type_spr FROM Type_oper WHERE Id = :Id",
                                               {{"Id", qx::db::Value(typeOper)}});
        typeSpr = v.isNull() ? 0 : int(v.asInt64());
    }
    const std::string kind = "Id_Type=" + std::to_string(typeSpr);
    // The filter is set again only when the reference has changed, because this method is called
    // often, twice for a single row in ShowCurrentRow.
    if (allowed->FilterText() != kind) allowed->SetFilterText(kind);
    // The default can only be an allowed record.
    std::string filter = kind;
    if (const std::string ids = IdListFilterText(allowed->GetIdList()); !ids.empty()) filter += " AND " + ids;
    // With the same filter there is nothing to prepare again, so repeated calls end here.
    if (filter == byDefault->FilterText()) return;
    byDefault->SetFilterText(filter);
    byDefault->PrepareQueries();
}

void TfrmAdditionReestrDoc::InitQuery() {
    // Opening the query moves to its first row. The flag holds back the scroll handler, and the
    // row is shown once, at the end, when the query is fully open.
    scrolling_ = true;
    qAdditionReestrDoc.close();
    qAdditionReestrDoc.SetSqlText(AdditionReestrListSql());
    qAdditionReestrDoc.open();
    scrolling_ = false;
    ShowCurrentRow();
}

// Reads the list again and returns to the row that was current. The Id is taken before the query
// is closed, since CurrentId gives 0 afterwards. If the row is gone, for instance after a
// deletion, the first one becomes current.
void TfrmAdditionReestrDoc::navBtnRefresh() {
    const int id = CurrentId();
    scrolling_ = true;
    qAdditionReestrDoc.close();
    try {
        qAdditionReestrDoc.open();
        if (id > 0 && !qAdditionReestrDoc.locate("Id", qx::db::Value(id))) qAdditionReestrDoc.first();
    } catch (const std::exception& e) {
        // A failed reopening is logged and the flag below is still cleared. ShowCurrentRow then
        // finds the query closed and returns, leaving the controls as they were.
        WriteErrorLog(std::string("TfrmAdditionReestrDoc: ") + e.what());
    }
    scrolling_ = false;
    ShowCurrentRow();
}

// Fills the unbound controls from the current record, whether stored or just being inserted. The
// order is fixed: side and object first, then the lists that depend on them, then the values
// chosen from those lists. While loading_ is set, a selection event ends in ChoiceChanged at once
// and cannot write the half-shown values back to the record.
void TfrmAdditionReestrDoc::ShowCurrentRow() {
    if (!qAdditionReestrDoc.active()) return;
    loading_ = true;
    Options.Load(fieldText("SettingValues"));
    const std::string side = Trim(fieldText("TypeMove"));
    // Position 0 is "+", 1 is "-", and any other content of the field shows no side.
    cmbTypeMove->setItemIndex(side == "+" ? 0 : side == "-" ? 1 : -1);
    // The objects are listed before the row's object is shown among them.
    if (cmbTypeOper->items().size() <= 1)
        fillRegisterLookup(*cmbTypeOper, "SELECT Id, Name FROM Type_oper WHERE Status >= 0 ORDER BY Code");
    cmbTypeOper->setKeyValue(fieldInt("IdTypeOper") > 0 ? Variant(int64_t(fieldInt("IdTypeOper"))) : Variant());
    loadLookups();
    // The key is set only after loadLookups has listed the kinds for this object and side.
    cmbMoves->setKeyValue(fieldInt("IdMoves") > 0 ? Variant(int64_t(fieldInt("IdMoves"))) : Variant());
    grdPrintForms->SetListId(Options.ReadIdList("PRINTFORMS"));
    ModelCalcPanel->Load(Options.Read("MODELSCALC"), Options.ReadIdList("CORROPER"));
    // loadLookups filled this list from the allowed objects of the row shown before; now that the
    // panel holds those of the new row, it has to be filled again.
    fillCorrOperDefault();
    // The allowed records first, then the default among them.
    if (const OptionCtl* allowed = optionCtl("ANALITICLIST")) {
        // Two calls are needed: the first sets the allowed list to the reference of this object,
        // and the second narrows the default to the ids just shown.
        filterAnalitic();
        showValue(*allowed, ReadMovesOption(Options, *allowed->Option));
        filterAnalitic();
    }
    for (const OptionCtl& c : options_)
        if (c.Option->Key != "ANALITICLIST") showValue(c, ReadMovesOption(Options, *c.Option));
    loading_ = false;
    RefreshForm();
}

// A side has a meaning only with an object chosen, so the box is hidden while the key is 0.
void TfrmAdditionReestrDoc::RefreshForm() { cmbTypeMove->setVisible(registerKeyOf(*cmbTypeOper) >= 1); }

// Switches the whole window between viewing and editing. While editing, the grid and its menu are
// out of reach, so the current record cannot change under the open edit. Ok and Cancel are visible
// only in that state.
void TfrmAdditionReestrDoc::SetEnabledControl(bool Editing) {
    editing_ = Editing;
    for (TabSheet* page : pgc->pages())
        for (Control* c : page->children())
            if (c != ModelCalcPanel && c != grdPrintForms && !dynamic_cast<Label*>(c)) c->setEnabled(Editing);
    ModelCalcPanel->SetEditing(Editing);
    grdPrintForms->ListIdReadOnly = !Editing;
    BtnOk1->setVisible(Editing);
    BtnCancel1->setVisible(Editing);
    grd->setEnabled(!Editing);
    grd->setPopupMenu(Editing ? nullptr : PopupMenu);
    RefreshForm();
}

// Writes a new object, side or kind into the record and refills what depends on it. Selections
// made outside an edit or while the controls are being filled are ignored.
void TfrmAdditionReestrDoc::ChoiceChanged() {
    if (!editing_ || loading_) return;
    const int typeOper = registerKeyOf(*cmbTypeOper);
    const std::string side = cmbTypeMove->itemIndex() == 1 ? "-" : "+";
    qAdditionReestrDoc["IdTypeOper"].setAsInteger(typeOper);
    qAdditionReestrDoc["TypeMove"].setAsString(side);
    loadLookups();
    filterAnalitic();
    // Read after loadLookups, because that call decides whether the box is visible. For an object
    // without kinds of movement the stored kind becomes 0, whatever key the hidden box still
    // holds.
    const int moves = cmbMoves->visible() ? registerKeyOf(*cmbMoves) : 0;
    qAdditionReestrDoc["IdMoves"].setAsInteger(moves);
    // A new register takes what it still lacks from its object or kind.
    if (qAdditionReestrDoc.state() == qx::db::DataSetState::Insert) {
        // What has been entered so far goes into Options first; the controls are shown again from
        // Options below, and entries not written here would be lost. An existing register skips
        // this block and keeps its settings when the object changes.
        for (const OptionCtl& c : options_) WriteMovesOption(Options, *c.Option, controlValue(c));
        FillAdditionReestrDefaults(Options, typeOper, side, moves);
        // Showing the values again must not count as a choice of the user, or this method could be
        // entered a second time.
        loading_ = true;
        grdPrintForms->SetListId(Options.ReadIdList("PRINTFORMS"));
        ModelCalcPanel->Load(Options.Read("MODELSCALC"), Options.ReadIdList("CORROPER"));
        fillCorrOperDefault();
        for (const OptionCtl& c : options_) showValue(c, ReadMovesOption(Options, *c.Option));
        loading_ = false;
    }
    RefreshForm();
}

// Editing mode is switched on before the record is inserted, so the scroll handler is already
// quiet when the dataset moves to the new row.
void TfrmAdditionReestrDoc::navBtnInsert() {
    if (editing_) return;
    SetEnabledControl(true);
    scrolling_ = true;
    if (qAdditionReestrDoc.isEmpty())
        qAdditionReestrDoc.append();
    else
        qAdditionReestrDoc.insert();
    scrolling_ = false;
    // The numbers start as 0 and not NULL. The Id and the side are set after this, so the general
    // defaults cannot overwrite them.
    NullNumericFieldsToZero(qAdditionReestrDoc);
    ClearEmptyStringFields(qAdditionReestrDoc);
    qAdditionReestrDoc["Id"].setAsInteger(shop().GenId->NextId("additionreestrdoc"));
    qAdditionReestrDoc["TypeMove"].setAsString("+");
    pgc->setActivePageIndex(0);
    // Shows the new record through the usual path: the settings text is still empty, so Options is
    // loaded from an empty text and the controls lose the values of the previous row.
    ShowCurrentRow();
}

void TfrmAdditionReestrDoc::navBtnEdit() {
    if (editing_ || CurrentId() <= 0) return;
    // The dataset goes into edit first. If that throws, the window is still in viewing mode and
    // the two do not disagree.
    qAdditionReestrDoc.edit();
    SetEnabledControl(true);
    ShowCurrentRow();
}

// Copies all the fields by way of strings and then replaces those that must not be shared. The
// record and its name are saved before the insert, because afterwards the current record is the
// new one.
void TfrmAdditionReestrDoc::itemCopyClick() {
    if (editing_ || CurrentId() <= 0) return;
    TRecordStrings saved;
    RecordToStrings(qAdditionReestrDoc, saved);
    const std::string name = TrimRight(fieldText("Name"));
    SetEnabledControl(true);
    scrolling_ = true;
    qAdditionReestrDoc.insert();
    scrolling_ = false;
    NullNumericFieldsToZero(qAdditionReestrDoc);
    ClearEmptyStringFields(qAdditionReestrDoc);
    StringsToRecord(qAdditionReestrDoc, saved);
    ClearListObjects(&saved);
    // Set after StringsToRecord, which brings back the Id of the source. The copy also starts open
    // (Status 0) even when the source is closed.
    qAdditionReestrDoc["Id"].setAsInteger(shop().GenId->NextId("additionreestrdoc"));
    qAdditionReestrDoc["Status"].setAsInteger(0);
    // The rights group belongs to the source register. With 0 here the copy does not share its
    // grants, and saving it can offer a group of its own.
    qAdditionReestrDoc["IdRights"].setAsInteger(0);
    qAdditionReestrDoc["Name"].setAsString(name + " (Копия)");
    pgc->setActivePageIndex(0);
    ShowCurrentRow();
}

// Checks the filter, gathers the controls into SettingValues and posts the record. Returns true
// only after a successful save; on false the edit stays open with the entries in place, so the
// user can correct them.
bool TfrmAdditionReestrDoc::BtnOk1Click() {
    if (!editing_ || qAdditionReestrDoc.state() == qx::db::DataSetState::Browse) return false;
    std::string error;
    const std::string filter = Trim(fieldText("FilterText"));
    const TSelectedRows stored = SelectRows(MainConnectionName, "SELECT FilterText FROM AdditionReestrDoc WHERE Id = :Id",
                                            {{"Id", qx::db::Value(fieldInt("Id"))}});
    const std::string old = stored.Empty() || stored.Rows[0][0].isNull() ? "" : Trim(stored.Rows[0][0].asString());
    // The filter text is checked only when it differs from the stored one, which lets other
    // settings be saved without checking an old filter again. For a new register there is no
    // stored row and the old text counts as empty, so a new filter is checked and an empty one is
    // not.
    if (filter != old && !CheckRegisterFilterText(shop(), filter, error)) {
        ShowError(error);
        return false;
    }
    for (const OptionCtl& c : options_)
        if (controlValue(c) != ReadMovesOption(Options, *c.Option)) WriteMovesOption(Options, *c.Option, controlValue(c));
    Options.SetText("PRINTFORMS", grdPrintForms->GetListId());
    Options.SetText("CORROPER", ModelCalcPanel->CorrOperGrid->GetListId());
    const std::string models = ModelCalcPanel->GetModelsCalcText();
    // Trim serves only to find out whether there is any text; real content is stored as the panel
    // gave it, and mere blanks are stored as empty.
    Options.SetText("MODELSCALC", Trim(models).empty() ? "" : models);
    // These three keys are put into the text even when nobody has set them, each with 0, while
    // values already there are kept.
    if (!Options.Has("DEFAULTSTATUS")) Options.SetIndex("DEFAULTSTATUS", 0);
    for (const char* key : {"IDREESTRFIELDSINDOC", "IDREESTRFIELDS"})
        if (!Options.Has(key)) Options.Set(key, "0");
    qAdditionReestrDoc["SettingValues"].setAsString(Options.Text());
    NullNumericFieldsToZero(qAdditionReestrDoc);
    ClearEmptyStringFields(qAdditionReestrDoc);
    try {
        qAdditionReestrDoc.Post();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    SetEnabledControl(false);
    const int id = fieldInt("Id");
    const std::string name = TrimRight(fieldText("Name"));
    // The question comes last in the condition, so it is asked only for an open register without a
    // group whose name does not begin with "-". The register is already saved by then: a refusal
    // or a failure to create the group does not undo it, and the method still returns true.
    if (!name.starts_with("-") && fieldInt("IdRights") == 0 && fieldInt("Status") >= 0 &&
        AskRightsGroupQuestion(kRegisterCaption, "Создать группу прав для реестра <" + name + "> ?")) {
        if (!CreateAdditionReestrRights(shop(), id, error)) ShowError(error);
    }
    // Reads the list again so that the grid and the record also show a group number written just
    // now by a separate update.
    navBtnRefresh();
    return true;
}

// Cancelling the record restores the bound fields only. The controls filled from Options still
// hold the abandoned entries until ShowCurrentRow loads the stored row again.
void TfrmAdditionReestrDoc::BtnCancel1Click() {
    if (!editing_) return;
    scrolling_ = true;
    qAdditionReestrDoc.cancel();
    scrolling_ = false;
    SetEnabledControl(false);
    ShowCurrentRow();
}

void TfrmAdditionReestrDoc::itemStatusClick() {
    if (editing_ || CurrentId() <= 0) return;
    // Works as a switch: 0 becomes -1, and any other status goes back to 0, which opens the
    // register again.
    const int status = fieldInt("Status") == 0 ? -1 : 0;
    shop().ExecSQL("UPDATE AdditionReestrDoc SET Status = :Status WHERE Id = :Id",
                   {{"Status", qx::db::Value(status)}, {"Id", qx::db::Value(CurrentId())}});
    navBtnRefresh();
}

// The check comes before the question, so the user is not asked to confirm a deletion that would
// then be refused. The list is read again after a failure as well, to show what is really stored.
void TfrmAdditionReestrDoc::navBtnDelete() {
    const int id = CurrentId();
    if (editing_ || id <= 0) return;
    std::string reason;
    if (!CheckAdditionReestrForDelete(shop(), id, reason)) {
        ShowWarning(reason);
        return;
    }
    if (!AskQuestion("Виды движения", "Удалять текущую запись ?")) return;
    if (!DeleteAdditionReestr(shop(), id, reason)) ShowError(reason);
    navBtnRefresh();
}

void TfrmAdditionReestrDoc::itemCreateGrupRightsClick() {
    if (editing_ || CurrentId() <= 0) return;
    std::string error;
    if (!CreateAdditionReestrRights(shop(), CurrentId(), error)) {
        // A text with this beginning is shown as a warning and any other text as an error, so the
        // wording of the message from CreateAdditionReestrRights matters here. A failure without a
        // text passes silently.
        if (error.starts_with("Группа прав"))
            ShowWarning(error);
        else if (!error.empty())
            ShowError(error);
    }
    navBtnRefresh();
}

// Removes the rights of the current register and leaves the register itself. The list is then read
// again to show its group number as it is now stored.
void TfrmAdditionReestrDoc::N2Click() {
    if (editing_ || CurrentId() <= 0) return;
    DeleteAdditionReestrRights(shop(), CurrentId());
    navBtnRefresh();
}

// Adds or removes the picked ids in one list of all the marked registers. The current row has no
// part in it: with nothing marked, the method ends before the picker opens.
void TfrmAdditionReestrDoc::ChangeList(const std::string& Caption, const std::string& Key, const std::string& Table,
                                       const std::string& ParentField, const std::string& Filter, bool Add) {
    if (editing_) return;
    std::vector<int> ids;
    for (const std::string& m : InsertRecord->Marks()) ids.push_back(StrToIntSafe(m));
    if (ids.empty()) return;
    std::optional<std::vector<int>> picked;
    // PickIds, when set, stands in for the dialog and lets the method run without a screen. On
    // either path an unset result means a cancelled pick and changes nothing, while an empty
    // selection that was confirmed is still passed on.
    if (PickIds) {
        picked = PickIds(Caption, Table, ParentField, Filter);
    } else {
        CheckedIdsRequest r{"", MainConnectionName, Caption, Filter, ParentField, "NAME", "ID", Table};
        std::string result;
        if (ChooseCheckedIds(r, result)) {
            picked.emplace();
            for (int64_t id : IdList::Parse(result)) picked->push_back(int(id));
        }
    }
    if (!picked) return;
    std::string error;
    if (!ChangeAdditionReestrIdList(shop(), ids, Key, *picked, Add, error) && !error.empty()) ShowError(error);
    navBtnRefresh();
}

// At most one such window is open: a second call brings the existing one to the front with its
// state untouched. A new window is put into viewing mode first, so that InitQuery fills it with
// the controls already locked, and it is shown only after the first row is loaded.
TfrmAdditionReestrDoc* OpenAdditionReestrDoc() {
    if (Form* open = app().findForm("frmAdditionReestrDoc"))
        if (auto* kart = dynamic_cast<TfrmAdditionReestrDoc*>(open)) {
            kart->SetFocus();
            return kart;
        }
    auto* kart = app().createForm<TfrmAdditionReestrDoc>("frmAdditionReestrDoc");
    kart->SetEnabledControl(false);
    kart->InitQuery();
    kart->setWindowState(WindowState::Maximized);
    kart->show();
    return kart;
}
