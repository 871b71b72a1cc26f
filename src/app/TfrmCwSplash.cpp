/*
 * Shows a small centred start window with a title, a picture, a greeting and the version, and
 * takes it down by itself after a set time. Construction builds the labels, sets the shared marks
 * to "splash visible, not ready" and books one timer event. That event, or the destructor if the
 * window goes earlier, turns the marks back. The caller constructs the window first and then calls
 * showCentred(); the marks and the timer service must outlive it.
 */
#include "app/TfrmCwSplash.h"
#include "app/DesignFonts.h"
#include "platform/ProgramVersion.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

TfrmCwSplash::TfrmCwSplash(FrameMarks& marks, TimerService& timers, const QPixmap& keyPicture, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen),
      marks_(marks), timers_(timers)
{
    setObjectName(QStringLiteral("frmCwSplash"));
    // Closing deletes the object, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(320, 368);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Highlight));
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("Quillbox"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(-4, 8, 322, 121);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(designFont(DesignFont::TimesNewRoman, 64, true, true));
    Label1->setStyleSheet(QStringLiteral("color: white"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 85, 288, 216);
    // Scaled in device pixels: a picture drawn at the screen's pixel ratio
    // keeps it.
    const qreal ratio = keyPicture.devicePixelRatio();
    // At a ratio of 2 this makes 576 x 432 device pixels, which still fill the label's 288 x 216.
    QPixmap shown = keyPicture.scaled(QSize(288, 216) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    Image1->setPixmap(shown);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(designFont(DesignFont::TimesNewRoman, 21, true, true));
    QPalette textPal = Label2->palette();
    textPal.setColor(QPalette::WindowText, pal.color(QPalette::Active, QPalette::HighlightedText));
    Label2->setPalette(textPal);

    // The same text as "quillbox --version", right-aligned under the credit.
    lblVersion = new QLabel(QStringLiteral("Version ") + QString::fromUtf8(ProgramVersion()), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    // The right edge is 16 + 284 = 300, the same as Label2's.
    lblVersion->setGeometry(16, 338, 284, 18);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion->setFont(designFont(DesignFont::Arial, 11, true, false));
    lblVersion->setPalette(textPal);

    // Needs Label2 with its font already set, because it measures the text.
    FormCreate();
    timer1_ = timers_.callAt(timers_.nowMs() + kShowMs, [this] { Timer1Timer(); });
}

TfrmCwSplash::~TfrmCwSplash()
{
    // Non-zero means the event is still pending; its callback holds this pointer and must not run
    // after the destructor.
    if (timer1_) {
        // Closed before its time: the marks must not stay off for good.
        timers_.killEvent(timer1_);
        marks_.splashVisible = false;
        marks_.ready = true;
    }
}

void TfrmCwSplash::FormCreate()
{
    marks_.splashVisible = true;
    marks_.ready = false;
    Label2->setText(QStringLiteral("CW-Trainer  73 de Quillbox"));
    Label2->adjustSize();
    // Right-aligned with its right edge at x = 300.
    Label2->move(300 - Label2->width(), 311);
}

void TfrmCwSplash::Timer1Timer()
{
    // Cleared first, so that the destructor neither cancels an event that has already run nor sets
    // the marks a second time.
    timer1_ = 0;
    marks_.splashVisible = false;
    marks_.ready = true;
    close();   // deletes the window once its own event handling is done
}

void TfrmCwSplash::showCentred()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->geometry();
        // On a 1920 x 1080 screen at the origin this gives x = 800, y = 356.
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    show();
    raise();
    // Paints at once instead of waiting for the event loop.
    repaint();
}

void TfrmCwSplash::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    // Shape1: a frame of pen width 5 in the caption-text colour.
    QPainter p(this);
    QPen pen(palette().color(QPalette::Active, QPalette::HighlightedText));
    pen.setWidth(5);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's line, hence the inset of half its width: the frame
    // covers 2 to 318 across and 2 to 366 down, leaving 2 pixels free on each side of the 320 x
    // 368 window.
    p.drawRect(QRectF(2 + 2.5, 2 + 2.5, 316 - 5, 364 - 5));
}
