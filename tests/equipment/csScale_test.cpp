// The weighing scale through the simulators of its five drivers: weights in
// kilograms, retries of the CAS scales, and the boxes of a scale that is
// not there.

#include "core/data/csDialog.h"
#include "equipment/csScale.h"
#include "platform/devices/DisplayScaleSimulators.h"

#include <gtest/gtest.h>

using qx::devices::ScaleDriverSimulator;

namespace {

// Collects the texts of message boxes for as long as it lives and answers each by its default, so
// no test waits for a person. The tests declare it before the scale, so the scale is destroyed
// first and the handler is still in place at that moment.
struct ScaleBoxes {
    std::vector<std::string> texts;
    MessageHandler saved;
    ScaleBoxes() {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    ~ScaleBoxes() { SetMessageHandler(saved); }
};

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        qx::devices::RegisterDisplayScaleSimulators();
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    }
    // Registering again also removes the offline driver that the last test puts in place of the
    // standard one.
    void TearDown() override {
        qx::devices::RegisterDisplayScaleSimulators();
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    }
    // A connected scale of the model; its simulator through sim().
    void open(TcsScale& s, int Model) {
        // Model, port and timeout are set before connecting because the connect call uses them:
        // "COM3" and 300 give "Open 3 300" on model 3. Nothing is asserted here, since some tests
        // expect the connection to fail.
        s.Model = Model;
        s.Params.Port = "COM3";
        s.Params.Timeout = 300;
        s.SetPresent(true);
        s.SetConnected(true);
    }
    // Needs a scale whose driver has been created; if that driver is no simulator, the cast throws
    // std::bad_cast.
    static ScaleDriverSimulator& sim(TcsScale& s) { return dynamic_cast<ScaleDriverSimulator&>(*s.Driver); }
};

TEST_F(ScaleTest, EachModelGivesKilograms) {
    struct Case {
        int model;
        double driverWeight;
        double kg;
        const char* connectCall;
    } cases[] = {
        {1, 0.75, 0.75, "DeviceEnabled=True"},
        {2, 2.5, 2.5, "DeviceEnabled=True"},
        {3, 1.5, 1.5, "Open 3 300"},
        {4, 1250, 1.25, "Connect 3 300"},  // grams
        {5, 0.3, 0.3, "Connect"},
    };
    for (const Case& c : cases) {
        ScaleBoxes boxes;
        TcsScale s;
        open(s, c.model);
        ASSERT_TRUE(s.GetConnected()) << c.model;
        // The simulator exists only once the scale is connected, so the weight can't be set any
        // earlier.
        sim(s).Weight = c.driverWeight;
        // Only model 4 needs converting: its driver gives 1250 grams and the scale must give 1.25.
        // The others pass the driver's number through.
        EXPECT_DOUBLE_EQ(s.ReadWeight(), c.kg) << c.model;
        EXPECT_DOUBLE_EQ(s.GetWeight(), c.kg) << c.model;
        EXPECT_EQ(sim(s).Calls.front(), c.connectCall) << c.model;
        EXPECT_TRUE(boxes.texts.empty()) << c.model;
    }
}

TEST_F(ScaleTest, CasScalesTryThreeTimes) {
    for (int model : {3, 4}) {
        ScaleBoxes boxes;
        TcsScale s;
        open(s, model);
        sim(s).Weight = model == 4 ? 1500 : 1.5;
        // Two failures leave the third try to succeed, so the weight arrives and no box is shown.
        sim(s).FailReads = 2;
        EXPECT_DOUBLE_EQ(s.ReadWeight(), 1.5) << model;
        EXPECT_TRUE(boxes.texts.empty()) << model;
        // Three failures use up every try. The result is 0 with a single box, not one for each
        // try.
        sim(s).FailReads = 3;
        EXPECT_DOUBLE_EQ(s.ReadWeight(), 0) << model;
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Ошибка при работе с весами: \rНе удается прочитать данные\r"
                                                        "Весы не отвечают"})
            << model;
    }
}

TEST_F(ScaleTest, FailuresAreShownAndGiveZero) {
    ScaleBoxes boxes;
    TcsScale shtrih;
    open(shtrih, 5);
    // Model 5 doesn't repeat a read: one failure is enough for 0 and a box.
    sim(shtrih).FailReads = 1;
    EXPECT_DOUBLE_EQ(shtrih.ReadWeight(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Ошибка при работе с весами: \rВесы не отвечают");

    // A caller that tells the reason itself gets it instead of a box.
    std::string why;
    sim(shtrih).FailReads = 1;
    EXPECT_DOUBLE_EQ(shtrih.ReadWeight(&why), 0);
    EXPECT_EQ(why, "Ошибка при работе с весами: \rВесы не отвечают");
    EXPECT_EQ(boxes.texts.size(), 1u);

    // A driver that is not there: the scale stays off and reads 0.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    // With simulators off the driver can't be created. Connecting shows one box and the read after
    // it another, which brings the count from 1 to 3.
    TcsScale missing;
    open(missing, 4);
    EXPECT_FALSE(missing.GetConnected());
    EXPECT_DOUBLE_EQ(missing.ReadWeight(), 0);
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[1], "Не удалось создать объект \"Cas_AD_AP.Scale весы CAS AP AD\"!");
    EXPECT_EQ(boxes.texts[2], "Ошибка при работе с весами: \rВесы не подключены");
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);

    // A scale that does not answer when connected.
    qx::devices::DriverRegistry::instance().registerSimulator(qx::devices::kDrvSmProgId, [] {
        auto s = std::make_unique<ScaleDriverSimulator>(qx::devices::kDrvSmProgId);
        s->Online = false;
        return s;
    });
    TcsScale offline;
    open(offline, 5);
    EXPECT_FALSE(offline.GetConnected());
    ASSERT_EQ(boxes.texts.size(), 4u);
    EXPECT_EQ(boxes.texts[3], "Ошибка при подключении весов\rМодель: Штрих-ВМ100М\rПорт: COM3\rНет связи с весами");
}

} // namespace
