/*
 * Loads Qt's own qtbase_zh_CN catalogue, first from a translations folder beside the program and
 * then from Qt's install. It installs the translator only when one of the loads succeeds; the
 * translator is a member, so it lives as long as the object.
 */
#include "qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace {

const QString Catalogue = QStringLiteral("qtbase_zh_CN");

} // namespace

QtTranslation::QtTranslation(const QString& programDirectory)
{
    if (m_translator.load(Catalogue, QDir(programDirectory).filePath(QStringLiteral("translations")))
        || m_translator.load(Catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&m_translator);
    }
}
