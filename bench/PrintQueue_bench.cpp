// The print server printing 1,000 queued receipts of 30 lines to a network
// ESC/POS printer of ours that answers every status request at once, against
// a raw loop over the same jobs: one prepared query per job for its lines and
// the same bytes and status exchanges on a plain socket. Ours and raw run
// interleaved; the ratio ours/raw is printed.

#include "equipment/EquipmentSchema.h"
#include "equipment/PrintQueueSchema.h"
#include "equipment/RstPrintJob.h"
#include "equipment/RstPrintThread.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/os/CodePage.h"
#include "support/FirebirdDatabase.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// QUAXEL_PRINTQUEUE_RECEIPTS makes a shorter run.
const int kReceipts = std::getenv("QUAXEL_PRINTQUEUE_RECEIPTS") ? std::atoi(std::getenv("QUAXEL_PRINTQUEUE_RECEIPTS")) : 1000;
constexpr int kLines = 30;

// The printer: every real-time status request answered at once.
class InstantPrinter {
public:
    // The port in the address stays 0, so the system picks a free one and getsockname reads it
    // back. The socket already listens when the thread starts, so a client may connect as soon as
    // the constructor returns.
    InstantPrinter() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The thread is joined before the listener is closed, because run() polls that socket until it
    // ends. With nothing arriving it notices the flag within the 20 ms poll timeout.
    ~InstantPrinter() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    // One thread serves the listener and the open connections together. Printed bytes are read and
    // dropped; only status requests get an answer.
    void run() {
        std::vector<int> conns;
        while (!stop_) {
            // Entry 0 is the listener and connections start at 1, which is why the loop below
            // begins there.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int c : conns) fds.push_back({c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            std::vector<int> closed;
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[8192];
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                // Zero means the client closed the connection, a negative value an error; both
                // drop it.
                if (n <= 0) {
                    closed.push_back(fds[i].fd);
                    continue;
                }
                // A request is three bytes, and the bound keeps the third within what was
                // received. For a lone request n is 3, so only position 0 is tried and one byte
                // goes back. MSG_NOSIGNAL turns a write to a closed connection into an error
                // instead of a signal that would end the process.
                for (ssize_t at = 0; at + 2 < n; ++at)
                    if (buf[at] == 0x10 && buf[at + 1] == 0x04) ::send(fds[i].fd, "\x12", 1, MSG_NOSIGNAL);
            }
            for (int c : closed) {
                ::close(c);
                std::erase(conns, c);
            }
            // A new connection joins after this round's entries are served and is polled from the
            // next round.
            if (fds[0].revents & POLLIN) conns.push_back(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
        }
        for (int c : conns) ::close(c);
    }
    int listener_ = -1, port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// Empties the queue and fills it again in one transaction, so other connections see either the old
// receipts or the complete new ones. It serves as both the first fill and the reset.
void queueReceipts(qx::db::Attachment& att) {
    qx::db::Transaction tx(att);
    att.executeImmediate(tx, "DELETE FROM RESTAURANT_PRINTQUEUEITEMS");
    att.executeImmediate(tx, "DELETE FROM RESTAURANT_PRINTQUEUE");
    qx::db::Statement job(att,
                          "INSERT INTO RESTAURANT_PRINTQUEUE (Id, IdPrinter, DateBegin, Status, SummaKKM) "
                          "VALUES (:Id, 1, current_timestamp, 0, 0)");
    qx::db::Statement item(att,
                           "INSERT INTO RESTAURANT_PRINTQUEUEITEMS (Id, IdPrintQueue, Command, Line) "
                           "VALUES (:Id, :Q, :C, :L)");
    int itemId = 0;
    for (int j = 1; j <= kReceipts; ++j) {
        job.set("Id", Variant(j));
        job.execute(tx);
        for (int l = 0; l < kLines; ++l) {
            // The counter runs on across receipts, so receipt 2 has items 31 to 60, and ordering
            // by Id gives back the order of the lines.
            item.set("Id", Variant(++itemId));
            item.set("Q", Variant(j));
            // The first line differs in command from the other 29, so a receipt holds two changes
            // of mode.
            item.set("C", Variant(l == 0 ? 57 : 64));
            item.set("L", Variant("Позиция заказа " + std::to_string(l) + "   1 x 120.00"));
            item.execute(tx);
        }
    }
    tx.commit();
}

// One status request of the raw loop: the four real-time requests, a byte each.
void rawStatus(int fd) {
    // Each request waits for its answer before the next is sent, so a call costs four round trips.
    // The answer's value is not looked at.
    char answer;
    for (char n = 1; n <= 4; ++n) {
        const char request[3] = {0x10, 0x04, n};
        ::send(fd, request, 3, MSG_NOSIGNAL);
        ::recv(fd, &answer, 1, 0);
    }
}

void rawLine(int fd, const std::string& bytes) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    rawStatus(fd);
}

// The server is declared after the printer and the database, so it is destroyed before either of
// them.
void BM_PrintQueueReceipts(benchmark::State& state) {
    qx::test::FirebirdDatabase base("printqueue.fdb");
    schema::ensureSchema(base.attachment(), {schema::kkmStationsSchema()});
    CreatePrintQueueTables(base.attachment());
    InstantPrinter printer;
    base.exec({"INSERT INTO RESTAURANT_STATIONS (Id, Name, Computername) VALUES (1, 'Зал', 'BENCH')",
               "INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, KINDINTERFACE, ADDRESS, IDModel, IsNotBeep) "
               "VALUES (1, 'Кухня', 1, 1, '127.0.0.1', 1, 0)"});
    SetPrintJobPrinter(PrintRstJob);
    // The name has to match Computername of the station inserted above, to which the printer row
    // belongs.
    TRstPrintThread server(base.params(), "BENCH", {});
    if (!server.Setup()) {
        state.SkipWithError("the print server serves nothing");
        return;
    }
    // The printer's port is known only at run time, so it is put into the driver after Setup, for
    // the printer inserted with Id 1.
    server.FindPrinter(1)->Driver->NetPort = printer.port();
    qx::db::Attachment raw = base.attachAnother();
    queueReceipts(base.attachment());

    qx::bench::RunInterleaved(
        state,
        {.ours = [&] { server.RunPass(); },
         .raw =
             [&] {
                 // Begun inside each run, so that it reads the rows the latest refill committed.
                 qx::db::Transaction tx(raw);
                 qx::db::Statement lines(raw,
                                         "SELECT Command, Line FROM RESTAURANT_PRINTQUEUEITEMS WHERE IdPrintQueue = :Id "
                                         "ORDER BY Id");
                 for (int j = 1; j <= kReceipts; ++j) {
                     const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                     sockaddr_in a{};
                     a.sin_family = AF_INET;
                     a.sin_port = htons(uint16_t(printer.port()));
                     a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                     // Small writes go at once, as the driver's connection sends them.
                     const int on = 1;
                     ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                     ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
                     rawStatus(fd);
                     ::send(fd, "\x1b\x40\x1b\x74\x11", 5, MSG_NOSIGNAL);
                     int mode = -1;
                     lines.set("Id", Variant(j));
                     auto c = lines.open(tx);
                     while (c.next()) {
                         const int command = int(c[0].asInt64());
                         if (command != mode) {
                             rawLine(fd, std::string{'\x1b', '\x21', static_cast<char>(command)});
                             mode = command;
                         }
                         rawLine(fd, qx::os::utf8ToCp866(c[1].asString()) + "\n");
                     }
                     // The statement is opened again for the next receipt, which Firebird refuses
                     // while its previous cursor is open.
                     c.close();
                     // The length is given because the last byte is zero; without it the string
                     // would end after three bytes.
                     rawLine(fd, std::string("\x1d\x56\x42\x00", 4));
                     // With these three a receipt makes 36 writes: 30 texts, 2 modes, the command
                     // above and 3 here. Each has a status exchange, as does the start, so 37
                     // exchanges of four requests make 148 round trips.
                     for (int b = 0; b < 3; ++b) rawLine(fd, "\x1b\x1e");
                     ::close(fd);
                 }
                 tx.commit();
             },
         .reset = [&] { queueReceipts(base.attachment()); }},
        2);
}

} // namespace

// One iteration keeps the library from repeating the whole comparison to fill its minimum time.
BENCHMARK(BM_PrintQueueReceipts)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
