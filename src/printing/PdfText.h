#pragma once

// The text layer of the PDF files the painter path writes: what a reader copies, searches or reads
// aloud. The PDF engine maps each embedded glyph back to a character by scanning the font's
// character map upwards and taking the first character that has the glyph. Where the font gives one
// glyph to several characters, that is often not the character drawn: the Kangxi radicals
// (U+2F00…) come before the ideographs that share their glyphs (⾦ for 金, ⼤ for 大, ⻆ for 角),
// EM SPACE before the ideographic space. mendPdfText rewrites those maps so that every glyph reads
// as the character that was drawn with it.

#include "printing/Layout.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace zv::print {

// The PDF bytes with the character maps of its fonts corrected for the texts of doc. Returns pdf
// unchanged when it has nothing to correct or is not laid out as the PDF engine writes it (one
// cross-reference table, uncompressed character maps); the offsets of the cross-reference table
// follow every change.
QByteArray mendPdfText(const QByteArray& pdf, const Document& doc);

// The characters and fonts a document draws as text, gathered a page at a time, for a PDF written one
// page at a time (a page is dropped once drawn).
class TextDrawn {
public:
    void add(const LaidOutPage& page);

private:
    friend QByteArray mendPdfText(const QByteArray& pdf, const TextDrawn& drawn);
    QSet<char32_t> characters_;
    QSet<QString> fontKeys_;
    QList<FontSpec> fonts_;
};

// The same as mendPdfText(pdf, doc), for the text gathered from every page of the document.
QByteArray mendPdfText(const QByteArray& pdf, const TextDrawn& drawn);

// The same for a file, rewritten in place; false when it cannot be read or written.
bool mendPdfTextFile(const QString& file, const Document& doc);

}  // namespace zv::print
