/*
 * Builds the map panel: a toolbar of choices, switches and tool buttons above a splitter that
 * holds the map view on the left and the custom point grid on the right. Every choice and switch
 * writes its text into the configuration as soon as it changes, and runs its action on the page
 * bridge, the address service or the custom points only while handlers are on. initialise brings
 * the widgets in line with the configuration and ends with one page load. The bridge reaches back
 * through its enableTools hook, which the panel sets on construction and clears on destruction.
 */
#include "mappanel.h"

#include "custompointmodel.h"
#include "custompoints.h"
#include "geoservices.h"
#include "gridview.h"
#include "mappagebridge.h"
#include "maptypes.h"
#include "pointeditor.h"
#include "sysconfig.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

const QString SwitchOff = QStringLiteral("关闭");

// Disables a button while its work runs; the work may let other events in.
void whileDisabled(QPushButton* button, const std::function<void()>& work)
{
    button->setEnabled(false);
    work();
    button->setEnabled(true);
}

} // namespace

MapPanel::MapPanel(SysConfig& config, MapPageBridge& map, GeoServices& geo, CustomPoints& points,
                   CustomPointTableModel& pointGrid, const QString& pagesDirectory, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
    , m_map(map)
    , m_geo(geo)
    , m_points(points)
    , m_iconOf([icons = QDir(pagesDirectory).filePath(QStringLiteral("icons"))](int icon) {
        // The number is padded to at least two digits: icon 7 gives point07.svg, icon 123 gives
        // point123.svg.
        return QIcon(QDir(icons).filePath(QStringLiteral("point%1.svg").arg(icon, 2, 10, QLatin1Char('0'))));
    })
    , m_split(new QSplitter(Qt::Horizontal))
    , m_pointView(new GridView(pointGrid))
{
    setObjectName(QStringLiteral("MapPanel"));
    // The grid draws its icons with the same lookup the point editor gets.
    pointGrid.iconOf = m_iconOf;
    m_pointView->setObjectName(CustomPointTableModel::ViewName);
    m_pointView->setIconSize(QSize(20, 20));
    connect(m_pointView, &GridView::modelRowActivated, this, [this] { m_points.CenterPoint(m_pointView->selectedModelRows()); });

    // A placeholder holds the map's place in the splitter until showPage puts the view there.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("map_WEB"));
    m_split->addWidget(empty);
    m_split->addWidget(m_pointView);
    // Once the user drags the handle, resizes stop setting the split.
    connect(m_split, &QSplitter::splitterMoved, this, [this] { m_userSized = true; });
    m_split->setCollapsible(0, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());
    layout->addWidget(m_split, 1);

    // Cleared in the destructor, so the bridge never calls into a destroyed panel.
    m_map.hooks.enableTools = [this](bool enabled) { enableTools(enabled); };
}

MapPanel::~MapPanel()
{
    m_map.hooks.enableTools = nullptr;
}

void MapPanel::showPage(QWebEnginePage* page)
{
    auto* view = new QWebEngineView;
    view->setObjectName(QStringLiteral("map_WEB"));
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    // replaceWidget hands back the widget that was in slot 0, the placeholder or an earlier view,
    // which is deleted here.
    delete m_split->replaceWidget(0, view);
}

void MapPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The map takes most of the width and the point list stays readable beside it, until the
    // user moves the handle.
    if (!m_userSized) {
        // For example, a width of 1000 gives 800 to the map and 200 to the point grid.
        m_split->setSizes({width() * 4 / 5, width() / 5});
    }
}

QToolBar* MapPanel::buildToolBar()
{
    auto* bar = new QToolBar(QStringLiteral("地图工具"));
    bar->setObjectName(QStringLiteral("MapToolBar"));
    // Both choices offer the 51 map and the Baidu map; initialise adds a configured text the list
    // lacks.
    m_mapType = addChoice(bar, QStringLiteral("地图选择:"), QStringLiteral("ditu_combo"), &SysConfig::ditu_combo,
                          {Map51Name, BaiduMapName}, [this] { m_map.LoadMapPage(); });
    m_addressMethod = addChoice(bar, QStringLiteral("地址解析:"), QStringLiteral("ditu_ad"), &SysConfig::ditu_ad,
                                {Map51Name, BaiduMapName}, [this] { m_geo.LoadAddressPage(); });
    addSwitch(bar, QStringLiteral("显示标签:"), QStringLiteral("bq_flag"), &SysConfig::bq_flag,
              [this](bool on) { m_map.showLabels(on); });
    addSwitch(bar, QStringLiteral("显示标注:"), QStringLiteral("dxBar_marker_showflag"), &SysConfig::marker_showflag,
              [this](bool on) {
                  if (on) {
                      m_points.LoadCustomPoints();
                  } else {
                      m_map.ClearMarkers();
                  }
              });
    bar->addSeparator();
    addButton(bar, QStringLiteral("刷新地图"), QStringLiteral("dxBarButton42"), [this] { m_map.LoadMapPage(); });
    // No handler is passed here: the connection below needs the button itself for whileDisabled.
    QPushButton* clear = addButton(bar, QStringLiteral("清屏刷新"), QStringLiteral("Button2"), {});
    connect(clear, &QPushButton::clicked, this, [this, clear] { whileDisabled(clear, [this] { m_map.ClearAndRefresh(); }); });
    QPushButton* home = addButton(bar, QStringLiteral("设置地图默认初始位置"), QStringLiteral("dxBarButton11"), {});
    connect(home, &QPushButton::clicked, this, [this, home] { whileDisabled(home, [this] { m_map.SetInitialPosition(); }); });
    bar->addSeparator();
    // The bridge returns the caption the button shows after the toggle.
    m_animation = addButton(bar, QStringLiteral("开启动画"), QStringLiteral("Button6"),
                            [this] { m_animation->setText(m_map.ToggleAnimation(m_animation->text())); });
    m_boxZoom = addButton(bar, QStringLiteral("开启拉框"), QStringLiteral("Button3"),
                          [this] { m_boxZoom->setText(m_map.ToggleBoxZoom(m_boxZoom->text())); });
    QPushButton* distance = addButton(bar, QStringLiteral("开启测距"), QStringLiteral("Button4"), [this] { m_map.MeasureDistance(); });
    QPushButton* area = addButton(bar, QStringLiteral("开启测面"), QStringLiteral("Button5"), [this] { m_map.MeasureArea(); });
    // The buttons that enableTools turns on or off together.
    m_tools = {m_boxZoom, distance, area, m_animation};
    bar->addSeparator();
    addPointMenu(bar);
    return bar;
}

QComboBox* MapPanel::addChoice(QToolBar* bar, const QString& caption, const QString& name, QString SysConfig::*key,
                               const QStringList& items, const std::function<void()>& changed)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    // The configuration takes every change, even while handlers are off; only the action waits for
    // m_handlersOn.
    connect(box, &QComboBox::currentTextChanged, this, [this, key, changed](const QString& text) {
        m_config.*key = text;
        if (m_handlersOn) {
            changed();
        }
    });
    bar->addWidget(new QLabel(caption));
    bar->addWidget(box);
    return box;
}

void MapPanel::addSwitch(QToolBar* bar, const QString& caption, const QString& name, QString SysConfig::*key,
                               const std::function<void(bool)>& changed)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems({SwitchOn, SwitchOff});
    // Index 0 is on; any configured text other than the on text shows off.
    box->setCurrentIndex(m_config.*key == SwitchOn ? 0 : 1);
    connect(box, &QComboBox::currentTextChanged, this, [this, key, changed](const QString& text) {
        m_config.*key = text;
        if (m_handlersOn) {
            changed(text == SwitchOn);
        }
    });
    bar->addWidget(new QLabel(caption));
    bar->addWidget(box);
    // Kept so initialise can set each switch again from the configuration.
    m_switches.append({box, key});
}

QPushButton* MapPanel::addButton(QToolBar* bar, const QString& caption, const QString& name, const std::function<void()>& clicked)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setFlat(true);
    // An empty handler leaves the button unconnected for the caller to connect.
    if (clicked) {
        connect(button, &QPushButton::clicked, this, clicked);
    }
    bar->addWidget(button);
    return button;
}

void MapPanel::addPointMenu(QToolBar* bar)
{
    auto* menu = new QMenu(this);
    const auto add = [&](const QString& caption, const QString& name, const std::function<void()>& triggered) {
        QAction* action = menu->addAction(caption, this, triggered);
        action->setObjectName(name);
        // The same action sits in the toolbar menu and in the grid's row menu, so both run the
        // same work.
        m_pointView->rowMenu().addAction(action);
    };
    add(QStringLiteral("添加标注"), QStringLiteral("dxBarButton15"), [this] { m_map.OpenPicking(); });
    add(QStringLiteral("获取标注"), QStringLiteral("dxBarButton16"), [this] { editPoint(true); });
    add(QStringLiteral("修改标注"), QStringLiteral("dxBarButton41"), [this] { editPoint(false); });
    add(QStringLiteral("删除标注"), QStringLiteral("dxBarButton40"), [this] { m_points.DeletePoints(m_pointView->selectedModelRows()); });
    add(QStringLiteral("刷新标注"), QStringLiteral("dxBarButton18"), [this] { m_points.LoadCustomPoints(); });
    auto* button = new QToolButton;
    button->setText(QStringLiteral("标注"));
    button->setObjectName(QStringLiteral("PointMenuButton"));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(button);
}

void MapPanel::editPoint(bool picked)
{
    // The editor opens the point form; the custom points decide what to do with the form it
    // returns.
    const CustomPoints::Editor editor = [this](PointForm& form) { return PointEditor::Edit(form, m_points, m_iconOf, this); };
    if (picked) {
        m_points.AddPickedPoint(editor);
    } else {
        // Editing works on the first selected row of the grid.
        m_points.EditPoint(m_pointView->firstSelectedModelRow(), editor);
    }
}

void MapPanel::enableTools(bool enabled)
{
    // A page just loaded has its animation and box zoom off.
    m_animation->setText(QStringLiteral("开启动画"));
    m_boxZoom->setText(QStringLiteral("开启拉框"));
    for (QPushButton* tool : std::as_const(m_tools)) {
        tool->setEnabled(enabled);
    }
}

void MapPanel::initialise()
{
    // Handlers are off while the switches and the address method are set, so setting them runs no
    // action.
    m_handlersOn = false;
    for (const Switch& option : std::as_const(m_switches)) {
        option.box->setCurrentIndex(m_config.*option.key == SwitchOn ? 0 : 1);
    }
    // A configured choice the list does not offer is still honoured.
    const auto choose = [](QComboBox* box, const QString& text) {
        if (box->findText(text) < 0) {
            box->addItem(text);
        }
        box->setCurrentText(text);
    };
    // The address method is chosen with handlers off, so the address page is not loaded here.
    choose(m_addressMethod, m_config.ditu_ad.trimmed());
    // Handlers are on again before the map type is set, so choosing it loads the page.
    m_handlersOn = true;
    const QString type = m_config.ditu_combo.trimmed();
    if (m_mapType->findText(type) < 0) {
        m_mapType->addItem(type);
    }
    // Setting the text the box already shows emits no change, so the page is loaded directly; for
    // example, a configured type not in the list is appended, setCurrentText emits the change, and
    // the handler loads the page.
    if (m_mapType->currentText() == type) {
        m_map.LoadMapPage();
    } else {
        m_mapType->setCurrentText(type);
    }
}
