#include "stock/ShopKartByBatch.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kBatchSection = "ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА";
constexpr const char* kMovesForAssign = "TableName=Moves;FieldId=Id;FieldName=Name;FilterText=IsInvoice=0 and Status>=0";

TSelectedRows batchRows(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

} // namespace

// ---------------------------------------------------------------------------
// The row batch values line

std::string TBatchLine::value(std::string_view Key) const {
    for (const auto& [k, v] : Values)
        if (k == Key) return v;
    return {};
}

bool TBatchLine::has(std::string_view Key) const {
    for (const auto& [k, v] : Values)
        if (k == Key) return true;
    return false;
}

std::string BatchLineKey(int IdRowDoc) { return "IDROWDOC_" + std::to_string(IdRowDoc) + "="; }

std::string FormatBatchLine(const TBatchLine& Line) {
    std::string out = BatchLineKey(Line.IdRowDoc) + ";";
    for (const auto& [key, value] : Line.Values) {
        out += key + "=";
        for (char c : value) {
            if (c == '\\' || c == ';') out += '\\';
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else out += c;
        }
        out += ';';
    }
    return out;
}

TBatchLine ParseBatchLine(std::string_view Line) {
    TBatchLine line;
    std::string item;
    bool first = true;
    auto take = [&] {
        const size_t eq = item.find('=');
        if (eq != std::string::npos) {
            std::string key = UpperCaseRus(Trim(item.substr(0, eq)));
            std::string value = item.substr(eq + 1);
            if (first && key.rfind("IDROWDOC_", 0) == 0) line.IdRowDoc = std::atoi(key.c_str() + 9);
            else line.Values.emplace_back(std::move(key), std::move(value));
        }
        first = false;
        item.clear();
    };
    for (size_t i = 0; i < Line.size(); ++i) {
        const char c = Line[i];
        if (c == '\\' && i + 1 < Line.size()) {
            const char next = Line[++i];
            item += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else if (c == ';') {
            take();
        } else {
            item += c;
        }
    }
    if (!item.empty()) take();
    return line;
}

// ---------------------------------------------------------------------------
// The service

TShopKartByBatch::TShopKartByBatch(std::string DatabaseName) : DatabaseName(std::move(DatabaseName)) {}

TShopKartByBatch::TShopKartByBatch(TShop& Shop) : DatabaseName(Shop.DatabaseName()), shop_(&Shop) {
    if (DatabaseName.empty()) DatabaseName = MainConnectionName;
}

TShopKartByBatch::~TShopKartByBatch() = default;

TShop* TShopKartByBatch::shop() const { return shop_ ? shop_ : MainShop; }

void TShopKartByBatch::logError(const std::string& Line) const {
    if (TShop* s = shop()) s->WriteErrorLog(Line);
}

std::string TShopKartByBatch::GetBatchListFieldName(int IdBatchList) const {
    const std::string prefix = std::to_string(IdBatchList) + "=";
    for (const std::string& line : BatchListNames)
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    if (!BatchListNames.empty()) return {};
    try {
        const TSelectedRows r = batchRows(connection(), "SELECT FieldName FROM BatchList WHERE Id = :Id",
                                          {{"Id", qx::db::Value(IdBatchList)}});
        return r.Empty() ? std::string() : Trim(r.Field(0, "FieldName").asString());
    } catch (const std::exception& e) {
        logError(e.what());
        return {};
    }
}

void TShopKartByBatch::ReadSettings(TcsCommonSetting& Settings) {
    UseKartByBatch = Settings.ReadBool(kBatchSection, "UseKartByBatch", false, "Использовать параллельную картотеку");
    OutOrderListFields.clear();
    MovesForAssignDocIn.clear();
    MovesForAssignDocOut.clear();
    BatchListNames.clear();
    if (!UseKartByBatch) {
        KartByBatchScheme = 0;
        return;
    }
    try {
        const TSelectedRows r = batchRows(connection(), "SELECT Id, FieldName FROM BatchList ORDER BY Id", {});
        for (size_t i = 0; i < r.Rows.size(); ++i)
            BatchListNames.push_back(std::to_string(qx::db::intOf(r.Field(i, "Id"))) + "=" +
                                     Trim(r.Field(i, "FieldName").asString()));
    } catch (const std::exception& e) {
        logError(e.what());
    }
    const int scheme = Settings.ReadChoice(kBatchSection, "KartByBatchScheme", "IdLabel;IdLabel, IdSection;IdLabel, IdShop",
                                           0, "Схема для хранения и списания количества");
    if (scheme >= 0 && scheme <= 2) KartByBatchScheme = scheme;
    if (KartByBatchScheme > 1)
        ShowWarning("Внимание !!! В текущей версии не поддерживается тип параллельной картотеки: <IdLabel, IdShop>");
    Settings.ReadTableSet(kBatchSection, "MovesForAssignDocIn", MovesForAssignDocIn, kMovesForAssign, "",
                          "Распределение ТМЦ по партиям в приходных документах ");
    Settings.ReadTableSet(kBatchSection, "MovesForAssignDocOut", MovesForAssignDocOut, kMovesForAssign, "",
                          "Распределение ТМЦ по партиям в расходных документах ");
    Settings.ReadString(kBatchSection, "OutOrderListFields", OutOrderListFields, "",
                        "Перечень полей для сортировки при авто-подборе партий");
}

TqxSqlConnection& TShopKartByBatch::connection() const { return ConnectionByName(DatabaseName); }

// ---------------------------------------------------------------------------
// Storage keys

TBatchKey TShopKartByBatch::StorageKey(int IdSection, int IdShop) const {
    switch (KartByBatchScheme) {
    case 1: return {IdSection, IdShop};
    case 2: return {0, IdShop};
    default: return {0, 0};
    }
}

TBatchDocSide TShopKartByBatch::SideOf(int IdType, int IdSpr) const {
    if (IdType <= 0) return {};
    const TSelectedRows t = batchRows(connection(), "SELECT Has_row, IdShop FROM Type_oper WHERE Id = :Id",
                                      {{"Id", qx::db::Value(IdType)}});
    if (t.Empty()) return {};
    return {qx::db::intOf(t.Field(0, "Has_row")) == 1, IdSpr, qx::db::intOf(t.Field(0, "IdShop"))};
}

std::vector<TBatchKey> TShopKartByBatch::RowKeys(const TBatchDocSide& Debit, const TBatchDocSide& Credit,
                                                 bool Outgoing) const {
    const TBatchDocSide& own = Outgoing ? Credit : Debit;
    const TBatchDocSide& other = Outgoing ? Debit : Credit;
    std::vector<TBatchKey> keys;
    for (const TBatchDocSide* side : {&own, &other}) {
        if (!side->KeepsStock) continue;
        const TBatchKey key = StorageKey(*side);
        if (keys.empty() || keys[0] != key) keys.push_back(key);
    }
    if (keys.empty()) keys.push_back(StorageKey(own));
    return keys;
}

int TShopKartByBatch::GroupOfSection(int IdSection) const {
    return qx::db::intOf(SelectOneValue(DatabaseName,
                                        "SELECT FIRST 1 t.IdShop FROM CommonSpr c\n"
                                        "  JOIN Type_oper t ON t.Has_row = 1 AND t.Type_spr = c.Id_Type\n"
                                        "WHERE c.Id = :Id",
                                        {{"Id", qx::db::Value(IdSection)}}));
}

// ---------------------------------------------------------------------------
// Stock

bool TShopKartByBatch::AddKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, double Delta) {
    LastError.clear();
    try {
        // One statement adds to the stock row or makes it; the unique key
        // keeps two workstations from making two rows of one key.
        TcsExecSQLQuery q;
        q.SetSQLConnection(&connection());
        q.SetSQL("MERGE INTO KartByBatch k\n"
                 "USING (SELECT CAST(:IdLabelByBatch AS INTEGER) AS IdLabelByBatch, CAST(:IdSection AS INTEGER) AS "
                 "IdSection,\n"
                 "  CAST(:IdShop AS INTEGER) AS IdShop, CAST(:IdLabel AS INTEGER) AS IdLabel,\n"
                 "  CAST(:Kol AS DOUBLE PRECISION) AS Kol FROM rdb$database) s\n"
                 "ON k.IdLabelByBatch = s.IdLabelByBatch AND k.IdSection = s.IdSection AND k.IdShop = s.IdShop\n"
                 "WHEN MATCHED THEN UPDATE SET KolTek = COALESCE(k.KolTek, 0) + s.Kol\n"
                 "WHEN NOT MATCHED THEN INSERT (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, Kol0, KolTek, "
                 "KolInvoice)\n"
                 "  VALUES (GEN_ID(KartByBatch, 1), s.IdLabelByBatch, s.IdSection, s.IdShop, s.IdLabel, 0, s.Kol, 0)");
        q.ParamByName("IdLabelByBatch") = IdLabelByBatch;
        q.ParamByName("IdSection") = IdSection;
        q.ParamByName("IdShop") = IdShop;
        q.ParamByName("IdLabel") = IdLabel;
        q.ParamByName("Kol") = Delta;
        if (TShop* s = shop()) {
            std::string error;
            if (s->ExecQueryWithError(&q, error)) return true;
            LastError = error;
            return false;
        }
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopKartByBatch::UpdateKolTekInKartByBatch(int IdDoc, int IdShop, int IdSection, int Koef) {
    LastError.clear();
    TShop* s = shop();
    if (s && s->UseSTPForUpdateKart) {
        try {
            TcsExecSQLQuery q;
            q.SetSQLConnection(&connection());
            q.SetSQL("EXECUTE PROCEDURE UPDATEKOLTEKINKARTBYBATCH(:IdDoc, :IdShop, :IdSection, :Koef)");
            q.ParamByName("IdDoc") = IdDoc;
            q.ParamByName("IdShop") = IdShop;
            q.ParamByName("IdSection") = IdSection;
            q.ParamByName("Koef") = Koef;
            q.ExecSQL();
            return true;
        } catch (const std::exception& e) {
            LastError = e.what();
            logError("******************" + NowToStr() + "  Ошибка при выполнении StoredProc: UPDATEKOLTEKINKART");
            logError("IdDoc = " + std::to_string(IdDoc));
            logError("IdSection = " + std::to_string(IdSection));
            logError("IdShop = " + std::to_string(IdShop));
            logError("Koef = " + std::to_string(Koef));
            logError("");
            return false;
        }
    }
    struct Row {
        int idLabel, card, status;
        double kol;
    };
    std::vector<Row> rows;
    try {
        const TSelectedRows r = batchRows(
            connection(),
            "SELECT DocByBatch.IdLabel, DocByBatch.IdLabelByBatch, DocByBatch.Kol, LabelByBatch.Status AS LabelStatus\n"
            "FROM DocByBatch\n"
            "\tLEFT OUTER JOIN LabelByBatch ON DocByBatch.IdLabelByBatch = LabelByBatch.Id\n"
            "WHERE DocByBatch.IdDoc = :IdDoc AND DocByBatch.IdLabelByBatch > 0\n"
            "  AND COALESCE(DocByBatch.IdSection, 0) = :IdSection AND COALESCE(DocByBatch.IdShop, 0) = :IdShop\n"
            "ORDER BY DocByBatch.Id",
            {{"IdDoc", qx::db::Value(IdDoc)}, {"IdSection", qx::db::Value(IdSection)}, {"IdShop", qx::db::Value(IdShop)}});
        for (size_t i = 0; i < r.Rows.size(); ++i)
            rows.push_back({qx::db::intOf(r.Field(i, "IdLabel")), qx::db::intOf(r.Field(i, "IdLabelByBatch")),
                            qx::db::intOf(r.Field(i, "LabelStatus")), r.Field(i, "Kol").asNumber()});
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    for (const Row& r : rows) {
        // A card a posted row uses is open again.
        if (r.status < 0) {
            try {
                TcsExecSQLQuery q;
                q.SetSQLConnection(&connection());
                q.SetSQL("UPDATE LabelByBatch SET Status = 0 WHERE Id = :Id");
                q.ParamByName("Id") = r.card;
                q.ExecSQL();
            } catch (const std::exception& e) {
                LastError = e.what();
                return false;
            }
        }
        if (!AddKolTek(IdShop, IdSection, r.idLabel, r.card, r.kol * Koef)) return false;
    }
    return true;
}

bool TShopKartByBatch::PostDoc(const qx::db::DataSet& Header, int Koef) {
    LastError.clear();
    const int idDoc = qx::db::intOf(Header, "Id");
    TBatchDocSide debit, credit;
    try {
        debit = SideOf(qx::db::intOf(Header, "IdType1"), qx::db::intOf(Header, "IdSpr1"));
        credit = SideOf(qx::db::intOf(Header, "IdType2"), qx::db::intOf(Header, "IdSpr2"));
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    // A side that keeps no stock has neither section nor group here.
    if (!debit.KeepsStock) debit = {};
    if (!credit.KeepsStock) credit = {};
    bool ok = true;
    auto apply = [&](const TBatchDocSide& Side, int Sign) {
        const TBatchKey key = StorageKey(Side);
        ok = ok && UpdateKolTekInKartByBatch(idDoc, key.IdShop, key.IdSection, Sign * Koef);
    };
    switch (KartByBatchScheme) {
    case 1:
        if (debit.IdSection > 0 && debit.IdSection != credit.IdSection) apply(debit, 1);
        if (credit.IdSection > 0 && credit.IdSection != debit.IdSection) apply(credit, -1);
        break;
    case 2:
        if (debit.IdShop > 0 && debit.IdShop != credit.IdShop) apply(debit, 1);
        if (credit.IdShop > 0 && credit.IdShop != debit.IdShop) apply(credit, -1);
        break;
    default:
        if (debit.KeepsStock && !credit.KeepsStock) apply(debit, 1);
        if (credit.KeepsStock && !debit.KeepsStock) apply(credit, -1);
        break;
    }
    return ok;
}

double TShopKartByBatch::GetKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch) {
    const qx::db::Value v =
        SelectOneValue(DatabaseName,
                       "SELECT KolTek FROM KartByBatch\n"
                       "WHERE IdLabelByBatch = :IdLabelByBatch AND IdLabel = :IdLabel AND IdSection = :IdSection AND "
                       "IdShop = :IdShop",
                       {{"IdLabelByBatch", qx::db::Value(IdLabelByBatch)},
                        {"IdLabel", qx::db::Value(IdLabel)},
                        {"IdSection", qx::db::Value(IdSection)},
                        {"IdShop", qx::db::Value(IdShop)}});
    return v.isNull() ? 0.0 : v.asNumber();
}

double TShopKartByBatch::GetFreeKol(int IdLabel, int IdLabelByBatch, int IdSection, int IdRowDoc, double& KolTek,
                                    double& Reserved, double& Other) {
    const TBatchKey key = StorageKey(IdSection, GroupOfSection(IdSection));
    KolTek = GetKolTek(key.IdShop, key.IdSection, IdLabel, IdLabelByBatch);
    Reserved = 0;
    if (TShop* s = shop()) Reserved = s->Service<TShopTempKart>().GetReservedKolByBatch(IdSection, IdLabelByBatch, IdRowDoc);
    Other = 0;
    return KolTek - Reserved - Other;
}

TcsViewQuery& TShopKartByBatch::GetBatchCard(int IdLabelByBatch) {
    if (!card_) {
        card_ = std::make_unique<TcsViewQuery>();
        card_->SetSQLConnection(&connection());
        card_->SetSQL("SELECT * FROM LabelByBatch WHERE Id = :IdLabelByBatch");
    }
    card_->close();
    card_->ParamByName("IdLabelByBatch") = IdLabelByBatch;
    card_->open();
    return *card_;
}

std::string TShopKartByBatch::GetBatchesOfDocs(std::string_view IdDocs) {
    std::vector<int> ids;
    for (const std::string& item : SplitText(IdDocs, ','))
        if (const std::string t = Trim(item); !t.empty()) {
            char* end = nullptr;
            const long v = std::strtol(t.c_str(), &end, 10);
            if (end && *end == '\0') ids.push_back(static_cast<int>(v));
        }
    std::string out;
    // In packets, each id a bound value.
    constexpr size_t kPacket = 200;
    std::vector<int> seen;
    for (size_t from = 0; from < ids.size(); from += kPacket) {
        std::string sql = "SELECT DISTINCT IdLabelByBatch FROM DocByBatch WHERE IdDoc IN (";
        TSqlParamValues params;
        for (size_t i = from; i < ids.size() && i < from + kPacket; ++i) {
            const std::string name = "D" + std::to_string(i - from);
            sql += (i > from ? ", :" : ":") + name;
            params.emplace_back(name, qx::db::Value(ids[i]));
        }
        const TSelectedRows r = batchRows(connection(), sql + ") ORDER BY 1", params);
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int card = qx::db::intOf(r.Field(i, "IdLabelByBatch"));
            if (std::find(seen.begin(), seen.end(), card) != seen.end()) continue;
            seen.push_back(card);
            out += std::to_string(card) + ",";
        }
    }
    return out;
}

void TShopKartByBatch::InsertDocByBatch(TqxSqlConnection& Connection, int Id, const TDocByBatchRow& Row) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdRow, IdLabelByBatch, IdLabel, Kol, IsDocIn, IdShop, "
             "IdSection, IdDocBack, IdRowBack) VALUES (:Id, :IdDoc, :IdRowDoc, :IdRowDoc, :IdLabelByBatch, :IdLabel, "
             ":Kol, :IsDocIn, :IdShop, :IdSection, :IdDocBack, :IdRowBack)");
    q.ParamByName("Id") = qx::db::Value(Id);
    q.ParamByName("IdDoc") = qx::db::Value(Row.IdDoc);
    q.ParamByName("IdRowDoc") = qx::db::Value(Row.IdRowDoc);
    q.ParamByName("IdLabelByBatch") = qx::db::Value(Row.IdLabelByBatch);
    q.ParamByName("IdLabel") = qx::db::Value(Row.IdLabel);
    q.ParamByName("Kol") = qx::db::Value(Row.Kol);
    q.ParamByName("IsDocIn") = qx::db::Value(Row.IsDocIn);
    q.ParamByName("IdShop") = qx::db::Value(Row.IdShop);
    q.ParamByName("IdSection") = qx::db::Value(Row.IdSection);
    q.ParamByName("IdDocBack") = qx::db::Value(Row.IdDocBack);
    q.ParamByName("IdRowBack") = qx::db::Value(Row.IdRowBack);
    q.ExecSQL();
}
