// `DispatchPacket`: every received packet, one at a time, in arrival order.

#include <cmath>
#include <cstdio>

#include "base/error.h"
#include "rules/card.h"
#include "session/hall_codes.h"
#include "session/session.h"
#include "wire/utf8.h"
#include "wire/views.h"

namespace qfpy::session {

namespace {

// A login answer whose result equals this value gets the "failed to start the game" line; every
// other refused result gets the verification-error line.
constexpr std::uint8_t kLoginStartFailed = 2;
// Coin thresholds for the ready mark: below 20000 picks mark 0, below 60000 mark 1, anything else
// mark 2. For example, 45000 coins gives mark 1 and 60000 gives mark 2.
constexpr double kMiddleReadyCoins = 20000;
constexpr double kTopReadyCoins = 60000;
constexpr int kFullTable = 4;
// On the third seat-and-profile packet the voices are assigned. The counter is then pushed past
// this value, and later packets only increment it, so the assignment runs once.
constexpr int kProfilesBeforeVoices = 3;
// Women's portraits follow the men's, so a 'w' code adds this offset to its 0..9 index.
constexpr int kPortraitsPerSex = 10;
// Shown in the welcome line of the login answer.
constexpr const char* kOperatorSite = "qfpy.local";

// A packet that breaks the protocol: the dispatcher's one handler takes it.
struct ProtocolError : Error {
    using Error::Error;
};

// The portrait of an avatar code: a letter and a digit, "m1".."m9" men, "w1".."w9" women; a
// digit outside 1..9 reads as 1. Nothing for a code that is not two characters.
std::optional<int> PortraitOf(const std::string& avatar)
{
    // Both the byte count and the UTF-8 length must be 2, so a code holding a multi-byte character
    // gets no portrait.
    if (avatar.size() != 2 || wire::Utf8Length(avatar) != 2)
        return std::nullopt;
    const char digit = avatar[1];
    // The digit becomes a 0-based index. "m5" gives 4 and "w5" gives 4 + 10 = 14. '0' gives -1 and
    // a non-digit gives -1, and both fall back to 0.
    int n = (digit >= '0' && digit <= '9') ? digit - '0' - 1 : -1;
    if (n < 0 || n >= kPortraitsPerSex)
        n = 0;
    // Only a leading 'w' selects the women's set; any other first character, not just 'm', stays
    // in 0..9.
    if (avatar[0] == 'w')
        n += kPortraitsPerSex;
    return n;
}

// The seat a game command names in `byte`: only its low four bits count, and they must be
// exactly one seat bit. Any other byte breaks the protocol, whichever command carries it: the
// dispatcher decides this once for every game command, so the hand's handlers read seats that
// are there.
void RequireSeat(std::uint8_t byte, const char* field)
{
    // Example: 0x12 masks to 0x2, a single bit, and passes; 0x13 masks to 0x3, two bits, and
    // throws.
    if (!rules::IsSeatBit(static_cast<std::uint8_t>(byte & wire::kSeatBitsMask)))
        throw ProtocolError(std::string("a game command's ") + field + " names no single seat");
}

// The same, where the byte may also say "nobody" (0): the first bidding step names nobody as
// the previous bidder.
void RequireSeatOrNobody(std::uint8_t byte, const char* field)
{
    // A byte whose low four bits are all zero is accepted as "nobody" without the single-bit
    // check.
    if ((byte & wire::kSeatBitsMask) != 0)
        RequireSeat(byte, field);
}

} // namespace

// Throws ProtocolError instead of mapping a malformed byte. Inside Dispatch, that error reaches
// DispatchPacket's catch-all and ends the table.
int Session::PositionOf(std::uint8_t seatBit) const
{
    if (!rules::IsSeatBit(seatBit))
        throw ProtocolError("a seat byte without exactly one seat bit");
    return rules::RelativePosition(seatBit, m_state.LocalSeat());
}

// The token is taken from every packet except a reconnect answer, and the packet is logged, before
// anything is checked. A packet that later breaks the protocol has therefore still updated the
// token and been logged.
void Session::DispatchPacket(const wire::Packet& packet)
{
    if (packet.CommandByte() != static_cast<std::uint8_t>(wire::Command::ReconnectAnswer))
        SessionToken = packet.Token();
    if (m_log)
        m_log->Received(packet);
    try {
        // A ProcessEnded passes through unchanged, so the catch-all below does not restore the
        // hall and end the process a second time with code 1.
        Dispatch(packet);
    } catch (const platform::ProcessEnded&) {
        throw;
    } catch (...) {
        // Whatever went wrong, the table cannot go on: back to the hall.
        RestoreHallWindow();
        m_platform.EndProcess(1);
    }
}

// Game commands are checked for seat bytes here and then go to the game seam; the remaining
// commands are handled by the Session's own handlers.
void Session::Dispatch(const wire::Packet& packet)
{
    GameCommands& game = m_seams.game;
    switch (static_cast<wire::Command>(packet.CommandByte())) {
    case wire::Command::Deal: {
        const wire::DealView deal(packet);
        // A new deal is the local player's whatever byte 6 names.
        if (deal.IsBottomCards()) {
            RequireSeat(deal.Seat(), "landlord");
            game.OnBottomCards(deal);
        } else if (deal.IsShownHand()) {
            RequireSeat(deal.Seat(), "landlord");
            game.OnShownHand(deal);
        } else {
            game.OnHandStart(deal);
        }
        break;
    }
    case wire::Command::Bidding: {
        const wire::BiddingView bidding(packet);
        // Once bidding is over, the previous-bidder byte names the landlord, so it must be a real
        // seat. While bidding goes on, the next bidder must be a seat and the previous bidder may
        // be nobody.
        if (bidding.IsOver()) {
            RequireSeat(bidding.PreviousBidder(), "landlord");
        } else {
            RequireSeat(bidding.NextBidder(), "next bidder");
            RequireSeatOrNobody(bidding.PreviousBidder(), "previous bidder");
        }
        game.OnBidding(bidding);
        break;
    }
    case wire::Command::ShowHand: {
        const wire::ShowChoiceRequestView request(packet);
        RequireSeat(request.Seat(), "landlord");
        game.OnShowHandChoice(request);
        break;
    }
    case wire::Command::Play: {
        // A play needs both the player who played and the player whose turn follows to be single
        // seats.
        const wire::PlayView play(packet);
        RequireSeat(play.Seat(), "player");
        RequireSeat(play.NextSeat(), "next player");
        game.OnPlay(play);
        break;
    }
    case wire::Command::Settlement: {
        const wire::SettlementView sheet(packet);
        RequireSeat(sheet.Seat(), "player");
        game.OnSettlement(sheet);
        break;
    }
    case wire::Command::ContinueOrLeave:
        OnPlayersGone(wire::PlayersGoneView(packet));
        break;
    case wire::Command::Login:
        OnLoginAnswer(wire::LoginAnswerView(packet));
        break;
    case wire::Command::Chat:
        game.OnChat(wire::ChatView(packet));
        break;
    case wire::Command::SeatAndProfile:
        OnSeatAndProfile(wire::SeatAndProfileView(packet));
        break;
    case wire::Command::PlayerLeft:
        OnPlayerLeft(wire::PlayerLeftView(packet));
        break;
    case wire::Command::TableNotice:
        OnTableNotice(wire::TableNoticeView(packet));
        break;
    case wire::Command::Ready:
        OnReady(wire::ReadyView(packet));
        break;
    case wire::Command::ReconnectAnswer:
        OnReconnectAnswer(wire::ReconnectAnswerView(packet));
        break;
    default:
        break; // any other command does nothing
    }
}

// ResetTable runs and the keep-alive timer starts before the answer is even examined. A refusal
// posts the connecting state to the hall, shows one of two messages chosen by the result code,
// restores the hall window and ends with code 0.
void Session::OnLoginAnswer(const wire::LoginAnswerView& answer)
{
    auto& main = m_forms.main;
    m_seams.resets.ResetTable();
    TimerKeepAlive().SetEnabled(true);
    m_state.AwaitingLogin = false;
    if (!answer.IsAccepted()) {
        PostToHall(hall::kConnecting);
        main.Sysmsg[0]->Clear();
        AddSystemLine(0,
            answer.Result() == kLoginStartFailed ? "启动游戏失败，请重新在大厅就座后进入游戏！"
                                                 : "验证错误，请重新在大厅就座后进入游戏！");
        RestoreHallWindow();
        m_platform.EndProcess(0);
    }
    if (Reconnecting()) {
        // The server no longer held the seat and took the reconnect as a login: this is a
        // new session at a new table. The driver has done its work, and the seats and hand
        // of the old table go, or the profiles that follow would name accounts still shown.
        StopReconnect();
        m_state.HandInProgress = false;
        m_state.Reconnected = false;
        m_state.TableCleared = false;
        m_state.clock.StopAll();
        ForgetSeats();
        m_seams.resets.ResetHandData();
    }
    m_state.SessionActive = true;
    PostToHall(hall::kConnected);
    // Each accepted login restores the full timeout allowance.
    m_state.TimeoutLimit = state::kTimeoutsBeforeHiding;
    main.Sysmsg[0]->Clear();
    main.Sysmsg[1]->Clear();
    AddSystemLine(0, "连接服务器成功！");
    AddSystemLine(1, std::string("欢迎进入") + kOperatorSite);
    // In hidden mode a fixed play countdown replaces the turn length the server sends.
    m_state.clock.PlayCountdownLength = m_state.HiddenMode ? timing::kHiddenModePlaySeconds : answer.TurnSeconds();
    // The browser is only navigated and shown when the answer carries a non-empty page address.
    const std::string page = answer.PageAddress();
    if (!page.empty()) {
        main.WebBrowser1.Navigate(page);
        main.WebBrowser1.SetVisible(true);
    }
}

void Session::OnSeatAndProfile(const wire::SeatAndProfileView& seat)
{
    auto& main = m_forms.main;
    const std::string account = seat.Account();
    ++ProfileCounter;
    // The server describes the local player first. Every packet the table sends carries this
    // byte: anything but exactly one seat bit is a broken packet.
    auto& mine = m_state.PlayerRecords[0];
    // Only the first packet while position 0 has no seat sets the local seat. This must happen
    // before PositionOf below, which measures positions relative to that seat.
    if (mine.seat == 0) {
        const std::uint8_t mySeat = seat.Seat() & wire::kSeatBitsMask;
        if (!rules::IsSeatBit(mySeat))
            throw ProtocolError("the local seat byte holds no single seat bit");
        mine.seat = mySeat;
    }

    const std::uint8_t seatBit = seat.SeatIdBit();
    const int position = PositionOf(seatBit);
    const auto p = static_cast<std::size_t>(position);
    if (position == 0)
        main.AnNiuPressed[forms::kBarStart] = false;

    // Only positions with a non-empty name caption are compared. On a duplicate account the packet
    // is dropped after the box, but ProfileCounter has already been incremented.
    for (int q = 0; q < forms::kPositions; ++q) {
        if (!main.Nid[q]->Caption().empty() && m_state.PlayerRecords[static_cast<std::size_t>(q)].name == account) {
            ShowBox("出现相同的seatid");
            return;
        }
    }

    auto& record = m_state.PlayerRecords[p];
    // A seat described again (another account on a taken seat) is not one more player.
    if (!record.seated) {
        // SeatedCount is checked before the increment, so this runs as the fourth player arrives:
        // the main window is restored, the hall is minimised and the chat gets focus.
        if (m_state.SeatedCount == 3) {
            main.form.SetWindowState(ui::WindowState::Normal);
            MinimizeHallWindow();
            main.form.SetFocus(&main.Chat);
        }
        ++m_state.SeatedCount;
        record.seated = true;
    }

    record.name = account;
    // Position 0 keeps the local seat set above; only the other positions take the seat id bit
    // from this packet.
    if (position != 0)
        record.seat = seatBit;
    m_state.Profiles[p] = state::ReadProfile(seat);
    const state::PlayerProfile& profile = m_state.Profiles[p];

    const int readyMark = profile.coins < kMiddleReadyCoins ? 0 : profile.coins < kTopReadyCoins ? 1 : 2;
    m_seams.drawing.LoadReadyMark(position, readyMark);
    if (seat.IsReady()) {
        main.OK[p]->SetVisible(true);
        main.OK[p]->BringToFront();
    }
    // Only the marks of positions 1..3 are checked, so the local player's own mark plays no part.
    if (AllReadyMarksShown())
        ClearTableForNextHand();

    if (const auto portrait = PortraitOf(profile.avatar))
        m_seams.drawing.ShowAvatar(position, *portrait);

    main.Nid[p]->SetCaption("[" + profile.title + "] " + profile.nickname);
    main.Cash[p]->SetCaption(forms::NumberText(profile.coins) + "金币");
    main.Level[p]->SetCaption(profile.level);
    main.Nid[p]->BringToFront();
    main.Cash[p]->BringToFront();
    main.Level[p]->BringToFront();
    m_forms.score.ID[p]->SetCaption(profile.nickname);
    m_forms.hero.ID[p]->SetCaption(profile.nickname);

    // At four seated players the table is cleared and the start line shown, but only while
    // TableCleared is false.
    if (m_state.SeatedCount == kFullTable && !m_state.TableCleared) {
        ClearTableForNextHand();
        main.Sysmsg[0]->Clear();
        AddSystemLine(0, "游戏将在15秒内开始");
    }
    if (ProfileCounter == kProfilesBeforeVoices) {
        ProfileCounter = kProfilesBeforeVoices + 1;
        m_seams.sounds.AssignVoices();
    }
}

// The decrement is guarded by both conditions, so unseating an empty position twice never drives
// SeatedCount down, and it never goes below zero.
void Session::Unseat(int position)
{
    auto& record = m_state.PlayerRecords[static_cast<std::size_t>(position)];
    if (record.seated && m_state.SeatedCount > 0)
        --m_state.SeatedCount;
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

// The ready countdown stops on every leave notice, even one that matches no other position.
void Session::OnPlayerLeft(const wire::PlayerLeftView& left)
{
    const std::string account = left.Account();
    if (account == m_state.PlayerRecords[0].name)
        m_platform.EndProcess(0);
    m_state.clock.SetOn(state::CountdownKind::Ready, false);
    for (int p = 1; p < forms::kPositions; ++p) {
        // An empty name is nobody: it must not match the empty seats.
        if (account.empty() || m_state.PlayerRecords[static_cast<std::size_t>(p)].name != account)
            continue;
        m_state.TableCleared = false;
        Unseat(p);
        // The nickname is copied before the panels are cleared, and the copy is what goes into the
        // leave line.
        const std::string nickname = m_state.Profiles[static_cast<std::size_t>(p)].nickname;
        ClearPlayerPanels(p);
        m_forms.main.Sysmsg[0]->Clear();
        AddSystemLine(0, nickname + "退出了游戏 " + TimeText());
    }
    if (m_state.SpectatorMode) {
        m_platform.MessageBox("有用户退出，旁观结束！", "");
        m_platform.EndProcess(0);
    }
}

// Only LeftDuringHand and reason codes at or above OutOfCoins are handled; all other reasons
// return at once. Both branches act on the seats whose bit is set in the value GoneMask returns.
void Session::OnPlayersGone(const wire::PlayersGoneView& gone)
{
    const std::uint8_t reason = gone.Reason();
    const auto leftDuringHand = static_cast<std::uint8_t>(wire::GoneReason::LeftDuringHand);
    if (reason != leftDuringHand && reason < static_cast<std::uint8_t>(wire::GoneReason::OutOfCoins))
        return;
    const std::uint8_t present = gone.PresentSeats() & wire::kSeatBitsMask;
    // The seats concerned are the ones whose bits are clear.
    const std::uint8_t mask = gone.GoneMask();
    const std::uint8_t mySeat = m_state.LocalSeat();
    auto& notice = m_forms.notice;

    if (reason == leftDuringHand) {
        pump.WatchdogArmed = false;
        m_state.clock.SetOn(state::CountdownKind::Ready, false);
        // Nothing happens unless some seat bit is missing from the present seats. If the local
        // seat alone is concerned, the link is closed and the forms unloaded before the others are
        // unseated.
        if (present != wire::kSeatBitsMask) {
            m_state.HandInProgress = false;
            if (mask == mySeat) {
                m_platform.Link().Close();
                Unload();
            }
            m_state.TableCleared = false;
            // The loop visits 1, 2, 4 and 8, each a single seat bit, so PositionOf never throws
            // here.
            for (std::uint8_t seat = 1; seat <= 8; seat <<= 1)
                if (mask & seat)
                    Unseat(PositionOf(seat));
            const std::string text = gone.Text();
            AddSystemLine(0, text + "退出了游戏！ " + TimeText());
            notice.Label1.SetCaption(text + "退出了游戏！游戏结束！");
            CloseTableSession();
        }
    } else {
        m_state.HandInProgress = false;
        pump.WatchdogArmed = false;
        m_state.clock.SetOn(state::CountdownKind::Ready, false);
        std::string others;
        // Builds a "，"-separated list of the other concerned players' nicknames; the local
        // nickname is appended separately when the local seat is concerned.
        for (std::uint8_t seat = 1; seat <= 8; seat <<= 1) {
            if (!(mask & seat) || seat == mySeat)
                continue;
            if (!others.empty())
                others += "，";
            others += m_state.Profiles[static_cast<std::size_t>(PositionOf(seat))].nickname;
        }
        // The mySeat != 0 check keeps an unset local seat from counting as concerned.
        const bool mine = mySeat != 0 && (mask & mySeat);
        const std::string localPart = mine ? "，" + m_state.Profiles[0].nickname : "";
        AddSystemLine(0, "玩家" + others + localPart + "金币不够，退出游戏！");
        for (std::uint8_t seat = 1; seat <= 8; seat <<= 1) {
            if (!(mask & seat))
                continue;
            m_state.TableCleared = false;
            Unseat(PositionOf(seat));
            ClearPlayerPanels(PositionOf(seat));
        }
        m_platform.Link().Close();
        m_platform.FrozenWaitMs(timing::kClosingFreezeMs);
        // Three notice captions: the local player alone, the local player together with others, or
        // others only.
        if (mine && others.empty())
            notice.Label1.SetCaption("您的金币不够，退出游戏！游戏结束！");
        else if (mine)
            notice.Label1.SetCaption(others + "以及您的金币不够，退出游戏！游戏结束！");
        else
            notice.Label1.SetCaption(others + "的金币不够，退出游戏！游戏结束！");
        notice.form.Show();
        CloseTableSession();
    }
    if (m_state.SpectatorMode) {
        m_platform.MessageBox("有用户退出，旁观结束！", "");
        m_platform.EndProcess(0);
    }
}

// The hero form appears only outside quick-timeout mode. The notice text is then shown after a
// short freeze, and the table session closes.
void Session::OnTableNotice(const wire::TableNoticeView& notice)
{
    m_state.HandInProgress = false;
    if (!m_state.QuickTimeout) {
        CentreOver(m_forms.hero.form);
        m_forms.hero.form.Show();
    }
    m_platform.FrozenWaitMs(timing::kClosingFreezeMs);
    auto& dialog = m_forms.notice;
    dialog.Label1.SetCaption(notice.Text());
    CentreOver(dialog.form);
    dialog.form.Show();
    CloseTableSession();
}

void Session::OnReady(const wire::ReadyView& ready)
{
    const std::string account = ready.Account();
    // Only a packet that says ready sets a mark, but the all-ready check below runs for every
    // ready packet.
    if (ready.IsReady()) {
        auto& main = m_forms.main;
        for (int p = 0; p < forms::kPositions; ++p) {
            if (!account.empty() && !main.Nid[p]->Caption().empty()
                && m_state.PlayerRecords[static_cast<std::size_t>(p)].name == account) {
                main.OK[p]->SetVisible(true);
                main.OK[p]->BringToFront();
            }
        }
    }
    if (AllReadyMarksShown())
        ClearTableForNextHand();
}

void Session::OnReconnectAnswer(const wire::ReconnectAnswerView& answer)
{
    // Whatever the answer, the driver has done its work: no more attempts (and none while the
    // refusal's box is open).
    StopReconnect();
    // An accepted answer marks the session active and reconnected. The in-hand restore runs only
    // if a hand was in progress; otherwise the table simply waits.
    if (answer.IsAccepted()) {
        m_state.SessionActive = true;
        m_state.Reconnected = true;
        m_forms.main.Sysmsg[0]->Clear();
        m_forms.main.Sysmsg[1]->Clear();
        AddSystemLine(0, "正在重连服务器，请等待...！");
        if (m_state.HandInProgress)
            m_seams.resets.LinkRestoredInHand();
        return;
    }
    m_platform.MessageBox("重连服务器失败，退出后请重新入座！", "");
    RestoreHallWindow();
    m_platform.EndProcess(0);
}

// Positions 1..3 are forgotten and have their marks and portraits cleared. Position 0 is only
// marked unseated, so the local record keeps its name and seat. The link is closed, both packet
// rings are reset, and the notice is shown topmost.
void Session::CloseTableSession()
{
    m_state.clock.SetOn(state::CountdownKind::Ready, false);
    pump.WatchdogArmed = false;
    pump.watchdogCounter = 0;
    m_state.HandInProgress = false;
    m_state.TableCleared = false;
    for (int p = 1; p < forms::kPositions; ++p) {
        m_forms.main.OK[static_cast<std::size_t>(p)]->SetVisible(false);
        m_forms.main.Tou[static_cast<std::size_t>(p)]->SetPicture({});
        m_forms.main.Sysmsg[0]->Clear();
        m_state.ForgetPlayer(p);
        m_state.PlayerRecords[static_cast<std::size_t>(p)].seated = false;
    }
    m_state.PlayerRecords[0].seated = false;
    m_platform.Link().Close();
    m_platform.FrozenWaitMs(timing::kClosingFreezeMs);
    m_state.SeatedCount = 0;
    ReceiveRing.Reset();
    SendRing.Reset();
    auto& notice = m_forms.notice;
    CentreOver(notice.form);
    notice.form.SetTopmost(true);
    notice.form.Show();
}

} // namespace qfpy::session
