#pragma once
// The base of all property rows: a panel 380 wide with a caption label and the helpers the
// kinds share for their edit fields.
#include "uPropertyEditor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <vector>

constexpr int RowWidth = 380;
constexpr int RowHeight = 40;
constexpr int MaxCaptionLength = 32;

class TEEEintrag : public QWidget
{
    Q_OBJECT
public:
    TEEEintrag(QWidget *parent, const QString &caption, int height = RowHeight);

    int Index = 0; // position for indexed rows, published in CurrentIndex before each access
    QString Caption() const { return m_caption; }
    QLabel *CaptionLabel() const { return m_captionLabel; }

    // Reads the object's value(s) into the controls.
    virtual void ShowValue(QObject *object) {}
    // Applies every edit field typed into but not yet finished (the panel is being hidden).
    void FlushEdits();
    // The formula rows' message of why their formula does not compile (null in other rows).
    QLabel *FormulaMessage() const { return m_formulaMessage; }

protected:
    void SetRowColor(uint32_t colour);
    // Labels and switches get at least the room their text needs in the font in use.
    QLabel *MakeLabel(const QString &text, int left, int top, int width, int height);
    QCheckBox *MakeCheck(const QString &text, int left, int top, int width);
    // A single-line field 20 high whose editing-done (Enter, or leaving it changed) runs done.
    QLineEdit *MakeEdit(int left, int top, int width, std::function<void()> done);
    void PublishIndex() const { TPropertyEditor::SetCurrentIndex(Index); }
    // Below the field, the row says why the formula typed into edit does not compile, in the
    // words of the instrument's tooltip; the row grows by the message and its listing restacks.
    // singleChannel: the formula must be one channel (output rows); otherwise it is checked as
    // the shown object's own formula is.
    void WatchFormula(QLineEdit *edit, bool singleChannel);
    QObject *Obj() const { return TPropertyEditor::CurrentObject(); }

private:
    struct TWatchedEdit
    {
        QLineEdit *Edit;
        std::function<void()> Done;
        bool Dirty = false;
    };
    void Finish(std::size_t i);
    void ShowFormulaMessage(const QString &source);

    QString m_caption;
    QLabel *m_captionLabel = nullptr;
    std::vector<TWatchedEdit> m_edits;
    QLabel *m_formulaMessage = nullptr;
    bool m_singleChannel = false;
    int m_baseHeight;
};
