/*
 * Fills the view with the log's existing lines, then follows the log: clearing it empties the view
 * and each added line is appended.
 */
#include "runlogview.h"

#include "runlog.h"

RunLogView::RunLogView(const RunLog& log, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("sys_log"));
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (const QString& line : log.entries()) {
        appendPlainText(line);
    }
    connect(&log, &RunLog::cleared, this, &QPlainTextEdit::clear);
    connect(&log, &RunLog::lineAdded, this, &QPlainTextEdit::appendPlainText);
}
