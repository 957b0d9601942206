/*
 * Defines the columns of the custom point grid, each with a display and a value accessor, and adds
 * the point's icon as decoration in the icon column.
 */
#include "custompointmodel.h"

#include "mapscripts.h"
#include "recordcolumns.h"

namespace {

using Column = RecordColumn<CustomPoint>;

// Coordinates are shown as plain decimals, while the second accessor keeps the raw double as the
// column's value.
Column coordinate(GridColumn head, double CustomPoint::*field)
{
    return Column(std::move(head), [field](const CustomPoint& point) { return MapScripts::PlainDecimal(point.*field); },
                  [field](const CustomPoint& point) { return point.*field; });
}

QList<Column> pointColumns()
{
    return {
        NumberColumn<CustomPoint>({u"xuhao"_qs, u"序号"_qs, u"999"_qs}, &CustomPoint::xuhao),
        TextColumn<CustomPoint>({u"mingcheng"_qs, u"名称"_qs, u"某某物流园区"_qs}, &CustomPoint::mingcheng),
        TextColumn<CustomPoint>({u"ditutype"_qs, u"地图"_qs, u"百度地图"_qs}, &CustomPoint::ditutype),
        coordinate({u"t_long"_qs, u"经度"_qs, u"113.264385"_qs}, &CustomPoint::t_long),
        coordinate({u"t_lat"_qs, u"纬度"_qs, u"23.129112"_qs}, &CustomPoint::t_lat),
        Column({u"imageid"_qs, u"图标"_qs, u"图标"_qs}, [](const CustomPoint&) { return QVariant(); },
               [](const CustomPoint& point) { return point.imageid; }),
        TextColumn<CustomPoint>({u"memot"_qs, u"备注"_qs}, &CustomPoint::memot),
        TextColumn<CustomPoint>({u"GUIDt"_qs, u"标识号"_qs, u"0B1C2D3E_4F50_6172_8394_A5B6C7D8E9F0"_qs},
                                &CustomPoint::GUIDt),
        TextColumn<CustomPoint>({u"addresst"_qs, u"地址信息"_qs, u"广东省广州市越秀区某某路"_qs}, &CustomPoint::addresst),
    };
}

} // namespace

CustomPointTableModel::CustomPointTableModel(QObject* parent)
    : RecordTableModel<CustomPoint>(ViewName, pointColumns(), {}, parent)
    , m_iconColumn(columnNamed(u"imageid"))
{
}

QVariant CustomPointTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end, other roles and an unset iconOf all fall through to the base model.
    if (role == Qt::DecorationRole && index.column() == m_iconColumn && index.row() < rowCount() && iconOf) {
        return iconOf(record(index.row()).imageid);
    }
    return RecordTableModel<CustomPoint>::data(index, role);
}
