#include "app/control_layout.h"

#include <gtest/gtest.h>

#include <ostream>

#include "row_name.h"

// Beside ControlBox, where the test's comparisons look for them.
bool operator==(const ControlBox& a, const ControlBox& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const ControlBox& box)
{
    return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom
               << ")";
}

namespace {

constexpr ClientSize kDesigned = {690, 488};
constexpr ControlBox kButton = {615, 8, 684, 32};

struct FitCase {
    const char* name;
    Anchor anchor;
    ClientSize size;
    ControlBox expected;
};

class FitControlTest : public testing::TestWithParam<FitCase> {};

}  // namespace

TEST_P(FitControlTest, GivesTheExtraRoomToTheRightControls)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitControl(kButton, c.anchor, kDesigned, c.size), c.expected);
}

// One control of each kind in a client area 100 wider and 50 taller, and at
// sizes that must give the designed place.
INSTANTIATE_TEST_SUITE_P(
    Anchors, FitControlTest,
    testing::Values(FitCase{"Widens", Anchor::Widens, {790, 538}, {615, 8, 784, 32}},
                    FitCase{"FollowsRight", Anchor::FollowsRight, {790, 538}, {715, 8, 784, 32}},
                    FitCase{"Fills", Anchor::Fills, {790, 538}, {615, 8, 784, 82}},
                    FitCase{"FillsOnlyTaller", Anchor::Fills, {690, 538}, {615, 8, 684, 82}},
                    FitCase{"DesignedSize", Anchor::Fills, kDesigned, kButton},
                    FitCase{"Minimised", Anchor::FollowsRight, {0, 0}, kButton},
                    FitCase{"NarrowerButTaller", Anchor::Fills, {600, 538}, {615, 8, 684, 82}}),
    RowName());
