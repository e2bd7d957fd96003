#pragma once

#include "services/Db.h"
#include "services/ui/TfrmBase.h"

#include <memory>

class QPushButton;
class QTableView;
class QStandardItemModel;

namespace zv {

class AppPaths;
class AccountSetList;
namespace settings {
class Settings;
}

// The account-set dialog: lists the account sets and lets the user enter one, create one, change its
// password or delete it. In network mode only entering remains. The list opens with the set entered
// last selected (a set just created after creating it), so that Enter opens the set the user works in.
class TfrmSelectDB : public TfrmBase {
    Q_OBJECT
public:
    TfrmSelectDB(const AppPaths& paths, settings::Settings& settings, DbType type, QWidget* parent = nullptr);
    ~TfrmSelectDB() override;

    // Opens the list database and loads the list. On failure shows the reason (and, in network mode,
    // the server dialog) and returns false: the program then ends.
    bool openList();
    // Runs the whole dialog: open, show modally; true and the chosen name when the user entered a set.
    static bool Execute(const AppPaths& paths, settings::Settings& settings, DbType type,
                        QString* accountSetName);

    bool CanLogin = false;
    QString accountSetName() const { return chosen_; }
    QString sDBPath() const;

    QTableView* DBGrid1;
    QPushButton* btnIn;
    QPushButton* btnNew;
    QPushButton* btnDel;
    QPushButton* btnMod;
    QPushButton* btnClose;

public slots:
    void LoadMultiDB();
    void btnInClick();
    void btnNewClick();
    void btnDelClick();
    void btnModClick();

private:
    QString selectedName() const;
    // Makes the set of that name current and selected; false when the list has no such set.
    bool selectSet(const QString& name);
    bool listEmpty() const;
    // The list database, as messages name it.
    QString listWhere() const;

    const AppPaths& paths_;
    settings::Settings& settings_;
    DbType type_;
    std::unique_ptr<AccountSetList> list_;
    QStandardItemModel* model_;
    QString chosen_;
};

}  // namespace zv
