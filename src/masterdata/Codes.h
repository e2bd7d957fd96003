#pragma once

#include <QString>

namespace zv::masterdata {

// Pickers and bills show a goods, partner or employee record as its code, ")" and its name, and read the
// code back up to the first ")": a code holding ")" would be read back as another code.
inline const QString kCodeWithParen = QStringLiteral("编码中不能含有“)”。");
inline bool codeHasParen(const QString& code) {
    return code.contains(u')');
}

}  // namespace zv::masterdata
