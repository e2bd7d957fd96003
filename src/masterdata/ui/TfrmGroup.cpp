/*
 * Keeps one attribute list through an AttributeListService, shows its names in a one-column
 * read-only grid, and lets the user add, rename, delete or choose a name. Open must run first: it
 * creates the service, and every button handler returns early while list_ is null. Each change
 * goes through the service, shows the service's notice, and then calls reload(), which refills the
 * grid and places the current row. choose() stores the trimmed name in FClassName and accepts;
 * Open clears FClassName, so a cancelled dialog leaves it empty.
 */
#include "masterdata/ui/TfrmGroup.h"

#include "services/Db.h"
#include "services/Prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace zv {

namespace {

// Sets autoDefault to false so a focused button does not become the dialog's default, and Enter
// does not press it.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
}

}  // namespace

TfrmGroup::TfrmGroup(Db& db, QWidget* parent) : TfrmBase(parent), db_(db) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmGroup"));

    // The grid starts with no rows because reload() sizes it. NoEditTriggers means a name can
    // change only through btnMod's input box.
    DBGrid = new QTableWidget(0, 1, this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setHorizontalHeaderLabels({QStringLiteral("名称")});
    DBGrid->setColumnWidth(0, 225);
    DBGrid->setAccessibleName(QStringLiteral("名称列表"));
    DBGrid->horizontalHeader()->setStretchLastSection(true);
    DBGrid->verticalHeader()->setVisible(false);
    DBGrid->verticalHeader()->setDefaultSectionSize(20);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setMinimumSize(250, 300);

    btnAdd = button(this, "btnAdd", QStringLiteral("新增(&A)"));
    btnMod = button(this, "btnMod", QStringLiteral("修改(&M)"));
    btnDel = button(this, "btnDel", QStringLiteral("删除(&D)"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("选入(&S)"));
    btnClose = button(this, "btnClose", QStringLiteral("关闭(&C)"));

    auto* buttons = new QVBoxLayout;
    // The four list actions sit at the top, and a stretch pushes Close to the bottom.
    for (QPushButton* b : {btnAdd, btnMod, btnDel, BitBtn1}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->addWidget(DBGrid, 1);
    root->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmGroup::btnAddClick);
    connect(btnMod, &QPushButton::clicked, this, &TfrmGroup::btnModClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmGroup::btnDelClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGroup::choose);
    // A double click and Enter in the grid both choose, just as BitBtn1 does.
    connect(DBGrid, &QTableWidget::cellDoubleClicked, this, &TfrmGroup::choose);
    setEnterChooses(DBGrid, [this] { choose(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmGroup::~TfrmGroup() = default;

void TfrmGroup::Open(int tableType) {
    // list_ is replaced on each Open, so the caption, prompts and names all follow the new table
    // type.
    list_ = std::make_unique<masterdata::AttributeListService>(db_, tableType);
    FTableType = tableType;
    FClassName.clear();
    setWindowTitle(list_->list().caption);
    DBGrid->setAccessibleName(list_->list().caption);
    reload();
}

void TfrmGroup::ShowME(int tableType) {
    Open(tableType);
    exec();
}

QString TfrmGroup::currentName() const {
    // currentRow is -1 when no row is current, so this guard runs before item() is asked for a
    // cell.
    const QTableWidgetItem* item = DBGrid->currentRow() < 0 ? nullptr : DBGrid->item(DBGrid->currentRow(), 0);
    return item ? item->text() : QString();
}

void TfrmGroup::reload(const QString& current) {
    QStringList names;
    // A failed read shows the error and leaves names empty, so the grid is emptied instead of
    // keeping the old rows.
    try {
        names = list_->names();
    } catch (const Error& e) {
        prompter().ShowError(e.message(), kCaptionError);
    }
    DBGrid->setRowCount(0);
    DBGrid->setRowCount(static_cast<int>(names.size()));
    // The current row starts at the first row and moves to the row whose name equals current. An
    // empty list gives -1, which clears the current cell. For example, with names {红, 蓝}, current
    // "蓝" gives row 1 and current "" gives row 0.
    int row = names.isEmpty() ? -1 : 0;
    for (int i = 0; i < names.size(); ++i) {
        DBGrid->setItem(i, 0, new QTableWidgetItem(names[i]));
        if (names[i] == current) row = i;
    }
    DBGrid->setCurrentCell(row, 0);
}

void TfrmGroup::btnAddClick() {
    if (!list_) return;
    const std::optional<QString> answer =
        prompter().InputBox(masterdata::attributeText::kAddTitle, list_->list().addPrompt, QString());
    if (!answer) return;
    const masterdata::AttributeResult r = list_->add(*answer);
    r.notice.show(prompter());
    // The notice is shown whatever the outcome. On success the grid reloads with r.name, the name
    // the service returned, as the current row.
    if (r.ok()) reload(r.name);
}

void TfrmGroup::btnModClick() {
    if (!list_) return;
    const QString name = currentName();
    if (name.isEmpty()) return;
    const std::optional<QString> answer =
        prompter().InputBox(masterdata::attributeText::kModifyTitle, list_->list().modifyPrompt, name);
    if (!answer) return;
    const masterdata::AttributeResult r = list_->rename(name, *answer);
    r.notice.show(prompter());
    // NotFound also reloads: the old name is no longer in the table, so the grid is refreshed to
    // match what the table holds.
    if (r.ok() || r.status == masterdata::AttributeResult::Status::NotFound) reload(r.name);
}

void TfrmGroup::btnDelClick() {
    if (!list_) return;
    const QString name = currentName();
    if (name.isEmpty()) return;
    if (!prompter().AskYesNo(masterdata::attributeText::kDeleteQuestion, kCaptionQuestion)) return;
    // The row is taken before the removal so the cursor can stay in place. With rows 0..2,
    // deleting row 1 gives min(1, 1) = 1, which is the next name. Deleting row 2 gives min(2, 1) =
    // 1, which is the new last row.
    const int row = DBGrid->currentRow();
    const masterdata::AttributeResult r = list_->remove(name);
    r.notice.show(prompter());
    if (r.ok() || r.status == masterdata::AttributeResult::Status::NotFound) {
        reload();
        if (DBGrid->rowCount() > 0) DBGrid->setCurrentCell(std::min(row, DBGrid->rowCount() - 1), 0);
    }
}

void TfrmGroup::choose() {
    // An empty name means there is no current row; the dialog then stays open.
    const QString name = currentName().trimmed();
    if (name.isEmpty()) return;
    FClassName = name;
    accept();
}

}  // namespace zv
