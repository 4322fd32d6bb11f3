/*
 * Declares the rows in two layers: an abstract base creates the fields and leaves ApplyValue open,
 * and an int or double subclass adds the accessors and the conversion. Add hands its arguments to
 * TPropertyEditor::Add; after that the row gets its text from ShowValue and returns edits through
 * ApplyValue. Accessors are taken by value and moved along, so a row keeps its own.
 */
#pragma once
// Number rows: one field, a pair under one caption, and two fields with two captions; each in
// an integer and a real kind.
#include "uEEEintrag.h"

// Creates Edit in its constructor, so the field exists before a subclass constructor body runs.
class TEEEEinfachFeld : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEEinfachFeld(QWidget *parent, const QString &caption);
    // Editing done in the field: check and apply.
    virtual void ApplyValue(QObject *sender) = 0;
    // ApplyValue gets this field as its sender.
    QLineEdit *Edit;
};

class TEEEIntFeld : public TEEEEinfachFeld
{
    Q_OBJECT
public:
    TEEEIntFeld(QWidget *parent, const QString &caption, TEEAccessor<int> acc);
    static TEEEIntFeld *Add(const QString &caption, TEEAccessor<int> acc)
    {
        return TPropertyEditor::Add<TEEEIntFeld>(caption, std::move(acc));
    }
    // Replaces the text in the field, including anything typed but not yet applied.
    void ShowValue(QObject *object) override;
    // With just one field, the sender is not needed and is ignored.
    void ApplyValue(QObject *sender) override;

private:
    TEEAccessor<int> m_acc;
};

class TEEERealFeld : public TEEEEinfachFeld
{
    Q_OBJECT
public:
    TEEERealFeld(QWidget *parent, const QString &caption, TEEAccessor<double> acc);
    static TEEERealFeld *Add(const QString &caption, TEEAccessor<double> acc)
    {
        return TPropertyEditor::Add<TEEERealFeld>(caption, std::move(acc));
    }
    void ShowValue(QObject *object) override;
    void ApplyValue(QObject *sender) override;

private:
    // Get feeds ShowValue, and Set receives what ApplyValue has parsed.
    TEEAccessor<double> m_acc;
};

// One caption for the row, and a short label in front of each of the two fields.
class TEEEPaarFeld : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEPaarFeld(QWidget *parent, const QString &caption, const QString &label1,
                 const QString &label2);
    // The sender tells which field was finished; both subclasses use it to store just that one.
    virtual void ApplyValue(QObject *sender) = 0;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
};

class TEEEIntPaar : public TEEEPaarFeld
{
    Q_OBJECT
public:
    TEEEIntPaar(QWidget *parent, const QString &caption, const QString &label1,
                const QString &label2, TEEAccessor<int> acc1, TEEAccessor<int> acc2);
    static TEEEIntPaar *Add(const QString &caption, const QString &label1, const QString &label2,
                            TEEAccessor<int> acc1, TEEAccessor<int> acc2)
    {
        return TPropertyEditor::Add<TEEEIntPaar>(caption, label1, label2, std::move(acc1),
                                                 std::move(acc2));
    }
    void ShowValue(QObject *object) override;
    // Returns early on text that does not parse, and then neither accessor is set.
    void ApplyValue(QObject *sender) override;

private:
    // m_acc1 belongs to Edit1 and m_acc2 to Edit2, so the order of the arguments to Add decides
    // which field shows what.
    TEEAccessor<int> m_acc1, m_acc2;
};

class TEEERealPaar : public TEEEPaarFeld
{
    Q_OBJECT
public:
    TEEERealPaar(QWidget *parent, const QString &caption, const QString &label1,
                 const QString &label2, TEEAccessor<double> acc1, TEEAccessor<double> acc2);
    static TEEERealPaar *Add(const QString &caption, const QString &label1, const QString &label2,
                             TEEAccessor<double> acc1, TEEAccessor<double> acc2)
    {
        return TPropertyEditor::Add<TEEERealPaar>(caption, label1, label2, std::move(acc1),
                                                  std::move(acc2));
    }
    void ShowValue(QObject *object) override;
    void ApplyValue(QObject *sender) override;

private:
    TEEAccessor<double> m_acc1, m_acc2;
};

// Unlike in the pair, the second field has a caption of its own, and the subclasses apply both
// fields whichever was finished.
class TEEEDoppelFeld : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEDoppelFeld(QWidget *parent, const QString &caption1, const QString &caption2);
    virtual void ApplyValue(QObject *sender) = 0;
    // The caption of Edit2; the first caption is handled by TEEEintrag.
    QLabel *Caption2Label;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
};

class TEEEIntDoppel : public TEEEDoppelFeld
{
    Q_OBJECT
public:
    TEEEIntDoppel(QWidget *parent, const QString &caption1, const QString &caption2,
                  TEEAccessor<int> acc1, TEEAccessor<int> acc2);
    static TEEEIntDoppel *Add(const QString &caption1, const QString &caption2,
                              TEEAccessor<int> acc1, TEEAccessor<int> acc2)
    {
        return TPropertyEditor::Add<TEEEIntDoppel>(caption1, caption2, std::move(acc1),
                                                   std::move(acc2));
    }
    void ShowValue(QObject *object) override;
    // Text that does not parse in one field does not keep the other from being stored.
    void ApplyValue(QObject *sender) override;

private:
    TEEAccessor<int> m_acc1, m_acc2;
};

class TEEERealDoppel : public TEEEDoppelFeld
{
    Q_OBJECT
public:
    TEEERealDoppel(QWidget *parent, const QString &caption1, const QString &caption2,
                   TEEAccessor<double> acc1, TEEAccessor<double> acc2);
    static TEEERealDoppel *Add(const QString &caption1, const QString &caption2,
                               TEEAccessor<double> acc1, TEEAccessor<double> acc2)
    {
        return TPropertyEditor::Add<TEEERealDoppel>(caption1, caption2, std::move(acc1),
                                                    std::move(acc2));
    }
    void ShowValue(QObject *object) override;
    void ApplyValue(QObject *sender) override;

private:
    // Both setters can run for a single edit, m_acc1 first and then m_acc2.
    TEEAccessor<double> m_acc1, m_acc2;
};
