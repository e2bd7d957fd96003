/*
 * Counts, per bill kind, the headers awaiting audit and the trade headers not fully settled, and
 * does the counting off the calling thread. reminderTables and countReminders both walk
 * schema::billKinds and take a kind only when its awaitingAudit or awaitingSettlement text is
 * non-empty. ReminderCounter owns a QThread and a Worker moved onto it. request queues
 * Worker::count, the Worker emits done, and the counter's lambda turns that into counted or
 * failed. The running_ and again_ flags merge requests made during a count into one follow-up
 * count.
 */
#include "app/Reminders.h"

#include "schema/BillKinds.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Error.h"

#include <QThread>

namespace zv {

const QStringList& reminderTables() {
    // Built on the first call from the static kind list and kept for the life of the process.
    static const QStringList tables = [] {
        QStringList t;
        for (const schema::BillKind& k : schema::billKinds())
            if (!k.awaitingAudit.isEmpty() || !k.awaitingSettlement.isEmpty()) t << k.headerTable;
        return t;
    }();
    return tables;
}

Session::ReminderCounts countReminders(Db& db) {
    Session::ReminderCounts r;
    for (const schema::BillKind& k : schema::billKinds()) {
        // Both hashes are keyed by kind code. A kind with no reminder has no entry, and
        // ReminderCounts::of reads a missing entry as 0.
        if (!k.awaitingAudit.isEmpty())
            r.notAudited[k.code] = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                                 .arg(k.headerTable, k.auditColumn),
                                             {sqlv::boolean(false)})
                                       .toInt();
        // Served by the partial index of the trade headers' unsettled bills.
        if (!k.awaitingSettlement.isEmpty())
            r.notSettled[k.code] = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                                 .arg(k.headerTable, schema::notSettledCondition()))
                                       .toInt();
    }
    return r;
}

// Lives on the counting thread with the connection it opened there.
class ReminderCounter::Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(const Db& source) : source_(source) {}

    void count() {
        try {
            // The connection is opened lazily inside count, which runs on the worker thread, so it
            // belongs to that thread. source_ is only a reference, so the source Db must outlive
            // the Worker.
            if (!db_) db_ = source_.openAnother();
            emit done(countReminders(*db_), QString());
        } catch (const Error& e) {
            db_.reset();  // opened again at the next count (a server that restarted)
            // A failure emits empty counts with the message. In done, an empty error text is what
            // marks success.
            emit done({}, e.message());
        }
    }
    void close() { db_.reset(); }

signals:
    void done(const zv::Session::ReminderCounts& counts, const QString& error);

private:
    const Db& source_;
    std::unique_ptr<Db> db_;
};

ReminderCounter::ReminderCounter(const Db& source, QObject* parent)
    : QObject(parent), thread_(new QThread(this)), worker_(new Worker(source)) {
    // Registration lets ReminderCounts travel through the queued done signal between threads.
    qRegisterMetaType<zv::Session::ReminderCounts>();
    thread_->setObjectName(QStringLiteral("reminders"));
    worker_->moveToThread(thread_);
    // The receiver is this, which lives on the constructing thread, so the lambda and its changes
    // to running_ and again_ run there, not on the worker thread.
    connect(worker_, &Worker::done, this,
            [this](const Session::ReminderCounts& counts, const QString& error) {
                running_ = false;
                if (error.isEmpty())
                    emit counted(counts);
                else
                    emit failed(error);
                // again_ is a flag, not a counter: three requests made during one count lead to
                // exactly one more count.
                if (again_) {
                    again_ = false;
                    request();
                }
            });
    thread_->start();
}

// Queued calls run in order, so the blocking close waits for any count already queued or running.
// The thread is then stopped, and the parentless Worker is deleted once its thread has ended.
ReminderCounter::~ReminderCounter() {
    // The connection is closed on the thread that opened it.
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->close(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
}

void ReminderCounter::request() {
    // While a count runs, a request only notes that another count is needed, so at most one count
    // call is ever queued on the worker.
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->count(); }, Qt::QueuedConnection);
}

}  // namespace zv

#include "Reminders.moc"
