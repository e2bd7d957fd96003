// The list-page shell a report window is built on, over a plain item model: the grid it makes, the row
// commands, the first show and the kept layout; and the audit radio group.
#include "services/SysSettings.h"
#include "services/ui/AuditOptions.h"
#include "services/ui/DataGrid.h"
#include "services/ui/GridDelegate.h"
#include "services/ui/TfrmListPage.h"

#include <QAction>
#include <QButtonGroup>
#include <QHeaderView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace zv;

namespace {

QStandardItem* cell(const QVariant& v) {
    auto* item = new QStandardItem;
    item->setData(v, Qt::DisplayRole);
    return item;
}

// 名称, 数量, 金额 and a hidden 编号, summed under 金额.
const QList<ListColumn> kColumns = {
    {QStringLiteral("Name"), QStringLiteral("名称")},
    {QStringLiteral("Qty"), QStringLiteral("数量"), FieldKind::Money, false, NumberFormat::Count},
    {QStringLiteral("Amount"), QStringLiteral("金额"), FieldKind::Money, false, NumberFormat::Money},
    {QStringLiteral("Id"), QStringLiteral("编号"), FieldKind::Integer, true},
};

// A report-like page: one grid over a model of three rows, the row commands and a count of FormShow.
class ReportPage : public TfrmListPage {
public:
    explicit ReportPage(const QString& gridDbDir) : TfrmListPage([](const QString&) { return true; }) {
        setObjectName(QStringLiteral("frmTestReport"));
        setGridDbDir(gridDbDir);
        model.setHorizontalHeaderLabels({"名称", "数量", "金额", "编号"});
        model.appendRow({cell(QStringLiteral("甲")), cell(1.5), cell(10.25), cell(1)});
        model.appendRow({cell(QStringLiteral("乙")), cell(2), cell(0.5), cell(2)});
        model.appendRow({cell(QStringLiteral("丙")), cell(3), cell(100), cell(3)});
        settings::Values values;
        values.FontSize = 11;
        values.CountSet = QStringLiteral("0.0");
        values.MoneySet = QStringLiteral("0.000");
        grid = makeGrid("DBGridReport", &model, kColumns, {QStringLiteral("金额")}, values);
        body()->addWidget(grid);
        using C = ListPageCommands::Standard;
        for (C which : {C::First, C::Up, C::Next, C::Last}) commands()->standard(which);
        commands()->setList(grid);
    }

    QAction* command(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }
    int currentRow() const { return commands()->currentRow(); }

    QStandardItemModel model;
    DataGrid* grid = nullptr;
    int formShows = 0;

protected:
    void FormShow() override {
        ++formShows;
        TfrmListPage::FormShow();
    }
};

AuditOptions* reportOptions(QWidget* parent) {
    return new AuditOptions(QStringLiteral("状态选项"),
                            {QStringLiteral("RadioButton1"), QStringLiteral("统计已审核单据")},
                            {QStringLiteral("RadioButton2"), QStringLiteral("统计未审核单据")},
                            {QStringLiteral("RadioButton3"), QStringLiteral("统计全部单据")}, parent);
}

void clickRadio(QRadioButton* radio) {
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
}

}  // namespace

Q_DECLARE_METATYPE(zv::AuditState)

class TestListPage : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    // The grid over any model takes its font and number patterns from the settings, hides the hidden
    // columns and sums the titled columns under "合计".
    void gridOverAnyModel() {
        ReportPage page(tmp.path() + QStringLiteral("/"));
        QCOMPARE(page.grid->objectName(), QStringLiteral("DBGridReport"));
        QCOMPARE(page.grid->view()->font().pointSize(), 11);
        QVERIFY(page.grid->view()->isColumnHidden(3));
        QVERIFY(!page.grid->view()->isColumnHidden(2));
        QCOMPARE((QStringList{page.grid->footerText(0), page.grid->footerText(1), page.grid->footerText(2)}),
                 (QStringList{"合计", "", "110.750"}));
        QCOMPARE(shownText(page.grid->view(), page.grid->view()->model()->index(0, 1)),
                 QStringLiteral("1.5"));
    }

    // The row commands walk the rows as the grid shows them, sorted in memory.
    void rowCommandsOverAnyModel() {
        ReportPage page(tmp.path() + QStringLiteral("/"));
        page.grid->view()->sortByColumn(2, Qt::DescendingOrder);
        const auto shownName = [&page] {
            return page.grid->view()->model()->index(page.currentRow(), 0).data().toString();
        };
        const QList<QPair<const char*, QString>> steps = {{"btnLast", "乙"},  {"btnUp", "甲"},
                                                          {"btnFirst", "丙"}, {"btnNext", "甲"},
                                                          {"btnNext", "乙"},  {"btnNext", "乙"}};
        for (const auto& [command, name] : steps) {
            page.command(command)->trigger();
            QCOMPARE(shownName(), name);
        }
    }

    // FormShow runs once, at the first show; the layout the operator left is kept at close and shown
    // by the next page of that name.
    void firstShowAndKeptLayout() {
        QTemporaryDir dir;
        const QString gridDbDir = dir.path() + QStringLiteral("/");
        {
            ReportPage page(gridDbDir);
            page.show();
            page.hide();
            page.show();
            QCOMPARE(page.formShows, 1);
            QCOMPARE(page.focusWidget(), page.grid->view());
            page.grid->view()->horizontalHeader()->resizeSection(0, 233);
            page.close();
        }
        ReportPage again(gridDbDir);
        again.show();
        QCOMPARE(again.grid->view()->columnWidth(0), 233);
    }

    // Each state checks its radio without a signal; the operator's click reports the state.
    void auditStates_data() {
        QTest::addColumn<AuditState>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("audited") << AuditState::Audited << "RadioButton1"
                                 << "统计已审核单据";
        QTest::newRow("draft") << AuditState::Draft << "RadioButton2"
                               << "统计未审核单据";
        QTest::newRow("all") << AuditState::All << "RadioButton3"
                             << "统计全部单据";
    }
    void auditStates() {
        QFETCH(AuditState, state);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QWidget window;
        AuditOptions* options = reportOptions(&window);
        window.show();
        QCOMPARE(options->title(), QStringLiteral("状态选项"));
        QRadioButton* radio = options->radio(state);
        QCOMPARE(radio->objectName(), name);
        QCOMPARE(radio->text(), caption);

        QSignalSpy changed(options, &AuditOptions::changed);
        options->setState(state);
        QVERIFY(radio->isChecked());
        QCOMPARE(options->state(), state);
        QCOMPARE(changed.size(), 0);

        // Another radio first, so that the click changes the choice.
        options->setState(state == AuditState::All ? AuditState::Audited : AuditState::All);
        clickRadio(radio);
        QCOMPARE(options->state(), state);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<AuditState>(), state);
    }

    // A radio the page adds joins the exclusive group: choosing it leaves no audit radio checked.
    void addedRadio() {
        QWidget window;
        AuditOptions* options = reportOptions(&window);
        QRadioButton* invoiced =
            options->addRadio(QStringLiteral("btnIsFp"), QStringLiteral("查看已开票单据"));
        window.show();
        options->setState(AuditState::Draft);
        QSignalSpy changed(options, &AuditOptions::changed);
        QSignalSpy clicked(options, &AuditOptions::clicked);
        clickRadio(invoiced);
        QVERIFY(invoiced->isChecked() && !options->radio(AuditState::Draft)->isChecked());
        QCOMPARE(options->state(), AuditState::All);
        QCOMPARE(options->group()->buttons().size(), 4);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).value<QRadioButton*>(), invoiced);
    }
};

QTEST_MAIN(TestListPage)
#include "tst_listpage.moc"
