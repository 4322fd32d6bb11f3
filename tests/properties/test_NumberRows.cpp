/*
 * Pins down what number rows do with typed text: whether the setter runs, and what the field shows
 * afterwards. The tests follow one order: environment, listing, row, then Show with the object,
 * and only then typing. The row types differ in when they read the value back. A single integer
 * does so after applying, an integer pair does not, and a real pair does so even after a bad
 * entry.
 */
#include "GuiInput.h"
#include "PanelEnv.h"
#include "uEENumberRows.h"

#include <gtest/gtest.h>

using testsupport::Retype;

namespace {

// One attempt on a row whose object holds 3. The expected value and the text are separate because
// a refused entry may stay visible in the field.
struct IntCase
{
    const char *typed;
    int expected;      // value after the attempt (old value 3)
    const char *shown; // field text afterwards
};

TEST(IntFieldTest, AppliesDigitsOnlyAndReReads)
{
    // Text with anything but digits, even a sign or a blank, leaves both object and field as they
    // are. "007" is applied as 7 and read back as "7". 9001 passes the row but not the setter, so
    // reading back shows 3.
    const IntCase cases[] =
        {
            {"12", 12, "12"},       {"007", 7, "7"},  {"12a", 3, "12a"},
            {"-5", 3, "-5"},        {"", 3, ""},      {" 4", 3, " 4"},
            {"9000", 9000, "9000"}, {"9001", 3, "3"}, // refused by the setter: the row shows what
                                                      // the object kept
        };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new environment for each case keeps listings and rows of the case before from playing
        // a part.
        TPanelEnv env;
        TPropertyEditor::CreateListing();
        auto *row =
            TEEEIntFeld::Add(QStringLiteral("Nachkommastellen"), TARGET_ACC(GetInt, SetInt));
        TTarget t;
        t.Int = 3;
        // Fills the field from the object through the getter, so the 3 has to be stored before
        // this call.
        TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &t);
        EXPECT_EQ(row->Edit->text(), QStringLiteral("3"));
        Retype(row->Edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(t.Int, c.expected);
        EXPECT_EQ(row->Edit->text(), QString::fromUtf8(c.shown));
    }
}

TEST(RealFieldTest, AcceptsPointAndCommaWhateverTheLocale)
{
    for (QChar sep : {u',', u'.'}) {
        for (const char *typed : {"2,5", "2.5"}) {
            SCOPED_TRACE(std::string(1, char(sep.unicode())) + " " + typed);
            TPanelEnv env(sep);
            TPropertyEditor::CreateListing();
            auto *row = TEEERealFeld::Add(QStringLiteral("Min"), TARGET_ACC(GetReal, SetReal));
            TTarget t;
            TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &t);
            Retype(row->Edit, QString::fromUtf8(typed));
            // 2.5 has an exact binary form, so comparing for equality is sound.
            EXPECT_EQ(t.Real, 2.5);
            // The field shows the value read back in the set separator: "2.5" typed under a comma
            // becomes "2,5".
            EXPECT_EQ(row->Edit->text(), QStringLiteral("2") + sep + QStringLiteral("5"));
        }
    }
}

TEST(RealFieldTest, RefusesNonNumbersAndKeepsTheText)
{
    TPanelEnv env;
    TPropertyEditor::CreateListing();
    auto *row = TEEERealFeld::Add(QStringLiteral("Min"), TARGET_ACC(GetReal, SetReal));
    TTarget t;
    t.Real = 1.25;
    TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &t);
    EXPECT_EQ(row->Edit->text(), QStringLiteral("1,25"));
    Retype(row->Edit, QStringLiteral("1,2,3"));
    EXPECT_EQ(t.Real, 1.25);
    // The text is rejected before the setter is called; an unchanged value alone would not show
    // that.
    EXPECT_EQ(t.Sets, 0);
    EXPECT_EQ(row->Edit->text(), QStringLiteral("1,2,3"));
}

TEST(PairRowTest, IntegerPairAppliesOnlyTheEditedFieldAndDoesNotReRead)
{
    TPanelEnv env;
    TPropertyEditor::CreateListing();
    auto *row =
        TEEEIntPaar::Add(QStringLiteral("Position"), QStringLiteral("X ="), QStringLiteral("Y ="),
                         TARGET_ACC(GetInt, SetInt), TARGET_ACC(GetInt2, SetInt2));
    TTarget t;
    t.Int = 1;
    t.Int2 = 2;
    TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &t);
    // A bad entry in the second field must not cause the first one to be applied either, so the
    // count of setter calls stays 0.
    Retype(row->Edit2, QStringLiteral("abc"));
    EXPECT_EQ(t.Sets, 0);
    EXPECT_EQ(row->Edit2->text(), QStringLiteral("abc"));
    Retype(row->Edit1, QStringLiteral("9001")); // refused, and not shown again
    EXPECT_EQ(t.Int, 1);
    EXPECT_EQ(row->Edit1->text(), QStringLiteral("9001"));
    Retype(row->Edit1, QStringLiteral("40"));
    EXPECT_EQ(t.Int, 40);
    EXPECT_EQ(t.Int2, 2);
}

TEST(PairRowTest, RealPairShowsTheOldValueAgainAfterABadEntry)
{
    TPanelEnv env;
    TPropertyEditor::CreateListing();
    auto *row =
        TEEERealPaar::Add(QStringLiteral("Skala"), QStringLiteral("Min"), QStringLiteral("Max"),
                          TARGET_ACC(GetReal, SetReal), TARGET_ACC(GetReal2, SetReal2));
    TTarget t;
    t.Real2 = 7.5;
    TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &t);
    // Unlike the integer pair, this row replaces the bad text with the stored value, here 7.5
    // shown as "7,5".
    Retype(row->Edit2, QStringLiteral("abc"));
    EXPECT_EQ(row->Edit2->text(), QStringLiteral("7,5"));
    Retype(row->Edit1, QStringLiteral("0.5"));
    EXPECT_EQ(t.Real, 0.5);
    EXPECT_EQ(row->Edit1->text(), QStringLiteral("0,5"));
}

TEST(DoubleRowTest, BothFieldsAreParsedEachValidOneApplied)
{
    TPanelEnv env;
    TPropertyEditor::CreateListing();
    auto *row = TEEEIntDoppel::Add(QStringLiteral("Anzahl"), QStringLiteral("Breite"),
                                   TARGET_ACC(GetInt, SetInt), TARGET_ACC(GetInt2, SetInt2));
    TTarget t;
    TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &t);
    // Entering a value in one field also takes over the text standing in the other. The "x" is
    // skipped without holding back the 5, and it stays visible.
    row->Edit2->setText(QStringLiteral("x"));
    Retype(row->Edit1, QStringLiteral("5"));
    EXPECT_EQ(t.Int, 5);
    EXPECT_EQ(t.Int2, 0);
    EXPECT_EQ(row->Edit2->text(), QStringLiteral("x"));
    // Now the second field is the one entered, and both 6 and 8 have to arrive.
    row->Edit1->setText(QStringLiteral("6"));
    Retype(row->Edit2, QStringLiteral("8"));
    EXPECT_EQ(t.Int, 6);
    EXPECT_EQ(t.Int2, 8);
}

TEST(DoubleRowTest, RealDoubleAcceptsEitherSeparator)
{
    TPanelEnv env(u'.');
    TPropertyEditor::CreateListing();
    auto *row = TEEERealDoppel::Add(QStringLiteral("Min"), QStringLiteral("Max"),
                                    TARGET_ACC(GetReal, SetReal), TARGET_ACC(GetReal2, SetReal2));
    TTarget t;
    TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &t);
    // The comma does not match the set separator and this field is not the one typed into, yet its
    // 3.25 is applied along with 1.5.
    row->Edit2->setText(QStringLiteral("3,25"));
    Retype(row->Edit1, QStringLiteral("1.5"));
    EXPECT_EQ(t.Real, 1.5);
    EXPECT_EQ(t.Real2, 3.25);
}

} // namespace
