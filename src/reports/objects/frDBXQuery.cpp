/*
 * Adds a read-write transaction flag and a packet size to the program's report queries and
 * registers three query classes with the report's object registry. The object keeps both settings
 * itself and copies them to its current dataset, because the base class may put another dataset in
 * place when the kind of database changes. While a report runs, errors from opening or from
 * ExecSQL are rethrown with the object's name in front.
 */
#include "reports/objects/frDBXQuery.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <pugixml.hpp>

#include "core/data/MainConnectionName.h"
#include "core/data/ConnectionNames.h"
#include "core/data/StrProc.h"
#include "core/data/qxQuery.h"
#include "core/data/qxSqlConnection.h"
#include "core/report/Report.h"
#include "core/report/ReportObjects.h"
#include "platform/db/ClientDataSet.h"
#include "platform/os/TextCase.h"

namespace qx::reports {

using qx::report::TfrPropertyInfo;
using qx::report::TfrView;

// Worked out from the current name at each call, so nothing has to be updated on a rename:
// "Orders" gives "SOrders".
std::string DataSourceNameOf(const TfrView& object) { return "S" + object.Name; }

// ---- TfrDBXQuery

TfrDBXQuery::TfrDBXQuery() : packetRecords_(Query().packetRecords()) {}

std::unique_ptr<TfrView> TfrDBXQuery::Clone() const {
    auto copy = std::make_unique<TfrDBXQuery>();
    CopySettings(*copy);
    return copy;
}

// Runs after a change of either setting and after Remake, and fetches the dataset anew each time.
// The packet size goes to whatever dataset is there, the transaction flag only to a TqxQuery.
void TfrDBXQuery::ApplyQuerySettings() {
    qx::db::ClientDataSet& q = Query();
    q.setPacketRecords(packetRecords_);
    // A local database's query has no transactions of its own to choose.
    if (auto* server = dynamic_cast<TqxQuery*>(&q)) server->IsRWTransaction = rwTransaction_;
}

void TfrDBXQuery::SetIsRWTransaction(bool on) {
    // Leaving early on an equal value keeps an open dataset open, as the close below would lose
    // its position and rows.
    if (on == rwTransaction_) return;
    // The transaction is chosen at open.
    Query().close();
    rwTransaction_ = on;
    ApplyQuerySettings();
}

void TfrDBXQuery::SetPacketRecords(int rows) {
    // Unlike the transaction flag, a new packet size does not close the dataset.
    packetRecords_ = rows;
    ApplyQuerySettings();
}

bool TfrDBXQuery::OnServerConnection() const { return OnMainConnection() || FindConnection(DatabaseName()); }

void TfrDBXQuery::Remake(bool force) {
    // The base goes first because it may replace the dataset; settings applied before it would
    // land on the old one.
    TfrBDEQuery::Remake(force);
    ApplyQuerySettings();
}

// Without a running report the call goes straight through and the original exception type
// survives. During a run any std::exception becomes a ReportError, so a failure "no such table" in
// Orders reads "Orders: no such table".
template <class F>
void TfrDBXQuery::NamingErrors(F&& run) {
    qx::report::TfrReport* report = Report();
    if (!report || !report->Running()) return run();
    try {
        run();
    } catch (const std::exception& e) {
        throw qx::report::ReportError(Name + ": " + e.what());
    }
}

void TfrDBXQuery::BeforeOpen() {
    NamingErrors([this] { TfrBDEQuery::BeforeOpen(); });
}

bool TfrDBXQuery::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    // ExecSQL takes no notice of its arguments and leaves the result as the caller passed it;
    // other methods belong to the base.
    if (qx::os::upperLatin(name) != "EXECSQL") return TfrBDEQuery::CallMethod(name, args, result);
    NamingErrors([this] { ExecSQL(); });
    return true;
}

bool TfrDBXQuery::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = qx::os::upperLatin(name);
    if (n == "ISRWTRANSACTION") value = Variant(rwTransaction_);
    else if (n == "PACKETRECORDS") value = Variant(static_cast<std::int64_t>(packetRecords_));
    else return TfrBDEQuery::GetProperty(name, value);
    return true;
}

bool TfrDBXQuery::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    if (n == "ISRWTRANSACTION") SetIsRWTransaction(value.toBool());
    else if (n == "PACKETRECORDS") SetPacketRecords(static_cast<int>(value.toInt()));
    else return TfrBDEQuery::SetProperty(name, value);
    return true;
}

void TfrDBXQuery::Save(pugi::xml_node& node) const {
    TfrBDEQuery::Save(node);
    // The flag is written only when on, and Load takes a missing attribute as false. The packet
    // size is always written.
    if (rwTransaction_) node.append_attribute("isRWTransaction") = true;
    node.append_attribute("packetRecords") = packetRecords_;
}

void TfrDBXQuery::Load(const pugi::xml_node& node) {
    TfrBDEQuery::Load(node);
    SetIsRWTransaction(node.attribute("isRWTransaction").as_bool(false));
    // A template without this attribute keeps the size the object already has, which for a new
    // object is the one its dataset started with.
    SetPacketRecords(node.attribute("packetRecords").as_int(packetRecords_));
}

void TfrDBXQuery::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrBDEQuery::DesignProperties(list);
    // A dbExpress query may read any connection the program holds by name, so
    // its choice list offers them beside the main one and the local aliases.
    for (TfrPropertyInfo& p : list) {
        if (p.Name != "DatabaseName") continue;
        for (const std::string& name : ConnectionNames()) {
            bool listed = std::any_of(p.Choices.begin(), p.Choices.end(),
                                      [&](const auto& c) { return CompareTextAnsi(c.first, name) == 0; });
            // The number of a choice is its position, so a name added to a list of three gets 3.
            // Names already listed are skipped to avoid showing a connection twice.
            if (!listed) p.Choices.emplace_back(name, static_cast<int>(p.Choices.size()));
        }
    }
    list.push_back({"IsRWTransaction", qx::report::frdtBoolean, {}, {}});
    list.push_back({"PacketRecords", qx::report::frdtInteger, {}, {}});
}

// ---- TfrDBXQueryCache

std::unique_ptr<TfrView> TfrDBXQueryCache::Clone() const {
    auto copy = std::make_unique<TfrDBXQueryCache>();
    CopyCacheSettings(*copy);
    return copy;
}

// ---- TfrxDBXcsQuery

TfrxDBXcsQuery::TfrxDBXcsQuery() { SetProperty("DatabaseName", Variant(std::string(MainConnectionName))); }

std::unique_ptr<TfrView> TfrxDBXcsQuery::Clone() const {
    auto copy = std::make_unique<TfrxDBXcsQuery>();
    CopySettings(*copy);
    return copy;
}

void RegisterDbxQueryKinds() {
    auto& registry = qx::report::ObjectRegistry::Instance();
    // The query takes the engine's own hint of a query object.
    registry.RegisterAddIn({"TfrDBXQuery", "FR_DBXQUERYCONTROL", "55472", true}, [] { return std::make_unique<TfrDBXQuery>(); });
    registry.RegisterAddIn({"TfrDBXQueryCache", "FR_DBXQUERYCONTROL", "Вставить компонент DBXQueryUpdate", true},
                           [] { return std::make_unique<TfrDBXQueryCache>(); });
    // This class is registered with a name and a factory only, without the picture and hint the
    // two add-ins carry.
    registry.Register("TfrxDBXcsQuery", [] { return std::make_unique<TfrxDBXcsQuery>(); });
}

} // namespace qx::reports
