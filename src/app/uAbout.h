#pragma once
// TFormAbout: the about box, the program's name and version and a close button.
#include <QDialog>

class QPushButton;

class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);
    QPushButton *ButtonClose;
};
