// The first window on a 1280x800 screen at the scale factor the test's environment sets (QT_SCALE_FACTOR,
// read by the toolkit when the application object is made, so each factor is a run of its own): inside
// the screen's free area whenever that holds the minimum size, with the design's 556 x 480 below its menu
// bar wherever that fits, and laid out by the resize arithmetic either way.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "in_temporary_directory.h"
#include "uparser.h"

namespace vornikel {
namespace {

class FirstWindow : public test::InTemporaryDirectory {};

TEST_F(FirstWindow, OpensInsideTheScreen) {
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(100);  // the check that follows the first show

    const QScreen* screen = form.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), scale);           // the factor took effect
    EXPECT_NEAR(screen->geometry().width() * scale, 1280, scale);  // rounded to whole logical pixels
    EXPECT_NEAR(screen->geometry().height() * scale, 800, scale);
    const QRect available = screen->availableGeometry();
    const QRect frame = form.frameGeometry();
    const QSize margins = frame.size() - form.size();
    SCOPED_TRACE(testing::Message() << "scale " << scale << ", free area " << available.width() << "x"
                                    << available.height() << ", window " << frame.width() << "x" << frame.height());

    const QWidget* controls = form.ParseHtmlBtn->parentWidget();  // the area below the menu bar
    const int bar = form.height() - controls->height();
    if (available.width() >= 556 + margins.width() && available.height() >= 480 + bar + margins.height()) {
        EXPECT_EQ(controls->size(), QSize(556, 480));
    }
    ASSERT_TRUE(available.width() >= form.minimumWidth() + margins.width() &&
                available.height() >= form.minimumHeight() + margins.height());
    EXPECT_TRUE(available.contains(frame));
    EXPECT_GE(form.width(), form.minimumWidth());
    EXPECT_GE(form.height(), form.minimumHeight());
    // The resize arithmetic at the size it got: both buttons at the bottom, inside.
    EXPECT_EQ(form.ParseHtmlBtn->geometry().bottom() + 1, controls->height() - 8);
    EXPECT_EQ(form.ParseRtfBtn->geometry().bottom() + 1 + 5, form.ParseHtmlBtn->y());
    EXPECT_EQ(form.ParseHtmlBtn->width(), controls->width() - 16 - (controls->width() - 31) % 2);
}

}  // namespace
}  // namespace vornikel

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornikel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
