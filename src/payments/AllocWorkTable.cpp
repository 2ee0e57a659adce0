#include "payments/AllocWorkTable.h"

#include "platform/db/FieldReaders.h"
#include "references/csCurrency.h"
#include "ui/base/WaitMessage.h"

#include <map>

namespace payments_alloc {

std::set<int> RewriteLinks(TShopPlatByDoc& Pay, qx::db::DataSet& Rows, const TLinkRewrite& How) {
    struct Group {
        double Was = 0, Part = 0;
        int FirstRecNo = 0;
    };
    // The rows of one document in the order of the table.
    std::vector<int> order;
    std::map<int, Group> groups;
    for (Rows.first(); !Rows.eof(); Rows.next()) {
        if (qx::db::intOf(Rows, How.RowId) <= 0 || qx::db::intOf(Rows, "IsReadOnly") >= 1) continue;
        const int id = qx::db::intOf(Rows, How.RowId);
        auto [it, added] = groups.try_emplace(id);
        if (added) {
            it->second.FirstRecNo = Rows.recNo();
            order.push_back(id);
        }
        it->second.Was += qx::db::floatOf(Rows, "WasSumma");
        it->second.Part += qx::db::floatOf(Rows, "SummaPlat");
    }
    std::set<int> touched;
    std::string refused;
    for (int id : order) {
        if (groups[id].Was == 0) continue;
        const auto [doc, plat] = How.Pair(id);
        if (!Pay.DeleteLink(doc, plat, How.DeleteNote, false, refused))
            throw std::runtime_error(std::string(kDeleteError) + (refused.empty() ? "" : ": " + refused));
        touched.insert(id);
    }
    GlobalWaitMessage().ShowMessage("Запись данных");
    for (int id : order) {
        const Group& g = groups[id];
        if (g.Part <= 0) continue;
        Rows.setRecNo(g.FirstRecNo);
        const TPlatLink link = How.Link(id, g.Part, Rows);
        if (Pay.AddLink(link, How.AddNote, false, refused) <= 0) throw std::runtime_error(refused);
        touched.insert(id);
    }
    return touched;
}

void SetLinkAmount(TPlatLink& Link, double Part, bool InCurrency, TcsCurrency& Currencies, int IdCurrency,
                   double CursV) {
    if (!InCurrency) {
        Link.Summa = Currency::fromDouble(Part);
        return;
    }
    Link.Summa = Currency::fromDouble(RoundToDigits(2, Currencies.ToBaseSum(IdCurrency, Part, CursV)));
    Link.SummaV = Part;
    Link.CursV = CursV;
    Link.IdCurrency = IdCurrency;
}

} // namespace payments_alloc
