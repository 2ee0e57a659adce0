#include "bookkeeping/BuhOper.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csViewQuery.h"
#include "platform/db/Field.h"
#include "trade/core/Shop.h"

#include <stdexcept>
#include <vector>

void TBuhOper::ReadSettings(TcsCommonSetting& Settings) {
    DontEditOperByDoc = Settings.ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "DontEditOperByDoc", false,
                                          "Запрет редактирования проводок по документу");
}

bool TBuhOper::CheckDeleteByDoc(int /*IdMain*/, std::string& ErrorText, bool /*Flag*/) {
    ErrorText.clear();
    return true;
}

int TBuhOper::CountByDoc(int IdMain) {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT COUNT(*) AS Cnt FROM BuhOper WHERE IdMain = :IdMain");
    OpenByParam(&q, "IdMain", Variant(IdMain));
    return q.isEmpty() ? 0 : q["Cnt"].asInteger();
}

bool TBuhOper::DeleteByDoc(int IdDoc, std::string& ErrorText, bool Check, bool SkipManual,
                           const std::string& /*Note*/) {
    ErrorText.clear();
    try {
        std::vector<int> ids;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL("SELECT * FROM BuhOper WHERE IdMain = :IdMain ORDER BY Id");
            OpenByParam(&q, "IdMain", Variant(IdDoc));
            for (; !q.eof(); q.next()) {
                const qx::db::Field* manual = q.findField("IsManual");
                if (SkipManual && manual && !manual->isNull() && manual->asInteger() == 1) continue;
                ids.push_back(q["Id"].asInteger());
            }
        }
        if (Check && !ids.empty() && !CheckDeleteByDoc(IdDoc, ErrorText, false)) return false;
        TcsViewQuery del;
        del.SetSQLConnection(&shop_.Connection());
        del.SetSQL("DELETE FROM BuhOper WHERE Id = :Id");
        for (int id : ids) {
            del.ParamByName("Id") = id;
            del.ExecSQL();
        }
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}
