#include "forms/main_form.h"

#include <string>

namespace qfpy::forms {

namespace {

// Side windows are drawn semi-transparent.
constexpr int kSideWindowOpacity = 200;

// The illegal-play banner, pixels.
constexpr int kBannerWidth = 178;
constexpr int kBannerHeight = 63;

template <class T>
std::vector<T*> Array(ui::Form& form, const std::string& name, int count, ui::Control* container, bool visible)
{
    auto controls = form.AddArray<T>(name, count, container);
    for (T* c : controls)
        c->SetVisible(visible);
    return controls;
}

template <class T> T& Lone(ui::Form& form, const std::string& name, ui::Control* container, bool visible)
{
    T& c = form.Add<T>(name, container);
    c.SetVisible(visible);
    return c;
}

} // namespace

MainForm::MainForm()
    : Pic1(form.Add<ui::PictureSurface>("Pic1"))
    , Pic2(Lone<ui::PictureSurface>(form, "Pic2", nullptr, false))
    , pic3(Lone<ui::PictureSurface>(form, "pic3", nullptr, false))
    , pic4(Lone<ui::PictureSurface>(form, "pic4", nullptr, false))
    , imgDilan(form.Add<ui::ImageControl>("imgDilan", &Pic1))
    , imgDinglan(form.Add<ui::ImageControl>("imgDinglan", &Pic1))
    , Tou(Array<ui::ImageControl>(form, "Tou", kPositions, &Pic1, true))
    , Nid(Array<ui::Label>(form, "Nid", kPositions, &Pic1, true))
    , Cash(Array<ui::Label>(form, "Cash", kPositions, &Pic1, true))
    , Level(Array<ui::Label>(form, "Level", kPositions, &Pic1, true))
    , AnNiu(Array<ui::ImageControl>(form, "AnNiu", kBarButtons, &Pic1, true))
    , OK(Array<ui::ImageControl>(form, "OK", kPositions, &Pic1, false))
    , first(Array<ui::ImageControl>(form, "first", kPositions, &Pic1, false))
    , Location(form.Add<ui::Label>("Location", &Pic1))
    , imgLocation(form.Add<ui::ImageControl>("imgLocation", &Pic1))
    , imgword1(form.Add<ui::ImageControl>("imgword1", &Pic1))
    , imgword2(form.Add<ui::ImageControl>("imgword2", &Pic1))
    , cardImage{Array<ui::ImageControl>(form, "cardImage0", kCardSlots, &Pic1, false),
          Array<ui::ImageControl>(form, "cardImage1", kCardSlots, &Pic1, false),
          Array<ui::ImageControl>(form, "cardImage2", kCardSlots, &Pic1, false),
          Array<ui::ImageControl>(form, "cardImage3", kCardSlots, &Pic1, false)}
    , shanImage(Array<ui::ImageControl>(form, "shanImage", 3, &Pic1, false))
    , imgDiPai(Array<ui::ImageControl>(form, "imgDiPai", 8, &Pic1, false))
    , imgFaPai(Lone<ui::ImageControl>(form, "imgFaPai", &Pic1, false))
    , imgCardMove(Array<ui::ImageControl>(form, "imgCardMove", 11, &Pic1, false))
    , Operation(Array<ui::ImageControl>(form, "Operation", 6, &Pic1, false))
    , tanOperation(Array<ui::ImageControl>(form, "tanOperation", 2, &Pic1, false))
    , btnJiaofen(Array<ui::ImageControl>(form, "btnJiaofen", 4, &Pic1, false))
    , Time_Img(Lone<ui::ImageControl>(form, "Time_Img", &Pic1, false))
    , Number(Lone<ui::Label>(form, "Number", &Pic1, false))
    , imgDizhu(Lone<ui::ImageControl>(form, "imgDizhu", &Pic1, false))
    , Lab_Score(Array<ui::Label>(form, "Lab_Score", kPositions, &Pic1, false))
    , Speak(Array<ui::ImageControl>(form, "Speak", kPositions, &Pic1, false))
    , Sysmsg(Array<ui::ListBox>(form, "Sysmsg", 2, &Pic1, true))
    , Lbchat(form.Add<ui::Label>("Lbchat", &Pic1))
    , Chat(form.Add<ui::TextBox>("Chat", &Pic1))
    , Bird(form.Add<ui::ImageControl>("Bird", &Pic1))
    , WebBrowser1(form.Add<ui::WebView>("WebBrowser1", &Pic1))
    , imgBeishu(Lone<ui::ImageControl>(form, "imgBeishu", &Pic1, false))
    , lblBeishu(Lone<ui::Label>(form, "lblBeishu", &Pic1, false))
    , bombPlayer(Lone<ui::AnimatedPicture>(form, "bombPlayer", &Pic1, false))
{
    form.SetCaption("qfpy");
    for (ui::Control* c : Operation)
        c->SetEnabled(false);
    for (ui::Control* c : tanOperation)
        c->SetEnabled(false);
    for (ui::Control* c : btnJiaofen)
        c->SetEnabled(false);
    for (ui::Label* c : Lab_Score)
        c->SetCaption("0");
}

ScoreForm::ScoreForm()
    : ID(Array<ui::Label>(form, "ID", kPositions, nullptr, true))
    , Tou(Array<ui::ImageControl>(form, "Tou", kPositions, nullptr, true))
    , State(Array<ui::ListBox>(form, "State", 2 * kPositions, nullptr, true))
    , Image1(form.Add<ui::ImageControl>("Image1"))
{
    for (int i = 0; i < kPositions; ++i)
        ID[i]->SetCaption("玩家" + std::to_string(i));
    form.SetOpacity(kSideWindowOpacity);
}

HeroForm::HeroForm()
    : Label1(form.Add<ui::Label>("Label1"))
    , Label2(form.Add<ui::Label>("Label2"))
    , Num(form.Add<ui::ListBox>("Num"))
    , Grade(Array<ui::ListBox>(form, "Grade", kPositions, nullptr, true))
    , sunScore(Array<ui::Label>(form, "sunScore", kPositions, nullptr, true))
    , ID(Array<ui::Label>(form, "ID", kPositions, nullptr, true))
    , Tou(Array<ui::ImageControl>(form, "Tou", kPositions, nullptr, true))
{
    Label1.SetCaption("局 数");
    Label2.SetCaption("输赢总分：");
    for (int i = 0; i < kPositions; ++i)
        ID[i]->SetCaption("玩家" + std::to_string(i));
    form.SetOpacity(kSideWindowOpacity);
}

NoticeDialog::NoticeDialog()
    : Label1(form.Add<ui::Label>("Label1"))
    , cmdOK(form.Add<ui::ImageControl>("cmdOK"))
    , cmdCancel(form.Add<ui::ImageControl>("cmdCancel"))
{
    form.Move(0, 0, 260, 140);
    Label1.Move(20, 20, 220, 60);
    cmdOK.Move(45, 95, 70, 30);
    cmdCancel.Move(145, 95, 70, 30);
    form.SetOpacity(kSideWindowOpacity);
}

ExitDialog::ExitDialog()
    : Label1(form.Add<ui::Label>("Label1"))
    , Label2(form.Add<ui::Label>("Label2"))
    , cmdLeave(form.Add<ui::ImageControl>("cmdLeave"))
    , cmdCancel(form.Add<ui::ImageControl>("cmdCancel"))
{
    Label1.SetCaption("您真的要退出吗？");
    Label2.SetCaption("游戏正在进行，逃跑会扣分！");
    form.Move(0, 0, 240, 130);
    Label1.Move(20, 20, 200, 20);
    Label2.Move(20, 45, 200, 20);
    cmdLeave.Move(40, 85, 65, 30);
    cmdCancel.Move(135, 85, 65, 30);
    form.SetOpacity(kSideWindowOpacity);
}

ChuPaiForm::ChuPaiForm()
    : Image1(form.Add<ui::ImageControl>("Image1"))
{
    form.SetCaption("出牌非法");
    form.SetFrameless(true);
    form.Move(0, 0, kBannerWidth, kBannerHeight);
    Image1.Move(0, 0, kBannerWidth, kBannerHeight);
}

} // namespace qfpy::forms
