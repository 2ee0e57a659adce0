// The writing half of a real closing that clears the old period: the
// documents dated before the new period start are copied into the archive,
// then deleted with everything that hangs on them, and the service tables
// are purged of what no longer points anywhere.
//
// Every step runs in the run's global transaction, so a failure anywhere
// leaves every table as it was. Dates and ids reach the statements as
// parameters. The archive copies a header and its rows with one statement
// each, prepared once; the calculation-model values are read once, in step
// with the documents; the deletion works in bulk below the smallest Id that
// stays and touches single documents only for those entered late with an
// old date.

#include "closing/SeasonClosingColumns.h"
#include "closing/SeasonClosingSchema.h"
#include "closing/ShopSeasonClosing.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace season_columns {

std::vector<TableColumn> TableColumns(TShop& Shop, const char* Table) {
    const TSelectedRows rows = SelectRows(
        Shop.DatabaseName(),
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
        "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = :T AND f.RDB$COMPUTED_BLR IS NULL "
        "ORDER BY rf.RDB$FIELD_POSITION",
        {{"T", qx::db::Value(std::string(Table))}});
    std::vector<TableColumn> out;
    for (const auto& r : rows.Rows) {
        TableColumn c;
        c.Name = Trim(r[0].asString());
        const int type = qx::db::intOf(r[1]);
        if (type == 7 || type == 8 || type == 10 || type == 16 || type == 27) c.Kind = TableColumn::Kind::Number;
        else if (type == 14 || type == 37 || type == 40) c.Kind = TableColumn::Kind::Text;
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace season_columns

namespace {

using qx::db::Value;
using season_columns::TableColumn;
const auto tableColumns = season_columns::TableColumns;

// The server transaction of the connection's global transaction, in which
// the prepared statements of a step run.
qx::db::Transaction& globalTransaction(TqxSqlConnection& C) { return C.Transaction(C.GlobalTransDesc.TransactionID); }

std::set<std::string> namesOf(const std::vector<TableColumn>& Columns) {
    std::set<std::string> out;
    for (const TableColumn& c : Columns) out.insert(c.Name);
    return out;
}

int64_t minSurvivingId(TShop& Shop, const char* Sql, TDateTime Dat) {
    const Value v = SelectOneValue(Shop.DatabaseName(), Sql, {{"Dat", Value(Dat)}});
    return v.isNull() ? 0 : v.asInt64();
}

std::vector<int> idsOf(TShop& Shop, const std::string& Sql, const TSqlParamValues& Params) {
    std::vector<int> out;
    for (const auto& r : SelectRows(Shop.DatabaseName(), Sql, Params).Rows) out.push_back(qx::db::intOf(r[0]));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// The archive

bool TShopSeasonClosing::WriteDocsToArchive(std::string& ErrorMessage) {
    ErrorMessage.clear();
    if (!shop_.GenId) throw std::runtime_error("Генератор идентификаторов не задан");
    TqxSqlConnection& conn = shop_.Connection();
    OwnGlobalTransaction own(conn);
    qx::db::Attachment& att = conn.Attachment();
    qx::db::Transaction& tx = globalTransaction(conn);
    TGenId& gen = *shop_.GenId;
    // Makes sure the generators are there; these ids stay unused.
    for (const char* g : {"ARC_MAIN", "ARC_DOC", "ARC_MODELCALCVALUE"})
        if (gen.GetNextId(g, 1) < 0) throw std::runtime_error(std::string("Генератор ") + g + " недоступен");

    // A header: every column of Main that the archive has, empty numbers as
    // 0 and empty texts as none, with its run and former Id.
    const std::set<std::string> arcMain = namesOf(tableColumns(shop_, "ARC_MAIN"));
    std::string headInto = "Id, IdArcPeriod, IdBeforeArc", headFrom = ":NewId, :IdArcPeriod, Main.Id";
    for (const TableColumn& c : tableColumns(shop_, "MAIN")) {
        if (c.Name == "ID" || c.Name == "IDARCPERIOD" || c.Name == "IDBEFOREARC" || !arcMain.count(c.Name)) continue;
        const std::string name = qx::db::sqlIdentifier(c.Name), source = "Main." + name;
        headInto += ", " + name;
        if (c.Kind == TableColumn::Kind::Number) headFrom += ", COALESCE(" + source + ", 0)";
        else if (c.Kind == TableColumn::Kind::Text) headFrom += ", NULLIF(" + source + ", '')";
        else headFrom += ", " + source;
    }
    qx::db::Statement head(att, "INSERT INTO Arc_Main (" + headInto + ") SELECT " + headFrom +
                                    " FROM Main WHERE Main.Id = :IdMain");
    // The rows of a document: every column both Doc and Arc_Doc have.
    const std::set<std::string> arcDoc = namesOf(tableColumns(shop_, "ARC_DOC"));
    std::string rowColumns, rowFrom;
    for (const TableColumn& c : tableColumns(shop_, "DOC")) {
        if (c.Name == "ID" || c.Name == "IDDOC" || c.Name == "IDBEFOREARC" || !arcDoc.count(c.Name)) continue;
        rowColumns += ", " + qx::db::sqlIdentifier(c.Name);
        rowFrom += ", Doc." + qx::db::sqlIdentifier(c.Name);
    }
    qx::db::Statement rows(att, "INSERT INTO Arc_Doc (Id, IdDoc, IdBeforeArc" + rowColumns +
                                    ") SELECT GEN_ID(arc_doc, 1), :NewId, Doc.Id" + rowFrom +
                                    " FROM Doc WHERE Doc.IdDoc = :IdMain");
    qx::db::Statement model(att, "INSERT INTO Arc_ModelCalcValue (Id, IdArcPeriod, IdMain, IdMainBeforeArc, ParamName, "
                                 "ParamValue, IsManualChange) VALUES (GEN_ID(Arc_ModelCalcValue, 1), :IdArcPeriod, "
                                 ":IdMain, :IdMainBeforeArc, :ParamName, :ParamValue, :IsManualChange)");

    // The calculation-model values of every document, read once alongside
    // the documents.
    qx::db::Statement values(att, std::string("SELECT IdMain, ParamName, ParamValue, IsManualChange FROM ModelCalcValue "
                                              "WHERE IdMain IS NOT NULL ORDER BY IdMain, IdDoc") +
                                      (shop_.ExcludeIndexInOrder ? " + 0" : ""));
    qx::db::Cursor value = values.open(tx);
    bool valueRow = value.next();

    const int total = static_cast<int>(
        SelectOneValue(shop_.DatabaseName(), "SELECT COUNT(*) FROM Main WHERE DateDoc < :Dat", {{"Dat", Value(NewSeasonDate)}})
            .asInt64());
    progress_->SetMaxValue(total);
    progress_->SetPosition(0);
    qx::db::Statement docs(att, "SELECT Id, IdMoves FROM Main WHERE DateDoc < :Dat ORDER BY Id");
    docs.set("Dat", Value(NewSeasonDate));
    qx::db::Cursor doc = docs.open(tx);
    // Archive ids are taken in blocks: one generator call per block, not per
    // document.
    int next = 0, last = -1, done = 0;
    while (doc.next()) {
        const int id = qx::db::intOf(doc[0]);
        const int idMoves = qx::db::intOf(doc[1]);
        if (next > last) {
            const int block = std::clamp(total - done, 1, 10000);
            next = gen.GetNextId("ARC_MAIN", block);
            if (next < 0) throw std::runtime_error("Генератор ARC_MAIN недоступен");
            last = next + block - 1;
        }
        const int newId = next++;
        head.set("NewId", Value(newId));
        head.set("IdArcPeriod", Value(IdArcPeriod));
        head.set("IdMain", Value(id));
        head.execute(tx);
        if (idMoves >= 1) {
            rows.set("NewId", Value(newId));
            rows.set("IdMain", Value(id));
            rows.execute(tx);
        }
        while (valueRow && qx::db::intOf(value[0]) < id) valueRow = value.next();
        while (valueRow && qx::db::intOf(value[0]) == id) {
            model.set("IdArcPeriod", Value(IdArcPeriod));
            model.set("IdMain", Value(newId));
            model.set("IdMainBeforeArc", Value(id));
            model.set("ParamName", value[1]);
            model.set("ParamValue", value[2]);
            model.set("IsManualChange", value[3].isNull() ? Value(0) : value[3]);
            model.execute(tx);
            valueRow = value.next();
        }
        progress_->SetPosition(++done);
    }
    if (valueRow) value.close();
    own.commit();
    return true;
}

// ---------------------------------------------------------------------------
// The deletions

bool TShopSeasonClosing::DeleteDelMain(std::string& ErrorMessage) {
    ErrorMessage.clear();
    OwnGlobalTransaction own(shop_.Connection());
    ExecStatement(shop_.DatabaseName(), "DELETE FROM Del_Main WHERE DateDoc < :NewDate",
                  {{"NewDate", Value(NewSeasonDate)}});
    own.commit();
    return true;
}

bool TShopSeasonClosing::DeleteDocsFromBase(std::string& ErrorMessage) {
    ErrorMessage.clear();
    TqxSqlConnection& conn = shop_.Connection();
    OwnGlobalTransaction own(conn);
    // The opening balances of the card index start from zero; the writing
    // of the balances puts the new ones.
    ExecStatement(shop_.DatabaseName(), "UPDATE Kart SET Kol0 = 0 WHERE Kol0 <> 0 ");
    // The documents this run holds are all there are before the date: one
    // more was written elsewhere by a change that passed its checks before
    // the run claimed the closing; it is in no balance, so the run stops.
    auto refuseAdded = [&](int64_t Count) {
        if (PeriodDocumentsHeld >= 0 && Count != PeriodDocumentsHeld) throw std::runtime_error(kPeriodDocumentAdded);
    };
    // The smallest Ids of the documents and revaluations that stay: the rows
    // below them go in bulk, all of them when there is none. The new
    // period's documents go on being written elsewhere meanwhile, and one
    // may come under the bound (any when there was none yet, one imported
    // with its own Id): its rows would go with the old ones, so the run is
    // refused once the deletion is done and sees it.
    const int64_t minId =
        minSurvivingId(shop_, "SELECT Min(Id) AS Min_Id FROM Main WHERE DateDoc >= :Dat and Main.Id > 0", NewSeasonDate);
    const int64_t minCena = minSurvivingId(
        shop_, "SELECT Min(Id) AS Min_Id FROM ChangeCena_H WHERE DateDoc >= :Dat and ChangeCena_H.Id > 0", NewSeasonDate);
    if (StepProbe) StepProbe("bound");
    if (UseProcedureForDelete) {
        refuseAdded(periodDocumentCount());
        // A procedure of the database's own may take the date alone.
        const bool byCellParam =
            SelectOneValue(shop_.DatabaseName(),
                           "SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = "
                           "'SEASONCLOSEDELETEDOC' AND RDB$PARAMETER_TYPE = 0")
                .asInt64() >= 2;
        if (byCellParam)
            ExecStatement(shop_.DatabaseName(), "Execute procedure SEASONCLOSEDELETEDOC(:Dat, :ByCell)",
                          {{"Dat", Value(NewSeasonDate)}, {"ByCell", Value(shop_.UseKartByCell ? 1 : 0)}});
        else
            ExecStatement(shop_.DatabaseName(), "Execute procedure SEASONCLOSEDELETEDOC(:Dat)",
                          {{"Dat", Value(NewSeasonDate)}});
    } else {
        refuseAdded(deleteDocsByStatements(minId, minCena));
    }
    refuseNewPeriodUnder(minId, minCena);
    // One written after the deletion would stay behind in the closed days.
    if (PeriodDocumentsHeld >= 0 && periodDocumentCount() != 0) throw std::runtime_error(kPeriodDocumentAdded);
    own.commit();
    return true;
}

int64_t TShopSeasonClosing::periodDocumentCount() {
    return SelectOneValue(shop_.DatabaseName(), "SELECT COUNT(*) FROM Main WHERE DateDoc < :Dat",
                          {{"Dat", Value(NewSeasonDate)}})
        .asInt64();
}

void TShopSeasonClosing::refuseNewPeriodUnder(int64_t MinId, int64_t MinCena) {
    // A procedure of the database's own reads its bounds itself, a moment
    // later: a document written in between is refused here though it kept
    // its rows, which only costs a second run.
    for (const auto& [table, min] : {std::pair<const char*, int64_t>{"Main", MinId}, {"ChangeCena_H", MinCena}}) {
        std::string sql = std::string("SELECT COUNT(*) FROM ") + table + " WHERE DateDoc >= :Dat AND Id > 0";
        TSqlParamValues params{{"Dat", Value(NewSeasonDate)}};
        if (min > 0) {
            sql += " AND Id < :MinId";
            params.emplace_back("MinId", Value(min));
        }
        if (SelectOneValue(shop_.DatabaseName(), sql, params).asInt64() != 0)
            throw std::runtime_error(kNewPeriodDocumentAdded);
    }
}

int64_t TShopSeasonClosing::deleteDocsByStatements(int64_t MinId, int64_t MinCena) {
    TqxSqlConnection& conn = shop_.Connection();
    qx::db::Attachment& att = conn.Attachment();
    qx::db::Transaction& tx = globalTransaction(conn);
    const std::string& db = shop_.DatabaseName();
    const bool cells = shop_.UseKartByCell;
    const Value dat(NewSeasonDate);
    auto exec = [&](const std::string& Sql, const TSqlParamValues& Params = {}) { ExecStatement(db, Sql, Params); };

    // The smallest document Id that stays: everything below it goes in bulk.
    const int64_t minId = MinId;
    const TSqlParamValues below = {{"MinId", Value(minId)}};
    // Rows, cost rows and cells of the documents; a document's costs (Doc_Z)
    // name their header as its rows do, so they go with it.
    if (minId < 1) {
        exec("DELETE FROM Doc_Z");
        exec("DELETE FROM Doc");
        // The rows of moves between cells have no document: they go with
        // their moves below.
        if (cells) exec("DELETE FROM DocByCell WHERE DocByCell.IdDoc > 0");
        exec("DELETE FROM DocAction WHERE (TableName = :TableName ) Or (DateAction < :Dat)",
             {{"TableName", Value(std::string("MAIN"))}, {"Dat", dat}});
    } else {
        exec("DELETE FROM Doc_Z WHERE IdDoc < :MinId and Doc_Z.IdDoc > 0", below);
        exec("DELETE FROM Doc WHERE IdDoc < :MinId and Doc.IdDoc > 0", below);
        if (cells) exec("DELETE FROM DocByCell WHERE IdDoc < :MinId and DocByCell.IdDoc > 0", below);
        exec("DELETE FROM DocAction WHERE (IdDoc < :MinId AND TableName = :TableName) Or (DateAction < :Dat)",
             {{"MinId", Value(minId)}, {"TableName", Value(std::string("MAIN"))}, {"Dat", dat}});
    }
    exec("DELETE FROM CenaAction WHERE (DateAction < :Dat)", {{"Dat", dat}});
    exec("DELETE FROM BaseAction WHERE (DateAction < :Dat)", {{"Dat", dat}});
    exec("DELETE FROM UserConnection WHERE (DateBegin < :Dat)", {{"Dat", dat}});
    if (minId < 1) exec("DELETE FROM ModelCalcValue");
    else exec("DELETE FROM ModelCalcValue WHERE IdMain < :MinId and IdMain > 0", below);

    // Documents entered late with an old date, one by one. Everything that
    // names one goes, whatever its kind says: a row left behind would keep
    // its header from being deleted.
    if (minId > 0) {
        const std::vector<int> late = idsOf(shop_, "SELECT Id FROM Main WHERE DateDoc < :Dat AND Id > :MinId ORDER BY Id",
                                            {{"Dat", dat}, {"MinId", Value(minId)}});
        std::vector<qx::db::Statement> each;
        for (const char* sql : {"DELETE FROM ModelCalcValue WHERE IdMain = :IdMain", "DELETE FROM Doc_Z WHERE IdDoc = :IdMain",
                                "DELETE FROM Doc WHERE IdDoc = :IdMain"})
            each.emplace_back(att, sql);
        if (cells) each.emplace_back(att, "DELETE FROM DocByCell WHERE IdDoc = :IdMain");
        progress_->SetStepPositionRefresh(1000);
        progress_->SetMaxValue(static_cast<int>(late.size()));
        for (size_t i = 0; i < late.size(); ++i) {
            for (qx::db::Statement& st : each) {
                st.set("IdMain", Value(late[i]));
                st.execute(tx);
            }
            progress_->SetPosition(static_cast<int>(i + 1));
        }
    }
    int64_t deleted = 0;
    {
        qx::db::Statement st(att, "DELETE FROM Main WHERE DateDoc < :Dat");
        st.set("Dat", dat);
        deleted = st.execute(tx);
    }

    if (cells) {
        progressLine("Удаление документов перемещения между ячейками");
        qx::db::Statement st(att, "DELETE FROM DocByCell WHERE IdDocMove = :IdMain");
        for (int id : idsOf(shop_, "SELECT Id FROM MoveByCell WHERE DateDoc < :Dat", {{"Dat", dat}})) {
            st.set("IdMain", Value(id));
            st.execute(tx);
        }
    }

    // Revaluations: in bulk below the smallest one that stays, then the late ones.
    auto replaceFirstLine = [&](const std::string& Line) {
        std::vector<std::string> lines = progress_->Lines();
        if (lines.empty()) lines.push_back(Line);
        else lines.front() = Line;
        progress_->SetLines(lines);
        progress_->UpdateText();
        if (OnProgressLine) OnProgressLine(Line);
    };
    replaceFirstLine("Удаление переоценок");
    const int64_t minCena = MinCena;
    if (minCena < 1) exec("DELETE FROM ChangeCena_R");
    else exec("DELETE FROM ChangeCena_R WHERE IdDoc < :MinId", {{"MinId", Value(minCena)}});
    if (minCena > 0) {
        qx::db::Statement st(att, "DELETE FROM ChangeCena_R WHERE IdDoc = :IdMain");
        for (int id : idsOf(shop_, "SELECT Id FROM ChangeCena_H WHERE DateDoc < :Dat AND Id > :MinId",
                            {{"Dat", dat}, {"MinId", Value(minCena)}})) {
            st.set("IdMain", Value(id));
            st.execute(tx);
        }
    }
    exec("DELETE FROM ChangeCena_H WHERE DateDoc < :Dat", {{"Dat", dat}});

    replaceFirstLine("Удаление ревизий");
    if (!CatalogueFields(conn, "REVISION").empty()) {
        qx::db::Statement st(att, "DELETE FROM Revision_R WHERE IdRev = :IdMain");
        for (int id : idsOf(shop_, "SELECT Id FROM Revision WHERE DateDoc < :Dat", {{"Dat", dat}})) {
            st.set("IdMain", Value(id));
            st.execute(tx);
        }
        exec("DELETE FROM Revision WHERE DateDoc < :Dat", {{"Dat", dat}});
    }
    return deleted;
}

// ---------------------------------------------------------------------------
// The purges

bool TShopSeasonClosing::Delete_CalcSum0(std::string& ErrorMessage) {
    ErrorMessage.clear();
    OwnGlobalTransaction own(shop_.Connection());
    if (SaveCalcSum0) {
        // Rows that reach into the new period stay: the writing of the
        // balances has pointed them at the opening-balance rows.
        ExecStatement(shop_.DatabaseName(), "DELETE FROM CalcSum0 WHERE DateDocIn < :Dat AND DateDocOut < :Dat ",
                      {{"Dat", Value(NewSeasonDate)}});
    } else {
        ExecStatement(shop_.DatabaseName(), "DELETE FROM CalcSum0");
        ExecStatement(shop_.DatabaseName(), "UPDATE Doc SET KolOutSeb = 0 WHERE  KolOutSeb<> 0");
    }
    own.commit();
    return true;
}

bool TShopSeasonClosing::Delete_CalcSum1(std::string& ErrorMessage) {
    ErrorMessage.clear();
    OwnGlobalTransaction own(shop_.Connection());
    ExecStatement(shop_.DatabaseName(), "DELETE FROM CalcSum1 WHERE \nDateCalc < :Dat ", {{"Dat", Value(NewSeasonDate)}});
    own.commit();
    return true;
}

bool TShopSeasonClosing::Delete_PlatByDoc(std::string& ErrorMessage) {
    ErrorMessage.clear();
    OwnGlobalTransaction own(shop_.Connection());
    // The paid document gone, then the paying one.
    ExecStatement(shop_.DatabaseName(),
                  "DELETE FROM PlatByDoc WHERE \nNOT EXISTS (SELECT 1 FROM Main WHERE PlatByDoc.IdDoc = Main.Id)");
    ExecStatement(shop_.DatabaseName(),
                  "DELETE FROM PlatByDoc WHERE \nNOT EXISTS (SELECT 1 FROM Main WHERE PlatByDoc.IdPlat = Main.Id)");
    own.commit();
    return true;
}

bool TShopSeasonClosing::Delete_DocAction(std::string& ErrorMessage) {
    ErrorMessage.clear();
    OwnGlobalTransaction own(shop_.Connection());
    ExecStatement(shop_.DatabaseName(),
                  "DELETE FROM DocAction WHERE TableName = :TableName AND NOT EXISTS (SELECT 1 FROM Main WHERE Main.Id = "
                  "DocAction.IdDoc) AND NOT EXISTS (SELECT 1 FROM Del_Main WHERE Del_Main.Id = DocAction.IdDoc)",
                  {{"TableName", Value(std::string("MAIN"))}});
    own.commit();
    return true;
}

void RegisterSeasonClosingArchiveWorks() {
    auto& works = SeasonClosingStepWorks();
    works[9] = [](TShopSeasonClosing& c, std::string& e) { return c.WriteDocsToArchive(e); };
    works[10] = [](TShopSeasonClosing& c, std::string& e) { return c.DeleteDelMain(e); };
    works[11] = [](TShopSeasonClosing& c, std::string& e) { return c.DeleteDocsFromBase(e); };
    works[17] = [](TShopSeasonClosing& c, std::string& e) { return c.Delete_CalcSum0(e); };
    works[18] = [](TShopSeasonClosing& c, std::string& e) { return c.Delete_CalcSum1(e); };
    works[19] = [](TShopSeasonClosing& c, std::string& e) { return c.Delete_PlatByDoc(e); };
    works[22] = [](TShopSeasonClosing& c, std::string& e) { return c.Delete_DocAction(e); };
}
