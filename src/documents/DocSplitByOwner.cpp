// Splitting a saved draft by the owners of its goods.

#include "documents/DocSplitByOwner.h"
#include "documents/DocumentSettings.h"
#include "platform/os/NameValue.h"
#include "trade/core/ShopSql.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopDoc.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <stdexcept>

// Reads the text SplitDocBySubject builds: "50=0;101=3" gives (50, 0) and (101, 3), the original
// document first. Parts without "=" or with a document id not above 0 are skipped; order and
// duplicates are kept.
std::vector<std::pair<int, int>> ParseSplitPairs(const std::string& Pairs) {
    std::vector<std::pair<int, int>> out;
    for (const std::string& part : SplitText(Pairs, ';')) {
        const qx::os::NameValue nv = qx::os::splitNameValue(part);
        if (!nv.hasEquals) continue;
        const int id = StrToIntSafe(Trim(nv.name));
        if (id > 0) out.emplace_back(id, StrToIntSafe(Trim(nv.value)));
    }
    return out;
}

namespace docsplit {

using TSplitParams = std::vector<std::pair<std::string, qx::db::Value>>;

constexpr auto& splitOpen = OpenShopQuery;
constexpr auto& exec = ExecShopSql;

// A column name as the catalogue gives it, fit to stand in SQL text.
bool splitPlainIdentifier(const std::string& Name) {
    // Column names are joined into the INSERT text, where they cannot be bound, so only ASCII
    // letters, digits, "_" and "$" pass.
    if (Name.empty() || Name.size() > 63) return false;
    for (char ch : Name)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '$'))
            return false;
    return true;
}

// The stored columns of Main other than Id and IdSubject, from the catalogue.
std::vector<std::string> headerCopyColumns(TShop& Shop) {
    // Reading the catalogue keeps the header copy complete when Main gets a new column. Computed
    // columns are left out because they cannot be inserted into.
    auto q = splitOpen(Shop,
                  "SELECT TRIM(rf.RDB$FIELD_NAME) AS Name FROM RDB$RELATION_FIELDS rf "
                  "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                  "WHERE rf.RDB$RELATION_NAME = 'MAIN' AND f.RDB$COMPUTED_BLR IS NULL ORDER BY rf.RDB$FIELD_POSITION",
                  {});
    std::vector<std::string> columns;
    for (; !q->eof(); q->next()) {
        // Id and IdSubject get their own values in the INSERT, so listing them here would name
        // them twice.
        const std::string name = Trim(q->fieldByName("Name").asString());
        // The split-off part is a document of this base: the origin of an
        // imported document stays with the document itself.
        if (name == "ID" || name == "IDSUBJECT" || name == "IDOWNERDOC" || name == "IDINOWNER") continue;
        // Stops the split instead of leaving the column out, which would lose header data in the
        // new document.
        if (!splitPlainIdentifier(name)) throw std::runtime_error("Недопустимое имя поля заголовка документа: " + name);
        columns.push_back(name);
    }
    return columns;
}

// The subject bound to one of the payment kinds at this workstation, 0 when none.
int subjectByPayment(TShop& Shop, const std::string& PayList) {
    std::string in;
    TSplitParams params;
    for (const std::string& part : SplitText(PayList, ',')) {
        const std::string id = Trim(part);
        if (id.empty()) continue;
        // Numbered by params.size(), so blank parts leave no gap: "3, ,8" gives ":Pay0, :Pay1".
        const std::string name = "Pay" + std::to_string(params.size());
        in += (in.empty() ? ":" : ", :") + name;
        params.emplace_back(name, qx::db::Value(StrToIntSafe(id)));
    }
    // An empty list would make "IN ()", which is not valid SQL.
    if (params.empty()) return 0;
    const std::string computer = Shop.User ? Shop.User->ComputerName : Shop.ComputerName;
    // Upper case on both sides makes the comparison ignore letter case.
    params.emplace_back("Computername", qx::db::Value(UpperCaseRus(computer)));
    auto q = splitOpen(Shop,
                  "SELECT FIRST 1 p.IdSubject AS IdLabelOwner FROM RESTAURANT_STATIONS s, KKM_PAYLISTBYSTATIONS p "
                  "WHERE UPPER(s.Computername) = :Computername AND s.Id = p.IdStation AND p.IdPay IN (" +
                      in + ") AND p.IdSubject > 0",
                  params);
    return q->isEmpty() ? 0 : qx::db::intOf(*q, "IdLabelOwner");
}

} // namespace docsplit

using namespace docsplit;

// Leaves the original document to the first owner and moves the rows of each further owner under a
// copied header. Pairs is output only and has three outcomes: empty when the document cannot be
// read, the document with its old subject when the split fails, and the resulting documents with
// their subjects on success.
bool TShopDoc::SplitDocBySubject(int IdDoc, std::string& Pairs, const std::string& PayList, std::string& ErrorText) {
    ErrorText.clear();
    TSplitParams doc = {{"IdDoc", qx::db::Value(IdDoc)}};
    int subjectBefore = 0;
    try {
        auto h = splitOpen(shop_, "SELECT IdSubject FROM Main WHERE Id = :IdDoc", doc);
        if (h->isEmpty()) {
            Pairs.clear();
            ErrorText = "Документ не найден (Id=" + std::to_string(IdDoc) + ")";
            return false;
        }
        subjectBefore = qx::db::intOf(*h, "IdSubject");
    } catch (const std::exception& e) {
        Pairs.clear();
        ErrorText = e.what();
        return false;
    }
    // Set before any change, so a caller that gets false still has the state of the unsplit
    // document.
    Pairs = std::to_string(IdDoc) + "=" + std::to_string(subjectBefore);

    TqxSqlConnection& conn = shop_.Connection();
    try {
        OwnGlobalTransaction tx(conn);
        std::vector<int> owners;
        // A subject bound to a payment kind becomes the sole owner, so the document is not split
        // and takes over that subject whole.
        if (DocumentSettingsOf(shop_).isControlSubjectByKKMPay && !Trim(PayList).empty()) {
            if (const int subject = subjectByPayment(shop_, PayList); subject > 0) owners.push_back(subject);
        }
        // Otherwise the owners come from the goods. The LEFT JOINs give a document without rows
        // the single owner 0, so an empty result means there is no such document.
        if (owners.empty()) {
            // Goods without an owner count as owner 0, which comes first:
            // their rows never leave the document.
            auto q = splitOpen(shop_,
                          "SELECT DISTINCT COALESCE(l.IdOwner, 0) AS IdLabelOwner FROM Main m "
                          "LEFT JOIN Doc d ON d.IdDoc = m.Id LEFT JOIN Label l ON l.Id = d.IdLabel "
                          "WHERE m.Id = :IdDoc ORDER BY 1",
                          doc);
            for (; !q->eof(); q->next()) owners.push_back(qx::db::intOf(*q, "IdLabelOwner"));
        }
        if (owners.empty()) throw std::runtime_error("Документ не найден (Id=" + std::to_string(IdDoc) + ")");

        // For document 50 with owners 0, 3 and 7 and new ids 101 and 102 the text ends as
        // "50=0;101=3;102=7".
        std::string pairs = std::to_string(IdDoc) + "=" + std::to_string(owners.front());
        docsplit::exec(shop_, "UPDATE Main SET IdSubject = :IdSubject WHERE Id = :IdDoc",
             {{"IdSubject", qx::db::Value(owners.front())}, {"IdDoc", qx::db::Value(IdDoc)}});
        std::string columns;
        // Each name is led by a comma because the list follows IdSubject in both halves of the
        // INSERT; using one list for both keeps columns and values in the same order.
        if (owners.size() > 1)
            for (const std::string& c : headerCopyColumns(shop_)) columns += ", " + c;
        std::string text;
        for (size_t i = 1; i < owners.size(); ++i) {
            // Only a real split needs new ids; a document with one owner gets by without a
            // generator.
            if (!shop_.GenId) throw std::runtime_error("Нет генератора идентификаторов");
            const int idNew = shop_.GenId->NextId("MAIN");
            // The new header keeps number, date, parties and the rest.
            docsplit::exec(shop_,
                 "INSERT INTO Main (Id, IdSubject" + columns + ") SELECT :IdNew, :IdSubject" + columns +
                     " FROM Main WHERE Id = :IdDoc",
                 {{"IdNew", qx::db::Value(idNew)}, {"IdSubject", qx::db::Value(owners[i])}, {"IdDoc", qx::db::Value(IdDoc)}});
            pairs += ";" + std::to_string(idNew) + "=" + std::to_string(owners[i]);
            // Runs before the batch and cell updates, which find the moved rows by their new
            // IdDoc. A row whose item is missing in Label gives NULL here and stays.
            docsplit::exec(shop_,
                 "UPDATE Doc SET IdDoc = :IdNewDoc WHERE IdDoc = :IdDoc AND "
                 "(SELECT COALESCE(l.IdOwner, 0) FROM Label l WHERE l.Id = Doc.IdLabel) = :IdLabelOwner",
                 {{"IdNewDoc", qx::db::Value(idNew)}, {"IdDoc", qx::db::Value(IdDoc)},
                  {"IdLabelOwner", qx::db::Value(owners[i])}});
            // The batch and cell records of the moved rows go with them.
            docsplit::exec(shop_,
                 "UPDATE DocByBatch SET IdDoc = :IdNewDoc WHERE IdDoc = :IdDoc AND "
                 "IdRow IN (SELECT d.Id FROM Doc d WHERE d.IdDoc = :IdMoved)",
                 {{"IdNewDoc", qx::db::Value(idNew)}, {"IdDoc", qx::db::Value(IdDoc)}, {"IdMoved", qx::db::Value(idNew)}});
            docsplit::exec(shop_,
                 "UPDATE DocByCell SET IdDoc = :IdNewDoc WHERE IdDoc = :IdDoc AND "
                 "IdRowDoc IN (SELECT d.Id FROM Doc d WHERE d.IdDoc = :IdMoved)",
                 {{"IdNewDoc", qx::db::Value(idNew)}, {"IdDoc", qx::db::Value(IdDoc)}, {"IdMoved", qx::db::Value(idNew)}});
            // Recalculated inside the transaction; false becomes an exception, so one failed
            // document undoes the whole split.
            if (!RecalcNalog(idNew, true, text, false, false)) throw std::runtime_error(text);
        }
        // The original comes last, when the rows of the other owners have left it.
        if (!RecalcNalog(IdDoc, true, text, false, false)) throw std::runtime_error(text);
        tx.commit();
        // Assigned after commit, so a failed commit still leaves the pairs of the unsplit
        // document.
        Pairs = pairs;
        return true;
    } catch (const std::exception& e) {
        ErrorText = std::string("Ошибка при разделении документа по субъектам хозяйствования: ") + e.what();
        return false;
    }
}
