/*
 * Lets the operator maintain the goods class tree stored in ZlSpClass and pick one class from it.
 * Each add, rename and delete acts on the tree's current item through the ClassTree helpers and
 * then reloads the whole tree. ShowME clears FClassName, loads the tree and runs the dialog
 * modally. choose sets FClassName to the class number, ')' and the name, then accepts; a caller
 * treats an empty FClassName after ShowME as nothing chosen.
 */
#include "masterdata/ui/TfrmEditSpClass.h"

#include "services/Db.h"
#include "services/Prompter.h"
#include "services/ui/ClassTree.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace zv {

namespace {

// The class table is the one the tree edits. The goods table is passed only to DeleteClass.
const QString kClassTable = QStringLiteral("ZlSpClass");
const QString kGoodsTable = QStringLiteral("ZlSpInfo");

}  // namespace

TfrmEditSpClass::TfrmEditSpClass(Db& db, QWidget* parent) : TfrmBaseInput(parent), db_(db) {
    setObjectName(QStringLiteral("frmEditSpClass"));
    setWindowTitle(QStringLiteral("商品分类管理"));
    // The base's code field is not used here.
    lblCode->hide();
    edtCode->hide();

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setSelectionMode(QAbstractItemView::SingleSelection);
    tvClass->setMinimumSize(280, 360);
    tvClass->setAccessibleName(QStringLiteral("商品分类"));

    btnAdd->setText(QStringLiteral("新增同级分类"));
    btnSave->setText(QStringLiteral("修改当前分类"));
    btnClose->setText(QStringLiteral("关闭"));
    btnAddSubClass = new QPushButton(QStringLiteral("新增下级分类"), this);
    btnAddSubClass->setObjectName(QStringLiteral("btnAddSubClass"));
    btnDel = new QPushButton(QStringLiteral("删除当前分类"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    BitBtn1 = new QPushButton(QStringLiteral("选择当前分类"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    // The buttons stand in a column beside the tree instead of in the base's row under the fields.
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    for (QPushButton* b : {btnAdd, btnAddSubClass, btnSave, btnDel, BitBtn1}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(120);
        column->addWidget(b);
    }
    // The base's three buttons are taken out of every row layout directly under a box-layout root
    // and placed in the column instead.
    if (auto* root = qobject_cast<QBoxLayout*>(layout())) {
        for (int i = 0; i < root->count(); ++i)
            if (QLayout* row = root->itemAt(i)->layout()) {
                row->removeWidget(btnAdd);
                row->removeWidget(btnSave);
                row->removeWidget(btnClose);
            }
    }
    btnClose->setMinimumWidth(120);
    column->addStretch();
    column->addWidget(btnClose);
    // The tree spans two grid columns of row 1, and the button column sits in column 2.
    fieldGrid()->addWidget(tvClass, 1, 0, 1, 2);
    fieldGrid()->addLayout(column, 1, 2);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmEditSpClass::btnAddClick);
    connect(btnAddSubClass, &QPushButton::clicked, this, &TfrmEditSpClass::btnAddSubClassClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmEditSpClass::btnSaveClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmEditSpClass::btnDelClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmEditSpClass::choose);
    connect(tvClass, &QTreeWidget::itemDoubleClicked, this, [this] { choose(); });
    setEnterChooses(tvClass, [this] { choose(); });
}

void TfrmEditSpClass::Open() {
    FClassName.clear();
    // Clearing first ensures that a choice from an earlier run is not reported again.
    LoadClassTree(db_, kClassTable, tvClass);
}

void TfrmEditSpClass::ShowME() {
    Open();
    exec();
}

void TfrmEditSpClass::btnAddClick() {
    AddSameLevelClass(db_, kClassTable, tvClass);
    // After every change the whole tree is reloaded, so it shows what the table now holds.
    LoadClassTree(db_, kClassTable, tvClass);
}

void TfrmEditSpClass::btnAddSubClassClick() {
    AddSubClass(db_, kClassTable, tvClass);
    LoadClassTree(db_, kClassTable, tvClass);
}

void TfrmEditSpClass::btnSaveClick() {
    RenameClass(db_, kClassTable, tvClass);
    LoadClassTree(db_, kClassTable, tvClass);
}

void TfrmEditSpClass::btnDelClick() {
    // Deletion asks for confirmation first and does nothing on No.
    if (!prompter().AskYesNo(QStringLiteral("确定要删除吗？"), kCaptionQuestion)) return;
    DeleteClass(db_, kClassTable, kGoodsTable, tvClass);
    LoadClassTree(db_, kClassTable, tvClass);
}

void TfrmEditSpClass::choose() {
    QTreeWidgetItem* item = tvClass->currentItem();
    // An item that is current but not selected counts as no choice.
    if (!item || !item->isSelected()) {
        prompter().ShowInfo(QStringLiteral("请选中一个分类再执行操作。"), kCaptionInfo);
        return;
    }
    // Top-level items cannot be chosen; only a class that has a parent is returned.
    if (!item->parent()) {
        prompter().ShowInfo(QStringLiteral("当前选中的已经是项级分类，不能选择，请重新选择。"), kCaptionInfo);
        return;
    }
    const TNoteRecord note = noteOf(item);
    // For example, MainKey 12 with class name X gives "12)X", the same form TfrmEditSp's class box
    // displays.
    FClassName = QString::number(note.MainKey) + u')' + note.ClassName;
    // accept ends the exec started in ShowME, and FClassName stays set for the caller.
    accept();
}

}  // namespace zv
