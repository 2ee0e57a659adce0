/*
 * Keeps the bills of materials of production goods and turns a production receipt into write-off
 * documents for the components it used up. ReadSettings has to run first: MakeOutFactoryDoc relies
 * on the lists of movement kinds and the costs object it loads, and it also fills the shared
 * ProductionSpecification. The rows AddComponent writes to LabelCalculation are the ones
 * MakeOutFactoryDoc later multiplies by the receipt's quantities. Posting, deletion, recalculation
 * and prices go through the callbacks of ProductionDocWork, which must be filled from outside
 * before a write-off can be formed. The removal of earlier write-offs and the making of new ones
 * share one transaction.
 */
#include "costing/ShopCalculation.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The section name is part of the key the settings are stored under, and a message of
// MakeOutFactoryDoc sends the user to it by this name. Changed here alone, values already stored
// would no longer be found.
constexpr const char* kProductionSection = "ПРОИЗВОДСТВО";
constexpr const char* kCategories = "TableName=LabelCategory;FieldId=Id;FieldName=Name";
constexpr const char* kMoves = "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Name;FilterText=Status>=0";

} // namespace

TShopCalculation::TShopCalculation(TShop* Shop) : shop_(Shop) {}

TShopCalculation::~TShopCalculation() = default;

// The object is looked up on each call, so a service built without one can exist before MainShop
// is set. With neither present it throws; inside MakeOutFactoryDoc the general handler catches
// that and reports it.
TShop& TShopCalculation::shop() {
    TShop* s = shop_ ? shop_ : MainShop;
    if (!s) throw std::logic_error("the production service needs the business object");
    return *s;
}

void TShopCalculation::ReadSettings(TcsCommonSetting& Settings) {
    Settings.ReadTableSet(kProductionSection, "CategoriesList1", CategoriesList1, kCategories, "",
                          "Список категорий <Продукты производства>");
    Settings.ReadTableSet(kProductionSection, "CategoriesList2", CategoriesList2, kCategories, "",
                          "Список категорий <Составляющие для производства>");
    CategoriesList2 = Trim(CategoriesList2);
    // Specifications stay switched off until the setting is turned on, since the default is false.
    UseCalculation = Settings.ReadBool(kProductionSection, "UseCalculation", false, "Разрешено вводить спецификацию на производство");
    AutoMakeCosting = Settings.ReadBool(kProductionSection, "AutoMakeCosting", false,
                                        "Автоформирование статей затрат в справочнике прямых затрат");
    // A single id, unlike the movement lists: 0 means that no costs object was chosen. It becomes
    // the first side (IdType1) of each write-off document.
    IdTypeOperCosting = Settings.ReadTableValue(
        kProductionSection, "IdTypeOperCosting",
        "TableName=Type_oper;FieldId=Id;FieldCode=Code;FieldName=Name;FilterText=(Status>=0) and (Type_spr>0)", 0,
        "Объект учета <Затраты>");
    Settings.ReadTableSet(kProductionSection, "IdMovesOutFactory", IdMovesOutFactory, kMoves, "",
                          "Вид движения <Списание в производство>");
    Settings.ReadTableSet(kProductionSection, "IdMovesInFactory", IdMovesInFactory, kMoves, "",
                          "Виды движения <Приход из производства>");
    // Report scripts read the costs object from the report variables, which hold the value of this
    // moment. The same goes for the two ProductionSpecification fields below: after a changed
    // setting, ReadSettings has to run again to refresh them.
    ReportVariables().Set("IdTypeOperCosting", Variant(IdTypeOperCosting));
    ProductionSpecification().ProductCategories = Trim(CategoriesList1);
    ProductionSpecification().Enabled = UseCalculation;
}

// One query serves all products and belongs to the service. The returned reference is therefore
// good until the next call, which closes the set and refills it for another product; copy what you
// need before asking for a second composition.
TcsQuery& TShopCalculation::GetComposition(int IdLabel) {
    if (!CompositionQuery) {
        CompositionQuery = std::make_unique<TcsQuery>();
        CompositionQuery->SetDatabaseName(shop().DatabaseName());
        CompositionQuery->AutoApplyUpdatesOnPost = true;
        CompositionQuery->SetSqlText("SELECT * FROM LabelCalculation WHERE IdLabelParent = :IdLabelParent");
    }
    // Closed before the parameter changes, so that the open below runs the statement again for the
    // new product instead of keeping the former rows.
    CompositionQuery->close();
    CompositionQuery->ParamByName("IdLabelParent")->set(qx::db::Value(IdLabel));
    CompositionQuery->open();
    return *CompositionQuery;
}

// Removes all components of one product straight in the table. A set opened earlier by
// GetComposition is not refreshed by this; ask for it again. The same holds after AddComponent.
bool TShopCalculation::ClearComposition(int IdLabel) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&shop().Connection());
    q.SetSQL("DELETE FROM LabelCalculation "
             "WHERE IdLabelParent = :IdLabelParent");
    q.ParamByName("IdLabelParent") = qx::db::Value(IdLabel);
    return shop().ExecQuery(&q);
}

// Kol is the quantity for one calculation lot of the parent, whose size is the parent's
// Label.CalcKol, not necessarily for one unit. IdSection names the section the component is
// written off from; with a value below 1, MakeOutFactoryDoc takes the receipt's section instead.
// The method itself does not look for an existing row of the same component.
bool TShopCalculation::AddComponent(int IdLabelParent, int IdLabel, double Kol, int IdSection) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&shop().Connection());
    q.SetSQL("INSERT INTO LabelCalculation (IdLabelParent, IdLabel, IdSection, Kol)"
             "VALUES (:IdLabelParent, :IdLabel, :IdSection, :Kol)");
    q.ParamByName("IdLabelParent") = qx::db::Value(IdLabelParent);
    q.ParamByName("IdLabel") = qx::db::Value(IdLabel);
    q.ParamByName("IdSection") = qx::db::Value(IdSection);
    q.ParamByName("Kol") = qx::db::Value(Kol);
    return shop().ExecQuery(&q);
}

namespace {

constexpr const char* kWriteOffNote = "Формирование документов <Списание на производство>";

// A refusal that stops the write-off and takes back all it did; its text is
// what the user reads.
struct WriteOffRefused : TStateRefused {
    using TStateRefused::TStateRefused;
};

// Sums and columns from the outer joins can be null; such a value counts as 0, and a null text as
// an empty one.
double writeOffNumber(const qx::db::Value& V) { return V.isNull() ? 0.0 : V.asNumber(); }
std::string writeOffText(const qx::db::Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

// The ids of a comma list of a setting; anything that is no id is left out.
std::vector<int> settingIds(const std::string& List) {
    // Both separators are accepted: "3; 5,0" gives 3 and 5. Order and repeated ids are kept, so
    // "5;5" gives 5 twice.
    std::string t = List;
    std::replace(t.begin(), t.end(), ';', ',');
    std::vector<int> ids;
    for (const std::string& item : SplitText(t, ','))
        if (const int id = StrToIntSafe(Trim(item)); id > 0) ids.push_back(id);
    return ids;
}

// Gives the name of the record the query stands on, trimmed, or an empty text when there is no
// record, no Name column or a null in it. The callers can thus put it into messages and headers
// without checks.
std::string recordName(TcsViewQuery& Q) {
    if (Q.isEmpty()) return {};
    const qx::db::Field* f = Q.findField("Name");
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// A text cut to its column.
void setHeaderText(qx::db::DataSet& D, const char* Name, const std::string& Text) {
    // The length is counted in characters, not bytes, so a Cyrillic letter is never cut in half. A
    // field that reports size 0 has no limit here and takes the text whole.
    qx::db::Field& f = D[Name];
    std::string v = Text;
    if (f.size() > 0 && Utf8Length(v) > static_cast<int>(f.size())) v = SubStr(v, 1, static_cast<int>(f.size()));
    f.setAsString(v);
}

// One write-off document: its section and article, and the quantity of
// each component (by goods id, in id order).
struct WriteOffDoc {
    int IdSection = 0;
    int IdArticle = 0;
    std::map<int, double> Kol;
};

} // namespace

// Forms the write-offs of receipt IdDoc anew and returns how many documents were made. It checks
// the set-up and the receipt, locks the receipt, removes its earlier write-offs, expands the
// products into components and posts one document per section and article. A result of 0 can mean
// a refusal, an error or nothing to write off; ErrorText, emptied at the start, tells a reported
// problem from the last case.
int TShopCalculation::MakeOutFactoryDoc(int IdDoc) {
    ErrorText.clear();
    if (IdDoc <= 0) return 0;
    // Each message replaces the one before, so ErrorText ends up with the last one shown.
    auto tell = [this](const std::string& Text) {
        ErrorText = Text;
        ShowInfo(Text);
    };
    int formed = 0;
    bool missingArticle = false;
    try {
        if (settingIds(IdMovesOutFactory).empty()) {
            tell("Не настроен список видов движения <Списание в производство> (Общие параметры системы => ПРОИЗВОДСТВО)");
            return 0;
        }
        // These three callbacks are required before anything is touched, because the write-off
        // cannot be completed without them. GetPrice is optional: without it the rows get price 0.
        const TProductionDocWork& work = ProductionDocWork();
        if (!work.ChangeStatus || !work.DeleteDoc || !work.RecalcNalog) {
            tell("Формирование документов <Списание в производство> недоступно: документы не подключены");
            return 0;
        }
        TShop& s = shop();
        const std::string db = s.DatabaseName();

        // The write-off kind of each object of accounting of the sections.
        std::map<int, int> outMoves;
        for (int id : settingIds(IdMovesOutFactory)) {
            Moves m;
            // A kind that cannot be read or names no object of accounting for its section is
            // passed over. The key must be unique, since the document's kind is later found by the
            // object of its section; a kind listed twice in the setting is refused here as well.
            if (!s.ReadMoves(id, m) || m.IdTypeSection <= 0) continue;
            if (outMoves.count(m.IdTypeSection)) {
                tell("Проверьте настройку видов движения для списания в производство\rДля объекта учета <" +
                     recordName(s.GetTypeOper(m.IdTypeSection)) + "> указано более одного вида движения");
                return 0;
            }
            outMoves[m.IdTypeSection] = id;
        }

        const TSelectedRows header = SelectRows(db, "SELECT * FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
        if (header.Empty()) {
            tell("Не найден документа ID=" + std::to_string(IdDoc));
            return 0;
        }
        Moves receiptMove;
        if (const int idMoves = qx::db::intOf(header.First("IdMoves")); idMoves > 0) s.ReadMoves(idMoves, receiptMove);
        const qx::db::Value dateDoc = header.First("DateDoc");
        const std::string nDoc = writeOffText(header.First("NDoc"));
        // Components without a section of their own leave the section the
        // receipt took the products into.
        const int receiptSection =
            qx::db::intOf(header.First(Trim(receiptMove.TypeMove) == "+" ? "IdSpr1" : "IdSpr2"));
        // Checked before the transaction starts, so a receipt without rows leaves its earlier
        // write-offs as they are.
        if (qx::db::intOf(SelectOneValue(db, "SELECT COUNT(*) FROM Doc WHERE IdDoc = :IdDoc",
                                    {{"IdDoc", qx::db::Value(IdDoc)}})) == 0) {
            tell("Не найдено строк документа");
            return 0;
        }
        OwnGlobalTransaction tx(s.Connection());
        // The receipt is held while its write-offs are made again: a second
        // workstation forming them meanwhile waits, then finds these and
        // takes them back, instead of writing the components off twice.
        RequireLockedState(s.Connection(), {.Table = "Main",
                                            .KeyColumn = "Id",
                                            .Key = qx::db::Value(IdDoc),
                                            .Columns = "Id",
                                            .Allows = {},
                                            .Refusal = "Не найден документа ID=" + std::to_string(IdDoc),
                                            .Busy = {}});
        // One closed write-off (Status above 1) blocks the whole run. The check stands after the
        // lock and before the first deletion, so this return leaves the data unchanged.
        if (!SelectRows(db, "SELECT Id FROM Main WHERE IdParentDoc = :IdDoc AND Type1 = 0 AND Status > 1",
                        {{"IdDoc", qx::db::Value(IdDoc)}})
                 .Empty()) {
            tell("Есть закрытые документы 'Списание в производство'");
            return 0;
        }
        // The earlier write-offs go through the document service: posted
        // ones are taken back to draft first, so their stock comes back.
        const TSelectedRows earlier =
            SelectRows(db, "SELECT Id, Status FROM Main WHERE IdParentDoc = :IdDoc AND Type1 = 0 ORDER BY Id",
                       {{"IdDoc", qx::db::Value(IdDoc)}});
        // A hook between reading the earlier write-offs and removing them; it does nothing unless
        // it is set.
        if (StepProbe) StepProbe("earlier read");
        for (const auto& row : earlier.Rows) {
            const int id = qx::db::intOf(row[0]);
            std::string error;
            // With closed documents ruled out above, a status above 0 here means a posted one.
            // Drafts skip this step and are deleted directly.
            if (qx::db::intOf(row[1]) > 0 && !work.ChangeStatus(s, id, kWriteOffNote, error))
                throw WriteOffRefused(error.empty() ? "Ошибка при изменении статуса документа (ID = " +
                                                          std::to_string(id) + ")"
                                                    : error);
            if (!work.DeleteDoc(s, id, kWriteOffNote, error))
                throw WriteOffRefused("Ошибка при удалении документа (ID = " + std::to_string(id) + ")" +
                                      (error.empty() ? std::string() : "\r" + error));
        }

        // The receipt's products expanded through their bills of materials.
        const TSelectedRows expanded = SelectRows(
            db,
            "SELECT LabelCalculation.IdSection, LabelCalculation.IdLabel, Label.IdDirectCosting, Label.CalcKol, \n"
            "\tSUM(Doc.Kol * LabelCalculation.Kol) AS k\n"
            "FROM (Doc \n"
            "\tLEFT OUTER JOIN LabelCalculation ON Doc.IdLabel = LabelCalculation.IdLabelParent )\n"
            "\tLEFT OUTER JOIN Label ON LabelCalculation.IdLabelParent = Label.Id\n"
            "WHERE Doc.IdDoc = :IdDoc \n"
            "GROUP BY LabelCalculation.IdSection, Label.IdDirectCosting, LabelCalculation.IdLabel, Label.CalcKol\n"
            "ORDER BY LabelCalculation.IdSection, Label.IdDirectCosting, LabelCalculation.IdLabel",
            {{"IdDoc", qx::db::Value(IdDoc)}});
        // One document per section written off from and article; a product
        // without an article has nothing to book its materials to.
        std::map<std::pair<int, int>, WriteOffDoc> docs;
        for (size_t i = 0; i < expanded.Rows.size(); ++i) {
            const int component = qx::db::intOf(expanded.Field(i, "IdLabel"));
            if (component <= 0) continue;  // goods without a bill of materials
            const int article = qx::db::intOf(expanded.Field(i, "IdDirectCosting"));
            // The article is that of the product, not of the component. Products without one are
            // left out while the others go on, and the user is warned at the end.
            if (article <= 0) {
                missingArticle = true;
                continue;
            }
            const int own = qx::db::intOf(expanded.Field(i, "IdSection"));
            const int section = own >= 1 ? own : receiptSection;
            // CalcKol is the product quantity the bill of materials is written for; 0 or null
            // counts as 1, which also avoids a division by zero. With 10 pieces received, 3 of a
            // component per lot and a CalcKol of 5, the write-off is 10 * 3 / 5 = 6.
            double divisor = writeOffNumber(expanded.Field(i, "CalcKol"));
            if (divisor == 0) divisor = 1;
            WriteOffDoc& d = docs[{section, article}];
            d.IdSection = section;
            d.IdArticle = article;
            // Added up, not assigned: the same component can arrive in several rows, from products
            // with different CalcKol, or once with the receipt's section given outright and once
            // by default.
            d.Kol[component] += writeOffNumber(expanded.Field(i, "k")) / divisor;
        }

        // Opened after the old write-offs are gone and used for appending headers. Posting has to
        // write each header at once, because the rows and the recalculation that follow refer to
        // it by id.
        TcsQuery head;
        head.SetDatabaseName(db);
        head.AutoApplyUpdatesOnPost = true;
        head.SetSqlText("SELECT * FROM Main WHERE IdParentDoc = :IdDoc");
        head.ParamByName("IdDoc")->set(qx::db::Value(IdDoc));
        head.open();
        const std::string costsName = recordName(s.GetTypeOper(IdTypeOperCosting));
        for (const auto& [key, d] : docs) {
            // The object of accounting follows from the section, and the movement kind from that
            // object, through the map built above.
            const int idType2 = s.GetTypeOperBySpr(d.IdSection);
            const auto kind = outMoves.find(idType2);
            if (kind == outMoves.end()) {
                // The documents formed so far stay.
                tell("Не найден вид движения <Списание в производство> для объекта учета <" +
                     recordName(s.GetTypeOper(idType2)) + ">");
                break;
            }
            Moves move;
            s.ReadMoves(kind->second, move);
            // The id is drawn before the header is posted, since the rows of Doc need it as their
            // IdDoc.
            const int id = s.idGenerator().NextId("Main");
            head.append();
            // Done before the assignments below, so numeric columns that are not filled in here
            // hold 0 instead of null.
            NullNumericFieldsToZero(head);
            head["Id"].setAsInteger(id);
            head["IdParentDoc"].setAsInteger(IdDoc);
            if (!dateDoc.isNull()) head["DateDoc"].setValue(dateDoc);
            setHeaderText(head, "NDoc", nDoc);
            // Side 1 is the costs object with the product's article, side 2 the section the
            // components leave. The names are stored beside the ids, cut to their columns.
            head["IdType1"].setAsInteger(IdTypeOperCosting);
            setHeaderText(head, "NameType1", costsName);
            head["IdSpr1"].setAsInteger(d.IdArticle);
            setHeaderText(head, "NameSpr1", recordName(s.GetCommonSpr(d.IdArticle)));
            head["IdType2"].setAsInteger(idType2);
            setHeaderText(head, "NameType2", recordName(s.GetTypeOper(idType2)));
            head["IdSpr2"].setAsInteger(d.IdSection);
            setHeaderText(head, "NameSpr2", recordName(s.GetCommonSpr(d.IdSection)));
            head["IdMoves"].setAsInteger(move.Id);
            setHeaderText(head, "TypeMove", move.TypeMove);
            head["Status"].setAsInteger(0);
            // Type1 = 0 together with IdParentDoc is how the next run recognises its earlier
            // write-offs, both in the check for closed ones and in the removal. Change this value
            // and those two queries together, or old documents would stay beside the new ones.
            head["Type1"].setAsInteger(0);
            head.post();
            ++formed;

            // A list price is taken when the movement kind asks for it (TypeCena1 of 3) and names
            // a price number: NPriceCena1 = 2 reads the column "CenaPrice2" for the shop of the
            // kind. Otherwise the rows are written with price and sum 0.
            const bool listPrice = move.TypeCena1 == 3 && move.NPriceCena1 > 0 && work.GetPrice;
            for (const auto& [component, kol] : d.Kol) {
                const double price =
                    listPrice ? work.GetPrice(s, move.IdShop, component, "CenaPrice" + std::to_string(move.NPriceCena1))
                              : 0.0;
                try {
                    // The quantity goes in unrounded, the sum with two decimals: 0.333 at a price
                    // of 10 gives 3.33.
                    ExecStatement(db,
                                  "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol,Cena,Summa)"
                                  "VALUES (:Id, :IdDoc, :IdLabel, :Kol, :InputKol,:Cena,:Summa)",
                                  {{"Id", qx::db::Value(s.idGenerator().NextId("Doc"))},
                                   {"IdDoc", qx::db::Value(id)},
                                   {"IdLabel", qx::db::Value(component)},
                                   {"Kol", qx::db::Value(kol)},
                                   {"InputKol", qx::db::Value(kol)},
                                   {"Cena", qx::db::Value(price)},
                                   {"Summa", qx::db::Value(RoundToDigits(2, kol * price))}});
                } catch (const std::exception& e) {
                    LogSwallowedError(std::string("a row of a write-off to production: ") + e.what());
                    tell("Ошибка при добавлении записи в таблицу 'DOC'");
                }
            }
            std::string error;
            // Recalculated while still a draft and with its rows in place, then posted. A refusal
            // of either step throws, which gives up the documents formed before it too.
            if (!work.RecalcNalog(s, id, error))
                throw WriteOffRefused("Ошибка при пересчете документа (ID = " + std::to_string(id) + ")" +
                                      (error.empty() ? std::string() : "\r" + error));
            // The same callback that took posted documents back to draft above; called on a new
            // draft, it posts it.
            if (!work.ChangeStatus(s, id, kWriteOffNote, error))
                throw WriteOffRefused("Ошибка при проведении документа (ID = " + std::to_string(id) + ")" +
                                      (error.empty() ? std::string() : "\r" + error));
        }
        head.close();
        // The removed write-offs and the new documents become final together, also when the loop
        // ended early for want of a movement kind.
        tx.commit();
    } catch (const TStateRefused& e) {
        // A document's service said no, or the receipt is gone or held too
        // long elsewhere: nothing is kept.
        formed = 0;
        // Cleared along with the count, so the user reads the refusal alone and no warning about a
        // write-off that did not take place.
        missingArticle = false;
        tell(e.what());
    } catch (const std::exception& e) {
        // Unexpected errors are shown by ReportError, so the text is stored directly instead of
        // through tell, which would open a second box.
        formed = 0;
        missingArticle = false;
        ErrorText = e.what();
        ReportError("TShopCalculation", "MakeOutFactoryDoc", "Формирование документов на списание в производство",
                    true);
    }
    // By now the transaction has ended, so the receipt is not held while the user reads these
    // boxes.
    if (missingArticle)
        ShowWarning("Внимание !!! Для ТМЦ у которых не указана статья прямых затрат, материалы списаны не будут");
    if (formed > 0) ShowInfo("Сформировано документов: " + std::to_string(formed));
    return formed;
}

// One object for the whole program, made on first use. It is returned by reference so that the
// document service can put its callbacks in and MakeOutFactoryDoc finds them.
TProductionDocWork& ProductionDocWork() {
    static TProductionDocWork work;
    return work;
}

// Shared in the same way; ReadSettings writes the product categories and the switch into it, and
// until then it holds its defaults.
TProductionSpecification& ProductionSpecification() {
    static TProductionSpecification spec;
    return spec;
}
