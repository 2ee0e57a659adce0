// The header of the document form checked and copied into its row (the
// save posts it, in its own transaction).

#include "documents/forms/FrmDoc.h"

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocHeader.h"
#include "goods/ShopSprPanelCode.h"
#include "ui/base/csMaskEdit.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/EditControls.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <stdexcept>

using namespace qx::ui;

namespace {

// A column the dataset lacks is passed over silently, so one routine can serve headers with
// different sets of columns.
void setField(qx::db::DataSet& h, const char* Name, int Value) {
    if (qx::db::Field* f = h.findField(Name)) f->setAsInteger(Value);
}

void setField(qx::db::DataSet& h, const char* Name, const std::string& Value) {
    if (qx::db::Field* f = h.findField(Name)) f->setAsString(Value);
}

} // namespace

// Works in stages: the general checks, the additional fields and dates, the two sides with their
// flags, then the values derived from them. The row is neither posted nor cancelled here, so after
// a false it stays in edit state with whatever was set before the refusal. LeaveHeaderPage and
// RunReturnsForm call it with checks on and WriteAdditions off.
bool TfrmDoc::WriteHeader(bool WriteAdditions, bool DoChecks, bool CheckReestrFields) {
    // Reset before the first return, so a refused header or one in dsHeader mode leaves it false.
    IsDebitWithRows = false;
    qx::db::DataSet* h = datMain.dataSet();
    if (!pnlHeader->enabled() || IsViewOnly() || !h) return false;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop) return false;
    if (!h->active()) h->open();
    // A row already being inserted or edited keeps its state; edit() is only for one that is
    // merely being browsed.
    if (h->state() != qx::db::DataSetState::Edit && h->state() != qx::db::DataSetState::Insert) h->edit();
    // A written header waits for its accounting entries again.
    setField(*h, "BuhState", 0);
    const int corr = corrOperChosen();
    // This one date serves both the global and the private actuality checks; a header without a
    // DateDoc column is checked as of today.
    const TDateTime date = h->findField("DateDoc") ? h->fieldByName("DateDoc").asDateTime() : TDateTime::today();
    TShopDoc& doc = ShopDocOf(*shop);
    // Returns false so that a check can end with "return refuse(...)". A null control gives the
    // message alone, and an unseen form never moves the focus.
    auto refuse = [this](const std::string& Text, Control* At) {
        ShowWarning(Text);
        // A code panel takes the focus in its code edit.
        if (auto* panel = dynamic_cast<TcsPanelCode*>(At)) At = panel->CodeEdit();
        if (At && At->visible() && At->enabled() && visible()) FocusControl(At);
        return false;
    };
    if (DoChecks) {
        if (!doc.CheckGlobalDateActual(Move.IsInvoice ? 1 : 0, date)) {
            if (visible()) FocusControl(edDateDoc);
            return false;
        }
        if (corr < 1) return refuse("Укажите объект учета", cmbCorrOper ? static_cast<Control*>(cmbCorrOper) : pnlCorrOper);
        // Only the combo has a list to compare with, so the membership test is skipped when the
        // object is chosen through the panel.
        if (State.IsCorrOperCombo && std::find(CorrOperIds.begin(), CorrOperIds.end(), corr) == CorrOperIds.end())
            return refuse("Объект учета указан некорректно", cmbCorrOper);
        if (CorrOpers.Type_Spr > 0 && pnlKontrAgent->IdValue() < 1) {
            // On an unseen form nobody can pick a counterparty, so the message points to the
            // default code in the settings instead of moving the focus.
            if (visible()) {
                pnlKontrAgent->setVisible(true);
                return refuse("Код контрагента необходимо выбрать из справочника", pnlKontrAgent);
            }
            return refuse("Не указан код контрагента\r(Код контрагента по умолчанию можно установить в настройке объектов учета => Код аналитики по умолчанию. \rОбъект учета: <" +
                              Trim(CorrOpers.Name) + ">)",
                          nullptr);
        }
    }
    // The flag is true only around the writing of the additional fields, and is lowered before the
    // result is tested, so a refusal there lowers it too.
    ReportVariables().Set("Form_IsSaving", Variant(true));
    const bool fields = writeReestrFields(WriteAdditions, CheckReestrFields);
    ReportVariables().Set("Form_IsSaving", Variant(false));
    if (!fields) return false;
    copyHeaderDates(*h);
    const bool plus = State.VidDocIndex == 0;
    // In dsHeader mode the sides, kind and flags of the row stay as they are; only the additional
    // fields, dates, N_SF, TypeMove and BuhState are touched.
    if (DocState != dsHeader) {
        // A hidden panel counts as no choice, whatever code it still holds.
        const int own = pnlAnalit->visible() ? pnlAnalit->IdValue() : 0;
        const int counterparty = pnlKontrAgent->visible() ? pnlKontrAgent->IdValue() : 0;
        if (DoChecks) {
            if (Oper.Type_Spr > 0 && own < 1) {
                // Shown before the refusal, because refuse() focuses only a visible control.
                pnlAnalit->setVisible(true);
                lblAnalit->setVisible(true);
                return refuse("Код контрагента необходимо выбрать из справочника", pnlAnalit);
            }
            bool allowed = true;
            try {
                // The section list is read only for a real movement kind with the panel shown;
                // otherwise any section passes.
                allowed = Move.Id <= 0 || !pnlAnalit->visible() || SectionListAllows(Move.SectionList, own);
            } catch (const std::invalid_argument&) {
                // A list that cannot be read admits nothing.
                allowed = false;
            }
            if (!allowed)
                return refuse("В этом виде движения код сеции <" + Trim(pnlAnalit->CodeText()) +
                                  "> запрещен к использованию \rПроверьте совместимость настроек вида движения: <Код "
                                  "секции по умолчанию> и <Перечень допустимых секций>",
                              pnlAnalit);
            // Private dates are checked by default; only for an order kind can the setting switch
            // this off.
            bool checkPrivate = true;
            if (Move.IsInvoice && shop->csCommonSetting)
                checkPrivate = shop->csCommonSetting->ReadBool("ЗАКАЗ", "CheckPrivateDateActual", true,
                                                               "Проверять частные даты актуальности для заказов");
            if (checkPrivate) {
                // The own side is checked first and the first refusal ends the save. Ids below
                // zero are passed as 0, so an own code of -1 is checked as 0.
                const std::pair<int, int> sidesToCheck[] = {{Oper.Id, std::max(0, own)}, {corr, std::max(0, counterparty)}};
                const char* names[] = {"pnlAnalit", "pnlKontragent"};
                for (int i = 0; i < 2; ++i) {
                    try {
                        if (!doc.CheckDateActual(sidesToCheck[i].first, sidesToCheck[i].second, date, true)) {
                            if (visible()) FocusControl(edDateDoc);
                            return false;
                        }
                    } catch (const std::exception& e) {
                        // An unreadable private date lets the document pass.
                        shop->WriteErrorLog(std::string("WriteHeader: Сравнение с датой актуальности <") + names[i] +
                                            ">: " + e.what());
                    }
                }
            }
        }
        // The sides: the own object on its side, the corresponding one on
        // the other.
        const bool ownAnalit = Oper.Type_Spr >= 1;
        // An object without a reference of its own (Type_Spr below 1) is written with analytic id
        // 0 and an empty name, even if its panel holds a code.
        const bool corrAnalit = CorrOpers.Type_Spr >= 1;
        const TDocSides s = DocSidesOf(plus);
        const std::string ownName = ownAnalit && own > 0 ? Trim(pnlAnalit->EditNameText()) : std::string();
        const std::string corrName = corrAnalit && counterparty > 0 ? Trim(pnlKontrAgent->EditNameText()) : std::string();
        h->fieldByName(s.OwnType).setAsInteger(Oper.Id);
        // With VidDocIndex 0 the own object's name goes to NameType1 and the corresponding one's
        // to NameType2; with any other index they change places. The ids follow the same choice
        // through DocSidesOf, so both must use the same plus.
        setField(*h, plus ? "NameType1" : "NameType2", Trim(Oper.Name));
        h->fieldByName(s.OwnSpr).setAsInteger(ownAnalit ? std::max(0, own) : 0);
        setField(*h, plus ? "NameSpr1" : "NameSpr2", ownName);
        h->fieldByName(s.CorrType).setAsInteger(corr);
        setField(*h, plus ? "NameType2" : "NameType1", Trim(CorrOpers.Name));
        h->fieldByName(s.CorrSpr).setAsInteger(corrAnalit ? std::max(0, counterparty) : 0);
        setField(*h, plus ? "NameSpr2" : "NameSpr1", corrName);
        // The object tested is the one on side 1: Oper when plus, otherwise CorrOpers. For
        // example, a document with VidDocIndex 1 and CorrOpers.Has_row 1 gives true, provided the
        // own object has a reference.
        IsDebitWithRows = ownAnalit && (plus ? Oper.Has_row > 0 : CorrOpers.Has_row > 0);
        // The working copy checks its sides against the objects it holds.
        if (Document) {
            // Read back from the row, so this has to follow the writing of the sides. An object is
            // loaded again only when its id changed.
            const int t1 = qx::db::intOf(*h, "IdType1"), t2 = qx::db::intOf(*h, "IdType2");
            if (Document->Type1.Id != t1) shop->ReadOpers(t1, Document->Type1);
            if (Document->Type2.Id != t2) shop->ReadOpers(t2, Document->Type2);
        }
        for (const char* name : {"IdType1", "IdType2", "IdSpr1", "IdSpr2"})
            ReportVariables().Set(name, Variant(qx::db::intOf(*h, name)));
        setField(*h, "IdReestrFieldsInDoc", State.IdReestrFieldsInDoc);
        setField(*h, "IdModelCalc", IdModelCalc);
        setField(*h, "Status", 0);
        // The entry generator that keeps the entries' state sees when the
        // header last changed.
        if (shop->csCommonSetting &&
            shop->csCommonSetting->ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", false,
                                            "Использовать состояние документа по бухгалтерии"))
            if (qx::db::Field* f = h->findField("BuhState_Date")) f->setAsDateTime(TDateTime::now());
        setField(*h, "Typs", 0);
        setField(*h, "Type1", 0);
        if (Move.Id > 0) setField(*h, "IdShop", Shop.ID);
        setField(*h, "IsInvoice", Move.Id > 0 && Move.IsInvoice ? 1 : 0);
        // A hidden box is written as 0 even if it is still ticked.
        setField(*h, "IsNP", chbIsNP->visible() && chbIsNP->checked() ? 1 : 0);
        setField(*h, "IdMoves", Move.Id > 0 ? Move.Id : 0);
        copyHeaderSumsAndCurrency(*h);
    }
    // From here on the steps run in every mode, dsHeader included.
    setField(*h, "N_SF", Trim(edtSF->text()));
    // The new text is built from the field's present one together with the row flags of both
    // objects and the sign, so the field is read before it is overwritten.
    if (qx::db::Field* f = h->findField("TypeMove"))
        f->setAsString(DocTypeMove(Oper.Has_row, CorrOpers.Has_row, plus ? "+" : "-", Trim(f->asString())));
    // The row writer's batch values and the model see the header as written.
    FillValuesForKartByBatch(KartByBatchValues);
    refreshModelCommonValues();
    return true;
}
