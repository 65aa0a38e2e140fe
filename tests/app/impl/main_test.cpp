/*
 * Runs the real entry coroutine on an engine whose window facility and display service are fakes,
 * then checks the calls the facility recorded, whether the meter widget appeared and where
 * failures ended up. Constructing a Started sets up the fakes and hands the entry to the engine;
 * each test then spins the event loop with qWaitFor until the state it needs is reached. A call
 * named in the facility's failing set is still recorded before it fails, so the expected lists end
 * with the failing call.
 */
#include "app/impl/main.h"
#include "app/impl/pellora_widget.h"

#include "tests/support/exact_geometry.h"
#include "tests/support/fake_window_facility.h"
#include "toolkit/engine.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace pellora {
namespace {

using testing::FakeDisplayService;
using testing::FakeWindowFacility;

// Calls expected before the ready steps, in this order. Three tests compare against the whole
// list, so a reordered or added preparation step must be mirrored here.
const std::vector<std::string> kPreparation{"initialize",
                                            "waitUntilNativeWindowReady",
                                            "setTitleBarHidden(buttons)",
                                            "normalise",
                                            "setSize(420x90)",
                                            "size",
                                            "setPosition",
                                            "setAlwaysOnTop",
                                            "setBackgroundColour(0)",
                                            "setSkipTaskbar"};

// Runs the real entry and notes when it has ended, by returning or by failing.
bool& mainEnded()
{
    // Shared by the tests of one process and set back to false only when the next entry starts
    // running. A test must therefore first wait for a sign that its own entry has begun, such as a
    // recorded call or the meter, before it waits for this flag.
    static bool ended = false;
    return ended;
}

QCoro::Task<> mainNotingItsEnd()
{
    mainEnded() = false;
    // Held until the flag is set, then rethrown, so the engine still receives the failure that
    // main() raised.
    std::exception_ptr failure;
    try {
        co_await pellora::main();
    } catch (...) {
        failure = std::current_exception();
    }
    mainEnded() = true;
    if (failure)
        std::rethrow_exception(failure);
}

// The engine takes a reference to view, so view is declared first and destroyed last.
struct Started
{
    QWidget view;
    toolkit::Engine engine{view};
    std::shared_ptr<FakeWindowFacility> facility = std::make_shared<FakeWindowFacility>();

    // beforeRun sees the engine before its entry is scheduled.
    explicit Started(std::set<std::string> failing = {}, const std::function<void(Started&)>& beforeRun = {})
    {
        // Failures, fakes and the beforeRun hook must all be in place before run(), since the
        // entry works with what it finds there.
        facility->failing = std::move(failing);
        engine.setWindowFacility(facility);
        engine.setDisplayService(std::make_shared<FakeDisplayService>());
        if (beforeRun)
            beforeRun(*this);
        engine.run(&mainNotingItsEnd);
    }

    // Null until the entry has created the meter, which is what the waits test for.
    PelloraWidget* meter() const { return view.findChild<PelloraWidget*>(); }
};

std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(Main, PreparesTheWindowInOrderThenStartsTheMeter)
{
    Started started;
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.meter() != nullptr; }));
    // Ten preparation calls and four ready steps make 14. The meter's presence alone does not show
    // that the ready steps are done, hence a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.facility->calls.size() == kPreparation.size() + 4; }));
    EXPECT_EQ(started.facility->calls,
              concat(kPreparation, {"show", "focus", "setFrameless", "setHasShadow(false)"}));
    // Centred in the second display's visible area, where the pointer is.
    EXPECT_THAT(started.facility->position, testing::Exactly(QPointF(1920 + 640 - 210, 512 - 45)));
    EXPECT_TRUE(started.meter()->isDesktop());
}

TEST(Main, StartUpGivesBackEveryReferenceToTheFacilityItTook)
{
    // Declared outside the inner block because the facility writes to it when destroyed, after the
    // block has ended.
    bool destroyed = false;
    std::shared_ptr<FakeWindowFacility> facility;
    {
        Started started;
        started.facility->destroyed = &destroyed;
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.meter() != nullptr; }, 5000));
        // Copied only now, so that once the block ends this is the sole reference expected to
        // remain; a leaked one would keep the facility alive past reset().
        facility = started.facility;
    }
    // A reference released twice would have destroyed the facility while this one still holds it.
    EXPECT_FALSE(destroyed);
    facility.reset();
    EXPECT_TRUE(destroyed);
}

TEST(Main, FailingShowSkipsTheRestOfTheReadyStepsButTheMeterStarts)
{
    Started started({"show"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.meter() != nullptr; }));
    // The fake facility completes every call at once, so the ready steps, started before the meter,
    // have all run by the time the entry ends.
    ASSERT_TRUE(QTest::qWaitFor([] { return mainEnded(); }));
    EXPECT_EQ(started.facility->calls, concat(kPreparation, {"show"}));
}

TEST(Main, FailingPreparationStopsStartUpBeforeTheMeter)
{
    Started started({"setAlwaysOnTop"});
    // Waiting for the failing call first makes sure this test's entry has started, so the ended
    // flag is not left over from an earlier test.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !started.facility->calls.empty() && started.facility->calls.back() == "setAlwaysOnTop";
    }));
    ASSERT_TRUE(QTest::qWaitFor([] { return mainEnded(); }));
    EXPECT_EQ(started.meter(), nullptr);
    EXPECT_EQ(started.facility->calls.back(), "setAlwaysOnTop");
}

struct ReadyFailureCase
{
    const char* name;
    std::string failing;
    bool windowVisible;
    bool endsStartUp;
};

void PrintTo(const ReadyFailureCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class ReadyStepFailure : public ::testing::TestWithParam<ReadyFailureCase>
{
};

// The ready steps run detached from the entry; a failing one still ends start-up while the window is
// hidden, and once it is visible it is reported as uncaught and the program goes on.
TEST_P(ReadyStepFailure, EndsStartUpOnlyWhileTheWindowIsHidden)
{
    const ReadyFailureCase& expected = GetParam();
    std::optional<std::string> startFailure;
    ::testing::internal::CaptureStderr();
    // Standard error is already being captured here, so a report made at any point of the run is
    // included.
    Started started({expected.failing}, [&](Started& starting) {
        if (expected.windowVisible)
            starting.view.show();
        starting.engine.setStartFailureHandler([&](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::runtime_error& failure) {
                startFailure = failure.what();
            }
        });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.meter() != nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([] { return mainEnded(); }));
    const std::string reported = ::testing::internal::GetCapturedStderr();

    const std::vector<std::string> ready{"show", "focus"};
    // The failing call must be one of the ready ones, as last + 1 is used as the end of the range:
    // "focus" gives show and focus, "show" gives show alone.
    const auto last = std::find(ready.begin(), ready.end(), expected.failing);
    EXPECT_EQ(started.facility->calls, concat(kPreparation, {ready.begin(), last + 1}));
    const std::string failure = expected.failing + " failed";
    if (expected.endsStartUp) {
        EXPECT_EQ(startFailure, failure);
        EXPECT_EQ(reported, "");
    } else {
        EXPECT_EQ(startFailure, std::nullopt);
        EXPECT_EQ(reported, "pellora.startup: Unhandled exception: " + failure + "\n");
    }
}

// The name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Ready, ReadyStepFailure,
                         ::testing::Values(ReadyFailureCase{"ShowWhileHidden", "show", false, true},
                                           ReadyFailureCase{"FocusWhileHidden", "focus", false, true},
                                           ReadyFailureCase{"FocusOnceVisible", "focus", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellora
