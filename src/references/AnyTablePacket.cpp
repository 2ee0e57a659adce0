/*
 * Shows a modal pick list over a reference table and turns the picked records into rows of a
 * document's local detail table. A reference type and a field name lead LoadSource to the table,
 * its columns and its filter; SetSourceId then loads the user fields and calls BuildQuery and
 * MakeColumns, which have to agree on column names. Execute needs that work done first: it wires
 * the toolbar, searches and sorting to the list and runs the form. Typed search, search by id and
 * filters change SearchText, ExtraCondition and UseExtra, from which BuildQuery writes the SQL
 * again. Opening a card or auto-adding a row goes through DetailRowOf, which finds the local row
 * that refers to the listed record.
 */
#include "references/AnyTablePacket.h"
#include "ui/base/Prompts.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"
#include "platform/value/FieldText.h"
#include "platform/db/SqlText.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/DisplayControls.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableList.h"
#include "references/AnyTablePick.h"
#include "references/AnyTableRecords.h"
#include "references/CommonSprPick.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Compares whole entries without regard to case, through UpperCaseRus, so Cyrillic text matches as
// well as Latin. An empty list gives false.
bool listHas(const std::vector<std::string>& Lines, std::string_view Text) {
    const std::string u = UpperCaseRus(Text);
    return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& l) { return UpperCaseRus(l) == u; });
}

// Looks at the part before "=" in entries such as "PRICE=Caption", so the value plays no part in
// the match; listHas compares the whole entry instead.
bool hasName(const std::vector<std::string>& Lines, std::string_view Name) {
    const std::string u = UpperCaseRus(Name);
    return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& l) { return UpperCaseRus(qx::os::nameOf(l)) == u; });
}

// The limit of 25 counts characters, not bytes: 25 Cyrillic letters take 50 bytes in UTF-8 and
// still pass unchanged, and a cut can't fall inside a letter. Query aliases, grid columns and
// local table lookups go through this same cut, so a name shortened in one place has to be
// shortened alike in the others.
std::string cut25Name(const std::string& Name) {
    const std::u32string c = DecodeUtf8(Name);
    return c.size() <= 25 ? Name : EncodeUtf8(c.substr(0, 25));
}

// Accepts a number only when the trimmed text is used up: "12" gives 12, while "12a" stops after
// two characters of three and gives 0. Empty text and values beyond the int range make stoi throw
// and also give 0, so callers read 0 as "no usable number".
int toIntSafe(const std::string& Text) {
    try {
        size_t used = 0;
        const int v = std::stoi(Trim(Text), &used);
        return used == Trim(Text).size() ? v : 0;
    } catch (...) {
        return 0;
    }
}

// Goes through the text form, so a variant whose text is "5.0" gives 0 rather than 5, because
// toIntSafe stops at the point. Null and empty variants give 0 as well.
int variantToInt(const ::Variant& V) {
    if (V.isNull() || V.isEmpty()) return 0;
    try {
        return toIntSafe(V.toString());
    } catch (...) {
        return 0;
    }
}

// For paths that can't go on without the main object: it throws instead of returning null. Code
// that may run during clean-up tests MainShop itself.
TShop& piShop() {
    if (!MainShop) throw std::runtime_error("Нет главного объекта программы");
    return *MainShop;
}

// Falls back to the given default when the main object or its settings are absent, so a caller
// needs no check of its own.
bool commonFlag(const char* Section, const char* Key, bool Default, const char* Caption) {
    TcsCommonSetting* s = MainShop ? MainShop->csCommonSetting : nullptr;
    return s ? s->ReadBool(Section, Key, Default, Caption) : Default;
}

db::Params localParams(const TSqlParamValues& Values) {
    db::Params p;
    for (const auto& [name, value] : Values) p.set(name, value);
    return p;
}

} // namespace

// The static inside the function is created on the first call, so a module can fill in hooks
// during start-up whatever the order in which static objects are initialised. Hooks may stay
// unset, and the code below tests them before calling.
TPacketInputGoodsListHooks& PacketInputGoodsListHooks() {
    static TPacketInputGoodsListHooks hooks;
    return hooks;
}

// The menu item and the toolbar button share the askId lambda, so both ways into the search by id
// behave alike.
TShopAnyTablePIForm::TShopAnyTablePIForm(Component* owner) : TFormSprList(owner, true) {
    Grid->ClearColumns();
    Grid->SetOnDblClick([this](Component*) { OpenRowCard(); });
    AutoAddItem = Popup->items().add("Авто добавление записей", 0, [this](Component*) { AutoAddRow(); });
    auto askId = [this] {
        // The preset "0" is harmless if confirmed unchanged: SearchById turns it into 0 and leaves
        // the list alone.
        std::string answer = "0";
        if (InputTextDialog("frmInputQuery", "Введите штрихкод", "Id документа", answer)) SearchById(answer);
    };
    SearchByIdItem = Popup->items().add("Поиск по Id", makeShortCut(vk::F7, shift::Ctrl), [askId](Component*) { askId(); });
    // The same search from the bar, in a group of its own.
    Navigator->addSeparator("SearchByIdSeparator");
    SearchByIdButton = Navigator->addButton("btnSearchById", "Поиск по Id");
    SearchByIdButton->setHint("Поиск по Id");
    SearchByIdButton->OnClick = [askId](Component*) { askId(); };
    // The scanner follows the window: it is routed here on activation and released on
    // deactivation, so another window can take it in between.
    Form->OnActivate = [this](Component*) { Activated(); };
    Form->OnDeactivate = [this](Component*) { Deactivated(); };
}

TShopAnyTablePIForm::~TShopAnyTablePIForm() {
    // The scanner handler captures this, so it has to be withdrawn before the object goes, even if
    // the window was never deactivated.
    Deactivated();
    // Detaches the source from the query while both still exist, so the source keeps no pointer to
    // a query destroyed with the members.
    DataSource.setDataSet(nullptr);
}

// Together with SetFieldName this starts the load. LoadSource does nothing until both values are
// known, so the two may be set in either order; setting the same id again doesn't reload.
void TShopAnyTablePIForm::SetIdTypeSpr(int Id) {
    if (Id == idTypeSpr_) return;
    idTypeSpr_ = Id;
    LoadSource();
}

void TShopAnyTablePIForm::SetFieldName(const std::string& Name) {
    // The name is kept trimmed and in upper case because it is compared with Upper(FieldName) and
    // becomes part of constant names such as "PI_" plus the field.
    const std::string n = UpperCaseRus(Trim(Name));
    if (n == packetInputField_) return;
    packetInputField_ = n;
    LoadSource();
}

// Runs SetSourceId again with the unchanged id to rebuild the list. A non-empty FILTERTEXT
// constant for the field still wins, since BuildQuery copies it over FilterText.
void TShopAnyTablePIForm::SetFilterText(const std::string& Text) {
    if (Text == FilterText) return;
    FilterText = Text;
    SetSourceId(sourceId_);
}

// Resolves the FIELDSPR setting into a reference kind and an id, fills the table, alias, columns
// and restrictions for that kind, and ends in SetSourceId. The early returns leave TableName
// empty, which is how Execute knows that there is nothing to list.
void TShopAnyTablePIForm::LoadSource() {
    if (idTypeSpr_ <= 0 || packetInputField_.empty()) return;
    const TSelectedRows f = SelectRows(MainConnectionName,
                                       "select * from DefineSprFields where TableName = 'ANYTABLE' and IdTypeSpr = "
                                       ":IdTypeSpr and Upper(FieldName) = :FieldName",
                                       {{"IdTypeSpr", idTypeSpr_}, {"FieldName", packetInputField_}});
    std::string spec = f.Empty() || f.Field(0, "FIELDSPR").isNull() ? std::string() : f.Field(0, "FIELDSPR").asString();
    // Both separators are accepted: "3;17" becomes "3,17" and gives kind 3 with id 17. Text
    // without a comma gives kind 0 and id 0, and "3,17,5" gives id 0 because "17,5" is not a whole
    // number.
    spec = ReplaceSubStr(";", spec, ",");
    const size_t comma = spec.find(',');
    int id = 0;
    if (comma == std::string::npos || comma == 0) {
        ReferenceKind = 0;
    } else {
        ReferenceKind = toIntSafe(spec.substr(0, comma));
        id = toIntSafe(spec.substr(comma + 1));
    }
    // Has to come before the returns below; otherwise the table of the previous reference would
    // stay and Execute would list it.
    TableName.clear();
    if (ReferenceKind == 4) {
        // For kind 4 an id below 1 is allowed and leaves CategoryFilter empty, so goods are not
        // limited by category: "4,0" lists them all, "4,12" those that match category filter "12".
        if (id < 1) id = 0;
        CategoryFilter = id > 0 ? std::to_string(id) : std::string();
    } else {
        CategoryFilter.clear();
        // A reference that cannot be resolved lists nothing; Execute says so.
        if (id < 1) return;
    }
    // A missing row, a missing column and a null read alike as empty text, so settings tables
    // without one of the optional columns still load.
    auto text = [](const TSelectedRows& r, const char* name) {
        return r.Empty() || r.IndexOf(name) < 0 || r.Field(0, name).isNull() ? std::string()
                                                                             : Trim(r.Field(0, name).asString());
    };
    auto number = [&](const TSelectedRows& r, const char* name) { return toIntSafe(text(r, name)); };
    const std::string filterConst = "PI_" + packetInputField_ + ".FILTERTEXT";
    // A non-empty constant of the main object takes precedence over the filter stored with the
    // reference; an empty one counts as not set.
    auto filterOf = [&](const TSelectedRows& r) {
        if (MainShop && MainShop->IsExistConst(filterConst)) {
            const std::string c = Trim(MainShop->GetConst(filterConst).toString());
            if (!c.empty()) return c;
        }
        return text(r, "FILTERTEXT");
    };
    DefaultOrder.clear();
    ReportList.clear();
    // Kind 3 alone fills these restrictions, so they are reset here; otherwise the limits of an
    // earlier reference would carry over to another kind.
    RestrictAdd = RestrictDelete = RestrictEdit = false;
    IdAfterSaveScript = 0;
    int start = 0, local = 0;
    switch (ReferenceKind) {
    case 4: {
        SetCodeField("Code");
        SetNameField("FULLNAME");
        TableName = "LABEL";
        Alias = "L";
        KindName = "LABEL";
        ReportList = "304";
        TSqlCondition c = SQLWhereFromCommaString(CategoryFilter, "Id", "Cat");
        std::string sql = "select * from LabelCategory where Status >= 0";
        if (!c.Empty()) sql += " and " + c.Text;
        else if (sourceId_ > 0) {
            // sourceId_ still holds the earlier id at this point, as SetSourceId runs at the end
            // of the load. With no category filter, the search settings are therefore read from
            // the category opened before.
            sql += " and Id = :PrevId";
            c.Params.push_back({"PrevId", sourceId_});
        }
        const TSelectedRows r = SelectRows(MainConnectionName, sql, c.Params);
        start = number(r, "NSTARTSEARCH");
        local = number(r, "NLOCALSEARCH");
        FilterText.clear();
        break;
    }
    case 3: {
        KindName = "ANYTABLE";
        const TSelectedRows r =
            SelectRows(MainConnectionName, "select * from DefineSprInAnyTable where Id = :Id", {{"Id", id}});
        // An unknown id leaves the method with TableName still empty. Kind 2 does the same.
        if (r.Empty()) return;
        FilterText = filterOf(r);
        RestrictEdit = number(r, "ISRESTRICTEDIT") == 1;
        RestrictDelete = number(r, "ISRESTRICTDELETE") == 1;
        RestrictAdd = number(r, "ISRESTRICTADD") == 1;
        // Names read from the settings are pasted into SQL text, where parameters can't stand for
        // identifiers, so they pass through PickIdentifier first.
        SetCodeField(PickIdentifier(text(r, "FIELDCODE"), "поле кода"));
        IdAfterSaveScript = number(r, "IDAFTERSAVESCRIPT");
        SetNameField(PickIdentifier(text(r, "FIELDNAME"), "поле наименования"));
        TableName = PickIdentifier(text(r, "TABLENAME"), "таблица");
        Alias = PickIdentifier(text(r, "ALIASNAME"), "псевдоним");
        // BuildQuery and Prefix need an alias. Falling back to the table name also makes
        // BuildQuery leave the alias out of FROM.
        if (Alias.empty()) Alias = TableName;
        ReportList = text(r, "REPORTFORMS");
        start = number(r, "NSTARTSEARCH");
        local = number(r, "NLOCALSEARCH");
        break;
    }
    case 2: {
        KindName.clear();
        const TSelectedRows r = SelectRows(MainConnectionName, "select * from DefineAnySpr where Id = :Id", {{"Id", id}});
        if (r.Empty()) return;
        FilterText = filterOf(r);
        SetCodeField(PickIdentifier(text(r, "FIELDCODE"), "поле кода"));
        SetNameField(PickIdentifier(text(r, "FIELDNAME"), "поле наименования"));
        TableName = PickIdentifier(text(r, "TABLENAME"), "таблица");
        Alias = TableName;
        DefaultOrder = text(r, "DEFAULTORDER");
        break;
    }
    case 1: {
        KindName = "COMMONSPR";
        SetCodeField("CODE");
        SetNameField("NAME");
        TableName = Alias = "COMMONSPR";
        FilterText.clear();
        const TSelectedRows r = SelectRows(MainConnectionName, "select * from DefineSpr where Id = :Id", {{"Id", id}});
        ReportList = text(r, "REPORLISTINSPR");
        start = number(r, "NSTARTSEARCH");
        local = number(r, "NLOCALSEARCH");
        break;
    }
    // Kind 0 comes here with a positive id, as in "0,12". Code and name are the same column, which
    // BuildQuery then selects once.
    default:
        KindName = "SPRATTR";
        SetCodeField("NAME");
        SetNameField("NAME");
        TableName = Alias = "SPRATTR";
        FilterText.clear();
        break;
    }
    // Row colour and font are selected together, so both columns must exist: a table with
    // RECORDCOLOR but no RECORDFONT keeps the flag false and its query names neither.
    hasRecordLook_ = false;
    if (!TableName.empty()) {
        CheckedTableName(piShop().Connection(), TableName);
        int color = 0, font = 0;
        for (const TCatalogueField& c : CatalogueFields(piShop().Connection(), TableName)) {
            color += c.Name == "RECORDCOLOR";
            font += c.Name == "RECORDFONT";
        }
        hasRecordLook_ = color && font;
    }
    Search->SetLikeStartLength(start);
    Search->SetLikeMinLength(local);
    // Must be set before SetSourceId, which uses it for the user fields, the sort replacements and
    // the column names. Alias "L" gives "L_", and so fields such as "L_Status".
    Prefix = Alias + "_";
    SetSourceId(id);
}

// Reloads what depends on the source: access code, user fields, sort replacements, query and
// columns. It is also called with an unchanged id, by SetFilterText, to rebuild the list.
void TShopAnyTablePIForm::SetSourceId(int Id) {
    const std::string T = UpperCaseRus(TableName);
    // An access code that was set from outside is kept: one is chosen here only while RightCode is
    // not positive and the id really changes. The two table names are tested before the kind, so
    // they win over it.
    if (Id != sourceId_ && RightCode <= 0 && Id > 0) {
        if (T == "SL_EMPLOYEELIST") RightCode = 4206;
        else if (T == "SL_EMPLOYEEKART") RightCode = 4204;
        else if (ReferenceKind == 4) RightCode = 304;
        else if (ReferenceKind == 1) RightCode = 351;
        else if (ReferenceKind == 2) RightCode = 0;
        else if (ReferenceKind == 3) {
            const TSelectedRows r = SelectRows(MainConnectionName,
                                               "SELECT Id FROM TreeTask WHERE Id1 = :Id1 and Id > 36500 and Id < 36800 "
                                               "ORDER BY Id",
                                               {{"Id1", Id}});
            // The lowest matching Id is taken because the rows are ordered. With no match the code
            // is 0, and Execute then hides insert, copy, edit and delete.
            RightCode = r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
        }
    } else if (ReferenceKind == 4) {
        RightCode = 304;
    }
    sourceId_ = Id;
    // These lists describe the previous source. BuildQuery also adds to AdditionTables as it runs,
    // so without clearing, tables of the old source would be joined to the new one.
    for (TUserFieldStrings* l :
         {&SelectList, &DependentFields, &AdditionTables, &RefLinks, &ListFields, &ListValues, &YesNoFields, &NumberFormats})
        l->clear();
    if (MainShop && !T.empty()) MainShop->ClearFieldLengthCache(T);
    std::vector<std::string>& replaces = Grid->SortFieldReplaces;
    replaces.clear();
    if (ReferenceKind != 0) {
        // Kind 2 has an empty KindName and so loads no user fields. Kind 4 passes 0 as the source
        // id and relies on the category condition, because its user fields may come from several
        // categories.
        if (!KindName.empty())
            LoadUserFieldsInfo(&SelectList, nullptr, &DependentFields, &NumberFormats, &YesNoFields, &ListFields,
                               &ListValues, &RefLinks, KindName, ReferenceKind == 4 ? 0 : sourceId_,
                               SQLWhereFromCommaString(CategoryFilter, "DefineSprFields.IdTypeSpr", "Cat"), nullptr,
                               &AdditionTables, Prefix, true);
        // Maps a column as the grid shows it to the expression used for sorting. With alias "L",
        // "PRICE" gives "L_PRICE=L.PRICE"; a field of another table, "EXT.SIZE", gives
        // "EXT_SIZE=EXT.SIZE".
        for (const std::string& e : SelectList) {
            const std::string key = qx::os::nameOf(e);
            if (key.find('.') == std::string::npos) replaces.push_back(Prefix + key + "=" + Alias + "." + key);
            else replaces.push_back(ReplaceSubStr(".", key, "_") + "=" + key);
        }
    } else {
        replaces.push_back(Prefix + "Name=" + Alias + ".NAME");
    }
    std::sort(DetailYesNoFields.begin(), DetailYesNoFields.end());
    // A format loaded for the listed table wins over a detail format of the same name; the detail
    // formats only fill the gaps.
    for (const std::string& f : DetailNumberFormats)
        if (!hasName(NumberFormats, qx::os::nameOf(f))) NumberFormats.push_back(f);
    if (ReferenceKind == 4) {
        replaces.push_back(Prefix + "ED=" + Alias + ".Ed");
        // The shown name sorts by FULLNAME_IND, so a search that follows this sort runs on that
        // column too; BuildQuery has a branch for it.
        replaces.push_back(Prefix + "FULLNAME=" + Alias + ".FULLNAME_IND");
        replaces.push_back(Prefix + "Code=" + Alias + ".CODE");
        replaces.push_back(Prefix + "BarCode=" + Alias + ".BARCODE");
    }
    replaces.push_back(Prefix + "Status=" + Alias + ".Status");
    // The list sorts by its name column unless told otherwise; that column
    // needs its expression too where the user fields give none.
    if (!NameField().empty() && !hasName(replaces, Prefix + NameField()))
        replaces.push_back(Prefix + NameField() + "=" + Alias + "." + NameField());
    // chooseSearchField reads this map later to get from a lookup alias back to its table, so it
    // has to be rebuilt together with the replacements.
    LookupAliases.clear();
    BuildLookupSortReplaces(RefLinks, LookupAliases, Alias, &DependentFields, "", replaces);
    BuildQuery();
    MakeColumns();
    if (commonFlag("ИНТЕРФЕЙС", "UseGridSetting", false, "Сохранять настройки таблиц")) {
        Grid->SetRuntimePropEditor(true);
        // The key for the stored layout includes kind and source id, for example "PI_ANYTABLE_17",
        // so two references of one kind keep separate layouts.
        Grid->GridOwnerName = UpperCaseRus("PI_" + KindName + "_" + std::to_string(sourceId_));
    } else {
        // With no sort field left, BuildQuery falls back to the name column.
        Grid->SetSortFieldName("");
    }
    // The query is built a second time because the columns and the grid's sort may have changed
    // since the first build, and the ORDER BY and the search column depend on that sort.
    BuildQuery();
}

// Accepts the field with or without the detail prefix: for prefix "D_", the name "D_IDLABEL" is
// tried as it is and then as "IDLABEL".
bool TShopAnyTablePIForm::detailReference(const std::string& Field) const {
    const std::string f = UpperCaseRus(Field);
    if (hasName(DetailRefLinks, f)) return true;
    const std::string p = UpperCaseRus(DetailPrefix);
    return f.rfind(p, 0) == 0 && hasName(DetailRefLinks, f.substr(p.size()));
}

// Search follows sorting: the first sort expression with a known text length becomes the search
// column. Returns the SQL expression and leaves the shown name in Search->LikeFieldName. If none
// qualifies, the name column is used.
std::string TShopAnyTablePIForm::chooseSearchField(const std::vector<std::string>& Display,
                                                   const std::vector<std::string>& Expanded) {
    const std::string T = UpperCaseRus(TableName);
    for (size_t i = 0; i < Expanded.size(); ++i) {
        std::string e = Trim(Expanded[i]);
        // A descending item such as "L.CODE DESC" is searched as "L.CODE"; the direction would be
        // invalid inside a condition.
        if (const std::string u = UpperCaseRus(e); u.size() > 5 && u.substr(u.size() - 5) == " DESC")
            e = Trim(e.substr(0, e.size() - 5));
        int length = 0;
        const size_t dot = e.find('.');
        bool text = false;
        if (dot == std::string::npos) {
            text = db::isPlainIdentifier(e) && piShop().GetFieldLength(T, e, length);
        } else {
            std::string table = UpperCaseRus(e.substr(0, dot));
            // The part before the point may be a lookup alias, the list's own alias or a real
            // table name, and is tried in that order. With alias "L" over LABEL, "L.CODE" is
            // looked up as "LABEL.CODE".
            const std::string aliased = NameValue(LookupAliases, table);
            if (!aliased.empty()) table = UpperCaseRus(aliased);
            else if (table == UpperCaseRus(Alias)) table = T;
            text = piShop().GetFieldLengthByName(table + "." + e.substr(dot + 1), length);
        }
        if (text) {
            Search->LikeFieldName = i < Display.size() ? Display[i] : e;
            return e;
        }
    }
    Search->LikeFieldName = Prefix + NameField();
    return ExpandPickSort(*Grid, Prefix + NameField());
}

// Writes the whole SELECT anew from the current state and hands it with its parameters to
// PreparePickQuery. Callers that need rows open the query afterwards. Any change to sort, search,
// filter or columns has to be followed by a call.
void TShopAnyTablePIForm::BuildQuery() {
    const std::string filterConst = "PI_" + packetInputField_ + ".FILTERTEXT";
    if (MainShop && MainShop->IsExistConst(filterConst)) {
        // The constant is read at each build, so a new value takes effect with the next one. An
        // empty value leaves the filter that is already in FilterText.
        const std::string c = Trim(MainShop->GetConst(filterConst).toString());
        if (!c.empty()) FilterText = c;
    }
    if (Trim(TableName).empty()) return;
    const std::string T = PickIdentifier(TableName, "таблица");
    const std::string A = PickIdentifier(Alias, "псевдоним");
    const std::string P = A + "_";
    const std::string code = PickIdentifier(CodeField(), "поле кода");
    const std::string name = PickIdentifier(NameField(), "поле наименования");
    const bool goods = ReferenceKind == 4;
    const TPacketInputGoodsSettings gs =
        goods && PacketInputGoodsListHooks().Settings ? PacketInputGoodsListHooks().Settings() : TPacketInputGoodsSettings{};
    const std::string like = piShop().LikeSymbol.empty() ? "%" : piShop().LikeSymbol;

    // Sort fields, as shown and as SQL expressions.
    std::string sort = Grid->SortFieldNameFew();
    // The order is taken from DefaultOrder if it is set, otherwise from the grid's sort, otherwise
    // from the name column.
    if (Trim(sort).empty() && !name.empty()) sort = P + name;
    if (!Trim(DefaultOrder).empty()) sort = DefaultOrder;
    // The two lists run in parallel: item i of one is the shown form of item i in the other, which
    // chooseSearchField relies on.
    std::vector<std::string> display, expanded;
    for (const std::string& s : SplitText(sort, ','))
        if (!Trim(s).empty()) {
            display.push_back(Trim(s));
            expanded.push_back(ExpandPickSort(*Grid, Trim(s)));
        }
    Search->LikeFieldName.clear();
    searchField_.clear();
    if (!SearchText.empty()) {
        // Chosen again at each build, so sorting by another text column while a search is active
        // moves the search to that column.
        searchField_ = chooseSearchField(display, expanded);
        if (goods) {
            Search->LikeFieldName = UpperCaseRus(Search->LikeFieldName);
            // Keeps the field name used by the search box in step with the SQL side, where the
            // full name is replaced by FULLNAME_IND.
            if (Search->LikeFieldName == "L_FULLNAME") Search->LikeFieldName = "L_FULLNAME_IND";
        }
    }
    const std::string searchUpper = UpperCaseRus(searchField_);
    // The bar code table is used only for a typed search on the bar code column when goods may
    // have several codes. A search by id or a filter sets UseExtra and so reads from the goods
    // table.
    barCodeJoin_ = goods && !UseExtra && gs.SeveralBarCodes && !SearchText.empty() && searchUpper == "L.BARCODE";

    std::vector<std::string> lines;
    TSqlParamValues params;
    lines.push_back("SELECT ");
    // The id is selected twice: the plain ID serves currentInt("Id") and the detail columns, while
    // the prefixed one serves DeleteClick and the report variables.
    lines.push_back(A + ".ID ");
    lines.push_back("," + A + ".Id AS " + P + "Id ");
    lines.push_back("," + A + ".Status AS " + P + "Status ");
    // Colour and font of a row where the table keeps them (the attribute
    // dictionary does not).
    if (hasRecordLook_) lines.push_back("," + A + ".RecordColor, " + A + ".RecordFont ");
    if (!code.empty()) lines.push_back("," + A + "." + code);
    // Skipped when code and name are one column, as for kind 0, which would otherwise put the same
    // field into the result twice.
    if (!name.empty() && name != code) lines.push_back("," + A + "." + name);
    for (const std::string& e : SelectList) {
        const std::string key = qx::os::nameOf(e);
        const size_t dot = key.find('.');
        // A key that begins with a point belongs to the main table: ".COLOR" is read as "COLOR". A
        // key such as "EXT.SIZE" names another table and gets the alias "EXT_SIZE", the name
        // MakeColumns binds to.
        if (dot == std::string::npos || dot == 0) {
            const std::string k = PickIdentifier(dot == 0 ? key.substr(1) : key, "поле", false);
            lines.push_back(", " + A + "." + k + " AS " + P + k);
        } else {
            const std::string x = PickIdentifier(key.substr(0, dot), "таблица", false);
            const std::string y = PickIdentifier(key.substr(dot + 1), "поле", false);
            lines.push_back(", " + x + "." + y + " AS " + x + "_" + y);
            // Has to happen before the joins are written below. The list outlives this call, so
            // the check keeps a rebuild from joining the table twice.
            if (!listHas(AdditionTables, x) && x != T) AdditionTables.push_back(x);
        }
    }
    // The detail columns: filled from the detail rows when shown.
    for (const std::string& e : DetailColumns) {
        const std::string field = qx::os::nameOf(e);
        // afterOpen and MakeColumns derive the column name in the same way; a change here has to
        // be made there too, or the grid column finds no field.
        const std::string column = field.find('.') != std::string::npos ? AnyTableLocalColumn(field)
                                                                         : cut25Name(UpperCaseRus(DetailPrefix + field));
        // The constants are placeholders that give the result a field of a fitting type: 0 for
        // formatted numbers and yes/no fields, a blank for text. A reference gets the suffix "_N",
        // because it shows a name instead of an id.
        if (detailReference(field)) lines.push_back(", ' ' as " + cut25Name(column + "_N"));
        else if (hasName(DetailNumberFormats, column) || listHas(DetailYesNoFields, column))
            lines.push_back(", 0 as " + column);
        else lines.push_back(", ' ' as " + column);
    }
    if (goods) {
        lines.push_back("," + A + ".Code AS " + P + "Code ");
        if (barCodeJoin_) lines.push_back(",\tLabelBarCode.BarCode as " + P + "BarCode");
        else lines.push_back("," + A + ".BarCode as " + P + "BarCode");
        if (gs.LookCategory) lines.push_back(",  C.Name as Category_Name");
        lines.push_back("," + A + ".FullName AS " + P + "FullName ");
        lines.push_back("," + A + ".FullName_IND AS " + P + "FullName_IND ");
        lines.push_back("," + A + ".Ed AS " + P + "Ed ");
        lines.push_back("," + A + ".IdCategory AS " + P + "IdCategory ");
        // MakeColumns tests the same conditions before it adds the price and stock columns, so the
        // two must change together. The sub-selects name L directly, which holds because kind 4
        // sets that alias.
        if (ShowCena && IdShop > 0 && !Trim(FieldCena).empty()) {
            const std::string cena = PickIdentifier(FieldCena, "поле цены", false);
            lines.push_back(", (SELECT LabelCena." + cena +
                            " FROM LabelCena WHERE LabelCena.IdLabel = L.Id AND LabelCena.IdShop = :IdShop) AS Cena");
            params.push_back({"IdShop", IdShop});
        }
        if (ShowKoltek && IdSection > 0) {
            lines.push_back(", (SELECT Kart.Koltek FROM Kart WHERE Kart.IdLabel = L.Id AND Kart.IdSection = :IdSection) "
                            "AS Koltek");
            params.push_back({"IdSection", IdSection});
        }
    }
    const std::string sortText = [&] {
        std::string s;
        for (const std::string& e : expanded) s += (s.empty() ? "" : ",") + e;
        return s;
    }();
    if (std::string s = MakeUserFieldsSelect(RefLinks, A, sortText, "", &DependentFields); !s.empty()) lines.push_back(s);
    // The alias L stands for the goods table once it is declared.
    if (barCodeJoin_) lines.push_back("FROM LabelBarCode left outer join Label L on L.Id = LabelBarCode.IdLabel");
    else lines.push_back("FROM " + T + (A != T ? " " + A : std::string()));
    if (goods && gs.LookCategory) lines.push_back("\tLEFT OUTER JOIN LABELCATEGORY c ON c.Id = " + A + ".IdCategory");
    // These tables share their Id with the main record. The outer join keeps records that have no
    // row there, with nulls in the added fields.
    for (const std::string& t : AdditionTables) {
        const std::string x = PickIdentifier(t, "таблица");
        if (x != T) lines.push_back("\tLEFT OUTER JOIN " + x + " ON " + x + ".Id = " + A + ".Id");
    }
    if (std::string j = MakeUserFieldsJoins(RefLinks, A, sortText, &DependentFields); !j.empty()) lines.push_back(j);

    std::string where;
    auto addCondition = [&](const std::string& Text, const char* Joint) {
        if (Trim(Text).empty()) return;
        where += (where.empty() ? "" : Joint) + Text;
    };
    // Kinds 0 and 1 can name the table itself in the condition because their alias equals it and
    // FROM declares no other. Kinds 2 and 3 get no base condition here; FilterText is what limits
    // them.
    if (ReferenceKind == 0) {
        where = "SprAttr.IdTypeSpr = :SourceId and SprAttr.Status >= 0";
        params.push_back({"SourceId", sourceId_});
    } else if (ReferenceKind == 1) {
        where = "CommonSpr.Id_Type = :SourceId and CommonSpr.Status >= 0";
        params.push_back({"SourceId", sourceId_});
    } else if (goods) {
        // LabelCategories, when filled, replaces CategoryFilter rather than narrowing it further.
        const TSqlCondition c = SQLWhereFromCommaString(!Trim(LabelCategories).empty() ? LabelCategories : CategoryFilter,
                                                        A + ".IdCategory", "Cat");
        if (!c.Empty()) {
            where = c.Text + " and ";
            params.insert(params.end(), c.Params.begin(), c.Params.end());
        }
        where += A + ".Status >= 0";
    }
    // The brackets keep an "or" in the filter from weakening the conditions around it: "A = 1 or B
    // = 2" stays one term of the AND chain.
    if (!Trim(FilterText).empty()) addCondition("(" + FilterText + ")", " AND ");
    // An extra condition, from a filter or a search by id, takes the place of the typed search;
    // the two are not combined.
    if (UseExtra) {
        addCondition(ExtraCondition.Text, " AND ");
        params.insert(params.end(), ExtraCondition.Params.begin(), ExtraCondition.Params.end());
    } else if (!SearchText.empty()) {
        std::string field;
        if (barCodeJoin_) field = "LabelBarCode.BarCode";
        else if (searchUpper == "L.CODE" || searchUpper == "L.BARCODE" || searchUpper == "L.FULLNAME_IND" ||
                 searchUpper == "FULLNAME")
            field = searchField_;
        else field = "Upper(" + searchField_ + ")";
        // The pattern is made from what was typed: a typed "%" stays text.
        const TSqlCondition c = GetSearchString(field, UpperCaseRus(Trim(Search->text())));
        addCondition(c.Text, " AND ");
        params.insert(params.end(), c.Params.begin(), c.Params.end());
    }
    if (!where.empty()) lines.push_back("WHERE " + where);
    std::string order = sortText;
    // With the bar code join the order moves to the same table as the search. The text is put in
    // upper case first so that one spelling is enough for the replacement.
    if (barCodeJoin_) order = ReplaceSubStr("L.BARCODE", UpperCaseRus(order), "LABELBARCODE.BARCODE");
    if (!Trim(order).empty()) lines.push_back("ORDER BY " + order);
    (void)like;

    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    PreparePickQuery(listQuery_, DataSource, text, params, piShop().DatabaseName(), [this] { afterOpen(); });
    Form->setCaption(BaseCaption + (CaptionSuffix.empty() ? std::string() : ". " + CaptionSuffix));
    // The suffix lasts for one build: after a search by id the caption shows "Id = 5", and the
    // next rebuild drops it.
    CaptionSuffix.clear();
}

// Passed to PreparePickQuery as a callback, since display handlers need the fields of an open
// query.
void TShopAnyTablePIForm::afterOpen() {
    if (!listQuery_ || !listQuery_->active()) return;
    ApplyUserFieldDisplay(*listQuery_, NumberFormats, ListFields, ListValues);
    if (db::Field* cena = listQuery_->findField("Cena"))
        cena->setOnGetText([](const db::Field& f, bool) -> std::string {
            // A price of zero is shown blank, like a missing one.
            if (f.isNull() || f.asFloat() == 0) return {};
            return db::formatNumber("#,##0.00###", f.asFloat());
        });
    // Each listed record shows the values of the detail row that refers to it.
    for (const std::string& e : DetailColumns) {
        const std::string field = qx::os::nameOf(e);
        std::string column = field.find('.') != std::string::npos ? AnyTableLocalColumn(field)
                                                                   : cut25Name(UpperCaseRus(DetailPrefix + field));
        if (detailReference(field)) column = cut25Name(column + "_N");
        db::Field* f = listQuery_->findField(column);
        if (!f) continue;
        // The column name is captured by value because the handler outlives this loop. The record
        // id is read when a cell is drawn, and DetailText then makes up to two local selects for
        // it, so these handlers should stay light.
        f->setOnGetText([this, column](const db::Field& Self, bool) -> std::string {
            db::Field* key = Self.dataSet().findField("ID");
            return key && !key->isNull() ? DetailText(column, int(key->asInteger())) : std::string();
        });
    }
}

// Finds the local detail row whose reference column holds the listed id, and returns its Id. The
// result is 0 when there is no panel, no local table or no such row, and also when the select
// fails. With prefix "D_" and field "IDLABEL" the column is "D_IDLABEL".
int TShopAnyTablePIForm::DetailRowOf(int ListedId) {
    if (!Panel || Panel->LocalTableName.empty() || packetInputField_.empty() || ListedId <= 0) return 0;
    db::LocalDatabase* local = FindLocalDatabase(Panel->LocalAlias);
    const std::string key = cut25Name(UpperCaseRus(DetailPrefix + packetInputField_));
    if (!local || !db::isPlainIdentifier(key)) return 0;
    try {
        const db::Value v = local->selectValue("SELECT Id FROM " + Panel->LocalTableName + " WHERE " + key + " = :Id",
                                               localParams({{"Id", db::Value(ListedId)}}));
        return v.isNull() ? 0 : int(v.asInt64());
    } catch (...) {
        return 0;
    }
}

// Gives the text for one detail column of a listed record: first the row, then its value, then the
// display form. Records without a detail row give empty text, which blanks the placeholder from
// the query.
std::string TShopAnyTablePIForm::DetailText(const std::string& Column, int ListedId) {
    const int row = DetailRowOf(ListedId);
    if (row <= 0) return {};
    // Needs no null check: a positive row means DetailRowOf has already found both the panel and
    // the database.
    db::LocalDatabase* local = FindLocalDatabase(Panel->LocalAlias);
    const std::string column = cut25Name(UpperCaseRus(Column));
    if (!db::isPlainIdentifier(column)) return {};
    db::Value v;
    try {
        v = local->selectValue("SELECT " + column + " FROM " + Panel->LocalTableName + " WHERE Id = :Id",
                               localParams({{"Id", db::Value(row)}}));
    } catch (...) {
        return {};
    }
    if (v.isNull()) return {};
    // List values are stored under column and number together: value 2 of "D_KIND" is looked up as
    // "D_KIND_2".
    if (listHas(DetailListFields, column)) return NameValue(DetailListValues, column + "_" + std::to_string(v.asInt64()));
    if (const std::string format = NameValue(DetailNumberFormats, column); !format.empty() && (v.is<int64_t>() || v.is<double>() || v.is<Currency>()))
        return db::formatNumber(format, v.asNumber());
    return Trim(v.asString());
}

// Creates the grid columns in display order: id and status, the columns of the kind, the detail
// columns, then user and dependent fields. The field names must equal the aliases BuildQuery
// writes.
void TShopAnyTablePIForm::MakeColumns() {
    Grid->ClearColumns();
    Grid->NoSortFields.clear();
    const std::string P = Prefix;
    const bool goods = ReferenceKind == 4;
    auto column = [&](const std::string& Field, const std::string& Caption, int Width) {
        TcsColumn* c = Grid->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Caption);
        c->setTitleAlignment(Alignment::Center);
        if (Width > 0) c->setWidth(Width);
        return c;
    };
    column("ID", " ", 15);
    column(P + "Status", " ", 16)->SetImageComboBox(2);
    if (ReferenceKind == 0) {
        column("Name", "Наименование", 300);
    } else if (ReferenceKind == 2) {
        if (!CodeField().empty()) column(CodeField(), "Код", 80);
        // The name column is left out when it is the code column in another letter case, so the
        // same data is not shown twice.
        if (!NameField().empty() && UpperCaseRus(NameField()) != UpperCaseRus(CodeField()))
            column(NameField(), "Наименование", 300);
    } else if (goods) {
        const TPacketInputGoodsSettings gs =
            PacketInputGoodsListHooks().Settings ? PacketInputGoodsListHooks().Settings() : TPacketInputGoodsSettings{};
        column(P + "Code", "Код", 80);
        if (gs.UseBarCode) column(P + "BarCode", gs.BarCodeName, 80);
        column(P + "FullName", "Наименование", 220);
        column(P + "Ed", "Ед. изм.", 80);
        if (ShowCena && IdShop > 0 && !Trim(FieldCena).empty()) column("Cena", "Цена", 50);
        if (ShowKoltek && IdSection > 0) column("Koltek", "Остаток", 50);
        // Price and stock come from sub-selects and have no sort replacement, so the grid is told
        // not to sort by them.
        Grid->NoSortFields.push_back("CENA");
        Grid->NoSortFields.push_back("KOLTEK");
    }
    auto dress = [&](TcsColumn* c, const std::string& Field) {
        if (listHas(YesNoFields, Field)) c->SetIsCheckBox(true);
        if (UpperCaseRus(Field).find("WASPRINTED") != std::string::npos) c->SetImageComboBox(8);
        if (listHas(DetailYesNoFields, Field)) c->SetIsCheckBox(true);
    };
    for (const std::string& e : DetailColumns) {
        const std::string field = qx::os::nameOf(e), value = qx::os::valueOf(e);
        // A value ending in "-999" marks a column as hidden. BuildQuery still selects it, so the
        // field exists in the result without being shown.
        if (UpperCaseRus(value).size() >= 4 && UpperCaseRus(value).substr(UpperCaseRus(value).size() - 4) == "-999")
            continue;
        std::string bound = field.find('.') != std::string::npos ? AnyTableLocalColumn(field)
                                                                  : cut25Name(UpperCaseRus(DetailPrefix + field));
        if (detailReference(field)) bound = cut25Name(bound + "_N");
        // The query holds the same placeholder in each row, and the real text appears at drawing
        // time, so sorting by such a column would order nothing.
        Grid->NoSortFields.push_back(bound);
        TcsColumn* c = column(bound, PickColumnCaption(value), PickColumnWidth(value));
        dress(c, bound);
    }
    for (const std::string& e : SelectList) {
        const std::string key = qx::os::nameOf(e), value = qx::os::valueOf(e);
        if (value.size() >= 4 && value.substr(value.size() - 4) == "-999") continue;
        const size_t dot = key.find('.');
        const std::string part = dot == std::string::npos ? key : key.substr(dot + 1);
        std::string field;
        // A field with a reference link is bound by its bare name, so that it doesn't show the
        // prefixed id. The others follow the query: "PRICE" becomes "L_PRICE" and "EXT.SIZE"
        // becomes "EXT_SIZE".
        if (hasName(RefLinks, part)) field = part;
        else if (dot == std::string::npos) field = P + key;
        else field = ReplaceSubStr(".", key, "_");
        dress(column(field, PickColumnCaption(value), PickColumnWidth(value)), field);
    }
    for (const std::string& e : DependentFields) {
        const std::string name = qx::os::nameOf(e);
        // Dependent fields come as two entries, "NAME" and "NAME."; the one with the point carries
        // caption and width and is read below, so it must not become a column itself.
        if (name.empty() || name.back() == '.') continue;
        const std::string value = NameValue(DependentFields, name + ".");
        dress(column(name, PickColumnCaption(value), PickColumnWidth(value)), name);
    }
    if (goods && PacketInputGoodsListHooks().Settings && PacketInputGoodsListHooks().Settings().LookCategory)
        column("CATEGORY_NAME", "Категория ТМЦ", 100);
    if (!Trim(DefaultOrder).empty()) {
        // Removes the sort the grid still holds before setting the default one, then rebuilds so
        // that the query uses it.
        Grid->SortFieldList.clear();
        Grid->SetSortFieldName(DefaultOrder);
        BuildQuery();
    }
}

// Does nothing on a query that is already open. To read fresh rows, a caller has to close it
// first, as InsertClick does.
void TShopAnyTablePIForm::openQuery() {
    if (listQuery_ && !listQuery_->active()) listQuery_->open();
}

// Returns 0 for a closed or empty list, an unknown field and a null, so callers test for a
// positive id to learn whether there is a current record.
int TShopAnyTablePIForm::currentInt(std::string_view Field) const {
    db::DataSet* ds = DataSource.dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return 0;
    db::Field* f = ds->findField(Field);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// Prepares the window for the loaded reference, runs it modally and closes the query afterwards,
// also when the form throws. Without a resolved reference it warns and returns cancel.
ModalResult TShopAnyTablePIForm::Execute() {
    if (!listQuery_ || Trim(TableName).empty()) {
        ShowWarning("Не определён справочник для пакетного ввода по полю " + packetInputField_);
        return mr::Cancel;
    }
    Form->setWindowState(WindowState::Maximized);
    TPickListReportHooks& reports = PickListReportHooks();
    // The hot keys add items to the popup menu, so they are set up once; a second run would double
    // them. They are taken from ReportList as it is at that first run.
    if (!reportHandlerSet_) {
        reportHandlerSet_ = true;
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& id) { RunReport(id); };
        if (MainShop && reports.PreviewReports) AddReportHotKeys(*MainShop, Popup, ReportList, 0, false, host);
    }
    SetDataSet(listQuery_.get());
    Search->AfterChange = [this](Component* s) { SearchChanged(s); };
    ContextSearch->AfterChange = [this](Component*) {
        const std::string like = piShop().LikeSymbol.empty() ? "%" : piShop().LikeSymbol;
        const std::string context = ContextSearch->text();
        // Puts the wildcard in front, so "ab" is searched as "%ab" when that is the symbol.
        // SearchChanged gets ContextSearch as sender and therefore doesn't strip fragment symbols
        // from this text.
        Search->setText(context.empty() ? std::string() : like + context);
        SearchChanged(ContextSearch);
        try {
            Grid->setFocus();
        } catch (...) {
            // A grid that cannot take the focus (not shown yet) leaves it where it is.
        }
    };
    ContextSearch->SetCurrentControl(Grid);
    // A new sort may also change the search column, so the whole query is rebuilt and its text
    // given back to the grid through newSql.
    Grid->OnSort = [this](db::Field*, const std::string&, std::string& newSql, bool&) {
        BuildQuery();
        if (listQuery_) newSql = listQuery_->SqlText();
    };

    TDBNavigator1* nav = Navigator;
    const bool goods = ReferenceKind == 4;
    nav->Buttons(nbFilterOff1)->setVisible(true);
    nav->Buttons(nbPrint1)->setVisible(bool(reports.PrintGrid));
    // Mirrors the branches of FilterClick: the button appears where a click has something to run.
    nav->Buttons(nbFilter1)->setVisible(ReferenceKind == 3 || (goods && PacketInputGoodsListHooks().Filter) ||
                                        (ReferenceKind == 1 && PacketInputGoodsListHooks().CommonSprFilter));
    nav->Buttons(nbPreview1)->setVisible(ReferenceKind != 2 && bool(reports.PreviewReports));
    TUser* user = MainShop ? MainShop->User : nullptr;
    // False without a positive access code or a user, which hides the editing buttons rather than
    // showing them by default.
    auto right = [&](int n) { return RightCode > 0 && user && user->HasRight(RightCode, n); };
    // Printing is restricted only when the common setting asks for it; with the setting off, a
    // missing right locks nothing.
    printLocked_ = commonFlag("ИНТЕРФЕЙС", "UseRightsOnPrint", false, "Использовать права на печать в списках") &&
                   !(user && user->HasRight(RightCode, 24));
    nav->Buttons(nbPrint1)->SetLocked(printLocked_);
    nav->Buttons(nbPrint1)->setEnabled(!printLocked_);
    nav->Buttons(nbEdit1)->setVisible(right(1) && !RestrictEdit);
    nav->Buttons(nbInsert1)->setVisible(right(2) && !RestrictAdd);
    nav->Buttons(nbCopy1)->setVisible(right(2) && !RestrictAdd);
    nav->Buttons(nbDelete1)->setVisible(right(3) && !RestrictDelete);
    nav->OnBtnPreview = [this](Component*) { RunReport(ReportList); };
    nav->OnBtnPrint = [this](Component*) { PrintClick(); };
    nav->OnBtnCopy = [this](Component*) { CopyClick(); };
    nav->OnBtnEdit = [this](Component*) { EditClick(); };
    nav->OnBtnInsert = [this](Component*) { InsertClick(); };
    nav->OnBtnDelete = [this](Component*) { DeleteClick(); };
    nav->OnBtnFilter = [this](Component*) { FilterClick(); };
    nav->OnBtnFilterOff = [this](Component*) { FilterOffClick2(); };

    // Taken before BuildQuery, which writes the caption anew from this base plus the suffix.
    BaseCaption = Form->caption();
    BuildQuery();
    // Each opening lists the records as they are now, also those added in
    // another window since the list was last open.
    if (listQuery_ && listQuery_->active()) listQuery_->close();
    ModalResult r = mr::Cancel;
    try {
        r = TFormSprList::Execute();
    } catch (...) {
        if (listQuery_) listQuery_->close();
        throw;
    }
    // The layout is stored for a known user only, and under the same setting that gave the grid
    // its owner name in SetSourceId.
    if (commonFlag("ИНТЕРФЕЙС", "UseGridSetting", false, "Сохранять настройки таблиц") && user && user->UserId > 0) {
        try {
            Grid->SaveUserSetting(user->UserId, user->GetUserProfileId(user->UserId));
        } catch (...) {
            // the stored layout is a convenience
        }
    }
    if (listQuery_) listQuery_->close();
    return r;
}

void TShopAnyTablePIForm::GridKeyDown(Component* Sender, KeyCode& Key, ShiftState Shift) {
    if (Key == vk::Return && shift::keys(Shift) == shift::None) {
        // Clearing the key marks Enter as handled. Enter with a modifier goes on to the inherited
        // handler.
        Key = 0;
        OpenRowCard();
        return;
    }
    TFormSprList::GridKeyDown(Sender, Key, Shift);
}

// Publishes the picked record as constants of the main object before a card or script runs. Each
// of the four is written on every call, with 0 or empty text where the list has no such column, so
// no value of an earlier record remains.
void TShopAnyTablePIForm::setConstants(int Id) {
    TShop& shop = piShop();
    db::DataSet* ds = DataSource.dataSet();
    const bool goods = ReferenceKind == 4;
    auto fieldOf = [&](const char* name) { return ds ? ds->findField(name) : nullptr; };
    shop.SetConst("PI_" + packetInputField_, ::Variant(Id));
    db::Field* cena = goods && ShowCena ? fieldOf("Cena") : nullptr;
    shop.SetConst("PI_Cena", ::Variant(cena && !cena->isNull() ? cena->asFloat() : 0.0));
    db::Field* bar = goods ? fieldOf("L_BARCODE") : nullptr;
    shop.SetConst("PI_BARCODE", ::Variant(bar && !bar->isNull() ? Trim(bar->asString()) : std::string()));
    db::Field* koltek = goods && ShowKoltek ? fieldOf("Koltek") : nullptr;
    shop.SetConst("PI_Koltek", ::Variant(koltek && !koltek->isNull() ? koltek->asFloat() : 0.0));
}

void TShopAnyTablePIForm::clearConstants() {
    // Called from the destructors of the Restore objects, where an exception would end the
    // program, so it tests the pointer instead of using piShop, which throws.
    if (!MainShop) return;
    for (const std::string& n : {"PI_" + packetInputField_, std::string("PI_Cena"), std::string("PI_Koltek"),
                                 std::string("PI_BARCODE")})
        MainShop->ClearConst(n);
}

// Opens the card of the detail row for the current record. DetailRowOf gives 0 for a record that
// has no row yet, and that 0 is passed on. Nothing happens while the list is being edited or has
// no current record.
void TShopAnyTablePIForm::OpenRowCard() {
    db::DataSet* ds = DataSource.dataSet();
    if (!ds || !ds->active() || ds->editing() || !Panel) return;
    const int id = currentInt("Id");
    if (id <= 0) return;
    ds->disableControls();
    // The destructor undoes the steps on every way out, exceptions included. The repaint is needed
    // because the detail columns show local data the card may have changed.
    struct Restore {
        TShopAnyTablePIForm* self;
        db::DataSet* ds;
        ~Restore() {
            ds->enableControls();
            self->Grid->repaint();
            self->clearConstants();
        }
    } restore{this, ds};
    setConstants(id);
    const int row = DetailRowOf(id);
    Panel->OpenRecordCard(row, row, false, true);
}

// Runs the panel's script on variables that AutoAddRow has prepared. The script reports trouble in
// two ways, handled apart: its own ERRORMESSAGE variable, and the interpreter's error list.
void TShopAnyTablePIForm::RunSpaceScript() {
    Interpreter.Errors.clear();
    const std::vector<std::string> lines = Panel ? Panel->SpaceScript : std::vector<std::string>{};
    Interpreter.RunScript(lines);
    const std::string message = Trim(Interpreter.Variables.Get("ERRORMESSAGE").toString());
    if (!message.empty())
        ShowError("При выполнении <скрипта добавления записей по Пробелу> возникла ошибка: " + message);
    if (!Interpreter.Errors.empty()) {
        if (commonFlag("ИНТЕРФЕЙС", "ShowInterpretateErrors", true, "Показывать ошибки выполнения скриптов"))
            ShowInfoMemo(Interpreter.Errors, "Ошибки при выполнении скрипта");
        // Errors are logged even when the setting keeps them from being shown.
        LogScriptErrors(TableName, 0, lines, Interpreter.Errors);
    }
}

// Adds the current record to the detail table, letting a script change or stop the addition. If
// the record is already there, it is removed when UseSecondSpace is set and left alone otherwise.
// The cursor then moves on, so repeated use walks down the list.
void TShopAnyTablePIForm::AutoAddRow() {
    if (!Panel || Panel->SpaceScript.empty()) return;
    db::DataSet* ds = DataSource.dataSet();
    const int id = currentInt("Id");
    if (!ds || id <= 0) return;
    TShop& shop = piShop();
    shop.CloseLinkedFieldQuery();
    Interpreter.Variables.Clear();
    Interpreter.Variables.Set("PI." + packetInputField_, ::Variant(id));
    setConstants(id);
    // Must follow setConstants, which has just written the id here. While the script runs, the
    // constant is 0 and the id is found in the interpreter variable "PI." plus the field.
    shop.SetConst("PI_" + packetInputField_, ::Variant(0));
    for (int i = 0; i < ds->fieldCount(); ++i) {
        db::Field& f = ds->field(i);
        ::Variant v;
        FieldToVariant(f, v);
        // Gives the script the whole listed record, for example as "PI.DATASET.NAME". The second
        // point in the name keeps these values out of the copy into the new row below.
        Interpreter.Variables.Set("PI.DATASET." + UpperCaseRus(f.name()), v);
    }
    struct Restore {
        TShopAnyTablePIForm* self;
        db::DataSet* ds;
        // The object exists before the controls are disabled, so that the constants are cleared
        // even if the script stops the addition; the flag keeps enableControls paired with a real
        // disableControls.
        bool disabled = false;
        ~Restore() {
            if (disabled) ds->enableControls();
            self->Grid->repaint();
            self->clearConstants();
            if (MainShop) MainShop->CloseLinkedFieldQuery();
        }
    } restore{this, ds};
    // A script of one line is not run, yet it still allows the addition: the target then stays the
    // current id.
    if (Panel->SpaceScript.size() > 1) RunSpaceScript();
    if (variantToInt(Interpreter.Variables.Get("PI.STOP")) == 1) return;
    // Read back after the script, which may have put another id there; 0 or less cancels the
    // addition. From here on the row is sought and made for this target.
    const int target = variantToInt(Interpreter.Variables.Get("PI." + packetInputField_));
    if (target <= 0) return;
    ds->disableControls();
    restore.disabled = true;
    db::LocalDatabase* local = FindLocalDatabase(Panel->LocalAlias);
    if (!local || Panel->LocalTableName.empty() || ds->editing()) return;
    const int row = DetailRowOf(target);
    if (row <= 0) {
        TcsBDEQuery q;
        q.SetDatabase(local);
        // Brings the columns of the local table without loading its rows; the new row is then
        // appended to this empty result.
        q.SetSqlText("SELECT * FROM " + Panel->LocalTableName + " WHERE Id = -1");
        q.setKeyFields("ID");
        q.setMainTableName(Panel->LocalTableName);
        q.open();
        q.append();
        if (!shop.GenId) throw std::logic_error("AutoAddRow: no id generator");
        // The id is drawn for DetailTableName, not for the local table the row is written to.
        q.fieldByName("ID").setValue(db::Value(shop.GenId->NextId(DetailTableName)));
        const std::string dp = UpperCaseRus(DetailPrefix);
        // Copies the script's variables into the row by name: with prefix "D_", "PI.QTY" goes to
        // column "D_QTY". STOP, names with a further point and names without a matching column are
        // passed over.
        for (const std::string& n : Interpreter.Variables.Names()) {
            const std::string u = UpperCaseRus(n);
            if (u.rfind("PI.", 0) != 0) continue;
            const std::string x = u.substr(3);
            if (x.find('.') != std::string::npos || x == "STOP") continue;
            const ::Variant value = Interpreter.Variables.Get(n);
            if (db::Field* f = q.findField(cut25Name(dp + x))) SetFieldFromVariant(*f, value);
            // A reference field shows the name of the record it holds.
            if (db::Field* f = q.findField(cut25Name(dp + x + "_N")); f && hasName(DetailRefLinks, x)) {
                const int ref = variantToInt(value);
                if (ref > 0) {
                    const std::string link = NameValue(DetailRefLinks, x);
                    // A link lists table, key column and name column, in that order. With fewer
                    // than three parts no name can be read, and the row keeps just the id.
                    const std::vector<std::string> parts = SplitText(link, ',');
                    if (parts.size() >= 3) {
                        try {
                            const std::string table = PickIdentifier(parts[0], "таблица", false);
                            const std::string key = PickIdentifier(parts[1], "поле", false);
                            const std::string nameCol = PickIdentifier(parts[2], "поле", false);
                            const db::Value text = SelectOneValue(
                                MainConnectionName, "SELECT " + nameCol + " FROM " + table + " WHERE " + key + " = :Id",
                                {{"Id", ref}});
                            if (!text.isNull()) f->setValue(db::Value(Trim(text.asString())));
                        } catch (const std::exception&) {
                            // the name stays empty; the id is kept
                        }
                    }
                }
            }
        }
        // Has to run after the loop above, because it reads the parent reference from the new row.
        // For "IDLABEL.ED" the parent is "IDLABEL"; a missing or null parent is passed as id 0.
        for (const std::string& e : DetailDependentFields) {
            const std::string columnName = qx::os::nameOf(e);
            if (columnName.empty() || columnName.back() == '.') continue;
            db::Field* f = q.findField(columnName);
            if (!f) continue;
            const std::string spec = qx::os::valueOf(e);
            const std::string parent = spec.substr(0, spec.find('.'));
            db::Field* p = q.findField(cut25Name(dp + UpperCaseRus(parent)));
            ::Variant v;
            shop.GetLinkedFieldValue(DetailRefLinks, p && !p->isNull() ? int(p->asInteger()) : 0, v, spec);
            SetFieldFromVariant(*f, v);
        }
        q.fieldByName("ISEDIT").setValue(db::Value(2));
        // Nulls and empty strings are put right before Post, while the row can still be changed.
        // ApplyUpdates then writes the posted row to the local table, where DetailRowOf can find
        // it.
        NullNumericFieldsToZero(q);
        ClearEmptyStringFields(q);
        q.Post();
        q.ApplyUpdates();
    } else if (UseSecondSpace) {
        Panel->DeleteLocalRow(row);
    }
    if (!ds->eof()) ds->next();
}

// Serves the input dialog and the scanner alike and decides by length: up to 7 characters are an
// id, longer text is a bar code. "1234567" is looked up as an id, "12345678" is searched as text.
void TShopAnyTablePIForm::SearchById(const std::string& Text) {
    CaptionSuffix.clear();
    const std::string t = Trim(Text);
    if (DecodeUtf8(t).size() > 7) {
        // A bar code is searched like typed text.
        Search->setText(t);
        Search->EndSearch();
        SearchChanged(Search);
        return;
    }
    const int n = toIntSafe(t);
    // Text that is not a positive whole number leaves the list as it was.
    if (n <= 0) return;
    ExtraCondition = {PickIdentifier(Alias, "псевдоним") + ".Id = :SearchId", {{"SearchId", n}}};
    CaptionSuffix = "Id = " + std::to_string(n);
    // Makes BuildQuery use the id condition instead of the typed search. The next change in the
    // search box switches it off again.
    UseExtra = true;
    BuildQuery();
    openQuery();
}

// Handles a change in either search box, first by narrowing the loaded rows and, where that is not
// possible, with a new query.
void TShopAnyTablePIForm::SearchChanged(Component* Sender) {
    db::DataSet* ds = DataSource.dataSet();
    UseExtra = false;
    Search->ShowHint("");
    if (Sender == Search) Search->StripFragmentSymbols();
    if (!Search->CancelLikeFilter()) return;
    const std::string box = UpperCaseRus(Search->text());
    // Loaded rows can be narrowed when the text has grown since the last query. After "AB%", three
    // characters, the box text "ABCD" is tried locally, while "A" needs rows that were not loaded
    // and goes to the database.
    if (!SearchText.empty() && DecodeUtf8(SearchText).size() <= DecodeUtf8(box).size() && Search->ApplyLikeFilter()) return;
    const std::string like = piShop().LikeSymbol.empty() ? "%" : piShop().LikeSymbol;
    // BuildQuery uses SearchText to tell that a search is on, but makes the pattern from the box
    // itself. "ab*c" is kept here as "AB%C%" when the symbol is "%".
    SearchText = UpperCaseRus(ReplaceSubStr("*", Trim(Search->text()), like));
    if (!SearchText.empty() && SearchText.substr(SearchText.size() - std::min(SearchText.size(), like.size())) != like)
        SearchText += like;
    if (ds) ds->disableControls();
    try {
        Search->ShowHint("Поиск  ");
        BuildQuery();
        Navigator->Buttons(nbFilterOff1)->setVisible(!Search->text().empty());
        if (listQuery_ && !listQuery_->active()) {
            Search->ShowHint("Поиск ..... ");
            listQuery_->open();
        }
        Search->ShowHint("");
    } catch (...) {
        // Each disableControls needs its enableControls on the error path too, or the grid would
        // stay frozen after a failed query.
        if (ds) ds->enableControls();
        throw;
    }
    if (ds) ds->enableControls();
}

void TShopAnyTablePIForm::FilterClick() {
    TSqlCondition condition;
    if (ReferenceKind == 3) {
        TAnyTableFilter f;
        // Dropping the last character turns the prefix back into the alias, "L_" into "L". A
        // cancelled dialog or an empty condition leaves the list as it is.
        if (!SetAnyTableFilter(f, Prefix.substr(0, Prefix.size() - 1), TableName, sourceId_) || f.Condition.Empty()) return;
        condition = f.Condition;
    } else if (ReferenceKind == 4 && PacketInputGoodsListHooks().Filter) {
        std::string description;
        if (!PacketInputGoodsListHooks().Filter(condition, description, CategoryFilter) || condition.Empty()) return;
    } else if (ReferenceKind == 1 && PacketInputGoodsListHooks().CommonSprFilter) {
        std::string description;
        if (!PacketInputGoodsListHooks().CommonSprFilter(condition, description, Alias, sourceId_) || condition.Empty())
            return;
    } else {
        return;
    }
    // With the old search text gone, the next typed text starts a new query instead of narrowing
    // the filtered rows.
    SearchText.clear();
    ExtraCondition = condition;
    UseExtra = true;
    BuildQuery();
    openQuery();
}

// Drops typed search, filter and id condition together, then rebuilds. FilterText stays in force,
// as it belongs to the reference and not to the user's choice.
void TShopAnyTablePIForm::FilterOffClick2() {
    SearchText.clear();
    ExtraCondition = {};
    UseExtra = false;
    Search->ClearText();
    BuildQuery();
    openQuery();
}

void TShopAnyTablePIForm::PrintClick() {
    if (printLocked_) {
        ShowWarning("Уточните свои права у администратора");
        return;
    }
    if (PickListReportHooks().PrintGrid) PickListReportHooks().PrintGrid(*Grid, Form->caption());
}

// Hands the marked rows and the current ids to the report before starting it. Both the preview
// button and the hot keys come here, the first with the whole ReportList, the second with one id.
void TShopAnyTablePIForm::RunReport(const std::string& ReportIds) {
    TShop& shop = piShop();
    std::vector<std::string> marked;
    if (Grid->InsertRecord())
        for (const std::string& m : Grid->InsertRecord()->Marks()) marked.push_back(m);
    shop.FillInsertDoc(TableName, marked);
    TReportVariables& vars = ReportVariables();
    vars.Set("IdTypeSpr", ::Variant(sourceId_));
    vars.Set("TableName", ::Variant(TableName));
    vars.Set("IdSpr", ::Variant(currentInt("Id")));
    if (ReferenceKind == 4) {
        vars.Set("IdLabel", ::Variant(currentInt(Prefix + "Id")));
        vars.Set("IdShop", ::Variant(IdShop));
        // Reset so that a value set for an earlier report doesn't reach this one.
        vars.Set("IdLabelByBatch", ::Variant(0));
    }
    if (PickListReportHooks().PreviewReports) PickListReportHooks().PreviewReports(ReportIds);
}

// Kind decides who creates the record: a hook for goods, the card hook for kind 1,
// InsertAnyTableRecord for kind 3. Kinds 0 and 2 have no branch and simply reread the list.
void TShopAnyTablePIForm::InsertClick() {
    db::DataSet* ds = DataSource.dataSet();
    if (!ds) return;
    if (ReferenceKind == 4 && PacketInputGoodsListHooks().Command)
        PacketInputGoodsListHooks().Command(*ds, piGoodsInsert, CategoryFilter, Prefix, RightCode, AdditionTables);
    else if (ReferenceKind == 1 && CommonSprCardHook()) CommonSprCardHook()(sourceId_, 0, 0);
    else if (ReferenceKind == 3) {
        int id = 0;
        InsertAnyTableRecord(TableName, sourceId_, id, IdAfterSaveScript);
    }
    if (listQuery_) {
        // openQuery skips an open query, so it is closed first to make the new record appear.
        listQuery_->close();
        openQuery();
    }
    try {
        Form->setFocus();
    } catch (...) {
        // A window that cannot take the focus (not shown yet) leaves it where it is.
    }
}

void TShopAnyTablePIForm::CopyClick() {
    db::DataSet* ds = DataSource.dataSet();
    int id = currentInt("Id");
    if (!ds || id <= 0) return;
    if (ReferenceKind == 4 && PacketInputGoodsListHooks().Command)
        PacketInputGoodsListHooks().Command(*ds, piGoodsCopy, CategoryFilter, Prefix, RightCode, AdditionTables);
    else if (ReferenceKind == 1 && CommonSprCardHook()) CommonSprCardHook()(sourceId_, 0, id);
    else if (ReferenceKind == 3) InsertAnyTableRecord(TableName, sourceId_, id, IdAfterSaveScript);
    if (listQuery_) {
        listQuery_->close();
        openQuery();
        // Reopening loses the position, so the record is sought again by its id.
        if (id > 0) listQuery_->locate("Id", db::Value(id));
    }
    try {
        Form->setFocus();
    } catch (...) {
        // A window that cannot take the focus (not shown yet) leaves it where it is.
    }
}

void TShopAnyTablePIForm::EditClick() {
    db::DataSet* ds = DataSource.dataSet();
    const int id = currentInt("Id");
    if (!ds || id <= 0) return;
    if (ReferenceKind == 4 && PacketInputGoodsListHooks().Command)
        PacketInputGoodsListHooks().Command(*ds, piGoodsEdit, CategoryFilter, Prefix, RightCode, AdditionTables);
    else if (ReferenceKind == 1 && CommonSprCardHook()) CommonSprCardHook()(sourceId_, id, 0);
    else if (ReferenceKind == 3) EditAnyTableRecord(TableName, sourceId_, id, 0, false, IdAfterSaveScript);
    // Goods are not reread here: their hook receives the open data set itself, and the list stays
    // as the hook leaves it.
    if (listQuery_ && ReferenceKind != 4) {
        listQuery_->close();
        openQuery();
        listQuery_->locate("Id", db::Value(id));
    }
    try {
        Form->setFocus();
    } catch (...) {
        // A window that cannot take the focus (not shown yet) leaves it where it is.
    }
}

// Goods go to their hook, kind 3 to DeleteAnyTableRecord, and kind 1 is handled here. Other kinds
// delete nothing.
void TShopAnyTablePIForm::DeleteClick() {
    db::DataSet* ds = DataSource.dataSet();
    const int id = currentInt(Prefix + "Id");
    if (!ds || id <= 0) return;
    if (ReferenceKind == 4 && PacketInputGoodsListHooks().Delete) {
        PacketInputGoodsListHooks().Delete(*ds, Prefix, RightCode);
    } else if (ReferenceKind == 1) {
        TShop& shop = piShop();
        std::string reason;
        // The check for references comes before the question, so the user is not asked to confirm
        // a deletion that would then be refused.
        if (!shop.Relation().CanDelete("CommonSpr", id, reason, sourceId_)) {
            ShowError(reason);
            return;
        }
        if (!AskQuestion(Form->caption(), "Удалить текущую запись ?")) return;
        // The row leaves the list only after the record itself was deleted, so a failed deletion
        // stays visible.
        if (shop.DeleteCommonSprRecord(id) && ds->active() && !ds->isEmpty()) ds->deleteRecord();
    } else if (ReferenceKind == 3) {
        DeleteAnyTableRecord(piShop(), ds, Form->caption(), TableName, sourceId_, id);
    }
}

// Sends scanned codes to SearchById while this window is active. A failure is logged and goes no
// further, so the window still opens and can be used without the scanner.
void TShopAnyTablePIForm::Activated() {
    if (PacketInputGoodsListHooks().RouteScanner)
        try {
            PacketInputGoodsListHooks().RouteScanner([this](std::string& code) { SearchById(code); }, this);
        } catch (...) {
            LogSwallowedError("the scanner's routing to the packet input");
        }
}

// Also called from the destructor, where no exception may escape, and possibly after an earlier
// deactivation. Passing this lets the hook tell which window is giving the scanner up.
void TShopAnyTablePIForm::Deactivated() {
    if (PacketInputGoodsListHooks().RouteScanner)
        try {
            PacketInputGoodsListHooks().RouteScanner(nullptr, this);
        } catch (...) {
            LogSwallowedError("the scanner's routing away from the packet input");
        }
}
