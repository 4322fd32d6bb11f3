#pragma once
// TSheetSelect: what a change of the mode tab bar does: the ribbon page, the form in the work
// area, edit mode, compiling and the compile-state display.
#include <QObject>

class TMainForm;
class TTabBar;

class TSheetSelect : public QObject
{
    Q_OBJECT
public:
    explicit TSheetSelect(TMainForm &form);
    void TabBarChange(TTabBar *bar);

private:
    void ShowOnly(QWidget *form);
    TMainForm &m_form;
};
