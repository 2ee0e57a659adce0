/*
 * Edits one document of accruals or deductions, with its header and a row per employee, in a
 * window, and stores it on the server in one transaction. Opening the window creates a local work
 * table and copies the document's rows into it; the row card, the packet commands and deletion
 * change that table, and the grid is reopened over it after each change. The header and rows as
 * first read are kept aside as snapshots. On OK, or "Да" to the question on closing,
 * SaveIODocument compares the local table and the server with those snapshots, writes the
 * differences and refuses if another workstation changed the same data meanwhile.
 * ShowIODocumentWindow sets the mode and ids before showing the window, because loading depends on
 * them.
 */
#include "salary/accounts/forms/IODocument.h"

#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/ReportVariables.h"
#include "core/data/LocalWorkTables.h"
#include "core/data/LockedState.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/value/FieldText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "reports/ReportUserFunctions.h"
#include "salary/accounts/SalaryValues.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/accounts/forms/ListWindowParts.h"
#include "salary/accounts/forms/IODocumentPacketInput.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "platform/ui/Menus.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>

using namespace qx::ui;
using namespace salary;
namespace db = qx::db;

namespace {

// Sums, percents and time keep the four decimals of the server.
constexpr const char* kRowFields =
    "Id Integer PRIMARY KEY, IdEmployee Integer, IdEmployeeKart Integer, IdEmpKartBySeason Integer, TNum Char(20), "
    "FIO Char(80), IdDivision Integer, IdPost Integer, NDivision Char(50), NPost Char(50), SummaRate Numeric(19,4), "
    "TariffRate Numeric(19,4), Summa Numeric(19,4), Percent Numeric(19,4), Percent1 Numeric(19,4), DateCalc Date, "
    "SheetTime Numeric(19,4), TypeOfTime Char(5), EndSum Numeric(19,4)";

// "a, b" of the ids of a comma list; only numbers reach a statement.
std::string idsOf(const std::string& List) {
    // Parts that do not come out as a positive number are dropped: "12,0,7" gives "12, 7". The
    // result may be empty, and "in ()" is not valid SQL, so both callers test for that and leave
    // the division condition out.
    std::string out;
    for (const std::string& part : SplitText(List, ','))
        if (const int id = StrToIntSafe(Trim(part)); id > 0) out += (out.empty() ? "" : ", ") + std::to_string(id);
    return out;
}

// Null and unassigned values turn into an empty text and blanks at the ends are cut. Stored header
// texts pass through here both when the window loads and when a save rereads them, so padding or a
// null cannot look like a change.
std::string textOf(const db::Value& V) { return V.isNull() || V.isUnassigned() ? std::string() : Trim(V.asString()); }

// The reverse of the mapping in LoadDocument, which shows 1 as "дней", 2 as "часов" and another
// code as an empty text. The two must stay in step: if "часов" came back as something other than
// 2, an untouched row would differ from its snapshot and be rewritten.
int timeCode(const std::string& TypeOfTime) {
    const std::string t = Trim(TypeOfTime);
    return t == "дней" ? 1 : t == "часов" ? 2 : 0;
}

// Cuts the time of day and turns null or a "no date" value into the default TDateTime. The stored
// and the local date both go through here before rows are compared, so 05.03 at 14:20 and plain
// 05.03 count as the same day.
TDateTime calcDay(const db::Value& V) {
    const TDateTime d = V.isNull() || V.isUnassigned() ? TDateTime() : V.asDateTime();
    return noDate(d) ? TDateTime() : d.datePart();
}

db::Value calcDate(const db::Value& V) { return dateValue(calcDay(V)); }

// What a save compares of a stored row, and the row from them.
constexpr const char* kComparedColumns =
    "IdDoc, IdInOut, IdSheetColumn, IdEmpKartBySeason, SheetTypeTime, Summa, Percent, Percent1, EndSum, SheetTime, "
    "DateCalc";

// Fills the snapshot at loading and the row reread under the lock at saving, so both sides of the
// comparison get the same conversions. A field added here must also be in kComparedColumns and be
// set for the local row in SaveIODocument, otherwise the comparison there is no longer like with
// like. IdDoc is not carried; lockReadRow tests it on its own.
TIODocumentRow storedRow(const TSelectedRows& R, size_t I) {
    TIODocumentRow r;
    r.IdInOut = intOf(R.Field(I, "IdInOut"));
    r.IdSheetColumn = intOf(R.Field(I, "IdSheetColumn"));
    r.IdEmpKartBySeason = intOf(R.Field(I, "IdEmpKartBySeason"));
    r.SheetTypeTime = intOf(R.Field(I, "SheetTypeTime"));
    r.Summa = moneyOf(R.Field(I, "Summa"));
    r.Percent = moneyOf(R.Field(I, "Percent"));
    r.Percent1 = moneyOf(R.Field(I, "Percent1"));
    r.EndSum = moneyOf(R.Field(I, "EndSum"));
    r.SheetTime = moneyOf(R.Field(I, "SheetTime"));
    r.DateCalc = calcDay(R.Field(I, "DateCalc"));
    return r;
}

constexpr const char* kDocumentBusy = "Документ обрабатывается на другой рабочей станции. Повторите попытку позже";
constexpr const char* kDocumentChanged = "Документ изменен на другой рабочей станции";

// What a save writes of a stored header, as the window reads it.
constexpr const char* kHeaderColumns = "IdSeason, NDoc, Prim, DateDoc, IdInOut, DivisionList";

// IdDoc and IsNew stay at their defaults, as they are not part of the stored state that is
// compared. The columns read here must match kHeaderColumns, which the save selects, and the
// fields listed in sameHeader.
TIODocumentHeader storedHeader(const TSelectedRows& R) {
    TIODocumentHeader h;
    h.IdSeason = intOf(R.First("IdSeason"));
    h.NDoc = textOf(R.First("NDoc"));
    h.Prim = textOf(R.First("Prim"));
    h.DateDoc = calcDay(R.First("DateDoc"));
    h.IdInOut = intOf(R.First("IdInOut"));
    h.DivisionList = textOf(R.First("DivisionList"));
    return h;
}

// Compares the six stored values the window can overwrite. Both arguments come from storedHeader,
// one from loading and one from the save's locked read; what the user has typed since takes no
// part, so the user's own edits are not taken for somebody else's.
bool sameHeader(const TIODocumentHeader& A, const TIODocumentHeader& B) {
    return std::tie(A.IdSeason, A.NDoc, A.Prim, A.DateDoc, A.IdInOut, A.DivisionList) ==
           std::tie(B.IdSeason, B.NDoc, B.Prim, B.DateDoc, B.IdInOut, B.DivisionList);
}

// The stored row Id of the document, locked in the save's transaction: it
// must still be as the window read it, else what another workstation wrote
// to it since would be lost. Whether it is still stored at all.
bool lockReadRow(TqxSqlConnection& Conn, int IdDoc, int Id, const TIODocumentRow& Read, bool MayBeGone) {
    // The callers go on to write the row when this returns true, so the row has to be held and
    // checked before that. With MayBeGone a missing row is accepted and the result is false, which
    // tells the deleting loop that there is nothing left to do; without it a missing row is
    // refused like a changed one.
    const TSelectedRows r = RequireLockedState(
        Conn, {.Table = "sl_PersonalAccount",
               .KeyColumn = "Id",
               .Key = db::Value(Id),
               .Columns = kComparedColumns,
               .Allows = [&](const TSelectedRows& R) {
                   // A row that now belongs to another document counts as changed even if its sums
                   // are equal, hence the separate test of IdDoc beside the comparison of the
                   // snapshot.
                   if (R.Empty()) return MayBeGone;
                   return intOf(R.First("IdDoc")) == IdDoc && storedRow(R, 0) == Read;
               },
               .Refusal = kDocumentChanged,
               .Busy = kDocumentBusy});
    return !r.Empty();
}

} // namespace

// Sorts rows by where their ids occur. If Read holds 10, 11 and 12 and the local table holds 10
// untouched, 11 with a new sum and a new 25, then 12 is deleted, 10 skipped, 11 locked and updated
// and 25 inserted. The local table is only read, so the call can be repeated after an error. It
// returns false with the reason in Error, or with Error untouched when there is no MainShop.
bool SaveIODocument(const TIODocumentHeader& H, const TIODocumentHeader& HeaderRead, const TIODocumentRowsRead& Read,
                    db::LocalDatabase& Local, const std::string& LocalTable, int IdReestr, std::string& Error) {
    if (!MainShop) return false;
    TShop& shop = *MainShop;
    const std::string database = shop.DatabaseName();
    try {
        // The sign, group and sheet column belong to the kind and are taken from sl_InOutList, not
        // from the window. The sheet column is copied into each row further down. A kind that is
        // not found leaves an empty sign and zeros.
        const TSelectedRows kind = SelectRows(database,
                                              "select Type_IO, IdInOutGroup, IdSheetColumn from sl_InOutList where Id = "
                                              ":Id",
                                              {{"Id", db::Value(H.IdInOut)}});
        const std::string type = kind.Empty() ? std::string() : textOf(kind.Field(0, "Type_IO"));
        const int group = kind.Empty() ? 0 : intOf(kind.Field(0, "IdInOutGroup"));
        const int column = kind.Empty() ? 0 : intOf(kind.Field(0, "IdSheetColumn"));
        // The commit is the last step inside the try, so an exception from a check, a lock or a
        // statement skips it, and header and rows are stored together or not at all. A new check
        // belongs between this line and the commit.
        OwnGlobalTransaction tx(shop.Connection());
        // The document and its rows go into a period not closed meanwhile,
        // and leave one that is not either.
        RequireSeasonNotClosed(shop.Connection(), H.IdSeason, "Период <%NAME%> закрыт . Изменение данных запрещено");
        if (!H.IsNew) {
            // The window was opened on an open document; another workstation
            // may have closed or deleted it since, or saved its header. Locked,
            // the header holds off the closing and another save until this
            // one is in.
            const TSelectedRows doc = RequireLockedState(shop.Connection(),
                                                         {.Table = "sl_IODocument",
                                                          .KeyColumn = "Id",
                                                          .Key = db::Value(H.IdDoc),
                                                          .Columns = std::string("Status, ") + kHeaderColumns,
                                                          .Allows = {},
                                                          .Refusal = "Документ удален с другой рабочей станции",
                                                          .Busy = kDocumentBusy});
            // Status is tested before the comparison of headers, so the user of a document closed
            // elsewhere is told that it is closed and not merely that it has changed. Zero is the
            // open state, the one a new document is inserted with.
            if (intOf(doc.First("Status")) != 0) throw TStateRefused("Документ закрыт");
            // Written over, what the other workstation wrote to it since would
            // be lost.
            if (!sameHeader(storedHeader(doc), HeaderRead)) throw TStateRefused(kDocumentChanged);
            // Moving a document between periods needs both of them open. For a move from period 41
            // to 42, the check above covers 42 and this one covers 41; when the period stays the
            // same, the first check is enough.
            if (const int was = intOf(doc.First("IdSeason")); was != H.IdSeason)
                RequireSeasonNotClosed(shop.Connection(), was, "Период <%NAME%> закрыт . Изменение данных запрещено");
        }
        // One parameter list serves both the insert and the update, so the two statements must use
        // the same names. A missing document date is written as null, and a present one without
        // its time of day.
        const TSqlParamValues header{{"Id", db::Value(H.IdDoc)},
                                     {"IdSeason", db::Value(H.IdSeason)},
                                     {"NDoc", db::Value(H.NDoc)},
                                     {"Prim", db::Value(H.Prim)},
                                     {"DateDoc", noDate(H.DateDoc) ? db::Value::null() : db::Value(H.DateDoc.datePart())},
                                     {"Type_IO", db::Value(type)},
                                     {"IdInOut", db::Value(H.IdInOut)},
                                     {"IdInOutGroup", db::Value(group)},
                                     {"DivisionList", db::Value(H.DivisionList)}};
        // The id of a new document was already taken when the window loaded, so the rows below can
        // refer to it and the insert needs no id back from the server.
        if (H.IsNew)
            ExecStatement(database,
                          "insert into sl_IODocument (Id, IdSeason, NDoc, Prim, DateDoc, Type_IO, IdInOut, IdInOutGroup, "
                          "DivisionList, Status, IdOwner, IdInOwner) values (:Id, :IdSeason, :NDoc, :Prim, :DateDoc, "
                          ":Type_IO, :IdInOut, :IdInOutGroup, :DivisionList, 0, 0, 0)",
                          header);
        else
            ExecStatement(database,
                          "update sl_IODocument set IdSeason = :IdSeason, NDoc = :NDoc, Prim = :Prim, DateDoc = "
                          ":DateDoc, Type_IO = :Type_IO, IdInOut = :IdInOut, IdInOutGroup = :IdInOutGroup, "
                          "DivisionList = :DivisionList where Id = :Id",
                          header);
        if (shop.User) shop.User->WriteDocAction(IdReestr, H.IdDoc, H.IsNew ? 2 : 1, "sl_IODocument", "", 0);

        // Setting Status to 0 is what asks for the account to be calculated again. The condition
        // "Status <> 0" makes repeated calls cheap: with three changed rows of one account, the
        // first call updates it and the other two match nothing.
        const auto mark = [&database](int Account) {
            ExecStatement(database, "update sl_EmpKartBySeason set Status = 0 where Id = :IdEmpKartBySeason and Status <> 0",
                          {{"IdEmpKartBySeason", db::Value(Account)}});
        };
        // The ids have to be collected in a pass of their own, since the deleting loop asks for
        // each row once read whether it is still in the window. The same query is then rewound
        // with first() for the writing pass.
        std::map<int, bool> localIds;
        TcsBDEQuery rows;
        rows.SetDatabase(&Local);
        rows.SetSqlText("select * from \"" + LocalTable + "\" order by Id");
        rows.open();
        for (rows.first(); !rows.eof(); rows.next()) localIds[int(rows.fieldByName("ID").asInteger())] = true;
        // Rows deleted in the window go, their accounts to be calculated
        // again; only those it read: a row another workstation added stays.
        for (const auto& [id, read] : Read) {
            // The order of the two tests matters: a row still in the window is passed over before
            // it gets locked, and is dealt with in the next loop. A row already deleted elsewhere
            // yields false and is skipped too, while one that was changed elsewhere is refused, so
            // that the change is not deleted unseen.
            if (localIds.count(id) || !lockReadRow(shop.Connection(), H.IdDoc, id, read, true)) continue;
            mark(read.IdEmpKartBySeason);
            // The two detail tables refer to the row through IdPersonalAccount, so their records
            // go first and no step leaves them pointing at a row that is gone. Another table that
            // refers to these rows would have to be added ahead of the last statement.
            for (const char* sql : {"delete from sl_PASheetByDays where IdPersonalAccount = :Id",
                                    "delete from sl_PABuhSchets where IdPersonalAccount = :Id",
                                    "delete from sl_PersonalAccount where Id = :Id"})
                ExecStatement(database, sql, {{"Id", db::Value(id)}});
        }
        for (rows.first(); !rows.eof(); rows.next()) {
            const int id = int(rows.fieldByName("ID").asInteger());
            // Reads the number in its scaled form with four decimals, without a detour through
            // floating point. A rounding difference here would make an untouched row unequal to
            // its snapshot. Null counts as zero.
            const auto money = [&rows](const char* F) {
                const db::Field& f = rows.fieldByName(F);
                return f.isNull() ? Currency() : Currency::fromRaw(f.value().asScaled4());
            };
            // The kind and the sheet column come from the header, not from the local row. If the
            // user changes the document's kind from 5 to 8, each row read earlier therefore
            // differs from its snapshot, and gets locked, updated and its account marked, even
            // though no sum was touched.
            TIODocumentRow now;
            now.IdInOut = H.IdInOut;
            now.IdSheetColumn = column;
            now.IdEmpKartBySeason = int(rows.fieldByName("IDEMPKARTBYSEASON").asInteger());
            now.SheetTypeTime = timeCode(rows.fieldByName("TYPEOFTIME").isNull() ? std::string()
                                                                                  : rows.fieldByName("TYPEOFTIME").asString());
            now.Summa = money("SUMMA");
            now.Percent = money("PERCENT");
            now.Percent1 = money("PERCENT1");
            now.EndSum = money("ENDSUM");
            now.SheetTime = money("SHEETTIME");
            now.DateCalc = calcDay(rows.fieldByName("DATECALC").value());
            // Presence in the snapshot tells an update from an insert. Ids of rows added in the
            // window come from the server's generator and are missing from the snapshot, so they
            // take the insert branch.
            const auto read = Read.find(id);
            const bool stored = read != Read.end();
            if (stored) {
                // Left as read: what another workstation wrote to it since
                // stands.
                if (read->second == now) continue;
                // Here a missing row is not acceptable: the user edited it, and an update of a row
                // that is gone would affect nothing and lose the entry without a word. The result
                // is not looked at because a refusal has to end the save.
                lockReadRow(shop.Connection(), H.IdDoc, id, read->second, false);
            }
            const TSqlParamValues row{{"Id", db::Value(id)},
                                      {"IdDoc", db::Value(H.IdDoc)},
                                      {"IdInOut", db::Value(now.IdInOut)},
                                      {"Summa", db::Value(now.Summa)},
                                      {"Percent", db::Value(now.Percent)},
                                      {"Percent1", db::Value(now.Percent1)},
                                      {"DateCalc", dateValue(now.DateCalc)},
                                      {"EndSum", db::Value(now.EndSum)},
                                      {"SheetTime", db::Value(now.SheetTime)},
                                      {"IdEmpKartBySeason", db::Value(now.IdEmpKartBySeason)},
                                      {"SheetTypeTime", db::Value(now.SheetTypeTime)},
                                      {"IdSheetColumn", db::Value(now.IdSheetColumn)}};
            if (stored)
                ExecStatement(database,
                              "update sl_PersonalAccount set IdInOut = :IdInOut, Summa = :Summa, Percent = :Percent, "
                              "Percent1 = :Percent1, DateCalc = :DateCalc, EndSum = :EndSum, SheetTime = :SheetTime, "
                              "IdEmpKartBySeason = :IdEmpKartBySeason, SheetTypeTime = :SheetTypeTime, IdSheetColumn "
                              "= :IdSheetColumn where Id = :Id and IdDoc = :IdDoc",
                              row);
            else
                ExecStatement(database,
                              "insert into sl_PersonalAccount (Id, IdDoc, IdSeason, IdInOut, Summa, Percent, Percent1, "
                              "DateCalc, EndSum, SheetTime, IdEmpKartBySeason, SheetTypeTime, IdSheetColumn, "
                              "IdConstInOut, IdRecordSource, IdBuhSchet, IdBuhAnalit, Status, IdOwner, IdInOwner) "
                              "values (:Id, :IdDoc, 0, :IdInOut, :Summa, :Percent, :Percent1, :DateCalc, :EndSum, "
                              ":SheetTime, :IdEmpKartBySeason, :SheetTypeTime, :IdSheetColumn, 0, 0, 0, 0, 0, 0, 0)",
                              row);
            mark(now.IdEmpKartBySeason);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        // The message is handed to the window to show. Nothing in the local table or the snapshots
        // has been altered by then, so the window can stay open and try again.
        Error = e.what();
        return false;
    }
}

// Builds controls and wires events, and reads no data: ShowIODocumentWindow sets the mode and the
// ids after construction, so the loading waits for FormShow. Some handlers refer to controls made
// further down, which works because they run later.
TfrmIODocument::TfrmIODocument(Component* owner) : Form(owner) {
    setName("frmIODocument");
    setCaption("Документ на начисление/удержание");
    setBounds(0, 0, 820, 560);
    dsDocumentIO.setDataSet(&qDocumentIO);

    auto* header = add<Panel>("pnlHeader");
    header->setAlign(Align::Top);
    header->setHeight(150);
    header->setCaption("");
    auto label = [header](const char* Name, const char* Caption, int Left, int Top) {
        auto* l = header->add<Label>(Name);
        l->setCaption(Caption);
        l->setBounds(Left, Top, 120, 20);
        return l;
    };
    label("Label1", "Номер документа", 8, 8);
    edtNDoc = header->add<Edit>("edtNDoc");
    edtNDoc->setBounds(130, 6, 120, 22);
    label("Label2", "Дата документа", 270, 8);
    dtpDateDoc = header->add<TEditDate>("dtpDateDoc");
    dtpDateDoc->setBounds(390, 6, 100, 22);
    lblType_IO = label("Label3", "Вид Н/У", 8, 38);
    cmbType_IO = header->add<TqxCombobox>("cmbType_IO");
    cmbType_IO->setStyle(ComboBox::Style::DropDownList);
    cmbType_IO->setItems({"Начисление", "Удержание"});
    cmbType_IO->Loaded();
    cmbType_IO->setBounds(130, 36, 150, 24);
    cmbType_IO->OnChange = [this](Component*) { cmbType_IOChange(); };
    lblIO = label("lblIO", "Начисление", 8, 68);
    pnlIO = header->add<TcsPanelCode>("pnlIO");
    pnlIO->setBounds(130, 66, 400, pnlIO->height());
    pnlIO->TableName = "sl_InOutList";
    pnlIO->SetFieldId("Id");
    pnlIO->SetFieldCode("CODE");
    pnlIO->SetFieldName("NAME");
    pnlIO->DefaultOrder = "Name";
    pnlIO->SetCodeLength(10);
    pnlIO->SetCaption("Список начислений");
    pnlIO->AfterUserSetCode = [this](Component*) { RefreshForm(); };
    label("Label4", "Список подраздений", 8, 94);
    pnlDivision = header->add<TcsPanelFewCode>("pnlDivision");
    pnlDivision->setBounds(130, 92, 400, 22);
    pnlDivision->TableName = "sl_DivisionList";
    pnlDivision->SetFieldId("Id");
    pnlDivision->SetFieldCode("CODE");
    pnlDivision->SetFieldName("NAME");
    pnlDivision->setCaption("Список подразделений");
    label("Label5", "Примечание", 8, 118);
    edtPrim = header->add<Edit>("edtPrim");
    edtPrim->setBounds(130, 116, 400, 22);

    nav = add<TShopNavigator>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) | NavBit(nbRefresh1) |
                           NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&dsDocumentIO);
    // The rows change through the row card and the packet commands only.
    nav->DontLookCanModify = true;
    // navBtnDelete asks its own question, so the navigator's would be a second one for the same
    // row.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](Component*) { EditRow(true); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnEdit = [this](Component*) { EditRow(false); };
    nav->OnBtnRefresh = [this](Component*) { RefreshDataSetAtBookmark(qDocumentIO); };
    nav->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grd, ""); };
    nav->OnBtnPreview = [this](Component*) { navBtnPreview(); };
    // BtnCancel is not made yet at this point; the handler looks it up at the click. Going through
    // the button gives both ways out the same close question.
    nav->OnBtnExit = [this](Component*) { BtnCancel->click(); };
    btnInsert = nav->Buttons(nbInsert1);
    btnDelete = nav->Buttons(nbDelete1);
    btnEdit = nav->Buttons(nbEdit1);
    btnRefresh = nav->Buttons(nbRefresh1);
    btnPrint = nav->Buttons(nbPrint1);
    btnPreview = nav->Buttons(nbPreview1);
    btnExit = nav->Buttons(nbExit1);

    auto* bottom = add<Panel>("pnlButtons");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(36);
    bottom->setCaption("");
    // The current row's card: division, post and rates, read-only.
    auto* info = add<Panel>("pnlInfo");
    info->setAlign(Align::Bottom);
    info->setHeight(30);
    info->setCaption("");
    int left = 8;
    for (auto [box, name, caption, width] :
         {std::tuple{&edtDivisionName, "edtDivisionName", "Подразделение", 150},
          std::tuple{&edtPostName, "edtPostName", "Должность", 130}, std::tuple{&edtRate, "edtRate", "Оклад", 80},
          std::tuple{&edtTariff, "edtTariff", "Тарифная ставка", 80}}) {
        // Skipping three characters drops the "edt" prefix, so "edtRate" gives the label
        // "lblRate". A name added to this list must begin with a prefix of that length.
        auto* l = info->add<Label>(std::string("lbl") + (name + 3));
        l->setCaption(caption);
        // Each caption as wide as its text: the row fits the window.
        const int labelWidth = measureText(l->font(), caption).width + 6;
        l->setBounds(left, 6, labelWidth, 20);
        *box = info->add<Edit>(name);
        (*box)->setBounds(left + labelWidth + 4, 4, width, 22);
        (*box)->setReadOnly(true);
        (*box)->setTabStop(false);
        // The 14 is the gap of 4 between caption and box plus 10 before the next pair. With a
        // caption 60 wide and a box of 80 starting from 8, the box runs from 72 to 152 and the
        // next caption starts at 162.
        left += labelWidth + width + 14;
    }
    // The card below the grid follows the current row through one handler for the four events.
    // afterOpen is needed as well as scrolling: the rows are reopened after each edit, and an
    // empty table must clear the card.
    for (db::DataSet::Event* e : {&qDocumentIO.afterScroll, &qDocumentIO.afterPost, &qDocumentIO.afterCancel,
                         &qDocumentIO.afterOpen})
        *e = [this](db::DataSet&) { ShowRowCard(); };
    BtnOk = bottom->add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(560, 6, 110, 26);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel = bottom->add<Button>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setBounds(680, 6, 110, 26);
    BtnCancel->OnClick = [this](Component*) { close(); };

    grd = AddListGrid(*this, dsDocumentIO);
    pnlInsert = bottom->add<Panel>("pnlInsert");
    pnlInsert->setBounds(8, 6, 190, 26);
    pnlInsert->setCaption("");
    InsertRecord = make<TqxInsertRecord>("csInsertRecord");
    InsertRecord->Grid = grd;
    // Marks are kept by this field's value, not by row position, so they can be matched to rows
    // after the table is reopened. The packet commands get them back as texts and turn them into
    // numbers.
    InsertRecord->SetFieldId("ID");
    InsertRecord->InsertPanel = pnlInsert;
    // The marked rows show their mark.
    grd->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const db::Value&, int& Index) {
        Index = InsertRecord->GetMarkIconIndex(Row);
    };
    // The order decides who gets a key. The packet shortcuts are tested first, then InsertRecord
    // may take the key, which it shows by setting it to 0, and plain Insert and Enter open the row
    // card only if it is still there. A read-only window leaves before all of this.
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (IsReadOnly) return;
        const ShiftState keys = shift::keys(Shift);
        if (Key == vk::Return && keys == shift::Shift) {
            Key = 0;
            itemPacketInputClick();
            return;
        }
        if (Key == vk::Insert && keys == shift::Ctrl) {
            Key = 0;
            itemPacketInsertClick();
            return;
        }
        if (Key == vk::Delete && keys == shift::Ctrl) {
            Key = 0;
            itemPacketDeleteClick();
            return;
        }
        InsertRecord->GridKeyDown(Key, Shift);
        if (Key == 0) return;
        if (Key == vk::Insert && keys == shift::None) {
            Key = 0;
            EditRow(true);
        } else if (Key == vk::Return && keys == shift::None) {
            Key = 0;
            EditRow(false);
        }
    };

    ppp = make<TSprPopup>("ppp");
    itemPacketInsert = ppp->add("Пакетное добавление данных", textToShortCut("Ctrl+Ins"),
                                [this](Component*) { itemPacketInsertClick(); });
    itemPacketInsert->setName("itemPacketInsert");
    itemPacketInput = ppp->add("Пакетное изменение данных", textToShortCut("Shift+Enter"),
                               [this](Component*) { itemPacketInputClick(); });
    itemPacketInput->setName("itemPacketInput");
    itemPacketDelete = ppp->add("Пакетное удаление данных", textToShortCut("Ctrl+Del"),
                                [this](Component*) { itemPacketDeleteClick(); });
    itemPacketDelete->setName("itemPacketDelete");
    ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); })->setName("N3");
    // The navigator's commands with their keys (F4 edits, Del deletes, F9 prints the document).
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);

    OnShow = [this](Component*) { FormShow(); };
    // After OK the document is already saved and saved_ lets the window close without a question,
    // as do a read-only window and one whose OK button is hidden or disabled. The answers are
    // numbered in the order of the buttons: 1 saves, 2 leaves without saving, and another result
    // keeps the window open.
    OnCloseQuery = [this](Component*, bool& CanClose) {
        if (saved_ || IsReadOnly || !BtnOk->visible() || !BtnOk->enabled()) return;
        const int answer = AnyDialog("Сохранение документа", "Сохранить изменения в документе ?",
                                     "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)");
        if (answer == 1) {
            // A header that fails the check or a refused save leaves CanClose false, so the window
            // stays with the rows still in it. The Ok result is set after success, since the
            // opener takes it as the sign that the document is stored.
            CanClose = CheckHeader() && SaveDocument();
            if (CanClose) setModalResult(mr::Ok);
        } else if (answer == 2) {
            setModalResult(mr::Cancel);
        } else {
            CanClose = false;
        }
    };
    // The query is closed before its table is dropped, as the table must not be in use then. The
    // tests before the drop cover a window whose FormShow stopped early, without a local database
    // or before the table was created.
    OnClose = [this](Component*, CloseAction& Action) {
        if (TqxDBGrid::UseGridSetting()) grd->SaveLayoutOfUser();
        qDocumentIO.close();
        if (local_ && !LocalTableName.empty() && local_->tableExists(LocalTableName)) local_->dropTable(LocalTableName);
        // The opener reads the new id and then frees the window.
        Action = CloseAction::Hide;
    };
}

TfrmIODocument::~TfrmIODocument() = default;

// The steps depend on each other: LoadDocument inserts into the local table, so that is created
// first; the column captions need the kind LoadDocument selects; the user's layout applies to
// columns that exist; and the query is opened last, with the rows already in place.
void TfrmIODocument::FormShow() {
    local_ = FindLocalDatabase("DBTEMP");
    if (!local_) {
        ShowError("Нет рабочей папки локальных таблиц");
        return;
    }
    LocalTableName = NewLocalWorkTableName(*local_, "sliod_", MainShop && MainShop->User ? MainShop->User->UserId : 0);
    local_->execSql("CREATE TABLE \"" + LocalTableName + "\" (" + kRowFields + ")");
    qDocumentIO.SetDatabase(local_);
    qDocumentIO.SetSqlText("select * from \"" + LocalTableName + "\" order by FIO");
    LoadDocument();
    MakeColumns();
    // The rows in the columns the user set, where the users keep them.
    if (TqxDBGrid::UseGridSetting()) grd->LoadLayoutOfUser();
    qDocumentIO.open();
    // A new document of a group starts with the group's first kind.
    if (pnlIO->IdValue() <= 0 && IdInOutGroup > 0) {
        // This runs after LoadDocument, so a kind stored with the document is kept and just an
        // empty choice is filled. The first kind is the first by name. RefreshForm at the end then
        // gives the columns this kind's captions and unlocks the row buttons.
        const db::Value first = SelectOneValue(MainConnectionName,
                                               "select first 1 Id from sl_InOutList where Status >= 0 and IdInOutGroup = "
                                               ":G order by Name",
                                               {{"G", db::Value(IdInOutGroup)}});
        if (!first.isNull()) pnlIO->SetIdValue(intOf(first));
    }
    if (Mode != TIODocumentMode::New) setActiveControl(grd);
    // The commands test IsReadOnly themselves as well, so hiding the buttons and menu items is for
    // the user's eye and not the sole barrier. Printing, preview and refresh stay available.
    if (IsReadOnly) {
        for (Control* c : std::initializer_list<Control*>{edtNDoc, dtpDateDoc, cmbType_IO, pnlIO, pnlDivision, edtPrim})
            c->setEnabled(false);
        for (MenuItem* i : {itemPacketInsert, itemPacketInput, itemPacketDelete}) {
            i->setVisible(false);
            i->setEnabled(false);
        }
        for (ToolButton* b : {btnInsert, btnDelete, btnEdit}) b->setVisible(false);
        BtnOk->setVisible(false);
        BtnCancel->setCaption("Выход");
    }
    RefreshForm();
}

// Fills the controls, the snapshots and the local table from the server. A new document takes its
// id first, so the query below finds nothing for it, the fields start empty, and the method leaves
// before reading rows. Otherwise the row query gives both the snapshot and the local copy.
void TfrmIODocument::LoadDocument() {
    if (Mode == TIODocumentMode::New && MainShop && MainShop->GenId) IdDoc = MainShop->GenId->NextId("sl_iodocument");
    // Whatever TablePrefix holds, the table names below can get no other text than "Arc" or
    // nothing.
    const std::string prefix = TablePrefix == "Arc" ? "Arc" : "";
    const TSelectedRows doc = SelectRows(MainConnectionName, "select * from sl_" + prefix + "IODocument where Id = :Id",
                                         {{"Id", db::Value(IdDoc)}});
    // A period given by the opener wins; the document's own is used when the opener passed 0. This
    // must come before the period's dates and divisions are read.
    if (!doc.Empty() && IdSeason == 0) IdSeason = intOf(doc.Field(0, "IdSeason"));
    // Taken from the stored record and not from the controls, because SaveIODocument compares it
    // with the record as it is at saving. It must not be refreshed while the window is open, or
    // changes made elsewhere would go unnoticed.
    HeaderRead = doc.Empty() ? TIODocumentHeader() : storedHeader(doc);
    const TSelectedRows season = SelectRows(MainConnectionName, "select * from sl_SeasonList where Id = :IdSeason",
                                            {{"IdSeason", db::Value(IdSeason)}});
    if (!season.Empty()) {
        DateBeginSeason = dateOf(season.Field(0, "DateBegin"));
        DateEndSeason = dateOf(season.Field(0, "DateEnd"));
    }
    // Only the period's divisions can be chosen.
    const std::string seasonDivisions = season.Empty() ? std::string() : idsOf(textOf(season.Field(0, "DivisionList")));
    // A period with the list "3,8" gives "Status >= 0 and Id in (3, 8)". A period without usable
    // ids leaves the choice open to the divisions that pass the status test.
    pnlDivision->SetFilterText(seasonDivisions.empty() ? std::string("Status >= 0")
                                                       : "Status >= 0 and Id in (" + seasonDivisions + ")");
    edtNDoc->setText(doc.Empty() ? std::string() : textOf(doc.Field(0, "NDoc")));
    edtPrim->setText(doc.Empty() ? std::string() : textOf(doc.Field(0, "Prim")));
    DivisionList = doc.Empty() ? std::string() : textOf(doc.Field(0, "DivisionList"));
    pnlDivision->SetIdList(DivisionList);
    dtpDateDoc->SetDate(Mode == TIODocumentMode::New || doc.Empty() ? Variant(TDateTime::now().datePart())
                                                                    : Variant(dateOf(doc.Field(0, "DateDoc"))));
    // Without a group the user picks the sign first and that narrows the kinds; with a group the
    // sign box is hidden and the group is the filter. Both branches set the filter before the
    // document's kind is selected below, so the choice is made within the right list.
    if (IdInOutGroup < 1) {
        if (!doc.Empty()) cmbType_IO->setItemIndex(textOf(doc.Field(0, "Type_IO")) == "-" ? 1 : 0);
        cmbType_IOChange();
    } else {
        cmbType_IO->setVisible(false);
        lblType_IO->setVisible(false);
        lblIO->setCaption("Н/У");
        pnlIO->SetFilterText("Status >= 0 and IdInOutGroup = " + std::to_string(IdInOutGroup));
        pnlIO->PrepareQueries();
    }
    pnlIO->SetIdValue(doc.Empty() ? 0 : intOf(doc.Field(0, "IdInOut")));
    if (Mode == TIODocumentMode::New) return;
    const std::string pa = "sl_" + prefix + "PersonalAccount", pc = "sl_" + prefix + "EmpKartBySeason";
    // The outer joins keep a row whose period card or employee card is not found. Such a row shows
    // up with card id 0, and EditRow and navBtnDelete then leave it alone. Just the account and
    // period card tables take the archive prefix; the employee, division and post tables are
    // shared.
    const TSelectedRows rows = SelectRows(
        MainConnectionName,
        "select " + pa + ".*, " + pc + ".IdEmployeeKart, " + pc + ".SummaRate as PC_SummaRate, " + pc +
            ".TariffRate as PC_TariffRate, sl_EmployeeKart.IdEmployee, sl_EmployeeKart.TNum, "
            "sl_EmployeeKart.IdDivision, sl_EmployeeKart.IdPost, sl_EmployeeList.FIO, (select Name from sl_DivisionList "
            "where sl_DivisionList.Id = sl_EmployeeKart.IdDivision) as Division_Name, (select Name from sl_PostList "
            "where sl_PostList.Id = sl_EmployeeKart.IdPost) as Post_Name from " +
            pa + " left outer join " + pc + " on " + pc + ".Id = " + pa +
            ".IdEmpKartBySeason left outer join sl_EmployeeKart on sl_EmployeeKart.Id = " + pc +
            ".IdEmployeeKart left outer join sl_EmployeeList on sl_EmployeeList.Id = sl_EmployeeKart.IdEmployee where " +
            pa + ".IdDoc = :IdDoc",
        {{"IdDoc", db::Value(IdDoc)}});
    RowsRead.clear();
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        // The snapshot and the local copy must hold the same ids when loading ends. A row recorded
        // here but not inserted below would look at saving as if the user had deleted it.
        RowsRead[intOf(rows.Field(i, "Id"))] = storedRow(rows, i);
        db::Params p;
        for (const char* f : {"Id", "IdEmployee", "IdEmployeeKart", "IdEmpKartBySeason", "IdDivision", "IdPost"})
            p.set(f, db::Value(intOf(rows.Field(i, f))));
        p.set("TNum", db::Value(textOf(rows.Field(i, "TNum"))));
        p.set("FIO", db::Value(textOf(rows.Field(i, "FIO"))));
        p.set("NDivision", db::Value(textOf(rows.Field(i, "Division_Name"))));
        p.set("NPost", db::Value(textOf(rows.Field(i, "Post_Name"))));
        p.set("SummaRate", db::Value(moneyOf(rows.Field(i, "PC_SummaRate"))));
        p.set("TariffRate", db::Value(moneyOf(rows.Field(i, "PC_TariffRate"))));
        for (const char* f : {"Summa", "Percent", "Percent1", "SheetTime", "EndSum"})
            p.set(f, db::Value(moneyOf(rows.Field(i, f))));
        p.set("DateCalc", calcDate(rows.Field(i, "DateCalc")));
        const int code = intOf(rows.Field(i, "SheetTypeTime"));
        p.set("TypeOfTime", db::Value(std::string(code == 2 ? "часов" : code == 1 ? "дней" : "")));
        local_->execSql("INSERT INTO \"" + LocalTableName +
                            "\" (Id, IdEmployee, IdEmployeeKart, IdEmpKartBySeason, TNum, FIO, IdDivision, IdPost, "
                            "NDivision, NPost, SummaRate, TariffRate, Summa, Percent, Percent1, DateCalc, SheetTime, "
                            "TypeOfTime, EndSum) VALUES (:Id, :IdEmployee, :IdEmployeeKart, :IdEmpKartBySeason, :TNum, "
                            ":FIO, :IdDivision, :IdPost, :NDivision, :NPost, :SummaRate, :TariffRate, :Summa, :Percent, "
                            ":Percent1, :DateCalc, :SheetTime, :TypeOfTime, :EndSum)",
                        p);
    }
}

// With a closed or empty query the four boxes are cleared, so the card does not go on showing a
// row that is gone. The rates show at least two decimals and up to four: 1250.5 appears with two,
// 12.3456 with four.
void TfrmIODocument::ShowRowCard() {
    const bool row = qDocumentIO.active() && !qDocumentIO.isEmpty();
    auto text = [&](const char* Field) { return row ? Trim(qDocumentIO.fieldByName(Field).asString()) : std::string(); };
    auto rate = [&](const char* Field) {
        return row ? db::formatScaled4("0.00##", Currency::fromRaw(qDocumentIO.fieldByName(Field).asCurrency()).raw())
                   : std::string();
    };
    edtDivisionName->setText(text("NDIVISION"));
    edtPostName->setText(text("NPOST"));
    edtRate->setText(rate("SUMMARATE"));
    edtTariff->setText(rate("TARIFFRATE"));
}

// The kind names its entered sum and percent: those are the columns' captions.
void TfrmIODocument::TitleColumns() {
    db::DataSet* chosen = pnlIO->IdValue() > 0 ? pnlIO->GetSelectedRecord() : nullptr;
    // Falls back to the general caption when no kind is chosen, the field is missing or its text
    // is blank. Switching from a kind with its own wording to one without it thus restores "Сумма"
    // and "Процент".
    auto note = [chosen](const char* Field, const char* Default) {
        const db::Field* f = chosen ? chosen->findField(Field) : nullptr;
        const std::string t = f ? Trim(f->asString()) : std::string();
        return t.empty() ? std::string(Default) : t;
    };
    // Columns are found by field name and not by position, so the captions land correctly in
    // whatever order the columns stand.
    for (int i = 0; i < grd->ColumnCount(); ++i) {
        GridColumn* c = grd->Columns(i);
        if (c->fieldName() == "SUMMA") c->setTitle(note("INPUTSUMMANOTE", "Сумма"));
        else if (c->fieldName() == "PERCENT") c->setTitle(note("INPUTPERCENTNOTE", "Процент"));
    }
}

// Starts from an empty grid, so a repeated call does not double the columns. The columns flagged
// Sum get a total in the footer, shown with two decimals although the values keep four.
// TitleColumns runs last and replaces the two default captions by the chosen kind's.
void TfrmIODocument::MakeColumns() {
    grd->ClearColumns();
    grd->setShowFooter(true);
    struct Col {
        const char* Field;
        int Width;
        const char* Caption;
        bool Sum;
    };
    for (const Col& c : {Col{"ID", 16, " ", false}, Col{"TNUM", 80, "Табельный номер", false},
                         Col{"FIO", 200, "ФИО", false},
                         Col{"SUMMA", 70, "Сумма", true}, Col{"PERCENT", 70, "Процент", false},
                         Col{"SHEETTIME", 70, "Время по табелю", false}, Col{"TYPEOFTIME", 70, "Вид времени", false},
                         Col{"ENDSUM", 70, "Начислено/ Удержано", true}}) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.Field);
        col->setTitle(c.Caption);
        col->setWidth(c.Width);
        col->setTitleAlignment(Alignment::Center);
        if (c.Sum) {
            col->setFooterKind(FooterKind::Sum);
            col->setFooterFormat(",0.00");
        }
    }
    TitleColumns();
}

// With no sign chosen the filter asks for a blank Type_IO, which keeps both accruals and
// deductions out of the list until the user decides. The comparison with the current filter avoids
// querying again when the same sign is picked twice.
void TfrmIODocument::cmbType_IOChange() {
    std::string filter = "Status >= 0 and Type_IO=' ' ";
    if (cmbType_IO->itemIndex() == 0) {
        lblIO->setCaption("Начисление");
        pnlIO->SetCaption("Список начислений");
        filter = "Type_IO='+' and Status >= 0";
    } else if (cmbType_IO->itemIndex() == 1) {
        lblIO->setCaption("Удержание");
        pnlIO->SetCaption("Список удержаний");
        filter = "Type_IO='-' and Status >= 0";
    }
    if (IdInOutGroup > 0) filter += " and IdInOutGroup = " + std::to_string(IdInOutGroup);
    if (filter != pnlIO->FilterText()) {
        pnlIO->SetFilterText(filter);
        pnlIO->PrepareQueries();
    }
}

// Rows cannot be added or edited before a kind is chosen, since the row card is set up from it;
// deletion stays possible. The locks mirror the test at the top of EditRow. The menu is updated
// last, when the buttons have their new state.
void TfrmIODocument::RefreshForm() {
    TitleColumns();
    const bool chosen = pnlIO->IdValue() > 0;
    nav->Buttons(nbInsert1)->SetLocked(!chosen);
    nav->Buttons(nbEdit1)->SetLocked(!chosen);
    ppp->CheckItems();
}

// Edits go to the local table by direct SQL, past the open query, so it has to be closed and
// opened to show them. Reopening loses the position, which is restored by id; with 0, as after a
// deletion, the cursor stays where opening puts it.
void TfrmIODocument::reopenRows(int Id) {
    qDocumentIO.close();
    qDocumentIO.open();
    if (Id > 0) qDocumentIO.locate("ID", db::Value(Id));
}

// Sets up the one row card that the window makes on first use and then keeps, so what depends on
// the document is set again on each call. With Employee false the employee box is hidden, for a
// packet change of rows that already have their employees.
void TfrmIODocument::prepareCard(bool Employee) {
    if (!RowCard) {
        RowCard = make<TfrmPersonalAccountKart>("frmPersonalAccountKart");
        RowCard->created();
    }
    TfrmPersonalAccountKart& k = *RowCard;
    // Offers employees who have a card in this document's period, narrowed to the document's
    // divisions if some are chosen. The text is compared with the current filter first, so opening
    // the card repeatedly under the same choice does not repeat the query.
    std::string filter = "sl_EmployeeKart.Id in (select sl_EmpKartBySeason.IdEmployeeKart from "
                         "sl_EmpKartBySeason where sl_EmpKartBySeason.IdSeason = " +
                         std::to_string(IdSeason) + ")";
    if (const std::string divisions = idsOf(pnlDivision->GetIdList()); !divisions.empty())
        filter += " and sl_EmployeeKart.IdDivision in (" + divisions + ")";
    if (k.pnlTNum->FilterText() != filter) {
        k.pnlTNum->SetFilterText(filter);
        k.pnlTNum->PrepareQueries();
    }
    k.pnlTNum->SetEnabled(Employee);
    k.pnlTNum->setVisible(Employee);
    k.EntryDataSet = nullptr;
    k.ValidityDate = DateBeginSeason;
    db::DataSet* chosen = pnlIO->GetSelectedRecord();
    const bool deduction = chosen && Trim(chosen->fieldByName("TYPE_IO").asString()) == "-";
    // The sign goes in first and its handler runs, because the card's list of kinds depends on it;
    // then the kind is selected, and last both are disabled. The kind belongs to the whole
    // document and is not to be changed for one row.
    k.cmbType_IO->setItemIndex(deduction ? 1 : 0);
    k.cmbType_IOChange();
    k.pnlIO->SetIdValue(pnlIO->IdValue());
    k.cmbType_IO->setEnabled(false);
    k.pnlIO->SetEnabled(false);
}

// Fills the card from the current row or with empty values, shows it, and writes the result to the
// local table; the server is only read here. Cancelling leaves the table as it was. An edit needs
// a current row that has an employee card.
void TfrmIODocument::EditRow(bool Insert) {
    if (IsReadOnly || pnlIO->IdValue() <= 0 || !local_) return;
    const int current = qDocumentIO.active() && !qDocumentIO.isEmpty() ? int(qDocumentIO.fieldByName("ID").asInteger()) : 0;
    if (!Insert && (current <= 0 || qDocumentIO.fieldByName("IDEMPLOYEEKART").asInteger() <= 0)) return;
    prepareCard(true);
    TfrmPersonalAccountKart& k = *RowCard;
    k.pnlTNum->SetIdValue(Insert ? 0 : int(qDocumentIO.fieldByName("IDEMPLOYEEKART").asInteger()));
    const auto money = [this, Insert](const char* F) {
        if (Insert) return Currency();
        const db::Field& f = qDocumentIO.fieldByName(F);
        return f.isNull() ? Currency() : Currency::fromRaw(f.value().asScaled4());
    };
    k.edtSheetTime->SetExact(money("SHEETTIME"));
    k.edtSumma->SetExact(money("SUMMA"));
    k.edtPercent->SetExact(money("PERCENT"));
    k.edtPercent1->SetExact(money("PERCENT1"));
    const std::string type = Insert ? std::string() : Trim(qDocumentIO.fieldByName("TYPEOFTIME").asString());
    // The list positions are one less than the stored codes: "дней" is position 0 and code 1,
    // "часов" position 1 and code 2. A new row starts with days, while an existing row without a
    // unit shows no choice.
    k.cmbTypeOfSheet->setItemIndex(type == "дней" ? 0 : type == "часов" ? 1 : (Insert ? 0 : -1));
    k.edtDateCalc->SetDate(Insert || qDocumentIO.fieldByName("DATECALC").isNull()
                               ? Variant::null()
                               : Variant(qDocumentIO.fieldByName("DATECALC").asDateTime()));
    if (k.showModal() != mr::Ok) return;
    const int kart = k.pnlTNum->IdValue();
    int id = current;
    db::Params p;
    // Names, division, post and rates are looked up for a new row or when another employee was
    // picked. If the card id was 15 and still is, these parameters stay unset and the update below
    // leaves those columns as loaded.
    if (Insert || kart != int(qDocumentIO.fieldByName("IDEMPLOYEEKART").asInteger())) {
        const TSelectedRows pc = SelectRows(MainConnectionName,
                                            "select * from sl_EmpKartBySeason where sl_EmpKartBySeason.IdSeason = "
                                            ":IdSeason and sl_EmpKartBySeason.IdEmployeeKart = :Kart",
                                            {{"IdSeason", db::Value(IdSeason)}, {"Kart", db::Value(kart)}});
        const TSelectedRows card = SelectRows(MainConnectionName,
                                              "select k.IdEmployee, k.TNum, k.IdDivision, k.IdPost, e.FIO, (select Name "
                                              "from sl_DivisionList where Id = k.IdDivision) as NDivision, (select Name "
                                              "from sl_PostList where Id = k.IdPost) as NPost from sl_EmployeeKart k "
                                              "left outer join sl_EmployeeList e on e.Id = k.IdEmployee where k.Id = :K",
                                              {{"K", db::Value(kart)}});
        if (pc.Empty() || card.Empty()) return;
        // The id comes from the server's generator even though the row is still local, because
        // SaveIODocument inserts it under this same id. A number made up from the local table
        // could collide with a stored row.
        if (Insert && MainShop && MainShop->GenId) id = MainShop->GenId->NextId("sl_personalaccount");
        p.set("IdEmployeeKart", db::Value(kart));
        p.set("IdEmpKartBySeason", db::Value(intOf(pc.Field(0, "Id"))));
        p.set("SummaRate", db::Value(moneyOf(pc.Field(0, "SummaRate"))));
        p.set("TariffRate", db::Value(moneyOf(pc.Field(0, "TariffRate"))));
        for (const char* f : {"IdEmployee", "IdDivision", "IdPost"}) p.set(f, db::Value(intOf(card.Field(0, f))));
        for (const char* f : {"TNum", "FIO", "NDivision", "NPost"}) p.set(f, db::Value(textOf(card.Field(0, f))));
    }
    p.set("Id", db::Value(id));
    // The entered values come from the card. Both statements below name SheetTime, TypeOfTime,
    // Summa, Percent, Percent1 and DateCalc, which nothing else in this method sets.
    k.PutEntryValues(p);
    if (Insert) {
        // EndSum starts at 0 for a new row and is missing from the columns the update sets, so an
        // edit keeps the amount the row already had.
        local_->execSql("INSERT INTO \"" + LocalTableName +
                            "\" (Id, IdEmployee, IdEmployeeKart, IdEmpKartBySeason, TNum, FIO, IdDivision, IdPost, "
                            "NDivision, NPost, SummaRate, TariffRate, Summa, Percent, Percent1, DateCalc, SheetTime, "
                            "TypeOfTime, EndSum) VALUES (:Id, :IdEmployee, :IdEmployeeKart, :IdEmpKartBySeason, :TNum, "
                            ":FIO, :IdDivision, :IdPost, :NDivision, :NPost, :SummaRate, :TariffRate, :Summa, :Percent, "
                            ":Percent1, :DateCalc, :SheetTime, :TypeOfTime, 0)",
                        p);
    } else {
        std::string set = "SheetTime = :SheetTime, TypeOfTime = :TypeOfTime, Summa = :Summa, Percent = :Percent, "
                          "Percent1 = :Percent1, DateCalc = :DateCalc";
        // The presence of IdEmployeeKart stands for the whole group of employee columns, as the
        // parameters are set together above. Extending one of these lists means extending the
        // other.
        if (p.has("IdEmployeeKart"))
            set += ", IdEmployee = :IdEmployee, IdEmployeeKart = :IdEmployeeKart, IdEmpKartBySeason = "
                   ":IdEmpKartBySeason, TNum = :TNum, FIO = :FIO, IdDivision = :IdDivision, IdPost = :IdPost, "
                   "NDivision = :NDivision, NPost = :NPost, SummaRate = :SummaRate, TariffRate = :TariffRate";
        local_->execSql("UPDATE \"" + LocalTableName + "\" SET " + set + " WHERE Id = :Id", p);
    }
    reopenRows(id);
}

// Removes the row from the local table alone. If it came from the server, SaveIODocument notices
// that its id is in the snapshot but not in the table and deletes it there; a row added in this
// session simply disappears.
void TfrmIODocument::navBtnDelete() {
    if (IsReadOnly || !local_ || !qDocumentIO.active() || qDocumentIO.isEmpty()) return;
    if (qDocumentIO.fieldByName("IDEMPLOYEEKART").asInteger() <= 0) return;
    if (!AskQuestion(caption(), "Удалить текущую запись?")) return;
    db::Params p;
    p.set("Id", db::Value(int(qDocumentIO.fieldByName("ID").asInteger())));
    local_->execSql("DELETE FROM \"" + LocalTableName + "\" WHERE Id = :Id", p);
    reopenRows(0);
}

void TfrmIODocument::itemPacketInputClick() {
    if (IsReadOnly || !local_ || pnlIO->IdValue() <= 0) return;
    if (InsertRecord->GetMarkedCount() == 0) {
        ShowInfo("Не найдено отмеченных записей");
        return;
    }
    prepareCard(false);
    TfrmPersonalAccountKart& k = *RowCard;
    k.edtSheetTime->SetExact(Currency());
    k.edtSumma->SetExact(Currency());
    k.edtPercent->SetExact(Currency());
    k.cmbTypeOfSheet->setItemIndex(0);
    k.DrawTypeOfSheet(0);
    const int current = qDocumentIO.active() && !qDocumentIO.isEmpty() ? int(qDocumentIO.fieldByName("ID").asInteger()) : 0;
    if (k.showModal() == mr::Ok) {
        // Bound values: the card's texts never become part of the statement.
        db::Params p;
        p.set("TypeOfTime", db::Value(k.cmbTypeOfSheet->visible() ? k.cmbTypeOfSheet->text() : std::string()));
        p.set("Summa", db::Value(k.edtSumma->Exact()));
        p.set("Percent", db::Value(k.edtPercent->Exact()));
        p.set("Percent1", db::Value(k.edtPercent1->Exact()));
        p.set("SheetTime", db::Value(k.edtSheetTime->Exact()));
        std::string set = "TypeOfTime = :TypeOfTime, Summa = :Summa, Percent = :Percent, Percent1 = :Percent1";
        const Variant date = k.edtDateCalc->visible() ? k.edtDateCalc->GetDate() : Variant::null();
        // An empty or hidden date leaves the marked rows' own dates alone. The other values are
        // written as they stand in the card, zeros included, so a sum left at 0 sets the sum of
        // each marked row to 0.
        if (!date.isEmpty() && !date.isNull()) {
            set += ", DateCalc = :DateCalc";
            p.set("DateCalc", db::Value(date.asDateTime().datePart()));
        }
        set += ", SheetTime = :SheetTime";
        // The parameters are shared by the whole loop and just Id changes from row to row. Marks
        // are texts of ids and are bound as numbers.
        for (const std::string& mark : InsertRecord->Marks()) {
            p.set("Id", db::Value(std::atoi(mark.c_str())));
            local_->execSql("UPDATE \"" + LocalTableName + "\" SET " + set + " WHERE Id = :Id", p);
        }
    }
    reopenRows(current);
}

// The header is checked first because the packet window is handed the chosen kind. It also gets
// the name of the local table. Its modal result is not looked at: the rows are reopened in either
// case and the cursor returns to the row it was on.
void TfrmIODocument::itemPacketInsertClick() {
    if (IsReadOnly || !local_) return;
    if (!CheckHeader()) return;
    if (!PacketInput) PacketInput = make<TfrmIODocumentPacketInput>("frmIODocPacketInput");
    PacketInput->IdSeason = IdSeason;
    PacketInput->IdInOutGroup = IdInOutGroup;
    PacketInput->IdInOut = pnlIO->IdValue();
    PacketInput->LocalTableName = LocalTableName;
    const int current = qDocumentIO.active() && !qDocumentIO.isEmpty() ? int(qDocumentIO.fieldByName("ID").asInteger()) : 0;
    PacketInput->showModal();
    reopenRows(current);
}

void TfrmIODocument::itemPacketDeleteClick() {
    if (IsReadOnly || !local_) return;
    if (InsertRecord->GetMarkedCount() == 0) {
        ShowInfo("Не найдено отмеченных записей");
        return;
    }
    if (!AskQuestion(caption(), "Удалить данные из документа по отмеченным записям ?")) return;
    // A copy of the marks is walked, since UnmarkRecord alters the list of marks while the loop is
    // running. Unmarking matters beyond this command: the marks left over are what the next packet
    // change and the preview work with.
    const std::vector<std::string> marks = InsertRecord->Marks();
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        const int id = std::atoi(it->c_str());
        db::Params p;
        p.set("Id", db::Value(id));
        local_->execSql("DELETE FROM \"" + LocalTableName + "\" WHERE Id = :Id", p);
        InsertRecord->UnmarkRecord(id);
    }
    reopenRows(0);
}

// The sign is tested before the kind, as the list of kinds depends on it, and is skipped when a
// group has hidden its box. A failed check moves the focus to the control to fill in. Saving and
// packet insertion both pass through here.
bool TfrmIODocument::CheckHeader() {
    if (cmbType_IO->visible() && cmbType_IO->itemIndex() < 0) {
        ShowWarning("Укажите вид начисления/удержания");
        setActiveControl(cmbType_IO);
        return false;
    }
    if (pnlIO->IdValue() <= 0) {
        ShowWarning("Укажите код начисления/удержания");
        setActiveControl(pnlIO->CodeEdit());
        return false;
    }
    return true;
}

// Collects the header from the controls and passes it along with the untouched snapshots. saved_
// is set on success alone, because it switches off the question on closing; set any earlier, a
// refused save could let the window close with the edits lost. An empty date travels as the
// default TDateTime and is stored as null.
bool TfrmIODocument::SaveDocument() {
    if (!local_) return false;
    TIODocumentHeader h;
    h.IdDoc = IdDoc;
    h.IdSeason = IdSeason;
    h.IsNew = Mode == TIODocumentMode::New;
    h.NDoc = Trim(edtNDoc->text());
    h.Prim = edtPrim->text();
    h.DivisionList = pnlDivision->GetIdList();
    const Variant date = dtpDateDoc->GetDate();
    h.DateDoc = date.isEmpty() || date.isNull() ? TDateTime() : date.asDateTime();
    h.IdInOut = pnlIO->IdValue();
    std::string error;
    if (!SaveIODocument(h, HeaderRead, RowsRead, *local_, LocalTableName, IdReestr, error)) {
        // The window keeps its rows: the user may try again or leave.
        ShowError(error);
        return false;
    }
    saved_ = true;
    return true;
}

void TfrmIODocument::BtnOkClick() {
    if (!CheckHeader() || !SaveDocument()) return;
    setModalResult(mr::Ok);
}

// Hands the marked rows to the report under the name SL_IODOCUMENTROW and sets the variables
// before the report starts, as it can read them no earlier. The ids of the current row are 0 when
// there is none. The local table's name goes along too, since edits not saved yet exist nowhere
// else.
void TfrmIODocument::navBtnPreview() {
    if (!MainShop) return;
    MainShop->FillInsertDoc("SL_IODOCUMENTROW", InsertRecord->Marks());
    const bool row = qDocumentIO.active() && !qDocumentIO.isEmpty();
    const auto field = [this, row](const char* F) { return row ? int(qDocumentIO.fieldByName(F).asInteger()) : 0; };
    TReportVariables& v = ReportVariables();
    v.Set("TableName", Variant(std::string("SL_IODOCUMENTROW")));
    v.Set("LocalTableName", Variant(LocalTableName));
    v.Set("IdDoc", Variant(IdDoc));
    v.Set("IdInOut", Variant(pnlIO->IdValue()));
    v.Set("IdEmpKartBySeason", Variant(field("IDEMPKARTBYSEASON")));
    v.Set("IdEmployee", Variant(field("IDEMPLOYEE")));
    v.Set("IdEmployeeKart", Variant(field("IDEMPLOYEEKART")));
    v.Set("IdPersonalAccount", Variant(field("ID")));
    v.Set("IdSeason", Variant(IdSeason));
    v.Set("DateBeginSeason", Variant(DateBeginSeason));
    v.Set("DateEndSeason", Variant(DateEndSeason));
    v.Set("IsReadOnly", Variant(IsReadOnly ? 1 : 0));
    v.Set("IsInArchive", Variant(UpperCaseRus(TablePrefix) == "ARC" ? 1 : 0));
    if (TShopSalary* salary = ShopSalary(*MainShop)) PreviewReportById(salary->IdReportIODocList);
}

// The fields are set between creating and showing the window, because FormShow loads the document
// from them. View mode forces read-only whatever ReadOnly says. NewId changes on Ok alone and is
// then the generated id of a new document or the given id of an existing one. It is read before
// release(), which the window survives until then because closing merely hides it.
bool ShowIODocumentWindow(TIODocumentMode Mode, int IdSeason, int IdDocument, int IdInOutGroup, int SectionCode,
                          bool ReadOnly, const std::string& ArcPrefix, int& NewId) {
    auto* w = app().createForm<TfrmIODocument>("frmIODocument");
    w->Mode = Mode;
    w->IdSeason = IdSeason;
    w->IdDoc = IdDocument;
    w->IdInOutGroup = IdInOutGroup;
    w->IdReestr = SectionCode;
    w->IsReadOnly = ReadOnly || Mode == TIODocumentMode::View;
    w->TablePrefix = ArcPrefix;
    const bool ok = w->showModal() == mr::Ok;
    if (ok) NewId = w->IdDoc;
    w->release();
    return ok;
}
