/*
 * Shows one stored calculation in a modal window and, in edit mode, writes its date, preparation
 * text and name back. ShowCalculationCard runs the whole path: InitCard picks the tables and
 * builds the row query, LoadCalc fills the controls, SetMode locks or unlocks them, and closing
 * with OK goes through SaveCalc. The id and kind kept by InitCard steer the later statements, so
 * it has to run before LoadCalc or SaveCalc. The item name found while loading is used again when
 * saving, to compose the stored name.
 */
#include "costing/RestaurantCalcs.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "platform/db/Value.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/value/DateTime.h"

#include <chrono>
#include <sstream>

using namespace qx::ui;

namespace {

// A table counts as installed when the catalogue lists at least one column for it, so no statement
// has to be tried against a table that may be absent.
bool calcTableInstalled(const char* Table) {
    return !CatalogueFields(ConnectionByName(MainConnectionName), Table).empty();
}

// NULL becomes a default TDateTime, which LoadCalc shows as a blank date box; the time of day is
// dropped.
TDateTime calcDateOf(const qx::db::Value& V) {
    if (V.isNull()) return TDateTime();
    return V.asDateTime().datePart();
}

// The header row comes from SELECT * on one of two tables, so a column may be absent; that reads
// as an empty text, as NULL or no row does.
std::string calcHeaderText(const TSelectedRows& Rows, std::string_view Name) {
    if (Rows.Empty() || Rows.IndexOf(Name) < 0) return {};
    const qx::db::Value& v = Rows.Field(0, Name);
    return v.isNull() ? std::string() : Trim(v.asString());
}

double calcHeaderNumber(const TSelectedRows& Rows, std::string_view Name) {
    if (Rows.Empty() || Rows.IndexOf(Name) < 0) return 0;
    const qx::db::Value& v = Rows.Field(0, Name);
    return v.isNull() ? 0.0 : v.asNumber();
}

} // namespace

// Any kind but 0 gets the product tables. The names are joined into SQL text, since a parameter
// cannot stand for a table or column.
TCalcTables CalcTablesOfKind(int Kind) {
    if (Kind == 0) return {"RESTAURANT_CALCS", "RESTAURANT_CALCITEMS", "IdCalc", "IdLabel", "Koef"};
    return {"MF_CALCULATION", "MF_LABELCALCULATION", "IdCalculation", "IdLabelProduct", "Weight"};
}

// LoadCalc cuts a stored name at its last " c ", so this separator must stay the same in both
// places. "Борщ " on 1 March 2024 gives "Борщ c 01.03.2024".
std::string CalculationName(const std::string& ItemName, double DateBegin) {
    return Trim(ItemName) + " c " + FormatDateTime("dd.mm.yyyy", TDateTime(DateBegin));
}

TfrmRestaurantCalcs::TfrmRestaurantCalcs(Component* owner) : TFormKart(owner) {
    setName("frmRestaurantCalcs");
    setCaption("Калькуляция");
    setClientSize(720, 480);
    setPosition(FormPosition::ScreenCenter);
    lblItem = add<Label>("lblItem");
    lblItem->setBounds(8, 8, 700, 18);
    auto* lblDate = add<Label>("lblDateBegin");
    lblDate->setCaption("Действует с");
    lblDate->setBounds(8, 36, 90, 18);
    edtDateBegin = add<DateTimeEdit>("edtDateBegin");
    edtDateBegin->setBounds(100, 32, 110, 24);
    lblTotals = add<Label>("lblTotals");
    lblTotals->setBounds(230, 36, 480, 18);
    grdItems = add<DataGrid>("grdItems");
    grdItems->setBounds(8, 64, 704, 250);
    grdItems->setReadOnly(true);
    dsItems.setDataSet(&qItems);
    grdItems->setDataSource(&dsItems);
    // The column names must match the result columns of the SELECT built in InitCard. BRUTTO is an
    // alias there, because the two kinds keep the gross weight under different names.
    grdItems->addColumn("FULLNAME", "Наименование", 250);
    grdItems->addColumn("ED", "Ед.", 40);
    grdItems->addColumn("BRUTTO", "Брутто", 70);
    grdItems->addColumn("CLEARWEIGHT", "Нетто", 70);
    grdItems->addColumn("NETTO", "Выход", 70);
    grdItems->addColumn("PERCENTLOSSES", "% потерь", 60);
    grdItems->addColumn("PERCENTCOOKING", "% при варке", 60);
    grdItems->addColumn("PRIM", "Примечание", 120);
    auto* lblDescription = add<Label>("lblDescription");
    lblDescription->setCaption("Способ приготовления");
    lblDescription->setBounds(8, 320, 200, 18);
    memDescription = add<Memo>("memDescription");
    memDescription->setBounds(8, 340, 704, 96);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(520, 446, 90, 26);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(620, 446, 90, 26);
    OkButton = BtnOk1;
    // OK saves first; a failed save keeps the window open.
    OnCloseQuery = [this](Component*, bool& canClose) {
        // Cancel, or OK on a card in view mode, writes nothing and leaves canClose as it came.
        if (modalResult() == mr::Ok && mode_ == 2) canClose = SaveCalc();
    };
}

TfrmRestaurantCalcs::~TfrmRestaurantCalcs() {
    // dsItems and qItems are members and are destroyed before the base part of the form, so the
    // grid must stop pointing at them first.
    grdItems->setDataSource(nullptr);
    qItems.close();
}

bool TfrmRestaurantCalcs::InitCard(int Id, int Kind) {
    // Folds every value but 0 into 1 (5 becomes 1), so the later tests for 0 and 1 cover all
    // cases.
    kind_ = Kind == 0 ? 0 : 1;
    const TCalcTables t = CalcTablesOfKind(kind_);
    // The calculation tables come with the production and restaurant
    // modules; without them there is nothing to show.
    if (!calcTableInstalled(t.Header) || !calcTableInstalled(t.Items)) {
        ShowInfo(std::string("Справочник калькуляций <") + t.Header + "> не установлен");
        return false;
    }
    id_ = Id;
    setCaption(kind_ == 0 ? "Калькуляция блюда" : "Калькуляция на ГП/ПФ");
    qItems.SetDatabaseName(MainConnectionName);
    // The outer join keeps an ingredient row whose goods item no longer exists, with an empty
    // name. LoadCalc binds :IdCalc.
    qItems.SetSQL(std::string("SELECT r.Id, L.FullName, L.Ed, r.") + t.ItemsBrutto +
                  " AS Brutto, r.ClearWeight, r.Netto, r.PercentLosses, r.PercentCooking, r.Prim\nFROM " + t.Items +
                  " r LEFT OUTER JOIN Label L ON L.Id = r." + t.ItemsIdLabel + "\nWHERE r." + t.ItemsHeaderId +
                  " = :IdCalc\nORDER BY L.FullName_IND");
    LoadCalc();
    // A stored calculation may have neither a name nor rows, so only the count tells it from one
    // that does not exist. It is asked just when both are empty.
    if (itemName_.empty() && qItems.isEmpty() &&
        SelectOneValue(MainConnectionName, std::string("SELECT COUNT(*) FROM ") + t.Header + " WHERE Id = :Id",
                       {{"Id", qx::db::Value(id_)}})
                .asInt64() == 0) {
        ShowInfo("Калькуляция не найдена (Id=" + std::to_string(Id) + ")");
        return false;
    }
    return true;
}

void TfrmRestaurantCalcs::LoadCalc() {
    const TCalcTables t = CalcTablesOfKind(kind_);
    const TSelectedRows h =
        SelectRows(MainConnectionName, std::string("SELECT * FROM ") + t.Header + " WHERE Id = :Id", {{"Id", qx::db::Value(id_)}});
    itemName_.clear();
    if (!h.Empty()) {
        // The costed item: the goods item of a product, the menu row of a
        // dish; its name is read where the catalogue has it.
        if (kind_ == 1 && h.IndexOf("IDLABEL") >= 0 && !h.Field(0, "IDLABEL").isNull()) {
            const qx::db::Value n = SelectOneValue(MainConnectionName, "SELECT FullName FROM Label WHERE Id = :Id",
                                                   {{"Id", h.Field(0, "IDLABEL")}});
            if (!n.isNull()) itemName_ = Trim(n.asString());
        } else if (kind_ == 0 && h.IndexOf("IDPRICE") >= 0 && !h.Field(0, "IDPRICE").isNull()) {
            TqxSqlConnection& c = ConnectionByName(MainConnectionName);
            bool hasName = false;
            for (const TCatalogueField& f : CatalogueFields(c, "RESTAURANT_PRICE")) hasName |= Trim(f.Name) == "NAME";
            if (hasName) {
                const qx::db::Value n = SelectOneValue(MainConnectionName, "SELECT Name FROM RESTAURANT_PRICE WHERE Id = :Id",
                                                       {{"Id", h.Field(0, "IDPRICE")}});
                if (!n.isNull()) itemName_ = Trim(n.asString());
            }
        }
        // Without it the stored name tells it ("<item> c <date>").
        if (itemName_.empty()) {
            itemName_ = calcHeaderText(h, "NAME");
            // The last separator is the one before the date, as the item's own name may hold
            // another: "Чай c лимоном c 01.03.2024" leaves "Чай c лимоном".
            if (const size_t c = itemName_.rfind(" c "); c != std::string::npos) itemName_.resize(c);
        }
        const TDateTime begin = h.IndexOf("DATEBEGIN") >= 0 ? calcDateOf(h.Field(0, "DATEBEGIN")) : TDateTime();
        if (begin.Value != 0)
            edtDateBegin->setValue(DateTimeEdit::Moment(begin.days()));
        else
            edtDateBegin->setValue(std::nullopt);
        std::vector<std::string> lines;
        std::istringstream in(calcHeaderText(h, "DESCRIPTION"));
        for (std::string line; std::getline(in, line);) {
            // getline splits at the line feed only, while SaveCalc joins lines with "\r\n";
            // without this a carriage return would stay at each line's end.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        memDescription->setLines(lines);
        // A dish, or a product table without an OUTCOME column, shows NETTO as its output.
        const double output = kind_ == 1 && h.IndexOf("OUTCOME") >= 0 ? calcHeaderNumber(h, "OUTCOME") : calcHeaderNumber(h, "NETTO");
        lblTotals->setCaption("Выход: " + qx::db::formatNumber("0.###", output) +
                              "   Себестоимость: " + qx::db::formatNumber("0.00", calcHeaderNumber(h, "PRICESEB")));
    }
    lblItem->setCaption(itemName_);
    // Closed and opened again so that a repeated call reads the rows afresh.
    qItems.close();
    qItems.ParamByName("IdCalc") = qx::db::Value(id_);
    qItems.open();
}

// The mode also decides whether OK writes and whether ShowCalculationCard returns the id.
void TfrmRestaurantCalcs::SetMode(int Mode) {
    if (Mode != 1 && Mode != 2) return;
    mode_ = Mode;
    const bool edit = Mode == 2;
    edtDateBegin->setReadOnly(!edit);
    memDescription->setReadOnly(!edit);
    BtnOk1->setEnabled(edit);
}

bool TfrmRestaurantCalcs::SaveCalc() {
    const TCalcTables t = CalcTablesOfKind(kind_);
    const std::optional<DateTimeEdit::Moment> m = edtDateBegin->value();
    if (!m) {
        ShowWarning("Укажите дату начала действия калькуляции");
        return false;
    }
    // Only whole days are stored: 1 March 14:30 becomes 1 March, both in the column and in the
    // name.
    const TDateTime begin = TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*m));
    std::string description;
    for (const std::string& line : memDescription->lines()) description += (description.empty() ? "" : "\r\n") + line;
    try {
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        OwnGlobalTransaction tx(conn);
        TcsExecSQLQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL(std::string("UPDATE ") + t.Header +
                 " SET DateBegin = :DateBegin, Description = :Description, Name = :Name WHERE Id = :Id");
        q.ParamByName("DateBegin") = qx::db::Value::date(begin, DatePart::Date);
        q.ParamByName("Description") = qx::db::Value(description);
        q.ParamByName("Name") = qx::db::Value(CalculationName(itemName_, begin.Value));
        q.ParamByName("Id") = qx::db::Value(id_);
        // If the calculation was deleted while the card was open, no row is updated. The exception
        // skips the commit, the catch below tells the user, and the false result keeps the card
        // open.
        if (q.ExecSQL() != 1) throw std::runtime_error("Калькуляция не найдена (Id=" + std::to_string(id_) + ")");
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при сохранении калькуляции: ") + e.what());
        return false;
    }
    return true;
}

// Returns 0 for a non-positive id, a card that could not be loaded, Cancel, and also for OK in
// view mode, so a caller can take a non-zero result as "saved, read it again".
int ShowCalculationCard(int Id, int /*Context*/, int Mode, int /*Reserved*/, int Kind) {
    if (Id <= 0) return 0;
    TfrmRestaurantCalcs card;
    if (!card.InitCard(Id, Kind)) return 0;
    card.SetMode(Mode);
    return card.showModal() == mr::Ok && card.Mode() == 2 ? card.IdCalc() : 0;
}
