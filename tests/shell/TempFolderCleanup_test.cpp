#include "shell/TempFolderCleanup.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(TempFolderCleanup, DatesInFileNames) {
    const struct {
        const char* name;
        std::optional<TDateTime> date;
    } cases[] = {
        {"report_15032023.xls", TDateTime::fromDate(2023, 3, 15)},
        {"Остатки_01022024.txt", TDateTime::fromDate(2024, 2, 1)},
        {"a_b_31122022xyz.tmp", std::nullopt},  // "b_31122" is no date
        {"report_15032023_v2.xls", TDateTime::fromDate(2023, 3, 15)},
        {"report.xls", std::nullopt},           // no "_"
        {"a_1.txt", std::nullopt},              // fewer than 10 characters
        {"report.v_15032023", std::nullopt},    // the "_" stands after the first "."
        {"report_1503202.xls", std::nullopt},   // the "." comes 7 characters on
        {"report_31022023.xls", std::nullopt},  // no such day
        {"report_15032023", std::nullopt},      // no "." at all
    };
    for (const auto& c : cases) EXPECT_EQ(TempFileNameDate(c.name), c.date) << c.name;
}

TEST(TempFolderCleanup, DaysToKeep) {
    EXPECT_EQ(TempFileKeepDays(0), 30);
    EXPECT_EQ(TempFileKeepDays(10), 10);
    EXPECT_LT(TempFileKeepDays(-1), 0);  // the clean-up is off
}

TEST(TempFolderCleanup, PrivateFoldersOfEarlierLogins) {
    EXPECT_EQ(PrivateFolderNameDate("PD_12_28121530", 2024), TDateTime::fromDate(2024, 12, 28));
    EXPECT_EQ(PrivateFolderNameDate("PD_1_01020304", 2024), TDateTime::fromDate(2024, 2, 1));
    EXPECT_EQ(PrivateFolderNameDate("PD_12_2812153", 2024), std::nullopt);
    EXPECT_EQ(PrivateFolderNameDate("XX_12_28121530", 2024), std::nullopt);
    EXPECT_EQ(PrivateFolderNameDate("PD_1_0102", 2024), std::nullopt);
    // A folder of 28 December seen on 2 January is taken as 28 December of
    // the new year: it lies ahead and survives.
    const TDateTime january2 = TDateTime::fromDate(2025, 1, 2);
    const auto date = PrivateFolderNameDate("PD_3_28121530", january2.year());
    ASSERT_TRUE(date);
    EXPECT_FALSE(IsOutdated(*date, january2, 30, TDateTime::fromDate(2001, 1, 1)));
    EXPECT_TRUE(IsOutdated(*date, TDateTime::fromDate(2026, 1, 28), 30, TDateTime::fromDate(2001, 1, 1)));
}

TEST(TempFolderCleanup, OutdatedFilesAndPrivateFoldersGoTheRestStays) {
    qx::test::TempDir dir;
    const TDateTime today = TDateTime::fromDate(2024, 6, 1);
    const std::vector<std::string> files = {"report_15032023.xls", "report_20052024.xls", "report.xls", "a_1.txt",
                                            "Z_01011900.txt"};
    for (const auto& f : files) std::ofstream(dir / f) << "x";
    fs::create_directories(dir / "PD_5_01020304");
    std::ofstream(dir / "PD_5_01020304" / "LOCAL.db") << "x";
    fs::create_directories(dir / "PD_5_30050304");
    fs::create_directories(dir / "keep_me");
    std::vector<std::string> progress;
    CleanTempFolder(dir.path().string(), 30, today, [&](const std::string& s) { progress.push_back(s); });
    EXPECT_FALSE(fs::exists(dir / "report_15032023.xls"));
    EXPECT_TRUE(fs::exists(dir / "report_20052024.xls"));
    EXPECT_TRUE(fs::exists(dir / "report.xls"));
    EXPECT_TRUE(fs::exists(dir / "a_1.txt"));
    EXPECT_TRUE(fs::exists(dir / "Z_01011900.txt"));  // not after 01.01.1901
    EXPECT_FALSE(fs::exists(dir / "PD_5_01020304"));
    EXPECT_TRUE(fs::exists(dir / "PD_5_30050304"));
    EXPECT_TRUE(fs::exists(dir / "keep_me"));
    EXPECT_EQ(progress, (std::vector<std::string>{"Удаление временных файлов: 0", "Удаление каталогов"}));
}

TEST(TempFolderCleanup, ALinkNamedLikeAnOldPrivateFolderIsNotFollowed) {
    qx::test::TempDir dir, elsewhere;
    std::ofstream(elsewhere / "report_15032023.xls") << "чужой";
    fs::create_directory_symlink(elsewhere.path(), dir / "PD_5_01020304");
    CleanTempFolder(dir.path().string(), 30, TDateTime::fromDate(2024, 6, 1), {});
    EXPECT_TRUE(fs::exists(elsewhere / "report_15032023.xls"));
}

} // namespace
