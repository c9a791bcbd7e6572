#pragma once
// The print preview of a prepared report: one page at a time, drawn only when it is shown, so a
// report of thousands of pages opens at once and costs the memory of the page on screen. A tool bar
// pages (first, previous, the page number, next, last) and zooms (in, out, page width, whole page).
#include "platform/report/prepared_report.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

class TReportPage;

class TReportPreview : public QDialog {
    Q_OBJECT
public:
    TReportPreview(const TPreparedReport& Report, QWidget* Parent = nullptr);
    // The preview keeps a reference to the report, which must outlive it.
    TReportPreview(TPreparedReport&& Report, QWidget* Parent = nullptr) = delete;

    int CurrentPage() const;  // 1-based
    void SetCurrentPage(int Page);
    double Zoom() const;
    void SetZoom(double Zoom);
    void FitWidth();
    void FitPage();
    // The tool bar, for the commands the owner adds (print, PDF export).
    QToolBar* ToolBar() const { return Bar; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    const TPreparedReport& Report;
    bool Shown = false;
    QToolBar* Bar;
    QScrollArea* Scroll;
    TReportPage* View;
    QSpinBox* PageBox;
    QLabel* PageCountLabel;
};
