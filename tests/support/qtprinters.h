/*
 * PrintTo overloads that print Qt strings, string lists and byte arrays as quoted text in test
 * failure messages.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt's text types.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// One quoted item per line, so a differing entry is easy to spot.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{\n";
    for (const QString& text : list) {
        *out << "  \"" << text.toStdString() << "\"\n";
    }
    *out << '}';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}
