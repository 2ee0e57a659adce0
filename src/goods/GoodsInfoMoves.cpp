/*
 * Lists the posted document rows of one goods item over a period and works out receipt, issue and
 * running balance for the chosen store types and directory entries. ShowMoves stores the item and
 * calls btnRefreshClick, which on first use loads the store types and the saved settings, then
 * saves the current ones. One query gives the balance before the period and a second gives the
 * rows; one pass over them fills qMoves, the in-memory set the grid shows. Saldo runs through that
 * pass, so the opening query must come first and the rows must be in date order. Changing dates or
 * filters takes effect at the next refresh, whereas the receipts-only box filters the rows already
 * loaded.
 */
#include "goods/GoodsInfoMoves.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "goods/KartHooks.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "platform/db/Value.h"
#include "trade/core/Shop.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <cmath>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// firstUse reads and saveState writes under these names, so changing one leaves the values users
// have already stored unread.
constexpr const char* kConstDate1 = "frmMovesKart.edtDate1.Date";
constexpr const char* kConstDate2 = "frmMovesKart.edtDate2.Date";
constexpr const char* kConstTypeOper = "frmMovesKart.pcTypeOper.ListId";
constexpr const char* kConstSpr = "frmMovesKart.pcCommonspr.ListId";

// The fields of the movement rows, as the statement names them.
const std::vector<std::pair<const char*, db::FieldType>>& moveFields() {
    // The order matters: qMoves gets its fields in this order, and btnRefreshClick builds each
    // record by walking the same list, because appendRecord takes values by position. A name added
    // here must also be a column of the row statement, unless the pass fills it itself.
    static const std::vector<std::pair<const char*, db::FieldType>> f = {
        {"ID", db::FieldType::Integer},        {"IDDOC", db::FieldType::Integer},     {"NDOC", db::FieldType::String},
        {"DATEDOC", db::FieldType::DateTime},  {"IDTYPE1", db::FieldType::Integer},   {"IDTYPE2", db::FieldType::Integer},
        {"IDSPR1", db::FieldType::Integer},    {"IDSPR2", db::FieldType::Integer},    {"KOL", db::FieldType::Float},
        {"CENA", db::FieldType::Float},        {"SUMMA", db::FieldType::Float},       {"IDMOVES", db::FieldType::Integer},
        {"KOLIN", db::FieldType::Float},       {"KOLOUT", db::FieldType::Float},      {"KOLSALDO", db::FieldType::Float},
        {"ED", db::FieldType::String},         {"PRIM", db::FieldType::String},       {"NAMESPR1", db::FieldType::String},
        {"NAMESPR2", db::FieldType::String},   {"NAMETYPE1", db::FieldType::String},  {"NAMETYPE2", db::FieldType::String},
        {"STATUS", db::FieldType::Integer},    {"CENASEB", db::FieldType::Float},     {"CENA_R", db::FieldType::Float},
        {"TYPEMOVE", db::FieldType::String},   {"MOVESNAME", db::FieldType::String},
    };
    return f;
}

// Expects a list with a comma at both ends, as TypeOperFilter and SprFilter are kept: 1 is not
// found in ",11,12,", but 11 is. An empty list contains nothing, so callers test for "no filter"
// beforehand.
bool inList(const std::string& List, int Id) { return List.find("," + std::to_string(Id) + ",") != std::string::npos; }

// Turns the searchable form into the plain one for SQL, the panels and storage: ",3,5," becomes
// "3,5", and a list of commas alone becomes empty.
std::string withoutEnds(const std::string& List) {
    std::string s = List;
    while (!s.empty() && s.front() == ',') s.erase(0, 1);
    while (!s.empty() && s.back() == ',') s.pop_back();
    return s;
}

// A sum over no rows is null in SQL; here it counts as 0.
double numValue(const db::Value& v) { return v.isNull() ? 0.0 : v.asNumber(); }

void addParams(TSqlParamValues& To, const TSqlParamValues& From) { To.insert(To.end(), From.begin(), From.end()); }

void addColumn(TqxDBGrid& Grid, const char* Field, const char* Caption, int Width, bool Visible = true) {
    TcsColumn* c = Grid.CreateColumn();
    c->SetFieldName(Field);
    c->setTitle(Caption);
    if (Width > 0) c->setWidth(Width);
    c->setVisible(Visible);
}

} // namespace

TfrmMovesKart::TfrmMovesKart(Component* owner, std::string DatabaseName)
    : Panel(owner), databaseName_(std::move(DatabaseName)) {
    setBevelOuter(Bevel::None);
    auto* top = add<Panel>("pnlTop");
    top->setAlign(Align::Top);
    top->setHeight(74);
    top->setBevelOuter(Bevel::None);
    auto* gbPeriod = top->add<GroupBox>("gbPeriod");
    gbPeriod->setCaption("Период");
    gbPeriod->setBounds(4, 2, 230, 44);
    auto* l1 = gbPeriod->add<Label>("lblDate1");
    l1->setCaption("c:");
    l1->setBounds(6, 18, 14, 16);
    edtDate1 = gbPeriod->add<DateTimeEdit>("edtDate1");
    edtDate1->setBounds(22, 16, 90, 21);
    auto* l2 = gbPeriod->add<Label>("lblDate2");
    l2->setCaption("по:");
    l2->setBounds(116, 18, 20, 16);
    edtDate2 = gbPeriod->add<DateTimeEdit>("edtDate2");
    edtDate2->setBounds(136, 16, 90, 21);
    auto* gbSklad = top->add<GroupBox>("gbSklad");
    gbSklad->setCaption("Склады");
    gbSklad->setBounds(238, 2, 260, 44);
    pcTypeOper = gbSklad->add<TcsPanelFewCode>("pcTypeOper");
    pcTypeOper->setBounds(6, 16, 248, 22);
    pcTypeOper->TableName = "Type_Oper";
    pcTypeOper->SetFieldName("Name");
    pcCommonSpr = top->add<TcsPanelFewCode>("pcCommonSpr");
    pcCommonSpr->setBounds(238, 48, 260, 22);
    pcCommonSpr->TableName = "commonspr";
    pcCommonSpr->SetFieldName("Name");
    auto* gbOptions = top->add<GroupBox>("gbOptions");
    gbOptions->setCaption("Опции");
    gbOptions->setBounds(502, 2, 180, 66);
    chbIsShowOnlyInput = gbOptions->add<CheckBox>("chbIsShowOnlyInput");
    chbIsShowOnlyInput->setCaption("Только поступление");
    chbIsShowOnlyInput->setBounds(6, 16, 168, 18);
    chbIsShowStatus0 = gbOptions->add<CheckBox>("chbIsShowStatus0");
    chbIsShowStatus0->setCaption("Показать черновики");
    chbIsShowStatus0->setBounds(6, 38, 168, 18);
    // Drafts are never movements; the box stays for the look of the frame.
    chbIsShowStatus0->setEnabled(false);
    btnRefresh = top->add<Button>("btnRefresh");
    btnRefresh->setCaption("Обновить");
    btnRefresh->setBounds(4, 48, 80, 22);

    for (const auto& [name, type] : moveFields()) qMoves.addFieldDef(name, type, type == db::FieldType::String ? 200 : 0);
    // The fields can be looked up by name only after the data set is created, so the formats
    // follow this line.
    qMoves.createDataSet();
    for (const char* f : {"KOLIN", "KOLOUT", "KOLSALDO"}) {
        db::Field& field = qMoves.fieldByName(f);
        field.setDisplayFormat(",0.####;-,0.####");
        field.setOnGetText([](const db::Field& x, bool) {
            // A zero shows as an empty cell, so a receipt row has a blank issue. The tolerance
            // also hides the remainder of floating-point sums: 0.1 + 0.2 - 0.3 leaves about
            // 5.6e-17, which would otherwise print as 0.
            if (x.isNull() || std::fabs(x.asFloat()) < 1e-12) return std::string();
            return db::formatNumber("0.####", x.asFloat());
        });
    }

    grdMoves = add<TqxDBGrid>("grdMoves");
    grdMoves->setAlign(Align::Client);
    grdMoves->SetReadOnly(true);
    grdMoves->FieldIDName = "ID";
    addColumn(*grdMoves, "DATEDOC", "Дата", 70);
    addColumn(*grdMoves, "NDOC", "Номер", 60);
    addColumn(*grdMoves, "KOLIN", "Приход", 60);
    addColumn(*grdMoves, "KOLOUT", "Расход", 60);
    addColumn(*grdMoves, "KOLSALDO", "Остаток", 60);
    addColumn(*grdMoves, "ED", "Ед.", 30);
    addColumn(*grdMoves, "CENA", "Цена", 60);
    addColumn(*grdMoves, "CENASEB", "Себест.", 60);
    addColumn(*grdMoves, "NAMETYPE1", "Куда", 100);
    addColumn(*grdMoves, "NAMESPR1", "Кому", 100);
    addColumn(*grdMoves, "NAMETYPE2", "Откуда", 100);
    addColumn(*grdMoves, "NAMESPR2", "От кого", 100);
    addColumn(*grdMoves, "MOVESNAME", "Вид движения", 100);
    for (const char* f : {"IDSPR1", "IDSPR2", "IDTYPE1", "IDTYPE2"}) addColumn(*grdMoves, f, "", 0, false);
    addColumn(*grdMoves, "KOL", "Кол.", 0, false);
    // The receipts and the issues of the period are summed under the rows.
    for (const char* f : {"KOLIN", "KOLOUT"})
        if (GridColumn* c = grdMoves->columnByField(f)) {
            c->setFooterKind(FooterKind::Sum);
            c->setFooterFormat(",0.###");
        }
    grdMoves->setShowFooter(true);
    grdMoves->SetRuntimePropEditor(true);
    grdMoves->setDataSource(&dsMoves);
    popMoves = make<PopupMenu>("popMoves");
    popMoves->add("Показать документ", 0, [this](Component*) { ShowDocument(); })->setName("N1");
    grdMoves->setPopupMenu(popMoves);
    // A click on a document number opens the document while links are on.
    grdMoves->OnCellClick = [this](Component*) {
        if (GridColumn* c = grdMoves->selectedColumn(); c && c->fieldName() == "NDOC") ShowDocument();
    };
    grdMoves->OnMouseMove = [this](Component*, ShiftState, int x, int y) {
        // The cursor is set only when it changes, as this runs on each mouse move.
        if (const Cursor c = LinkCursorAt(x, y); c != grdMoves->cursor()) grdMoves->setCursor(c);
    };
    // Must come after the columns are made, since it looks up the NDOC column.
    applyDocLinkStyle();

    btnRefresh->OnClick = [this](Component*) { btnRefreshClick(); };
    chbIsShowOnlyInput->OnClick = [this](Component*) { SetShowOnlyInput(chbIsShowOnlyInput->checked()); };
    // The panel already holds the user's list at this point, so the setter finds no difference and
    // does not write it back.
    pcTypeOper->AfterUserSetCode = [this](Component*) { SetTypeOperIds(pcTypeOper->GetIdList()); };
    pcCommonSpr->AfterUserSetCode = [this](Component*) { SetSprIds(pcCommonSpr->GetIdList()); };
    // One handler serves both editors. The time of day is cut off, and an editor without a value
    // leaves the earlier date in place.
    auto dates = [this](Component*) {
        if (auto v = edtDate1->value()) Date1 = TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*v));
        if (auto v = edtDate2->value()) Date2 = TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*v));
    };
    edtDate1->OnChange = dates;
    edtDate2->OnChange = dates;
}

// Runs once, before the first query, and needs Shop to be set by then: without it there are no
// stored settings and the cost column is hidden.
void TfrmMovesKart::firstUse() {
    // While this is set the setters below do not narrow the directory filter; it is done once at
    // the end, when the types and the filter are both known.
    loading_ = true;
    TReadQuery q;
    q.SetDatabaseName(databaseName_);
    // The types that keep rows serve three purposes: the default condition of the queries, the
    // test in incoming, and the kinds offered by pcCommonSpr.
    q.SetSQL("select id, TYPE_SPR from type_oper where has_row = 1 order by id");
    const TSelectedRows rows = q.OpenRows();
    typeOpers_.clear();
    AllTypeOpers.clear();
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        typeOpers_.push_back({qx::db::intOf(rows.Field(i, "ID")), qx::db::intOf(rows.Field(i, "TYPE_SPR"))});
        AllTypeOpers += (AllTypeOpers.empty() ? "" : ",") + std::to_string(typeOpers_.back().Id);
    }
    // The cost column needs a shop, its user and the right; when one of them is missing the column
    // is hidden.
    const bool mayCost = Shop && Shop->User && Shop->User->HasRight(81, 317);
    if (auto* c = grdMoves->ColumnByField("CENASEB")) c->setVisible(mayCost);

    const TDateTime today = TDateTime::today();
    Date1 = today;
    // The row query takes dates up to and including Date2, so midnight of tomorrow brings in
    // documents of today that carry a time.
    Date2 = today + 1;
    if (Shop) {
        try {
            // asDate points into the value: the values are held while read.
            const Variant from = Shop->GetConst(kConstDate1), to = Shop->GetConst(kConstDate2);
            if (const TDateTime* d = from.asDate()) Date1 = *d;
            if (const TDateTime* d = to.asDate()) Date2 = *d;
        } catch (...) {
            // A failure may come after Date1 was already replaced, so both dates go back to their
            // defaults together.
            Date1 = today;
            Date2 = today + 1;
        }
    }
    auto moment = [](TDateTime d) { return DateTimeEdit::Moment(std::chrono::sys_days(d.days())); };
    edtDate1->setValue(moment(Date1));
    edtDate2->setValue(moment(Date2));
    if (Shop) {
        const Variant t = Shop->GetConst(kConstTypeOper), s = Shop->GetConst(kConstSpr);
        try {
            SetTypeOperIds(t.isEmpty() ? "" : t.asString());
            SetSprIds(s.isEmpty() ? "" : s.asString());
        } catch (...) {
            // When a stored list cannot be read or applied, both filters are emptied, which means
            // no restriction.
            SetTypeOperIds("");
            SetSprIds("");
        }
    }
    initialised_ = true;
    loading_ = false;
    saveState();
    // The setters skipped this while loading, so the filter is built here from the restored types.
    restrictSprKinds();
}

// Called at each refresh, so the next window starts with the settings last used. Lists are stored
// without their outer commas, the form the setters accept again.
void TfrmMovesKart::saveState() {
    if (!Shop) return;
    Shop->SetConst(kConstDate1, Variant(Date1));
    Shop->SetConst(kConstDate2, Variant(Date2));
    Shop->SetConst(kConstTypeOper, Variant(withoutEnds(TypeOperFilter)));
    Shop->SetConst(kConstSpr, Variant(withoutEnds(SprFilter)));
}

// Narrows the directory panel to the kinds that belong to the chosen types. With types 1 of kind 2
// and 4 of kind 5, the filter ",4," gives "Id_type in (5)", and no filter gives "Id_type in
// (2,5)". A kind may appear twice, which does no harm in an "in" list. With no types at all the
// panel is not narrowed.
void TfrmMovesKart::restrictSprKinds() {
    std::string kinds;
    for (const TypeOper& t : typeOpers_)
        if (TypeOperFilter.empty() || inList(TypeOperFilter, t.Id))
            kinds += (kinds.empty() ? "" : ",") + std::to_string(t.TypeSpr);
    sprKindFilter_ = kinds.empty() ? "" : "Id_type in (" + kinds + ")";
    pcCommonSpr->SetFilterText(sprKindFilter_);
}

// Accepts the list with or without outer commas. The panel is written only when its ids differ, so
// a call coming from the panel does not go round again. An empty list means all types that keep
// rows.
void TfrmMovesKart::SetTypeOperIds(const std::string& IdList) {
    const std::string ids = withoutEnds(IdList);
    if (pcTypeOper->GetIdList() != IdList && withoutEnds(pcTypeOper->GetIdList()) != ids) pcTypeOper->SetIdList(ids);
    TypeOperFilter = ids.empty() ? "" : "," + ids + ",";
    if (!loading_ && initialised_) restrictSprKinds();
}

// Works like SetTypeOperIds, but nothing else depends on this filter, so no further step follows.
void TfrmMovesKart::SetSprIds(const std::string& IdList) {
    const std::string ids = withoutEnds(IdList);
    if (withoutEnds(pcCommonSpr->GetIdList()) != ids) pcCommonSpr->SetIdList(ids);
    SprFilter = ids.empty() ? "" : "," + ids + ",";
}

// Serves the click, outside callers and the end of a refresh, which has to put the filter back on.
void TfrmMovesKart::SetShowOnlyInput(bool On) {
    if (chbIsShowOnlyInput->checked() != On) chbIsShowOnlyInput->setChecked(On);
    if (On) {
        // Rows are hidden, not recalculated: KOLSALDO was worked out over all rows, so the balance
        // between two visible receipts can fall because of an issue that is hidden. The lone
        // opening balance row has a receipt of 0 and is hidden as well.
        qMoves.setOnFilterRecord([](db::DataSet& d) { return d.fieldByName("KOLIN").asFloat() > 0; });
        qMoves.setFiltered(true);
    } else {
        qMoves.setFiltered(false);
        qMoves.setOnFilterRecord(nullptr);
    }
    if (qMoves.active()) qMoves.first();
}

// Reloads even when the item is the same, so a repeated call brings in documents posted since.
void TfrmMovesKart::ShowMoves(int IdLabel) {
    this->IdLabel = IdLabel;
    btnRefreshClick();
}

// Tells whether one side of a document lies within the selection. The pass asks it for side 1,
// where true means a receipt, and for side 2, where true means an issue. With the type filter
// ",3,", a document to type 3 from type 5 is a receipt and the reverse an issue.
bool TfrmMovesKart::incoming(int IdType, int IdSpr) const {
    bool object = false;
    if (!TypeOperFilter.empty()) object = inList(TypeOperFilter, IdType);
    else
        for (const TypeOper& t : typeOpers_)
            if (t.Id == IdType) object = true;
    return object && (SprFilter.empty() || inList(SprFilter, IdSpr));
}

void TfrmMovesKart::btnRefreshClick() {
    if (!initialised_) firstUse();
    saveState();
    // Without a chosen type the condition names all types that keep rows, matching what incoming
    // does with an empty filter.
    const std::string objects = TypeOperFilter.empty() ? AllTypeOpers : withoutEnds(TypeOperFilter);
    const std::string sprs = withoutEnds(SprFilter);
    // The object conditions; an enterprise without objects that keep rows has
    // none and then lists every movement of the item.
    const TSqlCondition in = SQLWhereFromCommaString(objects, "Main.IdType1 + 0", "T1_");
    const TSqlCondition out = SQLWhereFromCommaString(objects, "Main.IdType2 + 0", "T2_");
    const TSqlCondition sprIn = SQLWhereFromCommaString(sprs, "Main.IdSpr1 + 0", "S1_");
    const TSqlCondition sprOut = SQLWhereFromCommaString(sprs, "Main.IdSpr2 + 0", "S2_");
    const db::Value label(IdLabel);
    const db::Value dat1 = db::Value(Date1), dat2 = db::Value(Date2);

    // The opening balance takes dates before Dat1 and the row query dates from Dat1 on, with the
    // same status and invoice conditions, so no document is counted twice or falls between them.
    const std::string saldoPart = "from doc\n"
                                  "     left outer join main on Main.Id = Doc.IdDoc\n"
                                  "     left outer join Moves on Moves.Id = Main.IdMoves\n"
                                  "where doc.IdLabel = :IdLabel and\n"
                                  "    doc.IdDoc = main.ID and\n"
                                  "    Main.DateDoc <  :Dat1 and\n"
                                  "    Main.Status + 0 > 0 and\n"
                                  "    Main.IsInvoice + 0 = 0\n";
    std::string saldoSql = "select sum(doc.kol) as kolin, 0.0000 as kolout\n" + saldoPart;
    if (!in.Empty()) saldoSql += "and " + in.Text + "\n";
    if (!sprIn.Empty()) saldoSql += "and " + sprIn.Text + "\n";
    // The first half sums what came in, the second what went out, each with conditions on its own
    // side of the document. With no conditions at all both halves sum the same rows, and the
    // opening balance is 0.
    saldoSql += "\nunion all\n\nselect 0.0000 as kolin, sum(doc.kol) as kolout\n" + saldoPart;
    if (!out.Empty()) saldoSql += "and " + out.Text + "\n";
    if (!sprOut.Empty()) saldoSql += "and " + sprOut.Text + "\n";
    // Both halves use IdLabel and Dat1 under the same names, so each is given once.
    TSqlParamValues saldoParams = {{"IdLabel", label}, {"Dat1", dat1}};
    addParams(saldoParams, in.Params);
    addParams(saldoParams, out.Params);
    addParams(saldoParams, sprIn.Params);
    addParams(saldoParams, sprOut.Params);
    TReadQuery qs;
    qs.SetDatabaseName(databaseName_);
    qs.SetSQL(saldoSql);
    qs.SetParams(saldoParams);
    Saldo = 0;
    const TSelectedRows saldoRows = qs.OpenRows();
    for (size_t i = 0; i < saldoRows.Rows.size(); ++i)
        Saldo += numValue(saldoRows.Field(i, "KOLIN")) - numValue(saldoRows.Field(i, "KOLOUT"));

    std::string sql = "select doc.Id, doc.IdDoc,main.NDoc, Main.DateDoc, Main.IdType1,\n"
                      "    Main.IdType2, Main.IdSpr1, Main.IdSpr2,\n"
                      "    Doc.Kol, Doc.Cena, Doc.Summa, Main.IdMoves, 0.0000 as Kolin, 0.0000 as KolOut, 0.0000 as "
                      "KolSaldo,\n"
                      "    Doc.Ed, Main.Prim, Main.NameSpr1,Main.NameSpr2,\n"
                      "    Main.NameType1, Main.NameType2, Main.Status,\n"
                      "    Doc.CenaSeb,Doc.Cena_R, Main.TypeMove,  Moves.Name  as MovesName\n"
                      "from doc\n"
                      "     left outer join main on Main.Id = Doc.IdDoc\n"
                      "     left outer join Moves on Moves.Id = Main.IdMoves\n"
                      "where doc.IdLabel = :IdLabel and\n"
                      "    doc.IdDoc = main.ID and\n"
                      "    Main.DateDoc >= :Dat1 and Main.DateDoc <= :Dat2 and\n"
                      "    Main.Status + 0 > 0 and\n"
                      "    Main.IsInvoice + 0 = 0\n";
    // A row is listed when either side matches. Types and directory entries are tested separately,
    // so a document may match by type on one side and by entry on the other; the pass below then
    // finds that neither side counts.
    if (!in.Empty()) sql += "and (" + in.Text + " or " + out.Text + ")\n";
    if (!sprIn.Empty()) sql += "and (" + sprIn.Text + " or " + sprOut.Text + ")\n";
    // The running balance depends on this order; the document id settles the order within one date
    // and time.
    sql += "order by Main.datedoc, Main.id";
    TSqlParamValues params = {{"IdLabel", label}, {"Dat1", dat1}, {"Dat2", dat2}};
    addParams(params, in.Params);
    addParams(params, out.Params);
    addParams(params, sprIn.Params);
    addParams(params, sprOut.Params);
    TReadQuery q;
    q.SetDatabaseName(databaseName_);
    q.SetSQL(sql);
    q.SetParams(params);
    const TSelectedRows rows = q.OpenRows();

    // The balance pass over the rows, kept in the frame's own rows only.
    qMoves.disableControls();
    // The receipts-only filter is off while the rows are replaced; SetShowOnlyInput turns it on
    // again below if the box is checked.
    qMoves.setFiltered(false);
    qMoves.emptyDataSet();
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        std::vector<db::Value> values;
        double kolIn = 0, kolOut = 0, saldo = Saldo;
        const double kol = numValue(rows.Field(i, "KOL"));
        bool moved = false;
        // Both tests can hold for one row: a move of 4 between two chosen stores shows 4 as
        // receipt and 4 as issue and leaves the balance alone. From an opening 10, a receipt of 5
        // gives 15 and an issue of 3 then gives 12.
        if (incoming(qx::db::intOf(rows.Field(i, "IDTYPE1")), qx::db::intOf(rows.Field(i, "IDSPR1")))) {
            kolIn = kol;
            Saldo += kol;
            moved = true;
        }
        if (incoming(qx::db::intOf(rows.Field(i, "IDTYPE2")), qx::db::intOf(rows.Field(i, "IDSPR2")))) {
            kolOut = kol;
            Saldo -= kol;
            moved = true;
        }
        saldo = Saldo;
        for (const auto& [name, type] : moveFields()) {
            const std::string n = name;
            if (n == "KOLIN") values.emplace_back(kolIn);
            else if (n == "KOLOUT") values.emplace_back(kolOut);
            else if (n == "KOLSALDO") values.push_back(moved ? db::Value(saldo) : db::Value(0.0));
            else values.push_back(rows.Field(i, n));
        }
        qMoves.appendRecord(values);
    }
    // An item with stock but no movement in the period would give an empty grid, so one made-up
    // row carries the opening balance. Its IDDOC of 0 keeps ShowDocument from opening anything.
    if (rows.Rows.empty() && Saldo != 0) {
        std::vector<db::Value> values;
        for (const auto& [name, type] : moveFields()) {
            const std::string n = name;
            if (n == "ID" || n == "IDDOC") values.emplace_back(0);
            else if (n == "NDOC") values.emplace_back(std::string());
            else if (n == "DATEDOC") values.push_back(db::Value(Date1));
            else if (n == "NAMETYPE1") values.emplace_back("Остаток на " + FormatDateTime("dd.mm.yy", Date1));
            else if (n == "KOLSALDO") values.emplace_back(Saldo);
            else if (n == "KOLIN" || n == "KOLOUT") values.emplace_back(0.0);
            else values.push_back(db::Value::null());
        }
        qMoves.appendRecord(values);
    }
    qMoves.enableControls();
    SetShowOnlyInput(chbIsShowOnlyInput->checked());
    qMoves.first();
}

void TfrmMovesKart::SetDocLinksDisabled(bool Flag) {
    if (Flag == DocLinksDisabled) return;
    DocLinksDisabled = Flag;
    applyDocLinkStyle();
}

// Gives the hand only over a cell of the NDOC column while links are on. The column number is
// checked before use, because a point may lie outside the existing columns.
Cursor TfrmMovesKart::LinkCursorAt(int x, int y) const {
    if (DocLinksDisabled) return cursor::Default;
    const GridHit hit = grdMoves->hitAt(x, y);
    if (hit.part != GridHit::Part::Cell || hit.col < 0 || hit.col >= grdMoves->columnCount()) return cursor::Default;
    return grdMoves->column(hit.col)->fieldName() == "NDOC" ? cursor::HandPoint : cursor::Default;
}

void TfrmMovesKart::applyDocLinkStyle() {
    // Done at once, or the hand would remain until the next mouse move.
    if (DocLinksDisabled) grdMoves->setCursor(cursor::Default);
    GridColumn* c = grdMoves->columnByField("NDOC");
    if (!c) return;
    if (DocLinksDisabled) {
        c->resetFont();
        return;
    }
    // Starts from the grid's own font, so the link differs from the other cells only by underline
    // and colour; resetFont above takes that back.
    Font f = grdMoves->font();
    f.underline = true;
    f.color = color::Blue;
    c->setFont(f);
}

// Reached from the popup and from a click on a document number, and both are silent while links
// are off. It opens the document of the current row of qMoves when its id is at least 1 and a
// viewer is installed.
void TfrmMovesKart::ShowDocument() {
    if (DocLinksDisabled || !qMoves.active() || qMoves.isEmpty()) return;
    const int idDoc = qMoves.fieldByName("IDDOC").asInteger();
    if (idDoc >= 1 && KartHooks().ViewDocument) KartHooks().ViewDocument(idDoc);
}
