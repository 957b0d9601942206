#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>

// One column of a grid: its name (the view's name + this name is the column's object name), its
// caption, and a typical content that the column starts wide enough for (the caption when empty).
struct GridColumn {
    QStringView name;
    QStringView caption;
    QStringView sample = {};
};

// The colours of a row: a background and a text colour that reads well on it, whatever the skin.
struct RowColours {
    QColor background;
    QColor foreground;
};

// A read-only grid of text cells with named columns. Changes touch only the cells they change;
// rows are found by a key column through an index instead of a scan.
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Longer texts are cut: a peer may send megabytes in one field.
    static constexpr qsizetype MaxCellLength = 1000;
    // Header data: the column's typical content.
    static constexpr int SampleTextRole = Qt::UserRole + 1;

    // lineNumberColumn, when not -1, shows each row's number zero-padded to the digits of the
    // row count (with 120 rows: 001 to 120) instead of a cell.
    TextTableModel(QString viewName, QList<GridColumn> columns, int keyColumn, int lineNumberColumn = -1,
                   QObject* parent = nullptr);

    const QString& viewName() const { return m_viewName; }
    const QList<GridColumn>& columns() const { return m_columns; }
    // The column of that name, -1 when there is none.
    int columnNamed(QStringView name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString cell(int row, int column) const;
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
    // The colours of a row; the view's own by default.
    virtual std::optional<RowColours> rowColours(int row) const;
    // Whether the background follows that column's cell.
    virtual bool stylesRow(int column) const;

private:
    void lineNumbersChanged(int digitsBefore);
    void keyChanged(int row, const QString& before, const QString& after);

    QString m_viewName;
    QList<GridColumn> m_columns;
    int m_keyColumn;
    int m_lineNumberColumn;
    QList<QStringList> m_rows;
    // Lower-cased key -> first row; rebuilt after rows moved or keys changed.
    mutable QHash<QString, int> m_keyIndex;
    mutable bool m_keyIndexStale = false;
};
