// Payment links between imported documents, and the storage-cell and batch
// rows of the current document's goods rows. Rows only: stock by cell and by
// batch changes when the document is posted.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "documents/ShopDocPost.h"
#include "exchange/ImportRecord.h"
#include "payments/PlatByDoc.h"
#include "platform/value/Currency.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// The statement upper-cased, cut into its entries.
Items linkItems(const std::string& Line) {
    // Entries are separated by ";" and only the first "=" splits name from value: " a = b=c ;; d"
    // gives {"A", "B=C"} and {"D", ""}.
    Items out;
    // Values are upper-cased along with the names, so every name passed to item() has to be in
    // upper case to be found.
    const std::string upper = UpperCaseRus(Line);
    size_t at = 0;
    while (at < upper.size()) {
        size_t end = upper.find(';', at);
        if (end == std::string::npos) end = upper.size();
        const std::string p = Trim(upper.substr(at, end - at));
        at = end + 1;
        // Doubled or trailing semicolons leave empty pieces, which are no entries.
        if (p.empty()) continue;
        const size_t eq = p.find('=');
        out.push_back({Trim(p.substr(0, eq)), eq == std::string::npos ? std::string() : Trim(p.substr(eq + 1))});
    }
    return out;
}

// The first entry of a repeated name wins. A missing entry and one with an empty value both return
// an empty string; only Found tells them apart.
std::string item(const Items& I, const std::string& Name, bool* Found = nullptr) {
    for (const auto& [n, v] : I)
        if (n == Name) {
            if (Found) *Found = true;
            return v;
        }
    if (Found) *Found = false;
    return {};
}

// "owner_id": split at a "_" from the second character on; parts that are
// not numbers count as 0.
std::pair<int, int> ownerAndId(const std::string& Value) {
    // "12_345" gives {12, 345}, while "_345" and "345" give {0, 0}.
    const size_t under = Value.find('_');
    if (under == std::string::npos || under == 0) return {0, 0};
    return {StrToIntSafe(Value.substr(0, under)), StrToIntSafe(Value.substr(under + 1, 20))};
}

// Numeric columns a new row leaves null are written as 0.
void zeroNullNumbers(TImportRecord& Row) {
    using T = qx::db::FieldType;
    // Text, date and boolean columns stay null. Set() writes to the record's own values, not to
    // the column list walked here, and a later Set() of the same column replaces the zero.
    for (const auto& [column, type] : Row.Columns())
        if ((type == T::SmallInt || type == T::Integer || type == T::LargeInt || type == T::Float || type == T::Currency) &&
            Row.Get(column).isNull())
            Row.Set(column, qx::db::Value(int64_t(0)));
}

} // namespace

// Finds both documents, locks their rows, finds them again, and only then looks for an existing
// link and checks the sums. Whatever is decided after the lock has to use the second reading,
// since the first may be out of date by then.
void TcsImportFromTextFile::ImportPlatByDoc(const std::string& Given) {
    ShowProgressTable("Привязка платежей (PLATBYDOC)");
    const Items items = linkItems(Given);
    try {
        std::pair<int, int> plat, doc;
        // The statement has two forms. With a positive common owner both ids are plain numbers;
        // otherwise each id carries its own owner. IDOWNERDOC=3 with IDPLAT=15 and a lone
        // IDPLAT=3_15 both give {3, 15}.
        const int owner = StrToIntSafe(item(items, "PLATBYDOC.IDOWNERDOC"));
        if (owner > 0) {
            plat = {owner, StrToIntSafe(item(items, "PLATBYDOC.IDPLAT"))};
            doc = {owner, StrToIntSafe(item(items, "PLATBYDOC.IDDOC"))};
        } else {
            plat = ownerAndId(item(items, "PLATBYDOC.IDPLAT"));
            doc = ownerAndId(item(items, "PLATBYDOC.IDDOC"));
        }
        const int idPlat = FindMainDoc(plat.first, plat.second);
        // Each search leaves its result in MainDoc, so the payment is copied out before the search
        // for the document replaces it.
        TFoundMainDoc payment = MainDoc;
        const int idDoc = FindMainDoc(doc.first, doc.second);
        TFoundMainDoc paid = MainDoc;
        // The receipt key is built from the ids of the file, not those of the database, and has
        // the "owner_id" form whichever form the statement used.
        const std::string key = "PlatByDoc.IdPlat=" + std::to_string(plat.first) + "_" + std::to_string(plat.second) + ";" +
                                "PlatByDoc.IdDoc=" + std::to_string(doc.first) + "_" + std::to_string(doc.second) + ";";
        // Exchange files write a decimal comma as often as a point.
        const Currency sum = StrToMoney(ReplaceSubStr(",", item(items, "PLATBYDOC.SUMMA"), "."));
        const int kind = StrToIntSafe(item(items, "PLATBYDOC.TYPEKONTRAGENT"));
        if (idDoc <= 0) Protocol.push_back("***** Не найден документ основание для привязки платежа)");
        if (idPlat <= 0) Protocol.push_back("***** Не найден документ платеж для привязки платежа)");
        // A missing document has had its message above; a zero sum or a kind other than 1 and 2
        // ends the statement here without one.
        if (idDoc <= 0 || idPlat <= 0 || sum == Currency() || (kind != 1 && kind != 2)) return;
        // Money holds four decimals, so 100 raw units are 0.01.
        const Currency cent = Currency::fromRaw(100);
        // The optional hook runs between the first search and the locks, the interval in which
        // another workstation can still change either document.
        if (BeforeLinkHeld) BeforeLinkHeld(idPlat);
        TShopPlatByDoc links(shop_);
        // The payment's row, then the document's, as the allocation of the
        // payment holds them, before the links are read: another
        // workstation's allocation of either has committed and is counted
        // below, or this statement is refused and the file kept, instead of
        // a link written beside one the sums never saw.
        try {
            // Keep this order: taking the rows the other way round could leave two workstations
            // each holding the row the other needs.
            links.LockMainRow(idPlat);
            links.LockMainRow(idDoc);
        } catch (const std::exception& e) {
            // Only a conflict with another workstation gets the advice to import again; other
            // errors go to the outer handler, which refuses the statement with their own text.
            if (!IsChangedElsewhereError(e.what())) throw;
            return RefuseStatement("***** Платеж " + std::to_string(plat.first) + "_" + std::to_string(plat.second) +
                                   " или документ " + std::to_string(doc.first) + "_" + std::to_string(doc.second) +
                                   " в это время изменяется другим рабочим местом: здесь пропущен, файл нужно "
                                   "импортировать повторно");
        }
        // Their sums, dates and states as they are now that they are held; a
        // document deleted elsewhere meanwhile is not found.
        const bool platThere = FindMainDoc(plat.first, plat.second) == idPlat;
        // Replaces the copy taken before the lock; the limit check and the link below take the
        // payment's sum, date and status from here.
        payment = MainDoc;
        const bool docThere = FindMainDoc(doc.first, doc.second) == idDoc;
        paid = MainDoc;
        if (!docThere) Protocol.push_back("***** Не найден документ основание для привязки платежа)");
        if (!platThere) Protocol.push_back("***** Не найден документ платеж для привязки платежа)");
        // A search that now returns a different id counts as not found too, because the locks were
        // taken on the rows of the first ids.
        if (!docThere || !platThere) return;
        // A link within a cent of the statement's sum was imported already.
        const TSelectedRows same = SelectRows(MainConnectionName,
                                              "SELECT * FROM PlatByDoc WHERE IdDoc = :IdDoc AND IdPlat =:IdPlat AND \n"
                                              "\tTypeKontragent = :TypeKontragent AND IsInvoice = 0 AND \n"
                                              "\tSumma > :Summa1 AND Summa < :Summa2",
                                              {{"IdDoc", idDoc}, {"IdPlat", idPlat}, {"TypeKontragent", kind},
                                               {"Summa1", qx::db::Value(sum - cent)}, {"Summa2", qx::db::Value(sum + cent)}});
        // Both bounds are exclusive: for a sum of 100.00 a link of 99.995 matches, one of 99.99 or
        // 100.01 does not. The statement counts as handled, so importing a file twice adds no
        // second link and no second receipt line.
        if (!same.Empty()) {
            ++HandledCount;
            return;
        }
        Currency paidSum, allocated;
        links.CheckSummaOpl(idDoc, paidSum, false);
        links.CheckSummaToOpl(idPlat, allocated, kind, false);
        // An excess of up to one cent passes. With a document of 100.00 and 60.00 already paid,
        // 40.01 is accepted (100.00 is not below 100.00) and 40.02 is refused (100.00 is below
        // 100.01).
        if (Currency::fromDouble(paid.Summa) < sum + paidSum - cent)
            return RefuseStatement("***** Перенос платежа невозможен (превышена <Сумма оплачено по документу>)");
        // The same one-cent allowance on the payment's side; the allocated sum was asked for with
        // this statement's kind.
        if (Currency::fromDouble(payment.Summa) < sum + allocated - cent)
            return RefuseStatement("***** Перенос платежа невозможен (превышена <Сумма разнесено по платежному документу>)");
        TPlatLink link;
        link.IdDoc = idDoc;
        link.IdPlat = idPlat;
        link.DateDoc = paid.DateDoc;
        link.DatePlat = payment.DateDoc;
        link.DocStatus = paid.Status;
        link.PlatStatus = payment.Status;
        link.Summa = sum;
        link.TypeKontragent = kind;
        std::string refused;
        const int id = links.AddLink(link, "Импорт из TXT файла '" + FileName + "'", true, refused);
        // A refusal by AddLink comes back as an id of zero or less with its reason in refused, not
        // as an exception, so it has to be tested before anything is counted.
        if (id <= 0) return RefuseStatement("***** Ошибка при выполнении запроса к БД (добавление записи в PlatByDoc): " + refused);
        AddCounter("INSERT_PLATBYDOC");
        ++HandledCount;
        // The sums returned here are not read again; the calls are repeated, with true as the last
        // argument, because the new link now exists.
        links.CheckSummaOpl(idDoc, paidSum, true);
        links.CheckSummaToOpl(idPlat, allocated, kind, true);
        AddReceiptLine("PlatByDoc", std::to_string(id), key);
    } catch (const std::exception& e) {
        // Not swallowed: the reason goes to the protocol.
        RefuseStatement("***** Ошибка при чтении строки PLATBYDOC:  " + std::string(e.what()));
    }
}

void TcsImportFromTextFile::ImportDocByCell(const std::string& Given, int IdDoc, int FileSpr1, int FileSpr2, int Spr1,
                                            int Spr2) {
    importSideRow(Given, IdDoc, FileSpr1, FileSpr2, Spr1, Spr2, false);
}

void TcsImportFromTextFile::ImportDocByBatch(const std::string& Given, int IdDoc, int FileSpr1, int FileSpr2, int Spr1,
                                             int Spr2) {
    importSideRow(Given, IdDoc, FileSpr1, FileSpr2, Spr1, Spr2, true);
}

// Shared by cell and batch rows. All look-ups and checks come before the record is opened, so a
// row refused by one of them writes nothing and draws no new id.
void TcsImportFromTextFile::importSideRow(const std::string& Given, int IdDoc, int FileSpr1, int FileSpr2, int Spr1, int Spr2,
                                          bool Batch) {
    const std::string T = Batch ? "DOCBYBATCH." : "DOCBYCELL.";
    const Items items = linkItems(Given);
    const std::string line = Trim(Given);
    // A lost row keeps its document from being posted.
    auto fail = [&](const std::string& Message) {
        Protocol.push_back(Message + line);
        docError(IdDoc);
        CountRefused();
    };
    try {
        bool hasCode = false, hasId = false;
        const std::string code = item(items, T + "CODELABEL", &hasCode);
        const std::string idLabel = item(items, T + "IDLABEL", &hasId);
        // The presence of CODELABEL decides, not its value: when the entry is there, even empty,
        // IDLABEL is not consulted.
        const int label = hasCode ? FindLabelId(code) : hasId ? FindLabelId(idLabel) : 0;
        if (label <= 0) return fail(" ****** Ошибка при получении ID карточки ТМЦ. Строка: ");
        // RowIdMap leads from the file's row id to the stored one, so the goods row must have been
        // entered there before its cell or batch rows are read.
        const auto row = RowIdMap.find(UpperCaseRus(item(items, T + "IDROWDOC")));
        if (row == RowIdMap.end() || row->second <= 0)
            return fail(Batch ? " ****** Ошибка при получении ID строки основного документа (для импорта строки параллельной картотеки). Строка: "
                              : " ****** Ошибка при получении ID строки основного документа (для импорта строки ячеек). Строка: ");
        int batchCard = 0;
        if (Batch) {
            batchCard = FindLabelByBatchId(item(items, "DOCBYBATCH.IDLABELBYBATCH"));
            if (batchCard <= 0) return fail(" ****** Ошибка при получении ID карточки партии. Строка: ");
        }
        const int fileSection = StrToIntSafe(item(items, T + "IDSECTION"));
        if (fileSection <= 0)
            return fail(Batch ? " ****** Не определено IdSection в документе по партиям: "
                              : " ****** Не определено IdSection в документе по ячейкам: ");
        // Rounding comes before the test, so 0.00004 becomes 0 and is refused instead of being
        // stored as an empty quantity.
        const double kol = RoundToDigits(4, StrToFloatSafe(item(items, T + "KOL")));
        if (kol <= 0)
            return fail(Batch ? " ****** Не определено количество (DOCBYBATCH.KOL) в строке документа по партиям: "
                              : " ****** Не определено количество (DOCBYCELL.KOL) в строке документа по ячейкам: ");
        int section = 0;
        // Cell rows need a section of the document. Batch rows need one only under scheme 1;
        // otherwise section stays 0 and is stored so, though the file must still name one.
        const bool bySection = !Batch || (shop_.ShopKartByBatch && shop_.ShopKartByBatch->KartByBatchScheme == 1);
        if (bySection) {
            // Translates the file's section into the stored one: with FileSpr1 = 7 and Spr1 = 31,
            // a row with IDSECTION=7 gets 31. A side whose stored section is 0 is refused below
            // even when the file's number matches.
            if (FileSpr1 > 0 && FileSpr1 == fileSection) section = Spr1;
            else if (FileSpr2 > 0 && FileSpr2 == fileSection) section = Spr2;
            if (section <= 0) {
                // A row of neither side of the document cannot stand.
                return fail(Batch ? "Не определен IdSection в строке документа по партиям: "
                                  : "Не определен IdSection в строке документа по ячейкам: ");
            }
        }
        TImportRecord rec;
        rec.OpenNew(shop_, Batch ? "DocByBatch" : "DocByCell");
        // Done before the values are set, so the zeros remain only in numeric columns the row does
        // not fill itself.
        zeroNullNumbers(rec);
        rec.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId(Batch ? "DocByBatch" : "DocByCell"))));
        rec.Set("IDDOC", qx::db::Value(IdDoc));
        rec.Set("IDROWDOC", qx::db::Value(row->second));
        rec.Set("IDLABEL", qx::db::Value(label));
        rec.Set("IDSECTION", qx::db::Value(section));
        rec.Set("KOL", qx::db::Value(kol));
        if (Batch) {
            rec.Set("IDLABELBYBATCH", qx::db::Value(batchCard));
            rec.Set("IDSHOP", qx::db::Value(StrToIntSafe(item(items, "DOCBYBATCH.IDSHOP"))));
            rec.Set("ISDOCIN", qx::db::Value(StrToIntSafe(item(items, "DOCBYBATCH.ISDOCIN"))));
        } else {
            for (const char* c : {"IDPARTSECTION", "IDCELL", "IDSTELLAGE"})
                rec.Set(c, qx::db::Value(StrToIntSafe(item(items, T + c))));
            // The sign follows the side that matched, compared by stored section: "+" for Spr1,
            // "-" for Spr2. The column is text, so zeroNullNumbers has not filled it.
            if (section == Spr1) rec.Set("TYPEMOVE", qx::db::Value(std::string("+")));
            else if (section == Spr2) rec.Set("TYPEMOVE", qx::db::Value(std::string("-")));
        }
        rec.Post();
        // Counted after Post(), so a row whose INSERT throws is counted as refused and not as
        // handled.
        ++HandledCount;
        AddCounter(Batch ? "INSERT_DOCBYBATCH" : "INSERT_DOCBYCELL");
    } catch (const std::exception& e) {
        // An exception has the same consequences as fail(), and it stops here, so the caller can
        // go on to the next statement.
        Protocol.push_back("***** Ошибка при добавлении строки документа параллельной картотеки " + std::string(e.what()));
        Protocol.push_back("      строка: " + line);
        docError(IdDoc);
        CountRefused();
    }
}
