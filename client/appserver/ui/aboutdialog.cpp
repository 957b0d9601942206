/*
 * Builds the about box as one fixed-size column: the brand picture, the maker's name, the version
 * line, the maker's address and a single OK button that accepts. The caller supplies the version
 * text, and VersionLine only puts the fixed prefix in front of it.
 */
#include "aboutdialog.h"

#include "brandpicture.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString Maker = QStringLiteral("Tavriko 车辆监控");
const QString MakerAddress = QStringLiteral("www.tavriko.example");
} // namespace

AboutDialog::AboutDialog(const QString& versionText, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于系统"));
    setObjectName(QStringLiteral("AboutBox"));
    auto* picture = new QLabel;
    picture->setPixmap(BrandPicture(QSize(320, 120)));
    picture->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(VersionLine(versionText));
    version->setObjectName(QStringLiteral("Version"));
    auto* address = new QLabel(MakerAddress);
    // The address can be selected and copied, but it is not a clickable link.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(new QLabel(Maker));
    layout->addWidget(version);
    layout->addWidget(address);
    layout->addWidget(buttons);
    // This runs after every widget is in the layout, so the box is frozen at the size its full
    // contents ask for.
    setFixedSize(sizeHint());
}

QString AboutDialog::VersionLine(const QString& versionText)
{
    return QStringLiteral("版本号：Ver:") + versionText;
}
