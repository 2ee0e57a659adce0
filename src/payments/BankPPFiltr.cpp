/*
 * Turns the filter of the payment register into SQL, into words and into a text file, and lets the
 * user edit it in a dialog. TBankPPFilter is the value that all parts exchange: Prepare puts one
 * into the controls, Values reads a new one out of them, and the free functions take it from there
 * without touching the dialog. Each field has a value meaning "no condition" (no date, an empty
 * list, a zero sum or number, -1), and the parts have to agree on it. The item order of the two
 * combo boxes and the ranges accepted from the file follow the same codes.
 */
#include "payments/BankPPFiltr.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ButtonControls.h"
#include "platform/value/FieldText.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/StdControls.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/base/DateEditDays.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

using namespace qx::ui;

namespace {

// A sum bound one hundredth outside the typed sum, so that the strict
// comparison keeps the bound itself.
const Currency kKopeck = Currency::fromRaw(100);

std::string bankPPDate(TDateTime D) { return FormatDateTime("dd/mm/yyyy", D); }

// Indexed by IdState, so the order must stay that of the codes 0 to 3 and of the items in
// cmbStateDoc.
const char* const kStates[] = {"Создан", "Подписан", "Выгружен", "Проведен"};

// The file's names of the four id lists, in the filter's order.
struct IdListKey {
    const char* name;
    // A pointer to a member, so that saving and loading walk one table and cannot disagree on a
    // key or on the list it belongs to.
    IdList TBankPPFilter::*list;
};
constexpr IdListKey kIdLists[] = {{"TYPEPLAT", &TBankPPFilter::TypePlat},
                                  {"PLAT", &TBankPPFilter::Plat},
                                  {"TYPEPOL", &TBankPPFilter::TypePol},
                                  {"POL", &TBankPPFilter::Pol}};

// The ids of a picker's types of reference: "Type_Spr" of the chosen objects.
std::string referenceKinds(const std::string& DatabaseName, const std::string& Objects) {
    // No ids means no kinds: the query is skipped and the caller gets an empty string.
    const TSqlCondition c = SQLWhereFromCommaString(Objects, "Type_oper.Id");
    if (c.Empty()) return {};
    TcsQuery q;
    q.SetDatabaseName(DatabaseName);
    // Objects with Type_Spr of 0 work without a reference and are left out. The grouping returns a
    // kind shared by several objects once.
    q.SetSqlText("SELECT Type_oper.Type_spr FROM Type_oper WHERE Type_oper.Type_Spr > 0 AND " + c.Text +
                 " GROUP BY Type_oper.Type_Spr");
    c.ApplyTo(q.params());
    q.open();
    IdList kinds;
    for (; !q.eof(); q.next()) kinds.Add(q.fieldByName("TYPE_SPR").asInteger());
    q.close();
    return kinds.Joined();
}

// A picker's filter: its SQL holds no parameters, so the ids, integers
// read from a list, stand in it as numbers.
std::string idsIn(const char* Column, const std::string& Ids) {
    // An empty list must match no row, and "IN ()" is not valid SQL, so "1 = 0" stands in for it.
    // Ids 3 and 5 for the column ID give "ID IN (" with both numbers.
    const std::string joined = IdList::Parse(Ids).KeepPositive().Joined();
    return joined.empty() ? "1 = 0" : std::string(Column) + " IN (" + joined + ")";
}

// Looks up the reference kinds of the chosen objects and limits the analytic picker to records of
// these kinds. Without any kind the picker is hidden and its old filter stays, which does no harm
// to the result because Values ignores a hidden picker.
void showAnalytics(TcsPanelFewCode* Objects, TcsPanelFewCode* Analytics) {
    const std::string kinds = referenceKinds(Objects->DatabaseName, Objects->GetIdList());
    if (!kinds.empty()) Analytics->SetFilterText(idsIn("Id_Type", kinds));
    Analytics->setVisible(!kinds.empty());
}

} // namespace

// Builds the text and the parameter list side by side: every placeholder added to the text needs
// its value in Params under the same name. Conditions are joined by AND, and the text stays empty
// when no field is filled, so the caller has to check for that before writing a WHERE.
TSqlCondition BankPPFilterCondition(const TBankPPFilter& F) {
    TSqlCondition c;
    auto add = [&](const std::string& Text) { c.Text += (c.Text.empty() ? "" : " AND ") + Text; };
    auto bind = [&](const std::string& Text, const char* Name, qx::db::Value V) {
        add(Text);
        c.Params.push_back({Name, std::move(V)});
    };
    // The time of day is dropped, so the bound is the day itself.
    auto date = [](TDateTime D) { return qx::db::Value::date(D.datePart(), DatePart::Date); };
    if (F.DateDoc1) bind("PlatBank.DateDoc >= :Dat1", "Dat1", date(*F.DateDoc1));
    if (F.DateDoc2) bind("PlatBank.DateDoc <= :Dat2", "Dat2", date(*F.DateDoc2));
    auto ids = [&](const IdList& L, const char* Column, const char* Prefix) {
        // The four lists end up in one statement, so each passes a prefix of its own for its
        // parameter names.
        TSqlCondition g = SQLWhereFromCommaString(L.Joined(), Column, Prefix);
        if (g.Empty()) return;
        add(g.Text);
        for (auto& p : g.Params) c.Params.push_back(std::move(p));
    };
    ids(F.TypePlat, "PlatBank.IdTypePlat", "TypePlat");
    ids(F.Plat, "PlatBank.IdPlat", "Plat");
    ids(F.TypePol, "PlatBank.IdTypePol", "TypePol");
    ids(F.Pol, "PlatBank.IdPol", "Pol");
    // Zero means no bound, so a bound of exactly 0 cannot be asked for. A typed 100.00 is bound as
    // 99.99 with ">", and in the next line an upper 200.00 as 200.01 with "<".
    if (F.Summa1 != Currency()) bind("PlatBank.Summa > :Summa1", "Summa1", qx::db::Value(F.Summa1 - kKopeck));
    if (F.Summa2 != Currency()) bind("PlatBank.Summa < :Summa2", "Summa2", qx::db::Value(F.Summa2 + kKopeck));
    // A value outside the known codes, such as -1, adds no condition. The state below is treated
    // the same way.
    if (F.Status == 0 || F.Status == 1) bind("PlatBank.Status = :Status", "Status", qx::db::Value(F.Status));
    if (F.IdState >= 0 && F.IdState <= 3) bind("PlatBank.IdState = :IdState", "IdState", qx::db::Value(F.IdState));
    // Two filled numbers make an inclusive range, 5 and 9 giving batches 5 to 9. A single filled
    // number is no open end but an exact match: 5 and 0 select batch 5 alone, and so do 0 and 5.
    if (F.BatchNumber1 > 0 && F.BatchNumber2 > 0) {
        bind("PlatBank.BatchNumber >= :BatchNumber1", "BatchNumber1", qx::db::Value(F.BatchNumber1));
        bind("PlatBank.BatchNumber <= :BatchNumber2", "BatchNumber2", qx::db::Value(F.BatchNumber2));
    } else if (F.BatchNumber1 != 0) {
        bind("PlatBank.BatchNumber = :BatchNumber1", "BatchNumber1", qx::db::Value(F.BatchNumber1));
    } else if (F.BatchNumber2 != 0) {
        bind("PlatBank.BatchNumber = :BatchNumber2", "BatchNumber2", qx::db::Value(F.BatchNumber2));
    }
    return c;
}

// Describes the filter for the user, in parts joined by " И ". Ids are turned into names through
// the Names callback, so this function needs no database of its own.
std::string BankPPFilterWords(const TBankPPFilter& F, const TBankPPNames& Names) {
    std::string text;
    auto part = [&](const std::string& P) { text += (text.empty() ? "" : " И ") + P; };
    if (F.DateDoc1) part("(Дата документа >= '" + bankPPDate(*F.DateDoc1) + "') ");
    if (F.Status == 0) part(" Статус \"Черновик\"");
    if (F.Status == 1) part(" Статус \"Проведен\"");
    // The range check also guards the index into kStates, which has four entries.
    if (F.IdState >= 0 && F.IdState <= 3) part(std::string(" Состояние \"") + kStates[F.IdState] + "\"");
    // Opening ends with an open quote that is closed after the object names. Objects named A with
    // analytics named B give "(Плательщик = 'A' , B)". Analytics without objects are not
    // mentioned, in line with Values, which does not return them either.
    auto side = [&](const char* Opening, const IdList& Objects, const IdList& Analytics) {
        if (Objects.Empty()) return;
        std::string p = Opening + Names("Type_oper", Objects) + "' ";
        if (!Analytics.Empty()) p += ", " + Names("CommonSpr", Analytics);
        part(p + ")");
    };
    side("(Плательщик = '", F.TypePlat, F.Plat);
    side("(Получатель = '", F.TypePol, F.Pol);
    // The words show the sum as typed with an inclusive sign, not the shifted bound that goes into
    // the SQL.
    if (F.Summa1 != Currency()) part("(Сумма >= " + F.Summa1.toFixed(2) + ") ");
    if (F.Summa2 != Currency()) part("(Сумма <= " + F.Summa2.toFixed(2) + ") ");
    // The same three cases as in BankPPFilterCondition; a change there has to be made here too, or
    // the words no longer describe the rows shown.
    if (F.BatchNumber1 > 0 && F.BatchNumber2 > 0)
        part("(Номер пачки >= " + std::to_string(F.BatchNumber1) + ") " + " И (Номер пачки <= " +
             std::to_string(F.BatchNumber2) + ") ");
    else if (F.BatchNumber1 != 0) part("(Номер пачки = " + std::to_string(F.BatchNumber1) + ") ");
    else if (F.BatchNumber2 != 0) part("(Номер пачки = " + std::to_string(F.BatchNumber2) + ") ");
    return text;
}

// An empty profile directory falls back to the current directory.
std::string BankPPFilterFile(const std::string& ProfileDir) {
    return (std::filesystem::path(ProfileDir.empty() ? "." : ProfileDir) / "FiltrParam_frmBankPPReestr.tmp").string();
}

// Writes one NAME=value line for each filled field and replaces the former content. A filter with
// nothing filled gives an empty file, which LoadBankPPFilter reads back as a default filter and
// not as an error.
void SaveBankPPFilter(const std::string& FileName, const TBankPPFilter& F) {
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    if (F.DateDoc1) out << "DAT1=" << FormatDateTime("dd.mm.yyyy", *F.DateDoc1) << "\n";
    if (F.DateDoc2) out << "DAT2=" << FormatDateTime("dd.mm.yyyy", *F.DateDoc2) << "\n";
    for (const IdListKey& k : kIdLists)
        if (!(F.*k.list).Empty()) out << k.name << "=" << (F.*k.list).Joined() << "\n";
    // Four decimals are the full precision of Currency, so the sum comes back unchanged.
    if (F.Summa1 != Currency()) out << "SUMMA1=" << F.Summa1.toFixed(4) << "\n";
    if (F.Summa2 != Currency()) out << "SUMMA2=" << F.Summa2.toFixed(4) << "\n";
    // The value -1 is expressed by leaving the line out, because the reader accepts no negative
    // code.
    if (F.Status >= 0) out << "STATUS=" << F.Status << "\n";
    if (F.IdState >= 0) out << "IDSTATE=" << F.IdState << "\n";
    if (F.BatchNumber1 != 0) out << "BATCHNUMBER1=" << F.BatchNumber1 << "\n";
    if (F.BatchNumber2 != 0) out << "BATCHNUMBER2=" << F.BatchNumber2 << "\n";
}

// Reads the lines in any order; a name that occurs twice keeps its last value. One bad line
// rejects the whole file, since half a filter would show a selection the user never made.
bool LoadBankPPFilter(const std::string& FileName, TBankPPFilter& Filter) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    // Values gather in a local filter and reach the caller's only after the last line, so a
    // damaged file cannot leave it half changed.
    TBankPPFilter f;
    // The range is checked on the 64-bit number before it is narrowed to int, so a huge number is
    // refused and not wrapped round.
    auto integer = [](const std::string& V, int Lo, int Hi) -> std::optional<int> {
        const std::optional<int64_t> n = qx::db::parseInteger(V);
        if (!n || *n < Lo || *n > Hi) return std::nullopt;
        return int(*n);
    };
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            // The file is opened in binary mode, so the carriage return of a CRLF line end is
            // still there and is removed here.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (Trim(line).empty()) continue;
            const size_t eq = line.find('=');
            // A line without "=" gets an empty name, matches no branch and counts as damage. Names
            // are compared in upper case, so "dat1" is accepted too.
            const std::string name = eq == std::string::npos ? std::string() : UpperCaseRus(Trim(line.substr(0, eq)));
            const std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
            bool ok = true;
            if (name == "DAT1" || name == "DAT2") {
                const auto d = ParseDateTime(value);
                ok = d.has_value();
                if (ok) (name == "DAT1" ? f.DateDoc1 : f.DateDoc2) = d->datePart();
            } else if (name == "SUMMA1" || name == "SUMMA2") {
                const auto s = Currency::parse(value);
                ok = s.has_value();
                if (ok) (name == "SUMMA1" ? f.Summa1 : f.Summa2) = *s;
            } else if (name == "STATUS" || name == "IDSTATE") {
                // The limits are those of the codes: 0 to 1 for the status, 0 to 3 for the state.
                const auto n = integer(value, 0, name == "STATUS" ? 1 : 3);
                ok = n.has_value();
                if (ok) (name == "STATUS" ? f.Status : f.IdState) = *n;
            } else if (name == "BATCHNUMBER1" || name == "BATCHNUMBER2") {
                const auto n = integer(value, 0, 999999999);
                ok = n.has_value();
                if (ok) (name == "BATCHNUMBER1" ? f.BatchNumber1 : f.BatchNumber2) = *n;
            } else {
                // Reached by the list names and by unknown ones; it stays false unless a key of
                // kIdLists matches.
                ok = false;
                for (const IdListKey& k : kIdLists)
                    if (name == k.name) {
                        f.*k.list = IdList::ParseStrict(value).KeepPositive();
                        ok = true;
                    }
            }
            // Thrown into the handler just below, so that a refused value and an exception from a
            // parser take the same way out and are logged with the line they came from.
            if (!ok) throw std::invalid_argument("no value of its kind");
        }
    } catch (const std::exception&) {
        LogSwallowedError("the payment orders' filter file " + FileName + ", line " + std::to_string(number) + " \"" +
                          line + "\", is damaged; the register opens unfiltered");
        return false;
    }
    Filter = f;
    return true;
}

// ----------------------------------------------------------------- dialog

TfrmBankPPFiltr::TfrmBankPPFiltr(Component* owner) : TFormKart(owner) {
    setName("frmBankPPFiltr");
    setCaption("Установка фильтра в реестре платежных поручений");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(560, 330);
    setHelpContext(*this, 200);
    auto label = [this](const char* caption, int top) {
        auto* l = add<Label>("");
        l->setCaption(caption);
        l->setBounds(10, top + 3, 150, 18);
    };
    auto dateEdit = [this](const char* name, const char* hint, int left) {
        auto* e = add<DateTimeEdit>(name);
        e->setBounds(left, 10, 110, 22);
        e->setHint(hint);
        return e;
    };
    label("Дата документа", 10);
    edtDateDoc1 = dateEdit("edtDateDoc1", "Дата начала периода (по дате документа)", 170);
    edtDateDoc2 = dateEdit("edtDateDoc2", "Дата конца периода (по дате документа)", 290);
    auto picker = [this](const char* name, const char* table, int top) {
        auto* p = add<TcsPanelFewCode>(name);
        p->TableName = table;
        p->SetFieldName("Name");
        p->DoUpperSearch = true;
        p->setBounds(170, top, 370, 24);
        return p;
    };
    label("Плательщик", 40);
    pnlType1 = picker("pnlType1", "Type_oper", 40);
    label("Аналитика", 70);
    pnlSpr1 = picker("pnlSpr1", "CommonSpr", 70);
    label("Получатель", 100);
    pnlType2 = picker("pnlType2", "Type_oper", 100);
    label("Аналитика", 130);
    pnlSpr2 = picker("pnlSpr2", "CommonSpr", 130);
    pnlType1->AfterUserSetCode = [this](Component*) { pnlType1AfterUserSetCode(); };
    pnlType2->AfterUserSetCode = [this](Component*) { pnlType2AfterUserSetCode(); };
    label("Сумма", 160);
    edtSumma1 = add<CurrencyEdit>("edtSumma1");
    edtSumma1->setBounds(170, 160, 110, 22);
    edtSumma1->setHint("Нижний предел сумы документа");
    edtSumma2 = add<CurrencyEdit>("edtSumma2");
    edtSumma2->setBounds(290, 160, 110, 22);
    edtSumma2->setHint("Верхний предел сумы документа");
    auto combo = [this](const char* name, std::vector<std::string> items, int top) {
        auto* c = add<ComboBox>(name);
        c->setStyle(ComboBox::Style::DropDownList);
        c->setItems(std::move(items));
        c->setBounds(170, top, 150, 22);
        return c;
    };
    label("Статус документов", 190);
    // The first two items stand at the index of their status code. Both blank items mean "any" and
    // are turned into -1 by Values.
    cmbStatusDoc = combo("cmbStatusDoc", {"Черновик", "Проведен", "", ""}, 190);
    label("Состояние документов", 220);
    // The blank first item shifts the states by one: "Подписан" has index 2 and IdState 1.
    cmbStateDoc = combo("cmbStateDoc", {"", "Создан", "Подписан", "Выгружен", "Проведен"}, 220);
    label("Номер пачки", 250);
    edtBatchNo1 = add<SpinEdit>("edtBatchNo1");
    edtBatchNo1->setBounds(170, 250, 110, 22);
    edtBatchNo1->setHint("Нижний номер пачки");
    // The same upper limit as LoadBankPPFilter accepts, so a number typed here can be loaded
    // again.
    edtBatchNo1->setRange(0, 999999999);
    edtBatchNo2 = add<SpinEdit>("edtBatchNo2");
    edtBatchNo2->setBounds(290, 250, 110, 22);
    edtBatchNo2->setHint("Верхний номер пачки");
    edtBatchNo2->setRange(0, 999999999);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(340, 290, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(445, 290, 95, 28);
    OkButton = BtnOk1;
}

// Loads a filter into the dialog before it is shown. The order matters: the limits of the object
// pickers come first, then their ids, then the visibility and limits of the analytic pickers that
// depend on these ids, and last the analytic ids.
void TfrmBankPPFiltr::Prepare(const TBankPPFilter& F, const std::string& PayerObjects,
                              const std::string& PayeeObjects) {
    SetShowHintBar(true);
    SetDayOfEdit(edtDateDoc1, F.DateDoc1);
    SetDayOfEdit(edtDateDoc2, F.DateDoc2);
    pnlType1->SetFilterText(idsIn("ID", PayerObjects));
    pnlType2->SetFilterText(idsIn("ID", PayeeObjects));
    pnlType1->SetIdList(F.TypePlat.Edged());
    pnlType2->SetIdList(F.TypePol.Edged());
    // Called directly, so that the analytic pickers fit the restored objects before they get their
    // own ids.
    pnlType1AfterUserSetCode();
    pnlType2AfterUserSetCode();
    pnlSpr1->SetIdList(F.Plat.Edged());
    pnlSpr2->SetIdList(F.Pol.Edged());
    edtSumma1->setMoney(F.Summa1);
    edtSumma2->setMoney(F.Summa2);
    cmbStatusDoc->setItemIndex(F.Status);
    // The state and the batch numbers are not read back from the register's
    // condition: once the dialog was used they stay as it left them (also
    // after the filter was taken off).
    if (!prepared_) {
        // An IdState of -1 selects the blank item 0.
        cmbStateDoc->setItemIndex(F.IdState + 1);
        edtBatchNo1->setValue(F.BatchNumber1);
        edtBatchNo2->setValue(F.BatchNumber2);
        prepared_ = true;
    }
    setActiveControl(edtDateDoc1);
}

// The reverse of Prepare: reads the controls into a fresh filter, where whatever is not filled
// keeps its "no condition" value. The dialog itself is not changed.
TBankPPFilter TfrmBankPPFiltr::Values() const {
    TBankPPFilter f;
    f.DateDoc1 = DayOfEdit(edtDateDoc1);
    f.DateDoc2 = DayOfEdit(edtDateDoc2);
    f.TypePlat = IdList::Parse(pnlType1->GetIdList()).KeepPositive();
    f.TypePol = IdList::Parse(pnlType2->GetIdList()).KeepPositive();
    // An analytic shows only with an object that has a reference kind.
    if (pnlSpr1->visible() && !f.TypePlat.Empty()) f.Plat = IdList::Parse(pnlSpr1->GetIdList()).KeepPositive();
    if (pnlSpr2->visible() && !f.TypePol.Empty()) f.Pol = IdList::Parse(pnlSpr2->GetIdList()).KeepPositive();
    // Passes on the scaled integer, not a floating-point number, so no rounding comes in.
    f.Summa1 = Currency::fromRaw(edtSumma1->valueScaled4());
    f.Summa2 = Currency::fromRaw(edtSumma2->valueScaled4());
    const int status = cmbStatusDoc->itemIndex();
    // The blank items 2 and 3, and -1 for no selection, all become -1.
    f.Status = status == 0 || status == 1 ? status : -1;
    // The empty first item is no condition on the state.
    f.IdState = cmbStateDoc->itemIndex() - 1 >= 0 ? cmbStateDoc->itemIndex() - 1 : -1;
    f.BatchNumber1 = int(edtBatchNo1->value());
    f.BatchNumber2 = int(edtBatchNo2->value());
    return f;
}

void TfrmBankPPFiltr::pnlType1AfterUserSetCode() { showAnalytics(pnlType1, pnlSpr1); }
void TfrmBankPPFiltr::pnlType2AfterUserSetCode() { showAnalytics(pnlType2, pnlSpr2); }
