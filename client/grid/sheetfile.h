#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The first worksheet of a table file as text, row by row; rows may differ in length.
struct Sheet {
    QList<QStringList> rows;
};

// Reads an Excel workbook (.xls or .xlsx) or a comma-separated file (.csv, UTF-8 or GBK), by the
// file's extension. False with the reason in error for a file it cannot read.
bool ReadSheet(const QString& fileName, Sheet& sheet, QString& error);

// The parts of an .xlsx file that hold its first worksheet, read apart so that each can be
// tested and fuzzed without a zip file. Both fail on malformed XML or a sheet beyond the limits.
bool ReadSharedStrings(QByteArrayView xml, QStringList& strings, QString& error);
bool ReadWorksheet(QByteArrayView xml, const QStringList& sharedStrings, Sheet& sheet, QString& error);

// A note on one cell; a failed one shows red, the others green.
struct CellComment {
    int row = 0;
    int column = 0;
    QString text;
    bool failed = false;
};

// Cells of one row joined into one, from the first column to the last.
struct CellSpan {
    int row = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// What a written workbook holds: its rows, the first headerRows of them bold and centred.
struct SheetContents {
    QList<QStringList> rows;
    int headerRows = 1;
    QList<CellSpan> spans;
    QList<CellComment> comments;
};

// Writes the contents as an Excel workbook (.xlsx). The file is replaced only when it was
// written whole; otherwise false with the reason in error.
bool WriteSheet(const QString& fileName, const SheetContents& contents, QString& error);

// A text of comma-separated lines, fields in double quotes where they hold commas, quotes or
// line breaks. Fails on a text beyond the limits below.
bool ReadCommaSeparated(const QString& text, Sheet& sheet, QString& error);

// What a sheet may hold; a roll-call list is far smaller. Rows are shown as wide as the widest,
// so the cells are bounded as the rows are widened.
inline constexpr int MaxSheetRows = 65536;
inline constexpr int MaxSheetColumns = 256;
inline constexpr qsizetype MaxSheetCells = 1 << 20;
inline constexpr qint64 MaxSheetFileBytes = 64 * 1024 * 1024;
