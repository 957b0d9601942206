/*
 * Saves and restores a table view's column order, widths, visibility and default row height as an
 * INI document. Each column gets its own section, keyed by columnName, and the row height goes in
 * a Rows section. Save writes through QSaveFile, so a failed write leaves the old file. Restore
 * applies widths and visibility column by column and reorders the columns last.
 */
#include "gridlayout.h"

#include "inifile.h"

#include <QDir>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

namespace {

const QString RowsSection = QStringLiteral("Rows");
// Heights beyond these come from a damaged file.
constexpr int LowestRow = 8;
constexpr int HighestRow = 200;

// The column's object name: the view's name and the column's own, as the model gives it.
QString columnName(const QTableView& view, int column)
{
    // The model's UserRole header data names the column. An empty name falls back to the view's
    // name, e.g. column 3 of a view named "live" becomes "liveColumn3".
    const QString name = view.model()->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
    return name.isEmpty() ? QStringLiteral("%1Column%2").arg(view.objectName()).arg(column) : name;
}

} // namespace

namespace GridLayout {

QString FileName(const QString& layoutDirectory, const QString& formName, const QString& viewName)
{
    return QDir(layoutDirectory).filePath(formName + u'-' + viewName + QStringLiteral(".ini"));
}

bool Save(const QTableView& view, const QString& path)
{
    // The layout directory is created first; if that fails, nothing is written.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    const QHeaderView& header = *view.horizontalHeader();
    IniDocument document;
    // A view without a model writes only the Rows section.
    const int columns = view.model() != nullptr ? view.model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        const QString section = columnName(view, column);
        document.setValue(section, u"Index", QString::number(header.visualIndex(column)));
        document.setValue(section, u"Width", QString::number(header.sectionSize(column)));
        document.setValue(section, u"Visible", header.isSectionHidden(column) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    document.setValue(RowsSection, u"Height", QString::number(view.verticalHeader()->defaultSectionSize()));
    QSaveFile file(path);
    // QSaveFile replaces the file only on commit, so a failed open or write leaves the previous
    // layout untouched.
    return file.open(QIODevice::WriteOnly) && file.write(document.toBytes()) >= 0 && file.commit();
}

void Restore(QTableView& view, const QString& path, Visibility visibility)
{
    if (view.model() == nullptr || !QFile::exists(path)) {
        return;
    }
    const IniDocument document = IniFile(path).read();
    QHeaderView& header = *view.horizontalHeader();
    const int columns = view.model()->columnCount();
    // Placed in the order of their saved positions, so that each move lands where it belongs.
    QList<std::pair<int, int>> positions;
    for (int column = 0; column < columns; ++column) {
        const QString section = columnName(view, column);
        // A column with no saved Index is skipped entirely, so columns absent from the file keep
        // their current width, visibility and place.
        if (!document.value(section, u"Index")) {
            continue;
        }
        const int index = document.readInteger(section, u"Index", header.visualIndex(column));
        // Saved indices are clamped to the current column count, e.g. an index of 9 with 6 columns
        // becomes 5.
        positions.append({qBound(0, index, columns - 1), column});
        const int width = document.readInteger(section, u"Width", 0);
        // A missing or zero width keeps the column's current width.
        if (width > 0) {
            header.resizeSection(column, width);
        }
        if (visibility == Visibility::Restored) {
            header.setSectionHidden(column, document.readInteger(section, u"Visible", 1) == 0);
        }
    }
    const int rowHeight = document.readInteger(RowsSection, u"Height", 0);
    // Heights outside 8..200 are ignored and the view keeps its default row height.
    if (rowHeight >= LowestRow && rowHeight <= HighestRow) {
        view.verticalHeader()->setDefaultSectionSize(rowHeight);
    }
    std::sort(positions.begin(), positions.end());
    for (const auto& [index, column] : positions) {
        // The column's visual index is looked up again on every move, because earlier moves shift
        // it.
        header.moveSection(header.visualIndex(column), index);
    }
}

} // namespace GridLayout
