#pragma once

#include "masterdata/Choices.h"
#include "masterdata/ListPage.h"
#include "masterdata/OpeningBalances.h"
#include "masterdata/ui/TfrmBaseBaseInfoInput.h"

#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace zv {

// Picks a partner or an employee for a form; nullopt when the operator cancelled.
using PartnerChooser = std::function<std::optional<PartnerChoice>(QWidget* parent)>;
using EmployeeChooser = std::function<std::optional<EmployeeChoice>(QWidget* parent)>;

// The dialog of one opening receivable (iBillType 1) or payable (2): adds, changes and shows a row of
// ZlInitMoney. The number (edtCode) is drawn by the program; the partner (edtUnit) and the handler
// (edtMan) are read-only and filled only by the choosers, through the buttons beside them or F2 in the
// box. Checks and writes go through the opening-balance service, which asks the operator's rights.
//
// The dialog has its own save handler: a new row stored says so and makes the dialog ready for the
// next one (a fresh number, today, empty inputs); a changed row stored closes the dialog; a refused or
// failed save keeps everything typed.
class TfrmEditInitMoney : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditInitMoney(const PageContext& context, QWidget* parent = nullptr);

    // 1: receivable, 2: payable. Set before AddRecord / EditRecord / ViewRecord.
    int iBillType = 1;
    masterdata::OpeningKind kind() const;

    // The partner and employee pickers; without them the buttons do nothing.
    PartnerChooser choosePartner;
    EmployeeChooser chooseEmployee;

    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // Add mode: a fresh number, today, empty partner, handler, amount and note.
    void prepareAdd() override;
    // False when the row could not be read (the user was told).
    bool prepareEdit(const QString& key) override;
    bool prepareView(const QString& key) override;

    // btnSave: checks, stores and tells; hides the framework's handler.
    RecordForm::SaveResult btnSaveClick();
    // btnUnit / btnMan: run the chooser and fill the box with what it returns.
    void btnUnitClick();
    void btnManClick();

    masterdata::OpeningBalance inputRecord() const;
    void showRecord(const masterdata::OpeningBalance& r);

    QDateEdit* dDate = nullptr;
    QLineEdit* edtUnit = nullptr;
    QPushButton* btnUnit = nullptr;
    QLineEdit* edtMan = nullptr;
    QPushButton* btnMan = nullptr;
    QLineEdit* edtMoney = nullptr;
    QLineEdit* edtNote = nullptr;

private:
    masterdata::OpeningBalanceService service() const;
    bool fillFromStore(const QString& key);
    void focusInput(masterdata::OpeningInput input);
    void setPartner(const QString& code, const QString& name);

    PageContext context_;
    // The chosen partner, kept apart from the text the box shows.
    QString unitCode_;
    QString unitName_;
};

}  // namespace zv
