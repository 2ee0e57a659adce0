// The Massa-K upload of 10,000 goods read from a local table, to a pty peer
// that answers every step at once, against a raw loop that writes the same
// bytes with the same line switches and one-byte reads on the same pty.
// Ours and raw run interleaved; the ratio ours/raw is printed.
//
// The kernel's pseudo-terminals keep 8 bits without parity, so both sides
// switch the line between the same settings without it: the cost of each
// switch is the same ioctl the real port pays.

#include "equipment/ScaleUpload.h"

#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/db/Params.h"
#include "platform/devices/SerialPort.h"
#include "platform/os/CodePage.h"
#include "support/TempDir.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGoods = 10000;

// The scales: every step of an item answered as soon as its bytes are in.
class InstantScales {
public:
    InstantScales() {
        int slave = -1;
        if (::openpty(&master_, &slave, name_, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        ::close(slave);
        thread_ = std::thread([this] { run(); });
    }
    ~InstantScales() {
        stop_ = true;
        thread_.join();
        ::close(master_);
    }
    std::string device() const { return name_; }

private:
    void run() {
        static const int sizes[] = {1, 1, 3, 61};
        static const char answers[] = {'\x77', '\x01', '\x01', '\x10'};
        int step = 0, have = 0;
        char buf[4096];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            have += int(n);
            while (have >= sizes[step]) {
                have -= sizes[step];
                if (::write(master_, &answers[step], 1) != 1) return;
                step = (step + 1) % 4;
            }
        }
    }
    int master_ = -1;
    char name_[128] = {};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The port of the upload on the pty, its parity switches made without parity.
class PtyScaleLine final : public qx::devices::SerialLine {
public:
    explicit PtyScaleLine(const std::string& Device) : port_("COM", Device) {}
    const std::string& name() const override { return port_.name(); }
    void configure(const qx::devices::SerialSettings& s) override {
        settings_ = s;
        qx::devices::SerialSettings plain = s;
        plain.parity = qx::devices::Parity::None;
        port_.configure(plain);
    }
    const qx::devices::SerialSettings& settings() const override { return settings_; }
    void setTimeouts(const qx::devices::SerialTimeouts& t) override { port_.setTimeouts(t); }
    const qx::devices::SerialTimeouts& timeouts() const override { return port_.timeouts(); }
    void write(std::string_view bytes) override { port_.write(bytes); }
    std::string read(size_t count) override { return port_.read(count); }
    size_t bytesWaiting() override { return port_.bytesWaiting(); }
    void purge(bool input, bool output) override { port_.purge(input, output); }
    void setDtr(bool on) override { port_.setDtr(on); }
    void setRts(bool on) override { port_.setRts(on); }
    qx::devices::SerialLineErrors takeLineErrors() override { return port_.takeLineErrors(); }

private:
    qx::devices::SerialPort port_;
    qx::devices::SerialSettings settings_;
};

void BM_MassaUpload(benchmark::State& state) {
    qx::test::TempDir dir{"quaxel-scale-bench"};
    qx::db::LocalDatabase db(dir.path() / "DBTEMP");
    db.execSql("CREATE TABLE Goods (Plu VARCHAR(10), Fullname VARCHAR(100), Price NUMERIC(15,4), "
               "Tara NUMERIC(15,4), Code VARCHAR(20))");
    db.startTransaction();
    for (int i = 1; i <= kGoods; ++i) {
        qx::db::Params p;
        p.set("Plu", Variant(std::to_string(i)));
        p.set("Name", Variant("Товар весовой номер " + std::to_string(i)));
        p.set("Price", Variant(*Currency::parse(std::to_string(10 + i % 90) + ".25")));
        p.set("Tara", Variant(*Currency::parse("0.015")));
        p.set("Code", Variant("21" + std::to_string(100000 + i)));
        db.execSql("INSERT INTO Goods VALUES (:Plu, :Name, :Price, :Tara, :Code)", p);
    }
    db.commit();
    qx::db::LocalTable goods(db, "Goods");
    goods.open();

    // The frames of the raw loop, made once from the same goods.
    std::vector<std::string> plus, records;
    for (goods.first(); !goods.eof(); goods.next()) {
        const TScaleGoods g = ScaleGoodsOf(goods);
        const int plu = std::stoi(g.Plu);
        plus.push_back(std::string{char(plu & 0xFF), char((plu >> 8) & 0xFF), '!'});
        records.push_back(MassaGoodsRecord(g));
    }

    InstantScales scales;
    const std::string device = scales.device();
    MassaScaleLineOpener = [&](const std::string&, const qx::devices::SerialSettings& s) {
        auto line = std::make_unique<PtyScaleLine>(device);
        line->configure(s);
        return std::unique_ptr<qx::devices::SerialLine>(std::move(line));
    };
    qx::devices::SerialSettings plain;
    plain.rts = false;
    qx::devices::SerialTimeouts timeouts;
    timeouts.readInterval = 500;
    timeouts.readTotalConstant = 1500;
    timeouts.writeTotalMultiplier = 4;
    timeouts.writeTotalConstant = 250;

    qx::bench::RunInterleaved(
        state,
        {.ours =
             [&] {
                 if (ScaleSendPLUToMASSA(1, 1, &goods, false) != kGoods) throw std::runtime_error("ours: not stored");
             },
         .raw =
             [&] {
                 qx::devices::SerialPort port("COM1", device, plain);
                 port.setTimeouts(timeouts);
                 int stored = 0;
                 for (size_t i = 0; i < records.size(); ++i) {
                     port.configure(plain);
                     port.write("\x01");
                     if (port.read(1) != "\x77") continue;
                     port.configure(plain);
                     port.write("\x05");
                     if (port.read(1) != "\x01") continue;
                     port.write(plus[i]);
                     if (port.read(1) != "\x01") continue;
                     port.write(records[i]);
                     if (port.read(1) == "\x10") ++stored;
                 }
                 if (stored != kGoods) throw std::runtime_error("raw: not stored");
             },
         .reset = {}},
        3);
}
BENCHMARK(BM_MassaUpload)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
