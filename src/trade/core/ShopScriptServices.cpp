// Services of scripts, report functions and forms: the constants' test,
// common settings by key, working-day arithmetic, the action log's file
// protocols, the work log and the connection check.

#include "trade/core/Shop.h"
#include "trade/core/ShopColumns.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/ReadQuery.h"
#include "users/User.h"

#include <fstream>

using namespace shopcolumns;

namespace {

// Whether a value compares equal to an unassigned one: every kind's zero
// ("", 0, False, the zero date) does, Null does not.
bool equalsUnassigned(const Variant& V) {
    switch (V.kind()) {
    case Variant::Kind::Unassigned: return true;
    case Variant::Kind::Bool: return !*V.asBool();
    case Variant::Kind::Int: return *V.asInt() == 0;
    case Variant::Kind::Float: return *V.asFloat() == 0;
    case Variant::Kind::Money: return V.asMoney()->raw() == 0;
    case Variant::Kind::Date: return V.asDate()->Value == 0;
    case Variant::Kind::Text: return V.asText()->empty();
    default: return false;
    }
}

// " and <condition on TypeOff>": the listed kinds, or every kind above 0.
TSqlCondition typeOffCondition(std::string_view TypeOffList) {
    if (Trim(TypeOffList).empty()) return {" and TypeOff > 0", {}};
    TSqlCondition c = SQLWhereFromCommaString(TypeOffList, "TypeOff", "TypeOff");
    if (c.Empty()) return {" and TypeOff > 0", {}};
    c.Text = " and " + c.Text;
    return c;
}

void askToEnd(const std::function<void()>& Terminate) {
    if (ShowQuest("Потеряна связь с сервером БД.\rЗавершить выполнение программы?") == 1 && Terminate) Terminate();
}

qx::db::Value dateValue(TDateTime D) { return qx::db::Value(D.datePart()); }

} // namespace

// ---------------------------------------------------------------------------
// Constants and settings

bool TShop::IsExistConst(std::string_view Name) const { return !equalsUnassigned(GetConst(Name)); }

std::string TShop::GetSettingValue(std::string_view VarName) {
    const std::string key = UpperCaseRus(VarName);
    if (auto it = settingValues_.find(key); it != settingValues_.end()) return it->second;
    // The key as written and upper-cased: names are stored as their settings
    // spell them. The section is not asked; the first row found counts.
    TcsViewQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("select VarType, VarValue from CommonSetting where VarName = :VarName or VarName = :UpperName "
             "order by Id");
    q.ParamByName("VarName") = qx::db::Value(std::string(VarName));
    q.ParamByName("UpperName") = qx::db::Value(key);
    const TSelectedRows rows = OpenRows(q);
    std::string result;
    if (!rows.Empty()) {
        const std::string value = asText(rows.Field(0, "VarValue"));
        const qx::db::Value type = rows.Field(0, "VarType");
        result = !type.isNull() && asInt(type) == 0 ? (StrToBoolRus(value) ? "1" : "0") : value;
    }
    if (!result.empty()) settingValues_[key] = result;
    return result;
}

// ---------------------------------------------------------------------------
// Working days

int TShop::GetOffWorkDayCount(std::string_view TypeOffList, TDateTime DateFrom, TDateTime DateTo) {
    const TSqlCondition kinds = typeOffCondition(TypeOffList);
    TcsViewQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("select Count(Id) from OffWorkDays where Dat >= :DateFrom and Dat <= :DateTo and Status >= 0" +
             kinds.Text);
    kinds.ApplyTo(q);
    q.ParamByName("DateFrom") = dateValue(DateFrom);
    q.ParamByName("DateTo") = dateValue(DateTo);
    const TSelectedRows rows = OpenRows(q);
    return rows.Empty() ? 0 : asInt(rows.Rows[0][0]);
}

TDateTime TShop::IncDateWithHoliday(int Days, std::string_view TypeOffList, TDateTime Date) {
    TDateTime result = Date + Days;
    const TSqlCondition kinds = typeOffCondition(TypeOffList);
    TcsViewQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("select Dat, TypeOff from OffWorkDays where Dat >= :Dat and Status >= 0 " + kinds.Text +
             " order by Dat");
    kinds.ApplyTo(q);
    q.ParamByName("Dat") = dateValue(Date);
    const TSelectedRows rows = OpenRows(q);
    // A date that is off for two reasons (a Sunday that is also a holiday)
    // is still one day: it moves the result once.
    TDateTime last;
    bool first = true;
    for (const auto& row : rows.Rows) {
        const TDateTime day = asDateTime(row[0]).datePart();
        if (!first && day == last) continue;
        first = false;
        last = day;
        if (day > result.datePart()) break;
        result = result + 1;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Action log files and the work log

void TShop::WriteProtocolFileToBase(int IdAction, std::string_view Prim, TDateTime DateBegin, TDateTime DateEnd,
                                    std::string_view FileName, int IdOwnerBase) {
    if (!DoWriteTextProtokolToBase) return;
    std::vector<std::string> lines;
    std::ifstream in{std::string(FileName)};
    if (!FileName.empty() && in) {
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    } else {
        lines.push_back("Указанный файл \"" + std::string(FileName) + "\" не найден");
    }
    WriteBaseAction(IdAction, Prim, DateBegin, DateEnd, &lines, IdOwnerBase);
}

void TShop::WriteKPMLog(std::string_view Text) {
    if (!KPM_WriteLogs || KPMLogFileName.empty()) return;
    AppendToLog(KPMLogFileName, FormatDateTime("dd.mm.yyyy hh:nn:ss:zzz", TDateTime::now()) + " " + std::string(Text));
}

// ---------------------------------------------------------------------------
// Connection check

void TShop::SetSessionContext() {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("select rdb$set_context('USER_SESSION', 'USER_ID', :UserId) from RDB$DATABASE");
    q.ParamByName("UserId") = qx::db::Value(currentUserId());
    q.open();
    q.close();
    sessionGeneration_ = Connection().ConnectGeneration();
}

bool TShop::CheckConnection() {
    TqxSqlConnection* found = nullptr;
    try {
        found = &Connection();
    } catch (const std::exception& e) {
        WriteErrorLog(e.what());
    }
    if (!found) {
        askToEnd(Terminate);
        return false;
    }
    TqxSqlConnection& conn = *found;
    auto probe = [&] {
        if (!probeQuery_) {
            probeQuery_ = std::make_unique<TcsViewQuery>();
            probeQuery_->SetSQLConnection(&conn);
            probeQuery_->SetSQL("select RDB$RELATION_ID from RDB$DATABASE");
        }
        probeQuery_->open();
        probeQuery_->close();
    };
    // A new attachment has no session context: it is set again with the
    // user logged in now.
    auto connect = [&] {
        conn.Open();
        probeQuery_.reset();
        probe();
        SetSessionContext();
    };
    bool ok = false;
    if (conn.Connected()) {
        try {
            probe();
            // The connection was made anew since the context was set (a
            // statement elsewhere recovered it): the new attachment has none.
            if (sessionGeneration_ && conn.ConnectGeneration() != sessionGeneration_) SetSessionContext();
            ok = true;
        } catch (const std::exception&) {
            try {
                try {
                    conn.Close();
                } catch (...) {
                    // The broken connection is made anew below; its close has nothing to report.
                }
                try {
                    conn.ResetTransactions();
                } catch (...) {
                    // The broken connection is made anew below; its close has nothing to report.
                }
                connect();
                ok = true;
            } catch (const std::exception& e) {
                WriteErrorLog(e.what());
            }
        }
    } else {
        try {
            connect();
            ok = true;
        } catch (const std::exception& e) {
            WriteErrorLog(e.what());
        }
    }
    if (probeQuery_) {
        try {
            probeQuery_->close();
        } catch (...) {
            // The probe only tests the connection: its close has nothing to report.
        }
    }
    if (!ok) askToEnd(Terminate);
    return ok;
}
