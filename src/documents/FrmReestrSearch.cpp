/*
 * Lets a user find one document in a list by a single condition, entered on one page of a shared
 * dialog. Prepare fits the dialog to the current list and must come before it is used; Values then
 * reads the active page. ReestrSearchStep turns those values into a plain description of a sort
 * and a lookup, touching neither grid nor database, and RunReestrSearchStep carries it out on the
 * grid and its data set. Both sides of a document share the lists of accounting objects, matched
 * by index to the combo boxes.
 */
#include "documents/FrmReestrSearch.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "documents/ReestrQuery.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;

// The name is trimmed and upper-cased first, so " summa " opens the Summa page. N_SF or SROKOPL
// while its page is switched off falls through to the date page, as does an unknown or empty name.
TReestrSearchPage ReestrSearchFirstPage(std::string_view SortField, bool ShowSrokOpl, bool ShowSF) {
    const std::string f = UpperCaseRus(Trim(std::string(SortField)));
    if (f == "NDOC") return TReestrSearchPage::NDoc;
    if (f == "SUMMA") return TReestrSearchPage::Summa;
    if (f == "N_SF" && ShowSF) return TReestrSearchPage::NSf;
    if (f == "SROKOPL" && ShowSrokOpl) return TReestrSearchPage::SrokOpl;
    if (f == "SUMMAV") return TReestrSearchPage::SummaV;
    if (f == "NAMETYPE1" || f == "NAMESPR1") return TReestrSearchPage::Counterpart1;
    if (f == "NAMETYPE2" || f == "NAMESPR2") return TReestrSearchPage::Counterpart2;
    return TReestrSearchPage::DateDoc;
}

// An empty LocateField in the result means nothing was entered; RunReestrSearchStep then returns
// false without touching the sort. A case that finds no input must therefore leave it empty.
TReestrSearchStep ReestrSearchStep(const TReestrSearchValues& V) {
    TReestrSearchStep s;
    auto date = [&](const char* field) {
        if (!V.Date) return;
        s.LocateField = field;
        s.Value = qx::db::Value::date(V.Date->datePart(), DatePart::Date);
    };
    // Trimming only tests for emptiness; the text goes on as typed. Leading blanks thus still
    // count in the comparison, while trailing ones are dropped by sameValue.
    auto text = [&](const char* field) {
        if (Trim(V.Text).empty()) return;
        s.LocateField = field;
        s.Value = qx::db::Value(V.Text);
    };
    // A chosen record outweighs the chosen object. On side 1, IdSpr 15 with IdType 3 sorts by
    // NameSpr1 and looks for IdSpr1 = 15; IdSpr 0 with IdType 3 sorts by NameType1 and looks for
    // IdType1 = 3. With both at 0 the step stays empty.
    auto side = [&](const char* sprSort, const char* sprField, const char* typeSort, const char* typeField) {
        if (V.IdSpr > 0) {
            s.SortField = sprSort;
            s.LocateField = sprField;
            s.Value = qx::db::Value(V.IdSpr);
        } else if (V.IdType != 0) {
            s.SortField = typeSort;
            s.LocateField = typeField;
            s.Value = qx::db::Value(V.IdType);
        }
    };
    switch (V.Page) {
    case TReestrSearchPage::DateDoc:
        s.SortField = "DATEDOC";
        s.SortOnlyWhenOther = true;
        date("DateDoc");
        // The sort field was set before the date was known, so it is taken back when there is
        // none. The other pages set theirs only after a value is found.
        if (s.LocateField.empty()) s.SortField.clear();
        break;
    case TReestrSearchPage::NDoc:
        text("NDoc");
        if (!s.LocateField.empty()) s.SortField = "NDoc";
        break;
    case TReestrSearchPage::SrokOpl:
        date("SrokOpl");
        if (!s.LocateField.empty()) s.SortField = "SrokOpl";
        break;
    case TReestrSearchPage::NSf:
        text("N_Sf");
        if (!s.LocateField.empty()) s.SortField = "N_sf";
        break;
    case TReestrSearchPage::Counterpart1: side("NameSpr1", "IdSpr1", "NameType1", "IdType1"); break;
    case TReestrSearchPage::Counterpart2: side("NameSpr2", "IdSpr2", "NameType2", "IdType2"); break;
    case TReestrSearchPage::Summa:
    case TReestrSearchPage::SummaV:
        s.SortField = V.Page == TReestrSearchPage::Summa ? "Summa" : "SummaV";
        s.LocateField = s.SortField;
        // The sum pages have no "nothing entered" case: an amount of 0 is searched for like any
        // other, and the nearest row is taken instead of an equal one.
        s.NearestSum = true;
        s.Summa = V.Summa;
        break;
    }
    return s;
}

namespace {

// The field's value equals V exactly (dates by their day, texts without
// the trailing blanks of fixed-length columns).
bool sameValue(const qx::db::Field& f, const qx::db::Value& V) {
    // NULL matches nothing, not even another NULL, so an empty field is never reported as found.
    if (f.isNull() || V.isNull()) return false;
    if (V.isDate() && V.datePart() != DatePart::Time) return f.asDateTime().datePart() == V.asDateTime().datePart();
    if (V.is<int64_t>()) return f.asLargeInt() == V.asInt64();
    return TrimRight(f.asString()) == TrimRight(V.asString());
}

} // namespace

// Sorting comes before the row count and the scan, because rows are addressed by number and the
// numbers must belong to the new order. An exact search stops on the first match; when there is
// none, the list is left on its last row and the result is false.
bool RunReestrSearchStep(TqxDBGrid& Grid, qx::db::DataSet& List, const TReestrSearchStep& Step) {
    if (!List.active() || Step.LocateField.empty()) return false;
    const std::string sorted = UpperCaseRus(Trim(Grid.GetSortFieldName()));
    // A grid with no sort field counts as sorted by DATEDOC. A date step on such a grid therefore
    // skips SetSortFieldName, since SortOnlyWhenOther is set and both names agree.
    const bool same = UpperCaseRus(Step.SortField) == (sorted.empty() ? std::string("DATEDOC") : sorted);
    if (!Step.SortField.empty() && !(Step.SortOnlyWhenOther && same)) Grid.SetSortFieldName(Step.SortField);
    // Checked once here because the scan below dereferences findField without testing it. The sort
    // set above stays even when this returns false.
    if (!List.findField(Step.LocateField)) return false;
    bool found = false;
    // Keeps bound controls from following every setRecNo of the scan. Each way out, the exception
    // path included, has to enable them again, or the grid would stop showing the list's changes.
    List.disableControls();
    try {
        const int n = List.recordCount();
        if (Step.NearestSum) {
            // The walk runs over the amounts in the list's order from the
            // current row; it always ends on a row.
            const int start = std::max(List.recNo(), 1) - 1;
            std::vector<Currency> amounts;
            amounts.reserve(size_t(n));
            // This loop moves the list off its current row, so start has to be taken before it.
            // Record rec lands in amounts[rec - 1].
            for (int rec = 1; rec <= n; ++rec) {
                List.setRecNo(rec);
                amounts.push_back(qx::db::moneyOf(List, Step.LocateField));
            }
            // Rows are counted from 0 here and from 1 in the data set: a current record 5 gives
            // start 4, and a result of 6 selects record 7. A negative result means no row was
            // found.
            const int row = NearestSumRow(amounts, start, Step.Summa);
            if (row >= 0) {
                List.setRecNo(row + 1);
                found = true;
            }
        } else {
            for (int rec = 1; rec <= n && !found; ++rec) {
                List.setRecNo(rec);
                found = sameValue(*List.findField(Step.LocateField), Step.Value);
            }
        }
    } catch (...) {
        List.enableControls();
        throw;
    }
    List.enableControls();
    return found;
}

// A non-blank IdTypeList is used alone. Otherwise the ids come from CorrOper plus the register's
// own object: with IdMoves 7, a Move.CorrOper of 3 and 5 and IdTypeSection 9, the result is 3, 5
// and 9. IdMoves of 0 or less takes both from Oper instead.
IdList ReestrSearchTypeIds(std::string_view IdTypeList, const Opers& Oper, const Moves& Move, int IdMoves) {
    if (!Trim(std::string(IdTypeList)).empty()) return IdList::ParseStrict(IdTypeList);
    IdList ids = IdList::ParseStrict(IdMoves <= 0 ? Oper.CorrOper : Move.CorrOper);
    const int own = IdMoves <= 0 ? Oper.Id : Move.IdTypeSection;
    if (own > 0) ids.Add(own);
    return ids;
}

// ---------------------------------------------------------------------------

TfrmReestrSearch::TfrmReestrSearch(Component* owner) : TFormKart(owner) {
    // Builds every page once, whatever the register; Prepare later decides which tabs show and
    // what the two sides are called.
    setCaption("Поиск по заданным параметрам");
    setClientSize(460, 170);
    setHelpContext(*this, 19);
    pgcSearch = add<PageControl>("pgcSearch");
    pgcSearch->setBounds(4, 4, 452, 120);
    auto page = [&](const char* name, const char* caption) { return pgcSearch->addPage(name, caption); };
    auto label = [](TabSheet* t, const char* name, const char* caption) {
        auto* l = t->add<Label>(name);
        l->setCaption(caption);
        l->setBounds(8, 22, 140, 16);
    };
    tsDateDoc = page("tsDateDoc", "Дата док-та");
    label(tsDateDoc, "lblDateDoc", "Дата документа");
    edtDateDoc = tsDateDoc->add<TEditDate>("edtDateDoc");
    edtDateDoc->setBounds(150, 18, 100, 24);
    tsNDoc = page("tsNDoc", "№ док-та");
    label(tsNDoc, "lblNDoc", "Номер документа");
    edtNDoc = tsNDoc->add<Edit>("edtNDoc");
    edtNDoc->setBounds(150, 18, 200, 24);
    // types and spr are references to the form's members, so the assignments inside fill cbType1,
    // pnlSpr1 and their side 2 twins. The event handlers outlive this constructor, which is why
    // they capture only this and the side number by value.
    auto side = [&](const char* name, const char* caption, TqxCombobox*& types, TcsPanelCode*& spr, int Side) {
        TabSheet* t = page(name, caption);
        auto* l = t->add<Label>(std::string(name) + "Type");
        l->setCaption("Объект учета");
        l->setBounds(8, 12, 100, 16);
        types = t->add<TqxCombobox>(std::string("cbType") + std::to_string(Side));
        types->setStyle(ComboBox::Style::DropDownList);
        types->setBounds(110, 8, 330, 24);
        types->OnChange = [this, Side](Component*) { BindSprPanel(Side); };
        types->OnExit = [this, Side](Component*) { TypeExit(Side); };
        spr = t->add<TcsPanelCode>(std::string("pnlSpr") + std::to_string(Side));
        spr->setBounds(4, 44, 440, spr->height());
        spr->SetCaption("Аналитика");
        spr->SetCodeLength(10);
        spr->TableName = "CommonSpr";
        spr->SetFieldCode("Code");
        spr->SetFieldName("Name");
        // Binds the picker again just before its button acts, so the filter matches the object
        // chosen at that moment.
        spr->BeforeButtonClick = [this, Side](Component*) { BindSprPanel(Side); };
        spr->setVisible(false);
        auto* none = t->add<Label>(std::string("lblNoObjects") + std::to_string(Side));
        none->setCaption(ReestrSearchNoObjectsText);
        none->setBounds(110, 40, 330, 16);
        none->setVisible(false);
        (Side == 1 ? lblNoObjects1 : lblNoObjects2) = none;
        return t;
    };
    tsKontrAgent1 = side("tsKontrAgent1", "Куда/ кому", cbType1, pnlSpr1, 1);
    tsKontrAgent2 = side("tsKontrAgent2", "От кого", cbType2, pnlSpr2, 2);
    tsSrokOpl = page("tsSrokOpl", "Срок оплаты");
    label(tsSrokOpl, "lblSrokOpl", "Срок оплаты");
    edtSrokOpl = tsSrokOpl->add<TEditDate>("edtSrokOpl");
    edtSrokOpl->setBounds(150, 18, 100, 24);
    tsNSf = page("tsNSf", "№ сч-ф");
    label(tsNSf, "lblNSf", "Номер счета-фактуры");
    edtNSf = tsNSf->add<Edit>("edtNSf");
    edtNSf->setBounds(150, 18, 200, 24);
    tsSumma = page("tsSumma", "Сумма");
    label(tsSumma, "lblSumma", "Сумма документа");
    edtSumma = tsSumma->add<NumberEdit>("edtSumma");
    edtSumma->setDecimalPlaces(2);
    edtSumma->setBounds(150, 18, 120, 24);
    tsSummaV = page("tsSummaV", "Сумма в валюте");
    label(tsSummaV, "lblSummaV", "Сумма в валюте");
    edtSummaV = tsSummaV->add<NumberEdit>("edtSummaV");
    edtSummaV->setDecimalPlaces(5);
    edtSummaV->setBounds(150, 18, 120, 24);

    // What each field looks for, in the hint bar under the pages.
    const std::pair<Control*, const char*> hints[] = {
        {edtDateDoc, "Дата начала периода (по дате документа)"},
        {edtNDoc, "Номер документа"},
        {cbType1, "Объекты учета (Alt+стрелка вниз открывает список)"},
        {cbType2, "Объекты учета (Alt+стрелка вниз открывает список)"},
        {pnlSpr1, "   F2 - вызов справочника"},
        {pnlSpr2, "   F2 - вызов справочника"},
        {edtSrokOpl, "Дата начала периода (по дате документа)"},
        {edtNSf, "Номер счета фактуры"},
        {edtSumma, "Сумма по документу"},
        {edtSummaV, "Сумма по документу в валюте"},
    };
    for (const auto& [control, hint] : hints) control->setHint(hint);
    SetShowHintBar(true);

    BtnOk = add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setDefault(true);
    BtnOk->setModalResult(mr::Ok);
    BtnOk->setBounds(264, 136, 90, 25);
    BtnCancel = add<Button>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setCancel(true);
    BtnCancel->setModalResult(mr::Cancel);
    BtnCancel->setBounds(362, 136, 90, 25);
}

void TfrmReestrSearch::loadObjects(const IdList& Ids) {
    // The same list keeps what was read for it.
    if (loadedIds_ && *loadedIds_ == Ids) return;
    // TypeIds, TypeSprs and names run in parallel, and a combo box index is valid for all three.
    // Index 0 is the blank "no object" row: one object with Id 12 and Type_spr 4 gives TypeIds {0,
    // 12} and TypeSprs {0, 4}. Anything added to one must be added to the others.
    TypeIds.clear();
    TypeSprs.clear();
    std::vector<std::string> names{""};
    TypeIds.push_back(0);
    TypeSprs.push_back(0);
    if (!Ids.Empty()) {
        const TSqlCondition cond = SQLWhereFromCommaString(Ids.Joined(), "ID");
        TReadQuery q;
        q.SetDatabaseName(MainConnectionName);
        // Objects with a negative or NULL Status are not offered. An empty id list never reaches
        // this query.
        q.SetSQL("SELECT Id, Name, Type_spr FROM Type_oper WHERE " + cond.Text + " AND (Status >= 0) ORDER BY Name");
        cond.ApplyTo(q);
        const TSelectedRows rows = q.OpenRows();
        ++ObjectReads;
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            TypeIds.push_back(int(rows.Field(r, "Id").asInt64()));
            // NULL becomes 0, which BindSprPanel takes as "no analytic reference" and answers by
            // hiding the picker.
            TypeSprs.push_back(rows.Field(r, "Type_spr").isNull() ? 0 : int(rows.Field(r, "Type_spr").asInt64()));
            names.push_back(Trim(rows.Field(r, "Name").asString()));
        }
    }
    // Remembered only after the rows are read, so a list whose query threw is not mistaken for a
    // loaded one.
    loadedIds_ = Ids;
    const bool none = TypeIds.size() == 1;
    lblNoObjects1->setVisible(none);
    lblNoObjects2->setVisible(none);
    for (TqxCombobox* c : {cbType1, cbType2}) {
        c->setItems(names);
        c->Loaded();
        c->setItemIndex(0);
    }
}

// Brings one side's picker in line with its combo box; it runs on change, on exit and before the
// picker's button. An index outside the lists, such as -1, counts as no reference.
void TfrmReestrSearch::BindSprPanel(int Side) {
    TqxCombobox* types = Side == 1 ? cbType1 : cbType2;
    TcsPanelCode* spr = Side == 1 ? pnlSpr1 : pnlSpr2;
    const int i = types->itemIndex();
    const int typeSpr = i >= 0 && i < int(TypeSprs.size()) ? TypeSprs[size_t(i)] : 0;
    // The picker lists the records of the chosen object's reference only.
    spr->InSetup = true;
    spr->SetFilterText("Id_Type = " + std::to_string(typeSpr));
    spr->InSetup = false;
    // A record left in a hidden picker would still be returned by Values, and ReestrSearchStep
    // would prefer it to the object now chosen.
    if (typeSpr == 0 && spr->IdValue() != 0) spr->ClearClick();
    spr->setVisible(typeSpr > 0);
}

void TfrmReestrSearch::TypeExit(int Side) {
    // Moving the focus runs this exit again.
    if (typeExiting_) return;
    // Must precede the visibility test below, since binding is what shows or hides the picker.
    BindSprPanel(Side);
    TcsPanelCode* spr = Side == 1 ? pnlSpr1 : pnlSpr2;
    if (!spr->visible() || !spr->CodeEdit() || !spr->CodeEdit()->canFocus()) return;
    // An object with an analytic reference is searched by its record next.
    typeExiting_ = true;
    try {
        setActiveControl(spr->CodeEdit());
    } catch (...) {
        // The form is reused, so a flag left set would make every later exit return at once.
        typeExiting_ = false;
        throw;
    }
    typeExiting_ = false;
}

void TfrmReestrSearch::keyDown(KeyCode& key, ShiftState shift) {
    // Ctrl+F3 goes round the pages that are shown.
    if (key == vk::F3 && shift::keys(shift) == shift::Ctrl) {
        pgcSearch->selectNextPage(true);
        // Zeroing the key marks it as handled. The modifiers must be exactly Ctrl; Ctrl+Shift+F3
        // goes on to the base form.
        key = 0;
        return;
    }
    TFormKart::keyDown(key, shift);
}

// Keeps the data set by pointer, so it must outlive its use through this form.
void TfrmReestrSearch::Prepare(qx::db::DataSet* Data, const std::string& Sign_, const std::string& Extra,
                               const Opers& Oper, const Moves& Move, int IdMoves_, const std::string& SortField,
                               std::string_view IdTypeList) {
    DataSet = Data;
    Sign = Sign_;
    ExtraText = Extra;
    IdMoves = IdMoves_;
    // Either the kind or the object can switch these pages on, whatever IdMoves is, whereas the
    // side captions come from just one of them.
    const bool showSrokOpl = Move.UseSrokOpl || Oper.UseSrokOpl;
    const bool showSF = Move.UseSF || Oper.UseSF;
    // The dialog is shared: pages an earlier register hid come back.
    for (TabSheet* t : {tsDateDoc, tsNDoc, tsKontrAgent1, tsKontrAgent2, tsSumma, tsSummaV}) t->setTabVisible(true);
    tsSrokOpl->setTabVisible(showSrokOpl);
    tsNSf->setTabVisible(showSF);
    // A register of an object names the sides as its object does, a
    // register of a kind as the kind does.
    std::string c1 = IdMoves > 0 ? Move.KontrAgentName1 : Oper.KontrAgentName1;
    std::string c2 = IdMoves > 0 ? Move.KontrAgentName2 : Oper.KontrAgentName2;
    tsKontrAgent1->setCaption(Trim(c1).empty() ? "Дебет" : c1);
    tsKontrAgent2->setCaption(Trim(c2).empty() ? "Кредит" : c2);
    pnlSpr1->setVisible(false);
    pnlSpr2->setVisible(false);
    // The lists are made before anything may fail, so a bad id list leaves
    // no object offered rather than the last register's.
    try {
        loadObjects(ReestrSearchTypeIds(IdTypeList, Oper, Move, IdMoves));
    } catch (...) {
        // An empty list runs no query, so this recovery cannot fail on the same ids or the same
        // database error.
        loadObjects(IdList{});
        throw;
    }
    // Runs last because SetActivePage depends on the tab visibility set above.
    SetActivePage(ReestrSearchFirstPage(SortField, showSrokOpl, showSF));
}

TabSheet* TfrmReestrSearch::sheet(TReestrSearchPage Page) const {
    switch (Page) {
    case TReestrSearchPage::DateDoc: return tsDateDoc;
    case TReestrSearchPage::NDoc: return tsNDoc;
    case TReestrSearchPage::SrokOpl: return tsSrokOpl;
    case TReestrSearchPage::NSf: return tsNSf;
    case TReestrSearchPage::Counterpart1: return tsKontrAgent1;
    case TReestrSearchPage::Counterpart2: return tsKontrAgent2;
    case TReestrSearchPage::Summa: return tsSumma;
    case TReestrSearchPage::SummaV: return tsSummaV;
    }
    return tsDateDoc;
}

bool TfrmReestrSearch::PageShown(TReestrSearchPage Page) const { return sheet(Page)->tabVisible(); }

// A hidden page is replaced by the date page, which Prepare always makes visible.
void TfrmReestrSearch::SetActivePage(TReestrSearchPage Page) {
    pgcSearch->setActivePage(PageShown(Page) ? sheet(Page) : tsDateDoc);
}

TReestrSearchPage TfrmReestrSearch::ActivePage() const {
    for (TReestrSearchPage p : {TReestrSearchPage::DateDoc, TReestrSearchPage::NDoc, TReestrSearchPage::SrokOpl,
                                TReestrSearchPage::NSf, TReestrSearchPage::Counterpart1, TReestrSearchPage::Counterpart2,
                                TReestrSearchPage::Summa, TReestrSearchPage::SummaV})
        if (pgcSearch->activePage() == sheet(p)) return p;
    return TReestrSearchPage::DateDoc;
}

// Only the active page is read and the other values keep their defaults, so input left on another
// page cannot affect the search.
TReestrSearchValues TfrmReestrSearch::Values() const {
    TReestrSearchValues v;
    v.Page = ActivePage();
    auto date = [](TEditDate* e) -> std::optional<TDateTime> {
        const Variant d = e->GetDate();
        if (d.isNull() || d.isEmpty()) return std::nullopt;
        const TDateTime* t = d.asDate();
        // A date up to and including 1 January 1901 counts as not entered, just like an empty one.
        if (!t || *t <= TDateTime::fromDate(1901, 1, 1)) return std::nullopt;
        return *t;
    };
    auto side = [&](TqxCombobox* types, TcsPanelCode* spr) {
        const int i = types->itemIndex();
        v.IdType = i >= 0 && i < int(TypeIds.size()) ? TypeIds[size_t(i)] : 0;
        v.IdSpr = spr->IdValue();
    };
    switch (v.Page) {
    case TReestrSearchPage::DateDoc: v.Date = date(edtDateDoc); break;
    case TReestrSearchPage::SrokOpl: v.Date = date(edtSrokOpl); break;
    case TReestrSearchPage::NDoc: v.Text = edtNDoc->text(); break;
    case TReestrSearchPage::NSf: v.Text = edtNSf->text(); break;
    case TReestrSearchPage::Counterpart1: side(cbType1, pnlSpr1); break;
    case TReestrSearchPage::Counterpart2: side(cbType2, pnlSpr2); break;
    // The amount is passed as an integer in ten-thousandths, 12.50 being 125000, which avoids
    // floating-point rounding.
    case TReestrSearchPage::Summa: v.Summa = Currency::fromRaw(edtSumma->valueScaled4()); break;
    case TReestrSearchPage::SummaV: v.Summa = Currency::fromRaw(edtSummaV->valueScaled4()); break;
    }
    return v;
}

// Hands out one form for all registers and makes a new one if the watched form is gone. The main
// form owns it when there is one; on that path created() is called here explicitly. Input from an
// earlier search can still be in the fields.
TfrmReestrSearch* ReestrSearchForm() {
    static Watch<TfrmReestrSearch> form;
    if (!form) {
        if (Form* main = app().mainForm()) {
            form = main->make<TfrmReestrSearch>("frmReestrSearch");
            form->created();
        } else {
            form = app().createForm<TfrmReestrSearch>("frmReestrSearch");
        }
    }
    return form.get();
}
