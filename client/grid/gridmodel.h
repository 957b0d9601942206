#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// One column of a grid: its name (the view's name + this name is the column's object name), its
// caption, and a typical content that the column starts wide enough for (the caption when empty).
struct GridColumn {
    QString name;
    QString caption;
    QString sample = {};
};

// The colours of a row: a background and a text colour that reads well on it, whatever the skin.
struct RowColours {
    QColor background;
    QColor foreground;
};

// What every grid of the window shares: named columns with captions, values that become text
// only here, a sort key per cell and colours per row. Subclasses say where the values come from.
class GridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Longer texts are cut: a peer may send megabytes in one field.
    static constexpr qsizetype MaxCellLength = 1000;
    // Header data: the column's typical content.
    static constexpr int SampleTextRole = Qt::UserRole + 1;
    // Data: what the cell sorts by.
    static constexpr int SortRole = Qt::UserRole + 2;

    GridModel(QString viewName, QList<GridColumn> columns, QObject* parent = nullptr);

    const QString& viewName() const { return m_viewName; }
    const QList<GridColumn>& columns() const { return m_columns; }
    // The column of that name, -1 when there is none.
    int columnNamed(QStringView name) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The cell as shown; a Boolean cell reads "1" or "0".
    QString cell(int row, int column) const;

protected:
    // Replaces the columns; callers bracket it with a model reset.
    void replaceColumns(QList<GridColumn> columns);
    // The cell's value: text, a number or a Boolean (shown as a check box), or null for nothing.
    virtual QVariant value(int row, int column) const = 0;
    virtual QVariant sortValue(int row, int column) const;
    // The colours of a row; the view's own by default.
    virtual std::optional<RowColours> rowColours(int row) const;

private:
    QString m_viewName;
    QList<GridColumn> m_columns;
};

// Black or white, whichever reads better on the background.
QColor ReadableTextColour(const QColor& background);
