/*
 * Builds a dialog of fixed size from two centred labels and a close button; the version text comes
 * from the application object, so it must be set before the dialog is constructed.
 */
#include "uAbout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Über Quelvi"));
    auto *layout = new QVBoxLayout(this);
    auto *name = new QLabel(QStringLiteral("<b>Quelvi</b>"), this);
    name->setAlignment(Qt::AlignHCenter);
    auto *version = new QLabel(QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion()), this);
    version->setAlignment(Qt::AlignHCenter);
    ButtonClose = new QPushButton(QStringLiteral("Schließen"), this);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(ButtonClose, 0, Qt::AlignHCenter);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    // Ties the dialog to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
