// The forms-and-controls model on its own: stacking, hit testing, mouse routing and what a view
// is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "platform/ui/form.h"

namespace qfpy::ui {
namespace {

// Turns each notification into one string, in the order the form sent them, so a test can compare
// the whole sequence at once; a null container in StackingChanged stands for the form's own
// top-level controls.
struct RecordingObserver : Observer {
    std::vector<std::string> log;
    void FormChanged(Form& f) override { log.push_back("form " + f.Name()); }
    void ControlAdded(Control& c) override { log.push_back("added " + c.Name()); }
    void ControlChanged(Control& c) override { log.push_back("changed " + c.Name()); }
    void StackingChanged(Form&, Control* container) override
    {
        log.push_back("stacking " + (container ? container->Name() : std::string("form")));
    }
    void FocusChanged(Form& f) override { log.push_back("focus " + (f.Focus() ? f.Focus()->Name() : "none")); }
};

// A table-like form: a surface holding three overlapping cards, and a button beside it.
struct TableFixture : ::testing::Test {
    // Members are built in declaration order, so the form exists before anything is added to it,
    // and the button is added after the surface, in the form's top-level list.
    Form form{"MainForm"};
    PictureSurface& pic1 = form.Add<PictureSurface>("Pic1");
    // All three cards get the same name and are children of the surface, so their positions below
    // are in the surface's pixels.
    std::vector<ImageControl*> cards = form.AddArray<ImageControl>("cardImage0", 3, &pic1);
    ImageControl& button = form.Add<ImageControl>("AnNiu");
    std::vector<std::string> clicks;

    void SetUp() override
    {
        form.Move(0, 0, 400, 300);
        pic1.Move(10, 20, 300, 200);
        for (int i = 0; i < 3; ++i) {
            // Card i spans surface x from 20*i to 20*i+70: card 0 covers 0–70, card 1 covers 20–90
            // and card 2 covers 40–110, so at surface x 45 all three overlap.
            cards[i]->Move(20 * i, 50, 70, 100); // each card covers the left part of the one before
            // Records the click point in the card's own pixels, which shows how the form
            // translated the coordinates.
            cards[i]->onClick = [this, i](const MouseEvent& e) {
                clicks.push_back("card" + std::to_string(i) + "@" + std::to_string(e.x) + "," + std::to_string(e.y));
            };
        }
        pic1.onClick = [this](const MouseEvent&) { clicks.push_back("pic1"); };
        button.Move(320, 20, 60, 30);
        button.onClick = [this](const MouseEvent&) { clicks.push_back("button"); };
        form.onClick = [this](const MouseEvent&) { clicks.push_back("form"); };
    }

    void Click(int x, int y)
    {
        form.MouseDown(MouseButton::Left, x, y);
        form.MouseUp(MouseButton::Left, x, y);
    }
};

TEST_F(TableFixture, HitTestFindsTheFrontmostUsableControl)
{
    const struct {
        const char* name;
        int x, y;
        const char* want; // nullptr: the form
    } cases[] = {
        {"overlap of three cards: the last added is in front", 10 + 45, 20 + 60, "cardImage0"},
        {"only the first card there", 10 + 5, 20 + 60, "cardImage0"},
        {"the surface around the cards", 10 + 250, 20 + 10, "Pic1"},
        {"the button", 330, 30, "AnNiu"},
        {"nothing", 395, 295, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Control* hit = form.HitTest(c.x, c.y);
        if (!c.want) {
            EXPECT_EQ(hit, nullptr);
        } else {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->Name(), c.want);
        }
    }
    // The cards share one name, so only pointers tell them apart: form (55,80) is surface (45,60)
    // and lies on all three cards, while form (15,80) is surface (5,60) and lies on card 0 alone.
    EXPECT_EQ(form.HitTest(55, 80), cards[2]);
    EXPECT_EQ(form.HitTest(15, 80), cards[0]);
}

TEST_F(TableFixture, ClickSkipsHiddenAndDisabledControls)
{
    // Each click at surface (45,60) falls through one more card: it hits card 2 at its local
    // (5,10), then card 1 at (25,10) once card 2 is hidden, then card 0 at (45,10) once card 1 is
    // disabled.
    Click(10 + 45, 20 + 60);
    cards[2]->SetVisible(false);
    Click(10 + 45, 20 + 60);
    cards[1]->SetEnabled(false);
    Click(10 + 45, 20 + 60);
    pic1.SetEnabled(false); // a disabled surface takes its cards with it
    // With the surface disabled, neither it nor its cards take the click, so it reaches the form's
    // handler and not the surface's.
    Click(10 + 45, 20 + 60);
    EXPECT_EQ(clicks, (std::vector<std::string>{"card2@5,10", "card1@25,10", "card0@45,10", "form"}));
}

TEST_F(TableFixture, StackingOrderDecidesAndCanBeChanged)
{
    // Bringing card 0 to the front moves it to the end of the surface's list, so it wins at
    // (55,80) over the two cards that overlap it there.
    cards[0]->BringToFront();
    EXPECT_EQ(form.HitTest(55, 80), cards[0]);
    EXPECT_EQ(form.Children(&pic1), (std::vector<Control*>{cards[1], cards[2], cards[0]}));
    cards[0]->SendToBack();
    EXPECT_EQ(form.Children(&pic1), (std::vector<Control*>{cards[0], cards[1], cards[2]}));
    // Only top-level controls are listed here, not the cards inside the surface.
    EXPECT_EQ(form.Children(nullptr), (std::vector<Control*>{&pic1, &button}));
}

// A control of an upper layer (the strip over the hand) stays above every card, whichever of
// them is brought to the front or added later, and still takes the click where they overlap.
TEST_F(TableFixture, AnUpperLayerStaysAboveWhatIsBroughtToTheFront)
{
    // The strip spans surface x 40–60 and y 0–100, so it covers the click point (45,60) above all
    // three cards.
    auto& strip = form.Add<ImageControl>("strip", &pic1);
    strip.Move(40, 0, 20, 100);
    strip.onClick = [&](const MouseEvent&) { clicks.push_back("strip"); };
    strip.SetLayer(1);
    cards[1]->BringToFront();
    auto& later = form.Add<ImageControl>("later", &pic1);
    later.BringToFront();
    EXPECT_EQ(form.Children(&pic1), (std::vector<Control*>{cards[0], cards[2], cards[1], &later, &strip}));
    Click(10 + 45, 20 + 60);
    EXPECT_EQ(clicks, (std::vector<std::string>{"strip"}));
    // Sent to the back, it stays above the default layer; back in it, it goes to its front.
    strip.SendToBack();
    EXPECT_EQ(form.Children(&pic1).back(), &strip);
    cards[0]->BringToFront();
    strip.SetLayer(0);
    // Back in layer 0, the strip is put at the front of that layer, so it is still last here; but
    // after this, a card that is brought forward can pass it.
    EXPECT_EQ(form.Children(&pic1), (std::vector<Control*>{cards[2], cards[1], &later, cards[0], &strip}));
    cards[2]->BringToFront();
    EXPECT_EQ(form.Children(&pic1).back(), cards[2]);
}

TEST_F(TableFixture, ClickNeedsPressAndReleaseOnTheSameControl)
{
    std::vector<std::string> moves;
    button.onMouseMove = [&](const MouseEvent& e) { moves.push_back("button " + std::to_string(e.x)); };
    // The press lands on the button, which spans x 320–380, and captures the mouse. The move to x
    // 200 is reported in button pixels as 200 − 320 = −120. The release away from the button gives
    // no click.
    form.MouseDown(MouseButton::Left, 330, 30);
    form.MouseMove(MouseButton::Left, 200, 100); // captured: still the button's, in its pixels
    form.MouseUp(MouseButton::Left, 200, 100);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(moves, (std::vector<std::string>{"button -120"}));

    // A handler that hides its control on mouse-down gets no click.
    button.onMouseDown = [&](const MouseEvent&) { button.SetVisible(false); };
    Click(330, 30);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(TableFixture, KeysGoToTheFocusedControlThenTheForm)
{
    std::vector<std::string> keys;
    auto& chat = form.Add<TextBox>("Chat");
    chat.onKeyDown = [&](const KeyEvent& k) { keys.push_back("chat " + std::to_string(int(k.key))); };
    form.onKeyDown = [&](const KeyEvent& k) { keys.push_back("form " + std::to_string(int(k.key))); };
    // Nothing has focus yet, so F1 goes to the form. Once the chat box has focus, Enter goes to it
    // and not also to the form. Each key is logged as its integer code.
    form.KeyDown({Key::F1});
    form.SetFocus(&chat);
    form.KeyDown({Key::Enter});
    EXPECT_EQ(keys, (std::vector<std::string>{"form 112", "chat 13"}));

    Form other{"Talk"};
    // A control belonging to another form cannot take this form's focus.
    EXPECT_THROW(form.SetFocus(&other.Add<TextBox>("x")), qfpy::Error);
}

TEST(Form, ViewIsToldOfChangesOnlyWhenSomethingChanged)
{
    Form form{"Score"};
    RecordingObserver observer;
    form.SetObserver(&observer);
    auto& label = form.Add<Label>("Number");
    // The repeated caption, and bringing forward a control that is already in front, send nothing.
    // Clamping 500 to 255 leaves the opacity where it was, so no form change is reported either.
    label.SetCaption("15");
    label.SetCaption("15");
    label.SetForeColour(kRed);
    label.BringToFront(); // already in front: no news
    form.SetOpacity(500); // clamped
    form.SetOpacity(255);
    form.SetFocus(&label);
    EXPECT_EQ(
        observer.log, (std::vector<std::string>{"added Number", "changed Number", "changed Number", "focus Number"}));
    EXPECT_EQ(form.Opacity(), 255);
}

TEST(Form, ListBoxKeepsItsSelectionConsistent)
{
    Form form{"Talk"};
    auto& list = form.Add<ListBox>("Sysmsg", nullptr, 0);
    for (const char* item : {"a", "b", "c"})
        list.AddItem(item);
    // Index 2 selects "c". Removing "a" moves "c" to index 1, and the selection follows it.
    // Removing index 7 leaves the two items as they are, and an index past the end clears the
    // selection to −1.
    list.SetListIndex(2);
    list.RemoveItem(0);
    EXPECT_EQ(list.ListIndex(), 1);
    list.RemoveItem(7);
    list.SetListIndex(9);
    EXPECT_EQ(list.ListIndex(), -1);
    // The list holds two items, so a top index of 50 is cut to the last index, 1.
    list.SetTopIndex(50);
    EXPECT_EQ(list.TopIndex(), 1);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.TopIndex(), 0);
}

TEST(Form, ContainerMustBeASurfaceOfTheSameForm)
{
    Form a{"a"};
    Form b{"b"};
    auto& surface = a.Add<PictureSurface>("Pic1");
    auto& image = a.Add<ImageControl>("img");
    // The container must be a surface of the same form: one from another form throws, and so does
    // a plain image.
    EXPECT_THROW(b.Add<ImageControl>("x", &surface), qfpy::Error);
    EXPECT_THROW(a.Add<ImageControl>("y", &image), qfpy::Error);
}

} // namespace
} // namespace qfpy::ui
