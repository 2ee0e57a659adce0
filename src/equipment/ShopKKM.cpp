#include "equipment/ShopKKM.h"

#include "core/data/CommonSql.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "equipment/csScaner.h"
#include "trade/core/Shop.h"

namespace {

Currency docSum(TShop& Shop, int IdDoc) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL("SELECT Summa FROM Main WHERE Id = :Id");
    q.ParamByName("Id") = qx::db::Value(IdDoc);
    q.open();
    if (q.isEmpty() || q.fieldByName("Summa").isNull()) return Currency();
    return Currency::fromRaw(q.fieldByName("Summa").asCurrency());
}

void writeMain(TShop& Shop, int IdDoc, const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    q.ParamByName("Id") = qx::db::Value(IdDoc);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    q.ExecSQL();
}

// At most Chars characters, cut between characters.
std::string cutChars(const std::string& Text, size_t Chars) {
    size_t bytes = 0;
    for (size_t n = 0; n < Chars && bytes < Text.size(); ++n) {
        ++bytes;
        while (bytes < Text.size() && (static_cast<unsigned char>(Text[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    return Text.substr(0, bytes);
}

} // namespace

bool TShop_KKM::finish(int IdDoc, int Result, const std::string& Number) {
    if (Result == 0) {
        writeMain(shop_, IdDoc,
                  "UPDATE Main SET IsKKM = 1, DateTime_KKM = CURRENT_TIMESTAMP, KKM_NKkm = :NKkm, KKM_Pok = :Number "
                  "WHERE Id = :Id",
                  {{"NKkm", qx::db::Value(Cash->SerialNumber())}, {"Number", qx::db::Value(Number)}});
        LastError.clear();
        return true;
    }
    std::string error;
    Cash->GetLastError(error);
    LastError = error;
    // The receipt that failed is not left open, and the document tells why
    // it has no fiscal mark.
    Cash->CancelCheck();
    writeMain(shop_, IdDoc, "UPDATE Main SET DateTime_KKM = NULL, SystemPrim = :Text WHERE Id = :Id",
              {{"Text", qx::db::Value(cutChars("Ошибка на ККМ: " + error, 100))}});
    return false;
}

bool TShop_KKM::CloseCheckByDoc(int IdDoc, const Moves&) {
    if (!Cash) return false;
    std::string number;
    const int result = Cash->CloseCheck(docSum(shop_, IdDoc), number);
    return finish(IdDoc, result, number);
}

bool TShop_KKM::PrintCheckByDoc(int, int IdDoc, int, const Moves&, bool, int) {
    if (!Cash) return false;
    std::string number;
    return finish(IdDoc, Cash->PrintCheck(false, docSum(shop_, IdDoc), number), number);
}

bool TShop_KKM::PrintReturnCheckByDoc(int, int IdDoc, const Moves&, bool, int) {
    if (!Cash) return false;
    std::string number;
    return finish(IdDoc, Cash->PrintCheck(true, docSum(shop_, IdDoc), number), number);
}

void TShop_KKM::ReadMovePayKinds(Moves& M) {
    M.KindOfPayKKM = 0;
    if (M.IsKKM <= 0) return;
    const TSqlCondition ids = SQLWhereFromCommaString(M.KKM_PayList, "Id");
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT KINDOFPAYKKM FROM Kkm_PayList WHERE Status >= 0" + (ids.Empty() ? std::string() : " AND " + ids.Text) +
             " ORDER BY Code");
    for (const auto& [name, value] : ids.Params) q.ParamByName(name) = value;
    q.open();
    if (!q.isEmpty() && !q.fieldByName("KINDOFPAYKKM").isNull()) M.KindOfPayKKM = q.fieldByName("KINDOFPAYKKM").asInteger();
    if (M.KindOfPayKKM > 0 && shop_.UseKKM && !(Cash && Cash->PrintCheckAfterClose) && M.KindChekKKM == 1)
        M.KindChekKKM = 3;
}

bool TShop_KKM::SelectPayList(const Moves& M, std::string& PayList) {
    PayList = M.KKM_PayList;
    const TSqlCondition ids = SQLWhereFromCommaString(M.KKM_PayList, "Id");
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT Id, Name FROM Kkm_PayList WHERE Status >= 0" + (ids.Empty() ? std::string() : " AND " + ids.Text) +
             " ORDER BY Code, Id");
    for (const auto& [name, value] : ids.Params) q.ParamByName(name) = value;
    q.open();
    std::vector<std::pair<int, std::string>> kinds;
    for (; !q.eof(); q.next()) {
        const qx::db::Field& name = q.fieldByName("Name");
        kinds.emplace_back(q.fieldByName("Id").asInteger(), name.isNull() ? std::string() : name.asString());
    }
    q.close();
    if (kinds.empty()) return true;
    int chosen = 1;
    if (kinds.size() > 1) {
        // A name becomes a button caption: the characters that the button
        // text gives a meaning to are left out.
        std::string buttons;
        for (size_t i = 0; i < kinds.size(); ++i) {
            std::string caption;
            for (char c : kinds[i].second)
                if (c != ',' && c != ';' && c != '(' && c != ')' && c != '!' && c != '?') caption += c;
            size_t b = caption.find_first_not_of(' '), e = caption.find_last_not_of(' ');
            caption = b == std::string::npos ? "Вид оплаты " + std::to_string(kinds[i].first) : caption.substr(b, e - b + 1);
            buttons += (i == 0 ? "!" : "") + caption + ",";
        }
        buttons += "?Отмена(bkCancel)";
        chosen = AnyDialog("Печать чека на ККМ", "Выберите вид оплаты", buttons);
        if (chosen < 1 || chosen > static_cast<int>(kinds.size())) return false;
    }
    PayList = std::to_string(kinds[static_cast<size_t>(chosen) - 1].first);
    return true;
}

void StartShopKKM(TShop& Shop) {
    Shop.ShopKKM = &Shop.Service<TShop_KKM>();
    if (Shop.Devices && Shop.Devices->Cash && Shop.Devices->Cash->DeviceUse) Shop.ShopKKM->Cash = Shop.Devices->Cash;
    // The workstation's customer display echoes the rows; the equipment owns it.
    if (Shop.Devices && Shop.Devices->Display)
        Shop.ShopKKM->Display = std::shared_ptr<TcsDisplay>(std::shared_ptr<void>(), Shop.Devices->Display);
}
