#pragma once

#include "masterdata/FeeItems.h"
#include "masterdata/FundAccounts.h"
#include "masterdata/ListPage.h"
#include "masterdata/ui/TfrmBaseBaseInfoInput.h"

class QLineEdit;

namespace zv {

// The fund-account dialog: adds, changes and shows one account of ZlBank. The account number stays
// editable when changing. Checks and writes go through the fund-account service, which asks the
// operator's rights; the dialog shows what it says and focuses the input it names.
class TfrmEditBank : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditBank(const PageContext& context, QWidget* parent = nullptr);

    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    void prepareAdd() override;
    // False when the account could not be read (the user was told).
    bool prepareEdit(const QString& key) override;
    bool prepareView(const QString& key) override;

    masterdata::FundAccount inputRecord() const;
    void showRecord(const masterdata::FundAccount& r);

    QLineEdit* edtName = nullptr;
    QLineEdit* edtMan = nullptr;
    QLineEdit* edtAddr = nullptr;
    QLineEdit* edtInitMoney = nullptr;
    QLineEdit* edtNote = nullptr;

private:
    bool fillFromStore(const QString& key);
    void focusInput(masterdata::RecordInput input, bool selectAll);

    PageContext context_;
    qint64 id_ = 0;
};

// The fee-item dialog: adds, renames and shows one fee item; its one input is edtCode (费用名称).
class TfrmEditFeeClass : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditFeeClass(const PageContext& context, QWidget* parent = nullptr);

    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    void prepareAdd() override;
    bool prepareEdit(const QString& key) override;
    bool prepareView(const QString& key) override;

private:
    bool fillFromStore(const QString& key);

    PageContext context_;
    qint64 id_ = 0;
};

}  // namespace zv
