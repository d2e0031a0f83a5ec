#pragma once

// The windowed main loop: opens the game's window, then every frame pumps SDL's events
// into the input, advances the application one fixed frame (as the headless loop does),
// draws it with the renderer and shows it, paced by a FrameScheduler on SDL's
// performance counter. A minimised or backgrounded game stops advancing and its audio
// pauses; it resumes where it was, without catching up the time it was away.
// F11 toggles fullscreen; F12 writes a screenshot into the data folder; F1 shows or
// hides the debug overlay (desktop builds with CUBEWAY_DEBUG_OVERLAY).
// With --bench-frames N the frames run unpaced and each one is timed on the steady clock
// from its update until it has been drawn (FrameBench.h), and the report is printed at
// the end.
#include "platform/app/Application.h"

#include <memory>
#include <optional>
#include <string>

namespace cw {

class ScriptPlayer;
struct ArtRegistry;
class StartupTimeline;

// The renderer a windowed run uses when the game gives none: the GL renderer, drawing the
// game's registered art.
// Its start-up steps go into timeline when one is given.
RendererFactory DefaultRendererFactory(std::shared_ptr<const ArtRegistry> art,
                                       StartupTimeline* timeline = nullptr);

// Runs app in a window until a quit is requested or the frame limit is reached. While
// it runs, script (when given) writes its screenshots from the window. Returns an error
// text when the window or the renderer cannot start.
std::optional<std::string> RunWindowed(Application& app, ScriptPlayer* script,
                                       const RendererFactory& makeRenderer);

} // namespace cw
