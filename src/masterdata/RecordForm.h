#pragma once

#include "services/SysSettings.h"

#include <QString>

#include <optional>

namespace zv {

class Db;

// What a record dialog does with its controls, and the record's own check and writes. The dialog
// implements it; tests fake it, so that the modes and the save sequence run without widgets.
class RecordFormHost {
public:
    virtual ~RecordFormHost() = default;

    virtual void setCaption(const QString& caption) = 0;
    // Every edit and memo emptied, every date picker set to today.
    virtual void clearInputs() = 0;
    // Every control disabled except the close and print buttons.
    virtual void lockInputs() = 0;
    virtual void setCodeEnabled(bool enabled) = 0;
    virtual void setAddEnabled(bool enabled) = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    // Focuses the code input when it is visible and enabled, else the first input that takes typing.
    virtual void focusCode() = 0;
    virtual void setCode(const QString& code) = 0;
    virtual void closeForm() = 0;

    // False ends the save without a further message: the check has told the user and focused the
    // faulty input.
    virtual bool checkInput() = 0;
    // Store the new or changed record; false when the dialog has told the user why not and stays open
    // with the input. An exception is shown by the save sequence.
    virtual bool insertRecord() = 0;
    virtual bool updateRecord() = 0;
};

// The question before a record dialog with typed, unsaved input closes.
inline const QString kRecordDiscardChanges =
    QStringLiteral("本记录已修改但尚未保存，关闭窗口将放弃这些修改，是否关闭？");

// The series a dialog draws automatic codes from.
struct AutoCodeRule {
    QString table;
    QString field;
    QString prefix;
};

// The automatic code of a dialog by its form name (compared without regard to case) when its setting
// is on: goods (frmEditSp, AutoSpCode) "S", partners (frmEditCustom, AutoCusCode) "K", employees
// (frmEditEmployee, AutoEmpCode) "E"; nullopt otherwise.
std::optional<AutoCodeRule> autoCodeRule(const QString& formName, const settings::Values& settings);

// The modes and the save sequence of a master-record dialog.
class RecordForm {
public:
    // FOpt.
    enum Mode { Add = 0, Modify = 1, View = 2 };
    enum class SaveResult {
        Aborted,   // the check failed
        Inserted,  // stored; the dialog is ready for the next record
        Updated,   // stored; the dialog closes
        Failed,    // not stored; the dialog stays open with the input
        Refused,   // view mode
    };

    static QString captionOf(int mode);

    // db and autoCode: where the next automatic code comes from after a record is stored or btnAdd
    // is pressed; without them the code is left empty.
    explicit RecordForm(RecordFormHost& host, Db* db = nullptr, std::optional<AutoCodeRule> autoCode = {});

    int FOpt() const { return mode_; }
    // The code given to EditRecord / ViewRecord; empty in add mode.
    const QString& code() const { return code_; }
    // How many records were stored since the dialog opened.
    int savedCount() const { return saved_; }

    // Add mode: caption "新增记录", inputs cleared.
    void AddRecord();
    // Modify mode: the code input and btnAdd disabled, caption "修改记录".
    void EditRecord(const QString& code);
    // View mode: every input locked, caption "查看记录".
    void ViewRecord(const QString& code);
    // btnAdd: back to add mode with cleared inputs, the code focused, save enabled, btnAdd disabled,
    // and the next automatic code filled in when the dialog has one.
    void NewRecord();
    // btnSave.
    SaveResult Save();
    // Whether the dialog may close: always in view mode and when nothing was typed since the record was
    // shown or stored (inputChanged false); otherwise only when the operator agrees to drop the input.
    bool mayClose(bool inputChanged) const;

private:
    RecordFormHost& host_;
    Db* db_;
    std::optional<AutoCodeRule> autoCode_;
    int mode_ = Add;
    QString code_;
    int saved_ = 0;
};

}  // namespace zv
