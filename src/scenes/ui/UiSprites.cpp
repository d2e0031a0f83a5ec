/*
 * Describes the UI's sprites as drawing callbacks and collects them in one shared set.
 * MakeUiSprites fills the set, mostly through Make and its wrappers RoundedPanel, Raised, Icon and
 * Switch, which store a callback without running it. The pixels come into being when a sprite's
 * Pixels() is first read, either by whatever shows it or ahead of time by PaintAll. Coordinates
 * are in pixels with y growing downward, and later shapes cover earlier ones, so the order of
 * calls within a drawing function matters.
 */
#include "scenes/ui/UiSprites.h"

#include "defines/MaterialTypes.h"
#include "platform/ui/SpritePainter.h"
#include "ui/SeriesThumbnails.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace cubeway::scenes::ui {
namespace {

using cw::Vec2;
using cw::Vec4;

constexpr Vec4 kWhite{1.0f};
constexpr Vec4 kShade{0.0f, 0.0f, 0.0f, 0.22f};
constexpr float kPi = std::numbers::pi_v<float>;

// Only stores the drawing: the lambda copies draw and size because the sprite runs it after this
// call has returned. A draw passed in here must therefore hold its values itself and not refer to
// the caller's locals.
template <typename Draw> cw::SharedSprite Make(const std::string& name, int w, int h, Draw draw) {
    const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
    return std::make_shared<cw::Sprite>(name, w, h, [draw, size](cw::Sprite& sprite) {
        cw::SpritePainter painter(sprite);
        draw(painter, size);
    });
}

cw::SharedSprite RoundedPanel(const std::string& name, float radius) {
    return Make(name, 256, 256, [radius](cw::SpritePainter& p, Vec2 s) {
        p.FillRoundedRect({0, 0}, s, radius, kWhite);
    });
}

// A raised shape: the face over a darker lip along the bottom edge.
cw::SharedSprite Raised(const std::string& name, int w, int h, float radius, const Vec4& top,
                        const Vec4& bottom) {
    // Capturing with [=] copies the colours behind the references top and bottom, which are often
    // temporaries that are gone by the time the sprite is painted.
    return Make(name, w, h, [=](cw::SpritePainter& p, Vec2 s) {
        // The lip is the full shape in the bottom colour at three quarters brightness, so a bottom
        // of 0.86 gives 0.645. It has to be drawn before the face, which covers all but its lower
        // edge.
        p.FillRoundedRect({0, 0}, s, radius,
                          Vec4{bottom.x * 0.75f, bottom.y * 0.75f, bottom.z * 0.75f, 1.0f});
        // The face ends 12 pixels above the bottom, and that strip is the visible lip: on a 128
        // high button the face stops at 116.
        p.FillRoundedRectGradient({0, 0}, {s.x, s.y - 12.0f}, radius, top, bottom);
        // A faint white sheen over the upper third, inset by half the radius to stay within the
        // rounded corners. For 256 x 128 and radius 40 it runs from (20, 6) to (236, 41).
        p.FillRoundedRect({radius * 0.5f, 6.0f}, {s.x - radius * 0.5f, s.y * 0.32f}, radius * 0.5f,
                          Vec4{1, 1, 1, 0.18f});
    });
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything. The canvas is
// square, which is why its width alone is handed on; the icon functions place their shapes as
// fractions of that side.
cw::SharedSprite Icon(const std::string& name, void (*draw)(cw::SpritePainter&, float)) {
    return Make(name, 128, 128, [draw](cw::SpritePainter& p, Vec2 s) { draw(p, s.x); });
}

// Painted in its own golds instead of white, from back to front: rim, face, inner ring, then the
// upright bar. At 128 pixels the rim shows as a band of about 8 pixels between the radii 59 and
// 51.
void DrawCoin(cw::SpritePainter& p, float s) {
    const Vec2 c{s * 0.5f};
    p.FillCircle(c, s * 0.46f, Vec4{0.80f, 0.55f, 0.05f, 1});
    p.FillCircle(c, s * 0.40f, Vec4{1.00f, 0.80f, 0.20f, 1});
    p.FillRing(c, s * 0.28f, s * 0.33f, Vec4{0.85f, 0.60f, 0.08f, 1});
    p.StrokeLine({s * 0.5f, s * 0.36f}, {s * 0.5f, s * 0.64f}, s * 0.09f,
                 Vec4{0.85f, 0.60f, 0.08f, 1});
}

void DrawCube(cw::SpritePainter& p, float s) {
    const Vec2 top{s * 0.5f, s * 0.12f};
    const Vec2 left{s * 0.12f, s * 0.32f};
    const Vec2 right{s * 0.88f, s * 0.32f};
    const Vec2 mid{s * 0.5f, s * 0.52f};
    const Vec2 bl{s * 0.12f, s * 0.70f};
    const Vec2 br{s * 0.88f, s * 0.70f};
    const Vec2 bottom{s * 0.5f, s * 0.90f};
    // The three faces share the point mid and differ only in alpha, so a single tint gives three
    // tones as the background shows through the two lower faces.
    p.FillPolygon({top, right, mid, left}, kWhite);
    p.FillPolygon({left, mid, bottom, bl}, Vec4{1, 1, 1, 0.75f});
    p.FillPolygon({mid, right, br, bottom}, Vec4{1, 1, 1, 0.55f});
}

void DrawGear(cw::SpritePainter& p, float s) {
    const Vec2 c{s * 0.5f};
    // Eight teeth, one every 45 degrees. They start at 0.22 of the side, outside the hub's hole of
    // radius 0.13, so the hole stays open, and the ring drawn afterwards covers their inner ends
    // up to 0.32.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4.0f;
        const Vec2 d{std::cos(a), std::sin(a)};
        p.StrokeLine(c + d * (s * 0.22f), c + d * (s * 0.40f), s * 0.15f, kWhite);
    }
    p.FillRing(c, s * 0.13f, s * 0.32f, kWhite);
}

void DrawCart(cw::SpritePainter& p, float s) {
    const float w = s * 0.08f;
    p.StrokeLine({s * 0.08f, s * 0.2f}, {s * 0.24f, s * 0.2f}, w, kWhite);
    p.FillPolygon({{s * 0.24f, s * 0.28f},
                   {s * 0.9f, s * 0.28f},
                   {s * 0.8f, s * 0.62f},
                   {s * 0.32f, s * 0.62f}},
                  kWhite);
    p.StrokeLine({s * 0.24f, s * 0.2f}, {s * 0.34f, s * 0.7f}, w, kWhite);
    p.StrokeLine({s * 0.34f, s * 0.7f}, {s * 0.8f, s * 0.7f}, w, kWhite);
    p.FillCircle({s * 0.38f, s * 0.84f}, s * 0.08f, kWhite);
    p.FillCircle({s * 0.76f, s * 0.84f}, s * 0.08f, kWhite);
}

void DrawBack(cw::SpritePainter& p, float s) {
    const float w = s * 0.13f;
    // The shaft and both barbs start from the same point at the left, which makes the arrow's tip.
    p.StrokeLine({s * 0.25f, s * 0.5f}, {s * 0.8f, s * 0.5f}, w, kWhite);
    p.StrokeLine({s * 0.25f, s * 0.5f}, {s * 0.5f, s * 0.25f}, w, kWhite);
    p.StrokeLine({s * 0.25f, s * 0.5f}, {s * 0.5f, s * 0.75f}, w, kWhite);
}

void DrawClose(cw::SpritePainter& p, float s) {
    const float w = s * 0.14f;
    p.StrokeLine({s * 0.27f, s * 0.27f}, {s * 0.73f, s * 0.73f}, w, kWhite);
    p.StrokeLine({s * 0.73f, s * 0.27f}, {s * 0.27f, s * 0.73f}, w, kWhite);
}

void DrawHand(cw::SpritePainter& p, float s) {
    p.StrokeLine({s * 0.42f, s * 0.16f}, {s * 0.42f, s * 0.6f}, s * 0.14f, kWhite);
    p.FillRoundedRect({s * 0.30f, s * 0.45f}, {s * 0.80f, s * 0.90f}, s * 0.14f, kWhite);
    p.StrokeLine({s * 0.58f, s * 0.46f}, {s * 0.58f, s * 0.56f}, s * 0.12f, kWhite);
    p.StrokeLine({s * 0.72f, s * 0.50f}, {s * 0.72f, s * 0.60f}, s * 0.12f, kWhite);
}

// The pointing hand's shapes at an outset: the index finger raised, three folded fingers
// beside it, the thumb out to the left, the palm below.
void DrawPointingHandShapes(cw::SpritePainter& p, float s, float outset, const Vec4& color) {
    // Grows every shape by the outset on each side. A stroke's width spans both sides, so it gains
    // twice the outset, while the palm moves each edge and its corner radius by one. At a side of
    // 256 and an outset of 8.96, the index finger widens from 43.5 to 61.4 pixels.
    const float o = outset;
    p.StrokeLine({s * 0.40f, s * 0.13f}, {s * 0.40f, s * 0.56f}, s * 0.17f + 2.0f * o, color);
    p.StrokeLine({s * 0.56f, s * 0.44f}, {s * 0.56f, s * 0.54f}, s * 0.15f + 2.0f * o, color);
    p.StrokeLine({s * 0.70f, s * 0.48f}, {s * 0.70f, s * 0.58f}, s * 0.14f + 2.0f * o, color);
    p.StrokeLine({s * 0.82f, s * 0.54f}, {s * 0.82f, s * 0.64f}, s * 0.12f + 2.0f * o, color);
    p.StrokeLine({s * 0.34f, s * 0.74f}, {s * 0.20f, s * 0.58f}, s * 0.14f + 2.0f * o, color);
    p.FillRoundedRect({s * 0.30f - o, s * 0.50f - o}, {s * 0.88f + o, s * 0.92f + o}, s * 0.16f + o,
                      color);
}

void DrawSwipeHand(cw::SpritePainter& p, float s) {
    // The shadow first, one shape so that overlaps do not darken it, offset down and right
    // as if the hand hovered over the glass.
    p.FillRoundedRect({s * 0.36f, s * 0.60f}, {s * 0.96f, s * 0.99f}, s * 0.18f,
                      Vec4{0.0f, 0.0f, 0.0f, 0.28f});
    // The outline comes from drawing the hand twice: enlarged in ink, then at its true size in
    // white. The white pass covers the ink wherever the shapes overlap, leaving about 9 pixels of
    // ink around the whole hand at a side of 256. Swapping the two calls would hide the white
    // hand.
    DrawPointingHandShapes(p, s, s * 0.035f, Vec4{0.13f, 0.15f, 0.28f, 1.0f});
    DrawPointingHandShapes(p, s, 0.0f, kWhite);
    // The fingertip's nail, so the finger reads as pointing.
    p.FillRoundedRect({s * 0.355f, s * 0.10f}, {s * 0.445f, s * 0.19f}, s * 0.04f,
                      Vec4{0.86f, 0.88f, 0.95f, 1.0f});
}

void DrawArrowUp(cw::SpritePainter& p, float s) {
    p.FillPolygon({{s * 0.5f, s * 0.12f},
                   {s * 0.85f, s * 0.5f},
                   {s * 0.62f, s * 0.5f},
                   {s * 0.62f, s * 0.88f},
                   {s * 0.38f, s * 0.88f},
                   {s * 0.38f, s * 0.5f},
                   {s * 0.15f, s * 0.5f}},
                  kWhite);
}

void DrawGift(cw::SpritePainter& p, float s) {
    p.FillRoundedRect({s * 0.16f, s * 0.42f}, {s * 0.84f, s * 0.88f}, s * 0.06f, kWhite);
    p.FillRoundedRect({s * 0.10f, s * 0.28f}, {s * 0.90f, s * 0.44f}, s * 0.05f, kWhite);
    p.FillRing({s * 0.38f, s * 0.2f}, s * 0.05f, s * 0.11f, kWhite);
    p.FillRing({s * 0.62f, s * 0.2f}, s * 0.05f, s * 0.11f, kWhite);
    // The ribbon is translucent black over the white box and lid, so it must come last; it darkens
    // them and needs no colour of its own.
    p.FillRoundedRect({s * 0.45f, s * 0.28f}, {s * 0.55f, s * 0.88f}, 2.0f, kShade);
}

void DrawCheck(cw::SpritePainter& p, float s) {
    const float w = s * 0.15f;
    p.StrokeLine({s * 0.2f, s * 0.52f}, {s * 0.42f, s * 0.74f}, w, kWhite);
    p.StrokeLine({s * 0.42f, s * 0.74f}, {s * 0.82f, s * 0.28f}, w, kWhite);
}

void DrawStar(cw::SpritePainter& p, float s) {
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, which is straight up because y grows downward, and advances 36
        // degrees per point. Even points are tips at radius 0.46 and odd ones notches at 0.2: i =
        // 0 lands at (0.5, 0.04) of the side, i = 1 on the notch to its right.
        const float a = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        const float r = (i % 2 == 0 ? 0.46f : 0.2f) * s;
        points.push_back(Vec2{s * 0.5f} + Vec2{std::cos(a), std::sin(a)} * r);
    }
    p.FillPolygon(points, kWhite);
}

void DrawSpeaker(cw::SpritePainter& p, float s, bool on) {
    p.FillPolygon({{s * 0.14f, s * 0.38f},
                   {s * 0.32f, s * 0.38f},
                   {s * 0.54f, s * 0.18f},
                   {s * 0.54f, s * 0.82f},
                   {s * 0.32f, s * 0.62f},
                   {s * 0.14f, s * 0.62f}},
                  kWhite);
    if (on) {
        // Both waves are centred on the speaker's mouth and open to the right, 0.9 radians (about
        // 52 degrees) above and below the horizontal. The off state puts a cross in the same
        // space.
        p.FillArc({s * 0.54f, s * 0.5f}, s * 0.14f, s * 0.2f, -0.9f, 0.9f, kWhite);
        p.FillArc({s * 0.54f, s * 0.5f}, s * 0.27f, s * 0.33f, -0.9f, 0.9f, kWhite);
    } else {
        p.StrokeLine({s * 0.64f, s * 0.36f}, {s * 0.88f, s * 0.64f}, s * 0.09f, kWhite);
        p.StrokeLine({s * 0.88f, s * 0.36f}, {s * 0.64f, s * 0.64f}, s * 0.09f, kWhite);
    }
}

void DrawNote(cw::SpritePainter& p, float s, bool on) {
    // Off is shown twice over: the note fades to 0.55 alpha, and the slash drawn below stays fully
    // white to stand out against it.
    const Vec4 c = on ? kWhite : Vec4{1, 1, 1, 0.55f};
    p.FillCircle({s * 0.32f, s * 0.74f}, s * 0.12f, c);
    p.FillCircle({s * 0.72f, s * 0.66f}, s * 0.12f, c);
    p.StrokeLine({s * 0.42f, s * 0.74f}, {s * 0.42f, s * 0.2f}, s * 0.07f, c);
    p.StrokeLine({s * 0.82f, s * 0.66f}, {s * 0.82f, s * 0.12f}, s * 0.07f, c);
    p.StrokeLine({s * 0.42f, s * 0.22f}, {s * 0.82f, s * 0.14f}, s * 0.11f, c);
    if (!on) {
        p.StrokeLine({s * 0.14f, s * 0.14f}, {s * 0.88f, s * 0.88f}, s * 0.08f, kWhite);
    }
}

void DrawPhone(cw::SpritePainter& p, float s, bool on) {
    p.StrokeRoundedRect({s * 0.34f, s * 0.14f}, {s * 0.66f, s * 0.86f}, s * 0.07f, s * 0.07f,
                        kWhite);
    p.FillRoundedRect({s * 0.45f, s * 0.74f}, {s * 0.55f, s * 0.78f}, 2.0f, kWhite);
    if (on) {
        for (const float x : {0.2f, 0.8f}) {
            // Mirrors the mark beside the phone so that each one points away from it: the left one
            // bends from 0.20 out to 0.14, the right one from 0.80 to 0.86.
            const float sign = x < 0.5f ? -1.0f : 1.0f;
            p.StrokeLine({s * x, s * 0.36f}, {s * (x + 0.06f * sign), s * 0.5f}, s * 0.05f, kWhite);
            p.StrokeLine({s * (x + 0.06f * sign), s * 0.5f}, {s * x, s * 0.64f}, s * 0.05f, kWhite);
        }
    } else {
        p.StrokeLine({s * 0.16f, s * 0.16f}, {s * 0.84f, s * 0.84f}, s * 0.08f, kWhite);
    }
}

cw::SharedSprite Switch(const std::string& name, bool on) {
    return Make(name, 192, 96, [on](cw::SpritePainter& p, Vec2 s) {
        const Vec4 track = on ? Vec4{0.30f, 0.80f, 0.45f, 1} : Vec4{0.62f, 0.64f, 0.70f, 1};
        // A radius of half the height makes the track's ends semicircles, and the knob's centre
        // sits at the centre of one of them. For 192 x 96 that is x = 144 when on and 48 when off,
        // with a knob radius of 38.4 leaving 9.6 pixels of track around it.
        p.FillRoundedRect({0, 0}, s, s.y * 0.5f, track);
        const Vec2 knob{on ? s.x - s.y * 0.5f : s.y * 0.5f, s.y * 0.5f};
        // The knob's shadow, 3 pixels lower, drawn first so that only its lower edge shows.
        p.FillCircle(knob + Vec2{0, 3}, s.y * 0.40f, Vec4{0, 0, 0, 0.2f});
        p.FillCircle(knob, s.y * 0.40f, kWhite);
    });
}

} // namespace

// Fills a fresh set and returns it as a pointer to const, so its holders share the same sprites
// and cannot replace a slot through it. Slots that reuse another slot's sprite copy the pointer,
// so the source must be assigned first.
std::shared_ptr<const UiSprites> MakeUiSprites(const cw::Resources& resources) {
    auto s = std::make_shared<UiSprites>();
    s->panel = RoundedPanel("Panel", 40.0f);
    s->panelSoft = Make("PanelSoft", 256, 256, [](cw::SpritePainter& p, Vec2 size) {
        p.FillRoundedRectGradient({0, 0}, size, 40.0f, kWhite, Vec4{0.90f, 0.92f, 0.97f, 1});
    });
    s->button = Raised("Button", 256, 128, 40.0f, kWhite, Vec4{0.86f, 0.86f, 0.86f, 1});
    // A radius of 128 is half the 256 pixel side, so the corners meet and no straight edge is
    // left.
    s->pill = RoundedPanel("Pill", 128);
    s->circle = Make("Circle", 128, 128, [](cw::SpritePainter& p, Vec2 size) {
        // A radius of 63 in a 128 pixel square leaves one pixel clear all round.
        p.FillCircle(size * 0.5f, 63.0f, kWhite);
    });
    s->progressTrack = Make("ProgressTrack", 512, 48, [](cw::SpritePainter& p, Vec2 size) {
        p.FillRoundedRect({0, 0}, size, 24.0f, kWhite);
    });
    // The same sprite object as the track, so a change to one slot's drawing is a change to both;
    // any difference in look has to come from the images that show them.
    s->progressFill = s->progressTrack;
    s->indicator = Make("Indicator", 96, 96, [](cw::SpritePainter& p, Vec2 size) {
        p.FillCircle(size * 0.5f, 46.0f, kWhite);
        // The ring covers radii 28 to 38 of a 46 pixel disc, leaving a white centre and an 8 pixel
        // white rim.
        p.FillRing(size * 0.5f, 28.0f, 38.0f, Vec4{0.2f, 0.25f, 0.45f, 1});
    });
    s->vignette = Make("Vignette", 64, 256, [](cw::SpritePainter& p, Vec2 size) {
        // A radius of zero gives a plain rectangle; black at 0.55 alpha at the top deepens to 0.80
        // at the bottom.
        p.FillRoundedRectGradient({0, 0}, size, 0.0f, Vec4{0, 0, 0, 0.55f}, Vec4{0, 0, 0, 0.80f});
    });
    s->coin = Icon("Coin", DrawCoin);
    s->cube = Icon("Cube", DrawCube);
    s->gear = Icon("Gear", DrawGear);
    s->cart = Icon("Cart", DrawCart);
    s->back = Icon("Back", DrawBack);
    s->close = Icon("Close", DrawClose);
    s->hand = Icon("Hand", DrawHand);
    // Goes through Make directly because Icon fixes the canvas at 128 pixels and this one is 256.
    s->swipeHand = Make("SwipeHand", 256, 256,
                        [](cw::SpritePainter& p, Vec2 size) { DrawSwipeHand(p, size.x); });
    s->arrowUp = Icon("ArrowUp", DrawArrowUp);
    s->gift = Icon("Gift", DrawGift);
    s->check = Icon("Check", DrawCheck);
    s->star = Icon("Star", DrawStar);

    s->cellBackgrounds[0] =
        Raised("CellPlain", 256, 320, 36.0f, kWhite, Vec4{0.88f, 0.90f, 0.95f, 1});
    s->cellBackgrounds[1] = Raised("CellFree", 256, 320, 36.0f, Vec4{1.0f, 0.95f, 0.80f, 1},
                                   Vec4{1.0f, 0.84f, 0.55f, 1});
    s->cellBackgrounds[2] = Make("CellSelected", 256, 320, [](cw::SpritePainter& p, Vec2 size) {
        p.FillRoundedRect({0, 0}, size, 36.0f, Vec4{0.20f, 0.78f, 0.48f, 1});
        // The second argument is the lower right corner, not a size: (246, 298) on this canvas.
        // The green underneath shows as a 10 pixel frame at the top and sides and 22 pixels at the
        // bottom.
        p.FillRoundedRectGradient({10, 10}, size - Vec2{10, 22}, 28.0f, Vec4{0.86f, 1.0f, 0.92f, 1},
                                  Vec4{0.70f, 0.95f, 0.80f, 1});
    });
    s->cellButtons[0] = Raised("PriceButton", 256, 112, 40.0f, Vec4{0.36f, 0.86f, 0.44f, 1},
                               Vec4{0.18f, 0.66f, 0.30f, 1});
    s->cellButtons[1] = Raised("FreeButton", 256, 112, 40.0f, Vec4{1.0f, 0.70f, 0.25f, 1},
                               Vec4{0.93f, 0.48f, 0.10f, 1});
    // Shares the coin and gift icons made above; placed earlier, these lines would copy null
    // pointers. The order follows cellButtons: price at 0, free at 1.
    s->cellButtonIcons[0] = s->coin;
    s->cellButtonIcons[1] = s->gift;
    s->tabSelected = Raised("TabSelected", 256, 128, 36.0f, Vec4{1.0f, 0.80f, 0.25f, 1},
                            Vec4{0.96f, 0.60f, 0.12f, 1});
    s->tabUnselected = Raised("TabUnselected", 256, 128, 36.0f, Vec4{0.55f, 0.60f, 0.78f, 1},
                              Vec4{0.40f, 0.44f, 0.62f, 1});

    // Each lambda fixes the on or off state itself, since Icon's function pointer has no room for
    // a captured value. An icon keeps the same index in settingsOn and settingsOff.
    s->settingsOn[0] =
        Icon("SoundOn", [](cw::SpritePainter& p, float z) { DrawSpeaker(p, z, true); });
    s->settingsOff[0] =
        Icon("SoundOff", [](cw::SpritePainter& p, float z) { DrawSpeaker(p, z, false); });
    s->settingsOn[1] = Icon("MusicOn", [](cw::SpritePainter& p, float z) { DrawNote(p, z, true); });
    s->settingsOff[1] =
        Icon("MusicOff", [](cw::SpritePainter& p, float z) { DrawNote(p, z, false); });
    s->settingsOn[2] =
        Icon("HapticOn", [](cw::SpritePainter& p, float z) { DrawPhone(p, z, true); });
    s->settingsOff[2] =
        Icon("HapticOff", [](cw::SpritePainter& p, float z) { DrawPhone(p, z, false); });
    const cw::SharedSprite switchOn = Switch("SwitchOn", true);
    const cw::SharedSprite switchOff = Switch("SwitchOff", false);
    // The three switch slots look alike, so they share one sprite per state.
    for (std::size_t i = 3; i < 6; ++i) {
        s->settingsOn[i] = switchOn;
        s->settingsOff[i] = switchOff;
    }
    // The index doubles as the MaterialTypes value, so the array's order must follow that enum's
    // numbering from zero.
    for (std::size_t c = 0; c < s->thumbnails.size(); ++c) {
        s->thumbnails[c] =
            CategoryThumbnails(resources, static_cast<qv::tarn::globalDefines::MaterialTypes>(c));
    }
    return s;
}

void PaintAll(const UiSprites& sprites, const std::stop_token& stop) {
    const auto paint = [&stop](const cw::SharedSprite& sprite) {
        // Empty slots are skipped. The stop request is tested between sprites, so a painting
        // already under way is finished and the remaining ones are passed over.
        if (sprite && !stop.stop_requested()) {
            static_cast<void>(sprite->Pixels()); // the first read paints it
        }
    };
    // The list holds pointers to the slots, which avoids copying the shared pointers. A sprite
    // reached through two slots, such as progressTrack and progressFill, is painted on the first
    // visit and merely read on the second.
    for (const cw::SharedSprite* sprite :
         {&sprites.panel,     &sprites.panelSoft,     &sprites.button,       &sprites.pill,
          &sprites.circle,    &sprites.progressTrack, &sprites.progressFill, &sprites.indicator,
          &sprites.vignette,  &sprites.coin,          &sprites.cube,         &sprites.gear,
          &sprites.cart,      &sprites.back,          &sprites.close,        &sprites.hand,
          &sprites.swipeHand, &sprites.arrowUp,       &sprites.gift,         &sprites.check,
          &sprites.star,      &sprites.tabSelected,   &sprites.tabUnselected}) {
        paint(*sprite);
    }
    // Takes its list as auto because it serves arrays of different lengths as well as the vectors
    // of thumbnails.
    const auto paintEach = [&paint](const auto& list) {
        for (const cw::SharedSprite& sprite : list) {
            paint(sprite);
        }
    };
    paintEach(sprites.cellBackgrounds);
    paintEach(sprites.cellButtons);
    paintEach(sprites.cellButtonIcons);
    paintEach(sprites.settingsOn);
    paintEach(sprites.settingsOff);
    for (const auto& category : sprites.thumbnails) {
        paintEach(category);
    }
}

} // namespace cubeway::scenes::ui
