/*
 * Reads a spreadsheet file into a Sheet of text rows, and writes text rows out as an .xlsx
 * workbook. ReadSheet picks the reader by file suffix: legacy .xls goes through FreeXL, .xlsx is
 * unzipped and its first worksheet and shared-string parts are parsed with QXmlStreamReader, and
 * .csv is decoded and split into quoted fields. The readers store cells through putCell, which
 * grows the ragged row lists on demand, and they check row, column and size limits while reading,
 * before ReadSheet's final check on the widest row. WriteSheet builds the workbook with
 * libxlsxwriter in a temporary folder beside the target and moves it into place only after the
 * workbook closed without error.
 */
#include "sheetfile.h"

#include "gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <QDir>
#include <QTemporaryDir>

#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <memory>

namespace {

// Cells beyond the end of a row are empty.
void putCell(Sheet& sheet, int row, int column, const QString& text)
{
    // Rows and cells are created lazily, so gaps in sparse input become empty rows and empty
    // strings. For a cell at row 2, column 3 in an empty sheet, three rows are made and row 2 gets
    // four cells.
    while (sheet.rows.size() <= row) {
        sheet.rows.append(QStringList());
    }
    QStringList& cells = sheet.rows[row];
    while (cells.size() <= column) {
        cells.append(QString());
    }
    cells[column] = text;
}

QString numberText(double value)
{
    // Fifteen significant digits in 'g' form hide binary noise, so 0.1+0.2 shows as 0.3, and whole
    // values print without a decimal point, so 42.0 shows as 42.
    return QString::number(value, 'g', 15);
}

bool readXls(const QString& fileName, Sheet& sheet, QString& error)
{
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK) {
        freexl_close(handle);
        error = QStringLiteral("不是可读的Excel文件");
        return false;
    }
    // From here on, the handle is closed on every return path.
    const std::unique_ptr<const void, int (*)(const void*)> closing(handle, freexl_close);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Only the first worksheet is selected, and its dimensions bound the cell loops.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        error = QStringLiteral("Excel文件里没有工作表");
        return false;
    }
    // Size is checked before any cell is read, so an oversized sheet fails without building any
    // rows.
    if (rows > unsigned(MaxSheetRows) || columns > MaxSheetColumns) {
        error = QStringLiteral("表格过大");
        return false;
    }
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            // Cells that cannot be read are skipped and stay empty.
            if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK) {
                continue;
            }
            switch (cell.type) {
            case FREEXL_CELL_INT: putCell(sheet, int(row), column, QString::number(cell.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: putCell(sheet, int(row), column, numberText(cell.value.double_value)); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            // Date and time cells are read from the text member rather than as numbers.
            case FREEXL_CELL_TIME: putCell(sheet, int(row), column, QString::fromUtf8(cell.value.text_value)); break;
            default: break;
            }
        }
    }
    return true;
}

// The whole of one member of a zip file; false when it is missing or too large.
bool readMember(zip_t* archive, const char* name, QByteArray& bytes)
{
    // A single decompressed member is capped at 64 MiB; the check uses the size in the archive's
    // directory, before anything is allocated.
    constexpr zip_uint64_t Largest = 64 * 1024 * 1024;
    zip_stat_t status;
    if (zip_stat(archive, name, 0, &status) != 0 || (status.valid & ZIP_STAT_SIZE) == 0 || status.size > Largest) {
        return false;
    }
    zip_file_t* member = zip_fopen(archive, name, 0);
    if (member == nullptr) {
        return false;
    }
    bytes.resize(qsizetype(status.size));
    const zip_int64_t read = zip_fread(member, bytes.data(), status.size);
    zip_fclose(member);
    // A short read counts as failure, so a truncated member never yields partial XML.
    return read == zip_int64_t(status.size);
}

bool readXlsx(const QString& fileName, Sheet& sheet, QString& error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        error = QStringLiteral("不是可读的Excel文件");
        return false;
    }
    // zip_discard closes the read-only archive without writing anything back.
    const std::unique_ptr<zip_t, void (*)(zip_t*)> closing(archive, zip_discard);
    QByteArray strings;
    QByteArray worksheet;
    // Only the part named sheet1 is read.
    if (!readMember(archive, "xl/worksheets/sheet1.xml", worksheet)) {
        error = QStringLiteral("Excel文件里没有工作表");
        return false;
    }
    QStringList shared;
    // Shared strings are optional: without them the workbook still reads and every shared-string
    // cell comes out empty. A part that is present but malformed fails the whole read.
    if (readMember(archive, "xl/sharedStrings.xml", strings) && !ReadSharedStrings(strings, shared, error)) {
        return false;
    }
    return ReadWorksheet(worksheet, shared, sheet, error);
}

// "B7" → row 6, column 1.
bool cellPosition(QStringView reference, int& row, int& column)
{
    qsizetype at = 0;
    column = 0;
    while (at < reference.size() && reference[at].isLetter()) {
        // Letters count in bijective base 26, with A=1 through Z=26, so "AB" gives 1*26+2=28 and
        // the decrement below makes column 27. The check inside the loop stops a long run of
        // letters once it passes MaxSheetColumns.
        column = column * 26 + (reference[at].toUpper().unicode() - u'A' + 1);
        if (column > MaxSheetColumns) {
            return false;
        }
        ++at;
    }
    bool isNumber = false;
    // toInt fails on an empty or non-numeric remainder, so "B" alone or "B7x" is rejected; at > 0
    // rejects a reference that has no letters.
    row = reference.mid(at).toInt(&isNumber) - 1;
    --column;
    return isNumber && at > 0 && row >= 0 && column >= 0 && row < MaxSheetRows;
}

// The text of the <t> elements inside the current element (phonetic runs left out); the
// reading ends at the element's end.
QString innerText(QXmlStreamReader& xml)
{
    QString text;
    // depth counts nested elements other than t and rPh, which are consumed whole; reading stops
    // at the end tag that closes the starting element.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"t") {
                // IncludeChildElements keeps the text of any markup nested inside t.
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    return text;
}

bool failed(const QXmlStreamReader& xml, QString& error)
{
    if (xml.hasError()) {
        error = QStringLiteral("工作表格式错误: ") + xml.errorString();
        return true;
    }
    return false;
}

QString decodedText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are decoded again, in full, as GBK.
    return utf8.hasError() ? Gbk::decode(bytes) : text;
}

} // namespace

bool ReadSharedStrings(QByteArrayView xml, QStringList& strings, QString& error)
{
    // fromRawData wraps the caller's bytes without copying them; the view outlives the reader
    // because both end with this call.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), xml.size()));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"si") {
            // The number of shared strings is capped at four times MaxSheetRows.
            if (strings.size() >= MaxSheetRows * 4) {
                error = QStringLiteral("表格过大");
                return false;
            }
            strings.append(innerText(reader));
        }
    }
    return !failed(reader, error);
}

bool ReadWorksheet(QByteArrayView xml, const QStringList& sharedStrings, Sheet& sheet, QString& error)
{
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), xml.size()));
    while (!reader.atEnd()) {
        // Only c elements are cells; rows and all other markup are walked past.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"c") {
            continue;
        }
        int row = 0;
        int column = 0;
        // A missing r attribute reads as empty and fails position parsing, so every cell must name
        // its position.
        if (!cellPosition(reader.attributes().value(QLatin1String("r")), row, column)) {
            error = QStringLiteral("表格过大或单元格位置错误");
            return false;
        }
        const QString type = reader.attributes().value(QLatin1String("t")).toString();
        QString value;
        QString inlineText;
        // readNextStartElement returns false at the cell's end tag, which leaves the reader past
        // the c element for the outer loop.
        while (reader.readNextStartElement()) {
            if (reader.name() == u"v") {
                value = reader.readElementText();
            } else if (reader.name() == u"is") {
                inlineText = innerText(reader);
            } else {
                reader.skipCurrentElement();
            }
        }
        if (type == u"s") {
            bool isIndex = false;
            const int index = value.toInt(&isIndex);
            // A shared-string index out of range gives an empty cell through value().
            putCell(sheet, row, column, isIndex ? sharedStrings.value(index) : QString());
        } else if (type == u"inlineStr") {
            putCell(sheet, row, column, inlineText);
        } else if (type.isEmpty() || type == u"n") {
            bool isNumber = false;
            const double number = value.toDouble(&isNumber);
            putCell(sheet, row, column, isNumber ? numberText(number) : value);
        } else {
            // Any other type, such as a boolean, an error or a formula string, keeps the raw v
            // text.
            putCell(sheet, row, column, value);
        }
    }
    return !failed(reader, error);
}

bool ReadCommaSeparated(const QString& text, Sheet& sheet, QString& error)
{
    sheet.rows.clear();
    QStringList row;
    QString field;
    bool quoted = false;
    // A double quote starts quoting anywhere in a field, not only at its start, and the quote
    // characters are dropped: a"b,c"d reads as the single field ab,cd.
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote.
            if (c == u'"' && at + 1 < text.size() && text[at + 1] == u'"') {
                field += c;
                ++at;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
            // The column limit counts fields closed by commas; the last field of a row is added
            // without this check.
            if (row.size() >= MaxSheetColumns) {
                error = QStringLiteral("表格过大");
                return false;
            }
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end, and a lone CR also ends a line; line ends inside
            // quotes stay in the field.
            if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
                ++at;
            }
            row.append(field);
            field.clear();
            sheet.rows.append(row);
            row.clear();
        } else {
            field += c;
        }
        // Checked after every character, so a file of many short lines fails as soon as the limit
        // is passed.
        if (sheet.rows.size() > MaxSheetRows) {
            error = QStringLiteral("表格过大");
            return false;
        }
    }
    // A final line without a line end is kept only if it has content, so a trailing newline adds
    // no empty row.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        sheet.rows.append(row);
    }
    if (sheet.rows.size() > MaxSheetRows) {
        error = QStringLiteral("表格过大");
        return false;
    }
    return true;
}

namespace {

// Rows are shown widened to the widest: what that makes must stay bounded too.
bool withinCells(const Sheet& sheet, QString& error)
{
    qsizetype widest = 0;
    for (const QStringList& row : sheet.rows) {
        widest = qMax(widest, row.size());
    }
    // Rows of different lengths are padded to the widest when shown, so the product must stay
    // under MaxSheetCells: one 1000-cell row among 1000 short rows counts as a million cells.
    if (widest * sheet.rows.size() > MaxSheetCells) {
        error = QStringLiteral("表格过大");
        return false;
    }
    return true;
}

bool readCommaSeparatedFile(const QString& fileName, Sheet& sheet, QString& error)
{
    QFile file(fileName);
    // size() works before open, so an oversized file is refused without being read.
    if (file.size() > MaxSheetFileBytes) {
        error = QStringLiteral("文件过大");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法读取文件");
        return false;
    }
    return ReadCommaSeparated(decodedText(file.readAll()), sheet, error);
}

} // namespace

bool ReadSheet(const QString& fileName, Sheet& sheet, QString& error)
{
    sheet.rows.clear();
    // The suffix, not the content, decides the reader, and its case is ignored.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool read = false;
    if (suffix == u"xls") {
        read = readXls(fileName, sheet, error);
    } else if (suffix == u"xlsx") {
        read = readXlsx(fileName, sheet, error);
    } else if (suffix == u"csv") {
        read = readCommaSeparatedFile(fileName, sheet, error);
    } else {
        error = QStringLiteral("不支持的文件类型");
    }
    // On any failure the partly filled sheet is emptied, so callers never see half a read.
    if (!read || !withinCells(sheet, error)) {
        sheet.rows.clear();
        return false;
    }
    return true;
}

bool WriteSheet(const QString& fileName, const SheetContents& contents, QString& error)
{
    // The temporary folder sits beside the target, so the final rename stays within one directory
    // tree; QTemporaryDir removes it, along with anything left inside, when it goes out of scope.
    QTemporaryDir folder(QFileInfo(fileName).absolutePath() + QStringLiteral("/.sheet-XXXXXX"));
    if (!folder.isValid()) {
        error = folder.errorString();
        return false;
    }
    const QString written = folder.filePath(QStringLiteral("sheet.xlsx"));
    lxw_workbook* workbook = workbook_new(QFile::encodeName(written).constData());
    lxw_worksheet* sheet = workbook != nullptr ? workbook_add_worksheet(workbook, nullptr) : nullptr;
    if (sheet == nullptr) {
        workbook_close(workbook);
        error = QStringLiteral("无法建立工作簿");
        return false;
    }
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    // The first headerRows rows get the bold, centred header format; all other rows get the
    // default format.
    const auto formatOf = [&](qsizetype row) { return row < contents.headerRows ? header : nullptr; };
    lxw_error result = LXW_NO_ERROR;
    const QList<QStringList>& rows = contents.rows;
    // Writing stops at the first error and the remaining steps are skipped, but the workbook is
    // still closed below.
    for (qsizetype row = 0; row < rows.size() && result == LXW_NO_ERROR; ++row) {
        for (qsizetype column = 0; column < rows[row].size() && result == LXW_NO_ERROR; ++column) {
            // Every cell is written as a string, so numbers stay text in the output.
            result = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), rows[row][column].toUtf8().constData(),
                                            formatOf(row));
        }
    }
    for (const CellSpan& span : contents.spans) {
        if (result != LXW_NO_ERROR) {
            break;
        }
        // A merged range takes its text from the span's first cell; value() gives empty text when
        // that cell is missing.
        const QString text = rows.value(span.row).value(span.firstColumn);
        result = worksheet_merge_range(sheet, lxw_row_t(span.row), lxw_col_t(span.firstColumn), lxw_row_t(span.row),
                                       lxw_col_t(span.lastColumn), text.toUtf8().constData(), formatOf(span.row));
    }
    for (const CellComment& comment : contents.comments) {
        if (result != LXW_NO_ERROR) {
            break;
        }
        lxw_comment_options options{};
        // Comments on failed cells get one fill colour, and all other comments get another.
        options.color = comment.failed ? 0xFFC7CE : 0xC6EFCE;
        result = worksheet_write_comment_opt(sheet, lxw_row_t(comment.row), lxw_col_t(comment.column), comment.text.toUtf8().constData(),
                                             &options);
    }
    // Closing is what writes the file. Its error is reported only when all the writes before it
    // succeeded.
    const lxw_error closed = workbook_close(workbook);
    if (result != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(result != LXW_NO_ERROR ? result : closed));
        return false;
    }
    // The old file is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(fileName);
    if (!QFile::rename(written, fileName)) {
        error = QStringLiteral("无法写入 ") + QDir::toNativeSeparators(fileName);
        return false;
    }
    return true;
}
