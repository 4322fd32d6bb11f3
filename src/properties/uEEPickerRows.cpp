/*
 * Lets the user set a colour, a font or a file name by typing or through a dialog, and keeps the
 * widgets and the object in step. ShowValue loads the object's value into the row. An empty dialog
 * result means cancelled and changes nothing; otherwise the row updates its widgets and passes the
 * value to its accessor's Set. The dialogs are fetched from TPropertyEditor at the moment of the
 * click, so a replaced set also takes effect in rows that already exist.
 */
#include "uEEPickerRows.h"

#include "uQVConvert.h"
#include "uQuelviResources.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

// colour is written only on success. "$4080FF" gives the same value as "4227327".
bool ParseColorText(QStringView s, uint32_t &colour)
{
    if (s.isEmpty())
        return false;
    uint64_t v = 0;
    if (s.front() == u'$') {
        const QStringView hex = s.mid(1);
        // Eight digits fill 32 bits exactly, so the hexadecimal loop needs no overflow check.
        if (hex.isEmpty() || hex.size() > 8)
            return false;
        for (QChar c : hex) {
            const int d = QChar(c).isDigit()         ? c.unicode() - u'0'
                          : (c >= u'a' && c <= u'f') ? c.unicode() - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c.unicode() - u'A' + 10
                                                     : -1;
            if (d < 0)
                return false;
            v = v * 16 + uint64_t(d);
        }
    } else {
        for (QChar c : s) {
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + uint64_t(c.unicode() - u'0');
            // Checked after each digit, so v cannot overflow its 64 bits: "4294967295" passes,
            // "4294967296" is refused at its last digit.
            if (v > 0xFFFFFFFFull)
                return false;
        }
    }
    colour = uint32_t(v);
    return true;
}

TEESwatch::TEESwatch(QWidget *parent, uint32_t fill) : QWidget(parent), m_fill(fill) {}

void TEESwatch::SetFill(uint32_t c)
{
    // An unchanged colour needs no repaint.
    if (c == m_fill)
        return;
    m_fill = c;
    update();
}

void TEESwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The grey covers everything first, and the second fill leaves out one pixel on each side,
    // which remains as the frame. A swatch of 92 by 26 keeps 90 by 24 for its colour.
    p.fillRect(rect(), ToQColor(0xB3ADAB));
    p.fillRect(rect().adjusted(1, 1, -1, -1), ToQColor(m_fill));
}

// Letting go outside the rectangle does not count as a click.
void TEESwatch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

QPushButton *MakeArrowButton(QWidget *row, int left)
{
    // Comes before the ":/" path is used, because a resource that is not registered yet gives an
    // empty icon.
    InitQuelviResources();
    auto *b = new QPushButton(row);
    b->setGeometry(left, 7, 28, 28);
    b->setIcon(QIcon(QStringLiteral(":/pictures/arrow.png")));
    return b;
}

TEEEFarbe::TEEEFarbe(QWidget *parent, const QString &caption, TEEAccessor<uint32_t> acc)
    : TEEEintrag(parent, caption), m_acc(std::move(acc))
{
    Edit = MakeEdit(140, 7, 90, [this] {
        uint32_t c = 0;
        // Text that is no colour leaves the swatch, the preset and the object as they were.
        if (!ParseColorText(Edit->text(), c))
            return;
        PublishIndex();
        Swatch->SetFill(c);
        DialogPreset = c;
        m_acc.Set(Obj(), c);
    });
    Swatch = new TEESwatch(this, 0x4080FF);
    Swatch->setGeometry(235, 8, 92, 26);
    Button = MakeArrowButton(this, 332);
    connect(Swatch, &TEESwatch::clicked, this, &TEEEFarbe::PickColor);
    connect(Button, &QPushButton::clicked, this, &TEEEFarbe::PickColor);
}

void TEEEFarbe::ShowValue(QObject *object)
{
    PublishIndex();
    const uint32_t c = m_acc.Get(object);
    Edit->setText(ColorToText(c));
    Swatch->SetFill(c);
    // The next dialog opens with the colour the row shows.
    DialogPreset = c;
}

void TEEEFarbe::PickColor()
{
    const std::optional<uint32_t> c = TPropertyEditor::Dialogs().PickColor(DialogPreset);
    if (!c)
        return;
    PublishIndex();
    DialogPreset = *c;
    Swatch->SetFill(*c);
    Edit->setText(ColorToText(*c));
    m_acc.Set(Obj(), *c);
}

TEEEFont::TEEEFont(QWidget *parent, const QString &caption, TEEAccessor<TFontValue> acc)
    : TEEEintrag(parent, caption), m_acc(std::move(acc))
{
    // Name and size share one handler, because the font is stored as a whole.
    NameEdit = MakeEdit(140, 7, 90, [this] { ApplyFields(); });
    SizeEdit = MakeEdit(235, 7, 35, [this] { ApplyFields(); });
    Swatch = new TEESwatch(this, 0x000000);
    Swatch->setGeometry(275, 8, 52, 26);
    Button = MakeArrowButton(this, 332);
    connect(Swatch, &TEESwatch::clicked, this, &TEEEFont::PickColor);
    connect(Button, &QPushButton::clicked, this, &TEEEFont::PickFont);
}

void TEEEFont::ShowFont()
{
    NameEdit->setText(RowFont.Name);
    SizeEdit->setText(QString::number(RowFont.Size));
    // The default colour is painted black, but RowFont keeps clDefault.
    Swatch->SetFill(RowFont.Color == clDefault ? 0x000000 : RowFont.Color);
}

void TEEEFont::ShowValue(QObject *object)
{
    RowFont = m_acc.Get(object);
    ShowFont();
}

// The name is taken as typed. A size that does not parse gives way to the last one, and the font
// is still stored with the new name.
void TEEEFont::ApplyFields()
{
    int32_t size = 0;
    RowFont.Name = NameEdit->text();
    if (StrToIntCheck(SizeEdit->text(), size))
        RowFont.Size = size;
    else
        SizeEdit->setText(QString::number(RowFont.Size));
    m_acc.Set(Obj(), RowFont);
}

void TEEEFont::PickFont()
{
    const std::optional<QFont> f = TPropertyEditor::Dialogs().PickFont(ToQFont(RowFont));
    if (!f)
        return;
    // A QFont carries no colour, so the row's present one is handed over.
    RowFont = FromQFont(*f, RowFont.Color);
    if (RowFont.Name.isEmpty())
        RowFont.Name = QStringLiteral("default");
    ShowFont();
    m_acc.Set(Obj(), RowFont);
}

void TEEEFont::PickColor()
{
    // Black is only the dialog's starting colour here; after a cancel RowFont still holds
    // clDefault.
    const uint32_t preset = RowFont.Color == clDefault ? 0x000000 : RowFont.Color;
    const std::optional<uint32_t> c = TPropertyEditor::Dialogs().PickColor(preset);
    if (!c)
        return;
    RowFont.Color = *c;
    Swatch->SetFill(*c);
    m_acc.Set(Obj(), RowFont);
}

TEEEDateiauswahl::TEEEDateiauswahl(QWidget *parent, const QString &caption,
                                   TEEAccessor<QString> acc)
    : TEEEintrag(parent, caption), m_acc(std::move(acc))
{
    Edit = MakeEdit(140, 7, 187, [this] {
        PublishIndex();
        // A typed name is stored as it stands; only names from a dialog go through MakeRelative.
        m_acc.Set(Obj(), Edit->text());
    });
    Button = MakeArrowButton(this, 332);
    // PickFile is virtual, so the same button opens the picture dialog in a TEEEBildDatei.
    connect(Button, &QPushButton::clicked, this, [this] { PickFile(); });
}

void TEEEDateiauswahl::ShowValue(QObject *object)
{
    PublishIndex();
    Edit->setText(m_acc.Get(object));
}

namespace {
// Asked anew each time a dialog opens, so the start folder follows the project.
QString DialogDir()
{
    const TEEFileContext &files = TPropertyEditor::Files();
    return files.ProjectDir ? files.ProjectDir() : QString();
}
} // namespace

void TEEEDateiauswahl::Chosen(const std::optional<QString> &name)
{
    if (!name)
        return;
    const TEEFileContext &files = TPropertyEditor::Files();
    const QString stored = files.MakeRelative ? files.MakeRelative(*name) : *name;
    Edit->setText(stored);
    PublishIndex();
    m_acc.Set(Obj(), stored);
}

void TEEEDateiauswahl::PickFile()
{
    Chosen(TPropertyEditor::Dialogs().PickSaveFile(QStringLiteral("Dateiname"), DialogDir()));
}

void TEEEBildDatei::PickFile()
{
    Chosen(TPropertyEditor::Dialogs().PickPicture(
        QStringLiteral("Bilddatei auswählen"), DialogDir(),
        QStringLiteral("Bildformate (*.png *.bmp *.jpg *.jpeg)")));
}
