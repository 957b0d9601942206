#pragma once

#include <QString>

class QTableView;

// A grid view's column order, widths and visibility in "Layout/<form>-<view>.ini", one section
// per column named by the column's object name, and its row height in the section "Rows".
namespace GridLayout {

// Whether a restore shows and hides the columns as saved, or leaves that to the caller.
enum class Visibility { Restored, Kept };

QString FileName(const QString& layoutDirectory, const QString& formName, const QString& viewName);

// False when the file cannot be written.
bool Save(const QTableView& view, const QString& path);
// A missing file or section keeps the view as it is.
void Restore(QTableView& view, const QString& path, Visibility visibility = Visibility::Restored);

} // namespace GridLayout
