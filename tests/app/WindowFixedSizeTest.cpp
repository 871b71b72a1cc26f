// The main window and the exit dialog tell the window manager their sizes are
// fixed, and the exit dialog's buttons carry a tick and a cross.

#include "WindowTestSupport.h"

#include "app/TfrmDlg.h"

#include <QIcon>
#include <QImage>
#include <QPushButton>

namespace {

// The colour of a glyph pixel: 'g' green, 'r' red, '.' transparent, '?' other.
char colourAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    if (c.alpha() < 64)
        return '.';
    if (c.green() > 2 * c.red() && c.green() > 2 * c.blue())
        return 'g';
    if (c.red() > 2 * c.green() && c.red() > 2 * c.blue())
        return 'r';
    return '?';
}

QImage glyphOf(const QPushButton* button)
{
    return button->icon().pixmap(QSize(18, 18), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(WindowTest, TheExitDialogHasAFixedSizeAndNoMinimiseOrMaximiseButton)
{
    TfrmDlg* dlg = window->frmDlg();
    const Qt::WindowFlags flags = dlg->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_EQ(dlg->minimumSize(), QSize(252, 97));
    EXPECT_EQ(dlg->maximumSize(), QSize(252, 97));
}

TEST_F(WindowTest, TheExitDialogsGlyphsAreATickAndACross)
{
    TfrmDlg* dlg = window->frmDlg();
    const QImage tick = glyphOf(dlg->btnOK);
    const QImage cross = glyphOf(dlg->btnCancel);
    ASSERT_EQ(tick.size(), QSize(18, 18));
    ASSERT_EQ(cross.size(), QSize(18, 18));

    // The tick: green, its short stroke down to the bottom and its long one
    // up to the top right; nothing in the top-left and bottom-right corners.
    EXPECT_EQ(colourAt(tick, 3, 10), 'g');
    EXPECT_EQ(colourAt(tick, 7, 13), 'g');
    EXPECT_EQ(colourAt(tick, 14, 5), 'g');
    EXPECT_EQ(colourAt(tick, 3, 3), '.');
    EXPECT_EQ(colourAt(tick, 15, 15), '.');

    // The cross: red at its centre and at all four ends; nothing between the
    // arms.
    for (auto [x, y] : {std::pair{9, 9}, {4, 4}, {13, 13}, {13, 4}, {4, 13}})
        EXPECT_EQ(colourAt(cross, x, y), 'r') << x << "," << y;
    EXPECT_EQ(colourAt(cross, 9, 2), '.');
    EXPECT_EQ(colourAt(cross, 2, 9), '.');
}

TEST_F(WindowTest, TheMainWindowIsFixedInItsNormalStateAndFreeWhenMaximised)
{
    window->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(window->minimumSize(), QSize(633, 425));
    EXPECT_EQ(window->maximumSize(), QSize(633, 425));

    window->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMaximized());
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(window->minimumSize(), QSize(0, 0));

    window->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(window->maximumSize(), QSize(633, 425));
    EXPECT_EQ(window->size(), QSize(633, 425));
}
