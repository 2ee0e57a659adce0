#include "script/host/ScriptStore.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Firebird.h"
#include "platform/os/NameValue.h"
#include "script/library/csDataPacket.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

std::string flag(bool On) { return On ? "TRUE" : "FALSE"; }

int intOf(const qx::db::Value& v) { return v.isEmpty() ? 0 : static_cast<int>(v.asInt64()); }

qx::db::Value textOrNull(const std::string& Text) { return Text.empty() ? qx::db::Value::null() : qx::db::Value(Text); }

std::string folded(std::string_view Text) { return UpperCaseRus(Trim(Text)); }

} // namespace

std::string ScriptOptionsText(bool DebugMode, bool StoreInMemory, bool ExtendedCharset) {
    return "DEBUGMODE=" + flag(DebugMode) + "\r\nSTOREINMEMORY=" + flag(StoreInMemory) +
           "\r\nEXTENDEDCHARSET=" + flag(ExtendedCharset);
}

bool ScriptOptionOn(const std::string& Options, std::string_view Key) {
    for (const std::string& line : qx::os::splitLines(Options)) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (nv.hasEquals && UpperCaseRus(Trim(nv.name)) == Key && nv.value == "TRUE") return true;
    }
    return false;
}

namespace {

// The card and text of the first row read.
void cardOfRow(const TSelectedRows& r, int Id, ScriptCard& Card, std::string& Script) {
    Card = ScriptCard{};
    Card.Id = Id;
    Card.Name = r.Field(0, "Name").asString();
    Card.Description = r.Field(0, "Description").asString();
    Card.FileName = Trim(r.Field(0, "FileName").asString());
    Card.Lang = std::clamp(intOf(r.Field(0, "Lang")), 0, 3);
    const std::string options = r.Field(0, "Options").asString();
    Card.DebugMode = ScriptOptionOn(options, "DEBUGMODE");
    Card.StoreInMemory = ScriptOptionOn(options, "STOREINMEMORY");
    Card.ExtendedCharset = ScriptOptionOn(options, "EXTENDEDCHARSET");
    Card.IsMenu = intOf(r.Field(0, "IsMenu")) == 1;
    if (const qx::db::Value& t = r.Field(0, "IdTreeTask"); !t.isEmpty()) Card.IdTreeTask = static_cast<int>(t.asInt64());
    Script = r.Field(0, "Script").asString();
}

bool sameCard(const ScriptCard& A, const ScriptCard& B) {
    return A.Name == B.Name && A.Description == B.Description && A.FileName == B.FileName && A.Lang == B.Lang &&
           A.DebugMode == B.DebugMode && A.StoreInMemory == B.StoreInMemory && A.ExtendedCharset == B.ExtendedCharset &&
           A.IsMenu == B.IsMenu;
}

} // namespace

bool ReadScriptCard(const std::string& DatabaseName, int Id, ScriptCard& Card, std::string& Script) {
    const TSelectedRows r = SelectRows(DatabaseName, "select * from ListScripts where Id = :Id", {{"Id", qx::db::Value(Id)}});
    if (r.Empty()) return false;
    cardOfRow(r, Id, Card, Script);
    return true;
}

std::string DuplicateScriptNameText(const std::string& Name) {
    return "Внимание!\rИмя скрипта \"" + Name +
           "\" не уникально.\rТекст одноименного скрипта может быть испорчен после запуска отладчика. Устраните дублирование!";
}

bool ScriptNameUnique(const std::string& DatabaseName, const std::string& Name, int Id) {
    if (Trim(Name).empty() || Id <= 0) return true;
    // Compared here rather than by the server's Upper, which leaves Cyrillic
    // letters of the table's code page as they are.
    const TSelectedRows r = SelectRows(DatabaseName, "select Name from ListScripts where Id <> :Id and Name is not null",
                                       {{"Id", qx::db::Value(Id)}});
    const std::string key = folded(Name);
    for (size_t i = 0; i < r.Rows.size(); ++i)
        if (folded(r.Field(i, "Name").asString()) == key) return false;
    return true;
}

bool WriteScriptCard(const std::string& DatabaseName, const ScriptCard& Card, std::string& Error,
                     const ScriptCardAsRead* AsRead) {
    if (!ScriptNameUnique(DatabaseName, Card.Name, Card.Id)) {
        Error = DuplicateScriptNameText(Card.Name);
        return false;
    }
    try {
        OwnTransaction t(ConnectionByName(DatabaseName));
        if (AsRead) {
            const TSelectedRows held = LockRowById(t.tx(), "ListScripts", Card.Id,
                                                   "Name, Description, FileName, Lang, Options, IsMenu, IdTreeTask, Script");
            if (held.Empty()) throw std::runtime_error("Нет описания скрипта с Id = " + std::to_string(Card.Id));
            ScriptCard stored;
            std::string storedText;
            cardOfRow(held, Card.Id, stored, storedText);
            if (!sameCard(stored, AsRead->Card) || storedText != AsRead->Script) {
                Error = kScriptChangedElsewhere;
                return false;
            }
        }
        qx::db::Statement update(t.att(),
                                 "update ListScripts set FileName = :FileName, Lang = :Lang, Description = :Description, "
                                 "Name = :Name, Options = :Options, IsMenu = :IsMenu where Id = :Id");
        update.set("FileName", textOrNull(Trim(Card.FileName)));
        update.set("Lang", qx::db::Value(Card.Lang));
        update.set("Description", qx::db::Value(Card.Description));
        // A folder keeps no name: the pickers tell scripts by a non-empty one.
        update.set("Name", textOrNull(Trim(Card.Name)));
        update.set("Options", qx::db::Value(ScriptOptionsText(Card.DebugMode, Card.StoreInMemory, Card.ExtendedCharset)));
        update.set("IsMenu", qx::db::Value(Card.IsMenu ? 1 : 0));
        update.set("Id", qx::db::Value(Card.Id));
        if (update.execute(t.tx()) != 1) throw std::runtime_error("Нет описания скрипта с Id = " + std::to_string(Card.Id));
        if (Card.Script && Trim(Card.FileName).empty()) {
            const qx::db::Value stored = qx::db::selectValue(t.att(), t.tx(), "select Script from ListScripts where Id = :Id",
                                                             {{"Id", qx::db::Value(Card.Id)}});
            // Code compiled from the old text must not run for the new one.
            if (stored.asString() != *Card.Script) {
                qx::db::Statement text(t.att(), "update ListScripts set Script = :Script, BinaryCode = null where Id = :Id");
                text.set("Script", qx::db::Value(*Card.Script));
                text.set("Id", qx::db::Value(Card.Id));
                text.execute(t.tx());
            }
        }
        t.commit();
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    return true;
}

bool WriteScriptCode(const std::string& DatabaseName, int Id, const std::string& Code, std::string& Error) {
    try {
        OwnTransaction t(ConnectionByName(DatabaseName));
        qx::db::Statement update(t.att(), "update ListScripts set BinaryCode = :Code where Id = :Id");
        update.set("Code", qx::db::Value::blob(Code));
        update.set("Id", qx::db::Value(Id));
        if (update.execute(t.tx()) != 1) throw std::runtime_error("Нет описания скрипта с Id = " + std::to_string(Id));
        t.commit();
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    return true;
}

bool ExportScripts(const std::string& DatabaseName, const std::vector<int>& Ids, const std::string& FileName,
                   std::string& Error) {
    if (Ids.empty()) {
        Error = "Не найдено отмеченных скриптов";
        return false;
    }
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&ConnectionByName(DatabaseName));
        std::string where;
        for (size_t i = 0; i < Ids.size(); ++i) where += (i ? " OR " : "") + std::string("Id = :Id") + std::to_string(i);
        q.SetSQL("select * from ListScripts where (" + where + ") order by IdParent, Id");
        for (size_t i = 0; i < Ids.size(); ++i) q.ParamByName("Id" + std::to_string(i)) = qx::db::Value(Ids[i]);
        q.open();
        q.fetchAllRows();
        SaveDataPacketFile(q, FileName);
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    return true;
}

std::vector<ScriptPacketRow> ReadScriptPacket(const std::string& FileName) {
    qx::db::ClientDataSet data;
    LoadDataPacketFile(data, FileName);
    auto column = [&data](std::string_view Name) {
        for (int i = 0; i < data.fieldCount(); ++i)
            if (UpperCaseAnsi(data.field(i).name()) == Name) return i;
        return -1;
    };
    const int id = column("ID"), parent = column("IDPARENT"), name = column("NAME"), description = column("DESCRIPTION"),
              file = column("FILENAME"), lang = column("LANG"), script = column("SCRIPT");
    if (id < 0 || description < 0) throw std::runtime_error("Файл не является выгрузкой скриптов");
    auto text = [&data](int Row, int Column) {
        return Column < 0 ? std::string() : data.storedValue(Row, Column).asString();
    };
    std::vector<ScriptPacketRow> rows;
    for (int r = 0; r < data.storedRecordCount(); ++r) {
        ScriptPacketRow row;
        row.Id = intOf(data.storedValue(r, id));
        row.IdParent = parent < 0 ? 0 : intOf(data.storedValue(r, parent));
        row.Name = text(r, name);
        row.Description = text(r, description);
        row.FileName = text(r, file);
        row.Lang = lang < 0 ? 0 : std::clamp(intOf(data.storedValue(r, lang)), 0, 3);
        if (script >= 0 && !data.storedValue(r, script).isEmpty()) row.Script = data.storedValue(r, script).asString();
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ScriptPacketRow& a, const ScriptPacketRow& b) { return a.IdParent < b.IdParent; });
    return rows;
}

bool ImportScripts(const std::string& DatabaseName, const std::vector<ScriptPacketRow>& Rows,
                   const std::set<int>& Ticked, std::string& Error) {
    try {
        OwnTransaction t(ConnectionByName(DatabaseName));
        TGenId ids;
        ids.DataBaseName = DatabaseName;
        // The file's ids lead to their rows' descriptions, and the folded
        // descriptions to the ids the rows have in this database.
        std::map<int, std::string> descriptionOfFileId;
        std::map<std::string, int> databaseIdOfDescription;
        for (const ScriptPacketRow& row : Rows) {
            if (!Ticked.count(row.Id)) continue;
            int parent = 0;
            if (row.IdParent != 0) {
                const auto d = descriptionOfFileId.find(row.IdParent);
                const auto p = d == descriptionOfFileId.end() ? databaseIdOfDescription.end()
                                                              : databaseIdOfDescription.find(folded(d->second));
                if (p == databaseIdOfDescription.end()) {
                    Error = "Невозможно найти IdParent для " + row.Description;
                    return false;
                }
                parent = p->second;
            }
            const bool folder = Trim(row.Name).empty();
            qx::db::Statement find(t.att(), parent == 0 ? "select Id, Name, Description, Script, FileName from ListScripts "
                                                          "where IdParent = 0 or IdParent is null order by Id"
                                                        : "select Id, Name, Description, Script, FileName from ListScripts "
                                                          "where IdParent = :Parent order by Id");
            if (parent != 0) find.set("Parent", qx::db::Value(parent));
            const std::string key = folded(folder ? row.Description : row.Name);
            int match = 0;
            bool sameText = false;
            for (qx::db::Cursor c = find.open(t.tx()); c.next();) {
                const std::string candidate = folder ? c[2].asString() : c[1].asString();
                // A folder is matched among folders, a script among scripts.
                if (folded(c[1].asString()).empty() != folder || folded(candidate) != key) continue;
                match = static_cast<int>(c[0].asInt64());
                sameText = c[3].asString() == row.Script.value_or("") && Trim(c[4].asString()) == Trim(row.FileName);
                break;
            }
            qx::db::Statement write(
                t.att(), match ? std::string("update ListScripts set Name = :Name, Description = :Description, "
                                             "FileName = :FileName, Lang = :Lang, Script = :Script") +
                                     (sameText ? "" : ", BinaryCode = null") + " where Id = :Id"
                               : "insert into ListScripts (Id, IdParent, Name, Description, FileName, Lang, Script, IsMenu) "
                                 "values (:Id, :Parent, :Name, :Description, :FileName, :Lang, :Script, 0)");
            const int id = match ? match : ids.NextId("ListScripts");
            if (id <= 0) throw std::runtime_error("Не удалось получить Id для ListScripts");
            write.set("Id", qx::db::Value(id));
            if (!match) write.set("Parent", qx::db::Value(parent));
            write.set("Name", textOrNull(Trim(row.Name)));
            write.set("Description", qx::db::Value(row.Description));
            write.set("FileName", textOrNull(Trim(row.FileName)));
            write.set("Lang", qx::db::Value(row.Lang));
            write.set("Script", row.Script ? qx::db::Value(*row.Script) : qx::db::Value::null());
            write.execute(t.tx());
            descriptionOfFileId[row.Id] = row.Description;
            databaseIdOfDescription[folded(row.Description)] = id;
        }
        t.commit();
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    return true;
}
