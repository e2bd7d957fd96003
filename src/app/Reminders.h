#pragma once

#include "app/Session.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace zv {

class Db;

// The thirteen reminder counts of an account set: the bills of nine kinds not yet audited and the
// trade bills of four kinds not yet fully settled. Each count is served by an index (the audit flag's,
// and the partial index of the unsettled trade bills), so it does not grow with history.
Session::ReminderCounts countReminders(Db& db);

// The bill headers the counts read: a change to one of them changes the counts.
const QStringList& reminderTables();

// Counts the reminders on a thread and a connection of its own, so that neither the start of the
// program nor a save waits for them. The connection is opened, on that thread, at the first count, to
// the database of the connection given. Requests made while a count runs are answered together by one
// more count after it. Results and failures arrive on the thread that made the counter.
class ReminderCounter : public QObject {
    Q_OBJECT
public:
    explicit ReminderCounter(const Db& source, QObject* parent = nullptr);
    // Waits for a count under way and closes the counting connection.
    ~ReminderCounter() override;

    void request();
    bool busy() const { return running_; }

signals:
    void counted(const zv::Session::ReminderCounts& counts);
    void failed(const QString& message);

private:
    class Worker;

    QThread* thread_;
    Worker* worker_;
    bool running_ = false;
    bool again_ = false;
};

}  // namespace zv
