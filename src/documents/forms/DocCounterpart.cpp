// The header of the document in the document form: the side of the own
// object, the corresponding object and the counterparty on the other side,
// the number, the invoice number and the calculation model chosen with the
// corresponding object.

#include "documents/forms/FrmDoc.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "documents/ShopNumDoc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocHeader.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "references/CurrencyPanel.h"
#include "ui/base/ComboBoxCenaList.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"

#include <algorithm>
#include <chrono>

using namespace qx::ui;

namespace {

// Dates up to 30.12.1901 count as empty in the header's date columns.
constexpr double kEmptyDateLimit = 730;

// Gives an empty string both for an unknown id and for a row whose name is null, so a caller
// cannot tell the two apart.
std::string typeOperName(int Id) {
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Name FROM Type_oper WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
    return r.Empty() || r.Rows[0][0].isNull() ? std::string() : Trim(r.Rows[0][0].asString());
}

bool headerEditing(const qx::db::DataSet* h) {
    return h && (h->state() == qx::db::DataSetState::Edit || h->state() == qx::db::DataSetState::Insert);
}

// A header query without the column is accepted and the value is dropped silently. The dataset
// must already be in edit or insert state: the callers check that first, this helper does not.
void setIfPresent(qx::db::DataSet& h, const std::string& Field, int Value) {
    if (qx::db::Field* f = h.findField(Field)) f->setAsInteger(Value);
}

void setIfPresent(qx::db::DataSet& h, const std::string& Field, const std::string& Value) {
    if (qx::db::Field* f = h.findField(Field)) f->setAsString(Value);
}

} // namespace

// In a "+" movement the own object holds side 1, which leaves side 2 for the counterparty;
// numberIds lays the sides out the same way. Any other TypeMove, an empty one included, gives 1.
int DocCounterpartSide(const Moves& Move) { return Move.TypeMove == "+" ? 2 : 1; }

// Builds the header's side panels and the invoice number box and hooks their events to the methods
// below. pnlHeader and edNDoc must exist before the call, because controls are added to the first
// and handlers are attached to the second.
void TfrmDoc::makeCounterpartPanel() {
    lblKontrAgent = pnlHeader->add<Label>("lblKontrAgent");
    lblKontrAgent->setCaption("Куда/ кому");
    lblKontrAgent->setBounds(370, 118, 80, 21);
    pnlKontrAgent = pnlHeader->add<TShopCommonSprPanelCode>("pnlKontrAgent");
    pnlKontrAgent->setBounds(450, 114, 300, pnlKontrAgent->height());
    pnlKontrAgent->SetCaption(" ");
    pnlKontrAgent->TableName = "CommonSpr";
    pnlKontrAgent->SetFieldCode("Code");
    pnlKontrAgent->SetFieldName("NAME");
    pnlKontrAgent->SetCodeLength(10);
    pnlKontrAgent->setHint("   F2 - вызов справочника");
    pnlKontrAgent->setTabOrder(6);
    pnlKontrAgent->AfterUserSetCode = [this](Component*) { pnlKontrAgentAfterUserSetCode(); };
    pnlKontrAgent->BeforeButtonClick = [this](Component*) {
        // ReadHeader sets LastCorrOper to -1, so until the user picks a corresponding object the
        // panel keeps the reference ReadHeader gave it. After OnCorrOperChosen the button looks in
        // the reference of the object chosen at that moment.
        if (State.LastCorrOper > 0) pnlKontrAgent->SetIdType(corrOperChosen());
    };
    lblAnalit = pnlHeader->add<Label>("lblAnalit");
    lblAnalit->setCaption("Куда/ кому");
    lblAnalit->setBounds(8, 150, 90, 21);
    pnlAnalit = pnlHeader->add<TShopCommonSprPanelCode>("pnlAnalit");
    pnlAnalit->setBounds(100, 146, 300, pnlAnalit->height());
    pnlAnalit->SetCaption(" ");
    pnlAnalit->TableName = "CommonSpr";
    pnlAnalit->SetFieldCode("Code");
    pnlAnalit->SetFieldName("NAME");
    pnlAnalit->SetCodeLength(10);
    pnlAnalit->setHint("   F2 - вызов справочника");
    pnlAnalit->setTabOrder(7);
    pnlAnalit->AfterUserSetCode = [this](Component*) { pnlAnalitAfterUserSetCode(); };
    lblSF = pnlHeader->add<Label>("lblSF");
    lblSF->setCaption("Номер с/ф");
    lblSF->setBounds(420, 60, 70, 21);
    edtSF = pnlHeader->add<Edit>("edtSF");
    edtSF->setBounds(500, 60, 120, 21);
    edtSF->setHint("Номер счета фактуры  (Ctrl+N - генерация нового номера)");
    edtSF->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == KeyCode('N') && shift::keys(Shift) == shift::Ctrl) {
            CalcNumSF();
            Key = 0;
        }
    };
    edNDoc->OnEnter = [this](Component*) { edtNumDocEnter(); };
    edNDoc->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // Ctrl alone with N: another modifier does nothing.
        if (Key == KeyCode('N') && shift::keys(Shift) == shift::Ctrl) {
            CalcNumDoc(false);
            Key = 0;
        }
    };
}

// The combo box takes precedence over the panel, and its rows stand in the same order as
// CorrOperIds. With ids {7, 12}, row 1 gives 12, while row -1 (nothing selected) gives 0. Callers
// treat 0 as no object chosen.
int TfrmDoc::corrOperChosen() const {
    if (cmbCorrOper) {
        const int i = cmbCorrOper->itemIndex();
        return i >= 0 && i < static_cast<int>(CorrOperIds.size()) ? CorrOperIds[i] : 0;
    }
    return pnlCorrOper ? pnlCorrOper->IdValue() : 0;
}

// Fills the header controls from the current record and, for a new document, writes the proposed
// defaults back into it. The order matters: the direction decides which columns are the own and
// the other side, the corresponding object decides which reference the counterparty comes from,
// and only then can codes be looked up and the calculation model applied.
void TfrmDoc::ReadHeader() {
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    // A copied document may also be in insert state, but it must keep the values it was copied
    // with, so it is not treated as new and receives no defaults here.
    const bool inserting = h->state() == qx::db::DataSetState::Insert && DocState != dsCopy;
    State.IdDoc = qx::db::intOf(*h, "Id");
    ReportVariables().Set("IdDoc", Variant(State.IdDoc));
    // The result is kept as VidDocIndex, 0 for "+" and 1 for anything else. The other methods of
    // the form rebuild the sides from that index instead of asking for the direction again, so it
    // has to be set before any of them runs.
    const bool plus = DocDirection(Oper, Move, qx::db::intOf(*h, "IdType1")) == "+";
    State.VidDocIndex = plus ? 0 : 1;
    const TDocSides sides = DocSidesOf(plus);
    int corr = qx::db::intOf(*h, sides.CorrType);
    PrepareData(corr);
    // A new document starts with the default corresponding object (the
    // first allowed one when none is set).
    if (inserting || corr <= 0) {
        // The order of choice for a new document is the proposed default, then the id already in
        // the header, then the first allowed object. An existing document without an object goes
        // straight to the first allowed one.
        const int proposed = inserting ? DefaultCorrOper(Oper, Move, plus, CorrOperIds) : 0;
        if (proposed > 0) corr = proposed;
        if (corr <= 0 && !CorrOperIds.empty()) corr = CorrOperIds.front();
        if (cmbCorrOper) {
            const auto it = std::find(CorrOperIds.begin(), CorrOperIds.end(), corr);
            cmbCorrOper->setItemIndex(it == CorrOperIds.end() ? -1 : static_cast<int>(it - CorrOperIds.begin()));
        }
        // Only a new document gets the object written into its header; for an existing one the
        // choice above affects the screen and the lookups of this method.
        if (inserting && corr > 0 && headerEditing(h)) {
            setIfPresent(*h, sides.CorrType, corr);
            // The + 2 moves past the leading "Id" of the column name, so IdType2 is paired with
            // NameType2. The column names of the sides must therefore keep that two-letter prefix.
            setIfPresent(*h, std::string("Name") + (sides.CorrType + 2), typeOperName(corr));
        }
    }
    // Sales tax, payment term: a stored term counts as typed; a new
    // document proposes the kind's days.
    if (inserting && headerEditing(h) && Move.Id > 0 && Move.UseNP && Move.DefaultNP) setIfPresent(*h, "IsNP", 1);
    if (const qx::db::Field* term = h->findField("SrokOpl")) {
        const bool stored = !term->isNull() && term->asDateTime().Value > kEmptyDateLimit;
        State.SrokOplTyped = stored;
        // With DefaultSrokOpl 14 the proposal is today plus 14 days. SrokOplTyped stays false for
        // it, so choosing a counterparty may still replace the date with that counterparty's own
        // term.
        if (!stored && inserting && headerEditing(h) && Move.DefaultSrokOpl >= 1)
            SetFieldFromVariant(*h->findField("SrokOpl"), Variant(TDateTime::today() + double(Move.DefaultSrokOpl)));
    }
    // CorrOpers is emptied before reading so that nothing of the previously shown object survives
    // when there is no object to read.
    State.LastCorrOper = -1;
    CorrOpers = Opers{};
    if (corr > 0 && shop) shop->ReadOpers(corr, CorrOpers);
    // The own analytic (for warehouses: the section).
    if (Oper.Type_Spr < 1) {
        pnlAnalit->SetCodeText("");
        pnlAnalit->setVisible(false);
        lblAnalit->setVisible(false);
    } else {
        pnlAnalit->DatabaseName = MainConnectionName;
        // The reference and its filter are set before the id or code, since a code has a meaning
        // only within one reference.
        pnlAnalit->SetIdType(Oper.Id);
        pnlAnalit->SetExtraFilter(State.AnalitFilter);
        const int own = qx::db::intOf(*h, sides.OwnSpr);
        if (own > 0) pnlAnalit->SetIdValue(own);
        else pnlAnalit->SetCodeText("");
        // The default code is sought in three steps: the user's default for the document kind's
        // section, the code used last, and the user's default for the own object. The first two
        // apply only when there is a kind. When all are blank, the panel keeps what the header
        // gave it, and the header then takes the id the panel ended up with, 0 if none.
        if (inserting && shop) {
            std::string code;
            if (Move.Id > 0) {
                code = GetUserAnalitDefault(*shop, Oper.Code, Move.SectionCodeDefault);
                if (Trim(code).empty()) code = LastAnalitCode;
            }
            if (Trim(code).empty()) code = GetUserAnalitDefault(*shop, Oper.Code, Oper.CodeSprDefault);
            if (!Trim(code).empty()) pnlAnalit->SetCodeText(Trim(code));
            if (headerEditing(h)) setIfPresent(*h, sides.OwnSpr, std::max(0, pnlAnalit->IdValue()));
        }
        pnlAnalit->setVisible(true);
        lblAnalit->setVisible(true);
    }
    State.IdSection = pnlAnalit->visible() ? std::max(0, pnlAnalit->IdValue()) : 0;
    // The counterparty on the other side.
    if (CorrOpers.Type_Spr < 1) {
        pnlKontrAgent->SetCodeText("");
        pnlKontrAgent->setVisible(false);
        lblKontrAgent->setVisible(false);
    } else {
        pnlKontrAgent->DatabaseName = MainConnectionName;
        pnlKontrAgent->SetIdType(corr);
        const int spr = qx::db::intOf(*h, sides.CorrSpr);
        if (spr > 0) pnlKontrAgent->SetIdValue(spr);
        else pnlKontrAgent->SetCodeText("");
        if (inserting && shop) {
            const std::string code = GetUserAnalitDefault(*shop, CorrOpers.Code, CorrOpers.CodeSprDefault);
            if (!code.empty()) pnlKontrAgent->SetCodeText(code);
            const std::string filter = GetUserAnalitFilter(*shop, CorrOpers.Code, "");
            if (!filter.empty() && IsOneSqlCondition(filter)) pnlKontrAgent->SetExtraFilter(filter);
            if (headerEditing(h)) setIfPresent(*h, sides.CorrSpr, pnlKontrAgent->IdValue());
        }
        pnlKontrAgent->setVisible(true);
        lblKontrAgent->setVisible(true);
    }
    // The counterparty is on side 2 of a "+" document, so its caption comes from KontrAgentName2
    // there and from KontrAgentName1 otherwise; the own panel below uses the opposite name. A name
    // made of blanks counts as missing and gives way to the fixed text.
    const std::string label = plus ? Move.KontrAgentName2 : Move.KontrAgentName1;
    lblKontrAgent->setCaption(!Trim(label).empty() ? Trim(label) : plus ? "От кого" : "Куда/ кому");
    // The own side is named by the kind too: a sale's warehouse is where
    // the goods go from, not where they go to.
    if (Move.Id > 0) {
        const std::string own = Trim(plus ? Move.KontrAgentName1 : Move.KontrAgentName2);
        lblAnalit->setCaption(!own.empty() ? own : plus ? "Куда/ кому" : "От кого");
    }
    const bool canEdit = !IsViewOnly();
    // Header-only editing keeps the sides as stored.
    pnlKontrAgent->SetEnabled(canEdit && DocState != dsHeader);
    pnlAnalit->SetEnabled(canEdit && DocState != dsHeader);
    edtSF->setText(h->findField("N_SF") ? Trim(h->fieldByName("N_SF").asString()) : std::string());
    edtSF->setReadOnly(!canEdit);
    // One of the three asking for an invoice number is enough to show the box. OnCorrOperChosen
    // repeats the test, because a different corresponding object can change the answer.
    const bool sf = Oper.UseSF || Move.UseSF || CorrOpers.UseSF;
    edtSF->setVisible(sf);
    lblSF->setVisible(sf);
    readHeaderEdits(inserting);
    applyCorrOperModel(corr);
}

// Carries a newly chosen counterparty through everything that depends on it: payment term, price
// column, discount, VAT flag, header fields and finally the field's script. It also runs while the
// form is still loading; State.IsLoaded then keeps it from writing to the header.
void TfrmDoc::pnlKontrAgentAfterUserSetCode() {
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) return;
    const TDocSides sides = DocSidesOf(State.VidDocIndex == 0);
    const int id = pnlKontrAgent->IdValue();
    // The payment term follows the counterparty until the user types one.
    if (TcsQuery* record = pnlKontrAgent->GetSelectedRecord(); record && id > 0) {
        const qx::db::Field* days = record->findField("SrokOpl");
        // A missing or null number of days is passed as 0, and a term typed by the user is
        // reported through SrokOplTyped, so the decision whether to propose a date rests with
        // ProposedPaymentTerm alone.
        const TPaymentTerm term = ProposedPaymentTerm(docDate(), days && !days->isNull() ? int(days->asInteger()) : 0,
                                                      State.SrokOplTyped);
        if (term.Proposed) {
            edtSrokOpl->setValue(DateTimeEdit::Moment(std::chrono::sys_days(term.Date.datePart().days())));
            if (headerEditing(h) && State.IsLoaded)
                if (qx::db::Field* f = h->findField("SrokOpl")) SetFieldFromVariant(*f, Variant(term.Date));
        }
    }
    ReportVariables().Set("datedoc", Variant(docDate()));
    // The counterparty's own price column is the document's price type.
    if (Move.Id > 0 && Move.TypeCena1 == 4) State.ChosenPriceListField.clear();
    if (Move.Id > 0 && Move.TypeCena1 == 4 && cmbTypeCena && cmbTypeCena->visible()) {
        const std::string column = UpperCaseRus(PriceListField());
        for (size_t i = 0; i < cmbTypeCena->Codes.size(); ++i)
            if (!column.empty() && UpperCaseRus(cmbTypeCena->Codes[i]) == column) {
                // The handler is taken off while the row is selected, so this automatic selection
                // does not run as if the user had changed the price type. SetFieldCenaInDoc is
                // called directly instead, and the handler is put back at once.
                const NotifyEvent change = cmbTypeCena->OnChange;
                cmbTypeCena->OnChange = nullptr;
                cmbTypeCena->setItemIndex(static_cast<int>(i));
                cmbTypeCena->OnChange = change;
                SetFieldCenaInDoc(column);
            }
    }
    discountFromCounterparty(id);
    UpdateCalcNdsFlag();
    if (State.IsLoaded && headerEditing(h) && DocState != dsHeader) {
        setIfPresent(*h, sides.CorrSpr, id > 0 ? id : 0);
        if (id > 0) setIfPresent(*h, std::string("Name") + (sides.CorrSpr + 2), Trim(pnlKontrAgent->EditNameText()));
        ReportVariables().Set(sides.CorrSpr, Variant(id));
        showHeaderTexts();
    }
    // Runs last so that the script finds the header and the report variables already updated.
    RunHeaderFocusScript("IDCORRANALIT");
}

// Takes over the own analytic picked on the panel. The section and the price list choice are
// updated even when the header cannot be written; only the field writes wait for a loaded form in
// edit or insert state, and header-only editing leaves the stored side alone.
void TfrmDoc::pnlAnalitAfterUserSetCode() {
    qx::db::DataSet* h = datMain.dataSet();
    const int id = pnlAnalit->IdValue();
    State.IdSection = std::max(0, id);
    // For the client's own price list the sides' records name the column.
    if (Move.Id > 0 && Move.TypeCena1 == 4) State.ChosenPriceListField.clear();
    if (!State.IsLoaded || !headerEditing(h) || DocState == dsHeader) return;
    const TDocSides sides = DocSidesOf(State.VidDocIndex == 0);
    setIfPresent(*h, sides.OwnSpr, std::max(0, id));
    if (id > 0) setIfPresent(*h, std::string("Name") + (sides.OwnSpr + 2), Trim(pnlAnalit->EditNameText()));
    ReportVariables().Set(sides.OwnSpr, Variant(std::max(0, id)));
}

// Takes the price column, and under UseSkidka 3 also the percentage, from the counterparty's
// record into the form's Move. Under UseSkidka 2 only the column is set; at 1 or below nothing is
// touched.
void TfrmDoc::discountFromCounterparty(int IdCounterparty) {
    if (Move.Id <= 0 || Move.UseSkidka <= 1 || IdCounterparty <= 0) return;
    TcsQuery* record = pnlKontrAgent->GetSelectedRecord();
    if (!record || record->isEmpty()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    int column = Move.NPriceCena1;
    if (Move.TypeCena1 == 4) {
        const qx::db::Field* n = record->findField("nPrice");
        column = n && !n->isNull() ? static_cast<int>(n->asInteger()) : 0;
    }
    const int columns = shop ? shop->NPrice : 0;
    // Valid columns run from 1 to the shop's NPrice: with 5 columns, both 0 and 6 bring the
    // warning. TypeCena1 0 is exempt from the range. Without a shop the limit is 0, so every
    // column is refused for the other types.
    if ((column < 1 || column > columns) && Move.TypeCena1 != 0) {
        // The counterparty stays chosen; the document gets no discount.
        Move.DiscountPriceColumn = 0;
        Move.PercentDiscount = 0;
        Move.DiscountBaseSum = Currency();
        ShowWarning("Определите колонку прайса для расчета скидки из справочника клиента");
        return;
    }
    Move.DiscountPriceColumn = column;
    if (Move.UseSkidka == 3) {
        // The field is one of the record's own columns, never a text put
        // into a statement.
        const std::string name = Trim(Move.SkidkaFromSprFieldName).empty() ? "PercentDiscount" : Trim(Move.SkidkaFromSprFieldName);
        const qx::db::Field* percent = record->findField(name);
        Move.PercentDiscount = percent && !percent->isNull() ? percent->asFloat() : 0;
    }
}

// The counterparty can only switch VAT off, never on: its answer is combined by "and" with the
// kind's own CalcNDS. The document date takes part in the question. Without a chosen counterparty
// the kind's setting stands alone, and without a kind the flag stays as it was.
void TfrmDoc::UpdateCalcNdsFlag() {
    if (Move.Id <= 0) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    const int counterparty = pnlKontrAgent->visible() ? pnlKontrAgent->IdValue() : 0;
    if (Move.GetNDSFromCorrAnalit && counterparty > 0 && shop)
        State.CalcNDS = Move.CalcNDS && IsCalcNdsBySpr(*shop, counterparty, docDate());
    else
        State.CalcNDS = Move.CalcNDS;
}

// The state keeps the name as given, while the report variable holds it in upper case.
void TfrmDoc::SetFieldCenaInDoc(const std::string& FieldName) {
    State.FieldCenaInDoc = FieldName;
    ReportVariables().Set("FieldCenaInDoc", Variant(UpperCaseRus(FieldName)));
}

// Reacts to the user's choice of a corresponding object: reads it, moves the counterparty panel to
// its reference, updates the header, and then refreshes what depends on both. Nothing happens when
// no object is chosen or the header is closed.
void TfrmDoc::OnCorrOperChosen() {
    qx::db::DataSet* h = datMain.dataSet();
    const int corr = corrOperChosen();
    if (corr <= 0 || !h || !h->active()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    CorrOpers = Opers{};
    if (shop) shop->ReadOpers(corr, CorrOpers);
    const TDocSides sides = DocSidesOf(State.VidDocIndex == 0);
    if (CorrOpers.Type_Spr < 1) {
        pnlKontrAgent->setVisible(false);
        lblKontrAgent->setVisible(false);
    } else {
        if (pnlKontrAgent->IdType() != corr) {
            const bool chosen = pnlKontrAgent->IdValue() >= 1;
            // The code and whether a record was chosen are read before SetIdType, while the panel
            // still stands on the old reference.
            const std::string typed = pnlKontrAgent->CodeText();
            pnlKontrAgent->SetIdType(corr);
            // The code on the panel belongs to the other object's reference:
            // it is looked up again in this one (the same code there is
            // another record, or none); with none chosen the user's default
            // of this object comes first.
            std::string code = typed;
            if (!chosen && shop)
                if (const std::string d = GetUserAnalitDefault(*shop, CorrOpers.Code, CorrOpers.CodeSprDefault); !Trim(d).empty())
                    code = d;
            // The comparison is with the panel's text after the switch of reference. A differing
            // code is set as text; an unchanged one, say "15" in both, is run through UserSetCode,
            // because the same text must now be resolved to a record of the new reference.
            if (code != pnlKontrAgent->CodeText()) pnlKontrAgent->SetCodeText(code);
            else pnlKontrAgent->UserSetCode();
            if (shop) {
                const std::string filter = GetUserAnalitFilter(*shop, CorrOpers.Code, "");
                // A filter that is not accepted is replaced by an empty one, so the previous
                // object's filter does not stay on the new reference.
                pnlKontrAgent->SetExtraFilter(IsOneSqlCondition(filter) ? filter : std::string());
            }
            // A new document holds the counterparty the panel now shows.
            if (h->state() == qx::db::DataSetState::Insert) {
                const int id = std::max(0, pnlKontrAgent->IdValue());
                setIfPresent(*h, sides.CorrSpr, id);
                ReportVariables().Set(sides.CorrSpr, Variant(id));
            }
        }
        pnlKontrAgent->setVisible(true);
        lblKontrAgent->setVisible(true);
    }
    if (State.IsLoaded && headerEditing(h)) {
        setIfPresent(*h, sides.CorrType, corr);
        setIfPresent(*h, std::string("Name") + (sides.CorrType + 2), Trim(CorrOpers.Name));
        ReportVariables().Set(sides.CorrType, Variant(corr));
    }
    const bool sf = Oper.UseSF || Move.UseSF || CorrOpers.UseSF;
    edtSF->setVisible(sf);
    lblSF->setVisible(sf);
    applyCorrOperModel(corr);
    // Must follow the changes to the panel above, since the flag is worked out from the panel's
    // visibility and its current id.
    UpdateCalcNdsFlag();
    // The currency panel follows an object that uses currencies; a panel
    // that stays shown keeps the currency chosen on it.
    const bool currency = Move.Id > 0 ? Move.UseCurrency : (Oper.UseCurrency || CorrOpers.UseCurrency);
    if (currency != pnlCurrency->visible()) ShowCurrencyPanel();
    // IDCORRANALIT and N_SF follow the panels for the fields' scripts.
    FillHostControls();
    // From here on the panel's button handler sets the reference from the chosen object, as the
    // value is above 0.
    State.LastCorrOper = corr;
}

void TfrmDoc::applyCorrOperModel(int IdCorrOper) {
    // The kind's models, without a kind the own object's, by corresponding
    // object; the same object again reloads nothing.
    if (IdCorrOper == modelCorrOper_) return;
    modelCorrOper_ = IdCorrOper;
    int mode = -1, idModel = 0;
    TShop::GetModelCalcOfTypeOper(Move.Id > 0 ? Move.ModelsCalc : Oper.ModelsCalc, IdCorrOper, mode, idModel);
    qx::db::DataSet* h = datMain.dataSet();
    // Only a new or copied document takes the model found for the object; an existing one keeps
    // the model stored with it. The write comes before loadModelCalc, and an id that is already in
    // the header is not written again.
    if (idModel > 0 && h && headerEditing(h) && (DocState == dsNew || DocState == dsCopy) &&
        qx::db::intOf(*h, "IdModelCalc") != idModel)
        setIfPresent(*h, "IdModelCalc", idModel);
    loadModelCalc();
}

// Proposes a number only when the box is empty, so entering the field never replaces one that is
// there. Ctrl+N calls CalcNumDoc directly and does replace it.
void TfrmDoc::edtNumDocEnter() {
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !headerEditing(h) || IsViewOnly() || !Trim(edNDoc->text()).empty()) return;
    if (ProposesNumber(Move, Oper, State.VidDocIndex == 0)) CalcNumDoc(false);
}

// Lays the ids out by side for the number formulas. With own object 3 and corresponding object 8,
// a "+" document gives IdType1 3 and IdType2 8, any other the reverse. The own analytic is read
// from the header, the counterparty from its panel, with 0 for a hidden panel or an empty choice.
void TfrmDoc::numberIds(TShopNumDoc& Num) const {
    const bool plus = State.VidDocIndex == 0;
    const int corr = corrOperChosen();
    Num.IdMoves = Move.Id > 0 ? Move.Id : 0;
    Num.IdType = Oper.Id;
    Num.IdType1 = plus ? Oper.Id : corr;
    Num.IdType2 = plus ? corr : Oper.Id;
    const int counterparty = pnlKontrAgent->visible() ? std::max(0, pnlKontrAgent->IdValue()) : 0;
    qx::db::DataSet* h = datMain.dataSet();
    const int own = h && h->active() ? qx::db::intOf(*h, plus ? "IdSpr1" : "IdSpr2") : 0;
    Num.IdSpr1 = plus ? own : counterparty;
    Num.IdSpr2 = plus ? counterparty : own;
}

// Works out the document number from the kind's or object's formulas and shows it. With
// OnlyWithFormula set, a document without a generator formula is left alone, though the screen
// values have been written to the header by then.
void TfrmDoc::CalcNumDoc(bool OnlyWithFormula) {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    qx::db::DataSet* h = datMain.dataSet();
    if (!shop || !h || !h->active()) return;
    // The formulas see the values on the screen.
    if (State.IsLoaded) WriteHeader(false, false, false);
    std::string generator, number;
    DocNumberFormulas(Move, Oper, State.VidDocIndex == 0, generator, number);
    if (OnlyWithFormula && generator.empty()) return;
    TShopNumDoc num(*shop);
    num.SetGeneratorFormula(generator);
    num.SetNumberFormula(number);
    num.Header = h;
    numberIds(num);
    // The formulas, the header and the ids must all be in place before this call, as the number is
    // worked out from them.
    num.CalcNumber();
    // Kept for the close: the counter and the value it gave.
    NumberCounter = num.GeneratorName;
    // -1 marks a number that came from no counter. Both values are kept even if the number text
    // turns out empty and the method stops on the next line.
    NumberValue = num.GeneratorName.empty() ? -1 : num.NDoc;
    if (num.NumDoc.empty()) return;
    if (headerEditing(h)) setIfPresent(*h, "NDoc", num.NumDoc);
    edNDoc->setText(num.NumDoc);
}

// Follows the same path as CalcNumDoc, but takes its formulas from the common settings and leaves
// NumberCounter and NumberValue untouched, as those belong to the document number.
void TfrmDoc::CalcNumSF() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    qx::db::DataSet* h = datMain.dataSet();
    if (!shop || !h || !h->active() || IsViewOnly()) return;
    if (State.IsLoaded) WriteHeader(false, false, false);
    // The inner quotes are part of the value: the generator is given as a formula, and this one is
    // a plain text constant. It also serves when there are no common settings to read.
    std::string generator = "'DOC_SF2'", number;
    if (shop->csCommonSetting) {
        shop->csCommonSetting->ReadString("ДОКУМЕНТ", "SF_GeneratorFormula", generator, "'DOC_SF2'",
                                          "Формула генератора для счетов-фактур на реализацию");
        shop->csCommonSetting->ReadString("ДОКУМЕНТ", "SF_Formula", number, "",
                                          "Формула номера для счетов-фактур на реализацию");
    }
    TShopNumDoc num(*shop);
    num.SetGeneratorFormula(generator);
    num.SetNumberFormula(number);
    num.Header = h;
    numberIds(num);
    num.CalcNumber();
    // An empty result leaves the number already in the box and the header as it is.
    if (num.NumDoc.empty()) return;
    edtSF->setText(num.NumDoc);
    if (headerEditing(h)) setIfPresent(*h, "N_SF", num.NumDoc);
}
