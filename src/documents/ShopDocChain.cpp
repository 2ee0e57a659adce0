/*
 * Makes documents from source documents by the rules of a chain row in DocChainList, and deletes
 * them again. A run sets IdChain, LoadChain reads the row and resets the parameters, AskParams
 * fills them from a form, and MakeDoc then works on one source document, whose id must be in
 * IdMain. The links written to DocChainSource tie made rows to source rows, so a later run takes
 * only the quantity still left. The run parameters are fields of TShopDocChain that the script
 * object at the end reads and writes directly, so chain scripts can steer a run while it goes on.
 * The two definition methods describe the chain table and the parameter form, whose embedded
 * scripts depend on the same column and constant names.
 */
#include "documents/ShopDocChain.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "documents/csDocument.h"
#include "platform/db/FieldReaders.h"
#include "references/AnyTableRecords.h"
#include "references/ShopAnyTableSprInfo.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <sstream>

namespace {

// The same group name is written out inside the activation script of the chain list definition, so
// the two must be changed together.
const char* const kGroup = "ЦЕПОЧКИ_ДОКУМЕНТОВ";
const char* const kAskFormName = "Цепочки документов. Параметры формирования докуметов";

using qx::db::intOf;

// Splits at commas, trims each piece and drops empty ones, keeping order and duplicates: "12,
// 15,,7" gives "12", "15", "7". The pieces stay text, and nothing here checks that they are
// numbers.
std::vector<std::string> idLines(const std::string& Ids) {
    std::vector<std::string> out;
    std::stringstream ss(Ids);
    for (std::string s; std::getline(ss, s, ',');) {
        s = Trim(s);
        if (!s.empty()) out.push_back(s);
    }
    return out;
}

// Table is compared with Upper(TableName), so it has to be passed in upper case. When several
// definitions describe one table, the lowest Id wins.
int minDefinitionId(const char* Table, bool NoFilter = false) {
    std::string sql = std::string("select Min(Id) from DefineAnySpr where Upper(TableName) = '") + Table + "' ";
    // The coalesce makes a null filter count the same as an empty one, so both kinds of unfiltered
    // definition are accepted.
    if (NoFilter) sql += "and coalesce(FilterText,'') = '' ";
    const TSelectedRows r = SelectRows(MainConnectionName, sql);
    return r.Rows.empty() ? 0 : intOf(r.Rows[0][0]);
}

} // namespace

// The chain row as last read.
struct TShopDocChain::ChainRow {
    // -1 marks a row not read yet. LoadChain puts it back to force OpenChain to query again.
    int Id = -1;
    bool Found = false;
    std::string MovesList;
    // Positions in the choice lists of the chain form. For the first three, 0 is the setting, 1
    // the source document and 2 asking the user; for AboutStatus, 0 is draft, 1 final and 2
    // asking.
    int AboutSection = 0, AboutCorrOper = 0, AboutCorrAnalit = 0, AboutStatus = 0;
    int IdScriptBefore = 0, IdScriptAfter = 0, IdScriptMaking = 0;
};

TShopDocChain::TShopDocChain(TShop& Shop) : shop_(Shop), chain_(std::make_unique<ChainRow>()) {}

// Has to be defined here, after ChainRow, because the unique_ptr needs the complete type to delete
// it.
TShopDocChain::~TShopDocChain() {
    // The shop's pointer is cleared only if it still points at this object, so a chain object that
    // has taken its place stays registered. With the pointer null, chainOf raises a script error
    // instead of reaching a destroyed object.
    if (shop_.ShopDocChain == this) shop_.ShopDocChain = nullptr;
}

void TShopDocChain::ReadSettings(TcsCommonSetting& Settings) {
    UseDocChain = Settings.ReadBool(kGroup, "UseDocChain", false, "Использовать настройку цепочек документов");
    // The parent id under which chain scripts are kept. The activation script of the chain form
    // reads the same setting to narrow its three script pickers.
    dcIdScriptSection = Settings.ReadInteger(kGroup, "dcIdScriptSection", 0, "Раздел скриптов");
}

// ---- definitions ----------------------------------------------------------------------------------------

bool TShopDocChain::CreateChainListDefinition() {
    // The scripts of a chain are picked from the stored scripts.
    if (SelectRows(MainConnectionName,
                   "SELECT * FROM DefineAnySpr WHERE Upper(TableName) = 'LISTSCRIPTS' AND Status >= 0")
            .Rows.empty()) {
        // Reached only when no LISTSCRIPTS definition with Status >= 0 is found, so calling the
        // method again does not add a second one.
        const int id = shop_.GenId->NextId("DefineAnySpr");
        ExecStatement(MainConnectionName,
                      "insert into DefineAnySpr (Id, Name, FieldId, FieldName, FieldCode, CodeLength, TableName, "
                      "DefaultOrder, IsQuery, Status) values (:Id, :Name, 'Id', 'Description', 'Name', 50, "
                      "'LISTSCRIPTS', 'Name', 1, 0)",
                      {{"Id", qx::db::Value(id)}, {"Name", qx::db::Value(std::string("Список скриптов"))}});
    }
    // Both ids are read after the insert above, so that a script list definition added just now
    // can be found.
    const int moves = minDefinitionId("MOVES");
    const int scripts = minDefinitionId("LISTSCRIPTS");

    TShopAnyTableSprInfo info(MainConnectionName, shop_.GenId);
    info.Clear();
    info.Name = "Цепочки документов";
    info.SetTableName("DocChainList");
    info.SetFieldName("Name");
    info.IsSystem = 1;
    // Fields name their page counting from 1, while the activation script counts Pages from 0: a
    // field with page 2 lands on Pages[1], the scripts page.
    info.PageCount = 3;
    // Runs when the form opens. It limits the script pickers to named scripts of the configured
    // section, and moves a choice list with nothing selected (ItemIndex below 0) to its first
    // item, so a new chain starts with the defaults.
    info.OnActivateScript = {
        "begin",
        "  Form.PageControl.Pages[0].Caption := 'Настройки';",
        "  Form.PageControl.Pages[1].Caption := 'Скрипты';",
        "  Form.PageControl.Pages[2].Caption := 'Подписи';",
        "  IdSection_ := GetSettingValue('ЦЕПОЧКИ_ДОКУМЕНТОВ', 'dcIdScriptSection');",
        "  IdScriptBefore.FilterText := 'coalesce(Name, '''') <> '''' and IdParent = ' + IntToStr(IdSection_);",
        "  IdScriptAfter.FilterText := IdScriptBefore.FilterText;",
        "  IdScriptMaking.FilterText := IdScriptBefore.FilterText;",
        "  MovesList.FilterText := 'Status>=0';",
        "  if (AboutSection.ItemIndex < 0) then AboutSection.ItemIndex := 0;",
        "  if (AboutCorrOper.ItemIndex < 0) then AboutCorrOper.ItemIndex := 0;",
        "  if (AboutCorrAnalit.ItemIndex < 0) then AboutCorrAnalit.ItemIndex := 0;",
        "  if (AboutStatus.ItemIndex < 0) then AboutStatus.ItemIndex := 0;",
        "end"};
    // The fields need this id to belong to the definition. With 0 or less, no field is written and
    // the method still returns true.
    const int idDef = info.WriteTable();
    if (idDef <= 0) return true;

    // The order of the items matters, because their positions are tested as numbers: the parameter
    // form unlocks a field only from 2 on, which is the third item here.
    const std::string aboutItems = "Из настройки (по умолчанию)\r\nИз исходного документа\r\nСпрашивать";
    struct F {
        const char* name;
        int type;
        const char* length;
        // Serves as both column width and visibility in the list: 150 shows a column of that
        // width, 0 leaves the field out of the list.
        int list;
        const char* caption;
        const char* hint;
        int page;
        std::string spr, items;
        bool unique;
    };
    // The reference is passed as text with the definition id after the comma; for a MOVES
    // definition with id 15 it is "2,15".
    const std::string movesRef = "2," + std::to_string(moves);
    const std::string scriptsRef = "2," + std::to_string(scripts);
    // The names are the columns OpenChain reads and the controls the activation script addresses,
    // so renaming one means changing all three places. The order of the entries gives the field
    // numbers.
    const std::vector<F> fields = {
        {"Name", 0, "80", 150, "Наименование", "", 1, "", "", true},
        {"LetKolEdit", 9, "", 80, "Разрешено править количество", "", 1, "", "", false},
        {"IsKolLimited", 9, "", 80, "Количество ограничено исходным документом", "", 1, "", "", false},
        {"ShowUsedKolInSource", 9, "", 80, "Показывать сформированное количество в исходном документе", "", 1, "", "",
         false},
        {"MovesList", 6, "", 0, "Виды движения", "Перечень видов движения, допустимых для формирования документов", 1,
         movesRef, "", false},
        {"AboutSection", 10, "30", 0, "Склад/ секция", "", 1, "", aboutItems, false},
        {"AboutCorrOper", 10, "30", 0, "Корреспондирующий объект учета", "", 1, "", aboutItems, false},
        {"AboutCorrAnalit", 10, "30", 0, "Корреспондирующая аналитика", "", 1, "", aboutItems, false},
        {"AboutStatus", 10, "10", 0, "Статус документа", "В каком статусе формировать документ", 1, "",
         "Черновик\r\nЧистовик\r\nСпрашивать", false},
        {"IdScriptBefore", 2, "", 100, "Скрипт до формирования документов", "", 2, scriptsRef, "", false},
        {"IdScriptAfter", 2, "", 100, "Скрипт после формирования документов", "", 2, scriptsRef, "", false},
        {"IdScriptMaking", 2, "", 100, "Скрипт вместо формирования документов", "", 2, scriptsRef, "", false},
        {"NoteItem", 0, "50", 100, "Подпись к пункту меню \"Формирование документов\"", "", 3, "", "", false},
        {"ShortCutItem", 0, "15", 0, " Горячая клавиша", " Горячая клавиша на вызов меню \"Формирование документов\"",
         3, "", "", false},
        {"NoteItemDel", 0, "50", 100, "Подпись к пункту меню \"Удаление сформированных документов\"", "", 3, "", "",
         false},
        {"ShortCutItemDel", 0, "15", 0, " Горячая клавиша для удаления документов",
         " Горячая клавиша на вызов меню \"Удаление сформированных документов\"", 3, "", "", false},
        {"NoteColumnState", 0, "30", 100, "Название колонки \"статус документа\"", "", 3, "", "", false},
        {"NoteState", 0, "100", 100, "Подпись к статусу документа",
         "Н-р: Не отгружен,Частично отгружен,Полностью отгружен (через запятую)", 3, "", "", false},
    };
    // The same info object now describes fields instead of the table, so the table name is set
    // again after Clear, together with the id of the definition just written.
    info.Clear();
    info.SetTableName("DocChainList");
    info.SetIdTypeSpr(idDef);
    for (const F& f : fields) {
        ++info.Nomer;
        info.SetFieldName(f.name);
        info.FieldType = f.type;
        info.FieldLength = f.length;
        info.FieldNote = f.caption;
        info.FieldHint = f.hint;
        info.FieldSpr = f.spr;
        info.ListValues = f.items;
        info.PageNumber = f.page;
        info.ShowInReestr = f.list > 0 ? 1 : 0;
        info.WidthInReestr = f.list;
        info.IsUnique = f.unique ? 1 : 0;
        info.WriteField();
    }
    return true;
}

// Describes the form that AskParams opens. Form and caller exchange values only through shop
// constants: the activation script reads what AskParams has set, and the write script sets what
// AskParams reads back. A constant renamed on one side must be renamed on the other.
bool TShopDocChain::CreateAskFormDefinition() {
    const std::string moves = "2," + std::to_string(minDefinitionId("MOVES"));
    const std::string sections = "2," + std::to_string(minDefinitionId("COMMONSPR"));
    // Only a TYPE_OPER definition without a filter will do here; the form's own scripts then
    // narrow the choice by movement kind.
    const std::string opers = "2," + std::to_string(minDefinitionId("TYPE_OPER", true));

    TShopAnyTableSprInfo info(MainConnectionName, shop_.GenId);
    info.Clear();
    info.Name = kAskFormName;
    info.SetTableName("DocChainAsk");
    info.IsVirtual = 1;
    info.IsSystem = 1;
    info.PageCount = 1;
    // Fields whose About value is below 2 are locked, and the rest stay open. AboutStatus 1 shows
    // the final status locked, while 2 starts at draft and lets the user change it. The movement
    // kinds offered are those in the chain's MovesList.
    info.OnActivateScript = {"begin",
                             "  Form.Caption := GetConst('Form.Caption');",
                             "  AboutStatus := GetConst('AboutStatus');",
                             "  AboutSection := GetConst('AboutSection');",
                             "  AboutCorrOper := GetConst('AboutCorrOper');",
                             "  AboutCorrAnalit := GetConst('AboutCorrAnalit');",
                             "  IdSection_ := GetConst('IdSection');",
                             "  IdCorrOper_ := GetConst('IdCorrOper');",
                             "  IdCorrAnalit_ := GetConst('IdCorrAnalit');",
                             "  MovesList := Str(GetConst('MovesList'));",
                             "",
                             "  if (MovesList = '') then MovesList := '0';",
                             "  IdMoves.FilterText := 'Status>=0 and ' + SqlWhereFromCommaString(MovesList, 'Id');",
                             "  if (AboutStatus < 2) then Status.Enabled := False;",
                             "  if (AboutSection < 2) then IdSection.Enabled := False;",
                             "  if (AboutCorrOper < 2) then IdCorrOper.Enabled := False;",
                             "  if (AboutCorrAnalit < 2) then IdCorrAnalit.Enabled := False;",
                             "  if (AboutStatus = 1) then Status.ItemIndex := 1 else Status.ItemIndex := 0;",
                             "  IdSection.Id := IdSection_;",
                             "  IdCorrOper.Id := IdCorrOper_;",
                             "  IdCorrAnalit.Id := IdCorrAnalit_;",
                             "end"};
    // IsSaved becomes 1 only in this script, which is how AskParams tells a saved form from a
    // cancelled one.
    info.OnWriteDataScript = {"begin",
                              "  SetConst('IdMoves', IdMoves.Id);",
                              "  SetConst('IdCorrOper', IdCorrOper.Id);",
                              "  SetConst('IdCorrAnalit', IdCorrAnalit.Id);",
                              "  SetConst('IdSection', IdSection.Id);",
                              "  SetConst('Status', Status.ItemIndex);",
                              "  SetConst('IsSaved', 1);",
                              "end"};
    const int idDef = info.WriteTable();
    if (idDef <= 0) return true;
    struct F {
        const char* name;
        int type;
        bool mandatory;
        const char* caption;
        std::string spr, items, length;
        std::vector<std::string> onChange;
    };
    // Choosing a movement kind sets the section from the default code, if there is one, and
    // filters the section and corresponding object lists. The default corresponding object is
    // filled in only while none is chosen, and that field's own script then does the same for the
    // analytics.
    const std::vector<F> fields = {
        {"IdMoves", 2, true, "Вид движения", moves, "", "",
         {"begin",
          "  IdTypeSpr := SqlSelect('select Type_spr from Type_oper where Id=' + IntToStr(IdMoves.DataSet.IdTypeSection));",
          "  CodeDefault := SqlSelect('select CodeSprDefault from Type_oper where Id=' + "
          "IntToStr(IdMoves.DataSet.IdTypeSection));",
          "  if (CodeDefault <> '')", "  then IdSection.Code := CodeDefault;",
          "  IdSection.FilterText := 'Id_Type=' + IntToStr(IdTypeSpr) + ' and Status>=0';",
          "  if (IdMoves.DataSet.CorrOper <> '')",
          "  then IdCorrOper.FilterText := 'Status>=0 and ' + SqlWhereFromCommaString(IdMoves.DataSet.CorrOper, 'Id')",
          "  else IdCorrOper.FilterText := 'Status>=0';",
          "  if (IdCorrOper.Id <= 0) and (IdMoves.DataSet.CorrOperDefault > 0)",
          "  then IdCorrOper.Id := IdMoves.DataSet.CorrOperDefault;", "end"}},
        {"IdSection", 2, true, "Склад/ секция", sections, "", "", {}},
        {"IdCorrOper", 2, false, "Корреспондирующий объект учета", opers, "", "",
         {"begin", "  IdCorrAnalit.FilterText := 'Id_Type=' + IntToStr(IdCorrOper.DataSet.Type_spr) + ' and Status>=0';",
          "  if (IdCorrAnalit.Id <= 0) and (IdCorrOper.DataSet.CodeSprDefault <> '')",
          "  then IdCorrAnalit.Code := IdCorrOper.DataSet.CodeSprDefault;", "end"}},
        {"IdCorrAnalit", 2, true, "Корреспондирующая аналитика", sections, "", "", {}},
        {"Status", 10, false, "Статус документа", "", "Черновик\r\nЧистовик", "10", {}},
    };
    info.Clear();
    info.SetTableName("DocChainAsk");
    info.SetIdTypeSpr(idDef);
    for (const F& f : fields) {
        ++info.Nomer;
        info.SetFieldName(f.name);
        info.FieldType = f.type;
        info.Is_Always = f.mandatory ? 1 : 0;
        info.FieldNote = f.caption;
        info.FieldHint.clear();
        info.FieldSpr = f.spr;
        info.ListValues = f.items;
        info.FieldLength = f.length;
        // The table definition above is marked virtual, and its fields carry the same mark.
        info.IsVirtual = 1;
        info.OnChangeScript = f.onChange;
        info.WriteField();
    }
    return true;
}

// ---- the chain ------------------------------------------------------------------------------------------

void TShopDocChain::OpenChain() {
    // Acts as a cache: the row stays in use until IdChain changes or LoadChain resets the stored
    // Id.
    if (chain_->Id == IdChain) return;
    *chain_ = ChainRow{};
    // Set before the row is looked up, so a missing chain is remembered too and not queried again.
    // Its values stay at their defaults, and LoadChain then refuses it for its empty MovesList.
    chain_->Id = IdChain;
    const TSelectedRows r =
        SelectRows(MainConnectionName, "select * from DocChainList where Id = :Id", {{"Id", qx::db::Value(IdChain)}});
    if (r.Rows.empty()) return;
    // A column the table does not have reads as 0, which means the first choice for the About
    // fields and no script for the script ids.
    auto num = [&](const char* c) { return r.IndexOf(c) < 0 ? 0 : intOf(r.Field(0, c)); };
    chain_->Found = true;
    chain_->MovesList = r.IndexOf("MovesList") < 0 ? std::string() : Trim(r.Field(0, "MovesList").asString());
    chain_->AboutSection = num("AboutSection");
    chain_->AboutCorrOper = num("AboutCorrOper");
    chain_->AboutCorrAnalit = num("AboutCorrAnalit");
    chain_->AboutStatus = num("AboutStatus");
    chain_->IdScriptBefore = num("IdScriptBefore");
    chain_->IdScriptAfter = num("IdScriptAfter");
    chain_->IdScriptMaking = num("IdScriptMaking");
}

// Fills the run parameters for the chain in IdChain, which must be set before the call. With Ask
// false the parameters stay 0 and only the chain row is checked.
bool TShopDocChain::LoadChain(bool Ask) {
    // Chains are read afresh at each run: another workstation may have changed one.
    chain_->Id = -1;
    OpenChain();
    IdScriptBefore = chain_->IdScriptBefore;
    IdScriptAfter = chain_->IdScriptAfter;
    IdScriptMaking = chain_->IdScriptMaking;
    // Every run takes its own parameters: what an earlier run of another
    // chain chose must not make documents of the wrong kind or section.
    IdMoves = IdSection = IdCorrOper = IdCorrAnalit = Status = 0;
    // Cleared once per run and not per source document, so a value set by a script holds for the
    // following sources until a script changes it.
    StopDocument = false;
    if (chain_->MovesList.empty()) {
        ErrorMessage = "В цепочке не указаны виды движения";
        return false;
    }
    return Ask ? AskParams() : true;
}

bool TShopDocChain::AskParams() {
    const TSelectedRows def =
        SelectRows(MainConnectionName, "select Id from DefineSprInAnyTable where TableName = 'DOCCHAINASK'");
    if (def.Rows.empty()) {
        ShowWarning("Не найдено определения формы <DOCCHAINASK>");
        return false;
    }
    // Returns at once when LoadChain has just read the row.
    OpenChain();
    shop_.SetConst("Form.Caption", Variant(std::string(kAskFormName)));
    shop_.SetConst("AboutSection", Variant(chain_->AboutSection));
    shop_.SetConst("AboutCorrOper", Variant(chain_->AboutCorrOper));
    shop_.SetConst("AboutCorrAnalit", Variant(chain_->AboutCorrAnalit));
    shop_.SetConst("AboutStatus", Variant(chain_->AboutStatus));
    shop_.SetConst("IdSection", Variant(0));
    shop_.SetConst("IdCorrOper", Variant(0));
    shop_.SetConst("IdCorrAnalit", Variant(0));
    shop_.SetConst("MovesList", Variant(chain_->MovesList));
    // Must be reset before the form opens: a 1 left by an earlier run would make a cancelled form
    // look saved and bring back its old values.
    shop_.SetConst("IsSaved", Variant(0));
    // The results are read on the next lines, so this relies on the form being closed when the
    // call returns.
    EditAnyTableRecord("DOCCHAINASK", intOf(def.Rows[0][0]), 0, 0, false);
    if (shop_.GetConst("IsSaved").asIntOr(0) != 1) return false;
    Status = shop_.GetConst("Status").asIntOr(0);
    IdMoves = shop_.GetConst("IdMoves").asIntOr(0);
    IdCorrOper = shop_.GetConst("IdCorrOper").asIntOr(0);
    IdCorrAnalit = shop_.GetConst("IdCorrAnalit").asIntOr(0);
    IdSection = shop_.GetConst("IdSection").asIntOr(0);
    // IdCorrOper is not mandatory in the form, so it is checked here. A cancelled form and a
    // missing value both return false with ErrorMessage untouched, and the run ends without a
    // warning.
    return IdMoves > 0 && IdCorrOper > 0;
}

// Appends, so text a script has put into ErrorMessage before failing is kept in front. The Trim
// removes the joining space when there was no earlier text.
void TShopDocChain::addScriptError(const std::string& Text) { ErrorMessage = Trim(ErrorMessage + " " + Text); }

bool TShopDocChain::runScript(int IdScript) {
    TcsScripter& scripter = shop_.scripter();
    std::string why;
    if (scripter.RunScriptByIdEx(IdScript, false, why)) return true;
    addScriptError(ScriptFailureText(why));
    return false;
}

// Records that a made row came from a source row; the source document is taken from IdMain. It
// writes through the main connection, the one MakeDoc opens its transaction on, so a rollback
// removes the links together with the document.
void TShopDocChain::linkRow(int IdMade, int IdRow, int IdRowSource) {
    ExecStatement(MainConnectionName,
                  "insert into DocChainSource (Id, IdChain, IdMain, IdRow, IdMainSource, IdRowSource) "
                  "values (Gen_Id(DocChainSource, 1), :IdChain, :IdMain, :IdRow, :IdMainSource, :IdRowSource)",
                  {{"IdChain", qx::db::Value(IdChain)},
                   {"IdMain", qx::db::Value(IdMade)},
                   {"IdRow", qx::db::Value(IdRow)},
                   {"IdMainSource", qx::db::Value(IdMain)},
                   {"IdRowSource", qx::db::Value(IdRowSource)}});
}

// Makes one document from the source in IdMain and returns its id, or 0 when none was made. A 0
// may mean a refusal, a script that stopped the run, or simply that no quantity was left.
int TShopDocChain::MakeDoc() {
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    bool started = false;
    // Whatever way the run ends, an open transaction is undone and the
    // document object goes.
    struct Leave {
        TShopDocChain& self;
        TqxSqlConnection& conn;
        // A reference, so the destructor sees the value at the time of leaving: true between start
        // and commit, false before and after. This covers the early returns and exceptions alike.
        bool& started;
        ~Leave() {
            if (started && conn.IsGlobalTransaction) conn.RollbackGlobalTransaction();
            self.document_.reset();
        }
    } leave{*this, conn, started};

    document_ = std::make_unique<TcsDocument>(shop_);
    document_->DoShowMessage = false;
    Moves move;
    shop_.ReadMoves(IdMoves, move);
    // Puts the own section on side 1 for a "+" movement and on side 2 otherwise. With IdSection 5
    // and IdCorrAnalit 9, "+" gives IdSpr1 = 5 and IdSpr2 = 9, and another type gives 9 and 5.
    // This comes before the scripts, so that they can read and override the result.
    if (move.TypeMove == "+") {
        IdType1 = move.IdTypeSection, IdSpr1 = IdSection, IdType2 = IdCorrOper, IdSpr2 = IdCorrAnalit;
    } else {
        IdType1 = IdCorrOper, IdSpr1 = IdCorrAnalit, IdType2 = move.IdTypeSection, IdSpr2 = IdSection;
    }
    // This script replaces everything below, including the before and after scripts. The method
    // has no document id of its own to report then, so it returns 0.
    if (IdScriptMaking >= 1) {
        runScript(IdScriptMaking);
        return 0;
    }
    // Runs before the transaction opens, so the rollback in Leave does not cover it. What it
    // assigns to the IdType and IdSpr fields goes into the header below. A script that changes
    // IdMoves has to set those fields as well, since the sides are already worked out.
    if (IdScriptBefore > 0) {
        if (!runScript(IdScriptBefore) || StopDocument) return 0;
    }
    // Gives one line per source row with the quantity already passed on to linked rows. The outer
    // joins keep rows without links, whose sum is null. The sum is not limited to IdChain, so
    // quantities taken through other chains count too.
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          "select d1.Id, d1.IdLabel, d1.Cena, d1.Kol, Sum(d2.Kol) as K_InChain\n"
                                          "from Doc d1\n"
                                          "   left outer join DocChainSource on DocChainSource.IdRowSource = d1.Id\n"
                                          "   left outer join Doc d2 on d2.Id = DocChainSource.IdRow\n"
                                          "where d1.IdDoc = :IdMain\n"
                                          "group by d1.Id, d1.IdLabel, d1.Cena, d1.Kol",
                                          {{"IdMain", qx::db::Value(IdMain)}});
    int made = 0;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const qx::db::Value taken = rows.Field(i, "K_InChain");
        // Example: Kol 10 with linked rows of 4 and 3.5 leaves 2.5. Rounding to three digits turns
        // a leftover such as 0.0004 into 0, so it does not produce a row of its own.
        const double rest =
            RoundToDigits(3, rows.Field(i, "Kol").asNumber() - (taken.isNull() ? 0.0 : taken.asNumber()));
        if (rest <= 0) continue;
        // The transaction and the document are started at the first row with something left, so a
        // source that is used up leaves no empty document behind.
        if (!started) {
            conn.StartGlobalTransaction();
            started = true;
            if (!document_->NewMovesDocument(IdMoves)) return 0;
            document_->SetHeaderValue("IdType1", Variant(IdType1));
            document_->SetHeaderValue("IdType2", Variant(IdType2));
            document_->SetHeaderValue("IdSpr1", Variant(IdSpr1));
            document_->SetHeaderValue("IdSpr2", Variant(IdSpr2));
            document_->SetHeaderValue("DateDoc", Variant(TDateTime::today()));
            document_->SetHeaderValue("Prim", Variant(std::string("TShopDocChain.MakeDoc")));
            document_->SetHeaderValue("Type1", Variant(3));
            made = document_->IdDocument;
            // A link with row ids 0 ties the two documents as a whole. The query above joins on
            // source row ids, so this link adds nothing to the sums.
            linkRow(made, 0, 0);
        }
        const int idRow = document_->NewDocRow();
        document_->SetCurrentRowValue("IdLabel", Variant(intOf(rows.Field(i, "IdLabel"))));
        document_->SetCurrentRowValue("Kol", Variant(rest));
        // The link is written only after the row has been saved. A refused row returns 0 and the
        // transaction undoes the whole document, earlier rows included.
        if (!document_->SaveCurrentRow()) return 0;
        linkRow(made, idRow, intOf(rows.Field(i, "Id")));
    }
    if (started) {
        if (!document_->SaveDocument()) return 0;
        // A refused posting leaves a saved draft.
        if (Status == 1) document_->ChangeStatus1();
    }
    // Runs while the transaction is still open, so a failing script or StopDocument undoes the
    // document and its links. It also runs when no row had anything left, and then there is no
    // made document.
    if (IdScriptAfter > 0) {
        if (!runScript(IdScriptAfter) || StopDocument) return 0;
    }
    if (started) {
        conn.CommitGlobalTransaction();
        // Tells Leave that nothing is left to undo. If the commit throws, the flag is still true
        // and Leave rolls back a transaction that is still open.
        started = false;
    }
    return made;
}

// Asks for the parameters once and uses them for the whole list. Each source gets its own
// transaction in MakeDoc, so a failed one does not undo documents already made.
void TShopDocChain::MakeDocs(int Chain, const std::string& Ids) {
    ErrorMessage.clear();
    Failures.clear();
    IdChain = Chain;
    if (!LoadChain(true)) {
        if (!ErrorMessage.empty()) ShowWarning(ErrorMessage);
        return;
    }
    if (IdMoves <= 0) {
        ErrorMessage = "IdMoves";
        return;
    }
    const std::vector<std::string> sources = idLines(Ids);
    TProgressForm progress;
    progress.ShowTime = true;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(1);
    progress.Msg = "Обработано %D из %D ";
    progress.SetMaxValue(static_cast<int>(sources.size()));
    progress.SetPosition(0);
    progress.Show();
    for (const std::string& line : sources) {
        progress.SetPosition(progress.Position() + 1);
        IdMain = StrToIntSafe(line);
        // Cleared per source, so that text from an earlier document is not reported against this
        // one.
        ErrorMessage.clear();
        std::string failure;
        try {
            // A source with no quantity left returns 0 without any text, so the general wording is
            // used: for id 15 the line reads "Документ 15: документ не сформирован".
            if (MakeDoc() < 1) failure = ErrorMessage.empty() ? "документ не сформирован" : ErrorMessage;
        } catch (const std::exception& e) {
            // Caught inside the loop so that the remaining sources are still processed. By this
            // point Leave has already rolled back the failed document.
            failure = e.what();
        }
        if (!failure.empty()) Failures.push_back("Документ " + line + ": " + failure);
    }
    progress.Close();
    if (!Failures.empty()) ShowInfoMemo(Failures, "Документы, по которым не сформированы документы цепочки");
}

void TShopDocChain::MakeDocAndEdit(int Chain, int IdSource) {
    ErrorMessage.clear();
    Failures.clear();
    IdChain = Chain;
    if (!LoadChain(true)) {
        if (!ErrorMessage.empty()) ShowWarning(ErrorMessage);
        return;
    }
    IdMain = IdSource;
    // The chosen status is set aside and MakeDoc runs with 0, so the document reaches the editor
    // as a draft and is posted only after the user has saved it.
    const int remembered = Status;
    Status = 0;
    int made = 0;
    try {
        made = MakeDoc();
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
    }
    if (made <= 0) {
        if (!ErrorMessage.empty()) ShowWarning(ErrorMessage);
        return;
    }
    // MakeDoc has dropped its document object on leaving, so the made document is opened again by
    // id. Its transaction is already committed, and none of it stays open while the user edits.
    document_ = std::make_unique<TcsDocument>(shop_);
    document_->DoShowMessage = false;
    document_->SetIdDocument(made);
    const bool saved = document_->InteractiveEditDocument();
    // The draft is already in the database, so leaving the editor without saving has to delete it.
    // Otherwise a remembered status of 1 is applied now.
    if (!saved) document_->DeleteDoc();
    else if (remembered == 1) document_->ChangeStatus1();
    document_.reset();
}

// Deletes the documents that this chain made from the given sources. The chain row is not loaded,
// so this also works for a chain with no movement kinds. No transaction is opened here: documents
// deleted before a failure stay deleted.
void TShopDocChain::DeleteDocs(int Chain, const std::string& Ids) {
    ErrorMessage.clear();
    Failures.clear();
    IdChain = Chain;
    const std::vector<std::string> sources = idLines(Ids);
    std::string list;
    for (const std::string& s : sources) list += s + ",";
    const TSqlCondition in = SQLWhereFromCommaString(list, "DocChainSource.IdMainSource");
    // With no usable ids there is no condition to put after "and" in the query below, so nothing
    // is looked up or deleted.
    if (in.Empty()) return;
    TSqlParamValues params = in.Params;
    params.push_back({"IdChain", qx::db::Value(Chain)});
    // A document has one link for its header and one per row, so a document of three rows has four
    // links; distinct reduces them to one line. The Main.Id > 0 test drops links whose document no
    // longer exists.
    const TSelectedRows made = SelectRows(MainConnectionName,
                                          "select distinct Main.Id, Main.Status\n"
                                          "from DocChainSource left outer join Main on Main.Id = DocChainSource.IdMain\n"
                                          "where DocChainSource.IdChain = :IdChain and " +
                                              in.Text + "\n  and Main.Id > 0",
                                          params);
    TProgressForm progress;
    progress.ShowTime = true;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(10);
    progress.Msg = "Обработано %D из %D ";
    progress.SetMaxValue(static_cast<int>(made.Rows.size()));
    progress.Show();
    document_ = std::make_unique<TcsDocument>(shop_);
    document_->DoShowMessage = false;
    for (size_t i = 0; i < made.Rows.size(); ++i) {
        progress.SetPosition(progress.Position() + 1);
        // During deletion IdMain holds the id of the made document, not of its source as in
        // MakeDoc.
        IdMain = intOf(made.Field(i, "Id"));
        ErrorMessage.clear();
        // One document object serves the whole loop, so its error text is cleared before it is
        // pointed at the next document.
        document_->ErrorMessage.clear();
        document_->SetIdDocument(IdMain);
        bool ok = true;
        // A document with status 1 is first returned to 0. If that is refused, the delete is not
        // tried and the reason goes into the list.
        if (intOf(made.Field(i, "Status")) == 1) ok = document_->ChangeStatus0();
        if (ok) ok = document_->DeleteDoc();
        if (!ok) {
            ErrorMessage = document_->ErrorMessage;
            Failures.push_back("Документ " + std::to_string(IdMain) + ": " + ErrorMessage);
        }
    }
    document_.reset();
    progress.Close();
    if (!Failures.empty()) ShowInfoMemo(Failures, "Документы цепочки, которые не удалось удалить");
}

// ---- the script object ----------------------------------------------------------------------------------

namespace {

// The argument is ignored: the chain object is looked up in the shop at every access, so scripts
// reach whichever one is registered at that moment. The dereference below relies on raiseError not
// returning.
TShopDocChain& chainOf(const Variant&) {
    if (!MainShop || !MainShop->ShopDocChain) qx::script::raiseError("Цепочки документов не используются");
    return *MainShop->ShopDocChain;
}

class DocChainScriptModule : public qx::script::Module {
public:
    explicit DocChainScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        qx::script::ClassInfo* c = u.addClass("TShopDocChain", "TComponent");
        if (!c) return;
        // The integers and the flag take what a chain script assigns as it
        // comes (declared Variant, so the engine does not convert first): a
        // value that is no number stores 0, one that is no Boolean false.
        auto intProp = [&](const char* name, int TShopDocChain::*member) {
            // The accessors capture the member pointer by value, because they are called long
            // after this constructor has returned.
            u.addProperty(
                c, name, "Variant",
                [member](const Variant& s, const qx::script::ClassInfo*, const std::string&) {
                    return Variant(chainOf(s).*member);
                },
                [member](const Variant& s, const qx::script::ClassInfo*, const std::string&, const Variant& v) {
                    // Empty, Null and a text that is no number store 0.
                    chainOf(s).*member = static_cast<int>(VarToIntSafe(v));
                });
        };
        // Assignments change the running chain itself. IdType1 to IdSpr2 are worked out anew for
        // each source document, while IdMoves, IdSection, IdCorrOper, IdCorrAnalit and Status keep
        // a script's value for the sources that follow.
        intProp("IdChain", &TShopDocChain::IdChain);
        intProp("IdMain", &TShopDocChain::IdMain);
        intProp("IdMoves", &TShopDocChain::IdMoves);
        intProp("IdCorrOper", &TShopDocChain::IdCorrOper);
        intProp("IdSection", &TShopDocChain::IdSection);
        intProp("IdCorrAnalit", &TShopDocChain::IdCorrAnalit);
        intProp("IdType1", &TShopDocChain::IdType1);
        intProp("IdType2", &TShopDocChain::IdType2);
        intProp("IdSpr1", &TShopDocChain::IdSpr1);
        intProp("IdSpr2", &TShopDocChain::IdSpr2);
        intProp("Status", &TShopDocChain::Status);
        // Text a script stores here becomes the reason shown for the source document when MakeDoc
        // returns 0.
        u.addProperty(
            c, "ErrorMessage", "String",
            [](const Variant& s, const qx::script::ClassInfo*, const std::string&) {
                return Variant(chainOf(s).ErrorMessage);
            },
            [](const Variant& s, const qx::script::ClassInfo*, const std::string&, const Variant& v) {
                chainOf(s).ErrorMessage = qx::script::toText(v);
            });
        // MakeDoc looks at this flag right after the before script and right after the after
        // script; setting it does not interrupt the script itself.
        u.addProperty(
            c, "StopDocument", "Variant",
            [](const Variant& s, const qx::script::ClassInfo*, const std::string&) {
                return Variant(chainOf(s).StopDocument);
            },
            [](const Variant& s, const qx::script::ClassInfo*, const std::string&, const Variant& v) {
                chainOf(s).StopDocument = VarToBoolSafe(v);
            });
        // The document of the current run, read only; none outside a run.
        u.addProperty(c, "Document", "TcsDocument",
                      [](const Variant& s, const qx::script::ClassInfo*, const std::string&) {
                          // In the before script the object exists, but NewMovesDocument has not
                          // been called on it yet. In the after script it holds the saved
                          // document, if one was made.
                          TcsDocument* d = chainOf(s).Document();
                          return d ? qx::script::hostObject(d, "TcsDocument", "TComponent") : Variant();
                      });
        // Gives the script object a fixed address that outlives any chain object. The property
        // accessors do not use it, since chainOf finds the real one.
        static int anchor = 0;
        u.addObject("ShopDocChain", qx::script::hostObject(&anchor, "TShopDocChain", "TComponent"));
    }
};

} // namespace

// Only registers how to build the module. The shop and its chain object are not touched until a
// script uses a property, so neither has to exist yet.
void RegisterDocChainScriptObject() {
    qx::script::registerModuleClass("TShopDocChain",
                                    [](qx::script::Unit& u) { return std::make_unique<DocChainScriptModule>(u); });
}
