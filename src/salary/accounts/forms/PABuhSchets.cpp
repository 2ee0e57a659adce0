/*
 * Edits how one amount is split among cost accounts, exchanged with the caller as text in
 * SplitText. FormShow has ReadData parse that text into the in-memory set qSchets, and the
 * navigator's buttons change its lines there. EditSchet passes a line to the input form and back
 * through the shop's constants. BtnOkClick checks that the percents make 100 and writes the lines
 * back into SplitText, which otherwise keeps its old value.
 */
#include "salary/accounts/forms/PABuhSchets.h"

#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "references/AnyTableRecords.h"
#include "trade/core/Shop.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"

#include <vector>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Null counts as zero. Amounts go between fields and Currency as raw numbers, both here and in the
// setAsCurrency calls, so no rounding takes place on the way.
Currency fieldMoney(const db::Field& F) { return F.isNull() ? Currency() : Currency::fromRaw(F.asCurrency()); }

// Empty pieces are kept, so positions stay right: "a,,b" gives "a", "" and "b". A closing
// separator gives one more empty piece, and an empty text gives a single empty one, which is why
// ReadData skips blank entries.
std::vector<std::string> split(const std::string& Text, char Separator) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= Text.size()) {
        const size_t at = Text.find(Separator, from);
        out.push_back(Text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

// Gives an empty string when there is no id, no shop or no matching record, so the callers can
// store the result without a check.
std::string lookup(const char* Sql, int Id) {
    if (Id <= 0 || !MainShop) return {};
    const qx::db::Value v = SelectOneValue(MainShop->DatabaseName(), Sql, {{"Id", qx::db::Value(Id)}});
    return v.isEmpty() ? std::string() : Trim(v.asString());
}

// Takes the first number of the text, or 0 when the parser finds none, as with the blank items
// that pad a short entry.
int integerOf(const std::string& S) {
    const IdList one = IdList::Parse(S);
    return one.Empty() ? 0 : int(one.Ids().front());
}

} // namespace

TfrmPABuhSchets::TfrmPABuhSchets(Component* owner) : TFormKart(owner) {
    setCaption("Ввод счетов затрат в лицевой счет");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(420, 320);
    dsSchets.setDataSet(&qSchets);
    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                           NavBit(nbPrint1) | NavBit(nbExit1));
    nav->SetDataSource(&dsSchets);
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnEdit = [this](Component*) { EditSchet(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnExit = [this](Component*) { close(); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    BtnOk = buttons->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(230, 8, 90, 26);
    // Only a passed check closes the window.
    BtnOk->setModalResult(mr::None);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(325, 8, 90, 26);
    OkButton = BtnOk;
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    ppp = make<TSprPopup>("ppp");
    ppp->SetDBNavigator(nav);
    StatusBar->SourcePopupMenu = ppp;
    grd = add<TBDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->setPopupMenu(ppp);
    grd->setReadOnly(true);
    grd->setDataSource(&dsSchets);
    // Sorting is refused, so the lines keep their order. BtnOkClick writes them in that order and
    // gives the rounding remainder to the last one.
    grd->OnSort = [](db::Field*, const std::string&, std::string&, bool& AllowSort) { AllowSort = false; };
    // The definitions have to be in place before ReadData calls createDataSet, which builds the
    // empty set from them.
    qSchets.addFieldDef("Id", db::FieldType::Integer);
    qSchets.addFieldDef("IdBuhSchet", db::FieldType::Integer);
    qSchets.addFieldDef("IdBuhAnalit", db::FieldType::Integer);
    qSchets.addFieldDef("Schet", db::FieldType::String, 22);
    qSchets.addFieldDef("CodeAnalit", db::FieldType::String, 26);
    qSchets.addFieldDef("Summa", db::FieldType::Currency);
    qSchets.addFieldDef("Percent", db::FieldType::Currency);
    qSchets.setLogChanges(false);
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmPABuhSchets::FormShow() {
    BtnCancel1->setCaption(IsReadOnly ? "Выход" : "Отмена");
    // Must come before the display handlers are set below, since createDataSet inside it makes the
    // fields they are attached to.
    ReadData();
    grd->clearColumns();
    for (const auto& [field, title] : {std::pair{"Schet", "Счет"}, std::pair{"CodeAnalit", "Аналитика"},
                                       std::pair{"Percent", "Процент"}, std::pair{"Summa", "Сумма"}}) {
        GridColumn* c = grd->addColumn(field, title, 80);
        c->setTitleAlignment(Alignment::Center);
    }
    // Only the display is rounded: a stored 33.3333 is shown as "33.33 %", and the full value
    // still counts in the sum of percents.
    qSchets.fieldByName("Percent").setOnGetText([](const db::Field& F, bool) {
        return fieldMoney(F).rounded(2, RoundingRule::HalfAwayFromZero).toString() + " %";
    });
    qSchets.fieldByName("Summa").setOnGetText([](const db::Field& F, bool) { return fieldMoney(F).toFixed(2); });
    for (TNavigateBtn1 b : {nbInsert1, nbDelete1, nbEdit1}) nav->Buttons(int(b))->SetLocked(IsReadOnly);
    // With the button disabled and hidden, a read-only showing can't reach BtnOkClick and
    // SplitText stays unchanged.
    if (IsReadOnly) {
        BtnOk->setEnabled(false);
        BtnOk->setVisible(false);
    }
    ppp->CheckItems();
    StatusBar->ShowShortcuts();
    qSchets.first();
    setActiveControl(grd);
}

// Starts from a new empty set, so showing the window again doesn't double the lines. The items of
// an entry go by position: account id, analytic id, percent, sum, line id, account text, analytic
// code.
void TfrmPABuhSchets::ReadData() {
    qSchets.close();
    qSchets.createDataSet();
    for (const std::string& entry : split(SplitText, ';')) {
        if (Trim(entry).empty()) continue;
        std::vector<std::string> items = split(entry, ',');
        // Has to be noted before the resize, after which there are always at least seven items. A
        // short entry such as "12,0,100,50" is padded with blanks; its line id becomes 0 and its
        // account text is looked up by id 12.
        const bool withAnalit = items.size() >= 7;
        items.resize(std::max<size_t>(items.size(), 7));
        qSchets.append();
        qSchets.fieldByName("Id").setAsInteger(integerOf(items[4]));
        const int schet = integerOf(items[0]), analit = integerOf(items[1]);
        qSchets.fieldByName("IdBuhSchet").setAsInteger(schet);
        qSchets.fieldByName("IdBuhAnalit").setAsInteger(analit);
        std::string schetText = Trim(items[5]), analitText = withAnalit ? items[6] : " ";
        if (schet > 0 && schetText.empty()) schetText = lookup("select Schet from BuhPlanSchet where Id = :Id", schet);
        if (analit > 0 && Trim(analitText).empty())
            analitText = lookup("select Code from CommonSpr where Id = :Id", analit);
        qSchets.fieldByName("Schet").setAsString(schetText);
        qSchets.fieldByName("CodeAnalit").setAsString(analitText);
        // A text that can't be read as a number counts as zero, so a bad percent shows up later as
        // a total that isn't 100.
        qSchets.fieldByName("Percent").setAsCurrency(Currency::parse(Trim(items[2])).value_or(Currency()).raw());
        qSchets.fieldByName("Summa").setAsCurrency(Currency::parse(Trim(items[3])).value_or(Currency()).raw());
        qSchets.post();
    }
    qSchets.first();
}

// Offers what is left to 100: with lines of 60 and 25 it gives 15, and from 100 upwards it gives
// 0. It leaves the cursor at the end of the set, so the caller has to position it again.
Currency TfrmPABuhSchets::ProposedPercent() {
    Currency total;
    for (qSchets.first(); !qSchets.eof(); qSchets.next()) total = total + fieldMoney(qSchets.fieldByName("Percent"));
    return total >= Currency(100) ? Currency() : Currency(100) - total;
}

// Returns true only when the form changed at least one value. False covers read-only mode, an
// empty set, a missing form and a form left with the same values; navBtnInsert relies on this to
// drop an unfilled line.
bool TfrmPABuhSchets::EditSchet() {
    if (IsReadOnly || !MainShop || qSchets.isEmpty()) return false;
    TShop& shop = *MainShop;
    // A negative id means it hasn't been looked up yet. The result is kept for the life of the
    // window, also when it is 0, so the database is asked once.
    if (idInputForm_ < 0)
        idInputForm_ = int(SelectOneValue(shop.DatabaseName(),
                                          "select Id from DefineSprInAnyTable where TableName = 'PABUHSCHETSFORM'")
                               .asInt64());
    if (idInputForm_ <= 0) return false;
    const int schet = qSchets.fieldByName("IdBuhSchet").asInteger(),
              analit = qSchets.fieldByName("IdBuhAnalit").asInteger();
    const Currency summa = fieldMoney(qSchets.fieldByName("Summa")), percent = fieldMoney(qSchets.fieldByName("Percent"));
    // The constants carry the line to the form and the answers back, so the names here, in the
    // reads after the call and in the clearing loop must agree. MaxSumma is only passed in and not
    // read back.
    shop.SetConst("IdBuhSchet", Variant(schet));
    shop.SetConst("IdBuhAnalit", Variant(analit));
    shop.SetConst("Percent", Variant(percent.toDouble()));
    shop.SetConst("Summa", Variant(summa.toDouble()));
    shop.SetConst("MaxSumma", Variant(MaxSumma.toDouble()));
    EditAnyTableRecord("PABUHSCHETSFORM", idInputForm_, 0, 0, false);
    const auto number = [&](const char* Name) {
        const Variant v = shop.GetConst(Name);
        return Currency::fromDouble(v.isEmpty() ? 0.0 : v.toFloat());
    };
    const int newSchet = shop.GetConst("IdBuhSchet").isEmpty() ? 0 : int(shop.GetConst("IdBuhSchet").toInt());
    const int newAnalit = shop.GetConst("IdBuhAnalit").isEmpty() ? 0 : int(shop.GetConst("IdBuhAnalit").toInt());
    const Currency newSumma = number("Summa"), newPercent = number("Percent");
    // Cleared after the new values have been read and before the early return, so that nothing of
    // this line is left in the shop on either path.
    for (const char* c : {"IdBuhSchet", "IdBuhAnalit", "Percent", "Summa", "MaxSumma"}) shop.ClearConst(c);
    if (newSchet == schet && newAnalit == analit && newSumma == summa && newPercent == percent) return false;
    qSchets.edit();
    qSchets.fieldByName("IdBuhSchet").setAsInteger(newSchet);
    // The account text is looked up again together with its id, otherwise the line would show the
    // old account beside the new number.
    qSchets.fieldByName("Schet").setAsString(lookup("select Schet from BuhPlanSchet where Id = :Id", newSchet));
    qSchets.fieldByName("IdBuhAnalit").setAsInteger(newAnalit);
    qSchets.fieldByName("CodeAnalit")
        .setAsString(newAnalit > 0 ? lookup("select Code from CommonSpr where Id = :Id", newAnalit) : " ");
    qSchets.fieldByName("Summa").setAsCurrency(newSumma.raw());
    qSchets.fieldByName("Percent").setAsCurrency(newPercent.raw());
    qSchets.post();
    return true;
}

void TfrmPABuhSchets::navBtnInsert() {
    if (IsReadOnly || !MainShop) return;
    // Worked out before the new line exists, because ProposedPercent walks the whole set and would
    // move away from a record being inserted.
    const Currency percent = ProposedPercent();
    qSchets.first();
    if (qSchets.isEmpty()) qSchets.append();
    else qSchets.insert();
    qSchets.fieldByName("Id").setAsInteger(MainShop->idGenerator().NextId("sl_PABuhSchets"));
    qSchets.fieldByName("IdBuhSchet").setAsInteger(0);
    qSchets.fieldByName("IdBuhAnalit").setAsInteger(0);
    qSchets.fieldByName("Percent").setAsCurrency(percent.raw());
    qSchets.fieldByName("Summa").setAsCurrency(0);
    // The line is posted before the form opens, as EditSchet refuses an empty set and takes its
    // starting values from the current record.
    qSchets.post();
    // A line the input form did not fill is no line.
    if (!EditSchet()) qSchets.deleteRecord();
}

void TfrmPABuhSchets::navBtnDelete() {
    if (IsReadOnly || qSchets.isEmpty()) return;
    if (AskQuestion(caption(), "Удалить текущую запись?")) qSchets.deleteRecord();
}

// Makes two passes over the lines: the first adds up percents and sums and counts the lines, the
// second writes the text. The count is needed beforehand to recognise the last line.
void TfrmPABuhSchets::BtnOkClick() {
    // Finishes an edit still open on the current record, so that the passes below read its final
    // values.
    qSchets.checkBrowseMode();
    Currency total, sums;
    int lines = 0;
    for (qSchets.first(); !qSchets.eof(); qSchets.next()) {
        total = total + fieldMoney(qSchets.fieldByName("Percent"));
        sums = sums + fieldMoney(qSchets.fieldByName("Summa"));
        ++lines;
    }
    // The shares must make the whole row: a hundredth of a percent off is
    // the rounding of the texts, no more.
    const Currency off = total - Currency(100);
    // The total may differ from 100 by less than 0.005. Three lines of 33.3333 make 99.9999 and
    // pass, while 99.99 is refused. An empty list totals 0 and is refused too.
    if (Currency::fromRaw(off.raw() < 0 ? -off.raw() : off.raw()) >= Currency::fromDouble(0.005)) {
        ShowError("Общая сумма процентов " + total.rounded(2, RoundingRule::HalfAwayFromZero).toString() +
                  "\nИсправьте перед сохранением");
        return;
    }
    std::string text;
    int line = 0;
    for (qSchets.first(); !qSchets.eof(); qSchets.next()) {
        // The correction goes only into the text, not into the set. With MaxSumma 100 and three
        // sums of 33.33 the total is 99.99; the gap of 0.01 is below 3 × 0.01, so the last line is
        // written as 33.34. A gap of a hundredth per line or more is left as entered.
        Currency summa = fieldMoney(qSchets.fieldByName("Summa"));
        // The last line takes what the rounded sums leave of the row's.
        if (++line == lines && MaxSumma > Currency() && sums != MaxSumma &&
            Currency::fromRaw((sums - MaxSumma).raw() < 0 ? (MaxSumma - sums).raw() : (sums - MaxSumma).raw()) <
                Currency::fromDouble(0.01) * int64_t(lines))
            summa = summa + (MaxSumma - sums);
        // The order of the items must match the positions ReadData takes them from. The closing
        // ";" after each line is harmless there, because blank entries are skipped.
        text += std::to_string(qSchets.fieldByName("IdBuhSchet").asInteger()) + "," +
                std::to_string(qSchets.fieldByName("IdBuhAnalit").asInteger()) + "," +
                fieldMoney(qSchets.fieldByName("Percent")).toString() + "," + summa.toFixed(2) + "," +
                std::to_string(qSchets.fieldByName("Id").asInteger()) + "," +
                Trim(qSchets.fieldByName("Schet").asString()) + "," + qSchets.fieldByName("CodeAnalit").asString() +
                ";";
    }
    // Set only after the check has passed, together with the Ok result, so a caller that sees Ok
    // finds the new split here.
    SplitText = text;
    setModalResult(mr::Ok);
}
