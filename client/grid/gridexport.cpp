/*
 * Walks a grid model's shown columns and its rows depth first and feeds them to one sink per
 * format: tab-separated GBK text, XML, HTML or an Excel workbook. writeGrid always sends the
 * captions before any row and closes each row with endRow after its children; the XML, HTML and
 * Excel sinks need a last finish call to complete the file. WriteGrid writes through a QSaveFile,
 * so the destination changes only when the whole export and the commit succeed.
 */
#include "gridexport.h"

#include "gbk.h"
#include "gridmodel.h"
#include "xmltext.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

// Receives the grid a row at a time; a row's children come between its beginRow and endRow.
class GridSink {
public:
    // Captions come once, first; every beginRow is matched by one endRow, after the row's
    // children.
    virtual ~GridSink() = default;
    virtual void captions(const QStringList& captions) = 0;
    virtual void beginRow(const QVariantList& cells, int depth) = 0;
    virtual void endRow() {}
};

// Bool is not counted, so check boxes are handled apart from numbers, and text is never a number
// here even when it reads like one.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A check box is exported as what it holds, and a number shown as text (its column sorts by the
// number) as that number: a spreadsheet reads both. Anything else goes as shown.
QVariant exportValue(const QModelIndex& index)
{
    // GridModel gives no display value for a Boolean cell, only a check state, which is turned
    // back into a Bool; a cell with neither stays invalid and is written as empty text.
    const QVariant shown = index.data(Qt::DisplayRole);
    if (!shown.isValid()) {
        const QVariant check = index.data(Qt::CheckStateRole);
        return check.isValid() ? QVariant(check.toInt() == Qt::Checked) : shown;
    }
    // For example a cell shown as "12.50" whose sort key is the double 12.5 is exported as 12.5;
    // text that does not parse, such as "1,234", stays text.
    if (shown.typeId() == QMetaType::QString && isNumber(index.data(GridModel::SortRole))) {
        bool read = false;
        const double number = shown.toString().toDouble(&read);
        if (read) {
            return number;
        }
    }
    return shown;
}

// The cell in the text formats; a check box reads 1 or 0, as the grid copies it.
QString cellText(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::Bool) {
        return cell.toBool() ? u"1"_qs : u"0"_qs;
    }
    return cell.toString();
}

// Children hang under column 0 of their row, as in Qt tree models, and go one depth deeper than
// their parent.
void writeRows(const QAbstractItemModel& model, const GridColumns& columns, const QModelIndex& parent, int depth,
               GridSink& sink)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        QVariantList cells;
        cells.reserve(columns.logical.size());
        for (int column : columns.logical) {
            cells.append(exportValue(model.index(row, column, parent)));
        }
        sink.beginRow(cells, depth);
        const QModelIndex first = model.index(row, 0, parent);
        if (model.hasChildren(first)) {
            writeRows(model, columns, first, depth + 1, sink);
        }
        // Called after the children, so a sink that nests can close the row around them.
        sink.endRow();
    }
}

void writeGrid(const QAbstractItemModel& model, const GridColumns& columns, GridSink& sink)
{
    QStringList captions;
    for (int column : columns.logical) {
        captions.append(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    sink.captions(captions);
    writeRows(model, columns, {}, 0, sink);
}

// One line per row: a tab or line break inside a cell would start another column or row.
class TextSink final : public GridSink {
public:
    explicit TextSink(QIODevice& out)
        : m_out(out)
    {
    }

    // The captions form the first line, in the same format as the rows.
    void captions(const QStringList& captions) override { writeLine(captions); }

    // Depth is ignored: group rows and their members come out as plain lines in walk order.
    void beginRow(const QVariantList& cells, int) override
    {
        QStringList texts;
        texts.reserve(cells.size());
        for (const QVariant& cell : cells) {
            texts.append(cellText(cell));
        }
        writeLine(texts);
    }

private:
    // Takes the list by value so that the separators can be replaced in place; lines end with CR
    // LF and are encoded as GBK.
    void writeLine(QStringList texts)
    {
        for (QString& text : texts) {
            text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        }
        m_out.write(Gbk::encode(QString(texts.join(u'\t') + u"\r\n"_qs)));
    }

    QIODevice& m_out;
};

class XmlSink final : public GridSink {
public:
    explicit XmlSink(QIODevice& out)
        : m_xml(&out)
    {
        // The declaration and the root element go out as the sink is built, so even an empty grid
        // yields a grid element.
        m_xml.setAutoFormatting(true);
        m_xml.writeStartDocument();
        m_xml.writeStartElement(u"grid"_qs);
    }

    void captions(const QStringList& captions) override
    {
        // The captions are kept to label each cell with its column.
        m_captions.clear();
        m_xml.writeStartElement(u"columns"_qs);
        for (const QString& caption : captions) {
            m_captions.append(XmlSafeText(caption));
            m_xml.writeTextElement(u"column"_qs, m_captions.last());
        }
        m_xml.writeEndElement();
    }

    // A row's children are elements of the row, so that the groups stay visible in the file.
    void beginRow(const QVariantList& cells, int) override
    {
        m_xml.writeStartElement(u"row"_qs);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            m_xml.writeStartElement(u"cell"_qs);
            // A cell beyond the captions gets an empty column attribute.
            m_xml.writeAttribute(u"column"_qs, m_captions.value(i));
            m_xml.writeCharacters(XmlSafeText(cellText(cells[i])));
            m_xml.writeEndElement();
        }
    }

    // Closes the row element that beginRow left open, after the children written inside it.
    void endRow() override { m_xml.writeEndElement(); }

    // Ending the document also closes the root grid element that is still open.
    void finish() { m_xml.writeEndDocument(); }

private:
    QXmlStreamWriter m_xml;
    QStringList m_captions;
};

// Well-formed XML as well as HTML, so that any XML reader can take the table apart again.
class HtmlSink final : public GridSink {
public:
    explicit HtmlSink(QIODevice& out)
        : m_out(out)
    {
        // The document head and the opening table tag are written as the sink is built.
        m_out.write("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n</head>\n<body>\n"
                    "<table border=\"1\" cellspacing=\"0\">\n");
    }

    void captions(const QStringList& captions) override
    {
        QString line = u"<thead><tr>"_qs;
        for (const QString& caption : captions) {
            line += u"<th>"_qs + escaped(caption) + u"</th>"_qs;
        }
        // The table body opens here and is closed by finish, so the captions must precede every
        // row, as writeGrid ensures.
        m_out.write(QString(line + u"</tr></thead>\n<tbody>\n"_qs).toUtf8());
    }

    void beginRow(const QVariantList& cells, int) override
    {
        QString line = u"<tr>"_qs;
        for (const QVariant& cell : cells) {
            // Numbers are right-aligned; a Boolean, which isNumber excludes, shows as 1 or 0 on
            // the left. Depth is ignored, so groups come out flat.
            line += (isNumber(cell) ? u"<td align=\"right\">"_qs : u"<td>"_qs) + escaped(cellText(cell)) + u"</td>"_qs;
        }
        m_out.write(QString(line + u"</tr>\n"_qs).toUtf8());
    }

    void finish() { m_out.write("</tbody>\n</table>\n</body>\n</html>\n"); }

private:
    static QString escaped(const QString& text) { return XmlSafeText(text).toHtmlEscaped(); }

    QIODevice& m_out;
};

// libxlsxwriter writes to a named file of its own, built up a row at a time (constant memory,
// whatever the size of the grid); the finished workbook is then copied into the destination.
class ExcelSink final : public GridSink {
public:
    // Each failure sets m_error and leaves the later calls doing nothing, so finish reports it.
    ExcelSink()
    {
        if (!m_folder.isValid()) {
            m_error = m_folder.errorString();
            return;
        }
        // The path is encoded into the local 8-bit form the C library opens files with.
        m_path = QFile::encodeName(m_folder.filePath(u"grid.xlsx"_qs));
        lxw_workbook_options options{};
        // In constant-memory mode rows must be written in increasing order, which the single
        // increasing m_row does.
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(m_path.constData(), &options);
        m_sheet = m_workbook != nullptr ? workbook_add_worksheet(m_workbook, nullptr) : nullptr;
        if (m_sheet == nullptr) {
            m_error = u"无法建立工作簿"_qs;
            return;
        }
        // The bold format is used only for the caption row.
        m_bold = workbook_add_format(m_workbook);
        format_set_bold(m_bold);
    }

    // Closes the workbook when finish was not reached; any error that raises is not reported.
    ~ExcelSink() override
    {
        if (m_workbook != nullptr) {
            workbook_close(m_workbook);
        }
    }

    ExcelSink(const ExcelSink&) = delete;
    ExcelSink& operator=(const ExcelSink&) = delete;

    void captions(const QStringList& captions) override
    {
        if (!m_error.isEmpty()) {
            return;
        }
        for (qsizetype i = 0; i < captions.size(); ++i) {
            check(worksheet_write_string(m_sheet, 0, lxw_col_t(i), XmlSafeText(captions[i]).toUtf8().constData(), m_bold));
        }
        // Captions fill row 0, so data starts at row 1 whether or not captions were written.
        m_row = 1;
    }

    // A member row carries its depth as the outline level, so that Excel can fold the groups.
    void beginRow(const QVariantList& cells, int depth) override
    {
        if (!m_error.isEmpty()) {
            return;
        }
        if (depth > 0) {
            lxw_row_col_options options{};
            // Excel has outline levels up to 7, so deeper rows are clamped: a depth of 9 becomes
            // level 7. Top-level rows keep the default settings.
            options.level = uint8_t(std::min(depth, 7));
            // LXW_DEF_ROW_HEIGHT keeps the row at its normal height; only the level changes.
            check(worksheet_set_row_opt(m_sheet, m_row, LXW_DEF_ROW_HEIGHT, nullptr, &options));
        }
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QVariant& cell = cells[i];
            if (cell.typeId() == QMetaType::Bool) {
                check(worksheet_write_boolean(m_sheet, m_row, lxw_col_t(i), cell.toBool() ? 1 : 0, nullptr));
            } else if (isNumber(cell)) {
                check(worksheet_write_number(m_sheet, m_row, lxw_col_t(i), cell.toDouble(), nullptr));
            } else if (const QString text = XmlSafeText(cell.toString()); !text.isEmpty()) {
                check(worksheet_write_string(m_sheet, m_row, lxw_col_t(i), text.toUtf8().constData(), nullptr));
            }
        }
        ++m_row;
    }

    // Closes the workbook and copies it into out, or gives false with the reason.
    bool finish(QIODevice& out, QString& error)
    {
        if (m_workbook != nullptr) {
            // Closing is what writes the workbook to disk; the pointer is cleared so that the
            // destructor does not close it again.
            check(workbook_close(m_workbook));
            m_workbook = nullptr;
        }
        // An earlier error, or one from closing, wins over copying a workbook that may be
        // incomplete.
        if (!m_error.isEmpty()) {
            error = m_error;
            return false;
        }
        QFile workbook(QFile::decodeName(m_path));
        if (!workbook.open(QIODevice::ReadOnly)) {
            error = workbook.errorString();
            return false;
        }
        QByteArray chunk;
        // Copies in 1 MiB chunks until a read returns nothing, so memory stays bounded for a large
        // workbook.
        while (!(chunk = workbook.read(1 << 20)).isEmpty()) {
            out.write(chunk);
        }
        // An empty read also ends the loop on failure, so the file's error tells a read fault from
        // the end.
        if (workbook.error() != QFileDevice::NoError) {
            error = workbook.errorString();
            return false;
        }
        return true;
    }

private:
    void check(lxw_error result)
    {
        // Only the first error is kept, as the cause of the ones that follow.
        if (result != LXW_NO_ERROR && m_error.isEmpty()) {
            m_error = QString::fromUtf8(lxw_strerror(result));
        }
    }

    // Removes the folder and the workbook in it when the sink is destroyed.
    QTemporaryDir m_folder;
    QByteArray m_path;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_row_t m_row = 0;
    QString m_error;
};

// Each sink lives only inside its case, so the Excel sink's temporary folder is removed before the
// function returns.
bool writeFormat(const QAbstractItemModel& model, const GridColumns& columns, GridExportFormat format, QIODevice& out,
                 QString& error)
{
    switch (format) {
    case GridExportFormat::Excel: {
        ExcelSink sink;
        writeGrid(model, columns, sink);
        return sink.finish(out, error);
    }
    case GridExportFormat::Xml: {
        XmlSink sink(out);
        writeGrid(model, columns, sink);
        sink.finish();
        return true;
    }
    case GridExportFormat::Text: {
        TextSink sink(out);
        writeGrid(model, columns, sink);
        // Text needs no closing, since each line is complete as it is written.
        return true;
    }
    case GridExportFormat::Html: {
        HtmlSink sink(out);
        writeGrid(model, columns, sink);
        sink.finish();
        return true;
    }
    }
    // Reached only for a value outside the enumeration.
    error = u"未知的导出格式"_qs;
    return false;
}

} // namespace

// QSaveFile writes to a temporary file and replaces fileName only on commit.
bool WriteGrid(const QAbstractItemModel& model, const GridColumns& columns, GridExportFormat format,
               const QString& fileName, QString& error)
{
    QSaveFile file(fileName);
    QString reason;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (!writeFormat(model, columns, format, file, reason)) {
        // Discards the partial output; writeFormat has already put its reason in reason.
        file.cancelWriting();
    } else if (!file.commit()) {
        // Commit also fails when an earlier write failed, so a short write is reported here.
        reason = file.errorString();
    }
    if (reason.isEmpty()) {
        return true;
    }
    // The message names the file with the platform's separators and gives the reason.
    error = u"无法写入 %1：%2"_qs.arg(QDir::toNativeSeparators(fileName), reason);
    return false;
}
