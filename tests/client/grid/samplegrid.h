#pragma once

#include <QHeaderView>
#include <QPoint>
#include <QStandardItemModel>

// A small grouped grid as a user may arrange it: "内部编号" hidden, "里程" moved to the front,
// a member row under the first group row, a number of each kind, a number kept as text, an
// empty cell, and text that every format must escape or keep apart.
class SampleGrid {
public:
    SampleGrid()
    {
        model.setHorizontalHeaderLabels({u"车牌号"_qs, u"速度"_qs, u"内部编号"_qs, u"备注"_qs, u"里程"_qs});
        QList<QStandardItem*> first = row(u"粤B12345"_qs, 60, u"X1"_qs, u"a<b & \"c\">\td"_qs, u"00123"_qs);
        first.first()->appendRow(row(u"粤B12345-1"_qs, 12.5, u"X2"_qs, {}, u"0.5"_qs));
        model.appendRow(first);
        model.appendRow(row(u"京A00001"_qs, u"75"_qs, u"X3"_qs, u"正常"_qs, {}));
        header.setModel(&model);
        header.setSectionHidden(2, true);
        header.moveSection(4, 0);
    }

    // The captions and then the rows, as each format must give them back.
    static QList<QStringList> expected()
    {
        return {
            {u"里程"_qs, u"车牌号"_qs, u"速度"_qs, u"备注"_qs},
            {u"00123"_qs, u"粤B12345"_qs, u"60"_qs, u"a<b & \"c\">\td"_qs},
            {u"0.5"_qs, u"粤B12345-1"_qs, u"12.5"_qs, {}},
            {{}, u"京A00001"_qs, u"75"_qs, u"正常"_qs},
        };
    }
    // The depth of each row below the captions.
    static QList<int> expectedDepths() { return {0, 1, 0}; }
    // The cells (column, line counted with the captions) whose model value is a number.
    static QList<QPoint> expectedNumbers() { return {QPoint(2, 1), QPoint(2, 2)}; }

    QStandardItemModel model;
    QHeaderView header{Qt::Horizontal};

private:
    static QList<QStandardItem*> row(const QVariant& plate, const QVariant& speed, const QVariant& inner,
                                     const QVariant& note, const QVariant& mileage)
    {
        QList<QStandardItem*> items;
        for (const QVariant& value : {plate, speed, inner, note, mileage}) {
            auto* item = new QStandardItem;
            if (value.isValid()) {
                item->setData(value, Qt::DisplayRole);
            }
            items.append(item);
        }
        return items;
    }
};
