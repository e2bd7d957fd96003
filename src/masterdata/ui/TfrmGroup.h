#pragma once

#include "masterdata/AttributeLists.h"
#include "services/ui/TfrmBase.h"

#include <QString>

#include <memory>

class QPushButton;
class QTableWidget;

namespace zv {

class Db;

// The dialog that keeps one of the six attribute lists (colours, brands, sizes and models, stock in/out
// types, settlement methods, units) and lets the user choose a name from it.
class TfrmGroup : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGroup(Db& db, QWidget* parent = nullptr);
    ~TfrmGroup() override;

    // Shows the dialog modally for the list of that table type (1..6); afterwards FClassName holds the
    // chosen name, or is empty when none was chosen.
    void ShowME(int tableType);
    // Makes the dialog show the list of that table type (caption, names) without showing it; clears
    // FClassName. Throws std::invalid_argument for a table type outside 1..6.
    void Open(int tableType);

    int FTableType = 0;
    QString FClassName;

    QTableWidget* DBGrid = nullptr;  // one column "名称"
    QPushButton* btnAdd = nullptr;
    QPushButton* btnMod = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* BitBtn1 = nullptr;  // choose
    QPushButton* btnClose = nullptr;

    // The name in the current row; empty when there is none.
    QString currentName() const;

public slots:
    void btnAddClick();
    void btnModClick();
    void btnDelClick();
    // Takes the current name as the choice and closes; does nothing without one.
    void choose();

private:
    // Reads the list again and makes the row of that name current (the first row when it is absent).
    void reload(const QString& current = {});

    Db& db_;
    std::unique_ptr<masterdata::AttributeListService> list_;
};

}  // namespace zv
