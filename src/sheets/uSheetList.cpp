#include "uSheetList.h"

#include "uQVControls.h"

#include <algorithm>

namespace {
TSheetList *g_sheetList = nullptr;
}

TSheetList *SheetList()
{
    return g_sheetList;
}

void SetSheetList(TSheetList *list)
{
    g_sheetList = list;
    SetElementSource(list);
}

TSheet *CurrentSheet()
{
    return g_sheetList ? g_sheetList->CurrentSheet() : nullptr;
}

TSheet::TSheet(QWidget *parent) : QWidget(parent) {}

TSheet::~TSheet()
{
    // The elements are child widgets and die after this body; they must not call back into
    // a half-destroyed sheet.
    for (TQVElement *e : m_elements)
        e->DetachFromSheet();
    m_elements.clear();
    if (g_sheetList)
        g_sheetList->RemoveSheet(this);
}

void TSheet::AddElement(TQVElement *e)
{
    m_elements.push_back(e);
}

void TSheet::RemoveElement(TQVElement *e)
{
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), e), m_elements.end());
}

TSheetList::TSheetList() = default;

TSheetList::~TSheetList()
{
    if (g_sheetList == this)
        SetSheetList(nullptr);
}

void TSheetList::AddSheet(TSheet *sheet)
{
    m_sheets.push_back(sheet);
    if (!m_current)
        m_current = sheet;
}

void TSheetList::RemoveSheet(TSheet *sheet)
{
    m_sheets.erase(std::remove(m_sheets.begin(), m_sheets.end(), sheet), m_sheets.end());
    if (m_current == sheet)
        m_current = m_sheets.empty() ? nullptr : m_sheets.front();
}

void TSheetList::ForEachElement(const std::function<void(TFormulaBase *)> &fn) const
{
    for (TSheet *s : m_sheets)
        for (TQVElement *e : s->Elements())
            fn(e);
}

void TSheetList::ForEachQVElement(const std::function<void(TQVElement *)> &fn) const
{
    for (TSheet *s : m_sheets)
        for (TQVElement *e : s->Elements())
            fn(e);
}
