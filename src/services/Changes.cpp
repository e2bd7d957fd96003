#include "services/Changes.h"

namespace zv {

ChangeHub& ChangeHub::instance() {
    static ChangeHub* hub = new ChangeHub;  // lives as long as the process; listeners may outlive statics
    return *hub;
}

void ChangeHub::deliver(const Db* db, const QList<Change>& changes) {
    QList<Change> once;
    for (const Change& c : changes)
        if (!once.contains(c)) once << c;
    if (!once.isEmpty()) emit committed(db, once);
}

bool touches(const QList<Change>& changes, const QStringList& tables) {
    for (const Change& c : changes)
        if (tables.contains(c.table, Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace zv
