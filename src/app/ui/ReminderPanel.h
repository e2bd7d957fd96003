#pragma once

#include "app/Session.h"

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QTimer;

namespace zv {

// The reminder panel that rises in the bottom-right corner of the area it floats over when bills wait
// for audit or settlement. Clicking a count asks for the list of those bills.
class ReminderPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 257;
    static constexpr int kFullHeight = 244;

    // parent: the area the panel floats over; it follows that area's size.
    explicit ReminderPanel(QWidget* parent);

    // Hides the panel and, unless reminders are switched off or nothing is pending, shows the counts
    // and lets the panel rise to its full height.
    void start(const Session::ReminderCounts& counts, bool sysTipOff, int statusBarHeight);
    // Shows new counts in the panel while it is up (a bill saved or audited meanwhile); a hidden panel
    // stays hidden.
    void updateCounts(const Session::ReminderCounts& counts);
    // The count shown next to a caption, -1 when no row has that caption.
    int shownCount(const QString& caption) const;

    QTimer* Timer1;

signals:
    void openModule(const QString& module);  // the list (menu item name) of the clicked count
    void neverRemindRequested();             // "不再提醒"; the panel has hidden itself already
    void refreshRequested();                 // "刷新"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QString caption;
        QString kind;
        bool settlement = false;
        QString module;
        QLabel* count;
    };

    void grow();
    void place();
    void stop();

    QList<Row> rows_;
    int statusBarHeight_ = 0;
};

}  // namespace zv
