#pragma once

#include "services/Prompter.h"

class QInputDialog;
class QMessageBox;
class QWidget;

namespace zv {

// The desktop prompter: real message boxes, input box and file dialogs, each application-modal over
// the active window. A file dialog opens in the folder the caller names; a relative folder (such as
// "Backup") is the application home's folder for that purpose, and without a folder, or when the one
// named does not exist, it opens in the user's documents, never in the current directory. A message box shows
// the icon of its kind (information, warning, error, question) and is at least as wide as its caption needs,
// so that the title bar never cuts the caption. The boxes are built by makeBox() / makeInputDialog() so that
// their buttons and icons can be checked without showing them.
class WidgetPrompter : public Prompter {
public:
    enum class BoxKind { Info, Warning, Notice, Error, Question };

    // The application home that relative folders of file dialogs are taken from.
    void setHome(const QString& home) { home_ = home; }
    // Where a file dialog given dir starts (a folder, or a proposed file in an existing folder).
    static QString startFolder(const QString& dir, const QString& home);

    // A box of the given kind, not yet shown; the caller owns it (or its parent does).
    static QMessageBox* makeBox(BoxKind kind, const QString& text, const QString& caption, QWidget* parent);
    // The width a box needs for its caption and the title bar's buttons.
    static int minimumWidthFor(const QString& caption);
    // The input box, not yet shown; masked hides what is typed.
    static QInputDialog* makeInputDialog(const QString& caption, const QString& prompt,
                                         const QString& defaultText, bool masked, QWidget* parent);

    void ShowInfo(const QString& text, const QString& caption) override;
    void ShowWarning(const QString& text, const QString& caption) override;
    void ShowNotice(const QString& text, const QString& caption) override;
    void ShowError(const QString& text, const QString& caption) override;
    bool AskYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                    bool masked = false) override;
    QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString ExistingDirectory(const QString& caption, const QString& dir) override;

private:
    // Shows a box of the given kind and tells whether it was answered with Yes.
    static bool run(BoxKind kind, const QString& text, const QString& caption);

    QString home_;
};

}  // namespace zv
