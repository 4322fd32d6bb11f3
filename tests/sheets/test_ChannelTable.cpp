// The channel list: input and output channels in use, sorted; a click marks the users.
#include "SheetEnv.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Reduces the rows to their channel numbers in list order, so one comparison checks content,
// sorting and duplicates together.
std::vector<int> Channels(const TChSetList &list)
{
    std::vector<int> out;
    for (TChannelSet *r : list.Rows)
        out.push_back(r->Channel());
    return out;
}

TEST(ChannelTable, ListsCompiledChannelsSortedAndLaidOut)
{
    TSheetEnv env;
    // The two sheets together use inputs 12, 3, 3, 40 and 1, which must come out as 1, 3, 12, 40:
    // #3 once although two displays read it, and #40 and #1 although their display is on the
    // second sheet.
    env.NewDisp(0, 0)->SetSource("#12+#3");
    env.NewDisp(0, 0)->SetSource("#3");
    env.NewDisp(0, 0)->SetSource("#7+"); // does not compile: contributes nothing
    TQVNumericOut::CreateNew()->SetSource("#5");
    env.Strip()->AddTab();
    env.Strip()->SelectTab(1);
    env.NewDisp(0, 0)->SetSource("max(#40;#1)");

    env.Channels->Show();
    EXPECT_TRUE(env.Channels->Visible());
    EXPECT_EQ(Channels(env.Channels->InList), (std::vector<int>{1, 3, 12, 40}));
    EXPECT_EQ(Channels(env.Channels->OutList), (std::vector<int>{5}));
    EXPECT_EQ(env.Channels->InList.Rows[0]->Label->text(), "#1");
    EXPECT_EQ(env.Channels->InTitle->LblTitel->text(), "Verwendete Eingangskanäle");
    EXPECT_EQ(env.Channels->OutTitle->LblTitel->text(), "Verwendete Ausgangskanäle");
    EXPECT_EQ(env.Channels->InList.Rows[0]->y(), 26);
    EXPECT_EQ(env.Channels->InList.Rows[1]->y(), 52);
    // The output block is placed relative to the end of the last input row, so it moves down as
    // inputs are added: its title follows after 2 pixels and its first row 26 pixels below that
    // title.
    const int inEnd = env.Channels->InList.Rows[3]->geometry().bottom() + 1;
    EXPECT_EQ(env.Channels->OutTitle->y(), inEnd + 2);
    EXPECT_EQ(env.Channels->OutList.Rows[0]->y(), inEnd + 28);

    // Shown again: rebuilt from scratch, not doubled.
    env.Channels->Show();
    EXPECT_EQ(env.Channels->InList.Rows.size(), 4u);
    env.Channels->Hide();
    EXPECT_FALSE(env.Channels->Visible());
}

TEST(ChannelTable, EmptyProjectShowsTitlesOnly)
{
    TSheetEnv env;
    env.Channels->Show();
    EXPECT_TRUE(env.Channels->InList.Rows.empty());
    EXPECT_TRUE(env.Channels->OutList.Rows.empty());
    // With no input rows the output title moves up to 27, next to where the first input row would
    // have started (26).
    EXPECT_EQ(env.Channels->OutTitle->y(), 27);
}

TEST(ChannelTable, ClickingAChannelMarksEveryUser)
{
    TSheetEnv env;
    TQVNumericDisp *a = env.NewDisp(0, 0);
    TQVNumericDisp *b = env.NewDisp(0, 100);
    TQVNumericDisp *other = env.NewDisp(0, 200);
    TQVNumericOut *out = TQVNumericOut::CreateNew();
    a->SetSource("#3");
    b->SetSource("#3*2");
    other->SetSource("#4");
    out->SetSource("#3");
    env.Host->EnterEditMode();
    env.Channels->Show();
    ASSERT_EQ(Channels(env.Channels->InList), (std::vector<int>{3, 4}));
    TChannelSet *row = env.Channels->InList.Rows[0];
    // Both displays reading #3 are marked, b through a longer formula. The output writing #3 is
    // not, because this row belongs to the input list.
    env.Channels->RowClicked(row);
    EXPECT_EQ(env.Edit().MarkedElements(), (std::vector<TQVElement *>{a, b}));
    EXPECT_EQ(env.Channels->SelectedRow(), row);
    EXPECT_EQ(row->ColourNow(), TChannelSet::SelectColour);
    env.Channels->RowLeft(row); // the selected row keeps its colour
    EXPECT_EQ(row->ColourNow(), TChannelSet::SelectColour);

    TChannelSet *outRow = env.Channels->OutList.Rows[0];
    env.Channels->RowEntered(outRow);
    EXPECT_EQ(outRow->ColourNow(), TChannelSet::HoverColour);
    // Choosing a row in the other list replaces the selection as a whole: the input row falls back
    // to its plain colour and only the output stays marked.
    env.Channels->RowClicked(outRow);
    EXPECT_EQ(row->ColourNow(), TChannelSet::Colour);
    EXPECT_EQ(env.Edit().MarkedElements(), (std::vector<TQVElement *>{out}));
}

} // namespace
