// The sound settings window on a started client: its layout, where it opens, each row's toggle
// and what it does to the channel and the table, OK and Cancel.
#include <gtest/gtest.h>

#include "client_sound_fixture.h"
#include "forms/vos_set.h"

namespace qfpy::sound::testing {
namespace {

constexpr int kOff = 174; // pictures of the toggles: the option is on, pressing turns it off
constexpr int kOn = 175;
// The background row shows kBlue or kGreen, not the on and off pictures of the other rows.
constexpr int kBlue = 176;
constexpr int kGreen = 177;

// Each test here starts the client and drops the startup sound calls, so its first TakeCalls sees
// only calls the test itself caused.
struct SettingsWindow : ClientSound {
    void SetUp() override
    {
        Start();
        TakeCalls();
    }
    // A left click in the middle of the control, through the window as a person makes it.
    void Click(ui::Control& control)
    {
        // The click point is the control's center in form coordinates, so the form's own hit
        // testing decides which control gets it.
        const int x = control.FormLeft() + control.Width() / 2;
        const int y = control.FormTop() + control.Height() / 2;
        window.form.MouseDown(ui::MouseButton::Left, x, y);
        window.form.MouseUp(ui::MouseButton::Left, x, y);
    }
    void Toggle(int row) { Click(*window.Command2[static_cast<std::size_t>(row)]); }
    void Ok() { Click(*window.Command1[forms::kSettingsOk]); }
    void Cancel() { Click(*window.Command1[forms::kSettingsCancel]); }
    // The resource id of the toggle picture a row shows, compared with kOff, kOn, kBlue and
    // kGreen.
    int Shown(int row) const { return window.Command2[static_cast<std::size_t>(row)]->GetPicture().ResourceId(); }
    // The picture the table surface was last painted with.
    int Background() const
    {
        const auto& paintings = client.main.Pic1.Paintings();
        // -1 means the surface has not been painted yet.
        return paintings.empty() ? -1 : paintings.back().picture.ResourceId();
    }

    forms::VosSet& window = client.vosSet;
};

TEST_F(SettingsWindow, OpensAtTheTablesLowerRightWithItsButtonsLaidOut)
{
    EXPECT_FALSE(window.form.Visible());
    client.sound.ToggleSettingsWindow();
    ASSERT_TRUE(window.form.Visible());
    const ui::PictureSurface& table = client.main.Pic1;
    // In screen terms the window's right and bottom edges meet the table surface's: the main
    // form's position plus Pic1's offset in the form plus Pic1's size.
    EXPECT_EQ(window.form.Left() + window.form.Width(), client.main.form.Left() + table.FormLeft() + table.Width());
    EXPECT_EQ(window.form.Top() + window.form.Height(), client.main.form.Top() + table.FormTop() + table.Height());
    EXPECT_EQ(window.form.Opacity(), 255); // side windows are opaque

    const ui::ImageControl& ok = *window.Command1[forms::kSettingsOk];
    const ui::ImageControl& cancel = *window.Command1[forms::kSettingsCancel];
    // OK sits at (28,264) with picture 170 and Cancel at (119,264) with picture 172.
    EXPECT_EQ((std::array{ok.Left(), ok.Top(), cancel.Left(), cancel.Top()}), (std::array{28, 264, 119, 264}));
    EXPECT_EQ(ok.GetPicture().ResourceId(), 170);
    EXPECT_EQ(cancel.GetPicture().ResourceId(), 172);
    for (int row = 0; row < forms::kSoundSettingRows; ++row) {
        const ui::Control& caption = *window.Image1[static_cast<std::size_t>(row)];
        const ui::Control& toggle = *window.Command2[static_cast<std::size_t>(row)];
        // Each toggle sits 20 pixels right of its caption's right edge and 3 pixels below its
        // caption's top.
        EXPECT_EQ(toggle.Left(), caption.Left() + caption.Width() + 20) << row;
        EXPECT_EQ(toggle.Top(), caption.Top() + 3) << row;
    }
    const std::vector<const ui::ImageControl*> buttons
        = {&ok, &cancel, window.Command2[0], window.Command2[1], window.Command2[2], window.Command2[3]};
    for (const ui::ImageControl* button : buttons)
        EXPECT_EQ((std::array{button->Width(), button->Height()}), (std::array{65, 30}));
    // The first three rows show kOff because music, effects and sound all start on; the background
    // row starts green.
    EXPECT_EQ((std::array{Shown(0), Shown(1), Shown(2), Shown(3)}), (std::array{kOff, kOff, kOff, kGreen}));

    client.sound.ToggleSettingsWindow();
    EXPECT_FALSE(window.form.Visible());
    EXPECT_TRUE(TakeCalls().empty()); // showing and hiding sounds nothing
}

TEST_F(SettingsWindow, TheBackgroundToggleStartsBlueForTheVoiceSetDoubleZero)
{
    // Voice set "00" on the first profile makes the background toggle open showing blue.
    client.state.Profiles[0].voiceSet = "00";
    client.sound.ToggleSettingsWindow();
    EXPECT_EQ(Shown(3), kBlue);
}

TEST_F(SettingsWindow, EachRowAppliesItsChangeAtOnce)
{
    client.sound.ToggleSettingsWindow();
    const std::string effect = platform.programFolder + "/../common/pk/sys020.wav";

    // Music off stops whatever sounds, an effect included; music on starts it from the top.
    channel.PlayEffect(Effect::CardRaised);
    TakeCalls();
    Toggle(forms::kRowMusic);
    EXPECT_FALSE(channel.MusicOn);
    EXPECT_EQ(Shown(0), kOn);
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "rewind"}));
    Toggle(forms::kRowMusic);
    EXPECT_TRUE(channel.MusicOn);
    EXPECT_EQ(Shown(0), kOff);
    // Turning music back on stops first, then loads the music file and loops it again from the
    // start.
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "load " + Music(), "loop", "volume 0"}));

    // Effects and sound only flip their options.
    Toggle(forms::kRowEffects);
    Toggle(forms::kRowSound);
    EXPECT_FALSE(channel.EffectsOn);
    EXPECT_FALSE(channel.SoundOn);
    EXPECT_EQ((std::array{Shown(1), Shown(2)}), (std::array{kOn, kOn}));
    EXPECT_TRUE(TakeCalls().empty());
    Toggle(forms::kRowSound);
    EXPECT_TRUE(channel.SoundOn);
    EXPECT_EQ(Shown(2), kOff);

    // The background alternates pic4, pic3, ... painted over a cleared table at the back.
    client.main.Pic1.SetPicture(ui::Picture::FromResource(table::kTableBackground));
    Toggle(forms::kRowBackground);
    EXPECT_TRUE(client.main.Pic1.GetPicture().IsNone());
    ASSERT_EQ(client.main.Pic1.Paintings().size(), 1u);
    EXPECT_EQ(Background(), table::kTableBackgroundBlue);
    EXPECT_EQ(Shown(3), kGreen);
    Toggle(forms::kRowBackground);
    ASSERT_EQ(client.main.Pic1.Paintings().size(), 1u);
    EXPECT_EQ(Background(), table::kTableBackground);
    EXPECT_EQ(Shown(3), kBlue);
}

// All cases share one client and reopen the window each time. After Cancel every case expects all
// three options on and the background flag off, so no case leaves a change for the next. Only
// music toggled an odd number of times makes Cancel call the device, restarting the music.
TEST_F(SettingsWindow, CancelTakesBackExactlyTheRowsChangedAnOddNumberOfTimes)
{
    struct Case {
        const char* name;
        std::vector<int> toggles;
        bool musicOn, effectsOn, soundOn, pic4;
        Calls cancelCalls;
    };
    const std::string music = Music();
    const Case cases[] = {
        {"nothing", {}, true, true, true, false, {}},
        {"effects twice", {1, 1}, true, true, true, false, {}},
        {"effects once", {1}, true, true, true, false, {}},
        {"sound and background once", {2, 3}, true, true, true, false, {}},
        {"music once: it starts again", {0}, true, true, true, false, {"stop", "load " + music, "loop", "volume 0"}},
        {"music twice, effects once", {0, 0, 1}, true, true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.sound.ToggleSettingsWindow();
        for (int row : c.toggles)
            Toggle(row);
        // The toggles' own device calls are dropped, so only the calls Cancel makes are compared.
        TakeCalls();
        Cancel();
        EXPECT_FALSE(window.form.Visible());
        EXPECT_EQ(channel.MusicOn, c.musicOn);
        EXPECT_EQ(channel.EffectsOn, c.effectsOn);
        EXPECT_EQ(channel.SoundOn, c.soundOn);
        EXPECT_EQ(client.sound.settings.BackgroundFlag(), c.pic4);
        EXPECT_EQ(TakeCalls(), c.cancelCalls);
    }
}

// After OK, reopening the window and pressing Cancel keeps effects off, the background flag set
// and the blue background painted.
TEST_F(SettingsWindow, OkKeepsTheChangesSoALaterCancelLeavesThem)
{
    client.sound.ToggleSettingsWindow();
    Toggle(forms::kRowEffects);
    Toggle(forms::kRowBackground);
    Ok();
    EXPECT_FALSE(window.form.Visible());
    client.sound.ToggleSettingsWindow();
    Cancel();
    EXPECT_FALSE(channel.EffectsOn);
    EXPECT_TRUE(client.sound.settings.BackgroundFlag());
    EXPECT_EQ(Background(), table::kTableBackgroundBlue);
    // With the effects off the game's cues are silent.
    TakeCalls();
    client.sound.PlayEffect(Effect::Pass);
    // With effects off, PlayEffect makes no call to the device at all.
    EXPECT_TRUE(TakeCalls().empty());
}

struct SmallTable : ClientSound {
    void SetUp() override
    {
        // An 800x600 screen starts the client at a scale below 1.0.
        platform.screen = {800, 600};
        Start();
    }
};

// At the small scale the background row adds no painting and leaves the flag off; ClickToggle is
// called directly here instead of a mouse click.
TEST_F(SmallTable, TheBackgroundRowChangesNothing)
{
    ASSERT_LT(client.state.UiScale, 1.0);
    const auto paintings = client.main.Pic1.Paintings().size();
    client.sound.ToggleSettingsWindow();
    client.sound.settings.ClickToggle(forms::kRowBackground);
    EXPECT_EQ(client.main.Pic1.Paintings().size(), paintings);
    EXPECT_FALSE(client.sound.settings.BackgroundFlag());
}

} // namespace
} // namespace qfpy::sound::testing
