/*
 * Runs SQL through one cached, prepared, forward-only QSqlQuery per distinct SQL text, with
 * positional binds. affected, scalar and exists each go through run and call finish before
 * returning, so the cached statement is free for its next use. Every database failure becomes a
 * DbError carrying the most specific message the driver gave.
 */
#include "bills/Statements.h"

#include <QSqlError>

namespace zv::bills {

namespace {

// Takes the first non-empty text after trimming: the database's own text, then the driver's, then
// the combined text.
QString errorText(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    return text;
}

}  // namespace

QSqlQuery& Statements::run(const QString& sql, const QVariantList& binds) {
    // operator[] adds a null slot the first time an SQL text is seen. A failed prepare throws
    // before the slot is filled, so the next call with that text tries to prepare again.
    std::shared_ptr<QSqlQuery>& slot = cache_[sql];
    if (!slot) {
        auto q = std::make_shared<QSqlQuery>(db_.handle());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) throw DbError(errorText(q->lastError()));
        slot = std::move(q);
    }
    QSqlQuery& q = *slot;
    // Releases the previous result set in case the last reader never called finish. Without this
    // the shared statement could not execute again.
    q.finish();
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
    if (!q.exec()) {
        const QString message = errorText(q.lastError());
        // The error text is copied before finish, so the cached query is left idle for the next
        // call.
        q.finish();
        throw DbError(message);
    }
    return q;
}

int Statements::affected(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = run(sql, binds);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant Statements::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = run(sql, binds);
    QVariant v;
    if (q.next()) v = q.value(0);
    q.finish();
    return v;
}

bool Statements::exists(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = run(sql, binds);
    const bool found = q.next();
    q.finish();
    return found;
}

}  // namespace zv::bills
