/*
 * Keeps the user's map points in step across three places: the database store, the point grid and
 * the markers on the map. Loading fills the grid from the store and draws each drawable point;
 * saving writes the store first and only then updates the grid and marker; deleting removes from
 * the store and map point by point before dropping grid rows. Several calls let events run, so
 * rows are found again by GUID or copied before use.
 */
#include "custompoints.h"

#include "custompointmodel.h"
#include "custompointstore.h"
#include "geoservices.h"
#include "mappagebridge.h"
#include "maptypes.h"
#include "prompter.h"
#include "pumpwait.h"

#include <QUuid>

namespace {

bool validRow(const CustomPointTableModel& grid, int row)
{
    return row >= 0 && row < grid.rowCount();
}

} // namespace

CustomPoints::CustomPoints(CustomPointStore& store, CustomPointTableModel& grid, MapPageBridge& map, GeoServices& geo,
                           Prompter& prompter, PumpWait& wait)
    : m_store(store)
    , m_grid(grid)
    , m_map(map)
    , m_geo(geo)
    , m_prompter(prompter)
    , m_wait(wait)
{
}

bool CustomPoints::drawnHere(const QString& pointMapType) const
{
    // True when both or neither are Baidu: a point typed 谷歌地图 is drawn on any non-Baidu map, a
    // Baidu point only on the Baidu map.
    return (pointMapType == BaiduMapName) == (m_map.mapType() == BaiduMapName);
}

QString CustomPoints::newPointMapType() const
{
    // Every non-Baidu map stores new points as Google, matching drawnHere's grouping.
    return m_map.mapType() == BaiduMapName ? BaiduMapName : GoogleMapName;
}

int CustomPoints::rowOf(const QString& guid) const
{
    for (int row = 0; row < m_grid.rowCount(); ++row) {
        if (m_grid.record(row).GUIDt == guid) {
            return row;
        }
    }
    return -1;
}

void CustomPoints::showMarker(int row)
{
    if (!validRow(m_grid, row)) {
        return;
    }
    const CustomPoint& point = m_grid.record(row);
    // Hidden markers or another coordinate system leave the map untouched.
    if (!m_map.markersShown() || !drawnHere(point.ditutype)) {
        return;
    }
    m_map.ShowMarker({MapScripts::PlainDecimal(point.t_long), MapScripts::PlainDecimal(point.t_lat), point.GUIDt,
                      point.mingcheng, point.memot, point.addresst, QString::number(point.imageid)});
}

void CustomPoints::LoadCustomPoints()
{
    // The grid is emptied first, so a failed load leaves it empty rather than stale.
    m_grid.clear();
    std::optional<QList<CustomPoint>> points = m_store.LoadAll();
    if (!points) {
        return;
    }
    m_grid.setRecords(std::move(*points));
    for (int row = 0; row < m_grid.rowCount(); ++row) {
        showMarker(row);
    }
}

void CustomPoints::AddPickedPoint(const Editor& edit)
{
    const std::optional<PickedPoint> picked = m_map.TakePickedPoint();
    if (!picked) {
        return;
    }
    PointForm form;
    form.mapType = newPointMapType();
    form.lng = MapScripts::PlainDecimal(picked->lng);
    form.lat = MapScripts::PlainDecimal(picked->lat);
    // The picked point is dropped from the map only after a successful save.
    if (edit(form)) {
        m_map.DropPickedPoint();
    }
}

void CustomPoints::EditPoint(int row, const Editor& edit)
{
    if (!validRow(m_grid, row) || m_grid.record(row).GUIDt.isEmpty()) {
        return;
    }
    const CustomPoint& point = m_grid.record(row);
    PointForm form{true,
                   row,
                   point.GUIDt,
                   point.ditutype,
                   point.mingcheng,
                   point.addresst,
                   MapScripts::PlainDecimal(point.t_long),
                   MapScripts::PlainDecimal(point.t_lat),
                   point.memot,
                   point.imageid};
    // The form's row only sets the point's number on save; the edited row itself is found again by
    // GUID.
    edit(form);
}

bool CustomPoints::SavePoint(PointForm& form)
{
    CustomPoint point;
    // An edit keeps the point's map type; a new point takes the one of the map shown now.
    point.ditutype = form.xiugai_flag ? form.mapType : newPointMapType();
    point.GUIDt = form.xiugai_flag ? form.t_guidt : NewPointGuid();
    if (point.GUIDt.isEmpty()) {
        m_prompter.inform(QStringLiteral("生成GUID失败！"));
        return false;
    }
    bool lngOk = false;
    bool latOk = false;
    point.t_long = form.lng.trimmed().toDouble(&lngOk);
    point.t_lat = form.lat.trimmed().toDouble(&latOk);
    point.mingcheng = form.name.trimmed();
    point.memot = form.memo.trimmed();
    point.addresst = form.address.trimmed();
    point.imageid = form.icon;
    // The grid may have been reloaded while the editor was open: the edited row is found anew.
    const int editedRow = form.xiugai_flag ? rowOf(point.GUIDt) : -1;
    // Numbers are 1-based: editing row 4 stores 5; a new point in a 10-row grid gets 11.
    point.xuhao = form.xiugai_flag ? form.xiugai_linet + 1 : m_grid.rowCount() + 1;
    // Unparseable coordinates fail before the store is touched.
    const bool stored = lngOk && latOk && (form.xiugai_flag ? m_store.Update(point) : m_store.Insert(point));
    if (!stored) {
        m_prompter.inform(QStringLiteral("保存失败！"));
        return false;
    }
    // Both paths then write the point through change, so an edit replaces the whole shown record.
    const int row = form.xiugai_flag ? editedRow : m_grid.append(point);
    m_grid.change(row, [&point](CustomPoint& shown) { shown = point; });
    // The form carries back the GUID and map type actually stored.
    form.t_guidt = point.GUIDt;
    form.mapType = point.ditutype;
    showMarker(row);
    return true;
}

void CustomPoints::FetchAddress(PointForm& form)
{
    if (m_prompter.messageBox(QStringLiteral("是否自动获取地点信息？"), QStringLiteral("提示"), PromptIcon::Question,
                              PromptButtons::YesNo)
        != PromptAnswer::Yes) {
        return;
    }
    const QString address = m_geo.ResolveAddressForPoint(form.lng, form.lat, form.mapType);
    // No answer (no service set, or none reached) keeps what the field held, and says so.
    if (address.isEmpty()) {
        m_prompter.messageBox(QStringLiteral("未能获取地点信息，请检查地址解析服务的设置！"), QStringLiteral("提示"), PromptIcon::Information,
                              PromptButtons::Ok);
        return;
    }
    form.address = address;
}

void CustomPoints::DeletePoints(const QList<int>& rows)
{
    // Events run between rows, so the grid may change under the loop: the points are taken first.
    QList<CustomPoint> chosen;
    for (const int row : rows) {
        if (validRow(m_grid, row) && !m_grid.record(row).GUIDt.isEmpty()) {
            chosen.append(m_grid.record(row));
        }
    }
    QStringList deleted;
    for (const CustomPoint& point : chosen) {
        // The first failed delete stops the loop; points deleted before it still leave the map and
        // the grid.
        if (!m_store.Delete(point.GUIDt)) {
            break;
        }
        deleted.append(point.GUIDt);
        if (drawnHere(point.ditutype)) {
            m_map.RemoveMarker(point.GUIDt);
        }
        m_wait.pump();
    }
    // Rows are removed from the bottom up so lower indices stay valid, and matched by GUID since
    // the grid may have changed.
    for (int row = m_grid.rowCount() - 1; row >= 0; --row) {
        if (deleted.contains(m_grid.record(row).GUIDt)) {
            m_grid.remove(row);
        }
    }
}

void CustomPoints::CenterPoint(const QList<int>& rows)
{
    for (const int row : rows) {
        if (!validRow(m_grid, row) || m_grid.record(row).GUIDt.isEmpty()) {
            continue;
        }
        // A copy: the map call lets events run, which may reload the grid.
        const CustomPoint point = m_grid.record(row);
        if (m_map.markersShown() && drawnHere(point.ditutype)) {
            m_map.CenterMarker(MapScripts::PlainDecimal(point.t_long), MapScripts::PlainDecimal(point.t_lat), point.GUIDt);
        }
        // Only the first row with a point counts, whether or not its marker is drawn.
        return;
    }
}

QString CustomPoints::NewPointGuid()
{
    const QUuid uuid = QUuid::createUuid();
    // A null UUID yields an empty GUID, which SavePoint reports as a failure.
    if (uuid.isNull()) {
        return {};
    }
    // Braces cut, upper-cased and dashes turned to underscores, giving the form
    // 0B1C2D3E_4F50_6172_8394_A5B6C7D8E9F0.
    QString text = uuid.toString(QUuid::WithBraces).toUpper();
    return text.mid(1, text.size() - 2).replace(u'-', u'_').trimmed();
}
