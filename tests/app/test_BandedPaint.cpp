#include "uBandedPaint.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

QImage Grabbed(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Band by band, a scroll bar has the very pixels the application's style draws in one pass,
// wherever its slider stands and however the bands cut its parts.
TEST(BandedPaint, ScrollBarLooksAsTheStyleDrawsIt)
{
    TBandedScrollBarStyle banded;
    for (const int height : {PaintBandLines - 1, PaintBandLines + 1, 500, 777}) {
        for (const int value : {0, 37, 100}) {
            SCOPED_TRACE(testing::Message() << "height " << height << ", value " << value);
            QScrollBar plain(Qt::Vertical);
            QScrollBar inBands(Qt::Vertical);
            inBands.setStyle(&banded);
            for (QScrollBar *bar : {&plain, &inBands}) {
                bar->setRange(0, 100);
                bar->setPageStep(20);
                bar->setValue(value);
                bar->resize(bar->sizeHint().width(), height);
            }
            const QImage expected = Grabbed(plain);
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(Grabbed(inBands), expected);
            inBands.setStyle(nullptr);
        }
    }
}

TEST(BandedPaint, FillCoversTheRegionExactly)
{
    QImage image(40, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QRegion region(QRect(3, 5, 20, 250));
        region += QRect(30, 290, 5, 10);
        FillInBands(p, region, Qt::blue);
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = QRect(3, 5, 20, 250).contains(x, y) ||
                                QRect(30, 290, 5, 10).contains(x, y);
            ASSERT_EQ(QColor(image.pixel(x, y)), inside ? QColor(Qt::blue) : QColor(Qt::white))
                << x << "," << y;
        }
}

// A text view painted in bands still shows its background where there is no text, and its text.
TEST(BandedPaint, TextViewKeepsBackgroundAndText)
{
    auto edit = std::make_unique<QPlainTextEdit>();
    PaintInBands(edit.get());
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(10, 200, 30));
    palette.setColor(QPalette::Text, Qt::black);
    edit->setPalette(palette);
    edit->resize(300, 400);
    edit->setPlainText(QString(30, u'W'));
    const QImage shown = edit->viewport()->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() - 5)), QColor(10, 200, 30));
    bool text = false;
    for (int x = 0; x < shown.width() && !text; ++x)
        for (int y = 0; y < 30 && !text; ++y)
            text = QColor(shown.pixel(x, y)) != QColor(10, 200, 30);
    EXPECT_TRUE(text);
    QScrollBar *bar = edit->verticalScrollBar();
    EXPECT_NE(bar->style(), QApplication::style());
    edit.reset(); // the scroll bar and its style go with the view
}

} // namespace
