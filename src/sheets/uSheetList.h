#pragma once
// The sheets and the current sheet, as far as instruments need them: each sheet keeps the
// ordered list of the elements created on it (sub-elements included, in creation order), and
// the list of sheets serves the formula machinery as its element source.
#include "uFormulaBase.h"

#include <QWidget>
#include <vector>

class TQVElement;

class TSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TSheet(QWidget *parent = nullptr);
    ~TSheet() override;

    // Stacking and saving order: first = bottom-most.
    const std::vector<TQVElement *> &Elements() const { return m_elements; }
    void AddElement(TQVElement *e);
    void RemoveElement(TQVElement *e);

private:
    std::vector<TQVElement *> m_elements;
};

class TSheetList : public TElementSource
{
public:
    TSheetList();
    ~TSheetList() override;
    TSheetList(const TSheetList &) = delete;
    TSheetList &operator=(const TSheetList &) = delete;

    const std::vector<TSheet *> &Sheets() const { return m_sheets; }
    void AddSheet(TSheet *sheet);
    void RemoveSheet(TSheet *sheet);
    TSheet *CurrentSheet() const { return m_current; }
    void SetCurrentSheet(TSheet *sheet) { m_current = sheet; }

    void ForEachElement(const std::function<void(TFormulaBase *)> &fn) const override;
    void ForEachQVElement(const std::function<void(TQVElement *)> &fn) const;

private:
    std::vector<TSheet *> m_sheets;
    TSheet *m_current = nullptr;
};

// The single sheet list of the program; installing it also makes it the element source.
TSheetList *SheetList();
void SetSheetList(TSheetList *list);
// The sheet new instruments are created on (null before start-up made one).
TSheet *CurrentSheet();
