// The edits of the document header beside the sides: the note picker, the
// payment term, the reserve date and hour of an order, the header sums and
// the currency with its rate and sum; the change-focus scripts of the header
// controls and the quick-input focus move after the chooser.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "documents/ShopInvoice.h"
#include "documents/csDocument.h"
#include "documents/forms/DocHeader.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/FieldText.h"
#include "references/CurrencyPanel.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WaitMessage.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"

#include <chrono>
#include <cmath>

using namespace qx::ui;

namespace {

// Dates up to 30.12.1901 count as empty in the header's date columns.
constexpr double kEmptyHeaderDate = 730;
// The standard notes offered for a document's header.
constexpr int kHeaderNotes = 11;

// Accepts null, so handlers can pass datMain.dataSet() directly and use the pointer once this
// returns true.
bool hdrEditing(const qx::db::DataSet* h) {
    return h && (h->state() == qx::db::DataSetState::Edit || h->state() == qx::db::DataSetState::Insert);
}

// The time of day is dropped, since the date edits hold days; the reserve's hour goes to its own
// control through hdrHoursAndMinutes.
std::optional<DateTimeEdit::Moment> hdrDayMoment(TDateTime Date) {
    return DateTimeEdit::Moment(std::chrono::sys_days(Date.datePart().days()));
}

std::optional<TDateTime> hdrDayOf(const DateTimeEdit& Edit) {
    const std::optional<DateTimeEdit::Moment> m = Edit.value();
    if (!m) return std::nullopt;
    // floor and not a truncating cast: for a moment before the clock's epoch truncation would land
    // on the following day.
    return TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*m));
}

// "hh:nn" of a time; nothing for a text that is no time of day.
std::optional<double> hdrTimeOfText(const std::string& Text) {
    const std::string t = Trim(Text);
    // Wants exactly "hh:nn" after trimming, so an untouched mask or a half-typed "9:30" gives no
    // time and the caller keeps the bare day.
    if (t.size() != 5 || t[2] != ':') return std::nullopt;
    auto digits = [&](size_t At) {
        return std::isdigit(static_cast<unsigned char>(t[At])) && std::isdigit(static_cast<unsigned char>(t[At + 1]))
                   ? (t[At] - '0') * 10 + (t[At + 1] - '0')
                   : -1;
    };
    // A non-digit makes digits() return -1, which the range test below rejects together with
    // values such as 24 or 60. "14:30" becomes 870 / 1440, about 0.6042 of a day.
    const int hh = digits(0), nn = digits(3);
    if (hh < 0 || hh > 23 || nn < 0 || nn > 59) return std::nullopt;
    return (hh * 60 + nn) / 1440.0;
}

std::string hdrHoursAndMinutes(TDateTime Moment) {
    const double part = Moment.Value - std::floor(Moment.Value);
    // The small addition offsets binary rounding: 14:30 stored as a fraction may multiply out to
    // 869.9999999, which floor alone would show as 14:29.
    int minutes = static_cast<int>(std::floor(part * 1440 + 1e-6));
    // A fraction just below midnight can be lifted to 1440 by that addition; it then reads "00:00"
    // and not "24:00".
    if (minutes >= 1440) minutes = 0;
    const auto two = [](int v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
    return two(minutes / 60) + ":" + two(minutes % 60);
}

// A missing column and a null both read as zero, so callers need no check of their own. The raw
// value is taken over without passing through a double.
Currency hdrMoney(const qx::db::DataSet& h, const char* Name) {
    const qx::db::Field* f = h.findField(Name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

// Currency values as exact money (four decimals).
Currency hdrMoney4(double Value) { return Currency::fromDouble(Value); }

// Counts the characters after the dot: "0.0000" gives 4, a format without a dot gives 0.
int hdrDecimals(const std::string& Format) {
    const size_t dot = Format.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(Format.size() - dot - 1);
}

// Chains a handler after the one a control already has.
void hdrAfterExit(Control& C, std::function<void()> Then) {
    // The earlier handler is copied before OnExit is replaced, otherwise the new one would call
    // itself. Repeated calls nest, so handlers run in the order they were added.
    NotifyEvent before = C.OnExit;
    C.OnExit = [before, Then = std::move(Then)](Component* Sender) {
        if (before) before(Sender);
        Then();
    };
}

} // namespace

// Builds the note, sum, term, currency and reserve controls and wires the handlers of the header.
// pnlHeader, chbIsNP, cmbVid_doc, edNDoc, edtSF, edDateDoc and pnlAnalit must exist already, as
// they are used without a check. The change handlers that write to the dataset test
// State.IsLoaded, so filling the controls at opening does not count as typing.
void TfrmDoc::makeHeaderEdits() {
    pnlPrim = pnlHeader->add<TShopSprPrimPanelCode>("pnlPrim");
    pnlPrim->setBounds(100, 60, 300, pnlPrim->height());
    pnlPrim->setHint("   F2 - вызов справочника");
    pnlPrim->isSimpleCode = true;
    pnlPrim->SetTypePrim(kHeaderNotes);
    pnlPrim->setTabOrder(3);
    pnlPrim->CodeEdit()->OnChange = [this](Component*) {
        qx::db::DataSet* h = datMain.dataSet();
        if (State.IsLoaded && hdrEditing(h))
            if (qx::db::Field* f = h->findField("Prim")) f->setAsString(pnlPrim->CodeText());
    };
    hdrAfterExit(*pnlPrim->CodeEdit(), [this] { RunHeaderFocusScript("PRIM"); });

    pnlSumma = pnlHeader->add<Panel>("pnlSumma");
    pnlSumma->setBounds(8, 176, 400, 26);
    pnlSumma->setCaption("");
    auto* lblS = pnlSumma->add<Label>("lblSummaEdit");
    lblS->setCaption("Сумма");
    lblS->setBounds(0, 3, 50, 21);
    edtSumma = pnlSumma->add<TEditNumber>("edtSumma");
    edtSumma->setBounds(92, 2, 110, 21);
    edtSumma->SetDecimalCount(2);
    edtSumma->setHint("Сумма по документу");
    // Remembered so that edtSummaExit can tell a changed sum from a mere pass through the field.
    edtSumma->OnEnter = [this](Component*) { SummaOnEnter = edtSumma->GetCurrencyValue(); };
    edtSumma->OnChange = [this](Component*) {
        qx::db::DataSet* h = datMain.dataSet();
        // View and header modes leave the stored sum alone even if the control's text changes; the
        // markup handler below keeps the same rule.
        if (!State.IsLoaded || !hdrEditing(h) || DocState == dsView || DocState == dsHeader) return;
        if (qx::db::Field* f = h->findField("Summa")) f->setAsCurrency(edtSumma->GetCurrencyValue().raw());
    };
    edtSumma->OnExit = [this](Component*) { edtSummaExit(); };
    lblSumma_nac = pnlSumma->add<Label>("lblSumma_nac");
    lblSumma_nac->setCaption("Сумма наценки");
    lblSumma_nac->setBounds(210, 3, 80, 21);
    edtSumma_nac = pnlSumma->add<TEditNumber>("edtSumma_nac");
    edtSumma_nac->setBounds(290, 2, 110, 21);
    edtSumma_nac->SetDecimalCount(2);
    // Unlike the document sum, the markup may be negative.
    edtSumma_nac->SetLetMinus(true);
    edtSumma_nac->OnChange = [this](Component*) {
        qx::db::DataSet* h = datMain.dataSet();
        if (!State.IsLoaded || !hdrEditing(h) || DocState == dsView || DocState == dsHeader) return;
        if (qx::db::Field* f = h->findField("Summa2")) f->setAsCurrency(edtSumma_nac->GetCurrencyValue().raw());
    };
    edtSumma_nac->OnExit = [this](Component*) { RunHeaderFocusScript("SUMMA_NAC"); };

    lblSrokOpl = pnlHeader->add<Label>("lblSrokOpl");
    lblSrokOpl->setCaption("Срок оплаты");
    lblSrokOpl->setBounds(420, 176, 80, 21);
    edtSrokOpl = pnlHeader->add<DateTimeEdit>("edtSrokOpl");
    edtSrokOpl->setBounds(500, 176, 100, 21);
    edtSrokOpl->setHint("Срок оплаты");
    // Compared as text on leaving, so tabbing through the field leaves SrokOplTyped as it was.
    edtSrokOpl->OnEnter = [this](Component*) { srokOplOnEnter_ = edtSrokOpl->text(); };
    edtSrokOpl->OnExit = [this](Component*) {
        // A term the user changed is kept when another counterparty comes.
        if (edtSrokOpl->text() != srokOplOnEnter_) State.SrokOplTyped = true;
        RunHeaderFocusScript("SROKOPL");
    };

    pnlCurrency = pnlHeader->add<Panel>("pnlCurrency");
    pnlCurrency->setBounds(8, 206, 400, 26);
    pnlCurrency->setCaption("");
    auto* lblC = pnlCurrency->add<Label>("lblCurrency");
    lblC->setCaption("Валюта ");
    lblC->setBounds(0, 3, 50, 21);
    pnlSelectCurrency = pnlCurrency->add<TCurrencyPanel>("pnlSelectCurrency");
    pnlSelectCurrency->setBounds(50, 1, 120, pnlSelectCurrency->height());
    pnlSelectCurrency->SetCodeLength(4);
    // Choosing a currency and leaving its field are separate steps: the choice sets up the
    // currency and its controls, while the exit looks up a rate if none is shown yet.
    pnlSelectCurrency->AfterUserSetCode = [this](Component*) { pnlSelectCurrencyAfterUserSetCode(); };
    hdrAfterExit(*pnlSelectCurrency->CodeEdit(), [this] { pnlSelectCurrencyExit(); });
    lblCurs = pnlCurrency->add<Label>("lblCurs");
    lblCurs->setCaption("Курс");
    lblCurs->setBounds(175, 3, 30, 21);
    edtCurs = pnlCurrency->add<TEditNumber>("edtCurs");
    edtCurs->setBounds(205, 2, 70, 21);
    edtCurs->SetDecimalCount(4);
    edtCurs->setHint("Курс валюты");
    edtCurs->OnExit = [this](Component*) { edtCursExit(); };
    lblCurrencySum = pnlCurrency->add<Label>("lblCurrencySum");
    lblCurrencySum->setCaption("Сумма в валюте");
    lblCurrencySum->setBounds(280, 3, 50, 21);
    edtCurrencySum = pnlCurrency->add<TEditNumber>("edtCurrencySum");
    edtCurrencySum->setBounds(330, 2, 70, 21);
    edtCurrencySum->SetDecimalCount(2);
    edtCurrencySum->setHint("Сумма по документу в валюте");
    edtCurrencySum->OnEnter = [this](Component*) { CurrencySumOnEnter = edtCurrencySum->GetCurrencyValue(); };
    edtCurrencySum->OnExit = [this](Component*) { edtCurrencySumExit(); };
    pnlCurrency->setVisible(false);

    L_DateInvoice = pnlHeader->add<Label>("L_DateInvoice");
    L_DateInvoice->setCaption("Резерв до ...");
    L_DateInvoice->setBounds(420, 206, 80, 21);
    edtDateInvoice = pnlHeader->add<DateTimeEdit>("edtDateInvoice");
    edtDateInvoice->setBounds(500, 206, 100, 21);
    edtDateInvoice->OnExit = [this](Component*) { RunHeaderFocusScript("DATEINVOICE"); };
    edtReservAtHour = pnlHeader->add<MaskEdit>("edtReservAtHour");
    // hdrTimeOfText expects the colon as the third character, so the mask and that parser must
    // change together.
    edtReservAtHour->setEditMask("99:99;1; ");
    edtReservAtHour->setBounds(605, 206, 50, 21);
    edtReservAtHour->OnExit = [this](Component*) { RunHeaderFocusScript("TIMEINVOICE"); };

    chbIsNP->OnClick = [this](Component*) { chbIsNPClick(); };
    cmbVid_doc->OnChange = [this](Component*) { cmbVid_docChange(); };
    // Added before the loop below chains the "VidDoc" script to the same control, so the direction
    // and the captions are settled when the script runs.
    hdrAfterExit(*cmbVid_doc, [this] { cmbVid_docChange(); });
    // The other header controls run their scripts when left.
    const std::pair<Control*, const char*> scripted[] = {
        {cmbVid_doc, "VidDoc"}, {edNDoc, "NDOC"}, {edtSF, "N_SF"}, {chbIsNP, "ISNP"}};
    for (const auto& [control, name] : scripted) {
        // The handler outlives this loop, so it captures its own copy of the name.
        const std::string n = name;
        hdrAfterExit(*control, [this, n] { RunHeaderFocusScript(n); });
    }
    // The baseline for the exit handler: leaving with the same date skips the recalculation but
    // still runs the DATEDOC script.
    edDateDoc->OnEnter = [this](Component*) { dateOnEnter_ = docDate(); };
    edDateDoc->OnExit = [this](Component*) {
        // Another date: the VAT flag, the model's common values and the
        // rows' taxes follow it.
        if (Move.Id > 0 && State.IsLoaded && DocState >= dsNew && DocState <= dsCopy &&
            docDate().Value != dateOnEnter_.Value) {
            // All three recalculations come before the DATEDOC script, which therefore runs after
            // the taxes have followed the new date.
            UpdateCalcNdsFlag();
            refreshModelCommonValues();
            openForm_.RecalcTaxes();
        }
        RunHeaderFocusScript("DATEDOC");
    };
    // Focus coming into the additional-fields box from elsewhere.
    OnActiveControlChange = [this](Component* Active) {
        bool inBox = false;
        // Walks up the parents, because the focused control may sit several levels inside the box.
        // A null Active or a missing box counts as outside.
        for (auto* c = dynamic_cast<Control*>(Active); c && boxReestrFields; c = c->parent())
            if (c == boxReestrFields) inBox = true;
        // Only the step from outside to inside counts; moving between fields of the box does not
        // write the header and run the activation script again. The flag is updated during loading
        // too, so it stays true to the focus.
        const bool entered = inBox && !focusInReestrFields_;
        focusInReestrFields_ = inBox;
        if (entered && State.IsLoaded) boxReestrFieldsOnEnter();
    };
    hdrAfterExit(*pnlAnalit->CodeEdit(), [this] {
        // A hidden panel or a negative id means no section, stored as 0.
        State.IdSection = pnlAnalit->visible() ? std::max(0, pnlAnalit->IdValue()) : 0;
        if (pnlAnalit->IdValue() > 0) {
            // Index 0 is "+", where the own side is side 1, the same pairing as DocSidesOf. With
            // no analytic chosen the variables keep their former values.
            const bool plus = State.VidDocIndex == 0;
            ReportVariables().Set(plus ? "IdSpr1" : "IdSpr2", Variant(pnlAnalit->IdValue()));
            ReportVariables().Set(plus ? "NameSpr1" : "NameSpr2", Variant(Trim(pnlAnalit->EditNameText())));
        }
        RunHeaderFocusScript("IDANALIT");
    });
}

// Works only without a kind, as a kind fixes the direction itself. An unselected list (index -1)
// is ignored.
void TfrmDoc::cmbVid_docChange() {
    if (Move.Id > 0 || cmbVid_doc->itemIndex() < 0) return;
    // During loading the state leads and the control follows, so only the captions are refreshed
    // then; afterwards the user's choice is taken into State.
    if (State.IsLoaded) State.VidDocIndex = cmbVid_doc->itemIndex() == 0 ? 0 : 1;
    const TKindLabels labels = KindLabelsOf(Oper, State.VidDocIndex == 0);
    lblKontrAgent->setCaption(labels.KontrAgent);
    lblAnalit->setCaption(labels.Analit);
}

void TfrmDoc::RunHeaderFocusScript(const std::string& ControlName) {
    // Loading the controls runs no script.
    if (!State.IsLoaded || !ControlsFromBase || ReestrFieldDefs.empty()) return;
    ControlsFromBase->RunChangeFocusScript(ControlName);
}

// The shop of the open document goes before MainShop. Without a model, a shop or an open header
// there is nothing to refresh.
void TfrmDoc::refreshModelCommonValues() {
    qx::db::DataSet* h = datMain.dataSet();
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (ModelCalc && shop && h && h->active()) ShopDocOf(*shop).SetModelCalcHeaderValues(ModelCalc.get(), Move, *h);
}

// Fills the controls made by makeHeaderEdits from the current header record. Inserting adds the
// proposals of a new document, which appear in the controls where nothing is stored. Each date
// edit is emptied first, so nothing remains from the document shown before.
void TfrmDoc::readHeaderEdits(bool Inserting) {
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    // The sums on entering are those shown before the new ones are loaded.
    SummaOnEnter = edtSumma->GetCurrencyValue();
    CurrencySumOnEnter = edtCurrencySum->GetCurrencyValue();
    edtSumma->SetValue(hdrMoney(*h, "Summa").toDouble());
    edtSumma_nac->SetValue(hdrMoney(*h, "Summa2").toDouble());
    edtCurrencySum->SetValue(hdrMoney(*h, "SummaV").toDouble());
    pnlPrim->DatabaseName = MainConnectionName;
    pnlPrim->SetEditCodeText(h->findField("Prim") ? Trim(h->fieldByName("Prim").asString()) : std::string());
    // The payment term: a stored one counts as typed; a new document
    // proposes the kind's days.
    edtSrokOpl->setValue(std::nullopt);
    // The bound also filters out near-zero dates that stand for "no date", which a null test alone
    // would let through as a real term.
    if (const qx::db::Field* term = h->findField("SrokOpl"); term && !term->isNull() &&
                                                             term->asDateTime().Value > kEmptyHeaderDate) {
        edtSrokOpl->setValue(hdrDayMoment(term->asDateTime()));
        State.SrokOplTyped = true;
    } else if (Inserting && Move.Id > 0 && Move.DefaultSrokOpl >= 1) {
        // Counted from today, not from the document's date. SrokOplTyped is not set here, so a
        // counterparty chosen later can still propose its own term.
        edtSrokOpl->setValue(hdrDayMoment(TDateTime::today() + double(Move.DefaultSrokOpl)));
    }
    // The reserve date and hour of an order.
    const qx::db::Field* reserve = h->findField("DateInvoice");
    // A stored reserve wins over the proposals below, which need a new document of an order kind
    // and a shop that uses orders.
    const bool stored = reserve && !reserve->isNull() && reserve->asDateTime().Value > kEmptyHeaderDate;
    const bool orders = Inserting && Move.Id > 0 && Move.IsInvoice && shop && shop->UseInvoice;
    // The order service is asked only when a proposal is possible; otherwise shop may be null
    // here.
    const int days = orders ? shop->Service<TShopInvoice>().CountDayReservDefault : 0;
    edtDateInvoice->setValue(std::nullopt);
    if (stored) edtDateInvoice->setValue(hdrDayMoment(reserve->asDateTime()));
    else if (orders && days > 0)
        edtDateInvoice->setValue(hdrDayMoment(Move.ReservatHour ? TDateTime::today() : TDateTime::today() + double(days)));
    // Reset to the blank mask first, so a kind without a reserve hour, or one with nothing to
    // propose, shows no old time.
    edtReservAtHour->setText(edtReservAtHour->emptyText());
    if (Move.ReservatHour) {
        // Date and hour share the DateInvoice column: the day went to the date edit above and the
        // fraction is shown here. For a new order the hour is now plus the kind's offset, so at
        // 14:10 an offset of 0.125 (three hours) shows 17:10.
        if (stored) edtReservAtHour->setText(hdrHoursAndMinutes(reserve->asDateTime()));
        else if (orders && Move.ReservatHourTime.Value > 0.0001)
            edtReservAtHour->setText(hdrHoursAndMinutes(TDateTime(TDateTime::now().Value + Move.ReservatHourTime.Value)));
    }
    ShowCurrencyPanel();
    // Without a kind of movement the kind control offers the two directions.
    if (Move.Id <= 0) {
        cmbVid_doc->setItems({"+", "-"});
        // The items must be in place before the index is set. Index 0 is "+", which is what the
        // comparisons with VidDocIndex rely on.
        cmbVid_doc->setItemIndex(State.VidDocIndex);
        cmbVid_doc->setHint("Вид документа + дебет, - кредит");
        // The opener says whether the register lets the direction change.
        cmbVid_doc->setEnabled(cmbVid_doc->enabled() && DocState >= dsNew && DocState <= dsCopy);
        // Called directly so that the captions match the direction just loaded; whether the index
        // change raises OnChange then does not matter.
        cmbVid_docChange();
    }
    FillTypeCena();
}

// Applies mode and options to the controls after their values are loaded. It reads View, BtnOk1
// and canEditRows(), so the general layout must be settled before it runs.
void TfrmDoc::drawHeaderEdits() {
    const bool kind = Move.Id > 0;
    const bool canEdit = !IsViewOnly();
    const bool term = kind ? Move.UseSrokOpl : Oper.UseSrokOpl;
    lblSrokOpl->setVisible(term);
    edtSrokOpl->setVisible(term);
    edtSrokOpl->setReadOnly(!canEdit);
    // No test for inserting here, unlike the proposals in readHeaderEdits: a stored order shows
    // its reserve as well.
    const bool orders = kind && Move.IsInvoice;
    L_DateInvoice->setVisible(orders);
    edtDateInvoice->setVisible(orders);
    edtDateInvoice->setReadOnly(!canEdit);
    edtReservAtHour->setVisible(orders && Move.ReservatHour);
    edtReservAtHour->setReadOnly(!canEdit);
    pnlPrim->SetEnabled(canEdit);
    pnlPrim->CodeEdit()->setReadOnly(!canEdit);
    // A document with goods rows has the sums of its rows (shown under the
    // rows); one without rows has its sums typed here.
    pnlSumma->setVisible(!State.HasRows && ShowSums);
    // copyHeaderSumsAndCurrency looks at this panel's visible and enabled flags to decide whether
    // to write Summa and Summa2, so the setting also controls what is saved.
    const bool sums = canEdit && DocState != dsHeader && !State.HasRows;
    pnlSumma->setEnabled(sums);
    const bool markup = kind ? Move.UseCena2 : Oper.Has_nacenka;
    lblSumma_nac->setVisible(markup);
    edtSumma_nac->setVisible(markup);
    pnlCurrency->setEnabled(canEdit && DocState != dsHeader);
    // The disabled state is more than looks: the rate handlers test enabled() before they
    // recompute the currency sum from edtSumma.
    edtCurrencySum->setEnabled(!State.HasRows);
    if (cmbTypeCena) cmbTypeCena->setEnabled(cmbTypeCena->visible() && BtnOk1->enabled());
    itemReCalcNalog->setEnabled(canEditRows() && View.ItemReCalcNalogEnabled);
    // The fields' scripts see the controls as the mode left them.
    FillHostControls();
}

// Without any shop the form creates its own currency object on first use and keeps it for later
// calls. The main currency is loaded at once, because callers compare ids with IdMainCurrency.
TcsCurrency& TfrmDoc::currencies() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (shop) return DocCurrencies(*shop);
    if (!ownCurrencies_) {
        ownCurrencies_ = std::make_shared<TcsCurrency>(MainConnectionName);
        ownCurrencies_->LoadMainCurrency();
    }
    return *ownCurrencies_;
}

// With a kind its option alone decides; without one either the own or the corresponding object can
// ask for the currency.
void TfrmDoc::ShowCurrencyPanel() {
    qx::db::DataSet* h = datMain.dataSet();
    const bool shown = Move.Id > 0 ? Move.UseCurrency : (Oper.UseCurrency || CorrOpers.UseCurrency);
    pnlCurrency->setVisible(shown);
    if (!shown || !h || !h->active()) {
        // A hidden panel or a closed header also drops the rate and the id, so the exit handlers,
        // which test both, do not compute with the previous document's currency.
        edtCurs->SetValue(0);
        StoredRate = Currency();
        IdCurrency = 0;
        if (!pnlSelectCurrency->CodeText().empty()) pnlSelectCurrency->SetCodeText("");
        return;
    }
    const qx::db::Field* rate = h->findField("CursV");
    // Must be set before pnlSelectCurrencyAfterUserSetCode is called below, because that method
    // may write StoredRate into CursV. Kept at four decimals: 92.123456 becomes 92.1235.
    StoredRate = rate && !rate->isNull() ? hdrMoney4(rate->asFloat()) : Currency();
    edtCurs->SetValue(StoredRate.toDouble());
    const int id = qx::db::intOf(*h, "IdCurrency");
    IdCurrency = id;
    pnlSelectCurrency->DatabaseName = MainConnectionName;
    if (id > 0) pnlSelectCurrency->SetIdValue(id);
    else pnlSelectCurrency->SetCodeText("");
    // Called directly to bring the decimals, the visibility and the currency fields in line with
    // the id just loaded.
    pnlSelectCurrencyAfterUserSetCode();
}

// Treats the base currency like no currency: IdCurrency stays 0, which the other handlers read as
// "nothing to convert". Used for a user's choice, for loading and by corrOperExit.
void TfrmDoc::pnlSelectCurrencyAfterUserSetCode() {
    IdCurrency = 0;
    CurrencyCode.clear();
    // Two decimals hold unless the selected record has its own ExactSum, so a missing or null
    // field needs no further handling.
    CurrencyExactSum = 2;
    const int id = pnlSelectCurrency->IdValue();
    TcsCurrency& cur = currencies();
    qx::db::DataSet* h = datMain.dataSet();
    if (id > 0 && id != cur.IdMainCurrency) {
        IdCurrency = id;
        CurrencyCode = Trim(pnlSelectCurrency->CodeText());
        if (TcsQuery* r = pnlSelectCurrency->GetSelectedRecord(); r && r->active() && !r->isEmpty())
            if (const qx::db::Field* f = r->findField("ExactSum"); f && !f->isNull())
                CurrencyExactSum = static_cast<int>(f->asInteger());
        edtCurs->SetDecimalCount(hdrDecimals(cur.GetRateFormat(id)));
        // Set again after the decimal count changed, so that the rate shown is put through the new
        // precision.
        edtCurs->SetValue(edtCurs->GetValue());
        edtCurrencySum->SetDecimalCount(CurrencyExactSum);
        for (Control* c : {static_cast<Control*>(edtCurs), static_cast<Control*>(lblCurs),
                           static_cast<Control*>(edtCurrencySum), static_cast<Control*>(lblCurrencySum)})
            c->setVisible(true);
    } else {
        edtCurs->SetValue(0);
        edtCurrencySum->SetValue(0);
        StoredRate = Currency();
        for (Control* c : {static_cast<Control*>(edtCurs), static_cast<Control*>(lblCurs),
                           static_cast<Control*>(edtCurrencySum), static_cast<Control*>(lblCurrencySum)})
            c->setVisible(false);
        // The rows carry no currency prices in the base currency.
        qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
        if (State.IsLoaded && t && t->active() && !Document->LocalTableName.empty() && canEditRows()) {
            // An open row edit is posted first, since the UPDATE goes past the table object; the
            // refresh afterwards lets the object see the zeroed columns before the grid is
            // redrawn.
            if (t->editing()) t->post();
            t->database().execSql("UPDATE \"" + Document->LocalTableName + "\" SET CenaV = 0, SummaV = 0");
            t->refresh();
            RefreshRows(true);
        }
    }
    // The rows are priced with the currency the header holds.
    if (State.IsLoaded && hdrEditing(h) && DocState != dsHeader) {
        if (qx::db::Field* f = h->findField("IdCurrency")) f->setAsInteger(IdCurrency);
        // Without a currency the rate is written as 0, so the header holds no rate without a
        // currency to match.
        if (qx::db::Field* f = h->findField("CursV")) f->setAsFloat(IdCurrency > 0 ? StoredRate.toDouble() : 0);
    }
}

// Looks up a rate for the document's date only when the currency is foreign and the field shows
// zero; a rate already shown is kept.
void TfrmDoc::pnlSelectCurrencyExit() {
    TcsCurrency& cur = currencies();
    if (IdCurrency > 0 && IdCurrency != cur.IdMainCurrency && edtCurs->GetCurrencyValue() == Currency()) {
        TShop* shop = Document ? &Document->Shop() : MainShop;
        // The rate card needs a user with the right and a kind that asks for it; otherwise the
        // rate is read without a dialog. A missing shop or user means no card.
        const bool card = shop && shop->User && shop->User->HasRight(3, 358) && Move.ShowCurrencySpr;
        double rate = 0;
        try {
            rate = card ? cur.EditRate(IdCurrency, false, docDate()) : cur.GetRate(IdCurrency, docDate());
        } catch (const std::exception& e) {
            // After an error rate is still 0, so the field shows zero, the currency sum is left
            // alone and the IDCURRENCY script still runs.
            ShowError(e.what());
        }
        edtCurs->SetValue(rate);
        // Read back from the control, not taken from rate: the control may hold fewer decimals,
        // and edtCursExit compares with what it shows. Otherwise leaving the field untouched could
        // look like a change.
        StoredRate = hdrMoney4(edtCurs->GetValue());
        if (StoredRate > Currency() && edtCurrencySum->enabled())
            edtCurrencySum->SetValue(cur.ToCurrencySum(IdCurrency, edtSumma->GetValue(), StoredRate.toDouble()));
        qx::db::DataSet* h = datMain.dataSet();
        if (State.IsLoaded && hdrEditing(h) && DocState != dsHeader)
            if (qx::db::Field* f = h->findField("CursV")) f->setAsFloat(StoredRate.toDouble());
    }
    RunHeaderFocusScript("IDCURRENCY");
}

// Takes over a typed rate. With rows present the user first chooses which prices stay; without
// them only the header's currency sum follows.
void TfrmDoc::edtCursExit() {
    const Currency shown = hdrMoney4(edtCurs->GetValue());
    // An unchanged rate ends here, so the CURSV script is skipped too, unlike the exits of the sum
    // fields, which run theirs each time.
    if (shown == StoredRate) return;
    TcsCurrency& cur = currencies();
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (IdCurrency > 0 && t && t->active() && !t->isEmpty() && canEditRows()) {
        const int answer = AnyDialog("Изменение курса", "Пересчитать суммы :", "!Рублевые,Валютные,?Отмена(bkCancel)");
        // Whatever is neither of the two choices counts as cancel. StoredRate still has the old
        // rate at this point, so the field can be put back from it.
        if (answer != 1 && answer != 2) {
            edtCurs->SetValue(StoredRate.toDouble());
            return;
        }
        // The new rate goes into StoredRate and the header before the recount: recountRowsByRate
        // reads StoredRate, and the rows are priced with what the header holds.
        StoredRate = shown;
        qx::db::DataSet* h = datMain.dataSet();
        if (hdrEditing(h) && DocState != dsHeader)
            if (qx::db::Field* f = h->findField("CursV")) f->setAsFloat(StoredRate.toDouble());
        if (!recountRowsByRate(answer == 1)) return;
    }
    // Reached without rows to recount as well, so the rate is stored here for both paths; after a
    // recount this repeats the same values.
    StoredRate = shown;
    qx::db::DataSet* h = datMain.dataSet();
    if (State.IsLoaded && hdrEditing(h) && DocState != dsHeader)
        if (qx::db::Field* f = h->findField("CursV")) f->setAsFloat(StoredRate.toDouble());
    if (StoredRate > Currency() && edtCurrencySum->enabled() && IdCurrency > 0)
        edtCurrencySum->SetValue(cur.ToCurrencySum(IdCurrency, edtSumma->GetValue(), StoredRate.toDouble()));
    RunHeaderFocusScript("CURSV");
}

// Returns what repriceRows reports; edtCursExit goes on to the currency sum and the script only on
// true. StoredRate must already hold the new rate.
bool TfrmDoc::recountRowsByRate(bool FromCurrencyPrices) {
    // Kept in a local until the repricing is over, so that rows hidden by the grid's filter are
    // recounted as well.
    const RowsFilterPause allRows = pauseRowsFilter();
    TcsCurrency& cur = currencies();
    const double rate = StoredRate.toDouble();
    // The rows' computation takes the currency prices from the base ones at
    // the stored rate; "Рублевые" first takes the base prices from the
    // currency ones.
    return repriceRows(
        "Пересчет документа по курсу",
        [&](qx::db::LocalTable& t) {
            // True is the answer "Рублевые": the base price is rebuilt from CenaV and the currency
            // price stays the source. For "Валютные" this step leaves the row untouched and its
            // computation derives the currency prices.
            if (FromCurrencyPrices)
                t["Cena"].setAsCurrency(hdrMoney4(cur.ToBaseSum(IdCurrency, hdrMoney(t, "CenaV").toDouble(), rate)).raw());
        },
        "Документ не пересчитан по курсу");
}

// Converts only after a real change against SummaOnEnter. Without that test, passing through the
// field would replace a currency sum the user had adjusted by hand.
void TfrmDoc::edtSummaExit() {
    const Currency summa = edtSumma->GetCurrencyValue();
    if (StoredRate > Currency() && IdCurrency > 0 && summa != SummaOnEnter)
        edtCurrencySum->SetValue(currencies().ToCurrencySum(IdCurrency, summa.toDouble(), StoredRate.toDouble()));
    RunHeaderFocusScript("SUMMA");
}

// The reverse of edtSummaExit: a changed currency sum sets the base sum at the stored rate. Each
// of the two converts only for its own edited field, so they do not keep correcting each other's
// rounding.
void TfrmDoc::edtCurrencySumExit() {
    const Currency sum = edtCurrencySum->GetCurrencyValue();
    // Compared at five decimals: a change beyond them leaves the sum.
    auto five = [](double v) { return std::llround(v * 100000.0); };
    if (StoredRate > Currency() && IdCurrency > 0 && five(edtCurrencySum->GetValue()) != five(CurrencySumOnEnter.toDouble()))
        edtSumma->SetValue(currencies().ToBaseSum(IdCurrency, sum.toDouble(), StoredRate.toDouble()));
    RunHeaderFocusScript("SUMMAV");
}

// Moves the term and the reserve from the controls to the header record, which must be open for
// editing. A field whose control is hidden or empty is cleared, so a date left from another kind
// of movement is not saved.
void TfrmDoc::copyHeaderDates(qx::db::DataSet& h) {
    // The note reaches Prim as it is typed (the picker's change handler), so
    // that a value an opener or a script put there is not overwritten here.
    if (qx::db::Field* f = h.findField("SrokOpl")) {
        const std::optional<TDateTime> term = edtSrokOpl->visible() ? hdrDayOf(*edtSrokOpl) : std::nullopt;
        if (term) SetFieldFromVariant(*f, Variant(*term));
        else f->clear();
    }
    if (qx::db::Field* f = h.findField("DateInvoice")) {
        std::optional<TDateTime> reserve = edtDateInvoice->visible() ? hdrDayOf(*edtDateInvoice) : std::nullopt;
        // The hour is added as a fraction of the day: 14:30 adds about 0.6042. A blank or
        // malformed hour leaves the reserve at midnight of its day, and an hour without a date is
        // not saved.
        if (reserve && edtReservAtHour->visible())
            if (const std::optional<double> time = hdrTimeOfText(edtReservAtHour->text()))
                reserve = TDateTime(reserve->Value + *time);
        if (reserve) f->setAsDateTime(*reserve);
        else f->clear();
    }
}

// Writes the sums, currency and price type from the controls. Fields missing from the dataset are
// passed over, so it also serves a header with fewer columns.
void TfrmDoc::copyHeaderSumsAndCurrency(qx::db::DataSet& h) {
    // The rows' save sets the sums of a document with rows.
    if (pnlSumma->visible() && pnlSumma->enabled()) {
        if (qx::db::Field* f = h.findField("Summa")) f->setAsCurrency(edtSumma->GetCurrencyValue().raw());
        if (qx::db::Field* f = h.findField("Summa2")) f->setAsCurrency(edtSumma_nac->GetCurrencyValue().raw());
    }
    // A hidden panel counts as no currency even if an id is still held; id and rate are then
    // written as 0, and so is the currency sum of a document without rows.
    const bool currency = pnlCurrency->visible() && IdCurrency > 0;
    if (qx::db::Field* f = h.findField("IdCurrency")) f->setAsInteger(currency ? IdCurrency : 0);
    if (qx::db::Field* f = h.findField("CursV")) f->setAsFloat(currency ? edtCurs->GetValue() : 0);
    // With rows the currency sum is not touched here, as the field on the header is disabled and
    // does not follow them.
    if (!State.HasRows)
        if (qx::db::Field* f = h.findField("SummaV"))
            f->setAsCurrency(currency ? edtCurrencySum->GetCurrencyValue().raw() : 0);
    // -1 records that no price type was chosen, which keeps that case apart from a price kind
    // numbered 0.
    if (qx::db::Field* f = h.findField("TypeCenaInDoc"))
        f->setAsInteger(cmbTypeCena && cmbTypeCena->visible() && cmbTypeCena->itemIndex() >= 0 ? cmbTypeCena->GetCenaKind()
                                                                                               : -1);
    if (Move.Id > 0)
        if (qx::db::Field* f = h.findField("IdSkidkaFromSpr")) f->setAsInteger(DocDiscountId);
}

void TfrmDoc::corrOperExit() {
    QuickChooserOpened = false;
    // A new document takes the chosen object's own currency.
    if (DocState == dsNew && CorrOpers.IdCurrency > 0 && CorrOpers.IdCurrency != currencies().IdMainCurrency &&
        pnlCurrency->visible()) {
        try {
            pnlSelectCurrency->SetIdValue(CorrOpers.IdCurrency);
            // Called explicitly after setting the id, so that IdCurrency, the decimals and the
            // header fields follow. An exception in either call is reported, and the script below
            // still runs.
            pnlSelectCurrencyAfterUserSetCode();
        } catch (const std::exception& e) {
            ReportError(className(), "cmbType_operExit.pnlSelectCurrency", e.what(), true);
        }
    }
    RunHeaderFocusScript("IDCORROPER");
}

// Moves the focus to the first usable field in the order counterparty, sum, currency, note, and
// returns it; null when none can take it.
Control* TfrmDoc::QuickInputFocusMove() {
    auto usable = [](Control* c) {
        // The parents are checked as well, because a control can be visible and enabled itself
        // while the panel around it is hidden or disabled. A null control skips the loop and gives
        // false.
        for (Control* p = c; p; p = p->parent())
            if (!p->visible() || !p->enabled()) return false;
        return c != nullptr;
    };
    Control* target = nullptr;
    try {
        if (pnlKontrAgent->Enabled() && usable(pnlKontrAgent->CodeEdit())) {
            // Assigned before the focus moves, so that after an exception the caller still learns
            // which control was being tried.
            target = pnlKontrAgent->CodeEdit();
            setActiveControl(target);
            // No counterparty yet: its list opens at once.
            if (pnlKontrAgent->IdValue() < 1) pnlKontrAgent->OnButtonClick();
        } else if (usable(edtSumma)) {
            target = edtSumma;
            setActiveControl(target);
        } else if (usable(pnlSelectCurrency->CodeEdit())) {
            target = pnlSelectCurrency->CodeEdit();
            setActiveControl(target);
        } else if (usable(pnlPrim->CodeEdit())) {
            target = pnlPrim->CodeEdit();
            setActiveControl(target);
        }
    } catch (const std::exception& e) {
        // The mark stays; the form stays usable.
        ReportError(className(), "cmbType_operCloseUp", e.what(), false);
        return target;
    }
    QuickChooserOpened = false;
    return target;
}

// Publishes the header to scripts and reports. IdDoc is set even when the header is closed; the
// other variables then keep their former values.
void TfrmDoc::SetHeaderReportVariables() {
    qx::db::DataSet* h = datMain.dataSet();
    ReportVariables().Set("IdDoc", Variant(State.IdDoc));
    if (!h || !h->active()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    for (const char* side : {"1", "2"}) {
        const std::string n = side;
        const int type = qx::db::intOf(*h, "IdType" + n), spr = qx::db::intOf(*h, "IdSpr" + n);
        ReportVariables().Set("IdType" + n, Variant(type));
        ReportVariables().Set("IdSpr" + n, Variant(spr));
        // Declared inside the loop so each side starts blank: a side without an analytic
        // overwrites the variables with empty texts and does not inherit those of side 1.
        std::string code, name;
        // The code is read from the database with one query for each filled side, while the name
        // comes from the header record if it has that column.
        if (spr > 0 && shop) {
            const qx::db::Value c = SelectOneValue(MainConnectionName, "SELECT Code FROM CommonSpr WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(spr)}});
            code = c.isNull() ? std::string() : Trim(c.asString());
        }
        if (const qx::db::Field* f = h->findField("NameSpr" + n)) name = Trim(f->asString());
        ReportVariables().Set("CodeSpr" + n, Variant(code));
        ReportVariables().Set("NameSpr" + n, Variant(name));
    }
    ReportVariables().Set("datedoc", Variant(docDate()));
    ReportVariables().Set("FieldCenaInDoc", Variant(UpperCaseRus(State.FieldCenaInDoc)));
}

// Runs when the focus enters the additional fields. The header is written first, because the
// variables are read from the dataset and would otherwise miss what is still only in the controls.
void TfrmDoc::boxReestrFieldsOnEnter() {
    ReportVariables().Set("IdDoc", Variant(State.IdDoc));
    // A header that cannot be written skips the refresh and the script.
    if (!WriteHeader(false, false, false)) return;
    // Must come before the activation script, so the script can work with the values just written.
    SetHeaderReportVariables();
    if (ControlsFromBase) ControlsFromBase->RunActivateScript();
}

// Rebuilds List as NAME=value lines for the current document. Term, invoice number, corresponding
// object and counterparty are left out when hidden or unset; number, rate and currency are present
// in every case, if need be empty or 0.
void TfrmDoc::FillValuesForKartByBatch(TRecordStrings& List) {
    List.Clear();
    qx::db::DataSet* h = datMain.dataSet();
    const std::string id = std::to_string(State.IdDoc);
    List.Add("IDDOC=" + id);
    List.Add("ID=" + id);
    List.Add("DATEDOC=" + FormatDateTime("dd/mm/yyyy", docDate()));
    if (edtSrokOpl->visible())
        if (const std::optional<TDateTime> term = hdrDayOf(*edtSrokOpl))
            List.Add("SROKOPL=" + FormatDateTime("dd/mm/yyyy", *term));
    List.Add("NDOC=" + (h && h->active() && h->findField("NDoc") ? Trim(h->fieldByName("NDoc").asString()) : std::string()));
    // At least two and at most five decimals: 92.5 is written as 92.50 and 1.23456 in full.
    List.Add("CURSV=" + qx::db::formatNumber("0.00###", edtCurs->GetValue()));
    List.Add("IDCURRENCY=" + std::to_string(pnlCurrency->visible() ? IdCurrency : 0));
    if (edtSF->visible()) List.Add("N_SF=" + Trim(edtSF->text()));
    if (const int corr = corrOperChosen(); corr > 0) List.Add("IDTYPE=" + std::to_string(corr));
    if (pnlKontrAgent->visible() && pnlKontrAgent->IdValue() > 0)
        List.Add("IDSPR=" + std::to_string(pnlKontrAgent->IdValue()));
    // The additional fields are collected in a list of their own and appended, so the header lines
    // already added do not depend on how WriteData treats the list it is given.
    if (State.IdReestrFieldsInDoc > 0 && ControlsFromBase && boxReestrFields && !ReestrFieldDefs.empty()) {
        TRecordStrings fields;
        ControlsFromBase->WriteData(ReestrFieldDefs, boxReestrFields, false, false, fields);
        for (const TRecordStrings::Line& l : fields.Lines()) List.Add(l.Text);
    }
}
