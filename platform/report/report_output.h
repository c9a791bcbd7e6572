#pragma once
// Output of a prepared report: PDF file, printer, and a print preview that also exports PDF.
#include "platform/report/prepared_report.h"

#include <QString>

#include <vector>

class QPrinter;
class QRect;
class QWidget;
class TReportPreview;

// Writes the report as a PDF file. The file is replaced only when the whole document was written
// and closed without error; otherwise false, Error says why, and an existing file stays as it was.
bool ExportReportPdf(const TPreparedReport& Report, const QString& FileName, QString& Error);

// The pages (0-based, in order) that the printer's print range asks for: all pages, the pages
// given (1-based, clipped to the report) or the current page (1-based).
std::vector<int> PagesToPrint(const QPrinter& Printer, int PageCount, int CurrentPage);

// Prints the pages of the printer's print range on a printer already chosen; false when the
// printer could not be started or the range holds no page of the report.
bool PrintReport(const TPreparedReport& Report, QPrinter& Printer, int CurrentPage = 1);

// Sets a printer up for the report: its paper, no margins (the report keeps its own), 96 dpi.
void SetUpReportPrinter(const TPreparedReport& Report, QPrinter& Printer);

// The preview with zoom and page navigation, drawing only the page shown; its "Print" asks for the
// printer and the pages (all, from/to, the current one) and prints them; the action
// "actionExportPdf" asks for a file name, proposing PdfFile (folder and name), and writes the report
// as PDF. The dialog does not own the printer.
TReportPreview* CreateReportPreview(const TPreparedReport& Report, QPrinter& Printer, const QString& PdfFile,
                                    QWidget* Parent);

// The preview's size: 900 x 1000 as far as the Available screen area allows, placed inside it.
void SizeReportPreview(QWidget& Preview, const QRect& Available);

// Shows the preview modally, sized to its screen.
void ShowReportPreview(const TPreparedReport& Report, const QString& PdfFile, QWidget* Parent);

// Asks for a PDF file name ("Save PDF file as", proposing PdfFile) and writes the report; tells
// the user the outcome: "PDF file saved as: " + name only after a complete write. Returns the file
// written, or empty.
QString ExportReportPdfInteractive(const TPreparedReport& Report, const QString& PdfFile, QWidget* Parent);
