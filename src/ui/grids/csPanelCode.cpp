#include "ui/grids/csPanelCode.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/StrProc.h"
#include "ui/base/InfoMemo.h"

using namespace qx::ui;

bool GlobalUpperSearch = false;
bool ShowClosedAttrRecords = true;

namespace {

std::string upperLatin(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

} // namespace

TcsPanelCode::TcsPanelCode(Component* owner) : TcsCustomPanel(owner) {
    setHeight(24);
    setBevelOuter(Bevel::None);
    codeEdit_ = add<TcsTextEdit>("CodeEdit");
    codeEdit_->setBounds(0, 1, 80, 22);
    codeEdit_->setMaxLength(10);
    codeEdit_->OnExit = [this](Component*) { codeExit(); };
    codeEdit_->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { codeKeyDown(key, shift); };
    nameEdit_ = add<TcsButtonEdit>("NameEdit");
    nameEdit_->setBounds(80, 1, std::max(0, width() - 80 - 23), 22);
    nameEdit_->setReadOnly(true);
    nameEdit_->setTabStop(false);
    nameEdit_->setButtonCaptions({"×"});
    nameEdit_->OnButtonClick = [this](Component*, int) { ClearClick(); };
    listButton_ = add<Button>("ListButton");
    listButton_->setBounds(std::max(0, width() - 23), 1, 22, 22);
    listButton_->setCaption("…");
    DoUpperSearch = GlobalUpperSearch;
    nameEdit_->setText(NoValue);
}

TcsPanelCode::~TcsPanelCode() {
    for (auto* q : {listQuery_.get(), codeQuery_.get(), recordQuery_.get()})
        if (q && q->active()) q->csClose();
}

// ------------------------------------------------------------------ properties

void TcsPanelCode::SetCodeLength(int Value) {
    if (Value == codeLength_ || Value <= 0) return;
    codeLength_ = Value;
    std::string t = codeEdit_->text();
    if (Utf8Length(t) > Value) codeEdit_->setText(SubStr(t, 1, Value));
    codeEdit_->setMaxLength(Value);
}

std::string TcsPanelCode::CodeText() const { return codeEdit_->text(); }

void TcsPanelCode::SetCodeText(std::string Value) {
    if (codeLength_ > 0 && Utf8Length(Value) > codeLength_) Value = SubStr(Value, 1, codeLength_);
    if (Value == codeEdit_->text()) return;
    codeEdit_->setText(Value);
    UserSetCode();
}

std::string TcsPanelCode::EditCodeText() const { return codeEdit_->text(); }
void TcsPanelCode::SetEditCodeText(const std::string& Value) {
    if (codeEdit_->text() != Value) codeEdit_->setText(Value);
}
std::string TcsPanelCode::EditNameText() const { return nameEdit_->text(); }
void TcsPanelCode::SetEditNameText(const std::string& Value) {
    if (nameEdit_->text() != Value) nameEdit_->setText(Value);
}

void TcsPanelCode::SetFieldCode(std::string_view Value) { fieldCode_ = UpperCaseRus(Value); }
void TcsPanelCode::SetFieldName(std::string_view Value) { fieldName_ = upperLatin(Value); }

void TcsPanelCode::SetFilterText(const std::string& Value) {
    if (InSetup) {
        filterText_ = Value;
        return;
    }
    if (Value == filterText_) return;
    filterText_ = Value;
    if (TypeDataset == TcsTypeDataset::csQuery) InitQuery(DefaultOrder, "");
    if (recordQuery_ && recordQuery_->active()) RefreshRecord();
}

void TcsPanelCode::SetFilterTextOneRecord(const std::string& Value) {
    if (Value == filterTextOneRecord_) return;
    filterTextOneRecord_ = Value;
    if (recordQuery_ && recordQuery_->active()) {
        recordQuery_->close();
        InitLookupQueries(false);
        recordQuery_->ParamByName("Id")->set(idValue_);
        recordQuery_->open();
        InitLookupQueries(true);
    }
}

// ------------------------------------------------------------------ statements

void TcsPanelCode::InitQuery(const std::string& SortField, const std::string& SearchText) {
    if (DatabaseName.empty() || TableName.empty() || fieldName_.empty()) return;
    try {
        TqxSqlConnection& conn = ConnectionByName(DatabaseName);
        const std::string table = CheckedTableName(conn, TableName);
        std::string sort = UserDefaultOrder.empty() ? SortField : UserDefaultOrder;
        if (sort.empty()) sort = DefaultOrder;
        std::string search = UpperCaseRus(SearchText);
        std::string f = UpperCaseRus(!sort.empty() ? sort : !DefaultOrder.empty() ? DefaultOrder : fieldName_);
        // The catalogue says whether the order field is text and how long it is.
        const std::vector<TCatalogueField> fields = CatalogueFields(conn, TableName);
        auto fieldOf = [&](const std::string& name) -> const TCatalogueField* {
            for (const TCatalogueField& c : fields)
                if (UpperCaseRus(c.Name) == UpperCaseRus(name)) return &c;
            return nullptr;
        };
        const TCatalogueField* of = fieldOf(f);
        if (!of) throw std::invalid_argument("no field " + f + " in " + TableName);
        if (of->CharLength == 0) {
            f = UpperCaseRus(fieldName_);
            of = fieldOf(f);
            if (!of) throw std::invalid_argument("no field " + f + " in " + TableName);
        }
        const int n = of->CharLength;
        if (n > 0 && Utf8Length(search) >= n) search = SubStr(search, 1, n - 1) + GlobalLikeSymbol;
        f = CheckedFieldName(conn, TableName, f);

        std::string cond;
        if (!Trim(filterText_).empty()) cond = "(" + filterText_ + ")";
        const bool searching = !search.empty() && !f.empty();
        if (searching) {
            if (!cond.empty()) cond += " AND ";
            cond += GlobalUpperSearch ? " Upper(" + f + ") LIKE CAST(:SearchText AS VARCHAR(250))"
                                      : f + " LIKE CAST(:SearchText AS VARCHAR(250))";
        }
        if (!ShowClosedAttrRecords && className() == "TShopSprAttrPanelCode") {
            if (!cond.empty()) cond += " AND ";
            cond += " (STATUS >=0) ";
        }
        std::string sql = "SELECT * FROM " + table;
        if (!cond.empty()) sql += "\nWHERE (" + cond + ")";
        if (!f.empty()) sql += "\nORDER BY " + f;
        const std::string pattern = ReplaceSubStr("*", search, GlobalLikeSymbol);
        if (listQuery_ && listQuery_->DatabaseName() == DatabaseName && listQuery_->SqlText() == sql) {
            if (searching) listQuery_->ParamByName("SearchText")->set(pattern);
            return;
        }
        if (!listQuery_) listQuery_ = std::make_unique<TcsQuery>();
        listQuery_->close();
        listQuery_->SetSqlText(sql);
        listQuery_->SetDatabaseName(DatabaseName);
        if (searching) listQuery_->ParamByName("SearchText")->set(pattern);
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "InitQuery", e.what(), false);
    }
}

void TcsPanelCode::setLookupSql(std::unique_ptr<TcsQuery>& q, const std::string& sql, bool forCode) {
    if (!q) {
        q = std::make_unique<TcsQuery>();
        q->SetDatabaseName(DatabaseName);
    }
    if (q->SqlText() == sql) return;
    qx::db::Value saved;
    const char* param = forCode ? "Code" : "Id";
    if (qx::db::Param* p = q->ParamByName(param)) saved = p->value;
    else if (!forCode) saved = -1;
    const bool wasOpen = q->active();
    q->close();
    q->SetSqlText(sql);
    if (qx::db::Param* p = q->ParamByName(param)) p->set(saved);
    if (wasOpen) q->open();
}

void TcsPanelCode::InitLookupQueries(bool ForCode) {
    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    std::string sql;
    if (ForCode) {
        sql = !codeSql_.empty() ? codeSql_
                                : "SELECT * FROM " + CheckedTableName(conn, TableName) + " WHERE " +
                                      CheckedFieldName(conn, TableName, fieldCode_) + " = :Code";
        if (!filterText_.empty()) sql += " AND (" + filterText_ + ")";
    } else {
        sql = !idSql_.empty() ? idSql_
                              : "SELECT * FROM " + CheckedTableName(conn, TableName) + " WHERE " +
                                    CheckedFieldName(conn, TableName, FieldId()) + " = :Id";
        if (!Trim(filterText_).empty()) sql += " AND (" + filterText_ + ")";
    }
    if (!filterTextOneRecord_.empty()) sql += " AND (" + filterTextOneRecord_ + ")";
    setLookupSql(ForCode ? codeQuery_ : recordQuery_, sql, ForCode);
}

// ------------------------------------------------------------------ typed code and positioning

void TcsPanelCode::UserSetCode() {
    if (BeforeUserSetCode) BeforeUserSetCode(this);
    AfterSetCodeQuery();
}

void TcsPanelCode::AfterSetCodeQuery() {
    try {
        if (!recordQuery_) InitLookupQueries(false);
        const std::string code = codeEdit_->text();
        bool same = false;
        if (recordQuery_->active() && !recordQuery_->isEmpty()) {
            if (qx::db::Field* f = recordQuery_->findField(fieldCode_)) same = f->asString() == code;
        }
        if (!same) {
            InitLookupQueries(true);
            if (!code.empty()) {
                codeQuery_->close();
                codeQuery_->ParamByName("Code")->set(code);
                codeQuery_->open();
                if (codeQuery_->isEmpty()) {
                    SetIdValue(0);
                    nameEdit_->setText(NoValue);
                } else {
                    SetIdValue(int(codeQuery_->fieldByName(FieldId()).asInteger()));
                    nameEdit_->setEnabled(true);
                }
            } else {
                SetIdValue(0);
                nameEdit_->setText(NoValue);
            }
        }
        bool blank = true;
        for (unsigned char c : code) blank = blank && c < 33;
        if (blank) nameEdit_->setText(NoValue);
    } catch (const std::exception& e) {
        nameEdit_->setText(NoValue);
        LogErrorToFile(className(), "AfterSetCodeQuery", e.what(), false);
    }
}

void TcsPanelCode::SetIdValue(int Id) {
    try {
        if (Id == idValue_ && recordQuery_) {
            ShowRecord();
            return;
        }
        bool onIt = false;
        if (recordQuery_ && recordQuery_->active() && !recordQuery_->isEmpty())
            onIt = recordQuery_->fieldByName(FieldId()).asInteger() == Id;
        if (!onIt) {
            InitLookupQueries(false);
            recordQuery_->close();
            recordQuery_->ParamByName("Id")->set(Id);
            recordQuery_->open();
        }
        const bool changed = Id != idValue_;
        ShowRecord();
        if (changed && AfterUserSetCode) AfterUserSetCode(this);
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "SetIdValue", e.what(), false);
    }
}

void TcsPanelCode::ShowRecord() {
    if (!recordQuery_ || !recordQuery_->active() || recordQuery_->isEmpty()) {
        idValue_ = 0;
        if (isSimpleCode) {
            lastCode_ = codeEdit_->text();
            lastName_ = nameEdit_->text();
            nameEdit_->setEnabled(true);
        } else {
            codeEdit_->setText("");
            lastCode_.clear();
            lastName_.clear();
            nameEdit_->setText(NoValue);
        }
        return;
    }
    nameEdit_->setEnabled(true);
    idValue_ = int(recordQuery_->fieldByName(FieldId()).asInteger());
    lastCode_ = recordQuery_->fieldByName(fieldCode_).asString();
    codeEdit_->setText(lastCode_);
    lastName_ = fieldName_.empty() ? std::string() : recordQuery_->fieldByName(fieldName_).asString();
    nameEdit_->setText(lastName_);
}

void TcsPanelCode::RefreshRecord() {
    if (!recordQuery_ || !recordQuery_->active()) return;
    recordQuery_->close();
    InitLookupQueries(false);
    recordQuery_->ParamByName("Id")->set(idValue_);
    recordQuery_->open();
    InitLookupQueries(true);
    ShowRecord();
}

TcsQuery* TcsPanelCode::GetSelectedRecord() {
    if (!recordQuery_) InitLookupQueries(false);
    if (recordQuery_->active() && !recordQuery_->isEmpty() &&
        recordQuery_->fieldByName(FieldId()).asInteger() == idValue_)
        return recordQuery_.get();
    recordQuery_->close();
    recordQuery_->ParamByName("Id")->set(idValue_);
    recordQuery_->open();
    return recordQuery_.get();
}

void TcsPanelCode::ClearClick() {
    if (isSimpleCode) {
        codeEdit_->setText("");
        nameEdit_->setText("");
        lastCode_.clear();
        lastName_.clear();
    }
    SetIdValue(0);
}

void TcsPanelCode::codeExit() {
    if (codeEdit_->text() != lastCode_) UserSetCode();
}

void TcsPanelCode::codeKeyDown(KeyCode& key, ShiftState shift) {
    const ShiftState m = shift::keys(shift);
    if (key == vk::F2 && m == shift::None) {
        listButton_->click();
        key = 0;
    } else if (key == vk::Return && m == shift::None) {
        if (BeforeUserSetCode) BeforeUserSetCode(codeEdit_);
        if (AfterUserSetCode) AfterUserSetCode(codeEdit_);
    } else if (key == 'Q' && m == (shift::Ctrl | shift::Shift)) {
        std::vector<std::string> lines = DiagnosticLines();
        ShowInfoMemoLines(lines, name());
        key = 0;
    }
}

std::vector<std::string> TcsPanelCode::DiagnosticLines() const {
    const std::string sep = "\t" + std::string(43, '*') + "\t";
    std::vector<std::string> lines{sep,
                                   "Id= " + std::to_string(idValue_),
                                   "Code= " + codeEdit_->text(),
                                   sep,
                                   "TableName= " + UpperCaseRus(TableName),
                                   "FieldId= " + UpperCaseRus(FieldId()),
                                   "FieldCode= " + UpperCaseRus(fieldCode_),
                                   "FieldName= " + UpperCaseRus(fieldName_),
                                   "FilterText= " + UpperCaseRus(filterText_)};
    for (const TcsQuery* q : {recordQuery_.get(), codeQuery_.get()}) {
        if (!q) continue;
        lines.push_back(sep);
        for (const std::string& l : SplitText(q->SqlText(), '\n')) lines.push_back(l);
    }
    if (listQuery_) {
        lines.push_back(sep);
        lines.push_back("\tQUERY");
        for (const std::string& l : SplitText(listQuery_->SqlText(), '\n')) lines.push_back(l);
    }
    return lines;
}
