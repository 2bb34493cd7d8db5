#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Text helpers shared by the settings file and its document.
namespace ini_text {

// The profile functions of Windows trim blanks and tabs around names and values; nothing else
// (a no-break space is part of the value).
QString trim(const QString& text);
bool hasLineBreak(const QString& text);
// The text in Windows-1251; throws IniError naming the file when a character does not fit.
QByteArray encode(const QString& text, const QString& path);

} // namespace ini_text

// One settings file's lines, each kept with its bytes as read so that lines that are not
// touched are written back exactly, whatever they hold. An index of sections and keys makes
// every lookup and change cost the same whatever the file's length, so reading, changing many
// keys and writing the file take time in proportion to its size.
//
// Lines live in one list and are chained in file order; a new line is linked in where it
// belongs and an erased one is unlinked, so nothing is ever shifted.
class IniDocument {
public:
    // A missing file gives an empty document; a file that exists but cannot be read throws
    // IniError.
    static IniDocument load(const QString& path);

    // The first value of the key in any block of the section.
    QString value(const QString& section, const QString& key, bool* found) const;
    bool hasSection(const QString& section) const;
    // Names in file order, each once, with their first spelling.
    QStringList sections() const;
    // The section's keys with their values in file order, first occurrence of each.
    QList<std::pair<QString, QString>> entries(const QString& section) const;

    // An existing key is changed in place, keeping its spelling and line ending; a new key goes
    // right after the last key of the section's first block; a new section goes at the end,
    // after a blank line.
    void write(const QString& section, const QString& key, const QString& value);
    // Every occurrence of the key in every block of the section.
    void eraseKey(const QString& section, const QString& key);
    // Every block of the section: its header and all lines up to the next header.
    void eraseSection(const QString& section);

    // Replaces the file unless nothing changed; throws IniError when it cannot be written.
    void save() const;

private:
    struct Line {
        enum Kind { Other, Section, Entry };
        QByteArray raw; // as in the file, line ending included
        Kind kind = Other;
        QString name; // section name or key
        QString value;
        bool owned = false; // false: before the first section header
        QString owner;      // folded name of the section whose block holds the line
        qsizetype prev = -1;
        qsizetype next = -1;
        bool linked = true;
    };

    struct Section {
        qsizetype firstHeader = -1;
        QList<qsizetype> lines;                   // every line of its blocks, in any order
        QList<qsizetype> firstBlockEntries;       // in file order; erased ones skipped lazily
        QHash<QString, QList<qsizetype>> entries; // folded key -> its lines in file order
    };

    void parse();
    static Line parseLine(const QByteArray& raw);
    Line makeLine(Line::Kind kind, const QString& name, const QString& value = {}) const;

    // Adds the line to the list, linked after the given line (-1: at the end), and to the index.
    qsizetype link(Line line, qsizetype after);
    void unlink(qsizetype index);
    void ensureLineEnding(qsizetype index);
    // Where a new key of the section goes: after this line.
    qsizetype newKeyAnchor(Section& section) const;

    QString m_path;
    bool m_existed = false;
    QByteArray m_original;
    QByteArray m_eol = "\n";
    QList<Line> m_lines;
    qsizetype m_head = -1;
    qsizetype m_tail = -1;
    QHash<QString, Section> m_sections; // folded name -> index; only sections with a header
};
