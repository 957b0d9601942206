#pragma once

#include <QList>
#include <QString>

#include <functional>

class CustomPointStore;
class CustomPointTableModel;
class GeoServices;
class MapPageBridge;
class Prompter;
class PumpWait;

// What the point editor shows and edits.
struct PointForm {
    // Editing a stored point (xiugai_flag) or making a new one.
    bool xiugai_flag = false;
    // The edited point's grid row.
    int xiugai_linet = 0;
    QString t_guidt;
    QString mapType;
    QString name;
    QString address;
    QString lng;
    QString lat;
    QString memo;
    int icon = 1;
};

// The user's own map points: the point grid, the local database and their markers on the map.
// A point is drawn only on maps of its coordinate system: Baidu points on the Baidu map, the
// others on every other map.
class CustomPoints {
public:
    // Shows the editor modally with the form; whether it closed with a successful save.
    using Editor = std::function<bool(PointForm&)>;

    CustomPoints(CustomPointStore& store, CustomPointTableModel& grid, MapPageBridge& map, GeoServices& geo,
                 Prompter& prompter, PumpWait& wait);

    void LoadCustomPoints();
    // "获取标注": the point picked on the map, edited as a new point.
    void AddPickedPoint(const Editor& edit);
    // "修改标注" on a grid row.
    void EditPoint(int row, const Editor& edit);
    // The editor's "保存"; false, with the reason shown, keeps the editor open.
    bool SavePoint(PointForm& form);
    // The editor's "获取": the address of the form's point, when the user wants it.
    void FetchAddress(PointForm& form);
    // "删除标注": the rows in selection order, without asking.
    void DeletePoints(const QList<int>& rows);
    // A double click: the map centred on the first of the rows that has a point.
    void CenterPoint(const QList<int>& rows);

    // Whether a point of that map type is drawn on the map shown now.
    bool drawnHere(const QString& pointMapType) const;
    // The map type a new point is stored with on the map shown now.
    QString newPointMapType() const;

    static QString NewPointGuid();

private:
    // -1 when no row holds the point.
    int rowOf(const QString& guid) const;
    void showMarker(int row);

    CustomPointStore& m_store;
    CustomPointTableModel& m_grid;
    MapPageBridge& m_map;
    GeoServices& m_geo;
    Prompter& m_prompter;
    PumpWait& m_wait;
};
