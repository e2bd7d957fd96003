#pragma once

#include "masterdata/RecordForm.h"
#include "masterdata/ui/TfrmBaseInput.h"
#include "services/SysSettings.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace zv {

class Db;

// Root of the master-record dialogs, with the add (FOpt 0), modify (1) and view (2) modes and the save
// sequence of RecordForm. A concrete dialog adds its inputs, overrides CheckInput, InsertRecord and
// UpdateRecord, and extends prepareAdd / prepareEdit / prepareView: it calls the base first, then fills
// its inputs. AddRecord / EditRecord / ViewRecord prepare the mode and show the dialog modally.
class TfrmBaseBaseInfoInput : public TfrmBaseInput, protected RecordFormHost {
    Q_OBJECT
public:
    // db and settings: where the next automatic code comes from (by the dialog's object name; see
    // autoCodeRule). The object name must be set before the first save or btnAdd, normally in the
    // concrete dialog's constructor.
    TfrmBaseBaseInfoInput(Db* db, const settings::Values& settings, QWidget* parent = nullptr);
    ~TfrmBaseBaseInfoInput() override;

    int FOpt() const { return form().FOpt(); }
    // How many records were stored (or otherwise changed) while the dialog was open.
    int savedCount() const { return form().savedCount() + otherChanges_; }
    const RecordForm& form() const;

    // The record: this class accepts everything and stores nothing.
    virtual bool InsertRecord() { return true; }
    virtual bool UpdateRecord() { return true; }
    // False after telling the user what is wrong (and focusing the input): the save ends silently.
    virtual bool CheckInput() { return true; }

    // Each makes the dialog ready for its mode (prepare*) and shows it modally; edit and view show
    // nothing when the record could not be read.
    virtual void AddRecord();
    virtual void EditRecord(const QString& code);
    virtual void ViewRecord(const QString& code);

    // The modes without showing the dialog. False when the record could not be read (the user was told).
    virtual void prepareAdd();
    virtual bool prepareEdit(const QString& code);
    virtual bool prepareView(const QString& code);

    // btnAdd and btnSave.
    void btnAddClick();
    RecordForm::SaveResult btnSaveClick();

    // Whether anything was typed or chosen since the record was shown, stored or started afresh.
    bool inputChanged() const;
    // Esc, 关闭 and the window's close: a dialog with unsaved input asks first.
    void reject() override;

protected:
    void setCaption(const QString& caption) override;
    void clearInputs() override;
    void lockInputs() override;
    void setCodeEnabled(bool enabled) override;
    void setAddEnabled(bool enabled) override;
    void setSaveEnabled(bool enabled) override;
    // The code box when it takes input, else the first input in the tab order that does.
    void focusCode() override;
    void setCode(const QString& code) override;
    void closeForm() override;
    bool checkInput() override { return CheckInput(); }
    bool insertRecord() override { return InsertRecord(); }
    bool updateRecord() override { return UpdateRecord(); }

    RecordForm& form();
    // Counts a change of the stored data outside the save sequence (a code change), so that the list
    // reads its rows again when the dialog closes.
    void noteStored() { ++otherChanges_; }

    // The record dialogs' shared steps. For a new record with an enabled code box: with automatic codes
    // the next code is shown in the disabled box (only shown: it is drawn again when the record is stored)
    // and the focus goes to name, otherwise to the code.
    void proposeCode(bool automatic, QWidget* name, const std::function<QString()>& nextCode);
    // Shows the stored record through show, which returns false when there is none: then goneText, and
    // a failed read its error, are shown and the result is false.
    bool showStored(const std::function<bool()>& show, const QString& goneText);
    // Shows btn1 (the code change), enabled when the operator may modify records of the module and, where
    // the module governs it (ownRight), use btn1 too.
    void offerCodeChange(QPushButton* btn1, const QString& module, bool ownRight);
    // After a code change: the new code shown, the list told to read again, the dialog closed.
    void codeChanged(const QString& code);
    const settings::Values& settings() const { return settings_; }
    Db* db() const { return db_; }
    void showEvent(QShowEvent* event) override;
    // What the inputs hold now is the state a close compares with.
    void markClean();

private:
    // The content of every input, in a fixed order.
    QStringList inputState() const;

    Db* db_;
    settings::Values settings_;
    std::unique_ptr<RecordForm> form_;
    int otherChanges_ = 0;
    QStringList clean_;
};

}  // namespace zv
