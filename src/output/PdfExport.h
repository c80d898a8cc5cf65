#pragma once

#include <string>

class PrintDocument;

// Turns a print document into a PDF file through our own writer: each page of the document
// (the items between page breaks) becomes an A4 page of the PDF in the document's
// orientation; tenths of a millimetre become whole points (595 points across 2100 tenths).
//
// Items of no colour (PrintDocument::NoColor) are left out, as the printer leaves them out.
// Pages without anything drawn are left out; an empty document gives one blank page.
// Pictures are loaded from their files (loadPdfImage); one that cannot be loaded stops the
// export before anything is written.

// The PDF's bytes. Answers false with the reason in error when a picture cannot be loaded.
bool buildPdf(const PrintDocument& document, std::string& bytes, std::string& error);

// Writes the PDF to path (replacing the file). A picture that cannot be loaded is shown to the
// user ("Die Grafikdatei: ... konnte nicht geladen werden") and nothing is written; a file that
// cannot be made answers false with the reason in error and no message of its own.
bool ExportPdf(const PrintDocument& document, const std::string& path, std::string& error);

// The file name of a PDF made from a document name (Windows-1252): "dokument" (string 29125)
// for an empty name, ".pdf" appended unless the name ends in it (any case). Slashes and
// control characters become "-" so the name stays one file in its folder; the result is a
// file system name (UTF-8).
std::string pdfFileName(const std::string& documentName);
// Where a PDF for the mail program is written: the temporary folder below the base folder,
// or the data folder when that cannot be made.
std::string pdfMailPath(const std::string& fileName);
