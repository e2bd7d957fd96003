/*
 * Adds a search bar above the list page's grid and turns its field, value and exact switch into a
 * filtered reload. The constructor builds the bar and inserts it into body() ahead of the grid the
 * base page added. The field combo is filled from the page's search fields on first show and
 * whenever it is about to drop down. Enter in the combo moves to the value box and Enter in the
 * value box searches. btnSearchClick passes the chosen column to SearchByField, which tests the
 * condition on a throwaway statement before reloading the list with it.
 */
#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"

#include "masterdata/ui/TfrmBaseInput.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/KeyEvents.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

TfrmBaseBaseInfoLeftManager::TfrmBaseBaseInfoLeftManager(const ListPageDef& page, const PageContext& context,
                                                         QWidget* parent)
    : TfrmBaseBaseInfoManager(page, context, parent) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlSearch"));
    lblField = new QLabel(QStringLiteral("查询字段 "), bar);
    lblField->setObjectName(QStringLiteral("lblField"));
    cbbField = new FieldComboBox(bar);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    lblKey = new QLabel(QStringLiteral("查询内容"), bar);
    lblKey->setObjectName(QStringLiteral("lblKey"));
    edtKey = new QLineEdit(bar);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(180);
    cbxLike = new QCheckBox(QStringLiteral("精确查询"), bar);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(QStringLiteral("查找(&S)"), bar);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    TfrmBaseInput::tieLabel(lblField, cbbField);
    TfrmBaseInput::tieLabel(lblKey, edtKey);

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    row->addWidget(lblField);
    row->addWidget(cbbField);
    row->addSpacing(8);
    row->addWidget(lblKey);
    row->addWidget(edtKey);
    row->addWidget(cbxLike);
    row->addWidget(btnSearch);
    row->addStretch();
    // Index 0 puts the bar before the grid and lblLimit, which the base constructor has already
    // added to body().
    body()->insertWidget(0, bar);

    // FillFieldCombo runs each time the combo is about to open, in addition to the first fill in
    // FormShow.
    connect(cbbField, &FieldComboBox::aboutToDropDown, this, [this] { FillFieldCombo(); });
    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseBaseInfoLeftManager::btnSearchClick);
    // Both widgets are filtered so that eventFilter can handle a plain Enter in them.
    cbbField->installEventFilter(this);
    edtKey->installEventFilter(this);
}

void TfrmBaseBaseInfoLeftManager::FormShow() {
    if (cbbField->count() == 0) {
        FillFieldCombo();
        // With no search fields the index stays -1 and the current text stays empty, so
        // btnSearchClick asks for a field.
        cbbField->setCurrentIndex(cbbField->count() > 0 ? 0 : -1);
    }
    TfrmBaseBaseInfoManager::FormShow();
}

bool TfrmBaseBaseInfoLeftManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == cbbField || watched == edtKey) &&
        isPlainEnter(static_cast<QKeyEvent*>(event))) {
        // Enter on the field moves to the value, and Enter on the value searches; returning true
        // swallows the key.
        if (watched == cbbField)
            edtKey->setFocus();
        else
            btnSearchClick();
        return true;
    }
    // Every other event and watched object gets the base page's handling.
    return TfrmBaseBaseInfoManager::eventFilter(watched, event);
}

void TfrmBaseBaseInfoLeftManager::FillFieldCombo() {
    // The caption is the visible text, and the column goes into Qt::UserRole, which btnSearchClick
    // reads back through currentData.
    for (const Field& f : page().searchFields) cbbField->addItem(f.caption, f.column);
}

void TfrmBaseBaseInfoLeftManager::btnSearchClick() {
    // An empty current text means no field is chosen, so the popup is opened for the operator to
    // pick one.
    if (cbbField->currentText().isEmpty()) {
        prompter().ShowInfo(QStringLiteral("请选择查询字段。"), kCaptionInfo);
        cbbField->setFocus();
        cbbField->showPopup();
        return;
    }
    // The value is trimmed, so a value of only blanks lists all rows.
    SearchByField(cbbField->currentData().toString(), edtKey->text().trimmed(), cbxLike->isChecked());
}

void TfrmBaseBaseInfoLeftManager::SearchByField(const QString& field, const QString& value, bool exact) {
    // An empty value reloads without conditions instead of searching.
    if (value.isEmpty()) {
        RefreshRecord();
        return;
    }
    // The value is tried on the page's statement first, so that a wrong date leaves the list alone.
    try {
        // The probe statement is only tested and then discarded. A warning means the value does
        // not suit the field, and an exception while building or applying the statement is shown
        // as an error; in both cases nothing is reloaded.
        Select probe = page().select(context().db->dialect());
        if (const std::optional<QString> warning = applySearch(probe, field, value, exact)) {
            prompter().ShowWarning(*warning, kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
        return;
    }
    // The callback copies field, value and switch and applies them to the statement the reload
    // builds; its warning is ignored because the probe already accepted the value.
    RefreshRecord([field, value, exact](Select& s) { applySearch(s, field, value, exact); });
}

}  // namespace zv
