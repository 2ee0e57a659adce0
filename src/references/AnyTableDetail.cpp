/*
 * Shows and edits the detail rows of a master record inside its card, working on a copy kept in a
 * local table. The stored definition of the reference decides the names, the local columns and the
 * grid; the rows are then read for one master key, and insert, copy, edit and delete change that
 * copy alone. Pending work is carried by IsEdit (0 as read, 1 changed, 2 to be inserted) and by
 * DeletedIds, the database rows to remove. Saving replays both in one transaction and empties the
 * copy. The installed hooks fix the order: create, read, then re-key to the master's final key
 * before saving.
 */
#include "references/AnyTableDetail.h"

#include "core/data/CommonSql.h"
#include "core/data/FileUtils.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "references/AnyTableKart.h"
#include "references/AnyTablePacket.h"
#include "references/AnyTablePick.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WindowHelpers.h"
#include "platform/ui/EditControls.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "users/User.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/CardDesignHook.h"
#include "userfields/csControlsFromBase.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Cuts by characters, not bytes, so a Cyrillic letter counts as one and is never split. Names of
// local columns have to go through this same cut wherever they are built, or a lookup of a long
// name would miss the column that CreateLocalTable made.
std::string cut25(const std::string& Name) {
    const std::u32string c = DecodeUtf8(Name);
    if (c.size() <= 25) return Name;
    std::string out;
    for (size_t i = 0; i < 25; ++i) out += EncodeUtf8(std::u32string(1, c[i]));
    return out;
}

// Checks a name from the stored definition before it is joined into SQL text, where it cannot be a
// parameter. An empty name passes and comes back empty, meaning that the setting is not used, so
// callers test for empty themselves. The result is trimmed and in upper case, which the later
// comparisons by == rely on.
std::string identifierOf(std::string_view Name, const char* What) {
    const std::string n = UpperCaseRus(Trim(Name));
    if (!n.empty() && !db::isPlainIdentifier(n))
        throw std::invalid_argument(std::string("Недопустимое имя (") + What + ") в описании справочника: " + n);
    return n;
}

// Returns the count ExecSQL gives. SaveToDatabase depends on it: 0 from an UPDATE tells it that
// the row is not in the table and has to be inserted.
int64_t runStatement(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(Conn.Name());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

TShop& shopOf() {
    if (!MainShop) throw std::runtime_error("Нет главного объекта программы");
    return *MainShop;
}

db::Params paramsOf(const TSqlParamValues& Values) {
    db::Params p;
    for (const auto& [name, value] : Values) p.set(name, value);
    return p;
}

} // namespace

// Turns a "TABLE.FIELD" entry into the column's local name: "GOODS.PRICE" gives "GOODS_PRICE". A
// result above 25 characters is cut, so two long entries can end in the same name;
// CreateLocalTable reports that case.
std::string AnyTableLocalColumn(std::string_view EntryName) {
    return cut25(UpperCaseRus(ReplaceSubStr(".", std::string(EntryName), "_")));
}

TShopAnyTableListingPanel::TShopAnyTableListingPanel(Component* owner) : Panel(owner) {
    setCaption("");
    Navigator = add<TDBNavigator1>("Navigator");
    Navigator->setAlign(Align::Top);
    Navigator->setHeight(ScaleToScreen(25));
    // The grid is read-only and rows are changed through the record card, so the buttons must not
    // depend on whether the data set can be modified. updateCommands enables and locks them
    // instead.
    Navigator->DontLookCanModify = true;
    Navigator->setShowHint(true);
    Navigator->SetVisibleButtons((1u << nbFirst1) | (1u << nbPrior1) | (1u << nbNext1) | (1u << nbLast1) |
                                 (1u << nbInsert1) | (1u << nbCopy1) | (1u << nbDelete1) | (1u << nbRefresh1) |
                                 (1u << nbPrint1) | (1u << nbPreview1) | (1u << nbExcel1));
    Navigator->SetDataSource(&localSource_);
    Navigator->OnBtnInsert = [this](Component*) { InsertRecord(); };
    Navigator->OnBtnCopy = [this](Component*) { CopyRecord(); };
    Navigator->OnBtnDelete = [this](Component*) { DeleteCurrentRow(); };
    Navigator->OnBtnRefresh = [this](Component*) { RefreshRows(); };
    Navigator->OnBtnPrint = [this](Component*) { PrintRows(); };
    Navigator->OnBtnPreview = [this](Component*) { RunReport(ReportForms); };
    Navigator->OnBtnExcel = [this](Component*) { ExportRows(); };
    Grid = add<TqxDBGrid>("Grid");
    Grid->setAlign(Align::Client);
    Grid->SetReadOnly(true);
    Grid->setShowHint(true);
    Marks = make<TqxInsertRecord>("InsertRecord");
    Marks->SetFieldId("ID");
    Marks->SetFieldIns("ID");
    Marks->Grid = Grid;
    Popup = make<TSprPopup>("Popup");
    Popup->SetDBNavigator(Navigator);
    PacketInputItem =
        Popup->items().add("Пакетный ввод", makeShortCut(vk::Insert, shift::Ctrl), [this](Component*) { PacketInput(); });
    ViewRecordItem = Popup->items().add("Просмотр записи", makeShortCut(vk::Return, 0), [this](Component*) { ViewRecord(); });
    // Hidden until LoadDefinition finds a packet-input field. The key handler below tests the
    // item's visible and enabled state too, so Ctrl+Ins follows the same rule as the menu.
    PacketInputItem->setVisible(false);
    PacketInputItem->setEnabled(false);
    Grid->setPopupMenu(Popup);
    Grid->SetOnDblClick([this](Component*) { ViewRecord(); });
    // Space, Ctrl+A and Ctrl+D mark rows; Ctrl+Del deletes the current one.
    Grid->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Delete && shift::keys(Shift) == shift::Ctrl) {
            DeleteCurrentRow();
            Key = 0;
            return;
        }
        if (Key == vk::Return && shift::keys(Shift) == shift::None) {
            Key = 0;
            ViewRecord();
            return;
        }
        if (Key == vk::Insert && shift::keys(Shift) == shift::Ctrl) {
            Key = 0;
            if (PacketInputItem->visible() && PacketInputItem->enabled()) PacketInput();
            return;
        }
        if (Marks) Marks->GridKeyDown(Key, Shift);
    };
}

// An exception must not leave a destructor, since that would end the program, so both the layout
// saving and the table removal swallow theirs. The grid is detached from its data source before
// DropLocalTable closes the query and drops the table under it.
TShopAnyTableListingPanel::~TShopAnyTableListingPanel() {
    try {
        TcsCommonSetting* settings = MainShop ? MainShop->csCommonSetting : nullptr;
        if (Grid && settings && MainShop->User && MainShop->User->UserId > 0 &&
            settings->ReadBool("ИНТЕРФЕЙС", "UseGridSetting", false, "Сохранять настройки таблиц"))
            Grid->SaveUserSetting(MainShop->User->UserId, MainShop->User->GetUserProfileId(MainShop->User->UserId));
    } catch (...) {
        // the stored layout is a convenience
    }
    if (Grid) Grid->setDataSource(nullptr);
    try {
        DropLocalTable();
    } catch (...) {
        // a table file left behind goes with the user's temporary folder
    }
}

db::LocalDatabase* TShopAnyTableListingPanel::localDb() const { return FindLocalDatabase(LocalAlias); }

std::string TShopAnyTableListingPanel::quotedLocal() const { return LocalTableName; }

// Position of the panel among its owner's components. It goes into the local table's name, so two
// panels on one card get different names even when they are made at the same moment.
int TShopAnyTableListingPanel::ownIndex() const {
    if (Component* o = owner()) {
        const auto& list = o->components();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == this) return int(i);
    }
    return 0;
}

// Holds for the service columns ID, STATUS and ISEDIT as well as for those taken from the
// definition. The set is in upper case, so the name may be given in any case.
bool TShopAnyTableListingPanel::hasLocalColumn(std::string_view Name) const {
    return localColumns_.count(UpperCaseRus(Name)) > 0;
}

// Reads the definition and builds all that depends on it, in a fixed order: names first, then the
// field lists, which need AliasPrefix, then the local table made from SqlTypes, then the open
// query, and last the grid columns, which look at the field types of that open query. A missing
// definition or a bad name throws; the Create hook shows the error and disables the panel.
void TShopAnyTableListingPanel::LoadDefinition() {
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :IdTypeSpr", {{"IdTypeSpr", IdTypeSpr}});
    if (r.Empty()) throw std::runtime_error("Нет описания таблицы " + std::to_string(IdTypeSpr));
    // A column that the definition table lacks reads as empty text, the same as NULL, so an option
    // without a column counts as switched off.
    auto text = [&](const char* name) {
        return r.IndexOf(name) < 0 || r.Field(0, name).isNull() ? std::string() : r.Field(0, name).asString();
    };
    auto flag = [&](const char* name) { return Trim(text(name)) == "1"; };
    TableName = identifierOf(text("TABLENAME"), "таблица");
    CheckedTableName(shopOf().Connection(), TableName);
    AliasName = identifierOf(text("ALIASNAME"), "псевдоним");
    if (AliasName.empty()) AliasName = TableName;
    AliasPrefix = AliasName + "_";
    FilterText = Trim(text("FILTERTEXT"));
    NameField = identifierOf(text("FIELDNAME"), "поле наименования");
    CodeField = identifierOf(text("FIELDCODE"), "поле кода");
    ReportForms = text("REPORTFORMS");
    RelationField = identifierOf(RelationField, "поле связи");
    const bool packet = flag("USEPACKETINPUT");
    PacketInputField = packet ? identifierOf(text("PIFIELDNAME"), "поле пакетного ввода") : std::string();
    const bool space = packet && flag("PIUSESPACE");
    UseSecondSpace = space && flag("PIUSESECONDSPACE");
    SpaceScript.clear();
    if (space) {
        // Lines holding nothing but blanks and control characters are dropped, and the rest is
        // wrapped in begin and end: the text "a", blank, "b" becomes begin, a, b, end. The cast to
        // unsigned char makes the bytes of Cyrillic letters count as text.
        for (const std::string& l : SplitText(text("ONSPACESCRIPT"), '\n')) {
            std::string line = l;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) > 32; }))
                SpaceScript.push_back(line);
        }
        // An enabled space key without a script still leaves one empty line here, because
        // PreparePacketInput takes a non-empty SpaceScript as the sign that the key is in use.
        if (SpaceScript.empty()) SpaceScript.push_back("");
        else {
            SpaceScript.insert(SpaceScript.begin(), "begin");
            SpaceScript.push_back("end");
        }
    }
    // LoadDefinition may run again on the same panel, so the lists are emptied before they are
    // filled; otherwise the fields of both runs would stand side by side.
    for (TUserFieldStrings* l : {&SelectList, &PIList, &DependentFields, &AdditionTables, &SqlTypes, &RefLinks,
                                 &ListValues, &ListFields, &YesNoFields, &NumberFormats})
        l->clear();
    LoadUserFieldsInfo(&SelectList, &PIList, &DependentFields, &NumberFormats, &YesNoFields, &ListFields, &ListValues,
                       &RefLinks, "ANYTABLE", IdTypeSpr, {}, &SqlTypes, &AdditionTables, AliasPrefix, true,
                       &HasYesNoFields);
    // The entries are compared with grid field names that are already cut, so they need the same
    // cut. An uncut long name would lose its check box.
    for (std::string& f : YesNoFields) f = cut25(f);
    CreateLocalTable();
    ReopenLocalTable();
    MakeColumns();
    // The flag keeps a second LoadDefinition from adding the same report keys to the popup menu
    // again.
    if (!reportKeysAdded_ && MainShop && PickListReportHooks().PreviewReports && !Trim(ReportForms).empty()) {
        reportKeysAdded_ = true;
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Ids) { RunReport(Ids); };
        AddReportHotKeys(*MainShop, Popup, ReportForms, 0, false, host);
    }
    TcsCommonSetting* settings = MainShop ? MainShop->csCommonSetting : nullptr;
    if (settings && settings->ReadBool("ИНТЕРФЕЙС", "UseGridSetting", false, "Сохранять настройки таблиц")) {
        Grid->SetRuntimePropEditor(true);
        // Climbs the owners to the form that holds the panel. Its name and the reference type make
        // the key of the stored layout, so the same reference keeps separate column widths on
        // different forms: form CARD with type 12 gives "CARD_12".
        Component* container = owner();
        while (container && !dynamic_cast<Form*>(container)) container = container->owner();
        Grid->GridOwnerName = UpperCaseRus((container ? container->name() : std::string()) + "_" + std::to_string(IdTypeSpr));
        if (MainShop->User && MainShop->User->UserId > 0) {
            try {
                Grid->LoadUserSetting(MainShop->User->UserId);
            } catch (...) {
                // a stored layout that cannot be read leaves the columns as made
            }
        }
    }
    PacketInputItem->setVisible(!PacketInputField.empty());
    updateCommands();
}

// Replaces the panel's working table with an empty one built from the current definition.
// LocalTableName is set only after the CREATE has succeeded, so a failure leaves it empty and the
// methods that test it do nothing. broken_ is cleared at the start, so a later successful call
// makes the panel usable again.
bool TShopAnyTableListingPanel::CreateLocalTable() {
    DropLocalTable();
    broken_ = false;
    db::LocalDatabase* local = localDb();
    std::string create;
    try {
        if (!local) throw std::runtime_error("Нет локальной базы " + LocalAlias);
        std::string name;
        int n = 0;
        // The first try has no suffix, later ones add _1, _2 and so on until the name is free.
        do {
            name = "AT" + std::to_string(ownIndex()) + "_" + NowFileStamp() +
                   (n ? "_" + std::to_string(n) : std::string());
            ++n;
        } while (local->tableExists(name));
        create = "CREATE TABLE " + name + " ( Id Integer, Status Integer, IsEdit Integer";
        std::set<std::string> columns = {"ID", "STATUS", "ISEDIT"};
        // Adds a column unless its name is already taken, and tells which of the two happened. The
        // set starts with the service columns, since a repeated name would make the whole CREATE
        // fail.
        auto add = [&](const std::string& column, const std::string& type) {
            if (!columns.insert(column).second) return false;
            create += ", " + column + " " + type + " ";
            return true;
        };
        if (!NameField.empty()) add(NameField, "VarChar(80)");
        if (!CodeField.empty()) add(CodeField, "VarChar(80)");
        LocalColumnNames.clear();
        for (const std::string& e : SqlTypes) {
            const std::string entry = qx::os::nameOf(e);
            const std::string column = AnyTableLocalColumn(entry);
            if (!db::isPlainIdentifier(column)) continue;
            // Types are stored with a dot between precision and scale, while SQL needs a comma:
            // "Numeric(15.2)" becomes "Numeric(15,2)". The add fails when two entries share one
            // cut name: GOODS.DELIVERYADDRESSSTREET and GOODS.DELIVERYADDRESSSTREETNO both give
            // GOODS_DELIVERYADDRESSSTRE. The first keeps the column and the second is left out.
            if (!add(column, ReplaceSubStr(".", qx::os::valueOf(e), ","))) {
                ShowError("Составное название поля <" + entry + "> \rпри создании локальных таблиц сокращается до 25 "
                          "символов.\rПолученное значение неуникально: <" + column +
                          ">\rРабота со справочником будет с ошибками. Исправьте настройку");
                continue;
            }
            // Keeps the way back from a local column to its full entry. SaveToDatabase needs it
            // because a cut name no longer tells which database field it came from.
            LocalColumnNames.push_back(column + "=" + entry);
        }
        create += ", Primary Key (Id)) ";
        local->execSql(create);
        if (!PacketInputField.empty()) {
            const std::string index = AliasPrefix + PacketInputField;
            // Without the index the rows still load; the setting is what to look at.
            if (columns.count(cut25(index)) && db::isPlainIdentifier(index)) {
                try {
                    local->execSql("CREATE INDEX " + name + "_PI ON " + name + " (" + cut25(index) + ")");
                } catch (const std::exception& e) {
                    ShowWarning(std::string("Проверьте настройку пакетного ввода для справочника\r") + e.what());
                }
            }
        }
        LocalTableName = name;
        localColumns_ = columns;
        ReportVariables().Set(UserFieldName + "_TableName", ::Variant(name));
        return true;
    } catch (const std::exception& e) {
        // The card goes on without its detail rows; the panel says why and stays disabled.
        broken_ = true;
        setEnabled(false);
        ShowError("Ошибка при создании временного файла: <" + LocalTableName + ">\rSQL текст " + create + "\r" + e.what());
        return false;
    }
}

// The query is closed before the table is dropped, as it reads from it. Calling this again, or
// before a table was made, does nothing because the name is empty then.
void TShopAnyTableListingPanel::DropLocalTable() {
    LocalQuery.close();
    if (LocalTableName.empty()) return;
    if (db::LocalDatabase* local = localDb(); local && local->tableExists(LocalTableName)) local->dropTable(LocalTableName);
    LocalTableName.clear();
}

// Opens the query on the present table, which may have a new name after CreateLocalTable; a mere
// close and open would still read the old one. The after-open handler stays installed, so the
// close and open pairs elsewhere in the class also get their display formats back.
void TShopAnyTableListingPanel::ReopenLocalTable() {
    LocalQuery.close();
    if (LocalTableName.empty() || broken_) return;
    LocalQuery.SetDatabase(localDb());
    std::string order;
    if (TableName == "RESTAURANT_PRINTQUEUEITEMS") order = "order by Id";
    else if (!NameField.empty()) order = "ORDER BY " + NameField;
    LocalQuery.SetSqlText("SELECT * \nFROM " + LocalTableName + " \n" + order);
    LocalQuery.afterOpen = [this](db::DataSet&) { localAfterOpen(); };
    LocalQuery.open();
    localSource_.setDataSet(&LocalQuery);
    if (Grid && Grid->dataSource() != &localSource_) Grid->setDataSource(&localSource_);
}

// Builds the grid from SelectList, whose entries have the form NAME=title;width. Call it with
// LocalQuery open: the field types decide which columns get a sum, and with a closed query no
// footer would appear.
void TShopAnyTableListingPanel::MakeColumns() {
    if (!Grid) return;
    Grid->ClearColumns();
    timeColumns_.clear();
    const std::set<std::string> timeFields = TimeOfDayUserFields("ANYTABLE", IdTypeSpr);
    bool sums = false;
    TcsColumn* status = Grid->CreateColumn();
    status->SetFieldName("Status");
    status->SetImageComboBox(2);
    status->setWidth(16);
    for (const std::string& e : SelectList) {
        const std::string name = qx::os::nameOf(e), value = qx::os::valueOf(e);
        // A value ending in -999 marks a field that gets no column here. Its local column still
        // exists, so its value is loaded and saved all the same.
        if (value.size() >= 4 && value.substr(value.size() - 4) == "-999") continue;
        // A plain name gets the alias prefix, a dotted one already carries its table: with the
        // prefix T_, IDLABEL becomes T_IDLABEL. For a reference field the column then shown is
        // T_IDLABEL_N, the name of the chosen record, instead of its number.
        std::string field = name.find('.') == std::string::npos ? cut25(AliasPrefix + name) : AnyTableLocalColumn(name);
        if (!NameValue(RefLinks, name).empty() || !NameValue(RefLinks, field).empty()) {
            field += "_N";
            if (DecodeUtf8(field).size() > 25) {
                ShowError("Составное название поля <" + field + "> \rпри создании локальных таблиц сокращается до 25 "
                          "символов.\rПолученное значение неполно: <" + cut25(field) +
                          ">\rЗначение полей из справочника не будет отображаться. Исправьте настройку");
                field = cut25(field);
            }
        }
        TcsColumn* c = Grid->CreateColumn();
        c->SetFieldName(field);
        dressColumn(*c, value);
        // The order of these tests matters. Yes/no and printed-state fields can be stored as
        // integers too, and they must be caught before the numeric test, or the grid would add up
        // their codes in the footer.
        if (HasYesNoFields && std::find(YesNoFields.begin(), YesNoFields.end(), field) != YesNoFields.end()) {
            c->SetIsCheckBox(true);
        } else if (UpperCaseRus(field).find("WASPRINTED") != std::string::npos) {
            c->SetImageComboBox(8);
        } else if (timeFields.count(UpperCaseRus(name)) &&
                   UpperCaseRus(NameValue(SqlTypes, AliasName + "." + UpperCaseRus(name))) == "TIMESTAMP") {
            // A time field shows the time of day only.
            timeColumns_.insert(UpperCaseRus(field));
        } else if (db::Field* f = LocalQuery.active() ? LocalQuery.findField(field) : nullptr;
                   f && (db::isIntegerType(f->type()) || f->type() == db::FieldType::Float ||
                         f->type() == db::FieldType::Currency)) {
            // Number columns show their sum under the rows.
            c->setFooterKind(FooterKind::Sum);
            c->setFooterFormat(",0.###");
            sums = true;
        }
    }
    // The fields that follow a parent reference's record.
    for (const std::string& e : DependentFields) {
        // An entry whose name ends in a dot holds the title and width of the field of the same
        // name, not a field of its own: for a field F the column comes from the entry F and its
        // heading from the entry "F.".
        const std::string name = qx::os::nameOf(e);
        if (name.empty() || name.back() == '.') continue;
        TcsColumn* c = Grid->CreateColumn();
        c->SetFieldName(name);
        dressColumn(*c, NameValue(DependentFields, name + "."));
        if (std::find(YesNoFields.begin(), YesNoFields.end(), cut25(name)) != YesNoFields.end()) c->SetIsCheckBox(true);
    }
    // These fields are kept as invisible columns so that the grid has them at hand; one the
    // definition already shows is left as it is.
    for (const char* hidden : {"ID", "RECORDCOLOR", "RECORDFONT"}) {
        if (Grid->ColumnByField(hidden)) continue;
        TcsColumn* c = Grid->CreateColumn();
        c->SetFieldName(hidden);
        c->setVisible(false);
    }
    Grid->setShowFooter(sums);
    // The query was opened before the columns and timeColumns_ existed, so the formats are applied
    // once more now that both are filled.
    localAfterOpen();
}

// Splits "title;width": "Цена;80" gives the title Цена and a width of 80. Without a semicolon the
// title is left empty, and a width of zero or less is ignored.
void TShopAnyTableListingPanel::dressColumn(TcsColumn& Column, const std::string& Value) {
    const size_t semi = Value.find(';');
    Column.setTitle(semi != std::string::npos && semi >= 1 ? Value.substr(0, semi) : std::string());
    Column.setTitleAlignment(Alignment::Center);
    if (semi == std::string::npos) return;
    try {
        if (const int w = std::stoi(Value.substr(semi + 1)); w > 0) Column.setWidth(w);
    } catch (...) {
        // A stored width that is no number leaves the column as wide as it is.
    }
}

// Puts the display rules on the query's fields. It runs after each open and once from MakeColumns,
// so it must be repeatable and must cope with fields that the table does not have.
void TShopAnyTableListingPanel::localAfterOpen() {
    if (!LocalQuery.active()) return;
    for (const std::string& f : NumberFormats)
        if (db::Field* field = LocalQuery.findField(cut25(UpperCaseRus(qx::os::nameOf(f))));
            field && db::isNumericType(field->type())) {
            field->setDisplayFormat(qx::os::valueOf(f));
            // an empty cell for 0
            if (MainShop) MainShop->SetGetText(*field, &TShop::NumberGetText);
        }
    for (const std::string& name : ListFields) {
        db::Field* field = LocalQuery.findField(cut25(UpperCaseRus(name)));
        if (!field) continue;
        const std::string key = UpperCaseRus(name);
        // Shows a list code as its text: value 2 of the field KIND is looked up as KIND_2 in
        // ListValues. Without displayText the number itself is returned, so code that reads the
        // raw text gets the code and not the caption. The key is captured by value because the
        // handler outlives this loop.
        field->setOnGetText([this, key](const db::Field& f, bool displayText) -> std::string {
            if (f.isNull()) return {};
            if (!displayText) return f.asString();
            return NameValue(ListValues, key + "_" + std::to_string(f.asInteger()));
        });
        if (Grid)
            if (GridColumn* c = Grid->ColumnByField(field->name())) c->setAlignment(Alignment::Left);
    }
    for (const std::string& name : timeColumns_)
        if (db::Field* field = LocalQuery.findField(name); field && db::isDateType(field->type()))
            field->setDisplayFormat("hh:nn:ss");
}

int TShopAnyTableListingPanel::LocalRowCount() {
    if (LocalTableName.empty()) return 0;
    return int(localDb()->selectValue("SELECT COUNT(*) FROM " + LocalTableName).asInt64());
}

// Empties the working copy without touching DeletedIds, so nothing is marked for deletion in the
// database; use DeleteLocalRow for that. A failure is only logged. The query is reopened only if
// it was open, which lets callers clear a closed table.
void TShopAnyTableListingPanel::ClearLocalTable() {
    if (LocalTableName.empty()) return;
    try {
        localDb()->execSql("DELETE FROM " + LocalTableName);
    } catch (...) {
        LogSwallowedError("the clearing of the local rows table " + LocalTableName);
    }
    if (LocalQuery.active()) {
        LocalQuery.close();
        LocalQuery.open();
    }
}

// Fills a fresh local table with the rows whose relation field equals masterKey_, so SetMasterKey
// must have been called first. Pending edits and deletions are dropped. A failed read is shown and
// leaves the panel with an empty table; a failure while filling rolls back and is thrown on.
void TShopAnyTableListingPanel::LoadFromDatabase() {
    if (broken_) return;
    CreateLocalTable();
    if (broken_) return;
    DeletedIds.clear();
    const std::string T = TableName;
    std::string sql = "SELECT " + T + ".*\n" + MakeUserFieldsSelect(RefLinks, T, "", "_N", &DependentFields) + "\nFROM " +
                      T + "\n" + MakeUserFieldsJoins(RefLinks, T, "", &DependentFields) + "\nWHERE " + T + "." +
                      RelationField + " = :MasterKey";
    // The parentheses keep the filter subordinate to the master key. With the filter "A = 1 or B =
    // 2" and no parentheses, each row with B = 2 would come in, whatever its master.
    if (!FilterText.empty()) sql += "\nand (" + FilterText + ")";
    if (T == "RESTAURANT_PRINTQUEUEITEMS") sql += "\norder by Id + 0";
    TSelectedRows rows;
    try {
        rows = SelectRows(MainConnectionName, sql, {{"MasterKey", masterKey_}});
    } catch (const std::exception& e) {
        ShowError("Ошибка загрузки данных для поля: " + NameField + "\r" + e.what());
        ReopenLocalTable();
        return;
    }
    db::LocalDatabase& local = *localDb();
    // One local transaction covers all the rows, so a failure part way leaves no half-filled list
    // that would look complete.
    local.startTransaction({LocalTableName});
    try {
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            // A map, so that a column reached by more than one of the rules below appears once in
            // the INSERT, with the value assigned last.
            std::map<std::string, db::Value> values;
            const int id = int(rows.Field(i, "ID").asInt64());
            values["ID"] = db::Value(id);
            values["ISEDIT"] = db::Value(0);
            // Code and name are stored without the prefix, under the columns CreateLocalTable adds
            // for them; the sort order of the list uses this copy of the name. The same fields may
            // also arrive with the prefix below.
            for (const std::string& f : {CodeField, NameField})
                if (!f.empty() && rows.IndexOf(f) >= 0) values[f] = rows.Field(i, f);
            if (rows.IndexOf("STATUS") >= 0) values["STATUS"] = rows.Field(i, "STATUS");
            for (size_t c = 0; c < rows.Columns.size(); ++c) {
                // The same prefix and cut as when the table was made: with T_, the database column
                // PRICE goes to T_PRICE. Columns the definition does not list have no local column
                // and are skipped.
                const std::string column = cut25(AliasPrefix + UpperCaseRus(rows.Columns[c]));
                if (hasLocalColumn(column)) values[column] = rows.Rows[i][c];
                // the names of referenced records come as FIELD_N
                const std::string nameColumn = cut25(UpperCaseRus(rows.Columns[c]));
                if (nameColumn.size() > 2 && nameColumn.substr(nameColumn.size() - 2) == "_N" && hasLocalColumn(nameColumn))
                    values[nameColumn] = rows.Rows[i][c];
            }
            // Each extra table is read by the detail row's own Id, which makes it a one-to-one
            // extension of that row. This costs one query per row and table. A missing extra row
            // leaves its columns NULL.
            for (const std::string& a : AdditionTables) {
                const std::string table = identifierOf(a, "таблица");
                const TSelectedRows extra =
                    SelectRows(MainConnectionName, "SELECT * FROM " + table + " WHERE Id = :id", {{"id", id}});
                if (extra.Empty()) continue;
                for (size_t c = 0; c < extra.Columns.size(); ++c) {
                    const std::string column = cut25(table + "_" + UpperCaseRus(extra.Columns[c]));
                    if (hasLocalColumn(column)) values[column] = extra.Rows[0][c];
                }
            }
            std::string cols, marks;
            TSqlParamValues params;
            int n = 0;
            // Column names go into the text, as they were checked when the table was created,
            // while the values travel as the parameters P1, P2 and so on.
            for (const auto& [column, value] : values) {
                const std::string p = "P" + std::to_string(++n);
                cols += (cols.empty() ? "" : ", ") + column;
                marks += (marks.empty() ? ":" : ", :") + p;
                params.emplace_back(p, value);
            }
            local.execSql("INSERT INTO " + LocalTableName + " (" + cols + ") VALUES (" + marks + ")", paramsOf(params));
        }
        local.commit();
    } catch (...) {
        // Rolled back before the reopening, so the grid shows the empty table and not rows that
        // are about to vanish.
        local.rollback();
        ReopenLocalTable();
        throw;
    }
    ReopenLocalTable();
}

// Moves the rows to another master. Rows read from the database get new ids and IsEdit 2, so the
// save inserts them, and their old ids go to DeletedIds. While copying, the old ids are not listed
// and the source keeps its rows. Example: rows 7 and 9 with first id 50 become 50 and 51, and 7
// and 9 are deleted at the save. An unchanged key does nothing.
void TShopAnyTableListingPanel::SetMasterKey(int Value) {
    if (Value == masterKey_) return;
    // With no rows there is nothing to re-key. The Read hook counts on this: it clears the table
    // first, so the rows of the previous record are not taken along to the next one.
    if (broken_ || LocalTableName.empty() || LocalRowCount() == 0) {
        masterKey_ = Value;
        return;
    }
    db::LocalDatabase& local = *localDb();
    std::vector<int> ids;
    {
        TcsBDEQuery q;
        q.SetDatabase(&local);
        // Rows with IsEdit 2 are left out: they already carry an id from the generator and have no
        // database row to replace. NULL counts as a row that was read.
        q.SetSqlText("SELECT Id FROM " + LocalTableName + " WHERE IsEdit < 2 OR IsEdit IS NULL ORDER BY Id");
        q.open();
        for (q.first(); !q.eof(); q.next()) ids.push_back(int(q.fieldByName("ID").asInteger()));
    }
    if (!ids.empty()) {
        TShop& shop = shopOf();
        if (!shop.GenId) throw std::logic_error("SetMasterKey: no id generator");
        // The ids are taken as one block and handed out in the order of the old ids, so the rows
        // keep their sequence where they are sorted by Id. Nothing local has changed yet if the
        // request fails.
        const int first = shop.GenId->NextIdAsk(TableName, int(ids.size()) + 1);
        if (first <= 0) throw std::runtime_error("Не удалось получить коды новых строк таблицы " + TableName);
        // Closed before the update because the query reads the rows whose key is about to change.
        LocalQuery.close();
        local.startTransaction({LocalTableName});
        try {
            for (size_t i = 0; i < ids.size(); ++i)
                local.execSql("update " + LocalTableName + " set isEdit = 2, id  = :Newid where id = :Id",
                              paramsOf({{"Newid", db::Value(first + int(i))}, {"Id", db::Value(ids[i])}}));
            local.commit();
        } catch (...) {
            local.rollback();
            ReopenLocalTable();
            throw;
        }
        // Only a re-key that went through removes the old rows at the save.
        if (UpperCaseRus(RelationField) != "ID" && !IsCopying)
            for (int id : ids) DeletedIds.push_back(std::to_string(id));
        ReopenLocalTable();
    }
    masterKey_ = Value;
}

// Removes a row from the copy and remembers its id if the database may hold it. A row with IsEdit
// 2 was never stored under its id, so it simply disappears. The read of IsEdit has to come before
// the DELETE.
void TShopAnyTableListingPanel::DeleteLocalRow(int Id) {
    if (LocalTableName.empty()) return;
    db::LocalDatabase& local = *localDb();
    const db::Value edit = local.selectValue("SELECT IsEdit FROM " + LocalTableName + " WHERE Id = :Id",
                                             paramsOf({{"Id", db::Value(Id)}}));
    if (edit.isNull() || edit.asInt64() < 2) DeletedIds.push_back(std::to_string(Id));
    local.execSql("DELETE FROM " + LocalTableName + " WHERE Id = :Id", paramsOf({{"Id", db::Value(Id)}}));
    if (LocalQuery.active()) {
        LocalQuery.close();
        LocalQuery.open();
    }
}

// Writes the pending rows and deletions of the copy under masterKey_. DeletedIds and the local
// rows are cleared only after the commit, so an exception on the way leaves them in place for
// another attempt.
void TShopAnyTableListingPanel::SaveToDatabase() {
    if (broken_ || LocalTableName.empty()) return;
    TShop& shop = shopOf();
    TqxSqlConnection& conn = shop.Connection();
    // The real columns of the tables as the database reports them. Names are checked against these
    // sets, so a field that is defined but absent from the table is passed over instead of failing
    // the statement.
    std::set<std::string> own;
    for (const TCatalogueField& f : CatalogueFields(conn, TableName)) own.insert(f.Name);
    std::map<std::string, std::set<std::string>> extraColumns;
    for (const std::string& a : AdditionTables) {
        const std::string table = identifierOf(a, "таблица");
        for (const TCatalogueField& f : CatalogueFields(conn, table)) extraColumns[table].insert(f.Name);
    }
    const std::string relation = identifierOf(RelationField, "поле связи");

    TcsBDEQuery rows;
    rows.SetDatabase(localDb());
    // Rows with IsEdit 0 are as the database has them and need no statement.
    rows.SetSqlText("SELECT * FROM " + LocalTableName + " WHERE IsEdit > 0 ORDER BY Id");
    rows.open();

    OwnGlobalTransaction tx(conn);
    for (rows.first(); !rows.eof(); rows.next()) {
        const int id = int(rows.fieldByName("ID").asInteger());
        const int edit = int(rows.fieldByName("ISEDIT").asInteger());
        std::vector<std::pair<std::string, db::Value>> values;
        for (const std::string& l : LocalColumnNames) {
            const std::string column = qx::os::nameOf(l), entry = qx::os::valueOf(l);
            // Only entries of the detail table itself are taken here; those of the additional
            // tables have another prefix and are written further down. The Id and the relation are
            // skipped because they are set separately, and naming a column twice would make the
            // statement invalid.
            if (entry.rfind(AliasName + ".", 0) != 0) continue;
            const std::string field = UpperCaseRus(entry.substr(AliasName.size() + 1));
            if (field == "ID" || field == relation || !own.count(field)) continue;
            db::Field* f = rows.findField(column);
            if (f) values.emplace_back(field, f->isNull() ? db::Value::null() : f->value());
        }
        // The unprefixed code and name are used only when the prefixed column has not already
        // supplied the field, so a value typed in the card wins over the copy made at loading.
        for (const std::string& f : {CodeField, NameField})
            if (!f.empty() && own.count(f) && rows.findField(f) &&
                std::none_of(values.begin(), values.end(), [&](const auto& v) { return v.first == f; }))
                values.emplace_back(f, rows.fieldByName(f).value());
        // The link is written from masterKey_ whatever the local row holds, so a row created
        // before the master had its final key still ends up under the right record.
        if (own.count(relation)) values.emplace_back(relation, db::Value(masterKey_));
        TSqlParamValues params{{"Id", db::Value(id)}};
        std::string cols = "Id", marks = ":Id", sets;
        int n = 0;
        for (const auto& [column, value] : values) {
            const std::string p = "V" + std::to_string(++n);
            cols += ", " + column;
            marks += ", :" + p;
            sets += (sets.empty() ? "" : ", ") + column + " = :" + p;
            params.emplace_back(p, value);
        }
        // IsEdit 2 goes straight to the INSERT. For IsEdit 1 the UPDATE comes first, and a count
        // of 0 means that the row has gone from the table in the meantime, so it is inserted again
        // under its id. When no column is to be set, "Id = :Id" keeps the UPDATE valid and its
        // count meaningful.
        if (edit == 2 || runStatement(conn, "UPDATE " + TableName + " SET " + (sets.empty() ? "Id = :Id" : sets) +
                                                   " WHERE Id = :Id",
                                     params) == 0) {
            // A new row gets Status 0 when the table has that column and the definition does not
            // supply it. The texts are extended only after the UPDATE, so an existing row keeps
            // its status.
            if (own.count("STATUS") && std::none_of(values.begin(), values.end(), [](const auto& v) { return v.first == "STATUS"; }))
                cols += ", Status", marks += ", 0";
            runStatement(conn, "INSERT INTO " + TableName + " (" + cols + ") VALUES (" + marks + ")", params);
        }
        for (const auto& [table, columns] : extraColumns) {
            TSqlParamValues p{{"Id", db::Value(id)}};
            std::string c = "Id", m = ":Id";
            int k = 0;
            for (const std::string& column : columns) {
                if (column == "ID") continue;
                db::Field* f = rows.findField(cut25(table + "_" + column));
                if (!f) continue;
                const std::string name = "A" + std::to_string(++k);
                c += ", " + column;
                m += ", :" + name;
                p.emplace_back(name, f->isNull() ? db::Value::null() : f->value());
            }
            // Insert and update in one statement, matched by Id, because an extra row may or may
            // not exist yet. A table without local columns is skipped, so no row holding only an
            // Id is made.
            if (k > 0) runStatement(conn, "UPDATE OR INSERT INTO " + table + " (" + c + ") VALUES (" + m + ") MATCHING (Id)", p);
        }
    }
    // A re-keyed row was inserted above under its new id, so deleting the old one here does not
    // touch it. The rows of the additional tables go before the detail row they belong to.
    for (const std::string& idText : DeletedIds) {
        const int id = std::stoi(idText);
        for (const auto& [table, columns] : extraColumns)
            runStatement(conn, "DELETE FROM " + table + " WHERE Id = :Id", {{"Id", db::Value(id)}});
        runStatement(conn, "DELETE FROM " + TableName + " WHERE Id = :Id", {{"Id", db::Value(id)}});
    }
    tx.commit();
    rows.close();
    DeletedIds.clear();
    ClearLocalTable();
}

// A forced lock overrides the argument. While it is on, the method runs through even for an
// unchanged value, so that calling it with the current state brings a newly set lock into effect.
void TShopAnyTableListingPanel::SetReadOnly(bool Value) {
    if (Value == readOnly_ && !forceReadOnly_) return;
    if (forceReadOnly_) Value = true;
    readOnly_ = Value;
    updateCommands();
}

// Brings buttons and menu in line with the state. Call it after a change of readOnly_ or of the
// packet-input item's visibility; the popup is checked last because it follows the navigator's
// buttons.
void TShopAnyTableListingPanel::updateCommands() {
    for (TNavigateBtn1 b : {nbCopy1, nbInsert1, nbDelete1, nbEdit1}) {
        Navigator->Buttons(b)->SetLocked(readOnly_);
        Navigator->Buttons(b)->setEnabled(!readOnly_);
    }
    PacketInputItem->setEnabled(PacketInputItem->visible() && !readOnly_ && !broken_);
    Popup->CheckItems();
}

// Takes the field name without the alias prefix: with T_, SUMMA sums T_SUMMA over all the local
// rows, unsaved ones included. An unknown name is reported and gives 0, and so does an empty
// table, whose SUM is NULL.
double TShopAnyTableListingPanel::GetColumnSum(std::string_view FieldName) {
    const std::string column = cut25(UpperCaseRus(AliasPrefix + std::string(FieldName)));
    if (LocalTableName.empty() || !hasLocalColumn(column)) {
        ShowError("В справочнике \"" + name() + "\" не найдено поле \"" + std::string(FieldName) + "\"");
        return 0;
    }
    const db::Value sum = localDb()->selectValue("SELECT SUM(" + column + ") AS sum_ FROM " + LocalTableName);
    return sum.isNull() ? 0.0 : RoundSqlMoney(sum.asNumber());
}

// Returns 0 when there is no current row, so callers test for a positive id.
int TShopAnyTableListingPanel::CurrentId() {
    if (!LocalQuery.active() || LocalQuery.isEmpty()) return 0;
    db::Field* f = LocalQuery.findField("ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// The marked ids come with a comma after each one, such as "5,7,"; without marks the result is the
// bare current id, or "0" for an empty list. Readers of the InsertRecordList variable have to
// accept both forms.
std::string TShopAnyTableListingPanel::InsertRecordList() {
    if (Marks && Marks->GetMarkedCount() > 0) {
        std::string list;
        for (const std::string& id : Marks->Marks()) list += id + ",";
        return list;
    }
    return std::to_string(CurrentId());
}

void TShopAnyTableListingPanel::RunReport(const std::string& ReportList) {
    ReportVariables().Set("InsertRecordList", ::Variant(InsertRecordList()));
    ReportVariables().Set("IdTypeSpr", ::Variant(IdTypeSpr));
    ReportVariables().Set("TableLocal", ::Variant(LocalTableName));
    ReportVariables().Set("TableName", ::Variant(TableName));
    ReportVariables().Set("IdSpr", ::Variant(CurrentId()));
    ReportVariables().Set("Form_IsView", ::Variant(readOnly_));
    ReportVariables().Set("Form_IsFiltr", ::Variant(false));
    // Taken before the report runs, since the reopening below loses the cursor. The variables
    // above must be set before the preview, which receives only the list of reports.
    const int id = CurrentId();
    if (PickListReportHooks().PreviewReports) PickListReportHooks().PreviewReports(ReportList);
    if (LocalQuery.active()) {
        LocalQuery.close();
        LocalQuery.open();
        if (id > 0) LocalQuery.locate("ID", db::Value(id));
    }
}

// Deletes from the local copy after the right, the relations and the user's answer allow it; the
// database row goes with the save of the master. Returns false whenever the row stays.
bool TShopAnyTableListingPanel::DeleteCurrentRow() {
    const int id = CurrentId();
    if (readOnly_ || id <= 0) return false;
    if (MainShop && !CanDeleteRecord(*MainShop, TableName, id)) return false;
    std::string error;
    if (MainShop && !MainShop->Relation().CanDelete(TableName, id, error, 0)) {
        ShowError(error);
        return false;
    }
    if (!AskQuestion(caption(), "Удалить текущую запись ?")) return false;
    // The cursor returns to the same position, now held by the following row. After deleting row 5
    // of 5, min(5, 4) puts it on the new last row.
    const int position = LocalQuery.recNo();
    DeleteLocalRow(id);
    if (LocalQuery.active() && !LocalQuery.isEmpty())
        LocalQuery.setRecNo(std::min(position, LocalQuery.recordCount()));
    return true;
}

// Names are stored in upper case, as PreparePacketInput compares them. That method reads them
// once, when it makes the form, so settings for the form have to be given before the first packet
// input.
void TShopAnyTableListingPanel::SetPacketInputParam(std::string_view Name, std::string_view Value) {
    qx::os::setNameValue(PacketInputParams, UpperCaseRus(std::string(Name)), Value);
}

std::string TShopAnyTableListingPanel::PacketInputParam(std::string_view Name) const {
    return qx::os::valueOfName(PacketInputParams, Name, {.requireEquals = true, .trimName = true});
}

namespace {

// The detail card on a row of the panel's local table: it reads the row's
// local columns (the user fields under the panel's prefix) and writes the
// card's values back into them; the database is written with the master
// card. A new row takes its id from the detail table's generator and
// IsEdit 2; a row as read becomes IsEdit 1 when changed.
class TAnyTableDetailCard : public TfrmAnyTableSprKart {
public:
    using TfrmAnyTableSprKart::TfrmAnyTableSprKart;
    // Must be set before Prepare, which reads the table, the prefix and the packet-input settings
    // through it. The card does not own the panel.
    TShopAnyTableListingPanel* Panel = nullptr;
    // LocalId is the edited row, 0 for a new one, and holds the new id after WriteLocal.
    // LocalSource is the row a new one is copied from, 0 for an empty card.
    int LocalId = 0, LocalSource = 0;
    bool ViewOnly = false, FromPacketInput = false;

    db::LocalDatabase& local() const {
        db::LocalDatabase* l = FindLocalDatabase(Panel->LocalAlias);
        if (!l) throw std::runtime_error("Нет локальной базы " + Panel->LocalAlias);
        return *l;
    }

    // Fills the card from the local table. There are three cases: LocalId above 0 edits that row;
    // LocalId 0 with a LocalSource reads the source but stays a new record; both 0 gives an empty
    // card. Returns false when the base form may not be shown or has no controls, and then the
    // card must not be opened.
    bool Prepare() {
        RecordId = 0;
        SourceId = 0;
        BeforeFormShow();
        if (!CanShow || !Controls) return false;
        Controls->PacketInputOptions = Panel->PacketInputParams;
        Controls->PacketInputMode = FromPacketInput ? 1 : 0;
        Controls->PacketInputField = Panel->PacketInputField;
        // The relation field is locked because the panel decides the master; a value typed here
        // would be replaced at the save.
        Controls->LockedField = Panel->RelationField;
        Controls->PrefixedFieldNames = true;
        Controls->FieldNamePrefix = Panel->AliasPrefix;
        const bool isNew = LocalId <= 0;
        const int readId = isNew ? LocalSource : LocalId;
        Controls->IsNewRecord = isNew;
        Controls->RecordId = isNew ? 0 : LocalId;
        Controls->CopySourceId = 0;
        TcsBDEQuery q;
        q.SetDatabase(&local());
        q.SetSqlText("SELECT * FROM " + Panel->LocalTableName + " WHERE Id = :Id");
        q.ParamByName("Id")->set(db::Value(readId));
        q.open();
        const bool found = readId > 0 && !q.isEmpty();
        if (readId > 0 && !found) ShowWarning("Ошибка при редактировании: не найдена редактируемая запись.");
        Controls->ReadData(FieldDefs, found ? &q : nullptr, !found, sbFields);
        // The link to the master record is the master's key; the save sets it again.
        if (isNew && !found)
            for (const TUserFieldDefinition& d : FieldDefs)
                if (UpperCaseRus(d.FieldName) == UpperCaseRus(Panel->RelationField)) {
                    Component* c = sbFields->findComponent(Controls->ControlName(d));
                    if (auto* p = dynamic_cast<TcsPanelCode*>(c)) p->SetIdValue(Panel->MasterKey());
                    else if (auto* n = dynamic_cast<TEditNumber*>(c)) n->SetValue(Panel->MasterKey());
                    else if (auto* e = dynamic_cast<Edit*>(c)) e->setText(std::to_string(Panel->MasterKey()));
                }
        Controls->ApplyFieldRights(FieldDefs, sbFields, isNew);
        setCaption((isNew ? "Добавление записи. " : "Редактирование записи. ") + BaseCaption);
        // A card opened for viewing cannot write: WriteLocal accepts mode 1 alone.
        SetIsEditKart(ViewOnly ? -1 : 1);
        return true;
    }

    // The row goes into the local table only; the master's save writes it
    // with the master's key.
    bool BtnOkClick() override {
        try {
            if (!WriteLocal()) return false;
            setModalResult(mr::Ok);
            return true;
        } catch (const std::exception& e) {
            // The card stays open with what the user typed.
            ShowError(e.what());
            return false;
        }
    }

    // Checks the controls, then stores their values in the local row. False means that the card is
    // not in edit mode or that a value was refused, with the focus put on that control where
    // possible; other failures throw and BtnOkClick shows them.
    bool WriteLocal() {
        if (Mode() != 1 || !Controls) return false;
        if (Control* bad = Controls->CheckData(FieldDefs, TableName, sbFields, LocalId)) {
            if (bad->visible() && bad->canFocus()) bad->setFocus();
            return false;
        }
        TRecordStrings written;
        Controls->WriteData(FieldDefs, sbFields, false, false, written);
        TRecordStrings values;
        for (const TUserFieldDefinition& d : FieldDefs) {
            if (d.Status < 0 || d.IsVirtual != 0) continue;
            const int line = written.IndexOfName(UpperCaseRus(d.FieldName));
            if (line < 0) continue;
            // WriteData names its lines by the plain field, while the local table uses the
            // prefixed column, so each line is renamed: PRICE becomes T_PRICE with the prefix T_.
            // The object attached to the line is passed along with it.
            const std::string column = UpperCaseRus(Controls->RecordFieldName(d));
            values.Add(column + "=" + TRecordStrings::ValueOf(written[line].Text), written[line].Object);
            // A reference field's name column shows the chosen record.
            if (auto* p = dynamic_cast<TcsPanelCode*>(sbFields->findComponent(Controls->ControlName(d))); p && d.FieldType == 2)
                values.Add(cut25(column + "_N") + "=" + (p->IdValue() > 0 ? p->EditNameText() : std::string()));
        }
        TcsBDEQuery q;
        q.SetDatabase(&local());
        q.SetSqlText("SELECT * FROM " + Panel->LocalTableName + " WHERE Id = :Id");
        // For a new row the query asks for -1, which matches nothing and yields an open, empty
        // data set to append to.
        q.ParamByName("Id")->set(db::Value(LocalId > 0 ? LocalId : -1));
        q.setKeyFields("ID");
        q.setMainTableName(Panel->LocalTableName);
        q.open();
        if (LocalId > 0 && q.isEmpty()) throw std::runtime_error("Строка " + std::to_string(LocalId) + " не найдена");
        if (LocalId > 0) {
            q.edit();
            // Only 0 or NULL becomes 1. A row with IsEdit 2 must keep it, or the save would try to
            // update a database row that does not exist yet.
            if (q.fieldByName("ISEDIT").isNull() || q.fieldByName("ISEDIT").asInteger() == 0)
                q.fieldByName("ISEDIT").setValue(db::Value(1));
        } else {
            if (!MainShop || !MainShop->GenId) throw std::logic_error("Нет генератора кодов");
            q.append();
            q.fieldByName("ID").setValue(db::Value(MainShop->GenId->NextId(Panel->TableName)));
            q.fieldByName("ISEDIT").setValue(db::Value(2));
            q.fieldByName("STATUS").setValue(db::Value(0));
        }
        StringsToRecord(q, values);
        // The packet-input field holds the listed record, whatever the card showed.
        if (FromPacketInput && LocalId <= 0 && MainShop) {
            const int listed = int(MainShop->GetConst("PI_" + Panel->PacketInputField).toInt());
            if (db::Field* f = q.findField(cut25(Panel->AliasPrefix + Panel->PacketInputField)); f && listed > 0)
                f->setValue(db::Value(listed));
        }
        NullNumericFieldsToZero(q);
        q.Post();
        q.ApplyUpdates();
        // Read back so that OpenRecordCard can put the grid's cursor on a row that was just added.
        LocalId = int(q.fieldByName("ID").asInteger());
        return true;
    }
};

} // namespace

// Runs the card for one row: RecordId to edit, or 0 with an optional SourceId to copy. After OK
// the local query is reopened to show the change and placed on the written row. A cancelled card
// changes nothing.
void TShopAnyTableListingPanel::OpenRecordCard(int RecordId, int SourceId, bool ViewOnly, bool FromPacketInput) {
    if (broken_ || LocalTableName.empty()) return;
    const int current = CurrentId();
    auto* card = app().createForm<TAnyTableDetailCard>("");
    card->Panel = this;
    card->TableName = TableName;
    card->IdTypeSpr = IdTypeSpr;
    card->LocalId = RecordId;
    card->LocalSource = SourceId;
    card->ViewOnly = ViewOnly;
    card->FromPacketInput = FromPacketInput;
    // Runs on each way out, exceptions included. It frees the card and clears the packet-input
    // constants, so that the values of one listed record do not reach the next card. It is
    // declared right after the card is set up, before the first return that needs it.
    struct Finish {
        TShopAnyTableListingPanel* self;
        TAnyTableDetailCard* card;
        ~Finish() {
            card->free();
            if (MainShop)
                for (const std::string& n : {"PI_" + self->PacketInputField, std::string("PI_Cena"),
                                             std::string("PI_Koltek"), std::string("PI_BARCODE")})
                    MainShop->ClearConst(n);
        }
    } finish{this, card};
    if (!card->Prepare()) return;
    if (card->showModal() != mr::Ok) return;
    ReopenLocalTable();
    const int shown = card->LocalId > 0 ? card->LocalId : current;
    if (shown > 0 && LocalQuery.active()) LocalQuery.locate("ID", db::Value(shown));
}

void TShopAnyTableListingPanel::ViewRecord() {
    const int id = CurrentId();
    // Opens the row for editing unless the panel is read-only; the same command serves Enter and
    // the double click.
    if (id >= 1) OpenRecordCard(id, id, readOnly_, false);
}

void TShopAnyTableListingPanel::InsertRecord() {
    if (!readOnly_) OpenRecordCard(0, 0, false, false);
}

void TShopAnyTableListingPanel::CopyRecord() {
    const int id = CurrentId();
    // RecordId 0 makes it a new row, and the source only supplies the starting values. The copy
    // gets its own id when the card is accepted.
    if (!readOnly_ && id > 0) OpenRecordCard(0, id, false, false);
}

// Reads the local table again, not the database, so unsaved changes stay. The cursor goes back to
// its row, or to the first one if that row is gone.
void TShopAnyTableListingPanel::RefreshRows() {
    const int id = CurrentId();
    try {
        ReopenLocalTable();
        if (!(id > 0 && LocalQuery.active() && LocalQuery.locate("ID", db::Value(id))) && LocalQuery.active())
            LocalQuery.first();
    } catch (...) {
        // the rows stay as they were shown
    }
}

void TShopAnyTableListingPanel::PrintRows() {
    if (PickListReportHooks().PrintGrid) PickListReportHooks().PrintGrid(*Grid, caption());
}

void TShopAnyTableListingPanel::ExportRows() {
    if (TDBNavigator1::ExportGridHook) TDBNavigator1::ExportGridHook(*Grid);
}

void TShopAnyTableListingPanel::PacketInput() {
    if (broken_ || PacketInputField.empty() || readOnly_) return;
    LocalQuery.disableControls();
    LocalQuery.close();
    // The destructor reopens the rows when the packet input ends or throws. It catches its own
    // exception, because one thrown while another is under way would end the program, and it
    // enables the controls last so the grid redraws once with the new rows.
    struct Reopen {
        TShopAnyTableListingPanel* self;
        ~Reopen() {
            try {
                self->ReopenLocalTable();
            } catch (...) {
                LogSwallowedError("the reopening of the local rows table");
            }
            self->LocalQuery.enableControls();
        }
    } reopen{this};
    PreparePacketInput();
    PIForm->Form->setCaption(caption());
    PIForm->Execute();
}

// Makes the packet-input form on the first call and returns the same one afterwards. The panel
// owns it, and the lists filled by LoadDefinition are handed over at that moment, so the
// definition must be loaded before.
TShopAnyTablePIForm& TShopAnyTableListingPanel::PreparePacketInput() {
    if (!PIForm) {
        PIForm = new TShopAnyTablePIForm(this);
        PIForm->setName("PIForm");
        PIForm->Panel = this;
        PIForm->Form->setCaption(caption());
        PIForm->DetailColumns = PIList;
        PIForm->DetailYesNoFields = YesNoFields;
        PIForm->DetailDependentFields = DependentFields;
        PIForm->DetailRefLinks = RefLinks;
        PIForm->DetailListFields = ListFields;
        PIForm->DetailListValues = ListValues;
        PIForm->DetailNumberFormats = NumberFormats;
        PIForm->UseSecondSpace = UseSecondSpace;
        const bool space = !SpaceScript.empty();
        PIForm->AutoAddItem->setVisible(space);
        PIForm->AutoAddItem->setEnabled(space);
        PIForm->AutoAddItem->setShortCut(space ? makeShortCut(vk::Space, 0) : 0);
        for (const std::string& l : PacketInputParams) {
            const std::string n = UpperCaseRus(Trim(qx::os::nameOf(l))), v = qx::os::valueOf(l);
            if (n == "SHOWKOLTEK") PIForm->ShowKoltek = StrToBoolRus(v);
            else if (n == "SHOWCENA") PIForm->ShowCena = StrToBoolRus(v);
            else if (n == "FIELDCENA") PIForm->FieldCena = Trim(v);
            else if (n == "IDSHOP") PIForm->IdShop = StrToIntSafe(v);
            else if (n == "IDSECTION") PIForm->IdSection = StrToIntSafe(v);
            else if (n == "LABELCATEGORIES") PIForm->LabelCategories = Trim(v);
            else if (n == "CAPTION") PIForm->Form->setCaption(v);
        }
        PIForm->DetailPrefix = AliasPrefix;
        PIForm->DetailTableName = TableName;
        PIForm->SetIdTypeSpr(IdTypeSpr);
        PIForm->SetFieldName(PacketInputField);
    }
    return *PIForm;
}

// Registers the functions through which a card handles this kind of field. Each one given a
// control first checks that it is this panel and otherwise declines, returning false or doing
// nothing.
void InstallAnyTableDetailPanel() {
    TUserFieldDetailHooks& hooks = UserFieldDetailHooks();
    hooks.SetProperty = [](Control& Panel, const std::string& Property, const ::Variant& Value) {
        auto* panel = dynamic_cast<TShopAnyTableListingPanel*>(&Panel);
        if (!panel) return false;
        // ENABLED works as a forced lock with the sense reversed: false locks the panel. A value
        // that cannot be read as a boolean counts as false and so locks it too.
        if (Property == "ENABLED") panel->SetForceReadOnly(!Value.asBoolOr(false));
        else if (Property == "LOCALTABLENAME") ShowWarning("Свойство <LocalTableName> нельзя изменять");
        else if (Property.rfind("PI.", 0) == 0 && Property.size() > 3)
            panel->SetPacketInputParam(Property.substr(3), Value.toString());
        else return false;
        return true;
    };
    hooks.GetProperty = [](Control& Panel, const std::string& Property, ::Variant& Value) {
        // Answers a script's reading of a property. Some names also act: CLEARDATA empties the
        // local rows and REFRESH reads them again, both giving true. With a longer name the rest
        // is an argument, so "GETSUM.SUMMA" returns the sum of SUMMA.
        auto* panel = dynamic_cast<TShopAnyTableListingPanel*>(&Panel);
        if (!panel) return false;
        if (Property == "LOCALTABLENAME") Value = ::Variant(panel->LocalTableName);
        else if (Property == "CLEARDATA" || Property == "REFRESH") {
            // The grid follows once, after the rows are gone and read again.
            panel->LocalQuery.disableControls();
            if (Property == "CLEARDATA") panel->ClearLocalTable();
            panel->RefreshRows();
            panel->LocalQuery.enableControls();
            Value = ::Variant(true);
        } else if (Property.rfind("GETCOUNT", 0) == 0)
            Value = ::Variant(panel->LocalRowCount());
        else if (Property.rfind("GETSUM.", 0) == 0 && Property.size() > 7)
            Value = ::Variant(panel->GetColumnSum(Property.substr(7)));
        else if (Property.rfind("PI.", 0) == 0 && Property.size() > 3) Value = ::Variant(panel->PacketInputParam(Property.substr(3)));
        else return false;
        return true;
    };
    hooks.SetEditable = [](Control& Panel, bool Editable) {
        auto* panel = dynamic_cast<TShopAnyTableListingPanel*>(&Panel);
        if (!panel) return false;
        // ReadOnly equal to Editable means that the state is the opposite of the one wanted, so it
        // is switched only then.
        if (panel->ReadOnly() == Editable) panel->SetReadOnly(!Editable);
        return true;
    };
    hooks.Create = [](Component& Container, const TUserFieldDefinition& Field, int IdTypeSpr) -> Control* {
        // The container owns the panel. LoadDefinition needs IdTypeSpr, UserFieldName and
        // RelationField, so they are set before it. If it throws, the panel is still returned,
        // disabled, and an empty TableName makes Read and Write pass it by.
        auto* panel = new TShopAnyTableListingPanel(&Container);
        panel->setName("P_" + Field.FieldName);
        panel->IdTypeSpr = IdTypeSpr;
        panel->UserFieldName = Field.FieldName;
        panel->RelationField = Trim(Field.RelationFieldForParent);
        panel->ParentField = Trim(Field.ParentFieldSpr).empty() ? std::string("ID") : Trim(Field.ParentFieldSpr);
        try {
            panel->LoadDefinition();
        } catch (const std::exception& e) {
            // The card is shown without this field's rows.
            ShowError(e.what());
            panel->setEnabled(false);
        }
        return panel;
    };
    hooks.Read = [](Control& Panel, int MasterKey, bool Copying) {
        auto* panel = dynamic_cast<TShopAnyTableListingPanel*>(&Panel);
        if (!panel || panel->Broken() || panel->TableName.empty()) return;
        // Cleared before SetMasterKey, which would otherwise re-key the rows of the previous
        // record and list them for deletion. The copying flag is set before the key for the same
        // reason: SetMasterKey looks at it.
        panel->ClearLocalTable();
        panel->SetReadOnly(panel->ReadOnly());  // a script's lock takes effect
        panel->IsCopying = Copying;
        panel->SetMasterKey(MasterKey);
        panel->LoadFromDatabase();
    };
    hooks.Write = [](Control& Panel, int MasterKey) {
        auto* panel = dynamic_cast<TShopAnyTableListingPanel*>(&Panel);
        if (!panel || panel->Broken() || panel->TableName.empty()) return;
        // The key comes first, since a new master gets its final key only now. When record 3 was
        // read for copying and is saved as 15, its rows are re-keyed as new ones under 15, and
        // those of 3 stay. With an unchanged key only the pending changes are written.
        panel->SetMasterKey(MasterKey);
        panel->SaveToDatabase();
    };
}
