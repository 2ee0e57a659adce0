/*
 * Gathers the settings of a planning run in a dialog and hands them over as TPlannerSettings. The
 * hook installed at the end creates the dialog, shows it and calls FillSettings after OK. FormShow
 * restores the last choices through Layout, and BtnOk1Click stores them before it checks them. The
 * user works in one of two ways: picking customers into Kontragents, or picking orders into
 * InvoiceIds, from which the customers are derived on OK. The chosen section decides which
 * movement kinds and objects of accounting are offered, and movesType_ and typeKontragent_
 * remember what was loaded last.
 */
#include "logistics/planner/ShopInvoicePlanerSet.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "goods/LabelKart.h"
#include "logistics/ReestrDocShow.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "logistics/planner/ShopInvoicePlanerSet2.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/csInsBDBGrid.h"

using namespace qx::ui;

// ------------------------------------------------------------ stored lists

std::vector<TChosenCustomer> ParsePlannerCustomerPairs(std::string_view Text) {
    // Reads the text that PlannerCustomerPairsText writes: "12=3,15=4" gives record 12 of type 3
    // and record 15 of type 4. Names stay empty until ReadPlannerCustomerNames fills them. A
    // malformed item is skipped and the rest are still read.
    std::vector<TChosenCustomer> out;
    for (const std::string& item : SplitText(Text, ',')) {
        // The split is at the first sign, so "12=3=4" leaves "3=4" as the second part, which is
        // then refused as not being a number.
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        const std::string a = Trim(item.substr(0, eq)), b = Trim(item.substr(eq + 1));
        // Only whole numbers: "1) or (1=1" is no pair of ids.
        auto number = [](const std::string& s) {
            // Nine digits at most keep the value within int: 999999999 still fits, so std::stoi
            // cannot overflow. A minus sign is not a digit, so negative numbers give 0 as well.
            if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
            return std::stoi(s);
        };
        const int spr = number(a), type = number(b);
        // Zero stands for a refused text as well as for an id of 0, and either one drops the pair.
        if (spr > 0 && type > 0) out.push_back({spr, type, ""});
    }
    return out;
}

// The names are left out, as they are read again from the database on restoring. An empty list
// gives an empty text.
std::string PlannerCustomerPairsText(const std::vector<TChosenCustomer>& Customers) {
    std::string text;
    for (const TChosenCustomer& c : Customers)
        text += (text.empty() ? "" : ",") + std::to_string(c.IdSpr) + "=" + std::to_string(c.IdType);
    return text;
}

// Runs one query per customer. A record that is not found gets an empty name but stays in the list
// with its ids.
void ReadPlannerCustomerNames(std::vector<TChosenCustomer>& Customers) {
    for (TChosenCustomer& c : Customers) {
        const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT Name FROM COMMONSPR WHERE Id=:Id",
                                               {{"Id", qx::db::Value(c.IdSpr)}});
        c.Name = v.isEmpty() ? std::string() : Trim(v.asString());
    }
}

TSqlCondition PlannerCounterpartyTypes(const std::vector<std::string>& CorrOperLists) {
    // The condition starts with a complete comparison, so it can stand after WHERE even if no list
    // adds anything, and further parts can simply be joined with OR.
    TSqlCondition c{"Id = 0", {}};
    int n = 0;
    for (const std::string& list : CorrOperLists) {
        if (Trim(list).empty()) continue;
        // Each list gets its own parameter prefix. For "3,5", a blank list and "7" the prefixes
        // are Corr1_ and Corr2_; with a shared prefix the parameters of different lists could
        // clash in the joined text.
        const TSqlCondition ids = SQLWhereFromCommaString(IdList::Parse(list).Joined(), "Id", "Corr" + std::to_string(++n) + "_");
        if (ids.Empty()) continue;
        c.Text += " OR " + ids.Text;
        // The parameters travel with the text that names them; the caller binds them by name.
        c.Params.insert(c.Params.end(), ids.Params.begin(), ids.Params.end());
    }
    return c;
}

// ------------------------------------------------------------------ dialog

int TfrmShopInvoicePlanerSet::keyOf(const LookupComboBox& C) {
    // A lookup with no choice gives 0, so callers test for "nothing chosen" with <= 0.
    const Variant v = C.keyValue();
    return v.isNull() ? 0 : int(v.asIntOr());
}

// Keeps the ids that fit a positive int. 2147483648 is dropped, where a plain cast would turn it
// into a different id.
std::vector<int> TfrmShopInvoicePlanerSet::idsOf(std::string_view Text) {
    std::vector<int> out;
    for (int64_t id : IdList::Parse(Text))
        if (id > 0 && id <= INT32_MAX) out.push_back(int(id));
    return out;
}

// Writes the comma-separated form that idsOf reads back: 4 and 9 become "4,9", and an empty list
// an empty text.
std::string TfrmShopInvoicePlanerSet::joined(const std::vector<int>& Ids) {
    std::string text;
    for (int id : Ids) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

Label* TfrmShopInvoicePlanerSet::caption(Control* Parent, const char* Name, const char* Text, int Left, int Top,
                                         int Width) {
    // The caller passes the Top of the control next to the label; the 3 pixels bring the text
    // level with it, so Top 88 puts the label at 91.
    auto* l = Parent->add<Label>(Name);
    l->setCaption(Text);
    l->setBounds(Left, Top + 3, Width, 18);
    return l;
}

// A cleared date counts as today, and the time of day is cut off, so FillSettings always passes
// whole days.
TDateTime TfrmShopInvoicePlanerSet::dateOf(const TcsDateTimeEdit& E) {
    const Variant v = E.TextDate();
    return v.isNull() ? TDateTime::today() : DateOnly(v.asDateTime());
}

TfrmShopInvoicePlanerSet::TfrmShopInvoicePlanerSet(Component* owner) : TFormKart(owner) {
    setCaption("Работа с заказами");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(640, 470);
    setHelpContext(*this, 99);
    qTypeKontragent.SetDatabaseName(MainConnectionName);
    // makeTypeKontragentQuery replaces this text with a narrower one before it opens the query.
    qTypeKontragent.SetSqlText("SELECT * FROM Type_oper ORDER BY Name");

    AskSectionPanel1 = add<TAskSectionPanel>("AskSectionPanel1");
    AskSectionPanel1->setBounds(8, 4, 620, 75);
    AskSectionPanel1->SetDatabaseName(MainConnectionName);
    {
        // The panel's own exit handler is kept and called first, so that the panel has finished
        // its work on the input before AskSectionPanel1Exit reads the section type.
        NotifyEvent own = AskSectionPanel1->cbObjects->OnExit;
        AskSectionPanel1->cbObjects->OnExit = [this, own](Component* s) {
            if (own) own(s);
            AskSectionPanel1Exit();
        };
        // The second way in which the section changes: a code set by the user takes effect without
        // waiting for the focus to leave the list of objects.
        AskSectionPanel1->SectionPanel->AfterUserSetCode = [this](Component*) { AskSectionPanel1Exit(); };
    }

    caption(this, "lblDocStatus", "Статус документов", 8, 88, 170);
    cmbDocStatus = add<ComboBox>("cmbDocStatus");
    cmbDocStatus->setStyle(ComboBox::Style::DropDownList);
    // The item's index is what gets stored and what FillSettings passes as DocStatus, so the order
    // of the items matters.
    cmbDocStatus->setItems({"Черновик", "Чистовик"});
    cmbDocStatus->setItemIndex(0);
    cmbDocStatus->setBounds(180, 88, 140, 24);
    cmbDocStatus->setHint("В каком статусе формировать документы (Черновик/ Чистовик)");
    caption(this, "lblDateDoc", "Дата документа", 330, 88, 110);
    dtpDateDoc = add<TcsDateTimeEdit>("dtpDateDoc");
    dtpDateDoc->setBounds(444, 88, 110, 24);

    caption(this, "lblMoves", "Вид движения", 8, 118, 170);
    cmbMoves = add<LookupComboBox>("cmbMoves");
    cmbMoves->setBounds(180, 118, 440, 24);
    cmbMoves->setHint("Вид движения, в который попадут сформированные документы (Alt+стрелка вниз открывает список)");

    caption(this, "lblAllLabel", "Ограничение списка товаров ", 8, 148, 170);
    cmbAllLabel = add<ComboBox>("cmbAllLabel");
    cmbAllLabel->setStyle(ComboBox::Style::DropDownList);
    // The order is fixed by the code: index 1 means chosen documents and 2 the goods filter
    // throughout this form, and the index is passed on as AssortmentMode.
    cmbAllLabel->setItems({"Весь ассортимент товаров", "Ассортимент из накладной", "По фильтру"});
    cmbAllLabel->setItemIndex(0);
    cmbAllLabel->setBounds(180, 148, 250, 24);
    btnSelectDocs = add<Button>("btnSelectDocs");
    btnSelectDocs->setCaption("Выбрать документы");
    btnSelectDocs->setBounds(440, 147, 180, 26);
    btnSelectDocs->setVisible(false);
    lblSelectdoc = add<Label>("lblSelectdoc");
    lblSelectdoc->setCaption("");
    lblSelectdoc->setBounds(180, 176, 440, 18);

    caption(this, "lblPrim", "Примечание", 8, 200, 170);
    edtPrim = add<Edit>("edtPrim");
    edtPrim->setBounds(180, 200, 440, 24);
    edtPrim->setHint("Примечание для сформированных документов");

    auto* period = add<Label>("lblPeriod");
    period->setCaption("Период анализа заказов для загрузки количества к отгрузке в форму распределения");
    period->setBounds(8, 234, 620, 18);
    lblPeriodFrom = caption(this, "lblPeriodFrom", "с", 8, 258, 20);
    dtp1 = add<TcsDateTimeEdit>("dtp1");
    dtp1->setBounds(30, 258, 110, 24);
    lblPeriodTo = caption(this, "lblPeriodTo", "по", 150, 258, 24);
    dtp2 = add<TcsDateTimeEdit>("dtp2");
    dtp2->setBounds(178, 258, 110, 24);

    rdbChoice = add<RadioGroup>("rdbChoice");
    // ChooseOrders tests for index 1, so swapping the two items would swap the modes.
    rdbChoice->setItems({"Выбирать контрагентов", "Выбирать заказы"});
    rdbChoice->setColumns(2);
    rdbChoice->setItemIndex(0);
    rdbChoice->setBounds(8, 286, 420, 56);
    btnKontragents = add<Button>("btnKontragents");
    btnKontragents->setCaption("Чьи заказы анализируем");
    btnKontragents->setBounds(440, 302, 180, 26);
    memoKontragents = add<Memo>("memoKontragents");
    memoKontragents->setReadOnly(true);
    memoKontragents->setWordWrap(true);
    memoKontragents->setBounds(8, 350, 612, 72);
    chbLookStatus0 = add<CheckBox>("chbLookStatus0");
    chbLookStatus0->setCaption("Учитывать накладные-черновики ");
    chbLookStatus0->setVisible(false);

    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("OK");
    BtnOk1->setBounds(442, 432, 85, 26);
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setBounds(535, 432, 85, 26);
    Layout = make<TFormLayout>("FormLayout1");

    // One customers' form serves all the openings of this dialog; btnKontragentsClick gives it the
    // query and the current choice before each showing.
    frmSelectCustomer = make<TfrmShopInvoicePlanerSelectCustomer>("frmShopInvoicePlanerSelectCustomer");
    const TDateTime today = TDateTime::today();
    // The period is not among the stored values, so it starts as today.
    dtp1->SetTextDate(Variant(today));
    dtp2->SetTextDate(Variant(today));

    // Only OK's handler closes the dialog with OK.
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    cmbAllLabel->OnChange = [this](Component*) { cmbAllLabelChange(); };
    cmbAllLabel->OnExit = [this](Component*) { cmbAllLabelChange(); };
    btnSelectDocs->OnClick = [this](Component*) { btnSelectDocsClick(); };
    btnKontragents->OnClick = [this](Component*) { btnKontragentsClick(); };
    rdbChoice->OnClick = [this](Component*) {
        if (rdbChoice->itemIndex() == 1) rdb2Click();
        else rdb1Click();
    };
    OnShow = [this](Component*) { FormShow(); };
}

TfrmShopInvoicePlanerSet::~TfrmShopInvoicePlanerSet() = default;

bool TfrmShopInvoicePlanerSet::ChooseOrders() const { return rdbChoice->itemIndex() == 1; }

// Reloads a list and keeps the user's choice where it can. If key 8 was chosen and the new rows
// still contain it, 8 stays chosen; if no positive key remains, the first row is taken. An empty
// result leaves nothing chosen.
void TfrmShopInvoicePlanerSet::fillLookup(LookupComboBox& Box, const std::string& Sql, const TSqlParamValues& Params) {
    const TSelectedRows r = SelectRows(MainConnectionName, Sql, Params);
    std::vector<std::string> names;
    std::vector<Variant> keys;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        // Names and keys are filled in the same pass, since the box pairs them by position. A null
        // name becomes an empty string and does not drop the row.
        names.push_back(r.Field(i, "NAME").isEmpty() ? std::string() : Trim(r.Field(i, "NAME").asString()));
        keys.push_back(Variant(int(r.Field(i, "ID").asInt64())));
    }
    // The key is taken before setList replaces the rows and put back afterwards.
    const Variant before = Box.keyValue();
    Box.setList(std::move(names), std::move(keys));
    Box.setKeyValue(before);
    // The first row while none of the list is chosen.
    if (keyOf(Box) <= 0 && !Box.keys().empty()) Box.setKeyValue(Box.keys().front());
}

void TfrmShopInvoicePlanerSet::openMoves(int IdTypeSection) {
    // Offers kinds with IsInvoice = 0, whereas the orders themselves are looked up in
    // btnKontragentsClick through kinds with IsInvoice = 1.
    fillLookup(*cmbMoves,
               "SELECT * FROM Moves WHERE TypeMove = '-' AND IsInvoice = 0 and IdTypeSection = :IdTypeSection and "
               "LetInvoiceOut = 1 ORDER BY Moves.Name",
               {{"IdTypeSection", qx::db::Value(IdTypeSection)}});
    // Noted after the list is filled, so a query that throws leaves the old value and the next
    // check against movesType_ tries again.
    movesType_ = IdTypeSection;
}

void TfrmShopInvoicePlanerSet::FormShow() {
    // The layout gets its name first, because the reads below go through it.
    Layout->SetLayoutName(name());
    InvoiceIds.clear();
    // The lists are loaded and the date is set before the stored values are touched, so the dialog
    // can be used even if restoring them fails.
    openMoves(0);
    MakeTypeKontragentQuery();
    dtpDateDoc->SetTextDate(Variant(TDateTime::today()));
    try {
        readLayoutValues();
        // The orders are read after readLayoutValues and before the mode is applied, since the
        // memo below shows their count.
        InvoiceIds = idsOf((Layout->ReadControlValue("IdInvoiceList")));
        rdbChoice->setItemIndex(UpperCaseRus(Layout->ReadControlValue("rdb2.Checked")) == "TRUE" ? 1 : 0);
        // The mode is applied after the assortment was restored: in orders mode rdb2Click sets the
        // assortment back to index 0, whatever was stored.
        if (ChooseOrders()) rdb2Click();
        else rdb1Click();
        if (ChooseOrders() && !InvoiceIds.empty())
            memoKontragents->setText("Выбрано документов-заказов: " + std::to_string(InvoiceIds.size()));
        else
            showKontragents();
        // The movement kind comes after the section, because restoring the section may reload
        // cmbMoves. A stored kind that the list no longer holds gives way to the first row.
        if (const int moves = StrToIntSafe(Layout->ReadControlValue("cmbMoves.KeyValue")); moves > 0) {
            cmbMoves->setKeyValue(Variant(moves));
            if (keyOf(*cmbMoves) <= 0 && !cmbMoves->keys().empty()) cmbMoves->setKeyValue(cmbMoves->keys().front());
        }
    } catch (const std::exception&) {
        // A stored choice that no longer fits leaves the defaults.
        LogSwallowedError("the planner's stored choices were not restored");
    }
    // Stands outside the try block, so the focus is set even when restoring the choices failed.
    AskSectionPanel1->SetFocus();
}

void TfrmShopInvoicePlanerSet::readLayoutValues() {
    auto stored = [this](const char* Name) { return Layout->ReadControlValue(Name); };
    // The section code is restored only together with a valid type, and the type goes in first.
    if (const int type = StrToIntSafe(stored("AskSectionPanel1.TypeSection")); type > 0) {
        AskSectionPanel1->SetTypeSection(type);
        AskSectionPanel1->SetCodeSection(stored("AskSectionPanel1.CodeSection"));
    }
    // Called directly so that the movement kinds and the objects of accounting match the section
    // just restored, before the rest is read.
    AskSectionPanel1Exit();
    const int status = StrToIntSafe(stored("cmbDocStatus.ItemIndex"));
    cmbDocStatus->setItemIndex(status == 1 ? 1 : 0);
    const int restriction = StrToIntSafe(stored("cmbAllLabel.ItemIndex"));
    // A stored index outside 0 to 2 falls back to the whole assortment: 7 becomes 0.
    cmbAllLabel->setItemIndex(restriction >= 0 && restriction <= 2 ? restriction : 0);
    cmbAllLabelChange();
    // Stored document ids count only in the mode that uses them; in the others the list starts
    // empty.
    DocIds = cmbAllLabel->itemIndex() == 1 ? idsOf((stored("ShopInvoicePlaner.IdDocString")))
                                           : std::vector<int>{};
    // The filter itself is not stored, only its description. The label may therefore show a filter
    // while GoodsFilter is empty, and BtnOk1Click then asks for it again.
    GoodsFilter = {};
    if (cmbAllLabel->itemIndex() == 1 && !DocIds.empty())
        lblSelectdoc->setCaption("Выбрано документов: " + std::to_string(DocIds.size()));
    else if (cmbAllLabel->itemIndex() == 2)
        lblSelectdoc->setCaption(stored("lblSelectDoc.Caption"));
    else
        lblSelectdoc->setCaption("");
    edtPrim->setText(stored("edtPrim.Text"));
    // The stored text holds ids alone, so the names are looked up here for the memo.
    Kontragents = ParsePlannerCustomerPairs(stored("S_TypeKontrAgents"));
    ReadPlannerCustomerNames(Kontragents);
}

// The memo is for display; the ids stay in Kontragents. Each name is followed by a separator, so A
// and B appear as "A, B, ".
void TfrmShopInvoicePlanerSet::showKontragents() {
    std::string text;
    for (const TChosenCustomer& c : Kontragents) text += c.Name + ", ";
    memoKontragents->setText(text);
}

// Brings everything that depends on the section up to date. makeTypeKontragentQuery already
// reloads the movement kinds when the type differs, so the check below acts only if movesType_
// still does not match.
void TfrmShopInvoicePlanerSet::AskSectionPanel1Exit() {
    MakeTypeKontragentQuery();
    const int type = AskSectionPanel1->IdTypeOper();
    if (type != movesType_) openMoves(type);
}

void TfrmShopInvoicePlanerSet::MakeTypeKontragentQuery() {
    // The CorrOper lists of these movement kinds together decide which objects of accounting can
    // be picked as counterparties.
    makeTypeKontragentQuery("SELECT Id, Name, CorrOper FROM Moves WHERE TypeMove = '-' AND IdTypeSection = "
                            ":IdTypeSection AND Status >= 0 AND LetInvoiceOut = 1 ORDER BY Id");
}

// Runs KindsSql for the current section type, joins the CORROPER lists of its rows into one
// condition and opens qTypeKontragent with it. KindsSql has to return a CORROPER column and use
// the IdTypeSection parameter.
void TfrmShopInvoicePlanerSet::makeTypeKontragentQuery(const std::string& KindsSql) {
    const int type = AskSectionPanel1->IdTypeOper();
    if (type != movesType_) openMoves(type);
    const TSelectedRows kinds = SelectRows(MainConnectionName, KindsSql, {{"IdTypeSection", qx::db::Value(type)}});
    std::vector<std::string> lists;
    for (size_t i = 0; i < kinds.Rows.size(); ++i)
        if (!kinds.Field(i, "CORROPER").isEmpty()) lists.push_back(kinds.Field(i, "CORROPER").asString());
    const TSqlCondition c = PlannerCounterpartyTypes(lists);
    // With the same text and the same values the open query is kept, along with its current row.
    // Both are compared, because two sections can give equal texts with different ids. The test
    // for an open query lets a failed opening be tried again.
    if (qTypeKontragent.active() && c.Text == typeKontragent_.Text && c.Params == typeKontragent_.Params) return;
    typeKontragent_ = c;
    if (qTypeKontragent.active()) qTypeKontragent.close();
    qTypeKontragent.SetSqlText("SELECT Id, Name, Type_spr FROM Type_oper WHERE " + c.Text + " ORDER BY Name");
    // The values are set after the text, since the parameters are found by the names that the new
    // text contains.
    for (const auto& [n, v] : c.Params)
        if (qx::db::Param* p = qTypeKontragent.ParamByName(n)) p->set(v);
    qTypeKontragent.open();
}

// One button serves two modes: with index 1 it picks documents, with 2 it sets the filter, and
// with 0 it is hidden. Code that sets the index itself calls this method afterwards or sets the
// button on its own.
void TfrmShopInvoicePlanerSet::cmbAllLabelChange() {
    const int mode = cmbAllLabel->itemIndex();
    btnSelectDocs->setVisible(mode == 1 || mode == 2);
    btnSelectDocs->setCaption(mode == 2 ? "Установить фильтр" : "Выбрать документы");
}

void TfrmShopInvoicePlanerSet::btnSelectDocsClick() {
    lblSelectdoc->setCaption("");
    if (cmbAllLabel->itemIndex() == 1) {
        // The old documents are dropped before the selection opens, so cancelling leaves none, and
        // OK in this mode then asks for documents.
        DocIds.clear();
        if (!MainShop) return;
        bool redKol = true, recalc = false;
        std::string ids;
        if (ShopDocOf(*MainShop).SelectDocIdList("", false, redKol, false, recalc, ids))
            DocIds = idsOf((ids));
        if (!DocIds.empty()) lblSelectdoc->setCaption("Выбрано документов: " + std::to_string(DocIds.size()));
    } else if (cmbAllLabel->itemIndex() == 2) {
        TSqlCondition condition;
        std::string description;
        if (ShowLabelFilterDialog(condition, description, "L", "", "")) {
            GoodsFilter = condition;
            lblSelectdoc->setCaption(description);
        } else {
            // Cancelling the filter returns to the whole assortment, and the button is hidden with
            // it.
            GoodsFilter = {};
            cmbAllLabel->setItemIndex(0);
            cmbAllLabelChange();
        }
    }
}

void TfrmShopInvoicePlanerSet::btnKontragentsClick() {
    if (!ChooseOrders()) {
        frmSelectCustomer->TypeKontragents = &qTypeKontragent;
        frmSelectCustomer->Preload(Kontragents);
        // The customers' form works on its own copy, so Kontragents stays as it was unless the
        // user confirms.
        if (frmSelectCustomer->showModal() != mr::Ok) return;
        Kontragents = frmSelectCustomer->Chosen.Lines;
        showKontragents();
        return;
    }
    // From here on the user picks orders. The earlier orders are dropped first, so closing the
    // list without OK leaves none chosen.
    InvoiceIds.clear();
    const TSelectedRows kinds =
        SelectRows(MainConnectionName, "SELECT * FROM Moves WHERE TypeMove = '-' AND IsInvoice = 1 AND Status >= 0");
    // One pass collects the ids of the order kinds and the field sets they refer to. Empty and
    // zero references are skipped.
    IdList moves, fields;
    for (size_t i = 0; i < kinds.Rows.size(); ++i) {
        moves.Add(kinds.Field(i, "ID").asInt64());
        for (const char* f : {"IDREESTRFIELDS", "IDREESTRFIELDSINDOC"})
            if (const qx::db::Value& v = kinds.Field(i, f); !v.isEmpty() && v.asInt64() > 0) fields.Add(v.asInt64());
    }
    // Without a single order kind there is nothing to filter by, so the list is not opened.
    if (moves.Empty()) {
        ShowInfo("Не найдено видов движения со статусом <Заказы>");
        return;
    }
    auto* list = make<TfrmReestrDocShow>("frmReestrDocShow");
    // Watches the list while it is shown, so that the code at the end frees it only if it still
    // exists.
    Watch<TfrmReestrDocShow> held(list);
    const TSqlCondition kindsOf = SQLWhereFromCommaString(moves.Joined(), "Main.IdMoves", "IdMoves");
    // Leaves orders with an open remainder: 10 - 7 - 3 gives 0 and drops out, 10 - 7 - 2 gives 1
    // and stays. Comparing with 0.0001 and not with 0 keeps tiny rounding remainders from counting
    // as open.
    list->Filter.Text = "Main.Status+0 > 0 and Main.IdMoves > 0 and Main.IsInvoice = 1 and " + kindsOf.Text +
                        " and (Main.KolInvoice - Main.KolInvoiceOut - Main.KolNoActual > 0.0001) " +
                        " and Main.IdSpr2 = :IdSection";
    // The assignment replaces the whole list, so IdSection has to be added after it.
    list->Filter.Params = kindsOf.Params;
    list->Filter.Params.emplace_back("IdSection", qx::db::Value(AskSectionPanel1->IdSection()));
    list->ReestrFields = fields.Joined();
    if (list->showModal() == mr::Ok) {
        std::vector<int> ids;
        // Marks come as strings and are turned into ids; anything that does not give a positive
        // number is skipped.
        if (TqxInsertRecord* marks = list->grd->InsertRecord())
            for (const std::string& m : marks->Marks())
                if (const int id = StrToIntSafe(m); id > 0) ids.push_back(id);
        InvoiceIds = ids;
        memoKontragents->setText("Выбрано документов-заказов: " + std::to_string(ids.size()));
    }
    if (TfrmReestrDocShow* f = held.get()) f->free();
}

// Switches the controls to picking customers. The assortment can be chosen again, and its button
// is shown or hidden according to the current index.
void TfrmShopInvoicePlanerSet::rdb1Click() {
    btnKontragents->setCaption("Чьи заказы анализируем");
    cmbAllLabel->setEnabled(true);
    cmbAllLabelChange();
    for (Control* c : std::initializer_list<Control*>{lblPeriodFrom, dtp1, dtp2}) c->setVisible(true);
}

void TfrmShopInvoicePlanerSet::rdb2Click() {
    btnKontragents->setCaption("Какие заказы анализируем");
    // Orders are analysed against the whole assortment, so the index is forced to 0 and the box
    // locked. FillSettings then passes neither documents nor a goods filter.
    cmbAllLabel->setItemIndex(0);
    cmbAllLabel->setEnabled(false);
    for (Control* c : std::initializer_list<Control*>{btnSelectDocs, lblPeriodFrom, dtp1, dtp2}) c->setVisible(false);
}

// The names used here must match those in readLayoutValues and FormShow, or a value is written but
// not found again at the next opening.
void TfrmShopInvoicePlanerSet::writeLayoutValues() {
    Layout->WriteControlValue("AskSectionPanel1.TypeSection", std::to_string(AskSectionPanel1->TypeSection()));
    Layout->WriteControlValue("AskSectionPanel1.CodeSection", AskSectionPanel1->CodeSection());
    Layout->WriteControlValue("cmbDocStatus.ItemIndex", std::to_string(cmbDocStatus->itemIndex()));
    Layout->WriteControlValue("cmbAllLabel.ItemIndex", std::to_string(cmbAllLabel->itemIndex()));
    Layout->WriteControlValue("cmbMoves.KeyValue", std::to_string(keyOf(*cmbMoves)));
    Layout->WriteControlValue("ShopInvoicePlaner.IdDocString", joined(DocIds));
    Layout->WriteControlValue("lblSelectDoc.Caption", lblSelectdoc->caption());
    Layout->WriteControlValue("edtPrim.Text", edtPrim->text());
    // Holds for picking customers; in orders mode BtnOk1Click overwrites this value with an empty
    // text.
    Layout->WriteControlValue("S_TypeKontrAgents", PlannerCustomerPairsText(Kontragents));
}

// Stores the choices, works out the customers and then checks the input. The modal result is set
// at the very end, so each early return leaves the dialog open with the entries in place. The
// choices are stored even if a check then fails.
void TfrmShopInvoicePlanerSet::BtnOk1Click() {
    const int restriction = cmbAllLabel->itemIndex();
    try {
        writeLayoutValues();
        Layout->WriteControlValue("rdb1.Checked", ChooseOrders() ? "FALSE" : "TRUE");
        Layout->WriteControlValue("rdb2.Checked", ChooseOrders() ? "TRUE" : "FALSE");
        // Orders are remembered in their own mode alone, so a later opening in customers' mode
        // does not bring old ones back.
        Layout->WriteControlValue("IdInvoiceList", ChooseOrders() ? joined(InvoiceIds) : std::string());
        if (ChooseOrders()) Layout->WriteControlValue("S_TypeKontrAgents", "");
    } catch (const std::exception&) {
        // Not remembering the choices does not stop the planning.
        LogSwallowedError("the planner's choices were not remembered");
    }
    if (ChooseOrders()) {
        // The customers are those of the chosen orders.
        Kontragents.clear();
        const TSqlCondition ids = SQLWhereFromCommaString(joined(InvoiceIds), "Main.Id", "IdOrder");
        // With no orders chosen the customers stay empty, and the check further down stops the
        // user with its message.
        if (!ids.Empty()) {
            const TSelectedRows r = SelectRows(MainConnectionName,
                                               "SELECT Main.IdType1, Main.IdSpr1 FROM Main WHERE " + ids.Text +
                                                   " GROUP BY Main.IdType1, Main.IdSpr1",
                                               ids.Params);
            // The columns are selected as type and then record, while TChosenCustomer begins with
            // the record, hence index 1 before index 0. Grouping gives one row per pair, so a
            // customer with three chosen orders appears once.
            for (size_t i = 0; i < r.Rows.size(); ++i)
                Kontragents.push_back({int(r.Rows[i][1].asIntOr()), int(r.Rows[i][0].asIntOr()), ""});
            ReadPlannerCustomerNames(Kontragents);
        }
    }
    // The documents are made of this kind: none is made without one.
    if (keyOf(*cmbMoves) <= 0) {
        ShowInfo("Укажите <Вид движения> формируемых документов");
        if (cmbMoves->canFocus()) cmbMoves->setFocus();
        return;
    }
    if (Kontragents.empty()) {
        ShowInfo("Укажите список контрагентов для распределения заказов");
        if (btnKontragents->canFocus()) btnKontragents->setFocus();
        return;
    }
    if (restriction == 1 && DocIds.empty()) {
        ShowInfo("Укажите документы для анализа");
        // The button is made visible before it is given the focus.
        btnSelectDocs->setVisible(true);
        if (btnSelectDocs->canFocus()) btnSelectDocs->setFocus();
        return;
    }
    // The goods filter is not kept between runs: it is asked for again.
    if (restriction == 2 && GoodsFilter.Empty()) {
        // The filter dialog opens straight from OK. If it is cancelled the assortment is back at
        // index 0 and this click ends here; the next OK goes through with the whole assortment.
        btnSelectDocsClick();
        if (GoodsFilter.Empty()) return;
    }
    setModalResult(mr::Ok);
}

// Copies the state of the controls into S, so it has to run while the dialog still exists.
// BtnOk1Click has checked the required entries by then. S is overwritten field by field.
void TfrmShopInvoicePlanerSet::FillSettings(TPlannerSettings& S) const {
    S.Mode = 1;
    S.IdSection = AskSectionPanel1->IdSection();
    S.IdShop = AskSectionPanel1->IdShop();
    S.Customers.clear();
    // Only the two ids are passed on; the names served the display.
    for (const TChosenCustomer& c : Kontragents) S.Customers.push_back({c.IdSpr, c.IdType});
    S.Dat1 = dateOf(*dtp1);
    S.Dat2 = dateOf(*dtp2);
    S.ChooseOrders = ChooseOrders();
    // Lists that belong to a mode not in use are passed empty, even if the user filled them before
    // switching. The same holds for the documents and the filter below.
    S.OrderIds = ChooseOrders() ? InvoiceIds : std::vector<int>{};
    // A box without a selection gives -1, which counts as the whole assortment.
    S.AssortmentMode = cmbAllLabel->itemIndex() < 0 ? 0 : cmbAllLabel->itemIndex();
    S.AssortmentDocIds = S.AssortmentMode == 1 ? DocIds : std::vector<int>{};
    S.GoodsFilter = S.AssortmentMode == 2 ? GoodsFilter : TSqlCondition{};
    S.IdMoves = keyOf(*cmbMoves);
    S.DocStatus = cmbDocStatus->itemIndex() == 1 ? 1 : 0;
    S.DateDoc = dateOf(*dtpDateDoc);
    S.Prim = edtPrim->text();
}

// ------------------------------------------------------------------- hooks

void InstallInvoicePlanerSetup() {
    // The planner reaches this dialog through a hook, and the returned flag tells it whether the
    // user confirmed. After a cancel, Settings is left untouched.
    InvoicePlanerHooks().ShipmentSetup = [](TShopInvoicePlaner& Planer, TPlannerSettings& Settings) {
        auto* d = app().createForm<TfrmShopInvoicePlanerSet>("frmShopInvoicePlanerSet");
        Watch<TfrmShopInvoicePlanerSet> held(d);
        // Set before showModal, so the planner is at hand while the dialog runs.
        d->Planer = &Planer;
        d->setWindowState(WindowState::Maximized);
        const bool ok = d->showModal() == mr::Ok;
        // The settings are read before the form is freed, because FillSettings takes them from its
        // controls.
        if (ok) d->FillSettings(Settings);
        if (TfrmShopInvoicePlanerSet* f = held.get()) f->free();
        return ok;
    };
    // The setup for the supply side is installed in the same call, so one call at start-up covers
    // both.
    InstallInvoicePlanerSupplySetup();
}
