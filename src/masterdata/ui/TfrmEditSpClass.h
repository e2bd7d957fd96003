#pragma once

#include "masterdata/ui/TfrmBaseInput.h"

#include <QString>

class QTreeWidget;

namespace zv {

class Db;

// The goods class dialog: keeps the class tree of ZlSpClass (add beside, add below, rename, delete)
// and lets the goods dialog choose a class. The code input of its base is not used.
class TfrmEditSpClass : public TfrmBaseInput {
    Q_OBJECT
public:
    explicit TfrmEditSpClass(Db& db, QWidget* parent = nullptr);

    // Loads the tree and clears FClassName without showing the dialog.
    void Open();
    // Open, then shows the dialog modally; afterwards FClassName holds the chosen class or is empty.
    void ShowME();

    // The chosen class as its number, ")" and its name ("12)饮料"); empty when none was chosen.
    QString FClassName;

    QTreeWidget* tvClass = nullptr;
    // btnAdd "新增同级分类", btnSave "修改当前分类" and btnClose "关闭" are the base's buttons.
    QPushButton* btnAddSubClass = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* BitBtn1 = nullptr;  // choose

public slots:
    void btnAddClick();
    void btnAddSubClassClick();
    void btnSaveClick();
    void btnDelClick();
    // Takes the current class as the choice and closes; the root or no class is refused with a note.
    void choose();

private:
    Db& db_;
};

}  // namespace zv
