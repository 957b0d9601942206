#pragma once

#include <QWidget>

// The borderless picture shown while the program starts, centred on the screen.
class SplashWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize Size{403, 258};

    explicit SplashWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
