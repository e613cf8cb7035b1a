// `DispatchPacket`: every received packet, one at a time, in arrival order.

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "rules/card.h"
#include "session/hall_codes.h"
#include "session/session.h"
#include "wire/utf8.h"

namespace qfpy::session {

namespace {

constexpr std::uint8_t kSeatMask = 0x0F;
constexpr std::uint8_t kLoginAccepted = 1;
constexpr std::uint8_t kLoginStartFailed = 2;
constexpr std::uint8_t kHandStartSubCodeBottom = 8;
constexpr std::uint8_t kHandStartSubCodeShown = 33;
constexpr std::uint8_t kPlayersLeftDuringHand = 1;
constexpr std::uint8_t kOutOfCoins = 3;
constexpr double kMiddleReadyCoins = 20000;
constexpr double kTopReadyCoins = 60000;
// Where the login answer's page address lies.
constexpr std::size_t kPageAddressAt = 16;
constexpr std::size_t kPageAddressWidth = 100;
constexpr std::size_t kAccountAt = 16;
constexpr std::size_t kAccountWidth = 16;
constexpr std::size_t kProfileAccountAt = 168;
constexpr std::size_t kGoneTextWidth = 45;      // 16-60
constexpr std::size_t kNoticeTextWidth = 200;   // 16-215
constexpr int kFullTable = 4;
// Shown in the welcome line of the login answer.
constexpr const char* kOperatorSite = "qfpy.local";

// A packet that breaks the protocol: the dispatcher's one handler takes it.
struct ProtocolError : Error {
    using Error::Error;
};

bool IsSeatBit(std::uint8_t seat)
{
    return seat == 1 || seat == 2 || seat == 4 || seat == 8;
}

// A number as the table shows it: whole numbers without a fraction, others as short as they
// read back.
std::string NumberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

int Session::PositionOf(std::uint8_t seatBit) const
{
    if (!IsSeatBit(seatBit))
        throw ProtocolError("a seat byte without exactly one seat bit");
    return rules::RelativePosition(seatBit, PlayerRecords[0].seat);
}

void Session::DispatchPacket(const wire::Packet& packet)
{
    if (packet.CommandByte() != static_cast<std::uint8_t>(wire::Command::ReconnectAnswer))
        SessionToken = packet.Token();
    if (m_log)
        m_log->Received(packet);
    try {
        Dispatch(packet);
    } catch (const platform::ProcessEnded&) {
        throw;
    } catch (...) {
        // Whatever went wrong, the table cannot go on: back to the hall.
        RestoreHallWindow();
        m_platform.EndProcess(1);
    }
}

void Session::Dispatch(const wire::Packet& packet)
{
    switch (static_cast<wire::Command>(packet.CommandByte())) {
    case wire::Command::Deal:
        if (packet.Byte(wire::offset::kSubCode) == kHandStartSubCodeBottom)
            m_hooks.OnBottomCards(packet);
        else if (packet.Byte(wire::offset::kSubCode) == kHandStartSubCodeShown)
            m_hooks.OnShownHand(packet);
        else
            m_hooks.OnHandStart(packet);
        break;
    case wire::Command::Bidding:
        m_hooks.OnBidding(packet);
        break;
    case wire::Command::ShowHand:
        m_hooks.OnShowHandChoice(packet);
        break;
    case wire::Command::Play:
        m_hooks.OnPlay(packet);
        break;
    case wire::Command::Settlement:
        m_hooks.OnSettlement(packet);
        break;
    case wire::Command::ContinueOrLeave:
        OnPlayersGone(packet);
        break;
    case wire::Command::Login:
        OnLoginAnswer(packet);
        break;
    case wire::Command::Chat:
        m_hooks.OnChat(packet);
        break;
    case wire::Command::SeatAndProfile:
        OnSeatAndProfile(packet);
        break;
    case wire::Command::PlayerLeft:
        OnPlayerLeft(packet);
        break;
    case wire::Command::TableNotice:
        OnTableNotice(packet);
        break;
    case wire::Command::Ready:
        OnReady(packet);
        break;
    case wire::Command::ReconnectAnswer:
        OnReconnectAnswer(packet);
        break;
    default:
        break;  // any other command does nothing
    }
}

void Session::OnLoginAnswer(const wire::Packet& packet)
{
    auto& main = m_forms.main;
    m_hooks.ResetTable();
    TimerKeepAlive().SetEnabled(true);
    AwaitingLogin = false;
    const std::uint8_t result = packet.Byte(wire::offset::kChoice);
    if (result != kLoginAccepted) {
        PostToHall(hall::kConnecting);
        main.Sysmsg[0]->Clear();
        AddSystemLine(0, result == kLoginStartFailed ? "启动游戏失败，请重新在大厅就座后进入游戏！"
                                                     : "验证错误，请重新在大厅就座后进入游戏！");
        RestoreHallWindow();
        m_platform.EndProcess(0);
    }
    SessionActive = true;
    PostToHall(hall::kConnected);
    TimeoutLimit = timing::kTimeoutsBeforeAutoMode;
    main.Sysmsg[0]->Clear();
    main.Sysmsg[1]->Clear();
    AddSystemLine(0, "连接服务器成功！");
    AddSystemLine(1, std::string("欢迎进入") + kOperatorSite);
    clock.PlayCountdownLength = HiddenMode ? timing::kHiddenModePlaySeconds : packet.Byte(wire::offset::kTurnSeconds);
    const std::string page = packet.ReadText(kPageAddressAt, kPageAddressWidth);
    if (!page.empty()) {
        main.WebBrowser1.Navigate(page);
        main.WebBrowser1.SetVisible(true);
    }
}

void Session::OnSeatAndProfile(const wire::Packet& packet)
{
    auto& main = m_forms.main;
    const std::string account = packet.ReadText(kProfileAccountAt, kAccountWidth);
    ++ProfileCounter;
    // The server describes the local player first. Every packet the table sends carries this
    // byte: anything but exactly one seat bit is a broken packet.
    if (PlayerRecords[0].seat == 0) {
        const std::uint8_t mySeat = packet.Byte(wire::offset::kSeat) & kSeatMask;
        if (!IsSeatBit(mySeat))
            throw ProtocolError("the local seat byte holds no single seat bit");
        PlayerRecords[0].seat = mySeat;
    }

    const std::uint8_t seatBit = packet.Byte(profile_offset::kSeatId) & kSeatMask;
    const int position = PositionOf(seatBit);
    const auto p = static_cast<std::size_t>(position);
    if (position == 0)
        main.AnNiuPressed[forms::kBarStart] = false;

    for (int q = 0; q < forms::kPositions; ++q) {
        if (!main.Nid[q]->Caption().empty() && PlayerRecords[static_cast<std::size_t>(q)].name == account) {
            m_platform.MessageBox("出现相同的seatid", "");
            return;
        }
    }

    // A seat described again (another account on a taken seat) is not one more player.
    if (!PlayerRecords[p].seated) {
        if (SeatedCount == 3) {
            main.form.SetWindowState(ui::WindowState::Normal);
            MinimizeHallWindow();
            main.form.SetFocus(&main.Chat);
        }
        ++SeatedCount;
        PlayerRecords[p].seated = true;
    }

    PlayerRecords[p].name = account;
    if (position != 0)
        PlayerRecords[p].seat = seatBit;
    Profiles[p] = ReadProfile(packet);
    const PlayerProfile& profile = Profiles[p];

    const int readyMark = profile.coins < kMiddleReadyCoins ? 0 : profile.coins < kTopReadyCoins ? 1 : 2;
    forms::LoadGifInto(m_platform.Resources(), *main.OK[p], images.ReadyRes[static_cast<std::size_t>(readyMark)]);
    if (packet.Byte(profile_offset::kReady) == 1) {
        main.OK[p]->SetVisible(true);
        main.OK[p]->BringToFront();
    }
    if (AllReadyMarksShown())
        ClearTableForNextHand();

    // The avatar code is a letter and a digit: "m1".."m9" men, "w1".."w9" women.
    if (wire::Utf8Length(profile.avatar) == 2 && profile.avatar.size() == 2) {
        const char digit = profile.avatar[1];
        int n = (digit >= '0' && digit <= '9') ? digit - '0' - 1 : -1;
        if (n < 0 || n > 9)
            n = 0;
        if (profile.avatar[0] == 'w')
            n += 10;
        const int id = images.AvatarRes[static_cast<std::size_t>(n)];
        forms::LoadGifInto(m_platform.Resources(), *main.Tou[p], id);
        forms::LoadGifInto(m_platform.Resources(), *m_forms.score.Tou[p], id);
        forms::LoadGifInto(m_platform.Resources(), *m_forms.hero.Tou[p], id);
    }

    main.Nid[p]->SetCaption("[" + profile.title + "] " + profile.nickname);
    main.Cash[p]->SetCaption(NumberText(profile.coins) + "金币");
    main.Level[p]->SetCaption(profile.level);
    main.Nid[p]->BringToFront();
    main.Cash[p]->BringToFront();
    main.Level[p]->BringToFront();
    m_forms.score.ID[p]->SetCaption(profile.nickname);
    m_forms.hero.ID[p]->SetCaption(profile.nickname);

    if (SeatedCount == kFullTable && !TableCleared) {
        ClearTableForNextHand();
        main.Sysmsg[0]->Clear();
        AddSystemLine(0, "游戏将在15秒内开始");
    }
    if (ProfileCounter == 3) {
        ProfileCounter = 4;
        m_hooks.AssignVoices();
    }
}

void Session::Unseat(int position)
{
    auto& record = PlayerRecords[static_cast<std::size_t>(position)];
    if (record.seated && SeatedCount > 0)
        --SeatedCount;
    record.seated = false;
}

bool Session::AllReadyMarksShown() const
{
    const auto& marks = m_forms.main.OK;
    return marks[1]->Visible() && marks[2]->Visible() && marks[3]->Visible();
}

void Session::ClearPlayerPanels(int position)
{
    m_forms.main.OK[static_cast<std::size_t>(position)]->SetVisible(false);
    ClearPosition(position);
}

void Session::OnPlayerLeft(const wire::Packet& packet)
{
    const std::string account = packet.ReadText(kAccountAt, kAccountWidth);
    if (account == PlayerRecords[0].name)
        m_platform.EndProcess(0);
    clock.ReadyCountdownOn = false;
    for (int p = 1; p < forms::kPositions; ++p) {
        // An empty name is nobody: it must not match the empty seats.
        if (account.empty() || PlayerRecords[static_cast<std::size_t>(p)].name != account)
            continue;
        TableCleared = false;
        Unseat(p);
        const std::string nickname = Profiles[static_cast<std::size_t>(p)].nickname;
        ClearPlayerPanels(p);
        m_forms.main.Sysmsg[0]->Clear();
        AddSystemLine(0, nickname + "退出了游戏 " + TimeText());
    }
    if (SpectatorMode) {
        m_platform.MessageBox("有用户退出，旁观结束！", "");
        m_platform.EndProcess(0);
    }
}

void Session::OnPlayersGone(const wire::Packet& packet)
{
    const std::uint8_t reason = packet.Byte(wire::offset::kChoice);
    if (reason != kPlayersLeftDuringHand && reason < kOutOfCoins)
        return;
    const std::uint8_t present = packet.Byte(wire::offset::kSeat) & kSeatMask;
    // The seats concerned are the ones whose bits are clear.
    const std::uint8_t mask = kSeatMask - present;
    const std::uint8_t mySeat = PlayerRecords[0].seat;
    auto& notice = m_forms.notice;

    if (reason == kPlayersLeftDuringHand) {
        pump.WatchdogArmed = false;
        clock.ReadyCountdownOn = false;
        if (present != kSeatMask) {
            HandInProgress = false;
            if (mask == mySeat) {
                m_platform.Link().Close();
                Unload();
            }
            TableCleared = false;
            for (std::uint8_t seat = 1; seat <= 8; seat <<= 1)
                if (mask & seat)
                    Unseat(PositionOf(seat));
            const std::string text = packet.ReadText(wire::offset::kPayload, kGoneTextWidth);
            AddSystemLine(0, text + "退出了游戏！ " + TimeText());
            notice.Label1.SetCaption(text + "退出了游戏！游戏结束！");
            CloseTableSession();
        }
    } else {
        HandInProgress = false;
        pump.WatchdogArmed = false;
        clock.ReadyCountdownOn = false;
        std::string others;
        for (std::uint8_t seat = 1; seat <= 8; seat <<= 1) {
            if (!(mask & seat) || seat == mySeat)
                continue;
            if (!others.empty())
                others += "，";
            others += Profiles[static_cast<std::size_t>(PositionOf(seat))].nickname;
        }
        const bool mine = mySeat != 0 && (mask & mySeat);
        const std::string localPart = mine ? "，" + Profiles[0].nickname : "";
        AddSystemLine(0, "玩家" + others + localPart + "金币不够，退出游戏！");
        for (std::uint8_t seat = 1; seat <= 8; seat <<= 1) {
            if (!(mask & seat))
                continue;
            TableCleared = false;
            Unseat(PositionOf(seat));
            ClearPlayerPanels(PositionOf(seat));
        }
        m_platform.Link().Close();
        m_platform.FrozenWaitMs(timing::kClosingFreezeMs);
        if (mine && others.empty())
            notice.Label1.SetCaption("您的金币不够，退出游戏！游戏结束！");
        else if (mine)
            notice.Label1.SetCaption(others + "以及您的金币不够，退出游戏！游戏结束！");
        else
            notice.Label1.SetCaption(others + "的金币不够，退出游戏！游戏结束！");
        notice.form.Show();
        CloseTableSession();
    }
    if (SpectatorMode) {
        m_platform.MessageBox("有用户退出，旁观结束！", "");
        m_platform.EndProcess(0);
    }
}

void Session::OnTableNotice(const wire::Packet& packet)
{
    HandInProgress = false;
    if (!QuickTimeout) {
        CentreOver(m_forms.hero.form);
        m_forms.hero.form.Show();
    }
    m_platform.FrozenWaitMs(timing::kClosingFreezeMs);
    auto& notice = m_forms.notice;
    notice.Label1.SetCaption(packet.ReadText(wire::offset::kPayload, kNoticeTextWidth));
    CentreOver(notice.form);
    notice.form.Show();
    CloseTableSession();
}

void Session::OnReady(const wire::Packet& packet)
{
    const std::string account = packet.ReadText(kAccountAt, kAccountWidth);
    if (packet.Byte(wire::offset::kChoice) == 1) {
        auto& main = m_forms.main;
        for (int p = 0; p < forms::kPositions; ++p) {
            if (!account.empty() && !main.Nid[p]->Caption().empty()
                && PlayerRecords[static_cast<std::size_t>(p)].name == account) {
                main.OK[p]->SetVisible(true);
                main.OK[p]->BringToFront();
            }
        }
    }
    if (AllReadyMarksShown())
        ClearTableForNextHand();
}

void Session::OnReconnectAnswer(const wire::Packet& packet)
{
    if (packet.Byte(wire::offset::kChoice) == 1) {
        SessionActive = true;
        Reconnected = true;
        m_forms.main.Sysmsg[0]->Clear();
        m_forms.main.Sysmsg[1]->Clear();
        AddSystemLine(0, "正在重连服务器，请等待...！");
        return;
    }
    m_platform.MessageBox("重连服务器失败，退出后请重新入座！", "");
    RestoreHallWindow();
    m_platform.EndProcess(0);
}

void Session::CloseTableSession()
{
    clock.ReadyCountdownOn = false;
    pump.WatchdogArmed = false;
    pump.watchdogCounter = 0;
    HandInProgress = false;
    TableCleared = false;
    for (int p = 1; p < forms::kPositions; ++p) {
        m_forms.main.OK[static_cast<std::size_t>(p)]->SetVisible(false);
        m_forms.main.Tou[static_cast<std::size_t>(p)]->SetPicture({});
        m_forms.main.Sysmsg[0]->Clear();
        PlayerRecords[static_cast<std::size_t>(p)].name.clear();
        PlayerRecords[static_cast<std::size_t>(p)].seated = false;
        Profiles[static_cast<std::size_t>(p)] = PlayerProfile{};
    }
    PlayerRecords[0].seated = false;
    m_platform.Link().Close();
    m_platform.FrozenWaitMs(timing::kClosingFreezeMs);
    SeatedCount = 0;
    ReceiveRing.Reset();
    SendRing.Reset();
    auto& notice = m_forms.notice;
    CentreOver(notice.form);
    notice.form.SetTopmost(true);
    notice.form.Show();
}

}  // namespace qfpy::session
