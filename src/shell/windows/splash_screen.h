#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace shell {

// The start-up splash: borderless, on top, centred; closes when its timer fires
// (the timer only runs once the event loop does) or at a click.
class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    TSplashScreen();

    // Title `index` (0-18) of the fixed list and the timer interval in
    // milliseconds. An index outside the list keeps the title but still sets
    // the interval.
    void SplashSet(int index, int interval);

    static const QStringList& Titles();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Timer1Timer();

    QLabel* loadingLabel_;
    QLabel* titleLabel_;
    QTimer* timer_;
};

} // namespace shell
