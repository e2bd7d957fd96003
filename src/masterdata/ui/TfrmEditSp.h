#pragma once

#include "masterdata/Goods.h"
#include "masterdata/ListPage.h"
#include "masterdata/ui/TfrmBaseBaseInfoInput.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zv {

// The goods dialog: adds, modifies and shows one article of ZlSpInfo. Its checks and writes go through
// the goods service, which asks the operator's rights; the dialog shows what the service says and
// focuses the input it names. The class, brand, size/model, colour and unit inputs each have a
// button that chooses from their list (class dialog, attribute-list dialog); the name fills the
// read-only mnemonic code as it is typed.
class TfrmEditSp : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditSp(const PageContext& context, QWidget* parent = nullptr);
    ~TfrmEditSp() override;

    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // The modes without showing the dialog: the base action, then the dialog's own part (the next
    // automatic code, the stored article in the inputs). False when the article could not be read.
    void prepareAdd() override;
    bool prepareEdit(const QString& code) override;
    bool prepareView(const QString& code) override;

    // The article as the inputs show it; the numbers are read by InsertRecord / UpdateRecord.
    masterdata::GoodsRecord inputRecord() const;
    // Shows the article in the inputs.
    void showRecord(const masterdata::GoodsRecord& r);

    // btn1: asks for a new code and moves the article and its bill lines to it; closes on success.
    void btn1Click();
    // The class button: chooses a class in the class dialog.
    void chooseClass();
    // An attribute button: chooses a name from the list of that table type into the input.
    void chooseAttribute(QLineEdit* input, int tableType);
    // The class every new article of the dialog starts with (the class chosen in the page's tree); 0 for
    // none.
    void setProposedClass(int classNo);
    int proposedClass() const { return proposedClass_; }

    QLineEdit* edtName = nullptr;
    QLineEdit* edtSn = nullptr;
    QLineEdit* cbbCls = nullptr;  // read-only, "12)饮料"
    QLineEdit* cbbPinPai = nullptr;
    QLineEdit* edtKG = nullptr;
    QLineEdit* cbbColor = nullptr;
    QLineEdit* edtDW = nullptr;
    QLineEdit* edtPrices = nullptr;
    QLineEdit* edtOutPrice = nullptr;
    QLineEdit* edtLow = nullptr;
    QLineEdit* edtHi = nullptr;
    QLineEdit* edtRemark = nullptr;
    QComboBox* cbbState = nullptr;
    QLineEdit* edtIMCode = nullptr;
    QPushButton* btn1 = nullptr;  // "...": change the code (modify mode)
    // The choose buttons beside the class and attribute inputs.
    QToolButton* btnCls = nullptr;
    QToolButton* btnPinPai = nullptr;
    QToolButton* btnKG = nullptr;
    QToolButton* btnColor = nullptr;
    QToolButton* btnDW = nullptr;

protected:
    // Empties the inputs and restores the defaults of a new article: in use, the proposed class.
    void clearInputs() override;

private:
    Operator currentOperator() const;
    bool autoCode() const { return settings().AutoSpCode; }
    // Reads the inputs for a write; nullopt after telling the user that a number cannot be read.
    std::optional<masterdata::GoodsRecord> recordToWrite();
    void focusInput(masterdata::GoodsInput input, bool selectAll);
    bool fillFromStore(const QString& code);
    // A box with its chooser button (F2 in the box opens it too) as a labelled cell of the field grid.
    QToolButton* chooser(const char* name, QLineEdit* input, const QString& caption, int row, int pair,
                         std::function<void()> choose);

    PageContext context_;
    int proposedClass_ = 0;
};

}  // namespace zv
