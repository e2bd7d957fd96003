#pragma once

#include "services/ui/TfrmBase.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zv {

class AppPaths;
class AccountSetList;
namespace settings {
class Settings;
}

// The new-account-set dialog: name, note and password. A new set is a copy of the template plus a row
// in the list.
class TfrmAddDB : public TfrmBase {
    Q_OBJECT
public:
    TfrmAddDB(const AppPaths& paths, const settings::Settings& settings, AccountSetList& list,
              QWidget* parent = nullptr);

    QLineEdit* edtName;
    QPlainTextEdit* mmNote;
    QLineEdit* edtPWD;
    QPushButton* btnYes;
    QPushButton* btnClose;

    // The name of the set this dialog created; empty when none was created.
    QString createdName() const { return created_; }

public slots:
    void btnYesClick();

private:
    void refuse(const QString& text, bool selectName);

    const AppPaths& paths_;
    const settings::Settings& settings_;
    AccountSetList& list_;
    QString created_;
};

}  // namespace zv
