// The counterparty of the document in the document form: the analytic
// record on the side that is not the own one, picked from the list of its
// object of accounting.

#include "documents/forms/FrmDoc.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "references/CommonSprPick.h"
#include "core/data/IdList.h"
#include "platform/db/FieldReaders.h"

using namespace qx::ui;

namespace {

// The first name of a look-up by id, empty when there is none.
std::string nameById(const char* Sql, int Id) {
    const TSelectedRows r = SelectRows(MainConnectionName, Sql, {{"Id", qx::db::Value(Id)}});
    return r.Empty() || r.Rows[0][0].isNull() ? std::string() : Trim(r.Rows[0][0].asString());
}

} // namespace

int DocCounterpartSide(const Moves& Move) { return Move.TypeMove == "+" ? 2 : 1; }

int DocCounterpartObject(const qx::db::DataSet& Header, const Moves& Move) {
    const std::string side = std::to_string(DocCounterpartSide(Move));
    if (const int t = qx::db::intOf(Header, "IdType" + side); t > 0) return t;
    if (Move.CorrOperDefault > 0) return Move.CorrOperDefault;
    const IdList ids = IdList::Parse(Move.CorrOper);
    return ids.Empty() ? 0 : static_cast<int>(ids.Ids().front());
}

bool TfrmDoc::btnKontrAgentClick() {
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || IsViewOnly() || !h->active()) return false;
    const int idType = DocCounterpartObject(*h, Move);
    if (idType <= 0) {
        ShowInfo("Не определен объект учета контрагента");
        return false;
    }
    const std::string side = std::to_string(DocCounterpartSide(Move));
    int chosen = 0;
    if (PickCounterpart) {
        chosen = PickCounterpart(idType, qx::db::intOf(*h, "IdSpr" + side));
    } else {
        auto* list = make<TShopCommonSprForm>("");
        list->SetIdTypeSpr(idType);
        if (list->Execute() == mr::Ok && list->DataSource.dataSet() && !list->DataSource.dataSet()->isEmpty())
            chosen = list->DataSource.dataSet()->fieldByName("Id").asInteger();
        list->free();
    }
    if (chosen <= 0) return false;
    const std::string nameSpr =
        nameById("SELECT Name FROM CommonSpr WHERE Id = :Id", chosen);
    if (!h->editing()) h->edit();
    h->fieldByName("IdType" + side).setAsInteger(idType);
    h->fieldByName("IdSpr" + side).setAsInteger(chosen);
    if (qx::db::Field* f = h->findField("NameType" + side))
        f->setAsString(nameById("SELECT Name FROM Type_oper WHERE Id = :Id", idType));
    if (qx::db::Field* f = h->findField("NameSpr" + side)) f->setAsString(nameSpr);
    showHeaderTexts();
    return true;
}

void TfrmDoc::makeCounterpartButton() {
    btnKontrAgent = pnlHeader->add<Button>("btnKontrAgent");
    btnKontrAgent->setCaption("Контрагент...");
    btnKontrAgent->setBounds(650, 88, 100, 25);
    btnKontrAgent->OnClick = [this](Component*) { btnKontrAgentClick(); };
}
