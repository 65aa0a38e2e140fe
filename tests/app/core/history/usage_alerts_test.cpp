/*
 * Checks when usage alerts are sent, how the record of sent alerts is kept as text, and what the
 * one-line report and its exit value say. decideAlerts takes the first day of the cycle, the usage
 * and the earlier record, and returns the alerts to send now with the record to keep. The caller
 * must pass that record in again next time, or the same alerts would be sent twice. Its marks hold
 * for one cycle, told by its first day.
 */
#include "app/core/history/usage_alerts.h"

#include <gtest/gtest.h>

namespace pellora::history {
namespace {

constexpr std::uint64_t kGB = std::uint64_t{1} << 30;
constexpr std::uint64_t kLimit = 50 * kGB;

using Alerts = std::vector<UsageAlert>;

QDate date(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(UsageAlerts, EachAlertFiresOnceACycle)
{
    // The steps are one story and their order matters, since each starts from the record the last
    // one left. With a limit of 50 GB the first alert is due at 40 GB. The pace drops to 49 GB and
    // climbs back to 56 GB without a second alert, because a mark stays set for the rest of the
    // cycle.
    const struct
    {
        const char* cycleFirst;
        std::uint64_t usedGB;
        std::optional<std::uint64_t> paceGB;
        Alerts send;
    } steps[] = {
        {"2026-03-01", 10, std::nullopt, {}},
        {"2026-03-01", 10, 30, {}},
        {"2026-03-01", 40, 45, {UsageAlert::Reached80}},
        {"2026-03-01", 41, 45, {}},
        {"2026-03-01", 42, 55, {UsageAlert::PaceOver}},
        {"2026-03-01", 43, 49, {}},
        {"2026-03-01", 44, 56, {}},
        {"2026-03-01", 50, 57, {UsageAlert::Reached100}},
        {"2026-03-01", 60, 70, {}},
        // A new cycle has had none.
        {"2026-04-01", 45, 60, {UsageAlert::Reached80, UsageAlert::PaceOver}},
        {"2026-04-01", 46, 60, {}},
        {"2026-04-01", 51, 60, {UsageAlert::Reached100}},
    };
    std::string kept; // as the caller keeps it between runs
    for (const auto& step : steps) {
        const CycleUsage usage{step.usedGB * kGB,
                               step.paceGB ? std::optional(*step.paceGB * kGB) : std::nullopt, kLimit};
        const AlertDecision decision =
            decideAlerts(date(step.cycleFirst), usage, AlertRecord::fromText(kept));
        EXPECT_EQ(decision.send, step.send) << step.cycleFirst << " " << step.usedGB;
        EXPECT_EQ(decision.record.cycleFirst, date(step.cycleFirst));
        // Going through text at each step means that a mark lost in writing or reading shows up as
        // a repeated alert.
        kept = decision.record.toText();
    }
    // The words have a fixed order: in April the pace alert went out before the one at 100 %.
    EXPECT_EQ(kept, "2026-04-01 80 100 pace");
}

TEST(UsageAlerts, AJumpPastEightyPercentSendsOnlyTheLimitReached)
{
    const QDate first = date("2026-03-01");
    // 60 of 50 GB passes both marks and the pace is over as well, but only the gravest alert is
    // sent. All three are recorded, so the two left out do not follow later.
    const AlertDecision jump = decideAlerts(first, {60 * kGB, 90 * kGB, kLimit}, {});
    EXPECT_EQ(jump.send, Alerts{UsageAlert::Reached100});
    EXPECT_EQ(jump.record, (AlertRecord{first, true, true, true}));
    EXPECT_TRUE(decideAlerts(first, {70 * kGB, 90 * kGB, kLimit}, jump.record).send.empty());

    // The record of an earlier cycle does not hold this one back.
    const AlertRecord february{date("2026-02-01"), true, true, true};
    EXPECT_EQ(decideAlerts(first, {60 * kGB, std::nullopt, kLimit}, february).send,
              Alerts{UsageAlert::Reached100});
}

TEST(UsageAlerts, EightyPercentIsTheFirstWholeByteAtOrPastIt)
{
    // The threshold must not be rounded down: 80 % of 7 is 5.6, and cutting that to 5 would fire a
    // byte early. For a limit of 1 it would become 0 and fire with nothing used.
    const struct
    {
        std::uint64_t used;
        std::uint64_t limit;
        bool fires;
    } cases[] = {
        {79, 100, false}, {80, 100, true}, {5, 7, false}, {6, 7, true}, {0, 1, false},
    };
    for (const auto& c : cases) {
        const AlertDecision decision = decideAlerts(date("2026-03-01"), {c.used, std::nullopt, c.limit}, {});
        EXPECT_EQ(decision.send == Alerts{UsageAlert::Reached80}, c.fires) << c.used << " of " << c.limit;
    }
}

TEST(UsageAlerts, WithoutALimitNothingIsSentAndNothingForgotten)
{
    const QDate first = date("2026-03-01");
    const AlertRecord had{first, true, false, false};
    // With no limit there is nothing to measure 90 GB against, so the record comes back unchanged,
    // its 80 % mark included.
    const AlertDecision none = decideAlerts(first, {90 * kGB, 100 * kGB, std::nullopt}, had);
    EXPECT_TRUE(none.send.empty());
    EXPECT_EQ(none.record, had);
    // A limit set again later in the cycle does not repeat the 80 % one.
    EXPECT_EQ(decideAlerts(first, {41 * kGB, 55 * kGB, kLimit}, none.record).send,
              Alerts{UsageAlert::PaceOver});
    // A new cycle starts from nothing even without a limit.
    EXPECT_EQ(decideAlerts(date("2026-04-01"), {0, std::nullopt, std::nullopt}, had).record,
              AlertRecord{date("2026-04-01")});
}

TEST(UsageAlerts, RecordTextReadsBack)
{
    // The date comes first, then the marks, with any blanks between. One bad part voids the whole
    // record, not just itself: a month 13, an unknown word such as 90, or a date in second place.
    // Nothing then counts as sent.
    const struct
    {
        const char* text;
        AlertRecord record;
    } cases[] = {
        {"2026-03-01", {date("2026-03-01")}},
        {"2026-03-01 80 pace", {date("2026-03-01"), true, false, true}},
        {"2026-03-01 80 100 pace", {date("2026-03-01"), true, true, true}},
        {" 2026-03-01\t 100 \n", {date("2026-03-01"), false, true, false}},
        {"", {}},
        {"2026-13-01 80", {}},
        {"2026-03-01 90", {}},
        {"80 2026-03-01", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlertRecord::fromText(c.text), c.record) << '"' << c.text << '"';
    EXPECT_EQ(AlertRecord{}.toText(), "");
    const AlertRecord all{date("2028-02-29"), true, true, true};
    EXPECT_EQ(AlertRecord::fromText(all.toText()), all);
}

TEST(UsageAlerts, AlertExitAndLine)
{
    // Multiplying before dividing keeps the fraction until the last step, so 412 gives 41.2 GB to
    // within a byte.
    const auto tenths = [](std::uint64_t tenthsOfGB) { return tenthsOfGB * kGB / 10; };
    // Over begins at the limit itself, while OnPaceOver needs a pace above it; a pace equal to the
    // limit is still Under, and so is having no limit. Percentages are cut, not rounded: one byte
    // below the limit prints as 50.0 GB but 99 %, so 100 % does not appear before the limit is
    // reached.
    const struct
    {
        CycleUsage usage;
        AlertExit exit;
        const char* line;
    } cases[] = {
        {{tenths(412), tenths(553), kLimit},
         AlertExit::OnPaceOver,
         "pellora: this cycle used 41.2 GB of 50.0 GB (82 %), on pace for 55.3 GB"},
        {{tenths(412), kLimit, kLimit},
         AlertExit::Under,
         "pellora: this cycle used 41.2 GB of 50.0 GB (82 %), on pace for 50.0 GB"},
        {{1 * kGB, std::nullopt, kLimit},
         AlertExit::Under,
         "pellora: this cycle used 1.0 GB of 50.0 GB (2 %)"},
        {{kLimit - 1, kLimit, kLimit},
         AlertExit::Under,
         "pellora: this cycle used 50.0 GB of 50.0 GB (99 %), on pace for 50.0 GB"},
        {{kLimit, std::nullopt, kLimit},
         AlertExit::Over,
         "pellora: this cycle used 50.0 GB of 50.0 GB (100 %)"},
        {{51 * kGB, 60 * kGB, kLimit},
         AlertExit::Over,
         "pellora: this cycle used 51.0 GB of 50.0 GB (102 %), on pace for 60.0 GB"},
        {{1 * kGB, 30 * kGB, std::nullopt},
         AlertExit::Under,
         "pellora: this cycle used 1.0 GB, on pace for 30.0 GB, no limit set"},
        {{512, std::nullopt, 2048}, AlertExit::Under, "pellora: this cycle used 512.0 B of 2.0 KB (25 %)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(alertExit(c.usage), c.exit) << c.line;
        EXPECT_EQ(alertLine(c.usage), c.line);
    }
}

} // namespace
} // namespace pellora::history
