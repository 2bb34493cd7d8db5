// The settings file at lengths no user writes by hand: its reading and writing take time in
// proportion to its length, and the indexed document changes files exactly as a plain list of
// lines does.
#include "core/form_state.h"
#include "core/ini_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A main window section with many keys the window does not know (say, left by a tool or a
// hand edit): the window still opens with its state and closes in moments, and the file then
// holds exactly the window's keys and everything else as it was.
TEST(IniFileLength, FiftyThousandKeysAreReadAndSavedWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sroko.ini"));
    constexpr int kKeys = 50000;
    QByteArray text = "[DB]\nLastUpdate=01.01.2025\n\n[MAIN_WINDOW]\nVersion=1\nWindowState=0\n"
                      "Width=1008\nHeight=824\nLeft=100\nTop=80\n";
    for (int i = 0; i < kKeys; ++i)
        text += "Prop.Stale" + QByteArray::number(i) + '=' + QByteArray::number(i) + '\n';
    const QByteArray after = "\n[BUH_ACCOUNT]\nVersion=1\nWidth=700\nHeight=500\n";
    writeAll(path, text + after);

    IniFile ini(path);
    FormStateStorage storage(ini, QStringLiteral("MAIN_WINDOW\\"));
    QElapsedTimer timer;
    timer.start();
    const FormState loaded = storage.load();
    const qint64 loadMs = timer.restart();
    ASSERT_EQ(loaded.properties.size(), kKeys);
    EXPECT_EQ(loaded.properties.value(QStringLiteral("Stale49999")), 49999);
    EXPECT_EQ(loaded.size, QSize(1008, 824));

    storage.save(loaded); // every key written again, in place
    const qint64 rewriteMs = timer.restart();
    EXPECT_EQ(readAll(path), text + after);

    FormState closing;
    closing.windowState = FormState::kNormal;
    closing.size = QSize(900, 700);
    closing.position = QPoint(20, 30);
    storage.save(closing); // the stale keys go
    const qint64 dropMs = timer.restart();
    EXPECT_EQ(readAll(path), "[DB]\nLastUpdate=01.01.2025\n\n[MAIN_WINDOW]\nVersion=1\n"
                             "WindowState=0\nWidth=900\nHeight=700\nLeft=20\nTop=30\n" +
                                 after);

    // Many new keys in one batch, and a second block of the section read as one.
    {
        IniFile::Batch batch(ini);
        for (int i = 0; i < kKeys; ++i)
            ini.writeInteger(QStringLiteral("main_window"), QStringLiteral("New%1").arg(i), i);
        batch.commit();
    }
    const qint64 addMs = timer.restart();
    const QStringList keys = ini.keys(QStringLiteral("MAIN_WINDOW"));
    ASSERT_EQ(keys.size(), 6 + kKeys);
    EXPECT_EQ(keys.at(6), QStringLiteral("New0"));
    EXPECT_EQ(keys.last(), QStringLiteral("New49999"));
    EXPECT_EQ(ini.sections(), (QStringList{"DB", "MAIN_WINDOW", "BUH_ACCOUNT"}));
    std::printf("50000 keys: load %lld ms, rewrite %lld ms, drop %lld ms, add %lld ms\n",
                static_cast<long long>(loadMs), static_cast<long long>(rewriteMs),
                static_cast<long long>(dropMs), static_cast<long long>(addMs));
}

// The file as a plain list of lines, changed by walking it from the top: the way the settings
// file was handled before it got an index. Slow on long files, plainly right on short ones.
class PlainIni {
public:
    explicit PlainIni(const QByteArray& bytes) {
        qsizetype start = 0;
        while (start < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', start);
            end = end < 0 ? bytes.size() : end + 1;
            m_lines.append(bytes.mid(start, end - start));
            start = end;
        }
        m_eol = bytes.contains("\r\n") ? "\r\n" : "\n";
    }

    QByteArray bytes() const {
        QByteArray out;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            out += m_lines.at(i);
            if (i + 1 < m_lines.size() && !m_lines.at(i).endsWith('\n'))
                out += m_eol;
        }
        return out;
    }

    void write(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
        bool inside = false;
        for (QByteArray& line : m_lines) {
            if (isHeader(line))
                inside = same(name(line), section);
            else if (inside && isEntry(line) && same(name(line), key)) {
                const QByteArray ending = line.endsWith("\r\n") ? QByteArray("\r\n")
                                          : line.endsWith('\n') ? QByteArray("\n")
                                                                : QByteArray();
                line = name(line) + '=' + value + ending;
                return;
            }
        }
        qsizetype header = -1;
        for (qsizetype i = 0; i < m_lines.size() && header < 0; ++i) {
            if (isHeader(m_lines.at(i)) && same(name(m_lines.at(i)), section))
                header = i;
        }
        if (header >= 0) {
            qsizetype at = header + 1;
            for (qsizetype i = header + 1; i < m_lines.size() && !isHeader(m_lines.at(i)); ++i) {
                if (isEntry(m_lines.at(i)))
                    at = i + 1;
            }
            if (!m_lines.at(at - 1).endsWith('\n'))
                m_lines[at - 1] += m_eol;
            m_lines.insert(at, key + '=' + value + m_eol);
            return;
        }
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) {
            if (!m_lines.last().endsWith('\n'))
                m_lines.last() += m_eol;
            m_lines.append(m_eol);
        }
        m_lines.append('[' + section + ']' + m_eol);
        m_lines.append(key + '=' + value + m_eol);
    }

    void eraseKey(const QByteArray& section, const QByteArray& key) {
        bool inside = false;
        QList<QByteArray> kept;
        for (const QByteArray& line : std::as_const(m_lines)) {
            if (isHeader(line))
                inside = same(name(line), section);
            if (!(inside && isEntry(line) && same(name(line), key)))
                kept.append(line);
        }
        m_lines = kept;
    }

    void eraseSection(const QByteArray& section) {
        bool inside = false;
        QList<QByteArray> kept;
        for (const QByteArray& line : std::as_const(m_lines)) {
            if (isHeader(line))
                inside = same(name(line), section);
            if (!inside)
                kept.append(line);
        }
        m_lines = kept;
    }

private:
    // The random files below use plain ASCII names without blanks, so a few rules do.
    static bool isHeader(const QByteArray& line) {
        return line.startsWith('[') && line.contains(']');
    }
    static bool isEntry(const QByteArray& line) {
        return !isHeader(line) && !line.startsWith(';') && line.indexOf('=') > 0;
    }
    static QByteArray name(const QByteArray& line) {
        if (isHeader(line))
            return line.mid(1, line.indexOf(']') - 1);
        return line.left(line.indexOf('='));
    }
    static bool same(const QByteArray& a, const QByteArray& b) {
        return a.toLower() == b.toLower();
    }

    QList<QByteArray> m_lines;
    QByteArray m_eol;
};

// Random files (repeated sections, repeated keys, comments, keys before any section, CRLF,
// no final line break) and random batches of writes and erasures: the file comes out byte for
// byte as the plain list of lines makes it, and every key reads back as that list holds it.
TEST(IniFileLength, IndexedChangesMatchThePlainListOfLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sroko.ini"));
    QRandomGenerator random(19);
    const QList<QByteArray> sections = {"A", "b", "MAIN_WINDOW", "Dup"};
    const QList<QByteArray> keys = {"x", "Y", "Width", "k1", "K2"};
    const auto pick = [&](const QList<QByteArray>& list) {
        QByteArray name = list.at(random.bounded(list.size()));
        return random.bounded(4) == 0 ? name.toUpper() : name;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const QByteArray eol = random.bounded(3) == 0 ? "\r\n" : "\n";
        QByteArray text;
        if (random.bounded(3) == 0)
            text += "loose=1" + eol;
        const int lines = random.bounded(12);
        for (int i = 0; i < lines; ++i) {
            switch (random.bounded(5)) {
            case 0:
                text += '[' + pick(sections) + ']' + eol;
                break;
            case 1:
                text += "; note" + eol;
                break;
            case 2:
                text += eol;
                break;
            default:
                text += pick(keys) + '=' + QByteArray::number(i) + eol;
            }
        }
        if (!text.isEmpty() && random.bounded(3) == 0)
            text.chop(eol.size());
        writeAll(path, text);

        PlainIni plain(text);
        IniFile ini(path);
        IniFile::Batch batch(ini);
        const int changes = 1 + random.bounded(10);
        for (int i = 0; i < changes; ++i) {
            const QByteArray section = pick(sections);
            const QByteArray key = pick(keys);
            switch (random.bounded(4)) {
            case 0:
                plain.eraseKey(section, key);
                ini.eraseKey(QString::fromLatin1(section), QString::fromLatin1(key));
                break;
            case 1:
                plain.eraseSection(section);
                ini.eraseSection(QString::fromLatin1(section));
                break;
            default: {
                const QByteArray value = "v" + QByteArray::number(i);
                plain.write(section, key, value);
                ini.writeString(QString::fromLatin1(section), QString::fromLatin1(key),
                                QString::fromLatin1(value));
            }
            }
        }
        batch.commit();
        const QByteArray expected = plain.bytes();
        if (expected == text && !QFile::exists(path))
            continue;
        ASSERT_EQ(readAll(path), expected) << "from:\n" << text.constData();
    }
}

} // namespace
