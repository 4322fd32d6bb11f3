// Names, formulas, units, file names and received text are shown as the user or the device
// wrote them: a name holding "<img src=...>" or a device text with tags is never taken for rich
// text.
#include "KindsEnv.h"
#include "uDependencies.h"
#include "uQVCaptioned.h"
#include "uQVRemoteLabel.h"

#include <QLabel>

namespace {

TEST(PlainLabels, UserAndDeviceTextIsNeverRichText)
{
    TKindsEnv k;
    int tagged = 0;
    for (const TInstrumentKind &kind : InstrumentKinds()) {
        SCOPED_TRACE(kind.TypeTag);
        TQVElement *e = CreateInstrument(kind.Id);
        ASSERT_NE(e, nullptr);
        e->SetDenom(QStringLiteral("<img src=\"x.png\">"));
        e->SetSource(QStringLiteral("#7"));
        if (auto *c = dynamic_cast<TQVCaptioned *>(e)) {
            c->SetShowName(true);
            c->SetShowSource(true);
            c->SetShowUnit(true);
            c->SetUnitText(QStringLiteral("<b>V</b>"));
        }
        if (auto *rec = dynamic_cast<TQVFileRec *>(e))
            rec->SetRecordFileName(QStringLiteral("<i>r</i>.dat"));
        if (auto *relay = dynamic_cast<TQVInOut *>(e))
            relay->SetOutSource(QStringLiteral("#8<s>"));
        CompileAll();
        k.Receive(QStringLiteral("#7S<h1>Alarm</h1>;"));
        k.Env.Term.OnTimer();
        for (QLabel *label : e->findChildren<QLabel *>()) {
            if (!label->text().contains(u'<'))
                continue;
            ++tagged;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    // The names, units, file names and the received text above reached labels.
    EXPECT_GE(tagged, 12);
}

} // namespace
