#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The contents of a GBK INI file with the private-profile rules: sections and keys match
// case-insensitively, the first section and the first key of a name count, values are trimmed
// and lose one pair of enclosing quotes. Lines that are not touched by a write are kept
// byte for byte.
class IniDocument {
public:
    static IniDocument fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;

    std::optional<QString> value(QStringView section, QStringView key) const;
    // The section names in file order; a name that comes again (in any case) counts once.
    QStringList sections() const;
    // Every key and value of the first section of that name in file order, repeated keys too.
    std::vector<std::pair<QString, QString>> entries(QStringView section) const;
    // Line breaks in the value become blanks, so that a value stays one line.
    void setValue(QStringView section, QStringView key, const QString& value);

    QString readString(QStringView section, QStringView key, const QString& fallback) const;
    // A value that is not a decimal integer gives the fallback.
    int readInteger(QStringView section, QStringView key, int fallback) const;

private:
    struct Line {
        enum class Kind { Other, Section, Key };
        QByteArray raw;
        Kind kind = Kind::Other;
        QString name;
        QString value;
    };

    static Line parseLine(QByteArray raw);
    static Line keyLine(const QString& key, const QString& value);
    std::optional<size_t> findSection(QStringView section) const;
    std::optional<size_t> findKey(size_t sectionLine, QStringView key) const;

    std::vector<Line> m_lines;
};

// Private-profile operations on one file: a missing file reads as empty, every write reads the
// file afresh, changes one key and replaces the file as a whole.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    IniDocument read() const;

    QString readString(QStringView section, QStringView key, const QString& fallback) const;
    int readInteger(QStringView section, QStringView key, int fallback) const;
    // False when the file cannot be written; nothing is changed then.
    bool writeString(QStringView section, QStringView key, const QString& value);
    bool writeInteger(QStringView section, QStringView key, int value);
    // Reads the file afresh, applies every change and replaces the file once: either all
    // changes are written or none. On failure the reason goes to error.
    bool update(const std::function<void(IniDocument&)>& change, QString* error = nullptr);

private:
    // An empty document for a missing file, nullopt for one that exists but cannot be read.
    std::optional<IniDocument> tryRead() const;

    QString m_path;
};
