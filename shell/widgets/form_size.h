#pragma once
// Remembers a window's position, size and maximised state in the settings file and restores them,
// keeping the normal rectangle of a maximised window and never restoring a window off the desktop
// or larger than its screen.
// Optionally snaps the window to the desktop edges (Magnet) and lets it be dragged by its client
// area (DragAlways).
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <stdexcept>

class QWidget;

class EFormSizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TFormSize : public QObject {
    Q_OBJECT
public:
    // Owner must be a top-level window without another TFormSize; throws EFormSizeError otherwise.
    explicit TFormSize(QWidget* Owner);

    bool DragAlways = false;
    bool Magnet = false;
    int MagnetDistance = 32;
    bool SavePosition = true;
    bool SaveSize = true;
    bool SaveUser = false;
    bool SaveMachine = false;
    QString SaveName = QStringLiteral("./FORM.INI");
    QString SaveKey;  // the owner's object name

    QString SectionName() const;
    static constexpr unsigned VersionNumber() { return 0x01030000u; }
    QString Version() const;

    void ReadPlacement();
    void WritePlacement();
    // Read or write with position and size both on, whatever the switches say.
    void Restore();
    void Save();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* Owner;
    QPoint DragOffset;
    bool Dragging = false;
};

// Where a window of size Size proposed at Proposed lands with the magnet on, within Desktop.
QPoint MagnetPosition(QPoint Proposed, QSize Size, const QRect& Desktop, int Distance);

// The rectangle a stored one is restored to: moved (never shrunk) to lie within Desktop.
QRect KeepOnDesktop(QRect Stored, const QRect& Desktop);
