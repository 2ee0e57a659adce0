#include "platform/image/Scanner.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sane/sane.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace qx::image;

namespace {

// SANE's "test" backend, and only it: a configuration folder of our own
// keeps the scan from probing every real backend of the machine.
class ScannerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new qx::test::TempDir("quaxel-sane");
        std::ofstream(dir_->path() / "dll.conf") << "test\n";
        setenv("SANE_CONFIG_DIR", dir_->path().c_str(), 1);
        keepTestBackendLoaded();
    }
    // The test backend loses a reader buffer when a cancel ends its reader
    // thread, and the library unloads it before a leak checker looks, so the
    // loss would have no module to name it by. Loaded once more here, never
    // to be unloaded, the backend stays mapped and stays nameable.
    static void keepTestBackendLoaded() {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&sane_init), &info) || !info.dli_fname) return;
        const auto backend = std::filesystem::path(info.dli_fname).parent_path() / "sane" / "libsane-test.so.1";
        if (std::filesystem::exists(backend)) dlopen(backend.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    }
    static void TearDownTestSuite() {
        unsetenv("SANE_CONFIG_DIR");
        delete dir_;
    }
    void SetUp() override {
        bool found = false;
        for (const ScanSource& s : scanner_.sources()) found = found || s.name.rfind("test", 0) == 0;
        if (!found) GTEST_SKIP() << "SANE's test backend (libsane1) is not installed here";
    }
    static qx::test::TempDir* dir_;
    Scanner scanner_;
};

qx::test::TempDir* ScannerTest::dir_ = nullptr;

TEST_F(ScannerTest, GrayPageFromTheTestDevice) {
    // The test device's default: a gray page of solid black at 50 dpi.
    const Picture p = scanner_.scan("test:0", {{"resolution", "25"}});
    ASSERT_FALSE(p.empty());
    EXPECT_GT(p.width, 50);
    EXPECT_GT(p.height, 50);
    EXPECT_EQ(p.bitCount, 8);
    EXPECT_EQ(p.pixel(p.width / 2, p.height / 2)[0], 0);
    EXPECT_EQ(p.pixel(p.width / 2, p.height / 2)[3], 255);
}

TEST_F(ScannerTest, ColourAndThreePassGiveTheSamePicture) {
    const Scanner::Options common = {{"mode", "Color"}, {"resolution", "25"}, {"test-picture", "Color pattern"}};
    Scanner::Options threePass = common;
    threePass.push_back({"three-pass", "yes"});
    const Picture one = scanner_.scan("test:0", common);
    const Picture three = scanner_.scan("test:0", threePass);
    ASSERT_EQ(one.width, three.width);
    ASSERT_EQ(one.height, three.height);
    EXPECT_EQ(one.rgba, three.rgba);
    EXPECT_EQ(one.bitCount, 24);
    // A colour pattern: red, green and blue each appear on their own.
    bool red = false, green = false, blue = false;
    for (std::size_t i = 0; i < one.rgba.size(); i += 4) {
        const auto* px = &one.rgba[i];
        red = red || (px[0] > 200 && px[1] < 50 && px[2] < 50);
        green = green || (px[0] < 50 && px[1] > 200 && px[2] < 50);
        blue = blue || (px[0] < 50 && px[1] < 50 && px[2] > 200);
    }
    EXPECT_TRUE(red && green && blue);
}

TEST_F(ScannerTest, UnknownDeviceOrOptionIsAScanError) {
    EXPECT_THROW(scanner_.scan("nosuchbackend:0"), ScanError);
    EXPECT_THROW(scanner_.scan("test:0", {{"no-such-option", "1"}}), ScanError);
}

}  // namespace
