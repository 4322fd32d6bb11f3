// Every kind of the table shows the property listing and writes the file keys it showed before:
// row kinds, captions, the texts inside each row, which rows start hidden, and the section's keys
// in order. The expected text was taken from the build before the kinds were described once.
#include "InstrumentEnv.h"
#include "uEEEintrag.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVKinds.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// One line per row: its class, caption, the texts of its labels and switches, read-only fields,
// and whether it starts hidden or disabled.
QStringList DescribeListing(const TEEListing &listing)
{
    QStringList lines;
    for (const TEEEintrag *row : listing.Rows) {
        QStringList parts{QString::fromLatin1(row->metaObject()->className()), row->Caption()};
        for (const QObject *child : row->findChildren<QObject *>()) {
            if (auto *label = qobject_cast<const QLabel *>(child))
                parts << label->text();
            else if (auto *button = qobject_cast<const QAbstractButton *>(child))
                parts << button->text();
            else if (auto *edit = qobject_cast<const QLineEdit *>(child); edit && edit->isReadOnly())
                parts << QStringLiteral("read-only");
            else if (auto *memo = qobject_cast<const QPlainTextEdit *>(child))
                parts << memo->toPlainText().replace(u'\r', QStringLiteral("\\r"))
                             .replace(u'\n', QStringLiteral("\\n"));
        }
        if (row->isHidden())
            parts << QStringLiteral("hidden");
        if (!row->isEnabled())
            parts << QStringLiteral("disabled");
        lines << QStringLiteral("  ") + parts.join(QStringLiteral(" | "));
    }
    return lines;
}

QStringList DescribeSection(const TFLSet &set)
{
    QStringList keys;
    for (int i = 0; i < set.Count(); ++i)
        keys << set.Entry(i)->Name();
    return {QStringLiteral("  section ") + set.Name() + QStringLiteral(": ") +
            keys.join(u' ')};
}

TEST(KindListings, EveryKindShowsTheRowsAndWritesTheKeysItDidBefore)
{
    TInstrumentEnv env;
    TFileLoad loader;
    SetFileLoad(&loader);
    QWidget area;
    area.resize(400, 2000);
    TPropertyEditor::Init(&area);
    InitInstrumentKinds(loader);

    QStringList described;
    for (const TInstrumentKind &kind : InstrumentKinds()) {
        TQVElement *e = CreateInstrument(kind.Id);
        ASSERT_NE(e, nullptr) << kind.TypeTag;
        ASSERT_NE(e->GetListing(), nullptr) << kind.TypeTag;
        ASSERT_NE(e->QVFileLoadSet, nullptr) << kind.TypeTag;
        described << QString::fromLatin1(kind.TypeTag);
        described << DescribeListing(*e->GetListing());
        described << DescribeSection(*e->QVFileLoadSet);
    }
    env.Host.reset();
    SetFileLoad(nullptr);

    QFile expected(QStringLiteral(QUELVI_SOURCE_DIR "/tests/instruments/data/kind_listings.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QStringList want = QString::fromUtf8(expected.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList got = described;
    // Line by line, so a failure names the row that changed.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
        EXPECT_EQ(got.value(i).toStdString(), want.value(i).toStdString()) << "line " << i + 1;
}

} // namespace
