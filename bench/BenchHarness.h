// What every benchmark shares: the engines it runs on (sqlite, sqlite-nosync and, when
// ZORVAN_TEST_PGHOST/_PGPORT/_PGUSER/_PGPASSWORD are set, pg), the command line, a child process for
// each (engine, N) so that its peak resident size belongs to that run alone, and a scratch database
// that is dropped again however the run ends.
#pragma once

#include "services/Db.h"
#include "services/Error.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace zvbench {

inline void say(const QString& text) {
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// A run that cannot go on: the database refused something, or the books came out wrong.
[[noreturn]] inline void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

inline long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

inline bool havePg() {
    return !qEnvironmentVariable("ZORVAN_TEST_PGHOST").isEmpty() &&
           !qEnvironmentVariable("ZORVAN_TEST_PGUSER").isEmpty();
}

inline zv::PgParams pgParams(const QString& database) {
    zv::PgParams p;
    p.host = qEnvironmentVariable("ZORVAN_TEST_PGHOST");
    p.port = qEnvironmentVariable("ZORVAN_TEST_PGPORT", QStringLiteral("5432")).toInt();
    p.user = qEnvironmentVariable("ZORVAN_TEST_PGUSER");
    p.password = qEnvironmentVariable("ZORVAN_TEST_PGPASSWORD");
    p.database = database;
    return p;
}

// The database of one run: a file in a temporary folder, or a server database of its own (byte-order
// collation, as the program creates them) that is dropped when the run ends.
class ScratchDb {
public:
    explicit ScratchDb(const QString& engine) {
        if (engine.startsWith(QLatin1String("sqlite"))) {
            db_ = zv::Db::openSqlite(tmp_.filePath(QStringLiteral("bench.db")), true);
            // Without waiting for the disk, what remains is the work of the code itself.
            if (engine == QLatin1String("sqlite-nosync")) db_->exec(QStringLiteral("PRAGMA synchronous=OFF"));
            return;
        }
        pgName_ = QStringLiteral("zvbench_%1_%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QRandomGenerator::global()->bounded(1000000));
        zv::Db::openPostgres(pgParams(QStringLiteral("postgres")))
            ->exec(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' "
                                  "TEMPLATE template0")
                       .arg(pgName_));
        db_ = zv::Db::openPostgres(pgParams(pgName_));
    }
    ~ScratchDb() {
        if (pgName_.isEmpty()) return;
        db_.reset();
        try {
            zv::Db::openPostgres(pgParams(QStringLiteral("postgres")))
                ->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(pgName_));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(pgName_),
                         qPrintable(zv::errorText(e)));
        }
    }
    ScratchDb(const ScratchDb&) = delete;
    ScratchDb& operator=(const ScratchDb&) = delete;

    zv::Db& db() { return *db_; }

private:
    QTemporaryDir tmp_;
    std::unique_ptr<zv::Db> db_;
    QString pgName_;
};

// The floor's tools: statements written by hand on the connection, prepared once and run with bound
// values, and transaction control sent as it is (not every driver can prepare it), so that a floor
// does no more than the rows need.
class RawStatements {
protected:
    explicit RawStatements(zv::Db& db)
        : db_(db),
          begin_(db.type() == zv::DbType::PostgreSQL ? QStringLiteral("BEGIN")
                                                     : QStringLiteral("BEGIN IMMEDIATE")) {}

    std::unique_ptr<QSqlQuery> prepare(const QString& sql) {
        auto q = std::make_unique<QSqlQuery>(db_.handle());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) fail(q->lastError().text());
        return q;
    }
    QSqlQuery& run(QSqlQuery& q, const QVariantList& binds) {
        for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
        if (!q.exec()) fail(q.lastError().text());
        return q;
    }
    void plain(const QString& sql) {
        QSqlQuery q(db_.handle());
        if (!q.exec(sql)) fail(q.lastError().text());
    }
    void begin() { plain(begin_); }
    [[noreturn]] void refuse(const QString& what) {
        plain(QStringLiteral("ROLLBACK"));
        fail(QStringLiteral("floor refused: ") + what);
    }

    zv::Db& db_;

private:
    QString begin_;
};

// Runs one measurement in this process (the child's side): prints what went wrong and returns 1.
inline int guarded(const char* bench, const std::function<void()>& run) {
    try {
        run();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", bench, zv::errorText(e).toUtf8().constData());
        return 1;
    }
}

struct Plan {
    QList<int> sizes;
    QStringList engines;
};

// Reads [--large] [--sizes N,N,...] [--sqlite-only | --pg-only]; --large (when largeSize is given)
// adds that size to the defaults. Returns the exit status instead where the command line is wrong.
inline std::variant<Plan, int> planFrom(const char* bench, const QStringList& args, QList<int> sizes,
                                        std::optional<int> largeSize = std::nullopt) {
    Plan plan{std::move(sizes), {QStringLiteral("sqlite"), QStringLiteral("sqlite-nosync")}};
    if (havePg()) plan.engines << QStringLiteral("pg");
    for (int i = 1; i < args.size(); ++i) {
        if (largeSize && args.at(i) == QLatin1String("--large")) {
            plan.sizes << *largeSize;
        } else if (args.at(i) == QLatin1String("--sizes") && i + 1 < args.size()) {
            plan.sizes.clear();
            for (const QString& s : args.at(++i).split(u','))
                if (s.toInt() > 0) plan.sizes << s.toInt();
        } else if (args.at(i) == QLatin1String("--sqlite-only")) {
            plan.engines = {QStringLiteral("sqlite"), QStringLiteral("sqlite-nosync")};
        } else if (args.at(i) == QLatin1String("--pg-only")) {
            if (!havePg()) {
                std::fprintf(
                    stderr, "%s: --pg-only needs ZORVAN_TEST_PGHOST, _PGPORT, _PGUSER, _PGPASSWORD\n", bench);
                return 2;
            }
            plan.engines = {QStringLiteral("pg")};
        } else {
            std::fprintf(stderr, "usage: %s%s [--sizes N,N,...] [--sqlite-only | --pg-only]\n", bench,
                         largeSize ? " [--large]" : "");
            return 2;
        }
    }
    if (!havePg()) say(QStringLiteral("(PostgreSQL skipped: ZORVAN_TEST_PGHOST etc. not set)"));
    return plan;
}

// Runs every (engine, N) of the plan as `<this program> --run ENGINE N [extra...]` and hands the fields
// of the child's line "RESULT engine n ..." to row, which returns the line to print. Returns 1 if any
// run failed.
inline int runAll(const Plan& plan, const std::function<QString(const QStringList& fields)>& row,
                  const QStringList& extra = {}) {
    int status = 0;
    for (const QString& engine : plan.engines)
        for (int n : plan.sizes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        QStringList{QStringLiteral("--run"), engine, QString::number(n)} + extra);
            child.waitForFinished(-1);
            const QString output = QString::fromUtf8(child.readAllStandardOutput());
            const qsizetype at = output.indexOf(QStringLiteral("RESULT "));
            if (child.exitCode() != 0 || at < 0) {
                say(QStringLiteral("%1 %2 failed").arg(engine, -13).arg(n, 7));
                status = 1;
                continue;
            }
            say(row(output.mid(at).section(u'\n', 0, 0).split(u' ')));
        }
    return status;
}

}  // namespace zvbench
