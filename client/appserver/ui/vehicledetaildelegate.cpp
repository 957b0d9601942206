/*
 * Chooses and fills the editor for each value cell of the detail tree, based on the DetailLine the
 * model gives for the index. Line rows, and any index without a line, get the default line editor.
 * MultiLine rows get a plain text box, and List rows get an editable combo box of the line's
 * choices. setEditorData and setModelData tell the editors apart by their type. sizeHint and
 * initStyleOption give MultiLine rows room for several wrapped lines.
 */
#include "vehicledetaildelegate.h"

#include "vehicledetail.h"
#include "vehicledetailmodel.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace {

// Falls back to Line when the model is not a VehicleDetailModel or the index is a category, so
// those items are sized and drawn as plain rows.
DetailEditor editorOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const VehicleDetailModel*>(index.model());
    const DetailLine* line = model == nullptr ? nullptr : model->lineOf(index);
    return line == nullptr ? DetailEditor::Line : line->editor;
}

// The longest choice would make the box as wide as the panel; it is shown in the list instead.
constexpr int ComboCharacters = 12;

} // namespace

QWidget* VehicleDetailDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const VehicleDetailModel*>(index.model());
    const DetailLine* line = model == nullptr ? nullptr : model->lineOf(index);
    if (line == nullptr || line->editor == DetailEditor::Line) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    if (line->editor == DetailEditor::MultiLine) {
        auto* editor = new QPlainTextEdit(parent);
        editor->setTabChangesFocus(true);
        return editor;
    }
    if (line->editor == DetailEditor::List) {
        auto* editor = new QComboBox(parent);
        editor->setEditable(true);
        // With NoInsert, typed text is saved as the cell's text but never added to the choices.
        editor->setInsertPolicy(QComboBox::NoInsert);
        editor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        editor->setMinimumContentsLength(ComboCharacters);
        editor->addItems(line->choices);
        // At most 20 choices are shown before the drop-down list scrolls.
        editor->setMaxVisibleItems(20);
        return editor;
    }
    // Any other editor kind gets no editor at all.
    return nullptr;
}

void VehicleDetailDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QPlainTextEdit*>(editor)) {
        box->setPlainText(text);
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // A stored code stands for the entry that starts with it, as in "K31=...".
        const int exact = list->findText(text);
        // An exact match wins. Otherwise, a stored "K31" with no item that is exactly "K31"
        // selects the first item starting with "K31=". Empty text keeps the exact result, so it
        // never picks an item that merely starts with "=". When nothing matches, the index is -1.
        list->setCurrentIndex(exact >= 0 || text.isEmpty() ? exact : list->findText(text + u'=', Qt::MatchStartsWith));
        // The edit text is then set back to the stored text, so the box shows the code itself.
        // Saving without a change therefore writes the same code back.
        list->setEditText(text);
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void VehicleDetailDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (const auto* box = qobject_cast<QPlainTextEdit*>(editor)) {
        model->setData(index, box->toPlainText());
    } else if (const auto* list = qobject_cast<QComboBox*>(editor)) {
        // For an editable box, currentText is the edit text, so either a typed value or a full
        // chosen entry is stored as shown.
        model->setData(index, list->currentText());
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

QSize VehicleDetailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (editorOf(index) == DetailEditor::MultiLine) {
        // Example: with a line spacing of 15 px, the height is 15 × 4 + 6 = 66 px. A larger
        // default height is kept instead.
        size.setHeight(qMax(size.height(), option.fontMetrics.lineSpacing() * MultiLineRows + 6));
    }
    return size;
}

void VehicleDetailDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (editorOf(index) == DetailEditor::MultiLine) {
        // Wrapping and top alignment make the displayed text match the multi-line editor and fill
        // the taller row.
        option->features |= QStyleOptionViewItem::WrapText;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
    }
}
