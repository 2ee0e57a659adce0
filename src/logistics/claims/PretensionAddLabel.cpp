/*
 * Lists the rows of one document in a read-only grid where the user marks the ones to carry into a
 * claim. Two free functions turn the same field lists into the SELECT text and the grid's columns;
 * the window feeds them and keeps the results in step. Move has to be filled before BuildQuery,
 * which loads the user fields, sets the SQL and makes the columns. OpenRows comes after it,
 * because it binds parameters of that SQL and reuses Fields. Columns find their data by name only,
 * so an alias changed in the SELECT must change in the column list too.
 */
#include "logistics/claims/PretensionAddLabel.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "documents/DocumentSettings.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/os/NameValue.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>

using namespace qx::ui;
namespace db = qx::db;

namespace {

std::string upper(std::string_view S) { return UpperCaseRus(Trim(std::string(S))); }

// Name must already be trimmed and in upper case; only the list's side of the comparison is
// normalized here.
bool isReference(const TPretensionAddLabelSql& In, const std::string& Name) {
    return std::any_of(In.RefLinks.begin(), In.RefLinks.end(),
                       [&](const std::string& r) { return upper(qx::os::splitNameValue(r).name) == Name; });
}

} // namespace

// Ins starts as two blanks on each row and is the field the window's marking helper is pointed at.
// The text has the parameter IdDoc always and IdSection only with ShowKoltek, so whoever binds
// them must allow for a missing one.
std::string PretensionAddLabelSql(const TPretensionAddLabelSql& In) {
    std::string sql = "SELECT d1.ID AS IdRow, d1.ID AS nRow, d1.*, '  ' AS Ins, \n"
                      "\tL.Code, L.BarCode, L.FullName, L.FullName AS Name, \n"
                      "\tL.IdCategory, L.Status as LabelStatus, 0000000000.00 as summa_all\n";
    if (In.UsePriceGroups) sql += " , L.IDPRICEGROUP \n";
    if (In.ShowKoltek) sql += "\t, Kart.Koltek AS Kart_Koltek \n";
    for (const std::string& line : In.SelectList) {
        const std::string name = upper(qx::os::splitNameValue(line).name);
        // A reference field's text comes from the user fields' select part.
        if (name.empty() || isReference(In, name)) continue;
        // The alias keeps these fields apart from the columns of d1.*: COLOR is read as L.COLOR
        // and named Label_COLOR, while KART.PLACE is named KART_PLACE, since an alias can't hold a
        // dot.
        if (name.find('.') == std::string::npos) sql += "\t, L." + name + " as Label_" + name + "\n";
        else sql += "\t, " + name + " AS " + ReplaceSubStr(".", name, "_") + "\n";
    }
    sql += MakeUserFieldsSelect(In.RefLinks, "L", "", "", &In.DependentFields);
    // An outer join, so a document row whose label is not found is still listed, with empty label
    // fields.
    sql += " FROM Doc d1 LEFT OUTER JOIN Label l ON d1.IdLabel = l.Id\n";
    // The section is tested in the join and not in WHERE; there it would drop the rows that have
    // no Kart record in this section.
    if (In.ShowKoltek) sql += "\tLEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id AND Kart.IdSection+0 = :IdSection\n";
    for (const std::string& t : In.AdditionTables) {
        const std::string table = upper(t);
        // These tables share the label's Id. Joining them here is what lets the dotted names of
        // SelectList resolve.
        if (!table.empty()) sql += "\tLEFT OUTER JOIN " + table + " ON " + table + ".Id = L.Id\n";
    }
    sql += MakeUserFieldsJoins(In.RefLinks, "L", "", &In.DependentFields);
    sql += " WHERE d1.IdDoc = :IdDoc \n ORDER BY d1.Id+0";
    return sql;
}

// Builds the fixed columns first, drops the ones switched off, then appends the user fields in the
// order of SelectList. It touches neither grid nor database, so it can be called again whenever
// the list is needed.
std::vector<TPretensionAddLabelColumn> PretensionAddLabelColumns(const Moves& M, const TPretensionAddLabelSettings& S,
                                                                 const TPretensionAddLabelSql& Fields,
                                                                 const TUserFieldStrings& YesNoFields) {
    auto col = [](std::string Field, std::string Caption, int Width, bool Visible = true, std::string Footer = "") {
        TPretensionAddLabelColumn c;
        c.Field = std::move(Field);
        c.Caption = std::move(Caption);
        c.Width = Width;
        c.Visible = Visible;
        c.FooterFormat = std::move(Footer);
        return c;
    };
    // A name of blanks counts as missing and gives the default; any other name is returned as it
    // is, untrimmed.
    auto orElse = [](const std::string& Key, const char* Default) {
        return Trim(Key).empty() ? std::string(Default) : Key;
    };
    const bool invoice = M.IsInvoice && S.UseInvoice;
    const bool nac = M.UseCena2 && !M.NotShowNac;
    // Id has to stay first: the removal of hidden columns below starts at the second element,
    // which is how this one survives although it is hidden.
    std::vector<TPretensionAddLabelColumn> c = {
        col("Id", "Id", 0, false),
        col("nRow", "N п/п", 20),
        col("Code", "Код", 75),
        col("BarCode", S.BarCodeName, 100, S.UseBarCode),
        col("Name", "Наименование", 320),
        col("kol", "Кол-во", 55, true, ",0.###"),
        col("Ed", "Ед.изм.", 45),
        col("Cena", M.NameCena1, 65, M.UseCena1),
        col("Summa", orElse(M.SummaName, "Сумма"), 75, M.UseCena1, ",0.00"),
        col("CenaV", "Цена в валюте", 65, M.UseCena1 && M.UseCurrency),
        col("SummaV", "Сумма в валюте", 75, M.UseCena1 && M.UseCurrency, ",0.00"),
        col("proc_nac", orElse(M.NacenkaName, "% нац"), 50, nac),
        col("Cena_R", M.NameCena2, 65, M.UseCena2),
        col("Summa_nac", orElse(M.SummaNacName, "Сумма нац"), 75, M.UseCena2, ",0.00"),
        col("Summa_All", orElse(M.SummaAllName, "Сумма итого"), 75, M.UseCena2, ",0.00"),
        col("KolInvoiceOut", "Отгружено", 30, invoice),
        col("KolNoActual", "Отказ от заказа", 30, invoice),
        col("NDS", "% НДС", 30, M.CalcNDS),
        col("SummaNDS", "Сумма НДС", 30, M.CalcNDS, ",0.00##"),
        col("InputKolLarge", "Кол-во/ пачек", 30, S.UseLargeEd, ",0"),
        col("InputKol", "Кол-во/ штук", 30, S.UseLargeEd, ",0.###"),
        col("KoefLarge", S.LargeKoefName, 30, S.UseLargeEd),
        col("Skidka", "Скидка", 65, M.UseSkidka > 0 || M.ShowColumnSkidkaByRow),
        col("CenaPrice", "Цена прайса", 65, M.UseCena1),
        col("Prim", "Примечание", 300, S.UseDocRowPrim),
        col("Kart_koltek", "Остаток", 65, M.ShowKoltek > 0),
    };
    // Only the columns shown are made.
    c.erase(std::remove_if(c.begin() + 1, c.end(), [](const TPretensionAddLabelColumn& x) { return !x.Visible; }),
            c.end());
    for (const std::string& line : Fields.SelectList) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::string name = upper(nv.name);
        if (name.empty()) continue;
        TPretensionAddLabelColumn u;
        const bool dotted = name.find('.') != std::string::npos;
        // Must repeat the aliases of the SELECT: TABLE.X becomes TABLE_X and a plain X becomes
        // LABEL_X, while a reference field goes by its bare name.
        u.Field = dotted ? ReplaceSubStr(".", name, "_") : isReference(Fields, name) ? name : "LABEL_" + name;
        const std::string value(nv.value);
        const size_t semi = value.find(';');
        // The value is read as caption;width: "Color;80" gives the caption Color and width 80,
        // ";80" an empty caption with width 80. Without a semicolon the caption is empty and the
        // width 0.
        u.Caption = semi == std::string::npos || semi == 0 ? std::string() : value.substr(0, semi);
        const int width = semi == std::string::npos ? 0 : StrToIntSafe(value.substr(semi + 1));
        u.Width = width > 0 ? width : 0;
        // The yes/no list is compared with the prefixed name, even for a reference field, whose
        // column itself has no prefix.
        const std::string result = dotted ? u.Field : "LABEL_" + name;
        u.CheckBox = std::any_of(YesNoFields.begin(), YesNoFields.end(),
                                 [&](const std::string& y) { return upper(y) == result; });
        c.push_back(u);
    }
    return c;
}

TfrmPretensionAddLabel::TfrmPretensionAddLabel(Component* owner) : TFormKart(owner) {
    setCaption("Список ТМЦ из документа. Отметьте пробелом строки для переноса в претензию");
    setClientSize(900, 500);
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    BtnOk = buttons->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(700, 8, 90, 26);
    BtnCancel = buttons->add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(800, 8, 90, 26);
    BtnCancel->setCancel(true);
    OkButton = BtnOk;
    dsLabel.setDataSet(&qLabel);
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsLabel);
    // The helper works on the ID and INS fields of the query, so both must stay in the SELECT. The
    // grid is read-only, and marking goes through the key handler set below.
    qxInsertRecord1 = make<TqxInsertRecord>("qxInsertRecord1");
    qxInsertRecord1->SetFieldId("ID");
    qxInsertRecord1->SetFieldIns("INS");
    qxInsertRecord1->Grid = Watch<DataGrid>(grd);
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { qxInsertRecord1->GridKeyDown(Key, Shift); };
    qLabel.setReadOnly(true);
    // Without a default layout user Layout stays null, which the destructor checks for.
    if (FormLayoutDefaultUser) {
        Layout = make<TFormLayout>("FormLayout1");
        Layout->SetLayoutName("frmPretensionAddLabel");
    }
}

TfrmPretensionAddLabel::~TfrmPretensionAddLabel() {
    if (Layout) Layout->SaveLayout();
    // The user's layout of the grid is kept for the next picking.
    if (TShop* shop = MainShop; shop && shop->User && grd->ColumnCount() > 0) {
        // An exception leaving a destructor would end the program, so a failed save is only
        // logged.
        try {
            grd->SaveUserSetting(shop->User->UserId, shop->User->GetUserProfileId(shop->User->UserId));
        } catch (...) {
            LogSwallowedError("the layout of the claim's row picker was not stored");
        }
    }
}

// Starts from empty lists, so a second call does not pile up fields. Without a shop no user fields
// are loaded and only the document's own columns remain.
void TfrmPretensionAddLabel::BuildQuery() {
    TShop* shop = MainShop;
    Fields = {};
    YesNoFields.clear();
    Fields.ShowKoltek = Move.ShowKoltek > 0;
    if (shop) {
        Fields.UsePriceGroups = shop->UsePriceGroups;
        LoadUserFieldsInfo(&Fields.SelectList, nullptr, &Fields.DependentFields, nullptr, &YesNoFields, nullptr, nullptr,
                           &Fields.RefLinks, "Label", 0, {}, nullptr, &Fields.AdditionTables, "Label_", true);
        qLabel.SetDatabaseName(shop->DatabaseName());
    }
    // The query is closed before its text is replaced, and the columns are made last because they
    // depend on the lists just loaded.
    qLabel.close();
    qLabel.SetSqlText(PretensionAddLabelSql(Fields));
    BuildColumns();
}

void TfrmPretensionAddLabel::BuildColumns() {
    TPretensionAddLabelSettings s;
    if (TShop* shop = MainShop) {
        s.UseInvoice = shop->UseInvoice;
        s.UseDocRowPrim = DocumentSettingsOf(*shop).UseDocRowPrim;
        s.LargeKoefName = shop->LargeKoefName;
        if (shop->ShopLabel) {
            s.UseBarCode = shop->ShopLabel->UseBarCode;
            s.BarCodeName = shop->ShopLabel->BarCodeName;
            s.UseLargeEd = shop->ShopLabel->UseLargeEd;
        }
    }
    // Clearing first keeps a repeated call from doubling the columns.
    grd->ClearColumns();
    for (const TPretensionAddLabelColumn& c : PretensionAddLabelColumns(Move, s, Fields, YesNoFields)) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(UpperCaseRus(c.Field));
        col->setTitle(c.Caption);
        col->setWidth(c.Width);
        col->setVisible(c.Visible);
        if (c.CheckBox) col->SetIsCheckBox(true);
        // The footer sums the column in its number format.
        if (!c.FooterFormat.empty()) col->setFooterKind(FooterKind::Sum);
    }
}

// Can be run again for another document: it closes the query, binds the new ids and reopens. The
// user's grid settings are applied to columns that BuildQuery has already made.
void TfrmPretensionAddLabel::OpenRows() {
    qLabel.close();
    if (db::Param* p = qLabel.ParamByName("IdDoc")) p->set(IdDoc);
    if (db::Param* p = qLabel.ParamByName("IdSection")) p->set(IdSection);
    if (TShop* shop = MainShop; shop && shop->User) grd->LoadUserSetting(shop->User->UserId);
    qLabel.open();
    // Runs after the open so that the result's fields can be looked up by name. Columns without a
    // footer format, and names the result lacks, are passed over.
    for (const TPretensionAddLabelColumn& c : PretensionAddLabelColumns(Move, {}, Fields, YesNoFields))
        if (db::Field* f = c.FooterFormat.empty() ? nullptr : qLabel.findField(c.Field)) f->setDisplayFormat(c.FooterFormat);
}
