#include "conversion/loader_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "expected_loader_table.h"

TEST(LoaderTable, HoldsTheExpectedRowsInOrder)
{
    ASSERT_EQ(static_cast<std::size_t>(kLoaderCount), std::size(kExpectedLoaders));
    for (int i = 0; i < kLoaderCount; ++i) {
        EXPECT_STREQ(LoaderTable[i].label, kExpectedLoaders[i].label) << "row " << i;
        EXPECT_STREQ(LoaderTable[i].switchText, kExpectedLoaders[i].switchText) << "row " << i;
    }
}

TEST(LoaderTable, RowZeroIsNoneWithoutSwitch)
{
    EXPECT_STREQ(LoaderTable[0].label, "none");
    EXPECT_STREQ(LoaderTable[0].switchText, "");
}

TEST(LoaderTable, EveryOtherLabelEndsWithItsSwitchInParentheses)
{
    for (int i = 1; i < kLoaderCount; ++i) {
        std::string label = LoaderTable[i].label;
        std::string wanted = std::string("(") + LoaderTable[i].switchText + ")";
        if (i == 16)
            wanted += " ";
        ASSERT_GE(label.size(), wanted.size()) << "row " << i;
        EXPECT_EQ(label.substr(label.size() - wanted.size()), wanted) << "row " << i;
    }
}

TEST(LoaderTable, SwitchesAreDistinctSlashNames)
{
    std::set<std::string> seen;
    for (int i = 1; i < kLoaderCount; ++i) {
        EXPECT_EQ(LoaderTable[i].switchText[0], '/') << "row " << i;
        EXPECT_TRUE(seen.insert(LoaderTable[i].switchText).second) << "row " << i;
    }
}

TEST(LoaderTable, OnlyRowsZeroOneAndSixteenLackQuotes)
{
    for (int i = 0; i < kLoaderCount; ++i) {
        bool quoted = LoaderTable[i].label[0] == '\'';
        EXPECT_EQ(quoted, i != 0 && i != 1 && i != 16) << "row " << i;
    }
}

TEST(LoaderTable, AutoDetectRowKeepsItsBlanks)
{
    EXPECT_STREQ(LoaderTable[16].label, " Auto detect Speedlock V1 blocks (/slauto) ");
}

TEST(LoaderTable, SpeedlockVersionsInOrder)
{
    const char* wanted[] = {"/slock0", "/slock1", "/slock2", "/slock3", "/slock4"};
    for (int v = 0; v < 5; ++v) {
        EXPECT_STREQ(LoaderTable[17 + v].switchText, wanted[v]);
        EXPECT_NE(std::strstr(LoaderTable[17 + v].label, ("'Speedlock V" + std::to_string(v) + "'").c_str()),
                  nullptr);
    }
}

// The report and command line areas are sized from these two figures.
TEST(LoaderTable, LongestLabelAndSwitch)
{
    std::size_t longestLabel = 0;
    std::size_t longestSwitch = 0;
    for (const LoaderEntry& entry : LoaderTable) {
        longestLabel = std::max(longestLabel, std::strlen(entry.label));
        longestSwitch = std::max(longestSwitch, std::strlen(entry.switchText));
    }
    EXPECT_EQ(longestLabel, 49u);
    EXPECT_EQ(std::strlen(LoaderTable[6].label), 49u);
    EXPECT_EQ(longestSwitch, 9u);
}
