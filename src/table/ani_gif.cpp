/*
 * Plays a GIF animation in a picture control, driven by two platform timers: one steps through
 * frames and the other finishes decoding a moment after loading. Loading decodes the GIF, composes
 * frame 1 at once and leaves the rest to a composer that fills the frame list in order, either now
 * or when the decode timer fires. An optional second GIF of up to twice the size supplies sharper
 * frames that follow the coarse ones through composing, mirroring and scaling. The current frame
 * is 1-based, with 0 meaning nothing shown, and loop passes, the mirror bits and the stretch mode
 * are read back from and written to a property bag.
 */
#include "table/ani_gif.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace qfpy::table {

namespace {

// Valid setting values run from 0 up to these bounds; setters ignore anything outside them.
constexpr int kMaxStretch = 4;
constexpr int kMaxMirror = 3;
constexpr int kMaxDelayMode = 3;
constexpr int kStoredDelayLoadDefault = -1; // an old stored "DelayLoad" meaning the default

// Takes the value only when the whole stored string parses as an int, so "12x" or a missing key
// both give `fallback`.
int ReadInt(const PropertyBag& bag, const std::string& key, int fallback)
{
    const auto it = bag.find(key);
    if (it == bag.end())
        return fallback;
    int value = fallback;
    const auto* first = it->second.data();
    const auto* last = first + it->second.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return (error == std::errc() && end == last) ? value : fallback;
}

// Only values that differ from their default are stored, so a bag holds just the changes.
void WriteInt(PropertyBag& bag, const std::string& key, int value, int fallback)
{
    if (value != fallback)
        bag[key] = std::to_string(value);
}

} // namespace

ucAniGIF::ucAniGIF(platform::Platform& platform, ui::AnimatedPicture& control)
    : m_platform(platform)
    , m_control(control)
    , m_frameTimer(platform.CreateTimer())
    , m_decodeTimer(platform.CreateTimer())
{
    // The frame timer gets its interval per frame in Start and Tick; the decode timer keeps one
    // fixed delay.
    m_frameTimer->SetTickHandler([this] { Tick(); });
    m_decodeTimer->SetInterval(kDecodeLaterMs);
    m_decodeTimer->SetTickHandler([this] { DecodeRemaining(); });
}

ucAniGIF::~ucAniGIF()
{
    // Both tick handlers capture `this`, so the timers are stopped before the object goes away.
    m_frameTimer->SetEnabled(false);
    m_decodeTimer->SetEnabled(false);
}

// --- Loading ---------------------------------------------------------------------------------

void ucAniGIF::StopAndForget()
{
    m_frameTimer->SetEnabled(false);
    m_decodeTimer->SetEnabled(false);
    m_composer.reset();
    m_animation = GifAnimation{};
    m_frames.clear();
    m_frameMirror.clear();
    ForgetFine();
    m_current = 0;
    m_state = kStop;
    m_passes = 0;
    m_loops = 0;
    m_scaleX = 0;
    m_scaleY = 0;
}

void ucAniGIF::ForgetFine()
{
    m_fineComposer.reset();
    m_fineAnimation = GifAnimation{};
    m_fineFrames.clear();
}

bool ucAniGIF::LoadAnimatedGIF_Array(std::span<const std::uint8_t> Bytes, std::span<const std::uint8_t> FineBytes)
{
    // The bytes are kept before anything else, even when decoding then fails, so they can be saved
    // or reloaded.
    m_gifBytes.assign(Bytes.begin(), Bytes.end());
    StopAndForget();
    auto decoded = DecodeGif(m_gifBytes);
    if (!decoded) {
        // With everything forgotten the current frame is 0, so this repaint clears the control.
        Repaint();
        return false;
    }
    m_animation = std::move(*decoded);
    // The GIF's own loop count becomes the default; 0 means endless in Tick.
    m_loops = std::abs(m_animation.loops);
    const auto count = m_animation.frames.size();
    m_frames.assign(count, nullptr);
    m_frameMirror.assign(count, 0);
    // Frames start as null slots that the composer fills one by one in order; m_frameMirror
    // records which mirror bits each slot already carries.
    m_composer = std::make_unique<GifComposer>(m_animation);
    if (!FineBytes.empty())
        if (auto fine = DecodeGif(FineBytes)) {
            // Its frames lie within twice the size (a pixel half covered at one size may fall
            // short of half at the other, so its own cover may be a little smaller).
            const bool fits = fine->frames.size() == count && fine->width <= 2 * m_animation.width
                && fine->height <= 2 * m_animation.height;
            if (fits) {
                m_fineAnimation = std::move(*fine);
                // The fine image is forced to exactly twice the coarse size so both scale together
                // in Repaint.
                m_fineAnimation.width = 2 * m_animation.width;
                m_fineAnimation.height = 2 * m_animation.height;
                m_fineFrames.assign(count, nullptr);
                m_fineComposer = std::make_unique<GifComposer>(m_fineAnimation);
            }
        }
    // Scale factors are needed before the first Repaint.
    Fit();

    // Frame 1 at once, already mirrored; the rest now or a moment later.
    m_frames[0] = m_composer->Next();
    if (m_fineComposer)
        m_fineFrames[0] = m_fineComposer->Next();
    // Applies the current mirror setting to frame 1 (and its fine frame) before it is first shown.
    MirrorFrames();
    m_current = 1;
    const int width = m_animation.width;
    const int height = m_animation.height;
    Repaint();
    // Repaint calls Finish when the frame shown is the last one, which empties m_frames, so
    // decoding is skipped then.
    if (!m_frames.empty()) {
        // Late decoding applies only with more frames to come and the kDecodeLater bit set;
        // decoding now also starts playback unless kDoNotStart is set.
        if (count > 1 && (m_delayAnimation & kDecodeLater))
            m_decodeTimer->SetEnabled(true);
        else
            DecodeRemaining();
    }

    // Outside run time the control takes the image size; at run time only the modes that size the
    // control to the picture refit it.
    if (!m_runTime)
        m_control.Move(m_control.Left(), m_control.Top(), width, height);
    else if (m_stretch == kFitKeepShape || m_stretch == kShrinkToFit || m_stretch == kSizeToImage)
        Refit();
    return true;
}

bool ucAniGIF::LoadAnimatedGIF_File(const std::string& FileName)
{
    std::ifstream file(FileName, std::ios::binary);
    if (file) {
        platform::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!file.bad())
            return LoadAnimatedGIF_Array(bytes);
    }
    // A copy is needed because LoadAnimatedGIF_Array reassigns m_gifBytes from the span it is
    // given; on a failed read the stored GIF is reloaded.
    const platform::Bytes stored = m_gifBytes;
    return LoadAnimatedGIF_Array(stored);
}

void ucAniGIF::SetAnimatedGIF(platform::Bytes aGif)
{
    if (aGif.empty()) {
        StopAndForget();
        m_gifBytes.clear();
        Repaint();
        return;
    }
    LoadAnimatedGIF_Array(aGif);
}

void ucAniGIF::ComposeRest()
{
    m_decodeTimer->SetEnabled(false);
    if (!m_composer)
        return;
    // Composing stops early once the composer is done, leaving any remaining slots null.
    for (std::size_t i = 0; i < m_frames.size() && !m_composer->Done(); ++i)
        if (!m_frames[i])
            m_frames[i] = m_composer->Next();
    m_composer.reset();
    if (m_fineComposer) {
        for (std::size_t i = 0; i < m_fineFrames.size() && !m_fineComposer->Done(); ++i)
            if (!m_fineFrames[i])
                m_fineFrames[i] = m_fineComposer->Next();
        m_fineComposer.reset();
    }
    MirrorFrames();
    // At run time the source bytes are no longer needed; swapping with an empty vector also frees
    // their capacity.
    if (m_runTime)
        platform::Bytes().swap(m_gifBytes);
}

void ucAniGIF::DecodeRemaining()
{
    // Returns at once when no composer is left, so a second tick or call does nothing.
    if (!m_composer)
        return;
    ComposeRest();
    if (!(m_delayAnimation & kDoNotStart))
        Start();
}

// --- Playing ---------------------------------------------------------------------------------

int ucAniGIF::FrameDuration(int n) const
{
    if (n < 1 || n > FrameCount())
        return 0;
    // `n` is 1-based; each frame lasts at least m_minFrameDelay.
    return std::max(m_animation.frames[static_cast<std::size_t>(n - 1)].delayMs, m_minFrameDelay);
}

void ucAniGIF::Start()
{
    // A single frame has nothing to animate; frame 0 is timed as frame 1.
    if (m_state == kPlay || !CanAct() || FrameCount() <= 1)
        return;
    m_frameTimer->SetInterval(FrameDuration(std::max(m_current, 1)));
    m_frameTimer->SetEnabled(true);
    m_state = kPlay;
}

void ucAniGIF::Tick()
{
    // The timer fires once per frame and is re-armed below only while playing, because each frame
    // has its own interval.
    m_frameTimer->SetEnabled(false);
    if (m_frames.empty())
        return;
    if (m_composer) // a step came before the late decoding: finish it now, without starting
        ComposeRest();
    ++m_current;
    if (m_current > FrameCount()) {
        m_current = 1;
        // With m_loops 2, the second wrap makes m_passes 2 and stops; with 0 it plays on.
        if (m_loops > 0 && ++m_passes >= m_loops) {
            StopToEmpty();
            return;
        }
    }
    Repaint();
    if (m_state == kPlay) {
        m_frameTimer->SetInterval(FrameDuration(m_current));
        m_frameTimer->SetEnabled(true);
    }
}

void ucAniGIF::Repaint()
{
    // Fails for frame 0 and for a slot the composer has not filled yet, both of which clear the
    // picture.
    const bool hasFrame = m_current >= 1 && m_current <= static_cast<int>(m_frames.size())
        && m_frames[static_cast<std::size_t>(m_current - 1)];
    if (!hasFrame) {
        m_control.SetPicture(ui::Picture());
        return;
    }
    const auto index = static_cast<std::size_t>(m_current - 1);
    const auto& frame = m_frames[index];
    const std::shared_ptr<ui::Bitmap> fine = index < m_fineFrames.size() ? m_fineFrames[index] : nullptr;
    // The animation plays over the table: cards shown since it started stay under it.
    if (m_control.IsShown())
        m_control.BringToFront();
    // At exactly 1:1 the composed bitmaps are shown directly, without scaling.
    if (m_scaleX == 1.0 && m_scaleY == 1.0) {
        m_control.SetPicture(ui::Picture::FromBitmap(frame, fine));
    } else {
        // A 30-pixel frame at scale 1.5 becomes 45 wide, and its fine frame is made 90 wide only
        // when asked for.
        const int w = static_cast<int>(std::lround(frame->width * m_scaleX));
        const int h = static_cast<int>(std::lround(frame->height * m_scaleY));
        // The fine frame at twice the scaled size (exactly twice, whatever the rounding), scaled
        // only when a finer screen asks for it.
        ui::LazyBitmap::Maker makeFine;
        if (fine)
            makeFine = [fine, w, h]() -> std::shared_ptr<const ui::Bitmap> { return ScaleBitmap(*fine, 2 * w, 2 * h); };
        m_control.SetPicture(ui::Picture::FromBitmap(ScaleBitmap(*frame, w, h), std::move(makeFine)));
    }
    // Reaching the last frame on a shown control ends the animation.
    if (m_control.IsShown() && m_current == FrameCount())
        Finish();
}

void ucAniGIF::Finish()
{
    // The last picture stays in the control until the next repaint.
    m_frameTimer->SetEnabled(false);
    m_decodeTimer->SetEnabled(false);
    m_state = kStop;
    m_current = 0;
    m_composer.reset();
    // All frames are released; the control keeps the last picture until it is next repainted.
    m_animation.frames.clear();
    m_frames.clear();
    m_frameMirror.clear();
    ForgetFine();
    if (onFinished)
        onFinished(m_current);
}

void ucAniGIF::StopToEmpty()
{
    m_frameTimer->SetEnabled(false);
    m_state = kStop;
    m_passes = 0;
    // Frame 0 makes the Repaint below clear the control, and the loop count starts over.
    m_current = 0;
    Repaint();
}

void ucAniGIF::Step()
{
    m_frameTimer->SetEnabled(false);
    // Stepping needs every frame composed, so late decoding is finished here without starting
    // playback.
    if (m_composer)
        ComposeRest();
    // From the last frame, or beyond it, the step wraps to frame 1, and playback stays paused.
    m_current = m_current >= FrameCount() ? 1 : m_current + 1;
    m_state = kPause;
    Repaint();
}

void ucAniGIF::SetAction(int Act)
{
    if (!CanAct())
        return;
    switch (Act) {
    case kStop:
        StopToEmpty();
        break;
    case kPlay:
        Start();
        break;
    case kPause:
        if (m_state != kStop) {
            m_frameTimer->SetEnabled(false);
            m_state = kPause;
        }
        break;
    case kStep:
        Step();
        break;
    case kRestart:
        // Start does nothing while the state is kPlay, so the state is set to paused first and
        // Start then plays again from frame 1.
        m_frameTimer->SetEnabled(false);
        m_state = kPause;
        m_passes = 0;
        m_current = 1;
        Repaint();
        Start();
        break;
    default:
        break;
    }
}

void ucAniGIF::SetVisible(bool visible)
{
    m_control.SetVisible(visible);
    if (visible) {
        SetAction(kPlay);
        Repaint(); // the paint that comes with being shown
    } else {
        // A hidden control does not animate; showing it again resumes playback.
        SetAction(kPause);
    }
}

// --- Properties ------------------------------------------------------------------------------

void ucAniGIF::SetMinFrameDelay(int Delay)
{
    m_minFrameDelay = std::clamp(Delay, kMinFrameDelayFloor, kMinFrameDelayCeiling);
}

void ucAniGIF::SetLoops(int Count)
{
    // std::abs of the smallest int overflows, so that value is mapped to the largest int instead.
    m_loops = Count == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(Count);
}

int ucAniGIF::LoopsRemaining() const
{
    // -1 when no animation is loaded, 0 for endless loops, else passes still to run: loops 3 with
    // 1 done gives 2.
    if (m_animation.frames.empty())
        return -1;
    if (m_loops == 0)
        return 0;
    return m_loops - m_passes;
}

void ucAniGIF::SetDelayAnimation(int Mode)
{
    if (Mode >= 0 && Mode <= kMaxDelayMode)
        m_delayAnimation = Mode;
}

void ucAniGIF::SetStretch(int newScale)
{
    if (newScale < 0 || newScale > kMaxStretch || newScale == m_stretch)
        return;
    // Playback is paused while the scale changes and then put back; when not playing, a repaint
    // shows the new scale because no timer will.
    const int previous = m_state;
    SetAction(kPause);
    m_stretch = newScale;
    Fit();
    Refit();
    SetAction(previous);
    if (previous != kPlay)
        Repaint();
}

void ucAniGIF::SetMirrored(int MirrorStyle)
{
    if (MirrorStyle < 0 || MirrorStyle > kMaxMirror || MirrorStyle == m_mirrored)
        return;
    m_mirrored = MirrorStyle;
    if (m_frames.empty())
        return;
    // Frames are mirrored while paused, and playback resumes only if it was running.
    const bool wasPlaying = m_state == kPlay;
    if (m_state != kStop) {
        m_frameTimer->SetEnabled(false);
        m_state = kPause;
    }
    MirrorFrames();
    if (wasPlaying)
        Start();
    else
        Repaint();
}

void ucAniGIF::MirrorFrames()
{
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        // XOR of the wanted and applied bits gives the flips still to make: a frame mirrored
        // left-right that should be top-bottom flips both ways.
        const int change = m_mirrored ^ m_frameMirror[i];
        // Slots not yet composed keep their recorded bits and are mirrored by the MirrorFrames
        // call after composing.
        if (!m_frames[i] || change == 0)
            continue;
        // A copy: the picture on screen may still share the old one. The fine frame turns with
        // it (it is composed no later than its coarse one).
        for (auto* picture : {&m_frames[i], i < m_fineFrames.size() ? &m_fineFrames[i] : nullptr}) {
            if (!picture || !*picture)
                continue;
            auto flipped = std::make_shared<ui::Bitmap>(**picture);
            MirrorBitmap(*flipped, (change & kMirrorLeftRight) != 0, (change & kMirrorTopBottom) != 0);
            *picture = std::move(flipped);
        }
        m_frameMirror[i] = m_mirrored;
    }
}

// --- Fitting ---------------------------------------------------------------------------------

void ucAniGIF::Fit()
{
    const double imageW = m_animation.width;
    const double imageH = m_animation.height;
    // An empty image leaves the previous scale factors unchanged.
    if (imageW <= 0 || imageH <= 0)
        return;
    const double rx = m_control.Width() / imageW;
    const double ry = m_control.Height() / imageH;
    switch (m_stretch) {
    case kFitKeepShape:
        m_scaleX = m_scaleY = std::min(rx, ry);
        break;
    case kFill:
        m_scaleX = rx;
        m_scaleY = ry;
        break;
    case kShrinkToFit:
        // A control 300x200 around a 100x100 image keeps scale 1, while 80x200 gives 0.8.
        m_scaleX = m_scaleY = (rx > 1 && ry > 1) ? 1.0 : std::min(rx, ry);
        break;
    default:
        m_scaleX = m_scaleY = 1.0;
        break; // actual size, size to image
    }
}

void ucAniGIF::Refit()
{
    if (m_refitting || m_animation.width <= 0 || m_animation.height <= 0)
        return;
    // The flag keeps a resize caused by the Move below from refitting again while this one runs.
    m_refitting = true;
    const int imageW = m_animation.width;
    const int imageH = m_animation.height;
    int w = m_control.Width();
    int h = m_control.Height();
    switch (m_stretch) {
    case kActualSize:
        w = std::min(imageW, w);
        h = std::min(imageH, h);
        break;
    case kFitKeepShape:
    case kShrinkToFit:
        w = static_cast<int>(std::lround(imageW * m_scaleX));
        h = static_cast<int>(std::lround(imageH * m_scaleY));
        break;
    case kSizeToImage:
        w = imageW;
        h = imageH;
        break;
    default:
        break; // fill: the control keeps its size
    }
    m_control.Move(m_control.Left(), m_control.Top(), w, h);
    m_refitting = false;
}

// --- Saved properties ------------------------------------------------------------------------

void ucAniGIF::WriteProperties(PropertyBag& bag) const
{
    if (!m_gifBytes.empty())
        bag["GIF"] = std::string(m_gifBytes.begin(), m_gifBytes.end());
    WriteInt(bag, "Delay", m_minFrameDelay, kDefaultMinFrameDelay);
    WriteInt(bag, "Stretch", m_stretch, kFitKeepShape);
    // Loops are stored only when they differ from the loaded GIF's own count.
    WriteInt(bag, "Loops", m_loops, m_animation.frames.empty() ? 0 : std::abs(m_animation.loops));
    WriteInt(bag, "DelayLoad", m_delayAnimation, kDecodeLater);
    WriteInt(bag, "Mirror", m_mirrored, 0);
    WriteInt(bag, "Enabled", Enabled() ? 1 : 0, 1);
    if (!m_mouseIcon.empty())
        bag["MouseIcon"] = std::string(m_mouseIcon.begin(), m_mouseIcon.end());
    WriteInt(bag, "MousePointer", m_mousePointer, 0);
}

void ucAniGIF::ReadProperties(const PropertyBag& bag)
{
    SetMinFrameDelay(ReadInt(bag, "Delay", kDefaultMinFrameDelay));
    const int stretch = ReadInt(bag, "Stretch", kFitKeepShape);
    // Stretch and mirror are set without refitting or mirroring, because loading the GIF below
    // does both.
    if (stretch >= 0 && stretch <= kMaxStretch)
        m_stretch = stretch;
    int delayLoad = ReadInt(bag, "DelayLoad", kDecodeLater);
    // A stored -1 is read as the current default.
    if (delayLoad == kStoredDelayLoadDefault)
        delayLoad = kDecodeLater;
    SetDelayAnimation(delayLoad);
    const int mirror = ReadInt(bag, "Mirror", 0);
    if (mirror >= 0 && mirror <= kMaxMirror)
        m_mirrored = mirror;
    SetEnabled(ReadInt(bag, "Enabled", 1) != 0);
    SetMousePointer(ReadInt(bag, "MousePointer", 0));
    if (const auto icon = bag.find("MouseIcon"); icon != bag.end())
        m_mouseIcon.assign(icon->second.begin(), icon->second.end());
    if (const auto gif = bag.find("GIF"); gif != bag.end()) {
        const platform::Bytes bytes(gif->second.begin(), gif->second.end());
        LoadAnimatedGIF_Array(bytes);
    }
    // Loops are read after loading because loading resets them to the GIF's own count, which is
    // also the fallback when the key is missing.
    SetLoops(ReadInt(bag, "Loops", m_animation.frames.empty() ? 0 : std::abs(m_animation.loops)));
}

} // namespace qfpy::table
