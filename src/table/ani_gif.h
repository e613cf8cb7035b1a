#pragma once

// ucAniGIF: the animated picture control. It decodes a GIF held in memory and shows its frames
// on an animated-picture control of a form, one after another on a platform timer: frame delays
// with a minimum, loop counts, disposal, transparency, five fitting modes, mirroring, and the
// play/pause/step/restart actions. An animation plays its frames once and ends on its last
// frame: once that frame has been painted the control forgets its frames, and after the next
// repaint it shows nothing until the next load.
//
// Painting happens only while the control is shown (as a window paints only when visible):
// a frame reached while the control is hidden is drawn into its picture but does not count as
// painted until the control is shown again.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/ui/control.h"
#include "table/gif_decoder.h"

namespace qfpy::table {

// The control's saved design-time properties: values by key, numbers as decimal text, the
// GIF and the mouse icon as their raw bytes. Keys holding their default are not written.
using PropertyBag = std::map<std::string, std::string>;

class ucAniGIF {
public:
    // `Action` values.
    enum : int { kStop = 0, kPlay = 1, kPause = 2, kStep = 3, kRestart = 4 };
    // `Stretch` values.
    enum : int { kActualSize = 0, kFitKeepShape = 1, kFill = 2, kShrinkToFit = 3, kSizeToImage = 4 };
    // `Mirrored` bits.
    enum : int { kMirrorLeftRight = 1, kMirrorTopBottom = 2 };
    // `DelayAnimation` bits.
    enum : int { kDecodeLater = 1, kDoNotStart = 2 };

    static constexpr int kDefaultMinFrameDelay = 50; // ms
    static constexpr int kMinFrameDelayFloor = 10; // ms
    static constexpr int kMinFrameDelayCeiling = 32700;
    static constexpr int kDecodeLaterMs = 20;

    ucAniGIF(platform::Platform& platform, ui::AnimatedPicture& control);
    ucAniGIF(const ucAniGIF&) = delete;
    ucAniGIF& operator=(const ucAniGIF&) = delete;
    ~ucAniGIF();

    ui::AnimatedPicture& Control() const { return m_control; }

    // Run time (true, the default) or design time. At design time nothing plays, the GIF bytes
    // are kept, and a successful load sizes the control to the image.
    void SetUserMode(bool runTime) { m_runTime = runTime; }
    bool UserMode() const { return m_runTime; }

    // --- Properties ---------------------------------------------------------------------------
    // The GIF bytes (empty at run time once all frames are decoded). Setting them loads them;
    // setting nothing clears the control.
    const platform::Bytes& AnimatedGIF() const { return m_gifBytes; }
    void SetAnimatedGIF(platform::Bytes aGif);
    bool Enabled() const { return m_control.Enabled(); }
    void SetEnabled(bool Enable) { m_control.SetEnabled(Enable); }
    // N while an animation is loaded, else 0.
    int FrameCount() const { return static_cast<int>(m_animation.frames.size()); }
    // The image size (pixels are the container's units here).
    int ActualWidth() const { return m_animation.width; }
    int ActualHeight() const { return m_animation.height; }
    int Stretch() const { return m_stretch; }
    void SetStretch(int newScale);
    int MinFrameDelay() const { return m_minFrameDelay; }
    void SetMinFrameDelay(int Delay);
    int loops() const { return m_loops; }
    void SetLoops(int Count);
    int LoopsRemaining() const;
    int Mirrored() const { return m_mirrored; }
    void SetMirrored(int MirrorStyle);
    int Action() const { return m_state; }
    void SetAction(int Act);
    int DelayAnimation() const { return m_delayAnimation; }
    void SetDelayAnimation(int Mode);
    int MousePointer() const { return m_mousePointer; }
    void SetMousePointer(int Pointer) { m_mousePointer = Pointer; }
    const platform::Bytes& MouseIcon() const { return m_mouseIcon; }
    void SetMouseIcon(platform::Bytes MousePic) { m_mouseIcon = std::move(MousePic); }

    // --- Methods ------------------------------------------------------------------------------
    // True when the bytes were parsed as a GIF with at least one frame. `FineBytes` may hold the
    // same animation drawn at twice the size, for screens finer than 1x: each frame shown then
    // carries its fine variant too, scaled and mirrored alike; the animation's size, fitting and
    // timing stay those of `Bytes`. Fine bytes that are not that animation (another frame count,
    // frames past twice the size) are left out.
    bool LoadAnimatedGIF_Array(std::span<const std::uint8_t> Bytes, std::span<const std::uint8_t> FineBytes = {});
    // Reads the whole file; when it cannot be read, loads the stored GIF bytes again instead.
    bool LoadAnimatedGIF_File(const std::string& FileName);
    void Refresh() { Repaint(); }

    // Showing the control starts it (as Action 1); hiding it pauses it (as Action 2).
    void SetVisible(bool visible);

    // The saved properties.
    void WriteProperties(PropertyBag& bag) const;
    void ReadProperties(const PropertyBag& bag);

    // Raised once the last frame has been painted; the frame number is 0 by then.
    std::function<void(int curFrame)> onFinished;

    // --- State, for the owner and for tests ---------------------------------------------------
    int CurrentFrame() const { return m_current; }
    int PassesDone() const { return m_passes; }
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }
    // How long frame `n` (1..N) stays: its delay, at least MinFrameDelay; 0 when there is none.
    int FrameDuration(int n) const;
    // Whether the loaded animation came with its variant at twice the size.
    bool HasFineFrames() const { return !m_fineFrames.empty(); }

private:
    void StopAndForget();
    void ForgetFine();
    // Composes the frames not yet composed and mirrors them; at run time drops the GIF bytes.
    void ComposeRest();
    // The end of loading: every frame composed, then playing unless told not to start.
    void DecodeRemaining();
    void Start();
    void Tick();
    void Repaint();
    void Finish();
    void StopToEmpty();
    void Step();
    void Fit();
    void Refit();
    void MirrorFrames();
    bool CanAct() const { return m_runTime && !m_animation.frames.empty(); }

    platform::Platform& m_platform;
    ui::AnimatedPicture& m_control;
    std::unique_ptr<platform::Timer> m_frameTimer;
    std::unique_ptr<platform::Timer> m_decodeTimer;
    bool m_runTime = true;

    platform::Bytes m_gifBytes;
    GifAnimation m_animation;
    std::unique_ptr<GifComposer> m_composer;
    // Composed pictures by frame (index 0 is frame 1); null until decoded.
    std::vector<std::shared_ptr<ui::Bitmap>> m_frames;
    // The Mirrored bits each composed picture carries.
    std::vector<int> m_frameMirror;
    // The same at twice the size, when the fine variant was given (else empty); composed,
    // mirrored and dropped together with the pictures above.
    GifAnimation m_fineAnimation;
    std::unique_ptr<GifComposer> m_fineComposer;
    std::vector<std::shared_ptr<ui::Bitmap>> m_fineFrames;

    int m_current = 0;
    int m_state = kStop;
    int m_passes = 0;
    int m_loops = 0;
    int m_minFrameDelay = kDefaultMinFrameDelay;
    int m_stretch = kFitKeepShape;
    int m_delayAnimation = kDecodeLater;
    int m_mirrored = 0;
    int m_mousePointer = 0;
    platform::Bytes m_mouseIcon;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    bool m_refitting = false;
};

} // namespace qfpy::table
