#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

// An exported file read back by a reader of its own format.
struct ReadGrid {
    // The captions, then one line per row.
    QList<QStringList> lines;
    // Each row's depth below the captions, where the format keeps it.
    QList<int> depths;
    // The cells (column, line) stored as numbers, and as Booleans (read as 1 or 0), where the
    // format tells them from text.
    QList<QPoint> numbers;
    QList<QPoint> booleans;
    // Empty when the file read as its format says.
    QString error;
};

ReadGrid ReadWorkbook(const QString& fileName);
ReadGrid ReadXml(const QString& fileName);
ReadGrid ReadText(const QString& fileName);
ReadGrid ReadHtml(const QString& fileName);
