/*
 * A modal dialog that edits a PointForm in place. The constructor copies the form into the
 * widgets, and takeFields writes the widgets back into that same form. save and fetchAddress both
 * call takeFields, then pass the form to CustomPoints. The dialog closes as accepted only when
 * SavePoint returns true. If SavePoint fails, the edits stay on screen and are also already in the
 * form. Edit wraps the dialog in one blocking exec call.
 */
#include "pointeditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Icons are numbered 1 to IconCount. Each combo item carries its number as user data, so an item's
// index is its number minus one.
constexpr int IconCount = 24;

QLineEdit* readOnly(const QString& text, const QString& name)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

PointEditor::PointEditor(PointForm& form, CustomPoints& points, const std::function<QIcon(int)>& iconOf, QWidget* parent)
    : QDialog(parent)
    , m_form(form)
    , m_points(points)
    , m_icon(new QComboBox)
    , m_name(new QLineEdit(form.name))
    , m_address(new QLineEdit(form.address))
    , m_memo(new QPlainTextEdit(form.memo))
{
    setObjectName(QStringLiteral("Tcar_ditu_posflag_frm"));
    setWindowTitle(QStringLiteral("标注信息管理"));
    m_icon->setObjectName(QStringLiteral("icon_combo"));
    m_icon->setIconSize(QSize(24, 24));
    // Without iconOf, the items still get their number as text and data, only with an empty
    // picture.
    for (int icon = 1; icon <= IconCount; ++icon) {
        m_icon->addItem(iconOf ? iconOf(icon) : QIcon(), QString::number(icon), icon);
    }
    // An out-of-range form.icon is clamped before it picks an item: 0 or below selects icon 1
    // (index 0), and 30 selects icon 24 (index 23).
    m_icon->setCurrentIndex(qBound(1, form.icon, IconCount) - 1);
    m_name->setObjectName(QStringLiteral("mingcheng_edit"));
    m_address->setObjectName(QStringLiteral("address_edit"));
    m_memo->setObjectName(QStringLiteral("memo_edit"));
    // Gives the memo the height of three single-line edits.
    m_memo->setFixedHeight(m_name->sizeHint().height() * 3);

    auto* fetch = new QPushButton(QStringLiteral("获取"));
    // Return in a field saves; only a click asks for the address.
    fetch->setAutoDefault(false);
    fetch->setObjectName(QStringLiteral("fetch_button"));
    connect(fetch, &QPushButton::clicked, this, &PointEditor::fetchAddress);
    auto* address = new QHBoxLayout;
    address->addWidget(m_address, 1);
    address->addWidget(fetch);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("图标："), m_icon);
    fields->addRow(QStringLiteral("地图类型："), readOnly(form.mapType, QStringLiteral("ditutype_edit")));
    fields->addRow(QStringLiteral("名称："), m_name);
    fields->addRow(QStringLiteral("地点："), address);
    fields->addRow(QStringLiteral("经度："), readOnly(form.lng, QStringLiteral("long_edit")));
    fields->addRow(QStringLiteral("纬度："), readOnly(form.lat, QStringLiteral("lat_edit")));
    fields->addRow(QStringLiteral("备注："), m_memo);

    auto* buttons = new QDialogButtonBox;
    QPushButton* saveButton = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    // As the default button, Return in any field triggers save, which is why fetch is kept from
    // being an auto-default.
    saveButton->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &PointEditor::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    // The name is what a new point needs first.
    m_name->setFocus();
}

bool PointEditor::Edit(PointForm& form, CustomPoints& points, const std::function<QIcon(int)>& iconOf, QWidget* parent)
{
    // Cancelling does not undo a fetch. fetchAddress has already written the fields and the
    // address into the caller's form.
    PointEditor editor(form, points, iconOf, parent);
    return editor.exec() == QDialog::Accepted;
}

void PointEditor::takeFields()
{
    // This reads the icon number stored as item data, not the combo index.
    m_form.icon = m_icon->currentData().toInt();
    m_form.name = m_name->text();
    m_form.address = m_address->text();
    m_form.memo = m_memo->toPlainText();
}

void PointEditor::save()
{
    takeFields();
    // On false the dialog stays open for another try.
    if (m_points.SavePoint(m_form)) {
        accept();
    }
}

void PointEditor::fetchAddress()
{
    takeFields();
    m_points.FetchAddress(m_form);
    // The field shows whatever form.address holds after FetchAddress returns, replacing any
    // address the user typed.
    m_address->setText(m_form.address);
}
