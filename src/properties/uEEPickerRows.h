#pragma once
// Rows that pick something through a platform dialog: colour, font, file and picture file.
#include "uEEEintrag.h"
#include "uQVFont.h"

#include <QPushButton>

// "$" with 1 to 8 hexadecimal digits, or a decimal number up to 32 bits.
bool ParseColorText(QStringView s, uint32_t &colour);

// A filled rectangle with a grey frame; a click opens the row's colour dialog.
class TEESwatch : public QWidget
{
    Q_OBJECT
public:
    TEESwatch(QWidget *parent, uint32_t fill);
    uint32_t Fill() const { return m_fill; }
    void SetFill(uint32_t c);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    uint32_t m_fill;
};

// The small dialog button with the "arrow" picture.
QPushButton *MakeArrowButton(QWidget *row, int left);

class TEEEFarbe : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEFarbe(QWidget *parent, const QString &caption, TEEAccessor<uint32_t> acc);
    static TEEEFarbe *Add(const QString &caption, TEEAccessor<uint32_t> acc)
    {
        return TPropertyEditor::Add<TEEEFarbe>(caption, std::move(acc));
    }
    void ShowValue(QObject *object) override;
    void PickColor();
    QLineEdit *Edit;
    TEESwatch *Swatch;
    QPushButton *Button;
    uint32_t DialogPreset = 0x4080FF;

private:
    TEEAccessor<uint32_t> m_acc;
};

class TEEEFont : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEFont(QWidget *parent, const QString &caption, TEEAccessor<TFontValue> acc);
    static TEEEFont *Add(const QString &caption, TEEAccessor<TFontValue> acc)
    {
        return TPropertyEditor::Add<TEEEFont>(caption, std::move(acc));
    }
    void ShowValue(QObject *object) override;
    void PickFont();
    void PickColor();
    QLineEdit *NameEdit;
    QLineEdit *SizeEdit;
    TEESwatch *Swatch;
    QPushButton *Button;
    TFontValue RowFont; // the font the row edits; the dialogs start from it

private:
    void ApplyFields();
    void ShowFont();
    TEEAccessor<TFontValue> m_acc;
};

class TEEEDateiauswahl : public TEEEintrag
{
    Q_OBJECT
public:
    TEEEDateiauswahl(QWidget *parent, const QString &caption, TEEAccessor<QString> acc);
    static TEEEDateiauswahl *Add(const QString &caption, TEEAccessor<QString> acc)
    {
        return TPropertyEditor::Add<TEEEDateiauswahl>(caption, std::move(acc));
    }
    void ShowValue(QObject *object) override;
    virtual void PickFile();
    QLineEdit *Edit;
    QPushButton *Button;

protected:
    void Chosen(const std::optional<QString> &name);
    TEEAccessor<QString> m_acc;
};

class TEEEBildDatei : public TEEEDateiauswahl
{
    Q_OBJECT
public:
    using TEEEDateiauswahl::TEEEDateiauswahl;
    static TEEEBildDatei *Add(const QString &caption, TEEAccessor<QString> acc)
    {
        return TPropertyEditor::Add<TEEEBildDatei>(caption, std::move(acc));
    }
    void PickFile() override;
};
