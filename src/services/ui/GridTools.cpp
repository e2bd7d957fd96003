#include "services/ui/GridTools.h"

#include "services/Common.h"
#include "services/ControlNames.h"
#include "services/Gbk.h"
#include "services/Money.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/Workbook.h"
#include "services/ui/GridDelegate.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zv {

namespace {

// Excel's limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxCellChars = 32767;

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// A number a spreadsheet can hold: not infinite, not NaN.
bool isNumber(const QVariant& v) {
    if (!isNumberCell(v)) return false;
    return v.metaType() == QMetaType::fromType<Money>() || std::isfinite(v.toDouble());
}

double numberOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>().toDouble();
    return v.toDouble();
}

// The spreadsheet number format that shows a number as the grid's text for it does: "0", "0.00",
// "#,##0.00", with the currency symbol in front when the text has it. Empty (the General format) for
// a text that is no plain number.
QString numberFormatFor(const QString& shown) {
    static const QRegularExpression plain(
        QStringLiteral("^-?(￥?)-?([0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = plain.match(shown.trimmed());
    if (!m.hasMatch()) return {};
    QString format = m.captured(2).contains(u',') ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!m.captured(3).isEmpty()) format += u'.' + QString(m.captured(3).size(), u'0');
    if (!m.captured(1).isEmpty()) format.prepend(QStringLiteral("\"￥\""));
    return format;
}

// The logical indexes of a header's sections in visual order, hidden ones left out.
std::vector<int> visibleSections(const QHeaderView* header, int count) {
    std::vector<int> out;
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical)) out.push_back(logical);
    }
    return out;
}

// Rows in the order the view shows them; hidden rows are data too and are kept.
std::vector<int> rowsInViewOrder(const QHeaderView* header, int count) {
    std::vector<int> out;
    out.reserve(count);
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        out.push_back(logical >= 0 ? logical : visual);
    }
    return out;
}

// A sheet name the workbook accepts: at most 31 characters, none of []:*?/\ and no apostrophe at
// either end; empty when nothing usable is left (the workbook then names the sheet itself).
QString usableSheetName(const QString& wanted) {
    QString name = wanted.trimmed();
    static const QRegularExpression refused(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.remove(refused);
    name = name.left(31);
    while (name.startsWith(u'\'')) name.remove(0, 1);
    while (name.endsWith(u'\'')) name.chop(1);
    return name.trimmed();
}

bool writeSheet(lxw_workbook* book, QTableView* grid, QString* error, const QString& sheetName) {
    const QAbstractItemModel* model = grid->model();
    const std::vector<int> columns = visibleSections(grid->horizontalHeader(), model->columnCount());
    const std::vector<int> rows = rowsInViewOrder(grid->verticalHeader(), model->rowCount());
    if (static_cast<qsizetype>(rows.size()) + 1 > kMaxRows ||
        static_cast<qsizetype>(columns.size()) > kMaxColumns) {
        setError(error, QStringLiteral("数据超出了 Excel 表格的行数或列数上限，无法导出。"));
        return false;
    }
    const QByteArray name = usableSheetName(sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.isEmpty() ? nullptr : name.constData());
    lxw_format* bold = workbook_add_format(book);
    if (!sheet || !bold) {
        setError(error, QStringLiteral("无法创建 Excel 工作表。"));
        return false;
    }
    format_set_bold(bold);
    // One format object per number format, as the workbook wants them.
    QHash<QString, lxw_format*> numberFormats;
    auto numberFormat = [&](const QString& code) -> lxw_format* {
        if (code.isEmpty()) return nullptr;
        if (lxw_format* f = numberFormats.value(code)) return f;
        lxw_format* f = workbook_add_format(book);
        if (f) format_set_num_format(f, code.toUtf8().constData());
        numberFormats.insert(code, f);
        return f;
    };

    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString& text, lxw_format* fmt) {
        if (text.isEmpty()) return LXW_NO_ERROR;
        return worksheet_write_string(sheet, r, c, text.left(kMaxCellChars).toUtf8().constData(), fmt);
    };
    auto fail = [&](lxw_error rc) {
        setError(error, QStringLiteral("写入 Excel 单元格失败：%1").arg(QString::fromUtf8(lxw_strerror(rc))));
        return false;
    };

    for (size_t c = 0; c < columns.size(); ++c) {
        const QString title = model->headerData(columns[c], Qt::Horizontal, Qt::DisplayRole).toString();
        if (lxw_error rc = writeText(0, static_cast<lxw_col_t>(c), title, bold)) return fail(rc);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto sheetRow = static_cast<lxw_row_t>(r + 1);
        for (size_t c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(rows[r], columns[c]);
            QVariant value = model->data(index, Qt::EditRole);
            if (!value.isValid()) value = model->data(index, Qt::DisplayRole);
            const QString shown = shownText(grid, index);
            lxw_error rc = LXW_NO_ERROR;
            if (isNumber(value))
                rc = worksheet_write_number(sheet, sheetRow, static_cast<lxw_col_t>(c), numberOf(value),
                                            numberFormat(numberFormatFor(shown)));
            else
                rc = writeText(sheetRow, static_cast<lxw_col_t>(c), shown, nullptr);
            if (rc) return fail(rc);
        }
    }
    return true;
}

// Moves the finished file over the target; rename() replaces an existing file atomically on POSIX.
bool replaceFile(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    return QFile::exists(to) && QFile::remove(to) && QFile::rename(from, to);
}

// Columns widths are counted in characters, as the user reads them.
int textWidth(const QString& text) {
    return gbkLength(text);
}

}  // namespace

QString exportFileName(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return fileName.chopped(4) + QLatin1String(".xlsx");
    return xlsxFileName(fileName);
}

QString xlsxFileName(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return fileName;
    return fileName + QLatin1String(".xlsx");
}

bool ExportGridToXls(QTableView* grid, const QString& fileName, QString* error, const QString& sheetName) {
    if (!grid || !grid->model()) {
        setError(error, QStringLiteral("没有可导出的数据。"));
        return false;
    }
    // Every row, not only those a lazily fetching model has loaded so far.
    QAbstractItemModel* model = grid->model();
    if (auto* list = qobject_cast<SqlListModel*>(model)) {
        list->fetchAll();
        if (!list->lastError().isEmpty()) {
            setError(error, list->lastError());
            return false;
        }
    }
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    const QString target = QFileInfo(xlsxFileName(fileName)).absoluteFilePath();
    const QFileInfo targetInfo(target);
    if (!targetInfo.absoluteDir().exists()) {
        setError(error,
                 QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(targetInfo.absolutePath())));
        return false;
    }
    if (targetInfo.isDir()) {
        setError(error, QStringLiteral("已有同名的文件夹：%1").arg(QDir::toNativeSeparators(target)));
        return false;
    }

    // Reserves a unique name beside the target; removed again unless it became the target.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX.tmp"));
    if (!temp.open()) {
        setError(error, QStringLiteral("无法在该文件夹中创建文件：%1（%2）")
                            .arg(QDir::toNativeSeparators(targetInfo.absolutePath()), temp.errorString()));
        return false;
    }
    temp.close();

    Workbook book(temp.fileName());
    if (!book.get()) {
        setError(error, QStringLiteral("无法创建 Excel 文件。"));
        return false;
    }
    if (!writeSheet(book.get(), grid, error, sheetName)) return false;
    if (lxw_error rc = book.close()) {
        setError(error, QStringLiteral("写入文件失败：%1（%2）")
                            .arg(QDir::toNativeSeparators(target), QString::fromUtf8(lxw_strerror(rc))));
        return false;
    }
    SetUsualFileMode(temp.fileName());
    if (!replaceFile(temp.fileName(), target)) {
        setError(error, QStringLiteral("无法保存文件：%1，请确认该文件没有被其他程序打开。")
                            .arg(QDir::toNativeSeparators(target)));
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

bool OpenExportedFile(const QString& file) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return true;
    prompter().ShowWarning(QStringLiteral("没有找到可以打开该文件的电子表格程序，文件已保存在：") +
                               QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
                           kCaptionWarning);
    return false;
}

void FitGridColumns(QTableView* grid) {
    if (!grid || !grid->model()) return;
    const QAbstractItemModel* model = grid->model();
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    // The row whose empty cells give a column a minimum width; the first row when none is current.
    int currentRow = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    if (currentRow >= rows) currentRow = -1;

    const int charWidth = grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int col = 0; col < columns; ++col) {
        const bool currentEmpty = currentRow < 0 || shownText(grid, model->index(currentRow, col)).isEmpty();
        int width =
            currentEmpty ? 10 : textWidth(model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int row = 0; row < rows; ++row) {
            const QString text = shownText(grid, model->index(row, col));
            if (!text.isEmpty()) width = std::max(width, textWidth(text.trimmed()));
        }
        grid->setColumnWidth(col, (width + 5) * charWidth);
    }
}

void ClearInputs(QWidget* form) {
    if (!form) return;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // A spin box's own line edit shows its value; emptying it would only hide the value.
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) continue;
        edit->clear();
    }
    for (QTextEdit* edit : form->findChildren<QTextEdit*>()) edit->clear();
    for (QPlainTextEdit* edit : form->findChildren<QPlainTextEdit*>()) edit->clear();
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTimeEdit* edit : form->findChildren<QDateTimeEdit*>()) edit->setDateTime(now);
}

namespace {

bool isKeptButton(const QWidget* w) {
    return w->objectName().compare(QLatin1String("btnClose"), Qt::CaseInsensitive) == 0 ||
           w->objectName().compare(controls::btnPrint, Qt::CaseInsensitive) == 0;
}

// Disables each child of parent unless it is, or holds, a kept button; those are enabled and their
// children treated the same way. A disabled widget disables everything inside it, so no descendant
// of a disabled child needs touching.
void lockChildren(QWidget* parent, const QSet<QWidget*>& keep) {
    for (QObject* obj : parent->children()) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || w->isWindow()) continue;
        if (keep.contains(w)) {
            w->setEnabled(true);
            lockChildren(w, keep);
        } else {
            w->setEnabled(false);
        }
    }
}

}  // namespace

void LockInputs(QWidget* form) {
    if (!form) return;
    QSet<QWidget*> keep;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!isKeptButton(w)) continue;
        for (QWidget* p = w; p && p != form; p = p->parentWidget()) keep.insert(p);
    }
    lockChildren(form, keep);
}

}  // namespace zv
