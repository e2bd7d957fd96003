/*
 * Base record dialog: a modal window whose inputs sit in a grid of label and input pairs, with the
 * code on row 0 and the Add, Save and Close buttons below. Subclasses add their inputs with
 * addField, and the tab order follows the layout.
 */
#include "masterdata/ui/TfrmBaseInput.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zv {

TfrmBaseInput::TfrmBaseInput(QWidget* parent) : TfrmBase(parent) {
    setTabOrderByLayout(true);
    setModal(true);
    fields_ = newFieldGrid();

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMinimumWidth(160);
    lblCode = addField(QStringLiteral("编码"), edtCode, 0);
    lblCode->setObjectName(QStringLiteral("lblCode"));

    btnAdd = new QPushButton(QStringLiteral("新增(&A)"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, focus never makes these buttons the default, so Enter in an input
    // presses none of them.
    for (QPushButton* b : {btnAdd, btnSave, btnClose}) b->setAutoDefault(false);

    // The window takes the size its fields need and keeps it.
    layOutFieldsAndButtons(fields_, {btnAdd, btnSave, btnClose});
    // Close runs the virtual reject, so a subclass's override, such as the unsaved-input question,
    // applies to it.
    connect(btnClose, &QPushButton::clicked, this, &TfrmBaseInput::reject);
}

QLabel* TfrmBaseInput::addField(const QString& caption, QWidget* input, int row, int pair, int span) {
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each pair takes two grid columns: label at 2*pair, input from 2*pair+1 across 2*span-1
    // columns. For example, pair 1 with span 2 puts the label in column 2 and the input across
    // columns 3 to 5.
    fields_->addWidget(label, row, 2 * pair);
    fields_->addWidget(input, row, 2 * pair + 1, 1, 2 * span - 1);
    tieLabel(label, input);
    return label;
}

}  // namespace zv
