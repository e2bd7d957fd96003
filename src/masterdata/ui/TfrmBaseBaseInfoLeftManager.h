#pragma once

#include "masterdata/ui/TfrmBaseBaseInfoManager.h"
#include "services/ui/FieldComboBox.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

// A master-data list page with a search bar above the grid: the field (cbbField, its items carrying
// the column in Qt::UserRole), the value (edtKey) and the exact-match switch (cbxLike).
class TfrmBaseBaseInfoLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    TfrmBaseBaseInfoLeftManager(const ListPageDef& page, const PageContext& context,
                                QWidget* parent = nullptr);

    // Adds one item per search field of the page, in its order.
    virtual void FillFieldCombo();
    // Lists the rows whose field matches the value (all rows for an empty value); a date field needs a
    // date, else the operator is warned and the list stays as it is.
    virtual void SearchByField(const QString& field, const QString& value, bool exact);
    // btnSearch.
    void btnSearchClick();

    QLabel* lblField = nullptr;
    FieldComboBox* cbbField = nullptr;
    QLabel* lblKey = nullptr;
    QLineEdit* edtKey = nullptr;
    QCheckBox* cbxLike = nullptr;
    QPushButton* btnSearch = nullptr;

protected:
    // Offers the fields with the first one chosen, so that Enter on a typed value searches at once.
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A master-data list page without a search bar.
class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    using TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager;
};

}  // namespace zv
