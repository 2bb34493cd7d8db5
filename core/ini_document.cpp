/*
 * Holds a settings file as lines in one list, chained in file order by prev/next indices, with a
 * per-section index of headers, entry lines and first-block keys. load reads the bytes, and parse
 * splits them at '\n' and links each line under the section whose block holds it. value, sections
 * and entries answer from the index or by walking the chain. write, eraseKey and eraseSection
 * relink lines and update the index. save joins the raw bytes in chain order and replaces the file
 * only when they differ. Text passes through Windows-1251, and names are compared case-folded.
 */
#include "core/ini_document.h"

#include "core/ini_file.h"
#include "core/win1251.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace ini_text {

namespace {

bool isIniSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r';
}

} // namespace

QString trim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isIniSpace(text.at(begin)))
        ++begin;
    while (end > begin && isIniSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

QByteArray encode(const QString& text, const QString& path) {
    // firstOutside yields the first character with no Windows-1251 code; the message quotes at
    // most 60 characters of the text.
    if (const std::optional<QString> bad = win1251::firstOutside(text))
        throw IniError(
            QStringLiteral("Текст «%1» нельзя записать в файл настроек «%2»: символ «%3» "
                           "не входит в кодировку Windows-1251.")
                .arg(text.left(60), path, *bad));
    return *win1251::encode(text);
}

} // namespace ini_text

namespace {

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

bool isQuoted(const QString& text) {
    // Both ends must carry the same mark, so 'a" is not quoted; a lone quote is too short to
    // count.
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

// Windows drops one pair of matching quotes around a value.
QString unquote(const QString& value) {
    return isQuoted(value) ? value.mid(1, value.size() - 2) : value;
}

// The reverse of trimming and unquoting, so that every value reads back as it was written.
QString quoteIfNeeded(const QString& value) {
    if (value.isEmpty())
        return value;
    // " a" is written as "" a"" and a value that is itself quoted, such as "x", gains one more
    // pair; reading trims and strips one pair, giving back " a" and "x".
    if (ini_text::trim(value) != value || isQuoted(value))
        return u'"' + value + u'"';
    return value;
}

// Names compare without regard to letter case: the index is keyed by the folded name.
QString fold(const QString& name) {
    return name.toCaseFolded();
}

QString readError(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось прочитать файл настроек «%1»: %2").arg(path, reason);
}

} // namespace

IniDocument IniDocument::load(const QString& path) {
    IniDocument doc;
    doc.m_path = path;
    QFile file(path);
    // A missing file leaves m_existed false and the original empty, so save creates the file only
    // when something is written.
    if (!file.exists())
        return doc;
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        // The file is checked again after a failed open: if it vanished in between, this is
        // treated as missing rather than as an error.
        if (!QFile::exists(path))
            return doc; // removed meanwhile: as good as missing
        throw IniError(readError(path, file.errorString()));
    }
    // Marks that a file exists, which lets save skip rewriting it when the bytes are unchanged.
    doc.m_existed = true;
    doc.m_original = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IniError(readError(path, file.errorString()));
    doc.parse();
    return doc;
}

void IniDocument::parse() {
    // The ending style is chosen once for the whole file: one CRLF anywhere makes every new line
    // end in CRLF.
    m_eol = m_original.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    bool owned = false;
    QString owner;
    bool inFirstBlock = false;
    qsizetype start = 0;
    while (start < m_original.size()) {
        // Each piece runs up to and including its '\n'; the file's last piece may have none.
        qsizetype end = m_original.indexOf('\n', start);
        end = end < 0 ? m_original.size() : end + 1;
        Line line = parseLine(m_original.mid(start, end - start));
        start = end;
        if (line.kind == Line::Section) {
            owned = true;
            owner = fold(line.name);
            // A repeated header of an already seen section starts a later block: its keys are
            // indexed for lookup, but new keys never go after them.
            inFirstBlock = !m_sections.contains(owner);
        }
        // Lines before the first header stay unowned and belong to no section's index.
        line.owned = owned;
        line.owner = owner;
        const bool firstBlockEntry = line.kind == Line::Entry && owned && inFirstBlock;
        const qsizetype index = link(std::move(line), m_tail);
        if (firstBlockEntry)
            m_sections[owner].firstBlockEntries.append(index);
    }
}

IniDocument::Line IniDocument::parseLine(const QByteArray& raw) {
    Line line;
    line.raw = raw;
    QByteArray body = raw;
    // CR and LF are removed only from the decoded copy; raw keeps them, so the line is written
    // back byte for byte.
    while (body.endsWith('\n') || body.endsWith('\r'))
        body.chop(1);
    const QString text =
        ini_text::trim(win1251::decode(body.constData(), static_cast<int>(body.size())));
    // Blank lines and lines starting with ';' or '#' stay Other.
    if (text.isEmpty() || text.front() == u';' || text.front() == u'#')
        return line;
    if (text.front() == u'[') {
        const qsizetype close = text.indexOf(u']');
        // "[]" becomes a section with an empty name; "[abc" with no ']' stays Other.
        if (close > 0) {
            line.kind = Line::Section;
            line.name = ini_text::trim(text.mid(1, close - 1));
        }
        return line;
    }
    const qsizetype eq = text.indexOf(u'=');
    // A line without '=' or starting with '=' stays Other; only the first '=' splits, so "a=b=c"
    // gives value "b=c".
    if (eq > 0) {
        line.kind = Line::Entry;
        line.name = ini_text::trim(text.left(eq));
        line.value = unquote(ini_text::trim(text.mid(eq + 1)));
    }
    return line;
}

IniDocument::Line IniDocument::makeLine(Line::Kind kind, const QString& name,
                                        const QString& value) const {
    Line line;
    line.kind = kind;
    line.name = name;
    line.value = value;
    const QString text =
        kind == Line::Section ? u'[' + name + u']' : name + u'=' + quoteIfNeeded(value);
    // A new line always takes the file's ending style; write swaps that ending when it replaces an
    // existing line.
    line.raw = ini_text::encode(text, m_path) + m_eol;
    return line;
}

qsizetype IniDocument::link(Line line, qsizetype after) {
    // A new line is always appended at the end of m_lines, so indices already stored in the index
    // and in other lines stay valid.
    const qsizetype index = m_lines.size();
    line.prev = after;
    line.next = after >= 0 ? m_lines.at(after).next : m_head;
    line.linked = true;
    if (line.prev >= 0)
        m_lines[line.prev].next = index;
    else
        m_head = index;
    if (line.next >= 0)
        m_lines[line.next].prev = index;
    else
        m_tail = index;
    // Unowned lines are chained but not indexed, so no section lookup or erase reaches them.
    if (line.owned) {
        Section& section = m_sections[line.owner];
        section.lines.append(index);
        // firstHeader keeps the section's earliest header, which anchors new keys when the first
        // block has none.
        if (line.kind == Line::Section && section.firstHeader < 0)
            section.firstHeader = index;
        if (line.kind == Line::Entry)
            section.entries[fold(line.name)].append(index);
    }
    m_lines.append(std::move(line));
    return index;
}

void IniDocument::unlink(qsizetype index) {
    Line& line = m_lines[index];
    // Unlinking twice does nothing; eraseSection can meet lines that eraseKey already unlinked.
    if (!line.linked)
        return;
    if (line.prev >= 0)
        m_lines[line.prev].next = line.next;
    else
        m_head = line.next;
    if (line.next >= 0)
        m_lines[line.next].prev = line.prev;
    else
        m_tail = line.prev;
    // The line stays in m_lines and in Section::lines; only the chain passes over it.
    line.linked = false;
}

void IniDocument::ensureLineEnding(qsizetype index) {
    // Only the file's last line can lack '\n'; it needs one before a line is linked after it, or
    // the two would run together.
    if (!m_lines.at(index).raw.endsWith('\n'))
        m_lines[index].raw += m_eol;
}

qsizetype IniDocument::newKeyAnchor(Section& section) const {
    // Erased entries are dropped from the end until a linked one is found: if the last two
    // first-block keys were erased, the one before them becomes the anchor; if none is left, the
    // header is.
    while (!section.firstBlockEntries.isEmpty() &&
           !m_lines.at(section.firstBlockEntries.last()).linked)
        section.firstBlockEntries.removeLast();
    return section.firstBlockEntries.isEmpty() ? section.firstHeader
                                               : section.firstBlockEntries.last();
}

QString IniDocument::value(const QString& section, const QString& key, bool* found) const {
    *found = false;
    const auto sectionIt = m_sections.constFind(fold(section));
    if (sectionIt == m_sections.constEnd())
        return {};
    const auto entryIt = sectionIt->entries.constFind(fold(key));
    // An empty list is treated like a missing key.
    if (entryIt == sectionIt->entries.constEnd() || entryIt->isEmpty())
        return {};
    *found = true;
    // The index lists lines in file order, so the earliest occurrence wins.
    return m_lines.at(entryIt->first()).value;
}

bool IniDocument::hasSection(const QString& section) const {
    return m_sections.contains(fold(section));
}

QStringList IniDocument::sections() const {
    QStringList names;
    QSet<QString> seen;
    // Walking the chain skips erased lines; grouping by the folded owner lists a section once even
    // when it has several blocks or spellings.
    for (qsizetype i = m_head; i >= 0; i = m_lines.at(i).next) {
        const Line& line = m_lines.at(i);
        if (line.kind == Line::Section && !seen.contains(line.owner)) {
            seen.insert(line.owner);
            names.append(line.name);
        }
    }
    return names;
}

QList<std::pair<QString, QString>> IniDocument::entries(const QString& section) const {
    QList<std::pair<QString, QString>> result;
    const QString wanted = fold(section);
    if (!m_sections.contains(wanted))
        return result;
    QSet<QString> seen;
    for (qsizetype i = m_head; i >= 0; i = m_lines.at(i).next) {
        const Line& line = m_lines.at(i);
        if (line.kind != Line::Entry || !line.owned || line.owner != wanted)
            continue;
        const QString key = fold(line.name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append({line.name, line.value});
    }
    return result;
}

void IniDocument::write(const QString& section, const QString& key, const QString& value) {
    const QString owner = fold(section);
    const auto sectionIt = m_sections.find(owner);
    if (sectionIt != m_sections.end()) {
        const auto entryIt = sectionIt->entries.constFind(fold(key));
        // Only the first occurrence is rewritten; later duplicates keep their old text, but reads
        // never see them.
        if (entryIt != sectionIt->entries.constEnd() && !entryIt->isEmpty()) {
            // Keep the key's spelling and the line's own ending.
            Line& line = m_lines[entryIt->first()];
            const QByteArray ending = line.raw.endsWith("\r\n") ? QByteArray("\r\n")
                                      : line.raw.endsWith('\n') ? QByteArray("\n")
                                                                : QByteArray();
            QByteArray raw = makeLine(Line::Entry, line.name, value).raw;
            // makeLine's ending is replaced by the old line's ending: a "\n" line in a CRLF file
            // keeps "\n", and a last line without an ending stays without one.
            raw.chop(m_eol.size());
            line.raw = raw + ending;
            line.value = value;
            return;
        }
        const qsizetype anchor = newKeyAnchor(*sectionIt);
        // The anchor may be the file's last line, which may lack an ending.
        ensureLineEnding(anchor);
        Line line = makeLine(Line::Entry, key, value);
        line.owned = true;
        line.owner = owner;
        const qsizetype index = link(std::move(line), anchor);
        // The new key becomes the first block's last entry, so keys added one after another keep
        // their order.
        m_sections[owner].firstBlockEntries.append(index);
        return;
    }
    // A new section goes at the end, after a blank line. The blank line belongs to the block
    // it follows, as a line read from the file there would.
    if (m_tail >= 0 && !m_lines.at(m_tail).raw.trimmed().isEmpty()) {
        ensureLineEnding(m_tail);
        Line blank;
        blank.raw = m_eol;
        blank.owned = m_lines.at(m_tail).owned;
        blank.owner = m_lines.at(m_tail).owner;
        // The blank line joins the previous section's lines, so erasing that section removes it
        // too.
        link(std::move(blank), m_tail);
    }
    Line header = makeLine(Line::Section, section);
    header.owned = true;
    header.owner = owner;
    Line line = makeLine(Line::Entry, key, value);
    line.owned = true;
    line.owner = owner;
    // Header and entry are each linked after the current tail, in this order; link records the
    // header as the new section's firstHeader.
    link(std::move(header), m_tail);
    const qsizetype index = link(std::move(line), m_tail);
    m_sections[owner].firstBlockEntries.append(index);
}

void IniDocument::eraseKey(const QString& section, const QString& key) {
    const auto sectionIt = m_sections.find(fold(section));
    if (sectionIt == m_sections.end())
        return;
    const auto entryIt = sectionIt->entries.find(fold(key));
    if (entryIt == sectionIt->entries.end())
        return;
    for (const qsizetype index : std::as_const(*entryIt))
        unlink(index);
    // Removing the key from the index hides it from value and write; Section::lines still holds
    // the indices, and unlink ignores them later.
    sectionIt->entries.erase(entryIt);
}

void IniDocument::eraseSection(const QString& section) {
    const auto sectionIt = m_sections.find(fold(section));
    if (sectionIt == m_sections.end())
        return;
    for (const qsizetype index : std::as_const(sectionIt->lines))
        unlink(index);
    m_sections.erase(sectionIt);
}

// QSaveFile writes a temporary file beside the target, syncs it to disk and renames it over
// the original, so readers see the old file or the new one, never half of it.
void IniDocument::save() const {
    QByteArray bytes;
    bytes.reserve(m_original.size() + 256);
    for (qsizetype i = m_head; i >= 0; i = m_lines.at(i).next) {
        const Line& line = m_lines.at(i);
        bytes += line.raw;
        // No line without '\n' may run into the next one; any such line gets the file's ending
        // here.
        if (line.next >= 0 && !line.raw.endsWith('\n'))
            bytes += m_eol;
    }
    // An existing file whose bytes are unchanged is not rewritten, and a missing file is not
    // created while it would be empty.
    if (bytes == m_original && (m_existed || bytes.isEmpty()))
        return;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw IniError(QStringLiteral("Не удалось записать файл настроек «%1»: %2")
                           .arg(m_path, file.errorString()));
    }
}
