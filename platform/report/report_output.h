#pragma once
// Output of a prepared report: PDF file, printer, and a print preview that also exports PDF.
#include "platform/report/prepared_report.h"

#include <QString>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// Writes the report as a PDF file. The file is replaced only when the whole document was written
// and closed without error; otherwise false, Error says why, and an existing file stays as it was.
bool ExportReportPdf(const TPreparedReport& Report, const QString& FileName, QString& Error);

// Prints every page on a printer already chosen; false when the printer could not be started.
bool PrintReport(const TPreparedReport& Report, QPrinter& Printer);

// Sets a printer up for the report: its paper, no margins (the report keeps its own), 96 dpi.
void SetUpReportPrinter(const TPreparedReport& Report, QPrinter& Printer);

// The preview with print, zoom and page navigation, plus the action "actionExportPdf" that asks
// for a file name and writes the report as PDF. The dialog does not own the printer.
QPrintPreviewDialog* CreateReportPreview(const TPreparedReport& Report, QPrinter& Printer, QWidget* Parent);

// Shows the preview modally.
void ShowReportPreview(const TPreparedReport& Report, QWidget* Parent);

// Asks for a PDF file name ("Save PDF file as") and writes the report; tells the user the outcome:
// "PDF file saved as: " + name only after a complete write. Returns the file written, or empty.
QString ExportReportPdfInteractive(const TPreparedReport& Report, QWidget* Parent);
