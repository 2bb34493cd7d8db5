/*
 * Keeps one INI file and reads or changes it through IniDocument, loading the file from disk again
 * for every call. Reads go through current(), which loads the file and replays any pending batch
 * changes over it. Writes become Change records that apply() either queues in m_pending during a
 * batch or applies at once to a freshly loaded document and saves. endBatch() replays the queued
 * changes on one fresh load and saves once. Batch pairs beginBatch() with commit() and cancels in
 * its destructor when commit() was never reached.
 */
#include "core/ini_file.h"

#include "core/ini_document.h"

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

// The one mapping from a Change to a document edit, shared by current() for read-back and by
// apply() and endBatch() for writing, so a batch reads back exactly what it will later write.
void IniFile::applyChange(IniDocument& doc, const Change& change) {
    switch (change.kind) {
    case Change::Kind::Write:
        doc.write(change.section, change.key, change.value);
        break;
    case Change::Kind::EraseKey:
        doc.eraseKey(change.section, change.key);
        break;
    case Change::Kind::EraseSection:
        doc.eraseSection(change.section);
        break;
    }
}

// The file as it is on disk, with the writes of an open batch applied, so that a batch's own
// writes read back before it is written.
IniDocument IniFile::current() const {
    IniDocument doc = IniDocument::load(m_path);
    for (const Change& change : m_pending)
        applyChange(doc, change);
    return doc;
}

namespace {

// A section name is refused when empty, padded with spaces (" Main" differs from its trim), or
// holding ']' or a line break, either of which would end or split the "[section]" header line.
void checkSection(const QString& section) {
    if (section.isEmpty() || ini_text::trim(section) != section || section.contains(u']') ||
        ini_text::hasLineBreak(section))
        throw IniError(
            QStringLiteral("Недопустимое имя раздела «%1» в файле настроек.").arg(section));
}

// A key is refused for '=' (it would split the "key=value" line), a line break, or a leading '[',
// ';' or '#', which would read back as a header or a comment.
void checkKey(const QString& section, const QString& key) {
    if (key.isEmpty() || ini_text::trim(key) != key || key.contains(u'=') ||
        ini_text::hasLineBreak(key) || key.front() == u'[' || key.front() == u';' ||
        key.front() == u'#')
        throw IniError(QStringLiteral("Недопустимое имя ключа «%1» в разделе [%2] файла настроек.")
                           .arg(key, section));
}

} // namespace

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const IniDocument doc = current();
    bool found = false;
    const QString value = doc.value(section, key, &found);
    return found ? value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    // Read with an empty default, so a missing key and a value such as "12abc" both fail toInt()
    // below and give defaultValue.
    const QString text = readString(section, key);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const IniDocument doc = current();
    bool found = false;
    doc.value(section, key, &found);
    return found;
}

bool IniFile::hasSection(const QString& section) const {
    const IniDocument doc = current();
    return doc.hasSection(section);
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    // Built on readSection(), so the file is read once and each key appears once, in its first
    // spelling.
    for (const auto& entry : readSection(section))
        names.append(entry.first);
    return names;
}

QStringList IniFile::sections() const {
    const IniDocument doc = current();
    return doc.sections();
}

QList<std::pair<QString, QString>> IniFile::readSection(const QString& section) const {
    const IniDocument doc = current();
    return doc.entries(section);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    checkSection(section);
    checkKey(section, key);
    // A line break in the value would start a new line of the file and turn the rest of the value
    // into a line of its own.
    if (ini_text::hasLineBreak(value))
        throw IniError(QStringLiteral("Значение ключа %1 в разделе [%2] файла настроек не может "
                                      "содержать перевод строки.")
                           .arg(key, section));
    // Refuse text the code page cannot hold now, not only when the batch is written.
    ini_text::encode(section, m_path);
    ini_text::encode(key, m_path);
    ini_text::encode(value, m_path);
    // Every check runs before apply(), so a refused write never enters the pending batch and
    // cannot fail later in endBatch().
    apply({Change::Kind::Write, section, key, value});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::eraseKey(const QString& section, const QString& key) {
    apply({Change::Kind::EraseKey, section, key, {}});
}

void IniFile::eraseSection(const QString& section) {
    apply({Change::Kind::EraseSection, section, {}, {}});
}

void IniFile::apply(Change change) {
    // Inside a batch nothing touches the disk; current() replays m_pending so reads still see the
    // write.
    if (m_inBatch) {
        m_pending.append(std::move(change));
        return;
    }
    // Read the file again right before writing it, so that what others wrote meanwhile stays.
    IniDocument doc = IniDocument::load(m_path);
    applyChange(doc, change);
    doc.save();
}

void IniFile::beginBatch() {
    if (m_inBatch)
        throw std::logic_error("IniFile: batches do not nest");
    m_inBatch = true;
}

void IniFile::endBatch() {
    if (!m_inBatch)
        throw std::logic_error("IniFile: endBatch without beginBatch");
    // The queue is taken and the flag cleared before loading and saving, so a throw from either
    // still ends the batch and drops its changes, and later reads go to disk alone.
    const QList<Change> changes = std::exchange(m_pending, {});
    m_inBatch = false;
    IniDocument doc = IniDocument::load(m_path);
    for (const Change& change : changes)
        applyChange(doc, change);
    doc.save();
}

void IniFile::cancelBatch() {
    m_pending.clear();
    // Clears the queue and the flag together, so reads return to the file as it is on disk.
    m_inBatch = false;
}

IniFile::Batch::Batch(IniFile& ini) : m_ini(ini) {
    m_ini.beginBatch();
}

IniFile::Batch::~Batch() {
    // Only a batch that never reached commit() is dropped; leaving the scope by an exception lands
    // here.
    if (m_open)
        m_ini.cancelBatch();
}

void IniFile::Batch::commit() {
    // Cleared first: endBatch() ends the batch even when it throws, so the destructor must leave
    // it alone.
    m_open = false;
    m_ini.endBatch();
}
