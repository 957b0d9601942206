/*
 * Lists, captions and applies the Qt style sheets of one folder; a skin is always named by its
 * file's base name without the suffix, and that name is what ApplySkin takes back.
 */
#include "skins.h"

#include "textutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString Suffix = QStringLiteral(".qss");
}

QStringList SkinNames(const QString& directory)
{
    QStringList names;
    const QFileInfoList files = QDir(directory).entryInfoList({u'*' + Suffix}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        names.append(file.completeBaseName());
    }
    return names;
}

QString SkinCaption(const QString& directory, const QString& name)
{
    // Only the first line, read up to 1024 bytes, is matched; the lazy group drops the spaces
    // before the closing comment mark.
    static const QRegularExpression Caption(QStringLiteral("^/\\*\\s*名称：\\s*(.+?)\\s*\\*/"));
    QFile file(QDir(directory).filePath(name + Suffix));
    if (!file.open(QIODevice::ReadOnly)) {
        return name;
    }
    const QRegularExpressionMatch match = Caption.match(QString::fromUtf8(file.readLine(1024)));
    return match.hasMatch() ? match.captured(1) : name;
}

bool ApplySkin(const QString& directory, const QString& name)
{
    const QString skin = TrimText(name);
    // A name holding a separator would point outside the folder, so it is refused like an empty
    // one.
    if (skin.isEmpty() || skin.contains(u'/') || skin.contains(u'\\')) {
        return false;
    }
    QFile file(QDir(directory).filePath(skin + Suffix));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A sheet names the pictures beside it as "skin:<file>".
    QDir::setSearchPaths(QStringLiteral("skin"), {directory});
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}
