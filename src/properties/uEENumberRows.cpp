/*
 * Moves numbers between text fields and an object's values through accessors, for rows with one or
 * two fields. ShowValue goes from object to text: Get, number to text, setText. ApplyValue goes
 * back: the callback given to MakeEdit passes in the finished field, its text is parsed, and only
 * a number that parses reaches Set. What follows differs by row kind: the single fields and the
 * real pair read the value back into the text, the others leave the text as typed.
 */
#include "uEENumberRows.h"

#include "uQVConvert.h"

namespace {
// Writes v even when the text does not parse, so callers use v only after a true result.
bool ParseInt(const QLineEdit *e, int &v)
{
    int32_t x = 0;
    const bool ok = StrToIntCheck(e->text(), x);
    v = x;
    return ok;
}
bool ParseReal(const QLineEdit *e, double &v)
{
    return StrToFloatCheck(e->text(), v);
}
QString IntText(int v)
{
    return QString::number(v);
}
QString RealText(double v)
{
    return FloatToText(v);
}
} // namespace

TEEEEinfachFeld::TEEEEinfachFeld(QWidget *parent, const QString &caption)
    : TEEEintrag(parent, caption)
{
    // ApplyValue is still pure virtual in this class, so it is called from a lambda, which must
    // not run before the subclass is constructed.
    Edit = MakeEdit(140, 7, 90, [this] { ApplyValue(Edit); });
}

TEEEIntFeld::TEEEIntFeld(QWidget *parent, const QString &caption, TEEAccessor<int> acc)
    : TEEEEinfachFeld(parent, caption), m_acc(std::move(acc))
{
}

void TEEEIntFeld::ShowValue(QObject *object)
{
    Edit->setText(IntText(m_acc.Get(object)));
}

// The value is read back after Set, so a setter that limits it shows its result in the field. Text
// that does not parse stays in the field and the object keeps its value.
void TEEEIntFeld::ApplyValue(QObject *)
{
    int v = 0;
    if (!ParseInt(Edit, v))
        return;
    m_acc.Set(Obj(), v);
    ShowValue(Obj());
}

TEEERealFeld::TEEERealFeld(QWidget *parent, const QString &caption, TEEAccessor<double> acc)
    : TEEEEinfachFeld(parent, caption), m_acc(std::move(acc))
{
}

void TEEERealFeld::ShowValue(QObject *object)
{
    Edit->setText(RealText(m_acc.Get(object)));
}

void TEEERealFeld::ApplyValue(QObject *)
{
    double v = 0;
    if (!ParseReal(Edit, v))
        return;
    m_acc.Set(Obj(), v);
    ShowValue(Obj());
}

TEEEPaarFeld::TEEEPaarFeld(QWidget *parent, const QString &caption, const QString &label1,
                           const QString &label2)
    : TEEEintrag(parent, caption)
{
    // The labels span 145 to 195 and 260 to 310, so each ends where its field begins.
    MakeLabel(label1, 145, 10, 50, 20);
    Edit1 = MakeEdit(195, 7, 50, [this] { ApplyValue(Edit1); });
    MakeLabel(label2, 260, 10, 50, 20);
    Edit2 = MakeEdit(310, 7, 50, [this] { ApplyValue(Edit2); });
}

TEEEIntPaar::TEEEIntPaar(QWidget *parent, const QString &caption, const QString &label1,
                         const QString &label2, TEEAccessor<int> acc1, TEEAccessor<int> acc2)
    : TEEEPaarFeld(parent, caption, label1, label2), m_acc1(std::move(acc1)),
      m_acc2(std::move(acc2))
{
}

void TEEEIntPaar::ShowValue(QObject *object)
{
    Edit1->setText(IntText(m_acc1.Get(object)));
    Edit2->setText(IntText(m_acc2.Get(object)));
}

// Stores only the field that was finished; a sender other than Edit1 counts as Edit2.
void TEEEIntPaar::ApplyValue(QObject *sender)
{
    auto *edit = sender == Edit1 ? Edit1 : Edit2;
    int v = 0;
    if (!ParseInt(edit, v))
        return;
    (edit == Edit1 ? m_acc1 : m_acc2).Set(Obj(), v);
}

TEEERealPaar::TEEERealPaar(QWidget *parent, const QString &caption, const QString &label1,
                           const QString &label2, TEEAccessor<double> acc1,
                           TEEAccessor<double> acc2)
    : TEEEPaarFeld(parent, caption, label1, label2), m_acc1(std::move(acc1)),
      m_acc2(std::move(acc2))
{
}

void TEEERealPaar::ShowValue(QObject *object)
{
    Edit1->setText(RealText(m_acc1.Get(object)));
    Edit2->setText(RealText(m_acc2.Get(object)));
}

// Only the sender's field is parsed and stored, but both are shown anew.
void TEEERealPaar::ApplyValue(QObject *sender)
{
    auto *edit = sender == Edit1 ? Edit1 : Edit2;
    double v = 0;
    if (ParseReal(edit, v))
        (edit == Edit1 ? m_acc1 : m_acc2).Set(Obj(), v);
    ShowValue(Obj()); // an invalid entry gives way to the current value
}

TEEEDoppelFeld::TEEEDoppelFeld(QWidget *parent, const QString &caption1, const QString &caption2)
    : TEEEintrag(parent, caption1)
{
    Edit1 = MakeEdit(140, 7, 50, [this] { ApplyValue(Edit1); });
    Caption2Label = MakeLabel(caption2, 200, 10, 110, 20);
    Edit2 = MakeEdit(310, 7, 50, [this] { ApplyValue(Edit2); });
}

TEEEIntDoppel::TEEEIntDoppel(QWidget *parent, const QString &caption1, const QString &caption2,
                             TEEAccessor<int> acc1, TEEAccessor<int> acc2)
    : TEEEDoppelFeld(parent, caption1, caption2), m_acc1(std::move(acc1)), m_acc2(std::move(acc2))
{
}

void TEEEIntDoppel::ShowValue(QObject *object)
{
    Edit1->setText(IntText(m_acc1.Get(object)));
    Edit2->setText(IntText(m_acc2.Get(object)));
}

// The sender is ignored: each field is parsed on its own and stored if it parses. With "abc" in
// Edit1 and "5" in Edit2, only m_acc2 is set, to 5.
void TEEEIntDoppel::ApplyValue(QObject *)
{
    int v = 0;
    if (ParseInt(Edit1, v))
        m_acc1.Set(Obj(), v);
    if (ParseInt(Edit2, v))
        m_acc2.Set(Obj(), v);
}

TEEERealDoppel::TEEERealDoppel(QWidget *parent, const QString &caption1, const QString &caption2,
                               TEEAccessor<double> acc1, TEEAccessor<double> acc2)
    : TEEEDoppelFeld(parent, caption1, caption2), m_acc1(std::move(acc1)), m_acc2(std::move(acc2))
{
}

void TEEERealDoppel::ShowValue(QObject *object)
{
    Edit1->setText(RealText(m_acc1.Get(object)));
    Edit2->setText(RealText(m_acc2.Get(object)));
}

// Finishing either field runs both setters when both texts parse, so a setter can receive a number
// that has not changed.
void TEEERealDoppel::ApplyValue(QObject *)
{
    double v = 0;
    if (ParseReal(Edit1, v))
        m_acc1.Set(Obj(), v);
    if (ParseReal(Edit2, v))
        m_acc2.Set(Obj(), v);
}
