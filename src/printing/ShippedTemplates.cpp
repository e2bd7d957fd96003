#include "printing/ShippedTemplates.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace zv::print {

namespace {

const QString kResourceDir = QStringLiteral(":/zorvan/templates/");

}  // namespace

QStringList shippedTemplateNames() {
    QStringList names = QDir(kResourceDir).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    return names;
}

QByteArray shippedTemplate(const QString& fileName) {
    if (fileName.contains(u'/') || fileName.contains(u'\\')) return {};
    QFile f(kResourceDir + fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

TemplateInstall installMissingTemplates(const QString& reportsDir) {
    TemplateInstall result;
    QDir dir(reportsDir);
    if (!dir.exists() && !QDir().mkpath(reportsDir)) {
        for (const QString& name : shippedTemplateNames())
            result.failed << QStringLiteral("%1：无法建立文件夹 %2").arg(name, reportsDir);
        return result;
    }
    QSet<QString> present;
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden)) present.insert(e.toLower());
    for (const QString& name : shippedTemplateNames()) {
        if (present.contains(name.toLower())) continue;
        QSaveFile out(dir.filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(shippedTemplate(name)) < 0 || !out.commit()) {
            result.failed << QStringLiteral("%1：%2").arg(name, out.errorString());
            continue;
        }
        result.written << name;
    }
    return result;
}

}  // namespace zv::print
