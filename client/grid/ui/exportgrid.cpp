/*
 * Lets the user export a grid to a file. ExportGrid asks the prompter for a file name and a
 * filter, takes the export type at the filter's index, gives the name that type's extension, and
 * hands the model and its shown columns to WriteGrid. A failure is logged and shown, and a success
 * is announced. VisibleColumns walks the header in visual order, so the export keeps the user's
 * column order and leaves out hidden columns.
 */
#include "exportgrid.h"

#include "prompter.h"
#include "runlog.h"
#include "textutil.h"

#include <QHeaderView>

#include <array>

namespace {

struct ExportType {
    QString filter;
    QString extension;
    GridExportFormat format;
};

// In the order of the dialog's filter entries. Excel takes the workbook format (.xlsx): the binary
// .xls format has no maintained writer.
const std::array<ExportType, 4>& exportTypes()
{
    // The dialog reports the chosen filter only by its index, so this order must stay the order of
    // the filter string built from it.
    static const std::array<ExportType, 4> types{{
        {u"Excel文件   (*.xlsx)"_qs, u".xlsx"_qs, GridExportFormat::Excel},
        {u"XML文件   (*.xml)"_qs, u".xml"_qs, GridExportFormat::Xml},
        {u"文本文件   (*.txt)"_qs, u".txt"_qs, GridExportFormat::Text},
        {u"网页文件   (*.html)"_qs, u".html"_qs, GridExportFormat::Html},
    }};
    return types;
}

QString dialogFilter()
{
    QStringList filters;
    for (const ExportType& type : exportTypes()) {
        filters.append(type.filter);
    }
    // Qt file dialogs separate filter entries with ";;".
    return filters.join(u";;"_qs);
}

} // namespace

GridColumns VisibleColumns(const QHeaderView& header)
{
    GridColumns columns;
    for (int visual = 0; visual < header.count(); ++visual) {
        // visual is the on-screen position and logical the model column, so a column dragged to
        // the front is exported first.
        const int logical = header.logicalIndex(visual);
        if (!header.isSectionHidden(logical)) {
            columns.logical.append(logical);
        }
    }
    return columns;
}

void ExportGrid(Prompter& prompter, const QString& applicationTitle, const QAbstractItemModel& model,
                const QHeaderView& header)
{
    const Prompter::SaveChoice choice = prompter.saveFile(u"导出为"_qs, {}, dialogFilter());
    // An empty name means the dialog was cancelled: nothing is written or shown.
    if (choice.fileName.isEmpty()) {
        return;
    }
    // Checked before the index addresses the array; any index outside 0..3 gets the
    // unsupported-type box.
    if (choice.filterIndex < 0 || choice.filterIndex >= int(exportTypes().size())) {
        prompter.messageBox(u"不支持的导出文件类型..."_qs, applicationTitle, PromptIcon::Error, PromptButtons::Ok);
        return;
    }
    const ExportType& type = exportTypes()[size_t(choice.filterIndex)];
    const QString fileName = WithSuffix(choice.fileName, type.extension);
    QString error;
    // On failure WriteGrid leaves its reason in error, and that one text goes both to the log and
    // to the box.
    if (!WriteGrid(model, VisibleColumns(header), type.format, fileName, error)) {
        WriteLog(u"导出数据："_qs + error);
        prompter.messageBox(error, applicationTitle, PromptIcon::Error, PromptButtons::Ok);
        return;
    }
    prompter.messageBox(u"导出完成！"_qs, applicationTitle, PromptIcon::Information, PromptButtons::Ok);
}
