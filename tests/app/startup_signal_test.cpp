// The program itself, started from a program folder made as ./run.sh makes it, ends promptly on
// SIGTERM or SIGINT while a box of its start-up waits for the user (a logout or a system
// shutdown must not hang on it).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/types.h>

namespace {

QString buildFolder() {
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
}

// Runs a tool to its end; its output on failure.
bool runTool(const QString& program, const QStringList& args, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The process's state letter and its CPU time so far in clock ticks, from /proc.
bool processStat(qint64 pid, char* state, qint64* ticks) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return false;
    *state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
    *ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return true;
}

// True once the process sits still, asleep and using no CPU for a second and a half: at start-up
// that is a box waiting for the user.
bool waitUntilIdle(const QProcess& process, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    qint64 lastTicks = -1;
    int stillFor = 0;
    while (timer.elapsed() < timeoutMs && process.state() == QProcess::Running) {
        char state = '?';
        qint64 ticks = 0;
        if (!processStat(process.processId(), &state, &ticks))
            return false;
        stillFor = state == 'S' && ticks == lastTicks ? stillFor + 1 : 0;
        lastTicks = ticks;
        if (stillFor >= 15)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// True when the process holds the file open.
bool holdsOpen(qint64 pid, const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    }
    return false;
}

class StartupSignalTest : public ::testing::Test {
protected:
    // The folder ./run.sh makes: the program with the engine's root beside it, its templates
    // and help, and Base/Sroko.fdb made by the creator with demo data and this year's schedule.
    // No settings file: the program writes what it needs itself.
    void SetUp() override {
        // A Latin name: what is tested here does not depend on the locale, and under LC_ALL=C
        // the creator's handling of Cyrillic paths is a matter of its own.
        m_folder = m_dir.filePath(QStringLiteral("program folder"));
        ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("/Base")));
        QString out;
        QStringList copied;
        for (const char* name : {"sroko", "firebird", "Makets", "Help"}) {
            const QString path = buildFolder() + u'/' + QString::fromLatin1(name);
            if (QFileInfo::exists(path))
                copied << path;
        }
        ASSERT_TRUE(runTool(QStringLiteral("cp"),
                            QStringList{QStringLiteral("-a")} << copied << m_folder, &out))
            << out.toStdString();
        ASSERT_TRUE(runTool(buildFolder() + QStringLiteral("/sroko-createdb"),
                            {database(), QStringLiteral("--demo")}, &out))
            << out.toStdString();
        ASSERT_TRUE(runTool(buildFolder() + QStringLiteral("/sroko-cli"),
                            {QStringLiteral("generate"), QStringLiteral("--db"), database()}, &out))
            << out.toStdString();
    }

    QString database() const { return m_folder + QStringLiteral("/Base/Sroko.fdb"); }

    // Starts the program, waits until its start-up sits in a box, sends the signal and expects
    // the program gone within a few seconds, ended by itself rather than by the signal.
    void expectPromptEndOnSignal(int signal, const std::function<bool(qint64 pid)>& reachedBox) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The single-instance lock lives in the temporary folder: one of the test's own.
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        program.setProcessEnvironment(env);
        program.setStandardOutputFile(m_dir.filePath(QStringLiteral("program.out")));
        program.setStandardErrorFile(m_dir.filePath(QStringLiteral("program.err")));
        program.setWorkingDirectory(m_folder);
        program.start(m_folder + QStringLiteral("/sroko"), {});
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();

        const bool idle = waitUntilIdle(program, 60000);
        const bool inBox = idle && reachedBox(pid);
        if (!inBox) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            program.waitForFinished(10000);
            FAIL() << "the start-up did not stop at its box; exit code " << program.exitCode()
                   << ", stderr: " << errors().toStdString();
        }

        QElapsedTimer timer;
        timer.start();
        ::kill(static_cast<pid_t>(pid), signal);
        const bool ended = program.waitForFinished(5000);
        const qint64 tookMs = timer.elapsed();
        if (!ended) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            program.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "still running 5 s after the signal";
        std::printf("ended %lld ms after signal %d\n", static_cast<long long>(tookMs), signal);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
            << "killed by the signal instead of ending by itself";
        EXPECT_EQ(program.exitCode(), 1) << "a start-up that did not finish";
    }

    QString errors() const {
        QFile file(m_dir.filePath(QStringLiteral("program.err")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

// A folder where the settings file should be: the start-up connects, then says "Ошибка чтения
// или восстановления параметров." and waits.
TEST_F(StartupSignalTest, SigtermAndSigintEndTheProgramAtTheSettingsErrorBox) {
    ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("/Sroko.ini")));
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        expectPromptEndOnSignal(signal, [&](qint64 pid) { return holdsOpen(pid, database()); });
    }
    // The settings folder is left as it was, and the database opens again at once.
    EXPECT_TRUE(QFileInfo(m_folder + QStringLiteral("/Sroko.ini")).isDir());
    QString out;
    EXPECT_TRUE(runTool(buildFolder() + QStringLiteral("/sroko-cli"),
                        {QStringLiteral("due"), QStringLiteral("--db"), database()}, &out))
        << out.toStdString();
}

// A database file that is not one: the connection fails and its boxes wait.
TEST_F(StartupSignalTest, SigtermEndsTheProgramAtTheConnectionErrorBox) {
    QFile file(database());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    expectPromptEndOnSignal(SIGTERM, [&](qint64 pid) { return !holdsOpen(pid, database()); });
}

} // namespace
