// The rows grid of the document form: its columns for the kind and the
// user's rights, the display of prices and totals, the user's stored
// layout, the sort of a viewed document and the rows navigator.

#include "documents/forms/FrmDoc.h"
#include "documents/DocumentSettings.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/DocRowColumns.h"
#include "platform/value/Keys.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/UserFieldsInfo.h"
#include "users/User.h"

#include <algorithm>
#include <map>
#include <set>

using namespace qx::ui;

void TfrmDoc::makeRowsNavigator() {
    grdDocRow = dynamic_cast<TqxDBGrid*>(grdRows);
    DBNavigator11 = pgRow->add<TDBNavigator1>("DBNavigator11");
    DBNavigator11->setAlign(Align::Top);
    DBNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                                     NavBit(nbRefresh1) | NavBit(nbFilter1) | NavBit(nbPrint1) | NavBit(nbExcel1));
    DBNavigator11->Buttons(nbFilter1)->setStyle(ToolButton::Style::Check);
    DBNavigator11->OnBtnFilter = [this](Component*) { DBNavigator11BtnFilter(); };
    DBNavigator11->DontLookCanModify = true;
    DBNavigator11->ConfirmDelete = false;
    DBNavigator11->SetDataSource(&rowsSource_);
    DBNavigator11->OnBtnInsert = [this](Component*) { InsertRowClick(); };
    DBNavigator11->OnBtnCopy = [this](Component*) { CopyRowClick(); };
    DBNavigator11->OnBtnEdit = [this](Component*) { EditRowClick(); };
    DBNavigator11->OnBtnDelete = [this](Component*) { itemDelRowClick(); };
    DBNavigator11->OnBtnRefresh = [this](Component*) { refreshRows(); };
    if (!grdDocRow) return;
    // A viewed document's query sorts by the goods' name and the rows' order
    // under their own names.
    grdDocRow->OnSort = [](qx::db::Field*, const std::string&, std::string& ParseSQL, bool& AllowSort) {
        if (AllowSort) ParseSQL = DocViewSortSql(ParseSQL);
    };
    // The mark column: a marked row shows picture 1 while editing, the
    // check-box goods fields picture 3 when set.
    grdDocRow->OnGetIconIndex = [this](Component*, int, int, int, const std::string& FieldName,
                                       const qx::db::Value& Value, int& Index) {
        if (UpperCaseRus(FieldName) == "INS") Index = !Value.isNull() && !Trim(Value.asString()).empty() ? 1 : 0;
        else if (!Value.isNull()) Index = Value.asDouble() > 0 ? 3 : 0;
    };
}

void TfrmDoc::LockRowsNavigator() {
    if (!DBNavigator11) return;
    const bool rowsLocked = View.RowsLocked || !canEditRows();
    itemReadFromDoc->setEnabled(!rowsLocked);
    itemTextImport->setEnabled(!rowsLocked && View.ItemTextImportEnabled);
    // Documents on the basis of others: the kind's caption and key, shown
    // only where the returns form is part of the program.
    itemDO->setVisible(View.ItemDOVisible && static_cast<bool>(DocFormPlugIns().ReturnsForm));
    itemDO->setEnabled(itemDO->visible() && View.ItemDOEnabled && canEditRows());
    itemDO->setCaption(View.ItemDOCaption);
    itemDO->setShortCut(View.ItemDOShortCut.empty() ? 0 : textToShortCut(View.ItemDOShortCut));
    DBNavigator11->Buttons(nbInsert1)->SetLocked(rowsLocked || View.NavInsertLocked);
    DBNavigator11->Buttons(nbCopy1)->SetLocked(rowsLocked || View.NavInsertLocked);
    DBNavigator11->Buttons(nbEdit1)->SetLocked(rowsLocked || View.NavEditLocked);
    DBNavigator11->Buttons(nbDelete1)->SetLocked(rowsLocked);
    // Printing and Excel follow the register's print right where rights on
    // printing are used.
    TShop* shop = Document ? &Document->Shop() : MainShop;
    const bool printLocked =
        PrintLocked || (shop && shop->UseRightsOnPrint && !(shop->User && shop->User->HasRight(IdReestr, 24)));
    DBNavigator11->Buttons(nbPrint1)->SetLocked(printLocked);
    DBNavigator11->Buttons(nbPreview1)->SetLocked(PrintLocked);
    DBNavigator11->Buttons(nbExcel1)->SetLocked(printLocked);
}

void TfrmDoc::MakeColumns() {
    qx::db::DataSet* rows = rowsSource_.dataSet();
    if (!grdDocRow || !rows || !rows->active()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    TDocRowColumnsInput in;
    if (IdMoves > 0) in.Move = Move;
    in.ShowSumma = ShowSums;
    in.Viewing = IsViewOnly();
    if (shop) {
        in.UseDocRowPrim = DocumentSettingsOf(*shop).UseDocRowPrim;
        in.UsePriceGroups = shop->UsePriceGroups;
        if (TcsCommonSetting* s = shop->csCommonSetting) {
            in.UseBarCode = s->ReadBool("ШТРИХКОД", "UseBarCode", true, "Использовать");
            s->ReadString("ШТРИХКОД", "BarCodeName", in.BarCodeName, "Штрих код", "Наименование штрих кода");
            in.UseLargeEd = s->ReadBool("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "USE_LARGEED", false, "Использовать упаковки");
            s->ReadString("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "LargeKoefName", in.LargeKoefName, "Стандарт",
                          "Наименование упаковки");
            in.UseKartByBatch = s->ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false,
                                            "Использовать параллельную картотеку");
        }
    }
    in.HasSummaOutNP = rows->findField("SummaOutNP") != nullptr;
    lookLabelFields();
    // The document chains with a column caption, while viewing.
    for (const auto& [id, caption] : State.ChainColumns)
        if (!Trim(caption).empty()) in.Chains.emplace_back(id, caption);
    // The batch cards' own fields (stock held by batch).
    if (in.UseKartByBatch) {
        lookBatchFields();
        in.BatchFields = batchFields_;
    }
    in.LabelFields = labelFields_;
    in.LookupFields = labelLookupFields_;
    in.CheckBoxFields = labelCheckBoxFields_;
    if (in.UseKartByBatch)
        in.CheckBoxFields.insert(in.CheckBoxFields.end(), batchCheckBoxFields_.begin(), batchCheckBoxFields_.end());
    grdDocRow->ClearColumns();
    bool footer = false;
    for (const TDocRowColumn& spec : DocRowColumns(in)) {
        // A column of a field the rows do not carry would show nothing.
        // The saved rows of a viewed document carry the goods' code and name
        // under the goods' prefix.
        qx::db::Field* f = rows->findField(spec.Field);
        if (!f) f = rows->findField("Label_" + spec.Field);
        if (!f) continue;
        TcsColumn* c = grdDocRow->CreateColumn();
        c->SetFieldName(f->name());
        c->setTitle(spec.Caption);
        c->setWidth(spec.Width);
        // Only the quantity is typed in the grid; the rest goes through the
        // row card.
        c->setReadOnly(UpperCaseRus(spec.Field) != "KOL");
        if (spec.Hidden) c->setVisible(false);
        if (spec.CheckBox) c->SetIsCheckBox(true);
        if (!spec.FooterFormat.empty()) {
            c->setFooterKind(FooterKind::Sum);
            footer = true;
        }
    }
    grdDocRow->setShowFooter(footer);
    attachRowTexts();
    grdDocRow->NoSortFields = {"SUMMA_ALL"};
    if (IsViewOnly()) grdDocRow->NoSortFields.push_back("INS");
}

void TfrmDoc::attachRowTexts() {
    qx::db::DataSet* rows = rowsSource_.dataSet();
    if (!rows || !rows->active()) return;
    TDocRowColumnsInput in;
    if (IdMoves > 0) in.Move = Move;
    in.ShowSumma = ShowSums;
    in.UseLargeEd = true;
    in.HasSummaOutNP = true;
    // The goods' and the batch cards' fields: number formats and the texts
    // of their list entries.
    const auto userFieldTexts = [rows](const std::vector<std::string>& Formats, const std::vector<std::string>& Lists,
                                       const std::vector<std::string>* Texts) {
        for (const std::string& line : Formats) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            if (qx::db::Field* f = rows->findField(Trim(line.substr(0, eq)))) f->setDisplayFormat(line.substr(eq + 1));
        }
        for (const std::string& name : Lists) {
            qx::db::Field* f = rows->findField(Trim(name));
            if (!f) continue;
            const std::string key = UpperCaseRus(Trim(name)) + "_";
            f->setOnGetText([key, Texts](const qx::db::Field& F, bool Shown) {
                // Only what the grid shows: the value itself is edited and read.
                if (!Shown) return F.isNull() ? std::string() : F.asString();
                if (F.isNull()) return std::string();
                const std::string wanted = key + Trim(F.asString()) + "=";
                for (const std::string& t : *Texts)
                    if (UpperCaseRus(t.substr(0, wanted.size())) == wanted) return t.substr(wanted.size());
                return std::string();
            });
        }
    };
    userFieldTexts(labelFieldFormats_, labelListFields_, &labelListTexts_);
    userFieldTexts(batchFieldFormats_, batchListFields_, &batchListTexts_);
    // The sums of the footers and the discount as their columns show them
    // (a leading "," asks for grouped thousands, which the number patterns
    // spell "#,##0").
    auto pattern = [](const std::string& Format) {
        std::string out;
        for (size_t i = 0; i < Format.size(); ++i) {
            if (Format[i] == ',' && (i == 0 || Format[i - 1] == ';' || Format[i - 1] == '-')) out += "#,##";
            else out += Format[i];
        }
        return out;
    };
    for (const TDocRowColumn& spec : DocRowColumns(in)) {
        qx::db::Field* f = rows->findField(spec.Field);
        if (!f || !f->displayFormat().empty()) continue;
        if (!spec.DisplayFormat.empty()) f->setDisplayFormat(pattern(spec.DisplayFormat));
        else if (!spec.FooterFormat.empty()) f->setDisplayFormat(pattern(spec.FooterFormat));
    }
    // Prices with the kind's decimals; the total of both sums.
    const int round1 = Move.CenaRound, round2 = Move.CenaRound2;
    if (qx::db::Field* f = rows->findField("Cena"); f && IdMoves > 0 && round1 >= 3)
        f->setOnGetText([round1](const qx::db::Field& F, bool Shown) {
            if (F.isNull()) return std::string();
            return Shown ? DocPriceText(F.asFloat(), round1) : F.asString();
        });
    if (qx::db::Field* f = rows->findField("Cena_R"); f && IdMoves > 0 && round2 >= 3)
        f->setOnGetText([round2](const qx::db::Field& F, bool Shown) {
            if (F.isNull()) return std::string();
            return Shown ? DocPriceText(F.asFloat(), round2) : F.asString();
        });
    // A viewed row's number is the place it was read in, whatever the order
    // shown.
    if (qx::db::Field* f = rows->findField("nRow"); f && rows != static_cast<qx::db::DataSet*>(Document ? Document->LocalTable() : nullptr))
        f->setOnGetText([this](const qx::db::Field& F, bool Shown) {
            if (F.isNull()) return std::string();
            if (!Shown) return F.asString();
            const std::string key = F.asString() + "=";
            for (const std::string& line : ViewRowNumbers)
                if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
            return std::string();
        });
    if (qx::db::Field* f = rows->findField("Summa_All"))
        f->setOnGetText([rows](const qx::db::Field& F, bool Shown) {
            if (!Shown) return F.isNull() ? std::string() : F.asString();
            auto money = [rows](const char* Name) {
                const qx::db::Field* m = rows->findField(Name);
                return m && !m->isNull() ? Currency::fromRaw(m->asCurrency()) : Currency();
            };
            return DocSummaAllText(money("Summa"), money("Summa_Nac"));
        });
}

void TfrmDoc::lookLabelFields() {
    for (auto* l : {&labelFields_, &labelLookupFields_, &labelCheckBoxFields_, &labelFieldFormats_, &labelListFields_,
                    &labelListTexts_})
        l->clear();
    std::vector<std::string> links;
    try {
        // Only the fields of the goods categories the document may hold
        // (every goods field when the document is not narrowed).
        InitSQLWhereLabelCategories();
        LoadUserFieldsInfo(&labelFields_, nullptr, nullptr, &labelFieldFormats_, &labelCheckBoxFields_, &labelListFields_,
                           &labelListTexts_, &links, "Label",
                           0, SQLWhereFromCommaString(CategoryList, "DefineSprFields.IdTypeSpr", "Cat"), nullptr, nullptr,
                           "Label_", true);
    } catch (const std::exception&) {
        // The rows are shown without the goods' own fields.
        LogSwallowedError("TfrmDoc.LookLabelFields");
    }
    for (const std::string& l : links) labelLookupFields_.push_back(Trim(l.substr(0, l.find('='))));
}

void TfrmDoc::lookBatchFields() {
    if (batchFieldsLoaded_) return;
    batchFieldsLoaded_ = true;
    try {
        LoadUserFieldsInfo(&batchFields_, nullptr, nullptr, &batchFieldFormats_, &batchCheckBoxFields_,
                           &batchListFields_, &batchListTexts_, nullptr, "LabelByBatch", 0, {}, nullptr, nullptr,
                           "LabelByBatch_", true);
    } catch (const std::exception&) {
        // The rows are shown without the batch cards' fields.
        LogSwallowedError("TfrmDoc.LookBatchFields");
    }
}

void TfrmDoc::LoadGridSetting() {
    if (!grdDocRow) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!TqxDBGrid::UseGridSetting() || !shop || !shop->User) {
        MakeColumns();
        return;
    }
    const std::string key = DocRowsLayoutKey(Trim(ReestrCode).empty() ? std::to_string(IdMoves) : ReestrCode, IsViewOnly());
    const int user = shop->User->UserId;
    if (user == GridUserId && key == grdDocRow->GridOwnerName && grdDocRow->ColumnCount() > 0) {
        // The same user and register: the layout stays, the new rows get
        // their display.
        attachRowTexts();
        return;
    }
    // The layout the grid holds goes to its user first.
    saveGridSetting();
    grdDocRow->GridOwnerName = key;
    GridUserId = user;
    MakeColumns();
    try {
        grdDocRow->LoadUserSetting(user);
    } catch (const std::exception&) {
        // The grid keeps the columns just made.
        LogSwallowedError("TfrmDoc.LoadGridSetting");
    }
    if (GridColumn* ins = grdDocRow->columnByField("Ins")) ins->setVisible(false);
    if (!State.IsLargeDoc) grdDocRow->SetGridMode(false);
}

void TfrmDoc::saveGridSetting() {
    if (!grdDocRow || GridUserId <= 0 || grdDocRow->GridOwnerName.empty()) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    try {
        const int profile = shop && shop->User ? shop->User->GetUserProfileId(GridUserId) : 0;
        grdDocRow->SaveUserSetting(GridUserId, profile);
    } catch (const std::exception&) {
        // A layout that cannot be kept is no reason to stop working.
        LogSwallowedError("TfrmDoc: the rows grid's layout");
    }
}

namespace {
// Each column of a table of the catalogue with the local type that holds its
// values, by name in capitals.
std::map<std::string, std::string> catalogueLocalColumns(const char* Relation) {
    std::map<std::string, std::string> columns;
    const TSelectedRows r = SelectRows(
        MainConnectionName,
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = :Relation",
        {{"Relation", qx::db::Value(std::string(Relation))}});
    for (const auto& row : r.Rows) {
        const int type = row[1].isNull() ? 0 : static_cast<int>(row[1].asInt64());
        const int scale = row[2].isNull() ? 0 : static_cast<int>(row[2].asInt64());
        const int length = row[3].isNull() ? 0 : static_cast<int>(row[3].asInt64());
        std::string local = "VARCHAR(" + std::to_string(std::max(length, 1)) + ")";
        if ((type == 7 || type == 8 || type == 16) && scale < 0)
            local = "NUMERIC(18," + std::to_string(std::min(-scale, 4)) + ")";
        else if (type == 7 || type == 8) local = "INTEGER";
        else if (type == 16) local = "BIGINT";
        else if (type == 10 || type == 27) local = "DOUBLE";
        else if (type == 12) local = "DATE";
        else if (type == 13) local = "TIME";
        else if (type == 35) local = "TIMESTAMP";
        else if (type == 261) local = "MEMO";
        columns[UpperCaseRus(Trim(row[0].asString()))] = local;
    }
    return columns;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> TfrmDoc::plainLabelFieldColumns() {
    lookLabelFields();
    // Each of Label's columns with the local type that holds its values.
    std::map<std::string, std::string> columns;
    try {
        columns = catalogueLocalColumns("LABEL");
    } catch (const std::exception&) {
        // The rows are shown without the goods' own fields.
        LogSwallowedError("TfrmDoc.plainLabelFieldColumns");
        return {};
    }
    // The goods' own columns only (a joined table's field or a reference
    // needs its join): names of the catalogue, never a text put in as it is.
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& line : labelFields_) {
        const std::string name = UpperCaseRus(Trim(line.substr(0, line.find('='))));
        if (name.empty() || name.find('.') != std::string::npos || !qx::db::isPlainIdentifier(name) || !columns.count(name))
            continue;
        bool lookup = false;
        for (const std::string& l : labelLookupFields_) lookup = lookup || UpperCaseRus(Trim(l)) == name;
        if (lookup) continue;
        bool twice = false;
        for (const auto& o : out) twice = twice || o.first == name;
        if (!twice) out.emplace_back(name, columns[name]);
    }
    return out;
}

std::string TfrmDoc::viewLabelFieldsSelect() {
    std::string out;
    for (const auto& [name, type] : plainLabelFieldColumns()) out += ", L." + name + " AS Label_" + name;
    return out;
}

void TfrmDoc::addLabelFieldColumns(qx::db::LocalTable& Rows) {
    editLabelColumns_.clear();
    editLabelValues_.clear();
    if (!Document || Document->LocalTableName.empty()) return;
    try {
        bool added = false;
        for (const auto& [name, type] : plainLabelFieldColumns()) {
            editLabelColumns_.push_back(name);
            if (Rows.findField("Label_" + name)) continue;
            Rows.database().execSql("ALTER TABLE \"" + Document->LocalTableName + "\" ADD \"Label_" + name + "\" " + type);
            added = true;
        }
        if (added) {
            Rows.close();
            Rows.open();
        }
    } catch (const std::exception&) {
        // The edited rows are shown without the goods' own fields.
        LogSwallowedError("TfrmDoc.addLabelFieldColumns");
        editLabelColumns_.clear();
    }
}

void TfrmDoc::addBatchFieldColumns(qx::db::LocalTable& Rows) {
    if (!Document || Document->LocalTableName.empty()) return;
    std::vector<std::string> fields, formats, yesNo;
    LoadUserFieldsInfo(&fields, nullptr, nullptr, &formats, &yesNo, nullptr, nullptr, nullptr, "LabelByBatch", 0, {},
                       nullptr, nullptr, "", false);
    if (fields.empty()) return;
    std::map<std::string, std::string> columns = catalogueLocalColumns("LABELBYBATCH");
    bool added = false;
    for (const std::string& line : fields) {
        // Names of the catalogue only, never a text put in as it is.
        const std::string name = UpperCaseRus(Trim(line.substr(0, line.find('='))));
        if (name.empty() || !qx::db::isPlainIdentifier(name) || !columns.count(name)) continue;
        if (Rows.findField("LabelByBatch_" + name)) continue;
        Rows.database().execSql("ALTER TABLE \"" + Document->LocalTableName + "\" ADD \"LabelByBatch_" + name + "\" " +
                                columns[name]);
        added = true;
    }
    if (added) {
        Rows.close();
        Rows.open();
        // The grid made its columns over the fields before: made again,
        // with the new ones and the display of every field.
        if (grdDocRow && grdDocRow->ColumnCount() > 0 && rowsSource_.dataSet() == &Rows) {
            GridUserId = 0;
            LoadGridSetting();
        }
    }
}

void TfrmDoc::fillLabelFieldColumns(qx::db::LocalTable& Rows) {
    // A row being typed in is left alone: it is filled once posted.
    if (editLabelColumns_.empty() || !Document || Document->LocalTableName.empty() || Rows.editing()) return;
    for (const std::string& name : editLabelColumns_)
        if (!Rows.findField("Label_" + name)) return;
    try {
        qx::db::LocalDatabase& local = Rows.database();
        const std::string table = "\"" + Document->LocalTableName + "\"";
        // The goods of rows whose goods columns were never filled: rows read
        // or added since the last time.
        std::string empty, select, set;
        for (size_t i = 0; i < editLabelColumns_.size(); ++i) {
            const std::string& name = editLabelColumns_[i];
            empty += (i ? " AND \"Label_" : "\"Label_") + name + "\" IS NULL";
            select += (i ? ", " : "") + name;
            set += (i ? ", \"Label_" : "\"Label_") + name + "\" = :p" + std::to_string(i);
        }
        std::vector<int> labels;
        {
            const auto cursor =
                local.openCursor("SELECT DISTINCT IdLabel FROM " + table + " WHERE IdLabel IS NOT NULL AND " + empty, {});
            std::vector<qx::db::Value> row;
            while (cursor->fetch(row))
                if (!row.empty() && !row[0].isNull()) labels.push_back(static_cast<int>(row[0].asInt64()));
        }
        bool changed = false;
        for (const int id : labels) {
            auto known = editLabelValues_.find(id);
            if (known == editLabelValues_.end()) {
                const TSelectedRows r =
                    SelectRows(MainConnectionName, "SELECT " + select + " FROM Label WHERE Id = :Id", {{"Id", Variant(id)}});
                std::vector<qx::db::Value> read(editLabelColumns_.size(), qx::db::Value::null());
                if (!r.Rows.empty())
                    for (size_t i = 0; i < read.size() && i < r.Rows[0].size(); ++i) read[i] = r.Rows[0][i];
                known = editLabelValues_.emplace(id, std::move(read)).first;
            }
            const std::vector<qx::db::Value>& v = known->second;
            if (std::all_of(v.begin(), v.end(), [](const qx::db::Value& x) { return x.isNull(); })) continue;
            qx::db::Params values;
            for (size_t i = 0; i < v.size(); ++i) values.set("p" + std::to_string(i), v[i]);
            values.set("IdLabel", id);
            local.execSql("UPDATE " + table + " SET " + set + " WHERE IdLabel = :IdLabel AND " + empty, values);
            changed = true;
        }
        if (changed) Rows.refresh();
    } catch (const std::exception&) {
        // The edited rows are shown without the goods' own values.
        LogSwallowedError("TfrmDoc.fillLabelFieldColumns");
    }
}
