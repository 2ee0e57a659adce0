// The row card's OK: the checks, the deletion of a row set to 0, the writing
// of the row with its reservation.

#include "documents/forms/DocRowKart.h"
#include "documents/DocumentSettings.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "documents/DocRowCalc.h"
#include "documents/DocRowModel.h"
#include "documents/ShopInvoice.h"
#include "documents/forms/DocLargeKart.h"
#include "core/data/CommonSql.h"
#include "platform/ui/Application.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopTempKart.h"
#include "core/data/ShopTransaction.h"
#include "stock/EditCells.h"
#include "costing/ModelCalc.h"
#include "core/data/AppExceptionHandler.h"
#include "documents/forms/DocTotals.h"
#include "stock/ShopLabelByBatchPanelCode.h"
#include "core/data/csViewQuery.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"

#include <optional>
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

// What is left to ship of an order row whose order is of a kind that
// reserves at the workstation (0 when there is no such kind or row).
double reservingOrderRest(int idRowInvoice) {
    std::string kinds;
    MainShop->Service<TShopInvoice>().GetReservingOrderMoves(kinds);
    if (Trim(kinds).empty() || idRowInvoice <= 0) return 0;
    const TSqlCondition moves = SQLWhereFromCommaString(kinds, "Main.IdMoves");
    if (moves.Empty()) return 0;
    TSqlParamValues params = moves.Params;
    params.push_back({"R", qx::db::Value(idRowInvoice)});
    const qx::db::Value v = SelectOneValue(
        MainShop->DatabaseName(),
        "SELECT COALESCE(Doc.Kol, 0) - COALESCE(Doc.KolNoActual, 0) - COALESCE(Doc.KolInvoiceOut, 0) FROM Doc "
        "LEFT OUTER JOIN Main ON Main.Id = Doc.IdDoc WHERE Doc.Id = :R AND Main.Status + 0 > 0 AND " + moves.Text,
        params);
    return v.isNull() ? 0 : v.asNumber();
}

// The row's own reservation now (to put back when the post fails).
double rowReserved(int idRow) {
    return tempKartSum("IdRow = :IdRow", {{"IdRow", qx::db::Value(idRow)}});
}

// The batch card's fields into the row's "LabelByBatch_" columns, where
// both exist; a field that cannot be copied is passed over.
void copyBatchFields(qx::db::DataSet& Row, const qx::db::DataSet& Card, const std::vector<std::string>& Fields) {
    if (!Card.active() || Card.isEmpty()) return;
    for (const std::string& name : Fields) {
        const std::string upper = UpperCaseAnsi(Trim(name));
        if (upper.empty() || std::string(",ID,IDROW,IDLABEL,CODE,").find("," + upper + ",") != std::string::npos)
            continue;
        qx::db::Field* to = Row.findField("LabelByBatch_" + Trim(name));
        const qx::db::Field* from = Card.findField(Trim(name));
        if (!to || !from) continue;
        if (from->isNull()) to->clear();
        else to->setAsString(from->asString());
    }
}

} // namespace

void TfrmDocRowKart::writePriceListPrice(qx::db::DataSet& Row, int IdLabel) {
    if (!MainShop || IdLabel <= 0) return;
    TShopLabel& g = goods();
    const int nPriceCount = MainShop->PriceSetting(DocMove.IdShop).NPrice;
    const int column = DocMove.DiscountPriceColumn;
    // A list price of 0 is replaced by the row's price where the kind says so.
    const auto orRowPrice = [&](double p) {
        return p > 0 || !DocMove.IsGetCenaForZeroCenaPrice ? p : rowKartWriteNumber(Row, "Cena");
    };
    if (DocMove.UseSkidka >= 2 && ((column >= 1 && column <= nPriceCount) || DocMove.TypeCena1 == 0)) {
        const std::string field = DocMove.TypeCena1 == 0 ? std::string("Cena_R") : "CenaPrice" + std::to_string(column);
        setIfThere(Row, "CenaPrice", orRowPrice(g.GetPrice(DocMove.IdShop, IdLabel, field).toDouble()));
        setIfThere(Row, "NPrice", column);
        setIfThere(Row, "Skidka", DocMove.PercentDiscount);
    } else if (TakesCatalogPrice && DocMove.TypeCena1 == 0) {
        const double p = g.GetPrice(DocMove.IdShop, IdLabel, "Cena_R").toDouble();
        setIfThere(Row, "CenaPrice", p != 0 ? p : rowKartWriteNumber(Row, "Cena"));
    } else if (TakesCatalogPrice && (DocMove.TypeCena1 == 3 || DocMove.TypeCena1 == 4) &&
               rowKartWriteNumber(Row, "CenaPrice") == 0 && !Trim(FieldCenaInDoc).empty()) {
        // A price column the catalogue lacks leaves the list price as it is.
        try {
            setIfThere(Row, "CenaPrice", orRowPrice(g.GetPrice(DocMove.IdShop, IdLabel, Trim(FieldCenaInDoc)).toDouble()));
            const std::string field = UpperCaseAnsi(Trim(FieldCenaInDoc));
            int n = 0;
            if (field.size() > 9 && field.compare(0, 9, "CENAPRICE") == 0) n = static_cast<int>(qx::db::parseInteger(field.substr(9)).value_or(0));
            setIfThere(Row, "NPrice", n);
        } catch (const std::exception&) {
            LogSwallowedError("TfrmDocRowKart.WriteData CenaPrice");
        }
    }
}

bool TfrmDocRowKart::BtnOk1Click() {
    if (!LetDocChange) return false;
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!row || !row->active() || !rowKartInEdit(*row)) {
        setModalResult(qx::ui::mr::Cancel);
        return false;
    }
    bool deleted = false;
    if (!WriteData(true, deleted)) return false;
    if (ModelCalc && !modelStepAfterWriting(*row, deleted)) return false;
    setModalResult(qx::ui::mr::Ok);
    if (!deleted) cellsAfterWriting(*row);
    return true;
}

bool TfrmDocRowKart::modelStepAfterWriting(qx::db::DataSet& Row, bool& Deleted) {
    if (ModelCalc->IdModel <= 0) return true;
    const int idRow = rowKartWriteInt(Row, "IdRow");
    if (!Deleted && ModelCalc->CurrentRowId != idRow) ModelCalc->SelectRow(idRow);
    ModelCalc->Calculate(-1);
    // The row is written; a calculation that failed keeps the card open.
    if (ModelCalcMode == 2 && ModelCalc->FirstInvalid >= 0) {
        ShowError("Внимание !!! Произошла ошибка при расчете параметров. Проверьте калькуляцию");
        return false;
    }
    if (Deleted || ModelCalc->ScriptLines.empty()) return true;
    // The model's own script may give the row another quantity or price:
    // the row is written again with them.
    OldRowSumma = rowKartWriteNumber(Row, "Summa");
    OldRowSummaPrice = rowKartWriteNumber(Row, "kol") * rowKartWriteNumber(Row, "CenaPrice");
    OldRowSummaV = rowKartWriteNumber(Row, "SummaV");
    OldRowSummaNac = rowKartWriteNumber(Row, "Summa_Nac");
    OldRowSummaNDS = rowKartWriteNumber(Row, "SummaNDS");
    Variant v;
    if (ModelCalc->ScriptVariable("DOC.KOL", v)) {
        edtKolLarge->SetValue(0);
        edtKol->SetValue(v.asDouble());
        RefreshForm(RowKartSender::Form);
    }
    if (ModelCalc->ScriptVariable("DOC.CENA", v)) {
        edtCena->SetValue(v.asDouble());
        edtCena->SetModifiedAfterEnter(true);
        RefreshForm(RowKartSender::Cena);
    }
    Row.edit();
    WriteData(true, Deleted);
    return true;
}

void TfrmDocRowKart::cellsAfterWriting(qx::db::DataSet& Row) {
    if (!MainShop || !MainShop->UseKartByCell) return;
    const int idRow = rowKartWriteInt(Row, "IdRow");
    const int idLabel = rowKartWriteInt(Row, "IdLabel");
    const double kol = rowKartWriteNumber(Row, "kol");
    if (CellAction == 1) {
        const TSelectedRows cells =
            SelectRows(MainShop->DatabaseName(),
                       "SELECT * FROM KartByCell WHERE IdLabel = :IdLabel AND IdSection = :IdSection ORDER BY KolTek",
                       {{"IdLabel", qx::db::Value(idLabel)}, {"IdSection", qx::db::Value(IdSection)}});
        if (!cells.Empty() && CellOut) CellOut(idRow, idLabel, kol);
    } else if (CellAction == 2) {
        EditCellsByRow(idLabel, IdSection, IdDoc, idRow, Trim(DocMove.TypeMove), kol);
    } else if (DocMove.AutoEditDocByCell && RowKol != 0 && CellIn) {
        CellIn(idRow, idLabel);
    }
}

bool TfrmDocRowKart::WriteData(bool UpdateTotals, bool& RowDeleted) {
    RowDeleted = false;
    qx::db::DataSet* row = datLocalDoc.dataSet();
    if (!row || !row->active() || !rowKartInEdit(*row)) return true;
    // The running totals change with the row, or not at all.
    const std::optional<TDocTotals> totalsBefore = Totals ? std::optional<TDocTotals>(*Totals) : std::nullopt;
    TDocTotals* totals = UpdateTotals ? Totals : nullptr;
    TShopTempKart* temp = nullptr;
    int reservedLabel = 0, idRow = 0;
    double reservedBefore = 0;
    bool reserved = false;
    // A transaction of the caller's is not rolled back here: the row's
    // reservation is then put back by hand.
    bool callersTransaction = false;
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
        in.ShowMessageInZeroKol = !MainShop || DocumentSettingsOf(*MainShop).ShowMessageInZeroKol;
        in.KolLargeShown = edtKolLarge->visible();
        in.Ed = lblEd->caption();
        // A batch panel on the card asks for a batch card.
        in.BatchMissing = pnlLabelByBatch && pnlLabelByBatch->visible() && pnlLabelByBatch->IdValue() <= 0;
        // The item's category: services have no stock, some goods go out in
        // whole packs only.
        if (idLabel > 0) {
            qx::db::DataSet& item = goods().GetLabel(idLabel);
            const int idCategory = item.isEmpty() ? 0 : rowKartWriteInt(item, "IdCategory");
            if (idCategory > 0) {
                qx::db::DataSet& category = goods().GetCategory(idCategory);
                if (!category.isEmpty()) {
                    in.IsService = rowKartWriteInt(category, "IsService") == 1;
                    in.OnlyLargeInDoc = rowKartWriteInt(category, "IsOnlyLargeInDoc") == 1;
                }
            }
        }
        const TRowKartCheck check = RowKartChecks(in);
        if (check.Number != 0) {
            ShowWarning(check.Message);
            switch (check.Focus) {
            case RowKartFocus::Kol: focusIfCan(edtKol->visible() && edtKol->enabled() ? edtKol : edtKolLarge); break;
            case RowKartFocus::Goods: focusIfCan(pnlLabel->CodeEdit()); break;
            case RowKartFocus::Cancel: focusIfCan(BtnCancel1); break;
            case RowKartFocus::Cena: focusIfCan(edtCena); break;
            case RowKartFocus::CenaAll: focusIfCan(edtCena_all); break;
            case RowKartFocus::Batch: focusIfCan(pnlLabelByBatch->CodeEdit()); break;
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

        // The row's old values leave the totals (a new row has none).
        if (totals && !newRow) totals->AddRow(*row, TDocTotals::Recount, -1);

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

        // The batch card of the row and its fields.
        if (pnlLabelByBatch->visible()) IdLabelByBatch = pnlLabelByBatch->IdValue();
        if (IdLabelByBatch > 0 && !BatchFields.empty() && MainShop && MainShop->ShopKartByBatch)
            copyBatchFields(*row, MainShop->ShopKartByBatch->GetBatchCard(IdLabelByBatch), BatchFields);

        // The goods columns from the chosen item.
        if (idLabel != rowKartWriteInt(*row, "IdLabel") || newRow) (*row)["IdLabel"].setAsInteger(idLabel);
        {
            qx::db::DataSet& item = goods().GetLabel(idLabel);
            if (MainShop && !item.isEmpty())
                ShopDocOf(*MainShop).FillRowLabelFields(*row, &item, LabelFields, AdditionTables, &LookupFields);
            const auto copy = [&](const char* to, const char* from) {
                qx::db::Field* f = row->findField(to);
                const qx::db::Field* v = item.findField(from);
                if (f && v && !item.isEmpty()) f->setAsString(v->isNull() ? std::string() : Trim(v->asString()));
            };
            copy("Code", "Code");
            copy("name", "FullName");
            copy("Ed", "Ed");
            copy("Barcode", "Barcode");
            if (qx::db::Field* f = row->findField("IdCategory"); f && !item.isEmpty())
                f->setAsInteger(static_cast<int>(rowKartWriteNumber(item, "IdCategory")));
        }
        // Lowering a row: its goods leave their storage cells after OK.
        if (rowKartWriteNumber(*row, "kol") > RowKol) {
            if (MainShop && MainShop->UseKartByCell && Trim(DocMove.TypeMove) == "-") CellAction = 1;
            if (DocMove.AutoEditDocByCell2) CellAction = 2;
        }
        if (idRow == 0 && MainShop && MainShop->GenId) {
            idRow = MainShop->GenId->NextId("Doc");
            (*row)["IdRow"].setAsInteger(idRow);
        }
        (*row)["kol"].setAsFloat(RowKol);
        setIfThere(*row, "KolForShip",
                   RowKol - rowKartWriteNumber(*row, "KolInvoiceOut") - rowKartWriteNumber(*row, "KolNoActual"));
        if (qx::db::Field* f = row->findField("IdLabelByBatch"))
            f->setAsInteger(DocMove.TypeKart >= 2 && IdLabelByBatch > 0 ? IdLabelByBatch : 0);
        setIfThere(*row, "SummaByInvoice", 0);
        setIfThere(*row, "InputKol", edtKol->GetValue());
        setIfThere(*row, "InputKolLarge", edtKolLarge->GetValue());
        setIfThere(*row, "KoefLarge", LargeKoef);
        setIfThere(*row, "kart_koltek", KartKolTek);
        setIfThere(*row, "summaSeb", RoundMoney(rowKartWriteNumber(*row, "CenaSeb") * RowKol).toDouble());
        if (ShowSumma) {
            setIfThere(*row, "Cena", edtCena->GetValue());
            if (pnlCena_R->visible()) {
                setIfThere(*row, "Cena_R", edtCena_all->GetValue());
                setIfThere(*row, "proc_nac", edtNacenka->GetValue());
                setIfThere(*row, "summa_nac", edtSumma_nac->GetValue());
            }
            if (CursDoc > 0) {
                setIfThere(*row, "CenaV", edtCurrencyCena->GetValue());
                setIfThere(*row, "summaV", edtCurrencySum->GetValue());
            }
        }
        // Price-list price, its column and the discount.
        writePriceListPrice(*row, idLabel);
        // The bonus rule: a price other than the list's is kept for the bonus.
        if (DocMove.UseQuaxelBonus && DocMove.SaveCenaToCenaForBonus &&
            rowKartWriteNumber(*row, "Cena") != rowKartWriteNumber(*row, "CenaPrice")) {
            if (!FixedPriceFieldName.empty())
                if (qx::db::Field* f = row->findField(FixedPriceFieldName)) f->setAsInteger(1);
            setIfThere(*row, "CenaForBonus", rowKartWriteNumber(*row, "Cena"));
        }
        // Taxes.
        setIfThere(*row, "IsNP", pnlNP->visible() ? 1 : 0);
        setIfThere(*row, "NP", pnlNP->visible() ? edtNP->GetValue() : 0);
        if (CalcNDS) setIfThere(*row, "NDS", goods().GetTaxRate(idLabel, "NDS", DateDoc).toDouble());
        // The row number and the edit mark.
        if (qx::db::Field* n = row->findField("nRow"); n && rowKartWriteInt(*row, "nRow") == 0) {
            const int last = Totals ? Totals->LastNRow : 0;
            n->setAsInteger(last + 1);
            if (Totals) Totals->LastNRow = last + 1;
        }
        if (qx::db::Field* f = row->findField("IsEdit")) {
            if (newRow) f->setAsInteger(2);
            else if (f->isNull() || f->asInteger() == 0) f->setAsInteger(1);
        }
        // The department of the receipt line.
        if (qx::db::Field* f = row->findField("NOtdel"))
            f->setAsInteger(DocMove.IsKKM > 0 && MainShop
                                ? ShopDocOf(*MainShop).CalcDepartmentNumber(DocMove.KKM_NotDel, Header, row)
                                : 0);
        // The remark panel's text, whether picked from the list or typed.
        if (pnlInputPrim->visible())
            if (qx::db::Field* f = row->findField("Prim")) f->setAsString(Trim(pnlPrim->CodeText()));
        // The row's sums, whatever table it stands in (the document form's
        // before-post computes it the same way).
        if (MainShop) {
            TDocRowCalc extra;
            if (ModelCalc && IdModelCalc > 0) extra.Model = ModelCalcRowHook(*ModelCalc, *row, "IdRow");
            bool changed = false;
            ShopDocOf(*MainShop).CalcRow(*row, nullptr, DateDoc, DocMove, IsNP, extra, false, CalcNDS, changed);
        }

        // The reservation of the workstation, then the post (which reports
        // the row to the cash devices first); a failing post puts the
        // reservation back as it was.
        // The reservation and the post are one unit: the reservation is
        // committed only once the row stands in the table.
        std::optional<OwnGlobalTransaction> tx;
        if (temp) {
            callersTransaction = MainShop->Connection().IsGlobalTransaction;
            tx.emplace(MainShop->Connection());
            reservedLabel = OldRowIdLabel > 0 ? OldRowIdLabel : idLabel;
            reservedBefore = rowReserved(idRow);
            const int batch = rowKartWriteInt(*row, "IdLabelByBatch");
            const double noActual = rowKartWriteNumber(*row, "KolNoActual");
            const double invoiceOut = rowKartWriteNumber(*row, "KolInvoiceOut");
            const int idRowInvoice = rowKartWriteInt(*row, "IdRowInvoice");
            // What an order row already holds is read before this row's own
            // reservation is taken away: a share of it may be tied to the
            // order row too.
            const bool againstOrder = !DocMove.IsInvoice && rowKartWriteInt(*row, "IdDocInvoice") > 0;
            double r = againstOrder ? rowKartWriteNumber(*row, "KolByInvoice") : 0;
            if (againstOrder && r <= 0) {
                // An order of a reserving kind holds what is left of its
                // row; otherwise the workstation's reservations tell.
                r = reservingOrderRest(idRowInvoice);
                if (r <= 0)
                    r = tempKartSum("IdRow = :R", {{"R", qx::db::Value(idRowInvoice)}}) +
                        tempKartSum("IdRow = :Id AND IdRowInvoice = :R",
                                    {{"Id", qx::db::Value(idRow)}, {"R", qx::db::Value(idRowInvoice)}});
                if (r > 0)
                    r -= tempKartSum("IdRowInvoice = :R AND IdRow <> :Id",
                                     {{"R", qx::db::Value(idRowInvoice)}, {"Id", qx::db::Value(idRow)}});
            }
            must(temp->DeleteRow(IdDoc, reservedLabel, idRow));
            reserved = true;
            if (DocMove.IsInvoice) {
                must(temp->InsertRow(IdDoc, IdSection, idLabel, idRow, batch, RowKol - noActual - invoiceOut, 1, IdDoc,
                                     idRow));
            } else if (againstOrder) {
                const double x = RowKol > r ? RowKol - r : 0;
                if (x > 0) must(temp->InsertRow(IdDoc, IdSection, idLabel, idRow, batch, x, 1, 0, 0));
            } else {
                must(temp->InsertRow(IdDoc, IdSection, idLabel, idRow, batch, RowKol, 1, 0, 0));
            }
        }
        row->post();
        if (tx) tx->commit();
        if (totals) totals->AddRow(*row, TDocTotals::Recount, 1);
        // The goods-selection card can take the addition back.
        if (auto* large = dynamic_cast<TfrmDocLargeKart*>(qx::ui::app().findForm("frmDocLargeKart")))
            large->KolUndoList.push_back(std::to_string(idRow) + "," + std::to_string(idLabel) + "," +
                                         std::to_string(IdLabelByBatch) + "," +
                                         qx::db::formatNumber("0.###", rowKartWriteNumber(*row, "kol") - KolShown) + "," +
                                         qx::db::formatNumber("0.00###", rowKartWriteNumber(*row, "Summa")));
        return true;
    } catch (const std::exception& e) {
        if (Totals && totalsBefore) *Totals = *totalsBefore;
        if (reserved && temp && callersTransaction) {
            temp->DeleteRow(IdDoc, pnlLabel->IdValue(), idRow);
            if (reservedBefore > 0) temp->InsertRow(IdDoc, IdSection, reservedLabel, idRow, 0, reservedBefore, 1, 0, 0);
        }
        ShowWarning(std::string("Запись данных в локальную таблицу завершилась с ошибкой. Текст ошибки: ") + e.what());
        return false;
    }
}
