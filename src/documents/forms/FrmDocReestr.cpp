// The document form opened from a document register: what the register
// hands over for each mode, and what follows a confirmed form.

#include "documents/forms/FrmDoc.h"

#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "documents/ShopDoc.h"
#include "documents/csDocument.h"
#include "equipment/ShopKKM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"
#include "platform/db/FieldReaders.h"
#include "core/data/AppExceptionHandler.h"

using namespace qx::ui;

namespace {

} // namespace

// ---------------------------------------------------------------------------
// The register's modes

namespace {

// Fills the form from what the register hands over and shows it; true when
// it was confirmed.
bool showForRegister(TShop& Shop, TfrmReestr& R, int Mode, qx::db::DataSet& Header, TcsDocument* Work, int IdSource,
                     const Moves& DocMove, bool* QuickNext = nullptr) {
    TfrmDoc* f = SharedDocForm();
    f->AfterSave = nullptr;
    f->IsCashMode = false;
    f->Move = DocMove;
    f->IdMoves = DocMove.Id;
    f->Oper = R.Oper;
    if (f->Oper.Id == 0 || (DocMove.Id > 0 && DocMove.IdTypeSection != R.Oper.Id)) {
        Opers oper;
        int idType = DocMove.Id > 0 ? DocMove.IdTypeSection : 0;
        if (idType <= 0) idType = qx::db::intOf(Header, "IdType1") > 0 ? qx::db::intOf(Header, "IdType1") : qx::db::intOf(Header, "IdType2");
        if (idType > 0) Shop.ReadOpers(idType, oper);
        f->Oper = oper;
    }
    f->Shop = R.Shop;
    f->IdReestr = R.IdReestr;
    f->GoodsRightsId = R.GoodsRightsId;
    f->ShowSums = R.ShowSums;
    f->DocState = Mode;
    f->IdDocSource = Mode == 3 ? IdSource : -1;
    f->cmbVid_doc->setEnabled(R.Sign != "+" && R.Sign != "-");
    f->Document = Work;
    f->datMain.setDataSet(&Header);
    // A form destroyed while it is shown (the program closing) is not
    // touched again; the register goes on.
    const Watch<TfrmDoc> alive(f);
    auto closeForm = [&] {
        if (!alive) return;
        f->FormClose();
        FreeSharedDocForm();
    };
    bool confirmed = false;
    try {
        f->InitData();
        confirmed = f->ShowDoc() == mr::Ok && Mode != 0;
        if (QuickNext) *QuickNext = confirmed && f->QuickNextDocument;
    } catch (...) {
        closeForm();
        throw;
    }
    const bool formAlive = static_cast<bool>(alive);
    closeForm();
    return confirmed && formAlive;
}

// What follows a confirmed form: the document service's after-save
// processing on the saved header and the register's rows read again.
void afterOpenDoc(TShop& Shop, TfrmReestr& R, int Mode, int IdDoc, const Moves& DocMove) {
    TcsQuery header;
    header.SetDatabaseName(MainConnectionName);
    header.SetSqlText("SELECT * FROM Main WHERE Id = :Id");
    header.ParamByName("Id")->set(IdDoc);
    header.open();
    if (header.isEmpty()) return;
    Opers oper = R.Oper;
    if (oper.Id == 0 && DocMove.IdTypeSection > 0) Shop.ReadOpers(DocMove.IdTypeSection, oper);
    ShopDocOf(Shop).AfterSave(header, Mode, DocMove, oper);
    // An edited document may now be paid (or returned) beyond its sum.
    if (Mode == 2) {
        auto money = [&](const char* Field) {
            const qx::db::Field* f = header.findField(Field);
            return f && !f->isNull() ? f->asFloat() : 0.0;
        };
        if (RoundMoney(money("SummaOpl") + money("SummaBack")) > RoundMoney(money("Summa")))
            ShowInfo("Проверьте оплату по документу !!!");
    }
    if (Mode == 1 || Mode == 3) {
        R.navBtnRefresh();
        R.QueryReestr.locate("Id", qx::db::Value(IdDoc));
    } else {
        std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Обновление записи");
        R.UpdateCurrentRecord(IdDoc, true, true);
    }
}

// Sets the register's default header values ("name=value" lines) on a new
// header; a value the field refuses is skipped.
void applyDefaultValues(qx::db::DataSet& Header, const std::string& DefaultValues) {
    std::string line;
    auto apply = [&](const std::string& l) {
        const qx::os::NameValue nv = qx::os::splitNameValue(l);
        if (!nv.hasEquals) return;
        const std::string name = Trim(nv.name);
        if (name.empty()) return;
        qx::db::Field* f = Header.findField(name);
        if (!f) return;
        try {
            f->setAsString(std::string(nv.value));
        } catch (const std::exception&) {
        }
    };
    for (char c : DefaultValues) {
        if (c == '\r' || c == '\n') {
            apply(line);
            line.clear();
        } else {
            line += c;
        }
    }
    apply(line);
}

} // namespace

bool ReestrOpenDoc(TShop& Shop, TfrmReestr& R, int Mode) {
    const int current = R.CurrentId();
    if (Mode != 1 && current <= 0) return false;
    // Each register keeps its users' rows layouts apart: the form knows the
    // register while it shows a document of it.
    struct RegisterCode {
        explicit RegisterCode(const TfrmReestr& R) {
            const std::string code = R.LayoutKey.empty() ? R.name() : R.LayoutKey;
            SharedDocForm()->ReestrCode = code.rfind("FORM_REESTR_", 0) == 0 ? code.substr(12) : code;
        }
        ~RegisterCode() {
            if (TfrmDoc* f = SharedDocFormIfMade()) f->ReestrCode.clear();
        }
    } registerCode{R};
    R.Ready = false;
    struct ReadyAgain {
        TfrmReestr& r;
        ~ReadyAgain() { r.Ready = true; }
    } readyAgain{R};

    if (Mode == 1 || Mode == 3) {
        // A new document of the register's kind, or a copy of the current one.
        Moves move = R.Move;
        if (Mode == 3) {
            const qx::db::Value m =
                SelectOneValue(MainConnectionName, "SELECT IdMoves FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(current)}});
            const int idMoves = m.isNull() ? 0 : static_cast<int>(m.asInt64());
            if (idMoves != R.IdMoves && R.RestrictChangeDoc) {
                ShowWarning("Внимание!!! Документы, связанные с движением ТМЦ и услуг должны изменяться в реестрах по видам движения");
                return false;
            }
            if (idMoves > 0 && idMoves != move.Id) Shop.ReadMoves(idMoves, move);
        }
        // Without a kind the document is one of kind 0 on the register's
        // object: it needs the object.
        if (move.Id <= 0 && R.Oper.Id <= 0) {
            ShowInfo("Новый документ вводится в реестре вида движения");
            return false;
        }
        if (move.IsKKM > 0) Shop.Service<TShop_KKM>().ReadMovesPayKind(move);
        // F10 of the quick interface saves a new document and goes on with
        // the next one: the saved one is unlocked first, the next takes its
        // own id and lock.
        for (bool next = true, following = false; next; following = true) {
            bool quickNext = false;
            TcsDocument work(Shop);
            work.DoShowMessage = false;
            const bool made = move.Id > 0 ? work.NewMovesDocument(move.Id) : work.NewSimpleDocument();
            if (!made) {
                // The next document of a quick entry whose new id already
                // has a header: the generator is behind the table.
                if (following && work.IdDocument > 0 &&
                    qx::db::intOf(*work.Header(), "Id") == work.IdDocument) {
                    ShowInfo("Внимание !!! Серьезная ошибка при получении уникального ID для таблицы 'Main' ID = " +
                             std::to_string(work.IdDocument) + " Обратитесь к программисту !!!");
                    return false;
                }
                ShowDocumentNotOpened(work);
                return false;
            }
            if (move.Id <= 0 && Mode == 1)
                work.SetHeaderValue(R.Sign == "-" ? "IdType2" : "IdType1", Variant(R.Oper.Id));
            work.Note = Mode == 1 ? "Новый документ" : "Копирование документа";
            const int id = work.IdDocument;
            if (!Shop.LockDoc("Main", id, true, 0)) return false;
            struct Unlock {
                TShop& shop;
                int id;
                ~Unlock() {
                    try {
                        shop.UnLockDoc("Main", id);
                    } catch (...) {
                        LogSwallowedError("the unlock of a document");
                    }
                }
            } unlock{Shop, id};
            qx::db::DataSet& h = *work.Header();
            if (Mode == 3) {
                if (!work.CopyDocumentFrom(current)) {
                    ShowError(work.ErrorMessage);
                    return false;
                }
                // The copy gets its own number.
                if (qx::db::Field* n = h.findField("NDoc")) n->setAsString("");
                if (qx::db::Field* d = h.findField("DateDoc")) SetFieldFromVariant(*d, Variant(TDateTime::today()));
            } else {
                applyDefaultValues(h, R.DefaultValues);
            }
            work.Moves = move;
            if (!showForRegister(Shop, R, Mode, h, &work, current, move, &quickNext)) return false;
            afterOpenDoc(Shop, R, Mode, id, move);
            next = Mode == 1 && quickNext;
        }
        return true;
    }

    TcsQuery header;
    header.SetDatabaseName(MainConnectionName);
    header.SetSqlText("SELECT * FROM Main WHERE Id = :Id");
    header.ParamByName("Id")->set(current);
    header.open();
    if (header.isEmpty()) {
        ShowInfo("Документ удален с другой рабочей станции");
        return false;
    }
    Moves move = R.Move;
    if (const int idMoves = qx::db::intOf(header, "IdMoves"); idMoves != R.IdMoves) {
        if (Mode != 0 && R.RestrictChangeDoc) {
            ShowWarning("Внимание!!! Документы, связанные с движением ТМЦ и услуг должны изменяться в реестрах по видам движения");
            return false;
        }
        move = Moves{};
        if (idMoves > 0) Shop.ReadMoves(idMoves, move);
    }
    if (Mode == 0 || Mode == 2) {
        // A draft is edited with its rows; viewing shows the saved ones.
        const bool confirmed = OpenDoc(Shop, current, Mode == 0);
        if (confirmed && Mode == 2) afterOpenDoc(Shop, R, Mode, current, move);
        return confirmed;
    }
    // The header only, whatever the status the command allowed; the write
    // holds only while the status is still the one read.
    header.edit();
    return showForRegister(Shop, R, 4, header, nullptr, -1, move);
}

// ---------------------------------------------------------------------------
// The script document object's form

int ShowScriptDocument(TcsDocument& Document, const TScriptDocForm& Request) {
    TfrmDoc* form = Request.DocState == 0 ? qx::ui::app().createForm<TfrmDoc>("") : SharedDocForm();
    // The form goes on every path: a viewing form of its own is freed, the
    // shared one given back.
    struct Release {
        TfrmDoc* form;
        bool own;
        ~Release() {
            try {
                form->FormClose();
            } catch (...) {
                LogSwallowedError("ShowScriptDocument: closing the form");
            }
            if (own) form->free();
            else FreeSharedDocForm();
        }
    } release{form, Request.DocState == 0};
    form->AfterSave = nullptr;
    form->IsCashMode = false;
    form->ShowSums = Request.ShowSums;
    form->Oper = Request.Oper;
    form->Shop = Request.Shop;
    form->IdMoves = Request.Move.Id;
    form->Move = Request.Move;
    form->IdReestr = Request.IdReestr;
    form->DocState = DocStateOfScript(Request.DocState);
    form->IdDocSource = -1;
    form->cmbVid_doc->setEnabled(false);
    form->PrintLocked = true;
    form->datMain.setDataSet(Document.Header());
    form->InitData();
    if (form->ShowDoc() != qx::ui::mr::Ok) return 0;
    return form->SavedIdDoc > 0 ? form->SavedIdDoc : qx::db::intOf(*Document.Header(), "Id");
}
