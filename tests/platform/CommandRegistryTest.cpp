// The command registry's route: a command runs only where it is enabled, and counts as run only
// when something there handled it.
#include "platform/CommandRegistry.h"

#include <QAction>
#include <QObject>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

constexpr int kRouted = 100;

struct RouteCase
{
    const char *name;
    bool bEnabled;
    bool bHandled;
    bool bRuns;    // the route's run is called
    bool bCounted; // Execute reports it and the run count grows
};

void PrintTo(const RouteCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandRoute : public ::testing::TestWithParam<RouteCase>
{
};

} // namespace

TEST_P(CommandRoute, RunsAndCountsOnlyWhatWasHandled)
{
    const RouteCase &c = GetParam();
    QObject owner;
    platform::CCommandRegistry commands(owner);
    int runs = 0;
    commands.SetRoute(
        [&](int id) -> std::optional<platform::CCommandRegistry::RouteState> {
            if (id != kRouted)
                return std::nullopt;
            return platform::CCommandRegistry::RouteState{c.bEnabled, false, false};
        },
        [&](int) {
            ++runs;
            return c.bHandled;
        });
    QAction &action = commands.Action(kRouted);
    commands.UpdateAll();
    EXPECT_EQ(action.isEnabled(), c.bEnabled);

    EXPECT_EQ(commands.Execute(kRouted), c.bCounted);
    EXPECT_EQ(runs, c.bRuns ? 1 : 0);
    EXPECT_EQ(commands.RunCount(kRouted), c.bCounted ? 1 : 0);
    // Chosen through its action, as from a menu or a button.
    action.trigger();
    EXPECT_EQ(runs, c.bRuns ? 2 : 0);
    EXPECT_EQ(commands.RunCount(kRouted), c.bCounted ? 2 : 0);

    // A command the route does not know has no action made for it by being run.
    EXPECT_FALSE(commands.Execute(kRouted + 1));
    EXPECT_FALSE(commands.HasAction(kRouted + 1));
    EXPECT_EQ(commands.RunCount(kRouted + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Route, CommandRoute,
                         ::testing::Values(RouteCase{"Handled", true, true, true, true},
                                           RouteCase{"NothingHandledIt", true, false, true, false},
                                           RouteCase{"Greyed", false, true, false, false}),
                         [](const ::testing::TestParamInfo<RouteCase> &info) { return std::string(info.param.name); });

TEST(CommandRegistry, OwnHandlerRunsWhileItsUpdateEnablesIt)
{
    QObject owner;
    platform::CCommandRegistry commands(owner);
    int runs = 0;
    bool enabled = false;
    commands.OnCommand(1, [&] { ++runs; }, [&](QAction &action) { action.setEnabled(enabled); });
    commands.UpdateAll();
    EXPECT_FALSE(commands.Action(1).isEnabled());
    EXPECT_FALSE(commands.Execute(1));
    EXPECT_EQ(runs, 0);
    enabled = true;
    commands.UpdateAll();
    commands.Action(1).trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(commands.RunCount(1), 1);
}
