/*
 * Checks what assistive technology reads from the meter: one static text child for each of the two
 * readouts, in visual order, named after the current rate. The tests apply a state to the view and
 * read the result through Qt's accessibility interface, without showing a window.
 */
#include "app/impl/meter/meter_view.h"
#include "app/impl/theme/app_theme.h"

#include "tests/support/fake_clock.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::FakeClock;

class MeterAccessibility : public ::testing::Test
{
protected:
    QAccessibleInterface& meter()
    {
        // Qt caches the interface of an object, so repeated calls give the same one; comparing a
        // child's parent with &meter() relies on that.
        QAccessibleInterface* meter = QAccessible::queryAccessibleInterface(&view_);
        EXPECT_NE(meter, nullptr);
        return *meter;
    }

    QStringList names()
    {
        QStringList result;
        for (int i = 0; i < meter().childCount(); ++i)
            result << meter().child(i)->text(QAccessible::Name);
        return result;
    }

    FakeClock clock_;
    MeterView view_{clock_};
};

TEST_F(MeterAccessibility, EachReadoutIsAStaticTextChildOfTheMeter)
{
    view_.apply({false, {0, 0}, bodyFont()});
    ASSERT_EQ(meter().childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* readout = meter().child(i);
        EXPECT_EQ(readout->role(), QAccessible::StaticText);
        EXPECT_EQ(readout->parent(), &meter());
        EXPECT_EQ(meter().indexOfChild(readout), i);
    }
    // Download comes first, left of upload.
    EXPECT_LT(meter().child(0)->rect().right(), meter().child(1)->rect().left());
}

TEST_F(MeterAccessibility, NamesFollowTheRates)
{
    view_.apply({true, {0, 0}, bodyFont()});
    EXPECT_EQ(names(), (QStringList{"Download 0.0 B/s", "Upload 0.0 B/s"}));
    // 1536 / 1024 is 1.5, hence KB/s; the unchanged upload keeps its name.
    view_.apply({true, {1536, 0}, bodyFont()});
    EXPECT_EQ(names(), (QStringList{"Download 1.5 KB/s", "Upload 0.0 B/s"}));
    view_.apply({false, {0, 3 * 1048576.0}, bodyFont()});
    EXPECT_EQ(names(), (QStringList{"Download 0.0 B/s", "Upload 3.0 MB/s"}));
}

} // namespace
} // namespace pellora
