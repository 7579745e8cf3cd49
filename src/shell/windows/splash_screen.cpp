/*
 * Shows a frameless, always-on-top splash with a painted night sky, a large title and a
 * "loading..." label, centred on the primary screen's available area. A one-second timer starts at
 * construction, and SplashSet chooses the title from the fixed Titles list and restarts the timer
 * with a new interval. When the timer fires, or on any mouse press, Timer1Timer stops the timer
 * and closes the window, which then deletes itself.
 */
#include "shell/windows/splash_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

const QStringList& TSplashScreen::Titles()
{
    // The splash is shared by a family of programs; this one always shows entry 5.
    static const QStringList titles{"Aeon",    "Brood",  "Cinder", "Drift",  "Ember", "Vyre",  "Fathom",
                                    "Glimmer", "Hive",   "Ion",    "Jetsam", "Kelp",  "Lumen", "Murmur",
                                    "Nimbus",  "Orrery", "Pulse",  "Quill",  "Rime"};
    // The list is built on the first call and shared by every later call.
    return titles;
}

TSplashScreen::TSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      loadingLabel_(new QLabel("loading...", this)),
      titleLabel_(new QLabel(this)),
      timer_(new QTimer(this))
{
    setObjectName("SplashScreen");
    // Closing deletes the widget, so anyone holding its pointer must drop it on destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(297, 320);
    loadingLabel_->setObjectName("LoadingLabel");
    titleLabel_->setObjectName("TitleLabel");
    QFont bold = loadingLabel_->font();
    bold.setBold(true);
    loadingLabel_->setFont(bold);
    QFont big = titleLabel_->font();
    big.setPointSize(28);
    big.setBold(true);
    titleLabel_->setFont(big);
    titleLabel_->setAlignment(Qt::AlignCenter);
    // White text on a transparent background lets the painted sky show behind both labels.
    for (QLabel* label : {loadingLabel_, titleLabel_})
        label->setStyleSheet("color: white; background: transparent;");

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(3);
    layout->addWidget(titleLabel_);
    layout->addStretch(2);
    layout->addWidget(loadingLabel_, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    timer_->setObjectName("Timer1");
    connect(timer_, &QTimer::timeout, this, &TSplashScreen::Timer1Timer);
    // This interval holds until SplashSet restarts the timer with another.
    timer_->start(1000);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TSplashScreen::SplashSet(int index, int interval)
{
    if (index >= 0 && index < Titles().size())
        titleLabel_->setText(Titles()[index]);
    // start restarts a timer that is already running, so the new interval counts from this call.
    timer_->start(interval);
}

void TSplashScreen::Timer1Timer()
{
    timer_->stop();
    close();
}

void TSplashScreen::mousePressEvent(QMouseEvent*) { Timer1Timer(); }

void TSplashScreen::paintEvent(QPaintEvent*)
{
    // The splash picture: a night sky with a swarm of live cells.
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(10, 20, 60));
    sky.setColorAt(1, QColor(20, 90, 70));
    painter.fillRect(rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        // Fixed formulas scatter the 60 glows the same way on every paint: for i = 1, x = 97 and y
        // = (53 + 1) % 320 = 54.
        const int x = (i * 97) % width();
        const int y = (i * 53 + (i * i) % 41) % height();
        // Each glow fades from bright yellow at its centre to fully transparent at radius 6.
        QRadialGradient glow(x, y, 6);
        glow.setColorAt(0, QColor(255, 255, 160, 220));
        glow.setColorAt(1, QColor(255, 255, 160, 0));
        painter.setBrush(glow);
        painter.drawEllipse(QPoint(x, y), 6, 6);
    }
}

} // namespace shell
