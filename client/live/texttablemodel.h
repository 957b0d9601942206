#pragma once

#include "gridmodel.h"

#include <QHash>
#include <QList>
#include <QStringList>

// A read-only grid of text cells with named columns. Changes touch only the cells they change;
// rows are found by a key column through an index instead of a scan.
class TextTableModel : public GridModel {
    Q_OBJECT

public:
    // lineNumberColumn, when not -1, shows each row's number zero-padded to the digits of the
    // row count (with 120 rows: 001 to 120) instead of a cell.
    TextTableModel(QString viewName, QList<GridColumn> columns, int keyColumn, int lineNumberColumn = -1,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;

    void setCell(int row, int column, const QString& text);
    // Several cells of one row, announced as one change.
    void setCells(int row, const QList<std::pair<int, QString>>& cells);
    // Appends an empty row and gives its index.
    int appendRow();
    void removeRow(int row);
    void clear();

    // The first row whose key cell equals the key ignoring letter case; -1 when none does.
    // Empty keys never match.
    int FindRowByKey(const QString& key) const;

protected:
    QVariant value(int row, int column) const override;
    // Whether the background follows that column's cell.
    virtual bool stylesRow(int column) const;

private:
    void lineNumbersChanged(int digitsBefore);
    void keyChanged(int row, const QString& before, const QString& after);

    int m_keyColumn;
    int m_lineNumberColumn;
    QList<QStringList> m_rows;
    // Lower-cased key -> first row; rebuilt after rows moved or keys changed.
    mutable QHash<QString, int> m_keyIndex;
    mutable bool m_keyIndexStale = false;
};
