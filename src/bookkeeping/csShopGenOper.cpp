#include "bookkeeping/csShopGenOper.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CheckedProcedureName.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/Module.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "platform/os/TextCase.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "reports/csParserFormula.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSettingsPart.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

constexpr const char* kSection = "ГЕНЕРАЦИЯ_ПРОВОДОК";

bool startsWith(std::string_view Text, std::string_view Start) {
    return Text.size() >= Start.size() && Text.compare(0, Start.size(), Start) == 0;
}

bool identChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Replaces the whole word Word (Latin case ignored) by NewText; with
// SkipLiterals the texts in single quotes are left as they are.
std::string replaceName(const std::string& Text, std::string_view Word, std::string_view NewText, bool SkipLiterals) {
    std::string out;
    bool literal = false;
    for (size_t i = 0; i < Text.size();) {
        const char c = Text[i];
        if (SkipLiterals && c == '\'') {
            literal = !literal;
            out += c;
            ++i;
            continue;
        }
        if (!literal && (i == 0 || !identChar(Text[i - 1])) && i + Word.size() <= Text.size() &&
            qx::os::sameTextLatin(std::string_view(Text).substr(i, Word.size()), Word) &&
            (i + Word.size() == Text.size() || !identChar(Text[i + Word.size()]))) {
            out += NewText;
            i += Word.size();
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// A value as the text a template or a result shows.
std::string valueText(const Variant& Value) {
    if (Value.isEmpty()) return {};
    if (Value.isDate()) return FormatDateTime("dd.mm.yyyy", Value.get<VariantDate>().value);
    return Value.asString();
}

// The formula as the protocol quotes it: its lines joined by blanks.
std::string formulaText(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& l : Lines) text += (text.empty() ? "" : " ") + l;
    return Trim(text);
}

// Comma- or semicolon-separated items, trimmed and upper-cased, empty ones
// left out.
std::vector<std::string> settingItems(const std::string& A, const std::string& B) {
    std::vector<std::string> items;
    std::string all = A + "," + B;
    std::replace(all.begin(), all.end(), ';', ',');
    size_t from = 0;
    while (from <= all.size()) {
        size_t to = all.find(',', from);
        if (to == std::string::npos) to = all.size();
        const std::string item = UpperCaseRus(Trim(all.substr(from, to - from)));
        if (!item.empty()) items.push_back(item);
        from = to + 1;
    }
    return items;
}

// The description of NAME among "NAME=description" lines.
std::string description(const std::vector<std::string>& Lines, const std::string& Name) {
    for (const std::string& l : Lines) {
        const size_t eq = l.find('=');
        if (eq != std::string::npos && UpperCaseRus(l.substr(0, eq)) == Name) return l.substr(eq + 1);
    }
    return {};
}

// The value of a data row's column (or the row set's variable): the name,
// else the name with the suffix.
Variant rowValue(const qx::db::DataSet* DataSet, const TGenOperRow* Row, const std::string& Prefix,
                 const std::string& Column, const std::string& Suffix) {
    if (DataSet) {
        const qx::db::Field* f = DataSet->findField(Column + Suffix);
        if (!f) f = DataSet->findField(Column);
        return f && !f->isNull() ? f->value() : Variant();
    }
    if (Row) {
        const std::string name = Prefix + UpperCaseRus(Column);
        Variant v = Row->Get(name);
        if (v.isEmpty()) v = Row->Get(name + UpperCaseRus(Suffix));
        return v;
    }
    return {};
}

// The fixed names of the header that the documents list gives.
struct FixedName {
    const char* name;
    const char* column;
};
constexpr FixedName kFixedNames[] = {
    {"MAIN.IDTYPE1.CODE", "CodeType1"},      {"MAIN.IDTYPE2.CODE", "CodeType2"},
    {"MAIN.IDTYPE1.IDBUHBOOK", "IdDtBuhBook"}, {"MAIN.IDTYPE2.IDBUHBOOK", "IdKtBuhBook"},
    {"MAIN.IDTYPE1.NAME", "NameType1_"},     {"MAIN.IDTYPE2.NAME", "NameType2_"},
    {"MAIN.IDSPR1.CODE", "CodeSpr1"},        {"MAIN.IDSPR1.NAME", "NameSpr1_"},
    {"MAIN.IDSPR2.CODE", "CodeSpr2"},        {"MAIN.IDSPR2.NAME", "NameSpr2_"},
    {"MAIN.IDMOVES.NAME", "Moves_Name"},
};

// The records a data row refers to, with the slot of their kept query.
struct Reference {
    const char* name;
    const char* column;
    int slot;
    const char* sql;
};
constexpr Reference kReferences[] = {
    {"IDSPR1", "IdSpr1", 1, "select * from commonspr where id = :id"},
    {"IDSPR2", "IdSpr2", 2, "select * from commonspr where id = :id"},
    {"IDTYPE1", "IdType1", 3, "select * from type_oper where id = :id"},
    {"IDTYPE2", "IdType2", 4, "select * from type_oper where id = :id"},
    {"IDMOVES", "IdMoves", 5, "select * from moves where id = :id"},
    {"IDCURRENCY", "IdCurrency", 6, "SELECT * FROM CurrencyList WHERE Id = :Id"},
};
constexpr int kSlotMain = 7, kSlotLabel = 8, kSlotZatrat = 9, kSlotBuhState = 30;

// A formula's query with its ":NAME" parameters (dotted names too, such as
// ":MAIN.ID") renamed to plain ones; the formula variable of each.
struct FormulaQuery {
    std::string sql;
    std::vector<std::pair<std::string, std::string>> params;  // plain name, variable
};

FormulaQuery formulaQuery(const std::string& Text) {
    FormulaQuery q;
    char quote = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (quote) {
            if (c == quote) quote = 0;
            q.sql += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            q.sql += c;
            continue;
        }
        const bool starts = i + 1 < Text.size() && (std::isalpha(static_cast<unsigned char>(Text[i + 1])) || Text[i + 1] == '_');
        if (c == ':' && starts && (i == 0 || Text[i - 1] != ':')) {
            size_t j = i + 1;
            while (j < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[j])) || Text[j] == '_' ||
                                       Text[j] == '$' || Text[j] == '.'))
                ++j;
            std::string name = Text.substr(i + 1, j - i - 1);
            while (!name.empty() && name.back() == '.') {
                name.pop_back();
                --j;
            }
            const std::string plain = "GOP" + std::to_string(q.params.size() + 1);
            q.params.emplace_back(plain, UpperCaseRus(name));
            q.sql += ":" + plain;
            i = j - 1;
            continue;
        }
        q.sql += c;
    }
    return q;
}

} // namespace

TcsShopGenOper::TcsShopGenOper(TShop& Shop) : shop_(Shop) { shop_.ShopGenOper = this; }

TcsShopGenOper::~TcsShopGenOper() {
    if (shop_.ShopGenOper == this) shop_.ShopGenOper = nullptr;
}

// ---------------------------------------------------------------------------
// Settings

const std::vector<TShopSettingDefOf<TcsShopGenOper>>& GenOperSettingTable() {
    using K = TShopSettingKind;
    using G = TcsShopGenOper;
    using W = TShopSettingWhen;
    static const std::vector<TShopSettingDefOf<G>> table = {
        {kSection, "AutoGenOperByDoc", K::Bool, "0", "Авто - генерация проводок по документам при их изменении", {},
         static_cast<bool G::*>(&G::AutoGenOperByDoc)},
        {kSection, "AutoGenOperByCloseDoc", K::Bool, "0", "Авто - генерация проводок по документам при их закрытии", {},
         static_cast<bool G::*>(&G::AutoGenOperByCloseDoc)},
        {kSection, "MinStatusForGenOper", K::Choice, "1", "Минимальный статус документов для генерации проводок",
         "Черновик;Чистовик;Закрыт", static_cast<int G::*>(&G::MinStatusForGenOper)},
        {kSection, "UseBuhState", K::Bool, "0", "Использовать флаг актуальности проводок по документу", {},
         static_cast<bool G::*>(&G::UseBuhState)},
        {kSection, "ManualOperInManyBook", K::Bool, "0", "Разрешен ручной ввод проводок по документу в несколько книг",
         {}, static_cast<bool G::*>(&G::ManualOperInManyBook)},
        {kSection, "WriteDocActionInGenOper", K::Bool, "0", "Записывать генерацию проводок в историю изменения документа",
         {}, static_cast<bool G::*>(&G::WriteDocActionInGenOper)},
        {kSection, "WriteDocActionInAutoGO", K::Bool, "0",
         "Записывать авто-генерацию проводок в историю изменения документа", {},
         static_cast<bool G::*>(&G::WriteDocActionInAutoGO)},
        {kSection, "DoGenOperByInvoice", K::Bool, "0", "Генерировать проводки по заказам", {},
         static_cast<bool G::*>(&G::DoGenOperByInvoice)},
        {kSection, "GROUP_BY_DOC_ROW", K::String, "NDS", "Группировка строк документов", {},
         static_cast<std::string G::*>(&G::GROUP_BY_DOC_ROW)},
        {kSection, "SUM_DOC_ROW", K::String, "SUMMA", "Поля для суммирования строк документа", {},
         static_cast<std::string G::*>(&G::SUM_DOC_ROW)},
        {kSection, "GROUP_BY_OPL_DOC", K::String, "", "Группировка документов оплаты", {},
         static_cast<std::string G::*>(&G::GROUP_BY_OPL_DOC)},
        {kSection, "SUM_DOC_OPL_DOC", K::String, "SUMMA", "Поля для суммирования документов оплаты", {},
         static_cast<std::string G::*>(&G::SUM_DOC_OPL_DOC)},
        {kSection, "DO_ALL_GENOPER", K::Bool, "0", "Генерировать проводки по ненастроенным корреспонденциям", {},
         static_cast<bool G::*>(&G::DO_ALL_GENOPER)},
        {kSection, "DoAllGenOperByInvoice", K::Bool, "0",
         "Генерировать проводки по заказам при генерации проводок по ненастроенным корреспонденциям", {},
         static_cast<bool G::*>(&G::DoAllGenOperByInvoice)},
        {kSection, "IsCalcBookByIdSubject", K::Bool, "0", "Брать книгу проводок из справочника субъектов хозяйствования",
         {}, static_cast<bool G::*>(&G::IsCalcBookByIdSubject)},
        {kSection, "LookIdentityOper", K::Bool, "0", "Проверять идентичность проводок после генерации", {},
         static_cast<bool G::*>(&G::LookIdentityOper)},
        // Its default is the value just read for LookIdentityOper.
        {kSection, "CheckSchetsInOper", K::Bool, "0", "Проверять идентичность оборотов по закрытым счетам", {},
         static_cast<bool G::*>(&G::CheckSchetsInOper), {}, W::Separately},
        {kSection, "CountDayForQuery", K::Integer, "31", "Количество дней периода для открытия вспомогательных запросов",
         {}, static_cast<int G::*>(&G::CountDayForQuery), {}, W::Separately},
    };
    return table;
}

void RegisterGenOperSettings() {
    // The generator is made as the business object loads its settings and
    // reads its part then (again at every later load).
    RegisterShopSettingsPart({.Name = "entry generation", .Turn = kSection, .Read = [](TShop& Shop) {
                                  Shop.Service<TcsShopGenOper>();
                              }});
}

void TcsShopGenOper::readSettings() {
    const auto& table = GenOperSettingTable();
    ReadShopSettings<TcsShopGenOper>(shop_, *this, table);
    // A database that had the comparison on compares the closed accounts'
    // turnovers too, until someone says otherwise.
    const std::string compare = LookIdentityOper ? "1" : "0";
    PutShopSetting<TcsShopGenOper>(*this, table[16].Held, ReadShopSetting(shop_, ShopSettingSpec(table[16]), {}, {}, &compare));
    PutShopSetting<TcsShopGenOper>(*this, table[17].Held, ReadShopSetting(shop_, ShopSettingSpec(table[17])));
    int name = 0, schet = 0, code = 0;
    shop_.GetFieldLength("BuhOper", "Name", name);
    shop_.GetFieldLength("BuhPlanSchet", "Schet", schet);
    shop_.GetFieldLength("CommonSpr", "Code", code);
    BuhOperNameLength = name;
    SchetLength = schet;
    CommonSprCodeLength = code;
    if (schets_.empty()) {
        std::map<int, std::string> schets;
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("select id, schet from buhplanschet");
        q.open();
        for (; !q.eof(); q.next()) schets[qx::db::intOf(q, "id")] = qx::db::textOf(q, "schet");
        schets_ = std::move(schets);
    }
}

bool TcsShopGenOper::ReadSettings(TcsCommonSetting& /*Settings*/) {
    const TGenOperSettings before = *this;
    try {
        if (!shop_.csCommonSetting) throw std::runtime_error("нет хранилища настроек");
        readSettings();
        return true;
    } catch (...) {
        static_cast<TGenOperSettings&>(*this) = before;
        ReportError("TcsShopGenOper", "ReadCommonSetting", "Чтение параметров генерации проводок", true);
        return false;
    }
}

bool TcsShopGenOper::Prepare() {
    if (!prepared_) {
        if (shop_.csCommonSetting && !ReadSettings(*shop_.csCommonSetting)) return false;
        if (Trim(SUM_DOC_ROW).empty() || Trim(SUM_DOC_OPL_DOC).empty()) {
            ShowWarning(std::string("Настройте параметры подсистемы \r(Раздел \"") + kSection + "\")");
            return false;
        }
        prepared_ = true;
    }
    // The group and sum fields go into the sources' statements by name: a
    // name that is no column stops the run before anything is read.
    std::string error;
    if (!CheckSourceFields(error)) {
        ShowWarning(error);
        return false;
    }
    return true;
}

void TcsShopGenOper::BuildVariableList() {
    if (shop_.csCommonSetting) ReadSettings(*shop_.csCommonSetting);
    FormulaVariables.clear();
    std::vector<std::string> header, rows;
    shop_.FillFormulaVariables(header, "MAIN");
    shop_.FillFormulaVariables(rows, "DOC");
    for (const std::string& l : header) {
        const size_t eq = l.find('=');
        if (eq == std::string::npos) continue;
        FormulaVariables.push_back(l.substr(0, eq) + ";Заголовок документа;" + l.substr(eq + 1));
    }
    for (const std::string& item : settingItems(GROUP_BY_OPL_DOC, SUM_DOC_OPL_DOC)) {
        const std::string d = description(header, "MAIN." + item);
        FormulaVariables.push_back("MAINWITHOPL." + item + ";Заголовок текущего документа с учетом оплаты;" + d);
        FormulaVariables.push_back("MAINOPL1." + item + ";Заголовок документа привязанного к текущей оплате поставщика;" + d);
        FormulaVariables.push_back("MAINOPL2." + item + ";Заголовок документа привязанного к текущей оплате покупателя;" + d);
    }
    for (const std::string& item : settingItems(GROUP_BY_DOC_ROW, SUM_DOC_ROW)) {
        const std::string d = description(rows, "DOC." + item);
        FormulaVariables.push_back("DOC." + item + ";Строка текущего документа;" + d);
        FormulaVariables.push_back("DOCWITHOPL." + item + ";Строка текущего документа с учетом оплаты;" + d);
        FormulaVariables.push_back("DOCOPL1." + item + ";Строка документа, привязанного к текущей оплате поставщика;" + d);
        FormulaVariables.push_back("DOCOPL2." + item + ";Строка документа, привязанного к текущей оплате покупателя;" + d);
    }
}

void TcsShopGenOper::ShowSetOperForm() {
    if (!SetOperWindow) {
        ShowInfo("Модуль <Бухгалтерия: настройка типовых операций> в системе не подключен");
        return;
    }
    if (FormulaVariables.empty()) BuildVariableList();
    SetOperWindow(*this);
}

bool TcsShopGenOper::ManualEntriesOffered() {
    if (!manualOffered_) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT Count(*) as Cnt FROM Codop WHERE LetManualOperByDoc = 1");
        q.open();
        manualOffered_ = !q.isEmpty() && qx::db::intOf(q, "Cnt") > 0;
    }
    return *manualOffered_;
}

void TcsShopGenOper::ShowPeriodForm(int IdFirm) {
    if (!PeriodWindow) {
        ShowInfo("Модуль <Бухгалтерия: генерация проводок> в системе не подключен");
        return;
    }
    PeriodWindow(*this, IdFirm);
}

bool TcsShopGenOper::GetSchetById(int IdSchet, std::string& Schet) const {
    const auto it = schets_.find(IdSchet);
    Schet = it == schets_.end() ? std::string() : it->second;
    return it != schets_.end();
}

// ---------------------------------------------------------------------------
// Protocol

std::string TcsShopGenOper::MakeProtocolFileName(const std::string& LogDir, TDateTime Now) {
    return UnusedFileName(LogDir + "GO_" + FileStamp(Now) + ".prt");
}

std::string TcsShopGenOper::ListFileName() const {
    // Only the file's own name changes case: the folders of a Linux path
    // are names of their own.
    const std::filesystem::path path(ProtocolFileName);
    std::string name = UpperCaseRus(path.filename().string());
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".PRT") == 0) name.replace(name.size() - 4, 4, ".LST");
    return (path.parent_path() / name).string();
}

std::string TcsShopGenOper::CaptionLine(const qx::db::DataSet& H) {
    using namespace qx::db;
    return "Док-т № " + textOf(H, "NDoc") + " от " + FormatDateTime("dd.mm.yyyy", dateOf(H, "DateDoc")) +
           " на сумму " + moneyOf(H, "Summa").toFixed(2) + " (" + textOf(H, "NameType2") + " " +
           textOf(H, "NameSpr2") + " => " + textOf(H, "NameType1") + " " + textOf(H, "NameSpr1") +
           "), IdDoc = " + std::to_string(intOf(H, "Id")) + "  : ";
}

std::string TcsShopGenOper::ListLine(int Position, TDateTime Now, const std::string& Caption) {
    return std::to_string(Position) + " " + FormatDateTime("dd.mm.yyyy hh:nn:ss", Now) + " " + Caption;
}

std::vector<std::string> TcsShopGenOper::RunEndLines(int Processed, int Changed) {
    std::vector<std::string> lines{std::string(80, '*'), "Обработано документов: " + std::to_string(Processed)};
    if (Changed >= 0) lines.push_back("из них изменялись проводки: " + std::to_string(Changed));
    return lines;
}

std::vector<std::string> TcsShopGenOper::RunResultLines(const TRunTotals& T) {
    std::vector<std::string> lines;
    if (T.Written > 0 || T.Processed == 0) {
        lines.push_back("Сформировано проводок: " + std::to_string(T.Written));
        return lines;
    }
    lines.push_back("Проводки не сформированы.");
    if (T.WithoutOper > 0) {
        std::string pairs;
        for (const std::string& p : T.PairsWithoutOper) pairs += (pairs.empty() ? "" : "; ") + p;
        lines.push_back("Нет типовой операции для объектов учета документа (документов: " +
                        std::to_string(T.WithoutOper) + "): " + pairs +
                        ". Типовые операции задаются по кодам объектов учета в \"Бухгалтерия\" > \"Настройка "
                        "типовых операций\".");
    }
    if (T.WithoutEntries > 0)
        lines.push_back("Типовая операция документа не дала ни одной проводки (документов: " +
                        std::to_string(T.WithoutEntries) +
                        "): у нее нет строк или их суммы равны нулю (\"Бухгалтерия\" > \"Настройка типовых "
                        "операций\", строки операции).");
    if (T.ChartEmpty)
        lines.push_back("В плане счетов нет ни одного счета: счета вводятся в \"Бухгалтерия\" > \"Настройка плана "
                        "счетов\".");
    return lines;
}

void TcsShopGenOper::WriteProtocol(const std::string& Line) const { AppendToLog(ProtocolFileName, Line); }

void TcsShopGenOper::WriteDocProtocol(const std::string& Message) const { WriteProtocol(caption_ + "\r" + Message); }

void TcsShopGenOper::WriteListLine(int Position, TDateTime Now) const {
    if (!ProtocolFileName.empty()) AppendToLog(ListFileName(), ListLine(Position, Now, caption_));
}

void TcsShopGenOper::DeleteListFile() const {
    if (ProtocolFileName.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(ListFileName(), ignored);
}

// ---------------------------------------------------------------------------
// Formulas

std::string TcsShopGenOper::DocumentListSql(const std::string& Condition) const {
    std::string sql =
        "SELECT " + (listColumns_.empty() ? std::string("Main.*") : listColumns_) +
        ", c1.Id_Type as IdTypeSpr1, c2.Id_Type as IdTypeSpr2, \n"
        "c1.Code as CodeSpr1, c2.Code as CodeSpr2, \n"
        "c1.Name as NameSpr1_, c2.Name as NameSpr2_";
    if (IsCalcBookByIdSubject)
        sql += ", \n(select IdBuhBook from CommonSpr where id = Main.IdSubject) as  IdBuhBookFromSubject";
    sql += " \nFROM (Main \n"
           "LEFT OUTER JOIN CommonSpr c1 ON Main.IdSpr1 = c1.Id) \n"
           "LEFT OUTER JOIN CommonSpr c2 ON Main.IdSpr2 = c2.Id \n"
           "WHERE " +
           Condition;
    if (MinStatusForGenOper > 0) sql += " AND Main.Status+0 >= " + std::to_string(MinStatusForGenOper);
    return sql + "\nORDER BY Main.DateDoc, Main.Id";
}

void TcsShopGenOper::SetDocumentList(TcsViewQuery& List, const std::string& Condition) {
    List.SetSQL(DocumentListSql(Condition));
    // The objects of accounting and the kinds of movement are few: read once
    // in the list's transaction, their columns are looked up for each
    // document instead of joined to every row of the list.
    struct TLookup {
        std::map<int64_t, std::vector<qx::db::Value>> Rows;
        std::vector<qx::db::FieldDef> Defs;
    };
    auto read = [&](const char* Sql) {
        TLookup l;
        TcsViewQuery q;
        q.SetSQLConnection(List.SQLConnection());
        q.JoinTransactionLevel = List.JoinTransactionLevel;
        q.SetSQL(Sql);
        q.open();
        for (int i = 1; i < q.fieldCount(); ++i) l.Defs.push_back(q.field(i).def());
        for (; !q.eof(); q.next()) {
            std::vector<qx::db::Value>& row = l.Rows[q.field(0).asLargeInt()];
            for (int i = 1; i < q.fieldCount(); ++i) row.push_back(q.field(i).value());
        }
        return std::make_shared<const TLookup>(std::move(l));
    };
    const auto types = read("SELECT Id, Code, Name, IdBuhBook FROM Type_oper");
    const auto moves = read("SELECT Id, Name FROM Moves");
    // Named as the joins' columns came from the engine: the code, name and
    // book of each side's object, the name of the movement.
    static const struct {
        const char* name;
        const char* key;
        bool move;
        size_t column;
    } kLooked[] = {{"CODETYPE1", "IdType1", false, 0},   {"CODETYPE2", "IdType2", false, 0},
                   {"NAMETYPE1_", "IdType1", false, 1},  {"NAMETYPE2_", "IdType2", false, 1},
                   {"IDDTBUHBOOK", "IdType1", false, 2}, {"IDKTBUHBOOK", "IdType2", false, 2},
                   {"MOVES_NAME", "IdMoves", true, 0}};
    for (const auto& c : kLooked) {
        const qx::db::FieldDef& d = (c.move ? moves : types)->Defs[c.column];
        List.addCalculatedField(c.name, d.type, d.size);
    }
    List.onCalcFields = [types, moves, keys = std::vector<int>(), places = std::vector<int>()](qx::db::DataSet& D) mutable {
        if (places.empty())
            for (const auto& c : kLooked) {
                keys.push_back(D.fieldIndex(c.key));
                places.push_back(D.fieldIndex(c.name));
            }
        for (size_t i = 0; i < std::size(kLooked); ++i) {
            const auto& c = kLooked[i];
            const qx::db::Field* key = keys[i] >= 0 ? &D.field(keys[i]) : nullptr;
            const auto& rows = (c.move ? moves : types)->Rows;
            const auto found = key && !key->isNull() ? rows.find(key->asLargeInt()) : rows.end();
            D.field(places[i]).setValue(found == rows.end() ? qx::db::Value::null() : found->second[c.column]);
        }
    };
}

std::string TcsShopGenOper::RunHeaderColumns() {
    // A formula sees a header column only by the name it writes (its
    // variables are the names its text holds): the texts of the typical
    // operations tell every column a run can need.
    std::vector<std::string> texts;
    for (const char* sql : {"SELECT * FROM Codopa", "SELECT * FROM Codop"}) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(sql);
        q.open();
        for (; !q.eof(); q.next())
            for (int i = 0; i < q.fieldCount(); ++i)
                if (const qx::db::Field& f = q.field(i); !f.isNull() && qx::db::isTextType(f.type()))
                    texts.push_back(f.asString());
    }
    if (DO_ALL_GENOPER)
        for (const TOperRow& r : LoadOperRows(0))
            for (const std::string* t : {&r.NameOper, &r.Dt_SchetF, &r.Kt_SchetF, &r.Dt_CodeF, &r.Kt_CodeF, &r.Formula})
                texts.push_back(*t);
    // The run's own: the document, its state, its objects of accounting,
    // analytics, currency and the caption's names.
    std::vector<std::string> wanted{"ID",      "NDOC",    "DATEDOC",  "SUMMA",     "STATUS",    "BUHSTATE",
                                    "BUHSTATE_DATE", "ISINVOICE", "IDTYPE1", "IDTYPE2", "IDSPR1", "IDSPR2",
                                    "IDMOVES", "IDCURRENCY", "IDSUBJECT", "NAMETYPE1", "NAMETYPE2", "NAMESPR1",
                                    "NAMESPR2"};
    auto nameChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    };
    for (const std::string& text : texts) {
        const std::string u = qx::os::upperLatin(text);
        for (size_t at = u.find("MAIN."); at != std::string::npos; at = u.find("MAIN.", at + 5)) {
            size_t end = at + 5;
            while (end < u.size() && nameChar(u[end])) ++end;
            // "MAIN." before a quote or an expression: a name made as the
            // formula runs; every column stays.
            if (end == at + 5) return {};
            wanted.push_back(u.substr(at + 5, end - at - 5));
        }
    }
    std::sort(wanted.begin(), wanted.end());
    const int dialect = shop_.Connection().Attachment().dialect();
    std::string columns;
    for (const TCatalogueField& f : CatalogueFields(shop_.Connection(), "MAIN"))
        if (std::binary_search(wanted.begin(), wanted.end(), f.Name))
            columns += (columns.empty() ? "Main." : ", Main.") + qx::db::sqlIdentifier(f.Name, dialect);
    return columns;
}

void TcsShopGenOper::SetCurrentDocument(const qx::db::DataSet& Header) {
    header_ = &Header;
    prefix_ = "MAIN.";
    dataSet_ = &Header;
    row_ = nullptr;
    caption_ = CaptionLine(Header);
    DocError = false;
    FormulaError = false;
}

void TcsShopGenOper::SetCurrentRow(const std::string& Prefix, const qx::db::DataSet* DataSet, const TGenOperRow* Row) {
    prefix_ = UpperCaseRus(Prefix);
    dataSet_ = DataSet;
    row_ = Row;
}

TcsParserFormula& TcsShopGenOper::Parser() {
    if (!parser_) {
        parser_ = std::make_unique<TcsParserFormula>();
        parser_->Prepare();
        // A common script adds entries by AddProvodka, in expressions and
        // scripts alike.
        parser_->OnFunction = [this](const std::string& Name, std::vector<Variant>&, Variant& Value) {
            if (UpperCaseRus(Name) != "ADDPROVODKA") return false;
            Value = Variant(AddProvodka());
            return true;
        };
        parser_->Interpretator->Functions.push_back(
            {"function ADDPROVODKA: Boolean", [this](std::vector<Variant>&) { return Variant(AddProvodka()); }});
    }
    return *parser_;
}

TcsViewQuery& TcsShopGenOper::keptQuery(int Slot, const char* Sql) {
    std::unique_ptr<TcsViewQuery>& q = kept_[Slot];
    if (!q) {
        q = std::make_unique<TcsViewQuery>();
        q->SetSQLConnection(&shop_.Connection());
        q->SetSQL(Sql);
    }
    q->close();
    // Kept prepared: a run opens each of these once a document.
    if (!q->Prepared()) q->Prepare();
    return *q;
}

bool TcsShopGenOper::pendingContains(const std::string& Part) const {
    if (!parser_) return false;
    return std::any_of(parser_->VariableNames.begin(), parser_->VariableNames.end(),
                       [&](const std::string& n) { return n.find(Part) != std::string::npos; });
}

void TcsShopGenOper::bindRecord(const std::string& Prefix, TcsViewQuery& Query) {
    if (!Query.isEmpty()) Parser().SetVariablesFromDataSet(Query, Prefix, "");
    Query.close();
}

void TcsShopGenOper::LoadRefVariables(const std::string& Prefix, const qx::db::DataSet* DataSet,
                                      const TGenOperRow* Row, const std::string& Suffix) {
    const std::string p = UpperCaseRus(Prefix);
    // A referred record is read only for a name with a part after the
    // reference ("MAIN.IDTYPE1.CODE"): most formulas name none.
    const bool referred = parser_ && std::any_of(parser_->VariableNames.begin(), parser_->VariableNames.end(),
                                                 [&](const std::string& n) {
                                                     const size_t at = n.find(p);
                                                     return at != std::string::npos &&
                                                            n.find('.', at + p.size()) != std::string::npos;
                                                 });
    if (referred)
        for (const Reference& r : kReferences) {
            if (r.slot <= 2 && !startsWith(p, "MAIN")) continue;
            const std::string tag = p + r.name + ".";
            if (!pendingContains(tag)) continue;
            const Variant id = rowValue(DataSet, Row, p, r.column, Suffix);
            if (id.isEmpty()) continue;
            TcsViewQuery& q = keptQuery(r.slot, r.sql);
            q.ParamByName("id") = id.asInt64();
            q.open();
            bindRecord(tag, q);
        }
    if (DataSet) Parser().SetVariablesFromDataSet(*DataSet, p, Suffix);
}

void TcsShopGenOper::bindPending() {
    TcsParserFormula& f = Parser();
    std::vector<std::string>& pending = f.VariableNames;
    auto take = [&](const std::string& Name, const Variant& Value) {
        f.Interpretator->Variables.Set(Name, Value);
        pending.erase(std::remove(pending.begin(), pending.end(), Name), pending.end());
    };
    if (header_)
        for (const FixedName& n : kFixedNames)
            if (std::find(pending.begin(), pending.end(), n.name) != pending.end())
                if (const qx::db::Field* field = header_->findField(n.column))
                    take(n.name, Variant(qx::os::upperLatin(field->isNull() ? std::string() : field->asString())));
    if (pending.empty()) return;

    for (const char* linked : {"DOCOPL1.IDMAIN.", "DOCOPL2.IDMAIN.", "DOCWITHOPL.IDMAIN."}) {
        if (!pendingContains(linked)) continue;
        const Variant id = rowValue(dataSet_, row_, prefix_, "IDHEADER", "");
        if (id.isEmpty()) continue;
        TcsViewQuery& q = keptQuery(kSlotMain, "SELECT * FROM Main WHERE Id = :IdMain");
        q.ParamByName("IdMain") = id.asInt64();
        q.open();
        if (!q.isEmpty()) LoadRefVariables(linked, &q, nullptr, "");
        q.close();
    }
    // The records the current row refers to (DOC.IDTYPE2.CODE of a goods
    // row group), then the header's.
    if (prefix_ != "MAIN.") {
        LoadRefVariables(prefix_, dataSet_, row_, "_");
        if (header_ && pendingContains("MAIN.")) LoadRefVariables("MAIN.", header_, nullptr, "");
    } else if (header_) {
        LoadRefVariables("MAIN.", header_, nullptr, "");
    }
    if (startsWith(prefix_, "DOC")) {
        if (pendingContains(prefix_ + "IDLABEL.")) {
            const Variant id = rowValue(dataSet_, row_, prefix_, "IdLabel", "_");
            if (!id.isEmpty()) {
                TcsViewQuery& q = keptQuery(kSlotLabel, "SELECT * FROM Label WHERE Id = :Id");
                q.ParamByName("Id") = id.asInt64();
                q.open();
                bindRecord(prefix_ + "IDLABEL.", q);
            }
        }
        if (pendingContains(prefix_ + "IDDOC.")) {
            const Variant id = rowValue(dataSet_, row_, prefix_, "IdDoc", "_");
            if (!id.isEmpty()) {
                TcsViewQuery& h = ShopDocOf(shop_).OpenHeader(static_cast<int>(id.asInt64()));
                if (!h.isEmpty()) LoadRefVariables(prefix_ + "IDDOC.", &h, nullptr, "");
            }
        }
    }
    if (startsWith(prefix_, "DOC_Z") && pendingContains(prefix_ + "IDZATRAT.")) {
        const Variant id = rowValue(dataSet_, row_, prefix_, "IdZatrat", "");
        if (!id.isEmpty()) {
            TcsViewQuery& q = keptQuery(kSlotZatrat, "SELECT * FROM Zatrat WHERE Id = :IdZatrat");
            q.ParamByName("IdZatrat") = id.asInt64();
            q.open();
            bindRecord(prefix_ + "IDZATRAT.", q);
        }
    }
    if (pendingContains(prefix_)) {
        if (dataSet_) {
            f.SetVariablesFromDataSet(*dataSet_, prefix_, "_");
        } else if (row_) {
            const std::vector<std::string> names = pending;
            // A name without a value of its own is the group or sum column
            // of that name (aliases end in "_"); a NULL column is a value.
            for (const std::string& name : names) {
                if (!startsWith(name, prefix_)) continue;
                if (row_->Exists(name)) take(name, row_->Get(name));
                else if (row_->Exists(name + "_")) take(name, row_->Get(name + "_"));
            }
        }
    }
    // What is left of the header's names takes the header's columns.
    if (header_ && pendingContains("MAIN.")) f.SetVariablesFromDataSet(*header_, "MAIN.", "");
}

bool TcsShopGenOper::evalQuery(const std::string& Text, const std::string& Formula, std::string& Result) {
    try {
        const FormulaQuery fq = formulaQuery(Text);
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(fq.sql);
        for (const auto& [plain, name] : fq.params) {
            const Variant v = Parser().Interpretator->Variables.Get(name);
            q.ParamByName(plain) = v.isUnassigned() ? Variant::null() : v;
        }
        q.open();
        Result = q.isEmpty() || q.fieldCount() == 0 ? std::string() : valueText(q.field(0).value());
        return true;
    } catch (const std::exception& e) {
        WriteDocProtocol("Ошибка при попытке вычислить выражение \"" + Formula + "\" : " + e.what());
        DocError = true;
        Result = "0";
        return false;
    }
}

bool TcsShopGenOper::evalProcedure(const std::string& Text, const std::string& Formula, std::string& Result) {
    try {
        std::string name = Trim(Text.substr(std::string("EXECUTE PROCEDURE ").size()));
        name = name.substr(0, name.find_first_of("( \t\r\n"));
        const std::optional<std::string> proc = CheckedProcedureName(name);
        if (!proc) throw std::runtime_error("Процедура " + name + " не найдена");
        const std::string upper = UpperCaseRus(Trim(name));
        // A formula reads: a procedure that is not selectable may change
        // data, and is not run.
        if (SelectOneValue(shop_.DatabaseName(),
                           "SELECT RDB$PROCEDURE_TYPE FROM RDB$PROCEDURES WHERE TRIM(RDB$PROCEDURE_NAME) = :Name",
                           {{"Name", Variant(upper)}})
                .asInt64() != 1)
            throw std::runtime_error("Процедура " + name + " не является селективной");
        const TSelectedRows inputs = SelectRows(shop_.DatabaseName(),
                                                "SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
                                                "WHERE TRIM(RDB$PROCEDURE_NAME) = :Name AND RDB$PARAMETER_TYPE = 0 "
                                                "ORDER BY RDB$PARAMETER_NUMBER",
                                                {{"Name", Variant(upper)}});
        std::string sql = "SELECT * FROM " + *proc;
        for (size_t i = 0; i < inputs.Rows.size(); ++i) sql += (i ? ", :P" : "(:P") + std::to_string(i);
        if (!inputs.Rows.empty()) sql += ")";
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(sql);
        for (size_t i = 0; i < inputs.Rows.size(); ++i) {
            const bool idDoc = i == 0 && UpperCaseRus(inputs.Rows[i][0].asString()) == "IDDOC" && header_;
            q.ParamByName("P" + std::to_string(i)) = idDoc ? Variant(qx::db::intOf(*header_, "Id")) : Variant::null();
        }
        q.open();
        Result = q.isEmpty() || q.fieldCount() == 0 ? std::string() : valueText(q.field(q.fieldCount() - 1).value());
        return true;
    } catch (const std::exception& e) {
        WriteDocProtocol("Ошибка при попытке вычислить выражение \"" + Formula + "\": " + e.what());
        DocError = true;
        Result = "0";
        return false;
    }
}

bool TcsShopGenOper::EvalFormula(const std::vector<std::string>& Lines, bool FormulaMode, std::string& Result,
                                 bool ResultRequired) {
    Result.clear();
    std::vector<std::string> lines = Lines;
    if (lines.empty()) lines.push_back("");
    const std::string formula = formulaText(lines);
    if (!FormulaMode && (lines.front().find('[') == std::string::npos || lines.front().find(']') == std::string::npos)) {
        Result = Trim(lines.front());
        return true;
    }
    enum class Form { Query, Procedure, Script, Expression, Template };
    const std::string head = UpperCaseRus(Trim(lines.front())) + " ";
    const Form form = startsWith(head, "SELECT ")               ? Form::Query
                      : startsWith(head, "EXECUTE PROCEDURE ")   ? Form::Procedure
                      : !FormulaMode                             ? Form::Template
                      : Trim(head) == "BEGIN"                    ? Form::Script
                                                                 : Form::Expression;
    if (form == Form::Expression || form == Form::Template)
        for (std::string& l : lines) {
            l = replaceName(l, "DT_CODE", "MAIN.IDSPR1.CODE", form == Form::Expression);
            l = replaceName(l, "KT_CODE", "MAIN.IDSPR2.CODE", form == Form::Expression);
        }
    TcsParserFormula& f = Parser();
    try {
        f.ExtractVariables(lines, form == Form::Template);
        // AddProvodka written without brackets is the function, not a name.
        std::erase(f.VariableNames, std::string("ADDPROVODKA"));
        bindPending();
        // Booleans of the database count as numbers 0 and 1.
        f.Interpretator->Variables.ForEach([](const std::string&, Variant& Value) {
            if (const bool* b = Value.asBool()) Value = Variant(*b ? 1 : 0);
        });

        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i ? (form == Form::Query || form == Form::Procedure ? "\n" : " ") : "") + lines[i];
        if (form == Form::Query) return evalQuery(Trim(text), formula, Result);
        if (form == Form::Procedure) return evalProcedure(UpperCaseRus(Trim(text)), formula, Result);
        if (form == Form::Template) {
            text = Trim(text);
            for (const std::string& name : f.Interpretator->Variables.Names()) {
                const std::string tag = "[" + UpperCaseRus(name) + "]";
                const std::string value = valueText(f.Interpretator->Variables.Get(name));
                for (size_t at = UpperCaseRus(text).find(tag); at != std::string::npos;
                     at = UpperCaseRus(text).find(tag, at + value.size())) text.replace(at, tag.size(), value);
            }
            Result = Trim(text);
            return true;
        }
        std::string error;
        Variant value;
        if (form == Form::Script) {
            f.ResultRequired = ResultRequired;
            lines.front() = Trim(lines.front());
            f.Evaluate(lines, error, value);
        } else {
            f.CalcExpression(Trim(text), error, value);
        }
        if (!error.empty()) {
            WriteDocProtocol("Ошибка при обработке формулы <" + formula + "> : \r" + error);
            FormulaError = true;
            DocError = true;
            return false;
        }
        Result = Trim(valueText(value));
        return true;
    } catch (const std::exception& e) {
        WriteDocProtocol("Ошибка при попытке вычислить выражение <" + formula + ">: \r" + e.what());
        FormulaError = true;
        DocError = true;
        Result.clear();
        return false;
    }
}

// ---------------------------------------------------------------------------
// Runs

bool TcsShopGenOper::SetBuhState(int BuhState, int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    // Without the setting nobody reads the flag: neither it nor its date moves.
    if (!UseBuhState) return true;
    try {
        // Kept prepared: a run marks every document it passes.
        TcsViewQuery& q = keptQuery(kSlotBuhState, "UPDATE Main SET BuhState = :BuhState, BuhState_Date = current_timestamp\n"
                                                    "WHERE Id = :IdDoc AND ((BuhState <> :BuhState) OR (BuhState IS NULL))");
        q.ParamByName("BuhState") = BuhState;
        q.ParamByName("IdDoc") = IdDoc;
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

void InstallBookkeepingDocumentLinks() {
    TDocPostingLinks& l = DocPostingLinks();
    l.EntrySettings = [](TShop& Shop) {
        TDocEntrySettings s;
        const TcsShopGenOper& gen = Shop.Service<TcsShopGenOper>();
        s.AutoGenOperByDoc = gen.AutoGenOperByDoc;
        s.MinStatusForGenOper = gen.MinStatusForGenOper;
        s.DontEditOperByDoc = Shop.Service<TBuhOper>().DontEditOperByDoc;
        return s;
    };
    // Generated entries and hand-made ones alike may go with their document;
    // every one is checked against the dates of actuality first.
    l.DeleteEntriesByDoc = [](TShop& Shop, int IdDoc, bool SkipManual, std::string& Error) {
        return Shop.Service<TBuhOper>().DeleteByDoc(IdDoc, Error, false, SkipManual);
    };
    l.CountEntries = [](TShop& Shop, int IdDoc) { return Shop.Service<TBuhOper>().CountByDoc(IdDoc); };
    l.SetBuhState = [](TShop& Shop, int BuhState, int IdDoc, std::string& Error) {
        return Shop.Service<TcsShopGenOper>().SetBuhState(BuhState, IdDoc, Error);
    };
    l.GenEntries = [](TShop& Shop, const std::vector<int>& IdDocs, std::string& Error) {
        return Shop.Service<TcsShopGenOper>().GenOperAuto(IdDocs, Error);
    };
    l.GenEntriesWhere = [](TShop& Shop, const std::string& Condition) {
        return Shop.Service<TcsShopGenOper>().GenOper(Condition, nullptr, nullptr);
    };
}

std::vector<qx::modules::DocumentStep> BookkeepingDocumentSteps() {
    using qx::modules::DocumentOperation;
    using qx::modules::DocumentStepContext;
    return {
        // A draft keeps no entries where the entries of documents may not be
        // edited (those made by hand stay).
        {.Operation = DocumentOperation::Unpost,
         .Order = 10,
         .Name = "entries",
         .Run =
             [](DocumentStepContext& C) {
                 TBuhOper& entries = C.Shop.Service<TBuhOper>();
                 if (!entries.DontEditOperByDoc) return;
                 std::string error;
                 if (!entries.DeleteByDoc(C.IdDoc, error, false, true))
                     throw std::runtime_error("Ошибка при удалении проводок: " + error);
             }},
        // A posted document gets its entries at once where the enterprise
        // asks for it (an order has none).
        {.Operation = DocumentOperation::Post,
         .Order = 90,
         .Name = "entries",
         .Run =
             [](DocumentStepContext& C) {
                 TcsShopGenOper& gen = C.Shop.Service<TcsShopGenOper>();
                 const qx::db::Field* invoice = C.Header.findField("IsInvoice");
                 if (!gen.AutoGenOperByDoc || (invoice && !invoice->isNull() && invoice->asInteger() == 1)) return;
                 // Errors of the document's formulas leave it without new
                 // entries (and with BuhState 0), as the protocol tells; a
                 // failure of the run itself undoes the posting.
                 std::string error;
                 if (!gen.GenOperAuto({C.IdDoc}, error) && !error.empty())
                     throw std::runtime_error("Ошибка при генерации проводок: " + error);
             }},
    };
}
