// The goods-selection card and the document's discount: the choice of a
// discount for every row, the note in the toolbar, and the card as the open
// document that report functions reach while it shows.

#include "documents/forms/DocLargeKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/DocFormLinks.h"
#include "documents/ShopDoc.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/value/FieldText.h"
#include "trade/core/PriceSetting.h"
#include "trade/core/Shop.h"

using namespace qx::ui;

namespace {

// The card while it shows: its discount note; everything else is the
// document form's, which shows under it.
class LargeKartOpenForm : public TOpenDocForm {
public:
    // Owns neither the card nor the outer form, so both must outlive this object. A null Outer
    // means no document form lies under the card, and the card then answers by itself where it
    // can.
    LargeKartOpenForm(TfrmDocLargeKart& Card, TOpenDocForm* Outer) : card_(Card), outer_(Outer) {}
    bool SetOption(const std::string& Name, const std::string& Value, std::string& Error) override {
        if (outer_) return outer_->SetOption(Name, Value, Error);
        Error = "Документ не открыт";
        return false;
    }
    void SetDiscountNote(const std::string& Note) override {
        // The note is stored before the label is refreshed, because RefreshSkidkaNote reads it
        // from the card.
        card_.DiscountNote = Note;
        if (outer_) outer_->SetDiscountNote(Note);
        card_.RefreshSkidkaNote();
    }
    void RecalcTaxes() override {
        if (outer_) outer_->RecalcTaxes();
    }
    void UnionRows() override {
        if (outer_) outer_->UnionRows();
    }
    void RefreshRows() override {
        if (outer_) outer_->RefreshRows();
        card_.RecountTotals();
        card_.RefreshSumma();
    }
    // The card shows the document form's rows: the form gives them the
    // discount; a card of its own gives it to its rows itself.
    bool CalcDiscount(double Percent, std::string& Error) override {
        // A discount by percent has no base sum, so an empty Currency is passed and stored.
        const bool done = outer_ ? outer_->CalcDiscount(Percent, Error)
                                 : card_.ApplyDocumentDiscount(Percent, Currency(), Error);
        // When the outer form did the work, the card's DocMove knows nothing of it yet; these
        // lines bring it in step. On failure the card keeps its former percent and base sum, but
        // the rows are still shown again.
        if (done) {
            card_.DocMove.PercentDiscount = Percent;
            card_.DocMove.DiscountBaseSum = Currency();
        }
        card_.ShowRowsAgain();
        return done;
    }
    bool CalcDiscountBySumma(Currency Summa, std::string& Error) override {
        // Only the base sum changes here; the card's own calculation takes the percent already
        // held in DocMove.
        const bool done = outer_ ? outer_->CalcDiscountBySumma(Summa, Error)
                                 : card_.ApplyDocumentDiscount(card_.DocMove.PercentDiscount, Summa, Error);
        if (done) card_.DocMove.DiscountBaseSum = Summa;
        card_.ShowRowsAgain();
        return done;
    }

private:
    TfrmDocLargeKart& card_;
    TOpenDocForm* outer_;
};

} // namespace

// Must run before DiscountShow, which uses both items without a null check.
void TfrmDocLargeKart::MakeDiscountCommands() {
    itemSelectDiscount = ppp->add("Выбрать скидку по документу", makeShortCut('S', shift::Ctrl),
                                  [this](Component*) { itemSelectDiscountClick(); });
    itemSelectDiscount->setName("itemSelectDiscount");
    itemSkidka = ppp->add("Установить скидку по отмеченным", 0, [this](Component*) { itemSkidkaClick(); });
    itemSkidka->setName("itemSkidka");
}

void TfrmDocLargeKart::DiscountShow() {
    itemSelectDiscount->setVisible(DocMove.UseSkidka >= 2 && !IsByCell);
    itemSelectDiscount->setEnabled(DocMove.UseSkidka >= 2 && !IsByCell);
    // This command needs UseSkidka equal to 1 and the choice of a discount needs 2 or more, so the
    // two are never shown together.
    itemSkidka->setVisible(HandDiscount && DocMove.UseSkidka == 1 && !IsByCell && !IsCalcMode);
    DiscountId = 0;
    // Report functions act on the card while it shows over the form.
    openFormScope_.reset();
    // The former scope is ended before this line, so that the current form asked for here is the
    // one under the card and not the card's own object, which is about to be replaced.
    openForm_ = std::make_unique<LargeKartOpenForm>(*this, CurrentOpenDocForm());
    openFormScope_ = std::make_unique<TOpenDocFormScope>(*openForm_);
    RefreshSkidkaNote();
}

void TfrmDocLargeKart::DiscountClose() {
    // The scope refers to the form object, so it goes first; the other order would leave it
    // pointing at a destroyed form.
    openFormScope_.reset();
    openForm_.reset();
}

void TfrmDocLargeKart::RefreshSkidkaNote() {
    if (IsByCell || IsCalcMode) return;
    lblSkidkaSpr->setCaption("");
    // A note set from outside replaces the composed text entirely, including the counterpart's
    // name.
    if (!DiscountNote.empty()) {
        lblSkidkaSpr->setCaption(DiscountNote);
        return;
    }
    std::string note;
    const int column = DocMove.DiscountPriceColumn;
    const double percent = DocMove.PercentDiscount;
    if (DocMove.UseSkidka >= 2) {
        note = "% скидки: " + qx::db::formatNumber("0.###", percent);
        const TPriceListSetting* prices = Shop ? &Shop->PriceSetting(DocMove.IdShop) : nullptr;
        // The column is named only when it lies within 1..NPrice and the price list has at least
        // two columns. With NPrice 3, column 2 is named, while columns 0 and 4 are not.
        if (prices && column > 0 && column <= prices->NPrice && prices->NPrice >= 2)
            note += ".   Колонка прайса:  <" + prices->GetPriceColumnName(column) + ">";
    }
    // Zero percent with column 0 or 1 is no discount, so the text is dropped; zero percent with
    // column 2 keeps it. The counterpart's name is added afterwards and can therefore stand alone.
    if (percent == 0 && (column == 0 || column == 1)) note.clear();
    if (CounterpartName)
        if (const std::string name = Trim(CounterpartName()); !name.empty()) note += " " + name;
    lblSkidkaSpr->setCaption(note);
}

void TfrmDocLargeKart::RecountTotals() {
    if (!tblDoc || !tblDoc->active() || tblDoc->tableName().empty()) return;
    // The rows are read through a separate cursor, so the current row of tblDoc does not move.
    auto cursor = tblDoc->database().openCursor(
        "SELECT kol, Summa, SummaV, Summa_Nac, SummaNDS, CenaPrice, InputKol, InputKolLarge FROM \"" + tblDoc->tableName() +
            "\"",
        {});
    TLargeKartTotals t;
    // These three are not in the query and would fall to zero in the new totals. LastNRow matters
    // most, as the number of the next appended row is made from it.
    t.LastNRow = Totals.LastNRow;
    t.TotalWeight = Totals.TotalWeight;
    t.TotalVolume = Totals.TotalVolume;
    std::vector<qx::db::Value> row;
    // The indexes follow the column order of the SELECT above, so the two must change together.
    // Nulls count as 0.
    auto num = [&row](size_t i) { return row[i].isNull() ? 0.0 : row[i].asNumber(); };
    while (cursor->fetch(row)) {
        ++t.TotalCountRow;
        t.TotalKol += num(0);
        t.TotalSumma += Currency::fromDouble(num(1));
        t.TotalSummaV += Currency::fromDouble(num(2));
        t.TotalSummaNac += Currency::fromDouble(num(3));
        t.TotalSummaNDS += Currency::fromDouble(num(4));
        // The price is multiplied and rounded row by row, so the total equals the sum of the
        // rounded rows and can differ from rounding once at the end.
        t.TotalSummaPrice += RoundReceiptSum(num(0) * num(5));
        t.TotalInputKol += num(6);
        t.TotalInputKolLarge += num(7);
    }
    Totals = t;
}

bool TfrmDocLargeKart::itemSelectDiscountClick() {
    kpmLog("TfrmDocLargeKart.itemSelectDiscountClick");
    if (!SummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    bool chosen = false;
    if (DocMove.UseSkidka == 2 && Shop) {
        int id = 0, nPrice = 0;
        double percent = 0;
        if (!ShopDocOf(*Shop).SelectDiscount(id, nPrice, percent, DocMove.DiscountList)) {
            RefreshSkidkaNote();
            return false;
        }
        // Refused before anything is written to DocMove, so the former discount stays in force.
        if (DocMove.TypeCena1 == 0 && nPrice > 0) {
            ShowError("При учетных ценах недопустимо использование колонки прайса для расчета скидки");
            RefreshSkidkaNote();
            return false;
        }
        DiscountId = id;
        DocMove.DiscountPriceColumn = nPrice;
        DocMove.PercentDiscount = percent;
        chosen = true;
    } else if (DocMove.UseSkidka == 3) {
        int nPrice = 0;
        double percent = 0;
        if (!ChooseClientDiscount) {
            ShowWarning("Не найден аналитический справочник");
        } else if (ChooseClientDiscount(nPrice, percent)) {
            // This callback gives a column and a percent but no id, so an id left from an earlier
            // choice is cleared.
            DiscountId = 0;
            DocMove.DiscountPriceColumn = nPrice;
            DocMove.PercentDiscount = percent;
            chosen = true;
        }
    }
    bool done = false;
    if (chosen && tblDoc && tblDoc->active() && Shop) {
        if (DiscountChosen) DiscountChosen(DocMove.DiscountPriceColumn, DocMove.PercentDiscount);
        // Every row gets the discount, or none does.
        qx::db::LocalDatabase& local = tblDoc->database();
        // A transaction is started only when none is open and the table has a name. Inside someone
        // else's transaction the commit and the rollback are left to whoever opened it.
        const bool own = !local.inTransaction() && !tblDoc->tableName().empty();
        const int keep = CurrentIdLabel();
        try {
            if (own) local.startTransaction({tblDoc->tableName()});
            ShopDocOf(*Shop).CalcDiscountInRows(*tblDoc, DocMove, DateDoc, IsNP, DocMove.DiscountPriceColumn,
                                                DocMove.PercentDiscount, 0, nullptr, IdCurrencyDoc, CursDoc, CalcNDS, "");
            if (own) local.commit();
            done = true;
        } catch (const std::exception& e) {
            // A row left in edit or insert is cancelled before the rollback.
            if (tblDoc->state() != qx::db::DataSetState::Browse) tblDoc->cancel();
            if (own && local.inTransaction()) local.rollback();
            ShowError(std::string("Ошибка при расчете скидки: ") + e.what());
        }
        // Runs after success and failure alike, so the card shows what the table really holds. The
        // map and the totals are rebuilt from the refreshed rows, and the goods list then returns
        // to the item kept before the calculation.
        tblDoc->refresh();
        RebuildDocRowMap();
        RecountTotals();
        IsRowsChanged = true;
        RefreshSumma();
        RefreshGridDocRow();
        if (keep > 0) qLabel.locate(Fields.FieldIdLabel, qx::db::Value(keep));
    }
    RefreshSkidkaNote();
    return done;
}

bool TfrmDocLargeKart::ApplyDocumentDiscount(double Percent, Currency Summa, std::string& Error) {
    if (!tblDoc || !tblDoc->active() || !Shop) {
        Error = "Накладная открыта только для чтения";
        return false;
    }
    // The calculation works on a copy, and DocMove takes it over only at the end, so a failure
    // leaves the card's percent and base sum as they were.
    Moves move = DocMove;
    move.PercentDiscount = Percent;
    move.DiscountBaseSum = Summa;
    // Every row gets the discount, or none does.
    qx::db::LocalDatabase& local = tblDoc->database();
    const bool own = !local.inTransaction() && !tblDoc->tableName().empty();
    try {
        if (own) local.startTransaction({tblDoc->tableName()});
        ShopDocOf(*Shop).CalcDiscountInRows(*tblDoc, move, DateDoc, IsNP, move.DiscountPriceColumn, Percent, 0, nullptr,
                                            IdCurrencyDoc, CursDoc, CalcNDS, "");
        if (own) local.commit();
    } catch (const std::exception& e) {
        if (tblDoc->state() != qx::db::DataSetState::Browse) tblDoc->cancel();
        if (own && local.inTransaction()) local.rollback();
        Error = e.what();
        return false;
    }
    DocMove = move;
    IsRowsChanged = true;
    return true;
}

void TfrmDocLargeKart::ShowRowsAgain() {
    if (!tblDoc || !tblDoc->active()) return;
    const int keep = CurrentIdLabel();
    tblDoc->refresh();
    RebuildDocRowMap();
    RecountTotals();
    RefreshSumma();
    RefreshGridDocRow();
    if (keep > 0) qLabel.locate(Fields.FieldIdLabel, qx::db::Value(keep));
    RefreshSkidkaNote();
}

bool TfrmDocLargeKart::itemSkidkaClick() {
    kpmLog("TfrmDocLargeKart.itemSkidkaClick");
    if (!HandDiscount || !tblDoc || !tblDoc->active()) return false;
    const int keep = CurrentIdLabel();
    // The callback may have changed rows even when it returns false, so the refresh below does not
    // depend on its result; only the mark of changed rows does.
    const bool done = HandDiscount();
    // The rows as the form priced them, and the card's totals from them.
    tblDoc->refresh();
    RebuildDocRowMap();
    RecountTotals();
    if (done) IsRowsChanged = true;
    RefreshSumma();
    RefreshGridDocRow();
    if (keep > 0) qLabel.locate(Fields.FieldIdLabel, qx::db::Value(keep));
    RefreshSkidkaNote();
    return done;
}
