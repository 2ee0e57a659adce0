#include "closing/SeasonClosingSchema.h"

#include "platform/db/SqlText.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace schema {

namespace {

// Step 3 of the deletion of the old documents, on the server: what the
// closing's statements do, in their order. BYCELL 0 leaves the rows by
// storage cell alone (cells not in use), as the statements do then.
const char* const kDeleteDocsProcedure =
    "CREATE PROCEDURE SEASONCLOSEDELETEDOC (DAT TIMESTAMP, BYCELL INTEGER = 1)\n"
    "AS\n"
    "DECLARE VARIABLE MINID INTEGER;\n"
    "DECLARE VARIABLE ID INTEGER;\n"
    "BEGIN\n"
    "  MINID = NULL;\n"
    "  SELECT MIN(Id) FROM Main WHERE DateDoc >= :DAT AND Main.Id > 0 INTO :MINID;\n"
    "  MINID = COALESCE(MINID, 0);\n"
    "  IF (MINID < 1) THEN\n"
    "  BEGIN\n"
    "    DELETE FROM Doc_Z;\n"
    "    DELETE FROM Doc;\n"
    "    IF (BYCELL = 1) THEN DELETE FROM DocByCell WHERE IdDoc > 0;\n"
    "    DELETE FROM DocAction WHERE (TableName = 'MAIN') OR (DateAction < :DAT);\n"
    "  END\n"
    "  ELSE\n"
    "  BEGIN\n"
    "    DELETE FROM Doc_Z WHERE IdDoc < :MINID AND Doc_Z.IdDoc > 0;\n"
    "    DELETE FROM Doc WHERE IdDoc < :MINID AND Doc.IdDoc > 0;\n"
    "    IF (BYCELL = 1) THEN DELETE FROM DocByCell WHERE IdDoc < :MINID AND DocByCell.IdDoc > 0;\n"
    "    DELETE FROM DocAction WHERE (IdDoc < :MINID AND TableName = 'MAIN') OR (DateAction < :DAT);\n"
    "  END\n"
    "  DELETE FROM CenaAction WHERE (DateAction < :DAT);\n"
    "  DELETE FROM BaseAction WHERE (DateAction < :DAT);\n"
    "  DELETE FROM UserConnection WHERE (DateBegin < :DAT);\n"
    "  IF (MINID < 1) THEN DELETE FROM ModelCalcValue;\n"
    "  ELSE DELETE FROM ModelCalcValue WHERE IdMain < :MINID AND IdMain > 0;\n"
    "  IF (MINID > 0) THEN\n"
    "    FOR SELECT Id FROM Main WHERE DateDoc < :DAT AND Id > :MINID INTO :ID DO\n"
    "    BEGIN\n"
    "      DELETE FROM ModelCalcValue WHERE IdMain = :ID;\n"
    "      DELETE FROM Doc_Z WHERE IdDoc = :ID;\n"
    "      DELETE FROM Doc WHERE IdDoc = :ID;\n"
    "      IF (BYCELL = 1) THEN DELETE FROM DocByCell WHERE IdDoc = :ID;\n"
    "    END\n"
    "  DELETE FROM Main WHERE DateDoc < :DAT;\n"
    "  IF (BYCELL = 1) THEN\n"
    "    FOR SELECT Id FROM MoveByCell WHERE DateDoc < :DAT INTO :ID DO\n"
    "      DELETE FROM DocByCell WHERE IdDocMove = :ID;\n"
    "  MINID = NULL;\n"
    "  SELECT MIN(Id) FROM ChangeCena_H WHERE DateDoc >= :DAT AND ChangeCena_H.Id > 0 INTO :MINID;\n"
    "  MINID = COALESCE(MINID, 0);\n"
    "  IF (MINID < 1) THEN DELETE FROM ChangeCena_R;\n"
    "  ELSE DELETE FROM ChangeCena_R WHERE IdDoc < :MINID;\n"
    "  IF (MINID > 0) THEN\n"
    "    FOR SELECT Id FROM ChangeCena_H WHERE DateDoc < :DAT AND Id > :MINID INTO :ID DO\n"
    "      DELETE FROM ChangeCena_R WHERE IdDoc = :ID;\n"
    "  DELETE FROM ChangeCena_H WHERE DateDoc < :DAT;\n"
    "  FOR SELECT Id FROM Revision WHERE DateDoc < :DAT INTO :ID DO\n"
    "    DELETE FROM Revision_R WHERE IdRev = :ID;\n"
    "  DELETE FROM Revision WHERE DateDoc < :DAT;\n"
    "END";

// A column of a table as the catalogue describes it.
struct CatalogueColumn {
    std::string Name;
    // The DDL type that keeps its values; empty for a column the archive
    // cannot take (computed, or of a type this version does not know).
    std::string Type;
    // The characters of a text column (CHAR, VARCHAR), 0 for any other.
    int Chars = 0;
};

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int intOr(const qx::db::Value& V, int Default) { return V.isNull() ? Default : static_cast<int>(V.asInt64()); }

// The type text of a column: its own domain when it has one that admits
// NULL (same type, character set and default), else the engine's
// description written out. The archive's columns never carry NOT NULL, so
// that a column added to a filled archive can take its rows.
std::string typeText(const std::vector<qx::db::Value>& R) {
    const std::string source = trimmed(R[1].asString());
    const int type = intOr(R[2], 0), subType = intOr(R[3], 0), scale = intOr(R[4], 0), precision = intOr(R[5], 0);
    const int chars = intOr(R[6], 0), bytes = intOr(R[7], 0);
    const std::string charset = R[8].isNull() ? std::string() : trimmed(R[8].asString());
    const bool domainNotNull = intOr(R[9], 0) == 1, computed = intOr(R[10], 0) == 1;
    if (computed) return {};
    if (source.rfind("RDB$", 0) != 0 && !domainNotNull && qx::db::isPlainIdentifier(source)) return source;
    auto numeric = [&](int DefaultPrecision) {
        return "NUMERIC(" + std::to_string(precision > 0 ? precision : DefaultPrecision) + "," +
               std::to_string(-scale) + ")";
    };
    auto text = [&](const char* Kind) {
        std::string t = std::string(Kind) + "(" + std::to_string(chars > 0 ? chars : bytes) + ")";
        if (!charset.empty()) t += " CHARACTER SET " + charset;
        return t;
    };
    switch (type) {
    case 7: return scale < 0 ? numeric(4) : "SMALLINT";
    case 8: return scale < 0 ? numeric(9) : "INTEGER";
    // 64-bit integers: a dialect 1 database keeps them as NUMERIC.
    case 16: return numeric(18);
    case 10: return "FLOAT";
    case 27: return scale < 0 ? numeric(15) : "DOUBLE PRECISION";
    case 12: return "DATE";
    case 13: return "TIME";
    case 35: return "TIMESTAMP";
    case 14: return text("CHAR");
    case 37:
    case 40: return text("VARCHAR");
    case 23: return "BOOLEAN";
    case 261: {
        std::string t = "BLOB SUB_TYPE " + std::to_string(subType);
        if (subType == 1 && !charset.empty()) t += " CHARACTER SET " + charset;
        return t;
    }
    default: return {};
    }
}

std::vector<CatalogueColumn> catalogueColumns(qx::db::Attachment& Att, qx::db::Transaction& Tx, const char* Table) {
    qx::db::Statement st(
        Att,
        "SELECT TRIM(rf.RDB$FIELD_NAME), rf.RDB$FIELD_SOURCE, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
        "f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH, "
        "cs.RDB$CHARACTER_SET_NAME, f.RDB$NULL_FLAG, "
        "CASE WHEN f.RDB$COMPUTED_BLR IS NULL THEN 0 ELSE 1 END "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "LEFT OUTER JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
        "WHERE rf.RDB$RELATION_NAME = :T ORDER BY rf.RDB$FIELD_POSITION");
    st.set("T", qx::db::Value(std::string(Table)));
    std::vector<CatalogueColumn> out;
    qx::db::Cursor c = st.open(Tx);
    while (c.next()) {
        const int type = intOr(c[2], 0);
        const bool text = type == 14 || type == 37 || type == 40;
        out.push_back({trimmed(c[0].asString()), typeText(c.row()), text ? intOr(c[6], intOr(c[7], 0)) : 0});
    }
    return out;
}

} // namespace

Unit seasonClosingSchema() {
    Unit u;
    u.name = "closing";
    // One row per closing run: IsError stays 1 while the run goes and after
    // a failure (with its text); a closed period gets 0 and its end. A test
    // run's row keeps IsError 1 and no end.
    u.tables.push_back({"Arc_SeasonList",
                        {{"Id", "INTEGER NOT NULL"},
                         {"DateBeforeClose", "TIMESTAMP"},
                         {"NewSeasonDate", "TIMESTAMP"},
                         {"IsError", "INTEGER DEFAULT 1"},
                         {"IdUser", "INTEGER"},
                         {"ComputerName", "VARCHAR(50)"},
                         {"DateBegin", "TIMESTAMP"},
                         {"DateEnd", "TIMESTAMP"},
                         {"ErrorText", "VARCHAR(1000)"}},
                        "Id"});
    u.generators.push_back({"ARC_SEASONLIST", "Arc_SeasonList"});
    // The archive of the deleted documents: a header keeps every column of
    // Main with the run (IdArcPeriod) and its former Id (IdBeforeArc); its
    // rows every column of Doc, IdDoc naming the archived header. The
    // columns of Main and Doc are added by archiveColumnsSchema.
    u.tables.push_back({"Arc_Main",
                        {{"Id", "INTEGER NOT NULL"}, {"IdArcPeriod", "INTEGER"}, {"IdBeforeArc", "INTEGER"}},
                        "Id"});
    u.tables.push_back({"Arc_Doc", {{"Id", "INTEGER NOT NULL"}, {"IdDoc", "INTEGER"}, {"IdBeforeArc", "INTEGER"}},
                        "Id"});
    u.tables.push_back({"Arc_ModelCalcValue",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdArcPeriod", "INTEGER"},
                         {"IdMain", "INTEGER"},
                         {"IdMainBeforeArc", "INTEGER"},
                         {"ParamName", "VARCHAR(31)"},
                         {"ParamValue", "DOUBLE PRECISION"},
                         {"IsManualChange", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"ARC_MAIN", "Arc_Main"});
    u.generators.push_back({"ARC_DOC", "Arc_Doc"});
    u.generators.push_back({"ARC_MODELCALCVALUE", "Arc_ModelCalcValue"});
    u.indexes.push_back({"Arc_Main_IdArcPeriod", "Arc_Main", "IdArcPeriod", false});
    u.indexes.push_back({"Arc_Main_IdBeforeArc", "Arc_Main", "IdBeforeArc", false});
    u.indexes.push_back({"Arc_Doc_IdDoc", "Arc_Doc", "IdDoc", false});
    u.indexes.push_back({"Arc_ModelCalcValue_IdMain", "Arc_ModelCalcValue", "IdMain", false});
    // The gate between the changes of documents and a real run: each change
    // holds one slot (any one free) in its transaction until it ends, a run
    // holds them all from before it holds the documents of its days to its
    // end (ShopSeasonClosing.cpp says why).
    u.tables.push_back({"SeasonClosingGate", {{"Slot", "INTEGER NOT NULL"}}, "Slot"});
    u.seeds.push_back({"the slots of the closing's gate", "SELECT COUNT(*) FROM SeasonClosingGate",
                       "EXECUTE BLOCK AS DECLARE S INTEGER = 0; BEGIN WHILE (S < " +
                           std::to_string(kSeasonClosingGateSlots) +
                           ") DO BEGIN UPDATE OR INSERT INTO SeasonClosingGate (Slot) VALUES (:S); S = S + 1; END END"});
    // Made only where every table it deletes from is part of the program;
    // without it the closing deletes by its statements.
    u.objects.push_back({"procedure", "SEASONCLOSEDELETEDOC", kDeleteDocsProcedure,
                         "SELECT COUNT(*) FROM rdb$database WHERE (SELECT COUNT(*) FROM rdb$relations WHERE "
                         "rdb$relation_name IN ('MAIN', 'DOC', 'DOC_Z', 'DOCBYCELL', 'MOVEBYCELL', 'DOCACTION', "
                         "'CENAACTION', 'BASEACTION', 'USERCONNECTION', 'MODELCALCVALUE', 'CHANGECENA_H', "
                         "'CHANGECENA_R', 'REVISION', 'REVISION_R')) = 14"});
    return u;
}

Unit archiveColumnsSchema(qx::db::Attachment& Att) {
    Unit u;
    u.name = "closing";
    qx::db::Transaction tx(Att, {.readOnly = true});
    const struct {
        const char* Source;
        const char* Archive;
        std::set<std::string> Own;
    } pairs[] = {{"MAIN", "ARC_MAIN", {"ID", "IDARCPERIOD", "IDBEFOREARC"}},
                 {"DOC", "ARC_DOC", {"ID", "IDDOC", "IDBEFOREARC"}}};
    for (const auto& p : pairs) {
        const std::vector<CatalogueColumn> archive = catalogueColumns(Att, tx, p.Archive);
        if (archive.empty()) continue;
        std::map<std::string, int> has;
        for (const CatalogueColumn& c : archive) has[c.Name] = c.Chars;
        Table t{p.Archive, {}, ""};
        for (const CatalogueColumn& c : catalogueColumns(Att, tx, p.Source)) {
            if (c.Type.empty() || p.Own.count(c.Name) || !qx::db::isPlainIdentifier(c.Name)) continue;
            const auto it = has.find(c.Name);
            if (it == has.end()) {
                t.columns.push_back({c.Name, c.Type});
            } else if (c.Chars > 0 && it->second > 0 && it->second < c.Chars) {
                // A text the source table widened: the archive takes the
                // longer values too.
                const std::string n = std::to_string(c.Chars);
                u.seeds.push_back({std::string(p.Archive) + "." + c.Name + " widened to " + n,
                                   "SELECT COUNT(*) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                                   "rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = '" +
                                       std::string(p.Archive) + "' AND rf.RDB$FIELD_NAME = '" + c.Name +
                                       "' AND COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) >= " + n,
                                   "ALTER TABLE " + std::string(p.Archive) + " ALTER COLUMN " + c.Name + " TYPE " +
                                       c.Type});
            }
        }
        if (!t.columns.empty()) u.tables.push_back(std::move(t));
    }
    tx.commit();
    return u;
}

} // namespace schema

void EnsureArchiveColumns(qx::db::Attachment& Attachment) {
    const schema::Unit u = schema::archiveColumnsSchema(Attachment);
    if (!u.tables.empty() || !u.seeds.empty()) schema::ensureSchema(Attachment, {u});
}
