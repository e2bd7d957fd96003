#pragma once

#include "bills/BillListQuery.h"
#include "bills/ui/TfrmBaseDataManager.h"

#include <QDate>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;

namespace zv {

class AuditOptions;
class FieldComboBox;

// A bill list with the left page "查询信息": the year and month lists (lsbYear, lsbMonth), the field
// search (cbbField, edtKey, cbxLike ticked for an exact match, btnSearch) and the radio group "选项"
// (btnShed, btnNotSh, btnAll; pages may add their own radios to the group), and under the main grid the
// lines of the current bill (DBGridDetail).
//
// The hooks work from the kind's descriptor and its texts: each refuses with the kind's text where the
// list's current bill does not allow it, changes go through the bill-actions service, and after every
// operation, done or refused by the database, the list reads the database again with the search it
// shows and selects the same bill. A search the database fails leaves the rows shown before.
class TfrmBaseDataLeftManager : public TfrmBaseDataManager {
    Q_OBJECT
public:
    TfrmBaseDataLeftManager(const schema::BillKind& kind, const bills::BillContext& context,
                            QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    // Back to the month of today, every bill, no field search, behind the progress window.
    void RefreshRecord() override;
    void PrintRecord() override;
    void ConfirRecord() override;
    void CancelRecord() override;
    // Offers the kind's search fields in cbbField.
    virtual void FillComboBoxField();
    // Lists the bills of the search and makes it the one shown; on a database error shows the error box
    // and keeps the rows and the search shown before. Returns whether the rows were read.
    virtual bool SearchRecord(const bills::BillSearch& search);

    // The search the rows were read with.
    const bills::BillSearch& shownSearch() const { return shown_; }
    // Reads the rows again with the shown search and selects that bill (or the first row).
    void reload(const QString& billCode);
    // The day the period lists count from (today unless a test fixes it).
    void setToday(const QDate& day) { today_ = day; }
    QDate today() const { return today_.isValid() ? today_ : QDate::currentDate(); }

    QTabWidget* pgLeft = nullptr;
    QListWidget* lsbYear = nullptr;
    QListWidget* lsbMonth = nullptr;
    FieldComboBox* cbbField = nullptr;
    QLineEdit* edtKey = nullptr;
    QCheckBox* cbxLike = nullptr;
    QPushButton* btnSearch = nullptr;
    AuditOptions* grpOptions = nullptr;
    // Every radio of grpOptions.
    QButtonGroup* options = nullptr;
    QRadioButton* btnShed = nullptr;
    QRadioButton* btnNotSh = nullptr;
    QRadioButton* btnAll = nullptr;
    DataGrid* DBGridDetail = nullptr;
    SqlListModel* detailModel = nullptr;

protected:
    // The first load: the month of today, every bill.
    void FormShow() override;
    // A radio button of the group "选项"; choosing it runs choose on the search and lists again.
    QRadioButton* addOption(const char* name, const QString& caption,
                            const std::function<void(bills::BillSearch&)>& choose);
    // The line grid for the current bill.
    void loadDetail();
    // The year and month items naming the period shown, and the radio of the filters shown.
    void showPeriodSelection();
    void btnSearchClick();
    // Enter in the field list goes on to the value, Enter in the value searches.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Choosing the radio runs choose on the search shown and lists again.
    void bindOption(QRadioButton* radio, const std::function<void(bills::BillSearch&)>& choose);
    void yearClicked(int item);
    void monthClicked(int item);

    bills::BillSearch shown_;
    QDate today_;
    // Each radio with what choosing it does to a search.
    QList<QPair<QRadioButton*, std::function<void(bills::BillSearch&)>>> choices_;
    QSplitter* grids_ = nullptr;
};

}  // namespace zv
