#pragma once

// The one writer of catalogue lines (ReferenceCatalogue.h): a key's rows to
// ensure, its definitions with their fields in order, its finishing
// statements and named steps, and the schema objects. Every installer
// writes through it, in the transaction its driver keeps (the run of a
// reference set keeps one per key and pass).

#include "core/data/SelectRows.h"
#include "references/ReferenceCatalogue.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TGenId;
class TShop;
class TShopAnyTableSprInfo;
class TShopAnyTableStatements;

// What a key's writing and its hooks see.
class TReferenceSetWork {
public:
    TReferenceSetWork(TShop& Shop, const TReferenceCatalogue& Catalogue);
    ~TReferenceSetWork();
    TReferenceSetWork(const TReferenceSetWork&) = delete;
    TReferenceSetWork& operator=(const TReferenceSetWork&) = delete;

    TShop& Shop;
    const TReferenceCatalogue& Catalogue;
    const std::string& Db() const { return db_; }
    TGenId& Gen();

    // The marks of the key being written (both set outside a key).
    bool CanInsert = true;
    bool CanUpdate = true;
    const TRefSetKey* Key = nullptr;
    // The group a definition with an empty section takes (0: its stored one).
    int IdSettingGroup = 0;
    // A link was written with id 0 (its target is not defined yet): the
    // key is written again in the second pass.
    bool UnresolvedLink = false;
    // The links of the catalogue's fields that were written with id 0, their
    // values expanded ("3,TABLE"): the second pass writes their key
    // again once one of them finds its target (set by these links instead
    // of UnresolvedLink, which stands for any other reason).
    std::vector<std::string> UnresolvedRefs;
    // A run without a second pass (the built-in tables) leaves such a link
    // empty instead, as it always has: an id of one database is never
    // guessed, and an empty link is not taken for a broken one.
    bool EmptyUnresolvedLinks = false;
    // The statements the writers of this work share.
    TShopAnyTableStatements& Statements();
    // Whether DefineSprInAnyTable has the column (read once).
    bool DefinitionColumn(std::string_view Column);
    // Values a step hands the hooks while it writes a template table (a
    // definition per row of a table).
    std::map<std::string, std::string, std::less<>> Bindings{};
    std::string Binding(std::string_view Name) const;
    // A field that cannot be written raises (else the writer shows it and
    // the next field is written).
    bool RaiseFieldErrors = true;

    // The text with every "{@NAME}" replaced.
    std::string Expand(std::string_view Text);
    bool Holds(std::string_view Condition);
    // Script lines with their values and generated lines put in.
    std::vector<std::string> Script(const std::vector<std::string>& Lines);

    int64_t Count(const std::string& Sql, const TSqlParamValues& Params = {});
    // Every row of a read, as SelectRows gives them, by a statement kept
    // prepared for the connection (the hooks read the same on every key and run).
    TSelectedRows Select(const std::string& Sql, const TSqlParamValues& Params = {});
    void Exec(const std::string& Sql, const TSqlParamValues& Params = {});
    bool TableExists(std::string_view Table);
    // The definition of a table name or alias (the first by Id); 0 when none.
    int FindIdTypeSpr(std::string_view Name);
    // A settings group by name, made when missing.
    int SettingGroupId(std::string_view Name);
    // Found ids and tables are remembered while the work lasts; what a
    // rolled back transaction made is forgotten. Hashed: the keys of one
    // kind share their first letters.
    void Forget();
    std::unordered_map<std::string, int> Found{};
    // Definitions looked up in vain, with the writers' count of statements
    // then (TShopAnyTableStatements::Writes): missing still while no
    // statement ran since and no definition of that name was written.
    std::unordered_map<std::string, uint64_t> Missing{};
    // Does Work once while the work lasts (again after Forget): a schema
    // step that several keys of a run name and that nothing of the run
    // takes away again.
    void Once(std::string_view Name, const std::function<void()>& Work);

private:
    std::string db_;
    std::unique_ptr<TGenId> ownGen_;
};

// The definition part of a table (no fields); its id, 0 when it is missing
// and may not be inserted (or, for a registered table, when it failed).
int WriteCatalogueTablePart(TReferenceSetWork& Work, const TRefSetTable& Table);
// The fields of a written definition in order, then its finishing
// statements; false when a field could not be written.
bool WriteCatalogueFields(TReferenceSetWork& Work, const TRefSetTable& Table, int IdTypeSpr);
// Both; the id (0: nothing written, the fields and statements skipped).
int WriteCatalogueTable(TReferenceSetWork& Work, const TRefSetTable& Table);
// A row to ensure.
void EnsureCatalogueRow(TReferenceSetWork& Work, const TRefSetRow& Row);
// A key's table marked "template", by table name (or alias); nullptr when none.
const TRefSetTable* CatalogueTemplate(const TRefSetKey& Key, std::string_view Name);
// A key: its steps before, its rows, its tables with their statements, its
// own statements, its steps after. Raises on the first failure.
void WriteCatalogueKey(TReferenceSetWork& Work, const TRefSetKey& Key);
// Whether a link kept in UnresolvedRefs finds its target now.
bool CatalogueLinkFound(TReferenceSetWork& Work, const std::string& Ref);
// A named step of the catalogue's hooks.
void RunCatalogueStep(TReferenceSetWork& Work, const std::string& Step);
// A schema object when the catalogue lacks it; false with the database's
// text in Error when its statement failed.
bool EnsureCatalogueObject(TReferenceSetWork& Work, const TRefSetObject& Object, std::string& Error);

// The text of the items column as stored (one item a line).
std::string CatalogueItemsText(TReferenceSetWork& Work, const std::string& Items);
