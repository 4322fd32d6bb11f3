/*
 * Gives each row kind a static Add that passes its arguments to TPropertyEditor::Add, and a
 * constructor that builds the widgets. Kinds with a value own their accessors and show the value
 * through ShowValue; title, line and description take no accessor and display what they were built
 * with. The formula rows are made by inheritance: two extend the text row with a switch, and
 * TEEEAusgang extends TEEEEingang, so they share the base's ShowValue and its handling of edits.
 */
#pragma once
// Rows without numbers: title, line, description, text fields, formula rows, switch and
// choice box.
#include "uEEEintrag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStringList>

constexpr uint32_t InputRowColor = 0xFEEDDC;  // formula over channels
constexpr uint32_t OutputRowColor = 0xDCFEDF; // target channel

// Has no accessor, so the caption stays the same whichever object is shown.
class TEEETitel : public TEEEintrag
{
    Q_OBJECT
public:
    TEEETitel(QWidget *parent, const QString &caption);
    static TEEETitel *Add(const QString &caption)
    {
        return TPropertyEditor::Add<TEEETitel>(caption);
    }
};

// Has neither caption nor value; it only separates the rows above and below it.
class TEEELinie : public TEEEintrag
{
    Q_OBJECT
public:
    explicit TEEELinie(QWidget *parent);
    static TEEELinie *Add() { return TPropertyEditor::Add<TEEELinie>(); }
};

class TEEEBeschreibung : public TEEEintrag
{
    Q_OBJECT
public:
    // The height is used for the row as well as for the memo in it.
    TEEEBeschreibung(QWidget *parent, int height, const QString &text);
    static TEEEBeschreibung *Add(int height, const QString &text)
    {
        return TPropertyEditor::Add<TEEEBeschreibung>(height, text);
    }
    // Read-only; its text is set in the constructor and is not tied to the object.
    QPlainTextEdit *Memo;
};

// Stores the text without a check, the empty text included.
class TEEEZeichenfeld : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEZeichenfeld(QWidget *parent, const QString &caption, TEEAccessor<QString> acc);
    static TEEEZeichenfeld *Add(const QString &caption, TEEAccessor<QString> acc)
    {
        return TPropertyEditor::Add<TEEEZeichenfeld>(caption, std::move(acc));
    }
    void ShowValue(QObject *object) override;
    QLineEdit *Edit;

private:
    TEEAccessor<QString> m_acc;
};

// Text and switch are stored separately: changing one does not run the setter of the other.
class TEEEZeichenUAuswahl : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEZeichenUAuswahl(QWidget *parent, const QString &caption, const QString &switchCaption,
                        TEEAccessor<QString> text, TEEAccessor<bool> sw);
    static TEEEZeichenUAuswahl *Add(const QString &caption, const QString &switchCaption,
                                    TEEAccessor<QString> text, TEEAccessor<bool> sw)
    {
        return TPropertyEditor::Add<TEEEZeichenUAuswahl>(caption, switchCaption, std::move(text),
                                                         std::move(sw));
    }
    void ShowValue(QObject *object) override;
    QLineEdit *Edit;
    QCheckBox *Check;

private:
    // Serves Edit, while m_switch serves Check.
    TEEAccessor<QString> m_text;
    TEEAccessor<bool> m_switch;
};

// Caption and switch caption are fixed by the constructor, so Add needs only the two accessors.
class TEEEEingangUAuswahl : public TEEEZeichenUAuswahl
{
    Q_OBJECT
public:
    TEEEEingangUAuswahl(QWidget *parent, TEEAccessor<QString> text, TEEAccessor<bool> sw);
    static TEEEEingangUAuswahl *Add(TEEAccessor<QString> text, TEEAccessor<bool> sw)
    {
        return TPropertyEditor::Add<TEEEEingangUAuswahl>(std::move(text), std::move(sw));
    }
};

// Differs from the input kind in its captions, its mark, its colour and the flag given to
// WatchFormula.
class TEEEAusgangUAuswahl : public TEEEZeichenUAuswahl
{
    Q_OBJECT
public:
    TEEEAusgangUAuswahl(QWidget *parent, TEEAccessor<QString> text, TEEAccessor<bool> sw);
    static TEEEAusgangUAuswahl *Add(TEEAccessor<QString> text, TEEAccessor<bool> sw)
    {
        return TPropertyEditor::Add<TEEEAusgangUAuswahl>(std::move(text), std::move(sw));
    }
};

class TEEEEingang : public TEEEintrag
{
    Q_OBJECT
public:
    // Delegates to the protected constructor with the input's caption, mark and colour. The mark's
    // box ends at 128 + 8 = 136, just before the field at 140.
    TEEEEingang(QWidget *parent, TEEAccessor<QString> acc)
        : TEEEEingang(parent, QStringLiteral("Signaleingang"), QStringLiteral("="), 128, 8,
                      InputRowColor, std::move(acc))
    {
    }
    static TEEEEingang *Add(TEEAccessor<QString> acc)
    {
        return TPropertyEditor::Add<TEEEEingang>(std::move(acc));
    }
    void ShowValue(QObject *object) override;
    QLineEdit *Edit;

protected:
    // For subclasses with another caption, mark or colour. It calls WatchFormula with false, which
    // is why TEEEAusgang calls it again with true.
    TEEEEingang(QWidget *parent, const QString &caption, const QString &mark, int markLeft,
                int markWidth, uint32_t colour, TEEAccessor<QString> acc);

private:
    // Private, so a subclass reaches the value only through the inherited ShowValue and the
    // field's callback.
    TEEAccessor<QString> m_acc;
};

// Inherits from the input row, so a cast to TEEEEingang succeeds for an output row too; code that
// tells them apart has to test for TEEEAusgang first.
class TEEEAusgang : public TEEEEingang
{
    Q_OBJECT
public:
    TEEEAusgang(QWidget *parent, TEEAccessor<QString> acc)
        : TEEEEingang(parent, QStringLiteral("Ausgang"), QStringLiteral("=>"), 118, 12,
                      OutputRowColor, std::move(acc))
    {
        WatchFormula(Edit, true); // a target channel, not an expression
    }
    static TEEEAusgang *Add(TEEAccessor<QString> acc)
    {
        return TPropertyEditor::Add<TEEEAusgang>(std::move(acc));
    }
};

// The row's caption and the text beside the check box are separate arguments.
class TEEEAuswahlFeld : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEAuswahlFeld(QWidget *parent, const QString &caption, const QString &switchCaption,
                    TEEAccessor<bool> acc);
    static TEEEAuswahlFeld *Add(const QString &caption, const QString &switchCaption,
                                TEEAccessor<bool> acc)
    {
        return TPropertyEditor::Add<TEEEAuswahlFeld>(caption, switchCaption, std::move(acc));
    }
    void ShowValue(QObject *object) override;
    QCheckBox *Check;

private:
    TEEAccessor<bool> m_acc;
};

// The value is the position in items, counted from 0, and not the text. Reordering the items
// therefore changes what a stored number means.
class TEEEAuswahlbox : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEAuswahlbox(QWidget *parent, const QString &caption, const QStringList &items,
                   TEEAccessor<int> acc);
    static TEEEAuswahlbox *Add(const QString &caption, const QStringList &items,
                               TEEAccessor<int> acc)
    {
        return TPropertyEditor::Add<TEEEAuswahlbox>(caption, items, std::move(acc));
    }
    void ShowValue(QObject *object) override;
    // Not editable, so the user can choose only from the items given.
    QComboBox *Box;

private:
    TEEAccessor<int> m_acc;
};
