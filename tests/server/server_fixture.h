#pragma once

#include "core/clock.h"
#include "core/ini_file.h"
#include "core/server_settings.h"
#include "data/tdm.h"
#include "fb/attachment.h"
#include "fb/transaction.h"
#include "store/database_creator.h"
#include "support/cli_runner.h"
#include "support/firebird_server.h"
#include "support/qstring_print.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A bureau's server with one shared database made with the demo data and this year's schedule
// of 10 March 2025, and two accountants, ANNA and BORIS. One server serves the whole suite.
class SharedDatabaseFixture : public ::testing::Test {
protected:
    static constexpr const char* kDatabase = "bureau.fdb";
    static constexpr const char* kToday = "2025-03-10";

    static void SetUpTestSuite() {
        s_server = new FirebirdServer;
        if (!s_server->start())
            return;
        database_creator::createDatabase(s_server->databaseName(QString::fromLatin1(kDatabase)),
                                         true, {}, FirebirdServer::adminLogin());
        s_server->addUser(QStringLiteral("ANNA"), QStringLiteral("anna-pass"));
        s_server->addUser(QStringLiteral("BORIS"), QStringLiteral("boris-pass"));
        // What the administrator does for each accountant.
        adminExecute(databaseName(), {QStringLiteral("GRANT SROKO_ACCOUNTANT TO ANNA"),
                                      QStringLiteral("GRANT SROKO_ACCOUNTANT TO BORIS")});
        const CliRun generated =
            runCli({"generate", "--db", databaseName(), "--today", QString::fromLatin1(kToday)},
                   seatEnvironment("SYSDBA", FirebirdServer::kAdminPassword));
        s_generated = generated.exitCode == 0;
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_server && s_server->isRunning()) << s_server->error().toStdString();
        ASSERT_TRUE(s_generated);
        m_clock.set(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    }

    static QString databaseName() { return s_server->databaseName(QString::fromLatin1(kDatabase)); }
    // Statements run and committed one by one as the server's administrator.
    static void adminExecute(const QString& database, const QStringList& statements) {
        fb::Attachment admin;
        admin.attach(database, FirebirdServer::adminLogin() << QStringLiteral("lc_ctype=WIN1251"));
        for (const QString& sql : statements) {
            fb::Transaction transaction(admin);
            admin.executeImmediate(transaction, sql);
            transaction.commit();
        }
    }
    static ServerSettings serverSettings() {
        ServerSettings settings;
        settings.host = QString::fromLatin1(FirebirdServer::kHost);
        settings.port = s_server->port();
        settings.database = s_server->serverPath(QString::fromLatin1(kDatabase));
        return settings;
    }
    // What the second seat, sroko-cli in a process of its own, logs in with.
    static QProcessEnvironment seatEnvironment(const char* user, const char* password) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("ISC_USER"), QString::fromLatin1(user));
        env.insert(QStringLiteral("ISC_PASSWORD"), QString::fromLatin1(password));
        return env;
    }
    static CliRun boris(const QStringList& args) {
        return runCli(args, seatEnvironment("BORIS", "boris-pass"));
    }

    // A data module of the program, logged in as the user.
    std::unique_ptr<TDM> seat(const QString& user, const QString& password) {
        auto dm = std::make_unique<TDM>(DataModuleContext{m_folder.path(), &m_clock});
        dm->setServerLogin(serverSettings(), user, password);
        return dm;
    }

    // Lets the event loop run until the condition holds, at most a few seconds.
    static bool waitUntil(const std::function<bool()>& condition, int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return condition();
    }

    static inline FirebirdServer* s_server = nullptr;
    static inline bool s_generated = false;
    QTemporaryDir m_folder;
    FixedClock m_clock;
};
