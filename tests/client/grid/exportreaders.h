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
    // The cells (column, line) stored as numbers, where the format tells numbers from text.
    QList<QPoint> numbers;
    // Empty when the file read as its format says.
    QString error;
};

ReadGrid ReadWorkbook(const QString& fileName);
ReadGrid ReadXml(const QString& fileName);
ReadGrid ReadText(const QString& fileName);
ReadGrid ReadHtml(const QString& fileName);
