// The row card's OK: the checks, the deletion of a row set to 0, the writing
// of the row with its reservation.

#include "documents/forms/DocRowKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"

#include <stdexcept>

namespace {

double rowKartWriteNumber(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

int rowKartWriteInt(const qx::db::DataSet& d, const char* name) {
    return static_cast<int>(rowKartWriteNumber(d, name));
}

void setIfThere(qx::db::DataSet& d, const char* name, double v) {
    if (qx::db::Field* f = d.findField(name)) f->setAsFloat(v);
}

bool rowKartInEdit(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}

// A sum of TempKart by bound ids.
double tempKartSum(const std::string& where, const TSqlParamValues& params) {
    const qx::db::Value v = SelectOneValue(MainShop->DatabaseName(), "SELECT SUM(Kol) FROM TempKart WHERE " + where,
                                           params);
    return v.isNull() ? 0 : v.asNumber();
}

// The row's own reservation now (to put back when the post fails).
double rowReserved(int idRow) {
    return tempKartSum("IdRow = :IdRow", {{"IdRow", qx::db::Value(idRow)}});
}

} // namespace

bool TfrmDocRowKart::BtnOk1Click() {
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!row || !row->active() || !rowKartInEdit(*row)) {
        setModalResult(qx::ui::mr::Cancel);
        return false;
    }
    bool deleted = false;
    if (!WriteData(true, deleted)) return false;
    setModalResult(qx::ui::mr::Ok);
    return true;
}

bool TfrmDocRowKart::WriteData(bool /*UpdateTotals*/, bool& RowDeleted) {
    RowDeleted = false;
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!row || !row->active() || !rowKartInEdit(*row)) return true;
    TShopTempKart* temp = nullptr;
    int reservedLabel = 0, idRow = 0;
    double reservedBefore = 0;
    bool reserved = false;
    try {
        RefreshForm(RowKartSender::Form);
        const int idLabel = pnlLabel->IdValue();
        const bool newRow = row->state() == qx::db::DataSetState::Insert;
        if (idLabel > 0) CalcKolTek();
        TRowKartCheckInput in;
        in.Q = RowKol;
        in.RowKol = rowKartWriteNumber(*row, "kol");
        in.OldRowKol = OldRowKol;
        in.KolBack = rowKartWriteNumber(*row, "KolBack");
        in.MaxReturnKol = MaxReturnKol;
        in.KolFree = KolFree;
        in.LargeKoef = LargeKoef;
        in.NewRow = newRow;
        in.CanDeleteRow = CanDeleteRow;
        in.GoodsChosen = idLabel > 0;
        in.CategoryFilter = pnlLabel->Categories();
        in.MoveName = DocMove.Name;
        if (idLabel > 0 && idLabel != OldRowIdLabel && DocMove.IsIdLabelUnique && MainShop && !RowsTableName.empty())
            in.LabelNotUnique = !ShopDocOf(*MainShop).IsLabelUniqueInDoc(DocMove, RowsTableName, idLabel,
                                                                         rowKartWriteInt(*row, "IdRow"));
        in.Blocked = idLabel > 0 && MainShop && (MainShop->UseDocPrice || !Trim(MainShop->MovesForLock).empty()) &&
                     MainShop->MovesForLock.find("," + std::to_string(DocMove.Id) + ",") != std::string::npos &&
                     static_cast<int>(rowKartWriteNumber(goods().GetLabel(idLabel), "Status")) == -10;
        in.BackOnlyByDoc = DocMove.BackOnlyByDoc;
        in.IdRowBack = rowKartWriteInt(*row, "IdRowBack");
        in.OldRowCena = OldRowCena;
        in.Cena = edtCena->GetValue();
        in.Cena_all = edtCena_all->GetValue();
        in.RestrictZeroCena1 = DocMove.UseCena1 && DocMove.RestrictZeroCena1;
        in.RestrictZeroCena2 = DocMove.UseCena2 && DocMove.RestrictZeroCena2;
        in.Outgoing = Trim(DocMove.TypeMove) == "-";
        in.RedKolCheck = MainShop && MainShop->RedKolCheck;
        in.RedKolForbidden = MainShop && !MainShop->RedKolAllowed;
        in.UserMayRedKol = DocMove.IgnoreRedKol;
        in.LetRedKol = DocMove.LetRedKol.toDouble();
        // The kind's IgnoreRedKolSetting 4.
        in.KeepOrLowerAllowed = DocMove.RedKolForbidden;
        in.ShowMessageInZeroKol = !MainShop || MainShop->ShowMessageInZeroKol;
        in.KolLargeShown = edtKolLarge->visible();
        in.Ed = lblEd->caption();
        const TRowKartCheck check = RowKartChecks(in);
        if (check.Number != 0) {
            ShowWarning(check.Message);
            switch (check.Focus) {
            case RowKartFocus::Kol: focusIfCan(edtKol->visible() && edtKol->enabled() ? edtKol : edtKolLarge); break;
            case RowKartFocus::Goods: focusIfCan(pnlLabel->CodeEdit()); break;
            case RowKartFocus::Cancel: focusIfCan(BtnCancel1); break;
            case RowKartFocus::Cena: focusIfCan(edtCena); break;
            case RowKartFocus::CenaAll: focusIfCan(edtCena_all); break;
            default: break;
            }
            return false;
        }
        if (check.Cut) {
            ShowWarning(check.Message);
            edtKolLarge->SetValue(check.KolLarge);
            edtKol->SetValue(check.Kol);
            RefreshForm(RowKartSender::Kol);
        } else if (!check.Notice.empty()) {
            ShowWarning(check.Notice);
        }
        idRow = rowKartWriteInt(*row, "IdRow");
        temp = DocMove.WriteToTempKart && MainShop ? &MainShop->Service<TShopTempKart>() : nullptr;
        const auto must = [&temp](bool ok) {
            if (!ok) throw std::runtime_error(temp->LastError);
        };

        // A quantity of 0 takes an edited row out of the document.
        if (RowKol == 0) {
            if (newRow) {
                row->cancel();
                return true;
            }
            row->cancel();
            const int storedLabel = rowKartWriteInt(*row, "IdLabel");
            // The cash devices are told first (the table's before-delete);
            // a refusal leaves the row.
            row->deleteRecord();
            if (temp) must(temp->DeleteRow(IdDoc, storedLabel, idRow));
            if (DeletedRowIds) DeletedRowIds->push_back(idRow);
            RowDeleted = true;
            return true;
        }

        if (idLabel != rowKartWriteInt(*row, "IdLabel")) {
            (*row)["IdLabel"].setAsInteger(idLabel);
            qx::db::DataSet& item = goods().GetLabel(idLabel);
            const auto copy = [&](const char* to, const char* from) {
                qx::db::Field* f = row->findField(to);
                const qx::db::Field* v = item.findField(from);
                if (f && v && !item.isEmpty()) f->setAsString(v->isNull() ? std::string() : Trim(v->asString()));
            };
            copy("Code", "Code");
            copy("name", "FullName");
            copy("Ed", "Ed");
        }
        if (idRow == 0 && MainShop && MainShop->GenId) {
            idRow = MainShop->GenId->NextId("Doc");
            (*row)["IdRow"].setAsInteger(idRow);
        }
        (*row)["kol"].setAsFloat(RowKol);
        setIfThere(*row, "InputKol", edtKol->GetValue());
        setIfThere(*row, "InputKolLarge", edtKolLarge->GetValue());
        setIfThere(*row, "KoefLarge", LargeKoef);
        setIfThere(*row, "kart_koltek", KartKolTek);
        if (ShowSumma) {
            setIfThere(*row, "Cena", edtCena->GetValue());
            if (pnlCena_R->visible()) {
                setIfThere(*row, "Cena_R", edtCena_all->GetValue());
                setIfThere(*row, "proc_nac", edtNacenka->GetValue());
            }
            if (CursDoc > 0) setIfThere(*row, "CenaV", edtCurrencyCena->GetValue());
            setIfThere(*row, "IsNP", pnlNP->visible() ? 1 : 0);
            setIfThere(*row, "NP", pnlNP->visible() ? edtNP->GetValue() : 0);
        }
        if (newRow)
            if (qx::db::Field* f = row->findField("IsEdit")) f->setAsInteger(2);
        // The remark panel's text, whether picked from the list or typed.
        if (pnlInputPrim->visible())
            if (qx::db::Field* f = row->findField("Prim")) f->setAsString(Trim(pnlPrim->CodeText()));

        // The reservation of the workstation, then the post (which reports
        // the row to the cash devices first); a failing post puts the
        // reservation back as it was.
        if (temp) {
            reservedLabel = OldRowIdLabel > 0 ? OldRowIdLabel : idLabel;
            reservedBefore = rowReserved(idRow);
            const int batch = rowKartWriteInt(*row, "IdLabelByBatch");
            const double noActual = rowKartWriteNumber(*row, "KolNoActual");
            const double invoiceOut = rowKartWriteNumber(*row, "KolInvoiceOut");
            const int idRowInvoice = rowKartWriteInt(*row, "IdRowInvoice");
            must(temp->DeleteRow(IdDoc, reservedLabel, idRow));
            reserved = true;
            if (DocMove.IsInvoice) {
                must(temp->InsertRow(IdDoc, IdSection, idLabel, idRow, batch, RowKol - noActual - invoiceOut, 1, IdDoc,
                                     idRow));
            } else if (rowKartWriteInt(*row, "IdDocInvoice") > 0) {
                // What the order row already holds is not reserved twice.
                double r = rowKartWriteNumber(*row, "KolByInvoice");
                if (r <= 0) {
                    r = tempKartSum("IdRow = :R", {{"R", qx::db::Value(idRowInvoice)}}) +
                        tempKartSum("IdRow = :Id AND IdRowInvoice = :R",
                                    {{"Id", qx::db::Value(idRow)}, {"R", qx::db::Value(idRowInvoice)}});
                    if (r > 0)
                        r -= tempKartSum("IdRowInvoice = :R AND IdRow <> :Id",
                                         {{"R", qx::db::Value(idRowInvoice)}, {"Id", qx::db::Value(idRow)}});
                }
                const double x = RowKol > r ? RowKol - r : 0;
                if (x > 0) must(temp->InsertRow(IdDoc, IdSection, idLabel, idRow, batch, x, 1, 0, 0));
            } else {
                must(temp->InsertRow(IdDoc, IdSection, idLabel, idRow, batch, RowKol, 1, 0, 0));
            }
        }
        row->post();
        return true;
    } catch (const std::exception& e) {
        if (reserved && temp) {
            temp->DeleteRow(IdDoc, pnlLabel->IdValue(), idRow);
            if (reservedBefore > 0) temp->InsertRow(IdDoc, IdSection, reservedLabel, idRow, 0, reservedBefore, 1, 0, 0);
        }
        ShowWarning(std::string("Запись данных в локальную таблицу завершилась с ошибкой. Текст ошибки: ") + e.what());
        return false;
    }
}
