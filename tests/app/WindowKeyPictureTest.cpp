// The key picture: the tone output presses and releases it.

#include "WindowTestSupport.h"

#include "app/KeyPicture.h"
#include "app/PanelWidgets.h"

#include <QLabel>

namespace {

QImage part(const QImage& image, QRect r) { return image.copy(r); }

int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

const QRect kLever = keypicture::kLeverArea;
const QRect kStrip{keypicture::kPressedStrip, kLever.size()};

} // namespace

TEST(KeyPictureArtwork, SourceHasTheReleasedKeyAndThePressedStrip)
{
    const QImage source = loadKeyPictureSource();
    ASSERT_EQ(source.size(), QSize(120, 126));
    // The pressed lever visibly differs from the released one...
    const int moved = differingPixels(part(source, kStrip), part(source, kLever));
    EXPECT_GT(moved, 300);
    // ...but its border rows and columns are the released picture's, so that
    // the copy leaves no seam.
    const QImage strip = part(source, kStrip);
    const QImage released = part(source, kLever);
    int seam = 0;
    for (int x = 0; x < strip.width(); ++x)
        seam += (strip.pixel(x, 0) != released.pixel(x, 0)) +
                (strip.pixel(x, strip.height() - 1) != released.pixel(x, released.height() - 1));
    for (int y = 0; y < strip.height(); ++y)
        seam += (strip.pixel(0, y) != released.pixel(0, y)) +
                (strip.pixel(strip.width() - 1, y) != released.pixel(released.width() - 1, y));
    EXPECT_EQ(seam, 0);
}

TEST(KeyPictureArtwork, OnAScaledScreenItIsDrawnAtTheScreensPixelsAndCopiedAlike)
{
    for (const qreal ratio : {1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage source = loadKeyPictureSource(ratio);
        // The artwork drawn at the screen's pixels, not a small picture blown up.
        ASSERT_EQ(source.size(), keypicture::kSourceSize * ratio);
        EXPECT_EQ(source.deviceIndependentSize(), QSizeF(keypicture::kSourceSize));
        const QImage blownUp = loadKeyPictureSource(1.0).scaled(source.size());
        EXPECT_GT(differingPixels(source, blownUp), source.width() * source.height() / 20);

        TKeyPicture picture;
        picture.setSource(source);
        picture.paintReleasedPicture();
        const auto device = [ratio](QRect r) {
            return QRect((QPointF(r.topLeft()) * ratio).toPoint(), QSize(r.size()) * ratio);
        };
        ASSERT_EQ(picture.picture().size(), keypicture::kVisibleSize * ratio);
        EXPECT_EQ(picture.picture().deviceIndependentSize(), QSizeF(keypicture::kVisibleSize));
        EXPECT_EQ(picture.picture(), part(source, device(QRect(QPoint(0, 0), keypicture::kVisibleSize))));
        picture.showKeyPressed(true);
        EXPECT_EQ(part(picture.picture(), device(kLever)), part(source, device(kStrip)));
        picture.showKeyPressed(false);
        EXPECT_EQ(part(picture.picture(), device(kLever)), part(source, device(kLever)));
    }
}

TEST_F(WindowTest, ToneOnShowsTheKeyPressedAndToneOffReleasesIt)
{
    TKeyPicture* picture = window->Image1;
    const QImage source = picture->source();
    const QImage released = picture->picture();
    ASSERT_EQ(released, part(source, QRect(0, 0, 120, 90)));

    window->engine().tone.ToneOn();
    EXPECT_TRUE(picture->pressedShown());
    const QImage pressed = picture->picture();
    EXPECT_EQ(part(pressed, kLever), part(source, kStrip));
    // Only the lever area changed.
    QImage outside = pressed;
    QImage outsideReleased = released;
    for (QImage* img : {&outside, &outsideReleased})
        for (int y = kLever.top(); y <= kLever.bottom(); ++y)
            for (int x = kLever.left(); x <= kLever.right(); ++x)
                img->setPixel(x, y, 0);
    EXPECT_EQ(outside, outsideReleased);

    window->engine().tone.ToneOff();
    EXPECT_FALSE(picture->pressedShown());
    EXPECT_EQ(picture->picture(), released);
}

TEST_F(WindowTest, RepeatedToneOnAndOffLeaveThePictureAsAsked)
{
    ToneOutput& tone = window->engine().tone;
    tone.ToneOn();
    tone.ToneOn();
    EXPECT_TRUE(window->Image1->pressedShown());
    tone.ToneOff();
    tone.ToneOff();
    EXPECT_EQ(window->Image1->picture(), part(window->Image1->source(), QRect(0, 0, 120, 90)));
}

TEST_F(WindowTest, TheHiddenSourceLiesOnTheWindow)
{
    EXPECT_EQ(window->Image2->parentWidget(), window.get());
    EXPECT_EQ(window->Image2->geometry(), QRect(5, 16, 120, 126));
    EXPECT_TRUE(window->Image2->isHidden());
    EXPECT_EQ(window->Image1->geometry(), QRect(2, 2, 120, 90));
    EXPECT_EQ(window->Image1->parentWidget(), static_cast<QWidget*>(window->Panel1));
}

// The frame around the key picture is a panel's two bevels. On a scaled
// screen each of its one-pixel edges must still cover device pixels, in the
// bevel's colour, on all four sides.
TEST(KeyPictureArtwork, ThePanelsBevelsAreDrawnAtEveryScale)
{
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        TPanel panel;
        panel.setBevels(BevelKind::Lowered, BevelKind::Raised);
        panel.resize(125, 95);
        QPalette pal = panel.palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
        pal.setColor(QPalette::Light, QColor(0xC0, 0xFF, 0xC0));
        panel.setPalette(pal);
        QImage image(QSize(125, 95) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        panel.render(&image);
        const QColor dark = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
        // The device pixel in the middle of logical pixel (x, y).
        const auto at = [&](int x, int y) { return image.pixelColor(QPoint(int((x + 0.5) * ratio), int((y + 0.5) * ratio))); };
        // The lowered outer bevel (logical 0 and 123 / 93): dark at the top
        // and left, light at the bottom and right; the raised inner one just
        // inside it, the colours swapped.
        EXPECT_EQ(at(60, 0), dark);
        EXPECT_EQ(at(0, 45), dark);
        EXPECT_EQ(at(60, 93), light);
        EXPECT_EQ(at(123, 45), light);
        EXPECT_EQ(at(60, 1), light);
        EXPECT_EQ(at(1, 45), light);
        EXPECT_EQ(at(60, 92), dark);
        EXPECT_EQ(at(122, 45), dark);
    }
}
