// The base form's keyboard rule, driven with real key presses: Enter moves to the next field, presses
// the default button on the last field, and leaves dialogs opened on top of the form alone.
#include "services/Prompter.h"
#include "services/ui/ChooserBox.h"
#include "services/ui/TfrmBase.h"
#include "services/ui/WidgetPrompter.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using zv::ChooserBox;
using zv::TfrmBase;

namespace {

// A form with the given fields ("edit", "memo", "grid") above an OK button, in that tab order. The
// button is the form's default ("default"), the default but disabled ("disabled"), or a button that
// is not the default, not even the dialog's automatic one ("plain").
class FieldForm : public TfrmBase {
public:
    FieldForm(const QStringList& kinds, const QString& okKind) {
        auto* layout = new QVBoxLayout(this);
        for (const QString& kind : kinds) {
            QWidget* w = nullptr;
            if (kind == QLatin1String("memo")) {
                w = new QPlainTextEdit(this);
            } else if (kind == QLatin1String("grid")) {
                auto* grid = new QTableView(this);
                auto* model = new QStandardItemModel(2, 2, grid);
                grid->setModel(model);
                w = grid;
            } else {
                w = new QLineEdit(this);
            }
            layout->addWidget(w);
            fields << w;
        }
        ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setAutoDefault(okKind != QLatin1String("plain"));
        ok->setDefault(okKind != QLatin1String("plain"));
        ok->setEnabled(okKind != QLatin1String("disabled"));
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    QList<QWidget*> fields;
    QPushButton* ok = nullptr;
    int clicks = 0;
};

// Presses Enter in the first text box of whatever modal dialog comes up next; rejects it when that
// does not close it, so that a failing test does not hang.
void typeAndEnterInNextDialog(const QString& text) {
    QTimer::singleShot(0, [text] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        auto* edit = modal->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        if (modal->isVisible()) {
            QTimer::singleShot(0, modal, [modal] { static_cast<QDialog*>(modal)->reject(); });
        }
    });
}

// Name, a read-only chooser box with its button, and a note, above a default OK button. The chooser
// writes "选" + the number of times it ran.
class ChooserForm : public TfrmBase {
public:
    ChooserForm() {
        auto* layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        layout->addWidget(name);
        auto* label = new QLabel(QStringLiteral("往来单位"), this);
        layout->addWidget(label);
        box = new QLineEdit(this);
        box->setReadOnly(true);
        button = new QPushButton(QStringLiteral("选择…"), this);
        layout->addWidget(ChooserBox::cell(box, button));
        box->setAccessibleName(label->text());
        note = new QLineEdit(this);
        layout->addWidget(note);
        ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setDefault(true);
        layout->addWidget(ok);
        chooser = ChooserBox::install(box, button, [this] {
            ++chosen;
            box->setText(QStringLiteral("选%1").arg(chosen));
        });
        connect(chooser, &ChooserBox::cleared, this, [this] { ++cleared; });
        connect(ok, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    QLineEdit* name = nullptr;
    QLineEdit* box = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* ok = nullptr;
    ChooserBox* chooser = nullptr;
    int chosen = 0;
    int cleared = 0;
    int clicks = 0;
};

}  // namespace

class TestTfrmBase : public QObject {
    Q_OBJECT

private slots:
    void enter_data();
    void enter();
    void dialogsOnTopKeepEnter();
    void chooserBox_data();
    void chooserBox();
    void chooserBoxTabAndName();
    void dateEditsShowTheProgramFormats();
    void opensCentred_data();
    void opensCentred();
};

void TestTfrmBase::enter_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<int>("start");   // the field Enter is pressed in
    QTest::addColumn<int>("focus");   // the field that has the focus afterwards; -1: none of them
    QTest::addColumn<int>("clicks");  // of the OK button

    const QStringList three{"edit", "edit", "edit"};
    QTest::newRow("first field: next field") << three << "default" << 0 << 1 << 0;
    QTest::newRow("middle field: next field") << three << "default" << 1 << 2 << 0;
    QTest::newRow("last field: default button") << three << "default" << 2 << 2 << 1;
    QTest::newRow("last field, no default button: moves on") << three << "plain" << 2 << -1 << 0;
    QTest::newRow("last field, default button disabled: moves on") << three << "disabled" << 2 << 0 << 0;
    // The account-set list: its grid is the only field.
    QTest::newRow("only field, a grid") << QStringList{"grid"} << "default" << 0 << 0 << 1;
    // A multi-line editor takes Enter as a new line, even as the last field.
    QTest::newRow("memo") << QStringList{"edit", "memo"} << "default" << 1 << 1 << 0;
}

void TestTfrmBase::enter() {
    QFETCH(QStringList, fields);
    QFETCH(QString, ok);
    QFETCH(int, start);
    QFETCH(int, focus);
    QFETCH(int, clicks);

    FieldForm form(fields, ok);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.fields[start]->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.fields[start]);

    QTest::keyClick(form.fields[start], Qt::Key_Return);

    QCOMPARE(form.clicks, clicks);
    QCOMPARE(form.fields.indexOf(QApplication::focusWidget()), focus);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(form.fields[start]))
        QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
}

void TestTfrmBase::chooserBox_data() {
    QTest::addColumn<QString>("text");     // in the box before the key
    QTest::addColumn<QString>("options");  // "enter", "clear", "disabled"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("chosen");     // times the chooser ran
    QTest::addColumn<QString>("after");  // the box's text afterwards
    QTest::addColumn<QString>("focus");  // "box" or "note"

    const int none = Qt::NoModifier;
    QTest::newRow("F2, empty") << ""
                               << "" << int(Qt::Key_F2) << none << 1 << "选1"
                               << "box";
    QTest::newRow("F2 chooses again") << "旧"
                                      << "" << int(Qt::Key_F2) << none << 1 << "选1"
                                      << "box";
    QTest::newRow("Alt+Down") << "旧"
                              << "" << int(Qt::Key_Down) << int(Qt::AltModifier) << 1 << "选1"
                              << "box";
    QTest::newRow("Enter, empty, option set") << ""
                                              << "enter" << int(Qt::Key_Return) << none << 1 << "选1"
                                              << "box";
    // Filled: Enter goes on to the next field, past the chooser's button.
    QTest::newRow("Enter, filled") << "旧"
                                   << "enter" << int(Qt::Key_Return) << none << 0 << "旧"
                                   << "note";
    QTest::newRow("Enter, empty, no option") << ""
                                             << "" << int(Qt::Key_Return) << none << 0 << ""
                                             << "note";
    QTest::newRow("Delete, clearable") << "旧"
                                       << "clear" << int(Qt::Key_Delete) << none << 0 << ""
                                       << "box";
    QTest::newRow("Delete, not clearable") << "旧"
                                           << "" << int(Qt::Key_Delete) << none << 0 << "旧"
                                           << "box";
    QTest::newRow("F2, disabled button") << "旧"
                                         << "disabled" << int(Qt::Key_F2) << none << 0 << "旧"
                                         << "box";
}

// F2 and Alt+Down choose (again), Enter chooses only while empty and where the box asks for it, Delete
// clears only a clearable box, nothing opens while the chooser is disabled.
void TestTfrmBase::chooserBox() {
    QFETCH(QString, text);
    QFETCH(QString, options);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, chosen);
    QFETCH(QString, after);
    QFETCH(QString, focus);

    ChooserForm form;
    form.chooser->setEnterChoosesWhenEmpty(options == QLatin1String("enter"));
    form.chooser->setClearable(options == QLatin1String("clear"));
    form.button->setEnabled(options != QLatin1String("disabled"));
    form.box->setText(text);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.box->setFocus();

    QTest::keyClick(form.box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(form.chosen, chosen);
    QCOMPARE(form.box->text(), after);
    QCOMPARE(form.cleared, options == QLatin1String("clear") ? 1 : 0);
    QCOMPARE(QApplication::focusWidget(), focus == QLatin1String("box") ? form.box : form.note);
    QCOMPARE(form.clicks, 0);
}

// Tab reaches the box and then its button, which Space presses; the button is named after what it
// chooses.
void TestTfrmBase::chooserBoxTabAndName() {
    ChooserForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.name->setFocus();
    QTest::keyClick(form.name, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.box);
    QTest::keyClick(form.box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.button);
    QTest::keyClick(form.button, Qt::Key_Space);
    QCOMPARE(form.chosen, 1);
    QTest::keyClick(form.button, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.note);
    QCOMPARE(form.button->accessibleName(), QStringLiteral("选择往来单位"));
    // A click on the button leaves the focus where it was.
    QCOMPARE(form.button->focusPolicy(), Qt::TabFocus);
}

// Input and message boxes opened by a form's button are children of the form: Enter answers them at
// the first press, one box after another.
void TestTfrmBase::dialogsOnTopKeepEnter() {
    zv::WidgetPrompter prompter;
    zv::PrompterGuard guard(&prompter);
    FieldForm form({"edit", "edit"}, QStringLiteral("default"));
    QStringList answers;
    connect(form.ok, &QPushButton::clicked, &form, [&] {
        for (const char* text : {"old", "new", "new"}) {
            typeAndEnterInNextDialog(QString::fromLatin1(text));
            answers << zv::prompter()
                           .InputBox(QStringLiteral("账套密码"), QStringLiteral("请输入密码："), QString(),
                                     true)
                           .value_or(QStringLiteral("<cancelled>"));
        }
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.fields[1]->setFocus();

    QTest::keyClick(form.fields[1], Qt::Key_Return);

    QCOMPARE(answers, (QStringList{"old", "new", "new"}));
    QCOMPARE(form.focusWidget(), form.fields[1]);
}

// Date and time edits show yyyy-MM-dd and HH:mm:ss, also those added after the form was shown; a
// format the form chose itself stays.
void TestTfrmBase::dateEditsShowTheProgramFormats() {
    TfrmBase form;
    auto* layout = new QVBoxLayout(&form);
    const QDateTime when(QDate(2015, 3, 12), QTime(8, 5, 9));
    auto* date = new QDateEdit(when.date(), &form);
    auto* time = new QTimeEdit(when.time(), &form);
    auto* both = new QDateTimeEdit(when, &form);
    auto* own = new QDateEdit(when.date(), &form);
    own->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    for (QWidget* w : {static_cast<QWidget*>(date), static_cast<QWidget*>(time), static_cast<QWidget*>(both),
                       static_cast<QWidget*>(own)})
        layout->addWidget(w);
    auto* box = new QWidget(&form);
    layout->addWidget(box);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* later = new QDateEdit(when.date(), box);
    later->show();

    QCOMPARE(date->text(), QStringLiteral("2015-03-12"));
    QCOMPARE(time->text(), QStringLiteral("08:05:09"));
    QCOMPARE(both->text(), QStringLiteral("2015-03-12 08:05:09"));
    QCOMPARE(own->text(), QStringLiteral("2015年03月"));
    QCOMPARE(later->text(), QStringLiteral("2015-03-12"));
}

// A form opens centred on the main window; before the main window exists (login, account-set list,
// server dialog) centred on the screen.
void TestTfrmBase::opensCentred_data() {
    QTest::addColumn<bool>("mainWindow");
    QTest::newRow("no main window yet") << false;
    QTest::newRow("over the main window") << true;
}

void TestTfrmBase::opensCentred() {
    QFETCH(bool, mainWindow);
    QMainWindow main;
    if (mainWindow) {
        main.setGeometry(40, 60, 500, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    FieldForm form({"edit"}, QStringLiteral("default"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QPoint expected =
        mainWindow ? main.frameGeometry().center() : form.screen()->availableGeometry().center();
    const QPoint got = form.frameGeometry().center();
    QVERIFY2((got - expected).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2, expected %3,%4")
                            .arg(got.x())
                            .arg(got.y())
                            .arg(expected.x())
                            .arg(expected.y())));
}

QTEST_MAIN(TestTfrmBase)
#include "tst_tfrmbase.moc"
