#pragma once

#include "services/Prompter.h"

#include <QString>

namespace zv::masterdata {

// A message a master-data service leaves for its caller to show: the box, its text and its caption.
// An empty notice shows nothing.
struct Notice {
    enum class Box { None, Info, Warning, Error };
    Box box = Box::None;
    QString text;
    QString caption;

    static Notice info(const QString& text) { return {Box::Info, text, kCaptionInfo}; }
    static Notice warning(const QString& text) { return {Box::Warning, text, kCaptionWarning}; }
    static Notice error(const QString& text) { return {Box::Error, text, kCaptionError}; }

    bool isEmpty() const { return box == Box::None; }
    void show(Prompter& p) const {
        switch (box) {
            case Box::None:
                return;
            case Box::Info:
                return p.ShowInfo(text, caption);
            case Box::Warning:
                return p.ShowWarning(text, caption);
            case Box::Error:
                return p.ShowError(text, caption);
        }
    }
};

}  // namespace zv::masterdata
