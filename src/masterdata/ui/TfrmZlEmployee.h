#pragma once

#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"

class QPushButton;

namespace zv {

// The employee page: every employee of the company, added and changed in TfrmEditEmployee. Bills name
// their handler by name, so an employee whose name a bill carries is not deleted. BitBtn1 recomputes
// the mnemonic codes of the employees shown.
class TfrmZlEmployee : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlEmployee(const PageContext& context, QWidget* parent = nullptr);

    // "生成拼音简码".
    void BitBtn1Click();
    // Deletes the current employee after asking, unless a bill names a handler of that name.
    void DelRecord() override;

    QPushButton* BitBtn1 = nullptr;
};

}  // namespace zv
