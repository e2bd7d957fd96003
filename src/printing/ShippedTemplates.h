#pragma once

// The templates that ship with the program, built into it as resources: one per report kind that has
// a template, plus the two further sales-out layouts. A home's Reports folder gets every one it lacks;
// a template already there is kept unless it is, unedited, one that an earlier version shipped.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zv::print {

// File names ("采购进货.fr3", ...), sorted.
QStringList shippedTemplateNames();

// The content of a shipped template; empty for a name that is not shipped.
QByteArray shippedTemplate(const QString& fileName);

struct TemplateInstall {
    QStringList written;  // file names copied into the folder
    QStringList updated;  // unedited earlier versions replaced by the current one
    QStringList failed;   // "name: reason" for files that could not be written
};

// Creates reportsDir when missing and writes every shipped template whose file is not there (the
// name compared without regard to case, as the program looks templates up). An existing file is
// left as it is, unless its text is exactly that of a template an earlier version shipped: then it
// was never edited and gets the current version.
TemplateInstall installMissingTemplates(const QString& reportsDir);

}  // namespace zv::print
