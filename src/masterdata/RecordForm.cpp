/*
 * Drives a master-record dialog through its add, modify and view modes and its save sequence,
 * leaving every widget action to a RecordFormHost. autoCodeRule picks the automatic-code series
 * from the form name and the settings. RecordForm keeps the mode, the record's code and the count
 * of stored records, and calls the host to set captions, clear or lock inputs, check and store the
 * record. A save in add mode ends in NewRecord, which may draw the next automatic code from the
 * database.
 */
#include "masterdata/RecordForm.h"

#include "schema/Numbering.h"
#include "services/Error.h"
#include "services/Prompter.h"

#include <exception>

namespace zv {

std::optional<AutoCodeRule> autoCodeRule(const QString& formName, const settings::Values& settings) {
    // Trimmed and lowered first, so "frmEditSp" and " FRMEDITSP " both match "frmeditsp".
    const QString name = formName.trimmed().toLower();
    if (name == QLatin1String("frmeditsp") && settings.AutoSpCode)
        return AutoCodeRule{QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S")};
    if (name == QLatin1String("frmeditcustom") && settings.AutoCusCode)
        return AutoCodeRule{QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), QStringLiteral("K")};
    if (name == QLatin1String("frmeditemployee") && settings.AutoEmpCode)
        return AutoCodeRule{QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), QStringLiteral("E")};
    return std::nullopt;
}

// Any value other than Add or Modify, View included, gets the view caption.
QString RecordForm::captionOf(int mode) {
    switch (mode) {
        case Add:
            return QStringLiteral("新增记录");
        case Modify:
            return QStringLiteral("修改记录");
        default:
            return QStringLiteral("查看记录");
    }
}

RecordForm::RecordForm(RecordFormHost& host, Db* db, std::optional<AutoCodeRule> autoCode)
    : host_(host), db_(db), autoCode_(std::move(autoCode)) {}

void RecordForm::AddRecord() {
    mode_ = Add;
    code_.clear();
    host_.setCaption(captionOf(Add));
    host_.clearInputs();
}

void RecordForm::EditRecord(const QString& code) {
    mode_ = Modify;
    code_ = code;
    host_.setCodeEnabled(false);
    host_.setAddEnabled(false);
    host_.setCaption(captionOf(Modify));
}

void RecordForm::ViewRecord(const QString& code) {
    host_.lockInputs();
    mode_ = View;
    code_ = code;
    host_.setCaption(captionOf(View));
}

void RecordForm::NewRecord() {
    mode_ = Add;
    code_.clear();
    host_.setCaption(captionOf(Add));
    host_.clearInputs();
    host_.focusCode();
    host_.setSaveEnabled(true);
    host_.setAddEnabled(false);
    // Without a database or a rule the code stays empty; a failed draw is shown and leaves the
    // form in add mode with the code input cleared.
    if (autoCode_ && db_) {
        try {
            host_.setCode(nextAutoCode(*db_, autoCode_->table, autoCode_->field, autoCode_->prefix));
        } catch (const std::exception& e) {
            prompter().ShowError(errorText(e), kCaptionError);
        }
    }
}

RecordForm::SaveResult RecordForm::Save() {
    // Which message an escaping error gets depends on the mode the save began in.
    const int mode = mode_;
    try {
        // The check runs before the mode is tested, so in view mode a failing check yields Aborted
        // rather than Refused.
        if (!host_.checkInput()) return SaveResult::Aborted;
        if (mode == Add) {
            if (!host_.insertRecord()) return SaveResult::Failed;
            // Counted before NewRecord runs; a failed code draw in NewRecord shows its own error
            // and does not change the Inserted result.
            ++saved_;
            prompter().ShowInfo(QStringLiteral("保存成功，可继续录入下笔记录。"), kCaptionInfo);
            NewRecord();
            return SaveResult::Inserted;
        }
        if (mode == Modify) {
            if (!host_.updateRecord()) return SaveResult::Failed;
            ++saved_;
            prompter().ShowInfo(QStringLiteral("保存成功，即将关闭该窗口。"), kCaptionInfo);
            host_.closeForm();
            return SaveResult::Updated;
        }
    } catch (const std::exception& e) {
        const QString lead =
            mode == Modify ? QStringLiteral("修改失败，错误信息：") : QStringLiteral("保存失败，错误信息：");
        prompter().ShowError(lead + errorText(e), kCaptionError);
        return SaveResult::Failed;
    }
    // Reached only when the check passed and the mode is neither Add nor Modify, i.e. in view
    // mode.
    prompter().ShowError(QStringLiteral("保存失败，不是新增或修改状态。"), kCaptionError);
    return SaveResult::Refused;
}

bool RecordForm::mayClose(bool inputChanged) const {
    // View mode never asks; in the other modes the question appears only when input changed, and a
    // No keeps the dialog open.
    if (mode_ == View || !inputChanged) return true;
    return prompter().AskYesNo(kRecordDiscardChanges, kCaptionQuestion);
}

}  // namespace zv
