#pragma once
// The window of one stored count matrix: class charts, accumulated cycles, maximum amplitude with
// the bending-strain limit, the Papailiou view and the editable count grid.
#include "project/charts/matrix_charts.h"
#include "project/lifetime_driver.h"
#include "project/matrix_window_store.h"
#include "project/report/report_events.h"
#include "project/database/row_id.h"
#include "records/bending_stress.h"
#include "records/kddata.h"

#include <QWidget>

#include <memory>
#include <string>

class QCustomPlot;
class QCPItemText;
class QPainter;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TUserPrompts;

enum class TMatrixChart { Amplitude, Frequency, Wind, Accumulated, MaxAmplitude, Papailiou };

class TfrmChild2DGraphs : public QWidget {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    // Setup and Matrix are copied; SerialNo is the devices row's SERIALNO; DeviceID and MatrixID
    // the IDs of the rows the matrix was loaded from.
    TfrmChild2DGraphs(const TRecorderSetup& Setup, const TMatrixData& Matrix, const std::string& SerialNo,
                      TRowId DeviceID, TRowId MatrixID, TMatrixWindowStore& Store, TUserPrompts& Prompts,
                      bool PapailiouMode, QWidget* Parent = nullptr);
    ~TfrmChild2DGraphs() override;

    // Re-evaluates with the device's current parameters and refills grid and charts. An evaluation
    // error ends the refresh and is shown as an error.
    void RefreshView();
    // The lifetime evaluation of the matrix copy (see lifetime_driver.h); shows the warning on failure.
    void CalcLifetimeData();

    const TRecorderSetup& Setup() const { return FSetup; }
    const TMatrixData& Matrix() const { return FMatrix; }
    TRowId DeviceID() const { return FDeviceID; }
    TRowId MatrixID() const { return FMatrixID; }
    // Counts changed in the grid and not saved, also one still typed in a cell's open editor.
    bool Modified() const;
    const TSimpleDaten& SimpleDaten() const { return *FSimple; }

    // True when the window's device and matrix rows still exist and belong together; otherwise it
    // tells the user and gives false. Reports and saves of the window ask this first.
    bool CheckRows();

    QTabWidget* Pages() const { return PageControl; }
    QCustomPlot* Chart(TMatrixChart Which) const;
    bool ChartVisible(TMatrixChart Which) const;
    // Draws the chart into Target, as vectors where the painter supports them (reports, PDF).
    void PaintChart(TMatrixChart Which, QPainter& Painter, const QRectF& Target) const;
    // The chart painter the report commands hand to the report builder (charts by their report names).
    TChartPainter ReportChartPainter() const;

    QTableWidget* Grid() const { return MatrixGrid; }
    QPushButton* SaveButton() const { return btnSave; }
    QPushButton* CancelButton() const { return btnCancel; }

    // The grid's Save: true when the counts were stored. Refuses with a message and changes
    // nothing when a cell is invalid or the rows are gone.
    bool btnSaveClick();
    void btnCancelClick();
    // The close question while counts are unsaved: Yes saves them, No drops them (the grid shows
    // the stored counts again), Cancel keeps them, a count still in its editor too. False when the
    // window must stay open.
    bool CloseQuery();

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildPages();
    void PrepareBundleMatrix();
    void FillGrid();
    void MatrixGridSetEditText();
    void EnableGridButtons();
    void FillAmpliClassChart();
    void FillFreqClassChart();
    void FillWindClassChart();
    void FillAccuAmplChart();
    void FillMaxAmpliChart();
    void FillSeilChart();
    void PlaceAnnotation();
    void ApplyAxisRanges();
    void SetPageVisible(QWidget* Page, bool Visible);
    TCountSource Source() const;

    TRecorderSetup FSetup;
    TMatrixData FMatrix;
    std::string FSerialNo;
    TRowId FDeviceID;
    TRowId FMatrixID;
    TMatrixWindowStore& FStore;
    TUserPrompts& FPrompts;
    bool FPapailiouMode;
    bool FModified = false;
    bool FFillingGrid = false;
    int FDeviceUse = useNone;
    int FHighestClass = 0;
    double FBendingLimit = 0;
    std::unique_ptr<TSimpleDaten> FSimple;

    QTabWidget* PageControl = nullptr;
    QWidget* AmpliPage = nullptr;
    QWidget* FreqPage = nullptr;
    QWidget* WindPage = nullptr;
    QWidget* AccuPage = nullptr;
    QWidget* MaxAmpliPage = nullptr;
    QWidget* SeilPage = nullptr;
    QWidget* MatrixPage = nullptr;
    QCustomPlot* AmpliClassChart = nullptr;
    QCustomPlot* FreqClassChart = nullptr;
    QCustomPlot* WindClassChart = nullptr;
    QCustomPlot* AccuAmplChart = nullptr;
    QCustomPlot* MaxAmpliChart = nullptr;
    QCustomPlot* SeilChart = nullptr;
    QCPItemText* BendingAnnotation = nullptr;
    QTableWidget* MatrixGrid = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};
