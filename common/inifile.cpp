/*
 * Reads and writes an INI file as a list of lines kept as their raw GBK bytes, so a write puts
 * back each unchanged line byte for byte, comments and unknown lines included, except that every
 * line then ends in CRLF. Each line is parsed once into a section, a key with its value, or
 * neither; names compare without case. IniFile reads the whole file anew for every read, and
 * update reads, applies a change and writes through QSaveFile, which replaces the file only on
 * commit.
 */
#include "inifile.h"

#include "gbk.h"
#include "plaintext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Strips one pair of quotes only when both ends match: "a" gives a, while "a' stays as it is.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == u'"' || value.front() == u'\'')) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

// A line break in a value would split the line on the next read, so each becomes a space.
QString singleLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

IniDocument::Line IniDocument::parseLine(QByteArray raw)
{
    Line line;
    // Trimmed before classifying; raw keeps the untrimmed bytes for writing back.
    const QString text = TrimText(Gbk::decode(raw));
    line.raw = std::move(raw);
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.kind = Line::Kind::Section;
        // A missing ']' takes the rest of the line as the name: [ab] gives ab, and [ab gives ab
        // too.
        line.name = TrimText(QStringView(text).mid(1, close < 0 ? -1 : close - 1));
    } else if (const qsizetype equals = text.indexOf(u'='); equals > 0) {
        line.kind = Line::Kind::Key;
        line.name = TrimText(QStringView(text).left(equals));
        line.value = unquoted(TrimText(QStringView(text).mid(equals + 1)));
    }
    return line;
}

IniDocument::Line IniDocument::keyLine(const QString& key, const QString& value)
{
    // Built as text and parsed back, so the stored name, value and raw bytes agree with what a
    // later read gives.
    return parseLine(Gbk::encode(QString(key + u'=' + singleLine(value))));
}

IniDocument IniDocument::fromBytes(QByteArrayView bytes)
{
    IniDocument document;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Splits on LF and drops one CR before it, so CRLF and LF files both read; a final LF adds
        // no empty line, an empty file gives no lines.
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            end = bytes.size();
        }
        QByteArrayView raw = bytes.sliced(start, end - start);
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        document.m_lines.push_back(parseLine(raw.toByteArray()));
        start = end + 1;
    }
    return document;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray bytes;
    for (const Line& line : m_lines) {
        bytes += line.raw;
        bytes += "\r\n";
    }
    return bytes;
}

QStringList IniDocument::sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        // A section present twice is listed once, in its first spelling.
        if (line.kind == Line::Kind::Section && !names.contains(line.name, Qt::CaseInsensitive)) {
            names << line.name;
        }
    }
    return names;
}

std::optional<size_t> IniDocument::findSection(QStringView section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // Only the first section of a name is found, so keys in a later section of the same name
        // are not seen by value, entries or setValue.
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<size_t> IniDocument::findKey(size_t sectionLine, QStringView key) const
{
    // A section's keys run up to the next section header; the first matching key wins.
    for (size_t i = sectionLine + 1; i < m_lines.size() && m_lines[i].kind != Line::Kind::Section; ++i) {
        if (m_lines[i].kind == Line::Kind::Key && sameName(m_lines[i].name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const std::optional<size_t> sectionLine = findSection(section);
    if (!sectionLine) {
        return std::nullopt;
    }
    const std::optional<size_t> keyLine = findKey(*sectionLine, key);
    if (!keyLine) {
        return std::nullopt;
    }
    return m_lines[*keyLine].value;
}

std::vector<std::pair<QString, QString>> IniDocument::entries(QStringView section) const
{
    std::vector<std::pair<QString, QString>> found;
    const std::optional<size_t> sectionLine = findSection(section);
    if (!sectionLine) {
        return found;
    }
    for (size_t i = *sectionLine + 1; i < m_lines.size() && m_lines[i].kind != Line::Kind::Section; ++i) {
        if (m_lines[i].kind == Line::Kind::Key) {
            found.emplace_back(m_lines[i].name, m_lines[i].value);
        }
    }
    return found;
}

void IniDocument::setValue(QStringView section, QStringView key, const QString& value)
{
    const std::optional<size_t> sectionLine = findSection(section);
    if (!sectionLine) {
        // A new section goes at the end, after a blank line unless the last line is already empty.
        if (!m_lines.empty() && !m_lines.back().raw.isEmpty()) {
            m_lines.push_back(Line{});
        }
        m_lines.push_back(parseLine(Gbk::encode(QString(u'[' + section.toString() + u']'))));
        m_lines.push_back(keyLine(key.toString(), value));
        return;
    }
    if (const std::optional<size_t> existing = findKey(*sectionLine, key)) {
        // Keeps the key's spelling from the file, whatever case the caller used.
        m_lines[*existing] = keyLine(m_lines[*existing].name, value);
        return;
    }
    // A new key goes right after the section's last key, ahead of any blank or comment lines that
    // follow it; with no keys, right after the header.
    size_t insertAt = *sectionLine + 1;
    for (size_t i = insertAt; i < m_lines.size() && m_lines[i].kind != Line::Kind::Section; ++i) {
        if (m_lines[i].kind == Line::Kind::Key) {
            insertAt = i + 1;
        }
    }
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(insertAt), keyLine(key.toString(), value));
}

QString IniDocument::readString(QStringView section, QStringView key, const QString& fallback) const
{
    return value(section, key).value_or(fallback);
}

int IniDocument::readInteger(QStringView section, QStringView key, int fallback) const
{
    const std::optional<QString> text = value(section, key);
    // A key that is present but does not parse is left to ParseIntegerOr with the same fallback.
    return text ? ParseIntegerOr(*text, fallback) : fallback;
}

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

std::optional<IniDocument> IniFile::tryRead() const
{
    QFile file(m_path);
    // A missing file reads as an empty document, so the first write creates it; a file that exists
    // but cannot be opened gives nullopt.
    if (!file.exists()) {
        return IniDocument();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return IniDocument::fromBytes(file.readAll());
}

IniDocument IniFile::read() const
{
    // Read failures become an empty document here; update uses tryRead instead, so it never writes
    // an empty document over an unreadable file.
    return tryRead().value_or(IniDocument());
}

QString IniFile::readString(QStringView section, QStringView key, const QString& fallback) const
{
    return read().readString(section, key, fallback);
}

int IniFile::readInteger(QStringView section, QStringView key, int fallback) const
{
    return read().readInteger(section, key, fallback);
}

bool IniFile::writeString(QStringView section, QStringView key, const QString& value)
{
    return update([&](IniDocument& document) { document.setValue(section, key, value); });
}

bool IniFile::update(const std::function<void(IniDocument&)>& change, QString* error)
{
    // error is optional; with a null pointer the caller only gets false.
    auto fail = [error](const QString& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    const QFileInfo info(m_path);
    // Checked before reading, so a read-only file fails with its own message.
    if (info.exists() && !info.isWritable()) {
        return fail(QStringLiteral("%1 is read-only").arg(m_path));
    }
    std::optional<IniDocument> document = tryRead();
    if (!document) {
        return fail(QStringLiteral("%1 cannot be read").arg(m_path));
    }
    change(*document);
    // QSaveFile writes elsewhere and replaces the file only on commit, so a failed write leaves
    // the old file as it was.
    QSaveFile file(m_path);
    const QByteArray bytes = document->toBytes();
    // Unbuffered, so that a short write (a full disk) shows here: a buffered one is lost in the
    // commit, which then reports success over a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit()) {
        return fail(QStringLiteral("%1 cannot be written: %2").arg(m_path, file.errorString()));
    }
    return true;
}

bool IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    return writeString(section, key, QString::number(value));
}
