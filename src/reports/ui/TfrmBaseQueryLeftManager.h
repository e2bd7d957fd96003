#pragma once

#include "reports/ui/TfrmBaseQueryManager.h"

#include <QList>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;

namespace zv {

class AuditOptions;
class FilterPair;

// A report window with the left page "查询信息" (pgLeft / tsLeft beside the grid in a splitter), laid out
// from the declaration: the period dDate1 / dDate2, the report's quick period choices (cbbMonth,
// cbbYear or the radio group "快速选项"), its shapes (the combo cbbType under "报表类型", or a radio
// group), its filter pairs (btn<name> / cbb<name>, each value box opening its picker when dropped
// down), the audit radios "状态选项" where the report has them, and 生成报表 (btnCount). The report runs
// once when the window is first shown, and again on 生成报表, 刷新 and a click on an audit radio.
class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    TfrmBaseQueryLeftManager(const reports::Report& report, const bills::BillContext& context,
                             const print::ReportContext& printing, QWidget* parent = nullptr);

    reports::FilterState filterState() const override;
    QDate beginDate() const override;
    QDate endDate() const override;

    // The day the default period and the quick choices count from (today unless a test fixes it).
    void setToday(const QDate& day);
    QDate today() const;
    // Applies a quick period choice (an item of cbbMonth or cbbYear, or a quick radio's caption).
    void choosePeriod(const QString& choice);
    FilterPair* filterPair(const QString& label) const;

    QTabWidget* pgLeft = nullptr;
    QSplitter* splitter = nullptr;
    QDateEdit* dDate1 = nullptr;
    QDateEdit* dDate2 = nullptr;
    QComboBox* cbbMonth = nullptr;
    QComboBox* cbbYear = nullptr;
    QGroupBox* grpQuick = nullptr;
    QComboBox* cbbType = nullptr;
    QGroupBox* grpType = nullptr;
    QButtonGroup* types = nullptr;
    AuditOptions* audit = nullptr;
    QPushButton* btnCount = nullptr;

protected:
    // The first run, as the window opens: an error there says "初始化失败。" with its cause.
    void FormShow() override;

private:
    QDate today_;
    QList<FilterPair*> filters_;
};

// A report window without the left page.
class TfrmBaseQueryNotLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    using TfrmBaseQueryManager::TfrmBaseQueryManager;
};

}  // namespace zv
