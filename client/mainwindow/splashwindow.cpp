/*
 * Shows the brand picture in a fixed-size, frameless, translucent window that stays on top,
 * centred on the primary screen's available area.
 */
#include "splashwindow.h"

#include "brandpicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Tlogoform"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(Size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Without a primary screen the window keeps its default position.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, BrandPicture(Size));
}
