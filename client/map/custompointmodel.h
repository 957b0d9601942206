#pragma once

#include "custompointstore.h"
#include "recordtablemodel.h"

#include <QIcon>

#include <functional>

// The point grid beside the map; the "图标" column shows the point's icon.
class CustomPointTableModel final : public RecordTableModel<CustomPoint> {
public:
    static inline const QString ViewName = QStringLiteral("car_ditu_posflag_gridstrTableView1");

    explicit CustomPointTableModel(QObject* parent = nullptr);

    // The picture of icon 1 to 24; none until the window sets it.
    std::function<QIcon(int)> iconOf;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int m_iconColumn;
};
