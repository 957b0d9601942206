#pragma once

#include <QString>
#include <QTranslator>

// Qt's own texts (standard buttons, dialogs, the line edits' menus) in Chinese whatever the
// system's language, installed on the application for as long as this object lives.
class QtTranslation {
public:
    // From the translations folder beside the program, else from Qt's own; made before any window.
    explicit QtTranslation(const QString& programDirectory);

    // The catalogue in use; empty when none was found and Qt's texts stay in English.
    QString file() const { return m_translator.filePath(); }

private:
    QTranslator m_translator;
};
