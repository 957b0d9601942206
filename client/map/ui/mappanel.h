#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>

class CustomPointTableModel;
class CustomPoints;
class GeoServices;
class GridView;
class MapPageBridge;
class QComboBox;
class QPushButton;
class QSplitter;
class QToolBar;
class QWebEnginePage;
struct SysConfig;

// The map dock: the map options and tools above the map page, the custom point grid beside it.
// Every button hands its work to the bridge or the custom points.
class MapPanel final : public QWidget {
    Q_OBJECT

public:
    MapPanel(SysConfig& config, MapPageBridge& map, GeoServices& geo, CustomPoints& points, CustomPointTableModel& pointGrid,
             const QString& pagesDirectory, QWidget* parent = nullptr);
    ~MapPanel() override;

    // The browser shows this page; without one the map area stays empty.
    void showPage(QWebEnginePage* page);
    // The options from the configuration without their handlers, then the map type, which loads
    // its page once.
    void initialise();

    GridView& pointView() const { return *m_pointView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolBar* buildToolBar();
    void addSwitch(QToolBar* bar, const QString& caption, const QString& name, QString SysConfig::*key,
                         const std::function<void(bool)>& changed);
    QComboBox* addChoice(QToolBar* bar, const QString& caption, const QString& name, QString SysConfig::*key,
                         const QStringList& items, const std::function<void()>& changed);
    QPushButton* addButton(QToolBar* bar, const QString& caption, const QString& name, const std::function<void()>& clicked);
    void addPointMenu(QToolBar* bar);
    void editPoint(bool picked);
    void enableTools(bool enabled);

    SysConfig& m_config;
    MapPageBridge& m_map;
    GeoServices& m_geo;
    CustomPoints& m_points;
    std::function<QIcon(int)> m_iconOf;
    QSplitter* m_split;
    GridView* m_pointView;
    QComboBox* m_mapType = nullptr;
    QComboBox* m_addressMethod = nullptr;
    QPushButton* m_animation = nullptr;
    QPushButton* m_boxZoom = nullptr;
    QList<QPushButton*> m_tools;
    struct Switch {
        QComboBox* box;
        QString SysConfig::*key;
    };
    QList<Switch> m_switches;
    // Off while the options are set from the configuration.
    bool m_handlersOn = true;
    bool m_userSized = false;
};
