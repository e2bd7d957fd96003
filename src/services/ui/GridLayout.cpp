/*
 * Keeps each form's grid column layout in a JSON file named after the form. SaveDBGridCol writes
 * each column's title, visual position, width and hidden state, and GetDBGridCol matches saved
 * entries to columns by title and applies them again. FitDBGridCol instead sizes columns to their
 * titles and loaded content. GridLayoutKeeper ties these together: restore tries the file and
 * falls back to fitting, operator moves and resizes set arranged_, and save writes only a layout
 * that was restored or arranged, so a layout that was only fitted is never stored.
 */
#include "services/ui/GridLayout.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTableView>

#include <algorithm>
#include <optional>

namespace zv {

namespace {

// Top-level JSON key under which the layout object is stored.
const QString kSection = QStringLiteral("DBGridParams");
// The widest a fitted column gets: a long name or note is cut rather than pushing the rest away.
constexpr int kMaxFitWidth = 320;
// Files of any other version are ignored as if missing.
constexpr int kLayoutVersion = 1;
// Width given to every column when no saved layout exists.
constexpr int kDefaultWidth = 100;

// Example: form " Sales " with directory "grids" gives "grids/Sales.db"; an empty directory gives
// a path relative to the working directory.
QString layoutFile(const QString& formName, const QString& gridDbDir) {
    QString dir = gridDbDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return dir + formName.trimmed() + QStringLiteral(".db");
}

QString titleOf(const QAbstractItemModel* model, int column) {
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
}

struct SavedColumn {
    QString title;
    int position = 0;
    int width = 0;
    bool hidden = false;
};

// The columns stored in the file, by saved position; nullopt when the file is missing or unusable.
std::optional<QList<SavedColumn>> readLayout(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject params = doc.object().value(kSection).toObject();
    // A missing section or version reads as 0 and fails this check.
    if (params.value(QStringLiteral("version")).toInt() != kLayoutVersion) return std::nullopt;
    QList<SavedColumn> columns;
    const QJsonArray list = params.value(QStringLiteral("columns")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        SavedColumn c;
        c.title = o.value(QStringLiteral("title")).toString().trimmed();
        c.position = o.value(QStringLiteral("position")).toInt();
        c.width = o.value(QStringLiteral("width")).toInt();
        c.hidden = o.value(QStringLiteral("hidden")).toBool();
        // Entries without a title cannot be matched to a column and are dropped.
        if (!c.title.isEmpty()) columns << c;
    }
    // The sort is stable, so entries with equal positions keep their order in the file.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const SavedColumn& a, const SavedColumn& b) { return a.position < b.position; });
    return columns;
}

// A cell that shows nothing: no value, blank text, no date.
bool isBlank(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.metaType().id()) {
        case QMetaType::QString:
            return v.toString().trimmed().isEmpty();
        case QMetaType::QDateTime:
            return !v.toDateTime().isValid();
        case QMetaType::QDate:
            return !v.toDate().isValid();
        // Any other type counts as showing something, numbers included, even 0.
        default:
            return false;
    }
}

}  // namespace

bool GetDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir) {
    if (!grid || !grid->model()) return false;
    const QAbstractItemModel* model = grid->model();
    QHeaderView* header = grid->horizontalHeader();
    const int count = model->columnCount();

    const std::optional<QList<SavedColumn>> saved = readLayout(layoutFile(formName, gridDbDir));
    // With no usable file, all columns get 100 pixels and the caller is told nothing was restored.
    if (!saved) {
        for (int c = 0; c < count; ++c) grid->setColumnWidth(c, kDefaultWidth);
        return false;
    }

    // Each saved entry takes the first column of its title not yet taken, so repeated titles keep
    // their own settings. Matched columns are placed in saved order at the front.
    QList<bool> taken(count, false);
    int target = 0;
    for (const SavedColumn& s : *saved) {
        int column = -1;
        // Example: columns 2 and 5 are both titled Qty; the first saved Qty entry takes column 2
        // and the second takes column 5.
        for (int c = 0; c < count && column < 0; ++c)
            if (!taken[c] && titleOf(model, c) == s.title) column = c;
        // A saved title with no column left is skipped without advancing the target, so the
        // remaining matches close up.
        if (column < 0) continue;
        taken[column] = true;
        const int from = header->visualIndex(column);
        // moveSection works on visual indexes, hence the lookup; columns not named in the file end
        // up after all matched ones.
        if (from != target) header->moveSection(from, target);
        ++target;
        if (s.width > 0) {
            // The section is shown before resizing so the saved width is applied; the saved hidden
            // state is applied afterwards.
            header->showSection(column);
            header->resizeSection(column, s.width);
        }
        header->setSectionHidden(column, s.hidden);
    }
    // True once a file was read, even if no title matched.
    return true;
}

void FitDBGridCol(QTableView* grid) {
    if (!grid || !grid->model()) return;
    constexpr int kFitRows = 200;
    constexpr int kPadding = 8;
    constexpr int kMinWidth = 40;
    constexpr int kEmptyMaxWidth = 72;
    const QAbstractItemModel* model = grid->model();
    QHeaderView* header = grid->horizontalHeader();
    // Only the rows loaded already: fitting never reads more of a lazily fetching list.
    const int rows = std::min(model->rowCount(), kFitRows);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        // The header's own size hint stands for the title's width.
        const int title = header->sectionSizeHint(c);
        int content = 0;
        bool empty = true;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = model->index(r, c);
            if (isBlank(index.data(Qt::DisplayRole))) continue;
            empty = false;
            content = std::max(content, grid->sizeHintForIndex(index).width());
        }
        int width = std::max(title, content) + kPadding;
        // A column whose loaded cells are all blank is held to its title width, but no more than
        // 72 pixels, so empty columns take little room. With no rows at all, the title width plus
        // padding applies.
        if (rows > 0 && empty) width = std::min(title, kEmptyMaxWidth);
        // Example: title 60 and content 400 give 408, which is clamped to 320; a result of 20
        // becomes 40.
        grid->setColumnWidth(c, std::clamp(width, kMinWidth, kMaxFitWidth));
    }
}

GridLayoutKeeper::GridLayoutKeeper(QTableView* grid, QString formName, QObject* parent)
    : QObject(parent), grid_(grid), formName_(std::move(formName)) {
    QHeaderView* header = grid_->horizontalHeader();
    // What the operator does to the columns; the program's own fitting and restoring do not count.
    auto changed = [this] {
        // Programmatic changes run with fitting_ set, so only the operator's resizes and moves
        // mark the layout as arranged.
        if (!fitting_) arranged_ = true;
    };
    connect(header, &QHeaderView::sectionResized, this, changed);
    connect(header, &QHeaderView::sectionMoved, this, changed);
}

bool GridLayoutKeeper::restore(const QString& gridDbDir) {
    if (!grid_ || !grid_->model()) return false;
    fitting_ = true;
    // fitting_ guards the moves and resizes GetDBGridCol makes; an empty directory skips the file
    // entirely.
    restored_ = !gridDbDir.isEmpty() && GetDBGridCol(formName_, grid_, gridDbDir);
    fitting_ = false;
    if (restored_) return true;
    fit();
    // A grid that had no rows yet is fitted again to its first rows.
    QAbstractItemModel* model = grid_->model();
    // Earlier connections are dropped so that repeated restore calls do not fit twice per signal.
    disconnect(resetConnection_);
    disconnect(insertConnection_);
    resetConnection_ = connect(model, &QAbstractItemModel::modelReset, this, &GridLayoutKeeper::rowsArrived);
    insertConnection_ =
        connect(model, &QAbstractItemModel::rowsInserted, this, &GridLayoutKeeper::rowsArrived);
    return false;
}

void GridLayoutKeeper::fit() {
    if (!grid_) return;
    fitting_ = true;
    FitDBGridCol(grid_);
    // The caller's minimum for each column can widen a fitted column, but never beyond the fitting
    // cap.
    if (minimum_ && grid_->model()) {
        for (int c = 0; c < grid_->model()->columnCount(); ++c) {
            if (grid_->isColumnHidden(c)) continue;
            const int least = std::min(minimum_(c), kMaxFitWidth);
            if (least > grid_->columnWidth(c)) grid_->setColumnWidth(c, least);
        }
    }
    fitting_ = false;
    // Records whether fitting saw rows, so rowsArrived fits only once, after the first data
    // arrives.
    fittedWithRows_ = grid_->model() && grid_->model()->rowCount() > 0;
}

void GridLayoutKeeper::programChange(const std::function<void()>& change) {
    fitting_ = true;
    change();
    fitting_ = false;
    // Fits again after the program changes columns, unless a saved or operator-made layout should
    // be kept.
    if (!restored_ && !arranged_) fit();
}

void GridLayoutKeeper::rowsArrived() {
    // Stops once the layout is restored, arranged or already fitted with rows.
    if (restored_ || arranged_ || fittedWithRows_ || !grid_ || !grid_->model()) return;
    if (grid_->model()->rowCount() > 0) fit();
}

void GridLayoutKeeper::save(const QString& gridDbDir) {
    // A layout that was only fitted is not saved, so later runs fit again to their own data.
    if (!grid_ || gridDbDir.isEmpty() || !(restored_ || arranged_)) return;
    SaveDBGridCol(formName_, grid_, gridDbDir);
}

void SaveDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir) {
    if (!grid || !grid->model()) return;
    const QAbstractItemModel* model = grid->model();
    QHeaderView* header = grid->horizontalHeader();
    QJsonArray columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        const bool hidden = header->isSectionHidden(c);
        int width = header->sectionSize(c);
        if (hidden) {
            // A hidden section reports no size; showing it briefly gives back the width it will have.
            header->showSection(c);
            width = header->sectionSize(c);
            header->hideSection(c);
        }
        // The position is the visual index, which readLayout sorts by; the title is the display
        // text GetDBGridCol matches on.
        columns.append(QJsonObject{{QStringLiteral("title"), titleOf(model, c)},
                                   {QStringLiteral("position"), header->visualIndex(c)},
                                   {QStringLiteral("width"), width},
                                   {QStringLiteral("hidden"), hidden}});
    }
    const QJsonObject params{{QStringLiteral("version"), kLayoutVersion},
                             {QStringLiteral("columns"), columns}};
    const QString path = layoutFile(formName, gridDbDir);
    // Creates the directory when it is missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous layout in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QJsonDocument(QJsonObject{{kSection, params}}).toJson());
    f.commit();
}

}  // namespace zv
