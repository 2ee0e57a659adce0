// The difference documents of a document counted by scanner.

#include "warehouse/ShopScannerAccept.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopDoc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopKartByCell.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <cmath>
#include <map>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Gives 0 both for a missing `Type_oper` row and for a NULL `Type_spr`; the return test in
// `MakeScannerDifferenceDocs` compares these values.
int typeSpr(TShop& Shop, int IdType) {
    const db::Value v =
        SelectOneValue(Shop.DatabaseName(), "SELECT Type_spr FROM Type_oper WHERE Id = :Id", {{"Id", db::Value(IdType)}});
    return v.isNull() ? 0 : int(v.asInt64());
}

// Finds the default counterparty by code: the dictionary record whose type is the operation type's
// `Type_spr` and whose `Code` equals `CodeSprDefault`. An empty or NULL default code matches
// nothing, and the result is then 0, which ends up as the side's `IDSPR`.
int defaultRecord(TShop& Shop, int IdType) {
    const TSelectedRows r = SelectRows(Shop.DatabaseName(),
                                       "SELECT c.Id FROM Type_oper t JOIN CommonSpr c ON c.Id_Type = t.Type_spr AND "
                                       "c.Code = t.CodeSprDefault WHERE t.Id = :Id AND t.CodeSprDefault <> ''",
                                       {{"Id", db::Value(IdType)}});
    return r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
}

// `Table` is joined into the SQL text unquoted, so it must be a constant from the code, as the
// "CommonSpr" and "Type_oper" of the callers here; only the id is bound. A missing record gives an
// empty name.
std::string nameOf(TShop& Shop, const char* Table, int Id) {
    const db::Value v = SelectOneValue(Shop.DatabaseName(), std::string("SELECT Name FROM ") + Table + " WHERE Id = :Id",
                                       {{"Id", db::Value(Id)}});
    return v.isNull() ? std::string() : Trim(v.asString());
}

} // namespace

TScannerAcceptKinds ScannerAcceptKinds(TShop& Shop, const std::string& MovesList, int IdTypeSection, char Sign) {
    TScannerAcceptKinds k;
    const TSqlCondition ids = SQLWhereFromCommaString(Trim(MovesList), "Moves.Id");
    // An empty condition would leave nothing between the two ANDs of the query below, so the
    // function has to return before `list` runs.
    if (ids.Empty()) {
        k.Message = "Настройте список видов движения для формируемых документов на Списание/  оприходование\r"
                    "(Общие параметры системы => ДОКУМЕНТЫ)";
        return k;
    }
    // Each call starts from a fresh copy of the id parameters, so the second list does not inherit
    // the first one's `IdTypeSection` and `TypeMove`.
    auto list = [&](const char* typeMove) {
        TSqlParamValues p = ids.Params;
        p.push_back({"IdTypeSection", db::Value(IdTypeSection)});
        p.push_back({"TypeMove", db::Value(std::string(typeMove))});
        std::vector<std::pair<int, std::string>> out;
        // A NULL `IsInvoice` counts as 0, so such kinds stay in the list. The order by name
        // becomes the order of the combo box items, and the first one is preselected.
        for (const auto& r : SelectRows(Shop.DatabaseName(),
                                        "SELECT Id, Name FROM Moves WHERE Status >= 0 AND " + ids.Text +
                                            " AND COALESCE(Moves.IsInvoice, 0) = 0 AND Moves.IdTypeSection = :IdTypeSection AND "
                                            "(Moves.TypeMove = :TypeMove or Moves.TypeMove = '*') ORDER BY Name",
                                        p)
                                 .Rows)
            out.push_back({int(r[0].asInt64()), Trim(r[1].asString())});
        return out;
    };
    // With '+', a line of 10 counted as 8 needs 2 taken out again, hence the "-" kinds; counted as
    // 11 it needs 1 brought in, hence the "+" kinds. A "*" kind appears in both lists, so the same
    // kind can be chosen for both.
    k.Short = list(Sign == '+' ? "-" : "+");
    k.Over = list(Sign == '+' ? "+" : "-");
    return k;
}

TfrmShopScannerAcceptKart::TfrmShopScannerAcceptKart(Component* owner) : TFormKart(owner) {
    setCaption("Подтверждение количества ТМЦ в накладной");
    setClientSize(460, 170);
    cbDirection = add<ComboBox>("cbDirection");
    cbDirection->setStyle(ComboBox::Style::DropDownList);
    cbDirection->setItems({"+ Приход", "- Расход"});
    cbDirection->setBounds(8, 8, 200, 24);
    // Direction decides both the section type and the movement signs, so a change rebuilds both
    // kind lists and drops the earlier choices.
    cbDirection->OnChange = [this](Component*) { FillLists(); };
    cbShort = add<ComboBox>("cbShort");
    cbShort->setStyle(ComboBox::Style::DropDownList);
    cbShort->setHint("Вид движения для формирования документов по ТМЦ с меньшим количеством, чем в документе");
    cbShort->setBounds(8, 44, 440, 24);
    cbOver = add<ComboBox>("cbOver");
    cbOver->setStyle(ComboBox::Style::DropDownList);
    cbOver->setHint("Вид движения для формирования документов по ТМЦ с большим количеством, чем в документе");
    cbOver->setBounds(8, 76, 440, 24);
    auto* dateLabel = add<Label>("lblDateDoc");
    dateLabel->setCaption("Дата документа");
    dateLabel->setBounds(8, 112, 100, 16);
    dtpDateDoc = add<DateTimeEdit>("dtpDateDoc");
    dtpDateDoc->setHint("Дата формируемых  документов");
    dtpDateDoc->setBounds(110, 108, 110, 22);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(260, 134, 90, 26);
    // With no modal result of its own the button does not close the dialog; the handler below sets
    // Ok only after the kind is checked.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) {
        // Only the shortage kind is required here. A missing surplus kind is accepted, because
        // `MakeScannerDifferenceDocs` refuses it only when some row is really counted over.
        if (IdMovesShort() <= 0) {
            ShowWarning("Укажите вид движения");
            return;
        }
        // The documents are made on the date chosen here.
        if (const auto d = dtpDateDoc->value()) {
            // Drops the time of day, so the documents get a plain date. If the date box has no
            // value, `Date` keeps the day set in `FormShow`.
            const auto day = std::chrono::floor<std::chrono::days>(*d);
            Date = TDateTime::fromDays(day);
        }
        setModalResult(mr::Ok);
    };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(360, 134, 90, 26);
    // The lists are filled on show and not in the constructor, because they depend on `Shop`,
    // `MovesList`, `IdType1` and `IdType2`, which the caller sets after construction.
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmShopScannerAcceptKart::FormShow() {
    if (!Shop) return;
    // A missing type or a NULL `has_row` counts as no.
    auto hasRow = [this](int Id) {
        const db::Value v = SelectOneValue(Shop->DatabaseName(), "select has_row from type_oper where id = :IdTypeOper",
                                           {{"IdTypeOper", db::Value(Id)}});
        return !v.isNull() && v.asInt64() == 1;
    };
    const bool first = hasRow(IdType1), second = hasRow(IdType2);
    Date = TDateTime::today();
    dtpDateDoc->setValue(std::chrono::time_point_cast<std::chrono::seconds>(Date.days()));
    // The user may choose a direction only when both types have `has_row` = 1. Otherwise it is
    // fixed: '-' if the second type has it, '+' if only the first or neither does.
    cbDirection->setEnabled(first && second);
    cbDirection->setItemIndex(second ? 1 : 0);
    // Must follow the choice of direction, since `FillLists` reads it through `Sign`.
    FillLists();
}

// Anything but the second item reads as '+', including -1 when nothing is selected.
char TfrmShopScannerAcceptKart::Sign() const { return cbDirection->itemIndex() == 1 ? '-' : '+'; }

void TfrmShopScannerAcceptKart::FillLists() {
    if (!Shop) return;
    // '+' takes the type of the first side as the section, '-' that of the second. `Kinds` must be
    // replaced together with the combo box items: `IdMovesShort` and `IdMovesOver` use the item
    // index directly as an index into it.
    Kinds = ScannerAcceptKinds(*Shop, MovesList, Sign() == '+' ? IdType1 : IdType2, Sign());
    std::vector<std::string> shortNames, overNames;
    for (const auto& [id, name] : Kinds.Short) shortNames.push_back(name);
    for (const auto& [id, name] : Kinds.Over) overNames.push_back(name);
    cbShort->setItems(shortNames);
    cbOver->setItems(overNames);
    // An empty list gets index -1, which `IdMovesShort` turns into 0, and the OK handler then asks
    // for a kind.
    cbShort->setItemIndex(shortNames.empty() ? -1 : 0);
    cbOver->setItemIndex(overNames.empty() ? -1 : 0);
    // OK is disabled only when the setting lists no kinds at all. A setting whose kinds merely do
    // not fit this direction gives no message and leaves the button enabled.
    BtnOk1->setEnabled(Kinds.Message.empty());
    if (!Kinds.Message.empty()) ShowInfo(Kinds.Message);
}

// 0 means no choice; the bounds check covers both index -1 and an index beyond the current list.
int TfrmShopScannerAcceptKart::IdMovesShort() const {
    const int i = cbShort->itemIndex();
    return i >= 0 && i < int(Kinds.Short.size()) ? Kinds.Short[size_t(i)].first : 0;
}

// 0 is a valid answer here and means that no surplus document can be made.
int TfrmShopScannerAcceptKart::IdMovesOver() const {
    const int i = cbOver->itemIndex();
    return i >= 0 && i < int(Kinds.Over.size()) ? Kinds.Over[size_t(i)].first : 0;
}

// A result of 0 has two meanings: with `ErrorText` set the work failed, with it empty there was
// nothing to make. Callers must look at `ErrorText` to tell them apart.
int MakeScannerDifferenceDocs(TShop& Shop, int IdDoc, const TScanTable& Table, int IdMovesShort, int IdMovesOver,
                              TDateTime Date, std::string& ErrorText, TProgressForm* Progress) {
    ErrorText.clear();
    TqxSqlConnection& conn = Shop.Connection();
    const TSelectedRows src = SelectRows(Shop.DatabaseName(), "SELECT * FROM Main WHERE Id = :Id", {{"Id", db::Value(IdDoc)}});
    if (src.Empty()) {
        ErrorText = "Не найден документ (IdDoc=" + std::to_string(IdDoc) + ")";
        return 0;
    }
    auto srcInt = [&](const char* f) { return db::intOf(src.Field(0, f)); };
    bool anyShort = false, anyOver = false;
    for (const TScanRow& r : Table.Rows) {
        // Both sides are rounded to 4 digits, as the row differences are below, so floating-point
        // noise such as 0.1 + 0.2 against 0.3 does not count as a discrepancy.
        anyShort = anyShort || RoundToDigits(4, r.KolByDoc) > RoundToDigits(4, r.Kol);
        anyOver = anyOver || RoundToDigits(4, r.Kol) > RoundToDigits(4, r.KolByDoc);
    }
    // Checked before the transaction starts, so surpluses without a kind stop the shortage
    // document as well.
    if (anyOver && IdMovesOver <= 0) {
        ErrorText = "Не указан вид движения для излишков";
        return 0;
    }
    int made = 0;
    std::vector<int> newIds;
    try {
        // Declared inside the try block, so an exception destroys the transaction object, still
        // uncommitted, before the catch body runs. One transaction spans both documents: a failure
        // in the surplus document also undoes the shortage one.
        OwnGlobalTransaction tx(conn);
        TShopDoc& service = ShopDocOf(Shop);
        TShopKartByBatch& batches = Shop.Service<TShopKartByBatch>();
        const std::string note = "Подтверждение количества по док. № " + Trim(src.Field(0, "NDOC").asString()) + " от " +
                                 FormatDateTime("dd/mm/yyyy", src.Field(0, "DATEDOC").asDateTime());
        TcsViewQuery fields;
        fields.SetSQLConnection(&conn);
        // The query is there for its columns, not its rows: the field list of `Main` drives the
        // header insert below.
        fields.SetSQL("SELECT * FROM Main WHERE Id = 0");
        fields.open();
        // Shortages first, then surpluses. A side without a kind or without differing rows is
        // skipped, so no empty header is created.
        for (auto [idMoves, isShort] : {std::pair{IdMovesShort, true}, std::pair{IdMovesOver, false}}) {
            if (idMoves <= 0 || !(isShort ? anyShort : anyOver)) continue;
            Moves kind;
            if (!Shop.ReadMoves(idMoves, kind) || kind.Id != idMoves)
                throw std::runtime_error("Не найден вид движения (Id=" + std::to_string(idMoves) + ")");
            const int id = Shop.idGenerator().NextId("MAIN");
            if (id < 1 || !SelectRows(Shop.DatabaseName(), "SELECT Id FROM Main WHERE Id = :Id", {{"Id", db::Value(id)}}).Empty())
                throw std::runtime_error("Ошибка при получении уникального ID документа (таблица MAIN)");
            // Rows already stored under the new id would silently become part of this document, so
            // their presence stops the whole run.
            if (!SelectRows(Shop.DatabaseName(), "SELECT FIRST 1 Id FROM Doc WHERE IdDoc = :Id", {{"Id", db::Value(id)}})
                     .Empty())
                throw std::runtime_error("Ошибка при получении уникального ID документа: Есть потерянные строки документа");
            // The two sides: the kind's own object, and the source's
            // counterparty (a return) or the object's default record.
            // The warehouse side is the source's side of the kind's object of
            // accounting; the other side the source's counterparty (then a
            // return) or the default record of the kind's object.
            const bool firstIsSection = srcInt("IDTYPE1") == kind.IdTypeSection || srcInt("IDTYPE2") != kind.IdTypeSection;
            // The second side is the section only when its type matches the kind's and the first
            // one's does not; if both or neither match, the first side is taken. With kind type 5
            // and source types 7 and 5, the section is `IDSPR2` and the partner `IDSPR1`.
            const int section = firstIsSection ? srcInt("IDSPR1") : srcInt("IDSPR2");
            const int partnerType = firstIsSection ? srcInt("IDTYPE2") : srcInt("IDTYPE1");
            const int partnerSpr = firstIsSection ? srcInt("IDSPR2") : srcInt("IDSPR1");
            // A kind without a default corresponding type takes the partner's own type, which
            // makes the next test true and the document a return.
            const int otherType = kind.CorrOperDefault > 0 ? kind.CorrOperDefault : partnerType;
            // Compares the dictionaries behind the types, not the type ids, so two different types
            // over the same dictionary still make a return to the source's partner.
            const bool isReturn = typeSpr(Shop, otherType) == typeSpr(Shop, partnerType);
            const int otherSpr = isReturn ? partnerSpr : defaultRecord(Shop, otherType);
            const bool in = kind.TypeMove == "+";
            // Side 1 is the receiving side. With section 12 and partner 40, a "+" return gets 12
            // and 40 as sides 1 and 2, a "-" return gets 40 and 12.
            const int type1 = in ? kind.IdTypeSection : otherType, spr1 = in ? section : otherSpr;
            const int type2 = in ? otherType : kind.IdTypeSection, spr2 = in ? otherSpr : section;
            std::vector<std::string> names;
            std::map<std::string, db::Value> v;
            // Every column gets a starting value, 0 for numeric ones and NULL for the rest,
            // because the insert names all of them and binds each from `v`.
            for (int i = 0; i < fields.fieldCount(); ++i) {
                const db::Field& f = fields.field(i);
                names.push_back(f.name());
                v[f.name()] = db::isNumericType(f.type()) ? db::Value(0) : db::Value::null();
            }
            // A column the table does not have is passed over. The key is the field's own name, so
            // the value replaces the starting one and is found again when the parameters are
            // bound.
            auto set = [&](const char* Name, const db::Value& Value) {
                if (const db::Field* f = fields.findField(Name)) v[f->name()] = Value;
            };
            set("ID", db::Value(id));
            set("IDPARENTDOC", db::Value(IdDoc));
            set("DATEDOC", db::Value::date(Date.datePart(), DatePart::Date));
            set("IDMOVES", db::Value(idMoves));
            set("TYPEMOVE", db::Value(kind.TypeMove));
            set("PRIM", db::Value(note));
            set("ISNP", db::Value(kind.UseNP && kind.DefaultNP ? 1 : 0));
            set("IDTYPE1", db::Value(type1));
            set("IDSPR1", db::Value(spr1));
            set("IDTYPE2", db::Value(type2));
            set("IDSPR2", db::Value(spr2));
            set("NAMESPR1", db::Value(nameOf(Shop, "CommonSpr", spr1)));
            set("NAMESPR2", db::Value(nameOf(Shop, "CommonSpr", spr2)));
            set("NAMETYPE1", db::Value(nameOf(Shop, "Type_oper", type1)));
            set("NAMETYPE2", db::Value(nameOf(Shop, "Type_oper", type2)));
            TcsViewQuery insert;
            insert.SetSQLConnection(&conn);
            insert.SetSQL(InsertSQLText(names, "Main"));
            for (const std::string& n : names) insert.ParamByName(n) = v[n];
            insert.ExecSQL();
            TcsViewQuery row;
            row.SetSQLConnection(&conn);
            row.SetSQL("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, InputKolLarge, KoefLarge, Cena, Summa, "
                       "IdDocBack, IdRowBack) VALUES (GEN_ID(Doc, 1), :IdDoc, :IdLabel, :Kol, :InputKol, :InputKolLarge, "
                       ":KoefLarge, :Cena, :Summa, :IdDocBack, :IdRowBack)");
            // Prepared once for each document, then executed for each differing row with new
            // parameter values.
            row.Prepare();
            for (const TScanRow& r : Table.Rows) {
                // Advances before the row is tested, so skipped rows count too. When both
                // documents are made, each scan row is counted twice, and the progress maximum has
                // to allow for that.
                if (Progress) Progress->SetPosition(Progress->Position() + 1);
                // The sign selects the rows of this pass: 10 in the document and 7 counted gives 3
                // for shortages and -3 for surpluses, so the row enters only the first document.
                const double diff = RoundToDigits(4, isShort ? r.KolByDoc - r.Kol : r.Kol - r.KolByDoc);
                if (!(diff > 0)) continue;
                double packs = 0, pieces = diff;
                if (kind.AutoMakeLarge && r.LargeKoef > 0) {
                    // A difference of 25 with 10 in a pack gives 2 packs and 5 pieces; `Kol` still
                    // holds the full 25. The test for a positive `LargeKoef` prevents division by
                    // zero.
                    packs = std::trunc(diff / r.LargeKoef);
                    pieces = RoundToDigits(4, diff - packs * r.LargeKoef);
                }
                // `r.Id` is stored as the returned row's id, so the scan table must hold `Doc` row
                // ids of the document `IdDoc`. Goods with no such id get no back link.
                const bool back = isReturn && kind.UseBack && r.Id > 0;
                row.ParamByName("IdDoc") = id;
                row.ParamByName("IdLabel") = r.IdLabel;
                row.ParamByName("Kol") = diff;
                row.ParamByName("InputKol") = pieces;
                row.ParamByName("InputKolLarge") = packs;
                row.ParamByName("KoefLarge") = r.LargeKoef;
                row.ParamByName("Cena") = r.Cena;
                row.ParamByName("Summa") = RoundToDigits(4, diff * r.Cena);
                row.ParamByName("IdDocBack") = back ? IdDoc : 0;
                row.ParamByName("IdRowBack") = back ? r.Id : 0;
                row.ExecSQL();
            }
            std::string error;
            // `made` is still 0 only during the first document, so the text is set once.
            if (Progress && made == 0) {
                Progress->SetLines({"Пересчет налогов в сформированных документах"});
                Progress->UpdateText();
            }
            // Runs after the rows are inserted, since the taxes are computed over the document's
            // stored rows, and before posting.
            if (!service.RecalcNalog(id, true, error, true, false)) throw std::runtime_error(error);
            // An outgoing document of a kind that spreads itself over storage
            // places takes its places here, as a saved draft of the kind
            // would (reserved while it stays a draft).
            if (kind.AutoDocByCell && kind.TypeMove == "-" && Shop.UseKartByCell) {
                TShopKartByCell cells(conn);
                if (!cells.AssignCellsForDoc(id, kind.DefaultStatus != 1, error)) throw std::runtime_error(error);
            }
            // Incoming documents get their batches through `MakeDocInByLastBatch`, others have
            // existing ones assigned. A false result aborts both documents with the text in
            // `error`.
            if (batches.UseKartByBatch) {
                const bool split = kind.TypeMove == "+" ? batches.MakeDocInByLastBatch(id, error)
                                                        : batches.AssignBatchesForDocOut(id, false, error);
                if (!split) throw std::runtime_error(error);
            }
            // Posting comes last, when rows, taxes, storage places and batches are in place.
            if (kind.DefaultStatus == 1) {
                // Success of `ChangeStatus` is judged by `error` staying empty, so text left by an
                // earlier call would pass for a failure.
                error.clear();
                service.ChangeStatus(id, 0, kind, "Подтверждение количества в накладных", error, false);
                if (!error.empty()) throw std::runtime_error(error);
            }
            ++made;
            newIds.push_back(id);
        }
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return 0;
    }
    // Logged after the commit, so a run that was rolled back leaves no entries. The source
    // document gets its entry even when nothing differed and no document was made.
    if (Shop.User) {
        Shop.User->WriteDocAction(0, IdDoc, 0, "Main", "Подтверждение количества в накладной", 0);
        const std::string madeFrom = "Подтверждение количества в накладной № " + Trim(src.Field(0, "NDOC").asString()) +
                                      " от " + FormatDateTime("dd/mm/yyyy", src.Field(0, "DATEDOC").asDateTime()) +
                                      "(IdDoc=" + std::to_string(IdDoc) + ")";
        for (int id : newIds) Shop.User->WriteDocAction(0, id, 2, "Main", madeFrom, 0);
    }
    return made;
}
