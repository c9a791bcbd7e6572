#include "shell/main_window/frm_about.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef ORMALIX_VERSION
#define ORMALIX_VERSION "0.0.0"
#endif

// A conductor with a recorder clamped on it, drawn so the program needs no image file.
QPixmap ProgramIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 3));
    QPainterPath wire;
    wire.moveTo(2, 20);
    wire.quadTo(32, 34, 62, 20);
    p.drawPath(wire);
    p.setPen(QPen(QColor(0x1d, 0x4f, 0x91), 1.5));
    p.setBrush(QColor(0x3a, 0x7b, 0xd5));
    p.drawRoundedRect(QRectF(20, 28, 24, 26), 4, 4);
    p.setPen(QPen(QColor(0xe0, 0x40, 0x30), 2));
    QPainterPath wave;
    wave.moveTo(23, 41);
    for (int i = 0; i <= 18; ++i)
        wave.lineTo(23 + i, 41 + 5 * std::sin(i * 0.7));
    p.drawPath(wave);
    return pixmap;
}

QString ProgramVersionText()
{
    return QStringLiteral(ORMALIX_VERSION);
}

TfrmAbout::TfrmAbout(const QString& Title, const QString& VersionText, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto* panelLayout = new QHBoxLayout(panel);
    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(ProgramIcon());
    auto* texts = new QVBoxLayout;
    lblProductName = new QLabel(Title, panel);
    QFont big = lblProductName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblProductName->setFont(big);
    lblVersion = new QLabel(QStringLiteral("Version ") + VersionText, panel);
    texts->addWidget(lblProductName);
    texts->addWidget(lblVersion);
    texts->addStretch();
    panelLayout->addWidget(icon);
    panelLayout->addSpacing(12);
    panelLayout->addLayout(texts, 1);
    layout->addWidget(panel);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    setFixedSize(340, 190);
}
