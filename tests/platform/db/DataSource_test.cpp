/*
 * Checks how a dataset's events reach a DataLink through the DataSource between them. The links
 * here write down the callbacks they get, so a test takes steps on the dataset or the source and
 * compares the whole log, order included. The cases cover ordinary editing, muted controls, a
 * source that is disabled or given another dataset, and the destruction of either end while a link
 * still lives.
 */
#include "platform/db/DataSource.h"

#include "GoodsTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qx::db;
using qx::test::Goods;

namespace {
struct RecordingLink : DataLink {
    std::vector<std::string> log;
    void activeChanged() override { log.push_back("active"); }
    void dataSetChanged() override { log.push_back("data"); }
    void recordChanged(Field* f) override { log.push_back(std::string("record:") + (f ? f->name() : "*")); }
    void dataSetScrolled(int d) override { log.push_back("scroll:" + std::to_string(d)); }
    void editingChanged() override { log.push_back("editing"); }
    void updateData() override { log.push_back("update"); }
};

TEST_F(Goods, DataLinksHearChangesAndDisablingCounts) {
    DataSource src(&ds);
    RecordingLink link;
    link.setDataSource(&src);
    EXPECT_TRUE(link.active());
    link.log.clear();
    ds.first();
    ds.next();
    ds.edit();
    ds["Name"].setAsString("x");
    ds.post();
    // Scroll distances are signed: the cursor starts on the fifth record, so first() gives 1 - 5 =
    // -4 and next() gives 1. post() sends "update" before the state change, so a link can still
    // hand over its pending text.
    EXPECT_EQ(link.log, (std::vector<std::string>{"scroll:-4", "scroll:1", "editing", "record:Name", "update",
                                                  "editing", "data"}));
    link.log.clear();
    ds.disableControls();
    ds.disableControls();
    ds.next();
    ds.enableControls();
    EXPECT_TRUE(ds.controlsDisabled());
    EXPECT_TRUE(link.log.empty());
    // Two disables need two enables; the move made in between arrives as a single "data", not as a
    // scroll.
    ds.enableControls();
    EXPECT_EQ(link.log, (std::vector<std::string>{"data"}));
    link.log.clear();
    for (int i = 0; i < 3; ++i) ds.disableControls();
    ds.enableControlsFully();
    EXPECT_FALSE(ds.controlsDisabled());
    ClientDataSet other;
    other.addFieldDef("A", FieldType::Integer);
    src.setDataSet(&other);
    EXPECT_FALSE(link.active());
    EXPECT_EQ(link.log, (std::vector<std::string>{"data", "active"}));
}

TEST(DataSetLinks, LinksOutliveTheirSourceAndDataSet) {
    RecordingLink link;
    {
        auto ds = std::make_unique<ClientDataSet>();
        ds->addFieldDef("A", FieldType::Integer);
        ds->createDataSet();
        DataSource src(ds.get());
        link.setDataSource(&src);
        ds.reset();  // the source forgets the dataset
        EXPECT_EQ(src.dataSet(), nullptr);
        EXPECT_FALSE(link.active());
    }
    // The source was destroyed with the link still attached, so its destruction has to clear the
    // link's pointer.
    EXPECT_EQ(link.dataSource(), nullptr);
}

TEST_F(Goods, ADisabledSourceLooksInactiveToItsLinks) {
    DataSource src(&ds);
    struct Probe : DataLink {
        std::vector<bool> seen;
        void activeChanged() override { seen.push_back(active()); }
    } probe;
    probe.setDataSource(&src);
    src.setEnabled(false);
    // A cursor move is not a change of activity, so it adds no entry to seen.
    ds.next();
    src.setEnabled(true);
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false, true}));
    ds.first();
    EXPECT_TRUE(src.edit());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();
    src.setAutoEdit(false);
    EXPECT_FALSE(src.edit());
}

}  // namespace
