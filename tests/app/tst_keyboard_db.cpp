// Keyboard and screen reader across the forms: every form's inputs are named for a screen reader and
// its buttons named apart; Tab walks each dialog in the order the user sees, reaching every control and
// trapped nowhere; list pages and pickers are driven through their main path with keys alone.
#include "../bills/BillFixtures.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "app/AppPaths.h"
#include "app/Tdm.h"
#include "app/ui/TfrmLockSys.h"
#include "app/ui/TfrmLogin.h"
#include "app/ui/TfrmModPWD.h"
#include "app/ui/TfrmModWenTi.h"
#include "app/ui/TfrmNetConfig.h"
#include "bills/BillActions.h"
#include "bills/ui/TfrmTradeList.h"
#include "bills/ui/TfrmYsYfMoney.h"
#include "bills/ui/TfrmYsYfMoneyBill.h"
#include "masterdata/ui/TfrmEditBank.h"
#include "masterdata/ui/TfrmEditCustom.h"
#include "masterdata/ui/TfrmEditEmployee.h"
#include "masterdata/ui/TfrmEditInitMoney.h"
#include "masterdata/ui/TfrmEditSp.h"
#include "masterdata/ui/TfrmEditSpClass.h"
#include "masterdata/ui/TfrmGroup.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"
#include "masterdata/ui/TfrmSelectFee.h"
#include "masterdata/ui/TfrmSelectSp.h"
#include "masterdata/ui/TfrmYsMoney.h"
#include "masterdata/ui/TfrmZlBank.h"
#include "masterdata/ui/TfrmZlCustom.h"
#include "masterdata/ui/TfrmZlEmployee.h"
#include "masterdata/ui/TfrmZlSp.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/SysSettings.h"
#include "services/ui/DataGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zv;

using Factory = std::function<std::unique_ptr<QWidget>()>;
Q_DECLARE_METATYPE(Factory)

namespace {

// What a screen reader announces for the widget.
QString announced(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

// A control that takes input: boxes, lists, grids, trees.
bool isInput(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w)) {
        // The edit inside a combo box or a spin box is announced as that control.
        const QWidget* p = w->parentWidget();
        return !qobject_cast<const QComboBox*>(p) && !qobject_cast<const QAbstractSpinBox*>(p);
    }
    if (qobject_cast<const QHeaderView*>(w)) return false;  // part of its grid
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("none");
    return QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
}

// The widgets Tab can stop at in the form, as the user sees them.
QList<QWidget*> tabStops(QWidget* form) {
    QList<QWidget*> stops;
    for (QWidget* w : form->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(form) && w->isEnabled())
            stops << w;
    return stops;
}

// Presses Tab (or Shift+Tab) from the focus until it comes back; the widgets passed on the way. Stops
// after a generous number of presses (a trap).
QList<QWidget*> walkTabs(QWidget* form, bool backwards = false) {
    QList<QWidget*> seen;
    QWidget* start = QApplication::focusWidget();
    if (!start) return seen;
    seen << start;
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start || !form->isAncestorOf(now)) break;
        // Tab steps through the sections of a date edit before it leaves it.
        if (now != seen.last()) seen << now;
    }
    return seen;
}

QRect rectIn(QWidget* form, QWidget* w) {
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

}  // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<AppPaths> paths_;
    std::unique_ptr<settings::Settings> ini_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<bills::BillActions> actions_;
    ScriptedPrompter p_;
    std::unique_ptr<PrompterGuard> guard_;

    Db& db() { return dm_->ADOCon(); }

    PageContext context() {
        PageContext ctx;
        ctx.db = &db();
        ctx.settings.AutoSpCode = true;
        ctx.settings.PriceSet = QStringLiteral("0.00");
        ctx.settings.CountSet = QStringLiteral("0.00");
        ctx.settings.MoneySet = QStringLiteral("0.00");
        ctx.gridDbDir = dir_.filePath(QStringLiteral("GridDB/"));
        ctx.operName = QStringLiteral("张三");
        return ctx;
    }

    bills::BillContext billContext() {
        bills::BillContext c;
        c.db = &db();
        c.actions = actions_.get();
        c.op = *Operator::load(db(), QStringLiteral("admin"));
        c.settings.MoneySet = QStringLiteral("0.00");
        c.gridDbDir = dir_.filePath(QStringLiteral("GridDB/"));
        return c;
    }

    template <class T, class... Args>
    Factory make(Args... args) {
        return [args...]() -> std::unique_ptr<QWidget> { return std::make_unique<T>(args...); };
    }

    template <class T>
    Factory page() {
        return [this]() -> std::unique_ptr<QWidget> { return std::make_unique<T>(context()); };
    }

    template <class T>
    Factory dialog() {
        return [this]() -> std::unique_ptr<QWidget> {
            auto d = std::make_unique<T>(context());
            d->prepareAdd();
            return d;
        };
    }

    // Every form the tests walk: the dialogs (in add mode), the pickers, the list pages.
    void addForms(bool withPages) {
        QTest::addColumn<Factory>("factory");
        QTest::newRow("goods dialog") << dialog<TfrmEditSp>();
        QTest::newRow("partner dialog") << dialog<TfrmEditCustom>();
        QTest::newRow("employee dialog") << dialog<TfrmEditEmployee>();
        QTest::newRow("fund account dialog") << dialog<TfrmEditBank>();
        QTest::newRow("fee item dialog") << dialog<TfrmEditFeeClass>();
        QTest::newRow("opening balance dialog") << dialog<TfrmEditInitMoney>();
        QTest::newRow("advance dialog") << Factory([this]() -> std::unique_ptr<QWidget> {
            auto d = std::make_unique<TfrmYsYfMoneyBill>(billContext());
            d->prepareAdd();
            return d;
        });
        QTest::newRow("class dialog") << Factory(
            [this]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmEditSpClass>(db()); });
        QTest::newRow("attribute list")
            << Factory([this]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmGroup>(db()); });
        QTest::newRow("goods picker") << page<TfrmSelectSp>();
        QTest::newRow("partner picker") << page<TfrmSelectCustom>();
        QTest::newRow("employee picker") << page<TfrmSelectEmp>();
        QTest::newRow("fee picker") << page<TfrmSelectFee>();
        QTest::newRow("login") << Factory(
            [this]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmLogin>(*dm_); });
        QTest::newRow("password change")
            << Factory([this]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmModPWD>(*dm_); });
        QTest::newRow("password question")
            << Factory([this]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmModWenTi>(*dm_); });
        QTest::newRow("lock") << Factory(
            []() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmLockSys>(); });
        QTest::newRow("server settings") << Factory(
            [this]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmNetConfig>(*ini_); });
        if (!withPages) return;
        QTest::newRow("goods page") << page<TfrmZlSp>();
        QTest::newRow("partner page") << page<TfrmZlCustom>();
        QTest::newRow("employee page") << page<TfrmZlEmployee>();
        QTest::newRow("fund account page") << page<TfrmZlBank>();
        QTest::newRow("fee item page") << page<TfrmZlFeeClass>();
        QTest::newRow("opening receivables page") << page<TfrmYsMoney>();
        QTest::newRow("opening payables page") << page<TfrmYfMoney>();
        QTest::newRow("advance receipts page") << Factory(
            [this]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmYsYfMoney>(billContext()); });
        QTest::newRow("purchase bill list") << Factory(
            [this]() -> std::unique_ptr<QWidget> { return std::make_unique<TfrmCKJH>(billContext()); });
    }

    std::unique_ptr<QWidget> show(const Factory& factory) {
        std::unique_ptr<QWidget> form = factory();
        form->resize(form->size().expandedTo(QSize(1000, 600)));
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("the form did not become active");
        return form;
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QAccessible::setActive(true);
        guard_ = std::make_unique<PrompterGuard>(&p_);
        paths_ = std::make_unique<AppPaths>(dir_.filePath(QStringLiteral("home")));
        ini_ = std::make_unique<settings::Settings>(paths_->settingsFile(), paths_->home());
        dm_ = std::make_unique<Tdm>(*paths_, *ini_);
        std::unique_ptr<Db> fresh = zvtest::openFreshDb(dir_);
        zvbills::createSet(*fresh);
        dm_->setConnection(std::move(fresh));
        dm_->InitVar();
        actions_ = std::make_unique<bills::BillActions>(db(), zvbills::testNumbers(db()));
        db().exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('运费'), ('装卸费')"));
        db().exec(
            QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState, IMCode) VALUES "
                           "('E001', '张三', '在职', 'ZS'), ('E002', '李四', '在职', 'LS')"));
        permissions() = Permissions::load(db(), QStringLiteral("admin"));
    }

    void init() { p_.clear(); }

    // Every input is announced by a name, and no two buttons of a window share one.
    void everyControlIsNamed_data() { addForms(true); }
    void everyControlIsNamed() {
        QFETCH(Factory, factory);
        std::unique_ptr<QWidget> form = show(factory);
        QStringList unnamed;
        QHash<QString, QString> buttons;
        QStringList shared;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(form.get())) continue;
            if (isInput(w) && announced(w).isEmpty()) unnamed << describe(w);
            // The corner button of a grid belongs to the grid.
            if (auto* b = qobject_cast<QAbstractButton*>(w);
                b && !qobject_cast<QAbstractItemView*>(b->parentWidget())) {
                const QString name = announced(b);
                if (name.isEmpty()) {
                    unnamed << describe(b);
                } else if (buttons.contains(name)) {
                    shared << name + QStringLiteral(": ") + buttons.value(name) + QStringLiteral(", ") +
                                  describe(b);
                } else {
                    buttons.insert(name, describe(b));
                }
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("unnamed: ") + unnamed.join(u' ')));
        QVERIFY2(shared.isEmpty(), qPrintable(QStringLiteral("shared: ") + shared.join(u' ')));
    }

    // Tab from the first field passes every control once, top to bottom and left to right, and comes
    // back; Shift+Tab walks the same way back.
    void tabFollowsWhatTheUserSees_data() { addForms(false); }
    void tabFollowsWhatTheUserSees() {
        QFETCH(Factory, factory);
        std::unique_ptr<QWidget> form = show(factory);
        QWidget* f = form.get();
        QVERIFY(QApplication::focusWidget());
        const QList<QWidget*> forward = walkTabs(f);
        QSet<QWidget*> visited(forward.cbegin(), forward.cend());
        QStringList missed;
        for (QWidget* w : tabStops(f))
            if (!visited.contains(w)) missed << describe(w);
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not reached: ") + missed.join(u' ')));
        QStringList order;
        for (QWidget* w : forward) order << describe(w);
        QVERIFY2(visited.size() == forward.size(), qPrintable(QStringLiteral("twice: ") + order.join(u' ')));
        // In the order seen: each next control is lower, or on the same row further right, except once,
        // where the cycle goes from the last control back to the first.
        QStringList backSteps;
        for (int i = 0; i < forward.size(); ++i) {
            QWidget* from = forward[i];
            QWidget* to = forward[(i + 1) % forward.size()];
            const QRect a = rectIn(f, from);
            const QRect b = rectIn(f, to);
            const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
            const bool sameRow = overlap * 2 >= std::min(a.height(), b.height());
            if (!(sameRow ? b.left() > a.left() : b.top() > a.top()))
                backSteps << describe(from) + QStringLiteral(" → ") + describe(to);
        }
        QVERIFY2(backSteps.size() <= 1, qPrintable(backSteps.join(QStringLiteral(", ")) +
                                                   QStringLiteral(" in ") + order.join(u' ')));
        // Back the same way.
        QList<QWidget*> backward = walkTabs(f, true);
        QCOMPARE(backward.size(), forward.size());
        std::reverse(backward.begin() + 1, backward.end());
        QCOMPARE(backward, forward);
    }

    // Each list page with keys alone: it opens with the focus in its list, Tab goes round the page and
    // back, Down moves to the next record, Ctrl+M opens it and Esc closes the dialog again; Ctrl+A opens
    // the dialog for a new record.
    void listPagesByKeys_data() {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<bool>("records");  // whether the page has a record dialog
        QTest::newRow("goods") << page<TfrmZlSp>() << true;
        QTest::newRow("partners") << page<TfrmZlCustom>() << true;
        QTest::newRow("employees") << page<TfrmZlEmployee>() << true;
        QTest::newRow("fund accounts") << page<TfrmZlBank>() << true;
        QTest::newRow("fee items") << page<TfrmZlFeeClass>() << true;
        QTest::newRow("opening receivables") << page<TfrmYsMoney>() << true;
        QTest::newRow("advance payments") << Factory([this]() -> std::unique_ptr<QWidget> {
            return std::make_unique<TfrmRfMoney>(billContext());
        }) << true;
        QTest::newRow("purchase bills") << Factory([this]() -> std::unique_ptr<QWidget> {
            return std::make_unique<TfrmCKJH>(billContext());
        }) << false;
    }
    void listPagesByKeys() {
        QFETCH(Factory, factory);
        QFETCH(bool, records);
        std::unique_ptr<QWidget> form = show(factory);
        auto* grid = form->findChild<DataGrid*>(QStringLiteral("DBGrid"));
        if (!grid) grid = form->findChild<DataGrid*>(QStringLiteral("DBGridMain"));
        QVERIFY(grid);
        QTableView* view = grid->view();
        QCOMPARE(QApplication::focusWidget(), view);

        const QList<QWidget*> round = walkTabs(form.get());
        QCOMPARE(QApplication::focusWidget(), view);
        QStringList missed;
        for (QWidget* w : tabStops(form.get()))
            if (!round.contains(w)) missed << describe(w);
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not reached: ") + missed.join(u' ')));
        const QList<QWidget*> back = walkTabs(form.get(), true);
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(back.size(), round.size());
        if (!records) return;

        bool ran = false;
        QString title;
        const auto closeWithEsc = [&title](TfrmBaseBaseInfoInput& d) {
            title = d.windowTitle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        };
        if (grid->model()->rowCount() >= 2) {
            QTest::keyClick(view, Qt::Key_Down);
            QCOMPARE(grid->sourceRow(view->currentIndex().row()), 1);
            zvtest::whenModal<TfrmBaseBaseInfoInput>(closeWithEsc, &ran);
            QTest::keyClick(view, Qt::Key_M, Qt::ControlModifier);
            QVERIFY(ran);
            QCOMPARE(title, QStringLiteral("修改记录"));
        }
        // Ctrl+A on a page opened afresh (the offscreen platform gives no window the activation back
        // after a dialog).
        form.reset();
        form = show(factory);
        view = form->findChild<DataGrid*>(QStringLiteral("DBGrid"))->view();
        QCOMPARE(QApplication::focusWidget(), view);
        zvtest::whenModal<TfrmBaseBaseInfoInput>(closeWithEsc, &ran);
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(ran);
        QCOMPARE(title, QStringLiteral("新增记录"));
        QVERIFY(p_.texts().isEmpty());
    }

    // Each picker with keys alone, as the manual tells: the focus starts in the key box, a typed key and
    // Enter search, Down moves into the list, Enter chooses.
    void pickersByKeys_data() {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<QString>("key");     // typed into the key box; empty: the picker has none
        QTest::addColumn<QString>("chosen");  // what the caller reads
        QTest::newRow("goods") << page<TfrmSelectSp>() << "S002"
                               << "S002";
        QTest::newRow("partner") << page<TfrmSelectCustom>() << "K003"
                                 << "K003";
        QTest::newRow("employee") << page<TfrmSelectEmp>() << "LS"
                                  << "李四";
        QTest::newRow("fee item") << page<TfrmSelectFee>() << ""
                                  << "运费";
    }
    void pickersByKeys() {
        QFETCH(Factory, factory);
        QFETCH(QString, key);
        QFETCH(QString, chosen);
        std::unique_ptr<QWidget> form = show(factory);
        auto* picker = qobject_cast<TfrmSelectBase*>(form.get());
        QVERIFY(picker);
        QTableView* view = picker->gdGrid->view();
        if (!key.isEmpty()) {
            auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY2(box, "the focus is not in a key box");
            QTest::keyClicks(box, key);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(picker->model()->rowCount(), 1);
            QTest::keyClick(box, Qt::Key_Down);
        }
        QCOMPARE(QApplication::focusWidget(), view);
        QSignalSpy accepted(picker, &QDialog::accepted);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
        QString got;
        if (auto* sp = qobject_cast<TfrmSelectSp*>(picker)) got = sp->GetSpCode();
        if (auto* cu = qobject_cast<TfrmSelectCustom*>(picker))
            got = cu->choice() ? cu->choice()->code : QString();
        if (auto* emp = qobject_cast<TfrmSelectEmp*>(picker))
            got = emp->choice() ? emp->choice()->name : QString();
        if (auto* fee = qobject_cast<TfrmSelectFee*>(picker)) got = fee->FstrFeeName;
        QCOMPARE(got, chosen);
        QVERIFY(p_.texts().isEmpty());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard_db.moc"
