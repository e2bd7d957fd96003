#include "services/ui/WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

namespace zv {

namespace {

QMessageBox::Icon iconOf(WidgetPrompter::BoxKind kind) {
    switch (kind) {
        case WidgetPrompter::BoxKind::Info:
        case WidgetPrompter::BoxKind::Notice:
            return QMessageBox::Information;
        case WidgetPrompter::BoxKind::Warning:
            return QMessageBox::Warning;
        case WidgetPrompter::BoxKind::Error:
            return QMessageBox::Critical;
        case WidgetPrompter::BoxKind::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Room beside the caption for the title bar's icon and buttons, which the window manager draws.
constexpr int kTitleBarExtra = 160;

}  // namespace

int WidgetPrompter::minimumWidthFor(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);  // title bars commonly use a bold face
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarExtra;
}

QMessageBox* WidgetPrompter::makeBox(BoxKind kind, const QString& text, const QString& caption,
                                     QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(caption);
    // Messages carry database texts and user input: never interpret them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(iconOf(kind));
    if (kind == BoxKind::Question) {
        QPushButton* yes = box->addButton(QMessageBox::Yes);
        yes->setText(QStringLiteral("是(&Y)"));
        QPushButton* no = box->addButton(QMessageBox::No);
        no->setText(QStringLiteral("否(&N)"));
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
    } else {
        QPushButton* ok = box->addButton(QMessageBox::Ok);
        ok->setText(QStringLiteral("确定"));
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    // A short message would make the box narrower than its caption, and the title bar would cut the
    // caption off: a spacer across the box's grid keeps it wide enough. (Added last: the setters above
    // rebuild the layout.)
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(minimumWidthFor(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

QInputDialog* WidgetPrompter::makeInputDialog(const QString& caption, const QString& prompt,
                                              const QString& defaultText, bool masked, QWidget* parent) {
    auto* dlg = new QInputDialog(parent);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->setWindowTitle(caption);
    dlg->setInputMode(QInputDialog::TextInput);
    dlg->setLabelText(prompt);
    dlg->setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dlg->setTextValue(defaultText);
    dlg->setOkButtonText(QStringLiteral("确定"));
    dlg->setCancelButtonText(QStringLiteral("取消"));
    return dlg;
}

bool WidgetPrompter::run(BoxKind kind, const QString& text, const QString& caption) {
    std::unique_ptr<QMessageBox> box(makeBox(kind, text, caption, QApplication::activeWindow()));
    box->exec();
    return box->standardButton(box->clickedButton()) == QMessageBox::Yes;
}

void WidgetPrompter::ShowInfo(const QString& text, const QString& caption) {
    run(BoxKind::Info, text, caption);
}

void WidgetPrompter::ShowWarning(const QString& text, const QString& caption) {
    run(BoxKind::Warning, text, caption);
}

void WidgetPrompter::ShowNotice(const QString& text, const QString& caption) {
    run(BoxKind::Notice, text, caption);
}

void WidgetPrompter::ShowError(const QString& text, const QString& caption) {
    run(BoxKind::Error, text, caption);
}

bool WidgetPrompter::AskYesNo(const QString& text, const QString& caption) {
    return run(BoxKind::Question, text, caption);
}

std::optional<QString> WidgetPrompter::InputBox(const QString& caption, const QString& prompt,
                                                const QString& defaultText, bool masked) {
    std::unique_ptr<QInputDialog> dlg(
        makeInputDialog(caption, prompt, defaultText, masked, QApplication::activeWindow()));
    if (dlg->exec() != QDialog::Accepted) return std::nullopt;
    return dlg->textValue();
}

QString WidgetPrompter::startFolder(const QString& dir, const QString& home) {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir()) documents = QDir::homePath();
    const QString given = dir.trimmed();
    if (given.isEmpty()) return documents;
    // A relative name would otherwise be taken from the current directory.
    const bool relative = QFileInfo(given).isRelative();
    if (relative && home.isEmpty()) return documents;
    const QString path = relative ? QDir(home).filePath(given) : given;
    const QFileInfo info(path);
    // An existing folder or file, or a proposed file name in an existing folder ("Backup/备份.db"); a
    // bare relative name that does not exist is a purpose folder the home does not have.
    const bool proposal = info.absoluteDir().exists() && (!relative || given.contains(u'/'));
    if (info.exists() || proposal) return QDir::cleanPath(path);
    return documents;
}

QString WidgetPrompter::OpenFileName(const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, startFolder(dir, home_),
                                        filter);
}

QString WidgetPrompter::SaveFileName(const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, startFolder(dir, home_),
                                        filter);
}

QString WidgetPrompter::ExistingDirectory(const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, startFolder(dir, home_));
}

}  // namespace zv
