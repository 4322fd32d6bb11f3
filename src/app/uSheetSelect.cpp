/*
 * Turns a change of the mode tab bar into the state of the main window. TabBarChange uses the
 * selected index first as the ribbon page and then to pick the form that ShowOnly leaves visible
 * in the work area. Run, console and terminal mode then compile and mark stale values, while edit
 * mode ends the terminal's connection, takes the marks away and only then enters editing on the
 * same RunSheet that run mode uses.
 */
#include "uSheetSelect.h"

#include "uCompileStates.h"
#include "uConsoleSheet.h"
#include "uDependencies.h"
#include "uInterfaceSheet.h"
#include "uMain.h"
#include "uPorts.h"
#include "uQVControls.h"
#include "uRunSheet.h"
#include "uSheetList.h"
#include "uTabBar.h"
#include "uTermSheet.h"

#include <QStackedWidget>

namespace {
void SetHideInRunVisible(bool visible)
{
    if (!SheetList())
        return;
    SheetList()->ForEachQVElement([visible](TQVElement *e) {
        // A sub-element is passed over even when its own HideInRun is set.
        if (!e->IsSubElement && e->HideInRun)
            e->setVisible(visible);
    });
}
} // namespace

TSheetSelect::TSheetSelect(TMainForm &form) : QObject(&form), m_form(form) {}

void TSheetSelect::ShowOnly(QWidget *form)
{
    // The casts give the four forms one pointer type for the list. The wanted form is left out of
    // the hiding, so RunSheet stays visible between run and edit mode.
    for (QWidget *w : {static_cast<QWidget *>(m_form.RunSheet),
                       static_cast<QWidget *>(m_form.InterfaceSheet),
                       static_cast<QWidget *>(m_form.TerminalSheet),
                       static_cast<QWidget *>(m_form.ConsoleSheet)})
        if (w && w != form)
            w->hide();
    if (form)
        form->show();
}

void TSheetSelect::TabBarChange(TTabBar *bar)
{
    const int mode = bar->SelectedIndex();
    // The tab index doubles as the page number, so the ribbon pages must stand in the order of the
    // tabs.
    m_form.Notebook1->setCurrentIndex(mode);
    switch (mode) {
    case ModeRun:
        m_form.HideSideAreas();
        ShowOnly(m_form.RunSheet);
        m_form.RunSheet->LeaveEditMode();
        SetHideInRunVisible(false);
        CompileAll();
        MarkStaleValues(true);
        ShowAllCompileStates();
        TQVPort::HideIndicators();
        break;
    case ModeEdit:
        if (Terminal())
            Terminal()->Disconnect();
        HideAllCompileStates();
        ShowOnly(m_form.RunSheet);
        SetHideInRunVisible(true);
        MarkStaleValues(false); // the snapshots show the instruments themselves
        m_form.RunSheet->EnterEditMode();
        TQVPort::HideIndicators();
        break;
    case ModeConsole:
    case ModeTerminal:
        m_form.HideSideAreas();
        ShowOnly(mode == ModeConsole ? static_cast<QWidget *>(m_form.ConsoleSheet)
                                     : static_cast<QWidget *>(m_form.TerminalSheet));
        if (mode == ModeConsole && m_form.ConsoleSheet)
            m_form.ConsoleSheet->ScrollToEnd();
        CompileAll();
        MarkStaleValues(true);
        TQVPort::HideIndicators();
        break;
    case ModeInterface:
        m_form.HideSideAreas();
        ShowOnly(m_form.InterfaceSheet);
        if (m_form.InterfaceSheet)
            m_form.InterfaceSheet->EnterPage();
        break;
    default:
        break;
    }
}
