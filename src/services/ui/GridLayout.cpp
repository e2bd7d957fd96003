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

const QString kSection = QStringLiteral("DBGridParams");
constexpr int kLayoutVersion = 1;
constexpr int kDefaultWidth = 100;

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
        if (!c.title.isEmpty()) columns << c;
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const SavedColumn& a, const SavedColumn& b) { return a.position < b.position; });
    return columns;
}

}  // namespace

bool GetDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir) {
    if (!grid || !grid->model()) return false;
    const QAbstractItemModel* model = grid->model();
    QHeaderView* header = grid->horizontalHeader();
    const int count = model->columnCount();

    const std::optional<QList<SavedColumn>> saved = readLayout(layoutFile(formName, gridDbDir));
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
        for (int c = 0; c < count && column < 0; ++c)
            if (!taken[c] && titleOf(model, c) == s.title) column = c;
        if (column < 0) continue;
        taken[column] = true;
        const int from = header->visualIndex(column);
        if (from != target) header->moveSection(from, target);
        ++target;
        if (s.width > 0) {
            header->showSection(column);
            header->resizeSection(column, s.width);
        }
        header->setSectionHidden(column, s.hidden);
    }
    return true;
}

void FitDBGridCol(QTableView* grid) {
    if (!grid || !grid->model()) return;
    grid->resizeColumnsToContents();
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) grid->setColumnWidth(c, std::clamp(grid->columnWidth(c) + 8, 60, 260));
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
        columns.append(QJsonObject{{QStringLiteral("title"), titleOf(model, c)},
                                   {QStringLiteral("position"), header->visualIndex(c)},
                                   {QStringLiteral("width"), width},
                                   {QStringLiteral("hidden"), hidden}});
    }
    const QJsonObject params{{QStringLiteral("version"), kLayoutVersion},
                             {QStringLiteral("columns"), columns}};
    const QString path = layoutFile(formName, gridDbDir);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QJsonDocument(QJsonObject{{kSection, params}}).toJson());
    f.commit();
}

}  // namespace zv
