// Copies of kinds of movement and objects of accounting for a new branch or
// firm, and the replacement of a word in their names and in the menu pages.

#include "trade/core/Shop.h"
#include "platform/os/NameValue.h"
#include "trade/core/ShopColumns.h"
#include "trade/core/ShopMakeRights.h"
#include "core/data/ShopTransaction.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"

#include <map>

using namespace shopcolumns;

namespace {

// The runner lives in a function-local static, so it is built on first use and can be set before
// any other code here has run. Returning a reference lets SetReplaceNameDialog replace the one
// runDialog calls.
ReplaceNameDialogRunner& dialogRunner() {
    static ReplaceNameDialogRunner runner;
    return runner;
}

// False means either that no runner is set or that the runner itself returned false. The callers
// treat both alike: they return before touching the database or writing an action record, so
// without a runner the dialog path does nothing.
bool runDialog(TReplaceNameRequest& Request) {
    const ReplaceNameDialogRunner& runner = dialogRunner();
    return runner && runner(Request);
}

// Every occurrence of Find, in the same letter case.
std::string replaceSameCase(std::string_view Source, std::string_view Find, std::string_view Replace) {
    std::string out;
    // An empty Find matches at every position and would never advance the loop below, so the text
    // is returned unchanged.
    if (Find.empty()) return std::string(Source);
    size_t from = 0;
    // The search resumes behind the match in Source, so inserted text is not searched again and a
    // Replace that contains Find cannot loop. Matches do not overlap: "aaa" with Find "aa" and
    // Replace "b" gives "ba".
    for (size_t at; (at = Source.find(Find, from)) != std::string_view::npos; from = at + Find.size())
        out.append(Source.substr(from, at - from)).append(Replace);
    return out.append(Source.substr(from));
}

// A menu page text with the fragment replaced in its captions only: the
// section caption before "=", and in every entry the caption part before
// its first "," (before "::" when the entry carries a hot key). Codes, hot
// keys and pictures are left as they are.
std::string replaceInMenuCaptions(std::string_view Text, std::string_view Find, std::string_view Replace) {
    std::string out;
    size_t pos = 0;
    // The bound includes pos == size, so a text ending in a line break still yields a last empty
    // line. That line adds nothing and ends the loop, leaving the final break as it was.
    while (pos <= Text.size()) {
        size_t end = Text.find('\n', pos);
        std::string_view line = Text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) {
            out += line;
        } else {
            // With Find "Склад" and Replace "База", the line "Склад=Склад,12;Склад::F5,7" becomes
            // "База=База,12;База::F5,7". Lines without "=" are passed through untouched, even when
            // they contain the fragment.
            out += replaceSameCase(nv.name, Find, Replace) + "=";
            std::string_view entries = nv.value;
            size_t from = 0;
            while (from < entries.size()) {
                size_t semi = entries.find(';', from);
                const std::string_view entry =
                    entries.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from);
                size_t captionEnd = entry.find(',');
                // Only the part before the first comma is searched for "::", so a "::" further
                // along in the entry does not move the end of the caption.
                const size_t hotKey = entry.substr(0, captionEnd).find("::");
                if (hotKey != std::string_view::npos) captionEnd = hotKey;
                out += replaceSameCase(entry.substr(0, captionEnd), Find, Replace);
                // An entry with neither a comma nor a hot key is all caption. The check is needed
                // because substr throws when its start lies beyond the end of the text.
                if (captionEnd != std::string_view::npos) out += entry.substr(captionEnd);
                if (semi == std::string_view::npos) break;
                // The separator is put back only when one was found, so a list ending in ";" keeps
                // it and one without it gains none.
                out += ";";
                from = semi + 1;
            }
        }
        if (end == std::string_view::npos) break;
        out += "\n";
        pos = end + 1;
    }
    return out;
}

// Where.Text is appended to Sql as it stands, so the caller supplies the word WHERE. A condition
// with empty text can still carry parameters for placeholders already in Sql, which is how
// CopyTypeOpers uses it.
TSelectedRows readRows(TqxSqlConnection& Conn, const std::string& Sql, const TSqlCondition& Where = {}) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql + Where.Text);
    Where.ApplyTo(q);
    return OpenRows(q);
}

// A dataset on the rows of one table with one id, for appending copies.
void openTarget(TcsQuery& Target, TqxSqlConnection& Conn, const std::string& Sql, const std::string& Param, int Id) {
    Target.SetDatabaseName(Conn.Name());
    Target.AutoApplyUpdatesOnPost = true;
    Target.AutoCommitUpdatesOnPost = true;
    Target.SetSqlText(Sql);
    Target.ParamByName(Param)->set(qx::db::Value(Id));
    Target.open();
}

// The rights node of a new kind or object, with its task nodes.
void addRightsNode(TShopMakeRights& Rights, int Id, int Parent, const std::string& Name,
                   std::initializer_list<int> Tasks) {
    Rights.AddTreeTaskRow(Id, Parent, Name, 0, 0, 1);
    for (int task : Tasks) Rights.AddTreeTaskFromTask(Id, task, 0);
}

} // namespace

// The previous runner is moved out before the new one is stored and goes back to the caller, who
// can restore it later. An empty Runner switches the dialog off.
ReplaceNameDialogRunner SetReplaceNameDialog(ReplaceNameDialogRunner Runner) {
    ReplaceNameDialogRunner previous = std::move(dialogRunner());
    dialogRunner() = std::move(Runner);
    return previous;
}

// Copies each listed row of Moves under a new id, with Find replaced by Replace in its name and
// the given section and shop. The dialog is asked only when both texts are empty and IdTypeSection
// is 0; its answers then override the arguments, IdShop included. With a non-zero section and
// empty texts the copying starts without a question.
void TShop::CopyMoves(std::string_view IdList, int IdTypeSection, std::string Replace, std::string Find, int IdShop) {
    const TDateTime start = TDateTime::now();
    const TSqlCondition where = SQLWhereFromCommaString(IdList, "Id");
    // Checked before the dialog, so an empty list neither asks the user anything nor leaves an
    // action record.
    if (where.Empty()) {
        ShowInfo("Не найден список видов движения для обработки");
        return;
    }
    const std::string caption = "Копирование видов движения";
    if (Find.empty() && Replace.empty() && IdTypeSection == 0) {
        TReplaceNameRequest r;
        r.Caption = caption;
        r.InMoves = true;
        r.Hidden = {"chbInMenu", "chbInTypeOper", "pnlFirm", "pnlBuhBooks", "edtCode", "chbWriteOnlyInSuccess",
                    "Label3", "Label4", "Label5"};
        if (!runDialog(r)) return;
        Find = r.Find;
        Replace = r.Replace;
        IdTypeSection = r.IdTypeOper;
        IdShop = r.IdShop;
    }
    TqxSqlConnection& conn = Connection();
    std::vector<std::string> protocol;
    // Called on success and on failure alike. In the catch block the transaction object has
    // already been destroyed by unwinding, so the record of a failed run is written after the
    // transaction has ended and is not undone with it.
    auto log = [&] { WriteBaseAction(0, caption, start, TDateTime::now(), &protocol, IdOwnerBase); };
    try {
        // The copies, their rights and rights nodes are one operation.
        OwnGlobalTransaction unit(conn);
        TcsViewQuery source;
        source.SetSQLConnection(&conn);
        source.SetSQL("SELECT * FROM Moves WHERE " + where.Text + " ORDER BY Id");
        where.ApplyTo(source);
        source.open();
        TcsQuery target;
        openTarget(target, conn, "SELECT * FROM Moves WHERE Id = :IdMoves", "IdMoves", 0);
        int count = 0;
        for (; !source.eof(); source.next()) {
            ++count;
            target.append();
            // This must come before the assignments below: it fills the new row from the source,
            // and they then replace what may not be shared with the original, above all Id and
            // IdRights.
            CopySameNamedFields(source, target);
            target["Id"].setAsInteger(idGenerator().NextId("Moves"));
            target["Status"].setAsInteger(0);
            const std::string name = ReplaceSubStr(Find, asText(column(source, "Name")), Replace);
            target["Name"].setAsString(name);
            target["IdTypeSection"].setAsInteger(IdTypeSection);
            target["IdShop"].setAsInteger(IdShop);
            // Zero first, so that a copy for which no free rights id is found does not keep the
            // rights id of its source. In that case it gets no rights node either.
            target["IdRights"].setAsInteger(0);
            if (const int n = GetFreeMovesRightsId(); n > 0) {
                target["IdRights"].setAsInteger(n);
                addRightsNode(*ShopMakeRights(), n, 1, name, {2, 1, 3, 4, 9, 10, 11, 17, 18, 5, 6, 7, 8, 14, 13, 16});
                // These three tasks depend on the source row: each is added only when its field
                // holds 2, on top of the fixed list above.
                if (asInt(column(source, "IgnoreRedKolSetting")) == 2) ShopMakeRights()->AddTreeTaskFromTask(n, 21, 0);
                if (asInt(column(source, "EditCena1")) == 2) ShopMakeRights()->AddTreeTaskFromTask(n, 19, 0);
                if (asInt(column(source, "EditCena2")) == 2) ShopMakeRights()->AddTreeTaskFromTask(n, 20, 0);
            }
            target.Post();
        }
        target.close();
        source.close();
        unit.commit();
        ShowInfo("Добавлено видов движения: " + std::to_string(count));
    } catch (...) {
        log();
        throw;
    }
    log();
}

// Works in two passes. The first appends the copies and remembers which new id belongs to which
// source; the second redirects the links and creates the rights nodes. One pass would not do,
// since an object may link to one that is copied after it. The dialog appears only when both texts
// are empty and IdSpr is 0.
void TShop::CopyTypeOpers(std::string_view IdList, int IdSpr, std::string CodeEnd, std::string Replace,
                          std::string Find) {
    const TDateTime start = TDateTime::now();
    const TSqlCondition where = SQLWhereFromCommaString(IdList, "Id");
    if (where.Empty()) {
        ShowInfo("Не найден список объектов учета для обработки");
        return;
    }
    const std::string caption = "Копирование объектов учета";
    // Without the dialog the copies go to the firm given in IdSpr with accounting book 0, and the
    // run is not held in one transaction.
    int firm = IdSpr, book = 0;
    bool allOrNothing = false;
    if (Find.empty() && Replace.empty() && IdSpr == 0) {
        TReplaceNameRequest r;
        r.Caption = caption;
        r.InTypeOper = true;
        r.Hidden = {"chbInMenu", "chbInMoves", "pnlTypeOper", "pnlShops", "Label6", "Label7"};
        if (!runDialog(r)) return;
        Find = r.Find;
        Replace = r.Replace;
        CodeEnd = r.CodeEnd;
        firm = r.IdFirm;
        book = r.IdBuhBook;
        allOrNothing = r.WriteOnlyInSuccess;
    }
    TqxSqlConnection& conn = Connection();
    std::vector<std::string> protocol;
    // The protocol holds the refused codes, so the memo appears only when there were some; the
    // action record is written either way. As in CopyMoves, a failure reaches this after the
    // transaction has been closed.
    auto finish = [&] {
        if (!protocol.empty()) ShowInfoMemo(protocol, caption);
        WriteBaseAction(0, caption, start, TDateTime::now(), &protocol, IdOwnerBase);
    };
    try {
        std::optional<OwnGlobalTransaction> unit;
        // When this stays empty, no transaction encloses the run and each Post stands by itself,
        // so copies already posted remain if a later step throws.
        if (allOrNothing) unit.emplace(conn);
        TcsViewQuery source;
        source.SetSQLConnection(&conn);
        source.SetSQL("SELECT * FROM Type_oper WHERE " + where.Text + " ORDER BY Id");
        where.ApplyTo(source);
        source.open();
        TcsQuery target;
        openTarget(target, conn, "SELECT * FROM Type_oper WHERE Id = :IdTypeOper", "IdTypeOper", 0);
        std::map<int, int> copies;  // source id -> copy id
        // The map is sorted by source id and serves lookups; this list keeps the order of copying
        // for the second pass.
        std::vector<std::pair<int, int>> order;
        // Counted in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, and
        // cutting by bytes could split one.
        const int codeEndLength = Utf8Length(CodeEnd);
        for (; !source.eof(); source.next()) {
            const std::string code = TrimRight(asText(column(source, "Code")));
            // The ending replaces the last characters of the code, so at least one character must
            // be left before it. With the ending "02", "60.01" becomes "60.02", while a code of
            // two characters or fewer is reported and skipped. With an empty ending only a blank
            // code is refused and the others are kept as they are.
            if (Utf8Length(code) <= codeEndLength) {
                protocol.push_back("Не удается скопировать объект учета <" + code + ">: Ошибка в длине кода");
                continue;
            }
            target.append();
            CopySameNamedFields(source, target);
            const int id = idGenerator().NextId("Type_oper");
            target["Id"].setAsInteger(id);
            target["Status"].setAsInteger(0);
            target["Code"].setAsString(StrLeft(code, Utf8Length(code) - codeEndLength) + CodeEnd);
            for (const char* f : {"Name", "NameReestr1", "NameReestr2"})
                target[f].setAsString(ReplaceSubStr(Find, asText(column(source, f)), Replace));
            target["IdSpr"].setAsInteger(firm);
            target["IdBuhBook"].setAsInteger(book);
            // Clears the rights ids taken over from the source; the second pass fills them where a
            // node is created.
            for (const char* f : {"IdRights", "IdRights1", "IdRights2"}) target[f].setAsInteger(0);
            target.Post();
            const int sourceId = asInt(column(source, "Id"));
            copies[sourceId] = id;
            order.emplace_back(sourceId, id);
        }
        target.close();

        // Links between the copied objects lead to the copies.
        auto translate = [&](int id) {
            auto it = copies.find(id);
            return it == copies.end() ? id : it->second;
        };
        for (const auto& [sourceId, id] : order) {
            // The links are read from the source row, so they are still ids of originals, which is
            // what translate looks up.
            const TSelectedRows src = readRows(conn, "SELECT CorrOper, CorrOperDefault1, CorrOperDefault2 FROM Type_oper "
                                                     "WHERE Id = :Id",
                                               {"", {{"Id", qx::db::Value(sourceId)}}});
            std::string corrOper;
            // Rebuilds the list with a comma after each id and drops items that are not positive
            // numbers. If 5 was copied as 101 and 9 was not copied, "5,9" becomes "101,9,".
            for (const std::string& item : SplitText(asText(src.Field(0, "CorrOper")), ','))
                if (const int linked = StrToIntSafe(Trim(item)); linked > 0)
                    corrOper += std::to_string(translate(linked)) + ",";
            TcsQuery copy;
            openTarget(copy, conn, "SELECT * FROM Type_oper WHERE Id = :IdTypeOper", "IdTypeOper", id);
            copy.edit();
            copy["CorrOper"].setAsString(corrOper);
            copy["CorrOperDefault1"].setAsInteger(translate(asInt(src.Field(0, "CorrOperDefault1"))));
            copy["CorrOperDefault2"].setAsInteger(translate(asInt(src.Field(0, "CorrOperDefault2"))));
            copy.Post();
            // Only objects with ShowInReestr equal to 1 get rights nodes; for the others the links
            // are already posted and the rights ids stay 0.
            if (asInt(copy["ShowInReestr"].value()) != 1) continue;
            const std::string name = asText(copy["Name"].value());
            const std::string name1 = asText(copy["NameReestr1"].value());
            const std::string name2 = asText(copy["NameReestr2"].value());
            // The binding is copied in by name: clang does not capture structured bindings.
            auto rights = [&, id = id](const char* column, const std::string& nodeName) {
                const int n = GetFreeTypeOperRightsId();
                if (n <= 0) return;
                ExecSQL(std::string("UPDATE Type_oper SET ") + column + " = :N WHERE Id = :Id",
                        {{"N", qx::db::Value(n)}, {"Id", qx::db::Value(id)}});
                addRightsNode(*ShopMakeRights(), n, 2, nodeName, {2, 1, 3, 4, 17, 18, 5, 6, 7, 8, 14, 13});
            };
            // One node named after the object when Make2Reestr is 0, otherwise one for each of the
            // two register names that is not blank. The names come from the copy, so they already
            // contain the replacement.
            if (asInt(copy["Make2Reestr"].value()) == 0) {
                rights("IdRights", name);
            } else {
                if (!Trim(name1).empty()) rights("IdRights1", name1);
                if (!Trim(name2).empty()) rights("IdRights2", name2);
            }
            copy.close();
        }
        source.close();
        if (unit) unit->commit();
        ShowInfo("Добавлено объектов учета: " + std::to_string(copies.size()));
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Runs up to three sections, chosen by the flags, inside one transaction. Each section starts only
// while ok is true, so after a failed statement the remaining ones are skipped and nothing is
// committed.
void TShop::ReplaceNamesInSettings(bool InMoves, bool InTypeOper, std::string Replace, std::string Find,
                                   std::string_view /*UserList*/, bool InMenu) {
    const TDateTime start = TDateTime::now();
    const std::string caption = "Замена фрагментов наименования в настройках";
    if (Find.empty() && Replace.empty()) {
        TReplaceNameRequest r;
        r.Caption = caption;
        // The flags passed in are the dialog's starting choices; what the user leaves set there
        // decides which sections run.
        r.InMenu = InMenu;
        r.InTypeOper = InTypeOper;
        r.InMoves = InMoves;
        r.Hidden = {"pnlTypeOper", "pnlShops", "pnlFirm", "pnlBuhBooks", "edtCode", "Label3", "Label4", "Label5",
                    "Label6", "Label7", "chbWriteOnlyInSuccess"};
        if (!runDialog(r)) return;
        Find = r.Find;
        Replace = r.Replace;
        InMenu = r.InMenu;
        InTypeOper = r.InTypeOper;
        InMoves = r.InMoves;
    }
    TqxSqlConnection& conn = Connection();
    const std::string stars(24, '*');
    std::vector<std::string> protocol;
    // The renames stand or fall together: the first failure undoes them all.
    bool ok = true;
    // Besides returning false, a failed statement clears ok, which ends the row loops, skips later
    // sections and prevents the commit. The failing SQL text goes to the protocol, which is
    // written whatever the outcome.
    auto run = [&](const std::string& sql, const std::vector<std::pair<std::string, qx::db::Value>>& params) {
        if (ExecSQL(sql, params)) return true;
        protocol.push_back("Ошибка при выполнении запроса " + sql);
        return ok = false;
    };
    {
        // The enclosing block ends the transaction before the action record is written, so the
        // protocol of an undone run is kept.
        OwnGlobalTransaction unit(conn);
        if (InTypeOper) {
            protocol.insert(protocol.end(), {stars, "Обработка объектов учета"});
            int count = 0;
            const TSelectedRows rows = readRows(conn, "SELECT * FROM Type_oper");
            const std::string find = UpperCaseRus(Find);
            for (size_t i = 0; ok && i < rows.Rows.size(); ++i) {
                const std::string name = asText(rows.Field(i, "Name")), name1 = asText(rows.Field(i, "NameReestr1")),
                                  name2 = asText(rows.Field(i, "NameReestr2"));
                // The three names are tested together without regard to letter case. The line
                // break between them prevents a match made of the end of one name and the start of
                // the next: "АБ" and "ВГ" do not match "БВ".
                if (UpperCaseRus(name + "\n" + name1 + "\n" + name2).find(find) == std::string::npos) continue;
                const std::string newName = ReplaceSubStr(Find, name, Replace);
                if (!run("UPDATE Type_oper SET Name = :Name, NameReestr1 = :NameReestr1, NameReestr2 = :NameReestr2 "
                         "WHERE Id = :Id",
                         {{"Name", qx::db::Value(newName)},
                          {"NameReestr1", qx::db::Value(ReplaceSubStr(Find, name1, Replace))},
                          {"NameReestr2", qx::db::Value(ReplaceSubStr(Find, name2, Replace))},
                          {"Id", rows.Field(i, "Id")}}))
                    break;
                protocol.push_back(name + " => " + newName);
                ++count;
            }
            if (ok) protocol.insert(protocol.end(), {"Изменено наименований: " + std::to_string(count), stars});
        }
        if (ok && InMoves) {
            protocol.insert(protocol.end(), {stars, "Обработка видов движений"});
            int count = 0;
            const TSelectedRows rows = readRows(conn, "SELECT * FROM Moves");
            for (size_t i = 0; ok && i < rows.Rows.size(); ++i) {
                const std::string name = asText(rows.Field(i, "Name"));
                // Unlike the accounting objects above, kinds of movement are matched in the exact
                // letter case. An empty Find is excluded explicitly because find reports it at
                // position 0 of every name.
                if (Find.empty() || name.find(Find) == std::string::npos) continue;
                const std::string newName = replaceSameCase(name, Find, Replace);
                if (!run("UPDATE Moves SET Name = :Name WHERE Id = :Id",
                         {{"Name", qx::db::Value(newName)}, {"Id", rows.Field(i, "Id")}}))
                    break;
                protocol.push_back(name + " => " + newName);
                ++count;
            }
            if (ok) protocol.insert(protocol.end(), {"Изменено наименований: " + std::to_string(count), stars});
        }
        if (ok && InMenu) {
            protocol.insert(protocol.end(), {stars, "Обработка меню"});
            const TSelectedRows rows = readRows(conn, "SELECT * FROM USERSSHEETSETTING");
            for (size_t i = 0; ok && i < rows.Rows.size(); ++i) {
                const std::string menu = asText(rows.Field(i, "SheetMenu"));
                const std::string coolBar = asText(rows.Field(i, "SheetCoolBar"));
                const std::string newMenu = replaceInMenuCaptions(menu, Find, Replace);
                const std::string newCoolBar = replaceInMenuCaptions(coolBar, Find, Replace);
                // Rows in which neither text changed are not written.
                if (newMenu == menu && newCoolBar == coolBar) continue;
                // The result need not be tested here, since a failure clears ok and the loop
                // condition checks it before the next row.
                run("UPDATE USERSSHEETSETTING SET SheetMenu = :SheetMenu, SheetCoolBar = :SheetCoolBar WHERE Id = :Id",
                    {{"SheetMenu", qx::db::Value(newMenu)},
                     {"SheetCoolBar", qx::db::Value(newCoolBar)},
                     {"Id", rows.Field(i, "Id")}});
            }
            if (ok) protocol.push_back(stars);
        }
        // If ok was cleared, the transaction object leaves the block without a commit, which
        // undoes the updates of all sections.
        if (ok) unit.commit();
    }
    WriteBaseAction(0, caption, start, TDateTime::now(), &protocol, IdOwnerBase);
}
