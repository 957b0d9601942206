#pragma once

#include <QComboBox>

class LiveMonitor;
class Registries;

// "录入车牌号:": Enter lists the vehicles whose plate matches; a single match is followed at
// once, otherwise the list drops down for a choice.
class PlateBox final : public QComboBox {
    Q_OBJECT

public:
    PlateBox(LiveMonitor& monitor, Registries& registries, QWidget* parent = nullptr);

    void search();

private:
    void follow(int index);

    LiveMonitor& m_monitor;
    Registries& m_registries;
};
