// Images of a message under the body pane's text: thumbnails of the photos a
// message carries, the whole image on a double click, none when the setting
// is off. With MAVO_PICTURES set, the pane is drawn into that directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdlib>

#include "mavo3/reader/body_image_strip.h"
#include "mavo3/reader/image_window.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "reader_gui_fixture.h"

namespace mavo {
namespace {

using testing::ReaderWindow;
using testing::TestHome;

std::string Received(const char* name) {
    std::string sent;
    EXPECT_TRUE(ReadFile(MAVO_SOURCE_DIR "/tests/mavo3/reader/mail/" + std::string(name), sent));
    return testing::StoredAsReceived(sent);
}

// Draws the window into MAVO_PICTURES/<name>.png when that is set.
void Picture(QWidget& w, const char* name) {
    const char* dir = getenv("MAVO_PICTURES");
    if (!dir)
        return;
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(QString(dir) + "/" + name + ".png"));
}

class BodyImagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.WriteFolder("inbox", {Received("jis_photo_chart.eml"), Received("forwarded.eml"),
                                    Received("image_only.eml")});
    }
    TestHome home_;
};

TEST_F(BodyImagesTest, PhotosShowUnderTheTextAndOpenWhole) {
    ReaderWindow w(home_.Home(), {"inbox"});
    w.window.resize(720, 620);
    w.splitter->setSizes({140, 480});
    w.Open(0, 0);
    BodyImageStrip& strip = w.body->Images();
    ASSERT_TRUE(strip.isVisible());
    ASSERT_EQ(strip.count(), 2);
    EXPECT_EQ(strip.item(0)->text().toStdString(), "photo.jpg");
    EXPECT_EQ(strip.item(1)->text().toStdString(), "マイルストーン表示.bmp");
    EXPECT_EQ(strip.accessibleName().toStdString(), "画像");
    // The strip lies under the text, which is that much shorter.
    EXPECT_GE(strip.geometry().top(), w.body->viewport()->geometry().bottom());
    EXPECT_LE(w.body->PaneHeight(), w.body->height() - strip.StripHeight());
    Picture(w.window, "body-images");

    // A double click on the chart shows it whole, at its own size.
    const QRect chart = strip.visualItemRect(strip.item(1));
    // A real double click: a click, then the second press that is the
    // double click.
    QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, chart.center());
    QTest::mouseDClick(strip.viewport(), Qt::LeftButton, {}, chart.center());
    ImageWindow* whole = w.window.findChild<ImageWindow*>();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Image().size(), QSize(96, 64));
    EXPECT_EQ(whole->windowTitle().toStdString(), "マイルストーン表示.bmp");
    Picture(*whole, "image-window");
    whole->close();

    // A forwarded message has no image: no strip, the whole pane is text.
    w.Click(1);
    w.Pump();
    EXPECT_FALSE(strip.isVisible());
    EXPECT_EQ(w.body->PaneHeight(), w.body->viewport()->height());
    EXPECT_GT(w.body->PaneHeight(), w.body->height() - strip.StripHeight());
    Picture(w.window, "body-forwarded");

    // A message that is one photo shows it; with the setting off, none.
    w.Click(2);
    w.Pump();
    EXPECT_TRUE(strip.isVisible());
    EXPECT_EQ(strip.count(), 1);
    w.body->SetShowImages(false);
    w.reader->ShowAgain();
    EXPECT_FALSE(strip.isVisible());
    EXPECT_EQ(strip.count(), 0);
}

}  // namespace
}  // namespace mavo
