// Shared by the zorvanctl tests: runs zorvanctl against an account set that it made itself, single-user
// in a home of its own or on the test server, with the bill tests' master data, and drops the server set
// again.
#pragma once

#include "BillFixtures.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zvbills {

class CtlFixture {
protected:
    struct Run {
        int code;
        QString out;
        QString err;
    };

    QTemporaryDir tmp;
    QStringList base;  // --home, and --server/--user/--set for the server account set
    std::unique_ptr<zv::Db> db;
    QString serverSet;  // the server account set to drop after the test

    // Runs zorvanctl with the set's options first; input, when given, is its standard input.
    Run ctl(const QStringList& args, const QByteArray& input = {}) const {
        QProcess p;
        p.start(qEnvironmentVariable("ZORVANCTL"), base + args);
        if (!input.isEmpty()) p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString home() const { return base.value(1); }

    // A fresh account set made by zorvanctl with the bill tests' master data; db is connected to it. The
    // server set's name starts with prefix. Fails the test when zorvanctl cannot make it.
    void prepareSet(bool server, const QString& homeName, const QString& prefix) {
        const QString home =
            tmp.filePath((server ? QStringLiteral("pg-") : QStringLiteral("local-")) + homeName);
        base = QStringList{QStringLiteral("--home"), home};
        if (server) {
            const zv::PgParams admin = zvtest::pgAdminParams();
            const QString name = prefix + QString::number(QRandomGenerator::global()->bounded(1000000));
            qputenv("PGPASSWORD", admin.password.toUtf8());
            base << QStringLiteral("--server") << QStringLiteral("%1:%2").arg(admin.host).arg(admin.port)
                 << QStringLiteral("--user") << admin.user << QStringLiteral("--set") << name;
            serverSet = name;
            const Run r = ctl({QStringLiteral("create-set"), name});
            if (r.code != 0) QFAIL(qPrintable(r.err));
            zv::PgParams p = admin;
            p.database = name;
            db = zv::Db::openPostgres(p);
        } else {
            QCOMPARE(ctl({QStringLiteral("init")}).code, 0);
            db = zv::Db::openSqlite(home + QStringLiteral("/data/默认账套.db"));
        }
        addMasterData(*db);
    }

    // Closes the connection and drops the server set, if one was made.
    void dropSet() {
        db.reset();
        if (!serverSet.isEmpty())
            zv::Db::openPostgres(zvtest::pgAdminParams())
                ->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(serverSet));
        serverSet.clear();
    }
};

}  // namespace zvbills
