/*
 * Reads exported files back into a ReadGrid so tests can compare them with the grid that was
 * written, with one reader per format. Workbooks are opened with libzip and only their first sheet
 * is parsed with QXmlStreamReader; the other formats are read whole through fileBytes. setCell
 * grows lines and cells on demand. Both XML-based readers end in finishXml, which records the
 * parser's error unless one is set and pads lines to the caption width. Each reader reports
 * problems through error and still returns what it read.
 */
#include "exportreaders.h"

#include "gbk.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace {

// On failure error takes QFile's message and the result is empty; callers test error rather than
// the bytes.
QByteArray fileBytes(const QString& fileName, QString& error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    return file.readAll();
}

QByteArray zipEntry(const QString& fileName, const char* entry, QString& error)
{
    // libzip's error code from zip_open, put into the message when the file is not an archive.
    int code = 0;
    // zip_discard closes the archive without writing anything back, which fits the read-only open.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code), &zip_discard);
    if (!archive) {
        error = u"not a zip archive: %1"_qs.arg(code);
        return {};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The entry is opened before its stat is checked; a missing entry and a failed open give the
    // same message, and a null handle is never passed to zip_fclose.
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive.get(), entry, 0), &zip_fclose);
    if (zip_stat(archive.get(), entry, 0, &stat) != 0 || !file) {
        error = u"no %1 in the archive"_qs.arg(QString::fromUtf8(entry));
        return {};
    }
    // The buffer is sized from the entry's uncompressed size, and a short read is an error, so a
    // partial entry is never returned.
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    if (zip_fread(file.get(), bytes.data(), stat.size) != zip_int64_t(stat.size)) {
        error = u"cannot read %1"_qs.arg(QString::fromUtf8(entry));
        return {};
    }
    return bytes;
}

// "C12" -> column 2.
int columnOf(QStringView reference)
{
    // Leading letters form a base-26 number with A as 1. "C12" gives 3 before the digit stops the
    // loop, so column 2; "AB1" gives 1*26+2 = 28, so column 27. Only capital letters map this way.
    int column = 0;
    for (QChar c : reference) {
        if (!c.isLetter()) {
            break;
        }
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

void setCell(ReadGrid& grid, int line, int column, const QString& text)
{
    while (grid.lines.size() <= line) {
        grid.lines.append(QStringList());
    }
    QStringList& cells = grid.lines[line];
    while (cells.size() <= column) {
        cells.append(QString());
    }
    cells[column] = text;
}

// Rows leave out trailing empty cells; every line gets as many as the captions.
void padLines(ReadGrid& grid)
{
    // The width comes from the caption line; lines longer than it are left as they are.
    const qsizetype width = grid.lines.isEmpty() ? 0 : grid.lines.first().size();
    for (QStringList& cells : grid.lines) {
        while (cells.size() < width) {
            cells.append(QString());
        }
    }
}

void finishXml(const QXmlStreamReader& xml, ReadGrid& grid)
{
    // An error already set by a reader is kept in place of the parser's.
    if (xml.hasError() && grid.error.isEmpty()) {
        grid.error = u"line %1: %2"_qs.arg(xml.lineNumber()).arg(xml.errorString());
    }
    padLines(grid);
}

} // namespace

// The first worksheet of the workbook, its cells as inline strings, numbers or Booleans.
ReadGrid ReadWorkbook(const QString& fileName)
{
    ReadGrid grid;
    // Only this sheet part is read and no shared-string table is, so a string stored by index
    // fails with the cell-type error below.
    const QByteArray sheet = zipEntry(fileName, "xl/worksheets/sheet1.xml", grid.error);
    if (!grid.error.isEmpty()) {
        return grid;
    }
    QXmlStreamReader xml(sheet);
    int line = -1;
    int column = -1;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"row") {
            line = attributes.value(QLatin1StringView("r")).toInt() - 1;
            if (line > 0) {
                // A row without outlineLevel gets depth 0, since toInt of an empty value is 0.
                grid.depths.append(attributes.value(QLatin1StringView("outlineLevel")).toInt());
            }
        } else if (xml.name() == u"c") {
            column = columnOf(attributes.value(QLatin1StringView("r")));
            // The cell's type carries over to its v or t child; an empty type or "n" is a number.
            type = attributes.value(QLatin1StringView("t")).toString();
        } else if (xml.name() == u"v" && type == u"b") {
            setCell(grid, line, column, xml.readElementText());
            // Booleans keep their stored text, 1 or 0, and are listed by (column, line).
            grid.booleans.append(QPoint(column, line));
        } else if (xml.name() == u"v") {
            // Any other type with a v child stops the read, with an error that names the type.
            if (!type.isEmpty() && type != u"n") {
                grid.error = u"cell type %1 not read here"_qs.arg(type);
                return grid;
            }
            setCell(grid, line, column, xml.readElementText());
            grid.numbers.append(QPoint(column, line));
        } else if (xml.name() == u"t" && type == u"inlineStr") {
            setCell(grid, line, column, xml.readElementText());
        }
    }
    finishXml(xml, grid);
    return grid;
}

// <grid><columns><column>caption</column>...</columns><row><cell column="caption">text</cell>...
// member rows...</row>...</grid>
ReadGrid ReadXml(const QString& fileName)
{
    ReadGrid grid;
    const QByteArray bytes = fileBytes(fileName, grid.error);
    if (!grid.error.isEmpty()) {
        return grid;
    }
    QXmlStreamReader xml(bytes);
    // Lines of the rows still open, innermost last; its size when a row starts is that row's
    // depth, since member rows nest inside their parent.
    QList<qsizetype> openRows;
    while (!xml.atEnd()) {
        xml.readNext();
        // A start-document token whose declared encoding is not exactly "UTF-8" sets the error,
        // but reading goes on.
        if (xml.isStartDocument() && xml.documentEncoding() != u"UTF-8") {
            grid.error = u"declared encoding %1"_qs.arg(xml.documentEncoding());
        }
        if (xml.isEndElement() && xml.name() == u"row") {
            // Each row end drops the row it closes, keeping the stack in step with the nesting.
            openRows.removeLast();
        }
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == u"columns") {
            grid.lines.append(QStringList());
        } else if (xml.name() == u"column") {
            // Captions go into the first line, which the columns element made, so columns must
            // come before any column or row.
            grid.lines.first().append(xml.readElementText());
        } else if (xml.name() == u"row") {
            grid.depths.append(int(openRows.size()));
            openRows.append(grid.lines.size());
            grid.lines.append(QStringList());
        } else if (xml.name() == u"cell") {
            QStringList& cells = grid.lines[openRows.last()];
            const QString column = xml.attributes().value(QLatin1StringView("column")).toString();
            // Each cell names its caption, which must be the caption at the cell's position; a
            // cell left out or out of order is reported. value() gives an empty text past the last
            // caption.
            if (column != grid.lines.first().value(cells.size())) {
                grid.error = u"cell of column \"%1\" in place of \"%2\""_qs.arg(column, grid.lines.first().value(cells.size()));
            }
            // The cell is kept even after a mismatch, so the lines still show what was written.
            cells.append(xml.readElementText());
        }
    }
    finishXml(xml, grid);
    return grid;
}

// Lines ended by CR LF, cells apart by tabs, code page 936.
ReadGrid ReadText(const QString& fileName)
{
    ReadGrid grid;
    QByteArray bytes = fileBytes(fileName, grid.error);
    if (!grid.error.isEmpty()) {
        return grid;
    }
    // The file must end with CR LF, and every LF must follow a CR; a bare LF anywhere fails.
    if (!bytes.endsWith("\r\n") || bytes.count('\n') != bytes.count("\r\n")) {
        grid.error = u"lines not ended by CR LF"_qs;
        return grid;
    }
    // Dropping the final CR LF keeps split from making an empty last line; each other piece still
    // ends in CR, which is cut before decoding. "a\tb\r\nc\r\n" gives lines {"a","b"} and {"c"}.
    bytes.chop(2);
    for (const QByteArray& line : bytes.split('\n')) {
        // A line without a tab gives one cell, and an empty line gives one empty cell.
        grid.lines.append(Gbk::decode(QByteArrayView(line).chopped(line.endsWith('\r') ? 1 : 0)).split(u'\t'));
    }
    return grid;
}

// The page is well-formed XML: its table read with an XML reader, numbers being the cells
// aligned right.
ReadGrid ReadHtml(const QString& fileName)
{
    ReadGrid grid;
    const QByteArray bytes = fileBytes(fileName, grid.error);
    if (!grid.error.isEmpty()) {
        return grid;
    }
    // The page must declare UTF-8 with exactly this self-closed meta tag; any other spelling
    // fails.
    if (!bytes.contains("<meta charset=\"utf-8\"/>")) {
        grid.error = u"no encoding declared"_qs;
        return grid;
    }
    // The page is parsed as XML, so markup that is not well-formed ends in a parser error through
    // finishXml.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == u"tr") {
            grid.lines.append(QStringList());
        } else if (xml.name() == u"th" || xml.name() == u"td") {
            if (xml.attributes().value(QLatin1StringView("align")) == u"right") {
                // The point is taken before the cell is appended, so x is the new cell's column
                // and y the current line.
                grid.numbers.append(QPoint(int(grid.lines.last().size()), int(grid.lines.size() - 1)));
            }
            grid.lines.last().append(xml.readElementText());
        }
    }
    finishXml(xml, grid);
    return grid;
}
