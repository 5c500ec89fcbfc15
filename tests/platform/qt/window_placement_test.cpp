#include "platform/qt/window_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>

namespace mavo::qt {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "window-placement-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(WindowPlacementTest, FitWithinKeepsWhatFitsAndWrapsWhatPassesAnEdge) {
    const QRect area(0, 30, 800, 570);  // a panel above
    struct Row {
        QRect frame, want;
    };
    const Row rows[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},  // fits
        {{100, 350, 400, 300}, {100, 30, 400, 300}},   // bottom edge out: to the top
        {{500, 100, 400, 300}, {0, 100, 400, 300}},    // right edge out: to the left
        {{600, 400, 400, 300}, {0, 30, 400, 300}},     // both
        {{100, 0, 400, 300}, {100, 30, 400, 300}},     // under the panel
        {{-50, 100, 400, 300}, {0, 100, 400, 300}},    // left of the screen
        {{100, 100, 900, 700}, {0, 30, 800, 570}},     // larger than the area
        {{400, 300, 400, 300}, {400, 300, 400, 300}},  // exactly to the corner
    };
    for (const Row& r : rows)
        EXPECT_EQ(FitWithin(r.frame, area), r.want) << r.frame.x() << "," << r.frame.y();
}

TEST(WindowPlacementTest, ADialogIsCentredOnItsOwner) {
    App();
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    QDialog d(&owner);
    d.resize(200, 100);
    CentreOn(d, &owner);
    EXPECT_EQ(d.frameGeometry().center(), owner.frameGeometry().center());
    // An owner partly off the screen keeps the dialog on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    owner.move(screen.right() - 150, screen.bottom() - 100);
    CentreOn(d, &owner);
    EXPECT_TRUE(screen.contains(d.frameGeometry())) << d.x() << "," << d.y();
}

}  // namespace
}  // namespace mavo::qt
