// VideoSurface: aspect fit on black, and no repaint for the same picture.
#include "Multimedia/Qml/VideoSurface.h"

#include "support/fake_source.h"
#include "support/qt/qt_wait.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Multimedia::Qml::VideoSurface;
using namespace framory::test;

namespace {

// One case for fitRect: the item's size, the picture's pixel size, and the rectangle in item
// coordinates that the picture should fill.
struct FitCase {
    QSizeF item;
    QSize picture;
    QRect expected;
};

class VideoSurfaceFit : public testing::TestWithParam<FitCase> {};

// A picture of 4 x 2 pixels of one colour.
boost::shared_ptr<TestPicture> picture(QColor color)
{
    // Writes red, green and blue into three consecutive bytes for each of the 8 pixels of the 4 x
    // 2 picture.
    auto made = boost::make_shared<TestPicture>();
    for (int i = 0; i < 8; ++i) {
        made->get_data()[i * 3] = uint8_t(color.red());
        made->get_data()[i * 3 + 1] = uint8_t(color.green());
        made->get_data()[i * 3 + 2] = uint8_t(color.blue());
    }
    return made;
}

// Counts every paint call and then draws as the base class does, so the repaint test can tell
// whether the scene graph asked the item to paint again.
class CountingSurface : public VideoSurface {
public:
    void paint(QPainter* painter) override
    {
        ++paints;
        VideoSurface::paint(painter);
    }
    int paints = 0;
};

} // namespace

TEST_P(VideoSurfaceFit, CentresThePictureKeepingItsAspect)
{
    EXPECT_EQ(VideoSurface::fitRect(GetParam().item, GetParam().picture), GetParam().expected);
}

// First case: the scale is min(400/640, 300/360) = 0.625, giving 400 x 225 with (300 - 225) / 2 =
// 37.5 above, kept as 37. The last case scales by 300.9/200 to 150.45 x 300.9 at x 125.125, so
// fractions are dropped throughout.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoSurfaceFit,
    testing::Values(FitCase{{400, 300}, {640, 360}, {0, 37, 400, 225}},
                    FitCase{{400, 100}, {640, 360}, {111, 0, 177, 100}},
                    FitCase{{640, 360}, {640, 360}, {0, 0, 640, 360}},
                    FitCase{{400.7, 300.9}, {100, 200}, {125, 0, 150, 300}}));

// The 4 x 2 picture scales by min(40/4, 30/2) = 10 to 40 x 20 starting at row 5, so row 15 lies in
// the picture and rows 2 and 27 lie in the bands.
TEST(VideoSurface, PaintsThePictureFittedOnBlackAndBlackWithoutOne)
{
    VideoSurface surface;
    surface.setSize({40, 30});
    surface.resetVideoData(picture(Qt::red));   // 2:1 in 4:3: bands above and below

    QImage canvas(40, 30, QImage::Format_RGB32);
    // The canvas is filled white first, so any black found afterwards can only have come from
    // paint.
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        surface.paint(&painter);
    }
    EXPECT_EQ(QColor(canvas.pixel(20, 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(canvas.pixel(20, 15)), QColor(Qt::red));
    EXPECT_EQ(QColor(canvas.pixel(20, 27)), QColor(Qt::black));

    // An empty pointer clears the picture, and the item then paints black over its whole area.
    surface.resetVideoData({});
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        surface.paint(&painter);
    }
    EXPECT_EQ(QColor(canvas.pixel(20, 15)), QColor(Qt::black));
}

TEST(VideoSurface, TheSamePictureTwiceRepaintsOnce)
{
    // The backend is chosen before the window exists, so the scene graph draws without a GPU.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QQuickWindow window;
    window.resize(80, 60);
    CountingSurface surface;
    surface.setParentItem(window.contentItem());
    surface.setSize({80, 60});
    window.show();
    ASSERT_TRUE(waitFor([&] { return surface.paints > 0; }));   // black before any picture

    // Counting swapped frames shows that a whole frame has passed, which the paint count alone
    // cannot show when no paint is expected.
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    const auto red = picture(Qt::red);
    const int before = surface.paints;
    surface.resetVideoData(red);
    ASSERT_TRUE(waitFor([&] { return surface.paints == before + 1; }));

    // Passing the same pointer again must not mark the item dirty.
    surface.resetVideoData(red);
    const int swaps = frames.count();
    window.update();   // a frame in which only a dirty item repaints
    ASSERT_TRUE(waitFor([&] { return frames.count() > swaps; }));
    // A frame went by without a paint, so the repeated picture caused no repaint.
    EXPECT_EQ(surface.paints, before + 1);
}
