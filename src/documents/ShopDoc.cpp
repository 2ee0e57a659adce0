/*
 * Serves the documents of one business object: opens headers and rows, answers whether a document
 * may still be changed by its date, rewrites header totals, builds captions and checks the delete
 * right. Init builds the header and rows queries and loads the settings; the date checks read
 * switches loaded there, so it comes first. A date check starts with the enterprise-wide date and
 * goes on to the debit and credit sides, where an entry in DateActualOverrides beats the database.
 * The queries are kept between calls and reopened for the next id. InstallDocumentService plugs
 * the class into the trade core through a hook.
 */
#include "documents/ShopDoc.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <stdexcept>

namespace {

// The holder is a function-local static, so it is constructed on first use and can be set from
// another unit's start-up code whatever the order of initialisation.
SelectDocIdWindows& selectDocIdWindows() {
    static SelectDocIdWindows runner;
    return runner;
}

std::string shortDate(TDateTime d) { return FormatDateTime("dd.mm.yyyy", d); }

} // namespace

// Hands back the runner that was installed before, so a caller can put its own in for a while and
// restore the old one afterwards. An empty runner makes SelectDocIdList return false.
SelectDocIdWindows SetSelectDocIdWindows(SelectDocIdWindows Runner) {
    SelectDocIdWindows previous = std::move(selectDocIdWindows());
    selectDocIdWindows() = std::move(Runner);
    return previous;
}

void TShopResort::ReadSettings(TcsCommonSetting& S) {
    const char* section = "ПЕРЕСОРТИЦА";
    S.ReadString(section, "FIELD_CENAIN", FIELD_CENAIN, "LastCena_P", "Цена для оприходуемого ТМЦ");
    // The names of price fields are brought to upper case right after reading, so later code sees
    // one spelling however the setting was typed.
    FIELD_CENAIN = UpperCaseRus(FIELD_CENAIN);
    S.ReadString(section, "REMEMBER_CENAIN", REMEMBER_CENAIN, "",
                 "Поле в прайсе для запоминания цены оприходуемого ТМЦ");
    REMEMBER_CENAIN = UpperCaseRus(REMEMBER_CENAIN);
    S.ReadString(section, "FIELD_CENAOUT", FIELD_CENAOUT, "CenaPrice1", "Цена для списываемого ТМЦ");
    FIELD_CENAOUT = UpperCaseRus(FIELD_CENAOUT);
    S.ReadTableSet(section, "IDMOVESIN", IDMOVESIN,
                   "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Nomer;FilterText=TypeMove='+' and Status >= 0", "",
                   "Виды движение для оприходования ТМЦ");
    S.ReadTableSet(section, "IDMOVESOUT", IDMOVESOUT,
                   "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Nomer;FilterText=TypeMove='-' and Status >= 0", "",
                   "Виды движение для списания ТМЦ");
    IDOPERIN = S.ReadTableValue(section, "IDOPERIN", "TableName=Type_oper;FieldId=Id;FieldName=Name", 0,
                                "Объект учета для оприходования ТМЦ");
    IDOPEROUT = S.ReadTableValue(section, "IDOPEROUT", "TableName=Type_oper;FieldId=Id;FieldName=Name", 0,
                                 "Объект учета для списания ТМЦ");
    S.ReadString(section, "ReestrName", ReestrName, "Акты на пересортицу", "Наименование реестра <Акты на пересортицу>");
}

TShopDoc::TShopDoc(TShop& Shop) : DateActualOverrides(Shop.DateActualOverrides), shop_(Shop) {}

TShopDoc::~TShopDoc() = default;

// Calling it again replaces the header and rows queries, so references obtained earlier from
// OpenHeader, OpenRows or RowById must not be used afterwards.
void TShopDoc::Init() {
    header_ = std::make_unique<TcsViewQuery>();
    header_->SetSQLConnection(&shop_.Connection());
    header_->SetSQL("SELECT * FROM main\nWHERE id = :IdDoc");
    rows_ = std::make_unique<TcsViewQuery>();
    rows_->SetSQLConnection(&shop_.Connection());
    // "+ 0" keeps the server from walking the primary key for the order
    // where the enterprise asks for it.
    rows_->SetSQL(std::string("SELECT * FROM doc\nWHERE IdDoc = :IdDoc \n") +
                  (shop_.ExcludeIndexInOrder ? "ORDER BY Doc.id + 0" : "ORDER BY Doc.id"));
    // RowById builds its query on demand; dropping it here makes the next call create a new one on
    // the current connection.
    rowById_.reset();
    ReadSettings();
}

void TShopDoc::ReadSettings() {
    TcsCommonSetting* s = shop_.csCommonSetting;
    // Without a settings store the members, those of resort_ included, keep the values they
    // already had.
    if (!s) return;
    IsFindReturnDocById = s->ReadBool("ДОКУМЕНТ", "IsFindReturnDocById", false,
                                      "При поиске документа - основания для возврата запрашивать Id документа");
    s->ReadString("СЕБЕСТОИМОСТЬ", "FIELD_CENA_IN", FieldCenaIn, "CENA",
                  "Поле в приходных документах для расчета себестоимости");
    FieldCenaIn = UpperCaseRus(Trim(FieldCenaIn));
    // Only two columns are accepted as the cost price source. After trimming and upper-casing, "
    // CENA " stays CENA, while an unknown name such as PRICE becomes CENAOUTNDS, which differs
    // from the default used when the setting is absent.
    if (FieldCenaIn != "CENA" && FieldCenaIn != "CENAOUTNDS") FieldCenaIn = "CENAOUTNDS";
    RoundCenaSeb = s->ReadInteger("СЕБЕСТОИМОСТЬ", "ROUND_CENA_SEB", 2, "Точность округления себестоимости");
    s->ReadString("РЕЕСТРЫ_ДОКУМЕНТОВ", "SecondFieldInOrderBy", SecondFieldInOrderBy, "",
                  "Поле из таблицы Main для дополнительной сортировки реестра документов");
    IsFilterBySubject = s->ReadBool("РЕЕСТРЫ_ДОКУМЕНТОВ", "IsFilterBySubject", false,
                                    "Показывать реестр только по разрешенным СХ");
    IsFilterByTypeOper = s->ReadBool("РЕЕСТРЫ_ДОКУМЕНТОВ", "IsFilterByTypeOper", false,
                                     "Показывать реестр только по разрешенным ОУ");
    s->ReadString("ДОКУМЕНТ", "DocLocalIndexList", DocLocalIndexList, "",
                  "Перечень полей для создания индексов в локальной копии документа");
    CalcFIFOCENAWONAC =
        s->ReadBool("ДОКУМЕНТ", "CalcFIFOCENAWONAC", false,
                    "При расчете цен консигнации в документе расхода (FIFO) не учитывать Doc.Summa_Nac");
    isShowMessageForZeroprice = s->ReadBool("ДОКУМЕНТ", "isShowMessageForZeroprice", true,
                                            "Выводить сообщение при сохранении документа с нулевыми ценами");
    IsCheckValueOnlyinSave =
        s->ReadBool("ДОКУМЕНТ", "IsCheckValueOnlyinSave", false,
                    "Запускать скрипт на проверку введенных значений только при сохранении документа");
    IsSaveDocHeaderForNewDoc = s->ReadBool("ДОКУМЕНТ", "IsSaveDocHeaderForNewDoc", true,
                                           "Сохранять заголовок нового документа перед сохранением строк");
    CheckDateActualBeforeEdit = s->ReadBool("ДОКУМЕНТ", "CheckDateActualBeforeEdit", true,
                                            "Проверять дату актуальности документа черновика перед редактированием");
    s->ReadString("ДОКУМЕНТ", "PRETENSION_MakeDoc", PRETENSION_MakeDoc, "PRETENSION_MakeDoc",
                  "Имя процедуры для формирования документов по претезии");
    // This switch and the next matter only for calls with IsInvoice equal to 1: the first is
    // consulted in IsGlobalDateActual, the second in DateActualRefusal. Documents checked with 0
    // ignore both.
    CheckInvoiceGlobalDateActual = s->ReadBool("ЗАКАЗ", "CheckGlobalDateActual", true,
                                               "Проверять общую дату актуальности для заказов");
    CheckInvoicePrivateDateActual = s->ReadBool("ЗАКАЗ", "CheckPrivateDateActual", true,
                                                "Проверять даты актуальности объектов учета и аналитик для заказов");
    resort_.ReadSettings(*s);
}

// The result is the one shared header query. A second call reopens it for another document, so
// copy what is needed from the first header before asking for the next. An unknown id gives an
// empty query, not an error.
TcsViewQuery& TShopDoc::OpenHeader(int IdDoc) {
    if (!header_) Init();
    OpenByParam(header_.get(), "IdDoc", Variant(IdDoc));
    return *header_;
}

TcsViewQuery& TShopDoc::OpenRows(int IdDoc) {
    if (!rows_) Init();
    OpenByParam(rows_.get(), "IdDoc", Variant(IdDoc));
    return *rows_;
}

// Uses a query separate from OpenRows, so looking up a single row does not disturb a walk over the
// rows of an open document. The next RowById call moves the same query to another row.
TcsViewQuery& TShopDoc::RowById(int IdRow) {
    if (!rowById_) {
        rowById_ = std::make_unique<TcsViewQuery>();
        rowById_->SetSQLConnection(&shop_.Connection());
        rowById_->SetSQL("SELECT * FROM Doc WHERE Id = :IdRow");
    }
    OpenByParam(rowById_.get(), "IdRow", Variant(IdRow));
    return *rowById_;
}

namespace {

// The read of the global date, kept prepared for the business object: every
// document checked against it asks again (an import, once per header).
struct TGlobalDateRead {
    // The wrapper gives this query a type of its own, because Service<> is asked by type. The
    // type-of-object read below has a second wrapper, so the two statements never share one query.
    TcsViewQuery q;
};

// The read of a kind of objects' date of actuality alone, kept prepared
// likewise: an import checks both kinds of every header.
struct TTypeOperDateRead {
    TcsViewQuery q;
};

} // namespace

// Asks the database on every call instead of caching the value, so a date moved by another user
// takes effect at the next check. When the read cannot be prepared or opened, or Setting has no
// row, the answer is shop_.DateActual.
TDateTime TShopDoc::GetGlobalDateActual() {
    TcsViewQuery& q = shop_.Service<TGlobalDateRead>().q;
    q.close();
    // The connection and the text are set only when they differ or are missing; repeating them on
    // each call would defeat keeping the statement prepared.
    if (q.SQLConnection() != &shop_.Connection()) q.SetSQLConnection(&shop_.Connection());
    if (q.SQLText().empty()) q.SetSQL("SELECT DateActual, MinDate FROM Setting");
    try {
        q.Prepare();
        q.open();
    } catch (const std::exception&) {
        // A database without the old settings table: the date read at start.
        return shop_.DateActual;
    }
    TDateTime date = shop_.DateActual;
    if (!q.isEmpty()) {
        const TDateTime actual = q["DateActual"].asDateTime();
        const TDateTime minDate = q["MinDate"].asDateTime();
        // The later of the two dates wins: DateActual 01.03 with MinDate 15.03 gives 15.03,
        // DateActual 20.03 with the same MinDate gives 20.03.
        date = actual < minDate ? minDate : actual;
    }
    q.close();
    return date;
}

// A document dated exactly on the date of actuality passes; only an earlier one fails. With
// IsInvoice 1 a switched-off check answers true without reading the date, and values other than 0
// and 1 are not held to the global date at all.
bool TShopDoc::IsGlobalDateActual(int IsInvoice, TDateTime Date) {
    if (IsInvoice == 0) return !(Date < GetGlobalDateActual());
    if (IsInvoice == 1) return !CheckInvoiceGlobalDateActual || !(Date < GetGlobalDateActual());
    return true;
}

// The variant that speaks to the user; IsGlobalDateActual gives the same answer silently, as batch
// work needs.
bool TShopDoc::CheckGlobalDateActual(int IsInvoice, TDateTime Date) {
    if (IsGlobalDateActual(IsInvoice, Date)) return true;
    ShowWarning("Нельзя менять документы с датой меньше <" + shortDate(GetGlobalDateActual()) + ">");
    return false;
}

// The sources are tried in a fixed order: the override, then the column of the row. A table
// without the column falls back to the global date, while a missing row yields a
// default-constructed date. The column test works on an empty result too, which is why it can come
// before isEmpty.
TDateTime TShopDoc::rowDateActual(TcsViewQuery& Row, const std::string& OverrideName) {
    if (auto it = DateActualOverrides.find(OverrideName); it != DateActualOverrides.end())
        return StrToDateSafe(it->second);
    const qx::db::Field* f = Row.findField("DateActual");
    if (!f) return GetGlobalDateActual();
    if (Row.isEmpty()) return TDateTime();
    return f->asDateTime();
}

// The override key is the prefix plus the id, for example TYPE_OPER_5 for id 5. It is looked up
// first, so an overridden object costs no query.
TDateTime TShopDoc::GetTypeOperDateActual(int IdType) {
    const std::string name = "TYPE_OPER_" + std::to_string(IdType);
    if (auto it = DateActualOverrides.find(name); it != DateActualOverrides.end()) return StrToDateSafe(it->second);
    // The date alone, as the kind's row would give it: without the column
    // the enterprise-wide date holds, without the row none.
    bool hasColumn = false;
    for (const TCatalogueField& f : CatalogueFields(shop_.Connection(), "TYPE_OPER"))
        if (f.Name == "DATEACTUAL") hasColumn = true;
    // The column is checked before the statement is prepared, since naming a missing column in the
    // SELECT would raise an error instead of falling back to the global date.
    if (!hasColumn) return GetGlobalDateActual();
    TcsViewQuery& q = shop_.Service<TTypeOperDateRead>().q;
    q.close();
    if (q.SQLConnection() != &shop_.Connection()) q.SetSQLConnection(&shop_.Connection());
    if (q.SQLText().empty()) q.SetSQL("SELECT DateActual FROM Type_oper WHERE Id = :IdType");
    q.Prepare();
    OpenByParam(&q, "IdType", Variant(IdType));
    const TDateTime date = q.isEmpty() ? TDateTime() : q["DateActual"].asDateTime();
    // Closing ends the result set but keeps the query object with its text for the next id.
    q.close();
    return date;
}

TDateTime TShopDoc::GetCommonSprDateActual(int IdSpr) {
    const std::string name = "COMMONSPR_" + std::to_string(IdSpr);
    // rowDateActual would find the same override, but its Row argument is evaluated first; testing
    // here spares the GetCommonSpr call.
    if (auto it = DateActualOverrides.find(name); it != DateActualOverrides.end()) return StrToDateSafe(it->second);
    return rowDateActual(shop_.GetCommonSpr(IdSpr), name);
}

bool TShopDoc::CheckDateActual(int IdType, int IdSpr, TDateTime Date, bool ShowMessage) {
    if (IdType > 0) {
        const TDateTime actual = GetTypeOperDateActual(IdType);
        if (Date < actual) {
            if (ShowMessage) {
                // The row is fetched only to name the object in the message; a missing row leaves
                // the name blank and the refusal stands.
                TcsViewQuery& q = shop_.GetTypeOper(IdType);
                const std::string name = q.isEmpty() ? std::string() : Trim(q["Name"].asString());
                ShowError("У объекта учета <" + name + "> " + "установлена дата актуальности '" + shortDate(actual) +
                          "'. Нельзя менять документы с меньшей датой");
            }
            return false;
        }
    }
    if (IdSpr > 0) {
        const TDateTime actual = GetCommonSprDateActual(IdSpr);
        if (Date < actual) {
            if (ShowMessage) {
                TcsViewQuery& q = shop_.GetCommonSpr(IdSpr);
                const std::string name = q.isEmpty() ? std::string() : Trim(q["Name"].asString());
                ShowError("У аналитики <" + name + "> " + "установлена дата актуальности '" + shortDate(actual) +
                          "'. Нельзя менять документы с меньшей датой");
            }
            return false;
        }
    }
    return true;
}

// Reports the first obstacle only, in the order global, debit (the pair with 1), credit (the pair
// with 2), and shows no message, so the caller chooses how to present it.
TShopDoc::DateRefusal TShopDoc::DateActualRefusal(int IsInvoice, TDateTime Date, int IdType1, int IdSpr1, int IdType2,
                                                  int IdSpr2) {
    if (!IsGlobalDateActual(IsInvoice, Date)) return DateRefusal::Global;
    // Only IsInvoice 1 can leave here. Another non-zero value passes the global test above yet is
    // still held to the dates of both sides.
    if (IsInvoice == 1 && !CheckInvoicePrivateDateActual) return DateRefusal::None;
    if (!CheckDateActual(IdType1, IdSpr1, Date, false)) return DateRefusal::Debit;
    if (!CheckDateActual(IdType2, IdSpr2, Date, false)) return DateRefusal::Credit;
    return DateRefusal::None;
}

std::string TShopDoc::DateActualRefusalText(DateRefusal Refusal) {
    switch (Refusal) {
    case DateRefusal::None: return {};
    case DateRefusal::Global: return "Дата документа не соответствует дате актуальности";
    case DateRefusal::Debit: return "Дата документа не соответствует дате актуальности по дебету";
    case DateRefusal::Credit: return "Дата документа не соответствует дате актуальности по кредиту";
    }
    return {};
}

// Recomputes the header from the rows stored in the database, so changed rows must be written
// before the call. Failures come back as false with the exception's text in ErrorText, which is
// emptied on entry.
bool TShopDoc::UpdateHeaderSums(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        TcsViewQuery sums;
        sums.SetSQLConnection(&shop_.Connection());
        sums.SetSQL("SELECT Sum(Summa) AS S, Sum(Summa_Nac) AS S2, Sum(SummaV) AS SV, Count(Id) AS cnt\n"
                    "FROM Doc \nWHERE IdDoc = :IdDoc");
        // An aggregate without GROUP BY returns one row even for a document with no rows, with a
        // count of 0, so no isEmpty test is needed.
        OpenByParam(&sums, "IdDoc", Variant(IdDoc));
        const qx::db::Value s = Currency::fromRaw(sums["S"].asCurrency());
        const qx::db::Value s2 = Currency::fromRaw(sums["S2"].asCurrency());
        const double sv = sums["SV"].asFloat();
        const int count = sums["cnt"].asInteger();
        sums.close();
        TcsViewQuery update;
        update.SetSQLConnection(&shop_.Connection());
        // The IdMoves condition leaves other headers untouched. Updating no row is not treated as
        // a failure: the method still returns true.
        update.SetSQL("UPDATE Main SET Summa = :Summa, Summa2 = :Summa2, SummaV = :SummaV, CountRow = :CountRow\n"
                      "WHERE Id = :IdDoc AND IdMoves > 0");
        update.ParamByName("Summa") = s;
        update.ParamByName("Summa2") = s2;
        update.ParamByName("SummaV") = sv;
        update.ParamByName("CountRow") = count;
        update.ParamByName("IdDoc") = IdDoc;
        update.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

void TShopDoc::GetDocCaption(const qx::db::DataSet& Header, std::string& Text) {
    // The data set need not carry all the caption fields: an absent one gives empty text, no date,
    // a zero sum or id 0. Lists with different column sets can therefore share this method.
    auto text = [&](const char* name) {
        const qx::db::Field* f = Header.findField(name);
        return f ? Trim(f->asString()) : std::string();
    };
    const qx::db::Field* date = Header.findField("DateDoc");
    const qx::db::Field* summa = Header.findField("Summa");
    const qx::db::Field* id = Header.findField("Id");
    Text = DocCaption({.NDoc = text("NDoc"),
                       .DateDoc = date ? std::optional<TDateTime>(date->asDateTime()) : std::nullopt,
                       .Summa = summa ? Currency::fromRaw(summa->asCurrency()) : Currency(),
                       .NameType1 = text("NameType1"),
                       .NameSpr1 = text("NameSpr1"),
                       .NameType2 = text("NameType2"),
                       .NameSpr2 = text("NameSpr2"),
                       .Id = id ? id->asInteger() : 0});
}

// Side 2 is printed before the arrow and side 1 after it, so the caption reads from credit to
// debit. Number 15, sum 120.5 and sides B and A give "на сумму 120.50", then "(B", then " => A".
// The parts are separated by a bare carriage return, and a missing date leaves the place after
// "от" empty.
std::string TShopDoc::DocCaption(const TDocCaptionParts& P) {
    return "Док-т № " + P.NDoc + " от " + (P.DateDoc ? FormatDateTime("dd.mm.yyyy", *P.DateDoc) : "") + " на сумму " +
           P.Summa.toFixed(2) + "\r" + "(" + P.NameType2 + " " + P.NameSpr2 + "\r" + " => " + P.NameType1 + " " + P.NameSpr1 +
           "), IdDoc = " + std::to_string(P.Id);
}

// The right on either side is enough. A side is passed over when its id is not positive, its row
// is missing or ShowInReestr is not 1; if both are passed over, the answer is no.
bool TShopDoc::HasDeleteRight(int IdType1, int IdType2) {
    if (!shop_.User) return false;
    const int ids[] = {IdType1, IdType2};
    for (int i = 0; i < 2; ++i) {
        if (ids[i] <= 0) continue;
        TcsViewQuery& q = shop_.GetTypeOper(ids[i]);
        if (q.isEmpty()) continue;
        // NULL and a missing column both read as 0, so such an object fails the ShowInReestr test
        // or ends up without a rights id, and grants nothing.
        auto intField = [&](const char* name) {
            const qx::db::Field* f = q.findField(name);
            return f && !f->isNull() ? f->asInteger() : 0;
        };
        if (intField("ShowInReestr") != 1) continue;
        // With Make2Reestr equal to 1 the rights id depends on the side: the same object is judged
        // by IdRights1 as IdType1 and by IdRights2 as IdType2. Otherwise IdRights serves both
        // sides.
        const int rightsId =
            intField("Make2Reestr") == 1 ? intField(i == 0 ? "IdRights1" : "IdRights2") : intField("IdRights");
        if (rightsId > 0 && shop_.User->HasRight(rightsId, 3)) return true;
    }
    return false;
}

// True means the window was accepted, not that something was marked: IdList may still be empty,
// and callers must test it before building a condition from it.
bool TShopDoc::SelectDocIdList(std::string_view FilterText, bool ShowRedKolControl, bool& RedKolAllowed,
                               bool ShowRecalcPrices, bool& RecalcPrices, std::string& IdList) {
    // The outputs are set before the first exit, so they hold defined values when no runner is
    // installed or the window is cancelled.
    IdList.clear();
    RedKolAllowed = shop_.RedKolAllowed;
    RecalcPrices = false;
    const SelectDocIdWindows& run = selectDocIdWindows();
    if (!run) return false;
    TSelectDocIdRequest request;
    request.FilterText = std::string(FilterText);
    request.ShowRedKolControl = ShowRedKolControl;
    request.ShowRecalcPrices = ShowRecalcPrices;
    request.RedKolAllowedGlobally = shop_.RedKolAllowed;
    if (!run(request)) return false;
    // The box stands for the control, so clearing it is what permits red quantities. It counts
    // only if it was shown, and it cannot withdraw a global permission: with RedKolAllowed set in
    // the shop the result is true even when the box is checked.
    RedKolAllowed = shop_.RedKolAllowed || (ShowRedKolControl && !request.RedKolControlChecked);
    RecalcPrices = ShowRecalcPrices && request.RecalcPricesChecked;
    std::string ids;
    // Turns the marked ids from lines into a comma list: "12\r\n15\r\n" becomes "12,15," and the
    // loop after it strips the trailing comma, leaving "12,15".
    for (char c : request.MarkedIds) {
        if (c == '\r') continue;
        ids += c == '\n' ? ',' : c;
    }
    while (!ids.empty() && ids.back() == ',') ids.pop_back();
    IdList = ids;
    return true;
}

// For code that needs members of TShopDoc beyond the service interface. Another implementation
// behind Documents() is reported by an exception, so the returned reference is always a real
// TShopDoc.
TShopDoc& ShopDocOf(TShop& Shop) {
    auto* doc = dynamic_cast<TShopDoc*>(&Shop.Documents());
    if (!doc) throw std::logic_error("the document service of the business object is not TShopDoc");
    return *doc;
}

void InstallChangeCenaDocWork();

void InstallDocumentService() {
    // Repricing acts post, un-post and delete their documents through it.
    InstallChangeCenaDocWork();
    // The hook only stores a factory; a TShopDoc is built for the shop passed in when the hook is
    // called, and Init runs before the object is handed over.
    TradeCoreHooks().MakeDocuments = [](TShop& Shop) -> std::unique_ptr<TShopDocService> {
        auto doc = std::make_unique<TShopDoc>(Shop);
        doc->Init();
        // A ShopResort set earlier is kept. Returning doc moves only the owning pointer, not the
        // TShopDoc itself, so the address taken here stays valid after the return.
        if (!Shop.ShopResort) Shop.ShopResort = &doc->Resort();
        return doc;
    };
}
