#include "qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

namespace {

const QString Catalogue = QStringLiteral("qtbase_zh_CN");

} // namespace

QtTranslation::QtTranslation(const QString& programDirectory)
{
    // Qt's own dialogs write dates and numbers as a Chinese reader expects, whatever the system's
    // locale; the program's own texts never depend on it.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (m_translator.load(Catalogue, QDir(programDirectory).filePath(QStringLiteral("translations")))
        || m_translator.load(Catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&m_translator);
    }
}
