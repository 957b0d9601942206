#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

enum class GridExportFormat { Excel, Xml, Text, Html };

// The columns a grid shows: the model's logical column indexes in the order the user sees them,
// hidden columns left out. Plain numbers, so that writing a grid needs no widgets.
struct GridColumns {
    QList<int> logical;
};

// Writes the captions of the columns (their headers' display text) and then every row of the
// model in its order, each row followed by its children depth first, so that a grouped grid
// gives its group rows and their members. The file is replaced only when it was written whole;
// otherwise false, with the reason in error.
bool WriteGrid(const QAbstractItemModel& model, const GridColumns& columns, GridExportFormat format,
               const QString& fileName, QString& error);
