// The document form's price commands beside the hand discount: the
// automatic discount by a scale of document sums, the markup to the last
// purchase price, the discounts a save gives, and the price-list column of
// the document.

#include "documents/forms/FrmDoc.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocSkidka.h"
#include "documents/forms/DocTotals.h"
#include "goods/ShopLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/EditControls.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "core/data/ModifySettingU.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/WaitMessage.h"
#include "platform/db/FieldReaders.h"
#include "platform/value/FieldText.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace qx::ui;

namespace {

double discNumber(const qx::db::DataSet& d, std::string_view name) {
    // A missing field and a null both read as 0. Rows without a KolInvoiceOut field therefore
    // count as not shipped in the methods below.
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

std::string discText(const qx::db::DataSet& d, std::string_view name) {
    const qx::db::Field* f = d.findField(name);
    // The text is trimmed, so a mark made of blanks alone counts as no mark.
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

bool discEditing(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}

// The goods service of the program, or one of our own for the run.
class GoodsFor {
public:
    // A service the shop already has is borrowed and left alone. Otherwise one is created, given
    // its shop and then initialised, and it is destroyed together with this object.
    explicit GoodsFor(TShop& Shop) : goods_(Shop.ShopLabel) {
        if (goods_) return;
        own_ = std::make_unique<TShopLabel>(Shop.DatabaseName());
        own_->Shop = &Shop;
        own_->Init();
        goods_ = own_.get();
    }
    TShopLabel* operator->() const { return goods_; }

private:
    // Not owning: it points either at the shop's service or at the one held in own_.
    TShopLabel* goods_ = nullptr;
    std::unique_ptr<TShopLabel> own_;
};

// The document's totals as its rows stand now (the row numbers given so
// far stay).
void recountDocTotals(TDocTotals& Totals, qx::db::DataSet& Rows) {
    // Clear() would lose the last row number, so it is carried over; otherwise new rows could
    // repeat numbers already given.
    const int lastNRow = Totals.LastNRow;
    Totals.Clear();
    Totals.LastNRow = lastNRow;
    if (!Rows.active()) return;
    Rows.disableControls();
    // The walk leaves the cursor behind the last row. Callers have to position the dataset
    // themselves afterwards.
    for (Rows.first(); !Rows.eof(); Rows.next()) Totals.AddRow(Rows, TDocTotals::Reading);
    Rows.enableControls();
}

// A run over rows ordered by the price or the discount it changes would
// move the rows under its feet: the rows go by name for the run.
struct ByNameForTheRun {
    qx::db::DataSet& Rows;
    std::string Kept;
    bool Switched = false;
    explicit ByNameForTheRun(qx::db::DataSet& R) : Rows(R), Kept(R.indexFieldNames()) {
        // Only the leading field of the order is examined, without its direction. "Cena DESC;Name"
        // is cut to "CENA DESC" and then to "CENA", so the order is switched; "Name" stays as it
        // is.
        std::string first = UpperCaseRus(Trim(Kept.substr(0, Kept.find(';'))));
        if (const size_t sp = first.find(' '); sp != std::string::npos) first = first.substr(0, sp);
        Switched = first == "CENA" || first == "SKIDKA";
        if (Switched) Rows.setIndexFieldNames("Name");
    }
    // The kept order returns when the object goes out of scope, also when the run ends with an
    // exception.
    ~ByNameForTheRun() {
        if (Switched) Rows.setIndexFieldNames(Kept);
    }
    // A copy would restore the order a second time, and possibly in the middle of the run, so
    // copying is forbidden.
    ByNameForTheRun(const ByNameForTheRun&) = delete;
    ByNameForTheRun& operator=(const ByNameForTheRun&) = delete;
};

// One percent field per goods discount type when the types are in use.
void setDiscountTypes(TShop& Shop, TfrmDocSkidka& Dialog) {
    // When the types are not in use the dialog is not given any, and dialogPercent can then answer
    // with its single percent.
    if (!Shop.ShopLabel || !Shop.ShopLabel->UseDopSkidka) return;
    std::vector<std::pair<int, std::string>> types;
    TcsViewQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL("SELECT Id, Name FROM LabelSkidka ORDER BY Id");
    const TSelectedRows rows = ::OpenRows(q);
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        types.emplace_back(int(rows.Field(i, "Id").asInt64()), rows.Field(i, "Name").asString());
    Dialog.SetDiscountTypes(types);
}

// The dialog's percent for a goods item: by its discount type when the
// dialog holds types, else the one percent; Known is false for a type the
// dialog does not hold.
double dialogPercent(const TfrmDocSkidka& Dialog, int IdSkidka, bool& Known) {
    // Text that does not parse counts as 0 percent. Parsed values are rounded to two places,
    // halves away from zero: 2.345 becomes 2.35.
    auto percentOf = [](const std::string& text) {
        const std::optional<Currency> c = Currency::parse(Trim(text));
        return c ? c->rounded(2, RoundingRule::HalfAwayFromZero).toDouble() : 0.0;
    };
    Known = true;
    // A lone entry with the type id "0" is the plain percent for all goods. A lone entry with id
    // "3" is a real type, and goods of other types are then reported as unknown.
    const bool byType = Dialog.TypeCount > 1 || (Dialog.TypeIdList.size() == 1 && Dialog.TypeIdList[0] != "0");
    if (!byType) return Dialog.TypePercentList.empty() ? 0.0 : percentOf(Dialog.TypePercentList[0]);
    const std::string type = std::to_string(IdSkidka);
    // The ids and percents are parallel lists; the loop stops at the shorter one so that neither
    // is read past its end.
    for (size_t i = 0; i < Dialog.TypeIdList.size() && i < Dialog.TypePercentList.size(); ++i)
        if (Dialog.TypeIdList[i] == type) return percentOf(Dialog.TypePercentList[i]);
    Known = false;
    return 0;
}

} // namespace

bool TfrmDoc::SalesTaxOn() const {
    const qx::db::DataSet* h = datMain.dataSet();
    return Move.UseNP && h && h->active() && qx::db::intOf(*h, "IsNP") == 1;
}

int TfrmDoc::sideRecordInt(bool Own, const std::string& Field) const {
    const qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active()) return 0;
    const int counterpart = DocCounterpartSide(Move);
    // The sides are numbered 1 and 2, so 3 minus one gives the other: counterpart 2 means own side
    // 1, and the header field is then IdSpr1.
    const int side = Own ? 3 - counterpart : counterpart;
    const int id = qx::db::intOf(*h, "IdSpr" + std::to_string(side));
    if (id <= 0) return 0;
    // All columns are selected, so a field the table does not have can be found missing below
    // instead of making the query fail.
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT * FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    // A record without the field (the reference has no price column) counts as 0.
    if (r.Empty() || r.IndexOf(Field) < 0) return 0;
    const qx::db::Value& v = r.Field(0, Field);
    return v.isNull() ? 0 : int(v.asInt64());
}

// The sources are tried in a fixed order: the column chosen in the form, then for TypeCena1 4 the
// number in the counterpart's record and after it in the own record, then the number set in the
// document kind. An empty result means no price-list column applies. With 0 for the counterpart
// and 3 for the own side the result is CenaPrice3.
std::string TfrmDoc::PriceListField() const {
    if (!State.ChosenPriceListField.empty()) return State.ChosenPriceListField;
    if (Move.TypeCena1 == 4) {
        int n = sideRecordInt(false, "NPrice");
        if (n <= 0) n = sideRecordInt(true, "NPrice");
        return n > 0 ? "CenaPrice" + std::to_string(n) : std::string();
    }
    if (Move.UseCena1 && Move.TypeCena1 == 3 && Move.NPriceCena1 > 0) return "CenaPrice" + std::to_string(Move.NPriceCena1);
    return {};
}

std::string TfrmDoc::FieldCenaInDoc() const {
    // A price type chosen for the document wins.
    if (!State.FieldCenaInDoc.empty()) return UpperCaseRus(State.FieldCenaInDoc);
    if (Move.TypeCena1 == 4) return UpperCaseRus(PriceListField());
    if (!Document) return {};
    int kind = Move.TypeCena1;
    // Price numbers follow on from the kind: TypeCena1 3 with NPriceCena1 1 stays 3, and with
    // NPriceCena1 2 becomes 4. Kinds up to 2 are not shifted, and kind 4 has already returned
    // above.
    if (kind > 2 && Move.NPriceCena1 >= 1) kind += Move.NPriceCena1 - 1;
    return UpperCaseRus(Document->Shop().GetCenaFieldName(int16_t(kind)));
}

std::string TfrmDoc::FixedPriceField() const {
    // An empty name means that no field marks fixed prices; IsFixedPriceRow then answers false for
    // every row.
    if (!Document || !Document->Shop().csCommonSetting) return {};
    std::string field;
    Document->Shop().csCommonSetting->ReadString("КВАКСЕЛ_БОНУС", "FixedPriceFieldName", field, "",
                                                 "Название поля в карточке товара - признака фиксированной цены");
    return Trim(field);
}

bool TfrmDoc::IsFixedPriceRow(const qx::db::DataSet& Row, const qx::db::DataSet& Label, const std::string& field) {
    if (field.empty()) return false;
    // The rows carry the goods field as "Label_" + its name when the form
    // loads goods fields; else the goods record tells.
    if (Row.findField("Label_" + field)) return qx::db::intOf(Row, "Label_" + field) == 1;
    return qx::db::intOf(Label, field) == 1;
}

// Calls Handle for each marked row, or for the current row when none is marked, and passes over
// shipped rows. Handle edits and posts the row it is given. On an exception the run is undone if
// it owns the transaction, the totals and the view are brought back in line, and the exception
// goes on to the caller, who reports it.
void TfrmDoc::walkChosenRows(const std::function<void(qx::db::DataSet&)>& Handle, const std::string& WaitText,
                             int WaitStep) {
    qx::db::LocalTable& t = *Document->LocalTable();
    std::unique_ptr<TWaitMessage> wait;
    if (!WaitText.empty()) wait = ShowWaitMessage(WaitText);
    int visited = 0;
    auto step = [&] {
        // The counter moves only when a wait message and a step exist. With a step of 10 the text
        // changes at rows 10, 20 and so on.
        if (wait && WaitStep > 0 && ++visited % WaitStep == 0)
            wait->ShowMessage(WaitText + ": " + std::to_string(visited));
    };
    auto marked = [](const qx::db::DataSet& r) { return !discText(r, "Ins").empty(); };
    // Rows shipped against an order keep their prices and their marks.
    auto shipped = [](const qx::db::DataSet& r) { return int(discNumber(r, "KolInvoiceOut")) >= 1; };
    // An edit in progress is posted before the transaction starts, so a rollback of the run does
    // not take the user's own change with it.
    if (discEditing(t)) t.post();
    // The current row is remembered by its IdRow, because the walk, the change of order and the
    // recount all move the cursor.
    const qx::db::Value current(qx::db::intOf(t, "IdRow"));
    int count = 0;
    // All chosen rows change, or none: one local transaction for the run.
    qx::db::LocalDatabase& local = t.database();
    // If a transaction is already open, its owner decides about commit and rollback; this run then
    // neither starts nor ends one.
    const bool ownTransaction = !local.inTransaction() && !t.tableName().empty();
    // The order is switched before the walk and returns when the method is left, after the totals
    // are counted and the cursor is placed.
    ByNameForTheRun byName(t);
    t.disableControls();
    try {
        if (ownTransaction) local.startTransaction({t.tableName()});
        for (t.first(); !t.eof(); t.next()) {
            step();
            if (!marked(t)) continue;
            // The row is counted before the shipped test. If two rows are marked and both are
            // shipped, count is 2 and nothing changes; without this the run would fall through to
            // the current row, which the user did not mark.
            ++count;
            if (!shipped(t)) Handle(t);
        }
        if (count == 0 && t.locate("IdRow", current) && !shipped(t)) Handle(t);
        if (ownTransaction) local.commit();
        if (count > 0) t.first();
        else t.locate("IdRow", current);
    } catch (...) {
        // A row left half edited by Handle is dropped first, so the dataset is out of edit state
        // before the rollback and the refresh.
        if (discEditing(t)) t.cancel();
        if (ownTransaction && local.inTransaction()) {
            local.rollback();
            // The dataset still holds the changed rows after the rollback; the refresh reads back
            // the restored ones.
            t.refresh();
            t.locate("IdRow", current);
        }
        // The totals may have followed rows posted before the failure, so they are counted anew
        // from what the table holds now.
        recountDocTotals(State.Totals, t);
        t.locate("IdRow", current);
        t.enableControls();
        RefreshSumma();
        showHeaderTexts();
        throw;
    }
    recountDocTotals(State.Totals, t);
    // The recount moved the cursor to the end, so it is placed again: on the first row after a run
    // over marks, on the remembered row otherwise.
    if (count > 0) t.first();
    else t.locate("IdRow", current);
    t.enableControls();
    RefreshSumma();
}

// Works in three steps: it sums the document at price-list prices, looks up the scale step for
// that sum, and then applies the step's percent and price column to all rows through the discount
// dialog's calculation.
void TfrmDoc::MakeAutoSkidka() {
    const RowsFilterPause allRows = pauseRowsFilter();
    if (!canEditRows() || Move.IdScaleForAutoSkidkaByDocSum <= 0) return;
    qx::db::LocalTable& t = *Document->LocalTable();
    TShop& shop = Document->Shop();
    if (!t.active()) t.open();
    if (discEditing(t)) t.post();
    GoodsFor goods(shop);
    std::string field = PriceListField();
    if (field.empty()) field = "CENA_R";
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Расчет авто-скидки по шкале");
    // The document's sum at the prices of its price-list column.
    Currency sum;
    int visited = 0;
    for (t.first(); !t.eof(); t.next()) {
        if (++visited % 50 == 0)
            wait->ShowMessage("Расчет авто-скидки по заданной шкале скидок: " + std::to_string(visited));
        // Each row's amount is rounded before it is added, so the sum compared with the scale is a
        // sum of rounded rows.
        sum += RoundReceiptSum(discNumber(t, "kol") *
                               goods->GetPrice(Move.IdShop, qx::db::intOf(t, "IdLabel"), field).toDouble());
    }
    wait->ShowMessage("Поиск авто-скидки по шкале");
    // The comparison is strict and the largest threshold comes first, so the first record is the
    // step that applies. With thresholds 1000 and 5000, a sum of 5000 takes the 1000 step and
    // 5000.01 the 5000 step. Steps for a price number above the shop's NPrice are left out.
    const TSelectedRows step = SelectRows(
        MainConnectionName,
        "SELECT * FROM SkidkaScaleByDocSum WHERE IdScale = :IdScale AND SummaByDoc < :SummaByDoc "
        "AND nPrice >= 0 AND nPrice <= :NPrice ORDER BY SummaByDoc DESC",
        {{"IdScale", qx::db::Value(Move.IdScaleForAutoSkidkaByDocSum)},
         {"SummaByDoc", qx::db::Value(sum.toDouble())},
         {"NPrice", qx::db::Value(shop.NPrice)}});
    // When no step fits, the run goes on with 0 percent and the shop's own price column.
    double percent = 0;
    int column = shop.NPrice;
    if (!step.Empty() && !step.Field(0, "Id").isNull() && step.Field(0, "Id").asInt64() >= 1) {
        percent = step.Field(0, "Percent").isNull() ? 0 : step.Field(0, "Percent").asNumber();
        column = step.Field(0, "nPrice").isNull() ? 0 : int(step.Field(0, "nPrice").asInt64());
    }
    wait.reset();
    // Every row takes part.
    t.database().execSql("UPDATE \"" + Document->LocalTableName + "\" SET Ins = '*'");
    // The marks were set by SQL past the open dataset, so it has to be refreshed before they can
    // be seen.
    t.refresh();
    try {
        // A kind that asks for the discount on leaving the document uses the interactive command.
        // Otherwise the dialog object is filled and confirmed from code, without showModal.
        if (IdMoves > 0 && Move.UseSkidka == 1 && Move.AskSkidkaOnExitDoc) {
            itemSkidkaClick();
        } else {
            TfrmDocSkidka dialog;
            dialog.created();
            dialog.setCaption("Расчет цен: Скидка от цены прайса");
            setDiscountTypes(shop, dialog);
            dialog.DefaultPercent = percent;
            // FormShow is called by hand because the dialog is not opened. The types and the
            // percent are set before it, the price item after it.
            dialog.FormShow();
            // Column 0 chooses no item: the accounting price.
            dialog.cmbPrice->setItemIndex(column - 1 < int(dialog.cmbPrice->Codes.size()) ? column - 1 : -1);
            dialog.BtnOk1Click();
            CalcSkidka(dialog);
        }
    } catch (...) {
        t.first();
        throw;
    }
    t.first();
    showHeaderTexts();
}

void TfrmDoc::DiscountsOnSave() {
    if (!canEditRows()) return;
    try {
        // The scale comes first. A kind that has one does not reach the second branch, even when
        // its price column keeps the scale from being applied.
        if (Move.IdScaleForAutoSkidkaByDocSum > 0) {
            // The rfind with position 0 tests the beginning of the name, so CENAPRICE1 and
            // CENAPRICE3 both pass.
            if (UpperCaseRus(PriceListField()).rfind("CENAPRICE", 0) == 0 || FieldCenaInDoc() == "CENA_R")
                MakeAutoSkidka();
        } else if (Move.UseSkidka == 1 && Move.AskSkidkaOnExitDoc) {
            qx::db::LocalTable& t = *Document->LocalTable();
            if (discEditing(t)) t.post();
            t.database().execSql("UPDATE \"" + Document->LocalTableName + "\" SET Ins = '*'");
            t.refresh();
            itemSkidkaClick();
        }
    } catch (const std::exception& e) {
        // The document is saved with the prices it has.
        ShowError(std::string("Ошибка при расчете скидок: ") + e.what());
    }
}

bool TfrmDoc::itemNakidkaClick() {
    if (!canEditRows() || !Move.UseNacenka) return false;
    if (!State.IsSummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    TShop& shop = Document->Shop();
    TfrmDocSkidka dialog;
    dialog.created();
    dialog.SkidkaMode = 1;
    dialog.setCaption("Расчет цен: Наценка к цене последнего прихода");
    setDiscountTypes(shop, dialog);
    // Nothing has been changed up to here, so a cancelled dialog leaves the document as it was.
    if (dialog.showModal() != mr::Ok) return false;
    GoodsFor goods(shop);
    const qx::db::DataSet* h = datMain.dataSet();
    // Without a header the currency is 0, and every row is then priced by the branch that does no
    // conversion.
    const int idCurrency = h ? qx::db::intOf(*h, "IdCurrency") : 0;
    const double rate = h ? discNumber(*h, "CursV") : 0;
    const TDateTime date = docDate();
    auto handle = [&](qx::db::DataSet& r) {
        const int idLabel = qx::db::intOf(r, "IdLabel");
        TcsQuery& label = goods->GetLabel(idLabel);
        const bool found = label.active() && !label.isEmpty();
        int usedCurrency = 0;
        // The call also fills usedCurrency, which decides below whether the price has to be
        // converted.
        const double last = goods->GetLastPurchasePrice(Move.IdShop, idLabel, idCurrency, date, usedCurrency).toDouble();
        r.edit();
        if (qx::db::intOf(r, "IsEdit") == 0) r["IsEdit"].setAsInteger(1);
        if (!Move.SaveCenaPriceWUseNacenka) r["CenaPrice"].setAsFloat(0);
        // A markup replaces an earlier discount: the row's percent and its price column number are
        // cleared together.
        r["Skidka"].setAsFloat(0);
        r["nPrice"].setAsInteger(0);
        // An item missing from the goods reference keeps the markup its row already has. An item
        // whose type the dialog does not hold gets 0, because dialogPercent returns 0 with known
        // false.
        double nakidka = discNumber(r, "Nakidka");
        if (!found) {
            ShowInfo("Внимание!!! Товар <" + discText(r, "name") + "> не найден в номенклатурном справочнике.");
        } else {
            bool known = true;
            nakidka = dialogPercent(dialog, qx::db::intOf(label, "IdSkidka"), known);
            if (!known) ShowInfo("Для ТМЦ <" + discText(label, "FullName") + "> не найден тип скидки");
        }
        r["Nakidka"].setAsFloat(nakidka);
        double cena = 0, cenaP = 0;
        if (usedCurrency > 0 && usedCurrency == idCurrency && shop.csCurrency) {
            // The purchase was in the document's currency.
            const double cenaV = last + nakidka * last / 100;
            r["CenaV"].setAsFloat(RoundToDigits(4, cenaV));
            cena = shop.csCurrency->ToBaseSum(idCurrency, cenaV, rate);
            cenaP = shop.csCurrency->ToBaseSum(idCurrency, last, rate);
        } else {
            cena = last + nakidka * last / 100;
            cenaP = last;
        }
        // The sale price is rounded by the scheme of the document kind; the purchase price below
        // keeps four places.
        r["cena"].setAsCurrency(Currency::fromDouble(RoundCena1ByScheme(shop, Move, cena)).raw());
        r["CenaP"].setAsFloat(RoundToDigits(4, cenaP));
        // The mark is cleared in the same post as the price, so a rollback brings both back.
        r["Ins"].setAsString("");
        r.post();
    };
    try {
        walkChosenRows(handle, "Расчет наценки", 10);
    } catch (const std::exception& e) {
        ShowError(std::string("Расчет наценки к цене последнего прихода: ") + e.what());
        showHeaderTexts();
        return false;
    }
    Document->Moves = Move;
    showHeaderTexts();
    return true;
}

bool TfrmDoc::itemKonsignCenaClick() {
    if (!canEditRows() || !Move.UseKonsignCena) return false;
    if (!State.IsSummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    // The header is written before the prices are worked out; if that fails, the command ends with
    // the rows untouched.
    if (!WriteHeader(false, true, false)) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (discEditing(t)) t.post();
    // goods item = quantity of the chosen rows; rows of one item together.
    std::vector<int> order;
    std::map<int, double> quantities;
    auto take = [&](const qx::db::DataSet& r) {
        // Shipped rows are left out by the same test as in walkChosenRows, so their quantity does
        // not enter the calculation of prices they will not receive.
        if (int(discNumber(r, "KolInvoiceOut")) >= 1) return;
        const int id = qx::db::intOf(r, "IdLabel");
        // The map sorts by item id, so the order of first appearance is kept separately. Rows of
        // items 7, 3, 7 with quantities 2, 1, 4 give the order 7, 3 and the sums 6 and 1.
        if (!quantities.count(id)) order.push_back(id);
        quantities[id] += discNumber(r, "kol");
    };
    {
        ShowWait("Формирование массива ТМЦ");
        const qx::db::Value current(qx::db::intOf(t, "IdRow"));
        bool anyMarked = false;
        int visited = 0;
        t.disableControls();
        for (t.first(); !t.eof(); t.next()) {
            if (++visited % 50 == 0) ShowWait("Формирование массива ТМЦ: " + std::to_string(visited));
            if (!discText(t, "Ins").empty()) {
                anyMarked = true;
                take(t);
            }
        }
        // The choice follows walkChosenRows: marked rows, or the current row when nothing is
        // marked. Both must stay alike, or rows would be updated whose items were not priced.
        if (!anyMarked && t.locate("IdRow", current)) take(t);
        t.locate("IdRow", current);
        t.enableControls();
        HideWait();
    }
    std::vector<std::string> prices;
    // Each line reads item=quantity with at most three decimals, such as "7=6" or "3=1.5".
    for (int id : order) prices.push_back(std::to_string(id) + "=" + qx::db::formatNumber("0.###", quantities[id]));
    const qx::db::DataSet* h = datMain.dataSet();
    const int own = 3 - DocCounterpartSide(Move);
    // The opening prices of the counterparty's group; the kind's group when
    // its record names none.
    int idShop = sideRecordInt(false, "IdShop");
    if (idShop <= 0) idShop = Move.IdShop;
    try {
        // The list goes in with quantities and is read afterwards as item=price, so the same
        // vector carries the request and the answer.
        ShopDocOf(Document->Shop())
            .RecalcConsignPrices(prices, idShop, h ? qx::db::intOf(*h, "IdType" + std::to_string(own)) : 0,
                                 h ? qx::db::intOf(*h, "IdSpr" + std::to_string(own)) : 0, docDate());
        std::map<int, Currency> priceOf;
        for (const std::string& line : prices) {
            const size_t eq = line.find('=');
            // A line without an equals sign is skipped. A price that does not parse is stored as
            // 0.
            if (eq == std::string::npos) continue;
            const std::optional<Currency> c = Currency::parse(Trim(line.substr(eq + 1)));
            priceOf[StrToIntSafe(line.substr(0, eq))] = c ? c->rounded(2, RoundingRule::HalfAwayFromZero) : Currency();
        }
        walkChosenRows(
            [&](qx::db::DataSet& r) {
                const auto it = priceOf.find(qx::db::intOf(r, "IdLabel"));
                r.edit();
                // An item for which no price came back is set to price 0, not left at its old
                // price.
                r["cena"].setAsCurrency((it == priceOf.end() ? Currency() : it->second).raw());
                // The post computes the row again.
                r.post();
            },
            "Обновление цены", 50);
    } catch (const std::exception& e) {
        // When walkChosenRows throws, it has already put the totals and the cursor in order, so
        // only the message and the header texts remain to be done.
        ShowError(std::string("Пересчет цен в документе: ") + e.what());
        showHeaderTexts();
        return false;
    }
    showHeaderTexts();
    return true;
}
