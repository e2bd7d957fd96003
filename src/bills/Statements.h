#pragma once

#include "services/Db.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

namespace zv::bills {

// Prepared statements of one connection, each prepared once and run many times: a posting runs the
// same dozen statements for every bill, and preparing them again each time would double the round
// trips to a server. Must not outlive the Db it was made for.
class Statements {
public:
    explicit Statements(Db& db) : db_(db) {}
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    Db& db() { return db_; }

    // Runs a statement; the query is positioned before its first row. Call done() after reading.
    // Throws DbError with the database's message.
    QSqlQuery& run(const QString& sql, const QVariantList& binds = {});
    // Runs a statement and gives the number of rows it changed.
    int affected(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    bool exists(const QString& sql, const QVariantList& binds = {});

private:
    Db& db_;
    QHash<QString, std::shared_ptr<QSqlQuery>> cache_;
};

}  // namespace zv::bills
