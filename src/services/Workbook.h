#pragma once

#include <QFile>
#include <QString>

#include <xlsxwriter.h>

namespace zv {

// An .xlsx workbook being written: created for the file, written and closed by close(); one abandoned
// after an error is freed without being written.
class Workbook {
public:
    explicit Workbook(const QString& file) : book_(workbook_new(QFile::encodeName(file).constData())) {}
    ~Workbook() {
        if (book_) lxw_workbook_free(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return book_; }
    lxw_error close() {
        const lxw_error rc = workbook_close(book_);
        book_ = nullptr;
        return rc;
    }

private:
    lxw_workbook* book_;
};

}  // namespace zv
