// Copying into the script document object from a saved document, and the
// document form opened from scripts.

#include "documents/csDocument.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "documents/DocHeaderWrite.h"
#include "documents/ShopDoc.h"
#include "documents/DocFormLinks.h"
#include "platform/db/Field.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <set>

namespace {

// A refusal's text begins with the name of the method that raised it. CopyDocumentFrom repeats the
// checks of the two copies it calls so that an unusable target is reported under its own name; a
// missing source still comes out under the prefix of CopyHeaderFrom.
const char* const kPrefixCopyDoc = "TcsDocument.CopyDocumentFrom (Копирование документа): ";
const char* const kPrefixCopyHeader = "TcsDocument.CopyHeaderFrom (Копирование заголовка документа): ";
const char* const kPrefixCopyRows = "TcsDocument.CopyDocRowFrom (Копирование строк документа): ";
const char* const kPrefixForm = "TcsDocument.InteractiveShowDocument (Форма документа): ";

// What a document gathers after it is saved (payments, receipts, shipping,
// returns, bookkeeping, the parent) and the origin of an imported one (the
// base it came from and its id there): a copy starts without it.
bool derivedColumn(const std::string& Upper) {
    // Names are compared in upper case, so the caller converts first. The KKM_ test matches only
    // at the start of the name: "KKM_X" is derived by the prefix, while "ISKKM" is derived only
    // because it is listed.
    static const std::set<std::string> names = {
        "ID",          "STATUS",         "SUMMAOPL",      "SUMMAOPLV",      "ISKKM",          "DATETIME_KKM",
        "SUMMABACK",   "SUMMABACKV",     "SUMMABACKBYDOC", "KOLINVOICEOUT", "SUMMAINVOICEOUT", "BUHSTATE",
        "BUHSTATE_DATE", "IDPARENTDOC",  "IDUSERCONNECTION", "ERRSTATUS",   "IDOWNERDOC",     "IDINOWNER"};
    return names.count(Upper) > 0 || Upper.rfind("KKM_", 0) == 0;
}

} // namespace

// Overwrites the header being edited with the source's fields, then puts back what makes it this
// document: its id, its kind of movement and draft status. Nothing is saved here; the values wait
// in the header for SaveDocument. The target must be open in the new or edited state, and each
// check comes before the first field is written, so a refusal leaves the header as it was.
bool TcsDocument::CopyHeaderFrom(int IdDocSource) {
    if (IdDocument <= 0 || !Header() || !Header()->active() || qx::db::intOf(*Header(), "Id") <= 0) {
        setError(std::string(kPrefixCopyHeader) + "Документ не найден: (IdDoc=" + std::to_string(IdDocument) + ")");
        return false;
    }
    if (GetHeaderState() == 0) {
        setError(std::string(kPrefixCopyHeader) + "Документ не в состоянии изменения данных");
        return false;
    }
    TcsViewQuery& source = ShopDocOf(shop_).OpenHeader(IdDocSource);
    if (IdDocSource == 0 || source.isEmpty()) {
        setError(std::string(kPrefixCopyHeader) + "Не указан или указан несуществующий документ-источник (IdDocSource=" +
                 std::to_string(IdDocSource) + ")");
        return false;
    }
    qx::db::DataSet& h = *Header();
    // Fields are matched by name, not position, and a source field with no counterpart in the
    // header is skipped. Derived columns are emptied instead of skipped, so a value the target
    // already had does not survive either.
    for (int i = 0; i < source.fieldCount(); ++i) {
        const qx::db::Field& s = source.field(i);
        const std::string name = UpperCaseRus(s.name());
        qx::db::Field* d = h.findField(name);
        if (!d) continue;
        if (derivedColumn(name)) d->setValue(qx::db::Value::null());
        else d->setValue(s.value());
    }
    // The loop has just emptied Id and Status and taken IdMoves from the source, so these must
    // come after it. The kind of movement stays the target's own: a source of kind 5 copied into a
    // document of kind 7 gives IdMoves 7, and a simple document gets 0.
    h["Id"].setAsInteger(IdDocument);
    h["IdMoves"].setAsInteger(IsSimpleDocument ? 0 : Moves.Id);
    h["IsInvoice"].setAsInteger(Moves.IsInvoice ? 1 : 0);
    h["Status"].setAsInteger(0);
    NullNumericFieldsToZero(h);
    // The loop already wrote both fields. Passing them through SetHeaderValue sends them the same
    // way as a script's own assignment, after the null numbers have been turned into zeros.
    SetHeaderValue("IdType1", Variant(qx::db::intOf(h, "IdType1")));
    SetHeaderValue("IdType2", Variant(qx::db::intOf(h, "IdType2")));
    return true;
}

// The reading itself is ReadDocRow's work; this method adds the state checks and brings the row
// count up to date. A simple document is refused because it holds no rows.
bool TcsDocument::CopyDocRowFrom(int IdDocSource) {
    if (IdDocument <= 0 || !Header() || !Header()->active() || qx::db::intOf(*Header(), "Id") <= 0) {
        setError(std::string(kPrefixCopyRows) + "Документ не найден: (IdDoc=" + std::to_string(IdDocument) + ")");
        return false;
    }
    if (GetHeaderState() == 0) {
        setError(std::string(kPrefixCopyRows) + "Документ не в состоянии изменения данных");
        return false;
    }
    if (IsSimpleDocument) {
        setError(std::string(kPrefixCopyRows) + "Операция допустима только для документов товародвижения");
        return false;
    }
    const bool ok = ReadDocRow(IdDocSource);
    // The count is taken by walking the whole local table, also when ReadDocRow failed, so
    // CountRow tells what is really there. It is 0 when there is no local table. The walk ends
    // past the last row, hence the return to the first one.
    CountRow = 0;
    if (localTable_)
        for (localTable_->first(); !localTable_->eof(); localTable_->next()) ++CountRow;
    if (localTable_) localTable_->first();
    return ok;
}

// The header goes first, and when it is refused the rows are not touched. For a simple document
// the header is the whole copy. When the rows fail, the result is false but the header values
// already copied stay in the object.
bool TcsDocument::CopyDocumentFrom(int IdDocSource) {
    if (IdDocument <= 0 || !Header() || !Header()->active() || qx::db::intOf(*Header(), "Id") <= 0) {
        setError(std::string(kPrefixCopyDoc) + "Документ не найден: (IdDoc=" + std::to_string(IdDocument) + ")");
        return false;
    }
    if (GetHeaderState() == 0) {
        setError(std::string(kPrefixCopyDoc) + "Документ не в состоянии изменения данных");
        return false;
    }
    if (!CopyHeaderFrom(IdDocSource)) return false;
    return IsSimpleDocument || CopyDocRowFrom(IdDocSource);
}

// DocState is 0 to view, 1 to edit and 2 to create; another value falls back to viewing. The order
// is checks, lock, header preparation, form, and then the object is pointed at what the form
// saved. The result is true after viewing or when the form returned an id.
bool TcsDocument::InteractiveShowDocument(int DocState, int IdMovesForNew, int IdType1ForNew, int IdType2ForNew) {
    if (DocState < 0 || DocState > 2) DocState = 0;
    if (DocState != 2 && (IdDocument <= 0 || !headerHasRow() || qx::db::intOf(*Header(), "Id") <= 0)) {
        setError(std::string(kPrefixForm) + "Документ не найден: (IdDoc=" + std::to_string(IdDocument) + ")");
        return false;
    }
    // This holds for a new document too: going on would drop the unsaved header when the object is
    // turned to another document.
    if (GetHeaderState() != 0) {
        setError(std::string(kPrefixForm) + "Для показа документа документ должен быть сохранен");
        return false;
    }
    if (DocState == 2) {
        SetIdDocument(0);
        shop_.ReadMoves(IdMovesForNew, Moves);
        // The own section's side is fixed by the kind of movement and replaces the caller's id:
        // for "+" IdType1 becomes Moves.IdTypeSection, for "-" IdType2 does. With another TypeMove
        // both ids stay as passed.
        if (Moves.TypeMove == "+") IdType1ForNew = Moves.IdTypeSection;
        else if (Moves.TypeMove == "-") IdType2ForNew = Moves.IdTypeSection;
        shop_.ReadOpers(IdType1ForNew, Type1);
        shop_.ReadOpers(IdType2ForNew, Type2);
    }
    int side = 1;
    const int rights = DocRegisterRightsId(Moves, Type1, Type2, &side);
    // The form edits and creates with the rights of the user.
    if (DocState == 1) {
        if (!shop_.User || (!shop_.User->HasRight(rights, 1) && !shop_.User->HasRight(rights, 27))) {
            setError(std::string(kPrefixForm) + "Недостаточно прав на редактирование документов этого реестра");
            return false;
        }
        if (qx::db::intOf(*Header(), "Status") > 0) {
            setError(std::string(kPrefixForm) + "Редактировать документ разрешается только в статусе <Черновик>");
            return false;
        }
    } else if (DocState == 2) {
        if (!shop_.User || !shop_.User->HasRight(rights, 2)) {
            setError(std::string(kPrefixForm) + "Недостаточно прав на добавление документов этого реестра");
            Clear();
            return false;
        }
    }
    Shops group;
    // A kind of movement tied to a shop opens the form for that shop, otherwise the current shop
    // is used.
    shop_.ReadShops(Moves.IdShop >= 1 ? Moves.IdShop : shop_.CurrentIdShop, group);
    // Without a kind of movement (Id below 1) right 14 is asked of the register. With one it is
    // asked of the movement's own rights id, and the movement must also use at least one of the
    // two prices.
    const bool showSums = shop_.User && (Moves.Id < 1 ? shop_.User->HasRight(rights, 14)
                                                      : shop_.User->HasRight(Moves.IdRights, 14) &&
                                                            (Moves.UseCena1 || Moves.UseCena2));
    if (DocState == 1) {
        if (!shop_.LockDoc("Main", IdDocument, false, 0)) {
            setError(std::string(kPrefixForm) + "Документ открыт другим пользователем (IdDoc=" +
                     std::to_string(IdDocument) + ")");
            return false;
        }
        lockedId_ = IdDocument;
        openHeader();
        // The status was checked before the lock was taken, and another user may have changed or
        // deleted the document in between. Only this second reading, made under the lock, counts.
        if (Header()->isEmpty() || qx::db::intOf(*Header(), "Status") > 0) {
            releaseLock();
            setError(std::string(kPrefixForm) + "Редактировать документ разрешается только в статусе <Черновик>");
            return false;
        }
    }
    const TDocFormLinks& links = DocFormLinks();
    if (!links.ShowDocument) {
        releaseLock();
        setError(std::string(kPrefixForm) + "Модуль <Форма документа> не подключен");
        return false;
    }
    if (DocState == 2) {
        // The id is drawn before the form opens, but the appended row is not posted here, so the
        // form receives a header still being inserted.
        IdDocument = shop_.GenId->NextId("Main");
        openHeader();
        header_->append();
        NullNumericFieldsToZero(*header_);
        (*header_)["Id"].setAsInteger(IdDocument);
        SetFieldFromVariant((*header_)["DateDoc"], Variant(TDateTime::today()));
        (*header_)["IdMoves"].setAsInteger(IdMovesForNew);
        (*header_)["IdType1"].setAsInteger(IdType1ForNew);
        (*header_)["IdType2"].setAsInteger(IdType2ForNew);
    } else if (DocState == 1) {
        header_->edit();
    }
    TScriptDocForm request;
    request.DocState = DocState;
    request.ShowSums = showSums;
    request.Oper = side == 2 ? Type2 : Type1;
    request.Shop = group;
    request.Move = Moves;
    request.IdReestr = rights;
    // The lock and the local table name go on every path, the form itself
    // is freed by its module.
    struct Finish {
        TcsDocument& doc;
        ~Finish() {
            doc.LocalTableName.clear();
            try {
                doc.releaseLock();
            } catch (...) {
                // The lock dies with the attachment at worst.
                LogSwallowedError("TcsDocument.InteractiveShowDocument: unlock");
            }
        }
    };
    int saved = 0;
    {
        // The inner block makes Finish run as soon as the form returns or raises, before the
        // object moves to the saved id. Its destructor swallows unlock errors because an exception
        // leaving it would end the program.
        Finish finish{*this};
        saved = links.ShowDocument(*this, request);
    }
    if (saved > 0) {
        SetIdDocument(saved);
        return true;
    }
    // A view that saved nothing is still a success. An edit or a new document closed without
    // saving empties the object and returns false, and this method sets no error for it.
    if (DocState == 0) return true;
    Clear();
    return false;
}
