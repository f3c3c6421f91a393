// SPDX-License-Identifier: MIT
// Whether an exchange's requests can have reached a device, by the neighbour table before and
// after: only a device on a link of ours, not known before, that ARP has failed for since got
// none.
#include "plan/request_reach.h"

#include <gtest/gtest.h>

#include "tests/support/dotted.h"
#include "tests/support/fake_neighbours.h"

namespace krt40 {
namespace {

using TLook = std::map<std::string, TNeighbourState>;
constexpr TNeighbourState Alive = TNeighbourState::Alive;
constexpr TNeighbourState Resolving = TNeighbourState::Resolving;
constexpr TNeighbourState Failed = TNeighbourState::Failed;

TEST(RequestReachTest, OnlyAFailedResolutionOfADeviceNotKnownBeforeReachedNone) {
    const struct {
        const char* Name;
        std::vector<TLook> Looks;
        bool OnLink;
        bool Unreached;
        int LooksTaken;
    } cases[] = {
        {"FailedSince", {{}, {{"10.1.2.9", Failed}}}, true, true, 2},
        {"FailedBeforeAndSince", {{{"10.1.2.9", Failed}}}, true, true, 2},
        {"ResolvingThenFailed",
         {{}, {{"10.1.2.9", Resolving}}, {{"10.1.2.9", Failed}}},
         true,
         true,
         3},
        // Dropped by the kernel once failed, before the look could see it so.
        {"ResolvingThenGone", {{}, {{"10.1.2.9", Resolving}}, {}}, true, true, 3},
        // A live entry sends without asking: the requests left.
        {"KnownBefore", {{{"10.1.2.9", Alive}}, {{"10.1.2.9", Failed}}}, true, false, 1},
        {"AnsweredSince", {{}, {{"10.1.2.9", Alive}}}, true, false, 2},
        {"NoEntry", {{}}, true, false, 2},
        {"BehindAGateway", {{}, {{"10.1.2.9", Failed}}}, false, false, 1},
        {"TableUnreadable", {}, true, false, 0},
    };
    for (const auto& testCase : cases) {
        test::TFakeNeighbours table;
        table.Looks = testCase.Looks;
        if (testCase.OnLink) {
            table.OnLink = {"10.1.2.9"};
        }
        TRequestReach reach(table);
        const TIPv4Address devices[] = {test::Dotted("10.1.2.9")};
        EXPECT_EQ(reach.Unreached(devices, [] { return false; }), std::vector{testCase.Unreached})
            << testCase.Name;
        EXPECT_EQ(table.LooksTaken, testCase.LooksTaken) << testCase.Name;
    }
}

// A resolution that does not end in time, or a stop while it runs, tells nothing.
TEST(RequestReachTest, AResolutionStillUnderWayTellsNothing) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "timed out");
        test::TFakeNeighbours table;
        table.Looks = {{}, {{"10.1.2.9", Resolving}}};
        table.OnLink = {"10.1.2.9"};
        TRequestReach reach(table, std::chrono::milliseconds(250));
        const TIPv4Address devices[] = {test::Dotted("10.1.2.9")};
        EXPECT_EQ(reach.Unreached(devices, [stopped] { return stopped; }), std::vector{false});
        if (stopped) {
            EXPECT_EQ(table.LooksTaken, 2);
        } else {
            EXPECT_GT(table.LooksTaken, 2);
        }
    }
}

// Many devices at once, as a plan has them: the routes are asked about once for all of those
// not known before, and each device is judged by its own answer.
TEST(RequestReachTest, ManyDevicesAreAskedAboutAtOnce) {
    test::TFakeNeighbours table;
    table.Looks = {{{"10.1.2.1", Alive}},
                   {{"10.1.2.1", Failed}, {"10.1.2.2", Failed}, {"10.1.9.3", Failed}}};
    table.OnLink = {"10.1.2.1", "10.1.2.2"};
    TRequestReach reach(table);
    const TIPv4Address devices[] = {test::Dotted("10.1.2.1"), test::Dotted("10.1.2.2"),
                                    test::Dotted("10.1.9.3"), test::Dotted("10.1.2.4")};
    EXPECT_EQ(reach.Unreached(devices, [] { return false; }),
              (std::vector{false, true, false, false}));
    EXPECT_EQ(table.ReachLooks, 1);
}

}  // namespace
}  // namespace krt40
